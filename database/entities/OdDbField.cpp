/*
 * Implements fields, which carry code, an evaluator id, evaluated text, an option, keyed data and
 * child field ids, and field lists, which hold field ids alone. Getters and setters pass an open
 * check for read or write before they touch the implementation object. The DWG methods file the
 * base object's data first, then the ids through readIds and writeIds; reading must follow the
 * order of writing exactly, including the early stop for a file filer.
 */
#include "database/entities/OdDbField.h"

#include "database/core/classes/OdObjectWithImpl.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/values/OdDbFiler.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

#include <utility>
#include <vector>

namespace {

class OdDbFieldImpl : public OdDbObjectImpl {
public:
  // The order is the child index that childId and getChild take.
  OdArray<OdDbObjectId> m_children;
  OdString m_code;
  OdString m_evaluatorId;
  OdString m_value;
  OdInt32 m_evaluationOption = 0;
  // Kept in insertion order and searched linearly; setData keeps the keys unique.
  std::vector<std::pair<OdString, OdVariant>> m_data;
};

class OdDbFieldListImpl : public OdDbObjectImpl {
public:
  OdArray<OdDbObjectId> m_fields;
};

OdDbFieldImpl* fieldImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbFieldImpl*>(impl);
}

OdDbFieldListImpl* listImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbFieldListImpl*>(impl);
}

// Replaces the old ids rather than adding to them. The stored count passes through checkedCount
// before it bounds the loop, and hard must match the value given to writeIds, since it selects the
// kind of reference read.
void readIds(OdDbDwgFiler* filer, OdArray<OdDbObjectId>& ids, bool hard) {
  ids.clear();
  const OdUInt32 count =
      filer->checkedCount(filer->readInt32(), 8, OdDbDwgFiler::RecordPart::kReferences);
  for (OdUInt32 i = 0; i < count; ++i)
    ids.append(hard ? filer->readHardOwnershipId() : filer->readSoftPointerId());
}

void writeIds(OdDbDwgFiler* filer, const OdArray<OdDbObjectId>& ids, bool hard) {
  filer->writeInt32(static_cast<OdInt32>(ids.length()));
  for (const OdDbObjectId& id : ids) {
    if (hard)
      filer->writeHardOwnershipId(id);
    else
      filer->writeSoftPointerId(id);
  }
}

} // namespace

OD_RX_DEFINE_CLASS(OdDbField, OdDbObject, &OdDbField::pseudoConstructor, .dwgVersion = 27,
                   .dxfName = u"FIELD", .appName = u"ObjectDBX Classes", .className = u"AcDbField")
OD_RX_DEFINE_CLASS(OdDbFieldList, OdDbObject, &OdDbFieldList::pseudoConstructor, .dwgVersion = 27,
                   .dxfName = u"FIELDLIST", .appName = u"ObjectDBX Classes",
                   .className = u"AcDbFieldList")

void OdDbField::registerClass() {
  OdDbField::rxInit();
  OdDbFieldList::rxInit();
}

void OdDbField::unregisterClass() {
  // Reverse of the order in registerClass.
  OdDbFieldList::rxUninit();
  OdDbField::rxUninit();
}

OdRxObjectPtr OdDbField::pseudoConstructor() {
  return OdObjectWithImpl<OdDbField, OdDbFieldImpl>::createObject();
}

OdUInt32 OdDbField::childCount() const {
  return fieldImpl(requireOpenForRead())->m_children.length();
}

OdDbObjectId OdDbField::childId(OdUInt32 index) const {
  const OdArray<OdDbObjectId>& children = fieldImpl(requireOpenForRead())->m_children;
  // An index past the end answers a null id instead of throwing; getChild relies on this.
  return index < children.length() ? children[index] : OdDbObjectId();
}

// The marker flag counts only together with kEvaluatedText; without the latter the code is
// returned as stored. For the value "5" the result is "%<5>%" with markers and "5" without. An
// empty value gives "%<>%" with markers and the placeholder "----" without.
OdString OdDbField::getFieldCode(OdUInt32 flags) const {
  const OdDbFieldImpl* impl = fieldImpl(requireOpenForRead());
  if ((flags & kEvaluatedText) == 0)
    return impl->m_code;
  if (flags & kAddMarkers)
    return OdString(u"%<") + impl->m_value + OdString(u">%");
  return impl->m_value.isEmpty() ? OdString(u"----") : impl->m_value;
}

