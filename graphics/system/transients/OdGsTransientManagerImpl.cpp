/*
 * Keeps two linked sets of books on transient drawables and mirrors them into the device's views.
 * m_drawables maps a drawable to its record, which lists its placements (viewport, mode, sub
 * mode); m_modes maps each mode, viewport and sub mode to an ordered list of pointers to those
 * records. Adding writes both sides and then puts the drawable into the view under the mode's
 * model; erasing clears both sides and the view. The lists hold bare record addresses, so a record
 * must not move, and may go only after it has left each list.
 */
#include "graphics/system/transients/OdGsTransientManagerImpl.h"

#include "graphics/system/device/OdGsBaseVectorizeDevice.h"
#include "graphics/system/view/OdGsViewImpl.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

#include <algorithm>
#include <limits>
#include <set>

namespace {

// Render types of the modes' models; 4 is not used by transients.
constexpr OdInt32 kModeRenderTypes[OdGsTransientManagerImpl::kModeCount] = {0, 1, 2, 3, 5, 6};

// A mode indexes m_modes and kModeRenderTypes directly, so a mode that comes from a caller is
// checked here first.
bool isMode(OdInt32 mode) {
  return mode >= 0 && mode < OdGsTransientManagerImpl::kModeCount;
}

bool listed(const OdGiViewportNumbers& viewports, OdUInt32 viewport) {
  return std::find(viewports.begin(), viewports.end(), viewport) != viewports.end();
}

// The viewport number a view reports: the viewport id of its client view information, which
// carries the view's own identifier (not the id the client gave, -1 for views a layout helper
// made).
OdInt32 reportedViewportId(const OdGsViewImpl& view) {
  OdGsClientViewInfo info;
  view.clientViewInfo(info);
  return info.viewportId;
}

} // namespace

// The device may be null. Then an empty viewport list resolves to nothing and no view is found, so
// placements are recorded without anything being shown.
OdGiTransientManagerPtr OdGsTransientManagerImpl::create(OdGsBaseVectorizeDevice* device) {
  OdGiTransientManagerPtr manager = OdRxObjectImpl<OdGsTransientManagerImpl>::createObject();
  static_cast<OdGsTransientManagerImpl*>(manager.get())->m_pDevice = device;
  return manager;
}

// An empty list stands for the viewports of all the device's views; a list with entries is
// returned as it is, duplicates included.
OdGiViewportNumbers OdGsTransientManagerImpl::resolve(const OdGiViewportNumbers& viewports) const {
  if (!viewports.isEmpty() || !m_pDevice)
    return viewports;
  OdGiViewportNumbers all;
  for (OdInt32 i = 0; i < m_pDevice->numViews(); ++i) {
    const auto* view = dynamic_cast<const OdGsViewImpl*>(m_pDevice->viewAt(i));
    const OdInt32 reported = view ? reportedViewportId(*view) : -1;
    if (reported == -1)
      continue;
    const auto number = static_cast<OdUInt32>(reported);
    // Views that report the same number contribute it once.
    if (!listed(all, number))
      all.append(number);
  }
  return all;
}

OdGsViewImpl* OdGsTransientManagerImpl::findView(OdUInt32 viewport) const {
  if (!m_pDevice)
    return nullptr;
  // Searched from the end: when several views report the same number, the last one in the device
  // is used.
  for (OdInt32 i = m_pDevice->numViews(); i-- > 0;) {
    auto* view = dynamic_cast<OdGsViewImpl*>(m_pDevice->viewAt(i));
    if (view && static_cast<OdUInt32>(reportedViewportId(*view)) == viewport)
      return view;
  }
  return nullptr;
}

// Moves the drawable's holder to just before that of `following`. In A B C D, moving D before B
// takes index 3 to index 1 and gives A D B C. Moving A before D removes index 0 first, so the
// target slips from 3 to 2 and the result is B C A D.
void OdGsTransientManagerImpl::placeBefore(OdGsViewImpl& view, OdGiDrawable* drawable,
                                           OdGiDrawable* following, OdGsModel* model) {
  OdGsViewImpl::DrawableHolderArray& holders = view.drawables();
  auto find = [&](const OdGiDrawable* wanted) -> OdInt64 {
    for (OdUInt32 i = holders.length(); i-- > 0;) {
      const OdGsViewImpl::DrawableHolder& holder = holders[i];
      // The model must match too, because the same drawable may stand in the view once for each
      // mode.
      if (!holder.drawableId && holder.drawable.get() == wanted && holder.model.get() == model)
        return i;
    }
    return -1;
  };
  const OdInt64 from = find(drawable);
  OdInt64 to = find(following);
  // Nothing moves when either holder is missing or the two are already neighbours in the right
  // order.
  if (from < 0 || to < 0 || from + 1 == to)
    return;
  // Copied before the removal, which would otherwise leave nothing to insert.
  const OdGsViewImpl::DrawableHolder moved = holders[static_cast<OdUInt32>(from)];
  holders.removeAt(static_cast<OdUInt32>(from));
  if (from < to)
    --to;
  holders.insertAt(static_cast<OdUInt32>(to), moved);
}

