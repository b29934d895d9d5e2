// Threads, the application, its profile, recent files and command line.

#include "platform/mfc/AfxWin.h"

#include "platform/mfc/controls/AfxCmn.h"
#include "platform/mfc/dialogs/AfxDlgs.h"

#include "platform/mfc/internal/AfxInternal.h"
#include "platform/user/WinResponder.h"
#include "platform/win32/com/WinCom.h"
#include "platform/win32/registry/WinRegistry.h"
#include "platform/win32/text/WinCase.h"
#include "platform/win32/time/WinThreadId.h"

#include <algorithm>
#include <cstring>

namespace {

// Set by the CWinApp constructor and cleared by its destructor. AfxGetApp and AfxGetThread hand it
// out, so both give null before the application object exists.
CWinApp* theApp = nullptr;
// The CWinThread running on the current thread. afxThreadEntry sets it; on other threads, the main
// one included, it stays null and AfxGetThread falls back to theApp.
thread_local CWinThread* tlsThread = nullptr;

// Holds the values File1, File2 and so on, newest first. SaveStdProfileSettings removes the whole
// section before writing, so nothing else can be kept in it.
constexpr const char16_t* kRecentSection = u"Recent File List";

// The framework's hook after the first idle pass (the entry's picture hook).
void (*afterFirstIdle)() = nullptr;

} // namespace

namespace lumdex::mfc {

// Stores one hook, replacing an earlier one. CWinApp::OnIdle runs it once and forgets it; null
// takes a waiting hook away.
void setAfterFirstIdle(void (*hook)()) {
  afterFirstIdle = hook;
}

} // namespace lumdex::mfc

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

CWinThread::CWinThread(AFX_THREADPROC procedure, void* parameter)
    : m_pfnThreadProc(procedure), m_pThreadParams(parameter) {}

// Closing the handle does not stop the thread, it only gives up this object's reference to it. The
// slot is cleared only when the destructor runs on the thread the object stands for; another
// thread's slot cannot be reached from here.
CWinThread::~CWinThread() {
  if (m_hThread)
    CloseHandle(m_hThread);
  if (tlsThread == this)
    tlsThread = nullptr;
}

// Body of each thread made by CWinThread::CreateThread. A worker runs its procedure; an object
// without one runs InitInstance and then the message loop. The result becomes the thread's exit
// code.
DWORD afxThreadEntry(void* parameter) {
  auto* thread = static_cast<CWinThread*>(parameter);
  // The maker stores the handle and id first: the object may go with the thread's end.
  WaitForSingleObject(thread->m_hStarted, INFINITE);
  // The event is needed for this one handover, and CreateThread does not touch it after setting
  // it, so the new thread closes it.
  CloseHandle(thread->m_hStarted);
  thread->m_hStarted = nullptr;
  // Set before any user code runs, so that AfxGetThread and AfxGetMainWnd answer for this thread
  // from the procedure's first line.
  tlsThread = thread;
  // Stays 0 when an exception ends the thread.
  UINT result = 0;
  try {
    // ExitInstance runs once on either path without a procedure: Run calls it on WM_QUIT, and a
    // failed InitInstance leads to it directly.
    if (thread->m_pfnThreadProc)
      result = thread->m_pfnThreadProc(thread->m_pThreadParams);
    else if (thread->InitInstance())
      result = static_cast<UINT>(thread->Run());
    else
      result = static_cast<UINT>(thread->ExitInstance());
  } catch (CException* exception) {
    AfxReportHandlerException("a thread let an exception out", exception);
    // Framework exceptions are thrown as pointers to heap objects, so whoever catches one has to
    // release it.
    exception->Delete();
  } catch (const std::exception& error) {
    AfxReportHandlerException(error.what(), nullptr);
  }
  // m_bAutoDelete is read before the object goes. After the delete, nothing below may use thread;
  // result is a local for that reason.
  if (thread->m_bAutoDelete)
    delete thread;
  // Needed when the object outlives its thread; with m_bAutoDelete the destructor has already
  // cleared the slot.
  tlsThread = nullptr;
  return result;
}

