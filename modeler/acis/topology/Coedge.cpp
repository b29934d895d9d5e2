/*
 * Links the uses of edges into two kinds of ring: next and previous run around the owner, partner
 * runs through the coedges on the same edge. The owner is a loop or a wire, but the record holds
 * one reference for both, so read puts it in the loop field and resolvePointers moves it to the
 * wire field if it names a wire. The curve methods take the edge's curve and add the coedge's own
 * direction.
 */
#include "modeler/acis/topology/Coedge.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/curves/CurveRecords.h"
#include "modeler/acis/definitions/GeometryRecords.h"
#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"
#include "modeler/acis/topology/Edge.h"
#include "modeler/acis/topology/Loop.h"
#include "modeler/acis/topology/Wire.h"

#include "geometry/curves/OdGeCurve3d.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"

#include <memory>
#include <unordered_set>

namespace ACIS {

namespace {

// The sense is a long up to this version, a logical after it.
constexpr OdInt32 kSenseLongLastVersion = 201;
constexpr OdInt32 kExtraLongVersion = 21800;

} // namespace

Coedge::Coedge(File* file) : TopologyRecord(file) {}

Coedge::Coedge(Edge* edge, bool reversed) : TopologyRecord(edge ? edge->file() : nullptr) {
  m_sense.setValue(reversed);
  // Until the caller links it to others, the coedge is its own neighbour on both sides.
  m_next.set(this);
  m_previous.set(this);
  m_edge.set(edge);
  Coedge* first = edge->coedge();
  if (first == nullptr) {
    edge->setCoedge(this);
    return;
  }
  // Appended at the end of the partner ring, whose last member leads back to the first.
  std::unordered_set<const Coedge*> seen;
  // With partners A and B, the walk stops at B because B leads back to A; then B leads to the new
  // coedge and that to A. A lone A without a partner becomes a ring of two. The set ends the walk
  // if the references circle without coming back to the first.
  Coedge* last = first;
  while (seen.insert(last).second) {
    Coedge* partner = last->partner();
    if (partner == nullptr || partner == first)
      break;
    last = partner;
  }
  last->setPartner(this);
  m_partner.set(first);
}

void Coedge::read(AUXStreamIn& in) {
  ENTITYPatTemplate::read(in);
  in.readPointer(m_next);
  in.readPointer(m_previous);
  in.readPointer(m_partner);
  in.readPointer(m_edge);
  if (in.version() <= kSenseLongLastVersion) {
    OdInt32 sense = 0;
    in.readLong(sense);
    m_sense.setValue(sense != 0);
  } else {
    in.readLogical(m_sense);
  }
  // One owner reference: the loop, or the wire of a wire's coedge (told apart on resolution).
  in.readPointer(m_loop);
  // Clears a wire left from before, as the owner's kind is unknown until resolvePointers runs.
  m_wire.set(nullptr);
  if (in.version() >= kExtraLongVersion)
    in.readLong(m_extraLong);
  in.readPointer(m_pcurve);
}

void Coedge::write(AUXStreamOut& out) {
  ENTITYPatTemplate::write(out);
  out.writePointer(m_next);
  out.writePointer(m_previous);
  out.writePointer(m_partner);
  out.writePointer(m_edge);
  if (out.version() <= kSenseLongLastVersion)
    out.writeLong(m_sense.value() ? 1 : 0);
  else
    out.writeLogical(m_sense);
  // An unresolved loop reference is written as it stands, since it may still name either kind of
  // owner. Only a loop resolved to null hands the place to the wire.
  const bool hasLoop = !m_loop.isResolved() || m_loop.get() != nullptr;
  out.writePointer(hasLoop ? m_loop : m_wire);
  if (out.version() >= kExtraLongVersion)
    out.writeLong(m_extraLong);
  out.writePointer(m_pcurve);
}

OdAnsiString Coedge::typeName(OdInt32 version) const {
  return joinTypeName("coedge", ENTITYPatTemplate::typeName(version));
}

void Coedge::resolvePointers(bool collect) {
  ENTITYPatTemplate::resolvePointers(collect);
  m_next.resolve(file(), collect);
  m_previous.resolve(file(), collect);
  if (!collect)
    m_partner.resolve(file(), collect);
  m_edge.resolve(file(), collect);
  if (!m_loop.isResolved()) {
    // The type of the record found decides the owner, and a negative index is not looked up. This
    // has to happen before the loop reference is resolved, while its index still stands for either
    // kind.
    const OdInt32 ownerIndex = m_loop.index();
    Wire* wire =
        ownerIndex < 0 ? nullptr : dynamic_cast<Wire*>(file()->entityForReference(ownerIndex));
    if (wire != nullptr) {
      m_wire.set(wire);
      m_loop.set(nullptr);
    } else {
      m_loop.resolve(file(), collect);
    }
  }
  m_pcurve.resolve(file(), collect);
}

OdIBrEdge* Coedge::getEdge() const {
  return edge();
}

OdIBrLoop* Coedge::getLoop() const {
  return loop();
}

OdIBrCoedge* Coedge::nextPartner(OdIBrCoedge* start, OdIBrCoedge*& current) {
  // A null start begins the walk at this coedge. Later calls move one partner on from current, or
  // from start if current is null. In a closed ring of A and B the results are A, B, A: the walk
  // returns to its beginning instead of giving null, which comes only where a partner is missing.
  if (start == nullptr) {
    current = this;
    return this;
  }
  Coedge* after = dynamic_cast<Coedge*>(current ? current : start);
  Coedge* partner = after ? after->partner() : nullptr;
  if (partner == nullptr) {
    current = start;
    return nullptr;
  }
  current = partner;
  return partner;
}

OdGeCurve3d* Coedge::orientedCurve(OdInt32 mode) const {
  const Edge* record = edge();
  if (record == nullptr || mode < 0 || mode > 2)
    return nullptr;
  if (mode != 2)
    return record->createGeCurve(mode);
  // The two reversals add up: a reversed coedge on a reversed edge gets the curve in its original
  // direction again. The caller owns the result.
  std::unique_ptr<OdGeCurve3d> curve(record->createGeCurve(1));
  if (curve && isReversed())
    acisReverseGeCurve(*curve);
  return curve.release();
}

bool Coedge::orientedCurveAsNurb(OdGeNurbCurve3d& curve, OdInt32 mode) const {
  const Edge* record = edge();
  if (record == nullptr || mode < 0 || mode > 2)
    return false;
  // Edge::toNurbs accepts only modes 0 and 1, so mode 2 asks for the edge's direction and adds the
  // coedge's reversal afterwards.
  if (!record->toNurbs(curve, mode == 2 ? 1 : mode))
    return false;
  if (mode == 2 && isReversed())
    curve.reverseParam();
  return true;
}

bool Coedge::pcurveAsNurb(OdGeNurbCurve2d& curve) const {
  const PCurve* record = m_pcurve.isResolved() ? acisRecordAs<PCurve>(m_pcurve) : nullptr;
  return record != nullptr && record->toNurbs2d(curve);
}

ENTITY* Coedge::startVertex() const {
  const Edge* record = edge();
  if (record == nullptr)
    throw ABException(ABException::kMalformedData);
  // Start and end are those of the edge, so only the coedge's own sense matters here, not the
  // edge's sense against its curve.
  return isReversed() ? record->endVertex() : record->startVertex();
}

Coedge* Coedge::next() const {
  return acisRecordAs<Coedge>(m_next);
}

void Coedge::setNext(Coedge* coedge) {
  m_next.set(coedge);
}

Coedge* Coedge::previous() const {
  return acisRecordAs<Coedge>(m_previous);
}

void Coedge::setPrevious(Coedge* coedge) {
  m_previous.set(coedge);
}

Coedge* Coedge::partner() const {
  return acisRecordAs<Coedge>(m_partner);
}

void Coedge::setPartner(Coedge* coedge) {
  m_partner.set(coedge);
}

Edge* Coedge::edge() const {
  return acisRecordAs<Edge>(m_edge);
}

void Coedge::setEdge(Edge* edge) {
  m_edge.set(edge);
}

Loop* Coedge::loop() const {
  return acisRecordAs<Loop>(m_loop);
}

void Coedge::setLoop(Loop* loop) {
  m_loop.set(loop);
  // A coedge has one owner at a time. Passing null clears only the loop and keeps a wire that is
  // already set; setWire mirrors this.
  if (loop)
    m_wire.set(nullptr);
}

Wire* Coedge::wire() const {
  return acisRecordAs<Wire>(m_wire);
}

void Coedge::setWire(Wire* wire) {
  m_wire.set(wire);
  if (wire)
    m_loop.set(nullptr);
}

} // namespace ACIS
