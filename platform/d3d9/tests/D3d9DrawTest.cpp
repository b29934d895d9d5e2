/*
 * Drives a Direct3D 9 device through small scenes and state changes, then compares the pixels and
 * return codes with values worked out by hand. The tests call createDevice first, and the drawing
 * ones go on to set states and a vertex format, clear, draw from plain arrays with DrawPrimitiveUP
 * and read the result through lockedFrame and pixelAt, which yields 0xRRGGBB without alpha. States
 * left unset keep the device defaults, and several expected pixels depend on those defaults.
 * Functions in lumdex::d3d9 force conditions such as a lost device, a wider lock pitch or a
 * failing call. The suite names are aliases of one fixture, D3d9Test, which supplies the device
 * and its creation parameters.
 */
#include "platform/d3d9/tests/D3d9TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <set>

namespace {

using lumdex::d3d9::test::D3d9Test;

// Member order is fixed by the vertex format flags: position, then normal, then diffuse colour,
// then texture coordinates. The device reads these structs as raw bytes, so reordering fields
// would turn colours into coordinates without a compile error.
struct ColoredVertex {
  float x, y, z;
  D3DCOLOR color;
};
struct LitVertex {
  float x, y, z;
  float nx, ny, nz;
  D3DCOLOR color;
};
struct TexturedVertex {
  float x, y, z;
  float nx, ny, nz;
  D3DCOLOR color;
  float u, v;
};
struct FlatTexturedVertex {
  float x, y, z;
  D3DCOLOR color;
  float u, v;
};
// The flags imply a packed size: 12 bytes for a position, 12 for a normal, 4 for a colour and 8
// for a coordinate pair, so the lit vertex has 12 + 12 + 4 = 28. Padding added by the compiler
// would shift the fields away from where the device looks.
static_assert(sizeof(ColoredVertex) == 16);
static_assert(sizeof(LitVertex) == 28);
static_assert(sizeof(TexturedVertex) == 36);
static_assert(sizeof(FlatTexturedVertex) == 24);

struct Vec {
  float x, y, z;
};
Vec sub(Vec a, Vec b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec cross(Vec a, Vec b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float dot(Vec a, Vec b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
// The vector must not be zero, because the length is used as a divisor unchecked. For {-1, 1, 2}
// the length is sqrt(6), about 2.449.
Vec normalize(Vec a) {
  const float length = std::sqrt(dot(a, a));
  return {a.x / length, a.y / length, a.z / length};
}

// The left-handed look-at and perspective matrices of Direct3D, built here.
D3DMATRIX lookAtLH(Vec eye, Vec at, Vec up) {
  // The z axis runs from the eye towards the target, which makes the system left-handed. The eye
  // and the target must differ, and up must not be parallel to the line between them, or one of
  // the normalized vectors would have zero length.
  const Vec z = normalize(sub(at, eye));
  const Vec x = normalize(cross(up, z));
  // No normalizing is needed here: z and x are already unit vectors at right angles, so their
  // cross product has length 1.
  const Vec y = cross(z, x);
  // Direct3D multiplies row vectors from the left, so the axes stand in the columns and the
  // translation in the last row. The negative dot products move the eye itself to the origin.
  return {{{x.x, y.x, z.x, 0},
           {x.y, y.y, z.y, 0},
           {x.z, y.z, z.z, 0},
           {-dot(x, eye), -dot(y, eye), -dot(z, eye), 1}}};
}
// The angle is in radians and spans the full height of the view. Depth is scaled so that after the
// division by w, which is the view-space z, zn lands on 0 and zf on 1. With 0.9 and an aspect of
// 4/3, yScale is about 2.07 and xScale about 1.55.
D3DMATRIX perspectiveFovLH(float fovY, float aspect, float zn, float zf) {
  const float yScale = 1.0f / std::tan(fovY / 2);
  const float xScale = yScale / aspect;
  return {{{xScale, 0, 0, 0},
           {0, yScale, 0, 0},
           {0, 0, zf / (zf - zn), 1},
           {0, 0, -zn * zf / (zf - zn), 0}}};
}

using D3d9Draw = D3d9Test;

// Checks interpolation and orientation together: each corner has its own pure colour, so a flipped
// or mirrored image would put the wrong channel at a probe.
TEST_F(D3d9Draw, UnlitTriangleShowsItsVertexColoursAtItsCorners) {
  ASSERT_EQ(createDevice(64, 64), S_OK);
  // Lighting is on by default and would replace the vertex colours with a lit result, while these
  // vertices carry no normals.
  ASSERT_EQ(device->SetRenderState(D3DRS_LIGHTING, FALSE), S_OK);
  // With y up this triangle runs counterclockwise, which the default cull mode would drop.
  ASSERT_EQ(device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), S_OK);
  ASSERT_EQ(device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE), S_OK);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1, 0), S_OK);
  // Identity transforms: the triangle is given in clip space, y up.
  const ColoredVertex triangle[] = {{-0.9f, -0.9f, 0.5f, 0xFFFF0000},
                                    {0.9f, -0.9f, 0.5f, 0xFF00FF00},
                                    {-0.9f, 0.9f, 0.5f, 0xFF0000FF}};
  ASSERT_EQ(device->BeginScene(), S_OK);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(ColoredVertex)), S_OK);
  ASSERT_EQ(device->EndScene(), S_OK);
  const auto frame = lockedFrame();
  // Bottom left red, bottom right green, top left blue; row 0 is the top.
  const std::uint32_t corners[] = {pixelAt(frame, 5, 58), pixelAt(frame, 54, 58),
                                   pixelAt(frame, 5, 9)};
  // Entry i is the bit shift of the channel that must dominate at corner i: red, green, blue. The
  // probes lie a little inside the triangle, so the colours are not pure. At (5, 58) red has a
  // weight of about 0.92, or 235 of 255, which is why the limits are 200 and 55.
  const int dominant[] = {16, 8, 0};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    for (int channel = 0; channel < 3; ++channel) {
      const int value = (corners[i] >> dominant[channel]) & 0xFF;
      if (channel == i)
        EXPECT_GT(value, 200);
      else
        EXPECT_LT(value, 55);
    }
  }
  // The triangle's right corner is at 0.9, which is column 60.8, so column 62 keeps the clear
  // colour.
  EXPECT_EQ(pixelAt(frame, 62, 2), 0u) << "outside the triangle";

  // The refusals run after the frame has been read, so they cannot affect the pixel checks. The
  // current format needs 16 bytes per vertex, twice the stride given here.
  EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, 8), D3DERR_INVALIDCALL)
      << "a stride shorter than the format";
  EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, nullptr, 16), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->DrawPrimitiveUP(static_cast<D3DPRIMITIVETYPE>(5), 1, triangle, 16),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(device->SetFVF(D3DFVF_XYZ | 0x200), D3DERR_INVALIDCALL);
}

