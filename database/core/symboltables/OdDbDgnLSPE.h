#pragma once
// OdDbDgnLSPE: the protocol extension through which a line-style module takes over the drawing
// traits of the linetype records it handles. The engine registers the class and implements none.

#include "runtime/objects/RxObject.h"

class OdDbLinetypeTableRecord;
class OdGiDrawableTraits;

class OdDbDgnLSPE : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbDgnLSPE);

public:
  // Fills the traits for the record and may change the flags; bit 1 of the answer says the
  // traits are set and the record's own pattern is not to be handed over.
  virtual OdUInt32 subSetAttributes(const OdDbLinetypeTableRecord* record, OdUInt32* flags,
                                    OdGiDrawableTraits* traits) = 0;
};
using OdDbDgnLSPEPtr = OdSmartPtr<OdDbDgnLSPE>;
