/*
 * Stores drawing calls as records that keep their own copies of the caller's data and later repeat
 * the call on an OdGiConveyorGeometry. A record is filled once, by its constructor, a static
 * `create` or `fill`, and its const `play` then sends the stored values on. Variable-length data
 * lives either inline behind the record in one block, as for polylines, polygons, shell runs and
 * text, or in separate blocks that the record's destructor releases, as for meshes, shells and
 * image boundaries. Text styles are shared between records by reference count, while images and
 * nested metafiles are held as clones.
 */
#include "graphics/vectorise/metafile/OdGiMetafileRecords.h"

#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiConveyorGeometry.h"
#include "graphics/vectorise/OdGiMapper.h"
#include "graphics/vectorise/OdGsView.h"
#include "graphics/vectorise/OdRasterProcessingServices.h"
#include "graphics/vectorise/conveyor/OdGiConveyorContext.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "runtime/objects/OdError.h"
#include "runtime/system/RxDynamicLinker.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {

// How far brightness and contrast may lie from 50, and fade from 0, and still count as unadjusted.
constexpr double kAdjustTol = 1e-10;
// A run of shells smaller than this on the device in both directions plays as one quadrilateral:
// it covers at most the pixel the shells would light, so the cache draws what a direct drawing
// draws. (A run only narrow or only low, a glyph among them, keeps its shape.)
constexpr double kMinDeviceSize = 1.0;

// The offset of an inline array of `count` elements of T placed after `offset` bytes; the
// running size grows by the array.
template <class T>
std::size_t placeArray(std::size_t& size, std::size_t count) {
  // An empty array takes no room and gets offset 0, which is also where the record itself starts.
  // Callers must therefore not copy anything to an offset that came from a zero count.
  if (count == 0)
    return 0;
  // Rounds up to the alignment of T, a power of two. With 42 bytes used and an alignment of 8, (42
  // + 7) & ~7 gives 48; three 24-byte points then bring the running size to 120.
  const std::size_t offset = (size + alignof(T) - 1) & ~(alignof(T) - 1);
  size = offset + sizeof(T) * count;
  return offset;
}

// Copies the elements byte by byte into a block sized beforehand with placeArray, so T must be a
// type that survives memcpy. `offset` has to be the one placeArray returned for the same type and
// count.
template <class T>
T* copyInline(std::byte* block, std::size_t offset, const T* source, std::size_t count) {
  // A null source yields a null pointer even when room was reserved for it, so the record
  // remembers that the array was absent.
  if (!source || count == 0)
    return nullptr;
  T* target = reinterpret_cast<T*>(block + offset);
  std::memcpy(static_cast<void*>(target), source, sizeof(T) * count);
  return target;
}

// The +Z axis, bit for bit (a -0 component is another vector).
bool isZAxis(const OdGeVector3d* vector) {
  // The exact comparison matters because a vector that passes is not stored: playback hands out
  // the kZAxis constant instead, which must have the same bits as what was recorded. A null vector
  // is not the Z axis.
  return vector && std::memcmp(vector, &OdGeVector3d::kZAxis, sizeof(OdGeVector3d)) == 0;
}

} // namespace

// --- Attribute copies -------------------------------------------------------------------------

OdGiEdgeData* odgiCopyEdgeAttributes(const OdGiEdgeData* source, OdUInt32 count) {
  // The attribute arrays carry no length of their own, so `count` must be the number of edges the
  // geometry really has. With nothing to copy the result is null, which playback passes on as "no
  // attributes".
  if (!source || count == 0)
    return nullptr;
  // The copy is built in place in a block from allocBlock, so it must go back through
  // odgiReleaseAttributes and not through delete.
  auto* copy = new (CBaseRecord::allocBlock(sizeof(OdGiEdgeData))) OdGiEdgeData();
  try {
    copy->setColors(odgiCopyToBlock(source->colors(), count));
    copy->setTrueColors(odgiCopyToBlock(source->trueColors(), count));
    copy->setLayers(odgiCopyToBlock(source->layerIds(), count));
    copy->setLinetypes(odgiCopyToBlock(source->linetypeIds(), count));
    copy->setSelectionMarkers(odgiCopyToBlock(source->selectionMarkers(), count));
    copy->setVisibility(odgiCopyToBlock(source->visibility(), count));
  } catch (...) {
    // An allocation may fail halfway. The arrays already attached to the copy are reachable only
    // through it, so they are released here before the exception goes on to the caller.
    odgiReleaseAttributes(copy);
    throw;
  }
  return copy;
}

// Works as the edge version does, with `count` being the number of faces. An attribute array added
// to this list must also be added to the matching odgiReleaseAttributes, or its block leaks.
OdGiFaceData* odgiCopyFaceAttributes(const OdGiFaceData* source, OdUInt32 count) {
  if (!source || count == 0)
    return nullptr;
  auto* copy = new (CBaseRecord::allocBlock(sizeof(OdGiFaceData))) OdGiFaceData();
  try {
    copy->setColors(odgiCopyToBlock(source->colors(), count));
    copy->setTrueColors(odgiCopyToBlock(source->trueColors(), count));
    copy->setLayers(odgiCopyToBlock(source->layerIds(), count));
    copy->setSelectionMarkers(odgiCopyToBlock(source->selectionMarkers(), count));
    copy->setVisibility(odgiCopyToBlock(source->visibility(), count));
    copy->setNormals(odgiCopyToBlock(source->normals(), count));
    copy->setMaterials(odgiCopyToBlock(source->materials(), count));
    copy->setMappers(odgiCopyToBlock(source->mappers(), count));
    copy->setTransparency(odgiCopyToBlock(source->transparency(), count));
  } catch (...) {
    odgiReleaseAttributes(copy);
    throw;
  }
  return copy;
}

