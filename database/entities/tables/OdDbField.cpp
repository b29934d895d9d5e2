/*
 * Keeps drawing fields: a code with numbered placeholders, the child fields and objects those
 * placeholders point at, and the value and text computed from it. Setting a code stores it, picks
 * out the evaluator and format, attaches the children and then evaluates; the evaluator's result
 * lands in the shared impl object, from which the text getter formats and caches the shown text. A
 * text field has no value of its own: its text is put together from its children, and is rebuilt
 * when the modified field closes. That rebuild also enters the field in the drawing's field list
 * and touches the object that shows it. The DWG and DXF readers mirror the writers, so the two
 * sides have to be changed together.
 */
#include "database/entities/tables/OdDbField.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/scheme/OdObjectWithImpl.h"
#include "database/core/values/OdDbDxfLoader.h"
#include "database/core/values/OdDbFiler.h"
#include "database/entities/tables/OdFdFieldEngine.h"
#include "database/entities/tables/internal/OdFdFieldResultImpl.h"
#include "database/entities/tables/internal/OdValueImpl.h"
#include "database/entities/text/OdMTextCodePages.h"
#include "graphics/vectorise/OdTextIterator.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include <cstdint>
#include <vector>

namespace {

const OdChar kFieldMarker[] = u"AcDbField";
const OdChar kDefaultCacheKey[] = u"ACFD_FIELD_VALUE";
constexpr int kPieceLength = 250;
// The least a data entry takes in a record: an empty text and a value's type and data.
constexpr OdUInt32 kMinDataEntryBits = 6;

// setDataValue keeps one entry per key. The file readers append what they find without looking for
// a repeated key, and dataValue answers with the first match.
struct FieldDataEntry {
  OdString key;
  OdFieldValue value;
};

// State behind an OdDbField. The code refers to children and objects by their position in the two
// id arrays, so the order of those arrays is part of what the code means.
class OdDbFieldImpl : public OdDbObjectImpl {
public:
  OdString m_evaluatorId;
  OdString m_fieldCode;
  // "%<\_FldIdx 2>%" in the code stands for entry 2, the third child.
  OdArray<OdDbObjectId> m_childIds;
  // "%<\_ObjIdx 0>%" in the code stands for entry 0, which is also the slot evaluate fills from
  // the field's property id.
  OdArray<OdDbObjectId> m_objectIds;
  // Filed only before AC1021; later files keep the format in the value.
  OdString m_formatString;
  OdInt32 m_evaluationOptions = 0;
  // Carried through DWG and DXF unchanged; evaluation does not consult it.
  OdInt32 m_filingOptions = 0;
  // 4 code set, 1 being evaluated, 2 evaluated, 8 text rebuilt on close.
  OdInt32 m_fieldState = 4;
  // 1 not evaluated, 4 no evaluator, else the evaluator's status (2 success).
  OdInt32 m_evaluationStatus = 1;
  OdInt32 m_errorCode = 0;
  OdString m_errorMessage;
  OdFieldValue m_value;
  // Filed in DXF only, so reading from DWG puts the default back.
  OdString m_cacheKey{kDefaultCacheKey};
  // The text shown for the value.
  OdString m_valueText;
  std::vector<FieldDataEntry> m_dataSet;

  // Up to AC1009, or up to AC1015 without SAVEROUNDTRIP, the field leaves its owner's dictionary.
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
};

// State behind an OdDbFieldList. addFieldId and the DXF resolver both pass over an id that is
// already in the list.
class OdDbFieldListImpl : public OdDbObjectImpl {
public:
  OdArray<OdDbObjectId> m_fields;
  // Filed in DWG between the count and the ids; no other use.
  bool m_listFlag = false;

  // Kept where a field is kept, else removed from the named-objects dictionary.
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
};

// The cast is unchecked. It holds because pseudoConstructor pairs each OdDbField with an
// OdDbFieldImpl.
OdDbFieldImpl* fieldImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbFieldImpl*>(impl);
}

OdDbFieldListImpl* listImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbFieldListImpl*>(impl);
}

bool isR21(const OdDbFiler* filer) {
  // Decides whether the format string is filed on its own. Writers and readers have to ask the
  // same question, or the DWG reader would take the format for the next item and lose its place.
  return filer->dwgVersion() > OdDb::kAC1018b;
}

