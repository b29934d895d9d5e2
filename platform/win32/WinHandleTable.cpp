/*
 * Hands out 32-bit ids for shared objects and finds the objects again, through one table for the
 * whole process that the free functions at the end use. An id divided by 4 gives a slot; the
 * slot's high bits choose a page and its low six bits an entry in it. Lookups hold the mutex
 * shared, adding and removing hold it exclusively. Removals also raise counters by kind, outside
 * that lock, so that callers can notice that an earlier lookup may be outdated.
 */
#include "platform/win32/WinHandleTableImpl.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>

namespace lumdex {

std::uint32_t WinHandleTable::add(HandleKind kind, std::shared_ptr<HandleObject> object) {
  std::unique_lock lock(m_mutex);
  std::uint32_t id = 0;
  if (m_lastId < m_limit) {
    id = m_lastId + kIdStep;
    m_lastId = id;
  } else if ((id = closedId()) == 0) {
    return 0;
  }
  // Id 260 is slot 65: page 1, entry 1.
  const std::uint32_t slot = id / kIdStep;
  const std::size_t page = slot >> kPageBits;
  if (page >= m_pages.size())
    m_pages.resize(page + 1);
  // A page that remove() freed is made anew here when closedId() gives one of its ids again.
  if (!m_pages[page])
    m_pages[page] = std::make_unique<Page>();
  Entry& entry = m_pages[page]->entries[slot & (kPageSize - 1)];
  entry.object = std::move(object);
  entry.kind = kind;
  entry.used = true;
  ++m_pages[page]->live;
  return id;
}

// Runs under the exclusive lock that add() holds. The search goes round the ids from m_reuseFrom,
// one full turn at most, so a nearly full table makes it long.
std::uint32_t WinHandleTable::closedId() {
  const std::uint32_t count = m_limit / kIdStep;
  std::uint32_t id = m_reuseFrom;
  for (std::uint32_t tried = 0; tried < count; ++tried) {
    const std::uint32_t slot = id / kIdStep;
    const std::size_t page = slot >> kPageBits;
    // A missing page has no open entries, so its ids count as closed.
    const bool open = page < m_pages.size() && m_pages[page] &&
                      m_pages[page]->entries[slot & (kPageSize - 1)].used;
    // Wraps to 4 and not to 0, which means "no handle".
    const std::uint32_t next = id >= m_limit ? kIdStep : id + kIdStep;
    if (!open) {
      m_reuseFrom = next;
      return id;
    }
    id = next;
  }
  return 0;
}

std::shared_ptr<HandleObject> WinHandleTable::find(std::uint32_t id, HandleKind kind) const {
  std::shared_lock lock(m_mutex);
  const Entry* entry = entryOf(id);
  if (!entry || entry->kind != kind)
    return nullptr;
  return entry->object;
}

bool WinHandleTable::kindOf(std::uint32_t id, HandleKind& kind) const {
  std::shared_lock lock(m_mutex);
  const Entry* entry = entryOf(id);
  if (!entry)
    return false;
  kind = entry->kind;
  return true;
}

std::shared_ptr<HandleObject> WinHandleTable::remove(std::uint32_t id,
                                                     std::initializer_list<HandleKind> kinds) {
  std::shared_ptr<HandleObject> object;
  std::unique_lock lock(m_mutex);
  Entry* entry = entryOf(id);
  if (!entry || std::find(kinds.begin(), kinds.end(), entry->kind) == kinds.end())
    return nullptr;
  // Moved out, so that freeing the page below destroys no object under the lock.
  object = std::move(entry->object);
  entry->used = false;
  const std::size_t page = (id / kIdStep) >> kPageBits;
  // The page of the last id given out still has ids to give.
  if (--m_pages[page]->live == 0 && page < (m_lastId / kIdStep) >> kPageBits)
    m_pages[page].reset();
  // The object is released after the lock: its destructor may close handles of its own.
  lock.unlock();
  return object;
}

// The caller holds m_mutex, and the pointer is good only that long. Id 0 passes the first check
// but finds slot 0, which add() never fills; an id such as 6 is refused.
WinHandleTable::Entry* WinHandleTable::entryOf(std::uint32_t id) const {
  if (id % kIdStep != 0 || id > m_lastId)
    return nullptr;
  const std::uint32_t slot = id / kIdStep;
  const std::size_t page = slot >> kPageBits;
  if (page >= m_pages.size() || !m_pages[page])
    return nullptr;
  Entry& entry = m_pages[page]->entries[slot & (kPageSize - 1)];
  return entry.used ? &entry : nullptr;
}

namespace {

// Never destroyed: objects that an engine stopped from another static's destructor releases
// still find their handles at exit.
WinHandleTable& table() {
  static WinHandleTable* const instance = new WinHandleTable;
  return *instance;
}

// Removals by kind.
std::array<std::atomic<std::uint64_t>, 256> g_removals{};

} // namespace

std::uint32_t addHandle(HandleKind kind, std::shared_ptr<HandleObject> object) {
  return table().add(kind, std::move(object));
}

std::shared_ptr<HandleObject> findHandle(std::uint32_t id, HandleKind kind) {
  return id == 0 ? nullptr : table().find(id, kind);
}

bool handleKind(std::uint32_t id, HandleKind& kind) {
  return id != 0 && table().kindOf(id, kind);
}

std::shared_ptr<HandleObject> removeHandle(std::uint32_t id,
                                           std::initializer_list<HandleKind> kinds) {
  std::shared_ptr<HandleObject> removed = id == 0 ? nullptr : table().remove(id, kinds);
  // Every kind asked for is counted, not just the one found: removing a pen with {Pen, Brush}
  // raises both counters.
  if (removed)
    for (HandleKind kind : kinds)
      g_removals[static_cast<std::size_t>(kind)].fetch_add(1, std::memory_order_release);
  return removed;
}

// The acquire pairs with the release in removeHandle(): a thread that sees the new count also sees
// the removal before it.
std::uint64_t handleRemovals(HandleKind kind) {
  return g_removals[static_cast<std::size_t>(kind)].load(std::memory_order_acquire);
}

} // namespace lumdex
