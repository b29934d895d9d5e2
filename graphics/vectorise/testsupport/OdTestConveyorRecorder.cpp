/*
 * Turns the primitive calls a conveyor geometry receives into records that outlive the memory lent
 * for the call, then lets tests compare and print them. A primitive method appends a fresh record
 * through add and fills just the fields that primitive has, leaving the others at their defaults.
 * The attribute arrays of meshes and shells come without lengths, so those two methods first work
 * out the edge, face and vertex counts and pass them to copyAttributes. The comparison then walks
 * the filled records field by field, while the printer skips fields still at their defaults.
 * Records stay in arrival order until the recorder is cleared.
 */
#include "graphics/vectorise/testsupport/OdTestConveyorRecorder.h"

#include "geometry/nurbs/OdGeKnotVector.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/values/OdGeDoubleArray.h"
#include "geometry/values/OdGePoint3dArray.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"

#include <cmath>
#include <ostream>
#include <sstream>

namespace {

// Points print in round brackets and vectors in angle brackets, so the two can be told apart in a
// failure listing.
std::ostream& operator<<(std::ostream& out, const OdGePoint3d& point) {
  return out << '(' << point.x << ", " << point.y << ", " << point.z << ')';
}

std::ostream& operator<<(std::ostream& out, const OdGeVector3d& vector) {
  return out << '<' << vector.x << ", " << vector.y << ", " << vector.z << '>';
}

// Copies a lent array into a vector the record owns. A null pointer or a count of zero or less
// gives an empty vector; otherwise the pointer must lead to at least count readable elements.
template <class T>
std::vector<T> copyOf(const T* values, OdInt64 count) {
  if (!values || count <= 0)
    return {};
  return std::vector<T>(values, values + count);
}

// The number of faces with a positive count that fit in the list.
OdInt32 outerFaces(OdInt32 faceListSize, const OdInt32* faceList) {
  // Walks the list one loop at a time: a count, then that many vertex indices. For 4 0 1 2 3 -3 4
  // 5 6 the first loop counts as a face, the walk moves to index 5, and the -3 loop is passed
  // over, so the result is 1.
  OdInt32 faces = 0;
  // A null list skips the loop altogether and gives 0, whatever size was passed.
  for (OdInt32 at = 0; faceList && at < faceListSize;) {
    const OdInt32 count = faceList[at] < 0 ? -faceList[at] : faceList[at];
    // faceListSize - at - 1 is how many entries remain after the count. A loop claiming more than
    // that ends the walk uncounted, which keeps the walk from reading past the list.
    if (count > faceListSize - at - 1)
      break;
    if (faceList[at] > 0)
      ++faces;
    // The extra 1 steps over the count itself, so even a count of 0 moves forward and the loop
    // ends.
    at += count + 1;
  }
  return faces;
}

// The number of edges of the loops that fit in the list.
OdInt32 shellEdges(OdInt32 faceListSize, const OdInt32* faceList) {
  // Must walk the list just as outerFaces does, or the edge and face arrays of one shell would be
  // measured against different loops. For 4 0 1 2 3 -3 4 5 6 the result is 4 + 3 = 7.
  OdInt32 edges = 0;
  for (OdInt32 at = 0; faceList && at < faceListSize;) {
    const OdInt32 count = faceList[at] < 0 ? -faceList[at] : faceList[at];
    if (count > faceListSize - at - 1)
      break;
    // Loops with a negative count add their edges too, although outerFaces does not count them. An
    // edge shared by two loops is counted once for each of them, since edge data follows the loops
    // and not the distinct edges.
    edges += count;
    at += count + 1;
  }
  return edges;
}

// The name is noted as soon as the pointer is not null, even if the count is 0. That is how a
// record tells an array that was given but had no elements from one that was not given, as both
// leave the vector empty.
template <class T>
void copyArray(OdTestConveyorCall& call, const char* name, std::vector<T>& to, const T* values,
               OdInt64 count) {
  if (!values)
    return;
  call.arrays.push_back(name);
  to = copyOf(values, count);
}

// Same rule for null as copyArray, but for packed colors: what is kept is the word that color()
// returns, so records compare and store plain integers.
template <class T>
void copyWords(OdTestConveyorCall& call, const char* name, std::vector<OdUInt32>& to,
               const T* values, OdInt64 count) {
  if (!values)
    return;
  call.arrays.push_back(name);
  for (OdInt64 i = 0; i < count; ++i)
    to.push_back(values[i].color());
}

// Keeps the ids as bare addresses. They serve for comparing identity and must not be followed
// later, because the record does not own what they point to.
void copyIds(OdTestConveyorCall& call, const char* name, std::vector<const void*>& to,
             OdDbStub* const* values, OdInt64 count) {
  if (!values)
    return;
  call.arrays.push_back(name);
  for (OdInt64 i = 0; i < count; ++i)
    to.push_back(values[i]);
}

// The three counts must match the primitive's own layout, since nothing in the attribute records
// gives a length and a count too high would read past the arrays. The order of the copies below
// also matters: it sets the order of the names in call.arrays, which odTestSameCall compares as a
// sequence.
void copyAttributes(OdTestConveyorCall& call, const OdGiEdgeData* edgeData, OdInt64 edges,
                    const OdGiFaceData* faceData, OdInt64 faces, const OdGiVertexData* vertexData,
                    OdInt64 vertices) {
  // Noted apart from the arrays, so that a record passed with all its arrays null still differs
  // from no record at all.
  call.hasEdgeData = edgeData != nullptr;
  call.hasFaceData = faceData != nullptr;
  call.hasVertexData = vertexData != nullptr;
  if (edgeData) {
    copyArray(call, "edge colors", call.edgeColors, edgeData->colors(), edges);
    copyWords(call, "edge true colors", call.edgeTrueColors, edgeData->trueColors(), edges);
    copyIds(call, "edge layers", call.edgeLayers, edgeData->layerIds(), edges);
    copyIds(call, "edge linetypes", call.edgeLinetypes, edgeData->linetypeIds(), edges);
    copyArray(call, "edge markers", call.edgeMarkers, edgeData->selectionMarkers(), edges);
    copyArray(call, "edge visibilities", call.edgeVisibility, edgeData->visibility(), edges);
  }
  if (faceData) {
    copyArray(call, "face colors", call.faceColors, faceData->colors(), faces);
    copyWords(call, "face true colors", call.faceTrueColors, faceData->trueColors(), faces);
    copyIds(call, "face layers", call.faceLayers, faceData->layerIds(), faces);
    copyArray(call, "face markers", call.faceMarkers, faceData->selectionMarkers(), faces);
    copyArray(call, "face normals", call.faceNormals, faceData->normals(), faces);
    copyArray(call, "face visibilities", call.faceVisibility, faceData->visibility(), faces);
    copyIds(call, "face materials", call.faceMaterials, faceData->materials(), faces);
    copyArray(call, "face mappers", call.faceMappers, faceData->mappers(), faces);
    // Copied by hand because each element is reduced to its value() word; the name is noted under
    // the same rule as in copyArray.
    if (const OdCmPackedTransparency* values = faceData->transparency()) {
      call.arrays.push_back("face transparencies");
      for (OdInt64 i = 0; i < faces; ++i)
        call.faceTransparencies.push_back(values[i].value());
    }
  }
  if (vertexData) {
    // The orientation is a single value and adds no name to call.arrays. Without vertex data it
    // stays 0.
    call.vertexOrientation = vertexData->orientationFlag();
    copyArray(call, "vertex normals", call.vertexNormals, vertexData->normals(), vertices);
    copyWords(call, "vertex true colors", call.vertexTrueColors, vertexData->trueColors(),
              vertices);
  }
}

// The equality test comes first so that equal infinities match: their difference is NaN, which no
// tolerance accepts. A NaN matches nothing, not even itself, so a record holding one differs from
// its own copy.
bool near(double a, double b, double tolerance) {
  return a == b || std::fabs(a - b) <= tolerance;
}

// Serves points and vectors alike, as both have x, y and z. The tolerance applies to each
// coordinate separately, not to the distance, and elements are paired by position, so the same
// points in another order do not match.
template <class T>
bool sameTriples(const std::vector<T>& a, const std::vector<T>& b, double tolerance) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!near(a[i].x, b[i].x, tolerance) || !near(a[i].y, b[i].y, tolerance) ||
        !near(a[i].z, b[i].z, tolerance))
      return false;
  return true;
}

