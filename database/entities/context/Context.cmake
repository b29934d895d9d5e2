# Object contexts: the context data of annotative objects, its protocol extension and the per-
# scale layers.
list(APPEND DBENTITIES_HEADERS
  context/OdDbAnnotativePE.h
  context/OdDbHatchContextDataImpl.h
  context/OdDbMLeaderContextDataImpl.h
  context/OdDbObjectContextData.h
  context/OdDbObjectContextDataImpl.h
  context/OdDbObjectContextPE.h
  context/OdDbScaleLayers.h)
list(APPEND DBENTITIES_SOURCES
  context/OdDbAnnotativePE.cpp
  context/OdDbHatchContextData.cpp
  context/OdDbLeaderContextData.cpp
  context/OdDbObjectContextData.cpp
  context/OdDbObjectContextExtensions.cpp
  context/OdDbObjectContextPE.cpp
  context/OdDbScaleLayers.cpp)
list(APPEND DBENTITIES_TESTS
  context/tests/AnnotationContextDataTest.cpp
  context/tests/ContextDataTest.cpp
  context/tests/ScaleLayerTest.cpp)
