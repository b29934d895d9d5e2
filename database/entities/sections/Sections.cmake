# Sections: the settings that say how generated section geometry looks.
list(APPEND DBENTITIES_HEADERS
  sections/OdDbSectionSettings.h
  sections/OdDbSectionSettingsImpl.h)
list(APPEND DBENTITIES_SOURCES
  sections/OdDbSectionSettings.cpp)
list(APPEND DBENTITIES_TESTS
  sections/tests/SectionSettingsTest.cpp)
