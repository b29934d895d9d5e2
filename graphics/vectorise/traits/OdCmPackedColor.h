#pragma once
// The packed colour and transparency words that drawables hand to the vectoriser and that the
// drawing database stores: the colour word (method byte in bits 24-31 and its value below), the
// colour-index palette, and the transparency word (method byte on top, alpha in the low byte).

#include "runtime/OdTypes.h"

// One entry of the colour-index palette.
struct OdCmRgb {
  OdUInt8 red;
  OdUInt8 green;
  OdUInt8 blue;
};

// The 256 entries of the colour-index palette: 0 black, 1-9 the named colours and greys, 10-249
// 24 hues of ten brightness steps, 250-255 greys.
const OdCmRgb* odcmAciPalette();

class OdCmPackedColor {
public:
  // The method byte. The enumerators carry a k prefix so that no platform macro (None) can clash.
  enum ColorMethod : OdUInt8 {
    kByLayer = 0xC0,
    kByBlock = 0xC1,
    kByColor = 0xC2,
    kByACI = 0xC3,
    kByPen = 0xC4,
    kForeground = 0xC5,
    kLayerOff = 0xC6,
    kLayerFrozen = 0xC7,
    kNone = 0xC8
  };

  constexpr OdCmPackedColor() noexcept = default;
  constexpr explicit OdCmPackedColor(OdUInt32 word) noexcept : m_value(word) {}

  constexpr OdUInt32 color() const noexcept { return m_value; }
  constexpr ColorMethod colorMethod() const noexcept { return methodOf(m_value); }
  // 256 by layer, the nearest palette index by colour, the stored index for 0xC3 and 0xC7, 7 for
  // 0xC4 and 0xC5, 257 none, else 0.
  OdUInt16 colorIndex() const;
  void setColorMethod(ColorMethod method) { setColorMethod(m_value, method); }
  void setColor(OdUInt32 word) { setColor(m_value, word); }
  // OdError 5 above 257; the word is then unchanged.
  void setColorIndex(OdUInt16 index) { m_value = wordOfColorIndex(index); }
  void setRGB(OdUInt8 red, OdUInt8 green, OdUInt8 blue) { setRGB(m_value, red, green, blue); }
  constexpr bool operator==(const OdCmPackedColor& other) const noexcept = default;

  static constexpr ColorMethod methodOf(OdUInt32 word) noexcept {
    return static_cast<ColorMethod>(word >> 24);
  }

  // Operations on a bare word. Each leaves the word unchanged when it throws.
  //
  // 0xC0, 0xC1, 0xC2, 0xC8: the method alone; 0xC3, 0xC4, 0xC7: the method over the old low 16
  // bits; 0xC5: index colour 7 (0xC3000007); anything else, 0xC6 included: OdError 5.
  static void setColorMethod(OdUInt32& word, ColorMethod method);
  // The whole word: its method as setColorMethod, then 0xC2 takes the 24-bit colour, 0xC3 and
  // 0xC7 become the colour of their 16-bit index (0 by block, 256 by layer, 257 none), 0xC4
  // takes the low 16 bits. OdError 5 for a refused method or an index above 257.
  static void setColor(OdUInt32& word, OdUInt32 newWord);
  // The same setter under its other name.
  static void setFromWord(OdUInt32& word, OdUInt32 newWord) { setColor(word, newWord); }
  static void setRGB(OdUInt32& word, OdUInt8 red, OdUInt8 green, OdUInt8 blue);
  // The index 1..255 of the palette entry nearest to the colour by squared distance; the lowest
  // index wins a tie.
  static OdUInt8 nearestColorIndex(OdUInt8 red, OdUInt8 green, OdUInt8 blue);
  // The word of an index: 0 by block, 256 by layer, 257 none, else 0xC3 with the index.
  // OdError 5 above 257.
  static OdUInt32 wordOfColorIndex(OdUInt16 index);

private:
  OdUInt32 m_value = 0;
};

// The 32-bit transparency word.
class OdCmPackedTransparency {
public:
  constexpr OdCmPackedTransparency() noexcept = default;
  // The method in the top byte, the alpha in the low byte.
  enum Method : OdUInt8 { kByLayer = 0, kByBlock = 1, kByAlpha = 2 };

  constexpr explicit OdCmPackedTransparency(OdUInt32 value) noexcept : m_value(value) {}
  constexpr OdUInt32 value() const noexcept { return m_value; }
  void setValue(OdUInt32 value) noexcept { m_value = value; }
  constexpr OdUInt8 method() const noexcept { return OdUInt8(m_value >> 24); }
  constexpr OdUInt8 alpha() const noexcept { return OdUInt8(m_value & 0xFF); }
  // The method with alpha 0.
  void setMethod(Method method) noexcept { m_value = OdUInt32(method) << 24; }
  // By alpha with the opacity fraction times 255, truncated; fractions outside 0..1 clamp.
  void setAlphaFraction(double fraction) noexcept {
    const double scaled = fraction * 255.0;
    const OdUInt32 alpha = scaled <= 0.0 ? 0u : scaled >= 255.0 ? 255u : OdUInt32(scaled);
    m_value = (OdUInt32(kByAlpha) << 24) | alpha;
  }
  constexpr bool operator==(const OdCmPackedTransparency& other) const noexcept = default;

private:
  OdUInt32 m_value = 0;
};
