// The annotative-object extension: the "AcadAnnotative" data ("AnnotativeData": 1001 name, 1000
// tag, 1002 "{", 1070 version 1, 1070 flag, optional 1070 shown-at-all-scales, 1002 "}"), its
// reading and its normalising writers, and the implementations attached to the annotative
// classes.

#include "database/entities/context/OdDbAnnotativePE.h"

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/contexts/OdDbContextDataSubManager.h"
#include "database/core/contexts/OdDbObjectContextData.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdDbObjectParts.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecordImpl.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/entities/leaders/OdDbFcf.h"
#include "database/entities/leaders/OdDbLeader.h"
#include "database/entities/leaders/OdDbMLeader.h"
#include "database/entities/leaders/OdDbMLeaderImpl.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/text/OdDbMText.h"
#include "database/entities/text/OdDbText.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

#include <functional>
#include <utility>
#include <vector>

// Answers whether an object is annotative, switches that on or off, and attaches the extension
// objects that do so to the database classes. Entities and styles keep the flag in extended data,
// which the writers repair by walking one chain with a cursor; multileaders keep it in a field.
// Entities, and multileaders with a context manager, also own a list of per-scale data: switching
// off empties it, and switching on fills an empty one from the current annotation scale. Attaching
// and detaching run over the same class table.
OD_RX_DEFINE_CLASS(OdDbPaperOrientationPE, OdRxObject, nullptr)

