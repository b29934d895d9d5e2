// The dash output of the complex linetyper: thin dashes as polylines, wide ones as the outline of
// a band around the curve closed by end caps (or its two sides for open ends), clipped dashes
// built over their whole length and cut square to the curve at the clip parameters.

#include "geometry/curves/OdGeCachingCurve3d.h"
#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/curves/OdGeOffsetCurve3d.h"
#include "geometry/curves/OdGePolyline3d.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/polygon/OdGeClipping.h"
#include "graphics/vectorise/linetype/OdGiDgLinetyperImpl.h"
#include "graphics/vectorise/linetype/OdGiDgStrokeGeometry.h"

#include <cmath>

namespace {

constexpr double kTol = 1e-10;
constexpr double kPi = 3.141592653589793;

// The tolerance is absolute, whatever the drawing's size. A value that is not a number compares
// false and so counts as non-zero.
bool isZero(double value) {
  return std::fabs(value) <= kTol;
}

} // namespace

// Compacts both arrays in place, so they must be equally long. Each point is compared with the
// last one kept, not with its neighbour in the input, and a run keeps the parameter of its first
// point: A, A, B with 0, 1, 2 becomes A, B with 0, 2. Only consecutive repeats go, so a closed
// loop keeps its last point.
void odgiRemoveCoincidentPoints(OdGePoint3dArray& points, OdGeDoubleArray& params) {
  OdUInt32 kept = 0;
  for (OdUInt32 i = 0; i < points.length(); ++i) {
    if (kept > 0 && points[i].isEqualTo(points[kept - 1]))
      continue;
    points[kept] = points[i];
    params[kept] = params[i];
    ++kept;
  }
  points.resize(kept);
  params.resize(kept);
}

void OdGiDgLinetyperCore::strokeDash(double from, double to, const OdGiDgStroke& stroke,
                                     const double* clipEnd, const double* clipStart) {
  drawDash(from, to, stroke, clipEnd, clipStart);
}

// An offset curve is judged by the curve it was made from. Curves of the other kinds, lines and
// polylines among them, get 0.
double OdGiDgLinetyperCore::sampleDeviation(const OdGeCurve3d& curve) const {
  const OdGeCurve3d* looked = &curve;
  if (const auto* offset = odgiCurveAs<OdGeOffsetCurve3d>(looked))
    looked = offset->curve();
  if (const auto* arc = odgiCurveAs<OdGeCircArc3d>(looked))
    return deviation(0, arc->center());
  if (const auto* ellipse = odgiCurveAs<OdGeEllipArc3d>(looked))
    return deviation(1, ellipse->center());
  if (const auto* nurbs = odgiCurveAs<OdGeNurbCurve3d>(looked))
    return deviation(1, nurbs->startPoint());
  return 0.0;
}

// Rescales curve parameters to run from 0 to the chord length of the samples, in proportion: 2, 3,
// 4 over a chord length of 10 become 0, 5, 10. When the parameters already span that length they
// are left as they are and keep their first value, so callers must read params[0] again instead of
// assuming 0. Polylines are left alone too, and the test looks at m_pCurrentCurve, not at the
// curve that was sampled.
void OdGiDgLinetyperCore::chordParameters(const OdGePoint3dArray& points,
                                          OdGeDoubleArray& params) const {
  if (odgiCurveAs<OdGePolyline3d>(m_pCurrentCurve) || params.length() < 2)
    return;
  double length = 0.0;
  for (OdUInt32 i = 1; i < points.length(); ++i)
    length += points[i].distanceTo(points[i - 1]);
  const double first = params[0];
  const double delta = params.last() - first;
  if (std::fabs(length - delta) <= kTol || isZero(delta))
    return;
  for (OdUInt32 i = 0; i < params.length(); ++i)
    params[i] = length / delta * (params[i] - first);
}

