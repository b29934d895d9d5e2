/*
 * Moves values between dialog controls and members, and runs modal and modeless dialogs on top of
 * that exchange. UpdateData builds a CDataExchange for DoDataExchange, whose overrides call DDX
 * functions to copy a value and DDV functions to check it. The exchange remembers the last
 * control, so a DDV call belongs directly after the DDX call it checks. A refused value shows a
 * message and throws CUserException, which UpdateData turns into FALSE and OnOK into a dialog that
 * stays open.
 */
#include "platform/mfc/AfxDialog.h"

#include "platform/mfc/controls/AfxCmn.h"

#include "platform/user/WinResponder.h"
#include "platform/user/WinUserHost.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <type_traits>

namespace {

CString controlText(HWND control) {
  CString text;
  CWnd::FromHandle(control)->GetWindowText(text);
  return text;
}

// A whole decimal integer within [minimum, maximum]; false for other text.
bool parseInteger(const CString& text, long long minimum, long long maximum, long long& value) {
  CString trimmed = text;
  trimmed.Trim();
  const std::string digits = trimmed.toNarrow(65001);
  if (digits.empty())
    return false;
  errno = 0;
  char* end = nullptr;
  const long long parsed = std::strtoll(digits.c_str(), &end, 10);
  // strtoll reports overflow through errno, cleared above, and leaves end at the first character
  // it did not take: "12a" stops at the a and is refused. On failure value is left untouched.
  if (errno != 0 || !end || *end != 0 || parsed < minimum || parsed > maximum)
    return false;
  value = parsed;
  return true;
}

// The message box comes before Fail, because the focus has to return to the control after the box
// has closed.
void failWith(CDataExchange* exchange, UINT messageId, const CString& first = {},
              const CString& second = {}) {
  CString format;
  format.LoadString(messageId);
  CString message;
  message.Format(format.GetString(), first, second);
  AfxMessageBox(message, MB_ICONEXCLAMATION);
  exchange->Fail();
}

// The limits of Integer bound the parse: for short "40000" is refused as above 32767, for UINT
// "-1" as below 0. The refusal throws before the assignment, so the member keeps its former value.
template <class Integer>
void exchangeInteger(CDataExchange* exchange, int id, Integer& value, UINT messageId) {
  HWND control = exchange->PrepareEditCtrl(id);
  if (!control)
    return;
  if (exchange->m_bSaveAndValidate) {
    long long parsed = 0;
    if (!parseInteger(controlText(control), std::numeric_limits<Integer>::min(),
                      std::numeric_limits<Integer>::max(), parsed))
      failWith(exchange, messageId);
    value = static_cast<Integer>(parsed);
  } else {
    CString text;
    if constexpr (std::is_signed_v<Integer>)
      text.Format(u"%d", static_cast<int>(value));
    else
      text.Format(u"%u", static_cast<unsigned>(value));
    ::SetWindowTextW(control, text);
  }
}

// Both limits count as inside, and a NaN counts as outside because its comparisons are false. With
// limits 0 and 100, a value of 150 puts "0" and "100" into the message.
template <class Value>
void checkRange(CDataExchange* exchange, Value value, Value minimum, Value maximum,
                const char16_t* format, UINT messageId) {
  if (!exchange->m_bSaveAndValidate || (value >= minimum && value <= maximum))
    return;
  CString low;
  CString high;
  low.Format(format, minimum);
  high.Format(format, maximum);
  failWith(exchange, messageId, low, high);
}

} // namespace

// A null control is recorded too, so that a later Fail does not put the focus on the control of an
// earlier field.
HWND CDataExchange::PrepareCtrl(int id) {
  HWND control = ::GetDlgItem(m_pDlgWnd->m_hWnd, id);
  m_hWndLastControl = control;
  m_bEditLastControl = FALSE;
  return control;
}

// PrepareCtrl clears the edit flag, so it has to be set after that call.
HWND CDataExchange::PrepareEditCtrl(int id) {
  HWND control = PrepareCtrl(id);
  m_bEditLastControl = TRUE;
  return control;
}

void CDataExchange::Fail() {
  if (m_bSaveAndValidate && m_hWndLastControl) {
    ::SetFocus(m_hWndLastControl);
    if (m_bEditLastControl)
      ::SendMessageW(m_hWndLastControl, EM_SETSEL, 0, -1);
  }
  AfxThrowUserException();
}

