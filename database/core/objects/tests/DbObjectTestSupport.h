/*
 * Lets a test drive database objects and read back, as plain strings, which notifications arrived
 * and in what order. The test object logs what it hears as a persistent reactor, the transient
 * reactor logs in the same "name.event" form, and the database reactor uses the fixed prefix "D.",
 * so one vector shows the order across the three. The vector belongs to the test and is held by
 * pointer or reference, so it must outlive whatever writes to it. The scope class has to be alive
 * before a database is made.
 */
#pragma once
// Test support of the object base: a small concrete object class with an implementation of its
// own, a scope that brings up the run time with the classes a database needs, and reactors that
// record what they are told into one shared log.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbObjectContextManager.h"
#include "database/core/objects/OdDbDatabaseReactor.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbObjectReactor.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/testsupport/OdTestDbClasses.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/text/OdString.h"

#include "runtime/testsupport/TestSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace dbobjects_test {

class TestObjectImpl : public OdDbObjectImpl {
public:
  int m_value = 0;
  bool m_graphical = false; // entity-like: modifications flag the graphics too
  // Null unless a test sets it; this class does not delete it.
  OdDbContextDataManager* m_pContextManager = nullptr; // as annotative objects keep one

  OdDbContextDataManager* contextDataManager() override { return m_pContextManager; }

  // The base runs first, then the graphics flag gets the same value, so on a graphical object both
  // marks are set and cleared together.
  void setModified(bool modified) override {
    OdDbObjectImpl::setModified(modified);
    if (m_graphical)
      setFlags(kModifiedGraphics, modified);
  }
};

// A concrete database object; persistent notifications go to an optional log.
class TestObject : public OdDbObject {
  OD_RX_DECLARE_CLASS(TestObject);

public:
  // The base receives a TestObjectImpl, which is what makes the static casts in the accessors
  // below valid.
  TestObject() : OdDbObject(new TestObjectImpl) {}
  static OdSmartPtr<TestObject> create(bool graphical = false) {
    // The smart pointer takes over the reference the new object starts with instead of adding one,
    // so the object goes away with its last pointer.
    OdSmartPtr<TestObject> object(new TestObject, kOdRxObjAttach);
    static_cast<TestObjectImpl*>(OdDbObjectImpl::getImpl(object))->m_graphical = graphical;
    return object;
  }

  int value() const { return static_cast<TestObjectImpl*>(requireOpenForRead())->m_value; }
  // The gate comes before the assignment, so notifications and undo records it triggers still meet
  // the old value. When it throws, the value stays unchanged.
  void setValue(int value) {
    requireOpenForWrite();
    static_cast<TestObjectImpl*>(m_pImpl)->m_value = value;
  }
  // Bypasses the read and write gates, so a test can look at flags and levels without causing a
  // notification.
  OdDbObjectImpl* impl() const { return m_pImpl; }

  // Null means the object stays silent; tests set it on the one object that acts as persistent
  // reactor.
  std::vector<std::string>* m_pLog = nullptr;
  std::string m_name = "P";
  // Handed back by handleErase for erasing and unerasing alike; a test sets another code to make
  // the hook report a failure.
  OdResult m_eraseHook = eOk;

  OdResult handleErase(bool) override { return m_eraseHook; }
  void onOpenedForModify(const OdDbObject*) override { log("openedForModify"); }
  void onModified(const OdDbObject*) override { log("modified"); }
  void onModifiedGraphics(const OdDbObject*) override { log("modifiedGraphics"); }
  void onModifiedXData(const OdDbObject*) override { log("modifiedXData"); }
  void onErased(const OdDbObject*, bool erasing) override {
    log(erasing ? "erased(1)" : "erased(0)");
  }
  void onObjectClosed(const OdDbObjectId&) override { log("objectClosed"); }
  void onGoodbye(const OdDbObject*) override { log("goodbye"); }
  // Reached as the owner, opened for write.
  void onSubObjectModified(const OdDbObject*) override {
    // Writes directly instead of through log(), whose check expects the object to be open for
    // notification.
    if (m_pLog)
      m_pLog->push_back(m_name + ".subObjectModified");
  }

private:
  // With a log set, this also checks that the object is open for notification at the moment it is
  // called; without one, neither the check nor the line happens.
  void log(const char* what) {
    if (m_pLog) {
      EXPECT_TRUE(impl()->hasFlag(OdDbObjectImpl::kOpenForNotify));
      m_pLog->push_back(m_name + "." + what);
    }
  }
};

using TestObjectPtr = OdSmartPtr<TestObject>;