void writeIds(OdDbDwgFiler* filer, const OdArray<OdDbObjectId>& ids, bool hard) {
  // The count goes first because readIds needs it to know where the ids end. The hard flag must be
  // the same on both sides, since it selects the kind of reference written and read.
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
    // A null id is dropped only after it has been read, so the filer still moves past every
    // announced reference.
    if (!dropNull || !id.isNull())
      ids.append(id);
  }
}

const OdChar kTextEvaluator[] = u"_text";
const OdChar kChecksumKey[] = u"ACFD_FIELDTEXT_CHECKSUM";
const OdChar kObjectPropertyKey[] = u"ObjectPropertyId";
constinit OdLiteralString kFieldListName(u"ACAD_FIELDLIST");

// SAVEROUNDTRIP of the database's host; on (its default) without one.
bool savesRoundTrip(const OdDbDatabase* database) {
  const OdDbHostAppServices* services = database ? database->appServices() : nullptr;
  return !services || services->getSAVEROUNDTRIP();
}

// Whether an object of the version keeps what only newer releases know.
bool keptForSave(const OdDbDatabase* database, OdDb::DwgVersion version) {
  // The setting matters only in the middle band: AC1009 gives false and AC1018 gives true whatever
  // SAVEROUNDTRIP says, while AC1015 follows it.
  return version > OdDb::kAC1009 && (version > OdDb::kAC1015 || savesRoundTrip(database));
}

// Removes the object from the dictionary that owns it. A field owned by its parent field goes
// with the parent; any other owner is not that kind of class (63).
void leaveOwnerDictionary(OdDbObject* object) {
  const OdDbObjectId ownerId = object->ownerId();
  const OdDbObjectPtr owner = ownerId.openObjectOrNull(OdDb::kForWrite);
  if (owner.isNull() || OdDbField::cast(owner.get()).get())
    return;
  const OdDbDictionaryPtr dictionary = OdDbDictionary::castChecked(owner.get());
  // The entry is looked up by object id because the object does not know its own key. An empty
  // name means the dictionary has no entry for it, and nothing is removed.
  const OdString name = dictionary->nameOfEntry(object->objectId());
  if (!name.isEmpty())
    dictionary->removeEntryByName(name);
}

// The numeric value of an id as field reference texts carry it: its in-memory stub, which only
// means something inside this process.
OdUInt64 idNumber(const OdDbObjectId& id) {
  return OdUInt64(reinterpret_cast<std::uintptr_t>(id.stub()));
}

void replaceAll(OdString& text, const OdString& from, const OdString& to) {
  if (!from.isEmpty())
    text.replaceSubstring(from.wideChars(), to.wideChars());
}

// A doubled percent sign in the pattern comes out as one, so "%%<\_FldIdx %d>%%" with 3 gives
// "%<\_FldIdx 3>%", exactly the placeholder found in a code.
OdString formatted(const OdChar* pattern, OdInt32 number) {
  OdString text;
  text.format(pattern, number);
  return text;
}

// Separate from formatted because the %I64 patterns take a 64-bit argument; passing a 32-bit one
// through them would misread the argument list.
OdString formattedId(const OdChar* pattern, OdUInt64 number) {
  OdString text;
  text.format(pattern, number);
  return text;
}

} // namespace

// Sums each 16-bit character times its one-based position, so order counts as well as content:
// "AB" gives 65*1 + 66*2 = 197, while "BA" gives 66*1 + 65*2 = 196. An empty text gives 0.0, the
// value setFieldCode stores before any text has been built.
double oddbFieldTextChecksum(const OdString& text) {
  double sum = 0.0;
  for (int i = 0; i < text.length(); ++i)
    sum += double(OdUInt16(text.charAt(i))) * double(i + 1);
  return sum;
}

