# Recover mode of R13 to 2000 files: the recover base, the controller with its steps (file
# structure, object map, objects, root tables and dictionaries, standard records and layouts),
# its load resolver and object stream.
list(APPEND FILEIO_DWG_RECOVER_HEADERS
  internal/OdDwgRootTables.h
  recover/OdDbRecover.h
  recover/OdDwgRecover.h
  recover/OdObjRecoverResolver.h
)
list(APPEND FILEIO_DWG_RECOVER_SOURCES
  recover/OdDbRecover.cpp
  recover/OdDwgRecover.cpp
  recover/OdDwgRecoverFileStructure.cpp
  recover/OdDwgRecoverObjectMap.cpp
  recover/OdDwgRecoverObjects.cpp
  recover/OdDwgRecoverRecords.cpp
  recover/OdDwgRecoverRoots.cpp
  recover/OdObjRecoverResolver.cpp
)
list(APPEND FILEIO_DWG_RECOVER_TESTS
  recover/tests/DwgCorpusRecoverTest.cpp
  recover/tests/DwgRecoverTest.cpp
)
