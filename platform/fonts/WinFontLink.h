#pragma once
// The linked face of a character: what draws a character that the selected font lacks, and the
// face that draws Chinese characters whole at dialog sizes.

#include "platform/fonts/WinGdiTypes.h"

namespace lumdex {

// A font of the first fallback face whose character map holds the code point, the language of
// the ANSI code page preferred, at the em size, weight and slant of the font selected into `hdc`.
// The caller deletes it with DeleteObject. Null when no installed face has the character.
HFONT linkedFontFor(HDC hdc, char32_t code);

// Whether the character map of the font selected into `hdc` holds the code point.
bool selectedFontHas(HDC hdc, char32_t code);

// Chinese characters and their punctuation at dialog sizes: a font of the installed face whose
// own hinting keeps every stroke at such sizes, at the em size, weight and slant of the font
// selected into `hdc`, when that font has at most 16 pixels per em and the face holds the
// character. Null otherwise (larger text, another character, no such face installed). The caller
// deletes it with DeleteObject; its glyphs are drawn through gridFittedGlyphOutline.
HFONT smallChineseFontFor(HDC hdc, char32_t code);

// GetGlyphOutlineW with the identity matrix for the glyph as the face's own hinting fits it to
// the pixels of the selected font's size (GGO_UNHINTED is ignored); GGO_BITMAP gives the pixels
// that FreeType's scan converter lights, one bit each, rows padded to 32 bits.
DWORD gridFittedGlyphOutline(HDC hdc, UINT character, UINT format, GLYPHMETRICS* metrics,
                             DWORD size, void* buffer);

} // namespace lumdex
