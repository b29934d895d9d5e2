// The R12 loader's classes, its reader table, the version check, the order of the whole load and
// the entity lists.

#include "fileio/dwg/r12/OdDwgR12FileLoader.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecordImpl.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbVXTableRecord.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/polylines/OdEntitySeqEndContainer.h"
#include "fileio/dwg/OdDwgReadDispatch.h"
#include "fileio/dwg/OdDwgStrictRead.h"
#include "fileio/dwg/OdStreamWithCrc.h"
#include "fileio/dwg/internal/OdDwgDetailedError.h"
#include "fileio/dwg/internal/OdDwgScopes.h"
#include "fileio/dwg/r12/OdR12DwgFiler.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdFlatMemStream.h"
#include "runtime/system/OdDbHostAppProgressMeter.h"

#include <algorithm>
#include <atomic>

namespace {

// The highest entity type code. Both reader arrays get one slot more than their count, so a code
// or table number indexes its entry directly and entry 0 stays empty.
constexpr OdInt32 kEntityTypeCount = 24;

// Static storage starts these entries out null, which means no reader is installed. Each entry is
// atomic on its own, so a reader can be replaced while another thread looks one up, but two
// entries cannot be changed as one step.
std::atomic<OdDwgR12EntityReader> g_entityReaders[kEntityTypeCount + 1];
std::atomic<OdDwgR12RecordReader> g_recordReaders[DwgR12FileInfo::kTableCount + 1];

OdRxObjectPtr newLoader() {
  return OdRxObjectImpl<OdDwgR12Loader>::createObject();
}

} // namespace

OdDwgR12EntityReader oddwgSetR12EntityReader(OdInt32 entityType, OdDwgR12EntityReader reader) {
  if (entityType < 1 || entityType > kEntityTypeCount)
    throw OdError(eInvalidIndex);
  // The exchange stores the new reader and hands back the old one in a single step, so a caller
  // can put the earlier reader back later. Codes such as 5, 6 and 10 are accepted here although
  // isEntityType refuses them in a record.
  return g_entityReaders[entityType].exchange(reader);
}

OdDwgR12EntityReader oddwgR12EntityReaderOf(OdInt32 entityType) {
  if (entityType < 1 || entityType > kEntityTypeCount)
    throw OdError(eInvalidIndex);
  return g_entityReaders[entityType].load();
}

OdDwgR12RecordReader oddwgSetR12RecordReader(OdInt32 table, OdDwgR12RecordReader reader) {
  if (table < 1 || table > DwgR12FileInfo::kTableCount)
    throw OdError(eInvalidIndex);
  return g_recordReaders[table].exchange(reader);
}

OdDwgR12RecordReader oddwgR12RecordReaderOf(OdInt32 table) {
  if (table < 1 || table > DwgR12FileInfo::kTableCount)
    throw OdError(eInvalidIndex);
  return g_recordReaders[table].load();
}

// Runs before each record's head is read, so nothing of the previous record leaks into the next.
// It leaves m_attributesFollow, m_dropEntities and m_sequenceOwner alone: the list loop resets the
// first itself, and the other two can span several records.
void DwgR12FileInfo::resetCurrentEntity() {
  m_entityType = 0;
  m_entityDeleted = false;
  m_entityFlags = 0;
  m_entityLength = 0;
  m_entityLayer = 0;
  m_entityWord = 0;
  m_entityExtraFlags = 0;
  m_entityXData.clear();
  m_entityStart = 0;
  m_paperSpace = false;
  m_viewportHeaderName = OdString();
  m_entityElevation = 0.0;
  m_entityThickness = 0.0;
  m_entityHandle = 0;
}

OD_RX_DEFINE_CLASS(OdDwgR12FileLoader, OdDwgFileController, nullptr)
OD_RX_DEFINE_CLASS(OdDwgR12Loader, OdDwgR12FileLoader, newLoader)

OdDwgR12FileLoader::OdDwgR12FileLoader() = default;
OdDwgR12FileLoader::~OdDwgR12FileLoader() = default;

OdStreamWithCrc16* OdDwgR12FileLoader::crcStream() const {
  // The cast gives null for a plain stream, so every CRC step in the loader tests this result and
  // is skipped without a CRC stream.
  return dynamic_cast<OdStreamWithCrc16*>(stream());
}

