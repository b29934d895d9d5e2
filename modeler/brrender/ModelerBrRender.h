#pragma once
// The brep renderer: the renderer interface and implementation, the tessellation parameter
// record, the trait guards, the surface wrappers and their factory, the shared edge cache and the
// face table. Umbrella header: includes every public header of the library.

#include "modeler/brrender/OdBrepRenderer.h"
#include "modeler/brrender/OdBrepRendererImpl.h"
#include "modeler/brrender/wrEdgeCache.h"
#include "modeler/brrender/wrFaceTable.h"
#include "modeler/brrender/wrRenderParams.h"
#include "modeler/brrender/wrSurface.h"
#include "modeler/brrender/wrSurfaceFactory.h"
#include "modeler/brrender/wrTraitGuards.h"
