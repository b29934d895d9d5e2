#pragma once
// The entries of the DWG class map: run-time class descriptors whose reference count is fixed.

#include "database/services/OdDbDwgClassMap.h"
#include "runtime/objects/RxClassImpl.h"

class OdDbDwgClassMap::Entry : public OdDxfClassImpl {
public:
  Entry() { setPseudoConstructor(nullptr); }

  void addReference() override {}
  void releaseReference() override {}
  OdInt32 getReferenceCount() const override { return 1; }
};
