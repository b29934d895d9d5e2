# Module: the tests of the vectorisation module (its sources stay at the library's top level).
list(APPEND GIVEC_TESTS
  module/tests/GiModuleTest.cpp)
