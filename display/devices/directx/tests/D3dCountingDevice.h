/*
 * Setters such as SetRenderState and SetSamplerState end in one private function that logs the
 * call by name and stores the value in a single map, and the matching getters read that map back.
 * A draw takes the vertex format from the same map and the texture from stage 0 at the moment of
 * the call, so state has to be set before the draw that should show it. Most other methods just
 * return a fixed result and leave no trace. Tests read the public members directly.
 */
#pragma once
// A Direct3D device for tests that keeps the states set on it, counts the calls and keeps a copy
// of every DrawPrimitiveUP.

#include "platform/d3d9/WinD3d9.h"
#include "platform/win32/com/ComObject.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

// A texture in memory for the counting device.
class D3dCountingTexture final : public lumdex::com::RefCounted<IDirect3DTexture9> {
public:
  // Widening before the multiplication keeps the texel count from wrapping at 32 bits. The texels
  // start as zero.
  D3dCountingTexture(UINT width, UINT height) : width(width), texels(std::size_t(width) * height) {}
  HRESULT QueryInterface(REFIID riid, void** object) override {
    return answer(riid, {&IID_IDirect3DTexture9, &IID_IDirect3DBaseTexture9}, object);
  }
  HRESULT GetDevice(IDirect3DDevice9**) override { return E_NOTIMPL; }
  HRESULT GetLevelDesc(UINT, D3DSURFACE_DESC*) override { return E_NOTIMPL; }
  // Level, rectangle and flags are ignored: the pointer is to the first texel of the whole
  // texture, even when a part is asked for.
  HRESULT LockRect(UINT, D3DLOCKED_RECT* locked, const RECT*, DWORD) override {
    // Each texel is one DWORD whatever format was requested, so a width of 10 gives a pitch of 40
    // bytes and texel (x, y) is texels[y * width + x].
    locked->Pitch = INT(width * 4);
    locked->pBits = texels.data();
    return S_OK;
  }
  HRESULT UnlockRect(UINT) override { return S_OK; }

  UINT width;
  std::vector<DWORD> texels;

private:
  // Private, so outside code can neither delete a texture nor put one on the stack.
  ~D3dCountingTexture() override = default;
};

class D3dCountingDevice final : public lumdex::com::RefCounted<IDirect3DDevice9> {
public:
  D3dCountingDevice() = default;

  // CreateTexture makes D3dCountingTextures when set, else fails.
  bool makeTextures = false;
  // The textures bound to stages 0 and 1 (not counted).
  IDirect3DBaseTexture9* bound[2] = {nullptr, nullptr};

  // Kinds: 0 transform, 1 render state, 2 vertex format, 3 material, 4 sampler state, 5 texture
  // stage state, 6 texture. Kinds 0, 3 and 6 store only a zero, not what was passed.
  std::map<std::pair<int, DWORD>, DWORD> values; // (kind, state) → value
  std::vector<std::string> calls;
  // Filled by GetRenderState only; renderState() below looks without leaving a record.
  std::vector<DWORD> renderStatesRead;
  std::vector<std::pair<DWORD, DWORD>> renderStatesSet; // in call order
  // A failure code put here is returned by the next recorded setter, once.
  HRESULT failNextSet = S_OK;

  // A state never set reads as 0, not as the Direct3D default.
  DWORD renderState(DWORD state) const {
    const auto found = values.find({1, state});
    return found == values.end() ? 0 : found->second;
  }
  int count(const std::string& name) const {
    int n = 0;
    for (const std::string& call : calls)
      n += call == name;
    return n;
  }

