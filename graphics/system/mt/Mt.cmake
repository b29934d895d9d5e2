# Multithreading: the host's thread-pool service, the multithreaded regeneration of a container,
# its work queues, and the parallel display of a device's views.
list(APPEND GSSYS_HEADERS
  mt/OdGsMtBatching.h
  mt/OdGsMtContext.h
  mt/OdGsMtDeferredIndex.h
  mt/OdGsMtQueue.h
  mt/OdGsMtServices.h
  mt/OdGsParallelDisplay.h)
list(APPEND GSSYS_SOURCES
  mt/OdGsMtBatching.cpp
  mt/OdGsMtContext.cpp
  mt/OdGsMtDeferredIndex.cpp
  mt/OdGsMtQueue.cpp
  mt/OdGsMtServices.cpp
  mt/OdGsParallelDisplay.cpp)
list(APPEND GSSYS_TESTS
  mt/tests/GsMtDeferredIndexTest.cpp
  mt/tests/GsMtQueueTest.cpp
  mt/tests/GsMtNestedTest.cpp
  mt/tests/GsMtRegenTest.cpp
  mt/tests/GsMtServicesTest.cpp
  mt/tests/GsMtStateTest.cpp
  mt/tests/GsParallelDisplayTest.cpp)
