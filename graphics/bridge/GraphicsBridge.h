#pragma once
// Database-to-graphics bridge: the plot-style services ("PlotStyleServices") with their tables,
// styles and the CTB/STB files, the database selection set and its filter, the plot placement.
// Umbrella header: includes every public header of the library.

#include "graphics/bridge/plot/OdGsPlotPlacement.h"
#include "graphics/bridge/plotstyles/OdPsPlotStyleFile.h"
#include "graphics/bridge/plotstyles/OdPsPlotStyleImpl.h"
#include "graphics/bridge/plotstyles/OdPsPlotStyleServicesImpl.h"
#include "graphics/bridge/plotstyles/OdPsPlotStyleTableImpl.h"
#include "graphics/bridge/selection/OdDbParametrizedSFilter.h"
#include "graphics/bridge/selection/OdDbSelectionSet.h"
#include "graphics/bridge/selection/OdDbSelectionSetImpl.h"
