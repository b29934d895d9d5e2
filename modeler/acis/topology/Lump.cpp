/*
 * Stores a lump's links to the next lump, its first shell and its body, and steps through its
 * shells along their next references. Loading runs in two stages: read takes in the references,
 * then resolvePointers resolves them against the file. Fields are read by position, so read and
 * write must keep the same order.
 */
#include "modeler/acis/topology/Lump.h"

#include "modeler/acis/internal/AcisWalk.h"
#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"
#include "modeler/acis/topology/Body.h"
#include "modeler/acis/topology/Shell.h"

namespace ACIS {

Lump::Lump(File* file) : TopologyRecord(file) {}

Lump::Lump(Shell* shell) : TopologyRecord(shell ? shell->file() : nullptr) {
  setShell(shell);
}

void Lump::read(AUXStreamIn& in) {
  ENTITYPatTemplate::read(in);
  in.readPointer(m_next);
  in.readPointer(m_shell);
  in.readPointer(m_body);
}

void Lump::write(AUXStreamOut& out) {
  ENTITYPatTemplate::write(out);
  out.writePointer(m_next);
  out.writePointer(m_shell);
  out.writePointer(m_body);
}

OdAnsiString Lump::typeName(OdInt32 version) const {
  return joinTypeName("lump", ENTITYPatTemplate::typeName(version));
}

void Lump::resolvePointers(bool collect) {
  ENTITYPatTemplate::resolvePointers(collect);
  m_next.resolve(file(), collect);
  m_shell.resolve(file(), collect);
  m_body.resolve(file(), collect);
}

OdIBrShell* Lump::nextShell(OdIBrShell* start, OdIBrShell*& current) {
  return acisTraversalStep(shell(), start, current, [](Shell* shell) { return shell->next(); });
}

Lump* Lump::next() const {
  return acisRecordAs<Lump>(m_next);
}

void Lump::setNext(Lump* lump) {
  m_next.set(lump);
}

Shell* Lump::shell() const {
  return acisRecordAs<Shell>(m_shell);
}

// Links both sides, so the shell names this lump as its owner. Null clears this side alone: a
// shell held before keeps its lump reference.
void Lump::setShell(Shell* shell) {
  m_shell.set(shell);
  if (shell)
    shell->setLump(this);
}

Body* Lump::body() const {
  return acisRecordAs<Body>(m_body);
}

void Lump::setBody(Body* body) {
  m_body.set(body);
}

} // namespace ACIS
