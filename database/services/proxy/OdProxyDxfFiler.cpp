/*
 * Turns DXF groups into a compact form over DWG bit streams and back. In reading, nextItem takes a
 * group whole from the streams, code and value together, and the typed readers then convert that
 * current group as often as asked; one further group can be held ahead for position tests and
 * push-back. In writing, each typed writer sends the code, then the value, while ids go to a
 * reference list and are matched to their codes by order alone. A begin call has to come before
 * reading or writing, and finish closes a writing pass with code 0. The derived filers choose
 * where the streams and references live: in a proxy record, or in an outgoing DWG stream.
 */
#include "database/services/proxy/OdProxyDxfFiler.h"

#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/values/OdDbFilerUtils.h"
#include "database/core/values/OdResBuf.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeScale3d.h"
#include "geometry/values/OdGeVector2d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/objects/OdError.h"

namespace {

// In DXF, 1001 carries the application name that opens a block of extended data.
constexpr int kAppNameCode = 1001;

// The end of the data: code 0, or no code left.
bool endsData(int code) {
  // Covers both the 0 of an end group and the -1 that peekCode gives when nothing is left.
  return code <= 0;
}

} // namespace

// --- OdProxyDxfFiler --------------------------------------------------------------------------

int OdProxyDxfFiler::idGroupKind(int groupCode) {
  switch (oddbDxfCodeValueType(groupCode)) {
  case OdDxfValueKind::SoftPointer:
    return 0;
  case OdDxfValueKind::HardPointer:
    return 1;
  case OdDxfValueKind::SoftOwner:
    return 2;
  case OdDxfValueKind::HardOwner:
    return 3;
  default:
    return -1;
  }
}

// Drops groups left from an earlier pass and restarts the id count, so that the first id group
// takes the first reference again. m_code is 0 here although nothing has ended; nextItem tells the
// two cases apart by the null current group.
void OdProxyDxfFiler::beginReading(OdDbDatabase* database, OdDbDwgFiler* main,
                                   OdDbDwgFiler* strings,
                                   OdArray<OdProxyStuff::Reference>* references) {
  m_pDb = database;
  m_pMain = main;
  m_pStrings = strings ? strings : main;
  m_pReferences = references;
  m_pCurrent.release();
  m_pAhead.release();
  m_code = 0;
  m_idsHandedOut = 0;
  m_state = kExpectCode;
}

// The reference list is not emptied here: each caller clears it first, or new ids would follow old
// ones and be paired with the wrong codes on reading.
void OdProxyDxfFiler::beginWriting(OdDbDatabase* database, OdDbDwgFiler* main,
                                   OdDbDwgFiler* strings,
                                   OdArray<OdProxyStuff::Reference>* references) {
  m_pDb = database;
  m_pMain = main;
  m_pStrings = strings ? strings : main;
  m_pReferences = references;
  m_pCurrent.release();
  m_pAhead.release();
  m_code = 0;
  m_state = kWriting;
}

// The end code has to go out before the stream pointers are dropped. m_pReferences stays set, so
// references() still answers afterwards.
void OdProxyDxfFiler::finish() {
  if (m_state == kWriting)
    m_pMain->writeInt16(0);
  m_pMain = m_pStrings = nullptr;
  m_pCurrent.release();
  m_pAhead.release();
  m_state = kIdle;
}

bool OdProxyDxfFiler::mainAtEnd() const {
  // The shortest code, a bit short 0, takes two bits.
  return !m_pMain || m_pMain->bitsLeft() < 2;
}

