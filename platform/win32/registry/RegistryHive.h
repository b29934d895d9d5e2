#pragma once
// A registry tree kept in a file of the text form (platform/win32/registry/RegistryTree.h).
// Private to the registry; the registry's lock serialises every call.

#include "platform/win32/registry/RegistryTree.h"

#include <cstdint>
#include <functional>
#include <string>

namespace lumdex::registry {

// The file of HKEY_CURRENT_USER: $LUMDEX_REGISTRY_FILE, else
// $XDG_CONFIG_HOME/Quenrix/registry.reg ($HOME/.config when the variable is unset or not
// absolute); empty when no home folder is known (the tree then lives in memory only).
std::string userRegistryFile();
// The file of HKEY_LOCAL_MACHINE's keys: $LUMDEX_HKLM_FILE, or empty for none.
std::string machineRegistryFile();

class FileHive {
public:
  explicit FileHive(std::u16string rootName) : m_rootName(std::move(rootName)) {}

  // The tree of `path` as the file holds it now: read when first asked and again whenever the
  // file changed (identity, size or times). A missing or unreadable file is an empty tree. A file
  // that is not of the text form reads as an empty tree; when `writable`, it is renamed aside to
  // "<path>.bad" (replacing an older one) so that the next write starts a fresh file. An empty
  // path keeps the tree in memory.
  Key& tree(const std::string& path, bool writable);

  // Changes the tree of `path` and writes it at once: under an advisory lock on "<path>.lock",
  // the file is read again, `change` applied and the result written to a temporary file (mode
  // 0600) in the same folder that then replaces the file, so writers in other processes lose
  // nothing of each other's. A file that exists but cannot be read is never replaced
  // (ERROR_ACCESS_DENIED). Missing folders are made with mode 0700. `change` answers
  // ERROR_SUCCESS or leaves the tree as it was; its answer is returned, else the write's error
  // (the tree then follows the file again).
  LSTATUS modify(const std::string& path, const std::function<LSTATUS(Key&)>& change);

private:
  struct Stamp {
    bool exists = false;
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modified = 0, changed = 0; // nanoseconds
    bool operator==(const Stamp&) const = default;
  };

  enum class Load { Read, Missing, Unreadable, Unparsable };

  void usePath(const std::string& path);
  static bool stampOf(const std::string& path, Stamp& stamp);
  // Reads and parses the file into the tree, which stays empty unless the answer is Read.
  Load load();
  void setAside(const Stamp& stamp, bool locked);

  std::u16string m_rootName;
  std::string m_path;
  bool m_known = false; // m_root and m_stamp follow m_path's file
  Stamp m_stamp;
  Key m_root;
};

} // namespace lumdex::registry
