// The drawing view's navigation: zoom and pan commands, zoom window and pan modes, the wheel, the
// middle-button pan and right-button orbit, the context menu and the replay of a twin view's
// input. Everything acts on the layout helper's active view; without graphics nothing happens.

#include "app/drawing/DwgViewer.h"

#include "app/drawing/DwgDoc.h"
#include "app/resources/Resource.h"
#include "app/shell/LumdexApp.h"
#include "app/shell/MainFrm.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdAbstractViewPE.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/objects/OdDbViewport.h"
#include "geometry/entities/OdGeBoundBlock3d.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGsView.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <cmath>

namespace {

// Each pair multiplies to 1, so a step in and a step out cancel: 2.0 times 0.5, and 1.111... times
// 0.9 for the wheel. Change both members of a pair together.
constexpr double kZoomInFactor = 2.0;
constexpr double kZoomOutFactor = 0.5;
constexpr double kWheelInFactor = 1.1111111111111112;
constexpr double kWheelOutFactor = 0.9;
constexpr double kExtentsMargin = 1.02;
constexpr double kOrbitPerPixel = 1.0 / 100.0;

// Half up: floor, plus one when the fraction is at least 0.5.
int roundHalfUp(double value) {
  // Floor rounds towards minus infinity, so the fraction is never negative: 2.5 gives 2 + 1 = 3,
  // and -2.5 gives -3 + 1 = -2.
  const double whole = std::floor(value);
  return int(whole) + (value - whole >= 0.5 ? 1 : 0);
}

} // namespace

// Null without a layout helper or an active view, which the callers take as "no graphics". The
// pointer is borrowed from the helper and must not be deleted.
OdGsView* CDwgViewer::HelperView() const {
  return m_pLayoutHelper.isNull() ? nullptr : m_pLayoutHelper->activeView().get();
}

// Passes input to the frame for the twin view. While ReplayInput runs m_bRelay is 0, so replayed
// input stops here instead of echoing between the two views without end.
void CDwgViewer::RelayInput(UINT message, UINT flags, CPoint point, int delta) {
  if (m_bRelay != 1)
    return;
  CLumdexApp* app = lumdexApp();
  if (!app || !app->m_bSyncViews)
    return;
  if (CMainFrame* frame = app->mainFrame())
    frame->BroadcastViewInput(this, message, flags, point.x, point.y, delta, 0);
}

// Default() hands on the window message being processed. In a replay that message belongs to the
// other view, so it is left alone.
void CDwgViewer::DefaultInput() {
  if (m_bRelay == 1)
    Default();
}

