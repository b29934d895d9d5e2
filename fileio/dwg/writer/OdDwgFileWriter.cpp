/*
 * Writes a database as one run of DWG sections, reserving room for the file header first and
 * filling it in at the end, when the addresses are known. writeDatabase sets the order, and the
 * section methods leave their address and size in m_sections, from which both headers draw their
 * locator records. Bit-coded content is first built in m_workBuffer through the split stream and
 * then copied to a stream that counts the CRC, so a section must be written out before the next
 * one begins. Objects come before the object map because writing them fills m_objectMap with their
 * offsets.
 */
#include "fileio/dwg/writer/OdDwgFileWriter.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/host/OdDbReleaseCodes.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdError_WithId.h"
#include "database/core/scheme/OdDbDwgClassType.h"
#include "database/core/values/OdDbPreviewData.h"
#include "database/core/values/OdMeasurementIo.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "database/services/OdDbProxy.h"
#include "fileio/dwg/OdDwgFileStream.h"
#include "fileio/dwg/OdDwgWriterSignature.h"
#include "fileio/dwg/OdStreamWithCrc.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdStreamBuf.h"
#include "runtime/system/OdDbHostAppProgressMeter.h"

#include <array>

namespace {

OdRxObjectPtr newWriter() {
  return OdRxObjectImpl<OdDwgFileWriter>::createObject();
}

using Sentinel = std::array<OdUInt8, 16>;
// clang-format off
constexpr Sentinel kFileHeaderEnd = {0x95, 0xA0, 0x4E, 0x28, 0x99, 0x82, 0x1A, 0xE5,
                                     0x5E, 0x41, 0xE0, 0x5F, 0x9D, 0x3A, 0x4D, 0x00};
constexpr Sentinel kHeaderBegin = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                                   0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};
// The end marks are the bitwise complements of their begin marks: 0xCF here becomes 0x30 and 0x7B
// becomes 0x84.
constexpr Sentinel kHeaderEnd = {0x30, 0x84, 0xE0, 0xDC, 0x02, 0x21, 0xC7, 0x56,
                                 0xA0, 0x83, 0x97, 0x47, 0xB1, 0x92, 0xCC, 0xA0};
constexpr Sentinel kClassesBegin = {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5,
                                    0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};
constexpr Sentinel kClassesEnd = {0x72, 0x5E, 0x3B, 0x47, 0x3B, 0x56, 0x07, 0x3A,
                                  0x3F, 0x23, 0x0B, 0xA0, 0x18, 0x30, 0x49, 0x75};
constexpr Sentinel kImageBegin = {0x1F, 0x25, 0x6D, 0x07, 0xD4, 0x36, 0x28, 0x28,
                                  0x9D, 0x57, 0xCA, 0x3F, 0x9D, 0x44, 0x10, 0x2B};
constexpr Sentinel kImageEnd = {0xE0, 0xDA, 0x92, 0xF8, 0x2B, 0xC9, 0xD7, 0xD7,
                                0x62, 0xA8, 0x35, 0xC0, 0x62, 0xBB, 0xEF, 0xD4};
constexpr Sentinel kSecondHeaderBegin = {0xD4, 0x7B, 0x21, 0xCE, 0x28, 0x93, 0x9F, 0xBF,
                                         0x53, 0x24, 0x40, 0x09, 0x12, 0x3C, 0xAA, 0x01};
constexpr Sentinel kSecondHeaderEnd = {0x2B, 0x84, 0xDE, 0x31, 0xD7, 0x6C, 0x60, 0x40,
                                       0xAC, 0xDB, 0xBF, 0xF6, 0xED, 0xC3, 0x55, 0xFE};
// clang-format on

constexpr OdUInt16 kSectionCrcSeed = 0xC0C1;
// Bytes of entries one chunk of the object map may hold, without its size field and CRC. It must
// stay below the 2048 bytes writeObjectMap gives its buffer.
constexpr OdUInt32 kMapChunkLimit = 2032;
// The largest size that two 15-bit words of a modular short can carry (30 bits), so the size field
// of a record takes at most four bytes.
constexpr OdUInt32 kLargestRecord = 0x3FFFFFFF;
// 498 for entities and 499 for objects. Listed classes are numbered from 500 up, so a type of 498
// or more tells writeObject that an entity's proxy graphics may follow.
constexpr OdUInt16 kProxyEntityType = 0x1F2;
constexpr OdUInt16 kProxyObjectType = 0x1F3;
// The sum of the fields writeAuxHeader writes, from the 3 mark bytes to the 16 closing zeros. It
// has to be changed along with them, as it goes into the locator unmeasured.
constexpr OdUInt32 kAuxHeaderSize = 123;

void putSentinel(OdStreamBuf* stream, const Sentinel& sentinel) {
  stream->putBytes(sentinel.data(), OdUInt32(sentinel.size()));
}

// The modular short of a record size: 15-bit words, least significant first.
void putModularShort(OdStreamBuf* stream, OdUInt64 value) {
  // The top bit of a word says that another follows. 0x9000 gives the words 0x9000 (low 15 bits
  // 0x1000 with the flag) and 0x0001, in bytes 00 90 01 00. The test stands at the end so that 0
  // still writes one word.
  do {
    OdUInt16 word = OdUInt16(value & 0x7FFF);
    value >>= 15;
    if (value != 0)
      word |= 0x8000;
    const OdUInt8 bytes[2] = {OdUInt8(word), OdUInt8(word >> 8)};
    stream->putBytes(bytes, 2);
  } while (value != 0);
}

// Seven bits a byte, lowest first, with the top bit set while more follow: 300 gives AC 02.
// Returns the number of bytes; the output needs room for 10, which a full 64-bit value takes. Zero
// gives one byte.
OdUInt32 putUnsignedModularChar(OdUInt8* output, OdUInt64 value) {
  OdUInt32 count = 0;
  do {
    OdUInt8 byte = OdUInt8(value & 0x7F);
    value >>= 7;
    if (value != 0)
      byte |= 0x80;
    output[count++] = byte;
  } while (value != 0);
  return count;
}

