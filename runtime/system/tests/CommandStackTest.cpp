// Command groups, lookup order and flags, execution with reactors, iterators.

#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/OdErrorContext.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/EdCommandStack.h"
#include "runtime/system/EdException.h"
#include "runtime/testsupport/TestSupport.h"
#include "runtime/text/OdString.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// One log shared by the command functions and the recording reactors, so a test can compare the
// order of runs and notifications in a single list.
std::vector<std::string> g_events;

void runNothing(OdEdCommandContext*) {
  g_events.push_back("run");
}

void runCancel(OdEdCommandContext*) {
  throw OdEdCancel();
}

void runFail(OdEdCommandContext*) {
  throw OdError(eInvalidInput);
}

class CommandStack : public ::testing::Test {
protected:
  // The log is global and outlives each test, so it is emptied before every one.
  CommandStack() : m_stack(OdEdCommandStack::createObject()) { g_events.clear(); }

  // Adds a command whose global and local names are the same.
  OdEdCommand* add(const OdChar* group, const OdChar* name, OdInt32 flags = 0,
                   OdEdCommandFunction function = &runNothing) {
    return m_stack->addCommand(group, name, name, flags, function);
  }

  // Declared before m_stack, so it is constructed first and destroyed last: the stack is created
  // and released while it exists.
  OdTestStartedRuntime m_runtime;
  OdEdCommandStackPtr m_stack;
};

OdString groupOf(const OdEdCommandPtr& command) {
  return command.isNull() ? OdString(u"<none>") : command->groupName();
}

// The fixture's own stack is a different object from the registered one, so the commands added by
// the other tests do not land in the system registry.
TEST_F(CommandStack, RegisteredStackIsInTheSystemRegistry) {
  const OdEdCommandStackPtr stack = odedRegCmds();
  ASSERT_FALSE(stack.isNull());
  EXPECT_EQ(stack->getRxClass(), OdEdCommandStack::classDescriptor());
  EXPECT_NE(stack.get(), m_stack.get());
}

