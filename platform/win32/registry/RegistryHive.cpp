/*
 * Keeps a registry tree in step with a text file that other processes may write too. tree()
 * compares a stat stamp with the last one and parses the file again when they differ; modify()
 * locks, rereads, applies the change and replaces the file. Inside a batch the first successful
 * change keeps the lock, and from then on the tree in memory is ahead of the file until
 * writeBatch() writes it. Path, stamp, tree and batch lock belong together, so both entry points
 * start with usePath(), which resets them when the path changes.
 */
#include "platform/win32/registry/RegistryHive.h"

#include "platform/win32/file/WinFile.h"
#include "platform/win32/file/WinFileIo.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumdex::registry {
namespace {

// Larger files are no registry of ours.
constexpr std::uint64_t kLargestFile = 64u << 20;

std::string homeFolder() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/')
    return home;
  passwd entry;
  passwd* found = nullptr;
  std::vector<char> buffer(16384);
  // getpwuid_r also answers 0 when the user has no entry, hence the test of `found`. pw_dir points
  // into `buffer`, and the return copies it out before the buffer goes.
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir && found->pw_dir[0] == '/')
    return found->pw_dir;
  return std::string();
}

// Makes the missing folders of `folder` with mode 0700.
void makeFolders(const std::string& folder) {
  // Starting at 1 passes over the leading slash: "/a/b/c" makes "/a" and "/a/b" here and "/a/b/c"
  // after the loop. Results go unchecked because an existing folder fails too; a real failure
  // shows when modify() cannot open the lock file.
  for (std::size_t at = folder.find('/', 1); at != std::string::npos; at = folder.find('/', at + 1))
    ::mkdir(folder.substr(0, at).c_str(), 0700);
  ::mkdir(folder.c_str(), 0700);
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

// An exclusive advisory lock on "<path>.lock", released when the object goes.
class FileLock {
public:
  explicit FileLock(const std::string& path) {
    // The lock needs a file of its own: replacing the registry file gives its path a new inode,
    // and a lock on the old one would exclude nobody. O_CLOEXEC keeps a program started meanwhile
    // from inheriting the descriptor and the lock with it.
    m_fd = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0) {
      m_error = errno;
      return;
    }
    while (::flock(m_fd, LOCK_EX) != 0) {
      if (errno != EINTR) {
        m_error = errno;
        ::close(m_fd);
        m_fd = -1;
        return;
      }
    }
  }
  ~FileLock() {
    if (m_fd >= 0)
      ::close(m_fd); // releases the lock
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool held() const { return m_fd >= 0; }
  int error() const { return m_error; }

private:
  int m_fd = -1;
  int m_error = 0;
};

std::string userRegistryFile() {
  if (const char* file = std::getenv("LUMDEX_REGISTRY_FILE"); file && *file)
    return file;
  std::string base;
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/') {
    base = config;
  } else {
    base = homeFolder();
    if (base.empty())
      return std::string();
    base += "/.config";
  }
  return base + "/Quenrix/registry.reg";
}

std::string machineRegistryFile() {
  const char* file = std::getenv("LUMDEX_HKLM_FILE");
  return file ? file : "";
}

bool FileHive::stampOf(const std::string& path, Stamp& stamp) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) {
    stamp = Stamp{};
    return false;
  }
  stamp.exists = true;
  stamp.device = info.st_dev;
  stamp.inode = info.st_ino;
  stamp.size = static_cast<std::uint64_t>(info.st_size);
  stamp.modified = info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec;
  // The change time moves even when a writer puts the old modification time back, so such a write
  // still shows.
  stamp.changed = info.st_ctim.tv_sec * 1000000000LL + info.st_ctim.tv_nsec;
  return true;
}

FileHive::FileHive(std::u16string rootName) : m_rootName(std::move(rootName)) {}

// Defined here because destroying m_batchLock needs the complete FileLock, which the header only
// declares.
FileHive::~FileHive() = default;

void FileHive::usePath(const std::string& path) {
  if (path == m_path)
    return;
  if (m_batchLock)
    writeBatch(); // what the batch changed belongs to the file before
  m_path = path;
  m_known = false;
  m_stamp = Stamp{};
  m_root.clear();
}

FileHive::Load FileHive::load(std::string& text, std::vector<std::size_t>& skipped) {
  m_root.clear();
  text.clear();
  skipped.clear();
  switch (readWholeFile(m_path, kLargestFile, text)) {
  case ERROR_SUCCESS:
    skipped = parseRegistryText(text, m_rootName, m_root);
    return Load::Read;
  // Kept apart from Unreadable because modify() may create a missing file but must leave an
  // unreadable one alone.
  case ERROR_FILE_NOT_FOUND:
    return Load::Missing;
  default:
    return Load::Unreadable;
  }
}

std::string FileHive::keepDamagedCopy(const std::string& text) const {
  for (int number = 0; number < 1000; ++number) {
    const std::string copy = m_path + ".bad" + (number ? "." + std::to_string(number) : "");
    // O_EXCL makes finding a free name and taking it one step, so two processes cannot write the
    // same copy. Names run from ".bad" and ".bad.1" to ".bad.999".
    const int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      if (errno == EEXIST)
        continue;
      return std::string();
    }
    bool written = true;
    for (std::size_t done = 0; written && done < text.size();) {
      const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
      if (put < 0 && errno == EINTR)
        continue;
      written = put > 0;
      if (written)
        done += static_cast<std::size_t>(put);
    }
    // The callers replace the original once they have a path from here, so the copy must reach the
    // disk first.
    written = written && ::fsync(fd) == 0;
    ::close(fd);
    if (written)
      return copy;
    ::unlink(copy.c_str());
    return std::string();
  }
  return std::string();
}

