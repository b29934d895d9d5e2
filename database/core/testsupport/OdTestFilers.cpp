/*
 * Two in-memory filers log each written value in a vector and give the values back, so that a test
 * can pass an object's written data to its reader. The DWG filer appends through append and reads
 * through take, which demands the logged kind and moves a read index forward. The DXF filer works
 * by a cursor instead: nextItem moves it, and the typed reads look at the group under it without
 * moving it or checking its kind. Writing adds at the end of the log and leaves the read index or
 * cursor alone.
 */
#include "database/core/testsupport/OdTestFilers.h"

#include "database/core/values/OdDbFilerUtils.h"
#include "database/core/values/OdResBuf.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeScale3d.h"
#include "geometry/values/OdGeVector2d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

#include <cstring>

using Kind = OdTestFilerValueKind;

namespace {

// Shared by both create functions. It is a template because the setters are declared separately in
// the two filer classes, not in a common base seen here.
template <class Filer>
OdSmartPtr<Filer> createTestFiler(OdDb::FilerType filerType, OdDb::DwgVersion version,
                                  OdDbDatabase* database) {
  OdSmartPtr<Filer> filer = OdRxObjectImpl<Filer>::createObject();
  filer->setFilerType(filerType);
  // Passing the version alone makes the setter's default argument apply, so the maintenance
  // release becomes kCurrentMaintRelease whatever version is asked for.
  filer->setDwgVersion(version);
  // The filer keeps this as a plain pointer and does not own the database; null is the default of
  // both create functions.
  filer->setDatabase(database);
  return filer;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// OdTestFilerController

OdSmartPtr<OdTestFilerController> OdTestFilerController::create() {
  return OdRxObjectImpl<OdTestFilerController>::createObject();
}

// Appends without looking for an earlier entry, so an id reported twice is logged twice, in call
// order.
void OdTestFilerController::addReference(const OdDbObjectId& id,
                                         OdDb::ReferenceType referenceType) {
  m_references.push_back({id, referenceType});
}

// ---------------------------------------------------------------------------------------------
// OdTestDwgFiler

OdSmartPtr<OdTestDwgFiler> OdTestDwgFiler::create(OdDb::FilerType filerType,
                                                  OdDb::DwgVersion version,
                                                  OdDbDatabase* database) {
  return createTestFiler<OdTestDwgFiler>(filerType, version, database);
}

// Covers the whole log in write order, whatever has been read so far, and does not move the read
// position.
std::vector<OdTestFilerValueKind> OdTestDwgFiler::kinds() const {
  std::vector<OdTestFilerValueKind> result;
  for (const OdTestFilerValue& value : m_state.m_values)
    result.push_back(value.kind);
  return result;
}

// Filer type, version, database, controller and the bit-stream switch stay as they were; only the
// logs and the position are reset.
void OdTestDwgFiler::clear() {
  m_state.m_values.clear();
  m_references.clear();
  // Must go back with the log: an old index would lie beyond the emptied log, and values written
  // next would be skipped or reported as end of file.
  m_readPosition = 0;
}

// Works out the target as a signed number first, so that a negative result can be detected before
// the cast to an unsigned index. With 5 values, offset -2 from the end gives 5 - 2 = 3, the fourth
// value.
void OdTestDwgFiler::seek(OdInt64 offset, OdDb::FilerSeekType whence) {
  OdInt64 position = offset;
  if (whence == OdDb::kSeekFromCurrent)
    position += OdInt64(m_readPosition);
  else if (whence == OdDb::kSeekFromEnd)
    position += OdInt64(m_state.m_values.size());
  // A position equal to the size is allowed: it is the end of the log, where tell works but the
  // next read throws. On a bad target the old position is kept.
  if (position < 0 || position > OdInt64(m_state.m_values.size()))
    throw OdError(eInvalidInput);
  m_readPosition = std::size_t(position);
}

// Adds a default-valued entry at the end, whatever the read position, and hands it back for the
// caller to fill. The reference holds only until the next append, which may reallocate the vector,
// so callers use it at once.
OdTestFilerValue& OdTestDwgFiler::append(Kind kind) {
  m_state.m_values.emplace_back();
  m_state.m_values.back().kind = kind;
  return m_state.m_values.back();
}

// Every DWG read goes through here. Kinds must match exactly, with no widening: a value logged by
// writeInt16 cannot be read by readInt32. The returned reference points into the log, so a later
// write or clear can invalidate it.
const OdTestFilerValue& OdTestDwgFiler::take(Kind kind) {
  if (m_readPosition >= m_state.m_values.size())
    throw OdError(eUnexpectedEndOfFile);
  const OdTestFilerValue& value = m_state.m_values[m_readPosition];
  if (value.kind != kind)
    throw OdError(eObjectImproperlyRead);
  // Moves on only after both checks, so a read that fails here leaves the position on the same
  // value and another kind can be tried.
  ++m_readPosition;
  return value;
}

// Logs the id twice: as a value for reading back and as a reference for inspection. The two logs
// advance together only for ids, so an index in one is not an index in the other. Null ids are
// logged as well.
void OdTestDwgFiler::writeId(Kind kind, OdDb::ReferenceType type, const OdDbObjectId& id) {
  append(kind).id = id;
  m_references.push_back({id, type});
}

// Hides the bit-stream interface while the switch is off, so code that asks for it gets null and
// takes its path for plain filers. Queries for other classes, and a null class, go to the base
// unchanged.
OdRxObjectPtr OdTestDwgFiler::queryProtocol(const OdRxClass* protocolClass) const {
  if (!m_bitStream && protocolClass && protocolClass == OdDwgStream::classDescriptor())
    return OdRxObjectPtr();
  return OdDwgStream::queryProtocol(protocolClass);
}

double OdTestDwgFiler::readRawDouble() {
  return take(Kind::RawDouble).reals[0];
}
void OdTestDwgFiler::writeRawDouble(double value) {
  append(Kind::RawDouble).reals[0] = value;
}
// The value as the code chosen on writing leaves it: the default for an unchanged one.
double OdTestDwgFiler::readDoubleWithDefault(double defaultValue) {
  // The kind is DefaultDouble, so this does not accept a value logged by writeDouble or
  // writeRawDouble.
  const OdTestFilerValue& value = take(Kind::DefaultDouble);
  // Uses the reader's own default, not the one logged in reals[1]. If the code is
  // kDefaultUnchanged and the reader passes 2.0, the result is 2.0 even if the writer's default
  // was 1.0, which exposes a writer and reader that disagree.
  return value.integer == kDefaultUnchanged ? defaultValue : value.reals[0];
}
void OdTestDwgFiler::writeDoubleWithDefault(double value, double defaultValue) {
  OdTestFilerValue& item = append(Kind::DefaultDouble);
  item.reals[0] = value;
  item.reals[1] = defaultValue;
  // The code is settled at write time from value and default; the read looks only at the code.
  // Both numbers are logged as well, so a test can inspect them.
  item.integer = defaultDoubleCode(value, defaultValue);
}

bool OdTestDwgFiler::readBool() {
  return take(Kind::Bool).integer != 0;
}
// The narrowing casts in these integer reads lose nothing, because take has already made sure that
// the value was logged from the same type.
OdInt8 OdTestDwgFiler::readInt8() {
  return OdInt8(take(Kind::Int8).integer);
}
OdUInt8 OdTestDwgFiler::readUInt8() {
  return OdUInt8(take(Kind::UInt8).integer);
}
OdInt16 OdTestDwgFiler::readInt16() {
  return OdInt16(take(Kind::Int16).integer);
}
OdUInt16 OdTestDwgFiler::readUInt16() {
  return OdUInt16(take(Kind::UInt16).integer);
}
OdInt32 OdTestDwgFiler::readInt32() {
  return OdInt32(take(Kind::Int32).integer);
}
OdUInt32 OdTestDwgFiler::readUInt32() {
  return OdUInt32(take(Kind::UInt32).integer);
}
OdInt64 OdTestDwgFiler::readInt64() {
  return take(Kind::Int64).integer;
}
// Undoes the cast in writeUInt64: the largest value, 18446744073709551615, is held as -1 in the
// signed field and comes back whole.
OdUInt64 OdTestDwgFiler::readUInt64() {
  return OdUInt64(take(Kind::UInt64).integer);
}
double OdTestDwgFiler::readDouble() {
  return take(Kind::Double).reals[0];
}
OdString OdTestDwgFiler::readString() {
  return take(Kind::String).text;
}

// The buffer takes the logged length, replacing its former size; an empty chunk leaves it empty.
void OdTestDwgFiler::readBinaryChunk(OdBinaryData& buffer) {
  const OdTestFilerValue& value = take(Kind::BinaryChunk);
  buffer.resize(OdUInt32(value.bytes.size()));
  // Skips the copy for an empty chunk, since the vector's data pointer may then be null and memcpy
  // does not allow null even for zero bytes.
  if (!value.bytes.empty())
    std::memcpy(buffer.asArrayPtr(), value.bytes.data(), value.bytes.size());
}

void OdTestDwgFiler::readBytes(void* buffer, OdUInt32 numBytes) {
  const OdTestFilerValue& value = take(Kind::Bytes);
  // The length must equal the one written; a block of 8 bytes cannot be read as two blocks of 4.
  // take has already moved past the value when this throws.
  if (value.bytes.size() != numBytes)
    throw OdError(eObjectImproperlyRead);
  if (numBytes)
    std::memcpy(buffer, value.bytes.data(), numBytes);
}

OdDbHandle OdTestDwgFiler::readDbHandle() {
  return take(Kind::Handle).handle;
}
OdDbObjectId OdTestDwgFiler::readSoftOwnershipId() {
  return take(Kind::SoftOwnershipId).id;
}
OdDbObjectId OdTestDwgFiler::readHardOwnershipId() {
  return take(Kind::HardOwnershipId).id;
}
// A file's handle reference reads whatever pointer kind it was written as.
OdDbObjectId OdTestDwgFiler::readSoftPointerId() {
  return takePointer(Kind::SoftPointerId).id;
}
OdDbObjectId OdTestDwgFiler::readHardPointerId() {
  return takePointer(Kind::HardPointerId).id;
}

// Relaxes the kind check for pointers in a file filer only: an id logged by writeSoftPointerId can
// then be read by readHardPointerId. Other filer types stay strict, and ownership ids do not come
// this way.
const OdTestFilerValue& OdTestDwgFiler::takePointer(Kind kind) {
  if (m_state.m_filerType == OdDb::kFileFiler && m_readPosition < m_state.m_values.size()) {
    const Kind stored = m_state.m_values[m_readPosition].kind;
    // Taking the stored kind makes the check in take succeed. Anything that is not a pointer, and
    // the end of the log, falls through to the strict take below, which throws the fitting error.
    if (stored == Kind::SoftPointerId || stored == Kind::HardPointerId)
      return take(stored);
  }
  return take(kind);
}

OdGePoint2d OdTestDwgFiler::readPoint2d() {
  const OdTestFilerValue& value = take(Kind::Point2d);
  return OdGePoint2d(value.reals[0], value.reals[1]);
}
OdGePoint3d OdTestDwgFiler::readPoint3d() {
  const OdTestFilerValue& value = take(Kind::Point3d);
  return OdGePoint3d(value.reals[0], value.reals[1], value.reals[2]);
}
OdGeVector2d OdTestDwgFiler::readVector2d() {
  const OdTestFilerValue& value = take(Kind::Vector2d);
  return OdGeVector2d(value.reals[0], value.reals[1]);
}
OdGeVector3d OdTestDwgFiler::readVector3d() {
  const OdTestFilerValue& value = take(Kind::Vector3d);
  return OdGeVector3d(value.reals[0], value.reals[1], value.reals[2]);
}
OdGeScale3d OdTestDwgFiler::readScale3d() {
  const OdTestFilerValue& value = take(Kind::Scale3d);
  return OdGeScale3d(value.reals[0], value.reals[1], value.reals[2]);
}
void* OdTestDwgFiler::readAddress() {
  // The log holds a const pointer while the interface returns a plain one, so the cast restores
  // the type. Only the address was stored, not what it points to.
  return const_cast<void*>(take(Kind::Address).address);
}

void OdTestDwgFiler::writeBool(bool value) {
  append(Kind::Bool).integer = value ? 1 : 0;
}
void OdTestDwgFiler::writeInt8(OdInt8 value) {
  append(Kind::Int8).integer = value;
}
void OdTestDwgFiler::writeUInt8(OdUInt8 value) {
  append(Kind::UInt8).integer = value;
}
void OdTestDwgFiler::writeInt16(OdInt16 value) {
  append(Kind::Int16).integer = value;
}
void OdTestDwgFiler::writeUInt16(OdUInt16 value) {
  append(Kind::UInt16).integer = value;
}
void OdTestDwgFiler::writeInt32(OdInt32 value) {
  append(Kind::Int32).integer = value;
}
void OdTestDwgFiler::writeUInt32(OdUInt32 value) {
  append(Kind::UInt32).integer = value;
}
void OdTestDwgFiler::writeInt64(OdInt64 value) {
  append(Kind::Int64).integer = value;
}
void OdTestDwgFiler::writeUInt64(OdUInt64 value) {
  append(Kind::UInt64).integer = OdInt64(value);
}
void OdTestDwgFiler::writeDouble(double value) {
  append(Kind::Double).reals[0] = value;
}
void OdTestDwgFiler::writeString(const OdString& value) {
  append(Kind::String).text = value;
}
void OdTestDwgFiler::writeBinaryChunk(const OdUInt8* buffer, OdUInt32 numBytes) {
  // Copies the bytes, so the caller's buffer need not outlive the call. A count of zero logs an
  // empty chunk, which still takes up one value in the log.
  append(Kind::BinaryChunk).bytes.assign(buffer, buffer + numBytes);
}
void OdTestDwgFiler::writeBytes(const void* buffer, OdUInt32 numBytes) {
  const auto* bytes = static_cast<const OdUInt8*>(buffer);
  append(Kind::Bytes).bytes.assign(bytes, bytes + numBytes);
}
void OdTestDwgFiler::writeDbHandle(const OdDbHandle& handle) {
  append(Kind::Handle).handle = handle;
}
void OdTestDwgFiler::writeSoftOwnershipId(const OdDbObjectId& id) {
  writeId(Kind::SoftOwnershipId, OdDb::kSoftOwnershipRef, id);
}
void OdTestDwgFiler::writeHardOwnershipId(const OdDbObjectId& id) {
  writeId(Kind::HardOwnershipId, OdDb::kHardOwnershipRef, id);
}
void OdTestDwgFiler::writeSoftPointerId(const OdDbObjectId& id) {
  writeId(Kind::SoftPointerId, OdDb::kSoftPointerRef, id);
}
void OdTestDwgFiler::writeHardPointerId(const OdDbObjectId& id) {
  writeId(Kind::HardPointerId, OdDb::kHardPointerRef, id);
}

namespace {
// Used by the writers of both filers. The default z makes two-dimensional values store 0.0 in the
// third slot, which readResBuf relies on when it builds a 3d point from them.
void setReals(OdTestFilerValue& value, double x, double y, double z = 0.0) {
  value.reals[0] = x;
  value.reals[1] = y;
  value.reals[2] = z;
}
} // namespace

void OdTestDwgFiler::writePoint2d(const OdGePoint2d& value) {
  setReals(append(Kind::Point2d), value.x, value.y);
}
void OdTestDwgFiler::writePoint3d(const OdGePoint3d& value) {
  setReals(append(Kind::Point3d), value.x, value.y, value.z);
}
void OdTestDwgFiler::writeVector2d(const OdGeVector2d& value) {
  setReals(append(Kind::Vector2d), value.x, value.y);
}
void OdTestDwgFiler::writeVector3d(const OdGeVector3d& value) {
  setReals(append(Kind::Vector3d), value.x, value.y, value.z);
}
void OdTestDwgFiler::writeScale3d(const OdGeScale3d& value) {
  setReals(append(Kind::Scale3d), value.sx, value.sy, value.sz);
}
void OdTestDwgFiler::writeAddress(const void* address) {
  append(Kind::Address).address = address;
}

// ---------------------------------------------------------------------------------------------
// OdTestDxfFiler

OdSmartPtr<OdTestDxfFiler> OdTestDxfFiler::create(OdDb::FilerType filerType,
                                                  OdDb::DwgVersion version,
                                                  OdDbDatabase* database) {
  return createTestFiler<OdTestDxfFiler>(filerType, version, database);
}

std::vector<int> OdTestDxfFiler::groupCodes() const {
  std::vector<int> codes;
  for (const OdTestFilerValue& item : m_state.m_values)
    codes.push_back(item.groupCode);
  return codes;
}

// The cursor returns to -1, the place before the first group, so nextItem is needed before the
// next read. The filer's settings are kept.
void OdTestDxfFiler::clear() {
  m_state.m_values.clear();
  m_cursor = -1;
}

OdTestFilerValue& OdTestDxfFiler::append(int groupCode, Kind kind) {
  m_state.m_values.emplace_back();
  m_state.m_values.back().groupCode = groupCode;
  m_state.m_values.back().kind = kind;
  return m_state.m_values.back();
}

// Throws both before the first nextItem (cursor -1) and after the last group (cursor equal to the
// size). The signed comparison is needed because the cursor can be negative.
const OdTestFilerValue& OdTestDxfFiler::current() const {
  if (m_cursor < 0 || m_cursor >= std::ptrdiff_t(m_state.m_values.size()))
    throw OdError(eUnexpectedEndOfFile);
  return m_state.m_values[std::size_t(m_cursor)];
}

// Looks ahead without moving. At cursor -1 the sum is 0, the first group, so the add-one must come
// before the unsigned cast; past the last group the result is null.
const OdTestFilerValue* OdTestDxfFiler::following() const {
  const std::size_t next = std::size_t(m_cursor + 1);
  return next < m_state.m_values.size() ? &m_state.m_values[next] : nullptr;
}

// The cursor stops at the size, so repeated calls at the end keep returning kEndOfItems. With 2
// groups it goes from -1 to 0, 1 and 2, then stays at 2.
int OdTestDxfFiler::nextItem() {
  if (m_cursor < std::ptrdiff_t(m_state.m_values.size()))
    ++m_cursor;
  return m_cursor < std::ptrdiff_t(m_state.m_values.size()) ? current().groupCode : kEndOfItems;
}

// Steps back one place so that the following nextItem returns the same group again. It can be
// called several times in a row and stops at -1. After the end was reached, one call makes
// nextItem report the end again.
void OdTestDxfFiler::pushBackItem() {
  if (m_cursor >= 0)
    --m_cursor;
}

// Advances first, then converts the group it lands on, so callers must not call nextItem for that
// group themselves. Returns null at the end of the list.
OdResBufPtr OdTestDxfFiler::readResBuf() {
  if (nextItem() == kEndOfItems)
    return OdResBufPtr();
  const OdTestFilerValue& item = current();
  OdResBufPtr buffer = OdResBuf::newRb(item.groupCode);
  // The group code decides which field is read, not the writer that logged the item. A value
  // logged by a writer that does not fit its code therefore shows up as the default of the field
  // read here.
  switch (oddbDxfCodeValueType(item.groupCode)) {
  case OdDxfValueKind::SymbolName:
  case OdDxfValueKind::Text:
  case OdDxfValueKind::LayerName:
  case OdDxfValueKind::HandleText:
    buffer->setString(item.text);
    break;
  case OdDxfValueKind::Boolean:
    buffer->setBool(item.integer != 0);
    break;
  case OdDxfValueKind::Int8:
    buffer->setInt8(OdInt8(item.integer));
    break;
  case OdDxfValueKind::Int16:
    buffer->setInt16(OdInt16(item.integer));
    break;
  case OdDxfValueKind::Int32:
    buffer->setInt32(OdInt32(item.integer));
    break;
  case OdDxfValueKind::Int64:
    buffer->setInt64(item.integer);
    break;
  case OdDxfValueKind::Real:
  case OdDxfValueKind::Angle:
    buffer->setDouble(item.reals[0]);
    break;
  case OdDxfValueKind::Point:
    buffer->setPoint3d(OdGePoint3d(item.reals[0], item.reals[1], item.reals[2]));
    break;
  case OdDxfValueKind::Binary: {
    OdBinaryData bytes;
    // Reads the same group as item, since the typed reads leave the cursor where it is.
    readBinaryChunk(bytes);
    buffer->setBinaryChunk(bytes);
    break;
  }
  case OdDxfValueKind::ObjectHandle:
  case OdDxfValueKind::SoftPointer:
  case OdDxfValueKind::HardPointer:
  case OdDxfValueKind::SoftOwner:
  case OdDxfValueKind::HardOwner:
    // Such a group may have been logged by writeObjectId or writeHandle, which fill different
    // fields, so here the logged kind picks between them.
    if (item.kind == Kind::ObjectId)
      buffer->setObjectId(item.id);
    else
      buffer->setHandle(item.handle);
    break;
  case OdDxfValueKind::NoValue:
    break;
  }
  return buffer;
}

// Peeks only. Group 0 starts the next object in DXF and is left for the caller's nextItem; an
// exhausted list also counts as the end.
bool OdTestDxfFiler::atEndOfObject() {
  const OdTestFilerValue* next = following();
  return !next || next->groupCode == 0;
}

// Stops before a new object (0), the next subclass marker (100) or an extended-data application
// name (1001), leaving that group unread.
bool OdTestDxfFiler::atSubclassDataEnd() {
  const OdTestFilerValue* next = following();
  return !next || next->groupCode == 0 || next->groupCode == 100 || next->groupCode == 1001;
}

bool OdTestDxfFiler::atExtendedData() {
  const OdTestFilerValue* next = following();
  if (!next)
    return false;
  // The -3 marker is consumed, so the next nextItem gives the group behind it. A 1001 group is
  // left in place because its application name still has to be read.
  if (next->groupCode == -3) {
    nextItem();
    return true;
  }
  return next->groupCode == 1001;
}

// Consumes the marker only when the name matches; otherwise the cursor stays put, and the caller
// can test another name against the same group.
bool OdTestDxfFiler::atSubclassData(const OdString& subClassName) {
  const OdTestFilerValue* next = following();
  if (!next || next->groupCode != 100 || next->text != subClassName)
    return false;
  nextItem();
  return true;
}

void OdTestDxfFiler::readString(OdString& value) {
  value = current().text;
}
// The typed reads from here on can be repeated on one group, and throw only when the cursor is on
// no group. An item logged with another type gives whatever the field holds, such as 0 for a
// string.
bool OdTestDxfFiler::readBool() {
  return current().integer != 0;
}
OdInt8 OdTestDxfFiler::readInt8() {
  return OdInt8(current().integer);
}
OdUInt8 OdTestDxfFiler::readUInt8() {
  return OdUInt8(current().integer);
}
OdInt16 OdTestDxfFiler::readInt16() {
  return OdInt16(current().integer);
}
OdUInt16 OdTestDxfFiler::readUInt16() {
  return OdUInt16(current().integer);
}
OdInt32 OdTestDxfFiler::readInt32() {
  return OdInt32(current().integer);
}
OdUInt32 OdTestDxfFiler::readUInt32() {
  return OdUInt32(current().integer);
}
OdInt64 OdTestDxfFiler::readInt64() {
  return current().integer;
}
OdUInt64 OdTestDxfFiler::readUInt64() {
  return OdUInt64(current().integer);
}
double OdTestDxfFiler::readDouble() {
  return current().reals[0];
}
double OdTestDxfFiler::readAngle() {
  return current().reals[0];
}
OdDbHandle OdTestDxfFiler::readHandle() {
  const OdTestFilerValue& item = current();
  // An item logged as an object id has no handle of its own in the log, so the handle is asked
  // from the id.
  return item.kind == Kind::ObjectId ? item.id.getHandle() : item.handle;
}
OdDbObjectId OdTestDxfFiler::readObjectId() {
  // Only writeObjectId fills this field; a group logged by writeHandle gives a default-constructed
  // id.
  return current().id;
}
void OdTestDxfFiler::readPoint2d(OdGePoint2d& value) {
  const OdTestFilerValue& item = current();
  value.set(item.reals[0], item.reals[1]);
}
void OdTestDxfFiler::readVector2d(OdGeVector2d& value) {
  const OdTestFilerValue& item = current();
  value.set(item.reals[0], item.reals[1]);
}
void OdTestDxfFiler::readPoint3d(OdGePoint3d& value) {
  const OdTestFilerValue& item = current();
  value.set(item.reals[0], item.reals[1], item.reals[2]);
}
void OdTestDxfFiler::readVector3d(OdGeVector3d& value) {
  const OdTestFilerValue& item = current();
  value.set(item.reals[0], item.reals[1], item.reals[2]);
}
void OdTestDxfFiler::readScale3d(OdGeScale3d& value) {
  const OdTestFilerValue& item = current();
  value = OdGeScale3d(item.reals[0], item.reals[1], item.reals[2]);
}
void OdTestDxfFiler::readBinaryChunk(OdBinaryData& buffer) {
  const OdTestFilerValue& item = current();
  buffer.resize(OdUInt32(item.bytes.size()));
  if (!item.bytes.empty())
    std::memcpy(buffer.asArrayPtr(), item.bytes.data(), item.bytes.size());
}

void OdTestDxfFiler::writeString(int groupCode, const OdString& value) {
  append(groupCode, Kind::String).text = value;
}
void OdTestDxfFiler::writeBool(int groupCode, bool value) {
  append(groupCode, Kind::Bool).integer = value ? 1 : 0;
}
void OdTestDxfFiler::writeInt8(int groupCode, OdInt8 value) {
  append(groupCode, Kind::Int8).integer = value;
}
void OdTestDxfFiler::writeUInt8(int groupCode, OdUInt8 value) {
  append(groupCode, Kind::UInt8).integer = value;
}
void OdTestDxfFiler::writeInt16(int groupCode, OdInt16 value) {
  append(groupCode, Kind::Int16).integer = value;
}
void OdTestDxfFiler::writeUInt16(int groupCode, OdUInt16 value) {
  append(groupCode, Kind::UInt16).integer = value;
}
void OdTestDxfFiler::writeInt32(int groupCode, OdInt32 value) {
  append(groupCode, Kind::Int32).integer = value;
}
void OdTestDxfFiler::writeUInt32(int groupCode, OdUInt32 value) {
  append(groupCode, Kind::UInt32).integer = value;
}
void OdTestDxfFiler::writeInt64(int groupCode, OdInt64 value) {
  append(groupCode, Kind::Int64).integer = value;
}
void OdTestDxfFiler::writeUInt64(int groupCode, OdUInt64 value) {
  // Stored as the same 64 bits in the signed field; readUInt64 casts back.
  append(groupCode, Kind::UInt64).integer = OdInt64(value);
}
void OdTestDxfFiler::writeHandle(int groupCode, const OdDbHandle& value) {
  append(groupCode, Kind::Handle).handle = value;
}
void OdTestDxfFiler::writeObjectId(int groupCode, const OdDbObjectId& value) {
  append(groupCode, Kind::ObjectId).id = value;
}
void OdTestDxfFiler::writeAngle(int groupCode, double value, int precision) {
  OdTestFilerValue& item = append(groupCode, Kind::Angle);
  item.reals[0] = value;
  // Precision is only recorded for the test to inspect, here and in the other real and coordinate
  // writers; the number itself is logged unrounded.
  item.precision = precision;
}
void OdTestDxfFiler::writeDouble(int groupCode, double value, int precision) {
  OdTestFilerValue& item = append(groupCode, Kind::Double);
  item.reals[0] = value;
  item.precision = precision;
}
void OdTestDxfFiler::writePoint2d(int groupCode, const OdGePoint2d& value, int precision) {
  OdTestFilerValue& item = append(groupCode, Kind::Point2d);
  setReals(item, value.x, value.y);
  item.precision = precision;
}
void OdTestDxfFiler::writeVector2d(int groupCode, const OdGeVector2d& value, int precision) {
  OdTestFilerValue& item = append(groupCode, Kind::Vector2d);
  setReals(item, value.x, value.y);
  item.precision = precision;
}
void OdTestDxfFiler::writePoint3d(int groupCode, const OdGePoint3d& value, int precision) {
  OdTestFilerValue& item = append(groupCode, Kind::Point3d);
  setReals(item, value.x, value.y, value.z);
  item.precision = precision;
}
void OdTestDxfFiler::writeVector3d(int groupCode, const OdGeVector3d& value, int precision) {
  OdTestFilerValue& item = append(groupCode, Kind::Vector3d);
  setReals(item, value.x, value.y, value.z);
  item.precision = precision;
}
void OdTestDxfFiler::writeScale3d(int groupCode, const OdGeScale3d& value, int precision) {
  OdTestFilerValue& item = append(groupCode, Kind::Scale3d);
  setReals(item, value.sx, value.sy, value.sz);
  item.precision = precision;
}
void OdTestDxfFiler::writeBinaryChunk(int groupCode, const OdUInt8* buffer, OdUInt32 numBytes) {
  // The bytes are copied into the log, so the buffer may be reused at once. The chunk stays one
  // group, whatever its length.
  append(groupCode, Kind::BinaryChunk).bytes.assign(buffer, buffer + numBytes);
}
