#include "database/entities/tables/OdDbField.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/scheme/OdObjectWithImpl.h"
#include "database/core/values/OdDbDxfLoader.h"
#include "database/core/values/OdDbFiler.h"
#include "database/entities/tables/internal/OdValueImpl.h"
#include "graphics/vectorise/OdTextIterator.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

#include <vector>

namespace {

const OdChar kFieldMarker[] = u"AcDbField";
const OdChar kDefaultCacheKey[] = u"ACFD_FIELD_VALUE";
constexpr int kPieceLength = 250;
// The least a data entry takes in a record: an empty text and a value's type and data.
constexpr OdUInt32 kMinDataEntryBits = 6;

struct FieldDataEntry {
  OdString key;
  OdFieldValue value;
};

class OdDbFieldImpl : public OdDbObjectImpl {
public:
  OdString m_evaluatorId;
  OdString m_fieldCode;
  OdArray<OdDbObjectId> m_childIds;
  OdArray<OdDbObjectId> m_objectIds;
  // Filed only before AC1021; later files keep the format in the value.
  OdString m_formatString;
  OdInt32 m_evaluationOptions = 0;
  OdInt32 m_filingOptions = 0;
  // 4 code set, 1 being evaluated, 2 evaluated, 8 text rebuilt on close.
  OdInt32 m_fieldState = 4;
  // 1 not evaluated, 4 no evaluator, else the evaluator's status (2 success).
  OdInt32 m_evaluationStatus = 1;
  OdInt32 m_errorCode = 0;
  OdString m_errorMessage;
  OdFieldValue m_value;
  OdString m_cacheKey{kDefaultCacheKey};
  // The text shown for the value.
  OdString m_valueText;
  std::vector<FieldDataEntry> m_dataSet;
};

class OdDbFieldListImpl : public OdDbObjectImpl {
public:
  OdArray<OdDbObjectId> m_fields;
  // Filed in DWG between the count and the ids; no other use.
  bool m_listFlag = false;
};

OdDbFieldImpl* fieldImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbFieldImpl*>(impl);
}

OdDbFieldListImpl* listImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbFieldListImpl*>(impl);
}

bool isR21(const OdDbFiler* filer) {
  return filer->dwgVersion() > OdDb::kAC1018b;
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

// The count is checked against the references left before the ids are read.
void readIds(OdDbDwgFiler* filer, OdArray<OdDbObjectId>& ids, bool hard, bool dropNull) {
  ids.clear();
  const OdUInt32 count =
      filer->checkedCount(filer->readInt32(), 8, OdDbDwgFiler::RecordPart::kReferences);
  for (OdUInt32 i = 0; i < count; ++i) {
    const OdDbObjectId id = hard ? filer->readHardOwnershipId() : filer->readSoftPointerId();
    if (!dropNull || !id.isNull())
      ids.append(id);
  }
}

// The text a field shows for its value while fields are not evaluated: the text it was read or set
// with, else the value's own text.
OdString shownText(const OdDbFieldImpl* impl) {
  if (impl->m_evaluationStatus == 4 || !impl->m_valueText.isEmpty())
    return impl->m_valueText;
  OdString text;
  if (impl->m_value.getString(text))
    return text;
  return OdValueImpl::getImpl(&impl->m_value)->m_formattedText;
}

const OdChar kIdSetMarker[] = u"AcDbIdSet";
const OdChar kFieldListMarker[] = u"AcDbFieldList";

// The handles a field list's DXF record names, turned into ids when the loader resolves.
class FieldHandleListResolver : public DxfLoadResolver {
public:
  void resolve() override {
    if (!m_pDatabase)
      return;
    OdArray<OdDbObjectId>& fields = listImpl(OdDbObjectImpl::getImpl(m_pList.get()))->m_fields;
    for (const OdDbHandle& handle : m_handles) {
      const OdDbObjectId id = m_pDatabase->getObjectIdByHandle(handle);
      OdUInt32 index = 0;
      if (id.isValid() && !fields.find(id, index))
        fields.append(id);
    }
  }

  OdSmartPtr<OdDbFieldList> m_pList;
  OdDbDatabase* m_pDatabase = nullptr;
  OdArray<OdDbHandle> m_handles;
};

} // namespace

