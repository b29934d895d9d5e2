#pragma once
// What the database layer needs of a layout ("AcDbLayout", which lives with the layout code and
// derives from the plot settings): its name, tab order, block record, active viewport, the values
// that mirror header variables, its viewport lists and its making current. The layout class
// implements this beside its object base; the database layer reaches it by a cast of the opened
// object, and makes layouts through the registered class.

#include "database/core/OdDbObjectId.h"
#include "runtime/objects/SmartPtr.h"
#include "runtime/text/OdString.h"

class OdDbDatabase;
class OdDbObject;
class OdDbPlotSettings;
class OdGePoint2d;
class OdGePoint3d;

class OdDbLayoutBase {
public:
  // Layout flags: linetype scaling in paper space (PSLTSCALE), limits checking (LIMCHECK or
  // PLIMCHECK).
  enum LayoutFlags : OdUInt16 { kPsLtScale = 0x1, kLimCheck = 0x2 };
  // State flags, never filed: the tab is selected, a layout-switched notice and a TILEMODE notice
  // are pending until the layout is closed.
  enum StateFlags : OdUInt16 {
    kTabSelected = 0x1,
    kSwitchPending = 0x2,
    kTileModePending = 0x4,
  };

  // Read gate.
  virtual OdDbObjectId getBlockTableRecordId() const = 0;
  // The viewport active in the layout: for the model layout the viewport table's "*Active"
  // record; null when there is none.
  virtual OdDbObjectId findActiveViewportId() const = 0;
  // Read gate.
  virtual OdString getLayoutName() const = 0;
  virtual OdInt32 getTabOrder() const = 0;
  virtual bool getPsLtScale() const = 0;
  // Write gate.
  virtual void setBlockTableRecordId(const OdDbObjectId& blockId) = 0;
  virtual void setLayoutName(const OdString& name) = 0;
  virtual void setTabOrder(OdInt32 tabOrder) = 0;
  // For the layout of the current paper-space block PSLTSCALE is set, for the model layout
  // nothing happens, any other passes the write gate and sets its flag.
  virtual void setPsLtScale(bool psLtScale) = 0;
  // Stores the layout in the database's layout dictionary under a free name, behind all other
  // tabs, and binds it to the block record both ways (write gate).
  virtual void addToLayoutDict(OdDbDatabase* database, const OdDbObjectId& blockId) = 0;

  // Rebuilds the viewport lists from the block when they are stale (read gate).
  virtual void updateViewportList() = 0;
  // Applies the layout to its database as it becomes current: the model layout's "*Active"
  // viewport record, a paper layout's header variables and overall viewport (made when it has
  // none). Sets the switch-pending state.
  virtual void activate() = 0;

  // Straight into the fields, without the gates and undo: the values that the layout updater and
  // the default layouts copy from the header, the flags, the state and the renumbered tab order.
  virtual void storeInsertionBase(const OdGePoint3d& point) = 0;
  virtual void storeExtents(const OdGePoint3d* minPoint, const OdGePoint3d* maxPoint) = 0;
  virtual void storeLimits(const OdGePoint2d* minPoint, const OdGePoint2d* maxPoint) = 0;
  virtual void storeNamedUcs(const OdDbObjectId& ucsId) = 0;
  virtual void storeLayoutFlag(OdUInt16 flag, bool on) = 0;
  virtual void storeStateFlag(OdUInt16 flag, bool on) = 0;
  virtual void storeTabOrder(OdInt32 tabOrder) = 0;
  // Plot flag 0x400: the settings belong to model space.
  virtual void storeModelType(bool modelType) = 0;
  // The layout as the plot settings it derives from, for the plot settings validator.
  virtual OdDbPlotSettings* plotSettings() = 0;

protected:
  OdDbLayoutBase() = default;
  OdDbLayoutBase(const OdDbLayoutBase&) = default;
  OdDbLayoutBase& operator=(const OdDbLayoutBase&) = default;
  virtual ~OdDbLayoutBase() = default;
};

// The object as a layout; null when it is none.
OdDbLayoutBase* oddbLayoutCast(OdDbObject* object);
// The layout of the id, opened in the mode (the opening error passes on);
// OdError_NotThatKindOfClass for an object that is no layout. `object` holds it open.
OdDbLayoutBase* oddbOpenLayout(const OdDbObjectId& layoutId, OdSmartPtr<OdDbObject>& object,
                               bool forWrite = false, bool openErased = false);

// Whether the name is a layout name: none of < > / \ " : ; ? * | , = and the backquote. OdError 5
// for a name longer than 65534 characters.
bool oddbIsValidLayoutName(const OdString& name, OdDbDatabase* database = nullptr);

// A new layout of the registered class "AcDbLayout" (OdError 254 while there is none) named
// `name` (OdError 235 for an invalid name), in millimetres when MEASUREMENT is 1 and the host has
// a plot settings validator, stored in the database's "ACAD_LAYOUT" dictionary
// under a free name behind all other tabs and bound to the block record both ways; the layout
// manager's reactors hear layoutCreated with the name asked for. Returns the layout, open for
// write.
OdSmartPtr<OdDbObject> oddbCreateLayoutObject(OdDbDatabase* database, const OdString& name,
                                              const OdDbObjectId& blockId);
// The layout "Model" of tab order 0 for the model-space block, of model type, scaled to fit,
// plotting the display on the device "None" through the host's plot settings validator (when it
// has one), taking LIMMAX, EXTMIN, EXTMAX, INSBASE and LIMCHECK from the header.
OdSmartPtr<OdDbObject> oddbCreateModelLayout(OdDbDatabase* database, const OdDbObjectId& blockId);
// A paper layout named by the host's message 449 ("Layout%d") with `number`, of that tab order;
// the first takes PLIMMAX, PEXTMIN, PEXTMAX, PINSBASE, PSLTSCALE and PLIMCHECK from the header.
OdSmartPtr<OdDbObject> oddbCreatePaperLayout(OdDbDatabase* database, const OdDbObjectId& blockId,
                                             OdInt32 number);
