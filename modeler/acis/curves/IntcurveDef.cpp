/*
 * Presents an intersection-curve subtype as a curve, optionally reversed. The definition only
 * points to the subtype, and most queries reach it through intersectionCurve, which checks its
 * kind. The reversal is never applied to the subtype itself: nurbsCurve returns the subtype's
 * B-spline directly, or a cached reversed copy, and toNurbs, createGeCurve and the reversed
 * paramOf build on that result. Whatever changes the subtype or the reversal must also reset the
 * cached copy.
 */
#include "modeler/acis/curves/IntcurveDef.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/geom/Int_cur.h"
#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"
#include "modeler/acis/subtypes/Subtype.h"

#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/values/OdGeExtents3d.h"

namespace ACIS {

namespace {

constexpr OdInt32 kSubtypeVersion = 103;
// The point tolerance of paramOf on the reversed copy, in default point tolerances per unit of
// the control points' extent.
constexpr double kReversedParamScale = 100.0;

} // namespace

IntcurveDef::IntcurveDef(File* file) : CurveDef(file) {}

IntcurveDef::~IntcurveDef() = default;

void IntcurveDef::read(AUXStreamIn& in) {
  in.readLogical(m_reversal);
  if (in.version() < kSubtypeVersion)
    throw ABException(ABException::kUnresolved);
  // The file owns subtype objects: the one held before is only let go.
  m_subtype = acisReadSubtype(file(), in);
  // The cached copy was made from the previous subtype and would otherwise be returned for the new
  // one.
  m_reversedNurbs.reset();
  CurveDef::read(in);
}

void IntcurveDef::write(AUXStreamOut& out) {
  out.writeLogical(m_reversal);
  if (out.version() < kSubtypeVersion)
    throw ABException(ABException::kUnresolved);
  acisWriteSubtype(subtype(), out);
  CurveDef::write(out);
}

AUXEntityName IntcurveDef::factoryName(OdInt32) const {
  return AUXEntityName("intcurve");
}

const Int_cur& IntcurveDef::intersectionCurve() const {
  // The cast gives null both for a missing subtype and for one of another kind, so one test covers
  // both.
  const Int_cur* curve = dynamic_cast<const Int_cur*>(m_subtype);
  if (curve == nullptr)
    throw ABException(ABException::kUnresolved);
  return *curve;
}

OdGePoint3d IntcurveDef::evalPoint(double) const {
  throw ABException(ABException::kNotSupported);
}

double IntcurveDef::startParam() const {
  const OdGeNurbCurve3d* curve = intersectionCurve().approximatingCurve();
  if (curve == nullptr || curve->numKnots() == 0)
    throw ABException(ABException::kUnresolved);
  // For knots 0, 0, 0, 1, 1, 1 the start is 0 and endParam gives 1.
  return curve->knotAt(0);
}

double IntcurveDef::endParam() const {
  const OdGeNurbCurve3d* curve = intersectionCurve().approximatingCurve();
  if (curve == nullptr || curve->numKnots() == 0)
    throw ABException(ABException::kUnresolved);
  return curve->knotAt(curve->numKnots() - 1);
}

bool IntcurveDef::isPeriodic() const {
  return intersectionCurve().isPeriodic();
}

double IntcurveDef::period() const {
  return intersectionCurve().period();
}

// A forward curve leaves the search to the subtype. A reversed one searches the reversed copy, so
// that the result is a parameter of the curve nurbsCurve returns.
double IntcurveDef::paramOf(const OdGePoint3d& point) const {
  if (!m_reversal.value())
    return intersectionCurve().paramOf(point);
  const OdGeNurbCurve3d* reversed = nurbsCurve();
  if (reversed == nullptr)
    throw ABException(ABException::kUnresolved);
  double tolerance = OdGeContext::tol.equalPoint();
  if (reversed->numControlPoints() > 0) {
    OdGeExtents3d box;
    for (int i = 0; i < reversed->numControlPoints(); ++i)
      box.addPoint(reversed->controlPointAt(i));
    // The tolerance grows with the size of the curve: control points spanning a box from (0,0,0)
    // to (3,4,0) have a diagonal of 5, giving 500 times the default point tolerance. Without
    // control points the default stays.
    tolerance *= kReversedParamScale * (box.maxPoint() - box.minPoint()).length();
  }
  OdGeTol tol = OdGeContext::tol;
  tol.setEqualPoint(tolerance);
  return reversed->paramOf(point, tol);
}

bool IntcurveDef::toNurbs(OdGeNurbCurve3d& curve, const OdGeInterval& interval) const {
  const OdGeNurbCurve3d* nurbs = nurbsCurve();
  if (nurbs == nullptr)
    return false;
  // The interval is set on the caller's copy, so the shared curve behind nurbsCurve keeps its full
  // range. When there is no NURBS form the caller's curve is left untouched.
  curve = *nurbs;
  if (interval.isBounded())
    curve.setInterval(interval);
  return true;
}

const OdGeNurbCurve3d* IntcurveDef::nurbsCurve() const {
  const OdGeNurbCurve3d* curve = intersectionCurve().approximatingCurve();
  if (!m_reversal.value() || curve == nullptr)
    return curve;
  if (!m_reversedNurbs) {
    // A copy is reversed because the original belongs to the subtype, and reversing it in place
    // would change what the forward case returns.
    auto reversed = std::make_unique<OdGeNurbCurve3d>(*curve);
    reversed->reverseParam();
    m_reversedNurbs = std::move(reversed);
  }
  return m_reversedNurbs.get();
}

OdGeCurve3d* IntcurveDef::createGeCurve(const OdGeInterval& interval) const {
  OdGeCurve3d* result = nullptr;
  // The NURBS form already includes the reversal, so only the fallback curve below has to be
  // reversed here.
  if (const OdGeNurbCurve3d* nurbs = nurbsCurve()) {
    result = new OdGeNurbCurve3d(*nurbs);
  } else {
    result = intersectionCurve().curveOnSurface();
    if (result == nullptr)
      return nullptr;
    if (m_reversal.value())
      result->reverseParam();
  }
  // The interval comes last and is therefore read in the parameters of the curve after any
  // reversal.
  if (interval.isBounded())
    result->setInterval(interval);
  return result;
}

void IntcurveDef::setReversed(bool reversed) {
  m_reversal.setValue(reversed);
  m_reversedNurbs.reset();
}

// Meant for a definition that has no subtype yet, such as that of a newly created record; of the
// methods here only read replaces a held one.
void IntcurveDef::setSubtype(SUBTYPE_OBJECT* subtype) {
  if (m_subtype != nullptr)
    throw ABException(ABException::kUnresolved);
  m_subtype = subtype;
  m_reversedNurbs.reset();
}

SUBTYPE_OBJECT* IntcurveDef::subtype() const {
  if (m_subtype == nullptr)
    throw ABException(ABException::kUnresolved);
  return m_subtype;
}

// Unlike intersectionCurve, this does not throw for a missing or different subtype, so callers can
// use it to ask whether a parameter-space curve exists.
const OdGeNurbCurve2d* IntcurveDef::parameterCurve(OdInt32 which) const {
  const Int_cur* curve = dynamic_cast<const Int_cur*>(m_subtype);
  return curve ? curve->parameterCurve(which) : nullptr;
}

} // namespace ACIS
