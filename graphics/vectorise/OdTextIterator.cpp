/*
 * Turns drawing text into the character codes that a font set draws, and cuts or converts such
 * text. OdTextIterator walks wide text: nextChar resets the state of the character, and step
 * decodes one escape, percent code or plain unit and moves the cursor. Plain units are mapped to
 * the code that the main or big font uses, then offered to the fallback fonts when the main font
 * lacks them. Underline, overline and strikethrough persist from one character to the next.
 * OdAnsiTextIterator does a simpler walk over bytes, without fonts or percent codes.
 */
#include "graphics/vectorise/OdTextIterator.h"

#include "graphics/vectorise/OdFont.h"
#include "runtime/objects/OdError.h"
#include "runtime/system/OdRxSystemServices.h"
#include "runtime/text/OdCodePage.h"

#include <vector>

namespace {
// The ids searched by name run from 0 to 45.
constexpr int kCodePageCount = 46;

bool isWideRange(OdUInt32 code) {
  return (code >= 0x4E00 && code <= 0x9FFF) || (code >= 0x3000 && code <= 0x30FF);
}

// The characters of East Asian scripts: radicals, symbols and kana, the unified ideographs and
// their first extension, Hangul syllables, compatibility ideographs and forms, full-width forms.
bool isEastAsian(OdUInt32 code) {
  return (code >= 0x2E80 && code <= 0x9FFF) || (code >= 0xAC00 && code <= 0xD7AF) ||
         (code >= 0xF900 && code <= 0xFAFF) || (code >= 0xFE30 && code <= 0xFE4F) ||
         (code >= 0xFF00 && code <= 0xFFEF);
}

int hexValue(OdChar unit) {
  if (unit >= u'0' && unit <= u'9')
    return unit - u'0';
  if (unit >= u'a' && unit <= u'f')
    return unit - u'a' + 10;
  if (unit >= u'A' && unit <= u'F')
    return unit - u'A' + 10;
  return -1;
}

// Up to `count` ASCII units of the text as narrow characters; stops at a 0 or another unit.
std::size_t narrowWindow(const OdChar* text, std::size_t count, char* out) {
  std::size_t n = 0;
  while (n < count && text[n] != 0 && text[n] < 0x80) {
    out[n] = static_cast<char>(text[n]);
    ++n;
  }
  return n;
}

// The caller must have checked that four hexadecimal digits follow: hexValue's -1 would set all
// the bits. "00B0" gives 0x00B0.
OdUInt16 hexCode(const OdChar* digits) {
  OdUInt16 value = 0;
  for (int i = 0; i < 4; ++i)
    value = static_cast<OdUInt16>((value << 4) | hexValue(digits[i]));
  return value;
}

// The ANSI twin of an old DOS double-byte code page.
OdInt32 ansiTwin(OdInt32 codePage) {
  // Ids outside the list map to themselves, so two pages can be compared by their twins whichever
  // form each one has.
  switch (codePage) {
  case 22:
    return 38;
  case 24:
    return 41;
  case 25:
    return 40;
  case 26:
    return 42;
  case 31:
    return 39;
  default:
    return codePage;
  }
}

// High byte first: 0x82A0 gives the bytes 82 and A0, while 0x41 gives one byte.
void appendCodeBytes(std::vector<char>& out, OdUInt32 code) {
  if (code > 0xFF)
    out.push_back(static_cast<char>((code >> 8) & 0xFF));
  out.push_back(static_cast<char>(code & 0xFF));
}
} // namespace

// The iterator keeps the caller's pointer, so the text must outlive it. A length of -1 means that
// a 0 ends the text; null reads as empty text.
OdTextIterator::OdTextIterator(const OdChar* text, OdInt32 length, bool raw, OdInt32 codePage,
                               OdFont* font, OdFont* bigFont)
    : m_start(text ? text : u""), m_length(length), m_codePage(codePage), m_bigFont(bigFont),
      m_font(font), m_cursor(m_start), m_processCodes(!raw) {}

// A 0 unit ends the text even before the given length is reached. The length is tested first, so
// the unit at that position is not read.
bool OdTextIterator::atEnd(const OdChar* at) const {
  // A text of a given length need not hold a terminator: nothing past it is read.
  return (m_length != -1 && at >= m_start + m_length) || *at == 0;
}

