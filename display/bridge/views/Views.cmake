# The view extension of graphics views.
list(APPEND GIBRIDGE_HEADERS
  views/OdAbstractViewPeForGsView.h)
list(APPEND GIBRIDGE_SOURCES
  views/OdAbstractViewPeForGsView.cpp)
list(APPEND GIBRIDGE_TESTS
  views/tests/GsViewExtensionTest.cpp
  views/tests/ViewportExtentsTest.cpp)