// Guards the half-pixel convention: a line given at whole coordinates has to fill exactly one
// pixel row, the one with the same number.
TEST_F(D3d9Draw, PixelCentresMatchGdi) {
  ASSERT_EQ(createDevice(20, 10), S_OK);
  ASSERT_EQ(device->SetRenderState(D3DRS_LIGHTING, FALSE), S_OK);
  ASSERT_EQ(device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE), S_OK);
  // Screen coordinates through an orthographic projection: x right, y down, pixel centres on
  // whole numbers.
  D3DMATRIX ortho{{{2.0f / 20, 0, 0, 0}, {0, -2.0f / 10, 0, 0}, {0, 0, 1, 0}, {-1, 1, 0, 1}}};
  // World and view stay identity, so the projection alone maps pixels to clip space. The point (2,
  // 4) becomes x = 2 * 0.1 - 1 = -0.8 and y = 1 - 4 * 0.2 = 0.2, which the 20 by 10 viewport turns
  // back into (2, 4).
  ASSERT_EQ(device->SetTransform(D3DTS_PROJECTION, &ortho), S_OK);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1, 0), S_OK);
  const ColoredVertex line[] = {{2, 4, 0.5f, 0xFFFFFFFF}, {15, 4, 0.5f, 0xFFFFFFFF}};
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_LINELIST, 1, line, sizeof(ColoredVertex)), S_OK);
  const auto frame = lockedFrame();
  // Columns 2 and 15 are left out, so the test makes no claim about the end pixels of a line. Rows
  // 3 and 5 must stay black: a half-pixel shift or a thicker line would show up there.
  for (int x = 3; x < 15; ++x) {
    EXPECT_EQ(pixelAt(frame, x, 4), 0xFFFFFFu) << x;
    EXPECT_EQ(pixelAt(frame, x, 3), 0u) << x;
    EXPECT_EQ(pixelAt(frame, x, 5), 0u) << x;
  }
}

// A face of the cube: its outward normal, colour and the four corners.
struct Face {
  // Must be a unit vector along one axis. The corners are not stored, since cubeTriangles derives
  // them from this normal.
  Vec normal;
  D3DCOLOR color;
};

// Builds a cube of edge length 1 around the origin as a triangle list: 6 faces of 2 triangles give
// 36 vertices. Corners are repeated per face, because every vertex carries its face's colour.
std::vector<ColoredVertex> cubeTriangles(const std::array<Face, 6>& faces) {
  std::vector<ColoredVertex> vertices;
  for (const Face& face : faces) {
    // Two axes in the face's plane.
    const Vec n = face.normal;
    // The axis picked must not be parallel to the normal, or the cross product below would be
    // zero. Faces along x take the y axis, the others the x axis.
    const Vec u = std::fabs(n.x) > 0.5f ? Vec{0, 1, 0} : Vec{1, 0, 0};
    const Vec v = cross(n, u);
    // Starts at the face's centre, half a unit along the normal, and steps half a unit along u and
    // v. For n = (0, 0, 1), u is (1, 0, 0) and v is (0, 1, 0), so corner(-1, 1) is (-0.5, 0.5,
    // 0.5).
    auto corner = [&](float a, float b) {
      return Vec{0.5f * n.x + 0.5f * (a * u.x + b * v.x), 0.5f * n.y + 0.5f * (a * u.y + b * v.y),
                 0.5f * n.z + 0.5f * (a * u.z + b * v.z)};
    };
    // The corners go round the edge of the face, so 0-1-2 and 0-2-3 share the diagonal 0-2 and
    // cover the square without overlap.
    const Vec quad[4] = {corner(-1, -1), corner(1, -1), corner(1, 1), corner(-1, 1)};
    for (const auto& tri : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 3}}) {
      Vec a = quad[tri[0]], b = quad[tri[1]], c = quad[tri[2]];
      // Direct3D's front faces: clockwise seen from outside in a left-handed system, whose
      // edge cross product points outwards.
      if (dot(cross(sub(b, a), sub(c, a)), n) < 0)
        std::swap(b, c);
      for (const Vec& p : {a, b, c})
        vertices.push_back({p.x, p.y, p.z, face.color});
    }
  }
  return vertices;
}

