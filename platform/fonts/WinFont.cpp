/*
 * Turns logical font descriptions into font records bound to an opened face, and answers GDI
 * queries from those records. CreateFontIndirectW resolves a name to a face, makeFont fixes size,
 * stretch and simulated styles, and addFont puts the record in the handle table. The query
 * functions go the other way: selectedFont finds the record through the device context, or takes
 * the stock font, and textMetricsOf scales the face's design units to pixels. Enumeration skips
 * the handle table and measures temporary records at one pixel per font unit. The linked-font
 * functions derive a new font from the selected one, keeping its size but using a face that has a
 * given character.
 */
#include "platform/fonts/WinFont.h"

#include "platform/fonts/WinDeviceContext.h"
#include "platform/fonts/WinFontLink.h"
#include "platform/fonts/internal/FontObject.h"
#include "platform/fonts/internal/FontSystem.h"
#include "platform/fonts/internal/OpenFace.h"
#include "platform/win32/text/WinCase.h"
#include "platform/win32/text/WinText.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace lumdex::fonts {
namespace {

// Sizes beyond this would not fit the 16.16 coordinates of outlines.
constexpr double kLargestPpem = 16000;
// The lower bound keeps the size above zero, so pixel widths derived from it can be used as
// divisors.
constexpr double kSmallestPpem = 1.0 / 64;

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. The clamp to the int range comes
// before the cast because long may be wider than LONG.
LONG roundToLong(double value) {
  return static_cast<LONG>(
      std::clamp(std::lround(value), static_cast<long>(INT_MIN), static_cast<long>(INT_MAX)));
}

// The scan stops at LF_FACESIZE, so a name that fills all 32 units without a terminator is still
// read within its field.
std::u16string faceNameOf(const LOGFONTW& logFont) {
  std::size_t length = 0;
  while (length < LF_FACESIZE && logFont.lfFaceName[length] != 0)
    ++length;
  return std::u16string(logFont.lfFaceName, length);
}

// Copies text into a fixed field, cut to leave room for the terminator.
template <std::size_t N>
void copyName(WCHAR (&field)[N], const std::u16string& text) {
  // A 32-unit field takes at most 31 units of text; the cut counts UTF-16 units, not characters.
  const std::size_t length = std::min(text.size(), N - 1);
  text.copy(field, length);
  field[length] = 0;
}

// entry.charSets holds one bit per row of the character set table. The sign test must come before
// the shift, since a set without a position yields a negative number and shifting by that is
// undefined.
bool covers(const FaceEntry& entry, BYTE charSet) {
  const int position = charSetPosition(charSet);
  return position >= 0 && (entry.charSets & (1u << position)) != 0;
}

// The character set a font answers for: the one asked when the face covers it, else ANSI, else
// the first the face covers.
BYTE answeredCharSet(const FaceEntry& entry, BYTE asked) {
  // DEFAULT_CHARSET is a request for no particular set, so it is not looked up as one that a face
  // could cover.
  if (asked != DEFAULT_CHARSET && covers(entry, asked))
    return asked;
  if (covers(entry, ANSI_CHARSET))
    return ANSI_CHARSET;
  const auto& table = charSetTable();
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (entry.charSets & (1u << i))
      return table[i].charSet;
  }
  // Reached when the face covers no set of the table: a specific request is echoed back, and
  // DEFAULT_CHARSET becomes ANSI_CHARSET so that a font does not report the wildcard as its own
  // set.
  return asked == DEFAULT_CHARSET ? ANSI_CHARSET : asked;
}

// Fixed pitch decides first, whatever the PANOSE bytes say. Otherwise the first byte gives the
// kind of family, and for Latin text the second separates sans serif styles, 11 to 13, from the
// rest, which count as roman.
BYTE familyBits(const FaceMetrics& metrics, bool fixedPitch) {
  if (fixedPitch)
    return FF_MODERN;
  switch (metrics.panose[0]) {
  case 2: // Latin text
    return metrics.panose[1] >= 11 && metrics.panose[1] <= 13 ? FF_SWISS : FF_ROMAN;
  case 3:
    return FF_SCRIPT;
  case 4:
  case 5:
    return FF_DECORATIVE;
  default:
    return FF_DONTCARE;
  }
}

// Either source is enough: the metrics read from the opened face or the entry in the list of
// installed faces.
bool isFixedPitch(const OpenFace& face) {
  return face.metrics().fixedPitch || face.entry().fixedPitch;
}

