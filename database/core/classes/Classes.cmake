# Database class scheme, symbol-table classes, dictionary and xrecord classes.
list(APPEND DBCORE_HEADERS
  classes/OdObjectWithImpl.h
  classes/OdDimensionInfo.h
  classes/OdDimVars.def
  classes/OdDimVarValues.h
  classes/OdDbSymbolTable.h
  classes/OdDbSymbolTableImpl.h
  classes/OdDbSymbolTableRecord.h
  classes/OdDbSymbolTableRecordImpl.h
  classes/OdDbXrecord.h
  classes/OdDbXrecordImpl.h
  classes/OdDbSymbolTableLookup.h)
list(APPEND DBCORE_SOURCES
  classes/OdDbSymbolTable.cpp
  classes/OdDbSymbolTableRecord.cpp
  classes/OdDbXrecord.cpp
  classes/OdDbSymbolTableLookup.cpp
  classes/OdDimensionInfo.cpp
  classes/OdDimVarValues.cpp)
list(APPEND DBCORE_TESTS
  classes/tests/SymbolTableImplTest.cpp
  classes/tests/DimensionInfoTest.cpp)
