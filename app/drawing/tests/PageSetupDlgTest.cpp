/*
 * Drives the page set-up dialog as a user would and checks what reaches the layout, the plot
 * configuration file and the loaded plot-style table. Most tests run the dialog modeless on a
 * model layout: they change a control, call its handler themselves, then read the layout back.
 * Others run the print and page set-up commands on a loaded document, where the dialog works
 * inside a database transaction and is answered by a script. Some tests change the process's
 * working folder and plot-style search path, and put both back before they end.
 */
#include "app/drawing/PageSetupDlg.h"
#include "app/drawing/DwgDoc.h"
#include "app/drawing/DwgViewer.h"
#include "app/tests/AppTestSupport.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/host/OdDbPlotSettingsValidator.h"
#include "database/entities/objects/OdDbPlotSettingsImpl.h"

#include "LumdexTestPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Goes through UTF-16, so a temporary folder with characters beyond ASCII keeps its name.
OdString folderText(const QString& path) {
  return OdString(path.toStdU16String().c_str());
}

// Gives an empty text when nothing is selected; the index is then -1, which is no valid entry to
// read.
CString comboText(const CComboBox& combo) {
  CString text;
  if (combo.GetCurSel() >= 0)
    combo.GetLBText(combo.GetCurSel(), text);
  return text;
}

// Selecting by code sends no change notification, so the caller has to call the matching
// OnSelChange handler itself. An entry that is not found fails the test but returns only from this
// helper; the caller runs on.
void choose(CComboBox& combo, const char16_t* text) {
  const int index = combo.FindStringExact(-1, text);
  ASSERT_GE(index, 0) << CString(text).toNarrow(65001);
  // Reached only with a valid index; -1 would clear the selection instead.
  combo.SetCurSel(index);
}

// A new metric drawing's model layout, open for write, in a modeless page set-up dialog.
struct PageSetupFixture {
  PageSetupFixture()
      : database(apptest::startedApp().createDatabase(true, 1)),
        layout(OdDbLayout::cast(database->findLayoutNamed(OdString(u"Model"))
                                    .openObjectOrThrow(OdDb::kForWrite)
                                    .get())),
        dialog(layout.get()) {
    // Points the dialog at a file in the fixture's own folder, so that no test reads or writes
    // another's saved set-up.
    dialog.m_strConfigFile = folderText(folder.filePath("PlotConfig.ini"));
  }
  // Closes the window while the layout and drawing still exist; the members go only after this
  // body. The handle is null if the test never got as far as creating the window.
  ~PageSetupFixture() {
    if (dialog.m_hWnd)
      dialog.DestroyWindow();
  }

  // The order counts: the layout comes from the database and the dialog from the layout, so each
  // is destroyed before what it uses.
  QTemporaryDir folder;
  OdDbDatabasePtr database;
  OdDbLayoutPtr layout;
  CPageSetupDlg dialog;
};

// A new drawing has no printer, so the paper list and its selection come from the device "None".
TEST(PageSetupDialog, OpensOnTheLayoutsDeviceAndPaper) {
  PageSetupFixture f;
  ASSERT_TRUE(f.dialog.Create(CPageSetupDlg::IDD));
  EXPECT_EQ(f.dialog.m_cbPrinter.GetCount(), 5);
  EXPECT_EQ(comboText(f.dialog.m_cbPrinter), u"None");
  EXPECT_EQ(f.dialog.m_cbPaper.GetCount(), 46);
  EXPECT_EQ(comboText(f.dialog.m_cbPaper), u"Letter (8.50 x 11.00 Inches)");
  // The model layout: no "布局", "图形界限" listed, "显示" chosen.
  EXPECT_GE(f.dialog.m_cbArea.FindStringExact(-1, u"图形界限"), 0);
  // A list that lacks the text answers with -1.
  EXPECT_LT(f.dialog.m_cbArea.FindStringExact(-1, u"布局"), 0);
  EXPECT_EQ(comboText(f.dialog.m_cbArea), u"显示");
  EXPECT_EQ(comboText(f.dialog.m_cbStyle), u"None");
  // Preview with no printer: message 608, and the dialog stays.
  f.dialog.OnPreview();
  // Still 0, so the caller is not told to print or preview.
  EXPECT_EQ(f.dialog.m_nPrintAction, 0);
}

// A layout that was never added to a drawing has nothing to fill the lists from. The handlers are
// called anyway and have to return without a database.
TEST(PageSetupDialog, LayoutWithoutDatabaseLeavesTheListsEmpty) {
  apptest::startedApp();
  const OdDbLayoutPtr layout = OdDbLayout::createObject();
  CPageSetupDlg dialog(layout.get());
  ASSERT_TRUE(dialog.Create(CPageSetupDlg::IDD));
  EXPECT_EQ(dialog.m_cbPrinter.GetCount(), 0);
  EXPECT_EQ(dialog.m_cbPaper.GetCount(), 0);
  dialog.OnShowStyles();
  dialog.OnSelChangePrinter();
  dialog.OnLoadLast();
  dialog.OnOptions();
  EXPECT_EQ(dialog.m_cbStyle.GetCount(), 0);
  dialog.DestroyWindow();
}

