# The shared device base: the device properties, the Windows device part, the DIB
# section holder and the wide-polyline generator.
list(APPEND GSDEVICES_HEADERS
  base/OdCommonDeviceProps.h
  base/ExGsBitmapDevice.h
  base/ExGsCompositeClientDevice.h
  base/ExGsScreenDevice.h
  base/ExGsWin32Device.h
  base/GsDIBSection.h
  base/OdExExtendedLineWeightStyleClient.h
)
list(APPEND GSDEVICES_SOURCES
  base/OdCommonDeviceProps.cpp
  base/ExGsWin32Device.cpp
  base/GsDIBSection.cpp
  base/OdExExtendedLineWeightStyleClient.cpp
)
list(APPEND GSDEVICES_TESTS
  base/tests/DeviceTestSupport.h
  base/tests/DevicePropertiesTest.cpp
  base/tests/DibSectionTest.cpp
  base/tests/ExtendedLineweightTest.cpp
)
