/*
 * Lists drawings in a report view and converts them on worker threads while the window keeps
 * serving its user. The list is also the job table: commands fill it, and ConvertRows reads a
 * row's name and folder from it and writes state, target and message back. Start, Pause and Stop
 * steer the workers through m_nState, which they look at between files. A run is closed by
 * EndWorker, which serves the workers' sends while it waits, then deletes the thread object and
 * takes back the engine's thread count. Questions on overwriting and recovery are asked once for a
 * run, under one lock.
 */
#include "app/documents/ConvertView.h"

#include "app/browser/LumdexView.h"
#include "app/resources/Resource.h"
#include "app/shell/AppUtil.h"
#include "app/shell/LumdexApp.h"
#include "app/shell/MainFrm.h"
#include "platform/mfc/AfxShellManager.h"
#include "platform/mfc/dialogs/AfxDlgs.h"
#include "platform/shell/WinShell.h"
#include "platform/win32/fileinfo/WinFileInfo.h"
#include "runtime/system/OdRxThreadPoolService.h"
#include "runtime/system/RxDynamicLinker.h"

#include <algorithm>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace {

CString loaded(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

// Devices and inodes of the folders one scan entered.
using EnteredFolders = std::set<std::pair<dev_t, ino_t>>;

// 65001 is the UTF-8 code page; stat takes a narrow path.
std::string utf8(const CString& text) {
  return text.toNarrow(65001);
}

// The list seen from the worker: its own object over the view's window, so that the worker
// writes no member of the view.
class WorkerList : public CListCtrl {
public:
  explicit WorkerList(HWND window) { m_hWnd = window; }
  // Clearing the handle keeps the CWnd destructor from destroying the view's window, which this
  // object only borrows.
  ~WorkerList() override { m_hWnd = nullptr; }
};

// True for a folder as well as a file. stat follows links, so a link whose target is gone counts
// as absent.
bool pathExists(const CString& path) {
  struct stat info {};
  return ::stat(utf8(path).c_str(), &info) == 0;
}

} // namespace

IMPLEMENT_DYNCREATE(CConvertDoc, CDocument)

BOOL CConvertDoc::OnNewDocument() {
  if (!CDocument::OnNewDocument())
    return FALSE;
  // The view copies the same application field in OnInitialUpdate, so the type must be set before
  // the window is created. A type outside 0 to 3 gives a title with an empty kind.
  const int type = lumdexApp() ? lumdexApp()->m_nConvertType : 0;
  const CString word = type >= 0 && type <= 3 ? loaded(IDS_CONVERT_KIND_FIRST + type) : CString();
  CString title;
  title.Format(IDS_CONVERT_TITLE, word);
  SetTitle(title);
  return TRUE;
}

IMPLEMENT_DYNCREATE(CConvertView, CListView)

BEGIN_MESSAGE_MAP(CConvertView, CListView)
ON_WM_CONTEXTMENU()
ON_WM_DESTROY()
ON_MESSAGE(CConvertView::kWorkerDone, &CConvertView::OnWorkerDone)
ON_NOTIFY_REFLECT(LVN_GETINFOTIPW, &CConvertView::OnGetInfoTip)
ON_COMMAND(ID_CONVERT_OPEN_SOURCE, &CConvertView::OnOpenSourceFile)
ON_COMMAND(ID_CONVERT_SOURCE_FOLDER, &CConvertView::OnLocateSourceFolder)
ON_COMMAND(ID_CONVERT_OPEN_TARGET, &CConvertView::OnOpenTargetFile)
ON_COMMAND(ID_CONVERT_TARGET_FOLDER, &CConvertView::OnLocateTargetFolder)
ON_COMMAND(ID_CONVERT_ADD_FILES, &CConvertView::OnAddFiles)
ON_COMMAND(ID_CONVERT_ADD_FOLDER, &CConvertView::OnAddFolder)
ON_COMMAND(ID_CONVERT_REMOVE, &CConvertView::OnRemoveFiles)
ON_COMMAND(ID_CONVERT_CLEAR, &CConvertView::OnClearList)
ON_COMMAND(ID_CONVERT_START, &CConvertView::OnStartConversion)
ON_COMMAND(ID_CONVERT_PAUSE, &CConvertView::OnPauseConversion)
ON_COMMAND(ID_CONVERT_STOP, &CConvertView::OnStopConversion)
ON_UPDATE_COMMAND_UI(ID_CONVERT_OPEN_SOURCE, &CConvertView::OnUpdateNeedsSelection)
ON_UPDATE_COMMAND_UI(ID_CONVERT_SOURCE_FOLDER, &CConvertView::OnUpdateNeedsSelection)
ON_UPDATE_COMMAND_UI(ID_CONVERT_OPEN_TARGET, &CConvertView::OnUpdateNeedsSelection)
ON_UPDATE_COMMAND_UI(ID_CONVERT_TARGET_FOLDER, &CConvertView::OnUpdateNeedsSelection)
ON_UPDATE_COMMAND_UI(ID_CONVERT_ADD_FILES, &CConvertView::OnUpdateIdle)
ON_UPDATE_COMMAND_UI(ID_CONVERT_ADD_FOLDER, &CConvertView::OnUpdateIdle)
ON_UPDATE_COMMAND_UI(ID_CONVERT_REMOVE, &CConvertView::OnUpdateIdleWithRows)
ON_UPDATE_COMMAND_UI(ID_CONVERT_CLEAR, &CConvertView::OnUpdateIdleWithRows)
ON_UPDATE_COMMAND_UI(ID_CONVERT_START, &CConvertView::OnUpdateStart)
ON_UPDATE_COMMAND_UI(ID_CONVERT_PAUSE, &CConvertView::OnUpdatePause)
ON_UPDATE_COMMAND_UI(ID_CONVERT_STOP, &CConvertView::OnUpdateStop)
END_MESSAGE_MAP()

