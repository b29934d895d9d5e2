#pragma once
// How the graphics system reaches entities drawn indirectly (through layouts, blocks and
// references); the drawing's bridge implements it. Only the name, descriptor and protocol query
// are fixed here.

#include "runtime/objects/RxObject.h"

class OdGiIndirectEntityAccessor : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiIndirectEntityAccessor);
};
using OdGiIndirectEntityAccessorPtr = OdSmartPtr<OdGiIndirectEntityAccessor>;
