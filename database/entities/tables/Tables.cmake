# Tables, values and fields: typed values with their variant and their DWG, DXF and result-buffer
# filing; fields and the database's field list.
list(APPEND DBENTITIES_HEADERS
  tables/OdDbField.h
  tables/OdFieldVariant.h
  tables/OdValue.h)
list(APPEND DBENTITIES_SOURCES
  tables/OdDbField.cpp
  tables/OdFieldVariant.cpp
  tables/OdValue.cpp
  tables/OdValueFiling.cpp
  tables/internal/OdValueImpl.h)
list(APPEND DBENTITIES_TESTS
  tables/tests/FieldTest.cpp
  tables/tests/ValueTest.cpp
  tables/tests/ValueFilingTest.cpp)
