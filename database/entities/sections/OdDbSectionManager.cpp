/*
 * Keeps the ids of a drawing's section objects in one list with a stale flag, and files both to
 * DWG and DXF. While the flag is set, the list is completed by a walk over the blocks, started by
 * a live-section query, a DWG write or the close of a new or changed section. Afterwards closing
 * sections add or remove their own ids, and a closing live section switches the others off. The
 * list lives in the impl object, so even a const query can change it.
 */
#include "database/entities/sections/OdDbSectionManager.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDbFilerUtils.h"
#include "database/entities/sections/OdDbSection.h"
#include "database/entities/sections/OdDbSectionManagerImpl.h"
#include "runtime/objects/OdError.h"

OD_RX_DEFINE_CLASS(OdDbSectionManager, OdDbObject, &OdDbSectionManager::pseudoConstructor,
                   .dwgVersion = 26, .maintVersion = 0, .proxyFlags = 1024,
                   .dxfName = u"SECTION_MANAGER", .appName = u"ObjectDBX Classes",
                   .customFlags = 128, .className = u"AcDbSectionManager")

void OdDbSectionManager::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbSectionManager, OdDbSectionManagerImpl)

namespace {

OdDbSectionManagerImpl* managerImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbSectionManagerImpl*>(impl);
}

const OdChar kSubclass[] = u"AcDbSectionManager";

// Whether the entity is a section: a resident object by its class (it may be open for write by
// the caller), else opened for read.
bool isSection(OdDbObjectIterator& entities) {
  const OdDbObjectId id = entities.objectId();
  if (const OdDbStub* stub = id.stub(); stub && stub->object())
    return OdDbSection::cast(stub->object()) != nullptr;
  return !OdDbSection::cast(entities.entity(OdDb::kForRead, false).get()).isNull();
}

// A linear search, used before ids are appended so that a section is not listed twice.
bool isListed(const OdDbObjectIdArray& ids, const OdDbObjectId& id) {
  for (const OdDbObjectId& listed : ids) {
    if (listed == id)
      return true;
  }
  return false;
}

} // namespace

OdDbSectionManagerImpl* OdDbSectionManagerImpl::getImpl(const OdDbSectionManager* manager) {
  return static_cast<OdDbSectionManagerImpl*>(OdDbObjectImpl::getImpl(manager));
}

// A filed list kept with a stale flag is not appended to twice.
void OdDbSectionManagerImpl::rebuildSectionList() {
  if (!m_listStale)
    return;
  // The flag is cleared before the database is looked for, so the rebuild is attempted once. The
  // list is not emptied: ids already in it keep their places and new ones follow.
  m_listStale = false;
  OdDbDatabase* owningDatabase = database();
  if (!owningDatabase)
    return;
  const OdDbSymbolTablePtr blocks =
      OdDbSymbolTable::cast(owningDatabase->getBlockTableId().openObjectOrNull());
  if (blocks.isNull())
    return;
  for (OdDbSymbolTableIteratorPtr records = blocks->newIterator(); !records->done();
       records->step()) {
    const OdDbBlockTableRecordPtr record =
        OdDbBlockTableRecord::cast(records->getRecordId().openObjectOrNull());
    if (record.isNull())
      continue;
    for (OdDbObjectIteratorPtr entities = record->newIterator(); !entities->done();
         entities->step()) {
      if (isSection(*entities) && !isListed(m_sectionIds, entities->objectId()))
        m_sectionIds.append(entities->objectId());
    }
  }
}

