#pragma once
// Base of the 2d point entity implementations; it provides no point of its own.

#include "geometry/entities/OdGeImplPool.h"
#include "geometry/internal/OdGeEntity2dImpl.h"

class OdGePointEnt2dImpl : public OdGeEntity2dImpl {
  ODGE_DECLARE_POOLED

public:
  bool isKindOf(OdGeEntityKind kind) const override;
  OdGeEntityKind type() const override;
  // Reports not implemented and answers null.
  OdGeEntity2dImpl* copy() const override;

  // Reports not implemented and answers the origin.
  virtual OdGePoint2d point2d() const;
};