// Resolves in two steps. The family lookup by name comes first and reports the family's name; only
// when it offers no face does matchedFace choose one, which is then reported under its own Windows
// family name. Null means that neither step found a face or that the face could not be opened.
std::shared_ptr<FontObject> createFont(const LOGFONTW& logFont) {
  const std::u16string name = faceNameOf(logFont);
  // Zero or negative weights count as 400 for choosing a face, and larger ones are capped at 1000.
  // makeFont still receives the unchanged logFont.
  const int weight = logFont.lfWeight <= 0 ? 400 : std::min<int>(logFont.lfWeight, 1000);
  const bool italic = logFont.lfItalic != 0;
  const Family family = findFamily(name);
  const FaceEntry* entry = bestFace(family.faces, weight, italic);
  std::u16string reported = family.name;
  if (!entry) {
    entry = matchedFace(name, weight, italic, logFont.lfCharSet);
    if (!entry)
      return nullptr;
    reported = entry->windowsFamily;
  }
  return makeFont(logFont, *entry, reported);
}

// Builds a full name from family and style. "Arial" with "Bold" gives "Arial Bold", while an empty
// style or one of the plain style names, compared without regard to case, leaves "Arial" alone.
std::u16string fullNameOf(const std::u16string& family, const std::u16string& style) {
  static const std::u16string kRegular[] = {u"Regular", u"Book", u"Normal", u"Roman"};
  for (const std::u16string& regular : kRegular) {
    if (compareNoCase(style.data(), static_cast<std::ptrdiff_t>(style.size()), regular.data(),
                      static_cast<std::ptrdiff_t>(regular.size())) == 0)
      return family;
  }
  return style.empty() ? family : family + u" " + style;
}

// Reads up to four bytes, most significant first, as font files store numbers: the bytes 01 02
// give 0x0102, or 258.
std::uint32_t bigEndian(const unsigned char* bytes, int count) {
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i)
    value = (value << 8) | bytes[i];
  return value;
}

// The range of the file that GetFontData serves for a table tag; false when there is none.
bool tableRange(const OpenFace& face, DWORD table, std::uint64_t& start, std::uint64_t& length) {
  const std::uint64_t fileSize = face.fileSize();
  // Table 0 means everything from this face's offset table to the end of the file. The min keeps
  // the unsigned subtraction from wrapping if the offset lies beyond the end.
  if (table == 0) {
    start = face.faceOffset();
    length = fileSize - std::min(start, fileSize);
    return true;
  }
  // The tag's first character sits in the low byte; in the file it comes first.
  const std::uint32_t tag = ((table & 0xFF) << 24) | (((table >> 8) & 0xFF) << 16) |
                            (((table >> 16) & 0xFF) << 8) | (table >> 24);
  // By now the tag is in file order: a request of 0x656D616E has become 0x6E616D65, "name". The
  // collection header belongs to the whole file, so its range starts at 0 and not at the face's
  // offset.
  if (tag == 0x74746366) { // "ttcf"
    if (!face.inCollection())
      return false;
    start = 0;
    length = fileSize;
    return true;
  }
  // The offset table starts with 12 bytes, the table count at bytes 4 and 5, followed by one
  // 16-byte record per table: tag, checksum, offset and length.
  unsigned char header[12];
  if (!face.readFile(face.faceOffset(), header, sizeof header))
    return false;
  const std::uint32_t count = bigEndian(header + 4, 2);
  std::vector<unsigned char> records(static_cast<std::size_t>(count) * 16);
  if (!face.readFile(face.faceOffset() + 12, records.data(), records.size()))
    return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    const unsigned char* record = records.data() + 16 * i;
    if (bigEndian(record, 4) != tag)
      continue;
    // Table offsets count from the start of the file even for a face inside a collection, so the
    // face's offset is not added.
    start = bigEndian(record + 8, 4);
    length = bigEndian(record + 12, 4);
    // Testing start first keeps fileSize - start from wrapping, and comparing length with the
    // remainder avoids a sum. A record that reaches past the end of the file counts as no table.
    return start <= fileSize && length <= fileSize - start;
  }
  return false;
}

} // namespace

// A simulated bold reports 700 whatever weight was asked for: a request of 600 on a 400 face gives
// 700. Other fonts report the face's own weight, not the requested one.
LONG FontObject::weight() const {
  return emboldened ? FW_BOLD : std::clamp(face->metrics().weightClass, 1, 1000);
}

