/*
 * Packs a file path into the fixed block one process sends another, and unpacks it on the other
 * side. Both directions use UTF-8, and a refused input leaves the caller's output untouched.
 */
#include "app/shell/HandOver.h"

#include "platform/win32/text/WinText.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace lumdex::app {

bool makeHandOverBlock(const CString& path, HandOverBlock& block) {
  std::string narrow = path.toNarrow(65001);
  std::error_code error;
  // The receiving process may have another current folder, so a relative name must be resolved
  // here. If that fails, the path goes out as given.
  const std::filesystem::path absolute = std::filesystem::absolute(narrow, error);
  if (!error)
    narrow = absolute.string();
  if (narrow.size() > sizeof(block.path) - 1)
    return false;
  block.kind = 1;
  std::memset(block.path, 0, sizeof(block.path));
  std::memcpy(block.path, narrow.data(), narrow.size());
  return true;
}

bool readHandOverBlock(const COPYDATASTRUCT* data, CString& path) {
  if (!data || data->dwData != 1 || data->cbData != sizeof(HandOverBlock) || !data->lpData)
    return false;
  HandOverBlock block;
  std::memcpy(&block, data->lpData, sizeof(block));
  if (block.kind != 1)
    return false;
  const std::size_t length = strnlen(block.path, sizeof(block.path));
  std::u16string wide(length, u'\0');
  // UTF-16 never needs more units than UTF-8 needs bytes, so a buffer of `length` units is enough.
  const int units = length ? MultiByteToWideChar(65001, 0, block.path, static_cast<int>(length),
                                                 wide.data(), static_cast<int>(length))
                           : 0;
  wide.resize(static_cast<std::size_t>(units > 0 ? units : 0));
  path = CString(std::move(wide));
  return true;
}

} // namespace lumdex::app
