/*
 * Stores a NURBS surface as a SISL record and answers definition, evaluation, inversion and
 * iso-curve requests from it. The public class forwards to an implementation object that owns the
 * record and keeps property words and two tolerances beside it. A definition passes through set,
 * which checks it, reorders the net, builds the record and then measures the property words by
 * sampling. Evaluation depends on those words, because parameters are wrapped only in directions
 * marked closed. Inversion works on the same record with a fit tolerance that is raised on first
 * use.
 */
#include "geometry/nurbs/OdGeNurbSurface.h"

#include "geometry/internal/OdGeControlNetOffset.h"
#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/internal/OdGeNurbCurve3dImpl.h"
#include "geometry/internal/OdGePeriods.h"
#include "geometry/internal/OdGePointOnSurfaceImpl.h"
#include "geometry/nurbs/OdGeBSplineBasis.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/nurbs/internal/OdGeNurbSurfaceImpl.h"
#include "geometry/values/OdGeInterval.h"

#include <sisl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

ODGE_DEFINE_POOLED(OdGeNurbSurfaceImpl)

namespace {

// A parameter this far outside a closed direction's range is wrapped into it.
constexpr double kWrapTolerance = 1e-10;
// Geometric tolerance of the inversion by subdivision.
constexpr double kSubdivisionTolerance = 1e-5;
// The least inversion tolerance; a smaller one is raised from the size of the control net.
constexpr double kLeastFitTolerance = 1e-4;

// Callers return right after this call, so their outcome is the same whether errorFunc throws or
// comes back.
void report(OdResult code) {
  OdGeContext::errorFunc(code);
}

// Gives a modifiable implementation even from a const surface. The queries and the modifying
// methods of the public class both reach their data through it, so constness is kept by the
// callers, not here.
OdGeNurbSurfaceImpl& surfaceImpl(const OdGeNurbSurface& surface) {
  return OdGeEntityPriv::implAs<OdGeNurbSurfaceImpl>(surface, kNurbSurface);
}

double wrapValue(double x, double lower, double upper) {
  const double period = upper - lower;
  // A zero or negative period, or an infinite parameter, has nothing to wrap by.
  if (!(period > 0.0) || !std::isfinite(x) || !std::isfinite(period))
    return x;
  if (x < lower - kWrapTolerance)
    return odgeRaiseByPeriods(x, lower - kWrapTolerance, period);
  return odgeLowerByPeriods(x, upper + kWrapTolerance, period);
}

// Accepts a vector longer than count and tests only its first count values, the ones that set
// copies. Equal neighbours pass, since repeated knots are normal in a B-spline; a decreasing pair
// does not.
bool knotsUsable(const OdGeKnotVector& knots, int count) {
  if (knots.length() < count)
    return false;
  const double* values = knots.getPtr();
  for (int i = 1; i < count; ++i) {
    if (values[i] < values[i - 1])
      return false;
  }
  return true;
}

} // namespace

// Life cycle

OdGeNurbSurfaceImpl::OdGeNurbSurfaceImpl(const OdGeNurbSurfaceImpl& source)
    : OdGeSurfaceImpl(source), m_propertiesInU(source.m_propertiesInU),
      m_propertiesInV(source.m_propertiesInV), m_vectorTolerance(source.m_vectorTolerance),
      m_fitTolerance(source.m_fitTolerance) {
  if (source.m_surface) {
    // The copy is deep: both objects free their record in the destructor, so they must not share
    // one.
    m_surface = copySurface(source.m_surface);
    if (!m_surface)
      throw OdError(eOutOfMemory);
  }
}

OdGeNurbSurfaceImpl::~OdGeNurbSurfaceImpl() {
  releaseRecord();
}

OdGeNurbSurfaceImpl& OdGeNurbSurfaceImpl::operator=(const OdGeNurbSurfaceImpl& other) {
  if (&other == this)
    return *this;
  // The new record is made before anything in this object changes, so a failed allocation throws
  // with the old surface still whole.
  SISLSurf* copied = nullptr;
  if (other.m_surface) {
    copied = copySurface(other.m_surface);
    if (!copied)
      throw OdError(eOutOfMemory);
  }
  OdGeSurfaceImpl::operator=(other);
  releaseRecord();
  m_surface = copied;
  m_propertiesInU = other.m_propertiesInU;
  m_propertiesInV = other.m_propertiesInV;
  m_vectorTolerance = other.m_vectorTolerance;
  m_fitTolerance = other.m_fitTolerance;
  return *this;
}

// Clears the pointer after freeing, so a second call does nothing and the object counts as empty
// until a new record is stored.
void OdGeNurbSurfaceImpl::releaseRecord() {
  if (m_surface) {
    freeSurf(m_surface);
    m_surface = nullptr;
  }
}

bool OdGeNurbSurfaceImpl::isKindOf(OdGeEntityKind kind) const {
  return kind == kNurbSurface || OdGeSurfaceImpl::isKindOf(kind);
}

OdGeEntityKind OdGeNurbSurfaceImpl::type() const {
  return kNurbSurface;
}