// Both parameters are ignored, so the stack has the default size. TRUE means the thread is
// running; on FALSE the object still belongs to the caller, as AfxBeginThread shows by deleting
// it.
BOOL CWinThread::CreateThread(DWORD, UINT) {
  // The thread starts at once: CREATE_SUSPENDED has no stand-in.
  m_hStarted = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!m_hStarted)
    return FALSE;
  DWORD threadId = 0;
  // The new thread may start before this call returns, but it waits on m_hStarted until the handle
  // and id below are stored.
  HANDLE handle = ::CreateThread(nullptr, 0, &afxThreadEntry, this, 0, &threadId);
  if (!handle) {
    CloseHandle(m_hStarted);
    m_hStarted = nullptr;
    return FALSE;
  }
  m_hThread = handle;
  m_nThreadID = threadId;
  // From here the thread owns the object.
  SetEvent(m_hStarted);
  // With m_bAutoDelete set the object may already be deleted here, so no member may be read after
  // SetEvent.
  return TRUE;
}

// When Run calls this, m_msgCur is the WM_QUIT message, whose wParam is the code given to
// PostQuitMessage.
int CWinThread::ExitInstance() {
  return static_cast<int>(m_msgCur.wParam);
}

// Tells Run whether a message justifies a new round of idle work. WM_PAINT does not, nor does a
// mouse move without movement, which Windows can send when windows change under the pointer. Two
// moves at (10, 20) in a row give TRUE, then FALSE.
BOOL CWinThread::IsIdleMessage(MSG* msg) {
  static thread_local POINT lastPoint{-1, -1};
  if (msg->message == WM_MOUSEMOVE) {
    const POINT point = msg->pt;
    const bool same = point.x == lastPoint.x && point.y == lastPoint.y;
    lastPoint = point;
    return same ? FALSE : TRUE;
  }
  return msg->message != WM_PAINT;
}

// TRUE means a hook consumed the message, and PumpMessage then neither translates nor dispatches
// it.
BOOL CWinThread::PreTranslateMessage(MSG* msg) {
  // From the message's window up to its top-level window, each window's own hook.
  for (HWND window = msg->hwnd; window; window = ::GetParent(window)) {
    if (CWnd* wnd = CWnd::FromHandlePermanent(window); wnd && wnd->PreTranslateMessage(msg))
      return TRUE;
    // The walk ends at the first window that is not a child. For a popup GetParent would give the
    // owner, whose hook must not see the popup's messages.
    if (!(::GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD))
      break;
  }
  return FALSE;
}

// Blocks until a message arrives. FALSE means WM_QUIT, which stays in m_msgCur for ExitInstance to
// read.
BOOL CWinThread::PumpMessage() {
  if (!::GetMessageW(&m_msgCur, nullptr, 0, 0))
    return FALSE;
  if (!PreTranslateMessage(&m_msgCur)) {
    ::TranslateMessage(&m_msgCur);
    ::DispatchMessageW(&m_msgCur);
  }
  return TRUE;
}

// Idle work comes in two passes. Pass 0 refreshes the command state of a visible main frame and
// asks for another pass; pass 1 drops the temporary maps and returns FALSE, which ends the round.
BOOL CWinThread::OnIdle(LONG count) {
  if (count <= 0) {
    if (auto* frame = dynamic_cast<CFrameWnd*>(GetMainWnd());
        frame && frame->m_hWnd && frame->IsWindowVisible())
      frame->OnIdleUpdateCmdUI();
    return TRUE;
  }
  AfxDeleteTempMaps();
  return FALSE;
}

