#pragma once
// The interface of the legacy render module "RO_Ziz": it collects a drawing's legacy lights,
// materials and scenes.

#include "runtime/containers/RxArrayIterator.h"
#include "runtime/system/RxModule.h"

class OdDbDatabase;

class OdAveModule : public OdRxModule {
  OD_RX_DECLARE_CLASS(OdAveModule);

public:
  // Appends the drawing's legacy light objects.
  virtual void collectLights(OdDbDatabase* database, OdRxObjectPtrArray& lights) = 0;
  // Empties the array, then appends the drawing's legacy material objects (none here).
  virtual void getMaterials(OdDbDatabase* database, OdRxObjectPtrArray& materials);
  // Empties the array, then appends the drawing's legacy scene objects (none here).
  virtual void getScenes(OdDbDatabase* database, OdRxObjectPtrArray& scenes);
};
using OdAveModulePtr = OdSmartPtr<OdAveModule>;
