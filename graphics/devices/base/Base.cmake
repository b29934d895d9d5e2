# The shared device base: the property dictionary of devices, the Windows device part and the DIB
# section holder.
list(APPEND GSDEVICES_HEADERS
  base/OdRxDispatchImpl.h
  base/OdRxPropDesc.h
  base/OdCommonDeviceProps.h
  base/ExGsWin32Device.h
  base/GsDIBSection.h
)
list(APPEND GSDEVICES_SOURCES
  base/OdRxDispatchImpl.cpp
  base/OdCommonDeviceProps.cpp
  base/ExGsWin32Device.cpp
  base/GsDIBSection.cpp
)
list(APPEND GSDEVICES_TESTS
  base/tests/DevicePropertiesTest.cpp
  base/tests/DibSectionTest.cpp
)
