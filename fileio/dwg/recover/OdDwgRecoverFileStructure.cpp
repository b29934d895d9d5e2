// The file structure of a damaged R13-R2000 file: file header and section locators, ObjFreeSpace,
// second file header, classes, object map, header variables, template, preview and the section
// of locator record 5. Each section is looked for at up to three places; a check that fails is a
// finding and the step is left with what was read.

#include "fileio/dwg/recover/OdDwgRecover.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/dictionary/OdDbDictionaryWithDefault.h"
#include "database/core/host/OdDbReleaseCodes.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/services/OdDbSmallObjects.h"
#include "fileio/dwg/OdDwgFileStream.h"
#include "fileio/dwg/OdStreamWithCrc.h"
#include "fileio/dwg/internal/OdDwgLittleEndian.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/streams/OdStreamBuf.h"

#include <array>

namespace {

// The start sentinels of the sections a recover searches the file for.
constexpr OdUInt8 kHeaderSentinel[16] = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                                         0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};
constexpr OdUInt8 kClassesSentinel[16] = {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5,
                                          0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};
constexpr OdUInt8 kSecondHeaderSentinel[16] = {0xD4, 0x7B, 0x21, 0xCE, 0x28, 0x93, 0x9F, 0xBF,
                                               0x53, 0x24, 0x40, 0x09, 0x12, 0x3C, 0xAA, 0x01};

// The CRC seed of the file header by the number of its locator records.
OdUInt16 locatorSeed(OdUInt32 count) {
  switch (count) {
  case 3:
    return 0xA598;
  case 4:
    return 0x8101;
  case 5:
    return 0x3CC4;
  case 6:
    return 0x8461;
  // A count outside 3 to 6 gives 0, and XOR with 0 leaves the running CRC as it is.
  default:
    return 0;
  }
}

// Reads the bytes and throws them away instead of seeking, so they pass through the stream and its
// running CRC like other reads. It takes at most 64 bytes at a time: 130 bytes go as 64, 64 and 2.
void skipBytes(OdStreamBuf* stream, OdUInt32 count) {
  std::array<OdUInt8, 64> bytes{};
  while (count > 0) {
    const OdUInt32 chunk = count < bytes.size() ? count : OdUInt32(bytes.size());
    stream->getBytes(bytes.data(), chunk);
    count -= chunk;
  }
}

void skipLongs(OdStreamBuf* stream, int count) {
  skipBytes(stream, OdUInt32(4 * count));
}

// Bytes between the position and the end of the stream.
OdUInt64 bytesLeft(OdStreamBuf* stream) {
  // A position at or past the end gives 0, so the unsigned subtraction cannot wrap to a huge count
  // that would defeat the callers' checks.
  const OdUInt64 position = stream->tell();
  const OdUInt64 length = stream->length();
  return position < length ? length - position : 0;
}

} // namespace

// Reads the first 21 bytes in one go and takes the fields from their fixed offsets. It leaves the
// stream at byte 21, where readFileLocators goes on with the record count, so nothing may move the
// stream between the two calls. Nothing is caught here: an error goes up to the caller of
// recoverFileStructure.
void OdDwgRecover::readFileHeaderFields() {
  OdStreamBuf* file = stream();
  file->seek(0, OdDb::kSeekFromStart);
  // The CRC started here runs on through the locator records and is checked at the end of
  // readFileLocators; setting it again in between would break that check.
  m_pCrc->setCrc(0);
  std::array<OdUInt8, 21> head{};
  file->getBytes(head.data(), OdUInt32(head.size()));
  const OdUInt8 maintenance = head[11];
  // The version stays as it was and only the maintenance number is new. It must be set before the
  // second header is read, because the padding there depends on it.
  setDwgVersion(dwgVersion(), maintenance);
  m_imageAddress = static_cast<OdInt32>(OdDwgLE::getUInt32(head.data() + 13));
  OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(database());
  dbImpl->m_version = dwgVersion();
  dbImpl->m_maintenanceVersion = maintenance;
  dbImpl->m_loadedFileVersion = dwgVersion();
  dbImpl->m_loadedFileMaintenance = maintenance;
  dbImpl->m_fileHeaderBytes[0] = head[17];
  dbImpl->m_fileHeaderBytes[1] = head[18];
  dbImpl->m_header.m_DWGCODEPAGE = static_cast<OdInt16>(OdDwgLE::getUInt16(head.data() + 19));
}

