/*
 * Cuts geometry at a prism held in m_environment and draws what remains into the destination.
 * Polylines, polygons, infinite lines and image frames are clipped directly. Curves, shapes and
 * text are first broken down by the simplifier base class into a recorder standing in for the
 * destination; if no piece was cut the original primitive is passed on, otherwise the recorded
 * pieces are played. The cut and seen flags carry that verdict from the piece methods back to the
 * recording ones. m_points is a buffer shared by the line and polyline paths, so each use clears
 * it first.
 */
#include "graphics/vectorise/clip/OdGiOrthoPrismIntersector.h"

#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGeVector2d.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGiRasterImage.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "graphics/vectorise/conveyor/OdGiConveyorContext.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include <algorithm>
#include <cmath>

OD_RX_DEFINE_CLASS(OdGiOrthoPrismIntersector, OdGiConveyorNode,
                   OdGiOrthoPrismIntersectorImpl::pseudoConstructor)

namespace {

constexpr double kRelativeTolerance = 1e-9;

// The bounds are exclusive: a parameter still equal to its sentinel means the line is unbounded on
// that side.
bool isFinite(double t) {
  return t > OdGiClip::kDisabledLower && t < OdGiClip::kDisabledUpper;
}

} // namespace

OdGiOrthoPrismIntersectorImpl::OdGiOrthoPrismIntersectorImpl() = default;

OdGiOrthoPrismIntersectorImpl::~OdGiOrthoPrismIntersectorImpl() = default;

OdRxObjectPtr OdGiOrthoPrismIntersectorImpl::pseudoConstructor() {
  return OdRxObjectPtr(
      static_cast<OdGiOrthoPrismIntersector*>(
          new OdRxObjectImpl<OdGiOrthoPrismIntersectorImpl, OdGiOrthoPrismIntersectorImpl>()),
      kOdRxObjAttach);
}

// --- the prism and the link ---

bool OdGiOrthoPrismIntersectorImpl::isActive() const {
  return m_environment.hasBoundary() || m_environment.lowerEnabled() ||
         m_environment.upperEnabled();
}

// While nothing limits the prism the sources draw directly into the destination, so this node
// costs nothing.
OdGiConveyorGeometry& OdGiOrthoPrismIntersectorImpl::inputGeometry() {
  if (isActive())
    return *this;
  return destGeometry();
}

void OdGiOrthoPrismIntersectorImpl::updateLink() {
  relinkSources(inputGeometry());
}

void OdGiOrthoPrismIntersectorImpl::set(const OdGiClip::Point2dArray& points, bool lowerEnabled,
                                        double lowerZ, bool upperEnabled, double upperZ) {
  // Disabled limits are turned into sentinels here whatever lowerZ and upperZ hold, so get returns
  // the sentinels for them and not the caller's numbers.
  m_environment.set(points, lowerEnabled ? lowerZ : OdGiClip::kDisabledLower,
                    upperEnabled ? upperZ : OdGiClip::kDisabledUpper, kRelativeTolerance);
  m_clipOutline = points;
  // Two points are opposite corners, and the outline is kept as a full rectangle: (1,2), (5,6)
  // becomes (1,2), (1,6), (5,6), (5,2). The environment is still given the two points as set.
  if (points.length() == 2) {
    const OdGePoint2d p0 = points[0];
    const OdGePoint2d p1 = points[1];
    m_clipOutline.clear();
    m_clipOutline.append(p0);
    m_clipOutline.append(OdGePoint2d(p0.x, p1.y));
    m_clipOutline.append(p1);
    m_clipOutline.append(OdGePoint2d(p1.x, p0.y));
  }
  // Comes last because inputGeometry chooses by the prism just stored.
  updateLink();
}

void OdGiOrthoPrismIntersectorImpl::set(OdUInt32 numPoints, const OdGePoint2d* points,
                                        bool lowerEnabled, double lowerZ, bool upperEnabled,
                                        double upperZ) {
  OdGiClip::Point2dArray array;
  // A null pointer or a zero count leaves the array empty, which sets a prism without a boundary.
  if (numPoints && points) {
    array.resize(numPoints);
    std::copy(points, points + numPoints, array.asArrayPtr());
  }
  set(array, lowerEnabled, lowerZ, upperEnabled, upperZ);
}

