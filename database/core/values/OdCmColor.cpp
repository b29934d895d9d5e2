#include "database/core/values/OdCmColor.h"

#include "database/core/values/OdDbFiler.h"
#include "runtime/objects/OdError.h"

#include <array>

namespace {

constexpr OdUInt32 kMethodMask = 0xFF000000u;

// Fractions (in quarters) of the fully saturated colour of hue group g (15 degrees each): within
// each 60-degree sector one channel is full, one empty and the third moves in quarter steps.
constexpr std::array<int, 3> hueQuarters(int group) {
  const int sector = group / 4;
  const int step = group % 4;
  switch (sector) {
  case 0:
    return {4, step, 0};
  case 1:
    return {4 - step, 4, 0};
  case 2:
    return {0, 4, step};
  case 3:
    return {0, 4 - step, 4};
  case 4:
    return {step, 0, 4};
  default:
    return {4, 0, 4 - step};
  }
}

constexpr OdUInt8 hueChannel(int brightness, int quarters, bool pale) {
  if (!pale)
    return static_cast<OdUInt8>(brightness * quarters / 4);
  const int base = brightness / 2;
  return static_cast<OdUInt8>(base + (brightness - base) * quarters / 4);
}

constexpr std::array<OdCmRgb, 256> buildAciPalette() {
  std::array<OdCmRgb, 256> palette{};
  constexpr OdCmRgb kFirst[10] = {{0, 0, 0},       {255, 0, 0},    {255, 255, 0}, {0, 255, 0},
                                  {0, 255, 255},   {0, 0, 255},    {255, 0, 255}, {255, 255, 255},
                                  {128, 128, 128}, {192, 192, 192}};
  for (int i = 0; i < 10; ++i)
    palette[i] = kFirst[i];
  constexpr int kBrightness[5] = {255, 204, 153, 127, 76};
  for (int i = 10; i < 250; ++i) {
    const auto quarters = hueQuarters((i - 10) / 10);
    const int brightness = kBrightness[(i % 10) / 2];
    const bool pale = (i % 2) != 0;
    palette[i] = {hueChannel(brightness, quarters[0], pale),
                  hueChannel(brightness, quarters[1], pale),
                  hueChannel(brightness, quarters[2], pale)};
  }
  constexpr OdUInt8 kGreys[6] = {51, 91, 132, 173, 214, 255};
  for (int i = 0; i < 6; ++i)
    palette[250 + i] = {kGreys[i], kGreys[i], kGreys[i]};
  return palette;
}

constexpr std::array<OdCmRgb, 256> kAciPalette = buildAciPalette();

// The word that setColorMethod makes; OdError 5 for a refused method.
OdUInt32 wordWithMethod(OdUInt32 word, OdCmPackedColor::ColorMethod method) {
  switch (method) {
  case OdCmPackedColor::kByLayer:
  case OdCmPackedColor::kByBlock:
  case OdCmPackedColor::kByColor:
  case OdCmPackedColor::kNone:
    return OdUInt32(method) << 24;
  case OdCmPackedColor::kByACI:
  case OdCmPackedColor::kByPen:
  case OdCmPackedColor::kLayerFrozen:
    return (OdUInt32(method) << 24) | (word & 0xFFFFu);
  case OdCmPackedColor::kForeground:
    return 0xC3000007u;
  case OdCmPackedColor::kLayerOff:
    break;
  }
  throw OdError(eInvalidInput);
}

const OdChar* const kIndexNames[8] = {nullptr, u"red",  u"yellow",  u"green",
                                      u"cyan", u"blue", u"magenta", u"white"};

OdString indexText(OdUInt16 index) {
  if (index >= 1 && index <= 7)
    return OdString(kIndexNames[index]);
  OdString text;
  text.format(u"%d", OdInt32(index));
  return text;
}

const OdChar kBookSeparator = u'$';
const OdChar* const kUnnamedBook = u"UNNAMED";

} // namespace

const OdCmRgb* odcmAciPalette() {
  return kAciPalette.data();
}

// ---------------------------------------------------------------------------------------------
// OdCmPackedColor

OdUInt16 OdCmPackedColor::colorIndex() const {
  return OdCmColor::colorIndexOfValue(m_value);
}

void OdCmPackedColor::setColorIndex(OdUInt16 index) {
  m_value = OdCmColor::valueOfColorIndex(index);
}

