/*
 * Replaces the process's allocation functions with wrappers that pass each request to the C
 * library and keep a running total of live bytes and its peak. The wrappers report blocks through
 * counted and released, which act only while g_counting is set. start, stop and the two getters
 * work on the same atomics, so one count serves all threads. Under the address or thread sanitizer
 * only stubs are built, which report 0.
 */
#include "fileio/dwg/benchmarks/HeapCounter.h"

#include <atomic>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)

namespace heap_counter {
bool available() {
  return false;
}
void start() {}
void stop() {}
std::int64_t current() {
  return 0;
}
std::int64_t peak() {
  return 0;
}
} // namespace heap_counter

#else

#include <malloc.h>

#include <cerrno>
#include <cstddef>

// The C library's own allocator, which the functions below wrap. The program's definitions take
// the place of the library's for every caller in the process (operator new included).
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);
}

namespace {

std::atomic<bool> g_counting{false};
std::atomic<std::int64_t> g_current{0};
std::atomic<std::int64_t> g_peak{0};

void counted(void* block) {
  if (!block || !g_counting.load(std::memory_order_relaxed))
    return;
  // The usable size can exceed the requested one, and released subtracts the same measure, so a
  // block's two entries cancel out.
  const auto size = static_cast<std::int64_t>(malloc_usable_size(block));
  const std::int64_t now = g_current.fetch_add(size, std::memory_order_relaxed) + size;
  std::int64_t peak = g_peak.load(std::memory_order_relaxed);
  // A failed exchange reloads peak. With now at 300 and peak at 200, another thread storing 350
  // makes the exchange fail and the loop end without lowering the peak.
  while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}

// Has to run before the block is given back, because the size is read from the block itself.
void released(void* block) {
  if (block && g_counting.load(std::memory_order_relaxed))
    g_current.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(block)),
                        std::memory_order_relaxed);
}

} // namespace

extern "C" {

void* malloc(std::size_t size) {
  void* block = __libc_malloc(size);
  counted(block);
  return block;
}

void* calloc(std::size_t count, std::size_t size) {
  void* block = __libc_calloc(count, size);
  counted(block);
  return block;
}

void* realloc(void* block, std::size_t size) {
  // Taken now because the old block may be gone after the call. If a nonzero resize fails, the old
  // block is still live and this size is added back; a null result for size 0 is left as a
  // release.
  const std::size_t before = block ? malloc_usable_size(block) : 0;
  released(block);
  void* moved = __libc_realloc(block, size);
  if (moved)
    counted(moved);
  else if (block && size != 0 && g_counting.load(std::memory_order_relaxed))
    g_current.fetch_add(static_cast<std::int64_t>(before), std::memory_order_relaxed);
  return moved;
}

void free(void* block) {
  released(block);
  __libc_free(block);
}

void* memalign(std::size_t alignment, std::size_t size) {
  void* block = __libc_memalign(alignment, size);
  counted(block);
  return block;
}

// Goes through memalign, which does the counting, so the block is counted once.
void* aligned_alloc(std::size_t alignment, std::size_t size) {
  return memalign(alignment, size);
}

int posix_memalign(void** result, std::size_t alignment, std::size_t size) {
  // The alignment must be a power of two: 24 & 23 is 16 and is refused, 16 & 15 is 0 and passes.
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
    return EINVAL;
  void* block = memalign(alignment, size);
  if (!block && size != 0)
    return ENOMEM;
  *result = block;
  return 0;
}

} // extern "C"

namespace heap_counter {

bool available() {
  return true;
}

// Counting is off while the totals are zeroed and is switched on last.
void start() {
  g_counting.store(false);
  g_current.store(0);
  g_peak.store(0);
  g_counting.store(true);
}

void stop() {
  g_counting.store(false);
}

std::int64_t current() {
  return g_current.load();
}

std::int64_t peak() {
  return g_peak.load();
}

} // namespace heap_counter

#endif
