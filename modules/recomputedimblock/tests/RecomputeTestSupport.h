/*
 * Runs each test inside a started engine and gives it an empty drawing. RecomputeEngineScope
 * installs the module table, starts the engine and loads the module, and its destructor undoes
 * this in reverse. DrawingFixture holds such a scope and a database created by the scope's host,
 * so the database has to go before the scope does. Its helpers either prepare dimensions that are
 * not yet in the drawing or append an entity to model space.
 */
#pragma once
// The engine with the database module and "RecomputeDimBlock" in the static module table, loaded
// at start as the application does; a new drawing and dimensions in its model space.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/services/ExHostAppServices.h"
#include "database/services/OdDwgModule.h"
#include "modules/recomputedimblock/OdRecomputeDimBlockModule.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/ExSystemServices.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/system/RxStaticModuleTable.h"

#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

namespace recompute_test {

// The entry of two null pointers ends the table, so new modules go before it.
inline const OdRxStaticModuleEntry kModules[] = {
    {OdRecomputeDimBlockModule::kModuleName, &OdRecomputeDimBlockModule::createModule},
    {nullptr, nullptr}};

class RecomputeEngineScope {
public:
  // The previous table is read in the initialiser list, before the body replaces it. The table has
  // to be in place before loadModule looks the name up. With `load` false the engine runs without
  // the module.
  explicit RecomputeEngineScope(bool load = true) : m_previous(odrxStaticModuleTable()) {
    odrxSetStaticModuleTable(kModules);
    oddbStartEngine(&s_services);
    if (load)
      odrxGetDynamicLinker()->loadModule(OdRecomputeDimBlockModule::kModuleName, false);
  }
  ~RecomputeEngineScope() {
    // An exception leaving a destructor would end the process, so an OdError becomes a test
    // failure instead.
    try {
      odrxGetDynamicLinker()->unloadModule(OdRecomputeDimBlockModule::kModuleName);
      oddbStopEngine();
    } catch (const OdError& error) {
      ADD_FAILURE() << "engine stop failed: code " << static_cast<int>(error.code());
    }
    // Outside the try block, so the previous table returns even if stopping the engine failed.
    odrxSetStaticModuleTable(m_previous);
  }
  // A copy would stop the same engine a second time.
  RecomputeEngineScope(const RecomputeEngineScope&) = delete;
  RecomputeEngineScope& operator=(const RecomputeEngineScope&) = delete;

  ExHostAppServices& host() { return m_host; }

private:
  // Shared by all scopes, so it outlives each engine started with it.
  static inline ExSystemServices s_services;
  const OdRxStaticModuleEntry* m_previous;
  OdStaticRxObject<ExHostAppServices> m_host;
};

// A new drawing (imperial unless `metric`) with the engine running.
class DrawingFixture : public ::testing::Test {
protected:
  DrawingFixture() : database(scope.host().createDatabase(true, 0)) {}

  OdDbDimStyleTableRecordPtr style(OdDb::OpenMode mode = OdDb::kForRead) const {
    return OdDbDimStyleTableRecord::cast(database->getDIMSTYLE().openObjectOrThrow(mode));
  }
  // Appends the new entity to model space and closes it.
  OdDbObjectId add(OdDbEntity* entity) {
    const OdDbBlockTableRecordPtr space =
        OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite));
    return space->appendEntity(entity);
  }
  // Returns a dimension that is not yet in the drawing, so a test can change it before passing it
  // to add. The style is set after the database defaults so that the defaults cannot replace it.
  OdDbRotatedDimensionPtr newRotated(const OdGePoint3d& first, const OdGePoint3d& second,
                                     const OdGePoint3d& line, double rotation = 0.0) {
    const OdDbRotatedDimensionPtr dimension = OdDbRotatedDimension::createObject();
    dimension->setDatabaseDefaults(database.get());
    dimension->setDimensionStyle(database->getDIMSTYLE());
    dimension->setFirstExtensionOrigin(first);
    dimension->setSecondExtensionOrigin(second);
    dimension->setDimensionLineLocation(line);
    dimension->setRotationAngle(rotation);
    return dimension;
  }
  OdDbAlignedDimensionPtr newAligned(const OdGePoint3d& first, const OdGePoint3d& second,
                                     const OdGePoint3d& line) {
    const OdDbAlignedDimensionPtr dimension = OdDbAlignedDimension::createObject();
    dimension->setDatabaseDefaults(database.get());
    dimension->setDimensionStyle(database->getDIMSTYLE());
    dimension->setFirstExtensionOrigin(first);
    dimension->setSecondExtensionOrigin(second);
    dimension->setDimensionLineLocation(line);
    return dimension;
  }

  // Declared before the database on purpose: members are destroyed in reverse order, so the
  // drawing is released while the engine still runs.
  RecomputeEngineScope scope;
  OdDbDatabasePtr database;
};

} // namespace recompute_test
