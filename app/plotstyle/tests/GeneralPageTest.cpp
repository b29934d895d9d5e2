// The plot-style editor's general page on the corpus's CTB and STB tables: what it shows, and the
// description, flag and scale factor it writes into the table.
#include "app/plotstyle/PsTbEditGeneralPage.h"
#include "app/shell/MainFrm.h"
#include "app/tests/AppTestSupport.h"
#include "graphics/vectorise/plotstyles/OdPsPlotStyleServices.h"
#include "graphics/vectorise/plotstyles/OdPsPlotStyleTable.h"
#include "runtime/system/OdRxSystemServices.h"
#include "runtime/system/RxDynamicLinker.h"

#include <LumdexTestPaths.h>
#include <QString>

#include <string>

#include <gtest/gtest.h>

namespace {

// The trailing slash lets the tests append a file name directly.
const std::string kAddons = std::string(LUMDEX_CORPUS_DIR) + "/ezdxf/tests/test_08_addons/";

// Opens the file for reading and leaves the parsing to the plot-style module. With kOpenExisting a
// wrong path cannot create an empty file.
OdPsPlotStyleTablePtr loadTable(const std::string& path) {
  const OdPsPlotStyleServicesPtr services = OdPsPlotStyleServices::cast(
      odrxGetDynamicLinker()->loadModule(OdString(OdPsPlotStyleServices::kModuleName)).get());
  const OdStreamBufPtr file = odrxSystemServices()->createFile(
      OdString(path.c_str(), 65001), OdFile::kRead, OdFile::kDenyNo, OdFile::kOpenExisting);
  return services->loadPlotStyleTable(file.get());
}

// Reads what the control shows at the moment, as UTF-8, so that the Chinese labels match the
// literals in the tests.
std::string textOf(CWnd& page, int id) {
  CString text;
  page.GetDlgItemText(id, text);
  return text.toNarrow(65001);
}

TEST(PlotStyleGeneralPage, ShortenedPaths) {
  // The second and third cases mark the limit: a folder of 8 characters stays, one of 9 becomes
  // "123456~1". Spaces count as characters, so "Plot Styles" is cut to "PLOT S~1". The last case
  // has no folder at all, so its long file name stays whole.
  const struct {
    const char16_t* path;
    const char* shown;
  } cases[] = {{u"/usr/share/Plot Styles/acad.ctb", "/usr/share/PLOT S~1/acad.ctb"},
               {u"/a/12345678/b.ctb", "/a/12345678/b.ctb"},
               {u"/a/123456789/b.ctb", "/a/123456~1/b.ctb"},
               {u"averyveryverylongname.stb", "averyveryverylongname.stb"}};
  for (const auto& row : cases)
    EXPECT_EQ(ShortenedStylePath(row.path).toNarrow(65001), row.shown);
}

class PlotStyleGeneral : public ::testing::Test {
protected:
  void SetUp() override { frame = apptest::startedApp().mainFrame(); }
  // The page on its own sheet, shown.
  void show(OdPsPlotStyleTable* table, const std::string& path) {
    // The table and file name have to be in place before Create, because the page fills its
    // controls from them when it opens.
    page.m_pTable = table;
    page.m_strFileName = CString(QString::fromStdString(path).toStdU16String());
    sheet.AddPage(&page);
    ASSERT_TRUE(sheet.Create(frame));
    ASSERT_TRUE(page.m_hWnd);
  }
  void TearDown() override {
    // The handle is checked because a test can end before show() has created the sheet. Destroying
    // the window here happens while sheet and page both still exist.
    if (sheet.m_hWnd)
      sheet.DestroyWindow();
  }
  CMainFrame* frame = nullptr;
  CPropertySheet sheet{u"打印样式表编辑"};
  CPsTbEditGeneralPage page;
};

TEST_F(PlotStyleGeneral, ShowsTheColourDependentTableAndWritesEdits) {
  const std::string path = kAddons + "ctbtest.ctb";
  const OdPsPlotStyleTablePtr table = loadTable(path);
  ASSERT_FALSE(table.isNull());
  // Taken before the page opens, so the check below can tell whether filling the controls changed
  // the table.
  const double factor = table->scaleFactor();
  show(table.get(), path);
  EXPECT_EQ(textOf(page, CPsTbEditGeneralPage::IDC_DESCRIPTION), "Comment");
  EXPECT_EQ(page.IsDlgButtonChecked(CPsTbEditGeneralPage::IDC_APPLY_SCALE), UINT(BST_CHECKED));
  EXPECT_EQ(textOf(page, CPsTbEditGeneralPage::IDC_SCALE), "2.0");
  EXPECT_EQ(textOf(page, CPsTbEditGeneralPage::IDC_FILE_NAME), "ctbtest.ctb");
  EXPECT_EQ(textOf(page, CPsTbEditGeneralPage::IDC_STYLE_COUNT), "样式数量: 255");
  EXPECT_EQ(textOf(page, CPsTbEditGeneralPage::IDC_LEGACY),
            "Legacy (can be used to import old DWGs)");
  EXPECT_EQ(textOf(page, CPsTbEditGeneralPage::IDC_KIND_PICTURE), "#383") << "its bitmap";
  EXPECT_EQ(table->scaleFactor(), factor) << "opening the page is no edit";

  // The cases run in order on one table, and the fourth depends on the third. 20 is too large and
  // 0 too small, so both store 0.01 and the field is rewritten; 10 is still accepted. "-" is no
  // number: the text stays, and so does the 0.01 left by the case before it.
  const struct {
    const char16_t* typed;
    double stored;
    const char* shown;
  } cases[] = {{u"20", 0.01, "0.01"},
               {u"10", 10, "10"},
               {u"0", 0.01, "0.01"},
               {u"-", 0.01, "-"},
               {u"0.26", 0.26, "0.26"}};
  for (const auto& row : cases) {
    page.SetDlgItemText(CPsTbEditGeneralPage::IDC_SCALE, row.typed);
    page.OnScaleChanged();
    EXPECT_EQ(table->scaleFactor(), row.stored) << CString(row.typed).toNarrow(65001);
    EXPECT_EQ(textOf(page, CPsTbEditGeneralPage::IDC_SCALE), row.shown);
  }
  // Chinese text shows that the description reaches the table as Unicode, with no narrow
  // conversion on the way.
  page.SetDlgItemText(CPsTbEditGeneralPage::IDC_DESCRIPTION, u"新的说明");
  page.OnDescriptionChanged();
  EXPECT_EQ(table->description(), OdString(u"新的说明"));
  // CheckDlgButton only changes the mark and sends no click notification, so the handler is called
  // by hand.
  page.CheckDlgButton(CPsTbEditGeneralPage::IDC_APPLY_SCALE, BST_UNCHECKED);
  page.OnApplyScaleClicked();
  EXPECT_FALSE(table->isApplyScaleFactor());
  // Clearing the box locks the factor's field but must not reset the factor, which is still 0.26
  // from the last case above.
  EXPECT_FALSE(page.GetDlgItem(CPsTbEditGeneralPage::IDC_SCALE)->IsWindowEnabled());
  EXPECT_EQ(table->scaleFactor(), 0.26) << "the factor stays";
}

TEST_F(PlotStyleGeneral, NamedTableKeepsTheTraditionalNote) {
  const std::string path = kAddons + "stbtest.stb";
  const OdPsPlotStyleTablePtr table = loadTable(path);
  ASSERT_FALSE(table.isNull());
  // 0.26 has more decimals than the page shows, so it appears as "0.3". Writing that text into the
  // edit sends a change notification, and without the m_bUpdating guard the handler would store
  // 0.3. A factor such as 2.0 could not reveal this.
  table->setScaleFactor(0.26);
  show(table.get(), path);
  // For a colour-dependent table this same control shows the longer English note.
  EXPECT_EQ(textOf(page, CPsTbEditGeneralPage::IDC_LEGACY), "传统");
  EXPECT_EQ(textOf(page, CPsTbEditGeneralPage::IDC_STYLE_COUNT),
            "样式数量: " + std::to_string(table->plotStyleCount()));
  // Each kind of table has its own picture: a colour-dependent one shows #383 here.
  EXPECT_EQ(textOf(page, CPsTbEditGeneralPage::IDC_KIND_PICTURE), "#384");
  EXPECT_EQ(textOf(page, CPsTbEditGeneralPage::IDC_SCALE), "0.3");
  EXPECT_EQ(table->scaleFactor(), 0.26) << "the shown rounding is not stored";
}

} // namespace
