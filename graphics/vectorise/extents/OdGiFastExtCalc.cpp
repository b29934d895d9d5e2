/*
 * Bounds what a drawable emits by growing one running box, reached through m_pCurrentExtents: the
 * root box, or the box of the innermost open model transform. draw() lets the drawable set its
 * traits and then draw itself back into this object, and mergeThick() takes the thickness from
 * those traits. Once setExtents() has raised kExtentsSet, the primitives return at once until the
 * enclosing draw() clears the bit. A level's box reaches the root in popModelTransform(), so
 * getExtents() is complete once each push has been popped.
 */
#include "graphics/vectorise/extents/OdGiFastExtCalc.h"

#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3dArray.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGiDrawable.h"
#include "graphics/vectorise/OdGiPolyline.h"
#include "graphics/vectorise/OdGiShellFaces.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "graphics/vectorise/internal/OdGiCurveSetup.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Applied on both sides of zero, because a thickness may be negative and then extends against the
// normal.
constexpr double kThicknessTol = 1e-10;

// The fallback keeps a zero-length vector from being divided by its own length.
OdGeVector3d unitOr(const OdGeVector3d& vector, const OdGeVector3d& fallback) {
  return vector.isZeroLength(OdGeContext::tol) ? fallback : vector / vector.length();
}

} // namespace

OdGiFastExtCalc::OdGiFastExtCalc() = default;

OdGiFastExtCalc::~OdGiFastExtCalc() {
  // Levels still open here come from pushes without a pop; their boxes are freed without being
  // merged into the root.
  while (m_pLevels) {
    Level* level = m_pLevels;
    m_pLevels = level->next;
    delete level;
  }
}

void OdGiFastExtCalc::setContext(OdGiContext* context) {
  // The pointer is dereferenced without a null test by numberOfIsolines() and text(), hence the
  // dummy context in place of null.
  m_pDrawContext = context ? context : &odgiDummyContext();
}

OdGiRegenType OdGiFastExtCalc::regenType() const {
  return kOdGiRegenForExtents;
}

bool OdGiFastExtCalc::regenAbort() const {
  // Tells a drawable that its remaining geometry would be ignored, so it can stop early; the
  // primitives make the same test themselves.
  return !measuring();
}

OdGiSubEntityTraits& OdGiFastExtCalc::subEntityTraits() const {
  return const_cast<OdGiFastExtCalc&>(*this);
}

double OdGiFastExtCalc::deviation(OdInt32, const OdGePoint3d&) const {
  return 0.0;
}

bool OdGiFastExtCalc::isDragging() const {
  return false;
}

OdUInt32 OdGiFastExtCalc::numberOfIsolines() const {
  return m_pDrawContext->numberOfIsolines();
}

bool OdGiFastExtCalc::thick() const {
  const double thickness = m_entityTraitsData.m_thickness;
  return thickness < -kThicknessTol || thickness > kThicknessTol;
}

void OdGiFastExtCalc::addPoints(OdInt32 count, const OdGePoint3d* points) {
  if (!points)
    return;
  for (OdInt32 i = 0; i < count; ++i)
    addPoint(points[i]);
}

// The box comes by value because it is stretched in place. The normal is reduced to unit length
// first, so the thickness is a true distance: normal (0,0,2) with thickness 3 stretches the box by
// 3 along z, not by 6. An empty box is dropped before any stretching.
void OdGiFastExtCalc::mergeThick(OdGeExtents3d box, const OdGeVector3d& normal) {
  if (!box.isValidExtents())
    return;
  if (thick())
    box.expandBy(unitOr(normal, OdGeVector3d::kZAxis) * m_entityTraitsData.m_thickness);
  m_pCurrentExtents->addExt(box);
}

// ---------------------------------------------------------------------------------------------
// Model transforms

void OdGiFastExtCalc::pushModelTransform(const OdGeMatrix3d& transform) {
  // The base composes the matrix with those already on the stack, while the new level starts with
  // an empty box. The two stacks must grow and shrink together, since popModelTransform() pairs
  // the top box with the top matrix.
  OdGiTransformed<OdGiWorldDrawImpl>::pushModelTransform(transform);
  m_pLevels = new Level{OdGeExtents3d(), m_pLevels};
  m_pCurrentExtents = &m_pLevels->extents;
}

void OdGiFastExtCalc::pushModelTransform(const OdGeVector3d& normal) {
  // Going through the matrix overload opens a level for a normal as well.
  pushModelTransform(OdGeMatrix3d::planeToWorld(normal));
}

