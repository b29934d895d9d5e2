/*
 * Reads and writes DWG object records as bit streams and turns the handles in them into database
 * ids. For reading, all parts of a record share one array: the streams are opened on it, the
 * object type is read, and readObjectStreams then moves each stream to its own bit range. For
 * writing, openWriteSplit gives each part an array of its own, and releaseBuffer joins them behind
 * the data. The split classes send references through m_pHandleTarget, which is either the stream
 * itself or the embedded handle stream, and keep the first bit of the handle part in
 * m_nHandleStart.
 */
#include "fileio/dwg/OdDwgFileStream.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/values/OdDbFilerController.h"
#include "fileio/dwg/OdDwgFileController.h"
#include "fileio/dwg/OdStreamWithCrc.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

OD_RX_DEFINE_CLASS(OdDwgFileStream, OdDwgStream, nullptr)
OD_RX_DEFINE_CLASS(OdDwgFileSplitStream, OdDwgFileStream, nullptr)
OD_RX_DEFINE_CLASS(OdDwgR21FileSplitStream, OdDwgFileSplitStream, nullptr)
OD_RX_DEFINE_CLASS(OdDwgR24FileSplitStream, OdDwgR21FileSplitStream, nullptr)

namespace {

// The bits of the array a stream is opened on.
OdUInt64 arrayBits(const OdDwgStream& stream) {
  // The length is widened before the multiplication, so a large array cannot overflow 32 bits.
  // Without a buffer the result is 0, and every handle start above 0 then counts as outside the
  // array.
  const OdBinaryData* bytes = stream.buffer();
  return bytes ? OdUInt64(bytes->length()) * 8 : 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// OdDwgFileStream

void OdDwgFileStream::openBits(const OdBitBinaryData* bits, OdDbFilerController* controller) {
  m_pController = controller;
  openBitsForRead(bits);
}

void OdDwgFileStream::openBuffer(const OdBinaryData* bytes, OdDbFilerController* controller) {
  m_pController = controller;
  openForRead(bytes);
}

void OdDwgFileStream::openWrite(OdBinaryData* bytes, OdDbFilerController* controller) {
  m_pController = controller;
  openForWrite(bytes);
}

void OdDwgFileStream::readObjectStreams() {}

OdUInt16 OdDwgFileStream::readObjectType() {
  return readUInt16();
}

void OdDwgFileStream::writeObjectType(OdUInt16 type) {
  writeUInt16(type);
}

void OdDwgFileStream::lookUpHandle(OdDbObjectId& id, const OdDbHandle& handle) {
  // Cleared first, so that a null handle or a missing database leaves the null id and not the
  // caller's old value.
  id = OdDbObjectId();
  if (handle.isNull())
    return;
  if (OdDbDatabase* db = database())
    id = db->getObjectIdByHandle(handle, false);
}

OdDb::FilerType OdDwgFileStream::filerType() const {
  return OdDb::kFileFiler;
}

OdDb::DwgVersion OdDwgFileStream::dwgVersion(OdDb::MaintReleaseVer* maintReleaseVer) const {
  if (m_pController)
    return m_pController->dwgVersion(maintReleaseVer);
  return OdDwgStream::dwgVersion(maintReleaseVer);
}

void OdDwgFileStream::readTaggedPointer(OdDbObjectId& id, OdDb::ReferenceType* referenceType) {
  OdDbHandle handle;
  // The code sits in the upper four bits of the returned byte: 0x51 gives code 5, and 5 & 3 makes
  // reference type 1.
  const OdUInt8 header = readHandleWithCode(handle);
  if (referenceType)
    *referenceType = OdDb::ReferenceType((header >> 4) & 3);
  lookUpHandle(id, handle);
}

OdDbObjectId OdDwgFileStream::readRecordedId(bool record) {
  OdDbObjectId id;
  OdDb::ReferenceType type = OdDb::kSoftPointerRef;
  // The type comes from the record, not from the calling method, which is why the ownership and
  // hard-pointer reads below share one body.
  readTaggedPointer(id, &type);
  if (record)
    addReference(id, type);
  return id;
}

OdDbObjectId OdDwgFileStream::readSoftOwnershipId() {
  return readRecordedId(true);
}
OdDbObjectId OdDwgFileStream::readHardOwnershipId() {
  return readRecordedId(true);
}
OdDbObjectId OdDwgFileStream::readHardPointerId() {
  return readRecordedId(true);
}
OdDbObjectId OdDwgFileStream::readSoftPointerId() {
  return readRecordedId(false);
}

// ---------------------------------------------------------------------------------------------
// OdDwgFileSplitStream

OdDwgFileSplitStream::OdDwgFileSplitStream() : m_pHandleTarget(this) {}

// Only redirects later references. It opens nothing, so switching split on after openBits or
// openBuffer leaves the handle stream without this record's array.
void OdDwgFileSplitStream::setSplitHandles(bool split) {
  m_pHandleTarget = split ? static_cast<OdDwgStream*>(&m_handleStream) : this;
}

// Has to run before openBuffer, which opens the handle stream only while split is on. An object id
// left from an earlier record would also win over a new record handle in ownerHandle.
void OdDwgFileSplitStream::resetForRecord() {
  setSplitHandles(true);
  m_nSizeFieldPos = 0;
  m_nHandleStart = 0;
  m_objectId = OdDbObjectId();
  m_recordHandle = OdDbHandle();
}

void OdDwgFileSplitStream::openBits(const OdBitBinaryData* bits, OdDbFilerController* controller) {
  OdDwgFileStream::openBits(bits, controller);
  if (isSplit())
    m_handleStream.openBits(bits, controller);
}

void OdDwgFileSplitStream::openBuffer(const OdBinaryData* bytes, OdDbFilerController* controller) {
  OdDwgFileStream::openBuffer(bytes, controller);
  if (isSplit())
    m_handleStream.openBuffer(bytes, controller);
}

void OdDwgFileSplitStream::openWrite(OdBinaryData* bytes, OdDbFilerController* controller) {
  OdDwgFileStream::openWrite(bytes, controller);
  // Split may still be on from resetForRecord; switching it off keeps releaseBuffer from patching
  // a size and appending handles.
  setSplitHandles(false);
}

// Both arrays must outlive releaseBuffer, which copies the handle bits out of the second into the
// first.
void OdDwgFileSplitStream::openWriteSplit(OdBinaryData* data, OdBinaryData* handles,
                                          OdDbFilerController* controller) {
  OdDwgFileStream::openWrite(data, controller);
  m_handleStream.openWrite(handles, controller);
  setSplitHandles(true);
}

void OdDwgFileSplitStream::readObjectStreams() {
  if (!isSplit())
    return;
  const OdUInt32 start = readRawLong();
  m_nHandleStart = start;
  // In an array of 100 bytes (800 bits), a start of 640 ends the data at bit 640, so field reads
  // cannot run on into the references. A start of 900 leaves the end bit as it was.
  if (start <= arrayBits(*this))
    setEndBit(start);
  m_handleStream.seek(start, OdDb::kSeekFromStart);
}

void OdDwgFileSplitStream::getStreamPositions(StreamPositions& positions) {
  positions.data = bitPosition();
  positions.strings = -1;
  // With split off this is the data position again, as the target is the stream itself.
  positions.handles = m_pHandleTarget->bitPosition();
}

void OdDwgFileSplitStream::seekStreamPositions(OdInt64 data, OdInt64, OdInt64 handles) {
  seek(data, OdDb::kSeekFromStart);
  // With split off the handle position is ignored; applying it would move the data stream away
  // from the position just set.
  if (isSplit())
    m_handleStream.seek(handles, OdDb::kSeekFromStart);
}

void OdDwgFileSplitStream::writeSizePlaceholder() {
  // An RL has a fixed width, so the final value can replace the 0 without shifting the bits behind
  // it. releaseBuffer relies on this position when split is on.
  m_nSizeFieldPos = bitPosition();
  writeRawLong(0);
}

OdDbHandle OdDwgFileSplitStream::ownerHandle() const {
  return m_objectId.isNull() ? m_recordHandle : m_objectId.getHandle();
}

void OdDwgFileSplitStream::writeRelativeId(const OdDbObjectId& reference,
                                           const OdDbObjectId& target) {
  const OdDbHandle from = reference.isNull() ? OdDbHandle() : reference.getHandle();
  const OdDbHandle to = target.isNull() ? OdDbHandle() : target.getHandle();
  m_pHandleTarget->writeRelativeHandle(from, to);
}

void OdDwgFileSplitStream::readTaggedPointer(OdDbObjectId& id, OdDb::ReferenceType* referenceType) {
  OdDbHandle value;
  // Only the raw handle is taken from the target stream: the embedded stream does not know the
  // object being filed, so relative codes are resolved here.
  const OdUInt8 code = OdUInt8(m_pHandleTarget->readHandleWithCode(value) >> 4);
  const OdUInt64 own = ownerHandle();
  OdUInt64 handle = value;
  // Relative codes carry no reference kind and are reported as soft pointers.
  OdDb::ReferenceType type = OdDb::kSoftPointerRef;
  switch (code) {
  case 2:
  case 3:
  case 4:
  case 5:
    type = OdDb::ReferenceType(code & 3);
    break;
  // With an own handle of 0x50, code 6 gives 0x51 and code 8 gives 0x4F; a value of 0x10 gives
  // 0x60 under code 10 and 0x40 under code 12.
  case 6:
    handle = own + 1;
    break;
  case 8:
    handle = own - 1;
    break;
  case 10:
    handle = own + handle;
    break;
  case 12:
    handle = own - handle;
    break;
  default:
    // Thrown before id or referenceType is assigned, so the caller's variables keep their values.
    throw OdError(eDwgFileNeedsRecovery);
  }
  if (referenceType)
    *referenceType = type;
  lookUpHandle(id, OdDbHandle(handle));
  // Only the absolute ownership codes set an owner; a child reached through a relative code gets
  // none here. An owner already set stays, and a record read for no object claims nothing.
  if ((code == 2 || code == 3) && !id.isNull() && !m_objectId.isNull()) {
    id.stub()->setOwnerIfNone(m_objectId);
  }
}

OdDbObjectId OdDwgFileSplitStream::readSoftOwnershipId() {
  OdDbObjectId id;
  readTaggedPointer(id);
  // The kind recorded follows from the method called; the code in the record matters only inside
  // readTaggedPointer, where it decides about the owner.
  addReference(id, OdDb::kHardOwnershipRef);
  return id;
}

OdDbObjectId OdDwgFileSplitStream::readHardOwnershipId() {
  return readSoftOwnershipId();
}

OdDbObjectId OdDwgFileSplitStream::readHardPointerId() {
  OdDbObjectId id;
  readTaggedPointer(id);
  addReference(id, OdDb::kHardPointerRef);
  return id;
}

OdDbObjectId OdDwgFileSplitStream::readSoftPointerId() {
  OdDbObjectId id;
  readTaggedPointer(id);
  return id;
}

void OdDwgFileSplitStream::writeOwnership(OdUInt8 code, const OdDbObjectId& id) {
  // Returns before addReference, so an object written as handle 0 is not recorded as owned either.
  if (id.isErased()) {
    m_pHandleTarget->writeHandleWithCode(code, OdDbHandle());
    return;
  }
  m_pHandleTarget->writeHandleWithCode(code, id.getHandle());
  addReference(id, OdDb::kHardOwnershipRef);
}

void OdDwgFileSplitStream::writeSoftOwnershipId(const OdDbObjectId& id) {
  writeOwnership(2, id);
}

void OdDwgFileSplitStream::writeHardOwnershipId(const OdDbObjectId& id) {
  writeOwnership(3, id);
}

void OdDwgFileSplitStream::writeSoftPointerId(const OdDbObjectId& id) {
  // Unlike ownership, an erased target keeps its handle, and no reference is recorded.
  m_pHandleTarget->writeHandleWithCode(4, id.isNull() ? OdDbHandle() : id.getHandle());
}

void OdDwgFileSplitStream::writeHardPointerId(const OdDbObjectId& id) {
  m_pHandleTarget->writeHandleWithCode(5, id.isNull() ? OdDbHandle() : id.getHandle());
}

void OdDwgFileSplitStream::appendHandles() {
  // Bit for bit: the record ends with the last bit of its last reference.
  if (const OdBinaryData* handles = m_handleStream.buffer()) {
    // For 21 bits, two whole bytes are copied, then the loop writes bits 16 to 20 of the third
    // byte, highest bit first. Padding bits never reach the record.
    const OdUInt32 bits = m_handleStream.endBit();
    writeBytes(handles->begin(), bits / 8);
    for (OdUInt32 bit = bits / 8 * 8; bit < bits; ++bit)
      writeBool(((*handles)[bit / 8] & (0x80u >> (bit % 8))) != 0);
  }
  m_handleStream.releaseBuffer();
}

void OdDwgFileSplitStream::releaseBuffer() {
  if (isWriteMode() && buffer() && isSplit()) {
    // The data ends here, so this is the handle start. If it is bit 1000, then 1000 goes into the
    // placeholder and writing resumes at 1000; without the seek back, the handles would overwrite
    // the fields behind the placeholder.
    const OdUInt32 handleStart = bitPosition();
    seek(m_nSizeFieldPos, OdDb::kSeekFromStart);
    writeRawLong(handleStart);
    seek(handleStart, OdDb::kSeekFromStart);
    m_nHandleStart = handleStart;
    appendHandles();
  }
  OdDwgFileStream::releaseBuffer();
}

// ---------------------------------------------------------------------------------------------
// OdDwgR21FileSplitStream

void OdDwgR21FileSplitStream::openBuffer(const OdBinaryData* bytes,
                                         OdDbFilerController* controller) {
  OdDwgFileSplitStream::openBuffer(bytes, controller);
  // Opened whether or not split is on, since strings have their own part either way.
  m_stringStream.openForRead(bytes);
}

void OdDwgR21FileSplitStream::openWriteSplit(OdBinaryData* data, OdBinaryData* handles,
                                             OdBinaryData* strings,
                                             OdDbFilerController* controller) {
  OdDwgFileSplitStream::openWriteSplit(data, handles, controller);
  m_stringStream.openForWrite(strings);
}

void OdDwgR21FileSplitStream::findParts(OdUInt32 handleStart) {
  m_nHandleStart = handleStart;
  const OdUInt64 bits = arrayBits(*this);
  if (handleStart == 0 || handleStart > bits) {
    // No trailer to read: the data part keeps the array's end, the string part is empty.
    m_stringStream.setEndBit(0);
    m_stringStream.seek(0, OdDb::kSeekFromStart);
  } else {
    OdUInt32 stringBits = 0;
    // Leaves the string stream at the start of the trailer, which is also the end of the string
    // bits. With that position at 983 and 320 string bits, the strings cover 663 to 983 and the
    // data ends at 663.
    oddbReadStringStreamSize(&m_stringStream, handleStart, stringBits);
    const OdUInt32 trailer = m_stringStream.bitPosition();
    // Keeps the unsigned subtraction below from wrapping: 400 string bits cannot lie before bit
    // 300.
    if (stringBits > trailer)
      throw OdError_DwgObjectImproperlyRead();
    const OdUInt32 stringStart = trailer - stringBits;
    m_stringStream.setEndBit(trailer);
    m_stringStream.seek(stringStart, OdDb::kSeekFromStart);
    setEndBit(stringStart);
  }
  if (isSplit())
    m_handleStream.seek(handleStart, OdDb::kSeekFromStart);
}

void OdDwgR21FileSplitStream::readObjectStreams() {
  // Read even with split off, unlike in the parent class, because the string part is also located
  // from it.
  const OdUInt32 handleStart = readRawLong();
  const OdUInt32 dataPosition = bitPosition();
  findParts(handleStart);
  seek(dataPosition, OdDb::kSeekFromStart);
}

void OdDwgR21FileSplitStream::getStreamPositions(StreamPositions& positions) {
  OdDwgFileSplitStream::getStreamPositions(positions);
  // Set after the parent's call, which stores -1 here.
  positions.strings = m_stringStream.bitPosition();
}

void OdDwgR21FileSplitStream::seekStreamPositions(OdInt64 data, OdInt64 strings, OdInt64 handles) {
  OdDwgFileSplitStream::seekStreamPositions(data, strings, handles);
  m_stringStream.seek(strings, OdDb::kSeekFromStart);
}

OdString OdDwgR21FileSplitStream::readString() {
  return m_stringStream.readString();
}

void OdDwgR21FileSplitStream::writeString(const OdString& value) {
  m_stringStream.writeString(value);
}

void OdDwgR21FileSplitStream::appendStrings() {
  static const OdBinaryData kNoStrings;
  const OdBinaryData* strings = m_stringStream.buffer();
  // Without strings the append still runs with 0 bits, so the string part is closed in the same
  // way for every record.
  const OdUInt32 stringBits = strings ? m_stringStream.endBit() : 0;
  oddbAppendStringStream(this, strings ? *strings : kNoStrings, stringBits);
  m_stringStream.releaseBuffer();
}

void OdDwgR21FileSplitStream::releaseBuffer() {
  // Strings go first: the parent takes the position reached as the handle start, which must lie
  // behind the string trailer.
  if (isWriteMode() && buffer())
    appendStrings();
  OdDwgFileSplitStream::releaseBuffer();
}

// ---------------------------------------------------------------------------------------------
// OdDwgR24FileSplitStream

void OdDwgR24FileSplitStream::readObjectStreams() {
  const OdUInt32 dataPosition = bitPosition();
  // The start must be set after resetForRecord, which clears it; a start of 0 yields an empty
  // string part.
  findParts(m_nHandleStart);
  seek(dataPosition, OdDb::kSeekFromStart);
}

OdUInt16 OdDwgR24FileSplitStream::readObjectType() {
  switch (readBitPair()) {
  case 0:
    return readRawChar();
  case 1:
    return OdUInt16(readRawChar() + 496);
  default:
    return readRawShort();
  }
}

void OdDwgR24FileSplitStream::writeObjectType(OdUInt16 type) {
  // Type 500 is written as pair 1 and byte 4, read back as 4 + 496. One byte reaches up to 751
  // (255 + 496), so 752 is the first type above 495 to need the full short.
  if (type < 496) {
    writeBitPair(0);
    writeRawChar(OdUInt8(type));
  } else if (type < 752) {
    writeBitPair(1);
    writeRawChar(OdUInt8(type - 496));
  } else {
    writeBitPair(2);
    writeRawShort(type);
  }
}

void OdDwgR24FileSplitStream::releaseBuffer() {
  if (isWriteMode() && buffer()) {
    appendStrings();
    // Stored before the handles are appended; the caller can fetch it with handleStart() after the
    // release.
    m_nHandleStart = bitPosition();
    if (isSplit())
      appendHandles();
  }
  // Bypasses both split parents on purpose: they would append the strings again and write a size
  // at m_nSizeFieldPos, over bits of a record that has no size field.
  OdDwgFileStream::releaseBuffer();
}

// ---------------------------------------------------------------------------------------------
// Registration

void oddwgInitStreamClasses() {
  // A new class goes in after its parent here and before its parent in the function below.
  OdDwgFileController::rxInit();
  OdStreamWithCrc::rxInit();
  OdStreamWithCrc16::rxInit();
  OdDwgFileStream::rxInit();
  OdDwgFileSplitStream::rxInit();
  OdDwgR21FileSplitStream::rxInit();
  OdDwgR24FileSplitStream::rxInit();
}

void oddwgUninitStreamClasses() {
  OdDwgR24FileSplitStream::rxUninit();
  OdDwgR21FileSplitStream::rxUninit();
  OdDwgFileSplitStream::rxUninit();
  OdDwgFileStream::rxUninit();
  OdStreamWithCrc16::rxUninit();
  OdStreamWithCrc::rxUninit();
  OdDwgFileController::rxUninit();
}
