#pragma once
// Implementation of OdGeBoundBlock2d. In the parallelogram form both extents corners hold the base
// point; in the box form the side vectors are not read and keep what they last held.

#include "geometry/entities/OdGeImplPool.h"
#include "geometry/internal/OdGeEntity2dImpl.h"
#include "geometry/values/OdGeExtents2d.h"

class OdGeBoundBlock2dImpl : public OdGeEntity2dImpl {
  ODGE_DECLARE_POOLED

public:
  // The box whose corners are both the origin, with zero sides.
  OdGeBoundBlock2dImpl() : m_extents(OdGePoint2d::kOrigin, OdGePoint2d::kOrigin) {}

  bool isKindOf(OdGeEntityKind kind) const override;
  OdGeEntityKind type() const override;
  OdGeEntity2dImpl* copy() const override;
  // The same form, corners and sides; a box never equals a parallelogram.
  bool isEqualTo(const OdGeEntity2dImpl& other,
                 const OdGeTol& tol = OdGeContext::tol) const override;
  // The block becomes the transformed parallelogram, or, when the transformed sides are not
  // perpendicular, the box around it.
  OdGeEntity2dImpl& transformBy(const OdGeMatrix2d& matrix) override;
  // Keeps the form.
  OdGeEntity2dImpl& translateBy(const OdGeVector2d& vector) override;

  OdGeBoundBlock2dImpl& set(const OdGePoint2d& point1, const OdGePoint2d& point2);
  OdGeBoundBlock2dImpl& set(const OdGePoint2d& base, const OdGeVector2d& side1,
                            const OdGeVector2d& side2);
  void getMinMaxPoints(OdGePoint2d& minPoint, OdGePoint2d& maxPoint) const;
  // A box gives its first corner and the sides along the axes.
  void get(OdGePoint2d& base, OdGeVector2d& side1, OdGeVector2d& side2) const;
  OdGeBoundBlock2dImpl& extend(const OdGePoint2d& point);
  bool isBox() const { return m_isBox; }

private:
  OdGeExtents2d m_extents;
  OdGeVector2d m_dir1;
  OdGeVector2d m_dir2;
  bool m_isBox = true;
};
