#pragma once
// The base of the intersection-curve subtypes that an intcurve definition holds: an approximating
// B-spline, the curve's own engine curve and the two parameter-space curves on its supporting
// surfaces. In this form no subtype record is modelled (their blocks are kept as SubUnknown), so
// every answer is "none"; the subtype classes complete it.

#include "modeler/acis/subtypes/Subtype.h"

class OdGeCurve3d;
class OdGeNurbCurve2d;
class OdGeNurbCurve3d;
class OdGePoint3d;

namespace ACIS {

class Int_cur : public SUBTYPE_OBJECT {
public:
  explicit Int_cur(File* file);

  // No record of its own in this form: ABException 3.
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  // "int_cur".
  OdAnsiString subtypeName(OdInt32 version) const override;

  // The approximating B-spline, owned by the subtype; null when there is none.
  virtual const OdGeNurbCurve3d* approximatingCurve() const;
  // From the approximating curve; false and 0 without one.
  virtual bool isPeriodic() const;
  virtual double period() const;
  // The parameter of a point on the approximating curve; ABException 6 without one.
  virtual double paramOf(const OdGePoint3d& point) const;
  // A new copy of the curve the subtype keeps of its own (the caller owns it), or null.
  virtual OdGeCurve3d* curveOnSurface() const;
  // The first (1) or second (2) parameter-space curve, owned by the subtype; null when absent.
  virtual const OdGeNurbCurve2d* parameterCurve(OdInt32 which) const;
};

} // namespace ACIS
