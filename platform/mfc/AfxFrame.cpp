// Frames: the single frame, the MDI frame with its client, and the MDI child.

#include "platform/mfc/AfxWin.h"

#include "platform/mfc/internal/AfxInternal.h"
#include "platform/mfc/internal/AfxPreview.h"
#include "platform/user/widgets/WidgetBinding.h"

// Implements the frame windows that surround an application's views and documents. Creating a
// frame runs OnCreate, which lets OnCreateClient make the view or the MDI client and then fits it
// with RecalcLayout; InitialUpdateFrame later sends the first update and can show the frame.
// Commands travel from the active view or MDI child outward to the frame and then the application.
// Idle updates keep titles and control states current. A frame deletes itself once its window is
// gone, so it must be made with new.
IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)
IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_SETFOCUS()
ON_WM_ACTIVATE()
ON_WM_INITMENUPOPUP()
ON_WM_DROPFILES()
ON_WM_ERASEBKGND()
ON_MESSAGE(WM_IDLEUPDATECMDUI, &CFrameWnd::OnIdleUpdateCmdUIMessage)
ON_MESSAGE(WM_SETMESSAGESTRING, &CFrameWnd::OnSetMessageString)
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd() {
  if (m_hMenuDefault && !m_hWnd)
    ::DestroyMenu(m_hMenuDefault);
  if (m_hAccelTable)
    ::DestroyAcceleratorTable(m_hAccelTable);
}

// The icon of the registered class comes from m_nIDResource, which is why LoadFrame stores the id
// before it calls Create.
BOOL CFrameWnd::PreCreateWindow(CREATESTRUCTW& cs) {
  if (!cs.lpszClass)
    cs.lpszClass = AfxRegisterWndClass(
        CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW), ::GetSysColorBrush(COLOR_WINDOW),
        m_nIDResource ? AfxGetApp()->LoadIcon(m_nIDResource) : nullptr);
  return TRUE;
}

BOOL CFrameWnd::Create(LPCTSTR className, LPCTSTR title, DWORD style, const RECT& rect,
                       CWnd* parent, LPCTSTR menuName, DWORD exStyle, CCreateContext* context) {
  HMENU menu = nullptr;
  // A child window has no menu bar: Windows reads the menu argument of a child as its control id,
  // so no menu is loaded for one.
  if (menuName && !(style & WS_CHILD)) {
    menu = ::LoadMenuW(AfxGetResourceHandle(), menuName);
    m_hMenuDefault = menu;
  }
  m_strTitle = title ? title : u"";
  CRect area(rect);
  if (area.left == CW_USEDEFAULT) {
    // The default place: three quarters of the screen, a little in from its corner.
    CRect screen;
    ::GetWindowRect(::GetDesktopWindow(), &screen);
    // On a screen of 1920 by 1080 this gives (40, 40) to (1480, 850), a window of 1440 by 810.
    area = CRect(screen.left + 40, screen.top + 40, screen.left + 40 + screen.Width() * 3 / 4,
                 screen.top + 40 + screen.Height() * 3 / 4);
  }
  // Visible only once the frame is whole.
  const DWORD visible = style & WS_VISIBLE;
  // FWS_ADDTOTITLE shares the style word but is meant for the frame, not the window; it is taken
  // out here and kept in m_dwFrameStyle for the title updates.
  if (!CreateEx(exStyle, className, title, style & ~(WS_VISIBLE | FWS_ADDTOTITLE), area.left,
                area.top, area.Width(), area.Height(), AfxHwndOf(parent), menu, context)) {
    if (menu)
      ::DestroyMenu(menu);
    m_hMenuDefault = nullptr;
    return FALSE;
  }
  m_dwFrameStyle = style & FWS_ADDTOTITLE;
  if (visible)
    ShowWindow(SW_SHOW);
  return TRUE;
}

