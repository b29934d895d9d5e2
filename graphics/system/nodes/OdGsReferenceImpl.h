#pragma once
// The cached contents of a block reference. OdGsReferenceImpl holds the block's entity nodes
// regenerated under the reference (in world coordinates), with a spatial index from 60 entities
// on. OdGsSharedRefDefinition holds contents regenerated once in the block's coordinates (with the
// references' scale) for every reference with the same SharedRefKey; OdGsSharedReferenceImpl is
// one reference's placement (origin and unit axes) of such a definition, played through the
// vectorizer's placement transform.

#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/system/nodes/OdGsAwareFlagsArray.h"
#include "runtime/objects/SmartPtr.h"
#include "runtime/system/OdMutex.h"

#include <atomic>
#include <cstddef>

class OdGiDrawable;
class OdGsBaseVectorizer;
class OdGsBlockNode;
class OdGsContainerNode;
class OdGsEntityNode;
class OdGsMtQueue;
class OdGsUpdateContext;
class OdGsUpdateState;
class OdGsViewImpl;
class OdSiSelBaseVisitor;
class OdSiSpatialIndex;
struct OdGsDisplayContext;

class OdGsBlockReferenceNodeImpl {
public:
  OdGsBlockReferenceNodeImpl() = default;
  OdGsBlockReferenceNodeImpl(const OdGsBlockReferenceNodeImpl&) = delete;
  OdGsBlockReferenceNodeImpl& operator=(const OdGsBlockReferenceNodeImpl&) = delete;

  void addReference() noexcept { m_refCount.fetch_add(1); }
  void releaseReference() noexcept {
    if (m_refCount.fetch_sub(1) == 1)
      delete this;
  }
  OdInt32 referenceCount() const noexcept { return m_refCount.load(); }

  // Regenerates the contents under the context's current state (the block drawable may be null:
  // the block node's is opened).
  virtual void update(OdGsUpdateContext& context, OdGsBlockNode* blockNode,
                      const OdGiDrawable* block) = 0;
  virtual void display(OdGsDisplayContext& context, bool highlightWhole) = 0;
  // False when the contents went and the reference must choose new ones.
  virtual bool invalidate(OdGsContainerNode* parent, OdGsViewImpl* view, OdUInt32 mask) = 0;
  virtual bool clear() = 0;
  virtual bool destroyContents() = 0;
  virtual OdGsEntityNode* firstNode() const = 0;
  virtual void select(OdGsBaseVectorizer& vectorizer, OdInt32 mode) = 0;
  // Offers the entity nodes the selection's visitor may hit (`bounded`: the reference has finite
  // extents); true unless the contents had nothing to test.
  virtual bool hitTest(OdGsBaseVectorizer& vectorizer, OdSiSelBaseVisitor& visitor, bool bounded,
                       OdInt32 mode) = 0;
  virtual bool isShared() const { return false; }
  virtual bool isDefinition() const { return false; }
  virtual bool hasStaleLayers(OdGsViewImpl& view) const;
  virtual void holdMetafiles() = 0;
  virtual void releaseHeldMetafiles() = 0;
  virtual void checkHeldMetafiles() = 0;

  // Storage in the contents table.
  static void* operator new(std::size_t size);
  static void operator delete(void* block) noexcept;

protected:
  virtual ~OdGsBlockReferenceNodeImpl() = default;

private:
  std::atomic<OdInt32> m_refCount{1};
};

class OdGsReferenceImpl : public OdGsBlockReferenceNodeImpl {
public:
  enum Flags : OdUInt32 {
    kListAgain = 0x1,     // list the block again at the next update
    kDroppedInPass = 0x2, // empty entities were dropped in this pass over the views
    kRebuildIndex = 0x4,
  };
  static constexpr OdUInt32 kIndexThreshold = 60;

  OdGsReferenceImpl() = default;

