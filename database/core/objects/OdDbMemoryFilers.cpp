/*
 * Carries object fields through memory by letting an object write itself to a filer and the same
 * or another object read itself back. The paged filer copies raw values to its memory stream, with
 * a single position for reading and writing, so a caller writes, rewinds and then reads in exactly
 * the order written. The clone and undo filers change only how ids come back from that image. The
 * id filers store no values and act on the ids as an object files them, either collecting them or
 * changing owners. The flat filer stands apart: it builds each value byte by byte on a stream
 * supplied from outside.
 */
#include "database/core/objects/OdDbMemoryFilers.h"

#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/values/OdDbFilerController.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeScale3d.h"
#include "geometry/values/OdGeVector2d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/text/OdCodePage.h"

#include <cstring>

#include <vector>

#include <cassert>

namespace {

// A 16-bit count of 0xFFFF announces a 32-bit count: strings of 65535 units or more would
// otherwise lose their tail.
constexpr OdUInt16 kLongStringMark = 0xFFFF;

// A count read back must fit in what the stream still holds; a read out of step with the writes
// would otherwise allocate for a meaningless count.
void requireRemaining(OdMemoryStream* stream, OdUInt64 bytes) {
  // The count comes from the stream itself, so it is checked before a buffer is sized from it.
  // With 10 bytes left, a count that asks for 12 throws and nothing is allocated.
  if (bytes > stream->length() - stream->tell())
    throw OdError(eUnexpectedEndOfFile);
}

// Copies sizeof(T) bytes straight into a T, so T must be a plain value that can be copied as
// memory. The stream carries no type tags: reading another type than was written shifts every
// later read.
template <class T>
T readValue(OdMemoryStream* stream) {
  T value{};
  stream->getBytes(&value, sizeof(T));
  return value;
}

// T is deduced from the argument, and its size decides how many bytes are stored. Callers
// therefore cast, or name T, wherever the width matters to the matching read.
template <class T>
void writeValue(OdMemoryStream* stream, const T& value) {
  stream->putBytes(&value, sizeof(T));
}

} // namespace

// The filer owns its stream but keeps the database as a bare pointer, which it neither counts nor
// deletes.
OdDbPagedDwgFiler::OdDbPagedDwgFiler(OdDbDatabase* database, OdUInt32 pageSize)
    : m_pStream(OdMemoryStream::createWithPageSize(pageSize)), m_pDatabase(database) {}

OdDbPagedDwgFiler::~OdDbPagedDwgFiler() = default;

// Needed between writing an image and reading it, because both use the same position.
void OdDbPagedDwgFiler::rewind() {
  m_pStream->rewind();
}

// The rewind has to come first: the cut is made at the current position, so truncating without it
// would keep what lies before.
void OdDbPagedDwgFiler::reset() {
  m_pStream->rewind();
  m_pStream->truncate();
}

// The seek type is passed on as its number, so the enum's values must agree with what the stream
// expects for its origin.
void OdDbPagedDwgFiler::seek(OdInt64 offset, OdDb::FilerSeekType whence) {
  m_pStream->seek(offset, static_cast<OdInt32>(whence));
}

OdUInt64 OdDbPagedDwgFiler::tell() const {
  // The assert is gone in builds with NDEBUG; a larger position is then returned as it is.
  const OdUInt64 position = m_pStream->tell();
  // Records keep 32-bit positions (the undo chain's links): larger images are out of scope.
  assert(position <= 0xFFFFFFFFu && "memory filer image beyond 4 GB");
  return position;
}

// The part is ignored because there is only one run of data. At position 4 of 10 bytes the result
// is 48. A position at or behind the end gives 0, where the unsigned subtraction would wrap to a
// huge number.
OdUInt64 OdDbPagedDwgFiler::bitsLeft(RecordPart) const {
  const OdUInt64 length = m_pStream->length();
  const OdUInt64 position = m_pStream->tell();
  return position < length ? (length - position) * 8 : 0;
}

// Any nonzero byte counts as true, though writeBool stores only 0 or 1.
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