void OdGiFastExtCalc::popModelTransform() {
  // An unmatched pop is ignored, so the root box stays current.
  if (!m_pLevels)
    return;
  if (m_pCurrentExtents->isValidExtents()) {
    OdGeMatrix3d toWorld;
    // Read before the base pops its stack, as the top matrix is the one this level was drawn
    // under. It is already composed down to world, so the box goes straight to the root and skips
    // the outer levels: after translations of 10 and 5 along x, an inner box of 0 to 1 lands at 15
    // to 16.
    getModelToWorldTransform(toWorld);
    OdGeExtents3d world = *m_pCurrentExtents;
    world.transformBy(toWorld);
    m_rootExtents.addExt(world);
  }
  Level* level = m_pLevels;
  m_pLevels = level->next;
  delete level;
  m_pCurrentExtents = m_pLevels ? &m_pLevels->extents : &m_rootExtents;
  OdGiTransformed<OdGiWorldDrawImpl>::popModelTransform();
}

// ---------------------------------------------------------------------------------------------
// Primitives

void OdGiFastExtCalc::polygon(OdInt32 numVertices, const OdGePoint3d* vertexList) {
  if (measuring())
    addPoints(numVertices, vertexList);
}

void OdGiFastExtCalc::polyline(OdInt32 numVertices, const OdGePoint3d* vertexList,
                               const OdGeVector3d* normal, OdGsMarker) {
  if (!measuring() || !vertexList)
    return;
  // Without a normal there is no direction to thicken along, so the points count as they are;
  // setExtents() relies on this for its diagonal.
  if (!normal) {
    addPoints(numVertices, vertexList);
    return;
  }
  OdGeExtents3d box;
  for (OdInt32 i = 0; i < numVertices; ++i)
    box.addPoint(vertexList[i]);
  mergeThick(box, *normal);
}

void OdGiFastExtCalc::mesh(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertexList,
                           const OdGiEdgeData*, const OdGiFaceData*, const OdGiVertexData*) {
  if (!measuring() || numRows <= 0 || numColumns <= 0)
    return;
  addPoints(numRows * numColumns, vertexList);
}

void OdGiFastExtCalc::shell(OdInt32 numVertices, const OdGePoint3d* vertexList,
                            OdInt32 faceListSize, const OdInt32* faceList, const OdGiEdgeData*,
                            const OdGiFaceData*, const OdGiVertexData*) {
  if (!measuring() || !vertexList)
    return;
  odgiWalkShellLoops(numVertices, faceListSize, faceList,
                     [&](OdInt32, const OdInt32* indices, OdInt32 count) {
                       // Vertices are reached through the face list, so one that no visited loop
                       // names does not count.
                       for (OdInt32 i = 0; i < count; ++i)
                         addPoint(vertexList[indices[i]]);
                       return true;
                     });
}

void OdGiFastExtCalc::circle(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint,
                             const OdGePoint3d& thirdPoint) {
  if (!measuring())
    return;
  // Points that define no circle add their box, never thickened.
  OdGeVector3d normal;
  const OdGeExtents3d box = odgiCircleExtents(firstPoint, secondPoint, thirdPoint, &normal);
  if (normal.isZeroLength())
    m_pCurrentExtents->addExt(box);
  else
    mergeThick(box, normal);
}

void OdGiFastExtCalc::circle(const OdGePoint3d& center, double radius, const OdGeVector3d& normal) {
  if (!measuring())
    return;
  // A full turn has the same box wherever it starts, so any vector perpendicular to the normal
  // serves as the reference direction.
  const OdGeCircArc3d arc(center, normal, normal.perpVector(), radius, 0.0, kTwoPi);
  mergeThick(odgiCurveExtents(arc), normal);
}

void OdGiFastExtCalc::circularArc(const OdGePoint3d& center, double radius,
                                  const OdGeVector3d& normal, const OdGeVector3d& startVector,
                                  double sweepAngle, OdGiArcType arcType) {
  if (!measuring())
    return;
  // The last argument asks for the centre to be included, which a sector needs because its
  // straight sides meet there.
  mergeThick(odgiSweptArcExtents(center, radius, normal, startVector, sweepAngle,
                                 arcType == kOdGiArcSector),
             normal);
}

