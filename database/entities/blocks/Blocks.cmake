# Blocks: block references, array inserts, block begin and end.
list(APPEND DBENTITIES_HEADERS
  blocks/OdDbBlockReference.h
  blocks/OdDbCompoundObjectId.h
  blocks/OdDbBlockReferenceImpl.h)
list(APPEND DBENTITIES_SOURCES
  blocks/OdDbBlockBeginEnd.cpp
  blocks/OdDbBlockReference.cpp
  blocks/OdDbBlockReferenceConversion.cpp
  blocks/OdDbBlockReferenceDraw.cpp
  blocks/OdDbBlockReferenceExplode.cpp
  blocks/OdDbBlockReferenceFiling.cpp
  blocks/OdDbCompoundObjectId.cpp
  blocks/OdDbMInsertBlock.cpp)
list(APPEND DBENTITIES_TESTS
  blocks/tests/BlockBeginEndTest.cpp
  blocks/tests/BlockReferenceConversionTest.cpp
  blocks/tests/BlockReferenceDrawTest.cpp
  blocks/tests/BlockReferenceFilingTest.cpp
  blocks/tests/BlockReferenceTest.cpp
  blocks/tests/MInsertTest.cpp)
