// The lineweight table dialog: its rows in millimetres or inches, typed widths, the in-use marks,
// and OK's ascending order with the styles following their widths.
#include "app/plotstyle/PsEditLineweightDlg.h"
#include "app/shell/MainFrm.h"
#include "app/tests/AppTestSupport.h"
#include "graphics/vectorise/plotstyles/OdPsPlotStyleServices.h"
#include "graphics/vectorise/plotstyles/OdPsPlotStyleTable.h"
#include "graphics/vectorise/plotstyles/OdPsPlotStyleValues.h"
#include "runtime/system/RxDynamicLinker.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A table with the widths and one style per lineweight field value.
OdPsPlotStyleTablePtr tableWith(const std::vector<double>& widths,
                                const std::vector<double>& styleWeights) {
  // The table is made in memory, so each test chooses exactly the widths and style references it
  // needs.
  const OdPsPlotStyleServicesPtr services = OdPsPlotStyleServices::cast(
      odrxGetDynamicLinker()->loadModule(OdString(OdPsPlotStyleServices::kModuleName)).get());
  OdPsPlotStyleTablePtr table = services->createPlotStyleTable();
  OdPsLineweightArray weights;
  for (double width : widths)
    weights.append(width);
  // The widths go in before the styles, whose lineweight values are positions in this list.
  table->setLineweights(weights);
  int n = 0;
  // Styles are added in the order of styleWeights, and the tests read them back by the same index.
  for (double weight : styleWeights) {
    OdPsPlotStylePtr style =
        table->addNewPlotStyle(OdString(("Style_" + std::to_string(++n)).c_str(), 65001));
    OdPsPlotStyleValues values;
    // The current values are read first so that only the lineweight changes and the other fields
    // keep their defaults.
    style->getValues(values);
    values.m_lineweight = weight;
    style->setValues(values);
  }
  return table;
}

// The order is kept as the table stores it, so comparing the result checks the sorting as well as
// the values.
std::vector<double> widthsOf(const OdPsPlotStyleTable& table) {
  std::vector<double> widths;
  for (OdUInt32 i = 0; i < table.lineweightCount(); ++i)
    widths.push_back(table.lineweightAt(i));
  return widths;
}

// The value is no width but a position in the width list counted from 1, and 0 means the object's
// own lineweight. With widths 0.35, 0.25 and 0.50, a value of 3 means 0.50.
double weightOf(const OdPsPlotStyleTable& table, OdUInt32 style) {
  OdPsPlotStyleValues values;
  table.plotStyleAt(style)->getValues(values);
  return values.m_lineweight;
}

// DoModal does not return until its dialog closes, so a test gives script the button to press
// before it calls DoModal.
class PlotStyleLineweights : public ::testing::Test {
protected:
  void SetUp() override { frame = apptest::startedApp().mainFrame(); }
  CMainFrame* frame = nullptr;
  apptest::ScriptedAnswers script;
};

TEST_F(PlotStyleLineweights, OkSortsTheWidthsAndTheStylesFollow) {
  // The first style uses 0.50 and the second 0.25; the third takes the object's lineweight.
  const OdPsPlotStyleTablePtr table = tableWith({0.35, 0.25, 0.50}, {3, 2, 0});
  {
    // Cancel leaves the table alone.
    script.answer({u"Cancel"});
    // This dialog has a scope of its own, so it is gone before the second one opens on the same
    // table.
    CPsEditLineweightDlg dialog(frame);
    dialog.m_pTable = table.get();
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(widthsOf(*table), (std::vector<double>{0.35, 0.25, 0.50}));
  }
  script.answer({u"OK"});
  CPsEditLineweightDlg dialog(frame);
  dialog.m_pTable = table.get();
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(widthsOf(*table), (std::vector<double>{0.25, 0.35, 0.50}));
  // Sorting moves 0.25 from position 2 to 1 and leaves 0.50 at 3. The second style's 2 therefore
  // becomes 1 while the first style keeps its 3, and both still plot at the same width.
  EXPECT_EQ(weightOf(*table, 0), 3.0);
  EXPECT_EQ(weightOf(*table, 1), 1.0);
  EXPECT_EQ(weightOf(*table, 2), 0.0) << "the object's lineweight is left alone";
  EXPECT_FALSE(table->isDisplayInches());
}

TEST_F(PlotStyleLineweights, RowsInMillimetresOrInches) {
  const OdPsPlotStyleTablePtr table = tableWith({0.25, 1.0}, {2});
  table->setDisplayInches(true);
  CPsEditLineweightDlg dialog(frame);
  dialog.m_pTable = table.get();
  dialog.m_nInitialRow = 1;
  // Create opens the dialog without waiting, so the test can read and change its controls. The
  // table and initial row are set before it because the list is filled on opening.
  ASSERT_TRUE(dialog.Create(CPsEditLineweightDlg::IDD, frame));
  CListCtrl& list = dialog.list();
  ASSERT_EQ(list.GetItemCount(), 2);
  EXPECT_TRUE(dialog.inches());
  // The table holds millimetres whatever the display unit: 1 / 25.4 = 0.03937, shown with four
  // decimals.
  EXPECT_EQ(list.GetItemText(1, 0), CString(u"0.0394")) << "1 mm in inches";
  EXPECT_EQ(list.GetItemState(1, LVIS_SELECTED), UINT(LVIS_SELECTED));
  // The in-use column marks the width style 1 points at.
  for (int row = 0; row < 2; ++row) {
    // The mark is an image in the second column, which GetItemText cannot return, so the item is
    // asked for its image. The style's value 2 counts from 1 and so means row 1.
    LVITEM item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    item.iSubItem = 1;
    list.GetItem(&item);
    EXPECT_EQ(item.iImage, row == 1 ? 1 : 0) << row;
  }
  // Typed in inches, kept in millimetres; text that is no number changes nothing.
  dialog.SetRowText(0, u"0.5");
  EXPECT_EQ(list.GetItemText(0, 0), CString(u"0.5000"));
  dialog.SetRowText(0, u"-");
  EXPECT_EQ(list.GetItemText(0, 0), CString(u"0.5000"));
  // CheckRadioButton only moves the mark; OnUnits then rereads the choice and rewrites the rows.
  dialog.CheckRadioButton(CPsEditLineweightDlg::IDC_MILLIMETRES, CPsEditLineweightDlg::IDC_INCHES,
                          CPsEditLineweightDlg::IDC_MILLIMETRES);
  dialog.OnUnits();
  // 0.5 inch * 25.4 = 12.7 mm, so changing the unit converts what is shown and leaves the width
  // itself alone.
  EXPECT_EQ(list.GetItemText(0, 0), CString(u"12.7000"));
  dialog.ApplyToTable();
  // The rows held 12.7 and 1.0, so applying them swaps the two, and the style's reference goes
  // from 2 to 1.
  EXPECT_EQ(widthsOf(*table), (std::vector<double>{1.0, 12.7}));
  EXPECT_EQ(weightOf(*table, 0), 1.0) << "1 mm moved to the first row";
  EXPECT_FALSE(table->isDisplayInches());
  dialog.DestroyWindow();
}

} // namespace