// As the unsigned form, but the last byte holds six bits of value and the sign in 0x40. So 63 fits
// in one byte, while -64 needs two, C0 40, because its own bit 0x40 would be read as a sign. At
// most 10 bytes are written.
OdUInt32 putSignedModularChar(OdUInt8* output, OdInt64 value) {
  // Negating in unsigned arithmetic keeps the lowest 64-bit value defined, where negating it as
  // signed would overflow.
  OdUInt64 magnitude = value < 0 ? OdUInt64(0) - OdUInt64(value) : OdUInt64(value);
  OdUInt32 count = 0;
  while (magnitude >= 0x40) {
    output[count++] = OdUInt8(0x80 | (magnitude & 0x7F));
    magnitude >>= 7;
  }
  output[count++] = OdUInt8(magnitude | (value < 0 ? 0x40 : 0));
  return count;
}

// The Julian day and milliseconds of a date as two raw longs.
void putDate(OdDwgFileWriter& writer, const OdJulianDateTime& date) {
  writer.writeRawInt32(date.julianDay());
  writer.writeRawInt32(date.msecsPastMidnight());
}

// The handle-part size of a record (versions above 27): unsigned modular char.
void putHandleBits(OdStreamBuf* stream, OdUInt64 bits) {
  OdUInt8 bytes[10];
  stream->putBytes(bytes, putUnsignedModularChar(bytes, bits));
}

} // namespace

OD_RX_DEFINE_CLASS(OdDwgFileWriter, OdDwgFileController, newWriter)

OdUInt32 oddbEncodeObjectMapEntry(const std::pair<OdUInt64, OdUInt64>& previous,
                                  const std::pair<OdUInt64, OdUInt64>& current, OdUInt8* output) {
  // The handles must ascend, as the difference is written unsigned. Offsets follow the order of
  // writing instead and may go down. From (0x10, 1000) to (0x12, 900) the entry is 02 for the
  // handle and E4 40 for -100.
  const OdUInt32 handleBytes = putUnsignedModularChar(output, current.first - previous.first);
  const OdInt64 offsetDelta = OdInt64(current.second - previous.second);
  return handleBytes + putSignedModularChar(output + handleBytes, offsetDelta);
}

// Gives the class registered under the same name, or the class passed in when none is. An entry of
// that name that is no class raises an error instead of being replaced by the argument.
OdRxClass* oddbProxyClassOf(OdRxClass* objectClass) {
  const OdRxDictionaryPtr classes = odrxGetClassDictionary();
  const OdRxObjectPtr entry =
      classes.isNull() ? OdRxObjectPtr() : classes->getByKey(objectClass->name());
  if (entry.isNull())
    return objectClass;
  auto* registered = dynamic_cast<OdRxClass*>(entry.get());
  if (!registered)
    throw OdError_NotThatKindOfClass(entry->getRxClass(), OdRxClass::classDescriptor());
  return registered;
}

// True when no class of the name is registered, which includes the case of no class dictionary at
// all.
bool oddbClassIsZombie(const OdRxClass* objectClass) {
  const OdRxDictionaryPtr classes = odrxGetClassDictionary();
  return classes.isNull() || !classes->hasKey(objectClass->name());
}

// A proxy class record answers for itself whether it stands for an entity; other classes are
// judged by their descent from OdDbEntity.
OdUInt16 oddbClassItemId(const OdRxClass* objectClass) {
  if (const auto* record = dynamic_cast<const OdProxyClass*>(objectClass))
    return record->isEntity() ? kProxyEntityType : kProxyObjectType;
  return objectClass->isDerivedFrom(OdDbEntity::classDescriptor()) ? kProxyEntityType
                                                                   : kProxyObjectType;
}

OdSmartPtr<OdStreamWithCrc16> oddbCreateCrc16Stream(OdStreamBuf* stream) {
  return OdStreamWithCrc16::createObject(stream);
}

OdDwgFileWriter::OdDwgFileWriter()
    : m_pSplitStream(OdRxObjectImpl<OdDwgFileSplitStream>::createObject()) {}

OdDwgFileWriter::~OdDwgFileWriter() = default;

// ---------------------------------------------------------------------------------------------
// Output helpers

OdUInt64 OdDwgFileWriter::position() const {
  return stream()->tell();
}

// Locators hold 32 bits. A position beyond them stops the save with an error, since a shortened
// one would point to the wrong place in the file.
OdUInt32 OdDwgFileWriter::seekerOf(OdUInt64 position) const {
  if (position > 0xFFFFFFFFu)
    throw OdError(eOutOfRange);
  return OdUInt32(position);
}

// Puts the CRC counter in front of the current stream. setCrc and crc below work only while that
// counter is the current stream; with another one set, as during the measuring pass of
// writeDatabase, setCrc does nothing and crc gives 0.
void OdDwgFileWriter::wrapOutputInCrc() {
  m_pCrcStream = oddbCreateCrc16Stream(stream());
  setStream(m_pCrcStream.get());
}

void OdDwgFileWriter::setCrcStream(OdStreamWithCrc16* crcStream) {
  m_pCrcStream = crcStream;
}

void OdDwgFileWriter::setCrc(OdUInt16 crc) {
  if (m_pCrcStream.get() && stream() == m_pCrcStream.get())
    m_pCrcStream->setCrc(crc);
}

OdUInt16 OdDwgFileWriter::crc() const {
  if (m_pCrcStream.get() && stream() == m_pCrcStream.get())
    return m_pCrcStream->crc();
  return 0;
}

// Bytes are put one by one, lowest first, so the file does not depend on the byte order of the
// machine.
void OdDwgFileWriter::writeRawInt16(OdUInt16 value) {
  const OdUInt8 bytes[2] = {OdUInt8(value), OdUInt8(value >> 8)};
  stream()->putBytes(bytes, 2);
}

