# Transient drawables: the device's transient manager and its protocol extension.
list(APPEND GSSYS_HEADERS
  transients/OdGsTransientManagerImpl.h)
list(APPEND GSSYS_SOURCES
  transients/OdGsTransientManagerImpl.cpp)
list(APPEND GSSYS_TESTS
  transients/tests/GsTransientManagerTest.cpp)
