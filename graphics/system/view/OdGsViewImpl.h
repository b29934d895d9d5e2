#pragma once
// OdGsViewImpl: the concrete base of every graphics view. It keeps where the view lies on its
// device (device rectangle, normalised sub-rectangle, axis directions, clip region, border), the
// camera with its three cached matrices, the render mode, the root drawables, the frozen layers,
// lineweight and linetype scaling and the client's view information. What needs a vectorizer
// (update, the drawing context, selection, eye extents) comes from OdGsBaseVectorizeView.
//
// A view belongs to the device that created it. The device does not count the view it made;
// when the device goes first it detaches every such view, which then answers without a device.

#include "geometry/values/OdGeExtents3d.h"
#include "graphics/system/model/OdGsBaseModelLocalIds.h"
#include "graphics/vectorise/OdGiDrawable.h"
#include "graphics/vectorise/OdGsView.h"
#include "runtime/system/OdMutex.h"

class OdGeBoundBlock3d;
class OdGsBaseModel;
class OdGsBaseModule;
class OdGsBaseVectorizeDevice;
class OdGiVisualStyle;
class OdGsProperties;
class OdGsCullingPrimitive;
class OdGsCullingVolume;
class OdGsSelectionReactor;
class OdGiPathNode;

class OdGsViewImpl : public OdGsView {
  OD_RX_DECLARE_CLASS(OdGsViewImpl);

public:
  // Bits of viewFlags.
  enum ViewFlags : OdUInt32 {
    kInvalid = 0x1,
    kRegenNeeded = 0x2,
    kBorderVisible = 0x4,
    kFrontClipOn = 0x8,
    kBackClipOn = 0x10,
    kPerspectiveOn = 0x20,
    kHidden = 0x40,
    kClearMode0 = 0x80,
    kClearMode1 = 0x100,
    kEyeToWorldValid = 0x200,
    kWorldToEyeValid = 0x400,
    kWorldToDeviceValid = 0x800,
    kSelecting = 0x2000,
    kNoSceneDepth = 0x4000,
    kCullingCoversView = 0x8000,
  };

  // One root drawable of the view.
  struct DrawableHolder {
    OdDbStub* drawableId = nullptr; // a persistent drawable
    OdGiDrawablePtr drawable;       // any other drawable (drawableId null)
    OdRxObjectPtr model;            // the model that caches the drawable, or null
    void* rootNode = nullptr;       // the drawable's cache node once known (not counted)
    OdRxObjectPtr reserved;         // the recording of a drawable drawn without a model
    OdGeExtents3d lastExtents;      // world extents when last drawn
  };
  using DrawableHolderArray = OdArray<DrawableHolder, OdObjectsAllocator<DrawableHolder>>;
  using LayerIdArray = OdArray<OdDbStub*, OdMemoryAllocator<OdDbStub*>>;

  // Remembers for one operation whether the view's device was valid, and makes it valid again at
  // the end when it was (its invalid rectangles are dropped).
  class DeviceValidityGuard {
  public:
    explicit DeviceValidityGuard(OdGsViewImpl& view);
    ~DeviceValidityGuard();
    DeviceValidityGuard(const DeviceValidityGuard&) = delete;
    DeviceValidityGuard& operator=(const DeviceValidityGuard&) = delete;

  private:
    OdGsBaseVectorizeDevice* m_pDevice;
    bool m_wasValid;
  };

  OdGsViewImpl();
  ~OdGsViewImpl() override;
  OdGsViewImpl(const OdGsViewImpl&) = delete;
  OdGsViewImpl& operator=(const OdGsViewImpl&) = delete;

  // --- Device, drawing context, lineweights ---------------------------------------------------
  // Null once the device is gone.
  virtual OdGsBaseVectorizeDevice* baseDevice() const { return m_pDevice; }
  double lineweightToDcScale() const override { return m_lineweightToDcScale; }
  void setLineweightToDcScale(double scale) override;
  void setLineweightEnum(OdInt32 count, const OdUInt8* widths) override;
  const OdArray<OdUInt8, OdMemoryAllocator<OdUInt8>>& lineweightEnum() const {
    return m_lineweightEnum;
  }
  // Replaces the table and the scale without invalidating (the border's temporary settings).
  void setLineweightsQuietly(const OdArray<OdUInt8, OdMemoryAllocator<OdUInt8>>& table,
                             double scale) {
    m_lineweightEnum = table;
    m_lineweightToDcScale = scale;
  }

