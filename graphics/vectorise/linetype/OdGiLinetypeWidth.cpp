/*
 * Computes the sideways offsets that widen a centre line and builds outlines from them. An
 * evaluator is constructed with its curve, widths and optional transform, then asked once per
 * point by odgiBuildWideOutline, which adds the offset on one side and subtracts it on the other.
 * With a transform, the arc and general curve evaluators go back to the curve's own space, find
 * the offset there and transform the result. Curves, transforms and width arrays held by pointer
 * must outlive the evaluator.
 */
#include "graphics/vectorise/linetype/OdGiLinetypeWidth.h"

#include "geometry/curves/OdGeCompositeCurve3d.h"
#include "geometry/curves/OdGeCurve3d.h"
#include "geometry/curves/OdGePolyline3d.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTol = 1e-10;

// The value at the index; OdError_InvalidIndex past the end.
double valueAt(const OdGeDoubleArray& values, OdUInt32 index) {
  if (index >= values.length())
    throw OdError_InvalidIndex();
  return values[index];
}

// The inverse when the matrix has one, else the identity; false for the identity.
bool invertTransform(const OdGeMatrix3d* transform, OdGeMatrix3d& inverse) {
  inverse.setToIdentity();
  // A determinant this close to zero has no usable inverse, so a flattening matrix is treated like
  // no matrix and the inverse stays the identity.
  if (!transform || std::fabs(transform->determinant()) < 1e-300)
    return false;
  inverse = transform->inverse();
  return true;
}

} // namespace

LineSegWidthEvaluator::LineSegWidthEvaluator(const double widths[2], const OdGeLineSeg3d& segment,
                                             const OdGeMatrix3d* transform)
    : m_startWidth(widths[0]), m_endWidth(widths[1]) {
  OdGeVector3d direction = segment.endPoint() - segment.startPoint();
  if (!direction.isZeroLength(OdGeTol(kTol)))
    direction.normalize();
  // The direction across a straight segment is the same at every point, so it is found once,
  // already halved. offsetAt then multiplies it by the full width.
  m_halfPerp = direction.perpVector() * 0.5;
  if (transform)
    m_halfPerp.transformBy(*transform);
}

OdGeVector3d LineSegWidthEvaluator::offsetAt(double param, const OdGePoint3d&) {
  // With widths 2 and 4, parameter 0.25 gives 0.75 * 2 + 0.25 * 4 = 2.5 as the full width there.
  return m_halfPerp * ((1.0 - param) * m_startWidth + param * m_endWidth);
}

CircArcWidthEvaluator::CircArcWidthEvaluator(const double widths[2], const OdGeCircArc3d& arc,
                                             const OdGeMatrix3d* transform, double totalParam)
    : m_startWidth(std::min(widths[0], 2.0 * arc.radius())),
      m_endWidth(std::min(widths[1], 2.0 * arc.radius())), m_arc(arc), m_pTransform(transform),
      m_totalParam(totalParam) {
  // The clamp above keeps half the width within the radius, so the inner edge does not pass the
  // centre: radius 1 and width 3 give width 2.
  invertTransform(transform, m_inverse);
}

OdGeVector3d CircArcWidthEvaluator::offsetAt(double param, const OdGePoint3d& point) {
  OdGePoint3d local = point;
  if (m_pTransform)
    local.transformBy(m_inverse);
  // A total parameter near zero would divide by zero; the start width is used instead.
  const double s = std::fabs(m_totalParam) > kTol ? param / m_totalParam : 0.0;
  OdGeVector3d radial = (local - m_arc.center()) / m_arc.radius();
  radial *= 0.5 * ((1.0 - s) * m_startWidth + s * m_endWidth);
  if (m_pTransform)
    radial.transformBy(*m_pTransform);
  return radial;
}

CurveWidthEvaluator::CurveWidthEvaluator(double width, const OdGeCurve3d* curve,
                                         const OdGeVector3d* normal, const OdGeMatrix3d* transform)
    : m_width(width), m_pCurve(curve), m_pTransform(transform), m_pNormal(normal) {
  // If the matrix cannot be inverted, control falls to the other branch and the normal is kept as
  // given.
  if (transform && invertTransform(transform, m_inverse) && normal) {
    m_localNormal = *normal;
    m_localNormal.transformBy(m_inverse);
    if (!m_localNormal.isZeroLength(OdGeTol(kTol)))
      m_localNormal.normalize();
  } else if (normal) {
    m_localNormal = *normal;
  }
}

