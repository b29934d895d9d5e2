#pragma once
// A view of a graphics device: one area of the device's output that shows the drawing through a
// camera. The vectoriser reads it; the graphics system implements it (OdGsViewImpl).

#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "graphics/vectorise/OdGsDeviceRect.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/RxObject.h"

class OdDbStub;
class OdGiContext;
class OdGiDrawable;
class OdGsModel;
class OdRxIterator;

// What the host tells a view about itself.
struct OdGsClientViewInfo {
  // Bits of viewportFlags.
  enum : OdUInt32 {
    kDependentViewport = 1, // a viewport inside a paper layout
    kHelperView = 2,        // the layout's helper (overall) view
    kSharesHelperCache = 4, // shares the helper view's cache; not invalidated by rectangle
    kSetViewportId = 8,     // viewportId is the view's identifier
  };

  OdInt32 viewportId = -1;
  OdInt32 acadWindowId = -1;
  OdDbStub* viewportObjectId = nullptr;
  // The view's contextual colours; may be null.
  OdRxObjectPtr contextualColors;
  OdUInt32 viewportFlags = 0;

  OdGsClientViewInfo() = default;
  OdGsClientViewInfo(const OdGsClientViewInfo& other) = default;
  // Copies the plain fields; the colours object changes hands with its references counted.
  OdGsClientViewInfo& operator=(const OdGsClientViewInfo& other);
};

using OdGsClipCounts = OdArray<OdInt32, OdMemoryAllocator<OdInt32>>;
using OdGsClipPoints = OdArray<OdGePoint2d, OdMemoryAllocator<OdGePoint2d>>;
using OdGsDeviceClipPoints = OdArray<OdGsDevicePoint, OdMemoryAllocator<OdGsDevicePoint>>;

class OdGsView : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGsView);

