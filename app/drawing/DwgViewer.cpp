#include "app/drawing/DwgViewer.h"

#include "app/drawing/DrawingRead.h"
#include "app/drawing/DwgDoc.h"
#include "app/drawing/PageSetupDlg.h"
#include "app/drawing/PrintPage.h"
#include "app/resources/Resource.h"
#include "app/shell/LumdexApp.h"
#include "app/shell/MainFrm.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdAbstractViewPE.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/objects/OdDbLayout.h"
#include "display/bridge/layout/OdGsLayoutHelperBuilder.h"
#include "geometry/entities/OdGeBoundBlock3d.h"
#include "graphics/system/OdGsTileRenderer.h"
#include "graphics/system/device/OdGsBaseVectorizeDevice.h"
#include "graphics/system/module/OdGsModule.h"
#include "graphics/system/mt/OdGsMtServices.h"
#include "graphics/vectorise/OdGsModel.h"
#include "graphics/vectorise/OdGsView.h"
#include "graphics/vectorise/contextual/OdGiIndirectEntityAccessor.h"
#include "graphics/vectorise/plotstyles/OdPsPlotStyleServices.h"
#include "graphics/vectorise/plotstyles/OdPsPlotStyleValues.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/streams/MemoryStreamImpl.h"
#include "runtime/system/OdMutex.h"
#include "runtime/system/OdRxGlobalState.h"
#include "runtime/system/OdRxSystemServices.h"
#include "runtime/system/OdRxThreadPoolService.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/values/OdPalette.h"
#include "runtime/values/OdRxVariant.h"

#include "platform/mfc/AfxPrint.h"
#include "platform/mfc/dialogs/AfxDlgs.h"
#include "platform/mfc/featurepack/bars/AfxBars.h"
#include "platform/user/WinMenu.h"
#include "platform/win32/WinHandleTable.h"
#include "platform/win32/time/WinThreadId.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>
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

OdDbLayoutPtr activeLayout(OdDbDatabase* database, OdDb::OpenMode mode) {
  return OdDbLayout::castChecked(database->getActiveLayoutId().openObjectOrThrow(mode));
}

OdSmartPtr<OdGsModule> loadGsModule(const OdString& name) {
  return OdGsModule::cast(odrxGetDynamicLinker()->loadModule(name, true).get());
}

// Messages that would close a document window or the program.
bool closesWindow(const MSG& message) {
  switch (message.message) {
  case WM_CLOSE:
    return true;
  case WM_SYSCOMMAND:
    return (message.wParam & 0xFFF0) == SC_CLOSE;
  case WM_COMMAND:
    return LOWORD(message.wParam) == ID_FILE_CLOSE || LOWORD(message.wParam) == ID_APP_EXIT;
  default:
    return false;
  }
}

// The command a key chord (with Ctrl or Alt) names in the document's template's key table or the
// frame's, as the frame translates keys; 0 for other keys.
UINT chordCommand(const MSG& message, const CFrameWnd* frame, const CDocument* document) {
  if ((::GetKeyState(VK_CONTROL) & 0x8000) == 0 && (::GetKeyState(VK_MENU) & 0x8000) == 0 &&
      message.message != WM_SYSKEYDOWN)
    return 0;
  const CDocTemplate* docTemplate = document ? document->GetDocTemplate() : nullptr;
  for (HACCEL table :
       {docTemplate ? docTemplate->m_hAccelTable : nullptr, frame ? frame->m_hAccelTable : nullptr})
    if (const UINT command = table ? lumdex::user::acceleratorCommand(table, message) : 0)
      return command;
  return 0;
}

// Whether a menu or accelerator command held while the drawing was first drawn, when the menus
// offered every command, is not available now that the drawing has ended.
bool menuCommandUnavailable(const MSG& message) {
  if (message.message != WM_COMMAND || message.lParam != 0 || HIWORD(message.wParam) > 1)
    return false;
  auto* target = dynamic_cast<CCmdTarget*>(CWnd::FromHandlePermanent(message.hwnd));
  if (!target)
    return false;
  struct State : CCmdUI {
    BOOL enabled = TRUE;
    void Enable(BOOL on) override {
      enabled = on;
      m_bEnableChanged = TRUE;
    }
    void SetCheck(int) override {}
    void SetRadio(BOOL) override {}
    void SetText(LPCTSTR) override {}
  } state;
  state.m_nID = LOWORD(message.wParam);
  state.DoUpdate(target, state.m_nID < 0xF000);
  return !state.enabled;
}

// Runs the pending messages but those that would close a window, which come back afterwards;
// false when the program is asked to quit (the request is posted again). Keys for a window of
// its own beside the main window (the print job's status window) get that window's dialog keys.
bool pumpMessagesBetweenTiles() {
  std::vector<MSG> deferred;
  bool quit = false;
  MSG message;
  CWnd* main = AfxGetMainWnd();
  CWinThread* thread = AfxGetThread();
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(int(message.wParam));
      quit = true;
      break;
    }
    if (closesWindow(message)) {
      deferred.push_back(message);
      continue;
    }
    if (thread && message.hwnd && message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST &&
        (!main || GetAncestor(message.hwnd, GA_ROOT) != main->m_hWnd) &&
        thread->PreTranslateMessage(&message))
      continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  for (const MSG& held : deferred)
    PostMessageW(held.hwnd, held.message, held.wParam, held.lParam);
  return !quit;
}

CString loaded(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

// The main window's progress meter over the steps of a printed or previewed page; nothing when
// not shown (a page without a window: a conversion's). A preview's goes at the end of its page,
// however the page ends; a job's stays until the job ends (a stopped job's short of its limit).
class PrintMeter {
public:
  PrintMeter(bool shown, long long steps, bool preview)
      : m_app(shown ? lumdexApp() : nullptr), m_preview(preview) {
    if (!m_app)
      return;
    m_app->startMeter(OdString(loaded(IDS_PRINTING).GetString()));
    m_app->setMeterLimit(int(std::clamp<long long>(steps, 1, 1 << 30)));
  }
  PrintMeter(const PrintMeter&) = delete;
  PrintMeter& operator=(const PrintMeter&) = delete;
  ~PrintMeter() {
    if (m_preview)
      finish();
  }
  void step() {
    if (m_app)
      m_app->stepMeter();
  }
  // A preview's meter goes from the status bar with its page; a job's with the job.
  void finish() {
    CLumdexApp* app = std::exchange(m_app, nullptr);
    if (!app)
      return;
    app->stopMeter();
    if (CMainFrame* frame = m_preview ? app->mainFrame() : nullptr) {
      frame->ShowProgress(FALSE);
      frame->SetStatusText(CString());
    }
  }

private:
  CLumdexApp* m_app;
  bool m_preview;
};

// The entities of the drawing's model space (0 without one).
int modelSpaceEntities(OdDbDatabase* database) {
  if (!database)
    return 0;
  const OdDbBlockTableRecordPtr block =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrNull());
  int count = 0;
  if (block.isNull())
    return 0;
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
    ++count;
  return count;
}

// How often a first drawing serves the window's messages, and how many of the drawing's questions
// whether to stop come between two looks at the clock.
constexpr DWORD kServeEveryMs = 50;
constexpr unsigned kServeAskEvery = 64;
// How often a print page's drawing serves them: each serving costs the drawing time, and a stop
// is to be answered within half a second.
constexpr DWORD kPrintServeEveryMs = 200;
// From this many model space entities on, a first drawing draws the part in the view first.
constexpr int kViewPartFirstEntities = 20000;

