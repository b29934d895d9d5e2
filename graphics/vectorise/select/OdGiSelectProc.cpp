/*
 * Tests eye-space primitives in x and y against a set of selection points and turns contacts into
 * reports to a reactor. The entry points first try to settle a primitive whole, then break it into
 * segments, triangles or lines that end in polylineOut, triangleOut and testLine. Contacts pass
 * through markHit, which in touch modes reports at once and in window modes flags the drawable as
 * disqualified; finishDrawable later reads those flags. When sorting by depth, recordHit copies
 * the drawable path and its nearest depth instead, and the end-of-selection call reports the
 * copies. Points and mode must be set before geometry arrives, and finishDrawable must follow each
 * drawable.
 */
#include "graphics/vectorise/select/OdGiSelectProc.h"

#include "geometry/entities/OdGeBoundBlock3d.h"
#include "geometry/polygon/OdGePolygon.h"
#include "geometry/values/OdGeExtents3d.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGsSelectionReactor.h"
#include "graphics/vectorise/OdGsView.h"
#include "graphics/vectorise/conveyor/OdGiConveyorContext.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include <algorithm>
#include <cmath>

OD_RX_DEFINE_CLASS(OdGiSelectProc, OdGiConveyorNode, OdGiSelectProcImpl::pseudoConstructor)

namespace {

// A distance in drawing units. Where a test works on a line parameter or a cross product, it is
// divided or multiplied by the lengths involved, so that it still means the same distance or
// angle.
constexpr double kTol = 1e-10;
// Tested as a bit of the reactor's answer when reporting, but compared with the whole answer in
// the probe made by set.
constexpr OdUInt32 kNotImplemented = 0x80000000u;

using Flags = OdGiDrawableDesc::SelectionFlags;

double cross(const OdGeVector2d& a, const OdGeVector2d& b) {
  return a.x * b.y - a.y * b.x;
}

OdGePoint2d flat(const OdGePoint3d& point) {
  return OdGePoint2d(point.x, point.y);
}

// The point lies on the segment a-b within the tolerance.
bool onSegment(const OdGePoint2d& point, const OdGePoint2d& a, const OdGePoint2d& b) {
  const OdGeVector2d ab = b - a;
  const double length = ab.length();
  if (length <= kTol)
    return point.distanceTo(a) <= kTol;
  // The projection is divided by the length once, so it is a distance from a and can be compared
  // with the tolerance directly.
  const double along = (point - a).dotProduct(ab) / length;
  if (along < -kTol || along > length + kTol)
    return false;
  return std::fabs(cross(ab, point - a)) / length <= kTol;
}

// Where two segments meet in one point, within the tolerance. A degenerate segment meets the
// other where it lies on it; parallel segments meet nowhere.
bool intersectSegments(const OdGePoint2d& p1, const OdGePoint2d& p2, const OdGePoint2d& q1,
                       const OdGePoint2d& q2, OdGePoint2d& at) {
  const OdGeVector2d d1 = p2 - p1;
  const OdGeVector2d d2 = q2 - q1;
  const double l1 = d1.length();
  const double l2 = d2.length();
  // Zero-length segments are handled before the division below. If both are points, onSegment
  // falls back to their distance.
  if (l2 <= kTol) {
    at = q1;
    return onSegment(q1, p1, p2);
  }
  if (l1 <= kTol) {
    at = p1;
    return onSegment(p1, q1, q2);
  }
  const double denominator = cross(d1, d2);
  // The cross product is l1·l2·sin of the angle, so this compares the sine with the tolerance,
  // whatever the lengths. Collinear overlaps also end here; polylineOut tests for them separately.
  if (std::fabs(denominator) <= kTol * l1 * l2)
    return false;
  const OdGeVector2d w = q1 - p1;
  const double t = cross(w, d2) / denominator;
  const double u = cross(w, d1) / denominator;
  // The tolerance becomes a parameter by dividing by the length, so either end may be overshot by
  // 1e-10 units. For (0,0)-(10,0) and (4,-2)-(4,2) the denominator is 40, t = 16/40 = 0.4 and u =
  // 20/40 = 0.5, which gives the point (4,0).
  if (t < -kTol / l1 || t > 1.0 + kTol / l1 || u < -kTol / l2 || u > 1.0 + kTol / l2)
    return false;
  at = p1 + d1 * t;
  return true;
}

// Where the line (or ray, t >= 0) base + t·direction meets the segment; t is returned.
bool intersectLine(const OdGePoint2d& base, const OdGeVector2d& direction, bool ray,
                   const OdGePoint2d& q1, const OdGePoint2d& q2, double& t) {
  // A direction that vanishes in x and y, such as a line seen end on, meets nothing.
  const double length = direction.length();
  if (length <= kTol)
    return false;
  const OdGeVector2d d2 = q2 - q1;
  const double l2 = d2.length();
  // A single pick point arrives as an edge of zero length. It is hit when its distance from the
  // line is within the tolerance, and t is the foot of its perpendicular.
  if (l2 <= kTol) {
    t = (q1 - base).dotProduct(direction) / (length * length);
    return (!ray || t >= -kTol / length) && std::fabs(cross(direction, q1 - base)) / length <= kTol;
  }
  const double denominator = cross(direction, d2);
  if (std::fabs(denominator) <= kTol * length * l2)
    return false;
  const OdGeVector2d w = q1 - base;
  t = cross(w, d2) / denominator;
  const double u = cross(w, direction) / denominator;
  if (u < -kTol / l2 || u > 1.0 + kTol / l2)
    return false;
  return !ray || t >= -kTol / length;
}

// The selection edges in order: consecutive points, then the closing edge unless open. One
// point gives the edge from the point to itself.
template <class OnEdge>
void forEachEdge(const OdGePoint2d* points, OdUInt32 count, bool open, OnEdge&& onEdge) {
  if (count == 0)
    return;
  // The callback returns false to stop the walk. A single point gives no edge here, so with an
  // open selection it gives none at all.
  for (OdUInt32 k = 1; k < count; ++k)
    if (!onEdge(points[k - 1], points[k]))
      return;
  if (!open)
    onEdge(points[count - 1], points[0]);
}

// A path node over a descriptor with a marker of its own.
class DescPathNode : public OdGiPathNode {
public:
  DescPathNode(const OdGiDrawableDesc& desc, OdGsMarker marker) : m_desc(desc), m_marker(marker) {}
  const OdGiPathNode* parent() const override { return nullptr; }
  OdDbStub* persistentDrawableId() const override { return m_desc.m_persistId; }
  const OdGiDrawable* transientDrawable() const override {
    return m_desc.m_persistId ? nullptr : m_desc.m_pDrawable;
  }
  OdGsMarker selectionMarker() const override { return m_marker; }

private:
  // Held by reference: the descriptor must outlive the node, which is why these nodes live on the
  // stack around one report.
  const OdGiDrawableDesc& m_desc;
  OdGsMarker m_marker;
};

bool sameLevel(const OdGiDrawableDesc& a, const OdGiDrawableDesc& b) {
  return a.m_persistId == b.m_persistId && a.m_pDrawable == b.m_pDrawable;
}

} // namespace

