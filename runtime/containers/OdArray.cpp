/*
 * Does the work of OdArray that needs no element type: it computes capacities, manages raw blocks
 * and throws the errors. The templates ask grownCapacity for a capacity, pass it to allocate or
 * reallocate, then fill the block themselves. Elements are not destroyed here, so that must happen
 * before free.
 */
#include "runtime/containers/OdArray.h"

#include "runtime/memory/OdAlloc.h"
#include "runtime/objects/OdError.h"

#include <cstdint>

namespace {

constexpr std::uint64_t kMaxCount = 0xFFFFFFFFu;

// Block size for `capacity` elements; OdError 9 when it does not fit in size_t.
std::size_t blockSize(OdUInt32 capacity, std::size_t elementSize) {
  // Dividing the limit avoids the multiplication that could itself overflow.
  if (elementSize != 0 && capacity > (SIZE_MAX - sizeof(OdArrayBuffer)) / elementSize)
    OdArrayBuffer::throwOutOfMemory();
  return sizeof(OdArrayBuffer) + std::size_t(capacity) * elementSize;
}

} // namespace

// Static data: ready before any constructor of any library runs.
constinit OdArrayBuffer OdArrayBuffer::s_emptyBuffer{{2}, -200, 0, 0};

OdUInt32 OdArrayBuffer::grownCapacity(OdInt32 growBy, OdUInt32 length, OdUInt32 needed) noexcept {
  std::uint64_t capacity;
  if (growBy > 0) {
    const std::uint64_t step = std::uint64_t(growBy);
    // Grow-by 8 with 17 needed gives (17 + 7) / 8 * 8 = 24.
    capacity = (std::uint64_t(needed) + step - 1) / step * step;
  } else {
    // 64-bit arithmetic: (-growBy) * length overflows 32 bits for long arrays.
    const std::uint64_t percent = std::uint64_t(-std::int64_t(growBy));
    // Grow-by -200 at length 9 gives 9 + 18 = 27. Length 0 gives 0, which the return line raises
    // to the needed count.
    capacity = length + percent * length / 100;
  }
  if (capacity > kMaxCount)
    capacity = kMaxCount;
  return capacity < needed ? needed : OdUInt32(capacity);
}

OdArrayBuffer* OdArrayBuffer::allocate(OdUInt32 capacity, std::size_t elementSize, OdInt32 growBy) {
  void* block = odrxAllocateMemory(blockSize(capacity, elementSize));
  if (!block)
    throwOutOfMemory();
  return ::new (block) OdArrayBuffer{{1}, growBy, capacity, 0};
}

OdArrayBuffer* OdArrayBuffer::reallocate(OdArrayBuffer* buffer, OdUInt32 capacity,
                                         std::size_t elementSize) {
  const std::size_t newSize = blockSize(capacity, elementSize);
  // Read before the call, since the old block may be gone afterwards.
  const std::size_t oldSize = blockSize(buffer->m_nAllocated, elementSize);
  void* block = odrxReallocateMemory(buffer, newSize, oldSize);
  if (!block)
    throwOutOfMemory();
  OdArrayBuffer* moved = static_cast<OdArrayBuffer*>(block);
  // The rest of the header moves with the block; the length is left to the caller.
  moved->m_nAllocated = capacity;
  return moved;
}

void OdArrayBuffer::free(OdArrayBuffer* buffer) noexcept {
  odrxFreeMemory(buffer);
}

OdUInt32 OdArrayBuffer::addCount(OdUInt32 length, std::uint64_t extra) {
  // Compared by subtraction because length + extra could wrap for a huge extra.
  if (extra > kMaxCount - length)
    throwOutOfMemory();
  return OdUInt32(length + extra);
}

void OdArrayBuffer::throwInvalidIndex() {
  throw OdError_InvalidIndex();
}

void OdArrayBuffer::throwInvalidIndexError() {
  throw OdError(eInvalidIndex);
}

void OdArrayBuffer::throwInvalidInputError() {
  throw OdError(eInvalidInput);
}

void OdArrayBuffer::throwOutOfMemory() {
  throw OdError(eOutOfMemory);
}