// Alternates between idle passes while the queue is empty and pumping while it is not. It leaves
// only through WM_QUIT.
int CWinThread::Run() {
  bool idle = true;
  LONG idleCount = 0;
  while (true) {
    // The peek leaves the message in the queue, so a message that arrives between two passes ends
    // idle work early and is then fetched by PumpMessage. Once OnIdle returns FALSE, the loop goes
    // on to PumpMessage and sleeps in GetMessageW.
    while (idle && !::PeekMessageW(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!OnIdle(idleCount++))
        idle = false;
    }
    do {
      if (!PumpMessage()) {
        // The profile's writes at exit go to the registry file in one write.
        const RegWriteBatch batch;
        // ExitInstance is evaluated while batch is still alive, so the recent file list written
        // there belongs to the batch.
        return ExitInstance();
      }
      // Starts the count again at 0, so the next empty queue gets the full round, command state
      // included.
      if (IsIdleMessage(&m_msgCur)) {
        idle = true;
        idleCount = 0;
      }
    } while (::PeekMessageW(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
  }
}

// Priority and security attributes are ignored. The result is null if the thread could not start.
// With m_bAutoDelete set, the pointer is good only until the thread ends.
CWinThread* AfxBeginThread(AFX_THREADPROC procedure, void* parameter, int, UINT stackSize,
                           DWORD flags, SECURITY_ATTRIBUTES*) {
  auto* thread = new CWinThread(procedure, parameter);
  if (!thread->CreateThread(flags, stackSize)) {
    delete thread;
    return nullptr;
  }
  return thread;
}

CWinThread* AfxGetThread() {
  return tlsThread ? tlsThread : theApp;
}

// The command line.
void CCommandLineInfo::ParseParam(const char16_t* param, BOOL flag, BOOL) {
  if (flag || !param)
    return; // no switch of the framework's is used
  // The first argument that is not a switch becomes the file to open; later ones are ignored.
  if (m_strFileName.IsEmpty()) {
    m_strFileName = param;
    m_nShellCommand = FileOpen;
  }
}

// The application.
BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
ON_COMMAND_EX_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, &CWinApp::OnOpenRecentFile)
ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, &CWinApp::OnUpdateRecentFileMenu)
ON_COMMAND(ID_APP_EXIT, &CWinApp::OnAppExit)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCTSTR appName) {
  // Runs before main: no Qt and no engine service is touched here.
  theApp = this;
  // Without a name here, SetRegistryKey loads one from the string resources.
  if (appName)
    m_pszAppName = appName;
}

CWinApp::~CWinApp() {
  // The templates went with AfxWinTerm: the handles their menus hold may be gone by now.
  if (theApp == this)
    theApp = nullptr;
}

// Documents are closed first, while the templates that manage them still exist. The list owns its
// templates, so a template must be added only once.
void CWinApp::DeleteDocTemplates() {
  CloseAllDocuments(TRUE);
  for (CDocTemplate* docTemplate : m_templateList)
    delete docTemplate;
  m_templateList.clear();
}

// Framework shutdown. Templates go first because closing their documents still needs the
// application; the temporary maps go last, after the work that may add to them.
void AfxWinTerm() {
  if (CWinApp* app = AfxGetApp()) {
    app->DeleteDocTemplates();
    app->SelectPrinter(nullptr, nullptr, TRUE);
  }
  AfxDeleteTempMaps();
}

BOOL CWinApp::InitInstance() {
  return TRUE;
}

// The recent file list is written only if LoadStdProfileSettings turned it on with a size above 0.
// Otherwise the stored section is left alone.
int CWinApp::ExitInstance() {
  if (m_nMaxRecentFiles > 0)
    SaveStdProfileSettings();
  return static_cast<int>(m_msgCur.wParam);
}

// The posted quit still goes through the normal loop, so ExitInstance runs in this case too.
int CWinApp::Run() {
  if (!m_pMainWnd && !m_pfnThreadProc) {
    // Without a main window there is nothing to run.
    ::PostQuitMessage(0);
  }
  return CWinThread::Run();
}

BOOL CWinApp::OnIdle(LONG count) {
  const BOOL more = CWinThread::OnIdle(count);
  if (count == 0 && afterFirstIdle) {
    auto hook = afterFirstIdle;
    // Cleared before the call: a hook that runs its own message loop can reach idle pass 0 again
    // and must not start itself a second time.
    afterFirstIdle = nullptr;
    hook();
  }
  return more;
}

BOOL CWinApp::PreTranslateMessage(MSG* msg) {
  return CWinThread::PreTranslateMessage(msg);
}

// Takes ownership; DeleteDocTemplates deletes the template. Order matters, as the first template
// serves OnFileNew and paths with no matching extension.
void CWinApp::AddDocTemplate(CDocTemplate* docTemplate) {
  if (docTemplate)
    m_templateList.push_back(docTemplate);
}

