#pragma once
// The helix: a spline that keeps the parameters it was built from.

#include "database/entities/curves/OdDbCurves.h"

// A spline entity with an axis base point, a start point, an axis direction, an end radius, a
// number of turns, a turn height and a turning sense. The spline is its shape; a helix read from
// a file rebuilds it from the parameters when transformed (8 fit points per turn plus one).
class OdDbHelix : public OdDbSpline {
  OD_DB_DECLARE_CLASS(OdDbHelix)

public:
  // By the database module: 312 when registered already; unregisterClass: 254 when not.
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  OdGePoint3d axisPoint() const;
  OdGePoint3d startPoint() const;
  OdGeVector3d axisVector() const;
  double endRadius() const;
  double turns() const;
  double turnHeight() const;
  bool twist() const; // counter-clockwise

  // A new spline with this helix's NURBS data and common entity properties.
  OdDbSplinePtr toSpline() const;

  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  // Without the "AcDbHelix" marker after the spline's groups, the parameters keep their defaults.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbHelix(OdDbObjectImpl* impl) noexcept : OdDbSpline(impl) {}

  // 137 (nothing changed) for a matrix that is not uniformly scaled orthogonal; else the
  // parameters are transformed and the spline rebuilt from them.
  OdResult subTransformBy(const OdGeMatrix3d& transform) override;
  // One spline (toSpline).
  OdResult subExplode(OdRxObjectPtrArray& entitySet) const override;
};
using OdDbHelixPtr = OdSmartPtr<OdDbHelix>;
