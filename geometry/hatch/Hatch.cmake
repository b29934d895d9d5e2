# Hatch strokes on a sweep line, solid-fill shells, nested shells and tessellation.
list(APPEND GEOMETRY_HEADERS
  hatch/ShellNode.h
  hatch/OdGeSweepLine.h
  hatch/OdGeHatchStrokes.h
  hatch/OdHatchPatternLine.h
  hatch/OdGeNestedShell.h
  hatch/OdGeTess2.h
  hatch/OdGeTess.h
  hatch/OdGeSolidFillShell.h
)
list(APPEND GEOMETRY_SOURCES
  hatch/ShellNode.cpp
  hatch/OdGeSweepLine.cpp
  hatch/OdGeHatchStrokes.cpp
  hatch/OdGeNestedShell.cpp
  hatch/OdGeTess2.cpp
  hatch/OdGeTess.cpp
  hatch/OdGeSolidFillShell.cpp
)
list(APPEND GEOMETRY_TESTS
  hatch/tests/GeShellTest.cpp
  hatch/tests/SweepLineTest.cpp
  hatch/tests/HatchStrokesTest.cpp
  hatch/tests/GeNestedShellTest.cpp
  hatch/tests/GeTessellatorTest.cpp
  hatch/tests/GeSolidFillShellTest.cpp
)