void OdDwgFileWriter::writeRawInt32(OdUInt32 value) {
  const OdUInt8 bytes[4] = {OdUInt8(value), OdUInt8(value >> 8), OdUInt8(value >> 16),
                            OdUInt8(value >> 24)};
  stream()->putBytes(bytes, 4);
}

// A count of 0 may come with a null pointer, as from the closing chunk of the object map, and then
// the stream is not called.
void OdDwgFileWriter::writeRawBytes(const void* bytes, OdUInt32 count) {
  if (count != 0)
    stream()->putBytes(bytes, count);
}

// Fills a field written earlier as a placeholder and returns to where writing stood. It is used in
// the preview, which stores no CRC; the sections that do store one set a fresh seed first.
void OdDwgFileWriter::patchInt32At(OdUInt64 at, OdUInt32 value) {
  OdStreamBuf* out = stream();
  const OdUInt64 end = out->tell();
  out->seek(OdInt64(at), OdDb::kSeekFromStart);
  writeRawInt32(value);
  out->seek(OdInt64(end), OdDb::kSeekFromStart);
}

// A size of 0 marks a record as absent. The counts in the headers and the locator loops share this
// test, so that a count agrees with the records after it.
bool OdDwgFileWriter::isRecordPresent(int recordNumber) const {
  return m_sections[recordNumber].size != 0;
}

// ---------------------------------------------------------------------------------------------
// Split streams

void OdDwgFileWriter::beginSplitStream(bool withHandleStream) {
  // Both buffers are shared by the sections and objects, so whatever the last user left in them is
  // lost here. With a handle stream the references go to a buffer of their own while the data is
  // written.
  m_workBuffer.clear();
  m_handleBuffer.clear();
  if (withHandleStream)
    m_pSplitStream->openWriteSplit(&m_workBuffer, &m_handleBuffer, this);
  else
    m_pSplitStream->openWrite(&m_workBuffer, this);
  // Clears the id of the object written before; writeObject sets the new one.
  m_pSplitStream->setObjectId(OdDbObjectId());
}

// Ends the writing into the buffers. Callers take m_workBuffer and its length only after this
// call.
void OdDwgFileWriter::endSplitStream() {
  m_pSplitStream->releaseBuffer();
}

OdDwgFileSplitStream* OdDwgFileWriter::splitStream() {
  return m_pSplitStream.get();
}

// ---------------------------------------------------------------------------------------------
// The file

void OdDwgFileWriter::listProxyClasses() {
  // Has to run before the classes section and the first object are written: a class added later
  // would be missing from the section that its objects' type numbers refer to.
  oddbListProxyClasses(database());
}

// Goes through the object map and lists the original class of each proxy that opens, so that the
// proxy can be filed under it. Without an object map or class dictionary nothing is done.
void oddbListProxyClasses(OdDbDatabase* db) {
  const OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(db);
  if (!dbImpl->m_pObjectMap || !dbImpl->m_pClassesDictionary)
    return;
  for (OdDbHandleTreeIterator it(*dbImpl->m_pObjectMap); !it.done(); it.next()) {
    const OdDbObjectId id(it.stub());
    if (id.isErased())
      continue;
    const OdDbObjectPtr object = id.openObjectOrNull();
    const OdProxyStuff* stuff = object.isNull() ? nullptr : oddbProxyStuff(object.get());
    OdRxClass* original = stuff ? stuff->originalClass() : nullptr;
    // Several proxies can share one class; the check keeps the entry, and with it the class
    // number, that is already there.
    if (original && !dbImpl->m_pClassesDictionary->hasKey(original->name()))
      oddbAddClass(db, original, /*moveToEnd=*/false);
  }
}

void OdDwgFileWriter::writeDatabase(OdDbDatabase* database) {
  startDbSaving(database);
  listProxyClasses();
  const OdDb::DwgVersion version = dwgVersion();
  wrapOutputInCrc();
  OdStreamBuf* file = stream();

  // Room for every record the header will carry: each size is 1 until its section is written.
  for (int record = kHeaderVars; record < kAuxHeader; ++record)
    m_sections[record] = Locator{0, 1};
  // The auxiliary header is written for releases after kAC1012 only; with size 0 its record is
  // left out of the counts and of the reserved room.
  m_sections[kAuxHeader] = Locator{0, version > OdDb::kAC1012 ? 1u : 0u};

  // The header is first written to a measuring stream to learn its length. A locator record takes
  // 9 bytes whatever it holds, so the provisional records give the final length: with six of them
  // 25 + 54 bytes, and 2 more for the CRC.
  OdStaticRxObject<OdMeasurementIo> measure;
  setStream(&measure);
  writeFileHeader();
  // Stands in for the CRC that follows the locators.
  writeRawInt16(0);
  setStream(file);
  oddwgPutZeros(file, measure.length());
  putSentinel(file, kFileHeaderEnd);

  if (version > OdDb::kAC1012)
    writeAuxHeader();
  writePreview(0);
  writeHeaderSection();
  writeClassesSection();
  // For this release the template goes before the objects. Its 4 bytes and the 508 zeros after it
  // fill the same 512 bytes that the other releases leave as zeros.
  if (version == OdDb::kAC1012) {
    writeTemplate();
    oddwgPutZeros(file, (128 - 1) * 4);
  } else {
    oddwgPutZeros(file, 128 * 4);
  }
  // The order matters: the map needs the offsets of the objects, the free-space section needs
  // where they start, and the second header needs the locators of the sections before it.
  writeObjects();
  writeObjectMap();
  writeObjFreeSpace();
  writeSecondHeader();
  if (version > OdDb::kAC1012)
    writeTemplate();

  // The addresses are known now, so the real header goes over the zeros. The CRC starts from 0 and
  // covers all bytes of the header up to the CRC itself.
  file->seek(0, OdDb::kSeekFromStart);
  setCrc(0);
  writeFileHeader();
  int present = 0;
  for (int record = 0; record < kSectionCount; ++record)
    present += isRecordPresent(record) ? 1 : 0;
  // The mask is picked by the number of locator records: five give 0x3CC4 and six give 0x8461. The
  // table ends at six, so another section would need another entry.
  static constexpr OdUInt16 kHeaderCrcMasks[7] = {0, 0, 0, 0xA598, 0x8101, 0x3CC4, 0x8461};
  writeRawInt16(OdUInt16(crc() ^ kHeaderCrcMasks[present]));
  // The header was written at the start of the file; the stream is put back to the end before the
  // save closes.
  file->seek(0, OdDb::kSeekFromEnd);
  endDbSaving();
}

