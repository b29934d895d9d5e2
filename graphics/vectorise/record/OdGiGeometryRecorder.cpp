/*
 * Turns drawing primitives into a stream of binary records and turns those records back into calls
 * on another geometry. A recording method writes a record code followed by its arguments, or
 * forwards to a sibling that does so. On replay, play loops over playRecord, which reads a code,
 * rebuilds the arguments in local storage and calls the matching method of the destination. The
 * two halves share no description of the layout except the counting helpers and flag constants, so
 * a field changed in a recording method must change in the same place and width in its case of
 * playRecord. A record carries no length, so one misread field shifts everything that follows it.
 */
#include "graphics/vectorise/record/OdGiGeometryRecorder.h"

#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/nurbs/OdGeKnotVector.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGeDoubleArray.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3dArray.h"
#include "graphics/vectorise/OdGiMapper.h"
#include "graphics/vectorise/OdGiShellFaces.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/OdError.h"

#include <cstring>
#include <type_traits>

// The stream holds memory images of these types.
static_assert(sizeof(OdGePoint3d) == 24 && sizeof(OdGeVector3d) == 24);
static_assert(sizeof(OdGePoint2d) == 16);
// Mappers go into the stream whole, 144 bytes apiece, as part of the face data. A change in the
// size of this type changes the record layout, and the assertion makes that visible at compile
// time.
static_assert(sizeof(OdGiMapper) == 144);
static_assert(sizeof(OdCmPackedColor) == 4 && sizeof(OdCmPackedTransparency) == 4);
static_assert(sizeof(OdGsMarker) == 8);
// Reading back copies raw bytes over an existing object, which the language permits only for
// trivially copyable types.
static_assert(std::is_trivially_copyable_v<OdGePoint3d> &&
              std::is_trivially_copyable_v<OdGiMapper>);

namespace {

// Bits of the polyline's flags word, telling the reader which optional fields follow it. A normal
// and a marker without an extrusion give 1 | 4 = 5, and the reader then takes a vector and an
// int64.
constexpr OdInt32 kPolylineNormal = 1;
constexpr OdInt32 kPolylineExtrusion = 2;
constexpr OdInt32 kPolylineMarker = 4;
// The same idea for elliptical arcs, in a 16-bit word: an extrusion and end points together give
// 3, with the extrusion stored first.
constexpr OdInt16 kEllipExtrusion = 1;
constexpr OdInt16 kEllipEndPoints = 2;

// Recorder and player both call these three mesh helpers, so the attribute arrays need no stored
// length. A mesh of 3 rows and 4 columns has 12 vertices, 17 edges and 6 faces. One operand is
// widened before multiplying so that the product is formed in 64 bits.
OdInt64 meshVertices(OdInt32 rows, OdInt32 columns) {
  return rows > 0 && columns > 0 ? OdInt64(rows) * columns : 0;
}

OdInt64 meshEdges(OdInt32 rows, OdInt32 columns) {
  if (rows <= 0 || columns <= 0)
    return 0;
  // Edges along the rows plus edges along the columns: for 3 by 4 that is 3 * 3 + 4 * 2 = 17. A
  // single row of 4 points still has 3 edges, though it has no face.
  return OdInt64(rows) * (columns - 1) + OdInt64(columns) * (rows - 1);
}

OdInt64 meshFaces(OdInt32 rows, OdInt32 columns) {
  return rows > 1 && columns > 1 ? OdInt64(rows - 1) * (columns - 1) : 0;
}

// Edges: the indices of every loop; faces: the outer loops. A loop that runs past the end of the
// list ends the count.
void shellCounts(OdInt32 faceListSize, const OdInt32* faceList, OdInt64& edges, OdInt64& faces) {
  edges = 0;
  faces = 0;
  // A positive count opens a face and a negative one is a hole in it, so holes add edges but no
  // face. Loops of 4 and -3 give 7 edges and 1 face.
  odgiWalkFaceListLoops(faceListSize, faceList, [&](OdInt32, OdInt32 count, OdInt32 size) {
    edges += size;
    if (count > 0)
      ++faces;
    return true;
  });
}

// Ties a count to its pointer: a null array or a count of zero or less becomes 0, so the count
// written to the stream agrees with the data that follows it.
OdInt32 countOf(OdInt64 count, const void* data) {
  return data && count > 0 ? OdInt32(count) : 0;
}

} // namespace

// --- recording ---

OdGiGeometryRecorder::OdGiGeometryRecorder() {
  setPageSize(kPageSize);
}

// The width written is that of the argument's type, and the player must read the same type back.
// This is why callers cast enums and ints to OdInt32 or OdInt16 explicitly. Given a pointer, it
// stores the address itself, not the object behind it.
template <class T>
void OdGiGeometryRecorder::put(const T& value) {
  static_assert(std::is_trivially_copyable_v<T>);
  putBytes(&value, OdUInt32(sizeof(T)));
}

