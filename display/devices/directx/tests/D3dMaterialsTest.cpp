// Materials and textures of the Direct3D device: the texture cache its views share, material
// texture data, material items and image textures.

#include "display/devices/directx/D3dMaterials.h"
#include "display/devices/directx/D3dMaterialViewRedirect.h"
#include "display/devices/directx/D3dRenderStateCache.h"
#include "display/devices/directx/D3dTextureCache.h"
#include "display/devices/directx/ExGiDirectXGeometry.h"
#include "display/devices/directx/ExGsDirectXDevice.h"
#include "display/devices/directx/ExGsDirectXView.h"
#include "display/devices/directx/WinDirectXModule.h"
#include "graphics/system/device/OdGsBaseVectorizeDevice.h"
#include "graphics/system/module/OdGsBaseModule.h"
#include "graphics/system/testsupport/OdTestGsDevice.h"
#include "graphics/system/testsupport/OdTestGsFixture.h"
#include "graphics/vectorise/OdGiBitonalRasterTransformer.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "graphics/vectorise/memory/OdGiChunkAllocator.h"
#include "graphics/vectorise/testsupport/OdTestGiFakes.h"
#include "graphics/vectorise/textures/OdGiMapperItem.h"
#include "graphics/vectorise/textures/OdGiMaterialTextureEntry.h"
#include "graphics/vectorise/textures/OdGiMaterialTextureManager.h"
#include "graphics/vectorise/traits/OdGiMaterialTraits.h"
#include "platform/d3d9/D3d9TestHooks.h"
#include "platform/d3d9/WinD3d9.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/system/RxStaticModuleTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// One Direct3D device of the stand-in.
class D3dTextures : public ::testing::Test {
protected:
  void SetUp() override {
    // The hooks are global settings, such as a failure waiting for the next call or a larger lock
    // pitch. Resetting them before and after a test keeps one test's settings out of the next.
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
    // GoogleTest runs TearDown even when an assertion in SetUp has failed, so either pointer may
    // still be null here.
    if (device)
      device->Release();
    if (d3d)
      d3d->Release();
    lumdex::d3d9::resetTestHooks();
  }

  // The caller owns the one reference of the returned texture and has to release it. EXPECT is
  // used rather than ASSERT because a fatal assertion can only stand in a function that returns
  // void; on failure the result stays null.
  IDirect3DTexture9* newTexture(UINT width = 2, UINT height = 2) {
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(device->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture,
                                    nullptr),
              S_OK);
    return texture;
  }
  // The references a texture holds now.
  static unsigned long references(IDirect3DTexture9* texture) {
    // Release returns the count that is left, so taking a reference and giving it back reads the
    // count without changing it: 2 goes to 3 and back, and 2 is returned.
    texture->AddRef();
    return static_cast<unsigned long>(texture->Release());
  }

  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
};

// Two counts are followed side by side: the entry's users and the references on the texture. The
// test's own reference is always one of the latter, so 2 references mean the test and the cache,
// and 1 means the cache has let go.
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
  // The lookup goes by the source's fields, so the texture pointer may be null. paramB differs as
  // well (3 against 99), but hasParamB is false and the difference must not matter.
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
    // A fresh copy for each row, so that exactly one field differs from the stored entry and a hit
    // would point to that field being ignored.
    D3dTextureCacheEntry other = key;
    miss.apply(other);
    EXPECT_EQ(cache.findTexture(other), -1) << miss.change;
  }

  // A second user (another view of the device) takes it by index.
  IDirect3DTexture9* found = cache.textureAt(0);
  EXPECT_EQ(found, texture);
  EXPECT_EQ(cache.entry(0).useCount, 2u);
  EXPECT_EQ(references(texture), 3ul);
  // An index past the end gives null rather than a failure. With one entry in the cache, 1 is the
  // first such index.
  EXPECT_EQ(cache.textureAt(1), nullptr);

  // useTexture uses up the reference it is given, so one is taken for it first: the count goes
  // from 3 to 4 and back to 3, while the users go from 2 to 3.
  texture->AddRef();
  EXPECT_TRUE(cache.useTexture(texture)) << "a third user";
  EXPECT_EQ(cache.entry(0).useCount, 3u);
  EXPECT_EQ(references(texture), 3ul) << "the reference passed in is released";

  // Releasing by pointer gives back the reference textureAt handed out, 3 down to 2. Releasing by
  // index lowers the user count alone, so the texture still has 2 references until the last user
  // leaves and the cache drops its own.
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
  // The index is 0 again because the cache emptied when the last user left. A use count of 0 is
  // kept as it is, while the 5 given earlier became 1.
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
  // A second request has to return the same mutex object: two callers given different ones under
  // the same index would not exclude each other. Asking isCreated does not make the lock, as the
  // false answers around it show.
  EXPECT_EQ(&locks.lock(D3dTextureLocks::kImageTextures), &lock);
  EXPECT_TRUE(locks.isCreated(D3dTextureLocks::kImageTextures));
  EXPECT_FALSE(locks.isCreated(0));
}

// Material texture data made on the fixture's device.
class D3dMaterialTextures : public D3dTextures {
protected:
  void SetUp() override {
    // The base comes first because the manager needs its device. The classes are registered before
    // createObject is called on the first of their objects, and the device then reaches a load
    // through info, deviceData and the manager.
    D3dTextures::SetUp();
    ExD3dMaterialCacheEntry::rxInit();
    ExGiD3dMaterialTextureData::rxInit();
    manager.setDevice(device);
    deviceData = OdRxObjectImpl<ExD3dTextureDeviceData>::createObject();
    deviceData->lostStateManager = &manager;
    info.m_object = deviceData;
  }
  void TearDown() override {
    // The manager lets go of the device before the base releases it. The classes are unregistered
    // in the reverse order of their registration.
    manager.setDevice(nullptr);
    ExGiD3dMaterialTextureData::rxUninit();
    ExD3dMaterialCacheEntry::rxUninit();
    D3dTextures::TearDown();
  }
  // Texture data of a width × height image whose pixel (x, y) is x << 12 | y.
  OdSmartPtr<ExGiD3dMaterialTextureData> load(OdUInt32 width, OdUInt32 height) {
    // Each pixel names its own position, so a texel read back tells which pixel it was taken from:
    // (3, 2) is 0x3002. This holds while y stays below 4096. The vector is gone when load returns,
    // so texels read later have to come from the texture.
    std::vector<OdUInt32> pixels(std::size_t(width) * height);
    for (OdUInt32 y = 0; y < height; ++y)
      for (OdUInt32 x = 0; x < width; ++x)
        pixels[std::size_t(y) * width + x] = x << 12 | y;
    auto data = OdRxObjectImpl<ExGiD3dMaterialTextureData>::createObject();
    data->setTextureData(info, OdGiTextureImage{pixels.data(), width, height});
    return data;
  }

  OdTestGsSystemScope system;
  D3dLostStateManager manager;
  OdSmartPtr<ExD3dTextureDeviceData> deviceData;
  OdGiTextureDeviceInfo info;
};

TEST_F(D3dMaterialTextures, ImagesAreRoundedUpToPowersOfTwoAndSampledToTheNearestPixel) {
  const struct {
    OdUInt32 width, height, limit, textureWidth, textureHeight;
  } cases[] = {
      {300, 200, 0, 512, 256},   // sampled
      {256, 128, 0, 256, 128},   // copied
      {1, 3, 0, 1, 4},           // one column: column 0 throughout
      {300, 200, 256, 256, 256}, // held to the device's limit
  };
  // Rows are written at the pitch the lock reports, also when it is larger than the row.
  for (const unsigned extraPitch : {0u, 12u}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " limit " << c.limit
                                      << " extra pitch " << extraPitch);
      // The limit has to be set before the load, which picks the texture's size. A limit of 0
      // leaves 300 × 200 free to become 512 × 256; with 256 the same image is held to 256 × 256.
      lumdex::d3d9::setMaxTextureSize(c.limit);
      lumdex::d3d9::setExtraLockPitch(extraPitch);
      const auto data = load(c.width, c.height);
      // The extra pitch is in force during the load alone. Reading back with the plain pitch would
      // show shifted rows if the load had assumed that rows follow each other without a gap.
      lumdex::d3d9::setExtraLockPitch(0);
      ASSERT_TRUE(data->haveData());
      OdArray<OdUInt32> texels;
      OdUInt32 width = 0, height = 0;
      data->textureData(texels, width, height);
      ASSERT_EQ(width, c.textureWidth);
      ASSERT_EQ(height, c.textureHeight);
      ASSERT_EQ(texels.length(), width * height);
      int wrong = 0;
      for (OdUInt32 i = 0; i < height; ++i)
        for (OdUInt32 j = 0; j < width; ++j) {
          // First and last texels map to first and last pixels, and the division rounds down. For
          // 300 pixels on 512 texels, texel 511 reads pixel 299 and texel 256 reads 256 × 299 /
          // 511 = 149. Three rows on four texels are read as 0, 0, 1, 2. A side of 1 is taken
          // apart because its divisor would be 0.
          const OdUInt32 x = width == 1 ? 0 : j * (c.width - 1) / (width - 1);
          const OdUInt32 y = height == 1 ? 0 : i * (c.height - 1) / (height - 1);
          // Counted rather than expected one by one: a wrong mapping on 512 × 256 would otherwise
          // print a message for as many as 131072 texels.
          wrong += texels[i * width + j] != (x << 12 | y);
        }
      EXPECT_EQ(wrong, 0);
    }
  }
}