  // --- Viewport, clip region, border ----------------------------------------------------------
  void setViewport(const OdGsDeviceRectDouble& screenRect) override;
  void setViewport(const OdGePoint2d& lowerLeft, const OdGePoint2d& upperRight) override;
  void getViewport(OdGsDeviceRectDouble& screenRect) const override;
  void getViewport(OdGePoint2d& lowerLeft, OdGePoint2d& upperRight) const override;
  using OdGsView::getViewport;
  using OdGsView::setViewport;
  void setViewportClipRegion(OdInt32 numContours, const OdInt32* counts,
                             const OdGePoint2d* points) override;
  void setViewportClipRegion(OdInt32 numContours, const OdInt32* counts,
                             const OdGsDevicePoint* points) override;
  void viewportClipRegion(OdGsClipCounts& counts, OdGsClipPoints& points) const override;
  void viewportClipRegion(OdGsClipCounts& counts, OdGsDeviceClipPoints& points) const override;
  void setViewportBorderProperties(OdUInt32 color, OdInt32 width) override;
  void getViewportBorderProperties(OdUInt32& color, OdInt32& width) const override;
  void setViewportBorderVisibility(bool visible) override;
  bool isViewportBorderVisible() const override { return (m_viewFlags & kBorderVisible) != 0; }
  // The device calls it when it is resized.
  void setDeviceAxesInverted(bool xInverted, bool yInverted);
  bool isDeviceXInverted() const { return m_deviceXInverted; }
  bool isDeviceYInverted() const { return m_deviceYInverted; }

  // --- Camera and clips -----------------------------------------------------------------------
  void setView(const OdGePoint3d& position, const OdGePoint3d& target, const OdGeVector3d& upVector,
               double fieldWidth, double fieldHeight, Projection projection = kParallel) override;
  OdGePoint3d position() const override { return m_position; }
  OdGePoint3d target() const override { return m_target; }
  OdGeVector3d upVector() const override { return m_upVector; }
  double lensLength() const override { return m_lensLength; }
  void setLensLength(double lensLength) override;
  bool isPerspective() const override { return (m_viewFlags & kPerspectiveOn) != 0; }
  double fieldWidth() const override;
  double fieldHeight() const override;
  // From the target towards the position, unit length.
  const OdGeVector3d& eyeVector() const { return m_eyeVector; }
  // upVector × eyeVector.
  const OdGeVector3d& xVector() const { return m_xVector; }
  double storedFieldWidth() const { return m_fieldWidth; }
  double storedFieldHeight() const { return m_fieldHeight; }
  void setEnableFrontClip(bool enable) override;
  bool isFrontClipped() const override { return (m_viewFlags & kFrontClipOn) != 0; }
  void setFrontClip(double distance) override;
  double frontClip() const override { return m_frontClip; }
  void setEnableBackClip(bool enable) override;
  bool isBackClipped() const override { return (m_viewFlags & kBackClipOn) != 0; }
  void setBackClip(double distance) override;
  double backClip() const override { return m_backClip; }

  // --- Matrices -------------------------------------------------------------------------------
  OdGeMatrix3d worldToEyeMatrix() const override;
  // Grows whenever the world-to-eye matrix is made again after a change of the view (the matrix
  // is made first when due): what was worked out from it still holds while the stamp stays.
  OdUInt64 worldToEyeStamp() const;
  OdGeMatrix3d projectionMatrix() const override;
  OdGeMatrix3d screenMatrix() const override;
  OdGeMatrix3d worldToDeviceMatrix() const override;
  OdGeMatrix3d objectToDeviceMatrix() const override { return worldToDeviceMatrix(); }
  OdGeMatrix3d eyeToWorldMatrix() const;
  OdGeMatrix3d eyeToScreenMatrix() const { return screenMatrix() * projectionMatrix(); }
  OdGeMatrix3d perspectiveMatrix() const;
  // lensLength ÷ 42 × √(X² + Y²) with the field extents along the device axes.
  double focalLength() const;
  bool doPerspective(OdGePoint3d& point) const;
  bool doInversePerspective(OdGePoint3d& point) const;
  // The field corners around the target, in eye coordinates.
  void viewportEyeCorners(OdGePoint2d& lowerLeft, OdGePoint2d& upperRight) const;
  void getPixelDensity(const OdGePoint3d& point, OdGePoint2d& density,
                       bool usePerspective = false) const override;
  // The rotation of the device against the view: 0, 90, 180 or 270.
  OdInt32 deviceRotation() const;
  double viewportAspect() const;
  // Front and back depth of the view extents in eye coordinates; false without extents.
  virtual bool sceneDepth(double& front, double& back) const;
  // The depth range a device can hold; false here.
  virtual bool depthRange(double& minDepth, double& maxDepth) const;
  void setViewExtents(const OdGeExtents3d& extents, bool merge);
  void getViewExtents(OdGeExtents3d& extents) const;

