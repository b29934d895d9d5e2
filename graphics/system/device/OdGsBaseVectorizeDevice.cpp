/*
 * Keeps an ordered list of views over one output rectangle, records which parts of the screen are
 * out of date, and brings them up to date in update(). With partial update the work has two
 * passes, geometry for all invalid views and then the screen; otherwise each view updates itself
 * in turn. The kInvalid flag stands for the whole output and makes single rectangles needless, so
 * it and the rectangle list are kept in step. An abort by the context leaves the invalid state in
 * place, so that a later update takes the work up again.
 */
#include "graphics/system/device/OdGsBaseVectorizeDevice.h"

#include "graphics/system/model/OdGsBaseModel.h"
#include "graphics/system/module/OdGsBaseModule.h"
#include "graphics/system/mt/OdGsMtServices.h"
#include "graphics/system/mt/OdGsParallelDisplay.h"
#include "graphics/system/transients/OdGsTransientManagerImpl.h"
#include "graphics/system/update/OdGsUpdateContext.h"
#include "graphics/system/view/OdGsBaseVectorizeView.h"
#include "graphics/system/view/OdGsViewImpl.h"
#include "graphics/vectorise/OdGsModel.h"
#include "graphics/vectorise/contextual/OdGiIndirectEntityAccessor.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/text/OdDToStr.h"
#include "runtime/values/OdRoundToInt.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

OD_RX_DEFINE_CLASS(OdGsBaseVectorizeDevice, OdGsDevice, nullptr)

namespace {

// The widest gap between two invalid rectangles on an axis at which addInvalidRect still joins
// them.
constexpr OdInt32 kMergeDistance = 9;

// The dereference at the end relies on castChecked not returning for an object of another class.
OdGsViewImpl& viewImpl(const OdGsViewPtr& view) {
  auto* impl = dynamic_cast<OdGsViewImpl*>(view.get());
  if (!impl)
    OdGsViewImpl::castChecked(view.get());
  return *impl;
}

// Restores the multiple-views flag bit and drops the shared section map on leaving a pass.
class MultipleViewsScope {
public:
  // The old state of the flag is read in the initialiser list, before the body overwrites it.
  MultipleViewsScope(OdGsBaseVectorizeDevice& device, bool several,
                     void (OdGsBaseVectorizeDevice::*drop)())
      : m_device(device), m_saved((device.flags() & OdGsBaseVectorizeDevice::kMultipleViews) != 0),
        m_drop(drop) {
    m_device.setFlags(OdGsBaseVectorizeDevice::kMultipleViews, several);
  }
  // Runs on exceptions as well, so neither the flag nor a shared map outlives the pass.
  ~MultipleViewsScope() {
    m_device.setFlags(OdGsBaseVectorizeDevice::kMultipleViews, m_saved);
    (m_device.*m_drop)();
  }
  // A copy would restore the flag and drop the map a second time.
  MultipleViewsScope(const MultipleViewsScope&) = delete;
  MultipleViewsScope& operator=(const MultipleViewsScope&) = delete;

private:
  OdGsBaseVectorizeDevice& m_device;
  bool m_saved;
  void (OdGsBaseVectorizeDevice::*m_drop)();
};

double elapsedMilliseconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

} // namespace

// The context starts as the dummy one, so it can be used before setUserGiContext is called.
OdGsBaseVectorizeDevice::OdGsBaseVectorizeDevice() : m_pContext(&odgiDummyContext()) {
  m_pTransientManager = OdGsTransientManagerImpl::create(this);
}

// The views go first, while the services and the context they may use still exist. Created views
// are tracked apart from the view list, because a caller can hold a view that was erased or never
// added.
OdGsBaseVectorizeDevice::~OdGsBaseVectorizeDevice() {
  eraseAllViews();
  // Views made here and still held elsewhere forget the device.
  for (OdGsViewImpl* view : m_createdViews)
    view->detachFromDevice();
  m_createdViews.clear();
  m_pMtServices.release();
  m_pTransientManager.release();
  m_pSectionMap.release();
  m_pContext.release();
}