void DDX_Text(CDataExchange* exchange, int id, int& value) {
  exchangeInteger(exchange, id, value, AFX_IDP_PARSE_INT);
}

void DDX_Text(CDataExchange* exchange, int id, UINT& value) {
  exchangeInteger(exchange, id, value, AFX_IDP_PARSE_UINT);
}

void DDX_Text(CDataExchange* exchange, int id, short& value) {
  exchangeInteger(exchange, id, value, AFX_IDP_PARSE_INT);
}

void DDX_Text(CDataExchange* exchange, int id, double& value) {
  HWND control = exchange->PrepareEditCtrl(id);
  if (!control)
    return;
  if (exchange->m_bSaveAndValidate) {
    CString text = controlText(control);
    text.Trim();
    const std::string digits = text.toNarrow(65001);
    char* end = nullptr;
    errno = 0;
    // strtod reads "." whatever the process locale is: the entry keeps LC_NUMERIC at "C".
    const double parsed = digits.empty() ? 0 : std::strtod(digits.c_str(), &end);
    // strtod also accepts "inf" and "nan" without setting errno, so isfinite is needed to refuse
    // them; errno catches numbers such as "1e999".
    if (digits.empty() || errno != 0 || !end || *end != 0 || !std::isfinite(parsed))
      failWith(exchange, AFX_IDP_PARSE_REAL);
    value = parsed;
  } else {
    CString text;
    text.Format(u"%.*g", 15, value);
    ::SetWindowTextW(control, text);
  }
}

void DDX_Text(CDataExchange* exchange, int id, CString& value) {
  HWND control = exchange->PrepareEditCtrl(id);
  if (!control)
    return;
  if (exchange->m_bSaveAndValidate)
    value = controlText(control);
  else
    ::SetWindowTextW(control, value);
}

void DDX_Check(CDataExchange* exchange, int id, int& value) {
  HWND control = exchange->PrepareCtrl(id);
  if (!control)
    return;
  if (exchange->m_bSaveAndValidate)
    value = static_cast<int>(::SendMessageW(control, BM_GETCHECK, 0, 0));
  else
    ::SendMessageW(control, BM_SETCHECK, static_cast<WPARAM>(value < 0 ? 0 : value), 0);
}

