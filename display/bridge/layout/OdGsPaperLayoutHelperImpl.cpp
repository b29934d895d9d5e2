// The paper layout helper: the overall view of the sheet, one view per viewport entity, the top
// view for layouts that draw their viewports first; keeping the views in step with the layout,
// its viewports and MAXACTVP, and placing, scaling and clipping the viewport views at every
// update.

#include "display/bridge/layout/ClippingBoundaryBuilder.h"
#include "display/bridge/layout/OdGsLayoutHelperBuilder.h"
#include "display/bridge/layout/OdGsLayoutHelperImpl.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdAbstractViewPE.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/objects/OdDbViewport.h"
#include "geometry/values/OdGePoint2d.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kZero = 1e-10;

// Treats rounding noise as zero: 1e-12 counts as zero, -0.5 does not.
bool nonZero(double value) {
  return std::fabs(value) > kZero;
}

OdDbObjectId viewportIdOf(const OdGsView* view) {
  OdGsClientViewInfo info;
  info.viewportId = -1;
  view->clientViewInfo(info);
  return OdDbObjectId(info.viewportObjectId);
}

// Tells views made by insertViewportView, which sets this flag, from those without it.
bool isViewportView(const OdGsView* view) {
  OdGsClientViewInfo info;
  info.viewportId = -1;
  view->clientViewInfo(info);
  return (info.viewportFlags & OdGsClientViewInfo::kDependentViewport) != 0;
}

OdGePoint2d deviceXY(const OdGePoint3d& point, const OdGeMatrix3d& matrix) {
  OdGePoint3d moved = point;
  moved.transformBy(matrix);
  return OdGePoint2d(moved.x, moved.y);
}

} // namespace

// --- The helper ---------------------------------------------------------------------------------

class OdGsPaperLayoutHelperImpl : public OdGsLayoutHelperImpl<OdGsPaperLayoutHelper>,
                                  public OdGsLayoutHelperIntCallback {
public:
  // One per device view, at the view's index.
  struct ViewportRecord {
    // The viewport's rectangle in sheet coordinates. It is kept so that update and onSize can
    // place the view by the current matrix without opening the viewport.
    OdGePoint2d lowerLeft;
    OdGePoint2d upperRight;
    // Set by syncViewWithViewport and worked off by the next update, which has the context that
    // the boundary builder needs.
    bool clipToRebuild = false;
    OdDbObjectId clipEntityId;
    OdInt32 loopCount = 0;
    OdArray<OdInt32> loopSizes;
    // The points of the loops one after another, still in sheet coordinates; loopSizes tells how
    // they divide. A zoom of the sheet therefore needs only a new transformation, not a rebuild.
    OdArray<OdGePoint3d> loopPoints;

    // A loop count of 0 makes update leave out the clip region.
    void clearLoops() {
      loopCount = 0;
      loopSizes.clear();
      loopPoints.clear();
    }
  };

  ~OdGsPaperLayoutHelperImpl() override;

  // --- OdGsDevice -------------------------------------------------------------------------------
  void update(OdGsDeviceRect* updatedRect = nullptr) override;
  void onSize(const OdGsDeviceRect& outputRect) override;
  using OdGsDevice::onSize;
  void addView(OdGsView* view) override;
  void insertView(OdInt32 index, OdGsView* view) override;
  bool eraseView(OdInt32 index) override;
  bool eraseView(OdGsView* view) override;
  void eraseAllViews() override;

  // --- OdGsLayoutHelper -------------------------------------------------------------------------
  bool setActiveViewportAtPoint(const OdGePoint2d& point) override;

  // --- OdGsPaperLayoutHelper --------------------------------------------------------------------
  OdSmartPtr<OdGsView> overallView() const override;
  void setOverallView(OdGsView* view) override;
  void syncViewWithViewport(OdGsView* view, const OdDbViewport* viewport) override;
  // An index of -1 makes insertViewportView append the view.
  OdSmartPtr<OdGsView> addViewportView(const OdDbViewport* viewport) override {
    return insertViewportView(-1, viewport);
  }
  OdSmartPtr<OdGsView> insertViewportView(OdInt32 index, const OdDbViewport* viewport) override;
  void linkAllViews() override;

  // --- Callback ---------------------------------------------------------------------------------
  void objectModified(const OdDbObject* object) override;
  void maxActiveViewportsChanged(OdInt16 value) override;

  // Shows or hides the viewport views so that at most MAXACTVP views are visible; whether it
  // acted.
  bool syncVisibility(bool force);
  // Takes in the layout's viewports that have no view yet; whether any was taken in.
  bool syncWithLayout(const OdDbLayout* layout);
  // The layout, open for read; null when it does not open (another class raises).
  OdDbLayoutPtr openLayout() const;
  // Whether the device's last view is the top view.
  bool topViewIsLast() const;

private:
  void applyTopView(const OdDbLayout* layout, OdGsView* overall, OdGiContextForDbDatabase* context);

  // Must stay in step with the device's views, so views are added and erased through this class.
  // It can be shorter than the device's list when the device had views before the helper.
  OdArray<ViewportRecord> m_records;
  // Kept after it leaves the device, so that switching back to drawing viewports first reuses it.
  OdGsViewPtr m_pTopView;
  // Viewports already dealt with; syncWithLayout does not make views for these.
  OdArray<OdDbObjectId> m_knownViewports;
  // The active viewport last applied; syncWithLayout activates a view only when the layout names
  // another.
  OdDbObjectId m_activeViewportSeen;
  // The MAXACTVP value last applied, and the limit in syncWithLayout. While it is 0, that method
  // takes in no viewport.
  OdInt16 m_maxActiveSeen = 0;
  OdInt32 m_overallViewIndex = 0;
  // The state last applied by applyTopView, compared there with the layout's flag to detect a
  // switch.
  bool m_viewportsDrawnFirst = false;
};

