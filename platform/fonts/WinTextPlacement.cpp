/*
 * Turns UTF-16 text into placed glyphs for the two GDI calls at the end, one reporting what a
 * font's character set needs, the other measuring and laying out a string. Layout takes one of two
 * paths: a plain character-map lookup, or HarfBuzz shaping with ICU ordering when the flags ask
 * for it, with the lookup as fallback if shaping fails. Both paths yield glyphs tagged with the
 * text unit they came from. The placement call then rounds advances to whole pixels, maps units
 * back to glyphs and fills whichever result arrays the caller supplied.
 */
#include "platform/fonts/WinFont.h"

#include "platform/fonts/WinDeviceContext.h"
#include "platform/fonts/internal/FontObject.h"
#include "platform/fonts/internal/OpenFace.h"
#include "platform/fonts/internal/TextLibraries.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using lumdex::fonts::FontObject;
using lumdex::fonts::textLibrary;

// A placed glyph: its index, its advance in pixels and the first UTF-16 unit it stands for.
struct Glyph {
  WORD index;
  double advance;
  int unit;
};

bool isHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Glyphs from the character map, one per unit and one per surrogate pair, in logical order.
std::vector<Glyph> mappedGlyphs(FontObject& font, const char16_t* text, int count) {
  // The face is shared between fonts, so its lock is held for the whole loop. OpenFace::glyphIndex
  // takes the same non-recursive lock and must not be called from here.
  lumdex::fonts::OpenFace& face = *font.face;
  const double scale = font.scale() * font.xScale;
  std::vector<Glyph> glyphs;
  std::lock_guard lock(face.mutex());
  for (int i = 0; i < count; ++i) {
    char32_t code = text[i];
    const bool pair = isHighSurrogate(text[i]) && i + 1 < count && isLowSurrogate(text[i + 1]);
    // The units D83D DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (pair)
      code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
    // A surrogate without its partner is no character, so it takes glyph 0, the font's missing
    // glyph, and still occupies a place.
    const bool loneSurrogate = !pair && code >= 0xD800 && code <= 0xDFFF;
    const FT_UInt index = loneSurrogate ? 0 : textLibrary().FT_Get_Char_Index(face.face(), code);
    FT_Fixed advance = 0;
    // FT_LOAD_NO_SCALE gives the advance in font units, independent of any size set on the shared
    // face; `scale` then turns it into pixels.
    textLibrary().FT_Get_Advance(face.face(), index, FT_LOAD_NO_SCALE, &advance);
    glyphs.push_back(
        {static_cast<WORD>(index > 0xFFFF ? 0 : index), advance * scale + font.boldStrength(), i});
    // Steps over the low surrogate, so no glyph carries its unit number; the placement code fills
    // that gap later.
    if (pair)
      ++i;
  }
  return glyphs;
}

// These deleters release library objects through the function table, so the early returns of the
// shaping code leak nothing.
struct BidiDeleter {
  void operator()(UBiDi* bidi) const { textLibrary().ubidi_close(bidi); }
};
struct BufferDeleter {
  void operator()(hb_buffer_t* buffer) const { textLibrary().hb_buffer_destroy(buffer); }
};
struct FontDeleter {
  void operator()(hb_font_t* font) const { textLibrary().hb_font_destroy(font); }
};

// A stretch of text in UTF-16 units, counted from the start of the whole text and not from an
// enclosing run.
struct Run {
  int start;
  int length;
  bool rightToLeft;
};

