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
  // Texture-stage states by number, stages 0 and 1.
  std::array<std::array<DWORD, 32>, 2> stages{};

  // Direct3D's defaults; ZENABLE follows whether the device has a depth buffer.
  void reset(bool depthBuffer);
  static bool servesRenderState(DWORD state);
  static bool servesSamplerState(DWORD state);
  static bool servesStageState(DWORD state);
  // Whether `value` is one that the served stage state `state` takes.
  static bool takesStageValue(DWORD state, DWORD value);
  // Pointer to the matrix of a transform state; null for one not served.
  D3DMATRIX* transform(DWORD state);
};

// Loads the state into the current context for a back buffer of the given size and a draw of
// triangles (`polygons`) or of lines or points.
void applyState(const FixedFunctionState& state, int width, int height, bool polygons);
// Sets the bound 2D texture's wrapping, border colour and filters from a sampler's states.
void applySampler(const std::array<DWORD, 8>& sampler);
// Sets up texture units 0 and 1 from the stages with the GL textures bound to them (0: none):
// the GL_COMBINE environment, coordinate generation and texture matrix of each stage that is on,
// and nothing on the others. `coordinates` tells which units read the vertices' coordinates.
void applyStages(const FixedFunctionState& state, const std::array<unsigned, 2>& textures,
                 std::array<bool, 2>& coordinates);
// Leaves both texture units off with their defaults.
void clearStages();
// Draws `count` primitives from client memory, feeding the texture coordinates to the units
// `coordinates` names.
void drawPrimitives(const FixedFunctionState& state, D3DPRIMITIVETYPE type, UINT count,
                    const void* vertices, UINT stride, const std::array<bool, 2>& coordinates);
// The GL matrix of a stage's texture transform for its transform flags: Direct3D uses the
// first count outputs and divides by the last of them when projected, GL always divides s and t
// by q. `passthrough2D`: the coordinates come from the vertex as (u, v), which Direct3D extends
// by (1, 0) and GL by (0, 1).
D3DMATRIX textureMatrix(const D3DMATRIX& transform, DWORD flags, bool passthrough2D);
// The vertices `count` primitives of `type` take; 0 for a type not served.
UINT vertexCount(D3DPRIMITIVETYPE type, UINT count);
// The bytes one vertex of the format takes; 0 for a format not served.
UINT vertexSize(DWORD fvf);

} // namespace lumdex::d3d9::internal
