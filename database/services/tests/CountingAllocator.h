#pragma once
// The engine's allocation entry points, replaced in this test program by versions that count the
// blocks they hand out and take back.

#include <cstddef>

struct OdTestAllocationCounts {
  std::size_t allocated = 0;
  std::size_t freed = 0;
};

// The counts since the program started.
OdTestAllocationCounts odTestAllocationCounts();

// Makes the next `count` engine allocations fail (0 stops the failures).
void odTestFailAllocations(std::size_t count);