// Binds a logical font to a given face without looking at the name in logFont; faceName is only
// what the font reports. The size has to be settled before the width, because the stretch is
// measured against the average width at that size.
std::shared_ptr<FontObject> makeFont(const LOGFONTW& logFont, const FaceEntry& entry,
                                     const std::u16string& faceName) {
  std::shared_ptr<OpenFace> face = openFace(entry);
  if (!face)
    return nullptr;
  auto font = std::make_shared<FontObject>();
  font->logFont = logFont;
  font->faceName = faceName;
  font->face = face;
  const FaceMetrics& metrics = face->metrics();
  const double cell = metrics.winAscent + metrics.winDescent;
  // A positive height covers the whole cell, ascent plus descent, and is converted to an em size:
  // height 24 with 2048 units per em and a cell of 2400 units gives 24 * 2048 / 2400 = 20.48. A
  // negative height is the em size itself, so -11 gives 11. Zero leaves the record's initial size.
  if (logFont.lfHeight > 0)
    font->ppem = logFont.lfHeight * static_cast<double>(metrics.unitsPerEm) / cell;
  else if (logFont.lfHeight < 0)
    font->ppem = -static_cast<double>(logFont.lfHeight);
  font->ppem = std::clamp(font->ppem, kSmallestPpem, kLargestPpem);
  // The stretch is the asked average width over the natural one: 15 asked where the face averages
  // 10 pixels gives 1.5. The sign of lfWidth is ignored, and a face without an average width is
  // not stretched, which avoids a division by zero.
  if (logFont.lfWidth != 0 && metrics.averageWidth > 0) {
    const double averageWidth = metrics.averageWidth * font->scale();
    font->xScale =
        std::clamp(std::abs(static_cast<double>(logFont.lfWidth)) / averageWidth, 1.0 / 64, 64.0);
  }
  // Styles are simulated only where the face lacks them. Asking for 700 from a 400 face emboldens
  // it; asking for 700 from a 600 face does not. Likewise a face that is already italic is not
  // slanted again.
  font->emboldened = logFont.lfWeight >= FW_SEMIBOLD && entry.weight < FW_SEMIBOLD;
  font->slanted = logFont.lfItalic != 0 && !entry.italic;
  font->charSet = answeredCharSet(entry, logFont.lfCharSet);
  return font;
}

// Gives the record to the handle table. Id 0 means that no handle was made, and the caller gets
// null.
HFONT addFont(std::shared_ptr<FontObject> font) {
  const std::uint32_t id = addHandle(HandleKind::Font, std::move(font));
  return id != 0 ? handleOf<HFONT>(id) : nullptr;
}

std::shared_ptr<FontObject> fontOf(HGDIOBJ handle) {
  return findHandleAs<FontObject>(handle, HandleKind::Font);
}

// The font is made on the first call and the same handle is returned afterwards. A failure is kept
// too: if no face is found the first time, later calls also return null.
HFONT stockFont() {
  static const HFONT stock = [] {
    LOGFONTW logFont{};
    logFont.lfHeight = 16;
    logFont.lfWeight = FW_BOLD;
    copyName(logFont.lfFaceName, u"System");
    std::shared_ptr<FontObject> font = createFont(logFont);
    if (!font)
      return HFONT(nullptr);
    font->stock = true;
    return addFont(std::move(font));
  }();
  return stock;
}

// Built once and kept like the stock font, but with a negative height, so 11 is the em size in
// pixels and not the cell height.
HFONT guiFont() {
  static const HFONT stock = [] {
    LOGFONTW logFont{};
    logFont.lfHeight = -11;
    logFont.lfWeight = FW_NORMAL;
    logFont.lfCharSet = GB2312_CHARSET;
    copyName(logFont.lfFaceName, u"MS Shell Dlg");
    std::shared_ptr<FontObject> font = createFont(logFont);
    if (!font)
      return HFONT(nullptr);
    font->stock = true;
    return addFont(std::move(font));
  }();
  return stock;
}

std::shared_ptr<FontObject> selectedFont(HDC hdc) {
  const std::shared_ptr<DeviceContext> context = deviceContextOf(hdc);
  if (!context)
    return nullptr;
  // The context stores the font as a plain HandleObject and the cast is not checked, so this slot
  // must hold nothing but a FontObject. An empty slot stands for the stock font.
  if (context->font)
    return std::static_pointer_cast<FontObject>(context->font);
  return fontOf(stockFont());
}

