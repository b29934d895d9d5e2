// CWnd over the window objects, the framework's window procedure and its error boundary, the
// GDI wrappers and menus.

#include "platform/mfc/AfxWin.h"

#include "platform/mfc/AfxDialog.h"
#include "platform/mfc/internal/AfxInternal.h"

#include "platform/user/WinUserHost.h"
#include "platform/user/widgets/WinImages.h"

#include <cstdio>
#include <exception>
#include <mutex>
#include <typeinfo>

namespace {

// Windows attached to their objects. Objects of other threads' windows are found too.
std::mutex permanentMutex;
// The map is allocated once and never freed, so objects destroyed late, during static destruction,
// can still look themselves up. Hold permanentMutex for each access.
std::map<HWND, CWnd*>& permanentWindows() {
  static auto* const map = new std::map<HWND, CWnd*>;
  return *map;
}

// Objects made for handles that have none, dropped at the next idle pass; they never free the
// handles they stand for.
struct TemporaryMaps {
  std::map<HWND, std::unique_ptr<CWnd>> windows;
  std::map<HDC, std::unique_ptr<CDC>> dcs;
  std::map<HMENU, std::unique_ptr<CMenu>> menus;
  std::map<HGDIOBJ, std::unique_ptr<CGdiObject>> objects;

  ~TemporaryMaps() { clear(); }
  // Each handle is nulled before its object is destroyed. Otherwise ~CGdiObject and ~CMenu would
  // delete the handle, which belongs to someone else.
  void clear() {
    for (auto& [window, wnd] : windows)
      wnd->m_hWnd = nullptr;
    windows.clear();
    for (auto& [hdc, dc] : dcs)
      dc->m_hDC = dc->m_hAttribDC = nullptr;
    dcs.clear();
    for (auto& [menu, object] : menus)
      object->m_hMenu = nullptr;
    menus.clear();
    for (auto& [handle, object] : objects)
      object->m_hObject = nullptr;
    objects.clear();
  }
};
// Each thread has its own maps, so a pointer from a FromHandle call must not be kept past that
// thread's next AfxDeleteTempMaps or its exit.
thread_local TemporaryMaps tlsTemporaries;

// The window being made on this thread, attached when its first message arrives.
thread_local CWnd* tlsCreating = nullptr;

// The messages being handled, for Default().
struct Current {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
// This is a stack because a handler may send another message and re-enter AfxWndProc; back() is
// the innermost message.
thread_local std::vector<Current> tlsCurrent;

AfxExceptionReporter reporter = nullptr;

// Overwrites any entry the handle already has. CWnd::Attach checks for one first, while the
// creation hook relies on the window being new.
void attach(CWnd* wnd, HWND window) {
  wnd->m_hWnd = window;
  std::lock_guard lock(permanentMutex);
  permanentWindows()[window] = wnd;
}

void detach(HWND window) {
  std::lock_guard lock(permanentMutex);
  permanentWindows().erase(window);
}

} // namespace

// Arms a one-shot hook for the next window made on this thread. The hook lambda can capture
// nothing, so the object reaches it through tlsCreating. CreateEx disarms the hook if it did not
// fire.
void AfxHookWindowCreate(CWnd* wnd) {
  tlsCreating = wnd;
  lumdex::user::setCreateHook([](HWND window) {
    CWnd* creating = tlsCreating;
    if (!creating)
      return;
    // Disarmed before attaching, so that child windows made while this one handles its creation
    // messages are not bound to the same object.
    tlsCreating = nullptr;
    lumdex::user::setCreateHook(nullptr);
    attach(creating, window);
    const auto old = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    // If the window already had AfxWndProc, keeping it as the super procedure would make
    // DefWindowProc call back into AfxWndProc without end, so the system default stands in.
    creating->m_pfnSuper = old == &AfxWndProc ? &DefWindowProcW : old;
  });
}

void AfxSetExceptionReporter(AfxExceptionReporter newReporter) {
  reporter = newReporter;
}

// The exception is lent for the call only: AfxWndProc deletes it as soon as this returns. It is
// null for exceptions that are not a CException. With no reporter set, the text goes to stderr.
void AfxReportHandlerException(const char* what, CException* exception) {
  if (reporter) {
    reporter(what, exception);
    return;
  }
  std::fprintf(stderr, "lumdex: a handler let an exception out: %s\n", what ? what : "?");
}

// Finds the permanent object for the window and runs its WindowProc with the message recorded on
// tlsCurrent. A window with no permanent object gets default handling; temporary objects do not
// receive messages.
LRESULT AfxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* wnd = CWnd::FromHandlePermanent(window);
  if (!wnd)
    return DefWindowProcW(window, message, wParam, lParam);
  tlsCurrent.push_back({window, message, wParam, lParam});
  // The guard pops on every way out, a throw included, so the stack stays balanced. It is declared
  // outside the try block, so the message is still current while the catch blocks report.
  struct Pop {
    ~Pop() { tlsCurrent.pop_back(); }
  } pop;
  // The error boundary: nothing a handler throws reaches the queue or Qt's loop.
  try {
    return wnd->WindowProc(message, wParam, lParam);
  } catch (CException* exception) {
    // The name must be read and reported before Delete, which may free the exception.
    AfxReportHandlerException(typeid(*exception).name(), exception);
    exception->Delete();
  } catch (const std::exception& error) {
    AfxReportHandlerException(error.what(), nullptr);
  } catch (...) {
    AfxReportHandlerException("an exception of an unknown type", nullptr);
  }
  // The sender sees 0 when the handler threw, whatever that value means for the message.
  return 0;
}

namespace lumdex::mfc {

// This helper and the two after it turn a raw message parameter into an object, making a temporary
// one if needed; a zero parameter gives null.
CWnd* windowOf(WPARAM handle) {
  return CWnd::FromHandle(reinterpret_cast<HWND>(handle));
}

CDC* dcOf(WPARAM handle) {
  return CDC::FromHandle(reinterpret_cast<HDC>(handle));
}

CMenu* menuOf(WPARAM handle) {
  return CMenu::FromHandle(reinterpret_cast<HMENU>(handle));
}

} // namespace lumdex::mfc

