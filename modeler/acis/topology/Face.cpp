/*
 * Stores the face record of a boundary model, streams it, and answers geometric queries about the
 * surface it lies on. References arrive through read, are tied to records by resolvePointers, and
 * leave through write in the same order. Surface queries start at surfaceRecord; planes and
 * cone-like surfaces are then bounded by walking loops, coedges and edges for extreme points,
 * which become the parameter ranges kept in m_uRange and m_vRange. Bounded ranges are reused, so
 * the loops must be in place before the first such query. The spline queries share splineNurbs,
 * and material answers come from attributes.
 */
#include "modeler/acis/topology/Face.h"

#include "geometry/curves/OdGeCurve3d.h"
#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/nurbs/OdGeKnotVector.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/nurbs/OdGeNurbSurface.h"
#include "geometry/surfaces/OdGeCone.h"
#include "geometry/surfaces/OdGeCylinder.h"
#include "geometry/surfaces/OdGeEllipCone.h"
#include "geometry/surfaces/OdGeEllipCylinder.h"
#include "geometry/surfaces/OdGeExternalBoundedSurface.h"
#include "modeler/acis/ABException.h"
#include "modeler/acis/colours/ColourAttributes.h"
#include "modeler/acis/definitions/ABSurface_ExternalImpl.h"
#include "modeler/acis/definitions/GeometryRecords.h"
#include "modeler/acis/file/File.h"
#include "modeler/acis/internal/AcisWalk.h"
#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"
#include "modeler/acis/surfaces/ConeDef.h"
#include "modeler/acis/surfaces/SplineDef.h"
#include "modeler/acis/surfaces/SurfaceRecords.h"
#include "modeler/acis/topology/Coedge.h"
#include "modeler/acis/topology/Edge.h"
#include "modeler/acis/topology/Loop.h"
#include "modeler/acis/topology/Shell.h"
#include "modeler/acis/topology/Vertex.h"

#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <numbers>