// Makes a font like the selected one that can draw the character. Each success adds a new handle
// to the table, as nothing is cached here. Without a device context the stock font serves as the
// model.
HFONT linkedFont(HDC hdc, char32_t code, const char* language) {
  const std::shared_ptr<FontObject> base = hdc ? selectedFont(hdc) : fontOf(stockFont());
  if (!base)
    return nullptr;
  // The interface face's stand-in first, when it has the character: fontconfig may rank a
  // hairline face first, whose strokes drop out at dialog sizes.
  const FaceEntry* entry = nullptr;
  const Family interfaceFace = installedTarget(SubstituteRow::ShellDlg);
  if (const FaceEntry* face = bestFace(interfaceFace.faces, static_cast<int>(base->weight()),
                                       base->logFont.lfItalic != 0)) {
    // Glyph index 0 is the missing glyph, so a face that opens but answers 0 is passed over and
    // fallbackFace is asked instead.
    const std::shared_ptr<OpenFace> opened = openFace(*face);
    if (opened && opened->glyphIndex(code) != 0)
      entry = face;
  }
  if (!entry)
    entry = fallbackFace(code, language);
  return entry ? fontLike(*base, *entry) : nullptr;
}

// Copies the base font's logical attributes to another face. The stretch is dropped, because a
// width meant for the old face would distort the new one. Bold and oblique simulation are worked
// out afresh by makeFont against the new face.
HFONT fontLike(const FontObject& base, const FaceEntry& entry) {
  LOGFONTW logFont = base.logFont;
  // The logical height is a whole number and at least one pixel: a base of 20.48 gives -20.
  logFont.lfHeight = -std::max<LONG>(1, roundToLong(base.ppem));
  logFont.lfWidth = 0;
  copyName(logFont.lfFaceName, entry.windowsFamily);
  std::shared_ptr<FontObject> font = makeFont(logFont, entry, entry.windowsFamily);
  if (!font)
    return nullptr;
  // Puts back the exact size that the rounded height lost, so 20.48 stays 20.48 and not 20, and
  // linked text matches its neighbours.
  font->ppem = base.ppem;
  return addFont(std::move(font));
}

// Vertical values use the plain scale, while widths also take the font's horizontal stretch.
TEXTMETRICW textMetricsOf(const FontObject& font) {
  const FaceMetrics& metrics = font.face->metrics();
  const double scale = font.scale();
  const double xScale = scale * font.xScale;
  TEXTMETRICW tm{};
  tm.tmAscent = roundToLong(metrics.winAscent * scale);
  tm.tmDescent = roundToLong(metrics.winDescent * scale);
  // The height is the sum of the rounded parts, not a rounded sum, so ascent plus descent equals
  // it exactly: 15.5 and 4.5 give 16 + 5 = 21.
  tm.tmHeight = tm.tmAscent + tm.tmDescent;
  tm.tmInternalLeading = tm.tmHeight - roundToLong(font.ppem);
  const int hheaHeight = metrics.ascender - metrics.descender;
  const int cell = metrics.winAscent + metrics.winDescent;
  // The line gap is reduced by whatever the Windows cell already adds over the
  // ascender-to-descender height. A gap of 100 units with a cell of 2400 against 2350 leaves 50
  // units; a negative remainder becomes 0.
  tm.tmExternalLeading =
      std::max<LONG>(0, roundToLong((metrics.lineGap - (cell - hheaHeight)) * scale));
  tm.tmAveCharWidth = roundToLong(metrics.averageWidth * xScale);
  tm.tmMaxCharWidth = roundToLong(metrics.maxAdvance * xScale + font.boldStrength());
  tm.tmWeight = font.weight();
  tm.tmOverhang = 0;
  tm.tmDigitizedAspectX = 96;
  tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = metrics.firstChar;
  tm.tmLastChar = metrics.lastChar;
  tm.tmDefaultChar = metrics.defaultChar;
  tm.tmBreakChar = 0x20;
  tm.tmItalic = font.italic() ? 1 : 0;
  tm.tmUnderlined = font.logFont.lfUnderline ? 1 : 0;
  tm.tmStruckOut = font.logFont.lfStrikeOut ? 1 : 0;
  const bool fixedPitch = isFixedPitch(*font.face);
  // The bit is named for fixed pitch and set for variable pitch, as on Windows.
  tm.tmPitchAndFamily =
      static_cast<BYTE>(TMPF_VECTOR | TMPF_TRUETYPE | (fixedPitch ? 0 : TMPF_FIXED_PITCH) |
                        familyBits(metrics, fixedPitch));
  tm.tmCharSet = font.charSet;
  return tm;
}

} // namespace lumdex::fonts

