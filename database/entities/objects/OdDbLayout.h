#pragma once
// OdDbLayout ("AcDbLayout", DXF "LAYOUT"): one sheet of a drawing: the model sheet "Model" or a
// paper sheet. A page set-up (its plot settings) with the sheet's name and tab, the block record
// holding its entities (linked both ways), its limits, extents and insertion base (which mirror
// the header variables while the layout is current), its paper-space UCS, and two lists of its
// viewports: in stored order with the overall viewport first, and with the active one first.
// Every layout is an entry of the drawing's "ACAD_LAYOUT" dictionary.

#include "database/core/objects/OdDbLayoutBase.h"
#include "database/entities/objects/OdDbPlotSettings.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"

class OdDbDictionary;
class OdDbObjectIterator;
class OdGeExtents2d;
class OdGiWorldDraw;

class OdDbLayout : public OdDbPlotSettings, public OdDbLayoutBase {
  OD_DB_DECLARE_CLASS(OdDbLayout)

public:
  // --- names and tabs ---
  OdString getLayoutName() const override;
  // For a layout in a database: 234 for the model layout, 235 for an invalid name; the write gate
  // comes first (62 for a layout open for read, with nothing changed); the dictionary entry is
  // renamed (236 when the dictionary refuses). A layout in no database takes any name.
  void setLayoutName(const OdString& name) override;
  OdInt32 getTabOrder() const override;
  // Write gate; the 16-bit value is stored with its sign.
  void setTabOrder(OdInt32 tabOrder) override;
  // Write gate; the state of the host's tab control.
  void setTabSelected(bool selected);
  OdDbObjectId getBlockTableRecordId() const override;
  // Write gate; empties the viewport list (one null id when the activation list is empty), so
  // the next viewport query rebuilds both lists from the new block.
  void setBlockTableRecordId(const OdDbObjectId& blockId) override;
  // Write gate; stores the layout in the database's layout dictionary ("ACAD_LAYOUT", made when
  // missing) under a free name and behind the other tabs, and binds it to the block both ways.
  void addToLayoutDict(OdDbDatabase* database, const OdDbObjectId& blockId) override;

  // --- values that mirror the header ---
  OdGePoint2d getLimitsMin() const;
  OdGePoint2d getLimitsMax() const;
  // For the model layout LIMMIN/LIMMAX, for the current paper layout PLIMMIN/PLIMMAX are set
  // (the field follows through the layout updater); otherwise write gate and the field.
  void setLimitsMin(const OdGePoint2d& point);
  void setLimitsMax(const OdGePoint2d& point);
  OdGePoint3d getInsertionBase() const;
  void getExtents(OdGePoint3d& minPoint, OdGePoint3d& maxPoint) const;
  // Layout flag 0x1.
  bool getPsLtScale() const override;
  // The model layout: nothing; the current paper layout: PSLTSCALE; otherwise write gate, flag.
  void setPsLtScale(bool psLtScale) override;
  // Layout flag 0x2.
  bool getLimCheck() const;
  // True when the extended data of "AcadAnnoAV" has a second item whose 16-bit value is 1.
  bool annoAllVisible() const;

  // --- UCS ---
  void getUcs(OdGePoint3d& origin, OdGeVector3d& xAxis, OdGeVector3d& yAxis) const;
  double getElevation() const;
  OdDbObjectId namedUcsId() const;
  OdDbObjectId baseUcsId() const;
  OdInt32 orthographicUcsType() const;

  // --- paper ---
  // Extends the box by the four corners of the paper.
  void getPaperExtents(OdGeExtents2d& extents) const;
  // The corners of the paper and of its printable area (see OdDbLayoutImpl::getPaperCorners).
  void getPaperCorners(OdGePoint3d paper[4], OdGePoint3d printable[4]) const;

  // --- viewports (see OdDbLayoutViewports.cpp); read gate ---
  // Brings the lists up to date: when their lengths differ they are rebuilt from the block (the
  // model layout keeps both empty).
  void updateViewportList() override;
  // The viewport list empty, the activation list one null id; no write gate.
  void resetViewportLists();
  // Iterators over the viewport list and the activation list, skipping erased viewports, after
  // the lists were brought up to date; each keeps the layout alive.
  OdSmartPtr<OdDbObjectIterator> newViewportIterator() const;
  OdSmartPtr<OdDbObjectIterator> newActivationIterator() const;
  // The ids of the viewport list that are not erased.
  OdDbObjectIdArray getViewportArray() const;
  // The first id of the viewport list (the overall viewport), erased or not; null when none.
  OdDbObjectId getFirstViewportId() const;
  // The model layout: the viewport table's "*Active" record; a paper layout: the first viewport
  // of its activation list that is not erased, or null.
  OdDbObjectId findActiveViewportId() const override;
  // Moves the viewport to the front of the activation list: OdError_NotThatKindOfClass for an
  // object that is no viewport, 5 for a viewport the layout does not list; then the write gate.
  void setActiveViewport(const OdDbObjectId& viewportId);

