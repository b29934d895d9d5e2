#pragma once
// The process's font machinery, private to the platform library: one FreeType library and one
// fontconfig configuration, made on first use and released at exit; the catalogue of installed
// scalable faces; face-name resolution; the opened faces that fonts share.

#include "platform/fonts/internal/FontSubstitutes.h"
#include "platform/win32/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lumdex::fonts {

// A character set a face can cover, with the fontconfig language that proves it, the code page
// that goes with it and the script name enumeration reports.
struct CharSetInfo {
  BYTE charSet;
  const char* language;
  UINT codePage;
  const char16_t* script;
};

// The character sets in a fixed order; a face's coverage is a mask over their positions.
const std::vector<CharSetInfo>& charSetTable();
// The position of a character set in the table, or -1.
int charSetPosition(BYTE charSet);
// The fontconfig language of a code page; null for none.
const char* languageOfCodePage(UINT codePage);

// An installed face with scalable outlines.
struct FaceEntry {
  std::string file; // absolute path
  int index = 0;    // face index in the file
  std::vector<std::u16string> families;
  std::u16string windowsFamily; // the last English family, as the registry's Fonts key spells it
  std::u16string style;
  std::u16string fullName;
  int weight = 400; // 100 to 900
  bool italic = false;
  int width = 100;       // fontconfig's width, 100 for normal
  bool trueType = false; // TrueType outlines (else CFF)
  bool fixedPitch = false;
  std::uint32_t charSets = 0; // bit n: position n of charSetTable()
};

// The faces a name stands for, in enumeration order, and the name they are reported under.
struct Family {
  std::vector<const FaceEntry*> faces;
  std::u16string name;
};

class OpenFace;

// Every installed scalable face; entries live until the process ends.
const std::vector<FaceEntry>& installedFaces();

// The faces of an installed family: those whose Windows family is `name`, else those with
// `name` among their family names (localised names included). Letter case is ignored.
Family installedFamily(const std::u16string& name);

// `name` resolved as GDI resolves face names: an installed family, else the first installed
// target of the substitution table (reported under the table's spelling), else fontconfig's
// strong alias (reported under `name`). No faces when nothing stands for it.
Family findFamily(const std::u16string& name);

// The first installed target of a substitution-table row that has TrueType faces; no faces when
// none is installed.
Family installedTarget(SubstituteRow row);

// The face of `faces` nearest to the weight and slant (then normal width, TrueType outlines).
const FaceEntry* bestFace(const std::vector<const FaceEntry*>& faces, int weight, bool italic);

// The installed face fontconfig matches for the name, weight, slant and character set (the
// language of the set preferred); null only when no face is installed.
const FaceEntry* matchedFace(const std::u16string& name, int weight, bool italic, BYTE charSet);

// The first face of fontconfig's fallback order for the code point whose character map holds it,
// with `language` preferred (null for no preference); null when no face has it.
const FaceEntry* fallbackFace(char32_t code, const char* language);

// The opened face of an entry; shared and kept for the process. Null when FreeType cannot open it.
std::shared_ptr<OpenFace> openFace(const FaceEntry& entry);

// fontconfig's font folders, in its order.
std::vector<std::string> fontFolders();

// The file that a plain file name of the Windows fonts folder stands for: a Windows font file of
// the substitution table gives the installed target's file of that style (its regular file when
// the target has none), another name a file of that name, letter case ignored, in one of
// fontconfig's folders. Empty when nothing stands for it.
std::string windowsFontFile(const std::string& fileName);

} // namespace lumdex::fonts
