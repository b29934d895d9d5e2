// Selection through a graphics view: the view selects, a reactor filters its hits into the set.

#include "display/bridge/selection/MemoryGsView.h"
#include "display/bridge/selection/OdDbParametrizedSFilter.h"
#include "display/bridge/selection/OdDbSelectionSet.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/symboltables/OdAbstractViewPE.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/objects/OdDbViewport.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint3d.h"
#include "graphics/system/view/OdGsViewImpl.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiPathNode.h"
#include "graphics/vectorise/OdGsSelectionReactor.h"
#include "graphics/vectorise/vectorizer/OdGiDrawableDesc.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/values/OdRoundToInt.h"

#include <cmath>
#include <map>

namespace {

// The view's selection modes.
constexpr OdInt32 kViewWindow = 0;
constexpr OdInt32 kViewCrossing = 1;
constexpr OdInt32 kViewPointPick = 16;

// A viewport entity that is the first of its layout (the overall viewport).
bool isOverallViewport(const OdRxObject* object) {
  // A null object or one of another class gives null here and so counts as not overall.
  auto* viewport = dynamic_cast<const OdDbViewport*>(object);
  return viewport && !viewport->objectId().isNull() &&
         oddbViewportNumber(viewport, /*skipErased=*/false) == 1;
}

// Receives the hits of the view and puts them into the set. With subentities reportPath does the
// work, without them reportDrawable does. Both take only hits whose outermost drawable is the
// expected space. The filter and the set are held as plain pointers, so they must outlive the
// reactor.
class SelectionReactor : public OdGsSelectionReactor {
public:
  SelectionReactor(const OdDbSelectionFilter* filter, const OdDbObjectId& spaceId,
                   OdDbSelectionSet* set, OdDbVisualSelection::Mode mode, bool subents,
                   const OdGePoint3d& pickPoint, std::map<OdDbObjectId, OdDbObjectId> clips)
      : m_filter(filter), m_spaceId(spaceId), m_set(set), m_mode(mode), m_subents(subents),
        m_pickPoint(pickPoint), m_clips(std::move(clips)) {}

  OdUInt32 reportPath(const OdGiPathNode& path, const OdGiViewport& viewport) override {
    if (!m_subents)
      return kNotImplemented;
    // The filter is asked about the innermost drawable of the path here, whereas reportDrawable
    // asks it about the top-level entity.
    if (m_filter && !m_filter->accept(OdDbObjectId(path.persistentDrawableId())))
      return 0;
    OdDbObjectIdArray ids; // innermost first
    const OdGiPathNode* node = &path;
    // Collects every id but the outermost, on which node is left standing for the space test. A
    // line inside a block reference gives the line and then the reference.
    for (; node->parent(); node = node->parent())
      ids.append(OdDbObjectId(node->persistentDrawableId()));
    if (OdDbObjectId(node->persistentDrawableId()) != m_spaceId)
      return 2;
    if (ids.isEmpty())
      return 0;
    const OdDbObjectPtr innermost = ids[0].openObjectOrThrow();
    const OdDbEntity* entity = OdDbEntity::castChecked(innermost.get()).get();
    const OdGsMarker marker = path.selectionMarker();
    const OdGeMatrix3d viewTransform = viewport.getModelToEyeTransform();
    bool added = false;
    // The types are tried from 5 down to 1. The first type that yields a path ends the search, and
    // all paths of that type are added.
    for (OdInt32 type = 5; type >= 1 && !added; --type) {
      OdDbSubentityPathArray paths;
      entity->subentityQuery17(OdDb::SubentType(type), marker, m_pickPoint, viewTransform, paths);
      for (const OdDbSubentityPath& subentPath : paths) {
        m_set->append(subentPath);
        added = true;
      }
    }
    // Only for a point pick with a positive marker for which no subentity type gave a path.
    if (!added && m_mode == OdDbVisualSelection::kPoint && marker > 0) {
      // An attribute (or other part) of a block reference: the path up to the reference.
      if (ids.length() >= 2 &&
          !OdDbBlockReference::cast(ids[1].openObjectOrNull().get()).isNull()) {
        OdDbObjectIdArray outerToInner;
        // Reverses the list and leaves out ids[0]. With three ids, i takes the values 2 and 1, so
        // the outermost id comes first and the reference last; the set files the path under the
        // first.
        for (OdUInt32 i = ids.length(); i-- > 1;)
          outerToInner.append(ids[i]);
        m_set->append(OdDbSubentityPath(outerToInner, OdDb::SubentType(0), OdInt32(marker)));
      } else if (ids.length() == 1 && !OdDbBlockReference::cast(innermost.get()).isNull()) {
        // The reference itself was hit directly in the space; a single id needs no reversing.
        m_set->append(OdDbSubentityPath(ids, OdDb::SubentType(0), OdInt32(marker)));
      }
    }
    return m_mode == OdDbVisualSelection::kPoint ? 3 : 0;
  }

