# Underlays: DWF, DGN and PDF definitions with the interfaces their modules implement, and the
# references that place them.
list(APPEND DBENTITIES_HEADERS
  underlays/OdDbUnderlayDefinition.h
  underlays/OdDbUnderlayDefinitionImpl.h
  underlays/OdDbUnderlayReference.h
  underlays/OdDbUnderlayReferenceImpl.h)
list(APPEND DBENTITIES_SOURCES
  underlays/OdDbUnderlayDefinition.cpp
  underlays/OdDbUnderlayReference.cpp)
list(APPEND DBENTITIES_TESTS
  underlays/tests/UnderlayTest.cpp)
