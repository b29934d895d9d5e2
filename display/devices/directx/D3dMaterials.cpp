/*
 * Turns material traits and raster images into Direct3D 9 state and textures.
 * d3dCreateMaterialItem caches the converted material on its item and loads the diffuse map;
 * D3dMaterialRecord::play later sends that cached entry to the device. D3dInitTextureRecord and
 * D3dUninitTextureRecord bracket geometry that has an image projected onto it. The records share
 * stage 0 through the play context: textureOnStage0 tells whether a texture or the stipple has it,
 * and the stipple is re-evaluated when that changes. A texture that belongs to another device is
 * replaced by a shared copy while playing.
 */
#include "display/devices/directx/D3dMaterials.h"

#include "display/devices/directx/D3dMaterialViewRedirect.h"
#include "display/devices/directx/D3dRenderStateCache.h"
#include "display/devices/directx/D3dTextureCache.h"
#include "graphics/vectorise/OdGiRasterImage.h"
#include "graphics/vectorise/textures/OdGiMaterialTextureEntry.h"
#include "graphics/vectorise/textures/OdGiMaterialTextureManager.h"
#include "graphics/vectorise/traits/OdGiMaterialTraits.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

OdRxObjectPtr newMaterialCacheEntry() {
  return OdRxObjectImpl<ExD3dMaterialCacheEntry>::createObject();
}

// A material colour as red, green and blue bytes: its own, that of its colour index, or black.
void colorBytes(const OdCmPackedColor& color, double rgb[3]) {
  const OdUInt8 method = color.colorMethod();
  rgb[0] = rgb[1] = rgb[2] = 0.0;
  if (method == OdCmPackedColor::kByColor) {
    // The packed value is 0xRRGGBB: 0xFF8000 gives 255, 128, 0.
    rgb[0] = (color.color() >> 16) & 0xFF;
    rgb[1] = (color.color() >> 8) & 0xFF;
    rgb[2] = color.color() & 0xFF;
  } else if (method == OdCmPackedColor::kByACI || method == OdCmPackedColor::kLayerFrozen) {
    // The mask keeps the palette index within 0 to 255.
    const OdCmRgb& entry = odcmAciPalette()[color.colorIndex() & 0xFF];
    rgb[0] = entry.red;
    rgb[1] = entry.green;
    rgb[2] = entry.blue;
  }
}

D3DCOLORVALUE colorValue(const OdGiMaterialColor& color) {
  double rgb[3];
  colorBytes(color.m_color, rgb);
  // The factor scales each channel without a clamp: byte 128 at factor 0.5 gives about 0.251.
  // Alpha stays 1, as opacity is played through the stipple.
  const double factor = color.m_factor;
  return {float(rgb[0] / 255.0 * factor), float(rgb[1] / 255.0 * factor),
          float(rgb[2] / 255.0 * factor), 1.0f};
}

DWORD addressMode(OdInt32 tiling) {
  switch (tiling) {
  case 2:
    return D3DTADDRESS_BORDER;
  case 3:
    return D3DTADDRESS_CLAMP;
  case 4:
    return D3DTADDRESS_MIRROR;
  default:
    return D3DTADDRESS_WRAP;
  }
}

// Stage 0 without a material or image texture; the stipple goes back to stage 0.
void dropStage0Texture(D3dPlayContext& context) {
  context.imageTextureActive = false;
  context.materialTexture = nullptr;
  // Without the flag, stage 0 may hold the stipple, so neither stage is touched. With it, the
  // stipple sits on stage 1, and both are cleared before it is placed again.
  if (context.textureOnStage0) {
    context.textureOnStage0 = false;
    context.setTexture(0, nullptr);
    context.setTexture(1, nullptr);
    context.setStippleState(D3dPlayContext::kStippleReevaluate);
  }
}

// Stage 0 carries a material or image texture; the stipple moves to stage 1.
void takeStage0Texture(D3dPlayContext& context) {
  // Going from one texture to another leaves the stipple where it is, on stage 1.
  if (context.textureOnStage0)
    return;
  context.textureOnStage0 = true;
  context.setStippleState(D3dPlayContext::kStippleReevaluate);
}

} // namespace

