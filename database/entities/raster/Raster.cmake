# Raster images: image definitions with their reactors, raster image and wipeout entities with
# their display, and the wipeout variables.
list(APPEND DBENTITIES_HEADERS
  raster/OdDbRasterImage.h
  raster/OdDbRasterImageDef.h
  raster/OdDbRasterImageImpl.h
  raster/OdDbWipeoutVariables.h)
list(APPEND DBENTITIES_SOURCES
  raster/OdDbRasterImage.cpp
  raster/OdDbRasterImageDef.cpp
  raster/OdDbRasterImageDraw.cpp
  raster/OdDbWipeoutVariables.cpp)
list(APPEND DBENTITIES_TESTS
  raster/tests/RasterImageTest.cpp)
