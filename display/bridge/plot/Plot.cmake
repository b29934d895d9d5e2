# Plot: the placement of a plot on its paper, and the layout-view services of the database
# extension (helpers built, zoomed and aimed at the plot area).
list(APPEND GIBRIDGE_HEADERS
  plot/OdGsLayoutViewServices.h
  plot/OdGsPlotPlacement.h)
list(APPEND GIBRIDGE_SOURCES
  plot/OdGsLayoutViewServices.cpp
  plot/OdGsPlotPlacement.cpp)
list(APPEND GIBRIDGE_TESTS
  plot/tests/LayoutViewServicesTest.cpp
  plot/tests/PlotPlacementTest.cpp)
