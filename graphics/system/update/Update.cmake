# The update pass: shared update data, update context and states, node update and display.
list(APPEND GSSYS_HEADERS
  update/OdGsRegenDrawers.h
  update/OdGsUpdateContext.h)
list(APPEND GSSYS_SOURCES
  update/OdGsRegenDrawers.cpp
  update/OdGsUpdateContext.cpp)
list(APPEND GSSYS_TESTS
  update/tests/GsModelViewTest.cpp
  update/tests/GsUpdateTest.cpp)