// One id names the title string, the menu, the accelerator table and the icon. A menu or
// accelerator table that does not exist is no error: the frame simply goes without it.
BOOL CFrameWnd::LoadFrame(UINT id, DWORD style, CWnd* parent, CCreateContext* context) {
  m_nIDResource = id;
  CString title;
  title.LoadString(id);
  // The string may hold several parts divided by line feeds, and the first is the window title:
  // "Editor\nSheet" gives "Editor".
  const int newline = title.Find(u'\n');
  if (newline >= 0)
    title = title.Left(newline);
  if (!Create(nullptr, title, style, CRect(CW_USEDEFAULT, 0, 0, 0), parent,
              lumdex::user::findMenu(id).empty() ? nullptr : MAKEINTRESOURCEW(id), 0, context))
    return FALSE;
  m_dwFrameStyle = style & FWS_ADDTOTITLE;
  m_hAccelTable = lumdex::user::findAccelerators(id).empty()
                      ? nullptr
                      : ::LoadAcceleratorsW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id));
  // With a context the first update is left to the caller, as OnWindowNew does through
  // InitialUpdateFrame; without one it has to be sent here.
  if (!context)
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
  return TRUE;
}

// Runs inside the CreateEx call of Create. Returning -1 makes Windows abandon the window, so a
// failed view or MDI client makes Create fail too.
int CFrameWnd::OnCreate(LPCREATESTRUCTW createStruct) {
  auto* context = static_cast<CCreateContext*>(createStruct->lpCreateParams);
  if (!OnCreateClient(createStruct, context))
    return -1;
  RecalcLayout();
  return 0;
}

// A frame without a view class to create is still valid; it starts with an empty client area.
BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCTW, CCreateContext* context) {
  if (context && context->m_pNewViewClass)
    return CreateView(context, AFX_IDW_PANE_FIRST) != nullptr;
  return TRUE;
}

// The view is made with no size because the RecalcLayout that follows in OnCreate places it.
// RecalcLayout finds it by its control id, so a view meant to fill the frame needs
// AFX_IDW_PANE_FIRST.
CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id) {
  CObject* object = context->m_pNewViewClass->CreateObject();
  auto* view = dynamic_cast<CWnd*>(object);
  // The cast also fails when CreateObject returned null; deleting null does nothing, so both cases
  // can share this exit.
  if (!view) {
    delete object;
    return nullptr;
  }
  if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, id,
                    context)) {
    delete view;
    return nullptr;
  }
  return view;
}

void CFrameWnd::RecalcLayout(BOOL) {
  if (m_bInRecalcLayout || !m_hWnd)
    return;
  // Moving the pane can send messages that ask for a layout again; the flag turns such nested
  // calls away.
  m_bInRecalcLayout = TRUE;
  CRect client;
  GetClientRect(&client);
  if (HWND pane = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST))
    ::SetWindowPos(pane, nullptr, client.left, client.top, client.Width(), client.Height(),
                   SWP_NOZORDER | SWP_NOACTIVATE);
  m_bInRecalcLayout = FALSE;
}

void CFrameWnd::OnSize(UINT type, int, int) {
  Default();
  // A minimized frame has no client area worth dividing, so the pane keeps its size until the
  // frame is restored.
  if (type != SIZE_MINIMIZED)
    RecalcLayout();
}

void CFrameWnd::SetActiveView(CView* view, BOOL notify) {
  CView* old = m_pViewActive;
  if (view == old)
    return;
  // The new view is stored before either view is told, so a handler that asks the frame for its
  // active document already gets the new one. Passing the view that is active already does
  // nothing, whatever notify says.
  m_pViewActive = view;
  if (notify && old)
    old->OnActivateView(FALSE, view, old);
  if (notify && view) {
    view->OnActivateView(TRUE, view, old);
    // A hidden frame must not pull the keyboard focus away from the window the user is working in.
    if (::IsWindowVisible(m_hWnd))
      view->SetFocus();
  }
}

CDocument* CFrameWnd::GetActiveDocument() {
  return m_pViewActive ? m_pViewActive->GetDocument() : nullptr;
}

void CFrameWnd::ActivateFrame(int command) {
  // -1 leaves the choice to the frame: an iconic one is restored, a visible one keeps its state,
  // and a hidden one is shown at its normal size.
  if (command == -1)
    command = IsIconic() ? SW_RESTORE : (IsWindowVisible() ? SW_SHOW : SW_SHOWNORMAL);
  ShowWindow(command);
  BringWindowToTop();
}

void CFrameWnd::InitialUpdateFrame(CDocument* document, BOOL makeVisible) {
  CView* view = m_pViewActive;
  // Without an active view the first pane is taken, provided it is a view; the cast gives null for
  // another kind of window.
  if (!view) {
    if (auto* pane =
            dynamic_cast<CView*>(FromHandlePermanent(::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST))))
      view = pane;
  }
  // Made active before the initial update and without notice, so that views handling
  // WM_INITIALUPDATE can already ask the frame for its active view and document.
  if (view)
    SetActiveView(view, FALSE);
  SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
  if (makeVisible) {
    ActivateFrame();
    if (view)
      SetActiveView(view);
  }
  (void)document;
  OnUpdateFrameTitle(TRUE);
}

