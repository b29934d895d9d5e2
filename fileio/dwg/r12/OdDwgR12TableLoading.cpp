// The tables of an R12 file: their records with the common fields and name fix-ups, the records
// the old format lacks, the header's table indices, and the finish of every table.

#include "fileio/dwg/r12/OdDwgR12FileLoader.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dictionary/OdDbDictionaryWithDefault.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecordImpl.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableImpl.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/symboltables/OdDimVarValues.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdDbAuditReport.h"
#include "fileio/dwg/OdDwgR12Tables.h"
#include "fileio/dwg/OdStreamWithCrc.h"
#include "fileio/dwg/r12/OdR12DwgFiler.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include <vector>

namespace {

constexpr OdInt32 kAC1006 = 13;
constexpr OdInt32 kAC1007 = 14;
// The record flag of old files: set on records that only stay when something uses them.
constexpr OdUInt8 kKeptIfUsed = 0x80;
// Set by readTableRecordHead on records that belong to an external reference; finishR12Table
// erases such records when VISRETAIN is off.
constexpr OdUInt8 kDependent = 0x10;

// The size of a record's common fields: flags, 32-byte name and, from AC1007 on, the xref index.
OdUInt32 recordHeadSize(OdInt32 version) {
  return version >= kAC1007 ? 35 : 33;
}

OdDbSymbolTableRecordImpl* recordImpl(OdDbSymbolTableRecord* record) {
  return OdDbSymbolTableRecordImpl::getImpl(record);
}

// The record of that name, created with `make` when the table lacks it.
template <class Record, class Make>
OdDbObjectId findOrAdd(const OdDbObjectId& tableId, const OdChar* name, Make make) {
  const OdDbObjectId found = oddbSymbolTableGetAt(tableId, OdString(name));
  // A record that already exists is returned untouched: make runs on new records, after the name
  // is set and before the record joins the table.
  if (!found.isNull())
    return found;
  const OdSmartPtr<Record> record = Record::createObject();
  record->setName(OdString(name));
  make(record.get());
  return oddbSymbolTableAdd(tableId, record.get());
}

} // namespace

// Maps the loader's table number to the database's symbol table through the record kind. The table
// is returned open for write, and a missing or wrongly typed object raises an exception, so
// callers need no null check.
OdSmartPtr<OdDbSymbolTable> OdDwgR12FileLoader::openR12Table(int table) const {
  OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(database());
  const OdDbObjectId tableId =
      *oddwgR12SymbolTableIds[oddwgR12RecordKinds[table].symbolTable](dbImpl);
  const OdDbObjectPtr object = tableId.openObjectOrThrow(OdDb::kForWrite);
  const OdSmartPtr<OdDbSymbolTable> symbolTable = OdDbSymbolTable::cast(object);
  if (symbolTable.isNull())
    throw OdError_NotThatKindOfClass(object->getRxClass(), OdDbSymbolTable::classDescriptor());
  return symbolTable;
}

void OdDwgR12FileLoader::loadR12Tables() {
  OdDbDatabase* db = database();
  OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(db);
  // The default contents made afresh keep what the header gave the code page and the dates.
  OdDbHeaderBlock& h = dbImpl->m_header;
  const auto codePage = h.m_DWGCODEPAGE;
  const OdJulianDateTime dates[4] = {h.m_TDUCREATE, h.m_TDUUPDATE, h.m_TDINDWG, h.m_TDUSRTIMER};
  // Filling in the defaults resets the header variables, hence the copies taken above and put back
  // below. The code page matters at once: readFixedString decodes the record names with it.
  db->initializeDefaults(0);
  h.m_DWGCODEPAGE = codePage;
  h.m_TDUCREATE = dates[0];
  h.m_TDUUPDATE = dates[1];
  h.m_TDINDWG = dates[2];
  h.m_TDUSRTIMER = dates[3];
  // Table 1 comes first because the heads of later records look up their external reference's
  // block in its list. The call is virtual, so a derived loader can get past a damaged table and
  // let the remaining ones load.
  for (int table : {1, 2, 3, 7, 6, 8, 5, 4, 9, 10})
    loadR12Table(table);
  completeR12Database();
}

