// Polyface mesh, its vertices and face records: data, counts kept by erase handling, DWG, DXF
// and R12 filing, drawing as one shell, explode into 3D faces, subentities and audit.

#include "database/entities/polylines/OdDbPolylines.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdXDataBlock.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdDbAuditReport.h"
#include "database/core/values/OdDbFiler.h"
#include "database/entities/base/OdDbSubentityPath.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/polylines/OdDbPolylinesImpl.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

const OdChar kFaceRecordMarker[] = u"AcDbFaceRecord";
const OdChar kVertexMarker[] = u"AcDbVertex";
const OdChar kPolyFaceMeshMarker[] = u"AcDbPolyFaceMesh";
// Releases before AC1009 as filers report them.
constexpr OdInt32 kAC1004 = 11;
constexpr OdInt32 kAC1005 = 12;
// Group 70 value that both DXF writers give every face record. Neither reader stores it, so the
// object's class, not this number, decides how an entry is treated once loaded.
constexpr OdUInt8 kFaceRecordFlags = 128;

// The cast is unchecked, so pass only a pointer already known to be a mesh vertex. A const vertex
// still yields a writable impl, which leaves the open-mode check to the calling method.
OdDbPolyFaceMeshVertexImpl* meshVertexImpl(const OdDbPolyFaceMeshVertex* vertex) {
  return static_cast<OdDbPolyFaceMeshVertexImpl*>(OdDbObjectImpl::getImpl(vertex));
}

// The index is unsigned, so a caller's -1 arrives as 65535 and this one upper test rejects it too.
void checkCorner(OdUInt16 cornerIndex) {
  if (cornerIndex > 3)
    throw OdError(eInvalidIndex);
}

// The number of edges a face record has for subentity numbering: 4 with a fourth index, else 3
// with a third, else 2.
OdInt32 edgeCountOf(const OdDbFaceRecordImpl* face) {
  // Only zero matters here, not the sign, because a negative index is a used corner with a hidden
  // edge: {1, -2, 3, 0} has 3 edges and {1, 2, 3, -4} has 4.
  if (face->m_indices[3] != 0)
    return 4;
  return face->m_indices[2] != 0 ? 3 : 2;
}

// The owner of a vertex or face record being erased: the polyface mesh open for write (erased
// meshes too), or null for another owner or none.
OdDbObjectPtr openOwnerForErase(const OdDbObject* entry) {
  // Write mode is needed because both erase handlers change the mesh's entry counts.
  return entry->ownerId().openObjectOrNull(OdDb::kForWrite, true);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// OdDbPolyFaceMeshVertex

OdGePoint3d OdDbPolyFaceMeshVertex::position() const {
  requireOpenForRead();
  return meshVertexImpl(this)->m_position;
}

void OdDbPolyFaceMeshVertex::setPosition(const OdGePoint3d& position) {
  requireOpenForWrite();
  meshVertexImpl(this)->m_position = position;
}

// Keeps the mesh's vertex count in step with erase and unerase. Erasing is refused while the mesh
// counts any face, since faces name vertices by position in the list and a removed vertex would
// shift the later ones. To empty a mesh, erase its faces first. A vertex without a mesh owner gets
// the base handling.
OdResult OdDbPolyFaceMeshVertex::handleErase(bool erasing) {
  const OdDbObjectPtr owner = openOwnerForErase(this);
  const OdDbPolyFaceMeshPtr mesh = OdDbPolyFaceMesh::cast(owner.get());
  if (mesh.isNull())
    return OdDbVertex::handleErase(erasing);
  OdDbPolyFaceMeshImpl* meshImpl = OdDbPolyFaceMeshImpl::getImpl(mesh.get());
  if (erasing && meshImpl->m_numFaces != 0)
    return eObjectCantBeErased;
  if (erasing)
    --meshImpl->m_numVertices;
  else
    ++meshImpl->m_numVertices;
  return eOk;
}

OdResult OdDbPolyFaceMeshVertex::subTransformBy(const OdGeMatrix3d& transform) {
  requireOpenForWrite();
  meshVertexImpl(this)->m_position.transformBy(transform);
  // Extended data can hold points and vectors of its own, which have to move together with the
  // position.
  transformXDataBy(transform);
  return eOk;
}

void OdDbPolyFaceMeshVertex::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  // Base fields come first and the vertex data after them. readDwgFields takes them in the same
  // order, so the two must change together.
  OdDbVertex::writeDwgFields(filer);
  meshVertexImpl(this)->writeDwgData(filer);
}

OdResult OdDbPolyFaceMeshVertex::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbVertex::readDwgFields(filer);
  if (result != eOk)
    return result;
  meshVertexImpl(this)->readDwgData(filer);
  return eOk;
}

void OdDbPolyFaceMeshVertex::writeDxfFieldsR12(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbVertex::writeDxfFieldsR12(filer);
  meshVertexImpl(this)->writeDxfDataR12(filer);
}

OdResult OdDbPolyFaceMeshVertex::readDxfFieldsR12(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  meshVertexImpl(this)->readDxfDataR12(this, filer);
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// OdDbFaceRecord

OdDbFaceRecordImpl* OdDbFaceRecordImpl::getImpl(const OdDbObject* faceRecord) {
  return static_cast<OdDbFaceRecordImpl*>(OdDbObjectImpl::getImpl(faceRecord));
}

// Runs the base load step but undoes its effect on the colour when the record carries extended
// data. The colour has to be copied before the base call, as it could not be recovered afterwards.
void OdDbFaceRecordImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                        OdDb::DwgVersion version, OdAuditInfo* auditInfo) {
  const OdCmPackedColor color = m_entityColor;
  OdDbEntityImpl::composeForLoad(object, format, version, auditInfo);
  if (xDataBlock() && !xDataBlock()->isEmpty())
    m_entityColor = color;
}

