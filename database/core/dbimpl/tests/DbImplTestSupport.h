#pragma once
// Test support of the database implementation: the run time with the classes a database needs,
// a small object class whose whole state (two values) full undo records carry, a counting
// transaction reactor and an error-code helper.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbObjectContextManager.h"
#include "database/core/dbimpl/OdDbTransactionReactor.h"
#include "database/core/dbimpl/OdDbUndoFiler.h"
#include "database/core/objects/OdDbDatabaseReactor.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/testsupport/OdTestResult.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

#include "runtime/testsupport/TestSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace dbimpl_test {

class StateObjectImpl : public OdDbObjectImpl {
public:
  OdInt32 m_value = 0;
  OdString m_text;
};

// A database object with two values, filed after the object base's fields. While
// `failRestore` is set, reading its fields back fails with 83, as a damaged record would.
class StateObject : public OdDbObject {
  OD_RX_DECLARE_CLASS(StateObject);

public:
  StateObject() : OdDbObject(new StateObjectImpl) {}
  static OdSmartPtr<StateObject> create() {
    return OdSmartPtr<StateObject>(new StateObject, kOdRxObjAttach);
  }
  static OdRxObjectPtr pseudoConstructor() { return create(); }

  OdInt32 value() const { return data()->m_value; }
  OdString text() const { return data()->m_text; }
  void setValue(OdInt32 value) {
    requireOpenForWrite();
    data()->m_value = value;
  }
  void setText(const OdString& text) {
    requireOpenForWrite();
    data()->m_text = text;
  }
  StateObjectImpl* data() const { return static_cast<StateObjectImpl*>(m_pImpl); }

  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;

  static inline bool failRestore = false;
};

// Makes StateObject restores fail for the life of the scope.
struct FailingRestore {
  FailingRestore() { StateObject::failRestore = true; }
  ~FailingRestore() { StateObject::failRestore = false; }
  FailingRestore(const FailingRestore&) = delete;
  FailingRestore& operator=(const FailingRestore&) = delete;
};

using StateObjectPtr = OdSmartPtr<StateObject>;

// The run time with the object base, the database classes and the test class registered.
class DbImplScope {
public:
  DbImplScope();
  ~DbImplScope();
  DbImplScope(const DbImplScope&) = delete;
  DbImplScope& operator=(const DbImplScope&) = delete;

  static OdDbDatabasePtr newDatabase() { return OdDbDatabasePtr(new OdDbDatabase, kOdRxObjAttach); }

private:
  OdTestStartedRuntime m_runtime;
};

// Writes "<name>.<notification>" lines into a shared log; an optional action runs in each.
class LoggingTransactionReactor : public OdDbTransactionReactor {
public:
  LoggingTransactionReactor(std::vector<std::string>& log, std::string name)
      : m_log(log), m_name(std::move(name)) {}

  std::function<void(const char*)> m_action;

  void aboutToStart(OdDbDatabase*) override { record("aboutToStart"); }
  void started(OdDbDatabase*) override { record("started"); }
  void aboutToEnd(OdDbDatabase*) override { record("aboutToEnd"); }
  void ended(OdDbDatabase*) override { record("ended"); }
  void aboutToAbort(OdDbDatabase*) override { record("aboutToAbort"); }
  void aborted(OdDbDatabase*) override { record("aborted"); }
  void outermostEnding(OdDbDatabase*) override { record("outermostEnding"); }

private:
  void record(const char* what) {
    m_log.push_back(m_name + "." + what);
    if (m_action)
      m_action(what);
  }

  std::vector<std::string>& m_log;
  std::string m_name;
};

template <class T, class... Args>
OdSmartPtr<T> makeCounted(Args&&... args) {
  return OdRxObjectImpl<T>::createObject(std::forward<Args>(args)...);
}

// Adds a new StateObject with the value to the database and closes it; returns its id.
OdDbObjectId addStateObject(OdDbDatabase* database, OdInt32 value);

} // namespace dbimpl_test
