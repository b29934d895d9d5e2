# Views: the view implementation with its navigation, the vectorize view and its joins.
list(APPEND GSSYS_HEADERS
  view/OdGsBaseMaterialView.h
  view/OdGsBaseVectorizeView.h
  view/OdGsBaseViewVectorizer.h
  view/OdGsViewImpl.h)
list(APPEND GSSYS_SOURCES
  view/OdGsBaseVectorizeView.cpp
  view/OdGsBaseViewVectorizer.cpp
  view/OdGsViewImpl.cpp
  view/OdGsViewNavigation.cpp
  view/OdGsViewProperties.cpp)
list(APPEND GSSYS_TESTS
  view/tests/GsViewTest.cpp
  view/tests/GsViewNavigationTest.cpp
  view/tests/GsVectorizeViewTest.cpp)
