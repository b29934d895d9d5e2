// Polygon mesh and its vertices: the mesh data, the vertex walk into a point grid, drawing,
// explode into faces, subentity markers and filing.

#include "database/entities/polylines/OdDbPolylines.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/values/OdDbFiler.h"
#include "database/entities/base/OdDbSubentityPath.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/polylines/OdDbPolylinesImpl.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <vector>

namespace {

// Turns a sequence of stored vertices into a row-major point grid and uses that grid to draw a
// polygon mesh and to explode it into faces. Both jobs go through walkForDrawing, which has
// walkVertices pick the plain, control or fitted vertices and pad a short last row; both then
// leave out the faces that touch padding. A subentity marker packs a type and a one-based index
// into one number, and drawing, path-to-marker and marker-to-path code must agree on that packing.
// DWG and DXF filing carry the same six values: flags, smoothing type, two sizes and two
// densities.
const OdChar kPolygonMeshMarker[] = u"AcDbPolygonMesh";
// Bits of m_vertexFlags that tell the vertex kinds apart; a vertex with neither bit is a plain
// one. appendVertex leaves at most one of the two set.
constexpr OdUInt8 kControlPoint = 0x10;
constexpr OdUInt8 kFittedVertex = 0x08;

// Maps the flag bits to the type numbers that appendVertex takes and walkVertices filters on. The
// control bit is tested first, so flags of 0x18, with both bits set, give 1 and not 2.
OdInt32 vertexTypeOf(OdUInt8 flags) {
  if (flags & kControlPoint)
    return 1;
  return (flags & kFittedVertex) ? 2 : 0;
}

// Takes a const vertex and returns a mutable impl, so one helper serves getters and setters.
// Constness therefore gives no protection against a write made while the object is open only for
// read.
OdDbPolygonMeshVertexImpl* meshVertexImpl(const OdDbPolygonMeshVertex* vertex) {
  return OdDbPolygonMeshVertexImpl::getImpl(vertex);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// OdDbPolygonMeshVertex

OdDbPolygonMeshVertexImpl* OdDbPolygonMeshVertexImpl::getImpl(const OdDbObject* vertex) {
  return static_cast<OdDbPolygonMeshVertexImpl*>(OdDbObjectImpl::getImpl(vertex));
}

OdGePoint3d OdDbPolygonMeshVertex::position() const {
  requireOpenForRead();
  return meshVertexImpl(this)->m_position;
}

void OdDbPolygonMeshVertex::setPosition(const OdGePoint3d& position) {
  requireOpenForWrite();
  meshVertexImpl(this)->m_position = position;
}

OdInt32 OdDbPolygonMeshVertex::vertexType() const {
  requireOpenForRead();
  return vertexTypeOf(meshVertexImpl(this)->m_vertexFlags);
}

// Moves the point and then the extended data of this vertex, so that both stay in the same
// coordinate frame.
OdResult OdDbPolygonMeshVertex::subTransformBy(const OdGeMatrix3d& transform) {
  requireOpenForWrite();
  meshVertexImpl(this)->m_position.transformBy(transform);
  transformXDataBy(transform);
  return eOk;
}

void OdDbPolygonMeshVertex::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbVertex::writeDwgFields(filer);
  meshVertexImpl(this)->writeDwgData(filer);
}

// Mirrors writeDwgFields: base fields first, then the vertex data. When the base read fails the
// filer position can't be relied on, so the vertex data is not read and the base result goes back
// to the caller.
OdResult OdDbPolygonMeshVertex::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbVertex::readDwgFields(filer);
  if (result != eOk)
    return result;
  meshVertexImpl(this)->readDwgData(filer);
  return eOk;
}

void OdDbPolygonMeshVertex::writeDxfFieldsR12(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbVertex::writeDxfFieldsR12(filer);
  meshVertexImpl(this)->writeDxfDataR12(filer);
}

