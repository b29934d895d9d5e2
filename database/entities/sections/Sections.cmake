# Sections: the section entity, the settings that say how generated section geometry looks, and
# the drawing's section manager.
list(APPEND DBENTITIES_HEADERS
  sections/OdDbSection.h
  sections/OdDbSectionImpl.h
  sections/OdDbSectionManager.h
  sections/OdDbSectionManagerImpl.h
  sections/OdDbSectionSettings.h
  sections/OdDbSectionSettingsImpl.h)
list(APPEND DBENTITIES_SOURCES
  sections/OdDbSection.cpp
  sections/OdDbSectionDraw.cpp
  sections/OdDbSectionManager.cpp
  sections/OdDbSectionSettings.cpp)
list(APPEND DBENTITIES_TESTS
  sections/tests/SectionDrawingTest.cpp
  sections/tests/SectionObjectTest.cpp
  sections/tests/SectionSettingsTest.cpp)
