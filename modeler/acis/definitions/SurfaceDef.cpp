/*
 * Holds what the surface kinds share: the name table that creates them, the u and v ranges, and
 * the wrapping of an engine surface as an external one. Reading picks the class by its identifier
 * and then calls its virtual read; writing sends factoryName and then the fields. The engine
 * surface itself comes from the subclass through geSurface, and createGeSurface builds on whatever
 * that returns.
 */
#include "modeler/acis/definitions/SurfaceDef.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/definitions/ABSurface_ExternalImpl.h"
#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"
#include "modeler/acis/surfaces/ConeDef.h"
#include "modeler/acis/surfaces/NullSurfaceDef.h"
#include "modeler/acis/surfaces/PlaneDef.h"
#include "modeler/acis/surfaces/SphereDef.h"
#include "modeler/acis/surfaces/SplineDef.h"
#include "modeler/acis/surfaces/TorusDef.h"

#include "geometry/surfaces/OdGeExternalSurface.h"

namespace ACIS {

namespace {

constexpr OdInt32 kRangeVersion = 106;
constexpr double kRangeTolerance = 1e-12;

template <class T>
SurfaceDef* createSurfaceDef(File* file) {
  return new T(file);
}

// Filled at compile time: read without a lock from any thread.
constexpr SurfaceDefTable::Entry kSurfaceDefinitions[] = {
    {"cone", &createSurfaceDef<ConeDef>},
    {"plane", &createSurfaceDef<PlaneDef>},
    {"sphere", &createSurfaceDef<SphereDef>},
    {"spline", &createSurfaceDef<SplineDef>},
    {"torus", &createSurfaceDef<TorusDef>},
    {"null_surface", &createSurfaceDef<Null_surfaceDef>},
    {nullptr, nullptr},
};

} // namespace

SurfaceDef::SurfaceDef(File* file)
    : BASE_OBJECT(file), m_uRange(kRangeTolerance), m_vRange(kRangeTolerance) {}

SurfaceDef::~SurfaceDef() = default;

void SurfaceDef::read(AUXStreamIn& in) {
  // Below version 106 the stream holds no ranges and the members keep their values, which are
  // unbounded in a new definition.
  if (in.version() >= kRangeVersion) {
    in.readInterval(m_uRange);
    in.readInterval(m_vRange);
  }
}

void SurfaceDef::write(AUXStreamOut& out) {
  // The same limit as in read: if the two differed, whatever follows the ranges would be read from
  // the wrong place.
  if (out.version() >= kRangeVersion) {
    out.writeInterval(m_uRange);
    out.writeInterval(m_vRange);
  }
}

// Const for callers, yet it replaces the mutable m_adapter, so two threads must not call it on one
// definition at the same time.
OdGeSurface* SurfaceDef::createGeSurface() const {
  const OdGeSurface* surface = geSurface();
  if (surface == nullptr)
    return nullptr;
  auto adapter = std::make_unique<ABSurface_ExternalImpl>(*surface, true);
  OdIGeExtSurface* modeler = adapter.get();
  auto* result = new OdGeExternalSurface(modeler, kExternalModelerSurface, true);
  // The member changes only once the external surface exists. If its construction throws, the
  // local pointer frees the new adapter and the definition keeps the earlier one.
  m_adapter = std::move(adapter);
  return result;
}

void SurfaceDef::getRanges(OdGeInterval& uRange, OdGeInterval& vRange) const {
  uRange = m_uRange;
  vRange = m_vRange;
}

void SurfaceDef::setRanges(const OdGeInterval& uRange, const OdGeInterval& vRange) {
  m_uRange = uRange;
  m_vRange = vRange;
}

const SurfaceDefTable::Entry* acisSurfaceDefinitions() {
  return kSurfaceDefinitions;
}

SurfaceDef* acisCreateSurfaceDef(File* file, const char* name) {
  return SurfaceDefTable::create(kSurfaceDefinitions, name, file);
}

SurfaceDef* readSurfaceDef(File* file, AUXStreamIn& in) {
  return SurfaceDefTable::readNamed(kSurfaceDefinitions, file, in);
}

void writeNamedObject(SurfaceDef& definition, AUXStreamOut& out) {
  out.writeIdentifier(definition.factoryName(out.version()).chars());
  definition.write(out);
}

void writeNamedObject(const std::unique_ptr<SurfaceDef>& definition, AUXStreamOut& out) {
  // Checked before the name goes out, so a throw here leaves the stream untouched.
  if (!definition)
    throw ABException(ABException::kUnresolved);
  writeNamedObject(*definition, out);
}

} // namespace ACIS
