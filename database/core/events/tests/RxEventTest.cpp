/*
 * Drives the event object through its fire methods with reactors that write down what reaches
 * them, then compares the written log with the exact list expected. EventScope builds the run
 * time, the classes and the registered object in the order they depend on each other, and takes
 * them down in reverse. Reactors made by makeReactor share one Log of the test, so the log also
 * shows the order in which reactors were called. The later tests fire every notification in one
 * fixed sequence to prove that each fire method ends in its own reactor method.
 */
#include "database/core/OdDbObjectId.h"
#include "database/core/events/OdRxEventImpl.h"
#include "database/core/objects/OdDbIdMapping.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/RxInit.h"
#include "runtime/text/OdString.h"

#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The run time with the event classes and one event object registered as "OdRxEvent" and
// "OdEditor".
class EventScope {
public:
  // Classes come first because the event object is created through its class. The lookup is last:
  // before odrxCreateEventObject there is nothing registered for it to find.
  EventScope() {
    odrxRegisterEventClasses();
    odrxRegisterEventReactorClasses();
    odrxCreateEventObject();
    m_event = odrxGetEventImpl();
  }
  // The registry entry and the scope's own reference both go before the classes are unregistered.
  // Left to member destruction, m_event would let go only after this body, when the event classes
  // were already gone.
  ~EventScope() {
    odrxRemoveEventObject();
    m_event.release();
    odrxUnregisterEventReactorClasses();
    odrxUnregisterEventClasses();
  }
  EventScope(const EventScope&) = delete;
  EventScope& operator=(const EventScope&) = delete;

  // Borrowed pointer, good only while the scope lives; the scope keeps the counted reference.
  OdRxEventImpl* event() const { return m_event.get(); }

private:
  // Declared before m_event, so the run time is up before the constructor body registers anything
  // and is the last member destroyed.
  OdTestStartedRuntime m_runtime;
  OdRxEventImplPtr m_event;
};

using Log = std::vector<std::string>;

// The base is a parameter so that the same two overrides serve a plain reactor and an editor
// reactor, and a test can tell them apart by behaviour alone.
template <class Base>
class Recording : public Base {
public:
  // Not owned, and must be set before the first notification, since record() writes through it
  // without a check; makeReactor sets it.
  Log* m_pLog = nullptr;
  std::string m_name;
  // Runs inside the delivery, after the entry is logged. Empty means that the reactor only
  // records.
  std::function<void()> m_action;

  void onDatabaseCreated(OdDbDatabase*) override { record("created"); }
  void onDatabaseDestroying(OdDbDatabase*) override { record("destroying"); }

protected:
  // The entry is written before the action runs, so a reactor whose action throws or changes the
  // list still shows that it was called: name "first" and "created" give "first.created".
  void record(const std::string& what) {
    m_pLog->push_back(m_name + "." + what);
    if (m_action)
      m_action();
  }
};

class RecordingEventReactor : public Recording<OdRxEventReactor> {};

// Adds the two variable notices, which exist for editor reactors only. Their entries carry the
// variable's name, as in "editor.changed ANGBASE".
class RecordingEditorReactor : public Recording<OdEditorReactor> {
public:
  void onSysVarWillChange(OdDbDatabase*, const OdString& name) override {
    record(std::string("willChange ") + name.ansiChars());
  }
  void onSysVarChanged(OdDbDatabase*, const OdString& name) override {
    record(std::string("changed ") + name.ansiChars());
  }
};

// The log must outlive every delivery to the reactor, because only its address is kept. The
// returned pointer holds the one reference the reactor starts with.
template <class T>
OdSmartPtr<T> makeReactor(Log& log, const char* name) {
  OdSmartPtr<T> reactor = OdRxObjectImpl<T>::createObject();
  reactor->m_pLog = &log;
  reactor->m_name = name;
  return reactor;
}

TEST(RxEvent, RegisteredEventObjectIsFoundByName) {
  const EventScope scope;
  EXPECT_EQ(odrxGetEvent().get(), scope.event());
  EXPECT_EQ(odrxGetEventImpl().get(), scope.event());
}

// Goes without EventScope on purpose: the OdRxEvent class is registered, but no object is entered
// under either name, so both lookups must come back null instead of throwing.
TEST(RxEvent, NoEventObjectGivesNull) {
  const OdTestStartedRuntime runtime;
  OdRxEvent::rxInit();
  EXPECT_TRUE(odrxGetEvent().isNull());
  EXPECT_TRUE(odrxGetEventImpl().isNull());
  OdRxEvent::rxUninit();
}

