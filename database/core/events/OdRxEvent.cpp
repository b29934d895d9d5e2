/*
 * Passes whole-database and editor notifications on to registered reactors. One OdEditorImpl
 * object is created and stored in the system registry under two keys; odrxGetEvent and
 * odrxGetEventImpl fetch it from there. Code that has something to announce calls a fire method on
 * that object, which walks the reactor list under the object's mutex and calls the matching
 * handler on each reactor. The handlers defined here are empty, so a reactor responds only to what
 * it overrides. The remaining functions register and unregister the run-time classes and add or
 * remove the shared object.
 */
#include "database/core/events/OdRxEvent.h"

#include "database/core/OdDbObjectId.h"
#include "database/core/events/OdRxEventImpl.h"
#include "runtime/containers/OdArray.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/OdMutex.h"
#include "runtime/system/RxInit.h"
#include "runtime/text/OdString.h"

// Each line names a class, its parent and its factory. OdEditorImpl is the only one given a
// factory; the other classes pass null.
OD_RX_DEFINE_CLASS(OdRxEventReactor, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdEditorReactor, OdRxEventReactor, nullptr)
OD_RX_DEFINE_CLASS(OdRxEvent, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdEditor, OdRxEvent, nullptr)
OD_RX_DEFINE_CLASS(OdRxEventImpl, OdEditor, nullptr)
OD_RX_DEFINE_CLASS(OdEditorImpl, OdRxEventImpl, &OdEditorImpl::pseudoConstructor)

void OdRxEventReactor::onDwgFileRead(OdDbDatabase*, const OdString&) {}
// The empty default bodies let the fire methods call any handler on any reactor without asking
// whether it is implemented.
void OdRxEventReactor::onFileReadComplete(OdDbDatabase*) {}
void OdRxEventReactor::onDatabaseCreated(OdDbDatabase*) {}
void OdRxEventReactor::onDatabaseDestroying(OdDbDatabase*) {}
void OdRxEventReactor::onSaveBegin(OdDbDatabase*, const OdString&) {}
void OdRxEventReactor::onSaveEnd(OdDbDatabase*, const OdString&) {}
void OdRxEventReactor::onSaveAbort(OdDbDatabase*) {}
void OdRxEventReactor::onDxfInBegin(OdDbDatabase*) {}
void OdRxEventReactor::onDxfInAbort(OdDbDatabase*) {}
void OdRxEventReactor::onDxfInEnd(OdDbDatabase*) {}
void OdRxEventReactor::onDxfOutBegin(OdDbDatabase*) {}
void OdRxEventReactor::onDxfOutAbort(OdDbDatabase*) {}
void OdRxEventReactor::onDxfOutEnd(OdDbDatabase*) {}
// These slots are virtual but not pure, so each needs a definition for the class to link, although
// no fire method calls it.
void OdRxEventReactor::unfiredEventSlot14() {}
void OdRxEventReactor::unfiredEventSlot15() {}
void OdRxEventReactor::unfiredEventSlot16() {}
void OdRxEventReactor::unfiredEventSlot17() {}
void OdRxEventReactor::unfiredEventSlot18() {}
void OdRxEventReactor::unfiredEventSlot19() {}
void OdRxEventReactor::unfiredEventSlot20() {}
void OdRxEventReactor::unfiredEventSlot21() {}
void OdRxEventReactor::unfiredEventSlot22() {}
void OdRxEventReactor::unfiredEventSlot23() {}
void OdRxEventReactor::unfiredEventSlot24() {}
void OdRxEventReactor::unfiredEventSlot25() {}
void OdRxEventReactor::onWblockObjectsBegin(OdDbDatabase*, OdDbIdMapping&) {}
void OdRxEventReactor::onDeepCloneBegin(OdDbDatabase*, OdDbIdMapping&) {}
void OdRxEventReactor::onDeepCloneTranslation(OdDbIdMapping&) {}
void OdRxEventReactor::onDeepCloneAbort(OdDbIdMapping&) {}
void OdRxEventReactor::onDeepCloneEnd(OdDbIdMapping&) {}
void OdRxEventReactor::onPartialOpen(OdDbDatabase*) {}

