/*
 * Maps the three Windows standard handles onto descriptors 0, 1 and 2 and does console output
 * through POSIX calls. There is no table behind the handles: descriptorOf compares a handle with
 * the three known values, and the public calls build on that answer. WriteConsoleW converts UTF-16
 * to UTF-8 and WriteStdHandle passes raw bytes, and both end in writeAll, which sets the last
 * error for them.
 */
#include "platform/win32/console/WinConsole.h"

#include "platform/win32/text/WinText.h"

#include <cerrno>
#include <cstdint>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The standard handles carry the Windows numbers as their ids; the file table never reaches them.
HANDLE handleOf(DWORD stdHandle) {
  // The number is widened without sign extension: STD_INPUT_HANDLE, -10 as a DWORD, becomes
  // 0xFFFFFFF6. On a 64-bit build that keeps it apart from INVALID_HANDLE_VALUE, which has all 64
  // bits set.
  return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(stdHandle));
}

// The descriptor behind a standard handle, or -1.
int descriptorOf(HANDLE handle) {
  if (handle == handleOf(STD_INPUT_HANDLE))
    return STDIN_FILENO;
  if (handle == handleOf(STD_OUTPUT_HANDLE))
    return STDOUT_FILENO;
  if (handle == handleOf(STD_ERROR_HANDLE))
    return STDERR_FILENO;
  return -1;
}

DWORD errorFromErrno(int error) {
  switch (error) {
  case EBADF:
    return ERROR_INVALID_HANDLE;
  case ENOSPC:
  case EDQUOT:
  case EFBIG:
    return ERROR_DISK_FULL;
  case EACCES:
  case EPERM:
    return ERROR_ACCESS_DENIED;
  default:
    return ERROR_GEN_FAILURE;
  }
}

// Repeats write until `count` bytes are out: if 10 are asked and 4 go out, the next call starts at
// offset 4 with 6 left. On failure `written`, which may be null, receives what went out before the
// error.
BOOL writeAll(int fd, const char* bytes, DWORD count, DWORD* written) {
  DWORD done = 0;
  while (done < count) {
    const ssize_t put = ::write(fd, bytes + done, count - done);
    if (put < 0) {
      if (errno == EINTR)
        continue;
      SetLastError(errorFromErrno(errno));
      if (written)
        *written = done;
      return FALSE;
    }
    if (put == 0) {
      // No progress and no error: give up rather than spin.
      SetLastError(ERROR_GEN_FAILURE);
      if (written)
        *written = done;
      return FALSE;
    }
    done += static_cast<DWORD>(put);
  }
  if (written)
    *written = done;
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

} // namespace

HANDLE GetStdHandle(DWORD stdHandle) {
  if (stdHandle != STD_INPUT_HANDLE && stdHandle != STD_OUTPUT_HANDLE &&
      stdHandle != STD_ERROR_HANDLE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  SetLastError(ERROR_SUCCESS);
  return handleOf(stdHandle);
}

DWORD GetFileType(HANDLE file) {
  const int fd = descriptorOf(file);
  struct stat info;
  if (fd < 0 || ::fstat(fd, &info) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FILE_TYPE_UNKNOWN;
  }
  SetLastError(ERROR_SUCCESS);
  // A descriptor of another kind falls through to FILE_TYPE_UNKNOWN with ERROR_SUCCESS, so the
  // last error tells it from a bad handle.
  if (S_ISCHR(info.st_mode))
    return FILE_TYPE_CHAR;
  if (S_ISREG(info.st_mode) || S_ISBLK(info.st_mode))
    return FILE_TYPE_DISK;
  if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))
    return FILE_TYPE_PIPE;
  return FILE_TYPE_UNKNOWN;
}

BOOL WriteConsoleW(HANDLE console, const void* buffer, DWORD chars, DWORD* charsWritten,
                   void* /*reserved*/) {
  if (charsWritten)
    *charsWritten = 0;
  const int fd = descriptorOf(console);
  if (fd < 0 || fd == STDIN_FILENO || !::isatty(fd)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (chars == 0) {
    SetLastError(ERROR_SUCCESS);
    return TRUE;
  }
  const auto* wide = static_cast<const WCHAR*>(buffer);
  const int wideLength = static_cast<int>(chars);
  // The first call measures and the second fills. The explicit length means no terminator is
  // needed or counted; one unit U+00E9 gives 2 bytes.
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, wideLength, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, wideLength, utf8.data(), bytes, nullptr, nullptr);
  if (!writeAll(fd, utf8.data(), static_cast<DWORD>(utf8.size()), nullptr))
    return FALSE;
  // Counts UTF-16 units, not UTF-8 bytes. It stays 0 when writeAll fails, even if part of the text
  // went out.
  if (charsWritten)
    *charsWritten = chars;
  return TRUE;
}

bool IsStdHandle(HANDLE handle) {
  return descriptorOf(handle) >= 0;
}

BOOL WriteStdHandle(HANDLE handle, const void* buffer, DWORD count, DWORD* bytesWritten) {
  if (bytesWritten)
    *bytesWritten = 0;
  const int fd = descriptorOf(handle);
  if (fd < 0 || fd == STDIN_FILENO) {
    // Standard input is a known handle that cannot be written, hence a different error from an
    // unknown handle.
    SetLastError(fd < 0 ? ERROR_INVALID_HANDLE : ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return writeAll(fd, static_cast<const char*>(buffer), count, bytesWritten);
}