// Fills m_sections from the records that follow the fixed header. An error ends the reading but
// keeps the locators stored so far, and the later steps go on with those.
void OdDwgRecover::readFileLocators() {
  try {
    OdStreamBuf* file = stream();
    const OdUInt32 count = OdDwgLE::readUInt32(*file);
    // Each record takes 9 bytes: a count the file cannot hold sizes nothing.
    if (count > bytesLeft(file) / 9)
      throw OdError(eDwgFileNeedsRecovery);
    for (OdUInt32 i = 0; i < count; ++i) {
      const OdUInt8 number = file->getByte();
      const OdUInt32 address = OdDwgLE::readUInt32(*file);
      const OdUInt32 size = OdDwgLE::readUInt32(*file);
      // A number out of range is dropped after its 9 bytes are read, which keeps the next record
      // aligned. If a number occurs twice, the later record wins.
      if (number < kSectionCount)
        m_sections[number] = Locator{address, size};
    }
    // The seed depends on the record count, so it is mixed in after the records and before the
    // stored CRC is read. With 3 records the running value is XORed with 0xA598.
    m_pCrc->setCrc(static_cast<OdUInt16>(m_pCrc->crc() ^ locatorSeed(count)));
    const struct {
      SectionNumber number;
      OdResult finding;
    } required[] = {{kHeaderVars, eHeaderSectionLocator},
                    {kClasses, eClassesSectionLocator},
                    {kObjectMap, eObjectMapSectionLocator}};
    // Address 0 stands for a missing locator. It is only reported here: the header variables and
    // classes can still be found through the second header or their sentinel, and the object map
    // through the second header or a rebuild.
    for (const auto& section : required) {
      if (m_sections[section.number].address == 0)
        reportError(message(section.finding), message(eSkip));
    }
    // The stored CRC is read through the same stream, so it has gone into the running value by the
    // time checkCrc looks at it.
    OdDwgLE::readUInt16(*file);
    checkCrc(this, message(eSections));
  } catch (const OdError&) {
    reportError(message(eSectionLocatorRecords), message(eSkip));
  }
}

// Returns the position just past the section, which recoverSecondHeader tries first, or 0 when the
// section is missing or unreadable. For example, a count of 4 gives 20 + 1 + 32 = 53 bytes, so a
// section at 0x1000 ends at 0x1035.
OdUInt64 OdDwgRecover::recoverObjFreeSpace() {
  const Locator& freeSpace = m_sections[kObjFreeSpace];
  if (freeSpace.address == 0)
    return 0;
  const OdString name = message(eObjFreeSpaceSection);
  try {
    if (!seekToSection(this, freeSpace.address, name))
      return 0;
    OdStreamBuf* file = stream();
    // Two longs, a date and time, one long kept by no one, then pairs of longs.
    skipLongs(file, 5);
    const OdUInt8 count = file->getByte();
    if (OdUInt64(count) * 8 > bytesLeft(file))
      throw OdError(eDwgFileNeedsRecovery);
    skipLongs(file, 2 * count);
    const OdUInt64 reached = file->tell();
    // A mismatch with the locator is reported, but the position reached is still returned. The
    // second header search tries the locator's own end as its next place.
    if (reached != OdUInt64(freeSpace.address) + freeSpace.size)
      reportError(message(eObjFreeSpaceDataDoesNotMatchSectionLocatorOb), message(eSkip));
    return reached;
  } catch (const OdError&) {
    reportError(name, message(eSkip));
    return 0;
  }
}

// Tries the end reached by reading ObjFreeSpace, then the end its locator gives, then a search for
// the sentinel. A place is accepted when readSecondHeader returns without throwing; an exception
// is reported and leads to the next place.
void OdDwgRecover::recoverSecondHeader(OdUInt64 address) {
  const auto attempt = [&](OdUInt64 at, OdResult finding) {
    try {
      readSecondHeader(at);
      return true;
    } catch (const OdError&) {
      reportError(message(finding), message(eSkip));
      return false;
    }
  };
  if (address != 0 && attempt(address, eSecondHeaderAfterObjFreeSpaceData))
    return;
  const Locator& freeSpace = m_sections[kObjFreeSpace];
  const OdUInt32 end = freeSpace.address + freeSpace.size;
  // Passed over when the locator is empty, or when it ends where the first attempt has already
  // failed.
  if (end != 0 && end != address && attempt(end, eSecondHeaderByAddressFromFileHeaderObjFreeSp))
    return;
  try {
    const OdUInt64 found = findInFile(this, kSecondHeaderSentinel, sizeof kSecondHeaderSentinel);
    if (found != 0)
      readSecondHeader(found);
  } catch (const OdError&) {
    reportError(message(eStartSentinelOfSecondHeaderNotFound), message(eSkip));
  }
}

