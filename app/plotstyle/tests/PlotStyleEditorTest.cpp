// The plot-style table editor on the corpus's CTB and STB tables: the form-view page's rows and
// controls, its edits, add and delete of named styles, Save As, and what the sheet hands back.
#include "app/plotstyle/PsTableEditorDlg.h"
#include "app/shell/MainFrm.h"
#include "app/tests/AppTestSupport.h"
#include "graphics/vectorise/plotstyles/OdPsPlotStyleServices.h"
#include "graphics/vectorise/plotstyles/OdPsPlotStyleValues.h"
#include "runtime/system/OdRxSystemServices.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/values/OdPalette.h"

#include <LumdexTestPaths.h>
#include <QImage>
#include <QString>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

const std::string kAddons = std::string(LUMDEX_CORPUS_DIR) + "/ezdxf/tests/test_08_addons/";

// loadModule returns a general module pointer, and the cast asks it for the plot-style interface.
OdPsPlotStyleServicesPtr services() {
  return OdPsPlotStyleServices::cast(
      odrxGetDynamicLinker()->loadModule(OdString(OdPsPlotStyleServices::kModuleName)).get());
}

// The stream is opened for reading on an existing file, so loading never alters the corpus.
OdPsPlotStyleTablePtr loadTable(const std::string& path) {
  const OdStreamBufPtr file = odrxSystemServices()->createFile(
      OdString(path.c_str(), 65001), OdFile::kRead, OdFile::kDenyNo, OdFile::kOpenExisting);
  return services()->loadPlotStyleTable(file.get());
}

std::string text(CWnd& window, int id) {
  CString value;
  window.GetDlgItemText(id, value);
  return value.toNarrow(65001);
}

// Gives an empty text when nothing is selected, since GetLBText needs a valid index. It also works
// for the colour combo, which is a combo box with strings.
std::string comboText(CComboBox& combo) {
  CString value;
  if (combo.GetCurSel() >= 0)
    combo.GetLBText(combo.GetCurSel(), value);
  return value.toNarrow(65001);
}

// The cast is not checked at run time, so the id must belong to one of the page's combo boxes.
CComboBox& comboOf(CWnd& page, int id) {
  return *static_cast<CComboBox*>(page.GetDlgItem(id));
}

// Every value of every style, and the table's own settings, as one text.
std::string contentsOf(const OdPsPlotStyleTable& table) {
  // One text lets two tables be compared in a single check. std::to_string writes six decimals, so
  // a difference smaller than that would not show.
  std::string out = CString(table.description().wideChars()).toNarrow(65001) + "|" +
                    std::to_string(table.scaleFactor()) + "|" +
                    std::to_string(table.isApplyScaleFactor()) + "|";
  for (OdUInt32 i = 0; i < table.lineweightCount(); ++i)
    out += std::to_string(table.lineweightAt(i)) + ",";
  for (OdUInt32 i = 0; i < table.plotStyleCount(); ++i) {
    OdPsPlotStyleValues v;
    table.plotStyleAt(i)->getValues(v);
    // Each style starts a new line, so a failed comparison prints a difference that points at the
    // style concerned.
    out += "\n" + CString(table.plotStyleAt(i)->name().wideChars()).toNarrow(65001) + " " +
           std::to_string(v.m_color.color()) + " " + std::to_string(v.m_colorPolicy) + " " +
           std::to_string(v.m_physicalPenNumber) + " " + std::to_string(v.m_virtualPenNumber) +
           " " + std::to_string(v.m_screening) + " " + std::to_string(v.m_linetype) + " " +
           std::to_string(v.m_lineweight) + " " + std::to_string(v.m_endStyle) + " " +
           std::to_string(v.m_joinStyle) + " " + std::to_string(v.m_fillStyle);
  }
  return out;
}

