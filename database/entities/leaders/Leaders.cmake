# Leaders: multileaders with their contexts, leader roots, leader lines and contents.
list(APPEND DBENTITIES_HEADERS
  leaders/OdDbMLeader.h
  leaders/OdDbMLeaderImpl.h)
list(APPEND DBENTITIES_SOURCES
  leaders/OdDbMLeader.cpp
  leaders/OdDbMLeaderFiling.cpp)
list(APPEND DBENTITIES_TESTS
  leaders/tests/MLeaderTest.cpp)
