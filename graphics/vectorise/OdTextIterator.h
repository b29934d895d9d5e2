#pragma once
// OdTextIterator walks stored UTF-16 text character by character: it decodes the percent codes
// of single-line text ("%%c", "%%d", "%%p", "%%%", "%%nnn", the toggles "%%u", "%%o", "%%k" and
// the stop code "%%v"), the escapes \U+XXXX and \M+nXXXX, and maps plain characters to the code
// space of the font: its special-sign codes, the big font's double-byte codes or the text's code
// page. OdAnsiTextIterator walks narrow text of a code page without splitting double-byte codes.

#include "runtime/OdTypes.h"
#include "runtime/containers/OdArray.h"
#include "runtime/text/OdAnsiString.h"
#include "runtime/text/OdString.h"

class OdFont;

class OdTextIterator {
public:
  // `length` -1: up to the terminating 0. `raw`: percent codes are ordinary characters.
  OdTextIterator(const OdChar* text, OdInt32 length, bool raw, OdInt32 codePage, OdFont* font,
                 OdFont* bigFont);
  virtual ~OdTextIterator() = default;

  // The font that draws what an SHX font and its big font lack (a big font of a known name, whose
  // codes are its code page's, or a Unicode font); null for none, as at construction.
  void setFallbackFont(OdFont* font);
  // The TrueType font that draws the East Asian characters (by their Unicode values) that an SHX
  // font, its big font and the fallback font lack; null for none, as at construction.
  void setTypefaceFallbackFont(OdFont* font) { m_typefaceFallbackFont = font; }

  // The next processed character; 0 when the text is exhausted (and, with stopAtV, at "%%v").
  OdUInt16 nextChar();
  // The current character, stepping once when no step has run yet.
  OdUInt16 currentChar();
  // The next piece of the source text, unchanged, of at least maxChars units unless the text ends
  // first (codes are never split): 0 nothing left, 1 the last piece, 3 more text follows.
  int nextChunk(int maxChars, OdString& out);
  // The current and every following processed character up to the ending 0.
  void collectChars(OdArray<OdUInt16>& out);
  // The raw characters from the cursor to the terminating 0 as narrow text of the target code
  // page, with \M+nXXXX and \U+XXXX escapes for what it cannot hold.
  OdAnsiString convertToCodePage(OdInt32 targetCodePage) const;

  // The escape helpers, on 16-bit text; every look-ahead stops at a 0.
  static bool isUnicodeEscape(const OdChar* text);
  static bool isMultibyteEscape(const OdChar* text);
  static bool parseUnicodeEscape(const OdChar* text, OdUInt16& out);
  // Write 7 (resp. 8) narrow characters without terminator; 0 when the buffer is smaller.
  static int formatUnicodeEscape(OdUInt16 code, char* buffer, int size);
  static int formatMultibyteEscape(OdUInt16 code, OdInt32 codePage, char* buffer, int size);
  // The code page of the digit of \M+n: 1 ansi_932, 2 ansi_950, 3 ansi_949, 4 ansi_1361,
  // 5 ansi_936, else 0.
  static OdInt32 codePageOfMultibyteDigit(OdChar digit);

