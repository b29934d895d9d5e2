/*
 * Describes a piece of a curve by two vertices, a sense and a pair of parameters, and turns it
 * into engine curves. The parameters come from the record or are computed from the vertex
 * positions on first need, and they are kept in the edge's direction. curveInterval converts them
 * back to the curve's own direction, and createGeCurve and toNurbs cut the curve to that interval
 * and reverse it on request. References must be resolved before any of this gives a meaningful
 * result.
 */
#include "modeler/acis/topology/Edge.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/curves/CurveRecords.h"
#include "modeler/acis/internal/AcisWalk.h"
#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"
#include "modeler/acis/topology/Coedge.h"
#include "modeler/acis/topology/Face.h"
#include "modeler/acis/topology/Loop.h"
#include "modeler/acis/topology/Vertex.h"

#include "geometry/curves/OdGeCurve3d.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "runtime/objects/OdError.h"

#include <cmath>
#include <exception>
#include <memory>
#include <unordered_set>

namespace ACIS {

namespace {

// Parameters and convexity are fields from this version.
constexpr OdInt32 kParametersVersion = 500;
constexpr OdInt32 kOtherCurveKind = 56;
constexpr char kUnknownConvexity[] = "unknown";
constexpr double kIntervalTolerance = 1e-12;
constexpr double kPointTolerance = 1e-10;
// Parameters this close to a bound of the range count as inside it.
constexpr double kRangeSlack = 1e-6;
// A periodic adjustment that needs more turns than this has no sensible answer.
constexpr int kMaxTurns = 1000;

// Calls `step` while `more` holds, at most kMaxTurns times; false when it would go on.
template <class More, class Step>
bool boundedWhile(More more, Step step) {
  // The condition is tested before the limit, so a loop that settles after exactly 1000 steps
  // still succeeds, and one that needs a further step fails.
  for (int turn = 0; more(); ++turn) {
    if (turn == kMaxTurns)
      return false;
    step();
  }
  return true;
}

// The position of a vertex record; false without one (or when it gives none).
bool vertexPosition(const ENTITY* record, OdGePoint3d& position) {
  const Vertex* vertex = dynamic_cast<const Vertex*>(record);
  if (vertex == nullptr)
    return false;
  try {
    position = vertex->position();
    return true;
  } catch (const ABException&) {
    return false;
  }
}

File* fileOf(ENTITY* curve, ENTITY* startVertex, ENTITY* endVertex) {
  if (curve)
    return curve->file();
  if (startVertex)
    return startVertex->file();
  return endVertex ? endVertex->file() : nullptr;
}

} // namespace

Edge::Edge(File* file) : TopologyRecord(file), m_convexity(kUnknownConvexity) {}

Edge::Edge(ENTITY* curve, ENTITY* startVertex, ENTITY* endVertex, bool reversed)
    : TopologyRecord(fileOf(curve, startVertex, endVertex)), m_convexity(kUnknownConvexity) {
  m_curve.set(curve);
  m_start.set(startVertex);
  m_end.set(endVertex);
  m_sense.setValue(reversed);
  if (Vertex* vertex = dynamic_cast<Vertex*>(startVertex))
    vertex->setEdge(this);
  if (Vertex* vertex = dynamic_cast<Vertex*>(endVertex))
    vertex->setEdge(this);
  // Comes last because the computation reads the curve, both vertices and the sense set above.
  if (curve)
    ensureParameters();
}

void Edge::read(AUXStreamIn& in) {
  ColoredEntity::read(in);
  const bool withParameters = in.version() >= kParametersVersion;
  in.readPointer(m_start);
  if (withParameters)
    in.readDouble(m_startParameter);
  in.readPointer(m_end);
  if (withParameters)
    in.readDouble(m_endParameter);
  in.readPointer(m_coedge);
  in.readPointer(m_curve);
  in.readLogical(m_sense);
  if (withParameters) {
    in.readString(m_convexity);
    // Data before version 500 leaves the flag alone, so the parameters are computed later. That
    // cannot be done here, where the vertices and the curve are still unresolved references.
    m_parametersKnown = true;
  }
}

void Edge::write(AUXStreamOut& out) {
  ColoredEntity::write(out);
  const bool withParameters = out.version() >= kParametersVersion;
  // Must come before the first field is written, since the start parameter goes out between the
  // two vertices.
  if (withParameters)
    ensureParameters();
  out.writePointer(m_start);
  if (withParameters)
    out.writeDouble(m_startParameter);
  out.writePointer(m_end);
  if (withParameters)
    out.writeDouble(m_endParameter);
  out.writePointer(m_coedge);
  out.writePointer(m_curve);
  out.writeLogical(m_sense);
  if (withParameters)
    out.writeAnsiString(m_convexity);
}

OdAnsiString Edge::typeName(OdInt32 version) const {
  return joinTypeName("edge", ColoredEntity::typeName(version));
}

void Edge::resolvePointers(bool collect) {
  ColoredEntity::resolvePointers(collect);
  m_start.resolve(file(), collect);
  m_end.resolve(file(), collect);
  if (!collect)
    m_coedge.resolve(file(), collect);
  m_curve.resolve(file(), collect);
}

void Edge::ensureParameters() {
  // Known parameters are kept as they are. Setting another vertex, curve or sense does not clear
  // the flag, so whoever changes them must call setParameters if the range changes too.
  if (m_parametersKnown)
    return;
  computeParameters();
  m_parametersKnown = true;
}

void Edge::setParameters(double start, double end) {
  m_startParameter = start;
  m_endParameter = end;
  m_parametersKnown = true;
}

Curve* Edge::curveRecord() const {
  return m_curve.isResolved() ? acisRecordAs<Curve>(m_curve) : nullptr;
}

// Projects both vertices onto the curve, negates the results where the sense asks for it, widens
// an empty range and finally shifts a periodic range into the definition's interval. Without a
// curve both parameters are 0, and a failure in the later steps gives 0 and 0 as well.
void Edge::computeParameters() {
  m_startParameter = 0.0;
  m_endParameter = 0.0;
  const Curve* curve = curveRecord();
  if (curve == nullptr)
    return;
  const CurveDef& definition = curve->definition();
  // Straights, ellipses and intcurves run against a reversed edge with negated parameters.
  const bool negated = isReversed() && curve->curveKind() <= 2;
  // A missing vertex, or a position the definition cannot project, gives the fallback instead of
  // an error. An edge with a curve but no usable vertices therefore starts out with the range 0 to
  // 1.
  const auto parameterOf = [&definition](const AUXPointer& vertex, double fallback) {
    OdGePoint3d position;
    if (!vertex.isResolved() || !vertexPosition(vertex.get(), position))
      return fallback;
    try {
      return definition.paramOf(position);
    } catch (const ABException&) {
    } catch (const OdError&) {
    } catch (const std::exception&) {
    }
    return fallback;
  };
  double start = parameterOf(m_start, 0.0);
  double end = parameterOf(m_end, 1.0);
  // A reversed line whose vertices lie at 5 and 2 gets -5 and -2, so the parameters rise along the
  // edge. curveInterval turns them back into 2 to 5.
  if (negated) {
    start = -start;
    end = -end;
  }
  try {
    // A definition whose period is not positive is treated as not periodic: adding such a
    // period would never move the parameters.
    const bool periodic = definition.isPeriodic() && definition.period() > 0.0;
    const double period = periodic ? definition.period() : 0.0;
    // Equal parameters mean a closed edge: on a periodic curve it covers one full turn, so 1 and 1
    // with period 6 become 1 and 7. Other curves take the whole range of their definition.
    if (start == end) {
      if (periodic) {
        end = start + period;
      } else {
        try {
          start = definition.startParam();
          end = definition.endParam();
        } catch (const ABException&) {
          start = 0.0;
          end = 0.0;
        } catch (const OdError&) {
          start = 0.0;
          end = 0.0;
        }
      }
    }
    if (periodic && std::isfinite(start) && std::isfinite(end)) {
      const OdGeInterval& interval = definition.interval();
      double lower = 0.0;
      double upper = 0.0;
      if (interval.isBounded()) {
        lower = interval.lowerBound();
        upper = interval.upperBound();
      } else {
        lower = definition.startParam();
        upper = definition.endParam();
      }
      // The bounds have to follow the parameters' direction: for negated parameters a range of 0
      // to 6 becomes -6 to 0.
      if (isReversed()) {
        const double first = lower;
        lower = negated ? -upper : upper;
        upper = negated ? -first : first;
      }
      // First the end is raised above the start, then both move together, which keeps the length
      // of the range. With period 360 and bounds 0 and 360, a start of 270 and an end of 90 become
      // 270 and 450, then -90 and 90. The upper bound is handled last and so takes precedence: a
      // range across the seam may begin below the lower bound.
      const bool settled =
          boundedWhile([&] { return end < start; }, [&] { end += period; }) &&
          boundedWhile([&] { return start < lower + kRangeSlack || end < lower + kRangeSlack; },
                       [&] {
                         start += period;
                         end += period;
                       }) &&
          boundedWhile([&] { return start > upper + kRangeSlack || end > upper + kRangeSlack; },
                       [&] {
                         start -= period;
                         end -= period;
                       });
      if (!settled) {
        start = 0.0;
        end = 0.0;
      }
    }
  } catch (const ABException&) {
    start = 0.0;
    end = 0.0;
  } catch (const OdError&) {
    start = 0.0;
    end = 0.0;
  }
  m_startParameter = start;
  m_endParameter = end;
}

OdResult Edge::getSubentityId(OdInt32& kind, OdInt32& index) const {
  // Zero is the initial value and means that no position has been assigned, so valid positions
  // start at 1.
  if (m_subentityIndex <= 0) {
    kind = 0;
    index = 0;
    return eUnrecoverableErrors;
  }
  kind = 2;
  index = m_subentityIndex;
  return eOk;
}

OdIBrVertex* Edge::getVertex1() const {
  return dynamic_cast<OdIBrVertex*>(startVertex());
}

OdIBrVertex* Edge::getVertex2() const {
  return dynamic_cast<OdIBrVertex*>(endVertex());
}

OdInt32 Edge::curveKindCode() const {
  const Curve* curve = curveRecord();
  if (curve == nullptr)
    return kOtherCurveKind;
  switch (curve->curveKind()) {
  case 0:
    return kLineSeg3d;
  case 1:
    return kEllipArc3d;
  case 2:
    // An intcurve counts as NURBS only if its definition really yields one; a definition that
    // throws is reported like one without a NURBS form.
    try {
      return curve->definition().nurbsCurve() ? kNurbCurve3d : kOtherCurveKind;
    } catch (const ABException&) {
      return kOtherCurveKind;
    }
  default:
    return kOtherCurveKind;
  }
}

OdGeInterval Edge::curveInterval() const {
  OdGePoint3d startPoint;
  OdGePoint3d endPoint;
  // Vertices within 1e-10 of each other leave the interval unbounded, which stands for the whole
  // curve. The stored parameters are neither used nor computed in this case.
  if (m_start.isResolved() && m_end.isResolved() && vertexPosition(m_start.get(), startPoint) &&
      vertexPosition(m_end.get(), endPoint) &&
      startPoint.isEqualTo(endPoint, OdGeTol(kPointTolerance)))
    return OdGeInterval(kIntervalTolerance);
  // The first call on a const edge may thus write the parameter fields, so it must not run at the
  // same time as other uses of the same edge.
  const_cast<Edge*>(this)->ensureParameters();
  const double start = m_startParameter;
  const double end = m_endParameter;
  if (!isReversed())
    return OdGeInterval(start, end, kIntervalTolerance);
  const Curve* curve = curveRecord();
  if (curve != nullptr && curve->curveKind() <= 2)
    return OdGeInterval(-end, -start, kIntervalTolerance);
  return OdGeInterval(-start, -end, kIntervalTolerance);
}

OdGeCurve3d* Edge::createGeCurve(OdInt32 mode) const {
  const Curve* curve = curveRecord();
  if (curve == nullptr || (mode != 0 && mode != 1))
    return nullptr;
  const OdGeInterval interval = curveInterval();
  std::unique_ptr<OdGeCurve3d> result(curve->definition().createGeCurve(interval));
  // An unbounded interval is left unreversed, so a closed edge gives its curve in the curve's
  // direction even in mode 1. The smart pointer frees the curve if the reversal throws.
  if (result && mode == 1 && isReversed() && interval.isBounded())
    acisReverseGeCurve(*result);
  return result.release();
}

bool Edge::toNurbs(OdGeNurbCurve3d& nurbs, OdInt32 mode) const {
  const Curve* curve = curveRecord();
  if (curve == nullptr || (mode != 0 && mode != 1))
    return false;
  const OdGeInterval interval = curveInterval();
  if (!curve->definition().toNurbs(nurbs, interval))
    return false;
  // Follows the same rule as createGeCurve, so both forms of the curve run in the same direction.
  if (mode == 1 && isReversed() && interval.isBounded())
    nurbs.reverseParam();
  return true;
}

OdInt32 Edge::getCurveType() const {
  return curveKindCode();
}

OdResult Edge::getCurveStatus(OdGeCurve3d*& curve) const {
  curve = curveRecord() ? getCurve() : nullptr;
  return curve ? eOk : eDegenerateGeometry;
}

OdGeCurve3d* Edge::getCurve() const {
  // Callers of the interface get null instead of an ABException; other exception types pass
  // through. getCurveAsNurb does the same with false.
  try {
    return createGeCurve(0);
  } catch (const ABException&) {
    return nullptr;
  }
}

bool Edge::getCurveAsNurb(OdGeNurbCurve3d& curve) const {
  try {
    return toNurbs(curve, 0);
  } catch (const ABException&) {
    return false;
  }
}

bool Edge::getOrientToCurve() const {
  return !m_sense.value();
}

OdIBrCoedge* Edge::nextCoedge(OdIBrCoedge* start, OdIBrCoedge*& current) {
  return acisTraversalStep(coedge(), start, current,
                           [](Coedge* coedge) { return coedge->partner(); });
}

bool Edge::hasColor(OdUInt32 kinds) const {
  return ColoredEntity::hasColor(kinds);
}

bool Edge::getTrueColor(OdUInt32& color) const {
  // The face is reached through the first coedge only, and a coedge owned by a wire has no loop to
  // lead there. hasColor and getColorIndex do not look at the face, so they can report no colour
  // where this method finds one.
  if (ColoredEntity::getTrueColor(color))
    return true;
  const Coedge* first = coedge();
  const Loop* loop = first ? first->loop() : nullptr;
  const Face* face = loop ? loop->face() : nullptr;
  return face != nullptr && face->getTrueColor(color);
}

bool Edge::getColorIndex(OdUInt16& index) const {
  return ColoredEntity::getColorIndex(index);
}

bool Edge::isDegenerate() const {
  // Compares the vertex records, not their positions: two separate vertices at the same point do
  // not make the edge degenerate.
  return m_start.get() == m_end.get() && m_curve.get() == nullptr;
}

OdInt32 Edge::partnerCount() const {
  Coedge* first = coedge();
  std::unordered_set<const Coedge*> seen;
  // The set both counts and ends the walk: in a ring of two the third step meets the first coedge
  // again and the result is 2. An edge without a coedge gives 0.
  for (Coedge* coedge = first; coedge != nullptr && seen.insert(coedge).second;
       coedge = coedge->partner()) {
  }
  return static_cast<OdInt32>(seen.size());
}

Coedge* Edge::coedge() const {
  return acisRecordAs<Coedge>(m_coedge);
}

void Edge::setCoedge(Coedge* coedge) {
  m_coedge.set(coedge);
}

} // namespace ACIS
