#pragma once
// The base of the parameter-space curve subtypes that a pcurve definition holds: a 2D B-spline in
// the parameter space of a surface. In this form no subtype record is modelled (their blocks are
// kept as SubUnknown), so there is no curve; the subtype classes complete it.

#include "modeler/acis/subtypes/Subtype.h"

class OdGeNurbCurve2d;

namespace ACIS {

class Par_cur : public SUBTYPE_OBJECT {
public:
  explicit Par_cur(File* file);

  // No record of its own in this form: ABException 3.
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  // "par_cur".
  OdAnsiString subtypeName(OdInt32 version) const override;

  // The 2D B-spline, owned by the subtype; null when there is none.
  virtual const OdGeNurbCurve2d* parameterCurve() const;
};

} // namespace ACIS