TEST(PageSetupDialog, PrinterPaperOrientationAndScale) {
  PageSetupFixture f;
  ASSERT_TRUE(f.dialog.Create(CPageSetupDlg::IDD));
  // Selecting in the list alone changes nothing in the layout; the handler on the next line writes
  // the device and gives it a paper.
  choose(f.dialog.m_cbPrinter, u"Lumdex Test Printer");
  f.dialog.OnSelChangePrinter();
  EXPECT_EQ(f.layout->plotDeviceName(), OdString(u"Lumdex Test Printer"));
  EXPECT_EQ(f.layout->canonicalMediaName(), OdString(u"A4"));
  EXPECT_EQ(comboText(f.dialog.m_cbPaper), u"A4");
  EXPECT_EQ(f.dialog.m_nOrientation, 0);

  // Landscape on A4 (portrait paper) is a quarter turn.
  f.dialog.m_nOrientation = 1;
  // Copies the member into the controls first, so that a handler which reads the controls finds
  // the new value.
  f.dialog.UpdateData(FALSE);
  f.dialog.OnOrientation();
  EXPECT_EQ(f.layout->plotRotation(), 1);
  // Another paper of the same aspect keeps the orientation shown.
  choose(f.dialog.m_cbPaper, u"A3");
  // The layout takes the new paper, and the landscape choice made for A4 has to survive the
  // change.
  f.dialog.OnSelChangePaper();
  EXPECT_EQ(f.layout->canonicalMediaName(), OdString(u"A3"));
  EXPECT_EQ(f.dialog.m_nOrientation, 1);

  // "1:8" stores the standard scale type whose ratio is 1 : 8.
  choose(f.dialog.m_cbScale, u"1:8");
  f.dialog.OnSelChangeScale();
  EXPECT_EQ(f.layout->standardScaleType(), 20);
  // The layout keeps the scale as one factor, 1 / 8 = 0.125, while the dialog shows its two
  // numbers.
  EXPECT_DOUBLE_EQ(f.layout->standardScaleFactor(), 0.125);
  EXPECT_EQ(f.dialog.m_dNumerator, 1.0);
  EXPECT_EQ(f.dialog.m_dDenominator, 8.0);

  // Fit, then the preview button with a printer.
  f.dialog.m_bFit = 1;
  f.dialog.UpdateData(FALSE);
  f.dialog.OnFit();
  // Type 0 is "scaled to fit". It counts as a standard scale, so the flag checked next stays true.
  EXPECT_EQ(f.layout->standardScaleType(), 0);
  EXPECT_TRUE(f.layout->isUseStandardScale());
  f.dialog.OnPreview();
  // With a printer chosen the same button leaves action 2; without one it stays 0, as the opening
  // test shows.
  EXPECT_EQ(f.dialog.m_nPrintAction, 2);
}

TEST(PageSetupDialog, OffsetsAndUnits) {
  PageSetupFixture f;
  OdDbPlotSettingsValidator* validator = apptest::startedApp().defaultPlotSettingsValidator();
  // Units, origin and scale are set before the dialog is created, as it reads the layout on
  // opening.
  ASSERT_EQ(validator->setPaperUnits(f.layout.get(), 0), eOk);
  ASSERT_EQ(validator->setPlotOrigin(f.layout.get(), 25.4, 50.8), eOk);
  ASSERT_EQ(validator->setStandardScaleType(f.layout.get(), 16), eOk);
  ASSERT_TRUE(f.dialog.Create(CPageSetupDlg::IDD));
  EXPECT_DOUBLE_EQ(f.dialog.m_dOffsetX, 1.0);
  EXPECT_DOUBLE_EQ(f.dialog.m_dOffsetY, 2.0);
  // The label follows its number: singular beside 1, plural beside 2.
  EXPECT_EQ(f.dialog.m_strUnitX, u"inch");
  EXPECT_EQ(f.dialog.m_strUnitY, u"inches");
  // Entering 2 in X stores 50.8 mm.
  f.dialog.m_dOffsetX = 2.0;
  f.dialog.UpdateData(FALSE);
  // The edit is stored when the field loses the focus, so the test calls that handler in place of
  // moving the focus.
  f.dialog.OnKillFocusOffset();
  double x = 0.0;
  double y = 0.0;
  f.layout->plotOrigin(x, y);
  EXPECT_NEAR(x, 50.8, 1e-9);
  // Inches to millimetres turns the standard scale 1 : 1 into the custom 1 : 1/25.4.
  choose(f.dialog.m_cbUnits, u"mm");
  f.dialog.OnSelChangeUnits();
  EXPECT_EQ(f.layout->paperUnits(), OdDbPlotSettings::kMillimeters);
  EXPECT_FALSE(f.layout->isUseStandardScale());
  double numerator = 0.0;
  double denominator = 0.0;
  f.layout->customScale(numerator, denominator);
  EXPECT_DOUBLE_EQ(numerator, 1.0);
  // One inch to a unit is 25.4 mm to a unit, so one millimetre stands for 1/25.4 units. The plot
  // keeps its size on paper although the scale is no longer a standard one.
  EXPECT_DOUBLE_EQ(denominator, 1.0 / 25.4);
}

