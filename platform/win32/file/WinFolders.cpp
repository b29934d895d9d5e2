// Folders: CreateDirectoryW and GetTempPathW of platform/win32/file/WinFile.h.
#include "platform/win32/file/WinFile.h"

#include "platform/win32/WinFileName.h"
#include "platform/win32/file/WinFileIo.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A private folder of the user: made with mode 0700 when missing; false when it is a link, no
// folder, another user's, or open to others.
bool privateFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
    return false;
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
         (info.st_mode & 077) == 0;
}

// An absolute folder from the environment; empty when unset or relative.
std::string absoluteFolder(const char* variable) {
  const char* value = std::getenv(variable);
  return value && value[0] == '/' ? std::string(value) : std::string();
}

bool isFolder(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The temporary folder's path with a trailing slash; empty when it cannot be had safely.
std::string temporaryFolder() {
  if (const std::string runtime = absoluteFolder("XDG_RUNTIME_DIR");
      !runtime.empty() && isFolder(runtime)) {
    const std::string folder = runtime + "/lumdex";
    return privateFolder(folder) ? folder + "/" : std::string();
  }
  std::string cache = absoluteFolder("XDG_CACHE_HOME");
  if (cache.empty()) {
    const std::string home = absoluteFolder("HOME");
    if (home.empty())
      return std::string();
    cache = home + "/.cache";
  }
  ::mkdir(cache.c_str(), 0700);
  const std::string base = cache + "/lumdex";
  if (!privateFolder(base) || !privateFolder(base + "/temp"))
    return std::string();
  return base + "/temp/";
}

} // namespace

BOOL CreateDirectoryW(LPCWSTR pathName, SECURITY_ATTRIBUTES* /*security*/) {
  if (!pathName || !*pathName) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  if (::mkdir(lumdex::systemPath(pathName).c_str(), 0777) == 0) {
    SetLastError(ERROR_SUCCESS);
    return TRUE;
  }
  // One level only: a missing folder above is a missing path.
  SetLastError(errno == EEXIST   ? ERROR_ALREADY_EXISTS
               : errno == ENOENT ? ERROR_PATH_NOT_FOUND
                                 : lumdex::errorFromErrno(errno));
  return FALSE;
}

DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer) {
  const std::string folder = temporaryFolder();
  if (folder.empty()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  const std::u16string path = lumdex::utf16FromSystemName(folder);
  if (!buffer || bufferLength <= path.size()) {
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(path.size() + 1);
  }
  path.copy(buffer, path.size());
  buffer[path.size()] = 0;
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(path.size());
}
