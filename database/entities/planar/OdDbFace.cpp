// 3D face: corners and edge visibility, DWG (compressed from AC1500), DXF and R12 filing,
// drawing as a 2 × 2 mesh, transformation and subentities.

#include "database/entities/planar/OdDbPlanarEntities.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDwgStream.h"
#include "database/entities/base/OdDbSubentityPath.h"
#include "database/entities/planar/OdDbPlanarEntitiesImpl.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "runtime/objects/OdError.h"

namespace {

const OdChar kFaceMarker[] = u"AcDbFace";
// Releases before AC1009 as filers report them.
constexpr OdInt32 kAC1005 = 12;

// The cast is unchecked and drops const, so readers and writers share this one way to the data;
// the open checks in the callers are what keep a reader from writing.
OdDbFaceImpl* faceImpl(const OdDbFace* face) {
  return static_cast<OdDbFaceImpl*>(OdDbObjectImpl::getImpl(face));
}

// The index is unsigned, so only the upper bound needs a test. Corners and edges share the range 0
// to 3, and the check has to come before the array access or the shift that uses the index.
void checkIndex(OdUInt16 index) {
  if (index > 3)
    throw OdError(eInvalidIndex);
}

// The bit stream of a DWG file filer from AC1500 on, which takes the compressed form.
OdDwgStreamPtr compressedStream(OdDbDwgFiler* filer) {
  // The writer and the reader both decide by this function which form a record has, so a change of
  // the condition changes both together. A null result means the plain form, also for filers that
  // are not files, whatever their release.
  if (filer->filerType() != OdDb::kFileFiler || filer->dwgVersion() < OdDb::kAC1500)
    return OdDwgStreamPtr();
  return OdDwgStream::cast(filer);
}

bool isFaceSubentType(OdDb::SubentType type) {
  return type == OdDb::kEdgeSubentType || type == OdDb::kVertexSubentType;
}

} // namespace

void OdDbFace::getVertexAt(OdUInt16 index, OdGePoint3d& point) const {
  requireOpenForRead();
  checkIndex(index);
  point = faceImpl(this)->m_corners[index];
}

void OdDbFace::setVertexAt(OdUInt16 index, const OdGePoint3d& point) {
  requireOpenForWrite();
  checkIndex(index);
  faceImpl(this)->m_corners[index] = point;
}

// A set bit means a hidden edge, so a face with flags 0 shows all four. Bit n belongs to the edge
// from corner n to the next one, and bit 3 to the edge from corner 3 back to corner 0.
bool OdDbFace::isEdgeVisibleAt(OdUInt16 index) const {
  requireOpenForRead();
  checkIndex(index);
  return (faceImpl(this)->m_invisibleEdges & (1u << index)) == 0;
}

void OdDbFace::makeEdgeVisibleAt(OdUInt16 index) {
  requireOpenForWrite();
  checkIndex(index);
  // Clears one bit and keeps the rest: for index 2 the mask is 0xFB. The cast is needed because ~
  // works on a wider integer.
  faceImpl(this)->m_invisibleEdges &= OdUInt8(~(1u << index));
}

void OdDbFace::makeEdgeInvisibleAt(OdUInt16 index) {
  requireOpenForWrite();
  checkIndex(index);
  faceImpl(this)->m_invisibleEdges |= OdUInt8(1u << index);
}

bool OdDbFace::isPlanar() const {
  return false;
}

// The edge flags go by corner number, so moving the corners leaves them valid. Extended data is
// transformed along with the corners.
OdResult OdDbFace::subTransformBy(const OdGeMatrix3d& transform) {
  requireOpenForWrite();
  for (OdGePoint3d& corner : faceImpl(this)->m_corners)
    corner.transformBy(transform);
  transformXDataBy(transform);
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// Filing

void OdDbFace::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDwgFields(filer);
  const OdDbFaceImpl* impl = faceImpl(this);
  const OdDwgStreamPtr stream = compressedStream(filer);
  // The plain form has a fixed layout of four full points and then the flags, which are written
  // even when zero.
  if (!stream) {
    for (const OdGePoint3d& corner : impl->m_corners)
      filer->writePoint3d(corner);
    filer->writeInt16(OdInt16(impl->m_invisibleEdges));
    return;
  }
  // The two bits go first because they tell the reader which later values are left out: the flags
  // when no edge is hidden, and the first corner's z when it is zero. A z of -0.0 also compares
  // equal to zero and comes back as 0.0.
  const bool noFlags = impl->m_invisibleEdges == 0;
  const bool zIsZero = impl->m_corners[0].z == 0.0;
  stream->writeBool(noFlags);
  stream->writeBool(zIsZero);
  stream->writeRawDouble(impl->m_corners[0].x);
  stream->writeRawDouble(impl->m_corners[0].y);
  if (!zIsZero)
    stream->writeRawDouble(impl->m_corners[0].z);
  // Each coordinate is filed against the same coordinate of the corner before, which suits faces
  // with shared values. For corners (0,0,5) and (4,0,5) only x differs from its default. The order
  // of the calls is the file format and must match readDwgFields.
  for (int corner = 1; corner < 4; ++corner) {
    const OdGePoint3d& previous = impl->m_corners[corner - 1];
    const OdGePoint3d& current = impl->m_corners[corner];
    stream->writeDoubleWithDefault(current.x, previous.x);
    stream->writeDoubleWithDefault(current.y, previous.y);
    stream->writeDoubleWithDefault(current.z, previous.z);
  }
  if (!noFlags)
    stream->writeInt16(OdInt16(impl->m_invisibleEdges));
}