// A paper of the other units, between inches and millimetres: fit stays fit (fitted to the new
// paper), a chosen standard scale stays chosen, a custom scale keeps its size on paper; the units
// list keeps fit too.
TEST(PageSetupDialog, PaperOfOtherUnitsKeepsFitAndTheChosenScale) {
  const std::string path = std::string(LUMDEX_CORPUS_DIR) + "/acadsharp/sample_AC1018.dwg";
  // Widens byte by byte, which relies on the corpus path being plain ASCII.
  const std::u16string wide(path.begin(), path.end());
  OdDbDatabasePtr drawing =
      apptest::startedApp().readDrawing(OdString(wide.c_str()), true, false, 0x40, OdString());
  ASSERT_FALSE(drawing.isNull());
  OdDbLayoutPtr model = OdDbLayout::cast(
      drawing->findLayoutNamed(OdString(u"Model")).openObjectOrThrow(OdDb::kForWrite).get());
  OdDbPlotSettingsValidator* validator = apptest::startedApp().defaultPlotSettingsValidator();
  QTemporaryDir folder;
  CPageSetupDlg dialog(model.get());
  dialog.m_strConfigFile = folderText(folder.filePath("PlotConfig.ini"));
  ASSERT_TRUE(dialog.Create(CPageSetupDlg::IDD));
  choose(dialog.m_cbPrinter, u"DWG To PDF.pc3");
  dialog.OnSelChangePrinter();
  const CString inchPaper = comboText(dialog.m_cbPaper);
  // The checks below need a start on inch paper with fit on; otherwise the first change of paper
  // would not cross between units.
  ASSERT_EQ(model->paperUnits(), OdDbPlotSettings::kInches) << inchPaper.toNarrow(65001);
  ASSERT_EQ(dialog.m_bFit, 1);
  const CString mmPaper = u"ISO A3 (420.00 x 297.00 MM)";
  // The fit of the layout as it stands, computed afresh.
  const auto refitted = [&] {
    // Remembers the factor, has the validator compute the fit again and compares the two with a
    // relative tolerance. This writes to the layout, so a stale factor is reported once and then
    // replaced.
    const double shown = model->standardScaleFactor();
    EXPECT_EQ(validator->recomputePlotData(model.get()), eOk);
    return std::abs(model->standardScaleFactor() - shown) <= 1e-12 * shown;
  };
  // Inch to millimetre, back, and over again, so that both directions are covered and the inch
  // case starts from a converted layout.
  for (const CString& paper : {mmPaper, inchPaper, mmPaper}) {
    SCOPED_TRACE(paper.toNarrow(65001));
    choose(dialog.m_cbPaper, paper.GetString());
    dialog.OnSelChangePaper();
    EXPECT_EQ(model->paperUnits(),
              paper == mmPaper ? OdDbPlotSettings::kMillimeters : OdDbPlotSettings::kInches);
    EXPECT_EQ(comboText(dialog.m_cbUnits), paper == mmPaper ? u"mm" : u"inches");
    EXPECT_EQ(dialog.m_bFit, 1);
    EXPECT_TRUE(model->isUseStandardScale());
    EXPECT_EQ(model->standardScaleType(), 0);
    // Type 0 alone would not show that the factor belongs to the new paper; this does.
    EXPECT_TRUE(refitted());
    // Control 1136 stays disabled for as long as fit is on.
    EXPECT_FALSE(dialog.GetDlgItem(1136)->IsWindowEnabled());
  }
  // The units list: fit stays fit.
  choose(dialog.m_cbUnits, u"inches");
  // Changes the units without choosing another paper, a separate path that must keep fit as well.
  dialog.OnSelChangeUnits();
  EXPECT_EQ(model->paperUnits(), OdDbPlotSettings::kInches);
  EXPECT_EQ(dialog.m_bFit, 1);
  EXPECT_EQ(model->standardScaleType(), 0);
  EXPECT_TRUE(refitted());
  choose(dialog.m_cbUnits, u"mm");
  dialog.OnSelChangeUnits();
  EXPECT_EQ(dialog.m_bFit, 1);

  // "1:100" stays "1:100" on papers of either units.
  dialog.m_bFit = 0;
  // Fit is switched off through its handler before a fixed scale is chosen from the list.
  dialog.UpdateData(FALSE);
  dialog.OnFit();
  choose(dialog.m_cbScale, u"1:100");
  dialog.OnSelChangeScale();
  // Kept as read and not written as a number: the point is that changing the paper does not alter
  // it.
  const OdInt16 hundred = model->standardScaleType();
  for (const CString& paper : {inchPaper, mmPaper}) {
    SCOPED_TRACE(paper.toNarrow(65001));
    choose(dialog.m_cbPaper, paper.GetString());
    dialog.OnSelChangePaper();
    EXPECT_EQ(dialog.m_bFit, 0);
    EXPECT_TRUE(model->isUseStandardScale());
    EXPECT_EQ(model->standardScaleType(), hundred);
    EXPECT_EQ(comboText(dialog.m_cbScale), u"1:100");
    EXPECT_EQ(dialog.m_dNumerator, 1.0);
    EXPECT_EQ(dialog.m_dDenominator, 100.0);
  }

  // A custom 1 : 50 on millimetres keeps its size on an inch paper: 1 : 1270.
  ASSERT_EQ(validator->setCustomScale(model.get(), 1.0, 50.0), eOk);
  // The custom scale was set on the layout directly, so the paper change has to convert what the
  // layout holds and not the "1:100" chosen last in the dialog.
  choose(dialog.m_cbPaper, inchPaper.GetString());
  dialog.OnSelChangePaper();
  EXPECT_FALSE(model->isUseStandardScale());
  double numerator = 0.0;
  double denominator = 0.0;
  model->customScale(numerator, denominator);
  EXPECT_DOUBLE_EQ(numerator, 1.0);
  // 50 units to a millimetre are 50 × 25.4 = 1270 units to an inch.
  EXPECT_DOUBLE_EQ(denominator, 50.0 * 25.4);
  dialog.DestroyWindow();
}

