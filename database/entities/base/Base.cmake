# Entity base: the entity class and its implementation with the common data, its DWG and DXF
# filing, the conversion for older releases, audit, drawing traits, default operations, overrules,
# the entity protocol extensions and the drawing context bound to a database.
list(APPEND DBENTITIES_HEADERS
  base/OdDbAuditHelpers.h
  base/OdDbEntity.h
  base/OdDbEntityImpl.h
  base/OdDbEntityIntersectionPE.h
  base/OdDbEntityOverrules.h
  base/OdDbEntityWithGrDataPE.h
  base/OdDbEvalWatcherPE.h
  base/OdDbGripPointsPE.h
  base/OdDbGsPath.h
  base/OdDbKeptGraphics.h
  base/OdDbSubentityPath.h
  base/OdGiContextForDbDatabase.h)
list(APPEND DBENTITIES_SOURCES
  base/OdDbEntity.cpp
  base/OdDbEntityAudit.cpp
  base/OdDbEntityConversion.cpp
  base/OdDbEntityDraw.cpp
  base/OdDbEntityFiling.cpp
  base/OdDbEntityIntersectionPE.cpp
  base/OdDbEntityOperations.cpp
  base/OdDbEntityOverrules.cpp
  base/OdDbEntityWithGrDataPE.cpp
  base/OdDbEvalWatcherPE.cpp
  base/OdDbGripPointsPE.cpp
  base/OdGiContextForDbDatabase.cpp)
list(APPEND DBENTITIES_TESTS
  base/tests/EntityAuditTest.cpp
  base/tests/EntityConversionTest.cpp
  base/tests/EntityDxfFilingTest.cpp
  base/tests/EntityFilingTest.cpp
  base/tests/EntityImplOpsTest.cpp
  base/tests/EntityOperationsTest.cpp
  base/tests/EntityPropertiesTest.cpp
  base/tests/EntityTraitsTest.cpp)