// The value is decoded together with its code even if nobody asks for it, because the next code
// starts right after it. A caller may therefore skip a group by just calling nextItem again.
OdResBufPtr OdProxyDxfFiler::decodeGroup() {
  if (mainAtEnd())
    return OdResBufPtr();
  const int code = m_pMain->readInt16();
  // The end code gives a real group of code 0, unlike the null returned when the stream simply
  // runs out.
  if (code == 0)
    return OdResBuf::newRb(0);
  switch (oddbDxfCodeValueType(code)) {
  case OdDxfValueKind::Text:
  case OdDxfValueKind::SymbolName:
  case OdDxfValueKind::LayerName:
  case OdDxfValueKind::HandleText:
    return OdResBuf::newRbFromOdString(code, m_pStrings->readString());
  case OdDxfValueKind::Boolean:
    return OdResBuf::newRbBool(code, m_pMain->readInt16() != 0);
  case OdDxfValueKind::Int8:
    return OdResBuf::newRbInt8(code, OdInt8(m_pMain->readInt16()));
  case OdDxfValueKind::Int16:
    return OdResBuf::newRbInt16(code, m_pMain->readInt16());
  case OdDxfValueKind::Int32:
    return OdResBuf::newRbInt32(code, m_pMain->readInt32());
  case OdDxfValueKind::Int64:
    return OdResBuf::newRbInt64(code, m_pMain->readInt64());
  case OdDxfValueKind::Real:
  case OdDxfValueKind::Angle:
    return OdResBuf::newRbDouble(code, m_pMain->readDouble());
  case OdDxfValueKind::Point:
    return OdResBuf::newRbPoint(code, m_pMain->readPoint3d());
  case OdDxfValueKind::Binary: {
    // The length is stored as a signed 16-bit integer: 40000 bytes are written as -25536, and the
    // cast to unsigned gives 40000 back.
    const OdUInt16 count = OdUInt16(m_pMain->readInt16());
    // Tested before the buffer is sized, so a length the stream cannot hold fails at once: 100
    // bytes need 800 bits left.
    if (OdUInt64(count) * 8 > m_pMain->bitsLeft())
      throw OdError(eUnexpectedEndOfFile);
    OdBinaryData chunk;
    chunk.resize(count);
    if (count)
      m_pMain->readBytes(chunk.asArrayPtr(), count);
    OdResBufPtr group = OdResBuf::newRb(code);
    group->setBinaryChunk(chunk);
    return group;
  }
  case OdDxfValueKind::ObjectHandle: {
    OdResBufPtr group = OdResBuf::newRb(code);
    group->setHandle(m_pMain->readDbHandle());
    return group;
  }
  // writeResBuf leaves such groups out, so meeting one here means the data was not encoded by it.
  case OdDxfValueKind::NoValue:
    throw OdError(eInvalidInput);
  default:
    // An id has only its code in the main stream. The id itself is the next unused reference, so
    // an id code with no reference left is an error.
    if (!m_pReferences || m_idsHandedOut >= m_pReferences->length())
      throw OdError(eInvalidIndex);
    return OdResBuf::newRbObjectId(code, (*m_pReferences)[m_idsHandedOut++].id);
  }
}

int OdProxyDxfFiler::nextItem() {
  if (m_state == kWriting || m_state == kIdle)
    throw OdError(eBadDxfSequence);
  if (!m_pAhead.isNull()) {
    m_pCurrent = m_pAhead;
    m_pAhead.release();
  } else if (m_pCurrent.isNull() || !endsData(m_code)) {
    m_pCurrent = decodeGroup();
  }
  // Past the end the end group stays current.
  m_code = m_pCurrent.isNull() ? 0 : m_pCurrent->groupCode();
  m_state = kValuePending;
  return m_code;
}

// Does nothing unless a group was just taken, so a second call in a row has no effect. The group
// also remains current, and its value can still be read.
void OdProxyDxfFiler::pushBackItem() {
  if (m_state != kValuePending || m_pCurrent.isNull())
    return;
  m_pAhead = m_pCurrent;
  m_state = kCodePushedBack;
}

// Decodes into m_pAhead and leaves the current group, m_code and the state alone, so a position
// test may stand between nextItem and the reading of its value.
int OdProxyDxfFiler::peekCode() {
  if (m_state == kWriting || m_state == kIdle)
    throw OdError(eBadDxfSequence);
  if (m_pAhead.isNull()) {
    if (!m_pCurrent.isNull() && endsData(m_code))
      return -1;
    m_pAhead = decodeGroup();
    if (m_pAhead.isNull())
      return -1;
  }
  return m_pAhead->groupCode();
}

OdResBufPtr OdProxyDxfFiler::readResBuf() {
  const int code = nextItem();
  if (endsData(code)) {
    // The end group is put back so that atEndOfObject still holds and a later nextItem still
    // answers 0.
    pushBackItem();
    return OdResBufPtr();
  }
  return m_pCurrent;
}