void OdGiFastExtCalc::circularArc(const OdGePoint3d& start, const OdGePoint3d& point,
                                  const OdGePoint3d& end, OdGiArcType arcType) {
  if (!measuring())
    return;
  OdGeCircArc3d arc;
  OdGeStatus status = kGeStatusOk;
  arc.set(start, point, end, status);
  // Three points that define no arc have no normal either, so they are added bare, without
  // thickness.
  if (status != kGeStatusOk) {
    addPoint(start);
    addPoint(point);
    addPoint(end);
    return;
  }
  // The curve alone bounds a simple arc; a sector also reaches its centre, which may lie outside
  // the curve's box.
  OdGeExtents3d box = odgiCurveExtents(arc);
  if (arcType == kOdGiArcSector)
    box.addPoint(arc.center());
  mergeThick(box, arc.normal());
}

void OdGiFastExtCalc::ellipArc(const OdGeEllipArc3d& ellipArc, const OdGePoint3d*,
                               OdGiArcType arcType) {
  if (!measuring())
    return;
  // The end point overrides are not used: the box follows the curve as given.
  OdGeExtents3d box = odgiCurveExtents(ellipArc);
  if (arcType == kOdGiArcSector)
    box.addPoint(ellipArc.center());
  mergeThick(box, ellipArc.normal());
}

void OdGiFastExtCalc::nurbs(const OdGeNurbCurve3d& nurbsCurve) {
  if (!measuring() || nurbsCurve.numControlPoints() <= 0)
    return;
  OdGePoint3dArray points;
  // The box is that of points on the curve, not of the control points, which may lie well outside
  // it.
  nurbsCurve.appendSamplePoints(nurbsCurve.startParam(), nurbsCurve.endParam(), 0.0, points);
  addPoints(OdInt32(points.length()), points.asArrayPtr());
}

void OdGiFastExtCalc::pline(const OdGiPolyline& polyline, OdUInt32 fromIndex, OdUInt32 numSegs) {
  if (!measuring())
    return;
  // numSegs counts segments from fromIndex, as in every other pline primitive (0: up to the
  // last segment).
  const OdUInt32 vertices = polyline.numVerts();
  if (vertices == 0)
    return;
  // Counts the segments: three vertices give 2 when open and 3 when closed, the last one leading
  // back to the start. From segment 1 with numSegs 1, the open polyline gives min(2, 1 + 1) = 2,
  // so segment 1 alone is measured.
  OdUInt32 end = polyline.isClosed() ? vertices : vertices - 1;
  if (numSegs != 0)
    end = std::min(end, fromIndex + numSegs);
  const OdGeVector3d normal = polyline.normal();
  const bool planar = normal.isEqualTo(OdGeVector3d::kZAxis);
  OdGeExtents3d box;
  for (OdUInt32 i = fromIndex; i < end; ++i) {
    switch (polyline.segType(i)) {
    case OdGiPolyline::kLine: {
      OdGeLineSeg3d segment;
      polyline.getLineSegAt(i, segment);
      // The start of the first measured segment too, not only of segment 0: the segments
      // before it are not measured.
      if (i == fromIndex)
        box.addPoint(segment.startPoint());
      box.addPoint(segment.endPoint());
      break;
    }
    case OdGiPolyline::kArc: {
      OdGeCircArc3d arc;
      polyline.getArcSegAt(i, arc);
      box.addExt(odgiCurveExtents(arc));
      break;
    }
    case OdGiPolyline::kCoincident: {
      OdGePoint2d vertex;
      polyline.getPointAt(i, vertex);
      // The vertex is given in the polyline's own plane, so the elevation supplies its z and
      // planeToWorld lifts it; for a normal along z the two systems agree and the step is skipped.
      OdGePoint3d point(vertex.x, vertex.y, polyline.elevation());
      if (!planar)
        point.transformBy(OdGeMatrix3d::planeToWorld(normal));
      box.addPoint(point);
      break;
    }
    default:
      break;
    }
  }
  if (!box.isValidExtents())
    return;
  // The polyline brings its own thickness, so mergeThick(), which reads the traits, is bypassed.
  const double thickness = polyline.thickness();
  if (thickness < -kThicknessTol || thickness > kThicknessTol)
    box.expandBy(normal * thickness);
  m_pCurrentExtents->addExt(box);
}

