// The source-curve records of procedural surfaces and the preparation of the curves they keep.
#include "database/entities/solids/OdDbSurfaceCurves.h"

#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/values/OdBinaryData.h"
#include "database/core/values/OdDbFiler.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/curves/OdDbCurvesImpl.h"
#include "database/entities/curves/OdDbHelix.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/solids/OdDbAcisStream.h"
#include "database/entities/solids/OdDbModelerGeometry.h"
#include "database/entities/solids/OdDbModelerGeometryImpl.h"
#include "database/entities/solids/OdModelerGeometryOnDemand.h"
#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/nurbs/OdGeKnotVector.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/text/OdFormatDouble.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <string_view>

namespace {

// A helix is not looked up in the table of fixed types: writing and creating both test for this
// code before they search it.
constexpr OdInt32 kHelixCode = 501;
// Coordinates and lengths read from a stream are limited to this magnitude, so an infinite value
// becomes 1e100.
constexpr double kClamp = 1e100;
// Polyline fields smaller than this are left out of the record and their flag stays clear.
constexpr double kZeroTol = 1e-10;
// The most bytes put in one binary group, which are 254 hexadecimal digits in a text DXF.
constexpr OdUInt32 kChunkBytes = 127;

// The core classes with a fixed DWG object type: the code and the C++ name.
struct FixedType {
  OdInt32 code;
  std::u16string_view className;
};
// The list is expanded from the shared class definitions, so it follows them without a second
// table to maintain. The empty u prefix makes the stringized name a UTF-16 literal.
constexpr FixedType kFixedTypes[] = {
#define ODDB_CORE_CLASS(TypeCode, ClassName, DxfName, ParentClass, DwgVersion, MaintRelease,       \
                        ProxyFlags, CustomFlags)                                                   \
  {TypeCode, u"" #ClassName},
#include "database/core/scheme/CoreClasses.def"
};

// The registered name of a core class: "Ac" and the C++ name without its "Od".
OdString registeredName(std::u16string_view className) {
  // The view is copied to a string first because c_str promises the terminator that a view does
  // not.
  return OdString(u"Ac") + OdString(std::u16string(className.substr(2)).c_str());
}

double clamped(double value) {
  return std::clamp(value, -kClamp, kClamp);
}

OdGePoint3d readPoint(OdDbDwgFiler* filer) {
  const OdGePoint3d point = filer->readPoint3d();
  return OdGePoint3d(clamped(point.x), clamped(point.y), clamped(point.z));
}

OdGeVector3d readVector(OdDbDwgFiler* filer) {
  const OdGeVector3d vector = filer->readVector3d();
  return OdGeVector3d(clamped(vector.x), clamped(vector.y), clamped(vector.z));
}

// The limits themselves count as nonzero, so exactly 1e-10 is still written.
bool isZero(double value) {
  return value > -kZeroTol && value < kZeroTol;
}

// Lightweight-polyline flags of the field block.
enum : OdInt16 {
  // These values are stored in files and must not change. A closed polyline with bulges and
  // nothing else has 512 + 16 = 528.
  kHasNormal = 1,
  kHasThickness = 2,
  kHasConstantWidth = 4,
  kHasElevation = 8,
  kHasBulges = 16,
  kHasWidths = 32,
  kPlinegen = 256,
  kClosed = 512,
};

// Writes the flags, the fields they announce, the counts and then the arrays. The reader has
// nothing but the flags to tell which fields follow, so both functions must keep the same order.
// The filer has to be an OdDwgStream, since the points need its raw doubles.
void writePolylineFields(OdDbDwgFiler* filer, const OdDbPolyline* polyline) {
  const double width = polyline->getConstantWidth();
  const double elevation = polyline->elevation();
  const double thickness = polyline->thickness();
  const OdGeVector3d normal = polyline->normal();
  OdInt16 flags = 0;
  if (!isZero(width))
    flags |= kHasConstantWidth;
  if (!isZero(elevation))
    flags |= kHasElevation;
  if (!isZero(thickness))
    flags |= kHasThickness;
  if (normal != OdGeVector3d::kZAxis)
    flags |= kHasNormal;
  const bool bulges = polyline->hasBulges();
  const bool widths = polyline->hasWidth();
  if (bulges)
    flags |= kHasBulges;
  if (widths)
    flags |= kHasWidths;
  if (polyline->isClosed())
    flags |= kClosed;
  if (polyline->hasPlinegen())
    flags |= kPlinegen;
  filer->writeInt16(flags);
  if (flags & kHasConstantWidth)
    filer->writeDouble(width);
  if (flags & kHasElevation)
    filer->writeDouble(elevation);
  if (flags & kHasThickness)
    filer->writeDouble(thickness);
  if (flags & kHasNormal)
    filer->writeVector3d(normal);
  const OdUInt32 count = polyline->numVerts();
  filer->writeInt32(OdInt32(count));
  // The vertex count is repeated for each optional array, and all counts come before the first
  // point.
  if (bulges)
    filer->writeInt32(OdInt32(count));
  if (widths)
    filer->writeInt32(OdInt32(count));
  auto* stream = static_cast<OdDwgStream*>(filer);
  for (OdUInt32 i = 0; i < count; ++i) {
    OdGePoint2d point;
    polyline->getPointAt(i, point);
    stream->writeRawDouble(point.x);
    stream->writeRawDouble(point.y);
  }
  if (bulges)
    for (OdUInt32 i = 0; i < count; ++i)
      filer->writeDouble(polyline->getBulgeAt(i));
  if (widths)
    for (OdUInt32 i = 0; i < count; ++i) {
      double start = 0.0;
      double end = 0.0;
      polyline->getWidthsAt(i, start, end);
      filer->writeDouble(start);
      filer->writeDouble(end);
    }
}

// Mirrors writePolylineFields field by field. Every count is checked against the remaining data
// before the loops run, so a false one cannot start a huge read.
void readPolylineFields(OdDwgStream* stream, OdDbPolyline* polyline) {
  const OdInt16 flags = stream->readInt16();
  if (flags & kHasConstantWidth)
    polyline->setConstantWidth(clamped(stream->readDouble()));
  if (flags & kHasElevation)
    polyline->setElevation(clamped(stream->readDouble()));
  if (flags & kHasThickness)
    polyline->setThickness(clamped(stream->readDouble()));
  if (flags & kHasNormal)
    polyline->setNormal(readVector(stream));
  // Each vertex takes two raw doubles; each bulge and width pair at least two bits.
  const OdUInt32 count = stream->checkedCount(stream->readInt32(), 128);
  const OdUInt32 bulgeCount = (flags & kHasBulges) ? stream->checkedCount(stream->readInt32()) : 0;
  const OdUInt32 widthCount = (flags & kHasWidths) ? stream->checkedCount(stream->readInt32()) : 0;
  polyline->setClosed((flags & kClosed) != 0);
  polyline->setPlinegen((flags & kPlinegen) != 0);
  for (OdUInt32 i = 0; i < count; ++i) {
    const double x = clamped(stream->readRawDouble());
    const double y = clamped(stream->readRawDouble());
    // Vertices are added with bulge 0 first, because their bulges and widths come later in the
    // stream.
    polyline->addVertexAt(i, OdGePoint2d(x, y), 0.0, -1.0, -1.0);
  }
  // Surplus entries are read and dropped, since skipping them would leave the stream in the wrong
  // place for the widths. Five bulges for four vertices read five and set four.
  for (OdUInt32 i = 0; i < bulgeCount; ++i) {
    const double bulge = stream->readDouble();
    if (i < count)
      polyline->setBulgeAt(i, bulge);
  }
  for (OdUInt32 i = 0; i < widthCount; ++i) {
    const double start = stream->readDouble();
    const double end = stream->readDouble();
    if (i < count)
      polyline->setWidthsAt(i, start, end);
  }
}

// The layout depends on the code alone, and readFields must match it case by case. The code has to
// be the one oddbSurfaceCurveTypeCode gives for this entity, because the casts are used without a
// null test. A code without a case writes nothing, which leaves an empty block.
void writeFields(OdDwgStream* stream, const OdDbEntity* entity, OdInt32 code) {
  switch (code) {
  case 17: {
    const OdDbArcPtr arc = OdDbArc::cast(entity);
    stream->writePoint3d(arc->center());
    stream->writeDouble(arc->radius());
    stream->writeVector3d(arc->normal());
    stream->writeDouble(arc->startAngle());
    stream->writeDouble(arc->endAngle());
    break;
  }
  case 18: {
    const OdDbCirclePtr circle = OdDbCircle::cast(entity);
    stream->writePoint3d(circle->center());
    stream->writeDouble(circle->radius());
    stream->writeVector3d(circle->normal());
    break;
  }
  case 19: {
    const OdDbLinePtr line = OdDbLine::cast(entity);
    stream->writePoint3d(line->startPoint());
    stream->writePoint3d(line->endPoint());
    stream->writeVector3d(line->normal());
    break;
  }
  case 35: {
    const OdDbEllipsePtr ellipse = OdDbEllipse::cast(entity);
    OdGePoint3d center;
    OdGeVector3d normal;
    OdGeVector3d majorAxis;
    double ratio = 0.0;
    double start = 0.0;
    double end = 0.0;
    ellipse->get(center, normal, majorAxis, ratio, start, end);
    stream->writePoint3d(center);
    stream->writeVector3d(normal);
    stream->writeVector3d(majorAxis);
    stream->writeDouble(ratio);
    stream->writeDouble(start);
    stream->writeDouble(end);
    break;
  }
  // Splines and helixes write themselves with their own DWG routines, here into the small stream
  // of the record instead of the file.
  case 36:
    OdDbSplineImpl::getImpl(OdDbSpline::cast(entity).get())->writeDwg(stream);
    break;
  case 77:
    writePolylineFields(stream, OdDbPolyline::cast(entity).get());
    break;
  case kHelixCode:
    OdDbHelixImpl::getImpl(OdDbHelix::cast(entity).get())->writeDwg(stream);
    break;
  default:
    break;
  }
}

// The entity must have been created for the same code, as the casts are not tested. Positions,
// directions and radii go through the clamp on their way in.
void readFields(OdDwgStream* stream, OdDbEntity* entity, OdInt32 code) {
  switch (code) {
  case 17: {
    const OdDbArcPtr arc = OdDbArc::cast(entity);
    arc->setCenter(readPoint(stream));
    arc->setRadius(clamped(stream->readDouble()));
    arc->setNormal(readVector(stream));
    arc->setStartAngle(stream->readDouble());
    arc->setEndAngle(stream->readDouble());
    break;
  }
  case 18: {
    const OdDbCirclePtr circle = OdDbCircle::cast(entity);
    circle->setCenter(readPoint(stream));
    circle->setRadius(clamped(stream->readDouble()));
    circle->setNormal(readVector(stream));
    break;
  }
  case 19: {
    const OdDbLinePtr line = OdDbLine::cast(entity);
    line->setStartPoint(readPoint(stream));
    line->setEndPoint(readPoint(stream));
    line->setNormal(readVector(stream));
    break;
  }
  case 35: {
    const OdDbEllipsePtr ellipse = OdDbEllipse::cast(entity);
    const OdGePoint3d center = readPoint(stream);
    const OdGeVector3d normal = readVector(stream);
    const OdGeVector3d majorAxis = readVector(stream);
    const double ratio = stream->readDouble();
    const double start = stream->readDouble();
    const double end = stream->readDouble();
    // The ellipse takes its six values in one call, so they are all read beforehand.
    ellipse->set(center, normal, majorAxis, ratio, start, end);
    break;
  }
  case 36:
    OdDbSplineImpl::getImpl(OdDbSpline::cast(entity).get())->readDwg(stream);
    break;
  case 77:
    readPolylineFields(stream, OdDbPolyline::cast(entity).get());
    break;
  case kHelixCode:
    OdDbHelixImpl::getImpl(OdDbHelix::cast(entity).get())->readDwg(stream);
    break;
  default:
    break;
  }
}

// The body of a region, 3D solid or body; null for any other entity.
OdModelerGeometry* bodyOf(const OdDbEntity* entity) {
  // The type is tested before the implementation is fetched, because the accessor is meant for
  // modeler entities. The result is a plain pointer that the callers pass on and do not release.
  if (!dynamic_cast<const OdDbModelerEntity*>(entity))
    return nullptr;
  return OdDbModelerGeometryImpl::getImpl(entity)->modelerGeometry();
}

// Null when drawing the body throws or its segments do not join into one run. The record then
// loads as no curve, without an error.
OdDbEntityPtr polylineFromBody(OdModelerGeometry* body, OdInt32 code) {
  OdDbEntityPtr entity;
  oddbPolylineFromAcis(body, code, entity);
  if (entity.isNull())
    return OdDbEntityPtr();
  return entity;
}

// The wire body of a 3D polyline (code 16); null for code 15 and when none can be made.
OdModelerGeometryPtr wireBodyOf(const OdDbEntity* entity, OdInt32 code) {
  const OdDb3dPolylinePtr polyline = OdDb3dPolyline::cast(entity);
  // A null result is not an error for the writers: they still put out the ACIS part of the record,
  // with no body in it.
  if (code != 16 || polyline.isNull())
    return OdModelerGeometryPtr();
  const OdModelerGeometryPtr body = OdModelerGeometryOnDemand::createForOwner(nullptr);
  if (body.isNull() || oddbAcisFromPolyline3d(polyline.get(), body.get()) != eOk)
    return OdModelerGeometryPtr();
  return body;
}

// A region, 3D solid or body for the code, holding the body.
OdDbEntityPtr modelerEntityOf(OdInt32 code, OdModelerGeometry* body) {
  // The entity is created even without a body, so the record keeps its type and merely comes back
  // empty.
  const OdDbEntityPtr entity = oddbSurfaceCurveCreate(code);
  if (body)
    OdDbModelerGeometryImpl::getImpl(entity.get())->setModelerGeometry(body);
  return entity;
}

// Fixed notation with 17 decimals, as the SAT of wire bodies is written.
std::string fixed(double value) {
  // Large enough for any finite double: a sign, 309 digits, the point, 17 decimals and the
  // terminator take 329 bytes.
  char buffer[512];
  odrxFormatDoubleToBuffer(buffer, sizeof(buffer), value, 'f', 17);
  return buffer;
}

std::string coordinates(const OdGePoint3d& point) {
  return fixed(point.x) + " " + fixed(point.y) + " " + fixed(point.z);
}

std::string coordinates(const OdGeVector3d& vector) {
  return fixed(vector.x) + " " + fixed(vector.y) + " " + fixed(vector.z);
}

std::string number(OdInt32 value) {
  return std::to_string(value);
}

// The positions of the polyline's vertices of the type, in order.
OdGePoint3dArray verticesOfType(const OdDb3dPolyline* polyline, OdInt32 type) {
  // The callers ask for type 0 to get the vertices of a plain polyline and for type 1 to get the
  // control vertices of a spline one.
  OdGePoint3dArray points;
  for (OdDbObjectIteratorPtr vertices = polyline->vertexIterator(); !vertices->done();
       vertices->step()) {
    const OdDb3dPolylineVertexPtr vertex = OdDb3dPolylineVertex::cast(vertices->entity().get());
    if (!vertex.isNull() && vertex->vertexType() == type)
      points.append(vertex->position());
  }
  return points;
}

// Builds a wire body with a single edge on a spline curve. The eleven records numbered 0 to 10 are
// fixed, and the coedge names itself as next and previous because the wire has no other. There
// must be more points than the degree, since the knot count and the two end points rely on it.
std::string splineSat(const OdGePoint3dArray& points, int degree) {
  const OdInt32 count = OdInt32(points.length());
  // Distinct knots, not the full vector. Five points of degree 2 give 5 - 2 + 1 = 4 knots, with
  // the values 0 to 3.
  const OdInt32 knots = count - degree + 1;
  std::string text = "400 11 1 0 \n33 Rave Dezuza Vizidivi ACIS Builder 12 ACIS 4.00 NT 24 Thu Sep "
                     "27 15:01:47 2007 \n1 9.9999999999999995e-007 1e-010 \n-0 body $-1 $1 $-1 "
                     "$-1 #\n-1 lump $-1 $-1 $2 $0 #\n-2 shell $-1 $-1 $-1 $-1 $3 $1 #\n-3 wire "
                     "$-1 $-1 $4 $2 $-1 out #\n-4 coedge $-1 $4 $4 $-1 $5 forward $3 $-1 #\n-5 "
                     "edge $-1 $6 $7 $4 $8 forward #\n-6 vertex $-1 $5 $9 #\n-7 vertex $-1 $5 "
                     "$10 #\n-8 intcurve-curve $-1 forward { exactcur nubs ";
  text += number(degree) + " open " + number(knots) + " \n";
  // Knots go out as pairs of value and multiplicity, the two ends with the degree as multiplicity
  // so that the curve is clamped. Five points of degree 2 give 0 2 1 1 2 1 3 2.
  text += "0 " + number(degree);
  for (OdInt32 k = 1; k <= knots - 2; ++k)
    text += " " + number(k) + " 1";
  text += " " + number(knots - 1) + " " + number(degree) + "\n";
  for (const OdGePoint3d& point : points)
    text += coordinates(point) + "\n";
  text += "0 \nnull_surface \nnull_surface \nnullbs \nnullbs \nI I \n0 \n";
  if (degree == 3)
    text += "0\n";
  // The interior knots are listed once more behind their count: 2 1 2 for the same five points.
  text += number(knots - 2) + " ";
  for (OdInt32 k = 1; k <= knots - 2; ++k)
    text += number(k) + " ";
  text += "\n";
  if (degree == 2)
    text += "0\n";
  text += "\nF 1 F 0 } I I #\n-9 point $-1 " + coordinates(points[0]) + " #\n-10 point $-1 " +
          coordinates(points[points.length() - 1]) + " #\nEnd-of-ACIS-data #\n";
  return text;
}

// Builds a wire body with one straight edge per pair of neighbouring points; at least two points
// are needed. Each segment takes five records in the order point, vertex, edge, coedge and curve,
// so the references below are plain offsets within and between these blocks.
std::string straightSat(const OdGePoint3dArray& points) {
  const OdInt32 count = OdInt32(points.length());
  // Four records at the head, five for each of the count - 1 segments and two for the last point
  // make 5 * count + 1. Three points give 16 records, numbered 0 to 15.
  std::string text = "400 " + number(5 * count + 1) +
                     " 1 0 \n33 Rave Dezuza Vizidivi ACIS Builder 12 ACIS 4.00 NT 24 Thu Sep 27 "
                     "10:12:43 2007 \n1 9.9999999999999995e-007 1e-010 \n-0 body $-1 $1 $-1 $-1 "
                     "#\n-1 lump $-1 $-1 $2 $0 #\n-2 shell $-1 $-1 $-1 $-1 $3 $1 #\n-3 wire $-1 "
                     "$-1 $7 $2 $-1 out #\n";
  for (OdInt32 i = 0; i + 1 < count; ++i) {
    // The blocks start after the records body, lump, shell and wire. The wire refers to record 7,
    // which is the coedge of the first block: 4 + 3.
    const OdInt32 c = 4 + 5 * i;
    // The neighbouring coedges lie five records away, at c + 3 + 5 and c + 3 - 5. At either end of
    // the wire the coedge names itself.
    const OdInt32 next = i + 2 < count ? c + 8 : c + 3;
    const OdInt32 previous = i > 0 ? c - 2 : c + 3;
    text += "-" + number(c) + " point $-1 " + coordinates(points[i]) + " #\n";
    text += "-" + number(c + 1) + " vertex $-1 $" + number(c + 2) + " $" + number(c) + " #\n";
    // The edge starts at its own block's vertex and ends at c + 6, the vertex of the next block,
    // so neighbouring segments share that vertex.
    text += "-" + number(c + 2) + " edge $-1 $" + number(c + 1) + " $" + number(c + 6) + " $" +
            number(c + 3) + " $" + number(c + 4) + " forward #\n";
    text += "-" + number(c + 3) + " coedge $-1 $" + number(next) + " $" + number(previous) +
            " $-1 $" + number(c + 2) + " forward $3 $-1 #\n";
    text += "-" + number(c + 4) + " straight-curve $-1 " + coordinates(points[i]) + " " +
            coordinates(points[i + 1] - points[i]) + " I I #\n";
  }
  // The last point has no segment of its own, so only its point and vertex follow. Its vertex
  // refers to the edge of the block before, at c - 5 + 2.
  const OdInt32 c = 4 + 5 * (count - 1);
  text += "-" + number(c) + " point $-1 " + coordinates(points[count - 1]) + " #\n";
  text += "-" + number(c + 1) + " vertex $-1 $" + number(c - 3) + " $" + number(c) + " #\n";
  text += "End-of-ACIS-data #\n";
  return text;
}

// For these codes an ACIS body follows the code, in place of a bit count and field bytes. Both
// readers branch on this, and the writers test the same ranges.
bool isAcisCode(OdInt32 code) {
  return code == 15 || code == 16 || (code >= 37 && code <= 39);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Wire bodies back to curves

namespace {

// End points closer than this count as one when segments are chained, checked for gaps or tested
// for closure.
const OdGeTol kChainTol(1e-8, 1e-8);

} // namespace

void PolylineFromSATBuilder::Segments::polylineProc(OdInt32 numPoints,
                                                    const OdGePoint3d* vertexList,
                                                    const OdGeVector3d* /*normal*/,
                                                    const OdGeVector3d* /*extrusion*/,
                                                    OdGsMarker /*baseSubEntMarker*/) {
  // A run of n points becomes n - 1 separate lines; fewer than two points add nothing.
  for (OdInt32 i = 0; i + 1 < numPoints; ++i) {
    m_segments.push_back(std::make_unique<OdGeLineSeg3d>(vertexList[i], vertexList[i + 1]));
    ++m_lines;
  }
}

void PolylineFromSATBuilder::Segments::ellipArcProc(const OdGeEllipArc3d& ellipArc,
                                                    const OdGePoint3d* /*endPointOverrides*/,
                                                    OdGiArcType /*arcType*/,
                                                    const OdGeVector3d* /*extrusion*/) {
  // The arc is copied, because the argument is only on loan for the duration of the call.
  m_segments.push_back(std::make_unique<OdGeEllipArc3d>(ellipArc));
  ++m_arcs;
}

void PolylineFromSATBuilder::Segments::nurbsProc(const OdGeNurbCurve3d& nurbsCurve) {
  m_segments.push_back(std::make_unique<OdGeNurbCurve3d>(nurbsCurve));
  // A nonzero count later makes the result a spline instead of a polyline.
  ++m_nurbs;
}

// Directs the vectorizer's output into m_output, so drawing a body calls the procedures above and
// leaves its curves there as segments.
PolylineFromSATBuilder::PolylineFromSATBuilder() {
  setContext(&m_context);
  output().setDestGeometry(m_output);
  m_output.setDrawContext(&conveyorContext());
}

namespace {

// The status is not passed on: a curve without a start point yields the default point.
OdGePoint3d startOf(const OdGeCurve3d& curve) {
  OdGePoint3d point;
  curve.hasStartPoint(point);
  return point;
}

OdGePoint3d endOf(const OdGeCurve3d& curve) {
  OdGePoint3d point;
  curve.hasEndPoint(point);
  return point;
}

} // namespace

// Puts the segments in head-to-tail order, since a body may draw its edges in any order and
// direction. The chain grows from the first segment at both ends, and a segment that runs the
// wrong way is reversed in place. Whatever cannot be joined is placed behind the chain, where
// segmentsContiguous will notice the gap.
void PolylineFromSATBuilder::chainSegments() {
  auto& segments = m_output.m_segments;
  if (segments.size() < 2)
    return;
  std::deque<std::unique_ptr<OdGeCurve3d>> chain;
  chain.push_back(std::move(segments.front()));
  std::vector<std::unique_ptr<OdGeCurve3d>> rest;
  for (std::size_t i = 1; i < segments.size(); ++i)
    rest.push_back(std::move(segments[i]));
  // One segment is joined per pass at most. The vector keeps its size although its pointers have
  // been moved out, so it still bounds the passes.
  for (std::size_t step = 1; step < segments.size() && !rest.empty(); ++step) {
    // Taken anew in each pass, as the last one may have changed either end of the chain.
    const OdGePoint3d chainStart = startOf(*chain.front());
    const OdGePoint3d chainEnd = endOf(*chain.back());
    for (auto it = rest.begin(); it != rest.end(); ++it) {
      OdGeCurve3d& candidate = **it;
      const OdGePoint3d start = startOf(candidate);
      const OdGePoint3d end = endOf(candidate);
      int place = 0;
      // The tail is tried before the head. With a chain from 0 to 1, a segment from 2 to 1 meets
      // the tail with its end, so it is reversed and appended.
      if (start.isEqualTo(chainEnd, kChainTol)) {
        place = 1;
      } else if (end.isEqualTo(chainEnd, kChainTol)) {
        candidate.reverseParam();
        place = 1;
      } else if (end.isEqualTo(chainStart, kChainTol)) {
        place = 2;
      } else if (start.isEqualTo(chainStart, kChainTol)) {
        candidate.reverseParam();
        place = 2;
      }
      if (place == 0)
        continue;
      if (place == 1)
        chain.push_back(std::move(*it));
      else
        chain.push_front(std::move(*it));
      // Erasing invalidates the iterator, so the search starts over with the next pass.
      rest.erase(it);
      break;
    }
  }
  segments.clear();
  for (auto& segment : chain)
    segments.push_back(std::move(segment));
  for (auto& segment : rest)
    segments.push_back(std::move(segment));
}

// Expects chainSegments to have run. No segment or a single one counts as contiguous.
bool PolylineFromSATBuilder::segmentsContiguous() const {
  const auto& segments = m_output.m_segments;
  for (std::size_t i = 1; i < segments.size(); ++i)
    if (!endOf(*segments[i - 1]).isEqualTo(startOf(*segments[i]), kChainTol))
      return false;
  return true;
}

// A single segment that ends where it starts, such as a full circle, is closed as well.
bool PolylineFromSATBuilder::chainClosed() const {
  const auto& segments = m_output.m_segments;
  return !segments.empty() &&
         startOf(*segments.front()).isEqualTo(endOf(*segments.back()), kChainTol);
}

// Adds the start of each line, and the end of the last one, because neighbouring lines share their
// joint. Two lines give three vertices.
void PolylineFromSATBuilder::fillPolyline3d(OdDb3dPolyline* polyline) const {
  const auto& segments = m_output.m_segments;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (segments[i]->type() != kLineSeg3d)
      continue;
    const auto append = [&](const OdGePoint3d& point) {
      const OdDb3dPolylineVertexPtr vertex = OdDb3dPolylineVertex::createObject();
      vertex->setPosition(point);
      polyline->appendVertex(vertex.get());
    };
    append(startOf(*segments[i]));
    if (i + 1 == segments.size())
      append(endOf(*segments[i]));
  }
  if (chainClosed())
    polyline->makeClosed();
}

// Finds the plane of the chained segments, turns their ends into plane coordinates and adds one
// vertex per segment with its bulge, followed by the end of the last. The segments must be chained
// first, as only start points are taken along the way.
void PolylineFromSATBuilder::fillPolyline(OdDbPolyline* polyline) const {
  const auto& segments = m_output.m_segments;
  if (segments.empty())
    return;
  OdGePoint3dArray points;
  for (const auto& segment : segments) {
    if (segment->type() == kLineSeg3d) {
      points.append(startOf(*segment));
    } else if (segment->type() == kEllipArc3d) {
      OdGeInterval interval;
      segment->getInterval(interval);
      // Five points at quarter steps of the parameter let a single arc define the plane, which its
      // two ends alone could not do.
      for (int k = 0; k < 5; ++k)
        points.append(segment->evalPoint(interval.lowerBound() +
                                         (interval.upperBound() - interval.lowerBound()) * k / 4));
    }
  }
  points.append(endOf(*segments.back()));
  // The plane of the points: the normal of the widest triangle from the first point, or a
  // perpendicular of the line they lie on.
  OdGeVector3d normal;
  OdGeVector3d along;
  for (const OdGePoint3d& point : points) {
    // The first point that differs from the start gives the direction against which all others are
    // measured.
    if (along.isZeroLength() && !point.isEqualTo(points[0]))
      along = point - points[0];
  }
  for (const OdGePoint3d& point : points) {
    const OdGeVector3d candidate = along.crossProduct(point - points[0]);
    // All candidates share the same base, so the longest product belongs to the point farthest
    // from the line, which gives the steadiest normal.
    if (candidate.length() > normal.length())
      normal = candidate;
  }
  // The limit grows with the square of the length, as the cross product does: for a first step of
  // 100 it is 1e-12 * 10000 = 1e-8. If all points coincide, the Z axis is used.
  if (normal.length() <= 1e-12 * std::max(1.0, along.lengthSqrd()))
    normal = along.isZeroLength() ? OdGeVector3d::kZAxis : along.perpVector();
  normal.normalize();
  // Of the two opposite normals one is always chosen, whichever way the chain runs: (0, 0, -1)
  // becomes (0, 0, 1).
  if (normal.z < 0.0 ||
      (normal.z == 0.0 && (normal.y < 0.0 || (normal.y == 0.0 && normal.x < 0.0))))
    normal = -normal;
  OdGeMatrix3d toPlane;
  toPlane.setToWorldToPlane(normal);
  polyline->setNormal(normal);
  OdUInt32 index = 0;
  double elevation = 0.0;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const OdGeCurve3d& segment = *segments[i];
    OdGePoint3d start = startOf(segment);
    OdGePoint3d end = endOf(segment);
    start.transformBy(toPlane);
    end.transformBy(toPlane);
    // In plane coordinates all points have the same z, so the first one gives the elevation.
    if (i == 0)
      elevation = start.z;
    double bulge = 0.0;
    if (segment.type() == kEllipArc3d) {
      const auto& arc = static_cast<const OdGeEllipArc3d&>(segment);
      // A bulge is the tangent of a quarter of the swept angle: 1 for a half circle and about
      // 0.414 for a quarter circle. The sweep is counted about the arc's own normal, so the sign
      // flips when that differs from the polyline's.
      bulge = std::tan((arc.endAng() - arc.startAng()) / 4.0);
      if (!arc.normal().isEqualTo(normal))
        bulge = -bulge;
    } else if (segment.type() != kLineSeg3d) {
      continue;
    }
    // The bulge belongs to the side that begins at this vertex, which is why the vertex added for
    // the final end has none.
    polyline->addVertexAt(index++, OdGePoint2d(start.x, start.y), bulge, -1.0, -1.0);
    if (i + 1 == segments.size())
      polyline->addVertexAt(index++, OdGePoint2d(end.x, end.y), 0.0, -1.0, -1.0);
  }
  polyline->setElevation(elevation);
  if (chainClosed())
    polyline->setClosed(true);
}

