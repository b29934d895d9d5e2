# Xrecords with their DXF filer.
list(APPEND DBCORE_HEADERS
  xrecords/OdDbXrecDxfFiler.h
  xrecords/OdDbXrecord.h
  xrecords/OdDbXrecordImpl.h)
list(APPEND DBCORE_SOURCES
  xrecords/OdDbXrecDxfFiler.cpp
  xrecords/OdDbXrecord.cpp
  xrecords/OdDbXrecordFiling.cpp)
list(APPEND DBCORE_TESTS
  xrecords/tests/XrecordTest.cpp)