namespace {

const OdChar kIdSetMarker[] = u"AcDbIdSet";
const OdChar kFieldListMarker[] = u"AcDbFieldList";

// The handles a field list's DXF record names, turned into ids when the loader resolves.
class FieldHandleListResolver : public DxfLoadResolver {
public:
  void resolve() override {
    if (!m_pDatabase)
      return;
    OdArray<OdDbObjectId>& fields = listImpl(OdDbObjectImpl::getImpl(m_pList.get()))->m_fields;
    // Handles are taken in file order. One that finds no object is skipped, and so is a repeated
    // one, so the list can end up shorter than the record.
    for (const OdDbHandle& handle : m_handles) {
      const OdDbObjectId id = m_pDatabase->getObjectIdByHandle(handle);
      OdUInt32 index = 0;
      if (id.isValid() && !fields.find(id, index))
        fields.append(id);
    }
  }

  // Counted, so the list stays alive until the loader gets round to resolving. The database
  // pointer below is plain and holds nothing.
  OdSmartPtr<OdDbFieldList> m_pList;
  OdDbDatabase* m_pDatabase = nullptr;
  OdArray<OdDbHandle> m_handles;
};

} // namespace

void OdDbFieldImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                     OdDb::DwgVersion version) {
  if (keptForSave(database(), version))
    OdDbObjectImpl::decomposeForSave(object, format, version);
  else
    leaveOwnerDictionary(object);
}

void OdDbFieldListImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                         OdDb::DwgVersion version) {
  if (keptForSave(database(), version))
    OdDbObjectImpl::decomposeForSave(object, format, version);
  else
    leaveOwnerDictionary(object);
}

OD_RX_DEFINE_CLASS(OdDbField, OdDbObject, &OdDbField::pseudoConstructor, .dwgVersion = 25,
                   .maintVersion = 0, .proxyFlags = 0x480, .dxfName = u"FIELD",
                   .appName = u"ObjectDBX Classes", .customFlags = 128, .className = u"AcDbField")
OD_RX_DEFINE_CLASS(OdDbFieldList, OdDbObject, &OdDbFieldList::pseudoConstructor, .dwgVersion = 25,
                   .maintVersion = 0, .proxyFlags = 0x480, .dxfName = u"FIELDLIST",
                   .appName = u"ObjectDBX Classes", .customFlags = 128,
                   .className = u"AcDbFieldList")