OdGsMtServices* OdGsBaseVectorizeDevice::mtServices() const {
  return m_pMtServices.get();
}

OdGiTransientManager* OdGsBaseVectorizeDevice::transientManager() const {
  return m_pTransientManager.get();
}

void OdGsBaseVectorizeDevice::setTransientManager(OdGiTransientManager* manager) {
  m_pTransientManager = manager;
}

void OdGsBaseVectorizeDevice::setModule(OdGsBaseModule* module) {
  m_pModule = module;
}

void OdGsBaseVectorizeDevice::setFlags(OdUInt32 mask, bool set) {
  m_flags = set ? (m_flags | mask) : (m_flags & ~mask);
}

void OdGsBaseVectorizeDevice::setOptions(OdUInt32 mask, bool set) {
  m_options = set ? (m_options | mask) : (m_options & ~mask);
}

OdRxDictionaryPtr OdGsBaseVectorizeDevice::properties() {
  return OdRxDictionaryPtr();
}

// The views receive the argument as it is, even null, while the device replaces null with the
// dummy context.
void OdGsBaseVectorizeDevice::setUserGiContext(OdGiContext* context) {
  for (const OdGsViewPtr& view : m_views)
    view->setUserGiContext(context);
  m_pContext = context ? context : &odgiDummyContext();
}

bool OdGsBaseVectorizeDevice::regenAborted() const {
  return m_pContext && m_pContext->regenAbort();
}

// --- Invalidation -------------------------------------------------------------------------------

void OdGsBaseVectorizeDevice::setViewPartFirst(bool on) {
  // The count starts afresh when the mode goes from off to on; setting it again while on keeps the
  // count.
  if (on && !m_viewPartFirst)
    m_nViewPartLeftOut = 0;
  m_viewPartFirst = on;
}

// The extents are made on first use and kept until dropViewPartExtents, after which a reference
// returned from here is no longer valid.
OdGsViewPartExtents& OdGsBaseVectorizeDevice::keptViewPartExtents() {
  if (!m_pViewPartExtents)
    m_pViewPartExtents = std::make_unique<OdGsViewPartExtents>();
  return *m_pViewPartExtents;
}

void OdGsBaseVectorizeDevice::dropViewPartExtents() {
  m_pViewPartExtents.reset();
}

void OdGsBaseVectorizeDevice::invalidate() {
  // With the flag set the views were marked earlier, and a view added since then is marked by
  // onViewAdded.
  if (m_flags & kInvalid)
    return;
  for (const OdGsViewPtr& view : m_views)
    viewImpl(view).setViewFlags(OdGsViewImpl::kInvalid, true);
  // The whole output is now out of date, which covers every single rectangle.
  m_invalidRects.clear();
  m_flags |= kInvalid;
  m_invalidMarker = -1;
}

// Records a region as out of date. It is clipped to the output first; an empty rest is ignored,
// and a region that covers the whole output, or a device without partial update, turns into a full
// invalidation.
void OdGsBaseVectorizeDevice::invalidate(const OdGsDeviceRect& screenRect) {
  if (m_flags & kInvalid)
    return;
  if (!supportPartialUpdate()) {
    invalidate();
    return;
  }
  const OdGsDeviceRect output = m_outputRect.normalized();
  const OdGsDeviceRect area = screenRect.normalized().intersectWith(output);
  if (area.isEmpty())
    return;
  if (area == output) {
    invalidate();
    return;
  }
  addInvalidRect(area);
}