class PlotStyleEditor : public ::testing::Test {
protected:
  void SetUp() override { frame = apptest::startedApp().mainFrame(); }
  // The sheet may never have been made, or its window may already be closed by the test, so both
  // are checked.
  void TearDown() override {
    if (sheet && sheet->m_hWnd)
      sheet->DestroyWindow();
  }
  // The editor on a copy of the table, shown with its form-view page.
  CPsTbEditFormViewPage& showFormView(OdPsPlotStyleTable* table, const std::string& path) {
    // Each call makes a new sheet and drops the one before it, together with the page reference
    // that call returned.
    sheet = std::make_unique<CPsTableEditorDlg>(frame);
    sheet->SetFileName(OdString(path.c_str(), 65001));
    // ASSERT needs a function that returns void, and this one returns a page. Failures are only
    // recorded here, and the callers assert the page's window themselves.
    EXPECT_TRUE(sheet->SetPlotStyleTable(table));
    EXPECT_TRUE(sheet->Create(frame));
    // A property sheet creates a page's window when the page is first activated. Without this step
    // the form-view page, the second one, would have no controls to test.
    sheet->SetActivePage(1);
    return sheet->formViewPage();
  }
  CMainFrame* frame = nullptr;
  std::unique_ptr<CPsTableEditorDlg> sheet;
  apptest::ScriptedAnswers script;
};

using PlotStyleFormView = PlotStyleEditor;

TEST_F(PlotStyleFormView, ColourDependentTableRowsAndRowZero) {
  const OdPsPlotStyleTablePtr table = loadTable(kAddons + "ctbtest.ctb");
  ASSERT_FALSE(table.isNull());
  CPsTbEditFormViewPage& page = showFormView(table.get(), kAddons + "ctbtest.ctb");
  ASSERT_TRUE(page.m_hWnd);
  CListCtrl& rows = page.styles();
  ASSERT_EQ(rows.GetItemCount(), 255);
  EXPECT_EQ(rows.GetItemText(0, 0), CString(u"Color_1"));
  EXPECT_EQ(rows.GetItemText(254, 0), CString(u"Color_255"));
  // Row i's icon has colour i + 1 of the light-background palette.
  for (int row : {0, 254}) {
    // The first and last rows are enough to catch an icon list that is shifted by one against the
    // palette.
    const QImage icon = lumdex::mfc::imageListImage(page.m_images, row);
    const COLORREF aci = odcmLightBackgroundPalette()[row + 1];
    ASSERT_FALSE(icon.isNull());
    // QImage and COLORREF order their channels differently, so the expected colour goes through
    // QColor, and the alpha byte is masked off on both sides.
    EXPECT_EQ(icon.pixel(8, 8) & 0xFFFFFF,
              QColor(GetRValue(aci), GetGValue(aci), GetBValue(aci)).rgb() & 0xFFFFFF);
  }
  // Nothing has been selected yet, so these values also show that the page opens on row 0.
  EXPECT_EQ(text(page, CPsTbEditFormViewPage::IDC_PEN), "11");
  EXPECT_EQ(text(page, CPsTbEditFormViewPage::IDC_VIRTUAL_PEN), "5");
  EXPECT_EQ(text(page, CPsTbEditFormViewPage::IDC_SCREENING), "95");
  EXPECT_EQ(comboText(comboOf(page, CPsTbEditFormViewPage::IDC_LINETYPE)), "Dashed");
  CComboBox& lineweight = comboOf(page, CPsTbEditFormViewPage::IDC_LINEWEIGHT);
  EXPECT_EQ(lineweight.GetCurSel(), 18);
  EXPECT_EQ(comboText(lineweight), "0.7000 mm");
  EXPECT_EQ(comboText(comboOf(page, CPsTbEditFormViewPage::IDC_END_STYLE)), "Square");
  EXPECT_EQ(comboText(comboOf(page, CPsTbEditFormViewPage::IDC_JOIN_STYLE)), "Round");
  EXPECT_EQ(comboText(comboOf(page, CPsTbEditFormViewPage::IDC_FILL_STYLE)), "Solid");
  EXPECT_EQ(comboText(comboOf(page, CPsTbEditFormViewPage::IDC_DITHER)), "On");
  EXPECT_EQ(comboText(comboOf(page, CPsTbEditFormViewPage::IDC_GRAYSCALE)), "On");
  CBitmapPickerCombo& colour = page.colorCombo();
  // The style's colour is not a listed one, so the nine standard entries are joined by a custom
  // one at 8, just before the command entry.
  EXPECT_EQ(colour.GetCount(), 10);
  EXPECT_EQ(colour.GetCurSel(), 8);
  EXPECT_EQ(comboText(colour), "Custom Color");
  // Each row's item data points at its colour selection, and the cast must match that type. 0xEB,
  // 0x87 and 0x14 are 235, 135 and 20.
  const PsColorSelection* selection =
      reinterpret_cast<PsColorSelection*>(page.styles().GetItemData(0));
  EXPECT_EQ(SelectionColor(*selection), 0xC2EB8714u) << "(235, 135, 20)";
  // A colour-dependent table has its fixed 255 styles, so none can be added or deleted.
  EXPECT_FALSE(page.GetDlgItem(CPsTbEditFormViewPage::IDC_ADD_STYLE)->IsWindowEnabled());
  EXPECT_FALSE(page.GetDlgItem(CPsTbEditFormViewPage::IDC_DELETE_STYLE)->IsWindowEnabled());
}