// Drops only the calling thread's temporaries. Pointers got earlier from FromHandle, GetDC,
// SelectObject or GetSubMenu may dangle after this.
void AfxDeleteTempMaps() {
  tlsTemporaries.clear();
  lumdex::mfc::deleteImageListTemporaries();
}

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
ON_WM_NCDESTROY()
ON_WM_DRAWITEM()
ON_WM_MEASUREITEM()
END_MESSAGE_MAP()

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT drawItem) {
  // The parent receives the draw request, but the control's own object is asked first and default
  // handling follows only if it declines. Testing against this keeps a window from reflecting a
  // message to itself.
  LRESULT result = 0;
  if (CWnd* control = drawItem ? FromHandlePermanent(drawItem->hwndItem) : nullptr;
      control && control != this &&
      control->OnChildNotify(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(drawItem), &result))
    return;
  Default();
}

void CWnd::OnMeasureItem(int id, LPMEASUREITEMSTRUCT measureItem) {
  LRESULT result = 0;
  // The measure structure carries no window handle, unlike the draw structure, so the control is
  // found by its id.
  if (CWnd* control = measureItem ? FromHandlePermanent(::GetDlgItem(m_hWnd, id)) : nullptr;
      control && control != this &&
      control->OnChildNotify(WM_MEASUREITEM, static_cast<WPARAM>(id),
                             reinterpret_cast<LPARAM>(measureItem), &result))
    return;
  Default();
}

CWnd::~CWnd() {
  // Only an object still registered for its window destroys it. A detached object, or a temporary
  // whose handle was nulled, leaves the window alone.
  if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
    // An object deleted while its window lives takes the window with it.
    HWND window = m_hWnd;
    // Registration and window procedure are undone before DestroyWindow, so the destruction
    // messages go to the earlier procedure and not to a half-destroyed object. As a result
    // OnNcDestroy and PostNcDestroy do not run on this path.
    detach(window);
    m_hWnd = nullptr;
    SetWindowLongPtrW(window, GWLP_WNDPROC,
                      reinterpret_cast<LONG_PTR>(m_pfnSuper ? m_pfnSuper : &DefWindowProcW));
    ::DestroyWindow(window);
  }
}

// Returns null when the window has no attached object and makes none. The lock covers the lookup
// only; it does not keep the object alive afterwards.
CWnd* CWnd::FromHandlePermanent(HWND window) {
  if (!window)
    return nullptr;
  std::lock_guard lock(permanentMutex);
  const auto found = permanentWindows().find(window);
  return found == permanentWindows().end() ? nullptr : found->second;
}

// Gives an object for any non-null handle: the attached one if there is one, otherwise this
// thread's temporary, made on first use and reused until the maps are cleared.
CWnd* CWnd::FromHandle(HWND window) {
  if (!window)
    return nullptr;
  if (CWnd* wnd = FromHandlePermanent(window))
    return wnd;
  // Indexing inserts an empty entry for a new handle, which the block below fills.
  auto& temporary = tlsTemporaries.windows[window];
  if (!temporary) {
    // A control's temporary object is of its control class, so that the framework's cast of
    // GetDlgItem to the control's class holds.
    const std::u16string name = lumdex::user::className(window);
    if (name == u"Edit")
      temporary = std::make_unique<CEdit>();
    else if (name == u"Button")
      temporary = std::make_unique<CButton>();
    else if (name == u"Static")
      temporary = std::make_unique<CStatic>();
    else if (name == u"ComboBox")
      temporary = std::make_unique<CComboBox>();
    else if (name == u"ListBox")
      temporary = std::make_unique<CListBox>();
    else if (name == u"msctls_progress32")
      temporary = std::make_unique<CProgressCtrl>();
    else if (name == u"msctls_updown32")
      temporary = std::make_unique<CSpinButtonCtrl>();
    else
      temporary = std::make_unique<CWnd>();
    // Only the handle is set. The temporary is not registered as permanent and the window
    // procedure is unchanged, so it can call into the window but does not see its messages.
    temporary->m_hWnd = window;
  }
  return temporary.get();
}

// Keeps the pairing one to one: refuses a null handle, an object that already has a window and a
// window that already has an object. The window procedure is left alone, so messages are not
// routed here until SubclassWindow.
BOOL CWnd::Attach(HWND window) {
  if (!window || m_hWnd || FromHandlePermanent(window))
    return FALSE;
  attach(this, window);
  return TRUE;
}

// Breaks the link without touching the window or its procedure, and hands the handle back to the
// caller.
HWND CWnd::Detach() {
  HWND window = m_hWnd;
  if (window)
    detach(window);
  m_hWnd = nullptr;
  return window;
}

// Attaches first because AfxWndProc finds its object through the map; a message arriving in
// between would otherwise get only default handling.
BOOL CWnd::SubclassWindow(HWND window) {
  if (!Attach(window))
    return FALSE;
  const auto old = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
  m_pfnSuper = old == &AfxWndProc ? &DefWindowProcW : old;
  // Runs once the object is fully wired up, so an override can use m_hWnd and send messages.
  PreSubclassWindow();
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  HWND control = parent ? ::GetDlgItem(parent->m_hWnd, static_cast<int>(id)) : nullptr;
  return control ? SubclassWindow(control) : FALSE;
}

// Puts the earlier procedure back before detaching. With AfxWndProc still in place and no object
// registered, a control would fall to DefWindowProcW and lose its own behaviour.
HWND CWnd::UnsubclassWindow() {
  if (m_hWnd && m_pfnSuper)
    SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  m_pfnSuper = nullptr;
  return Detach();
}

// Last chance to change the creation parameters; FALSE cancels the creation. A caller that names
// no class gets a framework class with an arrow cursor and double-click messages.
BOOL CWnd::PreCreateWindow(CREATESTRUCTW& cs) {
  if (!cs.lpszClass)
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW));
  return TRUE;
}

