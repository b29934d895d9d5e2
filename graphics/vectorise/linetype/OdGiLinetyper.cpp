/*
 * Breaks incoming primitives into the pieces a linetype leaves visible and sends them to the
 * destination geometry. Selecting a linetype loads its dashes through the traits object, and the
 * resulting flags decide whether sources are linked to this node or past it. A primitive handler
 * builds a curve, stores a pointer to it with its normal and extrusion in members, and runs the
 * applier, which calls back takeDot, takeDash and takeShape before the handler returns. Those
 * outputs read the same members, so they must be set before the applier runs, and the curve
 * pointer is good only during that call.
 */
#include "graphics/vectorise/linetype/OdGiLinetyperImpl.h"

#include "geometry/curves/OdGeCachingCurve3d.h"
#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeCompositeCurve3d.h"
#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/curves/OdGePolyline3d.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/surfaces/OdGePlaneFit.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGiDrawable.h"
#include "graphics/vectorise/conveyor/OdGiConveyorContext.h"
#include "graphics/vectorise/linetype/OdGiLinetypeWidth.h"
#include "graphics/vectorise/traits/OdGiSubEntityTraitsValues.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

#include <cmath>

OD_RX_DEFINE_CLASS(OdGiLinetyper, OdGiConveyorNode, OdGiLinetyperImpl::pseudoConstructor)

namespace {

constexpr double kTol = 1e-10;
constexpr double kTwoPi = 6.283185307179586;
// The draw-context flag that gives each segment of a polyline its own selection marker.
constexpr OdUInt32 kSegmentMarkers = 0x40;
// The draw-flag bit that asks for a shell drawn in the secondary colour under its edges.
constexpr OdUInt32 kContourShell = 0x80000000u;

// Draws through the destination in the secondary colour with lineweight 0 while it lives.
class SecondaryColourScope {
public:
  SecondaryColourScope(OdGiConveyorContext* context, OdGiSubEntityTraits* traits)
      : m_pContext(context), m_pTraits(traits) {
    // Null traits turn the whole scope into a no-op; the destructor tests the same pointer.
    if (!traits)
      return;
    m_colour = traits->trueColor();
    m_lineWeight = traits->lineWeight();
    traits->setTrueColor(traits->secondaryTrueColor());
    traits->setLineWeight(OdDb::LineWeight(0));
    // The context is told after both values are set, and again after both are restored, so that it
    // does not act on a half-changed state.
    if (context)
      context->onTraitsModified();
  }
  ~SecondaryColourScope() {
    if (!m_pTraits)
      return;
    m_pTraits->setTrueColor(m_colour);
    m_pTraits->setLineWeight(m_lineWeight);
    if (m_pContext)
      m_pContext->onTraitsModified();
  }
  // A copy would restore the saved values a second time, perhaps after something else had changed
  // them.
  SecondaryColourScope(const SecondaryColourScope&) = delete;
  SecondaryColourScope& operator=(const SecondaryColourScope&) = delete;

private:
  OdGiConveyorContext* m_pContext;
  OdGiSubEntityTraits* m_pTraits;
  OdCmPackedColor m_colour;
  OdDb::LineWeight m_lineWeight = OdDb::LineWeight(0);
};

// The segment of a polyline that holds the parameter (its arc length).
int polylineSegmentAt(const OdGePolyline3d& polyline, double param) {
  const int count = polyline.numFitPoints();
  double start = 0.0;
  for (int i = 0; i + 1 < count; ++i) {
    const double length = polyline.fitPointAt(i).distanceTo(polyline.fitPointAt(i + 1));
    // A parameter on a joint belongs to the later segment: with lengths 5 and 5, parameter 5 gives
    // segment 1. The last segment takes whatever lies beyond, so rounding at the end cannot run
    // out of segments.
    if (param < start + length - kTol || i + 2 == count)
      return i;
    start += length;
  }
  return 0;
}

OdGeInterval intervalOf(const OdGeCurve3d& curve) {
  OdGeInterval interval(1e-12);
  curve.getInterval(interval);
  return interval;
}

} // namespace

// --- The traits objects ------------------------------------------------------------------------

double OdGiLinetyperCore::LinetypeTraits::patternLength() const {
  return m_pCore->traitsPatternLength();
}

void OdGiLinetyperCore::LinetypeTraits::dashes(OdArray<OdGiLinetypeDashEntry>& dashes) const {
  dashes = m_pCore->m_linetype.m_dashes;
}

void OdGiLinetyperCore::LinetypeTraits::setDashes(const OdArray<OdGiLinetypeDashEntry>& dashes) {
  m_pCore->m_linetype.m_dashes = dashes;
  // The stored length belonged to the old dashes, so its valid flag is dropped.
  m_pCore->m_linetype.m_flags &= ~OdUInt32(OdGiLinetype::kPatternLengthValid);
  // Forgetting the id makes the next setLinetype reload, even when it names the same linetype at
  // the same scale.
  m_pCore->m_currentLinetypeId = nullptr;
}

void OdGiLinetyperCore::LinetypeTraits::setPatternLength(double length) {
  m_pCore->setTraitsPatternLength(length);
}

double OdGiLinetyperCore::traitsPatternLength() const {
  // The length is asked of a copy, so this const query leaves the stored linetype as it was.
  OdGiLinetype copy = m_linetype;
  return copy.patternLength();
}

void OdGiLinetyperCore::setTraitsPatternLength(double length) {
  m_linetype.assignPatternLength(length);
}

// --- Construction and selection ------------------------------------------------------------------

OdGiLinetyperCore::OdGiLinetyperCore() {
  // The traits objects write straight into this core, so the back pointers must be in place before
  // a drawable sets its attributes through them.
  m_linetypeTraits.m_pCore = this;
  m_textStyleTraits.m_pCore = this;
  m_pApplier = OdGiLinetypeApplier::createObject();
}