// Checks a descriptor against the file before anything is read. The result is the number of
// records that lie wholly inside the file, and damaged tells whether that is fewer than promised.
// An empty table is not damage.
OdUInt32 OdDwgR12FileLoader::readableR12Records(int table, bool& damaged) const {
  damaged = false;
  const TableDescriptor& descriptor = m_tables[table];
  if (descriptor.recordCount == 0)
    return 0;
  // A record too short for its common fields makes the table unreadable. The test also keeps a
  // size of 0 out of the division below.
  if (descriptor.recordSize < recordHeadSize(dwgVersion())) {
    damaged = true;
    return 0;
  }
  const OdUInt64 length = stream()->length();
  // With a file of 10000 bytes, an offset of 9000 and records of 37 bytes, 1000 / 37 gives 27
  // whole records; a descriptor that promises 30 is damaged and yields 27. An offset at or past
  // the end yields 0.
  const OdUInt64 fitting =
      descriptor.offset < length ? (length - descriptor.offset) / descriptor.recordSize : 0;
  if (descriptor.recordCount > fitting) {
    damaged = true;
    return static_cast<OdUInt32>(fitting);
  }
  return descriptor.recordCount;
}

// The strict form: a damaged descriptor stops the load before any record of the table is read.
void OdDwgR12FileLoader::loadR12Table(int table) {
  bool damaged = false;
  const OdUInt32 count = readableR12Records(table, damaged);
  if (damaged)
    throw OdError(eBadDwgFile);
  loadR12TableRecords(table, count);
}

// Reads the records in file order, so the loop counter is the number by which other records refer
// to them. With a CRC stream and from AC1009 on, a record is read twice: once whole for its CRC,
// then field by field.
void OdDwgR12FileLoader::loadR12TableRecords(int table, OdUInt32 count) {
  if (count == 0)
    return;
  const TableDescriptor& descriptor = m_tables[table];
  OdStreamBuf* file = stream();
  file->seek(descriptor.offset, OdDb::kSeekFromStart);
  OdStaticRxObject<OdR12DwgFiler> filer;
  filer.attach(file, this);
  const OdSmartPtr<OdDbSymbolTable> symbolTable = openR12Table(table);
  OdStreamWithCrc16* crc = crcStream();
  const bool withCrc = crc && dwgVersion() >= OdDb::kAC1009 && descriptor.recordSize > 2;
  const OdDwgR12RecordKind& kind = oddwgR12RecordKinds[table];
  for (OdUInt32 number = 0; number < count; ++number) {
    const OdUInt64 start = file->tell();
    if (withCrc) {
      // The record's CRC: from its first byte, XOR the table's mask.
      crc->setCrc(0);
      m_body.resize(descriptor.recordSize);
      file->getBytes(m_body.asArrayPtr(), descriptor.recordSize - 2u);
      // The mask goes in after the data and before the stored CRC is read, so a matching stored
      // value brings the running CRC to 0. The bytes placed in m_body are not used; reading them
      // is what advances the CRC.
      crc->setCrc(static_cast<OdUInt16>(crc->crc() ^ oddwgR12RecordCrcMask(kind)));
      file->getBytes(m_body.asArrayPtr(), 2);
      checkR12Crc(kind.className);
      file->seek(static_cast<OdInt64>(start), OdDb::kSeekFromStart);
    }
    readR12TableRecord(table, filer, symbolTable, static_cast<OdInt32>(number));
    // The next record is found from this one's start and the descriptor's size, not from where the
    // reader stopped. A reader that takes fewer or more bytes, or a failure a derived class has
    // handled, does not shift the records that follow.
    file->seek(static_cast<OdInt64>(start + descriptor.recordSize), OdDb::kSeekFromStart);
  }
}