OD_RX_DEFINE_CLASS(OdDbField, OdDbObject, &OdDbField::pseudoConstructor, .dwgVersion = 25,
                   .maintVersion = 0, .proxyFlags = 0x480, .dxfName = u"FIELD",
                   .appName = u"ObjectDBX Classes", .customFlags = 128, .className = u"AcDbField")
OD_RX_DEFINE_CLASS(OdDbFieldList, OdDbObject, &OdDbFieldList::pseudoConstructor, .dwgVersion = 25,
                   .maintVersion = 0, .proxyFlags = 0x480, .dxfName = u"FIELDLIST",
                   .appName = u"ObjectDBX Classes", .customFlags = 128,
                   .className = u"AcDbFieldList")

void OdDbField::registerClass() {
  oddbRegisterValueClasses();
  try {
    OdDbField::rxInit();
    try {
      OdDbFieldList::rxInit();
    } catch (...) {
      OdDbField::rxUninit();
      throw;
    }
  } catch (...) {
    oddbUnregisterValueClasses();
    throw;
  }
}

void OdDbField::unregisterClass() {
  OdDbFieldList::rxUninit();
  OdDbField::rxUninit();
  oddbUnregisterValueClasses();
}

OdRxObjectPtr OdDbField::pseudoConstructor() {
  return OdObjectWithImpl<OdDbField, OdDbFieldImpl>::createObject();
}

OdUInt32 OdDbField::childCount() const {
  return fieldImpl(requireOpenForRead())->m_childIds.length();
}

OdDbObjectId OdDbField::childId(OdUInt32 index) const {
  const OdArray<OdDbObjectId>& children = fieldImpl(requireOpenForRead())->m_childIds;
  return index < children.length() ? children[index] : OdDbObjectId();
}

OdString OdDbField::getFieldCode(OdUInt32 flags) const {
  const OdDbFieldImpl* impl = fieldImpl(requireOpenForRead());
  if ((flags & kEvaluatedText) == 0)
    return impl->m_fieldCode;
  const OdString text = shownText(impl);
  if (flags & kAddMarkers)
    return OdString(u"%<") + text + OdString(u">%");
  return text.isEmpty() && impl->m_evaluationStatus != 4 ? OdString(u"----") : text;
}

void OdDbField::setFieldCode(const OdString& code, OdUInt32 /*flags*/) {
  requireOpenForWrite();
  fieldImpl(m_pImpl)->m_fieldCode = code;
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
  fieldImpl(m_pImpl)->m_valueText = text;
}

bool OdDbField::isTextField() const {
  const OdDbFieldImpl* impl = fieldImpl(requireOpenForRead());
  return impl->m_evaluatorId == OdString(u"_text") && !impl->m_childIds.isEmpty();
}

void OdDbField::setFieldCode(const OdString& code, OdUInt32 flags,
                             const OdArray<OdDbFieldPtr>& children) {
  setFieldCode(code, flags);
  for (const OdDbFieldPtr& child : children) {
    if (child.isNull())
      continue;
    const OdDbObjectId childId = child->objectId();
    if (!childId.isNull() && hasChildField(childId))
      continue;
    if (childId.isNull() && !objectId().isNull())
      setField(OdString(), child.get());
    else if (!childId.isNull())
      appendChildField(childId);
  }
}

OdDbFieldPtr OdDbField::getChild(OdUInt32 index, OdDb::OpenMode mode) const {
  const OdDbObjectId id = childId(index);
  if (id.isNull())
    return OdDbFieldPtr();
  return OdDbField::cast(id.openObjectOrNull(mode).get());
}

OdInt32 OdDbField::evaluationOptions() const {
  return fieldImpl(requireOpenForRead())->m_evaluationOptions;
}