// A template position is the index plus one cast to a pointer, so that null can mean the end.
// Index 0 is therefore position 1.
POSITION CWinApp::GetFirstDocTemplatePosition() const {
  return m_templateList.empty() ? nullptr : reinterpret_cast<POSITION>(std::uintptr_t{1});
}

// Returns the template at position and moves position on. With two templates, position 1 gives
// index 0 and becomes 2; position 2 gives index 1 and becomes null. A null or too large position
// gives null.
CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& position) const {
  const auto index = reinterpret_cast<std::uintptr_t>(position) - 1;
  if (!position || index >= m_templateList.size()) {
    position = nullptr;
    return nullptr;
  }
  position = index + 1 < m_templateList.size() ? reinterpret_cast<POSITION>(index + 2) : nullptr;
  return m_templateList[index];
}

int CWinApp::GetOpenDocumentCount() {
  int count = 0;
  for (CDocTemplate* docTemplate : m_templateList) {
    for (POSITION position = docTemplate->GetFirstDocPosition(); position;) {
      docTemplate->GetNextDoc(position);
      ++count;
    }
  }
  return count;
}

// Activates the document if it is already open, otherwise lets one template open it. Returns null
// for an empty path, without templates, or when the template fails.
CDocument* CWinApp::OpenDocumentFile(LPCTSTR path) {
  if (!path || !*path || m_templateList.empty())
    return nullptr;
  const CString wanted(path);
  // An open document of the path comes to the front.
  for (CDocTemplate* docTemplate : m_templateList) {
    for (POSITION position = docTemplate->GetFirstDocPosition(); position;) {
      CDocument* document = docTemplate->GetNextDoc(position);
      // The paths are compared as text without regard to case, so two different spellings of one
      // file count as two documents.
      if (document->GetPathName().CompareNoCase(wanted) != 0)
        continue;
      POSITION viewPosition = document->GetFirstViewPosition();
      if (CView* view = document->GetNextView(viewPosition)) {
        if (CFrameWnd* frame = view->GetParentFrame())
          frame->ActivateFrame();
      }
      // Returned even when the document has no view or frame to activate.
      return document;
    }
  }
  // The template whose extension the path has, else the first.
  CDocTemplate* chosen = m_templateList.front();
  const int dot = wanted.ReverseFind(u'.');
  if (dot >= 0) {
    // The dot is kept: "C:\docs\a.txt" gives ".txt", the form in which templates must state
    // filterExt.
    const CString extension = wanted.Mid(dot);
    for (CDocTemplate* docTemplate : m_templateList) {
      CString filter;
      if (docTemplate->GetDocString(filter, CDocTemplate::filterExt) &&
          filter.CompareNoCase(extension) == 0) {
        chosen = docTemplate;
        break;
      }
    }
  }
  return chosen->OpenDocumentFile(path);
}

// Moves or adds the path to the front. With a limit of 4, adding c to a, b, c, d gives c, a, b, d;
// adding e then gives e, c, a, b and drops d.
void CWinApp::AddToRecentFileList(LPCTSTR path) {
  if (m_nMaxRecentFiles == 0 || !path || !*path)
    return;
  const CString entry(path);
  m_recentFiles.erase(std::remove(m_recentFiles.begin(), m_recentFiles.end(), entry),
                      m_recentFiles.end());
  m_recentFiles.insert(m_recentFiles.begin(), entry);
  if (m_recentFiles.size() > m_nMaxRecentFiles)
    m_recentFiles.resize(m_nMaxRecentFiles);
}

// Stops at the first template that answers FALSE, so templates later in the list are not asked.
// Documents handled before that keep what was done to them.
BOOL CWinApp::SaveAllModified() {
  for (CDocTemplate* docTemplate : m_templateList) {
    if (!docTemplate->SaveAllModified())
      return FALSE;
  }
  return TRUE;
}

void CWinApp::CloseAllDocuments(BOOL endSession) {
  for (CDocTemplate* docTemplate : m_templateList)
    docTemplate->CloseAllDocuments(endSession);
}

