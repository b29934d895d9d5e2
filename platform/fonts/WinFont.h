#pragma once
// GDI fonts over fontconfig, FreeType, HarfBuzz and ICU: logical fonts, face enumeration,
// metrics, glyph outlines and indices, character placement and raw font data.
//
// A font (HFONT) is a resolved face: a file, a face index in it, a size and the bold and oblique
// simulations. Face names resolve as GDI resolves them: an installed family of that name, else a
// Windows face of the substitution table (Arial, 宋体, ...), else fontconfig's strong alias, and a
// face found for another name is reported under the asked one. Sizes and metrics are in device
// pixels (the MM_TEXT mapping); text is UTF-16.

#include "platform/fonts/WinGdiTypes.h"
#include "platform/win32/WinTypes.h"

#include <cstddef>

inline constexpr int LF_FACESIZE = 32;
inline constexpr int LF_FULLFACESIZE = 64;

// Character sets.
inline constexpr BYTE ANSI_CHARSET = 0;
inline constexpr BYTE DEFAULT_CHARSET = 1;
inline constexpr BYTE SYMBOL_CHARSET = 2;
inline constexpr BYTE SHIFTJIS_CHARSET = 128;
inline constexpr BYTE HANGUL_CHARSET = 129;
inline constexpr BYTE JOHAB_CHARSET = 130;
inline constexpr BYTE GB2312_CHARSET = 134;
inline constexpr BYTE CHINESEBIG5_CHARSET = 136;
inline constexpr BYTE GREEK_CHARSET = 161;
inline constexpr BYTE TURKISH_CHARSET = 162;
inline constexpr BYTE VIETNAMESE_CHARSET = 163;
inline constexpr BYTE HEBREW_CHARSET = 177;
inline constexpr BYTE ARABIC_CHARSET = 178;
inline constexpr BYTE BALTIC_CHARSET = 186;
inline constexpr BYTE RUSSIAN_CHARSET = 204;
inline constexpr BYTE THAI_CHARSET = 222;
inline constexpr BYTE EASTEUROPE_CHARSET = 238;

// Weights.
inline constexpr LONG FW_DONTCARE = 0;
inline constexpr LONG FW_THIN = 100;
inline constexpr LONG FW_NORMAL = 400;
inline constexpr LONG FW_SEMIBOLD = 600;
inline constexpr LONG FW_BOLD = 700;

// Precision, quality, pitch and family bytes of LOGFONTW.
inline constexpr BYTE OUT_DEFAULT_PRECIS = 0;
inline constexpr BYTE OUT_STROKE_PRECIS = 3;
inline constexpr BYTE OUT_TT_PRECIS = 4;
inline constexpr BYTE OUT_DEVICE_PRECIS = 5;
inline constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
inline constexpr BYTE CLIP_STROKE_PRECIS = 2;
inline constexpr BYTE DEFAULT_QUALITY = 0;
inline constexpr BYTE DRAFT_QUALITY = 1;
inline constexpr BYTE PROOF_QUALITY = 2;
inline constexpr BYTE DEFAULT_PITCH = 0;
inline constexpr BYTE FIXED_PITCH = 1;
inline constexpr BYTE VARIABLE_PITCH = 2;
inline constexpr BYTE FF_DONTCARE = 0x00;
inline constexpr BYTE FF_ROMAN = 0x10;
inline constexpr BYTE FF_SWISS = 0x20;
inline constexpr BYTE FF_MODERN = 0x30;
inline constexpr BYTE FF_SCRIPT = 0x40;
inline constexpr BYTE FF_DECORATIVE = 0x50;

struct LOGFONTW {
  LONG lfHeight; // > 0 cell height, < 0 minus the em height, 0 the default (12 px em)
  LONG lfWidth;  // 0, or the average character width the font is stretched to
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  WCHAR lfFaceName[LF_FACESIZE];
};
static_assert(sizeof(LOGFONTW) == 92);