// Here `count` is the number of vertices. The orientation flag is a single value for the whole
// set, so it is copied directly and needs no block.
OdGiVertexData* odgiCopyVertexAttributes(const OdGiVertexData* source, OdUInt32 count) {
  if (!source || count == 0)
    return nullptr;
  auto* copy = new (CBaseRecord::allocBlock(sizeof(OdGiVertexData))) OdGiVertexData();
  try {
    copy->setNormals(odgiCopyToBlock(source->normals(), count));
    copy->setOrientationFlag(source->orientationFlag());
    copy->setTrueColors(odgiCopyToBlock(source->trueColors(), count));
  } catch (...) {
    odgiReleaseAttributes(copy);
    throw;
  }
  return copy;
}

// Undoes odgiCopyEdgeAttributes. The accessors return pointers to const, hence the casts; the
// arrays were allocated by the copy function and belong to it.
void odgiReleaseAttributes(OdGiEdgeData* copy) {
  if (!copy)
    return;
  CBaseRecord::releaseBlock(const_cast<OdUInt16*>(copy->colors()));
  CBaseRecord::releaseBlock(const_cast<OdCmPackedColor*>(copy->trueColors()));
  CBaseRecord::releaseBlock(const_cast<OdDbStub**>(copy->layerIds()));
  CBaseRecord::releaseBlock(const_cast<OdDbStub**>(copy->linetypeIds()));
  CBaseRecord::releaseBlock(const_cast<OdGsMarker*>(copy->selectionMarkers()));
  CBaseRecord::releaseBlock(const_cast<OdUInt8*>(copy->visibility()));
  // The object goes last, because the array pointers above are read out of it.
  CBaseRecord::releaseBlock(copy);
}

// Counterpart of odgiCopyFaceAttributes: one release for each array copied there, then the object
// that holds the pointers.
void odgiReleaseAttributes(OdGiFaceData* copy) {
  if (!copy)
    return;
  CBaseRecord::releaseBlock(const_cast<OdUInt16*>(copy->colors()));
  CBaseRecord::releaseBlock(const_cast<OdCmPackedColor*>(copy->trueColors()));
  CBaseRecord::releaseBlock(const_cast<OdDbStub**>(copy->layerIds()));
  CBaseRecord::releaseBlock(const_cast<OdGsMarker*>(copy->selectionMarkers()));
  CBaseRecord::releaseBlock(const_cast<OdUInt8*>(copy->visibility()));
  CBaseRecord::releaseBlock(const_cast<OdGeVector3d*>(copy->normals()));
  CBaseRecord::releaseBlock(const_cast<OdDbStub**>(copy->materials()));
  CBaseRecord::releaseBlock(const_cast<OdGiMapper*>(copy->mappers()));
  CBaseRecord::releaseBlock(const_cast<OdCmPackedTransparency*>(copy->transparency()));
  CBaseRecord::releaseBlock(copy);
}

void odgiReleaseAttributes(OdGiVertexData* copy) {
  if (!copy)
    return;
  CBaseRecord::releaseBlock(const_cast<OdGeVector3d*>(copy->normals()));
  CBaseRecord::releaseBlock(const_cast<OdCmPackedColor*>(copy->trueColors()));
  CBaseRecord::releaseBlock(copy);
}

// Walks a face list, in which a loop is stored as its vertex count followed by that many indices,
// and a negative count marks a hole in the face before it. For {4,0,1,2,3,-3,4,5,6} the result is
// 7 edges and 1 face: the hole adds its three edges but no face. A null list gives zero for both.
void odgiShellFaceListCounts(OdInt32 faceListSize, const OdInt32* faceList, OdUInt32& edges,
                             OdUInt32& faces) {
  edges = 0;
  faces = 0;
  if (!faceList)
    return;
  OdInt32 position = 0;
  while (position < faceListSize) {
    const OdInt32 loop = faceList[position];
    // The value is widened before its sign is dropped, since the smallest 32-bit integer has no
    // positive counterpart in 32 bits.
    const OdInt64 size = std::llabs(OdInt64(loop));
    // A loop that claims more indices than remain ends the walk, and the totals then cover just
    // the loops before it. In a list of 6 entries, a count of 3 at position 3 needs three more
    // entries but finds two, so it is not counted.
    if (size > OdInt64(faceListSize) - position - 1)
      break;
    edges += OdUInt32(size);
    if (loop > 0)
      ++faces;
    // Steps over the count and its indices. A count of zero still advances by one, so the walk
    // cannot stall.
    position += 1 + OdInt32(size);
  }
}

// --- Extruded records --------------------------------------------------------------------------

RecExtruded::RecExtruded(const OdGeVector3d* extrusion) {
  // The flag keeps a missing extrusion apart from a zero vector, since playback must pass null in
  // the first case and a pointer in the second.
  if (extrusion) {
    m_extrusion = *extrusion;
    m_hasExtrusion = true;
  }
}