OdGsPaperLayoutHelperImpl::~OdGsPaperLayoutHelperImpl() {
  // The links and the callback hold plain pointers to this helper and must go before it does.
  if (m_int.managesViews()) {
    m_int.unlinkAllViews();
    m_int.m_pCallback = nullptr;
  }
  // The sheet's overall viewport may still point at the top view, which can go away with this
  // helper. The pointer is cleared only if it is that view, so one set by someone else stays.
  // Erased objects are opened too, and an unsuitable class is passed over instead of raising
  // inside a destructor.
  if (!m_pTopView.isNull() && m_int.m_pDb) {
    const OdDbLayoutPtr layout =
        OdDbLayout::cast(m_int.m_layoutId.openObjectOrNull(OdDb::kForRead, true).get());
    const OdDbObjectPtr overall =
        layout.isNull() ? OdDbObjectPtr()
                        : layout->getFirstViewportId().openObjectOrNull(OdDb::kForRead, true);
    if (!overall.isNull()) {
      const OdDbAbstractViewportDataPtr data = OdDbAbstractViewportData::cast(overall.get());
      if (!data.isNull() && data->gsView(overall.get()) == m_pTopView.get())
        data->setGsView(overall.get(), nullptr);
    }
  }
}

OdDbLayoutPtr OdGsPaperLayoutHelperImpl::openLayout() const {
  const OdDbObjectPtr object = m_int.m_layoutId.openObjectOrNull();
  if (object.isNull())
    return OdDbLayoutPtr();
  return OdDbLayout::castChecked(object.get());
}

bool OdGsPaperLayoutHelperImpl::topViewIsLast() const {
  // The top view object outlives its time in the device, so having one is not enough: it must
  // really be the last view.
  if (m_pTopView.isNull() || m_int.m_pDevice.isNull())
    return false;
  const OdInt32 n = m_int.m_pDevice->numViews();
  return n > 0 && m_int.m_pDevice->viewAt(n - 1) == m_pTopView.get();
}

// --- Views and records --------------------------------------------------------------------------

void OdGsPaperLayoutHelperImpl::addView(OdGsView* view) {
  device()->addView(view);
  // Sizing to the device's count, not adding one, also gives records to views that the device had
  // before. A device with three views and no records ends with four of each.
  m_records.resize(OdUInt32(std::max<OdInt32>(device()->numViews(), 0)));
  if (m_int.managesViews())
    m_int.linkView(view, this);
}

void OdGsPaperLayoutHelperImpl::insertView(OdInt32 index, OdGsView* view) {
  device()->insertView(index, view);
  // The record index is clamped to the list: with three records, -1 becomes 0 and 5 becomes 3.
  const OdUInt32 at = std::min(OdUInt32(std::max(index, 0)), m_records.length());
  m_records.insertAt(at, ViewportRecord());
  if (m_int.managesViews())
    m_int.linkView(view, this);
}

bool OdGsPaperLayoutHelperImpl::eraseView(OdInt32 index) {
  if (m_int.managesViews() && index >= 0 && index < device()->numViews())
    m_int.unlinkView(device()->viewAt(index));
  const bool erased = device()->eraseView(index);
  // The record goes only if the device really erased the view; otherwise the later indexes would
  // no longer match.
  if (erased && index >= 0 && OdUInt32(index) < m_records.length())
    m_records.removeAt(OdUInt32(index));
  return erased;
}

bool OdGsPaperLayoutHelperImpl::eraseView(OdGsView* view) {
  const OdInt32 index = m_int.indexOfView(view);
  if (index < 0)
    return false;
  // Going through the index drops the record as well.
  return eraseView(index);
}

void OdGsPaperLayoutHelperImpl::eraseAllViews() {
  if (m_int.managesViews()) {
    m_int.unlinkAllViews();
    m_int.m_pCallback = nullptr;
  }
  device()->eraseAllViews();
  m_records.clear();
}

bool OdGsPaperLayoutHelperImpl::setActiveViewportAtPoint(const OdGePoint2d& point) {
  // The top view covers the sheet and would catch each point, so it is skipped. With the overall
  // view at 0 and the top view at 4, views 3 to 1 are tried, and 0 becomes active if none is hit.
  const OdInt32 last = topViewIsLast() ? device()->numViews() - 1 : -1;
  return m_int.activateViewAtPoint(point, m_overallViewIndex, last);
}

