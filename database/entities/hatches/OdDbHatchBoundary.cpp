/*
 * Turns a drawing entity into 3D curves and flattens these into the 2D edges of a hatch loop. The
 * central step is a chain of class tests that converts known kinds directly and explodes the rest,
 * calling itself on the pieces with a growing depth. The curves collect in one list passed down by
 * reference, so success is judged by whether that list grew. For hatch edges each curve is then
 * turned into plane coordinates and loses its z. Polyline loops already stored in a hatch take a
 * separate, purely 2D route to edges.
 */
#include "database/entities/hatches/OdDbHatchBoundary.h"

#include "database/core/objects/OdDbObjectIterator.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/leaders/OdDbFcf.h"
#include "database/entities/objects/OdDbViewport.h"
#include "database/entities/planar/OdDbFrame.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/raster/OdDbRasterImage.h"
#include "database/entities/text/OdDbMText.h"
#include "database/entities/text/OdDbText.h"
#include "geometry/curves/OdGeCircArc2d.h"
#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeEllipArc2d.h"
#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/curves/OdGeLineSeg2d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/curves/OdGeSegmentChain2d.h"
#include "geometry/nurbs/OdGeKnotVector.h"
#include "geometry/nurbs/OdGeNurbCurve2d.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Serves two tests: how far a bulge must be from 0 to count as an arc, and how long half the chord
// must be to define one.
constexpr double kBulgeTolerance = 1e-10;
constexpr double kKnotTolerance = 1e-9;
// Block references and exploded pieces nest at most this deep: a block that holds a reference
// to itself (a damaged drawing) ends there.
constexpr int kMaxNesting = 32;

void appendSegment(OdGeCurve3dList& curves, const OdGePoint3d& start, const OdGePoint3d& end) {
  curves.push_back(std::make_shared<OdGeLineSeg3d>(start, end));
}

// The closed outline through the corners, one segment per side.
void appendOutline(OdGeCurve3dList& curves, const OdGePoint3d* corners, int count) {
  // The modulo closes the outline: with four corners, side 3 runs from corner 3 back to corner 0.
  // Corners must be given in order around the shape, or the sides turn into diagonals.
  for (int i = 0; i < count; ++i)
    appendSegment(curves, corners[i], corners[(i + 1) % count]);
}

// The direction from which arc and circle angles are measured in a plane with this normal, so
// stored start and end angles can be used as they are.
OdGeVector3d xAxisOfPlane(const OdGeVector3d& normal) {
  return OdGeVector3d(OdGeVector3d::kXAxis).transformBy(OdGeMatrix3d::planeToWorld(normal));
}

// Vertices in the plane of `toWorld` with their bulges: a segment or an arc from each vertex to
// the next, and from the last back to the first when closed.
void appendPolyline(OdGeCurve3dList& curves, const OdGePoint2dArray& vertices,
                    const OdGeDoubleArray& bulges, bool closed, const OdGeVector3d& normal,
                    const OdGeMatrix3d& toWorld) {
  const OdUInt32 count = vertices.length();
  // Callers pass at least one vertex; for an open list with none, the unsigned count - 1 would
  // wrap around. A single vertex gives one zero-length segment onto itself, since (0 + 1) % 1 is
  // 0. Four vertices give four segments when closed and three when open.
  const OdUInt32 segments = (closed || count == 1) ? count : count - 1;
  for (OdUInt32 i = 0; i < segments; ++i) {
    const OdGePoint2d& start = vertices[i];
    const OdGePoint2d& end = vertices[(i + 1) % count];
    // Vertices beyond the end of the bulge list start straight segments.
    const double bulge = i < bulges.length() ? bulges[i] : 0.0;
    // Nearly coincident ends fix no circle whatever the bulge, so they become a segment as well.
    if (std::fabs(bulge) > kBulgeTolerance && start.distanceTo(end) / 2.0 > kBulgeTolerance) {
      // A bulge is the tangent of a quarter of the arc's angle: from (0,0) to (2,0), bulge 1 gives
      // a half circle of radius 1 about (1,0).
      const OdGeCircArc2d arc(start, end, bulge);
      const OdGePoint2d center2d = arc.center();
      const OdGePoint3d center = OdGePoint3d(center2d.x, center2d.y, 0.0).transformBy(toWorld);
      // The centre goes through the matrix as a point and the reference direction as a vector, so
      // the elevation shifts the first and leaves the second alone.
      const OdGeVector3d reference =
          OdGeVector3d(arc.refVec().x, arc.refVec().y, 0.0).transformBy(toWorld);
      // A 3D arc has no clockwise flag; it turns counterclockwise about its normal. Reversing the
      // normal expresses a clockwise arc with the same reference and angles.
      curves.push_back(std::make_shared<OdGeCircArc3d>(center, arc.isClockwise() ? -normal : normal,
                                                       reference, arc.radius(), arc.startAng(),
                                                       arc.endAng()));
    } else {
      appendSegment(curves, OdGePoint3d(start.x, start.y, 0.0).transformBy(toWorld),
                    OdGePoint3d(end.x, end.y, 0.0).transformBy(toWorld));
    }
  }
}

