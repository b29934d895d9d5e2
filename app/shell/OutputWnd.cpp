/*
 * Runs the command pane: a read-only list of lines above a row with a prompt and an input line.
 * Characters typed in either one end up in CInputEdit, which feeds them to a CommandBuffer as well
 * as to the edit control. When the buffer reports a complete command, its text goes to the
 * application's ExecuteCommandLine. EchoAndPrompt then moves the finished row into the list and
 * lays the row out again, because the input line starts where the prompt ends. The coloured
 * controls answer the reflected colour message themselves through ControlColours.
 */
#include "app/shell/OutputWnd.h"

#include "app/resources/Resource.h"
#include "app/shell/LumdexApp.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

// The submitting character is not stored. Typing (a b) and then a space keeps the first space,
// since the depth is 1 there, and submits "(a b)" at the second, where the depth is back to 0.
// Enter submits even inside an open quote. An empty buffer also submits, with empty text, which
// the caller has to drop.
bool CommandBuffer::take(char16_t unit, CString& submitted) {
  const bool outside = !m_inQuotes && m_depth == 0;
  if (unit == u'\r' || unit == u'\n' || ((unit == u'\t' || unit == u' ') && outside)) {
    submitted = m_text;
    clear();
    return true;
  }
  if (unit == u'"')
    m_inQuotes = !m_inQuotes;
  else if (unit == u'(' && !m_inQuotes)
    ++m_depth;
  else if (unit == u')' && !m_inQuotes)
    --m_depth;
  m_text += unit;
  return false;
}

void CommandBuffer::removeLast() {
  if (m_text.IsEmpty())
    return;
  const char16_t unit = m_text[m_text.GetLength() - 1];
  m_text = m_text.Left(m_text.GetLength() - 1);
  // A quote flips the flag back. Parentheses never change the flag, so its present value is the
  // one they were taken under, and the depth is undone only where take had changed it.
  if (unit == u'"')
    m_inQuotes = !m_inQuotes;
  else if (unit == u'(' && !m_inQuotes)
    --m_depth;
  else if (unit == u')' && !m_inQuotes)
    ++m_depth;
}

// The flag and the depth must go with the text. A quote left open here would make take treat the
// spaces of the next command as quoted text.
void CommandBuffer::clear() {
  m_text.Empty();
  m_inQuotes = false;
  m_depth = 0;
}

// Coloured controls.

ControlColours::ControlColours() : m_crBack(GetSysColor(COLOR_BTNFACE)) {
  m_brush.CreateSolidBrush(m_crBack);
}

void ControlColours::setBack(CWnd& control, COLORREF colour) {
  m_crBack = colour;
  // The old brush has to be released first, because a CBrush must hold no handle when a new one is
  // created in it.
  m_brush.DeleteObject();
  m_brush.CreateSolidBrush(colour);
  // A colour may be set before the window exists. There is nothing to redraw then, and the first
  // painting uses the new brush.
  if (control.m_hWnd)
    control.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// The brush stays owned by m_brush and is only lent to the system for painting. The text
// background gets the same colour, so no differently coloured boxes show behind the letters.
HBRUSH ControlColours::apply(CDC* dc) const {
  dc->SetBkColor(m_crBack);
  dc->SetTextColor(m_crText);
  return static_cast<HBRUSH>(m_brush.m_hObject);
}

BEGIN_MESSAGE_MAP(CColorStatic, CStatic)
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CColorEdit, CEdit)
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

void AppendEditLine(CEdit& edit, LPCTSTR text) {
  const int end = edit.GetWindowTextLength();
  // An empty selection at the end makes ReplaceSel insert there instead of overwriting what the
  // user has selected.
  edit.SetSel(end, end);
  edit.ReplaceSel(CString(text) + u"\r\n");
  // LineScroll moves by a relative amount. The line count is enough from any position, and the
  // control stops at its last line.
  edit.LineScroll(edit.GetLineCount() - 1);
}

namespace {

void showContextMenu(CWnd* owner, CPoint point) {
  HMENU menu = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_OUTPUT_POPUP));
  if (!menu)
    return;
  // The submenu belongs to the loaded menu, so the single DestroyMenu below covers both.
  HMENU popup = GetSubMenu(menu, 0);
  if (auto* app = dynamic_cast<CWinAppEx*>(AfxGetApp()); app && popup)
    app->GetContextMenuManager()->ShowPopupMenu(popup, point.x, point.y, owner, TRUE, TRUE);
  owner->SetFocus();
  DestroyMenu(menu);
}

} // namespace

