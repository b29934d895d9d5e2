#pragma once
// A registry tree kept in a file of the text form (platform/win32/registry/RegistryTree.h).
// Private to the registry; the registry's lock serialises every call.

#include "platform/win32/registry/RegistryTree.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lumdex::registry {

// The file of HKEY_CURRENT_USER: $LUMDEX_REGISTRY_FILE, else
// $XDG_CONFIG_HOME/Quenrix/registry.reg ($HOME/.config when the variable is unset or not
// absolute); empty when no home folder is known (the tree then lives in memory only).
std::string userRegistryFile();
// The file of HKEY_LOCAL_MACHINE's keys: $LUMDEX_HKLM_FILE, or empty for none.
std::string machineRegistryFile();

class FileLock;

class FileHive {
public:
  explicit FileHive(std::u16string rootName);
  ~FileHive();
  FileHive(const FileHive&) = delete;
  FileHive& operator=(const FileHive&) = delete;

  // The tree of `path` as the file holds it now: read when first asked and again whenever the
  // file changed (identity, size or times). A missing or unreadable file is an empty tree. Of a
  // damaged file, every key and value line that parses is kept and the others are skipped, with
  // one line on stderr naming the file and the skipped lines; when `writable`, the file as it was
  // is kept beside it as "<path>.bad" (else "<path>.bad.1", "<path>.bad.2" …: no copy is ever
  // replaced) and the file is written again without the skipped lines. An empty path keeps the
  // tree in memory.
  Key& tree(const std::string& path, bool writable);

  // Changes the tree of `path` and writes it at once: under an advisory lock on "<path>.lock",
  // the file is read again, `change` applied and the result written to a temporary file (mode
  // 0600) in the same folder that then replaces the file, so writers in other processes lose
  // nothing of each other's. A file that exists but cannot be read is never replaced
  // (ERROR_ACCESS_DENIED), nor is a damaged one whose copy cannot be kept. Missing folders are
  // made with mode 0700. `change` answers ERROR_SUCCESS or leaves the tree as it was; its answer
  // is returned, else the write's error (the tree then follows the file again).
  // Within a batch the lock is taken at the first change and held, each change is made in memory
  // only, and endBatch writes the file once.
  LSTATUS modify(const std::string& path, const std::function<LSTATUS(Key&)>& change);

  // Batches nest; the outermost end writes what the batch changed and releases the lock:
  // ERROR_SUCCESS or the write's error.
  void beginBatch();
  LSTATUS endBatch();

private:
  struct Stamp {
    bool exists = false;
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modified = 0, changed = 0; // nanoseconds
    bool operator==(const Stamp&) const = default;
  };

  enum class Load { Read, Missing, Unreadable };

  void usePath(const std::string& path);
  static bool stampOf(const std::string& path, Stamp& stamp);
  // Reads and parses the file into the tree, which stays empty unless the answer is Read; the
  // bytes read go to `text`, the numbers of the lines skipped to `skipped`.
  Load load(std::string& text, std::vector<std::size_t>& skipped);
  // Keeps `text`, the damaged file as read, under the first free numbered name; its path, or
  // empty when no copy could be made.
  std::string keepDamagedCopy(const std::string& text) const;
  void reportSkipped(const std::vector<std::size_t>& skipped, const std::string& copy) const;
  LSTATUS writeBatch();

  std::u16string m_rootName;
  std::string m_path;
  bool m_known = false; // m_root and m_stamp follow m_path's file
  Stamp m_stamp;
  Key m_root;
  int m_batchDepth = 0;
  std::unique_ptr<FileLock> m_batchLock; // held from a batch's first change to its end
  bool m_batchChanged = false;
};

} // namespace lumdex::registry