// Culling and depth testing keep their defaults, so the winding made by cubeTriangles is tested
// too: with it reversed, the near faces would be culled and the far ones seen. The image is then
// read by two routes that have to agree.
TEST_F(D3d9Draw, CubeShowsItsThreeFrontFacesThroughGetDcAndLockRect) {
  constexpr int kWidth = 160;
  constexpr int kHeight = 120;
  ASSERT_EQ(createDevice(kWidth, kHeight), S_OK);
  // Every face has its own colour, and the hidden ones (-x, +y, -z) are cyan, magenta and yellow.
  // A far face showing through would therefore add a colour that the expected set lacks.
  const std::array<Face, 6> faces = {{{{1, 0, 0}, 0xFFFF0000},
                                      {{-1, 0, 0}, 0xFF00FFFF},
                                      {{0, 1, 0}, 0xFFFF00FF},
                                      {{0, -1, 0}, 0xFF00FF00},
                                      {{0, 0, 1}, 0xFF0000FF},
                                      {{0, 0, -1}, 0xFFFFFF00}}};
  const std::vector<ColoredVertex> cube = cubeTriangles(faces);
  // From (1.5, -1.5, 1.5) the faces turned to the eye are +x, -y and +z. The up vector is z, so
  // the picture has +z at the top.
  const D3DMATRIX view = lookAtLH({1.5f, -1.5f, 1.5f}, {0, 0, 0}, {0, 0, 1});
  const D3DMATRIX projection = perspectiveFovLH(0.9f, float(kWidth) / kHeight, 0.1f, 10.0f);
  ASSERT_EQ(device->SetTransform(D3DTS_VIEW, &view), S_OK);
  ASSERT_EQ(device->SetTransform(D3DTS_PROJECTION, &projection), S_OK);
  ASSERT_EQ(device->SetRenderState(D3DRS_LIGHTING, FALSE), S_OK);
  ASSERT_EQ(device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE), S_OK);
  // The three channels differ, so a swap of red and blue in either read-back route would change
  // the background too.
  constexpr D3DCOLOR kBackground = 0xFF336699;
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1, 0), S_OK);
  ASSERT_EQ(device->BeginScene(), S_OK);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 12, cube.data(), sizeof(ColoredVertex)),
            S_OK);
  ASSERT_EQ(device->EndScene(), S_OK);
  // The back buffer is read after this call, so the checks below rely on its contents outlasting
  // Present.
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), S_OK);

  // Read through GetDC and BitBlt into a 24-bit DIB.
  IDirect3DSurface9* surface = nullptr;
  // GetBackBuffer hands out a counted reference, which is released below. The surface's DC must
  // also be given back before lockedFrame, since a surface cannot be locked while its DC is out.
  ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface), S_OK);
  HDC surfaceDc = nullptr;
  ASSERT_EQ(surface->GetDC(&surfaceDc), S_OK);
  BITMAPINFO info{};
  // A positive height makes the DIB bottom-up: its first row in memory is the bottom row of the
  // picture.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, kHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  HDC dibDc = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = SelectObject(dibDc, dib);
  ASSERT_TRUE(BitBlt(dibDc, 0, 0, kWidth, kHeight, surfaceDc, 0, 0, SRCCOPY));
  surface->ReleaseDC(surfaceDc);
  surface->Release();
  // DIB rows are padded to a multiple of 4 bytes. Here 160 * 3 = 480 already fits, while a width
  // of 161 would give 483, rounded up to 484.
  const int stride = (kWidth * 3 + 3) & ~3;
  // The pixels are copied out because the memory behind bits belongs to the DIB and goes away with
  // DeleteObject.
  std::vector<std::uint8_t> bgr(static_cast<const std::uint8_t*>(bits),
                                static_cast<const std::uint8_t*>(bits) + stride * kHeight);
  // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back in first.
  SelectObject(dibDc, previous);
  DeleteDC(dibDc);
  DeleteObject(dib);
  const std::string output = lumdex::d3d9::test::savePng("d3d9-cube", bgr, kWidth, kHeight, stride);

  std::set<std::uint32_t> seen;
  const auto frame = lockedFrame();
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // Flips the row, as the DIB is stored bottom-up: y = 0 reads memory row 119. The bytes of a
      // pixel are blue, green, red, and are reassembled into the order that pixelAt returns.
      const std::uint8_t* p = bgr.data() + (kHeight - 1 - y) * stride + x * 3;
      const std::uint32_t rgb = std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
      ASSERT_EQ(rgb, pixelAt(frame, x, y)) << "GetDC and LockRect differ at " << x << "," << y;
      seen.insert(rgb);
    }
  // The sets must be equal, so a missing face fails just as a stray colour does. Each face has one
  // colour at all its corners, so interpolation adds no shades.
  const std::set<std::uint32_t> expected = {kBackground & 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF};
  EXPECT_EQ(seen, expected) << "the +x, -y and +z faces over the background; see " << output;
  // The cube must lie clear of the frame's corners, which a wrong projection scale could break.
  for (const auto& [x, y] :
       {std::pair{0, 0}, {kWidth - 1, 0}, {0, kHeight - 1}, {kWidth - 1, kHeight - 1}})
    EXPECT_EQ(pixelAt(frame, x, y), kBackground & 0xFFFFFF);
}

using D3d9Lighting = D3d9Test;

// No material is set: the diffuse colour comes from the white vertices, which is the default
// source, so a pixel's brightness is the N·L term itself. Lighting is left at its default, on.
TEST_F(D3d9Lighting, DirectionalLightShadesByNormal) {
  ASSERT_EQ(createDevice(64, 32), S_OK);
  ASSERT_EQ(device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), S_OK);
  ASSERT_EQ(device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE), S_OK);
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1, 1, 1, 1};
  // This is the way the light travels, so shading uses its opposite, (-1, 1, 2). It is
  // deliberately not of unit length: the expected shades hold only if the device normalizes it.
  light.Direction = {1, -1, -2};
  ASSERT_EQ(device->SetLight(0, &light), S_OK);
  ASSERT_EQ(device->LightEnable(0, TRUE), S_OK);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1, 0), S_OK);
  // Left triangle faces the light more than the right one.
  const Vec n1 = normalize({-1, 1, 2});
  const Vec n2 = normalize({0, 0, 1});
  const LitVertex left[] = {{-1, -1, 0.5f, n1.x, n1.y, n1.z, 0xFFFFFFFF},
                            {-0.05f, -1, 0.5f, n1.x, n1.y, n1.z, 0xFFFFFFFF},
                            {-1, 1, 0.5f, n1.x, n1.y, n1.z, 0xFFFFFFFF}};
  const LitVertex right[] = {{0.05f, -1, 0.5f, n2.x, n2.y, n2.z, 0xFFFFFFFF},
                             {1, -1, 0.5f, n2.x, n2.y, n2.z, 0xFFFFFFFF},
                             {0.05f, 1, 0.5f, n2.x, n2.y, n2.z, 0xFFFFFFFF}};
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, left, sizeof(LitVertex)), S_OK);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, right, sizeof(LitVertex)), S_OK);
  const auto frame = lockedFrame();
  // White light on white vertices gives equal channels, so reading blue alone is enough.
  const int leftShade = pixelAt(frame, 4, 28) & 0xFF;
  const int rightShade = pixelAt(frame, 36, 28) & 0xFF;
  // N·L: 1 for the left normal, 2/sqrt(6) ≈ 0.816 for the right one.
  EXPECT_GT(leftShade, 245);
  // 2 / sqrt(6) * 255 is about 208.2, and the tolerance leaves room for rounding.
  EXPECT_NEAR(rightShade, 208, 6);
  EXPECT_EQ(device->SetLight(8, &light), D3DERR_INVALIDCALL);
}

