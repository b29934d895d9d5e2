/*
 * Keeps what a block's references have in common: the set of reference nodes that point to the
 * block and a map from key to shared definition, whose recorded contents references can use
 * together. Each container has its own lock. The map owns one reference to each definition, and
 * whoever gets a definition from it owns another. Changes either mark a definition out of date for
 * one viewport, take it out of the map, or empty the whole map and pass the invalidation on to the
 * references and their owners.
 */
#include "graphics/system/nodes/OdGsBlockNode.h"

#include "graphics/system/model/OdGsBaseModel.h"
#include "graphics/system/model/OdGsStubQueries.h"
#include "graphics/system/nodes/OdGsAwareFlags.h"
#include "graphics/system/nodes/OdGsBlockReferenceNode.h"
#include "graphics/system/nodes/OdGsContainerNode.h"
#include "graphics/system/nodes/OdGsLayerNode.h"
#include "graphics/system/nodes/OdGsReferenceImpl.h"
#include "graphics/system/view/OdGsViewImpl.h"
#include "runtime/objects/RxClass.h"

#include <algorithm>
#include <vector>

OD_RX_DEFINE_CLASS(OdGsBlockNode, OdGsNode, nullptr)

OdGsBlockNode::OdGsBlockNode(OdGsBaseModel* model, OdGiDrawable* block, bool bind)
    : OdGsNode(model, block) {
  if (bind && block)
    setToDrawable(block);
  else if (model)
    model->linkNode(this);
}

OdGsBlockNode::~OdGsBlockNode() {
  // Each reference forgets the node first, so none is left pointing at it once it is gone.
  for (OdGsBlockReferenceNode* reference : m_references)
    reference->forgetBlockNode();
  m_references.clear();
  releaseDefinitions();
}

// The map is swapped out under the lock and emptied outside it, so that whatever clearing and
// releasing set off does not run with the lock held. The contents are cleared even if someone else
// still holds the definition; only the map's own reference is given up.
void OdGsBlockNode::releaseDefinitions() {
  std::map<SharedRefKey, OdGsSharedRefDefinition*> definitions;
  {
    const OdMutexAutoLock<OdMutexAux> lock(m_definitionsLock);
    definitions.swap(m_sharedDefinitions);
  }
  for (auto& entry : definitions) {
    entry.second->clear();
    entry.second->releaseReference();
  }
}

void OdGsBlockNode::addReference(OdGsBlockReferenceNode* reference) {
  const OdMutexAutoLock<OdMutexAux> lock(m_referencesLock);
  m_references.insert(reference);
}

// When the last reference of an unloaded block goes, the node deletes itself through the model.
// The lock sits in an inner scope because the mutex is a member and must be free before the node
// is destroyed. During teardown the node is left alone.
void OdGsBlockNode::removeReference(OdGsBlockReferenceNode* reference) {
  bool last = false;
  {
    const OdMutexAutoLock<OdMutexAux> lock(m_referencesLock);
    m_references.erase(reference);
    last = m_references.empty();
  }
  if (last && hasFlag(kBlockUnloaded) && !isTearingDown()) {
    setFlags(kBoundToDrawable, false);
    forgetDrawable();
    if (OdGsBaseModel* model = baseModel())
      model->deleteNode(this); // nothing of the node is touched after this
  }
}

// Looking up and creating happen under one lock, so two threads asking for the same key get the
// same definition. The caller receives a reference of its own and must release it: a new
// definition leaves here with a count of 2, one for the map and one for the caller.
OdGsSharedRefDefinition* OdGsBlockNode::findOrCreateSharedDefinition(const SharedRefKey& key) {
  const OdMutexAutoLock<OdMutexAux> lock(m_definitionsLock);
  OdGsSharedRefDefinition*& entry = m_sharedDefinitions[key];
  if (!entry) {
    auto* contents = new OdGsReferenceImpl();
    entry = new OdGsSharedRefDefinition(contents);
    contents->releaseReference(); // the definition holds it
  }
  entry->addReference();
  return entry;
}