void OdGiOrthoPrismIntersectorImpl::get(OdGiClip::Point2dArray& points, bool& lowerEnabled,
                                        double& lowerZ, bool& upperEnabled, double& upperZ) const {
  points = m_environment.boundary();
  lowerZ = m_environment.lower();
  upperZ = m_environment.upper();
  lowerEnabled = m_environment.lowerEnabled();
  upperEnabled = m_environment.upperEnabled();
}

void OdGiOrthoPrismIntersectorImpl::setDeviation(const OdGiDeviation* deviation) {
  OdGiGeometrySimplifier::setDeviation(deviation);
}

void OdGiOrthoPrismIntersectorImpl::setDeviation(const OdGeDoubleArray& deviations) {
  OdGiGeometrySimplifier::setDeviation(deviations);
}

// Both base classes are told: the node for the conveyor, the simplifier because textProc takes the
// context from it to reach the traits.
void OdGiOrthoPrismIntersectorImpl::setDrawContext(OdGiConveyorContext* drawContext) {
  OdGiConveyorNodeImpl::setDrawContext(drawContext);
  OdGiGeometrySimplifier::setDrawContext(drawContext);
}

// --- polylines ---

void OdGiOrthoPrismIntersectorImpl::markCut(int clipResult) {
  // Every piece of a recording counts: one cut piece makes the whole primitive cut.
  if (clipResult != 1)
    m_cut = 1;
}

// Clips one open outline and draws the pieces through a reactor that uses m_points as its buffer.
// The input must not be m_points itself, as it is cleared first. The result goes to markCut, for
// which 1 means uncut and any other value means cut.
int OdGiOrthoPrismIntersectorImpl::clipPolylinePieces(OdInt32 numPoints, const OdGePoint3d* points,
                                                      const OdGeVector3d* normal,
                                                      const OdGeVector3d* extrusion,
                                                      OdGsMarker marker) {
  m_points.clear();
  OdGiClip::PolylineClipReactor reactor(destGeometry(), m_points, normal, extrusion, marker);
  return m_environment.clipPolyline(numPoints, points, reactor);
}

// Takes one of three ways: without extrusion the outline is clipped as it is, an extruded outline
// that is not flat is broken into faces, and a flat one has its extrusion shortened to the slab
// before the outline is clipped. The seen flags are set even for empty input, since textProc only
// asks whether something arrived.
void OdGiOrthoPrismIntersectorImpl::polylineProc(OdInt32 numPoints, const OdGePoint3d* vertexList,
                                                 const OdGeVector3d* normal,
                                                 const OdGeVector3d* extrusion,
                                                 OdGsMarker baseSubEntMarker) {
  m_lineSeen = 1;
  m_polylineSeen = 1;
  if (numPoints <= 0 || !vertexList)
    return;
  if (!extrusion || extrusion->isZeroLength(OdGeTol(m_environment.relativeTolerance()))) {
    markCut(clipPolylinePieces(numPoints, vertexList, normal, extrusion, baseSubEntMarker));
    return;
  }
  double lowest = vertexList[0].z;
  double highest = lowest;
  for (OdInt32 i = 1; i < numPoints; ++i) {
    lowest = std::min(lowest, vertexList[i].z);
    highest = std::max(highest, vertexList[i].z);
  }
  if (highest - lowest > m_environment.xyTolerance()) {
    // Not flat: the simplifier makes faces of it, which come back here.
    OdGiGeometrySimplifier::polylineProc(numPoints, vertexList, normal, extrusion,
                                         baseSubEntMarker);
    return;
  }
  // A flat polyline: the part of the extrusion inside the slab.
  double t0 = 0.0;
  double t1 = 1.0;
  // clipZ narrows t0 and t1, the parameters along the extrusion. With a slab from 0 to 10, an
  // outline at z = -5 and an extrusion of (0,0,20), they become 0.25 and 0.75; the extrusion's z
  // shrinks to 10 and the outline is lifted to -5 + 0.25 * 20 = 0.
  const OdGePoint3d base(vertexList[0].x, vertexList[0].y, lowest);
  if (!m_environment.clipZ(base, *extrusion, t0, t1)) {
    // Nothing is drawn, but the cut has to be recorded; otherwise an enclosing recording would
    // find no cut and pass on the whole primitive.
    m_cut = 1;
    return;
  }
  const OdGeVector3d* passed = extrusion;
  if (t0 > 0.0 || t1 < 1.0) {
    m_extrusion.set(extrusion->x, extrusion->y, extrusion->z * (t1 - t0));
    passed = &m_extrusion;
  }
  // The base is already inside the slab, so the outline is clipped at its own height.
  if (t0 <= 0.0) {
    markCut(clipPolylinePieces(numPoints, vertexList, normal, passed, baseSubEntMarker));
    return;
  }
  // The base lies outside the slab and the extrusion reaches into it: the outline is clipped at
  // the height where the extrusion enters.
  const double z = lowest + t0 * extrusion->z;
  // The caller's vertices are const, so the lifted outline needs its own array.
  OdGePoint3dArray moved;
  moved.resize(OdUInt32(numPoints));
  for (OdInt32 i = 0; i < numPoints; ++i)
    moved[OdUInt32(i)].set(vertexList[i].x, vertexList[i].y, z);
  m_points.clear();
  OdGiClip::PolylineClipReactorMoveZ reactor(destGeometry(), m_points, normal, passed,
                                             baseSubEntMarker, z);
  markCut(m_environment.clipPolyline(numPoints, moved.asArrayPtr(), reactor));
}

