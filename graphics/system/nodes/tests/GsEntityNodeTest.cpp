/*
 * Tests of how a Gs entity node keeps its recorded geometry, extents flags and side data. Each
 * test builds nodes on a fresh model, feeds them small fake recordings and checks the slot, mode
 * bits and flags that result. Recordings go in by regeneration type or by viewport, may then move
 * to a held slot, and can be narrowed by frozen layers. Several tests carry the state of one node
 * from step to step, so their statements depend on order.
 */
#include "graphics/system/nodes/OdGsEntityNode.h"

#include "graphics/system/model/OdGsBaseModel.h"
#include "graphics/system/nodes/OdGsAwareFlags.h"
#include "graphics/system/nodes/OdGsHighlightBranch.h"
#include "graphics/system/nodes/OdGsLayerNode.h"
#include "graphics/system/testsupport/OdTestGsCacheFakes.h"
#include "graphics/system/testsupport/OdTestGsDevice.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

#include <gtest/gtest.h>

namespace {

using Metafile = OdGsEntityNode::Metafile;
using MetafilePtr = OdGsEntityNode::MetafilePtr;

// Builds a recording with one portion. The geometry token makes it count as having content, which
// the emptiness and hold checks rely on. Layer may be null when a test does not look at layers.
MetafilePtr recording(OdUInt32 awareFlags, OdGsLayerNode* layer = nullptr) {
  MetafilePtr metafile = OdRxObjectImpl<Metafile>::createObject();
  metafile->m_awareFlags = awareFlags;
  metafile->m_first.layer = layer;
  metafile->m_first.geometry = OdRxObjectImpl<OdTestGsAccessor::Token>::createObject();
  return metafile;
}

// Member order matters: m_system is constructed before the model and destroyed after it. Nodes
// declared inside a test body are destroyed before either.
class GsEntityNode : public testing::Test {
protected:
  OdTestGsSystemScope m_system;
  OdStaticRxObject<OdGsBaseModel> model;
};

TEST_F(GsEntityNode, StartsIdleEmptyAndUnbound) {
  OdGsEntityNode node(&model, nullptr);
  EXPECT_EQ(node.nodeType(), OdGsNode::kEntityNodeType);
  EXPECT_EQ(node.workTag().load(), 2147483647);
  EXPECT_EQ(node.flags(), 0u);
  EXPECT_TRUE(node.isEmpty());
  OdGeExtents3d extents;
  EXPECT_FALSE(node.extents(extents));
  EXPECT_EQ(node.awareFlags(0), 0u);
  EXPECT_FALSE(node.isReference());
  EXPECT_FALSE(node.isLight());
}

TEST_F(GsEntityNode, ExtentsAtOrBeyondTenToTheTenAreUnbounded) {
  OdGsEntityNode node(&model, nullptr);
  struct Case {
    double lo, hi;
    bool bounded;
  };
  // The limit is inclusive and applies to each side on its own: -1e10 as minimum or 1e10 as
  // maximum is enough, while 9.9e9 still counts as bounded. The bounded case comes last on the
  // same node, so it also proves that recomputing clears an earlier kUnboundedExtents.
  for (const Case& c : {Case{-5.0, 5.0, true}, Case{-1e10, 5.0, false}, Case{0.0, 1e10, false},
                        Case{-9.9e9, 9.9e9, true}}) {
    node.setExtents(OdGeExtents3d(OdGePoint3d(c.lo, 0, 0), OdGePoint3d(c.hi, 1, 1)));
    node.recomputeExtentFlags();
    // Unbounded extents are still valid ones; the two flags are independent, and extents() returns
    // false because of the second.
    EXPECT_TRUE(node.hasFlag(OdGsEntityNode::kExtentsValid));
    EXPECT_EQ(node.hasFlag(OdGsEntityNode::kUnboundedExtents), !c.bounded) << c.lo << " " << c.hi;
    OdGeExtents3d extents;
    EXPECT_EQ(node.extents(extents), c.bounded); // neither to the node's users nor the index
    // The cast asks through the base interface, which has to give the same answer as the node
    // itself.
    EXPECT_EQ(static_cast<OdSiEntity&>(node).extents(extents), c.bounded);
  }
  node.raiseLineweightIndex(7);
  node.raiseLineweightIndex(3); // smaller: kept
  node.raiseLineweightIndex(0);
  EXPECT_EQ(node.lineweightIndex(), 7);
  EXPECT_EQ(node.maxLineweightUsed(), 25);
  // The lineweight index is packed into the node flags at bits 15 to 19: mask 0xF8000 is 31 << 15,
  // and index 7 gives 0x38000.
  EXPECT_EQ(node.flags() & 0xF8000u, 7u << 15);
}

TEST_F(GsEntityNode, RecordingsByRegenerationTypeBecomeAnArray) {
  OdGsEntityNode node(&model, nullptr);
  const MetafilePtr forType2 = recording(kAwareRegenType | kAwareRenderMode);
  const MetafilePtr forType3 = recording(kAwareRegenType | kAwareRenderMode);
  // The first recording is stored directly in the slot, without an array.
  node.storeForRegenType(forType2.get(), 2);
  EXPECT_EQ(node.metafileSlot().mode, 0x8 | 0x4);
  EXPECT_EQ(node.metafileSlot().single.get(), forType2.get());
  // A second type turns the single slot into an array, marked by mode bit 0x1. The position is the
  // type minus 2, so type 2 lands at 0 and type 3 at 1, and the earlier recording has to be moved
  // over, not lost.
  node.storeForRegenType(forType3.get(), 3);
  const OdGsEntityNode::MetafileSlot& slot = node.metafileSlot();
  EXPECT_EQ(slot.mode & 0x1, 0x1);
  ASSERT_EQ(slot.array.length(), 2u);
  EXPECT_EQ(slot.array[0].get(), forType2.get());
  EXPECT_EQ(slot.array[1].get(), forType3.get());
  EXPECT_EQ(node.awareFlags(0), 6u);

  // This replacement lacks kAwareRegenType. It overwrites entry 0 in place, and the 0x8 bit set by
  // the earlier stores must survive.
  const MetafilePtr again = recording(kAwareRenderMode);
  node.storeForRegenType(again.get(), 2);
  EXPECT_EQ(node.metafileSlot().array[0].get(), again.get());
  EXPECT_EQ(node.metafileSlot().mode & 0x8, 0x8);

  // A single type-2 recording replaced keeps its bit.
  OdGsEntityNode single(&model, nullptr);
  single.storeForRegenType(forType2.get(), 2);
  single.storeForRegenType(forType3.get(), 2);
  EXPECT_EQ(single.metafileSlot().mode, 0x8 | 0x4);
  EXPECT_EQ(single.metafileSlot().single.get(), forType3.get());
  EXPECT_EQ(single.awareFlags(0), 6u);
}

TEST_F(GsEntityNode, PerViewportEntriesMayBeEmpty) {
  OdGsEntityNode node(&model, nullptr);
  // Storing at index 2 grows the array to three entries and leaves 0 and 1 null. The temporary
  // pointer ends with this statement, so the slot has to keep the recording alive for the checks
  // below.
  node.setViewportMetafile(2, recording(kAwareViewport).get());
  EXPECT_EQ(node.metafileSlot().array.length(), 3u);
  EXPECT_EQ(node.awareFlags(2), 4u); // an array without the per-viewport mode: by type
  // The update pass sets the per-viewport mode (makePerViewport); here the test does.
  const_cast<OdGsEntityNode::MetafileSlot&>(node.metafileSlot()).mode |= 0x2;
  EXPECT_EQ(node.awareFlags(2), OdUInt32(kAwareViewport));
  EXPECT_EQ(node.awareFlags(0), 0u); // an empty entry answers no awareness
  try {
    // With three entries the last good index is 2, so 3 must throw rather than answer 0 as an
    // empty entry does.
    node.awareFlags(3);
    ADD_FAILURE() << "no error";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidIndex);
  }
  EXPECT_FALSE(node.isEmpty()); // an entry has geometry
  // Invalidating with no specific viewport drops the whole array.
  node.invalidate(nullptr, nullptr, 0);
  EXPECT_FALSE(node.metafileSlot().hasContent());
}

