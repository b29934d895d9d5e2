/*
 * Runs property sheets, file dialogs and colour dialogs from scripted answers and checks what they
 * return and what state they leave behind. One fixture, aliased under three names, starts the
 * application, registers two page templates and holds the script. A test queues its lines with
 * answer() before it opens a modal dialog, because DoModal returns only once the dialog has been
 * answered. Pages that count their callbacks show which of them the sheet created and told of OK,
 * Cancel or Apply. Paths lie in a temporary folder, so the existence checks see just the files a
 * test wrote.
 */
#include "platform/mfc/dialogs/AfxDlgs.h"

#include "platform/mfc/tests/MfcTestApp.h"
#include "platform/user/WinResponder.h"
#include "platform/user/widgets/WidgetBinding.h"
#include "platform/user/widgets/testsupport/WidgetTestSupport.h"

#include <QTabBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

namespace {

using lumdex::widgets::test::pump;
using mfctest::testApp;

constexpr UINT IDD_FIRST_PAGE = 380;
constexpr UINT IDD_SECOND_PAGE = 379;
constexpr int IDC_WIDTH = 1006;

constexpr lumdex::user::DialogItemResource kFirstItems[] = {
    {1194, u"Edit", u"", 7, 7, 120, 14, WS_VISIBLE | WS_BORDER | WS_TABSTOP}};
constexpr lumdex::user::DialogItemResource kSecondItems[] = {
    {IDC_WIDTH, u"Edit", u"", 7, 7, 50, 14, WS_VISIBLE | WS_BORDER | WS_TABSTOP}};
// Smaller than the second template (200 by 120 against 240 by 150 dialog units), so a page area
// sized from this page alone would fail the width check below.
const lumdex::user::DialogResource kFirstPage{DS_SETFONT | WS_CHILD | DS_CONTROL,
                                              0,
                                              0,
                                              0,
                                              200,
                                              120,
                                              u"基本",
                                              9,
                                              u"MS Shell Dlg",
                                              kFirstItems};
// A page template written as a popup: the sheet makes it a child.
const lumdex::user::DialogResource kSecondPage{DS_SETFONT | WS_POPUP | WS_CAPTION,
                                               0,
                                               0,
                                               0,
                                               240,
                                               150,
                                               u"格式视图",
                                               9,
                                               u"MS Shell Dlg",
                                               kSecondItems};

// OnOK and OnCancel only count, while OnSetActive also hands back the base's result, which the
// sheet needs to accept the activation.
class CCountingPage : public CPropertyPage {
public:
  explicit CCountingPage(UINT id) : CPropertyPage(id) {}
  BOOL OnSetActive() override {
    ++activations;
    return CPropertyPage::OnSetActive();
  }
  void OnOK() override { ++oks; }
  void OnCancel() override { ++cancels; }
  int activations = 0;
  int oks = 0;
  int cancels = 0;
};

// A page whose width must lie in 50 to 3000.
class CWidthPage : public CCountingPage {
public:
  CWidthPage() : CCountingPage(IDD_SECOND_PAGE) {}
  // The transfer comes before the range check, so the check sees the value just read from the
  // edit: 3001 is refused and 1200 passes.
  void DoDataExchange(CDataExchange* exchange) override {
    DDX_Text(exchange, IDC_WIDTH, m_width);
    DDV_MinMaxInt(exchange, m_width, 50, 3000);
  }
  // Starts inside the range, so the page is valid until a test types another width.
  int m_width = 640;
};

class DialogsFixture : public ::testing::Test {
protected:
  // A failed start is fatal here, so the test body is skipped. The templates must be registered
  // before a page with their id is shown.
  void SetUp() override {
    ASSERT_TRUE(testApp().StartForTest());
    lumdex::user::registerDialog(IDD_FIRST_PAGE, kFirstPage);
    lumdex::user::registerDialog(IDD_SECOND_PAGE, kSecondPage);
  }
  void TearDown() override {
    script.reset();
    pump(5);
  }
  void answer(std::vector<std::u16string> lines) { script.answer(std::move(lines)); }
  std::string logText() { return script.logText(); }
  // Only builds a name in the temporary folder and creates no file, so the same call serves as
  // scripted answer and as expected result.
  std::u16string path(const char* name) {
    return folder.filePath(QString::fromUtf8(name)).toStdU16String();
  }
  // The fixture is built anew for each test, and the folder is removed with its contents when the
  // fixture goes.
  QTemporaryDir folder;
  lumdex::widgets::test::AnswerScript script;
};

using PropertySheets = DialogsFixture;
using FileDialog = DialogsFixture;
using ColorDialogs = DialogsFixture;

TEST_F(PropertySheets, PagesAreMadeWhenShownAndOnlyShownPagesTakeOk) {
  // The sheet is given pointers to the pages, so the pages are declared first and outlive it.
  CCountingPage first(IDD_FIRST_PAGE);
  CWidthPage second;
  CPropertySheet sheet(u"打印样式表编辑", AfxGetMainWnd());
  sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
  sheet.AddPage(&first);
  sheet.AddPage(&second);
  answer({u"OK"});
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_EQ(first.activations, 1);
  EXPECT_EQ(first.oks, 1);
  EXPECT_EQ(second.oks, 0) << "a page never shown takes no OK";
  EXPECT_EQ(second.m_hWnd, nullptr);
  // The sheet object outlives its window: the handle is null again once DoModal has returned.
  EXPECT_EQ(sheet.m_hWnd, nullptr);
  // Cancel reaches the pages made.
  CCountingPage third(IDD_FIRST_PAGE);
  CPropertySheet other(u"选项");
  other.AddPage(&third);
  answer({u"Cancel"});
  EXPECT_EQ(other.DoModal(), IDCANCEL);
  EXPECT_EQ(third.cancels, 1);
  EXPECT_EQ(third.oks, 0);
}

TEST_F(PropertySheets, ChangingPagesValidatesAndAFailedPageStays) {
  CCountingPage first(IDD_FIRST_PAGE);
  CWidthPage second;
  // The last argument is the zero-based start page, given before any page has been added.
  CPropertySheet sheet(u"选项", AfxGetMainWnd(), 1);
  sheet.AddPage(&first);
  sheet.AddPage(&second);
  // Create opens the sheet modeless, so control comes back while it is open and the test can drive
  // it step by step.
  ASSERT_TRUE(sheet.Create(AfxGetMainWnd()));
  EXPECT_EQ(sheet.GetActivePage(), &second) << "the sheet opens on its start page";
  EXPECT_EQ(sheet.GetActiveIndex(), 1);
  EXPECT_TRUE(second.GetStyle() & WS_CHILD) << "a popup template becomes a child page";
  auto* tabs = dynamic_cast<QTabBar*>(
      lumdex::widgets::widgetOf(::GetDlgItem(sheet.m_hWnd, AFX_IDC_TAB_CONTROL)));
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(0), QStringLiteral("基本"));
  EXPECT_EQ(tabs->currentIndex(), 1);
  // The page area holds the larger page's template.
  CRect page;
  second.GetWindowRect(&page);
  const SIZE base = lumdex::user::dialogBaseUnits(u"MS Shell Dlg", 9);
  // Horizontal dialog units are quarters of the font's base width. With a base width of 6, 240
  // units give 240 * 6 / 4 = 360 pixels, where the first page's 200 would give 300.
  EXPECT_EQ(page.Width(), MulDiv(240, base.cx, 4));
  // A width out of range keeps the page (the range message is answered).
  second.SetDlgItemText(IDC_WIDTH, u"3001");
  answer({u"OK"});
  // The queued OK closes the range message, not the sheet. After the refusal the sheet and the tab
  // bar must still agree on page 1.
  EXPECT_FALSE(sheet.SetActivePage(0));
  EXPECT_EQ(sheet.GetActivePage(), &second);
  EXPECT_EQ(tabs->currentIndex(), 1);
  EXPECT_NE(logText().find("MessageBox"), std::string::npos);
  second.SetDlgItemText(IDC_WIDTH, u"1200");
  EXPECT_TRUE(sheet.SetActivePage(0));
  // Leaving the page ran its data exchange, which brought the typed text into m_width.
  EXPECT_EQ(second.m_width, 1200);
  EXPECT_EQ(first.activations, 1);
  // A click on a tab changes the page too.
  tabs->setCurrentIndex(1);
  // setCurrentIndex emits the same currentChanged signal as a click, so the sheet has to follow
  // the tab bar without a SetActivePage call.
  EXPECT_EQ(sheet.GetActiveIndex(), 1);
  // Apply is there without PSH_NOAPPLYNOW and follows the pages' modified state.
  HWND apply = ::GetDlgItem(sheet.m_hWnd, static_cast<int>(ID_APPLY_NOW));
  ASSERT_NE(apply, nullptr);
  // The texts set in the edit above did not enable the button; the page's SetModified call does.
  EXPECT_FALSE(::IsWindowEnabled(apply));
  second.SetModified();
  EXPECT_TRUE(::IsWindowEnabled(apply));
  // Apply and OK reach every page made.
  sheet.PressButton(PSBTN_APPLYNOW);
  // Apply reaches a page as OnOK, so oks counts both buttons: 1 after Apply, 2 after the OK below.
  EXPECT_EQ(first.oks, 1);
  EXPECT_EQ(second.oks, 1);
  EXPECT_FALSE(::IsWindowEnabled(apply));
  sheet.PressButton(PSBTN_OK);
  EXPECT_EQ(sheet.m_hWnd, nullptr);
  EXPECT_EQ(first.oks, 2);
  EXPECT_EQ(second.oks, 2);
}

