#pragma once
// The recomputor of arc-length dimensions: the length of the measured arc, and the block laid
// out by the arc-length engine with the arc-length symbol and the leader of a large arc.

#include "modules/recomputedimblock/base/OdDimRecomputor.h"

class OdArcDimRecomputor : public OdDimRecomputor {
public:
  void getDimParams(const OdDbDimension* dimension,
                    OdDbDimensionObjectContextData* context) override;
  // The base, then the arc point (moved by the layout) written back.
  void setDimParams(OdDbDimension* dimension, OdDbDimensionObjectContextData* context) override;
  void buildDimension(OdDbEntityPtrList& entities, OdDbDimStyleTableRecord* record) override;
  void preprocessDimPoints(OdDbDimStyleTableRecord*) override {}
  void calculateMeasurement(OdDbDimStyleTableRecord* record) override;
  OdUInt8 dimensionType() const override { return 8; }

  OdGePoint3d arcPoint;
  OdGePoint3d xLine1Point;
  OdGePoint3d xLine2Point;
  OdGePoint3d arcCentre;
  OdUInt8 leaderShown = 0;
  OdInt16 arcSymbolKind = 0;
};