OD_RX_DEFINE_CLASS(ExD3dMaterialCacheEntry, OdRxObject, &newMaterialCacheEntry)
OD_RX_DEFINE_CLASS(ExGiD3dMaterialTextureData, OdGiMaterialTextureData,
                   &ExGiD3dMaterialTextureData::pseudoConstructor)

// --- Material textures --------------------------------------------------------------------------

OdRxObjectPtr ExGiD3dMaterialTextureData::pseudoConstructor() {
  return OdRxObjectImpl<ExGiD3dMaterialTextureData>::createObject();
}

ExGiD3dMaterialTextureData::~ExGiD3dMaterialTextureData() {
  releaseShares();
  releaseTexture();
}

void ExGiD3dMaterialTextureData::releaseTexture() {
  // Shared copies are looked up by this texture's address, which a later texture could get again,
  // so they are left before the texture is released.
  releaseShares();
  if (m_texture)
    m_texture->Release();
  m_texture = nullptr;
}

// Rounds up to a power of two within the limit: 300 gives 512 under a limit of 2048, and 5000
// gives 2048 under a limit of 3000. Sides 0 and 1 give 1.
OdUInt32 d3dPowerOfTwoTextureSide(OdUInt32 side, OdUInt32 largest) {
  if (side < 2)
    return 1;
  // Never beyond the limit, also when the limit is not a power of two.
  OdUInt32 result = 1;
  // The product is taken in 64 bits because doubling 2^31 in 32 bits would wrap to 0 and the loop
  // would not end.
  while (result < side && std::uint64_t(result) * 2 <= largest)
    result *= 2;
  return result;
}

OdUInt32 d3dImageTextureSide(OdUInt32 side, OdUInt32 largest) {
  // The outer maximum comes last, so the side is at least 1 even for an empty image or a limit of
  // 0.
  return std::max<OdUInt32>(1, std::min(side, largest));
}

// Maps the first index to the first and the last to the last, rounding down between them: 5 source
// pixels on a side of 4 are read at 0, 1, 2 and 4. `source` must be at least 1, since source − 1
// would wrap at 0.
OdUInt32 d3dNearestIndex(OdUInt32 index, OdUInt32 source, OdUInt32 side) {
  if (side <= 1)
    return 0;
  // The 64-bit product cannot overflow for large images.
  return OdUInt32(std::uint64_t(index) * (source - 1) / (side - 1));
}

void d3dSampleNearest(const OdUInt32* pixels, OdUInt32 width, OdUInt32 height, OdUInt32 rowWords,
                      DWORD* texels, OdUInt32 textureWidth, OdUInt32 textureHeight) {
  for (OdUInt32 i = 0; i < textureHeight; ++i) {
    // `rowWords` counts 32-bit words, not bytes, and may exceed `width` when rows are padded.
    const OdUInt32* source =
        pixels + std::size_t(d3dNearestIndex(i, height, textureHeight)) * rowWords;
    for (OdUInt32 j = 0; j < textureWidth; ++j)
      texels[std::size_t(i) * textureWidth + j] = source[d3dNearestIndex(j, width, textureWidth)];
  }
}

void ExGiD3dMaterialTextureData::setTextureData(const OdGiTextureDeviceInfo& info,
                                                const OdGiTextureImage& image) {
  // The old texture goes before any check, so each early return below leaves the object without a
  // texture rather than with a stale one.
  releaseTexture();
  // Device data of another type gives null here and so no texture; d3dCreateMaterialItem supplies
  // the expected type with the manager that knows the device.
  const auto* deviceData = dynamic_cast<const ExD3dTextureDeviceData*>(info.m_object.get());
  IDirect3DDevice9* device =
      deviceData && deviceData->lostStateManager ? deviceData->lostStateManager->device() : nullptr;
  if (!device || !image.pixels || image.width == 0 || image.height == 0)
    return;
  D3DCAPS9 caps{};
  if (FAILED(device->GetDeviceCaps(&caps)))
    return;
  // A 300 by 200 image becomes 512 by 256 where the device allows it, stretched over the whole
  // texture so that coordinates from 0 to 1 still span the image.
  const OdUInt32 width = d3dPowerOfTwoTextureSide(image.width, caps.MaxTextureWidth);
  const OdUInt32 height = d3dPowerOfTwoTextureSide(image.height, caps.MaxTextureHeight);
  std::vector<DWORD> texels(std::size_t(width) * height);
  // A single copy is enough because both sides are packed, with `width` words to a row.
  if (width == image.width && height == image.height)
    std::memcpy(texels.data(), image.pixels, texels.size() * sizeof(DWORD));
  else
    d3dSampleNearest(image.pixels, image.width, image.height, image.width, texels.data(), width,
                     height);
  // Rows at the locked pitch; no texture when Direct3D cannot make or lock one.
  m_texture = d3dMakeTexture(device, width, height, texels.data());
}