// Writes 25 fixed bytes and the locator records. It runs twice in a save and must give the same
// length both times. In the first run the preview address is not yet set, which does no harm
// because only the length is used.
void OdDwgFileWriter::writeFileHeader() {
  OdDb::MaintReleaseVer maintenance = 0;
  const OdDb::DwgVersion version = dwgVersion(&maintenance);
  const OdAnsiString name = oddbDwgReleaseName(version);
  OdUInt8 head[25] = {};
  for (int i = 0; i < 6 && i < name.length(); ++i)
    head[i] = OdUInt8(name.chars()[i]);
  head[11] = OdUInt8(maintenance);
  head[12] = 1;
  for (int i = 0; i < 4; ++i)
    head[13 + i] = OdUInt8(m_imageSeeker >> (8 * i));
  head[17] = version > OdDb::kAC1014 ? 0x1F : 0;
  head[18] = version > OdDb::kAC1014 ? 0x08 : 0;
  const OdInt32 codePage = OdDbDatabaseImpl::getImpl(database())->m_header.m_DWGCODEPAGE;
  head[19] = OdUInt8(codePage);
  head[20] = OdUInt8(codePage >> 8);
  OdUInt32 count = 0;
  for (int record = 0; record < kSectionCount; ++record)
    count += isRecordPresent(record) ? 1 : 0;
  for (int i = 0; i < 4; ++i)
    head[21 + i] = OdUInt8(count >> (8 * i));
  writeRawBytes(head, sizeof head);
  writeLocatorRecords();
}

// Writes the number, address and size of the records present, 9 bytes for one. The address and
// size are raw longs, which keeps the length independent of their values.
void OdDwgFileWriter::writeLocatorRecords() {
  for (int record = 0; record < kSectionCount; ++record) {
    if (!isRecordPresent(record))
      continue;
    const OdUInt8 number = OdUInt8(record);
    writeRawBytes(&number, 1);
    writeRawInt32(m_sections[record].address);
    writeRawInt32(m_sections[record].size);
  }
}

// Besides writing, this changes the database: both save counters go up. A second call in the same
// save would count it twice.
void OdDwgFileWriter::writeAuxHeader() {
  OdDb::MaintReleaseVer maintenance = 0;
  const OdUInt16 version = OdUInt16(dwgVersion(&maintenance));
  const OdUInt16 release = OdUInt16(maintenance);
  OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(database());
  const OdDbHeaderBlock& header = dbImpl->m_header;
  const OdUInt64 start = position();

  // Every save counts.
  ++dbImpl->m_saveCount;
  ++dbImpl->m_saveCountSecond;
  const OdUInt32 saves = OdUInt32(dbImpl->m_saveCount);
  // The count is split over two 16-bit fields, the first holding up to 0x7FFF. At 40000 saves the
  // first part is 32767 and the second 7233; up to 32767 the second part is 0.
  const OdUInt32 savesHigh = saves > 0x7FFF ? saves - 0x7FFF : 0;
  const OdUInt16 savesPart2 = OdUInt16(savesHigh);
  const OdUInt16 savesPart1 = OdUInt16(saves - savesHigh);

  const OdUInt64 seed = OdUInt64(dbImpl->nextHandle());
  // A next handle of 0x7FFFFFFF or more does not go into this field and is written as 0xFFFFFFFF.
  // The second header carries the handle in full.
  const OdUInt32 handleSeed =
      (seed >> 32) != 0 || OdUInt32(seed) >= 0x7FFFFFFF ? 0xFFFFFFFFu : OdUInt32(seed);
  // The stamp stored in the database wins; the host is asked only when that is 0.
  OdInt32 stamp = dbImpl->m_educationalStamp;
  if (stamp == 0 && database()->appServices())
    stamp = database()->appServices()->educationalStamp();

  static constexpr OdUInt8 kMark[3] = {0xFF, 0x77, 0x01};
  writeRawBytes(kMark, 3);
  writeRawInt16(version);
  writeRawInt16(release);
  writeRawInt32(saves);
  writeRawInt32(0xFFFFFFFFu);
  writeRawInt16(savesPart1);
  writeRawInt16(savesPart2);
  writeRawInt32(0);
  for (int i = 0; i < 2; ++i) {
    writeRawInt16(version);
    writeRawInt16(release);
  }
  for (int i = 0; i < 2; ++i) {
    writeRawInt16(0x0005);
    writeRawInt16(0x0893);
  }
  writeRawInt16(0);
  writeRawInt16(1);
  for (int i = 0; i < 5; ++i)
    writeRawInt32(0);
  putDate(*this, header.m_TDUCREATE);
  putDate(*this, header.m_TDUUPDATE);
  writeRawInt32(handleSeed);
  writeRawInt32(OdUInt32(stamp));
  writeRawInt16(0);
  writeRawInt16(OdUInt16(savesPart1 - savesPart2));
  for (int i = 0; i < 3; ++i)
    writeRawInt32(0);
  writeRawInt32(saves);
  for (int i = 0; i < 4; ++i)
    writeRawInt32(0);
  m_sections[kAuxHeader] = Locator{seekerOf(start), kAuxHeaderSize};
}