bool OdProxyDxfFiler::atEndOfObject() {
  return endsData(peekCode());
}

bool OdProxyDxfFiler::atSubclassDataEnd() {
  const int code = peekCode();
  // A subclass ends at the next subclass marker (100), at the extended data or at the end of the
  // object.
  return endsData(code) || code == 100 || code == kAppNameCode;
}

bool OdProxyDxfFiler::atExtendedData() {
  return peekCode() == kAppNameCode;
}

bool OdProxyDxfFiler::atSubclassData(const OdString& subClassName) {
  if (peekCode() != 100)
    return false;
  nextItem();
  if (m_pCurrent->getString() == subClassName)
    return true;
  // Another subclass's marker goes back, so the caller can test for further names or leave it to
  // be read.
  pushBackItem();
  return false;
}

// Every value reader goes through here, which is why reading before the first nextItem or after
// finish throws.
const OdResBuf& OdProxyDxfFiler::current() const {
  if (m_pCurrent.isNull() || m_state == kWriting)
    throw OdError(eBadDxfSequence);
  return *m_pCurrent;
}

void OdProxyDxfFiler::readString(OdString& value) {
  value = current().getString();
}

bool OdProxyDxfFiler::readBool() {
  return current().getBool();
}

OdInt8 OdProxyDxfFiler::readInt8() {
  return current().getInt8();
}

OdUInt8 OdProxyDxfFiler::readUInt8() {
  // Undoes the signed storage: 200 is held as -56 in the group and comes back as 200.
  return OdUInt8(current().getInt8());
}

OdInt16 OdProxyDxfFiler::readInt16() {
  return current().getInt16();
}

OdUInt16 OdProxyDxfFiler::readUInt16() {
  return OdUInt16(current().getInt16());
}

OdInt32 OdProxyDxfFiler::readInt32() {
  return current().getInt32();
}

OdUInt32 OdProxyDxfFiler::readUInt32() {
  return OdUInt32(current().getInt32());
}

OdInt64 OdProxyDxfFiler::readInt64() {
  return current().getInt64();
}

OdUInt64 OdProxyDxfFiler::readUInt64() {
  return OdUInt64(current().getInt64());
}

double OdProxyDxfFiler::readDouble() {
  return current().getDouble();
}

double OdProxyDxfFiler::readAngle() {
  return current().getDouble();
}

OdDbHandle OdProxyDxfFiler::readHandle() {
  return current().getHandle();
}

OdDbObjectId OdProxyDxfFiler::readObjectId() {
  return current().getObjectId(m_pDb);
}

void OdProxyDxfFiler::readPoint2d(OdGePoint2d& value) {
  // 2D values are stored as 3D ones with z 0, so z is dropped here.
  const OdGePoint3d point = current().getPoint3d();
  value = OdGePoint2d(point.x, point.y);
}

void OdProxyDxfFiler::readVector2d(OdGeVector2d& value) {
  const OdGePoint3d point = current().getPoint3d();
  value = OdGeVector2d(point.x, point.y);
}

void OdProxyDxfFiler::readPoint3d(OdGePoint3d& value) {
  value = current().getPoint3d();
}

void OdProxyDxfFiler::readVector3d(OdGeVector3d& value) {
  value = current().getPoint3d().asVector();
}

void OdProxyDxfFiler::readScale3d(OdGeScale3d& value) {
  const OdGePoint3d point = current().getPoint3d();
  value = OdGeScale3d(point.x, point.y, point.z);
}

void OdProxyDxfFiler::readBinaryChunk(OdBinaryData& buffer) {
  buffer = current().getBinaryChunk();
}

// Besides checking the state it writes the group code, so each writer calls it exactly once and
// before its value.
void OdProxyDxfFiler::requireWriting(int groupCode) {
  if (m_state != kWriting)
    throw OdError(eBadDxfSequence);
  m_pMain->writeInt16(OdInt16(groupCode));
}

void OdProxyDxfFiler::writeString(int groupCode, const OdString& value) {
  requireWriting(groupCode);
  m_pStrings->writeString(value);
}

void OdProxyDxfFiler::writeBool(int groupCode, bool value) {
  requireWriting(groupCode);
  m_pMain->writeInt16(value ? 1 : 0);
}