// Reads what the control shows and not the dialog's member, as the two differ when a value is
// shortened for display.
CString fieldText(CWnd& dialog, int id) {
  CString text;
  dialog.GetDlgItem(id)->GetWindowText(text);
  return text;
}

// Real fields show at most four decimals; leaving one unchanged keeps the stored value whole, an
// edited one stores what was typed.
TEST(PageSetupDialog, RealFieldsShowFourDecimalsAndKeepTheirValue) {
  PageSetupFixture f;
  OdDbPlotSettingsValidator* validator = apptest::startedApp().defaultPlotSettingsValidator();
  ASSERT_EQ(validator->setPaperUnits(f.layout.get(), OdDbPlotSettings::kMillimeters), eOk);
  ASSERT_EQ(validator->setCustomScale(f.layout.get(), 1.0, 1.0 / 25.4), eOk);
  ASSERT_EQ(validator->setPlotOrigin(f.layout.get(), 10.123456, -2.5), eOk);
  ASSERT_TRUE(f.dialog.Create(CPageSetupDlg::IDD));
  EXPECT_EQ(fieldText(f.dialog, 1139), u"1");
  // 1/25.4 is 0.03937…, shown as 0.0394. In the same way 10.123456 shows as 10.1235, while -2.5
  // gets no trailing zeros.
  EXPECT_EQ(fieldText(f.dialog, 1140), u"0.0394");
  EXPECT_EQ(fieldText(f.dialog, 1137), u"10.1235");
  EXPECT_EQ(fieldText(f.dialog, 1138), u"-2.5");
  // Leaves both groups of fields without an edit. Storing the shown text here would turn 10.123456
  // into 10.1235.
  f.dialog.OnKillFocusScale();
  f.dialog.OnKillFocusOffset();
  double numerator = 0.0;
  double denominator = 0.0;
  f.layout->customScale(numerator, denominator);
  // Compared exactly on purpose: a value read back from the shortened text would not be equal.
  EXPECT_EQ(denominator, 1.0 / 25.4);
  double x = 0.0;
  double y = 0.0;
  f.layout->plotOrigin(x, y);
  EXPECT_EQ(x, 10.123456);
  // Setting the text stands for typing. The text now differs from what was shown, so this time it
  // has to be stored.
  f.dialog.GetDlgItem(1140)->SetWindowText(u"2");
  f.dialog.OnKillFocusScale();
  f.layout->customScale(numerator, denominator);
  EXPECT_EQ(denominator, 2.0);
  EXPECT_EQ(fieldText(f.dialog, 1140), u"2");

  // A drawing's first scale, fit to its paper before any printer was chosen, reads whole (the
  // sample's is 1 : 314.54865528379…, whose tail alone once showed).
  const struct {
    const char* file;
    const char16_t* denominator;
  } drawings[] = {{"libredwg/2000/Line.dwg", u"5.3955"},
                  {"acadsharp/sample_AC1018.dwg", u"314.5486"}};
  for (const auto& row : drawings) {
    SCOPED_TRACE(row.file);
    const std::string path = std::string(LUMDEX_CORPUS_DIR) + "/" + row.file;
    const std::u16string wide(path.begin(), path.end());
    OdDbDatabasePtr drawing =
        apptest::startedApp().readDrawing(OdString(wide.c_str()), true, false, 0x40, OdString());
    ASSERT_FALSE(drawing.isNull());
    OdDbLayoutPtr model = OdDbLayout::cast(
        drawing->findLayoutNamed(OdString(u"Model")).openObjectOrThrow(OdDb::kForWrite).get());
    CPageSetupDlg dialog(model.get());
    ASSERT_TRUE(dialog.Create(CPageSetupDlg::IDD));
    // The denominator shown below is that of the fit and not of a scale someone chose.
    EXPECT_EQ(dialog.m_bFit, 1);
    EXPECT_EQ(fieldText(dialog, 1139), u"1");
    EXPECT_EQ(fieldText(dialog, 1140), row.denominator);
    dialog.DestroyWindow();
  }
}

