# Knot vectors, B-spline bases, spline entities, NURBS curves in 2d and 3d and NURBS surfaces (on
# SISL).
list(APPEND GEOMETRY_HEADERS
  nurbs/OdGeKnotVector.h
  nurbs/OdGeBSplineBasis.h
  nurbs/OdGeSplineEnt2d.h
  nurbs/OdGeSplineEnt3d.h
  nurbs/OdGeNurbCurve3d.h
  nurbs/OdGeNurbCurve2d.h
  nurbs/OdGeNurbSurface.h
)
list(APPEND GEOMETRY_SOURCES
  nurbs/OdGeKnotVector.cpp
  nurbs/OdGeBSplineBasis.cpp
  nurbs/OdGeSplineEnt2d.cpp
  nurbs/OdGeSplineEnt3d.cpp
  nurbs/OdGeNurbCurve3d.cpp
  nurbs/OdGeNurbCurve3dEdit.cpp
  nurbs/OdGeNurbCurve2d.cpp
  nurbs/OdGeNurbSurface.cpp
  nurbs/internal/OdGeNurbCurve2dImpl.h
  nurbs/internal/OdGeNurbSurfaceImpl.h
)
list(APPEND GEOMETRY_TESTS
  nurbs/tests/GeKnotsTest.cpp
  nurbs/tests/GeBSplineBasisTest.cpp
  nurbs/tests/NurbCurve3dTest.cpp
  nurbs/tests/NurbCurveEditTest.cpp
  nurbs/tests/NurbCurve2dTest.cpp
  nurbs/tests/NurbSurfaceTest.cpp
)
