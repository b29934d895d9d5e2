#pragma once
// Engine locks: critical sections are recursive mutexes; interlocked operations are atomics.

#include "runtime/OdTypes.h"

#include <atomic>
#include <mutex>
#include <type_traits>

// The engine's global thread count: 1 unless code that runs engine work on several threads
// raises it (and lowers it again when those threads are done). OdMutexAux locks only above 1.
// The count of the global state (runtime/system/OdRxGlobalState.h).
std::atomic<OdInt32>& odThreadsCounter();

// An address that stands for the calling thread while it runs.
const void* odCurrentThreadTag() noexcept;

// A critical section: recursive, so the owning thread may enter it again. An entry without
// contention is one compare-and-swap; a waiter sleeps on the state word.
class OdMutex {
public:
  constexpr OdMutex() noexcept = default;
  OdMutex(const OdMutex&) = delete;
  OdMutex& operator=(const OdMutex&) = delete;

  void lock() {
    const void* self = odCurrentThreadTag();
    // Only this thread stores its own tag, so a match means it holds the section.
    if (m_owner.load(std::memory_order_relaxed) == self) {
      ++m_depth;
      return;
    }
    OdInt32 expected = kFree;
    if (!m_state.compare_exchange_strong(expected, kLocked, std::memory_order_acquire))
      lockContended();
    m_owner.store(self, std::memory_order_relaxed);
    m_depth = 1;
  }
  void unlock() {
    if (--m_depth != 0)
      return;
    m_owner.store(nullptr, std::memory_order_relaxed);
    if (m_state.exchange(kFree, std::memory_order_release) == kWaited)
      wakeWaiter();
  }

private:
  static constexpr OdInt32 kFree = 0;
  static constexpr OdInt32 kLocked = 1;
  // Locked, and a thread may be waiting.
  static constexpr OdInt32 kWaited = 2;

  void lockContended() noexcept;
  void wakeWaiter() noexcept;

  std::atomic<OdInt32> m_state{kFree};
  std::atomic<const void*> m_owner{nullptr};
  OdUInt32 m_depth = 0;
};

// A critical section created on first use that is entered only while the global thread count is
// above 1. The count must not change while a thread holds it; the scoped lock below remembers
// whether it entered, so it stays balanced even then.
class OdMutexAux {
public:
  OdMutexAux() = default;
  ~OdMutexAux();
  OdMutexAux(const OdMutexAux&) = delete;
  OdMutexAux& operator=(const OdMutexAux&) = delete;

  // Enters when the thread count is above 1 (creating the section first); returns whether it did.
  bool enter();
  // Leaves a section that enter() reported entered.
  void leave();

  void lock() { enter(); }
  void unlock() {
    if (odThreadsCounter().load() > 1)
      leave();
  }

private:
  std::recursive_mutex* section();

  std::atomic<std::recursive_mutex*> m_section{nullptr};
};

// Scoped lock over OdMutex or OdMutexAux.
template <class Mutex>
class OdMutexAutoLock {
public:
  explicit OdMutexAutoLock(Mutex& mutex) : m_mutex(mutex) {
    if constexpr (requires { mutex.enter(); })
      m_locked = mutex.enter();
    else
      mutex.lock();
  }
  ~OdMutexAutoLock() {
    if constexpr (requires { m_mutex.leave(); }) {
      if (m_locked)
        m_mutex.leave();
    } else {
      m_mutex.unlock();
    }
  }
  OdMutexAutoLock(const OdMutexAutoLock&) = delete;
  OdMutexAutoLock& operator=(const OdMutexAutoLock&) = delete;

private:
  Mutex& m_mutex;
  bool m_locked = true;
};

// Interlocked operations on a 32-bit count. Wrap-around is defined for atomics.
inline OdInt32 odInterlockedIncrement(std::atomic<OdInt32>& value) {
  return ++value;
}
inline OdInt32 odInterlockedDecrement(std::atomic<OdInt32>& value) {
  return --value;
}
// Returns the value before the exchange.
inline OdInt32 odInterlockedExchange(std::atomic<OdInt32>& value, OdInt32 newValue) {
  return value.exchange(newValue);
}
// Returns the value before the addition.
inline OdInt32 odInterlockedExchangeAdd(std::atomic<OdInt32>& value, OdInt32 addend) {
  return value.fetch_add(addend);
}
// Stores newValue when the value equals comparand; returns the value found.
inline OdInt32 odInterlockedCompareExchange(std::atomic<OdInt32>& value, OdInt32 newValue,
                                            OdInt32 comparand) {
  value.compare_exchange_strong(comparand, newValue);
  return comparand;
}