// Reads the copy of the section locators into m_secondHeader, where seekToSectionPlaces and
// recoverObjectMap look when the first header's address does not serve. It throws on damage so
// that the caller can go on to another place.
void OdDwgRecover::readSecondHeader(OdUInt64 address) {
  if (!seekToSection(this, address, message(eStartSentinelOfSecondHeaderNotFound)))
    throw OdError(eInvalidInput);
  OdStreamBuf* file = stream();
  const OdUInt64 start = file->tell();
  skipBytes(file, 16);
  // Set after the start sentinel is skipped, so the CRC covers the size field and the data but not
  // the sentinel.
  m_pCrc->setCrc(0xC0C1);
  OdDb::MaintReleaseVer maintenance = 0;
  const OdDb::DwgVersion version = dwgVersion(&maintenance);
  const OdInt64 padding =
      version >= OdDb::kAC1014 || (version == OdDb::kAC1013 && maintenance >= 6) ? 8 : 0;
  // The stored size counts its own 4 bytes, the 2-byte CRC and any padding, which are taken off to
  // leave the data. With padding, 200 gives 200 - 8 - 6 = 186. The arithmetic is signed and 64
  // bits wide so that a stored 10 gives -4 and is caught below instead of wrapping.
  const OdInt64 size = OdInt64(OdDwgLE::readUInt32(*file)) - padding - 6;
  // A stored size too small for its own fields is damage, never a length.
  if (size <= 0)
    throw OdError(eInvalidInput);
  // Data that would take up all the remaining bytes leaves no room for the CRC, so no locators are
  // taken from it.
  if (OdUInt64(size) >= bytesLeft(file))
    return;
  readSectionBytes(size);
  OdDwgLE::readUInt16(*file);
  checkCrc(this, message(eSecondHeader));

  const OdSmartPtr<OdDwgFileStream> bits = OdRxObjectImpl<OdDwgFileStream>::createObject();
  bits->openBuffer(&m_sectionBuffer, this);
  const OdUInt32 stored = static_cast<OdUInt32>(bits->readInt32());
  // The data begins with the section's own file address. A copy that names another place is not
  // used, and a start beyond 32 bits cannot match the stored field.
  if ((start >> 32) != 0 || stored != OdUInt32(start))
    return;
  // These values are not kept; they are read to bring the bit position to the locator records.
  for (int i = 0; i < 6 + 5 + 2; ++i)
    bits->readRawChar();
  bits->readInt16();
  bits->readRawShort();
  readSecondHeaderLocators(bits.get());
  // The locators are already in m_secondHeader at this point and stay there even if a handle
  // record below throws. A record takes at least its two raw bytes, hence the 16 bits.
  const OdUInt32 handles = bits->checkedCount(bits->readInt16(), 16);
  for (OdUInt32 i = 0; i < handles; ++i) {
    const OdUInt8 count = bits->readRawChar();
    bits->readRawChar();
    // A handle is 64 bits wide, so more than 8 bytes for one means damage.
    if (count > 8)
      throw OdError(eDwgFileNeedsRecovery);
    for (OdUInt8 k = 0; k < count; ++k)
      bits->readRawChar();
  }
  m_sectionBuffer.clear();
  if (padding != 0)
    skipBytes(file, OdUInt32(padding));
  skipBytes(file, 16);
}

void OdDwgRecover::readSecondHeaderLocators(OdDwgFileStream* bits) {
  // Each record holds a byte and two bit-longs of at least two bits.
  const OdUInt32 count = bits->checkedCount(bits->readInt32(), 12);
  for (OdUInt32 i = 0; i < count; ++i) {
    const OdUInt8 number = bits->readRawChar();
    const auto address = static_cast<OdUInt32>(bits->readInt32());
    const auto size = static_cast<OdUInt32>(bits->readInt32());
    // A record with an unknown number is still read in full, since the next one starts at the bit
    // where it ends.
    if (number < kSectionCount)
      m_secondHeader[number] = Locator{address, size};
  }
}

