#pragma once
// The command stack: named commands in named groups, looked up by global or local name (letter
// case ignored) with the most recently used group first, and run with a command context while
// command-stack reactors hear of additions, removals, starts, ends, cancellations and failures.

#include "runtime/OdTypes.h"
#include "runtime/containers/OdArray.h"
#include "runtime/containers/RxIterator.h"
#include "runtime/objects/OdResult.h"
#include "runtime/objects/RxObject.h"
#include "runtime/text/OdString.h"

class OdEdCommandContext;
class OdRxModule;

class OdEdCommand : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdEdCommand);

public:
  // Flag bits the stack reads.
  enum Flags : OdInt32 {
    // Skipped by lookups that ask for it (lookup flag kSkipExcluded).
    kExcluded = 0x200,
    // Taken only when no other group offers a command of the name.
    kDeferred = 0x800,
  };

  virtual OdString groupName() const = 0;
  virtual OdString globalName() const = 0;
  // The global name unless the command has a local one.
  virtual OdString localName() const;
  virtual void execute(OdEdCommandContext* context) = 0;
  // The module the command belongs to; none by default.
  virtual OdRxModule* module() const;
  // Does nothing by default.
  virtual void setExcluded(bool excluded);
  // 0 by default.
  virtual OdInt32 flags() const;
};

using OdEdCommandPtr = OdSmartPtr<OdEdCommand>;

// What a command made from a plain function runs.
using OdEdCommandFunction = void (*)(OdEdCommandContext* context);

// Listens to the command stack; every notification does nothing by default.
class OdEdCommandStackReactor : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdEdCommandStackReactor);

public:
  virtual void commandAdded(OdEdCommand* command);
  virtual void commandWillBeRemoved(OdEdCommand* command);
  virtual void commandWillStart(OdEdCommand* command, OdEdCommandContext* context);
  virtual void commandEnded(OdEdCommand* command, OdEdCommandContext* context);
  virtual void commandCancelled(OdEdCommand* command, OdEdCommandContext* context);
  virtual void commandFailed(OdEdCommand* command, OdEdCommandContext* context);
  // Offers a command for a name the stack does not know; none by default.
  virtual OdEdCommandPtr unknownCommand(const OdString& commandName, OdEdCommandContext* context);
};

using OdEdCommandStackReactorPtr = OdSmartPtr<OdEdCommandStackReactor>;

class OdEdCommandStack : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdEdCommandStack);

public:
  // Lookup flags.
  enum LookupFlags : OdInt32 {
    kGlobalNames = 0x1,
    // Searched before global names.
    kLocalNames = 0x2,
    // Commands flagged OdEdCommand::kExcluded count as not found.
    kSkipExcluded = 0x8,
  };

  // Adds the reactor unless it is already there.
  virtual void addReactor(OdEdCommandStackReactor* reactor) = 0;
  // Removes the reactor's first occurrence.
  virtual void removeReactor(OdEdCommandStackReactor* reactor) = 0;
  virtual OdArray<OdEdCommandStackReactorPtr> reactors() const = 0;

  // Adds a command that runs `function`; a null module means the module whose initialisation
  // runs. The stack holds the command; it is returned uncounted.
  virtual OdEdCommand* addCommand(const OdString& groupName, const OdString& globalName,
                                  const OdString& localName, OdInt32 commandFlags,
                                  OdEdCommandFunction function, OdRxModule* module = nullptr) = 0;
  // Adds the command to its group (created when new). A global or local name already used in
  // the group fails with OdError 27 and leaves the stack as it was.
  virtual void addCommand(OdEdCommand* command) = 0;

  // The commands of the group by global name; OdError 38 for an unknown group.
  virtual OdRxIteratorPtr newGroupCmdIterator(const OdString& groupName) = 0;
  // Every command, group after group.
  virtual OdRxIteratorPtr newCmdIterator() = 0;
  // The groups from the most recent on; each object is the dictionary of the group's commands by
  // global name.
  virtual OdRxIteratorPtr newGroupIterator() = 0;

  // The command of the name in the group, or in the most recent group that has one; a deferred
  // command is taken only when no group offers another.
  virtual OdEdCommandPtr lookupCmd(const OdString& commandName,
                                   OdInt32 lookupFlags = kGlobalNames | kLocalNames,
                                   const OdString& groupName = OdString()) = 0;
  // Looks the command up (else asks the reactors' unknownCommand) and runs it; nothing happens
  // when there is none.
  virtual void executeCommand(const OdString& commandName, OdEdCommandContext* context,
                              OdInt32 lookupFlags = kGlobalNames | kLocalNames,
                              const OdString& groupName = OdString()) = 0;
  // Runs the command with the reactors' notifications. Errors reach the caller after the
  // reactors heard of them; an error a reactor throws then replaces the command's, which becomes
  // its previous error.
  virtual void executeCommand(OdEdCommand* command, OdEdCommandContext* context) = 0;

  virtual void removeCmd(OdEdCommand* command) = 0;
  // OdError 5 for an unknown group or command. A group left without commands goes.
  virtual void removeCmd(const OdString& groupName, const OdString& globalName) = 0;
  virtual void removeGroup(const OdString& groupName) = 0;
  // Makes the group the most recent; eKeyNotFound for an unknown group.
  virtual OdResult popGroupToTop(const OdString& groupName) = 0;
};

using OdEdCommandStackPtr = OdSmartPtr<OdEdCommandStack>;

// The run time's command stack: "ODRX_REGISTERED_COMMANDS" of the system registry, or null when
// absent or of another class. OdError 254 while the run time is stopped.
OdEdCommandStackPtr odedRegCmds();
