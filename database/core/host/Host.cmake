# Host services, release codes and unit factors.
list(APPEND DBCORE_HEADERS
  host/OdDbHostAppServices.h
  host/OdDbPageStore.h
  host/OdDbReleaseCodes.h
  host/DwgReleases.def)
list(APPEND DBCORE_SOURCES
  host/OdDbHostAppServices.cpp
  host/OdDbReleaseCodes.cpp)
list(APPEND DBCORE_TESTS
  host/tests/DbHostAppServicesTest.cpp
  host/tests/DwgReleaseCodesTest.cpp)
# Default host services: file finding, host variables, library texts, font map, password cache
# and security parameters, plot-settings validator and layout manager made on first use.
list(APPEND DBCORE_HEADERS
  host/OdDbHostVariables.def
  host/OdDbHostPaths.h
  host/OdDbLibraryInfo.h
  host/OdFontMapper.h
  host/OdPwdCache.h
  host/OdCrypt.h
  host/OdDbPlotSettingsValidator.h
  host/OdDbLayoutManager.h
  host/OdHatchPatternManager.h
  host/OdOleItemHandler.h)
list(APPEND DBCORE_SOURCES
  host/OdDbLibraryInfo.cpp
  host/OdFontMapper.cpp
  host/OdPwdCache.cpp
  host/OdCrypt.cpp
  host/OdHatchPatternManager.cpp
  host/OdDbPlotSettingsValidator.cpp
  host/OdDbLayoutManager.cpp
  host/OdOleItemHandler.cpp)
list(APPEND DBCORE_TESTS
  host/tests/HostAppServicesTest.cpp
  host/tests/FontMapperTest.cpp
  host/tests/OleItemHandlerTest.cpp)
