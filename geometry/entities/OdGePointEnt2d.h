#pragma once
// Base of the public 2d point entities (the point on a curve).

#include "geometry/entities/OdGeEntity2d.h"

class OdGePointEnt2d : public OdGeEntity2d {
public:
  OdGePointEnt2d(const OdGePointEnt2d& source) = default;
  OdGePointEnt2d& operator=(const OdGePointEnt2d& entity);

  // The entity's point; a class that does not provide it reports not implemented.
  OdGePoint2d point2d() const;

protected:
  explicit OdGePointEnt2d(OdGeEntity2dImpl* impl) : OdGeEntity2d(impl) {}
};