BOOL CWnd::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id, CCreateContext* context) {
  return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id, context);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style,
                    const RECT& rect, CWnd* parent, UINT id, void* param) {
  // Turns edges into a position and size: a rect of 10, 20, 110, 70 becomes x 10, y 20, width 100,
  // height 50. The id travels in the menu parameter, which a child window reads as its identifier.
  return CreateEx(exStyle, className, windowName, style, rect.left, rect.top,
                  rect.right - rect.left, rect.bottom - rect.top, AfxHwndOf(parent),
                  reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), param);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU idOrMenu, void* param) {
  // The initialisers follow the structure's member order, where height comes before width and y
  // before x.
  CREATESTRUCTW cs{param, AfxGetInstanceHandle(),   idOrMenu,   parent,    height, width, y,
                   x,     static_cast<LONG>(style), windowName, className, exStyle};
  // The overridable step comes before the hook is armed, so refusing here leaves nothing to undo,
  // and a window made inside an override is not taken for this one.
  if (!PreCreateWindow(cs))
    return FALSE;
  // A document window is made hidden whatever its class asked: its frame shows it once its
  // document has loaded, so a failed load never covers the other documents.
  if (cs.dwExStyle & WS_EX_MDICHILD)
    cs.style &= ~static_cast<LONG>(WS_VISIBLE | WS_MAXIMIZE);
  AfxHookWindowCreate(this);
  HWND window =
      CreateWindowExW(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x,
                      cs.y, cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
  // Still set if creation failed before the hook fired. Left armed, it would bind this object to
  // the next, unrelated window made on the thread.
  if (tlsCreating == this) {
    tlsCreating = nullptr;
    lumdex::user::setCreateHook(nullptr);
  }
  // If WM_NCDESTROY was already handled during the failure, OnNcDestroy has cleared m_hWnd and
  // nothing is left to detach.
  if (!window) {
    // A window that failed to come up leaves its object to the caller.
    if (m_hWnd)
      Detach();
    return FALSE;
  }
  return TRUE;
}

// Does not clear m_hWnd itself; that happens in OnNcDestroy, which runs while the call below is in
// progress. FALSE means there was no window or the system refused.
BOOL CWnd::DestroyWindow() {
  if (!m_hWnd)
    return FALSE;
  return ::DestroyWindow(m_hWnd);
}

// Last message of a window's life. Default runs first, while m_hWnd and m_pfnSuper still lead to
// the earlier procedure, and only then is the object unlinked.
void CWnd::OnNcDestroy() {
  HWND window = m_hWnd;
  Default();
  detach(window);
  m_hWnd = nullptr;
  if (m_pfnSuper)
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  // Must stay last: an override may delete the object here, so nothing after it may touch a
  // member.
  PostNcDestroy();
}

// Offers the message to the handlers through OnWndMsg and passes it to the earlier procedure only
// when none claims it.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result))
    result = DefWindowProc(message, wParam, lParam);
  return result;
}

// Calls the procedure that AfxWndProc replaced, which is how a subclassed control keeps its
// built-in behaviour.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return CallWindowProcW(m_pfnSuper ? m_pfnSuper : &DefWindowProcW, m_hWnd, message, wParam,
                         lParam);
}

// Returns a per-thread buffer that the next call on the thread overwrites. Time and cursor
// position are not recorded and read as zero. Null when no message is being handled.
const MSG* CWnd::GetCurrentMessage() {
  thread_local MSG message{};
  if (tlsCurrent.empty())
    return nullptr;
  const Current& current = tlsCurrent.back();
  message = MSG{current.window, current.message, current.wParam, current.lParam, 0, {0, 0}, 0};
  return &message;
}

// Replays the innermost message with its original parameters, so changes a handler made to its own
// unpacked arguments have no effect. Returns 0 outside message handling.
LRESULT CWnd::Default() {
  if (tlsCurrent.empty())
    return 0;
  const Current& current = tlsCurrent.back();
  return DefWindowProc(current.message, current.wParam, current.lParam);
}

// Sorts messages onto three routes: commands and notifications go through their own virtual
// methods, colour requests are folded into one message, and the rest go straight to the message
// map. FALSE makes WindowProc fall back to default handling.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_COMMAND) {
    if (OnCommand(wParam, lParam)) {
      *result = 0;
      return TRUE;
    }
    return FALSE;
  }
  if (message == WM_NOTIFY) {
    LRESULT notifyResult = 0;
    if (OnNotify(wParam, lParam, &notifyResult)) {
      *result = notifyResult;
      return TRUE;
    }
    return FALSE;
  }
  // The separate colour messages share one map entry, WM_CTLCOLOR, and their offset from the first
  // says which kind of control asks. WM_CTLCOLORSTATIC, 0x138, minus WM_CTLCOLORMSGBOX, 0x132,
  // gives 6, which is CTLCOLOR_STATIC.
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
    // The control's own colours first, then the parent's handler.
    auto* kind = reinterpret_cast<void*>(static_cast<std::uintptr_t>(message - WM_CTLCOLORMSGBOX));
    if (CWnd* control = FromHandlePermanent(reinterpret_cast<HWND>(lParam));
        control && control != this && control->OnChildNotify(message, wParam, lParam, result))
      return TRUE;
    return DispatchMapMessage(WM_CTLCOLOR, wParam, lParam, result, kind);
  }
  return DispatchMapMessage(message, wParam, lParam, result);
}