// Builds the record and its arrays in a single block: first the offsets are laid out and the size
// summed, then the block is allocated and filled. The accessors store no offsets but work them out
// again from the flags, so the order of the placeArray calls here and the arithmetic in
// pointsStart, pointsEnd, normal, extrusion and counts must change together.
RecPolylineArray* RecPolylineArray::create(const OdGePoint3d* points, OdInt32 numPoints,
                                           const OdInt32* counts, OdInt32 numPolylines,
                                           const OdGeVector3d* normal,
                                           const OdGeVector3d* extrusion, OdGsMarker marker) {
  if (numPoints < 0 || numPolylines < 0 || numPolylines >= (1 << 26))
    throw OdError(eInvalidInput);
  // Without points the count drops to zero, so that points() returns null and play has no length
  // that nothing backs.
  if (!points)
    numPoints = 0;
  const bool hasCounts = counts && numPolylines > 0;
  // The value -1 stands for "no marker". It takes no room in the block, and marker() gives it back
  // when the flag is clear.
  const bool hasMarker = marker != -1;
  const bool normalIsZ = isZAxis(normal);
  const bool extrusionIsZ = isZAxis(extrusion);
  // For example, with an 8-byte marker, two 24-byte points, a normal off the Z axis, no extrusion
  // and one count, the marker sits at 24, the points at 32, the normal at 80 and the count at 104.
  std::size_t size = sizeof(RecPolylineArray);
  const std::size_t markerAt = hasMarker ? placeArray<OdGsMarker>(size, 1) : 0;
  const std::size_t pointsAt = placeArray<OdGePoint3d>(size, std::size_t(numPoints));
  const std::size_t normalAt = normal && !normalIsZ ? placeArray<OdGeVector3d>(size, 1) : 0;
  const std::size_t extrusionAt =
      extrusion && !extrusionIsZ ? placeArray<OdGeVector3d>(size, 1) : 0;
  const std::size_t countsAt = hasCounts ? placeArray<OdInt32>(size, std::size_t(numPolylines)) : 0;
  auto* block = static_cast<std::byte*>(allocBlock(size));
  auto* record = new (block) RecPolylineArray();
  record->m_numPoints = numPoints;
  // Without a count list the points form one polyline, which play sends whole.
  record->m_numPolylines = hasCounts ? OdUInt32(numPolylines) : 1u;
  record->m_hasCounts = hasCounts;
  record->m_hasNormal = normal != nullptr;
  record->m_hasExtrusion = extrusion != nullptr;
  record->m_hasMarker = hasMarker;
  record->m_normalIsZ = normalIsZ;
  record->m_extrusionIsZ = extrusionIsZ;
  // The flag must be tested, not just the offset: with no marker, markerAt is 0 and the copy would
  // land on the record's own first bytes. The tests on the Z-axis flags below guard the vectors in
  // the same way.
  if (hasMarker)
    copyInline(block, markerAt, &marker, 1);
  copyInline(block, pointsAt, points, std::size_t(numPoints));
  if (!normalIsZ)
    copyInline(block, normalAt, normal, 1);
  if (!extrusionIsZ)
    copyInline(block, extrusionAt, extrusion, 1);
  if (hasCounts)
    copyInline(block, countsAt, counts, std::size_t(numPolylines));
  return record;
}

// The inline arrays in `create`'s order: marker, points, normal, extrusion, counts. The marker,
// points and vectors are 8-aligned behind the 24-byte record, so each starts where the one before
// ends.
std::size_t RecPolylineArray::pointsStart() const {
  // These checks hold the layout to what the accessors assume, namely that no padding appears
  // between the record, marker, points and vectors. If a field changes the record's size, they
  // fail at compile time instead of letting playback read from the wrong place.
  static_assert(sizeof(RecPolylineArray) == 24);
  static_assert(sizeof(RecPolylineArray) % alignof(OdGePoint3d) == 0);
  static_assert(sizeof(OdGsMarker) % alignof(OdGePoint3d) == 0);
  static_assert(sizeof(OdGePoint3d) % alignof(OdGeVector3d) == 0);
  return sizeof(RecPolylineArray) + (m_hasMarker ? sizeof(OdGsMarker) : 0);
}

std::size_t RecPolylineArray::pointsEnd() const {
  return pointsStart() + sizeof(OdGePoint3d) * std::size_t(m_numPoints);
}

OdGsMarker RecPolylineArray::marker() const {
  if (!m_hasMarker)
    return -1;
  OdGsMarker marker;
  std::memcpy(&marker, block() + sizeof(RecPolylineArray), sizeof(marker));
  return marker;
}

const OdGePoint3d* RecPolylineArray::points() const {
  return m_numPoints ? reinterpret_cast<const OdGePoint3d*>(block() + pointsStart()) : nullptr;
}

// Counts the vectors that really occupy room in the block, from 0 to 2. A vector on the Z axis is
// present for the caller but takes no bytes, so it must not move what follows.
std::size_t RecPolylineArray::inlineNormals() const {
  return (m_hasNormal && !m_normalIsZ ? 1 : 0) + (m_hasExtrusion && !m_extrusionIsZ ? 1 : 0);
}

const OdGeVector3d* RecPolylineArray::normal() const {
  if (!m_hasNormal)
    return nullptr;
  if (m_normalIsZ)
    return &OdGeVector3d::kZAxis;
  return reinterpret_cast<const OdGeVector3d*>(block() + pointsEnd());
}

const OdGeVector3d* RecPolylineArray::extrusion() const {
  if (!m_hasExtrusion)
    return nullptr;
  if (m_extrusionIsZ)
    return &OdGeVector3d::kZAxis;
  // The extrusion follows the normal only when the normal was itself stored. With a Z-axis normal
  // it starts right at pointsEnd().
  const bool normalInline = m_hasNormal && !m_normalIsZ;
  return reinterpret_cast<const OdGeVector3d*>(block() + pointsEnd() +
                                               (normalInline ? sizeof(OdGeVector3d) : 0));
}

const OdInt32* RecPolylineArray::counts() const {
  if (!m_hasCounts)
    return nullptr;
  // Skips the points and whichever vectors are stored. The 24-byte elements before it leave the
  // offset a multiple of 8, so the integers need no padding and this matches the offset placeArray
  // gave.
  return reinterpret_cast<const OdInt32*>(block() + pointsEnd() +
                                          inlineNormals() * sizeof(OdGeVector3d));
}

