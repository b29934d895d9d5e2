#pragma once
// OdGiMetafile: the base of recorded geometry that a drawable hands on whole (metafileProc). The
// run time registers its descriptor at start-up.

#include "runtime/objects/RxObject.h"

class OdGiMetafile : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiMetafile);
};
using OdGiMetafilePtr = OdSmartPtr<OdGiMetafile>;
