#pragma once
// OdGsBlockReferenceNode: the cache of a block reference. Besides its own recording (what the
// reference draws directly) it holds the block's contents (plain, or shared with references that
// place the block alike), one entity node per attribute, and per-viewport awareness saying where
// the contents are up to date. It is one of the references of its block's node.

#include "graphics/system/nodes/OdGsAwareFlagsArray.h"
#include "graphics/system/nodes/OdGsBlockNode.h"
#include "graphics/system/nodes/OdGsEntityNode.h"
#include "runtime/system/OdMutex.h"

#include <memory>

class OdGsBlockReferenceNodeImpl;
class OdGsLayerNode;
class OdGsUpdateState;
class WorldDrawBlockRef;

class OdGsBlockReferenceNode : public OdGsEntityNode, public OdGsAwareFlagsArray {
  OD_RX_DECLARE_CLASS(OdGsBlockReferenceNode);

public:
  OdGsBlockReferenceNode(OdGsBaseModel* model, const OdGiDrawable* drawable);
  ~OdGsBlockReferenceNode() override;

  // A reference node (a multiple-insert node for one) when the model's accessor says the drawable
  // is a block reference; null otherwise.
  static OdGsBlockReferenceNode* createBlockReferenceNode(OdGsBaseModel* model,
                                                          const OdGiDrawable* drawable);

  void invalidate(OdGsContainerNode* parent, OdGsViewImpl* view, OdUInt32 mask) override;
  void update(OdGsUpdateContext& context, OdGsContainerNode* parent,
              OdSiSpatialIndex* spatialIndex) override;
  void display(OdGsDisplayContext& context) override;
  void applyLayerChanges(OdGsViewImpl& view) override;
  void destroySubitems() override;
  OdUInt32 awareFlags(OdUInt32 viewportId) const override {
    return OdGsAwareFlagsArray::awareFlags(viewportId);
  }
  bool isReference() const override { return true; }
  using OdGsEntityNode::hitTest;
  bool isEmpty() const override;
  int holdMetafile() override;
  void releaseHeldMetafile() override;
  void checkHeldMetafile() override;
  void select(OdGsBaseVectorizer& vectorizer, OdInt32 mode) override;
  // The selection's hit test through the cached contents, the attributes and the own recording;
  // false (draw the reference instead) for a proxy or without valid contents for the view.
  bool hitTest(OdGsBaseVectorizer& vectorizer, OdSiSelBaseVisitor& visitor, OdInt32 mode) override;

  // Own recording, contents or attributes have layers without valid traits in the view.
  bool hasStaleContents(OdGsViewImpl& view) const;
  virtual void releaseContents();
  virtual OdGsEntityNode* firstContentNode() const;
  OdGsEntityNode* firstAttributeNode() const noexcept { return m_pFirstAttribute; }
  virtual bool isMInsert() const { return false; }
  bool isVpRegenOptionAware(OdUInt32 viewportId) const;
  // Chooses the contents and regenerates them for the block.
  virtual void updateImplementation(OdGsUpdateContext& context, const OdGiDrawable* block,
                                    OdInt32 cell);

  OdGsBlockNode* blockNode() const noexcept { return m_pBlockNode; }
  // Guards the node's results (awareness, extents, lineweight): on threads, the completions of
  // its states merge into them while its drawing may still go on.
  OdMutexAux& resultsLock() const noexcept { return m_resultsLock; }
  OdGsBlockReferenceNodeImpl* impl() const noexcept { return m_pImpl; }
  OdGsLayerNode* layerNode() const noexcept { return m_pLayerNode; }
  // Links the node to the block's node (made when the block has none).
  void attachToBlock(const OdGiDrawable* block);
  // Re-attaches when the block is another than the one attached.
  void updateBlockNode(const OdGiDrawable* block);
  void detachFromBlock();
  // The block node goes first: it forgets the link without being told back.
  void forgetBlockNode() noexcept { m_pBlockNode = nullptr; }

  // The reference's own drawing, run by the wrapper the vectorizer draws.
  void drawBlockReference(OdGsUpdateContext& context, const OdGiDrawable* drawable);
  // What the reference drew directly, stored as its own recording.
  void storeOwnGeometry(OdGsUpdateContext& context, Metafile* recording);
  // The next attribute node of the list at `head` (appended for the drawable when it ends).
  OdGsEntityNode* nextAttributeNode(const OdGiDrawable* attribute, OdGsEntityNode*& head,
                                    OdGsEntityNode*& cursor, OdGsEntityNode*& previous);
  // The head of the attribute list the drawing of attributes starts with.
  OdGsEntityNode*& attributeListHead() noexcept { return m_pFirstAttribute; }
  void updateAttribute(OdGsUpdateContext& context, OdGsEntityNode& attribute, OdInt32 index);
  // Whether the reference's layer shows in the vectorizer's viewport.
  bool layerAllowsDisplay(OdGsBaseVectorizer& vectorizer) const;

protected:
  // Shared contents when allowed and possible, else plain ones.
  void chooseImplementation(OdGsUpdateContext& context, bool allowShared);
  OdGsBlockReferenceNodeImpl* createSharedReference(OdGsUpdateContext& context);
  void updateContents(OdGsUpdateContext& context, const OdGiDrawable* block,
                      OdGsBlockReferenceNodeImpl* impl, bool allowShared);
  void regenerateImplementation(OdGsUpdateContext& context, const OdGiDrawable* block,
                                OdGsBlockReferenceNodeImpl* impl, bool allowShared);
  bool needsRegen(OdUInt32 viewportId);
  // Whether an invalidation for the view and mask reaches the node (always without a view).
  bool concernsView(OdGsViewImpl* view, OdUInt32 mask);
  // Adds a part's results to the node's (under the results lock): its awareness for the
  // viewport, its extents (when valid) and its lineweight.
  void addResults(OdUInt32 viewportId, OdUInt32 awareFlags, const OdGeExtents3d& extents,
                  OdInt32 lineweightIndex);
  void releaseImpl();
  static void deleteAttributes(OdGsEntityNode*& first);
  void displayAttributes(OdGsEntityNode* first, OdGsDisplayContext& context);
  // The entity hit test of each attribute node; whether one of them was hit.
  static bool attributesHitTest(OdGsEntityNode* first, OdGsBaseVectorizer& vectorizer);
  // The block's descriptor flags and the hit test of the contents under the block transform of
  // the reference's (opened) drawable.
  bool contentsHitTest(OdGsBaseVectorizer& vectorizer, OdSiSelBaseVisitor& visitor, OdInt32 mode,
                       const OdGiDrawable* drawable);
  // Plays the own recording for a drawing pass; whether something was drawn.
  bool ownRecordingHitTest(OdGsBaseVectorizer& vectorizer);

  // The world draw that sorts what the reference draws.
  virtual std::unique_ptr<WorldDrawBlockRef> newWorldDraw(OdGsUpdateContext& context,
                                                          const OdGiDrawable* drawable);

  static void finishUpdate(void* node, OdGsUpdateState& state);
  static void mergeChildState(void* node, OdGsUpdateState& state);
  static void reselectImplementation(void* node, OdGsUpdateState& state);
  // A state made by updateContents that waited for another thread's shared definition.
  static void resumeContents(void* node, OdGsUpdateContext& context);

  OdGsLayerNode* m_pLayerNode = nullptr;
  OdGsBlockReferenceNodeImpl* m_pImpl = nullptr; // counted
  OdGsBlockNode* m_pBlockNode = nullptr;
  mutable OdMutexAux m_resultsLock;
  OdGsEntityNode* m_pFirstAttribute = nullptr;
};