// Writes the count of images, a directory with their codes, addresses and lengths, and then the
// image data. baseOffset is added to the addresses, for a stream whose start is not the start of
// the file; writeDatabase passes 0.
void OdDwgFileWriter::writePreview(OdUInt64 baseOffset) {
  OdStreamBuf* out = stream();
  m_imageSeeker = seekerOf(position() + baseOffset);
  putSentinel(out, kImageBegin);
  // The size is not known yet, so the field's place is kept and patched after the last image.
  const OdUInt64 sizeField = position();
  writeRawInt32(0xFFFFFFFFu);

  struct Entry {
    OdUInt8 code;
    const OdBinaryData* data;
    // Position of the directory field that will hold the image's address, not the address itself.
    OdUInt64 startField = 0;
  };
  Entry entries[4] = {};
  OdUInt8 count = 0;
  if (const OdDbPreviewData* preview = previewData()) {
    // Empty parts get no directory entry, and the rest keep this order. Without preview data the
    // count stays 0 and the section is still written.
    const Entry all[4] = {
        {1, &preview->m_header}, {2, &preview->m_bmp}, {3, &preview->m_wmf}, {6, &preview->m_png}};
    for (const Entry& entry : all) {
      if (!entry.data->isEmpty())
        entries[count++] = entry;
    }
  }
  writeRawBytes(&count, 1);
  for (OdUInt8 i = 0; i < count; ++i) {
    writeRawBytes(&entries[i].code, 1);
    entries[i].startField = position();
    writeRawInt32(0xFFFFFFFFu);
    writeRawInt32(entries[i].data->length());
  }
  for (OdUInt8 i = 0; i < count; ++i) {
    // The next image starts at the current position, so its address is patched in just before its
    // bytes are written.
    patchInt32At(entries[i].startField, seekerOf(position() + baseOffset));
    writeRawBytes(entries[i].data->asArrayPtr(), entries[i].data->length());
  }
  // The size leaves out its own 4 bytes and both sentinels. Without images only the count byte
  // remains, which gives 1.
  patchInt32At(sizeField, seekerOf(position() - sizeField - 4));
  putSentinel(out, kImageEnd);
}

// Builds the header variables in m_workBuffer and frames them with sentinels, length and CRC. The
// locator spans the frame from sentinel to sentinel, while the writer signature after it lies
// outside.
void OdDwgFileWriter::writeHeaderSection() {
  OdDb::MaintReleaseVer maintenance = 0;
  const OdDb::DwgVersion version = dwgVersion(&maintenance);
  OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(database());
  beginSplitStream(false);
  OdDwgFileSplitStream* filer = splitStream();
  dbImpl->writeDwgHeader(filer);
  // The fixed record follows the references: from 2007 on they have a part of their own.
  oddbWriteFixedFileRecord(filer->handleStream(), &dbImpl->m_dwgHeaderKept.m_fixedRecord);
  endSplitStream();

  OdStreamBuf* out = stream();
  const OdUInt64 start = position();
  putSentinel(out, kHeaderBegin);
  // The seed is set after the sentinel, so the CRC covers the length and the data but not the
  // mark. The other framed sections do the same.
  setCrc(kSectionCrcSeed);
  writeRawInt32(m_workBuffer.length());
  if (version > OdDb::kAC1021 && maintenance > 3)
    writeRawInt32(0);
  writeRawBytes(m_workBuffer.asArrayPtr(), m_workBuffer.length());
  // Kept in a variable because the bytes written next pass through the counter too, and the
  // signature needs the section's value.
  const OdUInt16 sectionCrc = crc();
  writeRawInt16(sectionCrc);
  putSentinel(out, kHeaderEnd);
  m_sections[kHeaderVars] = Locator{seekerOf(start), seekerOf(position() - start)};
  oddbWriteWriterSignature(out, sectionCrc);
}

// Frames the class records as writeHeaderSection does the variables. For releases after kAC1015
// eight zero bytes follow the end sentinel and count in the size of the locator.
void OdDwgFileWriter::writeClassesSection() {
  OdDb::MaintReleaseVer maintenance = 0;
  const OdDb::DwgVersion version = dwgVersion(&maintenance);
  beginSplitStream(false);
  writeClassRecords(splitStream());
  endSplitStream();

  OdStreamBuf* out = stream();
  const OdUInt64 start = position();
  putSentinel(out, kClassesBegin);
  setCrc(kSectionCrcSeed);
  writeRawInt32(m_workBuffer.length());
  if (version > OdDb::kAC1021 && maintenance > 3)
    writeRawInt32(0);
  writeRawBytes(m_workBuffer.asArrayPtr(), m_workBuffer.length());
  writeRawInt16(crc());
  putSentinel(out, kClassesEnd);
  if (version > OdDb::kAC1015) {
    writeRawInt32(0);
    writeRawInt32(0);
  }
  m_sections[kClasses] = Locator{seekerOf(start), seekerOf(position() - start)};
}

void OdDwgFileWriter::writeClassRecords(OdDwgFileSplitStream* filer) {
  const OdDb::DwgVersion version = dwgVersion();
  const OdRxDictionary* classes = OdDbDatabaseImpl::getImpl(database())->m_pClassesDictionary.get();
  OdUInt32 count = classes ? classes->entryCount() : 0;
  // The highest class number goes first, so empty entries at the end of the dictionary are
  // dropped. Three classes give 502, the number the last of them gets in the loop below.
  if (version > OdDb::kAC1015) {
    while (count > 0 && classes->getById(count - 1).isNull())
      --count;
    filer->writeInt16(OdInt16(OdUInt16(499 + count)));
    filer->writeUInt8(0);
    filer->writeUInt8(0);
    filer->writeBool(true);
  }
  // The number comes from the place in the dictionary: index 2 is class 502. An entry that holds
  // no class is skipped but still uses up its number, so the classes after it do not shift.
  for (OdUInt32 index = 0; index < count; ++index) {
    const OdRxObjectPtr entry = classes->getById(index);
    auto* stored = dynamic_cast<OdRxClass*>(entry.get());
    if (!stored)
      continue;
    OdRxClass* objectClass = oddbProxyClassOf(stored);
    OdUInt32 proxyFlags = objectClass->proxyFlags();
    // The bit 0x8000 is kept only for releases up to kAC1012.
    if (version > OdDb::kAC1012)
      proxyFlags &= ~0x8000u;
    filer->writeInt16(OdInt16(OdUInt16(500 + index)));
    filer->writeInt16(OdInt16(OdUInt16(proxyFlags)));
    filer->writeString(objectClass->applicationName());
    filer->writeString(objectClass->name());
    filer->writeString(objectClass->dxfClassName());
    filer->writeBool(oddbClassIsZombie(objectClass));
    filer->writeInt16(OdInt16(oddbClassItemId(objectClass)));
    if (version > OdDb::kAC1015) {
      OdInt32 maintVersion = 0;
      const OdInt32 classVersion = objectClass->classVersion(&maintVersion);
      filer->writeInt32(1);
      filer->writeInt32(classVersion);
      filer->writeInt32(maintVersion);
      filer->writeInt32(0);
      filer->writeInt32(0);
    }
  }
}