// Mirrors writeString: a 16-bit count, then the 32-bit count if the first was the mark. A text of
// 3 units starts with the count 3; one of 70000 units starts with 0xFFFF followed by 70000.
OdString OdDbPagedDwgFiler::readString() {
  OdUInt32 count = readValue<OdUInt16>(m_pStream.get());
  if (count == kLongStringMark)
    count = readValue<OdUInt32>(m_pStream.get());
  if (count == 0)
    return OdString();
  // The count is widened to 64 bits before the multiplication, so the byte size cannot wrap and
  // slip under the check.
  requireRemaining(m_pStream.get(), OdUInt64(count) * sizeof(OdChar));
  std::vector<OdChar> units(count);
  m_pStream->getBytes(units.data(), OdUInt32(count * sizeof(OdChar)));
  // Every unit comes back, a NUL among them: a copy holds the whole text.
  return OdString(units.data(), static_cast<int>(count));
}

// The buffer's former content is replaced, and a size of 0 leaves it empty without touching the
// stream again.
void OdDbPagedDwgFiler::readBinaryChunk(OdBinaryData& buffer) {
  const OdUInt32 size = readValue<OdUInt32>(m_pStream.get());
  requireRemaining(m_pStream.get(), size);
  buffer.resize(size);
  if (size)
    m_pStream->getBytes(buffer.asArrayPtr(), size);
}

// No count is stored with such bytes, so the caller must ask for the number that writeBytes was
// given.
void OdDbPagedDwgFiler::readBytes(void* buffer, OdUInt32 numBytes) {
  if (numBytes)
    m_pStream->getBytes(buffer, numBytes);
}

OdDbHandle OdDbPagedDwgFiler::readDbHandle() {
  return OdDbHandle(readValue<OdUInt64>(m_pStream.get()));
}

// Rebuilds the id from a stub address, which means something only while that stub still exists in
// this process. The subclasses call this rather than the public readers, to get the stored id
// before they change it.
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

// The coordinates go through readDouble one statement at a time, which fixes their order as x,
// then y, to match the writer.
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
// The unit scale only serves to construct the value; all three factors are overwritten.
OdGeScale3d OdDbPagedDwgFiler::readScale3d() {
  OdGeScale3d value(1.0, 1.0, 1.0);
  value.sx = readDouble();
  value.sy = readDouble();
  value.sz = readDouble();
  return value;
}
// Returns the pointer's bits as written. The filer takes no ownership and cannot tell whether the
// target is still alive.
void* OdDbPagedDwgFiler::readAddress() {
  return readValue<void*>(m_pStream.get());
}

void OdDbPagedDwgFiler::writeBool(bool value) {
  // Naming OdUInt8 fixes the size at one byte, whatever size the compiler gives bool.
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
  // The comparison is strict because the mark itself cannot serve as a count: 65534 units still
  // take the short form, while 65535 units take the mark and the 32-bit count.
  if (count < kLongStringMark) {
    // Without the cast four bytes would go out, and the reader, which takes two, would be out of
    // step from here on.
    writeValue(m_pStream.get(), static_cast<OdUInt16>(count));
  } else {
    writeValue(m_pStream.get(), kLongStringMark);
    writeValue(m_pStream.get(), count);
  }
  if (count)
    m_pStream->putBytes(value.wideChars(), OdUInt32(count * sizeof(OdChar)));
}

// The size is written even when it is 0, since the reader always expects it.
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
  // The cast selects the handle's 64-bit value, the width that readDbHandle takes back.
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

// Copy filers.

OdSmartPtr<OdDbDwgCopyFiler> OdDbDwgCopyFiler::createObject(OdDbDatabase* database) {
  return OdRxObjectImpl<OdDbDwgCopyFiler>::createObject(database);
}

OdSmartPtr<OdDbDwgCopyFilerForClone>
OdDbDwgCopyFilerForClone::createObject(OdDbDatabase* database) {
  return OdRxObjectImpl<OdDbDwgCopyFilerForClone>::createObject(database);
}