// The output list.

BEGIN_MESSAGE_MAP(COutputList, CColorEdit)
ON_WM_CONTEXTMENU()
ON_COMMAND(ID_EDIT_COPY, &COutputList::OnEditCopy)
ON_COMMAND(ID_EDIT_CLEAR, &COutputList::OnEditClear)
ON_COMMAND(ID_VIEW_OUTPUTWND, &COutputList::OnViewOutput)
ON_WM_CHAR()
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

void COutputList::OnContextMenu(CWnd*, CPoint point) {
  showContextMenu(this, point);
}

// Copies the whole list, whatever was selected before, and leaves nothing selected.
void COutputList::OnEditCopy() {
  SetSel(0, -1);
  Copy();
  SetSel(-1, -1);
}

void COutputList::OnEditClear() {
  SetWindowText(u"");
}

// Hides the pane that holds this list. The focus moves to the frame so that it does not stay in a
// hidden window, and the new layout hands out the freed space.
void COutputList::OnViewOutput() {
  auto* pane = dynamic_cast<CDockablePane*>(GetParent());
  CFrameWnd* frame = GetTopLevelFrame();
  if (pane && frame) {
    if (auto* main = dynamic_cast<CMDIFrameWndEx*>(frame))
      main->ShowPane(pane, FALSE, FALSE, FALSE);
    frame->SetFocus();
    frame->RecalcLayout();
  }
}

// Typing in the list continues in the input line: the focus moves there and the character is
// passed on at once, so CInputEdit::OnChar updates both the edit text and the buffer. Escape is
// dropped here.
void COutputList::OnChar(UINT unit, UINT, UINT) {
  if (unit == 27)
    return;
  if (auto* pane = dynamic_cast<COutputWnd*>(GetParent())) {
    pane->m_wndInput.SetFocus();
    pane->m_wndInput.SendMessage(WM_CHAR, unit, 1);
  }
}

void COutputList::OnKeyDown(UINT key, UINT, UINT) {
  if (key != VK_ESCAPE)
    Default();
}

// The input line.

BEGIN_MESSAGE_MAP(CInputEdit, CColorEdit)
ON_WM_CHAR()
ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

void CInputEdit::OnContextMenu(CWnd*, CPoint point) {
  showContextMenu(this, point);
}

BOOL CInputEdit::PreTranslateMessage(MSG* msg) {
  // The character is posted, not sent, so OnChar sees it after this key-down has been dealt with.
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
    PostMessage(WM_CHAR, msg->wParam == VK_RETURN ? 13 : 27, 1);
  return CColorEdit::PreTranslateMessage(msg);
}

// Default lets the edit control change its own text first; the buffer is then updated separately.
// m_strSubmit receives the buffer as it was before this character. A repeat count of 0 is treated
// as 1.
void CInputEdit::OnChar(UINT unit, UINT repeat, UINT) {
  Default();
  m_strSubmit = m_buffer.text();
  CLumdexApp* app = lumdexApp();
  if (unit == 8) {
    for (UINT i = 0; i < std::max(repeat, 1u); ++i)
      m_buffer.removeLast();
    return;
  }
  if (unit == 27) {
    m_buffer.clear();
    if (app)
      app->ExecuteCommandLine(u"Cancel");
    return;
  }
  for (UINT i = 0; i < std::max(repeat, 1u); ++i) {
    CString submitted;
    if (!m_buffer.take(static_cast<char16_t>(unit), submitted))
      continue;
    // Two spaces in a row submit an empty text the second time, which runs nothing.
    if (!submitted.IsEmpty() && app)
      app->ExecuteCommandLine(submitted);
    // The command that just ran may have closed the window, so the handle is tested again.
    if (m_hWnd)
      SetFocus();
  }
}

// The pane.

BEGIN_MESSAGE_MAP(COutputWnd, CDockablePane)
ON_WM_CREATE()
ON_WM_SIZE()
END_MESSAGE_MAP()

COutputWnd::COutputWnd() = default;