OdGeEntity3dImpl* OdGeNurbSurfaceImpl::copy() const {
  return new OdGeNurbSurfaceImpl(*this);
}

// Compares cheap integer data first, so the loops below can rely on both nets having the same
// size. Property words must match exactly, while points and weights may differ within the point
// tolerance.
bool OdGeNurbSurfaceImpl::isEqualTo(const OdGeEntity3dImpl& entity, const OdGeTol& tol) const {
  if (entity.type() != kNurbSurface)
    return false;
  const auto& other = static_cast<const OdGeNurbSurfaceImpl&>(entity);
  if (degreeInU() != other.degreeInU() || degreeInV() != other.degreeInV() ||
      numControlPointsInU() != other.numControlPointsInU() ||
      numControlPointsInV() != other.numControlPointsInV() ||
      m_propertiesInU != other.m_propertiesInU || m_propertiesInV != other.m_propertiesInV)
    return false;
  // Two empty objects are equal; an empty one and a filled one are not.
  if (!m_surface || !other.m_surface)
    return !m_surface && !other.m_surface;
  // With equal kinds, the weight loop can read rcoef of both records after testing only one of
  // them.
  if (m_surface->ikind != other.m_surface->ikind)
    return false;
  const int count = m_surface->in1 * m_surface->in2;
  for (int k = 0; k < count; ++k) {
    // ecoef holds the points already divided by their weights, three numbers apiece even for a
    // rational surface, so true positions are compared here.
    const double* a = m_surface->ecoef + 3 * k;
    const double* b = other.m_surface->ecoef + 3 * k;
    if (!OdGePoint3d(a[0], a[1], a[2]).isEqualTo(OdGePoint3d(b[0], b[1], b[2]), tol))
      return false;
  }
  if (m_surface->ikind == 2) {
    for (int k = 0; k < count; ++k) {
      if (std::abs(m_surface->rcoef[4 * k + 3] - other.m_surface->rcoef[4 * k + 3]) >
          tol.equalPoint())
        return false;
    }
  }
  return true;
}

// Definition

void OdGeNurbSurfaceImpl::set(int degreeU, int degreeV, int propsU, int propsV, int numU, int numV,
                              const OdGePoint3dArray& controlPoints, const OdGeDoubleArray& weights,
                              const OdGeKnotVector& uKnots, const OdGeKnotVector& vKnots,
                              const OdGeTol& tol) {
  // Surfaces come from file data: knot vectors too short for the counts would be read past their
  // end by the library, so they are refused before the old definition goes.
  if (degreeU < 1 || degreeV < 1 || numU < degreeU + 1 || numV < degreeV + 1 ||
      !knotsUsable(uKnots, numU + degreeU + 1) || !knotsUsable(vKnots, numV + degreeV + 1)) {
    report(eInvalidInput);
    return;
  }
  // An empty weight array is what makes the surface non-rational; weights that are all 1 still
  // give a rational one.
  const bool rational = !weights.isEmpty();
  // The factors are widened before multiplying, so large counts cannot overflow int and slip past
  // the length check below.
  const std::size_t count = static_cast<std::size_t>(numU) * static_cast<std::size_t>(numV);
  // Arrays too short for the counts throw instead of being reported, but this too happens while
  // the old definition is still in place. Longer arrays are accepted and their tail is ignored.
  if (controlPoints.length() < count || (rational && weights.length() < count))
    throw OdError_InvalidIndex();
  const int stride = rational ? 4 : 3;
  std::vector<double> coefficients(count * stride);
  std::size_t at = 0;
  for (int j = 0; j < numV; ++j) {
    for (int i = 0; i < numU; ++i) {
      // The caller's arrays run fastest in V, the library's in U, so the net is transposed on the
      // way in. With numU = 3 and numV = 2, the point i = 1, j = 0 is read from index 2 and
      // written as point 1.
      const int index = i * numV + j;
      const OdGePoint3d& point = controlPoints[index];
      const double w = rational ? weights[index] : 1.0;
      // SISL expects homogeneous coordinates for a rational surface: the point times its weight,
      // then the weight. The point (2, 0, 0) with weight 0.5 is stored as 1, 0, 0, 0.5.
      coefficients[at++] = point.x * w;
      coefficients[at++] = point.y * w;
      coefficients[at++] = point.z * w;
      if (rational)
        coefficients[at++] = w;
    }
  }
  std::vector<double> u(uKnots.getPtr(), uKnots.getPtr() + numU + degreeU + 1);
  std::vector<double> v(vKnots.getPtr(), vKnots.getPtr() + numV + degreeV + 1);

  releaseRecord();
  // SISL takes orders, which are degree plus one. Kind 2 is a rational B-spline and 1 a plain one,
  // 3 is the space dimension, and the last argument makes the library copy the arrays, which is
  // needed because the vectors here die at the end of the method.
  m_surface = newSurf(numU, numV, degreeU + 1, degreeV + 1, u.data(), v.data(), coefficients.data(),
                      rational ? 2 : 1, 3, 1);
  // The old record is already gone at this point, so a failure leaves the object empty.
  if (!m_surface) {
    report(eGeneralModelingFailure);
    return;
  }
  // The caller's words are provisional. They steer parameter wrapping while updateProperties
  // samples the surface, and are replaced by the measured ones when that succeeds.
  m_propertiesInU = propsU;
  m_propertiesInV = propsV;
  m_vectorTolerance = tol.equalVector();
  m_fitTolerance = tol.equalPoint();
  updateProperties();
}

