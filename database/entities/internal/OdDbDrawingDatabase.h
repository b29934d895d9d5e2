#pragma once

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/entities/base/OdDbEntity.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiContext.h"
#include "runtime/objects/OdError.h"

// The database an entity draws for: its own, else the draw context's, which must then be a
// drawing (OdError_NotThatKindOfClass otherwise); null when neither has one.
inline OdDbDatabasePtr oddbDrawingDatabase(const OdDbEntity* entity, const OdGiCommonDraw* draw) {
  if (OdDbDatabase* own = entity->database())
    return OdDbDatabasePtr(own);
  OdGiContext* context = draw->context();
  OdRxObject* database = context ? context->database() : nullptr;
  if (!database)
    return OdDbDatabasePtr();
  auto* drawing = dynamic_cast<OdDbDatabase*>(database);
  if (!drawing)
    throw OdError_NotThatKindOfClass(database->getRxClass(), OdDbDatabase::classDescriptor());
  return OdDbDatabasePtr(drawing);
}
