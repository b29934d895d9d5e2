#pragma once
// Colours of the drawing database: OdCmColor with its colour and book names and its DWG and
// DXF filing, over the packed colour word (and the transparency word) of the drawing
// interfaces.

#include "graphics/vectorise/traits/OdCmColorBase.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "runtime/OdTypes.h"
#include "runtime/text/OdString.h"

class OdDbDwgFiler;
class OdDbDxfFiler;
class OdDbFiler;
class OdDbObject;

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

// The transparency word as a 32-bit value of the DWG filer.
void oddbDwgInTransparency(OdCmPackedTransparency& transparency, OdDbDwgFiler* filer);
void oddbDwgOutTransparency(const OdCmPackedTransparency& transparency, OdDbDwgFiler* filer);

// Accepts indices 0..257. Any other is reported (with audit information through printError and
// counted as found and fixed, else as a host warning) and replaced by 256.
void oddbCheckColorIndex(OdInt16& index, OdDbFiler* filer, const OdDbObject* object);