// Replaces the property words by measured ones. The tolerance follows the size of the control net:
// a net with a box diagonal of 5 is judged with 0.0015 * 5 = 0.0075, so large and small models are
// treated alike.
void OdGeNurbSurfaceImpl::updateProperties() {
  if (!m_surface)
    return;
  OdGePoint3d low;
  OdGePoint3d high;
  controlBox(low, high);
  const double tolerance = 0.0015 * low.distanceTo(high);
  // The sampling function takes the public class, so a copy of this object with its own record is
  // wrapped for it. The copy carries the current property words and therefore wraps parameters as
  // this object would.
  const OdGeNurbSurface temporary(new OdGeNurbSurfaceImpl(*this));
  OdInt32 propsU = 0;
  OdInt32 propsV = 0;
  if (odgeNurbSurfaceProperties(temporary, tolerance, propsU, propsV)) {
    m_propertiesInU = propsU;
    m_propertiesInV = propsV;
  }
}

// Bounds the control points, not the surface itself. Without a surface it returns false and leaves
// an inverted box, low at 1e20 and high at -1e20, so the corners have no meaning then.
bool OdGeNurbSurfaceImpl::controlBox(OdGePoint3d& low, OdGePoint3d& high) const {
  low.set(1e20, 1e20, 1e20);
  high.set(-1e20, -1e20, -1e20);
  if (!m_surface)
    return false;
  const int count = m_surface->in1 * m_surface->in2;
  for (int k = 0; k < count; ++k) {
    const double* p = m_surface->ecoef + 3 * k;
    if (k == 0) {
      low.set(p[0], p[1], p[2]);
      high = low;
      continue;
    }
    low.set(std::min(low.x, p[0]), std::min(low.y, p[1]), std::min(low.z, p[2]));
    high.set(std::max(high.x, p[0]), std::max(high.y, p[1]), std::max(high.z, p[2]));
  }
  return count > 0;
}

// Raises a small fit tolerance to one hundredth of half the box diagonal, but to no less than
// 1e-4. A diagonal of 10 gives 0.01 * 5 = 0.05. The result is stored although the method is const,
// and later calls return at once until set or an assignment brings a new tolerance. Callers check
// for a surface first, since the box is meaningless without one.
void OdGeNurbSurfaceImpl::updateFitTolerance() const {
  if (m_fitTolerance >= kLeastFitTolerance)
    return;
  OdGePoint3d low;
  OdGePoint3d high;
  controlBox(low, high);
  const OdGePoint3d centre((low.x + high.x) / 2.0, (low.y + high.y) / 2.0, (low.z + high.z) / 2.0);
  m_fitTolerance = std::max(0.01 * centre.distanceTo(low), kLeastFitTolerance);
}

// Queries

bool OdGeNurbSurfaceImpl::isRationalInU() const {
  return m_surface && m_surface->ikind == 2;
}

// SISL marks the record as a whole as rational, so both directions give the same answer.
bool OdGeNurbSurfaceImpl::isRationalInV() const {
  return isRationalInU();
}

// Writes the length of the parameter range to period even when it returns false for a surface that
// is not periodic. Only an object without a surface leaves period untouched.
bool OdGeNurbSurfaceImpl::isPeriodicInU(double& period) const {
  if (!m_surface)
    return false;
  OdGeInterval u;
  OdGeInterval v;
  getEnvelope(u, v);
  period = u.upperBound() - u.lowerBound();
  return (m_propertiesInU & OdGeNurbSurface::kPeriodic) != 0;
}

bool OdGeNurbSurfaceImpl::isPeriodicInV(double& period) const {
  if (!m_surface)
    return false;
  OdGeInterval u;
  OdGeInterval v;
  getEnvelope(u, v);
  period = v.upperBound() - v.lowerBound();
  return (m_propertiesInV & OdGeNurbSurface::kPeriodic) != 0;
}

// The record stores the order, one more than the degree. An empty object answers 0 here and in the
// count queries, which lets callers recognise it without a separate test.
int OdGeNurbSurfaceImpl::degreeInU() const {
  return m_surface ? m_surface->ik1 - 1 : 0;
}

int OdGeNurbSurfaceImpl::numControlPointsInU() const {
  return m_surface ? m_surface->in1 : 0;
}

int OdGeNurbSurfaceImpl::degreeInV() const {
  return m_surface ? m_surface->ik2 - 1 : 0;
}

int OdGeNurbSurfaceImpl::numControlPointsInV() const {
  return m_surface ? m_surface->in2 : 0;
}

