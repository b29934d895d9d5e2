#pragma once
// The implementations of the grip base (the XY grip's too) and of the grip-location expression.

#include "modules/dynblocks/elements/OdDbBlockElementImpl.h"
#include "modules/dynblocks/elements/OdDbBlockGrip.h"
#include "modules/dynblocks/elements/OdDbConnectionPointsImpl.h"

class OdDbBlockGripImpl : public OdDbBlockElementImpl {
public:
  static OdDbBlockGripImpl* getImpl(const OdDbBlockGrip* grip) {
    return static_cast<OdDbBlockGripImpl*>(OdDbObjectImpl::getImpl(grip));
  }

  // "X", "Y", "DisplacementX", "DisplacementY"; "UpdatedX" and "UpdatedY" are answered too.
  void connectionNames(OdArray<OdString>& names) const override;
  OdResBufPtr connectionValue(const OdString& name) const override;

  // The direction of the grips that have one (linear, alignment): in DWG its x, y and z, in DXF
  // groups 140, 141 and 142 in any order until the subclass ends.
  static void readOrientationDwg(OdDbDwgFiler* filer, OdGeVector3d& orientation);
  static void writeOrientationDwg(OdDbDwgFiler* filer, const OdGeVector3d& orientation);
  static void readOrientationDxf(OdDbDxfFiler* filer, OdGeVector3d& orientation);
  static void writeOrientationDxf(OdDbDxfFiler* filer, const OdGeVector3d& orientation);

  OdInt32 m_valueA = 0; // filed as 91, 92, 280 and 93; read by nothing here
  OdInt32 m_valueB = 0;
  OdGePoint3d m_location;
  OdGePoint3d m_current;
  OdGePoint3d m_updated;
  bool m_gripFlag = false;
  OdInt32 m_gripValue = 0;
};

class OdDbBlockGripExprImpl : public OdDbConnectionPointsImpl<1, OdDbEvalExprImpl> {
public:
  static OdDbBlockGripExprImpl* getImpl(const OdDbBlockGripExpr* expression) {
    return static_cast<OdDbBlockGripExprImpl*>(OdDbObjectImpl::getImpl(expression));
  }

  OdDbBlockGripExprImpl();
};