// Returns the index as stored: a 1-based position in the mesh's vertex list, negative when the
// edge starting at this corner is hidden, and 0 for an unused corner. The third vertex with a
// hidden edge gives -3.
OdInt16 OdDbFaceRecord::getVertexAt(OdUInt16 cornerIndex) const {
  requireOpenForRead();
  checkCorner(cornerIndex);
  return OdDbFaceRecordImpl::getImpl(this)->m_indices[cornerIndex];
}

// Stores the number unchanged, sign included, without comparing it with the mesh's vertices. An
// index past the vertices is met later: drawing leaves the face out, explodeGeometry throws and
// audit reports the record.
void OdDbFaceRecord::setVertexAt(OdUInt16 cornerIndex, OdInt16 vertexIndex) {
  requireOpenForWrite();
  checkCorner(cornerIndex);
  OdDbFaceRecordImpl::getImpl(this)->m_indices[cornerIndex] = vertexIndex;
}

void OdDbFaceRecord::makeEdgeInvisibleAt(OdUInt16 cornerIndex) {
  requireOpenForWrite();
  checkCorner(cornerIndex);
  OdInt16& index = OdDbFaceRecordImpl::getImpl(this)->m_indices[cornerIndex];
  // Taking the absolute value first makes a repeated call harmless: 5 becomes -5 and -5 stays -5.
  // An unused corner stays 0, so it cannot record a hidden edge.
  index = OdInt16(-std::abs(index));
}

void OdDbFaceRecord::makeEdgeVisibleAt(OdUInt16 cornerIndex) {
  requireOpenForWrite();
  checkCorner(cornerIndex);
  OdInt16& index = OdDbFaceRecordImpl::getImpl(this)->m_indices[cornerIndex];
  index = OdInt16(std::abs(index));
}

// Keeps the mesh's face count in step with erase and unerase. Unlike a vertex, a face is not
// refused, and once the count reaches 0 the mesh lets its vertices be erased or new ones be
// appended.
OdResult OdDbFaceRecord::handleErase(bool erasing) {
  const OdDbObjectPtr owner = openOwnerForErase(this);
  if (owner.isNull())
    return OdDbEntity::handleErase(erasing);
  OdDbPolyFaceMesh* mesh = OdDbPolyFaceMesh::castChecked(owner.get()).get();
  OdDbPolyFaceMeshImpl* meshImpl = OdDbPolyFaceMeshImpl::getImpl(mesh);
  if (erasing)
    --meshImpl->m_numFaces;
  else
    ++meshImpl->m_numFaces;
  return eOk;
}

void OdDbFaceRecord::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDwgFields(filer);
  // All four indices are filed, zeros included, because the reader takes exactly four values
  // whatever the number of corners.
  for (OdInt16 index : OdDbFaceRecordImpl::getImpl(this)->m_indices)
    filer->writeInt16(index);
}

OdResult OdDbFaceRecord::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbEntity::readDwgFields(filer);
  if (result != eOk)
    return result;
  for (OdInt16& index : OdDbFaceRecordImpl::getImpl(this)->m_indices)
    index = filer->readInt16();
  return eOk;
}

void OdDbFaceRecord::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDxfFields(filer);
  const OdDbFaceRecordImpl* impl = OdDbFaceRecordImpl::getImpl(this);
  const bool bag = filer->filerType() == OdDb::kBagFiler;
  filer->writeSubclassMarker(OdString(kFaceRecordMarker));
  // The record has no position of its own, so group 10 is a placeholder at the origin. Releases
  // below the limit get it with two coordinates instead of three.
  if (filer->dwgVersion() >= kAC1005)
    filer->writePoint3d(10, OdGePoint3d::kOrigin);
  else
    filer->writePoint2d(10, OdGePoint2d::kOrigin);
  // A bag filer also receives the groups that have no meaning for a face, as zeros. The angle in
  // group 50 belongs to the same set but has to follow group 70.
  if (bag) {
    filer->writeDouble(40, 0.0);
    filer->writeDouble(41, 0.0);
    filer->writeDouble(42, 0.0);
  }
  filer->writeInt16(70, kFaceRecordFlags);
  if (bag)
    filer->writeAngle(50, 0.0);
  filer->writeInt16(71, impl->m_indices[0]);
  filer->writeInt16(72, impl->m_indices[1]);
  filer->writeInt16(73, impl->m_indices[2]);
  // Groups 71 to 73 are written even when zero, the fourth only when used. On reading, a missing
  // group 74 leaves m_indices[3] as it was.
  if (impl->m_indices[3] != 0)
    filer->writeInt16(74, impl->m_indices[3]);
}

