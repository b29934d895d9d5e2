#pragma once
// OdGiBaseVectorizerImpl: the vectorizer through which drawables draw into a view. It is the
// vectorisation core's vectorizer and at once the OdGiViewport of the view it is bound to: it
// answers viewport questions from its OdGsViewImpl and records in awareFlags on which view
// properties the current drawable's geometry depends. It takes the view's eye frame and device
// projection at the start of each vectorization.

#include "graphics/vectorise/conveyor/OdGiConveyorEmbranchment.h"
#include "graphics/vectorise/linetype/OdGiLinetypeRedir.h"
#include "graphics/vectorise/vectorizer/OdGiBaseVectorizer.h"

class OdGsViewImpl;

class OdGiBaseVectorizerImpl : public OdGiBaseVectorizer, public OdGiViewport {
public:
  // Awareness bits: the view properties a recording depends on.
  enum AwareFlags : OdUInt32 {
    kVpID = 0x1,
    kVpRegenType = 0x2,
    kVpRenderMode = 0x4,
    kVpWorldToEye = 0x8,
    kVpPerspective = 0x10,
    kVpResolution = 0x20,
    kVpMaxDevForCircle = 0x40,
    kVpCamLocation = 0x800,
    kVpCamTarget = 0x1000,
    kVpCamUpVector = 0x2000,
    kVpCamViewDir = 0x4000,
    kVpViewport = 0x8000,
    kVpFrontBack = 0x10000,
    kVpFrozenLayers = 0x20000,
    kVpLtypeScaleMult = 0x40000,
    kVpModelTf = 0x200000,
    kVpExcludeFromExtMinMax = 0x400000,
    kVpSectionable = 0x800000,
  };

  ~OdGiBaseVectorizerImpl() override;

  OdRxObjectPtr queryProtocol(const OdRxClass* protocolClass) const override;
  OdRxClass* getRxClass() const override;

  // --- OdGiViewport: each records its awareness bit, then answers from the view --------------
  OdGeMatrix3d getModelToEyeTransform() const override;
  OdGeMatrix3d getEyeToModelTransform() const override;
  OdGeMatrix3d getWorldToEyeTransform() const override;
  OdGeMatrix3d getEyeToWorldTransform() const override;
  bool isPerspective() const override;
  bool doPerspective(OdGePoint3d& point) const override;
  bool doInversePerspective(OdGePoint3d& point) const override;
  void getPixelDensity(const OdGePoint3d& point, OdGePoint2d& density) const override;
  OdGePoint3d getCameraLocation() const override;
  OdGePoint3d getCameraTarget() const override;
  OdGeVector3d getCameraUpVector() const override;
  OdGeVector3d viewDir() const override;
  OdUInt32 viewportId() const override;
  OdInt32 acadWindowId() const override;
  void getViewportDcCorners(OdGePoint2d& lowerLeft, OdGePoint2d& upperRight) const override;
  bool getFrontAndBackClipValues(bool& clipFront, bool& clipBack, double& front,
                                 double& back) const override;
  double linetypeScaleMultiplier() const override;
  double linetypeGenerationCriteria() const override;
  bool layerVisible(OdDbStub* layerId) const override;
  OdRxObject* contextualColors() const override;

  // Binds the vectorizer to a view.
  virtual void setView(OdGsViewImpl* view);
  OdGsViewImpl& view() const { return *m_pView; }
  bool hasView() const { return m_pView != nullptr; }

  // --- Draws ----------------------------------------------------------------------------------
  OdGiRegenType regenType() const override;
  double deviation(OdInt32 deviationKind, const OdGePoint3d& point) const override;
  const OdGiViewport& viewport() const override { return *this; }
  OdDbStub* viewportObjectId() const override;
  bool isValidId(OdDbStub* viewportId) const override;
  const OdGiViewport* giViewport() const override { return this; }
  const OdGsView* gsView() const override;

  void getModelToWorldTransform(OdGeMatrix3d& transform) const override;
  void getWorldToModelTransform(OdGeMatrix3d& transform) const override;
  void pushModelTransform(const OdGeVector3d& normal) override;
  void pushModelTransform(const OdGeMatrix3d& transform) override;
  void popModelTransform() override;
  void setFillType(OdGiFillType fillType) override;

  void beginVectorization() override;
  void endVectorization() override;
  OdUInt32 resetTraitsForDrawable(const OdGiDrawable* drawable) override;
  void affectTraits(const OdGiSubEntityTraitsValues* source,
                    OdGiSubEntityTraitsValues& traits) override;

  OdUInt32 awareFlags() const { return m_awareFlags; }
  void setAwareFlags(OdUInt32 flags) { m_awareFlags = flags; }
  OdUInt32 stateFlags() const { return m_stateFlags; }
  void setStateFlags(OdUInt32 flags) { m_stateFlags = flags; }
  OdUInt32 traitsFlags() const { return m_traitsFlags; }
  // The linetype stage between the model-space entry and the model-to-view stage.
  OdGiLinetypeRedir& linetyper() const { return *m_linetyper; }
  // The embranchment at the end of the conveyor: its branch (second) output is where a device
  // attaches (output()), its first output feeds what measures or records the same geometry.
  OdGiConveyorEmbranchment& embranchment() const { return *m_embranchment; }
  OdGiConveyorOutput& output() override { return m_embranchment->secondOutput(); }

protected:
  // Makes the linetyper and the embranchment (OdError 254 while their classes are not
  // registered) and puts them into the conveyor.
  OdGiBaseVectorizerImpl();
  // Gives the linetyper the effective linetype of the traits: continuous when the scale vanishes
  // or the linetyper is off, else the linetype resolved by block and by layer.
  void settleLinetype(OdGiSubEntityTraitsValues& traits);
  void addAware(OdUInt32 bits) const { m_awareFlags |= bits; }
  // Gives the transform node the view's eye frame and device projection.
  void setupViewTransforms();
  bool lacksDrawFlag2() const;

  OdGiLinetypeRedirPtr m_linetyper;
  OdGiConveyorEmbranchmentPtr m_embranchment;
  OdGsViewImpl* m_pView = nullptr;
  OdUInt32 m_stateFlags = 0;
  mutable OdUInt32 m_awareFlags = 0;
  OdUInt32 m_traitsFlags = 0;
  OdInt32 m_lastPlotStyleIndex = -1;
  OdDbStub* m_pLastPlotStyleId = nullptr;
  OdUInt32 m_modeWord = 0;
};