using lumdex::fonts::FaceEntry;
using lumdex::fonts::FontObject;
using lumdex::fonts::OpenFace;

HFONT CreateFontIndirectW(const LOGFONTW* logFont) {
  if (!logFont)
    return nullptr;
  std::shared_ptr<FontObject> font = lumdex::fonts::createFont(*logFont);
  return font ? lumdex::fonts::addFont(std::move(font)) : nullptr;
}

int EnumFontFamiliesExW(HDC /*hdc*/, const LOGFONTW* logFont, FONTENUMPROCW proc, LPARAM lParam,
                        DWORD /*flags*/) {
  using namespace lumdex::fonts;
  if (!logFont || !proc)
    return 0;
  const std::u16string name = faceNameOf(*logFont);
  // Pairs a face with the name it is reported under, which for a named request is the name
  // findFamily gives and not necessarily the face's own.
  struct Listed {
    const FaceEntry* face;
    std::u16string name;
  };
  std::vector<Listed> listed;
  if (name.empty()) {
    // One face per family, families in name order.
    std::map<std::u16string, std::vector<const FaceEntry*>> families;
    // A family enters the map only together with a face, so bestFace below gets at least one to
    // choose from.
    for (const FaceEntry& face : installedFaces())
      families[face.windowsFamily].push_back(&face);
    for (const auto& [family, faces] : families)
      listed.push_back({bestFace(faces, FW_NORMAL, false), family});
  } else {
    const Family family = findFamily(name);
    for (const FaceEntry* face : family.faces)
      listed.push_back({face, family.name});
  }

  const BYTE asked = logFont->lfCharSet;
  // Stays 1 when no face or character set passes the filters, so only a callback can make the
  // result 0.
  int result = 1;
  for (const Listed& entry : listed) {
    const std::shared_ptr<OpenFace> face = openFace(*entry.face);
    if (!face)
      continue;
    std::vector<const CharSetInfo*> sets;
    // One entry per covered set, since a face is reported once for each of its character sets.
    for (std::size_t i = 0; i < charSetTable().size(); ++i) {
      if (entry.face->charSets & (1u << i))
        sets.push_back(&charSetTable()[i]);
    }
    // A face that covers no language of the table is listed as a symbol face.
    static const CharSetInfo kSymbol{SYMBOL_CHARSET, nullptr, 0, u"Symbol"};
    // The symbol row is static because sets keeps pointers. Such a face gets through the filter
    // below only when DEFAULT_CHARSET or SYMBOL_CHARSET is asked for.
    if (sets.empty())
      sets.push_back(&kSymbol);

    const FaceMetrics& metrics = face->metrics();
    for (const CharSetInfo* set : sets) {
      if (asked != DEFAULT_CHARSET && set->charSet != asked)
        continue;
      // At one pixel per font unit.
      FontObject unit;
      unit.face = face;
      unit.ppem = metrics.unitsPerEm;
      unit.charSet = set->charSet;
      const TEXTMETRICW tm = textMetricsOf(unit);

      ENUMLOGFONTEXW enumLogFont{};
      LOGFONTW& lf = enumLogFont.elfLogFont;
      // With one pixel per font unit, the cell height in design units is also the height in
      // pixels.
      lf.lfHeight = metrics.winAscent + metrics.winDescent;
      lf.lfWeight = entry.face->weight;
      lf.lfItalic = entry.face->italic ? 1 : 0;
      lf.lfCharSet = set->charSet;
      lf.lfOutPrecision = OUT_STROKE_PRECIS;
      lf.lfClipPrecision = CLIP_STROKE_PRECIS;
      lf.lfQuality = DRAFT_QUALITY;
      const bool fixedPitch = face->metrics().fixedPitch || entry.face->fixedPitch;
      // Here FIXED_PITCH does mean fixed, unlike the inverted bit in tmPitchAndFamily. That is why
      // only the family, the high four bits, is taken from the text metrics.
      lf.lfPitchAndFamily = static_cast<BYTE>((fixedPitch ? FIXED_PITCH : VARIABLE_PITCH) |
                                              (tm.tmPitchAndFamily & 0xF0));
      copyName(lf.lfFaceName, entry.name);
      copyName(enumLogFont.elfFullName, fullNameOf(entry.name, entry.face->style));
      copyName(enumLogFont.elfStyle, entry.face->style);
      copyName(enumLogFont.elfScript, std::u16string(set->script));

      NEWTEXTMETRICEXW textMetric{};
      static_assert(sizeof(TEXTMETRICW) <= sizeof(NEWTEXTMETRICW));
      // The copy relies on both structures starting with the same fields; the flags and sizes that
      // follow them stay zero until set below.
      std::memcpy(&textMetric.ntmTm, &tm, sizeof tm);
      NEWTEXTMETRICW& ntm = textMetric.ntmTm;
      if (entry.face->italic)
        ntm.ntmFlags |= NTM_ITALIC;
      if (entry.face->weight >= FW_SEMIBOLD)
        ntm.ntmFlags |= NTM_BOLD;
      // Regular means neither italic nor bold: an upright 400 face gets it, while a 400 italic
      // gets only NTM_ITALIC and an upright 600 face only NTM_BOLD.
      if (!entry.face->italic && entry.face->weight < FW_SEMIBOLD)
        ntm.ntmFlags |= NTM_REGULAR;
      ntm.ntmFlags |= entry.face->trueType ? NTM_TT_OPENTYPE : NTM_PS_OPENTYPE;
      ntm.ntmSizeEM = static_cast<UINT>(metrics.unitsPerEm);
      ntm.ntmCellHeight = static_cast<UINT>(lf.lfHeight);
      ntm.ntmAvgWidth = static_cast<UINT>(std::max(0, metrics.averageWidth));
      std::memcpy(textMetric.ntmFontSig.fsUsb, metrics.unicodeRanges, sizeof metrics.unicodeRanges);
      std::memcpy(textMetric.ntmFontSig.fsCsb, metrics.codePageRanges,
                  sizeof metrics.codePageRanges);

      // The callback gets pointers to the first members and may cast them back to the larger
      // structures. Both are locals of this pass, so it must copy whatever it wants to keep. The
      // font type is the same for PostScript outlines; ntmFlags tells them apart.
      result = proc(reinterpret_cast<const LOGFONTW*>(&enumLogFont),
                    reinterpret_cast<const TEXTMETRICW*>(&textMetric), TRUETYPE_FONTTYPE, lParam);
      if (result == 0)
        return 0;
    }
  }
  return result;
}