void OdCmPackedColor::setColorMethod(OdUInt32& word, ColorMethod method) {
  word = wordWithMethod(word, method);
}

void OdCmPackedColor::setColor(OdUInt32& word, OdUInt32 newWord) {
  // The new word is complete before the stored one changes, so a refused index leaves it as it
  // was.
  OdUInt32 result = wordWithMethod(word, methodOf(newWord));
  switch (methodOf(newWord)) {
  case kByColor:
    result = 0xC2000000u | (newWord & 0xFFFFFFu);
    break;
  case kByACI:
  case kLayerFrozen:
    result = OdCmColor::valueOfColorIndex(OdUInt16(newWord & 0xFFFFu));
    break;
  case kByPen:
    result = 0xC4000000u | (newWord & 0xFFFFu);
    break;
  default:
    break;
  }
  word = result;
}

void OdCmPackedColor::setRGB(OdUInt32& word, OdUInt8 red, OdUInt8 green, OdUInt8 blue) {
  word = 0xC2000000u | (OdUInt32(red) << 16) | (OdUInt32(green) << 8) | blue;
}

OdUInt8 OdCmPackedColor::nearestColorIndex(OdUInt8 red, OdUInt8 green, OdUInt8 blue) {
  // Entries 1..255 only: index 0 is no colour of its own.
  int bestIndex = 1;
  int bestDistance = -1;
  for (int i = 1; i < 256; ++i) {
    const OdCmRgb& entry = kAciPalette[i];
    const int dr = int(entry.red) - red;
    const int dg = int(entry.green) - green;
    const int db = int(entry.blue) - blue;
    const int distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      bestDistance = distance;
      bestIndex = i;
    }
  }
  return OdUInt8(bestIndex);
}

// ---------------------------------------------------------------------------------------------
// OdCmColorBase, OdCmColor

OdCmColorBase::~OdCmColorBase() = default;

OdCmColor::OdCmColor(const OdCmColorBase& other) {
  OdCmPackedColor::setColor(m_color, other.color());
  m_colorName = other.colorName();
  m_bookName = other.bookName();
}

OdCmColor::OdCmColor(ColorMethod method) : m_color(0) {
  OdCmPackedColor::setColorMethod(m_color, method);
}

OdCmColor::~OdCmColor() = default;

OdCmColor& OdCmColor::operator=(const OdCmColor& other) {
  return operator=(static_cast<const OdCmColorBase&>(other));
}

OdCmColor& OdCmColor::operator=(const OdCmColorBase& other) {
  OdCmPackedColor::setColor(m_color, other.color());
  m_colorName = other.colorName();
  m_bookName = other.bookName();
  return *this;
}

bool OdCmColor::operator==(const OdCmColor& other) const {
  return m_color == other.m_color && m_colorName == other.m_colorName &&
         m_bookName == other.m_bookName;
}

OdCmColorBase::ColorMethod OdCmColor::colorMethod() const {
  return OdCmPackedColor::methodOf(m_color);
}

void OdCmColor::setColorMethod(ColorMethod method) {
  OdCmPackedColor::setColorMethod(m_color, method);
}

bool OdCmColor::isByColor() const {
  return colorMethod() == OdCmPackedColor::kByColor;
}

bool OdCmColor::isByLayer() const {
  return colorMethod() == OdCmPackedColor::kByLayer || (isByACI() && (m_color & 0xFFFFu) == 256);
}

bool OdCmColor::isByBlock() const {
  return colorMethod() == OdCmPackedColor::kByBlock || (isByACI() && (m_color & 0xFFFFu) == 0);
}

bool OdCmColor::isByACI() const {
  return colorMethod() == OdCmPackedColor::kByACI;
}

bool OdCmColor::isForeground() const {
  return colorMethod() == OdCmPackedColor::kForeground || (isByACI() && (m_color & 0xFFFFu) == 7);
}

bool OdCmColor::isLayerFrozen() const {
  return false;
}

bool OdCmColor::isNone() const {
  return colorMethod() == OdCmPackedColor::kNone || (isByACI() && (m_color & 0xFFFFu) == 257);
}

OdUInt32 OdCmColor::color() const {
  return m_color;
}

void OdCmColor::setColor(OdUInt32 word) {
  OdCmPackedColor::setColor(m_color, word);
}