OdResult OdDbFaceRecord::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbEntity::readDxfFields(filer);
  if (result != eOk)
    return result;
  // A vertex section may stand ahead of the face section. It is run through to its end without
  // using its values, so that the filer reaches the marker tested next.
  if (filer->atSubclassData(OdString(kVertexMarker))) {
    while (!filer->atSubclassDataEnd())
      filer->nextItem();
  }
  // Without the face section the record still loads, with its indices unchanged.
  if (!filer->atSubclassData(OdString(kFaceRecordMarker)))
    return eOk;
  OdDbFaceRecordImpl* impl = OdDbFaceRecordImpl::getImpl(this);
  // Handed to readDxfGroup with groups this class does not handle, and not looked at afterwards.
  OdBinaryData dropped;
  while (!filer->atSubclassDataEnd()) {
    const int groupCode = filer->nextItem();
    switch (groupCode) {
    case 71:
    case 72:
    case 73:
    case 74:
      // The group code selects the corner: 71 fills index 0 and 74 fills index 3.
      impl->m_indices[groupCode - 71] = filer->readInt16();
      break;
    // The placeholder values of groups 10, 40 to 42 and 50 are read and thrown away. Group 70 is
    // passed over, since the class already says that this is a face.
    case 10: {
      OdGePoint3d point;
      filer->readPoint3d(point);
      break;
    }
    case 40:
    case 41:
    case 42:
    case 50:
      filer->readDouble();
      break;
    case 70:
      break;
    default:
      impl->readDxfGroup(this, filer, groupCode, dropped);
      break;
    }
  }
  return eOk;
}

void OdDbFaceRecord::writeDxfFieldsR12(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDxfFieldsR12(filer);
  const OdDbFaceRecordImpl* impl = OdDbFaceRecordImpl::getImpl(this);
  filer->writePoint3d(10, OdGePoint3d::kOrigin);
  filer->writeInt16(70, kFaceRecordFlags);
  // This layout has no subclass marker and leaves out each zero index, so {1, 2, 3, 0} gives
  // groups 71, 72 and 73 only.
  for (int corner = 0; corner < 4; ++corner) {
    if (impl->m_indices[corner] != 0)
      filer->writeInt16(71 + corner, impl->m_indices[corner]);
  }
}

