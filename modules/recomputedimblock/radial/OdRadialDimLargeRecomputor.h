#pragma once
// The recomputor of jogged-radius dimensions: the distance from the true centre to the curve
// point with the "R" prefix, and the block laid out by the jogged engine.

#include "modules/recomputedimblock/base/OdDimRecomputor.h"

class OdRadialDimLargeRecomputor : public OdDimRecomputor {
public:
  void getDimParams(const OdDbDimension* dimension,
                    OdDbDimensionObjectContextData* context) override;
  void buildDimension(OdDbEntityPtrList& entities, OdDbDimStyleTableRecord* record) override;
  void preprocessDimPoints(OdDbDimStyleTableRecord*) override {}
  void calculateMeasurement(OdDbDimStyleTableRecord* record) override;
  OdUInt8 dimensionType() const override { return 9; }
  // The base's text with "R" in front unless the dimension text holds "<>".
  void formatValueWithTolerances(OdString& out, bool limits, bool tolerance, double value,
                                 OdInt32 units, double minus, double plus,
                                 OdInt16 tolZeroSuppression, double tfac, OdInt16 tolPrecision,
                                 double rounding, OdChar separator, OdInt16 fractionFormat,
                                 double textHeight, OdInt16 zeroSuppression, OdInt16 precision,
                                 const OdString& affixes) override;

  OdGePoint3d centre;
  OdGePoint3d curvePoint;
  OdGePoint3d displayedCentre;
  OdGePoint3d jogLocation;
  double jogAngle = 0.0;
  OdUInt8 extArcOn = 0;
  double extArcStartAngle = 0.0;
  double extArcEndAngle = 0.0;
};