  bool reportDrawable(const OdGiDrawableDesc& desc) override {
    // A drawable without a parent is the root itself, not an entity in it. The test also lets the
    // loop below read m_pParent->m_pParent.
    if (!desc.m_pParent)
      return false;
    const OdGiDrawableDesc* topLevel = &desc;
    // Climbs until the parent is the root, so a hit deep inside nested blocks selects the
    // outermost reference.
    while (topLevel->m_pParent->m_pParent)
      topLevel = topLevel->m_pParent;
    const OdGiDrawableDesc* root = topLevel->m_pParent;
    if (!topLevel->m_persistId || OdDbObjectId(root->m_persistId) != m_spaceId)
      return true;
    // The flags are set before the filter is asked, so an entity that the filter refuses is marked
    // as well, and in a point pick it carries the stop flag too.
    topLevel->m_nSelectionFlags |= OdGiDrawableDesc::kSelected;
    if (m_mode == OdDbVisualSelection::kPoint)
      topLevel->m_nSelectionFlags |= OdGiDrawableDesc::kStopSelection;
    const OdDbObjectId id(topLevel->m_persistId);
    if (!m_filter || m_filter->accept(id))
      m_set->append(id);
    // The hit entity may be the clip boundary of a viewport. The viewport is judged by the filter
    // on its own, so it can be added even when its boundary is refused.
    if (!m_clips.empty()) {
      const auto found = m_clips.find(id);
      if (found != m_clips.end() && (!m_filter || m_filter->accept(found->second)))
        m_set->append(found->second);
    }
    return true;
  }

private:
  const OdDbSelectionFilter* m_filter;
  OdDbObjectId m_spaceId;
  OdDbSelectionSet* m_set;
  OdDbVisualSelection::Mode m_mode;
  bool m_subents;
  OdGePoint3d m_pickPoint;
  // From the id of a clip boundary entity to the id of the viewport it clips; left empty when
  // subentities are collected.
  std::map<OdDbObjectId, OdDbObjectId> m_clips;
};

} // namespace

OdSmartPtr<MemoryGsView> MemoryGsView::create() {
  return OdRxObjectImpl<MemoryGsView>::createObject();
}

MemoryGsView::MemoryGsView() = default;
// The view goes first because it was given the context, and its class was found after loading the
// module. The module goes last so that it outlasts the objects made with it.
MemoryGsView::~MemoryGsView() {
  m_pView.release();
  m_pContext.release();
  m_pModule.release();
}

OdGsViewImpl* MemoryGsView::view() const {
  return static_cast<OdGsViewImpl*>(m_pView.get());
}

