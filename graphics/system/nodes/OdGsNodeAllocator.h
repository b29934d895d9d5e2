#pragma once
// The graphics system's node table of pooled allocators: entry 0 holds cache nodes, entry 1
// recordings. Built with LUMDEX_GI_CHUNKS_ON_HEAP both go to the plain heap, so that the address
// sanitizer sees every block.

#include <cstddef>

void* odgsAllocNode(std::size_t size);
void odgsReleaseNode(void* block) noexcept;
void* odgsAllocRecording(std::size_t size);
void odgsReleaseRecording(void* block) noexcept;
