/*
 * Breaks circles, arcs, elliptical arcs and NURBS curves into sample points and sends them on as
 * polylines or polygons. Those end in polylineOut and polygonOut or, when there is an extrusion,
 * in a mesh or a shell. deviation() sets how finely curves are sampled; the cached render mode and
 * the effective traits decide about filling. setDrawContext has to be called again when the view's
 * mode changes. The scratch curves are shared between methods, so none may be relied on across a
 * call that could reuse it. A separate saver puts line weight and fill traits back when it goes
 * out of scope.
 */
#include "graphics/vectorise/simplifier/OdGiGeometrySimplifier.h"

#include "graphics/vectorise/OdGiPolyline.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "graphics/vectorise/OdGsView.h"
#include "graphics/vectorise/conveyor/OdGiConveyorContext.h"
#include "graphics/vectorise/conveyor/OdGiDeviation.h"
#include "graphics/vectorise/internal/OdGiCurveSetup.h"
#include "graphics/vectorise/traits/OdGiSubEntityTraitsValues.h"

#include "geometry/curves/OdGeCircArc2d.h"
#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/curves/OdGeLine2d.h"
#include "geometry/curves/OdGeLineSeg2d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// The bits of m_drawFlags that the fill decisions below test.
constexpr OdUInt32 kDrawSurface = 0x10;
constexpr OdUInt32 kContourFill = 0x8000;
constexpr OdUInt32 kTypefaceGlyphs = 0x100000;

// Creates the object on first use and hands out the same one afterwards. It still holds the values
// of its last use, so a caller sets it before reading it.
template <class T>
T& scratch(std::unique_ptr<T>& slot) {
  if (!slot)
    slot = std::make_unique<T>();
  return *slot;
}