// Returning -1 makes the creation of the pane fail. The children start with empty rectangles,
// since OnSize and LayoutCommandRow give them their places.
int COutputWnd::OnCreate(LPCREATESTRUCTW createStruct) {
  if (CDockablePane::OnCreate(createStruct) == -1)
    return -1;
  m_font.Attach(GetStockObject(DEFAULT_GUI_FONT));
  const CRect empty(0, 0, 0, 0);
  if (!m_wndBackdrop.Create(u"", WS_CHILD | WS_VISIBLE | SS_RIGHT, empty, this, 5))
    return -1;
  m_wndBackdrop.SetBackColor(RGB(255, 255, 255));
  if (!m_wndOutput.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE, empty,
                          this, 2))
    return -1;
  m_wndOutput.SetBackColor(RGB(0xF7, 0xF7, 0xF7));
  m_wndOutput.SetReadOnly();
  m_wndOutput.SetFont(&m_font);
  if (!m_wndInput.Create(WS_CHILD | WS_VISIBLE, empty, this, 3))
    return -1;
  m_wndInput.SetBackColor(RGB(255, 255, 255));
  m_wndInput.SetFont(&m_font);
  CString prompt;
  prompt.LoadString(IDS_PROMPT);
  if (!m_wndPrompt.Create(prompt, WS_CHILD | WS_VISIBLE | SS_RIGHT, empty, this, 4))
    return -1;
  m_wndPrompt.SetBackColor(RGB(255, 255, 255));
  m_wndPrompt.SetFont(&m_font);
  m_wndBackdrop.SetFont(&m_font);
  return 0;
}

void COutputWnd::OnSize(UINT type, int cx, int cy) {
  CDockablePane::OnSize(type, cx, cy);
  if (!m_wndInput.m_hWnd || cy < 18)
    return;
  // The list starts one pixel outside the pane, which hides its left and top borders. With cy =
  // 200 its height is 183, so it ends at 182, exactly where the backdrop begins.
  m_wndOutput.SetWindowPos(nullptr, -1, -1, cx + 1, cy - 17, SWP_NOACTIVATE | SWP_NOZORDER);
  CString prompt;
  m_wndPrompt.GetWindowText(prompt);
  LayoutCommandRow(prompt, cx, cy);
}

int COutputWnd::GetTextWidth(const CString& text) {
  CClientDC dc(this);
  // Without the selection the device context would measure in its default font. The old font goes
  // back before the context is released.
  CFont* old = dc.SelectObject(&m_font);
  const int width = dc.GetTextExtent(text).cx;
  dc.SelectObject(old);
  return width + 5;
}

void COutputWnd::LayoutCommandRow(const CString& prompt, int cx, int cy) {
  if (cy < 18)
    return;
  const int w = GetTextWidth(prompt);
  // A prompt 60 pixels wide gives w = 65 and an input line starting at 67. The input is as wide as
  // the pane, so its right end is clipped there, as are the lowest 3 pixels of prompt and input.
  m_wndBackdrop.MoveWindow(0, cy - 18, cx, 18);
  m_wndPrompt.MoveWindow(0, cy - 15, w, 18);
  m_wndInput.MoveWindow(w + 2, cy - 15, cx, 18);
}

void COutputWnd::AppendLine(LPCTSTR text) {
  if (m_wndOutput.m_hWnd)
    AppendEditLine(m_wndOutput, text);
  // Test hook: every line also goes to the file $LUMDEX_OUTPUT_LOG names (UTF-8).
  if (const char* log = std::getenv("LUMDEX_OUTPUT_LOG"); log && *log)
    if (std::FILE* file = std::fopen(log, "a")) {
      const std::string line = CString(text).toNarrow(65001) + "\n";
      std::fwrite(line.data(), 1, line.size(), file);
      std::fclose(file);
    }
}

void COutputWnd::EchoAndPrompt(LPCTSTR prompt) {
  CString current, input;
  // Both texts are read before the input is emptied, so the list shows the row as the user saw it.
  // An empty new prompt falls back to the standard one.
  m_wndPrompt.GetWindowText(current);
  m_wndInput.GetWindowText(input);
  AppendLine(current + input);
  m_wndInput.SetWindowText(u"");
  m_wndInput.SetFocus();
  CString next = prompt;
  if (next.IsEmpty())
    next.LoadString(IDS_PROMPT);
  m_wndPrompt.SetWindowText(next);
  CRect client;
  GetClientRect(&client);
  LayoutCommandRow(next, client.Width(), client.Height());
}