  void update(OdGsUpdateContext& context, OdGsBlockNode* blockNode,
              const OdGiDrawable* block) override;
  void display(OdGsDisplayContext& context, bool highlightWhole) override;
  bool invalidate(OdGsContainerNode* parent, OdGsViewImpl* view, OdUInt32 mask) override;
  bool clear() override { return destroyContents(); }
  bool destroyContents() override;
  OdGsEntityNode* firstNode() const override { return m_pFirstNode; }
  void select(OdGsBaseVectorizer& vectorizer, OdInt32 mode) override;
  // Window selections (modes 0 and 3) of bounded contents end as soon as a node lies outside the
  // area; otherwise the index (or the list) offers the nodes the area meets.
  bool hitTest(OdGsBaseVectorizer& vectorizer, OdSiSelBaseVisitor& visitor, bool bounded,
               OdInt32 mode) override;
  void holdMetafiles() override;
  void releaseHeldMetafiles() override;
  void checkHeldMetafiles() override;

  // Lists the block's entities, updating each; false when the listing failed or was aborted.
  bool regenerateList(OdGsUpdateContext& context, const OdGiDrawable* block);
  void rebuildSpatialIndex();

  OdInt32 count() const noexcept { return m_nCount; }
  OdInt32 singleThreadCount() const noexcept { return m_nSingleThread; }
  OdUInt32 flags() const noexcept { return m_flags; }
  OdUInt32 droppedAwareFlags() const noexcept { return m_awareFlags; }
  OdSiSpatialIndex* spatialIndex() const noexcept { return m_spatialIndex.get(); }

protected:
  ~OdGsReferenceImpl() override;

private:
  void updateAndPrune(OdGsUpdateContext& context, bool update, bool prune);
  // The list's nodes worked off by the threads of the run under the current state.
  void updateMultithreaded(OdGsUpdateContext& context);
  void displayAll(OdGsDisplayContext& context, bool highlightWhole);

  OdGsEntityNode* m_pFirstNode = nullptr;
  OdInt32 m_nCount = 0;
  OdInt32 m_nSingleThread = 0;
  OdUInt32 m_flags = kRebuildIndex;
  OdUInt32 m_awareFlags = 0;
  OdSmartPtr<OdSiSpatialIndex> m_spatialIndex;
};

class OdGsSharedRefDefinition : public OdGsBlockReferenceNodeImpl {
public:
  enum FlagWord : OdInt32 {
    kMtRegenRunning = 0x1,
    kDropped = 0x2, // its block node dropped it
  };

  // Takes a reference to the contents.
  explicit OdGsSharedRefDefinition(OdGsReferenceImpl* contents);

  void update(OdGsUpdateContext& context, OdGsBlockNode* blockNode,
              const OdGiDrawable* block) override;
  void display(OdGsDisplayContext& context, bool highlightWhole) override;
  bool invalidate(OdGsContainerNode* parent, OdGsViewImpl* view, OdUInt32 mask) override;
  bool clear() override;
  bool destroyContents() override { return false; }
  OdGsEntityNode* firstNode() const override;
  void select(OdGsBaseVectorizer& vectorizer, OdInt32 mode) override;
  bool hitTest(OdGsBaseVectorizer& vectorizer, OdSiSelBaseVisitor& visitor, bool bounded,
               OdInt32 mode) override;
  bool isDefinition() const override { return true; }
  void holdMetafiles() override;
  void releaseHeldMetafiles() override;
  void checkHeldMetafiles() override;

  OdGsReferenceImpl* contents() const noexcept { return m_contents; }
  OdGsAwareFlagsArray& awareness() noexcept { return m_awareness; }
  const OdGeExtents3d& extents() const noexcept { return m_extents; }
  OdInt32 maxLineweightIndex() const noexcept { return m_maxLineweightIndex; }
  OdInt32 sectionSide() const noexcept { return m_sectionSide; }
  void setSectionSide(OdInt32 side) noexcept { m_sectionSide = side; }
  std::atomic<OdInt32>& flagWord() noexcept { return m_flagWord; }

