/*
 * Builds two lists of registry string values from the installed fonts: font names with their
 * files, and substitutes for fonts that are not installed. The first groups TrueType faces by
 * file, makes one name for each file and lets the best fitting file keep a name that several
 * share. The second asks the substitution table first and then tries a few fixed names through the
 * font matcher, giving an entry for each character set. Both work from the state of the font
 * system at the time of the call and keep nothing between calls.
 */
#include "platform/win32/registry/WinFontTable.h"

#include "platform/fonts/internal/FontSubstitutes.h"
#include "platform/fonts/internal/FontSystem.h"
#include "platform/win32/WinFileName.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>

namespace lumdex {
namespace {

using fonts::FaceEntry;

// Common Windows faces that the substitution table leaves to fontconfig's match.
constexpr const char16_t* kMatchedFaces[] = {u"Arial Narrow", u"Tahoma", u"Verdana", u"Calibri",
                                             u"Cambria"};
// The character sets under which the text layer asks for a substitute.
constexpr int kSubstituteCharSets[] = {0, 1, 134, 136};

// The words carry their leading space, so they can follow a family directly: a weight of 700 with
// italic gives " Bold Italic", a plain face nothing.
std::u16string styleWords(const FaceEntry& face) {
  std::u16string words;
  if (face.weight >= 700)
    words += u" Bold";
  if (face.italic)
    words += u" Italic";
  return words;
}

struct Candidate {
  std::string file;
  int distance; // from the weight the name promises; the nearest face keeps the name
};

void addSubstitutes(std::vector<RegStringValue>& values, const std::u16string& name,
                    const std::u16string& family) {
  for (const int charSet : kSubstituteCharSets) {
    // "Tahoma" gives "Tahoma,0", "Tahoma,1", "Tahoma,134" and "Tahoma,136", all naming the same
    // family. The suffix is plain ASCII, so widening it char by char is enough.
    const std::string suffix = "," + std::to_string(charSet);
    values.push_back({name + std::u16string(suffix.begin(), suffix.end()), family});
  }
}

} // namespace

std::vector<RegStringValue> fontValuesFromFontconfig() {
  // The TrueType faces of each file, by index.
  std::map<std::string, std::map<int, const FaceEntry*>> files;
  for (const FaceEntry& face : fonts::installedFaces()) {
    if (face.trueType)
      files[face.file].emplace(face.index, &face);
  }

  std::map<std::u16string, Candidate> byName;
  for (const auto& [file, faces] : files) {
    // A file enters the map with its first face, so `faces` is not empty; this is the face with
    // the lowest index, and it alone decides the style words.
    const FaceEntry& first = *faces.begin()->second;
    std::u16string name;
    if (faces.size() > 1) {
      // A collection: its families joined in index order.
      std::vector<std::u16string> families;
      for (const auto& [index, face] : faces) {
        if (std::find(families.begin(), families.end(), face->windowsFamily) == families.end())
          families.push_back(face->windowsFamily);
      }
      for (const std::u16string& family : families)
        name += (name.empty() ? u"" : u" & ") + family;
    } else {
      name = first.windowsFamily;
    }
    name += styleWords(first) + u" (TrueType)";
    // Weights 700 and 900 of one family both end in " Bold". Their distances are 0 and 200, so the
    // 700 file keeps the name in either order; on a tie the file met first, in path order, stays.
    const int promised = first.weight >= 700 ? 700 : 400;
    const Candidate candidate{file, std::abs(first.weight - promised)};
    const auto [entry, added] = byName.emplace(name, candidate);
    if (!added && candidate.distance < entry->second.distance)
      entry->second = candidate;
  }

  std::vector<RegStringValue> values;
  values.reserve(byName.size());
  for (const auto& [name, candidate] : byName)
    values.push_back({name, utf16FromSystemName(candidate.file)});
  return values;
}

std::vector<RegStringValue> fontSubstitutesFromFontconfig() {
  std::vector<RegStringValue> values;
  for (const fonts::SubstituteName& entry : fonts::substituteNames()) {
    // An installed face needs no substitute.
    if (!fonts::installedFamily(entry.name).faces.empty())
      continue;
    // A table entry whose target has no installed face adds nothing, as the value would name a
    // missing font.
    const fonts::Family target = fonts::installedTarget(entry.row);
    if (!target.faces.empty())
      addSubstitutes(values, entry.name, target.faces.front()->windowsFamily);
  }
  for (const char16_t* name : kMatchedFaces) {
    if (!fonts::installedFamily(name).faces.empty())
      continue;
    const FaceEntry* match = fonts::matchedFace(name, 400, false, 0);
    if (match && match->trueType)
      addSubstitutes(values, name, match->windowsFamily);
  }
  return values;
}

} // namespace lumdex