OdDbObjectId OdDbDwgCopyFilerForClone::readSoftOwnershipId() {
  // The stored id is read and thrown away to move the position past it. Without this the next
  // value would be read from the id's bytes.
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

// An id that is not in the map comes back unchanged. The lookup is done once and not chained: with
// A mapped to B and B to C, reading A gives B. Since only reads translate, the map can be filled
// after the image was written, as long as that happens before reading.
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
  // Emptied so that the caller's old content is not mistaken for data that was read.
  buffer.clear();
}
void OdIdFiler::readBytes(void* buffer, OdUInt32 numBytes) {
  // The caller may pass uninitialised memory, so it is zeroed to give the same result as the other
  // reads.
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
  // The pointer is optional; the maintenance release is reported only to a caller that asks for
  // it.
  if (maintReleaseVer)
    *maintReleaseVer = 1;
  return OdDb::kCurrentVersion;
}

// Owner-update filer.

OdSmartPtr<OwnerIdUpdateFiler> OwnerIdUpdateFiler::createObject(const OdDbObjectId& ownerId,
                                                                OdDbDatabase* database) {
  return OdRxObjectImpl<OwnerIdUpdateFiler>::createObject(ownerId, database);
}

OdSmartPtr<OdIdCollectFiler> OdIdCollectFiler::createObject(OdDbDatabase* database,
                                                            OdUInt32 kinds) {
  return OdRxObjectImpl<OdIdCollectFiler>::createObject(database, kinds);
}

// Writing the object into this filer is what drives the collection, as each id it files ends in
// note. The list is not cleared first, so calls for several objects add up.
void OdIdCollectFiler::collect(const OdDbObject* object) {
  object->writeDwgFields(this);
}

// The mask is tested by bit: for soft and hard ownership together, kinds is (1 <<
// kSoftOwnershipRef) | (1 << kHardOwnershipRef). Ids are kept in the order filed, and one that is
// filed twice appears twice.
void OdIdCollectFiler::note(const OdDbObjectId& id, OdDb::ReferenceType kind) {
  if ((m_kinds & (1u << kind)) != 0 && !id.isNull() && !id.isErased())
    m_ids.push_back(id);
}

// Pointer references are passed over, because the object refers to those targets without owning
// them.
void OwnerIdUpdateFiler::addReference(const OdDbObjectId& id, OdDb::ReferenceType referenceType) {
  if (referenceType == OdDb::kSoftOwnershipRef || referenceType == OdDb::kHardOwnershipRef)
    update(id);
}

// Changes the owner in the stub, so the owned object itself is not opened for write. A null id has
// no stub and is skipped.
void OwnerIdUpdateFiler::update(const OdDbObjectId& id) {
  OdDbStub* stub = id.stub();
  if (!stub)
    return;
  // An object still to be read from its file would later set its owner from the file.
  if (stub->hasFlag(OdDbStub::kLoadPending))
    id.openObjectOrNull(OdDb::kForRead, /*openErased=*/true);
  // Must follow the load above, or the owner read from the file would replace this one.
  stub->setOwner(m_ownerId);
}

namespace {

// The owner-update filer of one call, on the stack.
class LocalOwnerIdUpdateFiler : public OwnerIdUpdateFiler {
public:
  // Makes the protected base constructor reachable for an object on the stack, which the counted
  // createObject does not provide.
  LocalOwnerIdUpdateFiler(const OdDbObjectId& ownerId, OdDbDatabase* database)
      : OwnerIdUpdateFiler(ownerId, database) {}
};

} // namespace

// The objects are changed as a side effect of writing: the fields go nowhere, and only ownership
// ids have an effect. The filer lives for this call alone, and the object itself keeps its own
// owner.
void oddbUpdateOwnedObjects(const OdDbObject* object, const OdDbObjectId& ownerId) {
  OdStaticRxObject<LocalOwnerIdUpdateFiler> filer(ownerId,
                                                  OdDbObjectImpl::getImpl(object)->database());
  object->writeDwgFields(&filer);
}

// --- OdFlatFiler ---

double oddbCleanFlatDouble(const OdUInt8* bytes) {
  // Joins the low 7 bits of byte 7 with the high 4 bits of byte 6; the mask drops the sign. For
  // 1.0 these bytes are 0x3F and 0xF0, giving 0x3F0 | 0xF = 0x3FF, an ordinary exponent. Negative
  // zero has exponent 0 and so comes back as plain 0.0.
  const int exponent = ((bytes[7] << 4) & 0x7FF) | (bytes[6] >> 4);
  if (exponent == 0 || exponent == 0x7FF)
    return 0.0;
  OdUInt64 bits = 0;
  // Starts with byte 7, the most significant, so the value is the same on a machine of either byte
  // order.
  for (int i = 7; i >= 0; --i)
    bits = (bits << 8) | bytes[i];
  double value = 0.0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

namespace {

// Stores the bits unchanged, least significant byte first. The cleaning is done on reading only: a
// NaN is written as a NaN and reads back as 0.0.
void putDouble(OdUInt8* bytes, double value) {
  OdUInt64 bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 8; ++i)
    bytes[i] = static_cast<OdUInt8>(bits >> (8 * i));
}

} // namespace

