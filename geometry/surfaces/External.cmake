# Surfaces of other parties (external surfaces) and the curve given on a surface by a 2d curve.
list(APPEND GEOMETRY_AREA_HEADERS
  surfaces/OdIGeExtSurface.h
  surfaces/OdGeExternalSurface.h
  surfaces/OdGeExternalBoundedSurface.h
  surfaces/OdGeSurfaceCurve2dTo3d.h
)
# The implementation headers stay private (not installed).
list(APPEND GEOMETRY_AREA_SOURCES
  surfaces/OdGeExternalSurface.cpp
  surfaces/OdGeExternalBoundedSurface.cpp
  surfaces/OdGeSurfaceCurve2dTo3d.cpp
  surfaces/OdGeExternalSurfaceImpl.h
  surfaces/OdGeSurfaceCurve2dTo3dImpl.h
)
list(APPEND GEOMETRY_AREA_TESTS
  surfaces/tests/ExternalSurfacesTest.cpp
  surfaces/tests/SurfaceCurve2dTo3dTest.cpp
  surfaces/tests/PooledWrappersTest.cpp
)
