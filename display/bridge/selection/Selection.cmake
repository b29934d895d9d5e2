# Selection: the database selection set and its iterator, the result-buffer selection filter,
# selection through a graphics view (a device-less view when the drawing is not displayed).
list(APPEND GIBRIDGE_HEADERS
  selection/MemoryGsView.h
  selection/OdDbParametrizedSFilter.h
  selection/OdDbSelectionSet.h
  selection/OdDbSelectionSetImpl.h)
list(APPEND GIBRIDGE_SOURCES
  selection/OdDbParametrizedSFilter.cpp
  selection/OdDbSelectionSet.cpp
  selection/OdDbSelectionSetSelect.cpp)
list(APPEND GIBRIDGE_TESTS
  selection/tests/SelectionFilterTest.cpp
  selection/tests/SelectionSetTest.cpp
  selection/tests/SelectionThroughViewTest.cpp
  selection/tests/ViewSelectionTest.cpp)
