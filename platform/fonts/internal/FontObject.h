#pragma once
// The record behind an HFONT, private to the platform library: the logical font asked for, the
// face it resolved to, its size and simulations.

#include "platform/fonts/WinFont.h"
#include "platform/fonts/WinGdiRecords.h"
#include "platform/fonts/internal/OpenFace.h"

#include <memory>
#include <string>

namespace lumdex::fonts {

// FreeType's oblique shear, about 12 degrees.
inline constexpr double kObliqueShear = 0x0366A / 65536.0;

struct FontObject : GdiObject {
  LOGFONTW logFont{};      // as asked
  std::u16string faceName; // the name the face is reported under
  std::shared_ptr<OpenFace> face;
  double ppem = 12;            // pixels per em
  double xScale = 1;           // lfWidth stretch
  bool emboldened = false;     // simulated bold
  bool slanted = false;        // simulated italic
  BYTE charSet = ANSI_CHARSET; // the set the font answers for

  // Pixels per font unit.
  double scale() const { return ppem / face->metrics().unitsPerEm; }
  // The outline growth of simulated bold, in pixels.
  double boldStrength() const { return emboldened ? ppem / 24 : 0; }
  LONG weight() const;
  bool italic() const { return face->entry().italic || slanted; }
};

// A font of the face for the logical font, reported under `faceName`; null when the face cannot
// be opened.
std::shared_ptr<FontObject> makeFont(const LOGFONTW& logFont, const FaceEntry& entry,
                                     const std::u16string& faceName);
// Adds the font to the handle table.
HFONT addFont(std::shared_ptr<FontObject> font);
// The font of a handle; null when it is none.
std::shared_ptr<FontObject> fontOf(HGDIOBJ handle);
// The font selected into the device context (the stock font until one is selected); null for a
// bad device context.
std::shared_ptr<FontObject> selectedFont(HDC hdc);
// The stock font new device contexts start with.
HFONT stockFont();
// DEFAULT_GUI_FONT: "MS Shell Dlg" of 8 points (11 pixels) for GB 2312.
HFONT guiFont();

// A font of fontconfig's first fallback face whose character map has the code point, with the
// language preferred (null: none), at the em size, weight and slant of the font selected into
// `hdc` (the stock font's for a null device context); null when no face has it.
HFONT linkedFont(HDC hdc, char32_t code, const char* language);

// A font of the face at the em size, weight and slant of `base`.
HFONT fontLike(const FontObject& base, const FaceEntry& entry);

// Text metrics of the font, in pixels.
TEXTMETRICW textMetricsOf(const FontObject& font);

} // namespace lumdex::fonts