// The frame of a text: its plane, turned by its rotation about its position.
OdGeMatrix3d textFrame(const OdDbText& text) {
  // The product acts from right to left: plane coordinates first go to the world, then turn about
  // the text's position. The inverse therefore brings world points into axes that run along the
  // text.
  const OdGeVector3d normal = text.normal();
  return OdGeMatrix3d::rotation(text.rotation(), normal, text.position()) *
         OdGeMatrix3d::planeToWorld(normal);
}

// Measures the box in the text's own frame, widens it there and brings the corners back, so the
// sides stay parallel to rotated text. Returns false, adding nothing, when there are fewer than
// four bounding points.
bool appendTextBox(OdGeCurve3dList& curves, const OdDbText& text) {
  OdGePoint3dArray points;
  text.getBoundingPoints(points);
  if (points.length() < 4)
    return false;
  const OdGeMatrix3d toWorld = textFrame(text);
  const OdGeMatrix3d toFrame = toWorld.inverse();
  // The copies matter because transformBy changes the point it is called on. Entries 2 and 1 are
  // used as diagonal corners, and the minima and maxima below make it irrelevant which one is
  // lower.
  const OdGePoint3d lower = OdGePoint3d(points[2]).transformBy(toFrame);
  const OdGePoint3d upper = OdGePoint3d(points[1]).transformBy(toFrame);
  // A text height of 3 widens the box by 1 on every side.
  const double margin = text.height() / 3.0;
  const double x0 = std::min(lower.x, upper.x) - margin;
  const double x1 = std::max(lower.x, upper.x) + margin;
  const double y0 = std::min(lower.y, upper.y) - margin;
  const double y1 = std::max(lower.y, upper.y) + margin;
  const double z = lower.z;
  OdGePoint3d corners[4] = {OdGePoint3d(x0, y0, z), OdGePoint3d(x1, y0, z), OdGePoint3d(x1, y1, z),
                            OdGePoint3d(x0, y1, z)};
  for (OdGePoint3d& corner : corners)
    corner.transformBy(toWorld);
  appendOutline(curves, corners, 4);
  return true;
}

