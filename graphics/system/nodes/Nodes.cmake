# Cache nodes and what they keep: highlight branches.
list(APPEND GSSYS_HEADERS
  nodes/OdGsHighlightBranch.h)
list(APPEND GSSYS_SOURCES
  nodes/OdGsHighlightBranch.cpp)
list(APPEND GSSYS_TESTS
  nodes/tests/GsHighlightBranchTest.cpp)
