# Layer filters and their filter expression language.
list(APPEND DBCORE_HEADERS
  layerfilters/OdLyLayerFilter.h
  layerfilters/OdLyLayerFilterExpr.h)
list(APPEND DBCORE_SOURCES
  layerfilters/OdLyLayerFilter.cpp
  layerfilters/OdLyLayerFilterExpr.cpp)
list(APPEND DBCORE_TESTS
  layerfilters/tests/LayerFilterExpressionTest.cpp)