// Leaves the stream at the start of the section, trying the first header's address, then the
// second header's, then a search for the sentinel. It throws when all three fail, so callers need
// a handler. recoverSecondHeader has to run first for the second place to be of use.
void OdDwgRecover::seekToSectionPlaces(SectionNumber number, const OdUInt8* sentinel,
                                       const OdString& name) {
  for (const OdUInt64 place :
       {OdUInt64(m_sections[number].address), OdUInt64(m_secondHeader[number].address)}) {
    if (place != 0 && seekToSection(this, place, name))
      return;
  }
  const OdUInt64 place = findInFile(this, sentinel, 16);
  if (place != 0 && seekToSection(this, place, name))
    return;
  reportError(message(eUnableToRecoverAddressOfSection, name), message(eFailed));
  throw OdError(eRecoveryFailed);
}

// Looks the class up by name and adds it only when it is absent, so repeated calls do no harm. A
// null class is ignored.
void OdDwgRecover::ensureClass(OdRxClass* objectClass) {
  if (!objectClass)
    return;
  const OdRxDictionary* classes = OdDbDatabaseImpl::getImpl(database())->m_pClassesDictionary.get();
  if (classes && classes->idOf(objectClass->name()) != OdRxDictionary::kNoId)
    return;
  reportError(message(eClassIsMissing, objectClass->name()), message(eAddClass));
  oddbAddClass(database(), objectClass, false);
}

// The caller owns current so that, when reading throws in the middle of a record, recoverClasses
// still has the names read up to then. m_classesWhole stays false until the last record is read,
// and checkClasses relies on it to tell a damaged list.
void OdDwgRecover::readClassRecords(ClassRecord& current) {
  OdStreamBuf* file = stream();
  m_classRecords.clear();
  m_classesWhole = false;
  skipBytes(file, 16);
  const OdUInt32 size = OdDwgLE::readUInt32(*file);
  // An empty section leaves no records and m_classesWhole false, so checkClasses treats the list
  // as damaged.
  if (size == 0)
    return;
  readSectionBytes(size);
  // The CRC of the size and the data follows them.
  OdUInt8 sizeField[4] = {};
  // The CRC is worked out here over bytes in memory, so the size is turned back into its
  // little-endian file form: 0x1234 becomes 34 12 00 00.
  for (int i = 0; i < 4; ++i)
    sizeField[i] = OdUInt8(size >> (8 * i));
  const OdUInt16 crc =
      oddwgCrc16(oddwgCrc16(0xC0C1, sizeField, 4), m_sectionBuffer.asArrayPtr(), size);
  // A mismatch does not stop the reading. The records are still taken, and only m_classesWhole
  // records that they are in doubt.
  const bool crcMatches = OdDwgLE::readUInt16(*file) == crc;
  const OdSmartPtr<OdDwgFileStream> records = OdRxObjectImpl<OdDwgFileStream>::createObject();
  records->openBuffer(&m_sectionBuffer, this);
  records->setEndBit(size * 8);
  // Up to 8 bits at the end may be filler and start no record. With 100 bytes of data the end bit
  // is 800, and a record starts only below bit 792.
  while (records->position() + 8 < records->endBit()) {
    // Emptied first, so that a failure in this record cannot pass off the names of the one before
    // it as its own.
    current = ClassRecord();
    const OdInt16 number = records->readInt16();
    current.proxyFlags = records->readUInt16();
    current.appName = records->readString();
    current.className = records->readString();
    current.dxfName = records->readString();
    const bool wasProxy = records->readBool();
    const OdUInt16 itemClassId = records->readUInt16();
    addClassRecord(number, current.appName, current.className, current.dxfName, current.proxyFlags,
                   wasProxy, itemClassId == 0x1F2);
    OdDwgClassEntry entry;
    entry.number = number;
    entry.proxyFlags = current.proxyFlags;
    entry.appName = current.appName;
    entry.className = current.className;
    entry.dxfName = current.dxfName;
    entry.wasProxy = wasProxy;
    entry.isEntity = itemClassId == 0x1F2;
    m_classRecords.push_back(entry);
  }
  // All records are complete, so recoverClasses must find no half-read one to keep.
  current = ClassRecord();
  m_sectionBuffer.clear();
  m_classesWhole = crcMatches;
}