namespace ACIS {

namespace {

// Lowest stream version that carries sidedness and containment. The read and write methods must
// test the same bound, or the fields after them shift.
constexpr OdInt32 kSidednessVersion = 105;
// The geometry kind answered for a face without a surface it can give.
constexpr OdInt32 kNoSurfaceKind = 60;
// Tolerance given to the parameter intervals built in this file; it does not affect the widening
// of the ranges.
constexpr double kRangeTolerance = 1e-12;

// The surface decides the file whenever there is one, even if the loop belongs to another file;
// the loop is asked only when the surface is null.
File* fileOf(Loop* loop, ENTITY* surface) {
  if (surface)
    return surface->file();
  return loop ? loop->file() : nullptr;
}

} // namespace

Face::Face(File* file) : TopologyRecord(file) {}

// Loop::setFace throws when a loop already refers to a face, so the loops handed over must not
// belong to one yet. The file's entity count is passed as the limit of the walk along the next
// references.
Face::Face(Loop* firstLoop, ENTITY* surface) : TopologyRecord(fileOf(firstLoop, surface)) {
  m_sidedness.setValue(true);
  m_surface.set(surface);
  m_loop.set(firstLoop);
  acisWalkChain(
      firstLoop, [](Loop* loop) { return loop->next(); },
      static_cast<std::size_t>(file()->entityCount()), [this](Loop* loop) { loop->setFace(this); });
}

// The order of the calls is the record layout and has to match write. A stream below the version
// bound leaves sidedness and containment at the values they were constructed with.
void Face::read(AUXStreamIn& in) {
  ColoredEntity::read(in);
  in.readPointer(m_next);
  in.readPointer(m_loop);
  in.readPointer(m_shell);
  in.readPointer(m_subshell);
  in.readPointer(m_surface);
  in.readLogical(m_sense);
  if (in.version() >= kSidednessVersion) {
    // Sidedness has to be read first because its value decides whether a containment field
    // follows. Reading containment for a single-sided face would consume the field after it.
    in.readLogical(m_sidedness);
    // Kept as read: a double-sided face inside a solid is "in".
    if (m_sidedness.value())
      in.readLogical(m_containment);
  }
}

void Face::write(AUXStreamOut& out) {
  ColoredEntity::write(out);
  out.writePointer(m_next);
  out.writePointer(m_loop);
  out.writePointer(m_shell);
  out.writePointer(m_subshell);
  out.writePointer(m_surface);
  out.writeLogical(m_sense);
  if (out.version() >= kSidednessVersion) {
    out.writeLogical(m_sidedness);
    // Uses the same condition as read, so a containment value held by a single-sided face is not
    // written.
    if (m_sidedness.value())
      out.writeLogical(m_containment);
  }
}

OdAnsiString Face::typeName(OdInt32 version) const {
  return joinTypeName("face", ColoredEntity::typeName(version));
}

// The base class goes first, then each reference is resolved against this face's own file. Until
// m_surface is resolved, surfaceRecord answers null and the surface queries behave as if the face
// had no surface.
void Face::resolvePointers(bool collect) {
  ColoredEntity::resolvePointers(collect);
  m_next.resolve(file(), collect);
  m_loop.resolve(file(), collect);
  m_shell.resolve(file(), collect);
  m_subshell.resolve(file(), collect);
  m_surface.resolve(file(), collect);
}

// Changes the sidedness alone; a containment value set earlier stays in the record and is written
// again once the face is double-sided.
void Face::setDoubleSided(bool doubleSided) {
  m_sidedness.setValue(doubleSided);
}

// The surface record is not touched. The flag takes effect where the face is compared with its
// surface, in isPlanar and getOrientToSurface.
void Face::setReversed(bool reversed) {
  m_sense.setValue(reversed);
}

OdResult Face::getSubentityId(OdInt32& kind, OdInt32& index) const {
  // Positions count from 1; the initial 0 means that setSubentityIndex has not given the face one.
  // Both outputs are zeroed on failure.
  if (m_subentityIndex <= 0) {
    kind = 0;
    index = 0;
    return eUnrecoverableErrors;
  }
  kind = 1;
  index = m_subentityIndex;
  return eOk;
}

bool Face::getSurfaceAsNurb(OdGeNurbSurface& surface) const {
  const Surface* record = surfaceRecord();
  if (record == nullptr)
    return false;
  const SurfaceDef& definition = record->surfaceDef();
  if (definition.surfaceType() == kPlane) {
    // Called for its side effect: with false it returns null but fills m_uRange and m_vRange,
    // which the conversion on the next line needs.
    boundedPlane(false);
    return definition.toNurbs(surface, m_uRange, m_vRange);
  }
  if (dynamic_cast<const ConeDef*>(&definition) != nullptr) {
    boundedConeLike(definition, false);
    return definition.toNurbs(surface, m_uRange, m_uRange);
  }
  // An interval built from a tolerance alone is unbounded, so these surfaces are converted without
  // being limited to the face's boundary.
  return definition.toNurbs(surface, OdGeInterval(kRangeTolerance), OdGeInterval(kRangeTolerance));
}

// A missing surface throws here, while getSurfaceAsNurb answers false. The result can still be
// null when a plane or cone-like definition holds no engine surface.
OdGeSurface* Face::getSurface() const {
  const Surface* record = surfaceRecord();
  if (record == nullptr)
    throw ABException(6);
  const SurfaceDef& definition = record->surfaceDef();
  // The plane test comes before the cone test in both surface queries; boundedConeLike repeats it
  // because it can also be called directly.
  if (definition.surfaceType() == kPlane)
    return boundedPlane(true);
  if (dynamic_cast<const ConeDef*>(&definition) != nullptr)
    return boundedConeLike(definition, true);
  return definition.createGeSurface();
}

namespace {

// Widens the box by the curve: exactly for an elliptical arc (its end points and the points
// where a coordinate turns), by samples for other curves.
void curveBox(const OdGeCurve3d& curve, OdGePoint3d& low, OdGePoint3d& high) {
  const auto widen = [&](const OdGePoint3d& point) {
    for (unsigned axis = 0; axis < 3; ++axis) {
      low[axis] = std::min(low[axis], point[axis]);
      high[axis] = std::max(high[axis], point[axis]);
    }
  };
  OdGeInterval interval;
  curve.getInterval(interval);
  // An unbounded parameter range is replaced by one full turn, because the end points below need
  // finite parameters.
  if (!interval.isBounded())
    interval = OdGeInterval(0.0, 2.0 * std::numbers::pi);
  widen(curve.evalPoint(interval.lowerBound()));
  widen(curve.evalPoint(interval.upperBound()));
  if (curve.type() == kEllipArc3d) {
    const auto& arc = static_cast<const OdGeEllipArc3d&>(curve);
    const OdGeVector3d major = arc.majorAxis() * arc.majorRadius();
    const OdGeVector3d minor = arc.minorAxis() * arc.minorRadius();
    const double twoPi = 2.0 * std::numbers::pi;
    for (unsigned axis = 0; axis < 3; ++axis) {
      // Along one axis the arc is center + major * cos(t) + minor * sin(t), which turns where
      // tan(t) = minor / major. That gives one angle and its opposite. With major x = 2 and minor
      // x = 0 the angles are 0 and pi, the points at +2 and -2 from the centre.
      const double turn = std::atan2(minor[axis], major[axis]);
      for (double angle : {turn, turn + std::numbers::pi}) {
        // The turning angle moved into the arc's range, when the arc reaches it.
        double at = angle + twoPi * std::ceil((interval.lowerBound() - angle) / twoPi);
        if (at <= interval.upperBound())
          widen(arc.center() + major * std::cos(at) + minor * std::sin(at));
      }
    }
    return;
  }
  // Both ends are already in the box, so the loop adds the 63 interior points at steps of 1/64 of
  // the range.
  constexpr int kSamples = 64;
  for (int i = 1; i < kSamples; ++i)
    widen(curve.evalPoint(interval.lowerBound() + interval.length() * i / kSamples));
}

} // namespace

void Face::computeExtremePoints(const OdGeVector3d* directions, int count,
                                OdGePoint3d* points) const {
  // The local array has room for four directions; a larger count is cut to 4 and a negative one
  // becomes 0, which offers nothing.
  count = std::clamp(count, 0, 4);
  double maxima[4];
  // Starting at minus infinity lets the first candidate win whatever its sign, and leaves the
  // caller's point untouched when there is no candidate.
  std::fill(maxima, maxima + 4, -std::numeric_limits<double>::infinity());
  // Tests one candidate against every direction. The comparison is strict, so of equally far
  // points the first one met is kept. Only the ranking of the products counts, so directions need
  // not have unit length.
  const auto offer = [&](const OdGePoint3d& point) {
    for (int i = 0; i < count; ++i) {
      const double product = directions[i].dotProduct(point.asVector());
      if (product > maxima[i]) {
        maxima[i] = product;
        points[i] = point;
      }
    }
  };
  // Writes the point only when the record is a vertex with a point; otherwise the false result
  // keeps the default coordinates from being offered.
  const auto vertexPoint = [](ENTITY* record, OdGePoint3d& point) {
    const Vertex* vertex = dynamic_cast<const Vertex*>(record);
    const Point* at = vertex ? vertex->point() : nullptr;
    if (at != nullptr)
      point = at->position();
    return at != nullptr;
  };
  const std::size_t limit = static_cast<std::size_t>(file() ? file()->entityCount() : 0);
  acisWalkChain(
      loop(), [](Loop* item) { return item->next(); }, limit,
      [&](Loop* item) {
        acisWalkChain(
            item->coedge(), [](Coedge* coedge) { return coedge->next(); }, limit,
            [&](Coedge* coedge) {
              // The returns in this lambda skip just the current coedge; the walk goes on with the
              // next one.
              const Edge* edge = coedge->edge();
              if (edge == nullptr)
                return;
              OdGePoint3d start;
              OdGePoint3d end;
              switch (edge->curveKindCode()) {
              case kEllipArc3d: {
                const std::unique_ptr<OdGeCurve3d> curve(edge->createGeCurve(0));
                if (!curve)
                  return;
                OdGePoint3d low(1e20, 1e20, 1e20);
                OdGePoint3d high(-1e20, -1e20, -1e20);
                curveBox(*curve, low, high);
                // The three bits of corner choose low or high per axis: 5 is binary 101 and gives
                // high x, low y, high z. The box encloses the arc, so a corner may lie beyond the
                // boundary but reaches at least as far as the arc does.
                for (int corner = 0; corner < 8; ++corner)
                  offer(OdGePoint3d(corner & 1 ? high.x : low.x, corner & 2 ? high.y : low.y,
                                    corner & 4 ? high.z : low.z));
                break;
              }
              case kLineSeg3d:
                // Both vertices must have points; a line with only one usable end offers neither.
                if (vertexPoint(edge->startVertex(), start) &&
                    vertexPoint(edge->endVertex(), end)) {
                  offer(start);
                  offer(end);
                }
                break;
              case kNurbCurve3d: {
                OdGeNurbCurve3d nurbs;
                if (!edge->toNurbs(nurbs, 0))
                  return;
                // Control points are cheap candidates: with positive weights the curve lies inside
                // their convex hull, so the farthest of them is at least as far as the curve.
                for (int i = 0; i < nurbs.numControlPoints(); ++i)
                  offer(nurbs.controlPointAt(i));
                break;
              }
              default:
                if (vertexPoint(edge->startVertex(), start))
                  offer(start);
                break;
              }
            });
      });
}

void Face::planeRanges(const OdGePlane& plane, OdGeInterval& uRange, OdGeInterval& vRange) const {
  OdGePoint3d origin;
  OdGeVector3d axis1;
  OdGeVector3d axis2;
  plane.getCoordSystem(origin, axis1, axis2);
  // Each axis is paired with its opposite, so the maximum search also finds the minimum along that
  // axis.
  const OdGeVector3d directions[4] = {axis1, -axis1, axis2, -axis2};
  // The plane's origin is the fallback. A face without boundary candidates keeps it in all four
  // places and both ranges shrink to that single parameter.
  OdGePoint3d points[4] = {origin, origin, origin, origin};
  computeExtremePoints(directions, 4, points);
  OdGePoint2d params[4];
  for (int i = 0; i < 4; ++i)
    params[i] = plane.paramOf(points[i]);
  // The margin is taken from the unwidened length: parameters from 2 to 12 give a margin of 0.1
  // and the range 1.9 to 12.1.
  const auto widened = [](double a, double b, double c, double d) {
    const double low = std::min({a, b, c, d});
    const double high = std::max({a, b, c, d});
    const double margin = (high - low) / 100.0;
    return OdGeInterval(low - margin, high + margin, kRangeTolerance);
  };
  uRange = widened(params[0].x, params[1].x, params[2].x, params[3].x);
  vRange = widened(params[0].y, params[1].y, params[2].y, params[3].y);
}

namespace {

// A new bounded surface wrapping a copy of the engine surface.
OdGeSurface* boundedSurfaceOver(const OdGeSurface& surface) {
  // The adapter lives on the stack and ends with this call. The last argument of the bounded
  // surface must stay true so that it copies the definition instead of keeping this address.
  ABSurface_ExternalImpl adapter(surface, true);
  OdIGeExtSurface* modeler = &adapter;
  return new OdGeExternalBoundedSurface(modeler, kExternalModelerSurface, true);
}

} // namespace

OdGeSurface* Face::boundedPlane(bool make) const {
  const Surface* record = surfaceRecord();
  const OdGeSurface* surface = record ? record->surfaceDef().geSurface() : nullptr;
  if (surface == nullptr || surface->type() != kPlane)
    return nullptr;
  const OdGePlane& plane = static_cast<const OdGePlane&>(*surface);
  // One unbounded range is enough to recompute both. Once both are bounded they are kept, even if
  // the loops change later.
  if (!m_uRange.isBounded() || !m_vRange.isBounded())
    planeRanges(plane, m_uRange, m_vRange);
  if (!make)
    return nullptr;
  // The envelope is set on a copy, so the plane in the shared surface definition keeps its own
  // extent.
  OdGePlane bounded(plane);
  bounded.setEnvelope(m_uRange, m_vRange);
  return boundedSurfaceOver(bounded);
}

OdGeSurface* Face::boundedConeLike(const SurfaceDef& definition, bool make) const {
  if (definition.surfaceType() == kPlane)
    return boundedPlane(make);
  const OdGeSurface* own = definition.geSurface();
  if (own == nullptr)
    return nullptr;
  // Works on a copy because setHeight below would otherwise change the surface of the definition.
  std::unique_ptr<OdGeSurface> surface(static_cast<OdGeSurface*>(own->copy()));
  const OdGeEntityKind kind = surface->type();
  if (!m_uRange.isBounded()) {
    const ConeDef* cone = dynamic_cast<const ConeDef*>(&definition);
    // The Z axis is a fallback for a definition that is not a ConeDef; getSurface and
    // getSurfaceAsNurb pass only cone definitions.
    const OdGeVector3d axis = cone ? cone->baseEllipse().normal() : OdGeVector3d::kZAxis;
    const OdGeVector3d directions[2] = {axis, -axis};
    OdGePoint3d points[2];
    computeExtremePoints(directions, 2, points);
    // The u parameter runs along the axis, so the two extreme points along it bound u. Which of
    // them is larger depends on the surface's own direction, hence the max and min below.
    const double first = surface->paramOf(points[0]).x;
    const double second = surface->paramOf(points[1]).x;
    const double high = std::max(first, second);
    const double low = std::min(first, second);
    const double margin = (high - low) / 100.0;
    double upper = high + margin;
    double lower = low - margin;
    if (kind == kCone || kind == kEllipCone) {
      const OdGePoint3d apex = kind == kCone ? static_cast<const OdGeCone&>(*surface).apex()
                                             : static_cast<const OdGeEllipCone&>(*surface).apex();
      const double a = surface->paramOf(apex).x;
      // Widening past the apex would add a piece of the cone's opposite half. With u from 0 to 10
      // the margin is 0.1; an apex at 10.05 lies within it, so the range ends at 10.05 and not at
      // 10.1.
      if (std::fabs(high - a) <= margin)
        upper = a;
      if (std::fabs(low - a) <= margin)
        lower = a;
    }
    m_uRange = OdGeInterval(lower, upper, kRangeTolerance);
  }
  if (!make)
    return nullptr;
  const double lower = m_uRange.lowerBound();
  const double upper = m_uRange.upperBound();
  // The circular kinds convert the u bounds with heightAt before setting the height, while the
  // elliptical kinds take the bounds directly. Another kind is wrapped without a height limit.
  switch (kind) {
  case kCylinder: {
    auto& cylinder = static_cast<OdGeCylinder&>(*surface);
    cylinder.setHeight(OdGeInterval(cylinder.heightAt(lower), cylinder.heightAt(upper)));
    break;
  }
  case kCone: {
    auto& cone = static_cast<OdGeCone&>(*surface);
    cone.setHeight(OdGeInterval(cone.heightAt(lower), cone.heightAt(upper)));
    break;
  }
  case kEllipCone:
    static_cast<OdGeEllipCone&>(*surface).setHeight(OdGeInterval(lower, upper));
    break;
  case kEllipCylinder:
    static_cast<OdGeEllipCylinder&>(*surface).setHeight(OdGeInterval(lower, upper));
    break;
  default:
    break;
  }
  return boundedSurfaceOver(*surface);
}

namespace {

// The NURBS surface of a spline definition on the face's surface, or null.
const OdGeNurbSurface* splineNurbs(const Surface* record) {
  const SplineDef* spline =
      record ? dynamic_cast<const SplineDef*>(&record->surfaceDef()) : nullptr;
  return spline ? spline->nurbsSurface() : nullptr;
}

} // namespace

OdResult Face::getNurbSurfaceProperty(OdInt32 index, OdInt32& value) const {
  const OdGeNurbSurface* nurbs = splineNurbs(surfaceRecord());
  // The range check leaves index 8 as the only value that reaches the default branch of the
  // switch. The output is untouched on failure.
  if (nurbs == nullptr || index < 0 || index > 8)
    return eInvalidInput;
  const OdGeTol closure(1e-10, 1e-10);
  switch (index) {
  case 0:
    value = nurbs->numControlPointsInU();
    break;
  case 1:
    value = nurbs->numControlPointsInV();
    break;
  case 2:
    value = nurbs->numKnotsInU();
    break;
  case 3:
    value = nurbs->numKnotsInV();
    break;
  case 4:
    value = nurbs->degreeInU();
    break;
  case 5:
    value = nurbs->degreeInV();
    break;
  case 6:
    value = nurbs->isClosedInU(closure) ? 1 : 0;
    break;
  case 7:
    value = nurbs->isClosedInV(closure) ? 1 : 0;
    break;
  default:
    value = nurbs->isRationalInU() && nurbs->isRationalInV() ? 1 : 0;
    break;
  }
  return eOk;
}

OdResult Face::getNurbSurfacePeriod(bool& periodic, double& period, bool inU) const {
  const OdGeNurbSurface* nurbs = splineNurbs(surfaceRecord());
  if (nurbs == nullptr)
    return eInvalidInput;
  period = 0.0;
  periodic = inU ? nurbs->isPeriodicInU(period) : nurbs->isPeriodicInV(period);
  // Clears the period again, in case the query stored something there for a surface that is not
  // periodic.
  if (!periodic)
    period = 0.0;
  return eOk;
}

OdResult Face::getNurbSurfaceKnots(OdGeKnotVector& knots, bool inU) const {
  const OdGeNurbSurface* nurbs = splineNurbs(surfaceRecord());
  if (nurbs == nullptr)
    return eInvalidInput;
  if (inU)
    nurbs->getUKnots(knots);
  else
    nurbs->getVKnots(knots);
  return eOk;
}

OdResult Face::getNurbSurfacePoles(OdInt32& countU, OdInt32& countV, OdGePoint3dArray& points,
                                   OdGeDoubleArray& weights) const {
  const OdGeNurbSurface* nurbs = splineNurbs(surfaceRecord());
  if (nurbs == nullptr)
    return eInvalidInput;
  countU = nurbs->numControlPointsInU();
  countV = nurbs->numControlPointsInV();
  nurbs->getControlPoints(points);
  nurbs->getWeights(weights);
  return eOk;
}

OdResult Face::getNurbSurfaceData(OdInt32& degreeU, OdInt32& degreeV, bool& rational,
                                  OdInt32& countU, OdInt32& countV, OdGePoint3dArray& points,
                                  OdGeDoubleArray& weights, OdGeKnotVector& knotsU,
                                  OdGeKnotVector& knotsV) const {
  const OdGeNurbSurface* nurbs = splineNurbs(surfaceRecord());
  if (nurbs == nullptr)
    return eInvalidInput;
  degreeU = nurbs->degreeInU();
  degreeV = nurbs->degreeInV();
  rational = nurbs->isRationalInU() && nurbs->isRationalInV();
  // The status is not tested: the call can fail only for lack of the NURBS surface that was just
  // found.
  getNurbSurfacePoles(countU, countV, points, weights);
  nurbs->getUKnots(knotsU);
  nurbs->getVKnots(knotsV);
  return eOk;
}

// The resolved check comes first so that a query made before resolvePointers gets null instead of
// using a bare stream reference.
Surface* Face::surfaceRecord() const {
  return m_surface.isResolved() ? acisRecordAs<Surface>(m_surface) : nullptr;
}

bool Face::getSurfaceType(OdInt32& kind) const {
  kind = kNoSurfaceKind;
  if (const Surface* surface = surfaceRecord())
    kind = surface->surfaceDef().surfaceType();
  return kind != kNoSurfaceKind;
}

// The two reversals cancel out. A forward face on a reversed spline gives false, a reversed face
// on it gives true, and on other surfaces the answer is simply the opposite of the sense.
bool Face::getOrientToSurface() const {
  const Spline* spline = dynamic_cast<const Spline*>(surfaceRecord());
  if (spline != nullptr && spline->splineDef().reversal())
    return m_sense.value();
  return !m_sense.value();
}

bool Face::isPlanar(OdGeVector3d* normal) const {
  const Surface* surface = surfaceRecord();
  if (surface == nullptr || surface->surfaceDef().surfaceType() != kPlane)
    return false;
  if (normal != nullptr) {
    // The definition may report a plane without holding a plane object; the Z axis then stands in,
    // and the face's sense is applied to it as well.
    const OdGeSurface* plane = surface->surfaceDef().geSurface();
    *normal = plane && plane->type() == kPlane ? static_cast<const OdGePlane*>(plane)->normal()
                                               : OdGeVector3d::kZAxis;
    if (isReversed())
      normal->negate();
  }
  return true;
}

OdIBrShell* Face::getShell() const {
  return shell();
}

OdIBrLoop* Face::nextLoop(OdIBrLoop* start, OdIBrLoop*& current) {
  return acisTraversalStep(loop(), start, current, [](Loop* loop) { return loop->next(); });
}

bool Face::getTrueColor(OdUInt32& color) const {
  return ColoredEntity::getTrueColor(color);
}

bool Face::getColorIndex(OdUInt16& index) const {
  return ColoredEntity::getColorIndex(index);
}

bool Face::getMaterial(OdUInt64& materialId) const {
  // Only the first attribute of this class counts, which is why setMaterial removes the old ones
  // before adding its own.
  const Adesk_material* material = acisFirstAttrib<Adesk_material>(*this);
  if (material == nullptr)
    return false;
  materialId = material->materialId();
  return true;
}

bool Face::getMaterialMapper(OdGeMatrix3d& matrix, OdUInt8& projection, OdUInt8& tiling,
                             OdUInt8& autoTransform) const {
  const Adesk_MaterialMapper* mapper = acisFirstAttrib<Adesk_MaterialMapper>(*this);
  if (mapper == nullptr)
    return false;
  matrix = mapper->matrix();
  projection = static_cast<OdUInt8>(mapper->projection());
  tiling = static_cast<OdUInt8>(mapper->tiling());
  autoTransform = static_cast<OdUInt8>(mapper->autoTransform());
  return true;
}

bool Face::setMaterial(OdUInt64 materialId) {
  // Removal comes before the allocation, so a false result means the face has no material left.
  // Exceptions other than std::bad_alloc go on to the caller.
  acisRemoveAttribs<Adesk_material>(*this);
  try {
    addAttrib(new Adesk_material(file(), materialId));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void Face::setMaterialMapper(OdUInt8 projection, OdUInt8 tiling, OdUInt8 autoTransform,
                             const OdGeMatrix3d& matrix) {
  // Unlike in setMaterial, a failed allocation here reaches the caller as an exception, after the
  // old mappers are gone.
  acisRemoveAttribs<Adesk_MaterialMapper>(*this);
  addAttrib(new Adesk_MaterialMapper(file(), projection, tiling, autoTransform, matrix));
}

Face* Face::next() const {
  return acisRecordAs<Face>(m_next);
}

void Face::setNext(Face* face) {
  m_next.set(face);
}

Loop* Face::loop() const {
  return acisRecordAs<Loop>(m_loop);
}

// Changes the face's reference alone. Unlike the constructor it does not call setFace on the
// loops, so the caller has to keep both directions in step.
void Face::setLoop(Loop* loop) {
  m_loop.set(loop);
}

Shell* Face::shell() const {
  return acisRecordAs<Shell>(m_shell);
}

void Face::setShell(Shell* shell) {
  m_shell.set(shell);
}

} // namespace ACIS