TEST_F(GsEntityNode, EmptyRecordingsAreSharedOnlyForRegenTypeRenderModeAndFrozenLayers) {
  // Equal flags give the same object, so callers can compare pointers. Bit 0x1 rules sharing out:
  // 0x20006 is accepted, but 0x20007, which adds just that bit, yields null, and callers must
  // handle that.
  const MetafilePtr a = OdGsEntityNode::sharedEmptyMetafile(0x20006);
  const MetafilePtr b = OdGsEntityNode::sharedEmptyMetafile(0x20006);
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(a->m_awareFlags, 0x20006u);
  EXPECT_FALSE(a->hasGeometry());
  EXPECT_NE(OdGsEntityNode::sharedEmptyMetafile(0).get(), a.get());
  EXPECT_TRUE(OdGsEntityNode::sharedEmptyMetafile(0x1).isNull());
  EXPECT_TRUE(OdGsEntityNode::sharedEmptyMetafile(0x20007).isNull());
}

TEST_F(GsEntityNode, HeldRecordingsOnLayersWithoutTraitsAreNotKept) {
  OdGsEntityNode node(&model, nullptr);
  OdGsLayerNode untaken(&model, nullptr); // traits flags -1
  node.storeForRegenType(recording(0, &untaken).get(), 2);
  // A refused hold still empties the current slot, so the recording is gone from both places and
  // the model's count stays at 0.
  EXPECT_EQ(node.holdMetafile(), 0);
  EXPECT_FALSE(node.metafileSlot().hasContent());
  EXPECT_FALSE(node.heldMetafileSlot().hasContent());
  EXPECT_EQ(model.heldMetafileCount(), 0);

  OdGsLayerNode taken(&model, nullptr);
  // Any traits flags other than the initial -1 would show that traits were taken; here 0x40000 is
  // enough for the hold to succeed.
  taken.traitsFor(0).m_flags = 0x40000;
  node.storeForRegenType(recording(0, &taken).get(), 2);
  EXPECT_EQ(node.holdMetafile(), 1);
  EXPECT_TRUE(node.heldMetafileSlot().hasContent());
  EXPECT_EQ(model.heldMetafileCount(), 1);
  // A recording that must not be reused is dropped.
  node.storeForRegenType(recording(kAwareNoReuse, &taken).get(), 2);
  EXPECT_EQ(node.holdMetafile(), 0);
  node.releaseHeldMetafile();
  EXPECT_FALSE(node.heldMetafileSlot().hasContent());
}