// Compares the class list with the object records the map leads to and replaces the list if they
// disagree. It needs the results of both recoverClasses and recoverObjectMap. After a change the
// entries' classes are cleared and have to be resolved again before use.
void OdDwgRecover::checkClasses() {
  OdDbDatabase* db = database();
  std::vector<std::pair<OdUInt64, OdUInt64>> records;
  for (const ObjectMapEntry& entry : m_entries) {
    if (!entry.error && !entry.id.isNull())
      records.emplace_back(OdUInt64(entry.id.getHandle()), entry.offset);
  }
  OdDwgClassListRebuild check(
      *this,
      [this](OdUInt64 offset, OdBinaryData& bytes, OdDbFilerController* reader) {
        OdSmartPtr<OdDwgFileSplitStream> record;
        OdStreamBuf* file = stream();
        // The empty pointer returned here and below stands for an offset with no whole record, so
        // one bad entry does not end the check.
        if ((offset >> 32) != 0 || offset >= objectsEnd())
          return record;
        file->seek(static_cast<OdInt64>(offset), OdDb::kSeekFromStart);
        const OdUInt32 size = readRecordSize(file);
        if (size == 0 || size > file->length() - file->tell())
          return record;
        bytes.resize(size);
        file->getBytes(bytes.asArrayPtr(), size);
        record = OdRxObjectImpl<OdDwgFileSplitStream>::createObject();
        record->setSplitHandles(true);
        record->openBuffer(&bytes, reader);
        return record;
      },
      false);
  // A damaged list may have lost its last records or misread a number, so its highest number is
  // not passed on.
  if (m_classesWhole)
    check.setHighestNumber(highestNumberOf(m_classRecords));
  check.gather(records);
  check.run(m_classRecords, m_classesWhole);
  if (!check.changed())
    return;
  useClassList(check.entries());
  // The classes a damaged list was given for the records of the standard dictionaries stay.
  if (!m_classesWhole && dwgVersion() >= OdDb::kAC1500) {
    for (OdRxClass* standard :
         {OdDbDictionaryWithDefault::classDescriptor(), OdDbPlaceHolder::classDescriptor(),
          OdDbLayout::classDescriptor()}) {
      if (standard && OdDbDatabaseImpl::getImpl(db)->m_pClassesDictionary->idOf(standard->name()) ==
                          OdRxDictionary::kNoId)
        oddbAddClass(db, standard, false);
    }
  }
  // The entries take their classes from the list now used.
  for (ObjectMapEntry& entry : m_entries)
    entry.objectClass = nullptr;
  reportError(message(eFileSectionHasInvalidData, OdString(u"AcDb:Classes")), message(eReconstruct),
              OdString(m_classesWhole ? u"the class records do not match the objects; "
                                      : u"the section is damaged; ") +
                  check.detail());
}

void OdDwgRecover::recoverClasses() {
  ClassRecord current;
  try {
    const OdString name = message(eClasses);
    seekToSectionPlaces(kClasses, kClassesSentinel, name);
    readClassRecords(current);
  } catch (const OdError&) {
    reportError(message(eClassesList), message(eSkip));
    // The exception skipped the clearing at the end of readClassRecords, and the buffer is shared
    // with the header variables step.
    m_sectionBuffer.clear();
    if (!current.appName.isEmpty() && !current.className.isEmpty()) {
      // The record being read when the data gave out is kept by its names.
      OdString dxfName = current.dxfName;
      // Without a DXF name the class name serves, less its first four characters: AcDbSample gives
      // Sample. The length test keeps the result from being empty.
      if (dxfName.isEmpty() && current.className.length() > 4)
        dxfName = current.className.midPart(4);
      // The record's number is local to readClassRecords and is gone by now, so -1 is passed in
      // its place.
      addClassRecord(-1, current.appName, current.className, dxfName, current.proxyFlags, false,
                     false);
    }
    if (dwgVersion() >= OdDb::kAC1500) {
      ensureClass(OdDbDictionaryWithDefault::classDescriptor());
      ensureClass(OdDbPlaceHolder::classDescriptor());
      ensureClass(OdDbLayout::classDescriptor());
    }
  }
}