// Material textures round up to powers of two; image textures are only held to the limit.
TEST(D3dMaterials, TextureSidesOfMaterialsAndImages) {
  // For materials 5 becomes 8, but a result over the limit has to come down to a power of two
  // within it: 300 with a limit of 300 would be 512 and is held to 256, while an image keeps its
  // 300. A side or a limit of 0 still gives 1, so no texture is asked for with an empty side.
  const struct {
    OdUInt32 side, largest, material, image;
  } cases[] = {
      {0, 4096, 1, 1},       {1, 4096, 1, 1},       {3, 4096, 4, 3},       {5, 4096, 8, 5},
      {200, 4096, 256, 200}, {256, 4096, 256, 256}, {300, 4096, 512, 300}, {300, 256, 256, 256},
      {200, 256, 256, 200},  {300, 300, 256, 300}, // a limit that is not a power of two
      {300, 0, 1, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(d3dPowerOfTwoTextureSide(c.side, c.largest), c.material)
        << c.side << " " << c.largest;
    EXPECT_EQ(d3dImageTextureSide(c.side, c.largest), c.image) << c.side << " " << c.largest;
  }
}

TEST_F(D3dMaterialTextures, ATextureThatCannotBeMadeOrLockedLeavesTheDataEmpty) {
  // The hook fails one call, so it is armed directly before the load it is meant for. The load at
  // the end of this part succeeds without a reset in between.
  lumdex::d3d9::failNextCreateTexture();
  EXPECT_FALSE(load(4, 4)->haveData());
  lumdex::d3d9::failNextLockRect();
  const auto locked = load(4, 4);
  EXPECT_FALSE(locked->haveData());
  OdArray<OdUInt32> texels;
  // Starting at 7 rather than 0 shows that textureData writes the sizes itself when it has no
  // texels, instead of leaving the caller's values in place.
  OdUInt32 width = 7, height = 7;
  locked->textureData(texels, width, height);
  EXPECT_TRUE(texels.isEmpty());
  EXPECT_EQ(width, 0u);
  EXPECT_TRUE(load(4, 4)->haveData()) << "the next load makes its texture";

  // Without a device in the load's device data nothing is made.
  auto data = OdRxObjectImpl<ExGiD3dMaterialTextureData>::createObject();
  OdUInt32 pixel = 0xFF00FF00u;
  // The default device info has no object set, so the load finds no manager and no device. It has
  // to leave the data empty rather than follow a null pointer.
  data->setTextureData(OdGiTextureDeviceInfo(), OdGiTextureImage{&pixel, 1, 1});
  EXPECT_FALSE(data->haveData());
}

// The copy is made while the stand-in reports larger pitches: its texels are the source's.
TEST_F(D3dMaterialTextures, AnotherDeviceDrawsWithASharedCopy) {
  const auto data = load(3, 2); // a 4 × 2 texture
  IDirect3DDevice9* other = nullptr;
  D3DPRESENT_PARAMETERS parameters{};
  parameters.BackBufferWidth = 8;
  parameters.BackBufferHeight = 8;
  parameters.Windowed = TRUE;
  parameters.SwapEffect = D3DSWAPEFFECT_COPY;
  ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                              D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, &other),
            S_OK);
  {
    D3dResourceSharingProvider sharing;
    // The device that made the texture is answered with the texture itself, so no copy is made and
    // nothing is shared yet.
    EXPECT_EQ(data->textureForDevice(device, &sharing), data->texture());
    // The copy is made under a larger pitch and checked under the plain one. A copy that took all
    // rows as one block would put the second row, 16 bytes into the texels, in the wrong place.
    lumdex::d3d9::setExtraLockPitch(20);
    IDirect3DTexture9* copy = data->textureForDevice(other, &sharing);
    lumdex::d3d9::setExtraLockPitch(0);
    ASSERT_NE(copy, nullptr);
    OdArray<OdUInt32> source;
    OdUInt32 width = 0, height = 0;
    data->textureData(source, width, height);
    // The three pixels are rounded up to four texels and the two rows stay two, hence 4 × 2 = 8.
    ASSERT_EQ(source.length(), 8u);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(copy->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), S_OK);
    for (OdUInt32 y = 0; y < height; ++y)
      for (OdUInt32 x = 0; x < width; ++x) {
        OdUInt32 texel = 0;
        // Read at the pitch this lock reports, which need not be the 16 bytes of a row of four
        // texels.
        std::memcpy(&texel,
                    static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
        EXPECT_EQ(texel, source[y * width + x]) << x << " " << y;
      }
    copy->UnlockRect(0);
    EXPECT_NE(copy, data->texture());
    EXPECT_EQ(data->textureForDevice(other, &sharing), copy);
    EXPECT_EQ(sharing.shareCount(), 1u);
    // Once made, the copy is found through the data itself, so no provider is needed to get it
    // again. A provider is needed to make one, which is why the same call gives null after the
    // block has ended.
    EXPECT_EQ(data->textureForDevice(other, nullptr), copy);
  }
  EXPECT_EQ(data->textureForDevice(other, nullptr), nullptr) << "the copy went with its provider";
  // Released after the block, so the provider has already dropped its copy while that copy's
  // device still existed.
  other->Release();
}

// The Direct3D material of an item: colours by their method, factors, glossiness and opacity.
TEST(D3dMaterials, AnItemCarriesTheDirect3dMaterialOfTheTraits) {
  OdTestGsSystemScope system;
  ExD3dMaterialCacheEntry::rxInit();
  // Unregisters the class on each way out, including a failed ASSERT, which returns from the test
  // at once. Locals are destroyed in reverse order, so the items go first, then the registration,
  // then the system scope.
  struct Unregister {
    ~Unregister() { ExD3dMaterialCacheEntry::rxUninit(); }
  } unregister;
  OdGiMaterialTraitsData traits;
  traits.m_diffuse.m_method = OdGiMaterialColor::kOwnColor;
  traits.m_diffuse.m_factor = 0.5;
  // The low three bytes are red 0xFF, green 0x80 and blue 0x00. With the factor 0.5 this gives
  // 0.5, 128 / 255 × 0.5 (about 0.251) and 0. The alpha of the result is 1 whatever the opacity,
  // which is kept apart in the entry.
  traits.m_diffuse.m_color = OdCmPackedColor(0xC2FF8000u);
  traits.m_ambient.m_color = OdCmPackedColor(0xC3000005u); // index 5: blue
  traits.m_specular.m_method = OdGiMaterialColor::kOwnColor;
  traits.m_specular.m_color = OdCmPackedColor(0xC0000000u); // by layer: black
  traits.m_glossFactor = 0.25;
  traits.m_opacityPercentage = 0.5;
  // With no source for the map the entry gets a blend of 0 and the item no diffuse texture, so the
  // record later shades the faces by colour alone.
  traits.m_diffuseMap.m_source = OdGiMaterialMapValue::kSourceNone;
  const OdGiMaterialItemPtr item =
      d3dCreateMaterialItem(true, traits, OdGiMapper(), nullptr, nullptr);
  ASSERT_FALSE(item.isNull());
  const ExD3dMaterialCacheEntryPtr entry = ExD3dMaterialCacheEntry::cast(item->cachedData());
  ASSERT_FALSE(entry.isNull());
  const D3DMATERIAL9& m = entry->material;
  EXPECT_FLOAT_EQ(m.Diffuse.r, 0.5f);
  EXPECT_FLOAT_EQ(m.Diffuse.g, float(128.0 / 255.0 * 0.5));
  EXPECT_FLOAT_EQ(m.Diffuse.b, 0.0f);
  EXPECT_FLOAT_EQ(m.Diffuse.a, 1.0f);
  EXPECT_FLOAT_EQ(m.Ambient.b, 1.0f);
  EXPECT_FLOAT_EQ(m.Ambient.r, 0.0f);
  // None of the channels is negative, so a sum of 0 means that each of the three is 0.
  EXPECT_FLOAT_EQ(m.Specular.r + m.Specular.g + m.Specular.b, 0.0f);
  EXPECT_FLOAT_EQ(m.Emissive.a, 1.0f);
  // The gloss factor of 0.25 arrives as a Power of 75.
  EXPECT_FLOAT_EQ(m.Power, 75.0f);
  EXPECT_TRUE(entry->diffuseFromMaterial);
  EXPECT_FALSE(entry->ambientFromMaterial);
  EXPECT_TRUE(entry->specularFromMaterial);
  EXPECT_DOUBLE_EQ(entry->opacity, 0.5);
  EXPECT_EQ(entry->diffuseMapBlend, 0.0);
  EXPECT_FALSE(item->haveDiffuseTexture());

  // The first argument decides whether the item gets its Direct3D entry at all. Code that reads
  // cachedData has to expect null.
  const OdGiMaterialItemPtr bare =
      d3dCreateMaterialItem(false, traits, OdGiMapper(), nullptr, nullptr);
  EXPECT_TRUE(bare->cachedData().isNull()) << "without device data";
}

