/*
 * Brackets a test with a running engine and turns thrown errors into codes that can be compared.
 * The SelectionEngineScope constructor starts the engine, registers the selection classes and only
 * then creates the drawing; its destructor undoes these steps in reverse. Smart pointers to
 * objects of the drawing should be declared after the scope, so that they are released before the
 * engine stops.
 */
#pragma once
// The engine with the database module and the selection classes, and a new drawing to which
// tests add entities.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/services/ExHostAppServices.h"
#include "database/services/OdDwgModule.h"
#include "display/bridge/selection/OdDbSelectionSet.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

// System services of code page ANSI_1252 (30) whose GUIDs count up.
class SelectionSystemServices : public OdTestSystemServices {
public:
  OdInt32 systemCodePage() const override { return 30; }
  OdString createGuid() override {
    OdString guid;
    // The counter is raised before use and padded to twelve hex digits: the first GUID ends in
    // 000000000001, the tenth in 00000000000A.
    guid.format(u"{00000000-0000-0000-0000-%012X}", ++m_count);
    return guid;
  }

private:
  unsigned m_count = 0;
};

class SelectionEngineScope {
public:
  SelectionEngineScope() {
    oddbStartEngine(&m_services);
    odgsInitSelectionClasses();
    database = m_host.createDatabase(true, 0);
  }
  ~SelectionEngineScope() {
    // Left to member destruction, the drawing would go only after the engine had stopped and after
    // m_host, which is declared later, was gone.
    database.release();
    odgsUninitSelectionClasses();
    oddbStopEngine();
  }
  SelectionEngineScope(const SelectionEngineScope&) = delete;
  SelectionEngineScope& operator=(const SelectionEngineScope&) = delete;

  // The entity, with the database's defaults, appended to the block (model space by default).
  OdDbObjectId add(OdDbEntity* entity, OdDbObjectId blockId = OdDbObjectId()) {
    if (blockId.isNull())
      blockId = database->getModelSpaceId();
    entity->setDatabaseDefaults(database.get());
    return OdDbBlockTableRecord::cast(blockId.openObjectOrThrow(OdDb::kForWrite).get())
        ->appendEntity(entity);
  }
  OdDbObjectId addLayer(const OdChar* name) {
    const OdDbSymbolTablePtr table =
        OdDbSymbolTable::cast(database->getLayerTableId().openObjectOrThrow(OdDb::kForWrite));
    const OdDbSymbolTableRecordPtr record =
        OdDbSymbolTableRecord::cast(odrxCreateObjectByClassName(u"AcDbLayerTableRecord").get());
    record->setName(OdString(name));
    return table->add(record.get());
  }

  OdDbDatabasePtr database;

private:
  OdStaticRxObject<SelectionSystemServices> m_services;
  OdStaticRxObject<ExHostAppServices> m_host;
};

// Only OdError is turned into a code; any other exception passes through to the test framework.
inline OdResult errorCodeOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const OdError& error) {
    return error.code();
  }
  return eOk;
}