OdSmartPtr<OdFlatFiler> OdFlatFiler::createObject(OdStreamBuf* stream) {
  OdSmartPtr<OdFlatFiler> filer = OdRxObjectImpl<OdFlatFiler>::createObject();
  filer->setStream(stream);
  return filer;
}

// Every access to the stream passes through here, so a filer used before setStream throws instead
// of following a null pointer.
OdStreamBuf& OdFlatFiler::requireStream() const {
  if (m_pStream.isNull())
    throw OdError(eInvalidInput);
  return *m_pStream;
}

// Version, database and references all go through the virtual controller(), so a derived filer
// that overrides it gets these three working at once. The id reads and writes do not use it and
// need overrides of their own.
OdDb::DwgVersion OdFlatFiler::dwgVersion(OdDb::MaintReleaseVer* maintReleaseVer) const {
  return controller()->dwgVersion(maintReleaseVer);
}

OdDbDatabase* OdFlatFiler::database() const {
  return controller()->database();
}

OdDbFilerController* OdFlatFiler::controller() const {
  odrxThrowNotApplicable();
}

void OdFlatFiler::seek(OdInt64 offset, OdDb::FilerSeekType whence) {
  requireStream().seek(offset, static_cast<OdInt32>(whence));
}

OdUInt64 OdFlatFiler::tell() const {
  return requireStream().tell();
}

OdUInt64 OdFlatFiler::bitsLeft(RecordPart) const {
  OdStreamBuf& stream = requireStream();
  const OdUInt64 length = stream.length();
  const OdUInt64 position = stream.tell();
  return position < length ? (length - position) * 8 : 0;
}

// Takes 1 to 8 bytes, the limit of the local array, and adds them from the last to the first: 34
// 12 gives 0x12, then 0x1234. No sign is extended, so FF FF gives 65535, and readInt16 gets -1
// from its cast.
OdUInt64 OdFlatFiler::readUnsigned(int bytes) {
  OdUInt8 raw[8];
  requireStream().getBytes(raw, OdUInt32(bytes));
  OdUInt64 value = 0;
  for (int i = bytes - 1; i >= 0; --i)
    value = (value << 8) | raw[i];
  return value;
}

// The counterpart of readUnsigned: 0x1234 in 2 bytes is stored as 34 12. Bits above the given
// width are dropped, so signed callers first cast to the unsigned type of the same width.
void OdFlatFiler::writeUnsigned(OdUInt64 value, int bytes) {
  OdUInt8 raw[8];
  for (int i = 0; i < bytes; ++i)
    raw[i] = static_cast<OdUInt8>(value >> (8 * i));
  requireStream().putBytes(raw, OdUInt32(bytes));
}

bool OdFlatFiler::readBool() {
  return readUnsigned(1) != 0;
}
OdInt8 OdFlatFiler::readInt8() {
  return static_cast<OdInt8>(readUnsigned(1));
}
OdUInt8 OdFlatFiler::readUInt8() {
  return static_cast<OdUInt8>(readUnsigned(1));
}
OdInt16 OdFlatFiler::readInt16() {
  return static_cast<OdInt16>(readUnsigned(2));
}
OdUInt16 OdFlatFiler::readUInt16() {
  return static_cast<OdUInt16>(readUnsigned(2));
}
OdInt32 OdFlatFiler::readInt32() {
  return static_cast<OdInt32>(readUnsigned(4));
}
OdUInt32 OdFlatFiler::readUInt32() {
  return static_cast<OdUInt32>(readUnsigned(4));
}
OdInt64 OdFlatFiler::readInt64() {
  return static_cast<OdInt64>(readUnsigned(8));
}
OdUInt64 OdFlatFiler::readUInt64() {
  return readUnsigned(8);
}
OdInt32 OdFlatFiler::readRawInt32() {
  return readInt32();
}

