/*
 * Runs the R12 loader's own steps inside try blocks, so that a thrown OdError becomes a finding
 * and a way to go on. Loading takes two calls in order: startDbLoading gives the stream a running
 * CRC, then endDbLoading loads the drawing, and the loader's virtual steps land in the overrides
 * here. Both sides share the loader's members: the section bounds, the descriptors in m_tables,
 * and the start, length and type of the current entity. The header fallbacks fill fields that are
 * still 0, so a value already read from the file header wins. Record lists keep one entry per file
 * record, even a failed one, because other records refer to them by number.
 */
#include "fileio/dwg/r12/OdDwgR12Recover.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/dbimpl/OdDbReadReport.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/base/OdDbEntity.h"
#include "fileio/dwg/OdDwgR12Tables.h"
#include "fileio/dwg/OdStreamWithCrc.h"
#include "fileio/dwg/internal/OdDwgScopes.h"
#include "fileio/dwg/r12/OdR12DwgFiler.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/OdDbHostAppProgressMeter.h"

#include <algorithm>

namespace {

constexpr OdInt32 kAC1006 = 13;

// The loader's table of each table number of the second header (0: the entry is skipped).
constexpr int kSecondHeaderTables[12] = {0, 1, 3, 4, 0, 2, 5, 6, 7, 8, 9, 10};

// Indexed by the type byte of an entity record. The names serve both as text in findings and as
// keys into the class dictionary when readR12Entity notes a lost record, so they have to stay
// class names. Types 1 and 21 share AcDbLine; 0 and 18 have no name.
constexpr const OdChar* kEntityTypeNames[25] = {u"",
                                                u"AcDbLine",
                                                u"AcDbPoint",
                                                u"AcDbCircle",
                                                u"AcDbShape",
                                                u"AcDbEllipse",
                                                u"AcDbSpline",
                                                u"AcDbText",
                                                u"AcDbArc",
                                                u"AcDbTrace",
                                                u"AcDbRegion",
                                                u"AcDbSolid",
                                                u"AcDbBlockBegin",
                                                u"AcDbBlockEnd",
                                                u"AcDbMInsertBlock",
                                                u"AcDbAttributeDefinition",
                                                u"AcDbAttribute",
                                                u"AcDbSequenceEnd",
                                                u"",
                                                u"AcDbPolyline",
                                                u"AcDbVertex",
                                                u"AcDbLine",
                                                u"AcDbFace",
                                                u"AcDbDimension",
                                                u"AcDbViewport"};

OdRxObjectPtr newRecover() {
  return OdRxObjectImpl<OdDwgR12Recover>::createObject();
}

} // namespace

OD_RX_DEFINE_CLASS(OdDwgR12Recover, OdDwgR12FileLoader, newRecover)

const OdChar* OdDwgR12Recover::entityTypeName(OdUInt8 type) {
  // The byte may come from a damaged record, so it is checked against the 25 entries before it is
  // used as an index: 24 gives AcDbViewport, 25 the empty text.
  return type < 25 ? kEntityTypeNames[type] : u"";
}

// Both base classes get the pointer, since each reports through its own. Null is refused before
// either is changed.
void OdDwgR12Recover::setAuditInfo(OdAuditInfo* auditInfo) {
  if (!auditInfo)
    throw OdError(eNullObjectPointer);
  m_pRecoverInfo = auditInfo;
  OdDwgR12FileLoader::setAuditInfo(auditInfo);
}

void OdDwgR12Recover::startDbLoading(OdDbDatabase* database, OdDbHostAppProgressMeter* meter) {
  // The wrapping comes before the base call, so that whatever the loader reads from there on
  // passes through the CRC stream. A stream that already computes a CRC is not wrapped a second
  // time.
  if (stream() && !crcStream())
    setStream(OdStreamWithCrc16::createObject(stream()));
  OdDwgR12FileLoader::startDbLoading(database, meter);
  startRecover(database);
}

