#pragma once
// The intersection-curve definition: a reversal and an intersection-curve subtype object (Int_cur),
// whose approximating B-spline gives the curve's points, parameters and NURBS form.

#include "modeler/acis/definitions/CurveDef.h"
#include "modeler/acis/values/AUXLogical.h"

#include <memory>

class OdGeNurbCurve2d;

namespace ACIS {

class Int_cur;
class SUBTYPE_OBJECT;

class IntcurveDef : public CurveDef {
public:
  explicit IntcurveDef(File* file);
  ~IntcurveDef() override;

  // Reversal, subtype object, then the interval; below version 103 ABException 6.
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  AUXEntityName factoryName(OdInt32 version) const override;

  // ABException 5: the points come from the NURBS form.
  OdGePoint3d evalPoint(double param) const override;
  // The first and last knot of the subtype's B-spline.
  double startParam() const override;
  double endParam() const override;
  bool isPeriodic() const override;
  double period() const override;
  double paramOf(const OdGePoint3d& point) const override;
  bool toNurbs(OdGeNurbCurve3d& curve, const OdGeInterval& interval) const override;
  // The subtype's B-spline, or (reversed) a reversed copy made once and kept; null when the
  // subtype has none. A subtype that is not an intersection curve throws ABException 6.
  const OdGeNurbCurve3d* nurbsCurve() const override;
  // A copy of the NURBS form, else of the subtype's own curve (reversed with the definition).
  OdGeCurve3d* createGeCurve(const OdGeInterval& interval) const override;

  bool isReversed() const { return m_reversal.value(); }
  void setReversed(bool reversed);
  // ABException 6 when a subtype is held already. The file owns subtype objects.
  void setSubtype(SUBTYPE_OBJECT* subtype);
  // ABException 6 when there is none.
  SUBTYPE_OBJECT* subtype() const;
  // The subtype's first (1) or second (2) parameter-space curve; null when it has none or the
  // subtype is no intersection curve.
  const OdGeNurbCurve2d* parameterCurve(OdInt32 which) const;

private:
  // The intersection-curve subtype; ABException 6 for none or another kind.
  const Int_cur& intersectionCurve() const;

  AUXLogicalReverse m_reversal;
  SUBTYPE_OBJECT* m_subtype = nullptr;
  mutable std::unique_ptr<OdGeNurbCurve3d> m_reversedNurbs;
};

} // namespace ACIS