OdGeVector3d CurveWidthEvaluator::offsetAt(double param, const OdGePoint3d&) {
  const OdGeCurve3d* evaluated = curve();
  evaluated->evalPoint(param, 1, m_derivatives);
  OdGeVector3d tangent = m_derivatives.at(0);
  // Without a tangent there is no sideways direction; a zero offset makes the outline meet the
  // centre line here.
  if (tangent.isZeroLength(OdGeTol(kTol)))
    return OdGeVector3d();
  if (m_pTransform) {
    tangent.transformBy(m_inverse);
    if (tangent.isZeroLength(OdGeTol(kTol)))
      return OdGeVector3d();
    tangent.normalize();
    OdGeVector3d offset = (tangent * (width() / 2.0)).crossProduct(m_localNormal);
    offset.transformBy(*m_pTransform);
    return offset;
  }
  tangent.normalize();
  const OdGeVector3d normal = m_pNormal ? *m_pNormal : OdGeVector3d::kZAxis;
  // Tangent X, the default normal Z and width 2 give the offset (0, -1, 0).
  return tangent.crossProduct(normal) * width() * 0.5;
}

CurveVarWidthEvaluator::CurveVarWidthEvaluator(const OdGeCurve3d* curve, const OdGeVector3d* normal,
                                               const OdGeMatrix3d* transform,
                                               const OdGeDoubleArray* widths)
    : CurveWidthEvaluator(0.0, curve, normal, transform), m_pWidths(widths) {}

OdGeVector3d CurveVarWidthEvaluator::offsetAt(double param, const OdGePoint3d& point) {
  // The segment of the polyline that holds the parameter (its arc length).
  const OdGePolyline3d* polyline = static_cast<const OdGePolyline3d*>(m_pCurve);
  const int count = polyline->numFitPoints();
  int segment = 0;
  double start = 0.0;
  for (int i = 0; i + 1 < count; ++i) {
    const double length = polyline->fitPointAt(i).distanceTo(polyline->fitPointAt(i + 1));
    segment = i;
    // A parameter on a joint counts to the earlier segment: with lengths 5 and 5, parameter 5
    // takes widths[1] and anything just above it takes widths[2]. A parameter past the end stays
    // with the last segment.
    if (param <= start + length)
      break;
    start += length;
  }
  m_currentWidth = valueAt(*m_pWidths, OdUInt32(segment + 1));
  return CurveWidthEvaluator::offsetAt(param, point);
}

CompositeCurveWidthEvaluatorBase::CompositeCurveWidthEvaluatorBase(double width,
                                                                   const OdGeCurve3d* composite,
                                                                   const OdGeVector3d* normal,
                                                                   const OdGeMatrix3d* transform)
    : CurveWidthEvaluator(width, composite, normal, transform) {}

const OdGeCurve3d* CompositeCurveWidthEvaluatorBase::curve() const {
  OdGeCurve3dSharedPtrArray curves;
  static_cast<const OdGeCompositeCurve3d*>(m_pCurve)->getCurveList(curves);
  // The parameter is local to this member, so setCurrentCurve must have been called for it first.
  // The local array drops its references on return, so the pointer relies on the composite holding
  // its members.
  return curves.at(OdUInt32(m_currentIndex)).get();
}

OdGeVector3d CompositeCurveWidthEvaluatorBase::offsetAt(double param, const OdGePoint3d& point) {
  return CurveWidthEvaluator::offsetAt(param, point);
}

CompositeCurveVarWidthEvaluator::CompositeCurveVarWidthEvaluator(const OdGeCurve3d* composite,
                                                                 const OdGeVector3d* normal,
                                                                 const OdGeMatrix3d* transform,
                                                                 const OdGeDoubleArray* widths)
    : CompositeCurveWidthEvaluatorBase(0.0, composite, normal, transform), m_pWidths(widths) {}

double CompositeCurveVarWidthEvaluator::width() const {
  // Indexed by the member itself, whereas CurveVarWidthEvaluator skips the first entry.
  return valueAt(*m_pWidths, OdUInt32(m_currentIndex));
}

void odgiBuildWideOutline(const OdGePoint3dArray& points, const OdGeDoubleArray& params,
                          LinetypeWidthEvaluator& evaluator, OdGePoint3dArray& outline) {
  const OdUInt32 n = points.length();
  // Three points fill six places: point 0 goes to 0 and 5, point 1 to 1 and 4, point 2 to 2 and 3.
  // One point gives two, a line across the width.
  outline.resize(2 * n);
  for (OdUInt32 i = 0; i < n; ++i) {
    const OdGeVector3d offset = evaluator.offsetAt(valueAt(params, i), points[i]);
    outline[i] = points[i] + offset;
    outline[2 * n - 1 - i] = points[i] - offset;
  }
}