TEST_F(PlotStyleFormView, EditsGoIntoTheStyle) {
  const OdPsPlotStyleTablePtr table = loadTable(kAddons + "ctbtest.ctb");
  CPsTbEditFormViewPage& page = showFormView(table.get(), kAddons + "ctbtest.ctb");
  ASSERT_TRUE(page.m_hWnd);
  // The sheet edits its own copy, so the results have to be read from there; the table passed in
  // would still show the old values.
  const OdPsPlotStyleTablePtr edited = sheet->GetPlotStyleTable();
  // Reads the style afresh on every call, so each check sees the latest edit.
  const auto values = [&] {
    OdPsPlotStyleValues v;
    edited->plotStyleAt(0)->getValues(v);
    return v;
  };
  // The rows run in order on the same style. Pen 40 is out of range and falls back to 0, shown as
  // "Automatic". "-" is no number and leaves the 7 from the row before it. For screening, 100 is
  // the highest value accepted and 101 falls back to 0.
  const struct {
    UINT edit;
    const char16_t* typed;
    int stored;
    const char* shown;
  } numbers[] = {{CPsTbEditFormViewPage::IDC_PEN, u"40", 0, "Automatic"},
                 {CPsTbEditFormViewPage::IDC_PEN, u"7", 7, "7"},
                 {CPsTbEditFormViewPage::IDC_PEN, u"-", 7, "-"},
                 {CPsTbEditFormViewPage::IDC_SCREENING, u"100", 100, "100"},
                 {CPsTbEditFormViewPage::IDC_SCREENING, u"101", 0, "Automatic"},
                 {CPsTbEditFormViewPage::IDC_VIRTUAL_PEN, u"Automatic", 0, "Automatic"}};
  for (const auto& row : numbers) {
    // No handler is called here: setting an edit's text sends the change notification, and the
    // page's own handler does the rest.
    page.SetDlgItemText(int(row.edit), row.typed);
    const OdPsPlotStyleValues v = values();
    const int stored = row.edit == CPsTbEditFormViewPage::IDC_PEN         ? v.m_physicalPenNumber
                       : row.edit == CPsTbEditFormViewPage::IDC_SCREENING ? v.m_screening
                                                                          : v.m_virtualPenNumber;
    EXPECT_EQ(stored, row.stored) << CString(row.typed).toNarrow(65001);
    EXPECT_EQ(text(page, int(row.edit)), row.shown) << CString(row.typed).toNarrow(65001);
  }
  // The object's join style is stored as 5 and shown as the last entry.
  CComboBox& join = comboOf(page, CPsTbEditFormViewPage::IDC_JOIN_STYLE);
  // Unlike an edit, a combo sends no notification when SetCurSel changes it, so its handler is
  // called by hand.
  join.SetCurSel(4);
  page.OnJoinStyleChanged();
  EXPECT_EQ(values().m_joinStyle, 5);
  // Reloading the row makes the page translate the stored 5 back to entry 4. Without it the combo
  // would only show what the test had just selected.
  page.ShowRow(0);
  EXPECT_EQ(comboText(join), "Use object join style");
  // A named colour replaces the custom one; white uses the object's colour.
  page.colorCombo().SetCurSel(1);
  page.OnColorChanged();
  EXPECT_EQ(values().m_color.color(), 0xC2FF0000u);
  // The policy bit decides whether the style's colour is used at all. Red must set it, and the
  // object's colour, chosen next, must clear it.
  EXPECT_TRUE(values().m_colorPolicy & OdPsPlotStyleValues::kUseStyleColor);
  page.colorCombo().SetCurSel(0);
  page.OnColorChanged();
  EXPECT_FALSE(values().m_colorPolicy & OdPsPlotStyleValues::kUseStyleColor);
  // The colour dialog's pick becomes a custom entry at position 8.
  script.answer({u"OK\t12,34,56"});
  // The command is the last entry, but its index depends on whether a custom entry is present: 8
  // without one, 9 with one. Counting from the end works in both cases.
  page.colorCombo().SetCurSel(page.colorCombo().GetCount() - 1);
  page.OnColorChanged();
  // 12, 34 and 56 are 0x0C, 0x22 and 0x38.
  EXPECT_EQ(values().m_color.color(), 0xC20C2238u);
  EXPECT_EQ(page.colorCombo().GetCurSel(), 8);
  EXPECT_EQ(comboText(page.colorCombo()), "Custom Color");
}

