// Fields attached to objects: kept by name in the "ACAD_FIELD" dictionary of the extension
// dictionary, or in memory while the object is not resident; resident fields are also listed in
// the database's "ACAD_FIELDLIST".

#include "database/core/objects/OdDbObject.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbFieldBase.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

namespace {

// Constant-initialised like the run time's standard names, so no order of start-up matters.
constinit OdLiteralString kFieldDictionaryName(u"ACAD_FIELD");
constinit OdLiteralString kFieldListName(u"ACAD_FIELDLIST");

// One in-memory field: the id of a resident field, else the field itself.
class FieldContainer : public OdRxObject {
public:
  // One of the two members is set, and the choice is made once, here. A field that becomes
  // resident later is still held by pointer, and fieldId stays null for it.
  explicit FieldContainer(OdDbObject* field) {
    const OdDbObjectId id = OdDbObjectImpl::getImpl(field)->objectId();
    if (id.isNull())
      m_pField = field;
    else
      m_fieldId = id;
  }
  const OdDbObjectId& fieldId() const { return m_fieldId; }
  // The mode matters for a resident field alone; a field held in memory is returned as it is.
  OdDbObjectPtr openObject(OdDb::OpenMode mode) const {
    return m_fieldId.isNull() ? m_pField : m_fieldId.openObjectOrThrow(mode);
  }

private:
  OdDbObjectId m_fieldId;
  OdDbObjectPtr m_pField;
};

// The in-memory "ACAD_FIELD" dictionary of a non-resident object; null when absent.
OdRxDictionaryPtr memoryFields(const OdDbObjectImpl* impl) {
  // In memory there are two levels, as in the database: the container maps "ACAD_FIELD" to a
  // dictionary, and that one maps field names to FieldContainer entries.
  OdRxDictionary* container = static_cast<OdRxDictionary*>(impl->fieldContainer());
  if (!container)
    return OdRxDictionaryPtr();
  return OdRxDictionary::cast(container->getByKey(kFieldDictionaryName).get());
}

// Returns a bare pointer into the dictionary, valid as long as the dictionary holds the entry.
const FieldContainer* memoryField(const OdRxDictionaryPtr& fields, const OdString& name) {
  if (fields.isNull())
    return nullptr;
  // A missing entry and an entry of another type both give null.
  return dynamic_cast<const FieldContainer*>(fields->getByKey(name).get());
}

OdDbDictionaryPtr newHardDictionary() {
  OdDbDictionaryPtr dictionary = OdDbDictionary::createObject();
  dictionary->setTreatElementsAsHard(true);
  return dictionary;
}

OdDbDictionaryPtr openDictionary(const OdDbObjectId& id, OdDb::OpenMode mode) {
  return OdDbDictionary::castChecked(id.openObjectOrThrow(mode).get());
}

// Adds or removes a field id in the database's "ACAD_FIELDLIST"; adding makes the list.
void updateFieldList(OdDbDatabase* database, const OdDbObjectId& fieldId, bool add) {
  const OdDbDictionaryPtr named =
      openDictionary(database->getNamedObjectsDictionaryId(), OdDb::kForWrite);
  // Removing from a database that has no list is finished at once, and does not create an empty
  // list.
  if (!named->hasEntryNamed(kFieldListName)) {
    if (!add)
      return;
    named->setEntry(kFieldListName, OdDbFieldListBase::createObject());
  }
  const OdDbObjectPtr list = named->getEntryId(kFieldListName).openObjectOrThrow(OdDb::kForWrite);
  // If the entry of this name is some other kind of object, it is left alone and nothing is
  // listed.
  auto* fieldList = dynamic_cast<OdDbFieldListBase*>(list.get());
  if (!fieldList)
    return;
  if (add)
    fieldList->addFieldId(fieldId);
  else
    fieldList->removeFieldId(fieldId);
}

} // namespace

// Finds the class by name in the run time's class dictionary, so this code does not need the
// concrete type. It throws eNotInitializedYet while no class of that name is registered.
OdSmartPtr<OdDbFieldListBase> OdDbFieldListBase::createObject() {
  const OdRxDictionaryPtr classes = odrxGetClassDictionary();
  OdRxClass* listClass =
      static_cast<OdRxClass*>(classes->getByKey(OdString(u"AcDbFieldList")).get());
  if (!listClass)
    throw OdError(eNotInitializedYet);
  const OdRxObjectPtr created = listClass->createInstance();
  auto* list = dynamic_cast<OdDbFieldListBase*>(created.get());
  if (!list)
    throw OdError_NotThatKindOfClass(listClass, OdDbObject::classDescriptor());
  return OdSmartPtr<OdDbFieldListBase>(list);
}

