#pragma once
// The undo controller of a database and the records it keeps. Their operations come with the
// database's undo implementation.

#include "runtime/objects/RxObject.h"

class OdDbUndoControllerRecord : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbUndoControllerRecord);
};

class OdDbUndoController : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbUndoController);
};

using OdDbUndoControllerRecordPtr = OdSmartPtr<OdDbUndoControllerRecord>;
using OdDbUndoControllerPtr = OdSmartPtr<OdDbUndoController>;