// Unlike the write side this does not call the base class. The impl's reader gets the object as
// well as the filer, and the result is eOk whenever that reader returns without throwing.
OdResult OdDbPolygonMeshVertex::readDxfFieldsR12(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  meshVertexImpl(this)->readDxfDataR12(this, filer);
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// OdDbPolygonMeshImpl: the vertex walk and the subentity numbering

OdDbPolygonMeshImpl* OdDbPolygonMeshImpl::getImpl(const OdDbObject* mesh) {
  return static_cast<OdDbPolygonMeshImpl*>(OdDbObjectImpl::getImpl(mesh));
}

// Collects the vertices of one type into a row-major grid. On success grid holds rows * columns
// points, with closing rows and columns already repeated, and fillerCount tells how many origin
// points pad the last row that was read. On eDegenerateGeometry the grid is empty and columns is
// 0.
OdResult OdDbPolygonMeshImpl::walkVertices(OdInt32 kind, OdInt32& rows, OdInt32& columns,
                                           OdGePoint3dArray& grid, OdInt32& fillerCount) const {
  OdInt32 wanted = 0;
  rows = m_mCount;
  columns = m_nCount;
  if (kind != 0) {
    // A smoothed mesh holds control and fitted vertices in one sequence. With SPLFRAME on, the
    // control points are walked with the M and N sizes; otherwise, or with no database to ask, the
    // fitted vertices are walked with the densities.
    OdDbDatabase* owningDatabase = database();
    if (owningDatabase && owningDatabase->getSPLFRAME()) {
      wanted = 1;
    } else {
      rows = m_mDensity;
      columns = m_nDensity;
      wanted = 2;
    }
  }
  fillerCount = 0;
  grid.clear();
  // One face needs two rows and two columns. The test runs before the closing column is added, so
  // closing cannot turn a single column into a valid mesh.
  if (rows < 2 || columns < 2) {
    rows = columns = 0;
    return eDegenerateGeometry;
  }
  // The counts come from the file: the grid grows with the vertices that are really there.
  const OdInt64 wantedPoints = OdInt64(rows + 1) * OdInt64(columns + 1);
  // For declared sizes of 1000 by 1000 and a size() of 6, this reserves 6 + 1000 + 2 = 1008 points
  // instead of 1001 * 1001 = 1002001.
  grid.setCapacity(OdUInt32(std::min<OdInt64>(wantedPoints, OdInt64(size()) + columns + 2)));
  // From here on columns includes the repeated first column. The capacity above already allowed
  // for it, so this increment has to come after.
  if (isNClosed())
    ++columns;
  // Counts grid points still to be filled, closing copies included. A mesh of 3 by 4 closed in N
  // has 5 columns, so 15 points are due for 12 stored vertices.
  OdInt64 remaining = OdInt64(rows) * columns;
  OdInt32 column = 0;
  OdGePoint3d rowStart;
  for (OdDbObjectIteratorPtr it = newIterator(true, true); !it->done() && remaining > 0;
       it->step(true, true)) {
    const OdDbObjectPtr object = it->entity(OdDb::kForRead, false);
    // An entity of another class stops the walk with an exception, while a vertex of another type
    // is merely skipped and uses up no grid place.
    const OdDbPolygonMeshVertex* vertex = dynamic_cast<const OdDbPolygonMeshVertex*>(object.get());
    if (!vertex)
      throw OdError(eNotThatKindOfClass);
    const OdDbPolygonMeshVertexImpl* data = meshVertexImpl(vertex);
    if (vertexTypeOf(data->m_vertexFlags) != wanted)
      continue;
    // Remembers the first point of the row so that it can be repeated when the row is full.
    if (isNClosed() && column == 0)
      rowStart = data->m_position;
    grid.append(data->m_position);
    --remaining;
    ++column;
    // In a closed row the last column has no vertex of its own: after columns - 1 real points the
    // first one is appended again, and it counts against remaining like a stored point.
    if (isNClosed() && column == columns - 1) {
      grid.append(rowStart);
      --remaining;
      column = 0;
    } else if (column == columns) {
      column = 0;
    }
  }
  // Drops the rows for which no vertex was found and keeps a partly filled one. With 4 rows of 3
  // and 7 vertices, remaining is 5, so rows becomes 4 - 5 / 3 = 3.
  rows = OdInt32(rows - remaining / columns);
  if (rows <= 1) {
    columns = 0;
    grid.clear();
    return eDegenerateGeometry;
  }
  // Pads the partial row to full width, since the mesh call expects a full rectangle. In the same
  // example 5 % 3 = 2 points are added, giving 9 points for 3 by 3. The origin is only a
  // placeholder, and faces that use it must be left out.
  fillerCount = OdInt32(remaining % columns);
  for (OdInt32 i = 0; i < fillerCount; ++i)
    grid.append(OdGePoint3d::kOrigin);
  // The first row is repeated after the padding, so a partial row ends up second to last. Callers
  // rely on that position when they work out which faces touch padding.
  if (isMClosed()) {
    ++rows;
    // The point is copied into a temporary before the append, because growing the array may move
    // the storage that grid[i] refers to.
    for (OdInt32 i = 0; i < columns; ++i)
      grid.append(OdGePoint3d(grid[OdUInt32(i)]));
  }
  return eOk;
}

// Tries the smoothed vertices first and falls back to the plain ones when they don't form a grid.
// The second walk resets every output, so nothing of the failed attempt remains. Drawing and
// exploding both call this and so see the same grid.
OdResult OdDbPolygonMeshImpl::walkForDrawing(OdInt32& rows, OdInt32& columns,
                                             OdGePoint3dArray& grid, OdInt32& fillerCount) const {
  OdResult result = walkVertices(m_smoothType, rows, columns, grid, fillerCount);
  if (result != eOk && m_smoothType != 0)
    result = walkVertices(0, rows, columns, grid, fillerCount);
  return result;
}

// Works from the stored sizes and does not walk the vertices. A smoothed mesh needs its database
// here, because SPLFRAME decides between sizes and densities; without one the result is
// eNotApplicable and count is untouched.
OdResult OdDbPolygonMeshImpl::subentityCount(OdInt32 type, OdInt64& count) const {
  OdDbDatabase* owningDatabase = database();
  if (m_smoothType != 0 && !owningDatabase)
    return eNotApplicable;
  OdInt64 m = m_mCount;
  OdInt64 n = m_nCount;
  if (m_smoothType != 0 && !owningDatabase->getSPLFRAME()) {
    m = m_mDensity;
    n = m_nDensity;
  }
  // Closing adds a repeated row or column, as in walkVertices, so the seam has faces and edges of
  // its own and its repeated points are counted as vertices too.
  if (isMClosed())
    ++m;
  if (isNClosed())
    ++n;
  switch (type) {
  case OdDb::kFaceSubentType:
    count = (m - 1) * (n - 1);
    break;
  case OdDb::kEdgeSubentType:
    // First the edges that join neighbouring rows, then those along the rows. An open mesh of 4 by
    // 3 has 3 * 3 + 4 * 2 = 17 edges, 3 * 2 = 6 faces and 12 vertices.
    count = n * (m - 1) + m * (n - 1);
    break;
  case OdDb::kVertexSubentType:
    count = m * n;
    break;
  default:
    return eWrongSubentityType;
  }
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// OdDbPolygonMesh: data

namespace {

OdDbPolygonMeshImpl* meshImpl(const OdDbPolygonMesh* mesh) {
  return OdDbPolygonMeshImpl::getImpl(mesh);
}

} // namespace

OdInt16 OdDbPolygonMesh::mSize() const {
  requireOpenForRead();
  return meshImpl(this)->m_mCount;
}

// Changes the stored number only; no vertex is added or removed. The next walk cuts or pads the
// grid to fit the new size, and a size below 2 leaves nothing to draw from plain vertices.
void OdDbPolygonMesh::setMSize(OdInt16 size) {
  requireOpenForWrite();
  meshImpl(this)->m_mCount = size;
}

OdInt16 OdDbPolygonMesh::nSize() const {
  requireOpenForRead();
  return meshImpl(this)->m_nCount;
}

void OdDbPolygonMesh::setNSize(OdInt16 size) {
  requireOpenForWrite();
  meshImpl(this)->m_nCount = size;
}

bool OdDbPolygonMesh::isNClosed() const {
  requireOpenForRead();
  return meshImpl(this)->isNClosed();
}

bool OdDbPolygonMesh::isMClosed() const {
  requireOpenForRead();
  return meshImpl(this)->isMClosed();
}

void OdDbPolygonMesh::appendVertex(OdDbObjectId& vertexId, OdDbPolygonMeshVertex* vertex,
                                   OdInt32 vertexType) {
  // Checked before the mesh is opened for write, so a bad type changes nothing.
  if (vertexType < 0 || vertexType > 2)
    throw OdError(eInvalidInput);
  requireOpenForWrite();
  OdDbPolygonMeshImpl* impl = meshImpl(this);
  if (vertex) {
    OdUInt8& flags = meshVertexImpl(vertex)->m_vertexFlags;
    // Both type bits are cleared first, so a vertex tagged earlier ends up with just the requested
    // type. Its other flag bits are kept.
    flags = OdUInt8(flags & ~(kControlPoint | kFittedVertex));
    if (vertexType == 1)
      flags = OdUInt8(flags | kControlPoint);
    else if (vertexType == 2)
      flags = OdUInt8(flags | kFittedVertex);
  }
  // Marks the mesh as fitted, but m_smoothType stays as it is. Walks choose by m_smoothType, so
  // fitted vertices are not drawn while it is 0.
  if (vertexType == 2)
    impl->m_polyFlags = OdUInt16(impl->m_polyFlags | OdDbPolygonMeshImpl::kFitted);
  vertexId = impl->appendEntity(vertex);
}

OdDbObjectIteratorPtr OdDbPolygonMesh::vertexIterator() const {
  requireOpenForRead();
  return meshImpl(this)->newIterator(true, true);
}

// Throws in both failure cases: when the id cannot be opened, and with eNotThatKindOfClass when
// the object is not a mesh vertex. The caller never gets a null pointer.
OdDbPolygonMeshVertexPtr OdDbPolygonMesh::openVertex(const OdDbObjectId& vertexId,
                                                     OdDb::OpenMode mode) const {
  OdDbPolygonMeshVertexPtr vertex =
      OdDbPolygonMeshVertex::cast(vertexId.openObjectOrThrow(mode).get());
  if (vertex.isNull())
    throw OdError(eNotThatKindOfClass);
  return vertex;
}

bool OdDbPolygonMesh::isPlanar() const {
  return false;
}

// Reports non-coplanar geometry without looking at the vertices, matching isPlanar. The plane
// argument is left untouched.
OdResult OdDbPolygonMesh::getPlane(OdGePlane&, OdInt32& planarity) const {
  planarity = 0;
  return eNonCoplanarGeometry;
}

void OdDbPolygonMesh::handleClose() {
  OdDbEntity::handleClose();
  meshImpl(this)->closeVertices(this);
}

// ---------------------------------------------------------------------------------------------
// OdDbPolygonMesh: geometry

OdResult OdDbPolygonMesh::subTransformBy(const OdGeMatrix3d& transform) {
  // Recording is off only while the vertices are being transformed. The catch block turns it on
  // again before rethrowing, so an exception from a vertex cannot leave it suspended.
  suspendUndoRecording(true);
  try {
    requireOpenForWrite();
    for (OdDbObjectIteratorPtr it = meshImpl(this)->newIterator(true, true); !it->done();
         it->step(true, true)) {
      const OdDbObjectPtr object = it->entity(OdDb::kForWrite, false);
      if (OdDbEntity* vertex = dynamic_cast<OdDbEntity*>(object.get())) {
        vertex->transformBy(transform);
        // Only vertices with an object id are downgraded from write to read as soon as they are
        // done.
        if (!vertex->objectId().isNull())
          vertex->downgradeToRead();
      }
    }
  } catch (...) {
    suspendUndoRecording(false);
    throw;
  }
  suspendUndoRecording(false);
  // Runs after recording is back on, so the change to the mesh's own extended data is not covered
  // by the suspension.
  transformXDataBy(transform);
  return eOk;
}

bool OdDbPolygonMesh::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  requireOpenForRead();
  const OdDbPolygonMeshImpl* impl = meshImpl(this);
  OdInt32 rows = 0;
  OdInt32 columns = 0;
  OdInt32 filler = 0;
  OdGePoint3dArray grid;
  // A mesh without a usable grid draws nothing and still returns true, which tells the caller that
  // no per-viewport drawing is needed.
  if (impl->walkForDrawing(rows, columns, grid, filler) != eOk)
    return true;
  if (OdGiContext* context = worldDraw->context()) {
    if (OdRxObject* drawingDatabase = context->database()) {
      const OdDbDatabasePtr database = OdDbDatabase::cast(drawingDatabase);
      if (database.isNull())
        throw OdError(eNotThatKindOfClass);
      worldDraw->subEntityTraits().setLineType(database->getLinetypeContinuousId().stub());
    }
  }
  const OdInt32 faces = (rows - 1) * (columns - 1);
  const OdInt32 edges = rows * (columns - 1) + columns * (rows - 1);
  std::vector<OdGsMarker> faceMarkers(std::size_t(std::max(faces, 0)));
  std::vector<OdGsMarker> edgeMarkers(std::size_t(std::max(edges, 0)));
  // Markers must match subGetGsMarkersAtSubentPath: the low two bits give the type and the rest a
  // one-based index. The first three faces get 5, 9 and 13, the first three edges 6, 10 and 14.
  for (std::size_t i = 0; i < faceMarkers.size(); ++i)
    faceMarkers[i] = 1 + 4 * OdGsMarker(i + 1);
  for (std::size_t i = 0; i < edgeMarkers.size(); ++i)
    edgeMarkers[i] = 2 + 4 * OdGsMarker(i + 1);
  OdGiFaceData faceData;
  faceData.setSelectionMarkers(faceMarkers.data());
  // Declared outside the block because faceData keeps a pointer into it; like the marker vectors,
  // it has to live until the mesh call returns.
  std::vector<OdUInt8> visibility;
  if (filler != 0 && faces != 0) {
    visibility.assign(std::size_t(faces), kOdGiVisible);
    auto hide = [&](OdInt32 from, OdInt32 count) {
      for (OdInt32 i = std::max(from, 0); i < std::min(from + count, faces); ++i)
        visibility[std::size_t(i)] = kOdGiInvisible;
    };
    // With f filler points the last f faces of a strip touch padding. In an open grid of 3 by 3
    // with 2 fillers, faces 2 and 3 of 0 to 3 are hidden. When M is closed, the strips before and
    // after the partial row are both affected: 4 by 3 with 2 fillers hides 2, 3 and 4, 5.
    if (impl->isMClosed()) {
      hide(faces - columns - filler + 1, filler);
      hide(faces - filler, filler);
    } else {
      hide(faces - filler, filler);
    }
    faceData.setVisibility(visibility.data());
  }
  OdGiEdgeData edgeData;
  edgeData.setSelectionMarkers(edgeMarkers.data());
  worldDraw->geometry().mesh(rows, columns, grid.asArrayPtr(), &edgeData, &faceData);
  return true;
}

OdResult OdDbPolygonMesh::explodeGeometry(OdRxObjectPtrArray& entities) const {
  return subExplode(entities);
}

OdResult OdDbPolygonMesh::subExplode(OdRxObjectPtrArray& entities) const {
  requireOpenForRead();
  const OdDbPolygonMeshImpl* impl = meshImpl(this);
  OdInt32 rows = 0;
  OdInt32 columns = 0;
  OdInt32 filler = 0;
  OdGePoint3dArray grid;
  const OdResult result = impl->walkForDrawing(rows, columns, grid, filler);
  if (result != eOk)
    return result;
  const OdInt32 closedM = impl->isMClosed() ? 1 : 0;
  // Reads columns by reference, so it is valid only because the walk above has already set the
  // final width.
  auto at = [&](OdInt32 row, OdInt32 column) { return grid[OdUInt32(row * columns + column)]; };
  for (OdInt32 i = 1; i <= rows - 1; ++i) {
    for (OdInt32 j = 1; j <= columns - 1; ++j) {
      // Skips the same faces that subWorldDraw hides. In an open grid of 3 by 3 with 2 fillers,
      // row i = 2 fails both tests for j = 1 and j = 2, so two of four faces remain. With no
      // filler the first test always holds and nothing is skipped.
      if (!(j + filler <= columns - 1 || i + 1 + closedM <= rows - 1))
        continue;
      const OdDbFacePtr face = OdDbFace::createObject();
      face->setPropertiesFrom(this);
      // Corners go around the quad, along one row and back along the next. Swapping the last two
      // would give a self-crossing face.
      face->setVertexAt(0, at(i - 1, j - 1));
      face->setVertexAt(1, at(i - 1, j));
      face->setVertexAt(2, at(i, j));
      face->setVertexAt(3, at(i, j - 1));
      entities.append(OdRxObjectPtr(face));
    }
  }
  return eOk;
}

OdResult OdDbPolygonMesh::subGetGsMarkersAtSubentPath(const OdDbSubentityPath& path,
                                                      OdGsMarkerArray& markers) const {
  requireOpenForRead();
  const OdInt32 type = path.type();
  if (type < OdDb::kFaceSubentType || type > OdDb::kVertexSubentType)
    return eWrongSubentityType;
  OdInt64 count = 0;
  // Indices are one-based, so both 0 and anything above the count are refused, and markers is left
  // as it was.
  if (meshImpl(this)->subentityCount(type, count) != eOk || path.index() < 1 ||
      path.index() > count)
    return eInvalidInput;
  markers.append(OdGsMarker(type) + 4 * OdGsMarker(path.index()));
  return eOk;
}

OdResult OdDbPolygonMesh::subSubentityQuery17(OdDb::SubentType type, OdGsMarker selectionMarker,
                                              const OdGePoint3d&, const OdGeMatrix3d&,
                                              OdDbSubentityPathArray& paths,
                                              const OdDbObjectIdArray*) const {
  requireOpenForRead();
  const OdInt32 markerType = OdInt32(selectionMarker & 3);
  // The smallest valid index is 1, so every real marker is above 4; low bits of 0 name no type.
  if (selectionMarker <= 4 || markerType == 0)
    return eInvalidInput;
  if ((OdInt32(type) & 3) != markerType || type < OdDb::kFaceSubentType ||
      type > OdDb::kVertexSubentType)
    return eWrongSubentityType;
  // Undoes the packing: marker 13 has type 13 & 3 = 1 and index (13 - 1) / 4 = 3.
  const OdGsMarker index = (selectionMarker - markerType) / 4;
  OdInt64 count = 0;
  if (meshImpl(this)->subentityCount(markerType, count) != eOk || index > count)
    return eInvalidInput;
  OdDbObjectIdArray ids;
  // The path holds just this mesh's id; the pick point, the transform and the list of enclosing
  // inserts are not used.
  ids.append(objectId());
  paths.append(OdDbSubentityPath(ids, type, OdInt32(index)));
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// OdDbPolygonMesh: filing

void OdDbPolygonMesh::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDwgFields(filer);
  const OdDbPolygonMeshImpl* impl = meshImpl(this);
  // These six values have no tags in the stream, so their order and width must match readDwgFields
  // exactly. The casts to signed keep the bit pattern, and the reader casts back.
  filer->writeInt16(OdInt16(impl->m_polyFlags));
  filer->writeInt16(OdInt16(impl->m_smoothType));
  filer->writeInt16(impl->m_mCount);
  filer->writeInt16(impl->m_nCount);
  filer->writeInt16(impl->m_mDensity);
  filer->writeInt16(impl->m_nDensity);
  impl->dwgOutFields(filer);
}

OdResult OdDbPolygonMesh::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbEntity::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbPolygonMeshImpl* impl = meshImpl(this);
  impl->m_polyFlags = OdUInt16(filer->readInt16());
  impl->m_smoothType = OdUInt16(filer->readInt16());
  impl->m_mCount = filer->readInt16();
  impl->m_nCount = filer->readInt16();
  impl->m_mDensity = filer->readInt16();
  impl->m_nDensity = filer->readInt16();
  impl->dwgInFields(filer);
  return eOk;
}

