#include "modeler/acis/topology/Face.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/internal/AcisWalk.h"
#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"
#include "modeler/acis/topology/Loop.h"
#include "modeler/acis/topology/Shell.h"

namespace ACIS {

namespace {

constexpr OdInt32 kSidednessVersion = 105;
// The geometry kind answered for a face without a surface it can give.
constexpr OdInt32 kNoSurfaceKind = 60;

File* fileOf(Loop* loop, ENTITY* surface) {
  if (surface)
    return surface->file();
  return loop ? loop->file() : nullptr;
}

} // namespace

Face::Face(File* file) : TopologyRecord(file) {}

Face::Face(Loop* firstLoop, ENTITY* surface) : TopologyRecord(fileOf(firstLoop, surface)) {
  m_sidedness.setValue(true);
  m_surface.set(surface);
  m_loop.set(firstLoop);
  acisWalkChain(
      firstLoop, [](Loop* loop) { return loop->next(); },
      static_cast<std::size_t>(file()->entityCount()), [this](Loop* loop) { loop->setFace(this); });
}

void Face::read(AUXStreamIn& in) {
  ColoredEntity::read(in);
  in.readPointer(m_next);
  in.readPointer(m_loop);
  in.readPointer(m_shell);
  in.readPointer(m_subshell);
  in.readPointer(m_surface);
  in.readLogical(m_sense);
  if (in.version() >= kSidednessVersion) {
    in.readLogical(m_sidedness);
    // Kept as read: a double-sided face inside a solid is "in".
    if (m_sidedness.value())
      in.readLogical(m_containment);
  }
}

void Face::write(AUXStreamOut& out) {
  ColoredEntity::write(out);
  out.writePointer(m_next);
  out.writePointer(m_loop);
  out.writePointer(m_shell);
  out.writePointer(m_subshell);
  out.writePointer(m_surface);
  out.writeLogical(m_sense);
  if (out.version() >= kSidednessVersion) {
    out.writeLogical(m_sidedness);
    if (m_sidedness.value())
      out.writeLogical(m_containment);
  }
}

OdAnsiString Face::typeName(OdInt32 version) const {
  return joinTypeName("face", ColoredEntity::typeName(version));
}

void Face::resolvePointers(bool collect) {
  ColoredEntity::resolvePointers(collect);
  m_next.resolve(file(), collect);
  m_loop.resolve(file(), collect);
  m_shell.resolve(file(), collect);
  m_subshell.resolve(file(), collect);
  m_surface.resolve(file(), collect);
}

void Face::setDoubleSided(bool doubleSided) {
  m_sidedness.setValue(doubleSided);
}

void Face::setReversed(bool reversed) {
  m_sense.setValue(reversed);
}

OdResult Face::getSubentityId(OdInt32& kind, OdInt32& index) const {
  if (m_subentityIndex <= 0) {
    kind = 0;
    index = 0;
    return eUnrecoverableErrors;
  }
  kind = 1;
  index = m_subentityIndex;
  return eOk;
}

// The surface answers need the surface records' geometry, which this library does not model:
// a face gives no surface, as a face without one does.
bool Face::getSurfaceAsNurb(OdGeNurbSurface&) const {
  return false;
}

OdGeSurface* Face::getSurface() const {
  return nullptr;
}

bool Face::getSurfaceType(OdInt32& kind) const {
  kind = kNoSurfaceKind;
  return false;
}

bool Face::getOrientToSurface() const {
  return !m_sense.value();
}

OdIBrShell* Face::getShell() const {
  return shell();
}

OdIBrLoop* Face::nextLoop(OdIBrLoop* start, OdIBrLoop*& current) {
  return acisTraversalStep(loop(), start, current, [](Loop* loop) { return loop->next(); });
}

// Colours and materials live in attribute records, which this library keeps as tokens.
bool Face::getTrueColor(OdUInt32&) const {
  return false;
}

bool Face::getColorIndex(OdUInt16&) const {
  return false;
}

bool Face::getMaterial(OdUInt64&) const {
  return false;
}

bool Face::getMaterialMapper(OdGeMatrix3d&, OdUInt8&, OdUInt8&, OdUInt8&) const {
  return false;
}

Face* Face::next() const {
  return acisRecordAs<Face>(m_next);
}

void Face::setNext(Face* face) {
  m_next.set(face);
}

Loop* Face::loop() const {
  return acisRecordAs<Loop>(m_loop);
}

void Face::setLoop(Loop* loop) {
  m_loop.set(loop);
}

Shell* Face::shell() const {
  return acisRecordAs<Shell>(m_shell);
}

void Face::setShell(Shell* shell) {
  m_shell.set(shell);
}

} // namespace ACIS
