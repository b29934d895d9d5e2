// The R12 file layout as the writer lays it out: file header, entities section, table area,
// blocks section and auxiliary header, and the fixed-size records of the ten tables.

#include "fileio/dwg/r12/OdDwgR12FileWriter.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/dbimpl/OdDbNotSavedReport.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecordImpl.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecordImpl.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/symboltables/OdDbUCSTableRecord.h"
#include "database/core/symboltables/OdDbVXTableRecord.h"
#include "database/core/values/OdDbFilerUtils.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/polylines/OdEntitySeqEndContainer.h"
#include "database/entities/text/OdDbText.h"
#include "fileio/dwg/OdDwgR12Tables.h"
#include "fileio/dwg/OdStreamWithCrc.h"
#include "fileio/dwg/r12/OdR12DwgFiler.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/MemoryStream.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The writer reserves this many zero bytes at the front of the file and writeFileHeader fills them
// last. Its fields must fit in exactly this room, because the begin sentinel of the entities
// section starts at the very next byte.
constexpr OdUInt32 kHeaderSize = 1727;
constexpr OdUInt16 kHeaderCrcMask = 0x6718;
// Marks the block addresses and the size of the blocks section. patchBlockAddress limits offsets
// to 0x03FFFFFF, so an offset can never reach this bit.
constexpr OdUInt32 kBlockAddressFlag = 0x40000000u;
// Written where a linetype index is expected. The ByLayer and ByBlock linetypes get no record in
// the linetype table, so they have no index of their own.
constexpr OdInt16 kByLayer = 32767;
constexpr OdInt16 kByBlock = 32766;

// Follows the six characters of the version string, so the first field after these bytes starts at
// offset 17.
constexpr OdUInt8 kFixedHeaderBytes[11] = {0, 0, 0, 0, 0, 0, 1, 3, 0, 5, 0};
// The extra entities section starts after the blocks section's end sentinel and its own begin
// sentinel.
constexpr OdUInt32 kExtraSectionOffset = 32;

// The cast is unchecked: the caller must already know the object's class, as writeTableRecord does
// from the table number.
template <class Impl>
Impl* implOf(const OdDbObject* object) {
  return static_cast<Impl*>(OdDbObjectImpl::getImpl(object));
}

constexpr OdUInt8 kAttributeDefinitionsFlag = 0x02;

// Stops at the first attribute definition found. A block without one is walked to its end, with
// every entity in it opened.
bool holdsAttributeDefinitions(const OdDbBlockTableRecord* block) {
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
    if (!OdDbAttributeDefinition::cast(it->objectId().openObjectOrNull()).isNull())
      return true;
  }
  return false;
}

// Passed to the class definition below, so that the writer can be created through its runtime
// class.
OdRxObjectPtr newWriter() {
  return OdRxObjectImpl<OdDwgR12FileWriter>::createObject();
}

// The arrowhead block's name as the header and dimension styles keep it: without the leading
// "_" of the standard arrowheads.
OdString arrowName(const OdDbObjectId& blockId) {
  // An id that opens no symbol table record gives an empty name, which writeFixedString turns into
  // a field of zeros. "_DOT" comes out as "DOT", while a name without the underscore is kept
  // whole.
  const OdDbSymbolTableRecordPtr block = OdDbSymbolTableRecord::cast(blockId.openObjectOrNull());
  const OdString name = block.isNull() ? OdString() : block->getName();
  return !name.isEmpty() && name.charAt(0) == u'_' ? name.midPart(1) : name;
}

} // namespace

OD_RX_DEFINE_CLASS(OdDwgR12FileWriter, OdDwgFileController, newWriter)

OdDwgR12FileWriter::OdDwgR12FileWriter() = default;
OdDwgR12FileWriter::~OdDwgR12FileWriter() = default;

// The cast holds only once writeFile has put its CRC stream in place as the controller's stream.
OdStreamWithCrc16* OdDwgR12FileWriter::crcStream() const {
  return static_cast<OdStreamWithCrc16*>(stream());
}

// The lower of the drawing's own seed and one above the highest handle noted during the save. With
// a highest handle of 0x2F and a drawing seed of 0x80 the result is 0x30. Both headers ask for it
// after the entities and blocks are written, so they store the same value.
OdDbHandle OdDwgR12FileWriter::handleSeed() const {
  const OdUInt64 seed = OdUInt64(database()->handseed());
  return OdDbHandle(std::min(seed, m_highestHandle + 1));
}

// Addresses in the file are signed 32-bit values. Position 0x7FFFFFFF still passes, while
// 0x80000000 throws instead of turning into a negative address.
OdInt32 OdDwgR12FileWriter::addressOf(OdUInt64 position) const {
  if (position > 0x7FFFFFFFu)
    throw OdError(eOutOfRange);
  return OdInt32(position);
}

// Takes the stream already set on the controller as the output. writeFile then replaces it there
// with a CRC stream wrapped round it.
void OdDwgR12FileWriter::writeDatabase(OdDbDatabase* database) {
  writeFile(stream(), database);
}

