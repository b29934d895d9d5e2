// The recover of a 2004 or later file: the roots of the database that a damage took (a symbol
// table, the named-objects dictionary) made again under their ids, with what named them as
// their owner.

#include "fileio/dwg/OdDwgFileLoader.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecordImpl.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableImpl.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/entities/base/OdDbEntity.h"
#include "fileio/dwg/internal/OdDwgRootTables.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

#include <vector>

namespace {

bool opens(const OdDbObjectId& id) {
  return !id.isNull() && !id.openObjectOrNull().isNull();
}

// The objects read whose owner is `ownerId`, of the class when one is given.
std::vector<OdDbObjectPtr> ownedBy(OdDbDatabase* database, const OdDbObjectId& ownerId,
                                   const OdRxClass* objectClass) {
  std::vector<OdDbObjectPtr> owned;
  const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database)->objectMap();
  if (!map)
    return owned;
  for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
    if (it.stub()->hasFlag(OdDbStub::kLoadPending))
      continue;
    const OdDbObjectPtr object = OdDbObjectId(it.stub()).openObjectOrNull();
    if (!object.isNull() && object->ownerId() == ownerId &&
        (!objectClass || object->getRxClass() == objectClass))
      owned.push_back(object);
  }
  return owned;
}

// The standard dictionaries of the named-objects dictionary that the header keeps.
struct StandardDictionary {
  OdDbObjectId OdDbDatabaseImpl::*field;
  const OdChar* name;
};
const StandardDictionary kStandardDictionaries[] = {
    {&OdDbDatabaseImpl::m_groupDictionaryId, u"ACAD_GROUP"},
    {&OdDbDatabaseImpl::m_mlineStyleDictionaryId, u"ACAD_MLINESTYLE"},
    {&OdDbDatabaseImpl::m_layoutDictionaryId, u"ACAD_LAYOUT"},
    {&OdDbDatabaseImpl::m_plotSettingsDictionaryId, u"ACAD_PLOTSETTINGS"},
    {&OdDbDatabaseImpl::m_plotStyleNameDictionaryId, u"ACAD_PLOTSTYLENAME"},
    {&OdDbDatabaseImpl::m_colorDictionaryId, u"ACAD_COLOR"},
    {&OdDbDatabaseImpl::m_materialDictionaryId, u"ACAD_MATERIAL"},
    {&OdDbDatabaseImpl::m_visualStyleDictionaryId, u"ACAD_VISUALSTYLE"},
    {&OdDbDatabaseImpl::m_tableStyleDictionaryId, u"ACAD_TABLESTYLE"},
    {&OdDbDatabaseImpl::m_mleaderStyleDictionaryId, u"ACAD_MLEADERSTYLE"},
    {&OdDbDatabaseImpl::m_scaleListDictionaryId, u"ACAD_SCALELIST"},
    {&OdDbDatabaseImpl::m_detailViewStyleDictionaryId, u"ACAD_DETAILVIEWSTYLE"},
    {&OdDbDatabaseImpl::m_sectionViewStyleDictionaryId, u"ACAD_SECTIONVIEWSTYLE"},
};

} // namespace

OdDbObjectPtr OdDwgFileLoader::recreateRootObject(OdDbObjectId& field, OdRxClass* objectClass) {
  if (opens(field))
    return OdDbObjectPtr();
  OdDbDatabase* db = database();
  const OdDbObjectPtr object = OdDbObject::cast(objectClass->createInstance());
  if (object.isNull())
    throw OdError_NotThatKindOfClass(nullptr, OdDbObject::classDescriptor());
  if (field.isNull()) {
    field = db->addObject(object.get());
  } else {
    OdDbStub* stub = field.stub();
    stub->setObject(nullptr);
    stub->clearFlags(OdDbStub::kLoadPending | OdDbStub::kErased | OdDbStub::kPermanentlyErased);
    field.bindObject(object.get());
  }
  reportRootCreated(eRootObject, objectClass->name());
  return object;
}

