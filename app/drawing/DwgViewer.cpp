#include "app/drawing/DwgViewer.h"

#include "app/drawing/DwgDoc.h"
#include "app/drawing/PageSetupDlg.h"
#include "app/drawing/PrintPage.h"
#include "app/resources/Resource.h"
#include "app/shell/LumdexApp.h"
#include "app/shell/MainFrm.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/objects/OdDbLayout.h"
#include "graphics/bridge/layout/OdGsLayoutHelperBuilder.h"
#include "graphics/system/device/OdGsBaseVectorizeDevice.h"
#include "graphics/system/module/OdGsModule.h"
#include "graphics/vectorise/OdGsModel.h"
#include "graphics/vectorise/OdGsView.h"
#include "graphics/vectorise/plotstyles/OdPsPlotStyleValues.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/system/OdRxSystemServices.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/values/OdPalette.h"
#include "runtime/values/OdRxVariant.h"

#include "platform/mfc/AfxPrint.h"
#include "platform/mfc/featurepack/bars/AfxBars.h"
#include "platform/win32/WinHandleTable.h"

#include <algorithm>
#include <vector>

IMPLEMENT_DYNCREATE(CDwgViewer, CView)

BEGIN_MESSAGE_MAP(CDwgViewer, CView)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_DESTROY()
ON_REGISTERED_MESSAGE(AFX_WM_CHANGE_ACTIVE_TAB, &CDwgViewer::OnLayoutTabChanged)
ON_REGISTERED_MESSAGE(AFX_WM_CHANGING_ACTIVE_TAB, &CDwgViewer::OnTabMessageIgnored)
ON_REGISTERED_MESSAGE(AFX_WM_ON_MOVE_TAB, &CDwgViewer::OnTabMessageIgnored)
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