// The flags have no effect here, nor in the overload with children, which passes them on to this
// one.
void OdDbField::setFieldCode(const OdString& code, OdUInt32 /*flags*/) {
  requireOpenForWrite();
  fieldImpl(m_pImpl)->m_code = code;
}

OdString OdDbField::evaluatorId() const {
  return fieldImpl(requireOpenForRead())->m_evaluatorId;
}

void OdDbField::setEvaluatorId(const OdString& evaluatorId) {
  requireOpenForWrite();
  fieldImpl(m_pImpl)->m_evaluatorId = evaluatorId;
}

void OdDbField::setEvaluatedText(const OdString& text) {
  requireOpenForWrite();
  fieldImpl(m_pImpl)->m_value = text;
}

// Both conditions are needed: a "_text" evaluator without children does not make a text field.
bool OdDbField::isTextField() const {
  const OdDbFieldImpl* impl = fieldImpl(requireOpenForRead());
  return impl->m_evaluatorId == OdString(u"_text") && !impl->m_children.isEmpty();
}

// Stores the code, then adds the given children to those already present; existing children are
// not removed.
void OdDbField::setFieldCode(const OdString& code, OdUInt32 flags,
                             const OdArray<OdDbFieldPtr>& children) {
  setFieldCode(code, flags);
  for (const OdDbFieldPtr& child : children) {
    if (child.isNull())
      continue;
    const OdDbObjectId childId = child->objectId();
    // Skipping listed ids keeps a repeated call with the same children from duplicating them.
    if (!childId.isNull() && hasChildField(childId))
      continue;
    // A child without an id cannot be listed by id, so it goes to setField, and only when this
    // field has an id itself. A child that has one is simply appended.
    if (childId.isNull() && !objectId().isNull())
      setField(OdString(), child.get());
    else if (!childId.isNull())
      appendChildField(childId);
  }
}

// Answers a null pointer for an index past the end or a stored null id, without trying to open
// anything.
OdDbFieldPtr OdDbField::getChild(OdUInt32 index, OdDb::OpenMode mode) const {
  const OdDbObjectId id = childId(index);
  if (id.isNull())
    return OdDbFieldPtr();
  return OdDbField::cast(id.openObjectOrNull(mode).get());
}

OdInt32 OdDbField::evaluationOption() const {
  return fieldImpl(requireOpenForRead())->m_evaluationOption;
}

OdResult OdDbField::setEvaluationOption(OdInt32 option) {
  // Accepts 0 to 63. A value such as 64 or -1 is refused before the open check, leaving the old
  // option in place.
  if (option >= 64 || option < 0)
    return eNotApplicable;
  requireOpenForWrite();
  fieldImpl(m_pImpl)->m_evaluationOption = option;
  return eOk;
}

// A missing key answers a default-constructed variant, not an error.
OdVariant OdDbField::getData(const OdString& key) const {
  for (const auto& [name, value] : fieldImpl(requireOpenForRead())->m_data)
    if (name == key)
      return value;
  return OdVariant();
}

void OdDbField::setData(const OdString& key, const OdVariant& value) {
  requireOpenForWrite();
  auto& data = fieldImpl(m_pImpl)->m_data;
  for (auto& item : data) {
    if (item.first == key) {
      // Replacing in place keeps the item's position, and with it the order in which the data is
      // filed.
      item.second = value;
      return;
    }
  }
  data.emplace_back(key, value);
}

// Does not look for duplicates; a caller that wants an id listed once must ask hasChildField
// first, as setFieldCode does.
void OdDbField::appendChildField(const OdDbObjectId& fieldId) {
  requireOpenForWrite();
  fieldImpl(m_pImpl)->m_children.append(fieldId);
}

// Removes one entry and answers whether the id was found. Children after it move down by one, so
// indexes held by callers go stale.
bool OdDbField::removeChildField(const OdDbObjectId& fieldId) {
  requireOpenForWrite();
  OdUInt32 index = 0;
  OdArray<OdDbObjectId>& children = fieldImpl(m_pImpl)->m_children;
  if (!children.find(fieldId, index))
    return false;
  children.removeAt(index);
  return true;
}

