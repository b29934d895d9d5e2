# Composite, offset, caching and length-scaled 3d curves; the ellipse helpers of the 2d arc.
list(APPEND GEOMETRY_AREA_HEADERS
  curves/OdGeEllipseMath.h
  curves/OdGeCompositeCurve3d.h
  curves/OdGeOffsetCurve3d.h
  curves/OdGeCachingCurve3d.h
  curves/OdGeLengthScaledCurve3d.h
)
list(APPEND GEOMETRY_AREA_SOURCES
  curves/OdGeEllipseMath.cpp
  curves/OdGeEllipArc2dExtents.cpp
  curves/OdGeCompositeCurve3d.cpp
  curves/OdGeOffsetCurve3d.cpp
  curves/OdGeBaseCurveRef3dImpl.cpp
  curves/OdGeCachingCurve3d.cpp
  curves/OdGeLengthScaledCurve3d.cpp
  curves/OdGeCompositeCurve3dImpl.h
  curves/OdGeOffsetCurve3dImpl.h
  curves/OdGeBaseCurveRef3dImpl.h
  curves/OdGeCachingCurve3dImpl.h
  curves/OdGeLengthScaledCurve3dImpl.h
)
list(APPEND GEOMETRY_AREA_TESTS
  curves/tests/CompositeCurveTest.cpp
  curves/tests/OffsetCurveTest.cpp
  curves/tests/CachingCurveTest.cpp
  curves/tests/EllipArc2dTest.cpp
)