// Measures a copy laid out at the origin along the world X axis, where width and height are plain
// x and y distances, then carries the box to the real place. The copy keeps the drawing's own text
// unchanged.
bool appendMTextBox(OdGeCurve3dList& curves, const OdDbMText& text) {
  const OdDbMTextPtr placed = OdDbMText::cast(text.cloneObject().get());
  if (placed.isNull())
    return false;
  placed->setNormal(OdGeVector3d::kZAxis);
  placed->setDirection(OdGeVector3d::kXAxis);
  placed->setLocation(OdGePoint3d::kOrigin);
  OdGePoint3dArray points;
  placed->getBoundingPoints(points);
  if (points.length() < 4)
    return false;
  const double margin = text.textHeight() / 4.0;
  // Bounding point 2 serves as the low corner, from which the box grows by the actual width and
  // height. With that corner at (0,-2), a 10 by 2 text and text height 2, the margin is 0.5 and
  // the box spans x -0.5 to 10.5 and y -2.5 to 0.5.
  const OdGePoint3d& corner = points[2];
  const double x0 = corner.x - margin;
  const double y0 = corner.y - margin;
  const double x1 = corner.x + placed->actualWidth() + margin;
  const double y1 = corner.y + placed->actualHeight() + margin;
  const OdGeVector3d normal = text.normal();
  const OdGeVector3d direction = text.direction();
  OdGeMatrix3d toWorld;
  // Maps the copy's axes onto the text's own: X to its direction, Z to its normal, Y to their
  // cross product and the origin to its location. This undoes the placement given to the copy.
  toWorld.setCoordSystem(text.location(), direction, normal.crossProduct(direction), normal);
  OdGePoint3d corners[4] = {OdGePoint3d(x0, y0, corner.z), OdGePoint3d(x1, y0, corner.z),
                            OdGePoint3d(x1, y1, corner.z), OdGePoint3d(x0, y1, corner.z)};
  for (OdGePoint3d& point : corners)
    point.transformBy(toWorld);
  appendOutline(curves, corners, 4);
  return true;
}

// The four sides of the image's frame: origin, origin + v, origin + u + v, origin + u. A clipped
// image that shows its clip is bounded by the clip outline instead, the part of it that is seen.
bool appendImageOutline(OdGeCurve3dList& curves, const OdDbRasterImage& image) {
  if (image.isClipped() && image.isSetDisplayOpt(OdDbRasterImage::kClip)) {
    OdGePoint3dArray outline;
    image.getVertices(outline);
    // The outline is closed again by appendOutline, so a repeated first point would add a
    // zero-length side.
    if (outline.length() > 1 && outline[0].isEqualTo(outline.last()))
      outline.resize(outline.length() - 1);
    // Fewer than three points enclose no area, and the image then falls back to its full frame.
    if (outline.length() >= 3) {
      appendOutline(curves, outline.asArrayPtr(), int(outline.length()));
      return true;
    }
  }
  OdGePoint3d origin;
  OdGeVector3d u;
  OdGeVector3d v;
  image.getOrientation(origin, u, v);
  const OdGePoint3d corners[4] = {origin, origin + v, origin + u + v, origin + u};
  appendOutline(curves, corners, 4);
  return true;
}

bool appendLwPolyline(OdGeCurve3dList& curves, const OdDbPolyline& polyline) {
  const OdUInt32 count = polyline.numVerts();
  // An empty polyline throws here, where the older 2D kind just returns false. Nothing in these
  // converters catches the error, so an empty polyline inside a block also ends the conversion of
  // the whole block.
  if (count == 0)
    throw OdError(eDegenerateGeometry);
  OdGePoint2dArray vertices;
  OdGeDoubleArray bulges;
  for (OdUInt32 i = 0; i < count; ++i) {
    OdGePoint2d point;
    polyline.getPointAt(i, point);
    vertices.append(point);
    bulges.append(polyline.getBulgeAt(i));
  }
  const OdGeVector3d normal = polyline.normal();
  // The elevation is applied first, along the plane's own Z, and the result is then turned into
  // the world. In the other order the shift would run along world Z.
  const OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(normal) *
                               OdGeMatrix3d::translation(OdGeVector3d(0, 0, polyline.elevation()));
  appendPolyline(curves, vertices, bulges, polyline.isClosed(), normal, toWorld);
  return true;
}

