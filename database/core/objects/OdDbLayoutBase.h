#pragma once
// What the database layer needs of a layout ("AcDbLayout", which lives with the layout code and
// derives from the plot settings): its block record and its active viewport. The layout class
// implements this beside its object base; the database layer reaches it by a cast of the opened
// object.

#include "database/core/OdDbObjectId.h"

class OdDbLayoutBase {
public:
  // Read gate.
  virtual OdDbObjectId getBlockTableRecordId() const = 0;
  // The viewport active in the layout: for the model layout the viewport table's "*Active"
  // record; null when there is none.
  virtual OdDbObjectId findActiveViewportId() const = 0;

protected:
  OdDbLayoutBase() = default;
  OdDbLayoutBase(const OdDbLayoutBase&) = default;
  OdDbLayoutBase& operator=(const OdDbLayoutBase&) = default;
  virtual ~OdDbLayoutBase() = default;
};
