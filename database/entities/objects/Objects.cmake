# Objects kept with the entities: materials, multiline styles, plot settings, layouts with their
# viewport lists and filing, paper-space viewports, lineweights, raster variables, styles, the
# plot settings validator with its media and scale tables, visual styles (with the data classes
# of a visual style) and materials with their filing and round trips, and the least render
# settings, suns and camera.
list(APPEND DBENTITIES_HEADERS
  objects/OdAveModule.h
  objects/OdDbCamera.h
  objects/OdDbCameraImpl.h
  objects/OdDbLayout.h
  objects/OdDbLayoutImpl.h
  objects/OdDbLineweights.h
  objects/OdDbMaterial.h
  objects/OdDbMaterialImpl.h
  objects/OdDbMlineStyle.h
  objects/OdDbMlineStyleImpl.h
  objects/OdDbMLeaderStyleImpl.h
  objects/OdDbNamedStyle.h
  objects/OdDbAbstractPlotDataForDbPlotSettings.h
  objects/OdDbAbstractPlotDataForDbViewport.h
  objects/OdDbAbstractViewportDataForDbViewport.h
  objects/OdDbPlotSettings.h
  objects/OdDbPlotSettingsImpl.h
  objects/OdDbPlotSettingsValidatorImpl.h
  objects/PlotMediaDwf6.def
  objects/PlotMediaNone.def
  objects/PlotMediaPdf.def
  objects/StandardScales.def
  objects/OdDbRasterVariables.h
  objects/OdDbRenderSettings.h
  objects/OdDbStyles.h
  objects/OdDbTableStyleImpl.h
  objects/OdDbSun.h
  objects/OdDbViewport.h
  objects/OdDbViewportImpl.h
  objects/OdDbVisualStyle.h
  objects/OdDbVisualStyleImpl.h
  objects/OdGiVisualStyleImpl.h)
list(APPEND DBENTITIES_SOURCES
  objects/OdAveModule.cpp
  objects/OdDbCamera.cpp
  objects/OdDbLayout.cpp
  objects/OdDbLayoutFiling.cpp
  objects/OdDbLayoutViewports.cpp
  objects/OdDbLineweights.cpp
  objects/OdDbMaterial.cpp
  objects/OdDbMaterialDwgFiling.cpp
  objects/OdDbMaterialDxfFiling.cpp
  objects/OdDbMaterialRoundTrip.cpp
  objects/OdDbMlineStyle.cpp
  objects/OdDbMlineStyleFiling.cpp
  objects/OdDbMLeaderStyle.cpp
  objects/OdDbMLeaderStyleFiling.cpp
  objects/OdDbAbstractPlotDataForDbPlotSettings.cpp
  objects/OdDbAbstractPlotDataForDbViewport.cpp
  objects/OdDbAbstractViewportDataForDbViewport.cpp
  objects/OdDbPlotSettings.cpp
  objects/OdDbPlotSettingsValidatorImpl.cpp
  objects/OdDbRasterVariables.cpp
  objects/OdDbRenderSettings.cpp
  objects/OdDbStyles.cpp
  objects/OdDbSun.cpp
  objects/OdDbTableStyleFiling.cpp
  objects/OdDbViewport.cpp
  objects/OdDbViewportConversion.cpp
  objects/OdDbViewportDraw.cpp
  objects/OdDbViewportFiling.cpp
  objects/OdDbVisualStyle.cpp
  objects/OdDbVisualStyleFiling.cpp
  objects/OdDbVisualStyleRoundTrip.cpp
  objects/OdGiVisualStyleImpl.cpp)
list(APPEND DBENTITIES_TESTS
  objects/tests/MaterialDwgFilingTest.cpp
  objects/tests/MaterialDxfFilingTest.cpp
  objects/tests/MaterialFilingTest.cpp
  objects/tests/MaterialObjectTest.cpp
  objects/tests/MaterialRoundTripTest.cpp
  objects/tests/MaterialTestSupport.h
  objects/tests/MLeaderStyleTest.cpp
  objects/tests/MlineStyleTest.cpp
  objects/tests/TableStyleFilingTest.cpp
  objects/tests/TableStyleTest.cpp
  objects/tests/VisualStyleDataTest.cpp
  objects/tests/VisualStyleFilingTest.cpp
  objects/tests/VisualStyleObjectTest.cpp
  objects/tests/VisualStyleRoundTripTest.cpp
  objects/tests/VisualStyleTestSupport.h)