OdResult OdDbField::setEvaluationOptions(OdInt32 options) {
  if (options > 63)
    return eNotApplicable;
  requireOpenForWrite();
  fieldImpl(m_pImpl)->m_evaluationOptions = options;
  return eOk;
}

OdResult OdDbField::setFormatString(const OdString& format) {
  requireOpenForWrite();
  OdDbFieldImpl* impl = fieldImpl(m_pImpl);
  impl->m_formatString = format;
  impl->m_value.setFormat(format);
  return eOk;
}

OdFieldValue OdDbField::dataValue(const OdString& key) const {
  for (const FieldDataEntry& entry : fieldImpl(requireOpenForRead())->m_dataSet)
    if (entry.key == key)
      return entry.value;
  return OdFieldValue();
}

OdResult OdDbField::setDataValue(const OdString& key, const OdValue& value) {
  requireOpenForWrite();
  std::vector<FieldDataEntry>& dataSet = fieldImpl(m_pImpl)->m_dataSet;
  for (FieldDataEntry& entry : dataSet) {
    if (entry.key == key) {
      entry.value = value;
      return eOk;
    }
  }
  dataSet.push_back(FieldDataEntry{key, OdFieldValue(value)});
  return eOk;
}

void OdDbField::appendChildField(const OdDbObjectId& fieldId) {
  requireOpenForWrite();
  fieldImpl(m_pImpl)->m_childIds.append(fieldId);
}

bool OdDbField::removeChildField(const OdDbObjectId& fieldId) {
  requireOpenForWrite();
  OdUInt32 index = 0;
  OdArray<OdDbObjectId>& children = fieldImpl(m_pImpl)->m_childIds;
  if (!children.find(fieldId, index))
    return false;
  children.removeAt(index);
  return true;
}

bool OdDbField::hasChildField(const OdDbObjectId& fieldId) const {
  OdUInt32 index = 0;
  return fieldImpl(requireOpenForRead())->m_childIds.find(fieldId, index);
}

void OdDbField::prepareForDatabase(OdDbDatabase*) {}

// ---------------------------------------------------------------------------------------------
// DWG

void OdDbField::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbObject::writeDwgFields(filer);
  const OdDbFieldImpl* impl = fieldImpl(m_pImpl);
  filer->writeString(impl->m_evaluatorId);
  filer->writeString(impl->m_fieldCode);
  writeIds(filer, impl->m_childIds, /*hard=*/true);
  writeIds(filer, impl->m_objectIds, /*hard=*/false);
  if (!isR21(filer))
    filer->writeString(impl->m_formatString);
  filer->writeInt32(impl->m_evaluationOptions);
  filer->writeInt32(impl->m_filingOptions);
  filer->writeInt32(impl->m_fieldState);
  filer->writeInt32(impl->m_evaluationStatus);
  filer->writeInt32(impl->m_errorCode);
  filer->writeString(impl->m_errorMessage);
  impl->m_value.dwgOutFields(filer);
  filer->writeString(impl->m_valueText);
  filer->writeInt32(impl->m_valueText.length());
  filer->writeInt32(OdInt32(impl->m_dataSet.size()));
  for (const FieldDataEntry& entry : impl->m_dataSet) {
    filer->writeString(entry.key);
    entry.value.dwgOutFields(filer);
  }
}

OdResult OdDbField::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbObject::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbFieldImpl* impl = fieldImpl(m_pImpl);
  impl->m_cacheKey = OdString(kDefaultCacheKey);
  impl->m_evaluatorId = filer->readString();
  impl->m_fieldCode = filer->readString();
  readIds(filer, impl->m_childIds, /*hard=*/true,
          /*dropNull=*/filer->filerType() == OdDb::kCopyFiler);
  readIds(filer, impl->m_objectIds, /*hard=*/false, /*dropNull=*/false);
  if (!isR21(filer))
    impl->m_formatString = filer->readString();
  impl->m_evaluationOptions = filer->readInt32();
  impl->m_filingOptions = filer->readInt32();
  impl->m_fieldState = filer->readInt32();
  impl->m_evaluationStatus = filer->readInt32();
  impl->m_errorCode = filer->readInt32();
  impl->m_errorMessage = filer->readString();
  impl->m_value.dwgInFields(filer);
  impl->m_valueText = filer->readString();
  filer->readInt32(); // the text's length
  impl->m_dataSet.clear();
  const OdUInt32 count = filer->checkedCount(filer->readInt32(), kMinDataEntryBits);
  for (OdUInt32 index = 0; index < count; ++index) {
    FieldDataEntry entry;
    entry.key = filer->readString();
    entry.value.dwgInFields(filer);
    impl->m_dataSet.push_back(std::move(entry));
  }
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// DXF