  // --- drawing, closing, cloning ---
  // The drawable attribute 1; no trait is set.
  OdUInt32 subSetAttributes(OdGiDrawableTraits* traits) const override;
  // The paper, its border and its printable area, unless the draw computes extents, the context
  // is no drawing context of a database or makes a plot, or the plot type is outside 0..5.
  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
  // The plot settings' close handling, then the pending TILEMODE and layout-switched notices.
  void handleClose() override;
  // A clone appended to a dictionary keeps its block record only when that was cloned too, and
  // gets a free name and the last tab.
  void appendToOwner(OdDbIdPair& idPair, OdDbObject* ownerObject, OdDbIdMapping& idMap) override;

  // --- filing (see OdDbLayoutFiling.cpp) ---
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void audit(OdAuditInfo* auditInfo) override;

  // --- OdDbLayoutBase ---
  void activate() override;
  void storeInsertionBase(const OdGePoint3d& point) override;
  void storeExtents(const OdGePoint3d* minPoint, const OdGePoint3d* maxPoint) override;
  void storeLimits(const OdGePoint2d* minPoint, const OdGePoint2d* maxPoint) override;
  void storeNamedUcs(const OdDbObjectId& ucsId) override;
  void storeLayoutFlag(OdUInt16 flag, bool on) override;
  void storeStateFlag(OdUInt16 flag, bool on) override;
  void storeTabOrder(OdInt32 tabOrder) override;
  void storeModelType(bool modelType) override;
  OdDbPlotSettings* plotSettings() override { return this; }

protected:
  explicit OdDbLayout(OdDbObjectImpl* impl) noexcept : OdDbPlotSettings(impl) {}
};
using OdDbLayoutPtr = OdSmartPtr<OdDbLayout>;

// A protocol extension a host may attach to OdDbLayout to draw the paper itself; none is
// attached in this system. Each operation answers true when it has drawn its part. The database
// module registers the class (rxInit: 312 when registered already; rxUninit: 254 when not).
class OdDbLayoutPaperPE : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbLayoutPaperPE);

public:
  virtual bool drawPaper(const OdDbLayout* layout, OdGiWorldDraw* worldDraw,
                         const OdGePoint3d corners[4]) = 0;
  virtual bool drawBorder(const OdDbLayout* layout, OdGiWorldDraw* worldDraw,
                          const OdGePoint3d corners[4]) = 0;
  virtual bool drawMargins(const OdDbLayout* layout, OdGiWorldDraw* worldDraw,
                           const OdGePoint3d corners[4]) = 0;
};
using OdDbLayoutPaperPEPtr = OdSmartPtr<OdDbLayoutPaperPE>;

// Stores the layout in the dictionary: while an entry has the layout's name, the layout takes the
// name of message 449 ("Layout%d") with n counted from the number of entries; its tab order
// becomes the number of entries less one.
void oddbAddLayoutToDictionary(OdDbLayout* layout, OdDbDictionary* dictionary);
// The default paper of a layout without one (height or width zero): A4 for a metric drawing
// (MEASUREMENT 1), else Letter, turned a quarter, with the database's paper limits; the fields
// are written directly. False, with nothing changed, when the layout has its paper.
bool oddbInitDefaultLayoutPaper(OdDbLayout* layout, OdDbDatabase* database);
// Applies the layout to its database as it becomes current (see OdDbLayout::activate).
void oddbActivateLayout(OdDbLayout* layout);

// The status (DXF 68) of a viewport: its position from 1 among the viewports of its layout that
// are on, in activation order; 0 when it is off or has no layout; -1 beyond MAXACTVP.
OdInt16 oddbViewportStatus(const OdDbObject* viewport);
// The number (DXF 69) of a viewport: its position from 1 in its layout's viewport list, erased
// entries skipped or counted; -1 when it is not listed or has no layout, and for an erased
// viewport when they are counted.
OdInt16 oddbViewportNumber(const OdDbObject* viewport, bool skipErased = true);
// Enters a new viewport into the lists of its layout (the viewport's close handler). It never
// becomes the active one here.
void oddbAddViewportToLayout(OdDbObject* viewport);
// DXF: both lists from the viewports' read numbers and statuses.
void oddbRebuildViewportListsFromEntities(OdDbLayout* layout);
// DWG up to AC1015: both lists from the viewport entity header table; a chain of records longer
// than the table (OdError 169) and any other error reset the lists.
void oddbRebuildViewportListsFromVxTable(OdDbLayout* layout, OdDbDatabase* database);
// oddbEnsureSun for the layout's active viewport, then the cameras of the named views.
void oddbEnsureActiveViewportSun(OdDbLayout* layout);
// The sun step of paper-space viewports for oddbEnsureSun (module start and stop).
void oddbInstallViewportSunStep();
void oddbRemoveViewportSunStep();
// An iterator over one of the layout's lists (the live list), at its first entry or its last,
// stepping over erased entries when asked; it keeps the layout alive.
OdSmartPtr<OdDbObjectIterator> oddbNewLayoutVpIter(const OdDbLayout* layout,
                                                   const OdDbObjectIdArray& list, bool atBeginning,
                                                   bool skipErased);

// Rebuilds the VX table from the paper-space layout's viewports before a DWG of AC1015 or older is
// written: one record per viewport (reused, un-erased or added; those left over erased), each
// with the viewport's id and on state, chained in the activation list's order. Runs in a
// transaction that any error aborts.
void oddbUpdateVXTable(OdDbDatabase* database);
