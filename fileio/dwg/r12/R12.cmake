# Files of the R12 family: the flat filer of their records, the loader with its reader table, and
# the recovering loader.
list(APPEND FILEIO_DWG_R12_HEADERS
  r12/OdDwgR12EntityReaders.h
  r12/OdDwgR12FileLoader.h
  r12/OdDwgR12FileWriter.h
  r12/OdDwgR12Recover.h
  r12/OdDwgR12XDataIterator.h
  r12/OdR12DwgFiler.h
)
list(APPEND FILEIO_DWG_R12_SOURCES
  r12/OdDwgR12EntityReaders.cpp
  r12/OdDwgR12EntityWriters.cpp
  r12/OdDwgR12FileLoader.cpp
  r12/OdDwgR12FileWriter.cpp
  r12/OdDwgR12Header.cpp
  r12/OdDwgR12Layout.cpp
  r12/OdDwgR12Recover.cpp
  r12/OdDwgR12TableLoading.cpp
  r12/OdDwgR12TableRecords.cpp
  r12/OdDwgR12XDataIterator.cpp
  r12/OdR12DwgFiler.cpp
)
list(APPEND FILEIO_DWG_R12_TESTS
  r12/tests/DwgR12LoaderTest.cpp
  r12/tests/DwgR12RecoverTest.cpp
  r12/tests/DwgCorpusR12Test.cpp
  r12/tests/R12DwgWriterTest.cpp
  r12/tests/R12XDataTest.cpp
  r12/tests/R12EntityReadersTest.cpp
  r12/tests/R12StrictReadTest.cpp
)
