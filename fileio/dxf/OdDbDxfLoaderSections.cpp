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
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

#include <algorithm>
#include <iterator>

namespace {

OdString upperCase(OdString text) {
  text.convertToUpper();
  return text;
}

// Reads the group 0 that opens the next record of a section: false at ENDSEC, true at a record
// named `expected`; any other group or record name is an error.
bool nextSectionRecord(OdDbDxfFiler* dxf, const OdChar* expected) {
  if (dxf->nextItem() != 0)
    throw OdError(eInvalidGroupCode);
  const OdString record = upperCase(dxf->readStringValue());
  if (record == u"ENDSEC")
    return false;
  if (record != expected)
    throw OdError(eBadDxfSequence);
  return true;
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
// CLASSES

void OdDbDxfLoaderImpl::readClassesSection() {
  OdDbCommonDxfFilerImpl* dxf = filer();
  while (nextSectionRecord(dxf, u"CLASS")) {
    OdString dxfName;
    OdString className;
    OdString appName;
    OdUInt32 proxyFlags = 0;
    bool wasProxy = false;
    bool isEntity = false;
    while (!dxf->atEndOfObject()) {
      switch (dxf->nextItem()) {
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
    const OdProxyClassPtr classRecord = OdProxyClass::createObject();
    classRecord->setRecord(appName, className, dxfName, proxyFlags, wasProxy, isEntity);
    OdRxClass* stored = addClass(classRecord.get());
    // Records of the name are made through the class record from now on, unless the engine
    // reads the name already (a registered class, or a wrapper that picks one of several, as
    // DIMENSION records do by their type).
    if (stored == classRecord.get() || !findClass(dxfName))
      setClassForDxfName(dxfName, classRecord.get());
  }
}

// ---------------------------------------------------------------------------------------------
// TABLES

void OdDbDxfLoaderImpl::readTablesSection() {
  OdDbCommonDxfFilerImpl* dxf = filer();
  OdDbDatabase* db = database();
  OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(db);
  OdDbHostAppServices* host = db->appServices();
  while (nextSectionRecord(dxf, u"TABLE")) {
    while (dxf->nextItem() != 2) {
    }
    const OdString tableName = upperCase(dxf->readStringValue());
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
        tableId =
            db->getObjectIdByHandle(replaceDuplicateHandle(OdString(u"TABLE"), tableId), true);
      if (tableId.stub()->object()) {
        table = OdDbSymbolTable::castChecked(tableId.openObjectOrThrow(OdDb::kForWrite).get());
      } else if (known) {
        table = OdDbSymbolTable::cast(odrxCreateObjectByClassName(OdString(kind->className)));
        if (table.isNull()) {
          skipToNextRecord();
          continue;
        }
        tableId.bindObject(table.get());
      }
    }

    if (table.isNull()) {
      if (OdAuditInfo* auditInfo = getAuditInfo()) {
        auditInfo->addErrorsFound(1);
        auditInfo->addErrorsFixed(1);
        auditInfo->printError(oddbFormatMessage(host, eDatabase),
                              oddbFormatMessage(host, eUnknownSymbolTable, tableName),
                              oddbFormatMessage(host, eInvalid), oddbFormatMessage(host, eIgnored));
      }
      while (!(dxf->nextItem() == 0 && upperCase(dxf->readStringValue()) == u"ENDTAB")) {
      }
      skipToNextRecord();
      continue;
    }
    // The table is the object whose own groups are read.
    m_currentId = tableId;
    table->readDxf(dxf);
    skipToNextRecord();
    if (known)
      dbImpl->*(kind->field) = tableId;
  }
}

// ---------------------------------------------------------------------------------------------
// BLOCKS

void OdDbDxfLoaderImpl::readBlocksSection() {
  OdDbCommonDxfFilerImpl* dxf = filer();
  OdDbDatabase* db = database();
  OdDbHostAppServices* host = db->appServices();
  const bool old = dxf->dwgVersion() <= OdDb::kAC1009;
  // The block records of a file without its table are made in one.
  addBlockTable();
  while (nextSectionRecord(dxf, u"BLOCK")) {

    // The handle; an old file's block is found by its name, which is looked up ahead.
    OdDbObjectId recordId;
    OdDbHandle handle;
    if (old) {
      OdUInt64 position = 0;
      OdUInt64 line = 0;
      dxf->restorePoint(position, line);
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
      dxf->restore(position, line);
      handle = db->handseed();
    } else {
      handle = readHandle();
    }

    OdDbObjectId beginId = db->getObjectIdByHandle(handle, /*createIfNotFound=*/true);
    if (beginId.stub()->object())
      beginId = db->getObjectIdByHandle(replaceDuplicateHandle(OdString(u"BLOCK"), beginId), true);
    const OdDbBlockBeginPtr begin = OdDbBlockBegin::createObject();
    beginId.bindObject(begin.get());
    if (!recordId.isNull())
      begin->setOwnerId(recordId);
    m_currentId = beginId;
    begin->readDxf(dxf);
    skipToNextRecord();

    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(begin->ownerId().openObjectOrNull(OdDb::kForWrite).get());
    if (block.isNull())
      throw OdError(eBadDxfSequence);
    OdDbBlockTableRecordImpl* blockImpl = OdDbBlockTableRecordImpl::getImpl(block.get());
    blockImpl->m_blockBeginId = beginId;

    for (;;) {
      if (dxf->nextItem() != 0)
        throw OdError(eInvalidGroupCode);
      const OdString entityRecord = upperCase(dxf->readStringValue());
      if (entityRecord == u"ENDBLK") {
        OdDbObjectId endId = db->getObjectIdByHandle(readHandle(), /*createIfNotFound=*/true);
        if (endId.stub()->object())
          endId = db->getObjectIdByHandle(replaceDuplicateHandle(entityRecord, endId), true);
        const OdDbBlockEndPtr end = OdDbBlockEnd::createObject();
        endId.bindObject(end.get());
        m_currentId = endId;
        end->readDxf(dxf);
        skipToNextRecord();
        end->setOwnerId(block->objectId());
        blockImpl->m_blockEndId = endId;
        break;
      }
      if (entityRecord == u"BLOCK" || entityRecord == u"ENDSEC" || entityRecord == u"EOF") {
        // A block without its ENDBLK: the next record starts as usual.
        dxf->pushBackItem();
        break;
      }
      dxf->pushBackItem();
      const OdDbObjectPtr object = loadObject();
      skipToNextRecord();
      OdDbEntity* entity = dynamic_cast<OdDbEntity*>(object.get());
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
    }
  }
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

  for (;;) {
    const int code = dxf->nextItem();
    if (code != 0) {
      if (isStrayEntityCode(code))
        continue;
      throw OdError(eInvalidGroupCode);
    }
    if (upperCase(dxf->readStringValue()) == u"ENDSEC")
      return;
    dxf->pushBackItem();
    const OdDbObjectPtr object = loadObject();
    if (object.isNull())
      continue;
    const OdDbEntityPtr entity = OdDbEntity::castChecked(object.get());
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
  }
}

// ---------------------------------------------------------------------------------------------
// OBJECTS

void OdDbDxfLoaderImpl::readObjectsSection() {
  OdDbCommonDxfFilerImpl* dxf = filer();
  OdDbDatabaseImpl* dbImpl = OdDbDatabaseImpl::getImpl(database());
  bool first = true;
  for (;;) {
    if (dxf->nextItem() != 0)
      throw OdError(eInvalidGroupCode);
    if (upperCase(dxf->readStringValue()) == u"ENDSEC")
      return;
    dxf->pushBackItem();
    const OdDbObjectPtr object = loadObject();
    skipToNextRecord();
    // The first object is the root dictionary; the others hang from their owners. An object of
    // another class (the root of an old file that could not read it) is no root.
    if (first && !OdDbDictionary::cast(object.get()).isNull()) {
      dbImpl->m_namedObjectsDictionaryId = object->objectId();
      first = false;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// THUMBNAILIMAGE

void OdDbDxfLoaderImpl::readThumbnailSection(OdBinaryData& bytes) {
  OdDbCommonDxfFilerImpl* dxf = filer();
  while (!dxf->atSubclassDataEnd()) {
    const int code = dxf->nextItem();
    if (code != 310)
      continue;
    OdBinaryData chunk;
    dxf->readBinaryChunk(chunk);
    bytes.append(chunk);
  }
}

void OdDbDxfLoaderImpl::readAcDsDataSection() {
  OdDbCommonDxfFilerImpl* dxf = filer();
  for (const int expected : {70, 71}) {
    if (dxf->nextItem() != expected)
      throw OdError(eInvalidGroupCode);
    dxf->readInt16();
  }
  for (;;) {
    if (dxf->nextItem() != 0)
      throw OdError(eInvalidGroupCode);
    OdString record = dxf->readStringValue();
    record.convertToUpper();
    if (record == u"ENDSEC")
      return;
    dxf->pushBackItem();
    const OdRxObjectPtr object = loadAcDsObject(0);
    skipToNextRecord();
    OdDs::Object::cast(object.get())->applyToDatabase();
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
