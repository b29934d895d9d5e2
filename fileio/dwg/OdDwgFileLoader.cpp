#include "fileio/dwg/OdDwgFileLoader.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/dbimpl/OdDbReadReport.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/host/OdDbReleaseCodes.h"
#include "database/core/objects/OdDbDatabaseSummaryInfo.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecordImpl.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdDbPreviewData.h"
#include "database/services/OdDbProxy.h"
#include "database/services/OdDbSummaryInfoImpl.h"
#include "fileio/dwg/OdDwgAnonymousBlocks.h"
#include "fileio/dwg/OdDwgFileStream.h"
#include "fileio/dwg/OdDwgWriterSignature.h"
#include "fileio/dwg/OdObjLoadResolver.h"
#include "fileio/dwg/OdStreamWithCrc.h"
#include "fileio/dwg/internal/OdDwgDetailedError.h"
#include "fileio/dwg/internal/OdDwgHeaderReadGuard.h"
#include "fileio/dwg/internal/OdDwgScopes.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdStreamBuf.h"
#include "runtime/system/OdDbHostAppProgressMeter.h"

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace {

OdRxObjectPtr newLoader() {
  return OdRxObjectImpl<OdDwgFileLoader>::createObject();
}

constexpr OdUInt32 kMapStep = 2032;
constexpr OdUInt32 kReadPreviewOption = OdDbDatabaseImpl::kReadPreview;

OdUInt32 readLong(OdStreamBuf* stream) {
  std::array<OdUInt8, 4> bytes{};
  stream->getBytes(bytes.data(), 4);
  return OdUInt32(bytes[0]) | (OdUInt32(bytes[1]) << 8) | (OdUInt32(bytes[2]) << 16) |
         (OdUInt32(bytes[3]) << 24);
}

// An object-map entry: the handle's MC (at most 10 bytes) and the offset's signed MC (at most 6).
constexpr std::size_t kLongestMapEntry = 16;

// The entry at `at` of the bytes, as readModularChar and readSignedModularChar read it from the
// file; the position after it.
std::size_t readMapEntry(const OdUInt8* bytes, std::size_t at, OdUInt64& handleDelta,
                         OdInt32& offsetDelta) {
  handleDelta = 0;
  for (OdUInt32 i = 0;; ++i) {
    if (i == 10)
      throw OdError(eDwgFileNeedsRecovery);
    const OdUInt8 byte = bytes[at++];
    handleDelta |= OdUInt64(byte & 0x7F) << (7 * i);
    if ((byte & 0x80) == 0)
      break;
  }
  OdUInt64 value = 0;
  for (OdUInt32 i = 0;; ++i) {
    if (i == 6)
      throw OdError(eDwgFileNeedsRecovery);
    const OdUInt8 byte = bytes[at++];
    if (byte & 0x80) {
      value |= OdUInt64(byte & 0x7F) << (7 * i);
      continue;
    }
    value |= OdUInt64(byte & 0x3F) << (7 * i);
    const auto magnitude = static_cast<OdInt32>(value & 0x7FFFFFFF);
    offsetDelta = (byte & 0x40) ? -magnitude : magnitude;
    return at;
  }
}

OdUInt16 readShort(OdStreamBuf* stream) {
  std::array<OdUInt8, 2> bytes{};
  stream->getBytes(bytes.data(), 2);
  return static_cast<OdUInt16>(bytes[0] | (bytes[1] << 8));
}

} // namespace

OD_RX_DEFINE_CLASS(OdDwgFileLoader, OdDwgInController, newLoader)

OdBinaryData& OdDwgFileLoader::ObjectBuffers::take() {
  if (m_next == m_buffers.size())
    m_buffers.push_back(std::make_unique<OdBinaryData>());
  return *m_buffers[m_next++];
}

void OdDwgFileLoader::ObjectBuffers::giveBack() {
  if (m_next == 0)
    return;
  // A buffer grown for a large record is not kept for the records that follow.
  std::unique_ptr<OdBinaryData>& buffer = m_buffers[--m_next];
  if (buffer->physicalLength() > kKeptBytes)
    *buffer = OdBinaryData();
}

OdDwgFileSplitStream* OdDwgFileLoader::RecordStreams::take(OdDwgFileLoader& loader) {
  if (m_next == m_streams.size())
    m_streams.emplace_back();
  OdSmartPtr<OdDwgFileSplitStream>& stream = m_streams[m_next++];
  if (stream.isNull() || loader.dwgVersion() >= OdDb::kAC1021)
    stream = loader.createObjectStream();
  else
    stream->resetForRecord();
  return stream.get();
}

void OdDwgFileLoader::RecordStreams::giveBack(const OdDwgFileLoader& loader) {
  if (m_next == 0)
    return;
  OdSmartPtr<OdDwgFileSplitStream>& stream = m_streams[--m_next];
  if (!stream.isNull() &&
      (loader.dwgVersion() >= OdDb::kAC1021 || stream->getReferenceCount() != 1))
    stream.release();
}

OdDwgFileLoader::OdDwgFileLoader() = default;
OdDwgFileLoader::~OdDwgFileLoader() = default;

OdResult OdDwgFileLoader::loadObjectInThread(OdSmartPtr<OdDbObject>&, OdRxObject*, OdInt32) {
  throw OdError(eUnsupportedMethod);
}

void OdDwgFileLoader::loadObjectAt(OdSmartPtr<OdDbObject>& result, OdUInt64 offset) {
  if (m_readsNoted)
    m_readsNoted->push_back(offset);
  readObjectAt(result, offset);
}

void OdDwgFileLoader::startDbLoading(OdDbDatabase* database, OdDbHostAppProgressMeter* meter) {
  OdDbHostAppServices* services = database ? database->appServices() : nullptr;
  if (services && services->wrapStreamsWithCrc() && stream() && m_pCrcStream.isNull()) {
    m_pCrcStream = OdStreamWithCrc16::createObject(stream());
    setStream(m_pCrcStream.get());
  }
  OdDbFilerController::startDbLoading(database, meter);
  setRestoreDeferred(true);
  if (OdAuditInfo* auditInfo = getAuditInfo()) {
    auditInfo->setFixMode(true);
    auditInfo->printInfo(oddbFormatMessage(database->appServices(), eRecoverDwgFile));
  }
  loadDrawing();
  // A recover reads every object now, so that what the read of the drawing asks for next finds
  // the roots the damage took made again.
  if (getAuditInfo())
    readEveryObject();
}

void OdDwgFileLoader::readEveryObject() {
  OdDbDatabase* db = database();
  OdDbTypedId next;
  const auto readQueued = [&] {
    while (popIdToRead(next)) {
      if (!next.m_id.isNull() && next.m_id.stub()->hasFlag(OdDbStub::kLoadPending))
        next.m_id.openObjectOrNull();
    }
  };
  if (dropRootsOfOtherClasses() || m_headerLost || m_headerPartlyRead)
    readRootCandidates();
  for (const auto& [field, id] : m_deferredHeaderIds)
    *field = id;
  m_deferredHeaderIds.clear();
  readQueued();
  // Those whose owner a damage took are read too, and what they reach in turn.
  std::vector<OdDbStub*> unread;
  if (const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(db)->objectMap()) {
    for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
      if (it.stub()->hasFlag(OdDbStub::kLoadPending))
        unread.push_back(it.stub());
    }
  }
  for (OdDbStub* stub : unread) {
    if (stub->hasFlag(OdDbStub::kLoadPending))
      OdDbObjectId(stub).openObjectOrNull();
    readQueued();
  }
  // From 2004 on a block record lists its entities.
  if (dwgVersion() >= OdDb::kAC1018)
    dropUnlistedEntities();
  recoverRootObjects();
  if (m_headerLost || m_headerPartlyRead)
    reportHeaderDefaults();
}