TEST(PageSetupDialog, RefusedShadeDpiShowsTheStoredValue) {
  PageSetupFixture f;
  ASSERT_TRUE(f.dialog.Create(CPageSetupDlg::IDD));
  // Entry 5 is the custom quality, for which the layout uses a dpi value of its own.
  f.dialog.m_cbQuality.SetCurSel(5);
  f.dialog.OnSelChangeQuality();
  EXPECT_EQ(f.layout->shadePlotResolution(), OdDbPlotSettings::kCustom);
  // Taken after the switch to custom, so it is the value that a refused entry must fall back to.
  const OdInt16 stored = f.layout->shadePlotDpi();
  f.dialog.m_nDpi = 50;
  f.dialog.UpdateData(FALSE);
  f.dialog.OnKillFocusDpi();
  EXPECT_EQ(f.layout->shadePlotDpi(), stored);
  // The field too must return to the stored value, or it would show a 50 that the layout does not
  // have.
  EXPECT_EQ(f.dialog.m_nDpi, stored);
}

// What a page set-up can change in a layout, the paper it remembers included.
std::string pageSetupOf(const OdDbObjectId& layoutId) {
  // Opened for read and closed on return, so that no open layout gets in the way of the commands
  // and transactions between two calls.
  const OdDbLayoutPtr layout = OdDbLayout::cast(layoutId.openObjectOrThrow(OdDb::kForRead).get());
  double width = 0.0;
  double height = 0.0;
  layout->paperSize(width, height);
  double left = 0.0;
  double bottom = 0.0;
  double right = 0.0;
  double top = 0.0;
  layout->paperMargins(left, bottom, right, top);
  std::string text;
  // The remembered paper is read from the implementation object. It can change while the paper's
  // name stays the same, and it is the value the cancel tests depend on.
  for (const OdString& name : {layout->plotDeviceName(), layout->canonicalMediaName(),
                               OdDbPlotSettingsImpl::getImpl(layout.get())->m_preferredMediaName,
                               layout->styleSheetName()})
    text += std::string(name.ansiChars()) + "|";
  // Written with six decimals, so two sizes that differ by less than that give the same text.
  for (double value : {width, height, left, bottom, right, top})
    text += std::to_string(value) + "|";
  for (int value : {int(layout->paperUnits()), int(layout->plotRotation()), int(layout->plotType()),
                    int(layout->plotFlags()), int(layout->standardScaleType())})
    text += std::to_string(value) + "|";
  return text;
}

// Cancel undoes what the dialog wrote into the layout on opening (it remembers the paper), also
// after a set-up that OK confirmed; OK keeps it.
TEST(PageSetupDialog, CancelledPrintCommandLeavesTheLayoutAsItWas) {
  OdDbPlotSettingsValidator* validator = apptest::startedApp().defaultPlotSettingsValidator();
  CDwgDoc document;
  // The document is a local variable. With automatic deletion on, it would delete itself when its
  // last view is removed.
  document.m_bAutoDelete = FALSE;
  const std::string sample = std::string(LUMDEX_CORPUS_DIR) + "/acadsharp/sample_AC1018.dwg";
  ASSERT_TRUE(document.LoadDrawing(CString(sample.c_str())));
  OdDbDatabase* database = document.m_database.get();
  const OdDbObjectId layoutId = database->getActiveLayoutId();
  // The state before any dialog has opened, which every cancelled set-up until the first OK must
  // bring back.
  const std::string opened = pageSetupOf(layoutId);
  // What the validator changes inside a transaction is undone with it.
  database->startTransaction();
  {
    // The inner block closes the layout before the transaction is aborted.
    const OdDbLayoutPtr layout =
        OdDbLayout::cast(layoutId.openObjectOrThrow(OdDb::kForWrite).get());
    ASSERT_EQ(validator->setPlotDevice(layout.get(), OdString(u"DWF6 ePlot.pc3")), eOk);
  }
  database->abortTransaction();
  // Shows that an abort takes back what the validator did; the dialog's Cancel rests on this.
  EXPECT_EQ(pageSetupOf(layoutId), opened);

  CDwgViewer view;
  document.AddView(&view);
  {
    // The script lives only for this block, so each run of the command gets an answer of its own.
    apptest::ScriptedAnswers answers({u"Cancel"});
    view.OnPrintCommand();
  }
  // The command must close the transaction it opened, on Cancel as well as on OK.
  EXPECT_EQ(database->numActiveTransactions(), 0);
  EXPECT_EQ(pageSetupOf(layoutId), opened);

  {
    // OK; printing then stops at its message that no plotter is assigned.
    apptest::ScriptedAnswers answers({u"OK"});
    view.OnPrintCommand();
  }
  EXPECT_EQ(database->numActiveTransactions(), 0);
  const std::string confirmed = pageSetupOf(layoutId);
  EXPECT_NE(confirmed, opened) << "the confirmed set-up remembers its paper";

  // A paper chosen without remembering it, in a transaction that ends: the next set-up's opening
  // remembers it, and its Cancel must undo that.
  database->startTransaction();
  {
    const OdDbLayoutPtr layout =
        OdDbLayout::cast(layoutId.openObjectOrThrow(OdDb::kForWrite).get());
    // The last argument, false, leaves the remembered paper alone, so the layout now names one
    // paper and remembers another.
    ASSERT_EQ(validator->setCanonicalMediaNameEx(layout.get(),
                                                 OdString(u"Letter_(8.50_x_11.00_Inches)"), false),
              eOk);
  }
  database->endTransaction();
  // A new reference state: the Cancel that follows has to return to this one, not to the state at
  // loading.
  const std::string ended = pageSetupOf(layoutId);
  EXPECT_NE(ended, confirmed);
  {
    apptest::ScriptedAnswers answers({u"Cancel"});
    view.OnPrintCommand();
  }
  EXPECT_EQ(database->numActiveTransactions(), 0);
  EXPECT_EQ(pageSetupOf(layoutId), ended);
  // Takes the view out while both objects still exist.
  document.RemoveView(&view);
}