// As with the event slots above, an empty body is needed here only because the slot is declared.
void OdEditorReactor::unfiredEditorSlot1() {}
void OdEditorReactor::unfiredEditorSlot2() {}
void OdEditorReactor::unfiredEditorSlot3() {}
void OdEditorReactor::xrefDrawingRead(OdDbDatabase*, const OdString&, const OdDbObjectId&) {}
void OdEditorReactor::xrefObjectsBringIn(OdDbDatabase*, const OdDbObjectId&) {}
void OdEditorReactor::xrefResolveFailed(OdUInt32) {}
void OdEditorReactor::xrefResolveEnd(OdDbDatabase*) {}
void OdEditorReactor::beforeXrefAttach(OdDbDatabase*, const OdString&, OdDbDatabase*) {}
void OdEditorReactor::xrefAttachCloned(OdDbDatabase*, OdDbDatabase*) {}
void OdEditorReactor::xrefAttachAborted(OdDbDatabase*) {}
void OdEditorReactor::afterXrefAttach(OdDbDatabase*) {}
void OdEditorReactor::unfiredEditorSlot12() {}
void OdEditorReactor::unfiredEditorSlot13() {}
void OdEditorReactor::unfiredEditorSlot14() {}
void OdEditorReactor::unfiredEditorSlot15() {}
void OdEditorReactor::unfiredEditorSlot16() {}
void OdEditorReactor::unfiredEditorSlot17() {}
void OdEditorReactor::unfiredEditorSlot18() {}
void OdEditorReactor::unfiredEditorSlot19() {}
void OdEditorReactor::unfiredEditorSlot20() {}
void OdEditorReactor::unfiredEditorSlot21() {}
void OdEditorReactor::unfiredEditorSlot22() {}
void OdEditorReactor::unfiredEditorSlot23() {}
void OdEditorReactor::unfiredEditorSlot24() {}
void OdEditorReactor::unfiredEditorSlot25() {}
void OdEditorReactor::unfiredEditorSlot26() {}
void OdEditorReactor::unfiredEditorSlot27() {}
void OdEditorReactor::unfiredEditorSlot28() {}
void OdEditorReactor::unfiredEditorSlot29() {}
void OdEditorReactor::unfiredEditorSlot30() {}
void OdEditorReactor::unfiredEditorSlot31() {}
void OdEditorReactor::unfiredEditorSlot32() {}
void OdEditorReactor::unfiredEditorSlot33() {}
void OdEditorReactor::unfiredEditorSlot34() {}
void OdEditorReactor::unfiredEditorSlot35() {}
void OdEditorReactor::unfiredEditorSlot36() {}
void OdEditorReactor::unfiredEditorSlot37() {}
void OdEditorReactor::unfiredEditorSlot38() {}
void OdEditorReactor::unfiredEditorSlot39() {}
void OdEditorReactor::unfiredEditorSlot40() {}
void OdEditorReactor::onSysVarChanged(OdDbDatabase*, const OdString&) {}
void OdEditorReactor::onSysVarWillChange(OdDbDatabase*, const OdString&) {}

namespace {

// Both keys lead to the same object. odrxGetEvent looks it up under this one.
const OdChar* const kEventKey = u"OdRxEvent";
const OdChar* const kEditorKey = u"OdEditor";

} // namespace

// An OdError from the lookup, for instance when the registry is not available, becomes a null
// pointer, so callers test the result instead of catching. Other exception types are not caught
// here.
OdRxEventPtr odrxGetEvent() {
  OdRxObjectPtr entry;
  try {
    entry = odrxGetSystemRegistry()->getByKey(OdString(kEventKey));
  } catch (const OdError&) {
    return OdRxEventPtr();
  }
  return OdRxEvent::cast(entry.get());
}

// Gives access to the fire methods, which OdRxEvent itself does not declare. The null test comes
// first so that castChecked is given only an existing object; callers must still expect a null
// result.
OdRxEventImplPtr odrxGetEventImpl() {
  const OdRxEventPtr event = odrxGetEvent();
  if (event.isNull())
    return OdRxEventImplPtr();
  return OdRxEventImpl::castChecked(event.get());
}

