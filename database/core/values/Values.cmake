# Colours, result buffers, audit information, filer interfaces, the DXF loader's resolvers and
# the filer utilities, the text line reader.
list(APPEND DBCORE_HEADERS
  values/OdAuditInfo.h
  values/OdBagFiler.h
  values/OdDbAuditReport.h
  values/OdBinaryData.h
  values/OdCmColor.h
  values/OdDbCodePageText.h
  values/OdDbConstants.h
  values/OdDbDependentFileName.h
  values/OdDbFiler.h
  values/OdDbFilerController.h
  values/OdDbPreviewData.h
  values/OdDbDxfLoader.h
  values/OdDbFilerUtils.h
  values/OdDwgStream.h
  values/OdMeasurementIo.h
  values/OdDxfCodeKinds.def
  values/OdDbWildcardMatch.h
  values/OdDbXrecordIterator.h
  values/OdResBuf.h
  values/OdStringBuf.h
  values/OdDbWideString.h)
list(APPEND DBCORE_SOURCES
  values/OdAuditInfo.cpp
  values/OdBagFiler.cpp
  values/OdCmColor.cpp
  values/OdCmColorCheck.cpp
  values/OdDbDependentFileName.cpp
  values/OdDbCodePageText.cpp
  values/OdDbFiler.cpp
  values/OdDbDxfLoader.cpp
  values/OdDbFilerUtils.cpp
  values/OdDwgStream.cpp
  values/OdMeasurementIo.cpp
  values/OdResBuf.cpp
  values/OdDbWildcardMatch.cpp
  values/OdDbXrecordIterator.cpp
  values/OdResBufObjectId.cpp
  values/OdStringBuf.cpp
  values/OdDbWideString.cpp)
list(APPEND DBCORE_TESTS
  values/tests/CmColorTest.cpp
  values/tests/ResBufTest.cpp
  values/tests/AuditInfoTest.cpp
  values/tests/FilerUtilsTest.cpp
  values/tests/DwgStreamTest.cpp
  values/tests/ValuesWithDatabaseTest.cpp
  values/tests/XDataIteratorTest.cpp
  values/tests/WildcardTest.cpp
  values/tests/BagFilerTest.cpp
  values/tests/ResBufDwgFilingTest.cpp
  values/tests/FilerControllerTest.cpp
  values/tests/ObjectResBufChainTest.cpp
  values/tests/CodePageTextTest.cpp
  values/tests/StringBufTest.cpp)