void OdDwgR12FileLoader::startDbLoading(OdDbDatabase* database, OdDbHostAppProgressMeter* meter) {
  OdDbFilerController::startDbLoading(database, meter);
  OdStreamBuf* file = stream();
  if (!file)
    throw OdError(eInvalidInput);
  // The seek comes before the CRC is reset, so that the running value covers the file from its
  // first byte.
  file->seek(0, OdDb::kSeekFromStart);
  if (OdStreamWithCrc16* crc = crcStream())
    crc->setCrc(0);
  OdUInt8 head[6] = {};
  // A file shorter than six bytes is read only as far as it goes. With a length of 4, four bytes
  // are read and the last two of head stay zero.
  const auto available = static_cast<OdUInt32>(std::min<OdUInt64>(file->length(), 6));
  if (available > 0)
    file->getBytes(head, available);
  if (available < 2 || head[0] != 'A' || head[1] != 'C')
    throw OdError(eBadDwgFile);
  const OdDb::DwgVersion version = oddbDwgVersionOfHeader(head, available);
  if (version <= 7) {
    // The version text the file gives, as far as it is printable.
    OdString text;
    for (OdUInt32 i = 0; i < available && head[i] >= 0x20 && head[i] < 0x7F; ++i)
      text += OdChar(head[i]);
    throw oddwgVersionError(eUnsupportedEarlyDwgFileVersion, text, OdString());
  }
  if (version > OdDb::kAC1009)
    throw OdError(eBadDwgFile);
  setDwgVersion(version, 0);
  // The version check also works without a database. The release is then kept by the controller
  // alone.
  if (database) {
    OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(database);
    dbImpl->m_loadedFileVersion = version;
    dbImpl->m_loadedFileMaintenance = 0;
    dbImpl->m_version = version;
    dbImpl->m_maintenanceVersion = 0;
  }
}

void OdDwgR12FileLoader::loadObjectAt(OdSmartPtr<OdDbObject>& result, OdUInt64) {
  result.release();
}

// The order matters. The header gives the offsets the later steps seek to, and the tables must be
// read before any entity, because entity records name layers and linetypes by table index. The
// tables are finished last, when the entity reads have already marked the records they refer to.
void OdDwgR12FileLoader::loadR12Drawing() {
  m_strict = oddwgIsStrictRead(database());
  readR12Header();
  if (m_strict && dwgVersion() == OdDb::kAC1009)
    checkR12Layout();
  // The sum is signed and 64 bits wide, so an entities end below its start makes it smaller or
  // negative instead of wrapping.
  const OdInt64 covered = OdInt64(m_extraSize) + OdInt64(m_blocksSize) + OdInt64(m_entitiesEnd) -
                          OdInt64(m_entitiesStart);
  // One meter step stands for about a hundredth of the bytes: 50000 bytes give 50000 / 100 + 1 =
  // 501. The lower bound of 1 keeps the step positive when the sum is negative.
  m_progressStep = std::max<OdInt64>(covered / 100 + 1, 1);
  m_progressLeft = m_progressStep;
  loadR12Tables();
  loadR12Blocks();
  if (m_strict && dwgVersion() == OdDb::kAC1009)
    checkR12BlockSpans();
  loadR12Entities();
  finishR12Tables();
}

OdDbObjectId OdDwgR12FileLoader::addR12Object(OdDbObject* object, const OdDbHandle& handle) {
  return database()->addObject(object, OdDbObjectId(), handle);
}

// This version always succeeds. Callers still test the result, because an override may refuse an
// offset and they must then not read from the old position.
bool OdDwgR12FileLoader::seekR12(OdUInt64 offset, const OdChar*) {
  stream()->seek(static_cast<OdInt64>(offset), OdDb::kSeekFromStart);
  return true;
}

void OdDwgR12FileLoader::checkR12Crc(const OdChar*) {
  if (OdStreamWithCrc16* crc = crcStream())
    crc->checkCrc();
}

// Gives at most one meter step per record and carries the remainder over. With a step of 501 and
// 20 left, a record of 60 bytes brings the counter to -40, the meter moves once and 461 remain.
void OdDwgR12FileLoader::advanceR12Progress(OdUInt32 length) {
  m_progressLeft -= length;
  if (m_progressLeft >= 1)
    return;
  m_progressLeft += m_progressStep;
  if (OdDbHostAppProgressMeter* progressMeter = meter())
    progressMeter->meterProgress();
}