// The document's page set-up command (57605): the dialog in a transaction, kept on OK, undone on
// Cancel, and no printing after it.
TEST(PageSetupDialog, PageSetupCommandKeepsOnlyAConfirmedSetUp) {
  CDwgDoc document;
  document.m_bAutoDelete = FALSE;
  const std::string sample = std::string(LUMDEX_CORPUS_DIR) + "/acadsharp/sample_AC1018.dwg";
  ASSERT_TRUE(document.LoadDrawing(CString(sample.c_str())));
  OdDbDatabase* database = document.m_database.get();
  const OdDbObjectId layoutId = database->getActiveLayoutId();
  const std::string opened = pageSetupOf(layoutId);
  {
    apptest::ScriptedAnswers answers({u"Cancel"});
    // Sends the command the way a menu would; a true result means the document handled it.
    EXPECT_TRUE(document.OnCmdMsg(ID_FILE_PAGE_SETUP, CN_COMMAND, nullptr, nullptr));
  }
  EXPECT_EQ(database->numActiveTransactions(), 0);
  EXPECT_EQ(pageSetupOf(layoutId), opened);
  {
    apptest::ScriptedAnswers answers({u"OK"});
    EXPECT_TRUE(document.OnCmdMsg(ID_FILE_PAGE_SETUP, CN_COMMAND, nullptr, nullptr));
    // Printing without a plotter would raise that message, so its absence shows that the command
    // stops after the set-up.
    EXPECT_EQ(answers.questions().find("No plotter"), std::string::npos);
  }
  EXPECT_EQ(database->numActiveTransactions(), 0);
  // Opening the dialog remembers the paper, so a bare OK already makes a difference. That is why
  // Cancel has something to undo.
  EXPECT_NE(pageSetupOf(layoutId), opened);
}

// "..." is enabled only for a table other than "None" and opens the table editor on it.
TEST(PageSetupDialog, StyleEditorButtonOpensTheSelectedTable) {
  QTemporaryDir styles;
  ASSERT_TRUE(QFile::copy(QString(LUMDEX_CORPUS_DIR) + "/ezdxf/tests/test_08_addons/ctbtest.ctb",
                          styles.filePath("ctbtest.ctb")));
  apptest::startedApp();
  // The variable belongs to the whole process and is put back at the end, so that later tests find
  // their own styles.
  const QByteArray saved = qgetenv("DDPLOTSTYLEPATHS");
  qputenv("DDPLOTSTYLEPATHS", styles.path().toUtf8());
  {
    PageSetupFixture f;
    f.dialog.m_strConfigFile = folderText(f.folder.filePath("PlotConfig.ini"));
    // The path has changed since the application started, so the validator must read its lists
    // again before the dialog fills its boxes from them.
    apptest::startedApp().defaultPlotSettingsValidator()->refreshLists(f.layout.get());
    ASSERT_TRUE(f.dialog.Create(CPageSetupDlg::IDD));
    EXPECT_FALSE(f.dialog.GetDlgItem(1269)->IsWindowEnabled());
    const int entry = f.dialog.m_cbStyle.FindStringExact(-1, u"ctbtest.ctb");
    // Entry 0 is "None", so a real table has to come after it.
    ASSERT_GT(entry, 0);
    f.dialog.m_cbStyle.SetCurSel(entry);
    f.dialog.OnSelChangeStyle();
    EXPECT_TRUE(f.dialog.GetDlgItem(1269)->IsWindowEnabled());
    // Found where the file finder looks first: the working folder.
    const QString working = QDir::currentPath();
    // Changed for the whole process, and put back right after the editor has run and before the
    // check.
    QDir::setCurrent(styles.path());
    // The editor is modal, so its answer has to be ready before the button's handler is called.
    apptest::ScriptedAnswers answers({u"OK"});
    f.dialog.OnEditStyle();
    QDir::setCurrent(working);
    EXPECT_NE(answers.questions().find("Dialog\t打印样式表编辑"), std::string::npos)
        << answers.questions();
    f.dialog.m_cbStyle.SetCurSel(0);
    f.dialog.OnSelChangeStyle();
    EXPECT_FALSE(f.dialog.GetDlgItem(1269)->IsWindowEnabled());
  }
  qputenv("DDPLOTSTYLEPATHS", saved);
}