CConvertView::~CConvertView() {
  // The window's destruction ended the worker; a view never shown has none.
  EndWorker();
}

// Texts of the rows.

CString CConvertView::SizeText(std::uint64_t length) {
  CString text;
  if (length > 1048576)
    text.Format(u"%.2fM", double(length) / 1024.0 / 1024.0);
  else if (length > 1024)
    text.Format(u"%.1fKB", double(length) / 1024.0);
  else
    text.Format(u"%dByte", int(length));
  return text;
}

// The extension with its dot is looked up as a substring of the file dialog's filter text, so that
// one resource decides both. Only the name is lower-cased here, so the filter has to spell its
// extensions in small letters.
BOOL CConvertView::IsDrawingFile(const CString& name) {
  const int slash = name.ReverseFind(u'/');
  const CString file = name.Mid(slash + 1);
  const int dot = file.ReverseFind(u'.');
  CString extension = dot >= 0 ? file.Mid(dot) : file;
  extension.MakeLower();
  return loaded(IDS_DRAWING_FILTER).Find(extension.GetString()) >= 0;
}

// Only the last extension is replaced: "a.b.dwg" becomes "a.b.pdf" for type 3. For type 0 "a.DXF"
// becomes "a.dwg" and "a.dwg" stays as it is. An unknown type or image type leaves the bare name
// without an extension.
CString CConvertView::TargetName(const CString& name, int type, int imageType) {
  const int dot = name.ReverseFind(u'.');
  const CString base = dot >= 0 ? name.Left(dot) : name;
  switch (type) {
  case 0: {
    // A DXF drawing becomes a DWG file of the chosen release.
    CString extension = dot >= 0 ? name.Mid(dot) : CString();
    extension.MakeLower();
    return extension == u".dxf" ? base + u".dwg" : name;
  }
  case 1: {
    static const char16_t* const kExtensions[] = {u".bmp", u".jpg", u".png", u".tif"};
    return imageType >= 0 && imageType <= 3 ? base + kExtensions[imageType] : base;
  }
  case 2:
    return base + u".dwf";
  case 3:
    return base + u".pdf";
  default:
    return base;
  }
}

// Gives the part of the folder below the root with its final "/": "/a/b/sub/" under "/a/b" has 9 -
// 4 - 1 = 4 units left, "sub/". The root itself, or a folder outside it, gives an empty string.
// Comparing with the "/" added keeps "/a/bc/" from passing as a child of "/a/b".
CString CConvertView::RelativeFolder(const CString& folder, const CString& root) {
  // The root as chosen has no final "/" (the file system's root aside).
  CString bare = root;
  if (bare.GetLength() > 0 && bare[bare.GetLength() - 1] == u'/')
    bare = bare.Left(bare.GetLength() - 1);
  const int count = folder.GetLength() - bare.GetLength() - 1;
  if (count <= 0 || folder.Left(bare.GetLength() + 1) != bare + u"/")
    return CString();
  return folder.Right(count);
}

