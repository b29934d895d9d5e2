#pragma once
// The textures of a Direct3D view's background images: each image converted to 32-bit BGRA over
// the device's background colour and resized, nearest neighbour, to a power-of-two texture the
// device can hold; kept per background and image.

#include "graphics/vectorise/OdGiRasterImage.h"
#include "platform/d3d9/WinD3d9.h"

// One texture of a view's background.
struct D3dBackgroundTexture {
  // The kind of an entry without background, image or texture.
  static constexpr OdInt32 kEmpty = 9;

  D3dBackgroundTexture() = default;
  D3dBackgroundTexture(OdRxObjectPtr background, OdGiRasterImagePtr image, OdInt32 kind,
                       IDirect3DTexture9* texture);
  ~D3dBackgroundTexture();
  D3dBackgroundTexture(D3dBackgroundTexture&& other) noexcept;
  D3dBackgroundTexture& operator=(D3dBackgroundTexture&& other) noexcept;
  D3dBackgroundTexture(const D3dBackgroundTexture&) = delete;
  D3dBackgroundTexture& operator=(const D3dBackgroundTexture&) = delete;

  // Makes the entry empty: stage 0 of the texture's device is unbound and the texture released.
  void release();
  // The background kinds that carry images.
  static bool isImageKind(OdInt32 kind) { return (kind >= 5 && kind <= 8) || kind == 11; }

  OdRxObjectPtr background;
  OdGiRasterImagePtr image;
  OdInt32 kind = kEmpty;
  // Counted; null when the texture could not be made.
  IDirect3DTexture9* texture = nullptr;
};

// A texture of the image (counted) on the device, converted with brightness and contrast 50, fade
// 0 and `backgroundColor` (0x00BBGGRR). Its sides follow d3dPowerOfTwoTextureSide with the
// device's largest texture; when they differ from the image's the texels are taken by nearest
// neighbour. Null, with nothing written, when the image has no pixels or cannot be converted, or
// the texture cannot be created or locked.
IDirect3DTexture9* d3dTextureFromImage(IDirect3DDevice9* device, const OdGiRasterImage& image,
                                       OdUInt32 backgroundColor);
