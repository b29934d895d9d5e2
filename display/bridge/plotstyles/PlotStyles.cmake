# Plot styles: the styles and tables of the plot-style services, the CTB/STB reader and writer
# and the module "PlotStyleServices".
list(APPEND GIBRIDGE_HEADERS
  plotstyles/OdPsPlotStyleFile.h
  plotstyles/OdPsPlotStyleImpl.h
  plotstyles/OdPsPlotStyleServicesImpl.h
  plotstyles/OdPsPlotStyleTableImpl.h)
list(APPEND GIBRIDGE_SOURCES
  plotstyles/OdPsPlotStyleFile.cpp
  plotstyles/OdPsPlotStyleImpl.cpp
  plotstyles/OdPsPlotStyleServicesImpl.cpp
  plotstyles/OdPsPlotStyleTableImpl.cpp)
list(APPEND GIBRIDGE_TESTS
  plotstyles/tests/DbGiContextPlotStylesTest.cpp
  plotstyles/tests/PlotStyleFileTest.cpp
  plotstyles/tests/PlotStyleTableTest.cpp)