bool sameDoubles(const std::vector<double>& a, const std::vector<double>& b, double tolerance) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!near(a[i], b[i], tolerance))
      return false;
  return true;
}

// A value on one side only is a difference. Past that check an empty a means b is empty too, which
// counts as equal; otherwise both values go through sameTriples as lists of one.
template <class T>
bool sameOptional(const std::optional<T>& a, const std::optional<T>& b, double tolerance) {
  if (a.has_value() != b.has_value())
    return false;
  return !a || sameTriples(std::vector<T>{*a}, std::vector<T>{*b}, tolerance);
}

} // namespace

// Records match only if they have the same name, so the three-point and the centre forms of a
// circle never match, even if they describe the same curve.
bool odTestSameCall(const OdTestConveyorCall& a, const OdTestConveyorCall& b, double tolerance) {
  auto same2d = [&](const std::vector<OdGePoint2d>& x, const std::vector<OdGePoint2d>& y) {
    if (x.size() != y.size())
      return false;
    for (std::size_t i = 0; i < x.size(); ++i)
      if (!near(x[i].x, y[i].x, tolerance) || !near(x[i].y, y[i].y, tolerance))
        return false;
    return true;
  };
  // Compares the arcs by their defining values and not by shape: the same curve given with its
  // axes swapped or with other start and end angles counts as different.
  auto sameEllipse = [&](const std::optional<OdGeEllipArc3d>& x,
                         const std::optional<OdGeEllipArc3d>& y) {
    if (x.has_value() != y.has_value())
      return false;
    if (!x)
      return true;
    return sameTriples(std::vector<OdGePoint3d>{x->center()}, {y->center()}, tolerance) &&
           sameTriples(std::vector<OdGeVector3d>{x->majorAxis(), x->minorAxis()},
                       {y->majorAxis(), y->minorAxis()}, tolerance) &&
           sameDoubles({x->majorRadius(), x->minorRadius(), x->startAng(), x->endAng()},
                       {y->majorRadius(), y->minorRadius(), y->startAng(), y->endAng()}, tolerance);
  };
  // Integers, flags, ids, colors and markers must be equal whatever the tolerance is, while
  // points, vectors and measures go through near. Comparing arrays separates a null attribute
  // array from an empty one. A field added to OdTestConveyorCall has to be added here as well, or
  // differences in it go unnoticed.
  return a.name == b.name && sameTriples(a.points, b.points, tolerance) &&
         sameOptional(a.normal, b.normal, tolerance) &&
         sameOptional(a.extrusion, b.extrusion, tolerance) &&
         sameTriples(a.vectors, b.vectors, tolerance) && near(a.radius, b.radius, tolerance) &&
         near(a.sweep, b.sweep, tolerance) && a.arcType == b.arcType && a.marker == b.marker &&
         a.rows == b.rows && a.columns == b.columns && a.faceList == b.faceList &&
         a.arrays == b.arrays && a.edgeColors == b.edgeColors &&
         a.edgeTrueColors == b.edgeTrueColors && a.edgeLayers == b.edgeLayers &&
         a.edgeLinetypes == b.edgeLinetypes && a.edgeMarkers == b.edgeMarkers &&
         a.edgeVisibility == b.edgeVisibility && a.faceColors == b.faceColors &&
         a.faceTrueColors == b.faceTrueColors && a.faceLayers == b.faceLayers &&
         a.faceMarkers == b.faceMarkers && sameTriples(a.faceNormals, b.faceNormals, tolerance) &&
         a.faceVisibility == b.faceVisibility && a.faceMaterials == b.faceMaterials &&
         a.faceMappers == b.faceMappers && a.faceTransparencies == b.faceTransparencies &&
         sameTriples(a.vertexNormals, b.vertexNormals, tolerance) &&
         a.vertexTrueColors == b.vertexTrueColors && a.vertexOrientation == b.vertexOrientation &&
         a.hasEdgeData == b.hasEdgeData && a.hasFaceData == b.hasFaceData &&
         a.hasVertexData == b.hasVertexData && sameEllipse(a.ellipArc, b.ellipArc) &&
         sameTriples(a.endPoints, b.endPoints, tolerance) &&
         a.transform.has_value() == b.transform.has_value() && a.text == b.text && a.raw == b.raw &&
         a.shapeNumber == b.shapeNumber && a.firstSegment == b.firstSegment &&
         a.numSegments == b.numSegments && a.flag == b.flag && a.object == b.object &&
         a.degree == b.degree && sameDoubles(a.knots, b.knots, tolerance) &&
         sameDoubles(a.weights, b.weights, tolerance) && a.periodic == b.periodic &&
         same2d(a.boundary, b.boundary) && sameDoubles(a.scalars, b.scalars, tolerance);
}