OdGiLinetyperCore::~OdGiLinetyperCore() = default;

OdUInt32 OdGiLinetyperCore::loadLinetype(OdDbStub* linetypeId, OdGiDrawableTraits* traits) {
  OdGiContext* context = drawContext() ? drawContext()->giContext() : nullptr;
  const OdGiDrawablePtr drawable = context ? context->openDrawable(linetypeId) : OdGiDrawablePtr();
  // Without a context or a drawable there is no pattern to lay, so the linetype is emptied and
  // reported as continuous.
  if (drawable.isNull()) {
    m_linetype = OdGiLinetype();
    return OdGiLinetyper::kContinuous;
  }
  // The drawable fills m_linetype through the traits object during this call, which is why the
  // dashes are tested only afterwards.
  OdUInt32 flags = drawable->setAttributes(traits);
  if ((flags & (OdGiLinetyper::kByBlock | OdGiLinetyper::kByLayer | OdGiLinetyper::kContinuous)) ==
          0 &&
      m_linetype.m_dashes.isEmpty())
    flags |= OdGiLinetyper::kContinuous;
  return flags;
}

OdUInt32 OdGiLinetyperCore::setLinetype(OdDbStub* linetypeId, double scale,
                                        double minPatternLength) {
  const OdUInt32 keptMask = OdGiLinetyper::kDisabled | OdGiLinetyper::kCacheOn;
  const bool cached = cacheIsOn();
  // Read before the flags are replaced; it is compared with the new state at the end to decide
  // whether relinking is needed.
  const bool wasPassing = passesThrough();
  if (linetypeId != m_currentLinetypeId || scale != m_requestedScale) {
    // Both scales start equal. Loading the linetype may change the effective one, and the
    // difference is what the cache records as a ratio.
    m_requestedScale = m_effectiveScale = scale;
    // Loading replaces the flags as a whole, so the disabled and cache bits are set aside here and
    // put back afterwards.
    const OdUInt32 kept = m_flags & keptMask;
    if (!cached) {
      m_flags = loadLinetype(linetypeId, &m_linetypeTraits);
    } else if (auto found = m_cache.find(linetypeId); found != m_cache.end()) {
      const CacheEntry& entry = found->second;
      m_flags = entry.flags;
      // The cache holds a ratio, not a scale, so an entry made at one scale serves another: ratio
      // 2 asked for at scale 3 gives an effective scale of 6.
      if (std::fabs(entry.scaleRatio - 1.0) > kTol)
        m_effectiveScale = entry.scaleRatio * scale;
      if ((m_flags & OdGiLinetyper::kComplex) == 0) {
        if ((m_flags & OdGiLinetyper::kContinuous) == 0)
          m_linetype = entry.linetype;
        // The entry holds the pattern as the applier normalised it, so it goes back in without
        // being normalised again.
        m_pApplier->setPreparedLinetype(entry.prepared, m_effectiveScale);
      }
    } else {
      CacheEntry entry;
      m_flags = loadLinetype(linetypeId, &m_linetypeTraits);
      if (std::fabs(m_effectiveScale - m_requestedScale) > kTol)
        entry.scaleRatio = m_effectiveScale / m_requestedScale;
      entry.flags = m_flags;
      if ((m_flags & OdGiLinetyper::kComplex) == 0) {
        if ((m_flags & OdGiLinetyper::kContinuous) == 0)
          entry.linetype = m_linetype;
        m_pApplier->setLinetype(m_linetype, m_effectiveScale);
        // Reading the pattern back from the applier gives its normalised form, which later cache
        // hits pass to setPreparedLinetype.
        m_pApplier->getLinetype(entry.prepared);
      }
      m_cache[linetypeId] = entry;
    }
    m_flags |= kept;
    m_currentLinetypeId = linetypeId;
  }
  // A complex linetype is for the complex linetyper: nothing is laid or relinked here.
  if ((m_flags & OdGiLinetyper::kComplex) != 0)
    return m_flags & ~keptMask;

  // Tested even when linetype and scale are unchanged, because the minimum length may differ from
  // the last call. A pattern of length 0.5 at scale 2 measures 1.0 and is too dense for a minimum
  // of 1.5; a minimum of 0.8 clears the flag again.
  if ((m_flags & OdGiLinetyper::kContinuous) != 0 ||
      m_linetype.patternLength() * m_effectiveScale < minPatternLength)
    m_flags |= OdGiLinetyper::kTooDense;
  else
    m_flags &= ~OdUInt32(OdGiLinetyper::kTooDense);

  // Without the cache the applier gets the pattern here, and only if it will be laid. With the
  // cache, the branches above have already handed it over.
  if (!cached) {
    if (!passesThrough())
      m_pApplier->setLinetype(m_linetype, m_effectiveScale);
  } else if (wasPassing && passesThrough()) {
    return m_flags & ~keptMask;
  }
  relink();
  return m_flags & ~keptMask;
}

void OdGiLinetyperCore::enable() {
  if (enabled())
    return;
  m_flags &= ~OdUInt32(OdGiLinetyper::kDisabled);
  relink();
}

void OdGiLinetyperCore::disable() {
  if (!enabled())
    return;
  m_flags |= OdGiLinetyper::kDisabled;
  relink();
}

OdGiConveyorGeometry* OdGiLinetyperCore::processingGeometry() {
  // Null tells the caller to link its sources past this node; the redirecting node asks the same
  // question through its active linetyper.
  return enabled() && !passesThrough() ? this : nullptr;
}

OdGiConveyorGeometry& OdGiLinetyperCore::linkTarget() {
  if (OdGiConveyorGeometry* own = processingGeometry())
    return *own;
  return destGeom();
}

void OdGiLinetyperCore::cacheOn() {
  if (cacheIsOn())
    return;
  m_flags |= OdGiLinetyper::kCacheOn;
  // Clearing the current id as well makes the next setLinetype load the linetype again and so fill
  // the new cache.
  dropCache();
}

