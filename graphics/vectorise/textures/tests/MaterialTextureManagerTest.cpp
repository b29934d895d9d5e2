// The texture manager: what each cache mode files and finds, keys compared by class and exact
// file name, relinking, unlinking, the loader extension on a miss; and the default texture data.
#include "graphics/vectorise/OdGiModule.h"
#include "graphics/vectorise/testsupport/OdTestGiFakes.h"
#include "graphics/vectorise/textures/OdGiMaterialTextureManager.h"
#include "graphics/vectorise/traits/OdGiMaterialTraits.h"
#include "runtime/objects/OdError.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Exercises a cache that files texture data under a texture key and returns it by file name,
// texture or map. Link calls file a record, find calls only look one up, and obtain calls turn to
// the loader extension on a miss and file what it loads if the mode allows. Mode 0 leaves
// procedural textures out, mode 1 takes them as well, and mode 2 neither files nor finds. Data
// objects are told apart by address, and reference counts show what the manager still holds.
OdGiMaterialTextureDataPtr newData(OdUInt32 pixel = 0) {
  OdGiMaterialTextureDataPtr data = OdGiDefaultMaterialTextureDataImpl::createObject();
  OdGiTextureImage image;
  // The image only borrows the address of the parameter, which is gone once this function returns.
  image.pixels = &pixel;
  image.width = image.height = 1;
  data->setTextureData(OdGiTextureDeviceInfo(), image);
  return data;
}

// Each call makes a new object, so two textures of one name are equal as keys but distinct by
// address.
OdGiMaterialTexturePtr fileTexture(const OdString& name) {
  OdSmartPtr<OdGiImageFileTexture> texture = OdGiImageFileTexture::createObject();
  texture->setSourceFileName(name);
  return texture;
}

// Stands in for a loader and records its calls. Reference counting does nothing because the object
// lives on a test's stack, so the manager must let go of it before that test ends.
class TestLoaderExt : public OdGiMaterialTextureLoaderExt {
public:
  void addReference() override {}
  void releaseReference() override {}
  bool canLoad(const OdGiMaterialTexture*) override {
    ++asked;
    return accept;
  }
  OdGiMaterialTextureDataPtr loadTextureData(const OdGiTextureDeviceInfo& info, OdRxClass*,
                                             OdGiContext*, OdGiMaterialTextureEntry*,
                                             const OdGiMaterialTexture*) override {
    ++loads;
    // Kept so that a test can see the caller's device info arrive here unchanged.
    lastWord = info.m_word1;
    return newData(0xAB);
  }
  bool accept = true;
  int asked = 0;
  int loads = 0;
  OdUInt32 lastWord = 0;
};

class MaterialTextureManager : public ::testing::Test {
protected:
  OdTestStartedRuntime m_runtime;
  OdTestGiModuleScope m_module;
  // Declared last, so the manager is created after the runtime and module are up and destroyed
  // before they go down.
  OdGiMaterialTextureManagerPtr m_manager = OdGiMaterialTextureManager::createObject();
};