void OdDwgFileWriter::writeTemplate() {
  const OdUInt64 start = position();
  // The template's description, empty: a count of 0 bytes; from 2007 on, whose texts are wide, a
  // count of 1 character and the terminator.
  if (dwgVersion() >= OdDb::kAC1021) {
    writeRawInt16(1);
    writeRawInt16(0);
  } else {
    writeRawInt16(0);
  }
  writeRawInt16(OdUInt16(OdDbDatabaseImpl::getImpl(database())->m_header.m_MEASUREMENT));
  m_sections[kTemplate] = Locator{seekerOf(start), OdUInt32(position() - start)};
}

// ---------------------------------------------------------------------------------------------
// Objects

OdUInt16 OdDwgFileWriter::objectTypeNumber(const OdRxClass* objectClass) const {
  // A class without a fixed number goes by its class number. So do some with one, where the
  // release is too old for it: fixed number 78 is listed up to kAC1014 and used as it is from
  // kAC1015 on, while 82 is listed up to kAC1015. The proxy numbers 498 and 499 lie outside these
  // ranges.
  const OdDb::DwgVersion version = dwgVersion();
  const OdUInt16 fixed = oddbDwgClassType(objectClass);
  const bool listed = fixed == 0 || (version <= OdDb::kAC1014 && fixed >= 77 && fixed <= 497) ||
                      (version <= OdDb::kAC1015 && fixed >= 80 && fixed <= 497);
  return listed ? classNumber(objectClass) : fixed;
}

// Passes the header variables through the split stream without putting the bytes in the file; the
// next beginSplitStream drops them.
void OdDwgFileWriter::seedQueueFromHeader() {
  beginSplitStream(false);
  OdDbDatabaseImpl::getImpl(database())->writeDwgHeader(splitStream());
  endSplitStream();
}

void OdDwgFileWriter::writeObjects() {
  const OdDb::DwgVersion version = dwgVersion();
  OdStreamBuf* out = stream();
  // Taken before the leading long, so the address that the free-space section records includes it.
  m_objectsStart = position();
  if (version > OdDb::kAC1015)
    writeRawInt32(0x0DCA);
  OdDbTypedId next;
  // Runs until no id is left, so ids queued while objects are being written are served as well.
  while (popTypedId(next)) {
    const OdDbObjectId id = next.m_id;
    OdDbObjectPtr object;
    const OdResult opened = id.openObjectWithResult(object, OdDb::kForRead);
    // An id whose object a damaged file did not give (the read skipped it and said so) is left
    // out; its owner's reference to it is all that remains.
    if (opened == eObjectWasPermanentlyErased)
      continue;
    if (opened != eOk)
      throw OdError_WithId(opened, id);
    // An object with changes still open could be written half changed, so the save stops and names
    // it.
    if (object->isAnyModified())
      throw OdError_WithId(eWasOpenForWrite, id);
    // writeObject takes its object from this member. It is cleared on both ways out, so that no
    // pointer outlives the smart pointer of this turn.
    m_pObject = object.get();
    try {
      beginSplitStream(true);
      writeObject(splitStream());
      endSplitStream();
    } catch (...) {
      m_pObject = nullptr;
      throw;
    }
    m_pObject = nullptr;

    // The map points at the size field, where the record begins. The CRC is seeded here too and so
    // covers the size fields with the data.
    const OdUInt64 offset = position();
    const OdUInt64 handle = OdUInt64(id.getHandle());
    m_objectMap.emplace(handle, std::make_pair(handle, offset));
    setCrc(kSectionCrcSeed);
    if (m_workBuffer.length() > kLargestRecord)
      throw OdError(eOutOfMemory);
    putModularShort(out, m_workBuffer.length());
    // The bits from the start of the handles to the end of the record: 100 bytes with handles
    // starting at bit 700 give 100. This field is not part of the record size written before it.
    if (version > OdDb::kAC1021)
      putHandleBits(out, OdUInt64(m_workBuffer.length()) * 8 - splitStream()->handleStart());
    writeRawBytes(m_workBuffer.asArrayPtr(), m_workBuffer.length());
    writeRawInt16(crc());
  }
}

