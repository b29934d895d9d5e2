// Editing of the 3d NURBS curve: transformation, reversal, knot, control point and weight edits,
// knot insertion, joining, degree raising and closing.

#include "geometry/internal/OdGeEntityPriv.h"
#include "geometry/internal/OdGeLinearEnt3dImpl.h"
#include "geometry/internal/OdGeNurbCurve3dImpl.h"
#include "geometry/internal/OdGePointEnt3dImpl.h"
#include "geometry/nurbs/OdGeBSplineBasis.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <sisl.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Errors that are reported, not thrown, go through the handler in the context. Callers here return
// right after the call, so a handler that comes back leaves them without a half-made edit.
void report(OdResult code) {
  OdGeContext::errorFunc(code);
}

// A const curve still yields a mutable implementation. appendCurve relies on this to unwrap its
// const argument, and the public methods below reach their implementation the same way.
OdGe_NurbCurve3dImpl& nurbImpl(const OdGeNurbCurve3d& curve) {
  return OdGeEntityPriv::implAs<OdGe_NurbCurve3dImpl>(curve, kNurbCurve3d);
}

// Entries of the bottom row beyond this make a matrix a perspective one for the fit data.
constexpr double kPerspectiveTolerance = 1e-10;

} // namespace

// Works on copies: the record is unpacked into vectors, the callback changes them, and the result
// is written back with the order unchanged. m_curve is dereferenced, so callers must first make
// sure that a definition exists. A non-rational curve arrives with an empty weight vector.
template <class Edit>
void OdGe_NurbCurve3dImpl::editRecord(Edit&& edit) {
  std::vector<double> knots;
  std::vector<OdGePoint3d> points;
  std::vector<double> weights;
  readRecord(knots, points, weights);
  edit(knots, points, weights);
  replaceRecord(m_curve->ik, knots, points, weights);
}

// Transformation

OdGeEntity3dImpl& OdGe_NurbCurve3dImpl::transformBy(const OdGeMatrix3d& M) {
  // Builds a pending interpolation first, so the branches below have a record to work on.
  definition();
  const bool affine = std::abs(M.entry[3][0]) <= kPerspectiveTolerance &&
                      std::abs(M.entry[3][1]) <= kPerspectiveTolerance &&
                      std::abs(M.entry[3][2]) <= kPerspectiveTolerance;
  if (hasFitData() && affine && M.isUniformOrthogonal(OdGeContext::tol)) {
    // A similarity keeps the shape of an interpolation: the fit data is transformed and the
    // definition rebuilt from it on the next read.
    const OdGePoint3dArray fit = m_fitPoints;
    // The loop reads from the copy because replaceFitPoint changes the stored points while it
    // runs.
    for (int i = 0; i < static_cast<int>(fit.length()); ++i)
      replaceFitPoint(i, M * fit[i]);
    const OdGeVector3d start = M * m_startTangent;
    const OdGeVector3d end = M * m_endTangent;
    // The two flags are passed along unchanged, so an end without a prescribed tangent stays free
    // after the transformation.
    changeFitTangents(start, end, m_startTangentDefined, m_endTangentDefined);
    return *this;
  }
  dropFitData();
  if (isRational())
    transformHomogeneous(M);
  else
    transformControlPoints(M);
  return *this;
}

// Moves the points and leaves the weights alone, which is why transformBy sends rational curves to
// transformHomogeneous instead.
void OdGe_NurbCurve3dImpl::transformControlPoints(const OdGeMatrix3d& M) {
  dropFitData();
  if (!m_curve)
    return;
  const double tol = OdGeContext::tol.equalVector();
  // The last entry of the row counts too, so a matrix that carries its scale there is also divided
  // out: with the identity except for 2 in that corner, the point (4, 2, 0) becomes (2, 1, 0).
  const bool perspective = std::abs(M.entry[3][0]) > tol || std::abs(M.entry[3][1]) > tol ||
                           std::abs(M.entry[3][2]) > tol || std::abs(M.entry[3][3] - 1.0) > tol;
  editRecord([&](std::vector<double>&, std::vector<OdGePoint3d>& P, std::vector<double>&) {
    for (OdGePoint3d& p : P) {
      const double in[3] = {p.x, p.y, p.z};
      double out[3];
      for (int r = 0; r < 3; ++r)
        out[r] =
            M.entry[r][0] * in[0] + M.entry[r][1] * in[1] + M.entry[r][2] * in[2] + M.entry[r][3];
      if (perspective) {
        const double denominator =
            M.entry[3][0] * in[0] + M.entry[3][1] * in[1] + M.entry[3][2] * in[2] + M.entry[3][3];
        for (double& value : out)
          value /= denominator;
      }
      // A planar curve has no third coordinate to store, so z is forced to 0 whatever the matrix
      // gives.
      p.set(out[0], out[1], m_dimension > 2 ? out[2] : 0.0);
    }
  });
}

