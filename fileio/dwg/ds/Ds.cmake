# Data storage of DWG 2013 drawings (solid-model data): the file controller, the file and segment
# headers, the segments, and the schemas, records and data items.
list(APPEND FILEIO_DWG_DS_HEADERS
  ds/OdDsFileController.h
  ds/OdDsHeaders.h
  ds/OdDsObjects.h
  ds/OdDsSegments.h
)
list(APPEND FILEIO_DWG_DS_SOURCES
  ds/OdDsFileController.cpp
  ds/OdDsHeaders.cpp
  ds/OdDsObjects.cpp
  ds/OdDsSegments.cpp
)
list(APPEND FILEIO_DWG_DS_TESTS
  ds/tests/DsFileControllerTest.cpp
  ds/tests/DsFileTest.cpp
  ds/tests/DsObjectsTest.cpp
)