OdResult OdDbFace::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbEntity::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbFaceImpl* impl = faceImpl(this);
  const OdDwgStreamPtr stream = compressedStream(filer);
  if (!stream) {
    for (OdGePoint3d& corner : impl->m_corners)
      corner = filer->readPoint3d();
    // Only the low eight bits of the filed integer are kept.
    impl->m_invisibleEdges = OdUInt8(filer->readInt16());
    return eOk;
  }
  const bool noFlags = stream->readBool();
  const bool zIsZero = stream->readBool();
  // The corners are collected here and copied at the end, so a read that throws midway leaves the
  // face with its former corners and flags.
  OdGePoint3d corners[4];
  corners[0].x = stream->readRawDouble();
  corners[0].y = stream->readRawDouble();
  corners[0].z = zIsZero ? 0.0 : stream->readRawDouble();
  for (int corner = 1; corner < 4; ++corner) {
    // The default is the corner just decoded, not the one the face held before, so the corners can
    // only be read in ascending order.
    const OdGePoint3d& previous = corners[corner - 1];
    corners[corner].x = stream->readDoubleWithDefault(previous.x);
    corners[corner].y = stream->readDoubleWithDefault(previous.y);
    corners[corner].z = stream->readDoubleWithDefault(previous.z);
  }
  const OdUInt8 flags = noFlags ? 0 : OdUInt8(stream->readInt16());
  for (int corner = 0; corner < 4; ++corner)
    impl->m_corners[corner] = corners[corner];
  impl->m_invisibleEdges = flags;
  return eOk;
}

void OdDbFace::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDxfFields(filer);
  const OdDbFaceImpl* impl = faceImpl(this);
  filer->writeSubclassMarker(OdString(kFaceMarker));
  for (int corner = 0; corner < 4; ++corner)
    filer->writePoint3d(10 + corner, impl->m_corners[corner]);
  // A bag filer gets group 70 even when it is zero; other filers get it only when an edge is
  // hidden. On reading, a missing 70 leaves the flags as they were.
  if (filer->filerType() == OdDb::kBagFiler)
    filer->writeInt16(70, OdInt16(impl->m_invisibleEdges));
  else
    filer->writeInt16UnlessDefault(70, OdInt16(impl->m_invisibleEdges), 0);
}

OdResult OdDbFace::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbEntity::readDxfFields(filer);
  if (result != eOk)
    return result;
  // Data without the marker is no error: the face keeps its corners and flags.
  if (!filer->atSubclassData(OdString(kFaceMarker)))
    return eOk;
  OdDbFaceImpl* impl = faceImpl(this);
  OdBinaryData dropped;
  while (!filer->atSubclassDataEnd()) {
    const int groupCode = filer->nextItem();
    switch (groupCode) {
    case 10:
    case 11:
    case 12:
    case 13:
      // The group code picks the corner, so 12 fills corner 2, and the groups may come in any
      // order.
      filer->readPoint3d(impl->m_corners[groupCode - 10]);
      break;
    case 70:
      impl->m_invisibleEdges = OdUInt8(filer->readInt16());
      break;
    default:
      impl->readDxfGroup(this, filer, groupCode, dropped);
      break;
    }
  }
  return eOk;
}

void OdDbFace::writeDxfFieldsR12(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDxfFieldsR12(filer);
  const OdDbFaceImpl* impl = faceImpl(this);
  if (filer->dwgVersion() >= kAC1005) {
    for (int corner = 0; corner < 4; ++corner)
      filer->writePoint3d(10 + corner, impl->m_corners[corner]);
    filer->writeInt16UnlessDefault(70, OdInt16(impl->m_invisibleEdges), 0);
    return;
  }
  // For the oldest releases the corners go out as 2D points, so z and the edge flags are not
  // filed.
  for (int corner = 0; corner < 4; ++corner)
    filer->writePoint2d(10 + corner,
                        OdGePoint2d(impl->m_corners[corner].x, impl->m_corners[corner].y));
}

