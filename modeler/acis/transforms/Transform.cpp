/*
 * Keeps a transformation as a matrix and a separate uniform scale, whose product matrixWithScale
 * returns. Matrices given to fromMatrix or applyTransform pass through normalise, while read and
 * the full constructor store their values as given.
 */
#include "modeler/acis/transforms/Transform.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"

#include <cmath>
#include <new>

namespace ACIS {

namespace {

constexpr double kScaleThreshold = 1e-10;

} // namespace

Transform::Transform(File* file) : ENTITY(file) {}

Transform::Transform(File* file, const OdGeMatrix3d& matrix, double scale, bool rotate,
                     bool reflect, bool shear)
    : ENTITY(file), m_matrix(matrix), m_scale(scale), m_rotate(rotate), m_reflect(reflect),
      m_shear(shear) {}

Transform* Transform::fromMatrix(File* file, const OdGeMatrix3d& matrix) {
  Transform* transform = nullptr;
  try {
    transform = new Transform(file, matrix, 1.0, false, false, false);
  } catch (const std::bad_alloc&) {
    throw ABException(ABException::kCannotCreate);
  }
  transform->normalise();
  return transform;
}

void Transform::read(AUXStreamIn& in) {
  ENTITY::read(in);
  in.readTransform(m_matrix, m_scale, m_rotate, m_reflect, m_shear);
}

void Transform::write(AUXStreamOut& out) {
  ENTITY::write(out);
  out.beginTextBlock();
  out.writeTransform(m_matrix, m_scale, m_rotate, m_reflect, m_shear);
}

OdAnsiString Transform::typeName(OdInt32 version) const {
  return joinTypeName("transform", ENTITY::typeName(version));
}

OdGeMatrix3d Transform::matrixWithScale() const {
  if (m_scale == 1.0)
    return m_matrix;
  return m_matrix * OdGeMatrix3d::scaling(m_scale);
}

void Transform::normalise() {
  m_scale = m_matrix.scale();
  // Skips the division when the scale is close to zero. Otherwise axes of length 2, 1 and 1 give
  // scale 2 and are left as 1, 0.5 and 0.5.
  if (std::fabs(m_scale) > kScaleThreshold)
    m_matrix.postMultBy(OdGeMatrix3d::scaling(1.0 / m_scale));
  m_reflect.setValue(m_matrix.determinant() < 0.0);
}

void Transform::applyTransform(const OdGeMatrix3d& matrix) {
  // normalise overwrites m_scale, so the old scale must first go into the matrix. Scale 2 followed
  // by a scaling of 3 then gives 6, not 3.
  if (m_scale != 1.0) {
    m_matrix = matrixWithScale();
    m_scale = 1.0;
  }
  m_matrix.preMultBy(matrix);
  normalise();
}

} // namespace ACIS
