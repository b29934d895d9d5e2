#pragma once
// The graphics system: devices, views and tiled rendering.
// Umbrella header: includes every public header of the library.

#include "graphics/system/OdGsDevice.h"
#include "graphics/system/OdGsTileRenderer.h"
#include "graphics/vectorise/OdGsDCRect.h"
#include "graphics/vectorise/OdGsView.h"