// A null vector and one within the tolerance both mean no thickness.
bool isZero(const OdGeVector3d* vector) {
  return !vector || vector->isZeroLength(OdGeContext::tol);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Class

OdGiGeometrySimplifier::OdGiGeometrySimplifier() : m_deviations(5, 1) {
  // Five zeros make deviation() usable for kinds 0 to 4 before setDeviation is called.
  m_deviations.resize(5, 0.0);
}

// Defined here, where the curve classes are complete, as deleting an object through unique_ptr
// requires.
OdGiGeometrySimplifier::~OdGiGeometrySimplifier() = default;

// Keeps plain pointers to the context and its traits, so the context must outlive their use or be
// replaced by null, which clears both.
void OdGiGeometrySimplifier::setDrawContext(OdGiConveyorContext* drawContext) {
  m_pDrawCtx = drawContext;
  // Reset first, so that a null context or one without a view does not keep the mode of the
  // previous one.
  m_renderMode = 0;
  if (drawContext)
    if (const OdGsView* view = drawContext->gsView())
      m_renderMode = view->mode();
  m_pTraits = drawContext ? &drawContext->subEntityTraits() : nullptr;
}

void OdGiGeometrySimplifier::setDeviation(const OdGeDoubleArray& deviations) {
  m_deviations = deviations;
  // deviation() prefers the object over the array, so the object has to be dropped for the new
  // values to take effect.
  m_pDeviation = nullptr;
}

// Gives the allowed distance between curve and chord at a point. Circles and circular arcs ask for
// kind 0, elliptical arcs and NURBS curves for kind 1. A kind outside the array throws
// eInvalidIndex.
double OdGiGeometrySimplifier::deviation(OdInt32 deviationKind, const OdGePoint3d& point) const {
  if (m_pDeviation)
    return m_pDeviation->deviation(deviationKind, point);
  if (deviationKind < 0 || OdUInt32(deviationKind) >= m_deviations.length())
    throw OdError(eInvalidIndex);
  return m_deviations[OdUInt32(deviationKind)];
}

OdGeLineSeg2d& OdGiGeometrySimplifier::tempLineSeg2d() {
  return scratch(m_pLineSeg2d);
}

// Two slots, separate from the one without an index, so that two segments can be in use together.
OdGeLineSeg2d& OdGiGeometrySimplifier::tempLineSeg2d(int index) {
  if (index < 0 || index > 1)
    throw OdError(eInvalidIndex);
  return scratch(m_pLineSegs2d[index]);
}

// Four independent slots, 0 to 3; using one leaves the others as they were.
OdGeLine2d& OdGiGeometrySimplifier::tempLine2d(int index) {
  if (index < 0 || index > 3)
    throw OdError(eInvalidIndex);
  return scratch(m_pLines2d[index]);
}

OdGeCircArc2d& OdGiGeometrySimplifier::tempCircArc2d() {
  return scratch(m_pCircArc2d);
}

// All the circle and circular arc methods share this one object.
OdGeCircArc3d& OdGiGeometrySimplifier::tempCircArc3d() {
  return scratch(m_pCircArc3d);
}

OdGeEllipArc3d& OdGiGeometrySimplifier::tempEllipArc3d() {
  return scratch(m_pEllipArc3d);
}

// Decides between polygon and polyline for a closed curve. This is narrower than fillMode: with
// kOdGiFillAlways, mode 3 and no kContourFill it answers false where fillMode answers true.
bool OdGiGeometrySimplifier::fillsClosedCurves() const {
  if (!m_pDrawCtx)
    return false;
  const OdGiSubEntityTraitsValues& traits = m_pDrawCtx->effectiveTraits();
  return traits.m_fillType == kOdGiFillAlways &&
         (m_renderMode == 0 || m_renderMode == 2 || (traits.m_drawFlags & kContourFill) != 0);
}

// Returns whether faces are filled and sets both output arguments on every path. Without a context
// it works with kOdGiFillNever and no flags.
bool OdGiGeometrySimplifier::fillMode(bool& drawEdges, bool& contourFill) const {
  OdInt32 fillType = kOdGiFillNever;
  OdUInt32 drawFlags = 0;
  if (m_pDrawCtx) {
    const OdGiSubEntityTraitsValues& traits = m_pDrawCtx->effectiveTraits();
    fillType = traits.m_fillType;
    // Mode -1 ignores the flags and so ends in the default case, with edges only.
    drawFlags = m_renderMode == -1 ? 0 : traits.m_drawFlags;
  }
  const bool filled = fillType == kOdGiFillAlways;
  contourFill = false;
  // These two flags are settled before the mode is looked at, and kContourFill wins when both are
  // set. Contour fill gives either a filled contour without edges or edges alone.
  if (drawFlags & (kContourFill | kTypefaceGlyphs)) {
    if (drawFlags & kContourFill) {
      drawEdges = !filled;
      contourFill = filled;
      return filled;
    }
    // Glyphs lose their edges only when filled in mode 0.
    drawEdges = !(m_renderMode == 0 && filled);
    return filled;
  }
  const bool surface = (drawFlags & kDrawSurface) != 0;
  bool faces = false;
  // From here the result depends on the mode, the surface flag and the fill. Mode 0 ignores the
  // surface flag and mode 1 ignores the fill.
  switch (m_renderMode) {
  case 0:
    faces = filled;
    drawEdges = !faces;
    break;
  case 1:
    faces = surface;
    drawEdges = !surface;
    break;
  case 2:
    // A surface in mode 2 yields neither faces nor edges; without the surface flag the edges are
    // drawn, filled or not.
    faces = !surface && filled;
    drawEdges = !surface;
    break;
  case 3:
  case 4:
    faces = surface || filled;
    drawEdges = !faces;
    break;
  case 5:
  case 6:
    // Unlike modes 3 and 4, a filled primitive that is not a surface gets both faces and edges
    // here.
    faces = surface || filled;
    drawEdges = !surface;
    break;
  default:
    faces = false;
    drawEdges = true;
    break;
  }
  return faces;
}

// ---------------------------------------------------------------------------------------------
// Curves

void OdGiGeometrySimplifier::circleProc(const OdGePoint3d& center, double radius,
                                        const OdGeVector3d& normal, const OdGeVector3d* extrusion) {
  OdGeCircArc3d& arc = tempCircArc3d();
  arc.set(center, normal, radius);
  const double chordDeviation = deviation(0, center);
  OdGePoint3dArray points;
  arc.appendSamplePoints(0.0, kTwoPi, chordDeviation, points);
  if (points.isEmpty())
    return;
  // The last sample, at a full turn, can differ from the first by rounding; copying the first
  // closes the loop exactly.
  points.last() = points[0];
  // Fewer than three points enclose no area, so they go out as a polyline.
  if (fillsClosedCurves() && points.length() >= 3)
    polygonProc(OdInt32(points.length()), points.asArrayPtr(), &normal, extrusion);
  else
    polylineProc(OdInt32(points.length()), points.asArrayPtr(), &normal, extrusion, -1);
}

void OdGiGeometrySimplifier::circleProc(const OdGePoint3d& firstPoint,
                                        const OdGePoint3d& secondPoint,
                                        const OdGePoint3d& thirdPoint,
                                        const OdGeVector3d* extrusion) {
  OdGeCircArc3d& arc = tempCircArc3d();
  OdGeStatus status = kGeStatusOk;
  arc.set(firstPoint, secondPoint, thirdPoint, status);
  if (status != kGeStatusOk) {
    // Points that define no circle: a polyline that keeps the thickness.
    const OdGePoint3d points[3] = {firstPoint, secondPoint, thirdPoint};
    polylineProc(3, points, nullptr, extrusion, -1);
    return;
  }
  // The deviation is taken at the second given point, not at the centre as in the form above.
  const double chordDeviation = deviation(0, secondPoint);
  OdGePoint3dArray points;
  arc.appendSamplePoints(0.0, kTwoPi, chordDeviation, points);
  if (points.isEmpty())
    return;
  points.last() = points[0];
  // A local copy, so that its address stays valid during the call below even if the scratch arc is
  // set anew there.
  const OdGeVector3d normal = arc.normal();
  if (fillsClosedCurves())
    polygonProc(OdInt32(points.length()), points.asArrayPtr(), &normal, extrusion);
  else
    polylineProc(OdInt32(points.length()), points.asArrayPtr(), &normal, extrusion, -1);
}

void OdGiGeometrySimplifier::circularArcProc(const OdGePoint3d& center, double radius,
                                             const OdGeVector3d& normal,
                                             const OdGeVector3d& startVector, double sweepAngle,
                                             OdGiArcType arcType, const OdGeVector3d* extrusion) {
  OdGeCircArc3d& arc = tempCircArc3d();
  odgiSetArcBySweep(arc, center, radius, normal, startVector, sweepAngle);
  const double chordDeviation = deviation(0, center);
  // Both comparisons together test the size of the radius, so a negative one is covered too. With
  // a deviation of 0.01 a radius of 0.005 becomes two points, whatever the arc type; with 0 only a
  // zero radius does.
  if (radius <= chordDeviation && radius >= -chordDeviation) {
    // An arc within the deviation of its chord: the chord, keeping the thickness.
    const OdGePoint3d ends[2] = {arc.startPoint(), arc.endPoint()};
    polylineProc(2, ends, nullptr, extrusion, -1);
    return;
  }
  OdGePoint3dArray points;
  arc.appendSamplePoints(arc.startAng(), arc.endAng(), chordDeviation, points);
  arcPointsOut(arcType, center, points, &normal, extrusion);
}

void OdGiGeometrySimplifier::circularArcProc(const OdGePoint3d& start, const OdGePoint3d& point,
                                             const OdGePoint3d& end, OdGiArcType arcType,
                                             const OdGeVector3d* extrusion) {
  OdGeCircArc3d& arc = tempCircArc3d();
  OdGeStatus status = kGeStatusOk;
  arc.set(start, point, end, status);
  if (status != kGeStatusOk) {
    const OdGePoint3d points[3] = {start, point, end};
    polylineProc(3, points, nullptr, extrusion, -1);
    return;
  }
  const OdGePoint3d center = arc.center();
  OdGePoint3dArray points;
  arc.appendSamplePoints(arc.startAng(), arc.endAng(), deviation(0, center), points);
  if (points.isEmpty())
    return;
  // The given end points replace the computed ones, so rounding leaves no gap to geometry that
  // starts or ends there.
  points[0] = start;
  points.last() = end;
  const OdGeVector3d normal = arc.normal();
  arcPointsOut(arcType, center, points, &normal, extrusion);
}

// Sends sampled arc points out according to the arc type, and may append to the caller's array.
// Five samples of a sector become six points as a polygon, or seven as a polyline: the centre,
// then the first point again.
void OdGiGeometrySimplifier::arcPointsOut(OdGiArcType arcType, const OdGePoint3d& center,
                                          OdGePoint3dArray& points, const OdGeVector3d* normal,
                                          const OdGeVector3d* extrusion) {
  switch (arcType) {
  case kOdGiArcSimple:
    polylineProc(OdInt32(points.length()), points.asArrayPtr(), normal, extrusion, -1);
    return;
  case kOdGiArcSector:
    points.append(center);
    [[fallthrough]];
  case kOdGiArcChord:
    if (fillsClosedCurves()) {
      polygonProc(OdInt32(points.length()), points.asArrayPtr(), normal, extrusion);
      return;
    }
    // A polyline does not close itself, so the first point is repeated unless the ends already
    // meet or there are only two points. It is copied first because append may move the storage
    // that points[0] refers to.
    if (points.length() > 2 && !points[0].isEqualTo(points.last()))
      points.append(OdGePoint3d(points[0]));
    polylineProc(OdInt32(points.length()), points.asArrayPtr(), normal, extrusion, -1);
    return;
  }
}

void OdGiGeometrySimplifier::ellipArcProc(const OdGeEllipArc3d& ellipArc,
                                          const OdGePoint3d* endPointOverrides, OdGiArcType arcType,
                                          const OdGeVector3d* extrusion) {
  const OdGePoint3d center = ellipArc.center();
  OdGePoint3dArray points;
  ellipArc.appendSamplePoints(ellipArc.startAng(), ellipArc.endAng(), deviation(1, center), points);
  if (points.isEmpty())
    return;
  // The overrides are a pair, start then end, or null to keep the computed ends.
  if (endPointOverrides) {
    points[0] = endPointOverrides[0];
    points.last() = endPointOverrides[1];
  }
  // With a zero radius the ellipse collapses to a line or a point, so no normal is passed on.
  if (ellipArc.majorRadius() > 0.0 && ellipArc.minorRadius() > 0.0) {
    const OdGeVector3d normal = ellipArc.normal();
    arcPointsOut(arcType, center, points, &normal, extrusion);
  } else {
    arcPointsOut(arcType, center, points, nullptr, extrusion);
  }
}

void OdGiGeometrySimplifier::nurbsProc(const OdGeNurbCurve3d& nurbsCurve) {
  const int controlPoints = nurbsCurve.numControlPoints();
  if (controlPoints <= 0)
    return;
  double chordDeviation = deviation(1, nurbsCurve.controlPointAt(0));
  // A deviation of zero goes to the sampler unchanged; the scaling and the lower bound below apply
  // to other values.
  if (chordDeviation != 0.0) {
    OdGePoint3d low(1e20, 1e20, 1e20);
    OdGePoint3d high(-1e20, -1e20, -1e20);
    for (int i = 0; i < controlPoints; ++i) {
      const OdGePoint3d point = nurbsCurve.controlPointAt(i);
      low.set(std::min(low.x, point.x), std::min(low.y, point.y), std::min(low.z, point.z));
      high.set(std::max(high.x, point.x), std::max(high.y, point.y), std::max(high.z, point.z));
    }
    const double dx = high.x - low.x;
    const double dy = high.y - low.y;
    const double dz = high.z - low.z;
    // Finds the largest extent of the control points' box, first between x and y and then against
    // z. Extents that differ by less than 1e-10 count as equal.
    const double planar = dy + 1e-10 < dx ? dx : dy;
    const double size = planar + 1e-10 < dz ? dz : planar;
    if (m_renderMode == 0)
      chordDeviation *= 0.007;
    // The deviation is not allowed far below 1e-5 of the curve's size, which limits the number of
    // points on large curves. At size 1000 the bound is 0.01: a deviation of 0.5 in mode 0 becomes
    // 0.0035 and is raised to 0.01.
    if (1e-5 * size > chordDeviation + 1e-10)
      chordDeviation = 1e-5 * size;
  }
  OdGePoint3dArray points;
  nurbsCurve.appendSamplePoints(nurbsCurve.startParam(), nurbsCurve.endParam(), chordDeviation,
                                points);
  if (!points.isEmpty())
    polylineProc(OdInt32(points.length()), points.asArrayPtr(), nullptr, nullptr, -1);
}

// ---------------------------------------------------------------------------------------------
// Polylines and polygons

void OdGiGeometrySimplifier::polylineProc(OdInt32 numPoints, const OdGePoint3d* vertexList,
                                          const OdGeVector3d*, const OdGeVector3d* extrusion,
                                          OdGsMarker baseSubEntMarker) {
  if (numPoints <= 0 || !vertexList)
    return;
  // Thickness turns the line into a strip of numPoints rows by 2 columns: point i sits at 2i and
  // its translated copy at 2i + 1. Three points give six vertices.
  if (!isZero(extrusion)) {
    OdGePoint3dArray mesh;
    mesh.resize(OdUInt32(numPoints) * 2);
    for (OdInt32 i = 0; i < numPoints; ++i) {
      mesh[OdUInt32(2 * i)] = vertexList[i];
      mesh[OdUInt32(2 * i + 1)] = vertexList[i] + *extrusion;
    }
    meshProc(numPoints, 2, mesh.asArrayPtr(), nullptr, nullptr, nullptr);
    return;
  }
  // polylineOut takes no marker argument, so the marker is passed through the member during the
  // call. The guard puts the old value back even when polylineOut throws.
  const OdGsMarker previous = m_baseSubEntMarker;
  m_baseSubEntMarker = baseSubEntMarker;
  struct Restore {
    OdGsMarker& marker;
    OdGsMarker value;
    ~Restore() { marker = value; }
  } restore{m_baseSubEntMarker, previous};
  polylineOut(numPoints, vertexList);
}

void OdGiGeometrySimplifier::polygonProc(OdInt32 numPoints, const OdGePoint3d* vertexList,
                                         const OdGeVector3d* normal,
                                         const OdGeVector3d* extrusion) {
  if (numPoints <= 0 || !vertexList)
    return;
  if (!isZero(extrusion)) {
    // A closed prism: the translated polygon, the untranslated one turned the other way, and
    // one quadrilateral per side.
    const OdInt32 n = numPoints;
    // Translated points take indices 0 to n - 1 and the originals n to 2n - 1, so n + i lies below
    // i.
    OdGePoint3dArray points;
    points.resize(OdUInt32(2 * n));
    for (OdInt32 i = 0; i < n; ++i) {
      points[OdUInt32(i)] = vertexList[i] + *extrusion;
      points[OdUInt32(n + i)] = vertexList[i];
    }
    OdArray<OdInt32, OdMemoryAllocator<OdInt32>> faces;
    // Two caps of n + 1 entries and n sides of 5 make 7n + 2; a square needs 30.
    faces.setCapacity(OdUInt32(7 * n + 2));
    faces.append(n);
    for (OdInt32 i = 0; i < n; ++i)
      faces.append(i);
    faces.append(n);
    for (OdInt32 i = 2 * n - 1; i >= n; --i)
      faces.append(i);
    // Each side runs along its cap edge in the opposite direction, which keeps the faces
    // consistently oriented. For n = 4 and i = 0 the side is 1, 0, 4, 5, while the cap goes from 0
    // to 1.
    for (OdInt32 i = 0; i + 1 < n; ++i) {
      faces.append(4);
      faces.append(i + 1);
      faces.append(i);
      faces.append(n + i);
      faces.append(n + i + 1);
    }
    // The last side joins point n - 1 to point 0, which the loop cannot express with i + 1; for n
    // = 4 it is 0, 3, 7, 4.
    faces.append(4);
    faces.append(0);
    faces.append(n - 1);
    faces.append(2 * n - 1);
    faces.append(n);
    shellProc(2 * n, points.asArrayPtr(), OdInt32(faces.length()), faces.asArrayPtr(), nullptr,
              nullptr, nullptr);
    return;
  }
  bool drawEdges = false;
  bool contourFill = false;
  const OdUInt32 drawFlags = m_pDrawCtx ? m_pDrawCtx->effectiveTraits().m_drawFlags : 0;
  // A filled contour is drawn in two steps, the interior in the secondary colour and then the
  // outline in the primary one. Mode 2, or a missing traits object, leaves just the plain polygon.
  if ((drawFlags & kContourFill) && fillMode(drawEdges, contourFill) && m_renderMode != 2 &&
      m_pTraits) {
    const OdCmPackedColor primary = m_pTraits->trueColor();
    m_pTraits->setTrueColor(m_pTraits->secondaryTrueColor());
    // The context is told after each colour change, so that the polygon and then the outline are
    // drawn with the traits meant for them.
    m_pDrawCtx->onTraitsModified();
    polygonOut(numPoints, vertexList, normal);
    m_pTraits->setTrueColor(primary);
    m_pDrawCtx->onTraitsModified();
    OdGePoint3dArray outline;
    // One point more than the polygon, because polylineOut draws an open line and the last edge
    // has to be given.
    outline.resize(OdUInt32(numPoints) + 1);
    std::copy(vertexList, vertexList + numPoints, outline.asArrayPtr());
    outline[OdUInt32(numPoints)] = vertexList[0];
    polylineOut(OdInt32(outline.length()), outline.asArrayPtr());
    return;
  }
  polygonOut(numPoints, vertexList, normal);
}

// These primitives produce no output at this level: the empty bodies below consume them without
// passing anything on.
void OdGiGeometrySimplifier::reservedPrimitiveProc(OdUInt32, OdUInt32, OdUInt32, OdUInt32,
                                                   OdUInt32) {}
void OdGiGeometrySimplifier::xlineProc(const OdGePoint3d&, const OdGePoint3d&) {}
void OdGiGeometrySimplifier::rayProc(const OdGePoint3d&, const OdGePoint3d&) {}
void OdGiGeometrySimplifier::metafileProc(const OdGePoint3d&, const OdGeVector3d&,
                                          const OdGeVector3d&, const OdGiMetafile*, bool, bool) {}
void OdGiGeometrySimplifier::setExtentsProc(const OdGePoint3d*, bool) {}

// ---------------------------------------------------------------------------------------------
// Outputs

bool OdGiGeometrySimplifier::simplifierQueryA(OdUInt32, OdUInt32, OdUInt32, OdUInt32) {
  return false;
}

bool OdGiGeometrySimplifier::keepArcsOfPlines(OdUInt32 flags) const {
  return (flags & 0x200) != 0;
}

// ---------------------------------------------------------------------------------------------
// OdGiFillTraitsSaver

OdGiFillTraitsSaver::OdGiFillTraitsSaver(OdGiConveyorContext* drawContext,
                                         OdGiSubEntityTraits* traits, OdDb::LineWeight lineWeight,
                                         OdGiFillType fillType)
    : m_lineWeight(lineWeight), m_fillType(fillType), m_pTraits(traits), m_pDrawCtx(drawContext) {
  // Without traits the constructor's arguments are kept as the saved values, and set() and
  // restore() do nothing.
  if (!traits)
    return;
  m_lineWeight = traits->lineWeight();
  m_fillType = traits->fillType();
  // The pointer is set only when the traits have a fill plane, so null stands for none when the
  // values are put back.
  if (traits->fillPlane(m_fillNormal))
    m_pFillPlane = &m_fillNormal;
}

OdGiFillTraitsSaver::~OdGiFillTraitsSaver() {
  try {
    restore();
  } catch (...) {
    // A destructor does not throw; the traits stay as the failed restore left them.
  }
}

// Writes the values that differ and returns whether anything was written. Without traits it
// returns false.
bool OdGiFillTraitsSaver::set(OdDb::LineWeight lineWeight, OdGiFillType fillType,
                              const OdGeVector3d* fillPlane) {
  if (!m_pTraits)
    return false;
  bool changed = false;
  if (m_pTraits->lineWeight() != lineWeight) {
    m_pTraits->setLineWeight(lineWeight);
    changed = true;
  }
  if (m_pTraits->fillType() != fillType) {
    m_pTraits->setFillType(fillType);
    changed = true;
  }
  OdGeVector3d current;
  if (m_pTraits->fillPlane(current) != (fillPlane != nullptr)) {
    m_pTraits->setFillPlane(fillPlane);
    changed = true;
  }
  // One notification covers all the changes, and none is sent when nothing was written.
  if (changed && m_pDrawCtx)
    m_pDrawCtx->onTraitsModified();
  return changed;
}

// Goes through set(), so the context is notified only if something had to be put back, and the
// result tells whether it was.
bool OdGiFillTraitsSaver::restore() {
  return set(OdDb::LineWeight(m_lineWeight), OdGiFillType(m_fillType), m_pFillPlane);
}
