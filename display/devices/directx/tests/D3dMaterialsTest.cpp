// Materials and textures of the Direct3D device: the texture cache its views share, material
// texture data, material items and image textures.

#include "display/devices/directx/D3dTextureCache.h"
#include "platform/d3d9/D3d9TestHooks.h"
#include "platform/d3d9/WinD3d9.h"

#include <gtest/gtest.h>

namespace {

// One Direct3D device of the stand-in.
class D3dTextures : public ::testing::Test {
protected:
  void SetUp() override {
    lumdex::d3d9::resetTestHooks();
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = 8;
    parameters.BackBufferHeight = 8;
    parameters.Windowed = TRUE;
    parameters.SwapEffect = D3DSWAPEFFECT_COPY;
    ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, &device),
              S_OK);
  }
  void TearDown() override {
    if (device)
      device->Release();
    if (d3d)
      d3d->Release();
    lumdex::d3d9::resetTestHooks();
  }

  IDirect3DTexture9* newTexture(UINT width = 2, UINT height = 2) {
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(device->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture,
                                    nullptr),
              S_OK);
    return texture;
  }
  // The references a texture holds now.
  static unsigned long references(IDirect3DTexture9* texture) {
    texture->AddRef();
    return static_cast<unsigned long>(texture->Release());
  }

  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
};

TEST_F(D3dTextures, TheCacheCountsTheUsersOfEachTexture) {
  IDirect3DTexture9* texture = newTexture();
  ASSERT_NE(texture, nullptr);
  D3dTextureCache cache;
  D3dTextureCacheEntry entry;
  entry.texture = texture;
  entry.key = 0x1234;
  entry.hasParamA = true;
  entry.paramA = 7;
  entry.paramB = 99; // not significant
  entry.scaleU = 50.0;
  entry.useCount = 5;
  ASSERT_EQ(cache.addTexture(entry), 0);
  EXPECT_EQ(cache.entry(0).useCount, 1u) << "a nonzero count starts at 1";
  EXPECT_EQ(references(texture), 2ul) << "the cache holds a reference";

  // Lookups by source: significant parameters and the doubles must agree.
  D3dTextureCacheEntry key = entry;
  key.texture = nullptr;
  key.paramB = 3;
  EXPECT_EQ(cache.findTexture(key), 0);
  const struct {
    const char* change;
    void (*apply)(D3dTextureCacheEntry&);
  } misses[] = {
      {"key", [](D3dTextureCacheEntry& e) { e.key = 0x1235; }},
      {"paramA", [](D3dTextureCacheEntry& e) { e.paramA = 8; }},
      {"hasParamA", [](D3dTextureCacheEntry& e) { e.hasParamA = false; }},
      {"hasParamB", [](D3dTextureCacheEntry& e) { e.hasParamB = true; }},
      {"scaleU", [](D3dTextureCacheEntry& e) { e.scaleU = 50.5; }},
      {"scaleW", [](D3dTextureCacheEntry& e) { e.scaleW = 1.0; }},
  };
  for (const auto& miss : misses) {
    D3dTextureCacheEntry other = key;
    miss.apply(other);
    EXPECT_EQ(cache.findTexture(other), -1) << miss.change;
  }

  // A second user (another view of the device) takes it by index.
  IDirect3DTexture9* found = cache.textureAt(0);
  EXPECT_EQ(found, texture);
  EXPECT_EQ(cache.entry(0).useCount, 2u);
  EXPECT_EQ(references(texture), 3ul);
  EXPECT_EQ(cache.textureAt(1), nullptr);

  texture->AddRef();
  EXPECT_TRUE(cache.useTexture(texture)) << "a third user";
  EXPECT_EQ(cache.entry(0).useCount, 3u);
  EXPECT_EQ(references(texture), 3ul) << "the reference passed in is released";

  EXPECT_FALSE(cache.releaseTexture(found)) << "two users are left";
  EXPECT_FALSE(cache.releaseTextureAt(0));
  EXPECT_EQ(references(texture), 2ul);
  EXPECT_TRUE(cache.releaseTextureAt(0)) << "the last user";
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_EQ(references(texture), 1ul) << "only ours is left";

  // A texture the cache does not hold: false, and the reference passed in is still released.
  texture->AddRef();
  EXPECT_FALSE(cache.useTexture(texture));
  texture->AddRef();
  EXPECT_FALSE(cache.releaseTexture(texture));
  EXPECT_FALSE(cache.releaseTextureAt(3));
  EXPECT_EQ(references(texture), 1ul);

  // An entry added without users goes with the cache.
  entry.useCount = 0;
  ASSERT_EQ(cache.addTexture(entry), 0);
  EXPECT_EQ(cache.entry(0).useCount, 0u);
  cache.clear();
  EXPECT_EQ(references(texture), 1ul);
  texture->Release();
}

TEST(D3dTextureLocks, EachLockIsMadeOnFirstUse) {
  D3dTextureLocks locks;
  EXPECT_FALSE(locks.isCreated(D3dTextureLocks::kImageTextures));
  OdMutex& lock = locks.lock(D3dTextureLocks::kImageTextures);
  EXPECT_EQ(&locks.lock(D3dTextureLocks::kImageTextures), &lock);
  EXPECT_TRUE(locks.isCreated(D3dTextureLocks::kImageTextures));
  EXPECT_FALSE(locks.isCreated(0));
}

} // namespace