bool append2dPolyline(OdGeCurve3dList& curves, const OdDb2dPolyline& polyline) {
  OdGePoint2dArray vertices;
  OdGeDoubleArray bulges;
  for (const OdDbObjectIteratorPtr vertexes = polyline.vertexIterator(); !vertexes->done();
       vertexes->step()) {
    const OdDb2dVertexPtr vertex = OdDb2dVertex::cast(vertexes->entity().get());
    // Spline control points are not on the curve.
    if (vertex.isNull() || vertex->vertexType() == OdDb::k2dSplineCtlVertex)
      continue;
    // Vertex positions are taken as plane coordinates. Their z is dropped and the height comes
    // from the polyline's elevation instead.
    const OdGePoint3d position = vertex->position();
    vertices.append(OdGePoint2d(position.x, position.y));
    bulges.append(vertex->bulge());
  }
  if (vertices.isEmpty())
    return false;
  const OdGeVector3d normal = polyline.normal();
  const OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(normal) *
                               OdGeMatrix3d::translation(OdGeVector3d(0, 0, polyline.elevation()));
  appendPolyline(curves, vertices, bulges, polyline.isClosed(), normal, toWorld);
  return true;
}

// Declared ahead because exploding and converting call each other: pieces come back here one level
// deeper.
bool appendCurves(OdGeCurve3dList& curves, const OdDbEntity* entity, int depth);

// Every piece of the explode that the filter accepts, converted; false when the explode gave
// nothing.
template <class Accept>
bool appendExploded(OdGeCurve3dList& curves, const OdDbEntity* entity, int depth, Accept accept) {
  // The result tells just that the explode delivered pieces. It stays true when the filter refuses
  // them all or none converts, which is why oddbEntityToCurves compares list sizes instead.
  OdRxObjectPtrArray pieces;
  if (entity->explode(pieces) != eOk || pieces.isEmpty())
    return false;
  for (const OdRxObjectPtr& piece : pieces) {
    const OdDbEntityPtr part = OdDbEntity::cast(piece.get());
    if (!part.isNull() && accept(part.get()))
      appendCurves(curves, part.get(), depth + 1);
  }
  return true;
}

// Attribute definitions among the pieces are templates, so they are filtered out; the attributes
// that the reference itself carries are appended in their place, at the same depth as the pieces.
bool appendBlockReference(OdGeCurve3dList& curves, const OdDbBlockReference& reference, int depth) {
  appendExploded(curves, &reference, depth, [](const OdDbEntity* part) {
    return OdDbAttributeDefinition::cast(part).isNull();
  });
  for (const OdDbObjectIteratorPtr attributes = reference.attributeIterator(); !attributes->done();
       attributes->step()) {
    const OdDbEntityPtr attribute = OdDbEntity::cast(attributes->entity().get());
    if (!attribute.isNull())
      appendCurves(curves, attribute.get(), depth + 1);
  }
  return true;
}