// Draws the body into the builder, chains the segments and makes an entity from them: a spline if
// there is NURBS output, otherwise a 3D polyline for code 16 and a lightweight polyline for other
// codes. The entity is released first, so every early return leaves it null.
void oddbPolylineFromAcis(OdModelerGeometry* body, OdInt32 code, OdDbEntityPtr& entity) {
  entity.release();
  OdStaticRxObject<PolylineFromSATBuilder> builder;
  // Without a body there are no segments, and the result is an empty polyline, not null.
  if (body) {
    builder.beginVectorization();
    try {
      body->worldDraw(static_cast<OdGiWorldDraw*>(&builder), 2, nullptr);
    } catch (...) {
      // Vectorization has to be ended on this path too, to match its begin. The exception stops
      // here, and the caller sees only a null entity.
      builder.endVectorization();
      return;
    }
    builder.endVectorization();
  }
  builder.chainSegments();
  if (!builder.segmentsContiguous())
    return;
  const auto& segments = builder.segments();
  // A spline polyline is written by splineSat as one edge on a spline curve, which is drawn as
  // NURBS and turned into a spline here.
  if (builder.nurbsCount() > 0 && !segments.empty()) {
    const OdGeCurve3d* first = segments.front().get();
    const OdGeNurbCurve3d* nurbs =
        first->type() == kNurbCurve3d ? static_cast<const OdGeNurbCurve3d*>(first) : nullptr;
    if (!nurbs)
      return;
    int degree = 0;
    bool rational = false;
    bool periodic = false;
    OdGeKnotVector knots;
    OdGePoint3dArray points;
    OdGeDoubleArray weights;
    nurbs->getDefinitionData(degree, rational, periodic, knots, points, weights);
    // The knot vector is copied value by value, because the spline takes its knots as an array of
    // doubles.
    OdGeDoubleArray knotValues;
    for (int i = 0; i < knots.length(); ++i)
      knotValues.append(knots[i]);
    const OdDbSplinePtr spline = OdDbSpline::createObject();
    spline->setNurbsData(degree, rational, nurbs->isClosed(), periodic, points, knotValues, weights,
                         OdGeContext::tol.equalPoint(), 1e-9);
    entity = spline;
    return;
  }
  if (code == 16) {
    const OdDb3dPolylinePtr polyline = OdDb3dPolyline::createObject();
    builder.fillPolyline3d(polyline.get());
    entity = polyline;
  } else {
    const OdDbPolylinePtr polyline = OdDbPolyline::createObject();
    builder.fillPolyline(polyline.get());
    entity = polyline;
  }
}