// A draw whose material colours come from the material keeps them after a draw that took its
// colours from the vertices, whichever colours the two took from where.
TEST_F(D3d9Lighting, MaterialColoursHoldAfterVertexColouredDraws) {
  // Each row draws twice with different colour sources and checks the second triangle alone. The
  // light meets the surface head on, so N·L is 1 and the pixel is plain diffuse plus ambient: blue
  // plus green gives 0x00FFFF, and the vertices' red plus green gives 0xFFFF00.
  const struct {
    const char* name;
    DWORD firstDiffuse, firstAmbient; // the first draw's sources
    DWORD diffuse, ambient;           // the second draw's sources
    std::uint32_t expected;           // the second triangle's pixel
  } rows[] = {
      // Lit diffuse blue, ambient green from the material.
      {"both from vertices, then both from the material", D3DMCS_COLOR1, D3DMCS_COLOR1,
       D3DMCS_MATERIAL, D3DMCS_MATERIAL, 0x00FFFF},
      {"diffuse from vertices, then from the material", D3DMCS_COLOR1, D3DMCS_MATERIAL,
       D3DMCS_MATERIAL, D3DMCS_MATERIAL, 0x00FFFF},
      // The vertices' red as diffuse, the material's green as ambient.
      {"both from vertices, then only the diffuse", D3DMCS_COLOR1, D3DMCS_COLOR1, D3DMCS_COLOR1,
       D3DMCS_MATERIAL, 0xFFFF00},
  };
  ASSERT_EQ(createDevice(64, 32), S_OK);
  ASSERT_EQ(device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), S_OK);
  // The global ambient light multiplies the material's ambient colour. White passes the green
  // through unchanged, while the default of 0 would remove it.
  ASSERT_EQ(device->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF), S_OK);
  ASSERT_EQ(device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE), S_OK);
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1, 1, 1, 1};
  light.Direction = {0, 0, 1};
  ASSERT_EQ(device->SetLight(0, &light), S_OK);
  ASSERT_EQ(device->LightEnable(0, TRUE), S_OK);
  // The first draw's material is black, the second's blue with green ambient.
  const D3DMATERIAL9 black{};
  D3DMATERIAL9 material{};
  material.Diffuse = {0, 0, 1, 1};
  material.Ambient = {0, 1, 0, 1};
  // Facing the light: the left triangle black, the right one red.
  const LitVertex left[] = {{-1, -1, 0.5f, 0, 0, -1, 0xFF000000},
                            {-0.05f, -1, 0.5f, 0, 0, -1, 0xFF000000},
                            {-1, 1, 0.5f, 0, 0, -1, 0xFF000000}};
  const LitVertex right[] = {{0.05f, -1, 0.5f, 0, 0, -1, 0xFFFF0000},
                             {1, -1, 0.5f, 0, 0, -1, 0xFFFF0000},
                             {0.05f, 1, 0.5f, 0, 0, -1, 0xFFFF0000}};
  // Every row sets the material and both sources again before each draw, so no row depends on the
  // one before it.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1, 0),
              S_OK);
    ASSERT_EQ(device->SetMaterial(&black), S_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, row.firstDiffuse), S_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, row.firstAmbient), S_OK);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, left, sizeof(LitVertex)), S_OK);
    ASSERT_EQ(device->SetMaterial(&material), S_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, row.diffuse), S_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, row.ambient), S_OK);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, right, sizeof(LitVertex)), S_OK);
    const auto frame = lockedFrame();
    EXPECT_EQ(pixelAt(frame, 36, 28), row.expected);
  }
}

using D3d9Stencil = D3d9Test;

// Uses the stencil buffer as a mask in two passes over one frame: a square that leaves only
// stencil values, then a green quad over the whole target that must appear inside the square
// alone.
TEST_F(D3d9Stencil, ClearSquarePassMasksTheNextDraw) {
  ASSERT_EQ(createDevice(32, 32), S_OK);
  ASSERT_EQ(device->SetRenderState(D3DRS_LIGHTING, FALSE), S_OK);
  // Depth is neither cleared nor tested in this test, so the stencil alone decides which pixels
  // are drawn.
  ASSERT_EQ(device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE), S_OK);
  ASSERT_EQ(device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE), S_OK);
  // The last argument sets the stencil to 0 everywhere, which differs from the reference value 1
  // used by both passes.
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_STENCIL, 0xFF000000, 1, 0), S_OK);
  // Pass 1: the square writes 1 into the stencil and nothing into the colours.
  ASSERT_EQ(device->SetRenderState(D3DRS_STENCILENABLE, TRUE), S_OK);
  ASSERT_EQ(device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS), S_OK);
  ASSERT_EQ(device->SetRenderState(D3DRS_STENCILREF, 1), S_OK);
  ASSERT_EQ(device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE), S_OK);
  ASSERT_EQ(device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE), S_OK);
  // The blend computes source * 0 + destination * 1, so the colour buffer keeps what it had while
  // the stencil is still written.
  ASSERT_EQ(device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO), S_OK);
  ASSERT_EQ(device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE), S_OK);
  // Listed clockwise with y up, so the fan survives the default culling, which this test leaves
  // on.
  const ColoredVertex square[] = {{-0.5f, -0.5f, 0.5f, 0xFFFFFFFF},
                                  {-0.5f, 0.5f, 0.5f, 0xFFFFFFFF},
                                  {0.5f, 0.5f, 0.5f, 0xFFFFFFFF},
                                  {0.5f, -0.5f, 0.5f, 0xFFFFFFFF}};
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, square, sizeof(ColoredVertex)), S_OK);
  // Pass 2: a full-screen quad drawn only where the stencil holds 1.
  ASSERT_EQ(device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE), S_OK);
  ASSERT_EQ(device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL), S_OK);
  // Keeps the mask intact while it is being tested. The reference value remains 1 from the first
  // pass.
  ASSERT_EQ(device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP), S_OK);
  const ColoredVertex full[] = {{-1, -1, 0.5f, 0xFF00FF00},
                                {-1, 1, 0.5f, 0xFF00FF00},
                                {1, 1, 0.5f, 0xFF00FF00},
                                {1, -1, 0.5f, 0xFF00FF00}};
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, full, sizeof(ColoredVertex)), S_OK);
  const auto frame = lockedFrame();
  // The square spans -0.5 to 0.5, about pixels 8 to 24 of 32. So (9, 9) probes just inside its
  // corner, and the black probes lie well outside, towards the top left, the right and the bottom.
  EXPECT_EQ(pixelAt(frame, 16, 16), 0x00FF00u);
  EXPECT_EQ(pixelAt(frame, 9, 9), 0x00FF00u);
  EXPECT_EQ(pixelAt(frame, 2, 2), 0u);
  EXPECT_EQ(pixelAt(frame, 29, 16), 0u);
  EXPECT_EQ(pixelAt(frame, 16, 29), 0u);
}