// A material record on the device: blend, tiling and opacity as states, and the default
// material again without an item.
TEST_F(D3dMaterialTextures, AMaterialRecordSetsTheStatesOfItsTexture) {
  D3dRenderStateCache cache;
  cache.device = device;
  cache.reload();
  D3dPlayContext context;
  context.d3dDevice = device;
  context.stateCache = &cache;
  // This lambda and the two after it read from the device, not from the cache, so the checks see
  // what has really been set.
  auto state = [&](D3DRENDERSTATETYPE type) {
    DWORD value = 0;
    device->GetRenderState(type, &value);
    return value;
  };
  auto stage = [&](D3DTEXTURESTAGESTATETYPE type) {
    DWORD value = 0;
    device->GetTextureStageState(0, type, &value);
    return value;
  };
  auto sampler = [&](D3DSAMPLERSTATETYPE type) {
    DWORD value = 0;
    device->GetSamplerState(0, type, &value);
    return value;
  };
  const auto data = load(2, 2);
  const struct {
    double blend;
    OdInt32 tiling;
    double opacity;
    DWORD colorOp, factor, address;
    OdUInt8 transparency;
  } cases[] = {
      {0.5, 2, 0.5, D3DTOP_BLENDFACTORALPHA, 0x7F7F7F7Fu, D3DTADDRESS_BORDER, 128},
      {1.0, 3, 1.0, D3DTOP_SELECTARG1, 0x7F7F7F7Fu, D3DTADDRESS_CLAMP, 0},
      {0.25, 4, 0.0, D3DTOP_BLENDFACTORALPHA, 0x3F3F3F3Fu, D3DTADDRESS_MIRROR, 255},
      {1.0, 1, 0.9, D3DTOP_SELECTARG1, 0x3F3F3F3Fu, D3DTADDRESS_WRAP, 26},
      {1.0, 9, 1.0, D3DTOP_SELECTARG1, 0x3F3F3F3Fu, D3DTADDRESS_WRAP, 0},
      {1.0, 1, -0.5, D3DTOP_SELECTARG1, 0x3F3F3F3Fu, D3DTADDRESS_WRAP, 255}, // held to 0
      {1.0, 1, 7.0, D3DTOP_SELECTARG1, 0x3F3F3F3Fu, D3DTADDRESS_WRAP, 0},    // held to 1
  };
  // The rows depend on their order. A blend below 1 writes its share of 255 into each byte of the
  // texture factor: 0.5 gives 127 (0x7F) and 0.25 gives 63 (0x3F). A blend of 1 shows the texture
  // alone and leaves the factor, so later rows expect the last value written. Transparency is the
  // rest of the opacity in 255ths: 0.9 leaves 25.5, expected as 26. A tiling of 9 falls back to
  // wrapping, as 1 does.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "blend " << c.blend << " tiling " << c.tiling);
    const OdGiMaterialItemPtr item = OdGiMaterialItem::createObject();
    const ExD3dMaterialCacheEntryPtr entry = ExD3dMaterialCacheEntry::createObject();
    entry->diffuseMapBlend = c.blend;
    entry->tilingU = c.tiling;
    entry->tilingV = c.tiling;
    entry->opacity = c.opacity;
    entry->material.Power = 30.0f;
    item->setCachedData(entry.get());
    item->createDiffuseTexture()->setTextureData(data.get());
    // The border is made opaque white first. Zero is also Direct3D's default for it, so without
    // this the check below could pass although the record had not written the state.
    if (c.tiling == 2)
      cache.setSamplerState(0, D3DSAMP_BORDERCOLOR, 0xFFFFFFFFu);
    D3dMaterialRecord(item.get()).play(context);
    EXPECT_EQ(stage(D3DTSS_COLOROP), c.colorOp);
    EXPECT_EQ(state(D3DRS_TEXTUREFACTOR), c.factor);
    EXPECT_EQ(stage(D3DTSS_COLORARG1), DWORD(D3DTA_TEXTURE));
    EXPECT_EQ(stage(D3DTSS_COLORARG2), DWORD(D3DTA_DIFFUSE));
    EXPECT_EQ(stage(D3DTSS_TEXTURETRANSFORMFLAGS), DWORD(D3DTTFF_COUNT2));
    EXPECT_EQ(sampler(D3DSAMP_MAGFILTER), DWORD(D3DTEXF_LINEAR));
    EXPECT_EQ(sampler(D3DSAMP_ADDRESSU), c.address);
    EXPECT_EQ(sampler(D3DSAMP_ADDRESSV), c.address);
    if (c.tiling == 2) {
      EXPECT_EQ(sampler(D3DSAMP_BORDERCOLOR), 0u) << "texels outside are transparent black";
    }
    EXPECT_EQ(context.materialTransparency, c.transparency);
    EXPECT_TRUE(context.textureOnStage0);
    EXPECT_EQ(context.materialTexture, data->texture());
    EXPECT_EQ(state(D3DRS_DIFFUSEMATERIALSOURCE), DWORD(D3DMCS_COLOR1));
  }

  // An item whose texture was not made: untextured.
  const OdGiMaterialItemPtr plain = OdGiMaterialItem::createObject();
  // The entry has no texture here, yet its other values still count: the opacity of 0.5 gives 128,
  // and the diffuse colour is taken from the material instead of the vertices.
  const ExD3dMaterialCacheEntryPtr plainEntry = ExD3dMaterialCacheEntry::createObject();
  plainEntry->diffuseFromMaterial = true;
  plainEntry->opacity = 0.5;
  plain->setCachedData(plainEntry.get());
  D3dMaterialRecord(plain.get()).play(context);
  EXPECT_FALSE(context.textureOnStage0);
  EXPECT_EQ(context.materialTexture, nullptr);
  EXPECT_EQ(state(D3DRS_DIFFUSEMATERIALSOURCE), DWORD(D3DMCS_MATERIAL));
  EXPECT_EQ(context.materialTransparency, 128);

  // Another class as device data is refused.
  const OdGiMaterialItemPtr wrong = OdGiMaterialItem::createObject();
  // The cast to the entry class must fail loudly: a record played with some other object's data
  // would read a D3DMATERIAL9 that is not there.
  wrong->setCachedData(OdGiMaterialItem::createObject().get());
  EXPECT_THROW(D3dMaterialRecord(wrong.get()).play(context), OdError);

  // Without an item the record has to undo what the previous one left behind. The transparency
  // returns from 128 to 0, and the diffuse colour comes from the vertices again.
  D3dMaterialRecord(nullptr).play(context);
  EXPECT_EQ(state(D3DRS_DIFFUSEMATERIALSOURCE), DWORD(D3DMCS_COLOR1));
  EXPECT_EQ(state(D3DRS_SPECULARMATERIALSOURCE), DWORD(D3DMCS_MATERIAL));
  EXPECT_EQ(context.materialTransparency, 0);
  // The context keeps the last material beyond the record that set it, so it is let go here,
  // before the fixture unregisters the material classes.
  context.lastMaterial.release();
  // The screen doors of the transparencies, and what is bound, hold the device.
  context.releaseTextures();
  device->SetTexture(0, nullptr);
  device->SetTexture(1, nullptr);
}

// Shaded drawing through the module's bitmap device.

const OdRxStaticModuleEntry kModules[] = {
    {WinDirectXModule::kModuleName, &WinDirectXModule::createModule}, {nullptr, nullptr}};

