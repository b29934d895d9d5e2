#pragma once
// The graphics system's tables of pooled allocators: entry 0 holds cache nodes, entry 1
// recordings, entry 2 the work of update passes (update states), entry 3 block-reference
// contents and shared definitions. Built with LUMDEX_GI_CHUNKS_ON_HEAP both go to the plain heap,
// so that the address sanitizer sees every block.

#include <cstddef>

void* odgsAllocNode(std::size_t size);
void odgsReleaseNode(void* block) noexcept;
void* odgsAllocRecording(std::size_t size);
void odgsReleaseRecording(void* block) noexcept;
void* odgsAllocWork(std::size_t size);
void odgsReleaseWork(void* block) noexcept;
void* odgsAllocContents(std::size_t size);
void odgsReleaseContents(void* block) noexcept;