// Reads the whole entity in one pass, with no base reader run beforehand. Groups other than 67 and
// 71 to 74, the common entity groups among them, therefore go to readDxfGroup. The loop also stops
// at extended data, which is left in the filer.
OdResult OdDbFaceRecord::readDxfFieldsR12(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  OdDbFaceRecordImpl* impl = OdDbFaceRecordImpl::getImpl(this);
  OdBinaryData dropped;
  while (!filer->atEndOfObject() && !filer->atExtendedData()) {
    const int groupCode = filer->nextItem();
    switch (groupCode) {
    case 67:
      filer->readInt16();
      break;
    case 71:
    case 72:
    case 73:
    case 74:
      impl->m_indices[groupCode - 71] = filer->readInt16();
      break;
    default:
      impl->readDxfGroup(this, filer, groupCode, dropped);
      break;
    }
  }
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// OdDbPolyFaceMeshImpl

OdDbPolyFaceMeshImpl* OdDbPolyFaceMeshImpl::getImpl(const OdDbObject* mesh) {
  return static_cast<OdDbPolyFaceMeshImpl*>(OdDbObjectImpl::getImpl(mesh));
}

// Walks the entries once, counting the acceptable vertices and faces, then compares these totals
// with the stored counts. Entries are dealt with first because the totals must leave out the
// rejected ones. A mesh left with no counted face is itself reported and, in fix mode, erased if
// it is in a database.
void OdDbPolyFaceMeshImpl::audit(OdDbEntity* entity, OdAuditInfo* auditInfo) {
  OdDbEntityImpl::audit(entity, auditInfo);
  OdPolylineBaseImpl::audit(auditInfo);

  OdDbDatabase* owningDatabase = database();
  OdDbHostAppServices* host = owningDatabase ? owningDatabase->appServices() : nullptr;
  const bool fix = auditInfo->isFixMode();
  OdInt32 found = 0;
  OdInt32 fixed = 0;
  // Prints one error and counts it as found. Fixes are counted separately by each caller, because
  // some errors are reported without being repaired.
  auto report = [&](OdUInt32 value, const OdString& argument, OdUInt32 validation,
                    OdUInt32 fixText) {
    ++found;
    const OdString valueText = argument.isEmpty() ? oddbFormatMessage(host, value)
                                                  : oddbFormatMessage(host, value, argument);
    auditInfo->printError(entity, valueText, oddbFormatMessage(host, validation),
                          oddbFormatMessage(host, fixText));
  };
  auto described = [](const OdDbObject* object) {
    return object->getRxClass()->name() + oddbFormatObjectId(object->objectId());
  };

  // A resident entry is erased; one of a mesh outside a database is dropped from the list. The
  // counts are left to the checks below, so that fix mode finds what check mode reports.
  std::vector<OdDbObjectPtr> dropped;
  auto eraseEntry = [&](OdDbObject* object) {
    if (object->objectId().isNull()) {
      // Removal waits until the walk is over, since changing the list now would disturb the
      // iterator in use. The smart pointer keeps the object alive until then.
      dropped.push_back(object);
      return;
    }
    // The erase handlers below change the counts in the mesh, so both are saved and put back. This
    // also covers erasing a face, which would count down from the temporary zero.
    const OdUInt16 vertexCount = m_numVertices;
    const OdUInt16 faceCount = m_numFaces;
    // The vertex's erase handling refuses a mesh with faces.
    m_numFaces = 0;
    object->erase(true);
    m_numVertices = vertexCount;
    m_numFaces = faceCount;
  };

  OdUInt32 vertices = 0;
  OdUInt32 faces = 0;
  // The order of entries matters: each face is judged against the vertices counted before it, and
  // each vertex by whether a face has already been accepted.
  for (OdDbObjectIteratorPtr it = newIterator(true, true); !it->done(); it->step(true, true)) {
    const OdDbObjectPtr object = it->entity(fix ? OdDb::kForWrite : OdDb::kForRead, false);
    if (const OdDbPolyFaceMeshVertex* vertex = OdDbPolyFaceMeshVertex::cast(object.get()).get()) {
      // Vertices must all precede the faces. With three vertices, a face and another vertex, the
      // last one is reported and not counted, in check mode too. A stored vertex count of 4 then
      // gives a second error, as the total is 3. Rejected faces do not count here.
      if (faces != 0) {
        report(eEntryObject, described(vertex), ePolyfaceMeshVertexAfterFace_692, eRemoved);
        if (fix) {
          eraseEntry(object.get());
          ++fixed;
        }
        continue;
      }
      ++vertices;
    } else if (const OdDbFaceRecord* face = OdDbFaceRecord::cast(object.get()).get()) {
      bool valid = true;
      for (OdInt16 index : OdDbFaceRecordImpl::getImpl(face)->m_indices) {
        // Indices are 1-based and may be negative, so the absolute value is compared with the
        // vertices so far: after three vertices, -3 passes and -4 fails. Zero passes as an unused
        // corner.
        if (OdUInt32(std::abs(index)) > vertices)
          valid = false;
      }
      if (!valid) {
        report(eEntryObject, described(face), eInvalidVertexIndex_690, eRemoved);
        if (fix) {
          eraseEntry(object.get());
          ++fixed;
        }
        continue;
      }
      ++faces;
    }
  }

  if (!dropped.empty()) {
    // Rebuilds the list without the dropped entries, in the same order. The survivors are gathered
    // in smart pointers first, because removeAll empties the list. The impl's own append is used,
    // as appendVertex and appendFaceRecord would also raise the counts.
    std::vector<OdDbObjectPtr> kept;
    for (OdDbObjectIteratorPtr it = newIterator(true, true); !it->done(); it->step(true, true)) {
      OdDbObjectPtr object = it->entity(OdDb::kForRead, false);
      if (object && std::find(dropped.begin(), dropped.end(), object) == dropped.end())
        kept.push_back(object);
    }
    removeAll();
    for (const OdDbObjectPtr& object : kept)
      appendEntity(object.get());
  }

  if (vertices != m_numVertices) {
    report(ePolyfaceMeshVertexsNumber, OdString(), eInvalid, eUpdated);
    if (fix) {
      // The mesh has to be opened for repair before the stored count is changed. The same goes for
      // the face count and the erase below.
      oddbOpenForRepair(entity);
      m_numVertices = OdUInt16(vertices);
      ++fixed;
    }
  }
  if (faces != m_numFaces) {
    report(ePolyfaceMeshFacesNumber, OdString(), eInvalid, eUpdated);
    if (fix) {
      oddbOpenForRepair(entity);
      m_numFaces = OdUInt16(faces);
      ++fixed;
    }
  }
  if (faces == 0) {
    report(ePolyfaceMeshHasNoValidFaces, OdString(), eInvalid, eRemoved);
    // A mesh outside a database has no id and is not erased. The error is then counted as found
    // but not as fixed.
    if (fix && !entity->objectId().isNull()) {
      oddbOpenForRepair(entity);
      entity->erase(true);
      ++fixed;
    }
  }
  auditInfo->addErrorsFound(found);
  if (fix)
    auditInfo->addErrorsFixed(fixed);
}

// ---------------------------------------------------------------------------------------------
// OdDbPolyFaceMesh: data and filing

OdInt16 OdDbPolyFaceMesh::numVertices() const {
  requireOpenForRead();
  return OdInt16(OdDbPolyFaceMeshImpl::getImpl(this)->m_numVertices);
}

OdInt16 OdDbPolyFaceMesh::numFaces() const {
  requireOpenForRead();
  return OdInt16(OdDbPolyFaceMeshImpl::getImpl(this)->m_numFaces);
}

// Vertices are accepted only until the first face is appended, after which this throws. The count
// goes up after the append, so an append that throws leaves it unchanged.
OdDbObjectId OdDbPolyFaceMesh::appendVertex(OdDbPolyFaceMeshVertex* vertex) {
  requireOpenForWrite();
  OdDbPolyFaceMeshImpl* impl = OdDbPolyFaceMeshImpl::getImpl(this);
  if (impl->m_numFaces != 0)
    throw OdError(ePolyfaceMeshVertexAfterFace);
  const OdDbObjectId id = impl->appendEntity(vertex);
  ++impl->m_numVertices;
  return id;
}

// The record's indices are not compared with the vertices present. The first face appended closes
// the mesh to further vertices.
OdDbObjectId OdDbPolyFaceMesh::appendFaceRecord(OdDbFaceRecord* faceRecord) {
  requireOpenForWrite();
  OdDbPolyFaceMeshImpl* impl = OdDbPolyFaceMeshImpl::getImpl(this);
  const OdDbObjectId id = impl->appendEntity(faceRecord);
  ++impl->m_numFaces;
  return id;
}

// Yields vertices and face records from one shared list, so a caller has to cast each entry to
// tell them apart.
OdDbObjectIteratorPtr OdDbPolyFaceMesh::vertexIterator() const {
  requireOpenForRead();
  return OdDbPolyFaceMeshImpl::getImpl(this)->newIterator(true, true);
}

bool OdDbPolyFaceMesh::isPlanar() const {
  return false;
}

void OdDbPolyFaceMesh::handleClose() {
  OdDbEntity::handleClose();
  OdDbPolyFaceMeshImpl::getImpl(this)->closeVertices(this);
}

// Reads the mesh's own groups, then the sequence of vertices and face records that follows, and
// derives both counts from the entries found. The counts given in groups 71 and 72 are not used.
// If the mesh's own groups fail to read, the sequence is not tried.
OdResult OdDbPolyFaceMesh::readDxf(OdDbDxfFiler* filer) {
  const OdResult result = OdDbEntity::readDxf(filer);
  if (result != eOk)
    return result;
  OdDbPolyFaceMeshImpl* impl = OdDbPolyFaceMeshImpl::getImpl(this);
  const OdResult sequence = impl->readVertexSequence(this, filer);
  // The recount runs even when the sequence ended in an error, so the counts match the entries
  // that were read. The error is returned afterwards.
  impl->m_numVertices = 0;
  impl->m_numFaces = 0;
  for (OdDbObjectIteratorPtr it = impl->newIterator(true, true); !it->done();
       it->step(true, true)) {
    const OdDbObjectPtr object = it->entity(OdDb::kForRead, false);
    if (OdDbPolyFaceMeshVertex::cast(object.get()))
      ++impl->m_numVertices;
    else if (OdDbFaceRecord::cast(object.get()))
      ++impl->m_numFaces;
  }
  return sequence;
}

void OdDbPolyFaceMesh::writeDxf(OdDbDxfFiler* filer) const {
  OdDbEntity::writeDxf(filer);
  OdDbPolyFaceMeshImpl::getImpl(this)->writeEntitiesDxf(filer);
}

void OdDbPolyFaceMesh::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDwgFields(filer);
  const OdDbPolyFaceMeshImpl* impl = OdDbPolyFaceMeshImpl::getImpl(this);
  // Vertex count, face count, then the fields of the entry list: readDwgFields depends on this
  // order.
  filer->writeInt16(OdInt16(impl->m_numVertices));
  filer->writeInt16(OdInt16(impl->m_numFaces));
  impl->dwgOutFields(filer);
}

