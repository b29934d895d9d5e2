#pragma once
// Vectorisation interfaces: drawables, the drawing objects, traits, geometry and context they draw
// through, conveyor geometry, the lightweight-polyline view, drawable paths, the base vectoriser
// and geometry simplifier, the extents collector, the graphics model node, linetype patterns,
// raster images, the image-background traits, the tone-operator parameters, the text style, the
// font interface with its descriptor and special-sign codes, and the font services.
// Umbrella header: includes every public header of the library.

#include "graphics/vectorise/OdFont.h"
#include "graphics/vectorise/OdFontDescriptor.h"
#include "graphics/vectorise/OdFontServices.h"
#include "graphics/vectorise/OdGiBaseVectorizer.h"
#include "graphics/vectorise/OdGiClipBoundary.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGiConveyorGeometry.h"
#include "graphics/vectorise/OdGiDefaultContext.h"
#include "graphics/vectorise/OdGiDrawable.h"
#include "graphics/vectorise/OdGiExtentsCollector.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiLinetype.h"
#include "graphics/vectorise/OdGiMapper.h"
#include "graphics/vectorise/OdGiModule.h"
#include "graphics/vectorise/OdGiPathNode.h"
#include "graphics/vectorise/OdGiPolyline.h"
#include "graphics/vectorise/OdGiRasterImage.h"
#include "graphics/vectorise/OdGiSelfGdiDrawable.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "graphics/vectorise/OdGiToneOperatorParameters.h"
#include "graphics/vectorise/OdGiTraitsData.h"
#include "graphics/vectorise/OdGiTypes.h"
#include "graphics/vectorise/OdGsModel.h"
#include "graphics/vectorise/OdTextIterator.h"
