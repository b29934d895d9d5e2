# The shared device base: the property dictionary of devices and the Windows device part.
list(APPEND GSDEVICES_HEADERS
  base/OdRxDispatchImpl.h
  base/OdRxPropDesc.h
  base/OdCommonDeviceProps.h
  base/ExGsWin32Device.h
)
list(APPEND GSDEVICES_SOURCES
  base/OdRxDispatchImpl.cpp
  base/OdCommonDeviceProps.cpp
  base/ExGsWin32Device.cpp
)
list(APPEND GSDEVICES_TESTS
  base/tests/DevicePropertiesTest.cpp
)
