#pragma once
// The recomputors of radial and diametric dimensions: the measurement from the centre (or the
// opposite curve point) to the curve point, the "R" or "%%c" prefix and the block laid out by the
// radial engine.

#include "modules/recomputedimblock/base/OdDimRecomputor.h"

class OdRadialDimRecomputor : public OdDimRecomputor {
public:
  void getDimParams(const OdDbDimension* dimension,
                    OdDbDimensionObjectContextData* context) override;
  // Stores the user text position and leader length when the layout set `writeBack`.
  void setDimParams(OdDbDimension* dimension, OdDbDimensionObjectContextData* context) override;
  void buildDimension(OdDbEntityPtrList& entities, OdDbDimStyleTableRecord* record) override;
  void calculateMeasurement(OdDbDimStyleTableRecord* record) override;
  OdUInt8 dimensionType() const override { return 4; }
  // The base's text with "%%c" (diametric) or "R" in front, unless the affixes hold "<>" or "[]".
  void formatValueWithTolerances(OdString& out, bool limits, bool tolerance, double value,
                                 OdInt32 units, double minus, double plus,
                                 OdInt16 tolZeroSuppression, double tfac, OdInt16 tolPrecision,
                                 double rounding, OdChar separator, OdInt16 fractionFormat,
                                 double textHeight, OdInt16 zeroSuppression, OdInt16 precision,
                                 const OdString& affixes) override;

  OdGePoint3d curvePoint;
  double leaderLength = 0.0;
  OdUInt8 extArcOn = 0;
  double extArcStartAngle = 0.0;
  double extArcEndAngle = 0.0;
  OdUInt8 writeBack = 0;
};

class OdDiametricDimRecomputor : public OdRadialDimRecomputor {
public:
  void getDimParams(const OdDbDimension* dimension,
                    OdDbDimensionObjectContextData* context) override;
  void setDimParams(OdDbDimension* dimension, OdDbDimensionObjectContextData* context) override;
  OdUInt8 dimensionType() const override { return 3; }
};