// Prints the points first and then those parts that differ from their defaults, to keep listings
// short. A two-point polyline with no normal, extrusion or marker reads polylineProc((0, 0, 0) (1,
// 0, 0)). Some fields, such as weights and scalars, are not printed, so two lines that look alike
// may still come from records that differ.
std::ostream& operator<<(std::ostream& out, const OdTestConveyorCall& call) {
  out << call.name << '(';
  for (std::size_t i = 0; i < call.points.size(); ++i)
    out << (i ? " " : "") << call.points[i];
  if (!call.vectors.empty()) {
    out << "; vectors";
    for (const OdGeVector3d& vector : call.vectors)
      out << ' ' << vector;
  }
  if (call.radius != 0.0)
    out << "; radius " << call.radius;
  if (call.sweep != 0.0)
    out << "; sweep " << call.sweep;
  // The default is -1, so an arc type of 0 is still printed.
  if (call.arcType >= 0)
    out << "; arc type " << call.arcType;
  if (call.normal)
    out << "; normal " << *call.normal;
  if (call.extrusion)
    out << "; extrusion " << *call.extrusion;
  // A marker of -1 is also the default, so passing it explicitly prints nothing.
  if (call.marker != -1)
    out << "; marker " << call.marker;
  if (call.rows || call.columns)
    out << "; " << call.rows << " x " << call.columns;
  // Printed as passed, with the loop counts, negative ones included, standing among the vertex
  // indices.
  if (!call.faceList.empty()) {
    out << "; faces";
    for (OdInt32 entry : call.faceList)
      out << ' ' << entry;
  }
  if (call.ellipArc)
    out << "; ellipse at " << call.ellipArc->center() << " radii " << call.ellipArc->majorRadius()
        << ", " << call.ellipArc->minorRadius();
  // Reading two entries relies on ellipArcProc, which stores either none or exactly two. A record
  // built by hand must do the same.
  if (!call.endPoints.empty())
    out << "; ends " << call.endPoints[0] << ' ' << call.endPoints[1];
  // Gives the length alone, since a char stream cannot print a UTF-16 string.
  if (!call.text.empty())
    out << "; " << call.text.size() << " characters";
  if (!call.arrays.empty()) {
    out << "; arrays";
    for (const std::string& name : call.arrays)
      out << " [" << name << ']';
  }
  if (!call.edgeVisibility.empty()) {
    out << "; edge visibility";
    // The cast makes the value print as a number; a byte type would go out as a character.
    for (OdUInt8 visible : call.edgeVisibility)
      out << ' ' << int(visible);
  }
  if (!call.boundary.empty()) {
    out << "; boundary";
    for (const OdGePoint2d& point : call.boundary)
      out << " (" << point.x << ", " << point.y << ')';
  }
  // The control points are already in the list at the front, so the degree and the knot count are
  // enough to recognise the curve.
  if (!call.knots.empty())
    out << "; degree " << call.degree << ", " << call.knots.size() << " knots";
  return out << ')';
}

