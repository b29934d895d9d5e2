// The options sheet: its pages and their values, validation, what OK stores, and the restart when
// the tool mode changes.

#include "app/shell/MainFrm.h"
#include "app/shell/OptionsDlg.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/BitmapCanvas.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

// What the scripted answers logged, as text.
QString asked(const apptest::ScriptedAnswers& answers) {
  return QString::fromStdString(answers.questions());
}

CComboBox* combo(CWnd& page, int id) {
  return static_cast<CComboBox*>(page.GetDlgItem(id));
}

// Takes a WM_CLOSE posted to the frame off the queue; whether there was one.
bool takeClose(CMainFrame* frame) {
  MSG message;
  return ::PeekMessageW(&message, frame->m_hWnd, WM_CLOSE, WM_CLOSE, PM_REMOVE) != FALSE;
}

} // namespace

TEST(OptionsDialog, SheetPagesAndTheirFirstValues) {
  CLumdexApp& app = apptest::startedApp();
  CMainFrame* frame = app.mainFrame();
  app.m_strDisplayDevice = u"WinGDI.txv";
  COptionsPropSheet sheet(frame, 1);
  EXPECT_EQ(sheet.GetPageCount(), 2); // classic bars: no ribbon page
  EXPECT_EQ(sheet.GetLook(), CMFCPropertySheet::PropSheetLook_List);
  EXPECT_GE(sheet.GetHeaderHeight(), 60);
  EXPECT_TRUE(sheet.m_psh.dwFlags & PSH_NOAPPLYNOW);
  EXPECT_EQ(sheet.m_pageGeneral.m_nTheme, app.m_nAppLook - 215);
  EXPECT_EQ(sheet.m_pageGeneral.m_nDisplay, 0);
  // Only the exact name is the two-dimensional driver.
  for (const char16_t* device : {u"wingdi.txv", u"WinDirectX.txv", u""}) {
    app.m_strDisplayDevice = device;
    EXPECT_EQ(COptionsPage(1).m_nDisplay, 1);
  }
  app.m_strDisplayDevice = u"WinGDI.txv";
  ASSERT_TRUE(sheet.Create(frame));
  EXPECT_EQ(sheet.GetActiveIndex(), 1); // the conversion page first
  CString caption;
  sheet.GetWindowText(caption);
  EXPECT_EQ(caption, CString(u"选项"));
  CConvertPage& convert = sheet.m_pageConvert;
  EXPECT_EQ(combo(convert, 1004)->GetCount(), 4);
  EXPECT_EQ(combo(convert, 1008)->GetCount(), 5);
  EXPECT_EQ(combo(convert, 1008)->GetCurSel(), app.m_nPdfPaperType);
  EXPECT_EQ(convert.m_btnImageBg.GetColumnsNumber(), 10);
  EXPECT_EQ(convert.m_btnImageBg.GetAutomaticColor(), app.m_crImageBg);
  sheet.SetActivePage(0);
  COptionsPage& general = sheet.m_pageGeneral;
  EXPECT_EQ(combo(general, 1060)->GetCount(), 5);
  EXPECT_EQ(combo(general, 1060)->GetCurSel(), app.m_nAppLook - 215);
  EXPECT_FALSE(general.GetDlgItem(1132)->IsWindowEnabled());
  EXPECT_EQ(combo(general, 1061)->GetCurSel(), 1);
  EXPECT_EQ(general.IsDlgButtonChecked(1002), BST_CHECKED);
  sheet.PressButton(PSBTN_CANCEL);
}

TEST(OptionsDialog, ConversionValuesAreCheckedAndStored) {
  CLumdexApp& app = apptest::startedApp();
  CMainFrame* frame = app.mainFrame();
  const int width = app.m_nImageWidth;
  const int height = app.m_nImageHeight;
  const int type = app.m_nImageType;
  for (const char16_t* bad : {u"49", u"3001"}) {
    apptest::ScriptedAnswers answers;
    COptionsPropSheet sheet(frame, 1);
    ASSERT_TRUE(sheet.Create(frame));
    sheet.m_pageConvert.SetDlgItemText(1006, bad);
    sheet.PressButton(PSBTN_OK);
    // The range message, the sheet stays open and nothing is stored.
    EXPECT_TRUE(sheet.m_hWnd && sheet.IsWindowVisible()) << CString(bad).toNarrow(65001);
    EXPECT_EQ(app.m_nImageWidth, width);
    EXPECT_FALSE(asked(answers).isEmpty());
    sheet.PressButton(PSBTN_CANCEL);
  }
  COptionsPropSheet sheet(frame, 1);
  ASSERT_TRUE(sheet.Create(frame));
  sheet.m_pageConvert.SetDlgItemText(1006, u"50");
  sheet.m_pageConvert.SetDlgItemText(1007, u"3000");
  combo(sheet.m_pageConvert, 1005)->SetCurSel(2);
  sheet.PressButton(PSBTN_OK);
  EXPECT_EQ(app.m_nImageWidth, 50);
  EXPECT_EQ(app.m_nImageHeight, 3000);
  EXPECT_EQ(app.m_nImageType, 2);
  frame->ApplyOptions(sheet.m_pageGeneral);
  EXPECT_FALSE(takeClose(frame));
  app.LoadSettings();
  EXPECT_EQ(app.m_nImageWidth, 50);
  EXPECT_EQ(app.m_nImageType, 2);
  // The settings the other tests of the started program expect.
  app.m_nImageWidth = width;
  app.m_nImageHeight = height;
  app.m_nImageType = type;
  app.SaveConvertSettings();
}