// The first row clashes by its global name only, the second by its local name only, both in
// another letter case. Each must fail alone, and the lookups after it show that the first command
// is untouched.
TEST_F(CommandStack, DuplicateNamesFailAndKeepTheFirst) {
  OdEdCommand* first = m_stack->addCommand(u"G", u"line", u"linie", 0, &runNothing);
  struct Row {
    const OdChar* global;
    const OdChar* local;
  };
  const Row rows[] = {{u"LINE", u"other"}, {u"other", u"LINIE"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(odTestPrintable(row.global));
    try {
      m_stack->addCommand(u"G", row.global, row.local, 0, &runNothing);
      ADD_FAILURE() << "a duplicate name was accepted";
    } catch (const OdError& error) {
      EXPECT_EQ(error.code(), eDuplicateKey);
    }
    EXPECT_EQ(m_stack->lookupCmd(u"line").get(), first);
    EXPECT_EQ(m_stack->lookupCmd(u"linie", OdEdCommandStack::kLocalNames).get(), first);
    // In the second row "other" is the global name of the refused command, so an entry left behind
    // by a half-done addition would be found here.
    EXPECT_TRUE(m_stack->lookupCmd(u"other").isNull());
  }
}

// The group name is matched exactly: "tools" finds neither the command nor the group that was
// added as "Tools".
TEST_F(CommandStack, CommandNamesIgnoreCaseGroupNamesDoNot) {
  OdEdCommand* line = add(u"Tools", u"line");
  EXPECT_EQ(m_stack->lookupCmd(u"LINE").get(), line);
  EXPECT_EQ(m_stack->lookupCmd(u"Line", OdEdCommandStack::kGlobalNames, u"Tools").get(), line);
  EXPECT_TRUE(m_stack->lookupCmd(u"line", OdEdCommandStack::kGlobalNames, u"tools").isNull());
  EXPECT_EQ(m_stack->popGroupToTop(u"tools"), eKeyNotFound);
}

// B is the later group, so its X hides the X of A until A is moved to the top.
TEST_F(CommandStack, MostRecentGroupWinsUntilAnotherIsPopped) {
  add(u"A", u"X");
  add(u"B", u"X");
  EXPECT_EQ(groupOf(m_stack->lookupCmd(u"x")), OdString(u"B"));
  EXPECT_EQ(m_stack->popGroupToTop(u"A"), eOk);
  EXPECT_EQ(groupOf(m_stack->lookupCmd(u"x")), OdString(u"A"));
}

// New is the more recent group, but its X is deferred and gives way to the plain X in Old. Y has
// no other candidate, so the deferred one is taken.
TEST_F(CommandStack, DeferredCommandIsTakenOnlyWhenAlone) {
  add(u"Old", u"X");
  add(u"New", u"X", OdEdCommand::kDeferred);
  add(u"New", u"Y", OdEdCommand::kDeferred);
  EXPECT_EQ(groupOf(m_stack->lookupCmd(u"X")), OdString(u"Old"));
  EXPECT_EQ(groupOf(m_stack->lookupCmd(u"Y")), OdString(u"New"));
}

// Each name is found only under the flag of its own kind, and flags of 0 search neither. An
// excluded command is still found unless kSkipExcluded is given as well.
TEST_F(CommandStack, LookupFlagsChooseNamesAndExclusion) {
  OdEdCommand* plain = m_stack->addCommand(u"G", u"circle", u"kreis", 0, &runNothing);
  OdEdCommand* excluded = add(u"G", u"hidden", OdEdCommand::kExcluded);
  struct Row {
    const OdChar* name;
    OdInt32 flags;
    OdEdCommand* expected;
  };
  const Row rows[] = {
      {u"circle", OdEdCommandStack::kGlobalNames, plain},
      {u"circle", OdEdCommandStack::kLocalNames, nullptr},
      {u"kreis", OdEdCommandStack::kLocalNames, plain},
      {u"kreis", OdEdCommandStack::kGlobalNames, nullptr},
      {u"kreis", 0, nullptr},
      {u"hidden", OdEdCommandStack::kGlobalNames, excluded},
      {u"hidden", OdEdCommandStack::kGlobalNames | OdEdCommandStack::kSkipExcluded, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(odTestPrintable(row.name) + " flags " + std::to_string(row.flags));
    EXPECT_EQ(m_stack->lookupCmd(row.name, row.flags).get(), row.expected);
  }

  // The change is made on the command object itself, and the stack sees it at the next lookup
  // without a new registration.
  excluded->setExcluded(false);
  EXPECT_EQ(
      m_stack
          ->lookupCmd(u"hidden", OdEdCommandStack::kGlobalNames | OdEdCommandStack::kSkipExcluded)
          .get(),
      excluded);
}

// Removes one command by group and name and the other by pointer. popGroupToTop serves as the
// probe for the group: eOk while a command is left, eKeyNotFound once the last is gone.
TEST_F(CommandStack, RemovingTheLastCommandRemovesTheGroup) {
  add(u"G", u"one");
  add(u"G", u"two");
  m_stack->removeCmd(u"G", u"ONE");
  EXPECT_TRUE(m_stack->lookupCmd(u"one").isNull());
  EXPECT_EQ(m_stack->popGroupToTop(u"G"), eOk);

  m_stack->removeCmd(m_stack->lookupCmd(u"two").get());
  EXPECT_EQ(m_stack->popGroupToTop(u"G"), eKeyNotFound);

  // G has vanished by now and must fail just like a group that never existed.
  for (const OdChar* group : {u"G", u"Unknown"}) {
    SCOPED_TRACE(odTestPrintable(group));
    try {
      m_stack->removeCmd(group, u"two");
      ADD_FAILURE() << "removing an unknown command succeeded";
    } catch (const OdError& error) {
      EXPECT_EQ(error.code(), eInvalidInput);
    }
  }
}

TEST_F(CommandStack, IteratorsWalkCommandsAndGroups) {
  add(u"A", u"a1");
  add(u"B", u"b1");
  add(u"B", u"b2");
  add(u"C", u"c1");

  // A set, because the test does not depend on the order in which the commands are visited.
  std::set<std::string> commands;
  for (OdRxIteratorPtr it = m_stack->newCmdIterator(); !it->isDone(); it->advance())
    commands.insert(odTestPrintable(OdEdCommand::cast(it->object().get())->globalName()));
  EXPECT_EQ(commands, (std::set<std::string>{"a1", "b1", "b2", "c1"}));

  // Groups from the most recent; each object is the group's dictionary of commands.
  std::vector<OdUInt32> sizes;
  for (OdRxIteratorPtr it = m_stack->newGroupIterator(); !it->isDone(); it->advance())
    sizes.push_back(OdRxDictionary::cast(it->object().get())->entryCount());
  EXPECT_EQ(sizes, (std::vector<OdUInt32>{1, 2, 1}));

  // The iterator stands on the first command as soon as it is created. The group name is matched
  // by case here too, so "b" is an unknown key.
  OdRxIteratorPtr inGroup = m_stack->newGroupCmdIterator(u"B");
  EXPECT_EQ(OdEdCommand::cast(inGroup->object().get())->globalName(), OdString(u"b1"));
  try {
    m_stack->newGroupCmdIterator(u"b");
    ADD_FAILURE() << "an unknown group gave an iterator";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidKey);
  }
}

// Records every notification with the command's global name.
class RecordingReactor : public OdEdCommandStackReactor {
public:
  void commandAdded(OdEdCommand* command) override { log("added", command); }
  void commandWillBeRemoved(OdEdCommand* command) override { log("willBeRemoved", command); }
  void commandWillStart(OdEdCommand* command, OdEdCommandContext*) override {
    log("willStart", command);
  }
  void commandEnded(OdEdCommand* command, OdEdCommandContext*) override { log("ended", command); }
  void commandCancelled(OdEdCommand* command, OdEdCommandContext*) override {
    log("cancelled", command);
  }
  // The event is logged before the throw, so it appears in the list even when the reactor itself
  // fails.
  void commandFailed(OdEdCommand* command, OdEdCommandContext*) override {
    log("failed", command);
    if (m_failWith != eOk)
      throw OdError(m_failWith);
  }
  // Offers nothing while m_offer is null, which is its initial state.
  OdEdCommandPtr unknownCommand(const OdString& name, OdEdCommandContext*) override {
    g_events.push_back("unknown " + odTestPrintable(name));
    return m_offer;
  }

  OdResult m_failWith = eOk;
  OdEdCommandPtr m_offer;

private:
  static void log(const char* what, OdEdCommand* command) {
    g_events.push_back(std::string(what) + " " + odTestPrintable(command->globalName()));
  }
};

using Events = std::vector<std::string>;

// Adding the same reactor twice keeps one entry, so each event below appears once. The command is
// run as "OK" but logged as "ok", because the log takes the global name from the command. Removing
// the group reports the removal of its command.
TEST_F(CommandStack, ReactorsHearAdditionsRemovalsAndRuns) {
  OdStaticRxObject<RecordingReactor> reactor;
  m_stack->addReactor(&reactor);
  m_stack->addReactor(&reactor);
  ASSERT_EQ(m_stack->reactors().length(), 1u);

  add(u"G", u"ok");
  m_stack->executeCommand(u"OK", nullptr);
  m_stack->removeGroup(u"G");
  EXPECT_EQ(g_events, (Events{"added ok", "willStart ok", "run", "ended ok", "willBeRemoved ok"}));

  // The reactor is a local while the stack belongs to the fixture and outlives it, so it has to be
  // taken off before the test body ends.
  m_stack->removeReactor(&reactor);
  EXPECT_TRUE(m_stack->reactors().isEmpty());
}

// A cancel is reported as cancelled and any other error as failed, and both still reach the
// caller. A command without a function also gets its willStart before it fails. None of the three
// is reported as ended.
TEST_F(CommandStack, CommandErrorsReachReactorsAndCaller) {
  OdStaticRxObject<RecordingReactor> reactor;
  m_stack->addReactor(&reactor);
  add(u"G", u"cancel", 0, &runCancel);
  add(u"G", u"fail", 0, &runFail);
  add(u"G", u"empty", 0, nullptr);
  // Drops the three "added" events, which are not the subject here.
  g_events.clear();

  EXPECT_THROW(m_stack->executeCommand(u"cancel", nullptr), OdEdCancel);
  try {
    m_stack->executeCommand(u"fail", nullptr);
    ADD_FAILURE() << "the failure did not reach the caller";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidInput);
  }
  try {
    m_stack->executeCommand(u"empty", nullptr);
    ADD_FAILURE() << "a command without function ran";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eNotApplicable);
  }
  EXPECT_EQ(g_events, (Events{"willStart cancel", "cancelled cancel", "willStart fail",
                              "failed fail", "willStart empty", "failed empty"}));
  m_stack->removeReactor(&reactor);
}

