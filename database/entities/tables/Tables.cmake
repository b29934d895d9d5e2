# Tables, values and fields: typed values with their variant, their formatting and their DWG, DXF
# and result-buffer filing; fields and the database's field list; the format records, the table
# geometry and the table data chain (linked data, linked table data, formatted table data, table
# content) with its filing, the cell style map, and the table entity with its own records.
list(APPEND DBENTITIES_HEADERS
  tables/OdDbCellStyleMap.h
  tables/OdDbDataLink.h
  tables/OdDbDataLinkImpl.h
  tables/OdDbField.h
  tables/OdDbFormattedTableData.h
  tables/OdDbLinkedData.h
  tables/OdDbLinkedTableData.h
  tables/OdDbTable.h
  tables/OdDbTableContent.h
  tables/OdDbTableGeometry.h
  tables/OdFdFieldEngine.h
  tables/OdFieldVariant.h
  tables/OdTableDataRecords.h
  tables/OdTableEntityRecords.h
  tables/OdTableFormat.h
  tables/OdTableVariant.h
  tables/OdValue.h)
list(APPEND DBENTITIES_SOURCES
  tables/OdDbCellStyleMap.cpp
  tables/OdDbDataLink.cpp
  tables/OdDbField.cpp
  tables/OdDbFormattedTableData.cpp
  tables/OdDbLinkedData.cpp
  tables/OdDbLinkedTableData.cpp
  tables/OdDbLinkedTableDataFiling.cpp
  tables/OdDbLinkedTableDataImpl.cpp
  tables/OdDbTable.cpp
  tables/OdDbTableContent.cpp
  tables/OdDbTableConversion.cpp
  tables/OdDbTableDxfFiling.cpp
  tables/OdDbTableFiling.cpp
  tables/OdDbTableBlock.cpp
  tables/OdDbTableGridLookup.cpp
  tables/OdDbTableLayout.cpp
  tables/OdDbTableMerge.cpp
  tables/OdDbTableProperties.cpp
  tables/OdDbTableStyleBinding.cpp
  tables/OdDbTableGeometry.cpp
  tables/OdDxfSubRecord.cpp
  tables/OdFdFieldEngine.cpp
  tables/OdFieldVariant.cpp
  tables/OdTableFormat.cpp
  tables/OdTableVariant.cpp
  tables/OdValue.cpp
  tables/OdValueFiling.cpp
  tables/OdValueFormat.cpp
  tables/internal/OdDbLinkedDataImpl.h
  tables/internal/OdDbLinkedTableDataImpl.h
  tables/internal/OdDbTableContentImpl.h
  tables/internal/OdDbTableImpl.h
  tables/internal/OdDxfSubRecord.h
  tables/internal/OdFdFieldResultImpl.h
  tables/internal/OdValueImpl.h)
list(APPEND DBENTITIES_TESTS
  tables/tests/DataLinkTest.cpp
  tables/tests/FieldEngineTest.cpp
  tables/tests/FieldObjectTest.cpp
  tables/tests/FieldTest.cpp
  tables/tests/FormattedTableDataTest.cpp
  tables/tests/LinkedTableDataTest.cpp
  tables/tests/TableContentTest.cpp
  tables/tests/TableDataFilingTest.cpp
  tables/tests/TableDataObjectsTest.cpp
  tables/tests/TableDwgFilingTest.cpp
  tables/tests/TableEntityTest.cpp
  tables/tests/TableFormatTest.cpp
  tables/tests/TableGridLookupTest.cpp
  tables/tests/TableLayoutTest.cpp
  tables/tests/TableStyleBindingTest.cpp
  tables/tests/TableVariantTest.cpp
  tables/tests/ValueTest.cpp
  tables/tests/ValueFilingTest.cpp
  tables/tests/ValueFormatTest.cpp)
