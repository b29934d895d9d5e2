// The drawing view's tools: the tool commands and their modes, ending a tool, the measuring
// tools (distance, area) and the properties pick, the point trackers, the object snap and its
// settings, and the render-mode commands.

#include "app/drawing/DwgViewer.h"

#include "app/drawing/DwgDoc.h"
#include "app/drawing/MarkUp.h"
#include "app/drawing/PointTrackers.h"
#include "app/drawing/SnapSettings.h"
#include "app/resources/Resource.h"
#include "app/shell/LumdexApp.h"
#include "app/shell/MainFrm.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdAbstractViewPE.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "display/bridge/selection/OdDbSelectionSet.h"
#include "geometry/curves/OdGeLineSeg2d.h"
#include "geometry/values/OdGePoint2d.h"
#include "graphics/vectorise/OdGsModel.h"
#include "graphics/vectorise/OdGsView.h"
#include "runtime/objects/OdError.h"

#include <cmath>
#include <vector>

namespace {

// One row per tool command. StartTool reads the whole row, while OnUpdateToolCommand compares the
// mode with the current one to set the check mark.
struct ToolCommand {
  UINT command;
  int mode;
  UINT cursor;
  UINT prompt;
  // Whether the snap marker is put into the view as soon as the tool starts.
  bool snapMarker;
};

// The mode numbers are repeated in the switches of SetupTracker and TwoClickTool, so a change here
// has to be made there too.
constexpr ToolCommand kToolCommands[] = {
    {ID_MEASURE_DIST, 9, IDC_CROSSHAIR, IDS_DISTANCE_PROMPT, true},
    {ID_MEASURE_AREA, 10, IDC_CROSSHAIR, IDS_AREA_PROMPT, true},
    {ID_PROPERTIES_PICK, 11, IDC_CROSSHAIR, IDS_PROPERTIES_PROMPT, false},
    {ID_MARKUP_PEN, 12, IDC_PEN, IDS_PEN_PROMPT, false},
    {ID_MARKUP_TEXT, 13, IDC_MARK_TEXT, IDS_TEXT_PROMPT, false},
    {ID_MARKUP_DELETE, 16, IDC_CROSSHAIR, IDS_DELETE_PROMPT, false},
    {ID_MARKUP_LINE, 14, IDC_CROSSHAIR, IDS_LINE_PROMPT, true},
    {ID_MARKUP_RECTANGLE, 15, IDC_CROSSHAIR, IDS_RECTANGLE_PROMPT, true},
};

// Null for a command that is not in the table; StartTool then does nothing.
const ToolCommand* FindTool(UINT command) {
  for (const ToolCommand& tool : kToolCommands)
    if (tool.command == command)
      return &tool;
  return nullptr;
}

// The render mode of a visual-style command.
int RenderModeOf(UINT command) {
  switch (command) {
  case ID_VIEW_2DWIREFRAME:
    return OdGsView::k2DOptimized;
  case ID_VIEW_3DWIREFRAME:
    return OdGsView::kWireframe;
  case ID_VIEW_HIDDEN:
    return OdGsView::kHiddenLine;
  case ID_VIEW_CONCEPTUAL:
    return OdGsView::kFlatShadedWithWireframe;
  default:
    // Any command not listed above ends up here, so a new visual style needs its own case.
    return OdGsView::kGouraudShadedWithWireframe;
  }
}

} // namespace

// --- Tool commands ---

void CDwgViewer::StartTool(UINT command) {
  const ToolCommand* tool = FindTool(command);
  if (!tool || !HelperView())
    return;
  m_nMode = tool->mode;
  // CancelTool leaves the click count alone, so the counting tools zero it themselves. A leftover
  // 1 would make the next first click the second one and finish a two-click tool at once.
  if (command == ID_MEASURE_DIST || command == ID_MEASURE_AREA)
    m_nClickCount = 0;
  m_hViewCursor = AfxGetApp()->LoadCursor(tool->cursor);
  // Must come before ShowSnapMarker: it takes the old marker out and clears m_bTrackerShown, and
  // with that flag still set no new marker would be added. It does not touch the mode set above.
  CancelTool();
  if (command == ID_MARKUP_LINE || command == ID_MARKUP_RECTANGLE)
    m_nClickCount = 0;
  if (tool->snapMarker) {
    try {
      // Looking up the active view can throw when its viewport does not open. The tool then starts
      // without a marker.
      ShowSnapMarker(GetActiveGsView());
    } catch (const OdError&) {
    }
  }
  ShowCommandLine(tool->prompt);
}

