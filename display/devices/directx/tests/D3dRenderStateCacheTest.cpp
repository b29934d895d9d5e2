/*
 * Tests that a render state cache forwards a set call to the Direct3D device only when the value
 * differs from the one it last knew. The fixture puts the cache in front of a counting fake device
 * and reloads it, so each test starts with the cache in step with the device. The tests then set
 * values through the cache and check the fake's record of calls by name, or change the fake's
 * stored values and reload to see which side wins.
 */
#include "display/devices/directx/D3dRenderStateCache.h"
#include "display/devices/directx/tests/D3dCountingDevice.h"

#include "platform/win32/com/ComObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using CountingDevice = D3dCountingDevice;

class D3dStateCache : public ::testing::Test {
protected:
  void SetUp() override {
    device = new CountingDevice;
    // The device has to be assigned before reload, which reads the starting states from it.
    cache.device = device;
    cache.reload();
  }
  void TearDown() override { device->Release(); }

  CountingDevice* device = nullptr;
  D3dRenderStateCache cache;
};

TEST_F(D3dStateCache, ReloadReadsTheThirtyStatesInOrder) {
  const std::vector<DWORD> expected = {
      D3DRS_CULLMODE,
      D3DRS_LIGHTING,
      D3DRS_ZFUNC,
      D3DRS_ZENABLE,
      D3DRS_STENCILENABLE,
      D3DRS_SRCBLEND,
      D3DRS_DESTBLEND,
      D3DRS_ALPHATESTENABLE,
      D3DRS_ZWRITEENABLE,
      D3DRS_STENCILFUNC,
      D3DRS_STENCILREF,
      D3DRS_STENCILMASK,
      D3DRS_STENCILWRITEMASK,
      D3DRS_STENCILZFAIL,
      D3DRS_STENCILFAIL,
      D3DRS_STENCILPASS,
      D3DRS_ALPHABLENDENABLE,
      D3DRS_NORMALIZENORMALS,
      D3DRS_AMBIENT,
      D3DRS_SPECULARENABLE,
      D3DRS_LOCALVIEWER,
      D3DRS_AMBIENTMATERIALSOURCE,
      D3DRS_DIFFUSEMATERIALSOURCE,
      D3DRS_SPECULARMATERIALSOURCE,
      D3DRS_EMISSIVEMATERIALSOURCE,
      D3DRS_ALPHAFUNC,
      D3DRS_ALPHAREF,
      D3DRS_TEXTUREFACTOR,
      D3DRS_SLOPESCALEDEPTHBIAS,
      D3DRS_DEPTHBIAS,
  };
  // Compares whole vectors, so a missing, extra or reordered read fails, not just a wrong state.
  EXPECT_EQ(device->renderStatesRead, expected);
}

