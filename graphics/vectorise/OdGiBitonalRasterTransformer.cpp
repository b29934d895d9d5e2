#include "graphics/vectorise/OdGiBitonalRasterTransformer.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

OdSmartPtr<OdGiBitonalRasterTransformer> OdGiBitonalRasterTransformer::createObject() {
  return OdRxObjectImpl<OdGiBitonalRasterTransformer>::createObject();
}

void OdGiBitonalRasterTransformer::setOriginal(const OdGiRasterImage* image, OdUInt32 foreground,
                                               OdUInt32 background, bool transparent) {
  m_original = const_cast<OdGiRasterImage*>(image);
  m_foreground = foreground & 0xFFFFFF;
  m_background = background & 0xFFFFFF;
  m_transparent = transparent;
}

OdUInt32 OdGiBitonalRasterTransformer::pixelWidth() const {
  return m_original.isNull() ? 0 : m_original->pixelWidth();
}

OdUInt32 OdGiBitonalRasterTransformer::pixelHeight() const {
  return m_original.isNull() ? 0 : m_original->pixelHeight();
}

OdUInt32 OdGiBitonalRasterTransformer::scanLinesAlignment() const {
  return m_original.isNull() ? 4 : m_original->scanLinesAlignment();
}

OdUInt32 OdGiBitonalRasterTransformer::color(OdUInt32 index) const {
  if (index > 1)
    throw OdError(eInvalidIndex);
  return 0xFF000000u | (index == 0 ? m_background : m_foreground);
}

void OdGiBitonalRasterTransformer::paletteData(OdUInt8* buffer) const {
  for (const OdUInt32 rgb : {m_background, m_foreground}) {
    *buffer++ = OdUInt8(rgb >> 16); // blue
    *buffer++ = OdUInt8(rgb >> 8);  // green
    *buffer++ = OdUInt8(rgb);       // red
    *buffer++ = 0;
  }
}

void OdGiBitonalRasterTransformer::scanLines(OdUInt8* buffer, OdUInt32 first,
                                             OdUInt32 count) const {
  if (!m_original.isNull())
    m_original->scanLines(buffer, first, count);
}

const OdUInt8* OdGiBitonalRasterTransformer::scanLines() const {
  return m_original.isNull() ? nullptr : m_original->scanLines();
}