void CDwgViewer::OnMeasureDistance() {
  StartTool(ID_MEASURE_DIST);
}
void CDwgViewer::OnMeasureArea() {
  StartTool(ID_MEASURE_AREA);
}
void CDwgViewer::OnPropertiesPick() {
  StartTool(ID_PROPERTIES_PICK);
}
void CDwgViewer::OnMarkUpPen() {
  StartTool(ID_MARKUP_PEN);
}
void CDwgViewer::OnMarkUpText() {
  StartTool(ID_MARKUP_TEXT);
}
void CDwgViewer::OnMarkUpDelete() {
  StartTool(ID_MARKUP_DELETE);
}
void CDwgViewer::OnMarkUpLine() {
  StartTool(ID_MARKUP_LINE);
}
void CDwgViewer::OnMarkUpRectangle() {
  StartTool(ID_MARKUP_RECTANGLE);
}

void CDwgViewer::OnUpdateToolCommand(CCmdUI* cmdUI) {
  const ToolCommand* tool = FindTool(cmdUI->m_nID);
  cmdUI->Enable(HelperView() != nullptr);
  cmdUI->SetCheck(tool && m_nMode == tool->mode);
}

// In model space, or without a database, this is the helper's view. In a layout it is the view of
// the active viewport, or the helper's view if that has none. Throws OdError when the viewport
// cannot be opened.
OdGsView* CDwgViewer::GetActiveGsView() const {
  OdGsView* view = HelperView();
  if (!view)
    return nullptr;
  const CDwgDoc* document = GetDocument();
  OdDbDatabase* database = document ? document->database() : nullptr;
  if (!database || database->getTILEMODE())
    return view;
  const OdDbObjectPtr viewport = database->activeViewportId().openObjectOrThrow(OdDb::kForRead);
  if (OdGsView* shown =
          OdDbAbstractViewportData::castChecked(viewport.get())->gsView(viewport.get()))
    return shown;
  return view;
}

// Used when another tool takes over: button states and the click count survive. ResetTool clears
// those as well. Neither changes m_nMode.
void CDwgViewer::CancelTool() {
  EndTool(false);
}

void CDwgViewer::ResetTool() {
  EndTool(true);
}

void CDwgViewer::EndTool(bool reset) {
  OdGsView* view = nullptr;
  try {
    // After a failure view stays null and the rest of the clean-up still runs, with just the
    // removals from the view left out.
    view = GetActiveGsView();
  } catch (const OdError&) {
  }
  if (m_bTrackerShown) {
    if (view)
      view->erase(&m_snapManager);
    m_bTrackerShown = 0;
  }
  m_areaPoints.clear();
  m_penPoints.clear();
  // Both branches take the tracker out of the view, release it and drop the snap reference.
  if (reset) {
    SetupTracker(false);
  } else if (!m_pTracker.isNull()) {
    if (view)
      m_pTracker->removeFromView(view);
    m_pTracker.release();
    m_pSnapReference = nullptr;
  }
  // An entity erased since its pick no longer opens: it is skipped and the rest goes on.
  for (const OdDbObjectId& id : m_pickedEntities) {
    if (const OdDbEntityPtr entity = OdDbEntity::cast(id.openObjectOrNull(OdDb::kForRead).get()))
      entity->highlight(false);
  }
  m_pickedEntities.clear();
  if (m_wndMarkEdit.m_hWnd) {
    // The edit window goes before the font is deleted, so the font is no longer in use by it.
    m_wndMarkEdit.DestroyWindow();
    if (reset)
      m_markFont.DeleteObject();
  }
  if (m_hWnd)
    Invalidate();
  if (reset) {
    m_bLButtonDown = 0;
    m_bMButtonDown = 0;
    m_bRButtonDown = 0;
    m_nClickCount = 0;
  }
  // The keyboard returns to the drawing, which the text edit may have held until now.
  if (m_hWnd)
    SetFocus();
}

// --- Trackers and snaps ---