void ExGiD3dMaterialTextureData::textureData(OdArray<OdUInt32>& pixels, OdUInt32& width,
                                             OdUInt32& height) const {
  pixels.clear();
  // The sizes stay 0 on each failure and are set only after the copy, so a caller can test them.
  // They are the texture's sizes, which may differ from those of the image it was made from.
  width = height = 0;
  D3DSURFACE_DESC desc{};
  if (!m_texture || FAILED(m_texture->GetLevelDesc(0, &desc)))
    return;
  D3DLOCKED_RECT locked{};
  if (FAILED(m_texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)) || !locked.pBits)
    return;
  pixels.resize(desc.Width * desc.Height);
  const auto* row = static_cast<const std::uint8_t*>(locked.pBits);
  // The locked pitch may be wider than the texels of a row, so the source moves by pitch while the
  // output stays packed.
  for (UINT y = 0; y < desc.Height; ++y, row += locked.Pitch)
    std::memcpy(pixels.asArrayPtr() + std::size_t(y) * desc.Width, row,
                std::size_t(desc.Width) * 4);
  m_texture->UnlockRect(0);
  width = desc.Width;
  height = desc.Height;
}

IDirect3DTexture9*
ExGiD3dMaterialTextureData::textureForDevice(IDirect3DDevice9* device,
                                             D3dResourceSharingProvider* sharing) {
  // Tries the texture itself, then the copy already recorded for the device, then a new copy. The
  // result carries no extra reference, so the caller must not release it.
  if (!m_texture || !device)
    return nullptr;
  IDirect3DDevice9* owner = nullptr;
  if (SUCCEEDED(m_texture->GetDevice(&owner)) && owner) {
    // GetDevice added a reference; it is given back at once because only the address is compared.
    owner->Release();
    if (owner == device)
      return m_texture;
  }
  if (IDirect3DTexture9* copy = sharedCopy(device))
    return copy;
  return sharing ? sharing->shareTexture(this, device, m_texture) : nullptr;
}

// --- Material items -----------------------------------------------------------------------------

