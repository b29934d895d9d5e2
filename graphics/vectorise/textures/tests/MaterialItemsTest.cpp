// Material items and render items: diffuse and channel entries created new each time, cached
// data and key, the render item's inner item, and creation without the entry class.
#include "graphics/vectorise/OdGiModule.h"
#include "graphics/vectorise/testsupport/OdTestGiFakes.h"
#include "graphics/vectorise/textures/OdGiMaterialItem.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Checks who holds the texture entries and cached data of material items, mostly by comparing
// addresses and reference counts. A plain item keeps its own diffuse entry and key, while a render
// item passes both to an inner item and adds six separate channel slots. The runtime member is
// declared before the module scope, so it starts first and ends last around each test.
class MaterialItems : public ::testing::Test {
protected:
  OdTestStartedRuntime m_runtime;
  OdTestGiModuleScope m_module;
};

TEST_F(MaterialItems, DiffuseEntryCachedDataAndKey) {
  const OdGiMaterialItemPtr item = OdGiMaterialItem::createObject();
  EXPECT_FALSE(item->haveDiffuseTexture());
  EXPECT_TRUE(item->diffuseTexture().isNull());
  const OdGiMaterialTextureEntryPtr first = item->createDiffuseTexture();
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(first->getReferenceCount(), 2);
  const OdGiMaterialTextureEntryPtr second = item->createDiffuseTexture();
  // The local pointer keeps the first entry alive, so its address cannot be reused and the
  // comparison is meaningful.
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(first->getReferenceCount(), 1); // released by the second call
  EXPECT_EQ(static_cast<const OdGiMaterialItem&>(*item).diffuseTexture().get(), second.get());
  item->removeDiffuseTexture();
  EXPECT_FALSE(item->haveDiffuseTexture());

  const OdRxObjectPtr data = OdGiMaterialItem::createObject();
  item->setCachedData(data.get());
  item->setCachedData(data.get());
  EXPECT_EQ(item->cachedData().get(), data.get());
  // Setting the same object twice still leaves one reference from the item; the other belongs to
  // the local pointer.
  EXPECT_EQ(data->getReferenceCount(), 2);
  item->setCachedData(nullptr);
  EXPECT_EQ(data->getReferenceCount(), 1);

  EXPECT_EQ(item->materialKey(), 0u);
  item->setMaterialKey(7);
  EXPECT_FALSE(item->isMaterialKeyDifferent(7));
  EXPECT_TRUE(item->isMaterialKeyDifferent(8));
}

TEST_F(MaterialItems, RenderItemForwardsAndKeepsSixChannels) {
  const OdGiMaterialRenderItemPtr item = OdGiMaterialRenderItem::createObject();
  item->setMaterialKey(7);
  EXPECT_FALSE(item->isMaterialKeyDifferent(7));
  EXPECT_TRUE(item->isMaterialKeyDifferent(8));
  // The inner item is reached through the implementation class, so this cast relies on
  // createObject returning that class.
  auto* impl = static_cast<OdGiMaterialRenderItemImpl*>(item.get());
  ASSERT_NE(impl->innerItem(), nullptr);
  EXPECT_EQ(impl->innerItem()->materialKey(), 7u);
  const OdGiMaterialTextureEntryPtr diffuse = item->createDiffuseTexture();
  EXPECT_EQ(impl->innerItem()->diffuseTexture().get(), diffuse.get());

  EXPECT_FALSE(item->haveChannel1Texture() || item->haveChannel2Texture() ||
               item->haveChannel3Texture() || item->haveChannel4Texture() ||
               item->haveChannel5Texture() || item->haveChannel6Texture());
  const OdGiMaterialTextureEntryPtr c4 = item->createChannel4Texture();
  item->createChannel1Texture();
  // Creating channel 1 must leave the entry in channel 4 untouched.
  EXPECT_EQ(item->channel4Texture().get(), c4.get());
  EXPECT_NE(item->createChannel4Texture().get(), c4.get());
  item->removeChannel4Texture();
  EXPECT_FALSE(item->haveChannel4Texture());
  EXPECT_TRUE(item->haveChannel1Texture());
  EXPECT_FALSE(item->haveChannel3Texture());
  // A removed channel can be filled again without affecting its neighbours.
  item->createChannel4Texture();
  EXPECT_TRUE(item->haveChannel4Texture());
  EXPECT_TRUE(item->haveChannel1Texture());
}

TEST_F(MaterialItems, CreatingWithoutTheEntryClassLeavesTheChannelEmpty) {
  const OdGiMaterialRenderItemPtr item = OdGiMaterialRenderItem::createObject();
  // Both slots are filled first, so finding them empty at the end shows that a failed creation
  // does not keep the old entry.
  item->createDiffuseTexture();
  item->createChannel2Texture();
  OdGiMaterialTextureEntry::rxUninit();
  EXPECT_THROW(item->createDiffuseTexture(), OdError);
  EXPECT_THROW(item->createChannel2Texture(), OdError);
  // The class is registered again before the fixture is torn down.
  OdGiMaterialTextureEntry::rxInit();
  EXPECT_FALSE(item->haveDiffuseTexture());
  EXPECT_FALSE(item->haveChannel2Texture());
}

} // namespace
