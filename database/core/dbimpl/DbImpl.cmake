# Database object and implementation, handle map, transactions and undo, header getters and
# setters with their undo, standard records and dictionaries, reactor notices, layer-state and
# object-context managers.
list(APPEND DBCORE_HEADERS
  dbimpl/OdDbDatabase.h
  dbimpl/OdDbDatabaseAux.h
  dbimpl/OdDbDatabaseImpl.h
  dbimpl/OdDbDatabaseClone.h
  dbimpl/OdDbDatabaseUndo.h
  dbimpl/OdDbDataStorage.h
  dbimpl/OdDbFileIo.h
  dbimpl/OdDbLocalUpdateTime.h
  dbimpl/OdDbHandle.h
  dbimpl/OdDbHandleTree.h
  dbimpl/OdDbHeaderBlock.h
  dbimpl/OdDbHeaderCheck.h
  dbimpl/OdDbHeaderConversion.h
  dbimpl/OdDbHeaderVars.def
  dbimpl/OdDbLayerStateManager.h
  dbimpl/OdDbLayoutUpdater.h
  dbimpl/OdDbObjectContextManager.h
  dbimpl/OdDbObjectMutexLock.h
  dbimpl/OdDbStandardStyleIds.h
  dbimpl/OdDbTransactionReactor.h
  dbimpl/OdDbUndoFiler.h
  dbimpl/OdDbUndoSuspension.h
  dbimpl/OdDbUnitsFormatter.h)
list(APPEND DBCORE_SOURCES
  dbimpl/OdDbClassNumbers.cpp
  dbimpl/OdDbConversionMeter.cpp
  dbimpl/OdDbRecomposeData.cpp
  dbimpl/OdDbHeaderRoundTrip.cpp
  dbimpl/OdDbVariableDictionary.cpp
  dbimpl/OdDbDatabase.cpp
  dbimpl/OdDbFileIo.cpp
  dbimpl/OdDbDatabaseGetters.cpp
  dbimpl/OdDbDatabaseSetters.cpp
  dbimpl/OdDbDatabaseImpl.cpp
  dbimpl/OdDbDatabaseStandardIds.cpp
  dbimpl/OdDbDatabasePurge.cpp
  dbimpl/OdDbDatabaseDefaults.cpp
  dbimpl/OdDbDatabaseLayouts.cpp
  dbimpl/OdDbLayoutUpdater.cpp
  dbimpl/OdDbDwgHeaderReader.cpp
  dbimpl/OdDbHeaderAudit.cpp
  dbimpl/OdDbDatabaseClone.cpp
  dbimpl/OdDbDatabaseUndo.cpp
  dbimpl/OdDbDatabaseUndoRecords.cpp
  dbimpl/OdDbHandle.cpp
  dbimpl/OdDbHandleTree.cpp
  dbimpl/OdDbHeaderUndo.cpp
  dbimpl/OdDbUnitsFormatter.cpp
  dbimpl/OdDbLayerStateManager.cpp
  dbimpl/OdDbObjectContextManager.cpp
  dbimpl/OdDbObjectMutexLock.cpp
  dbimpl/OdDbTransactionReactor.cpp
  dbimpl/OdDbUndoFiler.cpp)
list(APPEND DBCORE_TESTS
  dbimpl/tests/DbImplTestSupport.h
  dbimpl/tests/DbImplTestSupport.cpp
  dbimpl/tests/DatabaseImplTest.cpp
  dbimpl/tests/HandleTreeTest.cpp
  dbimpl/tests/TransactionsTest.cpp
  dbimpl/tests/UndoRedoTest.cpp
  dbimpl/tests/UndoFilerTest.cpp
  dbimpl/tests/DbWriteGateTest.cpp
  dbimpl/tests/DatabaseReactorTest.cpp)