// Lifts each point to (w x, w y, w z, w), applies the full 4 x 4 matrix and divides by the
// resulting weight. With weight 2, the point (1, 0, 0) and a shift of 3 along x, the lifted point
// (2, 0, 0, 2) becomes (8, 0, 0, 2), which is stored as (4, 0, 0) with weight 2.
void OdGe_NurbCurve3dImpl::transformHomogeneous(const OdGeMatrix3d& M) {
  dropFitData();
  if (!m_curve)
    return;
  editRecord([&](std::vector<double>&, std::vector<OdGePoint3d>& P, std::vector<double>& W) {
    if (W.empty())
      W.assign(P.size(), 1.0);
    for (std::size_t i = 0; i < P.size(); ++i) {
      const double w = W[i];
      const double H[4] = {w * P[i].x, w * P[i].y, w * P[i].z, w};
      double row[4];
      for (int r = 0; r < 4; ++r)
        row[r] = M.entry[r][0] * H[0] + M.entry[r][1] * H[1] + M.entry[r][2] * H[2] +
                 M.entry[r][3] * H[3];
      const double newWeight = row[3];
      P[i].set(row[0] / newWeight, row[1] / newWeight, m_dimension > 2 ? row[2] / newWeight : 0.0);
      W[i] = newWeight;
    }
  });
}

// The point at parameter t is found at -t afterwards. Reversing the knots makes them descend and
// negating them makes them ascend again: 0, 0, 1, 3 turns into -3, -1, 0, 0. Weights are reversed
// with the points so that the pairs stay together.
OdGeCurve3dImpl& OdGe_NurbCurve3dImpl::reverseParam() {
  if (!definition())
    return *this;
  // Copied before the fit data is dropped; the reversed list is built from this copy.
  const OdGePoint3dArray fit = m_fitPoints;
  dropFitData();
  editRecord([](std::vector<double>& K, std::vector<OdGePoint3d>& P, std::vector<double>& W) {
    std::reverse(P.begin(), P.end());
    std::reverse(W.begin(), W.end());
    std::reverse(K.begin(), K.end());
    for (double& knot : K)
      knot = -knot;
  });
  OdGePoint3dArray reversed;
  for (int i = static_cast<int>(fit.length()) - 1; i >= 0; --i)
    reversed.append(fit[i]);
  m_fitPoints = reversed;
  // The bounds swap as well as change sign, so [1, 4] becomes [-4, -1].
  if (m_interval.isBounded())
    m_interval.set(-m_interval.upperBound(), -m_interval.lowerBound());
  return *this;
}

// Knots, control points and weights

OdGeSplineEnt3dImpl& OdGe_NurbCurve3dImpl::setKnotAt(int index, double value) {
  dropFitData();
  // in is the number of control points and ik the order, so their sum is the number of knots.
  if (!m_curve || index < 0 || index >= m_curve->in + m_curve->ik)
    throw OdError_InvalidIndex();
  const int last = m_curve->in + m_curve->ik - 1;
  // Knots must not descend. Between neighbours 1 and 2 the values 1 and 2 themselves are accepted
  // and raise a multiplicity, while 2.5 is refused and the knots stay as they are. The first and
  // last knots have only one neighbour to respect.
  if ((index > 0 && value < m_curve->et[index - 1]) ||
      (index < last && value > m_curve->et[index + 1])) {
    report(eGeneralModelingFailure);
    return *this;
  }
  editRecord([&](std::vector<double>& K, std::vector<OdGePoint3d>&, std::vector<double>&) {
    K[index] = value;
  });
  return *this;
}

OdGeSplineEnt3dImpl& OdGe_NurbCurve3dImpl::setControlPointAt(int index, const OdGePoint3d& point) {
  SISLCurve* curve = definition();
  if (!curve || index < 0 || index >= curve->in)
    throw OdError_InvalidIndex();
  // The index has been checked by now, so a bad one throws before the fit data is lost.
  dropFitData();
  editRecord([&](std::vector<double>&, std::vector<OdGePoint3d>& P, std::vector<double>&) {
    P[index].set(point.x, point.y, m_dimension > 2 ? point.z : 0.0);
  });
  return *this;
}