void OdGiDgLinetyperCore::drawDash(double from, double to, const OdGiDgStroke& stroke,
                                   const double* clipEnd, const double* clipStart) {
  const OdGeCurve3d* curve = m_pCurrentCurve;
  // The samples are taken from the curve behind the cache, which also decides the deviation below.
  if (odgiCurveAs<OdGeCachingCurve3d>(curve) && m_pCachedBase)
    curve = m_pCachedBase;
  const double dev = sampleDeviation(*curve);
  OdGiFillTraitsSaver saver(drawContext(), traits(), OdDb::LineWeight(0), kOdGiFillNever);
  // A growing end width counts only with kWidthGrows. Without that flag buildWideOutline lowers
  // the end to the start width, so a zero start width would give a band of no width.
  const bool wide =
      stroke.m_widthMode != OdGiDgStroke::kNoWidth &&
      (!isZero(stroke.m_startWidth) ||
       (!isZero(stroke.m_endWidth) && (stroke.m_flags & OdGiDgStroke::kWidthGrows) != 0));
  const double drawFrom = clipStart ? *clipStart : from;
  const double drawTo = clipEnd ? *clipEnd : to;
  const OdGeVector3d* normal = &m_normal;
  m_workPoints.clear();
  m_workParams.clear();
  // A thin dash needs no outline, so clipping it just means sampling the shorter range.
  if (!wide) {
    curve->getSamplePoints(drawFrom, drawTo, dev, m_workPoints, &m_workParams);
    if (traits() && !m_pExtrusion)
      saver.set(saver.lineWeight(), kOdGiFillNever, nullptr);
    destGeom().polylineProc(OdInt32(m_workPoints.length()), m_workPoints.asArrayPtr(), normal,
                            m_pExtrusion, -1);
    return;
  }
  OdGePoint3dArray outline;
  if (!clipStart && !clipEnd) {
    curve->getSamplePoints(from, to, dev, m_workPoints, &m_workParams);
    buildWideOutline(m_workPoints, m_workParams, stroke, outline);
  } else {
    // Only the visible range is sampled. Each clipped end then gets one straight extra point
    // standing for the hidden length, so that the width taper and the caps fall where the whole
    // dash would have them. The surplus is cut off after the outline is built.
    curve->getSamplePoints(drawFrom, drawTo, dev, m_workPoints, &m_workParams);
    if (m_workParams.isEmpty())
      return;
    // Taken before chordParameters, which may rebase the array: span below is measured in curve
    // parameters, while d0 and the last entry are in the rescaled ones.
    const double firstParam = m_workParams[0];
    chordParameters(m_workPoints, m_workParams);
    const double d0 = m_workParams[0];
    OdGeVector3dArray derivatives;
    if (clipEnd) {
      const OdGePoint3d point = curve->evalPoint(*clipEnd, 1, derivatives);
      // The derivative's length is the speed of the parameter, so it is made a unit vector before
      // being multiplied by the length r. A zero derivative puts the extra point on the clip
      // point, and buildWideOutline then drops it as coincident.
      const OdGeVector3d direction =
          derivatives.at(0).isZeroLength() ? OdGeVector3d() : derivatives.at(0).normal();
      const double span = *clipEnd - firstParam;
      // Converts the hidden parameter range to the units of m_workParams by the ratio found on the
      // visible part. With from 0, to 10, a clip at 6 and rescaled parameters 0 to 12, r is 12 / 6
      // * 4 = 8.
      const double r = isZero(span) ? 0.0 : (m_workParams.last() - d0) / span * (to - *clipEnd);
      m_workPoints.append(point + direction * r);
      m_workParams.append(m_workParams.last() + r);
    }
    // This must follow the clipEnd step: the span here reaches to `to`, and the last parameter
    // stands for `to` only once the end extension has been appended.
    if (clipStart) {
      const OdGePoint3d point = curve->evalPoint(*clipStart, 1, derivatives);
      const OdGeVector3d direction =
          derivatives.at(0).isZeroLength() ? OdGeVector3d() : derivatives.at(0).normal();
      const double span = to - *clipStart;
      const double r = isZero(span) ? 0.0 : (m_workParams.last() - d0) / span * (*clipStart - from);
      m_workPoints.insertAt(0, point - direction * r);
      m_workParams.insertAt(0, d0 - r);
    }
    buildWideOutline(m_workPoints, m_workParams, stroke, outline);
    OdGePoint3dArray cut;
    // The tangent is evaluated again because `derivatives` may by now hold the one at clipStart.
    // Its negative faces back along the dash, towards the part to keep; the cut at clipStart uses
    // the tangent as it is, facing forward.
    if (clipEnd && outline.length() >= 3) {
      curve->evalPoint(*clipEnd, 1, derivatives);
      odgeClipPolygonByHalfSpace(outline, cut, curve->evalPoint(*clipEnd), -derivatives.at(0));
      outline = cut;
    }
    if (clipStart && outline.length() >= 3) {
      curve->evalPoint(*clipStart, 1, derivatives);
      odgeClipPolygonByHalfSpace(outline, cut, curve->evalPoint(*clipStart), derivatives.at(0));
      outline = cut;
    }
  }
  // A dash whose centre line has fewer than two distinct points has no outline: it is skipped.
  if (outline.length() < 2)
    return;
  if (stroke.m_capMode != OdGiDgStroke::kCapOpen) {
    saver.set(OdDb::LineWeight(0), kOdGiFillAlways, saver.fillPlane());
    destGeom().polygonProc(OdInt32(outline.length()), outline.asArrayPtr(), normal, m_pExtrusion);
    return;
  }
  if (traits() && !m_pExtrusion)
    saver.set(saver.lineWeight(), kOdGiFillNever, nullptr);
  // An open cap adds no points, so an unclipped outline is the right side followed by the reversed
  // left side, equally long: three centre points give six outline points, drawn as two lines of
  // three.
  const OdInt32 half = OdInt32(outline.length() / 2);
  destGeom().polylineProc(half, outline.asArrayPtr(), normal, m_pExtrusion, -1);
  destGeom().polylineProc(OdInt32(outline.length()) - half, outline.asArrayPtr() + half, normal,
                          m_pExtrusion, -1);
}

