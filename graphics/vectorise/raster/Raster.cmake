# Raster images: the parameter interface and the description, the wrappers (crop, image source),
# the conversion extension's interface and the colour-index look-ups.
list(APPEND GIVEC_HEADERS
  raster/OdGiRasterColors.h
  raster/OdGiRasterImageParam.h
  raster/OdGiRasterImageWrappers.h
  raster/OdRasterConvertPE.h)
list(APPEND GIVEC_SOURCES
  raster/OdGiRasterImageParam.cpp
  raster/OdGiRasterImageWrappers.cpp)
list(APPEND GIVEC_TESTS
  raster/tests/RasterImageClassesTest.cpp)