// The state behind OdRxEventImpl. Apart from construction and destruction, every use of the list
// happens with m_lock held.
struct OdRxEventImpl::Data {
  // Holds reactors in the order they were added, which is also the order of notification.
  // addReactor keeps out nulls and duplicates.
  OdArray<OdRxEventReactorPtr> m_reactors;
  // Held while handlers run. A handler may call addReactor, removeReactor or cause another
  // notification, which locks again on the same thread, so this mutex has to be re-entrant.
  OdMutex m_lock;
};

namespace {

// The walk of every fan-out: under the lock, over a counted snapshot, skipping reactors removed
// meanwhile. The snapshot holds a reference on each reactor until the walk ends.
template <class Notify>
void deliver(OdArray<OdRxEventReactorPtr>& live, OdMutex& lock, Notify notify) {
  // Covers the whole walk, handlers included. Other threads that add, remove or fire wait until
  // the last handler returns, so a handler must not wait for such a thread.
  const OdMutexAutoLock<OdMutex> held(lock);
  // Walking a copy keeps the loop valid when a handler changes the live list. With A, B and C
  // registered, if A's handler removes B and adds D, then B is skipped, C is called, and D first
  // hears of the next notification.
  const OdArray<OdRxEventReactorPtr> snapshot = live;
  for (const OdRxEventReactorPtr& reactor : snapshot) {
    OdUInt32 index = 0;
    // Asks the live list again before each call; `index` is only there because find needs it. A
    // reactor that was removed and added again in the meantime is found and still notified.
    if (live.find(reactor, index))
      notify(reactor.get());
  }
}

// The same walk for the editor notifications: entries that are no editor reactors are passed
// over.
template <class Notify>
void deliverToEditors(OdArray<OdRxEventReactorPtr>& live, OdMutex& lock, Notify notify) {
  // The filter sits inside deliver's callback, so editor notifications get the same lock, snapshot
  // and removal check. The cast result stays in a smart pointer for the duration of the call.
  deliver(live, lock, [&](OdRxEventReactor* reactor) {
    if (const OdEditorReactorPtr editor = OdEditorReactor::cast(reactor))
      notify(editor.get());
  });
}

} // namespace

// The raw pointer is owned by this object alone and is never null during its life, so the other
// methods use it unchecked.
OdRxEventImpl::OdRxEventImpl() : m_pData(new Data) {}

OdRxEventImpl::~OdRxEventImpl() {
  // Destroying the list also drops its references on reactors that were never removed.
  delete m_pData;
}

// Ignores null and a reactor already in the list, so repeated calls still lead to one call per
// notification and a single removeReactor undoes them.
void OdRxEventImpl::addReactor(OdRxEventReactor* reactor) {
  const OdMutexAutoLock<OdMutex> held(m_pData->m_lock);
  OdUInt32 index = 0;
  if (reactor && !m_pData->m_reactors.find(OdRxEventReactorPtr(reactor), index))
    m_pData->m_reactors.append(OdRxEventReactorPtr(reactor));
}

// May be called from inside a handler, even by a reactor removing itself: the walk's snapshot
// keeps the reactor alive until the walk ends. Outside a walk, the reactor may be destroyed here
// if the list held the last reference. An unknown reactor changes nothing.
void OdRxEventImpl::removeReactor(OdRxEventReactor* reactor) {
  const OdMutexAutoLock<OdMutex> held(m_pData->m_lock);
  OdUInt32 index = 0;
  if (m_pData->m_reactors.find(OdRxEventReactorPtr(reactor), index))
    m_pData->m_reactors.removeAt(index);
}

// The lock is released on return, so with other threads at work the count may already be out of
// date when the caller reads it.
OdUInt32 OdRxEventImpl::numReactors() const {
  const OdMutexAutoLock<OdMutex> held(m_pData->m_lock);
  return m_pData->m_reactors.length();
}