// Builds one closed ring: the right side forwards, the end cap, the left side backwards, the start
// cap. The caps rely on this order to join without crossing. `points` and `params` are changed in
// place, and fewer than two distinct points leave the outline empty.
void OdGiDgLinetyperCore::buildWideOutline(OdGePoint3dArray& points, OdGeDoubleArray& params,
                                           const OdGiDgStroke& stroke, OdGePoint3dArray& outline) {
  outline.clear();
  odgiRemoveCoincidentPoints(points, params);
  const OdUInt32 m = points.length();
  if (m < 2)
    return;
  const bool right = stroke.m_widthMode == OdGiDgStroke::kRightHalf ||
                     stroke.m_widthMode == OdGiDgStroke::kBothHalves;
  const bool left = stroke.m_widthMode == OdGiDgStroke::kLeftHalf ||
                    stroke.m_widthMode == OdGiDgStroke::kBothHalves;
  const double a = stroke.m_startWidth * 0.5 * m_effectiveScale;
  double z = stroke.m_endWidth * 0.5 * m_effectiveScale;
  // A taper is used only in the direction its flag permits. Widths 4 and 2 at scale 1 give a = 2
  // and z = 1 with kWidthShrinks, but z = 2 without it.
  if ((a > z && (stroke.m_flags & OdGiDgStroke::kWidthShrinks) == 0) ||
      (a < z && (stroke.m_flags & OdGiDgStroke::kWidthGrows) == 0))
    z = a;
  const bool square = stroke.m_capMode == OdGiDgStroke::kCapSquare;
  if (square)
    chordParameters(points, params);
  double s0 = params[0];
  double span = params[m - 1] - params[0];
  // Square caps lengthen the dash by its half widths, and the taper is spread over that longer
  // run, which is why the parameters are first turned into lengths. With a = 1, z = 2 and
  // parameters 0 to 10, s0 is -1 and span is 13, so the half width at 5 is 1 + 6 / 13, about 1.46.
  if (square) {
    if (!isZero(a)) {
      s0 = params[0] - a;
      span += a;
    }
    if (!isZero(z))
      span += z;
  }
  const OdGeVector3d& n = m_normal;
  // The size given here is capacity only; place appends one entry to both arrays for each centre
  // point, which keeps them in step.
  OdGePoint3dArray lefts(m);
  OdGePoint3dArray rights(m);
  OdGeVector3d k0 = odgiSegmentNormal(points[0], points[1], n);
  // A side that is not drawn runs along the centre line, so a half band is still a closed ring.
  const auto place = [&](const OdGePoint3d& p, const OdGeVector3d& offset) {
    lefts.append(left ? p + offset : p);
    rights.append(right ? p - offset : p);
  };
  place(points[0], isZero(a) ? OdGeVector3d() : k0 * a);
  OdGeVector3d previous = k0;
  for (OdUInt32 i = 1; i + 1 < m; ++i) {
    const OdGeVector3d k = odgiSegmentNormal(points[i], points[i + 1], n);
    // The mitre vector is longer than a unit at a corner, which keeps both edges at distance h
    // from the segments instead of pinching the band there.
    const OdGeVector3d w = odgiMitreDirection(previous, k, n, points[i] - points[i - 1]);
    const double h = isZero(span) ? a : a + (params[i] - s0) / span * (z - a);
    place(points[i], w * h);
    previous = k;
  }
  place(points[m - 1], isZero(z) ? OdGeVector3d() : previous * z);
  for (OdUInt32 i = 0; i < m; ++i)
    outline.append(rights[i]);
  // With no width at the end both sides already meet in the centre point, and a cap would have no
  // size.
  if (!isZero(z))
    addEndCap(outline, stroke, points[m - 2], points[m - 1], z, previous, left, right, true);
  for (OdUInt32 i = m; i > 0; --i)
    outline.append(lefts[i - 1]);
  if (!isZero(a))
    addEndCap(outline, stroke, points[0], points[1], a, k0, left, right, false);
}

