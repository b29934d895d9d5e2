/*
 * Draws Direct3D 9 fixed-function primitives with legacy OpenGL. A FixedFunctionState holds the
 * Direct3D values under their own state numbers, and the functions here translate those values
 * into GL calls at draw time. For one draw, applyState sets matrices, lighting, depth, stencil,
 * blending and fog, applyStages sets up to two texture units and reports which of them read vertex
 * coordinates, and drawPrimitives takes that report, points GL at the caller's vertices and draws.
 * The work goes to the GL context current on the calling thread. Texture units are cleared before
 * the stages are applied and again after the draw, so stage setup does not carry over from one
 * draw to the next.
 */
#include "platform/d3d9/internal/FixedFunction.h"

#include <EGL/egl.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <utility>

namespace lumdex::d3d9::internal {
namespace {

// The list servesRenderState searches. Adding a state here only makes it accepted; it changes the
// picture once applyState, colorMaterial or applyStages also reads it.
constexpr DWORD kServedStates[] = {
    D3DRS_ZENABLE,
    D3DRS_FILLMODE,
    D3DRS_SHADEMODE,
    D3DRS_ZWRITEENABLE,
    D3DRS_ALPHATESTENABLE,
    D3DRS_SRCBLEND,
    D3DRS_DESTBLEND,
    D3DRS_CULLMODE,
    D3DRS_ZFUNC,
    D3DRS_ALPHAREF,
    D3DRS_ALPHAFUNC,
    D3DRS_ALPHABLENDENABLE,
    D3DRS_FOGENABLE,
    D3DRS_SPECULARENABLE,
    D3DRS_FOGCOLOR,
    D3DRS_FOGTABLEMODE,
    D3DRS_FOGSTART,
    D3DRS_FOGEND,
    D3DRS_FOGDENSITY,
    D3DRS_STENCILENABLE,
    D3DRS_STENCILFAIL,
    D3DRS_STENCILZFAIL,
    D3DRS_STENCILPASS,
    D3DRS_STENCILFUNC,
    D3DRS_STENCILREF,
    D3DRS_STENCILMASK,
    D3DRS_STENCILWRITEMASK,
    D3DRS_TEXTUREFACTOR,
    D3DRS_LIGHTING,
    D3DRS_AMBIENT,
    D3DRS_FOGVERTEXMODE,
    D3DRS_COLORVERTEX,
    D3DRS_LOCALVIEWER,
    D3DRS_NORMALIZENORMALS,
    D3DRS_DIFFUSEMATERIALSOURCE,
    D3DRS_SPECULARMATERIALSOURCE,
    D3DRS_AMBIENTMATERIALSOURCE,
    D3DRS_EMISSIVEMATERIALSOURCE,
    D3DRS_SLOPESCALEDEPTHBIAS,
    D3DRS_DEPTHBIAS,
};

D3DMATRIX identity() {
  D3DMATRIX m{};
  for (int i = 0; i < 4; ++i)
    m.m[i][i] = 1.0f;
  return m;
}

float floatOf(DWORD bits) {
  return std::bit_cast<float>(bits);
}

// Both APIs list the eight comparisons in the same order, Direct3D from 1 and GL from GL_NEVER, so
// an offset converts them: D3DCMP_LESSEQUAL (4) becomes GL_NEVER + 3, which is GL_LEQUAL. A value
// outside 1 to 8 passes every test.
GLenum compare(DWORD function) {
  return function >= D3DCMP_NEVER && function <= D3DCMP_ALWAYS ? GL_NEVER + (function - 1)
                                                               : GL_ALWAYS;
}

// The names cross over: Direct3D's saturating INCRSAT and DECRSAT are GL's plain GL_INCR and
// GL_DECR, while Direct3D's plain INCR and DECR wrap round and need the _WRAP forms. KEEP and
// unknown values share the default.
GLenum stencilOp(DWORD op) {
  switch (op) {
  case D3DSTENCILOP_ZERO:
    return GL_ZERO;
  case D3DSTENCILOP_REPLACE:
    return GL_REPLACE;
  case D3DSTENCILOP_INCRSAT:
    return GL_INCR;
  case D3DSTENCILOP_DECRSAT:
    return GL_DECR;
  case D3DSTENCILOP_INVERT:
    return GL_INVERT;
  case D3DSTENCILOP_INCR:
    return 0x8507; // GL_INCR_WRAP
  case D3DSTENCILOP_DECR:
    return 0x8508; // GL_DECR_WRAP
  default:
    return GL_KEEP;
  }
}

// D3DBLEND_ONE has no case of its own; it shares the default with unknown values.
GLenum blend(DWORD factor) {
  switch (factor) {
  case D3DBLEND_ZERO:
    return GL_ZERO;
  case D3DBLEND_SRCCOLOR:
    return GL_SRC_COLOR;
  case D3DBLEND_INVSRCCOLOR:
    return GL_ONE_MINUS_SRC_COLOR;
  case D3DBLEND_SRCALPHA:
    return GL_SRC_ALPHA;
  case D3DBLEND_INVSRCALPHA:
    return GL_ONE_MINUS_SRC_ALPHA;
  case D3DBLEND_DESTALPHA:
    return GL_DST_ALPHA;
  case D3DBLEND_INVDESTALPHA:
    return GL_ONE_MINUS_DST_ALPHA;
  case D3DBLEND_DESTCOLOR:
    return GL_DST_COLOR;
  case D3DBLEND_INVDESTCOLOR:
    return GL_ONE_MINUS_DST_COLOR;
  case D3DBLEND_SRCALPHASAT:
    return GL_SRC_ALPHA_SATURATE;
  default:
    return GL_ONE;
  }
}

// Splits 0xAARRGGBB into GL's order of r, g, b, a in the range 0 to 1. 0xFF804000 gives about
// 0.502, 0.251, 0 and 1.
void colorOf(DWORD color, GLfloat out[4]) {
  out[0] = ((color >> 16) & 0xFF) / 255.0f;
  out[1] = ((color >> 8) & 0xFF) / 255.0f;
  out[2] = (color & 0xFF) / 255.0f;
  out[3] = ((color >> 24) & 0xFF) / 255.0f;
}

void enable(GLenum capability, bool on) {
  if (on)
    glEnable(capability);
  else
    glDisable(capability);
}

// Loads the lights, which Direct3D gives in world space, with the view as the modelview.
void applyLights(const FixedFunctionState& state) {
  // GL transforms a light's position and direction by the modelview current at the glLight call,
  // then keeps the result in eye space. Loading the view alone takes world-space lights there;
  // with the world matrix included they would move with each object.
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(&state.view.m[0][0]);
  for (DWORD i = 0; i < kLightCount; ++i) {
    const GLenum light = GL_LIGHT0 + i;
    enable(light, state.lightEnabled[i]);
    if (!state.lightEnabled[i])
      continue;
    const D3DLIGHT9& l = state.lights[i];
    glLightfv(light, GL_DIFFUSE, &l.Diffuse.r);
    glLightfv(light, GL_SPECULAR, &l.Specular.r);
    glLightfv(light, GL_AMBIENT, &l.Ambient.r);
    // A light slot keeps its GL values between draws, so the directional branch also resets the
    // cone and attenuation that a spot or point light may have left in the same slot.
    if (l.Type == D3DLIGHT_DIRECTIONAL) {
      // GL's position of a directional light points towards the light.
      const GLfloat towards[4] = {-l.Direction.x, -l.Direction.y, -l.Direction.z, 0.0f};
      glLightfv(light, GL_POSITION, towards);
      glLightf(light, GL_SPOT_CUTOFF, 180.0f);
      glLightf(light, GL_CONSTANT_ATTENUATION, 1.0f);
      glLightf(light, GL_LINEAR_ATTENUATION, 0.0f);
      glLightf(light, GL_QUADRATIC_ATTENUATION, 0.0f);
      continue;
    }
    // A fourth component of 1 marks a light at a position, where the 0 above marks a direction.
    const GLfloat position[4] = {l.Position.x, l.Position.y, l.Position.z, 1.0f};
    glLightfv(light, GL_POSITION, position);
    glLightf(light, GL_CONSTANT_ATTENUATION, l.Attenuation0);
    glLightf(light, GL_LINEAR_ATTENUATION, l.Attenuation1);
    glLightf(light, GL_QUADRATIC_ATTENUATION, l.Attenuation2);
    if (l.Type == D3DLIGHT_SPOT) {
      glLightfv(light, GL_SPOT_DIRECTION, &l.Direction.x);
      // Phi is the full angle of the outer cone in radians; GL wants half of it in degrees. A Phi
      // of 1.5708 gives a cutoff of 45. GL rejects cutoffs outside 0 to 90, apart from the special
      // 180 that means no cone, hence the clamp.
      const float cutoff = std::clamp(l.Phi * 0.5f * 57.29578f, 0.0f, 90.0f);
      glLightf(light, GL_SPOT_CUTOFF, cutoff);
      glLightf(light, GL_SPOT_EXPONENT, std::clamp(l.Falloff, 0.0f, 128.0f));
    } else {
      glLightf(light, GL_SPOT_CUTOFF, 180.0f);
    }
  }
}

// The one material colour GL takes from the vertices: ambient and diffuse together when both
// follow the diffuse colour, else the first of diffuse, ambient, specular, emissive that does.
bool colorMaterial(const FixedFunctionState& state, GLenum& mode) {
  // Without a diffuse colour in the vertices, or with COLORVERTEX off, the material supplies all
  // the colours. On false, `mode` is left as the caller set it. After reset, with a diffuse colour
  // in the format, the sources are COLOR1 for diffuse and MATERIAL for ambient, so the result is
  // GL_DIFFUSE.
  if (!state.renderStates[D3DRS_COLORVERTEX] || !(state.fvf & D3DFVF_DIFFUSE))
    return false;
  const DWORD diffuse = state.renderStates[D3DRS_DIFFUSEMATERIALSOURCE];
  const DWORD ambient = state.renderStates[D3DRS_AMBIENTMATERIALSOURCE];
  if (diffuse == D3DMCS_COLOR1 && ambient == D3DMCS_COLOR1)
    mode = GL_AMBIENT_AND_DIFFUSE;
  else if (diffuse == D3DMCS_COLOR1)
    mode = GL_DIFFUSE;
  else if (ambient == D3DMCS_COLOR1)
    mode = GL_AMBIENT;
  else if (state.renderStates[D3DRS_SPECULARMATERIALSOURCE] == D3DMCS_COLOR1)
    mode = GL_SPECULAR;
  else if (state.renderStates[D3DRS_EMISSIVEMATERIALSOURCE] == D3DMCS_COLOR1)
    mode = GL_EMISSION;
  else
    return false;
  return true;
}

} // namespace

// Puts every group of state back to its default. The arrays are filled with 0 first, which already
// is FALSE, D3DFOG_NONE, D3DMCS_MATERIAL and the bits of 0.0f, so the lines that follow mostly set
// values that differ from 0. `depthBuffer` decides whether depth testing starts switched on.
void FixedFunctionState::reset(bool depthBuffer) {
  renderStates.fill(0);
  auto& rs = renderStates;
  rs[D3DRS_ZENABLE] = depthBuffer ? D3DZB_TRUE : D3DZB_FALSE;
  rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
  rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
  rs[D3DRS_ZWRITEENABLE] = TRUE;
  rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  rs[D3DRS_CULLMODE] = D3DCULL_CCW;
  rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
  // Stored as float bits, because applyState reads them back through floatOf.
  rs[D3DRS_FOGEND] = std::bit_cast<DWORD>(1.0f);
  rs[D3DRS_FOGDENSITY] = std::bit_cast<DWORD>(1.0f);
  rs[D3DRS_STENCILFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILZFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_STENCILMASK] = 0xFFFFFFFFu;
  rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
  rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
  rs[D3DRS_LIGHTING] = TRUE;
  rs[D3DRS_COLORVERTEX] = TRUE;
  rs[D3DRS_LOCALVIEWER] = TRUE;
  rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
  // The served vertex formats have no second colour, and colorMaterial looks for COLOR1, so with
  // this default specular comes from the material.
  rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
  world = view = projection = identity();
  texture.fill(identity());
  fvf = 0;
  material = D3DMATERIAL9{};
  lights.fill(D3DLIGHT9{});
  lightEnabled.fill(false);
  for (auto& sampler : samplers) {
    sampler.fill(0);
    sampler[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
    sampler[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
    sampler[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
    sampler[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
  }
  for (DWORD i = 0; i < stages.size(); ++i) {
    auto& stage = stages[i];
    stage.fill(0);
    stage[D3DTSS_COLOROP] = i == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    stage[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    stage[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    stage[D3DTSS_ALPHAOP] = i == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    stage[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    stage[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    // Stage 1 starts on coordinate set 1. Vertices carry set 0 alone, so applyStages gives stage 1
    // no vertex coordinates until this index is set to 0.
    stage[D3DTSS_TEXCOORDINDEX] = i;
    stage[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
  }
}

bool FixedFunctionState::servesStageState(DWORD state) {
  return state == D3DTSS_COLOROP || state == D3DTSS_COLORARG1 || state == D3DTSS_COLORARG2 ||
         state == D3DTSS_ALPHAOP || state == D3DTSS_ALPHAARG1 || state == D3DTSS_ALPHAARG2 ||
         state == D3DTSS_TEXCOORDINDEX || state == D3DTSS_TEXTURETRANSFORMFLAGS;
}

// Tells whether a served stage state can take a value, so that the switches in applyCombine and
// applyStages meet values they can express. An unserved state answers false for any value.
bool FixedFunctionState::takesStageValue(DWORD state, DWORD value) {
  switch (state) {
  case D3DTSS_COLOROP:
  case D3DTSS_ALPHAOP:
    return value == D3DTOP_DISABLE || value == D3DTOP_SELECTARG1 || value == D3DTOP_SELECTARG2 ||
           value == D3DTOP_MODULATE || value == D3DTOP_BLENDFACTORALPHA;
  case D3DTSS_COLORARG1:
  case D3DTSS_COLORARG2:
  case D3DTSS_ALPHAARG1:
  case D3DTSS_ALPHAARG2:
    // Arguments are the plain numbers 0 to 3; a value with further modifier bits set is larger and
    // is refused.
    return value <= D3DTA_TFACTOR;
  case D3DTSS_TEXCOORDINDEX: {
    // The high word says how coordinates are generated, the low word which set is used. 0x20001
    // passes as camera-space position with set 1; 0x10000 fails on its high word, and 8 on its low
    // word.
    const DWORD generation = value & 0xFFFF0000u;
    return (value & 0xFFFF) < 8 &&
           (generation == D3DTSS_TCI_PASSTHRU || generation == D3DTSS_TCI_CAMERASPACEPOSITION);
  }
  case D3DTSS_TEXTURETRANSFORMFLAGS:
    // With the projected bit removed, a count of 0 to 4 must remain: 258 (PROJECTED with COUNT2)
    // leaves 2 and passes, 5 does not.
    return (value & ~D3DTTFF_PROJECTED) <= D3DTTFF_COUNT4;
  default:
    return false;
  }
}

bool FixedFunctionState::servesSamplerState(DWORD state) {
  return state == D3DSAMP_ADDRESSU || state == D3DSAMP_ADDRESSV || state == D3DSAMP_BORDERCOLOR ||
         state == D3DSAMP_MAGFILTER || state == D3DSAMP_MINFILTER;
}

// glTexParameter writes into the texture object bound to the active unit, not into the unit, so
// the texture must be bound before this call.
void applySampler(const std::array<DWORD, 8>& sampler) {
  auto wrap = [](DWORD mode) -> GLint {
    switch (mode) {
    case D3DTADDRESS_MIRROR:
      return 0x8370; // GL_MIRRORED_REPEAT
    case D3DTADDRESS_CLAMP:
      return 0x812F; // GL_CLAMP_TO_EDGE
    case D3DTADDRESS_BORDER:
      return 0x812D; // GL_CLAMP_TO_BORDER
    default:
      return GL_REPEAT;
    }
  };
  auto filter = [](DWORD type) -> GLint { return type == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST; };
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap(sampler[D3DSAMP_ADDRESSU]));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap(sampler[D3DSAMP_ADDRESSV]));
  GLfloat border[4];
  colorOf(sampler[D3DSAMP_BORDERCOLOR], border);
  glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter(sampler[D3DSAMP_MAGFILTER]));
  // Neither filter uses mipmaps. The textures have one level, and GL's own default minifying
  // filter would treat such a texture as incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter(sampler[D3DSAMP_MINFILTER]));
}

bool FixedFunctionState::servesRenderState(DWORD state) {
  for (DWORD served : kServedStates)
    if (served == state)
      return true;
  return false;
}

// Gives a pointer into this object, so the caller can read or write the matrix in place. A state
// that is not served gives null, which has to be checked before use.
D3DMATRIX* FixedFunctionState::transform(DWORD state) {
  switch (state) {
  case D3DTS_WORLD:
    return &world;
  case D3DTS_VIEW:
    return &view;
  case D3DTS_PROJECTION:
    return &projection;
  case D3DTS_TEXTURE0:
    return &texture[0];
  case D3DTS_TEXTURE1:
    return &texture[1];
  default:
    return nullptr;
  }
}

// Loads everything but the texture stages into GL. `polygons` says whether the draw makes
// triangles, which decides how depth bias is applied. The depth and stencil write masks set here
// stay in force after the draw, and glClear obeys them too.
void applyState(const FixedFunctionState& state, int width, int height, bool polygons) {
  const auto& rs = state.renderStates;
  glViewport(0, 0, width, height);
  const float slope = floatOf(rs[D3DRS_SLOPESCALEDEPTHBIAS]);
  const float bias = floatOf(rs[D3DRS_DEPTHBIAS]);
  // The two values are arbitrary caller bits and may be NaN or infinite; the bias is then dropped,
  // keeping such values out of the projection matrix.
  const bool offset =
      (slope != 0.0f || bias != 0.0f) && std::isfinite(slope) && std::isfinite(bias);
  // GL offsets polygons only: lines and points take the constant bias in the projection.
  const float lineBias = offset && !polygons ? 2.0f * bias : 0.0f;
  // Projection: Direct3D's clip z in [0, w] becomes GL's [-w, w], and the image moves half a
  // pixel right and down so that pixel centres fall where Direct3D puts them.
  const GLfloat adjust[16] = {
      1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 1.0f / width, -1.0f / height, -1.0f + lineBias, 1};
  glMatrixMode(GL_PROJECTION);
  // The array is in column order, so clip z becomes 2z + (−1 + lineBias)w, taking z = 0 to −w and
  // z = w to w when there is no bias. A pixel is 2 / width wide in GL's −1 to 1 range, so 1 /
  // width is half a pixel. That range is also two deep, hence the doubled bias for lines.
  glLoadMatrixf(adjust);
  // Direct3D's row-vector matrices stored by rows have the same memory layout as GL's
  // column-vector matrices stored by columns: a translation sits in elements 12 to 14 in both. No
  // transposing is needed. Multiplying after `adjust` makes the vertex meet the projection first
  // and the adjustment second.
  glMultMatrixf(&state.projection.m[0][0]);

  // Vertices without normals are drawn unlit, in their own colour or in the white that
  // drawPrimitives sets.
  const bool lighting = rs[D3DRS_LIGHTING] && (state.fvf & D3DFVF_NORMAL);
  enable(GL_LIGHTING, lighting);
  if (lighting) {
    GLfloat ambient[4];
    colorOf(rs[D3DRS_AMBIENT], ambient);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, rs[D3DRS_LOCALVIEWER] ? 1 : 0);
    glLightModeli(0x81F8 /* GL_LIGHT_MODEL_COLOR_CONTROL */,
                  rs[D3DRS_SPECULARENABLE] ? 0x81FA /* GL_SEPARATE_SPECULAR_COLOR */
                                           : 0x81F9 /* GL_SINGLE_COLOR */);
    const D3DMATERIAL9& m = state.material;
    // Colours still tracked from an earlier draw's vertices would ignore the material set here.
    glDisable(GL_COLOR_MATERIAL);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, &m.Diffuse.r);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, &m.Ambient.r);
    const GLfloat none[4] = {0, 0, 0, 0};
    // With specular off, a black specular material removes the highlight whatever the lights hold.
    // With it on, the separate colour set above adds the highlight after texturing, so the texture
    // does not darken it.
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, rs[D3DRS_SPECULARENABLE] ? &m.Specular.r : none);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, &m.Emissive.r);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(m.Power, 0.0f, 128.0f));
    GLenum mode = GL_DIFFUSE;
    const bool fromVertices = colorMaterial(state, mode);
    // The mode is chosen before tracking is enabled. In the other order the current colour would
    // at once overwrite whichever material colour was tracked last.
    if (fromVertices)
      glColorMaterial(GL_FRONT_AND_BACK, mode);
    enable(GL_COLOR_MATERIAL, fromVertices);
    applyLights(state);
  } else {
    glDisable(GL_COLOR_MATERIAL);
  }
  enable(GL_NORMALIZE, rs[D3DRS_NORMALIZENORMALS] != 0);
  // This follows applyLights, which leaves the view alone in the modelview. Multiplying by the
  // world matrix afterwards takes vertices through world and then view.
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(&state.view.m[0][0]);
  glMultMatrixf(&state.world.m[0][0]);

  enable(GL_DEPTH_TEST, rs[D3DRS_ZENABLE] != D3DZB_FALSE);
  glDepthFunc(compare(rs[D3DRS_ZFUNC]));
  glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);