// Writes the coordinates without a count. Callers store the count first, or, for a mesh, the
// dimensions from which the reader works it out.
void OdGiGeometryRecorder::putPoints(OdInt64 count, const OdGePoint3d* points) {
  if (count > 0)
    putBytes(points, OdUInt32(count * OdInt64(sizeof(OdGePoint3d))));
}

// Takes 24 bytes whether or not the vector is given, which keeps the layout fixed without a flag.
// The price is that a supplied zero vector can't be told from an absent one on replay.
void OdGiGeometryRecorder::putOptional(const OdGeVector3d* vector) {
  put(vector ? *vector : OdGeVector3d());
}

namespace {

// One presence byte, then the values with no count, since the reader derives the count from the
// mesh dimensions, the face list or the points. A non-null array with a count of 0 still writes a
// presence byte of 1, and the reader then expects no values after it.
template <class T>
void putArray(OdBlob& stream, const T* values, OdInt64 count) {
  stream.putByte(values ? 1 : 0);
  if (values && count > 0)
    stream.putBytes(values, OdUInt32(count * OdInt64(sizeof(T))));
}

} // namespace

// The order of the arrays is the format, and EdgeArrays::read must follow it. With only 16-bit
// colours given for 17 edges, the block takes 1 byte for the record, 1 + 34 for the colours and 5
// zero bytes for the absent arrays, 41 in all.
void OdGiGeometryRecorder::putEdgeData(const OdGiEdgeData* edgeData, OdInt64 edges) {
  putByte(edgeData ? 1 : 0);
  if (!edgeData)
    return;
  putArray(*this, edgeData->colors(), edges);
  putArray(*this, edgeData->trueColors(), edges);
  putArray(*this, edgeData->layerIds(), edges);
  putArray(*this, edgeData->linetypeIds(), edges);
  putArray(*this, edgeData->selectionMarkers(), edges);
  putArray(*this, edgeData->visibility(), edges);
}

// Matched by FaceArrays::read. The order differs from that of the edge data: there are no
// linetypes, and the normals come before the visibility. Materials are stored as addresses, while
// mappers are stored by value.
void OdGiGeometryRecorder::putFaceData(const OdGiFaceData* faceData, OdInt64 faces) {
  putByte(faceData ? 1 : 0);
  if (!faceData)
    return;
  putArray(*this, faceData->colors(), faces);
  putArray(*this, faceData->trueColors(), faces);
  putArray(*this, faceData->layerIds(), faces);
  putArray(*this, faceData->selectionMarkers(), faces);
  putArray(*this, faceData->normals(), faces);
  putArray(*this, faceData->visibility(), faces);
  putArray(*this, faceData->materials(), faces);
  putArray(*this, faceData->mappers(), faces);
  putArray(*this, faceData->transparency(), faces);
}

void OdGiGeometryRecorder::putVertexData(const OdGiVertexData* vertexData, OdInt64 vertices) {
  putByte(vertexData ? 1 : 0);
  if (!vertexData)
    return;
  // The orientation flag is narrowed to 16 bits here and read back as OdInt16, ahead of the two
  // arrays.
  put(OdInt16(vertexData->orientationFlag()));
  putArray(*this, vertexData->normals(), vertices);
  putArray(*this, vertexData->trueColors(), vertices);
}

// A fixed-size record of 84 bytes: 4 for the code, 24 for the centre, 8 for the radius and 24 for
// each of the two vectors.
void OdGiGeometryRecorder::circleProc(const OdGePoint3d& center, double radius,
                                      const OdGeVector3d& normal, const OdGeVector3d* extrusion) {
  put(OdInt32(kCircle));
  put(center);
  put(radius);
  put(normal);
  putOptional(extrusion);
}

void OdGiGeometryRecorder::circleProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint,
                                      const OdGePoint3d& thirdPoint,
                                      const OdGeVector3d* extrusion) {
  // Both circle overloads need their own code, because the fields after the code have different
  // types and sizes.
  put(OdInt32(kCircle3Points));
  put(firstPoint);
  put(secondPoint);
  put(thirdPoint);
  putOptional(extrusion);
}

void OdGiGeometryRecorder::circularArcProc(const OdGePoint3d& center, double radius,
                                           const OdGeVector3d& normal,
                                           const OdGeVector3d& startVector, double sweepAngle,
                                           OdGiArcType arcType, const OdGeVector3d* extrusion) {
  put(OdInt32(kCircularArc));
  put(center);
  put(radius);
  put(normal);
  put(startVector);
  put(sweepAngle);
  // The arc type takes two bytes, so the vector after it starts at an offset that is not a
  // multiple of 8. The reader copes because it copies bytes into a local instead of pointing into
  // the stream.
  put(OdInt16(arcType));
  putOptional(extrusion);
}

