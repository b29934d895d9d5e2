// Hatch loops: copies, boundary objects, chaining, transformation and the binary loop form.

#include "database/entities/planar/OdDbPlanarEntitiesImpl.h"

#include "database/core/objects/OdDbObject.h"
#include "database/core/values/OdDbFiler.h"
#include "database/entities/hatches/OdDbHatchBoundary.h"
#include "database/entities/hatches/OdDbHatchEdges.h"
#include "database/entities/leaders/OdDbFcf.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/text/OdDbMText.h"
#include "database/entities/text/OdDbText.h"
#include "geometry/curves/OdGeCircArc2d.h"
#include "geometry/curves/OdGeEllipArc2d.h"
#include "geometry/curves/OdGeLineSeg2d.h"
#include "geometry/curves/OdGeSegmentChain2d.h"
#include "geometry/nurbs/OdGeKnotVector.h"
#include "geometry/nurbs/OdGeNurbCurve2d.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeExtents2d.h"
#include "geometry/values/OdGeMatrix2d.h"
#include "runtime/objects/OdError.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kClosureTolerance = 1e-6;
// Edge type codes of the binary form; anything else is written as 255 without data.
constexpr OdUInt8 kLineCode = 1;
constexpr OdUInt8 kCircArcCode = 2;
constexpr OdUInt8 kEllipArcCode = 3;
constexpr OdUInt8 kSplineCode = 4;
constexpr OdUInt8 kOtherCode = 255;
// An edge takes at least its 8-bit type code.
constexpr OdUInt32 kEdgeBits = 8;

std::unique_ptr<OdGeCurve2d> copyOf(const OdGeCurve2d& curve) {
  return std::unique_ptr<OdGeCurve2d>(static_cast<OdGeCurve2d*>(curve.copy()));
}

// The closure tolerance of a loop whose points span `extents`.
double closureTolerance(const OdGeExtents2d& extents) {
  if (!extents.isValidExtents())
    return kClosureTolerance;
  // Width plus height stands for the size of the loop. A loop 300 wide and 200 high gives 500 and
  // a tolerance of 500 * 1e-6 = 5e-4, while one 0.3 by 0.2 gives 0.5 and stays at 1e-6, so small
  // loops are not held to a finer gap than that.
  const double size =
      (extents.maxPoint().x - extents.minPoint().x) + (extents.maxPoint().y - extents.minPoint().y);
  return size > 1.0 ? size * kClosureTolerance : kClosureTolerance;
}

bool near(const OdGePoint2d& a, const OdGePoint2d& b, double tolerance) {
  return a.distanceTo(b) <= tolerance;
}

// Fills both points or throws eInvalidInput for a curve that lacks an end, such as an unbounded
// one, because chaining compares nothing but end points.
void endPoints(const OdGeCurve2d& edge, OdGePoint2d& start, OdGePoint2d& end) {
  if (!edge.hasStartPoint(start) || !edge.hasEndPoint(end))
    throw OdError(eInvalidInput);
}