// Undoes the transposition made in set, so the points come back in the caller's order with V
// running fastest. They are true positions, free of the weight factor.
void OdGeNurbSurfaceImpl::getControlPoints(OdGePoint3dArray& controlPoints) const {
  if (!m_surface) {
    controlPoints.clear();
    return;
  }
  const int numU = m_surface->in1;
  const int numV = m_surface->in2;
  controlPoints.resize(static_cast<unsigned>(numU * numV));
  for (int j = 0; j < numV; ++j) {
    for (int i = 0; i < numU; ++i) {
      const double* p = m_surface->ecoef + 3 * (j * numU + i);
      controlPoints[i * numV + j].set(p[0], p[1], p[2]);
    }
  }
}

// Returns false and empties the array for a non-rational surface, which is the same form in which
// set accepts one.
bool OdGeNurbSurfaceImpl::getWeights(OdGeDoubleArray& weights) const {
  if (!isRationalInU()) {
    weights.clear();
    return false;
  }
  const int numU = m_surface->in1;
  const int numV = m_surface->in2;
  weights.resize(static_cast<unsigned>(numU * numV));
  for (int j = 0; j < numV; ++j) {
    for (int i = 0; i < numU; ++i)
      weights[i * numV + j] = m_surface->rcoef[4 * (j * numU + i) + 3];
  }
  return true;
}

int OdGeNurbSurfaceImpl::numKnotsInU() const {
  return m_surface ? m_surface->in1 + m_surface->ik1 : 0;
}

// Keeps the tolerance the caller's vector already has and replaces only its values. An empty
// object passes a count of 0 with a null pointer.
void OdGeNurbSurfaceImpl::getUKnots(OdGeKnotVector& uKnots) const {
  const double* values = m_surface ? m_surface->et1 : nullptr;
  uKnots.set(numKnotsInU(), values, uKnots.tolerance());
}

int OdGeNurbSurfaceImpl::numKnotsInV() const {
  return m_surface ? m_surface->in2 + m_surface->ik2 : 0;
}

void OdGeNurbSurfaceImpl::getVKnots(OdGeKnotVector& vKnots) const {
  const double* values = m_surface ? m_surface->et2 : nullptr;
  vKnots.set(numKnotsInV(), values, vKnots.tolerance());
}

// The arrays come out in the layout that set takes, so a definition can be read, edited and set
// again, as the control net offset does.
void OdGeNurbSurfaceImpl::getDefinition(int& degreeU, int& degreeV, int& propsU, int& propsV,
                                        int& numU, int& numV, OdGePoint3dArray& controlPoints,
                                        OdGeDoubleArray& weights, OdGeKnotVector& uKnots,
                                        OdGeKnotVector& vKnots) const {
  degreeU = degreeInU();
  degreeV = degreeInV();
  propsU = m_propertiesInU;
  propsV = m_propertiesInV;
  numU = numControlPointsInU();
  numV = numControlPointsInV();
  getControlPoints(controlPoints);
  getWeights(weights);
  getUKnots(uKnots);
  getVKnots(vKnots);
}

void OdGeNurbSurfaceImpl::getEnvelope(OdGeInterval& uRange, OdGeInterval& vRange) const {
  if (!m_surface) {
    uRange = OdGeInterval();
    vRange = OdGeInterval();
    return;
  }
  double uMin = 0.0;
  double vMin = 0.0;
  double uMax = 0.0;
  double vMax = 0.0;
  int status = 0;
  // The range runs between the inner end knots, not simply from the first knot to the last. For
  // order 4 and 4 points that is from knot 3 to knot 4, so 0, 0, 0, 0, 1, 1, 1, 1 gives 0 to 1.
  s1603(m_surface, &uMin, &vMin, &uMax, &vMax, &status);
  uRange.set(uMin, uMax);
  vRange.set(vMin, vMax);
}

// Answers from the stored word, which was measured with the tolerance of updateProperties; the
// tolerance passed in has no effect.
bool OdGeNurbSurfaceImpl::isClosedInU(const OdGeTol&) const {
  return (m_propertiesInU & OdGeNurbSurface::kClosed) != 0;
}

bool OdGeNurbSurfaceImpl::isClosedInV(const OdGeTol&) const {
  return (m_propertiesInV & OdGeNurbSurface::kClosed) != 0;
}

// Evaluation

OdGePoint2d OdGeNurbSurfaceImpl::wrapParam(const OdGePoint2d& param) const {
  const bool closedU = (m_propertiesInU & OdGeNurbSurface::kClosed) != 0;
  const bool closedV = (m_propertiesInV & OdGeNurbSurface::kClosed) != 0;
  if (!closedU && !closedV)
    return param;
  OdGeInterval u;
  OdGeInterval v;
  getEnvelope(u, v);
  OdGePoint2d result = param;
  if (closedU)
    result.x = wrapValue(result.x, u.lowerBound(), u.upperBound());
  if (closedV)
    result.y = wrapValue(result.y, v.lowerBound(), v.upperBound());
  return result;
}