  // --- Rectangles on the device ---------------------------------------------------------------
  void viewportScreenCorners(OdGePoint2d& lowerLeft, OdGePoint2d& upperRight) const;
  OdGsDeviceRect viewportDcRect() const;
  void viewportDcCorners(OdGsDevicePoint& lowerLeft, OdGsDevicePoint& upperRight) const;
  bool isOnDevice() const;

  // --- Mode, drawables, validity --------------------------------------------------------------
  void setMode(OdInt32 mode) override;
  OdInt32 mode() const override { return m_renderMode; }
  // 3 for hidden lines, 4 for the shaded modes, 7 for bounding boxes, else 2.
  OdInt32 regenerationKind() const { return m_regenKind; }
  bool add(OdGiDrawable* drawable, OdGsModel* model) override;
  bool erase(OdGiDrawable* drawable) override;
  void eraseAll() override;
  void invalidate() override;
  void invalidate(const OdGsDeviceRect& screenRect) override;
  bool isValid() const override;
  // Invalidates the device area of the extents, widened by the lineweight.
  void invalidateExtents(const OdGeExtents3d& extents, OdInt32 lineweight);
  // The device's invalid rectangles clipped to the view, empty ones dropped.
  OdArray<OdGsDeviceRect, OdMemoryAllocator<OdGsDeviceRect>> invalidRects() const;
  OdGiDrawablePtr openRootDrawable(const DrawableHolder& holder) const;
  // While the view is valid, redraws the region of the root record of the path when its node
  // knows its extents.
  void invalidateDrawable(const OdGiPathNode& path);
  // The cache node of a record with a model; null here until models come.
  void* rootNode(DrawableHolder& holder);
  DrawableHolderArray& drawables() { return m_drawables; }
  const DrawableHolderArray& drawables() const { return m_drawables; }
  OdInt32 cachedDrawablesCount() const { return m_cachedDrawables; }
  OdUInt32 viewFlags() const { return m_viewFlags; }
  void setViewFlags(OdUInt32 mask, bool set);

  // --- Visibility and layers ------------------------------------------------------------------
  void hide() override { m_viewFlags |= kHidden; }
  void show() override { m_viewFlags &= ~OdUInt32(kHidden); }
  bool isVisible() override { return (m_viewFlags & kHidden) == 0; }
  void freezeLayer(OdDbStub* layerId) override;
  void thawLayer(OdDbStub* layerId) override;
  void clearFrozenLayers() override;
  bool isLayerVisible(OdDbStub* layerId) const;
  const LayerIdArray& frozenLayers() const { return m_frozenLayers; }
  void invalidateCachedGeometry() override;

  // --- Navigation and cloning -----------------------------------------------------------------
  void dolly(const OdGeVector3d& vector) override;
  void dolly(double x, double y, double z) override;
  void roll(double angle) override;
  void orbit(double x, double y) override;
  void zoom(double factor) override;
  void pan(double x, double y) override;
  OdGsViewPtr cloneView(bool cloneViewParameters = true, bool cloneGeometry = false) override;
  void viewParameters(OdGsView* otherView) const override;

  // --- Linetypes, client information, pixels --------------------------------------------------
  void setLinetypeScaleMultiplier(double multiplier) override;
  double linetypeScaleMultiplier() const override { return m_linetypeScaleMultiplier; }
  void setAlternateLinetypeScaleMultiplier(double multiplier) override;
  double alternateLinetypeScaleMultiplier() const override {
    return m_alternateLinetypeScaleMultiplier;
  }
  void clientViewInfo(OdGsClientViewInfo& info) const override;
  const OdGsClientViewInfo& clientInfo() const { return m_clientInfo; }
  OdGsClientViewInfo& clientInfo() { return m_clientInfo; }
  void setClearMode(OdInt32 mode) override;
  // 0, 1 or 2.
  OdInt32 clearMode() const;
  bool pointInView(const OdGePoint2d& screenPoint) const override;
  // In hundredths of a millimetre; OdError 28 for an index beyond the lineweight table.
  OdInt32 lineweightToPixels(OdInt32 lineweight) const;
  double linetypeGenerationCriteria() const;