void RecPolylineArray::play(OdGiConveyorGeometry& geometry, OdGiConveyorContext*) const {
  const OdGePoint3d* pts = points();
  const OdGeVector3d* normalVector = normal();
  const OdGeVector3d* extrusionVector = extrusion();
  const OdInt32* countList = counts();
  const OdGsMarker drawnMarker = marker();
  // One polyline: all the points go out in a single call.
  if (!countList) {
    geometry.polylineProc(m_numPoints, pts, normalVector, extrusionVector, drawnMarker);
    return;
  }
  const OdInt32 polylines = OdInt32(m_numPolylines);
  OdInt32 offset = 0;
  for (OdInt32 i = 0; i < polylines; ++i) {
    const OdInt32 count = countList[i];
    // The stored counts are checked here, not in create. With 6 points and counts 3, 2, 9, the
    // first two polylines are drawn and the third stops the loop, as one point remains. Comparing
    // with the remainder rather than adding to the offset also avoids integer overflow.
    if (count < 0 || count > m_numPoints - offset)
      break;
    geometry.polylineProc(count, pts + offset, normalVector, extrusionVector, drawnMarker);
    offset += count;
  }
}

RecPolygon::RecPolygon(const OdGeVector3d* normal, const OdGeVector3d* extrusion)
    : RecExtruded(extrusion) {
  if (normal) {
    m_normal = *normal;
    m_hasNormal = true;
  }
}

// The points share the record's block, as in RecPolylineArray, but the record keeps a direct
// pointer to them. That pointer refers to this very block, so the record's bytes must not be moved
// elsewhere.
RecPolygon* RecPolygon::create(OdInt32 numPoints, const OdGePoint3d* points,
                               const OdGeVector3d* normal, const OdGeVector3d* extrusion) {
  if (numPoints < 0)
    throw OdError(eInvalidInput);
  std::size_t size = sizeof(RecPolygon);
  const std::size_t pointsAt = placeArray<OdGePoint3d>(size, std::size_t(numPoints));
  auto* block = static_cast<std::byte*>(allocBlock(size));
  auto* record = new (block) RecPolygon(normal, extrusion);
  record->m_numPoints = numPoints;
  record->m_points = copyInline(block, pointsAt, points, std::size_t(numPoints));
  return record;
}

void RecPolygon::play(OdGiConveyorGeometry& geometry, OdGiConveyorContext*) const {
  // A normal that was not given at recording goes out as null, not as the stored member's value.
  geometry.polygonProc(m_numPoints, m_points, m_hasNormal ? &m_normal : nullptr, extrusion());
}

RecCircle::RecCircle(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                     const OdGeVector3d* extrusion)
    : RecExtruded(extrusion), m_center(center), m_radius(radius), m_normal(normal) {}

void RecCircle::play(OdGiConveyorGeometry& geometry, OdGiConveyorContext*) const {
  geometry.circleProc(m_center, m_radius, m_normal, extrusion());
}

RecCircle3pt::RecCircle3pt(const OdGePoint3d& first, const OdGePoint3d& second,
                           const OdGePoint3d& third, const OdGeVector3d* extrusion)
    : RecExtruded(extrusion), m_points{first, second, third} {}

void RecCircle3pt::play(OdGiConveyorGeometry& geometry, OdGiConveyorContext*) const {
  geometry.circleProc(m_points[0], m_points[1], m_points[2], extrusion());
}

RecCircularArc::RecCircularArc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                               const OdGeVector3d& startVector, double sweepAngle,
                               OdGiArcType arcType, const OdGeVector3d* extrusion)
    : RecExtruded(extrusion), m_center(center), m_radius(radius), m_normal(normal),
      m_startVector(startVector), m_sweepAngle(sweepAngle), m_arcType(arcType) {}

void RecCircularArc::play(OdGiConveyorGeometry& geometry, OdGiConveyorContext*) const {
  geometry.circularArcProc(m_center, m_radius, m_normal, m_startVector, m_sweepAngle, m_arcType,
                           extrusion());
}

RecCircularArc3pt::RecCircularArc3pt(const OdGePoint3d& start, const OdGePoint3d& point,
                                     const OdGePoint3d& end, OdGiArcType arcType,
                                     const OdGeVector3d* extrusion)
    : RecExtruded(extrusion), m_points{start, point, end}, m_arcType(arcType) {}

void RecCircularArc3pt::play(OdGiConveyorGeometry& geometry, OdGiConveyorContext*) const {
  geometry.circularArcProc(m_points[0], m_points[1], m_points[2], m_arcType, extrusion());
}

RecEllipArc::RecEllipArc(const OdGeEllipArc3d& arc, const OdGePoint3d* endPointOverrides,
                         OdGiArcType arcType, const OdGeVector3d* extrusion)
    : RecExtruded(extrusion), m_arc(arc), m_arcType(arcType) {
  // When given, the overrides must hold two points, the start and the end. Both are copied, so the
  // caller's array may go away after the call.
  if (endPointOverrides) {
    m_endPoints[0] = endPointOverrides[0];
    m_endPoints[1] = endPointOverrides[1];
    m_hasEndPoints = true;
  }
}

void RecEllipArc::play(OdGiConveyorGeometry& geometry, OdGiConveyorContext*) const {
  geometry.ellipArcProc(m_arc, m_hasEndPoints ? m_endPoints : nullptr, m_arcType, extrusion());
}

void RecNurbs::play(OdGiConveyorGeometry& geometry, OdGiConveyorContext*) const {
  geometry.nurbsProc(m_curve);
}

// --- Meshes and shells -------------------------------------------------------------------------