// Tries one class after another and returns at the first that fits. A cast also accepts derived
// classes, so an attribute is handled as the text it derives from. The explode stands last because
// it would otherwise take over kinds that have an exact conversion.
bool appendCurves(OdGeCurve3dList& curves, const OdDbEntity* entity, int depth) {
  // The entity given by the caller has depth 0 and pieces down to depth 32 are converted; at 33
  // the branch ends quietly and the curves found so far stay in the list.
  if (!entity || depth > kMaxNesting)
    return false;
  if (const OdDbLinePtr line = OdDbLine::cast(entity); !line.isNull()) {
    appendSegment(curves, line->startPoint(), line->endPoint());
    return true;
  }
  if (const OdDbArcPtr arc = OdDbArc::cast(entity); !arc.isNull()) {
    curves.push_back(std::make_shared<OdGeCircArc3d>(arc->center(), arc->normal(),
                                                     xAxisOfPlane(arc->normal()), arc->radius(),
                                                     arc->startAngle(), arc->endAngle()));
    return true;
  }
  if (const OdDbCirclePtr circle = OdDbCircle::cast(entity); !circle.isNull()) {
    curves.push_back(std::make_shared<OdGeCircArc3d>(circle->center(), circle->normal(),
                                                     xAxisOfPlane(circle->normal()),
                                                     circle->radius(), 0.0, kTwoPi));
    return true;
  }
  if (const OdDbEllipsePtr ellipse = OdDbEllipse::cast(entity); !ellipse.isNull()) {
    // The preset range is the whole ellipse and stands unless the two calls below overwrite it.
    double start = 0.0;
    double end = kTwoPi;
    ellipse->getStartParam(start);
    ellipse->getEndParam(end);
    const OdGeVector3d major = ellipse->majorAxis();
    const OdGeVector3d minor = ellipse->minorAxis();
    // The axis vectors are passed at full length and their lengths again as the radii, so both
    // describe the same ellipse.
    curves.push_back(std::make_shared<OdGeEllipArc3d>(ellipse->center(), major, minor,
                                                      major.length(), minor.length(), start, end));
    return true;
  }
  if (const OdDbSplinePtr spline = OdDbSpline::cast(entity); !spline.isNull()) {
    int degree = 0;
    bool rational = false;
    bool closed = false;
    bool periodic = false;
    OdGePoint3dArray points;
    OdGeKnotVector knots(kKnotTolerance);
    OdGeDoubleArray weights;
    double pointTolerance = 0.0;
    spline->getNurbsData(degree, rational, closed, periodic, points, knots, weights,
                         pointTolerance);
    // Set again after the call has filled the vector, so that the curve is built with this
    // tolerance whatever came with the data.
    knots.setTolerance(kKnotTolerance);
    // Weights go along just for a rational spline; an empty list marks the curve as non-rational.
    curves.push_back(std::make_shared<OdGeNurbCurve3d>(
        degree, knots, points, rational ? weights : OdGeDoubleArray(), periodic));
    return true;
  }
  if (const OdDbTextPtr text = OdDbText::cast(entity); !text.isNull())
    return appendTextBox(curves, *text);
  if (const OdDbMTextPtr text = OdDbMText::cast(entity); !text.isNull())
    return appendMTextBox(curves, *text);
  if (const OdDbPolylinePtr polyline = OdDbPolyline::cast(entity); !polyline.isNull())
    return appendLwPolyline(curves, *polyline);
  if (const OdDb2dPolylinePtr polyline = OdDb2dPolyline::cast(entity); !polyline.isNull())
    return append2dPolyline(curves, *polyline);
  if (const OdDbViewportPtr viewport = OdDbViewport::cast(entity); !viewport.isNull()) {
    // The rectangle is laid at z 0 in world X and Y, whatever the z of the centre point.
    const OdGePoint3d center = viewport->centerPoint();
    const double halfWidth = viewport->width() / 2.0;
    const double halfHeight = viewport->height() / 2.0;
    const OdGePoint3d corners[4] = {OdGePoint3d(center.x - halfWidth, center.y - halfHeight, 0.0),
                                    OdGePoint3d(center.x + halfWidth, center.y - halfHeight, 0.0),
                                    OdGePoint3d(center.x + halfWidth, center.y + halfHeight, 0.0),
                                    OdGePoint3d(center.x - halfWidth, center.y + halfHeight, 0.0)};
    appendOutline(curves, corners, 4);
    return true;
  }
  if (const OdDbRasterImagePtr image = OdDbRasterImage::cast(entity); !image.isNull())
    return appendImageOutline(curves, *image);
  if (const OdDbFcfPtr frame = OdDbFcf::cast(entity); !frame.isNull()) {
    OdGePoint3dArray corners;
    frame->getBoundingPoints(corners);
    // A frame that lays out to nothing is left to the converters below.
    if (!corners.isEmpty()) {
      appendOutline(curves, corners.asArrayPtr(), int(corners.length()));
      return true;
    }
  }
  if (const OdDbFacePtr face = OdDbFace::cast(entity); !face.isNull()) {
    OdGePoint3d corners[4];
    // Four corners are taken in every case, so a triangular face whose last two corners coincide
    // contributes one zero-length side.
    for (OdUInt16 i = 0; i < 4; ++i)
      face->getVertexAt(i, corners[i]);
    appendOutline(curves, corners, 4);
    return true;
  }
  if (const OdDbOle2FramePtr frame = OdDbOle2Frame::cast(entity); !frame.isNull()) {
    OdRectangle3d rectangle;
    frame->getCornerPoints(rectangle);
    // Listed around the rectangle, not in reading order, because appendOutline joins neighbours in
    // the list.
    const OdGePoint3d corners[4] = {rectangle.upLeft, rectangle.upRight, rectangle.lowRight,
                                    rectangle.lowLeft};
    appendOutline(curves, corners, 4);
    return true;
  }
  if (const OdDbBlockReferencePtr reference = OdDbBlockReference::cast(entity); !reference.isNull())
    return appendBlockReference(curves, *reference, depth);
  return appendExploded(curves, entity, depth, [](const OdDbEntity*) { return true; });
}

} // namespace

