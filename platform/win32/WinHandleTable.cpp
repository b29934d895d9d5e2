#include "platform/win32/WinHandleTable.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace lumdex {
namespace {

// Ids step by 4, as Windows handles do; the low bits stay clear.
constexpr std::uint32_t kIdStep = 4;
// Registry keys and directory searches count from 0x20000000 and 0x40000000 in tables of their own.
constexpr std::uint32_t kLastId = 0x1FFFFFFCu;
// Entries live in pages indexed by id: a lookup is two array reads. A page whose ids have all been
// given out and closed again is freed (ids are never reused); pages are small, so that a handle
// kept open among many short-lived ones keeps little memory.
constexpr std::uint32_t kPageBits = 6;
constexpr std::uint32_t kPageSize = 1u << kPageBits;

struct Entry {
  std::shared_ptr<HandleObject> object;
  HandleKind kind{};
  bool used = false;
};

struct Page {
  std::array<Entry, kPageSize> entries;
  std::uint32_t live = 0;
};

class HandleTable {
public:
  std::uint32_t add(HandleKind kind, std::shared_ptr<HandleObject> object) {
    std::unique_lock lock(m_mutex);
    if (m_lastId >= kLastId)
      return 0;
    const std::uint32_t id = m_lastId + kIdStep;
    const std::uint32_t slot = id / kIdStep;
    const std::size_t page = slot >> kPageBits;
    if (page >= m_pages.size())
      m_pages.resize(page + 1);
    if (!m_pages[page])
      m_pages[page] = std::make_unique<Page>();
    Entry& entry = m_pages[page]->entries[slot & (kPageSize - 1)];
    entry.object = std::move(object);
    entry.kind = kind;
    entry.used = true;
    ++m_pages[page]->live;
    m_lastId = id;
    return id;
  }

  std::shared_ptr<HandleObject> find(std::uint32_t id, HandleKind kind) const {
    std::shared_lock lock(m_mutex);
    const Entry* entry = entryOf(id);
    if (!entry || entry->kind != kind)
      return nullptr;
    return entry->object;
  }

  bool kindOf(std::uint32_t id, HandleKind& kind) const {
    std::shared_lock lock(m_mutex);
    const Entry* entry = entryOf(id);
    if (!entry)
      return false;
    kind = entry->kind;
    return true;
  }

  std::shared_ptr<HandleObject> remove(std::uint32_t id, std::initializer_list<HandleKind> kinds) {
    std::shared_ptr<HandleObject> object;
    std::unique_lock lock(m_mutex);
    Entry* entry = entryOf(id);
    if (!entry || std::find(kinds.begin(), kinds.end(), entry->kind) == kinds.end())
      return nullptr;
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

private:
  Entry* entryOf(std::uint32_t id) const {
    if (id % kIdStep != 0 || id > m_lastId)
      return nullptr;
    const std::uint32_t slot = id / kIdStep;
    const std::size_t page = slot >> kPageBits;
    if (page >= m_pages.size() || !m_pages[page])
      return nullptr;
    Entry& entry = m_pages[page]->entries[slot & (kPageSize - 1)];
    return entry.used ? &entry : nullptr;
  }

  mutable std::shared_mutex m_mutex;
  std::uint32_t m_lastId = 0;
  std::vector<std::unique_ptr<Page>> m_pages;
};

// Never destroyed: objects that an engine stopped from another static's destructor releases
// still find their handles at exit.
HandleTable& table() {
  static HandleTable* const instance = new HandleTable;
  return *instance;
}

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
  return id == 0 ? nullptr : table().remove(id, kinds);
}

} // namespace lumdex