void OdDwgFileLoader::reportHeaderDefaults() {
  OdAuditInfo* auditInfo = getAuditInfo();
  if (!auditInfo)
    return;
  struct Variable {
    const char* name;
    const char* kind;
  };
  // Object ids are left out: the roots and the audit set them, each with a finding of its own.
  static constexpr Variable kVariables[] = {
#define ODDB_HEADER_VAR(type, name, initial, kind, access, opcode, check) {#name, #kind},
#include "database/core/dbimpl/OdDbHeaderVars.def"
#undef ODDB_HEADER_VAR
#define ODDB_DIM_VAR(type, name, kind, imperial, metric, dxfCode, opcode, check) {#name, #kind},
#include "database/core/symboltables/OdDimVars.def"
#undef ODDB_DIM_VAR
  };
  static constexpr std::string_view kNoticedFirst[] = {
      "INSUNITS", "MEASUREMENT", "LUNITS",   "LUPREC", "AUNITS", "AUPREC",
      "LTSCALE",  "TEXTSIZE",    "DIMSCALE", "DIMTXT", "DIMASZ", "DIMDEC"};
  const bool templateRead = OdDbDatabaseImpl::getImpl(database())->m_header.m_MEASUREMENT != 0;
  // After a read stopped at the damage, those it took; else every one.
  const auto defaulted = [this](std::string_view name) {
    return !m_headerPartlyRead || std::find(m_headerDefaulted.begin(), m_headerDefaulted.end(),
                                            name) != m_headerDefaulted.end();
  };
  std::vector<std::string_view> names;
  for (const std::string_view first : kNoticedFirst) {
    if ((first != "MEASUREMENT" || !templateRead) && defaulted(first))
      names.push_back(first);
  }
  for (const Variable& variable : kVariables) {
    const std::string_view name = variable.name;
    if (std::string_view(variable.kind) == "ObjectId" || !defaulted(name) ||
        std::find(std::begin(kNoticedFirst), std::end(kNoticedFirst), name) !=
            std::end(kNoticedFirst))
      continue;
    names.push_back(name);
  }
  if (names.empty())
    return;
  constexpr std::size_t kNamed = 12;
  std::string text = "AcDb:Header: " + std::to_string(names.size()) +
                     " header variables take their default values: ";
  for (std::size_t i = 0; i < std::min(names.size(), kNamed); ++i)
    text += (i ? ", " : "") + std::string(names[i]);
  if (names.size() > kNamed)
    text += " and " + std::to_string(names.size() - kNamed) + " more";
  auditInfo->printInfo(OdString(text.c_str()));
}

void OdDwgFileLoader::loadDbHeader(OdSmartPtr<OdDbDatabase>& result,
                                   OdDbHostAppServices* services) {
  result = services->createDatabase(false);
  OdDbFilerController::startDbLoading(result.get(), nullptr);
  readFileHeader();
  loadHeader();
}

void OdDwgFileLoader::loadDrawing() {
  readFileHeader();
  const Locator& aux = m_sections[kSixth];
  if (aux.address != 0 && aux.size >= 123 &&
      OdUInt64(aux.address) + aux.size <= stream()->length()) {
    stream()->seek(aux.address, OdDb::kSeekFromStart);
    readAuxHeader();
  }
  loadObjectMap();
  loadClasses();
  loadHeader();
  OdDbDatabase* db = database();
  if (dwgVersion() <= OdDb::kAC1014) {
    startProgress(db, oddbFormatMessage(db->appServices(), ePreLoadingR14DwgFile));
    resolveArrowBlockNames(db);
    stopProgress();
  }
  const Locator& templ = m_sections[kTemplate];
  if (templ.address > 0 && templ.size > 0) {
    OdStreamBuf* file = stream();
    const OdUInt64 end = OdUInt64(templ.address) + OdUInt64(templ.size);
    if (end <= file->length() && templ.size >= 2) {
      file->seek(static_cast<OdInt64>(end) - 2, OdDb::kSeekFromStart);
      if (readShort(file) == 1)
        OdDbDatabaseImpl::getImpl(db)->m_header.m_MEASUREMENT = 1;
    }
  }
  OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(db);
  if (dbImpl->m_flags & kReadPreviewOption)
    readPreviewImage(&dbImpl->m_previewData);
}

void OdDwgFileLoader::loadHeader() {
  readHeaderSection();
}

void OdDwgFileLoader::loadClasses() {
  readClasses();
}

void OdDwgFileLoader::setCrcSeed(OdUInt16 seed) {
  if (m_pCrcStream)
    m_pCrcStream->setCrc(seed);
}

void OdDwgFileLoader::xorCrc(OdUInt16 value) {
  if (m_pCrcStream)
    m_pCrcStream->setCrc(static_cast<OdUInt16>(m_pCrcStream->crc() ^ value));
}

void OdDwgFileLoader::checkCrc() const {
  if (m_pCrcStream)
    m_pCrcStream->checkCrc();
}

OdSmartPtr<OdDwgFileSplitStream> OdDwgFileLoader::createObjectStream() {
  const OdSmartPtr<OdDwgFileSplitStream> objectStream =
      OdRxObjectImpl<OdDwgFileSplitStream>::createObject();
  // The references follow the data: from R2000 on the record says where at its start, before
  // R2000 the size in bits after the extended data does.
  objectStream->setSplitHandles(true);
  return objectStream;
}

OdSmartPtr<OdDwgFileStream> OdDwgFileLoader::createSectionStream() {
  return OdRxObjectImpl<OdDwgFileStream>::createObject();
}

