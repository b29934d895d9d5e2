#pragma once
// OdGsBlockNode: the cache node of a block definition. It draws nothing; it knows the reference
// nodes that show the block, so that a change of the block reaches all of them, and keeps the
// shared definitions of the block's contents, one per SharedRefKey.

#include "graphics/system/nodes/OdGsNode.h"
#include "graphics/system/nodes/OdGsSharedRefKey.h"
#include "runtime/system/OdMutex.h"

#include <atomic>
#include <map>
#include <set>

class OdGsBlockReferenceNode;
class OdGsSharedRefDefinition;

class OdGsBlockNode : public OdGsNode {
  OD_RX_DECLARE_CLASS(OdGsBlockNode);

public:
  enum Flags : OdUInt32 {
    kBlockUnloaded = 0x80, // the block's database went away
  };

  // With bind the node becomes the block drawable's node.
  OdGsBlockNode(OdGsBaseModel* model, OdGiDrawable* block, bool bind);
  ~OdGsBlockNode() override;

  NodeType nodeType() const override { return kBlockNodeType; }
  bool extents(OdGeExtents3d&) const override { return false; }
  // Drops every shared definition and invalidates every reference (mask 0x1FFFFFF), with the
  // regions of those shown in a listed container.
  void invalidate(OdGsContainerNode* parent, OdGsViewImpl* view, OdUInt32 mask) override;
  void applyLayerChanges(OdGsViewImpl& view) override;
  void destroySubitems() override;
  OdInt32 maxLineweightUsed() const override { return 0; }

  using OdGsNode::addReference;
  using OdGsNode::releaseReference;
  void addReference(OdGsBlockReferenceNode* reference);
  // An unloaded block goes with its last reference (the model deletes it).
  void removeReference(OdGsBlockReferenceNode* reference);
  std::size_t referenceCount() const noexcept { return m_references.size(); }

  // The definition for the key, made (with plain contents) when missing; the map holds it, and the
  // caller gets a reference of its own (another thread may drop the definition from the map).
  OdGsSharedRefDefinition* findOrCreateSharedDefinition(const SharedRefKey& key);
  // Marks the definition dropped (0x2) and takes it out of the map.
  void dropSharedDefinition(OdGsSharedRefDefinition* definition);
  std::size_t sharedDefinitionCount() const noexcept { return m_sharedDefinitions.size(); }
  // On: every shared definition goes; references drop theirs at their next update.
  void setResetFlag(bool on);
  bool resetFlag() const noexcept { return m_resetFlag.load() != 0; }
  void invalidateSharedForViewport(OdUInt32 viewportId, OdUInt32 mask);
  void invalidateRegenOptionShared(OdUInt32 viewportId, OdDbStub* key);
  void invalidateSharedForState(OdGsViewImpl& view, OdUInt32 mask, OdDbStub* key);
  // Every shared definition drops its contents and goes.
  void releaseSharedDefinitions() { releaseDefinitions(); }
  // Drops the definitions marked by a live section.
  void dropClippedDefinitions();

private:
  void releaseDefinitions();

  std::set<OdGsBlockReferenceNode*> m_references;
  std::map<SharedRefKey, OdGsSharedRefDefinition*> m_sharedDefinitions; // one reference each
  OdMutexAux m_definitionsLock;
  OdMutexAux m_referencesLock;
  std::atomic<OdInt32> m_resetFlag{0};
};
