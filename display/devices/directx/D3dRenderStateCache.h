#pragma once
// The device's filter of redundant Direct3D state changes: each state it knows goes to the device
// only when its value changes.

#include "platform/d3d9/WinD3d9.h"

#include <array>
#include <bitset>

class D3dLostStateManager;

struct D3dRenderStateCache {
  // The render states cached, in the cache's order.
  static constexpr std::array<D3DRENDERSTATETYPE, 30> kRenderStates = {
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
  // The stage states cached for stages 0 and 1.
  static constexpr std::array<D3DTEXTURESTAGESTATETYPE, 8> kStageStates = {
      D3DTSS_COLOROP,   D3DTSS_COLORARG1, D3DTSS_COLORARG2,     D3DTSS_ALPHAOP,
      D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2, D3DTSS_TEXCOORDINDEX, D3DTSS_TEXTURETRANSFORMFLAGS,
  };
  // The sampler states cached for samplers 0 and 1.
  static constexpr std::array<D3DSAMPLERSTATETYPE, 5> kSamplerStates = {
      D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV, D3DSAMP_BORDERCOLOR, D3DSAMP_MAGFILTER, D3DSAMP_MINFILTER,
  };
  static constexpr DWORD kStages = 2;

  // No reference of its own: the device part owns the device.
  IDirect3DDevice9* device = nullptr;
  // For the objects the geometry creates through the cache.
  D3dLostStateManager* lostStateManager = nullptr;

  // After the device was created or reset: reads every cached state back from the device,
  // forgets the bound textures and the material, and takes both texture transforms as identity.
  void reload();

  // Each calls the device only when the value differs from the cached one, and caches it when the
  // call succeeds; states, stages and samplers the cache does not know go straight to the device.
  HRESULT setRenderState(D3DRENDERSTATETYPE state, DWORD value);
  HRESULT setTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value);
  HRESULT setSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE state, DWORD value);
  HRESULT setTexture(DWORD stage, IDirect3DBaseTexture9* texture);
  HRESULT setFvf(DWORD format);
  // Compares all seventeen values with the last material set.
  HRESULT setMaterial(const D3DMATERIAL9& material);
  // Sets the stage's texture transform to identity unless the cache knows it is.
  HRESULT setIdentityTextureTransform(DWORD stage);
  // The stage's texture transform was set to something else.
  void textureTransformChanged(DWORD stage);

private:
  static constexpr std::size_t kSlots =
      kRenderStates.size() + kStages * (kStageStates.size() + kSamplerStates.size()) + 1;
  static constexpr std::size_t kFvfSlot = kSlots - 1;
  std::size_t stageSlot(DWORD stage, std::size_t index) const;
  std::size_t samplerSlot(DWORD sampler, std::size_t index) const;
  template <class Call>
  HRESULT update(std::size_t slot, DWORD value, Call&& call);

  std::array<DWORD, kSlots> m_values{};
  // Slots whose value is known; a value that could not be read is set at its next change.
  std::bitset<kSlots> m_known;
  std::array<IDirect3DBaseTexture9*, kStages> m_textures{};
  std::array<bool, kStages> m_texturesKnown{};
  bool m_materialValid = false;
  D3DMATERIAL9 m_material{};
  std::array<bool, kStages> m_textureTransformSet{};
};