  bool isUnderlined() const { return m_underline; }
  bool isOverlined() const { return m_overline; }
  bool isStrikethrough() const { return m_strikethrough; }
  bool isEndOfText() const { return m_endOfText; }
  bool isFromBigFont() const { return m_fromBigFont; }
  // The character is drawn by the fallback font: the SHX font lacks it (and the big font, when
  // there is one), the fallback font has it under the code given.
  bool isFromFallbackFont() const { return m_fromFallback; }
  // The character is drawn by the typeface fallback font under its Unicode value.
  bool isFromTypefaceFallbackFont() const { return m_fromTypefaceFallback; }
  bool isWideChar() const { return m_wideChar; }
  bool isVisible() const { return m_visible; }
  bool isStopped() const { return m_stopped; }
  void setStopAtV(bool on) { m_stopAtV = on; }
  // Off: percent codes are ordinary characters (the raw mode of the constructor).
  void setProcessCodes(bool on) { m_processCodes = on; }
  bool processesCodes() const { return m_processCodes; }
  // Where the next character is read.
  const OdChar* cursor() const { return m_cursor; }
  const OdChar* start() const { return m_start; }

protected:
  // Reads the character at the cursor without decoding and advances by one.
  virtual OdUInt16 readRawChar();
  // Whether `at` is at the end: a 0, or the end of an explicit length.
  bool atEnd(const OdChar* at) const;
  // The units left from `at` (up to the 0 or the length), counted up to `limit`.
  int available(const OdChar* at, int limit) const;
  // Changes the fonts the characters are mapped for; the big font's code page is found anew.
  void setFonts(OdFont* font, OdFont* bigFont);
  OdFont* font() const { return m_font; }
  OdFont* bigFont() const { return m_bigFont; }

private:
  // One decoding step; false when it produced no character (a toggle, a dropped code).
  bool step();
  bool plainCharacter(OdUInt16 character);
  void mapPlainCharacter(OdUInt16 character);
  // Hands the current character to the fallback font when the font lacks it and the fallback
  // has it; `character` is its Unicode value, `codePage` the code page of an escape's code.
  void takeFallback(OdUInt16 character, OdInt32 codePage = -1);
  // The fallback font's part of takeFallback: true when it takes the character.
  bool takeFallbackFont(OdUInt16 character, OdInt32 codePage);
  OdInt32 resolveBigFontCodePage();
  // The code page the codes of a big font are in; 0 when none is found.
  OdInt32 codePageOfBigFont(const OdFont& font) const;

  const OdChar* m_start;
  OdInt32 m_length;
  bool m_underline = false;
  bool m_overline = false;
  bool m_strikethrough = false;
  bool m_endOfText = false;
  bool m_fromBigFont = false;
  bool m_fromFallback = false;
  bool m_fromTypefaceFallback = false;
  bool m_wideChar = false;
  bool m_visible = false;
  OdInt32 m_codePage;
  OdInt32 m_bigFontCodePage = 0;
  // The big font's code page was looked for (found or not).
  bool m_bigFontCodePageResolved = false;
  OdInt32 m_fallbackCodePage = 0;
  bool m_fallbackCodePageResolved = false;
  OdUInt16 m_currentChar = 0;
  bool m_hasCurrent = false;
  bool m_stopped = false;
  OdFont* m_bigFont;
  OdFont* m_font;
  OdFont* m_fallbackFont = nullptr;
  OdFont* m_typefaceFallbackFont = nullptr;
  const OdChar* m_cursor;
  bool m_processCodes;
  bool m_stopAtV = false;
};

// Narrow text of a code page, character by character.
class OdAnsiTextIterator {
public:
  OdAnsiTextIterator(const OdAnsiString& text, OdInt32 codePage);

  // The next character (a byte, a double-byte code or an escape's value); 0 at the end.
  OdUInt16 nextChar();
  // Pieces of whole characters each shorter than maxBytes: 0 nothing left, 1 last, 3 more.
  int nextChunk(int maxBytes, OdAnsiString& out);
  OdUInt16 currentChar() const { return m_currentChar; }
  // Where the character last read begins.
  const char* charStart() const { return m_charStart; }

private:
  OdAnsiString m_text;
  const char* m_start;
  const char* m_cursor;
  const char* m_end;
  int m_length;
  OdInt32 m_codePage;
  bool m_doubleByte;
  OdUInt16 m_currentChar = 0;
  const char* m_charStart;
};

// True when the code page is not a multibyte one and the text holds no backslash.
bool odIsPlainAnsiText(const OdAnsiString& text, OdInt32 codePage);
// The code-page id of a name ("ANSI_936" gives 39), matched without case; 0 when none is.
OdInt32 odCodePageIdFromName(const OdString& name);
