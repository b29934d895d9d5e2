# Tables, values and fields: typed values with their variant and their DWG, DXF and result-buffer
# filing.
list(APPEND DBENTITIES_HEADERS
  tables/OdFieldVariant.h
  tables/OdValue.h)
list(APPEND DBENTITIES_SOURCES
  tables/OdFieldVariant.cpp
  tables/OdValue.cpp
  tables/OdValueFiling.cpp
  tables/internal/OdValueImpl.h)
list(APPEND DBENTITIES_TESTS
  tables/tests/ValueTest.cpp
  tables/tests/ValueFilingTest.cpp)
