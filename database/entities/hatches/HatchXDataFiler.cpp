/*
 * Presents a linked chain of OdResBuf groups as a stream of typed values, with m_pCurrent as its
 * only state. Reads of booleans, 16-bit and 32-bit integers and doubles go through advance, which
 * moves the position before it checks the code; handle and id reads move it themselves. Writes go
 * through append, which links a new group and makes it current. Nothing marks where a point or
 * vector begins, so values must be read back in the order they were written.
 */
#include "database/entities/hatches/HatchXDataFiler.h"

#include "database/core/dbimpl/OdDbHandle.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeScale3d.h"
#include "geometry/values/OdGeVector2d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include <cstring>

OD_RX_DEFINE_CLASS(HatchXDataFiler, OdDbFiler, nullptr)

namespace {

// The write methods store under these codes. The first three are also what advance checks for,
// while kHandleCode is used for writing alone.
constexpr int kInt16Code = 1070;
constexpr int kInt32Code = 1071;
constexpr int kRealCode = 1040;
constexpr int kHandleCode = 1005;
// Each group stands for at least one value of at most 64 bits.
constexpr OdUInt64 kBitsPerGroup = 64;

} // namespace

// A null start is accepted: reads that need a group then throw, and the first append becomes the
// start of a new chain.
OdSmartPtr<HatchXDataFiler> HatchXDataFiler::createObject(OdResBuf* start) {
  OdSmartPtr<HatchXDataFiler> filer = OdRxObjectImpl<HatchXDataFiler>::createObject();
  filer->m_pCurrent = start;
  return filer;
}

OdDb::DwgVersion HatchXDataFiler::dwgVersion(OdDb::MaintReleaseVer* maintReleaseVer) const {
  if (maintReleaseVer)
    *maintReleaseVer = 8;
  return OdDb::kAC1027;
}

// The position moves only through reads and writes, so a caller cannot rewind; reading again takes
// a new filer placed on the start.
void HatchXDataFiler::seek(OdInt64, OdDb::FilerSeekType) {}

// Walks the rest of the chain on each call, so the cost grows with its length. Three groups after
// the current one give 3 * 64 = 192; at the end, or with no current group, the result is 0.
OdUInt64 HatchXDataFiler::bitsLeft(RecordPart) const {
  OdUInt64 groups = 0;
  for (OdResBufPtr next = m_pCurrent.isNull() ? OdResBufPtr() : m_pCurrent->next(); !next.isNull();
       next = next->next())
    ++groups;
  return groups * kBitsPerGroup;
}

const OdResBuf& HatchXDataFiler::advance(int code, int otherCode) {
  OdResBufPtr next = m_pCurrent.isNull() ? OdResBufPtr() : m_pCurrent->next();
  if (next.isNull())
    throw OdError(eInvalidResBuf);
  // The local pointer already holds the next group here, so it stays alive even if letting go of
  // the old one frees that group and its link.
  m_pCurrent = next;
  const int found = m_pCurrent->groupCode();
  // The test for 0 keeps the default otherCode from matching a group whose code is 0. With 1070
  // and 1071 given, either passes; with 1040 alone, nothing else does.
  if (found != code && (otherCode == 0 || found != otherCode))
    throw OdError(eInvalidResBuf);
  return *m_pCurrent;
}

// Returns the new group still without a value, for the caller to set at once. With A followed by B
// and A current, appending C leaves A followed by C. Only the current group is remembered, so
// whoever needs the whole chain must hold its head.
OdResBuf& HatchXDataFiler::append(int code) {
  const OdResBufPtr added = OdResBuf::newRb(code);
  if (m_pCurrent.isNull())
    m_pCurrent = added;
  else
    m_pCurrent->setNext(added.get());
  m_pCurrent = added;
  return *m_pCurrent;
}

// --- reading ---

bool HatchXDataFiler::readBool() {
  return advance(kInt16Code).getInt16() != 0;
}

OdInt16 HatchXDataFiler::readInt16() {
  const OdResBuf& group = advance(kInt16Code, kInt32Code);
  // The cast keeps the low 16 bits: a stored 70000 comes back as 4464.
  if (group.groupCode() == kInt32Code)
    return OdInt16(group.getInt32());
  return group.getInt16();
}

