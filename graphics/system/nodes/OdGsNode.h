#pragma once
// OdGsNode: the base of every cache node of a graphics model. It knows its model, holds its
// drawable by id (a persistent drawable) or by uncounted pointer, carries the flag word every
// kind shares and is linked into the model's list of nodes of its type. Nodes come from the
// graphics system's node allocator.

#include "graphics/vectorise/OdGiDrawable.h"
#include "runtime/OdTypes.h"

#include <atomic>
#include <cstddef>

class OdGeExtents3d;
class OdGsBaseModel;
class OdGsContainerNode;
struct OdGsDisplayContext;
class OdGsUpdateContext;
class OdGsView;
struct OdGiDrawableDesc;
class OdGsViewImpl;
class OdSiSpatialIndex;

class OdGsNode : public OdGsCache {
  OD_RX_DECLARE_CLASS(OdGsNode);

public:
  // One list per type in the model.
  enum NodeType : OdInt32 {
    kBlockNodeType = 0,
    kContainerNodeType = 1,
    kLayerNodeType = 2,
    kEntityNodeType = 3, // entities, lights, block references, multiple inserts
    kMaterialNodeType = 4,
    kNodeTypeCount = 5,
  };

  // Flags of every kind; each kind adds its own.
  enum Flags : OdUInt32 {
    kDrawableById = 0x1,
    kHighlighted = 0x4,
    kHighlightedWhole = 0x8, // only together with kHighlighted
    kBoundToDrawable = 0x10, // the drawable's node is this node
    kSelectableWhenSkipped = 0x40,
    kInvalid = 0x80000000,
  };

  // The model owns its nodes: counting does nothing.
  void addReference() override {}
  void releaseReference() override {}
  OdInt32 getReferenceCount() const override { return 1; }

  // OdGsCache
  OdSmartPtr<OdGiDrawable> underlyingDrawable() const override;
  void setDrawableNull() override { forgetDrawable(); }
  OdGsModel* model() const override;

  OdGsBaseModel* baseModel() const noexcept { return m_pModel; }
  // Forgets the drawable; touches nothing else.
  void forgetDrawable() noexcept { m_pDrawable = nullptr; }
  virtual bool extents(OdGeExtents3d& extents) const;

  virtual NodeType nodeType() const = 0;
  // Drops cached data for the view (null: every view) where its awareness meets the mask; a
  // parent is told its contents are out of date.
  virtual void invalidate(OdGsContainerNode* parent, OdGsViewImpl* view, OdUInt32 mask) = 0;
  virtual void update(OdGsUpdateContext& context, OdGsContainerNode* parent,
                      OdSiSpatialIndex* spatialIndex);
  // Plays what the node cached into the display context's vectorizer.
  virtual void display(OdGsDisplayContext& context);
  virtual void applyLayerChanges(OdGsViewImpl& view);
  virtual void highlight(bool on, bool whole);
  virtual void destroySubitems();
  // With a view: false; without: extents.
  virtual bool viewExtents(const OdGsView* view, OdGeExtents3d& extents) const;
  virtual OdInt32 maxLineweightUsed() const;

  // Binds the node to the drawable (its graphics node becomes this node); a drawable outside a
  // database makes the node invalid. Then the model links the node into its list.
  void setToDrawable(OdGiDrawable* drawable);
  void detachFromDrawable();
  bool isDrawableById() const noexcept { return (flags() & kDrawableById) != 0; }
  // The id with kDrawableById, else null.
  OdDbStub* drawableId() const noexcept {
    return isDrawableById() ? static_cast<OdDbStub*>(m_pDrawable) : nullptr;
  }
  // The id or the pointer, as held.
  void* drawableKey() const noexcept { return m_pDrawable; }
  // Names the node's drawable in the descriptor: its id, or the drawable held by pointer.
  void describe(OdGiDrawableDesc& desc) const noexcept;
  // The key a node holds for the drawable: its id when persistent, else the drawable.
  static const void* drawableKeyOf(const OdGiDrawable* drawable) {
    return drawable->isPersistent() ? static_cast<const void*>(drawable->id())
                                    : static_cast<const void*>(drawable);
  }

  // The flag word is interlocked: threads of a multithreaded regeneration read the bits of
  // nodes that others update.
  OdUInt32 flags() const noexcept { return m_nFlags.load(std::memory_order_relaxed); }
  bool hasFlag(OdUInt32 mask) const noexcept { return (flags() & mask) != 0; }
  void setFlags(OdUInt32 mask, bool on = true) noexcept {
    if (on)
      m_nFlags.fetch_or(mask, std::memory_order_relaxed);
    else
      m_nFlags.fetch_and(~mask, std::memory_order_relaxed);
  }
  bool isInvalid() const noexcept { return hasFlag(kInvalid); }

  OdGsNode* prevNode() const noexcept { return m_pPrev; }
  OdGsNode* nextNode() const noexcept { return m_pNext; }

  // Clears the drawable's link to the node. When the drawable's node is another and the stub is
  // redirected, the object of the unredirected stub is opened (the flag cleared meanwhile and set
  // again, also when opening throws) and loses its link when it is the node's.
  static void clearDrawableLink(OdGiDrawable* drawable, OdDbStub* stub, OdGsNode* node,
                                OdGsBaseModel* model);

  // While a model deletes all of its nodes on this thread: lists of nodes held by other nodes are
  // forgotten, not walked (their nodes are the model's and go with the rest).
  static bool isTearingDown() noexcept;
  class TeardownScope {
  public:
    TeardownScope() noexcept;
    ~TeardownScope();
    TeardownScope(const TeardownScope&) = delete;
    TeardownScope& operator=(const TeardownScope&) = delete;
  };

  // Storage in the graphics system's node allocator.
  static void* operator new(std::size_t size);
  static void operator delete(void* block) noexcept;

protected:
  OdGsNode(OdGsBaseModel* model, const OdGiDrawable* drawable);
  ~OdGsNode() override;

private:
  friend class OdGsBaseModel;

  OdGsNode* m_pPrev = nullptr;
  OdGsNode* m_pNext = nullptr;
  OdGsBaseModel* m_pModel;
  void* m_pDrawable = nullptr; // OdDbStub* with kDrawableById, else an uncounted drawable
  std::atomic<OdUInt32> m_nFlags{0};
};