void DDX_Radio(CDataExchange* exchange, int id, int& value) {
  HWND first = exchange->PrepareCtrl(id);
  if (!first)
    return;
  if (exchange->m_bSaveAndValidate)
    value = -1;
  // The group runs from the first button to the next one with WS_GROUP.
  int index = 0;
  // The walk counts each sibling window it passes, so the group's buttons must follow one another.
  // With the third button checked, saving gives 2; loading -1 matches no index and unchecks the
  // whole group.
  for (HWND button = first; button; button = ::GetWindow(button, GW_HWNDNEXT), ++index) {
    if (button != first && (::GetWindowLongPtrW(button, GWL_STYLE) & WS_GROUP))
      break;
    if (exchange->m_bSaveAndValidate) {
      if (::SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED)
        value = index;
    } else {
      ::SendMessageW(button, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
    }
  }
}

// CB_GETCURSEL answers -1 (CB_ERR) when nothing is selected, and sending -1 with CB_SETCURSEL
// clears the selection, so -1 keeps its meaning both ways.
void DDX_CBIndex(CDataExchange* exchange, int id, int& index) {
  HWND control = exchange->PrepareCtrl(id);
  if (!control)
    return;
  if (exchange->m_bSaveAndValidate)
    index = static_cast<int>(::SendMessageW(control, CB_GETCURSEL, 0, 0));
  else
    ::SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_CBString(CDataExchange* exchange, int id, CString& value) {
  HWND control = exchange->PrepareCtrl(id);
  if (!control)
    return;
  if (exchange->m_bSaveAndValidate) {
    value = controlText(control);
    return;
  }
  // The first item that begins with the text is selected; a combo box with an edit takes the
  // text itself when none does.
  if (::SendMessageW(control, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(value.GetString())) == CB_ERR)
    ::SetWindowTextW(control, value);
}

// A member that is already attached is left alone, so later passes do nothing here. A failure is
// not the CUserException that UpdateData catches, so it travels on to UpdateData's caller.
void DDX_Control(CDataExchange* exchange, int id, CWnd& control) {
  if (control.m_hWnd)
    return;
  HWND window = exchange->PrepareCtrl(id);
  if (!window || !control.SubclassWindow(window))
    AfxThrowNotSupportedException();
}

void DDV_MinMaxInt(CDataExchange* exchange, int value, int minimum, int maximum) {
  checkRange(exchange, value, minimum, maximum, u"%d", AFX_IDP_PARSE_INT_RANGE);
}

void DDV_MinMaxUInt(CDataExchange* exchange, UINT value, UINT minimum, UINT maximum) {
  checkRange(exchange, value, minimum, maximum, u"%u", AFX_IDP_PARSE_INT_RANGE);
}

void DDV_MinMaxShort(CDataExchange* exchange, short value, short minimum, short maximum) {
  checkRange(exchange, static_cast<int>(value), static_cast<int>(minimum),
             static_cast<int>(maximum), u"%d", AFX_IDP_PARSE_INT_RANGE);
}

void DDV_MinMaxDouble(CDataExchange* exchange, const double& value, double minimum,
                      double maximum) {
  checkRange(exchange, value, minimum, maximum, u"%g", AFX_IDP_PARSE_REAL_RANGE);
}

// Loading limits what can be typed; saving still checks the length, as EM_LIMITTEXT does not
// shorten text set by the program. With a count of 8, eight characters pass and nine fail.
void DDV_MaxChars(CDataExchange* exchange, const CString& value, int count) {
  if (exchange->m_hWndLastControl && !exchange->m_bSaveAndValidate)
    ::SendMessageW(exchange->m_hWndLastControl, EM_LIMITTEXT, static_cast<WPARAM>(count), 0);
  if (exchange->m_bSaveAndValidate && value.GetLength() > count) {
    CString limit;
    limit.Format(u"%d", count);
    failWith(exchange, AFX_IDP_PARSE_STRING_SIZE, limit);
  }
}

void CWnd::DoDataExchange(CDataExchange*) {}

// Fields are not rolled back: if the third exchange in DoDataExchange fails on saving, the first
// two members already hold their new values.
BOOL CWnd::UpdateData(BOOL saveAndValidate) {
  CDataExchange exchange(this, saveAndValidate);
  try {
    DoDataExchange(&exchange);
  } catch (CUserException* failure) {
    failure->Delete();
    return FALSE;
  }
  return TRUE;
}

IMPLEMENT_DYNAMIC(CDialog, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, &CDialog::OnOkCommand)
ON_COMMAND(IDCANCEL, &CDialog::OnCancelCommand)
ON_MESSAGE(WM_INITDIALOG, &CDialog::HandleInitDialog)
ON_MESSAGE(DM_GETDEFID, &CDialog::OnGetDefId)
ON_MESSAGE(DM_SETDEFID, &CDialog::OnSetDefId)
END_MESSAGE_MAP()

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) {
  // Taken before OnInitDialog so that a move made there can be noticed. Just the top-left corners
  // are compared, so a dialog that was resized in place is still centred.
  CRect before;
  GetWindowRect(&before);
  const LRESULT result = OnInitDialog();
  // As the framework does after the dialog's initialisation: a top-level dialog that it did not
  // move is centred on its owner (or the screen).
  CRect after;
  GetWindowRect(&after);
  if (m_hWnd && !(GetStyle() & WS_CHILD) && before.TopLeft() == after.TopLeft())
    CenterWindow();
  return result;
}

// While m_nDefId is 0 the default handling answers. Otherwise the id is in the low word and
// DC_HASDEFID in the high word.
LRESULT CDialog::OnGetDefId(WPARAM, LPARAM) {
  return m_nDefId ? MAKELRESULT(static_cast<WORD>(m_nDefId), DC_HASDEFID) : Default();
}

LRESULT CDialog::OnSetDefId(WPARAM wParam, LPARAM) {
  m_nDefId = static_cast<UINT>(wParam);
  return TRUE;
}

// This first load also attaches the members named in DDX_Control calls, so an override has to call
// it before using them.
BOOL CDialog::OnInitDialog() {
  return UpdateData(FALSE);
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE))
    return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() {
  EndDialog(IDCANCEL);
}

// Hides the window without destroying it. DoModal destroys it after its loop; a modeless dialog
// stays in existence until other code destroys it.
void CDialog::EndDialog(int result) {
  if (m_bModalLoop)
    EndModalLoop(result);
  else
    m_nModalResult = result;
  if (m_hWnd)
    ::ShowWindow(m_hWnd, SW_HIDE);
}

