#pragma once
// Putting a drawing's layout on a device: the layout helper with its views made from the
// layout's viewports.

#include "display/bridge/layout/OdGsLayoutHelper.h"
#include "runtime/containers/OdArray.h"
#include "runtime/containers/RxIterator.h"

class OdDbDatabase;
class OdDbViewport;
class OdGiContextForDbDatabase;

// The helper of the database's current layout. TILEMODE on: oddbBuildModelLayoutHelper; off: the
// paper helper of the *Paper_Space block's layout, or, when that block does not open, the device
// itself (null for none, OdError_NotThatKindOfClass when it is no layout helper).
OdGsLayoutHelperPtr oddbBuildLayoutHelper(OdGsDevice* device, OdGiContextForDbDatabase* context);

// The helper of the layout: the model helper for the model-space layout, else the paper helper.
OdGsLayoutHelperPtr oddbBuildLayoutHelperForLayout(const OdDbObjectId& layoutId, OdGsDevice* device,
                                                   OdGiContextForDbDatabase* context);

// A paper sheet: the device gets the context; a layout without an overall viewport gets one
// (8.4 × 6.4, or 205.6 × 156 in a metric drawing, zoomed to fit), a layout without paper the
// default paper; the overall view shows the layout and its block; then one view per viewport in
// activation order while fewer than MAXACTVP views count (hidden views of viewports that are off
// do not count; viewports of zero size or view height get none). The layout's active viewport's
// view is active and the views are linked.
OdGsLayoutHelperPtr oddbBuildPaperLayoutHelper(OdGsDevice* device, const OdDbObjectId& layoutId,
                                               OdGiContextForDbDatabase* context);

// Model space whatever TILEMODE says: the device gets the context; a model layout helper wraps
// it with one view per "*Active" viewport record (its view copied from the record, showing the
// model-space block, the 24 lineweight pixels with LWDISPLAY on, else no lineweights, no
// border); while plotting only the first such view, over the whole device. The view of the
// viewport table's active record is active and the views are linked. OdError 122 without a
// database.
OdGsLayoutHelperPtr oddbBuildModelLayoutHelper(OdGsDevice* device,
                                               OdGiContextForDbDatabase* context);

// The 24 lineweight widths in pixels for the scale: (k × scale + 0.5) truncated, low 8 bits, for
// k = 2 (eight times), 6, 6, 8, 10, 10, 12, 14, 16, 18, 20, 20, 24, 26, 28, 30, 30.
void oddbLineweightPixelTable(OdArray<OdUInt8>& pixels, double scale);

// Every view of the helper takes the view of the viewport object it shows (views whose object
// does not open are skipped).
void oddbRestoreViewsFromDatabase(OdGsLayoutHelper* helper);
// Binds the view to the layout's overall viewport: the viewport learns that the view shows it
// and the helper follows the viewport through the view's link. OdError 5 for a view that is not
// the helper's or shows no viewport.
void oddbLinkOverallViewport(OdGsPaperLayoutHelper* helper, OdGsView* view);
// Writes the graphics view's current view into the viewport or record, which must be open for
// write (OdError_NotThatKindOfClass for an object without a view extension).
void oddbSetViewportFromGsView(OdRxObject* viewport, OdGsView* view);

// The drawing's legacy lights through the legacy render module "RO_Ziz" (loaded silently): null
// without the module or without lights; OdError_NotThatKindOfClass for a module that is no
// OdAveModule.
OdRxIteratorPtr oddbCollectLegacyLights(OdDbDatabase* database);

// For a layout's overall viewport that is not in plan view: the graphics view looks straight
// down at the viewport's view centre with the viewport's field (direction or perspective flags),
// and draws in render mode 0 (render-mode flag). Nothing for other viewports.
void oddbApplyPlanViewToGsView(OdGsView* view, const OdDbViewport* viewport);