double OdFlatFiler::readDouble() {
  OdUInt8 raw[8];
  requireStream().getBytes(raw, 8);
  return oddbCleanFlatDouble(raw);
}

// The output is filled only after all 24 bytes have been fetched. The result equals three calls of
// readDouble, so it matches the writers, which store the three values singly.
void OdFlatFiler::readTriple(double* values) {
  OdUInt8 raw[24];
  requireStream().getBytes(raw, 24);
  for (int i = 0; i < 3; ++i)
    values[i] = oddbCleanFlatDouble(raw + 8 * i);
}

OdString OdFlatFiler::readCountedText(int codePage) {
  // The count is signed, so a text holds at most 32767 bytes; it counts bytes, not characters.
  const OdInt16 count = readInt16();
  if (count < 0)
    throw OdError(eObjectImproperlyRead);
  if (count == 0)
    return OdString();
  OdStreamBuf& stream = requireStream();
  // Checked before allocating, so a damaged count fails with the same error as a negative one. The
  // count is known to be positive here, which makes the cast to unsigned sound.
  if (OdUInt64(count) > bitsLeft() / 8)
    throw OdError(eObjectImproperlyRead);
  std::vector<char> bytes(static_cast<std::size_t>(count));
  stream.getBytes(bytes.data(), OdUInt32(count));
  return OdString(bytes.data(), int(count), codePage);
}

OdString OdFlatFiler::readString() {
  return readCountedText(CP_UNDEFINED);
}

void OdFlatFiler::readBinaryChunk(OdBinaryData& buffer) {
  // The size passes through checkedCount before the buffer is resized to it.
  const OdUInt32 size = checkedCount(readInt32(), 8);
  buffer.resize(size);
  if (size > 0)
    requireStream().getBytes(buffer.asArrayPtr(), size);
}

// Needs a stream even when numBytes is 0, unlike the paged filer, which then does nothing.
void OdFlatFiler::readBytes(void* buffer, OdUInt32 numBytes) {
  requireStream().getBytes(buffer, numBytes);
}

OdDbHandle OdFlatFiler::readDbHandle() {
  OdUInt8 raw[8];
  requireStream().getBytes(raw, 8);
  OdUInt64 value = 0;
  // Goes through the bytes from first to last, the reverse of readUnsigned, because the handle's
  // highest byte comes first: 00 00 00 00 00 00 01 2C gives 0x12C.
  for (OdUInt8 byte : raw)
    value = (value << 8) | byte;
  return OdDbHandle(value);
}

OdDbObjectId OdFlatFiler::readSoftOwnershipId() {
  odrxThrowNotApplicable();
}
OdDbObjectId OdFlatFiler::readHardOwnershipId() {
  odrxThrowNotApplicable();
}
OdDbObjectId OdFlatFiler::readSoftPointerId() {
  odrxThrowNotApplicable();
}
OdDbObjectId OdFlatFiler::readHardPointerId() {
  odrxThrowNotApplicable();
}

OdGePoint2d OdFlatFiler::readPoint2d() {
  // x is read into a local first because C++ leaves the evaluation order of arguments open. With
  // two reads inside the call, x and y could change places.
  const double x = readDouble();
  return OdGePoint2d(x, readDouble());
}
OdGeVector2d OdFlatFiler::readVector2d() {
  const double x = readDouble();
  return OdGeVector2d(x, readDouble());
}
OdGePoint3d OdFlatFiler::readPoint3d() {
  double v[3];
  readTriple(v);
  return OdGePoint3d(v[0], v[1], v[2]);
}
OdGeVector3d OdFlatFiler::readVector3d() {
  double v[3];
  readTriple(v);
  return OdGeVector3d(v[0], v[1], v[2]);
}
OdGeScale3d OdFlatFiler::readScale3d() {
  double v[3];
  readTriple(v);
  return OdGeScale3d(v[0], v[1], v[2]);
}