// Each record ends with a newline, the last one included; with nothing recorded the result is an
// empty string.
std::string OdTestConveyorRecorder::describe() const {
  std::ostringstream out;
  for (const OdTestConveyorCall& call : m_calls)
    out << call << '\n';
  return out.str();
}

// Returns copies in arrival order, which stay usable after clear or further calls. The match is
// exact: asking for circleProc does not bring back circleProc3.
std::vector<OdTestConveyorCall> OdTestConveyorRecorder::callsNamed(const std::string& name) const {
  std::vector<OdTestConveyorCall> found;
  for (const OdTestConveyorCall& call : m_calls)
    if (call.name == name)
      found.push_back(call);
  return found;
}

// The reference points into m_calls and may dangle once another record is appended, so a method
// must finish filling its record before anything else is drawn into the recorder.
OdTestConveyorCall& OdTestConveyorRecorder::add(const char* name) {
  m_calls.emplace_back();
  m_calls.back().name = name;
  return m_calls.back();
}

void OdTestConveyorRecorder::plineProc(const OdGiPolyline&, const OdGeMatrix3d* transform,
                                       OdUInt32 firstSegment, OdUInt32 numSegments) {
  OdTestConveyorCall& call = add("plineProc");
  // The matrix is copied because the pointer is lent. A null pointer leaves the field empty, which
  // odTestSameCall treats as different from a given identity matrix.
  if (transform)
    call.transform = *transform;
  call.firstSegment = firstSegment;
  call.numSegments = numSegments;
}

