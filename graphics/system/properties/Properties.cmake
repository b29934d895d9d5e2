# Properties: the view's tree of viewport, background, visual-style, render-environment and
# render-settings properties.
list(APPEND GSSYS_HEADERS
  properties/OdGsProperties.h)
list(APPEND GSSYS_SOURCES
  properties/OdGsProperties.cpp)
list(APPEND GSSYS_TESTS
  properties/tests/GsPropertiesTest.cpp)
