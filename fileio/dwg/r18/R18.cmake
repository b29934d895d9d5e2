# DWG 2004 container: header block, page and section maps, paged section streams, page
# compression, and the password support of protected drawings.
list(APPEND FILEIO_DWG_R18_HEADERS
  r18/OdDwgChecksum32.h
  r18/OdDwgR18Classes.h
  r18/OdDwgFileSecurity.h
  r18/OdDwgR18Compressor.h
  r18/OdDwgR18FileController.h
  r18/OdDwgR18FileLoader.h
  r18/OdDwgR18PagedStream.h
  r18/OdStreamWithCrc32.h
)
list(APPEND FILEIO_DWG_R18_SOURCES
  r18/OdDwgChecksum32.cpp
  r18/OdDwgR18Classes.cpp
  r18/OdDwgFileSecurity.cpp
  r18/OdDwgR18Compressor.cpp
  r18/OdDwgR18FileController.cpp
  r18/OdDwgR18FileLoader.cpp
  r18/OdDwgR18MapRecovery.cpp
  r18/OdDwgR18PagedStream.cpp
  r18/OdStreamWithCrc32.cpp
)
list(APPEND FILEIO_DWG_R18_TESTS
  r18/tests/DwgSecurityTest.cpp
  r18/tests/DwgR18HeaderTest.cpp
  r18/tests/DwgR18PagesTest.cpp
  r18/tests/DwgR18LoaderTest.cpp
  r18/tests/DwgR18CodecTest.cpp
)