void OdTestConveyorRecorder::reservedPrimitiveProc(OdUInt32, OdUInt32, OdUInt32, OdUInt32,
                                                   OdUInt32) {
  add("reservedPrimitiveProc");
}

void OdTestConveyorRecorder::polylineProc(OdInt32 numPoints, const OdGePoint3d* vertexList,
                                          const OdGeVector3d* normal, const OdGeVector3d* extrusion,
                                          OdGsMarker baseSubEntMarker) {
  OdTestConveyorCall& call = add("polylineProc");
  // A null list or a count of zero or less still leaves a record, with no points, so tests can see
  // that the call arrived.
  call.points = copyOf(vertexList, numPoints);
  // Null means not given and leaves the optional empty, so a missing normal differs from a zero
  // vector. Extrusions here and in the other primitives follow the same rule.
  if (normal)
    call.normal = *normal;
  if (extrusion)
    call.extrusion = *extrusion;
  call.marker = baseSubEntMarker;
}

void OdTestConveyorRecorder::polygonProc(OdInt32 numPoints, const OdGePoint3d* vertexList,
                                         const OdGeVector3d* normal,
                                         const OdGeVector3d* extrusion) {
  OdTestConveyorCall& call = add("polygonProc");
  call.points = copyOf(vertexList, numPoints);
  if (normal)
    call.normal = *normal;
  if (extrusion)
    call.extrusion = *extrusion;
}

void OdTestConveyorRecorder::xlineProc(const OdGePoint3d& firstPoint,
                                       const OdGePoint3d& secondPoint) {
  // Two points and no vector; xlineDirProc instead stores one point and a direction under its own
  // name, so the two forms never compare as equal.
  add("xlineProc").points = {firstPoint, secondPoint};
}

void OdTestConveyorRecorder::rayProc(const OdGePoint3d& basePoint,
                                     const OdGePoint3d& throughPoint) {
  add("rayProc").points = {basePoint, throughPoint};
}

void OdTestConveyorRecorder::meshProc(OdInt32 numRows, OdInt32 numColumns,
                                      const OdGePoint3d* vertexList, const OdGiEdgeData* edgeData,
                                      const OdGiFaceData* faceData,
                                      const OdGiVertexData* vertexData) {
  OdTestConveyorCall& call = add("meshProc");
  call.rows = numRows;
  call.columns = numColumns;
  // Widened to 64 bits before multiplying, so large grids do not overflow. If either size is zero
  // or negative the count is 0, which also forces the edge count below to 0.
  const OdInt64 vertices = numRows > 0 && numColumns > 0 ? OdInt64(numRows) * numColumns : 0;
  call.points = copyOf(vertexList, vertices);
  // Edges along the rows plus edges along the columns. A 3 by 4 mesh has 3 * 3 + 4 * 2 = 17 edges,
  // 12 vertices and 2 * 3 = 6 faces.
  const OdInt64 edges =
      vertices ? OdInt64(numRows) * (numColumns - 1) + OdInt64(numColumns) * (numRows - 1) : 0;
  // A single row or column has edges but no faces: 1 by 4 gives 3 edges and 0 faces.
  const OdInt64 faces = numRows > 1 && numColumns > 1 ? OdInt64(numRows - 1) * (numColumns - 1) : 0;
  copyAttributes(call, edgeData, edges, faceData, faces, vertexData, vertices);
}

