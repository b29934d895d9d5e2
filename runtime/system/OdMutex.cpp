#include "runtime/system/OdMutex.h"

#include "runtime/system/OdRxGlobalState.h"

#include <new>

namespace {

constinit OdRxGlobalState g_globalState;
// Guards the creation of OdMutexAux sections while several threads run.
constinit std::mutex g_auxCreation;

} // namespace

OdRxGlobalState& odrxGetGlobalState() {
  return g_globalState;
}

std::atomic<OdInt32>& odThreadsCounter() {
  return g_globalState.threadsCounter;
}

const void* odCurrentThreadTag() noexcept {
  thread_local const char tag = 0;
  return &tag;
}

void OdMutex::lockContended() noexcept {
  // Marked as waited on before sleeping, so that the holder's unlock wakes a sleeper.
  while (m_state.exchange(kWaited, std::memory_order_acquire) != kFree)
    m_state.wait(kWaited, std::memory_order_relaxed);
}

void OdMutex::wakeWaiter() noexcept {
  m_state.notify_one();
}

OdMutexAux::~OdMutexAux() {
  delete m_section.load();
}

std::recursive_mutex* OdMutexAux::section() {
  std::recursive_mutex* existing = m_section.load(std::memory_order_acquire);
  if (existing)
    return existing;
  std::lock_guard<std::mutex> guard(g_auxCreation);
  existing = m_section.load(std::memory_order_acquire);
  if (!existing) {
    // An allocation failure leaves the section absent: the caller then runs unlocked.
    existing = new (std::nothrow) std::recursive_mutex;
    m_section.store(existing, std::memory_order_release);
  }
  return existing;
}

bool OdMutexAux::enter() {
  if (odThreadsCounter().load() <= 1)
    return false;
  std::recursive_mutex* mutex = section();
  if (!mutex)
    return false;
  mutex->lock();
  return true;
}

void OdMutexAux::leave() {
  if (std::recursive_mutex* mutex = m_section.load(std::memory_order_acquire))
    mutex->unlock();
}
