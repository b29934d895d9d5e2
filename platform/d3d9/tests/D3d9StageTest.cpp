#include "platform/d3d9/tests/D3d9TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

using lumdex::d3d9::test::D3d9Test;

struct FlatTexturedVertex {
  float x, y, z;
  D3DCOLOR color;
  float u, v;
};

// A texture of `width` × `height` texels given as 0xAARRGGBB, row by row.
IDirect3DTexture9* makeTexture(IDirect3DDevice9* device, UINT width, UINT height,
                               std::initializer_list<D3DCOLOR> texels) {
  IDirect3DTexture9* texture = nullptr;
  if (device->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture,
                            nullptr) != S_OK)
    return nullptr;
  D3DLOCKED_RECT locked{};
  if (texture->LockRect(0, &locked, nullptr, 0) != S_OK) {
    texture->Release();
    return nullptr;
  }
  const D3DCOLOR* texel = texels.begin();
  for (UINT y = 0; y < height; ++y)
    for (UINT x = 0; x < width; ++x, ++texel)
      std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, texel, 4);
  texture->UnlockRect(0);
  return texture;
}

// Whether two 0xRRGGBB colours agree within `tolerance` per channel.
bool near(std::uint32_t a, std::uint32_t b, int tolerance = 2) {
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) >
        tolerance)
      return false;
  return true;
}

class D3d9Stages : public D3d9Test {
protected:
  // A device whose frame shows the whole of a screen-filling quad, unlit, not culled.
  void SetUp() override {
    D3d9Test::SetUp();
    ASSERT_EQ(createDevice(64, 64), S_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_LIGHTING, FALSE), S_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), S_OK);
    ASSERT_EQ(device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1), S_OK);
  }

  // Clears to black and draws the quad from (x0, 1) to (x0 + 2, −1), texture coordinates
  // 0 to 1 across it.
  std::vector<std::uint8_t> drawQuad(D3DCOLOR diffuse, float x0 = -1) {
    const FlatTexturedVertex quad[] = {{x0, 1, 0.5f, diffuse, 0, 0},
                                       {x0 + 2, 1, 0.5f, diffuse, 1, 0},
                                       {x0 + 2, -1, 0.5f, diffuse, 1, 1},
                                       {x0, -1, 0.5f, diffuse, 0, 1}};
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1, 0),
              S_OK);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(FlatTexturedVertex)),
              S_OK);
    return lockedFrame();
  }

  void setStage(DWORD stage, DWORD colorOp, DWORD arg1, DWORD arg2) {
    ASSERT_EQ(device->SetTextureStageState(stage, D3DTSS_COLOROP, colorOp), S_OK);
    ASSERT_EQ(device->SetTextureStageState(stage, D3DTSS_COLORARG1, arg1), S_OK);
    ASSERT_EQ(device->SetTextureStageState(stage, D3DTSS_COLORARG2, arg2), S_OK);
  }
};