void OdTestConveyorRecorder::shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                       OdInt32 faceListSize, const OdInt32* faceList,
                                       const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                                       const OdGiVertexData* vertexData) {
  OdTestConveyorCall& call = add("shellProc");
  call.points = copyOf(vertexList, numVertices);
  call.faceList = copyOf(faceList, faceListSize);
  // Edge arrays are measured over all loops but face arrays over the positive ones, so a loop with
  // a negative count has edge entries and no face entry of its own.
  copyAttributes(call, edgeData, shellEdges(faceListSize, faceList), faceData,
                 outerFaces(faceListSize, faceList), vertexData, numVertices > 0 ? numVertices : 0);
}

void OdTestConveyorRecorder::circleProc(const OdGePoint3d& firstPoint,
                                        const OdGePoint3d& secondPoint,
                                        const OdGePoint3d& thirdPoint,
                                        const OdGeVector3d* extrusion) {
  // The suffix 3 keeps this form apart from the centre and radius form, which shares the method
  // name. The radius stays 0 because it is not worked out from the points.
  OdTestConveyorCall& call = add("circleProc3");
  call.points = {firstPoint, secondPoint, thirdPoint};
  if (extrusion)
    call.extrusion = *extrusion;
}

void OdTestConveyorRecorder::circleProc(const OdGePoint3d& center, double radius,
                                        const OdGeVector3d& normal, const OdGeVector3d* extrusion) {
  OdTestConveyorCall& call = add("circleProc");
  call.points = {center};
  call.radius = radius;
  call.normal = normal;
  if (extrusion)
    call.extrusion = *extrusion;
}

void OdTestConveyorRecorder::circularArcProc(const OdGePoint3d& start, const OdGePoint3d& point,
                                             const OdGePoint3d& end, OdGiArcType arcType,
                                             const OdGeVector3d* extrusion) {
  OdTestConveyorCall& call = add("circularArcProc3");
  call.points = {start, point, end};
  call.arcType = arcType;
  if (extrusion)
    call.extrusion = *extrusion;
}

void OdTestConveyorRecorder::circularArcProc(const OdGePoint3d& center, double radius,
                                             const OdGeVector3d& normal,
                                             const OdGeVector3d& startVector, double sweepAngle,
                                             OdGiArcType arcType, const OdGeVector3d* extrusion) {
  OdTestConveyorCall& call = add("circularArcProc");
  call.points = {center};
  call.radius = radius;
  call.normal = normal;
  // The start vector is stored as given, with no scaling to unit length or to the radius.
  call.vectors = {startVector};
  call.sweep = sweepAngle;
  call.arcType = arcType;
  if (extrusion)
    call.extrusion = *extrusion;
}

void OdTestConveyorRecorder::ellipArcProc(const OdGeEllipArc3d& ellipArc,
                                          const OdGePoint3d* endPointOverrides, OdGiArcType arcType,
                                          const OdGeVector3d* extrusion) {
  OdTestConveyorCall& call = add("ellipArcProc");
  call.ellipArc = ellipArc;
  // When the pointer is not null it must lead to two points, start and end; null leaves the list
  // empty.
  call.endPoints = copyOf(endPointOverrides, 2);
  call.arcType = arcType;
  if (extrusion)
    call.extrusion = *extrusion;
}

void OdTestConveyorRecorder::nurbsProc(const OdGeNurbCurve3d& nurbsCurve) {
  OdTestConveyorCall& call = add("nurbsProc");
  int degree = 0;
  bool rational = false;
  OdGeKnotVector knots;
  OdGePoint3dArray controlPoints;
  OdGeDoubleArray weights;
  // The curve hands out its definition through containers of the library's own types, so they are
  // read into locals and copied to vectors afterwards. Only the periodic flag goes straight into
  // the record.
  nurbsCurve.getDefinitionData(degree, rational, call.periodic, knots, controlPoints, weights);
  call.degree = degree;
  call.points = copyOf(controlPoints.asArrayPtr(), controlPoints.length());
  call.knots = copyOf(knots.getPtr(), knots.length());
  call.weights = copyOf(weights.asArrayPtr(), weights.length());
}