// Looks ahead one unit at a time and stops at the end, so step can ask for eight units near the
// end of a text without reading beyond it.
int OdTextIterator::available(const OdChar* at, int limit) const {
  int count = 0;
  while (count < limit && !atEnd(at + count))
    ++count;
  return count;
}

// The code page belongs to the font, so the cached one is dropped and takeFallbackFont works it
// out again when next needed.
void OdTextIterator::setFallbackFont(OdFont* font) {
  m_fallbackFont = font;
  m_fallbackCodePage = 0;
  m_fallbackCodePageResolved = false;
}

// Resets the cached big font code page for the same reason; a stale one would convert characters
// to the wrong codes. The cursor and the toggles stay as they are.
void OdTextIterator::setFonts(OdFont* font, OdFont* bigFont) {
  m_font = font;
  m_bigFont = bigFont;
  m_bigFontCodePage = 0;
  m_bigFontCodePageResolved = false;
}

// Makes no end test; step reaches it only after nextChar has found a unit at the cursor.
OdUInt16 OdTextIterator::readRawChar() {
  m_currentChar = *m_cursor;
  ++m_cursor;
  return m_currentChar;
}

// The first call reads a character; later calls repeat the stored one without moving. The end of
// the text is told by the 0 that nextChar returns.
OdUInt16 OdTextIterator::currentChar() {
  if (!m_hasCurrent)
    return nextChar();
  return m_currentChar;
}

OdUInt16 OdTextIterator::nextChar() {
  // Toggles and dropped codes produce no character: the loop takes the next one (a run of them
  // of any length costs no stack).
  for (;;) {
    m_stopped = false;
    if (atEnd(m_cursor)) {
      m_endOfText = true;
      return 0;
    }
    // The end flag is raised together with the last character, not one call later. This test
    // covers a single remaining unit; the one after step covers codes of several units, such as a
    // closing "%%c".
    if (atEnd(m_cursor + 1))
      m_endOfText = true;
    m_currentChar = 0;
    m_visible = true;
    m_fromBigFont = false;
    m_fromFallback = false;
    m_fromTypefaceFallback = false;
    if (!step())
      continue;
    if (atEnd(m_cursor))
      m_endOfText = true;
    m_hasCurrent = true;
    return m_currentChar;
  }
}