// The list.

void CConvertView::OnInitialUpdate() {
  CListView::OnInitialUpdate();
  if (CLumdexApp* app = lumdexApp())
    m_nConvertType = app->m_nConvertType;
  CListCtrl& list = GetListCtrl();
  list.ModifyStyle(LVS_TYPEMASK, LVS_REPORT);
  // A row's whole reason shows when the mouse rests on it (LVS_EX_INFOTIP).
  list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES |
                        LVS_EX_INFOTIP);
  {
    // The order here has to match the kCol indexes the rows are written with. The last entry has
    // no text resource, so it takes the fixed title, and its width 0 keeps the column out of
    // sight.
    const struct {
      UINT text;
      int width;
    } kColumns[] = {{IDS_CONVERT_COLUMN_NAME, 300},
                    {IDS_CONVERT_COLUMN_SIZE, 100},
                    {IDS_CONVERT_COLUMN_FOLDER, 360},
                    {IDS_CONVERT_COLUMN_STATE, 80},
                    {IDS_CONVERT_COLUMN_TARGET, 380},
                    {IDS_CONVERT_COLUMN_ERROR, 380},
                    {0, 0}};
    for (int i = 0; i < kColumnCount; ++i)
      list.InsertColumn(i, kColumns[i].text ? loaded(kColumns[i].text) : CString(u"FileName"),
                        LVCFMT_LEFT, kColumns[i].width);
  }
  // The drawings selected in the file browser, in list order.
  CLumdexApp* app = lumdexApp();
  CMainFrame* frame = app ? app->mainFrame() : nullptr;
  CMDIChildWndEx* browser = frame ? frame->FindBrowserWindow() : nullptr;
  // Without a browser window, or with another view active in it, the list simply starts empty.
  auto* files = browser ? dynamic_cast<CLumdexView*>(browser->GetActiveView()) : nullptr;
  if (!files)
    return;
  CStringArray paths;
  files->GetSelectedPaths(paths);
  // Drawing is held back while rows go in, and has to be switched on again on the way out or the
  // list would stay frozen.
  list.SetRedraw(FALSE);
  for (INT_PTR i = 0; i < paths.GetSize(); ++i)
    if (IsDrawingFile(paths[i]))
      AddRow(paths[i]);
  list.SetRedraw(TRUE);
}

void CConvertView::OnActivateView(BOOL activate, CView* activateView, CView* deactivateView) {
  if (activate)
    if (CLumdexApp* app = lumdexApp(); app && app->mainFrame())
      app->mainFrame()->ActivateRibbonCategory(3);
  CListView::OnActivateView(activate, activateView, deactivateView);
}

// Splits at the last "/", which stays with the folder: "/d/x/a.dwg" gives "a.dwg" and "/d/x/".
// Other methods rely on that and rebuild the path as folder + name. Duplicates are not looked for
// here; the commands that add to a filled list ask IsListed first.
void CConvertView::AddRow(const CString& path) {
  CListCtrl& list = GetListCtrl();
  const int slash = path.ReverseFind(u'/');
  const int row = list.InsertItem(list.GetItemCount(), path.Mid(slash + 1));
  if (row < 0)
    return;
  list.SetItemText(row, kColSize, SizeText(GetFileLength(path)));
  list.SetItemText(row, kColFolder, path.Left(slash + 1));
  list.SetItemText(row, kColPath, path);
}

// Compares the full paths unit by unit, so one file reached by two spellings or through a link
// gets two rows.
BOOL CConvertView::IsListed(const CString& path) {
  CListCtrl& list = GetListCtrl();
  for (int i = 0; i < list.GetItemCount(); ++i)
    if (list.GetItemText(i, kColPath) == path)
      return TRUE;
  return FALSE;
}

void CConvertView::AddFolderFiles(const CString& folder) {
  EnteredFolders entered;
  AddFolderFiles(folder, &entered);
}

