#pragma once
// OdRxIterator: walks a collection of engine objects.

#include "runtime/objects/RxObject.h"

class OdRxIterator : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdRxIterator);

public:
  virtual bool isDone() const = 0;
  // Moves on; returns whether an entry is current afterwards.
  virtual bool advance() = 0;
  // The current entry's object, counted.
  virtual OdRxObjectPtr object() const = 0;
};

using OdRxIteratorPtr = OdSmartPtr<OdRxIterator>;
