#pragma once
// OdGsBaseVectorizeDevice: the base of every display device. It owns the views in drawing order,
// the output rectangle, the background colour and logical palette, the drawing context handed to
// the views and the invalid rectangles of a partial redraw, and runs the update: a geometry pass
// that regenerates the invalid visible views, then a screen pass that draws them.

#include "graphics/system/OdGsDevice.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGsView.h"
#include "graphics/vectorise/contextual/OdGiSectionGeometryMap.h"
#include "runtime/containers/OdArray.h"
#include "runtime/system/OdMutex.h"

#include <atomic>
#include <memory>

class OdGiTransientManager;
class OdGsBaseModule;
class OdGsMtServices;
class OdGsViewImpl;
class OdGsViewPartExtents;
class OdGsModel;

class OdGsBaseVectorizeDevice : public OdGsDevice {
  OD_RX_DECLARE_CLASS(OdGsBaseVectorizeDevice);

public:
  // Bits of the flags word.
  enum Flags : OdUInt32 {
    kInvalid = 0x1,
    kSortRenderTypes = 0x2,
    kModelFlag3 = 0x8,  // device options that decide model compatibility (0x8 to 0x40)
    kModelFlag4 = 0x10, // also keeps the vectorizers from marking highlighted geometry
    kModelFlag5 = 0x20,
    kModelFlag6 = 0x40,
    kDisplayDevice = 0x100,
    kParallelDisplay = 0x400,
    kMultipleViews = 0x800,
    kLinetypeScaleMultiplier = 0x1000,
    kCullingVolumes = 0x2000,
  };
  // Bits of the options word.
  enum Options : OdUInt32 {
    kMtRegen = 0x1,
    kMtDisplay = 0x2,
    kMtBoundedThreads = 0x4,
    kTimedUpdate = 0x10,
  };
  using RectArray = OdArray<OdGsDeviceRect, OdMemoryAllocator<OdGsDeviceRect>>;
  // Draws groups of views at once on pool threads (graphics/system/mt/OdGsParallelDisplay.h).
  class ParallelDisplay;
  using PaletteArray = OdArray<OdUInt32, OdMemoryAllocator<OdUInt32>>;

  OdGsBaseVectorizeDevice();
  ~OdGsBaseVectorizeDevice() override;
  OdGsBaseVectorizeDevice(const OdGsBaseVectorizeDevice&) = delete;
  OdGsBaseVectorizeDevice& operator=(const OdGsBaseVectorizeDevice&) = delete;

  OdSmartPtr<OdRxDictionary> properties() override;
  OdGiContext* userGiContext() const override { return m_pContext.get(); }
  // Passes the context to every view, then stores it (null stores the default context).
  void setUserGiContext(OdGiContext* context) override;
  void invalidate(const OdGsDeviceRect& screenRect) override;
  void invalidate() override;
  // True when no visible view is invalid.
  virtual bool isValid() const;
  void update(OdGsDeviceRect* updatedRect = nullptr) override;
  void onSize(const OdGsDeviceRect& outputRect) override;
  using OdGsDevice::onSize;
  virtual void paletteHookA() {}
  virtual void paletteHookB() {}
  virtual void deviceHookC(OdInt32, OdInt32, OdInt32) {}
  // A view of the module, bound to this device and not added to it.
  OdGsViewPtr createView(const OdGsClientViewInfo* clientInfo = nullptr,
                         bool perViewLayers = false) override;
  void addView(OdGsView* view) override;
  // A new base model, not bound to the device.
  OdSmartPtr<OdRxObject> createModel() override;
  bool isModelCompatible(OdGsModel* model) const override;
  void insertView(OdInt32 index, OdGsView* view) override;
  bool eraseView(OdInt32 index) override;
  bool eraseView(OdGsView* view) override;
  void eraseAllViews() override;
  OdInt32 numViews() const override { return static_cast<OdInt32>(m_views.length()); }
  OdGsView* viewAt(OdInt32 viewIndex) override;
  // Always true; invalidates when the colour changes.
  virtual bool setBackgroundColor(OdUInt32 color);
  virtual OdUInt32 getBackgroundColor() const { return m_backgroundColor; }
  virtual void setLogicalPalette(const OdUInt32* colors, OdInt32 count);
  const PaletteArray& logicalPalette() const { return m_palette; }
  // OdError 3.
  virtual void deviceOperationA();
  virtual bool supportPartialUpdate() const { return false; }
  virtual void updateGeometry();
  virtual void updateScreen();
  // The place of a render type in the drawing order.
  virtual OdInt32 mapValue(OdInt32 renderType) const { return renderType; }
  // The render type of drawables without a model.
  virtual OdInt32 queryZeroA() const { return 0; }
  virtual OdInt32 queryZeroB(OdInt32) const { return 0; }
  virtual bool queryFalseC() const { return false; }

  // Output size in pixels; OdError 308 beyond 32 bits.
  OdInt32 width() const;
  OdInt32 height() const;
  const OdGsDeviceRect& outputRect() const { return m_outputRect; }
  // Draws the view (when draw) and leaves its invalid bits at the answer of regenAbort.
  void displayView(OdGsViewImpl* view, bool draw);
  // The first view that is the layout's helper view, or null.
  OdGsViewImpl* findHelperView() const;
  bool setValidState(bool valid);
  // The section geometry map the views of one pass share: made on first request through the
  // drawing context's indirect entity accessor and kept until the pass ends. Null while fewer
  // than two views are processed in one pass or no accessor offers one.
  OdGiSectionGeometryMapPtr sharedSectionMap();