// Adds a rectangle, joining it with those already near it so that the list stays short. The
// rectangle must be normalised, as the gap and union work on ordered edges.
void OdGsBaseVectorizeDevice::addInvalidRect(OdGsDeviceRect rect) {
  if (m_invalidRects.isEmpty()) {
    m_invalidRects.append(rect);
    return;
  }
  // Distance between two ranges, negative when they overlap: 0 to 10 and 15 to 20 give max(0 - 20,
  // 15 - 10) = 5. The 64-bit subtraction can't overflow for 32-bit edges.
  auto gap = [](OdInt32 minA, OdInt32 maxA, OdInt32 minB, OdInt32 maxB) {
    return std::max(OdInt64(minA) - maxB, OdInt64(minB) - maxA);
  };
  bool removed = true;
  bool placed = false;
  // A pass that removed an element is repeated, because the grown rectangle may now reach elements
  // that were skipped earlier in the pass.
  while (removed) {
    removed = false;
    OdInt64 slot = -1;
    for (OdUInt32 i = 0; i < m_invalidRects.length();) {
      const OdGsDeviceRect& element = m_invalidRects[i];
      // Being close on one axis is enough. With 0 to 10 on both axes stored, a new x 15 to 20, y
      // 200 to 210 has an x gap of 5 and gives the union x 0 to 20, y 0 to 210.
      const bool near = gap(rect.x0, rect.x1, element.x0, element.x1) <= kMergeDistance ||
                        gap(rect.y0, rect.y1, element.y0, element.y1) <= kMergeDistance;
      if (!near) {
        ++i;
        continue;
      }
      rect = rect.unionWith(element);
      // The first near element becomes the place of the union. Later ones are absorbed and
      // removed, and the index stays put because the next element moves into the gap.
      if (slot < 0) {
        slot = i;
        m_invalidRects[i] = rect;
        ++i;
      } else {
        m_invalidRects.removeAt(i);
        removed = true;
      }
    }
    // Removals happen behind the slot, so its index still holds. It is written again because the
    // union may have grown since.
    if (slot >= 0) {
      m_invalidRects[static_cast<OdUInt32>(slot)] = rect;
      placed = true;
    }
  }
  if (!placed)
    m_invalidRects.append(rect);
}

bool OdGsBaseVectorizeDevice::isValid() const {
  // A hidden view may be out of date without making the device invalid.
  for (const OdGsViewPtr& view : m_views) {
    if (view->isVisible() && !view->isValid())
      return false;
  }
  return true;
}

// Sets the device's own state and leaves the flags of the views alone. The marker is 0 for valid
// and -1 for invalid, as in invalidate() and update().
bool OdGsBaseVectorizeDevice::setValidState(bool valid) {
  m_invalidRects.clear();
  setFlags(kInvalid, !valid);
  m_invalidMarker = valid ? 0 : -1;
  return valid;
}

// --- Update -------------------------------------------------------------------------------------

