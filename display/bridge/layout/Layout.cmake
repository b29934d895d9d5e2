# Layout helpers: the model layout helper over a device, its database reactor, shared graphics
# model and view links, and the set-up that builds it from a drawing's viewports.
list(APPEND GIBRIDGE_HEADERS
  layout/ClippingBoundaryBuilder.h
  layout/OdGsLayoutHelper.h
  layout/OdGsLayoutHelperBuilder.h
  layout/OdGsLayoutHelperImpl.h)
list(APPEND GIBRIDGE_SOURCES
  layout/ClippingBoundaryBuilder.cpp
  layout/OdGsLayoutHelperBuilder.cpp
  layout/OdGsLayoutHelperInt.cpp
  layout/OdGsModelLayoutHelperImpl.cpp
  layout/OdGsPaperLayoutHelperImpl.cpp)
list(APPEND GIBRIDGE_TESTS
  layout/tests/ClipBoundaryBuilderTest.cpp
  layout/tests/LayoutHelperTest.cpp
  layout/tests/PaperLayoutHelperTest.cpp)
