# The model: the stub queries the cache makes through the database.
list(APPEND GSSYS_HEADERS
  model/OdGsStubQueries.h)
list(APPEND GSSYS_SOURCES
  model/OdGsStubQueries.cpp)
list(APPEND GSSYS_TESTS
  model/tests/GsStubQueriesTest.cpp)
