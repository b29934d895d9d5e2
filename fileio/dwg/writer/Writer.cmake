# DWG writers of R13 to 2013: the R13-R15 file layout, the information sections of 2004 and later
# files, and the paged 2004, 2007, 2010 and 2013 files.
list(APPEND FILEIO_DWG_WRITER_HEADERS
  writer/OdDwgAppInfo.h
  writer/OdDwgFileWriter.h
  writer/OdDwgR18FileWriter.h
  writer/OdDwgR21FileWriter.h
  writer/OdDwgR24FileWriter.h
)
list(APPEND FILEIO_DWG_WRITER_SOURCES
  writer/OdDwgFileWriter.cpp
  writer/OdDwgInfoSections.cpp
  writer/OdDwgR18FileWriter.cpp
  writer/OdDwgR21FileWriter.cpp
  writer/OdDwgR24FileWriter.cpp
)
list(APPEND FILEIO_DWG_WRITER_TESTS
  writer/tests/DwgWriterTestSupport.h
  writer/tests/DwgHeaderWriterTest.cpp
  writer/tests/DwgInfoSectionsTest.cpp
  writer/tests/DwgWriterR15Test.cpp
  writer/tests/DwgWriterR18Test.cpp
  writer/tests/DwgWriterR21Test.cpp
  writer/tests/DwgWriterR24R27Test.cpp
  writer/tests/DwgSaveCorpusTest.cpp
  writer/tests/DwgSaveReportTest.cpp
  writer/tests/DwgSaveRollBackTest.cpp
  writer/tests/DwgPropsCorpusTest.cpp
)
