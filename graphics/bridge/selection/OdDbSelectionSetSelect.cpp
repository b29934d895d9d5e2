// Selection through a graphics view: the view runs its selection over the device points and a
// reactor adds the top-level entities of the viewport's space to the set.

#include "graphics/bridge/selection/OdDbSelectionSet.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/symboltables/OdAbstractViewPE.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/objects/OdDbViewport.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/bridge/selection/OdDbParametrizedSFilter.h"
#include "graphics/system/view/OdGsViewImpl.h"
#include "graphics/vectorise/OdGsSelectionReactor.h"
#include "graphics/vectorise/vectorizer/OdGiDrawableDesc.h"
#include "runtime/objects/OdError.h"
#include "runtime/values/OdRoundToInt.h"

#include <vector>

namespace {

// Collects entities while the view runs its selection. The pointers are borrowed: filter, set and
// space block must outlive the reactor, which select() ensures by keeping it on its own stack. A
// null filter lets every entity through.
class SelectionReactor : public OdGsSelectionReactor {
public:
  SelectionReactor(const OdDbSelectionFilter* filter, OdDbStub* spaceBlock, OdDbSelectionSet* set,
                   OdInt32 mode)
      : m_filter(filter), m_spaceBlock(spaceBlock), m_set(set), m_mode(mode) {}

  // Subentities are not collected: the view hands over the drawable chain instead.
  OdUInt32 reportPath(const OdGiPathNode&, const OdGiViewport&) override { return kNotImplemented; }

  bool reportDrawable(const OdGiDrawableDesc& desc) override {
    // A drawable without a parent is the root of the chain, so there is no top-level entity above
    // it to report. The check also makes the first step of the climb below valid.
    if (!desc.m_pParent)
      return false;
    const OdGiDrawableDesc* top = &desc;
    // Stops one level below the root. For a line inside a block reference in model space the chain
    // is line, reference, space block, and the reference is what gets selected.
    while (top->m_pParent->m_pParent)
      top = top->m_pParent;
    // Drawables without a database id, and chains rooted in another block than the viewport's
    // space, add nothing to the set.
    if (!top->m_persistId || top->m_pParent->m_persistId != m_spaceBlock)
      return true;
    // The flags go on the top-level entity, not on the nested drawable that was hit, and they are
    // set before the filter is asked.
    top->m_nSelectionFlags |= OdGiDrawableDesc::kSelected;
    if (m_mode == OdDbVisualSelection::kPoint)
      top->m_nSelectionFlags |= OdGiDrawableDesc::kStopSelection;
    const OdDbObjectId id(top->m_persistId);
    if (!m_filter || m_filter->accept(id))
      m_set->append(id);
    return true;
  }

private:
  const OdDbSelectionFilter* m_filter;
  OdDbStub* m_spaceBlock;
  OdDbSelectionSet* m_set;
  OdInt32 m_mode;
};

OdGsDevicePoint toDevice(const OdGeMatrix3d& worldToDevice, const OdGePoint3d& point) {
  const OdGePoint3d device = worldToDevice * point;
  return OdGsDevicePoint{odrxRoundToInt(device.x), odrxRoundToInt(device.y)};
}

} // namespace