const OdGiPathNode* OdGiSelectProcImpl::PathSaverElement::parent() const {
  // Every parent link in the saved tree is written by recordHit and points to another
  // PathSaverElement or is null, so the downcast holds. Live descriptors must not be linked in
  // here.
  return static_cast<const PathSaverElement*>(m_pParent);
}

OdGiSelectProcImpl::OdGiSelectProcImpl() = default;
OdGiSelectProcImpl::~OdGiSelectProcImpl() = default;

OdRxObjectPtr OdGiSelectProcImpl::pseudoConstructor() {
  return OdRxObjectPtr(
      static_cast<OdGiSelectProc*>(new OdRxObjectImpl<OdGiSelectProcImpl, OdGiSelectProcImpl>()),
      kOdRxObjAttach);
}

// --- context ---

const OdGiDrawableDesc& OdGiSelectProcImpl::currentDesc() const {
  const OdGiDrawableDesc* desc =
      OdGiGeometrySimplifier::OdGiGeometrySimplifier::m_pDrawCtx
          ? OdGiGeometrySimplifier::OdGiGeometrySimplifier::m_pDrawCtx->currentDrawableDesc()
          : nullptr;
  return desc ? *desc : m_noDesc;
}

const OdGiViewport& OdGiSelectProcImpl::activeViewport() const {
  const OdGiViewport* viewport =
      OdGiGeometrySimplifier::OdGiGeometrySimplifier::m_pDrawCtx
          ? OdGiGeometrySimplifier::OdGiGeometrySimplifier::m_pDrawCtx->giViewport()
          : nullptr;
  return viewport ? *viewport : m_tmpViewport;
}

OdGsMarker OdGiSelectProcImpl::currentMarker() const {
  const OdGiPathNode* path =
      OdGiGeometrySimplifier::OdGiGeometrySimplifier::m_pDrawCtx
          ? OdGiGeometrySimplifier::OdGiGeometrySimplifier::m_pDrawCtx->currentDrawablePath()
          : nullptr;
  return path ? path->selectionMarker() : -1;
}

