# Simplifier: the geometry that reduces curves, shells, meshes, lightweight polylines, text,
# glyph outlines and images to polylines, polygons and triangles for a device.
list(APPEND GIVEC_HEADERS
  simplifier/OdGiGeometrySimplifier.h
  simplifier/OdGiTtfPolyDrawConverter.h)
list(APPEND GIVEC_SOURCES
  simplifier/OdGiGeometrySimplifier.cpp
  simplifier/OdGiSimplifierPline.cpp
  simplifier/OdGiSimplifierShells.cpp
  simplifier/OdGiSimplifierText.cpp)
list(APPEND GIVEC_TESTS
  simplifier/tests/SimplifierCurvesTest.cpp
  simplifier/tests/SimplifierPlinesTest.cpp
  simplifier/tests/SimplifierShellsTest.cpp
  simplifier/tests/SimplifierTextImagesTest.cpp)
