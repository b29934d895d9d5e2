#pragma once
// The curve records ("straight-curve", "ellipse-curve", "intcurve-curve"), each carrying its
// definition, and the conversions between engine curves and curve records.

#include "modeler/acis/curves/EllipseDef.h"
#include "modeler/acis/curves/IntcurveDef.h"
#include "modeler/acis/curves/StraightDef.h"
#include "modeler/acis/definitions/GeometryRecords.h"

class OdGeCurve3d;
class OdGeLineSeg3d;

namespace ACIS {

class Straight : public Curve {
public:
  explicit Straight(File* file);
  OdAnsiString typeName(OdInt32 version) const override;
  CurveDef& definition() override { return m_definition; }
  const CurveDef& definition() const override { return m_definition; }
  OdInt32 curveKind() const override { return 0; }
  StraightDef& straightDef() { return m_definition; }
  const StraightDef& straightDef() const { return m_definition; }

private:
  StraightDef m_definition;
};

class Ellipse : public Curve {
public:
  explicit Ellipse(File* file);
  OdAnsiString typeName(OdInt32 version) const override;
  CurveDef& definition() override { return m_definition; }
  const CurveDef& definition() const override { return m_definition; }
  OdInt32 curveKind() const override { return 1; }
  EllipseDef& ellipseDef() { return m_definition; }
  const EllipseDef& ellipseDef() const { return m_definition; }

private:
  EllipseDef m_definition;
};

class Intcurve : public Curve {
public:
  explicit Intcurve(File* file);
  OdAnsiString typeName(OdInt32 version) const override;
  CurveDef& definition() override { return m_definition; }
  const CurveDef& definition() const override { return m_definition; }
  OdInt32 curveKind() const override { return 2; }
  IntcurveDef& intcurveDef() { return m_definition; }
  const IntcurveDef& intcurveDef() const { return m_definition; }

private:
  IntcurveDef m_definition;
};

// A new curve record of the file for an engine curve: a line segment becomes a straight (root
// the segment's point on its line, direction its unit direction), an elliptical or circular arc
// an ellipse (the arc copied, angles included), a NURBS curve an intcurve of an exact
// intersection curve whose approximation is a copy of it; the interval stays unbounded. Any
// other kind throws ABException 2, a NURBS curve without a file ABException 6 (the file owns
// the subtype); allocation failure ABException 1.
Curve* acisCurveFromGeCurve(File* file, const OdGeCurve3d& curve);

// The segment keeps its point at parameter 0; its direction turns round with the same length and
// its interval [a, b] becomes [-b, -a].
void reverseGeLineSegment(OdGeLineSeg3d& segment);
// Line segments by reverseGeLineSegment, elliptical arcs and NURBS curves by reversing their
// parameter; other kinds are left as they are.
void acisReverseGeCurve(OdGeCurve3d& curve);

} // namespace ACIS
