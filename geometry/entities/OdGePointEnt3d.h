#pragma once
// Base of the public 3d point entities (positions and points on curves).

#include "geometry/entities/OdGeEntity3d.h"

class OdGePointEnt3d : public OdGeEntity3d {
public:
  OdGePointEnt3d(const OdGePointEnt3d& source) = default;
  OdGePointEnt3d& operator=(const OdGePointEnt3d& entity);

  // The entity's point; a class that does not provide it reports not implemented.
  OdGePoint3d point3d() const;
  operator OdGePoint3d() const { return point3d(); }

protected:
  explicit constexpr OdGePointEnt3d(OdGeEntity3dImpl* impl) : OdGeEntity3d(impl) {}
};