// Takes the polylines the simplifier makes of curves. They carry no normal, extrusion or marker of
// their own, and marking the cut here is what tells recordAndReplay that a curve left the prism.
void OdGiOrthoPrismIntersectorImpl::polylineOut(OdInt32 numPoints, const OdGePoint3d* vertexList) {
  markCut(clipPolylinePieces(numPoints, vertexList, nullptr, nullptr, -1));
}

// --- xlines and rays ---

void OdGiOrthoPrismIntersectorImpl::xlineProc(const OdGePoint3d& firstPoint,
                                              const OdGePoint3d& secondPoint) {
  // Starts at the sentinel, so the line is unbounded backwards; parameter 0 is the first point and
  // 1 the second. Rays differ only in starting at 0.
  clipInfiniteLine(OdGiClip::kDisabledLower, firstPoint, secondPoint - firstPoint);
}

void OdGiOrthoPrismIntersectorImpl::rayProc(const OdGePoint3d& basePoint,
                                            const OdGePoint3d& throughPoint) {
  clipInfiniteLine(0.0, basePoint, throughPoint - basePoint);
}

void OdGiOrthoPrismIntersectorImpl::xlineDirProc(const OdGePoint3d& point,
                                                 const OdGeVector3d& direction) {
  clipInfiniteLine(OdGiClip::kDisabledLower, point, direction);
}

void OdGiOrthoPrismIntersectorImpl::rayDirProc(const OdGePoint3d& point,
                                               const OdGeVector3d& direction) {
  clipInfiniteLine(0.0, point, direction);
}

// Draws the span t0 to t1, measured in units of scaled, in the form its ends allow: a segment, a
// ray from the one finite end, or an xline. scaled is direction times a positive factor, so either
// vector gives a ray the same heading.
void OdGiOrthoPrismIntersectorImpl::sendLinePart(const OdGePoint3d& point,
                                                 const OdGeVector3d& direction,
                                                 const OdGeVector3d& scaled, double t0, double t1) {
  OdGiConveyorGeometry& destination = destGeometry();
  if (isFinite(t0) && isFinite(t1)) {
    const OdGePoint3d ends[2] = {point + scaled * t0, point + scaled * t1};
    destination.polylineProc(2, ends, nullptr, nullptr, -1);
  } else if (isFinite(t0)) {
    // A ray whose start was not moved keeps the caller's own direction vector instead of the
    // lengthened one.
    destination.rayDirProc(point + scaled * t0, t0 > 0.0 ? scaled : direction);
  } else if (isFinite(t1)) {
    // Only the far end is finite, so the ray starts there and runs backwards.
    destination.rayDirProc(point + scaled * t1, t1 < 1.0 ? -scaled : -direction);
  } else {
    destination.xlineDirProc(point, direction);
  }
}