void OdDbField::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbObject::writeDxfFields(filer);
  const OdDbFieldImpl* impl = fieldImpl(m_pImpl);
  filer->writeSubclassMarker(OdString(kFieldMarker));
  filer->writeString(1, impl->m_evaluatorId);
  const OdString& code = impl->m_fieldCode;
  if (code.length() < kPieceLength) {
    filer->writeString(2, code);
  } else {
    OdTextIterator iterator(code.wideChars(), code.length(), false, 0, nullptr, nullptr);
    OdString piece;
    for (int more = iterator.nextChunk(kPieceLength, piece); more != 0;
         more = iterator.nextChunk(kPieceLength, piece)) {
      filer->writeString(more == 1 ? 2 : 3, piece);
      if (more == 1)
        break;
    }
  }
  if (!isR21(filer) && (!impl->m_formatString.isEmpty() || filer->includesDefaultValues()))
    filer->writeString(4, impl->m_formatString);
  filer->writeInt32(90, OdInt32(impl->m_childIds.length()));
  for (const OdDbObjectId& id : impl->m_childIds)
    filer->writeObjectId(360, id);
  filer->writeInt32(97, OdInt32(impl->m_objectIds.length()));
  for (const OdDbObjectId& id : impl->m_objectIds)
    filer->writeObjectId(331, id);
  filer->writeInt32(91, impl->m_evaluationOptions);
  filer->writeInt32(92, impl->m_filingOptions);
  filer->writeInt32(94, impl->m_fieldState);
  filer->writeInt32(95, impl->m_evaluationStatus);
  filer->writeInt32(96, impl->m_errorCode);
  filer->writeString(300, impl->m_errorMessage);
  filer->writeInt32(93, OdInt32(impl->m_dataSet.size()));
  for (const FieldDataEntry& entry : impl->m_dataSet) {
    filer->writeString(6, entry.key);
    entry.value.dxfOutFields(filer);
  }
  filer->writeString(7, impl->m_cacheKey);
  impl->m_value.dxfOutFields(filer);
  filer->writeString(301, impl->m_valueText);
  filer->writeInt32(98, impl->m_valueText.length());
}

