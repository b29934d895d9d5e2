#pragma once
// The engine's memory entry points. Every engine allocation goes through these four functions.

#include "runtime/OdTypes.h"

#include <cstddef>

// A block from the C run-time heap, or null.
void* odrxAllocateMemory(std::size_t size);
// Resizes a block on the C run-time heap. The old size is accepted for the interface's sake only.
void* odrxReallocateMemory(void* block, std::size_t newSize, std::size_t oldSize);
void odrxFreeMemory(void* block);
// odrxAllocateMemory that throws std::bad_alloc ("bad allocation") instead of returning null.
void* odrxAllocOrThrow(std::size_t size);
// Throws the engine's std::bad_alloc whose what() is "bad allocation".
[[noreturn]] void odrxThrowBadAlloc();
