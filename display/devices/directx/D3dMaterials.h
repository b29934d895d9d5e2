#pragma once
// Materials of the Direct3D geometry: the device data of a material item, the Direct3D texture
// of a material's diffuse map, and the display-list record that makes an item current.

#include "display/devices/directx/D3dDisplayList.h"
#include "display/devices/directx/D3dLostStateManager.h"
#include "graphics/system/vectorizer/OdGsBaseMaterialVectorizer.h"
#include "graphics/vectorise/textures/OdGiMaterialItem.h"
#include "graphics/vectorise/textures/OdGiMaterialTextureData.h"
#include "runtime/system/OdMutex.h"

#include <vector>

class D3dTextureCache;
class D3dTextureLocks;
class OdGiRasterImage;
struct OdGiMapper;
struct OdGiMaterialTraitsData;
class OdGiContext;
class D3dMaterialViewRedirect;

// What the device keeps of a material: the Direct3D material, which colours it gives instead of
// the vertices, its opacity, and how its diffuse texture is laid on.
class ExD3dMaterialCacheEntry : public OdRxObject {
  OD_RX_DECLARE_CLASS(ExD3dMaterialCacheEntry);

public:
  D3DMATERIAL9 material{};
  bool diffuseFromMaterial = false;
  bool ambientFromMaterial = false;
  bool specularFromMaterial = false;
  double opacity = 1.0;
  // 0 when the material has no usable texture.
  double diffuseMapBlend = 0.0;
  OdInt32 tilingU = 1;
  OdInt32 tilingV = 1;
};
using ExD3dMaterialCacheEntryPtr = OdSmartPtr<ExD3dMaterialCacheEntry>;

// The device object of texture loads: the textures are made on its manager's device.
class ExD3dTextureDeviceData : public OdRxObject {
public:
  D3dLostStateManager* lostStateManager = nullptr;
};

// The pixels of a material texture as a managed Direct3D texture, rounded up to powers of two.
// Never registered with a lost-state manager: managed textures survive a reset.
class ExGiD3dMaterialTextureData : public OdGiMaterialTextureData,
                                   public D3dLostStateManager::D3dLostStateEntry,
                                   public D3dResourceSharingProvider::D3dResourceShareRef {
  OD_RX_DECLARE_CLASS(ExGiD3dMaterialTextureData);

public:
  ~ExGiD3dMaterialTextureData() override;

  // Makes the texture on the device of the ExD3dTextureDeviceData in `info` (nothing without
  // one). Each power-of-two side at least the image's, up to the device's limit; sampled to the
  // nearest pixel when the sizes differ. Without a texture when Direct3D cannot make or lock one.
  void setTextureData(const OdGiTextureDeviceInfo& info, const OdGiTextureImage& image) override;
  // The texels of the texture, row by row.
  void textureData(OdArray<OdUInt32>& pixels, OdUInt32& width, OdUInt32& height) const override;
  bool haveData() const override { return m_texture != nullptr; }
  void restore(D3dLostStateManager&) override {}

  // The texture on `device`: its own, or a copy made through the device's sharing provider.
  // Not counted for the caller; null when there is none.
  IDirect3DTexture9* textureForDevice(IDirect3DDevice9* device,
                                      D3dResourceSharingProvider* sharing);
  IDirect3DTexture9* texture() const { return m_texture; }

  static OdRxObjectPtr pseudoConstructor();

private:
  void releaseTexture();

  IDirect3DTexture9* m_texture = nullptr;
};
using ExGiD3dMaterialTextureDataPtr = OdSmartPtr<ExGiD3dMaterialTextureData>;

// The side of a material or background texture for an image side: 1 below 2 pixels, else the
// power of two that reaches it, at most `largest`.
OdUInt32 d3dPowerOfTwoTextureSide(OdUInt32 side, OdUInt32 largest);
// The side of an image texture: the image's, at most `largest` (no power-of-two rounding).
OdUInt32 d3dImageTextureSide(OdUInt32 side, OdUInt32 largest);
// The source index of a texel by nearest neighbour: trunc(index × (source − 1) / (side − 1)), 0
// for a side of 1.
OdUInt32 d3dNearestIndex(OdUInt32 index, OdUInt32 source, OdUInt32 side);
// Nearest-pixel sampling of a width × height image (rows of `rowWords` words) into tw × th texels.
void d3dSampleNearest(const OdUInt32* pixels, OdUInt32 width, OdUInt32 height, OdUInt32 rowWords,
                      DWORD* texels, OdUInt32 textureWidth, OdUInt32 textureHeight);