// Builds a view that shows one space of the database as the viewport object sees it. The returned
// pointer is owned by this object and must not be used after it is gone.
OdGsViewImpl* MemoryGsView::setup(OdDbDatabase* database, const OdRxObject* viewportObject) {
  if (!database)
    throw OdError(eNoDatabase);
  // Loaded before the lookup below, which needs the view class to be in the class dictionary.
  m_pModule = odrxGetDynamicLinker()->loadModule(u"VO_Do.dll");
  const OdSmartPtr<OdRxClass> viewClass =
      OdRxClass::cast(odrxGetClassDictionary()->getByKey(u"OdGsViewImpl").get());
  if (viewClass.isNull())
    throw OdError(eNotInitializedYet);
  const OdRxObjectPtr created = viewClass->createInstance();
  auto* view = dynamic_cast<OdGsViewImpl*>(created.get());
  if (!view)
    throw OdError(eNotThatKindOfClass);
  const OdAbstractViewPEPtr viewPE = OdAbstractViewPE::castChecked(view);
  m_pView = created;
  m_pContext = OdRxObjectImpl<OdGiContextForDbDatabase>::createObject();
  m_pContext->setDatabase(database);
  view->setUserGiContext(m_pContext.get());
  OdGsClientViewInfo info;
  const OdDbObject* object = dynamic_cast<const OdDbObject*>(viewportObject);
  m_pContext->prepareClientViewInfo(object ? object->objectId().stub() : nullptr, info);
  view->init(nullptr, &info);
  // The same choice of space as in select. The two must agree, since the reactor drops hits whose
  // root is another space.
  const OdDbObjectId spaceId =
      isOverallViewport(viewportObject) ? database->getPaperSpaceId() : database->getModelSpaceId();
  const OdDbObjectPtr space = spaceId.openObjectOrThrow();
  view->add(OdGiDrawable::cast(space.get()).get(), nullptr);
  viewPE->setView(view, viewportObject);
  // 1280 × 1024 with the y axis pointing down, as on a screen.
  view->setViewport(OdGsDeviceRect{0, 1024, 1280, 0});
  return view;
}