// --- entity lists ---

OdUInt64 OdDwgR12FileLoader::sectionEndAfter(OdUInt64 position) {
  // Starts from the file's length and moves down to the nearest start beyond the position. For
  // position 0x5000 and starts at 0x1000, 0x6000 and 0x9000 the answer is 0x6000. A start equal to
  // the position does not count, and the unused table entry with offset 0 never qualifies. The
  // result can lie at or before a position past the file's end, so the caller has to compare.
  OdUInt64 end = stream()->length();
  const auto bound = [&](OdUInt64 start) {
    if (start > position && start < end)
      end = start;
  };
  for (const OdUInt64 start :
       {OdUInt64(m_entitiesStart), OdUInt64(m_blocksStart), OdUInt64(m_extraStart)})
    bound(start);
  for (const TableDescriptor& table : m_tables)
    bound(table.offset);
  return end;
}

void OdDwgR12FileLoader::sectionEndDisagrees(const OdChar* section, OdUInt64 given, OdUInt64 used) {
  OdDbDatabase* db = database();
  OdDbHostAppServices* services = db ? db->appServices() : nullptr;
  if (services)
    services->warning(oddbFormatMessage(services, eFileSectionHasInvalidData, OdString(section)) +
                      OdString(u": ") + sectionEndText(given, used));
}

OdString OdDwgR12FileLoader::sectionEndText(OdUInt64 given, OdUInt64 used) {
  OdString text;
  text.format(u"the file header ends it at 0x%llX, before its records; read to 0x%llX",
              static_cast<unsigned long long>(given), static_cast<unsigned long long>(used));
  return text;
}

void OdDwgR12FileLoader::loadR12Entities() {
  OdDbDatabase* db = database();
  if (!seekR12(m_entitiesStart, u"EntityList"))
    return;
  // Two different owners mark this as the list of the spaces. The base is the start of the extra
  // section because only jumps into that section are relative here; the others give a file offset.
  readR12EntityList(db->getModelSpaceId(), db->getPaperSpaceId(), m_extraStart, m_entitiesEnd);
}

void OdDwgR12FileLoader::loadR12Blocks() {
  const RecordList& blocks = m_records[1];
  for (OdUInt32 i = 0; i < blocks.ids.length(); ++i) {
    const OdDbObjectId blockId = blocks.ids[i];
    // Ids and offsets are kept in separate containers, so the index is checked against the offsets
    // too. A record that failed in a recover has a null id and is passed over.
    if (blockId.isNull() || i >= blocks.blockOffsets.size() ||
        blocks.blockOffsets[i] == kNoBlockOffset)
      continue;
    {
      // The inner braces release this read pointer before the list reader opens the same record
      // for write to append to it.
      const OdDbSymbolTableRecordPtr block =
          OdDbSymbolTableRecord::cast(blockId.openObjectOrNull());
      if (block.isNull() || (OdDbSymbolTableRecordImpl::getImpl(block)->getFlags() & 0x80))
        continue;
    }
    const OdUInt64 start = OdUInt64(m_blocksStart) + OdUInt64(blocks.blockOffsets[i]);
    if (!seekR12(start, u"BlockRecord"))
      continue;
    // Passing the same id twice tells the later steps that this is a block's list: jumps, warnings
    // and the strict end check all compare the two owners. The end is added in 64 bits so that it
    // cannot wrap.
    readR12EntityList(blockId, blockId, m_blocksStart, OdUInt64(m_blocksStart) + m_blocksSize);
  }
}

// Sets up the state that the record, jump and end checks share. The stream must already stand at
// the first record, because the list's start is taken from its position. The ranges read are
// cleared here, so a loop is looked for within one list only.
void OdDwgR12FileLoader::readR12EntityList(const OdDbObjectId& owner1, const OdDbObjectId& owner2,
                                           OdUInt64 base, OdUInt64 end) {
  m_owners[0] = owner1;
  m_owners[1] = owner2;
  m_rangeBase = base;
  m_rangeEnd = end;
  OdStreamBuf* file = stream();
  m_listRanges.clear();
  m_segmentStart = file->tell();
  m_listStart = m_segmentStart;
  m_listJumped = false;
  const bool spaces = owner1 != owner2;
  readR12ListRecords(spaces);
  // The check gets m_rangeEnd and not the end passed in, since a jump may have moved the list into
  // another section.
  if (m_strict && dwgVersion() == OdDb::kAC1009)
    checkR12ListEnd(m_rangeEnd, !spaces);
}