OdResult OdDbField::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbObject::readDxfFields(filer);
  if (result != eOk)
    return result;
  if (!filer->atSubclassData(OdString(kFieldMarker)))
    return eOk;
  OdDbFieldImpl* impl = fieldImpl(m_pImpl);
  impl->m_childIds.clear();
  impl->m_objectIds.clear();
  impl->m_dataSet.clear();
  // The code comes in pieces: the first one replaces the code held before.
  bool codeStarted = false;
  OdInt64 announcedChildren = 0;
  while (!filer->atSubclassDataEnd()) {
    const int groupCode = filer->nextItem();
    switch (groupCode) {
    case 1:
      filer->readString(impl->m_evaluatorId);
      break;
    case 2:
    case 3: {
      OdString piece;
      filer->readString(piece);
      if (!codeStarted)
        impl->m_fieldCode = OdString();
      codeStarted = true;
      impl->m_fieldCode += piece;
      break;
    }
    case 4:
      filer->readString(impl->m_formatString);
      break;
    case 6: {
      FieldDataEntry entry;
      filer->readString(entry.key);
      entry.value.dxfInFields(filer);
      impl->m_dataSet.push_back(std::move(entry));
      break;
    }
    case 7:
      filer->readString(impl->m_cacheKey);
      impl->m_value.dxfInFields(filer);
      break;
    case 90:
      announcedChildren = filer->readInt32();
      break;
    case 360: {
      const OdDbObjectId id = filer->readObjectId();
      if (OdInt64(impl->m_childIds.length()) < announcedChildren)
        impl->m_childIds.append(id);
      break;
    }
    case 331:
      impl->m_objectIds.append(filer->readObjectId());
      break;
    case 91:
      impl->m_evaluationOptions = filer->readInt32();
      break;
    case 92:
      impl->m_filingOptions = filer->readInt32();
      break;
    case 94:
      impl->m_fieldState = filer->readInt32();
      break;
    case 95:
      impl->m_evaluationStatus = filer->readInt32();
      break;
    case 96:
      impl->m_errorCode = filer->readInt32();
      break;
    case 300:
      filer->readString(impl->m_errorMessage);
      break;
    case 301:
      filer->readString(impl->m_valueText);
      break;
    default:
      // 93, 97 and 98 repeat counts and lengths the groups themselves give.
      break;
    }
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

void OdDbFieldList::addFieldId(const OdDbObjectId& fieldId) {
  requireOpenForWrite();
  OdUInt32 index = 0;
  OdArray<OdDbObjectId>& fields = listImpl(m_pImpl)->m_fields;
  if (!fields.find(fieldId, index))
    fields.append(fieldId);
}

void OdDbFieldList::removeFieldId(const OdDbObjectId& fieldId) {
  requireOpenForWrite();
  OdUInt32 index = 0;
  OdArray<OdDbObjectId>& fields = listImpl(m_pImpl)->m_fields;
  if (fields.find(fieldId, index))
    fields.removeAt(index);
}

void OdDbFieldList::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbObject::writeDwgFields(filer);
  const OdDbFieldListImpl* impl = listImpl(m_pImpl);
  filer->writeInt32(static_cast<OdInt32>(impl->m_fields.length()));
  filer->writeBool(impl->m_listFlag);
  for (const OdDbObjectId& id : impl->m_fields)
    filer->writeSoftPointerId(id);
}

OdResult OdDbFieldList::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbObject::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbFieldListImpl* impl = listImpl(m_pImpl);
  impl->m_fields.clear();
  const OdUInt32 count =
      filer->checkedCount(filer->readInt32(), 8, OdDbDwgFiler::RecordPart::kReferences);
  impl->m_listFlag = filer->readBool();
  for (OdUInt32 i = 0; i < count; ++i) {
    // Ids without an object (a handle the file does not hold) are dropped.
    const OdDbObjectId id = filer->readSoftPointerId();
    if (id.isValid())
      impl->m_fields.append(id);
  }
  return eOk;
}

void OdDbFieldList::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbObject::writeDxfFields(filer);
  const OdDbFieldListImpl* impl = listImpl(m_pImpl);
  filer->writeSubclassMarker(OdString(kIdSetMarker));
  filer->writeInt32(90, OdInt32(impl->m_fields.length()));
  for (const OdDbObjectId& id : impl->m_fields)
    filer->writeObjectId(330, id);
  filer->writeSubclassMarker(OdString(kFieldListMarker));
}

OdResult OdDbFieldList::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbObject::readDxfFields(filer);
  if (result != eOk)
    return result;
  if (!filer->atSubclassData(OdString(kIdSetMarker)))
    return eOk;
  listImpl(m_pImpl)->m_fields.clear();
  // The listed fields may come later in the file: their handles are looked up once all is read.
  const OdSmartPtr<FieldHandleListResolver> resolver =
      OdRxObjectImpl<FieldHandleListResolver>::createObject();
  resolver->m_pList = this;
  resolver->m_pDatabase = filer->database();
  while (!filer->atSubclassDataEnd()) {
    const int groupCode = filer->nextItem();
    if (groupCode == 330)
      resolver->m_handles.append(filer->readHandle());
  }
  oddbRegisterDxfLoadResolver(filer, resolver.get());
  filer->atSubclassData(OdString(kFieldListMarker));
  return eOk;
}