// The header and the table area hold addresses that are known only after later sections are
// written. The table records are therefore built in a memory stream first, the file is written
// front to back with zero-filled gaps for the header and the tables, and the gaps are filled at
// the end by seeking back. The order matters: records, entities, gap, blocks, auxiliary header,
// tables, header. Null arguments throw before anything is touched.
void OdDwgR12FileWriter::writeFile(OdStreamBuf* output, OdDbDatabase* database) {
  if (!output || !database)
    throw OdError(eInvalidInput);
  // The wrapper keeps a running CRC of the bytes put through it. The tables and both headers
  // restart it and read it back for their own checksums.
  setStream(OdStreamWithCrc16::createObject(output));
  startDbSaving(database);
  setDwgVersion(OdDb::kAC1009, 0);
  OdStreamBuf* file = stream();

  m_highestHandle = 0;
  m_pRecords = OdMemoryStream::createWithPageSize(2048);
  OdStaticRxObject<OdR12DwgFiler> records;
  records.attach(m_pRecords, this);
  // Has to come before the sections: findRecordIndex, the table sizes computed below and the block
  // address patches all work on the lists filled here.
  prepareTableRecords(records);

  // The current paper-space viewport is the paper-space layout's active one.
  const OdDbBlockTableRecordPtr paperSpace =
      OdDbBlockTableRecord::cast(database->getPaperSpaceId().openObjectOrNull());
  if (!paperSpace.isNull()) {
    if (const OdDbLayoutPtr layout = OdDbLayout::cast(paperSpace->getLayoutId().openObjectOrNull()))
      m_currentViewportId = layout->findActiveViewportId();
  }

  // Advances the file past the header, whose section addresses, table descriptors and handle seed
  // are not settled yet.
  oddwgPutZeros(file, kHeaderSize);
  writeEntitiesSection();

  // Room for the table area; the addresses of the tables follow from the records listed. Each
  // table's records follow the begin sentinel written before them (the first table's ends the
  // entities section) and are followed by the table's end sentinel and the next one's begin.
  m_tableAreaStart = file->tell();
  // Kept in 64 bits and checked by addressOf for each table, so an oversized area throws before an
  // offset is narrowed. Three records of 40 bytes move the next table on by 120 bytes plus
  // kR12SentinelSize; an empty table moves it on by the sentinel bytes alone.
  OdUInt64 position = m_tableAreaStart;
  for (int table : oddwgR12FileTableOrder) {
    TableDescriptor& descriptor = m_tables[table];
    descriptor.recordSize = oddwgR12RecordSize(oddwgR12RecordKinds[table]);
    descriptor.recordCount = m_records[table].ids.length();
    descriptor.offset = OdUInt32(addressOf(position));
    position += OdUInt64(descriptor.recordCount) * descriptor.recordSize;
    position += kR12SentinelSize;
  }
  // Exactly the number of bytes writeTables puts here later. A mismatch would either overwrite the
  // start of the blocks section or leave stray zeros before it.
  oddwgPutZeros(file, position - m_tableAreaStart);

  writeBlocksSection();
  oddwgNoteEntitiesOutsideBlocks(*this);
  writeAuxHeader();
  // The tables are copied only now, because writing the entities and blocks is what patches the
  // addresses into the records in memory.
  file->seek(OdInt64(m_tableAreaStart), OdDb::kSeekFromStart);
  writeTables(m_pRecords);
  file->seek(0, OdDb::kSeekFromStart);
  writeFileHeader();
  // Filling the gaps left the position near the front of the file, so it is put back behind the
  // last byte written.
  file->seek(0, OdDb::kSeekFromEnd);
  endDbSaving();
  m_pRecords.release();
}

// --- the table records ---

void OdDwgR12FileWriter::registerTableRecord(int table, const OdDbObjectId& id,
                                             const OdString& name) {
  // The lists run in parallel and an entry's position is the record's index in the file. A record
  // must therefore be registered in the same order as its bytes go into the records stream.
  RecordList& records = m_records[table];
  records.ids.append(id);
  records.names.append(name);
  records.used.append(0);
}

// Gives -1 for a null id without searching. That matters in table 9, where an added "Standard"
// style is listed under the null id and would otherwise match every unset reference.
OdInt32 OdDwgR12FileWriter::findRecordIndex(int table, const OdDbObjectId& id) const {
  if (id.isNull())
    return -1;
  const RecordList& records = m_records[table];
  for (OdUInt32 i = 0; i < records.ids.length(); ++i) {
    if (records.ids[i] == id)
      return OdInt32(i);
  }
  return -1;
}

// The strict form of findRecordIndex, for references that must resolve. It throws when the record
// is not listed, and also when its index is above 32767 and would not fit the signed 16-bit field.
OdInt16 OdDwgR12FileWriter::recordIndex(int table, const OdDbObjectId& id) const {
  const OdInt32 index = findRecordIndex(table, id);
  if (index < 0 || index > 0x7FFF)
    throw OdError_InvalidIndex();
  return OdInt16(index);
}

// Writes nothing to the file, but reports the entities the section writers cannot reach. It walks
// every object in the handle map and picks out entities owned by neither a block nor another
// entity, since those two kinds are reached through their owners.
void oddwgNoteEntitiesOutsideBlocks(OdDbFilerController& controller) {
  const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(controller.database())->objectMap();
  if (!map)
    return;
  for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
    const OdDbEntityPtr entity = OdDbEntity::cast(OdDbObjectId(it.stub()).openObjectOrNull());
    // A sequence end that no sequence lists closes nothing: leaving it out loses nothing (every
    // sequence written gets one); a block's begin and end go with the block.
    if (entity.isNull() || !OdDbSequenceEnd::cast(entity).isNull() ||
        !OdDbBlockBegin::cast(entity).isNull() || !OdDbBlockEnd::cast(entity).isNull())
      continue;
    // An erased owner opens as null here, but not in the second lookup below, which accepts erased
    // objects. Its entity is thus reported through noteEntityNotSaved, as is one with a null owner
    // id, and only an owner that cannot be opened at all counts as gone.
    const OdDbObjectPtr owner = entity->ownerId().openObjectOrNull();
    if (!OdDbEntity::cast(owner).isNull() || !OdDbBlockTableRecord::cast(owner).isNull() ||
        oddbNotSavedReport(controller.database()).goesWithTakenIn(entity->objectId()))
      continue;
    // One whose owner a damaged read lost is said so; the others' layouts R12 has no form for.
    if (!entity->ownerId().isNull() &&
        entity->ownerId().openObjectOrNull(OdDb::kForRead, /*openErased=*/true).isNull())
      oddbNoteNotSaved(entity.get(), OdDbNotSavedReport::ownerGone(entity->ownerId()));
    else
      controller.noteEntityNotSaved(entity.get());
  }
}

// These two blocks fill the entities section and are kept out of the block table and the blocks
// section. The block of any other layout is treated as an ordinary block.
bool OdDwgR12FileWriter::isLayoutBlock(const OdDbObjectId& blockId) const {
  OdDbDatabase* db = database();
  return blockId == db->getModelSpaceId() || blockId == db->getPaperSpaceId();
}

// Puts out exactly `width` bytes whatever the text, which keeps the fields after it at their fixed
// offsets. Text that fills the whole width has no terminating zero.
void OdDwgR12FileWriter::writeFixedString(OdR12DwgFiler& filer, const OdString& text,
                                          OdUInt32 width, const OdDbObjectId& objectId) {
  const int codePage = filer.codePage();
  const OdAnsiString narrow = oddwgR12NarrowText(text, codePage);
  int length = narrow.length();
  if (OdUInt32(length) > width) {
    // The cut is measured in the code page so that it falls between characters. With a width of 32
    // and a two-byte character straddling the limit, 31 bytes of text are kept and one zero
    // follows.
    length = oddwgR12WholeCharacters(narrow.chars(), length, int(width), codePage);
    if (OdDbHostAppServices* services = database()->appServices())
      services->warning(eStringTooLong, objectId);
  }
  if (length > 0)
    filer.writeBytes(narrow.chars(), OdUInt32(length));
  static constexpr OdUInt8 kZeros[256] = {};
  // Padding goes out in pieces of at most 256 bytes, and the loop does nothing when the text fills
  // the field.
  for (OdUInt32 left = width - OdUInt32(length); left > 0;) {
    const OdUInt32 chunk = std::min<OdUInt32>(left, sizeof kZeros);
    filer.writeBytes(kZeros, chunk);
    left -= chunk;
  }
}

