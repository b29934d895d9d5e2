/*
 * Keeps commands in named groups, finds them by name and runs them while reactors listen. Each
 * group files its commands twice, by global and by local name, and the groups themselves stand
 * both in a dictionary by name and in a linked list from the most recent on. Adding and removing
 * must change each of these pairs together, which is why the steps there check first or undo what
 * they did. Lookups walk the list, and a run passes through a start notification, the command
 * itself and one for its outcome. A single re-entrant lock guards groups, list and reactors.
 */
#include "runtime/system/EdCommandStack.h"

#include "runtime/containers/RxDictionaryImpl.h"
#include "runtime/internal/EdCommandStackImpl.h"
#include "runtime/internal/RxReactorList.h"
#include "runtime/objects/OdErrorContext.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/EdException.h"
#include "runtime/system/OdMutex.h"
#include "runtime/system/RxInit.h"
#include "runtime/system/RxModule.h"
#include "runtime/text/OdCaseFold.h"

#include <functional>

namespace {

// Declared ahead because the class definition of OdEdCommandStack below takes it as its creator,
// while its body needs the implementation class near the end.
OdRxObjectPtr newCommandStack();

} // namespace

OD_RX_DEFINE_CLASS(OdEdCommand, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdEdCommandStackReactor, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(GroupHolder, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdEdCommandStack, OdRxObject, newCommandStack)

OdString OdEdCommand::localName() const {
  return globalName();
}

OdRxModule* OdEdCommand::module() const {
  return nullptr;
}

void OdEdCommand::setExcluded(bool) {}

OdInt32 OdEdCommand::flags() const {
  return 0;
}

void OdEdCommandStackReactor::commandAdded(OdEdCommand*) {}
void OdEdCommandStackReactor::commandWillBeRemoved(OdEdCommand*) {}
void OdEdCommandStackReactor::commandWillStart(OdEdCommand*, OdEdCommandContext*) {}
void OdEdCommandStackReactor::commandEnded(OdEdCommand*, OdEdCommandContext*) {}
void OdEdCommandStackReactor::commandCancelled(OdEdCommand*, OdEdCommandContext*) {}
void OdEdCommandStackReactor::commandFailed(OdEdCommand*, OdEdCommandContext*) {}

OdEdCommandPtr OdEdCommandStackReactor::unknownCommand(const OdString&, OdEdCommandContext*) {
  return OdEdCommandPtr();
}

namespace {

// Command names are found without regard to letter case; the dictionaries lock only while the
// engine runs several threads.
using CommandDictionary = OdRxDictionaryImpl<lessnocase<OdString>, OdMutexAux>;
// Group names keep their letter case.
using GroupDictionary = OdRxDictionaryImpl<std::less<OdString>, OdMutexAux>;

// Makes both dictionaries of a group, so global and local names alike ignore letter case: "LINE"
// and "line" are one key.
OdRxDictionaryPtr newCommandDictionary() {
  return OdRxObjectImpl<CommandDictionary, OdRxDictionary>::createObject();
}

} // namespace

// Both dictionaries exist from the start, so the stack uses them without testing for null.
GroupHolder::GroupHolder()
    : m_globalNames(newCommandDictionary()), m_localNames(newCommandDictionary()) {}

GroupHolder::~GroupHolder() = default;

namespace {

// A command that runs a plain function.
class OdEdCommandImpl : public OdEdCommand {
public:
  OdEdCommandImpl(const OdString& groupName, const OdString& globalName, const OdString& localName,
                  OdInt32 flags, OdEdCommandFunction function, OdRxModule* module)
      : m_groupName(groupName), m_globalName(globalName), m_localName(localName), m_flags(flags),
        m_function(function), m_module(module) {}

  OdString groupName() const override { return m_groupName; }
  OdString globalName() const override { return m_globalName; }
  OdString localName() const override { return m_localName; }
  // A null function is accepted when the command is made and refused only when it is run.
  void execute(OdEdCommandContext* context) override {
    if (!m_function)
      odrxThrowNotApplicable();
    m_function(context);
  }
  OdRxModule* module() const override { return m_module; }
  // Touches the one bit and keeps the others: flags 0x800 become 0xA00 when excluded and 0x800
  // again afterwards.
  void setExcluded(bool excluded) override {
    if (excluded)
      m_flags |= kExcluded;
    else
      m_flags &= ~kExcluded;
  }
  OdInt32 flags() const override { return m_flags; }

private:
  OdString m_groupName;
  OdString m_globalName;
  OdString m_localName;
  OdInt32 m_flags;
  OdEdCommandFunction m_function;
  // Not counted: a module outlives the commands it registers.
  OdRxModule* m_module;
};

// The error a reactor threw while hearing of a command's error: its own code and text, with the
// command's error as the previous one.
class ChainedErrorContext : public OdErrorContext {
public:
  ChainedErrorContext(OdErrorContext* own, OdErrorContext* previous)
      : OdErrorContext(previous), m_own(own) {}

  OdString description() const override { return m_own->description(); }
  OdResult code() const override { return m_own->code(); }

private:
  // Counted, so the reactor's context outlives the OdError it came from.
  OdSmartPtr<OdErrorContext> m_own;
};

OdError chainErrors(const OdError& reactorError, const OdError& commandError) {
  return OdError(OdRxObjectImpl<ChainedErrorContext, OdErrorContext>::createObject(
      reactorError.context().get(), commandError.context().get()));
}

class OdEdCommandStackImpl;

// Every command: the groups in name order, in each its commands by global name.
class CommandIterator : public OdRxIterator {
public:
  CommandIterator(OdEdCommandStack* stack, OdRxDictionary* groups)
      : m_stack(stack), m_groups(groups->newIterator(kOdRxDictKeyOrder)) {
    // Skips leading empty groups, so that a new iterator stands on a command or is done.
    settle();
  }

  bool isDone() const override { return m_groups->isDone(); }

  // Steps within the group and, at its end, on to the next group with commands. Groups A with two
  // commands, B with none and C with one give three objects, then false. m_commands needs no null
  // test here, since settle leaves it on a command whenever groups remain.
  bool advance() override {
    if (isDone())
      return false;
    if (!m_commands->advance()) {
      m_commands.release();
      m_groups->advance();
    }
    settle();
    return !isDone();
  }

  OdRxObjectPtr object() const override {
    return isDone() ? OdRxObjectPtr() : m_commands->object();
  }

private:
  // Moves to a command: the current one, else the first of the next group that has one.
  void settle() {
    while (!m_groups->isDone()) {
      // A null m_commands marks a group that has not been opened yet.
      if (!m_commands) {
        const OdSmartPtr<GroupHolder> group = GroupHolder::castChecked(m_groups->object().get());
        m_commands = group->m_globalNames->newIterator(kOdRxDictKeyOrder);
      }
      if (!m_commands->isDone())
        return;
      // Must be released before the next pass: a finished iterator left here would keep the
      // following groups from being opened, and all of them would be skipped.
      m_commands.release();
      m_groups->advance();
    }
  }

  // The groups dictionary is part of the stack.
  OdEdCommandStackPtr m_stack;
  OdRxDictionaryIteratorPtr m_groups;
  OdRxDictionaryIteratorPtr m_commands;
};

// The groups from the most recent; each object is the group's dictionary of global names.
class GroupIterator : public OdRxIterator {
public:
  // A null first group, as in an empty stack, makes an iterator that is done at once.
  GroupIterator(OdEdCommandStack* stack, GroupHolder* first) : m_stack(stack), m_group(first) {}

  bool isDone() const override { return m_group.isNull(); }

  bool advance() override {
    // The position is the group itself, not a copy of the order. If that group is removed
    // meanwhile, m_group keeps it alive, but unlink has cleared its m_next and the walk ends here.
    if (m_group)
      m_group = m_group->m_next;
    return !isDone();
  }

  OdRxObjectPtr object() const override {
    return m_group ? OdRxObjectPtr(m_group->m_globalNames) : OdRxObjectPtr();
  }

private:
  OdEdCommandStackPtr m_stack;
  OdSmartPtr<GroupHolder> m_group;
};

// Between operations a group is in m_groups exactly when it is in the list that starts at
// m_mostRecent. The dictionary keeps the groups alive; m_mostRecent does not count its group, so a
// group leaving the dictionary must be unlinked too.
class OdEdCommandStackImpl : public OdEdCommandStack {
public:
  void addReactor(OdEdCommandStackReactor* reactor) override;
  void removeReactor(OdEdCommandStackReactor* reactor) override;
  OdArray<OdEdCommandStackReactorPtr> reactors() const override;
  OdEdCommand* addCommand(const OdString& groupName, const OdString& globalName,
                          const OdString& localName, OdInt32 commandFlags,
                          OdEdCommandFunction function, OdRxModule* module) override;
  void addCommand(OdEdCommand* command) override;
  OdRxIteratorPtr newGroupCmdIterator(const OdString& groupName) override;
  OdRxIteratorPtr newCmdIterator() override;
  OdRxIteratorPtr newGroupIterator() override;
  OdEdCommandPtr lookupCmd(const OdString& commandName, OdInt32 lookupFlags,
                           const OdString& groupName) override;
  void executeCommand(const OdString& commandName, OdEdCommandContext* context, OdInt32 lookupFlags,
                      const OdString& groupName) override;
  void executeCommand(OdEdCommand* command, OdEdCommandContext* context) override;
  void removeCmd(OdEdCommand* command) override;
  void removeCmd(const OdString& groupName, const OdString& globalName) override;
  void removeGroup(const OdString& groupName) override;
  OdResult popGroupToTop(const OdString& groupName) override;

private:
  // Null for a name without a group; callers test for it. They hold m_lock.
  OdSmartPtr<GroupHolder> findGroup(const OdString& groupName) const {
    return GroupHolder::castChecked(m_groups.getByKey(groupName).get());
  }
  void linkAtHead(GroupHolder* group);
  void unlink(GroupHolder* group);
  static OdEdCommandPtr findInGroup(const GroupHolder* group, const OdString& commandName,
                                    OdInt32 lookupFlags);

  // Notifies the reactors under the lock.
  template <class Notification>
  void notify(Notification notification) {
    OdMutexAutoLock lock(m_lock);
    m_reactors.notify(notification);
  }
  // Notifies the reactors of a command's error; an OdError a reactor throws is thrown in its
  // place, with the command's error as its previous one.
  template <class Notification>
  void notifyOfError(const OdError& commandError, Notification notification) {
    // Returns normally when no reactor throws, and the caller then rethrows the command's error.
    // Exceptions other than OdError pass through without being chained.
    try {
      notify(notification);
    } catch (const OdError& reactorError) {
      throw chainErrors(reactorError, commandError);
    }
  }

  // Re-entered by reactors and commands that call the stack from a notification.
  mutable OdMutex m_lock;
  OdStaticRxObject<GroupDictionary> m_groups;
  OdRxReactorList<OdEdCommandStackReactor> m_reactors;
  // Head of the recency list.
  GroupHolder* m_mostRecent = nullptr;
};

void OdEdCommandStackImpl::addReactor(OdEdCommandStackReactor* reactor) {
  OdMutexAutoLock lock(m_lock);
  m_reactors.add(reactor);
}

void OdEdCommandStackImpl::removeReactor(OdEdCommandStackReactor* reactor) {
  OdMutexAutoLock lock(m_lock);
  m_reactors.remove(reactor);
}

OdArray<OdEdCommandStackReactorPtr> OdEdCommandStackImpl::reactors() const {
  OdMutexAutoLock lock(m_lock);
  return m_reactors.reactors();
}

OdEdCommand* OdEdCommandStackImpl::addCommand(const OdString& groupName, const OdString& globalName,
                                              const OdString& localName, OdInt32 commandFlags,
                                              OdEdCommandFunction function, OdRxModule* module) {
  const OdEdCommandPtr command = OdRxObjectImpl<OdEdCommandImpl, OdEdCommand>::createObject(
      groupName, globalName, localName, commandFlags, function,
      module ? module : odrxCurrentModule());
  addCommand(command.get());
  // The local reference ends here. The group's dictionaries keep the command alive, so the bare
  // pointer is good only until the command is removed.
  return command.get();
}

void OdEdCommandStackImpl::addCommand(OdEdCommand* command) {
  if (!command)
    throw OdError(eInvalidInput);
  OdMutexAutoLock lock(m_lock);
  const OdString groupName = command->groupName();
  OdSmartPtr<GroupHolder> group = findGroup(groupName);
  const bool newGroup = group.isNull();
  if (newGroup) {
    group = OdRxObjectImpl<GroupHolder>::createObject();
    m_groups.putByKey(groupName, group.get());
    // A new group starts as the most recent one. Adding to an existing group leaves its place in
    // the order as it was.
    linkAtHead(group.get());
  }
  // A failed addition leaves the stack as it was: a group made for it goes again.
  const auto dropNewGroup = [&] {
    if (!newGroup)
      return;
    unlink(group.get());
    m_groups.removeByKey(groupName);
  };

  try {
    const OdString globalName = command->globalName();
    // putByKey answers the object the name held before. If there was one, it is put back and the
    // addition fails: with "LINE" in the group, adding "line" restores the first command and
    // throws. The same name in another group is no conflict.
    if (OdRxObjectPtr previous = group->m_globalNames->putByKey(globalName, command)) {
      group->m_globalNames->putByKey(globalName, previous.get());
      throw OdError(eDuplicateKey);
    }
    const OdString localName = command->localName();
    // A clash here has two things to undo. With local name "X" taken, adding global "B" with local
    // "X" puts the old "X" back and takes "B" out again.
    if (OdRxObjectPtr previous = group->m_localNames->putByKey(localName, command)) {
      group->m_localNames->putByKey(localName, previous.get());
      group->m_globalNames->removeByKey(globalName);
      throw OdError(eDuplicateKey);
    }
  } catch (...) {
    // A new group has no names to clash with, so for it this matters when a name getter or a
    // dictionary throws.
    dropNewGroup();
    throw;
  }
  // Outside the try block: the command stays added even if a reactor throws here.
  notify([&](OdEdCommandStackReactor* reactor) { reactor->commandAdded(command); });
}

// An unknown group is an error here, whereas lookupCmd answers null and removeGroup does nothing.
OdRxIteratorPtr OdEdCommandStackImpl::newGroupCmdIterator(const OdString& groupName) {
  OdMutexAutoLock lock(m_lock);
  const OdSmartPtr<GroupHolder> group = findGroup(groupName);
  if (!group)
    throw OdError_InvalidKey();
  return group->m_globalNames->newIterator(kOdRxDictKeyOrder);
}

OdRxIteratorPtr OdEdCommandStackImpl::newCmdIterator() {
  OdMutexAutoLock lock(m_lock);
  // The lock covers the making of the iterator, not its later steps.
  return OdRxObjectImpl<CommandIterator, OdRxIterator>::createObject(this, &m_groups);
}

OdRxIteratorPtr OdEdCommandStackImpl::newGroupIterator() {
  OdMutexAutoLock lock(m_lock);
  return OdRxObjectImpl<GroupIterator, OdRxIterator>::createObject(this, m_mostRecent);
}

// Tries the local name first and the global name only if that finds nothing. The excluded test
// comes after this choice, so an excluded command found by local name hides another one whose
// global name fits. With neither name flag set, nothing is found.
OdEdCommandPtr OdEdCommandStackImpl::findInGroup(const GroupHolder* group,
                                                 const OdString& commandName, OdInt32 lookupFlags) {
  OdRxObjectPtr found;
  if (lookupFlags & kLocalNames)
    found = group->m_localNames->getByKey(commandName);
  if (!found && (lookupFlags & kGlobalNames))
    found = group->m_globalNames->getByKey(commandName);
  if (!found)
    return OdEdCommandPtr();
  OdEdCommandPtr command = OdEdCommand::castChecked(found.get());
  if ((lookupFlags & kSkipExcluded) && (command->flags() & OdEdCommand::kExcluded))
    return OdEdCommandPtr();
  return command;
}

OdEdCommandPtr OdEdCommandStackImpl::lookupCmd(const OdString& commandName, OdInt32 lookupFlags,
                                               const OdString& groupName) {
  OdMutexAutoLock lock(m_lock);
  if (!groupName.isEmpty()) {
    const OdSmartPtr<GroupHolder> group = findGroup(groupName);
    return group ? findInGroup(group.get(), commandName, lookupFlags) : OdEdCommandPtr();
  }
  // With groups A, B and C from the most recent on, a deferred command in A and a plain one in B,
  // B's is returned; without B's, A's is. A lookup in a named group above pays no heed to the
  // deferred flag.
  OdEdCommandPtr deferred;
  for (const GroupHolder* group = m_mostRecent; group; group = group->m_next) {
    OdEdCommandPtr command = findInGroup(group, commandName, lookupFlags);
    if (!command)
      continue;
    if (!(command->flags() & OdEdCommand::kDeferred))
      return command;
    // Only the first is kept, so among deferred commands the most recent group wins.
    if (!deferred)
      deferred = command;
  }
  return deferred;
}

void OdEdCommandStackImpl::executeCommand(const OdString& commandName, OdEdCommandContext* context,
                                          OdInt32 lookupFlags, const OdString& groupName) {
  // Held until the command has finished, unlike in the overload below, which locks only while it
  // notifies.
  OdMutexAutoLock lock(m_lock);
  OdEdCommandPtr command = lookupCmd(commandName, lookupFlags, groupName);
  if (!command) {
    // A copy, so a reactor that adds or removes reactors while being asked does not disturb the
    // loop.
    const OdArray<OdEdCommandStackReactorPtr> reactors = m_reactors.reactors();
    for (const OdEdCommandStackReactorPtr& reactor : reactors) {
      // The first reactor to offer a command wins and the rest are not asked. The command is run
      // without being added to the stack.
      command = reactor->unknownCommand(commandName, context);
      if (command)
        break;
    }
  }
  if (command)
    executeCommand(command.get(), context);
}

void OdEdCommandStackImpl::executeCommand(OdEdCommand* command, OdEdCommandContext* context) {
  if (!command)
    throw OdError(eInvalidInput);
  // Keeps the command alive to the end, since a reactor or the command itself may remove it from
  // the stack during the run.
  const OdEdCommandPtr running(command);
  // Outside the try block: a reactor that throws here stops the command before it starts, and no
  // notification of an end follows.
  notify([&](OdEdCommandStackReactor* reactor) { reactor->commandWillStart(command, context); });
  try {
    command->execute(context);
    // Inside the try block: an OdError a reactor throws here is treated like the command's own, so
    // reactors may hear of a failure after an end.
    notify([&](OdEdCommandStackReactor* reactor) { reactor->commandEnded(command, context); });
  } catch (const OdEdCancel& cancel) {
    // OdEdCancel derives from OdError, so its handler must stand first. It also takes
    // OdEdEmptyInput, while OdEdKeyword counts as a failure.
    notifyOfError(cancel, [&](OdEdCommandStackReactor* reactor) {
      reactor->commandCancelled(command, context);
    });
    // The bare throw keeps the error's real type, so an OdEdEmptyInput reaches the caller as one.
    throw;
  } catch (const OdError& error) {
    notifyOfError(
        error, [&](OdEdCommandStackReactor* reactor) { reactor->commandFailed(command, context); });
    throw;
  } catch (...) {
    // Without an OdError there is no context to chain; an exception from a reactor simply takes
    // the place of this one.
    notify([&](OdEdCommandStackReactor* reactor) { reactor->commandFailed(command, context); });
    throw;
  }
}

void OdEdCommandStackImpl::removeCmd(OdEdCommand* command) {
  if (!command)
    throw OdError(eInvalidInput);
  // Goes by the names: what is removed is the command stored under them.
  removeCmd(command->groupName(), command->globalName());
}

void OdEdCommandStackImpl::removeCmd(const OdString& groupName, const OdString& globalName) {
  OdMutexAutoLock lock(m_lock);
  const OdSmartPtr<GroupHolder> group = findGroup(groupName);
  if (!group)
    throw OdError(eInvalidInput);
  const OdEdCommandPtr command =
      OdEdCommand::castChecked(group->m_globalNames->getByKey(globalName).get());
  if (!command)
    throw OdError(eInvalidInput);
  const OdString localName = command->localName();
  // Checked before anything changes, so a failure leaves both dictionaries whole and the reactors
  // unaware.
  if (!group->m_localNames->hasKey(localName))
    throw OdError(eInvalidInput);

  // Told before the removal, so reactors can still look the command up. One that throws keeps it
  // in the stack.
  notify([&](OdEdCommandStackReactor* reactor) { reactor->commandWillBeRemoved(command.get()); });
  group->m_globalNames->removeByKey(globalName);
  group->m_localNames->removeByKey(localName);
  if (group->m_globalNames->entryCount() == 0)
    removeGroup(groupName);
}

void OdEdCommandStackImpl::removeGroup(const OdString& groupName) {
  OdMutexAutoLock lock(m_lock);
  const OdSmartPtr<GroupHolder> group = findGroup(groupName);
  if (!group)
    return;
  if (!m_reactors.isEmpty()) {
    // The commands are taken first: a reactor may change the group while it hears of them.
    OdArray<OdEdCommandPtr> commands;
    for (OdRxDictionaryIteratorPtr it = group->m_globalNames->newIterator(kOdRxDictKeyOrder);
         !it->isDone(); it->advance()) {
      commands.append(OdEdCommand::castChecked(it->object().get()));
    }
    for (const OdEdCommandPtr& command : commands) {
      notify(
          [&](OdEdCommandStackReactor* reactor) { reactor->commandWillBeRemoved(command.get()); });
    }
  }
  // A reactor may have removed the group meanwhile.
  if (m_groups.getByKey(groupName).get() != group.get())
    return;
  // Comparing the groups themselves, not just the name, spares a new group that a reactor made
  // under the same name. The local reference keeps the old one alive for unlink once the
  // dictionary has let go.
  m_groups.removeByKey(groupName);
  unlink(group.get());
}

OdResult OdEdCommandStackImpl::popGroupToTop(const OdString& groupName) {
  OdMutexAutoLock lock(m_lock);
  const OdSmartPtr<GroupHolder> group = findGroup(groupName);
  if (!group)
    return eKeyNotFound;
  // Unlinking must come first, because linkAtHead overwrites the links to the neighbours. Popping
  // C in the order A, B, C gives C, A, B. Lookups and runs do not change the order.
  unlink(group.get());
  linkAtHead(group.get());
  return eOk;
}

// The group must not be in the list already.
void OdEdCommandStackImpl::linkAtHead(GroupHolder* group) {
  group->m_previous = nullptr;
  group->m_next = m_mostRecent;
  if (m_mostRecent)
    m_mostRecent->m_previous = group;
  m_mostRecent = group;
}

// A group without a predecessor that is not the head either is not in the list. As the links are
// cleared at the end, unlinking it a second time changes nothing.
void OdEdCommandStackImpl::unlink(GroupHolder* group) {
  if (group->m_previous)
    group->m_previous->m_next = group->m_next;
  else if (m_mostRecent == group)
    m_mostRecent = group->m_next;
  if (group->m_next)
    group->m_next->m_previous = group->m_previous;
  group->m_previous = nullptr;
  group->m_next = nullptr;
}

OdRxObjectPtr newCommandStack() {
  return OdRxObjectImpl<OdEdCommandStackImpl, OdEdCommandStack>::createObject();
}

} // namespace

OdEdCommandStackPtr odedRegCmds() {
  // Looked up anew on each call, so a changed registry entry shows at the next one.
  const OdRxDictionaryPtr registry = odrxGetSystemRegistry();
  return OdEdCommandStack::cast(registry->getByKey(u"ODRX_REGISTERED_COMMANDS").get());
}