RecMesh::RecMesh(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertices,
                 const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                 const OdGiVertexData* vertexData)
    : m_numRows(numRows < 0 ? 0 : numRows), m_numColumns(numColumns < 0 ? 0 : numColumns) {
  const OdUInt64 rows = OdUInt64(m_numRows);
  const OdUInt64 columns = OdUInt64(m_numColumns);
  // Both factors fit in 31 bits, so the 64-bit product cannot overflow, and the range check below
  // sees the true number.
  const OdUInt64 vertexCount = rows * columns;
  // Edges between neighbouring rows come first in the sum, then those between neighbouring
  // columns. A mesh of 3 rows and 4 columns has 12 vertices, 2*4 + 3*3 = 17 edges and 2*3 = 6
  // faces. The test for zero is needed because `rows - 1` would wrap round in unsigned arithmetic.
  const OdUInt64 edgeCount =
      rows == 0 || columns == 0 ? 0 : (rows - 1) * columns + (columns - 1) * rows;
  const OdUInt64 faceCount = rows == 0 || columns == 0 ? 0 : (rows - 1) * (columns - 1);
  if (vertexCount > 0xFFFFFFFFull)
    throw OdError(eInvalidInput);
  try {
    m_vertices = odgiCopyToBlock(vertices, std::size_t(vertexCount));
    m_edgeData = odgiCopyEdgeAttributes(edgeData, OdUInt32(edgeCount));
    m_faceData = odgiCopyFaceAttributes(faceData, OdUInt32(faceCount));
    m_vertexData = odgiCopyVertexAttributes(vertexData, OdUInt32(vertexCount));
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the copies made so
    // far have to be released here.
    releaseCopies();
    throw;
  }
}

RecMesh::~RecMesh() {
  releaseCopies();
}

void RecMesh::releaseCopies() {
  releaseBlock(m_vertices);
  odgiReleaseAttributes(m_edgeData);
  odgiReleaseAttributes(m_faceData);
  odgiReleaseAttributes(m_vertexData);
  // Clearing the pointers lets a second call find nothing left to release.
  m_vertices = nullptr;
  m_edgeData = nullptr;
  m_faceData = nullptr;
  m_vertexData = nullptr;
}

void RecMesh::play(OdGiConveyorGeometry& geometry, OdGiConveyorContext*) const {
  geometry.meshProc(m_numRows, m_numColumns, m_vertices, m_edgeData, m_faceData, m_vertexData);
}

// Negative sizes are clamped to zero before anything is copied. The edge and face attributes are
// sized by walking the face list, so without a list both counts are zero and those attributes are
// dropped, while the vertex attributes still follow the vertex count.
RecShell::RecShell(OdInt32 numVertices, const OdGePoint3d* vertices, OdInt32 faceListSize,
                   const OdInt32* faceList, const OdGiEdgeData* edgeData,
                   const OdGiFaceData* faceData, const OdGiVertexData* vertexData)
    : m_numVertices(numVertices < 0 ? 0 : numVertices),
      m_faceListSize(faceListSize < 0 ? 0 : faceListSize) {
  OdUInt32 edges = 0;
  OdUInt32 faces = 0;
  // Must come before the copies, which take their lengths from it. A list with a broken tail is
  // still copied in full, but attributes are kept just for the loops that were counted.
  odgiShellFaceListCounts(m_faceListSize, faceList, edges, faces);
  try {
    m_vertices = odgiCopyToBlock(vertices, std::size_t(m_numVertices));
    m_faceList = odgiCopyToBlock(faceList, std::size_t(m_faceListSize));
    m_edgeData = odgiCopyEdgeAttributes(edgeData, edges);
    m_faceData = odgiCopyFaceAttributes(faceData, faces);
    m_vertexData = odgiCopyVertexAttributes(vertexData, OdUInt32(m_numVertices));
  } catch (...) {
    releaseCopies();
    throw;
  }
}

RecShell::~RecShell() {
  releaseCopies();
}

void RecShell::releaseCopies() {
  releaseBlock(m_vertices);
  releaseBlock(m_faceList);
  odgiReleaseAttributes(m_edgeData);
  odgiReleaseAttributes(m_faceData);
  odgiReleaseAttributes(m_vertexData);
  m_vertices = nullptr;
  m_faceList = nullptr;
  m_edgeData = nullptr;
  m_faceData = nullptr;
  m_vertexData = nullptr;
}

void RecShell::play(OdGiConveyorGeometry& geometry, OdGiConveyorContext*) const {
  geometry.shellProc(m_numVertices, m_vertices, m_faceListSize, m_faceList, m_edgeData, m_faceData,
                     m_vertexData);
}

