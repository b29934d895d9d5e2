#pragma once
// The shared fixture of entity tests. OdTestEntityScope starts the run time with the classes an
// entity reaches (object base, database and its parts, dictionaries, the tables and records of
// layers, linetypes, blocks and applications, layouts, colours, materials, the entity bases,
// their extensions and overrules, the DWG bit stream, the curve entities, the solid-model
// entities with the modeler-geometry interfaces, and the test classes);
// the core classes that the database module would register get descriptors from their rows of the
// core-class table. OdTestEntityDatabase is a database with recording host services, the
// named-objects dictionary, model and paper space, layer "0", the ByLayer, ByBlock and Continuous
// linetypes and the application "ACAD".

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/testsupport/OdTestDbClasses.h"
#include "database/core/testsupport/OdTestHostAppServices.h"
#include "database/entities/testsupport/OdTestEntity.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/testsupport/TestSupport.h"

#include <vector>

class OdTestEntityScope {
public:
  OdTestEntityScope();
  ~OdTestEntityScope();
  OdTestEntityScope(const OdTestEntityScope&) = delete;
  OdTestEntityScope& operator=(const OdTestEntityScope&) = delete;

private:
  struct CoreClass {
    OdRxClass* descriptor;
    void (*setDescriptor)(OdRxClass*);
  };

  OdTestStartedRuntime m_runtime;
  OdTestDatabaseClassesScope m_databaseClasses;
  std::vector<CoreClass> m_coreClasses;
};

struct OdTestEntityDatabase {
  OdTestEntityDatabase();
  ~OdTestEntityDatabase();
  OdTestEntityDatabase(const OdTestEntityDatabase&) = delete;
  OdTestEntityDatabase& operator=(const OdTestEntityDatabase&) = delete;

  // Named plot styles (PSTYLEMODE 0) or colour-dependent ones (1, the default).
  void setNamedPlotStyles(bool named);
  OdDbObjectId addLayer(const OdChar* name);
  // A text style table holding the record "Standard", whose id is returned.
  OdDbObjectId addTextStyleTable();
  OdDbObjectId addLinetype(const OdChar* name);
  // A new test entity, not in the database.
  OdTestEntityPtr newEntity() const;
  // A new test entity added to the database with the owner (model space by default), closed.
  OdDbObjectId addEntity(const OdDbObjectId& ownerId = OdDbObjectId());
  OdTestEntityPtr open(const OdDbObjectId& id, OdDb::OpenMode mode = OdDb::kForWrite) const;

  OdStaticRxObject<OdTestHostAppServices> host;
  OdDbDatabasePtr database;
  OdDbObjectId modelSpaceId;
  OdDbObjectId paperSpaceId;
  OdDbObjectId layerZeroId;
  OdDbObjectId byLayerId;
  OdDbObjectId byBlockId;
  OdDbObjectId continuousId;
};
