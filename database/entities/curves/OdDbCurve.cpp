// The curve base: default curve operations, the compositions built from the class's own
// operations, and the forwarding to OdDbCurvePE.

#include "database/entities/curves/OdDbCurvePE.h"

#include "database/entities/curves/OdDbCurves.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/objects/RxClass.h"

// The two extension classes name OdRxObject as their parent, not a database class, so they get
// only the plain run-time registration; the DWG version and class name are given for the curve
// alone.
OD_DB_DEFINE_CLASS(OdDbCurve, OdDbEntity, .dwgVersion = 19, .className = u"AcDbCurve")
OD_RX_DEFINE_CLASS(OdDbCurvePE, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdDbSplinePE, OdRxObject, nullptr)

namespace {

// The curve's extension, looked up on every call so that attaching one takes effect at once.
OdDbCurvePEPtr curveExtensionOf(const OdDbCurve* curve) {
  // Without a descriptor there is no key to query by. The empty pointer returned then makes every
  // forwarding method below answer eNotImplementedYet, the same as for a curve with nothing
  // attached.
  OdRxClass* extensionClass = OdDbCurvePE::classDescriptor();
  if (!extensionClass)
    return OdDbCurvePEPtr();
  // The temporary returned by queryProtocol lives until the end of this full expression, so the
  // raw pointer from get() stays valid while cast builds the result. Splitting the line must keep
  // that temporary in a named variable.
  return OdDbCurvePE::cast(curve->queryProtocol(extensionClass).get());
}

} // namespace

// The parameter is left unwritten, so a caller may read it only after eOk.
OdResult OdDbSplinePE::getParamAtPoint(const OdDbSpline*, const OdGePoint3d&, double&) const {
  return eNotImplementedYet;
}
OdResult OdDbSplinePE::getArea(const OdDbSpline*, double&) const {
  return eNotImplementedYet;
}

// ---------------------------------------------------------------------------------------------
// OdDbCurvePE: no operation is supported by the base.

OdResult OdDbCurvePE::getOrthoProjectedCurve(const OdDbCurve*, const OdGePlane&,
                                             OdDbCurvePtr&) const {
  // This is the same code OdDbCurve gives when no extension is attached, so a caller cannot tell a
  // missing extension from one that leaves this operation out. The output pointer is not touched.
  return eNotImplementedYet;
}
OdResult OdDbCurvePE::getProjectedCurve(const OdDbCurve*, const OdGePlane&, const OdGeVector3d&,
                                        OdDbCurvePtr&) const {
  return eNotImplementedYet;
}
OdResult OdDbCurvePE::getOffsetCurves(const OdDbCurve*, double, OdDbEntityPtrArray&) const {
  return eNotImplementedYet;
}
OdResult OdDbCurvePE::getOffsetCurvesGivenPlaneNormal(const OdDbCurve*, const OdGeVector3d&, double,
                                                      OdDbEntityPtrArray&) const {
  return eNotImplementedYet;
}
// The point and parameter forms are independent virtuals. An extension that overrides one still
// answers eNotImplementedYet for the other.
OdResult OdDbCurvePE::getSplitCurves(const OdDbCurve*, const OdGePoint3dArray&,
                                     OdDbEntityPtrArray&) const {
  return eNotImplementedYet;
}
OdResult OdDbCurvePE::getSplitCurves(const OdDbCurve*, const OdGeDoubleArray&,
                                     OdDbEntityPtrArray&) const {
  return eNotImplementedYet;
}
OdResult OdDbCurvePE::extend(OdDbCurve*, bool, const OdGePoint3d&) const {
  return eNotImplementedYet;
}
OdResult OdDbCurvePE::extend(OdDbCurve*, double) const {
  return eNotImplementedYet;
}
OdResult OdDbCurvePE::getSpline(const OdDbCurve*, OdSmartPtr<OdDbSpline>&) const {
  return eNotImplementedYet;
}
OdResult OdDbCurvePE::getClosestPointTo(const OdDbCurve*, const OdGePoint3d&, const OdGeVector3d&,
                                        OdGePoint3d&, bool) const {
  return eNotImplementedYet;
}
OdResult OdDbCurvePE::getClosestPointTo(const OdDbCurve*, const OdGePoint3d&, OdGePoint3d&,
                                        bool) const {
  return eNotImplementedYet;
}

