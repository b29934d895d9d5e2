/*
 * Drives the MFC-style dialog classes and the common controls through one in-memory template that
 * holds an edit, a spin, radios, a combo box, a progress bar and buttons. The fixture starts the
 * shared test application and registers the templates before a test body runs. Tests then open the
 * test dialog either modelessly with Create, destroying it themselves, or with DoModal, where a
 * list of scripted answers ends each run and a log file records what was shown. Values travel
 * between controls and members through DoDataExchange, so most checks compare members, control
 * state and notification counters after an exchange. The answer list has to be installed before
 * DoModal, and TearDown takes it away again.
 */
#include "platform/mfc/AfxDialog.h"

#include "platform/mfc/tests/MfcTestApp.h"
#include "platform/user/WinResponder.h"
#include "platform/user/WinUserHost.h"
#include "platform/user/widgets/WidgetBinding.h"
#include "platform/user/widgets/testsupport/WidgetTestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <fstream>

namespace {

using lumdex::widgets::test::pump;
using mfctest::testApp;

// The scripted answers further down spell these ids as plain digits inside strings, such as
// 1005=A3 for the combo box, so renumbering a control here means editing those strings too.
constexpr UINT IDD_TEST = 375;
constexpr UINT IDD_LARGER = 376;
constexpr int IDC_NUMBER = 1000;
constexpr int IDC_TEXT = 1001;
constexpr int IDC_CHECK = 1002;
constexpr int IDC_FIRST_RADIO = 1003;
constexpr int IDC_SECOND_RADIO = 1004;
constexpr int IDC_COMBO = 1005;
constexpr int IDC_LABEL = 1006;
constexpr int IDC_PROGRESS = 1007;
constexpr int IDC_SPIN = 1008;
constexpr int IDC_OTHER_RADIO = 1009;

// Positions and sizes are in dialog units, and the order of the items matters. The spin has
// UDS_AUTOBUDDY, which picks the control just before it as its buddy, so it must directly follow
// the number edit. WS_GROUP starts a radio group: the first two radios form one, and the third
// opens another, so checking it leaves the first pair alone.
constexpr lumdex::user::DialogItemResource kItems[] = {
    {IDC_NUMBER, u"Edit", u"", 7, 7, 50, 14, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
    {IDC_SPIN, u"msctls_updown32", u"", 57, 7, 10, 14,
     WS_VISIBLE | UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ARROWKEYS},
    {IDC_TEXT, u"Edit", u"初始", 7, 25, 80, 14, WS_VISIBLE | WS_BORDER | WS_TABSTOP},
    {IDC_CHECK, u"Button", u"打印对象线宽", 7, 43, 80, 10,
     WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
    {IDC_FIRST_RADIO, u"Button", u"纵向", 7, 55, 40, 10,
     WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON},
    {IDC_SECOND_RADIO, u"Button", u"横向", 50, 55, 40, 10, WS_VISIBLE | BS_AUTORADIOBUTTON},
    {IDC_OTHER_RADIO, u"Button", u"其他组", 7, 66, 40, 10,
     WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON},
    {IDC_COMBO, u"ComboBox", u"", 7, 77, 60, 60, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST},
    {IDC_LABEL, u"Static", u"比例因子", 70, 77, 40, 8, WS_VISIBLE},
    {IDC_PROGRESS, u"msctls_progress32", u"", 90, 7, 25, 8, WS_VISIBLE},
    {IDOK, u"Button", u"确定", 64, 25, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {IDCANCEL, u"Button", u"取消", 64, 41, 50, 14, WS_VISIBLE | WS_TABSTOP},
};

// The 121 by 94 units and the 8 point font are repeated as literals in the layout test, as are the
// OK button's 64, 25 and 50; change them together.
const lumdex::user::DialogResource kTemplate{DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION |
                                                 WS_SYSMENU,
                                             0,
                                             0,
                                             0,
                                             121,
                                             94,
                                             u"打印页面设置",
                                             8,
                                             u"MS Shell Dlg",
                                             kItems};
const lumdex::user::DialogResource kLarger{DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION,
                                           0,
                                           0,
                                           0,
                                           121,
                                           94,
                                           u"更大",
                                           9,
                                           u"MS Shell Dlg",
                                           {}};

// Its members start with values that differ from what the scripts and changeOnInit put into the
// controls, so a test can tell from a member alone whether an exchange from the controls took
// place.
class CTestDialog : public CDialog {
public:
  CTestDialog() : CDialog(IDD_TEST) {}
  // Runs in both directions: members to controls when the dialog opens, controls to members on OK
  // or UpdateData(TRUE). The range check must stay right behind the transfer of the number,
  // because a failure puts the focus on the control exchanged last. The starting 841 lies inside
  // 50 to 3000.
  void DoDataExchange(CDataExchange* exchange) override {
    DDX_Text(exchange, IDC_NUMBER, m_number);
    DDV_MinMaxInt(exchange, m_number, 50, 3000);
    DDX_Text(exchange, IDC_TEXT, m_text);
    DDX_Check(exchange, IDC_CHECK, m_check);
    // Takes the first radio of the group and transfers an index, not an id: 0 stands for the first
    // radio and 1 for the second.
    DDX_Radio(exchange, IDC_FIRST_RADIO, m_radio);
    DDX_CBIndex(exchange, IDC_COMBO, m_combo);
    // Binds m_spin to the window made from the template, so the member can only be used once the
    // first exchange has run.
    DDX_Control(exchange, IDC_SPIN, m_spin);
  }
  BOOL OnInitDialog() override {
    // The entries go in before the base class runs, because its OnInitDialog transfers the members
    // to the controls and m_combo = 1 needs an existing entry A1 to select.
    CComboBox* combo = static_cast<CComboBox*>(GetDlgItem(IDC_COMBO));
    for (const char16_t* size : {u"A0", u"A1", u"A2", u"A3", u"A4"})
      combo->AddString(size);
    // Sampled while DoModal is still opening the dialog, the moment at which the owner must
    // already be disabled. Without a main window the result is false as well.
    ownerEnabledDuringInit = AfxGetMainWnd() && AfxGetMainWnd()->IsWindowEnabled();
    const BOOL result = CDialog::OnInitDialog();
    // Must come after the base call, or the first exchange would overwrite these texts and choices
    // with the member values. Afterwards the controls and the members disagree until OK copies
    // them back; 1189 passes the range check, and index 3 is A3.
    if (changeOnInit) {
      SetDlgItemText(IDC_NUMBER, u"1189");
      SetDlgItemText(IDC_TEXT, u"改过");
      CheckDlgButton(IDC_CHECK, BST_CHECKED);
      CheckRadioButton(IDC_FIRST_RADIO, IDC_SECOND_RADIO, IDC_SECOND_RADIO);
      static_cast<CComboBox*>(GetDlgItem(IDC_COMBO))->SetCurSel(3);
    }
    return result;
  }
  afx_msg void OnTextChange() { ++textChanges; }
  afx_msg void OnComboChosen() { ++comboChoices; }
  int m_number = 841;
  CString m_text = u"原来";
  int m_check = 0;
  int m_radio = 0;
  int m_combo = 1;
  CSpinButtonCtrl m_spin;
  bool changeOnInit = false;
  // Starts as true so that a false seen by a test can only have been stored by OnInitDialog.
  bool ownerEnabledDuringInit = true;
  int textChanges = 0;
  int comboChoices = 0;
  DECLARE_MESSAGE_MAP()
};

// Only the text edit and the combo box are mapped to counters; changes in the number edit, for
// instance, leave textChanges as it is.
BEGIN_MESSAGE_MAP(CTestDialog, CDialog)
ON_EN_CHANGE(IDC_TEXT, &CTestDialog::OnTextChange)
ON_CBN_SELENDOK(IDC_COMBO, &CTestDialog::OnComboChosen)
END_MESSAGE_MAP()

class DialogFixture : public ::testing::Test {
protected:
  // Runs before each test, so registering the same two ids has to be repeatable. A failed ASSERT
  // here keeps the test body from running. The log lies in a folder of the fixture, so no test
  // sees lines written by another.
  void SetUp() override {
    ASSERT_TRUE(testApp().StartForTest());
    lumdex::user::registerDialog(IDD_TEST, kTemplate);
    lumdex::user::registerDialog(IDD_LARGER, kLarger);
    log = folder.filePath("answers.log").toStdString();
  }
  // The answers are a local vector of the test body and no longer exist at this point, so the
  // pointer given to the responder is replaced with null.
  void TearDown() override {
    lumdex::user::setResponderForTesting(nullptr, {});
    pump(10);
  }
  // Reads the whole log afresh on each call. If nothing has been logged and the file does not
  // exist, the result is an empty string, and a search for a message simply fails.
  std::string logText() {
    std::ifstream file(log);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }
  QTemporaryDir folder;
  std::string log;
};

using Dialogs = DialogFixture;
using DialogUnits = DialogFixture;
using PlainControls = DialogFixture;

// A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
// height, with MulDiv rounding to nearest. With a base of 6 by 13, the client would be 121 * 6 / 4
// = 181.5, so 182 wide, and 94 * 13 / 8 = 152.75, so 153 high.
TEST_F(DialogUnits, TheTemplateIsLaidOutWithTheBaseUnitsOfItsFont) {
  CTestDialog dialog;
  ASSERT_TRUE(dialog.Create(IDD_TEST, AfxGetMainWnd()));
  const SIZE base = lumdex::user::dialogBaseUnits(u"MS Shell Dlg", 8);
  ASSERT_GT(base.cx, 3);
  ASSERT_GT(base.cy, 10);
  CRect client;
  dialog.GetClientRect(&client);
  EXPECT_EQ(client.Width(), MulDiv(121, base.cx, 4));
  EXPECT_EQ(client.Height(), MulDiv(94, base.cy, 8));
  CRect ok;
  // GetWindowRect answers in screen coordinates; the template's position is relative to the client
  // area, hence the conversion before comparing.
  dialog.GetDlgItem(IDOK)->GetWindowRect(&ok);
  dialog.ScreenToClient(&ok);
  EXPECT_EQ(ok.left, MulDiv(64, base.cx, 4));
  EXPECT_EQ(ok.top, MulDiv(25, base.cy, 8));
  EXPECT_EQ(ok.Width(), MulDiv(50, base.cx, 4));
  // Chosen so that the factors cancel: left is 4 * cx / 4 = cx, and bottom is 16 * cy / 8 = 2 *
  // cy.
  RECT units{4, 8, 8, 16};
  ASSERT_TRUE(MapDialogRect(dialog.m_hWnd, &units));
  EXPECT_EQ(units.left, base.cx);
  EXPECT_EQ(units.bottom, 2 * base.cy);
  // The controls draw in the font the template's units come from.
  QWidget* edit = lumdex::widgets::widgetOf(dialog.GetDlgItem(IDC_TEXT)->m_hWnd);
  ASSERT_NE(edit, nullptr);
  // Qt's pixel size is the em height, which GDI gives as the cell height less the internal
  // leading. The DC is deleted before the font because a font still selected into a DC must not be
  // deleted.
  EXPECT_EQ(edit->font().pixelSize(), [&] {
    TEXTMETRICW metrics{};
    HDC hdc = CreateCompatibleDC(nullptr);
    HFONT font = lumdex::user::dialogFont(u"MS Shell Dlg", 8);
    SelectObject(hdc, font);
    GetTextMetricsW(hdc, &metrics);
    DeleteDC(hdc);
    DeleteObject(font);
    return static_cast<int>(metrics.tmHeight - metrics.tmInternalLeading);
  }());
  // A larger font makes the same template larger.
  const SIZE larger = lumdex::user::dialogBaseUnits(u"MS Shell Dlg", 9);
  // Equality passes too, so a single point that does not add a whole pixel to the height is
  // accepted.
  EXPECT_GE(larger.cy, base.cy);
  dialog.DestroyWindow();
}

// The two answers are used up in order, one per DoModal. Both dialogs change their controls on
// opening, so the second one keeping 841 shows that Cancel skipped the exchange, not that there
// was nothing to copy.
TEST_F(Dialogs, ModalRunExchangesTheValuesOnOkAndKeepsThemOnCancel) {
  const std::vector<std::u16string> answers{u"OK", u"Cancel"};
  lumdex::user::setResponderForTesting(&answers, log);
  CTestDialog dialog;
  dialog.changeOnInit = true;
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_FALSE(dialog.ownerEnabledDuringInit) << "the owner is disabled while it runs";
  EXPECT_TRUE(AfxGetMainWnd()->IsWindowEnabled());
  EXPECT_EQ(dialog.m_number, 1189);
  EXPECT_EQ(dialog.m_text, CString(u"改过"));
  EXPECT_EQ(dialog.m_check, 1);
  EXPECT_EQ(dialog.m_radio, 1);
  EXPECT_EQ(dialog.m_combo, 3);
  EXPECT_EQ(dialog.m_hWnd, nullptr) << "the window goes after the run";
  EXPECT_NE(logText().find("Dialog\t打印页面设置\t"), std::string::npos);

  CTestDialog cancelled;
  cancelled.changeOnInit = true;
  EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
  EXPECT_EQ(cancelled.m_number, 841);
  EXPECT_EQ(cancelled.m_text, CString(u"原来"));
}

// "WAIT" leaves a modal dialog open for whoever drives it: here a timer that presses Cancel.
HWND s_waiting = nullptr;
// Tells the two ways of closing apart: only the timer callback sets it, so it stays false when a
// scripted answer ended the run.
bool s_pressed = false;
// Stops the timer first, since it would otherwise keep firing. The command is posted, not sent, so
// the callback has returned before the dialog handles Cancel. It carries the id and BN_CLICKED as
// a click on the button does, and goes to s_waiting, which must be set by then.
void pressCancel(HWND window, UINT, UINT_PTR id, DWORD) {
  KillTimer(window, id);
  s_pressed = true;
  PostMessageW(s_waiting, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

TEST_F(Dialogs, WaitAnswerLeavesTheDialogOpen) {
  const std::vector<std::u16string> answers{u"WAIT", u"OK"};
  lumdex::user::setResponderForTesting(&answers, log);
  struct Driven : CTestDialog {
    BOOL OnInitDialog() override {
      const BOOL result = CTestDialog::OnInitDialog();
      // Stored before the timer starts, because the callback posts to this handle.
      s_waiting = m_hWnd;
      SetTimer(1, 100, &pressCancel);
      return result;
    }
  };
  s_pressed = false;
  Driven waiting;
  EXPECT_EQ(waiting.DoModal(), IDCANCEL);
  EXPECT_TRUE(s_pressed) << "closed by the driver, not by the script";
  // The second dialog arms the same 100 ms timer, but its OK answer has to end the run before that
  // fires. Clearing the flag keeps the first run's press from being mistaken for a new one.
  s_pressed = false;
  Driven answered;
  EXPECT_EQ(answered.DoModal(), IDOK);
  EXPECT_FALSE(s_pressed);
}

// Settings after the answer's button are made on the controls as a user would, with the
// notifications a user's choice sends; unknown ids and entries are passed over.
TEST_F(Dialogs, AnswerSettingsChooseEntriesChecksAndTexts) {
  // Traced for the first answer: 1005=A3 selects index 3, 1002=1 checks the box, 1004=1 picks the
  // second radio and so gives m_radio 1, and 1001 sets the text. B9 is no entry of the combo box,
  // 4711 no control of the template and x no number; none of them disturbs the earlier choices,
  // which is why comboChoices stays at 1.
  const std::vector<std::u16string> answers{
      u"OK\t1005=A3\t1002=1\t1004=1\t1001=脚本\t1005=B9\t4711=1\tx=1", u"OK\t1002=0"};
  lumdex::user::setResponderForTesting(&answers, log);
  CTestDialog dialog;
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.m_combo, 3);
  EXPECT_EQ(dialog.comboChoices, 1);
  EXPECT_EQ(dialog.m_check, 1);
  EXPECT_EQ(dialog.m_radio, 1);
  EXPECT_EQ(dialog.m_text, CString(u"脚本"));

  CTestDialog unchecked;
  // OnInitDialog checks the box, so the final 0 proves that the answer's 1002=0 was applied after
  // initialisation.
  unchecked.changeOnInit = true;
  EXPECT_EQ(unchecked.DoModal(), IDOK);
  EXPECT_EQ(unchecked.m_check, 0);
}

TEST_F(Dialogs, AFailedRangeShowsTheMessageFocusesTheControlAndKeepsTheDialog) {
  // With no answers listed, message boxes are still written to the log, which is where the test
  // reads their wording.
  const std::vector<std::u16string> answers;
  lumdex::user::setResponderForTesting(&answers, log);
  CTestDialog dialog;
  ASSERT_TRUE(dialog.Create(IDD_TEST, AfxGetMainWnd()));
  dialog.ShowWindow(SW_SHOW);
  EXPECT_EQ(dialog.GetDlgItem(IDC_NUMBER)->GetWindowTextLength(), 3);
  // 49 is one below the minimum. The focus is then moved to another edit, so finding it on the
  // number edit afterwards shows that the failed check put it there.
  dialog.SetDlgItemText(IDC_NUMBER, u"49");
  dialog.GetDlgItem(IDC_TEXT)->SetFocus();
  EXPECT_FALSE(dialog.UpdateData(TRUE));
  EXPECT_EQ(::GetFocus(), dialog.GetDlgItem(IDC_NUMBER)->m_hWnd);
  EXPECT_NE(logText().find("请输入一个介于 50 和 3000 之间的整数。"), std::string::npos);
  // This text fails already when it is converted to a number, before the range is looked at, and
  // so brings the other message.
  dialog.SetDlgItemText(IDC_NUMBER, u"abc");
  EXPECT_FALSE(dialog.UpdateData(TRUE));
  EXPECT_NE(logText().find("请输入一个整数。"), std::string::npos);
  // OK with a bad value keeps the dialog.
  dialog.SendMessage(WM_COMMAND, IDOK, 0);
  // The edit still holds abc, so the exchange started by OK fails again and the dialog must not
  // close.
  EXPECT_TRUE(dialog.IsWindowVisible());
  dialog.DestroyWindow();
}

TEST_F(Dialogs, EnterChoosesTheDefaultButtonAndEscapeCancels) {
  for (const auto& [key, expected] : {std::pair{VK_RETURN, IDOK}, std::pair{VK_ESCAPE, IDCANCEL}}) {
    SCOPED_TRACE(key);
    // Overriding both handlers records which one was reached and keeps the base class from ending
    // a dialog that was created modelessly.
    struct Recording : CTestDialog {
      int ended = 0;
      void OnOK() override { ended = IDOK; }
      void OnCancel() override { ended = IDCANCEL; }
    } dialog;
    ASSERT_TRUE(dialog.Create(IDD_TEST, AfxGetMainWnd()));
    dialog.ShowWindow(SW_SHOW);
    HWND text = dialog.GetDlgItem(IDC_TEXT)->m_hWnd;
    ::SetFocus(text);
    lumdex::user::postInputMessage(text, WM_KEYDOWN, static_cast<WPARAM>(key), 1, {0, 0}, nullptr);
    // Imitates the application's message loop for at most 20 turns, so a key that is never handled
    // fails the test instead of hanging it. PreTranslateMessage goes first: that is where Enter
    // and Escape become dialog commands, before the edit can receive them as keys.
    for (int i = 0; i < 20 && !dialog.ended; ++i) {
      MSG msg;
      if (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) && !testApp().PreTranslateMessage(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
      }
    }
    EXPECT_EQ(dialog.ended, expected);
    dialog.DestroyWindow();
  }
}

// A static that takes its colours from itself, as a coloured label does.
class CColourLabel : public CStatic {
public:
  // The returned brush fills the background after this call has ended, so it has to be a member
  // and not a local.
  afx_msg HBRUSH CtlColor(CDC* dc, UINT) {
    dc->SetTextColor(RGB(0, 0, 0));
    dc->SetBkColor(RGB(10, 200, 30));
    return m_brush;
  }
  // Same colour as SetBkColor above, so the area behind the text and the rest of the label look
  // alike.
  CBrush m_brush{RGB(10, 200, 30)};
  DECLARE_MESSAGE_MAP()
};

// The parent is the one asked for a static's colours; the reflect entry lets the control itself
// answer that request.
BEGIN_MESSAGE_MAP(CColourLabel, CStatic)
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

TEST_F(PlainControls, ControlsAnswerTheirMessagesAndNotifyTheirParent) {
  CTestDialog dialog;
  ASSERT_TRUE(dialog.Create(IDD_TEST, AfxGetMainWnd()));
  dialog.ShowWindow(SW_SHOW);
  pump(10);
  // An edit takes a character sent to it at its caret, as the command line's Enter is sent.
  CEdit* text = static_cast<CEdit*>(dialog.GetDlgItem(IDC_TEXT));
  // Filling the edit from m_text may already have raised EN_CHANGE, so only the difference is
  // checked. The caret is set behind the first character, which puts the new one in the middle.
  const int before = dialog.textChanges;
  text->SetSel(1, 1);
  text->SendMessage(WM_CHAR, u'间', 0x011C0001);
  CString value;
  text->GetWindowText(value);
  EXPECT_EQ(value, CString(u"原间来")) << "the member filled it in OnInitDialog";
  EXPECT_EQ(dialog.textChanges, before + 1) << "EN_CHANGE reached the parent's map";
  // Combo boxes.
  auto* combo = static_cast<CComboBox*>(dialog.GetDlgItem(IDC_COMBO));
  EXPECT_EQ(combo->GetCount(), 5);
  // A start of -1 searches from the first entry, and the match ignores case: a3 finds A3 at index
  // 3.
  EXPECT_EQ(combo->FindStringExact(-1, u"a3"), 3);
  combo->GetLBText(4, value);
  EXPECT_EQ(value, CString(u"A4"));
  EXPECT_EQ(combo->SetCurSel(9), CB_ERR);
  auto* comboWidget = dynamic_cast<QComboBox*>(lumdex::widgets::widgetOf(combo->m_hWnd));
  ASSERT_NE(comboWidget, nullptr);
  // Selections made by code, in the first exchange and in SetCurSel above, do not notify; the
  // count of 1 comes from this signal alone.
  emit comboWidget->activated(2); // the user's choice
  EXPECT_EQ(dialog.comboChoices, 1);
  // Radio buttons keep to their group.
  dialog.CheckDlgButton(IDC_OTHER_RADIO, BST_CHECKED);
  static_cast<CButton*>(dialog.GetDlgItem(IDC_SECOND_RADIO))->SendMessage(BM_CLICK);
  EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_SECOND_RADIO), BST_CHECKED);
  EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_FIRST_RADIO), BST_UNCHECKED);
  EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_OTHER_RADIO), BST_CHECKED) << "another group";
  EXPECT_EQ(dialog.GetCheckedRadioButton(IDC_FIRST_RADIO, IDC_SECOND_RADIO), IDC_SECOND_RADIO);
  // The spin shows its position in its buddy.
  dialog.UpdateData(FALSE);
  // SetPos returns the previous position and clamps the new one: the later 99 returns 12 and
  // leaves 32. Each position is also written into the buddy, the number edit.
  dialog.m_spin.SetRange32(0, 32);
  dialog.m_spin.SetPos(12);
  CString number;
  dialog.GetDlgItemText(IDC_NUMBER, number);
  EXPECT_EQ(number, CString(u"12"));
  EXPECT_EQ(dialog.m_spin.SetPos(99), 12);
  EXPECT_EQ(dialog.m_spin.GetPos(), 32) << "kept within the range";
  // Progress bars.
  CProgressCtrl* progress = static_cast<CProgressCtrl*>(dialog.GetDlgItem(IDC_PROGRESS));
  // Both setters return the position before the change. 40 + 70 would be 110, which is cut to the
  // upper limit of 100.
  progress->SetRange(0, 100);
  EXPECT_EQ(progress->SetPos(40), 0);
  EXPECT_EQ(progress->OffsetPos(70), 40);
  EXPECT_EQ(progress->GetPos(), 100);
  // A label's reflected colours colour it.
  CColourLabel label;
  // Attaches the object to the existing window, so that the label's message map sees the reflected
  // request. It is detached again before the dialog destroys that window.
  ASSERT_TRUE(label.SubclassDlgItem(IDC_LABEL, &dialog));
  QWidget* labelWidget = lumdex::widgets::widgetOf(label.m_hWnd);
  ASSERT_NE(labelWidget, nullptr);
  labelWidget->grab(); // the paint that asks the parent (and the label) for the colours
  const QImage picture = labelWidget->grab().toImage();
  EXPECT_EQ(picture.pixelColor(picture.width() - 2, picture.height() - 2), QColor(10, 200, 30));
  label.UnsubclassWindow();
  dialog.DestroyWindow();
}

