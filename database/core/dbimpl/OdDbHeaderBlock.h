#pragma once
// The header variables of a drawing, in field order, with their initial values
// (OdDbHeaderVars.def lists them once).

#include "database/core/OdDbObjectId.h"
#include "database/core/values/OdCmColor.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "runtime/objects/RxObject.h"
#include "runtime/text/OdString.h"
#include "runtime/values/OdJulianDateTime.h"

struct OdDbHeaderBlock {
#define ODDB_HEADER_VAR(type, name, initial) type m_##name = initial;
#include "database/core/dbimpl/OdDbHeaderVars.def"
};