void OdCmColor::setRGB(OdUInt8 red, OdUInt8 green, OdUInt8 blue) {
  OdCmPackedColor::setRGB(m_color, red, green, blue);
}

void OdCmColor::setRed(OdUInt8 red) {
  if (!isByColor())
    throw OdError(eNotApplicable);
  m_color = (m_color & ~0x00FF0000u) | (OdUInt32(red) << 16);
}

void OdCmColor::setGreen(OdUInt8 green) {
  if (!isByColor())
    throw OdError(eNotApplicable);
  m_color = (m_color & ~0x0000FF00u) | (OdUInt32(green) << 8);
}

void OdCmColor::setBlue(OdUInt8 blue) {
  if (!isByColor())
    throw OdError(eNotApplicable);
  m_color = (m_color & ~0x000000FFu) | blue;
}

// By index: the palette entry. A raw word (read or copied) may carry an index beyond the palette;
// it has no entry and answers 0.
OdUInt8 OdCmColor::red() const {
  if (isByColor())
    return OdUInt8(m_color >> 16);
  if (isByACI() && colorIndex() < 256)
    return kAciPalette[colorIndex()].red;
  return 0;
}

OdUInt8 OdCmColor::green() const {
  if (isByColor())
    return OdUInt8(m_color >> 8);
  if (isByACI() && colorIndex() < 256)
    return kAciPalette[colorIndex()].green;
  return 0;
}

OdUInt8 OdCmColor::blue() const {
  if (isByColor())
    return OdUInt8(m_color);
  if (isByACI() && colorIndex() < 256)
    return kAciPalette[colorIndex()].blue;
  return 0;
}

OdUInt16 OdCmColor::colorIndex() const {
  return colorIndexOfValue(m_color);
}

void OdCmColor::setColorIndex(OdUInt16 index) {
  m_color = valueOfColorIndex(index);
}

bool OdCmColor::setNames(const OdString& colorName, const OdString& bookName) {
  m_colorName = colorName;
  if (!colorName.isEmpty()) {
    m_bookName = bookName;
    return true;
  }
  m_bookName.makeEmpty();
  return bookName.isEmpty();
}

OdString OdCmColor::colorName() const {
  return m_colorName;
}

OdString OdCmColor::bookName() const {
  return m_bookName;
}

OdString OdCmColor::getDisplayText() const {
  if (!m_colorName.isEmpty())
    return m_colorName;
  OdString text;
  switch (colorMethod()) {
  case OdCmPackedColor::kByLayer:
    return OdString(u"BYLAYER");
  case OdCmPackedColor::kByBlock:
    return OdString(u"BYBLOCK");
  case OdCmPackedColor::kByColor:
    text.format(u"%d,%d,%d", OdInt32(red()), OdInt32(green()), OdInt32(blue()));
    return text;
  case OdCmPackedColor::kByACI:
  case OdCmPackedColor::kForeground:
    return indexText(colorIndex());
  case OdCmPackedColor::kByPen:
  case OdCmPackedColor::kLayerFrozen:
    text.format(u"%d", OdInt32(colorIndex()));
    return text;
  case OdCmPackedColor::kNone:
    return OdString(u"None");
  case OdCmPackedColor::kLayerOff:
    break;
  }
  return OdString();
}

OdCmPackedColor OdCmColor::entityColor() const {
  OdCmPackedColor packed;
  packed.setColor(m_color);
  return packed;
}

OdString OdCmColor::bookAndNameKey() const {
  if (m_colorName.isEmpty())
    return OdString();
  OdString key = m_bookName.isEmpty() ? OdString(kUnnamedBook) : m_bookName;
  key += kBookSeparator;
  key += m_colorName;
  return key;
}

bool OdCmColor::setNamesFromKey(const OdString& key) {
  const int separator = key.findChar(kBookSeparator);
  if (separator < 0)
    return false;
  OdString book = key.leftPart(separator);
  if (book == kUnnamedBook)
    book.makeEmpty();
  return setNames(key.midPart(separator + 1), book);
}

