# NURBS editing, the 2d NURBS curve and the NURBS surface.
list(APPEND GEOMETRY_AREA_HEADERS
  nurbs/OdGeNurbCurve2d.h
  nurbs/OdGeNurbSurface.h
)
list(APPEND GEOMETRY_AREA_SOURCES
  nurbs/OdGeNurbCurve3dEdit.cpp
  nurbs/OdGeNurbCurve2d.cpp
  nurbs/OdGeNurbSurface.cpp
  nurbs/internal/OdGeNurbCurve2dImpl.h
  nurbs/internal/OdGeNurbSurfaceImpl.h
)
list(APPEND GEOMETRY_AREA_TESTS
  nurbs/tests/NurbCurveEditTest.cpp
  nurbs/tests/NurbCurve2dTest.cpp
  nurbs/tests/NurbSurfaceTest.cpp
)