// Packs a run of shells into one block: the vertices, face lists, normals and curve types of the
// shells lie end to end, and an Entry tells how much of each array its shell uses. `space` names
// the coordinate system of the vertices; with kNone no extents are gathered and playback draws the
// shells in full.
RecShellArray* RecShellArray::create(const OdGePoint3d* vertices, OdInt32 numVertices,
                                     const OdInt32* faceLists, OdInt32 faceListsSize,
                                     const Entry* entries, OdInt32 numEntries,
                                     const OdGeVector3d* normals, OdInt32 numNormals,
                                     const OdUInt8* curveTypes, OdInt32 numCurveTypes,
                                     OdGiConveyorContext* context, OdInt32 space) {
  if (numVertices < 0 || faceListsSize < 0 || numEntries < 0 || numNormals < 0 || numCurveTypes < 0)
    throw OdError(eInvalidInput);
  if (!normals)
    numNormals = 0;
  if (!curveTypes)
    numCurveTypes = 0;
  std::size_t size = sizeof(RecShellArray);
  const std::size_t entriesAt = placeArray<Entry>(size, std::size_t(numEntries));
  const std::size_t verticesAt = placeArray<OdGePoint3d>(size, std::size_t(numVertices));
  const std::size_t normalsAt = placeArray<OdGeVector3d>(size, std::size_t(numNormals));
  const std::size_t facesAt = placeArray<OdInt32>(size, std::size_t(faceListsSize));
  const std::size_t curvesAt = placeArray<OdUInt8>(size, std::size_t(numCurveTypes));
  auto* block = static_cast<std::byte*>(allocBlock(size));
  auto* record = new (block) RecShellArray();
  record->m_numEntries = numEntries;
  record->m_entries = copyInline(block, entriesAt, entries, std::size_t(numEntries));
  record->m_vertices = copyInline(block, verticesAt, vertices, std::size_t(numVertices));
  record->m_normals = copyInline(block, normalsAt, normals, std::size_t(numNormals));
  record->m_faceLists = copyInline(block, facesAt, faceLists, std::size_t(faceListsSize));
  record->m_curveTypes = copyInline(block, curvesAt, curveTypes, std::size_t(numCurveTypes));

  // Measures the run once, at recording, and brings the box into world space, so that play can
  // test its size under whatever view is current then.
  if (space != kNone && numVertices > 0) {
    for (OdInt32 i = 0; i < numVertices; ++i)
      record->m_extents.addPoint(vertices[i]);
    const OdGiViewport* viewport = context ? context->giViewport() : nullptr;
    const OdGsView* view = context ? context->gsView() : nullptr;
    switch (space) {
    case kModel:
      // The product applies its right-hand matrix first: model to eye, then eye to world.
      if (viewport)
        record->m_extents.transformBy(viewport->getEyeToWorldTransform() *
                                      viewport->getModelToEyeTransform());
      break;
    case kEye:
      if (viewport)
        record->m_extents.transformBy(viewport->getEyeToWorldTransform());
      break;
    case kDevice:
      // Device coordinates go back to world through the inverse of the view's matrix. The kWorld
      // case has no branch, as its box is already in world space.
      if (view)
        record->m_extents.transformBy(view->worldToDeviceMatrix().inverse());
      break;
    default:
      break;
    }
  }
  record->m_space = space;
  return record;
}

// Draws the run shell by shell, or as one quadrilateral if it has shrunk below a pixel under the
// current view. The size test needs both a view and gathered extents; lacking either, the shells
// are drawn in full.
void RecShellArray::play(OdGiConveyorGeometry& geometry, OdGiConveyorContext* context) const {
  const OdGsView* view = context ? context->gsView() : nullptr;
  if (m_extents.isValidExtents() && view) {
    OdGeExtents3d device = m_extents;
    device.transformBy(view->worldToDeviceMatrix());
    const OdGeVector3d size = device.maxPoint() - device.minPoint();
    // Both sizes must be below the limit: a run of 0.4 by 0.9 becomes a quadrilateral, while one
    // of 0.4 by 12 is drawn in full.
    if (size.x < kMinDeviceSize && size.y < kMinDeviceSize) {
      // The quadrilateral must go out in the space in which the shells were recorded, because the
      // receiver applies the same transforms to either. The device box serves shells recorded in
      // device space; the cases below rebuild the box from the world extents for the other spaces.
      OdGeExtents3d box = device;
      const OdGiViewport* viewport = context->giViewport();
      switch (m_space) {
      case kModel:
        box = m_extents;
        if (viewport)
          box.transformBy(viewport->getEyeToModelTransform() * viewport->getWorldToEyeTransform());
        break;
      case kWorld:
        box = m_extents;
        break;
      case kEye:
        box = m_extents;
        if (viewport)
          box.transformBy(viewport->getWorldToEyeTransform());
        break;
      default:
        break;
      }
      const OdGePoint3d& m = box.minPoint();
      const OdGePoint3d& M = box.maxPoint();
      // The first two corners take the lowest z and the last two the highest, so the figure runs
      // diagonally through the depth of the box while covering its full width and height.
      const OdGePoint3d quad[4] = {OdGePoint3d(m.x, m.y, m.z), OdGePoint3d(m.x, M.y, m.z),
                                   OdGePoint3d(M.x, M.y, M.z), OdGePoint3d(M.x, m.y, M.z)};
      const OdInt32 faceList[5] = {4, 0, 1, 2, 3};
      geometry.shellProc(4, quad, 5, faceList, nullptr, nullptr, nullptr);
      return;
    }
  }
  // These pointers move through the packed arrays as the shells are drawn. If the first entry has
  // 4 vertices, the second shell's vertices start at index 4 of the array, yet its face list
  // counts from 0 again, since its call receives the moved pointer.
  const OdGePoint3d* vertices = m_vertices;
  const OdGeVector3d* normals = m_normals;
  const OdInt32* faceList = m_faceLists;
  const OdUInt8* curveTypes = m_curveTypes;
  for (OdInt32 i = 0; i < m_numEntries; ++i) {
    const Entry& entry = m_entries[i];
    // Declared inside the loop so that normals set for one shell do not carry over to the next; it
    // must outlive the draw call, which gets a pointer to it.
    OdGiFaceData faceData;
    const OdGiFaceData* faces = nullptr;
    // Shells without normals leave the pointer where it is, so the next shell that has some finds
    // its own.
    if (entry.numNormals > 0 && normals) {
      faceData.setNormals(normals);
      faces = &faceData;
      normals += entry.numNormals;
    }
    // Shells with curve types are sent as glyph outlines, the others as plain shells. The curve
    // types move on just for the shells that own some, like the normals.
    if (entry.numCurveTypes > 0 && curveTypes) {
      geometry.ttfPolyDrawProc(entry.numVertices, vertices, entry.faceListSize, faceList,
                               curveTypes, faces);
      curveTypes += entry.numCurveTypes;
    } else {
      geometry.shellProc(entry.numVertices, vertices, entry.faceListSize, faceList, nullptr, faces,
                         nullptr);
    }
    vertices += entry.numVertices;
    faceList += entry.faceListSize;
  }
}

// --- Images and nested metafiles ---------------------------------------------------------------

