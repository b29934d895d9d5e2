/*
 * Defines the runtime class of the intersection extension and gives both queries a default body
 * that ignores its arguments, leaves the points array as it came and returns eNotImplementedYet,
 * so a derived extension overrides just the queries it supports.
 */
#include "database/entities/base/OdDbEntityIntersectionPE.h"

#include "runtime/objects/RxClass.h"

OD_RX_DEFINE_CLASS(OdDbEntityIntersectionPE, OdRxObject, nullptr)

OdResult OdDbEntityIntersectionPE::intersectWith(const OdDbEntity*, const OdDbEntity*,
                                                 OdDb::Intersect, const OdGePlane&,
                                                 OdGePoint3dArray&, OdGsMarker, OdGsMarker) const {
  return eNotImplementedYet;
}

OdResult OdDbEntityIntersectionPE::intersectWithSimple(const OdDbEntity*, const OdDbEntity*,
                                                       OdDb::Intersect, OdGePoint3dArray&,
                                                       OdGsMarker, OdGsMarker) const {
  return eNotImplementedYet;
}
