# The DIESEL expression evaluator and its service over a database.
list(APPEND DBCORE_HEADERS
  diesel/OdDieselEvaluator.h
  diesel/OdDieselService.h)
list(APPEND DBCORE_SOURCES
  diesel/OdDbDieselServiceImpl.cpp
  diesel/OdDieselEvaluator.cpp)
list(APPEND DBCORE_TESTS
  diesel/tests/DieselEvaluatorTest.cpp)
