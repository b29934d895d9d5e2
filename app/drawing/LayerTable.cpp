/*
 * Reads the layer table through its iterator into a plain list of ids, so that callers need not
 * hold the table open.
 */
#include "app/drawing/LayerTable.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"

std::vector<OdDbObjectId> LayerRecordIds(OdDbDatabase* database) {
  std::vector<OdDbObjectId> ids;
  if (!database)
    return ids;
  OdSmartPtr<OdDbObject> object = database->getLayerTableId().openObjectOrNull();
  // A failed open leaves a null pointer, which the cast passes on as null.
  auto* table = dynamic_cast<OdDbSymbolTable*>(object.get());
  if (!table)
    return ids;
  for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step())
    ids.push_back(it->getRecordId());
  return ids;
}
