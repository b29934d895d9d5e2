// Group: name through the owner dictionary, members and their persistent reactors, cloning,
// audit and filing.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbIdMapping.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdDbFiler.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/services/OdDbSmallObjects.h"
#include "database/services/OdDbSmallObjectsImpl.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClassSlot.h"

namespace {

const OdChar kGroupMarker[] = u"AcDbGroup";
// Serves both as the name reported for a group that has none and as the key under which a cloned
// group enters its dictionary.
const OdChar kAnonymousName[] = u"*A";

bool isAnonymousName(const OdString& name) {
  return !name.isEmpty() && name.wideChars()[0] == u'*';
}

// Decides which members reach a file and which are audited; the list itself may hold null and
// erased ids.
bool isLiveId(const OdDbObjectId& id) {
  return !id.isNull() && !id.isErased();
}

OdDbDictionaryPtr ownerDictionary(const OdDbObject* object, OdDb::OpenMode mode) {
  const OdDbObjectPtr owner = object->ownerId().openObjectOrNull(mode);
  if (owner.isNull())
    return OdDbDictionaryPtr();
  return OdDbDictionary::castChecked(owner.get());
}

OdRxClass* objectClass() {
  return OdRxObject::classDescriptor();
}

OdRxClassSlot g_groupIteratorClass(u"OdDbGroupIterator", &objectClass);

// Opens every member for write, erased ones included, and adds or removes the group among its
// persistent reactors.
void updateMemberReactors(const OdDbGroupImpl* impl, const OdDbObjectId& groupId, bool add) {
  for (const OdDbObjectId& id : impl->m_entityIds) {
    const OdDbObjectPtr member = id.openObjectOrNull(OdDb::kForWrite, /*openErased=*/true);
    if (member.isNull())
      continue;
    if (add)
      member->addPersistentReactor(groupId);
    else
      member->removePersistentReactor(groupId);
  }
}

} // namespace

void oddbRegisterGroupIteratorClass() {
  g_groupIteratorClass.rxInit();
}

void oddbUnregisterGroupIteratorClass() {
  g_groupIteratorClass.rxUninit();
}

// ---------------------------------------------------------------------------------------------
// Implementation

OdDbGroupImpl* OdDbGroupImpl::getImpl(const OdDbGroup* group) {
  // The cast is unchecked: it relies on each group being made with a group implementation.
  return static_cast<OdDbGroupImpl*>(OdDbObjectImpl::getImpl(group));
}

// A walk over the whole list, so adding many members one by one costs the square of their number.
bool OdDbGroupImpl::has(const OdDbObjectId& id) const {
  for (const OdDbObjectId& member : m_entityIds) {
    if (member == id)
      return true;
  }
  return false;
}

// Finds two kinds of error: an entity that does not know the group as its reactor, and an id that
// opens as no entity. Null and erased ids are passed over. Changes are made only in fix mode,
// while errors are reported and counted in either mode.
void OdDbGroupImpl::auditMembers(OdDbGroup* group, OdAuditInfo* auditInfo) {
  OdDbDatabase* database = group->database();
  OdDbHostAppServices* host = database ? database->appServices() : nullptr;
  const bool fix = auditInfo->isFixMode();
  const OdDbObjectId groupId = group->objectId();
  OdInt32 errors = 0;
  // By reference, because a bad id is overwritten in place below.
  for (OdDbObjectId& id : m_entityIds) {
    if (!isLiveId(id))
      continue;
    OdDbObjectPtr member = id.openObjectOrNull(OdDb::kForRead);
    if (const OdDbEntity* entity = OdDbEntity::cast(member.get()).get()) {
      const bool registered = entity->hasPersistentReactor(groupId);
      // The answer is taken first, because the entity pointer rests on the reference given up
      // here. The read opening ends before the same object is opened for write to be fixed.
      member.release();
      if (registered)
        continue;
      ++errors;
      auditInfo->printError(group,
                            oddbFormatMessage(host, eEntityInGroupDoesNotHaveGroupAsPersistentRea,
                                              oddbFormatObjectId(id)),
                            oddbFormatMessage(host, eInvalid),
                            oddbFormatMessage(host, eAddPersistentReactor));
      if (fix) {
        const OdDbObjectPtr writable = id.openObjectOrNull(OdDb::kForWrite);
        if (!writable.isNull())
          writable->addPersistentReactor(groupId);
      }
      continue;
    }
    ++errors;
    auditInfo->printError(group, oddbFormatMessage(host, eEntryObject, oddbFormatObjectId(id)),
                          oddbFormatMessage(host, eInvalid), oddbFormatMessage(host, eRemoved));
    // The place stays in the list as a null id, which keeps the loop valid; numEntities still
    // counts it, and writing to a file leaves it out.
    if (fix)
      id = OdDbObjectId();
  }
  if (errors) {
    auditInfo->addErrorsFound(errors);
    if (fix)
      auditInfo->addErrorsFixed(errors);
  }
}

// ---------------------------------------------------------------------------------------------
// OdDbGroup