bool OdGsTransientManagerImpl::addTransientDrawable(OdGiDrawable* drawable, OdInt32 mode,
                                                    OdInt32 subMode,
                                                    const OdGiViewportNumbers& viewports) {
  if (!drawable || !isMode(mode))
    return false;
  const OdGiViewportNumbers numbers = resolve(viewports);
  DrawableRecord& record = m_drawables[drawable];
  if (record.drawable.isNull())
    record.drawable = drawable;
  ModeRecord& modeRecord = m_modes[mode];
  for (const OdUInt32 viewport : numbers) {
    const Placement placement{viewport, mode, subMode};
    // A placement is recorded once, however often it is requested; this also absorbs a viewport
    // number repeated in the caller's list.
    if (std::find(record.placements.begin(), record.placements.end(), placement) !=
        record.placements.end())
      continue;
    SubModeMap& subModes = modeRecord.viewports[viewport];
    auto [entry, isNew] = subModes.try_emplace(subMode);
    OdGiDrawable* following = nullptr;
    // Sub modes are kept in ascending order. If 10 and 30 exist and 20 is new, the first drawable
    // of 30 becomes `following`, and the new drawable has to come before it in the view.
    if (isNew) {
      auto next = std::next(entry);
      if (next != subModes.end() && !next->second.empty())
        following = next->second.front()->drawable.get();
    }
    entry->second.push_back(&record);
    record.placements.push_back(placement);
    // The placement stays in the books even when no view has this number; only the model and the
    // view are then left alone.
    OdGsViewImpl* view = findView(viewport);
    if (!view)
      continue;
    // The model is made when the mode first reaches a real view, then shared by all viewports of
    // that mode until the mode is empty.
    if (modeRecord.model.isNull()) {
      modeRecord.model = OdGsModel::cast(m_pDevice->createModel().get());
      if (modeRecord.model.isNull())
        throw OdError(eNotThatKindOfClass);
      modeRecord.model->setRenderType(kModeRenderTypes[mode]);
    }
    view->add(drawable, modeRecord.model.get());
    // placeBefore searches for the holder that the add above creates, so it can only run after it.
    if (following)
      placeBefore(*view, drawable, following, modeRecord.model.get());
  }
  return true;
}

// Emptiness is judged by the viewport map alone, so callers must first remove the map entries they
// have emptied.
void OdGsTransientManagerImpl::releaseModelIfUnused(ModeRecord& modeRecord) {
  if (modeRecord.viewports.empty())
    modeRecord.model.release();
}

// Takes the record out of the mode's lists and the drawable out of the view. The caller still has
// to remove the placement from record.placements.
void OdGsTransientManagerImpl::removePlacement(DrawableRecord& record, const Placement& placement) {
  ModeRecord& modeRecord = m_modes[placement.mode];
  auto viewportEntry = modeRecord.viewports.find(placement.viewport);
  if (viewportEntry != modeRecord.viewports.end()) {
    SubModeMap& subModes = viewportEntry->second;
    auto subModeEntry = subModes.find(placement.subMode);
    if (subModeEntry != subModes.end()) {
      std::vector<DrawableRecord*>& list = subModeEntry->second;
      auto found = std::find(list.begin(), list.end(), &record);
      if (found != list.end())
        list.erase(found);
      // Empty entries must not linger: findFreeSubMode treats a sub mode as taken when its key
      // exists, and the model is released only when no viewport key is left.
      if (list.empty())
        subModes.erase(subModeEntry);
    }
    if (subModes.empty())
      modeRecord.viewports.erase(viewportEntry);
  }
  // The view erases the drawable while the mode's model still lives.
  OdGsModelPtr keep = modeRecord.model;
  releaseModelIfUnused(modeRecord);
  if (OdGsViewImpl* view = findView(placement.viewport))
    view->erase(record.drawable.get());
}