void OdGsBaseVectorizeDevice::update(OdGsDeviceRect* updatedRect) {
  // The flag is worked out anew on each update: it is set as soon as one view has a multiplier
  // that differs from 1 by more than 1e-10.
  m_flags &= ~OdUInt32(kLinetypeScaleMultiplier);
  m_threadCounts[0] = m_threadCounts[1] = 1;
  // The services are created once, on the first update that asks for threads, and then kept.
  if ((m_options & (kMtRegen | kMtDisplay)) && m_pMtServices.isNull())
    odgsCreateMtServices(m_pMtServices, (m_options & kMtBoundedThreads) != 0);
  for (const OdGsViewPtr& view : m_views) {
    const double multiplier = viewImpl(view).linetypeScaleMultiplier();
    if (multiplier > 1.0 + 1e-10 || multiplier < 1.0 - 1e-10) {
      m_flags |= kLinetypeScaleMultiplier;
      break;
    }
  }
  if (supportPartialUpdate()) {
    if (updatedRect) {
      // A caller who wants the updated rectangle gets the plain path. The options are cleared in
      // the device itself, so they stay off for later updates until set again.
      m_options &= ~OdUInt32(kMtRegen | kTimedUpdate);
      updateGeometry();
      updateScreen();
    } else if (m_options & kTimedUpdate) {
      // Multithread services come with the host's thread pool; there is none.
      m_timing[0] = m_timing[1] = m_timing[2] = m_timing[3] = 0.0;
      const auto start = std::chrono::steady_clock::now();
      updateGeometry();
      // Slot 1 holds the geometry time, slot 0 the total and slot 2 the difference, which is the
      // screen time: a total of 30 ms with 20 ms of geometry leaves 10.
      m_timing[1] = elapsedMilliseconds(start);
      updateScreen();
      m_timing[0] = elapsedMilliseconds(start);
      m_timing[2] = m_timing[0] - m_timing[1];
    } else {
      updateGeometry();
      updateScreen();
    }
  } else {
    m_options &= ~OdUInt32(kTimedUpdate);
    // With two or more views the flag lets them share one section map, which is dropped when the
    // scope ends.
    MultipleViewsScope scope(*this, m_views.length() >= 2,
                             &OdGsBaseVectorizeDevice::dropSharedSectionMap);
    for (OdUInt32 i = 0; i < m_views.length() && !regenAborted(); ++i) {
      OdGsViewImpl& view = viewImpl(m_views[i]);
      if (view.isVisible() && view.isOnDevice() && !view.isValid()) {
        // Out of date for its models or a region: the view's update draws only an invalid view.
        view.setViewFlags(OdGsViewImpl::kInvalid, true);
        view.update();
      }
    }
  }
  // Returning here keeps the invalid rectangles and flags, so the next update still knows what is
  // left to do. The caller's rectangle is not written in that case.
  if (regenAborted())
    return;
  if (updatedRect) {
    // The result is one rectangle around all recorded ones. With none recorded the whole output is
    // reported.
    if (!m_invalidRects.isEmpty()) {
      OdGsDeviceRect all = m_invalidRects[0];
      for (const OdGsDeviceRect& rect : m_invalidRects)
        all = all.unionWith(rect);
      *updatedRect = all;
    } else {
      *updatedRect = m_outputRect.normalized();
    }
  }
  m_invalidRects.clear();
  m_flags &= ~OdUInt32(kInvalid);
  m_invalidMarker = 0;
}

// Works in stages over all views: collect those that need it, create their missing root nodes,
// regenerate them, then mark the models valid.
void OdGsBaseVectorizeDevice::updateGeometry() {
  OdArray<OdGsBaseVectorizeView*, OdMemoryAllocator<OdGsBaseVectorizeView*>> toRegenerate;
  for (OdUInt32 i = 0; i < m_views.length() && !regenAborted(); ++i) {
    OdGsViewImpl& view = viewImpl(m_views[i]);
    if (!view.isValid()) {
      if (view.isVisible()) {
        // Validity is asked again after the frozen layers are updated, and a view that is still
        // invalid is queued.
        view.updateFrozenLayers();
        if (!view.isValid())
          if (auto* vectorizeView = dynamic_cast<OdGsBaseVectorizeView*>(&view))
            toRegenerate.append(vectorizeView);
      }
      view.setViewFlags(OdGsViewImpl::kRegenNeeded, regenAborted());
    }
  }
  for (OdGsBaseVectorizeView* view : toRegenerate) {
    // The root nodes of all queued views are made before the first view regenerates.
    for (OdGsViewImpl::DrawableHolder& holder : view->drawables()) {
      if (holder.drawableId && !holder.rootNode)
        view->rootNode(holder);
    }
  }
  {
    // The scope ends before the models are marked valid, so the shared map lasts just for the
    // regeneration.
    MultipleViewsScope scope(*this, toRegenerate.length() >= 2,
                             &OdGsBaseVectorizeDevice::dropSharedSectionMap);
    for (OdGsBaseVectorizeView* view : toRegenerate)
      view->regenerate();
  }
  for (const OdGsViewPtr& view : m_views)
    viewImpl(view).setModelsValid();
}