void OdGiLinetyperCore::cacheOff() {
  if (!cacheIsOn())
    return;
  m_flags &= ~OdUInt32(OdGiLinetyper::kCacheOn);
  dropCache();
}

void OdGiLinetyperCore::dropCache() {
  m_cache.clear();
  m_requestedScale = 1.0;
  m_currentLinetypeId = nullptr;
}

bool OdGiLinetyperCore::abort() {
  return drawContext() && drawContext()->regenAbort();
}

// --- Primitives ----------------------------------------------------------------------------------

void OdGiLinetyperCore::setNormalFrom(const OdGeVector3d* normal, OdInt32 numPoints,
                                      const OdGePoint3d* points, bool usePreset) {
  // A normal that comes with the primitive wins over a preset one.
  if (normal) {
    m_normal = *normal;
    m_normalUnknown = false;
    return;
  }
  // The preset normal was put into m_normal by nurbsProc and has to survive the polylines its
  // curve is simplified into.
  if (usePreset)
    return;
  OdGeVector3d computed;
  // Points that define no plane, such as collinear ones, leave the normal unknown, and the outputs
  // then pass null instead of a made-up direction.
  m_normalUnknown =
      odgeComputePlaneNormal(points, numPoints, &computed, OdGeTol(kTol)) != kGeStatusOk;
  m_normal = m_normalUnknown ? OdGeVector3d() : computed;
}

bool OdGiLinetyperCore::applyCurve(const OdGeCurve3d& curve, int mode) {
  return m_pApplier->apply(curve, *this, mode);
}

void OdGiLinetyperCore::polylineProc(OdInt32 numPoints, const OdGePoint3d* vertexList,
                                     const OdGeVector3d* normal, const OdGeVector3d* extrusion,
                                     OdGsMarker baseSubEntMarker) {
  if (passesThrough() || numPoints < 2) {
    destGeom().polylineProc(numPoints, vertexList, normal, extrusion, baseSubEntMarker);
    return;
  }
  const OdGePolyline3d curve(numPoints, vertexList);
  setNormalFrom(normal, numPoints, vertexList, m_normalPreset);
  m_pExtrusion = extrusion;
  // takeShape keeps the direction of the last segment it saw. Without this reset, a shape on
  // segment 0 of a new polyline could take the direction of the previous one.
  m_segmentIndex = -1;
  m_thin = true;
  m_pCurrentCurve = &curve;
  m_pCachedBase = nullptr;
  // False means the applier reported nothing. Dots then keep the polyline visible: at the sampled
  // points in open mode, at both ends otherwise.
  if (applyCurve(curve, m_applyMode))
    return;
  const OdGeInterval interval = intervalOf(curve);
  if (m_applyMode == OdGiLinetypeApplier::kOpen) {
    OdGePoint3dArray points;
    OdGeDoubleArray params;
    curve.getSamplePoints(interval.lowerBound(), interval.upperBound(), 0.0, points, &params);
    for (OdUInt32 i = 0; i < params.length(); ++i)
      takeDot(params[i]);
  } else {
    takeDot(interval.lowerBound());
    takeDot(interval.upperBound());
  }
}

void OdGiLinetyperCore::polygonProc(OdInt32 numPoints, const OdGePoint3d* vertexList,
                                    const OdGeVector3d* normal, const OdGeVector3d* extrusion) {
  if (passesThrough() || numPoints < 2) {
    destGeom().polygonProc(numPoints, vertexList, normal, extrusion);
    return;
  }
  bool drawEdges = true;
  bool contourFill = false;
  if (fillMode(drawEdges, contourFill)) {
    // A fill without edges has no line for the pattern, so the polygon goes on whole.
    if (!drawEdges && !contourFill) {
      destGeom().polygonProc(numPoints, vertexList, normal, extrusion);
      return;
    }
    // The scope ends with this block, so the fill takes the secondary colour while the dashes laid
    // afterwards use the restored one.
    SecondaryColourScope scope(drawContext(), traits());
    destGeom().polygonProc(numPoints, vertexList, normal, extrusion);
  }
  OdGePoint3dArray ring(OdUInt32(numPoints) + 1);
  for (OdInt32 i = 0; i < numPoints; ++i)
    ring.append(vertexList[i]);
  // A triangle becomes four ring points. If the last point already repeats the first, nothing is
  // added, which avoids a zero-length closing segment.
  if (numPoints > 2 && !vertexList[0].isEqualTo(vertexList[numPoints - 1], OdGeTol(kTol)))
    ring.append(vertexList[0]);
  const OdGePolyline3d curve(ring);
  setNormalFrom(normal, numPoints, vertexList, false);
  m_pExtrusion = extrusion;
  m_segmentIndex = -1;
  m_thin = true;
  m_pCurrentCurve = &curve;
  m_pCachedBase = nullptr;
  applyCurve(curve, OdGiLinetypeApplier::kOpen);
}

void OdGiLinetyperCore::circleProc(const OdGePoint3d& center, double radius,
                                   const OdGeVector3d& normal, const OdGeVector3d* extrusion) {
  if (passesThrough()) {
    destGeom().circleProc(center, radius, normal, extrusion);
    return;
  }
  if (!m_circlesAnalytic) {
    // Polylines that the simplifier sends back to polylineProc are laid with m_applyMode, so for
    // the duration of this call they are fitted with whole repetitions. The scope puts the old
    // mode back.
    OdGiValueScope<int> mode(m_applyMode, OdGiLinetypeApplier::kFitted);
    OdGiGeometrySimplifier::circleProc(center, radius, normal, extrusion);
    return;
  }
  const OdGeCircArc3d circle(center, normal, radius);
  // Read back from the circle, so that the pieces are drawn about the same axis as the curve their
  // parameters come from.
  m_normal = circle.normal();
  m_normalUnknown = false;
  m_pExtrusion = extrusion;
  m_thin = true;
  // Must precede the applier's run, since it is the tolerance for finding the parameter at a given
  // length.
  m_pApplier->setDeviation(deviation(0, center));
  m_pCurrentCurve = &circle;
  m_pCachedBase = nullptr;
  applyCurve(circle, OdGiLinetypeApplier::kAutomatic);
}

