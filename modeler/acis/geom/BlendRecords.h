#pragma once
// The small records of blend surfaces: the boundary geometries of a vertex blend, the supports a
// blend rolls on, its cross section and the law of its radius. Each is created by name, kept as
// read and written back field by field; only a support answers one geometric query.

#include "modeler/acis/entities/Entity.h"
#include "modeler/acis/entities/NamedObjectFactory.h"
#include "modeler/acis/geom/BsplineRecords.h"
#include "modeler/acis/values/AUXLogical.h"
#include "modeler/acis/values/Enum.h"

#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"

#include <memory>

namespace ACIS {

class AUXStreamIn;
class AUXStreamOut;
class CurveDef;
class SurfaceDef;

// --- Boundary geometries ----------------------------------------------------------------------

class BdyGeom : public BASE_OBJECT, public NamedObjectFactory<BdyGeom, AUXEntityName> {
public:
  explicit BdyGeom(File* file) : BASE_OBJECT(file) {}

  // The cross flag, direction and smoothness flags (not at version 105), then the value.
  virtual void read(AUXStreamIn& in);
  virtual void write(AUXStreamOut& out);

  double boundaryValue = 0.0;
  AUXLogicalCross boundaryCross;
  OdGeVector3d boundaryDirection;
  AUXLogicalSmooth boundarySmooth1;
  AUXLogicalSmooth boundarySmooth2;
};

class BdyGeom_Plane : public BdyGeom {
public:
  explicit BdyGeom_Plane(File* file);
  ~BdyGeom_Plane() override;

  void read(AUXStreamIn& in) override;
  // ABException 6 without a curve definition.
  void write(AUXStreamOut& out) override;
  // "plane"; "1" below 200.
  AUXEntityName factoryName(OdInt32 version) const override;

  OdGeVector3d planeDirection;
  double planeValue1 = 0.0;
  double planeValue2 = 0.0;
  std::unique_ptr<CurveDef> planeCurve;
};

class BdyGeom_Circle : public BdyGeom {
public:
  explicit BdyGeom_Circle(File* file);
  ~BdyGeom_Circle() override;

  // At 106 a shorter record (the centre only when the first integer is not 0); from 200 the
  // section type and its data; below 200 an integer.
  void read(AUXStreamIn& in) override;
  // ABException 6 without a curve definition.
  void write(AUXStreamOut& out) override;
  // "circle"; "2" below 200.
  AUXEntityName factoryName(OdInt32 version) const override;

  std::unique_ptr<CurveDef> circleCurve;
  OdInt32 circleInteger1 = 0;
  OdInt32 circleInteger2 = 0;
  OdInt32 circleInteger3 = 0;
  Enum::SfType sectionType;
  OdGePoint3d circleCentre;
  BS2_Curve pipeCurve;
  AUXLogicalReverse pipeReverse;
  double pipeValue = 0.0;
  OdGeVector3d twistVector1;
  OdGeVector3d twistVector2;
  double circleValue1 = 0.0;
  double circleValue2 = 0.0;
  AUXLogicalReverse circleReverse;
};

class BdyGeom_DegPoint : public BdyGeom {
public:
  explicit BdyGeom_DegPoint(File* file) : BdyGeom(file) {}

  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  // "deg"; "3" below 200.
  AUXEntityName factoryName(OdInt32 version) const override;

  OdGeVector3d degVector1;
  OdGeVector3d degVector2;
  OdGeVector3d degVector3;
};

class BdyGeom_PCurve : public BdyGeom {
public:
  explicit BdyGeom_PCurve(File* file);
  ~BdyGeom_PCurve() override;

  void read(AUXStreamIn& in) override;
  // ABException 6 without a surface definition.
  void write(AUXStreamOut& out) override;
  // "pcurve"; "0" below 200.
  AUXEntityName factoryName(OdInt32 version) const override;

  std::unique_ptr<SurfaceDef> pcurveSurface;
  BS2_Curve pcurve;
  AUXLogicalReverse pcurveReverse;
  double pcurveValue = 0.0;
};

using BdyGeomTable = NamedObjectFactory<BdyGeom, AUXEntityName>;

// "2"/"circle", "1"/"plane", "0"/"pcurve", "3"/"deg"; ended by an empty entry.
const BdyGeomTable::Entry* acisBoundaryGeometries();
// A name of the table, then the record: a new boundary geometry the caller owns. A name outside
// the table throws ABException 6.
BdyGeom* readBoundaryGeometry(File* file, AUXStreamIn& in);
// The boundary's name at the stream's version as an identifier, then its fields.
void writeNamedObject(BdyGeom& boundary, AUXStreamOut& out);

// --- Blend supports ---------------------------------------------------------------------------

class BlendSupport : public BASE_OBJECT, public NamedObjectFactory<BlendSupport, OdAnsiString> {
public:
  explicit BlendSupport(File* file);
  ~BlendSupport() override;

  // The surface and curve definitions, the 2d curve and the point; from 21200 a second 2d curve,
  // an integer and a third 2d curve.
  virtual void read(AUXStreamIn& in);
  // ABException 6 without a surface or a curve definition.
  virtual void write(AUXStreamOut& out);
  // The point of the support nearest to `point`; false when the kind answers none.
  virtual bool closestPoint(const OdGePoint3d& point, OdGePoint3d& result) const;

