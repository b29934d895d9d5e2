/*
 * Drives the material cache through setCurrent and watches what it creates, reuses and forgets.
 * Making a material current finds its node in the list or creates one from the opened drawable,
 * then takes the traits if they are missing and requests the device data. Invalidation without a
 * view drops both, while erasing a material removes its node. The cache must not go on naming a
 * node as current once that node has left the list.
 */
#include "graphics/system/nodes/OdGsMaterialNode.h"

#include "graphics/system/model/OdGsBaseModel.h"
#include "graphics/system/testsupport/OdTestGsCacheFakes.h"
#include "graphics/system/testsupport/OdTestGsFixture.h"
#include "graphics/system/vectorizer/OdGsBaseVectorizer.h"

#include <gtest/gtest.h>

#include <map>

namespace {

class GsMaterialCache : public OdTestGsFixture {
protected:
  // Materials are opened by id, so the open function has to be installed before the first
  // setCurrent.
  GsMaterialCache() {
    model.setOpenDrawableFn(&odTestGsOpen);
    m_view = addView(OdGsDeviceRect{0, 0, 10, 10});
  }
  // The nodes are deleted while their drawables can still be opened to have their links cleared;
  // the shared table is emptied afterwards.
  ~GsMaterialCache() override {
    model.deleteAllNodes();
    odTestGsOpenable().clear();
  }
  // A material whose traits have the given luminance; counts how often it reports them.
  OdTestGsDrawablePtr material(std::uintptr_t n, double luminance) {
    OdTestGsDrawablePtr drawable = odTestNewGsDrawable(odTestGsStub(n));
    // The luminance is copied into the callback and stays fixed for this material, whereas m_takes
    // counts for all materials of the fixture together.
    drawable->m_setAttributes = [this, luminance](OdGiDrawableTraits* traits) -> OdUInt32 {
      ++m_takes;
      if (auto* taker = dynamic_cast<OdGiMaterialTraits*>(traits))
        taker->setLuminance(luminance);
      return 0;
    };
    odTestGsOpenable()[drawable->id()] = drawable.get();
    // Keeps the material alive until the fixture goes, even if a test lets go of the returned
    // pointer earlier.
    m_keep.push_back(drawable);
    return drawable;
  }
  OdGsBaseVectorizer& vectorizer() { return dynamic_cast<OdGsBaseVectorizer&>(*m_view); }
  OdGsMaterialCache& cache() { return model.materialCache(); }