// The same points in the other direction.
void reverseEdge(std::unique_ptr<OdGeCurve2d>& edge) {
  // Ellipse arcs and splines are rebuilt as new objects from their own data; other kinds are
  // reversed in place. The old edge is read in full before the pointer is replaced, since the
  // assignment destroys it.
  switch (edge->type()) {
  case kEllipArc2d: {
    // Mirroring the minor axis turns the parameter t into -t.
    const auto& arc = static_cast<const OdGeEllipArc2d&>(*edge);
    const double start = arc.startAng();
    const double end = arc.endAng();
    // The span from start to end becomes the span from -end to -start, moved by whole turns until
    // its start lies between 0 and 2 pi. An arc from 0 to pi/2 gives -pi/2, which floor moves to 3
    // pi/2, so the new arc runs from 3 pi/2 to 2 pi.
    double reversedStart = -end;
    reversedStart -= std::floor(reversedStart / kTwoPi) * kTwoPi;
    edge = std::make_unique<OdGeEllipArc2d>(arc.center(), arc.majorAxis(), -arc.minorAxis(),
                                            arc.majorRadius(), arc.minorRadius(), reversedStart,
                                            reversedStart + (end - start));
    break;
  }
  case kNurbCurve2d: {
    const auto& spline = static_cast<const OdGeNurbCurve2d&>(*edge);
    int degree = 0;
    bool rational = false;
    bool periodic = false;
    OdGeKnotVector knots;
    OdGePoint2dArray points;
    OdGeDoubleArray weights;
    spline.getDefinitionData(degree, rational, periodic, knots, points, weights);
    const OdInt32 knotCount = knots.length();
    OdGeDoubleArray values;
    if (knotCount > 0) {
      // Mirrors the knots so that they still rise: each becomes first plus last minus itself,
      // taken from the back. Knots 0, 0, 1, 3, 3 have the sum 3 and turn into 0, 0, 2, 3, 3, which
      // keeps the range and reverses the spacing.
      const double sum = knots[0] + knots[knotCount - 1];
      for (OdInt32 i = knotCount - 1; i >= 0; --i)
        values.append(sum - knots[i]);
    }
    OdGePoint2dArray reversedPoints;
    for (OdUInt32 i = points.length(); i > 0; --i)
      reversedPoints.append(points[i - 1]);
    OdGeDoubleArray reversedWeights;
    for (OdUInt32 i = weights.length(); i > 0; --i)
      reversedWeights.append(weights[i - 1]);
    OdGePoint2dArray fitPoints;
    for (int i = spline.fitPointCount(); i > 0; --i) {
      OdGePoint2d point;
      spline.fitPointAt(i - 1, point);
      fitPoints.append(point);
    }
    // The tangents change places and sign, since the old end is the new start and is now passed in
    // the other direction.
    OdGeVector2d startTangent;
    OdGeVector2d endTangent;
    spline.fitTangents(startTangent, endTangent);
    const OdGeKnotVector reversedKnots(OdInt32(values.length()),
                                       values.isEmpty() ? nullptr : values.asArrayPtr(),
                                       knots.tolerance());
    auto reversed = std::make_unique<OdGeNurbCurve2d>();
    reversed->set(degree, reversedKnots, reversedPoints,
                  rational ? reversedWeights : OdGeDoubleArray(), periodic, fitPoints, -endTangent,
                  -startTangent);
    edge = std::move(reversed);
    break;
  }
  default:
    edge->reverseParam();
    break;
  }
}

OdUInt8 edgeCode(const OdGeCurve2d& edge) {
  switch (edge.type()) {
  case kLineSeg2d:
    return kLineCode;
  case kCircArc2d:
    return kCircArcCode;
  case kEllipArc2d:
    return kEllipArcCode;
  case kNurbCurve2d:
    return kSplineCode;
  default:
    return kOtherCode;
  }
}

// The count covers null edges and unsupported kinds too, so each must still put out its type code;
// leaving one out would shift what follows for the reader. dwgIn reads the code 255 back as no
// edge, so such entries are gone after a round trip.
void writeEdges(OdDbDwgFiler* filer, const std::vector<std::unique_ptr<OdGeCurve2d>>& edges) {
  filer->writeInt32(OdInt32(edges.size()));
  for (const auto& edge : edges) {
    const OdUInt8 code = edge ? edgeCode(*edge) : kOtherCode;
    filer->writeUInt8(code);
    switch (code) {
    case kLineCode:
      oddbWriteHatchLineEdge(filer, static_cast<const OdGeLineSeg2d&>(*edge));
      break;
    case kCircArcCode:
      oddbWriteHatchCircArcEdge(filer, static_cast<const OdGeCircArc2d&>(*edge));
      break;
    case kEllipArcCode:
      oddbWriteHatchEllipArcEdge(filer, static_cast<const OdGeEllipArc2d&>(*edge));
      break;
    case kSplineCode:
      oddbWriteHatchSplineEdge(filer, static_cast<const OdGeNurbCurve2d&>(*edge));
      break;
    default:
      break;
    }
  }
}

// One edge of the code; null for a code without an edge kind.
std::unique_ptr<OdGeCurve2d> readEdge(OdDbDwgFiler* filer, OdUInt8 code) {
  switch (code) {
  case kLineCode: {
    auto line = std::make_unique<OdGeLineSeg2d>();
    oddbReadHatchLineEdge(filer, *line);
    return line;
  }
  case kCircArcCode: {
    auto arc = std::make_unique<OdGeCircArc2d>();
    oddbReadHatchCircArcEdge(filer, *arc);
    return arc;
  }
  case kEllipArcCode: {
    auto arc = std::make_unique<OdGeEllipArc2d>();
    oddbReadHatchEllipArcEdge(filer, *arc);
    return arc;
  }
  case kSplineCode: {
    auto spline = std::make_unique<OdGeNurbCurve2d>();
    oddbReadHatchSplineEdge(filer, *spline);
    return spline;
  }
  default:
    return nullptr;
  }
}

