#pragma once
// POSIX file helpers of the platform layer's file calls. Private to the platform layer.

#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <string>
#include <string_view>

#include <sys/types.h>

struct stat;

namespace lumdex {

// The Windows error code of an errno value.
DWORD errorFromErrno(int error);

// Reads a whole regular file of at most `largest` bytes; its status goes to `status` when given.
// ERROR_SUCCESS, ERROR_FILE_NOT_FOUND when it does not exist, ERROR_ACCESS_DENIED when it is no
// regular file or larger, or the error of reading.
DWORD readWholeFile(const std::string& path, std::uint64_t largest, std::string& bytes,
                    struct stat* status = nullptr);

// Replaces `path` by a file holding `bytes`: a new file in the same folder, written, flushed to
// disk and renamed over the old one, so the old file stays whole when anything fails; nothing is
// left behind. The new file's mode is `mode` exactly when `exactMode`, else `mode` less the
// umask. ERROR_SUCCESS or the error (ERROR_PATH_NOT_FOUND when the folder is missing).
DWORD replaceFile(const std::string& path, std::string_view bytes, mode_t mode, bool exactMode);

} // namespace lumdex
