#include "platform/win32/registry/RegistryHive.h"

#include "platform/win32/file/WinFile.h"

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

LSTATUS statusFromErrno(int error) {
  switch (error) {
  case EACCES:
  case EPERM:
  case EROFS:
    return ERROR_ACCESS_DENIED;
  case ENOENT:
  case ENOTDIR:
    return ERROR_PATH_NOT_FOUND;
  case ENOSPC:
  case EDQUOT:
  case EFBIG:
    return ERROR_DISK_FULL;
  default:
    return ERROR_GEN_FAILURE;
  }
}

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

// False when reading fails; a file that shrank meanwhile gives what it holds.
bool readAll(int fd, std::uint64_t size, std::string& text) {
  text.assign(size, '\0');
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t got = ::read(fd, text.data() + done, text.size() - done);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      return false;
    if (got == 0)
      break;
    done += static_cast<std::size_t>(got);
  }
  text.resize(done);
  return true;
}

bool writeAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR)
      continue;
    if (put <= 0) {
      if (put == 0)
        errno = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(put);
  }
  return true;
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
  const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return errno == ENOENT ? Load::Missing : Load::Unreadable;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return Load::Unreadable;
  }
  std::string text;
  const bool fits = static_cast<std::uint64_t>(info.st_size) <= kLargestFile;
  const bool read = fits && readAll(fd, static_cast<std::uint64_t>(info.st_size), text);
  ::close(fd);
  if (fits && !read)
    return Load::Unreadable;
  return read && parseRegistryText(text, m_rootName, m_root) ? Load::Read : Load::Unparsable;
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
    return statusFromErrno(lock.error());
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

  const std::string text = registryText(m_root, m_rootName);
  std::string temporary = m_path + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC); // mode 0600
  if (fd < 0)
    return statusFromErrno(errno);
  bool written = writeAll(fd, text);
  while (written && ::fsync(fd) != 0) {
    if (errno != EINTR)
      written = false;
  }
  const int writeError = errno;
  if (::close(fd) != 0 && errno != EINTR && written)
    written = false;
  if (!written || ::rename(temporary.c_str(), m_path.c_str()) != 0) {
    const int error = written ? errno : writeError;
    ::unlink(temporary.c_str());
    return statusFromErrno(error);
  }
  m_known = stampOf(m_path, m_stamp);
  return ERROR_SUCCESS;
}

} // namespace lumdex::registry