OdSmartPtr<OdGsView> OdGsPaperLayoutHelperImpl::overallView() const {
  return device()->viewAt(m_overallViewIndex);
}

void OdGsPaperLayoutHelperImpl::setOverallView(OdGsView* view) {
  const OdInt32 index = m_int.indexOfView(view);
  if (index < 0)
    throw OdError(eInvalidInput);
  m_overallViewIndex = index;
}

void OdGsPaperLayoutHelperImpl::syncViewWithViewport(OdGsView* view, const OdDbViewport* viewport) {
  // The record is found by index, so the view must already be in the device.
  const OdInt32 index = m_int.indexOfView(view);
  if (index < 0)
    throw OdError(eInvalidInput);
  const OdAbstractViewPEPtr viewPE = OdAbstractViewPE::castChecked(view);
  // A viewport whose view cannot be set (damaged values) keeps the view as it was; the sheet's
  // other viewports are drawn.
  try {
    viewPE->setView(view, viewport);
    oddbApplyPlanViewToGsView(view, viewport);
  } catch (const OdError&) {
  }
  // Outside the try block, so the frozen layers are applied even when the view could not be set.
  OdArray<OdDbObjectId> frozen;
  viewport->getFrozenLayerList(frozen);
  viewPE->setFrozenLayers(view, frozen);

  // Views the device had before the helper kept records get theirs now.
  if (m_records.length() <= OdUInt32(index))
    m_records.resize(OdUInt32(index) + 1);
  ViewportRecord& record = m_records[OdUInt32(index)];
  const OdGePoint3d centre = viewport->centerPoint();
  const double halfWidth = viewport->width() / 2.0;
  const double halfHeight = viewport->height() / 2.0;
  // A centre of (5, 4) with width 6 and height 4 gives the corners (2, 2) and (8, 6).
  record.lowerLeft.set(centre.x - halfWidth, centre.y - halfHeight);
  record.upperRight.set(centre.x + halfWidth, centre.y + halfHeight);

  const OdGsViewPtr overall = overallView();
  if (overall.isNull())
    return;
  const OdDbObjectPtr overallObject = viewportIdOf(overall.get()).openObjectOrNull();
  // Clipping is judged against the overall viewport. Without one, or when this is the overall
  // viewport itself, the rectangle is enough.
  if (overallObject.isNull() || overallObject.get() == viewport)
    return;
  const OdDbViewportPtr overallViewport = OdDbViewport::castChecked(overallObject.get());
  const bool clipped = viewport->isNonRectClipOn();
  bool clipLayerFrozen = false;
  const OdDbObjectId clipId = viewport->nonRectClipEntityId();
  // The clip entity's own layer counts too: when it is frozen, the boundary is dropped. An erased
  // entity is not opened, since openObjectOrThrow would raise.
  if (clipped && !clipId.isNull() && !clipId.isErased()) {
    const OdDbEntityPtr clip = OdDbEntity::castChecked(clipId.openObjectOrThrow().get());
    const OdDbObjectPtr layer = clip->layerId().openObjectOrNull();
    const OdSmartPtr<OdDbLayerTableRecord> layerRecord = OdDbLayerTableRecord::cast(layer.get());
    clipLayerFrozen = !layerRecord.isNull() && layerRecord->isFrozen();
  }
  // The view falls back to its plain rectangle when clipping is off, when the viewport's layer is
  // frozen in the overall viewport, or when the clip entity's layer is frozen. Clearing the flag
  // also cancels a rebuild still waiting from an earlier change.
  if (!clipped || overallViewport->isLayerFrozenInViewport(viewport->layerId()) ||
      clipLayerFrozen) {
    record.clearLoops();
    record.clipToRebuild = false;
    return;
  }
  // Only noted here: several changes between two updates cost one rebuild.
  record.clipToRebuild = true;
  record.clipEntityId = clipId;
}

OdSmartPtr<OdGsView> OdGsPaperLayoutHelperImpl::insertViewportView(OdInt32 index,
                                                                   const OdDbViewport* viewport) {
  const OdSmartPtr<OdGiContextForDbDatabase> context =
      OdGiContextForDbDatabase::castChecked(device()->userGiContext());
  OdGsClientViewInfo info;
  info.viewportId = -1;
  context->prepareClientViewInfo(viewport->objectId().stub(), info);
  // Added after the context has filled in the information; isViewportView later looks for this
  // flag.
  info.viewportFlags |= OdGsClientViewInfo::kDependentViewport;
  const OdGsViewPtr view = createView(&info, false);
  view->setClearMode(0);
  // The view enters the device before syncViewWithViewport, which throws for a view that the
  // device does not hold.
  if (index < 0)
    addView(view.get());
  else
    insertView(index, view.get());
  syncViewWithViewport(view.get(), viewport);
  if (OdDbDatabase* database = m_int.m_pDb) {
    // A viewport shows model space, drawn through the shared model when there is one.
    const OdDbObjectPtr modelSpace = database->getModelSpaceId().openObjectOrThrow();
    view->add(OdGiDrawable::cast(modelSpace.get()).get(), gsModel());
  }
  // The new view becomes the active one; syncWithLayout, which must not disturb the user's choice,
  // restores the previous view afterwards.
  makeViewActive(view.get());
  return view;
}

