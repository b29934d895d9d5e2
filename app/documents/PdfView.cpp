/*
 * Hosts an ActiveX PDF control inside a document view and drives it through IDispatch calls. The
 * view waits for a one-shot timer, tries the listed ProgIDs until a control can be created, then
 * hands it the document's path and the zoom. m_strPath and m_fZoom hold the wanted state whether
 * or not a control exists, so a file chosen before the creation is shown once the control is
 * there.
 */
#include "app/documents/PdfView.h"

#include "app/resources/Resource.h"
#include "app/shell/LumdexApp.h"
#include "app/shell/MainFrm.h"
#include "platform/shell/WinShell.h"

namespace {

// The reader's download page, offered when no control can be created.
constexpr const char16_t* kReaderDownload = u"https://get.adobe.com/reader/";

CMainFrame* mainFrame() {
  CLumdexApp* app = lumdexApp();
  return app ? app->mainFrame() : nullptr;
}

void clearStatus() {
  if (CLumdexApp* app = lumdexApp())
    app->ShowStatusText(u"");
}

} // namespace

IMPLEMENT_DYNCREATE(CPDFDoc, CDocument)

BEGIN_MESSAGE_MAP(CPDFDoc, CDocument)
ON_COMMAND(ID_FILE_SAVE, &CPDFDoc::OnFileSave)
ON_COMMAND(ID_FILE_SAVE_AS, &CPDFDoc::OnFileSaveAs)
ON_UPDATE_COMMAND_UI(ID_FILE_SAVE_AS, &CPDFDoc::OnUpdateFileSaveAs)
END_MESSAGE_MAP()

BOOL CPDFDoc::CanCloseFrame(CFrameWnd*) {
  CMainFrame* frame = mainFrame();
  // Closing is refused while the main frame is in full screen; without a main frame it is allowed.
  return frame && frame->IsFullScreen() ? FALSE : TRUE;
}

const char16_t* const CPDFViewer::kProgIds[3] = {u"PDF.PdfCtrl.5", u"PDF.PdfCtrl.6",
                                                 u"AcroPDF.PDF.1"};

IMPLEMENT_DYNCREATE(CPDFViewer, CView)

BEGIN_MESSAGE_MAP(CPDFViewer, CView)
ON_WM_SIZE()
ON_WM_TIMER()
ON_WM_DESTROY()
ON_COMMAND(ID_ZOOM_IN, &CPDFViewer::OnZoomIn)
ON_COMMAND(ID_ZOOM_OUT, &CPDFViewer::OnZoomOut)
ON_COMMAND(ID_ZOOM_EXTENTS, &CPDFViewer::OnZoomFit)
ON_COMMAND(ID_ZOOM_ORIGINAL, &CPDFViewer::OnZoomActual)
ON_UPDATE_COMMAND_UI(ID_ZOOM_ORIGINAL, &CPDFViewer::OnUpdateZoomActual)
END_MESSAGE_MAP()

void CPDFViewer::OnInitialUpdate() {
  CView::OnInitialUpdate();
  if (CDocument* document = GetDocument())
    m_strPath = document->GetPathName();
  // Keeps the view from painting over the control's child window.
  ModifyStyle(0, WS_CLIPCHILDREN);
  m_nTimer = SetTimer(kCreateTimer, kCreateDelay, nullptr);
}

void CPDFViewer::OnTimer(UINT_PTR id) {
  if (id == kCreateTimer)
    CreatePdfControl();
}