  // --- Properties, background and visual style -----------------------------------------------
  // With background (visual-style) properties, they update from the opened object alone.
  void setBackground(OdDbStub* backgroundId) override;
  // The id the background (visual-style) properties hold, or null.
  OdDbStub* background() const override;
  void setVisualStyle(OdDbStub* visualStyleId) override;
  OdDbStub* visualStyle() const override;
  // Hands the style to the visual-style properties (OdError 63 when they are of another class);
  // nothing without them.
  virtual void setVisualStyle(const OdGiVisualStyle& visualStyle);
  // Copies the properties' style into the argument; false without visual-style properties or
  // style.
  virtual bool visualStyle(OdGiVisualStyle& visualStyle) const;
  // The properties of the kind (2 background, 4 visual style ...), or null.
  OdSmartPtr<OdGsProperties> viewProperties(OdInt32 kind) const;
  // Makes the viewport properties when missing (OdError 254 unregistered, 63 another class) and
  // updates them from the client's viewport object for the kinds; whether the view has them.
  bool updateProperties(OdUInt32 kinds);
  // The root of the view's properties, or null.
  OdGsProperties* viewportProperties() const;
  // Replaces the view's legacy lights and invalidates the view.
  void setLegacyLights(OdRxIterator* lights) override;
  const OdArray<OdRxObjectPtr>& legacyLights() const { return m_legacyLights; }

  // --- Selection -----------------------------------------------------------------------------
  // Points in device units; the selecting bit is set while selectImpl runs.
  virtual void select(const OdGsDevicePoint* points, OdInt32 count, OdGsSelectionReactor* reactor,
                      OdInt32 mode);
  virtual void selectImpl(const OdGePoint2d* points, OdInt32 count, OdGsSelectionReactor* reactor,
                          OdInt32 mode) = 0;

  // --- Culling volume ------------------------------------------------------------------------
  bool hasCullingVolume() const { return m_cullingVolume != nullptr; }
  // The volume (null without one).
  OdGsCullingVolume* cullingVolume() const;
  // Without a volume: true, 2 (inside) and nothing.
  bool cullingVolumeQuickTest(const OdGsCullingPrimitive& primitive) const;
  OdInt32 cullingVolumeTest(const OdGsCullingPrimitive& primitive) const;
  void transformCullingVolume(const OdGeMatrix3d& matrix);
  // OdError 3.
  virtual void viewOperationE();

  // --- Set-up, identity, deviations -----------------------------------------------------------
  // Binds the view to its device and takes its identifier. The layer flag is not used here.
  virtual void init(OdGsBaseVectorizeDevice* device, const OdGsClientViewInfo* clientInfo = nullptr,
                    bool perViewLayers = false);
  OdUInt32 viewId() const { return m_viewId; }
  virtual bool isSameView(const OdGsViewImpl* other) const;
  // The view's local id in the model (cached for the last model asked); without a model the
  // view's identifier.
  OdUInt32 localViewId(OdGsBaseModel* model);
  // A local-id table that gave the view an id; the view gives it back when it goes.
  void addLocalIdOwner(OdGsBaseModelLocalIds* table);
  // With recompute the computed deviation, else the cached one of updateDeviations.
  virtual double deviation(OdInt32 kind, const OdGePoint3d& point, bool recompute) const;
  double computeDeviation(OdInt32 kind, const OdGePoint3d& point) const;
  void updateDeviations();
  virtual void updateModelViewProps();
  virtual void setModelsValid();
  // The models that cache drawables of the view, each once.
  void cachingModels(OdArray<OdGsBaseModel*, OdMemoryAllocator<OdGsBaseModel*>>& models) const;
  virtual void updateFrozenLayers();
  // Rebuilds the culling volume (device flag 0x2000) after a change of camera or viewport.
  virtual void updateViewProps();
  // A parallel layout viewport takes the helper view's volume carried into its own space; true
  // when the helper's volume decided (a degenerate rectangle keeps the volume the view had).
  bool takeHelperCullingVolume();
  // The module that tracks the view; told when the view is destroyed.
  void setModule(OdGsBaseModule* module);
  OdGsBaseModule* module() const { return m_pModule.get(); }
  // The device is going: forget it.
  void detachFromDevice() { m_pDevice = nullptr; }
  // The drawing context's indirect entity accessor, or null.
  OdRxObject* drawableFilter() const { return m_drawableFilter.get(); }

protected:
  // Hooks of the vectorize view.
  virtual bool eyeExtents(OdGeBoundBlock3d& extents) = 0;
  virtual void clearLinetypeCache() = 0;