// The number is the count of blocks registered so far, which is the index of the block now being
// written. With four blocks registered and a base name of "*U", the result is "*U4". It must be
// called before the record is registered; afterwards the number would be one too high.
OdString OdDwgR12FileWriter::writtenName(int table, OdDbSymbolTableRecord* record) const {
  const OdString name = record->getName();
  if (table != 1 || name.isEmpty() || name.charAt(0) != u'*')
    return name;
  // A reader numbers a "*" block by its place in the table: the name carries the number of the
  // record written, not its place in the drawing's table, where erased blocks may stand between.
  OdString numbered;
  numbered.format(u"%ls%u", OdDbBlockTableRecordImpl::getImpl(record)->baseName().wideChars(),
                  m_records[1].ids.length());
  return numbered;
}

// Writes the 35 bytes every table's record starts with: one byte of flags, 32 bytes of name and a
// 16-bit index of the external reference's block.
void OdDwgR12FileWriter::writeRecordHead(int table, OdR12DwgFiler& filer,
                                         OdDbSymbolTableRecord* record) {
  const OdDbSymbolTableRecordImpl* impl = OdDbSymbolTableRecordImpl::getImpl(record);
  OdUInt8 flags = impl->getFlags();
  // A block's flag 0x02 says what the block holds: whether an attribute definition is among its
  // entities.
  if (const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(record))
    flags = OdUInt8((flags & ~kAttributeDefinitionsFlag) |
                    (holdsAttributeDefinitions(block) ? kAttributeDefinitionsFlag : 0));
  filer.writeUInt8(flags);
  writeFixedString(filer, writtenName(table, record), 32, record->objectId());
  // Comes out as -1 for a record that belongs to no external reference. Table 1 is prepared before
  // the others, so the records of later tables can already find their block here.
  filer.writeInt16(OdInt16(findRecordIndex(1, impl->m_xrefBlockId)));
}

// Builds the records in order of table number, which need not be the order in the file;
// writeTables picks the tables out in file order by the starts kept here. It also settles each
// record's index, on which references from elsewhere in the file depend.
void OdDwgR12FileWriter::prepareTableRecords(OdR12DwgFiler& filer) {
  OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(database());
  OdStreamBuf* records = filer.stream();
  for (int table = 1; table <= kTableCount; ++table) {
    const OdDwgR12RecordKind& kind = oddwgR12RecordKinds[table];
    // Set before a missing table can be skipped, so that writeTables has a valid position to seek
    // to for an empty table as well.
    m_recordsStart[table] = records->tell();
    const OdDbObjectId tableId = *oddwgR12SymbolTableIds[kind.symbolTable](dbImpl);
    // Only R13 to 2000 DWG files carry the viewport-entity table: without it, an empty table.
    if (tableId.isNull() && table == DwgR12FileInfo::kVXTable)
      continue;
    const OdDbObjectPtr object = tableId.openObjectOrThrow();
    const OdDbSymbolTablePtr symbolTable = OdDbSymbolTable::cast(object);
    if (symbolTable.isNull())
      throw OdError_NotThatKindOfClass(object->getRxClass(), OdDbSymbolTable::classDescriptor());
    // The full size of a record on file, including the two bytes of its CRC.
    const OdUInt16 size = oddwgR12RecordSize(kind);
    for (OdDbSymbolTableIteratorPtr it = symbolTable->newIterator(); !it->done(); it->step()) {
      const OdDbSymbolTableRecordPtr record = OdDbSymbolTableRecord::cast(it->getRecord());
      if (record.isNull())
        throw OdError_NotThatKindOfClass(it->getRecordId().openObjectOrThrow()->getRxClass(),
                                         OdDbSymbolTableRecord::classDescriptor());
      const OdUInt64 start = records->tell();
      // A record left out writes no bytes and gets no index. Record n of a table therefore stays
      // at the table's start plus n times the record size: with 40-byte records, record 3 begins
      // 120 bytes in.
      const bool written = [&] {
        if (table == 1 && isLayoutBlock(record->objectId()))
          return false;
        if (table == 2 && (record->objectId() == dbImpl->m_linetypeByLayerId ||
                           record->objectId() == dbImpl->m_linetypeByBlockId))
          return false;
        writeTableRecord(table, filer, record);
        return true;
      }();
      if (!written)
        continue;
      // The rest of the record, its CRC included, zero until the table area is written.
      oddwgPutZeros(records, start + size - records->tell());
      registerTableRecord(table, record->objectId(), writtenName(table, record));
    }
    // Every R12 load completes a missing "Standard" dimension style at the table's end: written
    // there in its default form (the name upper case, as the save's conversion leaves names), the
    // file reads back as the drawing it was written from.
    if (table == 9 && !symbolTable->has(OdString(u"Standard"))) {
      // Added after the drawing's own styles, so their indexes do not move. The object exists only
      // for this call and is not put into the drawing.
      const OdDbDimStyleTableRecordPtr standard = OdDbDimStyleTableRecord::createObject();
      standard->setName(OdString(u"STANDARD"));
      const OdUInt64 start = records->tell();
      writeTableRecord(table, filer, standard);
      oddwgPutZeros(records, start + size - records->tell());
      // The null id lets the record count towards the table's size while no lookup by id can find
      // it.
      registerTableRecord(table, OdDbObjectId(), standard->getName());
    }
  }
}