// The view's field is 3 units wide and 3 × 80 / 100 = 2.4 high, so a unit covers 100 / 3, about
// 33.3 pixels, both ways. The square from -1 to 1 spans about 67 pixels and leaves a margin on
// each side.
constexpr int kWidth = 100;
constexpr int kHeight = 80;
// Serves as the key that joins two places: the square names it as its material, and renderDrawable
// files the material drawable under it in the context.
OdDbStub* const kMaterialId = reinterpret_cast<OdDbStub*>(0x4D41);

// Gives every image file of a map a 2 × 1 image: red on the left, blue on the right.
class TwoColourLoader : public OdGiMaterialTextureLoaderExt {
public:
  bool canLoad(const OdGiMaterialTexture*) override { return true; }
  OdGiMaterialTextureDataPtr loadTextureData(const OdGiTextureDeviceInfo& info,
                                             OdRxClass* dataClass, OdGiContext*,
                                             OdGiMaterialTextureEntry*,
                                             const OdGiMaterialTexture*) override {
    // Counted on entry, so a load that yields no data is counted as well.
    ++loads;
    const OdGiMaterialTextureDataPtr data =
        OdGiMaterialTextureData::cast(dataClass->createInstance());
    OdUInt32 pixels[2] = {0xFFFF0000u, 0xFF0000FFu};
    if (!data.isNull())
      data->setTextureData(info, OdGiTextureImage{pixels, 2, 1});
    return data;
  }
  int loads = 0;
};

class D3dMaterialDrawing : public ::testing::Test {
protected:
  // The table in force is remembered in the initialiser list, before the body replaces it. The
  // module's own table has to be in place before the linker is asked for the module by name.
  D3dMaterialDrawing() : m_previousTable(odrxStaticModuleTable()) {
    lumdex::d3d9::resetTestHooks();
    odrxSetStaticModuleTable(kModules);
    m_module = OdGsBaseModule::cast(odrxGetDynamicLinker()->loadModule(u"WinDirectX.txv").get());
  }
  ~D3dMaterialDrawing() override {
    // The device goes before the module that made it, and the module's pointer before the unload.
    // Leaving the device to the member destructors would be too late, since those run after this
    // body.
    m_device.release();
    m_module.release();
    odrxGetDynamicLinker()->unloadModule(u"WinDirectX.txv");
    odrxSetStaticModuleTable(m_previousTable);
  }

  // A grey 2 × 2 square in the xy plane with the material of the diffuse map `fileName`
  // (none when empty), drawn from +z in the render mode.
  // An opacity below 0 leaves it unsaid (opaque).
  void render(OdInt32 mode, const OdString& fileName, double blend = 1.0, double opacity = -1.0) {
    OdTestDrawablePtr material = odTestNewDrawable();
    material->m_setAttributes = [fileName, blend, opacity](OdGiDrawableTraits* traits) -> OdUInt32 {
      // The same callback type serves different kinds of traits, so the cast picks out the
      // material traits and the function does nothing for others.
      if (auto* materialTraits = dynamic_cast<OdGiMaterialTraits*>(traits)) {
        OdGiMaterialColor diffuse;
        OdGiMaterialMapValue map;
        map.m_source = fileName.isEmpty() ? OdGiMaterialMapValue::kSourceNone
                                          : OdGiMaterialMapValue::kSourceFile;
        map.m_fileName = fileName;
        map.m_blendFactor = blend;
        materialTraits->setDiffuse(diffuse, map);
        // The map is reused for the opacity with its source set to none. This comes after
        // setDiffuse, which was called with the file, so the diffuse texture is not affected.
        if (opacity >= 0.0) {
          map.m_source = OdGiMaterialMapValue::kSourceNone;
          materialTraits->setOpacity(opacity, map);
        }
      }
      return 0;
    };
    OdTestDrawablePtr square = odTestNewDrawable();
    square->m_setAttributes = [](OdGiDrawableTraits* traits) -> OdUInt32 {
      if (auto* entityTraits = dynamic_cast<OdGiSubEntityTraits*>(traits)) {
        OdCmPackedColor color;
        color.setRGB(200, 200, 200);
        entityTraits->setTrueColor(color);
        entityTraits->setMaterial(kMaterialId);
      }
      return 0;
    };
    square->m_worldDraw = [](OdGiWorldDraw* worldDraw) {
      // The face list starts with the number of corners, 4, followed by their indices, which is
      // why it has 5 entries for a square.
      static const OdGePoint3d corners[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
      static const OdInt32 faces[5] = {4, 0, 1, 2, 3};
      worldDraw->geometry().shell(4, corners, 5, faces);
      return true;
    };

    renderDrawable(mode, square.get(), material);
  }
  // The drawable from +z in the render mode; the material drawable under kMaterialId.
  void renderDrawable(OdInt32 mode, OdGiDrawable* drawable,
                      const OdGiDrawablePtr& material = OdGiDrawablePtr()) {
    // Each call starts from a new device and replaces the previous one, so textures and states of
    // an earlier frame cannot colour the next. The image quality is read from m_imageQuality here
    // and has to be set before the call.
    m_device = OdGsBaseVectorizeDevice::cast(m_module->createBitmapDevice().get());
    m_device->setBackgroundColor(0);
    m_device->onSize(OdGsDeviceRect{0, kHeight, kWidth, 0});
    auto context = OdRxObjectImpl<QualityContext>::createObject();
    context->imageQuality = m_imageQuality;
    if (!material.isNull())
      context->m_drawables[kMaterialId] = material;
    m_device->setUserGiContext(context.get());
    auto* direct = dynamic_cast<ExGsDirectXDevice*>(m_device.get());
    ASSERT_NE(direct, nullptr);
    // The loader is attached for this one frame and detached after update. It has to be in place
    // before update, which is where the material's texture is loaded.
    direct->textureManager()->setLoaderExtension(&m_loader);
    const OdGsViewPtr view = m_device->createView();
    m_device->addView(view.get());
    view->setViewport(OdGsDeviceRect{0, kHeight, kWidth, 0});
    view->setView(OdGePoint3d(0, 0, 10), OdGePoint3d::kOrigin, OdGeVector3d::kYAxis, 3.0,
                  3.0 * kHeight / kWidth);
    view->setMode(OdGsView::RenderMode(mode));
    view->add(drawable, nullptr);
    // A plain pointer into the device's view: it stays usable as long as m_device holds this
    // device, until the next render or the destructor.
    m_view = dynamic_cast<ExGsDirectXView*>(view.get());
    ASSERT_NE(m_view, nullptr);
    m_device->update();
    direct->textureManager()->setLoaderExtension(nullptr);
  }
  // The pixel a world point lands on, as 0xRRGGBB.
  OdUInt32 pixelAt(const OdGePoint3d& point) const {
    const OdGePoint3d device = m_view->worldToDeviceMatrix() * point;
    const auto* image = dynamic_cast<const OdGiRasterImage*>(m_device.get());
    std::vector<OdUInt8> row(image->scanLineSize());
    image->scanLines(row.data(), OdUInt32(kHeight - 1 - int(std::floor(device.y))), 1);
    const OdUInt8* p = row.data() + int(std::floor(device.x)) * 3;
    return OdUInt32(p[2]) << 16 | OdUInt32(p[1]) << 8 | p[0];
  }

  // A drawing context whose drawing asks for the image quality given (0 the lower one).
  class QualityContext : public OdTestGiContext {
  public:
    OdInt32 lookupInDictionary() const override { return imageQuality; }
    OdInt32 imageQuality = 1;
  };

  OdTestGsSystemScope m_system;
  const OdRxStaticModuleEntry* m_previousTable;
  OdInt32 m_imageQuality = 1;
  OdGsBaseModulePtr m_module;
  OdGsBaseVectorizeDevicePtr m_device;
  // A member instead of a counted object, so that a test can read the number of loads after the
  // frame. The number adds up over the renders of one test.
  OdStaticRxObject<TwoColourLoader> m_loader;
  ExGsDirectXView* m_view = nullptr;
};

// The texture colour a pixel shows most, 'r' or 'b' (filtered texels mix at their borders), or
// '-' for neither (grey, black).
char dominant(OdUInt32 pixel) {
  // Red and blue have to differ by more than 80. 0xC00030 (192 against 48) is 'r', while 0x800060
  // (128 against 96) is '-'. The limit on green sorts out bright greys and white first; black
  // fails on the difference.
  const int red = int(pixel >> 16 & 0xFF), green = int(pixel >> 8 & 0xFF), blue = int(pixel & 0xFF);
  if (green > 40)
    return '-';
  if (red > blue + 80)
    return 'r';
  if (blue > red + 80)
    return 'b';
  return '-';
}

TEST_F(D3dMaterialDrawing, ATexturedSquareShowsTheColoursOfItsTexture) {
  render(6, u"two.png");
  EXPECT_EQ(m_loader.loads, 1);
  // The points lie well away from the middle, where filtering mixes the two texels. Which half is
  // red is left open: it is enough that both colours appear and differ.
  const char left = dominant(pixelAt({-0.6, 0.1, 0}));
  const char right = dominant(pixelAt({0.6, 0.1, 0}));
  EXPECT_NE(left, '-') << std::hex << pixelAt({-0.6, 0.1, 0});
  EXPECT_NE(right, '-') << std::hex << pixelAt({0.6, 0.1, 0});
  EXPECT_NE(left, right) << "both halves of the texture";
  EXPECT_EQ(pixelAt({-1.4, 0, 0}), 0u) << "the background beside the square";

  // The device's texture manager keeps the texture until the device's context goes.
  auto* direct = dynamic_cast<ExGsDirectXDevice*>(m_device.get());
  // Found by its file name after the frame is done, so a later frame could use it without loading.
  // The second lookup shows that releaseContext empties the manager while the device object itself
  // still exists.
  EXPECT_FALSE(direct->textureManager()->findByFileName(u"two.png").isNull());
  direct->releaseContext();
  EXPECT_TRUE(direct->textureManager()->findByFileName(u"two.png").isNull());
}

TEST_F(D3dMaterialDrawing, WithoutItsTextureTheSquareIsShadedInItsOwnColour) {
  // The texture cannot be made, or the material has no map: lit grey, no texture colour.
  for (const bool failing : {true, false}) {
    SCOPED_TRACE(failing ? "texture not made" : "no map");
    if (failing)
      lumdex::d3d9::failNextCreateTexture();
    // The failure is armed directly before the frame and hits the next texture made, which has to
    // be the material's. The frame must then look like the one with no map.
    render(6, failing ? OdString(u"two.png") : OdString());
    const OdUInt32 centre = pixelAt({0.1, 0.1, 0});
    EXPECT_NE(centre, 0u);
    EXPECT_EQ(dominant(centre), '-') << std::hex << centre;
    // With the grey 200, 200, 200 under the light, red and blue have to stay equal. This is
    // stricter than the check above, which tolerates a difference of 80.
    EXPECT_EQ(centre >> 16 & 0xFF, centre & 0xFF) << "grey, " << std::hex << centre;
  }
}

// The material's opacity lets through its share of the pixels (a screen door): none of the
// square when it is opaque, about half at 0.5, nearly all at 0.
TEST_F(D3dMaterialDrawing, AMaterialsOpacityShowsThroughAScreenDoor) {
  for (const double opacity : {1.0, 0.5, 0.0}) {
    SCOPED_TRACE(opacity);
    render(6, OdString(), 1.0, opacity);
    // A pixel counts as background when it is exactly 0, the colour the device was given. Points
    // are 0.1 units or about 3.3 pixels apart, so the 100 samples fall on different pixels, all
    // inside the square.
    int background = 0;
    for (int i = 0; i < 10; ++i)
      for (int j = 0; j < 10; ++j)
        background += pixelAt({-0.5 + i * 0.1, -0.5 + j * 0.1, 0}) == 0 ? 1 : 0;
    // An opaque square may not lose a single pixel, so the first case is exact. The others allow a
    // range because the share depends on how the sample points meet the pattern of the screen
    // door.
    if (opacity == 1.0)
      EXPECT_EQ(background, 0);
    else if (opacity == 0.0)
      EXPECT_GE(background, 90); // the sparsest screen door
    else
      EXPECT_TRUE(background > 25 && background < 75) << background;
  }
}

// A 24-bit image of 2 × 2 pixels, scan line 0 red and green, scan line 1 blue and white.
class FourColourImage : public OdGiRasterImage {
public:
  // Counting is switched off because the tests use static images: a smart pointer that lets go
  // must not delete them.
  void addReference() override {}
  void releaseReference() override {}
  OdUInt32 pixelWidth() const override { return 2; }
  OdUInt32 pixelHeight() const override { return 2; }
  OdUInt32 colorDepth() const override { return 24; }
  // Two pixels of 3 bytes take 6, and the scan line is filled up to 8, a multiple of 4. The last
  // two bytes are padding that a reader has to skip.
  OdUInt32 scanLineSize() const override { return 8; }
  void scanLines(OdUInt8* buffer, OdUInt32 first, OdUInt32 count) const override {
    static const OdUInt8 lines[2][8] = {{0, 0, 255, 0, 255, 0, 0, 0},
                                        {255, 0, 0, 255, 255, 255, 0, 0}};
    for (OdUInt32 i = 0; i < count; ++i)
      std::memcpy(buffer + i * 8, lines[first + i], 8);
  }
};

// Within 16 per channel.
bool nearColour(OdUInt32 found, OdUInt32 wanted) {
  // The three channels are compared one at a time. 0xF00810 is near 0xFF0000 with differences of
  // 15, 8 and 16, while 0xEE0000 differs by 17 and is not.
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(int(found >> shift & 0xFF) - int(wanted >> shift & 0xFF)) > 16)
      return false;
  return true;
}

