#pragma once
// The substitution table of platform/fonts/FontSubstitutes.def as arrays. Private to the
// platform library.

#include <span>
#include <string>

namespace lumdex::fonts {

enum class SubstituteRow {
#define LUMDEX_FONT_ROW(Row) Row,
#include "platform/fonts/FontSubstitutes.def"
};

struct SubstituteName {
  SubstituteRow row;
  const char16_t* name;
};

struct SubstituteFile {
  SubstituteRow row;
  const char* file;
  bool bold;
  bool italic;
};

struct SubstituteTarget {
  SubstituteRow row;
  const char* family;
};

std::span<const SubstituteName> substituteNames();
std::span<const SubstituteFile> substituteFiles();
std::span<const SubstituteTarget> substituteTargets();

// The table's entry for a Windows face name or file name, compared ignoring case; null for none.
const SubstituteName* findSubstituteName(const std::u16string& name);
const SubstituteFile* findSubstituteFile(const std::u16string& fileName);

} // namespace lumdex::fonts
