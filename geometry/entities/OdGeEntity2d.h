#pragma once
// Base of the public 2d geometry objects. A public object is a handle that owns one pooled
// implementation object and carries no data of its own; every operation forwards to the
// implementation.

#include "geometry/entities/OdGeEntityKind.h"
#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGePoint2d.h"

class OdGeEntity2dImpl;
class OdGeLine2d;
class OdGeMatrix2d;

class OdGeEntity2d {
public:
  // Holds a copy of the source's implementation.
  OdGeEntity2d(const OdGeEntity2d& source);
  ~OdGeEntity2d();

  // Replaces the implementation by a copy of the other's, whatever its kind.
  OdGeEntity2d& operator=(const OdGeEntity2d& entity);

  bool isKindOf(OdGeEntityKind kind) const;
  OdGeEntityKind type() const;
  // A new public object on the heap holding a copy of the implementation; the caller deletes it.
  OdGeEntity2d* copy() const;
  // False when the kinds differ.
  bool isEqualTo(const OdGeEntity2d& other, const OdGeTol& tol = OdGeContext::tol) const;

  OdGeEntity2d& transformBy(const OdGeMatrix2d& matrix);
  OdGeEntity2d& translateBy(const OdGeVector2d& vector);
  OdGeEntity2d& rotateBy(double angle, const OdGePoint2d& centre = OdGePoint2d::kOrigin);
  OdGeEntity2d& mirror(const OdGeLine2d& line);
  OdGeEntity2d& scaleBy(double factor, const OdGePoint2d& centre = OdGePoint2d::kOrigin);
  bool isOn(const OdGePoint2d& point, const OdGeTol& tol = OdGeContext::tol) const;

protected:
  // Takes ownership of an implementation made by the derived class's constructor.
  explicit constexpr OdGeEntity2d(OdGeEntity2dImpl* impl) : m_pImpl(impl) {}
  // The typed assignment of a derived class: `assignImpl` copies the other's data into this
  // implementation in place when both are of `kind`; otherwise the generic assignment runs.
  template <class Assign>
  void assignTyped(const OdGeEntity2d& other, OdGeEntityKind kind, Assign assignImpl) {
    if (type() == kind && other.type() == kind)
      assignImpl();
    else
      OdGeEntity2d::operator=(other);
  }

  OdGeEntity2dImpl* m_pImpl;

  friend struct OdGeEntityPriv;
};