// On failure the caller's structure is left untouched.
BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* metrics) {
  const std::shared_ptr<FontObject> font = lumdex::fonts::selectedFont(hdc);
  if (!font || !metrics)
    return FALSE;
  *metrics = lumdex::fonts::textMetricsOf(*font);
  return TRUE;
}

// Assembles the structure and its four names in a local buffer first, so the size query and a
// partial copy are both served from the same bytes.
UINT GetOutlineTextMetricsW(HDC hdc, UINT size, OUTLINETEXTMETRICW* metrics) {
  using lumdex::fonts::roundToLong;
  const std::shared_ptr<FontObject> font = lumdex::fonts::selectedFont(hdc);
  if (!font)
    return 0;
  const lumdex::fonts::FaceMetrics& face = font->face->metrics();
  const FaceEntry& entry = font->face->entry();
  const double scale = font->scale();
  const double xScale = scale * font->xScale;

  std::u16string style = entry.style;
  // A simulated style is named by what is drawn, not by the file: an upright regular face that is
  // both emboldened and slanted becomes "Bold Italic".
  if (font->emboldened || font->slanted) {
    style.clear();
    if (font->weight() >= FW_SEMIBOLD)
      style = u"Bold";
    if (font->italic())
      style += style.empty() ? u"Italic" : u" Italic";
  }
  const std::u16string faceName = lumdex::fonts::fullNameOf(font->faceName, style);
  const std::u16string fullName = entry.fullName.empty() ? faceName : entry.fullName;
  const std::u16string* names[] = {&font->faceName, &faceName, &style, &fullName};

  std::vector<unsigned char> buffer(sizeof(OUTLINETEXTMETRICW));
  std::size_t offsets[4];
  // The names follow the structure one after another, each with its terminator; "Arial" takes 6
  // units, 12 bytes. Offsets are stored instead of addresses because resize may move the buffer.
  for (int i = 0; i < 4; ++i) {
    offsets[i] = buffer.size();
    const std::size_t bytes = (names[i]->size() + 1) * sizeof(WCHAR);
    buffer.resize(buffer.size() + bytes);
    std::memcpy(buffer.data() + offsets[i], names[i]->c_str(), bytes);
  }

  OUTLINETEXTMETRICW otm{};
  otm.otmSize = static_cast<UINT>(buffer.size());
  otm.otmTextMetrics = lumdex::fonts::textMetricsOf(*font);
  std::memcpy(&otm.otmPanoseNumber, face.panose, sizeof otm.otmPanoseNumber);
  otm.otmfsSelection = face.selection;
  otm.otmfsType = face.embedding;
  otm.otmsCharSlopeRise = face.caretRise;
  otm.otmsCharSlopeRun = face.caretRun;
  otm.otmItalicAngle = face.italicAngle;
  otm.otmEMSquare = static_cast<UINT>(face.unitsPerEm);
  otm.otmAscent = roundToLong(face.ascender * scale);
  otm.otmDescent = roundToLong(face.descender * scale);
  // These fields are unsigned, so a negative value is raised to 0 first; otherwise it would turn
  // into a huge number.
  otm.otmLineGap = static_cast<UINT>(std::max<LONG>(0, roundToLong(face.lineGap * scale)));
  otm.otmsCapEmHeight = static_cast<UINT>(std::max<LONG>(0, roundToLong(face.capHeight * scale)));
  otm.otmsXHeight = static_cast<UINT>(std::max<LONG>(0, roundToLong(face.xHeight * scale)));
  otm.otmrcFontBox = {roundToLong(face.boxLeft * xScale), roundToLong(face.boxTop * scale),
                      roundToLong(face.boxRight * xScale), roundToLong(face.boxBottom * scale)};
  otm.otmMacAscent = otm.otmAscent;
  otm.otmMacDescent = otm.otmDescent;
  otm.otmMacLineGap = otm.otmLineGap;
  otm.otmusMinimumPPEM = static_cast<UINT>(face.lowestPpem);
  otm.otmptSubscriptSize = {roundToLong(face.subscriptX * xScale),
                            roundToLong(face.subscriptY * scale)};
  otm.otmptSubscriptOffset = {roundToLong(face.subscriptOffsetX * xScale),
                              roundToLong(face.subscriptOffsetY * scale)};
  otm.otmptSuperscriptSize = {roundToLong(face.superscriptX * xScale),
                              roundToLong(face.superscriptY * scale)};
  otm.otmptSuperscriptOffset = {roundToLong(face.superscriptOffsetX * xScale),
                                roundToLong(face.superscriptOffsetY * scale)};
  otm.otmsStrikeoutSize =
      static_cast<UINT>(std::max<LONG>(0, roundToLong(face.strikeoutSize * scale)));
  otm.otmsStrikeoutPosition = roundToLong(face.strikeoutPosition * scale);
  otm.otmsUnderscoreSize = roundToLong(face.underlineSize * scale);
  otm.otmsUnderscorePosition = roundToLong(face.underlinePosition * scale);
  otm.otmpFamilyName = reinterpret_cast<char*>(offsets[0]);
  otm.otmpFaceName = reinterpret_cast<char*>(offsets[1]);
  otm.otmpStyleName = reinterpret_cast<char*>(offsets[2]);
  otm.otmpFullName = reinterpret_cast<char*>(offsets[3]);
  // The structure goes in last, over the space reserved at the front, since its size and name
  // offsets are known only after the names are appended.
  std::memcpy(buffer.data(), &otm, sizeof otm);

  if (!metrics)
    return static_cast<UINT>(buffer.size());
  // A smaller buffer gets a cut copy. otmSize still gives the full length, so the name offsets may
  // then point past the bytes written.
  const std::size_t written = std::min<std::size_t>(size, buffer.size());
  std::memcpy(metrics, buffer.data(), written);
  return static_cast<UINT>(written);
}

