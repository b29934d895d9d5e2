// Lightweight polylines through the linetyper: the pattern over the whole polyline (its
// linetype-generation flag) or anew on every segment, wide polylines through width evaluators.

#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeCompositeCurve3d.h"
#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/curves/OdGeLengthScaledCurve3d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/curves/OdGePolyline3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "graphics/vectorise/OdGiPolyline.h"
#include "graphics/vectorise/conveyor/OdGiConveyorContext.h"
#include "graphics/vectorise/linetype/OdGiLinetypeWidth.h"
#include "graphics/vectorise/linetype/OdGiLinetyperImpl.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr double kTol = 1e-10;
// Bit tested in the draw context flags. When set, plineWhole keeps one sub-curve per segment on
// its sampled path, and plinePerSegment sets a selection marker for each segment.
constexpr OdUInt32 kSegmentMarkers = 0x40;

// The ends of a line segment, transformed.
void lineEnds(const OdGiPolyline& polyline, OdUInt32 segment, const OdGeMatrix3d* transform,
              OdGePoint3d ends[2]) {
  OdGeLineSeg3d line;
  polyline.getLineSegAt(segment, line);
  ends[0] = line.startPoint();
  ends[1] = line.endPoint();
  if (transform) {
    ends[0].transformBy(*transform);
    ends[1].transformBy(*transform);
  }
}

// The 3D arc of the segment as an ellipse, transformed, sampled by the deviation.
void sampleArc(const OdGeCircArc3d& arc, const OdGeMatrix3d* transform, double deviation,
               OdGePoint3dArray& points) {
  // A circle under a non-uniform transform becomes an ellipse, so the arc is converted before the
  // matrix is applied. Sampling comes last, so the deviation is measured on the transformed shape.
  OdGeEllipArc3d ellipse(arc);
  if (transform)
    ellipse.transformBy(*transform);
  ellipse.getSamplePoints(nullptr, deviation, points);
}

} // namespace

// Sets up the state shared by both ways of drawing (normal, extrusion, widths, m_thin), then picks
// one. plineWhole runs a single pattern along the polyline when linetype generation is on and no
// segment tapers; otherwise plinePerSegment restarts the pattern on every segment.
void OdGiLinetyperCore::plineProc(const OdGiPolyline& polyline, const OdGeMatrix3d* transform,
                                  OdUInt32 firstSegment, OdUInt32 numSegments) {
  if (passesThrough()) {
    destGeom().plineProc(polyline, transform, firstSegment, numSegments);
    return;
  }
  // A matrix within tolerance of identity is replaced by null, so the helpers need only test the
  // pointer to know whether there is anything to transform.
  const bool identity = !transform || transform->isEqualTo(OdGeMatrix3d::kIdentity, OdGeTol(kTol));
  const OdGeMatrix3d* xform = identity ? nullptr : transform;
  const bool uniform = transform && transform->isUniformOrthogonal();
  const OdUInt32 vertices = polyline.numVerts();
  const bool closed = polyline.isClosed();
  // Zero segments means the whole polyline: 4 vertices give 4 segments when closed and 3 when
  // open. The test for no vertices keeps the unsigned subtraction from wrapping.
  if (numSegments == 0)
    numSegments = closed ? vertices : (vertices > 0 ? vertices - 1 : 0);
  const bool closedAll = closed && firstSegment == 0 && numSegments == vertices;
  const double constW = polyline.getConstantWidth();
  const bool constWide = std::fabs(constW) > kTol;
  const bool hasW = polyline.hasWidth();
  const bool plinegen = polyline.hasPlinegen();
  const bool markers = drawContext() && (drawContext()->drawContextFlags() & kSegmentMarkers) != 0;

  OdGeVector3d normal = polyline.normal();
  // The matrix may change the normal's length, so it is made unit again, unless it has collapsed
  // to zero and cannot be normalized.
  if (xform) {
    normal.transformBy(*xform);
    if (!normal.isZeroLength(OdGeTol(kTol)))
      normal.normalize();
  }
  m_normal = normal;
  m_normalUnknown = false;
  // A constant width fills both ends of m_widths here. Otherwise the polyline counts as thin
  // unless it carries widths of its own, which are read later segment by segment.
  if (constWide) {
    m_thin = false;
    m_widths[0] = m_widths[1] = constW;
  } else {
    m_thin = !hasW;
  }
  const double thickness = polyline.thickness();
  // The sign of the thickness is kept, so a negative one extrudes against the normal. A null
  // m_pExtrusion stands for no thickness.
  if (std::fabs(thickness) > kTol) {
    m_extrusion = normal * thickness;
    m_pExtrusion = &m_extrusion;
  } else {
    m_pExtrusion = nullptr;
  }
  // Must come before the vertices - 1 below, which would wrap for an empty polyline.
  if (vertices == 0)
    return;
  // The range is half-open. With 4 vertices, end is at most 3, or 4 when a closed polyline is
  // drawn whole, since segment 3 then runs from the last vertex back to the first.
  const OdUInt32 last = vertices - 1 + (closedAll ? 1 : 0);
  const OdUInt32 end = std::min(firstSegment + numSegments, last);

  bool varying = false;
  m_constantSegmentWidths = false;
  // One tapering segment is enough to give up the continuous pattern. Segments may still differ
  // from each other, for example widths 1-1 followed by 2-2, as long as each keeps the same width
  // from start to end.
  if (plinegen && hasW) {
    m_constantSegmentWidths = true;
    for (OdUInt32 segment = firstSegment; segment < end; ++segment) {
      polyline.getWidthsAt(segment, m_widths[0], m_widths[1]);
      if (std::fabs(m_widths[0] - m_widths[1]) > kTol) {
        m_constantSegmentWidths = false;
        varying = true;
      }
    }
  }
  if (plinegen && !varying)
    plineWhole(polyline, xform, firstSegment, end, closedAll, (identity || uniform) && m_thin,
               markers);
  else
    plinePerSegment(polyline, xform, firstSegment, end, markers);
}

