# Dimensions: the dimension base class.
list(APPEND DBENTITIES_HEADERS
  dimensions/OdDbDimension.h
  dimensions/OdDbDimensionImpl.h)
list(APPEND DBENTITIES_SOURCES
  dimensions/OdDbDimension.cpp
  dimensions/OdDbDimensionFiling.cpp)