TEST_F(D3d9Stages, DefaultsUntilSetAndAgainAfterReset) {
  struct Case {
    DWORD stage;
    D3DTEXTURESTAGESTATETYPE state;
    DWORD initial;
    DWORD set;
  };
  const Case cases[] = {
      {0, D3DTSS_COLOROP, D3DTOP_MODULATE, D3DTOP_SELECTARG1},
      {1, D3DTSS_COLOROP, D3DTOP_DISABLE, D3DTOP_MODULATE},
      {0, D3DTSS_COLORARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE},
      {1, D3DTSS_COLORARG2, D3DTA_CURRENT, D3DTA_TFACTOR},
      {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1, D3DTOP_DISABLE},
      {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE, D3DTOP_SELECTARG1},
      {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE},
      {0, D3DTSS_ALPHAARG2, D3DTA_CURRENT, D3DTA_TEXTURE},
      {0, D3DTSS_TEXCOORDINDEX, 0, D3DTSS_TCI_CAMERASPACEPOSITION},
      {1, D3DTSS_TEXCOORDINDEX, 1, 0},
      {1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE, D3DTTFF_COUNT4 | D3DTTFF_PROJECTED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stage << ":" << static_cast<int>(c.state));
    DWORD value = 0xDEADBEEF;
    ASSERT_EQ(device->GetTextureStageState(c.stage, c.state, &value), S_OK);
    EXPECT_EQ(value, c.initial);
    ASSERT_EQ(device->SetTextureStageState(c.stage, c.state, c.set), S_OK);
    ASSERT_EQ(device->GetTextureStageState(c.stage, c.state, &value), S_OK);
    EXPECT_EQ(value, c.set);
  }
  D3DPRESENT_PARAMETERS again = parameters;
  ASSERT_EQ(device->Reset(&again), S_OK);
  for (const Case& c : cases) {
    DWORD value = 0;
    ASSERT_EQ(device->GetTextureStageState(c.stage, c.state, &value), S_OK);
    EXPECT_EQ(value, c.initial) << c.stage << ":" << static_cast<int>(c.state) << " after Reset";
  }

  // Values the stand-in does not draw are refused rather than drawn wrongly; the state keeps
  // its value.
  const Case refused[] = {
      {0, D3DTSS_COLOROP, 0, 7},                          // D3DTOP_ADD
      {0, D3DTSS_COLORARG1, 0, D3DTA_TEXTURE | 0x10},     // complemented
      {0, D3DTSS_TEXCOORDINDEX, 0, 0x10000},              // camera-space normals
      {0, D3DTSS_TEXTURETRANSFORMFLAGS, 0, 5},            // no such count
      {2, D3DTSS_COLOROP, 0, D3DTOP_MODULATE},            // no third stage
      {0, static_cast<D3DTEXTURESTAGESTATETYPE>(7), 0, 0} // bump mapping
  };
  for (const Case& c : refused)
    EXPECT_EQ(device->SetTextureStageState(c.stage, c.state, c.set), D3DERR_INVALIDCALL)
        << c.stage << ":" << static_cast<int>(c.state) << " = " << c.set;
  DWORD value = 0;
  ASSERT_EQ(device->GetTextureStageState(0, D3DTSS_COLOROP, &value), S_OK);
  EXPECT_EQ(value, D3DTOP_MODULATE);
  EXPECT_EQ(device->GetTextureStageState(2, D3DTSS_COLOROP, &value), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->GetTextureStageState(0, D3DTSS_COLOROP, nullptr), D3DERR_INVALIDCALL);
}

TEST_F(D3d9Stages, ColourOperationsCombineTextureDiffuseAndFactor) {
  // Texel R 0x80 G 0x40 B 0xC0; diffuse R 0x00 G 0xFF B 0x80.
  IDirect3DTexture9* texture = makeTexture(device, 1, 1, {0xFF8040C0});
  ASSERT_NE(texture, nullptr);
  ASSERT_EQ(device->SetTexture(0, texture), S_OK);
  constexpr D3DCOLOR kDiffuse = 0xFF00FF80;
  struct Case {
    const char* name;
    DWORD op;
    DWORD arg1;
    DWORD arg2;
    D3DCOLOR factor;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {"modulate texture by diffuse", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, 0xFFFFFFFF,
       0x004060},
      {"texture alone", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xFFFFFFFF, 0x8040C0},
      {"diffuse alone", D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xFFFFFFFF, 0x00FF80},
      {"factor alone", D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_DIFFUSE, 0xFF123456, 0x123456},
      {"texture by factor", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR, 0xFF808080, 0x402060},
      // A blend b = 0.25 as the material code sets it: trunc(b × 255) in every channel.
      {"blend by factor alpha", D3DTOP_BLENDFACTORALPHA, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0x3F3F3F3F,
       0x20D090},
      {"stage off", D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xFFFFFFFF, 0x00FF80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setStage(0, c.op, c.arg1, c.arg2);
    ASSERT_EQ(device->SetRenderState(D3DRS_TEXTUREFACTOR, c.factor), S_OK);
    const auto frame = drawQuad(kDiffuse);
    const std::uint32_t got = pixelAt(frame, 32, 32);
    EXPECT_TRUE(near(got, c.expected)) << std::hex << got << " for " << c.expected;
  }

  // Without a texture the stage passes the diffuse colour, whatever its operation.
  setStage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
  ASSERT_EQ(device->SetTexture(0, nullptr), S_OK);
  EXPECT_TRUE(near(pixelAt(drawQuad(kDiffuse), 32, 32), 0x00FF80));
  texture->Release();
}

TEST_F(D3d9Stages, SecondStageStipplesThroughItsAlphaTest) {
  // Stage 0 shows an opaque blue texture; stage 1 modulates it with a 2 × 1 texture whose left
  // texel is transparent, and the alpha test drops what it makes transparent.
  IDirect3DTexture9* solid = makeTexture(device, 1, 1, {0xFF0000FF});
  IDirect3DTexture9* stipple = makeTexture(device, 2, 1, {0x00FFFFFF, 0xFF808080});
  ASSERT_NE(solid, nullptr);
  ASSERT_NE(stipple, nullptr);
  ASSERT_EQ(device->SetTexture(0, solid), S_OK);
  ASSERT_EQ(device->SetTexture(1, stipple), S_OK);
  setStage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
  setStage(1, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT);
  ASSERT_EQ(device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1), S_OK);
  ASSERT_EQ(device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE), S_OK);
  ASSERT_EQ(device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0), S_OK);
  ASSERT_EQ(device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE), S_OK);
  ASSERT_EQ(device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER), S_OK);
  ASSERT_EQ(device->SetRenderState(D3DRS_ALPHAREF, 127), S_OK);

  auto frame = drawQuad(0xFFFFFFFF);
  EXPECT_EQ(pixelAt(frame, 16, 32), 0x000000u) << "the transparent stipple texel is dropped";
  EXPECT_TRUE(near(pixelAt(frame, 48, 32), 0x000080)) << std::hex << pixelAt(frame, 48, 32);

  // Stage 1 off: stage 0's texture alone, and stage 0's alpha (opaque) passes the test.
  ASSERT_EQ(device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE), S_OK);
  frame = drawQuad(0xFFFFFFFF);
  EXPECT_EQ(pixelAt(frame, 16, 32), 0x0000FFu);
  EXPECT_EQ(pixelAt(frame, 48, 32), 0x0000FFu);

  ASSERT_EQ(device->SetTexture(0, nullptr), S_OK);
  ASSERT_EQ(device->SetTexture(1, nullptr), S_OK);
  solid->Release();
  stipple->Release();
}

