#pragma once
// OdDbBaseLayerPE: the protocol extension of the layer table record class. The database attaches
// its implementation; its operations come with the database.

#include "runtime/objects/RxObject.h"

class OdDbBaseLayerPE : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbBaseLayerPE);
};

using OdDbBaseLayerPEPtr = OdSmartPtr<OdDbBaseLayerPE>;