// The order matters: the head gives the name, adding the record to its table gives it an object
// id, and then the table's own reader fills in the rest. Listing comes last, since addTableRecord
// may have changed the name and the reader may have left a block offset. A table without a reader
// gets the common fields alone.
void OdDwgR12FileLoader::readR12TableRecord(int table, OdR12DwgFiler& filer,
                                            OdDbSymbolTable* symbolTable, OdInt32 number) {
  const OdDwgR12RecordKind& kind = oddwgR12RecordKinds[table];
  const OdDbSymbolTableRecordPtr record =
      OdDbSymbolTableRecord::cast(odrxCreateObjectByClassName(OdString(kind.className)));
  if (record.isNull())
    throw OdError(eNotInitializedYet);
  m_pendingBlockOffset = kNoBlockOffset;
  readTableRecordHead(filer, record);
  addTableRecord(symbolTable, table, record, number);
  if (const OdDwgR12RecordReader reader = oddwgR12RecordReaderOf(table))
    reader(*this, filer, record);
  listR12Record(table, record->objectId(), recordImpl(record)->name());
}

// The lists run in parallel, and their index is the record's number in the file. One call per
// record is therefore required, with a null id for a record that failed; a missed call would make
// later numbers point at the wrong records.
void OdDwgR12FileLoader::listR12Record(int table, const OdDbObjectId& id, const OdString& name) {
  RecordList& records = m_records[table];
  records.ids.append(id);
  records.names.append(name);
  records.used.append(0);
  if (table == 1)
    records.blockOffsets.push_back(id.isNull() ? kNoBlockOffset : m_pendingBlockOffset);
  m_pendingBlockOffset = kNoBlockOffset;
}

// Holds the offset until listR12Record files it under the block's number; the reader runs before
// that number has an entry.
void OdDwgR12FileLoader::keepR12BlockOffset(OdUInt32 offset) {
  m_pendingBlockOffset = offset;
}

OdString OdDwgR12FileLoader::readFixedString(OdR12DwgFiler& filer, OdUInt32 size) {
  // One byte more than the field, set to 0, ends a name that fills all of its bytes. A shorter
  // name ends at its own zero byte.
  std::vector<char> bytes(std::size_t(size) + 1, '\0');
  if (size > 0)
    filer.readBytes(bytes.data(), size);
  OdDbDatabase* db = database();
  return OdString(bytes.data(), db ? int(db->getDWGCODEPAGE()) : 0);
}

void OdDwgR12FileLoader::readTableRecordHead(OdR12DwgFiler& filer, OdDbSymbolTableRecord* record) {
  OdDbSymbolTableRecordImpl* impl = recordImpl(record);
  impl->setFlags(static_cast<OdUInt8>(filer.readUInt8() & ~0x20));
  const OdString name = readFixedString(filer, 32);
  impl->setNameRaw(name);
  if (dwgVersion() < kAC1007)
    return;
  // The index is read before any test, as it takes up its two bytes whether or not the record
  // depends on an external reference.
  const OdInt16 xrefBlock = filer.readInt16();
  const RecordList& blocks = m_records[1];
  // A record counts as dependent when its name has text before a '|', as in "PLAN|WALLS", and the
  // index leads to a block that was loaded. Failing either, it stays an ordinary record. The test
  // for a negative index has to precede the casts to unsigned.
  if (xrefBlock < 0 || name.findChar(u'|') < 1 || OdUInt32(xrefBlock) >= blocks.ids.length() ||
      blocks.ids[OdUInt32(xrefBlock)].isNull())
    return;
  impl->setFlags(static_cast<OdUInt8>(impl->getFlags() | kDependent));
  impl->m_xrefBlockId = blocks.ids[OdUInt32(xrefBlock)];
}

