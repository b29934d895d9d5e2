#pragma once
// Vectorisation interfaces.
// Umbrella header: includes every public header of the library.

#include "graphics/vectorise/OdGiRasterImage.h"
#include "graphics/vectorise/OdGiTraitsData.h"
