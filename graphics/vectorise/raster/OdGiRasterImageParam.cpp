/*
 * Holds the image description whose fields a caller fills in and a conversion reads back as its
 * target layout. The palette is a borrowed block of bytes: its entry count and colours are worked
 * out on request from the pixel format, so size, data and format have to agree. Asking for scan
 * lines throws, since there are no pixels behind the description.
 */
#include "graphics/vectorise/raster/OdGiRasterImageParam.h"

#include "graphics/vectorise/raster/OdRasterConvertPE.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/objects/RxRootClasses.h"

#include <cstring>

OD_RX_DEFINE_SLOT_CLASS(OdGiRasterImageParam, OdGiRasterImage, odrxGiRasterImageParamClass)
OD_RX_DEFINE_SLOT_CLASS(OdRasterConvertPE, OdRxObject, odrxRasterConvertPEClass)

OdSmartPtr<OdGiRasterImageDesc> OdGiRasterImageDesc::createObject() {
  return OdRxObjectImpl<OdGiRasterImageDesc>::createObject();
}

OdSmartPtr<OdGiRasterImageDesc> OdGiRasterImageDesc::createObject(OdUInt32 width, OdUInt32 height,
                                                                  OdInt32 units,
                                                                  double xPelsPerUnit,
                                                                  double yPelsPerUnit) {
  OdSmartPtr<OdGiRasterImageDesc> desc = createObject();
  desc->m_width = width;
  desc->m_height = height;
  desc->m_units = units;
  desc->m_xPelsPerUnit = xPelsPerUnit;
  desc->m_yPelsPerUnit = yPelsPerUnit;
  return desc;
}

OdInt32 OdGiRasterImageDesc::defaultResolution(double& xPerUnit, double& yPerUnit) const {
  xPerUnit = m_xPelsPerUnit;
  yPerUnit = m_yPelsPerUnit;
  return m_units;
}

OdUInt32 OdGiRasterImageDesc::numColors() const {
  const OdUInt32 bits = m_pixelFormat.bitsPerPixel;
  // The product is taken in 64 bits so a large palette size cannot wrap. 768 bytes at 24 bits per
  // pixel give 256 entries.
  return bits == 0 ? 0 : OdUInt32(OdUInt64(m_paletteSize) * 8 / bits);
}

OdUInt32 OdGiRasterImageDesc::color(OdUInt32 index) const {
  const OdUInt32 bits = m_pixelFormat.bitsPerPixel;
  // Entries are packed at the pixel format's width: at 24 bits, index 2 starts at byte 6.
  const OdUInt64 offset = OdUInt64(index) * bits / 8;
  if (!m_palette || index >= numColors() || offset >= m_paletteSize)
    throw OdError(eInvalidIndex);
  // The little-endian word at the entry, read no further than the palette's end.
  OdUInt32 word = 0;
  // The last entry of a 768-byte, 24-bit palette starts at 765, so 3 bytes are left and a full
  // word would overrun.
  const OdUInt64 available = std::min<OdUInt64>(4, m_paletteSize - offset);
  for (OdUInt64 i = 0; i < available; ++i)
    word |= OdUInt32(m_palette[offset + i]) << (8 * i);
  const auto channel = [word](OdUInt8 shift, OdUInt8 count) -> OdUInt32 {
    if (count == 0 || shift >= 32)
      return 0;
    // A channel wider than 8 bits keeps its low 8, so it cannot spill into its neighbour in the
    // result.
    return (word >> shift) & (count >= 8 ? 0xFFu : (1u << count) - 1);
  };
  const OdGiPixelFormat& f = m_pixelFormat;
  return channel(f.redOffset, f.numRedBits) | (channel(f.greenOffset, f.numGreenBits) << 8) |
         (channel(f.blueOffset, f.numBlueBits) << 16) |
         (channel(f.alphaOffset, f.numAlphaBits) << 24);
}

void OdGiRasterImageDesc::paletteData(OdUInt8* buffer) const {
  if (m_palette && m_paletteSize)
    std::memcpy(buffer, m_palette, m_paletteSize);
}

void OdGiRasterImageDesc::scanLines(OdUInt8*, OdUInt32, OdUInt32) const {
  throw OdError(eNotApplicable);
}

OdRxObjectPtr OdGiRasterImageDesc::cloneObject() const {
  OdSmartPtr<OdGiRasterImageDesc> copy = createObject();
  *copy.get() = *this;
  return OdRxObjectPtr(copy.get());
}
