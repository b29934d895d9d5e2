# Identity transfer and swap with their undo records, copying and cloning, audit and fields of
# the object base, and the in-memory filers they use.
list(APPEND DBCORE_HEADERS
  objects/OdDbFieldBase.h
  objects/OdDbDatabaseSummaryInfo.h
  objects/OdDbCloneFilers.h
  objects/OdDbUndoObjFiler.h
  objects/OdDbIdMapping.h
  objects/OdDbMemoryFilers.h
  objects/OdDbObjectParts.h
  objects/OdDbProxyDataMaker.h
  objects/OdEntityContainer.h
  objects/OdDbObjectIterator.h
  objects/OdDbObjectUndo.h
)
list(APPEND DBCORE_SOURCES
  objects/OdDbMemoryFilers.cpp
  objects/OdDbCloneFilers.cpp
  objects/OdDbUndoObjFiler.cpp
  objects/OdDbObjectIdentity.cpp
  objects/OdEntityContainer.cpp
  objects/OdDbObjectIterator.cpp
  objects/OdDbObjectClone.cpp
  objects/OdDbObjectAudit.cpp
  objects/OdDbObjectConversion.cpp
  objects/OdDbObjectFields.cpp
)
list(APPEND DBCORE_TESTS
  objects/tests/ObjectBaseTestSupport.cpp
  objects/tests/DbIdentityUndoTest.cpp
  objects/tests/DbObjectCloneTest.cpp
  objects/tests/CopyFilerTest.cpp
  objects/tests/UndoDiffTest.cpp
  objects/tests/DbObjectAuditTest.cpp
  objects/tests/DbObjectFieldsTest.cpp
  objects/tests/ReleaseConversionTest.cpp
  objects/tests/FlatFilerTest.cpp
)
