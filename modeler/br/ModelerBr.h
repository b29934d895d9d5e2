#pragma once
// The brep handles and traversers over the topology interfaces of a solid model.
// Umbrella header: includes every public header of the library.

#include "modeler/br/OdBrBrep.h"
#include "modeler/br/OdBrEdge.h"
#include "modeler/br/OdBrEntity.h"
#include "modeler/br/OdBrEnums.h"
#include "modeler/br/OdBrException.h"
#include "modeler/br/OdBrFace.h"
#include "modeler/br/OdBrTraverser.h"