OdDbSelectionSetPtr OdDbSelectionSet::select(const OdDbObjectId& viewportId, OdInt32 count,
                                             const OdGePoint3d* points,
                                             OdDbVisualSelection::Mode mode,
                                             OdDbVisualSelection::SubentSelectionMode subentities,
                                             const OdRxObject* filter) {
  const OdDbObjectPtr viewport = viewportId.openObjectOrThrow(OdDb::kForRead);
  const OdSmartPtr<OdDbAbstractViewportData> data = OdDbAbstractViewportData::cast(viewport.get());
  if (data.isNull())
    throw OdError(eNotThatKindOfClass);
  OdDbDatabase* database = viewport->database();
  // The filter argument may be a ready selection filter or a result-buffer chain, from which a
  // filter is built here. Any other class is an error, and null leaves the selection unfiltered.
  OdSmartPtr<OdDbSelectionFilter> selectionFilter;
  if (filter) {
    selectionFilter = OdDbSelectionFilter::cast(filter);
    if (selectionFilter.isNull()) {
      const OdResBuf* chain = OdResBuf::cast(filter).get();
      if (!chain)
        throw OdError(eNotThatKindOfClass);
      selectionFilter = OdDbParametrizedSFilter::createObject(chain, database);
    }
  }
  // Subentity paths and the view made for a drawing that is not displayed come later.
  OdGsViewImpl* view = OdGsViewImpl::cast(data->gsView(viewport.get())).get();
  if (subentities == OdDbVisualSelection::kEnableSubents || !view)
    throw OdError(eNotImplementedYet);

  const OdGeMatrix3d worldToDevice = view->worldToDeviceMatrix();
  OdInt32 viewMode = 0;
  switch (mode) {
  case OdDbVisualSelection::kPoint:
    viewMode = 16;
    break;
  case OdDbVisualSelection::kBox: {
    if (count != 2)
      throw OdError(eInvalidInput);
    // The direction of the box decides its mode, measured along the eye's x axis: from x 2 to x 8
    // gives 0, from 8 to 2 gives 1. Equal x values also give 1.
    const OdGeMatrix3d worldToEye = view->worldToEyeMatrix();
    viewMode = (worldToEye * points[1]).x > (worldToEye * points[0]).x ? 0 : 1;
    break;
  }
  default:
    viewMode = mode - 2;
    break;
  }
  std::vector<OdGsDevicePoint> device;
  // More than two points, or a mode past kCrossing, go to the view as they are, one device point
  // for each. Only the simpler modes reach the branches below, where a lone point is widened into
  // a square.
  if (count > 2 || mode > OdDbVisualSelection::kCrossing) {
    for (OdInt32 i = 0; i < count; ++i)
      device.push_back(toDevice(worldToDevice, points[i]));
  } else if (count == 1) {
    // The pick box is a half-width in pixels: with 3, a point at device (100, 50) becomes the
    // square from (97, 47) to (103, 53). The same 3 serves when the database has no host services.
    const OdInt32 pickBox = database->appServices() ? database->appServices()->getPICKBOX() : 3;
    const OdGsDevicePoint centre = toDevice(worldToDevice, points[0]);
    device.push_back(OdGsDevicePoint{centre.x - pickBox, centre.y - pickBox});
    device.push_back(OdGsDevicePoint{centre.x + pickBox, centre.y + pickBox});
  } else if (count == 2) {
    device.push_back(toDevice(worldToDevice, points[0]));
    device.push_back(toDevice(worldToDevice, points[1]));
  }
  // The set is created before the points are judged, so too few of them give the caller an empty
  // set and not null.
  const OdDbSelectionSetPtr set = createObject(database);
  // Modes below kFence need no minimum here, a fence needs two points and the modes after it
  // three. A count of zero leaves the device points empty and is caught by the second test.
  const bool enough = mode < OdDbVisualSelection::kFence ||
                      (mode == OdDbVisualSelection::kFence && count >= 2) || count >= 3;
  if (!enough || device.empty())
    return set;
  // Viewport number 1 is the paper sheet itself, so its entities belong to paper space. Other
  // viewports, and viewport objects that are not OdDbViewport entities, look into model space.
  OdDbObjectId spaceBlock = database->getModelSpaceId();
  if (const OdDbViewport* entity = OdDbViewport::cast(viewport.get()).get())
    if (entity->number() == 1)
      spaceBlock = database->getPaperSpaceId();
  SelectionReactor reactor(selectionFilter.get(), spaceBlock.stub(), set.get(), mode);
  // The reactor fills the set during this call; the local smart pointers keep filter and set alive
  // until it returns.
  view->select(device.data(), OdInt32(device.size()), &reactor, viewMode);
  return set;
}