public:
  enum Projection : OdInt32 { kParallel = 0, kPerspective = 1 };
  // Render modes.
  enum RenderMode : OdInt32 {
    kBoundingBox = -1,
    k2DOptimized = 0,
    kWireframe = 1,
    kHiddenLine = 2,
    kFlatShaded = 3,
    kGouraudShaded = 4,
    kFlatShadedWithWireframe = 5,
    kGouraudShadedWithWireframe = 6,
  };

  virtual OdGiContext* userGiContext() const = 0;
  virtual void setUserGiContext(OdGiContext* context) = 0;
  // Pixels per hundredth of a millimetre of lineweight.
  virtual double lineweightToDcScale() const = 0;
  virtual void setLineweightToDcScale(double scale) = 0;
  // Pixel widths of the standard lineweights by index; replaces the scale while not empty.
  virtual void setLineweightEnum(OdInt32 count, const OdUInt8* widths) = 0;

  // Places the view on the device. Either axis may run backwards.
  virtual void setViewport(const OdGsDeviceRectDouble& screenRect) = 0;
  // Converts the coordinates to doubles and calls the form above.
  virtual void setViewport(const OdGsDeviceRect& screenRect);
  // The part of the device rectangle the view covers, 0 to 1 on each axis.
  virtual void setViewport(const OdGePoint2d& lowerLeft, const OdGePoint2d& upperRight) = 0;
  virtual void getViewport(OdGsDeviceRectDouble& screenRect) const = 0;
  // The rectangle of doubles, each coordinate rounded with odrxRoundRect.
  virtual void getViewport(OdGsDeviceRect& screenRect) const;
  virtual void getViewport(OdGePoint2d& lowerLeft, OdGePoint2d& upperRight) const = 0;

  // Polygons in device units, `counts` points each, one after the other.
  virtual void setViewportClipRegion(OdInt32 numContours, const OdInt32* counts,
                                     const OdGePoint2d* points) = 0;
  virtual void setViewportClipRegion(OdInt32 numContours, const OdInt32* counts,
                                     const OdGsDevicePoint* points) = 0;
  virtual void viewportClipRegion(OdGsClipCounts& counts, OdGsClipPoints& points) const = 0;
  virtual void viewportClipRegion(OdGsClipCounts& counts, OdGsDeviceClipPoints& points) const = 0;
  // The colour is a 0x00BBGGRR word.
  virtual void setViewportBorderProperties(OdUInt32 color, OdInt32 width) = 0;
  virtual void getViewportBorderProperties(OdUInt32& color, OdInt32& width) const = 0;
  virtual void setViewportBorderVisibility(bool visible) = 0;
  virtual bool isViewportBorderVisible() const = 0;

  virtual void setView(const OdGePoint3d& position, const OdGePoint3d& target,
                       const OdGeVector3d& upVector, double fieldWidth, double fieldHeight,
                       Projection projection = kParallel) = 0;
  virtual OdGePoint3d position() const = 0;
  virtual OdGePoint3d target() const = 0;
  virtual OdGeVector3d upVector() const = 0;
  virtual double lensLength() const = 0;
  virtual void setLensLength(double lensLength) = 0;
  virtual bool isPerspective() const = 0;
  // The field enlarged to the viewport's aspect.
  virtual double fieldWidth() const = 0;
  virtual double fieldHeight() const = 0;

  virtual void setEnableFrontClip(bool enable) = 0;
  virtual bool isFrontClipped() const = 0;
  virtual void setFrontClip(double distance) = 0;
  virtual double frontClip() const = 0;
  virtual void setEnableBackClip(bool enable) = 0;
  virtual bool isBackClipped() const = 0;
  virtual void setBackClip(double distance) = 0;
  virtual double backClip() const = 0;

  virtual OdGeMatrix3d worldToEyeMatrix() const = 0;
  virtual OdGeMatrix3d projectionMatrix() const = 0;
  virtual OdGeMatrix3d screenMatrix() const = 0;
  virtual OdGeMatrix3d worldToDeviceMatrix() const = 0;
  virtual OdGeMatrix3d objectToDeviceMatrix() const = 0;

  virtual void setMode(OdInt32 mode) = 0;
  // -1 bounding boxes, 0 2D wireframe (the default), 1 3D wireframe, 2 hidden lines, 3 to 6 the
  // shaded modes.
  virtual OdInt32 mode() const = 0;
  // A root drawable, cached by the model when one is given. OdError 20 for a null drawable.
  virtual bool add(OdGiDrawable* drawable, OdGsModel* model) = 0;
  // The last record of the drawable; false when there is none.
  virtual bool erase(OdGiDrawable* drawable) = 0;
  virtual void eraseAll() = 0;
  virtual void invalidate() = 0;
  virtual void invalidate(const OdGsDeviceRect& screenRect) = 0;
  virtual bool isValid() const = 0;
  virtual void update() = 0;

  virtual void hide() = 0;
  virtual void show() = 0;
  virtual bool isVisible() = 0;
  virtual void freezeLayer(OdDbStub* layerId) = 0;
  virtual void thawLayer(OdDbStub* layerId) = 0;
  virtual void clearFrozenLayers() = 0;
  virtual void invalidateCachedGeometry() = 0;

  virtual void dolly(const OdGeVector3d& vector) = 0;
  virtual void dolly(double x, double y, double z) = 0;
  virtual void roll(double angle) = 0;
  virtual void orbit(double x, double y) = 0;
  virtual void zoom(double factor) = 0;
  virtual void pan(double x, double y) = 0;
  // A new view of the same device, null without a device.
  virtual OdSmartPtr<OdGsView> cloneView(bool cloneViewParameters = true,
                                         bool cloneGeometry = false) = 0;
  // Copies this view's settings into the other view.
  virtual void viewParameters(OdGsView* otherView) const = 0;

  virtual void setLinetypeScaleMultiplier(double multiplier) = 0;
  virtual double linetypeScaleMultiplier() const = 0;
  virtual void setAlternateLinetypeScaleMultiplier(double multiplier) = 0;
  virtual double alternateLinetypeScaleMultiplier() const = 0;
  virtual void clientViewInfo(OdGsClientViewInfo& info) const = 0;
  // 0, 1 or 2 (the default).
  virtual void setClearMode(OdInt32 mode) = 0;
  virtual bool pointInView(const OdGePoint2d& screenPoint) const = 0;
  virtual void getPixelDensity(const OdGePoint3d& point, OdGePoint2d& density,
                               bool usePerspective = false) const = 0;
  virtual void setBackground(OdDbStub* backgroundId) = 0;
  virtual OdDbStub* background() const = 0;
  virtual void setVisualStyle(OdDbStub* visualStyleId) = 0;
  virtual OdDbStub* visualStyle() const = 0;
  // The drawing's legacy lights: the objects from the iterator's position to its end replace the
  // view's; null for none.
  virtual void setLegacyLights(OdRxIterator* lights) = 0;
};

using OdGsViewPtr = OdSmartPtr<OdGsView>;
