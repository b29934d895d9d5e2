#pragma once
// Layout helpers: devices that wrap a display device and keep its views in step with one layout
// of a drawing. Every device operation goes to the wrapped device; the helper adds the layout's
// active view, the link between each view and the viewport object it shows, and following the
// database's changes (through the shared graphics model, or by invalidating the device).

#include "database/core/OdDbObjectId.h"
#include "graphics/system/OdGsDevice.h"

class OdDbViewport;
class OdGePoint2d;

class OdGsLayoutHelper : public OdGsDevice {
  OD_RX_DECLARE_CLASS(OdGsLayoutHelper);

public:
  virtual OdDbObjectId layoutId() const = 0;
  // The wrapped device's view at the active index, counted; null when there is none.
  virtual OdSmartPtr<OdGsView> activeView() const = 0;
  // OdError 5 for a view that is not one of the wrapped device's.
  virtual void makeViewActive(OdGsView* view) = 0;
  // The shared graphics model (not counted); null without the context's model cache.
  virtual OdGsModel* gsModel() = 0;
  virtual OdGsDevicePtr underlyingDevice() const = 0;
  // Makes the first view showing the viewport object active; false when no view shows it.
  virtual bool setActiveViewport(const OdDbObjectId& viewportId) = 0;
  // Makes the last visible view containing the device point active; false when none does.
  virtual bool setActiveViewportAtPoint(const OdGePoint2d& point) = 0;
  // Tells every view's viewport object (through its OdDbAbstractViewportData) that the view shows
  // it; views whose viewport does not open are skipped.
  virtual void relinkViewports() = 0;
};
using OdGsLayoutHelperPtr = OdSmartPtr<OdGsLayoutHelper>;

// Model space: one view per "*Active" viewport table record.
class OdGsModelLayoutHelper : public OdGsLayoutHelper {
  OD_RX_DECLARE_CLASS(OdGsModelLayoutHelper);

public:
  // Links every view to its viewport record and starts following the viewport table's active
  // record; nothing while the context keeps views unlinked.
  virtual void linkAllViews() = 0;
};
using OdGsModelLayoutHelperPtr = OdSmartPtr<OdGsModelLayoutHelper>;

// A paper layout: the overall view showing the sheet, one view per viewport entity showing model
// space through it (placed and clipped on the device at every update), and a top view drawing
// the sheet again over the viewports when the layout's plot settings draw viewports first.
class OdGsPaperLayoutHelper : public OdGsLayoutHelper {
  OD_RX_DECLARE_CLASS(OdGsPaperLayoutHelper);

public:
  virtual OdSmartPtr<OdGsView> overallView() const = 0;
  // OdError 5 for a view that is not one of the wrapped device's.
  virtual void setOverallView(OdGsView* view) = 0;
  // Copies the viewport's view, frozen layers, rectangle and clip into the view and its place
  // (OdError 5 for a foreign view).
  virtual void syncViewWithViewport(OdGsView* view, const OdDbViewport* viewport) = 0;
  // A new view of the viewport showing model space, appended (index below 0) or inserted, and
  // made active.
  virtual OdSmartPtr<OdGsView> addViewportView(const OdDbViewport* viewport) = 0;
  virtual OdSmartPtr<OdGsView> insertViewportView(OdInt32 index, const OdDbViewport* viewport) = 0;
  // Links every view to its viewport entity and starts following the layout, its viewports and
  // MAXACTVP; nothing while the context keeps views unlinked.
  virtual void linkAllViews() = 0;
};
using OdGsPaperLayoutHelperPtr = OdSmartPtr<OdGsPaperLayoutHelper>;

// A helper for model space over the device, whose user context must be an
// OdGiContextForDbDatabase (OdError_NotThatKindOfClass otherwise).
OdGsModelLayoutHelperPtr odgsCreateModelLayoutHelper(OdGsDevice* device,
                                                     const OdDbObjectId& layoutId);

// A helper for the paper layout over the device; the same requirement on its context.
OdGsPaperLayoutHelperPtr odgsCreatePaperLayoutHelper(OdGsDevice* device,
                                                     const OdDbObjectId& layoutId);

// Registers "OdGsLayoutHelper" (parent OdGsDevice), "OdGsPaperLayoutHelper" and
// "OdGsModelLayoutHelper" (parent "OdGsLayoutHelper") and "OdDbSelectionFilter" (parent OdRxObject)
// without constructors: OdError 312 when registered already. The stop unregisters them backwards:
// 254 when not registered.
void odgsRegisterLayoutHelperClasses();
void odgsUnregisterLayoutHelperClasses();