// Text metrics. tmPitchAndFamily bits: TMPF_FIXED_PITCH set means variable pitch, as on Windows.
inline constexpr BYTE TMPF_FIXED_PITCH = 0x01;
inline constexpr BYTE TMPF_VECTOR = 0x02;
inline constexpr BYTE TMPF_DEVICE = 0x08;
inline constexpr BYTE TMPF_TRUETYPE = 0x04;

struct TEXTMETRICW {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};
static_assert(sizeof(TEXTMETRICW) == 60);

// What enumeration hands the callback: an ENUMLOGFONTEXW (its first member the LOGFONTW) and a
// NEWTEXTMETRICEXW (its first fields those of TEXTMETRICW).
inline constexpr DWORD NTM_ITALIC = 0x00000001;
inline constexpr DWORD NTM_BOLD = 0x00000020;
inline constexpr DWORD NTM_REGULAR = 0x00000040;
inline constexpr DWORD NTM_PS_OPENTYPE = 0x00020000;
inline constexpr DWORD NTM_TT_OPENTYPE = 0x00040000;

struct ENUMLOGFONTEXW {
  LOGFONTW elfLogFont;
  WCHAR elfFullName[LF_FULLFACESIZE];
  WCHAR elfStyle[LF_FACESIZE];
  WCHAR elfScript[LF_FACESIZE];
};

struct NEWTEXTMETRICW {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
  DWORD ntmFlags;
  UINT ntmSizeEM;
  UINT ntmCellHeight;
  UINT ntmAvgWidth;
};
static_assert(offsetof(NEWTEXTMETRICW, tmCharSet) == offsetof(TEXTMETRICW, tmCharSet));
static_assert(offsetof(NEWTEXTMETRICW, ntmFlags) == sizeof(TEXTMETRICW));

struct FONTSIGNATURE {
  DWORD fsUsb[4];
  DWORD fsCsb[2];
};

struct NEWTEXTMETRICEXW {
  NEWTEXTMETRICW ntmTm;
  FONTSIGNATURE ntmFontSig;
};

inline constexpr DWORD RASTER_FONTTYPE = 0x0001;
inline constexpr DWORD DEVICE_FONTTYPE = 0x0002;
inline constexpr DWORD TRUETYPE_FONTTYPE = 0x0004;

// Called once per (face, character set) pair; 0 stops the enumeration.
using FONTENUMPROCW = int (*)(const LOGFONTW* logFont, const TEXTMETRICW* textMetric,
                              DWORD fontType, LPARAM lParam);

// Lists the faces of `logFont->lfFaceName` (one face per family when it is empty), with the
// character set `logFont->lfCharSet` (DEFAULT_CHARSET: every set a face covers). The LOGFONTW of a
// face holds its cell height at one pixel per font unit, width 0, its weight (100 to 900), italic
// byte and the character set of the call; faces with TrueType outlines come first. Returns the
// last callback result (1 when nothing was listed).
int EnumFontFamiliesExW(HDC hdc, const LOGFONTW* logFont, FONTENUMPROCW proc, LPARAM lParam,
                        DWORD flags);

// A font for the logical font; null only for a null argument or when no scalable face is
// installed at all. The face of a weight of 600 or more that is lighter than 600 is emboldened,
// an upright face asked for italic is slanted.
HFONT CreateFontIndirectW(const LOGFONTW* logFont);

// Metrics of the font selected into the device context.
BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* metrics);

struct PANOSE {
  BYTE bFamilyType;
  BYTE bSerifStyle;
  BYTE bWeight;
  BYTE bProportion;
  BYTE bContrast;
  BYTE bStrokeVariation;
  BYTE bArmStyle;
  BYTE bLetterform;
  BYTE bMidline;
  BYTE bXHeight;
};