// ---------------------------------------------------------------------------------------------
// OdDbCurve: defaults

bool OdDbCurve::isClosed() const {
  // OdDbLine relies on this default and the next one; a curve class that can close or repeat has
  // to override them.
  return false;
}
bool OdDbCurve::isPeriodic() const {
  return false;
}
OdResult OdDbCurve::getStartParam(double&) const {
  return eNotImplementedYet;
}
OdResult OdDbCurve::getEndParam(double&) const {
  return eNotImplementedYet;
}
OdResult OdDbCurve::getStartPoint(OdGePoint3d&) const {
  return eNotImplementedYet;
}
OdResult OdDbCurve::getEndPoint(OdGePoint3d&) const {
  return eNotImplementedYet;
}
OdResult OdDbCurve::getPointAtParam(double, OdGePoint3d&) const {
  return eNotImplementedYet;
}
// The point-based compositions below start here, so a class without an override gets
// eNotImplementedYet from all of them, even if it implements the derivatives or distances by
// parameter.
OdResult OdDbCurve::getParamAtPoint(const OdGePoint3d&, double&) const {
  return eNotImplementedYet;
}
OdResult OdDbCurve::getDistAtParam(double, double&) const {
  return eNotImplementedYet;
}
OdResult OdDbCurve::getParamAtDist(double, double&) const {
  return eNotImplementedYet;
}
OdResult OdDbCurve::getFirstDeriv(double, OdGeVector3d&) const {
  return eNotImplementedYet;
}
OdResult OdDbCurve::getSecondDeriv(double, OdGeVector3d&) const {
  return eNotImplementedYet;
}
OdResult OdDbCurve::getArea(double&) const {
  return eNotImplementedYet;
}
// There is no result to report through, so on a class without an override the call silently leaves
// the curve as it was. OdDbSpline supplies its own.
void OdDbCurve::reverseCurve() {}

// ---------------------------------------------------------------------------------------------
// OdDbCurve: compositions

OdResult OdDbCurve::getDistAtPoint(const OdGePoint3d& point, double& dist) const {
  // The output doubles as the temporary for the parameter. After a failure it may hold a parameter
  // instead of a distance: OdDbLine writes the projection even when it answers 5 for a point off
  // the segment. Use it only on eOk.
  const OdResult result = getParamAtPoint(point, dist);
  if (result != eOk)
    return result;
  // Passing the same variable twice works because the parameter is taken by value before the
  // distance is written. On a ray, a point 3 units from the base gives parameter 3, then distance
  // |3| = 3.
  return getDistAtParam(dist, dist);
}

// Goes from distance to parameter to point. If the first step fails, as with 147 for a circle of
// radius within 1e-10, the point is left untouched; otherwise the result is that of
// getPointAtParam, which can still reject the parameter.
OdResult OdDbCurve::getPointAtDist(double dist, OdGePoint3d& point) const {
  double param = 0.0;
  const OdResult result = getParamAtDist(dist, param);
  if (result != eOk)
    return result;
  return getPointAtParam(param, point);
}

// Derived classes override only the overload by parameter and need their using declaration to keep
// this one visible. For a line from (0,0,0) to (10,0,0), the point (4,0,0) gives parameter 4 and
// the derivative (10,0,0), which is end minus start and not a unit vector.
OdResult OdDbCurve::getFirstDeriv(const OdGePoint3d& point, OdGeVector3d& firstDeriv) const {
  double param = 0.0;
  const OdResult result = getParamAtPoint(point, param);
  if (result != eOk)
    return result;
  // The double argument selects the virtual overload by parameter, so this reaches the derived
  // class and does not recurse.
  return getFirstDeriv(param, firstDeriv);
}

// Same path as the first derivative: a point the curve rejects returns that error and leaves the
// vector unwritten.
OdResult OdDbCurve::getSecondDeriv(const OdGePoint3d& point, OdGeVector3d& secondDeriv) const {
  double param = 0.0;
  const OdResult result = getParamAtPoint(point, param);
  if (result != eOk)
    return result;
  return getSecondDeriv(param, secondDeriv);
}

// ---------------------------------------------------------------------------------------------
// OdDbCurve: forwarded to the extension (3 without one)