// Spline polylines are written from their control vertices as a curve of degree 2 or 3, others as
// straight edges. An empty string tells the caller that no body can be made.
std::string oddbSatFromPolyline3d(const OdDb3dPolyline* polyline) {
  const OdDb::Poly3dType type = polyline->polyType();
  if (type == OdDb::k3dQuadSplinePoly || type == OdDb::k3dCubicSplinePoly) {
    const int degree = type == OdDb::k3dQuadSplinePoly ? 2 : 3;
    const OdGePoint3dArray points = verticesOfType(polyline, 1);
    // A knot vector needs at least degree + 1 control points.
    if (points.length() < OdUInt32(degree + 1))
      return std::string();
    return splineSat(points, degree);
  }
  OdGePoint3dArray points = verticesOfType(polyline, 0);
  // SAT has no closed flag here, so closure becomes a real last edge back to the start. If the
  // last vertex already repeats the first, none is added. The point is copied before the append,
  // which may move the array that holds it.
  if (polyline->isClosed() && points.length() >= 2 && !points[0].isEqualTo(points.last()))
    points.append(OdGePoint3d(points[0]));
  // One point makes no edge: a vertex would refer to a record that is no edge.
  if (points.length() < 2)
    return std::string();
  return straightSat(points);
}

OdResult oddbAcisFromPolyline3d(const OdDb3dPolyline* polyline, OdModelerGeometry* body) {
  if (!polyline || !body)
    return eInvalidInput;
  const std::string text = oddbSatFromPolyline3d(polyline);
  if (text.empty())
    return eInvalidInput;
  const OdStreamBufPtr stream = OdMemoryStream::createWithPageSize(2048);
  stream->putBytes(text.data(), OdUInt32(text.size()));
  // Writing leaves the position at the end, so without this the body would find nothing to read.
  stream->rewind();
  return body->in(stream.get(), nullptr, true);
}

