#pragma once
// The table behind the process-wide handles (WinHandleTable.h), for the functions there and the
// tests: ids up to a last one of the table's own.

#include "platform/win32/WinHandleTable.h"

#include <array>
#include <cstddef>
#include <shared_mutex>
#include <vector>

namespace lumdex {

class WinHandleTable {
public:
  // Ids step by 4, as Windows handles do; the low bits stay clear.
  static constexpr std::uint32_t kIdStep = 4;
  // Registry keys and directory searches count from 0x20000000 and 0x40000000 in tables of
  // their own.
  static constexpr std::uint32_t kLastId = 0x1FFFFFFCu;

  explicit WinHandleTable(std::uint32_t lastId = kLastId) : m_limit(lastId) {}

  // Ids are given in turn up to the last one; after that the ids of closed handles are given
  // again, as Windows does; 0 while every id is open.
  std::uint32_t add(HandleKind kind, std::shared_ptr<HandleObject> object);
  std::shared_ptr<HandleObject> find(std::uint32_t id, HandleKind kind) const;
  bool kindOf(std::uint32_t id, HandleKind& kind) const;
  std::shared_ptr<HandleObject> remove(std::uint32_t id, std::initializer_list<HandleKind> kinds);

private:
  // Entries live in pages indexed by id: a lookup is two array reads. A page whose ids have all
  // been given out and closed again is freed; pages are small, so that a handle kept open among
  // many short-lived ones keeps little memory.
  static constexpr std::uint32_t kPageBits = 6;
  static constexpr std::uint32_t kPageSize = 1u << kPageBits;

  struct Entry {
    std::shared_ptr<HandleObject> object;
    HandleKind kind{};
    bool used = false;
  };

  struct Page {
    std::array<Entry, kPageSize> entries;
    std::uint32_t live = 0;
  };

  Entry* entryOf(std::uint32_t id) const;
  std::uint32_t closedId();

  const std::uint32_t m_limit;
  mutable std::shared_mutex m_mutex;
  std::uint32_t m_lastId = 0;
  // Where the search for a closed id goes on, once every id was given.
  std::uint32_t m_reuseFrom = kIdStep;
  std::vector<std::unique_ptr<Page>> m_pages;
};

} // namespace lumdex
