/*
 * Splits the recompute of a linear dimension into overridable steps: taking parameters from the
 * dimension and its context, preparing points, measuring, formatting the text, building entities
 * and writing results back. The rotated class derives from the aligned one, keeps its entity
 * building and text formatting, and replaces the steps that depend on the line's angle.
 */
#pragma once
// The recomputors of aligned and rotated dimensions: the measurement between the extension-line
// origins and the block laid out by the aligned engine.

#include "modules/recomputedimblock/base/OdDimRecomputor.h"

class OdAlignedDimRecomputor : public OdDimRecomputor {
public:
  void getDimParams(const OdDbDimension* dimension,
                    OdDbDimensionObjectContextData* context) override;
  void setDimParams(OdDbDimension* dimension, OdDbDimensionObjectContextData* context) override;
  void buildDimension(OdDbEntityPtrList& entities, OdDbDimStyleTableRecord* record) override;
  void preprocessDimPoints(OdDbDimStyleTableRecord* record) override;
  void calculateMeasurement(OdDbDimStyleTableRecord* record) override;
  // The composed text as it is: the layout splits it at "\X".
  void formatMeasurementText(OdString& out, OdDbDimStyleTableRecord* record) override;
  OdUInt8 dimensionType() const override { return 1; }

  OdGePoint3d xLine1Point;
  OdGePoint3d xLine2Point;
  double obliqueAngle = 0.0;
  OdUInt8 jogEnabled = 0;
  OdGePoint3d jogLocation;
  double jogHeightFactor = 5.0;

protected:
  // Shared by the subclasses through protected access, so the points and oblique angle are passed
  // in rather than read from one concrete dimension type.
  void takeLinearParams(const OdGePoint3d& first, const OdGePoint3d& second,
                        const OdGePoint3d& lineLocation, double oblique, double obliqueLimit,
                        const OdDbDimension* dimension);
  // Angle hook: 0 here, while the rotated class returns its rotation field, so inherited code can
  // ask for the angle without knowing the type.
  virtual double rotationAngle() const { return 0.0; }
};

class OdRotatedDimRecomputor : public OdAlignedDimRecomputor {
public:
  void getDimParams(const OdDbDimension* dimension,
                    OdDbDimensionObjectContextData* context) override;
  void setDimParams(OdDbDimension* dimension, OdDbDimensionObjectContextData* context) override;
  void preprocessDimPoints(OdDbDimStyleTableRecord* record) override;
  void calculateMeasurement(OdDbDimStyleTableRecord* record) override;
  OdUInt8 dimensionType() const override { return 0; }

  double rotation = 0.0;

protected:
  double rotationAngle() const override { return rotation; }
};
