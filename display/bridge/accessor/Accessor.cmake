# The indirect entity accessor of drawing databases, through which the graphics cache reaches
# layouts, blocks and block references.
list(APPEND GIBRIDGE_HEADERS
  accessor/OdGsIndirectEntityAccessorForDbDatabase.h)
list(APPEND GIBRIDGE_SOURCES
  accessor/OdGsIndirectEntityAccessorForDbDatabase.cpp)
list(APPEND GIBRIDGE_TESTS
  accessor/tests/IndirectEntityAccessorTest.cpp)
