# Allocation entry points and the pooled allocator.
list(APPEND RUNTIME_HEADERS
  memory/OdAlloc.h
  memory/MtAllocator.h
)
list(APPEND RUNTIME_SOURCES
  memory/OdAlloc.cpp
  memory/MtAllocator.cpp
)
list(APPEND RUNTIME_TESTS
  memory/tests/AllocatorTest.cpp
)