void OdGiGeometryRecorder::circularArcProc(const OdGePoint3d& start, const OdGePoint3d& point,
                                           const OdGePoint3d& end, OdGiArcType arcType,
                                           const OdGeVector3d* extrusion) {
  put(OdInt32(kCircularArc3Points));
  put(start);
  put(point);
  put(end);
  put(OdInt16(arcType));
  putOptional(extrusion);
}

void OdGiGeometryRecorder::polylineProc(OdInt32 numPoints, const OdGePoint3d* vertexList,
                                        const OdGeVector3d* normal, const OdGeVector3d* extrusion,
                                        OdGsMarker baseSubEntMarker) {
  // A null vertex list is recorded as a polyline of no points, with its normal, extrusion and
  // marker still kept.
  const OdInt32 count = countOf(numPoints, vertexList);
  put(OdInt32(kPolyline));
  put(count);
  putPoints(count, vertexList);
  // Flags are used here in place of zero vectors, so a zero normal or extrusion passed by the
  // caller is replayed as a zero vector and not as null. A marker of -1 means none and takes no
  // space; the player starts from -1 when the bit is clear.
  const OdInt32 flags = (normal ? kPolylineNormal : 0) | (extrusion ? kPolylineExtrusion : 0) |
                        (baseSubEntMarker != -1 ? kPolylineMarker : 0);
  put(flags);
  if (normal)
    put(*normal);
  if (extrusion)
    put(*extrusion);
  if (baseSubEntMarker != -1)
    put(OdInt64(baseSubEntMarker));
}

// Unlike a polyline, a polygon stores both vectors unconditionally and has no flags word, so the
// player has to judge from their lengths whether they were given.
void OdGiGeometryRecorder::polygonProc(OdInt32 numPoints, const OdGePoint3d* vertexList,
                                       const OdGeVector3d* normal, const OdGeVector3d* extrusion) {
  const OdInt32 count = countOf(numPoints, vertexList);
  put(OdInt32(kPolygon));
  put(count);
  putPoints(count, vertexList);
  putOptional(normal);
  putOptional(extrusion);
}

void OdGiGeometryRecorder::meshProc(OdInt32 numRows, OdInt32 numColumns,
                                    const OdGePoint3d* vertexList, const OdGiEdgeData* edgeData,
                                    const OdGiFaceData* faceData,
                                    const OdGiVertexData* vertexData) {
  // Without points the mesh is recorded as an empty one.
  const OdInt32 rows = vertexList && meshVertices(numRows, numColumns) ? numRows : 0;
  // Both dimensions are kept or both become zero. For 3 rows and 0 columns meshVertices gives 0,
  // so rows becomes 0 and then columns too; the edge, face and vertex counts below follow from
  // these values, exactly as the player will compute them.
  const OdInt32 columns = rows ? numColumns : 0;
  put(OdInt32(kMesh));
  put(rows);
  put(columns);
  putPoints(meshVertices(rows, columns), vertexList);
  putEdgeData(edgeData, meshEdges(rows, columns));
  putFaceData(faceData, meshFaces(rows, columns));
  putVertexData(vertexData, meshVertices(rows, columns));
}

void OdGiGeometryRecorder::shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                     OdInt32 faceListSize, const OdInt32* faceList,
                                     const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                                     const OdGiVertexData* vertexData) {
  const OdInt32 vertices = countOf(numVertices, vertexList);
  // Everything after this uses the adjusted size: it is what goes into the stream, and the player
  // repeats shellCounts on the list it reads back. Counting from the raw argument could give
  // totals the player would not arrive at.
  const OdInt32 listSize = countOf(faceListSize, faceList);
  OdInt64 edges = 0;
  OdInt64 faces = 0;
  shellCounts(listSize, faceList, edges, faces);
  // The vertices and the face list must precede the attribute blocks, since the reader can't size
  // those blocks until it has both.
  put(OdInt32(kShell));
  put(vertices);
  putPoints(vertices, vertexList);
  put(listSize);
  if (listSize > 0)
    putBytes(faceList, OdUInt32(listSize) * OdUInt32(sizeof(OdInt32)));
  putEdgeData(edgeData, edges);
  putFaceData(faceData, faces);
  putVertexData(vertexData, vertices);
}

void OdGiGeometryRecorder::ttfPolyDrawProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                           OdInt32 faceListSize, const OdInt32* faceList,
                                           const OdUInt8*, const OdGiFaceData* faceData) {
  // The per-point types are dropped, so a replayed outline reaches the destination as
  // straight-edged faces.
  shellProc(numVertices, vertexList, faceListSize, faceList, nullptr, faceData, nullptr);
}

void OdGiGeometryRecorder::textProc(const OdGePoint3d& position, const OdGeVector3d& u,
                                    const OdGeVector3d& v, const OdChar* text, OdInt32 length,
                                    bool raw, const OdGiTextStyle* style,
                                    const OdGeVector3d* extrusion) {
  // The length counts OdChar units, not bytes. No terminator is stored; the player adds one after
  // reading.
  const OdInt32 count = countOf(length, text);
  put(OdInt32(kText));
  put(position);
  put(u);
  put(v);
  put(count);
  if (count > 0)
    putBytes(text, OdUInt32(count) * OdUInt32(sizeof(OdChar)));
  putByte(raw ? 1 : 0);
  // Stores the address of the style, so a later change to the style object shows up in the replay.
  put(style);
  putOptional(extrusion);
}

