/*
 * Serves as both the taker that collects a layer's traits and the viewport the layer queries while
 * drawing, so one object can be handed to viewportDraw and then compared as a traits record. It is
 * made for one view and lives on the caller's stack, which is why its reference counting does
 * nothing.
 */
#pragma once
// A layer traits taker bound to a view instead of a vectorizer: a layer's viewport draw run on
// it reports the traits the layer has in that view. The model compares a layer's per-viewport
// records with it when the layer changed.

#include "graphics/vectorise/traits/OdGiLayerTraitsTaker.h"

class OdGsViewImpl;

class OdGiLayerTraitsTakerView : public OdGiLayerTraitsTaker, public OdGiViewport {
public:
  explicit OdGiLayerTraitsTakerView(const OdGsViewImpl& view) : m_view(view) {}

  // Smart pointers may be taken to this object, but they never delete it: both calls are empty and
  // the count stays 1. Its owner must keep it alive while such pointers are in use.
  void addReference() override {}
  void releaseReference() override {}
  OdInt32 getReferenceCount() const override { return 1; }
  OdRxObjectPtr queryProtocol(const OdRxClass* protocolClass) const override;
  // Names the taker's class as the runtime class; the viewport side is reached through
  // queryProtocol.
  OdRxClass* getRxClass() const override { return OdGiLayerTraitsTaker::getRxClass(); }

  OdGiRegenType regenType() const override;
  bool regenAbort() const override;
  double deviation(OdInt32 deviationKind, const OdGePoint3d& point) const override;
  OdUInt32 numberOfIsolines() const override;
  OdGiContext* context() const override;
  const OdGiViewport& viewport() const override { return *this; }
  OdDbStub* viewportObjectId() const override;
  bool isValidId(OdDbStub* id) const override;
  OdUInt32 viewportDrawQueryA() const override { return 0; }

  // No model transform is applied here, so model and world coordinates coincide.
  OdGeMatrix3d getModelToEyeTransform() const override { return getWorldToEyeTransform(); }
  OdGeMatrix3d getEyeToModelTransform() const override { return getEyeToWorldTransform(); }
  OdGeMatrix3d getWorldToEyeTransform() const override;
  OdGeMatrix3d getEyeToWorldTransform() const override;
  bool isPerspective() const override;
  bool doPerspective(OdGePoint3d& point) const override;
  bool doInversePerspective(OdGePoint3d& point) const override;
  void getPixelDensity(const OdGePoint3d& point, OdGePoint2d& density) const override;
  OdGePoint3d getCameraLocation() const override;
  OdGePoint3d getCameraTarget() const override;
  OdGeVector3d getCameraUpVector() const override;
  OdUInt32 viewportId() const override;
  OdInt32 acadWindowId() const override;
  void getViewportDcCorners(OdGePoint2d& lowerLeft, OdGePoint2d& upperRight) const override;
  bool getFrontAndBackClipValues(bool& clipFront, bool& clipBack, double& front,
                                 double& back) const override;
  double linetypeScaleMultiplier() const override;
  double linetypeGenerationCriteria() const override;
  bool layerVisible(OdDbStub* layerId) const override;

private:
  // Held by reference and not owned: the view must outlive the taker.
  const OdGsViewImpl& m_view;
};