void OdGsPaperLayoutHelperImpl::linkAllViews() {
  if (!m_int.managesViews())
    return;
  m_int.linkAllViews(this);
  m_int.m_pCallback = this;
  // Rebuilt from the views the device holds now, so that syncWithLayout makes views only for
  // viewports outside this list.
  m_knownViewports.clear();
  OdGsDevice* wrapped = device();
  for (OdInt32 i = 0, n = wrapped->numViews(); i < n; ++i)
    m_knownViewports.append(viewportIdOf(wrapped->viewAt(i)));
  const OdDbLayoutPtr layout = openLayout();
  // Noting the active viewport and the limit now keeps the first notice from being taken for a
  // change of either.
  if (!layout.isNull())
    m_activeViewportSeen = layout->findActiveViewportId();
  if (m_int.m_pDb)
    m_maxActiveSeen = m_int.m_pDb->getMAXACTVP();
}

// --- Following the layout -----------------------------------------------------------------------

void OdGsPaperLayoutHelperImpl::objectModified(const OdDbObject* object) {
  // Only the layout object matters here; changes of the viewports arrive through their own links.
  if (object->objectId() != m_int.m_layoutId)
    return;
  syncWithLayout(OdDbLayout::castChecked(object).get());
}

void OdGsPaperLayoutHelperImpl::maxActiveViewportsChanged(OdInt16) {
  // Runs first because it stores the new MAXACTVP, which syncWithLayout uses as its limit.
  syncVisibility(false);
  const OdDbLayoutPtr layout = openLayout();
  if (!layout.isNull())
    syncWithLayout(layout.get());
}

bool OdGsPaperLayoutHelperImpl::syncVisibility(bool force) {
  if (!m_int.managesViews() || m_int.m_pDevice.isNull())
    return false;
  const OdDbLayoutPtr layout = OdDbLayout::castChecked(m_int.m_layoutId.openObjectOrThrow().get());
  const OdInt16 maxActive = layout->database()->getMAXACTVP();
  // Without force, only a changed limit leads to work. Callers force it when the viewports or
  // views themselves have changed.
  if (maxActive == m_maxActiveSeen && !force)
    return false;
  m_maxActiveSeen = maxActive;
  OdGsDevice* wrapped = device();
  OdInt32 n = wrapped->numViews();
  // The top view repeats the sheet for the overall view and takes up none of the limit.
  if (topViewIsLast())
    --n;
  OdInt32 active = 0;
  // Views are served in index order, the overall view included, and a viewport that is off uses up
  // no place. With a limit of 2 and viewports on, off, on, on, the count goes 1, 1, 2, so the
  // third view is shown and the fourth hidden. A view whose viewport does not open is left as it
  // is but still counted.
  for (OdInt32 i = 0; i < n; ++i) {
    OdGsView* view = wrapped->viewAt(i);
    const OdDbViewportPtr viewport =
        OdDbViewport::cast(viewportIdOf(view).openObjectOrNull().get());
    if (!viewport.isNull()) {
      if (active < maxActive) {
        const bool on = viewport->isOn();
        if (on && !view->isVisible())
          view->show();
        else if (!on && view->isVisible())
          view->hide();
        // Cancels the increment at the end of the loop, so the viewport takes no place.
        if (!on)
          --active;
      } else if (view->isVisible()) {
        view->hide();
      }
    }
    ++active;
  }
  return true;
}

