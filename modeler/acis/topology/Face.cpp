#include "modeler/acis/topology/Face.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/colours/ColourAttributes.h"
#include "modeler/acis/internal/AcisWalk.h"
#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"
#include "modeler/acis/surfaces/SurfaceRecords.h"
#include "modeler/acis/topology/Loop.h"
#include "modeler/acis/topology/Shell.h"

#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <new>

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

Surface* Face::surfaceRecord() const {
  return m_surface.isResolved() ? acisRecordAs<Surface>(m_surface) : nullptr;
}

bool Face::getSurfaceType(OdInt32& kind) const {
  kind = kNoSurfaceKind;
  if (const Surface* surface = surfaceRecord())
    kind = surface->surfaceDef().surfaceType();
  return kind != kNoSurfaceKind;
}

bool Face::getOrientToSurface() const {
  const Spline* spline = dynamic_cast<const Spline*>(surfaceRecord());
  if (spline != nullptr && spline->splineDef().reversal())
    return m_sense.value();
  return !m_sense.value();
}

bool Face::isPlanar(OdGeVector3d* normal) const {
  const Surface* surface = surfaceRecord();
  if (surface == nullptr || surface->surfaceDef().surfaceType() != kPlane)
    return false;
  if (normal != nullptr) {
    const OdGeSurface* plane = surface->surfaceDef().geSurface();
    *normal = plane && plane->type() == kPlane ? static_cast<const OdGePlane*>(plane)->normal()
                                               : OdGeVector3d::kZAxis;
    if (isReversed())
      normal->negate();
  }
  return true;
}

OdIBrShell* Face::getShell() const {
  return shell();
}

OdIBrLoop* Face::nextLoop(OdIBrLoop* start, OdIBrLoop*& current) {
  return acisTraversalStep(loop(), start, current, [](Loop* loop) { return loop->next(); });
}

bool Face::getTrueColor(OdUInt32& color) const {
  return ColoredEntity::getTrueColor(color);
}

bool Face::getColorIndex(OdUInt16& index) const {
  return ColoredEntity::getColorIndex(index);
}

bool Face::getMaterial(OdUInt64& materialId) const {
  const Adesk_material* material = acisFirstAttrib<Adesk_material>(*this);
  if (material == nullptr)
    return false;
  materialId = material->materialId();
  return true;
}

bool Face::getMaterialMapper(OdGeMatrix3d& matrix, OdUInt8& projection, OdUInt8& tiling,
                             OdUInt8& autoTransform) const {
  const Adesk_MaterialMapper* mapper = acisFirstAttrib<Adesk_MaterialMapper>(*this);
  if (mapper == nullptr)
    return false;
  matrix = mapper->matrix();
  projection = static_cast<OdUInt8>(mapper->projection());
  tiling = static_cast<OdUInt8>(mapper->tiling());
  autoTransform = static_cast<OdUInt8>(mapper->autoTransform());
  return true;
}

bool Face::setMaterial(OdUInt64 materialId) {
  acisRemoveAttribs<Adesk_material>(*this);
  try {
    addAttrib(new Adesk_material(file(), materialId));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void Face::setMaterialMapper(OdUInt8 projection, OdUInt8 tiling, OdUInt8 autoTransform,
                             const OdGeMatrix3d& matrix) {
  acisRemoveAttribs<Adesk_MaterialMapper>(*this);
  addAttrib(new Adesk_MaterialMapper(file(), projection, tiling, autoTransform, matrix));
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