void OdDwgR12Recover::endDbLoading() {
  OdDbDatabase* db = database();
  if (!db)
    return;
  // The inner block ends the progress scope before the totals are reported. The file copy is
  // released on both paths, and on failure the message goes out before the exception travels on to
  // the caller.
  try {
    {
      startProgress(db, message(eRecoveringDwgFile));
      const OdDwgProgressScope progress(this);
      if (OdDbHostAppProgressMeter* progressMeter = meter())
        progressMeter->setLimit(100);
      loadR12Drawing();
    }
    // An entities section that runs past the file's end lost the entities after its cut.
    if (stream() && OdUInt64(m_entitiesEnd) > stream()->length())
      oddbReadReport(db).notePart(OdString(u"entities"), eUnexpectedEndOfFile);
    releaseFileCopy();
    reportTotals();
  } catch (const OdError&) {
    releaseFileCopy();
    reportInfo(message(eRecoveryFailed_730));
    throw;
  }
}

void OdDwgR12Recover::reportTotals() {
  reportInfo(message(eTotalErrorsFoundDuringRecover, errorCount()));
}

// Tries three sources in turn: the loader's header, the second header, then the sentinels of the
// entities section. What the loader read before it failed stays in the members, and the later
// sources fill around it. Files up to AC1006 stop after the first source, with the tables and
// bounds read so far.
void OdDwgR12Recover::readR12Header() {
  try {
    OdDwgR12FileLoader::readR12Header();
    return;
  } catch (const OdError&) {
    reportError(message(eFileHeaderHasErrors), message(eSkip));
  }
  if (dwgVersion() <= kAC1006)
    return;
  try {
    readSecondHeader();
  } catch (const OdError&) {
    reportError(message(eSecondFileHeaderHasErrors), message(eSkip));
    findEntitySections();
  }
}

void OdDwgR12Recover::readSecondHeader() {
  const OdUInt64 sentinel =
      findInFile(this, oddwgR12AuxLeadingBlock, sizeof oddwgR12AuxLeadingBlock);
  // A result of 0 stands for a sentinel that was not found; the bounds and descriptors then stay
  // as they are.
  if (sentinel == 0 || !seekR12(sentinel + sizeof oddwgR12AuxLeadingBlock, u"Second header"))
    return;
  OdStaticRxObject<OdR12DwgFiler> filer;
  filer.attach(stream(), this);
  // Two words are read and dropped to bring the filer to the section bounds.
  filer.readInt16();
  filer.readInt16();
  // The value to take is an argument, so it is read from the stream even when the field is already
  // set. Moving the read inside the condition would shift all the fields after it.
  const auto takeIfZero = [](OdUInt32& value, OdUInt32 read) {
    if (value == 0)
      value = read;
  };
  takeIfZero(m_entitiesStart, static_cast<OdUInt32>(filer.readInt32()));
  takeIfZero(m_entitiesEnd, static_cast<OdUInt32>(filer.readInt32()));
  takeIfZero(m_blocksStart, static_cast<OdUInt32>(filer.readInt32()));
  takeIfZero(m_extraStart, static_cast<OdUInt32>(filer.readInt32()));
  const OdUInt16 handles = static_cast<OdUInt16>(filer.readInt16());
  // The seed is read whatever the low byte of the handles word says, to keep the position; it is
  // stored just when that byte is not 0 and the database has no seed yet.
  const OdDbHandle seed = filer.readDbHandle();
  OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(database());
  if (dbImpl->m_handseed.isNull() && (handles & 0xFF) != 0)
    dbImpl->m_handseed = seed;
  // An entry takes three 16-bit words and a 32-bit offset, 10 bytes or 80 bits, which is the size
  // handed to the count check.
  const OdUInt32 count = filer.checkedCount(static_cast<OdUInt16>(filer.readInt16()), 80);
  for (OdUInt32 i = 0; i < count; ++i) {
    const auto number = static_cast<OdUInt16>(filer.readInt16());
    const auto size = static_cast<OdUInt16>(filer.readInt16());
    const auto records = static_cast<OdUInt16>(filer.readInt16());
    const auto offset = static_cast<OdUInt32>(filer.readInt32());
    // Numbers from 12 up have no entry in the map and are skipped like those mapped to 0. Number
    // 5, for example, fills m_tables[2]. The four fields are read before the skip, so the next
    // entry starts at the right place.
    const int table = number < 12 ? kSecondHeaderTables[number] : 0;
    if (table == 0)
      continue;
    TableDescriptor& descriptor = m_tables[table];
    if (descriptor.recordSize == 0)
      descriptor.recordSize = size;
    if (descriptor.recordCount == 0)
      descriptor.recordCount = records;
    // The three descriptor fields are filled one by one, so a descriptor may end up with its size
    // from the file header and its offset from here.
    if (descriptor.offset == 0)
      descriptor.offset = offset;
  }
}