// A field can go to three places. If this object is itself a field, the new one becomes its child;
// a resident object keeps it in its extension dictionary; any other object keeps it in memory. The
// object must have a database even in the last case.
OdDbObjectId OdDbObject::setField(const OdString& name, OdDbObject* field) {
  requireOpenForWrite(/*recordFullUndo=*/true, /*markModified=*/true);
  OdDbObjectImpl* impl = m_pImpl;
  OdDbDatabase* database = impl->database();
  if (!database)
    throw OdError(eNoDatabase);
  auto* newField = dynamic_cast<OdDbFieldBase*>(field);
  // A null field fails the cast as well, and is rejected here with eInvalidInput.
  if (!newField)
    throw OdError(eInvalidInput);
  if (impl->isResident())
    newField->prepareForDatabase(database);

  if (auto* thisField = dynamic_cast<OdDbFieldBase*>(this)) {
    if (!impl->isResident())
      return OdDbObjectId();
    OdDbObjectImpl* fieldImpl = newField->requireOpenForRead();
    // A child field needs an id to be listed by.
    if (!fieldImpl->isResident())
      database->addObject(newField, impl->objectId());
    thisField->appendChildField(fieldImpl->objectId());
    // Set explicitly because a field that was already resident skips addObject and would keep its
    // former owner.
    newField->setOwnerId(impl->objectId());
  } else if (impl->isResident()) {
    createExtensionDictionary();
    const OdDbDictionaryPtr extension = openDictionary(extensionDictionary(), OdDb::kForWrite);
    // The inner dictionary is made when the first field arrives and reused for the later ones.
    if (!extension->hasEntryNamed(kFieldDictionaryName))
      extension->setEntry(kFieldDictionaryName, newHardDictionary());
    openDictionary(extension->getEntryId(kFieldDictionaryName), OdDb::kForWrite)
        ->setEntry(name, newField);
  } else {
    // Built from the bare pointer without the attach flag, so it takes a reference of its own and
    // the object keeps the one it has.
    OdRxDictionaryPtr container(static_cast<OdRxDictionary*>(impl->fieldContainer()));
    if (container.isNull()) {
      container = OdRxDictionary::createObject();
      impl->setFieldContainer(container);
    }
    OdRxDictionaryPtr fields =
        OdRxDictionary::cast(container->getByKey(kFieldDictionaryName).get());
    if (fields.isNull()) {
      fields = OdRxDictionary::createObject();
      container->putByKey(kFieldDictionaryName, fields);
    }
    fields->putByKey(name, OdRxObjectImpl<FieldContainer>::createObject(newField));
  }

  // Read after the field has been stored, because a new field gets its id on entering the
  // database. A field kept in memory has none: it is not listed, and the null id returned is no
  // error.
  const OdDbObjectId fieldId = newField->objectId();
  if (!fieldId.isNull())
    updateFieldList(database, fieldId, /*add=*/true);
  return fieldId;
}

OdResult OdDbObject::removeField(const OdDbObjectId& fieldId) {
  if (fieldId.isNull())
    return eInvalidInput;
  requireOpenForWrite(/*recordFullUndo=*/true, /*markModified=*/true);
  if (auto* thisField = dynamic_cast<OdDbFieldBase*>(this)) {
    // The child's owner is cleared first. A child that cannot be opened is still taken off this
    // field's list.
    if (const OdDbObjectPtr child = fieldId.openObjectOrNull(OdDb::kForWrite))
      child->setOwnerId(OdDbObjectId());
    thisField->removeChildField(fieldId);
    return eOk;
  }
  // Null means that the object has no field dictionary, and the database's field list is then left
  // alone too.
  const OdDbDictionaryPtr fields = openFieldDictionary(OdDb::kForWrite);
  if (fields.isNull())
    return eOk;
  const OdString name = fields->nameOfEntry(fieldId);
  if (!name.isEmpty())
    fields->removeEntryByName(name);
  // The dictionary goes with its last field. hasFields tests for the dictionary and not for
  // entries, so an empty one left behind would still count as having fields.
  if (fields->numEntries() == 0)
    openDictionary(extensionDictionary(), OdDb::kForWrite)->removeEntryByName(kFieldDictionaryName);

  updateFieldList(m_pImpl->database(), fieldId, /*add=*/false);
  return eOk;
}

