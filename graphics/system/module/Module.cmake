# Module: the graphics-system module "VO_Do.dll" with the classes it registers, the device-module
# interface and its base.
list(APPEND GSSYS_HEADERS
  module/GsModuleClasses.def
  module/OdGsBaseModule.h
  module/OdGsModule.h
  module/OdGsModuleObject.h)
list(APPEND GSSYS_SOURCES
  module/OdGsBaseModule.cpp
  module/OdGsModuleObject.cpp)
list(APPEND GSSYS_TESTS
  module/tests/GsBaseModuleTest.cpp
  module/tests/GsModuleTest.cpp
  module/tests/RenderTraitsTest.cpp)
