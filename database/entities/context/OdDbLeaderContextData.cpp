/*
 * Keeps leader and multileader geometry for one annotation scale and moves it to and from DWG and
 * DXF. The leader accessors go through an open-mode check, while the filing readers use the
 * implementation directly. Reading replaces the vertex list as a whole. The multileader data joins
 * a scale part and a multileader context, and filing handles the scale part first and the context
 * second. Either kind can also be filled from the entity itself, which takes its current geometry
 * as the starting values.
 */
#include "database/entities/context/OdDbMLeaderContextDataImpl.h"
#include "database/entities/context/OdDbObjectContextDataImpl.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/values/OdDbFiler.h"
#include "database/entities/leaders/OdDbLeader.h"
#include "database/entities/leaders/OdDbLeaderImpl.h"
#include "database/entities/leaders/OdDbMLeader.h"
#include "runtime/objects/OdError.h"

namespace {

// An unchecked cast without an open-mode test, used directly by the filing readers.
OdDbLeaderObjectContextDataImpl* leaderImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbLeaderObjectContextDataImpl*>(impl);
}

const OdDbLeaderObjectContextDataImpl* readLeader(const OdDbObject* object) {
  return static_cast<const OdDbLeaderObjectContextDataImpl*>(object->requireOpenForRead());
}

OdDbLeaderObjectContextDataImpl* writeLeader(OdDbObject* object) {
  object->requireOpenForWrite();
  return leaderImpl(OdDbObjectImpl::getImpl(object));
}

// With three vertices, 0 to 2 pass and 3 throws. A negative index is caught before the conversion
// to unsigned. Callers can index the array right after this call.
void checkVertexIndex(const OdDbLeaderObjectContextDataImpl* impl, int index) {
  if (index < 0 || OdUInt32(index) >= impl->m_vertices.length())
    throw OdError(eInvalidInput);
}

} // namespace

OdResult OdDbLeaderObjectContextData::readDwgFields(OdDbDwgFiler* filer) {
  // The base part stands first in the data, and a failure there leaves the leader fields
  // untouched.
  if (const OdResult result = OdDbAnnotScaleObjectContextData::readDwgFields(filer); result != eOk)
    return result;
  OdDbLeaderObjectContextDataImpl* impl = leaderImpl(m_pImpl);
  // A vertex takes at least three bit doubles of two bits each.
  const OdUInt32 count = filer->checkedCount(filer->readInt16(), 6);
  // The array takes exactly the checked count and each entry is then overwritten, so no vertex of
  // an earlier read remains. A count of 0 leaves it empty.
  impl->m_vertices.resize(count);
  for (OdUInt32 i = 0; i < count; ++i)
    impl->m_vertices[i] = filer->readPoint3d();
  // The order of these four values must match writeDwgFields.
  impl->m_xDirection = filer->readVector3d();
  impl->m_bHookLineOnXDir = filer->readBool();
  impl->m_blockOffset = filer->readVector3d();
  impl->m_annotationOffset = filer->readVector3d();
  return eOk;
}

void OdDbLeaderObjectContextData::writeDwgFields(OdDbDwgFiler* filer) const {
  const OdDbLeaderObjectContextDataImpl* impl = readLeader(this);
  OdDbAnnotScaleObjectContextData::writeDwgFields(filer);
  filer->writeInt16(OdInt16(impl->m_vertices.length()));
  for (const OdGePoint3d& vertex : impl->m_vertices)
    filer->writePoint3d(vertex);
  filer->writeVector3d(impl->m_xDirection);
  filer->writeBool(impl->m_bHookLineOnXDir);
  filer->writeVector3d(impl->m_blockOffset);
  filer->writeVector3d(impl->m_annotationOffset);
}

OdResult OdDbLeaderObjectContextData::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbAnnotScaleObjectContextData::readDxfFields(filer); result != eOk)
    return result;
  OdDbLeaderObjectContextDataImpl* impl = leaderImpl(m_pImpl);
  // Needed because the vertices are appended one by one below. The other fields keep their values
  // when their groups are absent.
  impl->m_vertices.clear();
  // No subclass marker is looked for, since the writer puts these groups straight after the base
  // part without one.
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    // Each 10 group adds one vertex, so the order of the groups is the order of the vertices.
    case 10: {
      OdGePoint3d vertex;
      filer->readPoint3d(vertex);
      impl->m_vertices.append(vertex);
      break;
    }
    case 11:
      filer->readVector3d(impl->m_xDirection);
      break;
    case 12:
      filer->readVector3d(impl->m_blockOffset);
      break;
    case 13:
      filer->readVector3d(impl->m_annotationOffset);
      break;
    case 70:
      // The count is only a hint and sizes nothing: the 10 groups make the vertices.
      filer->readInt16();
      break;
    case 290:
      impl->m_bHookLineOnXDir = filer->readBool();
      break;
    default:
      break;
    }
  }
  return eOk;
}