TEST_F(FileDialog, FiltersPathsAndTheFilterIndexRoundTrip) {
  CFileDialog dialog(FALSE, nullptr, u"平面图", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     u"BMP format (*.bmp)|*.bmp|JPEG file format (*.jpg)|*.jpg|PNG file format "
                     u"(*.png)|*.png;*.PNG||");
  dialog.m_ofn.lpstrTitle = u"另存为";
  // The index is one-based, so 2 is the JPEG entry. The answer names no filter, so this value must
  // survive the call.
  dialog.m_ofn.nFilterIndex = 2;
  answer({u"OK\t" + path("平面图.jpg")});
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.GetPathName(), CString(path("平面图.jpg")));
  EXPECT_EQ(dialog.GetFileExt(), CString(u"jpg"));
  EXPECT_EQ(dialog.GetFileTitle(), CString(u"平面图"));
  EXPECT_EQ(dialog.m_ofn.nFilterIndex, 2u) << "the index the caller stored comes back";
  // The log writes the break between two filters as a backslash and an n, hence the doubled
  // backslash in the expected text.
  const std::string logged = logText();
  // Patterns the text shows are shown once, as the filter's own.
  EXPECT_NE(logged.find("FileSave\t另存为\tBMP format (*.bmp)\\nJPEG file format "
                        "(*.jpg)\\nPNG file format (*.png *.PNG)"),
            std::string::npos)
      << logged;
  // A chosen filter is written back; a name without extension takes the default one.
  CFileDialog save(FALSE, u"dwg", nullptr, OFN_HIDEREADONLY, u"A|*.dwg|B|*.dwg|C|*.dwg||");
  // All three filters share one pattern, so only the index can tell which was chosen.
  answer({u"OK\t" + path("新图") + u"\tfilter=3"});
  ASSERT_EQ(save.DoModal(), IDOK);
  EXPECT_EQ(save.m_ofn.nFilterIndex, 3u);
  EXPECT_EQ(save.GetPathName(), CString(path("新图.dwg")));
  // Cancel, an empty line and no answer at all cancel.
  for (const std::u16string& line : {std::u16string(u"Cancel"), std::u16string()}) {
    CFileDialog open(TRUE);
    answer({line});
    EXPECT_EQ(open.DoModal(), IDCANCEL);
  }
  CFileDialog unanswered(TRUE);
  answer({});
  EXPECT_EQ(unanswered.DoModal(), IDCANCEL);
}