bool OdGsPaperLayoutHelperImpl::syncWithLayout(const OdDbLayout* layout) {
  if (!m_int.managesViews() || m_int.m_pDevice.isNull())
    return false;
  OdGsDevice* wrapped = device();
  const OdGsViewPtr overall = overallView();
  const OdDbObjectId overallViewportId =
      overall.isNull() ? OdDbObjectId() : viewportIdOf(overall.get());
  bool changed = false;
  OdInt32 active = 0;
  // Stops once the limit is filled; viewports beyond it stay unknown and are looked at again by a
  // later call.
  for (OdDbObjectIteratorPtr it = layout->newViewportIterator();
       !it->done() && active < m_maxActiveSeen; it->step()) {
    const OdDbObjectId id = it->objectId();
    OdUInt32 known = 0;
    // Known viewports only use up places, and only while they are on.
    if (m_knownViewports.find(id, known)) {
      if (OdDbViewport::castChecked(id.openObjectOrThrow().get())->isOn())
        ++active;
      continue;
    }
    if (id == overallViewportId) {
      ++active;
      continue;
    }
    const OdDbViewportPtr viewport = OdDbViewport::castChecked(id.openObjectOrThrow().get());
    // An empty viewport gets no view, and update would otherwise have to divide by its width. It
    // is not noted as known, so it is taken in once it has a size.
    if (!nonZero(viewport->viewHeight()) || !nonZero(viewport->width()) ||
        !nonZero(viewport->height()))
      continue;
    // The top view is left out of the count and, below, of the places where a new view may go.
    const bool hasTop = m_int.indexOfView(m_pTopView.get()) >= 0;
    const OdInt32 views = wrapped->numViews() - (hasTop ? 1 : 0);
    OdInt32 visible = 0;
    OdInt32 lastVisible = -1;
    for (OdInt32 i = 0; i < views; ++i) {
      if (wrapped->viewAt(i)->isVisible()) {
        ++visible;
        lastVisible = i;
      }
    }
    // Making a view activates it, so the current one is remembered and restored below.
    const OdGsViewPtr remembered = activeView();
    const OdDbAbstractViewportDataPtr data = OdDbAbstractViewportData::castChecked(viewport.get());
    // A viewport that already has a view gets no second one.
    OdGsView* view = data->gsView(viewport.get());
    if (!view) {
      OdGsViewPtr made;
      // With the limit reached, the new view goes in front of the last visible one. With a limit
      // of 3 and views 0 to 2 visible, it takes index 2 and the old view moves to 3, where
      // syncVisibility, counting in index order, hides it.
      if (visible >= m_maxActiveSeen && lastVisible >= 0)
        made = insertViewportView(lastVisible, viewport.get());
      else if (hasTop)
        made = insertViewportView(m_int.indexOfView(m_pTopView.get()), viewport.get());
      else
        made = addViewportView(viewport.get());
      view = made.get();
    }
    if (!viewport->isOn() && view && view->isVisible()) {
      view->hide();
      // Offsets the increment below, so a viewport that is off takes no place.
      --active;
    }
    m_knownViewports.append(id);
    // The remembered view may no longer be in the device, and only one that is can be activated.
    if (!remembered.isNull() && m_int.indexOfView(remembered.get()) >= 0)
      makeViewActive(remembered.get());
    ++active;
    changed = true;
  }
  // Forced, because the set of views has changed while the limit may be the same.
  if (changed)
    syncVisibility(true);
  const OdDbObjectId activeViewport = layout->findActiveViewportId();
  if (activeViewport != m_activeViewportSeen) {
    setActiveViewport(activeViewport);
    m_activeViewportSeen = activeViewport;
  }
  return changed;
}

// --- Update and placement -----------------------------------------------------------------------

void OdGsPaperLayoutHelperImpl::applyTopView(const OdDbLayout* layout, OdGsView* overall,
                                             OdGiContextForDbDatabase* context) {
  // The sheet's contents normally belong to the overall view. When viewports are to be drawn
  // first, they move to the top view, which stands last in the device.
  const bool drawFirst = (layout->plotFlags() & OdDbPlotSettings::kDrawViewportsFirst) != 0;
  const OdDbObjectPtr block = layout->getBlockTableRecordId().openObjectOrThrow();
  OdGiDrawable* sheet = OdGiDrawable::cast(block.get()).get();
  if (drawFirst == m_viewportsDrawnFirst) {
    // update puts the sheet back into the overall view after drawing, so it has to be taken out
    // again each time.
    if (drawFirst)
      overall->erase(sheet);
    const OdDbObjectPtr first = layout->getFirstViewportId().openObjectOrNull();
    if (!first.isNull()) {
      const OdDbViewportPtr overallViewport = OdDbViewport::castChecked(first.get());
      const OdDbAbstractViewportDataPtr data =
          OdDbAbstractViewportData::castChecked(overallViewport.get());
      // Only fills a missing pointer; a view that is already set stays.
      if (!data->gsView(overallViewport.get()))
        data->setGsView(overallViewport.get(), drawFirst ? m_pTopView.get() : overall);
    }
  } else {
    // Made at the first switch only; later switches reuse the same view, which keeps its sheet.
    if (m_pTopView.isNull() && drawFirst) {
      OdGsClientViewInfo info;
      info.viewportId = -1;
      context->prepareClientViewInfo(layout->getFirstViewportId().stub(), info);
      info.viewportFlags |= OdGsClientViewInfo::kHelperView |
                            OdGsClientViewInfo::kSharesHelperCache |
                            OdGsClientViewInfo::kSetViewportId;
      OdGsClientViewInfo overallInfo;
      overallInfo.viewportId = -1;
      overall->clientViewInfo(overallInfo);
      // The top view carries the same viewport number as the overall view it stands in for.
      info.viewportId = overallInfo.viewportId;
      m_pTopView = createView(&info, true);
      m_pTopView->setClearMode(0);
      m_pTopView->add(sheet, gsModel());
    }
    const OdDbObjectPtr first = layout->getFirstViewportId().openObjectOrNull();
    const OdDbViewportPtr overallViewport =
        first.isNull() ? OdDbViewportPtr() : OdDbViewport::castChecked(first.get());
    const OdDbAbstractViewportDataPtr data =
        overallViewport.isNull() ? OdDbAbstractViewportDataPtr()
                                 : OdDbAbstractViewportData::castChecked(overallViewport.get());
    if (drawFirst) {
      overall->erase(sheet);
      // Appended, so that it comes after the viewport views; addView also gives it a record and a
      // link.
      addView(m_pTopView.get());
      if (!data.isNull())
        data->setGsView(overallViewport.get(), m_pTopView.get());
    } else {
      overall->add(sheet, gsModel());
      if (!m_pTopView.isNull())
        eraseView(m_pTopView.get());
      // Comes after eraseView, whose unlinking can also change this pointer, so that the overall
      // view is what remains.
      if (!data.isNull())
        data->setGsView(overallViewport.get(), overall);
    }
    m_viewportsDrawnFirst = drawFirst;
  }
  // Repeated at each update, so the top view follows zooms and pans of the overall view.
  if (m_viewportsDrawnFirst && !m_pTopView.isNull())
    overall->viewParameters(m_pTopView.get());
}