void OdDwgFileLoader::reportRootCreated(OdResult finding, const OdString& argument) {
  OdAuditInfo* auditInfo = getAuditInfo();
  OdDbHostAppServices* services = database()->appServices();
  auditInfo->addErrorsFound(1);
  auditInfo->addErrorsFixed(1);
  auditInfo->printError(OdString(u".dwg file"),
                        argument.isEmpty() ? oddbFormatMessage(services, finding)
                                           : oddbFormatMessage(services, finding, argument),
                        OdString(), oddbFormatMessage(services, eCreated));
}

void OdDwgFileLoader::recoverRootObjects() {
  OdDbDatabase* db = database();
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(db);
  // The symbol tables (the viewport-entity table is one of files before 2004 only) take back the
  // records that name them.
  for (int row = 0; row < kR12SymbolTableCount; ++row) {
    if (row == kR12VxTable)
      continue;
    OdDbObjectId& field = oddwgRootTableId(db, row);
    const OdDbSymbolTablePtr table =
        OdDbSymbolTable::cast(recreateRootObject(field, oddwgRootTables[row].tableClass()));
    if (table.isNull())
      continue;
    for (const OdDbObjectPtr& object : ownedBy(db, field, oddwgRootTables[row].recordClass())) {
      const OdDbSymbolTableRecordPtr record = OdDbSymbolTableRecord::cast(object);
      try {
        table->add(record.get());
      } catch (const OdError&) {
        OdDbSymbolTableImpl::getImpl(table.get())->appendLoadedId(record->objectId());
      }
    }
  }
  // The spaces: a block the drawing names as model or paper space that the damage took is made
  // again under its id, with the entities that name it as their owner.
  const OdDbSymbolTablePtr blocks =
      OdDbSymbolTable::cast(impl->m_blockTableId.openObjectOrNull(OdDb::kForWrite));
  if (!blocks.isNull()) {
    auto* blocksImpl = static_cast<OdDbBlockTableImpl*>(OdDbSymbolTableImpl::getImpl(blocks.get()));
    for (const bool model : {true, false}) {
      OdDbObjectId& id = model ? impl->m_modelSpaceId : blocksImpl->m_paperSpaceId;
      if (opens(id))
        continue;
      const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
      block->setName(OdString(model ? u"*Model_Space" : u"*Paper_Space"));
      if (id.isNull()) {
        id = blocks->add(block.get());
      } else {
        OdDbStub* stub = id.stub();
        stub->setObject(nullptr);
        stub->clearFlags(OdDbStub::kLoadPending | OdDbStub::kErased | OdDbStub::kPermanentlyErased);
        id.bindObject(block.get());
        block->setOwnerId(impl->m_blockTableId);
        if (!blocks->has(id))
          blocksImpl->appendLoadedId(id);
      }
      if (model)
        blocksImpl->m_modelSpaceId = id;
      reportRootCreated(model ? eModelSpace : ePaperSpace);
      for (const OdDbObjectPtr& object : ownedBy(db, id, nullptr)) {
        if (OdDbEntity::cast(object).isNull())
          continue;
        try {
          const OdDbObjectPtr entity = object->objectId().openObjectOrThrow(OdDb::kForWrite);
          OdDbBlockTableRecordImpl::getImpl(block.get())->appendEntity(entity.get());
        } catch (const OdError&) {
          // An entity the block refuses stays out of it.
        }
      }
    }
  }
  // The named-objects dictionary takes back the standard dictionaries the header names.
  const OdDbDictionaryPtr named = OdDbDictionary::cast(
      recreateRootObject(impl->m_namedObjectsDictionaryId, OdDbDictionary::classDescriptor()));
  if (named.isNull())
    return;
  for (const StandardDictionary& standard : kStandardDictionaries) {
    const OdDbObjectId id = impl->*standard.field;
    if (const OdDbObjectPtr dictionary = id.openObjectOrNull(OdDb::kForWrite))
      named->setEntry(OdString(standard.name), dictionary.get());
  }
}