bool isTextLike(const OdDbEntity* entity) {
  return !OdDbText::cast(entity).isNull() || !OdDbMText::cast(entity).isNull() ||
         !OdDbFcf::cast(entity).isNull();
}

} // namespace

using Loop = OdDbHatchImpl::Loop;

Loop::Loop() = default;

// Deep copy: the polyline and the edges are cloned because each loop owns its geometry. Null edges
// are dropped, so the copy can hold fewer edges than the source and their indexes need not agree.
Loop::Loop(const Loop& other) : sourceIds(other.sourceIds), loopType(other.loopType) {
  if (other.polyline)
    polyline = std::make_unique<OdGeSegmentChain2d>(*other.polyline);
  edges.reserve(other.edges.size());
  for (const auto& edge : other.edges)
    if (edge)
      edges.push_back(copyOf(*edge));
}

Loop::Loop(Loop&& other) noexcept = default;

Loop& Loop::operator=(const Loop& other) {
  if (this != &other) {
    // The copy is finished before anything here changes, so a failure while cloning leaves this
    // loop as it was.
    Loop copy(other);
    *this = std::move(copy);
  }
  return *this;
}

Loop& Loop::operator=(Loop&& other) noexcept = default;

Loop::~Loop() = default;

void Loop::clearGeometry() {
  polyline.reset();
  edges.clear();
}

// Turns each entity into edges on the plane and appends them, in the order of the ids. An empty
// list returns before anything changes, so the caller has to test for an empty loop. An object
// that is no entity, or a list that yields no edges, throws.
void Loop::setFromObjects(const OdDbObjectIdArray& ids, const OdGePlane& plane, OdInt32 loopBits,
                          bool associative, const OdDbObjectId& hatchId, bool order) {
  if (ids.isEmpty())
    return;
  if (isPolyline())
    throw OdError(eInvalidInput);
  const OdDb::OpenMode mode = associative && !hatchId.isNull() ? OdDb::kForWrite : OdDb::kForRead;
  bool textLike = false;
  for (OdUInt32 i = 0; i < ids.length(); ++i) {
    const OdDbObjectPtr object = ids[i].openObjectOrThrow(mode);
    const OdDbEntityPtr entity = OdDbEntity::cast(object.get());
    if (entity.isNull())
      throw OdError_NotThatKindOfClass(object->getRxClass(), OdDbEntity::classDescriptor());
    for (std::unique_ptr<OdGeCurve2d>& edge : oddbEntityToHatchEdges(entity.get(), plane))
      edges.push_back(std::move(edge));
    if (i == 0)
      textLike = isTextLike(entity.get());
  }
  if (edges.empty())
    throw OdError(eInvalidInput);
  if (order)
    sortEdges();
  // The polyline bit is cleared because the loop now holds edges, and isPolyline has to agree with
  // the stored geometry.
  loopType = (loopBits & ~OdInt32(OdDbHatchImpl::kPolylineLoop)) |
             (textLike ? OdInt32(OdDbHatchImpl::kTextboxLoop) : 0);
  if (!associative)
    return;
  sourceIds = ids;
  // A hatch that cannot be opened or is still new gets no reactors here; OdDbHatch::handleClose
  // adds them from sourceIds when the new hatch is closed.
  const OdDbObjectPtr hatch = hatchId.openObjectOrNull();
  if (hatch.isNull() || hatch->isNewObject())
    return;
  for (const OdDbObjectId& id : ids) {
    const OdDbObjectPtr object = id.openObjectOrThrow(OdDb::kForWrite);
    if (!object->hasPersistentReactor(hatchId))
      object->addPersistentReactor(hatchId);
  }
}