// Follows the count: 1 from the local pointer, 2 after the first addReactor, still 2 after the
// second, and 1 again after a single removeReactor. A second list entry would show as a count of 3
// and as a doubled "a.created".
TEST(RxEvent, ReactorIsListedOnceAndHeldCounted) {
  const EventScope scope;
  Log log;
  const auto reactor = makeReactor<RecordingEventReactor>(log, "a");
  scope.event()->addReactor(reactor.get());
  scope.event()->addReactor(reactor.get());
  EXPECT_EQ(reactor->getReferenceCount(), 2);
  scope.event()->fireDatabaseCreated(nullptr);
  EXPECT_EQ(log, (Log{"a.created"}));
  scope.event()->removeReactor(reactor.get());
  EXPECT_EQ(reactor->getReferenceCount(), 1);
  // The log keeps its single entry, which shows that a removed reactor is no longer called.
  scope.event()->fireDatabaseWillBeDestroyed(nullptr);
  EXPECT_EQ(log.size(), 1u);
  // Removing a reactor that is not listed changes nothing.
  scope.event()->removeReactor(reactor.get());
}

// Both variable notices pass over the plain reactor although it was added first. The database
// notice then reaches both, in the order they were added.
TEST(RxEvent, VariableNoticesReachEditorReactorsOnly) {
  const EventScope scope;
  Log log;
  const auto plain = makeReactor<RecordingEventReactor>(log, "plain");
  const auto editor = makeReactor<RecordingEditorReactor>(log, "editor");
  scope.event()->addReactor(plain.get());
  scope.event()->addReactor(editor.get());
  scope.event()->fireVariableWillChange(nullptr, OdString(u"ANGBASE"));
  scope.event()->fireVariableChanged(nullptr, OdString(u"ANGBASE"));
  scope.event()->fireDatabaseCreated(nullptr);
  EXPECT_EQ(log, (Log{"editor.willChange ANGBASE", "editor.changed ANGBASE", "plain.created",
                      "editor.created"}));
}

// The first delivery walks a snapshot of first and second. When first has run its action, second
// is in the snapshot but no longer registered, and late is registered but not in the snapshot, so
// neither is called. The next delivery starts from the changed list, which holds late alone.
TEST(RxEvent, WalkSkipsRemovedReactorsAndNotThoseAdded) {
  const EventScope scope;
  Log log;
  const auto first = makeReactor<RecordingEventReactor>(log, "first");
  const auto second = makeReactor<RecordingEventReactor>(log, "second");
  const auto late = makeReactor<RecordingEventReactor>(log, "late");
  OdRxEventImpl* event = scope.event();
  // The lock is recursive: a reactor changes the list from inside a delivery.
  first->m_action = [&] {
    // A reactor may remove itself while it is running; the test's own pointer keeps it alive until
    // its action returns.
    event->removeReactor(first.get());
    event->removeReactor(second.get());
    event->addReactor(late.get());
  };
  event->addReactor(first.get());
  event->addReactor(second.get());
  event->fireDatabaseCreated(nullptr);
  EXPECT_EQ(log, (Log{"first.created"}));
  log.clear();
  event->fireDatabaseCreated(nullptr);
  EXPECT_EQ(log, (Log{"late.created"}));
}

// The throwing reactor is logged first, so one entry proves both that it ran and that second was
// never reached.
TEST(RxEvent, ReactorThatThrowsEndsTheWalk) {
  const EventScope scope;
  Log log;
  const auto first = makeReactor<RecordingEventReactor>(log, "first");
  const auto second = makeReactor<RecordingEventReactor>(log, "second");
  first->m_action = [] { throw OdError(eInvalidInput); };
  scope.event()->addReactor(first.get());
  scope.event()->addReactor(second.get());
  EXPECT_THROW(scope.event()->fireDatabaseCreated(nullptr), OdError);
  EXPECT_EQ(log, (Log{"first.created"}));
  // The lock was left on the way out: another delivery runs.
  first->m_action = nullptr;
  // With the action cleared, two entries show that the exception left both reactors registered.
  log.clear();
  scope.event()->fireDatabaseCreated(nullptr);
  EXPECT_EQ(log.size(), 2u);
}

} // namespace

namespace {

// Records every named notification by its name.
class SlotRecorder : public OdEditorReactor {
public:
  Log log;