OdResult OdDbPolyFaceMesh::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbEntity::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbPolyFaceMeshImpl* impl = OdDbPolyFaceMeshImpl::getImpl(this);
  // Counts are filed as signed 16-bit values and cast back to unsigned here. A count of 40000 is
  // written as -25536 and comes back as 40000.
  impl->m_numVertices = OdUInt16(filer->readInt16());
  impl->m_numFaces = OdUInt16(filer->readInt16());
  impl->dwgInFields(filer);
  return eOk;
}

// Output depends on the filer. A bag filer gets the full set of groups, zeros included. Other
// filers get groups 66 and 70, a point for releases after kAC1004, and the rest only from kAC1005
// on, with zero values left out.
void OdDbPolyFaceMesh::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDxfFields(filer);
  const OdDbPolyFaceMeshImpl* impl = OdDbPolyFaceMeshImpl::getImpl(this);
  const OdInt32 version = filer->dwgVersion();
  filer->writeSubclassMarker(OdString(kPolyFaceMeshMarker));
  filer->writeInt16(66, 1);
  if (version > kAC1004)
    filer->writePoint3d(10, OdGePoint3d::kOrigin);
  // The polyface bit is added on writing, so the output identifies the mesh even if m_polyFlags
  // lacks it.
  filer->writeInt16(70, OdInt16(impl->m_polyFlags | OdPolylineBaseImpl::kPolyFaceMesh));
  if (filer->filerType() == OdDb::kBagFiler) {
    filer->writeDouble(40, 0.0);
    filer->writeDouble(41, 0.0);
    filer->writeVector3d(210, OdGeVector3d::kZAxis, 16);
    filer->writeInt16(71, OdInt16(impl->m_numVertices));
    filer->writeInt16(72, OdInt16(impl->m_numFaces));
    filer->writeInt16(73, 0);
    filer->writeInt16(74, 0);
    filer->writeInt16(75, OdInt16(impl->m_smoothType));
    return;
  }
  if (version < kAC1005)
    return;
  if (filer->includesDefaultValues())
    filer->writeVector3d(210, OdGeVector3d::kZAxis, 16);
  filer->writeInt16UnlessDefault(71, OdInt16(impl->m_numVertices), 0);
  filer->writeInt16UnlessDefault(72, OdInt16(impl->m_numFaces), 0);
  filer->writeInt16UnlessDefault(75, OdInt16(impl->m_smoothType), 0);
}