// One fan-out per notification of OdRxEventReactor.
#define OD_EVENT_FIRE(Fire, Params, Call)                                                          \
  void OdRxEventImpl::Fire Params {                                                                \
    deliver(m_pData->m_reactors, m_pData->m_lock, [&](OdRxEventReactor* reactor) { Call; });       \
  }
// One per notification of OdEditorReactor.
#define OD_EDITOR_FIRE(Fire, Params, Call)                                                         \
  void OdRxEventImpl::Fire Params {                                                                \
    deliverToEditors(m_pData->m_reactors, m_pData->m_lock,                                         \
                     [&](OdEditorReactor* reactor) { Call; });                                     \
  }

// clang-format off
OD_EVENT_FIRE(fireDwgFileRead, (OdDbDatabase* database, const OdString& fileName),
              reactor->onDwgFileRead(database, fileName))
OD_EVENT_FIRE(fireFileReadComplete, (OdDbDatabase* database), reactor->onFileReadComplete(database))
OD_EVENT_FIRE(fireDatabaseCreated, (OdDbDatabase* database), reactor->onDatabaseCreated(database))
OD_EVENT_FIRE(fireDatabaseWillBeDestroyed, (OdDbDatabase* database),
              reactor->onDatabaseDestroying(database))
OD_EVENT_FIRE(fireSaveBegin, (OdDbDatabase* database, const OdString& intendedName),
              reactor->onSaveBegin(database, intendedName))
OD_EVENT_FIRE(fireSaveEnd, (OdDbDatabase* database, const OdString& fileName),
              reactor->onSaveEnd(database, fileName))
OD_EVENT_FIRE(fireSaveAbort, (OdDbDatabase* database), reactor->onSaveAbort(database))
OD_EVENT_FIRE(fireDxfInBegin, (OdDbDatabase* database), reactor->onDxfInBegin(database))
OD_EVENT_FIRE(fireDxfInAbort, (OdDbDatabase* database), reactor->onDxfInAbort(database))
OD_EVENT_FIRE(fireDxfInEnd, (OdDbDatabase* database), reactor->onDxfInEnd(database))
OD_EVENT_FIRE(fireDxfOutBegin, (OdDbDatabase* database), reactor->onDxfOutBegin(database))
OD_EVENT_FIRE(fireDxfOutAbort, (OdDbDatabase* database), reactor->onDxfOutAbort(database))
OD_EVENT_FIRE(fireDxfOutEnd, (OdDbDatabase* database), reactor->onDxfOutEnd(database))
OD_EVENT_FIRE(fireWblockObjectsBegin, (OdDbDatabase* source, OdDbIdMapping& idMap),
              reactor->onWblockObjectsBegin(source, idMap))
OD_EVENT_FIRE(fireDeepCloneBegin, (OdDbDatabase* destination, OdDbIdMapping& idMap),
              reactor->onDeepCloneBegin(destination, idMap))
OD_EVENT_FIRE(fireDeepCloneTranslation, (OdDbIdMapping& idMap),
              reactor->onDeepCloneTranslation(idMap))
OD_EVENT_FIRE(fireDeepCloneAbort, (OdDbIdMapping& idMap), reactor->onDeepCloneAbort(idMap))
OD_EVENT_FIRE(fireDeepCloneEnd, (OdDbIdMapping& idMap), reactor->onDeepCloneEnd(idMap))
OD_EVENT_FIRE(firePartialOpen, (OdDbDatabase* database), reactor->onPartialOpen(database))

OD_EDITOR_FIRE(fireXrefDrawingRead,
               (OdDbDatabase* xrefDatabase, const OdString& fileName, const OdDbObjectId& blockId),
               reactor->xrefDrawingRead(xrefDatabase, fileName, blockId))
OD_EDITOR_FIRE(fireXrefObjectsBringIn, (OdDbDatabase* xrefDatabase, const OdDbObjectId& blockId),
               reactor->xrefObjectsBringIn(xrefDatabase, blockId))
OD_EDITOR_FIRE(fireXrefResolveFailed, (OdUInt32 status), reactor->xrefResolveFailed(status))
OD_EDITOR_FIRE(fireXrefResolveEnd, (OdDbDatabase* xrefDatabase),
               reactor->xrefResolveEnd(xrefDatabase))
