#include "database/core/testsupport/OdTestStreamDwgFiler.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "geometry/OdGePoint2d.h"
#include "geometry/OdGePoint3d.h"
#include "geometry/OdGeScale3d.h"
#include "geometry/OdGeVector2d.h"
#include "geometry/OdGeVector3d.h"
#include "runtime/OdError.h"
#include "runtime/RxObjectImpl.h"

#include <vector>

namespace {

enum IdKind : OdUInt8 { kSoftOwner = 1, kHardOwner, kSoftPointer, kHardPointer };

} // namespace

OdSmartPtr<OdTestStreamDwgFiler> OdTestStreamDwgFiler::create(OdDb::FilerType filerType,
                                                              OdDb::DwgVersion version,
                                                              OdDbDatabase* database) {
  OdSmartPtr<OdTestStreamDwgFiler> filer = OdRxObjectImpl<OdTestStreamDwgFiler>::createObject();
  filer->m_filerType = filerType;
  filer->m_version = version;
  filer->m_pDatabase = database;
  return filer;
}

void OdTestStreamDwgFiler::rewind() {
  m_data.rewind();
  m_handles.rewind();
}

OdDb::DwgVersion OdTestStreamDwgFiler::dwgVersion(OdDb::MaintReleaseVer* maintReleaseVer) const {
  if (maintReleaseVer)
    *maintReleaseVer = OdDb::kCurrentMaintRelease;
  return m_version;
}

void OdTestStreamDwgFiler::seek(OdInt64 offset, OdDb::FilerSeekType whence) {
  if (offset != 0 || whence != OdDb::kSeekFromStart)
    throw OdError(eNotApplicable);
  rewind();
}

OdUInt64 OdTestStreamDwgFiler::tell() const {
  return m_data.tell();
}

template <class T>
void OdTestStreamDwgFiler::put(T value) {
  m_data.putBytes(&value, sizeof(T));
}

template <class T>
T OdTestStreamDwgFiler::get() {
  T value;
  m_data.getBytes(&value, sizeof(T));
  return value;
}

void OdTestStreamDwgFiler::putId(OdUInt8 kind, const OdDbObjectId& id) {
  const OdUInt64 handle = id.isNull() ? 0 : static_cast<OdUInt64>(id.getHandle());
  m_handles.putByte(kind);
  m_handles.putBytes(&handle, sizeof handle);
}

OdDbObjectId OdTestStreamDwgFiler::getId(OdUInt8 kind) {
  if (m_handles.getByte() != kind)
    throw OdError(eObjectImproperlyRead);
  OdUInt64 handle = 0;
  m_handles.getBytes(&handle, sizeof handle);
  if (handle == 0 || !m_pDatabase)
    return OdDbObjectId();
  return m_pDatabase->getObjectIdByHandle(OdDbHandle(handle), m_filerType == OdDb::kFileFiler);
}

bool OdTestStreamDwgFiler::readBool() {
  return get<OdUInt8>() != 0;
}
OdInt8 OdTestStreamDwgFiler::readInt8() {
  return get<OdInt8>();
}
OdUInt8 OdTestStreamDwgFiler::readUInt8() {
  return get<OdUInt8>();
}
OdInt16 OdTestStreamDwgFiler::readInt16() {
  return get<OdInt16>();
}
OdUInt16 OdTestStreamDwgFiler::readUInt16() {
  return get<OdUInt16>();
}
OdInt32 OdTestStreamDwgFiler::readInt32() {
  return get<OdInt32>();
}
OdUInt32 OdTestStreamDwgFiler::readUInt32() {
  return get<OdUInt32>();
}
OdInt64 OdTestStreamDwgFiler::readInt64() {
  return get<OdInt64>();
}
OdUInt64 OdTestStreamDwgFiler::readUInt64() {
  return get<OdUInt64>();
}
double OdTestStreamDwgFiler::readDouble() {
  return get<double>();
}

OdString OdTestStreamDwgFiler::readString() {
  const OdUInt32 length = get<OdUInt32>();
  if (length == 0)
    return OdString();
  std::vector<OdChar> units(length);
  m_data.getBytes(units.data(), length * 2);
  return OdString(units.data(), static_cast<int>(length));
}

void OdTestStreamDwgFiler::readBinaryChunk(OdBinaryData& buffer) {
  const OdUInt32 length = get<OdUInt32>();
  buffer.resize(length);
  if (length)
    m_data.getBytes(buffer.asArrayPtr(), length);
}

void OdTestStreamDwgFiler::readBytes(void* buffer, OdUInt32 numBytes) {
  m_data.getBytes(buffer, numBytes);
}