void OdGe_NurbCurve3dImpl::changeWeight(int index, double weight) {
  SISLCurve* curve = definition();
  if (!curve || index < 0 || index >= curve->in)
    throw OdError_InvalidIndex();
  dropFitData();
  editRecord([&](std::vector<double>&, std::vector<OdGePoint3d>& P, std::vector<double>& W) {
    if (W.empty())
      W.assign(P.size(), 1.0);
    W[index] = weight;
  });
}

void OdGe_NurbCurve3dImpl::assignUniformWeights(double weight) {
  dropFitData();
  if (!m_curve)
    return;
  DefinitionData data = definitionData();
  // A non-rational curve has no weights yet, so the array is sized to the points first; the loop
  // then overwrites weights that were already there.
  data.weights.resize(data.controlPoints.length(), weight);
  for (unsigned i = 0; i < data.weights.length(); ++i)
    data.weights[i] = weight;
  set(data.degree, data.knots, data.controlPoints, data.weights, data.periodic);
}

// Unlike insertKnotValue, this changes the shape: the given point joins the control polygon as it
// is. One point and one knot are added together, which keeps the knot count in step with the point
// count. Each refusal comes before the first change.
bool OdGe_NurbCurve3dImpl::addControlPointAt(double t, const OdGePoint3d& point, double weight) {
  if (!definition())
    return false;
  auto [d, rational, periodic, K, P, W] = definitionData();
  const int m = K.length();
  if (t <= K[0] || t >= K[m - 1])
    return false;
  const int b = odgeFindSpan(t, K, d);
  if (b < 0)
    return false;
  const double L = K[b + 1] - K[b];
  // The point normally goes in at b - d + 1, with the outer thirds of the end spans treated apart.
  // For a cubic with knots 0, 0, 0, 0, 1, 2, 2, 2, 2, t = 0.2 gives index 1, t = 0.5 gives 2, t =
  // 1.5 gives 2 and t = 1.8 gives 3, so the end points keep their places.
  int j = b - d + 1;
  if (b == d && t - K[d] > L / 3.0)
    j = 2;
  else if (b == m - d - 2 && K[m - d - 1] - t < L / 3.0)
    j = b - d + 2;
  P.insertAt(j, point);
  if (rational)
    W.insertAt(j, weight);
  OdGeDoubleArray values;
  values.resize(m);
  for (int i = 0; i < m; ++i)
    values[i] = K[i];
  unsigned at = 0;
  // Stops at the first knot not below t, which keeps the order ascending; a value already present
  // gains one more repetition.
  while (at < values.length() && values[at] < t)
    ++at;
  values.insertAt(at, t);
  dropFitData();
  set(d, OdGeKnotVector(values, K.tolerance()), P, W, periodic);
  return true;
}

bool OdGe_NurbCurve3dImpl::removeControlPoint(int i) {
  if (!definition())
    return false;
  auto [d, rational, periodic, K, P, W] = definitionData();
  const int n = static_cast<int>(P.length());
  const int m = K.length();
  if (i < 0 || i >= n)
    return false;
  // Chooses the knot that leaves with the point. The first two points take the knot after the d +
  // 1 opening ones; later points take one further on, capped at the last knot before the d + 1
  // closing ones. For a cubic with knots 0, 0, 0, 0, 1, 2, 3, 3, 3, 3, point 0 removes knot 1 and
  // point 3 removes knot 2.
  int c = i < 2 ? d + 1 : d + 1 + i;
  c = std::min(c, m - d - 2);
  P.removeAt(i);
  if (rational)
    W.removeAt(i);
  K.removeAt(c);
  dropFitData();
  set(d, K, P, W, periodic);
  return true;
}

void OdGe_NurbCurve3dImpl::insertKnotIfNew(double knot) {
  if (definitionData().knots.isOn(knot))
    return;
  insertKnotValue(knot);
}