// Puts the edges head to tail, turning those that run the wrong way, and throws eInvalidInput if
// they form no closed chain. Polyline loops are only checked, as their vertices are already in
// order: either the closed flag is set or the first and last vertex meet within the tolerance.
void Loop::sortEdges() {
  if (isPolyline()) {
    if (!polyline)
      throw OdError(eInvalidInput);
    const OdGePoint2dArray& vertices = polyline->vertices();
    OdGeExtents2d extents;
    for (const OdGePoint2d& vertex : vertices)
      extents.addPoint(vertex);
    const double tolerance = closureTolerance(extents);
    const bool closed = polyline->isClosed() ||
                        (vertices.length() > 1 && near(vertices[0], vertices.last(), tolerance));
    if (!closed)
      throw OdError(eInvalidInput);
    return;
  }
  if (edges.empty())
    throw OdError(eInvalidInput);
  const std::size_t count = edges.size();
  std::vector<OdGePoint2d> starts(count);
  std::vector<OdGePoint2d> ends(count);
  OdGeExtents2d extents;
  for (std::size_t i = 0; i < count; ++i) {
    if (!edges[i])
      throw OdError(eInvalidInput);
    endPoints(*edges[i], starts[i], ends[i]);
    extents.addPoint(starts[i]);
    extents.addPoint(ends[i]);
  }
  if (count == 1) {
    if (!near(starts[0], ends[0], kClosureTolerance))
      throw OdError(eInvalidInput);
    return;
  }
  const double tolerance = closureTolerance(extents);
  // The first edge keeps its place and direction; slots 0 to k - 1 are chained and current is the
  // free end. Take (0,0)-(1,0), (0,0)-(0,1), (0,1)-(1,0): from (1,0) the third edge matches by its
  // end, is reversed and moves to slot 1; from (0,1) the remaining edge matches by its end and is
  // reversed; the chain ends at (0,0), where it began.
  OdGePoint2d current = ends[0];
  for (std::size_t k = 1; k < count; ++k) {
    std::size_t found = count;
    bool backwards = false;
    for (std::size_t j = k; j < count && found == count; ++j) {
      if (near(starts[j], current, tolerance)) {
        found = j;
      } else if (near(ends[j], current, tolerance)) {
        found = j;
        backwards = true;
      }
    }
    if (found == count)
      throw OdError(eInvalidInput);
    if (backwards) {
      reverseEdge(edges[found]);
      std::swap(starts[found], ends[found]);
    }
    // The two point lists mirror the edges slot by slot, so each swap is repeated in them;
    // otherwise later searches would compare the wrong points.
    std::swap(edges[k], edges[found]);
    std::swap(starts[k], starts[found]);
    std::swap(ends[k], ends[found]);
    current = ends[k];
  }
  if (!near(current, starts[0], tolerance))
    throw OdError(eInvalidInput);
}

void Loop::transformBy(const OdGeMatrix2d& matrix, bool keepPolyline) {
  const bool similarity = matrix.isUniformOrthogonal();
  if (isPolyline()) {
    if (keepPolyline || !polyline)
      return;
    // A bulge describes a circular arc, which stays circular only under a similarity. Under any
    // other matrix a polyline with bulges becomes an edge loop and loses its polyline bit, while a
    // straight one can keep its form.
    if (similarity || !polyline->hasBulges()) {
      polyline->transformBy(matrix);
      return;
    }
    edges = oddbHatchPolylineEdges(*polyline);
    polyline.reset();
    loopType &= ~OdInt32(OdDbHatchImpl::kPolylineLoop);
  }
  for (auto& edge : edges) {
    if (!edge)
      continue;
    // A circle stretched unevenly is an ellipse, so the arc changes its type before the matrix is
    // applied.
    if (!similarity && edge->type() == kCircArc2d)
      edge = std::make_unique<OdGeEllipArc2d>(static_cast<const OdGeCircArc2d&>(*edge));
    edge->transformBy(matrix);
  }
}