  OdUInt32 flags() const { return m_flags; }
  void setFlags(OdUInt32 mask, bool set);
  OdUInt32 options() const { return m_options; }
  void setOptions(OdUInt32 mask, bool set);
  OdInt32 invalidMarker() const { return m_invalidMarker; }
  const RectArray& invalidRects() const { return m_invalidRects; }
  // Total, geometry and screen milliseconds of the last timed update, and a fourth value.
  const double* timing() const { return m_timing; }
  // Adds milliseconds of container regeneration to the fourth value.
  void addContainerTiming(double milliseconds) { m_timing[3] += milliseconds; }
  OdInt32 threadCount(OdInt32 which) const { return m_threadCounts[which & 1]; }
  void setThreadCount(OdInt32 which, OdInt32 count) { m_threadCounts[which & 1] = count; }
  // The host's thread pool as the device uses it; null while it asks for no multithreaded work
  // or the host offers no pool. Made by update.
  OdGsMtServices* mtServices() const;
  std::atomic<OdInt32>& threadSlotCounter() { return m_threadSlotCounter; }
  OdGsBaseModule* module() const { return m_pModule.get(); }
  // The transient manager made with the device, or the one a client set in its place.
  OdGiTransientManager* transientManager() const;
  void setTransientManager(OdGiTransientManager* manager);
  // Binds the module that created the device (counted).
  void setModule(OdGsBaseModule* module);

  // The view's part first: while on, a view's update of its root container updates only the
  // entities whose extents meet the view (and those it cannot measure) and leaves the container
  // out of date for the others, which the next update draws once the device is invalidated.
  // Turning it on restarts the count of the entities left out.
  void setViewPartFirst(bool on);
  bool viewPartFirst() const { return m_viewPartFirst; }
  OdUInt32 viewPartLeftOut() const { return m_nViewPartLeftOut; }
  void addViewPartLeftOut(OdUInt32 count) { m_nViewPartLeftOut += count; }
  // The extents the passes of a view's part measured of the entities they left out, which a pass
  // of another view's part takes instead of measuring again; null while none are kept. Dropped
  // once a pass leaves the root container valid, or by the caller.
  OdGsViewPartExtents* viewPartExtents() const { return m_pViewPartExtents.get(); }
  OdGsViewPartExtents& keptViewPartExtents();
  void dropViewPartExtents();
  // A pass of a view's part stays on the calling thread while at most this many of the kept
  // extents meet the view (4000 by default).
  OdUInt32 viewPartOneThreadLimit() const { return m_nViewPartOneThreadLimit; }
  void setViewPartOneThreadLimit(OdUInt32 count) { m_nViewPartOneThreadLimit = count; }

  // View identifiers: the next one to issue and the free list.
  OdUInt32 takeViewId();
  void giveBackViewId(OdUInt32 viewId);
  bool isLiveViewId(OdUInt32 viewId) const;
  // Views made by createView register here so that the device can detach them when it goes.
  void registerCreatedView(OdGsViewImpl* view);
  void unregisterCreatedView(OdGsViewImpl* view);

protected:
  // The step after a view joins the list.
  void onViewAdded(OdGsViewImpl* view);
  void addInvalidRect(OdGsDeviceRect rect);
  void dropSharedSectionMap();
  bool regenAborted() const;

private:
  OdSmartPtr<OdGsBaseModule> m_pModule;
  OdArray<OdGsViewPtr, OdObjectsAllocator<OdGsViewPtr>> m_views;
  PaletteArray m_palette;
  OdUInt32 m_backgroundColor = 0;
  OdGsDeviceRect m_outputRect;
  OdGiContextPtr m_pContext;
  OdGiSectionGeometryMapPtr m_pSectionMap;
  OdSmartPtr<OdGiTransientManager> m_pTransientManager;
  OdSmartPtr<OdGsMtServices> m_pMtServices;
  OdUInt32 m_flags = kInvalid;
  RectArray m_invalidRects;
  OdInt32 m_invalidMarker = -1;
  OdUInt32 m_options = 0;
  double m_timing[4] = {0.0, 0.0, 0.0, 0.0};
  OdInt32 m_threadCounts[2] = {1, 1};
  std::atomic<OdInt32> m_threadSlotCounter{0};
  OdMutexAux m_lock;
  OdUInt32 m_nextViewId = 0;
  OdArray<OdUInt32, OdMemoryAllocator<OdUInt32>> m_freeViewIds;
  OdArray<OdGsViewImpl*, OdMemoryAllocator<OdGsViewImpl*>> m_createdViews;
  bool m_viewPartFirst = false;
  OdUInt32 m_nViewPartLeftOut = 0;
  std::unique_ptr<OdGsViewPartExtents> m_pViewPartExtents;
  OdUInt32 m_nViewPartOneThreadLimit = 4000;
};

using OdGsBaseVectorizeDevicePtr = OdSmartPtr<OdGsBaseVectorizeDevice>;