// The hook ties this object to the window during creation, so WM_INITDIALOG, sent before
// CreateDialogParamW returns, already reaches the message map. OnInitDialog has therefore run when
// Create returns TRUE.
BOOL CDialog::Create(UINT templateId, CWnd* parent) {
  m_nIDTemplate = templateId;
  m_pParentWnd = parent;
  AfxRegisterCommonControlClasses();
  AfxHookWindowCreate(this);
  HWND dialog = ::CreateDialogParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(templateId),
                                     AfxHwndOf(parent), nullptr, 0);
  // Cleared on success and failure alike, so that a window created later is not tied to this
  // object.
  lumdex::user::setCreateHook(nullptr);
  if (!dialog) {
    if (m_hWnd)
      Detach();
    return FALSE;
  }
  return TRUE;
}

INT_PTR CDialog::DoModal() {
  CWnd* parent = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
  HWND owner = parent ? ::GetAncestor(parent->m_hWnd, GA_ROOT) : nullptr;
  // An owner that was already disabled, for instance by another modal dialog, must not be enabled
  // at the end.
  const bool ownerEnabled = owner && ::IsWindowEnabled(owner);
  if (ownerEnabled)
    ::EnableWindow(owner, FALSE);
  // Reset before Create, because an EndDialog call inside OnInitDialog stores its result here
  // while no loop is running.
  m_nModalResult = -1;
  if (!Create(m_nIDTemplate, CWnd::FromHandle(owner))) {
    if (ownerEnabled)
      ::EnableWindow(owner, TRUE);
    return -1;
  }
  ::ShowWindow(m_hWnd, SW_SHOW);
  if (lumdex::user::responderActive()) {
    const UINT chosen = AnswerFromScript();
    // 0 means that the script chose no button: the default button is used, or IDOK when there is
    // none. LOWORD strips the DC_HASDEFID mark from the id.
    const UINT id = chosen ? chosen : LOWORD(GetDefID() ? GetDefID() : IDOK);
    // Posted rather than sent, so that the command waits in the queue until RunModalLoop
    // dispatches it.
    if (chosen != kWaitForPerson)
      PostMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), 0);
  }
  const int result = RunModalLoop();
  // Enabled before the dialog is destroyed; with its owner still disabled, Windows could activate
  // a window of another program instead.
  if (ownerEnabled)
    ::EnableWindow(owner, TRUE);
  if (owner)
    ::SetActiveWindow(owner);
  DestroyWindow();
  return result;
}

UINT CDialog::AnswerFromScript() {
  CString caption;
  GetWindowText(caption);
  const auto answer = lumdex::user::takeAnswer(u"Dialog", caption.str(), u"");
  if (!answer)
    return 0;
  if (lumdex::user::waitsForPerson(*answer))
    return kWaitForPerson;
  // "<button>" then tab-separated "<control id>=<value>" settings, made as a user would.
  std::u16string_view rest(*answer);
  // rest is a view into answer, which has to outlive the loop. "OK\t1001=1\t1002=a=b" gives the
  // button "OK", then 1001 with "1" and 1002 with "a=b", as the first equals sign splits a
  // setting.
  const std::u16string button(rest.substr(0, rest.find(u'\t')));
  for (std::size_t tab = rest.find(u'\t'); tab != std::u16string_view::npos;
       tab = rest.find(u'\t')) {
    rest.remove_prefix(tab + 1);
    const std::u16string_view setting = rest.substr(0, rest.find(u'\t'));
    const std::size_t equals = setting.find(u'=');
    if (equals != std::u16string_view::npos)
      ApplyScriptedSetting(std::u16string(setting.substr(0, equals)),
                           std::u16string(setting.substr(equals + 1)));
  }
  return static_cast<UINT>(lumdex::user::messageBoxAnswer(button));
}