OdUInt16 OdCmColor::colorIndexOfValue(OdUInt32 word) {
  switch (OdCmPackedColor::methodOf(word)) {
  case OdCmPackedColor::kByLayer:
    return 256;
  case OdCmPackedColor::kByColor:
    return OdCmPackedColor::nearestColorIndex(OdUInt8(word >> 16), OdUInt8(word >> 8),
                                              OdUInt8(word));
  case OdCmPackedColor::kByACI:
  case OdCmPackedColor::kLayerFrozen:
    return OdUInt16(word & 0xFFFFu);
  case OdCmPackedColor::kByPen:
  case OdCmPackedColor::kForeground:
    return 7;
  case OdCmPackedColor::kNone:
    return 257;
  case OdCmPackedColor::kByBlock:
  case OdCmPackedColor::kLayerOff:
    break;
  }
  return 0;
}

OdUInt32 OdCmColor::valueOfColorIndex(OdUInt16 index) {
  switch (index) {
  case 0:
    return 0xC1000000u;
  case 256:
    return 0xC0000000u;
  case 257:
    return 0xC8000000u;
  default:
    break;
  }
  if (index > 257)
    throw OdError(eInvalidInput);
  return 0xC3000000u | index;
}

// ---------------------------------------------------------------------------------------------
// Filing

void OdCmColor::dwgInColor(OdDbDwgFiler* filer) {
  if (filer->dwgVersion() > OdDb::kAC1015) {
    dwgInFullColor(filer);
    return;
  }
  OdInt16 index = filer->readInt16();
  oddbCheckColorIndex(index, filer, nullptr);
  setColorIndex(OdUInt16(index));
}

void OdCmColor::dwgOutColor(OdDbDwgFiler* filer) const {
  if (filer->dwgVersion() > OdDb::kAC1015) {
    dwgOutFullColor(filer);
    return;
  }
  filer->writeInt16(OdInt16(colorIndex()));
}

namespace {
constexpr OdUInt8 kHasColorName = 1;
constexpr OdUInt8 kHasBookName = 2;
} // namespace

void OdCmColor::dwgInFullColor(OdDbDwgFiler* filer) {
  filer->readInt16();
  m_color = filer->readUInt32();
  const OdUInt8 flags = filer->readUInt8();
  if (flags & kHasColorName)
    m_colorName = filer->readString();
  if (flags & kHasBookName)
    m_bookName = filer->readString();
}

void OdCmColor::dwgOutFullColor(OdDbDwgFiler* filer) const {
  filer->writeInt16(0);
  filer->writeUInt32(m_color);
  if (!isByColor()) {
    filer->writeUInt8(0);
    return;
  }
  OdUInt8 flags = 0;
  if (!m_colorName.isEmpty())
    flags |= kHasColorName;
  if (!m_bookName.isEmpty())
    flags |= kHasBookName;
  filer->writeUInt8(flags);
  if (flags & kHasColorName)
    filer->writeString(m_colorName);
  if (flags & kHasBookName)
    filer->writeString(m_bookName);
}

void OdCmColor::dxfInColor(OdDbDxfFiler* filer, int groupCodeOffset) {
  if (filer->nextItem() - groupCodeOffset == 62) {
    OdInt16 index = filer->readInt16();
    oddbCheckColorIndex(index, filer, nullptr);
    setColorIndex(OdUInt16(index));
  } else {
    filer->pushBackItem();
  }
  if (!filer->atSubclassDataEnd()) {
    if (filer->nextItem() - groupCodeOffset == 420)
      m_color = filer->readUInt32() | 0xC2000000u;
    else
      filer->pushBackItem();
  }
  if (filer->atSubclassDataEnd())
    return;
  if (filer->nextItem() - groupCodeOffset == 430) {
    setNamesFromKey(filer->readStringValue());
  } else {
    setNames(OdString(), OdString());
    filer->pushBackItem();
  }
}

void OdCmColor::dxfOutColor(OdDbDxfFiler* filer, int groupCodeOffset) const {
  filer->writeInt16(62 + groupCodeOffset, OdInt16(colorIndex()));
  if (filer->dwgVersion() < OdDb::kAC1018 || !isByColor())
    return;
  filer->writeInt32(420 + groupCodeOffset, OdInt32(m_color & 0xFFFFFFu));
  if (!m_colorName.isEmpty())
    filer->writeString(430 + groupCodeOffset, bookAndNameKey());
}

void OdCmPackedTransparency::dwgIn(OdDbDwgFiler* filer) {
  m_value = OdUInt32(filer->readInt32());
}

void OdCmPackedTransparency::dwgOut(OdDbDwgFiler* filer) const {
  filer->writeInt32(OdInt32(m_value));
}