void OdDbPolygonMesh::writeDxf(OdDbDxfFiler* filer) const {
  OdDbEntity::writeDxf(filer);
  meshImpl(this)->writeEntitiesDxf(filer);
}

// The vertex sequence follows the mesh's own fields in the stream, so it is read only after the
// base read has succeeded.
OdResult OdDbPolygonMesh::readDxf(OdDbDxfFiler* filer) {
  const OdResult result = OdDbEntity::readDxf(filer);
  if (result != eOk)
    return result;
  return meshImpl(this)->readVertexSequence(this, filer);
}

void OdDbPolygonMesh::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDxfFields(filer);
  const OdDbPolygonMeshImpl* impl = meshImpl(this);
  filer->writeSubclassMarker(OdString(kPolygonMeshMarker));
  filer->writeInt16(66, 1);
  filer->writePoint3d(10, OdGePoint3d::kOrigin);
  // The mesh bit is added to the written value only; m_polyFlags itself does not change.
  filer->writeInt16(70, OdInt16(impl->m_polyFlags | OdDbPolygonMeshImpl::kPolygonMesh));
  // A bag filer gets every group, zeros included. Other filers skip values equal to their default,
  // so a reader sees no group for them and keeps what the object already holds.
  if (filer->filerType() == OdDb::kBagFiler) {
    filer->writeDouble(40, 0.0);
    filer->writeDouble(41, 0.0);
    filer->writeVector3d(210, OdGeVector3d::kZAxis, 16);
    filer->writeInt16(71, impl->m_mCount);
    filer->writeInt16(72, impl->m_nCount);
    filer->writeInt16(73, impl->m_mDensity);
    filer->writeInt16(74, impl->m_nDensity);
    filer->writeInt16(75, OdInt16(impl->m_smoothType));
    return;
  }
  filer->writeVector3dUnlessDefault(210, OdGeVector3d::kZAxis, OdGeVector3d::kZAxis, 16);
  filer->writeInt16UnlessDefault(71, impl->m_mCount, 0);
  filer->writeInt16UnlessDefault(72, impl->m_nCount, 0);
  filer->writeInt16UnlessDefault(73, impl->m_mDensity, 0);
  filer->writeInt16UnlessDefault(74, impl->m_nDensity, 0);
  filer->writeInt16UnlessDefault(75, OdInt16(impl->m_smoothType), 0);
}

