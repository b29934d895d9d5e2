# Select: the selection nodes: the selection process of a view, and the selector and rectangle
# intersection detector offered to clients that build their own selection conveyors.
list(APPEND GIVEC_HEADERS
  select/OdGiRectIntersDetector.h
  select/OdGiSelectProc.h
  select/OdGiSelector.h
  select/OdGiViewportTmpWrap.h)
list(APPEND GIVEC_SOURCES
  select/OdGiRectIntersDetector.cpp
  select/OdGiSelectProc.cpp
  select/OdGiSelector.cpp)
list(APPEND GIVEC_TESTS
  select/tests/SelectTestSupport.h
  select/tests/SelectProcTest.cpp
  select/tests/SelectorTest.cpp)