// Gives the record a usable name and adds it to its table. Duplicate names are resolved for all
// but table 10, table 7 and blocks whose name starts with '*', which are added as they are.
void OdDwgR12FileLoader::addTableRecord(OdDbSymbolTable* symbolTable, int table,
                                        OdDbSymbolTableRecord* record, OdInt32 number) {
  OdDbSymbolTableRecordImpl* impl = recordImpl(record);
  if (table == 10) {
    symbolTable->add(record);
    return;
  }
  // This copy keeps the name as it was before a rename, which is what the finding about a
  // duplicate has to show.
  OdString name = impl->name();
  if (table == 1) {
    auto* blockImpl = static_cast<OdDbBlockTableRecordImpl*>(impl);
    if (name.isEmpty()) {
      name = u"*U";
      blockImpl->m_flags |= OdDbBlockTableRecordImpl::kAnonymous;
    }
    blockImpl->setNameParts(name, dwgVersion());
    if (name.charAt(0) == u'*') {
      // Old files repeat anonymous names without a number ("*D"): the table numbers them.
      if (blockImpl->m_fullName.length() <= 2)
        blockImpl->m_stateFlags |= OdDbBlockTableRecordImpl::kNameNeedsNumber;
      symbolTable->add(record);
      return;
    }
  } else {
    if (name.isEmpty()) {
      // The record's number makes the name: an unnamed record 4 becomes "$TEMP_REC4". It still
      // goes through the duplicate check below, except in table 7.
      name.format(u"$TEMP_REC%d", number);
      impl->setNameRaw(name);
    }
    if (table == 7) {
      symbolTable->add(record);
      return;
    }
  }
  const bool duplicate = renameDuplicateRecord(symbolTable, table, record, number);
  symbolTable->add(record);
  // Reported once the record has its handle.
  if (duplicate)
    reportDuplicateRecord(record, name);
}

// Settles a name clash before the new record is added. One of the two records gets the longer
// name, and the result tells whether the clash is worth a finding: it is when neither record
// carries the kept-if-used flag.
bool OdDwgR12FileLoader::renameDuplicateRecord(OdDbSymbolTable* symbolTable, int table,
                                               OdDbSymbolTableRecord* record, OdInt32 number) {
  OdDbSymbolTableRecordImpl* impl = recordImpl(record);
  const OdString name = impl->name();
  const OdDbObjectId existingId = symbolTable->getAt(name);
  if (existingId.isNull())
    return false;
  OdString newName = name;
  // The number is appended again until the name is free: record 7 named "WALL" becomes "WALL_7"
  // or, if that is taken, "WALL_7_7".
  do {
    OdString longer;
    longer.format(u"%ls_%d", newName.wideChars(), number);
    newName = longer;
  } while (symbolTable->has(newName));

  const OdDbSymbolTableRecordPtr existing =
      OdDbSymbolTableRecord::cast(existingId.openObjectOrThrow(OdDb::kForRead));
  const bool existingKept =
      existing.isNull() ? false : (recordImpl(existing)->getFlags() & kKeptIfUsed) != 0;
  const bool newKept = (impl->getFlags() & kKeptIfUsed) != 0;
  // An existing record that only stays if used gives up its name to the new one, even when the new
  // one has the same flag. Its entry in the name list has to follow. In all other cases the new
  // record takes the longer name.
  if (existingKept) {
    const OdDbSymbolTableRecordPtr writable = existing;
    writable->upgradeToWrite();
    writable->setName(newName);
    RecordList& records = m_records[table];
    for (OdUInt32 i = 0; i < records.ids.length(); ++i) {
      if (records.ids[i] == existingId)
        records.names[i] = newName;
    }
  } else {
    impl->setNameRaw(newName);
  }
  return !existingKept && !newKept;
}

void OdDwgR12FileLoader::reportDuplicateRecord(OdDbSymbolTableRecord* record,
                                               const OdString& name) {
  OdDbDatabase* db = database();
  const OdString finding = oddbAuditText(db, eDuplicateRecordName_619, name);
  // With audit information the clash is an audit error against the record; without it the host
  // application gets a warning. With neither, nothing is reported.
  if (OdAuditInfo* auditInfo = getAuditInfo()) {
    OdDbAuditReport report(record, auditInfo, db);
    report.error(finding, report.text(eInvalid), report.text(eRepaired));
  } else if (OdDbHostAppServices* services = db->appServices()) {
    services->warning(oddbFormatObject(record) + u": " + finding + u" - " +
                      oddbAuditText(db, eRepaired));
  }
}

// --- the records the old format lacks, and the header's indices ---