using D3d9States = D3d9Test;

// Runs three rounds over the same states: read the default, write and read back another value,
// then Reset and expect the default again.
TEST_F(D3d9States, DefaultsUntilSetAndAgainAfterReset) {
  ASSERT_EQ(createDevice(16, 16), S_OK);
  struct Case {
    D3DRENDERSTATETYPE state;
    DWORD initial;
    DWORD set;
  };
  // In each row the two values must differ, or neither the write nor the return to the default
  // would prove anything. Float states such as the fog end travel as the bit pattern of the float
  // in a DWORD.
  const Case cases[] = {
      {D3DRS_ZENABLE, D3DZB_TRUE, D3DZB_FALSE},
      {D3DRS_CULLMODE, D3DCULL_CCW, D3DCULL_NONE},
      {D3DRS_LIGHTING, TRUE, FALSE},
      {D3DRS_ZFUNC, D3DCMP_LESSEQUAL, D3DCMP_LESS},
      {D3DRS_SRCBLEND, D3DBLEND_ONE, D3DBLEND_SRCALPHA},
      {D3DRS_DESTBLEND, D3DBLEND_ZERO, D3DBLEND_INVSRCALPHA},
      {D3DRS_ZWRITEENABLE, TRUE, FALSE},
      {D3DRS_STENCILFUNC, D3DCMP_ALWAYS, D3DCMP_EQUAL},
      {D3DRS_STENCILMASK, 0xFFFFFFFF, 0xFF},
      {D3DRS_STENCILWRITEMASK, 0xFFFFFFFF, 0x1},
      {D3DRS_STENCILPASS, D3DSTENCILOP_KEEP, D3DSTENCILOP_REPLACE},
      {D3DRS_AMBIENT, 0, 0xFF202020},
      {D3DRS_LOCALVIEWER, TRUE, FALSE},
      {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1, D3DMCS_MATERIAL},
      {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2, D3DMCS_MATERIAL},
      {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS, D3DCMP_GREATER},
      {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF, 0x80FFFFFF},
      {D3DRS_DEPTHBIAS, 0, 0x3456BF95},
      {D3DRS_FOGEND, std::bit_cast<DWORD>(1.0f), std::bit_cast<DWORD>(5.0f)},
      {D3DRS_COLORVERTEX, TRUE, FALSE},
      {D3DRS_FILLMODE, D3DFILL_SOLID, D3DFILL_WIREFRAME},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.state));
    // Starts at a value that no row expects, so a call that reports success without writing its
    // output is noticed.
    DWORD value = 0xDEADBEEF;
    ASSERT_EQ(device->GetRenderState(c.state, &value), S_OK);
    EXPECT_EQ(value, c.initial);
    ASSERT_EQ(device->SetRenderState(c.state, c.set), S_OK);
    ASSERT_EQ(device->GetRenderState(c.state, &value), S_OK);
    EXPECT_EQ(value, c.set);
  }
  // Gives the format a value other than 0, so the check after Reset shows a real change.
  ASSERT_EQ(device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE), S_OK);
  // The translation in the last row makes the matrix unsymmetric, so storing it transposed would
  // fail the byte comparison. Its m[0][0] and m[3][0] also differ from the identity's 1 and 0
  // checked below.
  const D3DMATRIX scale{{{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {1, 2, 3, 1}}};
  for (D3DTRANSFORMSTATETYPE t :
       {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION, D3DTS_TEXTURE0, D3DTS_TEXTURE1}) {
    D3DMATRIX m{};
    ASSERT_EQ(device->GetTransform(t, &m), S_OK);
    EXPECT_EQ(m.m[0][0], 1.0f);
    EXPECT_EQ(m.m[3][0], 0.0f);
    ASSERT_EQ(device->SetTransform(t, &scale), S_OK);
    ASSERT_EQ(device->GetTransform(t, &m), S_OK);
    EXPECT_EQ(std::memcmp(&m, &scale, sizeof m), 0);
  }

  // Reset may write to the structure it is given, so it gets a copy and the fixture's parameters
  // stay as they were.
  D3DPRESENT_PARAMETERS again = parameters;
  ASSERT_EQ(device->Reset(&again), S_OK);
  for (const Case& c : cases) {
    DWORD value = 0;
    ASSERT_EQ(device->GetRenderState(c.state, &value), S_OK);
    EXPECT_EQ(value, c.initial) << static_cast<int>(c.state) << " after Reset";
  }
  DWORD fvf = 1;
  ASSERT_EQ(device->GetFVF(&fvf), S_OK);
  EXPECT_EQ(fvf, 0u);
  D3DMATRIX world{};
  ASSERT_EQ(device->GetTransform(D3DTS_WORLD, &world), S_OK);
  // The matrix set above had put 3 in this element, and the identity has 0.
  EXPECT_EQ(world.m[3][2], 0.0f);

  DWORD value = 0;
  EXPECT_EQ(device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(1000), &value),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(300), 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->GetTransform(static_cast<D3DTRANSFORMSTATETYPE>(4), &world),
            D3DERR_INVALIDCALL);
}