void OdGsBaseVectorizeDevice::updateScreen() {
  // Several views at once on pool threads when the concrete device asks for it.
  if (m_views.length() >= 2 && m_invalidRects.isEmpty() && queryFalseC() &&
      (m_options & kMtDisplay)) {
    // The first view stands for all: its class and its number of vectorizers decide whether the
    // parallel way is tried.
    auto* first = dynamic_cast<OdGsViewImpl*>(m_views[0].get());
    if (!first)
      throw OdError(eNotThatKindOfClass);
    auto* vectorizeView = dynamic_cast<OdGsBaseVectorizeView*>(first);
    if (vectorizeView && vectorizeView->maxVectorizers() > 1) {
      ParallelDisplay display(*this);
      // When run() returns false, control falls through to the loop below, which shows the views
      // one by one.
      if (display.run())
        return;
    }
  }
  for (OdUInt32 i = 0; i < m_views.length() && !regenAborted(); ++i) {
    OdGsViewImpl& view = viewImpl(m_views[i]);
    if (view.isValid())
      continue;
    // A hidden or off-device view is passed on too, without drawing, so that its flags are still
    // brought up to date.
    displayView(&view, view.isVisible() && view.isOnDevice());
  }
}

void OdGsBaseVectorizeDevice::displayView(OdGsViewImpl* view, bool draw) {
  if (draw)
    if (auto* vectorizeView = dynamic_cast<OdGsBaseVectorizeView*>(view))
      vectorizeView->display();
  const bool aborted = regenAborted();
  // After an abort both flags are set, which keeps the view due for the next update; otherwise
  // both are cleared.
  view->setViewFlags(OdGsViewImpl::kRegenNeeded | OdGsViewImpl::kInvalid, aborted);
}

// --- Size, palette, background ------------------------------------------------------------------

void OdGsBaseVectorizeDevice::onSize(const OdGsDeviceRect& outputRect) {
  // The new rectangle is stored before the full invalidation at the end. Each view is given the
  // whole output as its viewport, and reversed edges, such as y running from 100 to 0, mark that
  // axis as inverted.
  m_outputRect = outputRect;
  for (const OdGsViewPtr& view : m_views) {
    OdGsViewImpl& impl = viewImpl(view);
    impl.setViewport(outputRect);
    impl.setDeviceAxesInverted(outputRect.x1 < outputRect.x0, outputRect.y1 < outputRect.y0);
  }
  invalidate();
}

// The edges are widened to double before subtracting, so extreme values can't overflow, and the
// absolute value handles a reversed rectangle.
OdInt32 OdGsBaseVectorizeDevice::width() const {
  return odrxRoundToInt(std::fabs(double(m_outputRect.x1) - double(m_outputRect.x0)));
}

OdInt32 OdGsBaseVectorizeDevice::height() const {
  return odrxRoundToInt(std::fabs(double(m_outputRect.y1) - double(m_outputRect.y0)));
}

bool OdGsBaseVectorizeDevice::setBackgroundColor(OdUInt32 color) {
  if (color != m_backgroundColor) {
    m_backgroundColor = color;
    invalidate();
  }
  return true;
}

void OdGsBaseVectorizeDevice::setLogicalPalette(const OdUInt32* colors, OdInt32 count) {
  // A negative count is treated as an empty palette. An unchanged palette returns below without
  // redrawing, and the length is checked first so that the byte comparison stays within both
  // arrays.
  const OdUInt32 length = static_cast<OdUInt32>(std::max(count, 0));
  if (m_palette.length() == length &&
      (length == 0 || std::memcmp(m_palette.asArrayPtr(), colors, length * sizeof(OdUInt32)) == 0))
    return;
  m_palette.resize(length);
  if (length != 0)
    std::memcpy(m_palette.asArrayPtr(), colors, length * sizeof(OdUInt32));
  invalidate();
}

void OdGsBaseVectorizeDevice::deviceOperationA() {
  throw OdError(eNotImplementedYet);
}

// --- Views --------------------------------------------------------------------------------------

OdGsView* OdGsBaseVectorizeDevice::viewAt(OdInt32 viewIndex) {
  // An index out of range gives null here, while insertView throws for one.
  if (viewIndex < 0 || viewIndex >= numViews())
    return nullptr;
  return m_views[static_cast<OdUInt32>(viewIndex)].get();
}

