# The Direct3D device module over the d3d9 stand-in: the device and its frame, its error, the
# lost-state manager with the textures shared between devices, the render-state cache, the
# geometry output and its display lists.
list(APPEND GSDEVICES_HEADERS
  directx/D3dBackgroundTextures.h
  directx/D3dDisplayList.h
  directx/D3dFloatResolution.h
  directx/D3dLostStateManager.h
  directx/D3dMaterials.h
  directx/D3dMaterialViewRedirect.h
  directx/D3dRenderStateCache.h
  directx/D3dTextureCache.h
  directx/DXError.h
  directx/ExGiDirectXGeometry.h
  directx/ExGsDirectXBitmapDevice.h
  directx/ExGsDirectXDevice.h
  directx/ExGsDirectXView.h
  directx/GDI_BMP.h
  directx/WinDirectXModule.h
)
list(APPEND GSDEVICES_SOURCES
  directx/D3dBackgroundTextures.cpp
  directx/D3dDisplayList.cpp
  directx/D3dFloatResolution.cpp
  directx/D3dLostStateManager.cpp
  directx/D3dMaterials.cpp
  directx/D3dRenderStateCache.cpp
  directx/D3dTextureCache.cpp
  directx/DXError.cpp
  directx/ExGiDirectXGeometry.cpp
  directx/ExGsDirectXBitmapDevice.cpp
  directx/ExGsDirectXDevice.cpp
  directx/ExGsDirectXView.cpp
  directx/GDI_BMP.cpp
  directx/WinDirectXModule.cpp
)
list(APPEND GSDEVICES_TESTS
  directx/tests/D3dBackgroundsTest.cpp
  directx/tests/D3dBitmapDeviceTest.cpp
  directx/tests/D3dDeviceFrameTest.cpp
  directx/tests/D3dDisplayListTest.cpp
  directx/tests/D3dErrorTest.cpp
  directx/tests/D3dGeometryTest.cpp
  directx/tests/D3dLightsTest.cpp
  directx/tests/D3dLostStateTest.cpp
  directx/tests/D3dMaterialsTest.cpp
  directx/tests/D3dRenderStateCacheTest.cpp
  directx/tests/D3dShadedModesTest.cpp
  directx/tests/D3dTransparencyTest.cpp
  directx/tests/D3dViewTest.cpp
  directx/tests/D3dWideLinesTest.cpp
)
