/*
 * Holds a colour as one 32-bit word, with the method in its top byte and an index or RGB bytes
 * below, plus two optional names, and files it to DWG and DXF. Whole words handed in by callers
 * pass through OdCmPackedColor::setColor, which may throw, whereas the filing readers store full
 * colours directly. The queries therefore also have to cope with raw words that the setters would
 * not produce. Older file versions carry only a colour index, so there an RGB colour is reduced to
 * its nearest palette entry and its names are dropped.
 */
#include "database/core/values/OdCmColor.h"

#include "database/core/values/OdDbFiler.h"
#include "runtime/objects/OdError.h"

#include <typeinfo>

namespace {

// Slot 0 only keeps the array aligned with the index; indexText must not read it.
const OdChar* const kIndexNames[8] = {nullptr, u"red",  u"yellow",  u"green",
                                      u"cyan", u"blue", u"magenta", u"white"};

// Indices 1 to 7 give a name and the rest give digits: 3 becomes "green", 8 becomes "8".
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

// ---------------------------------------------------------------------------------------------
// OdCmColor

OdCmColor::OdCmColor(const OdCmColorBase& other) {
  OdCmPackedColor::setColor(m_color, other.color());
  m_colorName = other.colorName();
  m_bookName = other.bookName();
}

// The word starts at 0 rather than at the member's by-layer default, so no bits of that default
// reach setColorMethod.
OdCmColor::OdCmColor(ColorMethod method) : m_color(0) {
  OdCmPackedColor::setColorMethod(m_color, method);
}

OdCmColor::~OdCmColor() = default;

OdCmColor& OdCmColor::operator=(const OdCmColor& other) {
  // The cast selects the base-class overload; without it this operator would call itself without
  // end.
  return operator=(static_cast<const OdCmColorBase&>(other));
}

OdCmColor& OdCmColor::operator=(const OdCmColorBase& other) {
  // The test is for the exact class, because a derived class may override the getters and must be
  // read through them.
  if (typeid(other) == typeid(OdCmColor)) {
    // The same class: its names are shared as they stand, without the getters' copies.
    const auto& same = static_cast<const OdCmColor&>(other);
    OdCmPackedColor::setColor(m_color, same.m_color);
    m_colorName = same.m_colorName;
    m_bookName = same.m_bookName;
    return *this;
  }
  OdCmPackedColor::setColor(m_color, other.color());
  m_colorName = other.colorName();
  m_bookName = other.bookName();
  return *this;
}

// Compares the raw words, not their meaning: 0xC3000100 and 0xC0000000 both answer true to
// isByLayer, yet they are unequal.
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

// Index 256 under the index method also means by layer. Such a raw word, 0xC3000100, answers true
// to isByACI as well, so the order of tests matters to callers.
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
  // Clears bits 16 to 23 and puts the new byte there, leaving the method byte alone: red 0xFF
  // turns 0xC2102030 into 0xC2FF2030.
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
  // The cast drops the method byte that the shift leaves above the red one: 0xC2102030 shifted is
  // 0xC210, which becomes 0x10.
  if (isByColor())
    return OdUInt8(m_color >> 16);
  if (isByACI() && colorIndex() < 256)
    return odcmAciPalette()[colorIndex()].red;
  return 0;
}

OdUInt8 OdCmColor::green() const {
  if (isByColor())
    return OdUInt8(m_color >> 8);
  if (isByACI() && colorIndex() < 256)
    return odcmAciPalette()[colorIndex()].green;
  return 0;
}

OdUInt8 OdCmColor::blue() const {
  if (isByColor())
    return OdUInt8(m_color);
  if (isByACI() && colorIndex() < 256)
    return odcmAciPalette()[colorIndex()].blue;
  return 0;
}

OdUInt16 OdCmColor::colorIndex() const {
  return colorIndexOfValue(m_color);
}

// Replaces the whole word, method included, but leaves both names as they are.
void OdCmColor::setColorIndex(OdUInt16 index) {
  m_color = valueOfColorIndex(index);
}

bool OdCmColor::setNames(const OdString& colorName, const OdString& bookName) {
  m_colorName = colorName;
  if (!colorName.isEmpty()) {
    m_bookName = bookName;
    return true;
  }
  // A refused call still takes effect: an empty colour name with the book "B" returns false and
  // leaves both names empty.
  m_bookName.makeEmpty();
  return bookName.isEmpty();
}