void OdProxyDxfFiler::writeInt8(int groupCode, OdInt8 value) {
  requireWriting(groupCode);
  m_pMain->writeInt16(OdInt16(value));
}

void OdProxyDxfFiler::writeUInt8(int groupCode, OdUInt8 value) {
  requireWriting(groupCode);
  // Widened without sign, so 200 goes out as 200, whereas writeInt8 sends -56 as -56. Both have
  // the same low byte, which is all decodeGroup keeps.
  m_pMain->writeInt16(OdInt16(value));
}

void OdProxyDxfFiler::writeInt16(int groupCode, OdInt16 value) {
  requireWriting(groupCode);
  m_pMain->writeInt16(value);
}

void OdProxyDxfFiler::writeUInt16(int groupCode, OdUInt16 value) {
  requireWriting(groupCode);
  m_pMain->writeInt16(OdInt16(value));
}

void OdProxyDxfFiler::writeInt32(int groupCode, OdInt32 value) {
  requireWriting(groupCode);
  m_pMain->writeInt32(value);
}

void OdProxyDxfFiler::writeUInt32(int groupCode, OdUInt32 value) {
  requireWriting(groupCode);
  m_pMain->writeInt32(OdInt32(value));
}

void OdProxyDxfFiler::writeInt64(int groupCode, OdInt64 value) {
  requireWriting(groupCode);
  m_pMain->writeInt64(value);
}

void OdProxyDxfFiler::writeUInt64(int groupCode, OdUInt64 value) {
  requireWriting(groupCode);
  m_pMain->writeInt64(OdInt64(value));
}

void OdProxyDxfFiler::writeHandle(int groupCode, const OdDbHandle& value) {
  // A code of the text kinds (5, 105, 1005) holds the handle as hexadecimal text.
  switch (oddbDxfCodeValueType(groupCode)) {
  case OdDxfValueKind::Text:
  case OdDxfValueKind::LayerName:
  case OdDxfValueKind::HandleText:
    // writeString sends the code itself, so requireWriting must not be called here as well. Text
    // is needed because decodeGroup reads a string for these kinds.
    writeString(groupCode, value.toHexString());
    return;
  default:
    requireWriting(groupCode);
    m_pMain->writeDbHandle(value);
    return;
  }
}

// Codes and references must be added in the same order, as decodeGroup pairs them by position. A
// code of no id kind is recorded as a soft pointer, 0.
void OdProxyDxfFiler::writeObjectId(int groupCode, const OdDbObjectId& value) {
  requireWriting(groupCode);
  const int kind = idGroupKind(groupCode);
  if (m_pReferences)
    m_pReferences->append(OdProxyStuff::Reference{value, OdUInt8(kind < 0 ? 0 : kind)});
}

void OdProxyDxfFiler::writeAngle(int groupCode, double value, int) {
  requireWriting(groupCode);
  m_pMain->writeDouble(value);
}

void OdProxyDxfFiler::writeDouble(int groupCode, double value, int) {
  requireWriting(groupCode);
  m_pMain->writeDouble(value);
}

void OdProxyDxfFiler::writePoint2d(int groupCode, const OdGePoint2d& value, int) {
  requireWriting(groupCode);
  m_pMain->writePoint3d(OdGePoint3d(value.x, value.y, 0.0));
}

void OdProxyDxfFiler::writeVector2d(int groupCode, const OdGeVector2d& value, int) {
  requireWriting(groupCode);
  m_pMain->writeVector3d(OdGeVector3d(value.x, value.y, 0.0));
}

void OdProxyDxfFiler::writePoint3d(int groupCode, const OdGePoint3d& value, int) {
  requireWriting(groupCode);
  m_pMain->writePoint3d(value);
}

void OdProxyDxfFiler::writeVector3d(int groupCode, const OdGeVector3d& value, int) {
  requireWriting(groupCode);
  m_pMain->writeVector3d(value);
}

void OdProxyDxfFiler::writeScale3d(int groupCode, const OdGeScale3d& value, int) {
  requireWriting(groupCode);
  m_pMain->writeScale3d(value);
}

