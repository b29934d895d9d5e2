#include "modeler/acis/topology/Edge.h"

#include "modeler/acis/internal/AcisWalk.h"
#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"
#include "modeler/acis/topology/Coedge.h"

#include <unordered_set>

namespace ACIS {

namespace {

// Parameters and convexity are fields from this version.
constexpr OdInt32 kParametersVersion = 500;
constexpr OdInt32 kOtherCurveKind = 56;
constexpr char kUnknownConvexity[] = "unknown";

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
    m_parametersKnown = true;
  }
}

void Edge::write(AUXStreamOut& out) {
  ColoredEntity::write(out);
  const bool withParameters = out.version() >= kParametersVersion;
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
  if (m_parametersKnown)
    return;
  // The parameters come from the curve's definition; an edge without a curve, or whose curve
  // record gives no definition, gets 0 and 0 (the result of a failing definition).
  m_startParameter = 0.0;
  m_endParameter = 0.0;
  m_parametersKnown = true;
}

OdResult Edge::getSubentityId(OdInt32& kind, OdInt32& index) const {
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

// Curves need the geometry records, which this library keeps as tokens: an edge gives no curve.
OdInt32 Edge::getCurveType() const {
  return kOtherCurveKind;
}

OdResult Edge::getCurveStatus(OdGeCurve3d*& curve) const {
  curve = getCurve();
  return curve ? eOk : eDegenerateGeometry;
}

OdGeCurve3d* Edge::getCurve() const {
  return nullptr;
}

bool Edge::getCurveAsNurb(OdGeNurbCurve3d&) const {
  return false;
}

bool Edge::getOrientToCurve() const {
  return !m_sense.value();
}

OdIBrCoedge* Edge::nextCoedge(OdIBrCoedge* start, OdIBrCoedge*& current) {
  return acisTraversalStep(coedge(), start, current,
                           [](Coedge* coedge) { return coedge->partner(); });
}

// Colours live in attribute records, which this library keeps as tokens.
bool Edge::hasColor(OdUInt32) const {
  return false;
}

bool Edge::getTrueColor(OdUInt32&) const {
  return false;
}

bool Edge::getColorIndex(OdUInt16&) const {
  return false;
}

bool Edge::isDegenerate() const {
  return m_start.get() == m_end.get() && m_curve.get() == nullptr;
}

OdInt32 Edge::partnerCount() const {
  Coedge* first = coedge();
  std::unordered_set<const Coedge*> seen;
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