namespace {

constexpr int kRegApp = 1001;
constexpr int kAsciiString = 1000;
constexpr int kControlString = 1002;
constexpr int kInteger16 = 1070;
const OdChar* const kApplication = u"AcadAnnotative";
const OdChar* const kTag = u"AnnotativeData";
// Key of the sub-manager that holds the per-scale data. Entities and multileaders both find or
// create it under this name.
const OdString kScales(u"ACDB_ANNOTATIONSCALES");

// A null item counts as no match. Both the group code and the whole text must agree.
bool isString(const OdResBuf* item, int code, const OdChar* text) {
  return item && item->groupCode() == code && item->getString() == OdString(text);
}

// The cursor walk: `accept` tells whether the item after the cursor is the expected one; when it
// is not, `make` gives the item that replaces everything from there. The cursor ends on the item.
OdResBufPtr step(const OdResBufPtr& cursor, const std::function<bool(const OdResBuf*)>& accept,
                 const std::function<OdResBufPtr()>& make) {
  const OdResBufPtr next = cursor->next();
  // The null test comes first, so the accept callbacks may dereference their item. A match keeps
  // the existing item together with what follows it.
  if (!next.isNull() && accept(next.get()))
    return next;
  const OdResBufPtr made = make();
  // The rest of the old chain is cut off here. A chain broken at the version, for example, loses
  // its old flag and closing brace, and the later steps build them again.
  cursor->setNext(made.get());
  return made;
}

// Steps 1 to 3 of both writers: the tag, "{" and the version.
OdResBufPtr walkToVersion(const OdResBufPtr& head) {
  // The head is taken as the 1001 item and is not checked. Each step starts from the item the last
  // one returned, so after one mismatch the later items are all new.
  OdResBufPtr cursor = step(
      head, [](const OdResBuf* item) { return isString(item, kAsciiString, kTag); },
      [] { return OdResBuf::newRbFromWideChars(kAsciiString, kTag); });
  cursor = step(
      cursor, [](const OdResBuf* item) { return isString(item, kControlString, u"{"); },
      [] { return OdResBuf::newRbFromWideChars(kControlString, u"{"); });
  // Only version 1 is accepted: a chain that holds version 2 is cut there and continues with a new
  // version 1.
  return step(
      cursor,
      [](const OdResBuf* item) { return item->groupCode() == kInteger16 && item->getInt16() == 1; },
      [] { return OdResBuf::newRbInt16(kInteger16, 1); });
}

// The integer item after the cursor set to `value` (or a new one in its place).
OdResBufPtr setInteger(const OdResBufPtr& cursor, OdInt16 value) {
  // An existing integer stays in the chain and gets the value below, so the items behind it
  // survive. Anything else is replaced by a new item.
  const OdResBufPtr item = step(
      cursor, [](const OdResBuf* next) { return next->groupCode() == kInteger16; },
      [value] { return OdResBuf::newRbInt16(kInteger16, value); });
  item->setInt16(value);
  return item;
}

// Unless "}" already comes next, whatever stands after the cursor gives way to a new closing
// brace.
void closeBrace(const OdResBufPtr& cursor) {
  step(
      cursor, [](const OdResBuf* item) { return isString(item, kControlString, u"}"); },
      [] { return OdResBuf::newRbFromWideChars(kControlString, u"}"); });
}

OdResBufPtr annotativeChain(const OdDbObject* object) {
  // An object without the data starts from a lone 1001 item, and the walk then creates the other
  // items.
  OdResBufPtr head = object->getXData(OdString(kApplication));
  if (head.isNull())
    head = OdResBuf::newRbFromWideChars(kRegApp, kApplication);
  return head;
}

// Gives null for an object that is not an entity. annotative() then falls back to the plain object
// test, and setAnnotative() refuses.
OdDbEntityImpl* entityImplOf(const OdDbObject* object) {
  const OdDbEntity* entity = OdDbEntity::cast(object).get();
  return entity ? OdDbEntityImpl::getImpl(entity) : nullptr;
}

// The implementations hold no fields, so one instance can serve several classes.
OdStaticRxObject<OdDbAnnotativeObjectPEImpl> g_entityExtension;
OdStaticRxObject<OdDbAnnotativeStylePE> g_styleExtension;
OdStaticRxObject<OdDbAnnotativeMLeaderPEImpl> g_mleaderExtension;

// The classes and their extensions, in attachment order.
std::vector<std::pair<OdRxClass*, OdDbAnnotativeObjectPE*>> annotativeClasses() {
  // The descriptors are read on each call, so a class that is not registered at that moment
  // appears as null, which attaching and detaching skip.
  return {{OdDbMText::classDescriptor(), &g_entityExtension},
          {OdDbText::classDescriptor(), &g_entityExtension},
          {OdDbHatch::classDescriptor(), &g_entityExtension},
          {OdDbBlockReference::classDescriptor(), &g_entityExtension},
          {OdDbDimension::classDescriptor(), &g_entityExtension},
          {OdDbFcf::classDescriptor(), &g_entityExtension},
          {OdDbLeader::classDescriptor(), &g_entityExtension},
          {OdDbMLeader::classDescriptor(), &g_mleaderExtension},
          {OdDbDimStyleTableRecord::classDescriptor(), &g_styleExtension},
          {OdDbTextStyleTableRecord::classDescriptor(), &g_styleExtension},
          {OdDbBlockTableRecord::classDescriptor(), &g_styleExtension}};
}

} // namespace

void oddbWriteAnnotativeFlag(OdDbObject* object, bool annotative) {
  OdDbDatabase* database = object->database();
  // The database is needed to register the application name, so its absence is reported before the
  // chain is touched.
  if (!database)
    throw OdError(eNoDatabase);
  const OdResBufPtr head = annotativeChain(object);
  OdResBufPtr cursor = walkToVersion(head);
  cursor = setInteger(cursor, annotative ? 1 : 0);
  // An integer after the flag is the shown-at-all-scales value. The cursor moves onto it so that
  // closing the chain keeps it: version 1, flag 0, shown 1 becomes version 1, flag 1, shown 1 when
  // switched on.
  if (const OdResBufPtr next = cursor->next(); !next.isNull() && next->groupCode() == kInteger16)
    cursor = next;
  closeBrace(cursor);
  // The application name is registered before the data that uses it is set on the object.
  database->newRegApp(OdString(kApplication));
  object->setXData(head.get());
}