// Clips an xline or a ray, told apart by t0, in two stages: clipLine narrows t0 and t1 and
// collects the boundary crossings, then an even-odd walk over the crossings cuts out the inside
// pieces.
void OdGiOrthoPrismIntersectorImpl::clipInfiniteLine(double t0, const OdGePoint3d& point,
                                                     const OdGeVector3d& direction) {
  m_lineSeen = 1;
  m_environment.crossings().clear();
  double t1 = OdGiClip::kDisabledUpper;
  OdGeVector3d scaled = direction;
  // A direction shorter than the boundary's diagonal is stretched to it. With a width of 30 and a
  // height of 40 the diagonal is 50, and a direction of length 5 is multiplied by 10. Lengths up
  // to 1e-10 are left alone, as the quotient would become huge.
  const double diagonal = OdGeVector2d(m_environment.width(), m_environment.height()).length();
  const double length = direction.length();
  if (length < diagonal && length > 1e-10)
    scaled *= diagonal / length;
  const int result = m_environment.clipLine(point, scaled, t0, t1);
  // -1 ends the call with nothing drawn; -2 means the span t0 to t1 is drawn in one piece without
  // looking at the crossings.
  if (result == -1)
    return;
  if (result == -2) {
    sendLinePart(point, direction, scaled, t0, t1);
    return;
  }
  const OdArray<double>& crossings = m_environment.crossings();
  // Seen along z the line is a single point, so it is inside or outside the boundary over its full
  // length. An odd number of crossings means inside.
  if (OdGeVector2d(scaled.x, scaled.y).isZeroLength(OdGeContext::tol)) {
    if (crossings.length() % 2 == 1)
      sendLinePart(point, direction, scaled, t0, t1);
    return;
  }
  if (crossings.isEmpty())
    return;
  // Each crossing switches between outside and inside, so an odd number before t0 means the span
  // begins inside. Both loops stop at the first value past their limit and so rely on ascending
  // crossings.
  OdUInt32 below = 0;
  while (below < crossings.length() && crossings[below] < t0)
    ++below;
  bool inside = below % 2 == 1;
  m_points.clear();
  if (inside)
    m_points.append(point + scaled * t0);
  auto send = [&] {
    destGeometry().polylineProc(OdInt32(m_points.length()), m_points.asArrayPtr(), nullptr, nullptr,
                                -1);
    m_points.clear();
  };
  // With crossings 0.2, 0.6, 0.9, 1.4 and a span from 0.5 to 2, one crossing lies below t0, so the
  // walk starts inside at 0.5. It sends 0.5 to 0.6, then 0.9 to 1.4.
  for (OdUInt32 k = below; k < crossings.length() && crossings[k] < t1; ++k) {
    inside = !inside;
    m_points.append(point + scaled * crossings[k]);
    if (!inside)
      send();
  }
  if (inside) {
    // Still inside after the last crossing (crossings counted unevenly at the tolerances): the
    // piece ends at t1, or at point + direction when the line is unbounded there.
    m_points.append(isFinite(t1) ? point + scaled * t1 : point + direction);
    send();
  }
}

// --- record and replay ---

// Makes the recorder the destination for its lifetime.
class OdGiOrthoPrismIntersectorImpl::RecordingScope {
public:
  // Rewinds the recorder, so a new recording starts over the previous one, and remembers the real
  // destination. Only the stored destination is exchanged; the sources stay linked as they are.
  explicit RecordingScope(OdGiOrthoPrismIntersectorImpl& node)
      : m_node(node), m_pDestination(&node.destGeometry()) {
    node.m_recorder.seek(0, 0);
    node.OdGiConveyorNodeImpl::replaceDestGeometry(node.m_recorder);
  }
  // Restoring in the destructor brings the destination back also when tessellation throws.
  ~RecordingScope() { m_node.OdGiConveyorNodeImpl::replaceDestGeometry(*m_pDestination); }
  // A copy would put the destination back a second time, possibly in the middle of a later
  // recording.
  RecordingScope(const RecordingScope&) = delete;
  RecordingScope& operator=(const RecordingScope&) = delete;

private:
  OdGiOrthoPrismIntersectorImpl& m_node;
  OdGiConveyorGeometry* m_pDestination;
};

// Must run after the RecordingScope has ended, or the player would write into the recorder it
// reads from. The position after recording is the amount to play; zero means every piece was
// clipped away, so nothing is drawn.
void OdGiOrthoPrismIntersectorImpl::replayRecording() {
  const OdUInt64 recorded = m_recorder.tell();
  if (recorded == 0)
    return;
  m_recorder.seek(0, 0);
  OdGiGeometryPlayer(m_recorder, destGeometry()).play(OdInt32(recorded));
}

