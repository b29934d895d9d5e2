# Objects kept with the entities: materials, multiline styles, layouts, lineweights, raster
# variables and styles.
list(APPEND DBENTITIES_HEADERS
  objects/OdDbLayout.h
  objects/OdDbLayoutImpl.h
  objects/OdDbLineweights.h
  objects/OdDbMaterial.h
  objects/OdDbMlineStyle.h
  objects/OdDbMlineStyleImpl.h
  objects/OdDbRasterVariables.h
  objects/OdDbStyles.h)
list(APPEND DBENTITIES_SOURCES
  objects/OdDbLayout.cpp
  objects/OdDbLineweights.cpp
  objects/OdDbMaterial.cpp
  objects/OdDbMlineStyle.cpp
  objects/OdDbRasterVariables.cpp
  objects/OdDbStyles.cpp)