// The low word is the id and the high word the code: wParam 0x00010064 is id 100 with code 1. A
// non-zero lParam is the sending control; without one, code 0 is a menu and 1 an accelerator.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  HWND control = reinterpret_cast<HWND>(lParam);
  if (control) {
    if (CWnd* child = FromHandlePermanent(control);
        child && child->OnChildNotify(WM_COMMAND, wParam, lParam, nullptr))
      return TRUE;
  } else if (code == 0 || code == 1) {
    // A menu or accelerator command whose update handler disables it is ignored.
    class TestCmdUI : public CCmdUI {
    public:
      // Starts enabled, so a command with no update handler still runs.
      BOOL enabled = TRUE;
      void Enable(BOOL on) override {
        enabled = on;
        m_bEnableChanged = TRUE;
      }
      // Only the enabled state matters for this probe and there is no item to draw, so the other
      // setters do nothing.
      void SetCheck(int) override {}
      void SetRadio(BOOL) override {}
      void SetText(LPCTSTR) override {}
    } state;
    state.m_nID = id;
    // The probe goes through OnCmdMsg just as the command itself would, so the update handler is
    // looked up on the same route as the command handler.
    OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr);
    // A disabled command counts as handled, which keeps it from default processing too.
    if (!state.enabled)
      return TRUE;
    return OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
  }
  // Reached by control notifications that the child did not take, and by commands without a
  // control whose code is neither 0 nor 1.
  return OnCmdMsg(id, code, nullptr, nullptr);
}

// Lets the sending control handle its own notification first, then routes it through OnCmdMsg like
// a command. A null header is left unhandled.
BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (!header)
    return FALSE;
  if (CWnd* child = FromHandlePermanent(header->hwndFrom);
      child && child != this && child->OnChildNotify(WM_NOTIFY, 0, lParam, result))
    return TRUE;
  // OnCmdMsg has one spare pointer, so the header and the place for the result travel together.
  // The structure lives only for this call.
  lumdex::mfc::NotifyCall call{header, result};
  // The high word marks the code as a notification so it cannot match a WM_COMMAND code. NM_CLICK
  // is -2, low word 0xFFFE, and with WM_NOTIFY, 0x4E, above it the packed code is 0x004EFFFE.
  return OnCmdMsg(static_cast<UINT>(header->idFrom),
                  static_cast<int>(MAKELONG(static_cast<WORD>(header->code), WM_NOTIFY)), &call,
                  nullptr);
}

// A control class overrides this to answer messages its parent received about it; TRUE stops the
// parent from handling them.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  return ReflectChildNotify(message, wParam, lParam, result);
}

// Looks the message up in the control's own map, shifted by WM_REFLECT_BASE so a reflected message
// cannot be mistaken for one sent to the control directly.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  AFX_CALL call;
  call.wParam = wParam;
  call.lParam = lParam;
  if (message == WM_COMMAND) {
    call.message = WM_REFLECT_BASE + WM_COMMAND;
    return DispatchCodeMessage(WM_REFLECT_BASE + WM_COMMAND, HIWORD(wParam), call);
  }
  if (message == WM_NOTIFY) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    // Gives handlers somewhere to write when the caller passed no result pointer.
    LRESULT ignored = 0;
    lumdex::mfc::NotifyCall notify{header, result ? result : &ignored};
    call.message = WM_REFLECT_BASE + WM_NOTIFY;
    call.extra = &notify;
    // The code is passed whole here, while OnNotify keeps only its low 16 bits and packs WM_NOTIFY
    // above them.
    return DispatchCodeMessage(WM_REFLECT_BASE + WM_NOTIFY, static_cast<int>(header->code), call);
  }
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
    auto* kind = reinterpret_cast<void*>(static_cast<std::uintptr_t>(message - WM_CTLCOLORMSGBOX));
    return DispatchMapMessage(WM_REFLECT_BASE + WM_CTLCOLOR, wParam, lParam, result, kind);
  }
  // Everything else is declined, including WM_DRAWITEM and WM_MEASUREITEM; a control that draws
  // itself must override OnChildNotify.
  return FALSE;
}

// Default replays the original colour message rather than the folded WM_CTLCOLOR, so the brush
// comes from the earlier procedure.
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) {
  return reinterpret_cast<HBRUSH>(Default());
}

BOOL CWnd::PreTranslateMessage(MSG*) {
  return FALSE;
}

BOOL CWnd::ContinueModal() {
  return m_bModalLoop;
}

// The result is stored before the flag drops. The loop may be blocked waiting for a message, so
// without the posted WM_NULL it might not notice the change.
void CWnd::EndModalLoop(int result) {
  m_nModalResult = result;
  m_bModalLoop = FALSE;
  // Wakes the loop.
  PostMessage(WM_NULL);
}

// Pumps the whole thread's messages until EndModalLoop is called, the window goes away or a quit
// request arrives; in the last two cases the result stays -1 unless EndModalLoop set it. Members
// are read after each dispatch, so the object must outlive the loop.
int CWnd::RunModalLoop(DWORD) {
  m_bModalLoop = TRUE;
  m_nModalResult = -1;
  CWinThread* thread = AfxGetThread();
  MSG msg;
  while (ContinueModal()) {
    // GetMessageW returns 0 for WM_QUIT, which it has already taken off the queue, so it has to be
    // posted again.
    if (!::GetMessageW(&msg, nullptr, 0, 0)) {
      // The quit request stays for the main loop.
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (!thread || !thread->PreTranslateMessage(&msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    // A dispatched message may have destroyed the window. The loop must not then wait on the queue
    // for an end that may not come.
    if (!m_hWnd)
      break;
  }
  m_bModalLoop = FALSE;
  return m_nModalResult;
}

// Walks depth first, each child before its own children. With onlyPermanent, a child without an
// attached object is skipped but its descendants are still visited.
void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep,
                                    BOOL onlyPermanent) {
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (!onlyPermanent || FromHandlePermanent(child))
      ::SendMessageW(child, message, wParam, lParam);
    // The handler may have destroyed the child, so its handle is checked again before descending.
    if (deep && ::IsWindow(child))
      FromHandle(child)->SendMessageToDescendants(message, wParam, lParam, deep, onlyPermanent);
  }
}

// Bits are removed first and then added, so a bit in both masks ends up set: style 5, remove 4,
// add 2 gives 3. FALSE means nothing changed, not that the call failed.
BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
  const DWORD style = GetStyle();
  const DWORD updated = (style & ~remove) | add;
  if (style == updated)
    return FALSE;
  ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, static_cast<LONG>(updated));
  // Some style changes show only once the frame is recalculated, so a caller passes
  // SWP_FRAMECHANGED here. The fixed flags keep size, position, order and activation as they are.
  if (flags)
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
  return TRUE;
}

