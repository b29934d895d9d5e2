# Explode: the explode drawers and the proxy-graphics savers.
list(APPEND DBENTITIES_HEADERS
  explode/OdGiDrawObjectForExplode.h
  explode/OdGiIdentityViewport.h
  explode/OdGrDataSaver.h)
list(APPEND DBENTITIES_SOURCES
  explode/OdGiDrawObjectForExplode.cpp
  explode/OdGrDataSaver.cpp)
list(APPEND DBENTITIES_TESTS
  explode/tests/ExplodeDrawerTest.cpp
  explode/tests/ExplodeTest.cpp
  explode/tests/ProxyGraphicsTest.cpp)