void OdGsPaperLayoutHelperImpl::update(OdGsDeviceRect* updatedRect) {
  OdGsDevice* wrapped = device();
  // Counted before applyTopView can add or erase the top view; the placing loop below asks the
  // device anew.
  const OdInt32 n = wrapped->numViews();
  const OdDbLayoutPtr layout = openLayout();
  // Without a layout, PSLTSCALE is taken to be on.
  const bool psltscale = layout.isNull() || layout->getPsLtScale();
  if (n > 0) {
    const OdGsViewPtr overall = overallView();
    // Maps the sheet to the device; the viewport rectangles and clip points below go through it.
    const OdGeMatrix3d m = overall->worldToDeviceMatrix();
    const OdSmartPtr<OdGiContextForDbDatabase> context =
        OdGiContextForDbDatabase::castChecked(wrapped->userGiContext());
    const bool plotting = context->isPlotGeneration();
    OdDbDatabase* database = m_int.m_pDb;

    // The overall view's lineweight scale.
    double scale = 0.0;
    // On a sheet turned by 90 degrees the scale sits in the off-diagonal terms of the matrix.
    const bool rotated = std::fabs(m(0, 1)) > kZero;
    if ((database && database->getLWDISPLAY()) || plotting) {
      const double g = rotated ? std::max(m(0, 1), m(1, 0)) : std::max(m(0, 0), m(1, 1));
      // Device units per hundredth of a sheet unit: 100 pixels per unit give 1.0. This value lasts
      // only when the layout did not open; otherwise the block below replaces it.
      scale = g * 0.01;
      if (database && database->getMEASUREMENT() == 0)
        scale /= 25.4;
      if (!layout.isNull()) {
        const OdUInt16 flags = layout->plotFlags();
        // A plot that asks for neither lineweights nor plot styles gets a scale of 0.
        if (plotting && !(flags & OdDbPlotSettings::kPrintLineweights) &&
            !(flags & OdDbPlotSettings::kShowPlotStyles)) {
          scale = 0.0;
        } else {
          double s = 1.0;
          if (flags & OdDbPlotSettings::kUseStandardScale) {
            s = layout->standardScaleFactor();
          } else {
            double numerator = 1.0;
            double denominator = 1.0;
            layout->getCustomPrintScale(numerator, denominator);
            s = numerator / denominator;
          }
          // A scale of zero would make 1/s below infinite, so it counts as 1:1.
          if (!nonZero(s))
            s = 1.0;
          // For a positive s this is one paper unit, turned into millimetres for an inch layout.
          // On the sheet it spans 1/s units, whose device length is measured next. With s = 0.5
          // and 50 pixels per unit, the span is 2 units or 100 pixels, giving 1.0 for millimetres
          // and about 0.039 for inches.
          double length = s * std::fabs(1.0 / s);
          if (layout->paperUnits() == OdDbPlotSettings::kInches)
            length *= 25.4;
          OdGePoint3d origin(0.0, 0.0, 0.0);
          OdGePoint3d end(0.0, 1.0 / s, 0.0);
          origin.transformBy(m);
          end.transformBy(m);
          // On a turned sheet the vertical test segment comes out horizontal in the device.
          const double d = rotated ? std::fabs(end.x - origin.x) : std::fabs(end.y - origin.y);
          if (nonZero(length)) {
            scale = d / length * 0.01;
            // Only a plot scales lineweights with the layout: the 1.0 from s = 0.5 becomes 0.5.
            if (nonZero(scale) && plotting && (flags & OdDbPlotSettings::kScaleLineweights))
              scale *= s;
          } else {
            scale = 0.0;
          }
        }
      }
    }
    overall->setLineweightToDcScale(scale);
    overall->setLinetypeScaleMultiplier(1.0);
    overall->setClearMode(1);

    // Must precede the placing loop, since it may add or remove a view.
    if (n > 1 && !layout.isNull())
      applyTopView(layout.get(), overall.get(), context.get());

    if (n > 1) {
      for (OdInt32 i = 0; i < wrapped->numViews(); ++i) {
        OdGsView* view = wrapped->viewAt(i);
        if (context->useContextualColors())
          context->refreshContextualColors(view);
        // Neither view shows a viewport's rectangle: the overall view gives the matrix, and the
        // top view has copied its parameters.
        if (i == m_overallViewIndex || view == m_pTopView.get())
          continue;
        // A view never synchronised may have no record, and so no rectangle to place it by.
        if (OdUInt32(i) >= m_records.length())
          continue;
        ViewportRecord& record = m_records[OdUInt32(i)];
        const double width = record.upperRight.x - record.lowerLeft.x;
        const OdGePoint2d low =
            deviceXY(OdGePoint3d(record.lowerLeft.x, record.lowerLeft.y, 0.0), m);
        const OdGePoint2d high =
            deviceXY(OdGePoint3d(record.upperRight.x, record.upperRight.y, 0.0), m);
        view->setViewport(OdGsDeviceRectDouble{low.x, low.y, high.x, high.y});
        const OdAbstractViewPEPtr viewPE = OdAbstractViewPE::cast(view);
        const double fieldWidth = viewPE.isNull() ? view->fieldWidth() : viewPE->fieldWidth(view);
        // Makes linetypes look as long in the viewport as on the sheet. A viewport 10 units wide
        // that shows 500 model units gets 50. With PSLTSCALE off, or a width of zero that cannot
        // divide, it is 1.
        view->setLinetypeScaleMultiplier(!nonZero(width) || !psltscale ? 1.0 : fieldWidth / width);
        if (record.clipToRebuild) {
          ClippingBoundaryBuilder builder;
          builder.setContext(context.get());
          // The deviation for curved boundaries comes from the overall view, because the boundary
          // lies on the sheet.
          builder.setDeviationSource(overall.get(), false);
          if (builder.build(record.clipEntityId)) {
            record.loopCount = builder.loopCount();
            record.loopSizes = builder.loopSizes();
            record.loopPoints = builder.points();
          } else {
            // A boundary that cannot be built leaves the view without loops. The flag is cleared
            // either way, so the attempt is not repeated until the viewport is synchronised again.
            record.clearLoops();
          }
          record.clipToRebuild = false;
        }
        if (record.loopCount > 0) {
          OdArray<OdGePoint2d> devicePoints;
          // Done at each update, since the matrix changes with zoom and size while the stored
          // points do not.
          for (const OdGePoint3d& point : record.loopPoints)
            devicePoints.append(deviceXY(point, m));
          view->setViewportClipRegion(record.loopCount, record.loopSizes.asArrayPtr(),
                                      devicePoints.asArrayPtr());
        }
        // The same scale as the overall view, so a lineweight has one thickness across the sheet.
        view->setLineweightToDcScale(scale);
      }
    }
  }
  wrapped->update(updatedRect);
  // Undoes the removal made by applyTopView, so the overall view holds the sheet again between
  // updates.
  if (n > 1 && m_viewportsDrawnFirst && !layout.isNull()) {
    const OdDbObjectPtr block = layout->getBlockTableRecordId().openObjectOrThrow();
    overallView()->add(OdGiDrawable::cast(block.get()).get(), gsModel());
  }
}

