# Xform: the transform node and its translation companion.
list(APPEND GIVEC_HEADERS
  xform/OdGiXform.h
  xform/OdGiXformImpl.h)
list(APPEND GIVEC_SOURCES
  xform/OdGiXformImpl.cpp)
list(APPEND GIVEC_TESTS
  xform/tests/XformTest.cpp)
