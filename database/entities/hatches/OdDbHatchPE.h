#pragma once
// OdDbHatchPE: the protocol extension through which a host computes the area of hatches in the
// hatch's place. The engine attaches none.

#include "runtime/objects/OdResult.h"
#include "runtime/objects/RxObject.h"

class OdDbHatch;

class OdDbHatchPE : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbHatchPE);

public:
  // Answers OdDbHatch::getArea.
  virtual OdResult getArea(const OdDbHatch* hatch, double& area) const = 0;
};
using OdDbHatchPEPtr = OdSmartPtr<OdDbHatchPE>;
