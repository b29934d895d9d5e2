#pragma once
// OdDbEntityIntersectionPE: the protocol extension that would compute the intersections of an
// entity class; registered, implemented by no class of the system, so entities answer 3.

#include "database/entities/base/OdDbEntity.h"

class OdDbEntityIntersectionPE : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbEntityIntersectionPE);

public:
  virtual OdResult intersectWith(const OdDbEntity* entity, const OdDbEntity* other,
                                 OdDb::Intersect intersectType, const OdGePlane& projectionPlane,
                                 OdGePoint3dArray& points, OdGsMarker thisMarker,
                                 OdGsMarker otherMarker) const;
  virtual OdResult intersectWithSimple(const OdDbEntity* entity, const OdDbEntity* other,
                                       OdDb::Intersect intersectType, OdGePoint3dArray& points,
                                       OdGsMarker thisMarker, OdGsMarker otherMarker) const;
};
using OdDbEntityIntersectionPEPtr = OdSmartPtr<OdDbEntityIntersectionPE>;
