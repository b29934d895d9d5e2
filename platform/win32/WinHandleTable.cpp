#include "platform/win32/WinHandleTable.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace lumdex {
namespace {

// Ids step by 4, as Windows handles do; the low bits stay clear.
constexpr std::uint32_t kIdStep = 4;
// Registry keys and directory searches count from 0x20000000 and 0x40000000 in tables of their own.
constexpr std::uint32_t kLastId = 0x1FFFFFFCu;

struct Entry {
  HandleKind kind;
  std::shared_ptr<HandleObject> object;
};

class HandleTable {
public:
  std::uint32_t add(HandleKind kind, std::shared_ptr<HandleObject> object) {
    std::lock_guard lock(m_mutex);
    if (m_lastId >= kLastId)
      return 0;
    m_lastId += kIdStep;
    m_entries.emplace(m_lastId, Entry{kind, std::move(object)});
    return m_lastId;
  }

  std::shared_ptr<HandleObject> find(std::uint32_t id, HandleKind kind) {
    std::lock_guard lock(m_mutex);
    const auto found = m_entries.find(id);
    if (found == m_entries.end() || found->second.kind != kind)
      return nullptr;
    return found->second.object;
  }

  bool kindOf(std::uint32_t id, HandleKind& kind) {
    std::lock_guard lock(m_mutex);
    const auto found = m_entries.find(id);
    if (found == m_entries.end())
      return false;
    kind = found->second.kind;
    return true;
  }

  std::shared_ptr<HandleObject> remove(std::uint32_t id, std::initializer_list<HandleKind> kinds) {
    std::shared_ptr<HandleObject> object;
    std::lock_guard lock(m_mutex);
    const auto found = m_entries.find(id);
    if (found == m_entries.end() ||
        std::find(kinds.begin(), kinds.end(), found->second.kind) == kinds.end())
      return nullptr;
    object = std::move(found->second.object);
    m_entries.erase(found);
    return object;
  }

private:
  std::mutex m_mutex;
  std::uint32_t m_lastId = 0;
  std::map<std::uint32_t, Entry> m_entries;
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
