# Object contexts: the context interfaces, the per-object context data by collection, annotation scales with their two collections, the
# scale objects of the scale list and the default scale list.
list(APPEND DBCORE_HEADERS
  contexts/OdDbContextDataSubManager.h
  contexts/OdDbObjectContext.h
  contexts/OdDbAnnotationScale.h
  contexts/OdDbScale.h
  contexts/OdDbScaleList.h)
list(APPEND DBCORE_SOURCES
  contexts/OdDbContextDataSubManager.cpp
  contexts/OdDbObjectContext.cpp
  contexts/OdDbAnnotationScale.cpp
  contexts/OdDbScale.cpp
  contexts/OdDbScaleList.cpp)