bool OdDbField::hasChildField(const OdDbObjectId& fieldId) const {
  OdUInt32 index = 0;
  return fieldImpl(requireOpenForRead())->m_children.find(fieldId, index);
}

void OdDbField::prepareForDatabase(OdDbDatabase*) {}

void OdDbField::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbObject::writeDwgFields(filer);
  const OdDbFieldImpl* impl = fieldImpl(m_pImpl);
  writeIds(filer, impl->m_children, /*hard=*/true);
  // A file filer gets only the child ids after the base data; readDwgFields stops at the same
  // point, and the two tests must stay alike.
  if (filer->filerType() == OdDb::kFileFiler)
    return;
  filer->writeString(impl->m_code);
  filer->writeString(impl->m_evaluatorId);
  filer->writeString(impl->m_value);
  filer->writeInt32(impl->m_evaluationOption);
  // Integer data only: the values the engine keeps.
  filer->writeInt32(OdInt32(impl->m_data.size()));
  for (const auto& [name, value] : impl->m_data) {
    filer->writeString(name);
    // A void value is written as 0, so it reads back as the integer 0 and not as void.
    filer->writeInt64(value.varType() == OdVariant::kVoid ? 0 : value.getInt64());
  }
}

OdResult OdDbField::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbObject::readDwgFields(filer);
  // When the base part fails, this field's own members are left as they were.
  if (result != eOk)
    return result;
  OdDbFieldImpl* impl = fieldImpl(m_pImpl);
  readIds(filer, impl->m_children, /*hard=*/true);
  if (filer->filerType() == OdDb::kFileFiler)
    return eOk;
  impl->m_code = filer->readString();
  impl->m_evaluatorId = filer->readString();
  impl->m_value = filer->readString();
  impl->m_evaluationOption = filer->readInt32();
  const OdInt32 count = filer->readInt32();
  // Items are appended below without setData's key search, so old ones must go first or their keys
  // would appear twice.
  impl->m_data.clear();
  for (OdInt32 index = 0; index < count; ++index) {
    const OdString name = filer->readString();
    OdVariant value;
    value.setInt64(filer->readInt64());
    impl->m_data.emplace_back(name, value);
  }
  return eOk;
}

OdRxObjectPtr OdDbFieldList::pseudoConstructor() {
  return OdObjectWithImpl<OdDbFieldList, OdDbFieldListImpl>::createObject();
}

OdUInt32 OdDbFieldList::numFields() const {
  return listImpl(requireOpenForRead())->m_fields.length();
}

OdDbObjectId OdDbFieldList::fieldId(OdUInt32 index) const {
  const OdArray<OdDbObjectId>& fields = listImpl(requireOpenForRead())->m_fields;
  return index < fields.length() ? fields[index] : OdDbObjectId();
}

// Adding an id already in the list changes nothing, though the list must still be open for write.
void OdDbFieldList::addFieldId(const OdDbObjectId& fieldId) {
  requireOpenForWrite();
  OdUInt32 index = 0;
  OdArray<OdDbObjectId>& fields = listImpl(m_pImpl)->m_fields;
  if (!fields.find(fieldId, index))
    fields.append(fieldId);
}

// An id that is not in the list is ignored without any report, unlike removeChildField, which
// answers false.
void OdDbFieldList::removeFieldId(const OdDbObjectId& fieldId) {
  requireOpenForWrite();
  OdUInt32 index = 0;
  OdArray<OdDbObjectId>& fields = listImpl(m_pImpl)->m_fields;
  if (fields.find(fieldId, index))
    fields.removeAt(index);
}

void OdDbFieldList::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbObject::writeDwgFields(filer);
  // Soft pointers, because the list refers to its fields without owning them; ownership references
  // are written for a field's children. The ids go to every filer type, with no early stop.
  writeIds(filer, listImpl(m_pImpl)->m_fields, /*hard=*/false);
}

OdResult OdDbFieldList::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbObject::readDwgFields(filer);
  if (result != eOk)
    return result;
  // The flag must stay false to match the soft pointers that writeDwgFields produces.
  readIds(filer, listImpl(m_pImpl)->m_fields, /*hard=*/false);
  return eOk;
}