OdInt32 OdGiSelectProcImpl::viewRenderMode() const {
  const OdGsView* view = OdGiGeometrySimplifier::OdGiGeometrySimplifier::m_pDrawCtx
                             ? OdGiGeometrySimplifier::OdGiGeometrySimplifier::m_pDrawCtx->gsView()
                             : nullptr;
  return view ? view->mode() : 0;
}

void OdGiSelectProcImpl::setReached() const {
  // Two bits with different lifetimes: kReachedNow is cleared after each part of a drawable, while
  // kReached stays until the whole drawable is finished.
  currentDesc().m_nSelectionFlags |= Flags::kReached | Flags::kReachedNow;
}

// --- set up ---

bool OdGiSelectProcImpl::set(const OdGePoint2d* points, OdInt32 count, OdInt32 mode,
                             OdGsSelectionReactor* reactor) {
  // Checked before any member changes, so a throw leaves the previous selection intact. A negative
  // count is taken as no points.
  if (count > 0 && !points)
    throw OdError(eInvalidInput);
  if (count < 0)
    count = 0;
  m_mode = mode;
  m_pReactor = reactor;
  m_points.clear();
  m_rectangle = false;
  m_sortByDepth = false;
  // Depth sorting is kept as crossing mode plus a flag, so the tests below need to know crossing
  // mode alone. Without a context the view is unknown; the flag is then set provisionally and
  // setDrawContext decides.
  if (mode == kCrossingSortedByDepth) {
    m_mode = kCrossing;
    if (!OdGiGeometrySimplifier::OdGiGeometrySimplifier::m_pDrawCtx || viewRenderMode() != 0) {
      m_sortByDepth = true;
      clearSortedHits();
    }
  }
  // Two corners are expanded to a closed outline. (5,1) and (2,4) give (5,1), (5,4), (2,4), (2,1)
  // with extents (2,1) to (5,4), so the corners may come in either order.
  if (count == 2 && m_mode < kFence) {
    const OdGePoint2d& a = points[0];
    const OdGePoint2d& b = points[1];
    m_points.append(OdGePoint2d(a.x, a.y));
    m_points.append(OdGePoint2d(a.x, b.y));
    m_points.append(OdGePoint2d(b.x, b.y));
    m_points.append(OdGePoint2d(b.x, a.y));
    m_extents = OdGeExtents2d();
    m_extents.addPoint(a);
    m_extents.addPoint(b);
    m_rectangle = true;
  } else {
    // For other shapes the extents serve as a quick rejection; being inside them proves nothing,
    // so m_rectangle stays false.
    m_extents = OdGeExtents2d();
    for (OdInt32 i = 0; i < count; ++i) {
      m_points.append(points[i]);
      m_extents.addPoint(points[i]);
    }
  }

  // The probe: does the reactor answer the path form?
  m_pathReports = false;
  if (m_pReactor) {
    // The reactor sees a report with an empty descriptor and marker -1 here, before any geometry,
    // and has to accept it. A reactor that throws is taken to support the path form.
    const OdGiDrawableDesc probeDesc;
    const DescPathNode probe(probeDesc, -1);
    try {
      m_pathReports = m_pReactor->reportPath(probe, activeViewport()) != kNotImplemented;
    } catch (...) {
      m_pathReports = true;
    }
  }
  return m_pathReports;
}

void OdGiSelectProcImpl::get(Point2dArray& points, OdInt32& mode) const {
  points = m_points;
  // Returns the mode in effect: if sorting was requested but dropped for the view, this gives
  // plain crossing.
  mode = m_sortByDepth ? OdInt32(kCrossingSortedByDepth) : m_mode;
}

void OdGiSelectProcImpl::setDeviation(const OdGiDeviation* deviation) {
  OdGiGeometrySimplifier::setDeviation(deviation);
}

void OdGiSelectProcImpl::setDeviation(const OdGeDoubleArray& deviations) {
  OdGiGeometrySimplifier::setDeviation(deviations);
}

void OdGiSelectProcImpl::setDrawContext(OdGiConveyorContext* drawContext) {
  OdGiConveyorNodeImpl::setDrawContext(drawContext);
  OdGiGeometrySimplifier::setDrawContext(drawContext);
  // Reads the simplifier's context, so it must come after the call above. A null context or one
  // without a view counts as mode 0 and ends sorting too.
  const OdInt32 viewMode = viewRenderMode();
  if (viewMode == 0)
    m_sortByDepth = false;
  // Value 1 makes shellProc test text shells by their wires. textProc lowers the value to 0 for
  // the duration of a quick text.
  m_renderMode = viewMode >= 2 ? 3 : 1;
}