// The order of the fields is the file format and changes with the release. The size placeholder
// comes right after the type for releases above kAC1014 up to kAC1021 and after the graphics for
// older ones; later releases have none, as writeObjects puts the handle size in front of the
// record.
void OdDwgFileWriter::writeObject(OdDwgFileSplitStream* filer) {
  const OdDb::DwgVersion version = dwgVersion();
  OdDbObject* object = m_pObject;
  if (OdDbHostAppProgressMeter* progress = meter())
    progress->meterProgress();
  OdDbObjectImpl* impl = OdDbObjectImpl::getImpl(object);
  filer->setObjectId(object->objectId());
  // A proxy goes out in the form of the object it stands for where its data allows it.
  if (const OdProxyStuff* stuff = oddbProxyStuff(object))
    stuff->checkOwnForm(filer);
  const OdUInt16 type = objectTypeNumber(object->classForFiling(object->getRxClass()));
  filer->writeObjectType(type);
  if (version > OdDb::kAC1014 && version <= OdDb::kAC1021)
    filer->writeSizePlaceholder();
  filer->writeDbHandle(object->objectId().getHandle());
  // The extended data's application handles lie among the data.
  filer->setSplitHandles(false);
  impl->writeXDataDwg(filer);
  filer->setSplitHandles(true);

  if (impl->isEntity()) {
    auto* entityImpl = static_cast<OdDbEntityImpl*>(impl);
    // Below 498 the type is a fixed one, and a single false bit says that no graphics follow.
    if (type < kProxyEntityType) {
      filer->writeBool(false);
    } else {
      OdBinaryData graphics;
      const OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(database());
      OdUInt32 storedSize = 0;
      const OdUInt8* stored = entityImpl->graphicsData(storedSize);
      const bool fromDwg = dbImpl->m_readFlag == 0;
      const OdInt32 sourceVersion = dbImpl->m_loadedFileVersion;
      // Graphics kept from the file are used again if that file was a DWG of kAC1015 or older, or
      // no newer than the release written. Otherwise they are made anew: a kAC1024 source saved as
      // kAC1018 takes that way.
      if (stored && storedSize != 0 && fromDwg &&
          (sourceVersion <= OdDb::kAC1015 || sourceVersion <= version)) {
        graphics.resize(storedSize);
        std::copy(stored, stored + storedSize, graphics.begin());
      } else {
        entityImpl->writeProxyGraphics(OdDbEntity::cast(object).get(), graphics, version);
      }
      filer->writeBool(!graphics.isEmpty());
      // Empty graphics are told by the flag alone, with no length after it. Releases above kAC1021
      // take the length as a 64-bit value.
      if (!graphics.isEmpty()) {
        if (version > OdDb::kAC1021)
          filer->writeInt64(graphics.length());
        else
          filer->writeRawLong(graphics.length());
        filer->writeBytes(graphics.asArrayPtr(), graphics.length());
      }
    }
  }
  if (version <= OdDb::kAC1014)
    filer->writeSizePlaceholder();
  object->writeDwgFields(filer);
}

// Writes handles and offsets as differences, in ascending order of handles, split into chunks that
// can be decoded one by one.
void OdDwgFileWriter::writeObjectMap() {
  const OdUInt64 start = position();
  // A start entry of zeros sorts first and serves as the base of the differences. The loop begins
  // after it, so it is not written itself.
  m_objectMap.emplace(0, std::make_pair(0, 0));
  m_workBuffer.resize(2048);
  OdUInt32 used = 0;
  auto previous = m_objectMap.begin()->second;
  const auto first = previous;
  OdUInt8 entry[24];
  for (auto it = std::next(m_objectMap.begin()); it != m_objectMap.end(); ++it) {
    OdUInt32 length = oddbEncodeObjectMapEntry(previous, it->second, entry);
    if (used + length > kMapChunkLimit) {
      writeObjectMapChunk(m_workBuffer.asArrayPtr(), used);
      used = 0;
      // A new chunk starts again from zero, so the entry is encoded once more with its full handle
      // and offset. The result can be longer than the difference was, and its length has to be
      // taken anew.
      length = oddbEncodeObjectMapEntry(first, it->second, entry);
    }
    std::copy(entry, entry + length, m_workBuffer.asArrayPtr() + used);
    used += length;
    previous = it->second;
  }
  if (used != 0)
    writeObjectMapChunk(m_workBuffer.asArrayPtr(), used);
  // A chunk without entries, of size 2, marks the end of the map.
  writeObjectMapChunk(nullptr, 0);
  m_sections[kObjectMap] = Locator{seekerOf(start), seekerOf(position() - start)};
}

// The size counts its own two bytes but not the CRC. Size and CRC are written high byte first,
// unlike the other raw numbers: 2032 bytes of entries give 2034, in bytes 07 F2.
void OdDwgFileWriter::writeObjectMapChunk(const OdUInt8* data, OdUInt32 length) {
  setCrc(kSectionCrcSeed);
  const OdUInt32 size = length + 2;
  const OdUInt8 head[2] = {OdUInt8(size >> 8), OdUInt8(size)};
  writeRawBytes(head, 2);
  writeRawBytes(data, length);
  const OdUInt16 chunkCrc = crc();
  const OdUInt8 tail[2] = {OdUInt8(chunkCrc >> 8), OdUInt8(chunkCrc)};
  writeRawBytes(tail, 2);
}

// Up to kAC1021 the counts and values are 32-bit and the start of the objects is among them; later
// releases take 64-bit values and leave that address out. The count of 4 stands for the four pairs
// in kValues.
void OdDwgFileWriter::writeObjFreeSpace() {
  const OdDb::DwgVersion version = dwgVersion();
  OdDbDatabase* db = database();
  const OdUInt64 start = position();
  const OdJulianDateTime update = version <= OdDb::kAC1014
                                      ? OdDbDatabaseImpl::getImpl(db)->m_header.m_TDUUPDATE
                                      : db->getTDUPDATE();
  const OdInt64 objects = OdInt64(db->stubCount());
  static constexpr OdUInt32 kValues[8] = {0x32, 0, 0x64, 0, 0x200, 0, 0xFFFFFFFFu, 0};
  const OdUInt8 count = 4;
  if (version <= OdDb::kAC1021) {
    writeRawInt32(0);
    writeRawInt32(OdUInt32(objects));
    putDate(*this, update);
    writeRawInt32(seekerOf(m_objectsStart));
    writeRawBytes(&count, 1);
    for (OdUInt32 value : kValues)
      writeRawInt32(value);
  } else {
    const auto write64 = [this](OdUInt64 value) {
      writeRawInt32(OdUInt32(value));
      writeRawInt32(OdUInt32(value >> 32));
    };
    write64(0);
    write64(OdUInt64(objects));
    putDate(*this, update);
    writeRawBytes(&count, 1);
    for (OdUInt32 value : kValues)
      write64(value);
  }
  m_sections[kObjFreeSpace] = Locator{seekerOf(start), seekerOf(position() - start)};
}

