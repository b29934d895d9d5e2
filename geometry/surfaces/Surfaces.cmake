# Surfaces and planes, spheres, tori, cylinders and cones, external surfaces, curves on surfaces and
# plane fitting.
list(APPEND GEOMETRY_HEADERS
  surfaces/OdGeSurface.h
  surfaces/OdGePlanarEnt.h
  surfaces/OdGePlane.h
  surfaces/OdGeSphere.h
  surfaces/OdGePlaneFit.h
  surfaces/OdGePolynomialRoots.h
  surfaces/OdGeTorus.h
  surfaces/OdGeAnalyticAxes.h
  surfaces/OdGeCylinder.h
  surfaces/OdGeEllipCylinder.h
  surfaces/OdGeCone.h
  surfaces/OdGeEllipCone.h
  surfaces/OdIGeExtSurface.h
  surfaces/OdGeExternalSurface.h
  surfaces/OdGeExternalBoundedSurface.h
  surfaces/OdGeSurfaceCurve2dTo3d.h
)
list(APPEND GEOMETRY_SOURCES
  surfaces/OdGeSurface.cpp
  surfaces/OdGePlanarEnt.cpp
  surfaces/OdGePlane.cpp
  surfaces/OdGeSphere.cpp
  surfaces/OdGePlaneFit.cpp
  surfaces/OdGeTorusImpl.h
  surfaces/OdGeCylinderImpl.h
  surfaces/OdGeEllipCylinderImpl.h
  surfaces/OdGeConeImpl.h
  surfaces/OdGeEllipConeImpl.h
  surfaces/OdGePolynomialRoots.cpp
  surfaces/OdGeTorus.cpp
  surfaces/OdGeCylinder.cpp
  surfaces/OdGeEllipCylinder.cpp
  surfaces/OdGeCone.cpp
  surfaces/OdGeEllipCone.cpp
  surfaces/OdGeExternalSurface.cpp
  surfaces/OdGeExternalBoundedSurface.cpp
  surfaces/OdGeSurfaceCurve2dTo3d.cpp
  surfaces/OdGeExternalSurfaceImpl.h
  surfaces/OdGeSurfaceCurve2dTo3dImpl.h
)
list(APPEND GEOMETRY_TESTS
  surfaces/tests/GePlaneTest.cpp
  surfaces/tests/GeSphereTest.cpp
  surfaces/tests/GePlaneFitTest.cpp
  surfaces/tests/PolynomialRootsTest.cpp
  surfaces/tests/TorusTest.cpp
  surfaces/tests/CylindersTest.cpp
  surfaces/tests/ConesTest.cpp
  surfaces/tests/ExternalSurfacesTest.cpp
  surfaces/tests/SurfaceCurve2dTo3dTest.cpp
  surfaces/tests/PooledWrappersTest.cpp
)