TEST_F(D3d9States, DepthBiasLetsCoplanarEdgesWin) {
  ASSERT_EQ(createDevice(64, 64), S_OK);
  ASSERT_EQ(device->SetRenderState(D3DRS_LIGHTING, FALSE), S_OK);
  ASSERT_EQ(device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), S_OK);
  ASSERT_EQ(device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE), S_OK);
  // The face slopes from depth 0.2 on the left to 0.8 on the right. That is 0.6 over 64 pixels, or
  // about 0.0094 per column, enough for small sampling differences between lines and triangles to
  // matter.
  const ColoredVertex face[] = {{-1, -1, 0.2f, 0xFF0000FF},
                                {1, -1, 0.8f, 0xFF0000FF},
                                {1, 1, 0.8f, 0xFF0000FF},
                                {-1, 1, 0.2f, 0xFF0000FF}};
  // Five separate lines: the four borders and a horizontal one through the middle, where y is 0.
  // Their depths follow the same slope as the face, so they lie exactly in its plane.
  const ColoredVertex edges[] = {{-1, -1, 0.2f, 0xFFFF0000}, {1, -1, 0.8f, 0xFFFF0000},
                                 {1, -1, 0.8f, 0xFFFF0000},  {1, 1, 0.8f, 0xFFFF0000},
                                 {1, 1, 0.8f, 0xFFFF0000},   {-1, 1, 0.2f, 0xFFFF0000},
                                 {-1, 1, 0.2f, 0xFFFF0000},  {-1, -1, 0.2f, 0xFFFF0000},
                                 {-1, 0, 0.2f, 0xFFFF0000},  {1, 0, 0.8f, 0xFFFF0000}};
  // The edges (drawn first) lie on the sloped face; the face pushed back by the bias must not
  // cover them.
  auto redOnProbeRow = [&](DWORD bias, float slope) {
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1, 0),
              S_OK);
    // The previous call leaves its bias set, so it is cleared before the lines are drawn. Only the
    // face may be pushed back.
    EXPECT_EQ(device->SetRenderState(D3DRS_DEPTHBIAS, 0), S_OK);
    EXPECT_EQ(device->SetRenderState(D3DRS_SLOPESCALEDEPTHBIAS, 0), S_OK);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_LINELIST, 5, edges, sizeof(ColoredVertex)), S_OK);
    EXPECT_EQ(device->SetRenderState(D3DRS_DEPTHBIAS, bias), S_OK);
    EXPECT_EQ(device->SetRenderState(D3DRS_SLOPESCALEDEPTHBIAS, std::bit_cast<DWORD>(slope)), S_OK);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, face, sizeof(ColoredVertex)), S_OK);
    const auto frame = lockedFrame();
    int red = 0;
    // The middle line falls at y = 32, on the border between the two halves of the frame, so red
    // in row 31 or row 32 counts. A column adds at most 1.
    for (int x = 1; x < 63; ++x)
      red += pixelAt(frame, x, 31) == 0xFF0000u || pixelAt(frame, x, 32) == 0xFF0000u;
    return red;
  };
  // The slope factor of 1 pushes the face back by about one column's change in depth, so a sample
  // that is off by part of a pixel cannot bring it in front. Columns 1 to 62 make the expected 62.
  EXPECT_EQ(redOnProbeRow(0x3456BF95, 1.0f), 62) << "2e-7 with slope 1: every probe shows the edge";
  // With equal depths the default comparison, less or equal, favours the face because it is drawn
  // later, so some of the red must vanish.
  EXPECT_LT(redOnProbeRow(0, 0.0f), 62) << "without bias the face wins some probes";
}

using D3d9DeviceLoss = D3d9Test;

// The black clear happens before the loss, and the white triangle after it. Reading the frame
// still has to work while the device is lost, as that is how the test sees that nothing was drawn.
TEST_F(D3d9DeviceLoss, DrawsChangeNothingWhileLost) {
  ASSERT_EQ(createDevice(16, 16), S_OK);
  ASSERT_EQ(device->SetRenderState(D3DRS_LIGHTING, FALSE), S_OK);
  ASSERT_EQ(device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE), S_OK);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1, 0), S_OK);
  lumdex::d3d9::loseDevices();
  const ColoredVertex full[] = {
      {-1, -1, 0.5f, 0xFFFFFFFF}, {-1, 1, 0.5f, 0xFFFFFFFF}, {1, 1, 0.5f, 0xFFFFFFFF}};
  EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, full, sizeof(ColoredVertex)),
            D3DERR_DEVICELOST);
  // (2, 2) lies inside the triangle, which covers the upper left half of the target, so a draw
  // that went through could be seen there.
  EXPECT_EQ(pixelAt(lockedFrame(), 2, 2), 0u);
}

} // namespace