// Holds the same records as the file header, but its numbers are bit-coded, so their width depends
// on their value. That is why writeSecondHeader has to settle the template's address in two steps.
void OdDwgFileWriter::writeSecondHeaderLocators(OdDwgStream* filer) {
  OdInt32 count = 0;
  for (int record = 0; record < kSectionCount; ++record)
    count += isRecordPresent(record) ? 1 : 0;
  filer->writeInt32(count);
  for (int record = 0; record < kSectionCount; ++record) {
    if (!isRecordPresent(record))
      continue;
    filer->writeRawChar(OdUInt8(record));
    filer->writeInt32(OdInt32(m_sections[record].address));
    filer->writeInt32(OdInt32(m_sections[record].size));
  }
}

// Writes the handle high byte first without leading zeros, after its byte count and the record
// number: 0x1F3 has count 2 and bytes 01 F3. Zeros further in are kept, and a null handle has
// count 0 and no bytes.
void OdDwgFileWriter::writeHandleRecord(OdDwgStream* filer, OdUInt8 recordNumber, OdUInt64 handle) {
  OdUInt8 bytes[8];
  OdUInt8 count = 0;
  for (int shift = 56; shift >= 0; shift -= 8) {
    const OdUInt8 byte = OdUInt8(handle >> shift);
    if (count == 0 && byte == 0)
      continue;
    bytes[count++] = byte;
  }
  filer->writeRawChar(count);
  filer->writeRawChar(recordNumber);
  for (OdUInt8 i = 0; i < count; ++i)
    filer->writeRawChar(bytes[i]);
}

void OdDwgFileWriter::writeSecondHeader() {
  OdDb::MaintReleaseVer maintenance = 0;
  const OdDb::DwgVersion version = dwgVersion(&maintenance);
  OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(database());
  const OdUInt64 start = position();
  const OdAnsiString name = oddbDwgReleaseName(version);
  // The place in this array is the record number written with the handle, so the order must not
  // change.
  const OdUInt64 handles[14] = {OdUInt64(dbImpl->nextHandle()),
                                OdUInt64(dbImpl->m_blockTableId.getHandle()),
                                OdUInt64(dbImpl->m_layerTableId.getHandle()),
                                OdUInt64(dbImpl->m_textStyleTableId.getHandle()),
                                OdUInt64(dbImpl->m_linetypeTableId.getHandle()),
                                OdUInt64(dbImpl->m_viewTableId.getHandle()),
                                OdUInt64(dbImpl->m_ucsTableId.getHandle()),
                                OdUInt64(dbImpl->m_viewportTableId.getHandle()),
                                OdUInt64(dbImpl->m_regAppTableId.getHandle()),
                                OdUInt64(dbImpl->m_dimStyleTableId.getHandle()),
                                OdUInt64(dbImpl->m_vxTableId.getHandle()),
                                OdUInt64(dbImpl->m_namedObjectsDictionaryId.getHandle()),
                                OdUInt64(dbImpl->m_mlineStyleDictionaryId.getHandle()),
                                OdUInt64(dbImpl->m_groupDictionaryId.getHandle())};
  // Builds the content afresh from the current m_sections, which lets it run once to measure and
  // once more with the final locator.
  const auto body = [&](OdBinaryData& bytes) {
    const OdSmartPtr<OdDwgStream> filer = OdRxObjectImpl<OdDwgStream>::createObject();
    bytes.clear();
    filer->openForWrite(&bytes);
    filer->writeInt32(OdInt32(seekerOf(start)));
    for (int i = 0; i < 6; ++i)
      filer->writeRawChar(i < name.length() ? OdUInt8(name.chars()[i]) : 0);
    for (int i = 0; i < 5; ++i)
      filer->writeRawChar(0);
    filer->writeRawChar(OdUInt8(maintenance));
    filer->writeRawChar(1);
    filer->writeInt16(0x0617);
    filer->writeRawShort(OdUInt16(dbImpl->m_header.m_DWGCODEPAGE));
    writeSecondHeaderLocators(filer.get());
    filer->writeInt16(14);
    for (OdUInt8 record = 0; record < 14; ++record)
      writeHandleRecord(filer.get(), record, handles[record]);
    filer->releaseBuffer();
  };
  // The size field counts itself and the CRC, 6 bytes in all, and for later releases also the 8
  // zero bytes after the CRC.
  const OdUInt32 tail = version == OdDb::kAC1012 ? 6 : 14;
  if (version > OdDb::kAC1012) {
    // The template follows this header: its locator is known before the header is written, and
    // a seeker of 256 or more keeps the width of its BL whatever its value.
    m_sections[kTemplate] = Locator{0xFFFFFFFFu, 4};
    body(m_workBuffer);
    // Sentinel, size field, content, CRC, zeros and end sentinel: 46 bytes around the content.
    // With 200 bytes of content the template starts 246 bytes after this header does.
    const OdUInt64 total = 16 + 4 + m_workBuffer.length() + 2 + 8 + 16;
    m_sections[kTemplate] = Locator{seekerOf(start + total), 4};
  }
  // For kAC1012 this is the only run, since its template was written before the objects and has
  // its real locator already.
  body(m_workBuffer);

  OdStreamBuf* out = stream();
  putSentinel(out, kSecondHeaderBegin);
  setCrc(kSectionCrcSeed);
  writeRawInt32(m_workBuffer.length() + tail);
  writeRawBytes(m_workBuffer.asArrayPtr(), m_workBuffer.length());
  writeRawInt16(crc());
  if (version > OdDb::kAC1012) {
    writeRawInt32(0);
    writeRawInt32(0);
  }
  putSentinel(out, kSecondHeaderEnd);
}