// --- hits ---

OdUInt32 OdGiSelectProcImpl::reportCurrent() {
  if (!m_pReactor)
    return 0;
  const OdGiDrawableDesc& desc = currentDesc();
  const OdGiPathNode* path =
      OdGiGeometrySimplifier::OdGiGeometrySimplifier::m_pDrawCtx
          ? OdGiGeometrySimplifier::OdGiGeometrySimplifier::m_pDrawCtx->currentDrawablePath()
          : nullptr;
  const DescPathNode fallback(desc, currentMarker());
  const OdUInt32 answer = m_pReactor->reportPath(path ? *path : fallback, activeViewport());
  if (answer & kNotImplemented) {
    m_pReactor->reportDrawable(desc);
    return kNotImplemented;
  }
  // The stop request is stored in the descriptor; unlike in markHit, a kSelected answer is not.
  if (answer & OdGsSelectionReactor::kBreak)
    desc.m_nSelectionFlags |= Flags::kStopSelection;
  return answer;
}

void OdGiSelectProcImpl::markHit() {
  // Counted before any early return, so triangleOut can tell that the outline hit even when
  // nothing is reported. While sorting, this is all that happens and the caller adds recordHit.
  ++m_hitCount;
  if (m_sortByDepth)
    return;
  const OdGiDrawableDesc& desc = currentDesc();
  // In window modes a hit means that a part lies outside. kWindowHit disqualifies the current part
  // and kHit the whole drawable; the reactor is not called.
  if (isWindowMode()) {
    desc.m_nSelectionFlags |= Flags::kHit | Flags::kWindowHit;
    // Without path reports the parts are not told apart, so one part outside is enough. kSelected
    // then serves as a shortcut that makes polylineOut and testLine skip the remaining geometry.
    if (!m_pathReports && !(desc.m_nDrawableFlags & 0x6))
      desc.m_nSelectionFlags |= Flags::kSelected;
    return;
  }
  if (!m_pReactor)
    return;
  const OdGiPathNode* path =
      OdGiGeometrySimplifier::OdGiGeometrySimplifier::m_pDrawCtx
          ? OdGiGeometrySimplifier::OdGiGeometrySimplifier::m_pDrawCtx->currentDrawablePath()
          : nullptr;
  const DescPathNode fallback(desc, currentMarker());
  const OdUInt32 answer = m_pReactor->reportPath(path ? *path : fallback, activeViewport());
  if (answer & kNotImplemented) {
    m_pReactor->reportDrawable(desc);
    return;
  }
  // Once set, later primitives of this drawable return early and do not report again.
  if (answer & OdGsSelectionReactor::kSelected)
    desc.m_nSelectionFlags |= Flags::kSelected;
  if (answer & OdGsSelectionReactor::kBreak)
    desc.m_nSelectionFlags |= Flags::kStopSelection;
}

void OdGiSelectProcImpl::recordHit(const OdGePoint3d& point) {
  const OdGsMarker marker = currentMarker();
  const OdGiDrawableDesc& desc = currentDesc();
  // Consecutive hits on the same path and marker merge into one that keeps the smallest depth:
  // depths 5, 3 and 7 become one hit at 3. The pending path is a copy, so levels are compared by
  // content, and both chains must end together.
  if (m_pendingHit.path && m_pendingHit.marker == marker) {
    const OdGiDrawableDesc* a = m_pendingHit.path;
    const OdGiDrawableDesc* b = &desc;
    while (a && b && sameLevel(*a, *b)) {
      a = a->m_pParent;
      b = b->m_pParent;
    }
    if (!a && !b) {
      m_pendingHit.depth = std::min(m_pendingHit.depth, point.z);
      return;
    }
  }
  if (m_pendingHit.path)
    m_hits.push_back(m_pendingHit);
  m_pendingHit = Hit();

  // The descriptors link from leaf to root, but the saved tree is searched from the root down,
  // hence the list walked in reverse. Levels already saved are reused, so hits under one parent
  // share its element and its flags.
  std::vector<const OdGiDrawableDesc*> chain;
  for (const OdGiDrawableDesc* level = &desc; level; level = level->m_pParent)
    chain.push_back(level);
  PathSaverElement* element = &m_pathRoot;
  for (auto level = chain.rbegin(); level != chain.rend(); ++level) {
    PathSaverElement* found = nullptr;
    for (const auto& child : element->m_children)
      if (sameLevel(*child, **level)) {
        found = child.get();
        break;
      }
    if (!found) {
      auto copy = std::make_unique<PathSaverElement>();
      // Top levels get a null parent, so m_pathRoot serves as a container and does not show up in
      // a reported path.
      copy->m_pParent = element == &m_pathRoot ? nullptr : element;
      copy->m_persistId = (*level)->m_persistId;
      copy->m_pDrawable = (*level)->m_pDrawable;
      copy->m_nDrawableFlags = (*level)->m_nDrawableFlags;
      copy->m_nSelectionFlags = (*level)->m_nSelectionFlags;
      found = copy.get();
      // The elements are owned through pointers, so their addresses survive growth of the vector.
      // Hits and child elements rely on that.
      element->m_children.push_back(std::move(copy));
    }
    element = found;
  }
  m_pendingHit = Hit{element, marker, point.z};
}

