#pragma once
// OdDbBaseDatabasePE: the protocol extension of the database class through which code that does not
// know the database's own interface works with a database. The database attaches its
// implementation; its operations come with the database.

#include "database/core/OdDbObjectId.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/RxObject.h"
#include "runtime/text/OdString.h"
#include "runtime/values/OdJulianDateTime.h"

#include <memory>

class OdDbBaseHostAppServices;
class OdGePoint3d;
class OdGiContext;
class OdGiDefaultContext;
class OdGiLinetype;
class OdGiTextStyle;
class OdGsDevice;
struct OdGsDeviceRect;
class OdRxIterator;
class OdTextIterator;
class OdUnitsFormatter;

class OdDbBaseDatabasePE : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbBaseDatabasePE);

public:
  // The host services the database was created with; null for no database. The base answers
  // for a drawing database (OdDbDatabase::appServices).
  virtual OdDbBaseHostAppServices* appServices(OdRxObject* database) const;
  // The file the database was read from or last saved to; empty by default.
  virtual OdString fileName(OdRxObject* database) const;

  // The operations below raise OdError 3 in the base; the drawing database's extension answers
  // them.
  virtual void startTransaction(OdRxObject* database) const;
  virtual void endTransaction(OdRxObject* database) const;
  // A graphics context attached to the database.
  virtual OdSmartPtr<OdGiDefaultContext> createGiContext(OdRxObject* database) const;
  // The names of the named views of a layout and two corners of each (upper right, lower left).
  virtual void getLayoutViews(OdRxObject* database, const OdDbObjectId& layoutId,
                              OdArray<OdString>& names, OdArray<OdGePoint3d>& corners) const;
  // An iterator over `length` units of the text (-1: up to the ending 0); `raw` keeps percent
  // codes as they are. The code page is the style's, else the database's.
  virtual std::unique_ptr<OdTextIterator> createTextIterator(OdRxObject* database,
                                                             const OdChar* text, OdInt32 length,
                                                             bool raw,
                                                             const OdGiTextStyle* style) const;
  // The layout helper (an OdGsDevice) of the active layout over the device.
  virtual OdSmartPtr<OdGsDevice> setupActiveLayoutViews(OdGsDevice* device,
                                                        OdRxObject* database) const;
  // The layout helper of the layout over the device.
  virtual OdSmartPtr<OdGsDevice> setupLayoutViews(OdGsDevice* device, OdRxObject* database,
                                                  const OdDbObjectId& layoutId) const;
  // OdError 3 always.
  virtual void unsupportedOperation() const;
  // Aims the layout helper at the active layout's plot area, sizes its device to the plotted
  // rectangle and gives the printable rectangle (points).
  virtual void setupPlotView(OdGsDeviceRect& printable, OdGsDevice* layoutHelper,
                             OdRxObject* database) const;
  // Sizes the layout helper to the rectangle and zooms its view to the extents (margin 1.02
  // unless exact).
  virtual void zoomToExtents(const OdGsDeviceRect& rect, OdGsDevice* layoutHelper,
                             OdRxObject* database, bool exact) const;
  // Loads the active layout's plot-style table into the context while it plots with styles.
  virtual void loadPlotStyleTable(OdGiContext* context, OdRxObject* database) const;
  virtual OdSmartPtr<OdRxIterator> newLayerIterator(OdRxObject* database) const;
  virtual OdRxObjectPtr currentLayout(OdRxObject* database) const;
  virtual void setCurrentLayout(OdRxObject* database, const OdString& name) const;
  virtual OdSmartPtr<OdRxIterator> newLayoutIterator(OdRxObject* database) const;
  virtual OdRxObjectPtr findLayoutNamed(OdRxObject* database, const OdString& name) const;
  virtual OdDbObjectId findLayoutIdNamed(OdRxObject* database, const OdString& name) const;
  virtual OdRxObjectPtr modelLayout(OdRxObject* database) const;
  virtual OdJulianDateTime getCreationTime(OdRxObject* database) const;
  virtual OdJulianDateTime getUpdateTime(OdRxObject* database) const;
  virtual OdString getFingerPrintGuid(OdRxObject* database) const;
  virtual OdString getVersionGuid(OdRxObject* database) const;
  virtual OdInt32 getUnits(OdRxObject* database) const;
  virtual OdUnitsFormatter* unitsFormatter(OdRxObject* database) const;
  virtual OdRxObjectPtr viewportTableView(OdRxObject* database) const;
  virtual OdInt32 getMeasurement(OdRxObject* database) const;
  virtual bool getLinetypeData(const OdDbObjectId& linetypeId, OdGiLinetype& linetype) const;
  virtual bool getTextStyleData(const OdDbObjectId& textStyleId, OdGiTextStyle& style) const;
  virtual OdRxObjectPtr openObject(const OdDbObjectId& id) const;
  virtual OdInt32 getCodePage(OdRxObject* database) const;
};

using OdDbBaseDatabasePEPtr = OdSmartPtr<OdDbBaseDatabasePE>;