// The reactor throws eKeyNotFound while it is told of eInvalidInput. The caller gets the reactor's
// error, with the command's own error kept as the previous one and both texts in the description.
TEST_F(CommandStack, ReactorErrorDuringFailureChainsTheCommandError) {
  OdStaticRxObject<RecordingReactor> reactor;
  reactor.m_failWith = eKeyNotFound;
  m_stack->addReactor(&reactor);
  add(u"G", u"fail", 0, &runFail);
  try {
    m_stack->executeCommand(u"fail", nullptr);
    ADD_FAILURE() << "no error reached the caller";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eKeyNotFound);
    ASSERT_NE(error.context()->getPreviousError(), nullptr);
    EXPECT_EQ(error.context()->getPreviousError()->code(), eInvalidInput);
    EXPECT_EQ(error.description(), OdString(u"Key not found\n Previous error: Invalid input"));
  }
  m_stack->removeReactor(&reactor);
}

TEST_F(CommandStack, UnknownCommandIsOfferedByAReactorOrIgnored) {
  // Without a reactor to ask, an unknown name is ignored without an error.
  m_stack->executeCommand(u"nothing", nullptr);
  EXPECT_TRUE(g_events.empty());

  OdStaticRxObject<RecordingReactor> reactor;
  // The pointer is taken before the command is removed from the stack, so the reactor still holds
  // it afterwards. The stack then has no such command, and what runs can only come from the offer.
  reactor.m_offer = OdEdCommandPtr(add(u"Hidden", u"offered"));
  m_stack->removeCmd(u"Hidden", u"offered");
  m_stack->addReactor(&reactor);
  m_stack->executeCommand(u"nothing", nullptr);
  EXPECT_EQ(g_events, (Events{"unknown nothing", "willStart offered", "run", "ended offered"}));
  m_stack->removeReactor(&reactor);
}

// The remover comes first in the list and takes the victim off while the addition is still being
// reported. Both would log the same text, so a second "added c" would mean that the victim was
// still called.
TEST_F(CommandStack, ReactorRemovedDuringANotificationIsNotCalled) {
  struct Remover : RecordingReactor {
    OdEdCommandStack* m_stack = nullptr;
    OdEdCommandStackReactor* m_victim = nullptr;
    void commandAdded(OdEdCommand* command) override {
      RecordingReactor::commandAdded(command);
      m_stack->removeReactor(m_victim);
    }
  };
  OdStaticRxObject<Remover> remover;
  OdStaticRxObject<RecordingReactor> victim;
  remover.m_stack = m_stack.get();
  remover.m_victim = &victim;
  m_stack->addReactor(&remover);
  m_stack->addReactor(&victim);
  add(u"G", u"c");
  EXPECT_EQ(g_events, Events{"added c"});
  m_stack->removeReactor(&remover);
}

} // namespace