// The pointer must lead to an EnteredFolders set. The recursion hands the same set down, so a
// folder is entered once in a scan however many paths lead to it.
void CConvertView::AddFolderFiles(const CString& folder, void* enteredFolders) {
  auto& entered = *static_cast<EnteredFolders*>(enteredFolders);
  // A link to an ancestor (or any folder seen before) would make the scan endless.
  struct stat info {};
  // Inode numbers are unique only within one device, hence the pair. emplace reports false for a
  // folder already in the set, and a folder that cannot be read is passed over.
  if (::stat(utf8(folder).c_str(), &info) != 0 || !entered.emplace(info.st_dev, info.st_ino).second)
    return;
  CLumdexApp* app = lumdexApp();
  CString prefix = folder;
  if (prefix.IsEmpty() || prefix[prefix.GetLength() - 1] != u'/')
    prefix += u'/';
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(prefix + u"*.*", &found);
  if (search == INVALID_HANDLE_VALUE)
    return;
  std::vector<CString> folders;
  do {
    const CString name(found.cFileName);
    if (app) {
      CString status;
      status.Format(IDS_VISITING, name);
      app->ShowStatusText(status);
    }
    // Following ".." would climb out of the chosen folder and scan its parent.
    if (name == u"." || name == u"..")
      continue;
    const CString path = prefix + name;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      AddFolderFiles(path, enteredFolders);
    else if (IsDrawingFile(name) && !IsListed(path))
      AddRow(path);
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

// With several rows selected the first one counts; -1 means none.
int CConvertView::SelectedRow() {
  POSITION position = GetListCtrl().GetFirstSelectedItemPosition();
  return position ? GetListCtrl().GetNextSelectedItem(position) : -1;
}

// Commands.

void CConvertView::OnOpenSourceFile() {
  const int row = SelectedRow();
  if (row >= 0 && lumdexApp())
    lumdexApp()->OpenFileByType(GetListCtrl().GetItemText(row, kColFolder) +
                                GetListCtrl().GetItemText(row, kColName));
}

void CConvertView::OnLocateSourceFolder() {
  const int row = SelectedRow();
  if (row >= 0)
    ShellExecuteW(m_hWnd, nullptr, GetListCtrl().GetItemText(row, kColFolder), nullptr, nullptr,
                  SW_SHOWNORMAL);
}

void CConvertView::OnOpenTargetFile() {
  const int row = SelectedRow();
  if (row < 0)
    return;
  // The cell stays empty until a run reaches the row with a DWG or DXF source. It is filled before
  // the conversion, so a failed or skipped row can show a target too.
  const CString target = GetListCtrl().GetItemText(row, kColTarget);
  if (!target.IsEmpty() && lumdexApp())
    lumdexApp()->OpenFileByType(target);
}

void CConvertView::OnLocateTargetFolder() {
  const int row = SelectedRow();
  if (row < 0)
    return;
  const CString target = GetListCtrl().GetItemText(row, kColTarget);
  if (!target.IsEmpty())
    ShellExecuteW(m_hWnd, nullptr, target.Left(target.ReverseFind(u'/')), nullptr, nullptr,
                  SW_SHOWNORMAL);
}

void CConvertView::OnAddFiles() {
  if (m_nState != kIdle)
    return;
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY,
                     loaded(IDS_DRAWING_FILTER), this);
  // The dialog keeps raw pointers to this buffer and to the title, so both must be named objects
  // that outlive DoModal. The buffer is read again by GetNextPathName in the loop below.
  std::u16string names(10240, u'\0');
  dialog.m_ofn.lpstrFile = names.data();
  dialog.m_ofn.nMaxFile = DWORD(names.size());
  const CString title = loaded(IDS_ADD_FILES);
  dialog.m_ofn.lpstrTitle = title;
  if (dialog.DoModal() != IDOK)
    return;
  CListCtrl& list = GetListCtrl();
  list.SetRedraw(FALSE);
  for (POSITION position = dialog.GetStartPosition(); position;) {
    const CString path = dialog.GetNextPathName(position);
    if (!path.IsEmpty() && !IsListed(path))
      AddRow(path);
  }
  list.SetRedraw(TRUE);
}

void CConvertView::OnAddFolder() {
  if (m_nState != kIdle)
    return;
  // The root is the folder picked last, and it decides the subfolders below the target. With no
  // root, or for rows outside it, the output goes straight into the target folder.
  m_strSourceRoot.Empty();
  auto* app = lumdexApp();
  CShellManager* shell = app ? app->GetShellManager() : nullptr;
  if (!shell || !shell->BrowseForFolder(m_strSourceRoot, this, u"", nullptr, BIF_RETURNONLYFSDIRS))
    return;
  CListCtrl& list = GetListCtrl();
  list.SetRedraw(FALSE);
  AddFolderFiles(m_strSourceRoot);
  list.SetRedraw(TRUE);
  CString found;
  found.Format(IDS_FILES_FOUND_CONVERT, list.GetItemCount());
  app->WriteOutputLine(found);
  app->ShowStatusText(u"");
}

void CConvertView::OnRemoveFiles() {
  if (m_nState != kIdle)
    return;
  CListCtrl& list = GetListCtrl();
  if (list.GetSelectedCount() == 0) {
    AfxMessageBox(IDS_SELECT_TO_REMOVE, MB_OK);
    return;
  }
  // Going from the bottom up keeps the indexes of the rows still to be checked valid, since a
  // deletion moves up only the rows after it.
  for (int i = list.GetItemCount() - 1; i >= 0; --i)
    if (list.GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED)
      list.DeleteItem(i);
}

void CConvertView::OnClearList() {
  if (m_nState != kIdle)
    return;
  if (AfxMessageBox(IDS_CLEAR_LIST_ASK, MB_YESNO | MB_ICONQUESTION) == IDYES)
    GetListCtrl().DeleteAllItems();
}

void CConvertView::OnStartConversion() {
  // Start doubles as resume: the waiting workers poll the state and go on with the next row.
  if (m_nState == kPaused) {
    m_nState = kRunning;
    return;
  }
  if (m_nState != kIdle || GetListCtrl().GetItemCount() == 0)
    return;
  // A worker that left its loop but has not ended yet goes first.
  EndWorker();
  CLumdexApp* app = lumdexApp();
  CShellManager* shell = app ? app->GetShellManager() : nullptr;
  // The box works on a copy, so cancelling it leaves the remembered target folder as it was.
  CString folder = m_strTargetFolder;
  // The first run's box opens in the folder the file browser shows.
  CString start = m_strTargetFolder;
  if (start.IsEmpty()) {
    CMainFrame* frame = app ? app->mainFrame() : nullptr;
    CMDIChildWndEx* browser = frame ? frame->FindBrowserWindow() : nullptr;
    if (auto* files = browser ? dynamic_cast<CLumdexView*>(browser->GetActiveView()) : nullptr)
      start = files->folder();
  }
  if (!shell || !shell->BrowseForFolder(folder, this, start, loaded(IDS_CHOOSE_TARGET),
                                        BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE))
    return;
  m_strTargetFolder = folder;
  CListCtrl& list = GetListCtrl();
  for (int i = 0; i < list.GetItemCount(); ++i)
    for (int column : {kColState, kColTarget, kColError})
      list.SetItemText(i, column, u"");
  // Must be set before the thread exists, because ConvertRows leaves at once when it finds kIdle.
  m_nState = kRunning;
  m_nRecoverChoice = kRecoverNotAsked;
  // At least one worker and no more than there are rows: a limit of 8 with 3 rows gives 3, a limit
  // of 0 gives 1. The inner max keeps the upper bound from falling below the lower one, which
  // std::clamp requires.
  m_nWorkers = std::clamp(m_nWorkerLimit, 1, std::max(1, list.GetItemCount()));
  // The engine runs on more threads from here: its locks take effect before the workers exist.
  odThreadsCounter() += m_nWorkers;
  auto* thread = new CWinThread(&CConvertView::ConversionThread, this);
  // EndWorker waits on this object's handle and deletes the object itself; with auto-delete it
  // would vanish as the thread ends.
  thread->m_bAutoDelete = FALSE;
  if (!thread->CreateThread()) {
    delete thread;
    // Takes back the count added above, since EndWorker does nothing without m_pThread.
    odThreadsCounter() -= m_nWorkers;
    m_nWorkers = 0;
    m_nState = kIdle;
    return;
  }
  m_pThread = thread;
}

// Without a linker or the thread pool module the limit is 1, so files are converted one after
// another.
int CConvertView::DefaultWorkerLimit() {
  OdRxDynamicLinker* linker = odrxGetDynamicLinker();
  const OdRxModulePtr module =
      linker ? linker->loadModule(OdString(kOdThreadPoolModuleName), true) : OdRxModulePtr();
  const OdRxThreadPoolServicePtr pool = OdRxThreadPoolService::cast(module.get());
  return pool.isNull() ? 1 : WorkerLimitOfBoundedCount(OdInt32(pool->boundedThreadCount()));
}

// Files in progress are still finished; each worker then waits in ConvertRows before it takes
// another row.
void CConvertView::OnPauseConversion() {
  if (m_nState == kRunning)
    m_nState = kPaused;
}

void CConvertView::OnStopConversion() {
  if (m_nState == kIdle)
    return;
  if (AfxMessageBox(IDS_STOP_ASK, MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  // The worker ends between files: the file in progress is finished first.
  m_nState = kIdle;
  EndWorker();
  // Done here because ConversionThread skips its own reset when it finds the run stopped.
  m_bOverwriteAsked = 0;
  m_bOverwriteAll = 1;
}

void CConvertView::OnUpdateNeedsSelection(CCmdUI* cmdUI) {
  cmdUI->Enable(GetListCtrl().GetItemCount() > 0 && GetListCtrl().GetSelectedCount() > 0);
}

void CConvertView::OnUpdateIdle(CCmdUI* cmdUI) {
  cmdUI->Enable(m_nState == kIdle);
}

void CConvertView::OnUpdateIdleWithRows(CCmdUI* cmdUI) {
  cmdUI->Enable(m_nState == kIdle && GetListCtrl().GetItemCount() > 0);
}

// Also enabled while paused, where the command resumes the run.
void CConvertView::OnUpdateStart(CCmdUI* cmdUI) {
  cmdUI->Enable(m_nState != kRunning && GetListCtrl().GetItemCount() > 0);
}

void CConvertView::OnUpdatePause(CCmdUI* cmdUI) {
  cmdUI->Enable(m_nState == kRunning);
}

void CConvertView::OnUpdateStop(CCmdUI* cmdUI) {
  cmdUI->Enable(m_nState != kIdle);
}

void CConvertView::OnContextMenu(CWnd*, CPoint point) {
  if (auto* app = dynamic_cast<CWinAppEx*>(AfxGetApp()))
    if (HMENU menu = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_POPUP_CONVERT)))
      if (HMENU popup = GetSubMenu(menu, 0))
        app->GetContextMenuManager()->ShowPopupMenu(popup, point.x, point.y, this, TRUE, TRUE);
}

void CConvertView::OnDestroy() {
  // The workers send messages to this window, so they have to end while it still exists.
  m_nState = kIdle;
  EndWorker();
  CListView::OnDestroy();
}

LRESULT CConvertView::OnWorkerDone(WPARAM, LPARAM) {
  EndWorker();
  return 0;
}

// "a.dwg: X。Y" becomes three lines, "a.dwg:", "X。" and "Y"; the space after the colon is dropped.
// No break follows the last character, which would add an empty line to the tip.
CString CConvertView::RowTip(const CString& error) {
  // A line after the file's part ("...发生错误: ") and after each sentence.
  CString tip;
  for (int i = 0; i < error.GetLength(); ++i) {
    const char16_t unit = error[i];
    tip += unit;
    const bool colon = unit == u':' && i + 1 < error.GetLength() && error[i + 1] == u' ';
    if (colon)
      ++i;
    if ((colon || unit == u'。' || unit == u'；') && i + 1 < error.GetLength())
      tip += u'\n';
  }
  return tip;
}

void CConvertView::OnGetInfoTip(NMHDR* header, LRESULT* result) {
  auto* tip = reinterpret_cast<NMLVGETINFOTIPW*>(header);
  *result = 0;
  if (!tip->pszText || tip->cchTextMax <= 0 || tip->iItem < 0 ||
      tip->iItem >= GetListCtrl().GetItemCount())
    return;
  const CString text = RowTip(GetListCtrl().GetItemText(tip->iItem, kColError));
  // One unit of the caller's buffer is kept for the NUL, so a longer text is cut at cchTextMax -
  // 1.
  const int count = std::min(text.GetLength(), tip->cchTextMax - 1);
  std::copy_n(text.GetString(), count, tip->pszText);
  tip->pszText[count] = u'\0';
}

// Calling it with no thread does nothing, which lets Start, Stop, OnDestroy, OnWorkerDone and the
// destructor all use it. It does not stop a run by itself: unless m_nState is kIdle, it waits
// until the rows are used up.
void CConvertView::EndWorker() {
  if (!m_pThread)
    return;
  HANDLE handle = m_pThread->m_hThread;
  // The worker's cell writes, status texts and boxes are sends to this thread: serve them.
  while (MsgWaitForMultipleObjects(1, &handle, FALSE, INFINITE, QS_SENDMESSAGE) ==
         WAIT_OBJECT_0 + 1) {
    MSG msg;
    // PeekMessageW delivers the waiting sends by itself, and PM_NOREMOVE leaves posted messages in
    // the queue. Without this call a worker blocked in SetItemText and this thread would wait for
    // each other forever.
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
  }
  delete m_pThread;
  m_pThread = nullptr;
  odThreadsCounter() -= m_nWorkers;
  m_nWorkers = 0;
}

// The worker.

UINT CConvertView::ConversionThread(void* parameter) {
  auto* view = static_cast<CConvertView*>(parameter);
  CLumdexApp* app = lumdexApp();
  CMainFrame* frame = app ? app->mainFrame() : nullptr;
  // The count can be taken once because adding, removing and clearing rows are refused unless the
  // state is kIdle.
  const int count = WorkerList(view->m_hWnd).GetItemCount();
  view->m_nSucceeded = 0;
  view->m_nFailed = 0;
  // This thread is the first worker; the others take rows beside it.
  std::atomic<int> next{0};
  std::vector<std::thread> helpers;
  // Starts at 1 because this thread converts too: 3 workers means 2 helpers.
  for (int i = 1; i < view->m_nWorkers; ++i)
    helpers.emplace_back([view, &next, count] { ConvertRows(view, next, count); });
  ConvertRows(view, next, count);
  // The helpers hold a reference to next, a local of this function, and the totals below are
  // complete only after they end.
  for (std::thread& helper : helpers)
    helper.join();
  // A stopped run ends without the summary.
  if (view->m_nState != kIdle) {
    // Makes the next run ask about overwriting again.
    view->m_bOverwriteAsked = 0;
    view->m_bOverwriteAll = 1;
    // Set before the summary box, so the commands are available while it is open; a Start then
    // waits in EndWorker for this thread.
    view->m_nState = kIdle;
    if (frame)
      frame->SetStatusTextFromWorker(u"");
    CString summary;
    summary.Format(IDS_CONVERT_SUMMARY, int(view->m_nSucceeded), int(view->m_nFailed));
    AfxMessageBox(summary, MB_OK);
  }
  ::PostMessageW(view->m_hWnd, kWorkerDone, 0, 0);
  return 0;
}

// Runs in several threads at once, each with its own WorkerList; the shared counter is what
// divides the rows between them.
void CConvertView::ConvertRows(CConvertView* view, std::atomic<int>& next, int count) {
  WorkerList list(view->m_hWnd);
  CLumdexApp* app = lumdexApp();
  CMainFrame* frame = app ? app->mainFrame() : nullptr;
  const CString targetFolder = view->m_strTargetFolder;
  const CString sourceRoot = view->m_strSourceRoot;
  const int imageType = app ? app->m_nImageType : 0;
  for (;;) {
    // Pause holds the worker here, between files; stop ends it here.
    while (view->m_nState == kPaused)
      Sleep(20);
    if (view->m_nState == kIdle)
      break;
    // The atomic increment gives each row to one worker. With 3 rows and 2 workers the values 0, 1
    // and 2 are rows, and 3 and 4 end the loops.
    const int row = next++;
    if (row >= count)
      break;
    const CString name = list.GetItemText(row, kColName);
    const CString folder = list.GetItemText(row, kColFolder);
    // A row without a chosen root is its own root, which makes the relative folder empty.
    const CString root = sourceRoot.IsEmpty() ? folder : sourceRoot;
    const CString source = folder + name;
    const CString relative = RelativeFolder(folder, root);
    const CString targetName = TargetName(name, view->m_nConvertType, imageType);
    CString targetText = targetFolder;
    if (!relative.IsEmpty()) {
      // With root "/a" and folder "/a/b/" the relative part is "b/", so target "/out" becomes
      // "/out/b/". The folder is created, and the final "/" is cut because the file name is joined
      // with its own.
      targetText = targetText + u"/" + relative;
      CreateFolderPath(targetText);
      targetText = targetText.Left(targetText.GetLength() - 1);
    }
    const CString target = targetText + u"/" + targetName;
    list.SetItemText(row, kColState, loaded(IDS_CONVERTING));
    if (frame) {
      CString status;
      status.Format(IDS_CONVERTING_FILE, name);
      frame->SetStatusTextFromWorker(status);
    }
    const int dot = name.ReverseFind(u'.');
    CString extension = dot >= 0 ? name.Mid(dot + 1) : CString();
    extension.MakeLower();
    // Stays in force for sources that are not converted, which then count neither as succeeded nor
    // as failed.
    int result = kFileSkipped;
    // DWG and DXF drawings are converted; other sources the filter lets in (DWF packages) are
    // skipped with the reason.
    if (extension == u"dwg" || extension == u"dxf") {
      list.SetItemText(row, kColTarget, target);
      result = ConvertOneFile(view, source, target, row);
    } else {
      list.SetItemText(row, kColError, loaded(IDS_NOT_CONVERTIBLE));
    }
    if (result == kFileConverted || result == kFileRecovered) {
      ++view->m_nSucceeded;
      list.SetItemText(row, kColState,
                       loaded(result == kFileRecovered ? IDS_RECOVERED_CONVERTED : IDS_CONVERTED));
    } else if (result == kFileSkipped) {
      list.SetItemText(row, kColState, loaded(IDS_SKIPPED));
    } else {
      ++view->m_nFailed;
      list.SetItemText(row, kColState, loaded(IDS_CONVERT_FAILED));
    }
  }
}

int CConvertView::ConvertOneFile(CConvertView* view, const CString& source, const CString& target,
                                 int row) {
  WorkerList list(view->m_hWnd);
  if (pathExists(target)) {
    {
      // Held while the box is open, so another worker that meets an existing target waits for the
      // answer instead of asking again.
      const std::lock_guard lock(view->m_questionLock);
      if (!view->m_bOverwriteAsked) {
        view->m_bOverwriteAll = 0;
        if (AfxMessageBox(IDS_OVERWRITE_ASK, MB_YESNO | MB_ICONQUESTION) == IDYES)
          view->m_bOverwriteAll = 1;
        view->m_bOverwriteAsked = 1;
      }
    }
    if (!view->m_bOverwriteAll) {
      list.SetItemText(row, kColError, loaded(IDS_TARGET_EXISTS));
      return kFileSkipped;
    }
  }
  CLumdexApp* app = lumdexApp();
  if (!app)
    return kFileFailed;
  CString error;
  ConversionRun run;
  // May run twice for one file, so the message of the first attempt is cleared at the start.
  const auto convert = [&] {
    error.Empty();
    // Counted while it runs: the progress meter stays off the screen.
    ++app->m_bConverting;
    BOOL done = FALSE;
    switch (view->m_nConvertType) {
    case 0:
      done = app->ConvertDrawingVersion(source, target, error, &run);
      break;
    case 1:
      done = app->ConvertDrawingToImage(source, target, error, &run);
      break;
    case 2:
      done = app->ConvertDrawingToDwf(source, target, error, &run);
      break;
    case 3:
      done = app->ConvertDrawingToPdf(source, target, error, &run);
      break;
    default:
      break;
    }
    --app->m_bConverting;
    return done;
  };
  // After a Yes, later damaged files are recovered on the first attempt, without a failed one
  // before it.
  run.recover = view->m_nRecoverChoice == kRecoverYes;
  BOOL result = convert();
  if (!result && run.needsRecovery) {
    // The first damaged source of the run asks for all of them.
    {
      const std::lock_guard lock(view->m_questionLock);
      // Checked under the lock, as another worker may have got the answer while this one waited.
      if (view->m_nRecoverChoice == kRecoverNotAsked) {
        CString question;
        question.Format(IDS_RECOVER_BATCH_ASK, list.GetItemText(row, kColName).GetString());
        view->m_nRecoverChoice =
            AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES ? kRecoverYes : kRecoverNo;
      }
    }
    if (view->m_nRecoverChoice == kRecoverYes) {
      // A fresh run drops what the failed attempt recorded, so the flags and notes read below
      // belong to the second attempt.
      run = ConversionRun();
      run.recover = true;
      result = convert();
    }
  }
  if (result) {
    // The row says what the written file owes to a recover or left out.
    CString remark;
    if (run.recovered)
      remark.Format(IDS_RECOVERED_NOTE, run.errorsFound, run.errorsFixed);
    // Joined with "；", one of the marks at which RowTip starts a new line.
    if (!run.note.IsEmpty())
      remark += (remark.IsEmpty() ? CString() : CString(u"；")) + run.note;
    error = remark;
  }
  list.SetItemText(row, kColError, error);
  // A drawing with nothing to write is reported as skipped, so it does not raise the failure
  // count.
  if (!result)
    return run.nothingToWrite ? kFileSkipped : kFileFailed;
  return run.recovered ? kFileRecovered : kFileConverted;
}