void OdTestConveyorRecorder::textProc(const OdGePoint3d& position, const OdGeVector3d& u,
                                      const OdGeVector3d& v, const OdChar* text, OdInt32 length,
                                      bool raw, const OdGiTextStyle* style,
                                      const OdGeVector3d* extrusion) {
  OdTestConveyorCall& call = add("textProc");
  // The address alone is kept, as with images and metafiles below. The style may be gone by the
  // time a test reads the record, so compare it but do not follow it.
  call.object = style;
  call.points = {position};
  call.vectors = {u, v};
  // A negative length means the text ends at its terminator; otherwise exactly that many
  // characters are taken, including any zero among them. Null text leaves the string empty, the
  // same as a length of 0.
  if (text)
    call.text = length < 0 ? std::u16string(text) : std::u16string(text, std::size_t(length));
  call.raw = raw;
  if (extrusion)
    call.extrusion = *extrusion;
}

void OdTestConveyorRecorder::shapeProc(const OdGePoint3d& position, const OdGeVector3d& u,
                                       const OdGeVector3d& v, int shapeNumber,
                                       const OdGiTextStyle* style, const OdGeVector3d* extrusion) {
  OdTestConveyorCall& call = add("shapeProc");
  call.object = style;
  call.points = {position};
  call.vectors = {u, v};
  call.shapeNumber = shapeNumber;
  if (extrusion)
    call.extrusion = *extrusion;
}

void OdTestConveyorRecorder::rasterImageProc(const OdGePoint3d& origin, const OdGeVector3d& u,
                                             const OdGeVector3d& v, const OdGiRasterImage* image,
                                             const OdGePoint2d* boundary, OdUInt32 numBoundary,
                                             bool transparency, double brightness, double contrast,
                                             double fade) {
  OdTestConveyorCall& call = add("rasterImageProc");
  call.points = {origin};
  call.vectors = {u, v};
  call.object = image;
  call.boundary = copyOf(boundary, OdInt64(numBoundary));
  // The flag becomes 1 or 0 so it can sit with the three doubles in one list. The order is fixed:
  // true with 50, 60 and 0 is stored as 1, 50, 60, 0.
  call.scalars = {transparency ? 1.0 : 0.0, brightness, contrast, fade};
}

void OdTestConveyorRecorder::metafileProc(const OdGePoint3d& origin, const OdGeVector3d& u,
                                          const OdGeVector3d& v, const OdGiMetafile* metafile,
                                          bool dcAligned, bool allowClipping) {
  OdTestConveyorCall& call = add("metafileProc");
  call.points = {origin};
  call.vectors = {u, v};
  call.object = metafile;
  // Two entries here against four for an image; the differing record names keep the meanings
  // apart.
  call.scalars = {dcAligned ? 1.0 : 0.0, allowClipping ? 1.0 : 0.0};
}

void OdTestConveyorRecorder::xlineDirProc(const OdGePoint3d& point, const OdGeVector3d& direction) {
  OdTestConveyorCall& call = add("xlineDirProc");
  call.points = {point};
  // The direction is kept as passed, without normalising, so directions of different lengths
  // compare as different.
  call.vectors = {direction};
}

void OdTestConveyorRecorder::rayDirProc(const OdGePoint3d& point, const OdGeVector3d& direction) {
  OdTestConveyorCall& call = add("rayDirProc");
  call.points = {point};
  call.vectors = {direction};
}

void OdTestConveyorRecorder::setExtentsProc(const OdGePoint3d* points, bool transform) {
  OdTestConveyorCall& call = add("setExtentsProc");
  // A pointer that is not null must lead to two points, and null records none. The bool named
  // transform goes into flag, since the record's own transform field holds a matrix.
  call.points = copyOf(points, 2);
  call.flag = transform;
}