// Decodes one item at the cursor and returns false when it yields no character. The available
// tests come first because the decoders read a fixed number of units. Both backslash escapes are
// decoded in raw mode too; only the percent codes depend on m_processCodes.
bool OdTextIterator::step() {
  const OdChar* at = m_cursor;
  if (available(at, 8) == 8 && isMultibyteEscape(at)) {
    // In \M+182A0 the digit 1 selects code page 38 and the last four digits give the code 0x82A0.
    const OdInt32 codePage = codePageOfMultibyteDigit(at[3]);
    m_currentChar = hexCode(at + 4);
    m_cursor += 8;
    if (m_bigFont && m_bigFont->hasCharacter(m_currentChar))
      m_fromBigFont = true;
    if (odrxIsDoubleByteCodePage(static_cast<OdCodePageIndex>(codePage)))
      m_wideChar = true;
    OdChar character = 0;
    // The fallback fonts are chosen by Unicode character, so the code is converted first. An
    // escape with digit 0 names no code page and gets no fallback.
    if (!m_fromBigFont && codePage != 0 &&
        odrxCodeToWideChar(m_currentChar, static_cast<OdCodePageIndex>(codePage), character) == eOk)
      takeFallback(character, codePage);
    return true;
  }
  if (available(at, 7) == 7 && isUnicodeEscape(at)) {
    const OdUInt16 code = hexCode(at + 3);
    m_cursor += 7;
    OdChar mapped = code;
    // A special sign mapped for the main font wins over the big font and the fallbacks.
    if (odgiMapSpecialCharacter(m_font, code, mapped)) {
      m_currentChar = mapped;
    } else {
      m_currentChar = code;
      if (m_bigFont && m_bigFont->hasCharacter(code))
        m_fromBigFont = true;
      else
        takeFallback(code);
    }
    return true;
  }
  // Three units are needed, so a "%%" that closes the text is read as two plain percent signs.
  if (at[0] == u'%' && available(at, 3) == 3 && at[1] == u'%') {
    // Raw text gives one percent sign per call: "%%c" comes out as '%', '%' and 'c'.
    if (!m_processCodes) {
      m_currentChar = u'%';
      ++m_cursor;
      return true;
    }
    const OdChar code = at[2];
    const OdChar lower = (code >= u'A' && code <= u'Z') ? OdChar(code - u'A' + u'a') : code;
    switch (lower) {
    case u'%':
      m_currentChar = u'%';
      m_cursor += 3;
      return true;
    case u'c':
      m_currentChar = odgiDiameterSignCode(m_font);
      m_cursor += 3;
      return true;
    case u'd':
      m_currentChar = odgiDegreeSignCode(m_font);
      m_cursor += 3;
      return true;
    case u'p':
      m_currentChar = odgiPlusMinusSignCode(m_font);
      m_cursor += 3;
      return true;
    case u'u':
      // The toggles return false, so nextChar goes on to the next item with the new state in
      // force.
      m_underline = !m_underline;
      m_cursor += 3;
      return false;
    case u'o':
      m_overline = !m_overline;
      m_cursor += 3;
      return false;
    case u'k':
      m_strikethrough = !m_strikethrough;
      m_cursor += 3;
      return false;
    default:
      break;
    }
    if (lower == u'v' && m_stopAtV) {
      // The character is 0 as at the end of the text; m_stopped is what lets nextChunk tell the
      // two apart. Without m_stopAtV the code is treated as an unknown one below.
      m_stopped = true;
      m_currentChar = 0;
      m_cursor += 3;
      return true;
    }
    if (code >= u'0' && code <= u'9') {
      // At most three digits are taken, so "%%0655" gives character 65 and leaves the last '5' as
      // plain text. The largest value, 999, fits the 16-bit character.
      m_cursor += 2;
      OdUInt32 value = 0;
      for (int digits = 0; digits < 3 && !atEnd(m_cursor) && *m_cursor >= u'0' && *m_cursor <= u'9';
           ++digits)
        value = value * 10 + static_cast<OdUInt32>(*m_cursor++ - u'0');
      m_currentChar = static_cast<OdUInt16>(value);
      const OdUInt32 kind = m_font ? m_font->flags() : 0;
      if (m_font && !(kind & OdFont::kShapes10) && value >= 127 && value <= 129 &&
          !m_font->hasCharacter(m_currentChar)) {
        // The signs of the standard shape fonts at 127 to 129, in a font that stands in for a
        // missing shape font and has no shapes there.
        if (value == 127)
          m_currentChar = odgiDegreeSignCode(m_font);
        else if (value == 128)
          m_currentChar = odgiPlusMinusSignCode(m_font);
        else
          m_currentChar = odgiDiameterSignCode(m_font);
      } else if (kind & OdFont::kShapes10) {
        // Fonts with this flag get the three signs from 256 to 258 instead, in the same order:
        // degree, plus-minus, diameter.
        if (value == 256)
          m_currentChar = odgiDegreeSignCode(m_font);
        else if (value == 257)
          m_currentChar = odgiPlusMinusSignCode(m_font);
        else if (value == 258)
          m_currentChar = odgiDiameterSignCode(m_font);
      }
      return true;
    }
    // An unknown code takes all three units. With a big font it vanishes; otherwise its letter
    // remains, so "%%x" gives 'x'.
    m_cursor += 3;
    if (m_bigFont)
      return false;
    m_currentChar = code;
    return true;
  }
  // readRawChar has already moved the cursor, so the mapping finds the following unit at m_cursor
  // when it looks for a trail byte.
  return plainCharacter(readRawChar());
}