void CDwgViewer::SetupTracker(bool show) {
  OdGsView* view = nullptr;
  try {
    view = GetActiveGsView();
  } catch (const OdError&) {
  }
  // Taken out first even when it is about to be shown, so repeated calls do not add the same
  // tracker twice.
  if (!m_pTracker.isNull() && view)
    m_pTracker->removeFromView(view);
  if (!show) {
    m_pTracker.release();
    m_pSnapReference = nullptr;
    return;
  }
  // An existing tracker is used again whatever the mode is now, so a change of tool has to release
  // the old one first, as CancelTool does.
  if (m_pTracker.isNull()) {
    switch (m_nMode) {
    case 9:
    case 14:
      // Trackers start at m_ptFirst, so the callers set and snap that point before they call
      // SetupTracker(true).
      m_pTracker = OdRxObjectImpl<RubberBand, OdEdPointTracker>::createObject(m_ptFirst);
      break;
    case 10:
      // Receives the address of the very array that AreaClick appends to and CompleteArea empties.
      m_pTracker = OdRxObjectImpl<PolygonSelectionTracker, OdEdPointTracker>::createObject(
          &m_areaPoints, m_ptFirst);
      break;
    case 12:
      m_pTracker = OdRxObjectImpl<PenSelectionTracker, OdEdPointTracker>::createObject(&m_penPoints,
                                                                                       m_ptFirst);
      break;
    // The rectangle mark-up, mode 15, takes this branch along with the remaining modes.
    default:
      m_pTracker = OdRxObjectImpl<RectFrame, OdEdPointTracker>::createObject(m_ptFirst);
      break;
    }
  }
  m_pSnapReference = nullptr;
  if (view)
    m_bTrackerShown = m_pTracker->addToView(view) != 0;
  // A tracker with an anchor point lends it to the snap search as the reference for the next
  // point. For other kinds the reference stays null.
  if (const OdSmartPtr<OdEdPointDefTracker> tracker = OdEdPointDefTracker::cast(m_pTracker.get())) {
    m_ptSnapReference = tracker->anchorPoint();
    m_pSnapReference = &m_ptSnapReference;
  }
}

// The point goes by reference into the snap search. False means that snapping is off, there is no
// view or nothing was found; the callers here go on with the point either way.
bool CDwgViewer::SnapToolPoint(OdGePoint3d& point, const OdGePoint3d* reference) {
  OdGsView* view = HelperView();
  if (!m_bObjectSnap || !view)
    return false;
  if (!m_snapManager.searchSnap(view, point, reference))
    return false;
  // The marker is drawn through a model that caches it, so the model must be told of the change or
  // it could keep showing the old marker.
  if (!m_pToolModel.isNull())
    m_pToolModel->onModified(&m_snapManager, static_cast<OdGiDrawable*>(nullptr));
  return true;
}

void CDwgViewer::ShowSnapMarker(OdGsView* view) {
  // Adding the snap manager a second time would need a second erase, and EndTool erases it once.
  if (m_bTrackerShown || !view || m_pLayoutHelper.isNull())
    return;
  // A device without models draws the markers uncached.
  m_pToolModel.release();
  try {
    m_pToolModel = OdGsModel::cast(m_pLayoutHelper->createModel().get());
  } catch (const OdError&) {
  }
  if (!m_pToolModel.isNull())
    m_pToolModel->setRenderType(2);
  view->add(&m_snapManager, m_pToolModel.get());
  m_bTrackerShown = 1;
}

// The dialog edits its own copies, so leaving it by anything but OK changes neither the switch nor
// the mask.
void CDwgViewer::OnSnapSettings() {
  CSnapSettings dialog(this);
  dialog.m_bEnable = m_bObjectSnap;
  dialog.m_nModeMask = m_snapManager.modeMask();
  if (dialog.DoModal() != IDOK)
    return;
  m_bObjectSnap = dialog.m_bEnable != 0;
  m_snapManager.setModeMask(dialog.m_nModeMask);
}

void CDwgViewer::OnUpdateSnapSettings(CCmdUI* cmdUI) {
  cmdUI->Enable(TRUE);
}

// --- Measuring ---

OdGeVector3d CDwgViewer::ComputeOutlineNormal(int count, const OdGePoint3d* points) {
  OdGeVector3d a;
  OdGeVector3d b;
  // Splits the outline into a fan of triangles from points[0]. Each cross product is twice a
  // triangle's area vector; those that agree with a gather there, the opposed ones in b.
  for (int i = 1; i < count - 1; ++i) {
    const OdGeVector3d c = (points[i + 1] - points[0]).crossProduct(points[i] - points[0]);
    if (c.dotProduct(a) >= 0.0)
      a += c;
    else
      b += c;
  }
  // The larger side wins when the outline folds back. The corners (0,0), (1,0), (1,1) give -z, so
  // a counterclockwise outline points away from the viewer.
  OdGeVector3d sum = a + b;
  if (!sum.isZeroLength())
    return sum.normalize();
  if (!b.isZeroLength())
    return b.normalize();
  // A zero vector: the points lie on one line or there are fewer than three. IsSimplePolygonWith
  // tests for this.
  return b;
}