// The blocks drawn in place, the highlight branch and held recordings are kept apart: dropping
// one keeps the others, and a block noted twice is one block.
TEST_F(GsEntityNode, DrawnBlocksHighlightAndHeldRecordingsAreKeptApart) {
  OdGsEntityNode node(&model, nullptr);
  // Only the addresses of these ints serve as keys. The third goes to the highlight branch and is
  // never noted as a block, so finding it among the drawn blocks would mean the two kinds of data
  // were mixed up.
  int keys[3] = {};
  EXPECT_FALSE(node.drewBlocks());
  EXPECT_FALSE(node.drewBlock(&keys[0]));
  // A null block is ignored: it must not make drewBlocks() true.
  node.noteDrawnBlock(nullptr);
  EXPECT_FALSE(node.drewBlocks());

  const OdGsHighlightBranchPtr branch =
      OdGsHighlightBranch::create(reinterpret_cast<OdDbStub*>(&keys[2]), 4);
  node.setHighlightBranch(branch.get());
  // Two alternating rounds mean that the repeated key is not simply the last one noted.
  for (int i = 0; i < 2; ++i) {
    node.noteDrawnBlock(&keys[0]);
    node.noteDrawnBlock(&keys[1]);
  }
  EXPECT_TRUE(node.drewBlock(&keys[0]));
  EXPECT_TRUE(node.drewBlock(&keys[1]));
  EXPECT_FALSE(node.drewBlock(&keys[2]));
  EXPECT_FALSE(node.drewBlock(nullptr));

  OdGsLayerNode taken(&model, nullptr);
  taken.traitsFor(0).m_flags = 0x40000;
  node.storeForRegenType(recording(0, &taken).get(), 2);
  ASSERT_EQ(node.holdMetafile(), 1);
  node.highlight(false, false); // drops the branch
  EXPECT_EQ(node.highlightBranch(), nullptr);
  // One reference is left, the test's own pointer, so the node has let go of the branch.
  EXPECT_EQ(branch->getReferenceCount(), 1);
  EXPECT_TRUE(node.drewBlock(&keys[1]));
  node.releaseHeldMetafile();
  EXPECT_FALSE(node.heldMetafileSlot().hasContent());
  EXPECT_TRUE(node.drewBlocks());

  node.setHighlightBranch(branch.get());
  EXPECT_EQ(node.highlightBranch(), branch.get());
  node.setHighlightBranch(nullptr);
  EXPECT_EQ(node.highlightBranch(), nullptr);
  EXPECT_TRUE(node.drewBlock(&keys[0]));
}

