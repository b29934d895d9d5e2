#pragma once
// How the graphics system reaches entities drawn indirectly (through layouts, blocks and
// references); the drawing's bridge implements it. The name, descriptor and protocol query are
// fixed here, with the operations the graphics system calls so far.

#include "graphics/vectorise/contextual/OdGiSectionGeometryMap.h"
#include "runtime/objects/RxObject.h"

class OdGiIndirectEntityAccessor : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiIndirectEntityAccessor);

public:
  // A new cache of section geometry bound to this accessor; null from an accessor without
  // sections (the answer here).
  virtual OdGiSectionGeometryMapPtr newSectionGeometryMap();
};
using OdGiIndirectEntityAccessorPtr = OdSmartPtr<OdGiIndirectEntityAccessor>;