namespace {

// Compares the bits, not the values: 0.0 and -0.0 differ, while a NaN equals another with the same
// bits, so a style holding one can still match itself.
bool sameStyleBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof(double)) == 0;
}

// Copies of one string share its characters: equal without a look at them.
bool sameStyleText(const OdString& a, const OdString& b) {
  return a.wideChars() == b.wideChars() || a == b;
}

} // namespace

OdGiSharedTextStyle* OdGiSharedTextStyle::create(const OdGiTextStyle& style) {
  return new OdGiSharedTextStyle(style);
}

void OdGiSharedTextStyle::release() noexcept {
  // fetch_sub returns the count before the decrement, so 1 means that this was the last reference.
  // The acquire-release order makes what other threads did with the style visible before it is
  // deleted. The object must have come from create, as it deletes itself.
  if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
    delete this;
}

// Tells whether a style can stand in for `other`, so that texts may share one copy. Chained tests
// stop at the first difference, and the strings come last because they may need a
// character-by-character look. A property added to OdGiTextStyle has to be added here too, or
// styles that differ just in it would count as equal.
bool OdGiSharedTextStyle::sameAs(const OdGiTextStyle& other) const {
  const OdGiTextStyle& s = m_style;
  return s.flags() == other.flags() && s.descriptorFlags() == other.descriptorFlags() &&
         s.codePage() == other.codePage() && s.font() == other.font() &&
         s.bigFont() == other.bigFont() && s.fallbackFont() == other.fallbackFont() &&
         s.typefaceFallbackFont() == other.typefaceFallbackFont() &&
         sameStyleBits(s.typefaceFallbackHeight(), other.typefaceFallbackHeight()) &&
         sameStyleBits(s.textSize(), other.textSize()) &&
         sameStyleBits(s.xScale(), other.xScale()) &&
         sameStyleBits(s.obliquingAngle(), other.obliquingAngle()) &&
         sameStyleBits(s.trackingPercent(), other.trackingPercent()) &&
         sameStyleText(s.fontFileName(), other.fontFileName()) &&
         sameStyleText(s.typeface(), other.typeface()) &&
         sameStyleText(s.bigFontFileName(), other.bigFontFileName()) &&
         sameStyleText(s.cachedFontPath(), other.cachedFontPath()) &&
         sameStyleText(s.bigFontPath(), other.bigFontPath()) &&
         sameStyleText(s.styleName(), other.styleName());
}

RecText::RecText(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v,
                 OdInt32 length, bool raw, OdGiSharedTextStyle& style, const OdGeExtents3d* extents)
    : m_position(position), m_u(u), m_v(v), m_style(style), m_length(length), m_raw(raw),
      m_hasExtents(extents != nullptr) {
  if (extents)
    m_extents = *extents;
  // Pairs with the release in the destructor, so the style lives at least as long as this record.
  style.addRef();
}

// Places the characters directly behind the record in the same block. A negative length means that
// the text ends with a zero and is measured here; a null text is recorded as empty, whatever
// length was passed.
RecText* RecText::create(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v,
                         const OdChar* text, OdInt32 length, bool raw, OdGiSharedTextStyle& style,
                         const OdGeExtents3d* extents) {
  // The characters start at sizeof(RecText) with no padding, which works only while that size
  // suits their alignment.
  static_assert(sizeof(RecText) % alignof(OdChar) == 0);
  if (!text)
    length = 0;
  else if (length < 0)
    length = OdInt32(std::char_traits<OdChar>::length(text));
  // One extra character holds the closing zero: a text of 5 characters reserves 6.
  const std::size_t size = sizeof(RecText) + sizeof(OdChar) * (std::size_t(length) + 1);
  auto* block = static_cast<std::byte*>(allocBlock(size));
  auto* chars = reinterpret_cast<OdChar*>(block + sizeof(RecText));
  if (length > 0)
    std::memcpy(chars, text, sizeof(OdChar) * std::size_t(length));
  chars[length] = 0;
  // The record is constructed after the text is written. That is fine because the constructor
  // touches just the first sizeof(RecText) bytes.
  return new (block) RecText(position, u, v, length, raw, style, extents);
}

RecText::~RecText() {
  m_style.release();
}

void RecText::play(OdGiConveyorGeometry& geometry, OdGiConveyorContext*) const {
  // Extents given at recording select the extended call, which passes them on; otherwise the
  // receiver gets none.
  if (m_hasExtents)
    geometry.textProcEx(m_position, m_u, m_v, text(), m_length, m_raw, &m_style.style(), nullptr,
                        &m_extents);
  else
    geometry.textProc(m_position, m_u, m_v, text(), m_length, m_raw, &m_style.style(), nullptr);
}

RecRasterImage::~RecRasterImage() {
  releaseBlock(m_boundary);
  m_boundary = nullptr;
}

