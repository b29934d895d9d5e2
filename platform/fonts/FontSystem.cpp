/*
 * Builds a catalogue of the outline fonts fontconfig reports, with their Windows-style names, and
 * answers family, face and file queries from it. The free functions at the end lock the one shared
 * FontSystem and forward to it; the first query that needs the catalogue loads it, and it then
 * stays fixed, which keeps the FaceEntry pointers handed out valid until exit. Family lookup goes
 * from installed names through the substitute tables to fontconfig's strong aliases. Matching and
 * fallback instead let fontconfig rank the fonts and take the first suitable one in the catalogue.
 * Opened faces are cached by entry.
 */
#include "platform/fonts/internal/FontSystem.h"

#include "platform/fonts/WinFont.h"
#include "platform/fonts/internal/OpenFace.h"
#include "platform/fonts/internal/TextLibraries.h"
#include "platform/win32/WinFileName.h"
#include "platform/win32/text/WinCase.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>

#include <dirent.h>

namespace lumdex::fonts {
namespace {

// A row's place is also its bit in FaceEntry::charSets: Greek, the seventh row, is bit 6.
// Inserting or moving rows changes those masks, and a mask set with 1u << i has room for 32 rows.
const std::vector<CharSetInfo> kCharSets = {
    {0, "en", 1252, u"Western"},
    {128, "ja", 932, u"Japanese"},
    {129, "ko", 949, u"Hangul"},
    {130, "ko", 1361, u"Johab"},
    {134, "zh-cn", 936, u"CHINESE_GB2312"},
    {136, "zh-tw", 950, u"CHINESE_BIG5"},
    {161, "el", 1253, u"Greek"},
    {162, "tr", 1254, u"Turkish"},
    {163, "vi", 1258, u"Vietnamese"},
    {177, "he", 1255, u"Hebrew"},
    {178, "ar", 1256, u"Arabic"},
    {186, "lt", 1257, u"Baltic"},
    {204, "ru", 1251, u"Cyrillic"},
    {222, "th", 874, u"Thai"},
    {238, "cs", 1250, u"Central European"},
};

// Code pages without a character set of their own in the table above.
struct CodePageLanguage {
  UINT codePage;
  const char* language;
};
constexpr CodePageLanguage kCodePageLanguages[] = {{1252, "en"}, {949, "ko"}, {1361, "ko"}};

bool sameName(const std::u16string& a, const std::u16string& b) {
  return compareNoCase(a.data(), static_cast<std::ptrdiff_t>(a.size()), b.data(),
                       static_cast<std::ptrdiff_t>(b.size())) == 0;
}

std::u16string wide(const char* utf8) {
  return utf16FromSystemName(utf8);
}

std::string stringOf(FcPattern* pattern, const char* object, int index = 0) {
  FcChar8* value = nullptr;
  if (textLibrary().FcPatternGetString(pattern, object, index, &value) != FcResultMatch || !value)
    return std::string();
  return reinterpret_cast<const char*>(value);
}

// The names of a multi-lingual object (family, style, full name) and the last English one (the
// legacy name: "DejaVu Sans Condensed" follows the typographic "DejaVu Sans"), else the first.
std::vector<std::string> namesOf(FcPattern* pattern, const char* object, const char* langObject,
                                 std::string& windowsName) {
  std::vector<std::string> names;
  std::string english;
  // There is no count to go by: the first index without a string ends the list. A name and its
  // language share the same index.
  for (int i = 0;; ++i) {
    const std::string name = stringOf(pattern, object, i);
    if (name.empty())
      break;
    names.push_back(name);
    if (stringOf(pattern, langObject, i) == "en")
      english = name;
  }
  windowsName = english.empty() ? (names.empty() ? std::string() : names.front()) : english;
  return names;
}

// Converts fontconfig's own weight scale to the OpenType one: bold is 200 there and comes out as
// 700, regular is 80 and comes out as 400. Extra black, 215, would give 1000 and is clamped to
// 900.
int weightOf(FcPattern* pattern) {
  int weight = FC_WEIGHT_REGULAR;
  double value = 0;
  if (textLibrary().FcPatternGetInteger(pattern, FC_WEIGHT, 0, &weight) != FcResultMatch) {
    // A variable font's range: its default instance is regular.
    weight = textLibrary().FcPatternGetDouble(pattern, FC_WEIGHT, 0, &value) == FcResultMatch
                 ? static_cast<int>(value)
                 : FC_WEIGHT_REGULAR;
  }
  return std::clamp(textLibrary().FcWeightToOpenType(weight), 100, 900);
}

int intOf(FcPattern* pattern, const char* object, int fallback) {
  int value = fallback;
  return textLibrary().FcPatternGetInteger(pattern, object, 0, &value) == FcResultMatch ? value
                                                                                        : fallback;
}

bool boolOf(FcPattern* pattern, const char* object) {
  FcBool value = FcFalse;
  return textLibrary().FcPatternGetBool(pattern, object, 0, &value) == FcResultMatch && value;
}

// A face's place in enumeration: TrueType outlines first, then upright before italic, lighter
// before heavier, normal width first.
auto enumerationKey(const FaceEntry* face) {
  // False sorts before true, hence the negated trueType. Widths 75 and 125 tie at distance 25;
  // file and index settle what is left, so the order does not depend on how the faces were
  // collected.
  return std::make_tuple(!face->trueType, face->italic, face->weight, std::abs(face->width - 100),
                         face->file, face->index);
}

void sortFaces(std::vector<const FaceEntry*>& faces) {
  std::sort(faces.begin(), faces.end(), [](const FaceEntry* a, const FaceEntry* b) {
    return enumerationKey(a) < enumerationKey(b);
  });
}

struct PatternDeleter {
  void operator()(FcPattern* pattern) const { textLibrary().FcPatternDestroy(pattern); }
};
struct FontSetDeleter {
  void operator()(FcFontSet* set) const { textLibrary().FcFontSetDestroy(set); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;
using FontSetPtr = std::unique_ptr<FcFontSet, FontSetDeleter>;

class FontSystem {
public:
  ~FontSystem() {
    m_open.clear();
    if (m_config)
      textLibrary().FcConfigDestroy(m_config);
  }

  // Taken by the free functions below, once per call. The methods call one another and never lock
  // it themselves, because locking a std::mutex twice on one thread is undefined.
  std::mutex mutex;

  const std::vector<FaceEntry>& faces() {
    build();
    return m_faces;
  }

  const FaceEntry* faceOfFile(const std::string& file, int index) {
    const auto found = m_byFile.find({file, index});
    return found == m_byFile.end() ? nullptr : found->second;
  }

  // Matches the Windows names first and the other family names only when that finds nothing.
  // Asking for "DejaVu Sans" thus leaves out the condensed faces that also list that family, as
  // long as a plain one is installed. The name returned is spelled as in the font.
  Family installed(const std::u16string& name) {
    build();
    Family family;
    if (name.empty())
      return family;
    for (const FaceEntry& face : m_faces) {
      if (sameName(face.windowsFamily, name))
        family.faces.push_back(&face);
    }
    if (!family.faces.empty()) {
      family.name = family.faces.front()->windowsFamily;
    } else {
      for (const FaceEntry& face : m_faces) {
        for (const std::u16string& alias : face.families) {
          if (sameName(alias, name)) {
            if (family.faces.empty())
              family.name = alias;
            family.faces.push_back(&face);
            break;
          }
        }
      }
    }
    sortFaces(family.faces);
    return family;
  }

  // Tries the row's targets in table order and takes the first installed family with at least one
  // TrueType face. Its other faces are returned too, so a caller that needs TrueType alone must
  // filter them.
  Family target(SubstituteRow row) {
    for (const SubstituteTarget& target : substituteTargets()) {
      if (target.row != row)
        continue;
      Family family = installed(wide(target.family));
      // The registry's Fonts key lists TrueType files only, and the host finds substitutes there.
      if (std::any_of(family.faces.begin(), family.faces.end(),
                      [](const FaceEntry* face) { return face->trueType; }))
        return family;
    }
    return Family();
  }

  Family find(const std::u16string& name) {
    build();
    // The key is the name exactly as asked, so two spellings that differ in case get an entry
    // each. Names that lead nowhere are stored as well, which spares a repeated search.
    const auto cached = m_families.find(name);
    if (cached != m_families.end())
      return cached->second;
    Family family = installed(name);
    if (family.faces.empty() && !name.empty()) {
      if (const SubstituteName* entry = findSubstituteName(name)) {
        family = target(entry->row);
        family.name = entry->name;
      }
    }
    if (family.faces.empty() && !name.empty()) {
      // An alias is reported under the requested name. The clear below takes that back when no
      // faces turned up, so an empty name means not found.
      family = strongAlias(name);
      family.name = name;
    }
    if (family.faces.empty())
      family.name.clear();
    m_families.emplace(name, family);
    return family;
  }

  // Describes the wanted font as a fontconfig pattern. These are preferences, so the result may
  // differ in family, weight or slant. An empty name, DEFAULT_CHARSET or a character set outside
  // the table just adds no condition.
  const FaceEntry* matched(const std::u16string& name, int weight, bool italic, BYTE charSet) {
    build();
    if (!m_config)
      return nullptr;
    PatternPtr pattern(textLibrary().FcPatternCreate());
    if (!name.empty())
      textLibrary().FcPatternAddString(pattern.get(), FC_FAMILY,
                                       bytes(systemNameFromUtf16(name.c_str())));
    const int position = charSetPosition(charSet);
    if (position >= 0 && charSet != DEFAULT_CHARSET) {
      FcLangSet* languages = textLibrary().FcLangSetCreate();
      textLibrary().FcLangSetAdd(languages,
                                 bytes(kCharSets[static_cast<std::size_t>(position)].language));
      textLibrary().FcPatternAddLangSet(pattern.get(), FC_LANG, languages);
      textLibrary().FcLangSetDestroy(languages);
    }
    textLibrary().FcPatternAddInteger(pattern.get(), FC_WEIGHT,
                                      textLibrary().FcWeightFromOpenType(weight));
    textLibrary().FcPatternAddInteger(pattern.get(), FC_SLANT,
                                      italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    textLibrary().FcPatternAddBool(pattern.get(), FC_OUTLINE, FcTrue);
    textLibrary().FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    return firstSorted(pattern.get(), 0);
  }

  // Asks for coverage of one character, with the language to choose between fonts that share it,
  // as Chinese and Japanese fonts do for Han characters. A null language leaves that choice to the
  // configuration.
  const FaceEntry* fallback(char32_t code, const char* language) {
    build();
    if (!m_config)
      return nullptr;
    PatternPtr pattern(textLibrary().FcPatternCreate());
    FcCharSet* characters = textLibrary().FcCharSetCreate();
    textLibrary().FcCharSetAddChar(characters, code);
    textLibrary().FcPatternAddCharSet(pattern.get(), FC_CHARSET, characters);
    textLibrary().FcCharSetDestroy(characters);
    if (language) {
      FcLangSet* languages = textLibrary().FcLangSetCreate();
      textLibrary().FcLangSetAdd(languages, bytes(language));
      textLibrary().FcPatternAddLangSet(pattern.get(), FC_LANG, languages);
      textLibrary().FcLangSetDestroy(languages);
    }
    textLibrary().FcPatternAddBool(pattern.get(), FC_OUTLINE, FcTrue);
    textLibrary().FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    return firstSorted(pattern.get(), code);
  }

  // Keyed by the entry's address, so the argument must be an entry of the catalogue and not a
  // copy. Whatever OpenFace::open returns is kept, null included, and later calls get the same
  // answer without another try.
  std::shared_ptr<OpenFace> open(const FaceEntry& entry) {
    const auto found = m_open.find(&entry);
    if (found != m_open.end())
      return found->second;
    if (!textLibraries())
      return nullptr;
    if (!m_library) {
      m_library = std::make_shared<FreeTypeLibrary>();
      if (textLibrary().FT_Init_FreeType(&m_library->library) != 0)
        m_library->library = nullptr;
    }
    std::shared_ptr<OpenFace> face = OpenFace::open(entry, m_library);
    m_open.emplace(&entry, face);
    return face;
  }

  std::vector<std::string> folders() {
    build();
    return m_folders;
  }

private:
  static const FcChar8* bytes(const std::string& text) {
    return reinterpret_cast<const FcChar8*>(text.c_str());
  }
  static const FcChar8* bytes(const char* text) { return reinterpret_cast<const FcChar8*>(text); }

  // The first face of fontconfig's sort order that the catalogue holds and, for a code point
  // other than 0, whose character map has it.
  const FaceEntry* firstSorted(FcPattern* pattern, char32_t code) {
    // Both substitutions must come before the sort: the first applies the configuration's rules,
    // the second fills in properties the request left open.
    textLibrary().FcConfigSubstitute(m_config, pattern, FcMatchPattern);
    textLibrary().FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // Trimming is off because it would drop fonts that add no characters to those ranked above
    // them, and the ones above may not be in the catalogue.
    const FontSetPtr sorted(textLibrary().FcFontSort(m_config, pattern, FcFalse, nullptr, &result));
    if (!sorted)
      return nullptr;
    for (int i = 0; i < sorted->nfont; ++i) {
      FcPattern* candidate = sorted->fonts[i];
      if (code != 0) {
        FcCharSet* characters = nullptr;
        if (textLibrary().FcPatternGetCharSet(candidate, FC_CHARSET, 0, &characters) !=
                FcResultMatch ||
            !textLibrary().FcCharSetHasChar(characters, code))
          continue;
      }
      const FaceEntry* face =
          faceOfFile(stringOf(candidate, FC_FILE), intOf(candidate, FC_INDEX, 0));
      // The sort can list fonts that addFace turned away, such as bitmap fonts or named instances.
      if (!face)
        continue;
      // The font's own character map has the last word; glyph 0 stands for a missing character.
      if (code != 0) {
        const std::shared_ptr<OpenFace> opened = open(*face);
        if (!opened || opened->glyphIndex(code) == 0)
          continue;
      }
      return face;
    }
    return nullptr;
  }

  // The first installed family that fontconfig binds strongly to the name.
  Family strongAlias(const std::u16string& name) {
    if (!m_config)
      return Family();
    const std::string utf8 = systemNameFromUtf16(name.c_str());
    PatternPtr pattern(textLibrary().FcPatternCreate());
    textLibrary().FcPatternAddString(pattern.get(), FC_FAMILY, bytes(utf8));
    // The rules add their aliases to the family list. One configured with the strong or same
    // binding stays strong next to the requested name, while weakly bound fallbacks are skipped
    // below. No default substitution is needed, as the pattern is only read, not matched.
    textLibrary().FcConfigSubstitute(m_config, pattern.get(), FcMatchPattern);
    FcPatternIter iterator;
    if (!textLibrary().FcPatternFindIter(pattern.get(), &iterator, FC_FAMILY))
      return Family();
    const int count = textLibrary().FcPatternIterValueCount(pattern.get(), &iterator);
    for (int i = 0; i < count; ++i) {
      FcValue value;
      FcValueBinding binding = FcValueBindingWeak;
      if (textLibrary().FcPatternIterGetValue(pattern.get(), &iterator, i, &value, &binding) !=
              FcResultMatch ||
          value.type != FcTypeString || binding == FcValueBindingWeak)
        continue;
      const std::u16string alias = wide(reinterpret_cast<const char*>(value.u.s));
      if (sameName(alias, name))
        continue;
      Family family = installed(alias);
      if (!family.faces.empty())
        return family;
    }
    return Family();
  }

  // The flag is set before anything can fail, so a missing library or configuration leaves the
  // catalogue empty for good rather than being tried again on each query.
  void build() {
    if (m_built)
      return;
    m_built = true;
    if (!textLibraries())
      return;
    m_config = textLibrary().FcInitLoadConfigAndFonts();
    if (!m_config)
      return;
    PatternPtr all(textLibrary().FcPatternCreate());
    // The listing returns only the properties named here, so one that addFace reads must also be
    // in this list. The null ends the variable arguments.
    FcObjectSet* objects = textLibrary().FcObjectSetBuild(
        FC_FILE, FC_INDEX, FC_FAMILY, FC_FAMILYLANG, FC_STYLE, FC_STYLELANG, FC_FULLNAME,
        FC_FULLNAMELANG, FC_WEIGHT, FC_SLANT, FC_WIDTH, FC_FONTFORMAT, FC_LANG, FC_OUTLINE,
        FC_SCALABLE, FC_SPACING, nullptr);
    const FontSetPtr set(textLibrary().FcFontList(m_config, all.get(), objects));
    textLibrary().FcObjectSetDestroy(objects);
    if (set) {
      for (int i = 0; i < set->nfont; ++i)
        addFace(set->fonts[i]);
    }
    // Sorting moves the entries, so it has to happen before their addresses go into m_byFile.
    // After this point nothing may add to or reorder m_faces.
    std::sort(m_faces.begin(), m_faces.end(), [](const FaceEntry& a, const FaceEntry& b) {
      return std::tie(a.file, a.index) < std::tie(b.file, b.index);
    });
    for (const FaceEntry& face : m_faces)
      m_byFile.emplace(std::make_pair(face.file, face.index), &face);

    if (FcStrList* folders = textLibrary().FcConfigGetFontDirs(m_config)) {
      while (FcChar8* folder = textLibrary().FcStrListNext(folders))
        m_folders.emplace_back(reinterpret_cast<const char*>(folder));
      textLibrary().FcStrListDone(folders);
    }
  }

  // Turns one fontconfig pattern into a catalogue entry, or skips it: only scalable TrueType and
  // CFF outlines with an absolute path and at least one family name get in.
  void addFace(FcPattern* pattern) {
    const std::string format = stringOf(pattern, FC_FONTFORMAT);
    // The low 16 bits count the faces of a collection: 2 is its third face and passes, while
    // 0x10002 is an instance of it and does not.
    const int index = intOf(pattern, FC_INDEX, 0);
    // Named instances of a variable font (index above 0xFFFF) are no faces of their own.
    if ((format != "TrueType" && format != "CFF") || (index >> 16) != 0 ||
        !boolOf(pattern, FC_OUTLINE) || !boolOf(pattern, FC_SCALABLE))
      return;
    FaceEntry face;
    face.file = stringOf(pattern, FC_FILE);
    if (face.file.empty() || face.file.front() != '/')
      return;
    face.index = index;
    std::string windowsFamily, style, fullName;
    for (const std::string& family : namesOf(pattern, FC_FAMILY, FC_FAMILYLANG, windowsFamily))
      face.families.push_back(wide(family.c_str()));
    if (face.families.empty())
      return;
    face.windowsFamily = wide(windowsFamily.c_str());
    namesOf(pattern, FC_STYLE, FC_STYLELANG, style);
    face.style = wide(style.c_str());
    namesOf(pattern, FC_FULLNAME, FC_FULLNAMELANG, fullName);
    face.fullName = wide(fullName.c_str());
    face.weight = weightOf(pattern);
    face.italic = intOf(pattern, FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN;
    face.width = intOf(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
    face.trueType = format == "TrueType";
    const int spacing = intOf(pattern, FC_SPACING, FC_PROPORTIONAL);
    face.fixedPitch = spacing == FC_MONO || spacing == FC_CHARCELL;
    FcLangSet* languages = nullptr;
    // Only an exact language match sets a bit: a font for zh-tw alone is not counted for zh-cn.
    // The two Korean rows share "ko", so a Korean font gets bits 2 and 3, together 12.
    if (textLibrary().FcPatternGetLangSet(pattern, FC_LANG, 0, &languages) == FcResultMatch) {
      for (std::size_t i = 0; i < kCharSets.size(); ++i) {
        if (textLibrary().FcLangSetHasLang(languages, bytes(kCharSets[i].language)) == FcLangEqual)
          face.charSets |= 1u << i;
      }
    }
    m_faces.push_back(std::move(face));
  }

  bool m_built = false;
  FcConfig* m_config = nullptr;
  std::vector<FaceEntry> m_faces;
  // Points into m_faces, as do the cached families and the keys of m_open.
  std::map<std::pair<std::string, int>, const FaceEntry*> m_byFile;
  std::map<std::u16string, Family> m_families;
  std::vector<std::string> m_folders;
  std::shared_ptr<FreeTypeLibrary> m_library;
  std::map<const FaceEntry*, std::shared_ptr<OpenFace>> m_open;
};

// Released at exit; fonts still alive keep the FreeType library through their faces.
FontSystem& fontSystem() {
  static FontSystem instance;
  return instance;
}

// The name in `folder` that equals `name` ignoring case, the first in byte order; empty for none.
std::string nameIgnoringCase(const std::string& folder, const std::string& name) {
  DIR* directory = ::opendir(folder.c_str());
  if (!directory)
    return std::string();
  const std::u16string wanted = wide(name.c_str());
  std::string best;
  while (const dirent* entry = ::readdir(directory)) {
    const std::string candidate = entry->d_name;
    if (candidate == "." || candidate == ".." || !sameName(wide(candidate.c_str()), wanted))
      continue;
    // readdir gives no fixed order; taking the smallest makes the choice repeatable. Between
    // "ARIAL.TTF" and "arial.ttf" the capitals win.
    if (best.empty() || candidate < best)
      best = candidate;
  }
  ::closedir(directory);
  return best;
}

} // namespace

const std::vector<CharSetInfo>& charSetTable() {
  return kCharSets;
}

int charSetPosition(BYTE charSet) {
  for (std::size_t i = 0; i < kCharSets.size(); ++i) {
    if (kCharSets[i].charSet == charSet)
      return static_cast<int>(i);
  }
  return -1;
}

const char* languageOfCodePage(UINT codePage) {
  for (const CodePageLanguage& entry : kCodePageLanguages) {
    if (entry.codePage == codePage)
      return entry.language;
  }
  for (const CharSetInfo& entry : kCharSets) {
    if (entry.codePage == codePage)
      return entry.language;
  }
  return nullptr;
}

const std::vector<FaceEntry>& installedFaces() {
  FontSystem& system = fontSystem();
  std::lock_guard lock(system.mutex);
  return system.faces();
}

Family installedFamily(const std::u16string& name) {
  FontSystem& system = fontSystem();
  std::lock_guard lock(system.mutex);
  return system.installed(name);
}

Family findFamily(const std::u16string& name) {
  FontSystem& system = fontSystem();
  std::lock_guard lock(system.mutex);
  return system.find(name);
}

Family installedTarget(SubstituteRow row) {
  FontSystem& system = fontSystem();
  std::lock_guard lock(system.mutex);
  return system.target(row);
}

// Compares slant first, then weight, width and outline format. Asked for 700 upright, a 400
// upright face beats a 700 italic one. On a tie the earlier face stays, and an empty list gives
// null.
const FaceEntry* bestFace(const std::vector<const FaceEntry*>& faces, int weight, bool italic) {
  const FaceEntry* best = nullptr;
  auto key = [&](const FaceEntry* face) {
    return std::make_tuple(face->italic != italic, std::abs(face->weight - weight),
                           std::abs(face->width - 100), !face->trueType);
  };
  for (const FaceEntry* face : faces) {
    if (!best || key(face) < key(best))
      best = face;
  }
  return best;
}

const FaceEntry* matchedFace(const std::u16string& name, int weight, bool italic, BYTE charSet) {
  FontSystem& system = fontSystem();
  std::lock_guard lock(system.mutex);
  return system.matched(name, weight, italic, charSet);
}

const FaceEntry* fallbackFace(char32_t code, const char* language) {
  FontSystem& system = fontSystem();
  std::lock_guard lock(system.mutex);
  return system.fallback(code, language);
}

std::shared_ptr<OpenFace> openFace(const FaceEntry& entry) {
  FontSystem& system = fontSystem();
  std::lock_guard lock(system.mutex);
  return system.open(entry);
}

std::vector<std::string> fontFolders() {
  FontSystem& system = fontSystem();
  std::lock_guard lock(system.mutex);
  return system.folders();
}

// A file name in the substitute table is answered from there alone: if no target is installed the
// result is empty, and the folders are not searched. Takes no lock itself, as the functions it
// calls do.
std::string windowsFontFile(const std::string& fileName) {
  if (const SubstituteFile* file = findSubstituteFile(wide(fileName.c_str()))) {
    const Family family = installedTarget(file->row);
    std::vector<const FaceEntry*> trueType;
    for (const FaceEntry* face : family.faces) {
      if (face->trueType)
        trueType.push_back(face);
    }
    const FaceEntry* face = bestFace(trueType, file->bold ? 700 : 400, file->italic);
    // A face counts as bold from 600 up. When the best one misses in weight or slant, the regular
    // face is used instead: asked for bold italic with only regular and bold upright present, the
    // first choice is the bold one, its slant fails the test, and the 400 upright face is
    // returned.
    if (face && ((face->weight >= 600) != file->bold || face->italic != file->italic))
      face = bestFace(trueType, 400, false);
    return face ? face->file : std::string();
  }
  for (const std::string& folder : fontFolders()) {
    const std::string name = nameIgnoringCase(folder, fileName);
    if (!name.empty())
      return folder + (folder.back() == '/' ? "" : "/") + name;
  }
  return std::string();
}

} // namespace lumdex::fonts
