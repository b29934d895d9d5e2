/*
 * Holds the errno translation and two whole-file helpers that return a Win32 error code instead of
 * setting the last error. readWholeFile loads a regular file up to a size limit. replaceFile
 * writes a temporary file beside the target and renames it over the target, so readers see either
 * the old content or the new.
 */
#include "platform/win32/file/WinFileIo.h"

#include "platform/win32/file/WinFile.h"

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumdex {

DWORD errorFromErrno(int error) {
  switch (error) {
  case ENOENT:
    return ERROR_FILE_NOT_FOUND;
  case ENOTDIR:
  case ELOOP:
    return ERROR_PATH_NOT_FOUND;
  case EMFILE:
  case ENFILE:
    return ERROR_TOO_MANY_OPEN_FILES;
  case EACCES:
  case EPERM:
  case EROFS:
  case EISDIR:
  case ETXTBSY:
    return ERROR_ACCESS_DENIED;
  case EBADF:
    return ERROR_INVALID_HANDLE;
  case ENOMEM:
    return ERROR_NOT_ENOUGH_MEMORY;
  case EEXIST:
    return ERROR_FILE_EXISTS;
  case ENOSPC:
  case EDQUOT:
  case EFBIG:
    return ERROR_DISK_FULL;
  case ENAMETOOLONG:
    return ERROR_FILENAME_EXCED_RANGE;
  case EINVAL:
    return ERROR_INVALID_PARAMETER;
  default:
    return ERROR_GEN_FAILURE;
  }
}

// When opening or the checks fail, `bytes` and `status` are left alone. After a read error `bytes`
// keeps the part already read and `status` is still filled.
DWORD readWholeFile(const std::string& path, std::uint64_t largest, std::string& bytes,
                    struct stat* status) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return errorFromErrno(errno);
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<std::uint64_t>(info.st_size) > largest) {
    ::close(fd);
    return ERROR_ACCESS_DENIED;
  }
  bytes.assign(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t done = 0;
  DWORD result = ERROR_SUCCESS;
  while (done < bytes.size()) {
    const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      result = errorFromErrno(errno);
    if (got <= 0)
      break; // a file that shrank meanwhile gives what it holds
    done += static_cast<std::size_t>(got);
  }
  ::close(fd);
  bytes.resize(done);
  if (status)
    *status = info;
  return result;
}

DWORD replaceFile(const std::string& path, std::string_view bytes, mode_t mode, bool exactMode) {
  static std::atomic<unsigned> counter{0};
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    // The process id and the shared counter keep writers apart: process 41 may use
    // "a.cfg.tmp41-1". Being in the target's folder keeps the rename within one file system.
    temporary = path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    // With `exactMode` the file starts as 0600 and fchmod then sets `mode` untouched by the umask;
    // otherwise the umask applies to `mode`.
    fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exactMode ? 0600 : mode);
    // Just a taken name is worth another try.
    if (fd < 0 && errno != EEXIST)
      break;
  }
  if (fd < 0)
    return errno == ENOENT ? ERROR_PATH_NOT_FOUND : errorFromErrno(errno);
  int error = 0;
  if (exactMode && ::fchmod(fd, mode) != 0)
    error = errno;
  for (std::size_t done = 0; error == 0 && done < bytes.size();) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR)
      continue;
    if (put <= 0)
      error = put < 0 ? errno : ENOSPC;
    else
      done += static_cast<std::size_t>(put);
  }
  // Data is flushed before the rename, so the target name is not given to content the system has
  // yet to store.
  while (error == 0 && ::fsync(fd) != 0) {
    if (errno != EINTR)
      error = errno;
  }
  ::close(fd);
  if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0)
    error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return errorFromErrno(error);
  }
  return ERROR_SUCCESS;
}

} // namespace lumdex
