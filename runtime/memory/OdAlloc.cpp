/*
 * Passes memory requests straight to the C run-time heap; odrxAllocOrThrow differs only in
 * throwing where the others return null.
 */
#include "runtime/memory/OdAlloc.h"

#include <cstdlib>
#include <new>

namespace {

class OdBadAllocation : public std::bad_alloc {
public:
  const char* what() const noexcept override { return "bad allocation"; }
};

} // namespace

void* odrxAllocateMemory(std::size_t size) {
  return std::malloc(size);
}

void* odrxReallocateMemory(void* block, std::size_t newSize, std::size_t /*oldSize*/) {
  // On failure realloc returns null and leaves the old block allocated, still owned by the caller.
  return std::realloc(block, newSize);
}

void odrxFreeMemory(void* block) {
  std::free(block);
}

void* odrxAllocOrThrow(std::size_t size) {
  void* block = odrxAllocateMemory(size);
  if (!block)
    odrxThrowBadAlloc();
  return block;
}

void odrxThrowBadAlloc() {
  throw OdBadAllocation();
}