OdDbSelectionSetPtr OdDbSelectionSet::select(const OdDbObjectId& viewportId, OdInt32 count,
                                             const OdGePoint3d* points,
                                             OdDbVisualSelection::Mode mode,
                                             OdDbVisualSelection::SubentSelectionMode subents,
                                             const OdRxObject* filter) {
  // The filter first: nothing else is held when it is refused.
  OdSmartPtr<OdDbSelectionFilter> selectionFilter;
  // A result-buffer chain is only remembered at first; the filter made from it needs the database,
  // which is not known until the viewport is open.
  const OdResBuf* chain = nullptr;
  if (filter) {
    selectionFilter = OdDbSelectionFilter::cast(filter);
    if (selectionFilter.isNull()) {
      chain = dynamic_cast<const OdResBuf*>(filter);
      if (!chain)
        throw OdError_NotThatKindOfClass(filter->getRxClass(),
                                         OdDbSelectionFilter::classDescriptor());
    }
  }
  // A count of zero may come with null points; a negative count may not.
  if (count < 0 || (count > 0 && !points))
    throw OdError(eInvalidInput);

  const OdDbObjectPtr viewport = viewportId.openObjectOrThrow();
  const OdDbAbstractViewportDataPtr data = OdDbAbstractViewportData::castChecked(viewport.get());
  OdDbDatabase* database = viewport->database();
  if (!database)
    throw OdError(eNoDatabase);
  // Declared outside the branch so that a view made for this call lives until the selection is
  // finished.
  MemoryGsViewPtr memoryView;
  OdGsViewImpl* view = OdGsViewImpl::cast(data->gsView(viewport.get())).get();
  if (!view) {
    memoryView = MemoryGsView::create();
    view = memoryView->setup(database, viewport.get());
  }

  const OdGeMatrix3d worldToDevice = view->worldToDeviceMatrix();
  OdInt32 viewMode = kViewWindow;
  switch (mode) {
  case OdDbVisualSelection::kPoint:
    viewMode = kViewPointPick;
    break;
  case OdDbVisualSelection::kBox: {
    if (count != 2)
      throw OdError(eInvalidInput);
    const OdGeMatrix3d worldToEye = view->worldToEyeMatrix();
    // The direction is judged in eye coordinates. Eye x going from 2 to 7 gives a window; going
    // from 7 to 2, or staying equal, gives a crossing.
    viewMode =
        (worldToEye * points[1]).x > (worldToEye * points[0]).x ? kViewWindow : kViewCrossing;
    break;
  }
  case OdDbVisualSelection::kWindow:
    viewMode = kViewWindow;
    break;
  case OdDbVisualSelection::kCrossing:
    viewMode = kViewCrossing;
    break;
  default:
    // Fence 4, window polygon 5 and crossing polygon 6 become 2, 3 and 4 for the view.
    viewMode = OdInt32(mode) - 2;
    break;
  }

  OdArray<OdGsDevicePoint> devicePoints;
  OdGePoint3d pickPoint;
  const auto toDevice = [&](const OdGePoint3d& point) {
    // Keeps the unrounded device point of the latest call, so after several points the reactor
    // gets the last one.
    pickPoint = worldToDevice * point;
    return OdGsDevicePoint{odrxRoundToInt(pickPoint.x), odrxRoundToInt(pickPoint.y)};
  };
  // Fences and polygons pass on all their points, and so does any mode given more than two.
  if (count > 2 || OdInt32(mode) > 3) {
    for (OdInt32 i = 0; i < count; ++i)
      devicePoints.append(toDevice(points[i]));
  } else if (count == 1) {
    // A single point becomes a square. With a PICKBOX of 3, a centre at 100, 200 gives the corners
    // 97, 197 and 103, 203.
    const OdInt32 box = database->appServices()->getPICKBOX();
    const OdGsDevicePoint centre = toDevice(points[0]);
    devicePoints.append(OdGsDevicePoint{centre.x - box, centre.y - box});
    devicePoints.append(OdGsDevicePoint{centre.x + box, centre.y + box});
  } else if (count == 2) {
    devicePoints.append(toDevice(points[0]));
    devicePoints.append(toDevice(points[1]));
  }

  const OdDbSelectionSetPtr set = OdDbSelectionSet::createObject(database);
  // The first four modes pass with any count here, a fence needs two points and a polygon three.
  // With fewer the caller gets the empty set, not an error.
  const bool enoughPoints = OdInt32(mode) < 4 ||
                            (mode == OdDbVisualSelection::kFence && count >= 2) ||
                            (OdInt32(mode) >= 5 && count >= 3);
  if (!enoughPoints)
    return set;

  const OdDbObjectId spaceId =
      isOverallViewport(viewport.get()) ? database->getPaperSpaceId() : database->getModelSpaceId();
  std::map<OdDbObjectId, OdDbObjectId> clips;
  // The map serves only reportDrawable, so it is not built when subentity paths are collected.
  if (subents == OdDbVisualSelection::kDisableSubents && spaceId == database->getPaperSpaceId()) {
    const OdSmartPtr<OdDbBlockTableRecord> paperSpace =
        OdDbBlockTableRecord::castChecked(spaceId.openObjectOrThrow());
    const OdDbLayoutPtr layout = OdDbLayout::cast(paperSpace->getLayoutId().openObjectOrNull());
    if (!layout.isNull()) {
      for (const OdDbObjectId& id : layout->getViewportArray()) {
        const OdDbViewportPtr clipped = OdDbViewport::cast(id.openObjectOrNull());
        // The map is keyed by the boundary entity; if two viewports shared one, the later in the
        // layout's array would replace the earlier.
        if (!clipped.isNull() && clipped->isNonRectClipOn() &&
            clipped->nonRectClipEntityId().isValid())
          clips[clipped->nonRectClipEntityId()] = id;
      }
    }
  }
  if (chain)
    selectionFilter = OdDbParametrizedSFilter::createObject(chain, database);

  // The filter and set passed as plain pointers are held by local smart pointers until the
  // function returns.
  SelectionReactor reactor(selectionFilter.get(), spaceId, set.get(), mode,
                           subents == OdDbVisualSelection::kEnableSubents, pickPoint,
                           std::move(clips));
  view->select(devicePoints.asArrayPtr(), OdInt32(devicePoints.length()), &reactor, viewMode);
  return set;
}