void OdDwgR12Recover::findEntitySections() {
  if (m_entitiesStart == 0) {
    const OdUInt64 found = findInFile(this, oddwgR12EntitiesBegin, sizeof oddwgR12EntitiesBegin);
    // The section starts behind its sentinel, so the sentinel's size is added to the position
    // found.
    if (found != 0)
      m_entitiesStart = static_cast<OdUInt32>(found + sizeof oddwgR12EntitiesBegin);
  }
  if (m_entitiesEnd == 0) {
    // The end block follows the last entity record: the section ends where it starts.
    const OdUInt64 found = findInFile(this, oddwgR12EntitiesEnd, sizeof oddwgR12EntitiesEnd);
    if (found != 0)
      m_entitiesEnd = static_cast<OdUInt32>(found);
  }
}

// Where the loader's version throws on a damaged descriptor, this one reports it and still loads
// the records that fit in the file. The damaged flag also keeps a later failure in the same table
// from being reported a second time.
void OdDwgR12Recover::loadR12Table(int table) {
  const OdString recordClass(oddwgR12RecordKinds[table].className);
  bool damaged = false;
  const OdUInt32 count = readableR12Records(table, damaged);
  if (damaged)
    reportError(message(eTableRecordsSectionHasErrorS, recordClass), message(eSkip));
  try {
    loadR12TableRecords(table, count);
  } catch (const OdError&) {
    if (!damaged)
      reportError(message(eTableRecordsSectionHasErrorS, recordClass), message(eSkip));
  }
}

void OdDwgR12Recover::readR12TableRecord(int table, OdR12DwgFiler& filer,
                                         OdDbSymbolTable* symbolTable, OdInt32 number) {
  try {
    OdDwgR12FileLoader::readR12TableRecord(table, filer, symbolTable, number);
  } catch (const OdError& error) {
    reportError(message(eRecordIndexHasError, OdString(oddwgR12RecordKinds[table].className),
                        number, error.description()),
                message(eSkip));
    // The record keeps its number, so that the records after it keep theirs.
    listR12Record(table, OdDbObjectId(), OdString());
  }
}

// After a failure, true means that the stream stands at a record to go on with while result is
// empty; the caller has to expect a null entity. False ends the list.
bool OdDwgR12Recover::readR12Entity(OdSmartPtr<OdDbEntity>& result) {
  try {
    return OdDwgR12FileLoader::readR12Entity(result);
  } catch (const OdError&) {
    reportError(message(eLoadEntityOnAddressError, OdString(entityTypeName(m_entityType)),
                        static_cast<OdUInt32>(m_entityStart)),
                message(eSkip));
    result.release();
    // The record's class as its type names it; it has no handle to give. The drawing counts the
    // record as lost, as the other readers' drawings do.
    const OdRxObjectPtr entityClass =
        odrxGetClassDictionary()->getByKey(OdString(entityTypeName(m_entityType)));
    oddbReadReport(database())
        .noteDropped(OdDbObjectId(), dynamic_cast<const OdRxClass*>(entityClass.get()));
    ++OdDbDatabaseImpl::getImpl(database())->m_objectsSkippedOnRead;
    // A jump back into the list's own bytes ends the list.
    if (m_jumpLoops) {
      m_jumpLoops = false;
      return false;
    }
    return findNextEntity();
  }
}