// There is no size parameter, so the caller must first ask with a null buffer and then pass one of
// at least that many bytes.
DWORD GetFontUnicodeRanges(HDC hdc, GLYPHSET* glyphSet) {
  const std::shared_ptr<FontObject> font = lumdex::fonts::selectedFont(hdc);
  if (!font)
    return 0;
  std::vector<WCRANGE> ranges;
  DWORD glyphs = 0;
  for (const auto& [first, last] : font->face->bmpRuns()) {
    // A run longer than a WORD can count is split.
    for (std::uint32_t low = first; low <= last; low += 0xFFFF) {
      // A run covering 0 to 0xFFFF has 65536 characters, one more than a WORD holds; it becomes a
      // range of 65535 from 0 and a range of 1 from 0xFFFF.
      const auto count = static_cast<WORD>(std::min<std::uint32_t>(last - low + 1, 0xFFFF));
      ranges.push_back({static_cast<WCHAR>(low), count});
      glyphs += count;
    }
  }
  // Counts from the start of the array, because sizeof(GLYPHSET) already includes one range: three
  // ranges need 16 + 3 * 4 = 28 bytes.
  const auto size =
      static_cast<DWORD>(offsetof(GLYPHSET, ranges) + ranges.size() * sizeof(WCRANGE));
  if (!glyphSet)
    return size;
  glyphSet->cbThis = size;
  glyphSet->flAccel = 0;
  glyphSet->cGlyphsSupported = glyphs;
  glyphSet->cRanges = static_cast<DWORD>(ranges.size());
  // The ranges run past the declared one-element array into the caller's buffer.
  std::memcpy(reinterpret_cast<unsigned char*>(glyphSet) + offsetof(GLYPHSET, ranges),
              ranges.data(), ranges.size() * sizeof(WCRANGE));
  return size;
}