// Writes the shared head and then the fields of the given table in file order. A case may stop
// short of the record size, since the caller fills the rest with zeros, but it must not go past
// it. The table number also decides the unchecked casts, so it has to match the record's class.
void OdDwgR12FileWriter::writeTableRecord(int table, OdR12DwgFiler& filer,
                                          OdDbSymbolTableRecord* record) {
  OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(database());
  writeRecordHead(table, filer, record);
  switch (table) {
  case 1:
    // The address of the BLOCK record, patched once the blocks section is written.
    m_blockPatches.push_back(filer.tell());
    filer.writeInt32(OdInt32(kBlockAddressFlag));
    break;
  case 2: {
    const auto* linetype = static_cast<OdDbLinetypeTableRecord*>(record);
    writeFixedString(filer, linetype->comments(), 48, record->objectId());
    filer.writeUInt8(OdUInt8(linetype->alignment()));
    // The record has twelve dash slots. A pattern of 15 dashes is stored with a count of 12 and
    // loses the last three; one of 4 dashes leaves eight slots at 0.0.
    const int count = std::min<int>(linetype->numDashes(), 12);
    filer.writeUInt8(OdUInt8(count));
    filer.writeDouble(linetype->patternLength());
    for (int i = 0; i < 12; ++i)
      filer.writeDouble(i < count ? linetype->dashLengthAt(i) : 0.0);
    break;
  }
  case 3: {
    OdDbLayerTableRecordImpl* impl = implOf<OdDbLayerTableRecordImpl>(record);
    // A layer that is switched off is marked by the sign of its colour: colour 5 is written as -5.
    filer.writeInt16(impl->signedColorIndex(/*negateWhenOff=*/true));
    const OdDbObjectId linetypeId = impl->m_linetypeId;
    // Also the result for a null linetype id. A linetype that is not among the written records
    // falls back to Continuous and then to ByLayer, so -1 never reaches the file.
    OdInt32 index = kByLayer;
    if (linetypeId == dbImpl->m_linetypeByBlockId)
      index = kByBlock;
    else if (!linetypeId.isNull() && linetypeId != dbImpl->m_linetypeByLayerId) {
      index = findRecordIndex(2, linetypeId);
      if (index < 0)
        index = findRecordIndex(2, dbImpl->m_linetypeContinuousId);
      if (index < 0)
        index = kByLayer;
    }
    filer.writeInt16(OdInt16(index));
    break;
  }
  case 4: {
    const auto* style = static_cast<OdDbTextStyleTableRecord*>(record);
    filer.writeDouble(style->textSize());
    filer.writeDouble(style->xScale());
    filer.writeDouble(style->obliquingAngle());
    // Backwards is bit 2 and upside down is bit 4, so a style with both stores 6.
    filer.writeUInt8(OdUInt8((style->isBackwards() ? 2 : 0) | (style->isUpsideDown() ? 4 : 0)));
    filer.writeDouble(style->lastHeightUsed());
    writeFixedString(filer, style->fileName(), 64, record->objectId());
    // For a shape file the big font field is not written here; the caller's padding leaves it
    // zero.
    if (!style->isShapeFile())
      writeFixedString(filer, style->bigFontFileName(), 64, record->objectId());
    break;
  }
  case 5: {
    const OdDbViewTableRecordImpl* impl = implOf<OdDbViewTableRecordImpl>(record);
    filer.writeDouble(impl->m_viewHeight);
    filer.writePoint2d(impl->m_viewCenter);
    filer.writeDouble(impl->m_viewWidth);
    filer.writeVector3d(impl->m_viewDirection);
    filer.writeInt16(OdViInfo::viewModeToDxf(impl->m_viewMode));
    filer.writePoint3d(impl->m_target);
    filer.writeDouble(impl->m_lensLength);
    filer.writeDouble(impl->m_twistAngle);
    filer.writeDouble(impl->m_frontClipDistance);
    filer.writeDouble(impl->m_backClipDistance);
    filer.writeInt16(impl->m_renderMode);
    break;
  }
  case 6: {
    const OdDbUCSTableRecordImpl* impl = implOf<OdDbUCSTableRecordImpl>(record);
    filer.writePoint3d(impl->m_origin);
    filer.writeVector3d(impl->m_xAxis);
    filer.writeVector3d(impl->m_yAxis);
    break;
  }
  case 7: {
    const OdDbViewportTableRecordImpl* impl = implOf<OdDbViewportTableRecordImpl>(record);
    filer.writePoint2d(impl->m_lowerLeft);
    filer.writePoint2d(impl->m_upperRight);
    filer.writePoint3d(impl->m_target);
    filer.writeVector3d(impl->m_viewDirection);
    filer.writeDouble(impl->m_twistAngle);
    filer.writeDouble(impl->m_viewHeight);
    filer.writePoint2d(impl->m_viewCenter);
    // A width of 1e-10 or less in magnitude gives 0.0, which avoids dividing by zero or by almost
    // nothing.
    filer.writeDouble(std::fabs(impl->m_viewWidth) > 1e-10 ? impl->m_viewHeight / impl->m_viewWidth
                                                           : 0.0);
    filer.writeDouble(impl->m_lensLength);
    filer.writeDouble(impl->m_frontClipDistance);
    filer.writeDouble(impl->m_backClipDistance);
    filer.writeInt16(OdViInfo::viewModeToDxf(impl->m_viewMode));
    filer.writeInt16(OdInt16(impl->m_circleSides));
    filer.writeInt16(impl->m_fastZoom ? 1 : 0);
    // Bit 1 shows the icon and bit 2 places it at the origin, so both together store 3. The file
    // header packs the same pair in the same way.
    filer.writeInt16(OdInt16((impl->m_iconOn ? 1 : 0) | (impl->m_iconAtOrigin ? 2 : 0)));
    filer.writeInt16(impl->m_snapOn ? 1 : 0);
    filer.writeInt16(impl->m_gridOn ? 1 : 0);
    filer.writeInt16(impl->m_isometricSnap ? 1 : 0);
    filer.writeInt16(impl->m_snapIsoPair);
    filer.writeDouble(impl->m_snapAngle);
    filer.writePoint2d(impl->m_snapBase);
    filer.writeVector2d(impl->m_snapSpacing);
    filer.writeVector2d(impl->m_gridSpacing);
    break;
  }
  // Records of this table have nothing beyond the shared head; the padding makes up the rest.
  case 8:
    break;
  case 9: {
    const OdDimensionInfo& b = implOf<OdDbDimStyleTableRecordImpl>(record)->m_dimInfo;
    // The order of the names in this list and the ones below is the order on file: the doubles,
    // then the one-byte values, then the strings. Moving an entry shifts a value into another
    // variable's place.
    for (double value : {b.m_DIMSCALE, b.m_DIMASZ, b.m_DIMEXO, b.m_DIMDLI, b.m_DIMEXE, b.m_DIMRND,
                         b.m_DIMDLE, b.m_DIMTP, b.m_DIMTM, b.m_DIMTXT, b.m_DIMCEN, b.m_DIMTSZ,
                         b.m_DIMALTF, b.m_DIMLFAC, b.m_DIMTVP})
      filer.writeDouble(value);
    for (int value :
         {int(b.m_DIMTOL), int(b.m_DIMLIM), int(b.m_DIMTIH), int(b.m_DIMTOH), int(b.m_DIMSE1),
          int(b.m_DIMSE2), int(b.m_DIMTAD), int(b.m_DIMZIN), int(b.m_DIMALT), int(b.m_DIMALTD),
          int(b.m_DIMTOFL), int(b.m_DIMSAH), int(b.m_DIMTIX), int(b.m_DIMSOXD)})
      filer.writeUInt8(OdUInt8(value));
    writeFixedString(filer, b.m_DIMPOST, 16, record->objectId());
    writeFixedString(filer, b.m_DIMAPOST, 16, record->objectId());
    // Arrow blocks are stored by name and not by index, so an unset arrow is simply an empty name.
    for (const OdDbObjectId& arrow : {b.m_DIMBLK, b.m_DIMBLK1, b.m_DIMBLK2})
      writeFixedString(filer, arrowName(arrow), 33, record->objectId());
    for (const OdCmColor& color : {b.m_DIMCLRD, b.m_DIMCLRE, b.m_DIMCLRT})
      filer.writeInt16(OdInt16(color.colorIndex()));
    filer.writeDouble(b.m_DIMTFAC);
    filer.writeDouble(b.m_DIMGAP);
    break;
  }
  case 10: {
    const auto* header = static_cast<OdDbVXTableRecord*>(record);
    // The address of the viewport's VIEWPORT record once it is written; -1 while it is not, as
    // for no viewport: a viewport R12 cannot carry (a proxy) is not written.
    const OdDbObjectId viewportId = header->viewportId();
    // The position is taken before the field is written, so it points at the four bytes that
    // patchViewportAddress overwrites later.
    if (!viewportId.isNull() && !viewportId.isErased())
      m_viewportPatches.emplace_back(viewportId, filer.tell());
    filer.writeInt32(-1);
    // The position of the next record in the VX table.
    OdInt16 next = 0;
    const OdDbObjectId nextId = header->nextRecordId();
    if (!nextId.isNull()) {
      const OdDbSymbolTablePtr table = OdDbSymbolTable::cast(record->ownerId().openObjectOrNull());
      OdInt16 position = 0;
      // Found by walking the table because the next record may not be registered yet, so
      // findRecordIndex could miss it. No record of this table is left out when the tables are
      // prepared, so the count equals the file index: a next record that stands third gives 2.
      // With no next record, or one not found, the field stays 0.
      for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step()) {
        if (it->getRecordId() == nextId) {
          next = position;
          break;
        }
        ++position;
      }
    }
    filer.writeInt16(next);
    break;
  }
  default:
    break;
  }
}