// The editor's run answered by the test: a changed description and scale factor after "OK", none
// after "Cancel".
class EditingPageSetupDlg : public CPageSetupDlg {
public:
  using CPageSetupDlg::CPageSetupDlg;
  // Chooses the editor's answer for the next run: true for OK, false for Cancel.
  bool confirm = true;
  // Does not own the table. The tests only compare the address and never read through it after the
  // run, when the copy may be gone.
  OdPsPlotStyleTable* given = nullptr;
  // What the editor was given, noted while it ran.
  OdString givenDescription;
  // Noted as text while the copy is alive, so it can still be checked after the run.
  OdString givenFirstStyle;

protected:
  // Takes the place of the modal editor. A null result stands for Cancel; for OK it returns the
  // copy it was given, now changed. The notes are taken before that choice, so a cancelled run
  // records its input too.
  OdPsPlotStyleTablePtr EditStyleTable(const OdString&, OdPsPlotStyleTable* copy) override {
    given = copy;
    givenDescription = copy->description();
    givenFirstStyle = copy->plotStyleAt(0)->description();
    if (!confirm)
      return OdPsPlotStyleTablePtr();
    copy->setDescription(OdString(u"edited"));
    // The changes touch the table itself and one of its styles, so a copy back that skipped the
    // styles would be noticed.
    copy->setScaleFactor(2.5);
    copy->plotStyleAt(0)->setDescription(OdString(u"first edited"));
    return OdPsPlotStyleTablePtr(copy);
  }
};

