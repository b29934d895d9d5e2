#include "database/core/objects/OdDbMemoryFilers.h"

#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbStub.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeScale3d.h"
#include "geometry/values/OdGeVector2d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

#include <cstring>

#include <vector>

namespace {

constexpr OdUInt32 kPageSize = 1024;
// A 16-bit count of 0xFFFF announces a 32-bit count: strings of 65535 units or more would
// otherwise lose their tail.
constexpr OdUInt16 kLongStringMark = 0xFFFF;

// A count read back must fit in what the stream still holds; a read out of step with the writes
// would otherwise allocate for a meaningless count.
void requireRemaining(OdMemoryStream* stream, OdUInt64 bytes) {
  if (bytes > stream->length() - stream->tell())
    throw OdError(eUnexpectedEndOfFile);
}

template <class T>
T readValue(OdMemoryStream* stream) {
  T value{};
  stream->getBytes(&value, sizeof(T));
  return value;
}

template <class T>
void writeValue(OdMemoryStream* stream, const T& value) {
  stream->putBytes(&value, sizeof(T));
}

} // namespace

OdDbPagedDwgFiler::OdDbPagedDwgFiler(OdDbDatabase* database)
    : m_pStream(OdMemoryStream::createWithPageSize(kPageSize)), m_pDatabase(database) {}

OdDbPagedDwgFiler::~OdDbPagedDwgFiler() = default;

void OdDbPagedDwgFiler::rewind() {
  m_pStream->rewind();
}

void OdDbPagedDwgFiler::reset() {
  m_pStream->rewind();
  m_pStream->truncate();
}

void OdDbPagedDwgFiler::seek(OdInt64 offset, OdDb::FilerSeekType whence) {
  m_pStream->seek(offset, static_cast<OdInt32>(whence));
}

OdUInt64 OdDbPagedDwgFiler::tell() const {
  return m_pStream->tell();
}

OdUInt64 OdDbPagedDwgFiler::bitsLeft(RecordPart) const {
  const OdUInt64 length = m_pStream->length();
  const OdUInt64 position = m_pStream->tell();
  return position < length ? (length - position) * 8 : 0;
}

bool OdDbPagedDwgFiler::readBool() {
  return readValue<OdUInt8>(m_pStream.get()) != 0;
}
OdInt8 OdDbPagedDwgFiler::readInt8() {
  return readValue<OdInt8>(m_pStream.get());
}
OdUInt8 OdDbPagedDwgFiler::readUInt8() {
  return readValue<OdUInt8>(m_pStream.get());
}
OdInt16 OdDbPagedDwgFiler::readInt16() {
  return readValue<OdInt16>(m_pStream.get());
}
OdUInt16 OdDbPagedDwgFiler::readUInt16() {
  return readValue<OdUInt16>(m_pStream.get());
}
OdInt32 OdDbPagedDwgFiler::readInt32() {
  return readValue<OdInt32>(m_pStream.get());
}
OdUInt32 OdDbPagedDwgFiler::readUInt32() {
  return readValue<OdUInt32>(m_pStream.get());
}
OdInt64 OdDbPagedDwgFiler::readInt64() {
  return readValue<OdInt64>(m_pStream.get());
}
OdUInt64 OdDbPagedDwgFiler::readUInt64() {
  return readValue<OdUInt64>(m_pStream.get());
}
double OdDbPagedDwgFiler::readDouble() {
  return readValue<double>(m_pStream.get());
}

OdString OdDbPagedDwgFiler::readString() {
  OdUInt32 count = readValue<OdUInt16>(m_pStream.get());
  if (count == kLongStringMark)
    count = readValue<OdUInt32>(m_pStream.get());
  if (count == 0)
    return OdString();
  requireRemaining(m_pStream.get(), OdUInt64(count) * sizeof(OdChar));
  std::vector<OdChar> units(count);
  m_pStream->getBytes(units.data(), OdUInt32(count * sizeof(OdChar)));
  return OdString(units.data(), static_cast<int>(count));
}

void OdDbPagedDwgFiler::readBinaryChunk(OdBinaryData& buffer) {
  const OdUInt32 size = readValue<OdUInt32>(m_pStream.get());
  requireRemaining(m_pStream.get(), size);
  buffer.resize(size);
  if (size)
    m_pStream->getBytes(buffer.asArrayPtr(), size);
}

void OdDbPagedDwgFiler::readBytes(void* buffer, OdUInt32 numBytes) {
  if (numBytes)
    m_pStream->getBytes(buffer, numBytes);
}

OdDbHandle OdDbPagedDwgFiler::readDbHandle() {
  return OdDbHandle(readValue<OdUInt64>(m_pStream.get()));
}

OdDbObjectId OdDbPagedDwgFiler::readRawId() {
  return OdDbObjectId(readValue<OdDbStub*>(m_pStream.get()));
}

