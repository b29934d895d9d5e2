# The entity framework: 2d and 3d entity bases, kinds, the implementation pools, bound blocks and
# point entities.
list(APPEND GEOMETRY_HEADERS
  entities/OdGeEntityKind.h
  entities/OdGeEntityKind.def
  entities/OdGeImplPool.h
  entities/OdGeNotImplemented.h
  entities/OdGeEntity2d.h
  entities/OdGeEntity3d.h
  entities/OdGePointEnt2d.h
  entities/OdGeBoundBlock2d.h
  entities/OdGeBoundBlock3d.h
  entities/OdGePointOnCurve2d.h
  entities/OdGePointEnt3d.h
  entities/OdGePosition3d.h
  entities/OdGePointOnCurve3d.h
  entities/OdGePointOnSurface.h
)
list(APPEND GEOMETRY_SOURCES
  entities/OdGeEntityKind.cpp
  entities/OdGeImplPool.cpp
  entities/OdGeNotImplemented.cpp
  entities/OdGeEntity2d.cpp
  entities/OdGeEntity3d.cpp
  entities/OdGePointEnt2d.cpp
  entities/OdGeBoundBlock2d.cpp
  entities/OdGeBoundBlock3d.cpp
  entities/OdGePointOnCurve2d.cpp
  entities/OdGePointEnt3d.cpp
  entities/OdGePosition3d.cpp
  entities/OdGePointOnCurve3d.cpp
  entities/OdGePointOnSurface.cpp
)
list(APPEND GEOMETRY_TESTS
  entities/tests/GeBoundBlockTest.cpp
  entities/tests/GeEntityPoolTest.cpp
  entities/tests/GeBoundBlock2dTest.cpp
  entities/tests/GeEntity3dTest.cpp
  entities/tests/GePoolsTest.cpp
)
