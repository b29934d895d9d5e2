/*
 * Turns away the edits and geometric queries that a curve reading another curve does not support.
 * They go through one throwing helper, except projection, which calls the geometry error hook and
 * returns null if the hook returns. Comparing base curves is the one query answered here.
 */
#include "geometry/curves/OdGeBaseCurveRef3dImpl.h"

#include "geometry/curves/OdGeCurve3d.h"
#include "runtime/objects/OdError.h"

// Being declared noreturn lets the callers with a return type end without a return statement.
void OdGeBaseCurveRef3dImpl::notProvided() {
  throw OdError(eNotImplementedYet);
}

bool OdGeBaseCurveRef3dImpl::hasSameBase(const OdGeBaseCurveRef3dImpl& other,
                                         const OdGeTol& tol) const {
  // Identity comes first, so the same curve or two null pointers match without a geometric
  // comparison; a single null does not match.
  return m_curve == other.m_curve ||
         (m_curve && other.m_curve && m_curve->isEqualTo(*other.m_curve, tol));
}

OdGeEntity3dImpl& OdGeBaseCurveRef3dImpl::transformBy(const OdGeMatrix3d&) {
  notProvided();
}

OdGeCurve3dImpl& OdGeBaseCurveRef3dImpl::reverseParam() {
  notProvided();
}

bool OdGeBaseCurveRef3dImpl::setInterval(const OdGeInterval&) {
  notProvided();
}

OdGeCurve3dImpl& OdGeBaseCurveRef3dImpl::setInterval() {
  notProvided();
}

double OdGeBaseCurveRef3dImpl::paramOf(const OdGePoint3d&, const OdGeTol&) const {
  notProvided();
}

bool OdGeBaseCurveRef3dImpl::isPlanar(OdGePlaneImpl&, const OdGeTol&) const {
  notProvided();
}

bool OdGeBaseCurveRef3dImpl::isLinear(OdGeLine3dImpl&, const OdGeTol&) const {
  notProvided();
}

bool OdGeBaseCurveRef3dImpl::isPeriodic(double&) const {
  notProvided();
}

void OdGeBaseCurveRef3dImpl::getSplitCurves(double, OdGeCurve3d*&, OdGeCurve3d*&) const {
  notProvided();
}

void OdGeBaseCurveRef3dImpl::appendSamplePoints(double, double, double, OdGePoint3dArray&,
                                                OdGeDoubleArray*) const {
  notProvided();
}

OdGeEntity3d* OdGeBaseCurveRef3dImpl::project(const OdGePlaneImpl&, const OdGeVector3d&,
                                              const OdGeTol&) const {
  OdGeContext::errorFunc(eNotImplementedYet);
  return nullptr;
}