TEST_F(D3d9Stages, CameraSpaceCoordinatesThroughTheTextureTransform) {
  // Four texels: red, green (top), blue, white (bottom).
  IDirect3DTexture9* texture =
      makeTexture(device, 2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
  ASSERT_NE(texture, nullptr);
  ASSERT_EQ(device->SetTexture(0, texture), S_OK);
  setStage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
  ASSERT_EQ(device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP), S_OK);
  ASSERT_EQ(device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP), S_OK);
  ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION),
            S_OK);
  // The quad's model coordinates are 5 to the left of its camera-space ones, so coordinates
  // taken from the model would all clamp to the left texels.
  const D3DMATRIX world{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {5, 0, 0, 1}}};
  ASSERT_EQ(device->SetTransform(D3DTS_WORLD, &world), S_OK);

  // Camera space x, y in [−1, 1] → u = (x + 1) / 2, v = (1 − y) / 2; directly, and as
  // (x + 1, 1 − y) over a q of 2.
  const D3DMATRIX half{{{0.5f, 0, 0, 0}, {0, -0.5f, 0, 0}, {0, 0, 1, 0}, {0.5f, 0.5f, 0, 1}}};
  const D3DMATRIX overTwo{{{1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0}, {1, 1, 0, 2}}};
  struct Case {
    const char* name;
    DWORD flags;
    const D3DMATRIX* matrix;
    std::uint32_t topLeft;  // (x, y) = (−0.25, 0.25)
    std::uint32_t topRight; // (0.75, 0.75)
    std::uint32_t bottom;   // (−0.75, −0.75)
  };
  const Case cases[] = {
      {"two coordinates", D3DTTFF_COUNT2, &half, 0xFF0000, 0x00FF00, 0x0000FF},
      {"projected", D3DTTFF_COUNT4 | D3DTTFF_PROJECTED, &overTwo, 0xFF0000, 0x00FF00, 0x0000FF},
      // Not projected, q is ignored: u = x + 1 and v = 1 − y reach the far texels sooner.
      {"q ignored", D3DTTFF_COUNT2, &overTwo, 0xFFFFFF, 0x00FF00, 0x0000FF},
      // No transform: u = x, v = y, clamped.
      {"untransformed", D3DTTFF_DISABLE, &half, 0xFF0000, 0xFFFFFF, 0xFF0000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, c.flags), S_OK);
    ASSERT_EQ(device->SetTransform(D3DTS_TEXTURE0, c.matrix), S_OK);
    const auto frame = drawQuad(0xFFFFFFFF, -6);
    // Pixel (px, py) has x = (px + 0.5) / 32 − 1, y = 1 − (py + 0.5) / 32.
    EXPECT_EQ(pixelAt(frame, 23, 23), c.topLeft);
    EXPECT_EQ(pixelAt(frame, 55, 7), c.topRight);
    EXPECT_EQ(pixelAt(frame, 7, 55), c.bottom);
  }
  ASSERT_EQ(device->SetTexture(0, nullptr), S_OK);
  texture->Release();
}

} // namespace