OD_EDITOR_FIRE(fireBeforeXrefAttach,
               (OdDbDatabase* host, const OdString& xrefPath, OdDbDatabase* xrefDatabase),
               reactor->beforeXrefAttach(host, xrefPath, xrefDatabase))
OD_EDITOR_FIRE(fireXrefAttachCloned, (OdDbDatabase* host, OdDbDatabase* xrefDatabase),
               reactor->xrefAttachCloned(host, xrefDatabase))
OD_EDITOR_FIRE(fireXrefAttachAborted, (OdDbDatabase* xrefDatabase),
               reactor->xrefAttachAborted(xrefDatabase))
OD_EDITOR_FIRE(fireAfterXrefAttach, (OdDbDatabase* host), reactor->afterXrefAttach(host))
OD_EDITOR_FIRE(fireVariableWillChange, (OdDbDatabase* database, const OdString& name),
               reactor->onSysVarWillChange(database, name))
OD_EDITOR_FIRE(fireVariableChanged, (OdDbDatabase* database, const OdString& name),
               reactor->onSysVarChanged(database, name))
// clang-format on

#undef OD_EVENT_FIRE
#undef OD_EDITOR_FIRE

OdRxObjectPtr OdEditorImpl::pseudoConstructor() {
  return OdRxObjectImpl<OdEditorImpl>::createObject();
}

// Registers base classes before derived ones, with one nested try per step so that a failure
// undoes exactly the steps already done. If OdEditorImpl::rxInit throws, OdRxEventImpl, OdEditor
// and OdRxEvent are unregistered in that order, and the original exception reaches the caller with
// nothing left half registered.
void odrxRegisterEventClasses() {
  OdRxEvent::rxInit();
  try {
    OdEditor::rxInit();
    try {
      OdRxEventImpl::rxInit();
      try {
        OdEditorImpl::rxInit();
      } catch (...) {
        OdRxEventImpl::rxUninit();
        throw;
      }
    } catch (...) {
      OdEditor::rxUninit();
      throw;
    }
  } catch (...) {
    OdRxEvent::rxUninit();
    throw;
  }
}

void odrxUnregisterEventClasses() {
  // The descriptor of the root class shows whether registration took place. Without it the call
  // throws before touching any class.
  if (!OdRxEvent::classDescriptor())
    throw OdError(eNotInitializedYet);
  OdRxEventImpl::rxUninit();
  OdEditorImpl::rxUninit();
  OdEditor::rxUninit();
  OdRxEvent::rxUninit();
}

// The reactor classes are registered separately from the event classes. OdRxEventReactor goes
// first as the parent, and is withdrawn again if OdEditorReactor fails.
void odrxRegisterEventReactorClasses() {
  OdRxEventReactor::rxInit();
  try {
    OdEditorReactor::rxInit();
  } catch (...) {
    OdRxEventReactor::rxUninit();
    throw;
  }
}

void odrxUnregisterEventReactorClasses() {
  // The derived class goes before its parent, the reverse of registration.
  OdEditorReactor::rxUninit();
  OdRxEventReactor::rxUninit();
}

// Makes the one event object, with an empty reactor list, and enters it under both keys. The local
// pointer gives up its reference on return, so from then on the registry entries keep the object
// alive. Until this has run, odrxGetEvent has nothing to return.
void odrxCreateEventObject() {
  const OdEditorImplPtr editor = OdEditorImpl::createObject();
  OdRxDictionaryPtr registry = odrxGetSystemRegistry();
  registry->putByKey(OdString(kEditorKey), editor.get());
  registry->putByKey(OdString(kEventKey), editor.get());
}

// Both entries must go, since each refers to the object. It is destroyed, releasing its reactors,
// only once no caller still holds a pointer obtained from odrxGetEvent or odrxGetEventImpl.
void odrxRemoveEventObject() {
  OdRxDictionaryPtr registry = odrxGetSystemRegistry();
  registry->removeByKey(OdString(kEditorKey));
  registry->removeByKey(OdString(kEventKey));
}
