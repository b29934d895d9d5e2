#pragma once
// The text libraries (FreeType, HarfBuzz, fontconfig, ICU) as the text module (lumdex_text.so)
// hands them over: the platform library calls them through this table, so that a program which
// never lays out text or formats a date does not load them at start. Private to the platform
// library.

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_ADVANCES_H
#include FT_BBOX_H
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ot.h>
#include <hb.h>
#include <unicode/ubidi.h>

#include <string>
#include <vector>

namespace lumdex::fonts {

// clang-format off
#define LUMDEX_TEXT_LIBRARY_FUNCTIONS(X) \
  X(FT_Done_Face) \
  X(FT_Done_FreeType) \
  X(FT_Get_Advance) \
  X(FT_Get_Char_Index) \
  X(FT_Get_First_Char) \
  X(FT_Get_Next_Char) \
  X(FT_Get_Sfnt_Table) \
  X(FT_Init_FreeType) \
  X(FT_Load_Glyph) \
  X(FT_New_Face) \
  X(FT_Outline_Decompose) \
  X(FT_Outline_EmboldenXY) \
  X(FT_Outline_Get_BBox) \
  X(FT_Outline_Transform) \
  X(FT_Render_Glyph) \
  X(FT_Select_Charmap) \
  X(FT_Set_Char_Size) \
  X(FcCharSetAddChar) \
  X(FcCharSetCreate) \
  X(FcCharSetDestroy) \
  X(FcCharSetHasChar) \
  X(FcConfigDestroy) \
  X(FcConfigGetFontDirs) \
  X(FcConfigSubstitute) \
  X(FcDefaultSubstitute) \
  X(FcFontList) \
  X(FcFontSetDestroy) \
  X(FcFontSort) \
  X(FcInitLoadConfigAndFonts) \
  X(FcLangSetAdd) \
  X(FcLangSetCreate) \
  X(FcLangSetDestroy) \
  X(FcLangSetHasLang) \
  X(FcObjectSetBuild) \
  X(FcObjectSetDestroy) \
  X(FcPatternAddBool) \
  X(FcPatternAddCharSet) \
  X(FcPatternAddInteger) \
  X(FcPatternAddLangSet) \
  X(FcPatternAddString) \
  X(FcPatternCreate) \
  X(FcPatternDestroy) \
  X(FcPatternFindIter) \
  X(FcPatternGetBool) \
  X(FcPatternGetCharSet) \
  X(FcPatternGetDouble) \
  X(FcPatternGetInteger) \
  X(FcPatternGetLangSet) \
  X(FcPatternGetString) \
  X(FcPatternIterGetValue) \
  X(FcPatternIterValueCount) \
  X(FcStrListDone) \
  X(FcStrListNext) \
  X(FcWeightFromOpenType) \
  X(FcWeightToOpenType) \
  X(hb_blob_create_from_file_or_fail) \
  X(hb_blob_destroy) \
  X(hb_buffer_add_utf16) \
  X(hb_buffer_create) \
  X(hb_buffer_destroy) \
  X(hb_buffer_get_direction) \
  X(hb_buffer_get_glyph_infos) \
  X(hb_buffer_get_glyph_positions) \
  X(hb_buffer_guess_segment_properties) \
  X(hb_buffer_set_direction) \
  X(hb_face_create) \
  X(hb_face_destroy) \
  X(hb_font_create) \
  X(hb_font_destroy) \
  X(hb_font_set_scale) \
  X(hb_ot_layout_table_get_feature_tags) \
  X(hb_shape) \
  X(hb_unicode_funcs_get_default) \
  X(hb_unicode_script) \
  X(ubidi_close) \
  X(ubidi_countRuns) \
  X(ubidi_getVisualRun) \
  X(ubidi_openSized) \
  X(ubidi_setPara)

// clang-format on

// The date names of a locale, as ICU gives them (weekdays counted from 1, Sunday).
struct DateSymbols {
  std::vector<std::u16string> weekdays, shortWeekdays, months, shortMonths, amPm, eras;
};

struct TextLibraries {
#define LUMDEX_TEXT_LIBRARY_MEMBER(name) decltype(&::name) name;
  LUMDEX_TEXT_LIBRARY_FUNCTIONS(LUMDEX_TEXT_LIBRARY_MEMBER)
#undef LUMDEX_TEXT_LIBRARY_MEMBER
  // The names of an ICU locale ("zh_CN"); false when ICU has no symbols for it.
  bool (*dateSymbols)(const char* locale, DateSymbols& symbols);
};

inline constexpr const char* kTextModule = "lumdex_text.so";
// The entry, extern "C": `const TextLibraries* lumdex_text_libraries()`.
inline constexpr const char* kTextEntry = "lumdex_text_libraries";

// The table, the module loaded on the first call; null when it cannot load (then no face is
// installed and dates take English names).
const TextLibraries* textLibraries();

// The table where it is known to be loaded: beside an opened face.
inline const TextLibraries& textLibrary() {
  return *textLibraries();
}

} // namespace lumdex::fonts
