# Contextual: the contextual colours of glyph-drawing drawables, and the interfaces whose
# descriptors the vectorisation module registers for other subsystems.
list(APPEND GIVEC_HEADERS
  contextual/OdGiContextualColors.h
  contextual/OdGiIndirectEntityAccessor.h
  contextual/OdGiSectionGeometryMap.h
  contextual/OdGiTransientManager.h)
list(APPEND GIVEC_SOURCES
  contextual/OdGiContextualColors.cpp
  contextual/OdGiRegisteredInterfaces.cpp)
list(APPEND GIVEC_TESTS
  contextual/tests/ContextualColorsTest.cpp)