TEST_F(PlotStyleFormView, SaveAsWritesTheWholeTable) {
  const OdPsPlotStyleTablePtr table = loadTable(kAddons + "ctbtest.ctb");
  CPsTbEditFormViewPage& page = showFormView(table.get(), kAddons + "ctbtest.ctb");
  ASSERT_TRUE(page.m_hWnd);
  const fs::path folder = fs::path(apptest::tempFolder()) / "plotstyles";
  fs::create_directories(folder);
  // An older, longer file under the name.
  std::ofstream(folder / "plot.ctb") << std::string(400000, 'x');
  // The name is given without an extension, and the file is read back as plot.ctb, so SaveTable
  // has to add the one that fits the table's kind.
  ASSERT_TRUE(
      page.SaveTable(CString(QString::fromStdString((folder / "plot").string()).toStdU16String())));
  const OdPsPlotStyleTablePtr back = loadTable((folder / "plot.ctb").string());
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back->lineweightCount(), 27u);
  EXPECT_EQ(back->plotStyleCount(), 255u);
  // Compares what came back from the disk with the table still open in the editor, field by field
  // for all styles.
  EXPECT_EQ(contentsOf(*back), contentsOf(*sheet->GetPlotStyleTable()));
  // The same table is written again under a new name, as a measure of the right size. A reader
  // could ignore leftover bytes after the data, so equal contents alone would not prove that the
  // old 400000-byte file was cut short.
  ASSERT_TRUE(page.SaveTable(
      CString(QString::fromStdString((folder / "fresh.ctb").string()).toStdU16String())));
  EXPECT_EQ(fs::file_size(folder / "plot.ctb"), fs::file_size(folder / "fresh.ctb"))
      << "no tail of the older file";
  // "Save As..." offers the kind's files, their pattern shown once.
  script.answer({u"Cancel"});
  page.OnSaveAs();
  // The tab before the text and the line break after it fix both ends, so a pattern appended a
  // second time would make the search fail.
  EXPECT_NE(script.questions().find("\tColor-Dependent Style Table Files (*.ctb)\n"),
            std::string::npos)
      << script.questions();
}

