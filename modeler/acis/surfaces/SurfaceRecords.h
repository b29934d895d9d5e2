/*
 * Pairs each kind of surface record with the definition that holds its geometry. The record is a
 * Surface and owns the definition as a member, so the two are created and destroyed together. Code
 * that knows only Surface reaches the geometry through the virtual definition() and surfaceDef(),
 * while code that knows the record's class uses the typed accessor and needs no cast. Both ways
 * lead to the same object, so a change made through one shows through the other.
 */
#pragma once
// The surface records ("plane-surface", "cone-surface", "sphere-surface", "torus-surface",
// "spline-surface"), each carrying its definition.

#include "modeler/acis/definitions/GeometryRecords.h"
#include "modeler/acis/surfaces/ConeDef.h"
#include "modeler/acis/surfaces/PlaneDef.h"
#include "modeler/acis/surfaces/SphereDef.h"
#include "modeler/acis/surfaces/SplineDef.h"
#include "modeler/acis/surfaces/TorusDef.h"

namespace ACIS {

class Plane : public Surface {
public:
  explicit Plane(File* file);
  // The plane's origin, its unit normal and a u direction perpendicular to it.
  Plane(File* file, const OdGePlane& plane);
  OdAnsiString typeName(OdInt32 version) const override;
  // Returns the member itself, not a copy, so the reference must not outlive the record.
  SurfaceDef& definition() override { return m_definition; }
  const SurfaceDef& surfaceDef() const override { return m_definition; }
  PlaneDef& planeDef() { return m_definition; }
  const PlaneDef& planeDef() const { return m_definition; }

private:
  PlaneDef m_definition;
};

class Cone : public Surface {
public:
  explicit Cone(File* file);
  OdAnsiString typeName(OdInt32 version) const override;
  SurfaceDef& definition() override { return m_definition; }
  const SurfaceDef& surfaceDef() const override { return m_definition; }
  ConeDef& coneDef() { return m_definition; }
  const ConeDef& coneDef() const { return m_definition; }

private:
  ConeDef m_definition;
};

class Sphere : public Surface {
public:
  explicit Sphere(File* file);
  OdAnsiString typeName(OdInt32 version) const override;
  SurfaceDef& definition() override { return m_definition; }
  const SurfaceDef& surfaceDef() const override { return m_definition; }
  SphereDef& sphereDef() { return m_definition; }
  const SphereDef& sphereDef() const { return m_definition; }

private:
  SphereDef m_definition;
};

class Torus : public Surface {
public:
  explicit Torus(File* file);
  OdAnsiString typeName(OdInt32 version) const override;
  SurfaceDef& definition() override { return m_definition; }
  const SurfaceDef& surfaceDef() const override { return m_definition; }
  TorusDef& torusDef() { return m_definition; }
  const TorusDef& torusDef() const { return m_definition; }

private:
  TorusDef m_definition;
};

// Of the five records only this one overrides readBeforeDefinition, since its older form has data
// in front of the definition.
class Spline : public Surface {
public:
  explicit Spline(File* file);
  OdAnsiString typeName(OdInt32 version) const override;
  SurfaceDef& definition() override { return m_definition; }
  const SurfaceDef& surfaceDef() const override { return m_definition; }
  SplineDef& splineDef() { return m_definition; }
  const SplineDef& splineDef() const { return m_definition; }

protected:
  // Below version 103 one long stands before the definition; it is skipped (and not written).
  void readBeforeDefinition(AUXStreamIn& in) override;

private:
  // Held as the concrete type, so the kind of definition is fixed for the record's whole life.
  SplineDef m_definition;
};

} // namespace ACIS
