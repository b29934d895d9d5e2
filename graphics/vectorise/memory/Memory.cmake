# Memory: the chunk allocators of cached geometry and their process-wide table.
list(APPEND GIVEC_HEADERS
  memory/OdGiChunkAllocator.h)
list(APPEND GIVEC_SOURCES
  memory/OdGiChunkAllocator.cpp)
list(APPEND GIVEC_TESTS
  memory/tests/ChunkAllocatorTest.cpp)

option(LUMDEX_GI_CHUNKS_ON_HEAP
  "Give every block of the graphics chunk allocators its own heap block (for debugging)" OFF)
