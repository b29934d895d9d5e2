#include "graphics/vectorise/testsupport/OdTestConveyorRecorder.h"

#include "geometry/nurbs/OdGeNurbCurve3d.h"

#include <ostream>
#include <sstream>

namespace {

std::ostream& operator<<(std::ostream& out, const OdGePoint3d& point) {
  return out << '(' << point.x << ", " << point.y << ", " << point.z << ')';
}

std::ostream& operator<<(std::ostream& out, const OdGeVector3d& vector) {
  return out << '<' << vector.x << ", " << vector.y << ", " << vector.z << '>';
}

template <class T>
std::vector<T> copyOf(const T* values, OdInt64 count) {
  if (!values || count <= 0)
    return {};
  return std::vector<T>(values, values + count);
}

// The number of faces with a positive count that fit in the list.
OdInt32 outerFaces(OdInt32 faceListSize, const OdInt32* faceList) {
  OdInt32 faces = 0;
  for (OdInt32 at = 0; faceList && at < faceListSize;) {
    const OdInt32 count = faceList[at];
    if (count > 0)
      ++faces;
    at += (count < 0 ? -count : count) + 1;
  }
  return faces;
}

// The number of edges of the loops that fit in the list.
OdInt32 shellEdges(OdInt32 faceListSize, const OdInt32* faceList) {
  OdInt32 edges = 0;
  for (OdInt32 at = 0; faceList && at < faceListSize;) {
    const OdInt32 count = faceList[at] < 0 ? -faceList[at] : faceList[at];
    if (count > faceListSize - at - 1)
      break;
    edges += count;
    at += count + 1;
  }
  return edges;
}

} // namespace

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
  if (call.arcType >= 0)
    out << "; arc type " << call.arcType;
  if (call.normal)
    out << "; normal " << *call.normal;
  if (call.extrusion)
    out << "; extrusion " << *call.extrusion;
  if (call.marker != -1)
    out << "; marker " << call.marker;
  if (call.rows || call.columns)
    out << "; " << call.rows << " x " << call.columns;
  if (!call.faceList.empty()) {
    out << "; faces";
    for (OdInt32 entry : call.faceList)
      out << ' ' << entry;
  }
  if (call.ellipArc)
    out << "; ellipse at " << call.ellipArc->center() << " radii " << call.ellipArc->majorRadius()
        << ", " << call.ellipArc->minorRadius();
  if (!call.endPoints.empty())
    out << "; ends " << call.endPoints[0] << ' ' << call.endPoints[1];
  if (!call.text.empty())
    out << "; " << call.text.size() << " characters";
  return out << ')';
}

std::string OdTestConveyorRecorder::describe() const {
  std::ostringstream out;
  for (const OdTestConveyorCall& call : m_calls)
    out << call << '\n';
  return out.str();
}

std::vector<OdTestConveyorCall> OdTestConveyorRecorder::callsNamed(const std::string& name) const {
  std::vector<OdTestConveyorCall> found;
  for (const OdTestConveyorCall& call : m_calls)
    if (call.name == name)
      found.push_back(call);
  return found;
}

OdTestConveyorCall& OdTestConveyorRecorder::add(const char* name) {
  m_calls.emplace_back();
  m_calls.back().name = name;
  return m_calls.back();
}

void OdTestConveyorRecorder::plineProc(const OdGiPolyline&, const OdGeMatrix3d* transform,
                                       OdUInt32 firstSegment, OdUInt32 numSegments) {
  OdTestConveyorCall& call = add("plineProc");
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
  call.points = copyOf(vertexList, numPoints);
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
  const OdInt64 vertices = numRows > 0 && numColumns > 0 ? OdInt64(numRows) * numColumns : 0;
  call.points = copyOf(vertexList, vertices);
  call.hasEdgeData = edgeData != nullptr;
  call.hasFaceData = faceData != nullptr;
  call.hasVertexData = vertexData != nullptr;
  if (faceData && numRows > 1 && numColumns > 1)
    call.faceNormals = copyOf(faceData->normals(), OdInt64(numRows - 1) * (numColumns - 1));
  if (vertexData)
    call.vertexNormals = copyOf(vertexData->normals(), vertices);
}

