/*
 * Keeps a model's materials ready for drawing: each node holds the traits read from one material
 * plus an entry per graphics module. OdGsMaterialCache::setCurrent drives it: it looks the node
 * up, makes one when none is listed, syncs it and makes it current. A sync leaves the calling
 * module an entry that still counts as missing; setDeviceData stores the prepared form there and
 * deviceEntry marks the entry present. The list is threaded through the nodes themselves by
 * uncounted pointers, so a node has to be unlinked before it is deleted.
 */
#include "graphics/system/nodes/OdGsMaterialNode.h"

#include "graphics/system/model/OdGsBaseModel.h"
#include "graphics/system/model/OdGsStubQueries.h"
#include "graphics/system/vectorizer/OdGsBaseVectorizer.h"
#include "graphics/system/view/OdGsBaseVectorizeView.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

OD_RX_DEFINE_CLASS(OdGsMaterialNode, OdGsNode, nullptr)
OD_RX_DEFINE_CLASS(OdGsMaterialCache, OdRxObject, OdGsMaterialCache::pseudoConstructor)

// --- Material node ------------------------------------------------------------------------------

OdGsMaterialNode::OdGsMaterialNode(OdGsBaseModel* model, OdGiDrawable* material)
    : OdGsNode(model, material) {
  if (material)
    setToDrawable(material);
}

OdGsMaterialNode::~OdGsMaterialNode() = default;

// Neither the traits nor the entries are kept per view, so a call for one view has nothing to
// drop. After a full drop the next syncMaterial reads the material again.
void OdGsMaterialNode::invalidate(OdGsContainerNode*, OdGsViewImpl* view, OdUInt32) {
  if (view)
    return;
  m_bTraitsTaken = false;
  m_deviceData.clear();
}

// Does nothing while the traits are taken, so a second module that syncs later gets no entry from
// here; isDeviceDataMissing still answers true for it, because an absent entry counts as missing.
void OdGsMaterialNode::syncMaterial(OdGsBaseVectorizer& vectorizer) {
  if (m_bTraitsTaken)
    return;
  // A material that no longer opens gives nothing to take: the traits stay untaken.
  const OdGiDrawablePtr material = underlyingDrawable();
  if (material.isNull())
    return;
  OdGiMaterialTraitsTaker taker;
  // The material writes its attributes into the taker, which stands in for a drawing target;
  // nothing is drawn.
  material->setAttributes(&taker);
  m_traits = taker.materialTraitsData();
  m_bTraitsTaken = true;
  // An entry the module already has is kept as it is, with its mark and data.
  requestDeviceData(vectorizer);
}

// Views of the same module give the same key and therefore share one entry.
const void* OdGsMaterialNode::moduleKey(OdGsBaseVectorizer& vectorizer) {
  return static_cast<const OdGsBaseVectorizer&>(vectorizer).vectorizeView().module();
}

OdGsMaterialNode::DeviceEntry& OdGsMaterialNode::requestDeviceData(OdGsBaseVectorizer& vectorizer) {
  return m_deviceData[moduleKey(vectorizer)];
}

bool OdGsMaterialNode::isDeviceDataMissing(OdGsBaseVectorizer& vectorizer) const {
  const auto found = m_deviceData.find(moduleKey(vectorizer));
  return found == m_deviceData.end() || found->second.missing;
}

// Looks up with find, not operator[], so that asking about a module does not create an entry for
// it.
OdRxObjectPtr OdGsMaterialNode::deviceDataOf(OdGsBaseVectorizer& vectorizer) const {
  const auto found = m_deviceData.find(moduleKey(vectorizer));
  return found == m_deviceData.end() ? OdRxObjectPtr() : found->second.data;
}

// The reference stays good while other modules add entries, since a std::map does not move its
// elements; invalidate without a view ends it.
OdGsMaterialNode::DeviceEntry& OdGsMaterialNode::deviceEntry(OdGsBaseVectorizer& vectorizer) {
  DeviceEntry& entry = m_deviceData[moduleKey(vectorizer)];
  entry.missing = false;
  return entry;
}

void OdGsMaterialNode::setDeviceData(OdGsBaseVectorizer& vectorizer, OdRxObject* data) {
  // The missing mark is left alone: data stored in a new entry is still reported missing until
  // deviceEntry is called.
  m_deviceData[moduleKey(vectorizer)].data = data;
}