// Lets a primitive that lies wholly inside reach the destination in its original form: an uncut
// circle stays a circle, while a circle that crosses the boundary arrives as clipped pieces. A
// primitive wholly outside counts as cut too and replays an empty recording.
template <class Tessellate, class PassOn>
void OdGiOrthoPrismIntersectorImpl::recordAndReplay(bool nestingTest, Tessellate&& tessellate,
                                                    PassOn&& passOn) {
  if (nestingTest && &destGeometry() == &m_recorder) {
    // Inside another recording: the pieces join it, and whatever they cut counts for it.
    tessellate();
    return;
  }
  {
    // The inner block ends the recording before the flags are tested, because both outcomes draw
    // into the restored destination.
    RecordingScope recording(*this);
    // The flags may still hold the verdict on an earlier primitive.
    m_cut = 0;
    m_polygonCut = 0;
    tessellate();
  }
  if (m_cut || m_polygonCut)
    replayRecording();
  else
    passOn(destGeometry());
}

void OdGiOrthoPrismIntersectorImpl::circleProc(const OdGePoint3d& firstPoint,
                                               const OdGePoint3d& secondPoint,
                                               const OdGePoint3d& thirdPoint,
                                               const OdGeVector3d* extrusion) {
  // The simplifier's pieces come back through this object's own output methods, which clip them
  // and set the cut flags. The other curve methods follow the same pattern.
  recordAndReplay(
      true,
      [&] { OdGiGeometrySimplifier::circleProc(firstPoint, secondPoint, thirdPoint, extrusion); },
      [&](OdGiConveyorGeometry& g) {
        g.circleProc(firstPoint, secondPoint, thirdPoint, extrusion);
      });
}

void OdGiOrthoPrismIntersectorImpl::circleProc(const OdGePoint3d& center, double radius,
                                               const OdGeVector3d& normal,
                                               const OdGeVector3d* extrusion) {
  recordAndReplay(
      true, [&] { OdGiGeometrySimplifier::circleProc(center, radius, normal, extrusion); },
      [&](OdGiConveyorGeometry& g) { g.circleProc(center, radius, normal, extrusion); });
}

void OdGiOrthoPrismIntersectorImpl::circularArcProc(const OdGePoint3d& start,
                                                    const OdGePoint3d& point,
                                                    const OdGePoint3d& end, OdGiArcType arcType,
                                                    const OdGeVector3d* extrusion) {
  recordAndReplay(
      true, [&] { OdGiGeometrySimplifier::circularArcProc(start, point, end, arcType, extrusion); },
      [&](OdGiConveyorGeometry& g) { g.circularArcProc(start, point, end, arcType, extrusion); });
}

void OdGiOrthoPrismIntersectorImpl::circularArcProc(const OdGePoint3d& center, double radius,
                                                    const OdGeVector3d& normal,
                                                    const OdGeVector3d& startVector,
                                                    double sweepAngle, OdGiArcType arcType,
                                                    const OdGeVector3d* extrusion) {
  recordAndReplay(
      true,
      [&] {
        OdGiGeometrySimplifier::circularArcProc(center, radius, normal, startVector, sweepAngle,
                                                arcType, extrusion);
      },
      [&](OdGiConveyorGeometry& g) {
        g.circularArcProc(center, radius, normal, startVector, sweepAngle, arcType, extrusion);
      });
}

void OdGiOrthoPrismIntersectorImpl::ellipArcProc(const OdGeEllipArc3d& ellipArc,
                                                 const OdGePoint3d* endPointOverrides,
                                                 OdGiArcType arcType,
                                                 const OdGeVector3d* extrusion) {
  recordAndReplay(
      true,
      [&] {
        OdGiGeometrySimplifier::ellipArcProc(ellipArc, endPointOverrides, arcType, extrusion);
      },
      [&](OdGiConveyorGeometry& g) {
        g.ellipArcProc(ellipArc, endPointOverrides, arcType, extrusion);
      });
}

void OdGiOrthoPrismIntersectorImpl::nurbsProc(const OdGeNurbCurve3d& nurbsCurve) {
  recordAndReplay(
      true, [&] { OdGiGeometrySimplifier::nurbsProc(nurbsCurve); },
      [&](OdGiConveyorGeometry& g) { g.nurbsProc(nurbsCurve); });
}