void OdDwgR12FileLoader::completeR12Database() {
  OdDbDatabase* db = database();
  OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(db);
  OdDbHeaderBlock& h = dbImpl->m_header;

  dbImpl->m_layerZeroId =
      findOrAdd<OdDbLayerTableRecord>(dbImpl->m_layerTableId, u"0", [](OdDbLayerTableRecord*) {});
  if (const OdDbDictionaryWithDefaultPtr plotStyles =
          OdDbDictionaryWithDefault::cast(dbImpl->m_plotStyleNameDictionaryId.openObjectOrNull())) {
    const OdDbLayerTableRecordPtr layerZero =
        OdDbLayerTableRecord::cast(dbImpl->m_layerZeroId.openObjectOrThrow(OdDb::kForWrite));
    if (!layerZero.isNull() && !plotStyles->defaultId().isNull())
      layerZero->setPlotStyleName(plotStyles->defaultId());
  }
  // A new style takes the header's text size as its last height used.
  h.m_TEXTSTYLE = findOrAdd<OdDbTextStyleTableRecord>(dbImpl->m_textStyleTableId, u"Standard",
                                                      [&h](OdDbTextStyleTableRecord* style) {
                                                        style->setFileName(OdString(u"txt"));
                                                        style->setLastHeightUsed(h.m_TEXTSIZE);
                                                      });
  dbImpl->m_linetypeContinuousId = findOrAdd<OdDbLinetypeTableRecord>(
      dbImpl->m_linetypeTableId, u"Continuous",
      [](OdDbLinetypeTableRecord* linetype) { linetype->setComments(OdString(u"Solid line")); });
  h.m_DIMSTYLE = findOrAdd<OdDbDimStyleTableRecord>(dbImpl->m_dimStyleTableId, u"Standard",
                                                    [](OdDbDimStyleTableRecord*) {});

  const OdDbViewportTablePtr viewports =
      OdDbViewportTable::cast(dbImpl->m_viewportTableId.openObjectOrThrow());
  // An active viewport from the file wins. Otherwise one is built from the view values kept in
  // m_activeView.
  if (!viewports.isNull() && viewports->getActiveViewportId().isNull()) {
    const ActiveView& view = m_activeView;
    const OdDbViewportTableRecordPtr active = OdDbViewportTableRecord::createObject();
    active->setName(OdString(u"*Active"));
    active->setCenterPoint(view.center);
    active->setHeight(view.height);
    active->setViewDirection(view.direction);
    active->setSnapEnabled(view.snapMode != 0);
    // Snap spacing of zero, or close to it, in either direction is not passed on; the new record
    // keeps the spacing it was created with.
    if (view.snapUnit.x > 1e-13 && view.snapUnit.y > 1e-13)
      active->setSnapIncrements(view.snapUnit);
    active->setSnapBase(view.snapBase);
    active->setSnapAngle(view.snapAngle);
    active->setIsometricSnapEnabled(view.snapStyle != 0);
    active->setSnapPair(view.snapIsoPair);
    active->setGridEnabled(view.gridMode != 0);
    active->setGridIncrements(view.gridUnit);
    active->setFastZoomsEnabled(view.fastZoom != 0);
    active->setTarget(view.target);
    active->setLensLength(view.lensLength);
    active->setViewTwist(view.twist);
    active->setFrontClipDistance(view.frontClip);
    active->setBackClipDistance(view.backClip);
    // The word the header keeps there is the UCS icon setting of the view.
    active->setIconEnabled((view.iconMode & 1) != 0);
    active->setIconAtOrigin((view.iconMode & 2) != 0);
    oddbSymbolTableAdd(dbImpl->m_viewportTableId, active);
  }
  db->newRegApp(OdString(u"ACAD"));

  OdDbObjectId* arrows[3] = {&dbImpl->m_DIMBLK, &dbImpl->m_DIMBLK1, &dbImpl->m_DIMBLK2};
  for (int i = 0; i < 3; ++i)
    *arrows[i] = oddbFindOrCreateArrowBlock(m_arrowNames[i], db);

  // A negative number, or one that yields no record, leaves the variable at its default. A number
  // that resolves also marks its record as used, which saves a kept-if-used record from
  // finishR12Table.
  const auto resolve = [this](int table, OdInt16 number, OdDbObjectId& variable) {
    OdDbObjectId id;
    if (number >= 0 && getR12RecordId(table, number, id))
      variable = id;
  };
  resolve(3, m_layerIndex, h.m_CLAYER);
  const bool early = dwgVersion() <= kAC1006;
  // Two values are reserved rather than record numbers: 32766 selects the by-block linetype and
  // 32767 leaves m_CELTYPE as it is. Files up to AC1006 also use 255 and 256 for these, so there
  // the two must not be looked up as records 255 and 256.
  if (m_linetypeIndex == 32766 || (early && m_linetypeIndex == 255))
    h.m_CELTYPE = dbImpl->m_linetypeByBlockId;
  else if (m_linetypeIndex != 32767 && !(early && m_linetypeIndex == 256))
    resolve(2, m_linetypeIndex, h.m_CELTYPE);
  resolve(4, m_textStyleIndex, h.m_TEXTSTYLE);
  resolve(9, m_dimStyleIndex, h.m_DIMSTYLE);
  resolve(6, m_ucsIndex, h.m_UCSNAME);
  resolve(6, m_paperUcsIndex, h.m_PUCSNAME);
}