OdString OdDbGroup::name() const {
  // The group stores no name: it is the key of its entry in the owner dictionary. Without an
  // owner, or with an empty key, the result is "*A".
  requireOpenForRead();
  const OdDbDictionaryPtr owner = ownerDictionary(this, OdDb::kForRead);
  if (!owner.isNull()) {
    const OdString name = owner->nameOfEntry(objectId());
    if (!name.isEmpty())
      return name;
  }
  return OdString(kAnonymousName);
}

void OdDbGroup::setName(const OdString& name) {
  requireOpenForWrite();
  OdDbGroupImpl* impl = OdDbGroupImpl::getImpl(this);
  if (ownerId().isNull())
    throw OdError(eInvalidOwnerObject);
  const OdDbDictionaryPtr owner = ownerDictionary(this, OdDb::kForWrite);
  if (owner.isNull())
    throw OdError(eInvalidOwnerObject);
  // An anonymous group keeps its present key when given another name with a star: asking for "*A"
  // on an entry "*A5" changes nothing.
  if (impl->m_unnamed && isAnonymousName(name))
    return;
  owner->renameEntry(owner->nameOfEntry(objectId()), name);
  // Set after the renaming, so a failure there leaves the old flag in force.
  impl->m_unnamed = isAnonymousName(name);
}

OdString OdDbGroup::description() const {
  requireOpenForRead();
  return OdDbGroupImpl::getImpl(this)->m_description;
}

void OdDbGroup::setDescription(const OdString& description) {
  requireOpenForWrite();
  OdDbGroupImpl::getImpl(this)->m_description = description;
}

bool OdDbGroup::isSelectable() const {
  requireOpenForRead();
  return OdDbGroupImpl::getImpl(this)->m_selectable;
}

void OdDbGroup::setSelectable(bool selectable) {
  requireOpenForWrite();
  OdDbGroupImpl::getImpl(this)->m_selectable = selectable;
}

// Answers from the stored flag, which the filers also set, and does not look at the name.
bool OdDbGroup::isAnonymous() const {
  requireOpenForRead();
  return OdDbGroupImpl::getImpl(this)->m_unnamed;
}

// Counts every place in the list, those with null or erased ids included.
OdUInt32 OdDbGroup::numEntities() const {
  requireOpenForRead();
  return OdDbGroupImpl::getImpl(this)->m_entityIds.length();
}

OdArray<OdDbObjectId> OdDbGroup::allEntityIds() const {
  requireOpenForRead();
  return OdDbGroupImpl::getImpl(this)->m_entityIds;
}

bool OdDbGroup::has(const OdDbObjectId& id) const {
  requireOpenForRead();
  return OdDbGroupImpl::getImpl(this)->has(id);
}

// Refuses a duplicate before changing anything, then makes the member and the group know each
// other: the id goes in the list and the group among the entity's reactors.
void OdDbGroup::append(const OdDbObjectId& id) {
  requireOpenForWrite();
  OdDbGroupImpl* impl = OdDbGroupImpl::getImpl(this);
  if (impl->has(id))
    throw OdError(eEntityAlreadyInGroup);
  impl->m_entityIds.append(id);
  const OdDbObjectId groupId = objectId();
  // A group outside a database has no id to register. Its members are dealt with in handleClose,
  // when the group closes as a new object.
  if (groupId.isNull())
    return;
  const OdDbObjectPtr entity = id.openObjectOrNull(OdDb::kForWrite);
  if (!entity.isNull())
    entity->addPersistentReactor(groupId);
}

// Brings the members' reactors in line with the group's state at closing: added for a new or
// unerased group, removed for one just erased. Nothing is touched during loading or undo, or for a
// group without an id.
void OdDbGroup::handleClose() {
  OdDbObjectImpl* base = OdDbObjectImpl::getImpl(this);
  const bool loading = OdDbDatabaseImpl::isLoading(database());
  if (!loading && !isUndoing() && !hasStateFlag2() && !objectId().isNull()) {
    const OdDbGroupImpl* impl = OdDbGroupImpl::getImpl(this);
    const bool eraseChanged = isEraseStatusChanged();
    if (isErased()) {
      // A group that was erased already when it was opened has had its reactors removed, so only a
      // change counts.
      if (eraseChanged)
        updateMemberReactors(impl, objectId(), false);
    } else if (base->isNewObject() || eraseChanged) {
      updateMemberReactors(impl, objectId(), true);
    }
  }
  OdDbObject::handleClose();
}

// The copy of a member is not in this group's list, so the group is taken off the copy's reactors.
// A copy not open for write is left as it is.
void OdDbGroup::onCopied(const OdDbObject*, const OdDbObject* newObject) {
  if (newObject && newObject->isWriteEnabled())
    const_cast<OdDbObject*>(newObject)->removePersistentReactor(objectId());
}

