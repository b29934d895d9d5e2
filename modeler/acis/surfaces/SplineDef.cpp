/*
 * Wraps a subtype object that supplies the actual surface, and passes reading and writing of that
 * object to the shared brace block functions. Geometry requests look for a Spl_sur behind the
 * pointer and give null or false when there is none. The object may be shared with other records,
 * so this class never deletes it and keeps only its own copy of the evaluated surface.
 */
#include "modeler/acis/surfaces/SplineDef.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/geom/Spl_sur.h"
#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"

#include "geometry/nurbs/OdGeNurbSurface.h"

namespace ACIS {

namespace {

constexpr OdInt32 kReversalVersion = 103;

} // namespace

SplineDef::SplineDef(File* file) : SurfaceDef(file) {}

SplineDef::~SplineDef() = default;

void SplineDef::read(AUXStreamIn& in) {
  // Reset first, so a stream below version 103 yields an unreversed surface.
  m_reversal.setValue(false);
  if (in.version() >= kReversalVersion)
    in.readLogical(m_reversal);
  // The file owns subtype objects: the one held before is only let go.
  m_subtype = acisReadSubtype(file(), in);
  m_nurbs.reset();
  SurfaceDef::read(in);
}

void SplineDef::write(AUXStreamOut& out) {
  if (out.version() >= kReversalVersion)
    out.writeLogical(m_reversal);
  // Checked here because acisWriteSubtype uses the object without a null test.
  if (m_subtype == nullptr)
    throw ABException(ABException::kUnresolved);
  acisWriteSubtype(m_subtype, out);
  SurfaceDef::write(out);
}

AUXEntityName SplineDef::factoryName(OdInt32) const {
  return AUXEntityName("spline");
}

OdInt32 SplineDef::surfaceType() const {
  return kNurbSurface;
}

void SplineDef::setSubtype(SUBTYPE_OBJECT* subtype) {
  // A held subtype can be replaced only by read; this call fills an empty definition once.
  if (m_subtype != nullptr)
    throw ABException(ABException::kUnresolved);
  m_subtype = subtype;
  m_nurbs.reset();
}

const OdGeNurbSurface* SplineDef::nurbsSurface() const {
  // The cast gives null both for no subtype and for one of another kind, so callers have one case
  // to handle.
  Spl_sur* surface = dynamic_cast<Spl_sur*>(m_subtype);
  return surface ? surface->evaluatedSurface() : nullptr;
}

OdGeSurface* SplineDef::createGeSurface() const {
  if (const Spl_sur* surface = dynamic_cast<const Spl_sur*>(m_subtype)) {
    if (OdGeSurface* own = surface->makeGeSurface())
      return own;
  }
  return SurfaceDef::createGeSurface();
}

bool SplineDef::projectPoint(const OdGePoint3d&, OdGePoint3d&) const {
  return false;
}

bool SplineDef::toNurbs(OdGeNurbSurface& surface, const OdGeInterval&, const OdGeInterval&) const {
  const OdGeNurbSurface* nurbs = nurbsSurface();
  if (nurbs == nullptr)
    return false;
  surface = *nurbs;
  return true;
}

const OdGeSurface* SplineDef::geSurface() const {
  const OdGeNurbSurface* nurbs = nurbsSurface();
  if (nurbs == nullptr)
    return nullptr;
  // The copy is refreshed on each call to follow the subtype. Assigning into the existing object
  // keeps earlier pointers valid until read or setSubtype drops it.
  if (!m_nurbs)
    m_nurbs = std::make_unique<OdGeNurbSurface>(*nurbs);
  else
    *m_nurbs = *nurbs;
  return m_nurbs.get();
}

} // namespace ACIS
