/*
 * Checks how a database passes variable notices on to its attached reactors. A recording reactor
 * turns each notice into a text line in a log that the test owns, and the tests fire notifiers on
 * the database implementation and compare that log with the expected lines. Because several
 * reactors can share one log, its order also shows the order in which they were called. An action
 * hooked into the will-change notice by name lets a test alter the reactor list, or throw, while a
 * walk is under way.
 */
#include "database/core/dbimpl/tests/DbImplTestSupport.h"

#include "database/core/objects/OdDbDatabaseReactor.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using dbimpl_test::DbImplScope;
using dbimpl_test::makeCounted;
using Log = std::vector<std::string>;

std::string narrowName(const OdString& name) {
  return name.ansiChars();
}

// Records every variable notice as "<reactor>.<operation>" with the variable's name; an action
// may run inside the by-name notices.
class VariableReactor : public OdDbDatabaseReactor {
public:
  // Borrowed from the test and used without a null check, so it must be set before the first
  // notice and the log must outlive the attachment.
  Log* m_pLog = nullptr;
  std::string m_name;
  std::function<void()> m_action;

  void variableWillChange(const OdDbDatabase*, const OdString& name) override {
    record("variableWillChange " + narrowName(name));
    // Runs after the line is recorded, so the log shows this reactor was reached even when the
    // action detaches it or throws.
    if (m_action)
      m_action();
  }
  void variableChanged(const OdDbDatabase*, const OdString& name) override {
    record("variableChanged " + narrowName(name));
  }
// The will-change override goes through the access filter, while the changed override is generated
// for every header variable.
#define ODDB_HEADER_VAR(type, name, initial, kind, access, opcode, check)                          \
  ODDB_HEADER_IF_RW(                                                                               \
      access,                                                                                      \
      void willChange##name(const OdDbDatabase*) override { record("willChange " #name); })        \
  void changed##name(const OdDbDatabase*) override {                                               \
    record("changed " #name);                                                                      \
  }
#include "database/core/dbimpl/OdDbHeaderVars.def"
// Dimension variables have no access column, so both overrides are generated for each of them.
#define ODDB_DIM_VAR(type, name, kind, imperial, metric, dxfCode, opcode, check)                   \
  void willChange##name(const OdDbDatabase*) override {                                            \
    record("willChange " #name);                                                                   \
  }                                                                                                \
  void changed##name(const OdDbDatabase*) override {                                               \
    record("changed " #name);                                                                      \
  }
#include "database/core/symboltables/OdDimVars.def"
  void databaseDestroying(const OdDbDatabase*) override {
    record("databaseDestroying");
  }

private:
  void record(const std::string& what) {
    m_pLog->push_back(m_name + "." + what);
  }
};

// The returned smart pointer is what keeps the reactor alive in these tests. They attach the raw
// pointer and detach it before the smart pointer goes out of scope.
OdSmartPtr<VariableReactor> makeReactor(Log& log, const char* name) {
  OdSmartPtr<VariableReactor> reactor = makeCounted<VariableReactor>();
  reactor->m_pLog = &log;
  reactor->m_name = name;
  return reactor;
}

// Fires both notifiers of each variable and looks at the last log line right after each call, so a
// notifier wired to another variable's operation fails at that variable.
TEST(DatabaseReactor, EachNotifierCallsTheOperationOfItsVariable) {
  const DbImplScope scope;
  const OdDbDatabasePtr database = DbImplScope::newDatabase();
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  Log log;
  const auto reactor = makeReactor(log, "r");
  database->addReactor(reactor.get());
  int notices = 0;
// Variables left out by the access filter add nothing to the count. For a variable ANGBASE the two
// lines would be "r.willChange ANGBASE" and "r.changed ANGBASE".
#define ODDB_HEADER_VAR(type, name, initial, kind, access, opcode, check)                          \
  ODDB_HEADER_IF_RW(                                                                               \
      access, impl->fireWillChange##name(database); EXPECT_EQ(log.back(), "r.willChange " #name);  \
      impl->fireChanged##name(database); EXPECT_EQ(log.back(), "r.changed " #name); notices += 2;)
#include "database/core/dbimpl/OdDbHeaderVars.def"
#define ODDB_DIM_VAR(type, name, kind, imperial, metric, dxfCode, opcode, check)                   \
  impl->fireWillChange##name(database);                                                            \
  EXPECT_EQ(log.back(), "r.willChange " #name);                                                    \
  impl->fireChanged##name(database);                                                               \
  EXPECT_EQ(log.back(), "r.changed " #name);                                                       \
  notices += 2;
#include "database/core/symboltables/OdDimVars.def"
  // 197 header variables and 78 dimension variables have a setter.
  EXPECT_EQ(notices, 2 * (197 + 78));
  // Looking at the last line alone would miss a notifier that logs twice. With 550 notices fired,
  // the log must hold exactly 550 lines.
  EXPECT_EQ(log.size(), static_cast<std::size_t>(notices));
  database->removeReactor(reactor.get());
}

TEST(DatabaseReactor, NoticesByNameCarryTheName) {
  const DbImplScope scope;
  const OdDbDatabasePtr database = DbImplScope::newDatabase();
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  Log log;
  const auto reactor = makeReactor(log, "r");
  database->addReactor(reactor.get());
  // Will-change and changed get different names, so a mix-up of either the name or the operation
  // shows in the log.
  impl->fireVariableWillChange(database, OdString(u"DIMADEC"));
  impl->fireVariableChanged(database, OdString(u"UCS"));
  impl->fireDatabaseDestroying(database);
  EXPECT_EQ(log,
            (Log{"r.variableWillChange DIMADEC", "r.variableChanged UCS", "r.databaseDestroying"}));
  database->removeReactor(reactor.get());
}

struct WalkCase {
  const char* label;
  // What the first reactor does inside its notice, given the three reactors.
  std::function<void(OdDbDatabase*, VariableReactor*, VariableReactor*, VariableReactor*)> action;
  // Expected log of the walk during which the action runs.
  Log first;
  // Expected log of the next walk, which shows the reactor list the action left behind.
  Log second;
};

// Pins down what a change to the reactor list does to a walk already under way. A reactor is
// called if it was attached when the walk began and is attached when its turn comes; one attached
// meanwhile waits for the next walk.
TEST(DatabaseReactor, WalkOverASnapshot) {
  const DbImplScope scope;
  const WalkCase cases[] = {
      {"detaches itself",
       [](OdDbDatabase* db, VariableReactor* a, VariableReactor*, VariableReactor*) {
         // a has already logged when it detaches, and b must still get its turn although the list
         // got shorter beneath the walk.
         db->removeReactor(a);
       },
       {"a.variableWillChange X", "b.variableWillChange X"},
       {"b.variableWillChange X"}},
      {"detaches a later reactor",
       [](OdDbDatabase* db, VariableReactor*, VariableReactor* b, VariableReactor*) {
         // b was attached when the walk began, yet it must not be called once detached, so only a
         // logs in both walks.
         db->removeReactor(b);
       },
       {"a.variableWillChange X"},
       {"a.variableWillChange X"}},
      {"detaches and attaches again a later reactor",
       [](OdDbDatabase* db, VariableReactor*, VariableReactor* b, VariableReactor*) {
         // b is attached again by the time its turn comes, so it is called, and only once.
         db->removeReactor(b);
         db->addReactor(b);
       },
       {"a.variableWillChange X", "b.variableWillChange X"},
       {"a.variableWillChange X", "b.variableWillChange X"}},
      {"attaches a new reactor",
       [](OdDbDatabase* db, VariableReactor*, VariableReactor*, VariableReactor* c) {
         // c joins after the walk has begun, so it stays silent in the first log and comes last in
         // the second.
         db->addReactor(c);
       },
       {"a.variableWillChange X", "b.variableWillChange X"},
       {"a.variableWillChange X", "b.variableWillChange X", "c.variableWillChange X"}},
  };
  for (const WalkCase& walk : cases) {
    SCOPED_TRACE(walk.label);
    // Each case gets its own database and log, so attachments from one case cannot reach the next.
    const OdDbDatabasePtr database = DbImplScope::newDatabase();
    Log log;
    const auto a = makeReactor(log, "a");
    const auto b = makeReactor(log, "b");
    const auto c = makeReactor(log, "c");
    bool once = true;
    // Captures by reference, so the action adds no ownership of the reactors or the database. The
    // flag limits the list change to the first walk, and the second only observes the result.
    a->m_action = [&] {
      if (once)
        walk.action(database, a.get(), b.get(), c.get());
      once = false;
    };
    database->addReactor(a.get());
    database->addReactor(b.get());
    OdDbDatabaseImpl::getImpl(database)->fireVariableWillChange(database, OdString(u"X"));
    EXPECT_EQ(log, walk.first);
    log.clear();
    OdDbDatabaseImpl::getImpl(database)->fireVariableWillChange(database, OdString(u"X"));
    EXPECT_EQ(log, walk.second);
    // The second removal finds nothing attached and must be harmless. So must the first for c,
    // which only the last case attaches.
    for (const auto& reactor : {a, b, c}) {
      database->removeReactor(reactor.get());
      database->removeReactor(reactor.get());
    }
  }
}

// Attachments are not merged: two attachments give two notices, and one removal takes away just
// one of them.
TEST(DatabaseReactor, ReactorAttachedTwiceHearsTwice) {
  const DbImplScope scope;
  // The same counts must hold under both threading modes.
  for (OdInt32 threadingMode : {0, 1}) {
    SCOPED_TRACE(threadingMode);
    const OdDbDatabasePtr database = DbImplScope::newDatabase();
    database->setThreadingMode(threadingMode);
    Log log;
    const auto reactor = makeReactor(log, "r");
    database->addReactor(reactor.get());
    database->addReactor(reactor.get());
    OdDbDatabaseImpl::getImpl(database)->fireChangedANGBASE(database);
    EXPECT_EQ(log.size(), 2u);
    // One attachment remains, so the next notice is logged once instead of twice.
    database->removeReactor(reactor.get());
    log.clear();
    OdDbDatabaseImpl::getImpl(database)->fireChangedANGBASE(database);
    EXPECT_EQ(log, (Log{"r.changed ANGBASE"}));
    database->removeReactor(reactor.get());
    // The mode is put back before the database pointer is released at the end of the loop body.
    database->setThreadingMode(0);
  }
}

// An exception from a reactor reaches the caller of the notifier, and reactors later in the walk
// are not called.
TEST(DatabaseReactor, ReactorThatThrowsEndsTheWalk) {
  const DbImplScope scope;
  const OdDbDatabasePtr database = DbImplScope::newDatabase();
  Log log;
  const auto a = makeReactor(log, "a");
  const auto b = makeReactor(log, "b");
  a->m_action = [] { throw OdError(eInvalidInput); };
  database->addReactor(a.get());
  database->addReactor(b.get());
  EXPECT_THROW(
      OdDbDatabaseImpl::getImpl(database)->fireVariableWillChange(database, OdString(u"X")),
      OdError);
  // a logs before its action throws, so its line is present; b, attached after it, has none.
  EXPECT_EQ(log, (Log{"a.variableWillChange X"}));
  database->removeReactor(a.get());
  database->removeReactor(b.get());
}

} // namespace
