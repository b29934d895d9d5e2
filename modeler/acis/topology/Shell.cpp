/*
 * Stores a shell's place between its lump and its faces, and steps through the faces along their
 * next references. As with the lump, read takes in references by position and resolvePointers
 * resolves them against the file. Ownership is set from above: setFace gives the face this shell,
 * while the shell's own lump is filled in by the lump's setShell.
 */
#include "modeler/acis/topology/Shell.h"

#include "modeler/acis/internal/AcisWalk.h"
#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"
#include "modeler/acis/topology/Face.h"
#include "modeler/acis/topology/Lump.h"
#include "modeler/acis/topology/Wire.h"

namespace ACIS {

namespace {

// The shell's first wire is a field above this version.
constexpr OdInt32 kShellWireAfterVersion = 106;

} // namespace

Shell::Shell(File* file) : TopologyRecord(file) {}

Shell::Shell(Face* face) : TopologyRecord(face ? face->file() : nullptr) {
  setFace(face);
}

void Shell::read(AUXStreamIn& in) {
  ENTITYPatTemplate::read(in);
  in.readPointer(m_next);
  in.readPointer(m_subshell);
  in.readPointer(m_face);
  // The wire sits between the face and the lump, so this test must match the one in write. A
  // version 106 record goes straight from face to lump; reading a wire there would take the lump's
  // reference for it.
  if (in.version() > kShellWireAfterVersion)
    in.readPointer(m_wire);
  in.readPointer(m_lump);
}

void Shell::write(AUXStreamOut& out) {
  ENTITYPatTemplate::write(out);
  out.writePointer(m_next);
  out.writePointer(m_subshell);
  out.writePointer(m_face);
  if (out.version() > kShellWireAfterVersion)
    out.writePointer(m_wire);
  out.writePointer(m_lump);
}

OdAnsiString Shell::typeName(OdInt32 version) const {
  return joinTypeName("shell", ENTITYPatTemplate::typeName(version));
}

void Shell::resolvePointers(bool collect) {
  ENTITYPatTemplate::resolvePointers(collect);
  m_next.resolve(file(), collect);
  m_subshell.resolve(file(), collect);
  m_face.resolve(file(), collect);
  m_wire.resolve(file(), collect);
  m_lump.resolve(file(), collect);
}

OdIBrComplex* Shell::getComplex() const {
  return lump();
}

OdIBrFace* Shell::nextFace(OdIBrFace* start, OdIBrFace*& current) {
  return acisTraversalStep(face(), start, current, [](Face* face) { return face->next(); });
}

Shell* Shell::next() const {
  return acisRecordAs<Shell>(m_next);
}

void Shell::setNext(Shell* shell) {
  m_next.set(shell);
}

Face* Shell::face() const {
  return acisRecordAs<Face>(m_face);
}

// Just the face passed in receives the shell as owner. Faces behind it in the next chain are not
// visited here.
void Shell::setFace(Face* face) {
  m_face.set(face);
  if (face)
    face->setShell(this);
}

Wire* Shell::wire() const {
  return acisRecordAs<Wire>(m_wire);
}

void Shell::setWire(Wire* wire) {
  m_wire.set(wire);
}

Lump* Shell::lump() const {
  return acisRecordAs<Lump>(m_lump);
}

void Shell::setLump(Lump* lump) {
  m_lump.set(lump);
}

} // namespace ACIS