void OdGiGeometryRecorder::textProcEx(const OdGePoint3d& position, const OdGeVector3d& u,
                                      const OdGeVector3d& v, const OdChar* text, OdInt32 length,
                                      bool raw, const OdGiTextStyle* style,
                                      const OdGeVector3d* extrusion, const OdGeExtents3d*) {
  textProc(position, u, v, text, length, raw, style, extrusion);
}

void OdGiGeometryRecorder::shapeProc(const OdGePoint3d& position, const OdGeVector3d& u,
                                     const OdGeVector3d& v, int shapeNumber,
                                     const OdGiTextStyle* style, const OdGeVector3d* extrusion) {
  put(OdInt32(kShape));
  put(position);
  put(u);
  put(v);
  put(OdInt32(shapeNumber));
  put(style);
  putOptional(extrusion);
}

// Takes the curve apart into plain arrays, because the curve object itself can't be stored as a
// memory image. The rational and periodic results are fetched but not written; the weights, with
// their own count that may be 0, are what remains of the former.
void OdGiGeometryRecorder::nurbsProc(const OdGeNurbCurve3d& nurbsCurve) {
  int degree = 0;
  bool rational = false;
  bool periodic = false;
  OdGeKnotVector knots;
  OdGePoint3dArray controlPoints;
  OdGeDoubleArray weights;
  nurbsCurve.getDefinitionData(degree, rational, periodic, knots, controlPoints, weights);
  put(OdInt32(kNurbs));
  put(OdInt32(degree));
  put(OdInt32(knots.length()));
  if (knots.length() > 0)
    putBytes(knots.getPtr(), OdUInt32(knots.length()) * OdUInt32(sizeof(double)));
  put(OdInt32(controlPoints.length()));
  putPoints(controlPoints.length(), controlPoints.asArrayPtr());
  put(OdInt32(weights.length()));
  if (!weights.isEmpty())
    putBytes(weights.asArrayPtr(), weights.length() * OdUInt32(sizeof(double)));
}

void OdGiGeometryRecorder::ellipArcProc(const OdGeEllipArc3d& ellipArc,
                                        const OdGePoint3d* endPointOverrides, OdGiArcType arcType,
                                        const OdGeVector3d* extrusion) {
  put(OdInt32(kEllipArc));
  put(ellipArc.center());
  // Axis and radius are folded into one vector whose length is the radius. An axis (1, 0, 0) with
  // radius 5 is stored as (5, 0, 0), and the player splits it again into length 5 and direction
  // (1, 0, 0).
  put(ellipArc.majorAxis() * ellipArc.majorRadius());
  put(ellipArc.minorAxis() * ellipArc.minorRadius());
  put(ellipArc.startAng());
  put(ellipArc.endAng());
  put(OdInt16(arcType));
  put(OdInt16((extrusion ? kEllipExtrusion : 0) | (endPointOverrides ? kEllipEndPoints : 0)));
  if (extrusion)
    put(*extrusion);
  // The overrides are an array of two points, start and end, and both are read from it whenever
  // the pointer is not null.
  if (endPointOverrides) {
    put(endPointOverrides[0]);
    put(endPointOverrides[1]);
  }
}

void OdGiGeometryRecorder::rasterImageProc(const OdGePoint3d& origin, const OdGeVector3d& u,
                                           const OdGeVector3d& v, const OdGiRasterImage* image,
                                           const OdGePoint2d* boundary, OdUInt32 numBoundary,
                                           bool transparency, double brightness, double contrast,
                                           double fade) {
  // The incoming count is unsigned but the stored one is signed, and the player refuses negative
  // counts. A value above 0x7FFFFFFF is therefore recorded as no boundary, as is a null pointer.
  const OdInt32 count = boundary && numBoundary <= 0x7FFFFFFFu ? OdInt32(numBoundary) : 0;
  put(OdInt32(kRasterImage));
  put(origin);
  put(u);
  put(v);
  put(image);
  put(count);
  if (count > 0)
    putBytes(boundary, OdUInt32(count) * OdUInt32(sizeof(OdGePoint2d)));
  putByte(transparency ? 1 : 0);
  put(brightness);
  put(contrast);
  put(fade);
}

void OdGiGeometryRecorder::metafileProc(const OdGePoint3d& origin, const OdGeVector3d& u,
                                        const OdGeVector3d& v, const OdGiMetafile* metafile,
                                        bool dcAligned, bool allowClipping) {
  put(OdInt32(kMetafile));
  put(origin);
  put(u);
  put(v);
  put(metafile);
  putByte(dcAligned ? 1 : 0);
  putByte(allowClipping ? 1 : 0);
}