TEST_F(FileDialog, ExistenceChecksAskAgain) {
  const std::u16string existing = path("旧.dwg");
  // The temporary stream is closed at the end of the statement, so the file exists before the
  // dialog looks for it.
  std::ofstream(QString::fromStdU16String(existing).toStdString()) << "x";
  // Overwrite: "No" asks for another name.
  CFileDialog save(FALSE, nullptr, nullptr, OFN_OVERWRITEPROMPT);
  // One DoModal uses up all three lines: the existing name, the reply to the overwrite question,
  // then the new name.
  answer({u"OK\t" + existing, u"No", u"OK\t" + path("新.dwg")});
  ASSERT_EQ(save.DoModal(), IDOK);
  EXPECT_EQ(save.GetPathName(), CString(path("新.dwg")));
  // A missing file to open is refused; the next answer cancels.
  CFileDialog open(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST);
  // A bare path counts as accepting that file. The OK after it closes the refusal message, and
  // Cancel answers the dialog when it asks again.
  answer({path("没有.dwg"), u"OK", u"Cancel"});
  EXPECT_EQ(open.DoModal(), IDCANCEL);
  // A folder that does not exist is refused for a save with OFN_PATHMUSTEXIST.
  CFileDialog nowhere(FALSE, nullptr, nullptr, OFN_PATHMUSTEXIST);
  answer({path("没有/图.dwg"), u"OK", path("图.dwg")});
  ASSERT_EQ(nowhere.DoModal(), IDOK);
  EXPECT_EQ(nowhere.GetPathName(), CString(path("图.dwg")));
}