// Returns the point and fills derivatives up to order n, without the position itself: 2 vectors
// for n = 1, 5 for n = 2, none for n = 0. Without a surface, or with a negative n, it returns the
// origin, empties the array and leaves the normal untouched.
OdGePoint3d OdGeNurbSurfaceImpl::evalPoint(const OdGePoint2d& param, int n,
                                           OdGeVector3dArray& derivatives,
                                           OdGeVector3d& normal) const {
  if (!m_surface || n < 0) {
    derivatives.clear();
    return OdGePoint3d::kOrigin;
  }
  const OdGePoint2d at = wrapParam(param);
  // The first derivatives are always needed for the normal.
  const int m = std::max(n, 1);
  // Counts the position and all partial derivatives up to order m: 3 vectors for m = 1, 6 for m =
  // 2, 10 for m = 3.
  const int count = (m + 1) * (m + 2) / 2;
  std::vector<double> values(static_cast<std::size_t>(count) * 3, 0.0);
  double uv[2] = {at.x, at.y};
  double normalValues[3] = {0.0, 0.0, 0.0};
  int leftU = 0; // knot-interval hints are local to each call
  int leftV = 0;
  int status = 0;
  s1421(m_surface, m, uv, &leftU, &leftV, values.data(), normalValues, &status);
  derivatives.resize(static_cast<unsigned>(count));
  for (int k = 0; k < count; ++k)
    derivatives[k].set(values[3 * k], values[3 * k + 1], values[3 * k + 2]);

  normal.set(normalValues[0], normalValues[1], normalValues[2]);
  // The reversal flag belongs to the surface entity and is unknown to SISL, so it is applied here.
  // Only the normal turns; the derivatives keep their signs.
  if (isNormalReversed())
    normal = -normal;
  OdGeStatus normalStatus = kGeStatusOk;
  normal.normalize(OdGeContext::zeroTol, normalStatus); // a zero normal (a pole) stays zero

  const OdGePoint3d point = OdGePoint3d::kOrigin + derivatives[0];
  if (n == 0) {
    derivatives.clear();
    return point;
  }
  // The position is in front in the library's output and has to go before the swaps, whose indices
  // count from Su as 0. For n above 2 the library's order is kept.
  derivatives.removeAt(0);
  if (n == 2) {
    // The library's order Su, Sv, Suu, Suv, Svv becomes Su, Suu, Sv, Svv, Suv.
    std::swap(derivatives[1], derivatives[2]);
    std::swap(derivatives[3], derivatives[4]);
  }
  return point;
}

OdGePoint3d OdGeNurbSurfaceImpl::evalPoint(const OdGePoint2d& param, int derivativeCount,
                                           OdGeVector3dArray& derivatives) const {
  OdGeVector3d normal;
  return evalPoint(param, derivativeCount, derivatives, normal);
}

// A shorter path for callers that need only the position: it asks for order 0 and skips the
// derivative array and the normal.
OdGePoint3d OdGeNurbSurfaceImpl::evalPoint(const OdGePoint2d& param) const {
  if (!m_surface)
    return OdGePoint3d::kOrigin;
  const OdGePoint2d at = wrapParam(param);
  double uv[2] = {at.x, at.y};
  double values[9] = {0.0};
  double normalValues[3] = {0.0, 0.0, 0.0};
  int leftU = 0;
  int leftV = 0;
  int status = 0;
  s1421(m_surface, 0, uv, &leftU, &leftV, values, normalValues, &status);
  return OdGePoint3d(values[0], values[1], values[2]);
}

// Inversion

OdGePoint2d OdGeNurbSurfaceImpl::paramOf(const OdGePoint3d& point, const OdGeTol& tol) const {
  if (!m_surface)
    return OdGePoint2d(0.0, 0.0);
  updateFitTolerance();
  // A negative point tolerance carries the caller's own inversion tolerance.
  const double geometric = tol.equalPoint() < 0.0 ? -tol.equalPoint() : m_fitTolerance;
  double coordinates[3] = {point.x, point.y, point.z};
  double found[2] = {0.0, 0.0};
  double distance = 0.0;
  int status = 0;
  s1958(m_surface, coordinates, 3, 0.0, geometric, found, &distance, &status);
  return OdGePoint2d(found[0], found[1]);
}

