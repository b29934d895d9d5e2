#pragma once
// OdDbBlockGrip: the base of the elements a user drags on a block reference. A grip belongs to
// the parameter its node's first outgoing edge leads to and sits on one of that parameter's
// points; dragging changes its updated position, the parameter takes the displacement when it
// evaluates and puts the grip back on its point. OdDbBlockXYGrip ("BLOCKXYGRIP") is the plain
// grip of point and XY parameters. OdDbBlockGripExpr ("BLOCKGRIPLOCATIONCOMPONENT") is an
// expression with one connection point, "DeltaX", that is only filed.

#include "modules/dynblocks/elements/OdDbBlockElement.h"

#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"

class OdDbBlockParameter;

class OdDbBlockGrip : public OdDbBlockElement {
  OD_DB_DECLARE_CLASS(OdDbBlockGrip)

public:
  // The position as authored (read gate) and its setter (write gate).
  OdGePoint3d location() const;
  void setLocation(const OdGePoint3d& location);
  // Read gate.
  OdGePoint3d currentPosition() const;
  OdGePoint3d updatedPosition() const;
  // Write gate; current and updated take the point.
  void setPosition(const OdGePoint3d& position);
  // Write gate; where the grip was dragged to.
  void setUpdatedPosition(const OdGePoint3d& position);
  // Updated minus current; the grip then stands at its updated position (write gate).
  OdGeVector3d takeDisplacement();
  // The parameter the grip belongs to, opened in the mode; null when the grip has no graph or
  // outgoing edge, or the edge leads to no parameter.
  OdSmartPtr<OdDbBlockParameter> ownerParameter(OdDb::OpenMode mode = OdDb::kForRead) const;
  // The slot the owner parameter gives the grip; 4 without owner.
  OdInt32 slotInParameter() const;
  // The owner's point of the grip's slot as authored: a one-point parameter's location, or a
  // two-point parameter's base, end or corner (OdError_NotThatKindOfClass for another kind); the
  // origin without owner.
  OdGePoint3d parameterPoint() const;
  // location − parameterPoint.
  OdGeVector3d offsetFromParameter() const;

  // After the element's fields: two 32-bit values, the location, a flag and a 32-bit value; for
  // filers other than file filers the updated and current positions.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // "AcDbBlockGrip", 91, 92, 1010 location, 280 flag, 93.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbBlockGrip(OdDbObjectImpl* impl) noexcept : OdDbBlockElement(impl) {}
};
using OdDbBlockGripPtr = OdSmartPtr<OdDbBlockGrip>;

class OdDbBlockXYGrip : public OdDbBlockGrip {
  OD_DB_DECLARE_CLASS(OdDbBlockXYGrip)

public:
  // Its marker "AcDbBlockXYGrip" and nothing else.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbBlockXYGrip(OdDbObjectImpl* impl) noexcept : OdDbBlockGrip(impl) {}
};
using OdDbBlockXYGripPtr = OdSmartPtr<OdDbBlockXYGrip>;

class OdDbBlockGripExpr : public OdDbEvalExpr {
  OD_DB_DECLARE_CLASS(OdDbBlockGripExpr)

public:
  // After the expression's fields: the point's node id and the connected value's name.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // "AcDbBlockGripExpr", 91 node id, 300 name.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbBlockGripExpr(OdDbObjectImpl* impl) noexcept : OdDbEvalExpr(impl) {}
};
using OdDbBlockGripExprPtr = OdSmartPtr<OdDbBlockGripExpr>;