// --- Material cache -----------------------------------------------------------------------------

OdRxObjectPtr OdGsMaterialCache::pseudoConstructor() {
  return OdRxObjectImpl<OdGsMaterialCache, OdGsMaterialCache>::createObject();
}

OdGsMaterialCachePtr OdGsMaterialCache::create(OdGsBaseModel* model) {
  OdGsMaterialCachePtr cache = createObject();
  cache->m_pModel = model;
  return cache;
}

OdGsMaterialCache::~OdGsMaterialCache() {
  clear();
}

// A linear search by id. Nodes that hold their material by pointer are passed over first, because
// their drawableId is null and would otherwise match a null id.
OdGsMaterialNode* OdGsMaterialCache::find(OdDbStub* materialId) const {
  if (!m_pFirst)
    return nullptr;
  OdDbStub* id = materialId;
  if (odgsStubFlags(id) & OdGsStubQueries::kRedirected) {
    id = odgsRedirectedStub(id);
    if (!id)
      return nullptr;
  }
  for (OdGsMaterialNode* node = m_pFirst; node; node = node->m_pNextMaterial) {
    if (node->isDrawableById() && node->drawableId() == id)
      return node;
  }
  return nullptr;
}

void OdGsMaterialCache::setCurrent(OdGsBaseVectorizer& vectorizer, OdDbStub* materialId) {
  OdGsMaterialNode* node = nullptr;
  // The current node is tried first, which saves the search when the same material is set
  // repeatedly. The id is compared as given; a redirected one that differs falls through to find.
  if (m_pCurrent && m_pCurrent->isDrawableById() && m_pCurrent->drawableId() == materialId)
    node = m_pCurrent;
  else
    node = find(materialId);
  bool made = false;
  if (!node) {
    const OdGiDrawablePtr material = m_pModel ? m_pModel->open(materialId) : OdGiDrawablePtr();
    if (material.isNull())
      return;
    node = new OdGsMaterialNode(m_pModel, material.get());
    made = true;
  }
  // Synced before it is linked: if this throws, the cache's list, count and current node are as
  // they were.
  node->syncMaterial(vectorizer);
  if (made) {
    // New nodes go to the front: with A listed, adding B gives A the previous node B, B the next
    // node A, and B becomes the first.
    if (m_pFirst)
      m_pFirst->m_pPrevMaterial = node;
    node->m_pNextMaterial = m_pFirst;
    m_pFirst = node;
    ++m_nCount;
  }
  m_pCurrent = node;
}

// The node must be in this list. One without a previous node is taken for the head, so an unlisted
// node would replace m_pFirst and upset the count.
void OdGsMaterialCache::unlink(OdGsMaterialNode* node) {
  if (node->m_pNextMaterial)
    node->m_pNextMaterial->m_pPrevMaterial = node->m_pPrevMaterial;
  if (node->m_pPrevMaterial)
    node->m_pPrevMaterial->m_pNextMaterial = node->m_pNextMaterial;
  else
    m_pFirst = node->m_pNextMaterial;
  node->m_pPrevMaterial = nullptr;
  node->m_pNextMaterial = nullptr;
  --m_nCount;
  // The model deletes an unlinked node: it must not stay current.
  if (m_pCurrent == node)
    m_pCurrent = nullptr;
}

// The pointer is compared with the listed nodes and not followed until it is found among them.
bool OdGsMaterialCache::remove(OdGsMaterialNode* node) {
  for (OdGsMaterialNode* listed = m_pFirst; listed; listed = listed->m_pNextMaterial) {
    if (listed == node) {
      unlink(node);
      return true;
    }
  }
  return false;
}

bool OdGsMaterialCache::removeMaterial(OdDbStub* materialId) {
  OdGsMaterialNode* node = find(materialId);
  if (!node)
    return false;
  unlink(node);
  return true;
}

// The null view is what makes each node drop its data; the nodes stay listed and the current one
// stays current.
void OdGsMaterialCache::invalidateAll() {
  for (OdGsMaterialNode* node = m_pFirst; node; node = node->m_pNextMaterial)
    node->invalidate(nullptr, nullptr, 0);
}

void OdGsMaterialCache::clear() {
  m_pFirst = nullptr;
  m_nCount = 0;
  m_pCurrent = nullptr;
}