// Searches by pointer because the caller has no key; a definition that is no longer in the map is
// ignored. The flag is set before the map's reference is released, while the definition is sure to
// exist, and tells the remaining holders that it was dropped.
void OdGsBlockNode::dropSharedDefinition(OdGsSharedRefDefinition* definition) {
  OdGsSharedRefDefinition* dropped = nullptr;
  {
    const OdMutexAutoLock<OdMutexAux> lock(m_definitionsLock);
    for (auto it = m_sharedDefinitions.begin(); it != m_sharedDefinitions.end(); ++it) {
      if (it->second != definition)
        continue;
      dropped = it->second;
      m_sharedDefinitions.erase(it);
      break;
    }
  }
  if (!dropped)
    return;
  dropped->flagWord().fetch_or(OdGsSharedRefDefinition::kDropped);
  dropped->releaseReference();
}

void OdGsBlockNode::setResetFlag(bool on) {
  const OdInt32 value = on ? 1 : 0;
  // The exchange lets only the call that really changes the value go on, so setting the flag twice
  // releases the definitions once.
  if (m_resetFlag.exchange(value) == value)
    return;
  if (on)
    releaseDefinitions();
}

// Only marks the data out of date and keeps the contents. With the mask 0x200000, a word 0x200001
// becomes 0x80200001, while a word 0x1 stays as it is. A viewport without data depends on nothing
// and is skipped.
void OdGsBlockNode::invalidateSharedForViewport(OdUInt32 viewportId, OdUInt32 mask) {
  const OdMutexAutoLock<OdMutexAux> lock(m_definitionsLock);
  for (auto& entry : m_sharedDefinitions) {
    OdGsAwareFlagsArray& awareness = entry.second->awareness();
    if (awareness.dependsOn(viewportId, mask))
      awareness.setVpValid(false, viewportId);
  }
}

void OdGsBlockNode::invalidateRegenOptionShared(OdUInt32 viewportId, OdDbStub* key) {
  const OdMutexAutoLock<OdMutexAux> lock(m_definitionsLock);
  for (auto& entry : m_sharedDefinitions) {
    OdGsAwareFlagsArray& awareness = entry.second->awareness();
    if (entry.first.rootBlockId == key && awareness.dependsOn(viewportId, kAwareRegenOption))
      awareness.setVpValid(false, viewportId);
  }
}

void OdGsBlockNode::invalidateSharedForState(OdGsViewImpl& view, OdUInt32 mask, OdDbStub* key) {
  if (!key)
    return;
  // The awareness words are indexed by the view's local id in this model, so the view has to be
  // translated first.
  const OdUInt32 id = view.localViewId(baseModel());
  const OdMutexAutoLock<OdMutexAux> lock(m_definitionsLock);
  for (auto& entry : m_sharedDefinitions) {
    if (entry.first.rootBlockId == key && entry.second->awareness().dependsOn(id, mask))
      entry.second->invalidate(nullptr, &view, mask);
  }
}

