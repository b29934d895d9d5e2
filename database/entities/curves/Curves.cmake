# Curves: the curve base with its protocol extension; lines, circles, arcs, ellipses, splines,
# helices, rays and construction lines.
list(APPEND DBENTITIES_HEADERS
  curves/OdDbCurvePE.h
  curves/OdDbHelix.h
  curves/OdDbCurves.h
  curves/OdDbCurvesImpl.h)
list(APPEND DBENTITIES_SOURCES
  curves/OdDbCircle.cpp
  curves/OdDbCurve.cpp
  curves/OdDbCurves.cpp
  curves/OdDbEllipse.cpp
  curves/OdDbHelix.cpp
  curves/OdDbLine.cpp
  curves/OdDbRay.cpp
  curves/OdDbSpline.cpp)
list(APPEND DBENTITIES_TESTS
  curves/tests/CircleArcTest.cpp
  curves/tests/CurveTest.cpp
  curves/tests/EllipseTest.cpp
  curves/tests/HelixTest.cpp
  curves/tests/LineTest.cpp
  curves/tests/RayXlineTest.cpp
  curves/tests/SplineTest.cpp)