bool OdDwgR12Recover::findNextEntity() {
  OdStreamBuf* file = stream();
  // A refused seek may leave the stream before the failed record; the scan starts after its start.
  const OdUInt64 resume = std::max<OdUInt64>(file->tell(), m_entityStart + 1);
  if (m_entityStart != 0 && m_entityLength != 0 &&
      seekR12(m_entityStart + m_entityLength, u"NextEntity"))
    return true;
  if (dwgVersion() <= kAC1006 || resume >= file->length())
    return false;
  OdStreamWithCrc16* crc = crcStream();
  try {
    file->seek(static_cast<OdInt64>(resume), OdDb::kSeekFromStart);
    for (;;) {
      // A candidate is a byte that is a valid entity type. It is then tested as a whole record,
      // since such a byte also turns up inside other data.
      if (file->tell() >= m_rangeEnd || file->isEof())
        return false;
      if (!isEntityType(file->getByte()))
        continue;
      const OdUInt64 next = file->tell();
      const OdUInt64 start = next - 1;
      file->seek(static_cast<OdInt64>(start), OdDb::kSeekFromStart);
      if (crc)
        crc->setCrc(0xC0C1);
      OdUInt8 head[4];
      file->getBytes(head, 4);
      // The record's length is the little-endian word at bytes 2 and 3 and counts the 4 bytes of
      // the head: 0x2C, 0x01 gives 300, so 296 more bytes are read. A length of 4 or less is
      // rejected, which also keeps the subtraction from wrapping.
      const OdUInt32 length = OdUInt32(head[2]) | (OdUInt32(head[3]) << 8);
      bool accepted = false;
      if (length > 4 && start + length < m_rangeEnd) {
        m_body.resize(length - 4);
        file->getBytes(m_body.asArrayPtr(), length - 4);
        // Reading a record together with its stored CRC leaves the running CRC at 0 when the two
        // match. Without a CRC stream the length test alone decides.
        accepted = !crc || crc->crc() == 0;
      }
      // An accepted record is rewound to its type byte, so that the next read takes it from the
      // start. Otherwise the scan resumes one byte after the candidate, not after its claimed
      // length, which may be nonsense.
      file->seek(static_cast<OdInt64>(accepted ? start : next), OdDb::kSeekFromStart);
      if (accepted)
        return true;
    }
  } catch (const OdError&) {
    return false;
  }
}

// Any OdError from the loader's version leads to a second attempt with a null handle, which leaves
// the choice of handle to the database. The finding is made afterwards because it quotes the
// handle assigned.
OdDbObjectId OdDwgR12Recover::addR12Object(OdDbObject* object, const OdDbHandle& handle) {
  try {
    return OdDwgR12FileLoader::addR12Object(object, handle);
  } catch (const OdError&) {
  }
  const OdDbObjectId id = database()->addObject(object, OdDbObjectId(), OdDbHandle());
  const OdString newHandle = oddbFormatHandle(id.getHandle());
  reportError(message(eDuplicateOrInvalidHandle, oddbFormatHandle(handle)), newHandle, newHandle);
  return id;
}

bool OdDwgR12Recover::seekR12(OdUInt64 offset, const OdChar* sectionName) {
  return seekToSection(this, offset, OdString(sectionName));
}

// For table records the caller has already mixed the table's mask into the running CRC and read
// the stored CRC after it.
void OdDwgR12Recover::checkR12Crc(const OdChar* blockName) {
  checkCrc(this, OdString(blockName));
}

// Ends with a record or an exception, so callers are not left with an unresolved number. The
// record made here is not entered in the loader's list: a second reference to the same number is
// reported again and finds the record by its generated name.
bool OdDwgR12Recover::getR12RecordId(int table, OdInt32 number, OdDbObjectId& result) {
  if (lookUpR12Record(table, number, result))
    return true;
  const OdString generated = oddbAuditGeneratedNameForIndex(number, m_pServices);
  reportError(message(eInvalidRecordIndex, number), generated, generated);
  const OdSmartPtr<OdDbSymbolTable> symbolTable = openR12Table(table);
  result = symbolTable->getAt(generated);
  if (!result.isNull())
    return true;
  const OdDbSymbolTableRecordPtr record = OdDbSymbolTableRecord::cast(
      odrxCreateObjectByClassName(OdString(oddwgR12RecordKinds[table].className)));
  if (record.isNull())
    throw OdError(eNotInitializedYet);
  // The name is set before the record is added, so that the getAt above can find it at the next
  // reference.
  record->setName(generated);
  result = symbolTable->add(record);
  return true;
}

void OdDwgR12Recover::reportStrayVertex() {
  reportError(message(eLoadEntityOnAddressError, OdString(u"AcDbVertex"),
                      static_cast<OdUInt32>(m_entityStart)),
              message(eIgnored), message(eShouldMatchToOwner));
}

// The finding shows both ends, the one the file gives and the one used.
void OdDwgR12Recover::sectionEndDisagrees(const OdChar* section, OdUInt64 given, OdUInt64 used) {
  reportError(message(eFileSectionHasInvalidData, OdString(section)), message(eResize),
              sectionEndText(given, used));
}