OdGiMaterialItemPtr d3dCreateMaterialItem(bool withDeviceData, const OdGiMaterialTraitsData& traits,
                                          const OdGiMapper& mapper, OdGiContext* context,
                                          D3dMaterialViewRedirect* materialView) {
  OdGiMaterialItemPtr item = OdGiMaterialItem::createObject();
  if (!withDeviceData)
    return item;
  // Without device data the item is returned bare, and D3dMaterialRecord::play then falls back to
  // the default material.
  ExD3dMaterialCacheEntryPtr entry = ExD3dMaterialCacheEntry::createObject();
  D3DMATERIAL9& material = entry->material;
  material.Diffuse = colorValue(traits.m_diffuse);
  material.Ambient = colorValue(traits.m_ambient);
  material.Specular = colorValue(traits.m_specular);
  material.Emissive = {0.0f, 0.0f, 0.0f, 1.0f};
  // The power runs against the gloss factor: 0 gives 100, 0.25 gives 75 and 1 gives 0.
  material.Power = (1.0f - float(traits.m_glossFactor)) * 100.0f;
  // A colour that is not the material's own is taken from the vertex colour when the record is
  // played.
  entry->diffuseFromMaterial = traits.m_diffuse.m_method == OdGiMaterialColor::kOwnColor;
  entry->ambientFromMaterial = traits.m_ambient.m_method == OdGiMaterialColor::kOwnColor;
  entry->specularFromMaterial = traits.m_specular.m_method == OdGiMaterialColor::kOwnColor;
  entry->opacity = traits.m_opacityPercentage;
  // Zero means no usable map: play binds a texture only for a blend above 0, and this is raised
  // only once the map has loaded.
  entry->diffuseMapBlend = 0.0;

  const OdGiMaterialMapValue& diffuseMap = traits.m_diffuseMap;
  if (diffuseMap.m_source != OdGiMaterialMapValue::kSourceNone && materialView) {
    OdSmartPtr<ExD3dTextureDeviceData> deviceData =
        OdRxObjectImpl<ExD3dTextureDeviceData>::createObject();
    // This is how setTextureData reaches the device while the map is loading.
    deviceData->lostStateManager = materialView->lostStateManager();
    OdGiTextureDeviceInfo info;
    info.m_object = deviceData;
    const OdGiMaterialTextureEntryPtr textureEntry = item->createDiffuseTexture();
    const bool loaded =
        !textureEntry.isNull() &&
        textureEntry->loadFromMap(info, ExGiD3dMaterialTextureData::classDescriptor(), context,
                                  diffuseMap, materialView->textureManager()) &&
        textureEntry->isTextureLoaded();
    if (loaded) {
      entry->diffuseMapBlend = diffuseMap.m_blendFactor;
      entry->tilingU = mapper.m_uTiling;
      entry->tilingV = mapper.m_vTiling;
    } else {
      // Takes back the texture entry created above, so that a map that failed to load leaves a
      // plainly coloured material.
      item->removeDiffuseTexture();
    }
  }
  // play casts the cached data back to this type, so nothing else may be stored there for these
  // items.
  item->setCachedData(entry.get());
  return item;
}

void d3dSetDefaultMaterial(D3dRenderStateCache& states) {
  // Diffuse stays zero without effect, since the diffuse source set below is the vertex colour.
  D3DMATERIAL9 material{};
  material.Ambient = {0.2f, 0.2f, 0.2f, 1.0f};
  material.Specular = {1.0f, 1.0f, 1.0f, 1.0f};
  material.Power = 50.0f;
  states.setMaterial(material);
  states.setRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1);
  states.setRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
  states.setRenderState(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL);
}

void D3dMaterialRecord::playDefault(D3dPlayContext& context) {
  D3dRenderStateCache* states = context.stateCache;
  // Forgetting the last material makes the next one set its state in full, even if it is the one
  // played before this default.
  context.lastMaterial.release();
  if (states) {
    d3dSetDefaultMaterial(*states);
    states->setRenderState(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL);
  }
  dropStage0Texture(context);
  context.setStippleState(D3dPlayContext::kMaterialTransparency, 0);
}