void OdDwgR12FileLoader::readR12ListRecords(bool spaces) {
  OdStreamBuf* file = stream();
  // The end is tested afresh for each record because a followed jump changes m_rangeEnd.
  while (file->tell() < m_rangeEnd && !file->isEof()) {
    m_attributesFollow = false;
    OdSmartPtr<OdDbEntity> entity;
    if (!readR12Entity(entity) || !advanced(file->tell()))
      return;
    // The rules go by the record's type, whether a reader made an entity of it or not.
    if (m_dropEntities || m_entityDeleted)
      continue;
    // Vertices, attributes and sequence ends met here stand outside a sequence and are not
    // appended. A block end closes the list, but a deleted one does not, as deleted records were
    // passed over above.
    switch (m_entityType) {
    case kBlockBegin:
    case kAttribute:
    case kSequenceEnd:
    case kJump:
    case kVertex:
      continue;
    case kBlockEnd:
      return;
    default:
      break;
    }
    if (entity.isNull())
      continue;
    // In a block's list both owners are the same, so the paper-space flag changes the owner only
    // in the list of the spaces.
    const OdDbObjectId ownerId = m_paperSpace ? m_owners[1] : m_owners[0];
    const OdDbBlockTableRecordPtr owner =
        OdDbBlockTableRecord::cast(ownerId.openObjectOrThrow(OdDb::kForWrite));
    if (owner.isNull())
      throw OdError(eNotThatKindOfClass);
    owner->appendEntity(entity);
    // Model space's attribute definitions flag it, as they are the attributes of the drawing
    // inserted as a block; appending does not, as the space has its layout. Paper space is a
    // layout block and stays unflagged.
    if (m_entityType == kAttributeDefinition && spaces) {
      OdUInt8& flags = OdDbBlockTableRecordImpl::getImpl(owner)->m_flags;
      if (m_paperSpace)
        flags &= OdUInt8(~OdDbBlockTableRecordImpl::kHasAttributeDefinitions);
      else
        flags |= OdDbBlockTableRecordImpl::kHasAttributeDefinitions;
    }
    // Reading sub-entities resets the shared record state, so the type and the header name are
    // copied before that happens.
    const OdUInt8 type = m_entityType;
    const OdString viewportHeaderName = m_viewportHeaderName;
    // An INSERT has a sequence after it only when its reader set m_attributesFollow; a POLYLINE
    // always has one. If the sequence does not reach its SEQEND, the whole list ends.
    if ((type == kInsert && m_attributesFollow) || type == kPolyline) {
      if (!readR12SubEntities(entity))
        return;
    }
    // A viewport that names no header record was bound by its address; an empty name would
    // find the first unnamed record.
    if (type == kViewport && !viewportHeaderName.isEmpty()) {
      const OdDbSymbolTablePtr vxTable = OdDbSymbolTable::cast(
          OdDbDatabaseImpl::getImpl(database())->m_vxTableId.openObjectOrThrow());
      if (!vxTable.isNull()) {
        const OdDbSymbolTableRecordPtr header = vxTable->getAt(viewportHeaderName, OdDb::kForWrite);
        if (auto* vx = dynamic_cast<OdDbVXTableRecord*>(header.get()))
          vx->setViewportId(entity->objectId());
      }
    }
  }
}

void OdDwgR12FileLoader::reportUnreadBody(const OdString& finding) {
  OdDbDatabase* db = database();
  OdDbHostAppServices* services = db ? db->appServices() : nullptr;
  if (!services)
    return;
  services->warning(
      oddbFormatMessage(services, eFileSectionHasInvalidData,
                        OdString(m_owners[0] != m_owners[1] ? u"EntityList" : u"BlockRecord")) +
      OdString(u": ") + finding);
}

