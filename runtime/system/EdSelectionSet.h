#pragma once
// Selection interfaces: the selection set and its iterator (implemented by the database's
// selection set), and the selection methods the database module registers.

#include "runtime/OdTypes.h"
#include "runtime/objects/RxObject.h"

class OdSelectionSetIterator : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdSelectionSetIterator);
};

class OdSelectionSet : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdSelectionSet);
};

class OdDbSelectionMethod : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbSelectionMethod);
};

class OdDbVisualSelection : public OdDbSelectionMethod {
  OD_RX_DECLARE_CLASS(OdDbVisualSelection);

public:
  // Taken by the database selection set's selection function, which defines their values.
  enum Mode : OdInt32;
  enum SubentSelectionMode : OdInt32;
};

using OdSelectionSetPtr = OdSmartPtr<OdSelectionSet>;
using OdDbSelectionMethodPtr = OdSmartPtr<OdDbSelectionMethod>;
using OdSelectionSetIteratorPtr = OdSmartPtr<OdSelectionSetIterator>;