OdInt32 HatchXDataFiler::readInt32() {
  return advance(kInt32Code).getInt32();
}

OdInt64 HatchXDataFiler::readInt64() {
  throw OdError(eNotApplicable);
}

OdUInt64 HatchXDataFiler::readUInt64() {
  throw OdError(eNotApplicable);
}

double HatchXDataFiler::readDouble() {
  return advance(kRealCode).getDouble();
}

void HatchXDataFiler::readBinaryChunk(OdBinaryData& buffer) {
  buffer.clear();
}

void HatchXDataFiler::readBytes(void* buffer, OdUInt32 numBytes) {
  if (buffer && numBytes)
    std::memset(buffer, 0, numBytes);
}

OdDbHandle HatchXDataFiler::readDbHandle() {
  OdResBufPtr next = m_pCurrent.isNull() ? OdResBufPtr() : m_pCurrent->next();
  if (next.isNull())
    throw OdError(eInvalidResBuf);
  m_pCurrent = next;
  return m_pCurrent->getHandle();
}

OdDbObjectId HatchXDataFiler::readId() {
  OdResBufPtr next = m_pCurrent.isNull() ? OdResBufPtr() : m_pCurrent->next();
  if (next.isNull())
    throw OdError(eInvalidResBuf);
  m_pCurrent = next;
  // Only id groups carry ids; a handle would need a database to be looked up.
  return m_pCurrent->getObjectId(nullptr);
}

OdGePoint2d HatchXDataFiler::readPoint2d() {
  // Separate statements fix the order of the reads; as constructor arguments they could run in
  // either order and swap x and y.
  const double x = readDouble();
  const double y = readDouble();
  return OdGePoint2d(x, y);
}

OdGePoint3d HatchXDataFiler::readPoint3d() {
  const double x = readDouble();
  const double y = readDouble();
  const double z = readDouble();
  return OdGePoint3d(x, y, z);
}

OdGeVector2d HatchXDataFiler::readVector2d() {
  const double x = readDouble();
  const double y = readDouble();
  return OdGeVector2d(x, y);
}

OdGeVector3d HatchXDataFiler::readVector3d() {
  const double x = readDouble();
  const double y = readDouble();
  const double z = readDouble();
  return OdGeVector3d(x, y, z);
}

// Matches writeScale3d, which stores nothing: a unit scale comes back and the position stays put.
OdGeScale3d HatchXDataFiler::readScale3d() {
  return OdGeScale3d(1.0, 1.0, 1.0);
}

// --- writing ---

void HatchXDataFiler::writeBool(bool value) {
  append(kInt16Code).setInt16(value ? 1 : 0);
}

void HatchXDataFiler::writeInt16(OdInt16 value) {
  append(kInt16Code).setInt16(value);
}

void HatchXDataFiler::writeInt32(OdInt32 value) {
  append(kInt32Code).setInt32(value);
}

void HatchXDataFiler::writeInt64(OdInt64) {
  throw OdError(eNotApplicable);
}

void HatchXDataFiler::writeUInt64(OdUInt64) {
  throw OdError(eNotApplicable);
}

void HatchXDataFiler::writeDouble(double value) {
  append(kRealCode).setDouble(value);
}

void HatchXDataFiler::writeDbHandle(const OdDbHandle& handle) {
  append(kHandleCode).setHandle(handle);
}

void HatchXDataFiler::writeId(const OdDbObjectId& id) {
  append(kHandleCode).setHandle(id.getHandle());
}

void HatchXDataFiler::writePoint2d(const OdGePoint2d& value) {
  writeDouble(value.x);
  writeDouble(value.y);
}

void HatchXDataFiler::writePoint3d(const OdGePoint3d& value) {
  writeDouble(value.x);
  writeDouble(value.y);
  writeDouble(value.z);
}

void HatchXDataFiler::writeVector2d(const OdGeVector2d& value) {
  writeDouble(value.x);
  writeDouble(value.y);
}

void HatchXDataFiler::writeVector3d(const OdGeVector3d& value) {
  writeDouble(value.x);
  writeDouble(value.y);
  writeDouble(value.z);
}