void OdGiSelectProcImpl::clearSortedHits() {
  // This frees the elements that m_hits and m_pendingHit point to, so the three are cleared
  // together.
  m_pathRoot.m_children.clear();
  m_hits.clear();
  m_pendingHit = Hit();
}

void OdGiSelectProcImpl::flushSortedHits() {
  // The last hit is still pending, since recordHit stores a hit when the next different one
  // arrives.
  if (m_pendingHit.path)
    m_hits.push_back(m_pendingHit);
  m_pendingHit = Hit();
  // Stable, so hits of equal depth are reported in the order they were drawn.
  std::stable_sort(m_hits.begin(), m_hits.end(),
                   [](const Hit& a, const Hit& b) { return a.depth < b.depth; });
  auto chainHas = [](const PathSaverElement* element, OdUInt32 bits) {
    for (const OdGiDrawableDesc* level = element; level; level = level->m_pParent)
      if (level->m_nSelectionFlags & bits)
        return true;
    return false;
  };
  for (const Hit& hit : m_hits) {
    if (!m_pReactor)
      break;
    // A path may have several hits, at other markers or after an interruption. Once it or a level
    // above it is selected, the deeper ones are dropped.
    if (chainHas(hit.path, Flags::kSelected))
      continue;
    // Hits with different markers can share one element, so the marker is written just before the
    // report.
    hit.path->m_marker = hit.marker;
    const OdUInt32 answer = m_pReactor->reportPath(*hit.path, activeViewport());
    if (answer & kNotImplemented) {
      m_pReactor->reportDrawable(*hit.path);
      // The descriptor form gives no answer bits to read, so a stop request is looked for in the
      // flags of the saved chain.
      if (chainHas(hit.path, Flags::kStopSelection))
        break;
      continue;
    }
    if (answer & OdGsSelectionReactor::kSelected)
      hit.path->m_nSelectionFlags |= Flags::kSelected;
    if (answer & OdGsSelectionReactor::kBreak)
      break;
  }
  clearSortedHits();
}

void OdGiSelectProcImpl::finishDrawable(OdUInt32 flags) {
  // While sorting, the end of a single drawable does nothing; reports wait until all depths are
  // known.
  if (m_sortByDepth) {
    if (flags & kEndOfSelection)
      flushSortedHits();
    return;
  }
  if (flags & kEndOfSelection)
    return;
  const OdGiDrawableDesc& desc = currentDesc();
  if (&desc == &m_noDesc)
    return;
  OdUInt32& word = desc.m_nSelectionFlags;
  // Read before the reports below, and raised for kReportAlways, so it also decides what the
  // parents inherit at the end.
  bool hit = (word & Flags::kHit) != 0;
  if ((word & Flags::kSelected) && (desc.m_nDrawableFlags & 0x6))
    return;
  if (word & Flags::kReportAlways) {
    reportCurrent();
    hit = true;
  }
  // A part has ended. In window modes it is reported if it drew something and none of it was
  // outside. Clearing the two per-part bits lets the next part start afresh, while kHit and
  // kReached remain for the call that finishes the drawable.
  if (flags & kWithinDrawable) {
    if (isWindowMode() && !(word & Flags::kWindowHit) && (word & Flags::kReachedNow))
      reportCurrent();
    word &= ~OdUInt32(Flags::kWindowHit | Flags::kReachedNow);
    return;
  }
  if (isWindowMode()) {
    bool nestedParent = false;
    for (const OdGiDrawableDesc* parent = desc.m_pParent; parent; parent = parent->m_pParent)
      if (parent->m_nDrawableFlags & 0x4)
        nestedParent = true;
    // With no part outside, the drawable is reported whole, provided it drew something. Otherwise
    // just the last part, drawn since the previous kWithinDrawable call, can still qualify.
    if (!hit && !nestedParent) {
      if (word & Flags::kReached)
        reportCurrent();
    } else if (!(word & Flags::kWindowHit) && (word & Flags::kReachedNow)) {
      reportCurrent();
    }
    // A parent that draws nothing but nested drawables counts as reached through them.
    if (word & Flags::kReached)
      for (OdGiDrawableDesc* parent = desc.m_pParent; parent; parent = parent->m_pParent)
        parent->m_nSelectionFlags |= Flags::kReached;
  }
  // In window modes this is how a nested drawable lying outside disqualifies all the drawables
  // that contain it.
  if (hit)
    for (OdGiDrawableDesc* parent = desc.m_pParent; parent; parent = parent->m_pParent)
      parent->m_nSelectionFlags |= Flags::kHit;
}