void OdDbPagedDwgFiler::writeRawId(const OdDbObjectId& id) {
  writeValue(m_pStream.get(), id.stub());
}

OdDbObjectId OdDbPagedDwgFiler::readSoftOwnershipId() {
  return readRawId();
}
OdDbObjectId OdDbPagedDwgFiler::readHardOwnershipId() {
  return readRawId();
}
OdDbObjectId OdDbPagedDwgFiler::readSoftPointerId() {
  return readRawId();
}
OdDbObjectId OdDbPagedDwgFiler::readHardPointerId() {
  return readRawId();
}

OdGePoint2d OdDbPagedDwgFiler::readPoint2d() {
  OdGePoint2d value;
  value.x = readDouble();
  value.y = readDouble();
  return value;
}
OdGePoint3d OdDbPagedDwgFiler::readPoint3d() {
  OdGePoint3d value;
  value.x = readDouble();
  value.y = readDouble();
  value.z = readDouble();
  return value;
}
OdGeVector2d OdDbPagedDwgFiler::readVector2d() {
  OdGeVector2d value;
  value.x = readDouble();
  value.y = readDouble();
  return value;
}
OdGeVector3d OdDbPagedDwgFiler::readVector3d() {
  OdGeVector3d value;
  value.x = readDouble();
  value.y = readDouble();
  value.z = readDouble();
  return value;
}
OdGeScale3d OdDbPagedDwgFiler::readScale3d() {
  OdGeScale3d value;
  value.sx = readDouble();
  value.sy = readDouble();
  value.sz = readDouble();
  return value;
}
void* OdDbPagedDwgFiler::readAddress() {
  return readValue<void*>(m_pStream.get());
}

void OdDbPagedDwgFiler::writeBool(bool value) {
  writeValue<OdUInt8>(m_pStream.get(), value ? 1 : 0);
}
void OdDbPagedDwgFiler::writeInt8(OdInt8 value) {
  writeValue(m_pStream.get(), value);
}
void OdDbPagedDwgFiler::writeUInt8(OdUInt8 value) {
  writeValue(m_pStream.get(), value);
}
void OdDbPagedDwgFiler::writeInt16(OdInt16 value) {
  writeValue(m_pStream.get(), value);
}
void OdDbPagedDwgFiler::writeUInt16(OdUInt16 value) {
  writeValue(m_pStream.get(), value);
}
void OdDbPagedDwgFiler::writeInt32(OdInt32 value) {
  writeValue(m_pStream.get(), value);
}
void OdDbPagedDwgFiler::writeUInt32(OdUInt32 value) {
  writeValue(m_pStream.get(), value);
}
void OdDbPagedDwgFiler::writeInt64(OdInt64 value) {
  writeValue(m_pStream.get(), value);
}
void OdDbPagedDwgFiler::writeUInt64(OdUInt64 value) {
  writeValue(m_pStream.get(), value);
}
void OdDbPagedDwgFiler::writeDouble(double value) {
  writeValue(m_pStream.get(), value);
}

void OdDbPagedDwgFiler::writeString(const OdString& value) {
  const OdUInt32 count = static_cast<OdUInt32>(value.length());
  if (count < kLongStringMark) {
    writeValue(m_pStream.get(), static_cast<OdUInt16>(count));
  } else {
    writeValue(m_pStream.get(), kLongStringMark);
    writeValue(m_pStream.get(), count);
  }
  if (count)
    m_pStream->putBytes(value.wideChars(), OdUInt32(count * sizeof(OdChar)));
}

void OdDbPagedDwgFiler::writeBinaryChunk(const OdUInt8* buffer, OdUInt32 numBytes) {
  writeValue(m_pStream.get(), numBytes);
  if (numBytes)
    m_pStream->putBytes(buffer, numBytes);
}

void OdDbPagedDwgFiler::writeBytes(const void* buffer, OdUInt32 numBytes) {
  if (numBytes)
    m_pStream->putBytes(buffer, numBytes);
}

void OdDbPagedDwgFiler::writeDbHandle(const OdDbHandle& handle) {
  writeValue(m_pStream.get(), static_cast<OdUInt64>(handle));
}
void OdDbPagedDwgFiler::writeSoftOwnershipId(const OdDbObjectId& id) {
  writeRawId(id);
}
void OdDbPagedDwgFiler::writeHardOwnershipId(const OdDbObjectId& id) {
  writeRawId(id);
}
void OdDbPagedDwgFiler::writeSoftPointerId(const OdDbObjectId& id) {
  writeRawId(id);
}
void OdDbPagedDwgFiler::writeHardPointerId(const OdDbObjectId& id) {
  writeRawId(id);
}
void OdDbPagedDwgFiler::writePoint2d(const OdGePoint2d& value) {
  writeDouble(value.x);
  writeDouble(value.y);
}
void OdDbPagedDwgFiler::writePoint3d(const OdGePoint3d& value) {
  writeDouble(value.x);
  writeDouble(value.y);
  writeDouble(value.z);
}
void OdDbPagedDwgFiler::writeVector2d(const OdGeVector2d& value) {
  writeDouble(value.x);
  writeDouble(value.y);
}
void OdDbPagedDwgFiler::writeVector3d(const OdGeVector3d& value) {
  writeDouble(value.x);
  writeDouble(value.y);
  writeDouble(value.z);
}
void OdDbPagedDwgFiler::writeScale3d(const OdGeScale3d& value) {
  writeDouble(value.sx);
  writeDouble(value.sy);
  writeDouble(value.sz);
}
void OdDbPagedDwgFiler::writeAddress(const void* address) {
  writeValue(m_pStream.get(), address);
}