// Turns the name into an id first, because removeField works by id. The id is returned so that the
// caller can still reach the field; it is null when getField finds none.
OdDbObjectId OdDbObject::removeFieldByName(const OdString& name) {
  requireOpenForWrite(/*recordFullUndo=*/true, /*markModified=*/true);
  const OdDbObjectId fieldId = getField(name);
  if (!fieldId.isNull())
    removeField(fieldId);
  return fieldId;
}

bool OdDbObject::hasFields() const {
  const OdDbObjectImpl* impl = requireOpenForRead();
  if (impl->isResident())
    return !getFieldDictionary().isNull();
  return !memoryFields(impl).isNull();
}

// Null can also mean a field that is held in memory and has no id yet; openField does return such
// a field.
OdDbObjectId OdDbObject::getField(const OdString& name) const {
  const OdDbObjectImpl* impl = requireOpenForRead();
  if (impl->isResident()) {
    const OdDbDictionaryPtr fields = openFieldDictionary(OdDb::kForRead);
    return fields.isNull() ? OdDbObjectId() : fields->getEntryId(name);
  }
  const FieldContainer* entry = memoryField(memoryFields(impl), name);
  return entry ? entry->fieldId() : OdDbObjectId();
}

// A name without a field gives null, whereas a resident field whose id cannot be opened throws.
OdDbObjectPtr OdDbObject::openField(const OdString& name, OdDb::OpenMode mode) const {
  const OdDbObjectImpl* impl = requireOpenForRead();
  if (impl->isResident()) {
    const OdDbObjectId fieldId = getField(name);
    return fieldId.isNull() ? OdDbObjectPtr() : fieldId.openObjectOrThrow(mode);
  }
  // Kept in a local so that the dictionary outlives the bare entry pointer taken from it.
  const OdRxDictionaryPtr fields = memoryFields(impl);
  const FieldContainer* entry = memoryField(fields, name);
  return entry ? entry->openObject(mode) : OdDbObjectPtr();
}

// Null if either level is missing: no extension dictionary, or no "ACAD_FIELD" entry in it.
OdDbObjectId OdDbObject::getFieldDictionary() const {
  requireOpenForRead();
  const OdDbObjectId extensionId = extensionDictionary();
  if (extensionId.isNull())
    return OdDbObjectId();
  const OdDbDictionaryPtr extension = openDictionary(extensionId, OdDb::kForRead);
  return extension->getEntryId(kFieldDictionaryName);
}

// No field dictionary gives null; one that exists but cannot be opened in this mode throws.
OdDbObjectPtr OdDbObject::openFieldDictionary(OdDb::OpenMode mode) const {
  const OdDbObjectId fieldsId = getFieldDictionary();
  return fieldsId.isNull() ? OdDbObjectPtr() : fieldsId.openObjectOrThrow(mode);
}

// Moves the fields that setField kept in memory into a real "ACAD_FIELD" dictionary. It has to run
// before anything reads the extension dictionary id, because one member serves for both.
void OdDbObjectImpl::moveFieldsToDatabase(OdDbObject* object) {
  // Right after the object became resident the word still holds the in-memory container.
  if (!m_pXDicOrFields)
    return;
  // The attach flag takes over the reference that the member held, so the container is released
  // when this function returns.
  const OdRxDictionaryPtr container(static_cast<OdRxDictionary*>(m_pXDicOrFields), kOdRxObjAttach);
  // Cleared before createExtensionDictionary, which would otherwise find the container's pointer
  // where it expects a dictionary id.
  m_pXDicOrFields = nullptr;
  const OdRxDictionaryPtr fields =
      OdRxDictionary::cast(container->getByKey(kFieldDictionaryName).get());
  if (fields.isNull())
    return;
  object->createExtensionDictionary();
  const OdDbDictionaryPtr extension = openDictionary(extensionDictionary(), OdDb::kForWrite);
  const OdDbDictionaryPtr resident = newHardDictionary();
  extension->setEntry(kFieldDictionaryName, resident);
  for (OdRxDictionaryIteratorPtr it = fields->newIterator(kOdRxDictIdOrder); !it->isDone();
       it->advance()) {
    const auto* entry = dynamic_cast<const FieldContainer*>(it->object().get());
    // openObject returns either kind of field, resident or in memory, and setEntry makes the new
    // dictionary its owner.
    if (entry)
      resident->setEntry(it->key(), entry->openObject(OdDb::kForWrite));
  }
}