// Takes out the definitions that carry a section mark. Unlike a full release it does not clear
// them, so those who still hold one keep its contents until they let go.
void OdGsBlockNode::dropClippedDefinitions() {
  std::vector<OdGsSharedRefDefinition*> dropped;
  {
    const OdMutexAutoLock<OdMutexAux> lock(m_definitionsLock);
    for (auto it = m_sharedDefinitions.begin(); it != m_sharedDefinitions.end();) {
      if (it->second->sectionSide() != 0) {
        dropped.push_back(it->second);
        it = m_sharedDefinitions.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (OdGsSharedRefDefinition* definition : dropped)
    definition->releaseReference();
}

void OdGsBlockNode::invalidate(OdGsContainerNode* parent, OdGsViewImpl* view, OdUInt32 mask) {
  releaseDefinitions();
  // Bringing the flag back to 0 lets the next request to set it release the definitions again.
  if (m_resetFlag.load() != 0)
    m_resetFlag.fetch_sub(1);
  OdGsBaseModel* model = baseModel();
  std::vector<OdGsNode*> owners;
  // The loop runs over a copy, because the calls in it may add or remove references of this node.
  const std::vector<OdGsBlockReferenceNode*> references(m_references.begin(), m_references.end());
  for (OdGsBlockReferenceNode* reference : references) {
    reference->releaseContents();
    const OdGiDrawablePtr drawable = reference->underlyingDrawable();
    OdGsContainerNode* container = nullptr;
    OdGsNode* ownerNode = nullptr;
    OdGiDrawablePtr owner;
    if (!drawable.isNull() && model && reference->isDrawableById()) {
      owner = model->open(odgsStubOwner(reference->drawableId()));
      if (!owner.isNull())
        ownerNode = dynamic_cast<OdGsNode*>(owner->gsNode());
      if (ownerNode && ownerNode->hasFlag(OdGsContainerNode::kContainerNode))
        container = static_cast<OdGsContainerNode*>(ownerNode);
    }
    // The references are invalidated for everything, whatever the mask says. The mask decides only
    // about redrawing regions and is passed on to the owners below.
    reference->invalidate(container, view, kAwareEverything);
    if (container && (mask & kRedrawReferences) && container->viewList().nonZeroCount() > 0)
      model->invalidateDrawableRegion(drawable.get(), owner.get(), true);
    else if (!container && ownerNode &&
             std::find(owners.begin(), owners.end(), ownerNode) == owners.end())
      owners.push_back(ownerNode);
  }
  // Owners that are not containers were collected without duplicates, so a block that holds ten of
  // these references is invalidated once, after its references have been dealt with.
  for (OdGsNode* owner : owners)
    owner->invalidate(nullptr, view, mask);
  if (parent)
    parent->setViewportValid(false);
}

// Looks for definitions made with outdated layer data. A stale definition that only the map holds
// is removed by itself. If a stale one is also in use elsewhere, or the layer in a key has no
// valid traits for this view, the search stops and the whole node is invalidated.
void OdGsBlockNode::applyLayerChanges(OdGsViewImpl& view) {
  bool changed = false;
  OdGsBaseModel* model = baseModel();
  const OdUInt32 id = view.localViewId(model);
  std::vector<OdGsSharedRefDefinition*> cleared;
  {
    const OdMutexAutoLock<OdMutexAux> lock(m_definitionsLock);
    for (auto it = m_sharedDefinitions.begin(); it != m_sharedDefinitions.end() && !changed;) {
      OdGsSharedRefDefinition* definition = it->second;
      if (it->first.layer && model) {
        const OdGiDrawablePtr layer = model->open(it->first.layer);
        auto* node = layer.isNull() ? nullptr : dynamic_cast<OdGsLayerNode*>(layer->gsNode());
        if (node && !node->hasValidTraits(id)) {
          changed = true;
          break;
        }
      }
      if (definition->hasStaleLayers(view)) {
        // A count of 1 is the map's own reference, so anything above it means that someone is
        // using the definition.
        if (definition->referenceCount() > 1) {
          changed = true;
          break;
        }
        cleared.push_back(definition);
        it = m_sharedDefinitions.erase(it);
        continue;
      }
      ++it;
    }
  }
  // These are already out of the map, so they must be released here even when the search ended
  // with a full invalidation.
  for (OdGsSharedRefDefinition* definition : cleared) {
    definition->clear();
    definition->releaseReference();
  }
  // The invalidation takes the definitions lock itself, which is why it waits until the scope
  // above has released it.
  if (changed) {
    invalidate(nullptr, &view, kRedrawReferences);
    return;
  }
  const OdMutexAutoLock<OdMutexAux> lock(m_definitionsLock);
  for (auto& entry : m_sharedDefinitions)
    entry.second->checkHeldMetafiles();
}

// Does the destructor's work while the node lives on, so the references are locked here. That lock
// is released before the definitions are, and the two are not held together.
void OdGsBlockNode::destroySubitems() {
  {
    const OdMutexAutoLock<OdMutexAux> lock(m_referencesLock);
    for (OdGsBlockReferenceNode* reference : m_references)
      reference->forgetBlockNode();
    m_references.clear();
  }
  releaseDefinitions();
}