// The otmp... members hold byte offsets from the start of the structure to the UTF-16 names that
// follow it, as on Windows.
struct OUTLINETEXTMETRICW {
  UINT otmSize;
  TEXTMETRICW otmTextMetrics;
  BYTE otmFiller;
  PANOSE otmPanoseNumber;
  UINT otmfsSelection;
  UINT otmfsType;
  int otmsCharSlopeRise;
  int otmsCharSlopeRun;
  int otmItalicAngle;
  UINT otmEMSquare;
  int otmAscent;
  int otmDescent;
  UINT otmLineGap;
  UINT otmsCapEmHeight;
  UINT otmsXHeight;
  RECT otmrcFontBox;
  int otmMacAscent;
  int otmMacDescent;
  UINT otmMacLineGap;
  UINT otmusMinimumPPEM;
  POINT otmptSubscriptSize;
  POINT otmptSubscriptOffset;
  POINT otmptSuperscriptSize;
  POINT otmptSuperscriptOffset;
  UINT otmsStrikeoutSize;
  int otmsStrikeoutPosition;
  int otmsUnderscoreSize;
  int otmsUnderscorePosition;
  char* otmpFamilyName;
  char* otmpFaceName;
  char* otmpStyleName;
  char* otmpFullName;
};

// A null buffer returns the size the metrics and their names need; otherwise up to `size` bytes
// of them are written and the number written is returned (0 on failure).
UINT GetOutlineTextMetricsW(HDC hdc, UINT size, OUTLINETEXTMETRICW* metrics);

// Glyph outlines.
inline constexpr UINT GGO_METRICS = 0;
inline constexpr UINT GGO_BITMAP = 1;
inline constexpr UINT GGO_NATIVE = 2;
inline constexpr UINT GGO_BEZIER = 3;
inline constexpr UINT GGO_GLYPH_INDEX = 0x0080;
inline constexpr UINT GGO_UNHINTED = 0x0100;

inline constexpr DWORD TT_POLYGON_TYPE = 24;
inline constexpr WORD TT_PRIM_LINE = 1;
inline constexpr WORD TT_PRIM_QSPLINE = 2;
inline constexpr WORD TT_PRIM_CSPLINE = 3;

// 16.16 fixed point: value + fract / 65536.
struct FIXED {
  WORD fract;
  short value;
};
static_assert(sizeof(FIXED) == 4);

struct MAT2 {
  FIXED eM11;
  FIXED eM12;
  FIXED eM21;
  FIXED eM22;
};
static_assert(sizeof(MAT2) == 16);

struct POINTFX {
  FIXED x;
  FIXED y;
};
static_assert(sizeof(POINTFX) == 8);

struct GLYPHMETRICS {
  UINT gmBlackBoxX;
  UINT gmBlackBoxY;
  POINT gmptGlyphOrigin; // top left of the black box, y up from the baseline
  short gmCellIncX;
  short gmCellIncY;
};
static_assert(sizeof(GLYPHMETRICS) == 20);

struct TTPOLYGONHEADER {
  DWORD cb; // bytes of this header and the curves that follow it
  DWORD dwType;
  POINTFX pfxStart;
};
static_assert(sizeof(TTPOLYGONHEADER) == 16);

// 4 bytes and cpfx points.
struct TTPOLYCURVE {
  WORD wType;
  WORD cpfx;
  POINTFX apfx[1];
};
static_assert(sizeof(TTPOLYCURVE) == 12);

// The outline of a character (a code point, above U+FFFF too) or, with GGO_GLYPH_INDEX, of a
// glyph: contours of TT_PRIM_LINE and TT_PRIM_QSPLINE records (GGO_NATIVE) or of TT_PRIM_LINE and
// TT_PRIM_CSPLINE records (GGO_BEZIER), unhinted, in pixels with y up from the baseline, after the
// transformation `matrix`. A null buffer or size 0 returns the size needed; a smaller buffer
// returns GDI_ERROR and nothing is written. A glyph without outline returns 0 with its metrics;
// GGO_METRICS returns 0 after filling them. GDI_ERROR for an unsupported format.
DWORD GetGlyphOutlineW(HDC hdc, UINT character, UINT format, GLYPHMETRICS* metrics, DWORD size,
                       void* buffer, const MAT2* matrix);

