#pragma once
// The spatial index: things by their extents, queried with shapes; its module.
// Umbrella header: includes every public header of the library.

#include "spatialindex/OdSiModule.h"
#include "spatialindex/OdSiShapes.h"
#include "spatialindex/OdSiSpatialIndex.h"
#include "spatialindex/OdSiVolume.h"