// Keeps only the flags and the smooth type. The point and normal are written as fixed values, so
// nothing is lost by dropping them, and the counts are worked out by readDxf from the entries
// themselves.
OdResult OdDbPolyFaceMesh::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbEntity::readDxfFields(filer);
  if (result != eOk)
    return result;
  if (!filer->atSubclassData(OdString(kPolyFaceMeshMarker)))
    return eOk;
  OdDbPolyFaceMeshImpl* impl = OdDbPolyFaceMeshImpl::getImpl(this);
  OdBinaryData dropped;
  while (!filer->atSubclassDataEnd()) {
    const int groupCode = filer->nextItem();
    switch (groupCode) {
    case 70:
      impl->m_polyFlags = OdUInt16(filer->readInt16());
      break;
    case 75:
      impl->m_smoothType = OdUInt16(filer->readInt16());
      break;
    case 10:
    case 20:
    case 30:
    case 66:
      break;
    case 40:
    case 41:
      filer->readDouble();
      break;
    case 71:
    case 72:
    case 73:
    case 74:
      // Read and discarded, because readDxf replaces both counts once the entries are loaded.
      filer->readInt16();
      break;
    case 210: {
      OdGeVector3d normal;
      filer->readVector3d(normal);
      break;
    }
    default:
      impl->readDxfGroup(this, filer, groupCode, dropped);
      break;
    }
  }
  return eOk;
}

void OdDbPolyFaceMesh::writeDxfFieldsR12(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDxfFieldsR12(filer);
  const OdDbPolyFaceMeshImpl* impl = OdDbPolyFaceMeshImpl::getImpl(this);
  filer->writeInt16(66, 1);
  if (filer->dwgVersion() > kAC1004)
    filer->writePoint3d(10, OdGePoint3d::kOrigin);
  filer->writeInt16(70, OdInt16(impl->m_polyFlags | OdPolylineBaseImpl::kPolyFaceMesh));
  filer->writeInt16UnlessDefault(71, OdInt16(impl->m_numVertices), 0);
  filer->writeInt16UnlessDefault(72, OdInt16(impl->m_numFaces), 0);
}