void CDialog::ApplyScriptedSetting(const std::u16string& id, const std::u16string& value) {
  int number = 0;
  for (char16_t c : id) {
    // The limit is tested before each multiplication, so number cannot pass 655359 or overflow.
    // "70000" gets through the loop and is refused by the range test below, as is an empty id,
    // which leaves 0.
    if (c < u'0' || c > u'9' || number > 0xFFFF)
      return;
    number = number * 10 + (c - u'0');
  }
  CWnd* control = number > 0 && number <= 0xFFFF ? GetDlgItem(number) : nullptr;
  if (!control || !control->m_hWnd)
    return;
  HWND window = control->m_hWnd;
  char16_t className[32] = {};
  ::GetClassNameW(window, className, 32);
  const std::u16string_view kind(className);
  // CB_SETCURSEL does not make a combo box notify its parent, and setting an edit's text does not
  // take the focus from it, so these notifications are sent by hand.
  const auto notify = [&](UINT code) {
    SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(number), static_cast<WORD>(code)),
                reinterpret_cast<LPARAM>(window));
  };
  if (kind == u"ComboBox") {
    const LRESULT index = ::SendMessageW(window, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(value.c_str()));
    if (index == CB_ERR)
      return;
    ::SendMessageW(window, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    notify(CBN_SELCHANGE);
    notify(CBN_SELENDOK);
  } else if (kind == u"Button") {
    // A click makes the button change its own state and notify the dialog. A push button reports 0
    // for BM_GETCHECK, so "1" clicks it and other values do nothing.
    const bool wanted = value == u"1";
    if ((::SendMessageW(window, BM_GETCHECK, 0, 0) == BST_CHECKED) != wanted)
      ::SendMessageW(window, BM_CLICK, 0, 0);
  } else if (kind == u"Edit") {
    ::SetWindowTextW(window, value.c_str());
    notify(EN_KILLFOCUS);
  }
}

// IsDialogMessageW handles keys such as Tab, Enter and Escape; TRUE tells the caller that the
// message is dealt with and must not be dispatched again.
BOOL CDialog::PreTranslateMessage(MSG* msg) {
  if (!m_hWnd)
    return FALSE;
  if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST)
    return ::IsDialogMessageW(m_hWnd, msg);
  return FALSE;
}

void CDialog::NextDlgCtrl() const {
  if (HWND next = ::GetNextDlgTabItem(m_hWnd, ::GetFocus(), FALSE))
    ::SetFocus(next);
}

void CDialog::PrevDlgCtrl() const {
  if (HWND previous = ::GetNextDlgTabItem(m_hWnd, ::GetFocus(), TRUE))
    ::SetFocus(previous);
}

void CDialog::GotoDlgCtrl(CWnd* control) {
  if (control)
    control->SetFocus();
}

BOOL CStatic::Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(u"Static", text, style, rect, parent, id);
}

BOOL CButton::Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(u"Button", text, style, rect, parent, id);
}

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(u"Edit", nullptr, style, rect, parent, id);
}

void CEdit::SetSel(int start, int end, BOOL) {
  SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end);
}

// The positions come back through the pointers, because the message's return value has just 16
// bits for each and cannot hold one above 65535.
void CEdit::GetSel(int& start, int& end) const {
  DWORD first = 0;
  DWORD last = 0;
  SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&first), reinterpret_cast<LPARAM>(&last));
  start = static_cast<int>(first);
  end = static_cast<int>(last);
}

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(u"ComboBox", nullptr, style, rect, parent, id);
}

void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}

void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}

// Owner-draw messages are sent to a control's parent and arrive here when they are passed back to
// the control. TRUE marks them as handled.
BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
  case WM_DRAWITEM:
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    break;
  case WM_MEASUREITEM:
    MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
    break;
  default:
    return CWnd::OnChildNotify(message, wParam, lParam, result);
  }
  if (result)
    *result = TRUE;
  return TRUE;
}

// The message also writes a closing zero, so "Red" needs 4 places and is cut back to 3 afterwards.
// A bad index gives CB_ERR, which is negative, and empties text.
void CComboBox::GetLBText(int index, CString& text) const {
  const int length = GetLBTextLen(index);
  if (length < 0) {
    text.Empty();
    return;
  }
  std::u16string buffer(static_cast<std::size_t>(length) + 1, u'\0');
  SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data()));
  buffer.resize(static_cast<std::size_t>(length));
  text = CString(std::move(buffer));
}

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(u"ListBox", nullptr, style, rect, parent, id);
}

// Same buffer handling as CComboBox::GetLBText; LB_ERR for a bad index is negative too.
void CListBox::GetText(int index, CString& text) const {
  const auto length = static_cast<int>(SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(index)));
  if (length < 0) {
    text.Empty();
    return;
  }
  std::u16string buffer(static_cast<std::size_t>(length) + 1, u'\0');
  SendMessage(LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data()));
  buffer.resize(static_cast<std::size_t>(length));
  text = CString(std::move(buffer));
}

BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(u"msctls_progress32", nullptr, style, rect, parent, id);
}

BOOL CSpinButtonCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(u"msctls_updown32", nullptr, style, rect, parent, id);
}
