#pragma once
// Kinds of geometry entities: the value every implementation object answers with `type`.

#include "runtime/OdTypes.h"

class OdString;

enum OdGeEntityKind : OdInt32 {
#define OD_GE_ENTITY_KIND(code, name) name = code,
#include "geometry/entities/OdGeEntityKind.def"
};

// Codes 0 to 82 are kinds; 36 is used without a name.
inline constexpr OdInt32 kOdGeEntityKindCount = 83;

// The kind's name ("kLine2d"), or "???" for 36 and for any code outside 0 to 82.
OdString odgeEntityKindName(OdInt32 kind);