OdResult OdDbCurve::getClosestPointTo(const OdGePoint3d& givenPoint, const OdGeVector3d& normal,
                                      OdGePoint3d& pointOnCurve, bool extend) const {
  // The local smart pointer holds the extension for the whole call. The curve passes itself
  // because the extension object is separate from it and receives the curve as an argument.
  const OdDbCurvePEPtr extension = curveExtensionOf(this);
  return extension ? extension->getClosestPointTo(this, givenPoint, normal, pointOnCurve, extend)
                   : eNotImplementedYet;
}

// No normal is made up here to reach the other overload; the extension has to implement this form
// separately.
OdResult OdDbCurve::getClosestPointTo(const OdGePoint3d& givenPoint, OdGePoint3d& pointOnCurve,
                                      bool extend) const {
  const OdDbCurvePEPtr extension = curveExtensionOf(this);
  return extension ? extension->getClosestPointTo(this, givenPoint, pointOnCurve, extend)
                   : eNotImplementedYet;
}

OdResult OdDbCurve::getSpline(OdSmartPtr<OdDbSpline>& spline) const {
  const OdDbCurvePEPtr extension = curveExtensionOf(this);
  return extension ? extension->getSpline(this, spline) : eNotImplementedYet;
}

// The extension gets the curve non-const and changes it in place, unlike the projection, offset
// and split operations, which take a const curve and hand back results.
OdResult OdDbCurve::extend(bool extendStart, const OdGePoint3d& toPoint) {
  const OdDbCurvePEPtr extension = curveExtensionOf(this);
  return extension ? extension->extend(this, extendStart, toPoint) : eNotImplementedYet;
}

OdResult OdDbCurve::extend(double newParam) {
  const OdDbCurvePEPtr extension = curveExtensionOf(this);
  return extension ? extension->extend(this, newParam) : eNotImplementedYet;
}

OdResult OdDbCurve::getOrthoProjectedCurve(const OdGePlane& plane,
                                           OdSmartPtr<OdDbCurve>& projectedCurve) const {
  const OdDbCurvePEPtr extension = curveExtensionOf(this);
  return extension ? extension->getOrthoProjectedCurve(this, plane, projectedCurve)
                   : eNotImplementedYet;
}

OdResult OdDbCurve::getProjectedCurve(const OdGePlane& plane, const OdGeVector3d& projectionDir,
                                      OdSmartPtr<OdDbCurve>& projectedCurve) const {
  const OdDbCurvePEPtr extension = curveExtensionOf(this);
  return extension ? extension->getProjectedCurve(this, plane, projectionDir, projectedCurve)
                   : eNotImplementedYet;
}

// The distance goes through with its sign, and the array is not emptied here, so what a sign means
// and what happens to existing entries is up to the extension.
OdResult OdDbCurve::getOffsetCurves(double offsetDist, OdDbEntityPtrArray& offsetCurves) const {
  const OdDbCurvePEPtr extension = curveExtensionOf(this);
  return extension ? extension->getOffsetCurves(this, offsetDist, offsetCurves)
                   : eNotImplementedYet;
}

OdResult OdDbCurve::getOffsetCurvesGivenPlaneNormal(const OdGeVector3d& normal, double offsetDist,
                                                    OdDbEntityPtrArray& offsetCurves) const {
  const OdDbCurvePEPtr extension = curveExtensionOf(this);
  return extension
             ? extension->getOffsetCurvesGivenPlaneNormal(this, normal, offsetDist, offsetCurves)
             : eNotImplementedYet;
}

// OdDbSpline overrides only the split by parameters, so splitting a spline by points still comes
// through here and needs an extension.
OdResult OdDbCurve::getSplitCurves(const OdGePoint3dArray& points,
                                   OdDbEntityPtrArray& curveSegments) const {
  const OdDbCurvePEPtr extension = curveExtensionOf(this);
  return extension ? extension->getSplitCurves(this, points, curveSegments) : eNotImplementedYet;
}

OdResult OdDbCurve::getSplitCurves(const OdGeDoubleArray& params,
                                   OdDbEntityPtrArray& curveSegments) const {
  const OdDbCurvePEPtr extension = curveExtensionOf(this);
  return extension ? extension->getSplitCurves(this, params, curveSegments) : eNotImplementedYet;
}