void OdFlatFiler::writeBool(bool value) {
  writeUnsigned(value ? 1 : 0, 1);
}
void OdFlatFiler::writeInt8(OdInt8 value) {
  writeUnsigned(OdUInt8(value), 1);
}
void OdFlatFiler::writeUInt8(OdUInt8 value) {
  writeUnsigned(value, 1);
}
void OdFlatFiler::writeInt16(OdInt16 value) {
  writeUnsigned(OdUInt16(value), 2);
}
void OdFlatFiler::writeUInt16(OdUInt16 value) {
  writeUnsigned(value, 2);
}
void OdFlatFiler::writeInt32(OdInt32 value) {
  writeUnsigned(OdUInt32(value), 4);
}
void OdFlatFiler::writeUInt32(OdUInt32 value) {
  writeUnsigned(value, 4);
}
void OdFlatFiler::writeInt64(OdInt64 value) {
  writeUnsigned(OdUInt64(value), 8);
}
void OdFlatFiler::writeUInt64(OdUInt64 value) {
  writeUnsigned(value, 8);
}
void OdFlatFiler::writeRawInt32(OdInt32 value) {
  writeInt32(value);
}

void OdFlatFiler::writeDouble(double value) {
  OdUInt8 raw[8];
  putDouble(raw, value);
  requireStream().putBytes(raw, 8);
}

void OdFlatFiler::writeString(const OdString& value) {
  // Measures the narrow form, which is what gets stored; its length can differ from the number of
  // characters.
  const int length = value.ansiLength();
  // The reader takes the count as signed, so 32768 would come back negative. The test stands
  // before the first write, so a refused text leaves the stream as it was.
  if (length > 0x7FFF)
    throw OdError(eInvalidInput);
  writeInt16(static_cast<OdInt16>(length));
  if (length > 0)
    requireStream().putBytes(value.ansiChars(), OdUInt32(length));
}

void OdFlatFiler::writeBinaryChunk(const OdUInt8* buffer, OdUInt32 numBytes) {
  // The size is stored as a signed 32-bit number, so anything above its maximum is refused before
  // a byte is written.
  if (numBytes > 0x7FFFFFFFu)
    throw OdError(eInvalidInput);
  writeInt32(OdInt32(numBytes));
  if (numBytes > 0)
    requireStream().putBytes(buffer, numBytes);
}

void OdFlatFiler::writeBytes(const void* buffer, OdUInt32 numBytes) {
  requireStream().putBytes(buffer, numBytes);
}

void OdFlatFiler::writeDbHandle(const OdDbHandle& handle) {
  const OdUInt64 value = handle;
  OdUInt8 raw[8];
  // For i = 0 the shift is 56, for i = 7 it is 0, so the highest byte lands first, as readDbHandle
  // expects.
  for (int i = 0; i < 8; ++i)
    raw[i] = static_cast<OdUInt8>(value >> (8 * (7 - i)));
  requireStream().putBytes(raw, 8);
}

void OdFlatFiler::writeSoftOwnershipId(const OdDbObjectId&) {
  odrxThrowNotApplicable();
}
void OdFlatFiler::writeHardOwnershipId(const OdDbObjectId&) {
  odrxThrowNotApplicable();
}
void OdFlatFiler::writeSoftPointerId(const OdDbObjectId&) {
  odrxThrowNotApplicable();
}
void OdFlatFiler::writeHardPointerId(const OdDbObjectId&) {
  odrxThrowNotApplicable();
}

void OdFlatFiler::writePoint2d(const OdGePoint2d& value) {
  writeDouble(value.x);
  writeDouble(value.y);
}
void OdFlatFiler::writeVector2d(const OdGeVector2d& value) {
  writeDouble(value.x);
  writeDouble(value.y);
}
void OdFlatFiler::writePoint3d(const OdGePoint3d& value) {
  writeDouble(value.x);
  writeDouble(value.y);
  writeDouble(value.z);
}
void OdFlatFiler::writeVector3d(const OdGeVector3d& value) {
  writeDouble(value.x);
  writeDouble(value.y);
  writeDouble(value.z);
}
void OdFlatFiler::writeScale3d(const OdGeScale3d& value) {
  writeDouble(value.sx);
  writeDouble(value.sy);
  writeDouble(value.sz);
}

void OdFlatFiler::addReference(const OdDbObjectId& id, OdDb::ReferenceType referenceType) {
  controller()->addReference(id, referenceType);
}