void OdGiFastExtCalc::text(const OdGePoint3d& position, const OdGeVector3d& normal,
                           const OdGeVector3d& direction, const OdChar* text, OdInt32 length,
                           bool raw, const OdGiTextStyle* style) {
  if (!measuring() || !style || !text)
    return;
  OdGePoint3d low;
  OdGePoint3d high;
  m_pDrawContext->textExtentsByVectorizing(*style, text, length, raw ? OdGiContext::kTextRaw : 0,
                                           low, high);
  // The box is turned over about its low x edge: 1 to 4 becomes -2 to 1. The upside-down case does
  // the same in y.
  if (style->isBackward()) {
    const double width = high.x - low.x;
    high.x = low.x;
    low.x -= width;
  }
  if (style->isUpsideDown()) {
    const double height = high.y - low.y;
    high.y = low.y;
    low.y -= height;
  }
  OdGeExtents3d box(low, high);
  // A text that draws nothing answers the origin twice.
  if ((high - low).length() <= 1e-10 && low.isEqualTo(OdGePoint3d::kOrigin))
    return;
  // The text box is in the text's own axes. Position, direction and normal make up the system that
  // carries it into model coordinates, with y as z cross x; a zero direction is replaced by some
  // perpendicular of the normal.
  const OdGeVector3d zAxis = unitOr(normal, OdGeVector3d::kZAxis);
  const OdGeVector3d xAxis = unitOr(direction, zAxis.perpVector());
  if (thick())
    box.expandBy(zAxis * m_entityTraitsData.m_thickness);
  OdGeMatrix3d placing;
  placing.setCoordSystem(position, xAxis, zAxis.crossProduct(xAxis), zAxis);
  box.transformBy(placing);
  m_pCurrentExtents->addExt(box);
}

void OdGiFastExtCalc::text(const OdGePoint3d& position, const OdGeVector3d& normal,
                           const OdGeVector3d& direction, double height, double width,
                           double obliquingAngle, const OdString& message) {
  if (!measuring())
    return;
  // Starts from the context's default style, overrides the three given values and leaves the
  // measuring to the other overload.
  OdGiTextStyle style;
  m_pDrawContext->defaultTextStyle(style);
  style.setTextSize(height);
  style.setXScale(width);
  style.setObliquingAngle(obliquingAngle);
  text(position, normal, direction, message.wideChars(), -1, true, &style);
}

void OdGiFastExtCalc::worldLine(const OdGePoint3d points[2]) {
  if (!measuring())
    return;
  // The points are already in world coordinates, so adding them to an open level would transform
  // them a second time on the pop.
  m_rootExtents.addPoint(points[0]);
  m_rootExtents.addPoint(points[1]);
}

void OdGiFastExtCalc::setExtents(const OdGeExtents3d& extents) {
  if (!measuring())
    return;
  // An empty box tells nothing: the drawable goes on being measured by what it draws.
  if (!extents.isValidExtents())
    return;
  const OdGePoint3d points[2] = {extents.minPoint(), extents.maxPoint()};
  polyline(2, points, nullptr, -1);
  // Raised last, because polyline() measures nothing once the bit is up.
  m_flags |= kExtentsSet;
}

void OdGiFastExtCalc::draw(const OdGiDrawable* drawable) {
  if (!measuring() || !drawable)
    return;
  const OdUInt32 attributes = drawable->setAttributes(static_cast<OdGiSubEntityTraits*>(this));
  bool counts = true;
  // The bit consulted depends on whether a drawable has been drawn before; with the default flags
  // both are set, so invisible drawables are measured too.
  if (attributes & OdGiDrawable::kDrawableInvisible)
    counts = (m_flags & kDrawn) ? (m_flags & kInvisibleDeeper) != 0
                                : (m_flags & kInvisibleFirstLevel) != 0;
  // Raised before worldDraw(), so drawables nested inside this one see it.
  m_flags |= kDrawn;
  if (counts)
    drawable->worldDraw(static_cast<OdGiWorldDraw*>(this));
  // Cleared when this drawable ends, so a nested one that set its extents does not silence its
  // parent. If the parent had set its own, the nested draw() returned at the top and never got
  // here.
  m_flags &= OdUInt8(~kExtentsSet);
}

// Infinite lines have no finite box and would swamp the result.
void OdGiFastExtCalc::xline(const OdGePoint3d&, const OdGePoint3d&) {}
void OdGiFastExtCalc::ray(const OdGePoint3d&, const OdGePoint3d&) {}
// Clipping is ignored: geometry inside a boundary is measured whole, even where the boundary would
// cut it.
void OdGiFastExtCalc::pushClipBoundary(OdGiClipBoundary*, OdGiAbstractClipBoundary*) {}
void OdGiFastExtCalc::pushClipBoundary(OdGiClipBoundary*) {}
void OdGiFastExtCalc::popClipBoundary() {}
void OdGiFastExtCalc::beginAttributeSegment() {}
