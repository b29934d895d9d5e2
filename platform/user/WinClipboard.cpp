/*
 * Implements the clipboard calls and the dropped-file lists on global memory blocks. One
 * process-wide state, guarded by a mutex, records which thread has the clipboard open; setting,
 * reading and emptying need that thread. Data that is set is copied to bytes at once: with a host
 * it waits in a pending list until the clipboard is closed, without one it stays in a local map.
 * The handles themselves are kept per format, so that they can be freed when replaced or emptied.
 * Drop lists are built and parsed as plain bytes, with the block functions as thin wrappers around
 * that.
 */
#include "platform/user/WinClipboard.h"

#include "platform/user/internal/UserObjects.h"
#include "platform/win32/time/WinThreadId.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

namespace {

struct Clipboard {
  std::mutex mutex;
  // Zero means closed, so a thread id must not be 0.
  DWORD openThread = 0;
  HWND openOwner = nullptr;
  // Blocks set since the clipboard was last emptied, and blocks handed out by GetClipboardData.
  std::map<UINT, HANDLE> blocks;
  // Data kept in this process when there is no binding.
  std::map<UINT, std::vector<BYTE>> local;
  // What the open session set, for the binding at CloseClipboard.
  std::vector<lumdex::user::ClipboardEntry> pending;
  lumdex::user::ClipboardHost* host = nullptr;
};

// Allocated once and not deleted, so the state can still be used while other static objects are
// being destroyed.
Clipboard& clipboard() {
  static auto* const instance = new Clipboard;
  return *instance;
}

bool openHere(Clipboard& state) {
  return state.openThread == GetCurrentThreadId();
}

// The pointer leads into `pending`: it holds just until that list changes, and the caller must
// keep the mutex locked meanwhile.
const lumdex::user::ClipboardEntry* pendingEntry(const Clipboard& state, UINT format) {
  for (const lumdex::user::ClipboardEntry& entry : state.pending)
    if (entry.format == format)
      return &entry;
  return nullptr;
}

// Answers a copy, so the block is unlocked again on return. A block of size 0 or one that cannot
// be locked gives no bytes.
std::vector<BYTE> bytesOf(HANDLE block) {
  std::vector<BYTE> bytes;
  const std::size_t size = GlobalSize(block);
  const void* memory = GlobalLock(block);
  if (memory && size)
    bytes.assign(static_cast<const BYTE*>(memory), static_cast<const BYTE*>(memory) + size);
  GlobalUnlock(block);
  return bytes;
}

HANDLE blockOf(const std::vector<BYTE>& bytes) {
  // Empty data still asks for one byte, so that the block does not have size 0.
  HANDLE block = GlobalAlloc(GMEM_MOVEABLE, std::max<std::size_t>(bytes.size(), 1));
  if (!block)
    return nullptr;
  if (void* memory = GlobalLock(block)) {
    if (!bytes.empty())
      std::memcpy(memory, bytes.data(), bytes.size());
    GlobalUnlock(block);
  }
  return block;
}

void freeBlocks(Clipboard& state) {
  for (const auto& entry : state.blocks)
    GlobalFree(entry.second);
  state.blocks.clear();
}

// The drop list's header and the paths after it; false for a block that is no list.
bool readDrop(HDROP drop, DROPFILES& header, std::vector<std::u16string>& paths) {
  const std::size_t size = GlobalSize(drop);
  const auto* bytes = static_cast<const BYTE*>(GlobalLock(drop));
  if (!bytes)
    return false;
  const bool ok = lumdex::user::readDropFiles(bytes, size, header, paths);
  GlobalUnlock(drop);
  return ok;
}

} // namespace

