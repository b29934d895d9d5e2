// The drawing view's mouse and key routing by tool mode, and the conversions of a client pixel to
// a world point and onto the active viewport's UCS plane.

#include "app/drawing/DwgViewer.h"

#include "app/drawing/DwgDoc.h"
#include "app/resources/Resource.h"
#include "app/shell/LumdexApp.h"
#include "app/shell/MainFrm.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdAbstractViewPE.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGsView.h"
#include "runtime/objects/OdError.h"

namespace {

// A frame drawn by inverting one-pixel strips along its edges: drawing it twice erases it.
void InvertFrame(CDC* dc, CPoint a, CPoint b) {
  // Sorts the corners, so a drag up or to the left gives the same frame as one down and to the
  // right. The strips of a frame with some width and height share no pixel, since one inverted
  // twice would look untouched: from (10,10) to (14,13) the side strips cover just y 11 and 12.
  const CRect frame(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
  dc->PatBlt(frame.left, frame.top, frame.Width(), 1, DSTINVERT);
  dc->PatBlt(frame.left, frame.bottom, frame.Width() + 1, 1, DSTINVERT);
  dc->PatBlt(frame.left, frame.top + 1, 1, frame.Height() - 1, DSTINVERT);
  dc->PatBlt(frame.right, frame.top + 1, 1, frame.Height() - 1, DSTINVERT);
}

// The modes whose tool follows the cursor with no button held. OnLButtonUp sends 10 to AreaClick
// and the other four to TwoClickTool.
bool IsPointToolMode(int mode) {
  return mode == 8 || mode == 9 || mode == 10 || mode == 14 || mode == 15;
}

} // namespace

// Undoes screen and projection to reach eye space, flattens the depth there, then goes on to world
// space. With no view the pixel comes back unconverted, as (x, y, 0).
OdGePoint3d CDwgViewer::ClientToWorld(int x, int y) const {
  OdGePoint3d point(x, y, 0.0);
  OdGsView* view = HelperView();
  if (!view)
    return point;
  // In perspective the inverse divides by a value that depends on depth, so z has to be set before
  // the transform.
  if (view->isPerspective())
    point.z = view->projectionMatrix()(2, 3);
  point.transformBy((view->screenMatrix() * view->projectionMatrix()).inverse());
  // A pixel fixes no depth. Zero puts the point on the eye-space plane z = 0, and this must come
  // before eyeToWorld, after which z no longer means depth.
  point.z = 0.0;
  point.transformBy(OdAbstractViewPE::castChecked(view)->eyeToWorld(view));
  return point;
}

OdDbObjectId CDwgViewer::ActiveViewportObjectId() const {
  OdGsView* view = HelperView();
  if (!view)
    return OdDbObjectId();
  OdGsClientViewInfo info;
  view->clientViewInfo(info);
  return OdDbObjectId(info.viewportObjectId);
}

// Moves the point along the view direction, not square to the plane, so that in a parallel view it
// stays under the same pixel. Without a view or viewport data the point is left as it was.
void CDwgViewer::ProjectToUcsPlane(OdGePoint3d& point) const {
  OdGsView* view = HelperView();
  if (!view)
    return;
  const OdGeVector3d direction = OdAbstractViewPE::castChecked(view)->direction(view);
  const OdDbObjectPtr viewport = ActiveViewportObjectId().openObjectOrNull(OdDb::kForRead);
  const OdSmartPtr<OdDbAbstractViewportData> data = OdDbAbstractViewportData::cast(viewport.get());
  if (data.isNull())
    return;
  OdGePoint3d origin;
  OdGeVector3d xAxis;
  OdGeVector3d yAxis;
  data->getUcs(viewport.get(), origin, xAxis, yAxis);
  // A view direction lying in the plane meets it nowhere: the point stays.
  OdGePoint3d meeting;
  if (OdGePlane(origin, xAxis, yAxis).intersectWith(point, direction, meeting))
    point = meeting;
}

// TILEMODE is on in the model tab, and there the point is dropped onto the UCS plane. In a paper
// layout it stays as ClientToWorld gave it.
OdGePoint3d CDwgViewer::ToolPoint(CPoint point) const {
  OdGePoint3d world = ClientToWorld(point.x, point.y);
  const CDwgDoc* document = GetDocument();
  if (document && document->database() && document->database()->getTILEMODE())
    ProjectToUcsPlane(world);
  return world;
}

// A held button decides first, in the order left, middle, right; the point tools follow the cursor
// when none is down. DefaultInput runs at the end even when the engine threw.
void CDwgViewer::OnMouseMove(UINT flags, CPoint point) {
  RelayInput(WM_MOUSEMOVE, flags, point, 0);
  if (m_hViewCursor)
    ::SetCursor(m_hViewCursor);
  OdGsView* view = HelperView();
  if (view) {
    try {
      // Asks for a paint just when one of the two views is missing or no longer valid.
      const auto repaint = [this, view] {
        OdGsView* toolView = GetActiveGsView();
        if (!view->isValid() || !toolView || !toolView->isValid())
          Invalidate();
      };
      if (m_bLButtonDown) {
        if (m_nMode == 1) {
          // PanByPixels takes the vertical distance first. The anchor moves along with the last
          // point, so the pan in OnLButtonUp adds what is left since the last move: dragging from
          // x 100 to 130 and releasing at 135 pans 30, then 5.
          PanByPixels(point.y - m_ptLast.y, point.x - m_ptLast.x);
          m_ptAnchor = m_ptLast = point;
          Invalidate();
        } else if (m_nMode == 6) {
          if (point != m_ptLast) {
            if (CDC* dc = GetDC()) {
              // The first call takes away the frame of the previous move, the second draws the new
              // one. m_ptLast must therefore stay the corner last drawn, and the anchor the point
              // of the press.
              InvertFrame(dc, m_ptAnchor, m_ptLast);
              InvertFrame(dc, m_ptAnchor, point);
              ReleaseDC(dc);
            }
            m_ptLast = point;
          }
        } else if (m_nMode == 12) {
          // Pen points go onto the UCS plane whatever TILEMODE says, unlike those of ToolPoint.
          // PenStroke makes the mark-up from them on release.
          OdGePoint3d pen = ClientToWorld(point.x, point.y);
          ProjectToUcsPlane(pen);
          if (!m_pTracker.isNull())
            m_penPoints.append(pen);
          repaint();
        }
      } else if (m_bMButtonDown) {
        PanByPixels(point.y - m_ptLast.y, point.x - m_ptLast.x);
        m_ptAnchor = m_ptLast = point;
        Invalidate();
      } else if (m_bRButtonDown) {
        // Each pixel counts for a hundredth: 50 pixels upwards give 0.5 as the first argument.
        view->orbit((m_ptLast.y - point.y) * (1.0 / 100.0), (m_ptLast.x - point.x) * (1.0 / 100.0));
        // Compared before m_ptLast is overwritten, so a right click without movement does not
        // count as an orbit.
        if (point != m_ptLast)
          m_bRightDragOrbited = true;
        m_ptAnchor = m_ptLast = point;
        Invalidate();
      } else if (IsPointToolMode(m_nMode)) {
        OdGePoint3d cursor = ClientToWorld(point.x, point.y);
        ProjectToUcsPlane(cursor);
        // Snapping comes after the projection and before the tracker, which is thus given the
        // snapped point.
        SnapToolPoint(cursor, m_pSnapReference);
        if (!m_pTracker.isNull())
          m_pTracker->trackPoint(cursor);
        repaint();
      }
    } catch (const OdError&) {
      // A point the engine cannot take changes nothing.
    }
  }
  DefaultInput();
}

void CDwgViewer::OnLButtonDown(UINT flags, CPoint point) {
  RelayInput(WM_LBUTTONDOWN, flags, point, 0);
  m_bLButtonDown = 1;
  // Capture keeps the moves and the release coming here when the drag leaves the window.
  SetCapture();
  try {
    if (m_nMode == 12 && HelperView()) {
      m_ptFirst = ClientToWorld(point.x, point.y);
      CRect client;
      GetClientRect(&client);
      // The pen's anchor is the middle of the client area above the tab bar. Setting it also takes
      // it off (-1, -1), at which OnLButtonUp would return before PenStroke.
      m_ptAnchor = CPoint((client.left + client.right) / 2,
                          (client.top + client.bottom - kTabBarHeight) / 2);
      SetupTracker(true);
    } else if (m_nMode == 13 && HelperView()) {
      StartMarkText(point);
    } else {
      m_ptAnchor = m_ptLast = point;
    }
    if (m_bShowCoordinates == 1 && HelperView()) {
      m_ptLast = point;
      const OdGePoint3d world = ToolPoint(point);
      CString text;
      text.Format(IDS_COORDINATES, world.x, world.y);
      if (CLumdexApp* app = lumdexApp())
        app->ShowStatusText2(text);
    }
  } catch (const OdError&) {
  }
  DefaultInput();
}

void CDwgViewer::OnLButtonUp(UINT flags, CPoint point) {
  RelayInput(WM_LBUTTONUP, flags, point, 0);
  // No button went down in this view since it was made (the release of the double click that
  // opened it): nothing at all.
  if (m_ptAnchor == CPoint(-1, -1))
    return;
  ReleaseCapture();
  if (HelperView()) {
    try {
      switch (m_nMode) {
      case 1:
        // Guards against a release whose press this view did not see, which would pan from an old
        // anchor.
        if (m_bLButtonDown)
          PanByPixels(point.y - m_ptAnchor.y, point.x - m_ptAnchor.x);
        RedrawNow();
        break;
      case 6:
        // Moves in this mode change m_ptLast alone, so the anchor is still the corner where the
        // press was. The redraw then clears away the inverted frame.
        if (m_bLButtonDown)
          ZoomToWindow(m_ptAnchor.x, m_ptAnchor.y, point.x, point.y);
        RedrawNow();
        break;
      case 8:
      case 9:
      case 14:
      case 15:
        TwoClickTool(point);
        break;
      case 10:
        AreaClick(point);
        break;
      case 11:
        PropertiesPick(point);
        break;
      case 12:
        PenStroke();
        break;
      case 16:
        DeletePick(point);
        break;
      default:
        break;
      }
    } catch (const OdError&) {
    }
  }
  // Cleared after the switch, because the pan and zoom cases still read it.
  m_bLButtonDown = 0;
  DefaultInput();
}

void CDwgViewer::OnRButtonUp(UINT flags, CPoint point) {
  RelayInput(WM_RBUTTONUP, flags, point, 0);
  m_bLButtonDown = 0;
  m_bRButtonDown = 0;
  // In the area mode left releases go to AreaClick and the right release completes the area.
  if (m_nMode == 10 && HelperView()) {
    try {
      CompleteArea();
    } catch (const OdError&) {
    }
  }
  // The default processing sends the context menu's message.
  DefaultInput();
  // Reset after the default processing, so code handling the context menu's message can still tell
  // an orbit from a plain click.
  m_bRightDragOrbited = false;
}

void CDwgViewer::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  CLumdexApp* app = lumdexApp();
  CMainFrame* frame = app ? app->mainFrame() : nullptr;
  if (frame) {
    UINT command = 0;
    switch (key) {
    case VK_PRIOR:
    case VK_LEFT:
      command = ID_FILE_PREV;
      break;
    case VK_NEXT:
    case VK_RIGHT:
      command = ID_FILE_NEXT;
      break;
    case VK_HOME:
      command = ID_FILE_FIRST;
      break;
    case VK_END:
      command = ID_FILE_LAST;
      break;
    case VK_F2:
      // F2 is handled here and leaves command at 0, so nothing is sent to the frame.
      OnSnapSettings();
      break;
    default:
      break;
    }
    // SendMessage returns once the frame has dealt with the command, so Default runs after it.
    if (command)
      frame->SendMessage(WM_COMMAND, command, 0);
  }
  (void)repeat;
  (void)flags;
  Default();
}

void CDwgViewer::OnChar(UINT character, UINT, UINT) {
  CLumdexApp* app = lumdexApp();
  if (CMainFrame* frame = app ? app->mainFrame() : nullptr) {
    // Typing over the drawing goes to the output window's input line. The focus moves first and
    // the character is then sent on, so the first letter typed is not lost.
    CWnd& input = frame->m_wndOutput.m_wndInput;
    if (input.m_hWnd) {
      input.SetFocus();
      input.SendMessage(WM_CHAR, character, 1);
    }
  }
  Default();
}
