/*
 * Ties a vertex to its point and to one edge, and answers which edges and loops of the file touch
 * it. The vertex keeps no list of its neighbours, so those queries scan the file's record table
 * through cyclicSearch, each with its own test for a match. Position queries go through the point
 * record, and parameter queries combine that position with the surface of the loop's face.
 */
#include "modeler/acis/topology/Vertex.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/definitions/GeometryRecords.h"
#include "modeler/acis/definitions/SurfaceDef.h"
#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"
#include "modeler/acis/topology/Edge.h"
#include "modeler/acis/topology/Face.h"
#include "modeler/acis/topology/Loop.h"

#include "geometry/surfaces/OdGeSurface.h"
#include "runtime/objects/OdError.h"

#include <memory>
#include <new>

namespace ACIS {

namespace {

constexpr OdInt32 kEndIndexVersion = 21200;
constexpr OdInt32 kNeitherEnd = 2;

// The first record after the reference's position (from the front without one) that `accept`
// takes, wrapping at the end of the table or at an empty slot. Meeting the start record ends the
// search with it, as does coming back to the reference.
template <class Interface, class Accept>
Interface* cyclicSearch(const File& file, Interface* start, Interface*& current, Accept accept) {
  // The search goes on from current, or from start on a first call. An interface object that is no
  // ENTITY, or whose index lies outside the table, counts as no reference, and the scan then
  // begins at position 0.
  Interface* reference = current ? current : start;
  const ENTITY* referenceRecord = reference ? dynamic_cast<const ENTITY*>(reference) : nullptr;
  const ENTITY* startRecord = start ? dynamic_cast<const ENTITY*>(start) : nullptr;
  const OdInt32 size = file.entityCount();
  OdInt32 referencePosition = referenceRecord ? referenceRecord->recordIndex() : -1;
  if (referencePosition < -1 || referencePosition >= size)
    referencePosition = -1;
  OdInt32 position = referencePosition;
  // The step limit is what ends a search without a reference, since position never equals -1, and
  // one where an empty slot sends the scan back to 0 before it reaches the reference.
  for (OdInt32 step = 0; step < size; ++step) {
    ++position;
    if (position >= size || file.entityAt(position) == nullptr)
      position = 0;
    // With 5 filled slots and the reference at 3, the scan tests 4, 0, 1 and 2, then stops here.
    // The reference itself is never tested.
    if (position == referencePosition)
      break;
    ENTITY* record = file.entityAt(position);
    if (record != nullptr && record == startRecord)
      break;
    if (Interface* found = accept(record)) {
      current = found;
      return found;
    }
  }
  // Nothing further matched: returning start tells the caller that the round is complete, and with
  // a null start the result is null.
  current = start;
  return start;
}

} // namespace

Vertex::Vertex(File* file) : TopologyRecord(file) {}

Vertex::Vertex(File* file, Point* point) : TopologyRecord(file) {
  m_point.set(point);
}

void Vertex::read(AUXStreamIn& in) {
  ENTITYPatTemplate::read(in);
  in.readPointer(m_edge);
  // Set before the version test so that an older record cannot leave an earlier index in place.
  m_endIndex = kNeitherEnd;
  if (in.version() >= kEndIndexVersion)
    in.readLong(m_endIndex);
  in.readPointer(m_point);
}

void Vertex::write(AUXStreamOut& out) {
  ENTITYPatTemplate::write(out);
  const bool withEndIndex = out.version() >= kEndIndexVersion;
  // The check compares vertices through the edge record, so it needs a resolved reference; an
  // index of 2 is left alone. For example, a stored 0 on a vertex that is only the edge's end
  // becomes 1. On a closed edge with this vertex at both ends, 0 and 1 both hold and stay.
  if (withEndIndex && m_endIndex != kNeitherEnd && m_edge.isResolved()) {
    const Edge* owner = edge();
    const bool isStart = owner && owner->startVertex() == this;
    const bool isEnd = owner && owner->endVertex() == this;
    const bool holds = m_endIndex == 0 ? isStart : isEnd;
    if (!holds)
      m_endIndex = isStart ? 0 : (isEnd ? 1 : kNeitherEnd);
  }
  out.writePointer(m_edge);
  if (withEndIndex)
    out.writeLong(m_endIndex);
  out.writePointer(m_point);
}

OdAnsiString Vertex::typeName(OdInt32 version) const {
  return joinTypeName("vertex", ENTITYPatTemplate::typeName(version));
}

void Vertex::resolvePointers(bool collect) {
  ENTITYPatTemplate::resolvePointers(collect);
  if (!collect)
    m_edge.resolve(file(), collect);
  m_point.resolve(file(), collect);
}

OdResult Vertex::getSubentityId(OdInt32& kind, OdInt32& index) const {
  // Assigned indices start at 1, so zero or below means none yet; both outputs are cleared even
  // then.
  if (m_subentityIndex <= 0) {
    kind = 0;
    index = 0;
    return eUnrecoverableErrors;
  }
  kind = 3;
  index = m_subentityIndex;
  return eOk;
}

OdGePoint3d Vertex::position() const {
  // An unresolved reference is treated like a missing point, so both end in the same exception.
  const Point* record = m_point.isResolved() ? point() : nullptr;
  if (record == nullptr)
    throw ABException(ABException::kMalformedData);
  return record->position();
}

void Vertex::getPoint(OdGePoint3d& point) const {
  point = position();
}

OdIBrEdge* Vertex::nextEdgeAtVertex(OdIBrEdge* start, OdIBrEdge*& current) {
  return cyclicSearch(*file(), start, current, [this](ENTITY* record) -> OdIBrEdge* {
    Edge* edge = dynamic_cast<Edge*>(record);
    // A closed edge matches on both ends but is one record, so a round returns it once.
    if (edge && (edge->startVertex() == this || edge->endVertex() == this))
      return edge;
    return nullptr;
  });
}

OdIBrLoop* Vertex::nextLoopAtVertex(OdIBrLoop* start, OdIBrLoop*& current) {
  return cyclicSearch(*file(), start, current, [this](ENTITY* record) -> OdIBrLoop* {
    Loop* loop = dynamic_cast<Loop*>(record);
    if (loop && loop->containsVertex(this))
      return loop;
    return nullptr;
  });
}

bool Vertex::getParamPoint(OdIBrLoop* loop, OdGePoint2d& point) const {
  const Loop* record = dynamic_cast<const Loop*>(loop);
  const Face* face = record ? record->face() : nullptr;
  const Surface* surface = face ? acisRecordAs<Surface>(face->surface()) : nullptr;
  if (surface == nullptr)
    return false;
  // A missing point makes position() throw, which becomes false here like a failure to build the
  // surface. The output point is assigned only on success.
  try {
    const std::unique_ptr<OdGeSurface> engineSurface(surface->surfaceDef().createGeSurface());
    if (!engineSurface)
      return false;
    point = engineSurface->paramOf(position());
    return true;
  } catch (const ABException&) {
    return false;
  } catch (const OdError&) {
    return false;
  }
}

Edge* Vertex::edge() const {
  return acisRecordAs<Edge>(m_edge);
}

void Vertex::setEdge(Edge* edge) {
  m_edge.set(edge);
}

Point* Vertex::point() const {
  return acisRecordAs<Point>(m_point);
}

void Vertex::setPoint(Point* point) {
  m_point.set(point);
}

Vertex* acisVertexFromPoint(File* file, const OdGePoint3d& position) {
  try {
    auto* point = new Point(file, position);
    return new Vertex(file, point);
  } catch (const std::bad_alloc&) {
    throw ABException(ABException::kCannotCreate);
  }
}

} // namespace ACIS
