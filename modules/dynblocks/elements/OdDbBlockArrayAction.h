#pragma once
// OdDbBlockArrayAction ("BLOCKARRAYACTION"): fills the extent of its driving two-point parameter
// with copies of its selected entities, along the parameter's line by its column offset, or in
// rows and columns for an XY parameter. Every copy carries the extended data
// "AcDbBlockArrayActionTag" (1070 1), by which the representation recognises and removes it before
// the next evaluation.

#include "modules/dynblocks/elements/OdDbBlockAction.h"

class OdDbBlockArrayAction : public OdDbBlockAction {
  OD_DB_DECLARE_CLASS(OdDbBlockArrayAction)

public:
  // The number of items, the selection included, that a length holds at an offset: the quotient
  // truncated, or the whole number it lies within 1e-10 of. One item for an offset that is not
  // above 1e-10 (it would divide by zero).
  static OdInt64 itemCount(double length, double offset);

  // Distances between rows (XY parameters only) and between columns. Read and write gates.
  double rowOffset() const;
  void setRowOffset(double offset);
  double columnOffset() const;
  void setColumnOffset(double offset);

  // After the action's fields: the connections "Base", "End", "UpdatedBase", "UpdatedEnd" (node,
  // name each), the row offset and the column offset.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // "AcDbBlockArrayAction", 92/301 to 95/304 the connections, 140 row offset, 141 column offset.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbBlockArrayAction(OdDbObjectImpl* impl) noexcept : OdDbBlockAction(impl) {}
};
using OdDbBlockArrayActionPtr = OdSmartPtr<OdDbBlockArrayAction>;