void OdGiLinetyperCore::circleProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint,
                                   const OdGePoint3d& thirdPoint, const OdGeVector3d* extrusion) {
  if (passesThrough()) {
    destGeom().circleProc(firstPoint, secondPoint, thirdPoint, extrusion);
    return;
  }
  if (!m_circlesAnalytic) {
    OdGiValueScope<int> mode(m_applyMode, OdGiLinetypeApplier::kFitted);
    OdGiGeometrySimplifier::circleProc(firstPoint, secondPoint, thirdPoint, extrusion);
    return;
  }
  OdGeCircArc3d arc;
  OdGeStatus status = kGeStatusOk;
  arc.set(firstPoint, secondPoint, thirdPoint, status);
  // Three points without a circle are laid as the closed path through them, back to the first.
  if (status != kGeStatusOk) {
    const OdGePoint3d points[4] = {firstPoint, secondPoint, thirdPoint, firstPoint};
    polylineProc(4, points, nullptr, extrusion, -1);
    return;
  }
  // The arc through the points may cover just part of the circle; building a new one from its
  // centre, normal and radius gives the full turn.
  const OdGeCircArc3d circle(arc.center(), arc.normal(), arc.radius());
  m_normal = circle.normal();
  m_normalUnknown = false;
  m_pExtrusion = extrusion;
  m_thin = true;
  m_pApplier->setDeviation(deviation(0, firstPoint));
  m_pCurrentCurve = &circle;
  m_pCachedBase = nullptr;
  applyCurve(circle, OdGiLinetypeApplier::kAutomatic);
}

void OdGiLinetyperCore::circularArcProc(const OdGePoint3d& center, double radius,
                                        const OdGeVector3d& normal, const OdGeVector3d& startVector,
                                        double sweepAngle, OdGiArcType arcType,
                                        const OdGeVector3d* extrusion) {
  if (passesThrough()) {
    destGeom().circularArcProc(center, radius, normal, startVector, sweepAngle, arcType, extrusion);
    return;
  }
  if (!m_circlesAnalytic) {
    OdGiGeometrySimplifier::circularArcProc(center, radius, normal, startVector, sweepAngle,
                                            arcType, extrusion);
    return;
  }
  // A clockwise sweep is the same arc about the reversed normal.
  const OdGeVector3d arcNormal = sweepAngle < 0.0 ? -normal : normal;
  // The interval runs from 0 up to the size of the sweep, as the applier reports in increasing
  // order. A sweep of -1.5 about Z is laid as 0 to 1.5 about -Z.
  const OdGeCircArc3d arc(center, arcNormal, startVector.normal(), radius, 0.0,
                          std::fabs(sweepAngle));
  m_normal = arc.normal();
  m_normalUnknown = false;
  m_pExtrusion = extrusion;
  m_thin = true;
  m_pApplier->setDeviation(deviation(0, center));
  m_pCurrentCurve = &arc;
  m_pCachedBase = nullptr;
  applyCurve(arc, OdGiLinetypeApplier::kAutomatic);
}

void OdGiLinetyperCore::circularArcProc(const OdGePoint3d& start, const OdGePoint3d& point,
                                        const OdGePoint3d& end, OdGiArcType arcType,
                                        const OdGeVector3d* extrusion) {
  if (passesThrough()) {
    destGeom().circularArcProc(start, point, end, arcType, extrusion);
    return;
  }
  if (!m_circlesAnalytic) {
    OdGiGeometrySimplifier::circularArcProc(start, point, end, arcType, extrusion);
    return;
  }
  OdGeCircArc3d arc;
  OdGeStatus status = kGeStatusOk;
  arc.set(start, point, end, status);
  if (status != kGeStatusOk) {
    // Collinear points have no arc: the line through them is linetyped instead.
    const OdGePoint3d points[3] = {start, point, end};
    polylineProc(3, points, nullptr, extrusion, -1);
    return;
  }
  m_normal = arc.normal();
  m_normalUnknown = false;
  m_pExtrusion = extrusion;
  m_thin = true;
  m_pApplier->setDeviation(deviation(0, point));
  m_pCurrentCurve = &arc;
  m_pCachedBase = nullptr;
  applyCurve(arc, OdGiLinetypeApplier::kAutomatic);
}

void OdGiLinetyperCore::ellipArcProc(const OdGeEllipArc3d& ellipArc,
                                     const OdGePoint3d* endPointOverrides, OdGiArcType arcType,
                                     const OdGeVector3d* extrusion) {
  if (passesThrough()) {
    destGeom().ellipArcProc(ellipArc, endPointOverrides, arcType, extrusion);
    return;
  }
  if (!m_curvesAnalytic) {
    OdGiGeometrySimplifier::ellipArcProc(ellipArc, endPointOverrides, arcType, extrusion);
    return;
  }
  const double dev = deviation(1, ellipArc.center());
  // The applier measures lengths on the caching curve, while m_pCachedBase lets dashOn cut the
  // pieces from the ellipse itself at the same parameters.
  const OdGeCachingCurve3d cached(ellipArc, dev);
  m_pExtrusion = extrusion;
  m_normal = ellipArc.normal();
  m_normalUnknown = false;
  m_thin = true;
  m_pApplier->setDeviation(dev);
  m_pCurrentCurve = &cached;
  m_pCachedBase = &ellipArc;
  applyCurve(cached, OdGiLinetypeApplier::kAutomatic);
  // The base belongs to the caller, so the pointer is dropped before the handler returns.
  m_pCachedBase = nullptr;
}

