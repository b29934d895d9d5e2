#pragma once
// The graphics system: devices, views, tiled rendering and the visual-style data container.
// Umbrella header: includes every public header of the library.

#include "graphics/system/OdGsDevice.h"
#include "graphics/system/OdGsTileRenderer.h"
#include "graphics/system/module/OdGsModuleObject.h"
#include "graphics/system/visualstyle/OdGiVisualStyleDataContainer.h"
#include "graphics/vectorise/OdGsDeviceRect.h"
#include "graphics/vectorise/OdGsView.h"