// With the frame title "Editor" and the document "Plan" the caption becomes "Editor - Plan". A
// null or empty name leaves the frame title alone, and an empty frame title leaves the document
// name alone.
void CFrameWnd::UpdateFrameTitleForDocument(LPCTSTR documentName) {
  CString title = m_strTitle;
  if (documentName && *documentName)
    title = m_strTitle.IsEmpty() ? CString(documentName) : m_strTitle + u" - " + documentName;
  CString current;
  GetWindowText(current);
  // This runs on every idle update, so the caption is set only on a real change; otherwise it
  // would be redrawn again and again.
  if (current != title)
    SetWindowText(title);
}

void CFrameWnd::OnUpdateFrameTitle(BOOL addToTitle) {
  if (!(m_dwFrameStyle & FWS_ADDTOTITLE))
    return;
  CDocument* document = GetActiveDocument();
  UpdateFrameTitleForDocument(addToTitle && document ? document->GetTitle().GetString() : nullptr);
}

void CFrameWnd::OnIdleUpdateCmdUI() {
  OnUpdateFrameTitle(TRUE);
  SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
  // A menu of the menu bar left open shows its items' states as they are now.
  lumdex::widgets::updateOpenMenus(m_hWnd);
}

LRESULT CFrameWnd::OnIdleUpdateCmdUIMessage(WPARAM, LPARAM) {
  return 0;
}

LRESULT CFrameWnd::OnSetMessageString(WPARAM, LPARAM) {
  return 0;
}

// Keeps the part before the line feed, so "Open a file\nOpen" gives "Open a file". The message is
// left empty when there is no string for the id.
void CFrameWnd::GetMessageString(UINT id, CString& message) const {
  message.Empty();
  if (!message.LoadString(id))
    return;
  const int end = message.Find(u'\n');
  if (end >= 0)
    message = message.Left(end);
}

BOOL CFrameWnd::OnEraseBkgnd(CDC*) {
  // The view covers the client area.
  return ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST) ? TRUE : static_cast<BOOL>(Default());
}

BOOL CFrameWnd::PreTranslateMessage(MSG* msg) {
  // A key found in the table has been turned into a command, and TRUE keeps it from being
  // dispatched as an ordinary key as well.
  if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && m_hAccelTable &&
      ::TranslateAcceleratorW(m_hWnd, m_hAccelTable, msg))
    return TRUE;
  return CWnd::PreTranslateMessage(msg);
}

BOOL CFrameWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  // The active view (and through it its document and template), the frame, then the
  // application for the top frame.
  if (CView* view = m_pViewActive; view && view->OnCmdMsg(id, code, extra, handlerInfo))
    return TRUE;
  if (CWnd::OnCmdMsg(id, code, extra, handlerInfo))
    return TRUE;
  // An MDI child has a parent frame and stops here. Its commands reach the application through the
  // MDI frame, after that frame has had its own turn.
  if (!GetParentFrame()) {
    if (CWinApp* app = AfxGetApp(); app && app->OnCmdMsg(id, code, extra, handlerInfo))
      return TRUE;
  }
  return FALSE;
}

void CFrameWnd::OnSetFocus(CWnd* oldWindow) {
  // The frame takes no keyboard input for itself; focus given to it goes on to the active view.
  if (m_pViewActive && m_pViewActive->m_hWnd)
    m_pViewActive->SetFocus();
  else
    CWnd::OnSetFocus(oldWindow);
}

void CFrameWnd::OnActivate(UINT state, CWnd* other, BOOL minimized) {
  // The default handling may set the focus to the frame itself, so it has to come before the view
  // is given the focus.
  Default();
  (void)other;
  if (state != WA_INACTIVE && !minimized && m_pViewActive && m_pViewActive->m_hWnd)
    m_pViewActive->SetFocus();
}

