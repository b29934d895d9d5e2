/*
 * Builds Direct3D 9 textures from raster images and keeps such a texture together with the
 * background and image it belongs to. An image is first converted to 32-bit BGRA, then copied line
 * by line into a managed texture whose sides are fitted to the device's limits, taking the nearest
 * pixel where the sizes differ. The caller owns the texture it gets back, and null stands for a
 * failed step. The holder owns one reference, passes it on only by moving, and gives it up in
 * release(), which the destructor and move assignment both use.
 */
#include "display/devices/directx/D3dBackgroundTextures.h"

#include "display/devices/directx/D3dMaterials.h"
#include "graphics/vectorise/raster/OdGiRasterImageParam.h"
#include "runtime/objects/OdError.h"

#include <cstring>
#include <utility>
#include <vector>

// Takes over the caller's reference to the texture without adding one; release() gives it back.
D3dBackgroundTexture::D3dBackgroundTexture(OdRxObjectPtr background, OdGiRasterImagePtr image,
                                           OdInt32 kind, IDirect3DTexture9* texture)
    : background(std::move(background)), image(std::move(image)), kind(kind), texture(texture) {}

D3dBackgroundTexture::~D3dBackgroundTexture() {
  release();
}

D3dBackgroundTexture::D3dBackgroundTexture(D3dBackgroundTexture&& other) noexcept
    : background(std::move(other.background)), image(std::move(other.image)), kind(other.kind),
      texture(std::exchange(other.texture, nullptr)) {
  // With its texture already null, an empty kind makes the source's own release() return at once.
  other.kind = kEmpty;
}

D3dBackgroundTexture& D3dBackgroundTexture::operator=(D3dBackgroundTexture&& other) noexcept {
  // Moving onto itself must do nothing, since release() would drop the very texture that is to be
  // kept.
  if (this != &other) {
    release();
    background = std::move(other.background);
    image = std::move(other.image);
    kind = std::exchange(other.kind, kEmpty);
    texture = std::exchange(other.texture, nullptr);
  }
  return *this;
}

void D3dBackgroundTexture::release() {
  if (kind == kEmpty && !texture)
    return;
  kind = kEmpty;
  background.release();
  image.release();
  if (IDirect3DTexture9* held = std::exchange(texture, nullptr)) {
    IDirect3DDevice9* device = nullptr;
    if (SUCCEEDED(held->GetDevice(&device)) && device) {
      // A device keeps a reference to a bound texture, so without clearing stage 0 the texture
      // would outlive the release below.
      device->SetTexture(0, nullptr);
      // GetDevice added a reference to the device, which has to be given back.
      device->Release();
    }
    held->Release();
  }
}

namespace {

// The image as 32-bit BGRA of the same size, or null.
OdGiRasterImagePtr convertedImage(const OdGiRasterImage& image, OdUInt32 backgroundColor) {
  const OdSmartPtr<OdGiRasterImageDesc> target =
      OdGiRasterImageDesc::createObject(image.pixelWidth(), image.pixelHeight());
  target->setColorDepth(32);
  // BGRA bytes have the memory order of D3DFMT_A8R8G8B8 on little-endian machines, so pixels can
  // be copied unchanged.
  target->setPixelFormat(OdGiPixelFormat::bgra32());
  try {
    OdGiRasterImagePtr converted = image.convert(true, 50.0, 50.0, 0.0, backgroundColor, false,
                                                 false, false, target.get(), false);
    // The copy loop later reads width × 4 bytes from each line by the original size, so a smaller
    // result would be read past its end.
    if (converted.isNull() || converted->pixelWidth() != image.pixelWidth() ||
        converted->pixelHeight() != image.pixelHeight() || converted->colorDepth() != 32 ||
        converted->scanLineSize() < image.pixelWidth() * 4)
      return OdGiRasterImagePtr();
    return converted;
  } catch (const OdError&) {
    return OdGiRasterImagePtr(); // no conversion available, or the image cannot be read
  }
}

} // namespace

IDirect3DTexture9* d3dTextureFromImage(IDirect3DDevice9* device, const OdGiRasterImage& image,
                                       OdUInt32 backgroundColor) {
  const OdUInt32 width = image.pixelWidth();
  const OdUInt32 height = image.pixelHeight();
  if (!device || width == 0 || height == 0)
    return nullptr;
  const OdGiRasterImagePtr converted = convertedImage(image, backgroundColor);
  if (converted.isNull())
    return nullptr;
  D3DCAPS9 caps{};
  if (FAILED(device->GetDeviceCaps(&caps)))
    return nullptr;
  const OdUInt32 textureWidth = d3dPowerOfTwoTextureSide(width, caps.MaxTextureWidth);
  const OdUInt32 textureHeight = d3dPowerOfTwoTextureSide(height, caps.MaxTextureHeight);

  IDirect3DTexture9* texture = nullptr;
  if (FAILED(device->CreateTexture(textureWidth, textureHeight, 1, 0, D3DFMT_A8R8G8B8,
                                   D3DPOOL_MANAGED, &texture, nullptr)) ||
      !texture)
    return nullptr;
  D3DLOCKED_RECT locked{};
  if (FAILED(texture->LockRect(0, &locked, nullptr, 0)) || !locked.pBits ||
      locked.Pitch < INT(textureWidth * 4)) {
    texture->Release();
    return nullptr;
  }
  std::vector<OdUInt8> line(converted->scanLineSize());
  // The height is one past the last line, so the first row always triggers a read. After that,
  // texture rows that share a source line reuse the buffer.
  OdUInt32 lineRead = height; // none yet
  auto* bits = static_cast<OdUInt8*>(locked.pBits);
  try {
    for (OdUInt32 row = 0; row < textureHeight; ++row) {
      const OdUInt32 source = d3dNearestIndex(row, height, textureHeight);
      if (source != lineRead) {
        converted->scanLines(line.data(), source, 1);
        lineRead = source;
      }
      // Rows are Pitch bytes apart, which may be more than the texels of a row take up.
      auto* texels = reinterpret_cast<OdUInt32*>(bits + std::size_t(row) * locked.Pitch);
      if (textureWidth == width) {
        std::memcpy(texels, line.data(), std::size_t(width) * 4);
        continue;
      }
      for (OdUInt32 column = 0; column < textureWidth; ++column)
        std::memcpy(texels + column, line.data() + d3dNearestIndex(column, width, textureWidth) * 4,
                    4);
    }
  } catch (const OdError&) {
    // Reading a scan line can throw while the texture is locked; it is unlocked and released here
    // because no caller has the pointer yet.
    texture->UnlockRect(0);
    texture->Release();
    return nullptr;
  }
  texture->UnlockRect(0);
  return texture;
}
