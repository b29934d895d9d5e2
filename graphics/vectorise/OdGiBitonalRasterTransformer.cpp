/*
 * Shows a two-colour image in other colours by answering palette queries from its own 8-byte
 * table, without touching the pixels. Both setters fill that table and the transparent index; they
 * differ in how they decide which index is the background. Until one of them has run, both entries
 * are zero and no index is transparent.
 */
#include "graphics/vectorise/OdGiBitonalRasterTransformer.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

#include <cstring>

OdSmartPtr<OdGiBitonalRasterTransformer> OdGiBitonalRasterTransformer::createObject() {
  return OdRxObjectImpl<OdGiBitonalRasterTransformer>::createObject();
}

void OdGiBitonalRasterTransformer::setEntry(int index, OdUInt32 rgb) {
  // The word 0x00112233 is stored as the bytes 11 22 33 00 (hexadecimal); color() reverses this.
  m_palette[index * 4] = OdUInt8(rgb >> 16);    // blue
  m_palette[index * 4 + 1] = OdUInt8(rgb >> 8); // green
  m_palette[index * 4 + 2] = OdUInt8(rgb);      // red
  m_palette[index * 4 + 3] = 0;
}

void OdGiBitonalRasterTransformer::setWrappedImage(const OdGiRasterImage* image,
                                                   OdUInt32 foreground, OdUInt32 background,
                                                   bool transparent) {
  OdGiRasterImageWrapperItl::setWrappedImage(image);
  m_foreground = foreground & 0xFFFFFF;
  m_background = background & 0xFFFFFF;
  m_transparent = transparent;
  // Checked after wrapping, so when this throws the palette and transparent index keep their
  // earlier values.
  if (!image || image->numColors() != 2)
    throw OdError(eNotApplicable);
  const auto luminance = [](OdUInt32 rgb) {
    return 30 * (rgb & 0xFF) + 59 * ((rgb >> 8) & 0xFF) + 11 * ((rgb >> 16) & 0xFF);
  };
  // Red in entry 0 weighs 30 × 255 = 7650 and blue in entry 1 weighs 11 × 255 = 2805, so entry 0
  // becomes the background.
  const int backgroundEntry = luminance(image->color(0)) > luminance(image->color(1)) ? 0 : 1;
  setEntry(backgroundEntry, m_background);
  setEntry(1 - backgroundEntry, m_foreground);
  m_transparentIndex = transparent ? backgroundEntry : -1;
}

void OdGiBitonalRasterTransformer::setOriginal(const OdGiRasterImage* image, OdUInt32 foreground,
                                               OdUInt32 background, bool transparent) {
  OdGiRasterImageWrapperItl::setWrappedImage(image);
  m_foreground = foreground & 0xFFFFFF;
  m_background = background & 0xFFFFFF;
  m_transparent = transparent;
  // The image's colours are neither read nor counted here.
  setEntry(0, m_background);
  setEntry(1, m_foreground);
  m_transparentIndex = transparent ? 0 : -1;
}

OdUInt32 OdGiBitonalRasterTransformer::color(OdUInt32 index) const {
  if (index > 1)
    throw OdError(eInvalidIndex);
  const OdUInt8* entry = m_palette + index * 4;
  return OdUInt32(entry[2]) | OdUInt32(entry[1]) << 8 | OdUInt32(entry[0]) << 16;
}

void OdGiBitonalRasterTransformer::paletteData(OdUInt8* buffer) const {
  std::memcpy(buffer, m_palette, sizeof m_palette);
}

OdRxObjectPtr OdGiBitonalRasterTransformer::cloneObject() const {
  OdGiBitonalRasterTransformerPtr copy = createObject();
  // The base method is called and the fields are copied one by one, because this class's
  // setWrappedImage would choose the entries by brightness again and could swap those fixed by
  // setOriginal.
  copy->OdGiRasterImageWrapperItl::setWrappedImage(clonedWrapped().get());
  std::memcpy(copy->m_palette, m_palette, sizeof m_palette);
  copy->m_transparentIndex = m_transparentIndex;
  copy->m_foreground = m_foreground;
  copy->m_background = m_background;
  copy->m_transparent = m_transparent;
  return OdRxObjectPtr(copy.get());
}