// More than a lookup: it marks the record as used, and finishR12Table erases flagged records
// without that mark. It returns false with a null result for a number outside the list and for a
// record that failed to load.
bool OdDwgR12FileLoader::lookUpR12Record(int table, OdInt32 number, OdDbObjectId& result) {
  RecordList& records = m_records[table];
  result = OdDbObjectId();
  if (number < 0 || OdUInt32(number) >= records.ids.length())
    return false;
  records.used[OdUInt32(number)] = 1;
  result = records.ids[OdUInt32(number)];
  return !result.isNull();
}

bool OdDwgR12FileLoader::getR12RecordId(int table, OdInt32 number, OdDbObjectId& result) {
  if (lookUpR12Record(table, number, result))
    return true;
  // If the file did bring records for this table, a number without a record is an error. The
  // search by position below is for a table that got none from the file.
  if (number < 0 || !m_records[table].ids.isEmpty())
    throw OdError(eInvalidIndex);
  const OdSmartPtr<OdDbSymbolTable> symbolTable = openR12Table(table);
  OdInt32 position = 0;
  for (OdDbSymbolTableIteratorPtr it = symbolTable->newIterator(); !it->done(); it->step()) {
    // The number counts the table's records from 0 in iterator order, so 1 means the second one.
    // Past the end the result stays null and the method returns false.
    if (position++ == number) {
      result = it->getRecordId();
      return !result.isNull();
    }
  }
  return false;
}

// --- the finish ---

void OdDwgR12FileLoader::finishR12Tables() {
  for (int table = 1; table <= kTableCount; ++table) {
    finishR12Table(table);
    const OdSmartPtr<OdDbSymbolTable> symbolTable = openR12Table(table);
    // The names may have changed and records may have gone since the table was filled, so it is
    // marked as unsorted.
    OdDbSymbolTableImpl::getImpl(symbolTable)->m_sorted = false;
  }
}

// Drops the records that have no reason to stay: flagged ones nothing looked up and, with
// VISRETAIN off, those from external references. Failed records have a null id in the list and are
// passed over.
void OdDwgR12FileLoader::finishR12Table(int table) {
  const bool visRetain = OdDbDatabaseImpl::getImpl(database())->m_header.m_VISRETAIN != 0;
  const RecordList& records = m_records[table];
  for (OdUInt32 i = 0; i < records.ids.length(); ++i) {
    const OdDbObjectId id = records.ids[i];
    if (id.isNull() || id.isErased())
      continue;
    const OdDbSymbolTableRecordPtr record =
        OdDbSymbolTableRecord::cast(id.openObjectOrThrow(OdDb::kForWrite));
    if (record.isNull())
      continue;
    OdDbSymbolTableRecordImpl* impl = recordImpl(record);
    // The tests below use this copy, taken before the kept-if-used bit is cleared on the record.
    const OdUInt8 flags = impl->getFlags();
    bool erase = false;
    if (flags & kKeptIfUsed) {
      // A record that refuses to go (the current layer, layer "0") stays.
      impl->setFlags(static_cast<OdUInt8>(flags & ~kKeptIfUsed));
      erase = records.used[i] == 0;
    }
    // This applies even to records in use. Flags 0x90 on a used record with VISRETAIN off lead to
    // an erase; with VISRETAIN on the record stays, with flags 0x10.
    if (!visRetain && (flags & kDependent))
      erase = true;
    if (erase)
      record->erase();
  }
}