// Passes the arguments to ParseParam in order, switches without their dash and the last one
// marked. Only '-' starts a switch: a single "-" and anything beginning with '/' count as plain
// arguments.
void CWinApp::ParseCommandLine(CCommandLineInfo& info) {
  const std::size_t count = m_arguments.size();
  for (std::size_t i = 0; i < count; ++i) {
    const CString& argument = m_arguments[i];
    const bool flag = argument.GetLength() > 1 && argument[0] == u'-';
    info.ParseParam(flag ? argument.GetString() + 1 : argument.GetString(), flag ? TRUE : FALSE,
                    i + 1 == count ? TRUE : FALSE);
  }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info) {
  switch (info.m_nShellCommand) {
  case CCommandLineInfo::FileNew:
    // The command is routed first, so a handler for ID_FILE_NEW in a message map takes precedence;
    // OnFileNew is the fallback when nobody handles it.
    if (!OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr))
      OnFileNew();
    return TRUE;
  case CCommandLineInfo::FileOpen:
    return OpenDocumentFile(info.m_strFileName) != nullptr;
  default:
    return TRUE;
  }
}

// Counts nested waits: 1 begins one, -1 ends one, 0 shows the right cursor again. For 1, 1, -1, -1
// the count goes 1, 2, 1, 0; the old cursor is saved at the first step and put back at the last.
void CWinApp::DoWaitCursor(int code) {
  m_nWaitCursorCount += code;
  if (code == 1 && m_nWaitCursorCount == 1)
    m_hcurWaitCursorRestore = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  else if (code == 0 && m_nWaitCursorCount > 0)
    ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  else if (m_nWaitCursorCount <= 0) {
    // An end without a begin would leave the count negative, and the next begin would then not
    // reach 1 and show no hourglass.
    m_nWaitCursorCount = 0;
    ::SetCursor(m_hcurWaitCursorRestore ? m_hcurWaitCursorRestore
                                        : ::LoadCursorW(nullptr, IDC_ARROW));
  }
}

void CWinApp::OnFileNew() {
  // With several templates the first makes the new document.
  if (!m_templateList.empty())
    m_templateList.front()->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen() {
  // The templates' file types, then every file.
  CString filter;
  for (CDocTemplate* docTemplate : m_templateList) {
    CString name;
    CString extension;
    // A template lacking a name or an extension is left out, because the filter is read in pairs
    // and an empty half would break the list.
    if (docTemplate->GetDocString(name, CDocTemplate::filterName) && !name.IsEmpty() &&
        docTemplate->GetDocString(extension, CDocTemplate::filterExt) && !extension.IsEmpty())
      filter += name + u"|*" + extension + u"|";
  }
  // A template named Text with ".txt" contributes "Text|*.txt|". The double bar at the end closes
  // the whole list.
  filter += u"所有文件 (*.*)|*.*||";
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter,
                     m_pMainWnd);
  if (dialog.DoModal() == IDOK)
    OpenDocumentFile(dialog.GetPathName());
}

// Sends WM_CLOSE instead of quitting outright, so the main window's own close handling runs and
// can still refuse.
void CWinApp::OnAppExit() {
  if (m_pMainWnd && m_pMainWnd->m_hWnd)
    m_pMainWnd->SendMessage(WM_CLOSE);
}

// Returns FALSE for an id beyond the list, which leaves the command unhandled. A failed open still
// returns TRUE, as the command was dealt with.
BOOL CWinApp::OnOpenRecentFile(UINT id) {
  const std::size_t index = id - ID_FILE_MRU_FILE1;
  if (index >= m_recentFiles.size())
    return FALSE;
  // A copy, not a reference: opening the document may reorder the list. For the same reason the
  // entry is searched for again below instead of erased by index.
  const CString path = m_recentFiles[index];
  // A recent file that no longer opens leaves the list.
  if (!OpenDocumentFile(path)) {
    const auto found = std::find(m_recentFiles.begin(), m_recentFiles.end(), path);
    if (found != m_recentFiles.end())
      m_recentFiles.erase(found);
  }
  return TRUE;
}

