#pragma once
// The 32 lineweights a DWG file stores as a one-byte index (hundredths of a millimetre): indices
// 0-23 the plain weights, 24-28 0, 29 ByLayer (-1), 30 ByBlock (-2), 31 the default (-3). The
// table and its lookups live with the table index conversions.

#include "database/core/symboltables/OdDbTableIndex.h"
#include "runtime/OdTypes.h"

// The lineweight an entity reads for a stored index: the table, but 28 gives ByLayer (-1) and
// an index above 31 (0xFF among them) gives 0.
OdInt32 oddbEntityLineweightOfIndex(OdUInt32 index);