void OdGe_NurbCurve3dImpl::insertKnotValue(double knot) {
  SISLCurve* curve = definition();
  if (!curve)
    return;
  SISLCurve* refined = nullptr;
  int status = 0;
  // SISL writes the refined curve to a new record and leaves the input alone, so a failure keeps
  // the present definition. A negative status is an error and a positive one only a warning, which
  // is accepted.
  s1017(curve, &refined, knot, &status);
  if (!refined || status < 0) {
    if (refined)
      freeCurve(refined);
    report(eInvalidInput);
    return;
  }
  adoptRecord(refined);
}

void OdGe_NurbCurve3dImpl::appendCurve(const OdGe_NurbCurve3dImpl& other) {
  SISLCurve* otherCurve = other.definition();
  dropFitData();
  if (!m_curve || !otherCurve || other.m_dimension != m_dimension || isClosed(OdGeContext::tol) ||
      other.isClosed(OdGeContext::tol) ||
      !endPoint().isEqualTo(other.startPoint(), OdGeContext::tol)) {
    report(eInvalidInput);
    return;
  }
  SISLCurve* joined = nullptr;
  int status = 0;
  // The flags 1 and 0 join the end of this curve to the start of the other one.
  s1715(m_curve, otherCurve, 1, 0, &joined, &status);
  if (!joined || status < 0) {
    if (joined)
      freeCurve(joined);
    report(eGeneralModelingFailure);
    return;
  }
  adoptRecord(joined);
}

void OdGe_NurbCurve3dImpl::raiseDegree(int increment) {
  if (!definition() || increment <= 0)
    return;
  SISLCurve* raised = nullptr;
  int status = 0;
  // SISL expects the new order, not the degree: a quadratic has order 3, so an increment of 1 asks
  // for order 4, a cubic.
  s1750(m_curve, m_curve->ik + increment, &raised, &status);
  if (raised)
    adoptRecord(raised);
}

// Closing

void OdGe_NurbCurve3dImpl::closeCurve() {
  // A curve whose ends already meet returns here with its periodic flag unchanged.
  if (isClosed(OdGeTol(1e-10, 1e-10)))
    return;
  const int fitCount = fitPointCount();
  if (fitCount > 0) {
    // The fit data is closed with equal end tangents and interpolated once more.
    if (!m_startTangentDefined && fitCount > 1) {
      // On the closed curve the first point lies between the last and the second, so the chord
      // joining those two serves as its tangent. For the square (0, 0), (1, 0), (1, 1), (0, 1)
      // that is (1, -1) before normalizing.
      OdGeVector3d direction = m_fitPoints[1] - m_fitPoints[fitCount - 1];
      OdGeStatus status = kGeStatusOk;
      direction.normalize(OdGeContext::zeroTol, status);
      m_startTangent = direction;
      m_startTangentDefined = true;
    }
    // Equal tangents at both ends let the curve pass through the seam without a corner.
    m_endTangent = m_startTangent;
    m_endTangentDefined = true;
    // The temporary copy matters: append could move the storage while still holding a reference
    // into it. The same applies to the point appended further down.
    m_fitPoints.append(OdGePoint3d(m_fitPoints[0]));
    dropDefinition();
    dropFitData();
    m_periodic = true;
    return;
  }
  if (!m_curve)
    return;
  // The closing piece needs two inner points to follow both end tangents, hence at least a cubic.
  // A straight line of degree 1 is raised by 2.
  if (m_curve->ik - 1 < 3)
    raiseDegree(3 - (m_curve->ik - 1));

  double s = 0.0;
  double e = 0.0;
  libraryRange(s, e);
  OdGeVector3dArray derivatives;
  evalPoint(s, 1, derivatives);
  // Copied out because the next evaluation refills the same array.
  const OdGeVector3d d0 = derivatives[0];
  evalPoint(e, 1, derivatives);
  const OdGeVector3d d1 = derivatives[0];

  auto [d, rational, periodic, K, P, W] = definitionData();
  const int n = static_cast<int>(P.length());
  const int m = K.length();

  // The parameters of the mutually closest points of the two end tangent lines.
  const OdGeLine3dImpl startLine(P[0], -d0);
  // The start line runs backwards from the first point and the end line forwards from the last, so
  // positive parameters on both mean that the tangents approach each other across the gap.
  const OdGeLine3dImpl endLine(P[n - 1], d1);
  OdGePointOnCurve3dImpl onStart;
  OdGePointOnCurve3dImpl onEnd;
  startLine.getClosestPointTo(endLine, onStart, onEnd, OdGeContext::tol);
  const double D = onStart.parameter();
  const double Wp = onEnd.parameter();
  // sigma scales both end derivatives into the arms of the closing piece. Parameters 2 and 0.5 use
  // the smaller one, giving 0.32; 2 and -1 give 0.64, as the start parameter counts for at most 1
  // there; two negative ones keep 4.
  double sigma = 4.0;
  if (D == 0.0 && Wp == 0.0) {
    sigma = 0.0;
  } else if (D >= 0.0 && Wp >= 0.0) {
    const double mu = std::min(D, Wp);
    sigma = mu > 0.0 ? 0.64 * mu : 4.0;
  } else if (D >= 0.0) {
    if (D >= 1.0)
      sigma = 0.64;
    else if (D > 0.0)
      sigma = 0.64 * D;
    else
      sigma = 4.0;
  } else {
    sigma = Wp > 0.0 ? 0.64 * Wp : 4.0;
  }

  // The width of the gap becomes the length of the new knot span. It is also taken before the
  // points are appended, while P[n - 1] is the old end.
  const double c = P[0].distanceTo(P[n - 1]);
  // The piece leaves the old end along d1 and reaches the start along d0, so the tangent
  // directions agree at both joints.
  P.append(P[n - 1] + d1 * sigma);
  P.append(P[0] - d0 * sigma);
  P.append(OdGePoint3d(P[0]));
  if (rational) {
    const double w0 = W[0];
    W.append(w0);
    W.append(w0);
    W.append(w0);
  }
  // n + d + 4 knots: the old ones up to index n + 2, then the new end knot d + 1 times. Writing
  // only indices n + 3 ... n + d + 3 keeps every degree inside the vector.
  const double endKnot = K[m - 1] + c;
  OdGeDoubleArray values;
  // For a cubic with 4 points, knots 0, 0, 0, 0, 1, 1, 1, 1 and a gap of 2, the 11 knots become 0,
  // 0, 0, 0, 1, 1, 1, 3, 3, 3, 3, matching 7 points. The old end knot is left three times, so the
  // curve still passes through the old end point.
  values.resize(n + d + 4);
  for (int i = 0; i < n + 3; ++i)
    values[i] = K[i];
  for (int i = n + 3; i <= n + d + 3; ++i)
    values[i] = endKnot;
  set(d, OdGeKnotVector(values, K.tolerance()), P, W, false);
  // The new knots are clamped, so set is told the curve is not periodic and the flag is raised
  // afterwards, provided that a record exists.
  if (m_curve)
    m_periodic = true;
}