void OdDbLeaderObjectContextData::writeDxfFields(OdDbDxfFiler* filer) const {
  const OdDbLeaderObjectContextDataImpl* impl = readLeader(this);
  OdDbAnnotScaleObjectContextData::writeDxfFields(filer);
  filer->writeInt16(70, OdInt16(impl->m_vertices.length()));
  for (const OdGePoint3d& vertex : impl->m_vertices)
    filer->writePoint3d(10, vertex);
  filer->writeVector3d(11, impl->m_xDirection);
  filer->writeBool(290, impl->m_bHookLineOnXDir);
  filer->writeVector3d(12, impl->m_blockOffset);
  filer->writeVector3d(13, impl->m_annotationOffset);
}

// No comparison with the existing vertices is made, so duplicates are accepted, and the result is
// always true.
bool OdDbLeaderObjectContextData::appendVertex(const OdGePoint3d& vertex) {
  writeLeader(this)->m_vertices.append(vertex);
  return true;
}

void OdDbLeaderObjectContextData::clearVertices() {
  writeLeader(this)->m_vertices.clear();
}

void OdDbLeaderObjectContextData::removeLastVertex() {
  OdDbLeaderObjectContextDataImpl* impl = writeLeader(this);
  // Tested before the length is reduced by one, which on an empty array would go below zero.
  if (impl->m_vertices.isEmpty())
    throw OdError_InvalidIndex();
  impl->m_vertices.resize(impl->m_vertices.length() - 1);
}

int OdDbLeaderObjectContextData::numVertices() const {
  return int(readLeader(this)->m_vertices.length());
}

OdGePoint3dArray OdDbLeaderObjectContextData::vertices() const {
  return readLeader(this)->m_vertices;
}

OdResult OdDbLeaderObjectContextData::setVertices(const OdGePoint3dArray& vertices) {
  // Replaces the whole list and accepts any length, an empty array included.
  writeLeader(this)->m_vertices = vertices;
  return eOk;
}

OdGePoint3d OdDbLeaderObjectContextData::vertexAt(int index) const {
  const OdDbLeaderObjectContextDataImpl* impl = readLeader(this);
  checkVertexIndex(impl, index);
  return impl->m_vertices[OdUInt32(index)];
}

void OdDbLeaderObjectContextData::setVertexAt(int index, const OdGePoint3d& vertex) {
  OdDbLeaderObjectContextDataImpl* impl = writeLeader(this);
  // Only an existing vertex can be replaced. An index equal to the length throws, so a new vertex
  // has to come in through appendVertex.
  checkVertexIndex(impl, index);
  impl->m_vertices[OdUInt32(index)] = vertex;
}

OdResult OdDbLeaderObjectContextData::lastVertex(OdGePoint3d& vertex) const {
  const OdDbLeaderObjectContextDataImpl* impl = readLeader(this);
  // An empty list is reported by the return value and leaves the argument untouched, whereas
  // removeLastVertex throws.
  if (impl->m_vertices.isEmpty())
    return eInvalidInput;
  vertex = impl->m_vertices[impl->m_vertices.length() - 1];
  return eOk;
}

OdGeVector3d OdDbLeaderObjectContextData::annotationOffset() const {
  return readLeader(this)->m_annotationOffset;
}

OdResult OdDbLeaderObjectContextData::setAnnotationOffset(const OdGeVector3d& offset) {
  writeLeader(this)->m_annotationOffset = offset;
  return eOk;
}

OdGeVector3d OdDbLeaderObjectContextData::blockOffset() const {
  return readLeader(this)->m_blockOffset;
}

OdResult OdDbLeaderObjectContextData::setBlockOffset(const OdGeVector3d& offset) {
  writeLeader(this)->m_blockOffset = offset;
  return eOk;
}

OdGeVector3d OdDbLeaderObjectContextData::xDirection() const {
  return readLeader(this)->m_xDirection;
}

