/*
 * Answers every version with an empty type name for such records.
 */
#include "modeler/acis/entities/UnknownEntity.h"

namespace ACIS {

OdAnsiString UnknownEntity::typeName(OdInt32) const {
  return OdAnsiString();
}

} // namespace ACIS
