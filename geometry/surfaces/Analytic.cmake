# Analytic surfaces (torus, circular and elliptical cylinders and cones) and the closed-form
# polynomial root solver they use.
list(APPEND GEOMETRY_AREA_HEADERS
  surfaces/OdGePolynomialRoots.h
  surfaces/OdGeTorus.h
  surfaces/OdGeAnalyticAxes.h
  surfaces/OdGeCylinder.h
  surfaces/OdGeEllipCylinder.h
  surfaces/OdGeCone.h
  surfaces/OdGeEllipCone.h
)
list(APPEND GEOMETRY_AREA_SOURCES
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
)
list(APPEND GEOMETRY_AREA_TESTS
  surfaces/tests/PolynomialRootsTest.cpp
  surfaces/tests/TorusTest.cpp
  surfaces/tests/CylindersTest.cpp
  surfaces/tests/ConesTest.cpp
)
