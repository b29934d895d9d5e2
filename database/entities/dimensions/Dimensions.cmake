# Dimensions: the dimension base class and the standard arrowhead blocks.
list(APPEND DBENTITIES_HEADERS
  dimensions/OdDbDimension.h
  dimensions/OdDbDimensionImpl.h
  dimensions/OdDbStandardArrowBlocks.h)
list(APPEND DBENTITIES_SOURCES
  dimensions/OdDbDimension.cpp
  dimensions/OdDbDimensionFiling.cpp
  dimensions/OdDbStandardArrowBlocks.cpp)