// Splits a run where the script changes; characters of no script of their own join the run
// before them.
std::vector<Run> scriptRuns(const std::vector<std::uint16_t>& text, const Run& run) {
  hb_unicode_funcs_t* unicode = textLibrary().hb_unicode_funcs_get_default();
  std::vector<Run> runs;
  // Stays invalid until a character with a script of its own appears, so leading spaces or
  // punctuation share a run with the first real script.
  hb_script_t current = HB_SCRIPT_INVALID;
  for (int i = run.start; i < run.start + run.length;) {
    char32_t code = text[static_cast<std::size_t>(i)];
    int units = 1;
    if (isHighSurrogate(static_cast<char16_t>(code)) && i + 1 < run.start + run.length &&
        isLowSurrogate(static_cast<char16_t>(text[static_cast<std::size_t>(i) + 1]))) {
      code = 0x10000 + ((code - 0xD800) << 10) + (text[static_cast<std::size_t>(i) + 1] - 0xDC00);
      units = 2;
    }
    const hb_script_t script = textLibrary().hb_unicode_script(unicode, code);
    const bool neutral =
        script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN;
    // Latin "ab 12 " followed by two Hebrew letters gives the runs {0, 6} and {6, 2}: the spaces
    // and digits are neutral and stay with the Latin.
    if (runs.empty() || (!neutral && current != HB_SCRIPT_INVALID && script != current)) {
      runs.push_back({i, 0, run.rightToLeft});
    }
    if (!neutral)
      current = script;
    runs.back().length += units;
    i += units;
  }
  // The pieces were found in logical order; in a right-to-left run the last piece is displayed
  // leftmost, so it has to come first.
  if (run.rightToLeft)
    std::reverse(runs.begin(), runs.end());
  return runs;
}

// Shapes the text; glyphs in visual order when `reorder`, else in logical order.
bool shapedGlyphs(FontObject& font, const char16_t* text, int count, DWORD flags,
                  std::vector<Glyph>& glyphs) {
  // Each failure return happens before anything is added to `glyphs`, so the caller can fall back
  // to the character map.
  hb_face_t* face = font.face->harfBuzzFace();
  if (!face)
    return false;
  const std::unique_ptr<hb_font_t, FontDeleter> shaper(textLibrary().hb_font_create(face));
  const int unitsPerEm = font.face->metrics().unitsPerEm;
  // With the scale set to the em size, HarfBuzz reports positions in font units, and the same
  // pixel factor applies as for mapped glyphs.
  textLibrary().hb_font_set_scale(shaper.get(), unitsPerEm, unitsPerEm);
  const std::vector<std::uint16_t> units(text, text + count);
  const bool reorder = (flags & GCP_REORDER) != 0;

  std::vector<Run> runs;
  if (reorder) {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UBiDi, BidiDeleter> bidi(
        textLibrary().ubidi_openSized(count, 0, &status));
    // The paragraph direction follows the first strongly directional character, left to right if
    // there is none. ICU calls do nothing once `status` holds an error, so one check after the
    // three calls is enough.
    textLibrary().ubidi_setPara(bidi.get(), reinterpret_cast<const UChar*>(text), count,
                                UBIDI_DEFAULT_LTR, nullptr, &status);
    const int32_t runCount = textLibrary().ubidi_countRuns(bidi.get(), &status);
    if (U_FAILURE(status))
      return false;
    for (int32_t i = 0; i < runCount; ++i) {
      int32_t start = 0, length = 0;
      const UBiDiDirection direction =
          textLibrary().ubidi_getVisualRun(bidi.get(), i, &start, &length);
      // Bidi runs arrive in visual order and each is split by script in place, so `runs` as a
      // whole stays visual.
      for (const Run& run : scriptRuns(units, {start, length, direction == UBIDI_RTL}))
        runs.push_back(run);
    }
  } else {
    for (const Run& run : scriptRuns(units, {0, count, false}))
      runs.push_back(run);
  }

  // HarfBuzz applies these features by default, so a flag that is not set must switch its feature
  // off explicitly with 0. The range covers the whole buffer.
  const hb_feature_t features[] = {
      {HB_TAG('l', 'i', 'g', 'a'), (flags & GCP_LIGATE) ? 1u : 0u, 0, UINT_MAX},
      {HB_TAG('c', 'l', 'i', 'g'), (flags & GCP_LIGATE) ? 1u : 0u, 0, UINT_MAX},
      {HB_TAG('k', 'e', 'r', 'n'), (flags & GCP_USEKERNING) ? 1u : 0u, 0, UINT_MAX},
  };
  const double scale = font.scale() * font.xScale;
  for (const Run& run : runs) {
    const std::unique_ptr<hb_buffer_t, BufferDeleter> buffer(textLibrary().hb_buffer_create());
    // The whole text is passed with the run's range, so letters at a run's edge are shaped with
    // their neighbours in view. Cluster values therefore count from the start of the text and need
    // no offset by `run.start`.
    textLibrary().hb_buffer_add_utf16(buffer.get(), units.data(), count,
                                      static_cast<unsigned>(run.start), run.length);
    // Needs the text already in the buffer, since script and direction are guessed from it. When
    // reordering, the direction found by the bidi step then replaces the guessed one.
    textLibrary().hb_buffer_guess_segment_properties(buffer.get());
    const bool rightToLeft =
        textLibrary().hb_buffer_get_direction(buffer.get()) == HB_DIRECTION_RTL;
    if (reorder)
      textLibrary().hb_buffer_set_direction(buffer.get(),
                                            run.rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    textLibrary().hb_shape(shaper.get(), buffer.get(), features, std::size(features));
    unsigned int glyphCount = 0;
    const hb_glyph_info_t* infos =
        textLibrary().hb_buffer_get_glyph_infos(buffer.get(), &glyphCount);
    const hb_glyph_position_t* positions =
        textLibrary().hb_buffer_get_glyph_positions(buffer.get(), nullptr);
    std::vector<Glyph> shaped;
    for (unsigned int i = 0; i < glyphCount; ++i) {
      // After shaping, `codepoint` holds a glyph index, not a character. An index too large for a
      // WORD becomes glyph 0.
      shaped.push_back({static_cast<WORD>(infos[i].codepoint > 0xFFFF ? 0 : infos[i].codepoint),
                        positions[i].x_advance * scale + font.boldStrength(),
                        static_cast<int>(infos[i].cluster)});
    }
    // HarfBuzz gives right-to-left text in visual order; without reordering it goes back.
    if (!reorder && rightToLeft)
      std::reverse(shaped.begin(), shaped.end());
    glyphs.insert(glyphs.end(), shaped.begin(), shaped.end());
  }
  return true;
}

} // namespace

