#pragma once
// The drawing's layer records, for the layer list and the layer manager.

#include "database/core/OdDbObjectId.h"

#include <vector>

class OdDbDatabase;

// The ids of the layer table's records in table order, erased records skipped; none when the
// table does not open.
std::vector<OdDbObjectId> LayerRecordIds(OdDbDatabase* database);
