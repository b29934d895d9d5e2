#pragma once
// The recomputor of ordinate dimensions: the distance of the feature from the origin along X or Y
// of the horizontal frame, a leader with a dogleg from the feature to the text, and the text.

#include "modules/recomputedimblock/base/OdDimRecomputor.h"

class OdOrdinateDimRecomputor : public OdDimRecomputor {
public:
  void getDimParams(const OdDbDimension* dimension,
                    OdDbDimensionObjectContextData* context) override;
  void setDimParams(OdDbDimension* dimension, OdDbDimensionObjectContextData* context) override;
  void buildDimension(OdDbEntityPtrList& entities, OdDbDimStyleTableRecord* record) override;
  void preprocessDimPoints(OdDbDimStyleTableRecord*) override {}
  void calculateMeasurement(OdDbDimStyleTableRecord* record) override;
  OdUInt8 dimensionType() const override { return 6; }

  OdGePoint3d featureLocation;
  OdGePoint3d leaderEndPoint;
  OdUInt8 measuresX = 0;
};