// A colour chosen in the editor, saved and opened again shows as chosen: the named colours (which
// the file's reader keeps as palette indices) and custom ones, a palette colour among them.
TEST_F(PlotStyleFormView, SavedColoursReadBackAsChosen) {
  // Case i is applied to row i, so one saved file covers all ten choices. The last pick, (255,
  // 127, 0), is also a palette colour and must still come back as a custom one.
  const struct {
    int entry; // -1: the colour dialog's pick
    const char16_t* picked;
    const char* shown;
    OdUInt32 rgb;
  } cases[] = {{0, nullptr, "Use object color", 0xFFFFFF},
               {1, nullptr, "Red", 0xFF0000},
               {2, nullptr, "Yellow", 0xFFFF00},
               {3, nullptr, "Green", 0x00FF00},
               {4, nullptr, "Cyan", 0x00FFFF},
               {5, nullptr, "Blue", 0x0000FF},
               {6, nullptr, "Magenta", 0xFF00FF},
               {7, nullptr, "Black", 0x000000},
               {-1, u"OK\t12,34,56", "Custom Color", 0x0C2238},
               {-1, u"OK\t255,127,0", "Custom Color", 0xFF7F00}};
  const OdPsPlotStyleTablePtr table = loadTable(kAddons + "ctbtest.ctb");
  CPsTbEditFormViewPage& page = showFormView(table.get(), kAddons + "ctbtest.ctb");
  ASSERT_TRUE(page.m_hWnd);
  // Changing the item state notifies the page just as a click does, so its controls load that row.
  // The page is a parameter because the reopened editor uses the same helper.
  const auto select = [](CPsTbEditFormViewPage& on, int row) {
    on.styles().SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  };
  for (int row = 0; row < int(std::size(cases)); ++row) {
    select(page, row);
    CBitmapPickerCombo& colour = page.colorCombo();
    // Only the custom cases open the colour dialog. An answer queued for a named colour would be
    // left over for a later dialog.
    if (cases[row].picked)
      script.answer({cases[row].picked});
    colour.SetCurSel(cases[row].entry >= 0 ? cases[row].entry : colour.GetCount() - 1);
    page.OnColorChanged();
  }
  const fs::path folder = fs::path(apptest::tempFolder()) / "plotstyles";
  fs::create_directories(folder);
  const fs::path path = folder / "colours.ctb";
  ASSERT_TRUE(page.SaveTable(CString(QString::fromStdString(path.string()).toStdU16String())));
  // The first editor is closed before the file is loaded again, so the second one can only show
  // what was saved.
  sheet->DestroyWindow();

  const OdPsPlotStyleTablePtr back = loadTable(path.string());
  ASSERT_FALSE(back.isNull());
  CPsTbEditFormViewPage& reopened = showFormView(back.get(), path.string());
  ASSERT_TRUE(reopened.m_hWnd);
  for (int row = 0; row < int(std::size(cases)); ++row) {
    // Every case runs the same checks, so the trace adds the expected name and the row to a
    // failure message.
    SCOPED_TRACE(cases[row].shown + std::string(" in row ") + std::to_string(row));
    select(reopened, row);
    EXPECT_EQ(comboText(reopened.colorCombo()), cases[row].shown);
    const auto* selection = reinterpret_cast<PsColorSelection*>(reopened.styles().GetItemData(row));
    ASSERT_NE(selection, nullptr);
    // The packed colour has 0xC2 in its top byte for every case, including the object's colour,
    // which reads back as white.
    EXPECT_EQ(SelectionColor(*selection), 0xC2000000u | cases[row].rgb);
  }
}