void OdDwgFileLoader::readClasses() {
  // The handles the object map gave for the check go once the classes are read.
  struct HandlesGo {
    std::vector<OdUInt64>& handles;
    ~HandlesGo() { handles = std::vector<OdUInt64>(); }
  } const handlesGo{m_recordHandles};
  OdStreamBuf* file = stream();
  const Locator& locator = m_sections[kClasses];
  if (locator.address == 0 && locator.size == 0)
    return;
  file->seek(OdInt64(locator.address) + 16, OdDb::kSeekFromStart);
  const OdUInt64 sizeAt = file->tell();
  const OdUInt32 size = readSectionSize(file);
  const OdUInt64 sizeBytes = file->tell() - sizeAt;
  if (size == 0)
    return;
  readSectionBytes(size);
  // The CRC of the size fields and the data follows them.
  OdUInt8 sizeField[8] = {};
  for (int i = 0; i < 4; ++i)
    sizeField[i] = OdUInt8(size >> (8 * i));
  OdUInt16 crc = oddwgCrc16(0xC0C1, sizeField, sizeBytes);
  crc = oddwgCrc16(crc, m_sectionBuffer.asArrayPtr(), size);
  const bool crcMatches = readShort(file) == crc;
  OdAuditInfo* auditInfo = getAuditInfo();
  if (!crcMatches && !auditInfo)
    throw oddwgDetailedError(eDwgFileNeedsRecovery,
                             OdString(u"section \"AcDb:Classes\": CRC does not match"));

  std::vector<ClassRecord> read;
  // The highest class number the section gives (2004 on), while the damage may have spared it.
  OdUInt32 highest = 0;
  const OdDb::DwgVersion version = dwgVersion();
  try {
    const OdSmartPtr<OdDwgFileStream> records = createSectionStream();
    records->openBuffer(&m_sectionBuffer, this);
    records->setEndBit(size * 8);
    // From AC1021 on the texts lie in a part of their own at the end of the data.
    records->readObjectStreams();
    if (version >= OdDb::kAC1018) {
      highest = OdUInt32(records->readInt32());
      records->readBool();
    }
    while (records->position() + 8 < records->endBit()) {
      ClassRecord record;
      record.number = records->readInt16();
      record.proxyFlags = records->readUInt16();
      record.appName = records->readString();
      record.className = records->readString();
      record.dxfName = records->readString();
      record.wasProxy = records->readBool();
      record.isEntity = records->readUInt16() == 0x1F2;
      if (version >= OdDb::kAC1018) {
        records->readInt32();
        record.classVersion = records->readInt32();
        record.maintenance = records->readInt32();
        records->readInt32();
        records->readInt32();
      }
      read.push_back(record);
    }
  } catch (const OdError& error) {
    m_sectionBuffer.clear();
    if (crcMatches)
      throw;
    rebuildClassEntries(read, OdString(u"CRC does not match; ") + error.description(), highest);
    return;
  }
  m_sectionBuffer.clear();
  if (!crcMatches) {
    rebuildClassEntries(read, OdString(u"CRC does not match"), highest);
    return;
  }
  // A section whose CRC holds is checked against the objects of its numbers, all of which the
  // object map must give: a recover mends a list they contradict, a plain read (of R13 to 2000
  // through the file, from 2004 on through the objects section) asks for the recover. The CRC
  // does not show two records that traded their names.
  OdStreamBuf* objects = objectsStream();
  if (!auditInfo && !objects && version <= OdDb::kAC1015)
    objects = stream();
  // The check reads the records past the CRC the read proper keeps.
  if (const auto* crc = dynamic_cast<const OdStreamWithCrc*>(objects))
    objects = crc->wrappedStream();
  if (objects && !m_objectMapLost && (auditInfo || !read.empty())) {
    OdDwgClassListRebuild check(*this, recordOpener(objects), true);
    check.setTypeReader(recordTypeReader(objects));
    check.setHighestNumber(highestNumberOf(read));
    // A reader the check runs may read other objects of the drawing: the plan of record reads
    // leaves them out.
    std::vector<OdUInt64> readByCheck;
    m_readsNoted = &readByCheck;
    try {
      const std::vector<std::pair<OdUInt64, OdUInt64>> records = mappedRecords();
      if (!auditInfo)
        recordHeadsToRead(records);
      check.gather(records);
      check.run(read, true);
    } catch (...) {
      m_readsNoted = nullptr;
      throw;
    }
    m_readsNoted = nullptr;
    if (!readByCheck.empty() && !m_recordOffsets.empty()) {
      const std::set<OdUInt64> done(readByCheck.begin(), readByCheck.end());
      m_recordOffsets.erase(
          std::remove_if(m_recordOffsets.begin(), m_recordOffsets.end(),
                         [&](OdUInt64 offset) { return done.count(offset) != 0; }),
          m_recordOffsets.end());
    }
    if (check.changed()) {
      if (!auditInfo)
        throw oddwgDetailedError(
            eDwgFileNeedsRecovery,
            OdString(u"section \"AcDb:Classes\": the class records do not match the objects; ") +
                check.mismatch());
      useClassList(check.entries());
      reportSectionDamage(
          u"AcDb:Classes", eReconstruct,
          OdString(u"the class records do not match the objects; ") + check.detail(), true);
      return;
    }
  }
  for (const ClassRecord& record : read)
    addClassRecord(record.number, record.appName, record.className, record.dxfName,
                   record.proxyFlags, record.wasProxy, record.isEntity, record.classVersion,
                   record.maintenance);
}

OdUInt32 OdDwgFileLoader::recordTypeAt(OdStreamBuf* objects, OdUInt64 offset) {
  return recordTypeReader(objects)(offset);
}

std::vector<std::pair<OdUInt64, OdUInt64>> OdDwgFileLoader::mappedRecords() const {
  std::vector<std::pair<OdUInt64, OdUInt64>> records;
  // As a plain read's map listed them, while its handles rise; a map that lists a handle out of
  // order gives the records as the object map kept them, in the order of their handles.
  if (!m_recordHandles.empty() && m_recordHandles.size() == m_recordOffsets.size()) {
    records.reserve(m_recordHandles.size());
    bool rising = true;
    for (std::size_t i = 0; i < m_recordHandles.size() && rising; ++i) {
      if (!records.empty() && records.back().first == m_recordHandles[i])
        records.back().second = m_recordOffsets[i];
      else if (records.empty() || records.back().first < m_recordHandles[i])
        records.emplace_back(m_recordHandles[i], m_recordOffsets[i]);
      else
        rising = false;
    }
    if (rising)
      return records;
    records.clear();
  }
  OdDbDatabase* db = database();
  const OdDbHandleTree* map = db ? OdDbDatabaseImpl::getImpl(db)->objectMap() : nullptr;
  if (!map)
    return records;
  for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
    if (const auto* resolver = dynamic_cast<const OdObjLoadResolver*>(it.stub()->object()))
      records.emplace_back(OdUInt64(it.stub()->handle()), resolver->offset());
  }
  return records;
}

OdDwgClassListRebuild::RecordOpener OdDwgFileLoader::recordOpener(OdStreamBuf* objects) {
  return [this, objects](OdUInt64 offset, OdBinaryData& bytes, OdDbFilerController* reader) {
    OdSmartPtr<OdDwgFileSplitStream> record;
    if (!objects || offset >= objects->length())
      return record;
    objects->seek(static_cast<OdInt64>(offset), OdDb::kSeekFromStart);
    const OdUInt64 size = readObjectSize(objects);
    const OdUInt64 handleBits = readHandleAreaBits(objects);
    if (size == 0 || size > objects->length() - objects->tell() || size > 0x7FFFFFFF)
      return record;
    bytes.resize(static_cast<OdUInt32>(size));
    objects->getBytes(bytes.asArrayPtr(), bytes.length());
    record = createObjectStream();
    record->openBuffer(&bytes, reader);
    setHandleArea(record.get(), size, handleBits);
    return record;
  };
}