// Brings each item's state up to date just before the popup shows, asking the handlers along the
// route of OnCmdMsg.
void CFrameWnd::OnInitMenuPopup(CMenu* popup, UINT, BOOL systemMenu) {
  if (systemMenu || !popup)
    return;
  CCmdUI state;
  state.m_hMenu = popup->m_hMenu;
  state.m_pMenu = popup;
  int count = ::GetMenuItemCount(popup->m_hMenu);
  for (int index = 0; index < count; ++index) {
    const UINT id = ::GetMenuItemID(popup->m_hMenu, index);
    // 0 is the id of a separator and -1 that of an item that opens a submenu; neither is a command
    // to update.
    if (id == 0 || id == static_cast<UINT>(-1))
      continue;
    state.m_nIndex = static_cast<UINT>(index);
    state.m_nID = id;
    // With m_bAutoMenuEnable an item nobody handles is greyed. Ids from 0xF000 up are left out, as
    // the system commands lie there.
    state.DoUpdate(this, m_bAutoMenuEnable && id < 0xF000);
    // An update that changed the menu (the recent-file list) moves the walk with it.
    const int newCount = ::GetMenuItemCount(popup->m_hMenu);
    // If the item at index 3 of 10 is replaced by four entries, the count becomes 13 and index
    // moves to 6, so the loop goes on at 7, behind the new entries. Without this the inserted
    // items would be updated as well.
    index += newCount - count;
    count = newCount;
  }
}

void CFrameWnd::OnDropFiles(HDROP drop) {
  SetActiveWindow();
  // The index 0xFFFFFFFF asks for the number of dropped files instead of a name.
  const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0);
  CWinApp* app = AfxGetApp();
  for (UINT i = 0; i < count && app; ++i) {
    const UINT length = ::DragQueryFileW(drop, i, nullptr, 0);
    // The reported length leaves out the closing null, so the buffer is one character longer and
    // is cut back after the call.
    std::u16string path(length + 1, u'\0');
    ::DragQueryFileW(drop, i, path.data(), length + 1);
    path.resize(length);
    app->OpenDocumentFile(path.c_str());
  }
  ::DragFinish(drop);
}

void CFrameWnd::OnClose() {
  CWinApp* app = AfxGetApp();
  if (app && app->m_pMainWnd == this) {
    // The main window: every document is asked to save, then all close.
    if (!app->SaveAllModified())
      return;
    app->CloseAllDocuments(FALSE);
    if (!m_hWnd)
      return;
    DestroyWindow();
    return;
  }
  // CanCloseFrame may ask the user to save, and a refusal leaves the frame open.
  if (CDocument* document = GetActiveDocument()) {
    if (!document->CanCloseFrame(this))
      return;
    // The last frame of its document closes the document.
    int frames = 0;
    // Counts the document's views that sit in other frames. With two windows on one document,
    // closing the first finds 1 and destroys just that window; closing the second finds 0 and
    // closes the document.
    POSITION position = document->GetFirstViewPosition();
    while (position) {
      CView* view = document->GetNextView(position);
      if (view && view->GetParentFrame() != this)
        ++frames;
    }
    if (frames == 0) {
      // The document takes over the closing from here, so the frame does not call DestroyWindow
      // itself.
      document->OnCloseDocument();
      return;
    }
  }
  DestroyWindow();
}

void CFrameWnd::OnDestroy() {
  // A preview ends before the view it shows goes.
  if (m_pPreviewView)
    m_pPreviewView->Close();
  Default();
}

// The last step of a window's life. The application's pointer is cleared before the object goes,
// and the end of the main window ends the message loop. No member may be touched after the delete.
void CFrameWnd::PostNcDestroy() {
  CWinApp* app = AfxGetApp();
  if (app && app->m_pMainWnd == this) {
    app->m_pMainWnd = nullptr;
    ::PostQuitMessage(0);
  }
  delete this;
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* cmdUI) {
  cmdUI->ContinueRouting();
}

// The MDI frame.
BEGIN_MESSAGE_MAP(CMDIFrameWnd, CFrameWnd)
ON_COMMAND(ID_WINDOW_NEW, &CMDIFrameWnd::OnWindowNew)
ON_UPDATE_COMMAND_UI(ID_WINDOW_NEW, &CMDIFrameWnd::OnUpdateWindowNew)
END_MESSAGE_MAP()

BOOL CMDIFrameWnd::LoadFrame(UINT id, DWORD style, CWnd* parent, CCreateContext* context) {
  if (!CFrameWnd::LoadFrame(id, style, parent, context))
    return FALSE;
  return TRUE;
}

