# The GDI device module: the geometry that paints on device contexts, the screen and
# bitmap devices.
list(APPEND GSDEVICES_HEADERS
  gdi/ExGDIVectorizeView.h
  gdi/ExGiGDIGeometry.h
  gdi/ExGsGDIVectorizeDevice.h
  gdi/ExGsGDIBitmapVectorizeDevice.h
  gdi/WinGDIModule.h
)
list(APPEND GSDEVICES_SOURCES
  gdi/ExGDIVectorizeView.cpp
  gdi/ExGiGDIGeometry.cpp
  gdi/ExGiGDIRasterImage.cpp
  gdi/ExGiGDITrueTypeText.cpp
  gdi/ExGsGDIVectorizeDevice.cpp
  gdi/ExGsGDIBitmapVectorizeDevice.cpp
  gdi/WinGDIModule.cpp
)
list(APPEND GSDEVICES_TESTS
  gdi/tests/GdiGeometryTest.cpp
  gdi/tests/GdiRasterImagesTest.cpp
  gdi/tests/GdiMetafileFixtures.cpp
  gdi/tests/GdiMetafileRecordsTest.cpp
  gdi/tests/GdiTrueTypeTextTest.cpp
  gdi/tests/GdiGradientsTest.cpp
  gdi/tests/GdiDeviceTest.cpp
  gdi/tests/GdiBitmapDeviceTest.cpp
  gdi/tests/GdiBlockReferenceTest.cpp
  gdi/tests/GdiViewTest.cpp
)
