// Documents, views and document templates.

#include "platform/mfc/AfxWin.h"

#include "platform/mfc/AfxFile.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)
IMPLEMENT_DYNAMIC(CView, CWnd)
IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)

namespace {

// The name of a path: the text after its last "\" or "/".
CString fileTitleOf(const CString& path) {
  // ReverseFind gives -1 for a separator that is absent, so a bare name comes back whole through
  // Mid(0). In "C:\a/b.txt" the separators stand at 2 and 4, and Mid(5) is "b.txt".
  const int slash = std::max(path.ReverseFind(u'\\'), path.ReverseFind(u'/'));
  return path.Mid(slash + 1);
}

} // namespace

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
ON_COMMAND(ID_FILE_CLOSE, &CDocument::OnFileClose)
ON_COMMAND(ID_FILE_SAVE, &CDocument::OnFileSave)
ON_COMMAND(ID_FILE_SAVE_AS, &CDocument::OnFileSaveAs)
END_MESSAGE_MAP()

CDocument::~CDocument() {
  // The template still points at this document, so the document takes itself off before its memory
  // goes.
  if (m_pDocTemplate)
    m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCTSTR title) {
  m_strTitle = title;
  // Frames are reached through the views: a frame holding two of them refreshes its title twice,
  // and a view without a frame is passed over.
  for (CView* view : m_viewList) {
    if (CFrameWnd* frame = view->GetParentFrame())
      frame->OnUpdateFrameTitle(TRUE);
  }
}

void CDocument::SetPathName(LPCTSTR path, BOOL addToMostRecent) {
  m_strPathName = path;
  SetTitle(fileTitleOf(m_strPathName));
  if (addToMostRecent) {
    if (CWinApp* app = AfxGetApp())
      app->AddToRecentFileList(m_strPathName);
  }
}

void CDocument::AddView(CView* view) {
  // Null and a view already listed are ignored, so the list holds a view at most once and
  // RemoveView has a single entry to erase.
  if (!view || std::find(m_viewList.begin(), m_viewList.end(), view) != m_viewList.end())
    return;
  m_viewList.push_back(view);
  view->m_pDocument = this;
  OnChangedViewList();
}

void CDocument::RemoveView(CView* view) {
  const auto found = std::find(m_viewList.begin(), m_viewList.end(), view);
  if (found == m_viewList.end())
    return;
  m_viewList.erase(found);
  view->m_pDocument = nullptr;
  // This stays the last step, because with the last view gone the call may delete this document.
  OnChangedViewList();
}

void CDocument::OnChangedViewList() {
  // The last view gone takes the document with it.
  if (m_viewList.empty() && m_bAutoDelete) {
    OnCloseDocument();
    return;
  }
}

POSITION CDocument::GetFirstViewPosition() const {
  // A POSITION here is not an address but the index plus 1, which leaves null free to mean the
  // end.
  return m_viewList.empty() ? nullptr : reinterpret_cast<POSITION>(std::uintptr_t{1});
}

CView* CDocument::GetNextView(POSITION& position) const {
  const auto index = reinterpret_cast<std::uintptr_t>(position) - 1;
  if (!position || index >= m_viewList.size()) {
    position = nullptr;
    return nullptr;
  }
  CView* view = m_viewList[index];
  // With three views the positions run 1, 2, 3: the call with 3 reads index 2, finds 3 < 3 false
  // and sets null, which ends the caller's loop.
  position = index + 1 < m_viewList.size() ? reinterpret_cast<POSITION>(index + 2) : nullptr;
  return view;
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject) {
  // The walk goes over a copy, so an OnUpdate that changes the view list does not invalidate the
  // loop's iterators.
  for (CView* view : std::vector<CView*>(m_viewList)) {
    if (view != sender)
      view->OnUpdate(sender, hint, hintObject);
  }
}