// The MDI client takes the place of the view pane; the views belong to the child frames, so the
// context is not used. A null client makes OnCreate fail.
BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCTW, CCreateContext*) {
  m_hWndMDIClient = lumdex::mfc::createMdiClient(m_hWnd);
  return m_hWndMDIClient != nullptr;
}

void CMDIFrameWnd::RecalcLayout(BOOL) {
  if (m_bInRecalcLayout || !m_hWnd)
    return;
  m_bInRecalcLayout = TRUE;
  CRect client;
  GetClientRect(&client);
  if (m_hWndMDIClient)
    ::SetWindowPos(m_hWndMDIClient, nullptr, client.left, client.top, client.Width(),
                   client.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  m_bInRecalcLayout = FALSE;
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* maximized) const {
  if (!m_hWndMDIClient)
    return nullptr;
  HWND active = reinterpret_cast<HWND>(
      ::SendMessageW(m_hWndMDIClient, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(maximized)));
  // Gives null when no child is active, and also when the active window has no CMDIChildWnd
  // object.
  return dynamic_cast<CMDIChildWnd*>(FromHandlePermanent(active));
}

void CMDIFrameWnd::MDIActivate(CWnd* window) {
  if (m_hWndMDIClient && window)
    ::SendMessageW(m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window->m_hWnd), 0);
}

void CMDIFrameWnd::MDINext() {
  if (m_hWndMDIClient)
    ::SendMessageW(m_hWndMDIClient, lumdex::mfc::kMdiNext, 0, 0);
}

// Falls back to the MDI frame itself, so a caller gets a frame even when no child is open.
CFrameWnd* CMDIFrameWnd::GetActiveFrame() {
  CMDIChildWnd* child = MDIGetActive();
  return child ? static_cast<CFrameWnd*>(child) : this;
}

CDocument* CMDIFrameWnd::GetActiveDocument() {
  CMDIChildWnd* child = MDIGetActive();
  return child ? child->GetActiveDocument() : nullptr;
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  // The active child comes first, and with it its view and document, so a document can handle a
  // command before the main frame does.
  if (CMDIChildWnd* child = MDIGetActive(); child && child->OnCmdMsg(id, code, extra, handlerInfo))
    return TRUE;
  return CFrameWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

BOOL CMDIFrameWnd::PreTranslateMessage(MSG* msg) {
  if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST) {
    // The active document's template's keys first.
    if (CMDIChildWnd* child = MDIGetActive()) {
      if (CDocument* document = child->GetActiveDocument()) {
        // The keys are translated for the main frame's window, not the child's: the command
        // arrives at the main frame, and OnCmdMsg then routes it to the active child.
        if (CDocTemplate* docTemplate = document->GetDocTemplate();
            docTemplate && docTemplate->m_hAccelTable &&
            ::TranslateAcceleratorW(m_hWnd, docTemplate->m_hAccelTable, msg))
          return TRUE;
      }
    }
  }
  return CFrameWnd::PreTranslateMessage(msg);
}

void CMDIFrameWnd::OnUpdateFrameTitle(BOOL addToTitle) {
  if (!(m_dwFrameStyle & FWS_ADDTOTITLE))
    return;
  CMDIChildWnd* child = MDIGetActive();
  CDocument* document = child ? child->GetActiveDocument() : nullptr;
  UpdateFrameTitleForDocument(addToTitle && document ? document->GetTitle().GetString() : nullptr);
}

void CMDIFrameWnd::OnUpdateFrameMenu(HMENU menuAlt) {
  // Null stands for the frame's own menu, which comes back when no child is left. Comparing first
  // spares the menu bar a needless redraw.
  HMENU wanted = menuAlt ? menuAlt : m_hMenuDefault;
  if (::GetMenu(m_hWnd) != wanted)
    ::SetMenu(m_hWnd, wanted);
}

void CMDIFrameWnd::OnWindowNew() {
  CMDIChildWnd* active = MDIGetActive();
  CDocument* document = active ? active->GetActiveDocument() : nullptr;
  CDocTemplate* docTemplate = document ? document->GetDocTemplate() : nullptr;
  if (!docTemplate)
    return;
  // Opens a second window on the same document, with the active child passed along as the model;
  // it does nothing without a document that has a template.
  if (CFrameWnd* frame = docTemplate->CreateNewFrame(document, active))
    docTemplate->InitialUpdateFrame(frame, document);
}

void CMDIFrameWnd::OnUpdateWindowNew(CCmdUI* cmdUI) {
  CMDIChildWnd* active = MDIGetActive();
  cmdUI->Enable(active && active->GetActiveDocument());
}