bool OdGsTransientManagerImpl::eraseTransientDrawable(OdGiDrawable* drawable,
                                                      const OdGiViewportNumbers& viewports) {
  if (!drawable)
    return false;
  const OdGiViewportNumbers numbers = resolve(viewports);
  // A drawable that is not held counts as erased, so the answer is true; only a null drawable
  // gives false.
  auto found = m_drawables.find(drawable);
  if (found == m_drawables.end())
    return true;
  DrawableRecord& record = found->second;
  // Walking backwards keeps the indices still to be visited valid while placements are erased.
  for (std::size_t i = record.placements.size(); i-- > 0;) {
    const Placement placement = record.placements[i];
    if (!listed(numbers, placement.viewport))
      continue;
    removePlacement(record, placement);
    record.placements.erase(record.placements.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // The record goes only when no placement is left, as the mode lists would otherwise keep a
  // dangling pointer. A drawable erased from viewport 2 but still in 3 keeps its record.
  if (record.placements.empty())
    m_drawables.erase(found);
  return true;
}

// Works from the mode's side: it takes the whole list of a sub mode in each viewport and then
// corrects the records of the drawables in it.
bool OdGsTransientManagerImpl::eraseTransientGroup(OdInt32 mode, OdInt32 subMode,
                                                   const OdGiViewportNumbers& viewports) {
  if (!isMode(mode))
    return false;
  ModeRecord& modeRecord = m_modes[mode];
  OdGsModelPtr keep = modeRecord.model;
  for (const OdUInt32 viewport : resolve(viewports)) {
    auto viewportEntry = modeRecord.viewports.find(viewport);
    if (viewportEntry == modeRecord.viewports.end())
      continue;
    SubModeMap& subModes = viewportEntry->second;
    auto subModeEntry = subModes.find(subMode);
    if (subModeEntry == subModes.end())
      continue;
    // The list is moved out first, so it can still be walked after its map entry is gone.
    const std::vector<DrawableRecord*> list = std::move(subModeEntry->second);
    subModes.erase(subModeEntry);
    if (subModes.empty())
      modeRecord.viewports.erase(viewportEntry);
    OdGsViewImpl* view = list.empty() ? nullptr : findView(viewport);
    const Placement placement{viewport, mode, subMode};
    for (DrawableRecord* record : list) {
      if (view)
        view->erase(record->drawable.get());
      auto& placements = record->placements;
      auto at = std::find(placements.begin(), placements.end(), placement);
      if (at != placements.end())
        placements.erase(at);
      // This destroys the record, so it comes last in the loop, after the view has erased the
      // drawable and the placement has been removed.
      if (placements.empty())
        m_drawables.erase(record->drawable.get());
    }
  }
  releaseModelIfUnused(modeRecord);
  return true;
}

void OdGsTransientManagerImpl::updateTransientDrawable(OdGiDrawable* drawable,
                                                       const OdGiViewportNumbers& viewports) {
  if (!drawable)
    return;
  auto found = m_drawables.find(drawable);
  if (found == m_drawables.end())
    return;
  const OdGiViewportNumbers numbers = resolve(viewports);
  // The sets make each model hear of the change once, even if the drawable stands in several
  // viewports or sub modes. Placements whose mode has no model fall back to invalidating the view.
  std::set<OdGsModel*> models;
  std::set<OdUInt32> unmodelled;
  for (const Placement& placement : found->second.placements) {
    if (!listed(numbers, placement.viewport))
      continue;
    if (OdGsModel* model = m_modes[placement.mode].model.get())
      models.insert(model);
    else
      unmodelled.insert(placement.viewport);
  }
  for (OdGsModel* model : models)
    model->onModified(drawable, static_cast<OdGiDrawable*>(nullptr));
  for (const OdUInt32 viewport : unmodelled)
    if (OdGsViewImpl* view = findView(viewport))
      view->invalidate();
}

// Children are not recorded. Adding, erasing or updating one counts as a change of its parent.
bool OdGsTransientManagerImpl::addChildDrawable(OdGiDrawable* child, OdGiDrawable* parent) {
  updateChildDrawable(child, parent);
  return true;
}

bool OdGsTransientManagerImpl::eraseChildDrawable(OdGiDrawable* child, OdGiDrawable* parent) {
  updateChildDrawable(child, parent);
  return true;
}

void OdGsTransientManagerImpl::updateChildDrawable(OdGiDrawable*, OdGiDrawable* parent) {
  // The empty list reaches the parent in all viewports; a null parent, or one not held, is
  // ignored.
  updateTransientDrawable(parent, OdGiViewportNumbers());
}

// Finds the smallest sub mode from `from` upwards that the viewport does not use. With 0, 1, 2 and
// 5 in use, 0 gives 3 and 5 gives 6. `from` must fit OdInt32; counting in 64 bits lets the value
// pass the largest OdInt32 without overflow, which is reported as -1.
OdInt64 OdGsTransientManagerImpl::freeFrom(const ModeRecord& modeRecord, OdUInt32 viewport,
                                           OdInt64 from) const {
  auto viewportEntry = modeRecord.viewports.find(viewport);
  if (viewportEntry == modeRecord.viewports.end())
    return from;
  const SubModeMap& subModes = viewportEntry->second;
  OdInt64 value = from;
  for (auto at = subModes.lower_bound(static_cast<OdInt32>(from));
       at != subModes.end() && at->first == value; ++at)
    ++value;
  return value > std::numeric_limits<OdInt32>::max() ? -1 : value;
}

// Returns 1 when the requested sub mode is free in all the viewports and stays as it is, 2 when it
// was replaced by a free one, and 0 for a bad mode or when none is left.
OdUInt32 OdGsTransientManagerImpl::findFreeSubMode(OdInt32 mode, OdInt32& subMode,
                                                   const OdGiViewportNumbers& viewports) {
  if (!isMode(mode))
    return 0;
  const ModeRecord& modeRecord = m_modes[mode];
  const OdGiViewportNumbers numbers = resolve(viewports);
  bool taken = false;
  for (const OdUInt32 viewport : numbers) {
    auto viewportEntry = modeRecord.viewports.find(viewport);
    if (viewportEntry != modeRecord.viewports.end() && viewportEntry->second.count(subMode)) {
      taken = true;
      break;
    }
  }
  if (!taken)
    return 1;
  OdInt64 value = 0;
  // Repeats until one value is free in every viewport. With 0 and 1 used in the first viewport and
  // 2 in the second, the first raises the value to 2 and the second to 3; the next pass moves
  // nothing, so 3 is the answer. The value only grows, so the loop ends.
  for (bool moved = true; moved;) {
    moved = false;
    for (const OdUInt32 viewport : numbers) {
      const OdInt64 free = freeFrom(modeRecord, viewport, value);
      if (free < 0)
        return 0;
      if (free > value) {
        value = free;
        moved = true;
      }
    }
  }
  subMode = static_cast<OdInt32>(value);
  return 2;
}

// Null for a bad mode, and also while the mode has no model.
OdGsModel* OdGsTransientManagerImpl::modeModel(OdInt32 mode) const {
  return isMode(mode) ? m_modes[mode].model.get() : nullptr;
}

bool OdGsTransientManagerImpl::holds(const OdGiDrawable* drawable) const {
  return m_drawables.count(drawable) != 0;
}

// Counts combinations of viewport, mode and sub mode: a drawable in one sub mode of two viewports
// counts 2.
std::size_t OdGsTransientManagerImpl::placementCount(const OdGiDrawable* drawable) const {
  auto found = m_drawables.find(drawable);
  return found == m_drawables.end() ? 0 : found->second.placements.size();
}

// --- Protocol extension
// ---------------------------------------------------------------------------

OdGiTransientManager* OdGsTransientManagerPEImpl::transientManager(OdGsDevice* device) const {
  // A device of another class has no manager here: reading gives null and setting does nothing.
  auto* vectorizeDevice = dynamic_cast<OdGsBaseVectorizeDevice*>(device);
  return vectorizeDevice ? vectorizeDevice->transientManager() : nullptr;
}

void OdGsTransientManagerPEImpl::setTransientManager(OdGsDevice* device,
                                                     OdGiTransientManager* manager) {
  if (auto* vectorizeDevice = dynamic_cast<OdGsBaseVectorizeDevice*>(device))
    vectorizeDevice->setTransientManager(manager);
}

OdGsTransientManagerPEImpl& OdGsTransientManagerPEImpl::instance() {
  // Made at first use and kept until the program ends, so the address given to the device class
  // stays valid while attached.
  static OdStaticRxObject<OdGsTransientManagerPEImpl> extension;
  return extension;
}

void odgsAttachTransientManagerPE() {
  // The device class must already be registered, since its descriptor is used unchecked here.
  OdGsBaseVectorizeDevice::classDescriptor()->attachExtension(
      OdGiTransientManagerPE::classDescriptor(), &OdGsTransientManagerPEImpl::instance());
}

void odgsDetachTransientManagerPE() {
  // The descriptor may be null when the device class is no longer registered; then there is
  // nothing to detach from.
  if (OdRxClass* devices = OdGsBaseVectorizeDevice::classDescriptor())
    devices->detachExtension(OdGiTransientManagerPE::classDescriptor());
}