  // Front faces are clockwise as seen on the image, as in Direct3D; D3DCULL_CCW culls the back.
  glFrontFace(GL_CW);
  const DWORD cull = rs[D3DRS_CULLMODE];
  enable(GL_CULL_FACE, cull == D3DCULL_CW || cull == D3DCULL_CCW);
  // Clockwise faces are GL's front faces here, so D3DCULL_CW removes GL_FRONT. With D3DCULL_NONE
  // the face chosen has no effect, because culling is off.
  glCullFace(cull == D3DCULL_CW ? GL_FRONT : GL_BACK);

  glPolygonMode(GL_FRONT_AND_BACK, rs[D3DRS_FILLMODE] == D3DFILL_POINT       ? GL_POINT
                                   : rs[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE
                                                                             : GL_FILL);
  glShadeModel(rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH);

  // GL has one switch for each polygon mode, and all three are set so that the bias also holds for
  // wireframe and point fill. As an example of the scaling below, a bias of 0.0001 becomes about
  // 1678 steps.
  enable(GL_POLYGON_OFFSET_FILL, offset);
  enable(GL_POLYGON_OFFSET_LINE, offset);
  enable(GL_POLYGON_OFFSET_POINT, offset);
  // Direct3D's bias is in depth units; GL's in steps of the 24-bit buffer.
  if (offset)
    glPolygonOffset(slope, bias * 16777216.0f);

  enable(GL_STENCIL_TEST, rs[D3DRS_STENCILENABLE] != 0);
  // The reference is cut to 8 bits, the stencil width of a D24S8 buffer.
  glStencilFunc(compare(rs[D3DRS_STENCILFUNC]), static_cast<GLint>(rs[D3DRS_STENCILREF] & 0xFF),
                rs[D3DRS_STENCILMASK]);
  glStencilOp(stencilOp(rs[D3DRS_STENCILFAIL]), stencilOp(rs[D3DRS_STENCILZFAIL]),
              stencilOp(rs[D3DRS_STENCILPASS]));
  glStencilMask(rs[D3DRS_STENCILWRITEMASK]);

  enable(GL_ALPHA_TEST, rs[D3DRS_ALPHATESTENABLE] != 0);
  // The reference is a byte in Direct3D and a fraction in GL: 128 becomes about 0.502.
  glAlphaFunc(compare(rs[D3DRS_ALPHAFUNC]), (rs[D3DRS_ALPHAREF] & 0xFF) / 255.0f);
  enable(GL_BLEND, rs[D3DRS_ALPHABLENDENABLE] != 0);
  glBlendFunc(blend(rs[D3DRS_SRCBLEND]), blend(rs[D3DRS_DESTBLEND]));
  // No colour-write state is served, so all four channels are opened for each draw.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

  // The table mode wins when both modes are set, and the vertex mode counts only when the table
  // mode is NONE. Fog needs the enable flag as well as a mode from one of the two.
  const DWORD fogMode =
      rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE ? rs[D3DRS_FOGTABLEMODE] : rs[D3DRS_FOGVERTEXMODE];
  const bool fog = rs[D3DRS_FOGENABLE] && fogMode != D3DFOG_NONE;
  enable(GL_FOG, fog);
  if (fog) {
    glFogi(GL_FOG_MODE, fogMode == D3DFOG_EXP    ? GL_EXP
                        : fogMode == D3DFOG_EXP2 ? GL_EXP2
                                                 : GL_LINEAR);
    glFogf(GL_FOG_START, floatOf(rs[D3DRS_FOGSTART]));
    glFogf(GL_FOG_END, floatOf(rs[D3DRS_FOGEND]));
    glFogf(GL_FOG_DENSITY, floatOf(rs[D3DRS_FOGDENSITY]));
    GLfloat color[4];
    colorOf(rs[D3DRS_FOGCOLOR], color);
    glFogfv(GL_FOG_COLOR, color);
  }
}

// Converts primitives to vertices: 5 triangles take 15 vertices as a list and 7 as a fan. An
// unserved type gives 0, which makes drawPrimitives draw nothing.
UINT vertexCount(D3DPRIMITIVETYPE type, UINT count) {
  switch (type) {
  case D3DPT_POINTLIST:
    return count;
  case D3DPT_LINELIST:
    return count * 2;
  case D3DPT_LINESTRIP:
    return count + 1;
  case D3DPT_TRIANGLELIST:
    return count * 3;
  case D3DPT_TRIANGLEFAN:
    return count + 2;
  default:
    return 0;
  }
}

// Gives the packed bytes of one vertex, or 0 for a format without XYZ or with an unserved bit. All
// four parts make 12 + 12 + 4 + 8 = 36. The sizes must agree with the offsets drawPrimitives steps
// through.
UINT vertexSize(DWORD fvf) {
  if ((fvf & ~(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1)) || !(fvf & D3DFVF_XYZ))
    return 0;
  return 12 + (fvf & D3DFVF_NORMAL ? 12 : 0) + (fvf & D3DFVF_DIFFUSE ? 4 : 0) +
         (fvf & D3DFVF_TEX1 ? 8 : 0);
}

D3DMATRIX textureMatrix(const D3DMATRIX& transform, DWORD flags, bool passthrough2D) {
  const DWORD count = flags & 0xFF;
  if (count == D3DTTFF_DISABLE)
    return identity();
  D3DMATRIX m = transform;
  // Direct3D extends a 2D coordinate to (u, v, 1, 0), so an offset sits in the third row, while GL
  // supplies (s, t, 0, 1) and multiplies the fourth row by the 1. Swapping the rows puts an offset
  // from m[2][0] into m[3][0], where GL applies it.
  if (passthrough2D)
    std::swap(m.m[2], m.m[3]);
  // Column 3 gives q: the output divided by, or 1.
  const bool projected = (flags & D3DTTFF_PROJECTED) && count >= 2;
  for (int row = 0; row < 4; ++row)
    m.m[row][3] = projected ? m.m[row][count - 1] : (row == 3 ? 1.0f : 0.0f);
  return m;
}

namespace {

// The multitexture entry points beyond GL 1.1, loaded once.
struct MultitextureProcs {
  using UnitProc = void(GLAPIENTRY*)(GLenum);
  UnitProc activeTexture = nullptr;
  UnitProc clientActiveTexture = nullptr;
};

const MultitextureProcs& multitexture() {
  static MultitextureProcs procs;
  static std::once_flag once;
  // Threads that arrive together wait here until both pointers are stored. A pointer may still be
  // null, which selectUnit checks.
  std::call_once(once, [] {
    procs.activeTexture =
        reinterpret_cast<MultitextureProcs::UnitProc>(eglGetProcAddress("glActiveTexture"));
    procs.clientActiveTexture =
        reinterpret_cast<MultitextureProcs::UnitProc>(eglGetProcAddress("glClientActiveTexture"));
  });
  return procs;
}

// Selects a texture unit; false without multitexturing (only unit 0 then).
bool selectUnit(int unit) {
  const MultitextureProcs& gl = multitexture();
  if (!gl.activeTexture || !gl.clientActiveTexture)
    return unit == 0;
  // GL keeps two selections: the first steers enables, bindings, environment and texture matrix,
  // the second the coordinate arrays. Moving them together keeps both kinds of call on the same
  // unit.
  gl.activeTexture(GL_TEXTURE0 + unit);
  gl.clientActiveTexture(GL_TEXTURE0 + unit);
  return true;
}

// D3DTA_CURRENT falls to the default. On unit 0 GL_PREVIOUS is the primary colour, which matches
// Direct3D, where CURRENT in stage 0 means diffuse.
GLint combineSource(DWORD argument) {
  switch (argument) {
  case D3DTA_DIFFUSE:
    return GL_PRIMARY_COLOR;
  case D3DTA_TEXTURE:
    return GL_TEXTURE;
  case D3DTA_TFACTOR:
    return GL_CONSTANT;
  default:
    return GL_PREVIOUS;
  }
}

// One half (colour or alpha) of a stage as a GL_COMBINE function.
void applyCombine(bool alpha, DWORD op, DWORD argument1, DWORD argument2) {
  const GLenum function = alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB;
  const GLenum source0 = alpha ? GL_SRC0_ALPHA : GL_SRC0_RGB;
  const GLenum operand0 = alpha ? GL_OPERAND0_ALPHA : GL_OPERAND0_RGB;
  const GLint operand = alpha ? GL_SRC_ALPHA : GL_SRC_COLOR;
  GLint mode = GL_REPLACE;
  // These starting values, with GL_REPLACE, pass the previous result through unchanged, which is
  // what a disabled alpha operation needs. The third source is the weight for GL_INTERPOLATE.
  GLint sources[3] = {GL_PREVIOUS, GL_PREVIOUS, GL_CONSTANT};
  switch (op) {
  case D3DTOP_SELECTARG1:
    sources[0] = combineSource(argument1);
    break;
  case D3DTOP_SELECTARG2:
    sources[0] = combineSource(argument2);
    break;
  case D3DTOP_MODULATE:
    mode = GL_MODULATE;
    sources[0] = combineSource(argument1);
    sources[1] = combineSource(argument2);
    break;
  case D3DTOP_BLENDFACTORALPHA:
    // arg1 × factor alpha + arg2 × (1 − factor alpha).
    mode = GL_INTERPOLATE;
    // With a factor alpha of 0.25 the result is a quarter of argument 1 and three quarters of
    // argument 2.
    sources[0] = combineSource(argument1);
    sources[1] = combineSource(argument2);
    break;
  default: // D3DTOP_DISABLE: what came before passes.
    break;
  }
  glTexEnvi(GL_TEXTURE_ENV, function, mode);
  for (int i = 0; i < 3; ++i) {
    glTexEnvi(GL_TEXTURE_ENV, source0 + i, sources[i]);
    // The third operand reads alpha in the colour half too, so the factor's alpha weighs all
    // channels. All three slots are written whatever the mode; GL ignores those the mode does not
    // use.
    glTexEnvi(GL_TEXTURE_ENV, operand0 + i, i == 2 ? GL_SRC_ALPHA : operand);
  }
}

constexpr GLenum kCoordinates[] = {GL_S, GL_T, GL_R, GL_Q};
constexpr GLenum kGenerations[] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R,
                                   GL_TEXTURE_GEN_Q};

// Camera-space positions as coordinates: eye planes given under an identity modelview are the
// unit rows, so (s, t, r, q) is the eye-space (x, y, z, w).
void generateEyeLinear(bool on) {
  if (!on) {
    for (GLenum generation : kGenerations)
      glDisable(generation);
    return;
  }
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  // GL multiplies an eye plane by the inverse of the current modelview. With view and world still
  // loaded, that inverse would cancel them and give object-space positions instead.
  glLoadIdentity();
  for (int i = 0; i < 4; ++i) {
    GLfloat plane[4] = {0, 0, 0, 0};
    plane[i] = 1.0f;
    glTexGeni(kCoordinates[i], GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
    glTexGenfv(kCoordinates[i], GL_EYE_PLANE, plane);
    glEnable(kGenerations[i]);
  }
  glPopMatrix();
}

// Returns the active unit to an untextured state, with no generated coordinates and an identity
// texture matrix. It leaves the matrix mode on the modelview, as the callers expect.
void clearUnit() {
  glDisable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
  generateEyeLinear(false);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

} // namespace

void clearStages() {
  // Counting down leaves unit 0 selected at the end. Without multitexturing, selectUnit refuses
  // unit 1 and unit 0 alone is cleared.
  for (int unit = 1; unit >= 0; --unit)
    if (selectUnit(unit))
      clearUnit();
}

// `textures` holds GL texture names, with 0 for none. `coordinates` is filled for drawPrimitives:
// true for a unit that reads the vertices' texture coordinates. Both start false, so units beyond
// the end of the chain stay false.
void applyStages(const FixedFunctionState& state, const std::array<unsigned, 2>& textures,
                 std::array<bool, 2>& coordinates) {
  coordinates = {false, false};
  clearStages();
  // The first stage that is off, or has no texture, ends the chain.
  for (int unit = 0; unit < 2; ++unit) {
    const auto& stage = state.stages[unit];
    // selectUnit is tested last, so the active unit changes only for a stage that will be used.
    // Stopping here means stage 1 has no effect when stage 0 is off, even if it has a texture.
    if (stage[D3DTSS_COLOROP] == D3DTOP_DISABLE || textures[unit] == 0 || !selectUnit(unit))
      break;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, textures[unit]);
    applySampler(state.samplers[unit]);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    applyCombine(false, stage[D3DTSS_COLOROP], stage[D3DTSS_COLORARG1], stage[D3DTSS_COLORARG2]);
    applyCombine(true, stage[D3DTSS_ALPHAOP], stage[D3DTSS_ALPHAARG1], stage[D3DTSS_ALPHAARG2]);
    GLfloat factor[4];
    colorOf(state.renderStates[D3DRS_TEXTUREFACTOR], factor);
    // The environment colour belongs to the unit, so each used unit gets its own copy.
    // D3DTA_TFACTOR and BLENDFACTORALPHA both read it as GL_CONSTANT.
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, factor);

    const DWORD index = stage[D3DTSS_TEXCOORDINDEX];
    const bool cameraSpace = (index & 0xFFFF0000u) == D3DTSS_TCI_CAMERASPACEPOSITION;
    // The vertices carry one coordinate set (TEX1): set 0.
    const bool fromVertices = !cameraSpace && (index & 0xFFFF) == 0 && (state.fvf & D3DFVF_TEX1);
    coordinates[unit] = fromVertices;
    generateEyeLinear(cameraSpace);
    // `fromVertices` also tells textureMatrix to swap rows: vertex coordinates are 2D and need it,
    // while camera-space positions have all four components and do not.
    const D3DMATRIX matrix =
        textureMatrix(state.texture[unit], stage[D3DTSS_TEXTURETRANSFORMFLAGS], fromVertices);
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixf(&matrix.m[0][0]);
    glMatrixMode(GL_MODELVIEW);
  }
  selectUnit(0);
}

