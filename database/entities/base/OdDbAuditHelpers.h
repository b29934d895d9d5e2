#pragma once
// Checks that entity audits and readers share: colour indices, colours and normals.

#include "database/core/values/OdDbColorAudit.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/OdTypes.h"

class OdAuditInfo;
class OdCmColor;
class OdDbHostAppServices;
class OdDbObjectId;

// The normal when it is of unit length (within 1e-8 of scale, 2e-8 of squared length), else
// the normal divided by its length, or (0, 0, 1) when that length is below 2e-8 or a component
// is not finite. A repaired normal of an object (id not null) is reported: to the audit info
// (counted found, and fixed in fix mode) or, without one, as a warning of the object's host.
OdGeVector3d oddbValidateNormal(const OdGeVector3d& normal, OdAuditInfo* auditInfo,
                                const OdDbObjectId& objectId);
