#pragma once
// OdGiModelToViewProc: the first stage of a vectoriser's conveyor. It takes primitives in model
// coordinates (under the stack of model transforms pushed for nested blocks) and in eye
// coordinates, and hands both to one destination in output coordinates. Each clip boundary
// pushed on it inserts a clip stage: an ortho clipper working in the boundary's own clip space
// and a transform node that carries the clipped geometry on to the previous stage's clip space,
// or, for the oldest stage, to output coordinates. A boundary whose box cannot meet that of the
// stage below it (both clipping along one direction) makes an empty stage: everything is clipped
// until it is popped, and pushes on top of it only count.
//
// It also answers deviations for model and eye points: from a deviation object when one is set,
// else from an array of values scaled by the model transform.
//
// OdGiModelToViewProcImpl is the class the module registers under "OdGiModelToViewProc".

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
  // Handed to both transform nodes and to the clippers of the stages.
  virtual void setDrawContext(OdGiConveyorContext* drawContext) = 0;
  virtual OdGiConveyorInput& modelInput() = 0;
  virtual OdGiConveyorInput& eyeInput() = 0;
  virtual OdGiConveyorOutput& output() = 0;
  // The device transform applied to everything that leaves.
  virtual void setEyeToOutputTransform(const OdGeMatrix3d& transform) = 0;
  virtual const OdGeMatrix3d& eyeToOutputTransform() const = 0;
  // Grows with every setEyeToOutputTransform: what was worked out from the transform still holds
  // while the stamp stays.
  virtual OdUInt64 eyeToOutputStamp() const = 0;
  // The eye system given in world coordinates.
  virtual void setEyeCoordinateSystem(const OdGePoint3d& origin, const OdGeVector3d& xAxis,
                                      const OdGeVector3d& yAxis, const OdGeVector3d& zAxis) = 0;
  virtual void setWorldToEyeTransform(const OdGeMatrix3d& transform) = 0;
  virtual const OdGeMatrix3d& worldToEyeTransform() const = 0;
  virtual const OdGeMatrix3d& eyeToWorldTransform() const = 0;
  virtual const OdGeMatrix3d& modelToEyeTransform() const = 0;
  virtual const OdGeMatrix3d& eyeToModelTransform() const = 0;
  // The new top is top × transform.
  virtual void pushModelTransform(const OdGeMatrix3d& transform) = 0;
  // OdError 28 on an empty stack.
  virtual void popModelTransform() = 0;
  // The top of the stack, the identity when it is empty.
  virtual const OdGeMatrix3d& modelToWorldTransform() const = 0;
  virtual const OdGeMatrix3d& worldToModelTransform() const = 0;
  virtual OdGiXform& modelXform() = 0;
  virtual const OdGiXform& modelXform() const = 0;
  virtual OdGiXform& eyeXform() = 0;
  virtual const OdGiXform& eyeXform() const = 0;
  // An inverted extension keeps what lies outside its points (within a frame far around them)
  // instead of what lies inside; other extensions are not read.
  virtual void pushClipBoundary(OdGiClipBoundary* boundary,
                                OdGiAbstractClipBoundary* extension) = 0;
  virtual void pushClipBoundary(OdGiClipBoundary* boundary) = 0;
  // OdError 4 without a boundary.
  virtual void popClipBoundary() = 0;
  virtual bool isClipping() const = 0;
  // Whether the newest boundary leaves nothing visible.
  virtual bool isEverythingClipped() const = 0;
  // The values of both adapters and of the process; drops a deviation object.
  virtual void setDeviation(const OdGeDoubleArray& deviations) = 0;
  // The object answers through both adapters; the values stay.
  virtual void setDeviation(const OdGiDeviation* deviation) = 0;
  // The deviation object when one is set, else the process (0 for everything).
  virtual const OdGiDeviation& deviation() const = 0;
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
  OdUInt64 eyeToOutputStamp() const override { return m_eyeToOutputStamp; }
  void setEyeCoordinateSystem(const OdGePoint3d& origin, const OdGeVector3d& xAxis,
                              const OdGeVector3d& yAxis, const OdGeVector3d& zAxis) override;
  void setWorldToEyeTransform(const OdGeMatrix3d& transform) override;
  const OdGeMatrix3d& worldToEyeTransform() const override { return m_worldToEye; }
  const OdGeMatrix3d& eyeToWorldTransform() const override;
  const OdGeMatrix3d& modelToEyeTransform() const override { return m_modelToEye; }
  const OdGeMatrix3d& eyeToModelTransform() const override;
  void pushModelTransform(const OdGeMatrix3d& transform) override;
  void popModelTransform() override;
  const OdGeMatrix3d& modelToWorldTransform() const override;
  const OdGeMatrix3d& worldToModelTransform() const override;
  OdGiXform& modelXform() override { return m_modelXform; }
  const OdGiXform& modelXform() const override { return m_modelXform; }
  OdGiXform& eyeXform() override { return m_eyeXform; }
  const OdGiXform& eyeXform() const override { return m_eyeXform; }
  void pushClipBoundary(OdGiClipBoundary* boundary, OdGiAbstractClipBoundary* extension) override;
  void pushClipBoundary(OdGiClipBoundary* boundary) override;
  void popClipBoundary() override;
  bool isClipping() const override { return m_pNewest != nullptr; }
  bool isEverythingClipped() const override;
  void setDeviation(const OdGeDoubleArray& deviations) override;
  void setDeviation(const OdGiDeviation* deviation) override;
  const OdGiDeviation& deviation() const override { return *m_pCurrent; }
  const OdGiDeviation& modelDeviation() const override { return m_modelDeviation; }
  const OdGiDeviation& eyeDeviation() const override { return m_eyeDeviation; }

  // The process's own deviation: 0 for every kind.
  double deviation(OdInt32 deviationKind, const OdGePoint3d& point) const override;

  // With clip stages the oldest stage feeds the destination, else both transform nodes do.
  void setDestGeometry(OdGiConveyorGeometry& destGeometry) override;
  OdGiConveyorGeometry& destGeometry() const override { return *m_pDestGeom; }

  // The number of clip stages pushed (an empty stage counts once).
  OdInt32 clipStageCount() const;