// Joins the segments into one curve and applies the pattern to it once, so dashes carry on across
// vertices. Thin polylines under a conformal transform keep exact lines and arcs; all others are
// sampled into points, with a width evaluator when they are not thin.
void OdGiLinetyperCore::plineWhole(const OdGiPolyline& polyline, const OdGeMatrix3d* transform,
                                   OdUInt32 from, OdUInt32 end, bool closedAll, bool conformal,
                                   bool markers) {
  // The segments in range; a closed polyline starts at vertex 1.
  OdArray<OdUInt32> order;
  for (OdUInt32 segment = from; segment < end; ++segment)
    order.append(segment);
  // Four segments 0, 1, 2, 3 become 1, 2, 3, 0. A single segment has nothing to rotate.
  if (closedAll && order.length() > 1) {
    order.removeAt(0);
    order.append(from);
  }
  const bool hasW = polyline.hasWidth();
  OdGeCurve3dSharedPtrArray curves;

  if (conformal) {
    for (OdUInt32 k = 0; k < order.length(); ++k) {
      const OdUInt32 segment = order[k];
      switch (polyline.segType(segment)) {
      case OdGiPolyline::kLine: {
        OdGePoint3d ends[2];
        lineEnds(polyline, segment, transform, ends);
        curves.append(OdSharedPtr<OdGeCurve3d>(new OdGePolyline3d(2, ends)));
        break;
      }
      case OdGiPolyline::kArc: {
        // The raw pointer is owned by nobody until the shared pointer takes it at the append
        // below.
        auto* arc = new OdGeCircArc3d();
        polyline.getArcSegAt(segment, *arc);
        if (transform)
          arc->transformBy(*transform);
        curves.append(OdSharedPtr<OdGeCurve3d>(arc));
        break;
      }
      // A coincident segment stays in the composite as a zero-length piece. Its vertex is 2D in
      // the polyline's plane, so it gets the elevation, is turned to world axes unless the normal
      // already points along Z, and only then takes the caller's transform.
      case OdGiPolyline::kCoincident: {
        OdGePoint2d vertex;
        polyline.getPointAt(segment, vertex);
        OdGePoint3d point(vertex.x, vertex.y, polyline.elevation());
        const OdGeVector3d planeNormal = polyline.normal();
        if (!planeNormal.isCodirectionalTo(OdGeVector3d::kZAxis))
          point.transformBy(OdGeMatrix3d::planeToWorld(planeNormal));
        if (transform)
          point.transformBy(*transform);
        const OdGePoint3d twice[2] = {point, point};
        curves.append(OdSharedPtr<OdGeCurve3d>(new OdGePolyline3d(2, twice)));
        break;
      }
      default:
        break;
      }
    }
    if (curves.isEmpty())
      return;
    const OdGeCompositeCurve3d composite(curves);
    m_pCurrentCurve = &composite;
    m_pCachedBase = nullptr;
    m_segmentIndex = -1;
    applyCurve(composite, OdGiLinetypeApplier::kAutomatic);
    return;
  }

  // One run of points (a polyline per segment with markers), with their widths.
  OdGePoint3dArray points;
  // Without markers, pointWidths runs parallel to points, one entry per point. With markers,
  // segmentWidths runs parallel to curves, one entry per segment; the start width is enough there
  // because tapering segments never reach this method.
  OdGeDoubleArray pointWidths;
  OdGeDoubleArray segmentWidths;
  for (OdUInt32 k = 0; k < order.length(); ++k) {
    const OdUInt32 segment = order[k];
    const OdGiPolyline::SegType type = polyline.segType(segment);
    if (type != OdGiPolyline::kLine && type != OdGiPolyline::kArc)
      continue;
    double startWidth = 0.0;
    double endWidth = 0.0;
    if (hasW)
      polyline.getWidthsAt(segment, startWidth, endWidth);
    // Emptying the points makes each segment a polyline of its own instead of extending a common
    // run.
    if (markers) {
      points.clear();
      if (hasW)
        segmentWidths.append(startWidth);
    }
    if (type == OdGiPolyline::kLine) {
      OdGePoint3d ends[2];
      lineEnds(polyline, segment, transform, ends);
      // Both ends are added, so a shared vertex appears twice, once with each neighbour's width.
      // Line segments of widths 1 and 2 give 1, 1, 2, 2, a step at the vertex rather than a taper.
      points.append(ends[0]);
      points.append(ends[1]);
      if (!markers && hasW) {
        pointWidths.append(startWidth);
        pointWidths.append(endWidth);
      }
    } else {
      OdGeCircArc3d arc;
      polyline.getArcSegAt(segment, arc);
      OdGePoint3dArray samples;
      OdGePoint3d centre = arc.center();
      if (transform)
        centre.transformBy(*transform);
      // The deviation is asked for at the transformed centre, in the same space as the samples.
      sampleArc(arc, transform, deviation(1, centre), samples);
      for (OdUInt32 i = 0; i < samples.length(); ++i) {
        points.append(samples[i]);
        if (!markers && hasW)
          pointWidths.append(startWidth);
      }
    }
    if (markers)
      curves.append(OdSharedPtr<OdGeCurve3d>(new OdGePolyline3d(points)));
  }

  // Declared before the evaluator, which is handed a raw pointer to this curve, so that the curve
  // is destroyed after it.
  std::unique_ptr<OdGeCurve3d> curve;
  if (markers) {
    if (curves.isEmpty())
      return;
    curve = std::make_unique<OdGeCompositeCurve3d>(curves);
  } else {
    if (points.isEmpty())
      return;
    curve = std::make_unique<OdGePolyline3d>(points);
  }
  const double constW = polyline.getConstantWidth();
  std::unique_ptr<LinetypeWidthEvaluator> evaluator;
  // A constant width takes precedence over the widths collected above. Within each case, markers
  // select the composite variant, to match the kind of curve just built.
  if (!m_thin) {
    if (std::fabs(constW) > kTol) {
      if (markers)
        evaluator = std::make_unique<CompositeCurveWidthEvaluatorBase>(constW, curve.get(),
                                                                       &m_normal, transform);
      else
        evaluator =
            std::make_unique<CurveWidthEvaluator>(constW, curve.get(), &m_normal, transform);
    } else if (markers) {
      evaluator = std::make_unique<CompositeCurveVarWidthEvaluator>(curve.get(), &m_normal,
                                                                    transform, &segmentWidths);
    } else {
      evaluator =
          std::make_unique<CurveVarWidthEvaluator>(curve.get(), &m_normal, transform, &pointWidths);
    }
  }
  m_pCurrentCurve = curve.get();
  m_pCachedBase = nullptr;
  m_segmentIndex = -1;
  // Declared after the evaluator, so the scope ends before the evaluator it refers to is
  // destroyed.
  OdGiValueScope<LinetypeWidthEvaluator*> scope(m_pWidthEvaluator, evaluator.get());
  applyCurve(*curve, OdGiLinetypeApplier::kAutomatic);
}