void OdGsPaperLayoutHelperImpl::onSize(const OdGsDeviceRect& outputRect) {
  OdGsDevice* wrapped = device();
  // The device is resized first, because the overall view's matrix depends on the new size.
  wrapped->onSize(outputRect);
  if (wrapped->numViews() <= 1)
    return;
  const OdGeMatrix3d m = overallView()->worldToDeviceMatrix();
  for (OdInt32 i = 0; i < wrapped->numViews(); ++i) {
    OdGsView* view = wrapped->viewAt(i);
    if (i == m_overallViewIndex || view == m_pTopView.get() || OdUInt32(i) >= m_records.length())
      continue;
    // Only the rectangles are renewed here; clip regions and scales follow at the next update.
    const ViewportRecord& record = m_records[OdUInt32(i)];
    const OdGePoint2d low = deviceXY(OdGePoint3d(record.lowerLeft.x, record.lowerLeft.y, 0.0), m);
    const OdGePoint2d high =
        deviceXY(OdGePoint3d(record.upperRight.x, record.upperRight.y, 0.0), m);
    view->setViewport(OdGsDeviceRectDouble{low.x, low.y, high.x, high.y});
  }
}

// --- The paper link -----------------------------------------------------------------------------

void OdDbGsLinkReactor::erased(const OdDbObject*, bool erasing) {
  OdGsPaperLayoutHelperImpl* helper = m_pPaperHelper;
  if (!helper)
    return;
  if (erasing) {
    if (!m_pView)
      return;
    // The index must be read while the view is still in the device; it is where the view returns
    // if the erasing is undone.
    m_savedIndex = helper->helperInt().indexOfView(m_pView);
    // Holds the view alive while the device no longer does.
    m_pSavedView = m_pView;
    // With its view cleared, this link is not found by the unlinking inside eraseView. It
    // therefore stays on the viewport and can hear the erasing being undone.
    m_pView = nullptr;
    helper->eraseView(m_pSavedView.get());
  } else {
    if (m_pSavedView.isNull())
      return;
    // Set before the view is added, so that linkView finds this link and makes no second one.
    m_pView = m_pSavedView.get();
    // An index of -1 means that the view was not in the device when the viewport was erased, so it
    // goes to the end.
    if (m_savedIndex < 0)
      helper->addView(m_pView);
    else
      helper->insertView(m_savedIndex, m_pView);
    // Let go only now that the device holds the view again.
    m_pSavedView.release();
  }
  // Forced, because the erased or restored viewport frees or takes a place under an unchanged
  // limit.
  helper->syncVisibility(true);
  const OdDbLayoutPtr layout = helper->openLayout();
  if (!layout.isNull())
    helper->syncWithLayout(layout.get());
}