// Works in two stages. The quick search is accepted only when the point lies on the surface within
// the fit tolerance; a point farther away goes to the slower subdivision search, which can return
// isolated points as well as whole curves of nearest points.
OdGePoint2d OdGeNurbSurfaceImpl::closestParamTo(const OdGePoint3d& point) const {
  if (!m_surface)
    return OdGePoint2d(0.0, 0.0);
  updateFitTolerance();
  double coordinates[3] = {point.x, point.y, point.z};
  double found[2] = {0.0, 0.0};
  double distance = 0.0;
  int status = 0;
  s1958(m_surface, coordinates, 3, 0.0, m_fitTolerance, found, &distance, &status);
  if (status >= 0 && distance <= m_fitTolerance)
    return OdGePoint2d(found[0], found[1]);

  int pointCount = 0;
  double* params = nullptr;
  int curveCount = 0;
  SISLIntcurve** curves = nullptr;
  int searchStatus = 0;
  s1954(m_surface, coordinates, 3, 0.0, kSubdivisionTolerance, &pointCount, &params, &curveCount,
        &curves, &searchStatus);
  // SISL allocates the parameter array with the C allocator, so it must be released with free and
  // not with delete.
  std::unique_ptr<double, decltype(&std::free)> paramsHolder(params, &std::free);
  bool havePoint = pointCount > 0 && params;
  bool haveCurve = false;
  OdGePoint2d pointCandidate(0.0, 0.0);
  OdGePoint2d curveCandidate(0.0, 0.0);
  if (havePoint)
    pointCandidate.set(params[0], params[1]);
  // A curve of nearest points arises when many are equally close, as for a point on the axis of a
  // cylinder. Any point of it would do, so the first guide point of the first curve stands for
  // all.
  if (curveCount > 0 && curves && curves[0] && curves[0]->ipoint > 0 && curves[0]->epar1) {
    haveCurve = true;
    curveCandidate.set(curves[0]->epar1[0], curves[0]->epar1[1]);
  }
  // The candidate was copied out above, because this call frees the curves together with their
  // parameter arrays.
  if (curves)
    freeIntcrvlist(curves, curveCount);
  // Both candidates are evaluated and measured against the point, and the nearer one wins. On
  // equal distances the curve candidate is returned.
  if (havePoint && haveCurve) {
    const double toPoint = evalPoint(pointCandidate).distanceTo(point);
    const double toCurve = evalPoint(curveCandidate).distanceTo(point);
    return toPoint < toCurve ? pointCandidate : curveCandidate;
  }
  if (haveCurve)
    return curveCandidate;
  if (havePoint)
    return pointCandidate;
  return OdGePoint2d(0.0, 0.0);
}

OdGePoint3d OdGeNurbSurfaceImpl::closestPointTo(const OdGePoint3d& point,
                                                const OdGeTol& tol) const {
  return evalPoint(paramOf(point, tol));
}

void OdGeNurbSurfaceImpl::getClosestPointTo(const OdGePoint3d& point,
                                            OdGePointOnSurfaceImpl& result,
                                            const OdGeTol& tol) const {
  result.setParameter(paramOf(point, tol));
}

bool OdGeNurbSurfaceImpl::project(const OdGePoint3d& point, OdGePoint3d& projected) const {
  // The tolerance is positive, so paramOf still searches with the stored fit tolerance and not
  // with 1e-10.
  projected = closestPointTo(point, OdGeTol(1e-10, 1e-10));
  return true;
}

// Constant-parameter curves

void OdGeNurbSurfaceImpl::isoCurve(double value, int direction, OdGe_NurbCurve3dImpl& curve) const {
  if (!m_surface)
    return;
  SISLCurve* picked = nullptr;
  int status = 0;
  s1439(m_surface, value, direction, &picked, &status);
  if (!picked)
    return;
  // The picked curve belongs to this method; the holder frees it on every way out, including an
  // exception while the arrays grow.
  std::unique_ptr<SISLCurve, decltype(&freeCurve)> holder(picked, &freeCurve);
  const int n = picked->in;
  const int order = picked->ik;
  const int dimension = picked->idim;
  OdGeKnotVector knots(n + order, picked->et, 1e-9);
  OdGePoint3dArray points;
  points.resize(static_cast<unsigned>(n));
  OdGeDoubleArray weights;
  for (int i = 0; i < n; ++i) {
    const double* p = picked->ecoef + dimension * i;
    // Coordinates that the picked curve lacks are filled with zero, so the curve is placed in 3D
    // whatever its dimension.
    points[i].set(p[0], dimension > 1 ? p[1] : 0.0, dimension > 2 ? p[2] : 0.0);
  }
  // Kinds 2 and 4 are SISL's rational B-spline and rational Bezier curves. Otherwise the weights
  // stay empty, which marks the curve as non-rational. In dimension 3 the weight of point 2 is at
  // 4 * 2 + 3 = 11.
  if (picked->ikind == 2 || picked->ikind == 4) {
    weights.resize(static_cast<unsigned>(n));
    for (int i = 0; i < n; ++i)
      weights[i] = picked->rcoef[(dimension + 1) * i + dimension];
  }
  curve.set(order - 1, knots, points, weights, false);
}

void OdGeNurbSurfaceImpl::isoCurveAtU(double u, OdGe_NurbCurve3dImpl& curve) const {
  isoCurve(u, 1, curve);
}

void OdGeNurbSurfaceImpl::isoCurveAtV(double v, OdGe_NurbCurve3dImpl& curve) const {
  isoCurve(v, 2, curve);
}

// Property computation

