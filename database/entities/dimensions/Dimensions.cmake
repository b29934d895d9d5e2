# Dimensions: the dimension entities and the standard arrowhead blocks.
list(APPEND DBENTITIES_HEADERS
  dimensions/DimStyleRef.h
  dimensions/OdDbBreakData.h
  dimensions/OdDbDimAssoc.h
  dimensions/OdDbDimension.h
  dimensions/OdDbDimensionImpl.h
  dimensions/OdDbDimensionRecomputePE.h
  dimensions/OdDbStandardArrowBlocks.h)
list(APPEND DBENTITIES_SOURCES
  dimensions/OdDbBreakData.cpp
  dimensions/OdDbDimAssoc.cpp
  dimensions/OdDbDimStyleConversion.cpp
  dimensions/OdDbDimension.cpp
  dimensions/OdDbDimensionAudit.cpp
  dimensions/OdDbDimensionConversion.cpp
  dimensions/OdDbDimensionFiling.cpp
  dimensions/OdDbDimensionRecompute.cpp
  dimensions/OdDbDimensionVariables.cpp
  dimensions/OdDbDimensionXData.cpp
  dimensions/OdDbStandardArrowBlocks.cpp)
list(APPEND DBENTITIES_TESTS
  dimensions/tests/BreakDataTest.cpp
  dimensions/tests/DimAssocTest.cpp
  dimensions/tests/DimensionTest.cpp)