void OdGiGeometryRecorder::xlineProc(const OdGePoint3d& firstPoint,
                                     const OdGePoint3d& secondPoint) {
  put(OdInt32(kXline));
  put(firstPoint);
  put(secondPoint);
}

void OdGiGeometryRecorder::rayProc(const OdGePoint3d& basePoint, const OdGePoint3d& throughPoint) {
  put(OdInt32(kRay));
  put(basePoint);
  put(throughPoint);
}

// The second point lies at the full length of the direction: point (1, 2, 0) with direction (0, 3,
// 0) is recorded as (1, 2, 0) and (1, 5, 0). A replay therefore keeps the line but delivers it in
// two-point form.
void OdGiGeometryRecorder::xlineDirProc(const OdGePoint3d& point, const OdGeVector3d& direction) {
  xlineProc(point, point + direction);
}

// Works as xlineDirProc does; the order of the points matters here, since the first is the start
// of the ray.
void OdGiGeometryRecorder::rayDirProc(const OdGePoint3d& point, const OdGeVector3d& direction) {
  rayProc(point, point + direction);
}

// --- replaying ---

namespace {

// Reads memory images from the stream into locals.
class Reader {
public:
  explicit Reader(OdBlob& stream) : m_stream(stream) {}

  template <class T>
  T get() {
    // Records are packed without padding, so values are copied into a properly aligned local. bool
    // is ruled out because a byte other than 0 or 1 is not a valid bool; getBool compares the byte
    // instead.
    static_assert(std::is_trivially_copyable_v<T> && !std::is_same_v<T, bool>);
    T value;
    m_stream.getBytes(&value, OdUInt32(sizeof(T)));
    return value;
  }
  bool getBool() { return m_stream.getByte() != 0; }
  // A count, refused when negative.
  OdInt32 getCount() {
    const OdInt32 count = get<OdInt32>();
    // Without this test getArray would take a negative count for an empty array, and reading would
    // go on as if the record were sound.
    if (count < 0)
      throw OdError(eInvalidInput);
    return count;
  }
  // `count` values into the array; OdError 46 before anything is allocated when the stream holds
  // fewer bytes.
  template <class T, class A>
  void getArray(OdArray<T, A>& values, OdInt64 count) {
    // Cleared before the count is tested, so a count of zero leaves an empty array and not the
    // values of an earlier read.
    values.clear();
    if (count <= 0)
      return;
    const OdUInt64 bytes = OdUInt64(count) * sizeof(T);
    // Checks the request against what remains in the stream and against the 32-bit size that
    // getBytes is given. With 100 bytes left, 4 points need 96 and pass, while 5 need 120 and
    // throw.
    if (bytes > m_stream.length() - m_stream.tell() || bytes > 0xFFFFFFFFu)
      throw OdError(eUnexpectedEndOfFile);
    values.resize(OdUInt32(count));
    m_stream.getBytes(values.asArrayPtr(), OdUInt32(bytes));
  }
  // A presence byte and, when set, `count` values; null when absent.
  template <class T, class A>
  const T* getOptionalArray(OdArray<T, A>& values, OdInt64 count) {
    // An absent array has just its presence byte in the stream, so nothing more is consumed.
    // Otherwise the result points into the storage of values, which the caller must keep alive and
    // unchanged while the pointer is in use.
    if (!getBool())
      return nullptr;
    getArray(values, count);
    return values.asArrayPtr();
  }

private:
  // Held by reference, so reads advance the position of the player's own stream and the next
  // record starts where this one ended.
  OdBlob& m_stream;
};

template <class T>
using PlainArray = OdArray<T, OdMemoryAllocator<T>>;

// Storage for the edge attributes together with the record that points into it. The destination
// receives the address of the record, so the object must live until that call has returned;
// playRecord keeps it as a local for this reason.
struct EdgeArrays {
  PlainArray<OdUInt16> colors;
  PlainArray<OdCmPackedColor> trueColors;
  PlainArray<OdDbStub*> layers;
  PlainArray<OdDbStub*> linetypes;
  PlainArray<OdGsMarker> markers;
  PlainArray<OdUInt8> visibility;
  OdGiEdgeData record;