// Field routines that ask their filer for the version get that of the surrounding file, which the
// functions below hand to the stream. The layout must be the same on writing and reading.
OdDb::DwgVersion OdDwgSurfaceStream::dwgVersion(OdDb::MaintReleaseVer* maintReleaseVer) const {
  if (maintReleaseVer)
    *maintReleaseVer = m_maintRelease;
  return m_version;
}

OdInt32 oddbSurfaceCurveTypeCode(const OdDbEntity* entity) {
  if (!entity)
    return 0;
  // Tested before the table, so that a helix gets its own code whatever its class name is.
  if (!OdDbHelix::cast(entity).isNull())
    return kHelixCode;
  // The exact class name decides, so an entity of a class derived from one in the table gets 0 and
  // is recorded as no curve.
  const OdString name = entity->getRxClass()->name();
  for (const FixedType& type : kFixedTypes)
    if (name == registeredName(type.className))
      return type.code;
  return 0;
}

// Never returns null: 0 and codes without an entity class throw, so the callers use the result
// untested.
OdDbEntityPtr oddbSurfaceCurveCreate(OdInt32 code) {
  if (code == 0)
    throw OdError(eInvalidInput);
  if (code == kHelixCode)
    return OdDbHelix::createObject();
  for (const FixedType& type : kFixedTypes) {
    if (type.code != code)
      continue;
    // The table also covers classes that are no entities; the cast turns those into null, and they
    // end in the throw below.
    const OdDbEntityPtr entity =
        OdDbEntity::cast(odrxCreateObjectByClassName(registeredName(type.className)));
    if (!entity.isNull())
      return entity;
  }
  throw OdError(eDwgFileNeedsRecovery);
}