// The device's form of a material: the Direct3D material from the traits' colours, factors,
// glossiness and opacity, and its diffuse map loaded as a texture of the device. Without
// `withDeviceData` the bare item.
OdGiMaterialItemPtr d3dCreateMaterialItem(bool withDeviceData, const OdGiMaterialTraitsData& traits,
                                          const OdGiMapper& mapper, OdGiContext* context,
                                          D3dMaterialViewRedirect* materialView);

// The default material (ambient 0.2, specular 1, power 50) with ambient and diffuse from the
// vertex colour and specular from the material.
void d3dSetDefaultMaterial(D3dRenderStateCache& states);

// Makes a material item current; without one (or without device data) the default material.
class D3dMaterialRecord final : public D3dRecord {
public:
  explicit D3dMaterialRecord(OdGiMaterialItem* item) : item(item) {}
  void play(D3dPlayContext& context) const override;
  // The default material: no texture and no material transparency.
  static void playDefault(D3dPlayContext& context);

  OdGiMaterialItemPtr item;
};

// The texels of an image as A8R8G8B8 words, scan line 0 first: palette images through their
// palette, 16, 24 and 32-bit pixels by their bytes. With `withAlpha` the transparent index is
// clear and 32-bit pixels keep their alpha; without, every texel is opaque. A texture size other
// than the image's (0: the image's) samples the nearest pixels, reading only the scan lines it
// needs. Empty for an image without pixels or of another depth.
std::vector<DWORD> d3dImageTexels(const OdGiRasterImage& image, bool withAlpha = true,
                                  OdUInt32 textureWidth = 0, OdUInt32 textureHeight = 0);

// Starts drawing with an image as the texture of stage 0, its coordinates taken from the camera
// space position through the record's matrix (model space to texels of the image). The record
// holds a reference to the texture, which it gives back to the device's texture cache when it
// goes.
class D3dInitTextureRecord final : public D3dRecord,
                                   public D3dLostStateManager::D3dLostStateEntry,
                                   public D3dResourceSharingProvider::D3dResourceShareRef {
public:
  enum Flags : OdUInt8 { kTransparent = 1, kBitonal = 2, kNearest = 4 };

  // Takes the texture's reference; registers itself with the manager (when given) under the
  // lock (when given).
  D3dInitTextureRecord(IDirect3DTexture9* texture, const OdGeMatrix3d& matrix, OdUInt8 flags,
                       D3dTextureCache* cache, D3dLostStateManager* manager, OdMutex* lock);
  ~D3dInitTextureRecord() override;
  void play(D3dPlayContext& context) const override;
  void restore(D3dLostStateManager&) override {}
  // The device is going: its cache and manager with it.
  void detach(D3dLostStateManager& manager) override;

  IDirect3DTexture9* texture;
  OdGeMatrix3d matrix;
  OdUInt8 flags;
  D3dTextureCache* cache;
  D3dLostStateManager* lostStateManager;
  OdMutex* lock;
};

// Ends drawing with an image texture.
class D3dUninitTextureRecord final : public D3dRecord {
public:
  void play(D3dPlayContext& context) const override;
};

// Textured triangles recorded before their object's extents were known: the run of the textured
// array whose coordinates the mapper fills once they are.
class ExGsDelayedMappingEntry : public OdGsBaseMaterialVectorizer::DelayCacheEntry {
public:
  ExGsDelayedMappingEntry(OdInt32 first, ExGiDirectXMetafile* metafile)
      : first(first), metafile(metafile) {}

  OdInt32 first;
  OdInt32 count = 0;
  ExGiDirectXMetafilePtr metafile;
};
