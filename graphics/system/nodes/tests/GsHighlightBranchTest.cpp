/*
 * Checks the highlight branch tree: creation from an id or a drawable pointer, the sorted marker
 * list, and lookup and removal of children. The pointers addChild returns are borrowed from the
 * parent's child array, so a test takes a smart pointer of its own before removing a child it
 * still wants to read. Reference counts show who holds a branch or a drawable.
 */
#include "graphics/system/nodes/OdGsHighlightBranch.h"

#include "graphics/vectorise/testsupport/OdTestGiFakes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Makes a distinct fake id by scaling n, so stub(5) is address 80. It serves as a key to compare
// and must not be dereferenced; stub(0) would be the null id.
OdDbStub* stub(std::uintptr_t n) {
  return reinterpret_cast<OdDbStub*>(n * 16);
}

std::vector<OdGsMarker> markersOf(const OdGsHighlightBranch& branch) {
  return {branch.markers().begin(), branch.markers().end()};
}

TEST(GsHighlightBranch, CreationTakesAPositiveFirstMarker) {
  // The casts pick the overload, since a bare nullptr fits both the id and the drawable form. A
  // null key of either kind yields no branch.
  EXPECT_TRUE(OdGsHighlightBranch::create(static_cast<OdDbStub*>(nullptr), 3).isNull());
  EXPECT_TRUE(OdGsHighlightBranch::create(static_cast<const OdGiDrawable*>(nullptr)).isNull());

  const OdGsHighlightBranchPtr byId = OdGsHighlightBranch::create(stub(1), 7);
  EXPECT_EQ(byId->getReferenceCount(), 1);
  EXPECT_EQ(byId->drawableId(), stub(1));
  EXPECT_EQ(byId->drawable(), nullptr);
  EXPECT_EQ(markersOf(*byId), std::vector<OdGsMarker>{7});
  EXPECT_TRUE(OdGsHighlightBranch::create(stub(1), 0)->markers().isEmpty());
  EXPECT_TRUE(OdGsHighlightBranch::create(stub(1), -4)->markers().isEmpty());

  const OdTestDrawablePtr drawable = odTestNewDrawable();
  {
    const OdGsHighlightBranchPtr byPointer = OdGsHighlightBranch::create(drawable.get());
    EXPECT_EQ(byPointer->drawable(), drawable.get());
    EXPECT_EQ(byPointer->drawableId(), nullptr);
    EXPECT_EQ(drawable->getReferenceCount(), 2); // the branch holds the drawable
  }
  EXPECT_EQ(drawable->getReferenceCount(), 1);
}

TEST(GsHighlightBranch, MarkersStaySortedWithoutDuplicates) {
  const OdGsHighlightBranchPtr branch = OdGsHighlightBranch::create(stub(1));
  // The values go in unsorted and read back below as 3, 5, 9, 12; the second 5 is refused without
  // adding an entry.
  for (OdGsMarker marker : {9, 3, 12, 5})
    EXPECT_TRUE(branch->addMarker(marker));
  EXPECT_FALSE(branch->addMarker(5));
  EXPECT_EQ(markersOf(*branch), (std::vector<OdGsMarker>{3, 5, 9, 12}));
  EXPECT_TRUE(branch->hasMarker(9));
  EXPECT_FALSE(branch->hasMarker(4));
  EXPECT_TRUE(branch->removeMarker(3));
  EXPECT_FALSE(branch->removeMarker(3));
  EXPECT_EQ(markersOf(*branch), (std::vector<OdGsMarker>{5, 9, 12}));
}

TEST(GsHighlightBranch, ChildrenAreFoundOnlyByTheirOwnKindOfKey) {
  const OdTestDrawablePtr a = odTestNewDrawable();
  const OdTestDrawablePtr b = odTestNewDrawable();
  const OdGsHighlightBranchPtr root = OdGsHighlightBranch::create(stub(1));
  // Ids arrive as 5, 2, 9 with two drawables in between, so 2 has to go in before 5, and 9, added
  // last, still ends up at index 2, ahead of the drawables.
  OdGsHighlightBranch* c5 = root->addChild(stub(5));
  OdGsHighlightBranch* c2 = root->addChild(stub(2));
  OdGsHighlightBranch* pb = root->addChild(b.get());
  OdGsHighlightBranch* pa = root->addChild(a.get());
  OdGsHighlightBranch* c9 = root->addChild(stub(9));
  EXPECT_EQ(root->addChild(stub(5)), c5); // the existing child
  EXPECT_EQ(root->addChild(a.get()), pa);
  EXPECT_EQ(root->addChild(static_cast<OdDbStub*>(nullptr)), nullptr);
  ASSERT_EQ(root->children().length(), 5u);

  EXPECT_EQ(root->findChild(stub(2)), c2);
  EXPECT_EQ(root->findChild(stub(9)), c9);
  EXPECT_EQ(root->findChild(stub(3)), nullptr);
  EXPECT_EQ(root->findChild(b.get()), pb);
  // A drawable's address is not an id, nor an id a drawable.
  EXPECT_EQ(root->findChild(reinterpret_cast<OdDbStub*>(a.get())), nullptr);
  EXPECT_EQ(root->findChild(reinterpret_cast<const OdGiDrawable*>(stub(5))), nullptr);

  // Ids in order.
  EXPECT_EQ(root->children()[0].get(), c2);
  EXPECT_EQ(root->children()[1].get(), c5);
  EXPECT_EQ(root->children()[2].get(), c9);

  // Only that very branch is removed.
  const OdGsHighlightBranchPtr stranger = OdGsHighlightBranch::create(stub(5));
  root->removeChild(stranger.get());
  EXPECT_EQ(root->findChild(stub(5)), c5);
  // A reference of the test's own: without it removeChild would release the last one, and the
  // count read below would come from freed memory.
  const OdGsHighlightBranchPtr kept(c5);
  root->removeChild(c5);
  EXPECT_EQ(root->findChild(stub(5)), nullptr);
  EXPECT_EQ(kept->getReferenceCount(), 1); // the array let go of it
  root->removeChild(pa);
  EXPECT_EQ(root->findChild(a.get()), nullptr);
  // Five children less c5 and pa leave c2, c9 and pb.
  EXPECT_EQ(root->children().length(), 3u);
}

TEST(GsHighlightBranch, SharedChildArraysCopyBeforeChange) {
  const OdGsHighlightBranchPtr root = OdGsHighlightBranch::create(stub(1));
  OdGsHighlightBranch* child = root->addChild(stub(4));
  const OdArray<OdGsHighlightBranchPtr> snapshot = root->children(); // shares the buffer
  EXPECT_EQ(child->getReferenceCount(), 1);
  // Root has to leave the buffer that snapshot still uses. Copying its smart pointers raises the
  // child's count from 1 to 2, while snapshot keeps its single entry.
  root->addChild(stub(2));
  EXPECT_EQ(snapshot.length(), 1u);
  EXPECT_EQ(child->getReferenceCount(), 2); // held by both buffers now
  EXPECT_EQ(root->children().length(), 2u);
}

} // namespace