TEST_F(PlotStyleEditor, NamedTableAddDeleteAndTheLockedFirstRow) {
  const OdPsPlotStyleTablePtr table = loadTable(kAddons + "stbtest.stb");
  ASSERT_FALSE(table.isNull());
  CPsTbEditFormViewPage& page = showFormView(table.get(), kAddons + "stbtest.stb");
  ASSERT_TRUE(page.m_hWnd);
  CListCtrl& rows = page.styles();
  ASSERT_EQ(rows.GetItemCount(), 3);
  EXPECT_EQ(rows.GetItemText(0, 0), CString(u"Normal"));
  EXPECT_EQ(rows.GetItemText(1, 0), CString(u"Style_1"));
  EXPECT_EQ(rows.GetItemText(2, 0), CString(u"mozman"));
  // The first style, "Normal", may not be edited, so its fields are disabled. The list has to stay
  // usable, or no other row could be reached.
  EXPECT_FALSE(page.GetDlgItem(CPsTbEditFormViewPage::IDC_PEN)->IsWindowEnabled());
  EXPECT_TRUE(rows.IsWindowEnabled());
  EXPECT_TRUE(page.GetDlgItem(CPsTbEditFormViewPage::IDC_ADD_STYLE)->IsWindowEnabled());
  // Row 1 is an ordinary style, so moving the selection must enable the fields again.
  rows.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  EXPECT_TRUE(page.GetDlgItem(CPsTbEditFormViewPage::IDC_PEN)->IsWindowEnabled());

  // The add dialog proposes "Style 3" and refuses a name in use, whatever its case.
  CPsAddStyleDlg add(sheet->GetPlotStyleTable().get(), &page);
  // Opened without waiting, so the test can type into it and read its state. It is never
  // confirmed, and the style is added through the page further down.
  ASSERT_TRUE(add.Create(CPsAddStyleDlg::IDD, &page));
  EXPECT_EQ(text(add, CPsAddStyleDlg::IDC_NAME), "Style 3");
  EXPECT_TRUE(add.GetDlgItem(IDOK)->IsWindowEnabled());
  // Only the case differs from the existing "Style_1". The message repeats the name as typed, and
  // OK is locked while the name is taken.
  add.SetDlgItemText(CPsAddStyleDlg::IDC_NAME, u"style_1");
  EXPECT_EQ(text(add, CPsAddStyleDlg::IDC_EXISTS), "A style named <style_1> already exists.");
  EXPECT_FALSE(add.GetDlgItem(IDOK)->IsWindowEnabled());
  add.DestroyWindow();

  page.AddStyle(u"Style 3");
  EXPECT_EQ(rows.GetItemCount(), 4);
  EXPECT_EQ(rows.GetItemText(3, 0), CString(u"Style 3"));
  // Nothing is selected between adding and deleting, so this also shows that AddStyle selects the
  // new row. Were another row selected, "Style 3" would still be found below.
  page.OnDeleteStyle();
  EXPECT_EQ(rows.GetItemCount(), 3);
  // The list and the table are checked separately, because a row could vanish while its style
  // stayed in the table.
  EXPECT_EQ(sheet->GetPlotStyleTable()->plotStyleCount(), 3u);
  EXPECT_TRUE(sheet->GetPlotStyleTable()->findPlotStyle(u"Style 3").isNull());
}

TEST_F(PlotStyleEditor, OkHandsBackTheCopyUnchanged) {
  for (const char* name : {"ctbtest.ctb", "stbtest.stb"}) {
    const OdPsPlotStyleTablePtr table = loadTable(kAddons + name);
    // The general page shows 0.26 as "0.3". If opening the editor stored the shown text, the
    // comparison after OK would fail.
    table->setScaleFactor(0.26);
    const std::string before = contentsOf(*table);
    // The answer is queued first, because DoModal returns only once the dialog has closed.
    script.answer({u"OK"});
    CPsTableEditorDlg editor(frame);
    editor.SetFileName(OdString((kAddons + name).c_str(), 65001));
    ASSERT_TRUE(editor.SetPlotStyleTable(table.get()));
    EXPECT_EQ(editor.DoModal(), IDOK);
    // The copy is read after the dialog has closed, which is when a caller of the editor would
    // fetch it.
    EXPECT_EQ(contentsOf(*editor.GetPlotStyleTable()), before) << name;
    EXPECT_EQ(editor.GetPlotStyleTable()->scaleFactor(), 0.26) << "opening is no edit";
  }
  // The sheet's caption and tabs.
  CPsTableEditorDlg editor(frame);
  // Both pages are present before any table is set, so they come from the constructor. A null
  // table is refused with a false result.
  EXPECT_EQ(editor.GetPageCount(), 2);
  EXPECT_FALSE(editor.SetPlotStyleTable(nullptr));
}

} // namespace