// "...": the editor gets a copy of its own; after OK its table is copied into the loaded one,
// after Cancel the loaded table stays as read, and the file is never written. A file that is no
// plot-style table opens no editor.
TEST(PageSetupDialog, EditedStyleTableIsCopiedIntoTheLoadedTable) {
  QTemporaryDir styles;
  const QString ctb = styles.filePath("ctbtest.ctb");
  ASSERT_TRUE(
      QFile::copy(QString(LUMDEX_CORPUS_DIR) + "/ezdxf/tests/test_08_addons/ctbtest.ctb", ctb));
  QFile damaged(styles.filePath("damaged.ctb"));
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  // Has the right extension and so appears in the list, but its 64 zero bytes are no plot-style
  // table.
  damaged.write(QByteArray(64, '\0'));
  damaged.close();
  // Reads the file anew on each call, so that the comparison after editing sees the disk.
  auto bytes = [&] {
    QFile file(ctb);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  const QByteArray original = bytes();
  apptest::startedApp();
  const QByteArray saved = qgetenv("DDPLOTSTYLEPATHS");
  qputenv("DDPLOTSTYLEPATHS", styles.path().toUtf8());
  const QString working = QDir::currentPath();
  // The button's handler finds the table through the working folder, which therefore stays changed
  // for the whole block below.
  QDir::setCurrent(styles.path());
  {
    OdDbDatabasePtr database = apptest::startedApp().createDatabase(true, 1);
    const OdDbLayoutPtr layout = OdDbLayout::cast(
        database->findLayoutNamed(OdString(u"Model")).openObjectOrThrow(OdDb::kForWrite).get());
    apptest::startedApp().defaultPlotSettingsValidator()->refreshLists(layout.get());
    EditingPageSetupDlg dialog(layout.get());
    QTemporaryDir folder;
    dialog.m_strConfigFile = folderText(folder.filePath("PlotConfig.ini"));
    ASSERT_TRUE(dialog.Create(CPageSetupDlg::IDD));
    choose(dialog.m_cbStyle, u"ctbtest.ctb");
    dialog.OnSelChangeStyle();

    // Cancel comes first, while the loaded table is still as read from the file.
    dialog.confirm = false;
    dialog.OnEditStyle();
    ASSERT_FALSE(dialog.m_pStyleTable.isNull());
    ASSERT_NE(dialog.given, nullptr);
    // A different object from the loaded table, so that changes made before a Cancel cannot reach
    // it.
    EXPECT_NE(dialog.given, dialog.m_pStyleTable.get());
    const OdString description = dialog.m_pStyleTable->description();
    EXPECT_NE(description, OdString(u"edited"));

    dialog.confirm = true;
    dialog.OnEditStyle();
    ASSERT_FALSE(dialog.m_pStyleTable.isNull());
    // After OK the contents are copied over; the dialog does not adopt the editor's object.
    EXPECT_NE(dialog.given, dialog.m_pStyleTable.get());
    EXPECT_EQ(dialog.m_pStyleTable->description(), OdString(u"edited"));
    EXPECT_DOUBLE_EQ(dialog.m_pStyleTable->scaleFactor(), 2.5);
    EXPECT_EQ(dialog.m_pStyleTable->plotStyleAt(0)->description(), OdString(u"first edited"));
    EXPECT_EQ(dialog.m_pStyleTable->plotStyleCount(), 255u);
    // The edits live in memory only, and the file on disk is the same byte for byte.
    EXPECT_EQ(bytes(), original);
    // "..." again starts from the kept edits, not from the file; a cancelled edit keeps them.
    ASSERT_EQ(dialog.m_editedStyleTables.count(u"ctbtest.ctb"), 1u);
    // Edited tables are kept under their file name. Holding the pointer allows a check that a
    // later Cancel leaves this very object in place.
    const OdPsPlotStyleTablePtr kept = dialog.m_editedStyleTables[u"ctbtest.ctb"];
    dialog.confirm = false;
    dialog.OnEditStyle();
    EXPECT_EQ(dialog.givenDescription, OdString(u"edited"));
    EXPECT_EQ(dialog.givenFirstStyle, OdString(u"first edited"));
    EXPECT_EQ(dialog.m_editedStyleTables[u"ctbtest.ctb"], kept);
    EXPECT_EQ(kept->description(), OdString(u"edited"));

    // Cleared so that it can show whether the editor was called at all; it would otherwise still
    // hold the copy from the last run.
    dialog.given = nullptr;
    choose(dialog.m_cbStyle, u"damaged.ctb");
    dialog.OnSelChangeStyle();
    dialog.OnEditStyle();
    EXPECT_EQ(dialog.given, nullptr);
    // The table loaded before must not stay behind under the new selection.
    EXPECT_TRUE(dialog.m_pStyleTable.isNull());
    dialog.DestroyWindow();
  }
  QDir::setCurrent(working);
  qputenv("DDPLOTSTYLEPATHS", saved);
}

// Covers the whole way round: settings made in one dialog are written by OK and applied by "load
// last" to the layout of a second drawing.
TEST(PlotConfigIni, OkSavesAndAnotherDrawingLoads) {
  PageSetupFixture f;
  ASSERT_TRUE(f.dialog.Create(CPageSetupDlg::IDD));
  choose(f.dialog.m_cbPrinter, u"Lumdex Test Printer");
  f.dialog.OnSelChangePrinter();
  choose(f.dialog.m_cbPaper, u"A3");
  f.dialog.OnSelChangePaper();
  f.dialog.m_bFit = 1;
  f.dialog.UpdateData(FALSE);
  f.dialog.OnFit();
  f.dialog.m_nOrientation = 1;
  f.dialog.UpdateData(FALSE);
  f.dialog.OnOrientation();
  // This writes the file, so all four settings have to be in the layout or dialog before it.
  f.dialog.OnOK();
  QFile file(f.folder.filePath("PlotConfig.ini"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(file.readAll());
  EXPECT_TRUE(text.contains("deviceName=Lumdex Test Printer"));
  EXPECT_TRUE(text.contains("FitToPaper=1"));
  // One equals sign per key, so this counts the 29 keys written and fails when one is added or
  // dropped.
  EXPECT_EQ(text.count('='), 29);

  PageSetupFixture other;
  // Redirects the second dialog from its own folder to the file just saved; it has to happen
  // before the load.
  other.dialog.m_strConfigFile = f.dialog.m_strConfigFile;
  ASSERT_TRUE(other.dialog.Create(CPageSetupDlg::IDD));
  other.dialog.OnLoadLast();
  EXPECT_EQ(other.layout->plotDeviceName(), OdString(u"Lumdex Test Printer"));
  EXPECT_EQ(other.layout->canonicalMediaName(), OdString(u"A3"));
  EXPECT_EQ(comboText(other.dialog.m_cbPrinter), u"Lumdex Test Printer");
  EXPECT_EQ(comboText(other.dialog.m_cbPaper), u"A3");
  // Fit, paper and rotation must all have survived, so applying one of them must not reset
  // another.
  EXPECT_EQ(other.layout->standardScaleType(), 0);
  EXPECT_EQ(other.layout->plotRotation(), 1);
}

// The file names a paper and a rotation but leaves the device empty. Neither may be applied then,
// so the rotation stays 0.
TEST(PlotConfigIni, LoadingWithoutADeviceChangesNothing) {
  PageSetupFixture f;
  QFile file(f.folder.filePath("PlotConfig.ini"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[Config]\ndeviceName=\nmediaName=A4\nplotRotation=1\n");
  // Flushes the text to disk before the dialog reads the same file.
  file.close();
  ASSERT_TRUE(f.dialog.Create(CPageSetupDlg::IDD));
  f.dialog.OnLoadLast();
  EXPECT_EQ(f.layout->plotDeviceName(), OdString(u"None"));
  EXPECT_EQ(f.layout->plotRotation(), 0);
}

} // namespace