// Same rules as ModifyStyle, applied to the extended style.
BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags) {
  const DWORD style = GetExStyle();
  const DWORD updated = (style & ~remove) | add;
  if (style == updated)
    return FALSE;
  ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, static_cast<LONG>(updated));
  if (flags)
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
  return TRUE;
}

// Starts at the parent, so a frame asking for its parent frame does not get itself. Windows
// without an attached object are stepped over.
CFrameWnd* CWnd::GetParentFrame() const {
  for (HWND parent = ::GetParent(m_hWnd); parent; parent = ::GetParent(parent)) {
    CWnd* wnd = FromHandlePermanent(parent);
    if (wnd && wnd->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
      return static_cast<CFrameWnd*>(wnd);
  }
  return nullptr;
}

// Begins with this window if it is a frame and keeps replacing it with the next frame outwards, so
// the outermost wins. Null when no frame is found.
CFrameWnd* CWnd::GetTopLevelFrame() const {
  CFrameWnd* frame = nullptr;
  if (CWnd* self = FromHandlePermanent(m_hWnd); self && self->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
    frame = static_cast<CFrameWnd*>(self);
  for (CFrameWnd* parent = GetParentFrame(); parent; parent = parent->GetParentFrame())
    frame = parent;
  return frame;
}

CWnd* CWnd::GetTopLevelParent() const {
  return FromHandle(::GetAncestor(m_hWnd, GA_ROOT));
}

// An owner set with SetOwner takes precedence over the parent. It is kept only in this object; the
// system's owner relation is not changed.
CWnd* CWnd::GetOwner() const {
  return m_hWndOwner ? FromHandle(m_hWndOwner) : GetParent();
}

void CWnd::SetOwner(CWnd* owner) {
  m_hWndOwner = AfxHwndOf(owner);
}

CWnd* CWnd::SetParent(CWnd* parent) {
  return FromHandle(::SetParent(m_hWnd, AfxHwndOf(parent)));
}

BOOL CWnd::IsChild(const CWnd* window) const {
  return ::IsChild(m_hWnd, AfxHwndOf(window));
}

// A null insertAfter is the same value as HWND_TOP, so the window rises to the top unless
// SWP_NOZORDER is among the flags.
BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int width, int height, UINT flags) {
  return ::SetWindowPos(m_hWnd, insertAfter ? insertAfter->m_hWnd : nullptr, x, y, width, height,
                        flags);
}

void CWnd::ClientToScreen(RECT* rect) const {
  POINT corners[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
  ::MapWindowPoints(m_hWnd, nullptr, corners, 2);
  *rect = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

void CWnd::ScreenToClient(RECT* rect) const {
  POINT corners[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
  ::MapWindowPoints(nullptr, m_hWnd, corners, 2);
  *rect = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

// The extra unit is for the terminator, which GetWindowTextW counts in its size limit. The buffer
// is then cut to what was copied, since the reported length may be larger than the text.
void CWnd::GetWindowText(CString& text) const {
  const int length = ::GetWindowTextLengthW(m_hWnd);
  std::u16string buffer(static_cast<std::size_t>(length) + 1, u'\0');
  const int copied = ::GetWindowTextW(m_hWnd, buffer.data(), length + 1);
  buffer.resize(static_cast<std::size_t>(std::max(0, copied)));
  text = CString(std::move(buffer));
}

// A missing control empties the text and returns 0, the same as a control with no text.
int CWnd::GetDlgItemText(int id, CString& text) const {
  CWnd* item = GetDlgItem(id);
  if (!item) {
    text.Empty();
    return 0;
  }
  item->GetWindowText(text);
  return text.GetLength();
}

// The flag decides how the bits are read: 0xFFFFFFFF is written as -1 when signed and as
// 4294967295 otherwise.
void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned) {
  CString text;
  if (isSigned)
    text.Format(u"%d", static_cast<int>(value));
  else
    text.Format(u"%u", value);
  SetDlgItemText(id, text);
}

// Accepts only a whole number: after trimming, every character must be a digit, apart from one
// leading minus when signed. Failure returns 0, so a caller needs translated to tell it from a
// real zero.
UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const {
  CString text;
  GetDlgItemText(id, text);
  text.Trim();
  bool ok = !text.IsEmpty();
  long long value = 0;
  int index = 0;
  bool negative = false;
  if (ok && isSigned && text[0] == u'-') {
    negative = true;
    ++index;
  }
  // Catches a lone minus sign as well as empty text.
  if (index >= text.GetLength())
    ok = false;
  for (; ok && index < text.GetLength(); ++index) {
    const char16_t unit = text[index];
    // The limit is tested before each multiplication, so value is at most 4294967295 there and
    // grows to no more than 42949672959, well inside 64 bits. The exact range is checked after the
    // loop.
    if (unit < u'0' || unit > u'9' || value > 0xFFFFFFFFLL) {
      ok = false;
      break;
    }
    value = value * 10 + (unit - u'0');
  }
  // Signed values run from -2147483648 to 2147483647, so the negative side is allowed one more;
  // unsigned ones go up to 4294967295.
  if (ok && (isSigned ? value > (negative ? 0x80000000LL : 0x7FFFFFFFLL) : value > 0xFFFFFFFFLL))
    ok = false;
  if (translated)
    *translated = ok ? TRUE : FALSE;
  if (!ok)
    return 0;
  // A negative result comes back as its bit pattern: "-5" returns 0xFFFFFFFB, which the caller
  // casts to int.
  return static_cast<UINT>(negative ? -value : value);
}

void CWnd::CheckDlgButton(int id, UINT check) {
  ::SendMessageW(::GetDlgItem(m_hWnd, id), BM_SETCHECK, check, 0);
}

// Sets every id from first to last, so the ids of a group must be consecutive. A check value
// outside the range clears them all.
void CWnd::CheckRadioButton(int first, int last, int check) {
  for (int id = first; id <= last; ++id)
    CheckDlgButton(id, id == check ? BST_CHECKED : BST_UNCHECKED);
}

UINT CWnd::IsDlgButtonChecked(int id) const {
  return static_cast<UINT>(::SendMessageW(::GetDlgItem(m_hWnd, id), BM_GETCHECK, 0, 0));
}

// Returns the first checked button, or 0 if none is.
int CWnd::GetCheckedRadioButton(int first, int last) const {
  for (int id = first; id <= last; ++id) {
    if (IsDlgButtonChecked(id) == BST_CHECKED)
      return id;
  }
  return 0;
}

// The window keeps using the font's handle but does not own it, so the CFont must live as long as
// the window uses it.
void CWnd::SetFont(CFont* font, BOOL redraw) {
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->m_hObject : nullptr), redraw);
}

// Null when the window reports no font, which means it draws with the system font.
CFont* CWnd::GetFont() const {
  return CFont::FromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
}

BOOL CWnd::RedrawWindow(const RECT* rect, CRgn* region, UINT flags) {
  return ::RedrawWindow(m_hWnd, rect, region ? static_cast<HRGN>(region->m_hObject) : nullptr,
                        flags);
}

// The returned object is a temporary, and dropping it does not release the device context. Pair
// each call with ReleaseDC.
CDC* CWnd::GetDC() {
  return CDC::FromHandle(::GetDC(m_hWnd));
}

int CWnd::ReleaseDC(CDC* dc) {
  if (!dc)
    return 0;
  // The handle is copied first because erasing the entry destroys dc when it is the temporary from
  // GetDC. The caller must not use dc afterwards in that case.
  HDC hdc = dc->m_hDC;
  tlsTemporaries.dcs.erase(hdc);
  return ::ReleaseDC(m_hWnd, hdc);
}

int CWnd::MessageBox(LPCTSTR text, LPCTSTR caption, UINT type) {
  return ::MessageBoxW(m_hWnd, text, caption ? caption : AfxGetAppName(), type);
}

// A child is centred in its parent's client area, in client coordinates, and alternateOwner is
// then ignored. Other windows are centred over the owner, or the desktop without one, in screen
// coordinates. An area starting at 100 and 800 wide puts a 300 wide window at 100 + 250 = 350.
void CWnd::CenterWindow(CWnd* alternateOwner) {
  CRect area;
  HWND owner = alternateOwner ? alternateOwner->m_hWnd : ::GetWindow(m_hWnd, GW_OWNER);
  if (GetStyle() & WS_CHILD)
    ::GetClientRect(::GetParent(m_hWnd), &area);
  else if (owner)
    ::GetWindowRect(owner, &area);
  else
    ::GetWindowRect(::GetDesktopWindow(), &area);
  CRect rect;
  GetWindowRect(&rect);
  ::SetWindowPos(m_hWnd, nullptr, area.left + (area.Width() - rect.Width()) / 2,
                 area.top + (area.Height() - rect.Height()) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// One state object is reused for all children, so its id and control are set anew on each pass. A
// control whose own object handles the update is done; the rest are updated through target.
void CWnd::UpdateDialogControls(CCmdTarget* target, BOOL disableIfNoHandler) {
  CCmdUI state;
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    state.m_pOther = FromHandle(child);
    state.m_nID = static_cast<UINT>(::GetDlgCtrlID(child));
    // Child frames and controls without an id are left alone.
    if (state.m_nID == 0 || state.m_nID == 0xFFFF)
      continue;
    if (CWnd* control = FromHandlePermanent(child);
        control && control->OnCmdMsg(state.m_nID, CN_UPDATE_COMMAND_UI, &state, nullptr))
      continue;
    state.DoUpdate(target, disableIfNoHandler);
  }
}

namespace {

std::mutex classMutex;
// Never freed, because AfxRegisterWndClass hands out pointers into these strings.
std::map<std::u16string, int>& registeredNames() {
  static auto* const names = new std::map<std::u16string, int>;
  return *names;
}

} // namespace

// The name is built from all the parameters, so equal requests share one class and it is
// registered once. Throws a resource exception if registration fails.
LPCTSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon) {
  CString name;
  name.Format(u"Afx:%x:%x:%p:%p:%p",
              static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(AfxGetInstanceHandle())),
              classStyle, cursor, background, icon);
  // Held until the class is registered, so another thread asking for the same name cannot get it
  // before the class exists.
  std::lock_guard lock(classMutex);
  auto [entry, added] = registeredNames().emplace(name.str(), 0);
  if (added) {
    WNDCLASSW windowClass{};
    windowClass.style = classStyle;
    // The class itself uses the default procedure; AfxWndProc is installed per window by the
    // creation hook.
    windowClass.lpfnWndProc = &DefWindowProcW;
    windowClass.hInstance = AfxGetInstanceHandle();
    windowClass.hCursor = cursor;
    windowClass.hbrBackground = background;
    windowClass.hIcon = icon;
    windowClass.lpszClassName = entry->first.c_str();
    WNDCLASSW existing{};
    if (!GetClassInfoW(nullptr, windowClass.lpszClassName, &existing) &&
        !RegisterClassW(&windowClass)) {
      // The entry is removed before throwing, so that a later call tries again instead of
      // returning the name of a class that does not exist.
      registeredNames().erase(entry);
      AfxThrowResourceException();
    }
  }
  // Map entries do not move when others are added, so the pointer stays valid for the life of the
  // process.
  return entry->first.c_str();
}

// A class already registered under the name counts as success, and its settings are not compared
// with the ones passed.
BOOL AfxRegisterClass(WNDCLASSW* windowClass) {
  if (!windowClass)
    return FALSE;
  WNDCLASSW existing{};
  if (GetClassInfoW(windowClass->hInstance, windowClass->lpszClassName, &existing))
    return TRUE;
  return RegisterClassW(windowClass) != 0 ? TRUE : FALSE;
}

// GDI objects.
IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CPalette, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)

