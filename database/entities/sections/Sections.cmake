# Sections: the section entity, the settings that say how generated section geometry looks, and
# the drawing's section manager, and the cache of the geometry live sections cut.
list(APPEND DBENTITIES_HEADERS
  sections/OdDbSection.h
  sections/OdDbSectionImpl.h
  sections/OdDbSectionManager.h
  sections/OdDbSectionManagerImpl.h
  sections/OdDbSectionSettings.h
  sections/OdDbSectionSettingsImpl.h
  sections/OdGiSectionGeometryMapImpl.h)
list(APPEND DBENTITIES_SOURCES
  sections/OdDbSection.cpp
  sections/OdDbSectionDraw.cpp
  sections/OdDbSectionManager.cpp
  sections/OdDbSectionSettings.cpp
  sections/OdGiSectionGeometryMapImpl.cpp)
list(APPEND DBENTITIES_TESTS
  sections/tests/SectionDrawingTest.cpp
  sections/tests/SectionGeometryCacheTest.cpp
  sections/tests/SectionObjectTest.cpp
  sections/tests/SectionSettingsTest.cpp)
