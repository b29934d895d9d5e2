# The GDI device module: the geometry that paints on device contexts.
list(APPEND GSDEVICES_HEADERS
  gdi/ExGiGDIGeometry.h
)
list(APPEND GSDEVICES_SOURCES
  gdi/ExGiGDIGeometry.cpp
)
list(APPEND GSDEVICES_TESTS
  gdi/tests/GdiGeometryTest.cpp
  gdi/tests/GdiGradientsTest.cpp
)
