# The GDI device module: the geometry that paints on device contexts, the screen and
# bitmap devices.
list(APPEND GSDEVICES_HEADERS
  gdi/ExGiGDIGeometry.h
  gdi/ExGsGDIVectorizeDevice.h
  gdi/ExGsGDIBitmapVectorizeDevice.h
)
list(APPEND GSDEVICES_SOURCES
  gdi/ExGiGDIGeometry.cpp
  gdi/ExGsGDIVectorizeDevice.cpp
  gdi/ExGsGDIBitmapVectorizeDevice.cpp
)
list(APPEND GSDEVICES_TESTS
  gdi/tests/GdiGeometryTest.cpp
  gdi/tests/GdiGradientsTest.cpp
  gdi/tests/GdiDeviceTest.cpp
  gdi/tests/GdiBitmapDeviceTest.cpp
)
