#pragma once
// The 32 lineweights a DWG file stores as a one-byte index (hundredths of a millimetre): indices
// 0-23 the plain weights, 24-28 0, 29 ByLayer (-1), 30 ByBlock (-2), 31 the default (-3).

#include "runtime/OdTypes.h"

// The index of the lineweight's first occurrence in the table; -1 when it is not there.
OdInt32 oddbFindLineweightIndex(OdInt32 lineWeight);
// The table's lineweight at the index; 0 for an index above 31.
OdInt32 oddbLineweightAtIndex(OdUInt32 index);
// The lineweight an entity reads for a stored index: the table, but 28 gives ByLayer (-1) and
// an index above 31 (0xFF among them) gives 0.
OdInt32 oddbEntityLineweightOfIndex(OdUInt32 index);