OdString OdCmColor::colorName() const {
  return m_colorName;
}

OdString OdCmColor::bookName() const {
  return m_bookName;
}

// A colour name wins whatever the method is. Otherwise the method alone decides, so the raw word
// 0xC3000100 shows as "256" and not as "BYLAYER".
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
  // This method has no text, and a method byte outside the cases ends in the same empty string.
  case OdCmPackedColor::kLayerOff:
    break;
  }
  return OdString();
}

// The word goes through setColor again, so a raw word taken from a file can make this throw.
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

// The name may itself contain separators: "A$B$C" gives book "A" and name "B$C". A key that ends
// at its separator, such as "A$", has no name, so setNames clears both names and returns false.
bool OdCmColor::setNamesFromKey(const OdString& key) {
  const int separator = key.findChar(kBookSeparator);
  if (separator < 0)
    return false;
  OdString book = key.leftPart(separator);
  // Undoes the placeholder that bookAndNameKey writes for a colour without a book.
  if (book == kUnnamedBook)
    book.makeEmpty();
  return setNames(key.midPart(separator + 1), book);
}

OdUInt16 OdCmColor::colorIndexOfValue(OdUInt32 word) {
  return OdCmPackedColor(word).colorIndex();
}

OdUInt32 OdCmColor::valueOfColorIndex(OdUInt16 index) {
  return OdCmPackedColor::wordOfColorIndex(index);
}

// ---------------------------------------------------------------------------------------------
// Filing

void OdCmColor::dwgInColor(OdDbDwgFiler* filer) {
  if (filer->dwgVersion() > OdDb::kAC1015) {
    dwgInFullColor(filer);
    return;
  }
  OdInt16 index = filer->readInt16();
  // Must come before setColorIndex, which throws above 257; unchecked, a stored -1 would arrive
  // there as 65535.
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
  // Read only to move past the field; the word that follows holds the index too.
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
  // Names are filed only for a colour by colour. The zero flag byte is still needed, since the
  // reader expects it after each word.
  if (!isByColor()) {
    filer->writeUInt8(0);
    return;
  }
  OdUInt8 flags = 0;
  if (!m_colorName.isEmpty())
    flags |= kHasColorName;
  if (!m_bookName.isEmpty())
    flags |= kHasBookName;
  // The flags precede the strings because the reader learns from them which names follow, colour
  // name first.
  filer->writeUInt8(flags);
  if (flags & kHasColorName)
    filer->writeString(m_colorName);
  if (flags & kHasBookName)
    filer->writeString(m_bookName);
}

void OdCmColor::dxfInColor(OdDbDxfFiler* filer, int groupCodeOffset) {
  // The group is optional. An item with another code is pushed back so that the next test, or the
  // caller, can read it.
  if (filer->nextItem() - groupCodeOffset == 62) {
    OdInt16 index = filer->readInt16();
    oddbCheckColorIndex(index, filer, nullptr);
    setColorIndex(OdUInt16(index));
  } else {
    filer->pushBackItem();
  }
  // No further item may be fetched once the subclass data has ended, hence the test before each
  // optional group.
  if (!filer->atSubclassDataEnd()) {
    // Group 420 replaces the word just set from the index. The file holds only the RGB bytes, so
    // the by-colour method byte is added: 0x102030 becomes 0xC2102030.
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
  // Written for every colour, so a reader that knows only group 62 still gets the nearest index.
  filer->writeInt16(62 + groupCodeOffset, OdInt16(colorIndex()));
  if (filer->dwgVersion() < OdDb::kAC1018 || !isByColor())
    return;
  // The mask removes the method byte, which dxfInColor puts back.
  filer->writeInt32(420 + groupCodeOffset, OdInt32(m_color & 0xFFFFFFu));
  if (!m_colorName.isEmpty())
    filer->writeString(430 + groupCodeOffset, bookAndNameKey());
}

// The filer call is signed; the casts here and in the writer keep all 32 bits, including a set top
// bit.
void oddbDwgInTransparency(OdCmPackedTransparency& transparency, OdDbDwgFiler* filer) {
  transparency.setValue(OdUInt32(filer->readInt32()));
}

void oddbDwgOutTransparency(const OdCmPackedTransparency& transparency, OdDbDwgFiler* filer) {
  filer->writeInt32(OdInt32(transparency.value()));
}