// Writes the fields into a stream of their own and pads the result. The count returned covers the
// padding too, so it is a multiple of 16 and not the number of bits the fields took.
void oddbSurfaceCurveFieldsOut(OdBinaryData& bytes, OdUInt32& bitCount, const OdDbEntity* entity,
                               OdInt32 code, OdDb::DwgVersion version) {
  OdStaticRxObject<OdDwgSurfaceStream> stream;
  stream.setVersion(version, OdDb::kCurrentMaintRelease);
  bytes.clear();
  stream.openForWrite(&bytes);
  writeFields(&stream, entity, code);
  const OdUInt32 written = stream.endBit();
  // The stream lets go of the array before it is resized below.
  stream.releaseBuffer();
  // Whole 16-bit words, the new bytes 0xCC.
  const OdUInt32 size = (written + 15) / 16 * 2;
  const OdUInt32 before = std::min(bytes.length(), size);
  bytes.resize(size);
  for (OdUInt32 i = before; i < size; ++i)
    bytes[i] = 0xCC;
  bitCount = size * 8;
}

// Reads only as many bits as the fields need, so the padding at the end is ignored. The version
// must be the one the bytes were written with.
void oddbSurfaceCurveFieldsIn(const OdBinaryData& bytes, OdDbEntity* entity, OdInt32 code,
                              OdDb::DwgVersion version) {
  OdStaticRxObject<OdDwgSurfaceStream> stream;
  stream.setVersion(version, OdDb::kCurrentMaintRelease);
  stream.openForRead(&bytes);
  readFields(&stream, entity, code);
}