void OdGiLinetyperCore::nurbsProc(const OdGeNurbCurve3d& nurbsCurve) {
  if (passesThrough()) {
    destGeom().nurbsProc(nurbsCurve);
    return;
  }
  if (!m_curvesAnalytic) {
    const OdGiViewport* viewport = drawContext() ? drawContext()->giViewport() : nullptr;
    OdGiValueScope<bool> preset(m_normalPreset, viewport != nullptr);
    if (viewport) {
      // With a viewport, the simplified polylines take the eye's Z axis as their normal instead of
      // one computed from their points, which could differ from piece to piece. Without a viewport
      // the preset stays off and the normal is computed as usual.
      m_normal = viewport->getWorldToEyeTransform().getZAxis();
      m_normalUnknown = false;
    }
    OdGiGeometrySimplifier::nurbsProc(nurbsCurve);
    return;
  }
  // The deviation is asked at the first control point, or at the origin when the curve has none.
  const double dev = deviation(1, nurbsCurve.numControlPoints() > 0 ? nurbsCurve.controlPointAt(0)
                                                                    : OdGePoint3d());
  const OdGeCachingCurve3d cached(nurbsCurve, dev);
  m_pExtrusion = nullptr;
  OdGePlane plane;
  // A curve that lies in no plane has no normal to offer; takeShape then builds one from the
  // direction of the curve.
  m_normalUnknown = !nurbsCurve.isPlanar(plane, OdGeTol(kTol));
  m_normal = m_normalUnknown ? OdGeVector3d() : plane.normal();
  m_thin = true;
  m_pApplier->setDeviation(dev);
  m_pCurrentCurve = &cached;
  m_pCachedBase = &nurbsCurve;
  applyCurve(cached, OdGiLinetypeApplier::kAutomatic);
  m_pCachedBase = nullptr;
}

void OdGiLinetyperCore::meshProc(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertexList,
                                 const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                                 const OdGiVertexData* vertexData) {
  // Just an unfilled mesh in render mode 0 is reduced to edges that can carry a pattern. With
  // other settings, or without traits to ask, the mesh goes on whole.
  if (passesThrough() || !traits() ||
      !(traits()->fillType() == kOdGiFillNever && renderMode() == 0)) {
    destGeom().meshProc(numRows, numColumns, vertexList, edgeData, faceData, vertexData);
    return;
  }
  // The wires are generated from this stored data, so it has to be set first.
  setVertexData(numRows * numColumns, vertexList, vertexData);
  generateMeshWires(numRows, numColumns, edgeData, faceData);
}

void OdGiLinetyperCore::shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                  OdInt32 faceListSize, const OdInt32* faceList,
                                  const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                                  const OdGiVertexData* vertexData) {
  const bool contour = traits() && (traits()->drawFlags() & kContourShell) != 0;
  if (passesThrough() || !traits() ||
      !((traits()->fillType() == kOdGiFillNever && renderMode() == 0) || contour)) {
    destGeom().shellProc(numVertices, vertexList, faceListSize, faceList, edgeData, faceData,
                         vertexData);
    return;
  }
  // The shell itself goes first in the secondary colour, so that the patterned edges are drawn
  // after it with the restored traits.
  if (contour) {
    SecondaryColourScope scope(drawContext(), traits());
    destGeom().shellProc(numVertices, vertexList, faceListSize, faceList, edgeData, faceData,
                         vertexData);
  }
  setVertexData(numVertices, vertexList, vertexData);
  generateShellWires(faceListSize, faceList, edgeData, faceData);
}

void OdGiLinetyperCore::polylineOut(OdInt32 numPoints, const OdGePoint3d* vertexList) {
  // Each segment is laid as its own two-point line, so the pattern starts anew at every vertex:
  // three points give two separate calls.
  for (OdInt32 i = 0; i + 1 < numPoints; ++i)
    polylineProc(2, vertexList + i, nullptr, nullptr, -1);
}

void OdGiLinetyperCore::textProc(const OdGePoint3d& position, const OdGeVector3d& u,
                                 const OdGeVector3d& v, const OdChar* text, OdInt32 length,
                                 bool raw, const OdGiTextStyle* style,
                                 const OdGeVector3d* extrusion) {
  destGeom().textProc(position, u, v, text, length, raw, style, extrusion);
}

void OdGiLinetyperCore::shapeProc(const OdGePoint3d& position, const OdGeVector3d& u,
                                  const OdGeVector3d& v, int shapeNumber,
                                  const OdGiTextStyle* style, const OdGeVector3d* extrusion) {
  destGeom().shapeProc(position, u, v, shapeNumber, style, extrusion);
}

// The applier raises an error for an unbounded interval, so infinite lines and rays go on without
// a pattern.
void OdGiLinetyperCore::xlineProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint) {
  destGeom().xlineProc(firstPoint, secondPoint);
}

void OdGiLinetyperCore::rayProc(const OdGePoint3d& basePoint, const OdGePoint3d& throughPoint) {
  destGeom().rayProc(basePoint, throughPoint);
}

void OdGiLinetyperCore::xlineDirProc(const OdGePoint3d& point, const OdGeVector3d& direction) {
  destGeom().xlineDirProc(point, direction);
}

void OdGiLinetyperCore::rayDirProc(const OdGePoint3d& point, const OdGeVector3d& direction) {
  destGeom().rayDirProc(point, direction);
}

void OdGiLinetyperCore::rasterImageProc(const OdGePoint3d& origin, const OdGeVector3d& u,
                                        const OdGeVector3d& v, const OdGiRasterImage* image,
                                        const OdGePoint2d* boundary, OdUInt32 numBoundary,
                                        bool transparency, double brightness, double contrast,
                                        double fade) {
  destGeom().rasterImageProc(origin, u, v, image, boundary, numBoundary, transparency, brightness,
                             contrast, fade);
}

