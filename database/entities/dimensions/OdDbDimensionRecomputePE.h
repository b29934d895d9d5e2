#pragma once
// OdDbDimensionRecomputePE: the protocol extension through which a dimension reaches the module
// that builds its block. The module attaches one implementation per dimension class; the entity
// asks for it through its class and does nothing without one.

#include "runtime/objects/RxObject.h"

class OdDbDimension;
class OdDbDimensionObjectContextData;
class OdDimRecomputor;
class OdString;

class OdDbDimensionRecomputePE : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbDimensionRecomputePE);

public:
  // Stores the recomputed measurement in the dimension.
  virtual void updateMeasurement(OdDbDimension* dimension) = 0;
  // Rebuilds the dimension's block; with context data, the block of that annotation scale.
  virtual void recomputeDimBlock(OdDbDimension* dimension,
                                 OdDbDimensionObjectContextData* contextData) = 0;
  // What the dimension would display for the measurement and the text ("<>" the measurement).
  virtual void formatMeasurement(OdDbDimension* dimension, OdString& formatted, double measurement,
                                 const OdString& dimensionText) = 0;
  // A new recomputor of the extension's dimension kind.
  virtual void createRecomputor(OdSmartPtr<OdDimRecomputor>& recomputor) = 0;
};
using OdDbDimensionRecomputePEPtr = OdSmartPtr<OdDbDimensionRecomputePE>;
