/*
 * Stores one boundary loop of a face, links its coedges into a ring and answers lookups by vertex
 * and edge. The next references of the coedges form the ring; startCoedge finds and caches where
 * it closes, and findOnRing walks it from there for the vertex and edge searches. The curve
 * queries first find the coedge on an edge and then pass the work to it. The coedges must
 * therefore be linked before the first lookup; setCoedges drops the cached start.
 */
#include "modeler/acis/topology/Loop.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/internal/AcisWalk.h"
#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"
#include "modeler/acis/topology/Coedge.h"
#include "modeler/acis/topology/Edge.h"
#include "modeler/acis/topology/Face.h"

#include "geometry/curves/OdGeCurve3d.h"
#include "geometry/nurbs/OdGeNurbCurve2d.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"

#include <unordered_set>

namespace ACIS {

namespace {

// Checks the array before it is used, because the base class needs the file before the constructor
// body runs.
File* fileOfFirst(Coedge* const* coedges, OdInt32 count) {
  return coedges != nullptr && count > 0 && coedges[0] != nullptr ? coedges[0]->file() : nullptr;
}

// Calls visit for each coedge of the loop's ring, from the start coedge once round; visit
// returns true to stop.
template <class Visit>
Coedge* findOnRing(const Loop& loop, Visit visit) {
  Coedge* start = loop.startCoedge();
  Coedge* found = nullptr;
  acisWalkChain(
      start, [](Coedge* coedge) { return coedge->next(); },
      static_cast<std::size_t>(loop.file()->entityCount()),
      [&](Coedge* coedge) {
        // The walk has no early exit, so this test keeps the first match and stops further calls
        // of visit.
        if (found == nullptr && visit(coedge))
          found = coedge;
      });
  return found;
}

} // namespace

Loop::Loop(File* file) : TopologyRecord(file) {}

// Null entries after the first are skipped. For coedges A, B, C without links, B gives the ring
// A-B; C then finds A as the successor of B and goes between them, giving A-B-C. A single coedge
// keeps the links it came with.
Loop::Loop(Coedge* const* coedges, OdInt32 count) : TopologyRecord(fileOfFirst(coedges, count)) {
  Coedge* first = coedges[0];
  m_coedge.set(first);
  first->setLoop(this);
  Coedge* previous = first;
  for (OdInt32 i = 1; i < count; ++i) {
    Coedge* coedge = coedges[i];
    if (coedge == nullptr)
      continue;
    // Inserted into the ring after the one before it.
    Coedge* after = previous->next();
    // With no successor yet, the new coedge points back to the previous one, which closes a ring
    // of two.
    coedge->setNext(after ? after : previous);
    coedge->setPrevious(previous);
    if (after)
      after->setPrevious(coedge);
    else
      previous->setPrevious(coedge);
    previous->setNext(coedge);
    coedge->setLoop(this);
    previous = coedge;
  }
}

// The order next loop, first coedge, face is the record layout and must stay the same as in write.
void Loop::read(AUXStreamIn& in) {
  ENTITYPatTemplate::read(in);
  in.readPointer(m_next);
  in.readPointer(m_coedge);
  in.readPointer(m_face);
}

void Loop::write(AUXStreamOut& out) {
  ENTITYPatTemplate::write(out);
  out.writePointer(m_next);
  out.writePointer(m_coedge);
  out.writePointer(m_face);
}

OdAnsiString Loop::typeName(OdInt32 version) const {
  return joinTypeName("loop", ENTITYPatTemplate::typeName(version));
}

void Loop::resolvePointers(bool collect) {
  ENTITYPatTemplate::resolvePointers(collect);
  m_next.resolve(file(), collect);
  m_coedge.resolve(file(), collect);
  m_face.resolve(file(), collect);
}

void Loop::setCoedges(Coedge* first) {
  // The loop must have no coedge yet; existing ones are not detached or replaced here.
  if (coedge() != nullptr)
    throw ABException(ABException::kUnresolved);
  m_coedge.set(first);
  // The cached start belongs to the old coedges, and a cached null would otherwise hide the new
  // ring.
  m_startCoedgeKnown = false;
  m_startCoedge = nullptr;
  acisWalkChain(
      first, [](Coedge* coedge) { return coedge->next(); },
      static_cast<std::size_t>(file()->entityCount()),
      [this](Coedge* coedge) { coedge->setLoop(this); });
}

// A loop takes a face only once; a second call throws, even with the same face. The Face
// constructor calls this for each loop in its list.
void Loop::setFace(Face* face) {
  if (m_face.get() != nullptr)
    throw ABException(ABException::kUnresolved);
  m_face.set(face);
}

Coedge* Loop::startCoedge() const {
  // The separate flag lets a null result be cached too, so a loop without a ring is not searched
  // again.
  if (m_startCoedgeKnown)
    return m_startCoedge;
  // The first coedge met twice along the next references is the first on the closed ring; a
  // null reference on the way means there is no ring.
  Coedge* result = nullptr;
  std::unordered_set<const Coedge*> seen;
  for (Coedge* step = coedge(); step != nullptr; step = step->next()) {
    // For the references A, B, C, B the second B is refused by the set and becomes the start; A
    // only leads into the ring and is left out.
    if (!seen.insert(step).second) {
      result = step;
      break;
    }
  }
  m_startCoedge = result;
  m_startCoedgeKnown = true;
  return result;
}

bool Loop::containsVertex(const ENTITY* vertex) const {
  return findOnRing(*this, [vertex](Coedge* coedge) {
           const Edge* edge = coedge->edge();
           return edge && (edge->startVertex() == vertex || edge->endVertex() == vertex);
         }) != nullptr;
}

// Matches the vertex where the coedge starts, not where its edge starts, so the coedge's direction
// counts. A coedge without an edge is passed over.
Coedge* Loop::coedgeAtVertex(const ENTITY* vertex) const {
  return findOnRing(*this, [vertex](Coedge* coedge) {
    return coedge->edge() != nullptr && coedge->startVertex() == vertex;
  });
}

// If the loop uses the edge twice, as along a seam, the first coedge from the ring's start
// answers.
Coedge* Loop::coedgeOnEdge(const ENTITY* edge) const {
  return findOnRing(*this, [edge](Coedge* coedge) { return coedge->edge() == edge; });
}

OdIBrFace* Loop::getFace() const {
  return face();
}

OdIBrCoedge* Loop::nextCoedge(OdIBrCoedge* start, OdIBrCoedge*& current) {
  return acisTraversalStep(startCoedge(), start, current,
                           [](Coedge* coedge) { return coedge->next(); });
}

// Steps through the start vertices of the coedges. A null start gives the first vertex; later
// calls move on from current, and coming back to start marks the end. On a ring with vertices 1,
// 2, 3 and start 1, the answers are 2, 3 and then 1.
OdIBrVertex* Loop::nextVertex(OdIBrVertex* start, OdIBrVertex*& current) {
  Coedge* first = startCoedge();
  if (first == nullptr) {
    current = start;
    return nullptr;
  }
  if (start == nullptr) {
    current = dynamic_cast<OdIBrVertex*>(first->startVertex());
    return current;
  }
  Coedge* startCoedgeOfWalk = coedgeAtVertex(dynamic_cast<const ENTITY*>(start));
  Coedge* cursor =
      current ? coedgeAtVertex(dynamic_cast<const ENTITY*>(current)) : startCoedgeOfWalk;
  // A vertex that is not on this loop ends the walk at once by answering start.
  if (cursor == nullptr || startCoedgeOfWalk == nullptr) {
    current = start;
    return start;
  }
  Coedge* candidate = cursor->next() ? cursor->next() : first;
  if (candidate == startCoedgeOfWalk) {
    current = start;
    return start;
  }
  current = dynamic_cast<OdIBrVertex*>(candidate->startVertex());
  return current;
}

OdIBrCoedge* Loop::coedgeOfEdge(OdIBrEdge* edge) const {
  return coedgeOnEdge(dynamic_cast<const ENTITY*>(edge));
}

// The answers for an edge that no coedge of the loop uses are null and false.
OdGeCurve2d* Loop::getPcurve(OdIBrEdge* edge) const {
  OdGeNurbCurve2d curve;
  if (!getPcurveAsNurb(edge, curve))
    return nullptr;
  // The local curve ends with this call, so the caller gets a copy on the heap and owns it.
  return new OdGeNurbCurve2d(curve);
}

bool Loop::getPcurveAsNurb(OdIBrEdge* edge, OdGeNurbCurve2d& curve) const {
  const Coedge* coedge = coedgeOnEdge(dynamic_cast<const ENTITY*>(edge));
  return coedge != nullptr && coedge->pcurveAsNurb(curve);
}

// A definition that cannot give its curve answers as a missing curve.
OdGeCurve3d* Loop::getOrientedCurve(OdIBrEdge* edge) const {
  const Coedge* coedge = coedgeOnEdge(dynamic_cast<const ENTITY*>(edge));
  // Only ABException is turned into null; other exceptions pass through to the caller.
  try {
    return coedge ? coedge->orientedCurve(2) : nullptr;
  } catch (const ABException&) {
    return nullptr;
  }
}

bool Loop::getOrientedCurveAsNurb(OdIBrEdge* edge, OdGeNurbCurve3d& curve) const {
  const Coedge* coedge = coedgeOnEdge(dynamic_cast<const ENTITY*>(edge));
  try {
    return coedge != nullptr && coedge->orientedCurveAsNurb(curve, 2);
  } catch (const ABException&) {
    return false;
  }
}

// False also covers a null argument or an object that is not a Coedge. Whether the coedge belongs
// to this loop is not checked.
bool Loop::isCoedgeForward(OdIBrCoedge* coedge) const {
  const Coedge* record = dynamic_cast<const Coedge*>(coedge);
  return record != nullptr && !record->isReversed();
}

Loop* Loop::next() const {
  return acisRecordAs<Loop>(m_next);
}

// Sets this link only; neither loop's face reference changes.
void Loop::setNext(Loop* loop) {
  m_next.set(loop);
}

Coedge* Loop::coedge() const {
  return acisRecordAs<Coedge>(m_coedge);
}

Face* Loop::face() const {
  return acisRecordAs<Face>(m_face);
}

} // namespace ACIS