// --- tests ---

bool OdGiSelectProcImpl::settledInsideRectangle(const OdGePoint3d* points, OdInt32 count) {
  if (!m_rectangle || count <= 0 || !points)
    return false;
  const OdGePoint2d& lo = m_extents.minPoint();
  const OdGePoint2d& hi = m_extents.maxPoint();
  for (OdInt32 i = 0; i < count; ++i) {
    const OdGePoint3d& p = points[i];
    // Written as a negated conjunction, so a NaN coordinate fails and the primitive goes on to the
    // full test. Vertices suffice because a rectangle is convex: what lies between them is inside
    // too.
    if (!(lo.x <= p.x + kTol && lo.y <= p.y + kTol && hi.x >= p.x - kTol && hi.y >= p.y - kTol))
      return false;
  }
  // In window modes nothing is marked, as being inside is what qualifies. The callers must then
  // call setReached, or finishDrawable would take the drawable for empty.
  if (m_mode == kCrossing || m_mode == kCPoly) {
    if (m_sortByDepth)
      for (OdInt32 i = 0; i < count; ++i)
        recordHit(points[i]);
    else
      markHit();
  }
  return m_mode != kFence;
}

void OdGiSelectProcImpl::polylineOut(OdInt32 numPoints, const OdGePoint3d* vertexList) {
  const OdGiDrawableDesc& desc = currentDesc();
  // Set before the early returns, so even a skipped polyline counts as drawn.
  setReached();
  if (desc.m_nSelectionFlags & Flags::kSelected)
    return;
  if (numPoints <= 0 || !vertexList)
    return;
  const OdUInt32 selectionCount = m_points.length();
  const OdGePoint2d* selection = m_points.asArrayPtr();
  const bool open = m_mode == kFence;
  const OdGePoint2d& lo = m_extents.minPoint();
  const OdGePoint2d& hi = m_extents.maxPoint();

  // A polyline of one point has no segments and goes straight to the inside test below.
  for (OdInt32 i = 0; i + 1 < numPoints; ++i) {
    const OdGePoint3d& a3 = vertexList[i];
    const OdGePoint3d& b3 = vertexList[i + 1];
    if (std::max(a3.x, b3.x) < lo.x - kTol || std::min(a3.x, b3.x) > hi.x + kTol ||
        std::max(a3.y, b3.y) < lo.y - kTol || std::min(a3.y, b3.y) > hi.y + kTol)
      continue;
    const OdGePoint2d a = flat(a3);
    const OdGePoint2d b = flat(b3);
    bool stop = false;
    forEachEdge(selection, selectionCount, open, [&](const OdGePoint2d& s, const OdGePoint2d& e) {
      OdGePoint2d at;
      bool found = intersectSegments(a, b, s, e, at);
      OdGePoint3d where;
      if (found) {
        const double length = a.distanceTo(b);
        // Contacts are found in x and y, and the depth is interpolated along the segment. With z
        // from 0 to 10 and a contact at 0.4 of the length it is 4.
        const double ratio = length > kTol ? a.distanceTo(at) / length : 0.0;
        where = OdGePoint3d(at.x, at.y, a3.z + (b3.z - a3.z) * ratio);
      } else if (a.distanceTo(b) > kTol && s.distanceTo(e) > kTol &&
                 std::fabs(cross(b - a, e - s)) <= kTol * a.distanceTo(b) * s.distanceTo(e)) {
        // Parallel segments overlap when an end of one lies on the other. There is no single
        // contact point, so the start of the drawn segment supplies the depth.
        found =
            onSegment(s, a, b) || onSegment(e, a, b) || onSegment(a, s, e) || onSegment(b, s, e);
        where = a3;
      }
      if (!found)
        return true;
      markHit();
      // Outside sorting the first contact settles the polyline. When sorting, the walk goes on,
      // since a later contact may be nearer.
      if (!m_sortByDepth) {
        stop = true;
        return false;
      }
      recordHit(where);
      return true;
    });
    if (stop)
      return;
  }

  // A fence is an open line with no inside, so crossings alone count.
  if (m_mode == kFence)
    return;
  if ((m_mode == kWPoly || m_mode == kCPoly) && selectionCount < 3)
    return;
  // Nothing lies inside a selection without points.
  auto position = [&](const OdGePoint3d& point) {
    return selectionCount ? odgePointInPolygon(flat(point), selection, selectionCount) : 0;
  };
  // Vertices inside the selection may be nearer than the contacts on its edges, so each of them is
  // recorded as well.
  if (m_sortByDepth) {
    for (OdInt32 i = 0; i < numPoints; ++i)
      if (position(vertexList[i]) != 0)
        recordHit(vertexList[i]);
    return;
  }
  // No edge was met, so the polyline is wholly inside or wholly outside and one vertex decides.
  // Inside is a hit in crossing modes; outside is the disqualifying hit in window modes.
  const OdInt32 where = position(vertexList[0]);
  if (where != 0 ? (m_mode == kCrossing || m_mode == kCPoly)
                 : (m_mode == kWindow || m_mode == kWPoly))
    markHit();
}

