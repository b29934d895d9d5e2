#pragma once
// Database-to-graphics bridge: the plot-style services ("PlotStyleServices") with their tables,
// styles and the CTB/STB files.
// Umbrella header: includes every public header of the library.

#include "graphics/bridge/plotstyles/OdPsPlotStyleFile.h"
#include "graphics/bridge/plotstyles/OdPsPlotStyleImpl.h"
#include "graphics/bridge/plotstyles/OdPsPlotStyleServicesImpl.h"
#include "graphics/bridge/plotstyles/OdPsPlotStyleTableImpl.h"