void CPDFViewer::CreatePdfControl() {
  // Stopping the timer first makes it fire once; it would otherwise tick again behind the message
  // box below, whose loop goes on dispatching timers.
  KillTimer(m_nTimer);
  if (hasControl())
    return;
  CRect client;
  GetClientRect(&client);
  bool created = false;
  for (const char16_t* progId : kProgIds)
    if (m_wndControl.CreateControl(progId, nullptr, WS_CHILD | WS_VISIBLE, client, this, 0)) {
      created = true;
      break;
    }
  if (!created) {
    CString text;
    text.LoadString(IDS_NO_PDF_CONTROL);
    if (AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES)
      ShellExecuteW(nullptr, nullptr, kReaderDownload, nullptr, nullptr, SW_HIDE);
    return;
  }
  m_fZoom = 100.0f;
  IDispatch* dispatch = nullptr;
  if (IUnknown* unknown = m_wndControl.GetControlUnknown())
    unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
  // TRUE makes the driver own the reference that QueryInterface added; OnDestroy gives it back. If
  // the query failed, dispatch is null and ShowFile returns at once.
  m_control.AttachDispatch(dispatch, TRUE);
  ShowFile();
  clearStatus();
}

void CPDFViewer::ShowFile() {
  if (!m_control.m_lpDispatch)
    return;
  try {
    static const BYTE kPath[] = VTS_BSTR;
    m_control.InvokeHelper(1, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, kPath,
                           m_strPath.GetString());
    static const BYTE kToolbar[] = VTS_BOOL;
    m_control.InvokeHelper(3, DISPATCH_METHOD, VT_EMPTY, nullptr, kToolbar, FALSE);
  } catch (COleException* error) {
    // The control's answers are its own business.
    error->Delete();
  }
  SetControlZoom(m_fZoom);
}

void CPDFViewer::SetControlZoom(float percent) {
  if (!m_control.m_lpDispatch)
    return;
  try {
    static const BYTE kZoom[] = VTS_R4;
    m_control.InvokeHelper(16, DISPATCH_METHOD, VT_EMPTY, nullptr, kZoom, percent);
  } catch (COleException* error) {
    error->Delete();
  }
}

// From 100 the steps end with 480 to 500; at 500 the value stays but is still sent.
void CPDFViewer::OnZoomIn() {
  if (m_fZoom < 500)
    m_fZoom += 20;
  SetControlZoom(m_fZoom);
}

void CPDFViewer::OnZoomOut() {
  if (m_fZoom > 10)
    m_fZoom -= 20;
  SetControlZoom(m_fZoom);
}

void CPDFViewer::OnZoomFit() {
  if (!m_control.m_lpDispatch)
    return;
  try {
    static const BYTE kFit[] = VTS_BSTR;
    // m_fZoom keeps its percentage, so the next step in or out starts from there and not from the
    // fitted size.
    m_control.InvokeHelper(18, DISPATCH_METHOD, VT_EMPTY, nullptr, kFit, u"Fit");
  } catch (COleException* error) {
    error->Delete();
  }
}

void CPDFViewer::OnZoomActual() {
  m_fZoom = 100;
  SetControlZoom(m_fZoom);
}

void CPDFViewer::LoadOtherFile(LPCTSTR path) {
  CDocument* document = GetDocument();
  if (!document || !path || document->GetPathName() == path)
    return;
  const CString file(path);
  document->SetPathName(file, TRUE);
  // "/a/b.pdf" gives "b.pdf"; without a slash ReverseFind gives -1 and the whole name becomes the
  // title.
  document->SetTitle(file.Mid(file.ReverseFind(u'/') + 1));
  m_strPath = file;
  m_fZoom = 100;
  // Before the timer has fired, storing m_strPath is enough: CreatePdfControl shows it later.
  if (hasControl())
    ShowFile();
  if (CMainFrame* frame = mainFrame())
    frame->RefreshDocumentWindowList();
  clearStatus();
}

void CPDFViewer::OnSize(UINT type, int cx, int cy) {
  CView::OnSize(type, cx, cy);
  if (!hasControl())
    return;
  CRect rect;
  GetWindowRect(&rect);
  ScreenToClient(&rect);
  // One pixel more on each side pushes the control's outermost edge beyond the view, where it is
  // clipped.
  rect.InflateRect(1, 1);
  m_wndControl.MoveWindow(&rect, TRUE);
}

void CPDFViewer::OnDestroy() {
  // WM_DESTROY reaches the view before its children are destroyed, so the interface is released
  // while the control's window still exists.
  if (hasControl())
    m_control.ReleaseDispatch();
  CView::OnDestroy();
}