// Called just before the block's begin record is written, with the position where that record will
// start. It works on the records in memory, so it must run before writeTables copies them.
void OdDwgR12FileWriter::patchBlockAddress(const OdDbObjectId& blockId, OdUInt64 position) {
  // Each block record written adds one entry to m_blockPatches, in the order the blocks are
  // registered, so the index in table 1 also picks the entry to patch.
  const OdInt32 index = findRecordIndex(1, blockId);
  if (index < 0 || OdUInt32(index) >= m_blockPatches.size())
    throw OdError_InvalidIndex();
  // Block addresses count from the start of the blocks section, not of the file. A block 0x120
  // bytes into the section is stored as 0x40000120 once the flag is added.
  const OdUInt64 relative = position - m_blocksStart;
  if (relative > 0x03FFFFFFu)
    throw OdError(eOutOfRange);
  OdStaticRxObject<OdR12DwgFiler> filer;
  filer.attach(m_pRecords, this);
  // Remembered so that the shared records stream is left at the position where it was found.
  const OdUInt64 end = m_pRecords->tell();
  m_pRecords->seek(OdInt64(m_blockPatches[OdUInt32(index)]), OdDb::kSeekFromStart);
  filer.writeInt32(OdInt32(OdUInt32(relative) | kBlockAddressFlag));
  m_pRecords->seek(OdInt64(end), OdDb::kSeekFromStart);
}

// Stores the position counted from the start of the file, unlike the address of a block. An id
// that no record names changes nothing.
void OdDwgR12FileWriter::patchViewportAddress(const OdDbObjectId& viewportId, OdUInt64 position) {
  OdStaticRxObject<OdR12DwgFiler> filer;
  filer.attach(m_pRecords, this);
  const OdUInt64 end = m_pRecords->tell();
  // The loop runs on after a match, so if several records name the same viewport they all receive
  // the address.
  for (const auto& [id, at] : m_viewportPatches) {
    if (id != viewportId)
      continue;
    m_pRecords->seek(OdInt64(at), OdDb::kSeekFromStart);
    filer.writeInt32(addressOf(position));
  }
  m_pRecords->seek(OdInt64(end), OdDb::kSeekFromStart);
}

// Expects the file to stand at the start of the table area. It copies the finished records in file
// order and replaces the two zero bytes at the end of each with its checksum.
void OdDwgR12FileWriter::writeTables(OdStreamBuf* records) {
  OdStreamBuf* file = stream();
  OdStreamWithCrc16* crc = crcStream();
  std::vector<OdUInt8> bytes;
  for (int table : oddwgR12FileTableOrder) {
    const OdDwgR12RecordKind& kind = oddwgR12RecordKinds[table];
    const OdUInt16 size = oddwgR12RecordSize(kind);
    bytes.resize(size);
    records->seek(OdInt64(m_recordsStart[table]), OdDb::kSeekFromStart);
    for (OdUInt32 i = 0; i < m_records[table].ids.length(); ++i) {
      records->getBytes(bytes.data(), size);
      // Each record has a checksum of its own, so the running CRC starts again from zero here.
      crc->setCrc(0);
      file->putBytes(bytes.data(), size - 2u);
      // Read before the two checksum bytes are put out, since those pass through the same stream
      // and would change it. The mask differs by kind of record.
      const OdUInt16 value = OdUInt16(crc->crc() ^ oddwgR12RecordCrcMask(kind));
      // Low byte first: 0x1234 is stored as 34 12.
      const OdUInt8 stored[2] = {OdUInt8(value), OdUInt8(value >> 8)};
      file->putBytes(stored, 2);
    }
    // Written for an empty table too, in step with the offsets worked out in writeFile.
    file->putBytes(kind.data, OdUInt32(kR12SentinelSize));
  }
}

// --- the sections ---

void OdDwgR12FileWriter::writeEntitiesSection() {
  OdStreamBuf* file = stream();
  OdDbDatabase* db = database();
  file->putBytes(oddwgR12EntitiesBegin, sizeof oddwgR12EntitiesBegin);
  // Taken after the begin sentinel, and the end address is taken before the end sentinel, so the
  // two enclose the entities alone.
  m_entitiesStart = OdUInt32(addressOf(file->tell()));
  m_owners[0] = db->getModelSpaceId();
  m_owners[1] = db->getPaperSpaceId();
  m_writingPaperSpace = false;
  writeBlockEntities(m_owners[0]);
  // Set only while the paper-space entities are written and cleared again afterwards, so that the
  // entities of the blocks section do not count as paper space.
  m_writingPaperSpace = true;
  writeBlockEntities(m_owners[1]);
  m_writingPaperSpace = false;
  m_entitiesEnd = OdUInt32(addressOf(file->tell()));
  file->putBytes(oddwgR12EntitiesEnd, sizeof oddwgR12EntitiesEnd);
}

// Serves model space, paper space and ordinary blocks alike. Each entity is followed at once by
// its sub-entities, because a sequence has to stand directly behind the record that opened it.
// Entities that cannot be opened are passed over, but an id that is not a block throws.
void OdDwgR12FileWriter::writeBlockEntities(const OdDbObjectId& blockId) {
  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(blockId.openObjectOrThrow());
  if (block.isNull())
    throw OdError_NotThatKindOfClass(blockId.openObjectOrThrow()->getRxClass(),
                                     OdDbBlockTableRecord::classDescriptor());
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
    const OdDbEntityPtr entity = OdDbEntity::cast(it->objectId().openObjectOrNull());
    if (entity.isNull())
      continue;
    writeEntity(entity);
    writeSubEntities(entity);
  }
}

