# Module: the graphics-system module "VO_Do.dll" and the traits classes it registers.
list(APPEND GSSYS_HEADERS
  module/OdGsModuleObject.h)
list(APPEND GSSYS_SOURCES
  module/OdGsModuleObject.cpp)
list(APPEND GSSYS_TESTS
  module/tests/GsModuleTest.cpp
  module/tests/RenderTraitsTest.cpp)
