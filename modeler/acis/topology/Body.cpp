#include "modeler/acis/topology/Body.h"

#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"
#include "modeler/acis/topology/Lump.h"
#include "modeler/acis/topology/Wire.h"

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

bool Body::getTransformation(OdGeMatrix3d&) const {
  return false;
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