// Relies on writeEntity having set m_sequenceOpen for the container just written. On every way out
// the flag is false again, so the next entity does not pass for part of this sequence.
void OdDwgR12FileWriter::writeSubEntities(OdDbEntity* container) {
  // Only the containers whose record opened a sequence write their sub-entities.
  if (!m_sequenceOpen)
    return;
  OdEntityContainer* entities = OdDbObjectImpl::getImpl(container)->entityContainer();
  if (!entities) {
    m_sequenceOpen = false;
    return;
  }
  bool any = false;
  for (OdDbObjectIteratorPtr it = entities->newIterator(); !it->done(); it->step()) {
    const OdDbEntityPtr entity = OdDbEntity::cast(it->objectId().openObjectOrNull());
    if (entity.isNull())
      continue;
    // Writing a sub-entity goes through the same writeEntity, which may change both fields.
    // Restoring them keeps the container's sequence in force for the next sub-entity and for the
    // end record.
    const bool open = m_sequenceOpen;
    const OdUInt32 start = m_sequenceStart;
    writeEntity(entity);
    m_sequenceOpen = open;
    m_sequenceStart = start;
    any = true;
  }
  // A container with nothing written under it gets no end record.
  if (!any) {
    m_sequenceOpen = false;
    return;
  }
  // The container's own sequence end is used if it can be opened; otherwise a new one takes its
  // place for this file only.
  const auto* sequence = dynamic_cast<OdEntitySeqEndContainer*>(entities);
  OdDbEntityPtr end;
  if (sequence)
    end = OdDbEntity::cast(sequence->sequenceEndId().openObjectOrNull());
  if (end.isNull())
    end = OdDbSequenceEnd::createObject();
  writeEntity(end);
  m_sequenceOpen = false;
}

// Writes each block as its begin, its entities and its end, and patches the block's address into
// its table record on the way. The two layout blocks are skipped, as their entities already stand
// in the entities section.
void OdDwgR12FileWriter::writeBlocksSection() {
  OdStreamBuf* file = stream();
  OdDbDatabase* db = database();
  // Must be set before the first patchBlockAddress, which subtracts it from each block's position.
  m_blocksStart = OdUInt32(addressOf(file->tell()));
  const OdDbSymbolTablePtr blocks =
      OdDbSymbolTable::cast(db->getBlockTableId().openObjectOrThrow());
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
    const OdDbObjectId blockId = it->getRecordId();
    if (isLayoutBlock(blockId))
      continue;
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(it->getRecord());
    if (block.isNull())
      continue;
    patchBlockAddress(blockId, file->tell());
    // Outside the entities section there is no split between model and paper space, so both slots
    // name the block.
    m_owners[0] = m_owners[1] = blockId;
    writeEntity(OdDbEntity::cast(block->openBlockBegin(OdDb::kForRead)));
    // The content of an external reference lives in its own drawing, so only its begin and end are
    // written.
    if (!OdDbBlockTableRecordImpl::getImpl(block)->isXref())
      writeBlockEntities(blockId);
    writeEntity(OdDbEntity::cast(block->openBlockEnd(OdDb::kForRead)));
  }
  m_blocksSize = OdUInt32(addressOf(file->tell())) - m_blocksStart;
  // The address is worked out although the section is empty. With the blocks at 10000 and a size
  // of 500 it is 10532.
  m_extraStart = OdUInt32(addressOf(OdUInt64(m_blocksStart) + m_blocksSize + kExtraSectionOffset));
  m_extraSize = 0;
}

// Repeats the section addresses, the handle seed and the table descriptors behind the blocks
// section. It needs the blocks section written first, for its start address and for the highest
// handle.
void OdDwgR12FileWriter::writeAuxHeader() {
  OdStreamBuf* file = stream();
  OdStreamWithCrc16* crc = crcStream();
  file->putBytes(oddwgR12AuxLeadingBlock, sizeof oddwgR12AuxLeadingBlock);
  // Restarted behind the leading block, so the checksum covers the fields from the next one on and
  // not the leading bytes.
  crc->setCrc(0);
  const OdUInt64 after = file->tell();
  OdStaticRxObject<OdR12DwgFiler> filer;
  filer.attach(file, this);
  filer.writeInt16(16);
  filer.writeInt16(138);
  filer.writeInt32(OdInt32(m_entitiesStart));
  filer.writeInt32(OdInt32(m_entitiesEnd));
  filer.writeInt32(OdInt32(m_blocksStart));
  filer.writeInt32(addressOf(after - 32));
  const OdDbHandle seed = handleSeed();
  filer.writeInt16(seed.isNull() ? 0 : 1);
  filer.writeDbHandle(seed);
  filer.writeInt16(kTableCount);
  // The codes go by place in the file and not by table number, so both arrays are read with the
  // same i.
  for (int i = 0; i < kTableCount; ++i) {
    const TableDescriptor& descriptor = m_tables[oddwgR12FileTableOrder[i]];
    filer.writeInt16(oddwgR12AuxTableCodes[i]);
    filer.writeInt16(OdInt16(descriptor.recordSize));
    filer.writeInt16(OdInt16(descriptor.recordCount));
    filer.writeInt32(OdInt32(descriptor.offset));
  }
  filer.writeInt32(addressOf(after - 16));
  // The checksum is read before its own two bytes are written, and so does not cover them.
  filer.writeInt16(OdInt16(crc->crc() ^ kR12AuxCrcMask));
  file->putBytes(oddwgR12AuxEnd, sizeof oddwgR12AuxEnd);
}

// --- the file header ---

namespace {

// The fields of the file header in file order.
class HeaderWriter {
public:
  HeaderWriter(OdDwgR12FileWriter& writer, OdR12DwgFiler& filer)
      : m_writer(writer), m_filer(filer) {}