void OdDbSectionManagerImpl::sectionClosed(OdDbSectionManager* manager, OdDbSection* section) {
  OdDbSectionManagerImpl* impl = getImpl(manager);
  const OdDbObjectId sectionId = section->objectId();
  const bool erasedNow = section->isEraseStatusChanged() && section->isErased();
  // An old section goes on to the joining part only if it was modified and not just erased. An old
  // section closed without changes leaves the manager untouched.
  if (!section->isNewObject() && (!section->isModified() || erasedNow)) {
    if (!erasedNow)
      return;
    manager->requireOpenForWrite();
    // A stale list is left alone, since the next rebuild walks the blocks anyway.
    if (!impl->m_listStale) {
      for (OdUInt32 i = 0; i < impl->m_sectionIds.length(); ++i) {
        if (impl->m_sectionIds[i] == sectionId) {
          impl->m_sectionIds.removeAt(i);
          break;
        }
      }
    }
    return;
  }
  manager->requireOpenForWrite();
  // The rebuild may find this very section in its block, so it has to run before the test whether
  // the id is listed.
  impl->rebuildSectionList();
  if (!isListed(impl->m_sectionIds, sectionId))
    impl->m_sectionIds.append(sectionId);
  if (!section->isLiveOn())
    return;
  // The loop runs over a copy because closing another section can lead back into this method and
  // touch the list. Such a nested call stops at the live test above, as that section is no longer
  // live.
  for (const OdDbObjectId& id : OdDbObjectIdArray(impl->m_sectionIds)) {
    if (id == sectionId)
      continue;
    const OdDbSectionPtr other = OdDbSection::cast(id.openObjectOrNull(OdDb::kForRead).get());
    if (other.isNull() || !other->isLiveOn())
      continue;
    // A section that does not become writable keeps its flag, and the loop goes on with the next
    // one.
    other->upgradeToWrite();
    if (other->isWriteEnabled())
      other->setLiveOn(false);
  }
}

OdDbObjectId OdDbSectionManager::liveSectionId() const {
  OdDbSectionManagerImpl* impl = managerImpl(requireOpenForRead());
  impl->rebuildSectionList();
  // List order decides the answer if several sections are live: the first one wins.
  for (const OdDbObjectId& id : OdDbObjectIdArray(impl->m_sectionIds)) {
    const OdDbObjectPtr object = id.openObjectOrNull(OdDb::kForRead);
    if (object.isNull())
      continue;
    const OdDbSectionPtr section = OdDbSection::cast(object.get());
    if (section.isNull())
      throw OdError(eNotThatKindOfClass);
    if (section->isLiveOn())
      return id;
  }
  return OdDbObjectId();
}

void OdDbSectionManager::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbSectionManagerImpl* impl = managerImpl(requireOpenForRead());
  // The rebuild clears the flag on every path, so the flag written below is false and the reader
  // gets a finished list.
  impl->rebuildSectionList();
  OdDbObject::writeDwgFields(filer);
  filer->writeBool(impl->m_listStale);
  oddbWriteIdArray(filer, impl->m_sectionIds);
}

OdResult OdDbSectionManager::readDwgFields(OdDbDwgFiler* filer) {
  if (const OdResult result = OdDbObject::readDwgFields(filer); result != eOk)
    return result;
  OdDbSectionManagerImpl* impl = managerImpl(m_pImpl);
  // The flag precedes the ids, in the same order as they are written.
  impl->m_listStale = filer->readBool();
  oddbReadIdArray(filer, impl->m_sectionIds);
  return eOk;
}

void OdDbSectionManager::writeDxfFields(OdDbDxfFiler* filer) const {
  const OdDbSectionManagerImpl* impl = managerImpl(requireOpenForRead());
  OdDbObject::writeDxfFields(filer);
  filer->writeSubclassMarker(OdString(kSubclass));
  // No rebuild happens here: the flag and the list are written as they stand, so a stale list is
  // still marked stale when read back.
  filer->writeInt16(70, impl->m_listStale ? 1 : 0);
  filer->writeInt32(90, OdInt32(impl->m_sectionIds.length()));
  for (const OdDbObjectId& id : impl->m_sectionIds)
    filer->writeObjectId(330, id);
}

// The count only sizes nothing: ids are appended as their groups come.
OdResult OdDbSectionManager::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbObject::readDxfFields(filer); result != eOk)
    return result;
  if (!filer->atSubclassData(OdString(kSubclass)))
    return eOk;
  OdDbSectionManagerImpl* impl = managerImpl(m_pImpl);
  // Ids from an earlier read are dropped, as the groups below only append.
  impl->m_sectionIds.clear();
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 70:
      // Only the value 1 marks the list stale; any other number counts as up to date.
      impl->m_listStale = filer->readInt16() == 1;
      break;
    case 330:
      impl->m_sectionIds.append(filer->readObjectId());
      break;
    // The count in group 90 ends up here too and is skipped.
    default:
      break;
    }
  }
  return eOk;
}
