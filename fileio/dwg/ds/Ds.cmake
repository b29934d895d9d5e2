# Data-storage file of DWG 2004 and later drawings: its controller and its file and segment headers.
list(APPEND FILEIO_DWG_DS_HEADERS
  ds/OdDsFileController.h
  ds/OdDsHeaders.h
)
list(APPEND FILEIO_DWG_DS_SOURCES
  ds/OdDsFileController.cpp
  ds/OdDsHeaders.cpp
)