TEST_F(MaterialTextureManager, CacheModesDecideWhatIsFiled) {
  const OdGiMaterialTextureDataPtr fileData = newData(1), woodData = newData(2);
  const OdGiMaterialTexturePtr wood = OdGiWoodTexture::createObject();
  EXPECT_EQ(m_manager->cacheMode(), 0u);
  m_manager->linkFileName(u"a.png", fileData.get());
  m_manager->linkTexture(wood.get(), woodData.get());
  EXPECT_EQ(m_manager->findByFileName(u"a.png").get(), fileData.get());
  EXPECT_TRUE(m_manager->findByTexture(wood.get()).isNull());
  // In mode 0 the link of a procedural texture is dropped without an error.
  EXPECT_FALSE(m_manager->isLinked(woodData.get()));
  // Letter case makes another key.
  EXPECT_TRUE(m_manager->findByFileName(u"A.png").isNull());

  // Mode 0 finds a file map by its file name even when it carries a procedural texture.
  OdGiMaterialMapValue map;
  map.m_source = OdGiMaterialMapValue::kSourceFile;
  map.m_fileName = u"a.png";
  map.setTexture(wood);
  EXPECT_EQ(m_manager->findByMap(map).get(), fileData.get());

  m_manager->setCacheMode(1);
  m_manager->linkTexture(wood.get(), woodData.get());
  // A newly created wood texture finds the record, since keys match by class and not by object.
  EXPECT_EQ(m_manager->findByTexture(OdGiWoodTexture::createObject().get()).get(), woodData.get());
  // The same map that gave the file's data in mode 0 now resolves through the texture it carries.
  EXPECT_EQ(m_manager->findByMap(map).get(), woodData.get());
  // A record filed in mode 0 survives the change to mode 1.
  EXPECT_EQ(m_manager->findByFileName(u"a.png").get(), fileData.get());

  m_manager->setCacheMode(2);
  EXPECT_TRUE(m_manager->findByFileName(u"a.png").isNull());
  EXPECT_TRUE(m_manager->findByTexture(wood.get()).isNull());
  m_manager->linkFileName(u"b.png", newData().get());
  // Looking again in mode 0 shows that the link made in mode 2 was never filed, not merely hidden
  // by that mode.
  m_manager->setCacheMode(0);
  EXPECT_TRUE(m_manager->findByFileName(u"b.png").isNull());

  // Maps without a source, or a file map without name or texture, reach nothing.
  OdGiMaterialMapValue none;
  none.m_source = OdGiMaterialMapValue::kSourceNone;
  // The name matches a key used above, yet a map whose source is none must not be looked up by it.
  none.m_fileName = u"a.png";
  OdGiMaterialMapValue unnamed;
  for (const OdGiMaterialMapValue* m : {&none, &unnamed}) {
    EXPECT_TRUE(m_manager->findByMap(*m).isNull());
    EXPECT_TRUE(
        m_manager->obtainByMap(OdGiTextureDeviceInfo(), nullptr, nullptr, nullptr, *m).isNull());
    const OdGiMaterialTextureDataPtr d = newData();
    m_manager->linkMap(*m, d.get());
    EXPECT_FALSE(m_manager->isLinked(d.get()));
  }
}

TEST_F(MaterialTextureManager, RelinkingUnlinkingAndClearing) {
  const OdGiMaterialTexturePtr first = fileTexture(u"x.png"), second = fileTexture(u"x.png");
  const OdGiMaterialTextureDataPtr a = newData(1), b = newData(2);
  m_manager->linkTexture(first.get(), a.get());
  m_manager->linkTexture(second.get(), b.get());
  // One record: the first key, the second data.
  EXPECT_EQ(first->getReferenceCount(), 2);
  EXPECT_EQ(second->getReferenceCount(), 1);
  EXPECT_FALSE(m_manager->isLinked(a.get()));
  EXPECT_EQ(m_manager->findByFileName(u"x.png").get(), b.get());

  // Data under two keys: unlink takes the first record only.
  m_manager->linkFileName(u"y.png", b.get());
  // The data was filed under x.png before y.png, so x.png is the record that goes, and its key
  // texture is released with it.
  m_manager->unlink(b.get());
  EXPECT_TRUE(m_manager->isLinked(b.get()));
  EXPECT_TRUE(m_manager->findByFileName(u"x.png").isNull());
  EXPECT_EQ(m_manager->findByFileName(u"y.png").get(), b.get());
  EXPECT_EQ(first->getReferenceCount(), 1);
  m_manager->clear();
  EXPECT_FALSE(m_manager->isLinked(b.get()));
  // Only the local pointer is left once clear has dropped the y.png record.
  EXPECT_EQ(b->getReferenceCount(), 1);
}