  // Multithreaded only. True when another thread regenerates the definition: the nearest
  // resumable state waits for it, this thread takes over its shared queue and the current state
  // becomes not valid. Otherwise `ready` tells whether the definition holds data for the view;
  // with `queue`, one that does not becomes this thread's to regenerate, with a shared queue.
  bool acquire(OdGsUpdateContext& context, bool& ready, bool queue);
  // The shared queue of the regeneration that is running; false when none is.
  bool sharedQueue(OdSmartPtr<OdGsMtQueue>& queue);

protected:
  ~OdGsSharedRefDefinition() override;

private:
  static void definitionCompleted(void* blockNode, OdGsUpdateState& state);
  void closeMtRegeneration();
  // The definition's results for the view into the context; the current state valid again.
  void takeResults(OdGsUpdateContext& context);

  OdGsReferenceImpl* m_contents; // counted
  OdGsAwareFlagsArray m_awareness;
  OdGeExtents3d m_extents;
  OdInt32 m_maxLineweightIndex = 0;
  bool m_held = false;
  OdInt32 m_sectionSide = 0;
  std::atomic<OdInt32> m_flagWord{0};
  OdMutexAux m_lock;
  OdGsUpdateState* m_pMtState = nullptr; // counted, while kMtRegenRunning
  OdGsMtQueue* m_pMtQueue = nullptr;     // counted, while kMtRegenRunning
};

class OdGsSharedReferenceImpl : public OdGsBlockReferenceNodeImpl {
public:
  // Takes a reference to the definition.
  OdGsSharedReferenceImpl(OdGsSharedRefDefinition* definition, const OdGePoint3d& origin,
                          const OdGeVector3d& xAxis, const OdGeVector3d& yAxis,
                          const OdGeVector3d& zAxis);

  void update(OdGsUpdateContext& context, OdGsBlockNode* blockNode,
              const OdGiDrawable* block) override;
  void display(OdGsDisplayContext& context, bool highlightWhole) override;
  bool invalidate(OdGsContainerNode* parent, OdGsViewImpl* view, OdUInt32 mask) override;
  bool clear() override;
  bool destroyContents() override { return clear(); }
  OdGsEntityNode* firstNode() const override;
  void select(OdGsBaseVectorizer& vectorizer, OdInt32 mode) override;
  // The definition's hit test under the placement.
  bool hitTest(OdGsBaseVectorizer& vectorizer, OdSiSelBaseVisitor& visitor, bool bounded,
               OdInt32 mode) override;
  bool isShared() const override { return true; }
  void holdMetafiles() override;
  void releaseHeldMetafiles() override;
  void checkHeldMetafiles() override {}

  OdGsSharedRefDefinition* definition() const noexcept { return m_definition; }
  // Origin and axes as a matrix: block coordinates (scaled) to world.
  OdGeMatrix3d placement() const;
  // The definition's extents placed in world coordinates; false for invalid ones.
  bool placementExtents(const OdGeExtents3d& extents, OdGeExtents3d& placed) const;
  bool abandoned() const noexcept { return m_abandoned; }

  // Splits a transform into origin, unit axes and scales; false when an axis is not longer than
  // the tolerance or two axes make a dot product above it.
  static bool splitTransform(const OdGeMatrix3d& transform, OdGePoint3d& origin,
                             OdGeVector3d axes[3], double scales[3]);

protected:
  ~OdGsSharedReferenceImpl() override;

private:
  static void refCompleted(void* reference, OdGsUpdateState& state);
  // The definition's results for the viewport, its extents placed, into the context.
  void addDefinitionResults(OdGsUpdateContext& context, OdUInt32 viewportId) const;
  void regenerateDefinition(OdGsUpdateContext& context, OdGsBlockNode* blockNode,
                            const OdGiDrawable* block);

  OdGsSharedRefDefinition* m_definition; // counted
  OdGeVector3d m_xAxis;
  OdGeVector3d m_yAxis;
  OdGeVector3d m_zAxis;
  OdGePoint3d m_origin;
  bool m_abandoned = false;
};
