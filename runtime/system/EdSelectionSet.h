#pragma once
// Selection interfaces: the selection set and its iterator (implemented by the database's
// selection set), and the selection methods the database module registers.

#include "runtime/OdTypes.h"
#include "runtime/objects/RxObject.h"

class OdSelectionSetIterator : public OdRxObject {
  ODRX_DECLARE_MEMBERS(OdSelectionSetIterator);
};

class OdSelectionSet : public OdRxObject {
  ODRX_DECLARE_MEMBERS(OdSelectionSet);
};

class OdDbSelectionMethod : public OdRxObject {
  ODRX_DECLARE_MEMBERS(OdDbSelectionMethod);
};

class OdDbVisualSelection : public OdDbSelectionMethod {
  ODRX_DECLARE_MEMBERS(OdDbVisualSelection);

public:
  // Taken by the database selection set's selection function, which defines their values.
  enum Mode : OdInt32;
  enum SubentSelectionMode : OdInt32;
};

using OdSelectionSetPtr = OdSmartPtr<OdSelectionSet>;
using OdSelectionSetIteratorPtr = OdSmartPtr<OdSelectionSetIterator>;