void OdGiOrthoPrismIntersectorImpl::shapeProc(const OdGePoint3d& position, const OdGeVector3d& u,
                                              const OdGeVector3d& v, int shapeNumber,
                                              const OdGiTextStyle* style,
                                              const OdGeVector3d* extrusion) {
  recordAndReplay(
      false,
      [&] { OdGiGeometrySimplifier::shapeProc(position, u, v, shapeNumber, style, extrusion); },
      [&](OdGiConveyorGeometry& g) { g.shapeProc(position, u, v, shapeNumber, style, extrusion); });
}

// Works like recordAndReplay with two additions: text that produced no geometry at all is not
// passed on, and cut text is replayed under a fill type chosen for it.
void OdGiOrthoPrismIntersectorImpl::textProc(const OdGePoint3d& position, const OdGeVector3d& u,
                                             const OdGeVector3d& v, const OdChar* text,
                                             OdInt32 length, bool raw, const OdGiTextStyle* style,
                                             const OdGeVector3d* extrusion) {
  {
    RecordingScope recording(*this);
    m_cut = m_polygonCut = 0;
    // Uncut and empty text both leave the cut flags at zero; the seen flags tell them apart.
    m_lineSeen = m_polylineSeen = m_polygonSeen = m_shellSeen = 0;
    OdGiGeometrySimplifier::textProc(position, u, v, text, length, raw, style, extrusion);
  }
  if (!m_cut && !m_polygonCut) {
    if (m_lineSeen || m_polylineSeen || m_polygonSeen || m_shellSeen)
      destGeometry().textProc(position, u, v, text, length, raw, style, extrusion);
    return;
  }
  // The pieces are filled as the text would have been.
  OdGiConveyorContext* context = OdGiGeometrySimplifier::drawContext();
  // Without a draw context there are no traits to adjust, so the pieces are replayed with the fill
  // in force.
  OdGiSubEntityTraits* traits = context ? &context->subEntityTraits() : nullptr;
  if (!traits) {
    replayRecording();
    return;
  }
  const OdGiFillType saved = traits->fillType();
  OdGiFillType fill = saved;
  // For text without an SHX style, a null style included, the context's text fill mode decides,
  // and a missing context means no fill. SHX text goes by the render mode instead.
  if (!(style && style->isShxFont())) {
    const OdGiContext* giContext = context->giContext();
    fill = giContext && giContext->textFillMode() ? kOdGiFillAlways : kOdGiFillNever;
  } else {
    fill = renderMode() < 3 ? kOdGiFillNever : kOdGiFillAlways;
  }
  const bool changed = fill != saved;
  // onTraitsModified announces the new fill before the first piece is drawn; an unchanged fill
  // causes no notification.
  if (changed) {
    traits->setFillType(fill);
    context->onTraitsModified();
  }
  // Puts the caller's fill type back when the method is left, even if the replay throws, and
  // announces it again, so that later primitives do not inherit the text's fill.
  struct Restore {
    OdGiSubEntityTraits* traits;
    OdGiConveyorContext* context;
    OdGiFillType fill;
    bool changed;
    ~Restore() {
      if (!changed)
        return;
      traits->setFillType(fill);
      context->onTraitsModified();
    }
  } restore{traits, context, saved, changed};
  replayRecording();
}

// --- polygons and images ---

void OdGiOrthoPrismIntersectorImpl::polygonProc(OdInt32 numPoints, const OdGePoint3d* vertexList,
                                                const OdGeVector3d* normal,
                                                const OdGeVector3d* extrusion) {
  m_polygonSeen = 1;
  if (numPoints <= 0 || !vertexList)
    return;
  Contours contours;
  OdGePoint3dArray shellVertices;
  IndexArray shellFaces;
  // The clipped result comes back either as flat contours or as shell faces. When there are faces
  // they are used alone and still have to be cut at the z limits; normal and extrusion are then
  // not passed on.
  clipPolygon(OdUInt32(numPoints), vertexList, contours, &shellVertices, &shellFaces);
  if (!shellFaces.isEmpty()) {
    clipShellByZ(OdInt32(shellVertices.length()), shellVertices.asArrayPtr(),
                 OdInt32(shellFaces.length()), shellFaces.asArrayPtr(), nullptr, nullptr, nullptr);
    return;
  }
  // One polygon may leave several contours, or none, in which case nothing is drawn.
  for (const OdGePoint3dArray& contour : contours)
    destGeometry().polygonProc(OdInt32(contour.length()), contour.asArrayPtr(), normal, extrusion);
}