void OdDwgFileLoader::rebuildClassEntries(const std::vector<ClassRecord>& read,
                                          const OdString& damage, OdUInt32 highest) {
  // Without the object map the records come from the walk of the objects, which cannot yet tell
  // the drawing's own classes apart.
  OdStreamBuf* objects = objectsStream();
  if (m_objectMapLost && !m_objectMapRebuilt && objects) {
    m_classesUnknown = true;
    rebuildObjectMap(objects);
    m_classesUnknown = false;
  }
  OdDwgClassListRebuild rebuild(*this, recordOpener(objects), true);
  rebuild.setTypeReader(recordTypeReader(objects));
  // A highest number below those read is damaged.
  if (highest >= highestNumberOf(read) && highest <= 0xFFFF && !read.empty())
    rebuild.setHighestNumber(highest);
  rebuild.gather(mappedRecords());
  rebuild.run(read, false);
  useClassList(rebuild.entries());
  reportSectionDamage(u"AcDb:Classes", eReconstruct, damage + OdString(u"; ") + rebuild.detail(),
                      true);
  if (OdDbDatabase* db = database())
    oddbReadReport(db).notePart(OdString(u"AcDb:Classes"), eReconstruct,
                                OdUInt32(rebuild.rebuiltCount()));
}

OdUInt32 OdDwgFileLoader::readSectionSize(OdStreamBuf* file) {
  const OdUInt32 size = readLong(file);
  // From 2010 on, maintenance versions above 3 add the high half of the size.
  OdDb::MaintReleaseVer maintenance = 0;
  if (dwgVersion(&maintenance) > OdDb::kAC1021 && maintenance > 3 && readLong(file) != 0)
    throw OdError(eDwgFileNeedsRecovery);
  return size;
}

void OdDwgFileLoader::readHeaderSection() {
  OdStreamBuf* file = stream();
  const Locator& locator = m_sections[kHeaderVars];
  file->seek(OdInt64(locator.address) + 16, OdDb::kSeekFromStart);
  setCrcSeed(0xC0C1);
  const OdUInt64 sizeAt = file->tell();
  const OdUInt32 size = readSectionSize(file);
  const OdUInt64 sizeBytes = file->tell() - sizeAt;
  readSectionBytes(size);
  const OdUInt16 storedCrc = readShort(file);
  checkCrc();

  OdDbDatabase* db = database();
  OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(db);
  // A recover checks the CRC of the size fields and the data itself.
  OdUInt8 sizeField[8] = {};
  for (int i = 0; i < 4; ++i)
    sizeField[i] = OdUInt8(size >> (8 * i));
  const bool damaged =
      getAuditInfo() && oddwgCrc16(oddwgCrc16(0xC0C1, sizeField, sizeBytes),
                                   m_sectionBuffer.asArrayPtr(), size) != storedCrc;
  if (damaged) {
    readDamagedHeader();
    m_sectionBuffer.clear();
    return;
  }
  const OdSmartPtr<OdDwgFileStream> header = createSectionStream();
  header->openBuffer(&m_sectionBuffer, this);
  header->readObjectStreams();
  dbImpl->readDwgHeader(header.get(), dwgVersion() <= OdDb::kAC1014 ? m_arrowNames : nullptr);
  // The fixed record follows the references: from 2007 on they have a part of their own.
  oddbReadFixedFileRecord(header->handleStream(), &dbImpl->m_dwgHeaderKept.m_fixedRecord);
  m_sectionBuffer.clear();

  // The end sentinel, then the writer's signature where the file has room for one.
  if (file->tell() + 16 >= file->length())
    return;
  file->seek(16, OdDb::kSeekFromCurrent);
  m_writerSignature = static_cast<OdInt32>(oddbReadWriterSignature(file));
  dbImpl->m_writerSignature = m_writerSignature;
}

namespace {

// The most bits one header read takes but for texts (a point of three raw doubles), and the most
// reads at the damage a read that goes on after it passes over.
constexpr OdUInt64 kMaxReadBits = 3 * 66;
constexpr std::size_t kMaxPassedReads = 3;

// An id variable that is set goes to `deferred` and is cleared; other variables stay.
template <class T>
void deferId(T& field, std::vector<std::pair<OdDbObjectId*, OdDbObjectId>>& deferred) {
  if constexpr (std::is_same_v<T, OdDbObjectId>) {
    if (!field.isNull()) {
      deferred.emplace_back(&field, field);
      field = OdDbObjectId();
    }
  }
}

// A value of the variable's type other than the one it holds, where the type has one that
// compares unequal; other types (ids, colours, objects) are left.
template <class T>
void perturb(T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    value = !value;
  } else if constexpr (std::is_floating_point_v<T>) {
    value = value == 0 ? T(1) : value * T(0.5);
  } else if constexpr (std::is_integral_v<T>) {
    value = T(value ^ T(1));
  } else if constexpr (std::is_enum_v<T>) {
    value = T(std::underlying_type_t<T>(value) ^ 1);
  } else if constexpr (std::is_same_v<T, OdString>) {
    value += OdString(u"\x1");
  } else if constexpr (std::is_same_v<T, OdGePoint3d> || std::is_same_v<T, OdGePoint2d> ||
                       std::is_same_v<T, OdGeVector3d>) {
    value.x = value.x == 0 ? 1.0 : value.x * 0.5;
  }
}

// Whether perturb changes values of the type.
template <class T>
constexpr bool perturbable(const T&) {
  return std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T, OdString> ||
         std::is_same_v<T, OdGePoint3d> || std::is_same_v<T, OdGePoint2d> ||
         std::is_same_v<T, OdGeVector3d>;
}

// Whether the two values of a variable are the same, as far as perturb tells them apart.
template <class T>
bool sameValue(const T& first, const T& second) {
  if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T, OdString>)
    return first == second;
  else if constexpr (std::is_same_v<T, OdGePoint3d> || std::is_same_v<T, OdGePoint2d> ||
                     std::is_same_v<T, OdGeVector3d>)
    return first.x == second.x;
  else
    return true;
}

} // namespace

