#pragma once
// Code pages of narrow text and the conversions between them and UTF-16.
//
// Narrow text always travels with a code-page id (OdCodePageIndex): 0 to 44 name the code pages
// below, 45 (and any id above) stands for the system's current ANSI code page. Ids 22, 24, 25, 26
// and 31 are aliases of 38, 41, 40, 42 and 39. What a code page cannot hold travels as escapes
// in the narrow text: \U+XXXX (one UTF-16 code unit) and \M+NXXXX (a two-byte code of double-byte
// code page N: 1 = id 38, 2 = 41, 3 = 40, 4 = 42, 5 = 39).

#include "runtime/OdTypes.h"
#include "runtime/objects/OdResult.h"

#include <cstddef>

template <class T>
class OdMemoryAllocator;
template <class T, class A>
class OdArray;

using OdAnsiCharArray = OdArray<char, OdMemoryAllocator<char>>;
using OdWideCharArray = OdArray<OdChar, OdMemoryAllocator<OdChar>>;
using OdUtf32CharArray = OdArray<char32_t, OdMemoryAllocator<char32_t>>;

// A type of its own, so that a code page passed where a byte count is also possible (the narrow
// string constructors) picks the code-page form. The underlying 32-bit value may be any id.
enum OdCodePageIndex : OdInt32 {
  CP_UNDEFINED = 0,
  CP_ASCII = 1,
  CP_8859_1 = 2,
  CP_8859_2 = 3,
  CP_8859_3 = 4,
  CP_8859_4 = 5,
  CP_8859_5 = 6,
  CP_8859_6 = 7,
  CP_8859_7 = 8,
  CP_8859_8 = 9,
  CP_8859_9 = 10,
  CP_DOS437 = 11,
  CP_DOS850 = 12,
  CP_DOS852 = 13,
  CP_DOS855 = 14,
  CP_DOS857 = 15,
  CP_DOS860 = 16,
  CP_DOS861 = 17,
  CP_DOS863 = 18,
  CP_DOS864 = 19,
  CP_DOS865 = 20,
  CP_DOS869 = 21,
  CP_DOS932 = 22,
  CP_MACINTOSH = 23,
  CP_BIG5 = 24,
  CP_KSC5601 = 25,
  CP_JOHAB = 26,
  CP_DOS866 = 27,
  CP_ANSI_1250 = 28,
  CP_ANSI_1251 = 29,
  CP_ANSI_1252 = 30,
  CP_GB2312 = 31,
  CP_ANSI_1253 = 32,
  CP_ANSI_1254 = 33,
  CP_ANSI_1255 = 34,
  CP_ANSI_1256 = 35,
  CP_ANSI_1257 = 36,
  CP_ANSI_874 = 37,
  CP_ANSI_932 = 38,
  CP_ANSI_936 = 39,
  CP_ANSI_949 = 40,
  CP_ANSI_950 = 41,
  CP_ANSI_1361 = 42,
  CP_ANSI_1200 = 43,
  CP_ANSI_1258 = 44,
  CP_CNT = 45,
};

// The name under which drawing files record an id ("ansi_936"); 0 to 45 ("cnt"), null beyond.
const OdChar* odrxCodePageExternalName(OdCodePageIndex id);

// The Windows code page of an id after its alias is resolved; 3 (the current ANSI code page) for
// ids 0, 1, 43 and 45 up.
OdUInt32 odrxWindowsCodePage(OdCodePageIndex id);
// True for 22, 24, 25, 26, 31 and 38 to 42.
bool odrxIsDoubleByteCodePage(OdCodePageIndex id);
// True when the system converter knows the id's code page, for id 1, and for every id whose
// built-in data is complete.
bool odrxIsValidCodePage(OdCodePageIndex id);
// Whether a byte starts a two-byte code in the id's code page.
bool odrxIsLeadByte(OdUInt8 byte, OdCodePageIndex id);

// One UTF-16 code unit to a code (one byte, or lead byte x 256 + trail byte). eOk or
// eCodepageNotFound.
OdResult odrxWideCharToCode(OdChar unit, OdCodePageIndex id, OdUInt32& code);
// The same in whichever code page holds the character (the font link decides); the id serves
// only when no code page does.
OdResult odrxWideCharToCodeLinked(OdChar unit, OdCodePageIndex id, OdUInt32& code);
// A code to one UTF-16 code unit. eOk or eCodepageNotFound.
OdResult odrxCodeToWideChar(OdUInt32 code, OdCodePageIndex id, OdChar& unit);

// Whole texts. Each fills its array with the converted text plus a zero terminator and stops at
// the given length or at the first zero unit, whichever comes first. Characters a code page
// cannot hold become escapes; nothing fails on content. OdError 9 when the array cannot grow.
void odrxWideToNarrow(OdCodePageIndex id, const OdChar* text, OdInt32 length,
                      OdAnsiCharArray& narrow);
void odrxNarrowToWide(OdCodePageIndex id, const char* text, OdInt32 length, OdWideCharArray& wide);
// A length (count) of 0 means up to the first zero byte (code unit). Characters beyond U+FFFF
// are four-byte sequences on the UTF-8 side and surrogate pairs on the UTF-16 side; lone
// surrogates travel as three-byte sequences and survive a round trip.
void odrxUtf8ToWide(const char* text, OdInt32 length, OdWideCharArray& wide);
void odrxWideToUtf8(const OdChar* text, OdInt32 count, OdAnsiCharArray& utf8);
// UTF-32 (one char32_t per code point) to UTF-16 and back, as the UTF-8 pair: a length (count) of
// 0 means up to the first zero, each stops at the first zero, and a zero terminator is appended.
// Code points above U+FFFF become surrogate pairs and a pair becomes one code point; lone
// surrogates travel unchanged both ways. A value above U+10FFFF, no code point, becomes U+FFFD.
void odrxUtf32ToWide(const char32_t* text, OdInt32 length, OdWideCharArray& wide);
void odrxWideToUtf32(const OdChar* text, OdInt32 count, OdUtf32CharArray& utf32);

// Writes \U+XXXX (upper case, no terminator); returns 7, or 0 when the buffer is smaller.
int odrxFormatUnicodeEscape(OdChar unit, char* buffer, std::size_t bufferSize);
// Writes \M+NXXXX as UTF-16 (N from the id, 0 for a single-byte id); returns 8, or 0 when the
// buffer is smaller.
int odrxFormatCodeEscape(OdUInt32 code, OdCodePageIndex id, OdChar* buffer, std::size_t bufferSize);
// Whether \U+XXXX starts at text, which has `remaining` bytes left.
bool odrxIsUnicodeEscape(const char* text, std::size_t remaining);
// The code unit of an escape that odrxIsUnicodeEscape accepted.
OdChar odrxParseUnicodeEscape(const char* text);
// Whether \M+NXXXX (N from 1 to 5) starts at text, which has `remaining` bytes left.
bool odrxIsCodeEscape(const char* text, std::size_t remaining);
// The code and code-page id of an escape that odrxIsCodeEscape accepted.
void odrxParseCodeEscape(const char* text, OdUInt32& code, OdCodePageIndex& id);

// A Windows font character set to an id; 0 for a character set without one.
OdCodePageIndex odrxCodePageFromCharset(OdInt32 charset);
// The code page of an SHX big font, by file name (".shx" assumed without an extension); 0 for a
// font that is not a known big font.
OdCodePageIndex odrxCodePageFromBigFont(const OdChar* fontPath);

// Run-time start and stop: build the code-page table, and clear it.
void odrxInitCodePages();
void odrxUninitCodePages();
