#pragma once
// Surface definitions: the geometry that a surface record carries, or that another record (a
// blend attribute) writes inline as its name followed by its fields. Created by name from the
// surface-definition table.

#include "modeler/acis/entities/Entity.h"
#include "modeler/acis/entities/NamedObjectFactory.h"

#include "geometry/entities/OdGeEntityKind.h"
#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGePoint3d.h"

#include <memory>

class OdGeNurbSurface;
class OdGeSurface;

namespace ACIS {

class ABSurface_ExternalImpl;

class SurfaceDef : public BASE_OBJECT, public NamedObjectFactory<SurfaceDef, AUXEntityName> {
public:
  // Both ranges unbounded (tolerance 1e-12).
  explicit SurfaceDef(File* file);
  ~SurfaceDef() override;

  // The base reads and writes the u range and then the v range, from version 106; subclasses
  // call it after their own fields.
  virtual void read(AUXStreamIn& in);
  virtual void write(AUXStreamOut& out);
  // The engine entity type of the surface (25 plane, 30 sphere, 31 cylinder, 32 torus, 33 cone,
  // 51 NURBS surface, 75 elliptical cone, 76 elliptical cylinder).
  virtual OdInt32 surfaceType() const = 0;
  // A new external surface (the caller owns it) over a new adapter that holds a copy of the
  // definition's engine surface; the definition keeps that adapter and lets the one before go.
  // Null when there is no engine surface.
  virtual OdGeSurface* createGeSurface() const;
  // The closest point on the surface; false when there is none.
  virtual bool projectPoint(const OdGePoint3d& point, OdGePoint3d& result) const = 0;
  // The surface over the ranges into the caller's surface; false when the kind cannot.
  virtual bool toNurbs(OdGeNurbSurface& surface, const OdGeInterval& uRange,
                       const OdGeInterval& vRange) const = 0;
  // The definition's own engine surface (not a copy), made on first use; null when none.
  virtual const OdGeSurface* geSurface() const = 0;

  void getRanges(OdGeInterval& uRange, OdGeInterval& vRange) const;
  void setRanges(const OdGeInterval& uRange, const OdGeInterval& vRange);
  // The adapter the last createGeSurface made, or null.
  const ABSurface_ExternalImpl* adapter() const { return m_adapter.get(); }

protected:
  OdGeInterval m_uRange;
  OdGeInterval m_vRange;
  mutable std::unique_ptr<ABSurface_ExternalImpl> m_adapter;
};

using SurfaceDefTable = NamedObjectFactory<SurfaceDef, AUXEntityName>;

// "cone", "plane", "sphere", "spline", "torus", "null_surface"; ended by an empty entry.
const SurfaceDefTable::Entry* acisSurfaceDefinitions();
// A new empty definition of the name (without regard to case), owned by the caller; null for a
// name outside the table. Allocation failure throws ABException 1.
SurfaceDef* acisCreateSurfaceDef(File* file, const char* name);
// An identifier naming the definition, then its fields: a new definition the caller owns. A name
// outside the table throws ABException 6.
SurfaceDef* readSurfaceDef(File* file, AUXStreamIn& in);
// The definition's name at the stream's version as an identifier, then its fields.
void writeNamedObject(SurfaceDef& definition, AUXStreamOut& out);
// The same for an owned definition; ABException 6 when there is none.
void writeNamedObject(const std::unique_ptr<SurfaceDef>& definition, AUXStreamOut& out);

} // namespace ACIS