namespace {

// The system's ANSI code page when it is a multi-byte one; 0 otherwise and for services that
// know none.
OdInt32 multiByteSystemCodePage() {
  const OdRxSystemServices* services = odrxSystemServices();
  OdInt32 codePage = 0;
  // Services that throw count as having no code page, so the error does not interrupt the reading
  // of text.
  try {
    codePage = services ? services->systemCodePage() : 0;
  } catch (const OdError&) {
    return 0;
  }
  return odrxIsDoubleByteCodePage(static_cast<OdCodePageIndex>(codePage)) ? codePage : 0;
}

} // namespace

OdInt32 OdTextIterator::codePageOfBigFont(const OdFont& font) const {
  // The code page of a known big-font name, else the text's, else the system's ANSI code page,
  // each only when it is a multi-byte one.
  const OdString fileName = font.getFileName();
  OdInt32 codePage = fileName.isEmpty() ? 0 : odrxCodePageFromBigFont(fileName.wideChars());
  if (codePage == 0 && odrxIsDoubleByteCodePage(static_cast<OdCodePageIndex>(m_codePage)))
    codePage = m_codePage;
  if (codePage == 0)
    codePage = multiByteSystemCodePage();
  return codePage;
}

OdInt32 OdTextIterator::resolveBigFontCodePage() {
  // The flag is separate from the value because 0 is a valid result: a font without a code page is
  // looked up once, not for every character.
  if (m_bigFontCodePageResolved || !m_bigFont)
    return m_bigFontCodePage;
  m_bigFontCodePage = codePageOfBigFont(*m_bigFont);
  m_bigFontCodePageResolved = true;
  return m_bigFontCodePage;
}

// Here character is the Unicode value, while m_currentChar holds the code meant for the main font.
// A fallback is tried only when the big font did not supply the character and a main font that is
// not TrueType lacks the code. The fallback font comes before the typeface, which serves East
// Asian characters only.
void OdTextIterator::takeFallback(OdUInt16 character, OdInt32 codePage) {
  if ((!m_fallbackFont && !m_typefaceFallbackFont) || m_fromBigFont || !m_font ||
      (m_font->flags() & OdFont::kTrueType) || m_font->hasCharacter(m_currentChar))
    return;
  if (m_fallbackFont && takeFallbackFont(character, codePage))
    return;
  if (!m_typefaceFallbackFont || !isEastAsian(character) ||
      !m_typefaceFallbackFont->hasCharacter(static_cast<OdChar>(character)))
    return;
  m_fromTypefaceFallback = true;
  m_currentChar = character;
  m_wideChar = true;
}

// Changes the current character only on success, so after false the caller can still try the
// typeface.
bool OdTextIterator::takeFallbackFont(OdUInt16 character, OdInt32 codePage) {
  if (!m_fallbackCodePageResolved) {
    // A big font's codes are those of its code page; a font of any other kind is a Unicode font.
    m_fallbackCodePage =
        (m_fallbackFont->flags() & OdFont::kBigFont) ? codePageOfBigFont(*m_fallbackFont) : 0;
    m_fallbackCodePageResolved = true;
  }
  const bool bigFont = (m_fallbackFont->flags() & OdFont::kBigFont) != 0;
  // Without a code page there is no way to find a big font's code for the character.
  if (bigFont && m_fallbackCodePage == 0)
    return false;
  OdUInt32 code = character;
  // A code that came from an escape in the fallback font's own code page is used as it is; others
  // are converted from the Unicode character.
  if (codePage >= 0 && codePage == m_fallbackCodePage) {
    code = m_currentChar;
  } else if (bigFont &&
             odrxWideCharToCode(character, static_cast<OdCodePageIndex>(m_fallbackCodePage),
                                code) != eOk) {
    return false;
  }
  // The code is about to be narrowed to 16 bits, so a larger one is refused rather than cut.
  if (code > 0xFFFF || !m_fallbackFont->hasCharacter(static_cast<OdChar>(code)))
    return false;
  m_fromFallback = true;
  m_currentChar = static_cast<OdUInt16>(code);
  if (isWideRange(character) || character > 0xFF00)
    m_wideChar = true;
  return true;
}

bool OdTextIterator::plainCharacter(OdUInt16 character) {
  // The cursor shows whether the mapping consumed a second unit.
  const OdChar* const before = m_cursor;
  mapPlainCharacter(character);
  // A lead byte joined with the next unit is a big font's code.
  if (m_cursor == before)
    takeFallback(character);
  return true;
}