bool CDwgViewer::IsSimplePolygonWith(const OdArray<OdGePoint3d>& points,
                                     const OdGePoint3d& candidate) {
  const int k = int(points.length());
  // Up to three corners, the candidate included, cannot make two separate edges cross.
  if (k < 3)
    return true;
  const OdGeVector3d normal = ComputeOutlineNormal(k, points.asArrayPtr());
  // Points on one line define no plane, so there is nothing to test and the candidate is accepted.
  if (std::fabs(normal.length()) <= 1e-10)
    return true;
  std::vector<OdGePoint3d> outline(points.begin(), points.end());
  outline.push_back(candidate);
  const int n = k + 1;
  OdGeVector3d xAxis;
  for (int i = 0; i + 1 < n; ++i) {
    OdGeVector3d edge = outline[i + 1] - outline[i];
    OdGeStatus status = kGeStatusOk;
    // Repeated points give an edge without length. The status reports that, and the search moves
    // on to the next edge for the x axis.
    edge.normalize(OdGeContext::tol, status);
    if (status == kGeStatusOk) {
      xAxis = edge;
      break;
    }
  }
  const OdGeVector3d yAxis = normal.crossProduct(xAxis).normal();
  std::vector<OdGePoint2d> flat;
  for (const OdGePoint3d& point : outline) {
    // Dot products with the two axes flatten the outline within its own plane, so the test also
    // works for outlines that are not parallel to XY.
    const OdGeVector3d v = point.asVector();
    flat.emplace_back(xAxis.dotProduct(v), yAxis.dotProduct(v));
  }
  const auto crosses = [&flat](int a0, int a1, int b0, int b1) {
    OdGePoint2d meeting;
    return OdGeLineSeg2d(flat[a0], flat[a1])
        .intersectWith(OdGeLineSeg2d(flat[b0], flat[b1]), meeting);
  };
  // Tests the edge from the last point to the candidate. The edge before it shares a corner and is
  // left out: with n = 4, edge 2-3 is tried against 0-1 alone.
  for (int i = 0; i <= n - 4; ++i)
    if (crosses(n - 2, n - 1, i, i + 1))
      return false;
  // Now the closing edge from the candidate to the start, without its two neighbours. Older edges
  // are not compared with each other, since AreaClick appends a point only after this test.
  for (int i = 1; i <= n - 3; ++i)
    if (crosses(0, n - 1, i, i + 1))
      return false;
  return true;
}

CString CDwgViewer::DistanceText(const OdGePoint3d& first, const OdGePoint3d& second) {
  CString text;
  // Measured in plan, without z: from (0, 0, 0) to (3, 4, 12) the distance is 5.
  text.Format(IDS_DISTANCE_RESULT, std::hypot(second.x - first.x, second.y - first.y));
  return text;
}

CString CDwgViewer::AreaText(const OdArray<OdGePoint3d>& points) {
  if (points.length() <= 2)
    return CString();
  // A closed lightweight polyline in memory, never added to the drawing.
  const OdDbPolylinePtr outline = OdDbPolyline::createObject();
  for (OdUInt32 i = 0; i < points.length(); ++i)
    outline->addVertexAt(i, OdGePoint2d(points[i].x, points[i].y), 0.0, -1.0, -1.0);
  // Closing adds the edge from the last point to the first: four corners of a square with side 10
  // give a perimeter of 40, where the open line would give 30.
  outline->setClosed(true);
  double area = 0.0;
  double endParam = 0.0;
  double perimeter = 0.0;
  outline->getArea(area);
  outline->getEndParam(endParam);
  outline->getDistAtParam(endParam, perimeter);
  CString text;
  text.Format(IDS_AREA_RESULT, area, perimeter);
  return text;
}

void CDwgViewer::ShowMeasureResult(const CString& text) {
  CLumdexApp* app = lumdexApp();
  if (app && app->mainFrame() && app->IsOutputPaneVisible())
    app->WriteOutputLine(text);
  else
    AfxMessageBox(text, MB_OK);
}