// Applies the pattern afresh to each segment as an open curve. Lines and thin conformal arcs are
// used exactly; other arcs are tessellated. Other segment types draw nothing.
void OdGiLinetyperCore::plinePerSegment(const OdGiPolyline& polyline, const OdGeMatrix3d* transform,
                                        OdUInt32 from, OdUInt32 end, bool markers) {
  const bool hasW = polyline.hasWidth();
  const bool wide = hasW || std::fabs(polyline.getConstantWidth()) > kTol;
  const bool conformal = !transform || transform->isUniformOrthogonal();
  for (OdUInt32 segment = from; segment < end; ++segment) {
    // Without widths per segment, m_widths keeps the constant width that plineProc stored.
    if (hasW)
      polyline.getWidthsAt(segment, m_widths[0], m_widths[1]);
    // Markers count from 1, so segment 0 gets marker 1.
    if (markers && traits())
      traits()->setSelectionMarker(OdGsMarker(segment) + 1);
    m_pCachedBase = nullptr;
    m_segmentIndex = -1;
    switch (polyline.segType(segment)) {
    case OdGiPolyline::kLine: {
      OdGeLineSeg3d line;
      polyline.getLineSegAt(segment, line);
      std::unique_ptr<LinetypeWidthEvaluator> evaluator;
      // The evaluator takes the untransformed line and the matrix separately, so it has to be
      // built before the line itself is transformed.
      if (wide)
        evaluator = std::make_unique<LineSegWidthEvaluator>(m_widths, line, transform);
      if (transform)
        line.transformBy(*transform);
      m_pCurrentCurve = &line;
      OdGiValueScope<LinetypeWidthEvaluator*> scope(m_pWidthEvaluator, evaluator.get());
      // When applyCurve reports failure, the segment is still marked by a dot at each end of the
      // line's parameter range.
      if (!applyCurve(line, OdGiLinetypeApplier::kOpen)) {
        const OdGeInterval interval = [&] {
          OdGeInterval range(1e-12);
          line.getInterval(range);
          return range;
        }();
        takeDot(interval.lowerBound());
        takeDot(interval.upperBound());
      }
      break;
    }
    case OdGiPolyline::kArc: {
      OdGeCircArc3d arc;
      polyline.getArcSegAt(segment, arc);
      if (m_thin && conformal) {
        if (transform)
          arc.transformBy(*transform);
        m_pCurrentCurve = &arc;
        applyCurve(arc, OdGiLinetypeApplier::kOpen);
        break;
      }
      OdGePoint3d centre = arc.center();
      if (transform)
        centre.transformBy(*transform);
      OdGePoint3dArray samples;
      sampleArc(arc, transform, deviation(1, centre), samples);
      const OdGePolyline3d tessellated(samples);
      // The arc is left untransformed on this path, so its radius and the widths are in the same
      // units and their ratio is valid.
      const double radius = arc.radius();
      // A quarter of the summed widths is half the average width. Radius 10 with widths 2 and 4
      // gives 1.5 and a length factor of 11.5 / 10 = 1.15, so the pattern is measured along the
      // outer edge. The cap at the radius limits the factor to 2: radius 1 with widths 6 and 6
      // gives 3, cut to 1.
      const double halfWidth = std::min((m_widths[0] + m_widths[1]) / 4.0, radius);
      const OdGeLengthScaledCurve3d walked(tessellated, (radius + halfWidth) / radius);
      std::unique_ptr<LinetypeWidthEvaluator> evaluator;
      if (!m_thin) {
        OdGeInterval range(1e-12);
        tessellated.getInterval(range);
        evaluator =
            std::make_unique<CircArcWidthEvaluator>(m_widths, arc, transform, range.upperBound());
      }
      // The current curve is the plain tessellation, while the pattern is applied to the
      // length-scaled wrapper around it.
      m_pCurrentCurve = &tessellated;
      OdGiValueScope<LinetypeWidthEvaluator*> scope(m_pWidthEvaluator, evaluator.get());
      applyCurve(walked, OdGiLinetypeApplier::kOpen);
      break;
    }
    default:
      break;
    }
  }
}