  // Takes a wide value and keeps the low 16 bits, so callers can pass 0xFFFF for "none" and have
  // it stored as FF FF.
  void rs(OdInt32 value) { m_filer.writeInt16(OdInt16(value)); }
  void rc(OdInt32 value) { m_filer.writeUInt8(OdUInt8(value)); }
  void rd(double value) { m_filer.writeDouble(value); }
  void rl(OdInt32 value) { m_filer.writeInt32(value); }
  void point2d(const OdGePoint2d& value) { m_filer.writePoint2d(value); }
  void point3d(const OdGePoint3d& value) { m_filer.writePoint3d(value); }
  void vector2d(const OdGeVector2d& value) { m_filer.writeVector2d(value); }
  void vector3d(const OdGeVector3d& value) { m_filer.writeVector3d(value); }
  void zeros(OdUInt32 count) {
    for (OdUInt32 i = 0; i < count; ++i)
      m_filer.writeUInt8(0);
  }
  // Header text belongs to no object, so a warning about text that is too long carries the null
  // id.
  void text(const OdString& value, OdUInt32 width) {
    m_writer.writeFixedString(m_filer, value, width, OdDbObjectId());
  }
  void color(const OdCmColor& value) { rs(OdInt32(value.colorIndex())); }
  // Ten bytes: a 16-bit record size, a 32-bit record count and a 32-bit offset, as filled in by
  // writeFile.
  void descriptor(int table) {
    const DwgR12FileInfo::TableDescriptor& d = m_writer.m_tables[table];
    rs(d.recordSize);
    rl(OdInt32(d.recordCount));
    rl(OdInt32(d.offset));
  }
  // A record index of a header variable; `none` for the null id.
  void index(int table, const OdDbObjectId& id, OdInt32 none) {
    // Only a null id gets the substitute. An id that is set but not among the written records
    // throws.
    rs(id.isNull() ? none : OdInt32(m_writer.recordIndex(table, id)));
  }

private:
  OdDwgR12FileWriter& m_writer;
  OdR12DwgFiler& m_filer;
};

} // namespace