namespace {

using lumdex::d3d9::test::D3d9Test;
using D3d9Textures = D3d9Test;

// Fills a locked texture with a pattern, row by row at the reported pitch.
void fillPattern(const D3DLOCKED_RECT& locked, UINT width, UINT height) {
  // Blue encodes the column and green the row, so a texel names its own position: (2, 1) holds
  // blue 32 and green 16. Sides up to 16 keep the values distinct, as 16 * 16 would wrap to 0 in a
  // byte.
  for (UINT y = 0; y < height; ++y) {
    // Rows start Pitch bytes apart, which may be more than width * 4. Stepping by the width would
    // shear the picture.
    auto* row = static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch;
    for (UINT x = 0; x < width; ++x) {
      row[x * 4 + 0] = static_cast<std::uint8_t>(x * 16);                   // B
      row[x * 4 + 1] = static_cast<std::uint8_t>(y * 16);                   // G
      // The left half is red and the right half is not, which makes a mirrored texture easy to
      // spot.
      row[x * 4 + 2] = static_cast<std::uint8_t>(x < width / 2 ? 0xFF : 0); // R
      row[x * 4 + 3] = 0xFF;
    }
  }
}

TEST_F(D3d9Textures, LockRectRoundTripsAtTheReportedPitchAndSurvivesReset) {
  ASSERT_EQ(createDevice(32, 32), S_OK);
  // The eight texels of a row take 32 bytes, so the pitches are 32, 44 and 38. The last is not a
  // multiple of 4, so rows cannot be assumed to start at an aligned address.
  for (unsigned extra : {0u, 12u, 6u}) {
    SCOPED_TRACE(extra);
    lumdex::d3d9::setExtraLockPitch(extra);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(
        device->CreateTexture(8, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
        S_OK);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(0, &desc), S_OK);
    EXPECT_EQ(desc.Width, 8u);
    EXPECT_EQ(desc.Height, 4u);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    // GetDevice adds a reference to the device. It is released here to keep the count balanced,
    // and the fixture's own reference keeps the device alive.
    IDirect3DDevice9* owner = nullptr;
    ASSERT_EQ(texture->GetDevice(&owner), S_OK);
    EXPECT_EQ(owner, device);
    owner->Release();

    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
    EXPECT_EQ(locked.Pitch, static_cast<INT>(8 * 4 + extra));
    fillPattern(locked, 8, 4);
    ASSERT_EQ(texture->UnlockRect(0), S_OK);

    // The texture is in the managed pool, so its contents have to outlive Reset without a new
    // upload. It is unlocked beforehand.
    D3DPRESENT_PARAMETERS again = parameters;
    ASSERT_EQ(device->Reset(&again), S_OK);
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), S_OK);
    for (UINT y = 0; y < 4; ++y) {
      const auto* row = static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch;
      // Green holds the row number, so a read at the wrong pitch drifts into another row's value
      // or into padding.
      for (UINT x = 0; x < 8; ++x)
        ASSERT_EQ(row[x * 4 + 1], y * 16) << x << "," << y << ": sheared rows";
    }
    ASSERT_EQ(texture->UnlockRect(0), S_OK);
    // A part: the pointer to the rectangle's first texel.
    const RECT part{2, 1, 4, 3};
    ASSERT_EQ(texture->LockRect(0, &locked, &part, D3DLOCK_READONLY), S_OK);
    // The rectangle starts at column 2, row 1, so pBits must already include the offset of one
    // pitch plus 8 bytes. That texel holds blue 32 and green 16.
    EXPECT_EQ(static_cast<const std::uint8_t*>(locked.pBits)[0], 2 * 16);
    EXPECT_EQ(static_cast<const std::uint8_t*>(locked.pBits)[1], 1 * 16);
    ASSERT_EQ(texture->UnlockRect(0), S_OK);
    texture->Release();
  }
}

TEST_F(D3d9Textures, TexturedQuadShowsTheUploadedTexels) {
  ASSERT_EQ(createDevice(32, 32), S_OK);
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(8, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
            S_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
  fillPattern(locked, 8, 4);
  ASSERT_EQ(texture->UnlockRect(0), S_OK);
  // The vertices are white, so with the default texture stage the texel's colour comes through
  // unchanged. The default point filter also keeps neighbouring texels from mixing, which allows
  // exact comparisons.
  ASSERT_EQ(device->SetTexture(0, texture), S_OK);
  ASSERT_EQ(device->SetRenderState(D3DRS_LIGHTING, FALSE), S_OK);
  ASSERT_EQ(device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), S_OK);
  ASSERT_EQ(device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1), S_OK);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1, 0), S_OK);
  // Texture row 0 is at v = 0, which goes to the vertices at y = 1, the top of the screen.
  const FlatTexturedVertex quad[] = {{-1, 1, 0.5f, 0xFFFFFFFF, 0, 0},
                                     {1, 1, 0.5f, 0xFFFFFFFF, 1, 0},
                                     {1, -1, 0.5f, 0xFFFFFFFF, 1, 1},
                                     {-1, -1, 0.5f, 0xFFFFFFFF, 0, 1}};
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(FlatTexturedVertex)), S_OK);
  const auto frame = lockedFrame();
  // Texel (x, y) covers 4 × 8 pixels; row 0 of the texture is at the top.
  EXPECT_EQ(pixelAt(frame, 1, 1), 0xFF0000u);
  // Pixel (30, 30) falls in texel (30 / 4, 30 / 8) = (7, 3), in the half without red: green 48,
  // blue 112. Pixel (9, 17) falls in texel (2, 2), in the red half, with 32 in both other
  // channels.
  EXPECT_EQ(pixelAt(frame, 30, 30), 0x000000u | (3 * 16) << 8 | 7 * 16);
  EXPECT_EQ(pixelAt(frame, 9, 17), 0xFF0000u | (2 * 16) << 8 | 2 * 16);
  // A bound texture is also referenced by the device, so it is unbound before the test drops its
  // own reference.
  ASSERT_EQ(device->SetTexture(0, nullptr), S_OK);
  texture->Release();
}

