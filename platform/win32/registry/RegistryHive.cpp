#include "platform/win32/registry/RegistryHive.h"

#include "platform/win32/file/WinFile.h"
#include "platform/win32/file/WinFileIo.h"

#include <cerrno>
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
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir && found->pw_dir[0] == '/')
    return found->pw_dir;
  return std::string();
}

// Makes the missing folders of `folder` with mode 0700.
void makeFolders(const std::string& folder) {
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

// An exclusive advisory lock on "<path>.lock", released when the object goes.
class FileLock {
public:
  explicit FileLock(const std::string& path) {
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

} // namespace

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
  stamp.changed = info.st_ctim.tv_sec * 1000000000LL + info.st_ctim.tv_nsec;
  return true;
}

void FileHive::usePath(const std::string& path) {
  if (path == m_path)
    return;
  m_path = path;
  m_known = false;
  m_stamp = Stamp{};
  m_root.clear();
}

FileHive::Load FileHive::load() {
  m_root.clear();
  std::string text;
  switch (readWholeFile(m_path, kLargestFile, text)) {
  case ERROR_SUCCESS:
    return parseRegistryText(text, m_rootName, m_root) ? Load::Read : Load::Unparsable;
  case ERROR_FILE_NOT_FOUND:
    return Load::Missing;
  default:
    return Load::Unreadable;
  }
}

void FileHive::setAside(const Stamp& stamp, bool locked) {
  const auto rename = [&] {
    // Only the file that was read: a writer may have replaced it meanwhile.
    Stamp now;
    if (stampOf(m_path, now) && now.device == stamp.device && now.inode == stamp.inode)
      ::rename(m_path.c_str(), (m_path + ".bad").c_str());
  };
  if (locked) {
    rename();
  } else {
    const FileLock lock(m_path);
    if (lock.held())
      rename();
  }
}

Key& FileHive::tree(const std::string& path, bool writable) {
  usePath(path);
  if (m_path.empty())
    return m_root;
  Stamp now;
  stampOf(m_path, now);
  if (m_known && now == m_stamp)
    return m_root;
  m_known = true;
  m_stamp = now;
  if (!now.exists) {
    m_root.clear();
    return m_root;
  }
  if (load() == Load::Unparsable && writable) {
    setAside(now, /*locked=*/false);
    stampOf(m_path, m_stamp);
  }
  return m_root;
}

LSTATUS FileHive::modify(const std::string& path, const std::function<LSTATUS(Key&)>& change) {
  usePath(path);
  if (m_path.empty())
    return change(m_root);

  makeFolders(folderOf(m_path));
  const FileLock lock(m_path);
  if (!lock.held())
    return static_cast<LSTATUS>(errorFromErrno(lock.error()));
  // Another process may have written since the last read: always start from the file.
  Stamp read;
  stampOf(m_path, read);
  m_known = false;
  switch (load()) {
  case Load::Read:
  case Load::Missing:
    break;
  case Load::Unreadable:
    return ERROR_ACCESS_DENIED;
  case Load::Unparsable:
    setAside(read, /*locked=*/true);
    break;
  }
  const LSTATUS status = change(m_root);
  if (status != ERROR_SUCCESS)
    return status;

  const DWORD error = replaceFile(m_path, registryText(m_root, m_rootName), 0600, true);
  if (error != ERROR_SUCCESS)
    return static_cast<LSTATUS>(error);
  m_known = stampOf(m_path, m_stamp);
  return ERROR_SUCCESS;
}

} // namespace lumdex::registry
