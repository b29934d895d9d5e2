# Object contexts: the context interfaces, the context data of objects by collection, annotation
# scales with their two collections, the scale objects of the scale list, the default scale list
# and the annotation-scale record of objects made per scale.
list(APPEND DBCORE_HEADERS
  contexts/OdDbContextDataSubManager.h
  contexts/OdDbObjectContext.h
  contexts/OdDbObjectContextData.h
  contexts/OdDbObjectContextDataImpl.h
  contexts/OdDbAnnotationScale.h
  contexts/OdDbAnnotationScaleLookup.h
  contexts/OdDbScale.h
  contexts/OdDbScaleList.h
  contexts/OdDbScaleListMerge.h
  contexts/OdDbAnnoScaleInfo.h)
list(APPEND DBCORE_SOURCES
  contexts/OdDbContextDataSubManager.cpp
  contexts/OdDbObjectContext.cpp
  contexts/OdDbObjectContextData.cpp
  contexts/OdDbAnnotationScale.cpp
  contexts/OdDbAnnotationScaleLookup.cpp
  contexts/OdDbScale.cpp
  contexts/OdDbScaleList.cpp
  contexts/OdDbScaleListMerge.cpp
  contexts/OdDbAnnoScaleInfo.cpp)