  OdStaticRxObject<OdGsBaseModel> model;
  OdGsViewImplPtr m_view;
  int m_takes = 0;
  std::vector<OdTestGsDrawablePtr> m_keep;
};

TEST_F(GsMaterialCache, SetCurrentMakesANodeOnceAndTakesItsTraitsOnce) {
  const OdTestGsDrawablePtr red = material(1, 0.25);
  const OdTestGsDrawablePtr blue = material(2, 0.75);
  cache().setCurrent(vectorizer(), red->id());
  OdGsMaterialNode* redNode = cache().current();
  ASSERT_NE(redNode, nullptr);
  EXPECT_EQ(redNode->nodeType(), OdGsNode::kMaterialNodeType);
  EXPECT_EQ(red->gsNode(), redNode);
  EXPECT_TRUE(redNode->traitsTaken());
  EXPECT_EQ(redNode->materialTraits().m_luminance, 0.25);
  EXPECT_TRUE(redNode->isDeviceDataMissing(vectorizer())); // requested, not marked present
  EXPECT_EQ(redNode->deviceEntryCount(), 1u);
  EXPECT_EQ(m_takes, 1);

  cache().setCurrent(vectorizer(), red->id()); // current: no walk, no take
  EXPECT_EQ(m_takes, 1);
  // Blue causes take number 2. Going back to red below adds none, because its node is still listed
  // with its traits.
  cache().setCurrent(vectorizer(), blue->id());
  EXPECT_EQ(cache().first(), cache().current()); // a new node goes first
  EXPECT_EQ(cache().count(), 2u);
  cache().setCurrent(vectorizer(), red->id()); // found in the list
  EXPECT_EQ(cache().current(), redNode);
  EXPECT_EQ(cache().count(), 2u);
  EXPECT_EQ(m_takes, 2);

  // A material that does not open leaves everything as it was.
  cache().setCurrent(vectorizer(), odTestGsStub(99));
  EXPECT_EQ(cache().current(), redNode);
  EXPECT_EQ(cache().count(), 2u);
}

TEST_F(GsMaterialCache, DeviceEntriesFollowTheModuleAndGoWithInvalidation) {
  const OdTestGsDrawablePtr red = material(1, 0.5);
  cache().setCurrent(vectorizer(), red->id());
  OdGsMaterialNode* node = cache().current();
  // Asking for the entry is what marks it as present; setCurrent alone left it missing.
  node->deviceEntry(vectorizer());
  EXPECT_FALSE(node->isDeviceDataMissing(vectorizer())); // present though no data
  EXPECT_TRUE(node->deviceDataOf(vectorizer()).isNull());
  // A plain reference-counted object is enough as device data. Once set, its count of 2 is made up
  // of this pointer and the node's entry.
  const OdRxObjectPtr prepared = OdRxObjectImpl<OdTestGsAccessor::Token>::createObject();
  node->setDeviceData(vectorizer(), prepared.get());
  EXPECT_EQ(node->deviceDataOf(vectorizer()).get(), prepared.get());
  EXPECT_EQ(prepared->getReferenceCount(), 2);

  node->invalidate(nullptr, m_view.get(), 0xFFFFFFFF); // with a view: nothing
  EXPECT_TRUE(node->traitsTaken());
  EXPECT_EQ(node->deviceEntryCount(), 1u);
  // This reaches the node without naming a view, so the traits and the device entries go together,
  // and releasing the entry brings the count of prepared back to 1.
  model.invalidate(OdGsModel::kInvalidateMaterials);
  EXPECT_FALSE(node->traitsTaken());
  EXPECT_TRUE(node->isDeviceDataMissing(vectorizer()));
  EXPECT_EQ(prepared->getReferenceCount(), 1);
  cache().setCurrent(vectorizer(), red->id());
  EXPECT_EQ(m_takes, 2); // taken again
}

TEST_F(GsMaterialCache, ErasingTheCurrentMaterialLeavesNothingCurrent) {
  const OdTestGsDrawablePtr red = material(1, 0.5);
  const OdTestGsDrawablePtr blue = material(2, 0.5);
  // Blue comes first so that red is the current one when it is erased and blue is the node left in
  // the list.
  cache().setCurrent(vectorizer(), blue->id());
  cache().setCurrent(vectorizer(), red->id());
  model.onErased(red.get(), static_cast<OdDbStub*>(nullptr)); // unlinked and deleted
  EXPECT_EQ(cache().current(), nullptr);
  EXPECT_EQ(cache().count(), 1u);
  EXPECT_EQ(red->gsNode(), nullptr);
  // Nothing is current at this point, so the cache has to search its list, where it finds the node
  // blue already has.
  cache().setCurrent(vectorizer(), blue->id()); // reads no freed node
  EXPECT_EQ(cache().current(), blue->gsNode());

  // Unlinking by node: only a listed node counts.
  OdGsMaterialNode* node = cache().current();
  // Unlinking the current node also clears current. After that, removing it again by node or by
  // material id finds nothing listed and returns false.
  EXPECT_TRUE(cache().remove(node));
  EXPECT_EQ(cache().current(), nullptr);
  EXPECT_FALSE(cache().remove(node));
  EXPECT_FALSE(cache().removeMaterial(blue->id()));
  EXPECT_EQ(cache().count(), 0u);
}

TEST_F(GsMaterialCache, AMaterialThatNoLongerOpensIsNotTaken) {
  const OdTestGsDrawablePtr red = material(1, 0.5);
  cache().setCurrent(vectorizer(), red->id());
  OdGsMaterialNode* node = cache().current();
  node->invalidate(nullptr, nullptr, 0);
  // The node knows its material by id and has to open it again to sync. When that fails, it
  // records neither traits nor a device entry.
  odTestGsOpenable().clear(); // the material is gone
  node->syncMaterial(vectorizer());
  EXPECT_FALSE(node->traitsTaken());
  EXPECT_EQ(node->deviceEntryCount(), 0u);
}

TEST_F(GsMaterialCache, RedirectedIdsFindTheirTargetsNode) {
  // Supplies the answers about redirection from m_records, so it has to live as long as the
  // lookups below.
  OdTestGsStubQueries stubs;
  const OdTestGsDrawablePtr red = material(1, 0.5);
  cache().setCurrent(vectorizer(), red->id());
  OdDbStub* redirected = odTestGsStub(50);
  // Id 50 points on to red's id, so the search ends at the node that was created under red's own
  // id.
  stubs.m_records[redirected] = {OdGsStubQueries::kRedirected, nullptr, nullptr, red->id()};
  EXPECT_EQ(cache().find(redirected), cache().current());
  stubs.m_records[redirected].target = nullptr; // no target: matches nothing
  EXPECT_EQ(cache().find(redirected), nullptr);
}

} // namespace
