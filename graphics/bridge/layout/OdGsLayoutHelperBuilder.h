#pragma once
// Putting a drawing's layout on a device: the layout helper with its views made from the
// layout's viewports.

#include "graphics/bridge/layout/OdGsLayoutHelper.h"
#include "runtime/containers/OdArray.h"

class OdGiContextForDbDatabase;

// The helper of the database's current layout. TILEMODE on: oddbBuildModelLayoutHelper; paper
// layouts are not built yet (OdError 3).
OdGsLayoutHelperPtr oddbBuildLayoutHelper(OdGsDevice* device, OdGiContextForDbDatabase* context);

// Model space whatever TILEMODE says: the device gets the context; a model layout helper wraps
// it with one view per "*Active" viewport record (its view copied from the record, showing the
// model-space block, the 24 lineweight pixels with LWDISPLAY on, else no lineweights, no
// border); while plotting only the first such view, over the whole device. The view of the
// viewport table's active record is active and the views are linked. OdError 122 without a
// database.
OdGsLayoutHelperPtr oddbBuildModelLayoutHelper(OdGsDevice* device,
                                               OdGiContextForDbDatabase* context);

// The 24 lineweight widths in pixels for the scale: (k × scale + 0.5) truncated, low 8 bits, for
// k = 2 (eight times), 6, 6, 8, 10, 10, 12, 14, 16, 18, 20, 20, 24, 26, 28, 30, 30.
void oddbLineweightPixelTable(OdArray<OdUInt8>& pixels, double scale);