void OdTestConveyorRecorder::shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                       OdInt32 faceListSize, const OdInt32* faceList,
                                       const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                                       const OdGiVertexData* vertexData) {
  OdTestConveyorCall& call = add("shellProc");
  call.points = copyOf(vertexList, numVertices);
  call.faceList = copyOf(faceList, faceListSize);
  call.hasEdgeData = edgeData != nullptr;
  call.hasFaceData = faceData != nullptr;
  call.hasVertexData = vertexData != nullptr;
  if (edgeData) {
    const OdInt32 edges = shellEdges(faceListSize, faceList);
    call.edgeVisibility = copyOf(edgeData->visibility(), edges);
    call.edgeMarkers = copyOf(edgeData->selectionMarkers(), edges);
  }
  if (faceData)
    call.faceNormals = copyOf(faceData->normals(), outerFaces(faceListSize, faceList));
  if (vertexData)
    call.vertexNormals = copyOf(vertexData->normals(), numVertices);
}

void OdTestConveyorRecorder::circleProc(const OdGePoint3d& firstPoint,
                                        const OdGePoint3d& secondPoint,
                                        const OdGePoint3d& thirdPoint,
                                        const OdGeVector3d* extrusion) {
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
  call.endPoints = copyOf(endPointOverrides, 2);
  call.arcType = arcType;
  if (extrusion)
    call.extrusion = *extrusion;
}

void OdTestConveyorRecorder::nurbsProc(const OdGeNurbCurve3d& nurbsCurve) {
  OdTestConveyorCall& call = add("nurbsProc");
  for (int i = 0; i < nurbsCurve.numControlPoints(); ++i)
    call.points.push_back(nurbsCurve.controlPointAt(i));
}

void OdTestConveyorRecorder::textProc(const OdGePoint3d& position, const OdGeVector3d& u,
                                      const OdGeVector3d& v, const OdChar* text, OdInt32 length,
                                      bool raw, const OdGiTextStyle*,
                                      const OdGeVector3d* extrusion) {
  OdTestConveyorCall& call = add("textProc");
  call.points = {position};
  call.vectors = {u, v};
  if (text)
    call.text = length < 0 ? std::u16string(text) : std::u16string(text, std::size_t(length));
  call.raw = raw;
  if (extrusion)
    call.extrusion = *extrusion;
}

void OdTestConveyorRecorder::shapeProc(const OdGePoint3d& position, const OdGeVector3d& u,
                                       const OdGeVector3d& v, int shapeNumber, const OdGiTextStyle*,
                                       const OdGeVector3d* extrusion) {
  OdTestConveyorCall& call = add("shapeProc");
  call.points = {position};
  call.vectors = {u, v};
  call.shapeNumber = shapeNumber;
  if (extrusion)
    call.extrusion = *extrusion;
}

void OdTestConveyorRecorder::rasterImageProc(const OdGePoint3d& origin, const OdGeVector3d& u,
                                             const OdGeVector3d& v, const OdGiRasterImage*,
                                             const OdGePoint2d*, OdUInt32, bool, double, double,
                                             double) {
  OdTestConveyorCall& call = add("rasterImageProc");
  call.points = {origin};
  call.vectors = {u, v};
}

void OdTestConveyorRecorder::metafileProc(const OdGePoint3d& origin, const OdGeVector3d& u,
                                          const OdGeVector3d& v, const OdGiMetafile*, bool, bool) {
  OdTestConveyorCall& call = add("metafileProc");
  call.points = {origin};
  call.vectors = {u, v};
}

void OdTestConveyorRecorder::xlineDirProc(const OdGePoint3d& point, const OdGeVector3d& direction) {
  OdTestConveyorCall& call = add("xlineDirProc");
  call.points = {point};
  call.vectors = {direction};
}

void OdTestConveyorRecorder::rayDirProc(const OdGePoint3d& point, const OdGeVector3d& direction) {
  OdTestConveyorCall& call = add("rayDirProc");
  call.points = {point};
  call.vectors = {direction};
}

void OdTestConveyorRecorder::setExtentsProc(const OdGePoint3d* points, bool transform) {
  OdTestConveyorCall& call = add("setExtentsProc");
  call.points = copyOf(points, 2);
  call.flag = transform;
}
