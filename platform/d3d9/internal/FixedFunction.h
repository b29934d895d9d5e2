#pragma once
// The device's fixed-function state and its mapping onto the current GL context.

#include "platform/d3d9/WinD3d9.h"

#include <array>

namespace lumdex::d3d9::internal {

inline constexpr DWORD kLightCount = 8;

struct FixedFunctionState {
  std::array<DWORD, 256> renderStates{};
  D3DMATRIX world{};
  D3DMATRIX view{};
  D3DMATRIX projection{};
  std::array<D3DMATRIX, 2> texture{};
  DWORD fvf = 0;
  D3DMATERIAL9 material{};
  std::array<D3DLIGHT9, kLightCount> lights{};
  std::array<bool, kLightCount> lightEnabled{};
  // Sampler states by number, samplers 0 and 1.
  std::array<std::array<DWORD, 8>, 2> samplers{};

  // Direct3D's defaults; ZENABLE follows whether the device has a depth buffer.
  void reset(bool depthBuffer);
  static bool servesRenderState(DWORD state);
  static bool servesSamplerState(DWORD state);
  // Pointer to the matrix of a transform state; null for one not served.
  D3DMATRIX* transform(DWORD state);
};

// Loads the state into the current context for a back buffer of the given size and a draw of
// triangles (`polygons`) or of lines or points.
void applyState(const FixedFunctionState& state, int width, int height, bool polygons);
// Sets the bound 2D texture's wrapping, border colour and filters from a sampler's states.
void applySampler(const std::array<DWORD, 8>& sampler);
// Draws `count` primitives from client memory; `textured` feeds the texture coordinates.
void drawPrimitives(const FixedFunctionState& state, D3DPRIMITIVETYPE type, UINT count,
                    const void* vertices, UINT stride, bool textured);
// The vertices `count` primitives of `type` take; 0 for a type not served.
UINT vertexCount(D3DPRIMITIVETYPE type, UINT count);
// The bytes one vertex of the format takes; 0 for a format not served.
UINT vertexSize(DWORD fvf);

} // namespace lumdex::d3d9::internal