// Picks the code by the first rule that fits: a special sign, a TrueType font's Unicode value, the
// big font's code page, a joined byte pair, the text's code page, and last the character
// unchanged.
void OdTextIterator::mapPlainCharacter(OdUInt16 character) {
  m_wideChar = false;
  OdChar mapped = character;
  if (odgiMapSpecialCharacter(m_font, character, mapped)) {
    m_currentChar = mapped;
    return;
  }
  if (m_font && (m_font->flags() & OdFont::kTrueType)) {
    if (isWideRange(character))
      m_wideChar = true;
    m_currentChar = character;
    return;
  }
  if (m_bigFont && (m_bigFont->flags() & OdFont::kBigFont)) {
    const OdInt32 codePage = resolveBigFontCodePage();
    OdUInt32 code = 0;
    if (codePage != 0 &&
        odrxWideCharToCode(character, static_cast<OdCodePageIndex>(codePage), code) == eOk) {
      if (m_bigFont->hasCharacter(static_cast<OdChar>(code))) {
        m_fromBigFont = true;
        if (isWideRange(character) || character > 0xFF00)
          m_wideChar = true;
        m_currentChar = static_cast<OdUInt16>(code);
        return;
      }
      // The big font lacks the character, but its code still serves a main font that is not a
      // Unicode one. With a Unicode main font the steps below go on with the original character.
      if (m_font && !(m_font->flags() & OdFont::kUnifont)) {
        m_currentChar = static_cast<OdUInt16>(code);
        return;
      }
    }
  }
  // Covers text that holds one byte per unit: 0x82 followed by 0xA0 becomes 0x82A0. The second
  // unit is consumed only once the big font is known to have the joined code; otherwise the lead
  // byte stands alone.
  if (m_bigFont && character <= 0xFF && !atEnd(m_cursor) && *m_cursor <= 0xFF &&
      m_bigFont->isLeadByte(character)) {
    const OdUInt16 joined = static_cast<OdUInt16>((character << 8) + *m_cursor);
    if (m_bigFont->hasCharacter(joined)) {
      ++m_cursor;
      m_fromBigFont = true;
      m_wideChar = true;
      m_currentChar = joined;
      return;
    }
  }
  if (m_font && !(m_font->flags() & OdFont::kUnifont)) {
    if (isWideRange(character))
      m_wideChar = true;
    OdUInt32 code = 0;
    const auto codePage = static_cast<OdCodePageIndex>(m_codePage);
    // The linked conversion is tried only when the text's own code page has no code for the
    // character.
    if (odrxWideCharToCode(character, codePage, code) == eOk ||
        odrxWideCharToCodeLinked(character, codePage, code) == eOk) {
      m_currentChar = static_cast<OdUInt16>(code);
      return;
    }
  }
  m_currentChar = character;
}

// Returns 0 when nothing is left, 1 for the last piece and 3 when more follows. The characters
// serve only to move the cursor; the piece is the source text with its codes intact. Since the
// limit is tested after each character, a piece can exceed it: with codes processed and a limit of
// 4, "ab%%cd" gives the five units "ab%%c".
int OdTextIterator::nextChunk(int maxChars, OdString& out) {
  const OdChar* from = m_cursor;
  OdUInt16 last = nextChar();
  out = OdString();
  // Both tests are needed: a rest made only of toggles also returns 0 but moves the cursor, and it
  // still counts as a piece.
  if (last == 0 && m_cursor == from)
    return 0;
  int result = 1;
  while (last != 0 || m_stopped) {
    if (m_cursor - from >= maxChars) {
      // A piece that ends with the text is the last one.
      result = atEnd(m_cursor) ? 1 : 3;
      break;
    }
    last = nextChar();
  }
  out = OdString(from, static_cast<int>(m_cursor - from));
  return result;
}

// Begins with the current character, not the one after it, and ends at the first 0, which a stop
// at "%%v" also gives.
void OdTextIterator::collectChars(OdArray<OdUInt16>& out) {
  for (OdUInt16 character = currentChar(); character != 0; character = nextChar())
    out.append(character);
}