void OdDbGsLinkReactor::modifiedGraphics(const OdDbObject* object) {
  OdGsPaperLayoutHelperImpl* helper = m_pPaperHelper;
  if (!helper || object->isErased() || !m_pView)
    return;
  if (const OdDbViewportPtr viewport = OdDbViewport::cast(object); !viewport.isNull()) {
    helper->syncViewWithViewport(m_pView, viewport.get());
    // A viewport entity may have been switched on or off, which shifts the places under MAXACTVP.
    // For a view without the flag, synchronising it is enough.
    if (isViewportView(m_pView)) {
      helper->syncVisibility(true);
      const OdDbLayoutPtr layout = helper->openLayout();
      if (!layout.isNull())
        helper->syncWithLayout(layout.get());
    }
    return;
  }
  // The notice came from an object other than a viewport, so the viewport is found through the id
  // stored in the link. Synchronising it marks the clip boundary for rebuilding, which matters
  // only while it is clipped by an entity.
  const OdDbViewportPtr viewport =
      OdDbViewport::castChecked(m_viewportId.openObjectOrThrow().get());
  if (viewport->isNonRectClipOn())
    helper->syncViewWithViewport(m_pView, viewport.get());
}

// --- Creation -----------------------------------------------------------------------------------

OdGsPaperLayoutHelperPtr odgsCreatePaperLayoutHelper(OdGsDevice* device,
                                                     const OdDbObjectId& layoutId) {
  OdSmartPtr<OdGsPaperLayoutHelperImpl> helper =
      OdRxObjectImpl<OdGsPaperLayoutHelperImpl>::createObject();
  helper->helperInt().init(device, layoutId);
  return OdGsPaperLayoutHelperPtr(helper.get());
}

void oddbLinkOverallViewport(OdGsPaperLayoutHelper* helper, OdGsView* view) {
  auto* impl = dynamic_cast<OdGsPaperLayoutHelperImpl*>(helper);
  // A helper of another class, a null one, or a view outside the device is refused before anything
  // is linked.
  if (!impl || impl->helperInt().indexOfView(view) < 0)
    throw OdError(eInvalidInput);
  if (impl->helperInt().managesViews())
    impl->helperInt().linkView(view, impl);
}

void oddbRestoreViewsFromDatabase(OdGsLayoutHelper* helper) {
  for (OdInt32 i = 0, n = helper->numViews(); i < n; ++i) {
    OdGsView* view = helper->viewAt(i);
    const OdDbObjectPtr viewport = viewportIdOf(view).openObjectOrNull();
    if (viewport.isNull())
      continue;
    // Database to view: settings changed only in the view are overwritten by those of its
    // viewport.
    OdAbstractViewPE::castChecked(view)->setView(view, viewport.get());
  }
}

void oddbSetViewportFromGsView(OdRxObject* viewport, OdGsView* view) {
  // The opposite direction: the viewport object takes over the settings of the view.
  OdAbstractViewPE::castChecked(viewport)->setView(viewport, view);
}

// Runs after the viewport's own settings have been copied and overrides them where the flags ask
// for it. Flags of 3 replace both the direction and the render mode, flags of 2 only the render
// mode.
void oddbApplyPlanViewToGsView(OdGsView* view, const OdDbViewport* viewport) {
  const OdUInt32 flags = oddbOverallViewportNonPlanFlags(viewport);
  if (flags == 0)
    return;
  const OdAbstractViewPEPtr viewPE = OdAbstractViewPE::castChecked(view);
  if (flags & (1 | 4)) {
    const OdAbstractViewPEPtr viewportPE = OdAbstractViewPE::castChecked(viewport);
    const OdGePoint2d centre = viewport->viewCenter();
    // Looks straight down the Z axis with Y up and keeps the viewport's field size. The centre is
    // an offset from the target: target (10, 0, 0) and centre (2, 3) give the point (12, 3, 0).
    viewPE->setView(view, viewport->viewTarget() + OdGeVector3d(centre.x, centre.y, 0.0),
                    OdGeVector3d::kZAxis, OdGeVector3d::kYAxis, viewportPE->fieldWidth(viewport),
                    viewportPE->fieldHeight(viewport), false);
  }
  if (flags & 2)
    viewPE->setRenderMode(view, 0);
}