TEST_F(D3dStateCache, EachStateReachesTheDeviceOncePerChange) {
  struct Case {
    // Name under which the fake records the call; it selects what is counted and labels a failure.
    const char* call;
    std::function<HRESULT(DWORD)> set;
  };
  const Case cases[] = {
      {"SetRenderState", [&](DWORD v) { return cache.setRenderState(D3DRS_CULLMODE, v); }},
      {"SetRenderState", [&](DWORD v) { return cache.setRenderState(D3DRS_DEPTHBIAS, v); }},
      {"SetTextureStageState",
       [&](DWORD v) { return cache.setTextureStageState(1, D3DTSS_COLOROP, v); }},
      {"SetTextureStageState",
       [&](DWORD v) { return cache.setTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, v); }},
      {"SetSamplerState",
       [&](DWORD v) { return cache.setSamplerState(1, D3DSAMP_BORDERCOLOR, v); }},
      {"SetFVF", [&](DWORD v) { return cache.setFvf(v); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // Several cases share a call name, so the record is emptied for each one to count from zero.
    device->calls.clear();
    // The reloaded value (0) is not set again.
    EXPECT_EQ(c.set(0), S_OK);
    EXPECT_EQ(device->count(c.call), 0);
    EXPECT_EQ(c.set(7), S_OK);
    EXPECT_EQ(c.set(7), S_OK);
    EXPECT_EQ(device->count(c.call), 1);
    // A failed call is not cached: the next set tries again.
    device->failNextSet = D3DERR_INVALIDCALL;
    EXPECT_EQ(c.set(9), D3DERR_INVALIDCALL);
    EXPECT_EQ(c.set(9), S_OK);
    // The count includes the failed attempt: one call for 7, one for the rejected 9 and one for
    // the retry make 3.
    EXPECT_EQ(device->count(c.call), 3);
  }

  // States the cache does not know go straight through.
  device->calls.clear();
  cache.setRenderState(D3DRS_FOGENABLE, TRUE);
  cache.setRenderState(D3DRS_FOGENABLE, TRUE);
  cache.setTextureStageState(2, D3DTSS_COLOROP, D3DTOP_DISABLE);
  cache.setTextureStageState(2, D3DTSS_COLOROP, D3DTOP_DISABLE);
  // Two pairs of identical sets give 2 + 2 = 4 calls, so no repeat was dropped. Stage 2 bypasses
  // the cache for D3DTSS_COLOROP, although stage 1 is cached above.
  EXPECT_EQ(device->calls.size(), 4u);
}

TEST_F(D3dStateCache, ReloadTakesTheDeviceValues) {
  cache.setRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  cache.setRenderState(D3DRS_LIGHTING, TRUE);
  // A reset brings the device back to other values, which the cache reads.
  device->values[{1, D3DRS_CULLMODE}] = D3DCULL_CW;
  // Until this reload the cache still holds D3DCULL_CCW, because the line above changed the fake
  // behind its back.
  cache.reload();
  device->calls.clear();
  cache.setRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  cache.setRenderState(D3DRS_LIGHTING, TRUE);
  EXPECT_EQ(device->count("SetRenderState"), 0) << "both equal the reloaded values";
  // CCW was the cached value before the reload, so a stale entry would wrongly suppress this call.
  cache.setRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  EXPECT_EQ(device->count("SetRenderState"), 1);
}

TEST_F(D3dStateCache, MaterialsTexturesAndTextureTransforms) {
  D3DMATERIAL9 material{};
  material.Diffuse = {1, 0, 0, 1};
  material.Power = 50;
  cache.setMaterial(material);
  cache.setMaterial(material);
  EXPECT_EQ(device->count("SetMaterial"), 1);
  material.Power = 51;
  cache.setMaterial(material);
  EXPECT_EQ(device->count("SetMaterial"), 2) << "the power alone differs";

  // After reload: no texture is known to be bound, and the transforms are identity.
  // The fake never looks at a texture: any address stands for one.
  static int textureStandIn = 0;
  auto* texture = reinterpret_cast<IDirect3DBaseTexture9*>(&textureStandIn);
  cache.setTexture(0, nullptr);
  // Null matches the unbound state after reload, so nothing is sent.
  EXPECT_EQ(device->count("SetTexture"), 0);
  cache.setTexture(0, texture);
  cache.setTexture(0, texture);
  EXPECT_EQ(device->count("SetTexture"), 1);
  cache.setIdentityTextureTransform(1);
  EXPECT_EQ(device->count("SetTransform"), 0);
  // Marks stage 1 as no longer known to be identity, so the next identity request reaches the
  // device and the one after it is skipped.
  cache.textureTransformChanged(1);
  cache.setIdentityTextureTransform(1);
  cache.setIdentityTextureTransform(1);
  EXPECT_EQ(device->count("SetTransform"), 1);

  // Reload forgets the material and the textures.
  cache.reload();
  cache.setMaterial(material);
  cache.setTexture(0, texture);
  // Counts run on from above: 2 earlier material calls plus 1, and 1 earlier texture call plus 1,
  // though both values are unchanged.
  EXPECT_EQ(device->count("SetMaterial"), 3);
  EXPECT_EQ(device->count("SetTexture"), 2);
}

} // namespace
