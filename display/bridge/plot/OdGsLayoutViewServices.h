#pragma once
// The bridge's side of the database extension's layout-view operations: layout helpers built over
// a device, zoomed to the drawing's extents and aimed at the active layout's plot area.

#include "database/services/OdDbModuleExtensions.h"

class OdGsLayoutViewServices : public OdDbLayoutViewServices {
  OD_RX_DECLARE_CLASS(OdGsLayoutViewServices);

public:
  static OdRxObjectPtr pseudoConstructor();

  // The helper of the active layout (oddbBuildLayoutHelper) with the device's context when it
  // is the database's OdGiContextForDbDatabase, else a new one.
  OdGsDevicePtr setupActiveLayoutViews(OdGsDevice* device, OdDbDatabase* database) override;
  // The layout (opened throwing): a model helper when its block is model space, else a paper
  // helper, over the device as it is.
  OdGsDevicePtr setupLayoutViews(OdGsDevice* device, OdDbDatabase* database,
                                 const OdDbObjectId& layoutId) override;
  // Plot type, view source and field from the active layout's plot settings; the helper's view
  // (active or overall) is aimed and spans the device, the device gets the plot rectangle.
  void setupPlotView(OdGsDeviceRect& printable, OdGsDevice* layoutHelper,
                     OdDbDatabase* database) override;
  // The helper's view copies the viewport table's active record (model) or the active layout's
  // overall viewport (paper) and zooms to its extents; OdError 21 when there is none.
  void zoomToExtents(const OdGsDeviceRect& rect, OdGsDevice* layoutHelper, OdDbDatabase* database,
                     bool exact) override;
};

// Registers and unregisters the class under its name, where the database extension finds it.
void odgsRegisterLayoutViewServices();
void odgsUnregisterLayoutViewServices();