// Runs last, with the file at position 0, when all the addresses and sizes it stores are known.
// The fields are told apart only by their order and width, so adding, dropping or resizing one
// displaces everything behind it.
void OdDwgR12FileWriter::writeFileHeader() {
  OdDbDatabase* db = database();
  OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(db);
  const OdDbHeaderBlock& h = dbImpl->m_header;
  const OdDbHostAppServices* host = db->appServices();
  OdStreamWithCrc16* crc = crcStream();
  // Starts at the first byte of the file, so the closing checksum covers the whole header before
  // it.
  crc->setCrc(0);
  OdStaticRxObject<OdR12DwgFiler> filer;
  filer.attach(stream(), this);
  HeaderWriter out(*this, filer);

  // The active viewport gives the view values.
  const OdDbObjectPtr viewportTable = dbImpl->m_viewportTableId.openObjectOrThrow();
  const OdDbViewportTablePtr viewports = OdDbViewportTable::cast(viewportTable);
  if (viewports.isNull())
    throw OdError_NotThatKindOfClass(viewportTable->getRxClass(),
                                     OdDbViewportTable::classDescriptor());
  OdDbViewportTableRecordPtr active;
  if (const OdDbObjectPtr record = viewports->getActiveViewportId().openObjectOrNull()) {
    active = OdDbViewportTableRecord::cast(record);
    if (active.isNull())
      throw OdError_NotThatKindOfClass(record->getRxClass(),
                                       OdDbViewportTableRecord::classDescriptor());
  } else {
    // With no active viewport, a newly created record supplies default view values, and the header
    // keeps its full length.
    active = OdDbViewportTableRecord::createObject();
  }
  // A plain pointer into `active`, which must stay alive for as long as the view values are read.
  const OdDbViewportTableRecordImpl* view = implOf<OdDbViewportTableRecordImpl>(active);

  filer.writeBytes("AC1009", 6);
  filer.writeBytes(kFixedHeaderBytes, sizeof kFixedHeaderBytes);
  out.rs(205);
  out.rc(0);
  out.rl(OdInt32(m_entitiesStart));
  out.rl(OdInt32(m_entitiesEnd));
  out.rl(OdInt32(m_blocksStart));
  out.rl(OdInt32(m_blocksSize | kBlockAddressFlag));
  out.rl(OdInt32(m_extraStart));
  out.rl(OdInt32(m_extraSize | 0x80000000u));
  // The descriptors are not kept together: these five stand here in this order, and those of
  // tables 6 to 10 follow one by one further down.
  for (int table : {1, 3, 4, 2, 5})
    out.descriptor(table);
  out.point3d(h.m_INSBASE);
  out.rs(h.m_PLINEGEN);
  out.point3d(h.m_EXTMIN);
  out.point3d(h.m_EXTMAX);
  out.point2d(h.m_LIMMIN);
  out.point2d(h.m_LIMMAX);
  out.point3d(OdGePoint3d(view->m_viewCenter.x, view->m_viewCenter.y, 0.0));
  out.rd(view->m_viewHeight);
  out.rs(view->m_snapOn ? 1 : 0);
  out.vector2d(view->m_snapSpacing);
  out.point2d(view->m_snapBase);
  out.rd(view->m_snapAngle);
  out.rs(view->m_isometricSnap ? 1 : 0);
  out.rs(view->m_snapIsoPair);
  out.rs(view->m_gridOn ? 1 : 0);
  out.vector2d(view->m_gridSpacing);
  out.rs(h.m_ORTHOMODE);
  out.rs(h.m_REGENMODE);
  out.rs(h.m_FILLMODE);
  out.rs(h.m_QTEXTMODE);
  // Some settings belong to the host application and not to the drawing. Without host services a
  // fixed default is written, here 2.
  out.rs(host ? host->getDRAGMODE() : 2);
  out.rd(h.m_LTSCALE);
  out.rd(h.m_TEXTSIZE);
  out.rd(h.m_TRACEWID);
  out.index(3, h.m_CLAYER, 0);
  out.rc(15);
  out.zeros(9);
  out.rc(h.m_PSLTSCALE);
  out.rc(0);
  out.rs(h.m_TREEDEPTH);
  out.zeros(10);
  out.rs(h.m_LUNITS);
  out.rs(h.m_LUPREC);
  out.rs(0);
  out.point2d(OdGePoint2d());
  out.rd(h.m_SKETCHINC);
  out.rd(h.m_FILLETRAD);
  out.rs(h.m_AUNITS);
  out.rs(h.m_AUPREC);
  out.index(4, h.m_TEXTSTYLE, 0);
  out.rs(host ? host->getOSMODE() : 0);
  out.rs(h.m_ATTMODE);
  const OdString menu = h.m_MENUNAME;
  // The menu name is split over two fields. One of 20 characters puts 15 here and the other 5 into
  // the 45-byte field below.
  out.text(menu.leftPart(15), 15);
  for (double value :
       {dbImpl->m_DIMSCALE, dbImpl->m_DIMASZ, dbImpl->m_DIMEXO, dbImpl->m_DIMDLI, dbImpl->m_DIMEXE,
        dbImpl->m_DIMTP, dbImpl->m_DIMTM, dbImpl->m_DIMTXT, dbImpl->m_DIMCEN, dbImpl->m_DIMTSZ})
    out.rd(value);
  for (int value :
       {int(dbImpl->m_DIMTOL), int(dbImpl->m_DIMLIM), int(dbImpl->m_DIMTIH), int(dbImpl->m_DIMTOH),
        int(dbImpl->m_DIMSE1), int(dbImpl->m_DIMSE2), int(dbImpl->m_DIMTAD)})
    out.rc(value);
  out.rs(h.m_LIMCHECK);
  out.text(menu.length() > 15 ? menu.midPart(15) : OdString(), 45);
  out.rd(h.m_ELEVATION);
  out.rd(h.m_THICKNESS);
  out.vector3d(view->m_viewDirection);
  out.zeros(146);
  out.rs(host && host->getBLIPMODE() ? 1 : 0);
  out.rc(dbImpl->m_DIMZIN);
  out.rd(dbImpl->m_DIMRND);
  out.rd(dbImpl->m_DIMDLE);
  out.text(arrowName(dbImpl->m_DIMBLK), 31);
  out.rl(0);
  out.rs(host ? host->getCOORDS() : 1);
  out.color(h.m_CECOLOR);
  // The null id, ByLayer and ByBlock are dealt with first because they have no record in the
  // table, and recordIndex would throw for them.
  if (h.m_CELTYPE.isNull() || h.m_CELTYPE == dbImpl->m_linetypeByLayerId)
    out.rs(kByLayer);
  else if (h.m_CELTYPE == dbImpl->m_linetypeByBlockId)
    out.rs(kByBlock);
  else
    out.rs(recordIndex(2, h.m_CELTYPE));
  for (const OdJulianDateTime& date : {h.m_TDUCREATE, h.m_TDUUPDATE, h.m_TDINDWG, h.m_TDUSRTIMER})
    oddbWriteJulianDate(&filer, date);
  out.rs(h.m_USRTIMER);
  out.rs(view->m_fastZoom ? 1 : 0);
  out.rs(h.m_SKPOLY);
  out.zeros(14);
  out.rd(h.m_ANGBASE);
  out.rs(h.m_ANGDIR);
  out.rs(h.m_PDMODE);
  out.rd(h.m_PDSIZE);
  out.rd(h.m_PLINEWID);
  for (OdInt16 value : {h.m_USERI1, h.m_USERI2, h.m_USERI3, h.m_USERI4, h.m_USERI5})
    out.rs(value);
  for (double value : {h.m_USERR1, h.m_USERR2, h.m_USERR3, h.m_USERR4, h.m_USERR5})
    out.rd(value);
  out.rc(dbImpl->m_DIMALT);
  out.rc(dbImpl->m_DIMALTD);
  out.rc(h.m_DIMASO);
  out.rc(h.m_DIMSHO);
  out.text(dbImpl->m_DIMPOST, 16);
  out.text(dbImpl->m_DIMAPOST, 16);
  out.rd(dbImpl->m_DIMALTF);
  out.rd(dbImpl->m_DIMLFAC);
  out.rs(h.m_SPLINESEGS);
  out.rs(h.m_SPLFRAME);
  // The two tests are built differently so that, without host services, ATTREQ counts as on and
  // ATTDIA as off.
  out.rs(host && !host->getATTREQ() ? 0 : 1);
  out.rs(host && host->getATTDIA() ? 1 : 0);
  out.rd(h.m_CHAMFERA);
  out.rd(h.m_CHAMFERB);
  out.rs(h.m_MIRRTEXT);
  out.descriptor(6);
  out.rs(oddwgR12CodePage(db));
  out.point3d(h.m_UCSORG);
  out.vector3d(h.m_UCSXDIR);
  out.vector3d(h.m_UCSYDIR);
  out.point3d(view->m_target);
  out.rd(view->m_lensLength);
  out.rd(view->m_twistAngle);
  out.rd(view->m_frontClipDistance);
  out.rd(view->m_backClipDistance);
  out.rs(0);
  out.rc(dbImpl->m_DIMTOFL);
  // The zero byte after the name brings the field to 33 bytes, the width an arrow name has in a
  // dimension style record, and ends even a name of 32 bytes.
  out.text(arrowName(dbImpl->m_DIMBLK1), 32);
  out.rc(0);
  out.text(arrowName(dbImpl->m_DIMBLK2), 32);
  out.rc(0);
  out.rc(dbImpl->m_DIMSAH);
  out.rc(dbImpl->m_DIMTIX);
  out.rc(dbImpl->m_DIMSOXD);
  out.rd(dbImpl->m_DIMTVP);
  out.zeros(32);
  out.rc(0);
  out.rs(1);
  filer.writeDbHandle(handleSeed());
  for (OdInt16 value : {h.m_SURFU, h.m_SURFV, h.m_SURFTYPE, h.m_SURFTAB1, h.m_SURFTAB2})
    out.rs(value);
  out.descriptor(7);
  out.rs(0);
  out.rs(h.m_SPLINETYPE);
  out.rs((view->m_iconOn ? 1 : 0) | (view->m_iconAtOrigin ? 2 : 0));
  // A coordinate system that is unset or not among the written records is stored as 0xFFFF and is
  // no error, unlike the indexes written through index().
  out.rs(findRecordIndex(6, h.m_UCSNAME) < 0 ? 0xFFFF : recordIndex(6, h.m_UCSNAME));
  out.descriptor(8);
  out.rs(1);
  out.rs(5);
  out.rs(1);
  out.descriptor(9);
  out.index(9, h.m_DIMSTYLE, 0);
  out.zeros(3);
  out.color(dbImpl->m_DIMCLRD);
  out.color(dbImpl->m_DIMCLRE);
  out.color(dbImpl->m_DIMCLRT);
  out.rs(h.m_SHADEDGE);
  out.rs(h.m_SHADEDIF);
  out.rs(h.m_UNITMODE);
  out.rs(0);
  for (double value : dbImpl->m_leadingDoubles)
    out.rd(value);
  for (const OdString& value : dbImpl->m_leadingStrings)
    out.text(value, 32);
  out.rd(dbImpl->m_DIMTFAC);
  out.point3d(h.m_PUCSORG);
  out.vector3d(h.m_PUCSXDIR);
  out.vector3d(h.m_PUCSYDIR);
  out.rs(findRecordIndex(6, h.m_PUCSNAME) < 0 ? 0xFFFF : recordIndex(6, h.m_PUCSNAME));
  out.rs(h.m_TILEMODE);
  out.rs(h.m_PLIMCHECK);
  out.rs(m_currentViewportWritten);
  out.point3d(h.m_PEXTMIN);
  out.point3d(h.m_PEXTMAX);
  out.point2d(h.m_PLIMMIN);
  out.point2d(h.m_PLIMMAX);
  out.point3d(h.m_PINSBASE);
  out.descriptor(10);
  out.rs(h.m_MAXACTVP);
  out.rd(dbImpl->m_DIMGAP);
  out.rd(h.m_PELEVATION);
  out.rs(h.m_VISRETAIN);
  // The checksum is computed before these last two bytes are written, so it covers everything in
  // the header except itself.
  out.rs(OdInt16(crc->crc() ^ kHeaderCrcMask));
}