CGdiObject::~CGdiObject() {
  DeleteObject();
}

// The Create and Load methods end here, so a failed creation arrives as null and becomes FALSE.
// The object must be empty beforehand: call DeleteObject or Detach before creating again.
BOOL CGdiObject::Attach(HGDIOBJ object) {
  if (!object || m_hObject)
    return FALSE;
  m_hObject = object;
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ object = m_hObject;
  m_hObject = nullptr;
  return object;
}

// The handle is forgotten even if the system refuses to delete it, so a second call does nothing
// and returns FALSE.
BOOL CGdiObject::DeleteObject() {
  if (!m_hObject)
    return FALSE;
  const BOOL deleted = ::DeleteObject(m_hObject);
  m_hObject = nullptr;
  return deleted;
}

BOOL CGdiObject::CreateStockObject(int index) {
  return Attach(::GetStockObject(index));
}

BOOL CPen::CreatePen(int style, int width, COLORREF color) {
  return Attach(::CreatePen(style, width, color));
}

BOOL CBrush::CreateSolidBrush(COLORREF color) {
  return Attach(::CreateSolidBrush(color));
}

BOOL CBrush::CreateSysColorBrush(int index) {
  return Attach(::GetSysColorBrush(index));
}

namespace {

// Returns this thread's cached object for a handle, made as the class asked for. If the cached one
// is of another class, as when SelectStockObject made a plain CGdiObject for a pen, it is
// replaced, and pointers to the old one dangle.
template <class Object>
Object* temporaryObject(HGDIOBJ handle) {
  if (!handle)
    return nullptr;
  auto& entry = tlsTemporaries.objects[handle];
  if (!entry || !dynamic_cast<Object*>(entry.get())) {
    auto object = std::make_unique<Object>();
    object->m_hObject = handle;
    // Without this, destroying the replaced object would delete the handle its successor now
    // stands for.
    if (entry)
      entry->m_hObject = nullptr;
    entry = std::move(object);
  }
  return static_cast<Object*>(entry.get());
}

} // namespace