void OdGe_NurbCurve3dImpl::makePeriodic() {
  closeCurve();
}

// OdGeNurbCurve3d

OdGeNurbCurve3d& OdGeNurbCurve3d::changeWeight(int index, double weight) {
  nurbImpl(*this).changeWeight(index, weight);
  return *this;
}

OdGeNurbCurve3d& OdGeNurbCurve3d::assignUniformWeights(double weight) {
  nurbImpl(*this).assignUniformWeights(weight);
  return *this;
}

bool OdGeNurbCurve3d::addControlPointAt(double knot, const OdGePoint3d& point, double weight) {
  return nurbImpl(*this).addControlPointAt(knot, point, weight);
}

bool OdGeNurbCurve3d::removeControlPoint(int index) {
  return nurbImpl(*this).removeControlPoint(index);
}

OdGeNurbCurve3d& OdGeNurbCurve3d::insertKnotIfNew(double knot) {
  nurbImpl(*this).insertKnotIfNew(knot);
  return *this;
}

OdGeNurbCurve3d& OdGeNurbCurve3d::insertKnotValue(double knot) {
  nurbImpl(*this).insertKnotValue(knot);
  return *this;
}

OdGeNurbCurve3d& OdGeNurbCurve3d::appendCurve(const OdGeNurbCurve3d& curve) {
  nurbImpl(*this).appendCurve(nurbImpl(curve));
  return *this;
}

// An increment of zero or less does nothing.
OdGeNurbCurve3d& OdGeNurbCurve3d::raiseDegree(int increment) {
  nurbImpl(*this).raiseDegree(increment);
  return *this;
}

OdGeNurbCurve3d& OdGeNurbCurve3d::closeCurve() {
  nurbImpl(*this).closeCurve();
  return *this;
}

OdGeNurbCurve3d& OdGeNurbCurve3d::makePeriodic() {
  nurbImpl(*this).makePeriodic();
  return *this;
}