OdResult OdDbPolyFaceMesh::readDxfFieldsR12(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  OdDbPolyFaceMeshImpl* impl = OdDbPolyFaceMeshImpl::getImpl(this);
  OdBinaryData dropped;
  // No subclass markers exist in this layout, so the loop runs to the end of the entity or to its
  // extended data. Groups 10 and 66 have no case of their own and go to readDxfGroup with the
  // common ones.
  while (!filer->atEndOfObject() && !filer->atExtendedData()) {
    const int groupCode = filer->nextItem();
    switch (groupCode) {
    case 40:
    case 41:
      filer->readDouble();
      break;
    case 70:
      impl->m_polyFlags = OdUInt16(filer->readInt16());
      break;
    case 75:
      impl->m_smoothType = OdUInt16(filer->readInt16());
      break;
    case 71:
    case 72:
    case 73:
    case 74:
      filer->readInt16();
      break;
    case 210: {
      OdGeVector3d normal;
      filer->readVector3d(normal);
      break;
    }
    default:
      impl->readDxfGroup(this, filer, groupCode, dropped);
      break;
    }
  }
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// OdDbPolyFaceMesh: geometry

namespace {

// Visits the entries in list order, skipping those that cannot be opened. The visitor returns true
// to go on and false to stop. Each entry is held only for its own visit, so a visitor has to copy
// what it needs later.
template <class Visitor>
void forEachEntry(const OdDbPolyFaceMeshImpl* impl, OdDb::OpenMode mode, Visitor visit) {
  for (OdDbObjectIteratorPtr it = impl->newIterator(true, true); !it->done();
       it->step(true, true)) {
    const OdDbObjectPtr object = it->entity(mode, false);
    if (object && !visit(object.get()))
      return;
  }
}

} // namespace

// Makes one 3D face per face record in a single walk. Positions are collected as the vertices
// pass, and faces look them up by index, which works because vertices precede faces. Each result
// takes its properties from its own record. An index past the vertices throws, with the faces made
// so far already in the array.
OdResult OdDbPolyFaceMesh::explodeGeometry(OdRxObjectPtrArray& entities) const {
  requireOpenForRead();
  const OdDbPolyFaceMeshImpl* impl = OdDbPolyFaceMeshImpl::getImpl(this);
  const OdGiMapper* mapper = materialMapper();
  std::vector<OdGePoint3d> positions;
  forEachEntry(impl, OdDb::kForRead, [&](OdDbObject* object) {
    if (const OdDbPolyFaceMeshVertex* vertex = OdDbPolyFaceMeshVertex::cast(object).get()) {
      positions.push_back(meshVertexImpl(vertex)->m_position);
      return true;
    }
    const OdDbFaceRecord* record = OdDbFaceRecord::cast(object).get();
    if (!record)
      return true;
    const OdInt16* indices = OdDbFaceRecordImpl::getImpl(record)->m_indices;
    if (indices[0] == 0)
      return true;
    const OdDbFacePtr face = OdDbFace::createObject();
    face->setPropertiesFrom(record, true);
    face->setMaterialMapper(mapper, false);
    OdUInt16 corner = 0;
    OdGePoint3d last;
    bool lastVisible = true;
    // The first zero ends the corners, so {1, 2, 0, 4} uses only two. Index 1 means positions[0],
    // hence the subtraction, and the sign carries the edge's visibility.
    for (; corner < 4 && indices[corner] != 0; ++corner) {
      const std::size_t vertexIndex = std::size_t(std::abs(indices[corner])) - 1;
      if (vertexIndex >= positions.size())
        throw OdError(eInvalidIndex);
      last = positions[vertexIndex];
      lastVisible = indices[corner] > 0;
      face->setVertexAt(corner, last);
      if (lastVisible)
        face->makeEdgeVisibleAt(corner);
      else
        face->makeEdgeInvisibleAt(corner);
    }
    // A 3D face has four corners, so the missing ones repeat the last point and its visibility.
    // For {1, 2, -3, 0} the fourth corner is vertex 3 again, also with a hidden edge.
    for (; corner < 4; ++corner) {
      face->setVertexAt(corner, last);
      if (lastVisible)
        face->makeEdgeVisibleAt(corner);
      else
        face->makeEdgeInvisibleAt(corner);
    }
    entities.append(OdRxObjectPtr(face.get()));
    return true;
  });
  return eOk;
}

// Uses the faces of explodeGeometry but gives them the properties of the mesh in place of those of
// their records.
OdResult OdDbPolyFaceMesh::subExplode(OdRxObjectPtrArray& entities) const {
  // The array may already hold entities of the caller. Starting from its old length leaves those
  // untouched.
  const OdUInt32 first = entities.length();
  const OdResult result = explodeGeometry(entities);
  if (result != eOk)
    return result;
  const OdGiMapper* mapper = materialMapper();
  for (OdUInt32 i = first; i < entities.length(); ++i) {
    OdDbEntity* face = static_cast<OdDbEntity*>(entities[i].get());
    face->setPropertiesFrom(this, true);
    face->setMaterialMapper(mapper, false);
  }
  return eOk;
}

OdResult OdDbPolyFaceMesh::subGetGeomExtents(OdGeExtents3d& extents) const {
  requireOpenForRead();
  // Anything the caller had in the extents is dropped. Every vertex counts, whether or not a face
  // uses it, and a mesh without vertices returns the freshly constructed extents.
  extents = OdGeExtents3d();
  forEachEntry(OdDbPolyFaceMeshImpl::getImpl(this), OdDb::kForRead, [&](OdDbObject* object) {
    if (const OdDbPolyFaceMeshVertex* vertex = OdDbPolyFaceMeshVertex::cast(object).get())
      extents.addPoint(meshVertexImpl(vertex)->m_position);
    return true;
  });
  return eOk;
}

OdResult OdDbPolyFaceMesh::subTransformBy(const OdGeMatrix3d& transform) {
  requireOpenForWrite(false, false);
  forEachEntry(OdDbPolyFaceMeshImpl::getImpl(this), OdDb::kForWrite, [&](OdDbObject* object) {
    if (OdDbPolyFaceMeshVertex* vertex = OdDbPolyFaceMeshVertex::cast(object).get())
      vertex->transformBy(transform);
    // Entries in a database go back to read mode as soon as they are done. Face records hold only
    // indices, so the transform does not change them.
    if (!object->objectId().isNull())
      object->downgradeToRead();
    return true;
  });
  transformXDataBy(transform);
  return eOk;
}

// Gathers all vertices and faces into arrays and draws them as one shell. Each face keeps its own
// colour, layer and visibility, and each edge its own visibility. Hidden edges show when SPLFRAME
// is on. If regeneration is aborted during the walk, nothing is drawn.
bool OdDbPolyFaceMesh::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  if (worldDraw->regenAbort())
    return true;
  const OdDbPolyFaceMeshImpl* impl = OdDbPolyFaceMeshImpl::getImpl(this);
  OdDbDatabase* database =
      worldDraw->context() ? OdDbDatabase::cast(worldDraw->context()->database()).get() : nullptr;
  const bool frame = database && database->getSPLFRAME();
  const bool markers = !worldDraw->isDragging();

  // These arrays run in parallel: the edge ones have an entry per corner and the face ones an
  // entry per face, in faceList order. {1, 2, -3, 0} adds 3, 0, 1, 2 to faceList and visible,
  // visible, invisible to edgeVisibility. Anything added for one face has to be added to all of
  // them.
  std::vector<OdGePoint3d> positions;
  std::vector<OdInt32> faceList;
  std::vector<OdUInt8> edgeVisibility;
  std::vector<OdGsMarker> edgeMarkers;
  std::vector<OdUInt16> faceColors;
  std::vector<OdDbStub*> faceLayers;
  std::vector<OdUInt8> faceVisibility;
  std::vector<OdGsMarker> faceMarkers;
  bool aborted = false;
  forEachEntry(impl, OdDb::kForRead, [&](OdDbObject* object) {
    if (const OdDbPolyFaceMeshVertex* vertex = OdDbPolyFaceMeshVertex::cast(object).get()) {
      positions.push_back(meshVertexImpl(vertex)->m_position);
    } else if (const OdDbFaceRecord* record = OdDbFaceRecord::cast(object).get()) {
      const OdInt16* indices = OdDbFaceRecordImpl::getImpl(record)->m_indices;
      int corners = 0;
      if (indices[0] != 0) {
        corners = 1;
        while (corners < 4 && indices[corners] != 0)
          ++corners;
        // A triangle given with its third index repeated.
        if (corners == 4 && indices[3] == indices[2])
          corners = 3;
      }
      // A face naming a vertex not met before it would reach outside the shell's vertices.
      for (int corner = 0; corner < corners; ++corner) {
        if (std::size_t(std::abs(indices[corner])) > positions.size())
          corners = 0;
      }
      if (corners > 0) {
        faceList.push_back(corners);
        for (int corner = 0; corner < corners; ++corner) {
          faceList.push_back(std::abs(indices[corner]) - 1);
          edgeVisibility.push_back(frame || indices[corner] > 0 ? kOdGiVisible : kOdGiInvisible);
          // Markers are 4 times the 1-based number plus the subentity type. The size is taken
          // after the push, so the first edge gets 2 + 4 * 1 = 6 and the next 10, while the first
          // face gets 5. subSubentityQuery17 undoes this sum.
          if (markers)
            edgeMarkers.push_back(2 + 4 * OdGsMarker(edgeVisibility.size()));
        }
        faceColors.push_back(record->colorIndex());
        faceLayers.push_back(record->layerId().stub());
        faceVisibility.push_back(record->visibility() == OdDb::kInvisible ? kOdGiInvisible
                                                                          : kOdGiVisible);
        if (markers)
          faceMarkers.push_back(1 + 4 * OdGsMarker(faceColors.size()));
      }
    }
    if (worldDraw->regenAbort()) {
      aborted = true;
      return false;
    }
    return true;
  });
  // A shell needs at least three vertices and one usable face. True is returned here as well, so
  // the mesh counts as fully handled.
  if (aborted || positions.size() <= 2 || faceColors.empty())
    return true;

  // The line type has to be set before the shell is issued, as traits apply to the geometry that
  // follows.
  if (database)
    worldDraw->subEntityTraits().setLineType(database->getLinetypeContinuousId().stub());
  OdGiEdgeData edgeData;
  // Raw pointers into the vectors are passed on, so the vectors must stay alive and unchanged
  // until shell returns.
  edgeData.setVisibility(edgeVisibility.data());
  OdGiFaceData faceData;
  faceData.setColors(faceColors.data());
  faceData.setLayers(faceLayers.data());
  faceData.setVisibility(faceVisibility.data());
  if (markers) {
    edgeData.setSelectionMarkers(edgeMarkers.data());
    faceData.setSelectionMarkers(faceMarkers.data());
  }
  // The fourth argument's partner is the length of the whole list, corner counts included: a
  // single triangle gives 4, not 1.
  worldDraw->geometry().shell(OdInt32(positions.size()), positions.data(), OdInt32(faceList.size()),
                              faceList.data(), &edgeData, &faceData);
  return true;
}

