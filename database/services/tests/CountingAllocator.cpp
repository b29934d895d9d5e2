// Defines every function of the engine's allocation unit, so that the run time's own unit is not
// linked into this program and every engine block passes through the counters.

#include "database/services/tests/CountingAllocator.h"

#include "runtime/memory/OdAlloc.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> g_allocated{0};
std::atomic<std::size_t> g_freed{0};
std::atomic<std::size_t> g_failures{0};

// Takes one pending failure, if any.
bool failNow() {
  std::size_t pending = g_failures.load();
  while (pending > 0) {
    if (g_failures.compare_exchange_weak(pending, pending - 1))
      return true;
  }
  return false;
}

class CountingBadAllocation : public std::bad_alloc {
public:
  const char* what() const noexcept override { return "bad allocation"; }
};

} // namespace

OdTestAllocationCounts odTestAllocationCounts() {
  return {g_allocated.load(), g_freed.load()};
}

void odTestFailAllocations(std::size_t count) {
  g_failures = count;
}

void* odrxAllocateMemory(std::size_t size) {
  if (failNow())
    return nullptr;
  void* block = std::malloc(size);
  if (block)
    ++g_allocated;
  return block;
}

void* odrxReallocateMemory(void* block, std::size_t newSize, std::size_t /*oldSize*/) {
  if (failNow())
    return nullptr;
  void* moved = std::realloc(block, newSize);
  if (!block && moved)
    ++g_allocated;
  return moved;
}

void odrxFreeMemory(void* block) {
  if (block)
    ++g_freed;
  std::free(block);
}

void* odrxAllocOrThrow(std::size_t size) {
  void* block = odrxAllocateMemory(size);
  if (!block)
    odrxThrowBadAlloc();
  return block;
}

void odrxThrowBadAlloc() {
  throw CountingBadAllocation();
}