namespace lumdex::user {

std::vector<BYTE> dropFilesBytes(const std::vector<std::u16string>& paths, POINT point,
                                 bool nonClient) {
  // Starts at 1 for the final NUL. Paths of 4 and 5 units need 1 + 5 + 6 = 12 units, so 24 bytes
  // after the 20 of the header.
  std::size_t units = 1;
  for (const auto& path : paths)
    units += path.size() + 1;
  std::vector<BYTE> bytes(sizeof(DROPFILES) + units * sizeof(char16_t), 0);
  const DROPFILES header{sizeof(DROPFILES), point, nonClient ? TRUE : FALSE, TRUE};
  std::memcpy(bytes.data(), &header, sizeof header);
  std::size_t offset = sizeof header;
  for (const auto& path : paths) {
    std::memcpy(bytes.data() + offset, path.data(), path.size() * sizeof(char16_t));
    // Steps over the NUL without writing it, since the buffer began as zeros. Paths must not be
    // empty: an empty one reads back as the end of the list.
    offset += (path.size() + 1) * sizeof(char16_t);
  }
  return bytes;
}

// New paths are added to whatever `paths` holds. Narrow names are widened byte by byte with no
// code page, and a last path without its NUL is left out although the result is still true.
bool readDropFiles(const BYTE* bytes, std::size_t size, DROPFILES& header,
                   std::vector<std::u16string>& paths) {
  if (!bytes || size < sizeof(DROPFILES))
    return false;
  std::memcpy(&header, bytes, sizeof header);
  // The list may start beyond the header but not inside it. An offset equal to `size` is accepted
  // and gives no paths.
  if (header.pFiles < sizeof(DROPFILES) || header.pFiles > size)
    return false;
  std::u16string current;
  const std::size_t step = header.fWide ? 2 : 1;
  for (std::size_t offset = header.pFiles; offset + step <= size; offset += step) {
    char16_t unit;
    if (header.fWide)
      std::memcpy(&unit, bytes + offset, sizeof unit);
    else
      unit = bytes[offset];
    if (unit == 0) {
      if (current.empty())
        break; // the final NUL
      paths.push_back(std::move(current));
      // A moved-from string has no guaranteed content, so it is cleared before the next path.
      current.clear();
    } else {
      current.push_back(unit);
    }
  }
  return true;
}

HDROP makeDropFiles(const std::vector<std::u16string>& paths, POINT point, bool nonClient) {
  const std::vector<BYTE> bytes = dropFilesBytes(paths, point, nonClient);
  HDROP drop = GlobalAlloc(GHND, bytes.size());
  if (!drop)
    return nullptr;
  std::memcpy(GlobalLock(drop), bytes.data(), bytes.size());
  GlobalUnlock(drop);
  return drop;
}

// Stores the pointer without owning it, so the host must stay alive until another or null is set.
// Its methods are called with the mutex held and must not call back into the clipboard functions.
// Data already in `local` is not passed on to it.
void setClipboardHost(ClipboardHost* host) {
  Clipboard& state = clipboard();
  std::lock_guard lock(state.mutex);
  state.host = host;
}

} // namespace lumdex::user

BOOL OpenClipboard(HWND owner) {
  Clipboard& state = clipboard();
  std::lock_guard lock(state.mutex);
  // The thread that has it open may open it again, which just replaces the owner. Opens are not
  // counted, so a single CloseClipboard ends the session.
  if (state.openThread != 0 && !openHere(state)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  state.openThread = GetCurrentThreadId();
  state.openOwner = owner;
  return TRUE;
}

BOOL CloseClipboard() {
  Clipboard& state = clipboard();
  std::lock_guard lock(state.mutex);
  if (!openHere(state)) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return FALSE;
  }
  state.openThread = 0;
  state.openOwner = nullptr;
  // The host hears nothing when the session set no data. The blocks stay in the map after closing,
  // so handles given out earlier are not freed here.
  if (state.host && !state.pending.empty())
    state.host->publish(state.pending);
  state.pending.clear();
  return TRUE;
}

BOOL EmptyClipboard() {
  Clipboard& state = clipboard();
  std::lock_guard lock(state.mutex);
  if (!openHere(state)) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return FALSE;
  }
  // Frees the handles set or handed out so far; callers must not use them afterwards. The host is
  // cleared right away, not at CloseClipboard.
  freeBlocks(state);
  state.local.clear();
  state.pending.clear();
  if (state.host)
    state.host->clear();
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  Clipboard& state = clipboard();
  std::lock_guard lock(state.mutex);
  if (!openHere(state)) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  // On a refusal nothing has been stored, so the block still belongs to the caller.
  if (!data || GlobalSize(data) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::vector<BYTE> bytes = bytesOf(data);
  // Setting the same handle again must not free it, as it is about to be stored once more.
  if (const auto found = state.blocks.find(format);
      found != state.blocks.end() && found->second != data)
    GlobalFree(found->second);
  state.blocks[format] = data;
  if (state.host) {
    // A format set twice moves to the end: setting 13, 15, 13 publishes 15 and then 13, with the
    // newer bytes.
    const auto same = std::find_if(state.pending.begin(), state.pending.end(),
                                   [format](const auto& entry) { return entry.format == format; });
    if (same != state.pending.end())
      state.pending.erase(same);
    state.pending.push_back({format, lumdex::user::atomName(format), std::move(bytes)});
  } else {
    state.local[format] = std::move(bytes);
  }
  return data;
}