void D3dMaterialRecord::play(D3dPlayContext& context) const {
  D3dRenderStateCache* states = context.stateCache;
  if (!states)
    return;
  const OdRxObjectPtr data = item.isNull() ? OdRxObjectPtr() : item->cachedData();
  if (data.isNull()) {
    playDefault(context);
    return;
  }
  const ExD3dMaterialCacheEntryPtr entry = ExD3dMaterialCacheEntry::castChecked(data.get());
  const bool textured = item->haveDiffuseTexture();
  // Only an untextured material can be skipped. A textured one is bound again each time, because
  // D3dInitTextureRecord can take stage 0 without changing lastMaterial.
  if (context.lastMaterial.get() == entry.get() && !textured)
    return;
  context.lastMaterial = entry;

  states->setMaterial(entry->material);
  states->setRenderState(D3DRS_AMBIENTMATERIALSOURCE,
                         entry->ambientFromMaterial ? D3DMCS_MATERIAL : D3DMCS_COLOR1);
  states->setRenderState(D3DRS_DIFFUSEMATERIALSOURCE,
                         entry->diffuseFromMaterial ? D3DMCS_MATERIAL : D3DMCS_COLOR1);
  states->setRenderState(D3DRS_SPECULARMATERIALSOURCE,
                         entry->specularFromMaterial ? D3DMCS_MATERIAL : D3DMCS_COLOR1);
  states->setRenderState(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL);

  // Stays null when a step below yields nothing, and the material is then drawn with its colours
  // alone.
  IDirect3DTexture9* texture = nullptr;
  const double blend = entry->diffuseMapBlend;
  if (textured && blend > 0.0) {
    const OdGiMaterialTextureEntryPtr textureEntry = item->diffuseTexture();
    const OdGiMaterialTextureDataPtr textureData =
        textureEntry.isNull() ? OdGiMaterialTextureDataPtr() : textureEntry->textureData();
    if (!textureData.isNull()) {
      const ExGiD3dMaterialTextureDataPtr d3dData =
          ExGiD3dMaterialTextureData::castChecked(textureData.get());
      // Without a view there is no sharing provider, so a texture of another device is usable only
      // if its copy is already recorded.
      texture = d3dData->textureForDevice(
          context.d3dDevice,
          context.materialView ? context.materialView->resourceSharing() : nullptr);
    }
  }
  if (texture) {
    context.setTexture(0, texture);
    context.materialTexture = texture;
    context.imageTextureActive = false;
    takeStage0Texture(context);
    // A full blend shows the texture alone; a smaller one mixes it with the diffuse colour.
    if (blend >= 1.0) {
      states->setTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    } else {
      // The stage reads the factor's alpha: a blend of 0.5 gives 127, so the result is 127/255
      // texture and 128/255 diffuse.
      const DWORD factor = DWORD(blend * 255.0) & 0xFFu;
      states->setRenderState(D3DRS_TEXTUREFACTOR,
                             factor << 24 | factor << 16 | factor << 8 | factor);
      states->setTextureStageState(0, D3DTSS_COLOROP, D3DTOP_BLENDFACTORALPHA);
    }
    states->setTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    states->setTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    states->setSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    states->setSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    // An image record may have left its projection and camera-space coordinates on stage 0, so the
    // transform and the coordinate source are both set back to the vertices' own.
    states->setIdentityTextureTransform(0);
    states->setTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    states->setTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    const DWORD addressU = addressMode(entry->tilingU);
    const DWORD addressV = addressMode(entry->tilingV);
    states->setSamplerState(0, D3DSAMP_ADDRESSU, addressU);
    states->setSamplerState(0, D3DSAMP_ADDRESSV, addressV);
    // The border colour matters only in border mode; 0 is transparent black.
    if (addressU == D3DTADDRESS_BORDER || addressV == D3DTADDRESS_BORDER)
      states->setSamplerState(0, D3DSAMP_BORDERCOLOR, 0);
  } else {
    dropStage0Texture(context);
  }
  // An opacity outside 0 to 1 (a damaged material) is held to it.
  const double opacity = std::clamp(entry->opacity, 0.0, 1.0);
  // The stipple takes transparency, not opacity: 0.25 gives 255 − 63 = 192, 0 gives 255 and 1
  // gives 0.
  context.setStippleState(D3dPlayContext::kMaterialTransparency,
                          opacity < 1.0 ? OdUInt32(255 - OdInt32(opacity * 255.0)) : 0u);
}

// --- Image textures -----------------------------------------------------------------------------

