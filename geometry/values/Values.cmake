# Points, vectors, matrices, scales, tolerances, intervals and extents.
list(APPEND GEOMETRY_HEADERS
  values/OdGeTol.h
  values/OdGeGbl.h
  values/OdGeContext.h
  values/OdGeVector2d.h
  values/OdGeVector3d.h
  values/OdGePoint2d.h
  values/OdGePoint3d.h
  values/OdGeMatrix2d.h
  values/OdGeMatrix3d.h
  values/OdGeExtents2d.h
  values/OdGeExtents3d.h
  values/OdGeInterval.h
  values/OdGeDoubleArray.h
  values/OdGeMatrix.h
  values/OdGeScale3d.h
  values/OdGePoint3dArray.h
)
list(APPEND GEOMETRY_SOURCES
  values/OdGeContext.cpp
  values/OdGeGbl.cpp
  values/OdGeVector2d.cpp
  values/OdGeVector3d.cpp
  values/OdGePoint2d.cpp
  values/OdGePoint3d.cpp
  values/OdGeMatrix2d.cpp
  values/OdGeMatrix3d.cpp
  values/OdGeExtents3d.cpp
  values/OdGeInterval.cpp
  values/OdGeMatrix.cpp
  values/OdGeScale3d.cpp
)
list(APPEND GEOMETRY_TESTS
  values/tests/GeToleranceTest.cpp
  values/tests/GeVectorTest.cpp
  values/tests/GeMatrixTest.cpp
  values/tests/GeExtentsTest.cpp
  values/tests/GeMatrixNTest.cpp
)
