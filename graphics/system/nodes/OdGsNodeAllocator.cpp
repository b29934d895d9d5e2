/*
 * Hands out raw storage for the graphics system, either from a table of pools or from the plain
 * heap, as the build chooses. Each pair of functions is bound to one table entry, so a block must
 * go back through the release function that matches its allocation.
 */
#include "graphics/system/nodes/OdGsNodeAllocator.h"

#include "runtime/memory/MtAllocator.h"

#include <cstdlib>
#include <new>

namespace {

#ifndef LUMDEX_GI_CHUNKS_ON_HEAP
// Four enhanced pools; made on first use and kept for the process.
IAllocator* nodeTable(unsigned index) {
  // Initialised once even when threads race for it, and not destroyed at exit, so blocks released
  // late still find their pool.
  static MtAllocatorSet* table = new MtAllocatorSet(4, 0xF);
  return (*table)[index];
}
#endif

void* allocFrom(unsigned index, std::size_t size) {
#ifdef LUMDEX_GI_CHUNKS_ON_HEAP
  (void)index;
  // malloc(0) may return null, which the check below would take for exhausted memory.
  void* block = std::malloc(size ? size : 1);
#else
  void* block = nodeTable(index)->alloc(size);
#endif
  if (!block)
    throw std::bad_alloc();
  return block;
}

void releaseTo(unsigned index, void* block) noexcept {
#ifdef LUMDEX_GI_CHUNKS_ON_HEAP
  (void)index;
  std::free(block);
#else
  nodeTable(index)->release(block);
#endif
}

} // namespace

void* odgsAllocNode(std::size_t size) {
  return allocFrom(0, size);
}

void odgsReleaseNode(void* block) noexcept {
  releaseTo(0, block);
}

void* odgsAllocRecording(std::size_t size) {
  return allocFrom(1, size);
}

void odgsReleaseRecording(void* block) noexcept {
  releaseTo(1, block);
}

void* odgsAllocWork(std::size_t size) {
  return allocFrom(2, size);
}

void odgsReleaseWork(void* block) noexcept {
  releaseTo(2, block);
}

void* odgsAllocContents(std::size_t size) {
  return allocFrom(3, size);
}

void odgsReleaseContents(void* block) noexcept {
  releaseTo(3, block);
}