bool odgeNurbSurfaceProperties(const OdGeNurbSurface& surface, double tol, OdInt32& propsInU,
                               OdInt32& propsInV) {
  if (surface.numControlPointsInU() == 0)
    return false;
  OdGeInterval uRange;
  OdGeInterval vRange;
  surface.getEnvelope(uRange, vRange);
  const bool rational = surface.isRationalInU();

  // The words of one direction from samples along the two boundary curves across it.
  auto direction = [&](bool alongU) {
    const OdGeInterval& own = alongU ? uRange : vRange;
    const OdGeInterval& across = alongU ? vRange : uRange;
    const int crossCount = alongU ? surface.numControlPointsInV() : surface.numControlPointsInU();
    // The sampling gets denser with the control net across: 4 points give 9 samples and 10 give
    // 21. The added one lets the samples include both ends of the range.
    const int samples = std::max(8, 2 * crossCount) + 1;
    const double lower = own.lowerBound();
    const double upper = own.upperBound();
    const double span = upper - lower;
    bool closed = true;
    bool smooth = true;
    bool poleAtMin = true;
    bool poleAtMax = true;
    OdGePoint3d firstMin;
    OdGePoint3d firstMax;
    for (int k = 0; k < samples; ++k) {
      const double t =
          across.lowerBound() + (across.upperBound() - across.lowerBound()) * k / (samples - 1);
      const OdGePoint2d atMin = alongU ? OdGePoint2d(lower, t) : OdGePoint2d(t, lower);
      const OdGePoint2d atMax = alongU ? OdGePoint2d(upper, t) : OdGePoint2d(t, upper);
      OdGeVector3dArray minDerivatives;
      OdGeVector3dArray maxDerivatives;
      // With order 1 the derivatives arrive as Su, Sv, without the reordering used for order 2,
      // which is why own1 below is simply 0 or 1.
      const OdGePoint3d pMin = surface.evalPoint(atMin, 1, minDerivatives);
      const OdGePoint3d pMax = surface.evalPoint(atMax, 1, maxDerivatives);
      if (k == 0) {
        firstMin = pMin;
        firstMax = pMax;
      }
      // One pair of facing points farther apart than tol is enough to make the direction open; the
      // other tests work by exclusion in the same way.
      if (pMin.distanceTo(pMax) > tol)
        closed = false;
      const int own1 = alongU ? 0 : 1;
      // The derivative is a length per unit of parameter, so multiplying by the span makes it
      // comparable with tol. A difference of 0.001 over a span of 100 counts as 0.1. Both the
      // direction and the size of the derivatives must agree.
      if ((minDerivatives[own1] - maxDerivatives[own1]).length() * span > tol)
        smooth = false;
      // A boundary curve whose samples all stay at its first point has shrunk to a pole. A cone
      // with its apex at the lowest V has one at the minimum of V.
      if (pMin.distanceTo(firstMin) > tol)
        poleAtMin = false;
      if (pMax.distanceTo(firstMax) > tol)
        poleAtMax = false;
    }
    OdInt32 word = closed ? OdGeNurbSurface::kClosed : OdGeNurbSurface::kOpen;
    // Periodic requires closed as well: matching end derivatives on an open surface, such as a
    // plane, mean nothing.
    if (closed && smooth)
      word |= OdGeNurbSurface::kPeriodic;
    if (rational)
      word |= OdGeNurbSurface::kRational;
    if (poleAtMin && poleAtMax)
      word |= OdGeNurbSurface::kPoleAtBoth;
    else if (poleAtMin)
      word |= OdGeNurbSurface::kPoleAtMin;
    else if (poleAtMax)
      word |= OdGeNurbSurface::kPoleAtMax;
    else
      word |= OdGeNurbSurface::kNoPoles;
    return word;
  };
  propsInU = direction(true);
  propsInV = direction(false);
  return true;
}

// OdGeNurbSurface

OdGeNurbSurface::OdGeNurbSurface(OdGeNurbSurfaceImpl* impl) : OdGeSurface(impl) {}

OdGeNurbSurface::OdGeNurbSurface() : OdGeSurface(new OdGeNurbSurfaceImpl()) {}

OdGeNurbSurface::OdGeNurbSurface(const OdGeNurbSurface& source)
    : OdGeSurface(new OdGeNurbSurfaceImpl(surfaceImpl(source))) {}

// Starts from a default implementation and fills it through set. If set refuses the input, the
// error is reported and the object stays as the default constructor makes it.
OdGeNurbSurface::OdGeNurbSurface(int degreeInU, int degreeInV, int propsInU, int propsInV,
                                 int numControlPointsInU, int numControlPointsInV,
                                 const OdGePoint3dArray& controlPoints,
                                 const OdGeDoubleArray& weights, const OdGeKnotVector& uKnots,
                                 const OdGeKnotVector& vKnots, const OdGeTol& tol)
    : OdGeSurface(new OdGeNurbSurfaceImpl()) {
  surfaceImpl(*this).set(degreeInU, degreeInV, propsInU, propsInV, numControlPointsInU,
                         numControlPointsInV, controlPoints, weights, uKnots, vKnots, tol);
}

OdGeNurbSurface& OdGeNurbSurface::operator=(const OdGeNurbSurface& surface) {
  // Between two NURBS surfaces the existing implementation is overwritten in place. Other kinds,
  // and assignment to itself, go to the base class, because surfaceImpl is meant for NURBS
  // implementations only.
  if (&surface != this && type() == kNurbSurface && surface.type() == kNurbSurface)
    surfaceImpl(*this) = surfaceImpl(surface);
  else
    OdGeSurface::operator=(surface);
  return *this;
}

bool OdGeNurbSurface::isRationalInU() const {
  return surfaceImpl(*this).isRationalInU();
}

bool OdGeNurbSurface::isRationalInV() const {
  return surfaceImpl(*this).isRationalInV();
}