void FileHive::reportSkipped(const std::vector<std::size_t>& skipped,
                             const std::string& copy) const {
  constexpr std::size_t kListed = 20;
  std::string message = "registry file \"" + m_path + "\": skipped unreadable line" +
                        (skipped.size() > 1 ? "s " : " ");
  for (std::size_t i = 0; i < skipped.size() && i < kListed; ++i)
    message += (i ? ", " : "") + std::to_string(skipped[i]);
  if (skipped.size() > kListed)
    message += " and " + std::to_string(skipped.size() - kListed) + " more";
  if (!copy.empty())
    message += "; the file as it was is kept as \"" + copy + "\"";
  message += '\n';
  std::fputs(message.c_str(), stderr);
}

Key& FileHive::tree(const std::string& path, bool writable) {
  usePath(path);
  // The batch's tree holds changes that the file lacks, and a reload would drop them. The repair
  // below would also wait for ever on the batch's own lock, since flock treats a second open of
  // the lock file as another holder.
  if (m_path.empty() || m_batchLock)
    return m_root; // within a batch no other writer changes the file
  Stamp now;
  // The stamp is taken before the read: if a write lands in between, m_stamp is older than the
  // file and the next call reads again.
  stampOf(m_path, now);
  if (m_known && now == m_stamp)
    return m_root;
  // Set before the load and whatever its result, so an unreadable file is not tried again, nor
  // damage reported again, on each call while the stamp stays the same.
  m_known = true;
  m_stamp = now;
  if (!now.exists) {
    m_root.clear();
    return m_root;
  }
  std::string text;
  std::vector<std::size_t> skipped;
  if (load(text, skipped) != Load::Read || skipped.empty())
    return m_root;
  if (!writable) {
    reportSkipped(skipped, std::string());
    return m_root;
  }
  // Writes the file again without the damage, unless a writer replaced it meanwhile.
  const FileLock lock(m_path);
  Stamp locked;
  std::string copy;
  if (lock.held() && stampOf(m_path, locked) && locked == now) {
    copy = keepDamagedCopy(text);
    if (!copy.empty() &&
        replaceFile(m_path, registryText(m_root, m_rootName), 0600, true) == ERROR_SUCCESS)
      stampOf(m_path, m_stamp);
  }
  reportSkipped(skipped, copy);
  return m_root;
}

LSTATUS FileHive::modify(const std::string& path, const std::function<LSTATUS(Key&)>& change) {
  usePath(path);
  if (m_path.empty())
    return change(m_root);
  if (m_batchLock) {
    const LSTATUS status = change(m_root);
    m_batchChanged = m_batchChanged || status == ERROR_SUCCESS;
    return status;
  }

  makeFolders(folderOf(m_path));
  auto lock = std::make_unique<FileLock>(m_path);
  if (!lock->held())
    return static_cast<LSTATUS>(errorFromErrno(lock->error()));
  // Another process may have written since the last read: always start from the file.
  m_known = false;
  std::string text;
  std::vector<std::size_t> skipped;
  if (load(text, skipped) == Load::Unreadable)
    return ERROR_ACCESS_DENIED;
  if (!skipped.empty()) {
    const std::string copy = keepDamagedCopy(text);
    reportSkipped(skipped, copy);
    if (copy.empty())
      return ERROR_ACCESS_DENIED; // the damaged lines would be lost
  }
  const LSTATUS status = change(m_root);
  // m_known is still false, so after a failed change or write the next tree() goes back to the
  // file.
  if (status != ERROR_SUCCESS)
    return status;
  if (m_batchDepth > 0) {
    m_batchLock = std::move(lock);
    m_batchChanged = true;
    return ERROR_SUCCESS;
  }

  const DWORD error = replaceFile(m_path, registryText(m_root, m_rootName), 0600, true);
  if (error != ERROR_SUCCESS)
    return static_cast<LSTATUS>(error);
  m_known = stampOf(m_path, m_stamp);
  return ERROR_SUCCESS;
}

void FileHive::beginBatch() {
  ++m_batchDepth;
}

LSTATUS FileHive::endBatch() {
  // An end without a begin leaves the depth at 0. After two begins the first end lowers it from 2
  // to 1 and writes nothing.
  if (m_batchDepth == 0 || --m_batchDepth > 0)
    return ERROR_SUCCESS;
  return writeBatch();
}

LSTATUS FileHive::writeBatch() {
  if (!m_batchLock)
    return ERROR_SUCCESS;
  DWORD error = ERROR_SUCCESS;
  if (m_batchChanged)
    error = replaceFile(m_path, registryText(m_root, m_rootName), 0600, true);
  // The stamp must be taken before the lock goes, or it could describe another process's write
  // that m_root does not hold. After a failed write m_known is false, and the next tree() drops
  // the batch's changes.
  m_known = error == ERROR_SUCCESS && stampOf(m_path, m_stamp);
  m_batchChanged = false;
  m_batchLock.reset();
  return static_cast<LSTATUS>(error);
}

} // namespace lumdex::registry