// ---------------------------------------------------------------------------------------------
// OdDbPolyFaceMesh: subentities

namespace {

// Tests a 1-based subentity number. Faces are compared with the stored face count. Other types are
// compared with a running total of edges over the faces, where an edge shared by two faces counts
// twice: two triangles allow 1 to 6. The walk stops as soon as the total reaches the index.
bool isValidSubentIndex(const OdDbPolyFaceMeshImpl* impl, OdDb::SubentType type, OdInt32 index) {
  if (index < 1 || impl->newIterator(true, true)->done())
    return false;
  if (type == OdDb::kFaceSubentType)
    return OdUInt32(index) <= impl->m_numFaces;
  OdInt32 edges = 0;
  bool valid = false;
  forEachEntry(impl, OdDb::kForRead, [&](OdDbObject* object) {
    if (const OdDbFaceRecord* record = OdDbFaceRecord::cast(object).get())
      edges += edgeCountOf(OdDbFaceRecordImpl::getImpl(record));
    valid = edges >= index;
    return !valid;
  });
  return valid;
}

bool isMeshSubentType(OdDb::SubentType type) {
  return type == OdDb::kFaceSubentType || type == OdDb::kEdgeSubentType ||
         type == OdDb::kVertexSubentType;
}

} // namespace

OdResult OdDbPolyFaceMesh::subGetGsMarkersAtSubentPath(const OdDbSubentityPath& path,
                                                       OdGsMarkerArray& markers) const {
  requireOpenForRead();
  if (!isMeshSubentType(path.type()))
    return eWrongSubentityType;
  if (!isValidSubentIndex(OdDbPolyFaceMeshImpl::getImpl(this), path.type(), path.index()))
    return eInvalidInput;
  // The same sum as in subWorldDraw, so face 3 gives 1 + 4 * 3 = 13. The marker is added to
  // whatever the array already holds.
  markers.append(OdGsMarker(path.type()) + 4 * OdGsMarker(path.index()));
  return eOk;
}

OdResult OdDbPolyFaceMesh::subSubentityQuery17(OdDb::SubentType type, OdGsMarker selectionMarker,
                                               const OdGePoint3d&, const OdGeMatrix3d&,
                                               OdDbSubentityPathArray& paths,
                                               const OdDbObjectIdArray*) const {
  requireOpenForRead();
  // The lowest real marker is 5, for type 1 and number 1, and a multiple of 4 carries no type.
  if (selectionMarker <= 4 || selectionMarker % 4 == 0)
    return eInvalidInput;
  if (!isMeshSubentType(type) || OdGsMarker(type) != selectionMarker % 4)
    return eWrongSubentityType;
  // Removing the type and dividing by 4 gives the number back: marker 14 has remainder 2, an edge,
  // and (14 - 2) / 4 = 3. The pick point and transform play no part.
  const OdInt32 index = OdInt32((selectionMarker - type) / 4);
  if (!isValidSubentIndex(OdDbPolyFaceMeshImpl::getImpl(this), type, index))
    return eInvalidInput;
  OdDbObjectIdArray ids;
  // The path names just the mesh, since faces and edges are identified by number within it and not
  // by the ids of their records.
  ids.append(objectId());
  paths.append(OdDbSubentityPath(ids, type, index));
  return eOk;
}
