#include "database/core/events/OdRxEventImpl.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/RxInit.h"
#include "runtime/text/OdString.h"

#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The run time with the event classes and one event object registered as "OdRxEvent".
class EventScope {
public:
  EventScope() {
    OdRxEvent::rxInit();
    OdRxEventImpl::rxInit();
    OdRxEventReactor::rxInit();
    OdEditorReactor::rxInit();
    m_event = OdRxObjectImpl<OdRxEventImpl>::createObject();
    odrxGetSystemRegistry()->putByKey(OdString(u"OdRxEvent"), m_event.get());
  }
  ~EventScope() {
    odrxGetSystemRegistry()->removeByKey(OdString(u"OdRxEvent"));
    m_event.release();
    OdEditorReactor::rxUninit();
    OdRxEventReactor::rxUninit();
    OdRxEventImpl::rxUninit();
    OdRxEvent::rxUninit();
  }
  EventScope(const EventScope&) = delete;
  EventScope& operator=(const EventScope&) = delete;

  OdRxEventImpl* event() const { return m_event.get(); }

private:
  OdTestStartedRuntime m_runtime;
  OdRxEventImplPtr m_event;
};

using Log = std::vector<std::string>;

template <class Base>
class Recording : public Base {
public:
  Log* m_pLog = nullptr;
  std::string m_name;
  std::function<void()> m_action;

  void onDatabaseCreated(OdDbDatabase*) override { record("created"); }
  void onDatabaseDestroying(OdDbDatabase*) override { record("destroying"); }

protected:
  void record(const std::string& what) {
    m_pLog->push_back(m_name + "." + what);
    if (m_action)
      m_action();
  }
};

class RecordingEventReactor : public Recording<OdRxEventReactor> {};

class RecordingEditorReactor : public Recording<OdEditorReactor> {
public:
  void onSysVarWillChange(OdDbDatabase*, const OdString& name) override {
    record(std::string("willChange ") + name.ansiChars());
  }
  void onSysVarChanged(OdDbDatabase*, const OdString& name) override {
    record(std::string("changed ") + name.ansiChars());
  }
};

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

TEST(RxEvent, NoEventObjectGivesNull) {
  const OdTestStartedRuntime runtime;
  OdRxEvent::rxInit();
  EXPECT_TRUE(odrxGetEvent().isNull());
  EXPECT_TRUE(odrxGetEventImpl().isNull());
  OdRxEvent::rxUninit();
}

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
  scope.event()->fireDatabaseWillBeDestroyed(nullptr);
  EXPECT_EQ(log.size(), 1u);
  // Removing a reactor that is not listed changes nothing.
  scope.event()->removeReactor(reactor.get());
}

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

TEST(RxEvent, WalkSkipsRemovedReactorsAndNotThoseAdded) {
  const EventScope scope;
  Log log;
  const auto first = makeReactor<RecordingEventReactor>(log, "first");
  const auto second = makeReactor<RecordingEventReactor>(log, "second");
  const auto late = makeReactor<RecordingEventReactor>(log, "late");
  OdRxEventImpl* event = scope.event();
  // The lock is recursive: a reactor changes the list from inside a delivery.
  first->m_action = [&] {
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
  log.clear();
  scope.event()->fireDatabaseCreated(nullptr);
  EXPECT_EQ(log.size(), 2u);
}

} // namespace
