# Database implementation object, handle map, transactions and undo.
list(APPEND DBCORE_HEADERS
  dbimpl/OdDbDatabase.h
  dbimpl/OdDbDatabaseAux.h
  dbimpl/OdDbDatabaseImpl.h
  dbimpl/OdDbHandle.h
  dbimpl/OdDbHandleTree.h
  dbimpl/OdDbHeaderBlock.h
  dbimpl/OdDbHeaderVars.def
  dbimpl/OdDbObjectContextManager.h
  dbimpl/OdDbObjectMutexLock.h
  dbimpl/OdDbTransactionReactor.h
  dbimpl/OdDbUndoFiler.h)
list(APPEND DBCORE_SOURCES
  dbimpl/OdDbDatabase.cpp
  dbimpl/OdDbDatabaseImpl.cpp
  dbimpl/OdDbHandle.cpp
  dbimpl/OdDbHandleTree.cpp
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
  dbimpl/tests/DbWriteGateTest.cpp)