void OdProxyDxfFiler::writeBinaryChunk(int groupCode, const OdUInt8* buffer, OdUInt32 numBytes) {
  // Checked before the code is written, so a refused chunk leaves nothing in the stream.
  if (numBytes > 65535)
    throw OdError(eInvalidInput);
  requireWriting(groupCode);
  m_pMain->writeInt16(OdInt16(OdUInt16(numBytes)));
  if (numBytes)
    m_pMain->writeBytes(buffer, numBytes);
}

void OdProxyDxfFiler::writeResBuf(const OdResBuf& value) {
  const int code = value.groupCode();
  const OdDxfValueKind kind = oddbDxfCodeValueType(code);
  // Groups without a value, the end code and codes beyond 16 bits have no encoding.
  if (kind == OdDxfValueKind::NoValue || code == 0 || code < -32768 || code > 32767)
    return;
  switch (kind) {
  case OdDxfValueKind::Int8:
    // 8-bit groups of a file are unsigned: their low byte.
    writeUInt8(code, OdUInt8(value.getInt8()));
    return;
  case OdDxfValueKind::Real:
  case OdDxfValueKind::Angle:
    writeDouble(code, value.getDouble());
    return;
  case OdDxfValueKind::ObjectHandle:
    writeHandle(code, value.getHandle());
    return;
  case OdDxfValueKind::SoftPointer:
  case OdDxfValueKind::HardPointer:
  case OdDxfValueKind::SoftOwner:
  case OdDxfValueKind::HardOwner:
    writeObjectId(code, value.getObjectId(m_pDb));
    return;
  default:
    OdDbDxfFiler::writeResBuf(value);
    return;
  }
}

// At the source's end readResBuf gives null and nothing is written; the end code comes from this
// filer's own finish.
void OdProxyDxfFiler::copyItem(OdDbDxfFiler* source) {
  const OdResBufPtr group = source->readResBuf();
  if (!group.isNull())
    writeResBuf(*group);
}

// --- OdProxy2OrigDxfFiler ---------------------------------------------------------------------

void OdProxy2OrigDxfFiler::startReading(OdDbDatabase* database, const OdProxyStuff* record) {
  m_pRecord = const_cast<OdProxyStuff*>(record);
  m_dataVersion = record ? record->m_dataVersion : 0;
  m_main.m_pDb = database;
  // Encoded data is used only when it is marked as DXF and has bits; otherwise the record's group
  // list is encoded.
  if (record && record->m_dataIsDxfFormat && record->m_dataBits != 0) {
    // The encoded data and its references.
    m_mainBits = OdBitBinaryData();
    // The bits are copied into members, which live as long as the streams that read them.
    static_cast<OdBinaryData&>(m_mainBits) = record->m_data;
    m_mainBits.setBitSize(record->m_dataBits);
    m_main.openBitsForRead(&m_mainBits);
    m_stringBits = OdBitBinaryData();
    static_cast<OdBinaryData&>(m_stringBits) = record->m_stringData;
    m_stringBits.setBitSize(record->m_stringBits);
    m_strings.openBitsForRead(&m_stringBits);
    m_references = record->m_references;
    // Without string bits the texts lie among the values, so null makes the main stream serve them
    // too.
    beginReading(database, &m_main, record->m_stringBits ? &m_strings : nullptr, &m_references);
    return;
  }
  encodeGroups(database, record);
}

// Writes the groups to the filer's own buffers, then turns round and reads them. Strings always go
// apart here, whatever the data version. With no record or no groups only the end code is written,
// and the first nextItem answers 0.
void OdProxy2OrigDxfFiler::encodeGroups(OdDbDatabase* database, const OdProxyStuff* record) {
  m_mainBytes.clear();
  m_stringBytes.clear();
  m_main.openForWrite(&m_mainBytes);
  m_strings.openForWrite(&m_stringBytes);
  m_references.clear();
  beginWriting(database, &m_main, &m_strings, &m_references);
  if (record) {
    for (const OdResBufPtr& group : record->m_dxfGroups)
      if (!group.isNull())
        writeResBuf(*group);
  }
  // Written directly because finish, in the writing state, would store these buffers into the
  // record being read.
  m_main.writeInt16(0);
  m_mainBits = OdBitBinaryData();
  static_cast<OdBinaryData&>(m_mainBits) = m_mainBytes;
  // The bit counts are taken before the streams are reopened for reading, and after the end code
  // so that it is included.
  m_mainBits.setBitSize(m_main.position());
  m_stringBits = OdBitBinaryData();
  static_cast<OdBinaryData&>(m_stringBits) = m_stringBytes;
  m_stringBits.setBitSize(m_strings.position());
  m_main.openBitsForRead(&m_mainBits);
  m_strings.openBitsForRead(&m_stringBits);
  beginReading(database, &m_main, &m_strings, &m_references);
}

