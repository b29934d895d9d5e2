#pragma once
// The transform node: a conveyor stage that carries every primitive through a 4×4 matrix.
// OdGiXform is its interface; OdGiXformOptimizer the companion it hands a pure translation to,
// and OdGiTranslationXform the companion that only adds a vector. The module registers the three
// classes; OdGiXform and OdGiTranslationXform create their implementations (OdGiXformImpl.h).

#include "graphics/vectorise/conveyor/OdGiConveyorNode.h"

class OdGeMatrix3d;
class OdGeVector3d;
class OdGiXformImpl;

class OdGiXform : public OdGiConveyorNode {
  OD_RX_DECLARE_CLASS(OdGiXform);

public:
  // Stores and classifies the matrix; relinks the sources when the node starts or stops
  // bypassing itself.
  virtual void setTransform(const OdGeMatrix3d& transform) = 0;
  virtual OdGeMatrix3d transform() const = 0;
  // Polylines and polygons are put out with z = 0 (affine matrices only).
  virtual void setFlattenZ(bool flattenZ) = 0;
  virtual bool flattenZ() const = 0;
};
using OdGiXformPtr = OdSmartPtr<OdGiXform>;

class OdGiXformOptimizer : public OdGiConveyorNode {
  OD_RX_DECLARE_CLASS(OdGiXformOptimizer);

public:
  virtual void setTransform(const OdGeMatrix3d& transform) = 0;
  virtual OdGeMatrix3d transform() const = 0;
  // Binds the companion to the transform node it works for (null: stands alone).
  virtual void attach(OdGiXformImpl* owner) = 0;
  // The geometry the owner's sources should draw into; null when there is none.
  virtual OdGiConveyorGeometry* optimizedGeometry() = 0;
};
using OdGiXformOptimizerPtr = OdSmartPtr<OdGiXformOptimizer>;

class OdGiTranslationXform : public OdGiXformOptimizer {
  OD_RX_DECLARE_CLASS(OdGiTranslationXform);

public:
  virtual void setTranslation(const OdGeVector3d& translation) = 0;
  // Answers whether the translation is in force (not zero-length within 1e-10).
  virtual bool setOffset(const OdGeVector3d& offset) = 0;
  virtual const OdGeVector3d& translation() const = 0;
  virtual const OdGeVector3d& offset() const = 0;
};
using OdGiTranslationXformPtr = OdSmartPtr<OdGiTranslationXform>;