// The code always goes out first, and 0 stands alone for no curve. An ACIS block or a bit count
// with its bytes follows, and oddbSurfaceCurveDwgIn relies on this order.
void oddbSurfaceCurveDwgOut(OdDbDwgFiler* filer, const OdDbEntity* entity) {
  const OdInt32 code = oddbSurfaceCurveTypeCode(entity);
  filer->writeInt32(code);
  if (code == 0)
    return;
  if (code == 15 || code == 16) {
    const OdModelerGeometryPtr wire = wireBodyOf(entity, code);
    // Called for a null body as well, because the reader looks for a block after each of these
    // codes.
    writeAcisDataBlock(filer, wire.get(), true);
    return;
  }
  if (code >= 37 && code <= 39) {
    writeAcisDataBlock(filer, bodyOf(entity), true);
    return;
  }
  OdBinaryData bytes;
  OdUInt32 bits = 0;
  oddbSurfaceCurveFieldsOut(bytes, bits, entity, code, filer->dwgVersion());
  filer->writeInt32(OdInt32(bits));
  if (!bytes.isEmpty())
    filer->writeBytes(bytes.asArrayPtr(), bytes.length());
}

// The entity is set only once the record has been read in full, so an exception leaves it null.
void oddbSurfaceCurveDwgIn(OdDbDwgFiler* filer, OdDbEntityPtr& entity) {
  entity.release();
  const OdInt32 code = filer->readInt32();
  if (code == 0)
    return;
  if (isAcisCode(code)) {
    OdModelerGeometryPtr body;
    readAcisDataBlock(filer, body, true);
    entity = (code == 15 || code == 16) ? polylineFromBody(body.get(), code)
                                        : modelerEntityOf(code, body.get());
    return;
  }
  // Created before the data are read, so an unknown code throws before any size is taken from the
  // stream.
  const OdDbEntityPtr created = oddbSurfaceCurveCreate(code);
  const OdInt32 bits = filer->readInt32();
  if (bits < 0)
    throw OdError(eObjectImproperlyRead);
  // A byte takes eight bits, so the size is held to what the stream still has before the array is
  // allocated.
  const OdUInt32 size = filer->checkedCount(bits / 8, 8);
  OdBinaryData bytes;
  bytes.resize(size);
  if (size)
    filer->readBytes(bytes.asArrayPtr(), size);
  oddbSurfaceCurveFieldsIn(bytes, created.get(), code, filer->dwgVersion());
  entity = created;
}

