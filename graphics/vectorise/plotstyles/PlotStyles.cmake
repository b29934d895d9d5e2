# Plot styles: the values of a style, the style, table and services interfaces, and the name
# lists of linetype, fill, end and join values.
list(APPEND GIVEC_HEADERS
  plotstyles/OdPsPlotStyle.h
  plotstyles/OdPsPlotStyleNames.h
  plotstyles/OdPsPlotStyleServices.h
  plotstyles/OdPsPlotStyleTable.h
  plotstyles/OdPsPlotStyleValues.h)
list(APPEND GIVEC_SOURCES
  plotstyles/OdPsPlotStyle.cpp
  plotstyles/OdPsPlotStyleNames.cpp)
list(APPEND GIVEC_TESTS
  plotstyles/tests/PlotStyleNamesTest.cpp)