// Takes the simplifier's polygons. These have no extrusion, so no shell arrays are offered and the
// result is contours only.
void OdGiOrthoPrismIntersectorImpl::polygonOut(OdInt32 numPoints, const OdGePoint3d* vertexList,
                                               const OdGeVector3d* normal) {
  m_polygonSeen = 1;
  if (numPoints <= 0 || !vertexList)
    return;
  Contours contours;
  clipPolygon(OdUInt32(numPoints), vertexList, contours);
  for (const OdGePoint3dArray& contour : contours)
    destGeometry().polygonProc(OdInt32(contour.length()), contour.asArrayPtr(), normal, nullptr);
}

void OdGiOrthoPrismIntersectorImpl::rasterImageProc(
    const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
    const OdGiRasterImage* image, const OdGePoint2d* boundary, OdUInt32 numBoundary,
    bool transparency, double brightness, double contrast, double fade) {
  const double width = image ? double(image->pixelWidth()) : 0.0;
  const double height = image ? double(image->pixelHeight()) : 0.0;
  // Pixel (px, py) lies at o' + px·u − py·v.
  OdGeMatrix3d pixelToWorld;
  // Pixel y runs against v, hence the -v axis. With a height of 10, pixel (0,0) maps to origin +
  // 0.5u + 9.5v and pixel (0,9) to origin + 0.5u + 0.5v.
  pixelToWorld.setCoordSystem(origin + u * 0.5 + v * (height - 0.5), u, -v, u.crossProduct(v));
  OdGePoint3dArray frame;
  if (numBoundary == 0 || !boundary) {
    frame.append(OdGePoint3d(0, 0, 0));
    frame.append(OdGePoint3d(width, 0, 0));
    frame.append(OdGePoint3d(width, height, 0));
    frame.append(OdGePoint3d(0, height, 0));
  } else if (numBoundary == 2) {
    // Two boundary points are opposite corners: (2,3), (8,7) becomes (2,3), (2,7), (8,7), (8,3).
    frame.append(OdGePoint3d(boundary[0].x, boundary[0].y, 0));
    frame.append(OdGePoint3d(boundary[0].x, boundary[1].y, 0));
    frame.append(OdGePoint3d(boundary[1].x, boundary[1].y, 0));
    frame.append(OdGePoint3d(boundary[1].x, boundary[0].y, 0));
  } else {
    for (OdUInt32 i = 0; i < numBoundary; ++i)
      frame.append(OdGePoint3d(boundary[i].x, boundary[i].y, 0));
  }
  for (OdGePoint3d& point : frame)
    point.transformBy(pixelToWorld);
  Contours contours;
  // The frame is clipped in world coordinates, where the prism is defined, after the
  // transformation above.
  clipPolygon(frame.length(), frame.asArrayPtr(), contours);
  if (contours.isEmpty())
    return;
  // Inverted only once something is left to draw; it carries the clipped corners back to the pixel
  // coordinates in which the destination expects a boundary.
  const OdGeMatrix3d worldToPixel = pixelToWorld.inverse();
  OdGiClip::Point2dArray pixels;
  for (const OdGePoint3dArray& contour : contours) {
    pixels.clear();
    for (const OdGePoint3d& point : contour) {
      const OdGePoint3d pixel = worldToPixel * point;
      pixels.append(OdGePoint2d(pixel.x, pixel.y));
    }
    // Each contour draws the same image at the same place with its own pixel boundary, so clipping
    // neither moves nor scales the picture.
    destGeometry().rasterImageProc(origin, u, v, image, pixels.asArrayPtr(), pixels.length(),
                                   transparency, brightness, contrast, fade);
  }
}

void OdGiOrthoPrismIntersectorImpl::metafileProc(const OdGePoint3d& origin, const OdGeVector3d& u,
                                                 const OdGeVector3d& v,
                                                 const OdGiMetafile* metafile, bool dcAligned,
                                                 bool allowClipping) {
  // A metafile is forwarded whole, with allowClipping handed on to the destination.
  destGeometry().metafileProc(origin, u, v, metafile, dcAligned, allowClipping);
}

void OdGiOrthoPrismIntersectorImpl::setExtentsProc(const OdGePoint3d* points, bool transform) {
  // Extents are not drawn geometry, so they pass unclipped.
  destGeometry().setExtentsProc(points, transform);
}
