# Plot generator: plot-style linetypes, lineweights with caps and joins, and fill patterns.
list(APPEND GIVEC_HEADERS
  plot/OdGiPlotGenerator.h)
list(APPEND GIVEC_SOURCES
  plot/OdGiPlotGenerator.cpp)
list(APPEND GIVEC_TESTS
  plot/tests/PlotGeneratorTest.cpp)
