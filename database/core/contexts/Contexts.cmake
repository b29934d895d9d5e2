# Object contexts: the context interfaces, annotation scales with their two collections, the
# scale objects of the scale list and the default scale list.
list(APPEND DBCORE_HEADERS
  contexts/OdDbObjectContext.h
  contexts/OdDbAnnotationScale.h
  contexts/OdDbScale.h
  contexts/OdDbScaleList.h)
list(APPEND DBCORE_SOURCES
  contexts/OdDbObjectContext.cpp
  contexts/OdDbAnnotationScale.cpp
  contexts/OdDbScale.cpp
  contexts/OdDbScaleList.cpp)