  // Entries are the method names without arguments, so a plain comparison of strings tells which
  // override ran.
  void onDwgFileRead(OdDbDatabase*, const OdString&) override { log.push_back("onDwgFileRead"); }
  void onFileReadComplete(OdDbDatabase*) override { log.push_back("onFileReadComplete"); }
  void onDatabaseCreated(OdDbDatabase*) override { log.push_back("onDatabaseCreated"); }
  void onDatabaseDestroying(OdDbDatabase*) override { log.push_back("onDatabaseDestroying"); }
  void onSaveBegin(OdDbDatabase*, const OdString&) override { log.push_back("onSaveBegin"); }
  void onSaveEnd(OdDbDatabase*, const OdString&) override { log.push_back("onSaveEnd"); }
  void onSaveAbort(OdDbDatabase*) override { log.push_back("onSaveAbort"); }
  void onDxfInBegin(OdDbDatabase*) override { log.push_back("onDxfInBegin"); }
  void onDxfInAbort(OdDbDatabase*) override { log.push_back("onDxfInAbort"); }
  void onDxfInEnd(OdDbDatabase*) override { log.push_back("onDxfInEnd"); }
  void onDxfOutBegin(OdDbDatabase*) override { log.push_back("onDxfOutBegin"); }
  void onDxfOutAbort(OdDbDatabase*) override { log.push_back("onDxfOutAbort"); }
  void onDxfOutEnd(OdDbDatabase*) override { log.push_back("onDxfOutEnd"); }
  void onWblockObjectsBegin(OdDbDatabase*, OdDbIdMapping&) override {
    log.push_back("onWblockObjectsBegin");
  }
  void onDeepCloneBegin(OdDbDatabase*, OdDbIdMapping&) override {
    log.push_back("onDeepCloneBegin");
  }
  void onDeepCloneTranslation(OdDbIdMapping&) override { log.push_back("onDeepCloneTranslation"); }
  void onDeepCloneAbort(OdDbIdMapping&) override { log.push_back("onDeepCloneAbort"); }
  void onDeepCloneEnd(OdDbIdMapping&) override { log.push_back("onDeepCloneEnd"); }
  void onPartialOpen(OdDbDatabase*) override { log.push_back("onPartialOpen"); }
  void xrefDrawingRead(OdDbDatabase*, const OdString&, const OdDbObjectId&) override {
    log.push_back("xrefDrawingRead");
  }
  void xrefObjectsBringIn(OdDbDatabase*, const OdDbObjectId&) override {
    log.push_back("xrefObjectsBringIn");
  }
  void xrefResolveFailed(OdUInt32) override { log.push_back("xrefResolveFailed"); }
  void xrefResolveEnd(OdDbDatabase*) override { log.push_back("xrefResolveEnd"); }
  void beforeXrefAttach(OdDbDatabase*, const OdString&, OdDbDatabase*) override {
    log.push_back("beforeXrefAttach");
  }
  void xrefAttachCloned(OdDbDatabase*, OdDbDatabase*) override {
    log.push_back("xrefAttachCloned");
  }
  void xrefAttachAborted(OdDbDatabase*) override { log.push_back("xrefAttachAborted"); }
  void afterXrefAttach(OdDbDatabase*) override { log.push_back("afterXrefAttach"); }
  void onSysVarChanged(OdDbDatabase*, const OdString&) override {
    log.push_back("onSysVarChanged");
  }
  void onSysVarWillChange(OdDbDatabase*, const OdString&) override {
    log.push_back("onSysVarWillChange");
  }
};

// Fires every notification once, in the order of the slots.
void fireAll(OdRxEventImpl* event, OdDbIdMapping& idMap) {
  // One name and one default id serve every call, and the databases are null: the recorders ignore
  // their arguments, and only the routing is under test.
  const OdString name(u"X");
  const OdDbObjectId id;
  event->fireDwgFileRead(nullptr, name);
  event->fireFileReadComplete(nullptr);
  event->fireDatabaseCreated(nullptr);
  event->fireDatabaseWillBeDestroyed(nullptr);
  event->fireSaveBegin(nullptr, name);
  event->fireSaveEnd(nullptr, name);
  event->fireSaveAbort(nullptr);
  event->fireDxfInBegin(nullptr);
  event->fireDxfInAbort(nullptr);
  event->fireDxfInEnd(nullptr);
  event->fireDxfOutBegin(nullptr);
  event->fireDxfOutAbort(nullptr);
  event->fireDxfOutEnd(nullptr);
  event->fireWblockObjectsBegin(nullptr, idMap);
  event->fireDeepCloneBegin(nullptr, idMap);
  event->fireDeepCloneTranslation(idMap);
  event->fireDeepCloneAbort(idMap);
  event->fireDeepCloneEnd(idMap);
  event->firePartialOpen(nullptr);
  event->fireXrefDrawingRead(nullptr, name, id);
  event->fireXrefObjectsBringIn(nullptr, id);
  event->fireXrefResolveFailed(1);
  event->fireXrefResolveEnd(nullptr);
  event->fireBeforeXrefAttach(nullptr, name, nullptr);
  event->fireXrefAttachCloned(nullptr, nullptr);
  event->fireXrefAttachAborted(nullptr);
  event->fireAfterXrefAttach(nullptr);
  // Changed is fired before will-change here, the reverse of the order a real variable change has.
  // The expected list follows this sequence, so the two must be edited together.
  event->fireVariableChanged(nullptr, name);
  event->fireVariableWillChange(nullptr, name);
}

// An id mapping that is never asked anything.
class NoIdMapping : public OdDbIdMapping {
public:
  // These bodies exist only so that the class can be instantiated; the mapping is passed by
  // reference and the recorders never call it.
  bool lookup(OdDbIdPair&) const override { return false; }
  void assign(const OdDbIdPair&) override {}
  OdDbDatabase* destinationDatabase() const override { return nullptr; }
  OdDbDatabase* sourceDatabase() const override { return nullptr; }
  OdInt32 cloneContext() const override { return 0; }
  OdInt32 duplicateRecordPolicy() const override { return 1; }
  OdDbObjectId xrefBlockId() const override { return OdDbObjectId(); }
  OdSmartPtr<OdDbDeepCloneFiler> newDeepCloneFiler() override { return {}; }
  OdSmartPtr<OdDbDeepCloneFiler> newWblockCloneFiler() override { return {}; }
  OdRxClass* destinationClass(OdRxClass*) override { return nullptr; }
};

// The 29 firings must give 29 entries in the same order. A fire method wired to the wrong reactor
// method, to none or to two changes the list and fails the comparison.
TEST(RxEvent, EachFiringReachesItsOwnSlot) {
  const EventScope scope;
  const auto reactor = OdRxObjectImpl<SlotRecorder>::createObject();
  scope.event()->addReactor(reactor.get());
  // Lives on the stack and must outlast fireAll, which hands out references to it.
  OdStaticRxObject<NoIdMapping> idMap;
  fireAll(scope.event(), idMap);
  EXPECT_EQ(reactor->log, (Log{"onDwgFileRead",      "onFileReadComplete",
                               "onDatabaseCreated",  "onDatabaseDestroying",
                               "onSaveBegin",        "onSaveEnd",
                               "onSaveAbort",        "onDxfInBegin",
                               "onDxfInAbort",       "onDxfInEnd",
                               "onDxfOutBegin",      "onDxfOutAbort",
                               "onDxfOutEnd",        "onWblockObjectsBegin",
                               "onDeepCloneBegin",   "onDeepCloneTranslation",
                               "onDeepCloneAbort",   "onDeepCloneEnd",
                               "onPartialOpen",      "xrefDrawingRead",
                               "xrefObjectsBringIn", "xrefResolveFailed",
                               "xrefResolveEnd",     "beforeXrefAttach",
                               "xrefAttachCloned",   "xrefAttachAborted",
                               "afterXrefAttach",    "onSysVarChanged",
                               "onSysVarWillChange"}));
}

// Of the 29 firings, 19 go to all reactors, but this reactor overrides just two of those, hence
// two entries. The ten editor firings must pass it by without an error.
TEST(RxEvent, PlainReactorGetsNoEditorNotification) {
  const EventScope scope;
  Log log;
  const auto plain = makeReactor<RecordingEventReactor>(log, "plain");
  scope.event()->addReactor(plain.get());
  OdStaticRxObject<NoIdMapping> idMap;
  // The editor notifications are passed over; the plain ones arrive.
  fireAll(scope.event(), idMap);
  EXPECT_EQ(log, (Log{"plain.created", "plain.destroying"}));
}

TEST(RxEvent, ClassesChainToTheirParentsAndOneObjectServesBothNames) {
  const EventScope scope;
  EXPECT_EQ(OdEditor::classDescriptor()->parentClass(), OdRxEvent::classDescriptor());
  EXPECT_EQ(OdRxEventImpl::classDescriptor()->parentClass(), OdEditor::classDescriptor());
  EXPECT_EQ(OdEditorImpl::classDescriptor()->parentClass(), OdRxEventImpl::classDescriptor());
  EXPECT_EQ(OdEditorReactor::classDescriptor()->parentClass(), OdRxEventReactor::classDescriptor());
  // Looked up by the other name, the registry must give the very same object, not a second one of
  // the same class.
  const OdRxObjectPtr editor = odrxGetSystemRegistry()->getByKey(OdString(u"OdEditor"));
  EXPECT_EQ(editor.get(), odrxGetEvent().get());
  EXPECT_TRUE(OdEditorImpl::cast(editor.get()).get() != nullptr);
  // Registering the classes again is refused and leaves them as they were.
  EXPECT_THROW(odrxRegisterEventClasses(), OdError);
  // Registration stops at OdRxEvent, the first of the four, and its descriptor from the scope's
  // own registration must survive the refusal.
  EXPECT_TRUE(OdRxEvent::classDescriptor() != nullptr);
}

} // namespace