// Reads what dwgOut wrote, in the same order: the type, in the compact form a flag for missing
// geometry, then a polyline or counted edges. When the flag is set, the loop keeps its type and
// stays empty.
void Loop::dwgIn(OdDbDwgFiler* filer, bool fullForm) {
  loopType = filer->readInt32();
  clearGeometry();
  if (!fullForm && filer->readBool())
    return;
  if (isPolyline()) {
    if (fullForm || (loopType & OdDbHatchImpl::kCompactPolylineLoop)) {
      auto chain = std::make_unique<OdGeSegmentChain2d>();
      oddbReadHatchPolylineLoop(filer, *chain);
      polyline = std::move(chain);
      return;
    }
    // The compact form keeps other polyline loops as their edges.
    loopType &= ~OdInt32(OdDbHatchImpl::kPolylineLoop);
  }
  const OdUInt32 count = filer->checkedCount(filer->readInt32(), kEdgeBits);
  for (OdUInt32 i = 0; i < count; ++i) {
    const OdUInt8 code = filer->readUInt8();
    try {
      if (std::unique_ptr<OdGeCurve2d> edge = readEdge(filer, code))
        edges.push_back(std::move(edge));
    } catch (const OdError& error) {
      // An edge the geometry refuses is left out; the record goes on.
      const OdResult result = error.code();
      if (result != eInvalidInput && result != eGeneralModelingFailure &&
          result != eDegenerateGeometry)
        throw;
    }
  }
}

void Loop::dwgOut(OdDbDwgFiler* filer, bool fullForm) const {
  const bool asPolyline =
      isPolyline() && (fullForm || (loopType & OdDbHatchImpl::kCompactPolylineLoop));
  if (isPolyline() && !asPolyline) {
    // The compact form keeps other polyline loops as their edges.
    Loop asEdges;
    asEdges.loopType = loopType & ~OdInt32(OdDbHatchImpl::kPolylineLoop);
    if (polyline)
      asEdges.edges = oddbHatchPolylineEdges(*polyline);
    asEdges.dwgOut(filer, fullForm);
    return;
  }
  filer->writeInt32(loopType);
  if (!fullForm) {
    const bool noGeometry = asPolyline ? false : edges.empty();
    filer->writeBool(noGeometry);
    if (noGeometry)
      return;
  }
  if (asPolyline) {
    oddbWriteHatchPolylineLoop(filer, polyline ? *polyline : OdGeSegmentChain2d());
    return;
  }
  writeEdges(filer, edges);
}

// The form used for extended data: it has no flag for missing geometry and uses 16-bit edge codes
// where dwgOut has 8-bit ones. xdataIn has to change together with it.
void Loop::xdataOut(OdDbDwgFiler* filer) const {
  filer->writeInt32(loopType);
  if (isPolyline()) {
    oddbWriteHatchPolylineLoop(filer, polyline ? *polyline : OdGeSegmentChain2d());
    return;
  }
  filer->writeInt32(OdInt32(edges.size()));
  for (const auto& edge : edges) {
    const OdUInt8 code = edge ? edgeCode(*edge) : kOtherCode;
    filer->writeInt16(code);
    switch (code) {
    case kLineCode:
      oddbWriteHatchLineEdge(filer, static_cast<const OdGeLineSeg2d&>(*edge));
      break;
    case kCircArcCode:
      oddbWriteHatchCircArcEdge(filer, static_cast<const OdGeCircArc2d&>(*edge));
      break;
    case kEllipArcCode:
      oddbWriteHatchEllipArcEdge(filer, static_cast<const OdGeEllipArc2d&>(*edge));
      break;
    case kSplineCode:
      oddbWriteHatchSplineEdge(filer, static_cast<const OdGeNurbCurve2d&>(*edge));
      break;
    default:
      break;
    }
  }
}

void Loop::xdataIn(OdDbDwgFiler* filer) {
  loopType = filer->readInt32();
  clearGeometry();
  if (isPolyline()) {
    auto chain = std::make_unique<OdGeSegmentChain2d>();
    oddbReadHatchPolylineLoop(filer, *chain);
    polyline = std::move(chain);
    return;
  }
  const OdUInt32 count = filer->checkedCount(filer->readInt32(), kEdgeBits);
  for (OdUInt32 i = 0; i < count; ++i) {
    const OdInt16 code = filer->readInt16();
    // The code is 16 bits wide here, so values outside 0 to 255 are passed over before the cast
    // could fold them onto a valid code: 257 would become 1, a line.
    if (code < 0 || code > 255)
      continue;
    // Unlike in dwgIn, an edge the geometry refuses is not skipped: the error leaves this method,
    // and restoreFromBlockReferenceXData turns it into a false result.
    if (std::unique_ptr<OdGeCurve2d> edge = readEdge(filer, OdUInt8(code)))
      edges.push_back(std::move(edge));
  }
}