// --- Entities ---

bool OdDbAnnotativeObjectPEImpl::annotative(const OdDbObject* object) const {
  // For a block reference the block definition decides. If the definition cannot be opened, the
  // answer is false.
  if (const OdDbBlockReference* reference = OdDbBlockReference::cast(object).get()) {
    const OdDbObjectPtr block = reference->blockTableRecord().openObjectOrNull(OdDb::kForRead);
    return !block.isNull() && OdDbBlockTableRecordImpl::getImpl(block.get())->isAnnotative();
  }
  if (const OdDbBlockTableRecord* block = OdDbBlockTableRecord::cast(object).get())
    return OdDbBlockTableRecordImpl::getImpl(block)->isAnnotative();
  // Both tests must hold. The second is named with its class so that the base version runs and not
  // an override.
  if (const OdDbEntityImpl* impl = entityImplOf(object))
    return impl->isAnnotative() && impl->OdDbObjectImpl::isAnnotative();
  // Text and dimension style records end up here, because the style extension inherits this
  // method.
  return OdDbObjectImpl::getImpl(object)->isAnnotative();
}

// Prepares the manager and the scale list first, then writes the flag, then brings the list into
// line with it. An entity that cannot hold context data is thus refused before its extended data
// changes.
OdResult OdDbAnnotativeObjectPEImpl::setAnnotative(OdDbObject* object, bool annotative) const {
  if (!OdDbBlockReference::cast(object).isNull())
    return eOk;
  OdDbEntityImpl* impl = entityImplOf(object);
  if (!impl)
    return eNotImplementedYet;
  // An annotative class keeps its context data in a manager of its own.
  if (!impl->contextDataManager())
    impl->createContextDataManager();
  OdDbContextDataManager* manager = impl->contextDataManager();
  if (!manager)
    return eNotImplementedYet;
  OdDbContextDataSubManager* scales = manager->findSubManager(kScales);
  if (!scales) {
    manager->addSubManager(new OdDbContextDataSubManager(kScales));
    // Looked up again so that the pointer is the entry the manager now holds under this name.
    scales = manager->findSubManager(kScales);
  }
  oddbWriteAnnotativeFlag(object, annotative);
  if (!annotative) {
    scales->removeAllContextData(true);
    return eOk;
  }
  // Existing per-scale data is kept, so switching on twice adds nothing.
  if (scales->contextCount() != 0)
    return eOk;
  const OdDbObjectContextPEPtr extension = oddbObjectContextPE(object);
  if (extension.isNull())
    throw OdError(eNotThatKindOfClass);
  // The database cannot be null here, because oddbWriteAnnotativeFlag would have thrown. Without a
  // current scale the flag stays on and the list stays empty.
  const OdDbAnnotationScalePtr current = object->database()->getCANNOSCALE();
  if (current.isNull())
    return eOk;
  extension->addContext(object, *current);
  // An extension that only makes data: the data joins the list as its default.
  if (scales->contextCount() == 0) {
    const OdDbObjectContextDataPtr data = extension->createContextData(object, *current);
    if (!data.isNull()) {
      scales->addContextData(data.get());
      scales->setDefaultContext(current.get());
    }
  }
  return eOk;
}

bool OdDbAnnotativeObjectPEImpl::isShownAtAllScales(const OdDbObject* object) const {
  // Five steps lead from the 1001 item past tag, brace, version and flag to the sixth item. If the
  // optional value is absent, that item is "}", whose group code is not 1070, so the answer is
  // false. A shorter chain ends in null and gives false too.
  OdResBufPtr item = object->getXData(OdString(kApplication));
  for (int position = 1; position < 6 && !item.isNull(); ++position)
    item = item->next();
  return !item.isNull() && item->groupCode() == kInteger16 && item->getInt16() == 1;
}

