/*
 * Finds the running executable through the /proc/self/exe link and derives the program's data
 * folder from it. GetModuleFileNameW copies the path into the caller's buffer, programDataFolder
 * calls it with a buffer of its own, and programDataFolderOf does the rest on text alone, without
 * touching the disk.
 */
#include "platform/win32/module/WinModulePath.h"

#include "platform/win32/WinFileName.h"

#include <string>

#include <unistd.h>

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
  if (module && module != GetModuleHandleW(nullptr)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  // readlink neither ends the text with NUL nor reports a cut, so an answer that fills the buffer
  // may be incomplete; the buffer doubles (256, 512, ...) until room is left over.
  std::string path(256, '\0');
  while (true) {
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length < 0) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return 0;
    }
    if (static_cast<std::size_t>(length) < path.size()) {
      path.resize(static_cast<std::size_t>(length));
      break;
    }
    path.resize(path.size() * 2);
  }
  const std::u16string wide = lumdex::utf16FromSystemName(path);
  if (!fileName || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (wide.size() < size) {
    wide.copy(fileName, wide.size());
    fileName[wide.size()] = 0;
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(wide.size());
  }
  // A 10-unit path with size 8 leaves 7 units and the NUL, and answers 8.
  wide.copy(fileName, size - 1);
  fileName[size - 1] = 0;
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return size;
}

namespace lumdex {

std::u16string programDataFolderOf(std::u16string_view executable, std::u16string_view name) {
  // bin/program -> share/lumdex beside bin/.
  const std::size_t programSlash = executable.rfind(u'/');
  // A program directly under "/" has no folder whose neighbour could be share.
  if (programSlash == std::u16string_view::npos || programSlash == 0)
    return {};
  const std::u16string_view binFolder = executable.substr(0, programSlash);
  const std::size_t binSlash = binFolder.rfind(u'/');
  if (binSlash == std::u16string_view::npos)
    return {};
  std::u16string folder(binFolder.substr(0, binSlash));
  folder += u"/share/lumdex";
  if (!name.empty()) {
    folder += u'/';
    folder += name;
  }
  return folder;
}

std::u16string programDataFolder(std::u16string_view name) {
  std::u16string path(4096, u'\0');
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  // An answer as large as the buffer means a cut path, which would name a wrong folder.
  if (length == 0 || length >= path.size())
    return {};
  path.resize(length);
  return programDataFolderOf(path, name);
}

} // namespace lumdex
