/*
 * Expands one .def list three times into constant tables of names, files and target families, tied
 * together by SubstituteRow, and looks entries up without regard to case. A caller gets a row from
 * a font name or file name, then walks that row's targets in table order. The finders return
 * pointers into these static tables, or null when nothing matches.
 */
#include "platform/fonts/internal/FontSubstitutes.h"

#include "platform/win32/text/WinCase.h"

namespace lumdex::fonts {
namespace {

constexpr SubstituteName kNames[] = {
#define LUMDEX_FONT_NAME(Row, name) {SubstituteRow::Row, name},
#include "platform/fonts/FontSubstitutes.def"
};

constexpr SubstituteFile kFiles[] = {
#define LUMDEX_FONT_FILE(Row, file, bold, italic) {SubstituteRow::Row, file, bold, italic},
#include "platform/fonts/FontSubstitutes.def"
};

constexpr SubstituteTarget kTargets[] = {
#define LUMDEX_FONT_TARGET(Row, family) {SubstituteRow::Row, family},
#include "platform/fonts/FontSubstitutes.def"
};

bool sameName(const std::u16string& a, const char16_t* b) {
  return compareNoCase(a.data(), static_cast<std::ptrdiff_t>(a.size()), b, -1) == 0;
}

} // namespace

std::span<const SubstituteName> substituteNames() {
  return kNames;
}

std::span<const SubstituteFile> substituteFiles() {
  return kFiles;
}

std::span<const SubstituteTarget> substituteTargets() {
  return kTargets;
}

const SubstituteName* findSubstituteName(const std::u16string& name) {
  for (const SubstituteName& entry : kNames) {
    if (sameName(name, entry.name))
      return &entry;
  }
  return nullptr;
}

const SubstituteFile* findSubstituteFile(const std::u16string& fileName) {
  for (const SubstituteFile& entry : kFiles) {
    std::u16string file;
    // Widens byte by byte, which yields the right text only for ASCII names.
    for (const char* ch = entry.file; *ch; ++ch)
      file += static_cast<char16_t>(*ch);
    if (sameName(fileName, file.c_str()))
      return &entry;
  }
  return nullptr;
}

} // namespace lumdex::fonts
