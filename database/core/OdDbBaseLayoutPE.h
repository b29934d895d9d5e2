#pragma once
// OdDbBaseLayoutPE: the protocol extension of the layout class. The database attaches its
// implementation; its operations come with the database.

#include "runtime/objects/RxObject.h"

class OdDbBaseLayoutPE : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbBaseLayoutPE);
};

using OdDbBaseLayoutPEPtr = OdSmartPtr<OdDbBaseLayoutPE>;
