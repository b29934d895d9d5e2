# Symbol tables and their records: blocks with their entities, layers, text styles, linetypes,
# views, viewports, UCSs, applications, dimension styles with the dimension-variable block, the VX
# table, the view description and protocol extensions, plot-style names and table indexes.
list(APPEND DBCORE_HEADERS
  symboltables/OdAbstractViewPE.h
  symboltables/OdDbAbstractPlotData.h
  symboltables/OdDbAbstractViewTableRecord.h
  symboltables/OdDbAbstractViewTableRecordImpl.h
  symboltables/OdDbAbstractViewportDataForAbstractViewTabRec.h
  symboltables/OdDbBlockTableRecord.h
  symboltables/OdDbBlockTableRecordImpl.h
  symboltables/OdDbDgnLSPE.h
  symboltables/OdDbRegAppTableRecord.h
  symboltables/OdDbSymbolTable.h
  symboltables/OdDbSymbolTableImpl.h
  symboltables/OdDbSymbolTableIterator.h
  symboltables/OdDbSymbolTableLookup.h
  symboltables/OdDbSymbolTableRecord.h
  symboltables/OdDbSymbolTableRecordImpl.h
  symboltables/OdDbTableIndex.h
  symboltables/OdDbUCSTableRecord.h
  symboltables/OdDbVXTableRecord.h
  symboltables/OdDimVarValues.h
  symboltables/OdDimVars.def
  symboltables/OdDimensionInfo.h
  symboltables/OdError_DuplicateRecordName.h
  symboltables/OdViInfo.h
  symboltables/PlotStyleRef.h)
list(APPEND DBCORE_SOURCES
  symboltables/OdAbstractViewPE.cpp
  symboltables/OdDbAbstractPlotData.cpp
  symboltables/OdDbAbstractViewTableRecord.cpp
  symboltables/OdDbAbstractViewportDataForAbstractViewTabRec.cpp
  symboltables/OdDbBlockTable.cpp
  symboltables/OdDbBlockTableRecord.cpp
  symboltables/OdDbBlockTableRecordFiling.cpp
  symboltables/OdDbDimStyleTable.cpp
  symboltables/OdDbDimStyleTableRecord.cpp
  symboltables/OdDbLayerTable.cpp
  symboltables/OdDbLayerTableRecord.cpp
  symboltables/OdDbLayerTableRecordConversion.cpp
  symboltables/OdDbLayerTableRecordFiling.cpp
  symboltables/OdDbLinetypeTable.cpp
  symboltables/OdDbLinetypeTableRecord.cpp
  symboltables/OdDbRegAppTableRecord.cpp
  symboltables/OdDbSymbolTable.cpp
  symboltables/OdDbSymbolTableFiling.cpp
  symboltables/OdDbSymbolTableIterator.cpp
  symboltables/OdDbSymbolTableLookup.cpp
  symboltables/OdDbSymbolTableRecord.cpp
  symboltables/OdDbSymbolTableRecordClone.cpp
  symboltables/OdDbSymbolTableRecordFiling.cpp
  symboltables/OdDbTableIndex.cpp
  symboltables/OdDbTextStyleTableRecord.cpp
  symboltables/OdDbUCSTableRecord.cpp
  symboltables/OdDbVXTableRecord.cpp
  symboltables/OdDbViewRoundTrip.cpp
  symboltables/OdDbViewTableRecord.cpp
  symboltables/OdDbViewportTableRecord.cpp
  symboltables/OdDimVarValues.cpp
  symboltables/OdDimensionInfo.cpp
  symboltables/OdViInfo.cpp
  symboltables/PlotStyleRef.cpp)
list(APPEND DBCORE_TESTS
  symboltables/tests/DimensionInfoTest.cpp
  symboltables/tests/SymbolTableImplTest.cpp
  symboltables/tests/TableIndexTest.cpp)
