# The engine's event object and its reactors (database created and destroyed, system-variable
# changes).
list(APPEND DBCORE_HEADERS
  events/OdRxEvent.h
  events/OdRxEventImpl.h)
list(APPEND DBCORE_SOURCES
  events/OdRxEvent.cpp)
list(APPEND DBCORE_TESTS
  events/tests/RxEventTest.cpp)