  // The camera changed: caches dropped, view props updated, view invalidated.
  void onCameraChanged();
  void dropCaches(OdUInt32 bits) { m_viewFlags &= ~bits; }
  // X and Y of the projection (field extents along the device axes), unclamped.
  void fieldExtents(double& x, double& y) const;
  // Orbit (about the target) or pan (about the camera) by the angles about the x and up vectors.
  void turnCamera(double x, double y, bool aboutTarget);

  OdGsBaseVectorizeDevice* m_pDevice = nullptr;
  OdRxObjectPtr m_drawableFilter;

private:
  friend class OdGsBaseVectorizeDevice;
  friend class OdGsBaseModel; // clears the linetype caches of its views
  void returnIdentifier();
  // The place of the record's render type in the device's drawing order.
  OdInt32 renderPlace(const DrawableHolder& holder) const;
  // The model that caches the record's drawable, or null.
  static OdGsBaseModel* modelOf(const DrawableHolder& holder);

  OdSmartPtr<OdGsBaseModule> m_pModule;
  // The last model asked for the view's local id, and that id.
  const OdGsBaseModel* m_pIdCacheModel = nullptr;
  OdUInt32 m_nIdCacheId = 0;
  OdArray<OdSmartPtr<OdGsBaseModelLocalIds>> m_localIdOwners;
  LayerIdArray m_appliedFrozenLayers;
  OdUInt32 m_viewFlags = kInvalid;
  OdUInt32 m_borderColor = 0;
  OdInt32 m_borderWeight = 0;
  double m_frontClip = 1.0;
  double m_backClip = 0.0;
  bool m_deviceXInverted = false;
  bool m_deviceYInverted = true;
  OdGePoint2d m_dcLowerLeft{0.0, 0.0};
  OdGePoint2d m_dcUpperRight{1.0, 1.0};
  OdGePoint2d m_normLowerLeft{0.0, 0.0};
  OdGePoint2d m_normUpperRight{1.0, 1.0};
  double m_fieldWidth = 1.0;
  double m_fieldHeight = 1.0;
  double m_lensLength = 50.0;
  double m_eyeDistance = 1.0;
  OdGePoint3d m_position{0.0, 0.0, -1.0};
  OdGePoint3d m_target{0.0, 0.0, 0.0};
  OdGeVector3d m_upVector{0.0, 1.0, 0.0};
  OdGeVector3d m_eyeVector{0.0, 0.0, 1.0};
  OdGeVector3d m_xVector{1.0, 0.0, 0.0};
  mutable OdGeMatrix3d m_worldToDevice;
  mutable OdGeMatrix3d m_eyeToWorld;
  mutable OdGeMatrix3d m_worldToEye;
  mutable OdUInt64 m_worldToEyeStamp = 0;
  OdGsClipCounts m_clipCounts;
  OdGsClipPoints m_clipPoints;
  double m_linetypeScaleMultiplier = 1.0;
  double m_alternateLinetypeScaleMultiplier = 1.0;
  double m_lineweightToDcScale = 1.0;
  OdArray<OdUInt8, OdMemoryAllocator<OdUInt8>> m_lineweightEnum;
  double m_deviations[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
  OdInt32 m_cachedDrawables = 0;
  OdGeExtents3d m_viewExtents;
  mutable OdMutexAux m_extentsLock;
  OdGsClientViewInfo m_clientInfo;
  OdUInt32 m_viewId = 0;
  OdInt32 m_regenKind = 2;
  OdInt32 m_renderMode = 0;
  DrawableHolderArray m_drawables;
  LayerIdArray m_frozenLayers;
  OdRxObjectPtr m_properties;
  OdArray<OdRxObjectPtr> m_legacyLights;
  OdRxObjectPtr m_cullingVolume;
};

using OdGsViewImplPtr = OdSmartPtr<OdGsViewImpl>;