// Runs after recoverObjectMap because the stored handle seed is compared with the handle tree that
// step has filled. An error is reported and ends only this step.
void OdDwgRecover::recoverHeaderVariables() {
  const OdString name = message(eHeader);
  try {
    seekToSectionPlaces(kHeaderVars, kHeaderSentinel, name);
    OdStreamBuf* file = stream();
    skipBytes(file, 16);
    m_pCrc->setCrc(0xC0C1);
    const OdUInt32 size = OdDwgLE::readUInt32(*file);
    readSectionBytes(size);
    OdDwgLE::readUInt16(*file);
    checkCrc(this, name);

    OdDbDatabase* db = database();
    OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(db);
    const OdSmartPtr<OdDwgFileStream> header = OdRxObjectImpl<OdDwgFileStream>::createObject();
    header->openBuffer(&m_sectionBuffer, this);
    header->readObjectStreams();
    dbImpl->readDwgHeader(header.get(), dwgVersion() <= OdDb::kAC1014 ? m_arrowNames : nullptr);
    oddbReadFixedFileRecord(header.get());
    m_sectionBuffer.clear();
    const OdDbHandle next = dbImpl->objectMap() ? dbImpl->objectMap()->handleSeed() : OdDbHandle();
    // A stored seed of 0x2F with 0x35 as the next free handle is reported; equal values are
    // accepted. Without a handle tree, next is the null handle and nothing is reported.
    if (OdUInt64(dbImpl->m_handseed) < OdUInt64(next))
      reportError(message(eDatabaseHandseedIsLessThanNextAvailableHandl,
                          dbImpl->m_handseed.toHexString(), next.toHexString()),
                  OdString());
  } catch (const OdError&) {
    m_sectionBuffer.clear();
    reportError(message(eDatabaseHeaderHasErrors), message(eSkip));
  }
}

// Keeps only the measurement value, which follows a text of the given length. With a length of 12
// it lies 14 bytes past the section's address.
void OdDwgRecover::recoverTemplate() {
  const Locator& templ = m_sections[kTemplate];
  if (templ.address == 0 || templ.size == 0)
    return;
  const OdString name = message(eTemplateSection);
  try {
    if (!seekToSection(this, templ.address, name))
      return;
    OdStreamBuf* file = stream();
    const OdUInt16 length = OdDwgLE::readUInt16(*file);
    if (length != 0)
      file->seek(length, OdDb::kSeekFromCurrent);
    const OdUInt16 measurement = OdDwgLE::readUInt16(*file);
    OdDbDatabaseImpl::getImpl(database())->m_header.m_MEASUREMENT =
        static_cast<OdInt16>(measurement);
  } catch (const OdError&) {
    reportError(name, message(eSkip));
  }
}

// Reads through the 115 bytes of the section so that a read error in them becomes a finding.
void OdDwgRecover::recoverSectionFive() {
  const Locator& fifth = m_sections[kAuxHeader];
  if (fifth.address == 0)
    return;
  const OdString name = message(eUnknownSection);
  try {
    if (!seekToSection(this, fifth.address, name))
      return;
    OdStreamBuf* file = stream();
    // Three bytes, two shorts, a long (its meaning unsettled), three longs, six shorts, five
    // longs, two dates with times and 44 bytes; none of it is kept.
    skipBytes(file, 3 + 2 * 2 + 4 + 3 * 4 + 6 * 2 + 5 * 4 + 2 * 8 + 44);
  } catch (const OdError&) {
    reportError(name, message(eSkip));
  }
}

// The order matters: the end of ObjFreeSpace leads to the second header, whose locators are the
// fallback for classes, object map and header variables. Classes come before the map because its
// entries are matched to classes by type number, and the map before the header variables because
// of the handle seed.
void OdDwgRecover::recoverFileStructure() {
  // Step 1: an error here ends the recover.
  readFileHeaderFields();
  readFileLocators();
  const OdUInt64 freeSpaceEnd = recoverObjFreeSpace();
  recoverSecondHeader(freeSpaceEnd);
  recoverClasses();
  recoverObjectMap();
  recoverHeaderVariables();
  recoverTemplate();
  OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(database());
  // The preview is read only when the flag asks for it, and damage there does not stop the steps
  // after it.
  if (dbImpl->m_flags & OdDbDatabaseImpl::kReadPreview) {
    try {
      readPreviewImage(&dbImpl->m_previewData);
    } catch (const OdError&) {
      reportError(message(ePreviewImage), message(eSkip));
    }
  }
  recoverSectionFive();
  // Comes last, since rebuilding the object map walks the records in this copy.
  releaseFileCopy();
}