// The caller picks the groups for the code and for the size, so several curves of one object can
// use different ones. The bytes themselves go out in group 310.
void oddbSurfaceCurveDxfOut(OdDbDxfFiler* filer, int typeCode, const OdDbEntity* entity,
                            int sizeCode) {
  const OdInt32 code = oddbSurfaceCurveTypeCode(entity);
  filer->writeInt32(typeCode, code);
  if (code == 0)
    return;
  if (code == 15 || code == 16) {
    const OdModelerGeometryPtr wire = wireBodyOf(entity, code);
    writeDxfSat(filer, wire.get());
    return;
  }
  if (code >= 37 && code <= 39) {
    writeDxfSat(filer, bodyOf(entity));
    return;
  }
  OdBinaryData bytes;
  OdUInt32 bits = 0;
  oddbSurfaceCurveFieldsOut(bytes, bits, entity, code, filer->dwgVersion());
  filer->writeInt32(sizeCode, OdInt32(bits));
  // 300 bytes are written as chunks of 127, 127 and 46.
  for (OdUInt32 at = 0; at < bytes.length(); at += kChunkBytes)
    filer->writeBinaryChunk(310, bytes.asArrayPtr() + at,
                            std::min(kChunkBytes, bytes.length() - at));
}

// The caller has already read the code and passes it in. A missing size group gives
// eBadDxfSequence with a null entity, while a code that cannot be created throws.
OdResult oddbSurfaceCurveDxfIn(OdDbDxfFiler* filer, OdInt32 code, OdDbEntityPtr& entity,
                               int sizeCode) {
  entity.release();
  if (code == 0)
    return eOk;
  if (isAcisCode(code)) {
    const OdModelerGeometryPtr body = readDxfSatBody(filer);
    entity = (code == 15 || code == 16) ? polylineFromBody(body.get(), code)
                                        : modelerEntityOf(code, body.get());
    return eOk;
  }
  if (filer->atEndOfObject() || filer->nextItem() != sizeCode)
    return eBadDxfSequence;
  // The size is read to get past it; the length of the data comes from the chunks.
  filer->readInt32();
  OdBinaryData bytes;
  while (!filer->atEndOfObject()) {
    if (filer->nextItem() != 310) {
      // The group that ends the chunks belongs to the caller, so it is put back for the next read.
      filer->pushBackItem();
      break;
    }
    OdBinaryData chunk;
    filer->readBinaryChunk(chunk);
    bytes.append(chunk);
  }
  const OdDbEntityPtr created = oddbSurfaceCurveCreate(code);
  oddbSurfaceCurveFieldsIn(bytes, created.get(), code, filer->dwgVersion());
  entity = created;
  return eOk;
}