// Counts curves instead of using the result of appendCurves, which is true even for a block
// reference whose pieces gave nothing. Curves already in the list are kept.
bool oddbEntityToCurves(OdGeCurve3dList& curves, const OdDbEntity* entity) {
  const std::size_t before = curves.size();
  appendCurves(curves, entity, 0);
  return curves.size() > before;
}

// Drops z without projecting onto a particular plane, so the curve has to be in plane coordinates
// beforehand. The casts rely on the reported type matching the class.
std::unique_ptr<OdGeCurve2d> oddbCurve3dTo2d(const OdGeCurve3d& curve) {
  switch (curve.type()) {
  case kCircArc3d: {
    const auto& arc = static_cast<const OdGeCircArc3d&>(curve);
    const OdGePoint3d center = arc.center();
    const OdGeVector3d reference = arc.refVec();
    return std::make_unique<OdGeCircArc2d>(OdGePoint2d(center.x, center.y), arc.radius(),
                                           arc.startAng(), arc.endAng(),
                                           OdGeVector2d(reference.x, reference.y).normal(),
                                           arc.normal().dotProduct(OdGeVector3d::kZAxis) < 0.0);
  }
  case kEllipArc3d: {
    const auto& arc = static_cast<const OdGeEllipArc3d&>(curve);
    const OdGePoint3d center = arc.center();
    const OdGeVector3d major = arc.majorAxis();
    const OdGeVector3d minor = arc.minorAxis();
    return std::make_unique<OdGeEllipArc2d>(OdGePoint2d(center.x, center.y),
                                            OdGeVector2d(major.x, major.y),
                                            OdGeVector2d(minor.x, minor.y), arc.majorRadius(),
                                            arc.minorRadius(), arc.startAng(), arc.endAng());
  }
  case kLineSeg3d: {
    const auto& line = static_cast<const OdGeLineSeg3d&>(curve);
    const OdGePoint3d start = line.startPoint();
    const OdGePoint3d end = line.endPoint();
    return std::make_unique<OdGeLineSeg2d>(OdGePoint2d(start.x, start.y),
                                           OdGePoint2d(end.x, end.y));
  }
  case kNurbCurve3d: {
    const auto& spline = static_cast<const OdGeNurbCurve3d&>(curve);
    int degree = 0;
    bool rational = false;
    bool periodic = false;
    OdGeKnotVector knots(kKnotTolerance);
    OdGePoint3dArray points;
    OdGeDoubleArray weights;
    spline.getDefinitionData(degree, rational, periodic, knots, points, weights);
    knots.setTolerance(kKnotTolerance);
    OdGePoint2dArray flat;
    // Dropping z from the control points drops it from the whole curve, since a spline follows its
    // control points under such a projection. Degree, knots and weights carry over unchanged.
    for (const OdGePoint3d& point : points)
      flat.append(OdGePoint2d(point.x, point.y));
    return std::make_unique<OdGeNurbCurve2d>(degree, knots, flat,
                                             rational ? weights : OdGeDoubleArray(), periodic);
  }
  default:
    return nullptr;
  }
}

