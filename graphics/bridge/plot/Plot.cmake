# Plot: the placement of a plot on its paper.
list(APPEND GIBRIDGE_HEADERS
  plot/OdGsPlotPlacement.h)
list(APPEND GIBRIDGE_SOURCES
  plot/OdGsPlotPlacement.cpp)
list(APPEND GIBRIDGE_TESTS
  plot/tests/PlotPlacementTest.cpp)