void OdGiLinetyperCore::metafileProc(const OdGePoint3d& origin, const OdGeVector3d& u,
                                     const OdGeVector3d& v, const OdGiMetafile* metafile,
                                     bool dcAligned, bool allowClipping) {
  destGeom().metafileProc(origin, u, v, metafile, dcAligned, allowClipping);
}

void OdGiLinetyperCore::setExtentsProc(const OdGePoint3d* points, bool transform) {
  destGeom().setExtentsProc(points, transform);
}

void OdGiLinetyperCore::ttfPolyDrawProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                        OdInt32 faceListSize, const OdInt32* faceList,
                                        const OdUInt8* pointTypes, const OdGiFaceData* faceData) {
  destGeom().ttfPolyDrawProc(numVertices, vertexList, faceListSize, faceList, pointTypes, faceData);
}

// --- Outputs -------------------------------------------------------------------------------------

// Thin pieces are never filled (without an extrusion); wide ones use lineweight 0 when filled.
class OdGiLinetyperCore::PieceGuard {
public:
  PieceGuard(OdGiLinetyperCore& core, bool thin)
      : m_saver(core.drawContext(), core.traits(), OdDb::LineWeight(0), kOdGiFillNever) {
    if (!core.traits())
      return;
    // A thin piece with an extrusion sweeps out an area, so its fill setting is left alone.
    if (thin && !core.m_pExtrusion)
      m_saver.set(m_saver.lineWeight(), kOdGiFillNever, nullptr);
    else if (!thin && m_saver.fillType() == kOdGiFillAlways)
      m_saver.set(OdDb::LineWeight(0), m_saver.fillType(), m_saver.fillPlane());
  }

private:
  OdGiFillTraitsSaver m_saver;
};

void OdGiLinetyperCore::takeDot(double param) {
  // Valid only while a handler runs the applier, because m_pCurrentCurve points to a curve owned
  // by that handler or its caller.
  dotOn(*m_pCurrentCurve, param);
}

void OdGiLinetyperCore::takeDash(double fromParam, double toParam) {
  dashOn(*m_pCurrentCurve, fromParam, toParam);
}

void OdGiLinetyperCore::dotOn(const OdGeCurve3d& curve, double param) {
  if (const auto* composite = odgiCurveAs<OdGeCompositeCurve3d>(&curve);
      composite && drawContext() && (drawContext()->drawContextFlags() & kSegmentMarkers) != 0) {
    int index = 0;
    // The global parameter becomes a member index and a parameter local to that member. Index 2
    // gets selection marker 3, and the width evaluator must learn the member before the recursive
    // call asks it for an offset.
    const double local = composite->globalToLocalParam(param, index);
    if (traits())
      traits()->setSelectionMarker(index + 1);
    if (auto* evaluator = dynamic_cast<CompositeCurveWidthEvaluatorBase*>(m_pWidthEvaluator))
      evaluator->setCurrentCurve(index);
    OdGeCurve3dSharedPtrArray curves;
    composite->getCurveList(curves);
    dotOn(*curves.at(OdUInt32(index)), local);
    return;
  }
  const OdGePoint3d point = curve.evalPoint(param);
  const OdGeVector3d* normal = m_normalUnknown ? nullptr : &m_normal;
  if (m_thin || !m_pWidthEvaluator) {
    PieceGuard guard(*this, true);
    // A polyline of one point stands for a dot.
    destGeom().polylineProc(1, &point, normal, m_pExtrusion, -1);
    return;
  }
  OdGePoint3dArray points(1);
  points.append(point);
  OdGeDoubleArray params(1);
  params.append(param);
  OdGePoint3dArray outline;
  // The outline of a single point has two points, so a wide dot is drawn as a line across the
  // width.
  odgiBuildWideOutline(points, params, *m_pWidthEvaluator, outline);
  PieceGuard guard(*this, false);
  destGeom().polylineProc(2, outline.asArrayPtr(), normal, m_pExtrusion, -1);
}