  HRESULT QueryInterface(REFIID riid, void** object) override {
    return answer(riid, {&IID_IDirect3DDevice9}, object);
  }
  HRESULT TestCooperativeLevel() override { return S_OK; }
  HRESULT GetDeviceCaps(D3DCAPS9*) override { return S_OK; }
  HRESULT Reset(D3DPRESENT_PARAMETERS*) override { return S_OK; }
  HRESULT Present(const RECT*, const RECT*, HWND, const void*) override { return S_OK; }
  HRESULT GetBackBuffer(UINT, UINT, D3DBACKBUFFER_TYPE, IDirect3DSurface9**) override {
    return E_FAIL;
  }
  HRESULT BeginScene() override { return S_OK; }
  HRESULT EndScene() override { return S_OK; }
  HRESULT Clear(DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD) override { return S_OK; }
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX*) override {
    return set("SetTransform", 0, state, 0);
  }
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE, D3DMATRIX*) override { return S_OK; }
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override {
    return set("SetRenderState", 1, state, value);
  }
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override {
    renderStatesRead.push_back(state);
    return get(1, state, value);
  }
  HRESULT SetFVF(DWORD format) override { return set("SetFVF", 2, 0, format); }
  HRESULT GetFVF(DWORD* format) override { return get(2, 0, format); }
  HRESULT SetMaterial(const D3DMATERIAL9*) override { return set("SetMaterial", 3, 0, 0); }
  HRESULT SetLight(DWORD, const D3DLIGHT9*) override { return S_OK; }
  HRESULT LightEnable(DWORD, BOOL) override { return S_OK; }
  HRESULT CreateTexture(UINT width, UINT height, UINT, DWORD, D3DFORMAT, D3DPOOL,
                        IDirect3DTexture9** texture, void*) override {
    if (!makeTextures)
      return E_FAIL;
    *texture = new D3dCountingTexture(width, height);
    return S_OK;
  }
  HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE state, DWORD value) override {
    // Sampler and state share one key: state 5 of sampler 1 becomes 105. The states stay below
    // 100, so samplers cannot collide.
    return set("SetSamplerState", 4, sampler * 100 + state, value);
  }
  HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE state, DWORD* value) override {
    return get(4, sampler * 100 + state, value);
  }
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) override {
    return set("SetTextureStageState", 5, stage * 100 + state, value);
  }
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD* value) override {
    return get(5, stage * 100 + state, value);
  }
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override {
    if (stage < 2)
      bound[stage] = texture;
    return set("SetTexture", 6, 0, 0);
  }
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* vertices,
                          UINT stride) override {
    calls.emplace_back("DrawPrimitiveUP");
    // Indexing the map yields format 0 if SetFVF was never called.
    Draw draw{type, count, stride, values[{2, 0}], {}, bound[0]};
    // Two triangles of a list with a stride of 24 are 6 vertices, so 144 bytes are copied; the
    // caller may reuse its memory after the call.
    const std::size_t bytes = std::size_t(verticesOf(type, count)) * stride;
    draw.bytes.resize(bytes);
    std::memcpy(draw.bytes.data(), vertices, bytes);
    draws.push_back(std::move(draw));
    return S_OK;
  }

  struct Draw {
    D3DPRIMITIVETYPE type;
    UINT count;
    UINT stride;
    DWORD fvf;
    std::vector<std::uint8_t> bytes;
    IDirect3DBaseTexture9* texture0 = nullptr; // bound to stage 0 at the draw
    // Steps by the size of Vertex, not by the recorded stride, so the two must be equal and Vertex
    // trivially copyable.
    template <class Vertex>
    Vertex vertex(std::size_t index) const {
      Vertex v;
      std::memcpy(&v, bytes.data() + index * sizeof(Vertex), sizeof(Vertex));
      return v;
    }
  };
  std::vector<Draw> draws;

  static UINT verticesOf(D3DPRIMITIVETYPE type, UINT count) {
    switch (type) {
    case D3DPT_POINTLIST:
      return count;
    case D3DPT_LINELIST:
      return 2 * count;
    case D3DPT_LINESTRIP:
      return count + 1;
    case D3DPT_TRIANGLELIST:
      return 3 * count;
    default:
      // Triangle strips and fans: two triangles share an edge and take 4 vertices.
      return count + 2;
    }
  }

private:
  ~D3dCountingDevice() override = default;

  HRESULT set(const char* name, int kind, DWORD state, DWORD value) {
    calls.emplace_back(name);
    if (kind == 1)
      renderStatesSet.emplace_back(state, value);
    // The failed call is already logged, but its value is not stored; the exchange clears the code
    // so that the following setter succeeds.
    if (FAILED(failNextSet))
      return std::exchange(failNextSet, S_OK);
    values[{kind, state}] = value;
    return S_OK;
  }
  HRESULT get(int kind, DWORD state, DWORD* value) {
    const auto found = values.find({kind, state});
    *value = found == values.end() ? 0 : found->second;
    return S_OK;
  }
};
