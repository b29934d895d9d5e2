#pragma once
// The cache of the geometry generated for section objects; the section subsystem implements it.
// Only the name, descriptor and protocol query are fixed here.

#include "runtime/objects/RxObject.h"

class OdGiSectionGeometryMap : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiSectionGeometryMap);
};
using OdGiSectionGeometryMapPtr = OdSmartPtr<OdGiSectionGeometryMap>;