void OdGiSelectProcImpl::triangleOut(const OdInt32* vertexIndices, const OdGeVector3d*) {
  if (!vertexIndices || !m_pVertices)
    return;
  for (int k = 0; k < 3; ++k)
    if (vertexIndices[k] < 0 || vertexIndices[k] >= m_numVertices)
      throw OdError(eInvalidIndex);
  const OdGePoint3d& a = m_pVertices[vertexIndices[0]];
  const OdGePoint3d& b = m_pVertices[vertexIndices[1]];
  const OdGePoint3d& c = m_pVertices[vertexIndices[2]];
  const OdGePoint3d outline[] = {a, b, c, a};
  const OdUInt32 hitsBefore = m_hitCount;
  polylineOut(4, outline);
  // Faces count by their outline alone in render mode 0. Window modes need no more either: a
  // triangle around the whole window has its vertices outside and was marked by polylineOut.
  if (viewRenderMode() == 0 || isWindowMode())
    return;
  // If the outline already hit, the face would report a second time. Sorting continues, because
  // the interior may give another depth.
  if (!m_sortByDepth && m_hitCount != hitsBefore)
    return;
  if (currentDesc().m_nSelectionFlags & Flags::kSelected)
    return;
  const OdGePoint2d triangle[] = {flat(a), flat(b), flat(c)};
  const OdGeVector3d normal = (b - a).crossProduct(c - a);
  // The outline may miss the selection while the face covers it, so the selection points are
  // tested against the triangle.
  for (OdUInt32 i = 0; i < m_points.length(); ++i) {
    const OdGePoint2d& point = m_points[i];
    if (odgePointInPolygon(point, triangle, 3) == 0)
      continue;
    markHit();
    if (!m_sortByDepth)
      return;
    // A face seen edge on has no single depth at the point; it keeps this value and sorts ahead of
    // ordinary depths. Otherwise the plane gives z: for (0,0,0), (10,0,10), (0,10,0) the normal is
    // (-100,0,100), and at (2,2) z = 200/100 = 2.
    double z = -1e20;
    if (std::fabs(normal.z) > kTol)
      z = a.z - (normal.x * (point.x - a.x) + normal.y * (point.y - a.y)) / normal.z;
    recordHit(OdGePoint3d(point.x, point.y, z));
  }
}

void OdGiSelectProcImpl::testLine(const OdGePoint3d& base, const OdGeVector3d& direction,
                                  bool ray) {
  const OdGiDrawableDesc& desc = currentDesc();
  setReached();
  if (desc.m_nSelectionFlags & Flags::kSelected)
    return;
  const OdGePoint2d base2d = flat(base);
  // Dropping z leaves the parameter unchanged, so the t found in the plane also gives the point in
  // space.
  const OdGeVector2d direction2d(direction.x, direction.y);
  bool stop = false;
  forEachEdge(m_points.asArrayPtr(), m_points.length(), m_mode == kFence,
              [&](const OdGePoint2d& s, const OdGePoint2d& e) {
                double t = 0.0;
                if (!intersectLine(base2d, direction2d, ray, s, e, t))
                  return true;
                markHit();
                if (!m_sortByDepth) {
                  stop = true;
                  return false;
                }
                // The parameter along the line: signed, so that the part of an xline behind its
                // base point gets its own depth.
                recordHit(base + direction * t);
                return true;
              });
  // An unbounded line cannot lie inside a window, so it disqualifies the drawable even when it
  // meets no edge. The stop flag avoids marking it twice.
  if (!stop && isWindowMode())
    markHit();
}

