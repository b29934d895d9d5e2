#pragma once
// Colours of the drawing database: the packed 32-bit colour word (method byte in bits 24-31 and
// its value below), the colour-index palette, the abstract colour interface and OdCmColor with
// its colour and book names and its DWG and DXF filing.

#include "runtime/OdTypes.h"
#include "runtime/text/OdString.h"

class OdDbDwgFiler;
class OdDbDxfFiler;
class OdDbFiler;
class OdDbObject;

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
  // The colour index as OdCmColor::colorIndexOfValue gives it.
  OdUInt16 colorIndex() const;
  void setColorMethod(ColorMethod method) { setColorMethod(m_value, method); }
  void setColor(OdUInt32 word) { setColor(m_value, word); }
  void setColorIndex(OdUInt16 index);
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

private:
  OdUInt32 m_value = 0;
};

// The colour interface. Not an OdRxObject: a plain polymorphic class.
class OdCmColorBase {
public:
  using ColorMethod = OdCmPackedColor::ColorMethod;

  virtual ~OdCmColorBase();
  virtual ColorMethod colorMethod() const = 0;
  virtual void setColorMethod(ColorMethod method) = 0;
  virtual bool isByColor() const = 0;
  virtual bool isByLayer() const = 0;
  virtual bool isByBlock() const = 0;
  virtual bool isByACI() const = 0;
  virtual bool isForeground() const = 0;
  virtual bool isLayerFrozen() const = 0;
  virtual OdUInt32 color() const = 0;
  virtual void setColor(OdUInt32 word) = 0;
  virtual void setRGB(OdUInt8 red, OdUInt8 green, OdUInt8 blue) = 0;
  virtual void setRed(OdUInt8 red) = 0;
  virtual void setGreen(OdUInt8 green) = 0;
  virtual void setBlue(OdUInt8 blue) = 0;
  virtual OdUInt8 red() const = 0;
  virtual OdUInt8 green() const = 0;
  virtual OdUInt8 blue() const = 0;
  virtual OdUInt16 colorIndex() const = 0;
  virtual void setColorIndex(OdUInt16 index) = 0;
  virtual bool setNames(const OdString& colorName, const OdString& bookName = OdString()) = 0;
  virtual OdString colorName() const = 0;
  virtual OdString bookName() const = 0;
  virtual OdString getDisplayText() const = 0;

protected:
  OdCmColorBase() = default;
  OdCmColorBase(const OdCmColorBase&) = default;
  OdCmColorBase& operator=(const OdCmColorBase&) = default;
};

// A colour: the packed word with an optional colour name and the name of its colour book. A book
// name is only kept together with a colour name.
class OdCmColor : public OdCmColorBase {
public:
  // By layer, no names.
  OdCmColor() = default;
  // The word exactly as stored, no normalisation.
  OdCmColor(const OdCmColor& other) = default;
  // The other's word through setColor (OdError 5 for a refused word), then its names.
  explicit OdCmColor(const OdCmColorBase& other);
  // Word 0, then the method (OdError 5 for a refused one).
  explicit OdCmColor(ColorMethod method);
  ~OdCmColor() override;

  // Both normalise the source's word through setColor and throw where it throws; the names are
  // copied only when that succeeds.
  OdCmColor& operator=(const OdCmColor& other);
  OdCmColor& operator=(const OdCmColorBase& other);
  bool operator==(const OdCmColor& other) const;
  bool operator!=(const OdCmColor& other) const { return !(*this == other); }

  ColorMethod colorMethod() const override;
  void setColorMethod(ColorMethod method) override;
  bool isByColor() const override;
  bool isByLayer() const override;
  bool isByBlock() const override;
  bool isByACI() const override;
  bool isForeground() const override;
  // Never: a colour of its own is not frozen with a layer.
  bool isLayerFrozen() const override;
  OdUInt32 color() const override;
  void setColor(OdUInt32 word) override;
  void setRGB(OdUInt8 red, OdUInt8 green, OdUInt8 blue) override;
  // OdError 4 unless the colour is by colour.
  void setRed(OdUInt8 red) override;
  void setGreen(OdUInt8 green) override;
  void setBlue(OdUInt8 blue) override;
  // By colour the stored bytes, by index the palette entry, else 0.
  OdUInt8 red() const override;
  OdUInt8 green() const override;
  OdUInt8 blue() const override;
  OdUInt16 colorIndex() const override;
  // OdError 5 above 257.
  void setColorIndex(OdUInt16 index) override;
  // The colour name is always replaced. An empty colour name empties the book name too and is
  // refused (false) when a book name was given.
  bool setNames(const OdString& colorName, const OdString& bookName = OdString()) override;
  OdString colorName() const override;
  OdString bookName() const override;
  // The colour name when there is one, else the text of the method.
  OdString getDisplayText() const override;

  bool isNone() const;
  // The normalised word.
  OdCmPackedColor entityColor() const;
  // "<book>$<name>" ("UNNAMED" for no book); empty without a colour name.
  OdString bookAndNameKey() const;
  // Splits a key at its first "$"; false and nothing changed without one; else the result of
  // setNames.
  bool setNamesFromKey(const OdString& key);

  // Before version 24 a 16-bit index (checked when read), from 24 on the full colour.
  void dwgInColor(OdDbDwgFiler* filer);
  void dwgOutColor(OdDbDwgFiler* filer) const;
  // 16-bit 0, the 32-bit word, a flag byte (bit 0 colour name, bit 1 book name; 0 unless by
  // colour), then the flagged names. The reader takes the word without a check.
  void dwgInFullColor(OdDbDwgFiler* filer);
  void dwgOutFullColor(OdDbDwgFiler* filer) const;
  // Groups 62, 420 and 430 shifted by the offset; 420 and 430 only from version 24 on and only
  // for a colour by colour.
  void dxfInColor(OdDbDxfFiler* filer, int groupCodeOffset = 0);
  void dxfOutColor(OdDbDxfFiler* filer, int groupCodeOffset = 0) const;

  // The colour index of a word: 256 by layer, the nearest palette index by colour, the stored
  // index for 0xC3 and 0xC7, 7 for 0xC4 and 0xC5, 257 none, else 0.
  static OdUInt16 colorIndexOfValue(OdUInt32 word);
  // The word of an index: 0 by block, 256 by layer, 257 none, else 0xC3 with the index.
  // OdError 5 above 257.
  static OdUInt32 valueOfColorIndex(OdUInt16 index);
  static void valueOfColorIndex(OdUInt32& word, OdUInt16 index) { word = valueOfColorIndex(index); }
  // Hands a whole word to the packed word's setter.
  static void setColorMethodForward(OdUInt32& word, OdUInt32 newWord) {
    OdCmPackedColor::setColor(word, newWord);
  }

private:
  OdUInt32 m_color = 0xC0000000u;
  OdString m_colorName;
  OdString m_bookName;
};

// The 32-bit transparency word; its bits are read elsewhere.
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
  void dwgIn(OdDbDwgFiler* filer);
  void dwgOut(OdDbDwgFiler* filer) const;

private:
  OdUInt32 m_value = 0;
};

// Accepts indices 0..257. Any other is reported (with audit information through printError and
// counted as found and fixed, else as a host warning) and replaced by 256.
void oddbCheckColorIndex(OdInt16& index, OdDbFiler* filer, const OdDbObject* object);
