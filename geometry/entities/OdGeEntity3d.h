#pragma once
// Base of the public 3d geometry objects: a handle that owns one pooled implementation object and
// carries no data of its own; every operation forwards to the implementation.

#include "geometry/entities/OdGeEntityKind.h"
#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGePoint3d.h"

class OdGeEntity3dImpl;
class OdGeMatrix3d;
class OdGePlane;

class OdGeEntity3d {
public:
  // Holds a copy of the source's implementation.
  OdGeEntity3d(const OdGeEntity3d& source);
  ~OdGeEntity3d();

  // Replaces the implementation by a copy of the other's, whatever its kind.
  OdGeEntity3d& operator=(const OdGeEntity3d& entity);

  bool isKindOf(OdGeEntityKind kind) const;
  OdGeEntityKind type() const;
  // A new public object on the heap holding a copy of the implementation; the caller deletes it.
  OdGeEntity3d* copy() const;
  // False when the kinds differ.
  bool isEqualTo(const OdGeEntity3d& other, const OdGeTol& tol = OdGeContext::tol) const;

  OdGeEntity3d& transformBy(const OdGeMatrix3d& matrix);
  OdGeEntity3d& translateBy(const OdGeVector3d& vector);
  OdGeEntity3d& rotateBy(double angle, const OdGeVector3d& axis,
                         const OdGePoint3d& centre = OdGePoint3d::kOrigin);
  OdGeEntity3d& mirror(const OdGePlane& plane);
  OdGeEntity3d& scaleBy(double factor, const OdGePoint3d& centre = OdGePoint3d::kOrigin);
  bool isOn(const OdGePoint3d& point, const OdGeTol& tol = OdGeContext::tol) const;

protected:
  // Takes ownership of an implementation made by the derived class's constructor.
  explicit constexpr OdGeEntity3d(OdGeEntity3dImpl* impl) : m_pImpl(impl) {}
  // The typed assignment of a derived class: `assignImpl` copies the other's data into this
  // implementation in place when both are of `kind`; otherwise the generic assignment runs.
  template <class Assign>
  void assignTyped(const OdGeEntity3d& other, OdGeEntityKind kind, Assign assignImpl) {
    if (type() == kind && other.type() == kind)
      assignImpl();
    else
      OdGeEntity3d::operator=(other);
  }

  OdGeEntity3dImpl* m_pImpl;

  friend struct OdGeEntityPriv;
};

// 1 when a - b > tol, -1 when a - b < -tol, otherwise 0.
inline int odgeCompare(double a, double b, double tol) {
  const double difference = a - b;
  if (difference > tol)
    return 1;
  if (difference < -tol)
    return -1;
  return 0;
}