// After a jump the position may rightly lie before the record's start, so only records that were
// not jumps must have moved the stream forward.
bool OdDwgR12FileLoader::advanced(OdUInt64 position) const {
  return m_followedJump || position > m_entityStart;
}

bool OdDwgR12FileLoader::readR12SubEntities(OdDbEntity* owner) {
  OdEntitySeqEndContainer* container =
      dynamic_cast<OdEntitySeqEndContainer*>(OdDbObjectImpl::getImpl(owner)->entityContainer());
  if (!container)
    throw OdError(eNotThatKindOfClass);
  OdStreamBuf* file = stream();
  // The VERTEX and ATTRIB records that follow belong to the owner.
  struct OwnerScope {
    // The destructor clears the sequence owner on every way out, exceptions included, so a later
    // stray VERTEX or ATTRIB is not taken for a part of this entity.
    OdDbObjectId& owner;
    ~OwnerScope() { owner = OdDbObjectId(); }
  } ownerScope{m_sequenceOwner};
  m_sequenceOwner = owner->objectId();
  while (file->tell() < m_rangeEnd && !file->isEof()) {
    OdSmartPtr<OdDbEntity> entity;
    if (!readR12Entity(entity) || !advanced(file->tell()))
      return false;
    // A jump does not end the sequence: its remaining records are read on at the target.
    if (m_dropEntities || m_entityDeleted || m_entityType == kJump)
      continue;
    if (m_entityType == kSequenceEnd) {
      // Without a reader for SEQEND there is no entity to attach. The sequence still ends normally
      // and the container keeps the sequence end it has.
      if (entity.isNull())
        return true;
      OdDbObjectId seqEndId = entity->objectId();
      // The file's SEQEND may not be in the database yet. It is added here only if its reader has
      // not done so.
      if (seqEndId.isNull())
        seqEndId = database()->addObject(entity, owner->objectId());
      entity->setOwnerId(owner->objectId());
      // The SEQEND the owner made when it joined its block gives way to the file's: a SEQEND
      // cannot be erased by its callers, so the stub lets it go as a discarded copy's does.
      if (const OdDbObjectId made = container->sequenceEndId(); !made.isNull() && made != seqEndId)
        made.stub()->erasePermanently();
      container->setSequenceEndId(seqEndId);
      return true;
    }
    if (entity.isNull())
      continue;
    if (!owner->isWriteEnabled())
      owner->upgradeToWrite();
    container->appendEntity(entity);
  }
  return false;
}

bool OdDwgR12FileLoader::readR12EntityHeader() {
  OdStreamBuf* file = stream();
  const OdUInt8 type = file->getByte();
  if (type == 0xFF) {
    // The list's end mark ends a list only at the end of its section: one before it cuts the
    // list short, and the records after it are lost.
    const OdUInt64 mark = m_entityStart;
    // With a section end of 0x2000, a mark at 0x1FFF is the last byte and passes silently. One at
    // 0x1FFE is reported as 2 bytes before the end.
    if (mark + 1 < m_rangeEnd) {
      OdDbDatabase* db = database();
      if (OdDbHostAppServices* services = db ? db->appServices() : nullptr) {
        OdString text;
        text.format(u": an end of the list at 0x%llX, 0x%llX bytes before the end of its section; "
                    u"the records after it are not read",
                    static_cast<unsigned long long>(mark),
                    static_cast<unsigned long long>(m_rangeEnd - mark));
        services->warning(oddbFormatMessage(services, eFileSectionHasInvalidData,
                                            OdString(m_owners[0] != m_owners[1] ? u"EntityList"
                                                                                : u"BlockRecord")) +
                          text);
      }
    }
    return false;
  }
  // The top bit marks a deleted record and the low seven hold the type: 0x8E is a deleted record
  // of type 14, an INSERT. The end mark 0xFF would also match this pattern, which is why it is
  // tested first.
  m_entityDeleted = (type & 0x80) != 0;
  m_entityType = type & 0x7F;
  if (!isEntityType(m_entityType))
    throw OdError(eIllegalEntityType);
  OdUInt8 rest[3];
  file->getBytes(rest, 3);
  m_entityFlags = rest[0];
  // The length is stored low byte first, so 0x34 0x12 means 0x1234. It counts from the type byte,
  // not from the end of the head.
  m_entityLength = static_cast<OdUInt16>(rest[1] | (rest[2] << 8));
  return true;
}