// The run time with the object base, the context-manager class a database needs and the test
// class registered.
class DbObjectsScope {
public:
  // The members are built before this body runs, so the run time and the database classes exist
  // when the test class registers.
  DbObjectsScope() { TestObject::rxInit(); }
  // Unregisters the test class while both members are still alive; they are destroyed after this
  // body.
  ~DbObjectsScope() { TestObject::rxUninit(); }
  // A copy would unregister the test class a second time when destroyed.
  DbObjectsScope(const DbObjectsScope&) = delete;
  DbObjectsScope& operator=(const DbObjectsScope&) = delete;

  static OdDbDatabasePtr newDatabase() { return OdDbDatabasePtr(new OdDbDatabase, kOdRxObjAttach); }

private:
  // Declaration order matters: the run time is built first and destroyed last, around the classes
  // registered in it.
  OdTestStartedRuntime m_runtime;
  OdTestDatabaseClassesScope m_classes;
};

// A transient reactor writing "<name>.<notification>" lines; an optional action runs inside
// each notification.
class RecordingReactor : public OdDbObjectReactor {
public:
  RecordingReactor(std::vector<std::string>& log, std::string name)
      : m_log(log), m_name(std::move(name)) {}

  // Empty by default, in which case notifications are just logged. It receives the text without
  // the name prefix, such as "erased(1)".
  std::function<void(const char*)> m_action;

  void erased(const OdDbObject*, bool erasing) override {
    record(erasing ? "erased(1)" : "erased(0)");
  }
  void goodbye(const OdDbObject*) override { record("goodbye"); }
  void openedForModify(const OdDbObject*) override { record("openedForModify"); }
  void modified(const OdDbObject*) override { record("modified"); }
  void modifiedGraphics(const OdDbObject*) override { record("modifiedGraphics"); }
  void modifyUndone(const OdDbObject*) override { record("modifyUndone"); }
  void modifiedXData(const OdDbObject*) override { record("modifiedXData"); }
  void unappended(const OdDbObject*) override { record("unappended"); }
  void reappended(const OdDbObject*) override { record("reappended"); }
  void objectClosed(const OdDbObjectId&) override { record("objectClosed"); }

private:
  void record(const char* what) {
    // The line goes in before the action runs, so lines caused by the action follow the
    // notification that triggered it.
    m_log.push_back(m_name + "." + what);
    if (m_action)
      m_action(what);
  }

  std::vector<std::string>& m_log;
  std::string m_name;
};

// Records database-level notifications under a fixed prefix, so two of these on one log cannot be
// told apart.
class RecordingDbReactor : public OdDbDatabaseReactor {
public:
  explicit RecordingDbReactor(std::vector<std::string>& log) : m_log(log) {}

  void objectAppended(const OdDbDatabase*, const OdDbObject*) override {
    m_log.push_back("D.objectAppended");
  }
  void objectUnAppended(const OdDbDatabase*, const OdDbObject*) override {
    m_log.push_back("D.objectUnAppended");
  }
  void objectReAppended(const OdDbDatabase*, const OdDbObject*) override {
    m_log.push_back("D.objectReAppended");
  }
  void objectOpenedForModify(const OdDbDatabase*, const OdDbObject*) override {
    m_log.push_back("D.objectOpenedForModify");
  }
  void objectModified(const OdDbDatabase*, const OdDbObject*) override {
    m_log.push_back("D.objectModified");
  }
  void objectErased(const OdDbDatabase*, const OdDbObject*, bool erased) override {
    m_log.push_back(erased ? "D.objectErased(1)" : "D.objectErased(0)");
  }

private:
  std::vector<std::string>& m_log;
};

// Wraps the class in OdRxObjectImpl, which supplies the reference counting, and forwards the
// arguments to its constructor.
template <class T, class... Args>
OdSmartPtr<T> makeCounted(Args&&... args) {
  return OdRxObjectImpl<T>::createObject(std::forward<Args>(args)...);
}

// ASCII text of a string, for comparisons with literals.
inline std::string narrow(const OdString& text) {
  // Code units above 0xFF lose their high bits, so U+6587 would come out as the byte 0x87.
  std::string result;
  for (int i = 0; i < text.length(); ++i)
    result.push_back(static_cast<char>(text.charAt(i)));
  return result;
}

// Gives eOk when the operation returns normally. Exceptions other than OdError pass through and
// fail the test.
inline OdResult codeOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const OdError& error) {
    return error.code();
  }
  return eOk;
}

} // namespace dbobjects_test