// The image on the square [-1, 1]²: scan line 0 along the origin's side, its first pixel at the
// origin; in the 2D and the shaded modes.
TEST_F(D3dMaterialDrawing, AnImageIsDrawnAsItsTexture) {
  static FourColourImage image;
  OdTestDrawablePtr drawable = odTestNewDrawable();
  // Returning false asks for the viewport drawing, where the image is output. The image is static,
  // so the callback can take its address without capturing anything.
  drawable->m_worldDraw = [](OdGiWorldDraw*) { return false; };
  drawable->m_viewportDraw = [](OdGiViewportDraw* viewportDraw) {
    // The two vectors span one pixel, not the whole image: 2 pixels of width 1 from -1 reach to 1.
    // The image of one scan line further down therefore uses a height of 2 for the same square.
    viewportDraw->geometry().rasterImageDc(OdGePoint3d(-1, -1, 0), OdGeVector3d(1, 0, 0),
                                           OdGeVector3d(0, 1, 0), &image, nullptr, 0);
  };
  for (const OdInt32 mode : {0, 6}) {
    SCOPED_TRACE(mode);
    renderDrawable(mode, drawable.get());
    // Filtered texels mix a little between the pixels' centres.
    EXPECT_PRED2(nearColour, pixelAt({-0.5, -0.5, 0}), 0xFF0000u);
    // The points at ±0.5 are the centres of the four image pixels, where a linear filter gives
    // almost the pure texel.
    EXPECT_PRED2(nearColour, pixelAt({0.5, -0.5, 0}), 0x00FF00u);
    EXPECT_PRED2(nearColour, pixelAt({-0.5, 0.5, 0}), 0x0000FFu);
    EXPECT_PRED2(nearColour, pixelAt({0.5, 0.5, 0}), 0xFFFFFFu);
    EXPECT_EQ(pixelAt({-1.4, 0, 0}), 0u);
  }
  // Beside the border of two pixels the texels mix, unless the drawing asks for the lower
  // image quality (in 2D): then each pixel shows its texel alone.
  for (const OdInt32 quality : {1, 0}) {
    SCOPED_TRACE(quality);
    m_imageQuality = quality;
    renderDrawable(0, drawable.get());
    // The border of the two pixels is at x = 0 and a pixel is one unit wide. At -0.08 a linear
    // filter takes about 0.5 - 0.08 = 0.42 from the green neighbour, about 107 of 255, and 148
    // from the red. Both are far above the limit of 16, while the nearest texel alone is pure red.
    const OdUInt32 nearBorder = pixelAt({-0.08, -0.5, 0});
    if (quality == 0)
      EXPECT_EQ(nearBorder, 0xFF0000u);
    else
      EXPECT_TRUE((nearBorder >> 8 & 0xFF) > 16 && (nearBorder >> 16 & 0xFF) > 16)
          << std::hex << nearBorder << ": red and green mixed";
  }
  m_imageQuality = 1;
  // A texture that cannot be made: the frame alone, in one colour.
  lumdex::d3d9::failNextCreateTexture();
  renderDrawable(0, drawable.get());
  // The three points would be red, white and green with the texture. One shared colour that is not
  // the background shows that something was drawn without it.
  const OdUInt32 frame = pixelAt({-0.5, -0.5, 0});
  EXPECT_NE(frame, 0u);
  EXPECT_EQ(pixelAt({0.5, 0.5, 0}), frame);
  EXPECT_EQ(pixelAt({0.5, -0.5, 0}), frame);
}

