#pragma once
// OdDbEntityWithGrDataPE: the protocol extension through which an entity that does not draw
// itself draws the graphics it stores. Without one attached to its class an entity draws
// nothing and reports it has drawn.

#include "runtime/objects/RxObject.h"

class OdDbEntity;
class OdGiWorldDraw;

class OdDbEntityWithGrDataPE : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbEntityWithGrDataPE);

public:
  // Draws the entity's stored graphics; what the entity's world draw answers.
  virtual bool draw(const OdDbEntity* entity, OdGiWorldDraw* worldDraw) const = 0;
};
using OdDbEntityWithGrDataPEPtr = OdSmartPtr<OdDbEntityWithGrDataPE>;