// Old-style 2D polylines have no fields in the record format above, so they become a lightweight
// polyline or a spline. Other entities come back as the same object and not as a copy, so later
// changes to them show in both places.
OdDbEntityPtr oddbPrepareSurfaceCurve(const OdDbEntity* entity) {
  if (!entity)
    return OdDbEntityPtr();
  const OdDb2dPolylinePtr polyline2d = OdDb2dPolyline::cast(entity);
  if (polyline2d.isNull())
    return OdDbEntityPtr(const_cast<OdDbEntity*>(entity));
  const OdDbPolylinePtr converted = OdDbPolyline::createObject();
  bool done = false;
  // A refusal may come as a status or as an OdError, and either leads to the spline below.
  try {
    done = converted->convertFrom(polyline2d.get(), false) == eOk;
  } catch (const OdError&) {
  }
  if (done)
    return converted;
  // A spline-fit polyline: a clamped spline through its control vertices.
  OdGePoint3dArray points;
  for (OdDbObjectIteratorPtr vertices = polyline2d->vertexIterator(); !vertices->done();
       vertices->step()) {
    const OdDb2dVertexPtr vertex = OdDb2dVertex::cast(vertices->entity().get());
    // The polyline is asked for the position, because its vertices are stored in its own plane.
    if (!vertex.isNull() && vertex->vertexType() == OdDb::k2dSplineCtlVertex)
      points.append(polyline2d->vertexPosition(*vertex));
  }
  const int degree = polyline2d->polyType() == OdDb::k2dQuadSplinePoly ? 2 : 3;
  const int count = int(points.length());
  OdGeDoubleArray knots;
  // Both cases are count - degree + 1, the number of distinct knots. The ends are repeated degree
  // more times: five points of degree 3 give 0 0 0 0 1 2 2 2 2, the nine knots needed.
  const int last = degree == 3 ? count - 2 : count - 1;
  for (int i = 0; i < last; ++i) {
    knots.append(i);
    if (i == 0 || i == count - degree)
      for (int k = 0; k < degree; ++k)
        knots.append(i);
  }
  const OdDbSplinePtr spline = OdDbSpline::createObject();
  spline->setNurbsData(degree, false, polyline2d->isClosed(), false, points, knots,
                       OdGeDoubleArray(), OdGeContext::tol.equalPoint(), 1e-9);
  return spline;
}

// Null entries are dropped, so the target can be shorter and its indices need not match the
// source. The two must be different arrays, as the target is emptied before the source is read.
void oddbCopySurfaceCurves(const OdDbEntityPtrArray& source, OdDbEntityPtrArray& target) {
  target.clear();
  target.setCapacity(source.length());
  for (const OdDbEntityPtr& entity : source)
    if (!entity.isNull())
      target.append(oddbPrepareSurfaceCurve(entity.get()));
}