// Whether a first pass of the view's part would draw all there is: a perspective view, or model
// space whose extents, as the drawing's header holds them, lie wholly on the view's screen.
bool viewShowsAll(OdGsView* view, OdDbDatabase* database, bool paperSpace) {
  if (!view || view->isPerspective())
    return true;
  if (paperSpace || !database)
    return false;
  const OdGePoint3d low = database->getEXTMIN();
  const OdGePoint3d high = database->getEXTMAX();
  if (!(low.x <= high.x && low.y <= high.y && low.z <= high.z))
    return false;
  OdGsDeviceRectDouble screen;
  view->getViewport(screen);
  const OdGeMatrix3d worldToDevice = view->worldToDeviceMatrix();
  for (int corner = 0; corner < 8; ++corner) {
    const OdGePoint3d point =
        worldToDevice * OdGePoint3d(corner & 1 ? high.x : low.x, corner & 2 ? high.y : low.y,
                                    corner & 4 ? high.z : low.z);
    if (point.x < std::min(screen.x0, screen.x1) || point.x > std::max(screen.x0, screen.x1) ||
        point.y < std::min(screen.y0, screen.y1) || point.y > std::max(screen.y0, screen.y1))
      return false;
  }
  return true;
}

// The view whose first drawing this thread runs.
thread_local const CDwgViewer* t_firstDrawingView = nullptr;
// The view whose print page this thread draws.
thread_local const CDwgViewer* t_printingView = nullptr;
// The first drawings serving messages now.
int s_nFirstDrawings = 0;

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
    // A drawing whose stored view (or the default view without one) shows nothing of it opens at
    // its extents, measured once it is drawn.
    m_bFitOnFirstPaint = true;
    CreateGraphicsDevice();
    BuildLayoutTabs(database);
  } catch (const OdError&) {
    ReleaseGraphics();
    AfxMessageBox(loaded(IDS_VIEW_FAILED));
  }
  if (CLumdexApp* app = lumdexApp())
    if (CMainFrame* frame = app->mainFrame()) {
      // The open's bar stays for its first drawing, which fills the rest of it.
      if (!document || !document->m_bFirstDrawPending || !m_pLayoutHelper)
        frame->ShowProgress(FALSE);
      frame->RefreshDocumentWindowList();
    }
  showStatus(document ? document->StatusNote() : CString());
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
  BuildGraphicsDevice();
  if (m_hWnd)
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CDwgViewer::BuildGraphicsDevice() {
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
    putBool(*properties, u"EnableMultithread", app && (app->getMtMode() & kExMtModeRegen) != 0);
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
  if ((!m_pLayoutHelper && !m_pPrintLayoutHelper) || !database)
    return;
  if (isPlotGeneration() && LoadEditedPlotStyles(database))
    return;
  if (plotStyleTable())
    return;
  const OdDbLayoutPtr layout = activeLayout(database, OdDb::kForRead);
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

bool CDwgViewer::LoadEditedPlotStyles(OdDbDatabase* database) {
  CDwgDoc* document = GetDocument();
  if (!document || document->m_editedStyleTables.empty())
    return false;
  const OdDbLayoutPtr layout = activeLayout(database, OdDb::kForRead);
  if (!layout->isPlotWithStyles())
    return false;
  const OdString sheet = layout->styleSheetName();
  const auto edited = document->m_editedStyleTables.find(std::u16string(sheet.wideChars()));
  if (edited == document->m_editedStyleTables.end() || edited->second.isNull())
    return false;
  try {
    const OdPsPlotStyleServicesPtr services = OdPsPlotStyleServices::cast(
        odrxGetDynamicLinker()->loadModule(OdString(OdPsPlotStyleServices::kModuleName)).get());
    if (services.isNull())
      return false;
    // The context reads its own copy of the edited table.
    const OdMemoryStreamPtr copy = OdMemoryStreamImpl<OdMemoryStream>::createObject();
    services->savePlotStyleTable(copy.get(), edited->second.get());
    copy->rewind();
    loadPlotStyleTable(copy.get());
  } catch (const OdError&) {
    return false;
  }
  m_bPlotWithStyles = 1;
  m_bShowPlotStyles = layout->isShowPlotStyles() ? 1 : 0;
  return true;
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

void CDwgViewer::ApplyDisplayDevice() {
  if (!m_pLayoutHelper)
    return;
  CWaitCursor wait;
  struct Camera {
    OdGePoint3d position, target;
    OdGeVector3d up;
    double width, height, lens;
    bool perspective;
  };
  std::vector<Camera> cameras;
  for (OdInt32 i = 0; i < m_pLayoutHelper->numViews(); ++i)
    if (const OdGsView* view = m_pLayoutHelper->viewAt(i))
      cameras.push_back({view->position(), view->target(), view->upVector(), view->fieldWidth(),
                         view->fieldHeight(), view->lensLength(), view->isPerspective()});
  ReleaseGraphics();
  try {
    // Drawn once, below, at the kept cameras.
    BuildGraphicsDevice();
    // The new helper sets up the same layout's views in the same order.
    if (m_pLayoutHelper && std::size_t(m_pLayoutHelper->numViews()) == cameras.size())
      for (OdInt32 i = 0; i < m_pLayoutHelper->numViews(); ++i)
        if (OdGsView* view = m_pLayoutHelper->viewAt(i)) {
          const Camera& camera = cameras[std::size_t(i)];
          view->setView(camera.position, camera.target, camera.up, camera.width, camera.height,
                        camera.perspective ? OdGsView::kPerspective : OdGsView::kParallel);
          view->setLensLength(camera.lens);
        }
  } catch (const OdError&) {
    ReleaseGraphics();
    AfxMessageBox(loaded(IDS_VIEW_FAILED));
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
    // What the drawing shown until now said comes before the next one's line.
    app->FlushWarnings();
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
  // The device draws through the window's device context before the paint ends, so that the
  // end of the paint shows what it drew, also when a status message pumped a resize and a paint
  // of its own in between.
  CPaintDC dc(this);
  OnPrepareDC(&dc);
  OnDraw(&dc);
  if (!m_pLayoutHelper)
    return;
  // A paint that the first drawing's own serving let in is made once the drawing has ended.
  if (m_pFirstDrawDocument) {
    m_bPaintAfterDrawing = true;
    return;
  }
  CDwgDoc* document = GetDocument();
  const bool opening = m_bFirstPaint && document && document->m_bFirstDrawPending;
  std::optional<CDwgDoc::OpeningScope> scope;
  if (opening) {
    scope.emplace(document);
    document->m_bFirstDrawPending = false;
    m_pFirstDrawDocument = document;
    m_bFirstDrawStopped = false;
    t_firstDrawingView = this;
    // The window is served at the first question already.
    m_nAbortQuestions = kServeAskEvery - 1;
    m_dwLastPump = ::GetTickCount() - kServeEveryMs;
    m_nEntitiesToDraw = modelSpaceEntities(document->database());
    m_nDrawnShown = -1;
  }
  if (m_bFirstPaint)
    showStatusById(opening ? IDS_FIRST_DRAW_PROGRESS : IDS_DRAWING_GRAPHICS);
  try {
    // A large drawing just opened shows what meets its view first, then the whole drawing.
    OdGsBaseVectorizeDevice* screen =
        opening && m_nEntitiesToDraw >= kViewPartFirstEntities &&
                !viewShowsAll(m_pLayoutHelper->activeView().get(), getDatabase(), m_bPaperSpace)
            ? vectorizeDeviceOf(m_pLayoutHelper.get())
            : nullptr;
    // From then on the view's input is taken: a change of the view stops the fill, draws the new
    // view's part first and fills on.
    m_bTakingViewInput = screen != nullptr;
    struct FillScope {
      CDwgViewer& view;
      ~FillScope() {
        view.m_bFilling = false;
        view.m_bFillStopped = false;
      }
    } fill{*this};
    for (;;) {
      if (screen) {
        screen->setViewPartFirst(true);
        try {
          m_pLayoutHelper->update();
        } catch (...) {
          screen->setViewPartFirst(false);
          throw;
        }
        screen->setViewPartFirst(false);
        if (screen->viewPartLeftOut() != 0 && !m_bFirstDrawStopped) {
          // The window shows what its image holds once a device context of it is released.
          ::ReleaseDC(m_hWnd, ::GetDC(m_hWnd));
          screen->invalidate();
        }
      }
      // A change taken meanwhile comes before the fill.
      if (!m_bViewChangeWaiting) {
        m_bFilling = true;
        m_pLayoutHelper->update();
        m_bFilling = false;
      }
      m_bFillStopped = false;
      if (m_bFirstDrawStopped || m_viewInputWhileDrawing.empty())
        break;
      const bool changed = m_bViewChangeWaiting;
      ApplyViewInput();
      if (!changed || !screen)
        break;
    }
    if (screen)
      screen->dropViewPartExtents();
    if (m_bFitOnFirstPaint && !m_bFirstDrawStopped) {
      m_bFitOnFirstPaint = false;
      if (FitViewShowingNothing())
        m_pLayoutHelper->update();
    }
  } catch (const OdError&) {
  }
  if (opening) {
    EndFirstDrawing();
    if (document->OpenCancelled()) {
      m_bFirstPaint = 0;
      return;
    }
  }
  if (m_bFirstPaint && document) {
    // What drawing it lost (faces of a damaged solid ...) goes to the command window, and the sum
    // of what the read lost after it.
    document->TakeWarnings();
    document->WriteSummary();
    showStatus(document->StatusNote());
  }
  m_bFirstPaint = 0;
}

bool CDwgViewer::FirstDrawRunning() {
  return s_nFirstDrawings > 0;
}

bool CDwgViewer::FirstDrawTakesViewInput() {
  return FirstDrawRunning() && t_firstDrawingView && t_firstDrawingView->m_bTakingViewInput;
}

// While it lives, the drawing of a print page on this thread asks whether to stop: every 200 ms
// of drawing it serves the window's messages, as between tiles, and asks the page's context.
class CDwgViewer::PrintPassScope {
public:
  PrintPassScope(CDwgViewer& view, CDC* dc) : m_view(view), m_saved(t_printingView) {
    m_view.m_pPrintPassDc = dc;
    m_view.m_bPrintPassStopped = false;
    // The window is served at the first look at the clock already.
    m_view.m_nPrintQuestions = 0;
    m_view.m_dwLastPrintServe = ::GetTickCount() - kPrintServeEveryMs;
    t_printingView = &view;
  }
  ~PrintPassScope() {
    t_printingView = m_saved;
    m_view.m_pPrintPassDc = nullptr;
  }
  PrintPassScope(const PrintPassScope&) = delete;
  PrintPassScope& operator=(const PrintPassScope&) = delete;
  bool stopped() const { return m_view.m_bPrintPassStopped; }

private:
  CDwgViewer& m_view;
  const CDwgViewer* m_saved;
};

bool CDwgViewer::regenAbort() const {
  if (m_pPrintPassDc) {
    // Only the page's own thread serves messages; threads drawing for it only look.
    if (t_printingView == this && !m_bPumping && !m_bPrintPassStopped &&
        ++m_nPrintQuestions % kServeAskEvery == 0)
      const_cast<CDwgViewer*>(this)->ServePrintPass();
    return m_bPrintPassStopped;
  }
  if (!m_pFirstDrawDocument)
    return OdGiContextForDbDatabase::regenAbort();
  // Only this thread serves its messages, looking at the clock every so many questions; the
  // workers of a multi-threaded drawing only look. While they draw, this thread only waits and
  // asks now and then: each of its questions looks.
  if (t_firstDrawingView == this && !m_bPumping &&
      (++m_nAbortQuestions % kServeAskEvery == 0 || odThreadsCounter().load() > 1) &&
      ::GetTickCount() - m_dwLastPump >= kServeEveryMs)
    const_cast<CDwgViewer*>(this)->PumpWhileDrawing();
  return m_bFirstDrawStopped || m_bFillStopped;
}

bool CDwgViewer::ServePrintPass() {
  if (m_pPrintPassDc && !m_bPumping && !m_bPrintPassStopped &&
      ::GetTickCount() - m_dwLastPrintServe >= kPrintServeEveryMs) {
    m_bPumping = true;
    const bool going = pumpMessagesBetweenTiles() && m_pPrintPassDc->QueryAbort();
    m_bPumping = false;
    m_dwLastPrintServe = ::GetTickCount();
    if (!going)
      m_bPrintPassStopped = true;
  }
  return !m_bPrintPassStopped;
}

void CDwgViewer::PumpWhileDrawing() {
  m_bPumping = true;
  ++s_nFirstDrawings;
  CLumdexApp* app = lumdexApp();
  CMainFrame* frame = app ? app->mainFrame() : nullptr;
  const HWND commandWindow = frame ? frame->m_wndOutput.m_hWnd : nullptr;
  const auto drawingView = [](HWND window) {
    return dynamic_cast<CDwgViewer*>(CWnd::FromHandlePermanent(window)) != nullptr;
  };
  // Test hooks: while the file $LUMDEX_DRAW_HOLD names exists, the drawing waits here, serving;
  // while the one $LUMDEX_THREADS_HOLD names exists, it does so while the pool's threads draw.
  const char* hold = std::getenv("LUMDEX_DRAW_HOLD");
  const char* threadsHold = std::getenv("LUMDEX_THREADS_HOLD");
  const auto holding = [&] {
    std::error_code error;
    OdInt32 drawn = 0;
    if (m_bFirstDrawStopped || m_bFillStopped)
      return false;
    if (hold && *hold && std::filesystem::exists(hold, error))
      return true;
    return threadsHold && *threadsHold && odgsMtWaitedProgress(drawn) &&
           std::filesystem::exists(threadsHold, error);
  };
  for (;;) {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      const UINT id = message.message;
      if (id == WM_QUIT) {
        m_bQuitAfterDrawing = true;
        m_nQuitCode = int(message.wParam);
        m_pFirstDrawDocument->CancelOpen();
        break;
      }
      if (id == WM_KEYDOWN && message.wParam == VK_ESCAPE) {
        m_pFirstDrawDocument->CancelOpen();
        continue;
      }
      if (id == WM_PAINT || id == WM_TIMER) {
        // Drawing views paint once this drawing has ended: never a drawing within a drawing.
        if (drawingView(message.hwnd)) {
          if (id == WM_PAINT) {
            ::ValidateRect(message.hwnd, nullptr);
            m_paintAfterDrawing.push_back(message.hwnd);
          }
          continue;
        }
        ::DispatchMessageW(&message);
        continue;
      }
      // A command's keys are never typed nor replayed without their modifiers: the command waits
      // for the drawing's end, as from its menu.
      if (const UINT command = frame ? chordCommand(message, frame, m_pFirstDrawDocument) : 0) {
        MSG held = message;
        held.hwnd = frame->m_hWnd;
        held.message = WM_COMMAND;
        held.wParam = MAKEWPARAM(command, 1);
        held.lParam = 0;
        m_heldWhileDrawing.push_back(held);
        continue;
      }
      // Typed input reaches the command window, which echoes it; the pointer's moves go.
      if (id >= WM_KEYFIRST && id <= WM_KEYLAST && commandWindow &&
          (message.hwnd == commandWindow || ::IsChild(commandWindow, message.hwnd))) {
        if (!app->PreTranslateMessage(&message)) {
          ::TranslateMessage(&message);
          ::DispatchMessageW(&message);
        }
        continue;
      }
      if (m_bTakingViewInput && TakeViewInput(message))
        continue;
      if (id == WM_MOUSEMOVE)
        continue;
      // A close stops the open now and closes once the drawing has ended.
      if (closesWindow(message))
        m_pFirstDrawDocument->CancelOpen();
      m_heldWhileDrawing.push_back(message);
    }
    if (m_pFirstDrawDocument->OpenCancelled())
      m_bFirstDrawStopped = true;
    else
      ShowDrawnFigure();
    if (const char* map = std::getenv("LUMDEX_UI_MAP"); map && *map && frame)
      frame->WriteUiMap(map);
    if (!holding())
      break;
    ::Sleep(20);
  }
  --s_nFirstDrawings;
  m_bPumping = false;
  m_dwLastPump = ::GetTickCount();
}

bool CDwgViewer::TakeViewInput(const MSG& message) {
  bool changes = false;
  switch (message.message) {
  case WM_MOUSEWHEEL:
    // Sent to the view or to a frame around it, which hands it on.
    if (message.hwnd != m_hWnd && !::IsChild(message.hwnd, m_hWnd))
      return false;
    changes = true;
    break;
  case WM_MBUTTONDOWN:
  case WM_MBUTTONUP:
    if (message.hwnd != m_hWnd)
      return false;
    m_bMiddleDownTaken = message.message == WM_MBUTTONDOWN;
    break;
  case WM_MOUSEMOVE:
    // The moves of a middle-button pan.
    if (message.hwnd != m_hWnd ||
        !(m_bMiddleDownTaken || m_bMButtonDown || (message.wParam & MK_MBUTTON)))
      return false;
    changes = true;
    break;
  case WM_COMMAND:
    if (message.lParam != 0 || HIWORD(message.wParam) > 1 ||
        (LOWORD(message.wParam) != ID_ZOOM_IN && LOWORD(message.wParam) != ID_ZOOM_OUT))
      return false;
    changes = true;
    break;
  default:
    return false;
  }
  m_viewInputWhileDrawing.push_back(message);
  if (changes) {
    m_bViewChangeWaiting = true;
    if (m_bFilling)
      m_bFillStopped = true;
  }
  return true;
}

void CDwgViewer::ApplyViewInput() {
  std::vector<MSG> input;
  input.swap(m_viewInputWhileDrawing);
  m_bViewChangeWaiting = false;
  // Between the passes: the handlers change the view; the paints they ask for come once the
  // drawing has ended (the next pass draws the view).
  for (MSG& message : input)
    ::DispatchMessageW(&message);
}

void CDwgViewer::ShowDrawnFigure() {
  OdInt32 drawn = 0;
  CLumdexApp* app = lumdexApp();
  CMainFrame* frame = app ? app->mainFrame() : nullptr;
  if (!frame || !odgsMtWaitedProgress(drawn))
    return;
  const int shown = std::max(m_nDrawnShown, int(drawn));
  const int total = std::max(m_nEntitiesToDraw, shown);
  if (shown == m_nDrawnShown)
    return;
  m_nDrawnShown = shown;
  CString text;
  text.Format(loaded(IDS_FIRST_DRAW_COUNT), shown, total);
  showStatus(text);
  // The bar goes on from the read's share.
  constexpr int kRead = CDrawingRead::kOpenReadShare;
  frame->SetProgress(kRead + (total > 0 ? int(OdInt64(shown) * (100 - kRead) / total) : 0));
}

void CDwgViewer::EndFirstDrawing() {
  CDwgDoc* document = m_pFirstDrawDocument;
  m_pFirstDrawDocument = nullptr;
  t_firstDrawingView = nullptr;
  // The open's bar goes with its first drawing.
  if (CLumdexApp* app = lumdexApp())
    if (CMainFrame* frame = app->mainFrame())
      frame->ShowProgress(FALSE);
  m_nDrawnShown = -1;
  m_bTakingViewInput = false;
  m_bMiddleDownTaken = false;
  m_bViewChangeWaiting = false;
  // View input taken after the last pass (a drawing stopped or failed) goes with what was held.
  if (!document->OpenCancelled())
    for (const MSG& taken : m_viewInputWhileDrawing)
      ::PostMessageW(taken.hwnd, taken.message, taken.wParam, taken.lParam);
  m_viewInputWhileDrawing.clear();
  for (const MSG& held : m_heldWhileDrawing)
    if (!menuCommandUnavailable(held))
      ::PostMessageW(held.hwnd, held.message, held.wParam, held.lParam);
  m_heldWhileDrawing.clear();
  for (HWND window : m_paintAfterDrawing)
    if (::IsWindow(window))
      ::InvalidateRect(window, nullptr, FALSE);
  m_paintAfterDrawing.clear();
  if (m_bQuitAfterDrawing)
    ::PostQuitMessage(m_nQuitCode);
  m_bQuitAfterDrawing = false;
  if (document->OpenCancelled()) {
    // Nothing half-open stays: the document closes, and what its drawing said goes with it.
    if (CLumdexApp* app = lumdexApp()) {
      app->ForgetWarnings();
      CString line;
      line.Format(loaded(IDS_OPEN_CANCELLED), document->GetPathName().GetString());
      app->WriteOutputLine(line);
    }
    if (CFrameWnd* frame = GetParentFrame())
      frame->PostMessage(WM_COMMAND, ID_FILE_CLOSE);
    return;
  }
  // A size the window took meanwhile, and a paint it was asked for.
  CRect client;
  GetClientRect(&client);
  LayOutDevice(client.Width(), client.Height());
  if (m_bPaintAfterDrawing)
    Invalidate(FALSE);
  m_bPaintAfterDrawing = false;
}

void CDwgViewer::OnSize(UINT type, int cx, int cy) {
  CView::OnSize(type, cx, cy);
  // The device takes a size once its first drawing has ended.
  if (m_pFirstDrawDocument)
    return;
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
  // The open's bar, kept for a first drawing that never came, goes with the view.
  if (CDwgDoc* document = m_bFirstPaint ? GetDocument() : nullptr;
      document && document->m_bFirstDrawPending)
    if (CMainFrame* frame = lumdexApp() ? lumdexApp()->mainFrame() : nullptr)
      frame->ShowProgress(FALSE);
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
    const OdDbLayoutPtr layout = activeLayout(database, OdDb::kForRead);
    device = layout->plotDeviceName();
    layout->paperSize(width, height);
    rotation = layout->plotRotation();
  } catch (const OdError&) {
    return FALSE;
  }
  if (lumdex::app::IsPdfPlotDevice(device))
    return PreparePdfPrinting(info, device, width, height, rotation);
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

BOOL CDwgViewer::PreparePdfPrinting(CPrintInfo* info, const OdString& device, double width,
                                    double height, int rotation) {
  // The file is named before the job, as printing to a file names it; a preview writes none.
  OdString path;
  if (!info->m_bPreview) {
    CDwgDoc* document = GetDocument();
    const CString name = document && !document->GetPathName().IsEmpty()
                             ? CDwgDoc::PathWithoutExtension(document->GetPathName()) + u".pdf"
                             : CString();
    CFileDialog dialog(FALSE, u"pdf", name.IsEmpty() ? nullptr : name.GetString(),
                       OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST,
                       loaded(IDS_PDF_FILTER), this);
    const CString title = loaded(IDS_PRINT_TO_FILE);
    dialog.m_ofn.lpstrTitle = title;
    if (dialog.DoModal() != IDOK)
      return FALSE;
    path = OdString(dialog.GetPathName().GetString());
  }
  HDC page = lumdex::app::CreatePdfPage(device, width, height, rotation, path);
  if (!page) {
    AfxMessageBox(lumdex::app::PrinterUnusableMessage(device).wideChars(), MB_OK);
    return FALSE;
  }
  m_bMonochromePrinter = false;
  if (info->m_pPD->m_pd.hDC)
    DeleteDC(info->m_pPD->m_pd.hDC);
  info->m_pPD->m_pd.hDC = page;
  return TRUE;
}

void CDwgViewer::CreatePrintDevice(CDC* dc, bool& bitmap) {
  enableGsModel(true);
  m_pPrintLayoutHelper = NewPrintHelper(dc, bitmap);
  if (!m_pPrintLayoutHelper)
    return;
  LoadLayoutPlotStyles();
  setBackgroundColor(0xFFFFFF);
}

OdGsLayoutHelperPtr CDwgViewer::NewPrintHelper(CDC* dc, bool& bitmap) {
  OdGsDevicePtr device;
  if (bitmap) {
    CLumdexApp* app = lumdexApp();
    const OdString displayDevice = app ? app->m_strDisplayDevice : OdString(u"WinGDI.txv");
    if (const OdSmartPtr<OdGsModule> module = loadGsModule(displayDevice); !module.isNull())
      device = module->createBitmapDevice();
    else
      bitmap = false;
  }
  if (!bitmap) {
    if (const OdSmartPtr<OdGsModule> module = loadGsModule(OdString(u"WinGDI.txv"));
        !module.isNull())
      device = module->createDevice();
  }
  if (device.isNull())
    return OdGsLayoutHelperPtr();
  if (const OdRxDictionaryPtr properties = device->properties(); !properties.isNull()) {
    putBool(*properties, u"EnableSoftwareHLR", false);
    putInt(*properties, u"DPI",
           std::min(dc->GetDeviceCaps(LOGPIXELSX), dc->GetDeviceCaps(LOGPIXELSY)));
  }
  OdGsLayoutHelperPtr helper = oddbBuildLayoutHelper(device.get(), this);
  OdUInt32 palette[256];
  PaletteFor(0xFFFFFF, false, palette);
  if (OdGsBaseVectorizeDevice* printer = vectorizeDeviceOf(helper.get())) {
    printer->setLogicalPalette(palette, 256);
    printer->setBackgroundColor(0xFFFFFF);
  }
  return helper;
}

void CDwgViewer::OnPrint(CDC* dc, CPrintInfo* info) {
  try {
    PrintActiveLayout(dc, info);
  } catch (const OdError& error) {
    // The page stays empty; the error goes to the output pane.
    if (CLumdexApp* app = lumdexApp())
      app->WriteOutputLine(error.description().wideChars());
  }
  CView::OnPrint(dc, info);
}

void CDwgViewer::PrintActiveLayout(CDC* dc, CPrintInfo* info) {
  OdDbDatabase* database = getDatabase();
  // The context's cache flag and background come back at the end of the page, whatever ends it.
  struct ContextRestore {
    CDwgViewer& view;
    bool cache;
    OdUInt32 background;
    ~ContextRestore() {
      view.setPlotGeneration(false);
      view.enableGsModel(cache);
      view.setBackgroundColor(background);
    }
  } restore{*this, isGsModelEnabled(), backgroundColor()};
  if (!database || !dc)
    return;
  setPlotGeneration(true);
  // Plot type 0 prints what the screen showed last.
  StoreScreenView();
  CLumdexApp* app = lumdexApp();
  bool bitmap = !app || app->GetProfileInt(u"options", u"Print/Preview via bitmap device", 1) != 0;
  if (!m_pPrintLayoutHelper) {
    CreatePrintDevice(dc, bitmap);
  } else {
    const OdRxDictionaryPtr properties = m_pPrintLayoutHelper->properties();
    bitmap = !properties.isNull() && properties->hasKey(u"RasterImage");
    if (OdGsBaseVectorizeDevice* printer = vectorizeDeviceOf(m_pPrintLayoutHelper.get()))
      setBackgroundColor(printer->getBackgroundColor());
  }
  if (!m_pPrintLayoutHelper)
    AfxMessageBox(u"Can't initialize GS for printing...", MB_OK);
  else
    DrawPrintPage(dc, info, bitmap);
}

void CDwgViewer::StoreScreenView() {
  OdDbDatabase* database = getDatabase();
  if (!database || !m_pLayoutHelper)
    return;
  const bool model = !OdGsModelLayoutHelper::cast(m_pLayoutHelper.get()).isNull();
  const OdDbObjectId viewportId =
      model ? database->activeViewportId()
            : activeLayout(database, OdDb::kForRead)->getFirstViewportId();
  const OdSmartPtr<OdGsView> screenView = m_pLayoutHelper->activeView();
  if (viewportId.isNull() || screenView.isNull())
    return;
  const OdDbObjectPtr viewport = viewportId.openObjectOrThrow(OdDb::kForWrite);
  OdDbAbstractViewportData::castChecked(viewport.get())->setView(viewport.get(), screenView.get());
}

void CDwgViewer::StoreScreenViewOf(CDocument* document) {
  CDwgViewer* screen = nullptr;
  if (CMainFrame* frame = lumdexApp() ? lumdexApp()->mainFrame() : nullptr)
    if (CFrameWnd* child = frame->GetActiveFrame())
      screen = dynamic_cast<CDwgViewer*>(child->GetActiveView());
  if (screen && screen->GetDocument() != document)
    screen = nullptr;
  for (POSITION position = document ? document->GetFirstViewPosition() : nullptr;
       position && !screen;)
    screen = dynamic_cast<CDwgViewer*>(document->GetNextView(position));
  try {
    if (screen)
      screen->StoreScreenView();
  } catch (const OdError&) {
  }
}

void CDwgViewer::DrawPrintPage(CDC* dc, CPrintInfo* info, bool bitmap) {
  using namespace lumdex::app;
  OdGsLayoutHelper* helper = m_pPrintLayoutHelper.get();
  OdDbDatabase* database = getDatabase();
  PageDevice device;
  device.physicalWidth = dc->GetDeviceCaps(PHYSICALWIDTH);
  device.physicalHeight = dc->GetDeviceCaps(PHYSICALHEIGHT);
  device.offsetX = dc->GetDeviceCaps(PHYSICALOFFSETX);
  device.offsetY = dc->GetDeviceCaps(PHYSICALOFFSETY);
  device.horzRes = dc->GetDeviceCaps(HORZRES);
  device.vertRes = dc->GetDeviceCaps(VERTRES);
  device.dpiX = dc->GetDeviceCaps(LOGPIXELSX);
  device.dpiY = dc->GetDeviceCaps(LOGPIXELSY);
  if (device.dpiX <= 0 || device.dpiY <= 0)
    throw OdError(eInvalidInput);

  const OdDbLayoutPtr layout = OdDbLayout::castChecked(
      helper->layoutId().isNull() ? activeLayout(database, OdDb::kForRead).get()
                                  : helper->layoutId().openObjectOrThrow(OdDb::kForRead).get());
  PagePlotValues values;
  values.fit = layout->useStandardScale() && layout->standardScaleType() == 0;
  values.centred = layout->isPlotCentered();
  values.inches = layout->paperUnits() == OdDbPlotSettings::kInches;
  values.rotation = layout->plotRotation();
  values.plotType = layout->plotType();
  layout->plotOrigin(values.originX, values.originY);
  layout->paperImageOrigin(values.imageX, values.imageY);
  layout->paperMargins(values.margins.left, values.margins.bottom, values.margins.right,
                       values.margins.top);
  if (layout->useStandardScale()) {
    values.scale = layout->standardScaleFactor();
  } else {
    double numerator = 1.0;
    double denominator = 1.0;
    layout->customScale(numerator, denominator);
    values.scale = numerator / denominator;
  }
  const bool model = !OdGsModelLayoutHelper::cast(helper).isNull();
  if ((layout->isPrintLineweights() || layout->isShowPlotStyles()) && model &&
      helper->numViews() > 0)
    helper->viewAt(0)->setLineweightToDcScale(std::max(device.dpiX, device.dpiY) / 25.4 * 0.01);

  PageBox clipBox;
  const PageBox* clip = nullptr;
  if (HRGN region = CreateRectRgn(0, 0, 0, 0)) {
    if (GetClipRgn(dc->m_hDC, region) == 1) {
      RECT box;
      GetRgnBox(region, &box);
      clipBox = {box.left, box.top, box.right, box.bottom};
      clip = &clipBox;
    }
    DeleteObject(region);
  }
  PageArea area = LayOutPage(device, info && info->m_bPreview, clip, values);

  // The view and the object it is taken from.
  OdSmartPtr<OdGsView> view;
  if (model) {
    view = helper->activeView();
  } else {
    for (OdInt32 i = 0; i < helper->numViews() && view.isNull(); ++i) {
      OdGsClientViewInfo viewInfo;
      helper->viewAt(i)->clientViewInfo(viewInfo);
      if (viewInfo.viewportFlags & OdGsClientViewInfo::kHelperView)
        view = helper->viewAt(i);
    }
  }
  if (view.isNull() && helper->numViews() > 0)
    view = helper->viewAt(0);
  if (view.isNull())
    throw OdError(eNullObjectPointer);
  const int plotType = values.plotType;
  OdDbObjectId sourceId;
  if (plotType == OdDbPlotSettings::kView)
    sourceId = layout->plotViewId();
  else if (model)
    sourceId = layout->findActiveViewportId();
  else
    sourceId = layout->getFirstViewportId();
  if (sourceId.isNull())
    throw OdError(eKeyNotFound);
  const OdDbObjectPtr source = sourceId.openObjectOrThrow(OdDb::kForRead);
  const OdAbstractViewPEPtr pe = OdAbstractViewPE::castChecked(source.get());
  OdGePoint3d target = pe->target(source.get());
  const OdGePoint3d target0 = target;
  const OdGeMatrix3d eyeToWorld = pe->eyeToWorld(source.get());
  // The extension's target is the view's centre; its offset from the stored target is what
  // picked windows are measured from.
  const OdGeVector2d offset = pe->viewOffset(source.get());
  const OdGeVector3d offsetInWorld =
      OdGePoint3d(offset.x, offset.y, 0.0).transformBy(eyeToWorld) - target;
  const bool perspective = pe->isPerspective(source.get());
  double fieldWidth = pe->fieldWidth(source.get());
  double fieldHeight = pe->fieldHeight(source.get());
  const OdGeVector3d direction = pe->direction(source.get());
  const OdGeVector3d up = pe->upVector(source.get());
  const bool plan = direction.normal().isEqualTo(OdGeVector3d::kZAxis);
  bool layoutView = false;
  switch (plotType) {
  case OdDbPlotSettings::kDisplay:
  case OdDbPlotSettings::kView:
    // The view as the source holds it.
    break;
  case OdDbPlotSettings::kExtents:
  case OdDbPlotSettings::kLimits:
  case OdDbPlotSettings::kWindow:
    if (plotType == OdDbPlotSettings::kExtents ||
        (plotType == OdDbPlotSettings::kLimits && !plan)) {
      // Records report no extents of their contents; the print view, set from the same
      // viewport, measures them in its own eye coordinates.
      OdGeBoundBlock3d extents;
      OdGeMatrix3d extentsToWorld = eyeToWorld;
      bool measured = pe->viewExtents(source.get(), extents);
      if (!measured) {
        view->setView(target0 + direction, target0, up, fieldWidth, fieldHeight,
                      perspective ? OdGsView::kPerspective : OdGsView::kParallel);
        const OdAbstractViewPEPtr viewPe = OdAbstractViewPE::castChecked(view.get());
        measured = viewPe->viewExtents(view.get(), extents);
        extentsToWorld = viewPe->eyeToWorld(view.get());
      }
      if (measured) {
        if (!extents.isBox())
          extents.setToBox(true);
        OdGePoint3d low;
        OdGePoint3d high;
        extents.getMinMaxPoints(low, high);
        target = OdGePoint3d((low.x + high.x) / 2.0, (low.y + high.y) / 2.0, (low.z + high.z) / 2.0)
                     .transformBy(extentsToWorld);
        fieldWidth = std::abs(high.x - low.x);
        fieldHeight = std::abs(high.y - low.y);
      }
    } else {
      double xmin = 0.0;
      double ymin = 0.0;
      double xmax = 0.0;
      double ymax = 0.0;
      if (plotType == OdDbPlotSettings::kLimits) {
        const OdGePoint2d low = database->getLIMMIN();
        const OdGePoint2d high = database->getLIMMAX();
        xmin = low.x;
        ymin = low.y;
        xmax = high.x;
        ymax = high.y;
      } else {
        layout->plotWindow(xmin, ymin, xmax, ymax);
      }
      fieldWidth = xmax - xmin;
      fieldHeight = ymax - ymin;
      target = OdGePoint3d((xmin + xmax) / 2.0, (ymin + ymax) / 2.0, 0.0).transformBy(eyeToWorld) -
               offsetInWorld;
    }
    break;
  case OdDbPlotSettings::kLayout: {
    layoutView = true;
    double x = 0.0;
    double y = 0.0;
    LayoutPlotView(area, values, fieldWidth, fieldHeight, x, y);
    target = OdGePoint3d(x, y, 0.0);
    break;
  }
  default:
    break;
  }
  if (plotType != OdDbPlotSettings::kView && !direction.isZeroLength()) {
    const OdGeVector3d normal = direction.normal();
    target -= normal * normal.dotProduct(target - target0);
  }
  WidenFlatField(area, fieldWidth, fieldHeight);
  view->setView(target + direction, target, up, fieldWidth, fieldHeight,
                perspective ? OdGsView::kPerspective : OdGsView::kParallel);

  FinishPage(area, values, fieldWidth, fieldHeight, layoutView);
  view->setViewport(OdGePoint2d(0.0, 0.0), OdGePoint2d(1.0, 1.0));
  const PageBox& m = area.marginsBox;
  const PageBox& c = area.clipBox;
  const PageBox visible{std::max(m.left, c.left), std::max(m.top, c.top),
                        std::min(m.right, c.right), std::min(m.bottom, c.bottom)};
  if (HRGN region = CreateRectRgn(visible.left, visible.top, visible.right, visible.bottom)) {
    SelectClipRgn(dc->m_hDC, region);
    DeleteObject(region);
  }

  // A print job's or a preview's page shows its progress in the main window.
  const bool progress = info && m_hWnd;
  if (!bitmap) {
    PrintMeter meter(progress, 1, info && info->m_bPreview);
    helper->onSize(OdGsDeviceRect{area.xmin, area.ymin, area.xmax, area.ymax});
    OdRxDictionaryPtr properties = helper->properties();
    if (properties.isNull() && !helper->underlyingDevice().isNull())
      properties = helper->underlyingDevice()->properties();
    if (!properties.isNull())
      putInt(*properties, u"WindowHDC", OdInt32(lumdex::handleId(dc->m_hDC)));
    const PrintPassScope pass(*this, dc);
    helper->update();
    meter.finish();
  } else {
    DrawPrintTiles(dc, view.get(), area.xmin, area.ymax, area.xmax, area.ymin, visible, progress,
                   info && info->m_bPreview);
  }
}

namespace {

// A block of a preview drawn on a pool thread: its image's lines, bottom-up, as the device left
// them, or what the drawing threw.
struct PrintBlockPixels {
  bool drawn = false;
  OdUInt32 height = 0;
  std::size_t lineSize = 0;
  OdUInt32 bytesPerPixel = 0;
  std::vector<OdUInt8> lines;
  std::exception_ptr failure;
};

// A preview's blocks drawn at once: each thread takes the next block nobody took and draws it on
// its own device, at most as many blocks ahead of those put on the page as there are threads;
// every block is marked done, also those left once the run is to end.
struct PrintBlockRun {
  explicit PrintBlockRun(std::vector<OdGsDeviceRect> blockRects)
      : rects(std::move(blockRects)), blocks(rects.size()), done(rects.size(), 0) {}
  bool isDone(std::size_t block) {
    const std::lock_guard<std::mutex> hold(lock);
    return done[block] != 0;
  }

  const std::vector<OdGsDeviceRect> rects;
  std::vector<PrintBlockPixels> blocks;
  std::vector<char> done;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> quit{false};
  // The blocks put on the page, and how many may be drawn ahead of them.
  std::size_t copied = 0;
  std::size_t ahead = 1;
  std::mutex lock;
  std::condition_variable changed;
  // The threads start drawing once the engine knows them.
  OdRxPoolEventPtr gate;
};

struct PrintBlockWorker {
  PrintBlockRun* run = nullptr;
  OdGsTileRenderer* renderer = nullptr;
};

OdUInt32 drawPrintBlocks(void* argument) {
  const PrintBlockWorker& worker = *static_cast<PrintBlockWorker*>(argument);
  PrintBlockRun& run = *worker.run;
  run.gate->wait();
  for (std::size_t i = run.next++; i < run.rects.size(); i = run.next++) {
    {
      std::unique_lock<std::mutex> hold(run.lock);
      run.changed.wait(hold, [&] { return run.quit || i < run.copied + run.ahead; });
    }
    PrintBlockPixels pixels;
    if (!run.quit) {
      try {
        const OdGiRasterImagePtr image = worker.renderer->renderTile(run.rects[i]);
        if (!image.isNull()) {
          pixels.drawn = true;
          pixels.height = image->pixelHeight();
          pixels.lineSize = image->scanLineSize();
          pixels.bytesPerPixel = image->colorDepth() / 8;
          pixels.lines.resize(pixels.lineSize * pixels.height);
          if (pixels.height > 0)
            image->scanLines(pixels.lines.data(), 0, pixels.height);
        }
      } catch (...) {
        pixels.failure = std::current_exception();
        run.quit = true;
      }
    }
    {
      const std::lock_guard<std::mutex> hold(run.lock);
      run.blocks[i] = std::move(pixels);
      run.done[i] = 1;
    }
    run.changed.notify_all();
  }
  return 0;
}

// The threads of a run, the engine told of them (its locks on, the databases' objects opened
// under them) while they live; every way out waits for them.
class PrintBlockThreads {
public:
  PrintBlockThreads(PrintBlockRun& run, OdRxThreadPoolService& pool, OdDbDatabase* database,
                    OdGiContext* context, const std::vector<OdGsTileRenderer*>& renderers)
      : m_run(run), m_state(odrxGetGlobalState()) {
    m_run.ahead = renderers.size();
    m_run.gate = pool.newEvent();
    m_run.gate->reset();
    m_accessor = OdGiIndirectEntityAccessor::cast(context);
    try {
      if (!m_accessor.isNull() && database && !database->isMultiThreadedMode()) {
        m_accessor->setMultithreadedMode(database, true);
        m_database = database;
      }
      m_state.threadsCounter.fetch_add(1);
      m_raised = true;
      m_workers.reserve(renderers.size());
      m_ids.push_back(GetCurrentThreadId());
      for (OdGsTileRenderer* renderer : renderers) {
        m_workers.push_back(PrintBlockWorker{&m_run, renderer});
        m_threads.push_back(pool.newThread());
      }
      for (std::size_t i = 0; i < m_threads.size(); ++i) {
        m_threads[i]->start(&drawPrintBlocks, &m_workers[i]);
        m_started = i + 1;
        m_ids.push_back(m_threads[i]->threadId());
      }
      if (OdRxThreadsCounterHook hook = m_state.threadsCounterHook.load())
        hook(true, OdUInt32(m_ids.size()), m_ids.data());
      m_bound = true;
    } catch (...) {
      finish();
      throw;
    }
    m_run.gate->set();
  }
  ~PrintBlockThreads() { finish(); }
  PrintBlockThreads(const PrintBlockThreads&) = delete;
  PrintBlockThreads& operator=(const PrintBlockThreads&) = delete;

private:
  void finish() {
    {
      const std::lock_guard<std::mutex> hold(m_run.lock);
      m_run.quit = true;
    }
    m_run.changed.notify_all();
    m_run.gate->set();
    for (std::size_t i = 0; i < m_started; ++i)
      m_threads[i]->wait();
    if (m_raised)
      m_state.threadsCounter.fetch_sub(1);
    if (OdRxThreadsCounterHook hook = m_state.threadsCounterHook.load(); hook && m_bound)
      hook(false, OdUInt32(m_ids.size()), m_ids.data());
    if (m_database)
      m_accessor->setMultithreadedMode(m_database, false);
  }

  PrintBlockRun& m_run;
  OdRxGlobalState& m_state;
  std::size_t m_started = 0;
  bool m_raised = false;
  bool m_bound = false;
  OdGiIndirectEntityAccessorPtr m_accessor;
  OdDbDatabase* m_database = nullptr;
  std::vector<PrintBlockWorker> m_workers;
  std::vector<OdRxPoolThreadPtr> m_threads;
  std::vector<OdUInt32> m_ids;
};

// The engine's thread pool where the host regenerates on threads, else null.
OdRxThreadPoolServicePtr printThreadPool(OdDbDatabase* database) {
  CLumdexApp* app = lumdexApp();
  if (!app || (app->getMtMode() & kExMtModeRegen) == 0 || !database)
    return OdRxThreadPoolServicePtr();
  OdRxDynamicLinker* linker = odrxGetDynamicLinker();
  const OdRxModulePtr module =
      linker ? linker->loadModule(OdString(kOdThreadPoolModuleName), true) : OdRxModulePtr();
  return OdRxThreadPoolService::cast(module.get());
}

} // namespace

std::vector<OdGsLayoutHelper*> CDwgViewer::PrintWorkers(CDC* dc, OdGsView* view,
                                                        std::size_t count) {
  std::vector<OdGsLayoutHelper*> workers;
  OdGsLayoutHelper* helper = m_pPrintLayoutHelper.get();
  OdInt32 index = -1;
  for (OdInt32 i = 0; helper && view && i < helper->numViews() && index < 0; ++i)
    if (helper->viewAt(i) == view)
      index = i;
  if (index < 0)
    return workers;
  while (m_printWorkers.size() < count) {
    bool bitmap = true;
    OdGsLayoutHelperPtr worker = NewPrintHelper(dc, bitmap);
    if (worker.isNull() || !bitmap)
      break;
    m_printWorkers.push_back(worker);
  }
  for (std::size_t i = 0; i < std::min(count, m_printWorkers.size()); ++i) {
    OdGsLayoutHelper* worker = m_printWorkers[i].get();
    OdGsView* copy = index < worker->numViews() ? worker->viewAt(index) : nullptr;
    if (!copy)
      break;
    copy->setView(view->position(), view->target(), view->upVector(), view->fieldWidth(),
                  view->fieldHeight(),
                  view->isPerspective() ? OdGsView::kPerspective : OdGsView::kParallel);
    copy->setViewport(OdGePoint2d(0.0, 0.0), OdGePoint2d(1.0, 1.0));
    copy->setLineweightToDcScale(view->lineweightToDcScale());
    workers.push_back(worker);
  }
  return workers;
}

void CDwgViewer::DrawPrintTiles(CDC* dc, OdGsView* view, int left, int top, int right, int bottom,
                                const lumdex::app::PageBox& visible, bool progress, bool preview) {
  OdGsLayoutHelper* helper = m_pPrintLayoutHelper.get();
  const OdGsTileGrid grid = OdGsTileGrid::forTarget(OdGsDeviceRect{left, top, right, bottom});
  const lumdex::app::TilePlan plan = lumdex::app::PlanPrintTiles(grid);
  const lumdex::app::TileRange tiles = lumdex::app::VisibleTiles(grid, visible);
  if (tiles.count() == 0)
    return;
  PrintMeter meter(progress, tiles.count(), preview);
  OdGsTileRenderer renderer(helper, grid.outputRect);
  helper->onSize(grid.outputRect);

  HDC output = dc->m_hDC;
  HDC memory = CreateCompatibleDC(output);
  if (!memory)
    return;
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  format.bmiHeader.biWidth = plan.dibWidth;
  format.bmiHeader.biHeight = plan.dibHeight;
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 24;
  format.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(memory, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!dib || !bits) {
    if (dib)
      DeleteObject(dib);
    DeleteDC(memory);
    return;
  }
  HGDIOBJ previous = SelectObject(memory, dib);
  struct Release {
    HDC memory;
    HBITMAP dib;
    HGDIOBJ previous;
    ~Release() {
      SelectObject(memory, previous);
      DeleteObject(dib);
      DeleteDC(memory);
    }
  } release{memory, dib, previous};

  const std::size_t stride = (std::size_t(plan.dibWidth) * 3 + 3) & ~std::size_t(3);
  std::vector<OdUInt8> lines;
  // A job renders each tile on its own; a preview renders blocks of tiles at once.
  const std::vector<lumdex::app::TileRange> blocks =
      lumdex::app::TileBlocks(tiles, preview ? lumdex::app::kPreviewBlockTiles : 1);
  std::vector<lumdex::app::TileBlockImage> blockImages;
  std::vector<OdGsDeviceRect> blockRects;
  for (const lumdex::app::TileRange& block : blocks) {
    blockImages.push_back(lumdex::app::PlanTileBlock(grid, block));
    blockRects.push_back(blockImages.back().rect);
  }

  // A preview of several blocks draws them on pool threads, each on a device of its own, the
  // page's first among them.
  const OdRxThreadPoolServicePtr pool =
      preview && blocks.size() > 1 ? printThreadPool(getDatabase()) : OdRxThreadPoolServicePtr();
  std::vector<OdGsLayoutHelper*> workers;
  if (!pool.isNull())
    workers = PrintWorkers(
        dc, view,
        std::min<std::size_t>(blocks.size(), std::size_t(std::max(pool->processorCount(), 1))) - 1);
  std::vector<std::unique_ptr<OdGsTileRenderer>> workerRenderers;
  std::vector<OdGsTileRenderer*> renderers{&renderer};
  for (OdGsLayoutHelper* worker : workers) {
    worker->onSize(grid.outputRect);
    workerRenderers.push_back(std::make_unique<OdGsTileRenderer>(worker, grid.outputRect));
    renderers.push_back(workerRenderers.back().get());
  }
  std::optional<PrintBlockRun> run;
  std::optional<PrintPassScope> threadedPass;
  std::optional<PrintBlockThreads> threads;
  if (renderers.size() > 1) {
    run.emplace(blockRects);
    // The pass ends after the threads: they ask its context whether to stop.
    threadedPass.emplace(*this, dc);
    threads.emplace(*run, *pool, getDatabase(), this, renderers);
  }

  for (std::size_t b = 0; b < blocks.size(); ++b) {
    const lumdex::app::TileRange& block = blocks[b];
    const lumdex::app::TileBlockImage& blockImage = blockImages[b];
    OdGiRasterImagePtr image;
    const PrintBlockPixels* drawn = nullptr;
    bool stopped = false;
    if (run) {
      // This thread serves the window until the block is done, or the user stops the page.
      while (!run->isDone(b) && ServePrintPass()) {
        std::unique_lock<std::mutex> hold(run->lock);
        run->changed.wait_for(hold, std::chrono::milliseconds(20),
                              [&] { return run->done[b] != 0; });
      }
      stopped = !ServePrintPass();
      if (stopped)
        threads.reset();
      if (run->isDone(b)) {
        PrintBlockPixels& pixels = run->blocks[b];
        if (pixels.failure) {
          threads.reset();
          std::rethrow_exception(pixels.failure);
        }
        if (pixels.drawn)
          drawn = &pixels;
      }
    } else {
      const PrintPassScope pass(*this, dc);
      image = renderer.renderTile(blockImage.rect);
      stopped = pass.stopped();
    }
    for (OdInt32 column = block.firstColumn; column <= block.lastColumn; ++column) {
      for (OdInt32 row = block.firstRow; row <= block.lastRow; ++row) {
        if (!image.isNull() || drawn) {
          int firstColumn = 0;
          int firstLine = 0;
          lumdex::app::TileInBlock(grid, blockImage, column, row, firstColumn, firstLine);
          // The tile's lines and columns of the block's bottom-up image, overlap and all.
          const OdUInt32 height = drawn ? drawn->height : image->pixelHeight();
          const OdUInt32 first = std::min<OdUInt32>(OdUInt32(std::max(firstLine, 0)), height);
          const OdUInt32 count = std::min<OdUInt32>(height - first, OdUInt32(plan.dibHeight));
          const std::size_t lineSize = drawn ? drawn->lineSize : image->scanLineSize();
          const OdUInt32 bytesPerPixel = drawn ? drawn->bytesPerPixel : image->colorDepth() / 8;
          const std::size_t offset =
              std::min(lineSize, std::size_t(std::max(firstColumn, 0)) * bytesPerPixel);
          const OdUInt8* source = nullptr;
          if (drawn) {
            source = drawn->lines.data() + std::size_t(first) * lineSize;
          } else {
            lines.resize(lineSize * count);
            if (count > 0)
              image->scanLines(lines.data(), first, count);
            source = lines.data();
          }
          for (OdUInt32 line = 0; line < count; ++line)
            std::memcpy(static_cast<OdUInt8*>(bits) + line * stride,
                        source + line * lineSize + offset, std::min(stride, lineSize - offset));
          OdInt32 x = 0;
          OdInt32 y = 0;
          grid.tileDestination(column, row, x, y);
          BitBlt(output, x, y, OdGsTileGrid::kTileSize, OdGsTileGrid::kTileSize, memory,
                 std::abs(plan.overlapX), 0, SRCCOPY);
        }
        meter.step();
        // A job the user stopped draws no more tiles; one stopped within the block's drawing
        // puts the block on the page as far as drawn.
        if (!stopped &&
            (run ? !ServePrintPass() : !pumpMessagesBetweenTiles() || !dc->QueryAbort()))
          return;
      }
    }
    if (run) {
      {
        const std::lock_guard<std::mutex> hold(run->lock);
        run->blocks[b] = PrintBlockPixels();
        run->copied = b + 1;
      }
      run->changed.notify_all();
    }
    if (stopped)
      return;
  }
  meter.finish();
}

void CDwgViewer::OnEndPrinting(CDC* dc, CPrintInfo* info) {
  CView::OnEndPrinting(dc, info);
  m_printWorkers.clear();
  m_pPrintLayoutHelper.release();
  // The job's progress goes from the main window; a stopped job says so.
  if (CLumdexApp* app = lumdexApp(); app && m_hWnd && info && !info->m_bPreview) {
    const bool stopped = dc && !dc->QueryAbort();
    if (CMainFrame* frame = app->mainFrame()) {
      frame->ShowProgress(FALSE);
      frame->SetStatusText(stopped ? loaded(IDS_PRINT_CANCELLED) : CString());
    }
    if (stopped)
      app->WriteOutputLine(loaded(IDS_PRINT_CANCELLED));
  }
  if (!m_pLayoutHelper)
    return;
  // Each screen view shows its database viewport again.
  for (OdInt32 i = 0; i < m_pLayoutHelper->numViews(); ++i) {
    OdGsView* view = m_pLayoutHelper->viewAt(i);
    OdGsClientViewInfo viewInfo;
    view->clientViewInfo(viewInfo);
    try {
      const OdDbObjectPtr viewport =
          OdDbObjectId(viewInfo.viewportObjectId).openObjectOrNull(OdDb::kForRead);
      if (!viewport.isNull())
        OdAbstractViewPE::castChecked(view)->setView(view, viewport.get());
    } catch (const OdError&) {
    }
  }
  if (m_hWnd)
    Invalidate();
}

bool CDwgViewer::PickedWindowCorners(OdGePoint3d& first, OdGePoint3d& second) const {
  if (!m_bPickDone)
    return false;
  first = m_ptFirst;
  second = m_ptSecond;
  return true;
}

void CDwgViewer::OnPrintCommand() {
  CDwgDoc* document = GetDocument();
  if (!document)
    return;
  const CDwgDoc::CommandScope scope(document);
  int action = 1;
  if (document->RunPageSetup(action) != IDOK)
    return;
  if (action == 1)
    OnFilePrint();
  else if (action == 2)
    OnFilePrintPreview();
}
