#include "modeler/acis/geom/Int_cur.h"

#include "modeler/acis/ABException.h"

#include "geometry/nurbs/OdGeNurbCurve3d.h"

namespace ACIS {

namespace {

// The tolerance of a parameter asked of the approximating curve.
constexpr double kParamTolerance = 1e-8;

} // namespace

Int_cur::Int_cur(File* file) : SUBTYPE_OBJECT(file) {}

void Int_cur::read(AUXStreamIn&) {
  throw ABException(ABException::kNotImplemented);
}

void Int_cur::write(AUXStreamOut&) {
  throw ABException(ABException::kNotImplemented);
}

OdAnsiString Int_cur::subtypeName(OdInt32) const {
  return OdAnsiString("int_cur");
}

const OdGeNurbCurve3d* Int_cur::approximatingCurve() const {
  return nullptr;
}

bool Int_cur::isPeriodic() const {
  const OdGeNurbCurve3d* curve = approximatingCurve();
  double period = 0.0;
  return curve != nullptr && curve->isPeriodic(period);
}

double Int_cur::period() const {
  const OdGeNurbCurve3d* curve = approximatingCurve();
  double period = 0.0;
  if (curve == nullptr || !curve->isPeriodic(period))
    return 0.0;
  return period;
}

double Int_cur::paramOf(const OdGePoint3d& point) const {
  const OdGeNurbCurve3d* curve = approximatingCurve();
  if (curve == nullptr)
    throw ABException(ABException::kUnresolved);
  return curve->paramOf(point, OdGeTol(kParamTolerance, kParamTolerance));
}

OdGeCurve3d* Int_cur::curveOnSurface() const {
  return nullptr;
}

const OdGeNurbCurve2d* Int_cur::parameterCurve(OdInt32) const {
  return nullptr;
}

} // namespace ACIS