OdGsViewPtr OdGsBaseVectorizeDevice::createView(const OdGsClientViewInfo* clientInfo,
                                                bool perViewLayers) {
  // The module decides the class of the view, so setModule must have been called first. The new
  // view isn't in the view list until addView or insertView puts it there.
  if (!m_pModule)
    throw OdError(eNullObjectPointer);
  OdSmartPtr<OdGsViewImpl> view = m_pModule->createViewObject();
  if (view.isNull())
    throw OdError(eNullObjectPointer);
  view->init(this, clientInfo, perViewLayers);
  return OdGsViewPtr(view.get());
}

void OdGsBaseVectorizeDevice::addView(OdGsView* view) {
  insertView(numViews(), view);
}

void OdGsBaseVectorizeDevice::insertView(OdInt32 index, OdGsView* view) {
  auto* impl = dynamic_cast<OdGsViewImpl*>(view);
  if (!impl)
    OdGsViewImpl::castChecked(view);
  // A view can be inserted just into the device it was initialised with.
  if (impl->baseDevice() != this)
    throw OdError(eInvalidInput);
  OdUInt32 present = 0;
  // A view already present is left at its place without an error, even if the index given is out
  // of range, because this check comes first.
  if (m_views.find(OdGsViewPtr(view), present))
    return;
  // An index equal to the number of views is allowed and appends; addView relies on that.
  if (index < 0 || index > numViews())
    throw OdError(eInvalidIndex);
  m_views.insertAt(static_cast<OdUInt32>(index), OdGsViewPtr(view));
  onViewAdded(impl);
}

void OdGsBaseVectorizeDevice::onViewAdded(OdGsViewImpl* view) {
  // A view with kSharesHelperCache skips the invalidation and the default viewport, and gets just
  // the context.
  if (!(view->clientInfo().viewportFlags & OdGsClientViewInfo::kSharesHelperCache)) {
    // While the whole device is invalid, invalidating a rectangle would return at once, so the new
    // view is marked directly.
    if (m_flags & kInvalid) {
      view->invalidate();
    } else {
      const OdGsDeviceRect rect = view->viewportDcRect();
      // An all-zero rectangle is taken as no viewport set yet, and the view gets the whole output.
      if (rect.x0 != 0 || rect.y0 != 0 || rect.x1 != 0 || rect.y1 != 0)
        invalidate(rect);
      else
        view->setViewport(m_outputRect);
    }
  }
  view->setUserGiContext(m_pContext.get());
}

bool OdGsBaseVectorizeDevice::eraseView(OdGsView* view) {
  OdUInt32 index = 0;
  if (!view || !m_views.find(OdGsViewPtr(view), index))
    throw OdError(eInvalidIndex);
  // Keeps the view alive after its removal from the list, as its viewport is still needed to
  // invalidate the area it covered.
  const OdGsViewPtr keep(view);
  OdGsViewImpl& impl = viewImpl(keep);
  m_views.removeAt(index);
  if (!(impl.clientInfo().viewportFlags & OdGsClientViewInfo::kSharesHelperCache))
    invalidate(impl.viewportDcRect());
  return true;
}

// Unlike the overload that takes a view, a bad index is reported by false rather than by an
// exception.
bool OdGsBaseVectorizeDevice::eraseView(OdInt32 index) {
  if (index < 0 || index >= numViews())
    return false;
  const OdGsViewPtr keep = m_views[static_cast<OdUInt32>(index)];
  OdGsViewImpl& impl = viewImpl(keep);
  if (!(impl.clientInfo().viewportFlags & OdGsClientViewInfo::kSharesHelperCache))
    invalidate(impl.viewportDcRect());
  m_views.removeAt(static_cast<OdUInt32>(index));
  return true;
}