// Chains the two conversions: entity to 3D curves, each curve into plane axes, then to a 2D edge.
// Edges keep the order of the curves; they are not sorted or joined into a closed loop here.
OdGeCurve2dList oddbEntityToHatchEdges(const OdDbEntity* entity, const OdGePlane& plane) {
  OdGeCurve2dList edges;
  OdGeCurve3dList curves;
  if (!oddbEntityToCurves(curves, entity))
    return edges;
  // Built from the normal alone, so the plane's distance from the origin plays no part; it would
  // show up just in z, which is dropped.
  const OdGeMatrix3d toPlane = OdGeMatrix3d::worldToPlane(plane.normal());
  for (const std::shared_ptr<OdGeCurve3d>& source : curves) {
    std::shared_ptr<OdGeCurve3d> curve = source;
    // Any matrix can act on an ellipse, not on a circle.
    if (curve->type() == kCircArc3d)
      curve = std::make_shared<OdGeEllipArc3d>(static_cast<const OdGeCircArc3d&>(*curve));
    curve->transformBy(toPlane);
    if (curve->type() == kEllipArc3d) {
      auto& ellipse = static_cast<OdGeEllipArc3d&>(*curve);
      // A general transform may leave the axes skewed. They are made perpendicular before the
      // circle test, so that the radii compared are the principal ones.
      ellipse.makeAxesPerpendicular();
      if (ellipse.isCircular()) {
        const OdGeVector3d major = ellipse.majorAxis();
        // The normal is rebuilt from the axes in the order major, minor, so the direction of
        // travel is kept and decides the clockwise flag of the 2D arc.
        curve = std::make_shared<OdGeCircArc3d>(
            ellipse.center(), major.crossProduct(ellipse.minorAxis()), major, ellipse.majorRadius(),
            ellipse.startAng(), ellipse.endAng());
      }
    }
    // A curve kind without a 2D counterpart gives null and is left out, while the others still
    // become edges.
    if (std::unique_ptr<OdGeCurve2d> edge = oddbCurve3dTo2d(*curve))
      edges.push_back(std::move(edge));
  }
  return edges;
}

// Works on the stored 2D vertices with no plane involved. Fewer than two vertices give no edges,
// which also keeps count - 1 from wrapping.
OdGeCurve2dList oddbHatchPolylineEdges(OdGeSegmentChain2d& chain) {
  OdGeCurve2dList edges;
  const OdGePoint2dArray& vertices = chain.vertices();
  const OdGeDoubleArray& bulges = chain.bulges();
  const OdUInt32 count = vertices.length();
  if (count < 2)
    return edges;
  const OdUInt32 segments = chain.isClosed() ? count : count - 1;
  for (OdUInt32 i = 0; i < segments; ++i) {
    const OdGePoint2d& start = vertices[i];
    const OdGePoint2d& end = vertices[(i + 1) % count];
    const double bulge = i < bulges.length() ? bulges[i] : 0.0;
    // Equal end points become a zero-length line even with a bulge, because no circle can be
    // derived from them. The edge count therefore matches the segment count: four for a closed
    // chain of four vertices, three for an open one.
    if (std::fabs(bulge) < kBulgeTolerance || start == end)
      edges.push_back(std::make_unique<OdGeLineSeg2d>(start, end));
    else
      edges.push_back(std::make_unique<OdGeCircArc2d>(start, end, bulge));
  }
  return edges;
}
