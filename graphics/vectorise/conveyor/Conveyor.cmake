# Conveyor: the primitive interface's empty geometry, the wiring of nodes, entry points and
# connectors, the draw context nodes consult, deviations, the extrusion node and the
# projectors onto a plane.
list(APPEND GIVEC_HEADERS
  conveyor/AddExtrusion.h
  conveyor/OdGiConveyorContext.h
  conveyor/OdGiConveyorContextWrapper.h
  conveyor/OdGiConveyorEmbranchment.h
  conveyor/OdGiConveyorNode.h
  conveyor/OdGiDeviation.h
  conveyor/OdGiEmptyGeometry.h
  conveyor/OdGiProjector.h)
list(APPEND GIVEC_SOURCES
  conveyor/AddExtrusion.cpp
  conveyor/OdGiConveyorContext.cpp
  conveyor/OdGiConveyorEmbranchment.cpp
  conveyor/OdGiConveyorNode.cpp
  conveyor/OdGiEmptyGeometry.cpp
  conveyor/OdGiProjector.cpp)
list(APPEND GIVEC_TESTS
  conveyor/tests/ConveyorTest.cpp
  conveyor/tests/EmbranchmentTest.cpp
  conveyor/tests/ProjectorsTest.cpp)