  std::unique_ptr<SurfaceDef> supportSurface;
  std::unique_ptr<CurveDef> supportCurve;
  BS2_Curve supportPcurve;
  OdGePoint3d supportPoint;
  BS2_Curve supportPcurve2;
  BS2_Curve supportPcurve3;
  OdInt32 supportInteger = 0;
  // Not in the record: the owning blend's offset for this support, as an absolute value.
  double supportOffset = 0.0;
};

class BlendSupport_sur : public BlendSupport {
public:
  using BlendSupport::BlendSupport;
  // "blend_support_surface" from 21200, else "blendsupsur".
  OdAnsiString factoryName(OdInt32 version) const override;
  // On the surface: a spline definition through its approximating surface (false without one),
  // any other definition through its own projection.
  bool closestPoint(const OdGePoint3d& point, OdGePoint3d& result) const override;
};

class BlendSupport_cur : public BlendSupport {
public:
  using BlendSupport::BlendSupport;
  // "blend_support_curve" from 21200, else "blendsupcur".
  OdAnsiString factoryName(OdInt32 version) const override;
  // The point of the curve at the parameter of `point`; false without a curve.
  bool closestPoint(const OdGePoint3d& point, OdGePoint3d& result) const override;
};

class BlendSupport_zro : public BlendSupport {
public:
  using BlendSupport::BlendSupport;
  // "blend_support_zero_curve" from 21200, else "blendsupzro".
  OdAnsiString factoryName(OdInt32 version) const override;
};

class BlendSupport_cos : public BlendSupport {
public:
  using BlendSupport::BlendSupport;
  // "blend_support_cos_curve" from 21200, else "blendsupcos".
  OdAnsiString factoryName(OdInt32 version) const override;
};

class BlendSupport_pnt : public BlendSupport {
public:
  using BlendSupport::BlendSupport;
  // "blend_support_point_curve" from 21200, else "blendsuppnt".
  OdAnsiString factoryName(OdInt32 version) const override;
};

using BlendSupportTable = NamedObjectFactory<BlendSupport, OdAnsiString>;

// The five short and five long names; ended by an empty entry.
const BlendSupportTable::Entry* acisBlendSupports();
// A string naming an entry of the table, matched exactly, then the record: a new support the
// caller owns. Another name throws ABException 6.
BlendSupport* readBlendSupport(File* file, AUXStreamIn& in);
// The support's name at the stream's version as a string, then its fields.
void writeNamedObject(BlendSupport& support, AUXStreamOut& out);

// --- Radii ------------------------------------------------------------------------------------

class Var_Radius : public BASE_OBJECT, public NamedObjectFactory<Var_Radius, AUXEntityName> {
public:
  explicit Var_Radius(File* file) : BASE_OBJECT(file) {}

  // The calibration word and two values.
  virtual void read(AUXStreamIn& in);
  virtual void write(AUXStreamOut& out);
  // "var_radius".
  AUXEntityName factoryName(OdInt32 version) const override;
  // Does nothing in every kind.
  virtual void adjust(double, double) {}

  AUXLogicalCalibrated calibrated;
  double radiusValue1 = 0.0;
  double radiusValue2 = 0.0;
};

class Var_rad_two_ends : public Var_Radius {
public:
  using Var_Radius::Var_Radius;
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  // "two_ends".
  AUXEntityName factoryName(OdInt32 version) const override;

  double endRadius1 = 0.0;
  double endRadius2 = 0.0;
};

class Var_rad_rot_ellipse : public Var_Radius {
public:
  explicit Var_rad_rot_ellipse(File* file) : Var_Radius(file), ellipseSide(true) {}
  // Six values and the side word; no calibration or base values.
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  // "elliptical".
  AUXEntityName factoryName(OdInt32 version) const override;

  double ellipseValues[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  AUXLogicalSide ellipseSide;
};

class Var_rad_fixed_width : public Var_Radius {
public:
  using Var_Radius::Var_Radius;
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  // "fixed_width".
  AUXEntityName factoryName(OdInt32 version) const override;

  double fixedWidth = 0.0;
};

class Var_rad_functional : public Var_Radius {
public:
  using Var_Radius::Var_Radius;
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  // "functional".
  AUXEntityName factoryName(OdInt32 version) const override;

  BS2_Curve radiusFunction;
};

using RadiusTable = NamedObjectFactory<Var_Radius, AUXEntityName>;

// "var_radius", "two_ends", "elliptical", "fixed_width", "functional"; ended by an empty entry.
const RadiusTable::Entry* acisRadii();
// A name of the table, then the record: a new radius the caller owns. Another name throws
// ABException 6.
Var_Radius* readRadius(File* file, AUXStreamIn& in);
void writeNamedObject(Var_Radius& radius, AUXStreamOut& out);

// --- Cross section ----------------------------------------------------------------------------

class Var_Cross_Section : public BASE_OBJECT {
public:
  explicit Var_Cross_Section(File* file);
  ~Var_Cross_Section() override;

  // The form word; two weights for "thumbweights"; the radius word and, when it is "radius", a
  // named radius for "rounded_chamfer".
  void read(AUXStreamIn& in);
  // Forms 2, 4 and 5 throw ABException 2; a rounded chamfer with a radius but no radius record
  // throws ABException 6.
  void write(AUXStreamOut& out);

  Enum::Cross_Section_Form form;
  double thumbWeight1 = 0.0;
  double thumbWeight2 = 0.0;
  AUXLogicalRadius hasRadius;
  std::unique_ptr<Var_Radius> crossRadius;
};

} // namespace ACIS