// A cloned group always arrives as an anonymous one, whatever the source was called. The owner is
// checked first, so a wrong one throws before the clone is changed.
void OdDbGroup::appendToOwner(OdDbIdPair&, OdDbObject* ownerObject, OdDbIdMapping&) {
  const OdDbDictionaryPtr owner = OdDbDictionary::cast(ownerObject);
  if (owner.isNull())
    throw OdError(eInvalidOwnerObject);
  // Takes off the owner the clone still names at this point, before setEntry puts it into the new
  // dictionary.
  removePersistentReactor(ownerId());
  OdDbGroupImpl::getImpl(this)->m_unnamed = true;
  owner->setEntry(OdString(kAnonymousName), this);
}

void OdDbGroup::audit(OdAuditInfo* auditInfo) {
  OdDbObject::audit(auditInfo);
  OdDbGroupImpl::getImpl(this)->auditMembers(this, auditInfo);
}

// ---------------------------------------------------------------------------------------------
// Filing

void OdDbGroup::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbObject::writeDwgFields(filer);
  const OdDbGroupImpl* impl = OdDbGroupImpl::getImpl(this);
  filer->writeString(impl->m_description);
  filer->writeInt16(impl->m_unnamed ? 1 : 0);
  filer->writeInt16(impl->m_selectable ? 1 : 0);
  // Other filers than the file one get the list as it stands, null and erased ids included, so
  // that reading it back restores every place.
  if (filer->filerType() != OdDb::kFileFiler) {
    filer->writeInt32(OdInt32(impl->m_entityIds.length()));
    for (const OdDbObjectId& id : impl->m_entityIds)
      filer->writeHardPointerId(id);
    return;
  }
  // The count goes ahead of the ids, so both loops must use the same test. Five ids with one null
  // and one erased give a count of 3 and then three ids.
  OdInt32 count = 0;
  for (const OdDbObjectId& id : impl->m_entityIds)
    count += isLiveId(id) ? 1 : 0;
  filer->writeInt32(count);
  for (const OdDbObjectId& id : impl->m_entityIds) {
    if (isLiveId(id))
      filer->writeHardPointerId(id);
  }
}

OdResult OdDbGroup::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbObject::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbGroupImpl* impl = OdDbGroupImpl::getImpl(this);
  impl->m_description = filer->readString();
  // Only positive values count as set here, while the DXF reader takes any value other than zero.
  impl->m_unnamed = filer->readInt16() > 0;
  impl->m_selectable = filer->readInt16() > 0;
  const OdUInt32 count =
      filer->checkedCount(filer->readInt32(), 8, OdDbDwgFiler::RecordPart::kReferences);
  // The list read replaces the old one; ids are not added to what was there.
  impl->m_entityIds.clear();
  const bool file = filer->filerType() == OdDb::kFileFiler;
  for (OdUInt32 i = 0; i < count; ++i) {
    const OdDbObjectId id = filer->readHardPointerId();
    // A null id from a file is dropped, so the list can end up shorter than the count. Other
    // filers keep it, in step with the writer.
    if (!file || !id.isNull())
      impl->m_entityIds.append(id);
  }
  return eOk;
}

void OdDbGroup::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbObject::writeDxfFields(filer);
  const OdDbGroupImpl* impl = OdDbGroupImpl::getImpl(this);
  filer->writeSubclassMarker(OdString(kGroupMarker));
  filer->writeString(300, impl->m_description);
  filer->writeInt16(70, impl->m_unnamed ? 1 : 0);
  filer->writeInt16(71, impl->m_selectable ? 1 : 0);
  // No count is written: each 340 item is one member. Null and erased ids are left out for every
  // kind of filer, unlike in the DWG fields.
  for (const OdDbObjectId& id : impl->m_entityIds) {
    if (isLiveId(id))
      filer->writeObjectId(340, id);
  }
}

OdResult OdDbGroup::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbObject::readDxfFields(filer);
  if (result != eOk)
    return result;
  // Data without the group's marker is no error; the fields keep their values.
  if (!filer->atSubclassData(OdString(kGroupMarker)))
    return eOk;
  OdDbGroupImpl* impl = OdDbGroupImpl::getImpl(this);
  const bool bag = filer->filerType() == OdDb::kBagFiler;
  // Items may come in any order, and a missing one leaves its field unchanged. The member list is
  // not cleared first, so ids read here join those already in it.
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 70:
      impl->m_unnamed = filer->readInt16() != 0;
      break;
    case 71:
      impl->m_selectable = filer->readInt16() != 0;
      break;
    case 300:
      filer->readString(impl->m_description);
      break;
    case 340: {
      const OdDbObjectId id = filer->readObjectId();
      // A repeated id is skipped quietly, where append would throw.
      if (impl->has(id))
        break;
      impl->m_entityIds.append(id);
      // With a bag filer the group may be one already in the database, and handleClose would add
      // reactors only for a new or unerased group, so the member is told at once.
      if (bag && !objectId().isNull()) {
        const OdDbObjectPtr entity = id.openObjectOrNull(OdDb::kForWrite);
        if (!entity.isNull())
          entity->addPersistentReactor(objectId());
      }
      break;
    }
    default:
      break;
    }
  }
  return eOk;
}