namespace {

// Light-grey ground around a paper sheet.
constexpr COLORREF kPaperDeviceBackground = 0xADAEAD;
constexpr UINT kLayoutTabsId = 1;
constexpr UINT kPanCursor = 351;

// Device properties put only where the device has them.
void putProperty(OdRxDictionary& properties, const OdChar* name, const OdVariant& value) {
  if (properties.hasKey(name))
    properties.putByKey(name, OdRxVariant::createValue(value).get());
}

void putInt(OdRxDictionary& properties, const OdChar* name, OdInt32 number) {
  OdVariant value;
  value.setInt32(number);
  putProperty(properties, name, value);
}

void putBool(OdRxDictionary& properties, const OdChar* name, bool flag) {
  OdVariant value;
  value.setBool(flag);
  putProperty(properties, name, value);
}

OdGsBaseVectorizeDevice* vectorizeDeviceOf(OdGsLayoutHelper* helper) {
  return helper ? dynamic_cast<OdGsBaseVectorizeDevice*>(helper->underlyingDevice().get())
                : nullptr;
}

void showStatus(const CString& text) {
  if (CLumdexApp* app = lumdexApp())
    app->ShowStatusText(text);
}

void showStatusById(UINT id) {
  if (CLumdexApp* app = lumdexApp())
    app->ShowStatusTextById(id);
}

CString loaded(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

} // namespace

CDwgViewer::CDwgViewer() = default;

CDwgViewer::~CDwgViewer() {
  m_pPrintLayoutHelper.release();
  m_pLayoutHelper.release();
  setDatabase(nullptr);
}

CDwgDoc* CDwgViewer::GetDocument() const {
  return dynamic_cast<CDwgDoc*>(m_pDocument);
}

void CDwgViewer::OnInitialUpdate() {
  CView::OnInitialUpdate();
  CRect client;
  GetClientRect(&client);
  CRect strip = client;
  strip.top = std::max(client.top, client.bottom - kTabBarHeight);
  if (m_wndLayoutTabs.m_hWnd)
    m_wndLayoutTabs.DestroyWindow();
  if (!m_wndLayoutTabs.Create(CMFCTabCtrl::STYLE_FLAT, strip, this, kLayoutTabsId,
                              CMFCTabCtrl::LOCATION_BOTTOM, FALSE)) {
    AfxMessageBox(loaded(IDS_TABS_FAILED));
    return;
  }
  SetupView();
}

void CDwgViewer::SetupView() {
  CWaitCursor wait;
  CDwgDoc* document = GetDocument();
  OdDbDatabase* database = document ? document->database() : nullptr;
  try {
    m_hViewCursor = AfxGetApp() ? AfxGetApp()->LoadCursor(kPanCursor) : nullptr;
    if (!database)
      throw OdError(eNoDatabase);
    setDatabase(database, true);
    enableGsModel(true);
    CreateGraphicsDevice();
    BuildLayoutTabs(database);
  } catch (const OdError&) {
    ReleaseGraphics();
    AfxMessageBox(loaded(IDS_VIEW_FAILED));
  }
  if (CLumdexApp* app = lumdexApp())
    if (CMainFrame* frame = app->mainFrame()) {
      frame->ShowProgress(FALSE);
      frame->RefreshDocumentWindowList();
    }
  showStatus(u"");
  // The drawing is never changed by showing it: no point is added to model space.
}

void CDwgViewer::BuildLayoutTabs(OdDbDatabase* database) {
  std::vector<CString> names;
  int active = -1;
  const OdDbObjectId activeBlock = database->activeLayoutBlockId();
  const OdDbDictionaryPtr layouts = OdDbDictionary::castChecked(
      database->getLayoutDictionaryId().openObjectOrThrow(OdDb::kForRead));
  for (OdDbDictionaryIteratorPtr it = layouts->newEntryIterator(); !it->atEnd(); it->advance()) {
    const OdDbLayoutPtr layout = OdDbLayout::cast(it->openedObject().get());
    if (layout.isNull())
      continue;
    const OdInt32 order = layout->getTabOrder();
    m_nLastTabOrder = order;
    if (layout->getBlockTableRecordId() == activeBlock)
      active = order;
    // Only the first tab orders get a tab: a damaged order never sizes the list.
    if (order < 0 || order >= kMaxLayoutTabs)
      continue;
    if (std::size_t(order) >= names.size())
      names.resize(std::size_t(order) + 1);
    names[std::size_t(order)] = CString(it->entryName().wideChars());
  }
  if (!m_wndLayoutTabs.m_hWnd)
    return;
  const int count = int(names.size());
  for (int i = 0; i < count; ++i) {
    CStatic& page = m_wndTabPages[i];
    if (page.m_hWnd)
      page.DestroyWindow();
    page.Create(u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), &m_wndLayoutTabs, UINT(i + 1));
    m_wndLayoutTabs.AddTab(&page, names[std::size_t(i)]);
  }
  // Stored first, so the tab control's change notice finds nothing to do.
  m_nActiveTab = active;
  if (active >= 0 && active < count)
    m_wndLayoutTabs.SetActiveTab(active);
}

void CDwgViewer::PaletteFor(COLORREF colour, bool replaceFirst, OdUInt32 (&palette)[256]) {
  const OdUInt32* standard = odcmPaletteForBackground(colour);
  std::copy(standard, standard + 256, palette);
  if (replaceFirst)
    palette[0] = colour;
}

