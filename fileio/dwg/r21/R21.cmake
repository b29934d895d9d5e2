# DWG 2007 container: checksums, Reed-Solomon coding, compression, file controller, section
# streams and the 2007 and later loaders.
list(APPEND FILEIO_DWG_R21_HEADERS
  r21/OdDwgR21Checksums.h
  r21/OdDwgReedSolomonCoder.h
  r21/OdDwgR21Compressor.h
  r21/OdDwgR21FileHeader.h
  r21/OdDwgR21FileController.h
  r21/OdDwgR21FileLoader.h
  r21/OdDwgR21PagedStream.h
  r21/OdDwgR21PagedStreamMTHelper.h
  r21/OdDwgR21Strings.h
  r21/OdDwgR24FileLoader.h
)
list(APPEND FILEIO_DWG_R21_SOURCES
  r21/OdDwgR21Checksums.cpp
  r21/OdDwgReedSolomonCoder.cpp
  r21/OdDwgR21Compressor.cpp
  r21/OdDwgR21FileHeader.cpp
  r21/OdDwgR21FileController.cpp
  r21/OdDwgR21FileLoader.cpp
  r21/OdDwgR21MapRecovery.cpp
  r21/OdDwgR21PagedStream.cpp
  r21/OdDwgR21PagedStreamMTHelper.cpp
  r21/OdDwgR21Strings.cpp
  r21/OdDwgR24FileLoader.cpp
)
list(APPEND FILEIO_DWG_R21_TESTS
  r21/tests/R21ChecksumsTest.cpp
  r21/tests/R21CompressionTest.cpp
  r21/tests/R21ContainerTest.cpp
  r21/tests/R21SectionsTest.cpp
  r21/tests/R21LoaderTest.cpp
  r21/tests/R24LoaderTest.cpp
)
