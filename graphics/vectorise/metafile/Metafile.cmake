# Metafile: the geometry metafile and its records, the traits recorders and the metafiler.
list(APPEND GIVEC_HEADERS
  metafile/OdGiGeometryMetafile.h
  metafile/OdGiMetafileRecords.h
  metafile/OdGiMetafiler.h
  metafile/OdGiTraitsRecorder.h)
list(APPEND GIVEC_SOURCES
  metafile/OdGiGeometryMetafile.cpp
  metafile/OdGiMetafileRecords.cpp
  metafile/OdGiMetafiler.cpp
  metafile/OdGiTraitsRecorder.cpp)
list(APPEND GIVEC_TESTS
  metafile/tests/GeometryMetafileTest.cpp
  metafile/tests/TraitsRecorderTest.cpp
  metafile/tests/MetafilerTest.cpp)