// Converts from the cursor to the end without moving it. Percent codes and escapes in the text are
// copied as ordinary characters, not decoded.
OdAnsiString OdTextIterator::convertToCodePage(OdInt32 targetCodePage) const {
  std::vector<char> bytes;
  const auto target = static_cast<OdCodePageIndex>(targetCodePage);
  const OdInt32 source = ansiTwin(m_codePage);
  for (const OdChar* at = m_cursor; !atEnd(at); ++at) {
    const OdChar character = *at;
    if (character < 127) {
      bytes.push_back(static_cast<char>(character));
      continue;
    }
    if (odrxIsDoubleByteCodePage(target) || ansiTwin(targetCodePage) == source) {
      OdUInt32 code = 0;
      OdChar back = 0;
      // Converting there and back rejects a code that stands for a different character in the
      // target page.
      if (odrxWideCharToCode(character, target, code) == eOk &&
          odrxCodeToWideChar(code, target, back) == eOk && back == character) {
        // In the same code page family the bytes can be written directly; for another double-byte
        // page the code goes into an escape that names its page.
        if (ansiTwin(targetCodePage) == source) {
          appendCodeBytes(bytes, code);
        } else {
          char escape[8];
          if (formatMultibyteEscape(static_cast<OdUInt16>(code), targetCodePage, escape, 8) == 8)
            bytes.insert(bytes.end(), escape, escape + 8);
        }
        continue;
      }
      // Next the text's own code page is tried, and the bytes are then written without an escape.
      if (odrxWideCharToCode(character, static_cast<OdCodePageIndex>(m_codePage), code) == eOk) {
        appendCodeBytes(bytes, code);
        continue;
      }
    }
    // What has no code is kept as a seven-character Unicode escape. The buffer has no room for a
    // terminator, and the insertion goes by count.
    char escape[7];
    if (formatUnicodeEscape(character, escape, 7) == 7)
      bytes.insert(bytes.end(), escape, escape + 7);
  }
  return OdAnsiString(bytes.data(), static_cast<int>(bytes.size()), target);
}

bool OdTextIterator::isUnicodeEscape(const OdChar* text) {
  char window[7];
  // Null text gives an empty window, and a 0 or a unit beyond ASCII shortens it; the count passed
  // on tells the test how much is there.
  const std::size_t n = text ? narrowWindow(text, 7, window) : 0;
  return odrxIsUnicodeEscape(window, n);
}

bool OdTextIterator::isMultibyteEscape(const OdChar* text) {
  char window[8];
  const std::size_t n = text ? narrowWindow(text, 8, window) : 0;
  if (n < 8 || window[3] < '0' || window[3] > '5')
    return false;
  // Only the local copy changes; step reads the real digit from the text.
  window[3] = '1'; // digit 0 (no code page) is accepted here too
  return odrxIsCodeEscape(window, n);
}

// Leaves the output untouched when the text does not start with an escape.
bool OdTextIterator::parseUnicodeEscape(const OdChar* text, OdUInt16& out) {
  if (!isUnicodeEscape(text))
    return false;
  out = hexCode(text + 3);
  return true;
}

int OdTextIterator::formatUnicodeEscape(OdUInt16 code, char* buffer, int size) {
  if (!buffer || size < 7)
    return 0;
  return odrxFormatUnicodeEscape(code, buffer, static_cast<std::size_t>(size));
}

// Returns 8, or 0 with the buffer untouched when it is too small or the code cannot be formatted.
// No terminator is written.
int OdTextIterator::formatMultibyteEscape(OdUInt16 code, OdInt32 codePage, char* buffer, int size) {
  if (!buffer || size < 8)
    return 0;
  OdChar wide[8];
  if (odrxFormatCodeEscape(code, static_cast<OdCodePageIndex>(codePage), wide, 8) != 8)
    return 0;
  for (int i = 0; i < 8; ++i)
    buffer[i] = static_cast<char>(wide[i]);
  return 8;
}