namespace {

// Groups 70 to 75 into the mesh data; false for another group.
bool readMeshGroup(OdDbPolygonMeshImpl* impl, OdDbDxfFiler* filer, int groupCode) {
  switch (groupCode) {
  case 70:
    impl->m_polyFlags = OdUInt16(filer->readInt16());
    return true;
  case 71:
    impl->m_mCount = filer->readInt16();
    return true;
  case 72:
    impl->m_nCount = filer->readInt16();
    return true;
  case 73:
    impl->m_mDensity = filer->readInt16();
    return true;
  case 74:
    impl->m_nDensity = filer->readInt16();
    return true;
  case 75:
    impl->m_smoothType = OdUInt16(filer->readInt16());
    return true;
  default:
    return false;
  }
}

} // namespace

OdResult OdDbPolygonMesh::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbEntity::readDxfFields(filer);
  if (result != eOk)
    return result;
  // Data without this subclass section is not an error: the mesh keeps its current values and the
  // result is eOk.
  if (!filer->atSubclassData(OdString(kPolygonMeshMarker)) || filer->atSubclassDataEnd())
    return eOk;
  OdDbPolygonMeshImpl* impl = meshImpl(this);
  while (!filer->atSubclassDataEnd()) {
    const int groupCode = filer->nextItem();
    if (readMeshGroup(impl, filer, groupCode))
      continue;
    switch (groupCode) {
    // The point, the widths and the normal are read to consume their values and then dropped,
    // since the writer puts constants there.
    case 10: {
      OdGePoint3d point;
      filer->readPoint3d(point);
      break;
    }
    case 40:
    case 41:
      filer->readDouble();
      break;
    case 210: {
      OdGeVector3d normal;
      filer->readVector3d(normal);
      break;
    }
    default:
      break;
    }
  }
  return eOk;
}

