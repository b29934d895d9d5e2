/*
 * Implements the global memory calls over two kinds of block. Fixed blocks are plain malloc memory
 * listed by address with their size; movable blocks are MovableBlock objects in the handle table,
 * with a lock count and memory that can be exchanged while the handle stays the same. The calls
 * that take a block look among the fixed ones first and then in the handle table, holding
 * blocksMutex throughout, so that lookup and change are one step for other threads.
 */
#include "platform/win32/memory/WinMemory.h"

#include "platform/win32/WinHandleTable.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>

namespace {

using lumdex::HandleKind;

// `size` is what the caller asked for and `capacity` what may be used without new memory; size
// never exceeds capacity. Shrinking lowers only the size.
struct MovableBlock : lumdex::HandleObject {
  std::unique_ptr<BYTE[]> memory; // null until the block has memory
  std::size_t size = 0;
  std::size_t capacity = 0;
  unsigned locks = 0;
};

// The fixed blocks by address, with their sizes, and the movable blocks' state, under one lock.
std::mutex& blocksMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<void*, std::size_t>& fixedBlocks() {
  static std::map<void*, std::size_t> blocks;
  return blocks;
}

// The fixed block at `block`, or end(). Under blocksMutex().
std::map<void*, std::size_t>::iterator findFixed(HGLOBAL block) {
  return fixedBlocks().find(reinterpret_cast<void*>(block));
}

// The shared pointer keeps the block's object alive while the caller works on it.
std::shared_ptr<MovableBlock> findMovable(HGLOBAL block) {
  return lumdex::findHandleAs<MovableBlock>(block, HandleKind::Memory);
}

// Memory of `bytes` bytes (at least one), the first `keep` copied from `from`, the rest zeroed when
// asked.
std::unique_ptr<BYTE[]> newMemory(std::size_t bytes, const BYTE* from, std::size_t keep,
                                  bool zero) {
  // The nothrow form turns a failed allocation into null, which the callers report as
  // ERROR_NOT_ENOUGH_MEMORY. `keep` must not exceed `bytes`; GlobalReAlloc ensures this by coming
  // here only to grow or for a block that has no memory and size 0.
  std::unique_ptr<BYTE[]> memory(new (std::nothrow) BYTE[bytes ? bytes : 1]);
  if (!memory)
    return nullptr;
  if (keep)
    std::memcpy(memory.get(), from, keep);
  if (zero && bytes > keep)
    std::memset(memory.get() + keep, 0, bytes - keep);
  return memory;
}

HGLOBAL invalid(HGLOBAL result) {
  SetLastError(ERROR_INVALID_HANDLE);
  return result;
}

} // namespace

HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes) {
  const bool zero = (flags & GMEM_ZEROINIT) != 0;
  if ((flags & GMEM_MOVEABLE) == 0) {
    // One byte is allocated for a request of 0, so the block still has an address of its own to be
    // listed under. The size recorded below remains 0.
    void* memory = zero ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
    if (!memory) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    std::lock_guard lock(blocksMutex());
    fixedBlocks().emplace(memory, bytes);
    SetLastError(ERROR_SUCCESS);
    return reinterpret_cast<HGLOBAL>(memory);
  }
  auto block = std::make_shared<MovableBlock>();
  if (bytes != 0) {
    block->memory = newMemory(bytes, nullptr, 0, zero);
    if (!block->memory) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    block->size = block->capacity = bytes;
  }
  const std::uint32_t id = lumdex::addHandle(HandleKind::Memory, std::move(block));
  if (id == 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  SetLastError(ERROR_SUCCESS);
  return lumdex::handleOf<HGLOBAL>(id);
}

void* GlobalLock(HGLOBAL block) {
  std::lock_guard lock(blocksMutex());
  if (findFixed(block) != fixedBlocks().end())
    return reinterpret_cast<void*>(block);
  const auto movable = findMovable(block);
  if (!movable)
    return invalid(nullptr);
  // A block without memory has nothing to hold in place, so no lock is counted.
  if (!movable->memory)
    return nullptr;
  ++movable->locks;
  return movable->memory.get();
}

BOOL GlobalUnlock(HGLOBAL block) {
  std::lock_guard lock(blocksMutex());
  if (findFixed(block) != fixedBlocks().end()) {
    SetLastError(ERROR_SUCCESS);
    return FALSE;
  }
  const auto movable = findMovable(block);
  if (!movable) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (movable->locks == 0) {
    SetLastError(ERROR_NOT_LOCKED);
    return FALSE;
  }
  --movable->locks;
  SetLastError(ERROR_SUCCESS);
  // After two GlobalLock calls the first unlock returns TRUE, the second FALSE with ERROR_SUCCESS,
  // and a third FALSE with ERROR_NOT_LOCKED. FALSE alone therefore does not mean failure; the last
  // error decides.
  return movable->locks != 0 ? TRUE : FALSE;
}

std::size_t GlobalSize(HGLOBAL block) {
  std::lock_guard lock(blocksMutex());
  if (const auto fixed = findFixed(block); fixed != fixedBlocks().end())
    return fixed->second;
  const auto movable = findMovable(block);
  if (!movable) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return movable->size;
}

HGLOBAL GlobalFree(HGLOBAL block) {
  std::lock_guard lock(blocksMutex());
  if (const auto fixed = findFixed(block); fixed != fixedBlocks().end()) {
    std::free(fixed->first);
    fixedBlocks().erase(fixed);
    return nullptr;
  }
  // Removing the handle drops the table's reference, and the memory goes with the last reference
  // to the block.
  if (lumdex::removeHandle(lumdex::handleId(block), {HandleKind::Memory}))
    return nullptr;
  return invalid(block);
}

HGLOBAL GlobalReAlloc(HGLOBAL block, std::size_t bytes, UINT flags) {
  const bool zero = (flags & GMEM_ZEROINIT) != 0;
  std::lock_guard lock(blocksMutex());
  if (const auto fixed = findFixed(block); fixed != fixedBlocks().end()) {
    const std::size_t oldSize = fixed->second;
    // When realloc fails, the old memory is untouched and still listed, so the caller's block
    // remains valid.
    void* memory = std::realloc(fixed->first, bytes ? bytes : 1);
    if (!memory) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    if (zero && bytes > oldSize)
      std::memset(static_cast<BYTE*>(memory) + oldSize, 0, bytes - oldSize);
    // The entry is erased even if the address did not change, because emplace would leave an
    // existing entry with its old size.
    fixedBlocks().erase(fixed);
    fixedBlocks().emplace(memory, bytes);
    SetLastError(ERROR_SUCCESS);
    return reinterpret_cast<HGLOBAL>(memory);
  }
  const auto movable = findMovable(block);
  if (!movable)
    return invalid(nullptr);
  // New memory is needed only beyond the capacity. A block of 100 bytes shrunk to 40 can grow to
  // 80 in place, even while locked; growing to 120 moves it and fails while a lock is held, since
  // pointers from GlobalLock would dangle.
  if (bytes > movable->capacity || !movable->memory) {
    if (movable->locks != 0) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    auto memory = newMemory(bytes, movable->memory.get(), movable->size, zero);
    if (!memory) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    movable->memory = std::move(memory);
    // Matches the one byte newMemory allocates for a size of 0.
    movable->capacity = bytes ? bytes : 1;
  } else if (zero && bytes > movable->size) {
    // Bytes past the old size may hold data from before a shrink. Growing from 40 to 80 clears
    // bytes 40 to 79.
    std::memset(movable->memory.get() + movable->size, 0, bytes - movable->size);
  }
  // Set last, because both branches above need the old size.
  movable->size = bytes;
  SetLastError(ERROR_SUCCESS);
  return block;
}
