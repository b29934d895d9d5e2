#pragma once
// Vectorisation interfaces: drawables, the graphics model node, linetype patterns, raster images
// and the image-background traits.
// Umbrella header: includes every public header of the library.

#include "graphics/vectorise/OdGiDrawable.h"
#include "graphics/vectorise/OdGiLinetype.h"
#include "graphics/vectorise/OdGiRasterImage.h"
#include "graphics/vectorise/OdGiTraitsData.h"
#include "graphics/vectorise/OdGsModel.h"