  const OdGiEdgeData* read(Reader& in, OdInt64 count) {
    if (!in.getBool())
      return nullptr;
    // The setters run in the order in which putEdgeData wrote the arrays. An array that was absent
    // is set to null, and one that is present is expected to hold count values.
    record.setColors(in.getOptionalArray(colors, count));
    record.setTrueColors(in.getOptionalArray(trueColors, count));
    record.setLayers(in.getOptionalArray(layers, count));
    record.setLinetypes(in.getOptionalArray(linetypes, count));
    record.setSelectionMarkers(in.getOptionalArray(markers, count));
    record.setVisibility(in.getOptionalArray(visibility, count));
    return &record;
  }
};

// The face counterpart of EdgeArrays, with the same lifetime rule. Layers and materials are arrays
// of addresses, so the objects they refer to must still exist when the destination uses them.
struct FaceArrays {
  PlainArray<OdUInt16> colors;
  PlainArray<OdCmPackedColor> trueColors;
  PlainArray<OdDbStub*> layers;
  PlainArray<OdGsMarker> markers;
  PlainArray<OdGeVector3d> normals;
  PlainArray<OdUInt8> visibility;
  PlainArray<OdDbStub*> materials;
  PlainArray<OdGiMapper> mappers;
  PlainArray<OdCmPackedTransparency> transparencies;
  OdGiFaceData record;

  const OdGiFaceData* read(Reader& in, OdInt64 count) {
    if (!in.getBool())
      return nullptr;
    // Follows the order of putFaceData. Swapping two lines would compile, yet the values would be
    // read from the wrong bytes.
    record.setColors(in.getOptionalArray(colors, count));
    record.setTrueColors(in.getOptionalArray(trueColors, count));
    record.setLayers(in.getOptionalArray(layers, count));
    record.setSelectionMarkers(in.getOptionalArray(markers, count));
    record.setNormals(in.getOptionalArray(normals, count));
    record.setVisibility(in.getOptionalArray(visibility, count));
    record.setMaterials(in.getOptionalArray(materials, count));
    record.setMappers(in.getOptionalArray(mappers, count));
    record.setTransparency(in.getOptionalArray(transparencies, count));
    return &record;
  }
};

struct VertexArrays {
  PlainArray<OdGeVector3d> normals;
  PlainArray<OdCmPackedColor> trueColors;
  OdGiVertexData record;

  const OdGiVertexData* read(Reader& in, OdInt64 count) {
    if (!in.getBool())
      return nullptr;
    // The flag comes before the arrays and is present whenever the block is, even if both arrays
    // are absent.
    record.setOrientationFlag(in.get<OdInt16>());
    record.setNormals(in.getOptionalArray(normals, count));
    record.setTrueColors(in.getOptionalArray(trueColors, count));
    return &record;
  }
};

// The vector, or null when it is zero within the global tolerance.
const OdGeVector3d* nonZero(const OdGeVector3d& vector) {
  // Returns the address of the caller's own variable, so it must be passed a named local and not a
  // temporary. Because of the tolerance, a tiny non-zero vector also comes back as null.
  return vector.isZeroLength(OdGeContext::tol) ? nullptr : &vector;
}

} // namespace

// The end is given by the caller because the stream may still hold older bytes beyond the latest
// recording. It is compared between records only: one that starts before endOffset is played
// whole, even if it runs past it.
void OdGiGeometryPlayer::play(OdInt32 endOffset) {
  while (OdInt32(m_pStream->tell()) < endOffset)
    playRecord();
}