void OdProxy2OrigDxfFiler::startWriting(OdDbDatabase* database, OdProxyStuff* record) {
  m_pRecord = record;
  m_dataVersion = record ? record->m_dataVersion : 0;
  m_main.m_pDb = database;
  m_mainBytes.clear();
  m_stringBytes.clear();
  m_main.openForWrite(&m_mainBytes);
  // The low 16 bits hold the release, so the maintenance release above them must be masked off
  // before comparing.
  const bool apart = (m_dataVersion & 0xFFFF) >= OdDb::kAC701a;
  if (apart)
    m_strings.openForWrite(&m_stringBytes);
  if (record)
    record->m_references.clear();
  // Ids join the record's own list as they are written, so finish has only the streams to store.
  beginWriting(database, &m_main, apart ? &m_strings : nullptr,
               record ? &record->m_references : &m_references);
}

// Stores only after writing; after reading it just lets go. The flag m_dataIsDxfFormat, which
// startReading looks at, is left as it is.
void OdProxy2OrigDxfFiler::finish() {
  if (state() == kWriting) {
    // Asked before the base finish, which sets both pointers to null and would make them equal.
    const bool apart = m_pStrings != m_pMain;
    OdProxyDxfFiler::finish();
    if (m_pRecord) {
      const OdUInt32 bits = m_main.position();
      m_pRecord->m_data = m_mainBytes;
      // Rounded up to whole bytes: 13 bits keep (13 + 7) / 8 = 2 bytes. The exact count is stored
      // beside them, since the last byte may be partly unused.
      m_pRecord->m_data.resize((bits + 7) / 8);
      m_pRecord->m_dataBits = bits;
      if (apart) {
        const OdUInt32 stringBits = m_strings.position();
        m_pRecord->m_stringData = m_stringBytes;
        m_pRecord->m_stringData.resize((stringBits + 7) / 8);
        m_pRecord->m_stringBits = stringBits;
      } else {
        m_pRecord->m_stringData.clear();
        // Zero tells startReading to take the strings from the main stream.
        m_pRecord->m_stringBits = 0;
      }
    }
  } else {
    OdProxyDxfFiler::finish();
  }
  m_pRecord = nullptr;
}

// The end test only peeks, and copyItem then reads that same group through readResBuf. The end
// code is not copied.
void OdProxy2OrigDxfFiler::copyRemainingItemsTo(OdDbDxfFiler* destination) {
  while (!atEndOfObject())
    destination->copyItem(this);
}

// Release in the low half, maintenance release in the high half: 196635 is 3 * 65536 + 27, so
// release 27, maintenance 3.
OdDb::DwgVersion OdProxy2OrigDxfFiler::dwgVersion(OdDb::MaintReleaseVer* maintReleaseVer) const {
  if (maintReleaseVer)
    *maintReleaseVer = OdDb::MaintReleaseVer((m_dataVersion >> 16) & 0xFFFF);
  return OdDb::DwgVersion(m_dataVersion & 0xFFFF);
}

// --- OdProxy2ProxyDxfFiler --------------------------------------------------------------------

void OdProxy2ProxyDxfFiler::bindToStream(OdDwgStream* stream) {
  m_pStream = stream;
  m_written.clear();
  beginWriting(stream ? stream->database() : nullptr, stream, stream, &m_written);
}

// The stream stays bound, so dwgVersion still answers for it while the caller writes the
// references.
void OdProxy2ProxyDxfFiler::finish() {
  OdProxyDxfFiler::finish();
}

OdDb::DwgVersion OdProxy2ProxyDxfFiler::dwgVersion(OdDb::MaintReleaseVer* maintReleaseVer) const {
  return m_pStream ? m_pStream->dwgVersion(maintReleaseVer)
                   : OdDbDxfFiler::dwgVersion(maintReleaseVer);
}
