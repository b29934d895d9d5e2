#pragma once
// Database-to-graphics bridge: the plot-style services ("PlotStyleServices") with their tables,
// styles and the CTB/STB files, the database selection set and its filter, the plot placement;
// the graphics view's view extension; the layout helpers and the set-up that builds them; the
// bridge's module object.
// Umbrella header: includes every public header of the library.

#include "display/bridge/layout/OdGsLayoutHelper.h"
#include "display/bridge/layout/OdGsLayoutHelperBuilder.h"
#include "display/bridge/layout/OdGsLayoutHelperImpl.h"
#include "display/bridge/module/OdGsBridgeModule.h"
#include "display/bridge/plot/OdGsPlotPlacement.h"
#include "display/bridge/plotstyles/OdPsPlotStyleFile.h"
#include "display/bridge/plotstyles/OdPsPlotStyleImpl.h"
#include "display/bridge/plotstyles/OdPsPlotStyleServicesImpl.h"
#include "display/bridge/plotstyles/OdPsPlotStyleTableImpl.h"
#include "display/bridge/selection/OdDbParametrizedSFilter.h"
#include "display/bridge/selection/OdDbSelectionSet.h"
#include "display/bridge/selection/OdDbSelectionSetImpl.h"
#include "display/bridge/views/OdAbstractViewPeForGsView.h"
