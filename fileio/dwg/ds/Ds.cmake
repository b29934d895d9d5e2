# Data-storage file of DWG 2004 and later drawings.
list(APPEND FILEIO_DWG_DS_HEADERS
  ds/OdDsFileController.h
)
list(APPEND FILEIO_DWG_DS_SOURCES
  ds/OdDsFileController.cpp
)