bool OdDwgR12FileLoader::readR12Entity(OdSmartPtr<OdDbEntity>& result) {
  OdStreamBuf* file = stream();
  // The seed has to be set before the type byte is read, because the record's CRC covers the
  // record from its first byte.
  if (OdStreamWithCrc16* crc = crcStream())
    crc->setCrc(0xC0C1);
  resetCurrentEntity();
  m_jumpLoops = false;
  m_followedJump = false;
  m_entityStart = file->tell();
  if (!readR12EntityHeader())
    return false;

  OdStaticRxObject<OdR12DwgFiler> filer;
  filer.attach(file, this);
  if (m_entityType == kJump) {
    // The low 26 bits are the offset and the top bit selects the extra section: 0x80001200 is
    // offset 0x1200 with the extra bit set. The value goes through an unsigned type so that the
    // masks work on plain bits.
    const auto raw = static_cast<OdUInt32>(filer.readInt32());
    const OdUInt64 offset = raw & 0x03FFFFFFu;
    const bool extra = (raw & 0x80000000u) != 0;
    OdUInt64 target = 0;
    const OdUInt64 blocksEnd = OdUInt64(m_blocksStart) + m_blocksSize;
    const OdUInt64 extraEnd = OdUInt64(m_extraStart) + m_extraSize;
    const OdChar* section = u"Entities";
    if (m_owners[0] == m_owners[1]) {
      target = m_rangeBase + offset;
      // A block's jump counts from the start of the blocks section, so it reaches the extra
      // section only where that follows directly. With blocks at 0x2000 of size 0x1000 and extra
      // at 0x3000 of size 0x800, offset 0x1100 leads to 0x3100 and the range ends at 0x3800.
      const bool toExtra = extra && m_extraStart == blocksEnd;
      m_rangeEnd = toExtra ? extraEnd : blocksEnd;
      section = toExtra ? u"ExtraEntities" : u"Blocks";
    } else if (extra) {
      target = m_rangeBase + offset;
      m_rangeEnd = extraEnd;
      section = u"ExtraEntities";
    } else {
      target = offset;
      m_rangeEnd = m_entitiesEnd;
    }
    // A jump to or past the end the file header gives its section: that end disagrees with the
    // records, which are read up to the next section or the file's end.
    if (target >= m_rangeEnd) {
      // When nothing starts later and the target is at or past the file's end, the range stays as
      // it is. The list loop then stops, because the position is no longer below the range's end.
      const OdUInt64 end = sectionEndAfter(target);
      if (end > target) {
        sectionEndDisagrees(section, m_rangeEnd, end);
        m_rangeEnd = end;
      }
    }
    // A jump into bytes the list has read would read them again, for ever.
    m_listRanges.emplace_back(m_segmentStart, file->tell());
    for (const auto& range : m_listRanges) {
      if (target >= range.first && target < range.second) {
        // The flag is set before the throw, so that whoever catches the error can tell a loop from
        // other damage.
        m_jumpLoops = true;
        throw OdError(eBadDwgFile);
      }
    }
    if (!seekR12(target, u"Entity NEXTLOCATION"))
      return false;
    m_segmentStart = file->tell();
    m_followedJump = true;
    m_listJumped = true;
    advanceR12Progress(m_entityLength);
    return true;
  }

  // A record that runs past the end of its section is damaged: what it covers of the section,
  // the records after it among them, is not read as records.
  if (m_entityStart + m_entityLength > m_rangeEnd) {
    OdString finding;
    finding.format(u"entity record at 0x%llX (type %d) of 0x%X bytes runs 0x%llX bytes past the "
                   u"end of its section at 0x%llX; the records it covers are not read",
                   static_cast<unsigned long long>(m_entityStart), int(m_entityType),
                   unsigned(m_entityLength),
                   static_cast<unsigned long long>(m_entityStart + m_entityLength - m_rangeEnd),
                   static_cast<unsigned long long>(m_rangeEnd));
    if (m_strict)
      oddwgThrowStrictReadFailure(finding);
    reportUnreadBody(finding);
  }
  // These reads follow the record's layout and cannot be reordered. The flag bit 0x40 announces
  // the extra byte, and that byte's bit 0x02 announces the extended data.
  m_entityLayer = filer.readInt16();
  m_entityWord = static_cast<OdUInt16>(filer.readInt16());
  if (m_entityFlags & 0x40) {
    m_entityExtraFlags = filer.readUInt8();
    if (m_entityExtraFlags & 0x02) {
      const auto size = static_cast<OdUInt16>(filer.readInt16());
      // The count must fit the rest of the record before anything is read or sized by it.
      if (OdInt64(m_entityStart) + m_entityLength - OdInt64(file->tell()) < OdInt64(size))
        throw OdError(eInvalidInput);
      m_entityXData.resize(filer.checkedCount(size, 8));
      if (size > 0)
        filer.readBytes(m_entityXData.asArrayPtr(), size);
    }
  }
  const bool withCrc = dwgVersion() >= 14;
  // The body is what remains after the fields read so far and before the CRC. A record of 60 bytes
  // whose head took 8 and whose CRC takes 2 has a 50-byte body. The arithmetic is signed, so a
  // length of 6 gives -4 and is refused below instead of becoming a huge size.
  const OdInt64 bodySize =
      OdInt64(m_entityStart) + m_entityLength - OdInt64(file->tell()) - (withCrc ? 2 : 0);
  if (bodySize < 0)
    throw OdError(eInvalidInput);
  m_body.resize(filer.checkedCount(bodySize, 8));
  // The body is read for deleted records and for types without a reader as well. That moves the
  // stream to the next record and takes the bytes into the CRC.
  if (bodySize > 0)
    file->getBytes(m_body.asArrayPtr(), OdUInt32(bodySize));
  if (!m_entityDeleted) {
    if (const OdDwgR12EntityReader reader = oddwgR12EntityReaderOf(m_entityType)) {
      const OdSmartPtr<OdFlatMemStream> body =
          OdFlatMemStream::createNew(m_body.asArrayPtr(), OdUInt64(bodySize));
      // The reader gets a filer over the body alone, so its reads do not move the file's position.
      // The next record is found by the record length, whatever the reader consumed.
      OdStaticRxObject<OdR12DwgFiler> bodyFiler;
      bodyFiler.attach(body, this);
      reader(*this, bodyFiler, result);
      // A strict read wants the body read to its end by the reader of its type; another read
      // names the record, whose flags give it fields, or a kind, that its bytes do not hold.
      if (body->tell() != OdUInt64(bodySize)) {
        OdString finding;
        finding.format(u"entity record at 0x%llX (type %d): %llu of its %lld body bytes read",
                       static_cast<unsigned long long>(m_entityStart), int(m_entityType),
                       static_cast<unsigned long long>(body->tell()),
                       static_cast<long long>(bodySize));
        if (m_strict)
          oddwgThrowStrictReadFailure(finding);
        reportUnreadBody(finding);
      }
    }
  }
  if (withCrc) {
    OdUInt8 stored[2];
    // The stored CRC is read through the same stream so that it enters the running value, which is
    // then 0 if the record is intact. The two bytes themselves are not compared.
    file->getBytes(stored, 2);
    checkR12Crc(u"Object");
  }
  advanceR12Progress(m_entityLength);
  return true;
}

// --- the loader of the dispatch ---

void OdDwgR12Loader::startDbLoading(OdDbDatabase* database, OdDbHostAppProgressMeter* meter) {
  OdDbHostAppServices* services = database ? database->appServices() : nullptr;
  // The wrapping has to come before the version check, which starts the CRC at 0. A stream that
  // already computes a CRC is not wrapped again.
  if (services && services->wrapStreamsWithCrc() && stream() && !crcStream())
    setStream(OdStreamWithCrc16::createObject(stream()));
  OdDwgR12FileLoader::startDbLoading(database, meter);
}

void OdDwgR12Loader::endDbLoading() {
  OdDbDatabase* db = database();
  if (!db)
    return;
  startProgress(db, oddbFormatMessage(db->appServices(), eLoadingDwgFile));
  const OdDwgProgressScope progress(this);
  if (OdDbHostAppProgressMeter* progressMeter = meter())
    progressMeter->setLimit(100);
  loadR12Drawing();
}