// A 1-bit image of 2 × 1 pixels: set, clear.
class TwoPixelBitonal : public OdGiRasterImage {
public:
  void addReference() override {}
  void releaseReference() override {}
  OdUInt32 pixelWidth() const override { return 2; }
  OdUInt32 pixelHeight() const override { return 1; }
  OdUInt32 colorDepth() const override { return 1; }
  OdUInt32 numColors() const override { return 2; }
  // Two pixels fit into one byte, and the line is filled up to 4 bytes.
  OdUInt32 scanLineSize() const override { return 4; }
  OdUInt32 paletteDataSize() const override { return 8; }
  void paletteData(OdUInt8* buffer) const override {
    // Two entries of four bytes: black for a clear bit and white for a set one. The test expects
    // neither white nor the palette's order in the picture, since the entity's colour takes the
    // place of the set pixel.
    const OdUInt8 palette[8] = {0, 0, 0, 0, 255, 255, 255, 0};
    std::memcpy(buffer, palette, 8);
  }
  void scanLines(OdUInt8* buffer, OdUInt32, OdUInt32) const override {
    // The highest bit is the leftmost pixel, so 0x80 sets the first and leaves the second clear.
    const OdUInt8 line[4] = {0x80, 0, 0, 0};
    std::memcpy(buffer, line, 4);
  }
};

// A 1-bit image shows the entity's colour on the device's background, or on the secondary
// colour when the traits ask for it; drawn transparent, its background shows what lies behind.
TEST_F(D3dMaterialDrawing, ABitonalImageShowsTheColourOnItsBackground) {
  static TwoPixelBitonal image;
  const struct {
    const char* name;
    bool secondary;
    bool transparent;
    OdUInt32 background;
  } cases[] = {
      {"device background", false, false, 0x000000u},
      {"secondary colour", true, false, 0x0000FFu},
      {"transparent", true, true, 0x000000u},
  };
  // The transparent row also sets the blue secondary colour. Its clear pixel must show the
  // device's black and not that blue, which tells a skipped background from a painted one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OdTestDrawablePtr drawable = odTestNewDrawable();
    const bool secondary = c.secondary;
    const bool transparent = c.transparent;
    drawable->m_setAttributes = [secondary](OdGiDrawableTraits* traits) -> OdUInt32 {
      if (auto* entityTraits = dynamic_cast<OdGiSubEntityTraits*>(traits)) {
        OdCmPackedColor color;
        color.setRGB(255, 0, 0);
        entityTraits->setTrueColor(color);
        if (secondary) {
          OdCmPackedColor back;
          back.setRGB(0, 0, 255);
          entityTraits->setSecondaryTrueColor(back);
          // The colour alone is not enough: the flag goes with it to have the secondary colour
          // used as the background.
          entityTraits->setDrawFlags(0x8000);
        }
      }
      return 0;
    };
    drawable->m_worldDraw = [](OdGiWorldDraw*) { return false; };
    drawable->m_viewportDraw = [transparent](OdGiViewportDraw* viewportDraw) {
      viewportDraw->geometry().rasterImageDc(OdGePoint3d(-1, -1, 0), OdGeVector3d(1, 0, 0),
                                             OdGeVector3d(0, 2, 0), &image, nullptr, 0,
                                             transparent);
    };
    renderDrawable(0, drawable.get());
    // Compared exactly and not within a tolerance: bitonal images are sampled by point, so no
    // neighbour is mixed in.
    EXPECT_EQ(pixelAt({-0.5, 0, 0}), 0xFF0000u) << "the set pixel";
    EXPECT_EQ(pixelAt({0.5, 0, 0}), c.background) << "the clear pixel";
  }
}

// Image texture records: alpha test for transparent images (reference 127 for bitonal ones),
// point sampling for bitonal and nearest-pixel images.
TEST_F(D3dMaterialTextures, AnImageTextureRecordSetsItsAlphaTestAndFilter) {
  D3dRenderStateCache cache;
  cache.device = device;
  cache.reload();
  D3dPlayContext context;
  context.d3dDevice = device;
  context.stateCache = &cache;
  auto state = [&](D3DRENDERSTATETYPE type) {
    DWORD value = 0;
    device->GetRenderState(type, &value);
    return value;
  };
  auto sampler = [&](D3DSAMPLERSTATETYPE type) {
    DWORD value = 0;
    device->GetSamplerState(0, type, &value);
    return value;
  };
  using Record = D3dInitTextureRecord;
  // A bitonal image is sampled by point without being marked as nearest, and a nearest-pixel image
  // needs no alpha test. The two flags reach the same filter on their own.
  const struct {
    OdUInt8 flags;
    DWORD alphaTest, alphaRef, filter;
  } cases[] = {
      {Record::kTransparent | Record::kBitonal, TRUE, 127, D3DTEXF_POINT},
      {Record::kTransparent, TRUE, 0, D3DTEXF_LINEAR},
      {0, FALSE, 0, D3DTEXF_LINEAR},
      {Record::kNearest, FALSE, 0, D3DTEXF_POINT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.flags));
    const DWORD texel = 0xFF808080u;
    IDirect3DTexture9* texture = d3dMakeTexture(device, 1, 1, &texel);
    ASSERT_NE(texture, nullptr);
    // Set to a value that no row expects, so that the 127 or 0 read back must have been written by
    // the record.
    cache.setRenderState(D3DRS_ALPHAREF, 55);
    {
      Record record(texture, OdGeMatrix3d(), c.flags, nullptr, nullptr, nullptr);
      record.play(context);
      EXPECT_EQ(state(D3DRS_ALPHATESTENABLE), c.alphaTest);
      if (c.alphaTest) {
        EXPECT_EQ(state(D3DRS_ALPHAREF), c.alphaRef);
        EXPECT_EQ(state(D3DRS_ALPHAFUNC), DWORD(D3DCMP_GREATER));
      }
      EXPECT_EQ(sampler(D3DSAMP_MAGFILTER), c.filter);
      EXPECT_EQ(sampler(D3DSAMP_ADDRESSU), DWORD(D3DTADDRESS_CLAMP));
      EXPECT_TRUE(context.imageTextureActive);
      // The closing record has to switch the alpha test off again, or later faces would lose their
      // pixels to it. It is also played for the rows that never switched the test on, where it has
      // to leave things as they are.
      D3dUninitTextureRecord().play(context);
      EXPECT_FALSE(context.imageTextureActive);
      EXPECT_EQ(state(D3DRS_ALPHATESTENABLE), DWORD(FALSE));
    }
  }
}

// Texels of images of each depth, the transparent index clear.
TEST(D3dMaterials, ImageTexelsByDepth) {
  OdTestGsSystemScope system;
  static FourColourImage image;
  // The pixels of both lines follow each other without the two padding bytes, and each gets an
  // alpha of 0xFF, as 24-bit images carry none.
  EXPECT_EQ(d3dImageTexels(image),
            (std::vector<DWORD>{0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu}));
  // A 1-bit image shown as foreground on background, its background transparent.
  class Bitonal : public OdGiRasterImage {
  public:
    void addReference() override {}
    void releaseReference() override {}
    OdUInt32 pixelWidth() const override { return 3; }
    OdUInt32 pixelHeight() const override { return 1; }
    OdUInt32 colorDepth() const override { return 1; }
    OdUInt32 numColors() const override { return 2; }
    OdUInt32 scanLineSize() const override { return 4; }
    OdUInt32 paletteDataSize() const override { return 8; }
    void paletteData(OdUInt8* buffer) const override {
      const OdUInt8 palette[8] = {0, 0, 0, 0, 255, 255, 255, 0};
      std::memcpy(buffer, palette, 8);
    }
    void scanLines(OdUInt8* buffer, OdUInt32, OdUInt32) const override {
      // 0xA0 is 1010 0000 in binary, so the first three pixels from the top bit down are set,
      // clear, set.
      const OdUInt8 line[4] = {0xA0, 0, 0, 0}; // 1 0 1
      std::memcpy(buffer, line, 4);
    }
  };
  static Bitonal bitonal;
  const OdGiBitonalRasterTransformerPtr shown = OdGiBitonalRasterTransformer::createObject();
  // The transformer takes colours with red in the low byte, the texels have it in the third, so
  // 0x0000FF comes out as 0xFFFF0000.
  shown->setOriginal(&bitonal, 0x0000FF /* red as 0x00BBGGRR */, 0x000000, true);
  const std::vector<DWORD> texels = d3dImageTexels(*shown);
  ASSERT_EQ(texels.size(), 3u);
  EXPECT_EQ(texels[0], 0xFFFF0000u);
  // The shift leaves just the alpha, as the colour of a fully transparent texel is not seen and is
  // left open.
  EXPECT_EQ(texels[1] >> 24, 0u) << "the background is transparent";
  EXPECT_EQ(texels[2], 0xFFFF0000u);
  EXPECT_EQ(d3dImageTexels(*shown, false)[1], 0xFF000000u) << "opaque when drawn opaque";

  // 32-bit pixels keep their alpha only when asked.
  class WithAlpha : public OdGiRasterImage {
  public:
    void addReference() override {}
    void releaseReference() override {}
    OdUInt32 pixelWidth() const override { return 1; }
    OdUInt32 pixelHeight() const override { return 1; }
    OdUInt32 colorDepth() const override { return 32; }
    OdUInt32 scanLineSize() const override { return 4; }
    void scanLines(OdUInt8* buffer, OdUInt32, OdUInt32) const override {
      // Blue, green, red, alpha in memory, read as one little-endian word: 0x00102030. With false
      // as second argument the alpha 0 is replaced by 0xFF.
      const OdUInt8 pixel[4] = {0x30, 0x20, 0x10, 0x00};
      std::memcpy(buffer, pixel, 4);
    }
  };
  static WithAlpha clear;
  EXPECT_EQ(d3dImageTexels(clear), std::vector<DWORD>{0x00102030u});
  EXPECT_EQ(d3dImageTexels(clear, false), std::vector<DWORD>{0xFF102030u});

  // A smaller texture reads the nearest scan lines and pixels only.
  class Counted : public FourColourImage {
  public:
    void scanLines(OdUInt8* buffer, OdUInt32 first, OdUInt32 count) const override {
      // Counts the lines asked for, not the calls. The member is mutable because reading scan
      // lines is const.
      lines += count;
      FourColourImage::scanLines(buffer, first, count);
    }
    mutable OdUInt32 lines = 0;
  };
  static Counted counted;
  // One texel needs one line, which the count confirms: the second line must not be read. For
  // three texels on two pixels the index is j × 1 / 2 rounded down, so 0, 0, 1, which gives red,
  // red, green.
  EXPECT_EQ(d3dImageTexels(counted, true, 1, 1), std::vector<DWORD>{0xFFFF0000u});
  EXPECT_EQ(counted.lines, 1u);
  EXPECT_EQ(d3dImageTexels(counted, true, 3, 1),
            (std::vector<DWORD>{0xFFFF0000u, 0xFFFF0000u, 0xFF00FF00u}));
}