CBrush* CBrush::FromHandle(HBRUSH brush) {
  return temporaryObject<CBrush>(brush);
}

BOOL CFont::CreateFontIndirect(const LOGFONTW* logFont) {
  return Attach(::CreateFontIndirectW(logFont));
}

// The size is in tenths of a point and an inch has 72 points, hence 720. At 96 dots per inch, 90
// gives 90 * 96 / 720 = 12. The minus sign asks for character height rather than cell height.
BOOL CFont::CreatePointFont(int pointSize10, LPCTSTR faceName, CDC* dc) {
  LOGFONTW logFont{};
  const int dpi = dc ? dc->GetDeviceCaps(LOGPIXELSY) : 96;
  logFont.lfHeight = -MulDiv(pointSize10, dpi, 720);
  logFont.lfCharSet = 1; // DEFAULT_CHARSET
  const std::u16string face(faceName ? faceName : u"");
  // The name field holds 32 units. Copying at most 31 into the zeroed structure keeps the
  // terminator, and a longer name is cut.
  std::copy_n(face.data(), std::min<std::size_t>(face.size(), 31), logFont.lfFaceName);
  return CreateFontIndirect(&logFont);
}

CFont* CFont::FromHandle(HFONT font) {
  return temporaryObject<CFont>(font);
}

BOOL CBitmap::LoadBitmap(UINT id) {
  return Attach(::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id)));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
  return Attach(::CreateCompatibleBitmap(dc ? dc->m_hAttribDC : nullptr, width, height));
}

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel,
                           const void* bits) {
  return Attach(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
}

CSize CBitmap::GetBitmapDimension() const {
  BITMAP description{};
  if (!GetBitmap(&description))
    return {};
  return {description.bmWidth, description.bmHeight};
}

BOOL CPalette::CreatePalette(const LOGPALETTE* palette) {
  return Attach(::CreatePalette(palette));
}

BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom) {
  return Attach(::CreateRectRgn(left, top, right, bottom));
}

BOOL CRgn::CreateRectRgnIndirect(const RECT* rect) {
  return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : FALSE;
}

// Device contexts.
IMPLEMENT_DYNAMIC(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

CDC::~CDC() {
  // Only contexts made by CreateCompatibleDC are owned. Borrowed ones must be given back by
  // whoever got them.
  if (m_owned && m_hDC)
    ::DeleteDC(m_hDC);
}

CDC* CDC::FromHandle(HDC hdc) {
  if (!hdc)
    return nullptr;
  auto& entry = tlsTemporaries.dcs[hdc];
  if (!entry) {
    entry = std::make_unique<CDC>();
    entry->m_hDC = entry->m_hAttribDC = hdc;
  }
  return entry.get();
}

BOOL CDC::Attach(HDC hdc) {
  if (!hdc || m_hDC)
    return FALSE;
  m_hDC = m_hAttribDC = hdc;
  return TRUE;
}

// Ownership goes with the handle: the destructor will no longer delete it, so the caller must.
HDC CDC::Detach() {
  HDC hdc = m_hDC;
  m_hDC = m_hAttribDC = nullptr;
  m_owned = false;
  return hdc;
}

BOOL CDC::CreateCompatibleDC(CDC* dc) {
  HDC hdc = ::CreateCompatibleDC(dc ? dc->m_hDC : nullptr);
  if (!hdc || !Attach(hdc))
    return FALSE;
  m_owned = true;
  return TRUE;
}

// Detaching first leaves the object empty, so the destructor cannot delete the context a second
// time. This deletes the context even when it was only attached.
BOOL CDC::DeleteDC() {
  if (!m_hDC)
    return FALSE;
  const BOOL deleted = ::DeleteDC(Detach());
  return deleted;
}

CWnd* CDC::GetWindow() const {
  return CWnd::FromHandle(::WindowFromDC(m_hDC));
}

CGdiObject* CDC::SelectStockObject(int index) {
  HGDIOBJ previous = ::SelectObject(m_hDC, ::GetStockObject(index));
  return temporaryObject<CGdiObject>(previous);
}

// The previous object comes back as a temporary, meant for selecting it again shortly. It may be
// gone after the next idle pass, so keep the handle for anything longer. The overloads below work
// the same way.
CPen* CDC::SelectObject(CPen* pen) {
  return temporaryObject<CPen>(::SelectObject(m_hDC, pen ? pen->m_hObject : nullptr));
}

CBrush* CDC::SelectObject(CBrush* brush) {
  return temporaryObject<CBrush>(::SelectObject(m_hDC, brush ? brush->m_hObject : nullptr));
}

CFont* CDC::SelectObject(CFont* font) {
  return temporaryObject<CFont>(::SelectObject(m_hDC, font ? font->m_hObject : nullptr));
}

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
  return temporaryObject<CBitmap>(::SelectObject(m_hDC, bitmap ? bitmap->m_hObject : nullptr));
}