OdResult OdDbLeaderObjectContextData::setXDirection(const OdGeVector3d& direction) {
  writeLeader(this)->m_xDirection = direction;
  return eOk;
}

bool OdDbLeaderObjectContextData::hookLineOnXDir() const {
  return readLeader(this)->m_bHookLineOnXDir;
}

OdResult OdDbLeaderObjectContextData::setHookLineOnXDir(bool onXDirection) {
  writeLeader(this)->m_bHookLineOnXDir = onXDirection;
  return eOk;
}

// --- Multileader ---

OdResult OdDbMLeaderObjectContextDataImpl::readDwgFields(OdDbDwgFiler* filer) {
  // Both base classes have a readDwgFields of their own, so each call names its class. A failure
  // in the scale part returns before the multileader context is read.
  if (const OdResult result = OdDbAnnotScaleObjectContextDataImpl::readDwgFields(filer);
      result != eOk)
    return result;
  return OdDbMLeaderAnnotContextImpl::readDwgFields(filer);
}

void OdDbMLeaderObjectContextDataImpl::writeDwgFields(OdDbDwgFiler* filer) const {
  // Same order as in the reader: scale part, then context.
  OdDbAnnotScaleObjectContextDataImpl::writeDwgFields(filer);
  OdDbMLeaderAnnotContextImpl::writeDwgFields(filer);
}

OdResult OdDbMLeaderObjectContextData::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbAnnotScaleObjectContextData::readDxfFields(filer); result != eOk)
    return result;
  // The flag depends on the filer's version alone: a version value of 27 gives false, 28 gives
  // true.
  return static_cast<OdDbMLeaderObjectContextDataImpl*>(m_pImpl)->readDxfFields(
      filer, int(filer->dwgVersion()) >= 28);
}

void OdDbMLeaderObjectContextData::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbAnnotScaleObjectContextData::writeDxfFields(filer);
  const OdDbDatabase* owningDatabase = filer->database();
  const OdDbHostAppServices* host = owningDatabase ? owningDatabase->appServices() : nullptr;
  // Without a database or host services, fidelity counts as on.
  const bool fidelity = host == nullptr || host->getSAVEFIDELITY() != 0;
  // A version after kAC1021 sets this regardless of the host setting. For kAC1021 and earlier it
  // is set only when SAVEFIDELITY is 0.
  const bool noMarkers = filer->dwgVersion() > OdDb::kAC1021 || !fidelity;
  static_cast<const OdDbMLeaderObjectContextDataImpl*>(m_pImpl)->writeDxfFields(filer, noMarkers);
}

void OdDbLeaderObjectContextData::copyFromObject(const OdRxObject* source) {
  const OdDbLeader* leader = OdDbLeader::cast(source).get();
  // A null source, or one that is not a leader, such as another context data object, is left to
  // the base class copy.
  if (leader == nullptr) {
    OdDbAnnotScaleObjectContextData::copyFromObject(source);
    return;
  }
  OdDbLeaderObjectContextDataImpl* impl = writeLeader(this);
  leader->requireOpenForRead();
  // The leader keeps its own geometry in the same implementation type as this object. The five
  // fields are copied one by one, so whatever the base class holds here is left as it is.
  const OdDbLeaderObjectContextDataImpl& data = OdDbLeaderImpl::getImpl(leader)->m_defaultData;
  impl->m_vertices = data.m_vertices;
  impl->m_annotationOffset = data.m_annotationOffset;
  impl->m_blockOffset = data.m_blockOffset;
  impl->m_xDirection = data.m_xDirection;
  impl->m_bHookLineOnXDir = data.m_bHookLineOnXDir;
}

void OdDbMLeaderObjectContextData::copyFromObject(const OdRxObject* source) {
  const OdDbMLeader* mleader = OdDbMLeader::cast(source).get();
  // Only a multileader entity takes the path below; other sources, null included, go to the base
  // class copy.
  if (mleader == nullptr || getRxClass() == source->getRxClass()) {
    OdDbAnnotScaleObjectContextData::copyFromObject(source);
    return;
  }
  // Both objects are checked before anything is copied: this one for writing, the source for
  // reading.
  requireOpenForWrite();
  mleader->requireOpenForRead();
  // Hands over the entity's whole context in one call, unlike the leader's copy by field.
  static_cast<OdDbMLeaderObjectContextDataImpl*>(m_pImpl)->copyFrom(
      OdDbMLeaderImpl::getImpl(mleader)->context);
}
