#pragma once
// OdGiMetafile: the base of recorded geometry that a drawable hands on whole (metafileProc). The
// run time registers its descriptor at start-up. A metafile embedded in a drawing (an enhanced
// or a Windows metafile) offers its bytes; the base offers none.

#include "runtime/OdTypes.h"
#include "runtime/objects/RxObject.h"

class OdGiMetafile : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiMetafile);

public:
  // The number of bytes; 0 when the metafile holds none.
  virtual OdUInt32 bytesSize() const { return 0; }
  // The bytes in place; null when the metafile keeps them elsewhere (copyBytes gives them then).
  virtual const OdUInt8* bytes() const { return nullptr; }
  // Copies the bytesSize() bytes into `buffer`.
  virtual void copyBytes(OdUInt8* /*buffer*/) const {}
};
using OdGiMetafilePtr = OdSmartPtr<OdGiMetafile>;