OdResult OdDbAnnotativeObjectPEImpl::setShownAtAllScales(OdDbObject* object, bool shown) const {
  const OdResBufPtr head = annotativeChain(object);
  OdResBufPtr cursor = walkToVersion(head);
  // An existing flag keeps its value, but a missing one is created as 1. An object without the
  // data that is given shown = false ends with version 1, flag 1, shown 0.
  cursor = step(
      cursor, [](const OdResBuf* item) { return item->groupCode() == kInteger16; },
      [] { return OdResBuf::newRbInt16(kInteger16, 1); });
  cursor = setInteger(cursor, shown ? 1 : 0);
  closeBrace(cursor);
  object->setXData(head.get());
  return eOk;
}

// --- Styles ---

OdResult OdDbAnnotativeStylePE::setAnnotative(OdDbObject* object, bool annotative) const {
  oddbWriteAnnotativeFlag(object, annotative);
  return eOk;
}

// --- Multileaders ---

bool OdDbAnnotativeMLeaderPEImpl::annotative(const OdDbObject* object) const {
  const OdDbMLeader* leader = OdDbMLeader::castChecked(object).get();
  leader->requireOpenForRead();
  return OdDbMLeaderImpl::getImpl(leader)->enableAnnotationScale;
}

OdResult OdDbAnnotativeMLeaderPEImpl::setAnnotative(OdDbObject* object, bool annotative) const {
  OdDbMLeader* leader = OdDbMLeader::castChecked(object).get();
  leader->requireOpenForWrite();
  OdDbMLeaderImpl* impl = OdDbMLeaderImpl::getImpl(leader);
  // Without a context manager only the field at the end changes.
  if (OdDbContextDataManager* manager = impl->contextDataManager()) {
    OdDbContextDataSubManager* scales = manager->findSubManager(kScales);
    if (!scales) {
      manager->addSubManager(new OdDbContextDataSubManager(kScales));
      scales = manager->findSubManager(kScales);
    }
    if (!annotative) {
      scales->removeAllContextData(true);
    } else if (scales->contextCount() == 0) {
      // The database matters only when a first scale has to be added, so a multileader outside a
      // database can still be switched off.
      OdDbDatabase* database = leader->database();
      if (!database)
        throw OdError(eNoDatabase);
      const OdDbAnnotationScalePtr current = database->getCANNOSCALE();
      const OdDbObjectContextPEPtr extension = oddbObjectContextPE(leader);
      // A missing scale or extension is no error here: the field is still set and the list stays
      // empty.
      if (!current.isNull() && !extension.isNull()) {
        const OdDbObjectContextDataPtr data = extension->createContextData(leader, *current);
        if (!data.isNull()) {
          scales->addContextData(data.get());
          scales->setDefaultContext(current.get());
        }
      }
    }
  }
  // Set last, so that the exception above leaves the field unchanged.
  impl->enableAnnotationScale = annotative;
  return eOk;
}

// --- Registration ---

void oddbAttachAnnotativeObjectPE() {
  // Keeps a second attach from registering the class again.
  if (!OdDbPaperOrientationPE::classDescriptor())
    OdDbPaperOrientationPE::rxInit();
  for (const auto& [rxClass, extension] : annotativeClasses()) {
    if (rxClass)
      rxClass->attachExtension(OdDbAnnotativeObjectPE::classDescriptor(), extension);
  }
}

void oddbDetachAnnotativeObjectPE() {
  // This descriptor is the key the extensions were attached under, so the loop is skipped when the
  // class is not registered.
  if (OdDbAnnotativeObjectPE::classDescriptor()) {
    for (const auto& [rxClass, extension] : annotativeClasses()) {
      if (rxClass)
        rxClass->detachExtension(OdDbAnnotativeObjectPE::classDescriptor());
    }
  }
  OdDbPaperOrientationPE::rxUninit();
}
