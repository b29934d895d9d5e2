# Host services, release codes and unit factors.
list(APPEND DBCORE_HEADERS
  host/OdDbHostAppServices.h
  host/OdDbReleaseCodes.h
  host/DwgReleases.def)
list(APPEND DBCORE_SOURCES
  host/OdDbHostAppServices.cpp
  host/OdDbReleaseCodes.cpp)
list(APPEND DBCORE_TESTS
  host/tests/DbHostAppServicesTest.cpp
  host/tests/DwgReleaseCodesTest.cpp)
