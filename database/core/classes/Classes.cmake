# Database class scheme, symbol tables and their records, dictionary and xrecord classes,
# colour-book colours, the fixed DWG object types and the plot-style names.
list(APPEND DBCORE_HEADERS
  classes/OdObjectWithImpl.h
  classes/OdDimensionInfo.h
  classes/OdDimVars.def
  classes/OdDimVarValues.h
  classes/OdDbSymbolTable.h
  classes/OdDbSymbolTableImpl.h
  classes/OdDbSymbolTableIterator.h
  classes/OdDbSymbolTableRecord.h
  classes/OdDbSymbolTableRecordImpl.h
  classes/OdDbXrecord.h
  classes/OdDbXrecordImpl.h
  classes/OdError_DuplicateRecordName.h
  classes/OdDbSymbolTableLookup.h
  classes/CoreClasses.def
  classes/OdDbCoreClassInfo.h
  classes/OdDbColor.h
  classes/OdDbDwgClassType.h
  classes/PlotStyleRef.h)
list(APPEND DBCORE_SOURCES
  classes/OdDbSymbolTable.cpp
  classes/OdDbSymbolTableFiling.cpp
  classes/OdDbSymbolTableIterator.cpp
  classes/OdDbSymbolTableRecord.cpp
  classes/OdDbLinetypeTableRecord.cpp
  classes/OdDbLinetypeTable.cpp
  classes/OdDbLayerTable.cpp
  classes/OdDbLayerTableRecordFiling.cpp
  classes/OdDbLayerTableRecordConversion.cpp
  classes/OdDbLayerTableRecord.cpp
  classes/OdDbTextStyleTableRecord.cpp
  classes/OdDbSymbolTableRecordClone.cpp
  classes/OdDbSymbolTableRecordFiling.cpp
  classes/OdDbXrecord.cpp
  classes/OdDbXrecordFiling.cpp
  classes/OdDbSymbolTableLookup.cpp
  classes/OdDimensionInfo.cpp
  classes/OdDimVarValues.cpp
  classes/OdDbCoreClassInfo.cpp
  classes/OdDbColor.cpp
  classes/OdDbDwgClassType.cpp
  classes/PlotStyleRef.cpp)
list(APPEND DBCORE_TESTS
  classes/tests/SymbolTableImplTest.cpp
  classes/tests/DimensionInfoTest.cpp
  classes/tests/XrecordTest.cpp
  classes/tests/CoreClassInfoTest.cpp
  classes/tests/ColorObjectTest.cpp)