void OdGiLinetyperCore::dashOn(const OdGeCurve3d& curve, double fromParam, double toParam) {
  const OdGeVector3d* normal = m_normalUnknown ? nullptr : &m_normal;
  if (odgiCurveAs<OdGeCachingCurve3d>(&curve)) {
    // The dash is cut from the base curve, so the output receives an ellipse or NURBS piece
    // instead of the caching wrapper. Without a base nothing is drawn.
    if (m_pCachedBase)
      dashOn(*m_pCachedBase, fromParam, toParam);
    return;
  }
  if (const auto* arc = odgiCurveAs<OdGeCircArc3d>(&curve)) {
    PieceGuard guard(*this, m_thin);
    const double sweep = toParam - fromParam;
    // A full turn starts and ends at the same point, so it is sent as a circle. Shorter sweeps
    // take their start vector from the point at fromParam.
    if (std::fabs(sweep - kTwoPi) <= kTol)
      destGeom().circleProc(arc->center(), arc->radius(), m_normal, m_pExtrusion);
    else
      destGeom().circularArcProc(arc->center(), arc->radius(), m_normal,
                                 curve.evalPoint(fromParam) - arc->center(), sweep, kOdGiArcSimple,
                                 m_pExtrusion);
    return;
  }
  if (const auto* ellipse = odgiCurveAs<OdGeEllipArc3d>(&curve)) {
    // The interval is trimmed on a copy, because the curve itself is still being laid and has to
    // keep its full range.
    OdGeEllipArc3d piece(*ellipse);
    piece.setInterval(OdGeInterval(fromParam, toParam, 1e-12));
    destGeom().ellipArcProc(piece, nullptr, kOdGiArcSimple, m_pExtrusion);
    return;
  }
  if (const auto* nurbs = odgiCurveAs<OdGeNurbCurve3d>(&curve)) {
    OdGeNurbCurve3d piece(*nurbs);
    piece.setInterval(OdGeInterval(fromParam, toParam, 1e-12));
    destGeom().nurbsProc(piece);
    return;
  }
  if (odgiCurveAs<OdGeLineSeg3d>(&curve)) {
    const OdGePoint3d ends[2] = {curve.evalPoint(fromParam), curve.evalPoint(toParam)};
    if (m_thin || !m_pWidthEvaluator) {
      PieceGuard guard(*this, true);
      destGeom().polylineProc(2, ends, normal, m_pExtrusion, -1);
      return;
    }
    OdGePoint3dArray points(2);
    points.append(ends[0]);
    points.append(ends[1]);
    OdGeDoubleArray params(2);
    params.append(fromParam);
    params.append(toParam);
    OdGePoint3dArray outline;
    // Two ends give four corners, in order around the piece, so the wide dash can be drawn as one
    // polygon.
    odgiBuildWideOutline(points, params, *m_pWidthEvaluator, outline);
    PieceGuard guard(*this, false);
    destGeom().polygonProc(4, outline.asArrayPtr(), normal, m_pExtrusion);
    return;
  }
  if (odgiCurveAs<OdGePolyline3d>(&curve)) {
    // The work arrays are members, so their storage can be reused from dash to dash.
    curve.getSamplePoints(fromParam, toParam, 0.0, m_workPoints, &m_workParams);
    polylineDashOut(m_workPoints, m_workParams);
    return;
  }
  const auto* composite = odgiCurveAs<OdGeCompositeCurve3d>(&curve);
  if (!composite)
    return;
  OdGeCurve3dSharedPtrArray curves;
  composite->getCurveList(curves);
  if (curves.isEmpty())
    return;
  const bool markers = drawContext() && (drawContext()->drawContextFlags() & kSegmentMarkers) != 0;
  int first = 0;
  int last = 0;
  const double localFrom = composite->globalToLocalParam(fromParam, first);
  const double localTo = composite->globalToLocalParam(toParam, last);
  const int count = int(curves.length());
  // One piece of member k; zero-length pieces at the joints are dropped.
  const auto piece = [&](int index, double from, double to, bool only) {
    // A dash inside a single member is kept even at zero length; dropping it there would lose the
    // whole dash, not just a leftover at a joint.
    if (!only && to - from <= kTol)
      return;
    if (markers) {
      if (traits())
        traits()->setSelectionMarker(index + 1);
      if (auto* evaluator = dynamic_cast<CompositeCurveWidthEvaluatorBase*>(m_pWidthEvaluator))
        evaluator->setCurrentCurve(index);
    }
    dashOn(*curves[OdUInt32(index)], from, to);
  };
  const auto lowerOf = [&](int index) { return intervalOf(*curves[OdUInt32(index)]).lowerBound(); };
  const auto upperOf = [&](int index) { return intervalOf(*curves[OdUInt32(index)]).upperBound(); };
  // Start and end in the same member and in order: one piece covers the dash.
  if (first == last && localFrom <= localTo) {
    piece(first, localFrom, localTo, true);
    return;
  }
  // A closed composite whose dash wraps past its end runs on from the first member.
  const bool wraps = last < first;
  // With four members and a dash from member 3 to member 1, the end of member 3 comes first, then
  // member 0 whole, then member 1 up to localTo. Without a wrap, the members strictly between the
  // two ends are drawn whole.
  piece(first, localFrom, upperOf(first), false);
  for (int k = first + 1; k < (wraps ? count : last); ++k)
    piece(k, lowerOf(k), upperOf(k), false);
  if (wraps)
    for (int k = 0; k < last; ++k)
      piece(k, lowerOf(k), upperOf(k), false);
  piece(last, lowerOf(last), localTo, false);
}

void OdGiLinetyperCore::polylineDashOut(const OdGePoint3dArray& points,
                                        const OdGeDoubleArray& params) {
  const OdGeVector3d* normal = m_normalUnknown ? nullptr : &m_normal;
  if (m_thin || !m_pWidthEvaluator) {
    PieceGuard guard(*this, true);
    destGeom().polylineProc(OdInt32(points.length()), points.asArrayPtr(), normal, m_pExtrusion,
                            -1);
    return;
  }
  PieceGuard guard(*this, false);
  OdGePoint3dArray run;
  OdGeDoubleArray runParams;
  OdGePoint3dArray outline;
  const auto flush = [&]() {
    // A run of one point has no length to widen and is dropped.
    if (run.length() >= 2) {
      // Takes back the shift added to the last point, so that a run ending on a joint is still
      // measured in the segment it belongs to.
      runParams[runParams.length() - 1] -= kTol;
      odgiBuildWideOutline(run, runParams, *m_pWidthEvaluator, outline);
      destGeom().polygonProc(OdInt32(outline.length()), outline.asArrayPtr(), normal, m_pExtrusion);
    }
    run.clear();
    runParams.clear();
  };
  for (OdUInt32 i = 0; i < points.length(); ++i) {
    // Two samples at the same parameter mark a break: the run so far becomes its own polygon and a
    // new one starts at the same place, which lets the width jump.
    if (i > 0 && std::fabs(params[i] - params[i - 1]) <= kTol)
      flush();
    run.append(points[i]);
    // CurveVarWidthEvaluator gives a joint to the earlier segment, so points after the first
    // sample are moved just past it. For samples 0, 5, 5, 10 on two segments of length 5, the
    // first run ends at 5 in segment 0, and the second starts above 5 in segment 1.
    runParams.append(m_constantSegmentWidths && i > 0 ? params[i] + kTol : params[i]);
  }
  flush();
}