std::vector<DWORD> d3dImageTexels(const OdGiRasterImage& image, bool withAlpha,
                                  OdUInt32 textureWidth, OdUInt32 textureHeight) {
  const OdUInt32 width = image.pixelWidth();
  const OdUInt32 height = image.pixelHeight();
  const OdUInt32 depth = image.colorDepth();
  const OdUInt32 lineSize = image.scanLineSize();
  std::vector<DWORD> texels;
  // An empty result means the image cannot be read: no size, another depth, or scan lines too
  // short for the width. Ten pixels of 24 bits need 240 bits, so at least 30 bytes a line.
  if (width == 0 || height == 0 || lineSize == 0 ||
      (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32) ||
      std::uint64_t(width) * depth > std::uint64_t(lineSize) * 8)
    return texels;
  // A zero in either side selects the image's own size for both.
  if (textureWidth == 0 || textureHeight == 0) {
    textureWidth = width;
    textureHeight = height;
  }
  std::vector<OdUInt8> palette(image.paletteDataSize());
  if (!palette.empty())
    image.paletteData(palette.data());
  // −1 matches no index, so nothing is keyed out without alpha. The transparent index applies only
  // to the palette depths.
  const OdInt32 transparent = withAlpha ? image.transparentColor() : -1;
  auto texelAt = [&](const OdUInt8* line, OdUInt32 x) -> DWORD {
    switch (depth) {
    case 1:
    case 4:
    case 8: {
      // Pixels are packed from the high bits down. At depth 4, x = 3 starts at bit 12, so byte 1
      // is shifted by 8 − 4 − 4 = 0 and its low four bits are the index.
      const OdUInt32 bit = x * depth;
      const OdUInt32 index = (line[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
      // An index beyond the palette becomes a transparent texel instead of reading past the end.
      if (std::size_t(index) * 4 + 3 >= palette.size() || OdInt32(index) == transparent)
        return 0;
      const OdUInt8* entry = palette.data() + std::size_t(index) * 4; // blue, green, red
      return 0xFF000000u | DWORD(entry[2]) << 16 | DWORD(entry[1]) << 8 | entry[0];
    }
    case 16: {
      // Five bits per channel, low byte first, with the top bit ignored. Each channel is stretched
      // to a byte: 31 gives 255 and 16 gives 131.
      const DWORD value = line[x * 2] | DWORD(line[x * 2 + 1]) << 8;
      return 0xFF000000u | ((value >> 10) & 0x1F) * 255 / 31 << 16 |
             ((value >> 5) & 0x1F) * 255 / 31 << 8 | (value & 0x1F) * 255 / 31;
    }
    case 24: {
      const OdUInt8* p = line + x * 3;
      return 0xFF000000u | DWORD(p[2]) << 16 | DWORD(p[1]) << 8 | p[0];
    }
    default: {
      const OdUInt8* p = line + x * 4;
      // The fourth byte counts as alpha only when asked for; otherwise the texel is opaque.
      return DWORD(withAlpha ? p[3] : 0xFF) << 24 | DWORD(p[2]) << 16 | DWORD(p[1]) << 8 | p[0];
    }
    }
  };
  // Only the scan lines the texture samples are read, one at a time.
  const OdUInt8* direct = image.scanLinesData();
  std::vector<OdUInt8> line(direct ? 0 : lineSize);
  texels.resize(std::size_t(textureWidth) * textureHeight);
  for (OdUInt32 i = 0; i < textureHeight; ++i) {
    const OdUInt32 row = d3dNearestIndex(i, height, textureHeight);
    // Direct access expects rows lineSize bytes apart. Otherwise `bits` points to the buffer that
    // the next call fills, so it must be read before the following row.
    const OdUInt8* bits = direct ? direct + std::size_t(row) * lineSize : line.data();
    if (!direct)
      image.scanLines(line.data(), row, 1);
    DWORD* out = texels.data() + std::size_t(i) * textureWidth;
    for (OdUInt32 j = 0; j < textureWidth; ++j)
      out[j] = texelAt(bits, d3dNearestIndex(j, width, textureWidth));
  }
  return texels;
}

// Takes over one reference to the texture without adding its own; the destructor gives it back.
// Registering with the manager lets detach warn the record when the device's objects go away.
D3dInitTextureRecord::D3dInitTextureRecord(IDirect3DTexture9* texture, const OdGeMatrix3d& matrix,
                                           OdUInt8 flags, D3dTextureCache* cache,
                                           D3dLostStateManager* manager, OdMutex* lock)
    : texture(texture), matrix(matrix), flags(flags), cache(cache), lostStateManager(manager),
      lock(lock) {
  if (!lostStateManager)
    return;
  // The lock covers the change to the manager's entry list.
  if (lock)
    lock->lock();
  lostStateManager->addEntry(this);
  if (lock)
    lock->unlock();
}

D3dInitTextureRecord::~D3dInitTextureRecord() {
  // One lock spans both the cache release and the removal from the manager.
  if (lock)
    lock->lock();
  if (cache)
    cache->releaseTexture(texture); // gives our reference back
  else if (texture)
    texture->Release();
  texture = nullptr;
  if (lostStateManager)
    lostStateManager->removeEntry(this);
  if (lock)
    lock->unlock();
  releaseShares();
}

void D3dInitTextureRecord::detach(D3dLostStateManager&) {
  // After this the destructor touches neither cache nor manager, takes no lock and releases the
  // texture directly.
  cache = nullptr;
  lostStateManager = nullptr;
  lock = nullptr;
}

void D3dInitTextureRecord::play(D3dPlayContext& context) const {
  D3dRenderStateCache* states = context.stateCache;
  if (!states || !texture || !context.d3dDevice)
    return;
  IDirect3DTexture9* bound = texture;
  IDirect3DDevice9* owner = nullptr;
  if (SUCCEEDED(texture->GetDevice(&owner)) && owner) {
    owner->Release();
    if (owner != context.d3dDevice) {
      // Recording a share changes this record's own map, although playing is const.
      auto* self = const_cast<D3dInitTextureRecord*>(this);
      bound = self->sharedCopy(context.d3dDevice);
      if (!bound && context.materialView && context.materialView->resourceSharing())
        bound =
            context.materialView->resourceSharing()->shareTexture(self, context.d3dDevice, texture);
      // With no copy for this device nothing is bound, and stage 0 stays as it was.
      if (!bound)
        return;
    }
  }
  context.setTexture(0, bound);
  states->setTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  states->setTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  states->setTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  // Point sampling keeps texel colours unmixed for bitonal images and wherever nearest sampling is
  // asked for.
  const DWORD filter = (flags & (kBitonal | kNearest)) ? D3DTEXF_POINT : D3DTEXF_LINEAR;
  states->setSamplerState(0, D3DSAMP_MAGFILTER, filter);
  states->setSamplerState(0, D3DSAMP_MINFILTER, filter);
  states->setSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  states->setSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  states->setTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  if (flags & kTransparent) {
    states->setRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    states->setRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    // The test is strictly greater: bitonal images keep alpha 128 and above, others drop only
    // alpha 0.
    states->setRenderState(D3DRS_ALPHAREF, (flags & kBitonal) ? 127 : 0);
  } else {
    // An earlier transparent image may have left the test on.
    states->setRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  }
  // Camera space back to the model, then to texels.
  OdGeMatrix3d transform = matrix;
  if (context.materialView) {
    // The rightmost factor applies first: camera to world, world to model, then the record's
    // matrix to texture coordinates.
    context.materialView->applyModelTransformInverse(transform);
    transform = transform * context.materialView->eyeTransformInverse();
  }
  D3DMATRIX value{};
  // Transposed, because Direct3D multiplies row vectors: the translation at (0, 3) lands in
  // m[3][0].
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column)
      value.m[row][column] = float(transform(column, row));
  context.d3dDevice->SetTransform(D3DTS_TEXTURE0, &value);
  // The transform went straight to the device, past the state cache, so the cache has to be told.
  states->textureTransformChanged(0);
  states->setTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  // Coordinates come from each vertex's camera-space position, so the geometry needs none of its
  // own.
  states->setTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
  context.imageTextureActive = true;
  takeStage0Texture(context);
}

void D3dUninitTextureRecord::play(D3dPlayContext& context) const {
  // Unlike dropStage0Texture, this clears stage 0 even when the flag is not set.
  context.setTexture(0, nullptr);
  context.setRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  // Returns stage 0 to the vertices' coordinates. The filters, address modes and transform stay as
  // they are; D3dMaterialRecord::play sets its own.
  if (context.stateCache)
    context.stateCache->setTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  context.imageTextureActive = false;
  if (context.textureOnStage0) {
    // The stipple can move from stage 1 back to stage 0.
    context.textureOnStage0 = false;
    context.setTexture(1, nullptr);
    context.setStippleState(D3dPlayContext::kStippleReevaluate);
  }
}
