#pragma once
// Small classes defined with the database module: the proxy-extension protocol through which
// proxies answer for the class they stand for, the match-properties protocol class, and the
// database's own implementation of OdDbBaseDatabasePE.

#include "database/core/OdDbBaseDatabasePE.h"
#include "database/core/OdDbBaseLayerPE.h"
#include "database/core/OdDbBaseLayoutPE.h"
#include "database/core/OdDbObjectId.h"
#include "graphics/system/OdGsDevice.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/RxObject.h"
#include "runtime/text/OdString.h"

class OdDbDatabase;
class OdDbObject;

// Answers, for a proxy object or entity, the class information it carries. The proxy classes
// attach their implementations.
class OdDbProxyExt : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbProxyExt);

public:
  virtual OdUInt32 classFlags(const OdDbObject* proxy) const = 0;
  virtual OdString className(const OdDbObject* proxy) const = 0;
  virtual OdString dxfClassName(const OdDbObject* proxy) const = 0;
  virtual OdString applicationName(const OdDbObject* proxy) const = 0;
  virtual void referencedIds(const OdDbObject* proxy, OdArray<OdDbObjectId>& ids) const = 0;
};
using OdDbProxyExtPtr = OdSmartPtr<OdDbProxyExt>;

// A protocol class others attach to copy properties from one entity to another.
class OdDbMatchProperties : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbMatchProperties);
};

// What the database extension needs of the graphics bridge: layout helpers built and aimed. The
// bridge's module registers an implementation under kOdDbLayoutViewServicesClass; the helpers
// are OdGsDevice objects (OdGsModelLayoutHelper or OdGsPaperLayoutHelper).
class OdDbLayoutViewServices : public OdRxObject {
public:
  virtual OdGsDevicePtr setupActiveLayoutViews(OdGsDevice* device, OdDbDatabase* database) = 0;
  virtual OdGsDevicePtr setupLayoutViews(OdGsDevice* device, OdDbDatabase* database,
                                         const OdDbObjectId& layoutId) = 0;
  virtual void setupPlotView(OdGsDeviceRect& printable, OdGsDevice* layoutHelper,
                             OdDbDatabase* database) = 0;
  virtual void zoomToExtents(const OdGsDeviceRect& rect, OdGsDevice* layoutHelper,
                             OdDbDatabase* database, bool exact) = 0;
};
inline constexpr const OdChar* kOdDbLayoutViewServicesClass = u"OdGsLayoutViewServices";

// The drawing database's OdDbBaseDatabasePE, attached to OdDbDatabase while the module runs.
// Every operation taking a database raises OdError_NotThatKindOfClass for an object that is no
// drawing database. Layouts are those of the "ACAD_LAYOUT" dictionary.
class OdDbDatabasePE : public OdDbBaseDatabasePE {
public:
  OdDbBaseHostAppServices* appServices(OdRxObject* database) const override;
  OdString fileName(OdRxObject* database) const override;
  // 192 without a transaction open.
  void startTransaction(OdRxObject* database) const override;
  void endTransaction(OdRxObject* database) const override;
  // Through OdGiContextForDbDatabase's descriptor (254 while it is not registered), attached to
  // the database with its reactor.
  OdSmartPtr<OdGiDefaultContext> createGiContext(OdRxObject* database) const override;
  // The views that belong to the layout (model-space views belong to the model layout) and,
  // for each, the corners target ± half the field size in x and y (z 0).
  void getLayoutViews(OdRxObject* database, const OdDbObjectId& layoutId, OdArray<OdString>& names,
                      OdArray<OdGePoint3d>& corners) const override;
  std::unique_ptr<OdTextIterator> createTextIterator(OdRxObject* database, const OdChar* text,
                                                     OdInt32 length, bool raw,
                                                     const OdGiTextStyle* style) const override;
  // The four layout-helper operations go through the bridge's OdDbLayoutViewServices: OdError
  // 254 while the bridge's module is not loaded.
  OdGsDevicePtr setupActiveLayoutViews(OdGsDevice* device, OdRxObject* database) const override;
  OdGsDevicePtr setupLayoutViews(OdGsDevice* device, OdRxObject* database,
                                 const OdDbObjectId& layoutId) const override;
  void setupPlotView(OdGsDeviceRect& printable, OdGsDevice* layoutHelper,
                     OdRxObject* database) const override;
  void zoomToExtents(const OdGsDeviceRect& rect, OdGsDevice* layoutHelper, OdRxObject* database,
                     bool exact) const override;
  // Only while the context plots with the active layout's plot styles (flag 0x20): the layout's
  // style sheet, found by the host; a file that is missing or does not read leaves the context's
  // table as it was. OdError_NotThatKindOfClass for a context of another class.
  void loadPlotStyleTable(OdGiContext* context, OdRxObject* database) const override;
  // The layer records that are not erased, opened for read.
  OdSmartPtr<OdRxIterator> newLayerIterator(OdRxObject* database) const override;
  OdRxObjectPtr currentLayout(OdRxObject* database) const override;
  // 227 for a name the layout dictionary does not hold.
  void setCurrentLayout(OdRxObject* database, const OdString& name) const override;
  // The entries of the layout dictionary (made when missing) in the order of adding.
  OdSmartPtr<OdRxIterator> newLayoutIterator(OdRxObject* database) const override;
  OdRxObjectPtr findLayoutNamed(OdRxObject* database, const OdString& name) const override;
  OdDbObjectId findLayoutIdNamed(OdRxObject* database, const OdString& name) const override;
  OdRxObjectPtr modelLayout(OdRxObject* database) const override;
  OdJulianDateTime getCreationTime(OdRxObject* database) const override;
  OdJulianDateTime getUpdateTime(OdRxObject* database) const override;
  OdString getFingerPrintGuid(OdRxObject* database) const override;
  OdString getVersionGuid(OdRxObject* database) const override;
  OdInt32 getUnits(OdRxObject* database) const override;
  OdUnitsFormatter* unitsFormatter(OdRxObject* database) const override;
  // No interface of the viewport table is registered for it: null.
  OdRxObjectPtr viewportTableView(OdRxObject* database) const override;
  OdInt32 getMeasurement(OdRxObject* database) const override;
  // The pattern of the linetype: flags 0x2 ByLayer, 0x1 ByBlock; in model space with MSLTSCALE
  // on, lengths divided by the current annotation scale. False, the output cleared, when the
  // record does not open.
  bool getLinetypeData(const OdDbObjectId& linetypeId, OdGiLinetype& linetype) const override;
  bool getTextStyleData(const OdDbObjectId& textStyleId, OdGiTextStyle& style) const override;
  OdRxObjectPtr openObject(const OdDbObjectId& id) const override;
  OdInt32 getCodePage(OdRxObject* database) const override;
};