void OdDbPolygonMesh::writeDxfFieldsR12(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDxfFieldsR12(filer);
  const OdDbPolygonMeshImpl* impl = meshImpl(this);
  filer->writeInt16(66, 1);
  if (filer->dwgVersion() > 11)
    filer->writePoint3d(10, OdGePoint3d::kOrigin);
  filer->writeInt16UnlessDefault(70, OdInt16(impl->m_polyFlags | OdDbPolygonMeshImpl::kPolygonMesh),
                                 0);
  filer->writeInt16UnlessDefault(71, impl->m_mCount, 0);
  filer->writeInt16UnlessDefault(72, impl->m_nCount, 0);
  filer->writeInt16UnlessDefault(73, impl->m_mDensity, 0);
  filer->writeInt16UnlessDefault(74, impl->m_nDensity, 0);
  filer->writeInt16UnlessDefault(75, OdInt16(impl->m_smoothType), 0);
}

OdResult OdDbPolygonMesh::readDxfFieldsR12(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  if (filer->atEndOfObject())
    return eOk;
  OdDbPolygonMeshImpl* impl = meshImpl(this);
  OdBinaryData dropped;
  // There is no subclass marker in this form, so the loop ends at the object's end or where
  // extended data begins.
  while (!filer->atEndOfObject() && !filer->atExtendedData()) {
    const int groupCode = filer->nextItem();
    if (readMeshGroup(impl, filer, groupCode))
      continue;
    switch (groupCode) {
    case 40:
    case 41:
    case 220:
    case 230:
      filer->readDouble();
      break;
    // A bag filer delivers the normal as one vector, other filers as three doubles under 210, 220
    // and 230. Either way the value is dropped.
    case 210:
      if (filer->filerType() == OdDb::kBagFiler) {
        OdGeVector3d normal;
        filer->readVector3d(normal);
      } else {
        filer->readDouble();
      }
      break;
    default:
      impl->readDxfGroup(this, filer, groupCode, dropped);
      break;
    }
  }
  return eOk;
}