DWORD GetFontData(HDC hdc, DWORD table, DWORD offset, void* buffer, DWORD size) {
  const std::shared_ptr<FontObject> font = lumdex::fonts::selectedFont(hdc);
  if (!font)
    return GDI_ERROR;
  std::uint64_t start = 0;
  std::uint64_t length = 0;
  // An offset equal to the length is accepted and leaves 0 bytes; only one beyond it is an error.
  if (!lumdex::fonts::tableRange(*font->face, table, start, length) || offset > length)
    return GDI_ERROR;
  // Capped one below GDI_ERROR, so that a very large size cannot be mistaken for the failure
  // value.
  const std::uint64_t available = std::min<std::uint64_t>(length - offset, GDI_ERROR - 1);
  if (!buffer || size == 0)
    return static_cast<DWORD>(available);
  const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(size, available));
  if (!font->face->readFile(start + offset, buffer, count))
    return GDI_ERROR;
  return static_cast<DWORD>(count);
}

// The process's ANSI code page supplies the language that guides the fallback choice.
HFONT lumdex::linkedFontFor(HDC hdc, char32_t code) {
  return fonts::linkedFont(hdc, code, fonts::languageOfCodePage(GetACP()));
}

HFONT lumdex::smallChineseFontFor(HDC hdc, char32_t code) {
  // Windows draws these sizes from the Song face's hand-made bitmaps; of the installed faces this
  // one's hinting keeps the strokes that a scaled outline loses.
  static constexpr char16_t kFamily[] = u"AR PL SungtiL GB";
  constexpr double kLargestPixels = 16;
  // Takes in CJK punctuation, the ideographs of Extension A, the main block and the compatibility
  // block, and the full-width forms. Kana, from 0x3040 on, lies outside these ranges.
  const bool chinese = (code >= 0x3000 && code <= 0x303F) || (code >= 0x3400 && code <= 0x4DBF) ||
                       (code >= 0x4E00 && code <= 0x9FFF) || (code >= 0xF900 && code <= 0xFAFF) ||
                       (code >= 0xFF00 && code <= 0xFFEF);
  if (!chinese)
    return nullptr;
  const std::shared_ptr<fonts::FontObject> base = fonts::selectedFont(hdc);
  // The limit is on the em size and includes 16 itself; a font of 16.5 pixels gets null.
  if (!base || base->ppem > kLargestPixels)
    return nullptr;
  const fonts::Family family = fonts::findFamily(kFamily);
  const fonts::FaceEntry* face =
      fonts::bestFace(family.faces, static_cast<int>(base->weight()), base->logFont.lfItalic != 0);
  if (!face)
    return nullptr;
  // The character is checked before a font is made, so no handle is added for a face that cannot
  // draw it.
  const std::shared_ptr<fonts::OpenFace> opened = fonts::openFace(*face);
  if (!opened || opened->glyphIndex(code) == 0)
    return nullptr;
  return fonts::fontLike(*base, *face);
}

// False both when the glyph is missing and when no font can be found for the device context.
bool lumdex::selectedFontHas(HDC hdc, char32_t code) {
  const std::shared_ptr<fonts::FontObject> font = fonts::selectedFont(hdc);
  return font && font->face->glyphIndex(code) != 0;
}
