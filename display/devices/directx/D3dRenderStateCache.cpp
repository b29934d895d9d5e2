/*
 * Remembers the last values given to the Direct3D device so that a repeated request costs a
 * comparison instead of a device call. Render, stage and sampler states and the vertex format
 * share one numbered slot table and go through update(). Textures, the material and the texture
 * transforms have their own flags, because a failure there makes the remembered value unknown.
 * reload() has to run once the device is set or reset, and a state changed on the device directly
 * leaves the cache out of date.
 */
#include "display/devices/directx/D3dRenderStateCache.h"

#include <algorithm>

namespace {

// Returns N when the value is not in the list, which the setters take as "not cached" and pass the
// call on.
template <class T, std::size_t N>
std::size_t indexOf(const std::array<T, N>& list, T value) {
  return static_cast<std::size_t>(std::find(list.begin(), list.end(), value) - list.begin());
}

// All seventeen values compared as floats.
bool sameMaterial(const D3DMATERIAL9& a, const D3DMATERIAL9& b) {
  // Comparing member by member makes 0.0 and -0.0 equal, while a NaN never matches, so a material
  // holding one is sent each time.
  const D3DCOLORVALUE* colorsA[] = {&a.Diffuse, &a.Ambient, &a.Specular, &a.Emissive};
  const D3DCOLORVALUE* colorsB[] = {&b.Diffuse, &b.Ambient, &b.Specular, &b.Emissive};
  for (int i = 0; i < 4; ++i)
    if (colorsA[i]->r != colorsB[i]->r || colorsA[i]->g != colorsB[i]->g ||
        colorsA[i]->b != colorsB[i]->b || colorsA[i]->a != colorsB[i]->a)
      return false;
  return a.Power == b.Power;
}

} // namespace

// The slots run: 30 render states, then 8 stage and 5 sampler states per stage, then the vertex
// format. Stage 1, index 0 gives 30 + 1 × 13 + 0 = 43; sampler 1, index 2 gives 43 + 8 + 2 = 53;
// the format has slot 56.
std::size_t D3dRenderStateCache::stageSlot(DWORD stage, std::size_t index) const {
  return kRenderStates.size() + stage * (kStageStates.size() + kSamplerStates.size()) + index;
}

std::size_t D3dRenderStateCache::samplerSlot(DWORD sampler, std::size_t index) const {
  return stageSlot(sampler, kStageStates.size() + index);
}

// A failed call leaves the slot untouched, so the same request reaches the device again next time.
template <class Call>
HRESULT D3dRenderStateCache::update(std::size_t slot, DWORD value, Call&& call) {
  if (m_known[slot] && m_values[slot] == value)
    return S_OK;
  const HRESULT hr = call();
  if (SUCCEEDED(hr)) {
    m_values[slot] = value;
    m_known[slot] = true;
  }
  return hr;
}

void D3dRenderStateCache::reload() {
  m_known.reset();
  m_textures.fill(nullptr);
  // Known and null means that no texture is taken to be bound: setTexture(stage, nullptr) right
  // after a reload is skipped. The material has no such assumed value, so the first one is sent.
  m_texturesKnown.fill(true);
  m_materialValid = false;
  m_textureTransformSet.fill(true);
  if (!device)
    return;
  auto read = [&](std::size_t slot, HRESULT hr) { m_known[slot] = SUCCEEDED(hr); };
  for (std::size_t i = 0; i < kRenderStates.size(); ++i)
    read(i, device->GetRenderState(kRenderStates[i], &m_values[i]));
  for (DWORD stage = 0; stage < kStages; ++stage) {
    for (std::size_t i = 0; i < kStageStates.size(); ++i) {
      const std::size_t slot = stageSlot(stage, i);
      read(slot, device->GetTextureStageState(stage, kStageStates[i], &m_values[slot]));
    }
    for (std::size_t i = 0; i < kSamplerStates.size(); ++i) {
      const std::size_t slot = samplerSlot(stage, i);
      read(slot, device->GetSamplerState(stage, kSamplerStates[i], &m_values[slot]));
    }
  }
  read(kFvfSlot, device->GetFVF(&m_values[kFvfSlot]));
}

HRESULT D3dRenderStateCache::setRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  if (!device)
    return D3DERR_INVALIDCALL;
  // Render states come first in the table, so the list index is also the slot.
  const std::size_t index = indexOf(kRenderStates, state);
  if (index == kRenderStates.size())
    return device->SetRenderState(state, value);
  return update(index, value, [&] { return device->SetRenderState(state, value); });
}

HRESULT D3dRenderStateCache::setTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state,
                                                  DWORD value) {
  if (!device)
    return D3DERR_INVALIDCALL;
  const std::size_t index = indexOf(kStageStates, state);
  if (stage >= kStages || index == kStageStates.size())
    return device->SetTextureStageState(stage, state, value);
  return update(stageSlot(stage, index), value,
                [&] { return device->SetTextureStageState(stage, state, value); });
}

HRESULT D3dRenderStateCache::setSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE state,
                                             DWORD value) {
  if (!device)
    return D3DERR_INVALIDCALL;
  const std::size_t index = indexOf(kSamplerStates, state);
  if (sampler >= kStages || index == kSamplerStates.size())
    return device->SetSamplerState(sampler, state, value);
  return update(samplerSlot(sampler, index), value,
                [&] { return device->SetSamplerState(sampler, state, value); });
}

HRESULT D3dRenderStateCache::setTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
  if (!device)
    return D3DERR_INVALIDCALL;
  if (stage >= kStages)
    return device->SetTexture(stage, texture);
  // Only the address is compared and no reference is taken here; the device itself holds one to a
  // bound texture, so the address cannot pass to another texture meanwhile.
  if (m_texturesKnown[stage] && m_textures[stage] == texture)
    return S_OK;
  const HRESULT hr = device->SetTexture(stage, texture);
  // Unlike update(), a failure forgets the binding, and the next call goes to the device even for
  // the texture remembered before.
  m_texturesKnown[stage] = SUCCEEDED(hr);
  if (SUCCEEDED(hr))
    m_textures[stage] = texture;
  return hr;
}

HRESULT D3dRenderStateCache::setFvf(DWORD format) {
  if (!device)
    return D3DERR_INVALIDCALL;
  return update(kFvfSlot, format, [&] { return device->SetFVF(format); });
}

HRESULT D3dRenderStateCache::setMaterial(const D3DMATERIAL9& material) {
  if (!device)
    return D3DERR_INVALIDCALL;
  if (m_materialValid && sameMaterial(m_material, material))
    return S_OK;
  const HRESULT hr = device->SetMaterial(&material);
  m_materialValid = SUCCEEDED(hr);
  if (m_materialValid)
    m_material = material;
  return hr;
}

HRESULT D3dRenderStateCache::setIdentityTextureTransform(DWORD stage) {
  // A stage outside the cache is refused here rather than passed on as in the other setters.
  if (!device || stage >= kStages)
    return D3DERR_INVALIDCALL;
  if (m_textureTransformSet[stage])
    return S_OK;
  D3DMATRIX identity{};
  for (int i = 0; i < 4; ++i)
    identity.m[i][i] = 1.0f;
  const HRESULT hr =
      device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + stage), &identity);
  m_textureTransformSet[stage] = SUCCEEDED(hr);
  return hr;
}

// To be called after setting a stage's transform directly on the device; otherwise the next
// identity request would be skipped and the old matrix would stay in force.
void D3dRenderStateCache::textureTransformChanged(DWORD stage) {
  if (stage < kStages)
    m_textureTransformSet[stage] = false;
}
