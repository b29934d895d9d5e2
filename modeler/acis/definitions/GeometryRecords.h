#pragma once
// The geometric records: points, and the bases of curve and surface records, which carry one
// definition each, and the pcurve record. Points, curves, surfaces and pcurves carry an extra
// count while the stream's noGeometryCounts is 0.

#include "modeler/acis/definitions/PCurveDef.h"
#include "modeler/acis/entities/ENTITYPatTemplate.h"

#include "geometry/values/OdGePoint3d.h"

class OdGeNurbCurve2d;

namespace ACIS {

class CurveDef;
class SurfaceDef;

class Point : public ENTITYPatTemplate {
public:
  explicit Point(File* file);
  Point(File* file, const OdGePoint3d& position);

  // The position, then the extra count while noGeometryCounts is 0.
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  OdAnsiString typeName(OdInt32 version) const override;

  const OdGePoint3d& position() const { return m_position; }
  void setPosition(const OdGePoint3d& position) { m_position = position; }
  OdInt32 extraCount() const { return m_extraCount; }

private:
  OdGePoint3d m_position;
  OdInt32 m_extraCount = 0;
};

// Curve records: the extra count (while noGeometryCounts is 0), then the definition's fields.
class Curve : public ENTITYPatTemplate {
public:
  explicit Curve(File* file) : ENTITYPatTemplate(file) {}

  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  OdAnsiString typeName(OdInt32 version) const override;

  virtual CurveDef& definition() = 0;
  virtual const CurveDef& definition() const = 0;
  // 0 straight, 1 ellipse, 2 intcurve.
  virtual OdInt32 curveKind() const = 0;

  OdInt32 extraCount() const { return m_extraCount; }

private:
  OdInt32 m_extraCount = 0;
};

// Surface records: the extra count (while noGeometryCounts is 0), then the definition's fields.
class Surface : public ENTITYPatTemplate {
public:
  explicit Surface(File* file) : ENTITYPatTemplate(file) {}

  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  OdAnsiString typeName(OdInt32 version) const override;

  // Both give the embedded definition.
  virtual SurfaceDef& definition() = 0;
  virtual const SurfaceDef& surfaceDef() const = 0;

  OdInt32 extraCount() const { return m_extraCount; }

protected:
  // Between the record's fields and the definition's.
  virtual void readBeforeDefinition(AUXStreamIn& in);

private:
  OdInt32 m_extraCount = 0;
};

// The pcurve record: a type; for a type other than 0 a referenced curve (an intcurve, whose first
// or second parameter-space curve it is) and from version 105 a (u, v) offset; for type 0 a
// definition of its own; then the extra count (1 by default) while noGeometryCounts is 0.
class PCurve : public ENTITYPatTemplate {
public:
  explicit PCurve(File* file);

  void read(AUXStreamIn& in) override;
  // An own definition written below version 105 throws ABException 6 after its reversal.
  void write(AUXStreamOut& out) override;
  OdAnsiString typeName(OdInt32 version) const override;
  void resolvePointers(bool collect) override;

  // The engine 2D curve: type 0 the subtype's B-spline (reversed with the definition) moved by
  // the offsets; types ±1 and ±2 the referenced intcurve's first or second parameter-space curve.
  // False when there is none.
  bool toNurbs2d(OdGeNurbCurve2d& curve) const;

  OdInt32 pcurveType() const { return m_type; }
  void setPcurveType(OdInt32 type) { m_type = type; }
  AUXPointer& curve() { return m_curve; }
  const AUXPointer& curve() const { return m_curve; }
  PCurveDef& definition() { return m_definition; }
  const PCurveDef& definition() const { return m_definition; }
  OdInt32 extraCount() const { return m_extraCount; }

private:
  OdInt32 m_type = 0;
  AUXPointer m_curve;
  PCurveDef m_definition;
  OdInt32 m_extraCount = 1;
};

} // namespace ACIS