void OdGsBaseVectorizeDevice::eraseAllViews() {
  m_invalidRects.clear();
  // Set before the loop so that the invalidation in each eraseView returns at once. Erasing from
  // the end spares moving the remaining views.
  m_flags |= kInvalid;
  m_invalidMarker = -1;
  while (numViews() > 0)
    eraseView(numViews() - 1);
}

OdGsViewImpl* OdGsBaseVectorizeDevice::findHelperView() const {
  // The first helper view in list order wins; null means there is none.
  for (const OdGsViewPtr& view : m_views) {
    auto* impl = dynamic_cast<OdGsViewImpl*>(view.get());
    if (impl && (impl->clientInfo().viewportFlags & OdGsClientViewInfo::kHelperView))
      return impl;
  }
  return nullptr;
}

// --- Models -------------------------------------------------------------------------------------

OdSmartPtr<OdRxObject> OdGsBaseVectorizeDevice::createModel() {
  return OdRxObjectImpl<OdGsBaseModel>::createObject();
}

bool OdGsBaseVectorizeDevice::isModelCompatible(OdGsModel*) const {
  // No model is a base model yet.
  return false;
}

// --- Shared section map -------------------------------------------------------------------------

OdGiSectionGeometryMapPtr OdGsBaseVectorizeDevice::sharedSectionMap() {
  // A shared map is handed out just during a pass over several views; otherwise the result is
  // null.
  if (!(m_flags & kMultipleViews))
    return OdGiSectionGeometryMapPtr();
  // Several threads may ask at once. Under the lock the first one creates the map and the others
  // receive the same one.
  OdMutexAutoLock<OdMutexAux> lock(m_lock);
  if (m_pSectionMap.isNull() && !m_pContext.isNull()) {
    // A context that offers no indirect entity accessor leaves the map null, and the next call
    // tries again.
    OdGiIndirectEntityAccessorPtr accessor = OdGiIndirectEntityAccessor::cast(m_pContext.get());
    if (!accessor.isNull())
      m_pSectionMap = accessor->newSectionGeometryMap();
  }
  return m_pSectionMap;
}

void OdGsBaseVectorizeDevice::dropSharedSectionMap() {
  OdMutexAutoLock<OdMutexAux> lock(m_lock);
  m_pSectionMap.release();
}

// --- View identifiers ---------------------------------------------------------------------------

OdUInt32 OdGsBaseVectorizeDevice::takeViewId() {
  // Identifiers given back are used up first, the latest one first, before the counter moves on.
  if (!m_freeViewIds.isEmpty()) {
    const OdUInt32 id = m_freeViewIds.last();
    m_freeViewIds.removeAt(m_freeViewIds.length() - 1);
    return id;
  }
  return m_nextViewId++;
}

void OdGsBaseVectorizeDevice::giveBackViewId(OdUInt32 viewId) {
  // Giving back the highest identifier lowers the counter, others go to the free list: with the
  // counter at 5, returning 4 makes it 4, while returning 2 stores 2. Each identifier must be
  // given back once, or it could be handed out twice.
  if (viewId + 1 == m_nextViewId)
    --m_nextViewId;
  else
    m_freeViewIds.append(viewId);
}

bool OdGsBaseVectorizeDevice::isLiveViewId(OdUInt32 viewId) const {
  OdUInt32 index = 0;
  // An identifier is in use when it was handed out, so lies below the counter, and isn't waiting
  // in the free list.
  return viewId < m_nextViewId && !m_freeViewIds.find(viewId, index);
}

// Stores a plain pointer that doesn't keep the view alive, so a view has to unregister before it
// is destroyed or the destructor would reach a dead object.
void OdGsBaseVectorizeDevice::registerCreatedView(OdGsViewImpl* view) {
  m_createdViews.append(view);
}

void OdGsBaseVectorizeDevice::unregisterCreatedView(OdGsViewImpl* view) {
  OdUInt32 index = 0;
  // A view that isn't in the list, for instance after the destructor has cleared it, is ignored.
  if (m_createdViews.find(view, index))
    m_createdViews.removeAt(index);
}