bool OdGiLinetyperCore::loadTextStyle(OdDbStub* styleId) {
  // A failed load is remembered as well, so a style that cannot be opened is not tried again for
  // each shape in a row.
  if (styleId == m_loadedStyleId)
    return m_styleLoaded;
  m_loadedStyleId = styleId;
  OdGiContext* context = drawContext() ? drawContext()->giContext() : nullptr;
  const OdGiDrawablePtr drawable = context ? context->openDrawable(styleId) : OdGiDrawablePtr();
  if (drawable.isNull()) {
    m_loadedStyle = OdGiTextStyle();
    m_styleLoaded = false;
    return false;
  }
  drawable->setAttributes(&m_textStyleTraits);
  m_styleLoaded = true;
  return true;
}

void OdGiLinetyperCore::takeShape(double param, const OdGiLinetypeDashEntry& record) {
  const OdGeCurve3d& curve = *m_pCurrentCurve;
  const OdGePoint3d position = curve.evalPoint(param);
  OdGeVector3d direction;
  if (const auto* polyline = odgiCurveAs<OdGePolyline3d>(&curve)) {
    const int segment = polylineSegmentAt(*polyline, param);
    // Shapes on the same segment share one direction, so it is worked out just when the segment
    // changes.
    if (segment != m_segmentIndex) {
      const int count = polyline->numFitPoints();
      const OdGePoint3d start = polyline->fitPointAt(segment);
      OdGeVector3d found;
      for (int k = segment + 1; k < count; ++k) {
        // Vertices that coincide with the start give no direction, so the search goes on to the
        // first one that differs.
        if (!polyline->fitPointAt(k).isEqualTo(start, OdGeTol(kTol))) {
          found = (polyline->fitPointAt(k) - start).normal();
          break;
        }
      }
      if (found.isZeroLength()) {
        // A degenerate tail: the direction of the segment before it, else the X axis.
        found = OdGeVector3d::kXAxis;
        for (int k = segment - 1; k >= 0; --k) {
          const OdGeVector3d back = start - polyline->fitPointAt(k);
          if (!back.isZeroLength(OdGeTol(kTol))) {
            found = back.normal();
            break;
          }
        }
      }
      m_segmentFrame[0] = found;
      m_segmentIndex = segment;
    }
    direction = m_segmentFrame[0];
  } else {
    // On a curve the direction changes from point to point, so the first derivative is taken at
    // each shape.
    curve.evalPoint(param, 1, m_derivatives);
    direction = m_derivatives.at(0);
    if (!direction.isZeroLength(OdGeTol(kTol)))
      direction.normalize();
  }
  const OdGeVector3d normal =
      m_normalUnknown ? direction.crossProduct(direction.perpVector()) : m_normal;
  const OdGeVector3d up = normal.crossProduct(direction);
  // Direction X and normal Z give up = Y, so an offset (2, 1) moves the shape 2 along and 1 to the
  // side. It is computed before the direction may be replaced below, so the offset follows the
  // curve even when the rotation is absolute.
  const OdGeVector3d offset = direction * record.m_shapeOffset.x + up * record.m_shapeOffset.y;
  if ((record.m_flags & OdGiLinetypeDashEntry::kAbsoluteRotation) != 0)
    direction = OdGeVector3d::kXAxis;
  direction.rotateBy(record.m_shapeRotation, normal);

  // Without its style the element is left out, while the dashes around it are still drawn.
  if (!loadTextStyle(record.m_styleId))
    return;
  m_workStyle = m_loadedStyle;
  // The size goes into the axes below, so the style is set to 1 to keep it from being counted
  // twice.
  m_workStyle.setTextSize(1.0);
  m_workStyle.setXScale(1.0);
  m_workStyle.setObliquingAngle(0.0);
  double size = record.m_shapeScale;
  // A text style with its own size multiplies the scale: scale 0.5 and size 2 give 1.0. A shape
  // style uses the scale alone, and a result near zero falls back to 1 so that the axes do not
  // collapse.
  if (!m_loadedStyle.isShapeStyle() && std::fabs(m_loadedStyle.textSize()) > kTol)
    size *= m_loadedStyle.textSize();
  if (std::fabs(size) <= kTol)
    size = 1.0;
  OdGeVector3d xAxis =
      direction.isZeroLength(OdGeTol(kTol)) ? OdGeVector3d::kXAxis : direction.normal();
  xAxis *= size;
  OdGeVector3d yAxis = normal.crossProduct(xAxis);
  // With an unknown or parallel normal the cross product is no use, so a perpendicular of the X
  // axis is taken.
  if (m_normalUnknown || yAxis.isZeroLength(OdGeTol(kTol)))
    yAxis = xAxis.perpVector();
  yAxis = yAxis.normal() * size;
  // Mirroring is moved from the style into the axes; the flag is cleared so that the text is not
  // flipped back by a second mirroring. The upside-down flag below works the same way on the Y
  // axis.
  if (m_workStyle.isBackward()) {
    m_workStyle.setBackward(false);
    xAxis = -xAxis;
  }
  if (m_workStyle.isUpsideDown()) {
    m_workStyle.setUpsideDown(false);
    yAxis = -yAxis;
  }
  const OdGePoint3d placed = position + offset;
  if ((record.m_flags & OdGiLinetypeDashEntry::kText) != 0)
    destGeom().textProc(placed, xAxis, yAxis, record.m_text.wideChars(),
                        OdInt32(record.m_text.length()), false, &m_workStyle, m_pExtrusion);
  else
    destGeom().shapeProc(placed, xAxis, yAxis, record.m_shapeNumber, &m_workStyle, m_pExtrusion);
}

OdRxObjectPtr OdGiLinetyperImpl::pseudoConstructor() {
  // The new object already holds one reference, which the returned pointer takes over without
  // adding another.
  return OdRxObjectPtr(static_cast<OdGiLinetyper*>(new OdRxObjectImpl<OdGiLinetyperImpl>()),
                       kOdRxObjAttach);
}