CPalette* CDC::SelectPalette(CPalette* palette, BOOL) {
  return temporaryObject<CPalette>(::SelectObject(m_hDC, palette ? palette->m_hObject : nullptr));
}

CPoint CDC::SetWindowOrg(int x, int y) {
  POINT previous{};
  ::SetWindowOrgEx(m_hDC, x, y, &previous);
  return previous;
}

CPoint CDC::MoveTo(int x, int y) {
  POINT previous{};
  ::MoveToEx(m_hDC, x, y, &previous);
  return previous;
}

void CDC::FillSolidRect(const RECT* rect, COLORREF color) {
  HBRUSH brush = ::CreateSolidBrush(color);
  ::FillRect(m_hDC, rect, brush);
  ::DeleteObject(brush);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
  const RECT rect{x, y, x + cx, y + cy};
  FillSolidRect(&rect, color);
}

// The right and bottom edges own the shared corners. For a 10 by 5 rect at 0, 0 the top line is 9
// wide and the left one 4 high, while the right line is 5 high at x 9 and the bottom one 10 wide
// at y 4.
void CDC::Draw3dRect(const RECT* rect, COLORREF topLeft, COLORREF bottomRight) {
  const int width = rect->right - rect->left;
  const int height = rect->bottom - rect->top;
  FillSolidRect(rect->left, rect->top, width - 1, 1, topLeft);
  FillSolidRect(rect->left, rect->top, 1, height - 1, topLeft);
  FillSolidRect(rect->right - 1, rect->top, 1, height, bottomRight);
  FillSolidRect(rect->left, rect->bottom - 1, width, 1, bottomRight);
}

CSize CDC::GetTextExtent(const CString& text) const {
  SIZE size{};
  ::GetTextExtentPoint32W(m_hAttribDC, text, text.GetLength(), &size);
  return size;
}

// Needs a real window, unlike the two classes below. BeginPaint fills m_ps, which EndPaint takes
// back, so the object must span the whole painting.
CPaintDC::CPaintDC(CWnd* window) : m_hWnd(window->m_hWnd) {
  Attach(::BeginPaint(m_hWnd, &m_ps));
}

CPaintDC::~CPaintDC() {
  // If BeginPaint gave no context there is nothing to end. EndPaint releases the context, so the
  // object lets go of it first.
  if (m_hDC) {
    Detach();
    ::EndPaint(m_hWnd, &m_ps);
  }
}

// A null window gives a context for the whole screen.
CClientDC::CClientDC(CWnd* window) : m_hWnd(window ? window->m_hWnd : nullptr) {
  Attach(::GetDC(m_hWnd));
}

CClientDC::~CClientDC() {
  // Detach empties the object and passes its handle on in one step, so the base destructor finds
  // nothing left.
  if (m_hDC)
    ::ReleaseDC(m_hWnd, Detach());
}

// Covers the whole window including its frame and title bar, with the origin at the window's
// corner instead of the client area's.
CWindowDC::CWindowDC(CWnd* window) : m_hWnd(window ? window->m_hWnd : nullptr) {
  Attach(::GetWindowDC(m_hWnd));
}

CWindowDC::~CWindowDC() {
  if (m_hDC)
    ::ReleaseDC(m_hWnd, Detach());
}

// Menus.
IMPLEMENT_DYNAMIC(CMenu, CObject)

CMenu::~CMenu() {
  // A menu object owns its menu unless the menu was detached or is a temporary's.
  DestroyMenu();
}

// The temporary does not own its menu: the handle is nulled when the maps are cleared, before
// ~CMenu could destroy it. Calling DestroyMenu on it does destroy the menu.
CMenu* CMenu::FromHandle(HMENU menu) {
  if (!menu)
    return nullptr;
  auto& entry = tlsTemporaries.menus[menu];
  if (!entry) {
    entry = std::make_unique<CMenu>();
    entry->m_hMenu = menu;
  }
  return entry.get();
}

BOOL CMenu::Attach(HMENU menu) {
  if (!menu || m_hMenu)
    return FALSE;
  m_hMenu = menu;
  return TRUE;
}

HMENU CMenu::Detach() {
  HMENU menu = m_hMenu;
  m_hMenu = nullptr;
  return menu;
}

BOOL CMenu::CreateMenu() {
  return Attach(::CreateMenu());
}

BOOL CMenu::CreatePopupMenu() {
  return Attach(::CreatePopupMenu());
}

BOOL CMenu::LoadMenu(UINT id) {
  return Attach(::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id)));
}

// The object is emptied before the call, so it holds no stale handle even if the system call
// fails. Submenus are destroyed with their menu.
BOOL CMenu::DestroyMenu() {
  if (!m_hMenu)
    return FALSE;
  return ::DestroyMenu(Detach());
}

// The result is a temporary and the submenu still belongs to this menu, so callers should not
// destroy it.
CMenu* CMenu::GetSubMenu(int position) const {
  return FromHandle(::GetSubMenu(m_hMenu, position));
}

// The buffer includes the terminator, so text beyond 511 units is cut. A missing item gives length
// 0 and empty text.
int CMenu::GetMenuString(UINT id, CString& text, UINT flags) const {
  char16_t buffer[512];
  const int length = ::GetMenuStringW(m_hMenu, id, buffer, 512, flags);
  text = CString(buffer, length);
  return length;
}

// With TPM_RETURNCMD among the flags the result is the id of the chosen item, or 0 for none,
// rather than a plain success value.
BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* rect) {
  return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, AfxHwndOf(owner), rect);
}
