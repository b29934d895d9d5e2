#pragma once
// The linked face of a character: what draws a character that the selected font lacks.

#include "platform/fonts/WinGdiTypes.h"

namespace lumdex {

// A font of the first fallback face whose character map holds the code point, the language of
// the ANSI code page preferred, at the em size, weight and slant of the font selected into `hdc`.
// The caller deletes it with DeleteObject. Null when no installed face has the character.
HFONT linkedFontFor(HDC hdc, char32_t code);

// Whether the character map of the font selected into `hdc` holds the code point.
bool selectedFontHas(HDC hdc, char32_t code);

} // namespace lumdex
