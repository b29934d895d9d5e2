#pragma once
// The value types of the dimension-variable accessors, by the kind column of OdDimVars.def:
// ODDB_DIM_VAR_VALUE(kind) is what a getter returns, ODDB_DIM_VAR_PARAM(kind) what a setter
// takes. Lineweights are 32-bit codes, colours and strings travel by value.

#include "database/core/values/OdDbConstants.h"
#include "runtime/OdTypes.h"

class OdCmColor;
class OdDbObjectId;
class OdString;

#define ODDB_DIM_VAR_VALUE(kind) ODDB_DIM_VAR_VALUE_##kind
#define ODDB_DIM_VAR_VALUE_Int16 OdInt16
#define ODDB_DIM_VAR_VALUE_Flag bool
#define ODDB_DIM_VAR_VALUE_Byte OdUInt8
#define ODDB_DIM_VAR_VALUE_Real double
#define ODDB_DIM_VAR_VALUE_Angle double
#define ODDB_DIM_VAR_VALUE_String OdString
#define ODDB_DIM_VAR_VALUE_ObjectId OdDbObjectId
#define ODDB_DIM_VAR_VALUE_Color OdCmColor
#define ODDB_DIM_VAR_VALUE_LineWeight OdDb::LineWeight

#define ODDB_DIM_VAR_PARAM(kind) ODDB_DIM_VAR_PARAM_##kind
#define ODDB_DIM_VAR_PARAM_Int16 OdInt16
#define ODDB_DIM_VAR_PARAM_Flag bool
#define ODDB_DIM_VAR_PARAM_Byte OdUInt8
#define ODDB_DIM_VAR_PARAM_Real double
#define ODDB_DIM_VAR_PARAM_Angle double
#define ODDB_DIM_VAR_PARAM_String const OdString&
#define ODDB_DIM_VAR_PARAM_ObjectId const OdDbObjectId&
#define ODDB_DIM_VAR_PARAM_Color const OdCmColor&
#define ODDB_DIM_VAR_PARAM_LineWeight OdDb::LineWeight
