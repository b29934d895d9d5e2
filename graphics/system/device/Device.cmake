# The base vectorize device and the standard lineweights.
list(APPEND GSSYS_HEADERS
  device/OdGsBaseVectorizeDevice.h
  device/OdGsLineweight.h)
list(APPEND GSSYS_SOURCES
  device/OdGsBaseVectorizeDevice.cpp
  device/OdGsLineweight.cpp)
list(APPEND GSSYS_TESTS
  device/tests/GsDeviceTest.cpp)
