/*
 * Stores a chain of coedges together with its owner and, in newer versions, a subshell and
 * containment. Unlike the lump and shell, it derives from the entity base alone and offers no brep
 * interface. Its setters change this record only; setCoedge does not tell the coedge about the
 * wire.
 */
#include "modeler/acis/topology/Wire.h"

#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"
#include "modeler/acis/topology/Coedge.h"

namespace ACIS {

namespace {

// The subshell and containment are fields above this version.
constexpr OdInt32 kWireSubshellAfterVersion = 106;

} // namespace

Wire::Wire(File* file) : ENTITYPatTemplate(file) {}

void Wire::read(AUXStreamIn& in) {
  ENTITYPatTemplate::read(in);
  in.readPointer(m_next);
  in.readPointer(m_coedge);
  in.readPointer(m_owner);
  // Both fields come last, so a record of version 106 or below simply ends after the owner, and
  // the two members keep the values they had.
  if (in.version() > kWireSubshellAfterVersion) {
    in.readPointer(m_subshell);
    in.readLogical(m_containment);
  }
}

void Wire::write(AUXStreamOut& out) {
  ENTITYPatTemplate::write(out);
  out.writePointer(m_next);
  out.writePointer(m_coedge);
  out.writePointer(m_owner);
  if (out.version() > kWireSubshellAfterVersion) {
    out.writePointer(m_subshell);
    out.writeLogical(m_containment);
  }
}

OdAnsiString Wire::typeName(OdInt32 version) const {
  return joinTypeName("wire", ENTITYPatTemplate::typeName(version));
}

void Wire::resolvePointers(bool collect) {
  ENTITYPatTemplate::resolvePointers(collect);
  m_next.resolve(file(), collect);
  m_coedge.resolve(file(), collect);
  m_owner.resolve(file(), collect);
  m_subshell.resolve(file(), collect);
}

Wire* Wire::next() const {
  return acisRecordAs<Wire>(m_next);
}

void Wire::setNext(Wire* wire) {
  m_next.set(wire);
}

Coedge* Wire::coedge() const {
  return acisRecordAs<Coedge>(m_coedge);
}

void Wire::setCoedge(Coedge* coedge) {
  m_coedge.set(coedge);
}

} // namespace ACIS