TEST_F(D3d9Textures, HooksAndRefusals) {
  ASSERT_EQ(createDevice(16, 16), S_OK);
  IDirect3DTexture9* texture = nullptr;
  // The limit has to show up in two places: in the reported capabilities and in CreateTexture,
  // which refuses a width of 128.
  lumdex::d3d9::setMaxTextureSize(64);
  D3DCAPS9 caps{};
  ASSERT_EQ(device->GetDeviceCaps(&caps), S_OK);
  EXPECT_EQ(caps.MaxTextureWidth, 64u);
  EXPECT_EQ(caps.MaxTextureHeight, 64u);
  EXPECT_EQ(
      device->CreateTexture(128, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
      D3DERR_INVALIDCALL);
  lumdex::d3d9::failNextCreateTexture();
  EXPECT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
            D3DERR_OUTOFVIDEOMEMORY);
  // The pointer must still be null after both failed calls, so a caller cannot mistake a failure
  // for a usable texture.
  EXPECT_EQ(texture, nullptr);
  ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
            S_OK)
      << "the hook fails one call";
  D3DLOCKED_RECT locked{};
  // The hook uses itself up on the first call. The second lock succeeds, and the third fails for
  // another reason: the level is already locked.
  lumdex::d3d9::failNextLockRect();
  EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
  EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL) << "locked twice";
  EXPECT_EQ(texture->UnlockRect(0), S_OK);
  EXPECT_EQ(texture->UnlockRect(0), D3DERR_INVALIDCALL);
  // The right edge of 9 is one past the 8 texels of a row, while the other edges fit.
  const RECT outside{4, 4, 9, 6};
  EXPECT_EQ(texture->LockRect(0, &locked, &outside, 0), D3DERR_INVALIDCALL);
  texture->Release();

  // Each case departs from the accepted combination (one level, no usage, A8R8G8B8, managed pool)
  // in one argument, so each refusal has a single cause. The 8 by 8 size is well below the limit
  // still set at 64.
  struct Case {
    UINT levels;
    DWORD usage;
    D3DFORMAT format;
    D3DPOOL pool;
  };
  for (const Case& c :
       {Case{2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED},
        Case{1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED},
        Case{1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED}, Case{1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT}})
    EXPECT_EQ(device->CreateTexture(8, 8, c.levels, c.usage, c.format, c.pool, &texture, nullptr),
              D3DERR_INVALIDCALL);
  lumdex::d3d9::resetTestHooks();
  ASSERT_EQ(device->GetDeviceCaps(&caps), S_OK);
  EXPECT_GT(caps.MaxTextureWidth, 64u);
}

// Checks the defaults first, then draws one quad under each address mode, with u running past the
// texture's edge so that the modes give different colours.
TEST_F(D3d9Textures, SamplerAddressModesAndDefaults) {
  ASSERT_EQ(createDevice(64, 8), S_OK);
  for (DWORD sampler : {0u, 1u}) {
    DWORD value = 0;
    ASSERT_EQ(device->GetSamplerState(sampler, D3DSAMP_ADDRESSU, &value), S_OK);
    EXPECT_EQ(value, D3DTADDRESS_WRAP);
    ASSERT_EQ(device->GetSamplerState(sampler, D3DSAMP_MINFILTER, &value), S_OK);
    EXPECT_EQ(value, D3DTEXF_POINT);
    ASSERT_EQ(device->GetSamplerState(sampler, D3DSAMP_BORDERCOLOR, &value), S_OK);
    EXPECT_EQ(value, 0u);
  }
  DWORD value = 0;
  EXPECT_EQ(device->GetSamplerState(2, D3DSAMP_ADDRESSU, &value), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->SetSamplerState(0, static_cast<D3DSAMPLERSTATETYPE>(3), 1), D3DERR_INVALIDCALL);

  // Two texels, red then green, across u from 0 to 2.
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(2, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
            S_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
  // The bytes go blue, green, red, alpha, which makes the first texel red and the second green.
  // There is one row, so the pitch plays no part in the copy.
  const std::uint8_t texels[8] = {0, 0, 0xFF, 0xFF, 0, 0xFF, 0, 0xFF};
  std::memcpy(locked.pBits, texels, sizeof texels);
  ASSERT_EQ(texture->UnlockRect(0), S_OK);
  ASSERT_EQ(device->SetTexture(0, texture), S_OK);
  ASSERT_EQ(device->SetRenderState(D3DRS_LIGHTING, FALSE), S_OK);
  ASSERT_EQ(device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), S_OK);
  ASSERT_EQ(device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1), S_OK);
  // With u from 0 to 2 over 64 pixels, u is the column divided by 32: column 40 gives 1.25 and
  // column 56 gives 1.75.
  const FlatTexturedVertex quad[] = {{-1, 1, 0.5f, 0xFFFFFFFF, 0, 0},
                                     {1, 1, 0.5f, 0xFFFFFFFF, 2, 0},
                                     {1, -1, 0.5f, 0xFFFFFFFF, 2, 1},
                                     {-1, -1, 0.5f, 0xFFFFFFFF, 0, 1}};
  struct Case {
    D3DTEXTUREADDRESS mode;
    std::uint32_t at40; // u = 1.25
    std::uint32_t at56; // u = 1.75
  };
  // At u = 1.25, wrapping gives 0.25, the red texel; mirroring gives 0.75, the green one; clamping
  // stays on the last texel, green; and the border mode yields the border colour, blue. At 1.75,
  // wrapping and mirroring swap their results.
  for (const Case& c :
       {Case{D3DTADDRESS_WRAP, 0xFF0000, 0x00FF00}, Case{D3DTADDRESS_MIRROR, 0x00FF00, 0xFF0000},
        Case{D3DTADDRESS_CLAMP, 0x00FF00, 0x00FF00},
        Case{D3DTADDRESS_BORDER, 0x0000FF, 0x0000FF}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    ASSERT_EQ(device->SetSamplerState(0, D3DSAMP_ADDRESSU, c.mode), S_OK);
    ASSERT_EQ(device->SetSamplerState(0, D3DSAMP_BORDERCOLOR, 0xFF0000FF), S_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1, 0),
              S_OK);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(FlatTexturedVertex)),
              S_OK);
    const auto frame = lockedFrame();
    // Here u is 0.125, inside the texture, so the address mode must make no difference.
    EXPECT_EQ(pixelAt(frame, 4, 4), 0xFF0000u);
    EXPECT_EQ(pixelAt(frame, 40, 4), c.at40);
    EXPECT_EQ(pixelAt(frame, 56, 4), c.at56);
  }
  D3DPRESENT_PARAMETERS again = parameters;
  ASSERT_EQ(device->Reset(&again), S_OK);
  ASSERT_EQ(device->GetSamplerState(0, D3DSAMP_ADDRESSU, &value), S_OK);
  // The last case left the sampler in border mode, so reading wrap shows that Reset changed it
  // back.
  EXPECT_EQ(value, D3DTADDRESS_WRAP) << "Reset restores the defaults";
  texture->Release();
}

} // namespace
