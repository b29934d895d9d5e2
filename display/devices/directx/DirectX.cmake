# The Direct3D device module over the d3d9 stand-in: the device and its frame, its error, the
# lost-state manager with the textures shared between devices, and the render-state cache.
list(APPEND GSDEVICES_HEADERS
  directx/D3dFloatResolution.h
  directx/D3dLostStateManager.h
  directx/D3dRenderStateCache.h
  directx/DXError.h
  directx/ExGsDirectXDevice.h
)
list(APPEND GSDEVICES_SOURCES
  directx/D3dFloatResolution.cpp
  directx/D3dLostStateManager.cpp
  directx/D3dRenderStateCache.cpp
  directx/DXError.cpp
  directx/ExGsDirectXDevice.cpp
)
list(APPEND GSDEVICES_TESTS
  directx/tests/D3dDeviceFrameTest.cpp
  directx/tests/D3dErrorTest.cpp
  directx/tests/D3dLostStateTest.cpp
  directx/tests/D3dRenderStateCacheTest.cpp
)
