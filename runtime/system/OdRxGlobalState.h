#pragma once
// The run time's global state: the engine's one thread count (odThreadsCounter answers the same
// count), the hook called right after the count changed and the hook that runs a function on the
// thread that drives the engine. The engine starts no thread: code
// that runs engine work on several threads raises the count, then calls the hook with the ids of
// the threads concerned, and lowers it again (calling the hook after it fell). Modules install
// their hook at start and clear it at stop; a module that chains saves the hook it found.

#include "runtime/OdTypes.h"

#include <atomic>

// increase: the count rose (false: it fell); count and ids name the threads concerned.
using OdRxThreadsCounterHook = void (*)(bool increase, OdUInt32 count, const OdUInt32* threadIds);

// Runs function(argument) on the engine's driving thread and returns when it has returned.
using OdRxExecuteOnMainThreadHook = void (*)(void (*function)(void*), void* argument);

struct OdRxGlobalState {
  // 1 at start; OdMutexAux locks only while it is above 1.
  std::atomic<OdInt32> threadsCounter{1};
  // Null at start.
  std::atomic<OdRxThreadsCounterHook> threadsCounterHook{nullptr};
  // Null at start; installed only while the driving thread serves such calls.
  std::atomic<OdRxExecuteOnMainThreadHook> executeOnMainThreadHook{nullptr};
};

OdRxGlobalState& odrxGetGlobalState();
