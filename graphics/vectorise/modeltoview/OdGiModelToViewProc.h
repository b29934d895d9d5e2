#pragma once
// OdGiModelToViewProc: the first stage of a vectoriser's conveyor. It takes primitives in model
// coordinates (under the stack of model transforms pushed for nested blocks) and in eye
// coordinates, and hands both to one destination in output coordinates. It keeps the model
// transforms, counts the clip boundaries pushed, and answers deviations for model and eye
// points.
//
// OdGiModelToViewProcImpl is the stage the module registers under "OdGiModelToViewProc": two
// transform nodes, one per input, fed into the destination. It does not clip yet; a boundary
// never leaves nothing visible.

#include "geometry/values/OdGeDoubleArray.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/conveyor/OdGiConveyorNode.h"
#include "graphics/vectorise/conveyor/OdGiDeviation.h"
#include "graphics/vectorise/xform/OdGiXformImpl.h"
#include "runtime/objects/RxObjectImpl.h"

class OdGiAbstractClipBoundary;
struct OdGiClipBoundary;

class OdGiModelToViewProc : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiModelToViewProc);

public:
  // Handed to both transform nodes.
  virtual void setDrawContext(OdGiConveyorContext* drawContext) = 0;
  virtual OdGiConveyorInput& modelInput() = 0;
  virtual OdGiConveyorInput& eyeInput() = 0;
  virtual OdGiConveyorOutput& output() = 0;
  // The device transform applied to everything that leaves.
  virtual void setEyeToOutputTransform(const OdGeMatrix3d& transform) = 0;
  virtual const OdGeMatrix3d& eyeToOutputTransform() const = 0;
  // The new top is top × transform.
  virtual void pushModelTransform(const OdGeMatrix3d& transform) = 0;
  // OdError 28 on an empty stack.
  virtual void popModelTransform() = 0;
  // The top of the stack, the identity when it is empty.
  virtual const OdGeMatrix3d& modelToWorldTransform() const = 0;
  virtual const OdGeMatrix3d& worldToModelTransform() const = 0;
  virtual void pushClipBoundary(OdGiClipBoundary* boundary,
                                OdGiAbstractClipBoundary* extension) = 0;
  virtual void pushClipBoundary(OdGiClipBoundary* boundary) = 0;
  // OdError 4 without a boundary.
  virtual void popClipBoundary() = 0;
  virtual bool isClipping() const = 0;
  // Whether the boundaries pushed leave nothing visible.
  virtual bool isEverythingClipped() const = 0;
  virtual void setDeviation(const OdGeDoubleArray& deviations) = 0;
  virtual void setDeviation(const OdGiDeviation* deviation) = 0;
  virtual const OdGiDeviation& modelDeviation() const = 0;
  virtual const OdGiDeviation& eyeDeviation() const = 0;
};
using OdGiModelToViewProcPtr = OdSmartPtr<OdGiModelToViewProc>;

class OdGiModelToViewProcImpl : public OdGiModelToViewProc,
                                public OdGiDeviation,
                                public OdGiConveyorOutput {
public:
  OdGiModelToViewProcImpl();
  ~OdGiModelToViewProcImpl() override;

  static OdRxObjectPtr pseudoConstructor();

  void setDrawContext(OdGiConveyorContext* drawContext) override;
  OdGiConveyorInput& modelInput() override { return m_modelXform.input(); }
  OdGiConveyorInput& eyeInput() override { return m_eyeXform.input(); }
  OdGiConveyorOutput& output() override { return *this; }
  void setEyeToOutputTransform(const OdGeMatrix3d& transform) override;
  const OdGeMatrix3d& eyeToOutputTransform() const override { return m_eyeToOutput; }
  void pushModelTransform(const OdGeMatrix3d& transform) override;
  void popModelTransform() override;
  const OdGeMatrix3d& modelToWorldTransform() const override;
  const OdGeMatrix3d& worldToModelTransform() const override;
  void pushClipBoundary(OdGiClipBoundary* boundary, OdGiAbstractClipBoundary* extension) override;
  void pushClipBoundary(OdGiClipBoundary* boundary) override;
  void popClipBoundary() override;
  bool isClipping() const override { return m_clipDepth > 0; }
  bool isEverythingClipped() const override { return false; }
  void setDeviation(const OdGeDoubleArray& deviations) override;
  void setDeviation(const OdGiDeviation* deviation) override;
  const OdGiDeviation& modelDeviation() const override { return m_modelDeviation; }
  const OdGiDeviation& eyeDeviation() const override { return m_eyeDeviation; }

  // The stage's own deviation: 0 for every kind.
  double deviation(OdInt32 deviationKind, const OdGePoint3d& point) const override;

  void setDestGeometry(OdGiConveyorGeometry& destGeometry) override;
  OdGiConveyorGeometry& destGeometry() const override { return *m_pDestGeom; }

  OdGiXform& modelXform() { return m_modelXform; }
  OdGiXform& eyeXform() { return m_eyeXform; }

private:
  // Deviations of model points (scaled by the model transform) and of eye points.
  class ModelDeviation : public OdGiDeviation {
  public:
    explicit ModelDeviation(const OdGiModelToViewProcImpl& owner) : m_owner(owner) {}
    double deviation(OdInt32 deviationKind, const OdGePoint3d& point) const override;

  private:
    const OdGiModelToViewProcImpl& m_owner;
  };
  class EyeDeviation : public OdGiDeviation {
  public:
    explicit EyeDeviation(const OdGiModelToViewProcImpl& owner) : m_owner(owner) {}
    double deviation(OdInt32 deviationKind, const OdGePoint3d& point) const override;

  private:
    const OdGiModelToViewProcImpl& m_owner;
  };

  double valueOf(OdInt32 deviationKind) const;
  void updateTransforms();

  ModelDeviation m_modelDeviation{*this};
  EyeDeviation m_eyeDeviation{*this};
  const OdGiDeviation* m_pSource = nullptr;
  OdGeDoubleArray m_deviations;
  OdStaticRxObject<OdGiXformImpl> m_modelXform;
  OdStaticRxObject<OdGiXformImpl> m_eyeXform;
  OdGeMatrix3d m_eyeToOutput;
  OdArray<OdGeMatrix3d> m_modelStack;
  mutable OdGeMatrix3d m_worldToModel;
  mutable bool m_worldToModelValid = true;
  OdInt32 m_clipDepth = 0;
  OdGiConveyorGeometry* m_pDestGeom = &odgiEmptyGeometry;
  OdGiConveyorContext* m_pDrawCtx = nullptr;
};