// Copy filer.

OdSmartPtr<OdDbDwgCopyFilerForClone>
OdDbDwgCopyFilerForClone::createObject(OdDbDatabase* database) {
  return OdRxObjectImpl<OdDbDwgCopyFilerForClone>::createObject(database);
}

OdDbObjectId OdDbDwgCopyFilerForClone::readSoftOwnershipId() {
  readRawId();
  return OdDbObjectId();
}

OdDbObjectId OdDbDwgCopyFilerForClone::readHardOwnershipId() {
  readRawId();
  return OdDbObjectId();
}

// Id-translation filer.

OdSmartPtr<OdDbUndoXlateFiler> OdDbUndoXlateFiler::createObject(OdDbDatabase* database) {
  return OdRxObjectImpl<OdDbUndoXlateFiler>::createObject(database);
}

OdDbObjectId OdDbUndoXlateFiler::translate(const OdDbObjectId& id) const {
  const auto found = m_map.find(id);
  return found == m_map.end() ? id : found->second;
}

OdDbObjectId OdDbUndoXlateFiler::readSoftOwnershipId() {
  return translate(readRawId());
}
OdDbObjectId OdDbUndoXlateFiler::readHardOwnershipId() {
  return translate(readRawId());
}
OdDbObjectId OdDbUndoXlateFiler::readSoftPointerId() {
  return translate(readRawId());
}
OdDbObjectId OdDbUndoXlateFiler::readHardPointerId() {
  return translate(readRawId());
}

// Id filer.

void OdIdFiler::readBinaryChunk(OdBinaryData& buffer) {
  buffer.clear();
}
void OdIdFiler::readBytes(void* buffer, OdUInt32 numBytes) {
  if (numBytes)
    std::memset(buffer, 0, numBytes);
}
OdDbHandle OdIdFiler::readDbHandle() {
  return OdDbHandle();
}
OdGePoint2d OdIdFiler::readPoint2d() {
  return OdGePoint2d();
}
OdGePoint3d OdIdFiler::readPoint3d() {
  return OdGePoint3d();
}
OdGeVector2d OdIdFiler::readVector2d() {
  return OdGeVector2d();
}
// Defaults that keep an object valid when it reads them: the unit z vector and the unit scale.
OdGeVector3d OdIdFiler::readVector3d() {
  return OdGeVector3d::kZAxis;
}
OdGeScale3d OdIdFiler::readScale3d() {
  return OdGeScale3d(1.0, 1.0, 1.0);
}
OdDb::DwgVersion OdIdFiler::dwgVersion(OdDb::MaintReleaseVer* maintReleaseVer) const {
  if (maintReleaseVer)
    *maintReleaseVer = 1;
  return OdDb::kCurrentVersion;
}

// Owner-update filer.

OdSmartPtr<OwnerIdUpdateFiler> OwnerIdUpdateFiler::createObject(const OdDbObjectId& ownerId,
                                                                OdDbDatabase* database) {
  return OdRxObjectImpl<OwnerIdUpdateFiler>::createObject(ownerId, database);
}

void OwnerIdUpdateFiler::addReference(const OdDbObjectId& id, OdDb::ReferenceType referenceType) {
  if (referenceType == OdDb::kSoftOwnershipRef || referenceType == OdDb::kHardOwnershipRef)
    update(id);
}

void OwnerIdUpdateFiler::update(const OdDbObjectId& id) {
  OdDbStub* stub = id.stub();
  if (!stub)
    return;
  // An object still to be read from its file would later set its owner from the file.
  if (stub->hasFlag(OdDbStub::kLoadPending))
    id.openObjectOrNull(OdDb::kForRead, /*openErased=*/true);
  stub->setOwner(m_ownerId);
}

void oddbUpdateOwnedObjects(const OdDbObject* object, const OdDbObjectId& ownerId) {
  OdSmartPtr<OwnerIdUpdateFiler> filer =
      OwnerIdUpdateFiler::createObject(ownerId, OdDbObjectImpl::getImpl(object)->database());
  object->writeDwgFields(filer.get());
}
