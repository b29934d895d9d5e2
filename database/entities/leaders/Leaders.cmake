# Leaders: classic leaders, feature control frames, and multileaders with their contexts, leader roots, leader
# lines and contents.
list(APPEND DBENTITIES_HEADERS
  leaders/OdDbFcf.h
  leaders/OdDbFcfImpl.h
  leaders/OdDbLeader.h
  leaders/OdDbLeaderImpl.h
  leaders/OdDbMLeader.h
  leaders/OdDbMLeaderImpl.h)
list(APPEND DBENTITIES_SOURCES
  leaders/OdDbFcf.cpp
  leaders/OdDbFcfLayout.cpp
  leaders/OdDbLeader.cpp
  leaders/OdDbLeaderFiling.cpp
  leaders/OdDbLeaderGeometry.cpp
  leaders/OdDbMLeader.cpp
  leaders/OdDbMLeaderLayout.cpp
  leaders/OdDbMLeaderDrawing.cpp
  leaders/OdDbMLeaderFiling.cpp
  leaders/OdDbMLeaderRoundTrip.cpp)
list(APPEND DBENTITIES_TESTS
  leaders/tests/FcfTest.cpp
  leaders/tests/FcfLayoutTest.cpp
  leaders/tests/LeaderTest.cpp
  leaders/tests/MLeaderTest.cpp
  leaders/tests/MLeaderDrawingTest.cpp)
