/*
 * Keeps a layer's traits as one common record or as one record per viewport, and fills them when
 * they are asked for. takeTraits first checks hasValidTraits; when the record is missing, it lets
 * the layer draw into a taker and stores the result through traitsFor. invalidate marks the
 * records as not taken, so the next takeTraits reads the layer again.
 */
#include "graphics/system/nodes/OdGsLayerNode.h"

#include "graphics/system/model/OdGsBaseModel.h"
#include "graphics/system/vectorizer/OdGsBaseVectorizer.h"
#include "graphics/system/view/OdGsBaseVectorizeView.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

OD_RX_DEFINE_CLASS(OdGsLayerNode, OdGsNode, nullptr)

namespace {

OdGiLayerTraitsData notTaken() {
  OdGiLayerTraitsData record;
  record.m_flags = OdGsLayerNode::kNotTaken;
  return record;
}

} // namespace

OdGsLayerNode::OdGsLayerNode(OdGsBaseModel* model, OdGiDrawable* layer)
    : OdGsNode(model, layer), m_traits(notTaken()) {
  if (layer)
    setToDrawable(layer);
}

OdGsLayerNode::~OdGsLayerNode() = default;

void OdGsLayerNode::invalidate(OdGsContainerNode*, OdGsViewImpl* view, OdUInt32) {
  if (view)
    return;
  m_viewportTraits.clear();
  setFlags(kPerViewportTraits, false);
  m_traits.m_flags = kNotTaken;
}

OdGiLayerTraitsData& OdGsLayerNode::traitsFor(OdUInt32 viewportId) {
  if (!hasFlag(kPerViewportTraits) || viewportId == 0)
    return m_traits;
  if (viewportId > m_viewportTraits.length())
    throw OdError(eInvalidIndex);
  return m_viewportTraits[viewportId - 1];
}

const OdGiLayerTraitsData& OdGsLayerNode::traitsFor(OdUInt32 viewportId) const {
  return const_cast<OdGsLayerNode*>(this)->traitsFor(viewportId);
}

bool OdGsLayerNode::hasValidTraits(OdUInt32 viewportId) const {
  if (m_traits.m_flags == kNotTaken && m_viewportTraits.isEmpty())
    return false;
  if (hasFlag(kPerViewportTraits)) {
    // Checked here because traitsFor throws for an id past the array, while a viewport without an
    // entry just has no traits yet.
    if (viewportId > 0 && viewportId > m_viewportTraits.length())
      return false;
    return isValidRecord(traitsFor(viewportId));
  }
  return isValidRecord(m_traits);
}

void OdGsLayerNode::growViewportTraits(OdUInt32 count) {
  if (count == 0 || m_viewportTraits.length() >= count)
    return;
  // New entries start as not taken: growing from 0 to 3 for viewport 3 leaves 1 and 2 invalid
  // until their own turn.
  m_viewportTraits.resize(count, notTaken());
}

void OdGsLayerNode::takeTraits(OdGsBaseVectorizer& vectorizer) {
  const OdMutexAutoLock<OdMutexAux> lock(m_lock);
  OdGsViewImpl& view = static_cast<const OdGsBaseVectorizer&>(vectorizer).vectorizeView();
  const OdUInt32 id = view.localViewId(baseModel());
  if (hasValidTraits(id)) {
    if (hasFlag(kPerViewportTraits))
      vectorizer.viewportObjectId(); // records the viewport awareness of the recording
    return;
  }
  const OdGiDrawablePtr layer = underlyingDrawable();
  if (layer.isNull())
    return;
  OdGiLayerTraitsTaker taker;
  taker.setVectorizer(&vectorizer);
  taker.m_flags = layer->setAttributes(static_cast<OdGiLayerTraits*>(&taker));
  // When worldDraw answers true, one record serves every viewport. Otherwise the layer draws for
  // this viewport, and the array must have an entry for the id before traitsFor indexes it below.
  if (layer->worldDraw(static_cast<OdGiWorldDraw*>(&taker))) {
    setFlags(kPerViewportTraits, false);
    m_viewportTraits.clear();
  } else {
    setFlags(kPerViewportTraits);
    layer->viewportDraw(static_cast<OdGiViewportDraw*>(&taker));
    growViewportTraits(id);
  }
  traitsFor(id) = taker.layerTraitsData();
  if (layer->isPersistent()) {
    // Cleared first, then set at the first view that hides the layer, so an earlier answer does
    // not linger.
    setFlags(kHiddenInSomeView, false);
    if (OdGsBaseModel* model = baseModel()) {
      for (const OdGsBaseModel::ViewRef& ref : model->views()) {
        if (!ref.view->isLayerVisible(layer->id())) {
          setFlags(kHiddenInSomeView);
          break;
        }
      }
    }
  }
}
