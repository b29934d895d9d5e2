// Audit of the object base.

#include "database/core/objects/OdDbObject.h"

void OdDbObject::audit(OdAuditInfo*) {}
