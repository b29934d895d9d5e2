#pragma once
// The undo controller of a database and the records it keeps. Their operations come with the
// database's undo implementation.

#include "runtime/objects/RxObject.h"

class OdDbUndoControllerRecord : public OdRxObject {
  ODRX_DECLARE_MEMBERS(OdDbUndoControllerRecord);
};

class OdDbUndoController : public OdRxObject {
  ODRX_DECLARE_MEMBERS(OdDbUndoController);
};

using OdDbUndoControllerRecordPtr = OdSmartPtr<OdDbUndoControllerRecord>;
using OdDbUndoControllerPtr = OdSmartPtr<OdDbUndoController>;