HANDLE GetClipboardData(UINT format) {
  Clipboard& state = clipboard();
  std::lock_guard lock(state.mutex);
  if (!openHere(state)) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  std::vector<BYTE> bytes;
  // Looked up first, because the host does not get this session's data until the clipboard is
  // closed.
  if (const lumdex::user::ClipboardEntry* entry = pendingEntry(state, format)) {
    bytes = entry->data;
  } else if (state.host) {
    if (!state.host->data(format, lumdex::user::atomName(format), bytes))
      return nullptr;
  } else {
    const auto found = state.local.find(format);
    if (found == state.local.end())
      return nullptr;
    bytes = found->second;
  }
  // While the bytes are unchanged the same handle is answered again, so pointers a caller holds
  // stay good. Otherwise the old block is freed and a new one takes its place, also when a caller
  // has written into the block since it was set.
  if (const auto found = state.blocks.find(format); found != state.blocks.end()) {
    if (bytesOf(found->second) == bytes)
      return found->second;
    GlobalFree(found->second);
    state.blocks.erase(found);
  }
  HANDLE block = blockOf(bytes);
  if (block)
    state.blocks[format] = block;
  return block;
}

// Needs no open clipboard, unlike GetClipboardData.
BOOL IsClipboardFormatAvailable(UINT format) {
  Clipboard& state = clipboard();
  std::lock_guard lock(state.mutex);
  if (pendingEntry(state, format))
    return TRUE;
  if (state.host)
    return state.host->hasData(format, lumdex::user::atomName(format)) ? TRUE : FALSE;
  return state.local.count(format) ? TRUE : FALSE;
}

UINT RegisterClipboardFormatW(LPCWSTR name) {
  return lumdex::user::registerAtom(name);
}

int GetClipboardFormatNameW(UINT format, LPWSTR name, int capacity) {
  const std::u16string text = lumdex::user::atomName(format);
  if (text.empty() || !name || capacity <= 0)
    return 0;
  // Leaves one unit for the NUL: a capacity of 4 takes three characters of a longer name and
  // answers 3.
  const int length = std::min<int>(capacity - 1, static_cast<int>(text.size()));
  std::copy_n(text.data(), length, name);
  name[length] = 0;
  return length;
}

HWND GetOpenClipboardWindow() {
  Clipboard& state = clipboard();
  std::lock_guard lock(state.mutex);
  return state.openOwner;
}

void DragAcceptFiles(HWND window, BOOL accept) {
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_EXSTYLE);
  // The constant is widened before it is inverted, so the mask keeps the upper style bits.
  SetWindowLongPtrW(window, GWL_EXSTYLE,
                    accept ? (style | WS_EX_ACCEPTFILES) : (style & ~LONG_PTR{WS_EX_ACCEPTFILES}));
}

UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR file, UINT capacity) {
  DROPFILES header{};
  std::vector<std::u16string> paths;
  if (!readDrop(drop, header, paths))
    return 0;
  // Tested before the range check, which would otherwise refuse this value as an index.
  if (index == 0xFFFFFFFFu)
    return static_cast<UINT>(paths.size());
  if (index >= paths.size())
    return 0;
  const std::u16string& path = paths[index];
  if (!file)
    return static_cast<UINT>(path.size());
  if (capacity == 0)
    return 0;
  // For C:\a.txt a null buffer answers 8, so 9 units are needed. A capacity of 5 stores C:\a and
  // answers 4.
  const UINT length = std::min<UINT>(capacity - 1, static_cast<UINT>(path.size()));
  std::copy_n(path.data(), length, file);
  file[length] = 0;
  return length;
}

// The point is filled in for a drop outside the client area too, although the answer is then
// FALSE. For a bad block it is left as it was.
BOOL DragQueryPoint(HDROP drop, POINT* point) {
  DROPFILES header{};
  std::vector<std::u16string> paths;
  if (!point || !readDrop(drop, header, paths))
    return FALSE;
  *point = header.pt;
  return header.fNC ? FALSE : TRUE;
}

// Ends the caller's use of the list. A block handed to SetClipboardData must not come here, since
// the clipboard frees it itself.
void DragFinish(HDROP drop) {
  GlobalFree(drop);
}