// Derives the flags from the font's character set rather than from the face's tables, except
// kerning, which the face's metrics decide for any set.
DWORD GetFontLanguageInfo(HDC hdc) {
  const std::shared_ptr<FontObject> font = lumdex::fonts::selectedFont(hdc);
  if (!font)
    return GCP_ERROR;
  DWORD flags = 0;
  switch (font->charSet) {
  case SHIFTJIS_CHARSET:
  case HANGUL_CHARSET:
  case JOHAB_CHARSET:
  case GB2312_CHARSET:
  case CHINESEBIG5_CHARSET:
    flags = GCP_DBCS;
    break;
  case HEBREW_CHARSET:
    flags = GCP_REORDER | GCP_DIACRITIC;
    break;
  case ARABIC_CHARSET:
    flags = GCP_REORDER | GCP_GLYPHSHAPE | GCP_LIGATE | GCP_KASHIDA | GCP_DIACRITIC;
    break;
  default:
    break;
  }
  if (font->face->metrics().kerning)
    flags |= GCP_USEKERNING;
  return flags;
}

DWORD GetCharacterPlacementW(HDC hdc, LPCWSTR text, int count, int /*maxExtent*/,
                             GCP_RESULTSW* results, DWORD flags) {
  const std::shared_ptr<lumdex::DeviceContext> context = lumdex::deviceContextOf(hdc);
  const std::shared_ptr<FontObject> font = lumdex::fonts::selectedFont(hdc);
  // Null text is accepted when the count is 0, and null `results` when just the returned size is
  // wanted. A negative count is refused.
  if (!context || !font || count < 0 || (count > 0 && !text) ||
      (results && results->lStructSize < sizeof(GCP_RESULTSW)))
    return 0;

  // Kerning alone does not select shaping; with just that flag the character map is used.
  const bool shaping = (flags & (GCP_REORDER | GCP_GLYPHSHAPE | GCP_LIGATE)) != 0;
  std::vector<Glyph> glyphs;
  if (!shaping || !shapedGlyphs(*font, text, count, flags, glyphs))
    glyphs = mappedGlyphs(*font, text, count);

  // Rounded positions, so the advances add up to the rounded width.
  std::vector<int> advances(glyphs.size());
  double position = 0;
  long total = 0;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    // Three advances of 7.4 end at 7.4, 14.8 and 22.2, which gives 7, 8 and 7, total 22; rounding
    // each alone would give 21. The extra spacing is added after rounding, once per glyph, so a
    // ligature gets it once.
    const long before = std::lround(position);
    position += glyphs[i].advance;
    advances[i] = static_cast<int>(std::lround(position) - before) + context->characterExtra;
    total += advances[i];
  }

  // Per unit: its first glyph and that glyph's position.
  std::vector<UINT> order(static_cast<std::size_t>(count), UINT_MAX);
  std::vector<int> starts(glyphs.size());
  int x = 0;
  for (std::size_t g = 0; g < glyphs.size(); ++g) {
    starts[g] = x;
    x += advances[g];
    const auto unit = static_cast<std::size_t>(glyphs[g].unit);
    // A unit may produce several glyphs; the first in glyph order is kept.
    if (unit < order.size() && order[unit] == UINT_MAX)
      order[unit] = static_cast<UINT>(g);
  }
  for (std::size_t u = 0; u < order.size(); ++u) {
    // A unit with no glyph, such as a low surrogate or the later part of a ligature, shares the
    // glyph of the unit before it. Going upwards matters, because the previous entry is then
    // already filled: glyphs for units 0 and 1 of "afi" give 0, 1, 1.
    if (order[u] == UINT_MAX)
      order[u] = u == 0 ? 0 : order[u - 1];
  }

  if (results) {
    // `nGlyphs` is the caller's capacity on entry and is overwritten below with the number of
    // glyphs placed, so it is read first.
    const UINT room = results->nGlyphs;
    const auto placed = static_cast<UINT>(std::min<std::size_t>(glyphs.size(), room));
    if (results->lpGlyphs) {
      for (UINT g = 0; g < placed; ++g)
        results->lpGlyphs[g] = glyphs[g].index;
    }
    if (results->lpDx) {
      if (shaping) {
        for (UINT g = 0; g < placed; ++g)
          results->lpDx[g] = advances[g];
      } else {
        // One advance per unit; a surrogate pair's second unit advances nothing.
        const auto units = static_cast<UINT>(std::min<int>(count, static_cast<int>(room)));
        for (UINT u = 0; u < units; ++u)
          results->lpDx[u] = 0;
        // Walks all glyphs, since the limit here is on units. A letter of advance 7 and a
        // surrogate pair of advance 12 give 7, 12, 0.
        for (std::size_t g = 0; g < glyphs.size(); ++g) {
          if (static_cast<UINT>(glyphs[g].unit) < units)
            results->lpDx[glyphs[g].unit] = advances[g];
        }
      }
    }
    const auto units = static_cast<std::size_t>(count);
    if (results->lpOrder) {
      for (std::size_t u = 0; u < units; ++u)
        results->lpOrder[u] = order[u];
    }
    if (results->lpCaretPos) {
      // With no glyphs at all `starts` is empty, hence the bound check.
      for (std::size_t u = 0; u < units; ++u)
        results->lpCaretPos[u] = order[u] < starts.size() ? starts[order[u]] : 0;
    }
    if (results->lpOutString) {
      // The units in the order of their glyphs.
      std::vector<std::size_t> byGlyph(units);
      for (std::size_t u = 0; u < units; ++u)
        byGlyph[u] = u;
      // The sort must be stable so that units sharing a glyph keep their logical order.
      std::stable_sort(byGlyph.begin(), byGlyph.end(),
                       [&](std::size_t a, std::size_t b) { return order[a] < order[b]; });
      for (std::size_t u = 0; u < units; ++u)
        results->lpOutString[u] = text[byGlyph[u]];
    }
    results->nGlyphs = placed;
    // The extent argument is ignored, so all units count as fitting.
    results->nMaxFit = count;
  }

  TEXTMETRICW metrics = lumdex::fonts::textMetricsOf(*font);
  // Width goes in the low word and height in the high word: 22 by 16 pixels returns 0x00100016.
  return (static_cast<DWORD>(total) & 0xFFFF) | (static_cast<DWORD>(metrics.tmHeight) << 16);
}