// Appends only the points between the two sides. The tip is at b for the end cap and at a for the
// start cap; the end runs from right to left and the start from left to right, continuing the
// ring.
void OdGiDgLinetyperCore::addEndCap(OdGePoint3dArray& outline, const OdGiDgStroke& stroke,
                                    const OdGePoint3d& a, const OdGePoint3d& b, double halfWidth,
                                    const OdGeVector3d& sideNormal, bool left, bool right,
                                    bool atEnd) {
  const OdGeVector3d d = a.isEqualTo(b) ? OdGeVector3d() : (b - a).normal();
  const double h = halfWidth;
  const OdGeVector3d& k = sideNormal;
  switch (stroke.m_capMode) {
  case OdGiDgStroke::kCapSquare:
    if (atEnd) {
      outline.append(right ? b + d * h - k * h : b + d * h);
      outline.append(left ? b + d * h + k * h : b + d * h);
    } else {
      outline.append(left ? a - d * h + k * h : a - d * h);
      outline.append(right ? a - d * h - k * h : a - d * h);
    }
    return;
  case OdGiDgStroke::kCapRound16:
  case OdGiDgStroke::kCapRound8:
  case OdGiDgStroke::kCapRound10:
  case OdGiDgStroke::kCapRoundDeviation: {
    const OdGePoint3d centre = atEnd ? b : a;
    // The arc turns counterclockwise about m_normal. At the end a full cap goes from -k through d
    // to k; with the left side alone it is the quarter from d to k, and with the right side alone
    // the quarter from -k to d. The start cap mirrors this with k, -d and -k.
    const double sweep = (left && right) ? kPi : kPi / 2.0;
    OdGeVector3d reference = atEnd ? (right ? -k : d) : (left ? k : -d);
    if (reference.isZeroLength())
      reference = k;
    const OdGeCircArc3d arc(centre, m_normal, reference.normal(), h, 0.0, sweep);
    OdGePoint3dArray samples;
    switch (stroke.m_capMode) {
    case OdGiDgStroke::kCapRound16:
      arc.getSamplePoints(16, samples);
      break;
    case OdGiDgStroke::kCapRound8:
      arc.getSamplePoints(8, samples);
      break;
    case OdGiDgStroke::kCapRound10:
      arc.getSamplePoints(10, samples);
      break;
    default:
      arc.getSamplePoints(nullptr, deviation(0, centre), samples);
      break;
    }
    if (samples.length() < 2)
      return;
    // A sample on a drawn side repeats an outline point and is left out. On an undrawn side the
    // outline holds the centre point instead, so the sample at the tip of the quarter arc must be
    // added.
    const bool firstDuplicates = atEnd ? right : left;
    const bool lastDuplicates = atEnd ? left : right;
    if (!firstDuplicates)
      outline.append(samples[0]);
    for (OdUInt32 i = 1; i + 1 < samples.length(); ++i)
      outline.append(samples[i]);
    if (!lastDuplicates)
      outline.append(samples.last());
    return;
  }
  default:
    return;
  }
}
