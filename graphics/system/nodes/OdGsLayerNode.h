#pragma once
// OdGsLayerNode caches the traits of one layer as recording and playing need them: once for
// every viewport, or per viewport when the layer draws differently per viewport. Traits are taken
// lazily (takeTraits); a layer change queues the node in its model, which applies the queue
// (OdGsBaseModel::applyChangedLayers).

#include "graphics/system/nodes/OdGsNode.h"
#include "graphics/vectorise/traits/OdGiLayerTraitsTaker.h"
#include "runtime/containers/OdArray.h"
#include "runtime/system/OdMutex.h"

class OdGsBaseVectorizer;

class OdGsLayerNode : public OdGsNode {
  OD_RX_DECLARE_CLASS(OdGsLayerNode);

public:
  enum Flags : OdUInt32 {
    kLayerChanged = 0x80,       // queued in the model's changed layers
    kPerViewportTraits = 0x100, // viewportTraits in use
    kHiddenInSomeView = 0x200,  // a view of the model does not show the persistent layer
  };

  // Flags of a record whose traits were not taken.
  static constexpr OdUInt32 kNotTaken = 0xFFFFFFFF;

  // Binds itself to the layer drawable.
  OdGsLayerNode(OdGsBaseModel* model, OdGiDrawable* layer);
  ~OdGsLayerNode() override;

  NodeType nodeType() const override { return kLayerNodeType; }
  // Without a view: back to no traits taken; with one nothing changes.
  void invalidate(OdGsContainerNode* parent, OdGsViewImpl* view, OdUInt32 mask) override;

  // The record of the viewport: its per-viewport entry with kPerViewportTraits and id > 0, else
  // the common one. OdError_InvalidIndex beyond the per-viewport entries.
  OdGiLayerTraitsData& traitsFor(OdUInt32 viewportId);
  const OdGiLayerTraitsData& traitsFor(OdUInt32 viewportId) const;
  bool hasValidTraits(OdUInt32 viewportId) const;
  void growViewportTraits(OdUInt32 count);
  OdUInt32 viewportTraitsCount() const noexcept { return m_viewportTraits.length(); }
  // Brings the traits of the vectorizer's viewport up to date.
  void takeTraits(OdGsBaseVectorizer& vectorizer);

  OdGsLayerNode* nextChanged() const noexcept { return m_pNextChanged; }

private:
  friend class OdGsBaseModel;

  static bool isValidRecord(const OdGiLayerTraitsData& record) {
    return OdInt32(record.m_flags) >= 0;
  }

  OdGiLayerTraitsData m_traits;
  OdArray<OdGiLayerTraitsData, OdMemoryAllocator<OdGiLayerTraitsData>> m_viewportTraits;
  OdGsLayerNode* m_pNextChanged = nullptr;
  OdMutexAux m_lock;
};
