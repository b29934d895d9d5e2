# Raster images: the parameter interface and the description, the wrappers (crop, image source),
# the conversion extension's interface, the colour-index look-ups and the PSD decoder.
list(APPEND GIVEC_HEADERS
  raster/OdGiRasterColors.h
  raster/OdGiRasterImageParam.h
  raster/OdGiRasterImageWrappers.h
  raster/OdRasterConvertPE.h
  raster/PsdImage.h)
list(APPEND GIVEC_SOURCES
  raster/OdGiRasterImageParam.cpp
  raster/OdGiRasterImageWrappers.cpp
  raster/PsdImage.cpp)
list(APPEND GIVEC_TESTS
  raster/tests/RasterImageClassesTest.cpp
  raster/tests/PsdImageTest.cpp)
