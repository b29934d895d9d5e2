#pragma once
// OdDbBaseLayerPE: the protocol extension of the layer table record class. The database attaches
// its implementation; its operations come with the database. Each takes the layer record itself;
// the base raises OdError 3.

#include "runtime/objects/RxObject.h"
#include "runtime/text/OdString.h"

class OdGiLinetype;

class OdDbBaseLayerPE : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbBaseLayerPE);

public:
  virtual OdString getName(OdRxObject* layer) const;
  virtual bool isOff(OdRxObject* layer) const;
  virtual bool isFrozen(OdRxObject* layer) const;
  virtual void setOff(OdRxObject* layer, bool off) const;
  virtual void setFrozen(OdRxObject* layer, bool frozen) const;
  virtual bool getLinetypeData(OdRxObject* layer, OdGiLinetype& linetype) const;
};

using OdDbBaseLayerPEPtr = OdSmartPtr<OdDbBaseLayerPE>;
