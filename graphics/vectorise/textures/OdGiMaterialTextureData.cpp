/*
 * Registers the texture data classes and implements the default one, which holds its own copy of
 * the pixels. Only the pixel array and the width are stored; textureData works the height out from
 * them when asked.
 */
#include "graphics/vectorise/textures/OdGiMaterialTextureData.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include <cstdint>
#include <cstring>

OD_RX_DEFINE_CLASS(OdGiMaterialTextureData, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdGiDefaultMaterialTextureDataImpl, OdGiMaterialTextureData,
                   OdGiDefaultMaterialTextureDataImpl::pseudoConstructor)
OD_RX_DEFINE_CLASS(OdGiMaterialTextureLoadPE, OdRxObject, nullptr)

OdRxObjectPtr OdGiDefaultMaterialTextureDataImpl::pseudoConstructor() {
  return OdRxObjectImpl<OdGiDefaultMaterialTextureDataImpl>::createObject();
}

void OdGiDefaultMaterialTextureDataImpl::setTextureData(const OdGiTextureDeviceInfo&,
                                                        const OdGiTextureImage& image) {
  // Counted in 64 bits: a large image must not wrap to a small array.
  const std::uint64_t count = std::uint64_t(image.width) * image.height;
  // 65536 by 65536 gives 4294967296 and is refused here; in 32 bits the product would have wrapped
  // to 0.
  if (count > 0x7FFFFFFFu)
    throw OdError(eOutOfMemory);
  if (count && !image.pixels)
    throw OdError(eInvalidInput);
  // Filled as a local, so that a throw from resize leaves the members with their former image.
  OdArray<OdUInt32> pixels;
  pixels.resize(static_cast<OdUInt32>(count));
  if (count)
    std::memcpy(pixels.asArrayPtr(), image.pixels, count * sizeof(OdUInt32));
  m_pixels = pixels;
  m_width = image.width;
}

void OdGiDefaultMaterialTextureDataImpl::textureData(OdArray<OdUInt32>& pixels, OdUInt32& width,
                                                     OdUInt32& height) const {
  pixels.clear();
  pixels.append(m_pixels);
  width = m_width;
  height = m_width ? m_pixels.length() / m_width : 0;
}
