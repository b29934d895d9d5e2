#include "app/drawing/DwgViewer.h"

#include "app/drawing/DwgDoc.h"
#include "app/drawing/PageSetupDlg.h"
#include "app/drawing/PrintPage.h"
#include "app/resources/Resource.h"
#include "app/shell/LumdexApp.h"
#include "app/shell/MainFrm.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/objects/OdDbLayout.h"
#include "runtime/objects/OdError.h"

#include "platform/mfc/AfxPrint.h"

IMPLEMENT_DYNCREATE(CDwgViewer, CView)

BEGIN_MESSAGE_MAP(CDwgViewer, CView)
ON_WM_ERASEBKGND()
ON_COMMAND(ID_FILE_PRINT, &CDwgViewer::OnPrintCommand)
ON_COMMAND(ID_FILE_PRINT_DIRECT, &CDwgViewer::OnPrintCommand)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, &CView::OnFilePrintPreview)
// Navigation, mouse and keys, tools, snaps, render modes (DwgViewerNavigation.cpp,
// DwgViewerInput.cpp, DwgViewerTools.cpp).
ON_COMMAND(ID_ZOOM_IN, &CDwgViewer::ZoomIn)
ON_COMMAND(ID_ZOOM_OUT, &CDwgViewer::ZoomOut)
ON_COMMAND(ID_ZOOM_EXTENTS, &CDwgViewer::ZoomExtents)
ON_COMMAND(ID_ZOOM_WINDOW, &CDwgViewer::OnZoomWindowCommand)
ON_COMMAND(ID_PAN, &CDwgViewer::OnPanCommand)
ON_UPDATE_COMMAND_UI(ID_ZOOM_IN, &CDwgViewer::OnUpdateNavigation)
ON_UPDATE_COMMAND_UI(ID_ZOOM_OUT, &CDwgViewer::OnUpdateNavigation)
ON_UPDATE_COMMAND_UI(ID_ZOOM_EXTENTS, &CDwgViewer::OnUpdateNavigation)
ON_UPDATE_COMMAND_UI(ID_ZOOM_WINDOW, &CDwgViewer::OnUpdateZoomWindow)
ON_UPDATE_COMMAND_UI(ID_PAN, &CDwgViewer::OnUpdatePan)
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MBUTTONDOWN()
ON_WM_MBUTTONUP()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_MOUSEWHEEL()
ON_WM_CONTEXTMENU()
ON_WM_KEYDOWN()
ON_WM_CHAR()
ON_COMMAND(ID_MEASURE_DIST, &CDwgViewer::OnMeasureDistance)
ON_COMMAND(ID_MEASURE_AREA, &CDwgViewer::OnMeasureArea)
ON_COMMAND(ID_PROPERTIES_PICK, &CDwgViewer::OnPropertiesPick)
ON_COMMAND(ID_MARKUP_PEN, &CDwgViewer::OnMarkUpPen)
ON_COMMAND(ID_MARKUP_TEXT, &CDwgViewer::OnMarkUpText)
ON_COMMAND(ID_MARKUP_DELETE, &CDwgViewer::OnMarkUpDelete)
ON_COMMAND(ID_MARKUP_LINE, &CDwgViewer::OnMarkUpLine)
ON_COMMAND(ID_MARKUP_RECTANGLE, &CDwgViewer::OnMarkUpRectangle)
ON_UPDATE_COMMAND_UI(ID_MEASURE_DIST, &CDwgViewer::OnUpdateToolCommand)
ON_UPDATE_COMMAND_UI(ID_MEASURE_AREA, &CDwgViewer::OnUpdateToolCommand)
ON_UPDATE_COMMAND_UI(ID_PROPERTIES_PICK, &CDwgViewer::OnUpdateToolCommand)
ON_UPDATE_COMMAND_UI(ID_MARKUP_PEN, &CDwgViewer::OnUpdateToolCommand)
ON_UPDATE_COMMAND_UI(ID_MARKUP_TEXT, &CDwgViewer::OnUpdateToolCommand)
ON_UPDATE_COMMAND_UI(ID_MARKUP_DELETE, &CDwgViewer::OnUpdateToolCommand)
ON_UPDATE_COMMAND_UI(ID_MARKUP_LINE, &CDwgViewer::OnUpdateToolCommand)
ON_UPDATE_COMMAND_UI(ID_MARKUP_RECTANGLE, &CDwgViewer::OnUpdateToolCommand)
ON_COMMAND(ID_SNAP_SETTINGS, &CDwgViewer::OnSnapSettings)
ON_UPDATE_COMMAND_UI(ID_SNAP_SETTINGS, &CDwgViewer::OnUpdateSnapSettings)
ON_COMMAND_RANGE(ID_VIEW_2DWIREFRAME, ID_VIEW_HIDDEN, &CDwgViewer::OnRenderMode)
ON_COMMAND_RANGE(ID_VIEW_CONCEPTUAL, ID_VIEW_REALISTIC, &CDwgViewer::OnRenderMode)
ON_UPDATE_COMMAND_UI_RANGE(ID_VIEW_2DWIREFRAME, ID_VIEW_HIDDEN, &CDwgViewer::OnUpdateRenderMode)
ON_UPDATE_COMMAND_UI_RANGE(ID_VIEW_CONCEPTUAL, ID_VIEW_REALISTIC, &CDwgViewer::OnUpdateRenderMode)
END_MESSAGE_MAP()