// Rebuilds the recent file entries in the menu each time it is updated. Without a menu there is
// only one item to enable or grey.
void CWinApp::OnUpdateRecentFileMenu(CCmdUI* cmdUI) {
  if (!cmdUI->m_hMenu) {
    cmdUI->Enable(!m_recentFiles.empty());
    return;
  }
  HMENU menu = cmdUI->m_hMenu;
  // The placeholder's text shows when the list is empty.
  static thread_local CString placeholder;
  // The menu's own text must be read before the items are deleted below. A text starting with '&'
  // is one of the numbered entries made here, not the placeholder.
  if (m_recentFiles.empty() || placeholder.IsEmpty()) {
    char16_t text[256];
    if (::GetMenuStringW(menu, ID_FILE_MRU_FILE1, text, 256, MF_BYCOMMAND) &&
        (placeholder.IsEmpty() || m_recentFiles.empty()) && text[0] != u'&')
      placeholder = text;
  }
  // Remembered before deleting, so the new entries go in where the old ones stood.
  const UINT position = cmdUI->m_nIndex;
  // Removes the placeholder or the entries of the last update, whichever is there; otherwise
  // entries would pile up.
  for (UINT id = ID_FILE_MRU_FILE1; id <= ID_FILE_MRU_LAST; ++id)
    ::DeleteMenu(menu, id, MF_BYCOMMAND);
  if (m_recentFiles.empty()) {
    ::InsertMenuW(menu, position, MF_BYPOSITION | MF_STRING | MF_GRAYED, ID_FILE_MRU_FILE1,
                  placeholder.IsEmpty() ? u"最近的文件" : placeholder.GetString());
    cmdUI->m_bEnableChanged = TRUE;
    return;
  }
  for (std::size_t i = 0; i < m_recentFiles.size(); ++i) {
    CString text;
    // Entries are numbered from 1 with the number as access key, such as "&1 C:\a.txt", while the
    // ids start at ID_FILE_MRU_FILE1 for index 0. OnOpenRecentFile relies on that offset.
    text.Format(u"&%d %s", static_cast<int>(i + 1), m_recentFiles[i]);
    ::InsertMenuW(menu, position + static_cast<UINT>(i), MF_BYPOSITION | MF_STRING,
                  ID_FILE_MRU_FILE1 + static_cast<UINT>(i), text);
  }
  // Marks the enabled state as settled by this handler, since the items were inserted in the state
  // they need.
  cmdUI->m_bEnableChanged = TRUE;
}

HCURSOR CWinApp::LoadCursor(UINT id) const {
  return ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id));
}

HICON CWinApp::LoadIcon(UINT id) const {
  return ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id));
}

// The profile over the registry.
void CWinApp::SetRegistryKey(LPCTSTR key) {
  m_pszRegistryKey = key ? key : u"";
  // The application name is settled first because the profile name defaults to it. Names that are
  // already set are kept.
  if (m_pszAppName.IsEmpty())
    m_pszAppName.LoadString(AFX_IDS_APP_TITLE);
  if (m_pszProfileName.IsEmpty())
    m_pszProfileName = m_pszAppName;
}

// If the string is not found the key stays empty, and the profile then answers with defaults and
// refuses writes.
void CWinApp::SetRegistryKey(UINT id) {
  CString key;
  key.LoadString(id);
  SetRegistryKey(key);
}

// Opens or creates Software\<registry key>\<profile name> under the current user. Null means no
// profile is set up or the key could not be opened; otherwise the caller closes the key.
HKEY CWinApp::GetAppRegistryKey() {
  if (m_pszRegistryKey.IsEmpty() || m_pszProfileName.IsEmpty())
    return nullptr;
  const CString path = u"Software\\" + m_pszRegistryKey + u"\\" + m_pszProfileName;
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_READ | KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return nullptr;
  return key;
}

// Creates a missing section, even for a read. The caller closes the returned key.
HKEY CWinApp::GetSectionKey(LPCTSTR section) {
  HKEY application = GetAppRegistryKey();
  if (!application || !section)
    return nullptr;
  HKEY key = nullptr;
  const LSTATUS status = RegCreateKeyExW(application, section, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                         KEY_READ | KEY_WRITE, nullptr, &key, nullptr);
  // The section's key stays valid without its parent's handle, so the parent can be closed at
  // once.
  RegCloseKey(application);
  return status == ERROR_SUCCESS ? key : nullptr;
}

