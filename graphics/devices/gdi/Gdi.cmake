# The GDI device module: the geometry that paints on device contexts and the device.
list(APPEND GSDEVICES_HEADERS
  gdi/ExGiGDIGeometry.h
  gdi/ExGsGDIVectorizeDevice.h
)
list(APPEND GSDEVICES_SOURCES
  gdi/ExGiGDIGeometry.cpp
  gdi/ExGsGDIVectorizeDevice.cpp
)
list(APPEND GSDEVICES_TESTS
  gdi/tests/GdiGeometryTest.cpp
  gdi/tests/GdiGradientsTest.cpp
  gdi/tests/GdiDeviceTest.cpp
)
