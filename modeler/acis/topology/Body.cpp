/*
 * Loads, saves and links the root of a solid model, which refers to a first lump, a first wire and
 * a transform. Reading only stores the references, and resolvePointers must run before the lumps,
 * wires or transform can be followed. The code also builds a body of one planar face and tests
 * whether a body consists of such faces only, going down from lump to shell to face.
 */
#include "modeler/acis/topology/Body.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/internal/AcisWalk.h"
#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"
#include "modeler/acis/surfaces/SurfaceRecords.h"
#include "modeler/acis/topology/Face.h"
#include "modeler/acis/topology/Loop.h"
#include "modeler/acis/topology/Lump.h"
#include "modeler/acis/topology/Shell.h"
#include "modeler/acis/topology/Wire.h"
#include "modeler/acis/transforms/Transform.h"

#include <new>

namespace ACIS {

Body::Body(File* file) : TopologyRecord(file) {}

void Body::read(AUXStreamIn& in) {
  ENTITYPatTemplate::read(in);
  in.readPointer(m_lump);
  in.readPointer(m_wire);
  in.readPointer(m_transform);
}

void Body::write(AUXStreamOut& out) {
  ENTITYPatTemplate::write(out);
  out.writePointer(m_lump);
  out.writePointer(m_wire);
  out.writePointer(m_transform);
}

OdAnsiString Body::typeName(OdInt32 version) const {
  return joinTypeName("body", ENTITYPatTemplate::typeName(version));
}

void Body::resolvePointers(bool collect) {
  ENTITYPatTemplate::resolvePointers(collect);
  m_lump.resolve(file(), collect);
  m_wire.resolve(file(), collect);
  m_transform.resolve(file(), collect);
}

Transform* Body::transform() const {
  // An unresolved reference counts as no transform, so getTransformation then returns false and
  // leaves the caller's matrix untouched.
  return m_transform.isResolved() ? acisRecordAs<Transform>(m_transform) : nullptr;
}

bool Body::getTransformation(OdGeMatrix3d& matrix) const {
  const Transform* record = transform();
  if (record == nullptr)
    return false;
  matrix = record->matrixWithScale();
  return true;
}

void Body::setTransform(const OdGeMatrix3d& matrix) {
  // An existing record is changed in place, so the body's reference to it stays the same.
  if (Transform* record = transform()) {
    record->applyTransform(matrix);
    return;
  }
  m_transform.set(Transform::fromMatrix(file(), matrix));
}

void Body::makePlanarBody(Loop* loop, const OdGePlane& plane) {
  try {
    // Built from the inside out, because each constructor takes the object made before it. The
    // loop must not be null, since its file receives the plane.
    auto* surface = new Plane(loop->file(), plane);
    auto* face = new Face(loop, surface);
    auto* shell = new Shell(face);
    setLump(new Lump(shell));
  } catch (const std::bad_alloc&) {
    throw ABException(ABException::kCannotCreate);
  }
}

bool Body::isPlanarRegion() const {
  const Lump* first = m_lump.isResolved() ? lump() : nullptr;
  if (first == nullptr)
    return false;
  bool planar = true;
  acisWalkChain(
      first, [](const Lump* item) { return item->next(); },
      static_cast<std::size_t>(file()->entityCount()),
      [&planar](const Lump* item) {
        const Shell* shell = item->shell();
        const Face* face = shell ? shell->face() : nullptr;
        // A second shell or a second face is enough to fail: a lump whose shell has two coplanar
        // faces gives false.
        if (shell == nullptr || shell->next() != nullptr || face == nullptr ||
            face->next() != nullptr || !face->isPlanar())
          planar = false;
      });
  return planar;
}

Lump* Body::lump() const {
  return acisRecordAs<Lump>(m_lump);
}

void Body::setLump(Lump* lump) {
  m_lump.set(lump);
  if (lump)
    lump->setBody(this);
}

Wire* Body::wire() const {
  return acisRecordAs<Wire>(m_wire);
}

void Body::setWire(Wire* wire) {
  m_wire.set(wire);
}

} // namespace ACIS
