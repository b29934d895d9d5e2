#pragma once
// The audit of colours by index, shared by the entity audits and the audit of the dimension
// variables.

#include "runtime/OdTypes.h"

class OdAuditInfo;
class OdCmColor;
class OdDbHostAppServices;

// True for an index in 0..256. Else one error is counted and, with host services, reported
// (empty name, "Color index %d", "Not 1..255, ByBlock, or ByLayer", "Set to ByLayer"); in fix
// mode the index becomes 256 and the error counts as fixed.
bool oddbAuditColorIndex(OdInt16& colorIndex, OdAuditInfo* auditInfo,
                         OdDbHostAppServices* services);
// A colour by index goes through oddbAuditColorIndex (fix mode makes a bad one ByLayer); any
// other colour is valid. Whether the colour was valid.
bool oddbAuditColor(OdCmColor& color, OdAuditInfo* auditInfo, OdDbHostAppServices* services);
