#pragma once
// Database-to-graphics bridge: the plot-style services ("PlotStyleServices") with their tables,
// styles and the CTB/STB files, the database selection set and its filter, the plot placement;
// the graphics view's view extension; the layout helpers and the set-up that builds them; the
// bridge's module object.
// Umbrella header: includes every public header of the library.

#include "graphics/bridge/layout/OdGsLayoutHelper.h"
#include "graphics/bridge/layout/OdGsLayoutHelperBuilder.h"
#include "graphics/bridge/layout/OdGsLayoutHelperImpl.h"
#include "graphics/bridge/module/OdGsBridgeModule.h"
#include "graphics/bridge/plot/OdGsPlotPlacement.h"
#include "graphics/bridge/plotstyles/OdPsPlotStyleFile.h"
#include "graphics/bridge/plotstyles/OdPsPlotStyleImpl.h"
#include "graphics/bridge/plotstyles/OdPsPlotStyleServicesImpl.h"
#include "graphics/bridge/plotstyles/OdPsPlotStyleTableImpl.h"
#include "graphics/bridge/selection/OdDbParametrizedSFilter.h"
#include "graphics/bridge/selection/OdDbSelectionSet.h"
#include "graphics/bridge/selection/OdDbSelectionSetImpl.h"
#include "graphics/bridge/views/OdAbstractViewPeForGsView.h"
