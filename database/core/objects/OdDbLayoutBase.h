#pragma once
// What the database layer needs of a layout ("AcDbLayout", which lives with the layout code and
// derives from the plot settings): its name, tab order, block record and active viewport. The
// layout class implements this beside its object base; the database layer reaches it by a cast
// of the opened object, and makes layouts through the registered class.

#include "database/core/OdDbObjectId.h"
#include "runtime/objects/SmartPtr.h"
#include "runtime/text/OdString.h"

class OdDbDatabase;
class OdDbObject;

class OdDbLayoutBase {
public:
  // Read gate.
  virtual OdDbObjectId getBlockTableRecordId() const = 0;
  // The viewport active in the layout: for the model layout the viewport table's "*Active"
  // record; null when there is none.
  virtual OdDbObjectId findActiveViewportId() const = 0;
  // Read gate.
  virtual OdString getLayoutName() const = 0;
  virtual OdInt32 getTabOrder() const = 0;
  // Write gate.
  virtual void setBlockTableRecordId(const OdDbObjectId& blockId) = 0;
  virtual void setLayoutName(const OdString& name) = 0;
  virtual void setTabOrder(OdInt32 tabOrder) = 0;

protected:
  OdDbLayoutBase() = default;
  OdDbLayoutBase(const OdDbLayoutBase&) = default;
  OdDbLayoutBase& operator=(const OdDbLayoutBase&) = default;
  virtual ~OdDbLayoutBase() = default;
};

// The object as a layout; null when it is none.
OdDbLayoutBase* oddbLayoutCast(OdDbObject* object);

// A new layout of the registered class "AcDbLayout" (OdError 254 while there is none) named
// `name` (OdError 235 for an empty name), bound to the block (the block record's layout id
// points back) and stored under its name in the database's "ACAD_LAYOUT" dictionary. Returns the
// layout, open for write.
OdSmartPtr<OdDbObject> oddbCreateLayout(OdDbDatabase* database, const OdString& name,
                                        const OdDbObjectId& blockId);
// The layout "Model" of tab order 0 for the model-space block.
OdSmartPtr<OdDbObject> oddbCreateModelLayout(OdDbDatabase* database, const OdDbObjectId& blockId);
// A paper layout named by the host's message 449 ("Layout%d") with the tab order.
OdSmartPtr<OdDbObject> oddbCreatePaperLayout(OdDbDatabase* database, const OdDbObjectId& blockId,
                                             OdInt32 tabOrder);
