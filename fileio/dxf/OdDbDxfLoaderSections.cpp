// The section readers of the DXF loader: CLASSES, TABLES, BLOCKS, ENTITIES, OBJECTS and the
// preview bytes of THUMBNAILIMAGE. Each reads up to and including its "ENDSEC" record.

#include "fileio/dxf/OdDbDxfLoaderImpl.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecordImpl.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/services/OdDbProxy.h"
#include "fileio/dwg/ds/OdDsObjects.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/containers/RxDictionaryImpl.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

#include <algorithm>
#include <iterator>

namespace {

// record == name (up to the record's first zero unit, as OdString compares), deciding most
// records by their length.
template <std::size_t Size>
bool isRecord(const OdString& record, const char16_t (&name)[Size]) {
  constexpr std::size_t kLength = Size - 1;
  const std::size_t length = static_cast<std::size_t>(record.length());
  if (length < kLength)
    return false;
  const OdChar* units = record.wideChars();
  return std::equal(name, name + kLength, units) && (length == kLength || units[kLength] == 0);
}

// A symbol table of a file: its name, the database's field and the class that makes it.
struct TableKind {
  const OdChar* name;
  OdDbObjectId OdDbDatabaseImpl::*field;
  const OdChar* className;
};

constexpr TableKind kTableKinds[] = {
    {u"VPORT", &OdDbDatabaseImpl::m_viewportTableId, u"AcDbViewportTable"},
    {u"LTYPE", &OdDbDatabaseImpl::m_linetypeTableId, u"AcDbLinetypeTable"},
    {u"LAYER", &OdDbDatabaseImpl::m_layerTableId, u"AcDbLayerTable"},
    {u"STYLE", &OdDbDatabaseImpl::m_textStyleTableId, u"AcDbTextStyleTable"},
    {u"VIEW", &OdDbDatabaseImpl::m_viewTableId, u"AcDbViewTable"},
    {u"UCS", &OdDbDatabaseImpl::m_ucsTableId, u"AcDbUCSTable"},
    {u"APPID", &OdDbDatabaseImpl::m_regAppTableId, u"AcDbRegAppTable"},
    {u"DIMSTYLE", &OdDbDatabaseImpl::m_dimStyleTableId, u"AcDbDimStyleTable"},
    {u"BLOCK_RECORD", &OdDbDatabaseImpl::m_blockTableId, u"AcDbBlockTable"},
};

// Group codes that stand between the records of ENTITIES in some files.
constexpr int kStrayEntityCodes[] = {5,   6,   8,   38,  39,  48,  60,  62, 67,
                                     284, 347, 348, 370, 390, 410, 420, 430};

bool isStrayEntityCode(int code) {
  return std::find(std::begin(kStrayEntityCodes), std::end(kStrayEntityCodes), code) !=
         std::end(kStrayEntityCodes);
}

// The object as an entity: by its class, which is cheaper than the casts, where the class derives
// from the entity class; otherwise as the cast finds it.
OdDbEntity* entityOf(OdDbObject* object) {
  const OdRxClass* objectClass = object ? object->getRxClass() : nullptr;
  const OdRxClass* entityClass = OdDbEntity::classDescriptor();
  if (objectClass && entityClass && objectClass->isDerivedFrom(entityClass))
    return static_cast<OdDbEntity*>(object);
  return dynamic_cast<OdDbEntity*>(object);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Tables a file did not bring

void OdDbDxfLoaderImpl::addBlockTable() {
  OdDbDatabase* db = database();
  if (!db->getBlockTableId().isNull())
    return;
  const OdDbSymbolTablePtr created =
      OdDbSymbolTable::cast(odrxCreateObjectByClassName(OdString(u"AcDbBlockTable")));
  if (created.isNull())
    throw OdError(eNotInitializedYet);
  OdDbDatabaseImpl::getImpl(db)->m_blockTableId = db->addObject(created.get());
}

void OdDbDxfLoaderImpl::addMissingTables() {
  OdDbDatabase* db = database();
  OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(db);
  for (const TableKind& kind : kTableKinds) {
    if (!(dbImpl->*(kind.field)).isNull())
      continue;
    const OdDbObjectPtr table =
        OdDbSymbolTable::cast(odrxCreateObjectByClassName(OdString(kind.className)));
    if (table.isNull())
      throw OdError(eNotInitializedYet);
    dbImpl->*(kind.field) = db->addObject(table.get());
  }
  if (dbImpl->m_namedObjectsDictionaryId.isNull()) {
    const OdDbDictionaryPtr named = OdDbDictionary::createObject();
    dbImpl->m_namedObjectsDictionaryId = db->addObject(named.get());
  }
}

// ---------------------------------------------------------------------------------------------
// Records old files need not bring

namespace {

// The table of the id opened for write as the table class: OdError_NotThatKindOfClass for
// another object.
template <class Table>
OdSmartPtr<Table> openTableForWrite(const OdDbObjectId& tableId) {
  return Table::castChecked(tableId.openObjectOrThrow(OdDb::kForWrite).get());
}

// The record of the name, or a new one the caller makes ready, added to the table.
template <class Record, class Table, class Prepare>
OdDbObjectId findOrAdd(Table* table, const OdChar* name, Prepare prepare) {
  const OdDbObjectId found = table->getAt(OdString(name));
  if (!found.isNull())
    return found;
  const OdSmartPtr<Record> record = Record::createObject();
  record->setName(OdString(name));
  prepare(record.get());
  return table->add(record.get());
}

} // namespace

void OdDbDxfLoaderImpl::addDefaultRecords() {
  OdDbDatabase* db = database();
  OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(db);

  // 1. Layer "0".
  findOrAdd<OdDbLayerTableRecord>(openTableForWrite<OdDbLayerTable>(db->getLayerTableId()).get(),
                                  u"0", [](OdDbLayerTableRecord*) {});

  // 2. Text style "Standard" of a drawing that is not metric; its font once it is in the
  // drawing.
  const OdDbTextStyleTablePtr styles =
      openTableForWrite<OdDbTextStyleTable>(db->getTextStyleTableId());
  OdDbTextStyleTableRecordPtr newStyle;
  const OdDbObjectId standardStyle = findOrAdd<OdDbTextStyleTableRecord>(
      styles.get(), u"Standard", [&](OdDbTextStyleTableRecord* style) {
        style->setLastHeightUsed(0.2);
        newStyle = style;
      });
  if (!newStyle.isNull())
    newStyle->setFileName(OdString(u"txt"));

  // 3. The application "ACAD".
  db->newRegApp(OdString(u"ACAD"));

  // 4. Linetype "Continuous", the one the drawing hands out from now on.
  dbImpl->m_linetypeContinuousId = findOrAdd<OdDbLinetypeTableRecord>(
      openTableForWrite<OdDbLinetypeTable>(db->getLinetypeTableId()).get(), u"Continuous",
      [](OdDbLinetypeTableRecord* linetype) { linetype->setComments(OdString(u"Solid line")); });

  // 5. The current dimension style: "Standard", else the first one, else a new "Standard".
  const OdDbDimStyleTablePtr dimStyles =
      openTableForWrite<OdDbDimStyleTable>(db->getDimStyleTableId());
  OdDbObjectId current = dimStyles->getAt(OdString(u"Standard"));
  for (OdDbSymbolTableIteratorPtr it = dimStyles->newIterator(); current.isNull() && !it->done();
       it->step()) {
    if (!OdDbDimStyleTableRecord::cast(it->getRecordId().openObjectOrNull().get()).isNull())
      current = it->getRecordId();
  }
  if (current.isNull()) {
    current = findOrAdd<OdDbDimStyleTableRecord>(
        dimStyles.get(), u"Standard", [&](OdDbDimStyleTableRecord* style) {
          static_cast<OdDbDimStyleTableRecordImpl*>(OdDbObjectImpl::getImpl(style))
              ->m_dimInfo.setDefaults(0);
          style->setDimtxsty(standardStyle);
        });
  }
  dbImpl->m_header.m_DIMSTYLE = current;
}

// ---------------------------------------------------------------------------------------------
// Records of a section

namespace {

// A value shown in a report: at most 40 characters, in quotes.
OdString quoted(const OdString& value) {
  constexpr int kShown = 40;
  return OdString(u"\"") +
         (value.length() > kShown ? value.leftPart(kShown) + OdString(u"...") : value) +
         OdString(u"\"");
}

} // namespace

bool OdDbDxfLoaderImpl::nextRecordOf(const OdChar* section, OdString& record, OdUInt64& recordStart,
                                     bool passStrayCodes, const OdChar* only, OdString* name) {
  OdDbCommonDxfFilerImpl* dxf = filer();
  const OdLiteralString where(section);
  for (;;) {
    recordStart = readingPosition();
    int code = 0;
    try {
      code = dxf->nextItem();
    } catch (const OdError& error) {
      passOverDamage(where, error, recordStart);
      continue;
    }
    if (code != 0) {
      if (passStrayCodes && isStrayEntityCode(code))
        continue;
      OdString what;
      what.format(u"group %d where a record must start", code);
      passOverGroups(where, what, recordStart);
      continue;
    }
    const OdString value = dxf->readStringValue();
    record = oddbDxfUpperCase(value);
    if (isRecord(record, u"ENDSEC"))
      return false;
    if (isRecord(record, u"SECTION") || isRecord(record, u"EOF")) {
      // The section lacks its ENDSEC: the record stays for the section loop.
      reportDamage(where, OdString(u"ENDSEC missing before ") + positionText(),
                   oddbFormatMessage(database()->appServices(), eIgnored));
      dxf->pushBackItem();
      return false;
    }
    if (!dxf->valueNamesRecord()) {
      passOverGroups(where, OdString(u"group 0 ") + quoted(value) + OdString(u" names no record"),
                     recordStart);
      continue;
    }
    if (!only || record == only) {
      if (name)
        *name = value;
      return true;
    }
    passOverGroups(where,
                   OdString(u"record ") + quoted(value) + OdString(u" where ") + OdString(only) +
                       OdString(u" must stand"),
                   recordStart);
  }
}

OdUInt64 OdDbDxfLoaderImpl::nameCodeLine() {
  const OdUInt64 line = filer()->lineNumber();
  return line > 0 ? line - 1 : 0;
}

void OdDbDxfLoaderImpl::dropRecordObject(const OdDbObjectPtr& object) {
  if (object.isNull())
    return;
  const OdDbObjectId id = object->objectId();
  if (!id.isNull() && id.stub()->object() == object.get() && m_preexisting.count(id.stub()) == 0)
    id.stub()->detachObject();
}

// ---------------------------------------------------------------------------------------------
// CLASSES

void OdDbDxfLoaderImpl::readClassesSection() {
  OdString record;
  OdUInt64 start = 0;
  OdString name;
  while (nextRecordOf(u"CLASSES", record, start, false, nullptr, &name)) {
    const OdUInt64 line = nameCodeLine();
    try {
      // A record of another name (its name damaged) keeps its place in the numbering.
      readClassRecord(start, line, isRecord(record, u"CLASS") ? OdString() : name);
    } catch (const OdError& error) {
      // A damaged entry costs that class entry; its number stays taken, so that the classes after
      // it keep the numbers that proxies name them by.
      passOverDamage(recordPlace(OdString(u"CLASS"), start, line), error, start);
      leaveClassNumberEmpty();
    }
  }
}

void OdDbDxfLoaderImpl::leaveClassNumberEmpty() {
  if (auto* classes = dynamic_cast<OdRxClassesDictionaryImpl*>(
          OdDbDatabaseImpl::getImpl(database())->m_pClassesDictionary.get())) {
    classes->appendEmpty();
    m_classNumberLeftEmpty = true;
  }
}

void OdDbDxfLoaderImpl::readClassRecord(OdUInt64 start, OdUInt64 line, const OdString& otherName) {
  OdDbCommonDxfFilerImpl* dxf = filer();
  OdString dxfName;
  OdString className;
  OdString appName;
  OdUInt32 proxyFlags = 0;
  bool wasProxy = false;
  bool isEntity = false;
  OdString lostRecordCode;
  for (;;) {
    int code = 0;
    try {
      if (dxf->atEndOfObject())
        break;
      code = dxf->nextItem();
    } catch (const OdError& error) {
      // A code line that reads CLASS is the next record's name, its group 0 lost: this record
      // ends before it, and the classes after it keep their numbers.
      const OdUInt64 refused = dxf->invalidCodeLine();
      if (error.code() != eInvalidGroupCode || !dxf->takeRefusedLineAsRecord("CLASS"))
        throw;
      lostRecordCode.format(u"the CLASS of line %llu has lost its group 0",
                            static_cast<unsigned long long>(refused));
      break;
    }
    switch (code) {
    case 1:
      dxfName = dxf->readStringValue();
      break;
    case 2:
      className = dxf->readStringValue();
      break;
    case 3:
      appName = dxf->readStringValue();
      break;
    case 90:
      proxyFlags = dxf->readUInt32();
      break;
    case 280:
      wasProxy = dxf->readInt8() != 0;
      break;
    case 281:
      isEntity = dxf->readInt8() != 0;
      break;
    default:
      break;
    }
  }
  if (!otherName.isEmpty())
    reportDamage(recordPlace(OdString(u"Record ") + quoted(otherName), start, line),
                 OdString(u"record ") + quoted(otherName) + OdString(u" where CLASS must stand"),
                 className.isEmpty() ? OdString() : OdString(u"read as a CLASS"));
  // A record without its class name (group 2) names no class: its records are no proxies of a
  // nameless class, and its number stands for none.
  if (className.isEmpty()) {
    reportDamage(recordPlace(OdString(u"CLASS \"") + dxfName + OdString(u"\""), start, line),
                 OdString(u"no class name (group 2)"));
    leaveClassNumberEmpty();
    return;
  }
  if (!lostRecordCode.isEmpty())
    reportDamage(recordPlace(OdString(u"CLASS \"") + dxfName + OdString(u"\""), start, line),
                 lostRecordCode, OdString(u"read as a record of its own"));
  const OdProxyClassPtr classRecord = OdProxyClass::createObject();
  classRecord->setRecord(appName, className, dxfName, proxyFlags, wasProxy, isEntity);
  OdRxClass* stored = addClass(classRecord.get());
  // Records of the name are made through the class record from now on, unless the engine
  // reads the name already (a registered class, or a wrapper that picks one of several, as
  // DIMENSION records do by their type).
  OdRxClass* reading = findClass(dxfName);
  if (stored == classRecord.get() || !reading) {
    // A class name no class has, for records a registered class reads (a damaged name): the
    // records become proxies, and the report names them.
    if (reading && stored == classRecord.get() &&
        odrxGetClassDictionary()->getByKey(reading->name()).get() == reading) {
      DisplacedClass displaced;
      displaced.dxfName = dxfName;
      displaced.className = className;
      displaced.registeredName = reading->name();
      displaced.position = start;
      displaced.line = line;
      m_displacedClasses.push_back(displaced);
    }
    setClassForDxfName(dxfName, classRecord.get());
  }
}

// ---------------------------------------------------------------------------------------------
// TABLES

void OdDbDxfLoaderImpl::readTablesSection() {
  OdString record;
  OdUInt64 start = 0;
  while (nextRecordOf(u"TABLES", record, start, false, u"TABLE")) {
    const OdUInt64 line = nameCodeLine();
    try {
      readTable(start, line);
    } catch (const OdError& error) {
      passOverDamage(recordPlace(OdString(u"TABLE"), start, line), error, start);
    }
  }
}

void OdDbDxfLoaderImpl::readTable(OdUInt64 start, OdUInt64 line) {
  OdDbCommonDxfFilerImpl* dxf = filer();
  OdDbDatabase* db = database();
  OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(db);
  OdDbHostAppServices* host = db->appServices();
  const OdString place = recordPlace(OdString(u"TABLE"), start, line);

  // The name: the record's group 2. A record that breaks off before it is named by the records
  // it holds, which carry the table's name.
  OdString tableName;
  bool named = false;
  try {
    for (;;) {
      const int code = dxf->nextItem();
      if (code == 2) {
        tableName = oddbDxfUpperCase(dxf->readStringValue());
        named = true;
        break;
      }
      if (code == 0) {
        dxf->pushBackItem();
        break;
      }
    }
  } catch (const OdError& error) {
    passOverDamage(place, error, start);
  }
  if (!named) {
    if (dxf->nextItem() != 0)
      throw OdError(eBadDxfSequence);
    tableName = oddbDxfUpperCase(dxf->readStringValue());
    dxf->pushBackItem();
    const bool nine = std::any_of(std::begin(kTableKinds), std::end(kTableKinds),
                                  [&](const TableKind& k) { return tableName == k.name; });
    if (!nine) {
      // Neither its name nor its records tell which table it is: its records go with it.
      reportDamage(place, OdString(u"no table name before ") + positionText());
      skipToEndOfTable();
      return;
    }
    reportDamage(place, OdString(u"no table name before ") + positionText(),
                 oddbFormatMessage(host, eSetTo_504, tableName));
  }
  const OdDbHandle handle = readHandle();
  const auto kind = std::find_if(std::begin(kTableKinds), std::end(kTableKinds),
                                 [&](const TableKind& k) { return tableName == k.name; });
  const bool known = kind != std::end(kTableKinds);

  OdDbSymbolTablePtr table;
  OdDbObjectId tableId = known ? dbImpl->*(kind->field) : OdDbObjectId();
  if (!tableId.isNull()) {
    table = OdDbSymbolTable::castChecked(tableId.openObjectOrThrow(OdDb::kForWrite).get());
  } else {
    tableId = db->getObjectIdByHandle(handle, /*createIfNotFound=*/true);
    if (tableId.stub()->object() && m_preexisting.count(tableId.stub()) == 0)
      tableId = db->getObjectIdByHandle(replaceDuplicateHandle(OdString(u"TABLE"), tableId), true);
    if (tableId.stub()->object()) {
      table = OdDbSymbolTable::castChecked(tableId.openObjectOrThrow(OdDb::kForWrite).get());
    } else if (known) {
      table = OdDbSymbolTable::cast(odrxCreateObjectByClassName(OdString(kind->className)));
      if (table.isNull()) {
        skipToNextRecord();
        return;
      }
      tableId.bindObject(table.get());
    }
  }

  if (table.isNull()) {
    // The table and its records are passed over; a plain read names them as the recover does.
    reportDamage(oddbFormatMessage(host, eDatabase),
                 oddbFormatMessage(host, eUnknownSymbolTable, tableName),
                 oddbFormatMessage(host, eIgnored));
    skipToEndOfTable();
    return;
  }
  // The table is the object whose own groups are read; it reads its records. Damage there costs
  // the record it is in: the table goes on reading at the next record.
  m_currentId = tableId;
  for (;;) {
    const OdUInt64 readStart = readingPosition();
    try {
      table->readDxf(dxf);
      skipToNextRecord();
      break;
    } catch (const OdError& error) {
      passOverDamage(recordPlace(OdString(u"TABLE ") + tableName, start, line), error, readStart);
    }
    m_currentId = tableId;
    if (dxf->nextItem() != 0)
      continue;
    const OdString next = oddbDxfUpperCase(dxf->readStringValue());
    if (next == u"ENDTAB")
      break;
    dxf->pushBackItem();
    if (next == u"TABLE" || next == u"ENDSEC" || next == u"SECTION" || next == u"EOF")
      break;
  }
  if (known)
    dbImpl->*(kind->field) = tableId;
}

void OdDbDxfLoaderImpl::skipToEndOfTable() {
  OdDbCommonDxfFilerImpl* dxf = filer();
  for (;;) {
    const OdUInt64 start = readingPosition();
    try {
      if (dxf->nextItem() != 0)
        continue;
      const OdString record = oddbDxfUpperCase(dxf->readStringValue());
      if (record == u"ENDTAB")
        break;
      if (record == u"TABLE" || record == u"ENDSEC" || record == u"SECTION" || record == u"EOF") {
        dxf->pushBackItem();
        return;
      }
    } catch (const OdError& error) {
      if (error.code() != eInvalidGroupCode)
        throw;
      // The records passed over need no report of their own.
      dxf->clearInvalidCodeLine();
      if (!dxf->resyncAfter(start))
        throw OdError(eUnexpectedEndOfFile);
    }
  }
  skipToNextRecord();
}

// ---------------------------------------------------------------------------------------------
// BLOCKS

void OdDbDxfLoaderImpl::readBlocksSection() {
  // The block records of a file without its table are made in one.
  addBlockTable();
  OdString record;
  OdUInt64 start = 0;
  while (nextRecordOf(u"BLOCKS", record, start, false, u"BLOCK")) {
    if (!readBlock(start, nameCodeLine()))
      return;
  }
}

bool OdDbDxfLoaderImpl::readBlock(OdUInt64 start, OdUInt64 line) {
  OdDbCommonDxfFilerImpl* dxf = filer();
  OdDbDatabase* db = database();
  OdDbHostAppServices* host = db->appServices();
  const bool old = dxf->dwgVersion() <= OdDb::kAC1009;

  // The BLOCK record; damage in it costs what it had still to give.
  OdDbBlockBeginPtr begin;
  try {
    // The handle; an old file's block is found by its name, which is looked up ahead.
    OdDbObjectId recordId;
    OdDbHandle handle;
    if (old) {
      OdUInt64 position = 0;
      OdUInt64 lookLine = 0;
      dxf->restorePoint(position, lookLine);
      while (!dxf->atSubclassDataEnd()) {
        if (dxf->nextItem() != 2)
          continue;
        const OdString name = dxf->readStringValue();
        if (name.isEmpty())
          continue;
        const OdDbSymbolTablePtr blocks =
            OdDbSymbolTable::cast(db->getBlockTableId().openObjectOrNull().get());
        if (!blocks.isNull())
          recordId = blocks->getAt(name);
        break;
      }
      dxf->restore(position, lookLine);
      handle = db->handseed();
    } else {
      handle = readHandle();
    }

    OdDbObjectId beginId = db->getObjectIdByHandle(handle, /*createIfNotFound=*/true);
    if (beginId.stub()->object())
      beginId = db->getObjectIdByHandle(replaceDuplicateHandle(OdString(u"BLOCK"), beginId), true);
    begin = OdDbBlockBegin::createObject();
    beginId.bindObject(begin.get());
    if (!recordId.isNull())
      begin->setOwnerId(recordId);
    m_currentId = beginId;
    begin->readDxf(dxf);
    skipToNextRecord();
  } catch (const OdError& error) {
    passOverDamage(recordPlace(OdString(u"BLOCK"), start, line), error, start);
  }

  const OdDbBlockTableRecordPtr block =
      begin.isNull()
          ? OdDbBlockTableRecordPtr()
          : OdDbBlockTableRecord::cast(begin->ownerId().openObjectOrNull(OdDb::kForWrite).get());
  if (block.isNull()) {
    // No block record to hold what follows: the block's records up to its end go with it.
    dropRecordObject(begin);
    reportDamage(recordPlace(OdString(u"BLOCK"), start, line),
                 OdString(u"no block record; its entities up to ENDBLK are passed over"));
    return skipBlockRecords();
  }
  OdDbBlockTableRecordImpl* blockImpl = OdDbBlockTableRecordImpl::getImpl(block.get());
  blockImpl->m_blockBeginId = begin->objectId();

  for (;;) {
    OdString record;
    OdString name;
    OdUInt64 recordStart = 0;
    // The section's end: the block lacks its ENDBLK.
    if (!nextRecordOf(u"BLOCKS", record, recordStart, false, nullptr, &name))
      return false;
    const OdUInt64 recordLine = nameCodeLine();
    if (isRecord(record, u"ENDBLK")) {
      readBlockEnd(block.get(), recordStart, recordLine);
      return true;
    }
    if (isRecord(record, u"BLOCK")) {
      // A block without its ENDBLK: the next record starts as usual.
      dxf->pushBackItem();
      return true;
    }
    OdDbObjectPtr object;
    try {
      object = loadNamedRecord(name, recordStart);
      skipToNextRecord();
      OdDbEntity* entity = entityOf(object.get());
      if (!entity)
        continue;
      entity->setOwnerId(OdDbObjectId());
      try {
        block->appendEntity(entity);
      } catch (const OdError& error) {
        if (error.code() != eIllegalEntityType)
          throw;
        const OdString what =
            oddbFormatMessage(host, eInvalidSubentityType, oddbFormatObject(entity));
        if (OdAuditInfo* auditInfo = getAuditInfo()) {
          auditInfo->addErrorsFound(1);
          auditInfo->addErrorsFixed(1);
          auditInfo->printError(block.get(), what, oddbFormatMessage(host, eInvalid),
                                oddbFormatMessage(host, eRemoved));
        } else {
          warn(what);
        }
      }
    } catch (const OdError& error) {
      if (error.code() != eUnexpectedEndOfFile)
        dropRecordObject(object);
      passOverDamage(recordPlace(record, recordStart, recordLine), error, recordStart);
    }
  }
}

void OdDbDxfLoaderImpl::readBlockEnd(OdDbBlockTableRecord* block, OdUInt64 start, OdUInt64 line) {
  OdDbCommonDxfFilerImpl* dxf = filer();
  OdDbDatabase* db = database();
  OdDbObjectId endId;
  try {
    endId = db->getObjectIdByHandle(readHandle(), /*createIfNotFound=*/true);
    if (endId.stub()->object())
      endId = db->getObjectIdByHandle(replaceDuplicateHandle(OdString(u"ENDBLK"), endId), true);
    const OdDbBlockEndPtr end = OdDbBlockEnd::createObject();
    endId.bindObject(end.get());
    end->setOwnerId(block->objectId());
    OdDbBlockTableRecordImpl::getImpl(block)->m_blockEndId = endId;
    m_currentId = endId;
    end->readDxf(dxf);
    skipToNextRecord();
    end->setOwnerId(block->objectId());
  } catch (const OdError& error) {
    // The end keeps what it read; the block is complete.
    passOverDamage(recordPlace(OdString(u"ENDBLK"), start, line), error, start);
  }
}

bool OdDbDxfLoaderImpl::skipBlockRecords() {
  OdDbCommonDxfFilerImpl* dxf = filer();
  OdString record;
  OdUInt64 start = 0;
  while (nextRecordOf(u"BLOCKS", record, start)) {
    if (record == u"BLOCK") {
      dxf->pushBackItem();
      return true;
    }
    if (!dxf->resyncAfter(start))
      throw OdError(eUnexpectedEndOfFile);
    if (record == u"ENDBLK")
      return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// ENTITIES

void OdDbDxfLoaderImpl::readEntitiesSection() {
  OdDbCommonDxfFilerImpl* dxf = filer();
  OdDbDatabase* db = database();
  OdDbHostAppServices* host = db->appServices();

  // The layout blocks, made with their table when the file brought none.
  addBlockTable();
  OdDbObjectId modelSpaceId = db->getModelSpaceId();
  OdDbObjectId paperSpaceId = db->getPaperSpaceId();
  if (modelSpaceId.isNull() || paperSpaceId.isNull()) {
    const OdDbSymbolTablePtr blocks = OdDbSymbolTable::castChecked(
        db->getBlockTableId().openObjectOrThrow(OdDb::kForWrite).get());
    const bool old = dxf->dwgVersion() <= OdDb::kAC1009;
    const auto addLayoutBlock = [&](const OdChar* name) {
      const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
      block->setName(OdString(name));
      return blocks->add(block.get());
    };
    if (modelSpaceId.isNull())
      modelSpaceId = addLayoutBlock(old ? u"$MODEL_SPACE" : u"*Model_Space");
    if (paperSpaceId.isNull())
      paperSpaceId = addLayoutBlock(old ? u"$PAPER_SPACE" : u"*Paper_Space");
  }
  const OdDbBlockTableRecordPtr modelSpace =
      OdDbBlockTableRecord::cast(modelSpaceId.openObjectOrNull(OdDb::kForWrite).get());
  const OdDbBlockTableRecordPtr paperSpace =
      OdDbBlockTableRecord::cast(paperSpaceId.openObjectOrNull(OdDb::kForWrite).get());

  OdString record;
  OdString name;
  OdUInt64 start = 0;
  while (nextRecordOf(u"ENTITIES", record, start, /*passStrayCodes=*/true, nullptr, &name)) {
    const OdUInt64 line = nameCodeLine();
    OdDbObjectPtr object;
    try {
      object = loadNamedRecord(name, start);
      if (object.isNull())
        continue;
      // A record of an object that is no entity (a damaged record name, or a handle of an
      // object read before) is dropped.
      OdDbEntity* const asEntity = entityOf(object.get());
      const OdDbEntityPtr entity =
          asEntity ? OdDbEntityPtr(asEntity) : OdDbEntity::castChecked(object.get());
      skipToNextRecord();
      const OdDbObjectId owner = entity->ownerId();
      if (!owner.isNull() && owner == paperSpaceId && paperSpace) {
        paperSpace->appendEntity(entity.get());
        continue;
      }
      if (!owner.isNull() && owner != modelSpaceId) {
        // An owner other than the two layout blocks: model space takes the entity.
        if (OdAuditInfo* auditInfo = getAuditInfo()) {
          auditInfo->addErrorsFound(1);
          auditInfo->addErrorsFixed(1);
          auditInfo->printError(
              entity.get(), oddbFormatMessage(host, eOwnerId, oddbFormatObjectId(owner)),
              oddbFormatMessage(host, eInvalid),
              oddbFormatMessage(host, eSetTo_504, oddbFormatObjectId(modelSpaceId)));
        } else if (host) {
          host->warning(eInvalidOwnerObject, entity->objectId());
        }
        OdDbObjectImpl::getImpl(entity.get())->setOwnerId(OdDbObjectId());
      }
      if (modelSpace)
        modelSpace->appendEntity(entity.get());
    } catch (const OdError& error) {
      if (error.code() != eUnexpectedEndOfFile)
        dropRecordObject(object);
      passOverDamage(recordPlace(record, start, line), error, start);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// OBJECTS

void OdDbDxfLoaderImpl::readObjectsSection() {
  OdDbCommonDxfFilerImpl* dxf = filer();
  OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(database());
  bool first = true;
  OdString record;
  OdUInt64 start = 0;
  while (nextRecordOf(u"OBJECTS", record, start)) {
    const OdUInt64 line = nameCodeLine();
    dxf->pushBackItem();
    try {
      const OdDbObjectPtr object = loadObject();
      skipToNextRecord();
      // The first object is the root dictionary; the others hang from their owners. An object
      // of another class (the root of an old file that could not read it) is no root.
      if (first && !OdDbDictionary::cast(object.get()).isNull()) {
        dbImpl->m_namedObjectsDictionaryId = object->objectId();
        first = false;
      }
    } catch (const OdError& error) {
      passOverDamage(recordPlace(record, start, line), error, start);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// THUMBNAILIMAGE

void OdDbDxfLoaderImpl::readThumbnailSection(OdBinaryData& bytes) {
  OdDbCommonDxfFilerImpl* dxf = filer();
  const OdUInt64 start = readingPosition();
  try {
    while (!dxf->atSubclassDataEnd()) {
      const int code = dxf->nextItem();
      if (code != 310)
        continue;
      OdBinaryData chunk;
      dxf->readBinaryChunk(chunk);
      bytes.append(chunk);
    }
  } catch (const OdError& error) {
    // A damaged preview is no preview.
    bytes.clear();
    passOverDamage(OdString(u"THUMBNAILIMAGE"), error, start);
  }
}

void OdDbDxfLoaderImpl::readAcDsDataSection() {
  OdDbCommonDxfFilerImpl* dxf = filer();
  for (const int expected : {70, 71}) {
    const OdUInt64 start = readingPosition();
    try {
      const int code = dxf->nextItem();
      if (code == expected) {
        dxf->readInt16();
        continue;
      }
      dxf->pushBackItem();
      if (code == 0)
        break;
      OdString what;
      what.format(u"group %d where group %d must stand", code, expected);
      passOverGroups(OdString(u"ACDSDATA"), what, start);
      break;
    } catch (const OdError& error) {
      passOverDamage(OdString(u"ACDSDATA"), error, start);
      break;
    }
  }
  OdString record;
  OdUInt64 start = 0;
  while (nextRecordOf(u"ACDSDATA", record, start)) {
    const OdUInt64 line = nameCodeLine();
    dxf->pushBackItem();
    try {
      const OdRxObjectPtr object = loadAcDsObject(0);
      skipToNextRecord();
      OdDs::Object::cast(object.get())->applyToDatabase();
    } catch (const OdError& error) {
      passOverDamage(recordPlace(record, start, line), error, start);
    }
    updateProgress();
  }
}

OdRxObjectPtr OdDbDxfLoaderImpl::loadAcDsObject(OdUInt64 offset) {
  OdDbCommonDxfFilerImpl* dxf = filer();
  if (offset != 0)
    dxf->seek(static_cast<OdInt64>(offset), OdDb::kSeekFromStart);
  if (dxf->nextItem() != 0)
    throw OdError(eInvalidGroupCode);
  const OdString name = dxf->readStringValue();
  const auto item = std::find_if(
      m_dataStorageItems.begin(), m_dataStorageItems.end(),
      [&name](const DXFClassItem& entry) { return entry.name.compareIgnoringCase(name) == 0; });
  if (item == m_dataStorageItems.end())
    throw OdError(eInvalidGroupCode);
  const OdDs::ObjectPtr object =
      OdDs::Object::castChecked(item->objectClass->createInstance().get());
  if (object.isNull())
    throw OdError(eNotInitializedYet);
  object->setDatabase(database());
  try {
    object->readDxf(dxf);
  } catch (const OdError&) {
    if (!getAuditInfo())
      throw;
  }
  return object;
}