// Stores the placement, normalises the clip boundary to a polygon, and then takes either an
// adjusted copy of the image or a clone. A null image still gets a boundary, but play then draws
// nothing.
void RecRasterImage::fill(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                          const OdGiRasterImage* image, const OdGePoint2d* boundary,
                          OdUInt32 numBoundary, bool transparency, double brightness,
                          double contrast, double fade) {
  m_origin = origin;
  m_u = u;
  m_v = v;
  m_transparency = transparency;

  const OdUInt32 width = image ? image->pixelWidth() : 0;
  const OdUInt32 height = image ? image->pixelHeight() : 0;
  // Fewer than three points cannot enclose an area, so those cases are expanded to four entries
  // below.
  const OdUInt32 stored = numBoundary > 2 ? numBoundary : 4;
  m_boundary = static_cast<OdGePoint2d*>(allocBlock(sizeof(OdGePoint2d) * stored));
  m_numBoundary = stored;
  if (numBoundary == 0 || !boundary) {
    // With no boundary the whole image is used. Pixel centres lie on whole numbers, so the outline
    // runs half a pixel outside them: a 640 by 480 image gets corners from (-0.5, -0.5) to (639.5,
    // 479.5).
    m_boundary[0] = OdGePoint2d(-0.5, -0.5);
    m_boundary[1] = OdGePoint2d(-0.5, double(height) - 0.5);
    m_boundary[2] = OdGePoint2d(double(width) - 0.5, double(height) - 0.5);
    m_boundary[3] = OdGePoint2d(double(width) - 0.5, -0.5);
  } else if (numBoundary == 2) {
    // Two points are opposite corners of a rectangle. (10, 20) and (50, 60) become (10, 20), (10,
    // 60), (50, 60), (50, 20), in order around the outline.
    const OdGePoint2d& p = boundary[0];
    const OdGePoint2d& q = boundary[1];
    m_boundary[0] = p;
    m_boundary[1] = OdGePoint2d(p.x, q.y);
    m_boundary[2] = q;
    m_boundary[3] = OdGePoint2d(q.x, p.y);
  } else if (numBoundary == 1) {
    // All four entries hold the one point.
    for (OdUInt32 i = 0; i < 4; ++i)
      m_boundary[i] = boundary[0];
  } else {
    for (OdUInt32 i = 0; i < numBoundary; ++i)
      m_boundary[i] = boundary[i];
  }

  if (!image)
    return;
  // Neutral settings are brightness 50, contrast 50 and fade 0, and these need no processing.
  // Images with a colour depth of 1 are left out as well.
  const bool adjust = (std::fabs(brightness - 50.0) > kAdjustTol ||
                       std::fabs(contrast - 50.0) > kAdjustTol || std::fabs(fade) > kAdjustTol) &&
                      image->colorDepth() != 1;
  if (adjust) {
    const OdRxModulePtr module = odrxGetDynamicLinker()->loadApp(u"RasterProcessor", true);
    // A module that cannot be loaded is tolerated and leads to the clone below, whereas a loaded
    // module without the service is an error and throws.
    if (!module.isNull()) {
      const OdRxObjectPtr found =
          module->queryProtocol(OdRasterProcessingServices::classDescriptor());
      if (found.isNull())
        throw OdError_NotThatKindOfClass(module->getRxClass(),
                                         OdRasterProcessingServices::classDescriptor());
      auto* services = static_cast<OdRasterProcessingServices*>(found.get());
      // The target repeats the source's size, depth, pixel format and alignment, so that only the
      // colours change and the boundary, which is in pixels, still fits.
      const OdGiRasterImageDescPtr target = OdGiRasterImageDesc::createObject();
      target->setColorDepth(image->colorDepth());
      target->setPixelFormat(image->pixelFormat());
      target->setPixelWidth(width);
      target->setPixelHeight(height);
      target->setScanLinesAlignment(image->scanLinesAlignment());
      // The settings are now part of the pixels. Returning before the three fields are set keeps
      // play from passing the same values on for a second adjustment.
      m_image = services->adjustedImage(*image, brightness, contrast, fade, *target, 0);
      if (!m_image.isNull())
        return;
    }
    // No processor, or a layout it cannot convert: the clone keeps the values, so that what
    // plays it can still adjust.
    m_brightness = brightness;
    m_contrast = contrast;
    m_fade = fade;
  }
  // The record holds a clone, so later changes to the caller's image do not alter what is played.
  const OdRxObjectPtr clone = image->cloneObject();
  const OdRxObjectPtr asImage =
      clone.isNull() ? OdRxObjectPtr() : clone->queryProtocol(OdGiRasterImage::classDescriptor());
  // The type is checked before the static_cast below relies on it. The error names the clone's
  // class, or the source's if cloning gave nothing.
  if (asImage.isNull())
    throw OdError_NotThatKindOfClass(clone.isNull() ? image->getRxClass() : clone->getRxClass(),
                                     OdGiRasterImage::classDescriptor());
  m_image = OdGiRasterImagePtr(static_cast<OdGiRasterImage*>(asImage.get()));
}

void RecRasterImage::play(OdGiConveyorGeometry& geometry, OdGiConveyorContext*) const {
  if (m_image.isNull())
    return;
  geometry.rasterImageProc(m_origin, m_u, m_v, m_image.get(), m_boundary, m_numBoundary,
                           m_transparency, m_brightness, m_contrast, m_fade);
}

// Keeps a clone of the nested metafile, checked for its type in the same way as the image in
// RecRasterImage::fill. With a null metafile the placement is stored, but play does nothing.
void RecMetafile::fill(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                       const OdGiMetafile* metafile, bool dcAligned, bool allowClipping) {
  m_origin = origin;
  m_u = u;
  m_v = v;
  m_dcAligned = dcAligned;
  m_allowClipping = allowClipping;
  if (!metafile)
    return;
  const OdRxObjectPtr clone = metafile->cloneObject();
  const OdRxObjectPtr asMetafile =
      clone.isNull() ? OdRxObjectPtr() : clone->queryProtocol(OdGiMetafile::classDescriptor());
  if (asMetafile.isNull())
    throw OdError_NotThatKindOfClass(clone.isNull() ? metafile->getRxClass() : clone->getRxClass(),
                                     OdGiMetafile::classDescriptor());
  m_metafile = OdGiMetafilePtr(static_cast<OdGiMetafile*>(asMetafile.get()));
}

void RecMetafile::play(OdGiConveyorGeometry& geometry, OdGiConveyorContext*) const {
  if (m_metafile.isNull())
    return;
  geometry.metafileProc(m_origin, m_u, m_v, m_metafile.get(), m_dcAligned, m_allowClipping);
}