OdDbHandle OdTestStreamDwgFiler::readDbHandle() {
  return OdDbHandle(get<OdUInt64>());
}
OdDbObjectId OdTestStreamDwgFiler::readSoftOwnershipId() {
  return getId(kSoftOwner);
}
OdDbObjectId OdTestStreamDwgFiler::readHardOwnershipId() {
  return getId(kHardOwner);
}
OdDbObjectId OdTestStreamDwgFiler::readSoftPointerId() {
  return getId(kSoftPointer);
}
OdDbObjectId OdTestStreamDwgFiler::readHardPointerId() {
  return getId(kHardPointer);
}

OdGePoint2d OdTestStreamDwgFiler::readPoint2d() {
  const double x = readDouble();
  return OdGePoint2d(x, readDouble());
}
OdGePoint3d OdTestStreamDwgFiler::readPoint3d() {
  const double x = readDouble();
  const double y = readDouble();
  return OdGePoint3d(x, y, readDouble());
}
OdGeVector2d OdTestStreamDwgFiler::readVector2d() {
  const double x = readDouble();
  return OdGeVector2d(x, readDouble());
}
OdGeVector3d OdTestStreamDwgFiler::readVector3d() {
  const double x = readDouble();
  const double y = readDouble();
  return OdGeVector3d(x, y, readDouble());
}
OdGeScale3d OdTestStreamDwgFiler::readScale3d() {
  const double x = readDouble();
  const double y = readDouble();
  return OdGeScale3d(x, y, readDouble());
}

void OdTestStreamDwgFiler::writeBool(bool value) {
  put<OdUInt8>(value ? 1 : 0);
}
void OdTestStreamDwgFiler::writeInt8(OdInt8 value) {
  put(value);
}
void OdTestStreamDwgFiler::writeUInt8(OdUInt8 value) {
  put(value);
}
void OdTestStreamDwgFiler::writeInt16(OdInt16 value) {
  put(value);
}
void OdTestStreamDwgFiler::writeUInt16(OdUInt16 value) {
  put(value);
}
void OdTestStreamDwgFiler::writeInt32(OdInt32 value) {
  put(value);
}
void OdTestStreamDwgFiler::writeUInt32(OdUInt32 value) {
  put(value);
}
void OdTestStreamDwgFiler::writeInt64(OdInt64 value) {
  put(value);
}
void OdTestStreamDwgFiler::writeUInt64(OdUInt64 value) {
  put(value);
}
void OdTestStreamDwgFiler::writeDouble(double value) {
  put(value);
}

void OdTestStreamDwgFiler::writeString(const OdString& value) {
  const OdUInt32 length = static_cast<OdUInt32>(value.length());
  put(length);
  if (length)
    m_data.putBytes(value.wideChars(), length * 2);
}

void OdTestStreamDwgFiler::writeBinaryChunk(const OdUInt8* buffer, OdUInt32 numBytes) {
  put(numBytes);
  if (numBytes)
    m_data.putBytes(buffer, numBytes);
}

void OdTestStreamDwgFiler::writeBytes(const void* buffer, OdUInt32 numBytes) {
  if (numBytes)
    m_data.putBytes(buffer, numBytes);
}

void OdTestStreamDwgFiler::writeDbHandle(const OdDbHandle& handle) {
  put(static_cast<OdUInt64>(handle));
}
void OdTestStreamDwgFiler::writeSoftOwnershipId(const OdDbObjectId& id) {
  putId(kSoftOwner, id);
}
void OdTestStreamDwgFiler::writeHardOwnershipId(const OdDbObjectId& id) {
  putId(kHardOwner, id);
}
void OdTestStreamDwgFiler::writeSoftPointerId(const OdDbObjectId& id) {
  putId(kSoftPointer, id);
}
void OdTestStreamDwgFiler::writeHardPointerId(const OdDbObjectId& id) {
  putId(kHardPointer, id);
}

void OdTestStreamDwgFiler::writePoint2d(const OdGePoint2d& value) {
  writeDouble(value.x);
  writeDouble(value.y);
}
void OdTestStreamDwgFiler::writePoint3d(const OdGePoint3d& value) {
  writeDouble(value.x);
  writeDouble(value.y);
  writeDouble(value.z);
}
void OdTestStreamDwgFiler::writeVector2d(const OdGeVector2d& value) {
  writeDouble(value.x);
  writeDouble(value.y);
}
void OdTestStreamDwgFiler::writeVector3d(const OdGeVector3d& value) {
  writeDouble(value.x);
  writeDouble(value.y);
  writeDouble(value.z);
}
void OdTestStreamDwgFiler::writeScale3d(const OdGeScale3d& value) {
  writeDouble(value.sx);
  writeDouble(value.sy);
  writeDouble(value.sz);
}