// The MDI child.
BEGIN_MESSAGE_MAP(CMDIChildWnd, CFrameWnd)
ON_WM_MDIACTIVATE()
END_MESSAGE_MAP()

BOOL CMDIChildWnd::PreCreateWindow(CREATESTRUCTW& cs) {
  cs.style |= WS_CHILD;
  cs.dwExStyle |= WS_EX_MDICHILD;
  return CFrameWnd::PreCreateWindow(cs);
}

BOOL CMDIChildWnd::LoadFrame(UINT id, DWORD style, CWnd* parent, CCreateContext* context) {
  m_nIDResource = id;
  // The child needs an MDI frame whose client exists already; without a given parent the
  // application's main window is tried.
  auto* mainFrame = dynamic_cast<CMDIFrameWnd*>(parent ? parent : AfxGetMainWnd());
  if (!mainFrame || !mainFrame->m_hWndMDIClient)
    return FALSE;
  CString title;
  title.LoadString(id);
  // The template's menu is not attached to the child's window; OnMDIActivate puts it on the main
  // frame while this child is active.
  if (context && context->m_pNewDocTemplate)
    m_hMenuShared = context->m_pNewDocTemplate->m_hMenuShared;
  CRect area;
  ::GetClientRect(mainFrame->m_hWndMDIClient, &area);
  // Made hidden whatever the caller asked, because the client decides which window of a tab group
  // shows; ActivateFrame brings it up later.
  if (!Create(nullptr, title, (style | WS_CHILD) & ~WS_VISIBLE, area,
              CWnd::FromHandle(mainFrame->m_hWndMDIClient), nullptr, WS_EX_MDICHILD, context))
    return FALSE;
  m_dwFrameStyle = style & FWS_ADDTOTITLE;
  return TRUE;
}

CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const {
  // The direct parent is the MDI client, and the client's parent is the MDI frame.
  return dynamic_cast<CMDIFrameWnd*>(FromHandlePermanent(::GetParent(::GetParent(m_hWnd))));
}

void CMDIChildWnd::MDIActivate() {
  if (CMDIFrameWnd* frame = GetMDIFrame())
    frame->MDIActivate(this);
}

void CMDIChildWnd::MDIMaximize() {
  ShowWindow(SW_SHOWMAXIMIZED);
}

void CMDIChildWnd::MDIDestroy() {
  DestroyWindow();
}

BOOL CMDIChildWnd::DestroyWindow() {
  return CFrameWnd::DestroyWindow();
}

void CMDIChildWnd::ActivateFrame(int) {
  // Each child shows as a tab: the active one fills the client area.
  ShowWindow(SW_SHOWMAXIMIZED);
  // Goes through the frame to the client's WM_MDIACTIVATE, which puts a new window on the tabs and
  // then calls back into OnMDIActivate.
  MDIActivate();
}

void CMDIChildWnd::OnMDIActivate(BOOL activate, CWnd*, CWnd*) {
  CMDIFrameWnd* frame = GetMDIFrame();
  if (activate) {
    if (frame)
      frame->OnUpdateFrameMenu(m_hMenuShared);
    if (m_pViewActive)
      m_pViewActive->OnActivateView(TRUE, m_pViewActive, m_pViewActive);
  } else if (frame && !frame->MDIGetActive()) {
    // The client records a newly activated child before it tells the old one, so an ordinary
    // switch does not come here. When the active child closes, its record is cleared first and the
    // frame's own menu returns; a child that follows puts up its menu in its own activation.
    frame->OnUpdateFrameMenu(nullptr);
  }
  if (frame)
    frame->OnUpdateFrameTitle(TRUE);
}

void CMDIChildWnd::OnUpdateFrameTitle(BOOL addToTitle) {
  CDocument* document = GetActiveDocument();
  if (addToTitle && document) {
    CString current;
    GetWindowText(current);
    if (current != document->GetTitle()) {
      SetWindowText(document->GetTitle());
      // The tab labels are copies of the window titles, so the client is told to read them again.
      if (HWND client = ::GetParent(m_hWnd))
        ::SendMessageW(client, WM_MDIREFRESHMENU, 0, 0);
    }
  }
  if (CMDIFrameWnd* frame = GetMDIFrame(); frame && frame->MDIGetActive() == this)
    frame->OnUpdateFrameTitle(TRUE);
}