TEST_F(FileDialog, MultipleNamesFitTheCallersBufferOrFail) {
  std::u16string buffer(10240, u'\0');
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY,
                     u"图纸文件|*.dwg;*.dwf;*.dxf||");
  dialog.m_ofn.lpstrFile = buffer.data();
  // The size counts characters, not bytes. The buffer stays the caller's and must live as long as
  // the dialog uses it.
  dialog.m_ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  answer({u"OK\t" + path("a.dwg") + u"\t" + path("b.dxf")});
  ASSERT_EQ(dialog.DoModal(), IDOK);
  std::vector<CString> names;
  // GetNextPathName moves the position on and makes it null after the last name, which ends the
  // loop.
  for (POSITION position = dialog.GetStartPosition(); position;)
    names.push_back(dialog.GetNextPathName(position));
  EXPECT_EQ(names, (std::vector<CString>{path("a.dwg"), path("b.dxf")}));
  // One name is the whole path.
  answer({u"OK\t" + path("c.dwg")});
  // The buffer still holds the two earlier names, so this run also shows that a new result
  // replaces them.
  ASSERT_EQ(dialog.DoModal(), IDOK);
  names.clear();
  for (POSITION position = dialog.GetStartPosition(); position;)
    names.push_back(dialog.GetNextPathName(position));
  EXPECT_EQ(names, (std::vector<CString>{path("c.dwg")}));
  // Names that do not fit: cancelled, with the size needed.
  std::u16string small(8, u'\0');
  dialog.m_ofn.lpstrFile = small.data();
  dialog.m_ofn.nMaxFile = 8;
  answer({u"OK\t" + path("a.dwg") + u"\t" + path("b.dxf")});
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  // The result alone looks like a user's Cancel; the extended error tells the two apart.
  EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
  // On this failure the first character of the buffer holds the needed length as a number, not a
  // letter of a path.
  EXPECT_GT(static_cast<int>(small[0]), 8);
}

TEST_F(ColorDialogs, TheAnswerNamesTheColour) {
  // RGB(1, 2, 3) is the dialog's starting colour, so rows that expect it show that the answer
  // changed nothing: a cancel, a part above 255, or an OK without a colour. In #FF8000 the pairs
  // are FF = 255, 80 = 128 and 00 = 0.
  const struct {
    std::u16string line;
    INT_PTR result;
    COLORREF colour;
  } cases[] = {{u"#FF8000", IDOK, RGB(255, 128, 0)},
               {u"OK\t12,34,56", IDOK, RGB(12, 34, 56)},
               {u"Cancel", IDCANCEL, RGB(1, 2, 3)},
               {u"OK\t300,0,0", IDCANCEL, RGB(1, 2, 3)},
               {u"OK", IDOK, RGB(1, 2, 3)}};
  for (const auto& row : cases) {
    CColorDialog dialog(RGB(1, 2, 3));
    answer({row.line});
    EXPECT_EQ(dialog.DoModal(), row.result);
    EXPECT_EQ(dialog.GetColor(), row.colour);
  }
}

} // namespace
