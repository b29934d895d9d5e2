#pragma once
// Root of the 2d implementation classes. Not counted: a public object owns one and destroys it
// through the virtual destructor, which gives a pooled object back to its class's pool.

#include "geometry/entities/OdGeEntityKind.h"
#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGePoint2d.h"

class OdGeLine2d;
class OdGeMatrix2d;

class OdGeEntity2dImpl {
public:
  OdGeEntity2dImpl() = default;
  OdGeEntity2dImpl(const OdGeEntity2dImpl&) = default;
  OdGeEntity2dImpl& operator=(const OdGeEntity2dImpl&) = default;
  virtual ~OdGeEntity2dImpl() = default;

  // True for the own kind and the kinds of every base class.
  virtual bool isKindOf(OdGeEntityKind kind) const;
  virtual OdGeEntityKind type() const;
  // A new pooled object of the same class; the base reports not implemented and answers null.
  virtual OdGeEntity2dImpl* copy() const;
  virtual bool isEqualTo(const OdGeEntity2dImpl& other,
                         const OdGeTol& tol = OdGeContext::tol) const;
  // The base reports not implemented and leaves the object as it is.
  virtual OdGeEntity2dImpl& transformBy(const OdGeMatrix2d& matrix);
  // These four go through transformBy.
  virtual OdGeEntity2dImpl& translateBy(const OdGeVector2d& vector);
  virtual OdGeEntity2dImpl& rotateBy(double angle, const OdGePoint2d& centre);
  virtual OdGeEntity2dImpl& mirror(const OdGeLine2d& line);
  virtual OdGeEntity2dImpl& scaleBy(double factor, const OdGePoint2d& centre);
  // The base reports not implemented and answers false.
  virtual bool isOn(const OdGePoint2d& point, const OdGeTol& tol = OdGeContext::tol) const;

protected:
  // The not-implemented report of `method` for this object's kind.
  void notImplemented(const char* method) const;
};
