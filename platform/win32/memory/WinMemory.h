#pragma once
// Global memory blocks. A fixed block (GMEM_FIXED) is a pointer to its memory, as on Windows; a
// movable block (GMEM_MOVEABLE) is an id of the handle table whose memory GlobalLock answers.
// Every function tells the two apart by the blocks it knows, never by the value, and answers
// ERROR_INVALID_HANDLE for anything else. Blocks may be used from any thread.

#include "platform/win32/WinTypes.h"
#include "platform/win32/file/WinFile.h"

#include <cstddef>

using HGLOBAL = HANDLE;

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
inline constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

inline constexpr DWORD ERROR_NOT_LOCKED = 158;

// A new block of `bytes` bytes, zeroed with GMEM_ZEROINIT; null with ERROR_NOT_ENOUGH_MEMORY. A
// movable block of 0 bytes has no memory until GlobalReAlloc gives it some.
HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);
// A fixed block's pointer; a movable block's memory, counting one more lock (null for a block
// without memory).
void* GlobalLock(HGLOBAL block);
// Counts one lock less on a movable block: TRUE while it stays locked, FALSE with ERROR_SUCCESS
// when that was the last lock, FALSE with ERROR_NOT_LOCKED when it was not locked. FALSE with
// ERROR_SUCCESS for a fixed block, which is never locked.
BOOL GlobalUnlock(HGLOBAL block);
// The block's size in bytes; 0 with ERROR_INVALID_HANDLE for an unknown block.
std::size_t GlobalSize(HGLOBAL block);
// Null when freed; the block itself, with ERROR_INVALID_HANDLE, when it is unknown (freed
// before, or never a block).
HGLOBAL GlobalFree(HGLOBAL block);
// Resizes a block (GMEM_ZEROINIT zeroes what it grows by). A fixed block may move: its new pointer
// is answered. A locked movable block keeps its memory in place, so it cannot grow
// (ERROR_NOT_ENOUGH_MEMORY). Null on failure, the old block staying as it was.
HGLOBAL GlobalReAlloc(HGLOBAL block, std::size_t bytes, UINT flags);
