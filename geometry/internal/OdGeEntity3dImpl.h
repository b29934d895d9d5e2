#pragma once
// Root of the 3d implementation classes. Not counted: a public object owns one and destroys it
// through the virtual destructor, which gives a pooled object back to its class's pool.

#include "geometry/entities/OdGeEntityKind.h"
#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGePoint3d.h"

class OdGeMatrix3d;
class OdGePlane;

class OdGeEntity3dImpl {
public:
  OdGeEntity3dImpl() = default;
  OdGeEntity3dImpl(const OdGeEntity3dImpl&) = default;
  OdGeEntity3dImpl& operator=(const OdGeEntity3dImpl&) = default;
  virtual ~OdGeEntity3dImpl() = default;

  // True for the own kind and the kinds of every base class.
  virtual bool isKindOf(OdGeEntityKind kind) const;
  virtual OdGeEntityKind type() const;
  // A new pooled object of the same class; the base reports not implemented and answers null.
  virtual OdGeEntity3dImpl* copy() const;
  // The base reports not implemented and answers false.
  virtual bool isEqualTo(const OdGeEntity3dImpl& other,
                         const OdGeTol& tol = OdGeContext::tol) const;
  // The base reports not implemented and leaves the object as it is.
  virtual OdGeEntity3dImpl& transformBy(const OdGeMatrix3d& matrix);
  // These four go through transformBy.
  virtual OdGeEntity3dImpl& translateBy(const OdGeVector3d& vector);
  virtual OdGeEntity3dImpl& rotateBy(double angle, const OdGeVector3d& axis,
                                     const OdGePoint3d& centre);
  virtual OdGeEntity3dImpl& mirror(const OdGePlane& plane);
  virtual OdGeEntity3dImpl& scaleBy(double factor, const OdGePoint3d& centre);
  // The base reports not implemented and answers false.
  virtual bool isOn(const OdGePoint3d& point, const OdGeTol& tol = OdGeContext::tol) const;

protected:
  // The not-implemented report of `method` for this object's kind.
  void notImplemented(const char* method) const;
};
