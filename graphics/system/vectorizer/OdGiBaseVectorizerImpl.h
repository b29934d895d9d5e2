#pragma once
// OdGiBaseVectorizerImpl: the vectorizer through which drawables draw into a view. It is the
// vectorisation core's vectorizer and at once the OdGiViewport of the view it is bound to: it
// answers viewport questions from its OdGsViewImpl and records in awareFlags on which view
// properties the current drawable's geometry depends. It takes the view's eye frame and device
// projection at the start of each vectorization.

#include "geometry/values/OdGeExtents3d.h"
#include "graphics/vectorise/contextual/OdGiSectionGeometryMap.h"
#include "graphics/vectorise/conveyor/OdGiConveyorEmbranchment.h"
#include "graphics/vectorise/linetype/OdGiLinetypeRedir.h"
#include "graphics/vectorise/plotstyles/OdPsPlotStyleValues.h"
#include "graphics/vectorise/vectorizer/OdGiBaseVectorizer.h"

class OdGiOrthoClipper;
class OdGiXform;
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
  // Stores the fill plane's normal (traitsFlags bit 0x80) or clears it; the traits count as
  // changed only when the plane really changes.
  void setFillPlane(const OdGeVector3d* normal) override;
  bool fillPlane(OdGeVector3d& normal) override;
  // The linetype generation of the drawable being drawn (0 none; 1 in the fill plane; 2 in the
  // view), and what linetype settlement made of it: 1 stays only while the fill plane faces the
  // viewer in render mode 0, else it becomes 2. Reset for each drawable.
  void setLinetypeGeneration(OdUInt8 generation);
  OdUInt8 linetypeGeneration() const { return m_linetypeGeneration; }
  OdUInt8 effectiveLinetypeGeneration() const { return m_effectiveLinetypeGeneration; }
  // Infinite lines and rays go in world coordinates to outputGeometry, which clips them to
  // infiniteGeometryExtents and hands the pieces on in eye coordinates.
  void xline(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint) override;
  void ray(const OdGePoint3d& basePoint, const OdGePoint3d& throughPoint) override;
  // The eye-space box that bounds infinite geometry in the view: the field around the target;
  // in depth the enabled clip planes and, for a perspective view, the camera plane (z limits of
  // ±1e100 stand for none). A perspective view's box covers the field widened to its lower limit,
  // or to 100 camera distances behind the target without a back clip.
  OdGeExtents3d infiniteGeometryExtents() const;
  OdGiConveyorGeometry& outputGeometry() { return m_infiniteEntry.destGeometry(); }

  void beginVectorization() override;
  void endVectorization() override;
  OdUInt32 resetTraitsForDrawable(const OdGiDrawable* drawable) override;
  void affectTraits(const OdGiSubEntityTraitsValues* source,
                    OdGiSubEntityTraitsValues& traits) override;
  // With the linetype resolved by block and by layer: contents drawn ByBlock take the linetype
  // the compound is drawn with, not the compound's "ByLayer".
  void affectByBlockTraits(const OdGiSubEntityTraitsValues* source,
                           OdGiSubEntityTraitsValues& traits) override;
  // The base's, with the linetype settled where a play left it unsettled.
  const OdGiSubEntityTraitsValues& effectiveTraits() const override {
    if ((traitsChangedFlags() & kAllTraitsChanged) || (m_linetypeUnsettled && !m_linetypeBypassed))
      return settledEffectiveTraits();
    return m_effectiveTraitsData;
  }
  // While on, what is drawn reaches the device past the linetyper (a played recording): the
  // linetype is then left unsettled, and settled on the next effectiveTraits once off.
  void setLinetypeBypassed(bool bypassed) { m_linetypeBypassed = bypassed; }
  bool linetypeBypassed() const { return m_linetypeBypassed; }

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

  // The section object the drawables are drawn for (counted) and, when one is given and
  // useSharedMap, the device's shared section geometry map; otherwise the map is released.
  void setSectionGeometry(OdRxObject* sectionObject, bool useSharedMap);
  OdRxObject* sectionObject() const { return m_pSectionObject.get(); }
  OdGiSectionGeometryMap* sectionGeometryMap() const { return m_pSectionMap.get(); }

  // --- Plot styles ----------------------------------------------------------------------------
  // True while the drawing context has a plot style type other than 0 (set at the start).
  bool appliesPlotStyles() const { return (m_stateFlags & kStatePlotStyles) != 0; }
  // Fetches the plot style of the traits when its key changed (render mode 0 only) and makes the
  // applied copy: index colours resolved through the device palette (OdError_InvalidIndex beyond
  // it), white and black swapped where they equal the background.
  void applyPlotStyle(const OdGiSubEntityTraitsValues& traits);
  const OdPsPlotStyleValues& plotStyleData() const { return m_plotStyleData; }
  const OdPsPlotStyleValues& appliedPlotStyle() const { return m_appliedPlotStyle; }
  // The colour of the last settled traits as their sources gave it, before index colours were
  // resolved and plot styles applied: what a recording keeps so that its replay settles again.
  const OdCmPackedColor& unsettledColor() const { return m_unsettledColor; }

protected:
  static constexpr OdUInt32 kStatePlotStyles = 0x1000;

  // Makes the linetyper, the embranchment and the transform and clipper of infinite geometry
  // (OdError 254 while their classes are not registered) and puts them into the conveyor.
  OdGiBaseVectorizerImpl();
  // Gives the linetyper the effective linetype of the traits: continuous when the scale vanishes
  // or the linetyper is off, else the linetype resolved by block (against the source) and by
  // layer (a ByBlock source left by layer resolves by layer too). Answers the linetype resolved.
  OdDbStub* settleLinetype(const OdGiSubEntityTraitsValues* source,
                           OdGiSubEntityTraitsValues& traits);
  const OdGiSubEntityTraitsValues& settledEffectiveTraits() const;
  void addAware(OdUInt32 bits) const { m_awareFlags |= bits; }
  // Gives the transform node the view's eye frame and device projection.
  void setupViewTransforms();
  bool lacksDrawFlag2() const;
  void sendInfinite(const OdGePoint3d& point, const OdGeVector3d& direction, bool isRay);

  OdGiLinetypeRedirPtr m_linetyper;
  OdGiConveyorEmbranchmentPtr m_embranchment;
  OdGiConveyorConnector m_infiniteEntry;
  OdSmartPtr<OdGiXform> m_infiniteToEye;
  OdSmartPtr<OdGiOrthoClipper> m_infiniteClipper;
  OdRxObjectPtr m_pSectionObject;
  OdGiSectionGeometryMapPtr m_pSectionMap;
  OdGsViewImpl* m_pView = nullptr;
  OdUInt32 m_stateFlags = 0;
  mutable OdUInt32 m_awareFlags = 0;
  OdUInt32 m_traitsFlags = 0;
  OdGeVector3d m_fillPlane;
  OdUInt8 m_linetypeGeneration = 0;
  OdUInt8 m_effectiveLinetypeGeneration = 0;
  OdDbStub* m_settledLinetype = nullptr; // what the last affectTraits resolved the linetype to
  bool m_linetypeUnsettled = false;      // the last settlement was skipped while bypassed
  bool m_linetypeBypassed = false;
  OdPsPlotStyleValues m_plotStyleData;
  OdInt32 m_lastPlotStyleIndex = -1;
  OdDbStub* m_pLastPlotStyleId = nullptr;
  OdPsPlotStyleValues m_appliedPlotStyle;
  OdCmPackedColor m_unsettledColor;
  OdUInt32 m_modeWord = 0;
};