OdResult OdDbFace::readDxfFieldsR12(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  OdDbFaceImpl* impl = faceImpl(this);
  const bool bag = filer->filerType() == OdDb::kBagFiler;
  OdBinaryData dropped;
  // The R12 form has no subclass markers, so one loop takes entity and face groups alike, hands
  // what is not the face's own to readDxfGroup, and stops before extended data.
  while (!filer->atEndOfObject() && !filer->atExtendedData()) {
    const int groupCode = filer->nextItem();
    if (groupCode >= 10 && groupCode <= 13) {
      // A bag filer holds a whole point under 10 to 13. Other filers give each coordinate its own
      // group, with the corner in the last digit: 21 is the y of corner 1 and 32 the z of corner
      // 2. A coordinate that does not come keeps its old value.
      if (bag)
        filer->readPoint3d(impl->m_corners[groupCode - 10]);
      else
        impl->m_corners[groupCode - 10].x = filer->readDouble();
    } else if (groupCode >= 20 && groupCode <= 23) {
      impl->m_corners[groupCode - 20].y = filer->readDouble();
    } else if (groupCode >= 30 && groupCode <= 33) {
      impl->m_corners[groupCode - 30].z = filer->readDouble();
    } else if (groupCode == 70) {
      impl->m_invisibleEdges = OdUInt8(filer->readInt16());
    } else {
      impl->readDxfGroup(this, filer, groupCode, dropped);
    }
  }
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// Drawing and subentities

bool OdDbFace::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  const OdDbFaceImpl* impl = faceImpl(this);
  // The extents need the corners alone, whether edges are visible or not, so no traits are set and
  // no mesh is drawn.
  if (worldDraw->regenType() == kOdGiRegenForExtents) {
    OdGeExtents3d extents;
    for (const OdGePoint3d& corner : impl->m_corners)
      extents.addPoint(corner);
    worldDraw->geometry().setExtents(extents);
    return true;
  }
  // A face outside any database falls back on the database of the drawing context. With neither,
  // the line type is left alone and hidden edges stay hidden.
  OdDbDatabase* database = impl->database();
  if (!database && worldDraw->context())
    database = OdDbDatabase::cast(worldDraw->context()->database()).get();
  bool frame = false;
  if (database) {
    worldDraw->subEntityTraits().setLineType(database->getLinetypeContinuousId().stub());
    frame = database->getSPLFRAME() != 0;
  }
  // The mesh takes its vertices row by row, while the corners run around the face. The last two
  // are therefore swapped to give the rows 0, 1 and 3, 2; in corner order the mesh would cross
  // itself.
  const OdGePoint3d vertices[4] = {impl->m_corners[0], impl->m_corners[1], impl->m_corners[3],
                                   impl->m_corners[2]};
  // Edges: corner 0 to 1, 3 to 2, 0 to 3, 1 to 2; their flag bits 0, 2, 3, 1.
  static const OdGsMarker kMarkers[4] = {1, 2, 3, 4};
  // Turns mesh edge order into flag bits. With flags 8, bit 3 is set, so the third mesh edge,
  // corner 0 to 3, becomes invisible. Markers follow the mesh order too, so that same edge has
  // marker 3.
  static const int kFlagBits[4] = {0, 2, 3, 1};
  OdUInt8 visibility[4];
  for (int edge = 0; edge < 4; ++edge)
    visibility[edge] =
        (impl->m_invisibleEdges & (1u << kFlagBits[edge])) ? kOdGiInvisible : kOdGiVisible;
  OdGiEdgeData edgeData;
  edgeData.setSelectionMarkers(kMarkers);
  // With SPLFRAME on, no visibility is passed, so the hidden edges are drawn as well.
  if (!frame)
    edgeData.setVisibility(visibility);
  worldDraw->geometry().mesh(2, 2, vertices, &edgeData);
  return true;
}

OdResult OdDbFace::subGetGsMarkersAtSubentPath(const OdDbSubentityPath& path,
                                               OdGsMarkerArray& markers) const {
  requireOpenForRead();
  // Subentity indices are the markers 1 to 4 that subWorldDraw gives the edges, so no conversion
  // is needed. A refused path leaves the array as it was.
  if (!isFaceSubentType(path.type()) || path.index() < 1 || path.index() > 4)
    return eInvalidInput;
  markers.append(OdGsMarker(path.index()));
  return eOk;
}

OdResult OdDbFace::subSubentityQuery17(OdDb::SubentType type, OdGsMarker selectionMarker,
                                       const OdGePoint3d&, const OdGeMatrix3d&,
                                       OdDbSubentityPathArray& paths,
                                       const OdDbObjectIdArray*) const {
  requireOpenForRead();
  // The reverse of subGetGsMarkersAtSubentPath: marker 3 with the edge type gives a path of this
  // face's id and index 3. The pick point and the view transform play no part.
  if (!isFaceSubentType(type) || selectionMarker < 1 || selectionMarker > 4)
    return eInvalidInput;
  OdDbObjectIdArray ids;
  ids.append(objectId());
  paths.append(OdDbSubentityPath(ids, type, OdInt32(selectionMarker)));
  return eOk;
}