TEST(OptionsDialog, GeneralValuesLookDisplayAndRestart) {
  CLumdexApp& app = apptest::startedApp();
  CMainFrame* frame = app.mainFrame();
  const int look = app.m_nAppLook;
  {
    // "灰色主题" is look 217; the three-dimensional driver needs no restart.
    COptionsPropSheet sheet(frame, 0);
    ASSERT_TRUE(sheet.Create(frame));
    combo(sheet.m_pageGeneral, 1060)->SetCurSel(2);
    combo(sheet.m_pageGeneral, 1062)->SetCurSel(1);
    const std::size_t before = apptest::shellRecord().size();
    sheet.PressButton(PSBTN_OK);
    frame->ApplyOptions(sheet.m_pageGeneral);
    EXPECT_EQ(app.m_nAppLook, 217);
    EXPECT_EQ(app.GetInt(u"ApplicationLook", 0), 217);
    EXPECT_EQ(CString(app.m_strDisplayDevice.wideChars()), CString(u"WinDirectX.txv"));
    EXPECT_EQ(app.GetProfileString(u"Options", u"DisplayDevice", u""), CString(u"WinDirectX.txv"));
    EXPECT_EQ(app.GetProfileString(u"Options", u"ApplicationToolMode", u""), CString(u"1"));
    EXPECT_EQ(apptest::shellRecord().size(), before);
    EXPECT_FALSE(takeClose(frame));
  }
  {
    // Switching to the ribbon: message 382, "0" stored, the program started with "-r" and the
    // frame asked to close.
    apptest::ScriptedAnswers answers;
    COptionsPropSheet sheet(frame, 0);
    ASSERT_TRUE(sheet.Create(frame));
    sheet.m_pageGeneral.CheckRadioButton(1001, 1002, 1001);
    combo(sheet.m_pageGeneral, 1062)->SetCurSel(0);
    const std::size_t before = apptest::shellRecord().size();
    sheet.PressButton(PSBTN_OK);
    EXPECT_TRUE(
        asked(answers).contains(QStringLiteral("由于工具条模式发生变化，程序将重新启动！")));
    frame->ApplyOptions(sheet.m_pageGeneral);
    EXPECT_EQ(app.GetProfileString(u"Options", u"ApplicationToolMode", u""), CString(u"0"));
    EXPECT_EQ(CString(app.m_strDisplayDevice.wideChars()), CString(u"WinGDI.txv"));
    const auto record = apptest::shellRecord();
    ASSERT_EQ(record.size(), before + 1);
    EXPECT_EQ(record.back().rfind("WinExec", 0), 0u);
    EXPECT_NE(record.back().find(" -r"), std::string::npos);
    EXPECT_TRUE(takeClose(frame));
    EXPECT_FALSE(frame->ribbonMode()); // the running frame keeps its bars
  }
  app.WriteProfileString(u"Options", u"ApplicationToolMode", u"1");
  frame->OnApplicationLook(static_cast<UINT>(look));
}

TEST(OptionsDialog, CommandsOpenTheSheet) {
  CLumdexApp& app = apptest::startedApp();
  for (UINT command : {220u, 32862u}) {
    apptest::ScriptedAnswers answers({u"Cancel"});
    app.mainFrame()->SendMessage(WM_COMMAND, command);
    EXPECT_TRUE(asked(answers).contains(QStringLiteral("选项"))) << command;
  }
}

TEST(OptionsDialog, PageHeaderFollowsTheLook) {
  CLumdexApp& app = apptest::startedApp();
  const int look = app.m_nAppLook;
  COptionsPropSheet sheet(app.mainFrame(), 0);
  const CRect header(0, 0, 400, 64);
  // The dark header of look 216, the light one of 217; the page's icon 20 pixels in.
  struct Case {
    int look;
    bool dark;
  } cases[] = {{216, true}, {217, false}, {215, false}};
  for (const Case& c : cases) {
    app.m_nAppLook = c.look;
    apptest::Canvas canvas(400, 64);
    sheet.OnDrawPageHeader(canvas.dc(), 0, header);
    const COLORREF far = canvas.at(380, 4);
    const int brightness = GetRValue(far) + GetGValue(far) + GetBValue(far);
    EXPECT_EQ(brightness < 3 * 0x80, c.dark) << c.look;
    // Page 0's icon: a blue ring about (36, 32).
    const COLORREF ring = canvas.at(36 - 10, 32);
    EXPECT_GT(GetBValue(ring), GetRValue(ring)) << c.look;
  }
  app.m_nAppLook = look;
}