void OdDbField::registerClass() {
  // Registers in order: value classes, field, field list, engine classes. When a step throws, the
  // handlers undo the earlier steps in reverse and pass the exception on, so a failed call leaves
  // none of the completed steps behind. A new step needs its own undo here and its mirror in
  // unregisterClass.
  oddbRegisterValueClasses();
  try {
    OdDbField::rxInit();
    try {
      OdDbFieldList::rxInit();
      try {
        oddbRegisterFieldEngineClasses();
      } catch (...) {
        OdDbFieldList::rxUninit();
        throw;
      }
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
  // The exact reverse of registerClass, so the value classes go last, after the classes registered
  // on top of them.
  oddbUnregisterFieldEngineClasses();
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
  // An index past the end gives a null id, which openChild turns into a null pointer.
  return index < children.length() ? children[index] : OdDbObjectId();
}

namespace {

constexpr int kMaxChildDepth = 32;
// The nesting runs through different field objects, so the count cannot live in one of them. Being
// per thread, it does not mix the expansions of two threads.
thread_local int t_childDepth = 0;

// Lowers the count on every way out, including an exception from a child. Copying is barred
// because a copy would lower it a second time.
struct ChildDepthGuard {
  ChildDepthGuard() { ++t_childDepth; }
  ~ChildDepthGuard() { --t_childDepth; }
  ChildDepthGuard(const ChildDepthGuard&) = delete;
  ChildDepthGuard& operator=(const ChildDepthGuard&) = delete;
};

// The field's format given to its value: the code's "\f" format when the field has none, and for
// distances, angles and points of a resident field the precision of the drawing.
void applyFormatToValue(OdDbFieldImpl* impl) {
  if (impl->m_formatString.isEmpty()) {
    // The format is the quoted text after the switch. In x \f "%lu2" the switch is at 2, the
    // opening quote at 5 and the closing one at 10, so four characters from 6 are taken: %lu2. A
    // quote after a backslash does not end the format, and without a closing quote the rest of the
    // code is taken.
    const int switchAt = impl->m_fieldCode.findSubstring(u"\\f");
    const int open = switchAt < 0 ? -1 : impl->m_fieldCode.findChar(u'"', switchAt);
    if (open >= 0) {
      int close = open + 1;
      for (; close < impl->m_fieldCode.length(); ++close)
        if (impl->m_fieldCode.charAt(close) == u'"' && impl->m_fieldCode.charAt(close - 1) != u'\\')
          break;
      impl->m_formatString = impl->m_fieldCode.midPart(open + 1, close - open - 1);
    }
  }
  // Works on a copy: the precision added below reaches the value but not m_formatString, which
  // keeps the format as it was given.
  OdString format = impl->m_formatString;
  const OdInt32 type = impl->m_value.dataType();
  OdDbDatabase* database = impl->database();
  // A format that already names a precision keeps it. Otherwise "%lu2" in a drawing with LUPREC 4
  // becomes "%lu2%pr4", and a value with the angle unit takes AUPREC instead. Without a database
  // there is no drawing precision to add.
  if ((type == kOdValueDouble || type == kOdValuePoint2d || type == kOdValuePoint3d) && database &&
      format.findSubstring(u"%pr") < 0) {
    const OdInt16 precision =
        impl->m_value.unitType() == kOdValueAngle ? database->getAUPREC() : database->getLUPREC();
    format += formatted(u"%%pr%d", precision);
  }
  impl->m_value.setFormat(format);
}

} // namespace

OdString OdDbField::fieldCode() const {
  return fieldImpl(requireOpenForRead())->m_fieldCode;
}

OdString OdDbField::fieldCodeText(OdUInt32 flags) const {
  OdDbFieldImpl* impl = fieldImpl(requireOpenForRead());
  // The flags split in two: own shapes this field's text, children is passed down. With
  // kOdFieldChildReferences the children come out as object references while this field does not.
  // With kOdFieldEvaluatedChildren, unless an object reference is asked for, the children give
  // their evaluated text while this field keeps its code. In other cases both get the same flags.
  OdUInt32 own = flags;
  OdUInt32 children = flags;
  if (flags & kOdFieldChildReferences) {
    children = (flags & ~OdUInt32(kOdFieldChildReferences)) | kOdFieldObjectReference;
    own = flags & ~OdUInt32(kOdFieldObjectReference);
  } else if ((own & kOdFieldEvaluatedChildren) && !(own & kOdFieldObjectReference)) {
    children = (children & ~OdUInt32(kOdFieldEvaluatedChildren)) | kOdFieldEvaluatedText;
  }

  const auto replaceChildren = [&](OdString& text) {
    // Child lists from files may loop back: nesting deeper than any drawing needs keeps the
    // placeholders.
    if (t_childDepth >= kMaxChildDepth)
      return;
    const ChildDepthGuard guard;
    for (OdUInt32 i = 0; i < impl->m_childIds.length(); ++i) {
      const OdDbObjectId childId = impl->m_childIds[i];
      // An erased child also keeps its placeholder. The number comes from the array position, so a
      // skipped child does not renumber those after it.
      if (childId.isErased())
        continue;
      // A child that is not a field keeps its placeholder.
      const OdDbFieldPtr child = OdDbField::cast(childId.openObjectOrNull(OdDb::kForRead).get());
      if (child.isNull())
        continue;
      replaceAll(text, formatted(u"%%<\\_FldIdx %d>%%", OdInt32(i)),
                 child->fieldCodeText(children));
    }
  };

  OdString result = impl->m_fieldCode;
  // A text field is nothing but its code with the children filled in. It returns here, so the
  // flags act only through what the children give, and no markers are added.
  if (impl->m_evaluatorId == kTextEvaluator) {
    replaceChildren(result);
    return result;
  }
  if (own & kOdFieldEvaluatedText) {
    if (impl->m_evaluationStatus == 4) {
      result = impl->m_valueText;
    } else if (own & kOdFieldPlainValue) {
      result = impl->m_value.format(impl->m_value.getFormat(), kOdValueFormatPlain);
    } else {
      // The text is made on first demand and then kept in m_valueText. evaluate empties it when a
      // new value arrives, which is what brings the formatting back here.
      if (impl->m_valueText.isEmpty()) {
        if (impl->m_value.getFormat().isEmpty())
          applyFormatToValue(impl);
        impl->m_valueText = impl->m_value.format(impl->m_value.getFormat(), 0);
      }
      result = impl->m_valueText.isEmpty() ? OdString(u"----") : impl->m_valueText;
    }
  } else if (own & kOdFieldObjectReference) {
    result = formattedId(u"%%<\\_FldId %I64d>%%", idNumber(objectId()));
  } else {
    if (own & kOdFieldStripOptions) {
      // Leaves the bare expression. With evaluator AcVar, the code \AcVar Date \f "M/d" first
      // loses "\AcVar ", then everything from " \f " on, which leaves Date.
      replaceAll(result, OdString(u"\\") + impl->m_evaluatorId + OdString(u" "), OdString());
      const int switchAt = result.findSubstring(u" \\f ");
      if (switchAt >= 0)
        result = result.leftPart(switchAt);
      result.trimLeadingSpaces();
      result.trimTrailingSpaces();
    }
    // Object placeholders turn into "%<\_ObjId n>%" when the result is to be a code again, and
    // into the bare number otherwise.
    const bool referenceForm = (flags & (kOdFieldCodeForm | kOdFieldChildReferences)) != 0;
    for (OdUInt32 i = 0; i < impl->m_objectIds.length(); ++i) {
      const OdUInt64 number = idNumber(impl->m_objectIds[i]);
      replaceAll(result, formatted(u"%%<\\_ObjIdx %d>%%", OdInt32(i)),
                 formattedId(referenceForm ? u"%%<\\_ObjId %I64u>%%" : u"%I64u", number));
    }
    replaceChildren(result);
  }
  if ((own & kOdFieldAddMarkers) &&
      ((own & kOdFieldEvaluatedText) || !(own & kOdFieldChildReferences))) {
    const bool marked =
        result.length() >= 2 && (result.charAt(0) == u'%' || result.charAt(1) == u'<');
    if (!marked)
      result = OdString(u"%<") + result + OdString(u">%");
  }
  return result;
}

OdResult OdDbField::setFieldCode(const OdString& code, OdUInt32 flags) {
  return setFieldCode(code, flags, OdArray<OdDbFieldPtr>());
}

OdResult OdDbField::setFieldCode(const OdString& code, OdUInt32 flags,
                                 const OdArray<OdDbFieldPtr>& children) {
  requireOpenForWrite();
  OdDbFieldImpl* impl = fieldImpl(m_pImpl);
  // The steps below depend on their order: the children are cleared before new ones are attached,
  // and evaluation comes last because the evaluator is handed the whole field.
  impl->m_fieldCode = code;
  if (flags & kOdFieldTextField)
    impl->m_evaluatorId = OdString(kTextEvaluator);
  if (!(flags & kOdFieldKeepChildren))
    impl->m_childIds.clear();
  if (!(flags & kOdFieldTextField) && children.isEmpty() && !code.isEmpty() &&
      code.charAt(0) == u'\\') {
    // Splits a code such as \AcVar Date \f "M/d". The first space is at 6, so the evaluator is
    // AcVar; the search for " \f " starts there and finds 11, and the text from 15 without its
    // quotes gives the format M/d. A code without a space leaves the evaluator id as it was.
    const int space = code.findChar(u' ');
    int from = 0;
    if (space >= 0) {
      OdString evaluator = code.leftPart(space);
      evaluator.removeChar(u'\\');
      impl->m_evaluatorId = evaluator;
      from = space;
    }
    const int switchAt = code.findSubstring(u" \\f ", from);
    if (switchAt >= 0) {
      OdString format = code.midPart(switchAt + 4);
      format.removeChar(u'"');
      impl->m_formatString = format;
      impl->m_value.setFormat(format);
    }
  }
  // 0.0 is the checksum of an empty text. rebuildText replaces it once the children have been put
  // together.
  if (flags & kOdFieldTextField)
    setDataValue(OdString(kChecksumKey), OdValue(0.0));
  for (const OdDbFieldPtr& child : children) {
    if (child.isNull())
      continue;
    // A child already listed is not added again, so the same children can be passed once more
    // along with kOdFieldKeepChildren. A field that has an id itself hands the child to setField;
    // before that it can only note the id of a child that already has one.
    const OdDbObjectId childId = child->objectId();
    if (!childId.isNull() && hasChildField(childId))
      continue;
    if (!objectId().isNull())
      setField(OdString(), child.get());
    else if (!childId.isNull())
      appendChildField(childId);
  }
  impl->m_fieldState = 4;
  // The outcome is not returned: the call gives eOk even when evaluation fails, and callers learn
  // of a failure from evaluationStatus.
  evaluate();
  return eOk;
}

void OdDbField::evaluate() {
  OdDbFieldImpl* impl = fieldImpl(m_pImpl);
  const OdFdFieldEnginePtr engine = oddbGetFieldEngine();
  OdFdFieldEvaluator* evaluator = nullptr;
  if (!engine.isNull()) {
    // A named evaluator is looked up directly. Without a name the engine searches by the field
    // itself, and the id it reports is not stored here.
    if (!impl->m_evaluatorId.isEmpty()) {
      evaluator = engine->findEvaluatorById(impl->m_evaluatorId);
    } else {
      OdString evaluatorId;
      evaluator = engine->findEvaluatorForField(this, evaluatorId);
    }
  }
  if (!evaluator) {
    // The value and text are left alone, so a field whose evaluator is not loaded still shows its
    // last text.
    impl->m_evaluationStatus = 4;
    return;
  }
  evaluator->prepareField(this);
  impl->m_fieldState = 1;
  OdStaticRxObject<OdFdFieldResultImpl> result;
  const OdResult computed = evaluator->computeValue(this, impl->database(), &result);
  // Success takes both an eOk return and a status of 2 in the result. Anything else records the
  // error and keeps the previous value and text.
  if (computed != eOk || result.m_status != 2) {
    impl->m_errorCode = result.m_errorCode;
    impl->m_errorMessage = result.m_errorMessage;
  } else {
    impl->m_fieldState = 2;
    // The value the evaluator handed back, under the field's format; its text is made anew.
    if (result.m_value.isValid()) {
      // The format sits inside the value, so it is saved before the value is replaced. A format
      // set by the evaluator wins; the old one returns only when the new value has none.
      const OdString format = impl->m_value.getFormat();
      impl->m_value = result.m_value;
      if (impl->m_value.getFormat().isEmpty())
        impl->m_value.setFormat(format);
      impl->m_valueText = OdString();
    }
    OdDbObjectId propertyId;
    // The property id goes into slot 0 and the code is made to refer to that slot, because a raw
    // object number means nothing once the process ends, while the id array is filed as real
    // references.
    if (dataValue(OdString(kObjectPropertyKey)).getObjectId(propertyId)) {
      if (impl->m_objectIds.isEmpty())
        impl->m_objectIds.append(propertyId);
      else
        impl->m_objectIds[0] = propertyId;
      OdString& code = impl->m_fieldCode;
      // Rewrites "%<\_ObjId 1234>%" as "%<\_ObjIdx 0>%". The searched text is 10 characters long;
      // the first 9 are kept, "x 0" is added and the rest follows from the closing marker. A
      // reference with nothing between the two is left alone.
      const int reference = code.findSubstring(u"%<\\_ObjId ");
      const int end = reference < 0 ? -1 : code.findSubstring(u">%", reference);
      if (end > reference + 10)
        code = code.leftPart(reference + 9) + OdString(u"x 0") + code.midPart(end);
    }
  }
  // Written on failure too, so the status tells whether the kept value belongs to the latest
  // evaluation.
  impl->m_evaluationStatus = result.m_status;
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

bool OdDbField::isTextWithChildren() const {
  const OdDbFieldImpl* impl = fieldImpl(requireOpenForRead());
  return impl->m_evaluatorId == kTextEvaluator && !impl->m_childIds.isEmpty();
}

OdDbFieldPtr OdDbField::openChild(OdUInt32 index, OdDb::OpenMode mode) const {
  const OdDbObjectId id = childId(index);
  // Null covers an index out of range and an erased child here, and below a child that cannot be
  // opened or is not a field.
  if (id.isNull() || id.isErased())
    return OdDbFieldPtr();
  return OdDbField::cast(id.openObjectOrNull(mode).get());
}

OdInt32 OdDbField::fieldState() const {
  return fieldImpl(requireOpenForRead())->m_fieldState;
}

OdInt32 OdDbField::evaluationStatus() const {
  return fieldImpl(requireOpenForRead())->m_evaluationStatus;
}

OdString OdDbField::formatString() const {
  return fieldImpl(requireOpenForRead())->m_formatString;
}

OdFieldValue OdDbField::value() const {
  return fieldImpl(requireOpenForRead())->m_value;
}

OdResult OdDbField::addToDatabase(OdDbDatabase* database) {
  if (!objectId().isNull())
    return eAlreadyInDatabase;
  if (!database)
    return eNoDatabase;
  database->addObject(this);
  return eOk;
}

void OdDbField::convertCodeForStyle(const OdDbObjectId& textStyleId) {
  requireOpenForWrite();
  OdDbFieldImpl* impl = fieldImpl(m_pImpl);
  impl->m_fieldCode = oddbConvertMTextFromNarrow(impl->m_fieldCode, impl->database(), textStyleId);
}

void OdDbField::handleClose() {
  // Only a modified text field with children is rebuilt. During loading, conversion and undo the
  // stored text has to stay as it is being restored. The rebuild comes before the base class call
  // because it writes to the field, which must still be open for that.
  OdDbDatabase* database = m_pImpl->database();
  const bool quiet =
      OdDbDatabaseImpl::isLoading(database) || (database && oddbIsDatabaseConverting(database));
  if (!quiet && !isUndoing() && isAnyModified() && !isErased() && isTextWithChildren())
    rebuildText();
  OdDbObject::handleClose();
}

void OdDbField::rebuildText() {
  OdDbFieldImpl* impl = fieldImpl(m_pImpl);
  impl->m_valueText = fieldCodeText(kOdFieldEvaluatedText);
  OdValue text;
  text.setString(impl->m_valueText);
  impl->m_value = text;
  impl->m_fieldState = 8;
  // Goes through setDataValue, so the entry made by setFieldCode is overwritten rather than
  // doubled.
  setDataValue(OdString(kChecksumKey),
               OdValue(oddbFieldTextChecksum(fieldCodeText(kOdFieldEvaluatedText))));

  // A field outside a database has its new text by now, but there is no list to enter it in and no
  // owner to notify.
  OdDbDatabase* database = impl->database();
  const OdDbObjectId id = objectId();
  if (!database || id.isNull())
    return;
  const OdDbDictionaryPtr named = oddbOpenNamedObjects(database, OdDb::kForWrite);
  if (!named.isNull()) {
    // The list is created the first time a field needs it, then opened through its entry like an
    // existing one. addFieldId ignores an id already there, so closing a field again and again
    // does not lengthen the list.
    if (!named->hasEntryNamed(kFieldListName))
      named->setEntry(kFieldListName, OdDbFieldList::createObject());
    const OdDbFieldListPtr list =
        OdDbFieldList::cast(named->getEntryId(kFieldListName).openObjectOrNull(OdDb::kForWrite));
    if (!list.isNull())
      list->addFieldId(id);
  }

  // The object that shows the field is marked as modified, so that it is updated and saved.
  const OdDbObjectPtr owner = ownerId().openObjectOrNull(OdDb::kForRead);
  // The expected chain is field, dictionary, extension dictionary, shown object. A child field is
  // owned by its parent field, not by a dictionary, and stops here.
  if (owner.isNull() || OdDbDictionary::cast(owner.get()).isNull() || owner->ownerId().isNull())
    return;
  const OdDbObjectPtr extension = owner->ownerId().openObjectOrNull(OdDb::kForWrite);
  if (extension.isNull())
    return;
  const OdDbDictionaryPtr extensionDictionary = OdDbDictionary::castChecked(extension.get());
  // When the shown object cannot be opened for write, the extension dictionary is marked in its
  // place.
  const OdDbObjectPtr shown = extensionDictionary->ownerId().openObjectOrNull(OdDb::kForWrite);
  if (!shown.isNull())
    shown->requireOpenForWrite();
  else
    extensionDictionary->requireOpenForWrite();
}

OdInt32 OdDbField::evaluationOptions() const {
  return fieldImpl(requireOpenForRead())->m_evaluationOptions;
}

OdResult OdDbField::setEvaluationOptions(OdInt32 options) {
  // Checked before anything is touched: 63 is accepted, 64 returns eNotApplicable and changes
  // nothing.
  if (options > 63)
    return eNotApplicable;
  requireOpenForWrite();
  fieldImpl(m_pImpl)->m_evaluationOptions = options;
  return eOk;
}

OdResult OdDbField::setFormatString(const OdString& format) {
  requireOpenForWrite();
  OdDbFieldImpl* impl = fieldImpl(m_pImpl);
  // Kept twice on purpose of use: the value's copy drives the formatting, while m_formatString is
  // what files before AC1021 carry.
  impl->m_formatString = format;
  impl->m_value.setFormat(format);
  return eOk;
}

OdFieldValue OdDbField::dataValue(const OdString& key) const {
  for (const FieldDataEntry& entry : fieldImpl(requireOpenForRead())->m_dataSet)
    if (entry.key == key)
      return entry.value;
  // A missing key is no error. The caller gets a default value and has to test it, as evaluate
  // does through getObjectId.
  return OdFieldValue();
}

OdResult OdDbField::setDataValue(const OdString& key, const OdValue& value) {
  requireOpenForWrite();
  std::vector<FieldDataEntry>& dataSet = fieldImpl(m_pImpl)->m_dataSet;
  // An existing entry is changed in place and keeps its position, so the order of filing stays
  // stable.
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
  // The new child answers to the old length as its number: after two children it is "%<\_FldIdx
  // 2>%". Duplicates are not checked here; setFieldCode asks hasChildField first.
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
  // DWG items carry no labels, so readDwgFields must take them in precisely this order and under
  // the same version test.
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
  // DWG does not carry the cache key, so one left from an earlier read must not survive.
  impl->m_cacheKey = OdString(kDefaultCacheKey);
  impl->m_evaluatorId = filer->readString();
  impl->m_fieldCode = filer->readString();
  // Only a copy drops null children. Read from a file, a null id keeps its slot, because the
  // placeholders in the code count slots.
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
  // A code of 249 characters goes out whole in group 2. From 250 on it is cut: a return of 1 from
  // nextChunk marks the last piece, written as group 2, and earlier pieces go out as group 3.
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
  // The count has to come before the 360 groups, since readDxfFields accepts no more children than
  // have been announced by then.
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
    // Key and value form a pair: the reader meets group 6 and at once reads the value's groups, so
    // nothing may come between them. The same goes for group 7 and the field's own value below.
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
  // Without the marker the field keeps what it held; the arrays are emptied only once its data is
  // known to be there.
  if (!filer->atSubclassData(OdString(kFieldMarker)))
    return eOk;
  OdDbFieldImpl* impl = fieldImpl(m_pImpl);
  impl->m_childIds.clear();
  impl->m_objectIds.clear();
  impl->m_dataSet.clear();
  // The code comes in pieces: the first one replaces the code held before.
  bool codeStarted = false;
  // Signed and 64 bits wide, so that a negative count compares below any length and admits no
  // children. Turned into an unsigned 32-bit number, -1 would admit 4294967295.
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
      // Read even when it will not be kept, so that the group is consumed. References beyond the
      // announced count, or before group 90, are dropped.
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
  // rebuildText calls this at each rebuild and counts on a listed id being ignored.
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
  // The count comes before the flag and the ids after it, as in writeDwgFields, although the count
  // is not used until the loop.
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
  // The ids stand under the id set marker. The field list marker follows with no groups of its
  // own, and readDxfFields steps over it in the same way.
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
  // From here until the loader resolves, the list is empty; the resolver fills it from the handles
  // gathered below.
  listImpl(m_pImpl)->m_fields.clear();
  // The listed fields may come later in the file: their handles are looked up once all is read.
  const OdSmartPtr<FieldHandleListResolver> resolver =
      OdRxObjectImpl<FieldHandleListResolver>::createObject();
  resolver->m_pList = this;
  resolver->m_pDatabase = filer->database();
  while (!filer->atSubclassDataEnd()) {
    const int groupCode = filer->nextItem();
    // Only the handles are gathered. The count in group 90 is not needed, because the end of the
    // subclass data ends the loop.
    if (groupCode == 330)
      resolver->m_handles.append(filer->readHandle());
  }
  oddbAddDxfLoadResolver(filer, resolver.get());
  filer->atSubclassData(OdString(kFieldListMarker));
  return eOk;
}