CDwgViewer::CDwgViewer() = default;

CDwgViewer::~CDwgViewer() = default;

CDwgDoc* CDwgViewer::GetDocument() const {
  return dynamic_cast<CDwgDoc*>(m_pDocument);
}

void CDwgViewer::OnInitialUpdate() {
  CView::OnInitialUpdate();
  SetupView();
}

void CDwgViewer::SetupView() {
  // This view shows model space only.
  if (CDwgDoc* doc = GetDocument())
    doc->m_bModelBackground = 1;
  ApplyBackground();
  if (CLumdexApp* app = lumdexApp())
    if (CMainFrame* frame = app->mainFrame())
      frame->RefreshDocumentWindowList();
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CDwgViewer::ApplyBackground() {
  if (CLumdexApp* app = lumdexApp())
    m_crBackground = app->m_crBackground;
  if (m_hWnd)
    Invalidate();
}

BOOL CDwgViewer::OnEraseBkgnd(CDC*) {
  return TRUE;
}

void CDwgViewer::OnDraw(CDC* dc) {
  // A printed page is drawn by the engine, never with the screen's background.
  if (dc->IsPrinting())
    return;
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(&client, m_crBackground);
}

BOOL CDwgViewer::OnPreparePrinting(CPrintInfo* info) {
  CDwgDoc* document = GetDocument();
  OdDbDatabase* database = document ? document->database() : nullptr;
  if (!database || !info)
    return FALSE;
  OdString device;
  double width = 0.0;
  double height = 0.0;
  int rotation = 0;
  try {
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::castChecked(
        database->activeLayoutBlockId().openObjectOrThrow(OdDb::kForRead));
    const OdDbLayoutPtr layout =
        OdDbLayout::castChecked(block->getLayoutId().openObjectOrThrow(OdDb::kForRead));
    device = layout->plotDeviceName();
    layout->paperSize(width, height);
    rotation = layout->plotRotation();
  } catch (const OdError&) {
    return FALSE;
  }
  lumdex::app::PrinterChoice choice;
  const OdString message =
      lumdex::app::ChoosePrinterForPaper(device, width, height, rotation, choice);
  if (!message.isEmpty()) {
    AfxMessageBox(message.wideChars(), MB_OK);
    return FALSE;
  }
  m_bMonochromePrinter = choice.monochrome;
  AfxGetApp()->SelectPrinter(choice.devNames, choice.devMode);
  info->m_pPD->m_pd.hDevNames = choice.devNames;
  info->m_pPD->m_pd.hDevMode = choice.devMode;
  return DoPreparePrinting(info);
}

void CDwgViewer::OnPrintCommand() {
  CDwgDoc* document = GetDocument();
  OdDbDatabase* database = document ? document->database() : nullptr;
  if (!database)
    return;
  database->startTransaction();
  INT_PTR result = IDCANCEL;
  int action = 0;
  try {
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::castChecked(
        database->activeLayoutBlockId().openObjectOrThrow(OdDb::kForRead));
    const OdDbLayoutPtr layout =
        OdDbLayout::castChecked(block->getLayoutId().openObjectOrThrow(OdDb::kForWrite));
    CPageSetupDlg dialog(layout.get());
    dialog.m_nPrintAction = 1;
    result = dialog.DoModal();
    action = dialog.m_nPrintAction;
  } catch (const OdError&) {
    result = IDCANCEL;
  }
  if (result != IDOK) {
    database->abortTransaction();
    return;
  }
  database->endTransaction();
  if (action == 1)
    OnFilePrint();
  else if (action == 2)
    OnFilePrintPreview();
}