TEST_F(MaterialTextureManager, AMissGoesToTheLoaderExtension) {
  OdGiTextureDeviceInfo info;
  info.m_word1 = 77;
  // With no extension set, a miss gives null and does not throw.
  EXPECT_TRUE(m_manager->obtainByFileName(info, nullptr, nullptr, nullptr, u"c.png").isNull());

  TestLoaderExt ext;
  m_manager->setLoaderExtension(&ext);
  EXPECT_EQ(m_manager->loaderExtension().get(), &ext);
  const OdGiMaterialTextureDataPtr loaded =
      m_manager->obtainByFileName(info, nullptr, nullptr, nullptr, u"c.png");
  ASSERT_FALSE(loaded.isNull());
  EXPECT_EQ(ext.lastWord, 77u);
  // Filed: the next request is served from the cache.
  EXPECT_EQ(m_manager->obtainByFileName(info, nullptr, nullptr, nullptr, u"c.png").get(),
            loaded.get());
  EXPECT_EQ(ext.loads, 1);

  // Mode 2 asks every time and files nothing.
  m_manager->setCacheMode(2);
  const OdGiMaterialTexturePtr wood = OdGiWoodTexture::createObject();
  for (int i = 0; i < 2; ++i)
    EXPECT_FALSE(m_manager->obtainByTexture(info, nullptr, nullptr, nullptr, wood.get()).isNull());
  // One load from mode 0 plus one for each of the two requests in mode 2.
  EXPECT_EQ(ext.loads, 3);
  m_manager->setCacheMode(1);
  // Mode 1 would find a wood record, so a null here proves that the loads in mode 2 were not
  // filed.
  EXPECT_TRUE(m_manager->findByTexture(wood.get()).isNull());

  // An extension that declines gives nothing.
  ext.accept = false;
  EXPECT_TRUE(m_manager->obtainByFileName(info, nullptr, nullptr, nullptr, u"d.png").isNull());
  EXPECT_EQ(ext.loads, 3);
  // The manager belongs to the fixture and outlives the extension on this stack, so the pointer is
  // taken back here.
  m_manager->setLoaderExtension(nullptr);
}

TEST_F(MaterialTextureManager, DefaultTextureData) {
  const OdGiMaterialTextureDataPtr data = OdGiDefaultMaterialTextureDataImpl::createObject();
  OdArray<OdUInt32> pixels;
  // The outputs start with stale values, so the checks show that a call on empty data clears the
  // array and sets both sizes to 0.
  pixels.append(5);
  OdUInt32 width = 9, height = 9;
  data->textureData(pixels, width, height);
  EXPECT_TRUE(pixels.isEmpty());
  EXPECT_EQ(width, 0u);
  EXPECT_EQ(height, 0u);
  EXPECT_FALSE(data->haveData());

  std::vector<OdUInt32> words{1, 2, 3, 4, 5, 6};
  OdGiTextureImage image;
  image.pixels = words.data();
  // Three by two matches the six words exactly.
  image.width = 3;
  image.height = 2;
  data->setTextureData(OdGiTextureDeviceInfo(), image);
  data->textureData(pixels, width, height);
  EXPECT_EQ(std::vector<OdUInt32>(pixels.begin(), pixels.end()), words);
  EXPECT_EQ(width, 3u);
  EXPECT_EQ(height, 2u);

  // A size whose 32-bit product wraps is refused; the pixels stay.
  image.width = image.height = 70000;
  // 70000 * 70000 is 4,900,000,000, which wraps to 605,032,704 in 32 bits, so the wrapped product
  // alone would still look like an ordinary pixel count.
  EXPECT_THROW(data->setTextureData(OdGiTextureDeviceInfo(), image), OdError);
  data->textureData(pixels, width, height);
  // The refused call must leave the stored state alone, so the six pixels set before are still
  // returned.
  EXPECT_EQ(pixels.length(), 6u);
  EXPECT_TRUE(data->haveData());
}

} // namespace