bool OdGeNurbSurface::isPeriodicInU(double& period) const {
  return surfaceImpl(*this).isPeriodicInU(period);
}

bool OdGeNurbSurface::isPeriodicInV(double& period) const {
  return surfaceImpl(*this).isPeriodicInV(period);
}

int OdGeNurbSurface::propertiesInU() const {
  return surfaceImpl(*this).propertiesInU();
}

int OdGeNurbSurface::propertiesInV() const {
  return surfaceImpl(*this).propertiesInV();
}

int OdGeNurbSurface::degreeInU() const {
  return surfaceImpl(*this).degreeInU();
}

int OdGeNurbSurface::degreeInV() const {
  return surfaceImpl(*this).degreeInV();
}

int OdGeNurbSurface::numControlPointsInU() const {
  return surfaceImpl(*this).numControlPointsInU();
}

int OdGeNurbSurface::numControlPointsInV() const {
  return surfaceImpl(*this).numControlPointsInV();
}

int OdGeNurbSurface::controlPointIndex(int indexInU, int indexInV) const {
  return surfaceImpl(*this).controlPointIndex(indexInU, indexInV);
}

void OdGeNurbSurface::getControlPoints(OdGePoint3dArray& controlPoints) const {
  surfaceImpl(*this).getControlPoints(controlPoints);
}

bool OdGeNurbSurface::getWeights(OdGeDoubleArray& weights) const {
  return surfaceImpl(*this).getWeights(weights);
}

int OdGeNurbSurface::numKnotsInU() const {
  return surfaceImpl(*this).numKnotsInU();
}

int OdGeNurbSurface::numKnotsInV() const {
  return surfaceImpl(*this).numKnotsInV();
}

void OdGeNurbSurface::getUKnots(OdGeKnotVector& uKnots) const {
  surfaceImpl(*this).getUKnots(uKnots);
}

void OdGeNurbSurface::getVKnots(OdGeKnotVector& vKnots) const {
  surfaceImpl(*this).getVKnots(vKnots);
}

void OdGeNurbSurface::getDefinition(int& degreeInU, int& degreeInV, int& propsInU, int& propsInV,
                                    int& numControlPointsInU, int& numControlPointsInV,
                                    OdGePoint3dArray& controlPoints, OdGeDoubleArray& weights,
                                    OdGeKnotVector& uKnots, OdGeKnotVector& vKnots) const {
  surfaceImpl(*this).getDefinition(degreeInU, degreeInV, propsInU, propsInV, numControlPointsInU,
                                   numControlPointsInV, controlPoints, weights, uKnots, vKnots);
}

OdGeNurbSurface& OdGeNurbSurface::set(int degreeInU, int degreeInV, int propsInU, int propsInV,
                                      int numControlPointsInU, int numControlPointsInV,
                                      const OdGePoint3dArray& controlPoints,
                                      const OdGeDoubleArray& weights, const OdGeKnotVector& uKnots,
                                      const OdGeKnotVector& vKnots, const OdGeTol& tol) {
  surfaceImpl(*this).set(degreeInU, degreeInV, propsInU, propsInV, numControlPointsInU,
                         numControlPointsInV, controlPoints, weights, uKnots, vKnots, tol);
  return *this;
}

OdGePoint2d OdGeNurbSurface::closestParamTo(const OdGePoint3d& point) const {
  return surfaceImpl(*this).closestParamTo(point);
}

void OdGeNurbSurface::isoCurveAtU(double u, OdGeNurbCurve3d& curve) const {
  surfaceImpl(*this).isoCurveAtU(u,
                                 OdGeEntityPriv::implAs<OdGe_NurbCurve3dImpl>(curve, kNurbCurve3d));
}

void OdGeNurbSurface::isoCurveAtV(double v, OdGeNurbCurve3d& curve) const {
  surfaceImpl(*this).isoCurveAtV(v,
                                 OdGeEntityPriv::implAs<OdGe_NurbCurve3dImpl>(curve, kNurbCurve3d));
}

// Offset of the control net

bool odgeOffsetNurbSurfaceControlNet(OdGeNurbSurface& surface, double distance) {
  int degreeU = 0;
  int degreeV = 0;
  int propsU = 0;
  int propsV = 0;
  int nu = 0;
  int nv = 0;
  OdGePoint3dArray points;
  OdGeDoubleArray weights;
  OdGeKnotVector uKnots(1e-9);
  OdGeKnotVector vKnots(1e-9);
  surface.getDefinition(degreeU, degreeV, propsU, propsV, nu, nv, points, weights, uKnots, vKnots);
  // Only local arrays have changed so far, so a refused offset leaves the surface as it was.
  if (!odgeOffsetControlNet(points, nu, nv, distance))
    return false;
  // Setting again also measures the property words anew for the moved net and replaces the stored
  // tolerances by those of the global context.
  surface.set(degreeU, degreeV, propsU, propsV, nu, nv, points, weights, uKnots, vKnots,
              OdGeContext::tol);
  return true;
}

bool OdGeNurbSurface::offsetByControlPoints(double distance) {
  return odgeOffsetNurbSurfaceControlNet(*this, distance);
}