UINT CWinApp::GetProfileInt(LPCTSTR section, LPCTSTR entry, int defaultValue) {
  HKEY key = GetSectionKey(section);
  if (!key)
    return static_cast<UINT>(defaultValue);
  DWORD type = 0;
  DWORD value = 0;
  DWORD bytes = sizeof value;
  const LSTATUS status =
      RegQueryValueExW(key, entry, nullptr, &type, reinterpret_cast<BYTE*>(&value), &bytes);
  RegCloseKey(key);
  // A value of another type or size counts as missing. A stored -1 comes back as 0xFFFFFFFF, which
  // turns into -1 again when cast to int.
  if (status != ERROR_SUCCESS || type != REG_DWORD || bytes != sizeof value)
    return static_cast<UINT>(defaultValue);
  return value;
}

BOOL CWinApp::WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value) {
  HKEY key = GetSectionKey(section);
  if (!key)
    return FALSE;
  const DWORD data = static_cast<DWORD>(value);
  const LSTATUS status =
      RegSetValueExW(key, entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

// Returns the default when the value is missing, is not text or cannot be read. Text of type
// REG_EXPAND_SZ is returned with its variables unexpanded.
CString CWinApp::GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR defaultValue) {
  const CString fallback(defaultValue);
  HKEY key = GetSectionKey(section);
  if (!key)
    return fallback;
  DWORD type = 0;
  DWORD bytes = 0;
  // Asks for type and size only; the text is fetched by a second call.
  LSTATUS status = RegQueryValueExW(key, entry, nullptr, &type, nullptr, &bytes);
  CString result = fallback;
  if (status == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
    // "abc" stored with its terminator takes 8 bytes, giving a buffer of 5 units. The second call
    // reports 8 bytes, so the text is cut to 4 units and then loses the terminator.
    std::u16string text(bytes / 2 + 1, u'\0');
    DWORD size = static_cast<DWORD>(text.size() * 2);
    status =
        RegQueryValueExW(key, entry, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size);
    if (status == ERROR_SUCCESS) {
      text.resize(size / 2);
      // Registry text may be stored with or without a terminator, so the ones present are
      // stripped.
      while (!text.empty() && text.back() == u'\0')
        text.pop_back();
      result = CString(std::move(text));
    }
  }
  RegCloseKey(key);
  return result;
}

namespace {

// Deletes a key with its subkeys.
LSTATUS deleteTree(HKEY parent, LPCTSTR name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(parent, name, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
    return ERROR_FILE_NOT_FOUND;
  // Asks for index 0 each time, because deleting a subkey moves the next one into its place.
  // Counting up would skip subkeys.
  while (true) {
    char16_t child[256];
    // Reset in each round, as the call overwrites it with the length of the name found.
    DWORD length = 256;
    if (RegEnumKeyExW(key, 0, child, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    // Without this exit, a subkey that cannot be deleted would be found at index 0 forever. The
    // final delete then fails because the key still has a subkey.
    if (deleteTree(key, child) != ERROR_SUCCESS)
      break;
  }
  RegCloseKey(key);
  return RegDeleteKeyW(parent, name);
}

} // namespace

// Three uses: a null entry removes the section, a null value removes the entry, and anything else
// is stored as text. Removing what is not there counts as success.
BOOL CWinApp::WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value) {
  if (!section)
    return FALSE;
  if (!entry) {
    // A null entry removes the whole section.
    HKEY application = GetAppRegistryKey();
    if (!application)
      return FALSE;
    const LSTATUS status = deleteTree(application, section);
    RegCloseKey(application);
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
  }
  HKEY key = GetSectionKey(section);
  if (!key)
    return FALSE;
  LSTATUS status;
  if (!value) {
    status = RegDeleteValueW(key, entry);
    if (status == ERROR_FILE_NOT_FOUND)
      status = ERROR_SUCCESS;
  } else {
    const std::u16string text(value);
    // The size is in bytes and includes the terminator: "abc" is written as 8 bytes.
    status = RegSetValueExW(key, entry, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                            static_cast<DWORD>((text.size() + 1) * 2));
  }
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

// On TRUE the caller owns the buffer and frees it with delete[]. On FALSE it gets null and 0; an
// empty value also counts as FALSE.
BOOL CWinApp::GetProfileBinary(LPCTSTR section, LPCTSTR entry, BYTE** data, UINT* bytes) {
  if (!data || !bytes)
    return FALSE;
  *data = nullptr;
  *bytes = 0;
  HKEY key = GetSectionKey(section);
  if (!key)
    return FALSE;
  DWORD type = 0;
  DWORD size = 0;
  LSTATUS status = RegQueryValueExW(key, entry, nullptr, &type, nullptr, &size);
  BOOL ok = FALSE;
  if (status == ERROR_SUCCESS && type == REG_BINARY && size > 0) {
    auto* buffer = new BYTE[size];
    status = RegQueryValueExW(key, entry, nullptr, &type, buffer, &size);
    if (status == ERROR_SUCCESS) {
      *data = buffer;
      *bytes = size;
      ok = TRUE;
    } else {
      delete[] buffer;
    }
  }
  RegCloseKey(key);
  return ok;
}

BOOL CWinApp::WriteProfileBinary(LPCTSTR section, LPCTSTR entry, const BYTE* data, UINT bytes) {
  HKEY key = GetSectionKey(section);
  if (!key)
    return FALSE;
  const LSTATUS status = RegSetValueExW(key, entry, 0, REG_BINARY, data, bytes);
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

// Turns the recent file list on, with at most 16 entries, and reads File1, File2 and so on. Empty
// and repeated paths are skipped, so later ones move up. A size of 0 keeps the list off.
void CWinApp::LoadStdProfileSettings(UINT maxRecentFiles) {
  m_nMaxRecentFiles = std::min<UINT>(maxRecentFiles, 16);
  m_recentFiles.clear();
  for (UINT i = 1; i <= m_nMaxRecentFiles; ++i) {
    CString entry;
    entry.Format(u"File%u", i);
    const CString path = GetProfileString(kRecentSection, entry, u"");
    if (!path.IsEmpty() &&
        std::find(m_recentFiles.begin(), m_recentFiles.end(), path) == m_recentFiles.end())
      m_recentFiles.push_back(path);
  }
}

void CWinApp::SaveStdProfileSettings() {
  if (m_pszRegistryKey.IsEmpty())
    return;
  // The section holds exactly the list.
  WriteProfileString(kRecentSection, nullptr, nullptr);
  for (std::size_t i = 0; i < m_recentFiles.size(); ++i) {
    CString entry;
    // Numbered from 1, as LoadStdProfileSettings reads them: index 0 is File1.
    entry.Format(u"File%u", static_cast<unsigned>(i + 1));
    WriteProfileString(kRecentSection, entry, m_recentFiles[i]);
  }
}

// The framework's globals.
CWinApp* AfxGetApp() {
  return theApp;
}

// The window belongs to the current thread's object, so a worker thread gets its own object's
// answer, not the application's.
CWnd* AfxGetMainWnd() {
  CWinThread* thread = AfxGetThread();
  return thread ? thread->GetMainWnd() : nullptr;
}

HINSTANCE AfxGetInstanceHandle() {
  return ::GetModuleHandleW(nullptr);
}

HINSTANCE AfxGetResourceHandle() {
  return ::GetModuleHandleW(nullptr);
}

// Gives an empty text, never null, while there is no application. The pointer belongs to the
// application's name and lasts until that changes.
LPCTSTR AfxGetAppName() {
  return theApp ? theApp->m_pszAppName.GetString() : u"";
}

// Owned by the main window if there is one, which the box then disables while it is open. The help
// id is ignored.
int AfxMessageBox(LPCTSTR text, UINT type, UINT) {
  CWnd* main = AfxGetMainWnd();
  return ::MessageBoxW(main ? main->m_hWnd : nullptr, text, AfxGetAppName(), type);
}

int AfxMessageBox(UINT textId, UINT type, UINT helpId) {
  CString text;
  text.LoadString(textId);
  return AfxMessageBox(text, type, helpId);
}

// COM is set up for the calling thread only. A repeated call with the same model also succeeds,
// while a thread already set up for the multithreaded model gives FALSE.
BOOL AfxOleInit() {
  return SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) ? TRUE : FALSE;
}

// Checks only the structure's size. The classes are registered whatever set of them the caller
// asks for.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* info) {
  if (!info || info->dwSize != sizeof(INITCOMMONCONTROLSEX))
    return FALSE;
  AfxRegisterCommonControlClasses();
  return TRUE;
}