private:
  class ClipStage;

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
  // The common end of both view setters.
  void viewChanged();
  // Whether the new stage's boundary cannot meet its previous stage's (parallel clip directions,
  // disjoint boxes in the previous clip space).
  bool isEmptyOver(const ClipStage& stage, const OdGiClipBoundary& boundary) const;

  ModelDeviation m_modelDeviation{*this};
  const OdGiDeviation* m_pCurrent = this;
  // A deviation object set by the caller, or null.
  const OdGiDeviation* m_pSource = nullptr;
  OdGeDoubleArray m_deviations;
  EyeDeviation m_eyeDeviation{*this};
  OdStaticRxObject<OdGiXformImpl> m_modelXform;
  OdStaticRxObject<OdGiXformImpl> m_eyeXform;
  OdGeMatrix3d m_eyeToOutput;
  OdUInt64 m_eyeToOutputStamp = 0;
  OdGeMatrix3d m_worldToEye;
  mutable OdGeMatrix3d m_eyeToWorld;
  mutable bool m_eyeToWorldValid = true;
  OdGeMatrix3d m_modelToEye;
  mutable OdGeMatrix3d m_eyeToModel;
  mutable bool m_eyeToModelValid = true;
  bool m_worldToEyeNotIdentity = false;
  OdArray<OdGeMatrix3d> m_modelStack;
  mutable OdGeMatrix3d m_worldToModel;
  mutable bool m_worldToModelValid = true;
  ClipStage* m_pNewest = nullptr;
  ClipStage* m_pOldest = nullptr;
  OdGiConveyorGeometry* m_pDestGeom = &odgiEmptyGeometry;
  OdGiConveyorContext* m_pDrawCtx = nullptr;
};