TEST_F(GsEntityNode, FrozenLayersNarrowRecordingsByPortion) {
  using LayerIds = OdGsEntityNode::LayerIdArray;
  model.setOpenDrawableFn(&odTestGsOpen);
  const OdTestGsDrawablePtr a = odTestNewGsDrawable(odTestGsStub(1));
  const OdTestGsDrawablePtr b = odTestNewGsDrawable(odTestGsStub(2));
  // The test does not delete these layer nodes itself; deleteAllNodes() at the end clears them
  // from the model.
  auto* layerA = new OdGsLayerNode(&model, a.get());
  auto* layerB = new OdGsLayerNode(&model, b.get());
  MetafilePtr both = recording(0, layerA);
  Metafile::LayerPortion& second = both->appendPortion();
  second.layer = layerB;
  second.geometry = OdRxObjectImpl<OdTestGsAccessor::Token>::createObject();
  both->m_extents = OdGeExtents3d(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0));
  // Ids keep the order in which they are listed; nothing is sorted here, so callers must pass them
  // in the order the array needs.
  const auto ids = [](std::initializer_list<OdDbStub*> list) {
    LayerIds sorted;
    for (OdDbStub* id : list)
      sorted.append(id);
    return sorted;
  };
  const LayerIds none;
  const LayerIds frozenA = ids({a->id()});
  const LayerIds frozenB = ids({b->id()});
  const LayerIds frozenAB = ids({a->id(), b->id()});

  // Filtering returns a new recording and leaves the source intact, since the same source is
  // filtered again below. B's portion moves up to become the first, and the result is marked as
  // depending on frozen layers.
  const MetafilePtr withoutA = OdGsEntityNode::filterFrozenLayers(both.get(), frozenA);
  ASSERT_NE(withoutA.get(), both.get());
  EXPECT_EQ(withoutA->m_awareFlags, OdUInt32(kAwareFrozenLayers));
  EXPECT_EQ(withoutA->m_first.layer, layerB);
  EXPECT_EQ(withoutA->m_first.next, nullptr);
  EXPECT_TRUE(withoutA->m_extents.isValidExtents());
  // With nothing frozen the very same object comes back, without a copy.
  EXPECT_EQ(OdGsEntityNode::filterFrozenLayers(both.get(), none).get(), both.get());
  // When every portion is frozen, the shared empty recording is returned, so pointer equality
  // holds.
  EXPECT_EQ(OdGsEntityNode::filterFrozenLayers(recording(0, layerA).get(), frozenA).get(),
            OdGsEntityNode::sharedEmptyMetafile(kAwareFrozenLayers).get());

  // Made for {A}: serves {A, B} once narrowed further, not {B}.
  MetafilePtr forAB = withoutA;
  EXPECT_TRUE(OdGsEntityNode::frozenLayersCompatible(forAB, frozenA, frozenAB));
  EXPECT_FALSE(forAB->hasGeometry());
  MetafilePtr forB = withoutA;
  // The portion on A was already removed and cannot be recovered from this recording, yet a target
  // that freezes just B needs it.
  EXPECT_FALSE(OdGsEntityNode::frozenLayersCompatible(forB, frozenA, frozenB));
  MetafilePtr same = withoutA;
  EXPECT_TRUE(OdGsEntityNode::frozenLayersCompatible(same, frozenA, frozenA));
  EXPECT_EQ(same.get(), withoutA.get());
  // A recording that never depended on frozen layers is narrowed to the target's.
  MetafilePtr plain = both;
  EXPECT_TRUE(OdGsEntityNode::frozenLayersCompatible(plain, none, frozenB));
  EXPECT_EQ(plain->m_first.layer, layerA);
  EXPECT_EQ(plain->m_first.next, nullptr);
  // Lets go of the full recording, which refers to both layers, before the model deletes its
  // nodes.
  both.release();
  model.deleteAllNodes();
}

} // namespace