// The layer records' OdDbBaseLayerPE: name, off and frozen flags and the linetype's pattern
// (unscaled). A record of another class raises OdError_NotThatKindOfClass, one not open for read
// OdError 61; a null record gives empty answers. The setters open the record for write for the
// change and close it to read again when it was open for read.
class OdDbBaseLayerPEImpl : public OdDbBaseLayerPE {
public:
  OdString getName(OdRxObject* layer) const override;
  bool isOff(OdRxObject* layer) const override;
  bool isFrozen(OdRxObject* layer) const override;
  void setOff(OdRxObject* layer, bool off) const override;
  void setFrozen(OdRxObject* layer, bool frozen) const override;
  bool getLinetypeData(OdRxObject* layer, OdGiLinetype& linetype) const override;
};

// The layouts' OdDbBaseLayoutPE: their plot settings as stored (margins are not turned for a
// rotated plot). A layout of another class raises OdError_NotThatKindOfClass, one not open for
// read OdError 61.
class OdDbBaseLayoutPEImpl : public OdDbBaseLayoutPE {
public:
  OdString getName(OdRxObject* layout) const override;
  bool isModelLayout(OdRxObject* layout) const override;
  bool printLineweights(OdRxObject* layout) const override;
  bool showPlotStyles(OdRxObject* layout) const override;
  OdString getCanonicalMediaName(OdRxObject* layout) const override;
  void getPlotPaperSize(OdRxObject* layout, double& width, double& height) const override;
  OdInt32 getPlotRotation(OdRxObject* layout) const override;
  double getTopMargin(OdRxObject* layout) const override;
  double getRightMargin(OdRxObject* layout) const override;
  double getBottomMargin(OdRxObject* layout) const override;
  double getLeftMargin(OdRxObject* layout) const override;
  // The layout id its block record keeps; the open error when the block does not open.
  OdDbObjectId getBlockLayoutId(OdRxObject* layout) const override;
  // Whether the first (overall) viewport is null, missing or erased.
  bool isOverallViewportErased(OdRxObject* layout) const override;
  OdResult getGeomExtents(OdRxObject* layout, OdGeExtents3d& extents) const override;
  bool useStandardScale(OdRxObject* layout) const override;
  void getStdScale(OdRxObject* layout, double& scale) const override;
  void getCustomPrintScale(OdRxObject* layout, double& numerator,
                           double& denominator) const override;
  OdInt32 getPlotType(OdRxObject* layout) const override;
  OdString getPlotViewName(OdRxObject* layout) const override;
  void getPlotWindowArea(OdRxObject* layout, double& lowerLeftX, double& lowerLeftY,
                         double& upperRightX, double& upperRightY) const override;
  void getPlotOrigin(OdRxObject* layout, double& x, double& y) const override;
  void getPaperSize(OdRxObject* layout, double& width, double& height) const override;
  OdInt32 getPlotPaperUnits(OdRxObject* layout) const override;
  OdDbObjectId getBlockTableRecordId(OdRxObject* layout) const override;
  bool getPsLtScale(OdRxObject* layout) const override;
};

// Attaches OdDbDatabasePE to OdDbDatabase as its OdDbBaseDatabasePE, OdDbBaseLayerPEImpl to
// OdDbLayerTableRecord and OdDbBaseLayoutPEImpl to OdDbLayout; the reverse.
void oddbAttachDatabasePE();
void oddbDetachDatabasePE();