// RDW_UPDATENOW paints before the call returns, so callers can rely on the picture being up to
// date for their next step.
void CDwgViewer::RedrawNow() {
  if (m_hWnd)
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CDwgViewer::ShowCommandLine(UINT stringId) {
  CString name;
  name.LoadString(stringId);
  CString line;
  line.Format(IDS_EXECUTE, name.GetString());
  if (CLumdexApp* app = lumdexApp())
    if (CMainFrame* frame = app->mainFrame())
      frame->OutputMessage(line);
}

// Runs the twin's input through the ordinary handlers. Window messages and command ids share one
// switch, so message may be either. Relaying is off for the length of the call, which also keeps
// Default() and the context menu out of it.
void CDwgViewer::ReplayInput(UINT message, UINT flags, CPoint point, int delta) {
  m_bRelay = 0;
  try {
    switch (message) {
    case WM_MOUSEMOVE:
      OnMouseMove(flags, point);
      break;
    case WM_LBUTTONDOWN:
      OnLButtonDown(flags, point);
      break;
    case WM_LBUTTONUP:
      OnLButtonUp(flags, point);
      break;
    case WM_RBUTTONDOWN:
      OnRButtonDown(flags, point);
      break;
    case WM_RBUTTONUP:
      OnRButtonUp(flags, point);
      break;
    case WM_MBUTTONDOWN:
      OnMButtonDown(flags, point);
      break;
    case WM_MBUTTONUP:
      OnMButtonUp(flags, point);
      break;
    case WM_MOUSEWHEEL:
      // The point is already in client coordinates here, since the sending view converted it.
      // OnMouseWheel tells the two cases apart by m_bRelay.
      OnMouseWheel(flags, short(delta), point);
      break;
    case ID_ZOOM_WINDOW:
      OnZoomWindowCommand();
      break;
    case ID_PAN:
      OnPanCommand();
      break;
    case ID_ZOOM_IN:
      ZoomIn();
      break;
    case ID_ZOOM_OUT:
      ZoomOut();
      break;
    case ID_ZOOM_EXTENTS:
      ZoomExtents();
      break;
    default:
      break;
    }
  } catch (...) {
    // Without this reset an exception would leave the view cut off: it would send nothing more to
    // its twin and open no context menu.
    m_bRelay = 1;
    throw;
  }
  m_bRelay = 1;
}

// --- Commands ---

void CDwgViewer::ZoomIn() {
  // Relayed before the view is tested, so the twin zooms even when this view has no graphics. The
  // other commands keep the same order.
  RelayInput(ID_ZOOM_IN, 0, CPoint(), 0);
  if (OdGsView* view = HelperView()) {
    view->zoom(kZoomInFactor);
    RedrawNow();
    ShowCommandLine(IDS_ZOOM_IN);
  }
}

void CDwgViewer::ZoomOut() {
  RelayInput(ID_ZOOM_OUT, 0, CPoint(), 0);
  if (OdGsView* view = HelperView()) {
    view->zoom(kZoomOutFactor);
    RedrawNow();
    ShowCommandLine(IDS_ZOOM_OUT);
  }
}

void CDwgViewer::ZoomExtents() {
  RelayInput(ID_ZOOM_EXTENTS, 0, CPoint(), 0);
  OdGsView* view = HelperView();
  if (!view)
    return;
  m_bFirstPaint = 1;
  // The device gets its rectangle first, because the fit below depends on the proportions of the
  // area it has to fill.
  SizeDeviceAboveTabs();
  try {
    if (!m_bPaperSpace) {
      OdAbstractViewPE::cast(view)->zoomExtents(view, nullptr, kExtentsMargin);
    } else {
      OdDbDatabase* database = GetDocument() ? GetDocument()->database() : nullptr;
      if (!database)
        return;
      const OdDbObjectPtr viewport =
          database->activeViewportId().openObjectOrThrow(OdDb::kForWrite);
      const OdSmartPtr<OdDbAbstractViewportData> data =
          OdDbAbstractViewportData::castChecked(viewport.get());
      // The active viewport may have no graphics view of its own; the helper's view then stands in
      // for it.
      OdGsView* shown = data->gsView(viewport.get());
      if (!shown)
        shown = view;
      const OdAbstractViewPEPtr viewPE = OdAbstractViewPE::castChecked(shown);
      OdGeBoundBlock3d box;
      bool found = viewPE->viewExtents(shown, box);
      const OdDbViewport* entity = OdDbViewport::cast(viewport.get()).get();
      // Number 1 is the viewport of the paper sheet itself. Its measured box must have both width
      // and height: a box of 5 by 0 counts as not found and leads to the layout's extents. Other
      // viewports keep whatever was measured.
      if (found && entity && entity->number() == 1) {
        const OdGeVector3d size = box.maxPoint() - box.minPoint();
        found = size.x > 0.0 && size.y > 0.0;
      }
      const OdGeMatrix3d worldToEye = viewPE->worldToEye(shown);
      if (!found) {
        // The layout's own extents, in the view's eye coordinates.
        const OdDbBlockTableRecordPtr paper = OdDbBlockTableRecord::castChecked(
            database->getPaperSpaceId().openObjectOrThrow(OdDb::kForRead));
        if (const OdDbLayoutPtr layout =
                OdDbLayout::cast(paper->getLayoutId().openObjectOrNull(OdDb::kForRead).get())) {
          OdGePoint3d low;
          OdGePoint3d high;
          layout->getExtents(low, high);
          // Rejects inverted extents and a single point. A flat box still passes: (0, 0) to (10,
          // 0) is accepted.
          if (low.x <= high.x && low.y <= high.y && !low.isEqualTo(high)) {
            box.set(worldToEye * low, worldToEye * high);
            found = true;
          }
        }
      }
      if (!found) {
        // The default sheet: A4 in metric drawings, letter otherwise.
        const OdGePoint3d corner = database->getMEASUREMENT() == 1 ? OdGePoint3d(297.0, 210.0, 0.0)
                                                                   : OdGePoint3d(11.0, 8.5, 0.0);
        // viewExtents gives eye coordinates and zoomExtents is handed the same kind of box, so the
        // sheet's corners are converted like the layout's.
        box.set(worldToEye * OdGePoint3d::kOrigin, worldToEye * corner);
      }
      viewPE->zoomExtents(shown, &box, kExtentsMargin);
    }
  } catch (const OdError&) {
    // The view stays as it was.
  }
  // Reached after a caught error too, so the redraw and the command line do not prove that the
  // view changed.
  RedrawNow();
  ShowCommandLine(IDS_ZOOM_EXTENTS);
}

// Needs a layout helper and does not test for one; the callers in this code have already obtained
// a view from it.
void CDwgViewer::SizeDeviceAboveTabs() {
  CRect client;
  GetClientRect(&client);
  // The rectangle is given as lower left, then upper right. Client y grows downwards, so the lower
  // edge has the larger y, and subtracting the tab bar's height lifts it clear of the tabs.
  m_pLayoutHelper->onSize(
      OdGsDeviceRect{client.left, client.bottom - kTabBarHeight, client.right, client.top});
}

// Fits a model view to its drawing when nothing of the drawing falls on the screen. True means
// that the view was changed; paper space, perspective views, a view with something to see and
// errors give false.
bool CDwgViewer::FitViewShowingNothing() {
  OdGsView* view =
      m_bPaperSpace || !m_pLayoutHelper ? nullptr : m_pLayoutHelper->activeView().get();
  OdDbDatabase* database = getDatabase();
  if (!view || !database || view->isPerspective())
    return false;
  try {
    const OdAbstractViewPEPtr viewPE = OdAbstractViewPE::castChecked(view);
    OdGsDeviceRectDouble screen;
    view->getViewport(screen);
    const OdGeMatrix3d worldToDevice = view->worldToDeviceMatrix();
    // Whether any of a box of world coordinates falls on the view's screen rectangle.
    const auto seen = [&](const OdGePoint3d& low, const OdGePoint3d& high) {
      // The limits start inverted, so the first corner sets all four of them.
      double left = 1e300, right = -1e300, bottom = 1e300, top = -1e300;
      // The three bits of the counter choose low or high for x, y and z: corner 5, binary 101, is
      // high x, low y, high z.
      for (int corner = 0; corner < 8; ++corner) {
        const OdGePoint3d point =
            worldToDevice * OdGePoint3d(corner & 1 ? high.x : low.x, corner & 2 ? high.y : low.y,
                                        corner & 4 ? high.z : low.z);
        left = std::min(left, point.x);
        right = std::max(right, point.x);
        bottom = std::min(bottom, point.y);
        top = std::max(top, point.y);
      }
      // Compares the box's screen rectangle with the view's, whose edges may come in either order.
      // Touching counts as seen. The rectangle can be larger than the box's true outline, so
      // doubtful cases leave the view alone.
      return right >= std::min(screen.x0, screen.x1) && left <= std::max(screen.x0, screen.x1) &&
             top >= std::min(screen.y0, screen.y1) && bottom <= std::max(screen.y0, screen.y1);
    };
    OdGeBoundBlock3d box;
    if (!viewPE->viewExtents(view, box))
      return false;
    if (!box.isBox())
      box.setToBox(true);
    OdGePoint3d low;
    OdGePoint3d high;
    box.getMinMaxPoints(low, high);
    // The drawn extents (eye coordinates) as a box of world coordinates.
    const OdGeMatrix3d eyeToWorld = viewPE->eyeToWorld(view);
    // All eight corners are converted, because in a turned view the eye box's lowest and highest
    // corners need not be the extremes in world coordinates.
    OdGeExtents3d drawn;
    for (int corner = 0; corner < 8; ++corner)
      drawn.addPoint(eyeToWorld * OdGePoint3d(corner & 1 ? high.x : low.x,
                                              corner & 2 ? high.y : low.y,
                                              corner & 4 ? high.z : low.z));
    if (seen(drawn.minPoint(), drawn.maxPoint()))
      return false;
    // The graphics measure no extents of some entities (raster images): each entity's own
    // extents decide too.
    const OdDbBlockTableRecordPtr model = OdDbBlockTableRecord::cast(
        database->getModelSpaceId().openObjectOrNull(OdDb::kForRead).get());
    for (OdDbObjectIteratorPtr it = model.isNull() ? OdDbObjectIteratorPtr() : model->newIterator();
         !it.isNull() && !it->done(); it->step()) {
      const OdDbEntityPtr entity = OdDbEntity::cast(it->entity().get());
      OdGeExtents3d extents;
      // Entities without valid extents have no say. The first visible one settles the matter and
      // ends the walk through model space.
      if (!entity.isNull() && entity->getGeomExtents(extents) == eOk && extents.isValidExtents() &&
          seen(extents.minPoint(), extents.maxPoint()))
        return false;
    }
    SizeDeviceAboveTabs();
    // The box is still in eye coordinates here; the world box was needed for the visibility test
    // alone.
    viewPE->zoomExtents(view, &box, kExtentsMargin);
    return true;
  } catch (const OdError&) {
    return false;
  }
}

// The running tool is ended before the new mode begins, so its tracker and points do not linger.
// StartZoomWindow itself ends nothing.
void CDwgViewer::OnZoomWindowCommand() {
  CancelTool();
  StartZoomWindow();
}

void CDwgViewer::OnPanCommand() {
  CancelTool();
  StartPan();
}

// The twin receives ID_ZOOM_WINDOW and answers with OnZoomWindowCommand, so its running tool ends
// as well. Mode 6 is what OnUpdateZoomWindow checks; StartPan does the same with mode 1.
void CDwgViewer::StartZoomWindow() {
  RelayInput(ID_ZOOM_WINDOW, 0, CPoint(), 0);
  if (!HelperView())
    return;
  m_nMode = 6;
  m_hViewCursor = AfxGetApp()->LoadCursor(IDC_ZOOM_WINDOW);
  ShowCommandLine(IDS_ZOOM_WINDOW);
}

void CDwgViewer::StartPan() {
  RelayInput(ID_PAN, 0, CPoint(), 0);
  if (!HelperView())
    return;
  m_nMode = 1;
  m_hViewCursor = AfxGetApp()->LoadCursor(IDC_PAN);
  ShowCommandLine(IDS_PAN);
}

void CDwgViewer::OnUpdateNavigation(CCmdUI* cmdUI) {
  cmdUI->Enable(HelperView() != nullptr);
}

void CDwgViewer::OnUpdateZoomWindow(CCmdUI* cmdUI) {
  cmdUI->Enable(HelperView() != nullptr);
  cmdUI->SetCheck(m_nMode == 6);
}

void CDwgViewer::OnUpdatePan(CCmdUI* cmdUI) {
  cmdUI->Enable(HelperView() != nullptr);
  cmdUI->SetCheck(m_nMode == 1);
}

// --- Geometry of the view ---

CRect CDwgViewer::ViewRectInPixels() const {
  OdGsView* view = HelperView();
  if (!view)
    return CRect();
  OdGePoint2d lowerLeft;
  OdGePoint2d upperRight;
  view->getViewport(lowerLeft, upperRight);
  const OdGeMatrix3d screen = view->screenMatrix();
  const OdGePoint3d low = screen * OdGePoint3d(lowerLeft.x, lowerLeft.y, 0.0);
  const OdGePoint3d high = screen * OdGePoint3d(upperRight.x, upperRight.y, 0.0);
  // CRect takes left, top, right, bottom, so the top comes from the upper right corner. Corners at
  // (0, 600) and (800, 0) give the rectangle 0, 0, 800, 600.
  return CRect(roundHalfUp(low.x), roundHalfUp(high.y), roundHalfUp(high.x), roundHalfUp(low.y));
}

// Shifts the picture by a pixel distance; note that dy comes before dx.
void CDwgViewer::PanByPixels(int dy, int dx) {
  OdGsView* view = HelperView();
  if (!view)
    return;
  // Screen times projection leads from eye coordinates to pixels, so the inverse turns pixels into
  // the eye offset that dolly takes.
  const OdGeMatrix3d toEye = (view->screenMatrix() * view->projectionMatrix()).inverse();
  // Negated because the camera moves: for the picture to go right, the camera goes left. As a
  // vector, the offset ignores the matrix's translation.
  OdGeVector3d offset(-dx, -dy, 0.0);
  offset.transformBy(toEye);
  view->dolly(offset);
}

void CDwgViewer::ZoomToWindow(int x1, int y1, int x2, int y2) {
  OdGsView* view = HelperView();
  // A window without width or height would divide by zero in the zoom factor.
  if (!view || x1 == x2 || y1 == y2)
    return;
  const CRect window(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
  CRect viewRect = ViewRectInPixels();
  viewRect.NormalizeRect();
  // The window's centre goes to the middle first, because the zoom then enlarges about that point.
  PanByPixels(viewRect.CenterPoint().y - window.CenterPoint().y,
              viewRect.CenterPoint().x - window.CenterPoint().x);
  // The smaller ratio keeps the whole window in sight: a 200 by 100 window in an 800 by 600 view
  // gives 4 and 6, so the zoom is 4.
  view->zoom(std::min(double(viewRect.Height()) / window.Height(),
                      double(viewRect.Width()) / window.Width()));
}

// --- Wheel, middle and right buttons, context menu ---

BOOL CDwgViewer::OnMouseWheel(UINT flags, short delta, CPoint point) {
  // The twin takes the point as a client point.
  if (m_bRelay == 1) {
    // Wheel messages carry screen coordinates. A copy is converted for the twin, and the original
    // is converted further down for this view's own use.
    CPoint client = point;
    ScreenToClient(&client);
    RelayInput(WM_MOUSEWHEEL, flags, client, delta);
  }
  DefaultInput();
  if (m_bRelay == 1)
    ScreenToClient(&point);
  CRect client;
  GetClientRect(&client);
  OdGsView* view = HelperView();
  // TRUE reports the wheel as handled, even when the pointer is outside the view and nothing
  // zooms.
  if (!view || !client.PtInRect(point))
    return TRUE;
  try {
    const OdGePoint3d camera = view->worldToDeviceMatrix() * view->position();
    const CPoint centre(roundHalfUp(camera.x), roundHalfUp(camera.y));
    // The point under the cursor comes to the centre, the view zooms about it and goes back.
    const CPoint offset = centre - point;
    // With the centre at (400, 300) and the cursor at (500, 350) the offset is (-100, -50), which
    // carries the cursor's point to the centre.
    PanByPixels(offset.y, offset.x);
    view->zoom(delta > 0 ? kWheelInFactor : kWheelOutFactor);
    // PanByPixels reads the matrices afresh, so the opposite pixel distance is right at the new
    // scale and the point lands back under the cursor.
    PanByPixels(-offset.y, -offset.x);
  } catch (const OdError&) {
    return TRUE;
  }
  RedrawNow();
  return TRUE;
}

void CDwgViewer::OnMButtonDown(UINT flags, CPoint point) {
  RelayInput(WM_MBUTTONDOWN, flags, point, 0);
  m_ptAnchor = m_ptLast = point;
  m_bMButtonDown = 1;
  DefaultInput();
}

void CDwgViewer::OnMButtonUp(UINT flags, CPoint point) {
  RelayInput(WM_MBUTTONUP, flags, point, 0);
  m_bMButtonDown = 0;
  DefaultInput();
}

// A right press takes over from a left drag by clearing its flag. The orbit flag starts false, so
// a click without an orbit can still open the menu.
void CDwgViewer::OnRButtonDown(UINT flags, CPoint point) {
  RelayInput(WM_RBUTTONDOWN, flags, point, 0);
  m_ptAnchor = m_ptLast = point;
  m_bLButtonDown = 0;
  m_bRButtonDown = 1;
  m_bRightDragOrbited = false;
  DefaultInput();
}

void CDwgViewer::OnContextMenu(CWnd*, CPoint point) {
  // Not at the release of a right drag that orbited the view.
  if (m_bRightDragOrbited || m_bRelay != 1 || m_nMode == 10)
    return;
  // The context menu manager belongs to CWinAppEx, so an application of another class shows no
  // menu.
  auto* app = dynamic_cast<CWinAppEx*>(AfxGetApp());
  if (!app)
    return;
  if (HMENU menu = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_POPUP_LIST2)))
    if (HMENU popup = GetSubMenu(menu, 0))
      app->GetContextMenuManager()->ShowPopupMenu(popup, point.x, point.y, this, TRUE, TRUE);
}