// Glyph indices, one per UTF-16 unit (a surrogate unit is missing). Missing glyphs are 0xFFFF
// with GGI_MARK_NONEXISTING_GLYPHS, else 0. Returns the count, GDI_ERROR on failure.
inline constexpr DWORD GGI_MARK_NONEXISTING_GLYPHS = 0x0001;
DWORD GetGlyphIndicesW(HDC hdc, LPCWSTR text, int count, WORD* indices, DWORD flags);

struct WCRANGE {
  WCHAR wcLow;
  WORD cGlyphs;
};

struct GLYPHSET {
  DWORD cbThis;
  DWORD flAccel;
  DWORD cGlyphsSupported;
  DWORD cRanges;
  WCRANGE ranges[1];
};
static_assert(sizeof(GLYPHSET) == 20);

// The runs of BMP characters the font's character map holds, in ascending order. A null buffer
// returns the size needed; 0 on failure.
DWORD GetFontUnicodeRanges(HDC hdc, GLYPHSET* glyphSet);

// Raw font data. `table` is the tag with its first character in the low byte (0x656D616E is
// "name"); 0 reads the face from its offset table on (a face of a collection from its own),
// 'ttcf' the collection file from its start. A null buffer or size 0 returns the bytes from
// `offset` to the end of the data; otherwise up to `size` of them are copied and their number
// returned. GDI_ERROR for a missing table or an offset beyond it.
DWORD GetFontData(HDC hdc, DWORD table, DWORD offset, void* buffer, DWORD size);

// Language information and character placement.
inline constexpr DWORD GCP_DBCS = 0x0001;
inline constexpr DWORD GCP_REORDER = 0x0002;
inline constexpr DWORD GCP_USEKERNING = 0x0008;
inline constexpr DWORD GCP_GLYPHSHAPE = 0x0010;
inline constexpr DWORD GCP_LIGATE = 0x0020;
inline constexpr DWORD GCP_DIACRITIC = 0x0100;
inline constexpr DWORD GCP_KASHIDA = 0x0400;
inline constexpr DWORD GCP_ERROR = 0x8000;
inline constexpr DWORD FLI_MASK = 0x103B;

// From the selected font's character set: 0 for Latin sets, GCP_DBCS for the double-byte ones,
// reordering with diacritics for Hebrew, reordering, shaping, ligatures, kashida and diacritics
// for Arabic; GCP_USEKERNING added when the face kerns. GCP_ERROR without a font.
DWORD GetFontLanguageInfo(HDC hdc);

struct GCP_RESULTSW {
  DWORD lStructSize; // sizeof(GCP_RESULTSW); a smaller size fails
  LPWSTR lpOutString;
  UINT* lpOrder;
  int* lpDx;
  int* lpCaretPos;
  LPSTR lpClass;
  LPWSTR lpGlyphs;
  UINT nGlyphs; // in: room in lpGlyphs and lpDx; out: glyphs placed
  int nMaxFit;
};

// Places `count` UTF-16 units. Without GCP_REORDER, GCP_GLYPHSHAPE and GCP_LIGATE the glyphs are
// the character-map indices, one per unit except one per surrogate pair, lpDx holds one advance
// per unit (0 for a pair's second unit) and the order is the identity. With any of them the text
// is shaped with HarfBuzz (ligatures only with GCP_LIGATE, kerning only with GCP_USEKERNING) and,
// with GCP_REORDER, put in visual order by the bidirectional algorithm; lpDx then holds one
// advance per glyph and lpOrder gives, per unit, its first glyph. Advances are rounded pixels plus
// the device context's character extra. Returns the total width in the low word and the height in
// the high word; 0 on failure. `maxExtent` is not used.
DWORD GetCharacterPlacementW(HDC hdc, LPCWSTR text, int count, int maxExtent, GCP_RESULTSW* results,
                             DWORD flags);