// A drop-down combo box's template height is its dropped list: closed, the box is one row high and
// the dialog shows through below it. A dialog its initialisation did not move is centred on its
// owner.
TEST_F(PlainControls, AClosedComboBoxIsOneRowHighAndTheDialogCentred) {
  CTestDialog dialog;
  ASSERT_TRUE(dialog.Create(IDD_TEST, AfxGetMainWnd()));
  dialog.ShowWindow(SW_SHOW);
  pump(50);
  CRect owner;
  AfxGetMainWnd()->GetWindowRect(&owner);
  CRect placed;
  dialog.GetWindowRect(&placed);
  // One pixel of tolerance covers the rounding of half pixels when a size is odd.
  EXPECT_NEAR(placed.CenterPoint().x, owner.CenterPoint().x, 1);
  EXPECT_NEAR(placed.CenterPoint().y, owner.CenterPoint().y, 1);

  QWidget* combo = lumdex::widgets::widgetOf(dialog.GetDlgItem(IDC_COMBO)->m_hWnd);
  ASSERT_NE(combo, nullptr);
  const int row = combo->fontMetrics().height();
  // Allows up to two text rows plus four pixels of frame: with a row of 13 pixels, no more than
  // 30.
  EXPECT_LE(combo->height(), 2 * row + 4);
  const QImage image = combo->window()->grab().toImage();
  const QPoint origin = combo->mapTo(combo->window(), QPoint(0, 0));
  CRect window;
  dialog.GetDlgItem(IDC_COMBO)->GetWindowRect(&window);
  // Without a clear gap between the window's height and the visible box, the pixel check below
  // would have nothing to look at.
  ASSERT_GT(window.Height(), combo->height() + 10) << "the template's dropped height";
  // From below the closed box to the dialog's bottom, the combo box's window shows the dialog
  // (its colour taken beside the box, left of it).
  const int bottom = std::min(origin.y() + window.Height(), image.height()) - 2;
  // The combo box starts at unit 77 and is 60 high, reaching 137 in a dialog of 94, so the bottom
  // was limited to the grabbed image. This makes sure that some rows remain to be scanned.
  ASSERT_GT(bottom, origin.y() + combo->height() + 3);
  const QRgb background = image.pixel(origin.x() - 3, origin.y() + combo->height() + 3);
  // Counts the pixels that differ from the dialog's colour. The scan begins three rows below the
  // box and stays two columns inside its sides, so edge pixels do not count.
  int covered = 0;
  for (int y = origin.y() + combo->height() + 3; y < bottom; ++y)
    for (int x = origin.x() + 2; x < origin.x() + combo->width() - 2; ++x)
      covered += image.pixel(x, y) != background;
  EXPECT_EQ(covered, 0);
  dialog.DestroyWindow();
}

TEST_F(PlainControls, ListBoxesKeepTheirItemsAndSelection) {
  CListBox list;
  // The parent here is the application's main window, which outlives the test, so the list has to
  // be destroyed at the end. With LBS_SORT the order becomes a, B, then the Chinese entry; a
  // comparison by character code would put B first and a at index 1.
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_SORT, CRect(0, 0, 80, 60),
                          AfxGetMainWnd(), 77));
  list.AddString(u"乙");
  list.AddString(u"a");
  list.AddString(u"B");
  EXPECT_EQ(list.GetCount(), 3);
  CString text;
  list.GetText(1, text);
  EXPECT_EQ(text, CString(u"B")) << "sorted ignoring case";
  EXPECT_EQ(list.SetCurSel(2), 2);
  EXPECT_EQ(list.GetCurSel(), 2);
  // Index 5 lies beyond the three entries, so the call reports an error.
  EXPECT_EQ(list.DeleteString(5), LB_ERR);
  list.ResetContent();
  EXPECT_EQ(list.GetCount(), 0);
  list.DestroyWindow();
}

} // namespace