// The material side of a view as the geometry sees it: a texture cache, a current item and a
// mapper of the test's choice, the delayed entries kept.
class FakeMaterialView : public D3dMaterialViewRedirect {
public:
  OdGiMapperItemPtr materialMapper(bool) override { return mapper; }
  OdGiMaterialItem* materialItem() const override { return item.get(); }
  bool isDelayedMapping() const override { return delayedMapping; }
  // Takes ownership: the pointer goes straight into a unique_ptr, so the test can look at the
  // entry later and nobody else may delete it.
  void addDelayCacheEntry(OdGsBaseMaterialVectorizer::DelayCacheEntry* entry) override {
    delayed.emplace_back(entry);
  }
  D3dTextureCache* textureCache() override { return cache; }
  bool secondaryBackground() const override { return false; }
  OdUInt32 secondaryColor() const override { return 0; }
  bool offsetMode() const override { return false; }
  OdGeMatrix3d cpuTransformOrIdentity() const override { return OdGeMatrix3d(); }
  OdGeMatrix3d cpuTransformInverseOrIdentity() const override { return OdGeMatrix3d(); }
  const OdGeMatrix3d& eyeTransform() const override { return m_identity; }
  const OdGeMatrix3d& eyeTransformInverse() const override { return m_identity; }
  void applyModelTransformInverse(OdGeMatrix3d&) const override {}
  // Null here and for sharing and locks: the geometry has to record image textures with the cache
  // and the manager alone, which suits these tests with one device and one thread.
  OdGiMaterialTextureManager* textureManager() const override { return nullptr; }
  D3dResourceSharingProvider* resourceSharing() const override { return nullptr; }
  D3dTextureLocks* textureLocks() const override { return nullptr; }
  D3dLostStateManager* lostStateManager() const override { return manager; }
  bool multithreadCopy() const override { return false; }

  D3dTextureCache* cache = nullptr;
  D3dLostStateManager* manager = nullptr;
  OdGiMaterialItemPtr item;
  OdGiMapperItemPtr mapper;
  bool delayedMapping = false;
  std::vector<std::unique_ptr<OdGsBaseMaterialVectorizer::DelayCacheEntry>> delayed;

private:
  OdGeMatrix3d m_identity;
};

// An image of 2 × 2 pixels that the device's cache may keep (source kind 0).
class CachedImage : public FourColourImage {
public:
  OdInt32 imageSource() const override { return 0; }
};

// Geometries of two views recording display lists on one Direct3D device of the stand-in.
class D3dRecordedMaterials : public OdTestGsFixture {
protected:
  void SetUp() override {
    // Hooks, chunk allocator and class registrations come first, as the geometries and their lists
    // are created from them. TearDown takes the same things back in the opposite order.
    lumdex::d3d9::resetTestHooks();
    odgiReferenceChunkAllocator(1, true);
    ExGiDirectXGeometry::rxInit();
    ExGiDirectXMetafile::rxInit();
    ExD3dMaterialCacheEntry::rxInit();
    ExGiD3dMaterialTextureData::rxInit();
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
    manager.setDevice(device);
    states.device = device;
    states.reload();
    for (int i = 0; i < 2; ++i) {
      // Both views get the address of the same cache, manager and render states. This is what
      // makes them two views of one device, and it lets one find the texture of the other.
      views[i].cache = &cache;
      views[i].manager = &manager;
      gsViews[i] = addView(OdGsDeviceRect{0, 100, 100, 0});
      gsViews[i]->setMode(OdGsView::kGouraudShaded);
      geometries[i] = ExGiDirectXGeometry::createObject();
      geometries[i]->setD3dDevice(device);
      geometries[i]->setStateCache(&states);
      geometries[i]->setMaterialView(&views[i]);
      // The draw context, device, states and material view are all set before beginView, which
      // starts the geometry on its view.
      geometries[i]->setDrawContext(&joinOf(gsViews[i]));
      geometries[i]->beginView(&joinOf(gsViews[i]));
    }
  }
  void TearDown() override {
    // Geometries and material items go while their classes are still registered, and the cache
    // gives up its textures before the device is released. Textures still bound would keep the
    // device alive, so both stages are cleared first.
    for (ExGiDirectXGeometryPtr& geometry : geometries)
      geometry.release();
    for (FakeMaterialView& view : views)
      view.item.release();
    cache.clear();
    manager.setDevice(nullptr);
    states.device = nullptr;
    if (device) {
      // Bound textures hold the device.
      device->SetTexture(0, nullptr);
      device->SetTexture(1, nullptr);
      device->Release();
    }
    if (d3d)
      d3d->Release();
    ExGiD3dMaterialTextureData::rxUninit();
    ExD3dMaterialCacheEntry::rxUninit();
    ExGiDirectXMetafile::rxUninit();
    ExGiDirectXGeometry::rxUninit();
    odgiReferenceChunkAllocator(1, false);
    lumdex::d3d9::resetTestHooks();
  }

  // Records into a new display list of view i what `draw` outputs.
  ExGiDirectXMetafilePtr record(int i, const std::function<void(ExGiDirectXGeometry&)>& draw) {
    // Output reaches the list between beginMetafile and endMetafile. The returned pointer holds
    // the list, and releasing it is what the tests use to end the list's hold on its textures.
    const ExGiDirectXMetafilePtr list = ExGiDirectXMetafile::cast(geometries[i]->newMetafile());
    geometries[i]->beginMetafile(list.get(), &joinOf(gsViews[i]));
    draw(*geometries[i]);
    geometries[i]->endMetafile();
    return list;
  }
  // A square of two triangles in the xy plane between (0, 0) and (1, 1).
  static void square(ExGiDirectXGeometry& geometry) {
    static const OdGePoint3d corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    geometry.setVertexData(4, corners);
    // The two triangles share the diagonal from corner 0 to corner 2 and turn the same way,
    // matching the normal along +z that is passed with each.
    const OdInt32 first[3] = {0, 1, 2};
    const OdInt32 second[3] = {0, 2, 3};
    const OdGeVector3d normal = OdGeVector3d::kZAxis;
    geometry.triangleOut(first, &normal);
    geometry.triangleOut(second, &normal);
  }
  static void image(ExGiDirectXGeometry& geometry) {
    // One static image and the same three numbers for both views: the cache compares its doubles
    // as well, so a different scale would make a second texture.
    static CachedImage picture;
    geometry.imageTextureBegin(OdGePoint3d::kOrigin, OdGeVector3d::kXAxis, OdGeVector3d::kYAxis,
                               &picture, false, 50.0, 50.0, 0.0);
    square(geometry);
    geometry.imageTextureEnd();
  }
  // Starts behind the head, which is no drawing record itself. The dynamic_cast would count
  // records of classes derived from Record too.
  template <class Record>
  static std::size_t countOf(const D3dHeadRecord& chain) {
    std::size_t found = 0;
    for (const D3dRecord* record = chain.next; record; record = record->next)
      found += dynamic_cast<const Record*>(record) ? 1 : 0;
    return found;
  }

  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
  D3dRenderStateCache states;
  D3dLostStateManager manager;
  D3dTextureCache cache;
  FakeMaterialView views[2];
  OdGsViewImplPtr gsViews[2];
  ExGiDirectXGeometryPtr geometries[2];
};