void OdGiSelectProcImpl::xlineProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint) {
  testLine(firstPoint, secondPoint - firstPoint, false);
}

void OdGiSelectProcImpl::rayProc(const OdGePoint3d& basePoint, const OdGePoint3d& throughPoint) {
  testLine(basePoint, throughPoint - basePoint, true);
}

void OdGiSelectProcImpl::xlineDirProc(const OdGePoint3d& point, const OdGeVector3d& direction) {
  testLine(point, direction, false);
}

void OdGiSelectProcImpl::rayDirProc(const OdGePoint3d& point, const OdGeVector3d& direction) {
  testLine(point, direction, true);
}

void OdGiSelectProcImpl::shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                   OdInt32 faceListSize, const OdInt32* faceList,
                                   const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                                   const OdGiVertexData* vertexData) {
  if (settledInsideRectangle(vertexList, numVertices)) {
    // Settling bypasses polylineOut, which would otherwise set these bits.
    setReached();
    return;
  }
  if (m_drawingText && m_renderMode == 1) {
    if (numVertices <= 0 || !vertexList || faceListSize <= 0 || !faceList)
      return;
    // The wires index into this vertex data, so it must be set before they are generated.
    setVertexData(numVertices, vertexList, vertexData);
    generateShellWires(faceListSize, faceList, edgeData, faceData);
    return;
  }
  OdGiGeometrySimplifier::shellProc(numVertices, vertexList, faceListSize, faceList, edgeData,
                                    faceData, vertexData);
}

void OdGiSelectProcImpl::textProc(const OdGePoint3d& position, const OdGeVector3d& u,
                                  const OdGeVector3d& v, const OdChar* text, OdInt32 length,
                                  bool raw, const OdGiTextStyle* style,
                                  const OdGeVector3d* extrusion) {
  // Restores the mode in its destructor, so it comes back even if the text drawing throws.
  struct RenderModeRestore {
    OdInt32& value;
    OdInt32 saved;
    ~RenderModeRestore() { value = saved; }
  } restore{m_renderMode, m_renderMode};
  const OdGiContext* context =
      OdGiGeometrySimplifier::OdGiGeometrySimplifier::m_pDrawCtx
          ? OdGiGeometrySimplifier::OdGiGeometrySimplifier::m_pDrawCtx->giContext()
          : nullptr;
  if (context && context->quickTextMode() && viewRenderMode() == 0)
    m_renderMode = 0;
  OdGiGeometrySimplifier::textProc(position, u, v, text, length, raw, style, extrusion);
}

void OdGiSelectProcImpl::textProcEx(const OdGePoint3d& position, const OdGeVector3d& u,
                                    const OdGeVector3d& v, const OdChar* text, OdInt32 length,
                                    bool raw, const OdGiTextStyle* style,
                                    const OdGeVector3d* extrusion, const OdGeExtents3d* extents) {
  // The corners describe flat text, so the shortcut is not taken with an extrusion.
  if (extents && !extrusion && extents->isValidExtents()) {
    const OdGePoint3d& lo = extents->minPoint();
    const OdGePoint3d& hi = extents->maxPoint();
    // Box coordinates are mapped by the text axes. With position (10,5), u (2,0), v (0,3) and a
    // box from (0,0) to (4,1), the far corner is (18,8).
    const OdGePoint3d corners[] = {position + u * lo.x + v * lo.y, position + u * hi.x + v * lo.y,
                                   position + u * hi.x + v * hi.y, position + u * lo.x + v * hi.y};
    if (settledInsideRectangle(corners, 4)) {
      setReached();
      return;
    }
  }
  textProc(position, u, v, text, length, raw, style, nullptr);
}

bool OdGiSelectProcImpl::boundBlockProc(OdUInt32, const OdGePoint3d&,
                                        const OdGeBoundBlock3d* block) {
  if (!block)
    return false;
  // kHit in a window mode means already disqualified, so drawing the rest could not change the
  // outcome for the whole drawable.
  if (isWindowMode() && (currentDesc().m_nSelectionFlags & Flags::kHit))
    return true;
  const OdGePoint3d lo = block->minPoint();
  const OdGePoint3d hi = block->maxPoint();
  const OdGePoint2d& selectionLo = m_extents.minPoint();
  const OdGePoint2d& selectionHi = m_extents.maxPoint();
  // The comparisons are strict, so a block that merely touches the selection is still drawn and
  // tested in detail.
  const bool overlap = !(hi.x < selectionLo.x || lo.x > selectionHi.x || hi.y < selectionLo.y ||
                         lo.y > selectionHi.y);
  if (overlap)
    return false;
  if (isWindowMode())
    markHit();
  return true;
}