BOOL CDocument::OnNewDocument() {
  DeleteContents();
  m_strPathName.Empty();
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCTSTR path) {
  CFile file;
  CFileException error;
  // The file is opened before anything is cleared, so a path that cannot be opened leaves the
  // present contents untouched.
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite, &error)) {
    AfxMessageBox(AFX_IDP_FAILED_TO_OPEN_DOC, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  DeleteContents();
  // The document counts as modified while Serialize fills it. The flag drops only after a complete
  // load, so a failed one leaves it set.
  SetModifiedFlag(TRUE);
  try {
    CArchive archive(&file, CArchive::load);
    archive.m_pDocument = this;
    Serialize(archive);
  } catch (CException* exception) {
    exception->Delete();
    DeleteContents();
    AfxMessageBox(AFX_IDP_FAILED_TO_OPEN_DOC, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCTSTR path) {
  CFile file;
  CFileException error;
  if (!file.Open(path, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive, &error)) {
    AfxMessageBox(AFX_IDP_FAILED_TO_SAVE_DOC, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  try {
    CArchive archive(&file, CArchive::store);
    archive.m_pDocument = this;
    Serialize(archive);
  } catch (CException* exception) {
    exception->Delete();
    AfxMessageBox(AFX_IDP_FAILED_TO_SAVE_DOC, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  // Reached only when Serialize let no exception out, so after a failed save the document still
  // counts as modified.
  SetModifiedFlag(FALSE);
  return TRUE;
}

void CDocument::OnCloseDocument() {
  // Closing the frames deletes the views; the document goes after.
  const BOOL autoDelete = m_bAutoDelete;
  // Destroying a frame destroys its views, and PostNcDestroy of each takes it off through
  // RemoveView. With the flag still set, the last one would come back here through
  // OnChangedViewList and delete the document in the middle of the loop.
  m_bAutoDelete = FALSE;
  std::vector<CFrameWnd*> frames;
  // The frames are gathered first, each once, because destroying them shrinks m_viewList and a
  // frame with several views must be destroyed a single time.
  for (CView* view : m_viewList) {
    if (CFrameWnd* frame = view->GetParentFrame();
        frame && std::find(frames.begin(), frames.end(), frame) == frames.end())
      frames.push_back(frame);
  }
  for (CFrameWnd* frame : frames) {
    PreCloseFrame(frame);
    frame->DestroyWindow();
  }
  m_bAutoDelete = autoDelete;
  DeleteContents();
  if (m_bAutoDelete)
    delete this;
}

BOOL CDocument::SaveModified() {
  if (!IsModified())
    return TRUE;
  CString name = m_strPathName.IsEmpty() ? m_strTitle : fileTitleOf(m_strPathName);
  CString prompt;
  CString format;
  if (format.LoadString(AFX_IDP_ASK_TO_SAVE))
    prompt.Format(format.GetString(), name);
  else
    prompt = name;
  // The result tells the caller whether it may go on: Cancel stops it, No lets the changes go, and
  // Yes hands on the result of the save, so a save that fails also stops the close.
  switch (AfxMessageBox(prompt, MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
  case IDCANCEL:
    return FALSE;
  case IDYES:
    return DoFileSave();
  default:
    return TRUE;
  }
}

BOOL CDocument::CanCloseFrame(CFrameWnd* frame) {
  // Another frame showing the document keeps it open without asking.
  for (CView* view : m_viewList) {
    if (view->GetParentFrame() != frame)
      return TRUE;
  }
  // Reached when no view sits in another frame, so closing this one would leave the document
  // without a window.
  return SaveModified();
}

BOOL CDocument::DoSave(LPCTSTR path, BOOL replace) {
  CString target = path ? CString(path) : m_strPathName;
  if (target.IsEmpty()) {
    // Without a file dialog (the featurepack's) there is nowhere to save an untitled document.
    return FALSE;
  }
  if (!OnSaveDocument(target))
    return FALSE;
  // The new path and title are taken over only after the file was written; a failed save keeps the
  // old ones.
  if (replace)
    SetPathName(target);
  return TRUE;
}

BOOL CDocument::DoFileSave() {
  return DoSave(m_strPathName.IsEmpty() ? nullptr : m_strPathName.GetString());
}

BOOL CDocument::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  if (CCmdTarget::OnCmdMsg(id, code, extra, handlerInfo))
    return TRUE;
  // Commands travel from the view to its document and from there to the template; the first
  // handler found ends the search.
  return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(id, code, extra, handlerInfo);
}

void CDocument::OnFileClose() {
  if (!SaveModified())
    return;
  // The document may have deleted itself when this returns, so nothing may follow that uses a
  // member.
  OnCloseDocument();
}

void CDocument::OnFileSave() {
  DoFileSave();
}

void CDocument::OnFileSaveAs() {
  DoSave(nullptr);
}

// Views.
BEGIN_MESSAGE_MAP(CView, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_MESSAGE(WM_INITIALUPDATE, &CView::OnInitialUpdateMessage)
END_MESSAGE_MAP()

BOOL CView::PreCreateWindow(CREATESTRUCTW& cs) {
  // A class named by the caller is kept. CS_DBLCLKS is needed for the window to receive
  // double-click messages at all.
  if (!cs.lpszClass)
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
                                       ::GetSysColorBrush(COLOR_WINDOW));
  return TRUE;
}

int CView::OnCreate(LPCREATESTRUCTW createStruct) {
  if (CWnd::OnCreate(createStruct) == -1)
    return -1;
  // The creation parameter must be null or a CCreateContext, since the cast does not check it.
  // CreateNewFrame fills that context, and this is where a new view gets tied to its document.
  if (auto* context = static_cast<CCreateContext*>(createStruct->lpCreateParams);
      context && context->m_pCurrentDoc)
    context->m_pCurrentDoc->AddView(this);
  return 0;
}

void CView::OnDestroy() {
  // The frame must forget the view while the window still exists, or it would go on holding a
  // pointer that PostNcDestroy is about to delete.
  if (CFrameWnd* frame = GetParentFrame(); frame && frame->GetActiveView() == this)
    frame->SetActiveView(nullptr, FALSE);
  Default();
}

void CView::PostNcDestroy() {
  // The view leaves the document's list before it is freed. This may delete the document too, when
  // it was the last view. Because of the delete below, views have to be created with new.
  if (m_pDocument)
    m_pDocument->RemoveView(this);
  delete this;
}

void CView::OnPaint() {
  CPaintDC dc(this);
  // The device context is prepared before OnDraw, so that a mapping or origin set there applies to
  // the drawing.
  OnPrepareDC(&dc);
  OnDraw(&dc);
}

LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM) {
  OnInitialUpdate();
  return 0;
}

void CView::OnInitialUpdate() {
  // A null sender means that no view made the change, so the view refreshes itself in full.
  OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView*, LPARAM, CObject*) {
  // The hint is ignored and the whole client area is redrawn; an override can use the hint to
  // invalidate less.
  Invalidate(TRUE);
}

void CView::OnActivateView(BOOL activate, CView* activateView, CView*) {
  if (activate && activateView == this && ::GetFocus() != m_hWnd)
    SetFocus();
}

BOOL CView::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  if (CWnd::OnCmdMsg(id, code, extra, handlerInfo))
    return TRUE;
  return m_pDocument && m_pDocument->OnCmdMsg(id, code, extra, handlerInfo);
}

// Templates.
CDocTemplate::CDocTemplate(UINT resourceId, CRuntimeClass* documentClass, CRuntimeClass* frameClass,
                           CRuntimeClass* viewClass)
    : m_nIDResource(resourceId), m_pDocClass(documentClass), m_pFrameClass(frameClass),
      m_pViewClass(viewClass) {
  LoadTemplate();
}

CDocTemplate::~CDocTemplate() {
  if (m_hMenuShared)
    ::DestroyMenu(m_hMenuShared);
  if (m_hAccelTable)
    ::DestroyAcceleratorTable(m_hAccelTable);
}

void CDocTemplate::LoadTemplate() {
  m_strDocStrings.LoadString(m_nIDResource);
  // The menu and the accelerators are optional: without a resource the handle stays null and the
  // destructor skips it. The handle test keeps a second call from loading another copy over the
  // first.
  if (!m_hMenuShared && !lumdex::user::findMenu(m_nIDResource).empty())
    m_hMenuShared = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(m_nIDResource));
  if (!m_hAccelTable && !lumdex::user::findAccelerators(m_nIDResource).empty())
    m_hAccelTable = ::LoadAcceleratorsW(AfxGetResourceHandle(), MAKEINTRESOURCEW(m_nIDResource));
}

BOOL CDocTemplate::GetDocString(CString& text, DocStringIndex index) const {
  // The document string's parts are separated by "\n".
  int start = 0;
  // Each pass steps over one part. For "A\nB\nC" and index 1, the separator found at 1 moves start
  // to 2, the next is at 3, and Mid(2, 1) gives "B". Too few parts, or an empty one, return FALSE.
  for (int part = 0; part < index; ++part) {
    const int next = m_strDocStrings.Find(u'\n', start);
    if (next < 0) {
      text.Empty();
      return FALSE;
    }
    start = next + 1;
  }
  const int end = m_strDocStrings.Find(u'\n', start);
  text = end < 0 ? m_strDocStrings.Mid(start) : m_strDocStrings.Mid(start, end - start);
  return !text.IsEmpty();
}

void CDocTemplate::AddDocument(CDocument* document) {
  document->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* document) {
  // A document that has since gone to another template keeps its link to that one.
  if (document->m_pDocTemplate == this)
    document->m_pDocTemplate = nullptr;
}

CDocument* CDocTemplate::CreateNewDocument() {
  CObject* object = m_pDocClass ? m_pDocClass->CreateObject() : nullptr;
  // The class is chosen at run time, so its object may be of the wrong kind; it is then deleted
  // and the caller gets null.
  auto* document = dynamic_cast<CDocument*>(object);
  if (!document) {
    delete object;
    return nullptr;
  }
  AddDocument(document);
  return document;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* document, CFrameWnd* other) {
  // The context lives only for the length of this call, so a view may read it while being created
  // but must not keep its address.
  CCreateContext context;
  context.m_pCurrentFrame = other;
  context.m_pCurrentDoc = document;
  context.m_pNewViewClass = m_pViewClass;
  context.m_pNewDocTemplate = this;
  CObject* object = m_pFrameClass ? m_pFrameClass->CreateObject() : nullptr;
  auto* frame = dynamic_cast<CFrameWnd*>(object);
  if (!frame) {
    delete object;
    return nullptr;
  }
  if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) {
    // A frame that failed before its window came up is still ours to delete.
    if (!frame->m_hWnd)
      delete frame;
    return nullptr;
  }
  return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* document, BOOL makeVisible) {
  frame->InitialUpdateFrame(document, makeVisible);
}

void CDocTemplate::CloseAllDocuments(BOOL) {
  // Closing removes documents from the list: the walk goes over a copy.
  std::vector<CDocument*> documents;
  for (POSITION position = GetFirstDocPosition(); position;)
    documents.push_back(GetNextDoc(position));
  for (CDocument* document : documents) {
    // Closing one document can take others with it. The copied pointer is therefore only compared
    // with the current list, and used only if it is still there. No one is asked about unsaved
    // changes here; SaveAllModified does that.
    bool listed = false;
    for (POSITION position = GetFirstDocPosition(); position && !listed;)
      listed = GetNextDoc(position) == document;
    if (listed)
      document->OnCloseDocument();
  }
}

BOOL CDocTemplate::SaveAllModified() {
  POSITION position = GetFirstDocPosition();
  while (position) {
    // The first refusal ends the walk; documents saved before it stay saved.
    if (!GetNextDoc(position)->SaveModified())
      return FALSE;
  }
  return TRUE;
}

BOOL CDocTemplate::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  return CCmdTarget::OnCmdMsg(id, code, extra, handlerInfo);
}

CMultiDocTemplate::CMultiDocTemplate(UINT resourceId, CRuntimeClass* documentClass,
                                     CRuntimeClass* frameClass, CRuntimeClass* viewClass)
    : CDocTemplate(resourceId, documentClass, frameClass, viewClass) {}

CMultiDocTemplate::~CMultiDocTemplate() {
  // RemoveDocument erases from m_docList, hence the copy. The documents are not deleted but cut
  // loose: with the link cleared, their destructors do not call into a template that is gone.
  for (CDocument* document : std::vector<CDocument*>(m_docList)) {
    document->m_bAutoDelete = FALSE;
    RemoveDocument(document);
  }
}

POSITION CMultiDocTemplate::GetFirstDocPosition() const {
  return m_docList.empty() ? nullptr : reinterpret_cast<POSITION>(std::uintptr_t{1});
}

CDocument* CMultiDocTemplate::GetNextDoc(POSITION& position) const {
  const auto index = reinterpret_cast<std::uintptr_t>(position) - 1;
  if (!position || index >= m_docList.size()) {
    position = nullptr;
    return nullptr;
  }
  CDocument* document = m_docList[index];
  position = index + 1 < m_docList.size() ? reinterpret_cast<POSITION>(index + 2) : nullptr;
  return document;
}

void CMultiDocTemplate::AddDocument(CDocument* document) {
  CDocTemplate::AddDocument(document);
  m_docList.push_back(document);
}

void CMultiDocTemplate::RemoveDocument(CDocument* document) {
  CDocTemplate::RemoveDocument(document);
  // A document that is not listed leaves the list as it is.
  m_docList.erase(std::remove(m_docList.begin(), m_docList.end(), document), m_docList.end());
}

void CMultiDocTemplate::SetDefaultTitle(CDocument* document) {
  CString name;
  // The name comes from the template's document string, then from the untitled string resource,
  // and last from the literal.
  if (!GetDocString(name, docName) || name.IsEmpty()) {
    if (!name.LoadString(AFX_IDS_UNTITLED) || name.IsEmpty())
      name = u"无标题";
  }
  CString title;
  // The counter goes up before use and is not lowered when a document closes: at 2, the next title
  // ends in 3.
  title.Format(u"%s%d", name, ++m_nUntitledCount);
  document->SetTitle(title);
}

CDocument* CMultiDocTemplate::OpenDocumentFile(LPCTSTR path, BOOL makeVisible) {
  CDocument* document = CreateNewDocument();
  if (!document)
    return nullptr;
  const BOOL autoDelete = document->m_bAutoDelete;
  document->m_bAutoDelete = FALSE; // a failed frame must not take the document
  CFrameWnd* frame = CreateNewFrame(document, nullptr);
  document->m_bAutoDelete = autoDelete;
  if (!frame) {
    // The document's destructor also takes it off this template's list.
    delete document;
    return nullptr;
  }
  // No path means a new, untitled document.
  if (!path) {
    SetDefaultTitle(document);
    if (!document->OnNewDocument()) {
      frame->DestroyWindow();
      return nullptr;
    }
  } else {
    CWaitCursor wait;
    if (!document->OnOpenDocument(path)) {
      // The document failed to load: its window goes, and with it the document.
      frame->DestroyWindow();
      return nullptr;
    }
    // The path is set only after a successful load, so a file that failed does not become the
    // document's name.
    document->SetPathName(path);
  }
  // The views get their first update last, when the document already holds its data.
  InitialUpdateFrame(frame, document, makeVisible);
  return document;
}