// Fields go into named locals one statement at a time, since C++ leaves the order of evaluating
// call arguments open and the reads must follow the stream. The destination is called after the
// whole record has been read, so a record cut short throws without a partial call, and on success
// the position is at the next record.
void OdGiGeometryPlayer::playRecord() {
  Reader in(*m_pStream);
  OdGiConveyorGeometry& destination = *m_pDestination;
  const OdInt32 code = in.get<OdInt32>();
  switch (code) {
  case OdGiGeometryRecorder::kCircle: {
    const auto center = in.get<OdGePoint3d>();
    const double radius = in.get<double>();
    const auto normal = in.get<OdGeVector3d>();
    const auto extrusion = in.get<OdGeVector3d>();
    // nonZero undoes putOptional, turning the three stored zeros back into a null extrusion.
    destination.circleProc(center, radius, normal, nonZero(extrusion));
    return;
  }
  case OdGiGeometryRecorder::kCircle3Points: {
    const auto first = in.get<OdGePoint3d>();
    const auto second = in.get<OdGePoint3d>();
    const auto third = in.get<OdGePoint3d>();
    const auto extrusion = in.get<OdGeVector3d>();
    destination.circleProc(first, second, third, nonZero(extrusion));
    return;
  }
  case OdGiGeometryRecorder::kCircularArc: {
    const auto center = in.get<OdGePoint3d>();
    const double radius = in.get<double>();
    const auto normal = in.get<OdGeVector3d>();
    const auto startVector = in.get<OdGeVector3d>();
    const double sweep = in.get<double>();
    const auto arcType = OdGiArcType(in.get<OdInt16>());
    const auto extrusion = in.get<OdGeVector3d>();
    destination.circularArcProc(center, radius, normal, startVector, sweep, arcType,
                                nonZero(extrusion));
    return;
  }
  case OdGiGeometryRecorder::kCircularArc3Points: {
    const auto start = in.get<OdGePoint3d>();
    const auto point = in.get<OdGePoint3d>();
    const auto end = in.get<OdGePoint3d>();
    const auto arcType = OdGiArcType(in.get<OdInt16>());
    const auto extrusion = in.get<OdGeVector3d>();
    destination.circularArcProc(start, point, end, arcType, nonZero(extrusion));
    return;
  }
  case OdGiGeometryRecorder::kPolyline: {
    OdGePoint3dArray points;
    // The count is read while the arguments are evaluated, before getArray starts on the points,
    // so the two reads happen in stream order.
    in.getArray(points, in.getCount());
    const OdInt32 flags = in.get<OdInt32>();
    OdGeVector3d normal;
    OdGeVector3d extrusion;
    OdGsMarker marker = -1;
    // The three tests must keep this order, which is that of the fields in the stream. An absent
    // field takes no bytes, so reading it regardless would consume the start of the next record.
    if (flags & kPolylineNormal)
      normal = in.get<OdGeVector3d>();
    if (flags & kPolylineExtrusion)
      extrusion = in.get<OdGeVector3d>();
    if (flags & kPolylineMarker)
      marker = in.get<OdInt64>();
    destination.polylineProc(OdInt32(points.length()), points.asArrayPtr(),
                             (flags & kPolylineNormal) ? &normal : nullptr,
                             (flags & kPolylineExtrusion) ? &extrusion : nullptr, marker);
    return;
  }
  case OdGiGeometryRecorder::kPolygon: {
    OdGePoint3dArray points;
    in.getArray(points, in.getCount());
    const auto normal = in.get<OdGeVector3d>();
    const auto extrusion = in.get<OdGeVector3d>();
    // A zero extrusion goes, then a zero normal; with an extrusion both stay.
    const OdGeVector3d* extrusionGiven = nonZero(extrusion);
    // With normal (0, 0, 0) and extrusion (0, 0, 1) both pointers are passed on; with both zero,
    // both are null; with only the normal non-zero, it is passed on alone.
    const OdGeVector3d* normalGiven = extrusionGiven ? &normal : nonZero(normal);
    destination.polygonProc(OdInt32(points.length()), points.asArrayPtr(), normalGiven,
                            extrusionGiven);
    return;
  }
  case OdGiGeometryRecorder::kMesh: {
    const OdInt32 rows = in.get<OdInt32>();
    const OdInt32 columns = in.get<OdInt32>();
    OdGePoint3dArray points;
    // A mesh has no point count of its own: 3 rows and 4 columns mean that 12 points, or 288
    // bytes, follow.
    in.getArray(points, meshVertices(rows, columns));
    EdgeArrays edges;
    FaceArrays faces;
    VertexArrays vertices;
    // Read in separate statements to keep the recorded order of edges, faces and vertices. The
    // three holders are declared outside these calls so that their arrays are still there for
    // meshProc.
    const OdGiEdgeData* edgeData = edges.read(in, meshEdges(rows, columns));
    const OdGiFaceData* faceData = faces.read(in, meshFaces(rows, columns));
    const OdGiVertexData* vertexData = vertices.read(in, meshVertices(rows, columns));
    destination.meshProc(rows, columns, points.asArrayPtr(), edgeData, faceData, vertexData);
    return;
  }
  case OdGiGeometryRecorder::kShell: {
    OdGePoint3dArray points;
    in.getArray(points, in.getCount());
    PlainArray<OdInt32> faceList;
    in.getArray(faceList, in.getCount());
    OdInt64 edgeCount = 0;
    OdInt64 faceCount = 0;
    // Repeats the recorder's count on the same list, which gives the sizes of the edge and face
    // arrays that follow.
    shellCounts(OdInt32(faceList.length()), faceList.asArrayPtr(), edgeCount, faceCount);
    EdgeArrays edges;
    FaceArrays faces;
    VertexArrays vertices;
    const OdGiEdgeData* edgeData = edges.read(in, edgeCount);
    const OdGiFaceData* faceData = faces.read(in, faceCount);
    const OdGiVertexData* vertexData = vertices.read(in, OdInt64(points.length()));
    destination.shellProc(OdInt32(points.length()), points.asArrayPtr(), OdInt32(faceList.length()),
                          faceList.asArrayPtr(), edgeData, faceData, vertexData);
    return;
  }
  case OdGiGeometryRecorder::kText: {
    const auto position = in.get<OdGePoint3d>();
    const auto u = in.get<OdGeVector3d>();
    const auto v = in.get<OdGeVector3d>();
    PlainArray<OdChar> text;
    in.getArray(text, in.getCount());
    // Taken before the terminator is appended, so the destination gets the recorded length: two
    // characters give an array of 3 and a length of 2.
    const OdInt32 length = OdInt32(text.length());
    text.append(OdChar(0));
    const bool raw = in.getBool();
    // Reads back the stored address, which is meaningful only in the process that recorded it and
    // while the style object exists.
    const auto* style = in.get<const OdGiTextStyle*>();
    const auto extrusion = in.get<OdGeVector3d>();
    destination.textProc(position, u, v, text.asArrayPtr(), length, raw, style, nonZero(extrusion));
    return;
  }
  case OdGiGeometryRecorder::kShape: {
    const auto position = in.get<OdGePoint3d>();
    const auto u = in.get<OdGeVector3d>();
    const auto v = in.get<OdGeVector3d>();
    const OdInt32 shapeNumber = in.get<OdInt32>();
    const auto* style = in.get<const OdGiTextStyle*>();
    const auto extrusion = in.get<OdGeVector3d>();
    destination.shapeProc(position, u, v, shapeNumber, style, nonZero(extrusion));
    return;
  }
  case OdGiGeometryRecorder::kNurbs: {
    const OdInt32 degree = in.get<OdInt32>();
    OdGeDoubleArray knots;
    // Knots, control points and weights are read with separate counts, so no relation between
    // their lengths or to the degree is checked here.
    in.getArray(knots, in.getCount());
    OdGePoint3dArray controlPoints;
    in.getArray(controlPoints, in.getCount());
    OdGeDoubleArray weights;
    in.getArray(weights, in.getCount());
    // The curve is built on the stack from the arrays above and handed over by reference, so the
    // destination must copy whatever it wants to keep.
    const OdGeNurbCurve3d curve(degree,
                                OdGeKnotVector(OdInt32(knots.length()), knots.asArrayPtr(), 1e-9),
                                controlPoints, weights, false);
    destination.nurbsProc(curve);
    return;
  }
  case OdGiGeometryRecorder::kEllipArc: {
    const auto center = in.get<OdGePoint3d>();
    const auto major = in.get<OdGeVector3d>();
    const auto minor = in.get<OdGeVector3d>();
    const double startAngle = in.get<double>();
    const double endAngle = in.get<double>();
    const auto arcType = OdGiArcType(in.get<OdInt16>());
    const OdInt16 flags = in.get<OdInt16>();
    OdGeVector3d extrusion;
    OdGePoint3d ends[2];
    if (flags & kEllipExtrusion)
      extrusion = in.get<OdGeVector3d>();
    if (flags & kEllipEndPoints) {
      // Both points share one flag: they are stored together or not at all.
      ends[0] = in.get<OdGePoint3d>();
      ends[1] = in.get<OdGePoint3d>();
    }
    // Recovers the radii as the lengths of the stored vectors. A vector of length zero is passed
    // on undivided, which avoids a division by zero and leaves a zero axis with a zero radius.
    const double majorRadius = major.length();
    const double minorRadius = minor.length();
    const OdGeEllipArc3d arc(center, majorRadius > 0.0 ? major / majorRadius : major,
                             minorRadius > 0.0 ? minor / minorRadius : minor, majorRadius,
                             minorRadius, startAngle, endAngle);
    // As with polylines, the flags decide between a pointer and null, so a zero extrusion survives
    // the round trip.
    destination.ellipArcProc(arc, (flags & kEllipEndPoints) ? ends : nullptr, arcType,
                             (flags & kEllipExtrusion) ? &extrusion : nullptr);
    return;
  }
  case OdGiGeometryRecorder::kRasterImage: {
    const auto origin = in.get<OdGePoint3d>();
    const auto u = in.get<OdGeVector3d>();
    const auto v = in.get<OdGeVector3d>();
    const auto* image = in.get<const OdGiRasterImage*>();
    PlainArray<OdGePoint2d> boundary;
    in.getArray(boundary, in.getCount());
    const bool transparency = in.getBool();
    const double brightness = in.get<double>();
    const double contrast = in.get<double>();
    const double fade = in.get<double>();
    destination.rasterImageProc(origin, u, v, image, boundary.asArrayPtr(), boundary.length(),
                                transparency, brightness, contrast, fade);
    return;
  }
  case OdGiGeometryRecorder::kMetafile: {
    const auto origin = in.get<OdGePoint3d>();
    const auto u = in.get<OdGeVector3d>();
    const auto v = in.get<OdGeVector3d>();
    const auto* metafile = in.get<const OdGiMetafile*>();
    const bool dcAligned = in.getBool();
    const bool allowClipping = in.getBool();
    destination.metafileProc(origin, u, v, metafile, dcAligned, allowClipping);
    return;
  }
  case OdGiGeometryRecorder::kXline: {
    const auto first = in.get<OdGePoint3d>();
    const auto second = in.get<OdGePoint3d>();
    // Lines recorded through xlineDirProc arrive here too, since they were stored under the same
    // code.
    destination.xlineProc(first, second);
    return;
  }
  case OdGiGeometryRecorder::kRay: {
    const auto base = in.get<OdGePoint3d>();
    const auto through = in.get<OdGePoint3d>();
    destination.rayProc(base, through);
    return;
  }
  default:
    // An unknown code can't be skipped, as nothing in the record tells its size. The position is
    // left just after the code.
    throw OdError(eInvalidInput);
  }
}
