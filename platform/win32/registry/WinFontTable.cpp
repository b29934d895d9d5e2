#include "platform/win32/registry/WinFontTable.h"

#include "platform/win32/WinFileName.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace lumdex {
namespace {

// The common Windows faces that drawings name, and the character sets under which the text
// layer asks for a substitute.
constexpr const char* kWindowsFaces[] = {
    "Arial",         "Arial Narrow",    "Times New Roman", "Courier New", "Tahoma",
    "Verdana",       "Calibri",         "Cambria",         "SimSun",      "NSimSun",
    "SimHei",        "KaiTi",           "FangSong",        "Microsoft YaHei",
};
constexpr int kSubstituteCharSets[] = {0, 1, 134, 136};

struct FontSetDeleter {
  void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};
struct PatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct ConfigDeleter {
  void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};

// A configuration of our own, released when done: the process-wide one is never freed, and
// what it holds would count as leaked.
using Config = std::unique_ptr<FcConfig, ConfigDeleter>;
Config loadConfig() {
  return Config(FcInitLoadConfigAndFonts());
}

std::string stringOf(FcPattern* pattern, const char* object, int index = 0) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(pattern, object, index, &value) != FcResultMatch || !value)
    return std::string();
  return reinterpret_cast<const char*>(value);
}

// The face's family as Windows names it: the last English family fontconfig lists (the legacy
// name, "DejaVu Sans Condensed", follows the typographic one, "DejaVu Sans"), else the first.
std::string windowsFamily(FcPattern* pattern) {
  std::string first, english;
  for (int i = 0;; ++i) {
    const std::string family = stringOf(pattern, FC_FAMILY, i);
    if (family.empty())
      break;
    if (first.empty())
      first = family;
    if (stringOf(pattern, FC_FAMILYLANG, i) == "en")
      english = family;
  }
  return english.empty() ? first : english;
}

int weightOf(FcPattern* pattern) {
  int weight = FC_WEIGHT_REGULAR;
  if (FcPatternGetInteger(pattern, FC_WEIGHT, 0, &weight) == FcResultMatch)
    return weight;
  double value = 0;
  if (FcPatternGetDouble(pattern, FC_WEIGHT, 0, &value) == FcResultMatch)
    return static_cast<int>(value);
  return FC_WEIGHT_REGULAR; // a variable font's range: its default instance is regular
}

bool isItalic(FcPattern* pattern) {
  int slant = FC_SLANT_ROMAN;
  return FcPatternGetInteger(pattern, FC_SLANT, 0, &slant) == FcResultMatch &&
         slant != FC_SLANT_ROMAN;
}

bool isTrueType(FcPattern* pattern) {
  return stringOf(pattern, FC_FONTFORMAT) == "TrueType";
}

struct Face {
  std::string family;
  int index = 0;
  int weight = FC_WEIGHT_REGULAR;
  bool italic = false;
};

std::string styleWords(const Face& face) {
  std::string words;
  if (face.weight >= FC_WEIGHT_BOLD)
    words += " Bold";
  if (face.italic)
    words += " Italic";
  return words;
}

struct Candidate {
  std::string file;
  int distance; // from the weight the name promises; the nearest face keeps the name
};

} // namespace

std::vector<RegStringValue> fontValuesFromFontconfig() {
  const Config config = loadConfig();
  if (!config)
    return {};
  std::unique_ptr<FcPattern, PatternDeleter> all(FcPatternCreate());
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_FAMILYLANG, FC_WEIGHT,
                                          FC_SLANT, FC_FONTFORMAT, nullptr);
  std::unique_ptr<FcFontSet, FontSetDeleter> set(FcFontList(config.get(), all.get(), objects));
  FcObjectSetDestroy(objects);
  if (!set)
    return {};

  // The faces of each file, by index.
  std::map<std::string, std::map<int, Face>> files;
  for (int i = 0; i < set->nfont; ++i) {
    FcPattern* pattern = set->fonts[i];
    int index = 0;
    FcPatternGetInteger(pattern, FC_INDEX, 0, &index);
    // Named instances of a variable font (index above 0xFFFF) are no faces of their own.
    if (!isTrueType(pattern) || (index >> 16) != 0)
      continue;
    const std::string file = stringOf(pattern, FC_FILE);
    Face face{windowsFamily(pattern), index, weightOf(pattern), isItalic(pattern)};
    if (file.empty() || file.front() != '/' || face.family.empty())
      continue;
    files[file].emplace(index, face);
  }

  std::map<std::string, Candidate> byName;
  for (const auto& [file, faces] : files) {
    const Face& first = faces.begin()->second;
    std::string name;
    if (faces.size() > 1) {
      // A collection: its families joined in index order.
      std::vector<std::string> families;
      for (const auto& [index, face] : faces) {
        if (std::find(families.begin(), families.end(), face.family) == families.end())
          families.push_back(face.family);
      }
      for (const std::string& family : families)
        name += (name.empty() ? "" : " & ") + family;
    } else {
      name = first.family;
    }
    name += styleWords(first) + " (TrueType)";
    const int promised = first.weight >= FC_WEIGHT_BOLD ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
    const Candidate candidate{file, std::abs(first.weight - promised)};
    const auto [entry, added] = byName.emplace(name, candidate);
    if (!added && candidate.distance < entry->second.distance)
      entry->second = candidate;
  }

  std::vector<RegStringValue> values;
  values.reserve(byName.size());
  for (const auto& [name, candidate] : byName)
    values.push_back({utf16FromSystemName(name), utf16FromSystemName(candidate.file)});
  return values;
}

std::vector<RegStringValue> fontSubstitutesFromFontconfig() {
  const Config config = loadConfig();
  if (!config)
    return {};
  std::vector<RegStringValue> values;
  for (const char* windowsFace : kWindowsFaces) {
    std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(windowsFace));
    FcConfigSubstitute(config.get(), pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    std::unique_ptr<FcPattern, PatternDeleter> match(
        FcFontMatch(config.get(), pattern.get(), &result));
    if (!match || !isTrueType(match.get()))
      continue;
    const std::string family = windowsFamily(match.get());
    // An installed face needs no substitute.
    bool installed = family.empty();
    for (int i = 0; !installed; ++i) {
      const std::string name = stringOf(match.get(), FC_FAMILY, i);
      if (name.empty())
        break;
      installed = FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(name.c_str()),
                                     reinterpret_cast<const FcChar8*>(windowsFace)) == 0;
    }
    if (installed)
      continue;
    for (const int charSet : kSubstituteCharSets) {
      values.push_back(
          {utf16FromSystemName(std::string(windowsFace) + "," + std::to_string(charSet)),
           utf16FromSystemName(family)});
    }
  }
  return values;
}

} // namespace lumdex
