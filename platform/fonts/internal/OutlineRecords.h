#pragma once
// Glyph outlines as GetGlyphOutlineW lays them out. Private to the platform library.

#include <ft2build.h>
#include FT_OUTLINE_H

#include <vector>

namespace lumdex::fonts {

// The outline (points in 16.16 pixels) as TTPOLYGONHEADER and TTPOLYCURVE records: lines and
// quadratic splines, cubic segments turned into quadratic ones within 1/64 pixel; with `bezier`
// lines and cubic splines, quadratic segments raised to cubic ones. False for an outline FreeType
// cannot walk.
bool outlineRecords(const FT_Outline& outline, bool bezier, std::vector<unsigned char>& records);

} // namespace lumdex::fonts
