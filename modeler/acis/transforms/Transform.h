#pragma once
// The transform record a body points to: a matrix followed by a uniform scaling about the origin,
// with the rotate, reflect and shear logicals. In SAB its body travels as text.

#include "modeler/acis/entities/Entity.h"
#include "modeler/acis/values/AUXLogical.h"

#include "geometry/values/OdGeMatrix3d.h"

namespace ACIS {

class Transform : public ENTITY {
public:
  // The identity, scale 1, every logical false.
  explicit Transform(File* file);
  Transform(File* file, const OdGeMatrix3d& matrix, double scale, bool rotate, bool reflect,
            bool shear);
  // From a matrix as the body's transform setting takes one: the scale is the largest axis
  // length, divided out of the matrix when it is beyond 1e-10; reflect when the determinant is
  // negative; rotate and shear false.
  static Transform* fromMatrix(File* file, const OdGeMatrix3d& matrix);

  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  OdAnsiString typeName(OdInt32 version) const override;

  // The matrix times the scaling by the scale about the origin (the matrix itself for scale 1).
  OdGeMatrix3d matrixWithScale() const;
  // The transformation becomes `matrix` applied after the record's: the scale is folded in,
  // the product normalised (scale the largest axis length divided out, reflect from the
  // determinant); rotate and shear stay.
  void applyTransform(const OdGeMatrix3d& matrix);

  const OdGeMatrix3d& matrix() const { return m_matrix; }
  double scale() const { return m_scale; }
  bool rotates() const { return m_rotate.value(); }
  bool reflects() const { return m_reflect.value(); }
  bool shears() const { return m_shear.value(); }

private:
  // Scale from the largest axis length, divided out beyond 1e-10; reflect from the determinant.
  void normalise();

  OdGeMatrix3d m_matrix;
  double m_scale = 1.0;
  AUXLogicalRotate m_rotate;
  AUXLogicalReflect m_reflect;
  AUXLogicalShear m_shear;
};

} // namespace ACIS
