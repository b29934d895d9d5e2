# Extents: the node that accumulates the box of what is drawn into it, the two calculators that
# measure drawables by letting them draw themselves, and the text box of the conveyor's nodes.
list(APPEND GIVEC_HEADERS
  extents/OdGiExtAccum.h
  extents/OdGiExtCalc.h
  extents/OdGiFastExtCalc.h
  extents/OdGiTextExtents.h
  extents/OdGiTransformed.h)
list(APPEND GIVEC_TESTS
  extents/tests/ExtAccumTest.cpp
  extents/tests/ExtentsTest.cpp)
list(APPEND GIVEC_SOURCES
  extents/OdGiExtAccum.cpp
  extents/OdGiExtCalc.cpp
  extents/OdGiFastExtCalc.cpp
  extents/OdGiTextExtents.cpp)