// A second view finds the image texture the first made through the device's cache; the
// texture goes when the last display list holding it goes.
TEST_F(D3dRecordedMaterials, ViewsShareImageTexturesThroughTheDeviceCache) {
  ExGiDirectXMetafilePtr first = record(0, &D3dRecordedMaterials::image);
  EXPECT_EQ(countOf<D3dInitTextureRecord>(first->chains[1]), 1u);
  EXPECT_EQ(countOf<D3dUninitTextureRecord>(first->chains[1]), 1u);
  ASSERT_EQ(cache.size(), 1u);
  EXPECT_EQ(cache.entry(0).useCount, 1u);
  // Kept for comparison with the second view's entry; no reference is taken, so it adds nothing to
  // the counts checked here.
  IDirect3DTexture9* texture = cache.entry(0).texture;

  ExGiDirectXMetafilePtr second = record(1, &D3dRecordedMaterials::image);
  ASSERT_EQ(cache.size(), 1u) << "found, not made again";
  EXPECT_EQ(cache.entry(0).useCount, 2u);
  EXPECT_EQ(cache.entry(0).texture, texture);

  // Playing binds it with camera-space coordinates; the end record unbinds it.
  D3dPlayContext& context = geometries[1]->playContext();
  // Playing the opening record alone stops halfway, while the texture is still bound, so that its
  // states can be looked at. The whole list is played afterwards and has to end with the texture
  // unbound.
  for (const D3dRecord* record = second->chains[1].next; record; record = record->next)
    if (dynamic_cast<const D3dInitTextureRecord*>(record))
      record->play(context);
  EXPECT_TRUE(context.imageTextureActive);
  DWORD index = 0;
  device->GetTextureStageState(0, D3DTSS_TEXCOORDINDEX, &index);
  // The device makes the coordinates from the vertex position in camera space, so the square's
  // vertices need none of their own.
  EXPECT_EQ(index, D3DTSS_TCI_CAMERASPACEPOSITION);
  second->play(context);
  EXPECT_FALSE(context.imageTextureActive);
  EXPECT_FALSE(context.textureOnStage0);

  // Each list counts as one user, so the first release brings 2 down to 1 and keeps the texture
  // for the second list. The cache is emptied by the second release, not by TearDown.
  first.release();
  ASSERT_EQ(cache.size(), 1u);
  EXPECT_EQ(cache.entry(0).useCount, 1u);
  second.release();
  EXPECT_EQ(cache.size(), 0u) << "gone with its last user";
}

// A display list with a textured material: the material in the lit chain before its textured
// triangles, whose coordinates come from the mapper; delayed mapping fills them afterwards.
TEST_F(D3dRecordedMaterials, TexturedFacesAreRecordedAfterTheirMaterial) {
  auto data = OdRxObjectImpl<ExGiD3dMaterialTextureData>::createObject();
  auto deviceData = OdRxObjectImpl<ExD3dTextureDeviceData>::createObject();
  // The texture is made on the manager's device, which is the one the geometries record for, so it
  // can be bound without a shared copy.
  deviceData->lostStateManager = &manager;
  OdGiTextureDeviceInfo info;
  info.m_object = deviceData;
  OdUInt32 pixels[2] = {0xFFFF0000u, 0xFF0000FFu};
  data->setTextureData(info, OdGiTextureImage{pixels, 2, 1});
  ASSERT_TRUE(data->haveData());
  const OdGiMaterialItemPtr item = OdGiMaterialItem::createObject();
  const ExD3dMaterialCacheEntryPtr entry = ExD3dMaterialCacheEntry::createObject();
  entry->diffuseMapBlend = 1.0;
  item->setCachedData(entry.get());
  item->createDiffuseTexture()->setTextureData(data.get());
  // The item is given twice: to the view, where the geometry looks up the current material, and
  // through setMaterial during the recording, which writes the record.
  views[0].item = item;
  views[0].mapper = OdGiMapperItem::createObject();
  views[0].mapper->setMapper(nullptr, OdGiMaterialTraitsData(), 1);

  ExGiDirectXMetafilePtr list = record(0, [&](ExGiDirectXGeometry& geometry) {
    geometry.setMaterial(item.get());
    square(geometry);
  });
  EXPECT_EQ(countOf<D3dMaterialRecord>(list->chains[2]), 1u);
  EXPECT_EQ(countOf<D3dPackedTriangleNormalTextureRecord>(list->chains[2]), 1u);
  EXPECT_EQ(countOf<D3dPackedTriangleNormalRecord>(list->chains[2]), 0u);
  // Two triangles of 3 corners for 2 sides make 12. Textured faces go to a vertex array of their
  // own, so the plain lit array has to stay empty.
  EXPECT_EQ(list->texturedVertices.length(), 12u) << "two triangles, two-sided";
  EXPECT_TRUE(list->litVertices.isEmpty());
  D3dPlayContext& context = geometries[0]->playContext();
  list->play(context);
  EXPECT_EQ(context.materialTexture, data->texture());

  // Delayed: the triangles are recorded first and mapped when their entry is applied.
  views[0].delayedMapping = true;
  views[0].mapper = OdGiMapperItemPtr(); // no mapper yet: coordinates 0
  ExGiDirectXMetafilePtr delayed = record(0, [&](ExGiDirectXGeometry& geometry) {
    // Announces that coordinates will follow later. The square is then output with no mapper, and
    // the mapper is set within the same recording, as though it had become known too late.
    geometry.beginDelayedMapping();
    square(geometry);
    views[0].mapper = OdGiMapperItem::createObject();
    views[0].mapper->setMapper(nullptr, OdGiMaterialTraitsData(), 1);
  });
  ASSERT_EQ(views[0].delayed.size(), 1u);
  const auto* mapping = dynamic_cast<ExGsDelayedMappingEntry*>(views[0].delayed[0].get());
  ASSERT_NE(mapping, nullptr);
  // The entry names its vertices as a range in the list, here the whole of it: the same 12 as in
  // the list above. The range has to match, as applying it writes into these vertices.
  EXPECT_EQ(mapping->first, 0);
  EXPECT_EQ(mapping->count, 12);
  for (const D3dTexturedVertex& vertex : delayed->texturedVertices)
    EXPECT_EQ(vertex.u + vertex.v, 0.0f);
  // Fills in the coordinates of the recorded vertices in place. The list must still be alive here,
  // and the mapper must be the same kind as the one used for the first list for the results to
  // agree.
  geometries[0]->applyDelayedMapping(*mapping);
  // The mapped coordinates agree with those mapped at once.
  ASSERT_EQ(delayed->texturedVertices.length(), list->texturedVertices.length());
  // Two lists full of zeros would agree as well, so at least one coordinate has to differ from 0
  // for the comparison to mean anything.
  bool someNonZero = false;
  for (OdUInt32 i = 0; i < list->texturedVertices.length(); ++i) {
    EXPECT_FLOAT_EQ(delayed->texturedVertices[i].u, list->texturedVertices[i].u) << i;
    EXPECT_FLOAT_EQ(delayed->texturedVertices[i].v, list->texturedVertices[i].v) << i;
    someNonZero = someNonZero || list->texturedVertices[i].u != 0.0f;
  }
  EXPECT_TRUE(someNonZero);

  // A list of faces without a material played after it: the default material, no texture.
  views[0].item.release();
  ExGiDirectXMetafilePtr plain = record(0, &D3dRecordedMaterials::square);
  EXPECT_EQ(countOf<D3dMaterialRecord>(plain->chains[2]), 0u);
  // Played again to bring the texture back on stage 0. The next list contains no material record,
  // so playing it has to reset the context by itself, and faces without a material do not inherit
  // the texture of the list before.
  list->play(context);
  EXPECT_TRUE(context.textureOnStage0);
  plain->play(context);
  EXPECT_FALSE(context.textureOnStage0);
  EXPECT_EQ(context.materialTexture, nullptr);
  // The context belongs to the geometry and may still hold an item. It is let go before TearDown
  // takes the material classes away.
  context.lastMaterial.release();
}

} // namespace