void CDwgViewer::CreateGraphicsDevice() {
  CLumdexApp* app = lumdexApp();
  showStatusById(IDS_BUILDING_GRAPHICS);
  m_bFirstPaint = 1;
  if (!m_hWindowDC && m_hWnd)
    m_hWindowDC = ::GetDC(m_hWnd);
  CRect client;
  if (m_hWnd)
    GetClientRect(&client);

  const OdString moduleName = app ? app->m_strDisplayDevice : OdString(u"WinGDI.txv");
  const OdSmartPtr<OdGsModule> module =
      OdGsModule::castChecked(odrxGetDynamicLinker()->loadModule(moduleName, false).get());
  const OdGsDevicePtr device = module->createDevice();
  if (device.isNull())
    throw OdError(eNullObjectPointer);
  if (const OdRxDictionaryPtr properties = device->properties(); !properties.isNull()) {
    putInt(*properties, u"WindowHWND", OdInt32(lumdex::handleId(m_hWnd)));
    putInt(*properties, u"WindowHDC", OdInt32(lumdex::handleId(m_hWindowDC)));
    putBool(*properties, u"DoubleBufferEnabled", true);
    putBool(*properties, u"EnableSoftwareHLR", false);
    putBool(*properties, u"DiscardBackFaces", true);
    putBool(*properties, u"UseTextOut", true);
  }
  setUseContextualColors(true);
  setContextFlagE(true);
  enableGsModel(true);

  OdDbDatabase* database = getDatabase();
  if (!database)
    throw OdError(eNoDatabase);
  const OdGsLayoutHelperPtr helper = oddbBuildLayoutHelper(device.get(), this);
  if (helper.isNull())
    throw OdError(eNullObjectPointer);
  m_pLayoutHelper = helper;
  m_bPaperSpace = !database->getTILEMODE() && OdGsModelLayoutHelper::cast(helper.get()).isNull();

  OdGsBaseVectorizeDevice* screen = vectorizeDeviceOf(helper.get());
  CDwgDoc* document = GetDocument();
  OdUInt32 palette[256];
  if (m_bPaperSpace) {
    const COLORREF paper = app ? app->m_crPaperBackground : 0xFFFFFF;
    PaletteFor(paper, true, palette);
    if (screen) {
      screen->setLogicalPalette(palette, 256);
      screen->setBackgroundColor(kPaperDeviceBackground);
    }
    setBackgroundColor(paper);
    if (document)
      document->m_bModelBackground = 0;
  } else {
    m_crBackground = app ? app->m_crBackground : 0;
    PaletteFor(m_crBackground, false, palette);
    if (screen) {
      screen->setBackgroundColor(m_crBackground);
      screen->setLogicalPalette(palette, 256);
    }
    if (document)
      document->m_bModelBackground = 1;
  }
  UpdateViewportBorders();
  LayOutDevice(client.Width(), client.Height());
  // The set-up leaves the sheet's camera as created: each view takes its viewport's saved view.
  if (m_bPaperSpace)
    oddbRestoreViewsFromDatabase(helper.get());
  LoadLayoutPlotStyles();
  if (m_hWnd)
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CDwgViewer::UpdateViewportBorders() {
  OdGsLayoutHelper* helper = m_pLayoutHelper.get();
  if (!helper || helper->numViews() <= 1)
    return;
  CLumdexApp* app = lumdexApp();
  OdUInt32 palette[256];
  PaletteFor(app ? app->m_crBackground : m_crBackground, false, palette);
  const bool paper = OdGsModelLayoutHelper::cast(helper).isNull();
  const OdSmartPtr<OdGsView> active = helper->activeView();
  for (OdInt32 i = 0; i < helper->numViews(); ++i) {
    OdGsView* view = helper->viewAt(i);
    if (!view)
      continue;
    OdGsClientViewInfo info;
    view->clientViewInfo(info);
    const bool overall = paper && (info.viewportFlags & OdGsClientViewInfo::kHelperView) != 0;
    const bool border = !overall && (!paper || view == active.get());
    view->setViewportBorderVisibility(border);
    if (border)
      view->setViewportBorderProperties(palette[7], 2);
  }
}

void CDwgViewer::LoadLayoutPlotStyles() {
  OdDbDatabase* database = getDatabase();
  if (!m_pLayoutHelper || !database || plotStyleTable())
    return;
  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::castChecked(
      database->activeLayoutBlockId().openObjectOrThrow(OdDb::kForRead));
  const OdDbLayoutPtr layout =
      OdDbLayout::castChecked(block->getLayoutId().openObjectOrThrow(OdDb::kForRead));
  m_bPlotWithStyles = layout->isPlotWithStyles() ? 1 : 0;
  m_bShowPlotStyles = layout->isShowPlotStyles() ? 1 : 0;
  const bool wanted = isPlotGeneration() ? m_bPlotWithStyles : m_bShowPlotStyles;
  const OdString sheet = layout->styleSheetName();
  if (!wanted || sheet.isEmpty())
    return;
  CLumdexApp* app = lumdexApp();
  const OdString path = app ? app->findFile(sheet) : OdString();
  if (path.isEmpty())
    return;
  try {
    const OdStreamBufPtr stream = odrxSystemServices()->createFile(path, 0x80000000, 0x40, 3);
    loadPlotStyleTable(stream.get());
  } catch (const OdError&) {
    // A table that cannot be read leaves the view without plot styles.
  }
}

void CDwgViewer::ReleaseGraphics() {
  showStatusById(IDS_UNLOADING_GRAPHICS);
  if (m_bTrackerShown) {
    try {
      if (OdGsView* view = GetActiveGsView())
        view->erase(&m_snapManager);
    } catch (const OdError&) {
    }
    m_bTrackerShown = 0;
  }
  m_pLayoutHelper.release();
  m_pPrintLayoutHelper.release();
}

void CDwgViewer::RegenerateView() {
  if (!m_pLayoutHelper)
    return;
  try {
    m_pLayoutHelper->invalidate();
    if (OdGsModel* model = m_pLayoutHelper->gsModel())
      model->invalidate(OdGsModel::kInvalidateAll);
  } catch (const OdError&) {
  }
  if (m_hWnd) {
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    PostMessage(WM_PAINT);
  }
}

void CDwgViewer::ApplyBackground() {
  CLumdexApp* app = lumdexApp();
  if (app)
    m_crBackground = app->m_crBackground;
  if (!m_pLayoutHelper) {
    if (m_hWnd)
      Invalidate();
    return;
  }
  try {
    if (!OdGsModelLayoutHelper::cast(m_pLayoutHelper.get()).isNull()) {
      OdUInt32 palette[256];
      PaletteFor(m_crBackground, true, palette);
      if (OdGsBaseVectorizeDevice* screen = vectorizeDeviceOf(m_pLayoutHelper.get())) {
        screen->setLogicalPalette(palette, 256);
        screen->setBackgroundColor(m_crBackground);
      }
      m_bPaperSpace = 0;
      setBackgroundColor(m_crBackground);
    } else {
      ReleaseGraphics();
      CreateGraphicsDevice();
    }
  } catch (const OdError&) {
  }
  if (m_hWnd)
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CDwgViewer::LoadOtherFile(LPCTSTR path) {
  CDwgDoc* document = GetDocument();
  if (!document || !path || document->GetPathName() == CString(path))
    return;
  const CString file(path);
  document->SetPathName(file, FALSE);
  const int slash = std::max(file.ReverseFind(u'\\'), file.ReverseFind(u'/'));
  document->SetTitle(file.Mid(slash + 1));
  if (CLumdexApp* app = lumdexApp()) {
    CString line;
    line.Format(loaded(IDS_OPEN_FILE), file.GetString());
    app->WriteOutputLine(line);
  }
  ReleaseGraphics();
  if (!document->LoadDrawing(file))
    return;
  m_ptAnchor = CPoint(-1, -1);
  m_ptLast = CPoint(-1, -1);
  m_bFirstPaint = 1;
  m_bRelay = 1;
  m_bShowCoordinates = 1;
  m_nMode = 6;
  m_hSavedCursor = nullptr;
  m_bLButtonDown = m_bMButtonDown = m_bRButtonDown = 0;
  m_nClickCount = 0;
  m_nActiveTab = 0;
  m_nLastTabOrder = 0;
  for (CStatic& page : m_wndTabPages)
    if (page.m_hWnd)
      page.DestroyWindow();
  if (m_wndLayoutTabs.m_hWnd)
    m_wndLayoutTabs.RemoveAllTabs();
  SetupView();
}

BOOL CDwgViewer::OnEraseBkgnd(CDC*) {
  return TRUE;
}

void CDwgViewer::OnDraw(CDC*) {}

void CDwgViewer::OnPaint() {
  CView::OnPaint();
  if (!m_pLayoutHelper)
    return;
  if (m_bFirstPaint)
    showStatusById(IDS_DRAWING_GRAPHICS);
  try {
    m_pLayoutHelper->update();
  } catch (const OdError&) {
  }
  if (m_bFirstPaint)
    showStatus(u"");
  m_bFirstPaint = 0;
}

void CDwgViewer::OnSize(UINT type, int cx, int cy) {
  CView::OnSize(type, cx, cy);
  LayOutDevice(cx, cy);
}

void CDwgViewer::LayOutDevice(int cx, int cy) {
  if (!m_pLayoutHelper || cx <= 0 || cy <= 0)
    return;
  CRect client;
  GetClientRect(&client);
  if (m_wndLayoutTabs.m_hWnd)
    m_wndLayoutTabs.SetWindowPos(nullptr, client.left, client.bottom - kTabBarHeight,
                                 client.Width(), kTabBarHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  try {
    m_pLayoutHelper->onSize(OdGsDeviceRect{client.left, client.bottom, client.right, client.top});
  } catch (const OdError&) {
  }
}

void CDwgViewer::OnDestroy() {
  ReleaseGraphics();
  if (m_hWindowDC) {
    ::ReleaseDC(m_hWnd, m_hWindowDC);
    m_hWindowDC = nullptr;
  }
  if (m_hSavedCursor)
    ::SetCursor(m_hSavedCursor);
  if (m_wndMarkEdit.m_hWnd) {
    m_wndMarkEdit.DestroyWindow();
    m_markFont.DeleteObject();
  }
  CView::OnDestroy();
  showStatus(u"");
}

LRESULT CDwgViewer::OnLayoutTabChanged(WPARAM index, LPARAM) {
  const int tab = static_cast<int>(index);
  if (tab < 0 || tab == m_nActiveTab)
    return 0;
  CWaitCursor wait;
  CString label;
  if (m_wndLayoutTabs.GetTabLabel(tab, label))
    if (OdDbDatabase* database = getDatabase()) {
      try {
        database->setCurrentLayoutByName(OdString(label.GetString()));
      } catch (const OdError&) {
      }
    }
  m_nActiveTab = tab;
  ReleaseGraphics();
  try {
    CreateGraphicsDevice();
  } catch (const OdError&) {
    ReleaseGraphics();
  }
  return 0;
}

void CDwgViewer::OnActivateView(BOOL activate, CView* activateView, CView* deactivateView) {
  if (activate)
    if (CLumdexApp* app = lumdexApp(); app && app->m_pMainWnd)
      if (CMainFrame* frame = app->mainFrame())
        frame->ActivateRibbonCategory(2);
  CView::OnActivateView(activate, activateView, deactivateView);
}

OdInt32 CDwgViewer::plotStyleType() const {
  const bool wanted = isPlotGeneration() ? m_bPlotWithStyles : m_bShowPlotStyles;
  return wanted ? OdGiContextForDbDatabase::plotStyleType() : 0;
}

void CDwgViewer::plotStyleById(OdDbStub* plotStyleId, OdPsPlotStyleValues& data) const {
  OdGiContextForDbDatabase::plotStyleById(plotStyleId, data);
  if (m_bMonochromePrinter)
    data.m_colorPolicy = OdInt16(data.m_colorPolicy | OdPsPlotStyleValues::kGrayscale);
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
