# Backgrounds: the drawers of solid, gradient, image, ground-plane and sky backgrounds, the direct
# render output a device may offer, and the diagnostic grid.
list(APPEND GSSYS_HEADERS
  backgrounds/OdGsBackground.h)
list(APPEND GSSYS_SOURCES
  backgrounds/OdGsBackground.cpp)
list(APPEND GSSYS_TESTS
  backgrounds/tests/GsBackgroundTest.cpp)