void OdDwgFileLoader::readDamagedHeader() {
  OdDbDatabase* db = database();
  OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(db);
  OdDbHostAppServices* services = db->appServices();
  OdStaticRxObject<OdDwgHeaderReadGuard> guard;
  // A read of the variables into a drawing, stopped at `limit` (or going on there with zeros);
  // with `dataLeft`, the fixed record after them too and the data's bits left then.
  const auto readInto = [&](OdDbDatabaseImpl* into, std::size_t limit, bool zeros, OdString* arrows,
                            OdUInt64* dataLeft = nullptr) {
    const OdSmartPtr<OdDwgFileStream> header = createSectionStream();
    header->openBuffer(&m_sectionBuffer, this);
    guard.setInner(header.get(), limit, zeros);
    try {
      header->readObjectStreams();
      into->readDwgHeader(&guard, arrows);
      if (dataLeft) {
        OdDwgFixedFileRecord fixed;
        oddbReadFixedFileRecord(header->handleStream(), &fixed);
        *dataLeft = header->bitsLeft();
      }
      return true;
    } catch (const OdError&) {
      return false;
    }
  };
  // A read to the end finds where the damage shows: the read that ends it, a value no undamaged
  // header gives, a root that names a record of another class.
  const OdDbDatabasePtr probe = services->createDatabase(false);
  OdDbDatabaseImpl* probeImpl = OdDbDatabaseImpl::getImpl(probe);
  std::size_t stop = OdDwgHeaderReadGuard::kNoLimit;
  if (!readInto(probeImpl, OdDwgHeaderReadGuard::kNoLimit, false, nullptr))
    stop = guard.reads() == 0 ? 0 : guard.reads() - 1;
  stop = std::min(stop, guard.firstImplausible());
  // The read that set a root field (a stopped read of one more sets it, the first read that gave
  // its id is the earliest it can be), for each root that names a record of another class.
  const std::size_t fullReads = guard.reads();
  std::vector<std::pair<RootOfOtherClass, std::size_t>> roots;
  for (RootOfOtherClass& root : rootsNamingOtherClasses(probe)) {
    const std::size_t firstRead = guard.firstReadOf(root.id);
    roots.emplace_back(std::move(root), firstRead);
  }
  OdString shownBy;
  for (const auto& [root, firstRead] : roots) {
    const std::size_t bound = std::min(stop, fullReads);
    std::size_t low = std::min(firstRead, bound);
    std::size_t high = bound;
    while (low < high) {
      const std::size_t middle = low + (high - low) / 2;
      root.field(probe) = OdDbObjectId();
      readInto(probeImpl, middle + 1, false, nullptr);
      if (root.field(probe) == root.id)
        high = middle;
      else
        low = middle + 1;
    }
    if (low < bound) {
      stop = low;
      shownBy = root.finding;
    }
  }

  // The reads after the damage, where their positions are still known (a header of one stream,
  // whose texts lie among its other values): the reads the damage shows in (the first one, or a
  // few from it, none of them a text, whose length nothing bounds) are passed over and the next
  // one starts at the bit from which the rest of the header reads through to the end of its
  // data (no more than a byte's padding left after the fixed record), with plausible values and
  // roots of their classes, and of those bits the one whose reads give the most ids of objects
  // of the file; two bits with as many tell nothing.
  std::size_t passed = 0;
  if (stop < fullReads && dwgVersion() < OdDb::kAC1021) {
    // The kinds of the reads from the damage on (given without reading), then where it starts.
    readInto(probeImpl, stop, true, nullptr);
    std::vector<bool> texts;
    for (std::size_t i = 0; i < kMaxPassedReads; ++i)
      texts.push_back(guard.isTextRead(stop + i));
    readInto(probeImpl, stop + 1, false, nullptr);
    const OdUInt64 start = guard.positionOf(stop);
    for (std::size_t count = 1;
         count <= kMaxPassedReads && passed == 0 &&
         start != OdUInt64(OdDwgHeaderReadGuard::kNoLimit) && !texts[count - 1];
         ++count) {
      OdUInt64 found = 0;
      std::size_t mostIds = 0;
      bool tied = false;
      for (OdUInt64 bit = start + count; bit <= start + count * kMaxReadBits; ++bit) {
        guard.setResume(stop, count, bit);
        OdUInt64 dataLeft = 0;
        if (readInto(probeImpl, OdDwgHeaderReadGuard::kNoLimit, false, nullptr, &dataLeft) &&
            dataLeft < 8 && guard.firstImplausible() == OdDwgHeaderReadGuard::kNoLimit &&
            rootsNamingOtherClasses(probe).empty()) {
          // A read off its fields that falls in step again loses an id on the way.
          if (found == 0 || guard.idsRead() > mostIds) {
            found = bit;
            mostIds = guard.idsRead();
            tied = false;
          } else if (guard.idsRead() == mostIds) {
            tied = true;
          }
        }
      }
      if (found != 0 && !tied) {
        guard.setResume(stop, count, found);
        passed = count;
      }
    }
    if (passed == 0)
      guard.setResume(OdDwgHeaderReadGuard::kNoLimit, 0, 0);
  }

  // The variables the damage takes: those a header of the release holds (a read that goes on
  // with zeros over the drawing's values and over values that differ in every variable sets them
  // alike) that the read stopped there leaves as they were (the same two reads stopped differ).
  // A read that goes on after the damage takes only those of the read passed over.
  const OdDbHeaderBlock base = dbImpl->m_header;
  const OdDimensionInfo baseDims = *dbImpl;
  OdDbHeaderBlock perturbed = base;
  OdDimensionInfo perturbedDims = baseDims;
#define ODDB_HEADER_VAR(type, name, initial, kind, access, opcode, check)                          \
  perturb(perturbed.m_##name);
#include "database/core/dbimpl/OdDbHeaderVars.def"
#undef ODDB_HEADER_VAR
#define ODDB_DIM_VAR(type, name, kind, imperial, metric, dxfCode, opcode, check)                   \
  perturb(perturbedDims.m_##name);
#include "database/core/symboltables/OdDimVars.def"
#undef ODDB_DIM_VAR
  const auto readOver = [&](const OdDbHeaderBlock& header, const OdDimensionInfo& dims,
                            std::size_t limit, bool zeros) {
    probeImpl->m_header = header;
    static_cast<OdDimensionInfo&>(*probeImpl) = dims;
    readInto(probeImpl, limit, zeros, nullptr);
    return std::make_pair(probeImpl->m_header, OdDimensionInfo(*probeImpl));
  };
  // The variables that reads from `limit` on set.
  const auto setFrom = [&](std::size_t limit) {
    const auto readOverPerturbed = readOver(perturbed, perturbedDims, limit, false);
    const auto readOverBase = readOver(base, baseDims, limit, false);
    const auto heldOverPerturbed = readOver(perturbed, perturbedDims, limit, true);
    const auto heldOverBase = readOver(base, baseDims, limit, true);
    std::vector<std::string> names;
#define ODDB_HEADER_VAR(type, name, initial, kind, access, opcode, check)                          \
  if (perturbable(perturbed.m_##name) &&                                                           \
      !sameValue(readOverPerturbed.first.m_##name, readOverBase.first.m_##name) &&                 \
      sameValue(heldOverPerturbed.first.m_##name, heldOverBase.first.m_##name))                    \
    names.emplace_back(#name);
#include "database/core/dbimpl/OdDbHeaderVars.def"
#undef ODDB_HEADER_VAR
#define ODDB_DIM_VAR(type, name, kind, imperial, metric, dxfCode, opcode, check)                   \
  if (perturbable(perturbedDims.m_##name) &&                                                       \
      !sameValue(readOverPerturbed.second.m_##name, readOverBase.second.m_##name) &&               \
      sameValue(heldOverPerturbed.second.m_##name, heldOverBase.second.m_##name))                  \
    names.emplace_back(#name);
#include "database/core/symboltables/OdDimVars.def"
#undef ODDB_DIM_VAR
    return names;
  };
  m_headerDefaulted = setFrom(stop);
  if (passed != 0) {
    const std::vector<std::string> after = setFrom(stop + passed);
    std::erase_if(m_headerDefaulted, [&](const std::string& name) {
      return std::find(after.begin(), after.end(), name) != after.end();
    });
  }

  // The variables read before the damage are kept, and with a read that goes on after it those
  // after it; the others keep their defaults.
  OdString* const arrows = dwgVersion() <= OdDb::kAC1014 ? m_arrowNames : nullptr;
  if (passed == 0) {
    readInto(dbImpl, stop, false, arrows);
  } else {
    readInto(dbImpl, OdDwgHeaderReadGuard::kNoLimit, false, arrows);
    const auto defaulted = [&](const char* name) {
      return std::find(m_headerDefaulted.begin(), m_headerDefaulted.end(), name) !=
             m_headerDefaulted.end();
    };
#define ODDB_HEADER_VAR(type, name, initial, kind, access, opcode, check)                          \
  if (defaulted(#name))                                                                            \
    dbImpl->m_header.m_##name = base.m_##name;
#include "database/core/dbimpl/OdDbHeaderVars.def"
#undef ODDB_HEADER_VAR
#define ODDB_DIM_VAR(type, name, kind, imperial, metric, dxfCode, opcode, check)                   \
  if (defaulted(#name))                                                                            \
    static_cast<OdDimensionInfo&>(*dbImpl).m_##name = baseDims.m_##name;
#include "database/core/symboltables/OdDimVars.def"
#undef ODDB_DIM_VAR
  }
  m_headerPartlyRead = true;
  reportSectionDamage(
      u"AcDb:Header", eReconstruct,
      OdString(u"CRC does not match") +
          (shownBy.isEmpty() ? OdString() : OdString(u"; read up to ") + shownBy) +
          OdString(u"; the variables read before the damage kept") +
          (passed == 0
               ? OdString()
               : OdString(u", and those after it where the rest of the header reads through")));
  // The ids kept wait until the roots are taken from the objects: the readers of the objects they
  // name ask for the roots.
  m_deferredHeaderIds.clear();
#define ODDB_HEADER_VAR(type, name, initial, kind, access, opcode, check)                          \
  deferId(dbImpl->m_header.m_##name, m_deferredHeaderIds);
#include "database/core/dbimpl/OdDbHeaderVars.def"
#undef ODDB_HEADER_VAR
}

void OdDwgFileLoader::readSummaryInfo() {
  OdStreamBuf* file = stream();
  const OdDbDatabaseSummaryInfoPtr info = oddbGetSummaryInfo(database());
  using Setter = void (OdDbDatabaseSummaryInfo::*)(const OdString&);
  for (const Setter setter :
       {&OdDbDatabaseSummaryInfo::setTitle, &OdDbDatabaseSummaryInfo::setSubject,
        &OdDbDatabaseSummaryInfo::setAuthor, &OdDbDatabaseSummaryInfo::setKeywords,
        &OdDbDatabaseSummaryInfo::setComments, &OdDbDatabaseSummaryInfo::setLastSavedBy,
        &OdDbDatabaseSummaryInfo::setRevisionNumber, &OdDbDatabaseSummaryInfo::setHyperlinkBase}) {
    OdString text;
    readString16(text);
    (info.get()->*setter)(text);
  }
  // Total editing time, creation and update time stamps.
  for (int i = 0; i < 6; ++i)
    readLong(file);
  const OdUInt16 count = readShort(file);
  for (OdUInt16 i = 0; i < count; ++i) {
    OdString key;
    OdString value;
    readString16(key);
    readString16(value);
    info->appendCustom(key, value);
  }
  oddbPutSummaryInfo(info.get());
}

void OdDwgFileLoader::loadObjFreeSpace() {
  OdStreamBuf* file = stream();
  for (int i = 0; i < 5; ++i)
    readLong(file);
  const OdUInt8 count = file->getByte();
  for (OdUInt8 i = 0; i < count; ++i) {
    readLong(file);
    readLong(file);
  }
}

void OdDwgFileLoader::prepareMTLoading(OdInt32 threadCount) {
  if (!m_pMTContext)
    throw OdError(eInvalidInput);
  m_pMTContext->m_batchSize = batchSizeFor(database() ? database()->stubCount() : 0, threadCount);
  // From here on an object a loading thread cannot read without another one still in the file
  // goes back to the main thread: nothing is read through the main thread's stream but by it.
  setMTLoadingActive(true);
}

OdInt32 OdDwgFileLoader::batchSizeFor(OdUInt32 objectCount, OdInt32 threadCount) {
  const OdInt64 size = threadCount > 0 ? OdInt64(objectCount) / threadCount : 0;
  return static_cast<OdInt32>(std::clamp<OdInt64>(size, 1, 100));
}

void OdDwgFileLoader::readFileHeader() {
  OdStreamBuf* file = stream();
  if (!file)
    throw OdError(eInvalidInput);
  file->seek(0, OdDb::kSeekFromStart);
  setCrcSeed(0);
  std::array<OdUInt8, 25> head{};
  file->getBytes(head.data(), 25);
  const OdUInt8 maintenance = head[11];
  setDwgVersion(dwgVersion(), maintenance);
  m_imageAddress = static_cast<OdInt32>(OdUInt32(head[13]) | (OdUInt32(head[14]) << 8) |
                                        (OdUInt32(head[15]) << 16) | (OdUInt32(head[16]) << 24));
  const OdUInt16 codePage = static_cast<OdUInt16>(head[19] | (head[20] << 8));
  const OdUInt32 count = OdUInt32(head[21]) | (OdUInt32(head[22]) << 8) |
                         (OdUInt32(head[23]) << 16) | (OdUInt32(head[24]) << 24);
  // Every record takes 9 bytes of the file: a count the file cannot hold is damage.
  if (count > (file->length() - 25) / 9)
    throw OdError(eDwgFileNeedsRecovery);
  for (OdUInt32 i = 0; i < count; ++i) {
    const OdUInt8 number = file->getByte();
    const OdUInt32 address = readLong(file);
    const OdUInt32 size = readLong(file);
    if (number < kSectionCount)
      m_sections[number] = Locator{address, size};
  }
  switch (count) {
  case 3:
    xorCrc(0xA598);
    break;
  case 4:
    xorCrc(0x8101);
    break;
  case 5:
    xorCrc(0x3CC4);
    break;
  case 6:
    xorCrc(0x8461);
    break;
  default:
    break;
  }
  readShort(file); // the header CRC, folded into the register
  checkCrc();
  m_objectsEnd = OdUInt64(m_sections[kObjectMap].address);

  storeFileVersions(maintenance, head[17], head[18], static_cast<OdInt16>(codePage));
}

void OdDwgFileLoader::storeFileVersions(OdUInt8 maintenance, OdUInt8 savedRelease,
                                        OdUInt8 savedMaintenance, OdInt16 codePage) {
  OdDbDatabase* db = database();
  if (!db)
    return;
  OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(db);
  dbImpl->m_version = dwgVersion();
  dbImpl->m_maintenanceVersion = maintenance;
  dbImpl->m_loadedFileVersion = dwgVersion();
  dbImpl->m_loadedFileMaintenance = maintenance;
  dbImpl->m_fileHeaderBytes[0] = savedRelease;
  dbImpl->m_fileHeaderBytes[1] = savedMaintenance;
  dbImpl->m_header.m_DWGCODEPAGE = codePage;
}

void OdDwgFileLoader::loadObjectMap() {
  OdStreamBuf* file = stream();
  const Locator& map = m_sections[kObjectMap];
  // Before AC1018 the file header lies at 0; a paged container's object-map section starts at 0
  // of its own stream, and is empty only when damaged.
  // Damage of the map names it as its part of the file.
  const auto mapDamage = [] {
    return oddwgDamageError(eDwgFileNeedsRecovery, OdString(u"AcDb:Handles"),
                            OdString(u"section \"AcDb:Handles\""));
  };
  if ((map.address == 0 && (dwgVersion() < OdDb::kAC1018 || map.size == 0)) ||
      OdUInt64(map.address) >= file->length())
    throw mapDamage();
  OdDbDatabase* db = database();
  file->seek(map.address, OdDb::kSeekFromStart);
  startProgress(db, oddbFormatMessage(db->appServices(), eLoadingHandles));
  if (OdDbHostAppProgressMeter* progress = meter())
    progress->setLimit(static_cast<OdInt32>(map.size / kMapStep + 1));
  const bool threaded = isMultiThreadedLoading();
  OdUInt32 sinceStep = 0;
  std::vector<OdUInt8> page;
  for (;;) {
    const OdUInt64 pageStart = file->tell();
    const OdUInt8 high = file->getByte();
    const OdUInt8 low = file->getByte();
    const OdUInt32 pageSize = (OdUInt32(high) << 8) | low;
    if (pageSize <= 2) {
      if (pageSize == 2)
        readShort(file);
      break;
    }
    // The page's CRC (most significant byte first) covers its size field and its entries: a
    // damaged map makes the file one for the recover.
    if (pageStart + pageSize + 2 > file->length())
      throw mapDamage();
    page.resize(pageSize + 2);
    file->seek(OdInt64(pageStart), OdDb::kSeekFromStart);
    file->getBytes(page.data(), OdUInt32(page.size()));
    const OdUInt16 stored = OdUInt16((page[pageSize] << 8) | page[pageSize + 1]);
    if (oddwgCrc16(0xC0C1, page.data(), pageSize) != stored)
      throw mapDamage();
    OdUInt64 handle = 0;
    OdInt64 offset = 0;
    // The entries are read from the page's bytes; one that may run past them, through the file.
    std::size_t at = 2;
    while (at < pageSize) {
      OdUInt64 handleDelta = 0;
      OdInt32 offsetDelta = 0;
      if (at + kLongestMapEntry <= page.size()) {
        at = readMapEntry(page.data(), at, handleDelta, offsetDelta);
      } else {
        file->seek(OdInt64(pageStart + at), OdDb::kSeekFromStart);
        readModularChar(handleDelta);
        readSignedModularChar(offsetDelta);
        at = static_cast<std::size_t>(file->tell() - pageStart);
      }
      handle += handleDelta;
      offset += offsetDelta;
      const OdDbObjectId id = db->getObjectIdByHandle(OdDbHandle(handle), true);
      if (id.isNull())
        continue;
      OdDbStub* stub = id.stub();
      const OdRxObjectPtr resolver =
          OdObjLoadResolver::create(id, static_cast<OdUInt64>(offset), threaded, &m_resolverCells);
      stub->setObject(resolver.get());
      stub->setFlags(OdDbStub::kLoadPending);
      ++m_objectMapCount;
      if (m_gatherRecordOffsets) {
        m_recordOffsets.push_back(static_cast<OdUInt64>(offset));
        if (!getAuditInfo())
          m_recordHandles.push_back(handle);
      }
    }
    file->seek(OdInt64(pageStart + pageSize + 2), OdDb::kSeekFromStart);
    sinceStep += pageSize;
    while (sinceStep >= kMapStep) {
      sinceStep -= kMapStep;
      if (OdDbHostAppProgressMeter* progress = meter())
        progress->meterProgress();
    }
  }
  stopProgress();
}

OdRxObjectPtr OdDwgFileLoader::newUnloadResolver(const OdDbObjectId& id, OdUInt64 position,
                                                 OdGsCache* gsNode, void* extra) const {
  if (!isPartialLoading())
    return OdRxObjectPtr();
  if (extra)
    return OdObjUnloadResolverEx::create(id, position, gsNode, extra);
  return OdObjUnloadResolver::create(id, position, gsNode);
}

OdDwgFileLoader::RecordsReadObserver*& OdDwgFileLoader::recordsReadObserverOnThread() {
  thread_local RecordsReadObserver* observer = nullptr;
  return observer;
}

void OdDwgFileLoader::endDbLoading() {
  OdDbDatabase* db = database();
  if (!db)
    return;
  const bool onDemand = isPartialLoading();
  if (!onDemand) {
    const OdString name = OdDbDatabaseImpl::getImpl(db)->m_fileName;
    if (name.isEmpty()) {
      startProgress(db, oddbFormatMessage(db->appServices(), eLoadingDwgFile));
    } else {
      OdString shortName = name;
      const int slash = std::max(name.findLastChar(u'/'), name.findLastChar(u'\\'));
      if (slash >= 0)
        shortName = name.midPart(slash + 1);
      startProgress(db, oddbFormatMessage(db->appServices(), eLoadingFrom, shortName));
    }
  }
  if (isMultiThreadedLoading() && loadingThreadCount() > 1 && !onDemand && !getAuditInfo())
    loadMultiThreaded();
  OdDbTypedId next;
  while (popIdToRead(next)) {
    if (!next.m_id.isNull() && next.m_id.stub()->hasFlag(OdDbStub::kLoadPending))
      next.m_id.openObjectOrNull();
  }
  // The load reads every object its map lists before it lets the file go, those that nothing the
  // queue reached refers to as well (the sun an R13 file of a later program keeps for its
  // current viewport).
  if (!getAuditInfo())
    readUnreachedObjects();
  m_idsByPage.clear();
  m_pThreadReferences.reset();
  if (!onDemand) {
    if (RecordsReadObserver* observer = recordsReadObserverOnThread())
      observer->recordsRead(*this);
    refuseDamagedRootEntries();
    resolveEntityChains();
    oddbKeepNamedAnonymousBlocks(db);
    // Objects read on demand later queue their restores for good.
    restoreQueuedProxies();
    stopProgress();
  }
  if (OdAuditInfo* auditInfo = getAuditInfo())
    auditInfo->printInfo(oddbFormatMessage(db->appServices(), eTotalErrorsFoundDuringRecover,
                                           auditInfo->errorsFound()));
  // Every record is read: the numbers a rebuilt class list holds no class for go, and the classes
  // after them take lower numbers, those their objects are saved with.
  if (m_classesRebuilt)
    oddbDropClassCopies(db);
}

void OdDwgFileLoader::refuseDamagedRootEntries() {
  if (m_damagedProxies.empty() || getAuditInfo())
    return;
  OdDbDatabase* db = database();
  const OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(db);
  // The owner a damaged record gives may be damaged too: each root is asked.
  std::vector<OdDbObjectPtr> roots;
  for (const OdDbObjectId& id : impl->rootObjectIds()) {
    if (OdDbObjectPtr root = id.openObjectOrNull())
      roots.push_back(root);
  }
  for (const auto& [id, finding] : m_damagedProxies) {
    // A proxy that could not read the record either was dropped: the entry is missing then.
    if (id.openObjectOrNull().isNull())
      continue;
    for (const OdDbObjectPtr& root : roots) {
      if (const auto* named = dynamic_cast<const OdDbDictionary*>(root.get());
          named && named->hasEntryWithId(id))
        throw oddwgDetailedError(eDwgFileNeedsRecovery,
                                 finding +
                                     OdString(u"; the named-objects dictionary holds it as ") +
                                     named->nameOfEntry(id));
      if (const auto* table = dynamic_cast<const OdDbSymbolTable*>(root.get());
          table && table->has(id))
        throw oddwgDetailedError(eDwgFileNeedsRecovery, finding + OdString(u"; ") +
                                                            oddbFormatObject(table) +
                                                            OdString(u" holds it as a record"));
    }
  }
}

namespace {

// A file of a release before 2007 has no field for the sun of a view or viewport record; a later
// program saving such a file keeps the sun (or the proxy standing for it) owned by its record all
// the same. The record takes it back, so that a save keeps it.
void adoptUnreachedSun(const OdDbObjectPtr& object) {
  if (object.isNull())
    return;
  const OdDbProxyObjectPtr proxy = OdDbProxyObject::cast(object);
  const OdString className =
      proxy.isNull() ? object->getRxClass()->name() : proxy->sourceClassName();
  if (className != u"AcDbSun")
    return;
  const OdDbObjectPtr owner = object->ownerId().openObjectOrNull(OdDb::kForWrite);
  auto* record = dynamic_cast<OdDbAbstractViewTableRecord*>(owner.get());
  if (!record)
    return;
  OdDbAbstractViewTableRecordImpl* impl = OdDbAbstractViewTableRecordImpl::getImpl(record);
  if (impl->m_sunId.isNull())
    impl->m_sunId = object->objectId();
}

} // namespace

void OdDwgFileLoader::readUnreachedObjects() {
  const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database())->objectMap();
  if (!map)
    return;
  std::vector<OdDbObjectId> pending;
  for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
    if (it.stub()->hasFlag(OdDbStub::kLoadPending))
      pending.emplace_back(it.stub());
  }
  OdDbTypedId next;
  for (const OdDbObjectId& id : pending) {
    if (!id.stub()->hasFlag(OdDbStub::kLoadPending))
      continue;
    adoptUnreachedSun(id.openObjectOrNull());
    // What the object refers to is read with it.
    while (popIdToRead(next)) {
      if (!next.m_id.isNull() && next.m_id.stub()->hasFlag(OdDbStub::kLoadPending))
        next.m_id.openObjectOrNull();
    }
  }
}

void OdDwgFileLoader::requestOwnerRepair(const OdDbObjectId& id) {
  // Only a complete load walks the queue for an owner: an on-demand read leaves the object to the
  // owner that names it when that is read, and the database's own roots have no owner object.
  if (id.isNull() || getAuditInfo() || isMultiThreadedLoadingActive() || isPartialLoading())
    return;
  if (OdDbDatabase* db = database(); db && OdDbDatabaseImpl::getImpl(db)->isRootObject(id))
    return;
  loadQueuedUntilOwned(id.stub());
}

void OdDwgFileLoader::loadQueuedUntilOwned(OdDbStub* stub) {
  // Each object read here may ask again: a nested call returns at once, and the object gets its
  // owner when its owner is read.
  if (!stub || m_inOwnerRepair)
    return;
  const OdDwgFlagScope scope(m_inOwnerRepair);
  OdDbTypedId next;
  while (stub->owner().isNull() && popIdToRead(next)) {
    if (!next.m_id.isNull() && next.m_id.stub()->hasFlag(OdDbStub::kLoadPending))
      next.m_id.openObjectOrNull();
  }
}

bool OdDwgFileLoader::popIdToRead(OdDbTypedId& next) {
  if (m_idsInPages == 0 && !objectPagesLetGo())
    return popTypedId(next);
  OdDbTypedId queued;
  while (popTypedId(queued)) {
    // An id read already needs nothing.
    if (queued.m_id.isNull() || !queued.m_id.stub()->hasFlag(OdDbStub::kLoadPending))
      continue;
    std::size_t page = 0;
    const auto* resolver = dynamic_cast<const OdObjLoadResolver*>(queued.m_id.stub()->object());
    if (!resolver || !objectRecordPage(resolver->offset(), page)) {
      // Not placed (pages are kept from now on): read at once, or with page 0's ids.
      if (m_idsInPages == 0) {
        next = queued;
        return true;
      }
      page = 0;
    }
    if (page >= m_idsByPage.size())
      m_idsByPage.resize(page + 1);
    m_idsByPage[page].push_back(queued);
    ++m_idsInPages;
  }
  if (m_idsInPages == 0)
    return false;
  // The page read last while it has ids waiting and is held, else a page held now with ids
  // waiting, else the first page with any.
  std::size_t chosen = m_idsByPage.size();
  std::size_t first = m_idsByPage.size();
  if (m_lastIdPage < m_idsByPage.size() && !m_idsByPage[m_lastIdPage].empty() &&
      objectPageHeld(m_lastIdPage))
    chosen = m_lastIdPage;
  for (std::size_t page = 0; chosen == m_idsByPage.size() && page < m_idsByPage.size(); ++page) {
    if (m_idsByPage[page].empty())
      continue;
    if (objectPageHeld(page)) {
      chosen = page;
      break;
    }
    if (first == m_idsByPage.size())
      first = page;
  }
  if (chosen == m_idsByPage.size())
    chosen = first;
  m_lastIdPage = chosen;
  next = m_idsByPage[chosen].back();
  m_idsByPage[chosen].pop_back();
  --m_idsInPages;
  return true;
}

void OdDwgFileLoader::readAuxHeader() {
  constexpr OdUInt32 kAuxHeaderSize = 123;
  OdStreamBuf* current = stream();
  if (current->length() - current->tell() < kAuxHeaderSize)
    throw OdError(eDwgFileNeedsRecovery);
  std::array<OdUInt8, kAuxHeaderSize> aux{};
  current->getBytes(aux.data(), kAuxHeaderSize);
  // The save count and the educational stamp go on with the drawing.
  const auto longAt = [&aux](std::size_t at) {
    return static_cast<OdInt32>(OdUInt32(aux[at]) | (OdUInt32(aux[at + 1]) << 8) |
                                (OdUInt32(aux[at + 2]) << 16) | (OdUInt32(aux[at + 3]) << 24));
  };
  if (OdDbDatabase* db = database()) {
    OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(db);
    dbImpl->m_saveCount = longAt(7);
    dbImpl->m_saveCountSecond = longAt(7);
    dbImpl->m_educationalStamp = longAt(83);
  }
}

OdResult OdDwgFileLoader::loadObjectWithThreadCursor(OdSmartPtr<OdDbObject>& result,
                                                     OdRxObject* resolver, OdInt32 threadIndex) {
  auto* loadResolver = dynamic_cast<OdObjLoadResolver*>(resolver);
  if (!loadResolver)
    return eInvalidInput;
  const OdUInt64 offset = loadResolver->offset();
  if (threadIndex < 0) {
    const ExpectedObjectScope expected(this, loadResolver->objectId());
    loadObjectAt(result, offset);
    return eOk;
  }
  auto* context = dynamic_cast<CursorMTContext*>(mtContext());
  if (!context || threadIndex >= context->threadCount())
    throw OdError(eInvalidIndex);
  const auto thread = static_cast<std::size_t>(threadIndex);
  OdStreamBuf* objects = context->m_objectStreams[thread];
  const OdResult code = readObjectWithCursor(result, objects, context->m_crcStreams[thread], offset,
                                             threadIndex, loadResolver->objectId());
  // Where the read ended tells the pages the record lies in once it is taken in.
  if (auto* threadResolver = dynamic_cast<OdObjMTLoadResolver*>(loadResolver);
      threadResolver && code == eOk && objects->tell() > offset)
    threadResolver->m_recordBytes = static_cast<OdUInt32>(
        std::min<OdUInt64>(objects->tell() - offset, std::numeric_limits<OdUInt32>::max()));
  return code;
}
