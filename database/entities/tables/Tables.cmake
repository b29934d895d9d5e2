# Tables, values and fields: typed values with their variant, their formatting and their DWG, DXF
# and result-buffer filing; fields and the database's field list; the format records, the table
# geometry and the linked data and linked table data of the table data chain.
list(APPEND DBENTITIES_HEADERS
  tables/OdDbDataLink.h
  tables/OdDbField.h
  tables/OdDbLinkedData.h
  tables/OdDbLinkedTableData.h
  tables/OdDbTableGeometry.h
  tables/OdFieldVariant.h
  tables/OdTableDataRecords.h
  tables/OdTableFormat.h
  tables/OdValue.h)
list(APPEND DBENTITIES_SOURCES
  tables/OdDbField.cpp
  tables/OdDbLinkedData.cpp
  tables/OdDbLinkedTableData.cpp
  tables/OdDbLinkedTableDataImpl.cpp
  tables/OdDbTableGeometry.cpp
  tables/OdDxfSubRecord.cpp
  tables/OdFieldVariant.cpp
  tables/OdTableFormat.cpp
  tables/OdValue.cpp
  tables/OdValueFiling.cpp
  tables/OdValueFormat.cpp
  tables/internal/OdDbLinkedDataImpl.h
  tables/internal/OdDbLinkedTableDataImpl.h
  tables/internal/OdDxfSubRecord.h
  tables/internal/OdValueImpl.h)
list(APPEND DBENTITIES_TESTS
  tables/tests/FieldTest.cpp
  tables/tests/LinkedTableDataTest.cpp
  tables/tests/TableDataObjectsTest.cpp
  tables/tests/TableFormatTest.cpp
  tables/tests/ValueTest.cpp
  tables/tests/ValueFilingTest.cpp
  tables/tests/ValueFormatTest.cpp)
