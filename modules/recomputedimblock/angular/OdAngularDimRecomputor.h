#pragma once
// The recomputors of three-point and two-line angular dimensions: the measured angle in the
// sector of the arc location, the angle text in the DIMAUNIT format and the block laid out on an
// arc by the angular engines; the arc location is written back.

#include "modules/recomputedimblock/base/OdDimRecomputor.h"

class OdAngularRecomputorEngine;
class OdDbMText;

class Od3PointAngularDimRecomputor : public OdDimRecomputor {
public:
  void getDimParams(const OdDbDimension* dimension,
                    OdDbDimensionObjectContextData* context) override;
  void setDimParams(OdDbDimension* dimension, OdDbDimensionObjectContextData* context) override;
  void buildDimension(OdDbEntityPtrList& entities, OdDbDimStyleTableRecord* record) override;
  void preprocessDimPoints(OdDbDimStyleTableRecord*) override {}
  void calculateMeasurement(OdDbDimStyleTableRecord* record) override;
  // The angle text: DIMADEC (DIMDEC when -1), tolerances in the angle unit, "\X" as "\P".
  void formatMeasurementText(OdString& out, OdDbDimStyleTableRecord* record) override;
  OdUInt8 dimensionType() const override { return 5; }
  // One angle (radians) in the DIMAUNIT format.
  void formatValue(OdString& out, double value, OdInt16 units, OdInt16 precision, double rounding,
                   OdInt16 zeroSuppression, OdChar separator, OdInt16 fractionFormat,
                   bool inlineFraction, bool plainFraction, double fractionHeight) override;

  OdGePoint3d xLine1Point;
  OdGePoint3d xLine2Point;
  OdGePoint3d centerPoint;
  OdUInt8 extensionArcOn = 0;

protected:
  // The text placement and the entities from the extension lines on (steps shared by both
  // kinds); `twoLine` selects the two-line rules for moved texts and extension lines.
  void buildOnArc(OdAngularRecomputorEngine& engine, OdDbEntityPtrList& entities,
                  OdDbDimStyleTableRecord* record, OdDbMText* text, OdDbMText* label,
                  OdDbMText* rate, bool twoLine, bool swapped, bool line1Needed, bool line2Needed);
};

class Od2LineAngularDimRecomputor : public Od3PointAngularDimRecomputor {
public:
  void getDimParams(const OdDbDimension* dimension,
                    OdDbDimensionObjectContextData* context) override;
  void setDimParams(OdDbDimension* dimension, OdDbDimensionObjectContextData* context) override;
  void buildDimension(OdDbEntityPtrList& entities, OdDbDimStyleTableRecord* record) override;
  void calculateMeasurement(OdDbDimStyleTableRecord* record) override;
  OdUInt8 dimensionType() const override { return 2; }

  // The sector of the two lines that holds the arc location: vertex, its two directions (the
  // first counter-clockwise from the second), the radius and the number of exchanges.
  void findAngleSector(OdGePoint3d& vertex, OdGeVector3d& first, OdGeVector3d& second,
                       double& radius, int& exchanges) const;

  OdGePoint3d arcLocation;
};