// The five pages are the ones ansiTwin maps to; any other digit gives 0, no code page.
OdInt32 OdTextIterator::codePageOfMultibyteDigit(OdChar digit) {
  switch (digit) {
  case u'1':
    return 38;
  case u'2':
    return 41;
  case u'3':
    return 40;
  case u'4':
    return 42;
  case u'5':
    return 39;
  default:
    return 0;
  }
}

// The pointers refer to m_text and not to the argument, so m_text must be initialised before them
// and stay unchanged while the iterator is in use.
OdAnsiTextIterator::OdAnsiTextIterator(const OdAnsiString& text, OdInt32 codePage)
    : m_text(text), m_start(m_text.chars()), m_cursor(m_start), m_end(m_start + m_text.length()),
      m_length(m_text.length()), m_codePage(codePage),
      m_doubleByte(odrxIsDoubleByteCodePage(static_cast<OdCodePageIndex>(codePage))),
      m_charStart(m_start) {}

// Returns 0 at the end, but a 0 byte inside the text gives 0 as well; nextChunk therefore watches
// the cursor and not the result.
OdUInt16 OdAnsiTextIterator::nextChar() {
  m_charStart = m_cursor;
  if (m_cursor >= m_end) {
    m_currentChar = 0;
    return 0;
  }
  const auto remaining = static_cast<std::size_t>(m_end - m_cursor);
  if (odrxIsUnicodeEscape(m_cursor, remaining)) {
    m_currentChar = odrxParseUnicodeEscape(m_cursor);
    m_cursor += 7;
    return m_currentChar;
  }
  if (odrxIsCodeEscape(m_cursor, remaining)) {
    OdUInt32 code = 0;
    OdCodePageIndex id{};
    odrxParseCodeEscape(m_cursor, code, id);
    m_currentChar = static_cast<OdUInt16>(code);
    m_cursor += 8;
    return m_currentChar;
  }
  // The cast to an unsigned byte keeps values above 0x7F from turning negative before they are
  // widened or shifted.
  const auto lead = static_cast<OdUInt8>(*m_cursor++);
  m_currentChar = lead;
  // A lead byte at the end of the text or before a 0 has no partner and is returned alone.
  if (m_doubleByte && m_cursor < m_end && *m_cursor != 0 &&
      odrxIsLeadByte(lead, static_cast<OdCodePageIndex>(m_codePage))) {
    m_currentChar = static_cast<OdUInt16>((lead << 8) | static_cast<OdUInt8>(*m_cursor++));
  }
  return m_currentChar;
}

// Uses the same results as the wide form: 0, 1 for the last piece, 3 when more follows. With
// maxBytes 4, "abcdef" gives "abc": the fourth byte reaches the limit and is put back. Going back
// by whole characters never splits an escape or a byte pair.
int OdAnsiTextIterator::nextChunk(int maxBytes, OdAnsiString& out) {
  out = OdAnsiString();
  if (m_cursor >= m_end)
    return 0;
  const char* from = m_cursor;
  while (m_cursor < m_end) {
    const char* before = m_cursor;
    nextChar();
    // Each piece stays shorter than maxBytes; a single character longer than that goes whole.
    if (m_cursor - from >= maxBytes && before != from) {
      m_cursor = before;
      break;
    }
  }
  out = OdAnsiString(from, static_cast<int>(m_cursor - from),
                     static_cast<OdCodePageIndex>(m_codePage));
  return m_cursor >= m_end ? 1 : 3;
}

// True when each byte is one character: no byte pairs, and no backslash that could begin an
// escape. Percent codes are not looked for.
bool odIsPlainAnsiText(const OdAnsiString& text, OdInt32 codePage) {
  return !odrxIsDoubleByteCodePage(static_cast<OdCodePageIndex>(codePage)) &&
         text.findChar('\\') < 0;
}

// Searches downwards, so the highest id wins if two share a name. An unknown name gives 0, the
// same answer as a match on id 0.
OdInt32 odCodePageIdFromName(const OdString& name) {
  for (OdInt32 id = kCodePageCount - 1; id >= 0; --id) {
    const OdChar* known = odrxCodePageExternalName(static_cast<OdCodePageIndex>(id));
    if (known && name.compareIgnoringCase(known) == 0)
      return id;
  }
  return 0;
}