// Expects applyState and applyStages to have run for the same state, `coordinates` to come from
// the latter, a format that includes XYZ, and a type no greater than D3DPT_TRIANGLEFAN, since the
// type indexes kModes. The arrays point straight at the caller's memory, which must stay valid
// until the return.
void drawPrimitives(const FixedFunctionState& state, D3DPRIMITIVETYPE type, UINT count,
                    const void* vertices, UINT stride, const std::array<bool, 2>& coordinates) {
  const auto* base = static_cast<const std::uint8_t*>(vertices);
  std::size_t offset = 0;
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, static_cast<GLsizei>(stride), base);
  offset += 12;
  if (state.fvf & D3DFVF_NORMAL) {
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, static_cast<GLsizei>(stride), base + offset);
    offset += 12;
  }
  if (state.fvf & D3DFVF_DIFFUSE) {
    // 0xAARRGGBB in memory is B, G, R, A.
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, static_cast<GLsizei>(stride), base + offset);
    offset += 4;
  } else {
    // Vertices without a diffuse colour count as white. The colour must be set here because GL's
    // current colour lasts from draw to draw.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  }
  for (int unit = 0; unit < 2; ++unit) {
    if (!coordinates[unit] || !selectUnit(unit))
      continue;
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // Both units use the same offset, since a vertex holds one coordinate set. With a normal and a
    // diffuse colour it lies at 12 + 12 + 4 = 28.
    glTexCoordPointer(2, GL_FLOAT, static_cast<GLsizei>(stride), base + offset);
  }
  selectUnit(0);
  // Indexed by the Direct3D type number. The slots for 0 and 5 are fillers; vertexCount gives 0
  // for those types, so nothing is drawn.
  static constexpr GLenum kModes[] = {0, GL_POINTS,      GL_LINES, GL_LINE_STRIP, GL_TRIANGLES,
                                      0, GL_TRIANGLE_FAN};
  glDrawArrays(kModes[type], 0, static_cast<GLsizei>(vertexCount(type, count)));
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  // Also turns off the coordinate arrays of both units, which the three calls above do not touch.
  clearStages();
  // Nothing keeps the caller's pointers.
  glFinish();
}

} // namespace lumdex::d3d9::internal
