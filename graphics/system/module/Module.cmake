# Graphics modules: the device-module interface and its base.
list(APPEND GSSYS_HEADERS
  module/OdGsBaseModule.h
  module/OdGsModule.h)
list(APPEND GSSYS_SOURCES
  module/OdGsBaseModule.cpp)
list(APPEND GSSYS_TESTS
  module/tests/GsModuleTest.cpp)