// The first click fixes the start and shows the tracker; the second removes it and carries out the
// mode's work. The count returns to 0 before that work, so the next click begins a new pair.
void CDwgViewer::TwoClickTool(CPoint point) {
  ++m_nClickCount;
  if (m_nClickCount != 2) {
    m_ptAnchor = m_ptLast = point;
    m_ptFirst = ToolPoint(point);
    SnapToolPoint(m_ptFirst, m_pSnapReference);
    SetupTracker(true);
    RedrawNow();
    return;
  }
  SetupTracker(false);
  m_nClickCount = 0;
  m_ptLast = point;
  m_ptSecond = ToolPoint(point);
  // No reference is passed, because SetupTracker(false) has just dropped it.
  SnapToolPoint(m_ptSecond, nullptr);
  CDwgDoc* document = GetDocument();
  OdDbDatabase* database = document ? document->database() : nullptr;
  switch (m_nMode) {
  case 8:
    // Mode 8 merely reports that the pick is over; its result stays in m_ptFirst and m_ptSecond.
    m_bPickDone = 1;
    break;
  case 9:
    ShowMeasureResult(DistanceText(m_ptFirst, m_ptSecond));
    break;
  case 14:
    if (database) {
      lumdex::app::AddLineMarkUp(database, m_ptFirst, m_ptSecond);
      RefreshAfterMarkUp();
    }
    break;
  case 15:
    if (database) {
      lumdex::app::AddRectangleMarkUp(database, m_ptFirst, m_ptSecond);
      RefreshAfterMarkUp();
    }
    break;
  default:
    break;
  }
  RedrawNow();
}

void CDwgViewer::AreaClick(CPoint point) {
  ++m_nClickCount;
  m_ptFirst = ToolPoint(point);
  SnapToolPoint(m_ptFirst, m_pSnapReference);
  if (m_nClickCount == 1)
    SetupTracker(true);
  else if (IsSimplePolygonWith(m_areaPoints, m_ptFirst))
    m_areaPoints.append(m_ptFirst);
  RedrawNow();
}

void CDwgViewer::CompleteArea() {
  if (!m_pTracker.isNull()) {
    if (OdGsView* view = GetActiveGsView())
      m_pTracker->removeFromView(view);
    m_pTracker.release();
  }
  m_pSnapReference = nullptr;
  m_nClickCount = 0;
  // The text is made before the points are cleared. With two points or fewer it is empty and no
  // result is shown.
  const CString text = AreaText(m_areaPoints);
  if (!text.IsEmpty())
    ShowMeasureResult(text);
  m_areaPoints.clear();
}

void CDwgViewer::PropertiesPick(CPoint point) {
  const OdGePoint3d world = ToolPoint(point);
  const OdDbSelectionSetPtr picked =
      OdDbSelectionSet::select(ActiveViewportObjectId(), 1, &world, OdDbVisualSelection::kPoint);
  const OdDbObjectIdArray ids = picked->objectIdArray();
  if (ids.isEmpty())
    return;
  const OdDbEntityPtr entity = OdDbEntity::cast(ids[0].openObjectOrNull(OdDb::kForRead).get());
  if (entity.isNull())
    return;
  entity->highlight(true);
  RedrawNow();
  CLumdexApp* app = lumdexApp();
  if (CMainFrame* frame = app ? app->mainFrame() : nullptr) {
    if (frame->m_wndProperties.m_hWnd)
      frame->ShowPane(&frame->m_wndProperties, TRUE, FALSE, TRUE);
    frame->m_wndProperties.ShowEntityProperties(entity.get());
  }
  // Remembered so that EndTool can take the highlight off again. Picks add up until then.
  m_pickedEntities.append(ids[0]);
  SetFocus();
}

// --- Render modes ---

void CDwgViewer::OnRenderMode(UINT command) {
  OdGsView* view = HelperView();
  const int mode = RenderModeOf(command);
  if (!view || view->mode() == mode)
    return;
  view->setMode(mode);
  // The view may refuse a mode, so it is asked again; after a refusal there is nothing to redraw.
  if (view->mode() != mode)
    return;
  CLumdexApp* app = lumdexApp();
  if (app)
    app->ShowStatusTextById(IDS_DRAWING_GRAPHICS);
  // The status text stands while this call paints and is cleared afterwards, which works because
  // RedrawNow returns only once the painting is done.
  RedrawNow();
  if (app)
    app->ShowStatusText(u"");
}

void CDwgViewer::OnUpdateRenderMode(CCmdUI* cmdUI) {
  OdGsView* view = HelperView();
  const CLumdexApp* app = lumdexApp();
  cmdUI->Enable(view && app && app->m_strDisplayDevice == OdString(u"WinDirectX.txv"));
  cmdUI->SetCheck(view && view->mode() == RenderModeOf(cmdUI->m_nID));
}
