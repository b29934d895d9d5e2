/*
 * Finds an installed Windows face for a font request, works out a logical font scaled from the
 * height of its capital A, and answers metric, character-set and font-table queries from it. The
 * engine creates a font object and calls initFace, which runs the GDI enumeration; the callback
 * measures each candidate and writes the accepted one into the face record. Later queries select
 * that record's logical font into its device context for the length of one scope, so they depend
 * on initFace having succeeded. The engine is reachable through the system registry between
 * odInitTrueTypeFonts and odUninitTrueTypeFonts.
 */
#include "database/entities/fonts/OdTrueTypeFont.h"

#include "database/entities/fonts/internal/OdTtfFace.h"
#include "graphics/vectorise/OdFontServices.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/RxInit.h"
#include "runtime/text/OdCodePage.h"

#include "platform/fonts/WinDC.h"
#include "platform/fonts/WinFont.h"
#include "platform/win32/registry/WinRegistry.h"
#include "platform/win32/registry/WinSystemInfo.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {
OdRxObjectPtr newTrueTypeFont() {
  return OdRxObjectImpl<OdTrueTypeFontWin>::createObject();
}
OdRxObjectPtr newTrueTypeEngine() {
  return OdRxObjectImpl<OdTrueTypeEngineWin>::createObject();
}

// The registry entry points at this one function-local object, so repeated initialisation puts the
// same engine back under the key.
OdStaticRxObject<OdTrueTypeEngineWin>& staticEngine() {
  static OdStaticRxObject<OdTrueTypeEngineWin> engine;
  return engine;
}

// The search callback: 0 accepts the face and stops the enumeration, 1 goes on.
int CALLBACK_acceptFace(const LOGFONTW* logFont, const TEXTMETRICW* listed, DWORD, LPARAM param) {
  auto& face = *reinterpret_cast<OdTtfFaceRecord*>(param);
  // The last-resort pass skips these three filters but still needs a face that can be measured
  // below.
  if (!face.acceptAnything) {
    if (logFont->lfCharSet != face.charset && face.charset != DEFAULT_CHARSET)
      return 1;
    // A weight above 400 counts as bold here, so a face of weight 600 satisfies a bold request and
    // is refused for a regular one.
    if ((logFont->lfWeight > FW_NORMAL) != face.bold)
      return 1;
    if ((logFont->lfItalic != 0) != face.italic)
      return 1;
  }
  LOGFONTW candidate = *logFont;
  const LONG cellHeight = listed->tmHeight > 0 ? listed->tmHeight : logFont->lfHeight;
  // A positive lfHeight asks GDI for a cell height, where a negative one would mean the character
  // height. The scaling below divides by this value, so zero and negative heights are refused
  // before a font is created.
  candidate.lfHeight = cellHeight;
  // Zero lets GDI pick the width from the face's own aspect ratio; keeping the listed width would
  // squeeze the glyphs once the height is raised.
  candidate.lfWidth = 0;
  if (cellHeight <= 0)
    return 1;
  OdTtfSelectedFont selected(face.dc, candidate);
  if (!selected.isValid())
    return 1;
  TEXTMETRICW metrics{};
  if (!GetTextMetricsW(face.dc, &metrics))
    return 1;
  // Code 65 is the capital A. A face whose range leaves it out is measured by its default
  // character instead.
  const UINT probe =
      (metrics.tmFirstChar <= 65 && metrics.tmLastChar > 64) ? 65u : metrics.tmDefaultChar;
  // With no buffer, GGO_NATIVE returns the outline's byte count and still fills in the glyph
  // metrics, whose origin y is the top of the glyph above the baseline. A size of 0 means the
  // glyph has no outline, and the face's ascent stands in for the height.
  GLYPHMETRICS glyph{};
  const DWORD size =
      GetGlyphOutlineW(face.dc, probe, GGO_NATIVE, &glyph, 0, nullptr, &odTtfIdentity());
  if (size == GDI_ERROR)
    return 1;
  double capHeight = 0.0;
  if (size > 0) {
    capHeight = glyph.gmptGlyphOrigin.y;
  } else {
    OUTLINETEXTMETRICW outline{};
    if (GetOutlineTextMetricsW(face.dc, sizeof(outline), &outline) == 0)
      return 1;
    capHeight = outline.otmAscent;
  }
  // A face whose probe has no height cannot be scaled.
  if (capHeight <= 0.0)
    return 1;
  // Scales the cell so that the probe becomes 1000 units tall: a cell of 32 with a capital of 20
  // gives 32 / 20 * 1000 = 1600. The factor is then 1600 / 32 = 50, and an ascent of 26 measured
  // at the small size is stored as 1300.
  const LONG newHeight = static_cast<LONG>(cellHeight / capHeight * 1000.0);
  if (newHeight <= 0)
    return 1;
  candidate.lfHeight = newHeight;
  const double factor = static_cast<double>(newHeight) / cellHeight;
  face.logFont = candidate;
  face.averageWidth = factor * metrics.tmAveCharWidth;
  face.descent = factor * metrics.tmDescent;
  face.ascent = factor * metrics.tmAscent;
  face.height = factor * metrics.tmHeight;
  face.internalLeading = factor * metrics.tmInternalLeading;
  face.accepted = true;
  return 0;
}

// The face name searched: up to the first " &", at most 31 characters.
OdString searchName(const OdString& typeface) {
  // "Foo & Bar" is searched as "Foo". The length limit leaves room for the terminator in
  // lfFaceName.
  OdString name = typeface;
  const int ampersand = name.findSubstring(u" &");
  if (ampersand >= 0)
    name = name.leftPart(ampersand);
  if (name.length() > LF_FACESIZE - 1)
    name = name.leftPart(LF_FACESIZE - 1);
  return name;
}

void enumerate(OdTtfFaceRecord& face, const OdString& name) {
  // Zero initialisation terminates the copied name. The result comes back through the face record,
  // where `accepted` stays false when no listed face passed the callback.
  LOGFONTW search{};
  const int length = std::min(name.length(), LF_FACESIZE - 1);
  for (int i = 0; i < length; ++i)
    search.lfFaceName[i] = name.charAt(i);
  search.lfCharSet = static_cast<BYTE>(face.charset);
  search.lfPitchAndFamily = 0;
  EnumFontFamiliesExW(face.dc, &search, &CALLBACK_acceptFace, reinterpret_cast<LPARAM>(&face), 0);
}

// Attempts with the record's character set, then 0, then 1 (while nothing was accepted). A face
// asked for with character set 0 that has none (a Chinese font has only its own) is still found
// with 1, which lists every character set.
void enumerateCharsets(OdTtfFaceRecord& face, const OdString& name) {
  enumerate(face, name);
  if (!face.accepted && face.charset != ANSI_CHARSET) {
    // The change stays in the record because the callback compares against it. When nothing is
    // accepted the record is left at DEFAULT_CHARSET, so a caller wanting another round must
    // restore the original value first.
    face.charset = ANSI_CHARSET;
    enumerate(face, name);
  }
  if (!face.accepted && face.charset != DEFAULT_CHARSET) {
    face.charset = DEFAULT_CHARSET;
    enumerate(face, name);
  }
}

// Removes `part` from the name; true when it was there.
bool cutOut(OdString& name, const char16_t* part) {
  const int at = name.findSubstring(part);
  if (at < 0)
    return false;
  const int length = static_cast<int>(std::char_traits<char16_t>::length(part));
  // Only the first occurrence goes, and the text on both sides is joined: cutting " Bold" from
  // "Arial Bold Italic" leaves "Arial Italic".
  OdString rest = name.midPart(at + length);
  name = name.leftPart(at);
  name += rest;
  return true;
}

// The face of a font file from the registry's list of installed fonts. An empty extension makes
// the path get ".TTF".
void faceFromRegistry(OdTtfFaceRecord& face, OdString& path) {
  // The platform decides which registry key holds the font list; a failed version query falls back
  // to the non-NT key.
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof(version);
  const bool nt = GetVersionExW(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                    nt ? u"Software\\Microsoft\\Windows nt\\CurrentVersion\\Fonts"
                       : u"Software\\Microsoft\\Windows\\CurrentVersion\\Fonts",
                    0, KEY_READ, &key) != ERROR_SUCCESS)
    return;
  // Without a separator both searches give -1, so the file name starts at 0 and is the whole path.
  const int slash = std::max(path.findLastChar(u'/'), path.findLastChar(u'\\'));
  OdString fileName = path.midPart(slash + 1);
  if (fileName.findChar(u'.') < 0) {
    // The path belongs to the caller, so the added extension also shows up in the font's stored
    // file name.
    path += u".TTF";
    fileName += u".TTF";
  }
  for (DWORD index = 0;; ++index) {
    WCHAR name[256] = {};
    WCHAR data[256] = {};
    DWORD nameChars = 256;
    // One character is held back so that the zeroed buffer still ends in a terminator when the
    // stored data has none.
    DWORD dataBytes = sizeof(data) - sizeof(WCHAR);
    DWORD type = 0;
    const LSTATUS status = RegEnumValueW(key, index, name, &nameChars, nullptr, &type,
                                         reinterpret_cast<BYTE*>(data), &dataBytes);
    if (status == ERROR_NO_MORE_ITEMS)
      break;
    if (status != ERROR_SUCCESS)
      continue;
    const OdString value(data);
    // Entries may hold a bare file name or a full path, so both forms are compared, ignoring case.
    if (value.compareIgnoringCase(fileName) != 0 && value.compareIgnoringCase(path) != 0)
      continue;
    OdString faceName(name);
    // An entry named "Arial Bold Italic (TrueType)" becomes the typeface "Arial" with both style
    // flags set. The flags are overwritten, so the file's own style replaces the one asked for.
    cutOut(faceName, u" (TrueType)");
    face.bold = cutOut(faceName, u" Bold");
    face.italic = cutOut(faceName, u" Italic");
    face.typeface = faceName;
    break;
  }
  RegCloseKey(key);
}

bool isDoubleByteCharset(int charset) {
  // These are the Windows character sets for Japanese, Korean (Hangul and Johab), Simplified
  // Chinese and Traditional Chinese.
  return charset == 128 || charset == 129 || charset == 130 || charset == 134 || charset == 136;
}
} // namespace

const MAT2& odTtfIdentity() {
  // Each FIXED lists its fraction before its whole part, so {0, 1} is 1.0 and the matrix leaves
  // outlines unscaled.
  static const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  return identity;
}

OdTtfSelectedFont::OdTtfSelectedFont(HDC dc, const LOGFONTW& logFont)
    : m_dc(dc), m_font(CreateFontIndirectW(&logFont)) {
  if (m_font)
    m_previous = SelectObject(m_dc, m_font);
}

// The previous font goes back into the device context first, because a GDI font should not be
// deleted while it is selected.
OdTtfSelectedFont::~OdTtfSelectedFont() {
  if (!m_font)
    return;
  SelectObject(m_dc, m_previous);
  DeleteObject(m_font);
}

const OdString& odrxTrueTypeEngineKey() {
  static const OdString key(u"TT_FONT_ENGINE");
  return key;
}

OD_RX_DEFINE_CLASS(OdTrueTypeEngine, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdTrueTypeEngineWin, OdTrueTypeEngine, newTrueTypeEngine)
OD_RX_DEFINE_CLASS(OdTrueTypeFontBase, OdFont, nullptr)
OD_RX_DEFINE_CLASS(OdTrueTypeFont, OdTrueTypeFontBase, nullptr)
OD_RX_DEFINE_CLASS(OdTrueTypeFontWin, OdTrueTypeFont, newTrueTypeFont)

OdFontPtr OdTrueTypeEngineWin::createFont(const OdString& path,
                                          const OdFontDescriptor& descriptor) {
  OdSmartPtr<OdTrueTypeFontWin> font = OdRxObjectImpl<OdTrueTypeFontWin>::createObject();
  if (font->initFace(path, descriptor) != eOk)
    return OdFontPtr();
  // The matched face may have another character set than the one requested, so the descriptor is
  // read back and a double-byte set found there overrides the code page chosen by initFace.
  OdFontDescriptor readBack = descriptor;
  font->getFontDescriptor(readBack);
  if (isDoubleByteCharset(readBack.charset()))
    font->m_codePage = odrxCodePageFromCharset(readBack.charset());
  return OdFontPtr(font.get());
}

OdTrueTypeFontWin::OdTrueTypeFontWin() = default;

OdTrueTypeFontWin::~OdTrueTypeFontWin() {
  if (m_face && m_face->dc)
    DeleteDC(m_face->dc);
}

OdResult OdTrueTypeFontWin::initialize(OdStreamBuf*) {
  return eOk;
}

OdResult OdTrueTypeFontWin::initFace(const OdString& path, const OdFontDescriptor& descriptor) {
  setFlags(kTrueType);
  // The old device context must go before the record holding its handle is replaced.
  if (m_face && m_face->dc)
    DeleteDC(m_face->dc);
  m_face = std::make_unique<OdTtfFaceRecord>();
  OdTtfFaceRecord& face = *m_face;
  face.dc = CreateCompatibleDC(nullptr);
  if (!face.dc)
    return eInternalErrorInFreetypeFontLibrary;
  // In MM_TEXT one logical unit is one device pixel, so font heights and metrics need no further
  // conversion.
  SetMapMode(face.dc, MM_TEXT);
  if (descriptor.charset() != 0 && isDoubleByteCharset(descriptor.charset()))
    m_codePage = odrxCodePageFromCharset(descriptor.charset());

  m_path = path;
  face.typeface = descriptor.typeface();
  face.bold = descriptor.isBold();
  face.italic = descriptor.isItalic();
  face.charset = descriptor.charset();
  // The file is consulted only when no typeface was given. Registered font services take
  // precedence over the registry list; if they cannot name the file, the typeface stays empty and
  // the setup fails.
  if (face.typeface.isEmpty() && !path.isEmpty()) {
    OdRxObjectPtr object = odrxGetSystemRegistry()->getByKey(odrxFontServicesKey());
    OdFontServicesPtr services = OdFontServices::cast(object.get());
    OdFontDescriptor fromFile;
    if (services.isNull()) {
      faceFromRegistry(face, m_path);
    } else if (services->typefaceFromFile(path, fromFile)) {
      face.typeface = fromFile.typeface();
      face.bold = fromFile.isBold();
      face.italic = fromFile.isItalic();
      face.charset = 0;
    }
  }
  if (face.typeface.isEmpty())
    return eInternalErrorInFreetypeFontLibrary;

  const OdString name = searchName(face.typeface);
  const int askedCharset = face.charset;
  enumerateCharsets(face, name);
  bool boldDropped = false;
  bool italicDropped = false;
  // The second round searches for a plain face, starting again from the requested character set. A
  // bold request for a family with only a regular face is thus matched, and the weight is put back
  // afterwards so that GDI emboldens it.
  if (!face.accepted && (face.bold || face.italic)) {
    boldDropped = face.bold;
    italicDropped = face.italic;
    face.bold = false;
    face.italic = false;
    face.charset = askedCharset;
    enumerateCharsets(face, name);
  }
  if (!face.accepted) {
    // The character set is DEFAULT_CHARSET by now, so this pass takes the first listed face of
    // that name that can be measured.
    face.acceptAnything = true;
    enumerate(face, name);
    face.acceptAnything = false;
    if (!face.accepted)
      return eInternalErrorInFreetypeFontLibrary;
  }
  if (boldDropped)
    face.logFont.lfWeight = FW_BOLD;
  if (italicDropped)
    face.logFont.lfItalic = 1;
  {
    // The inner scope takes the font out of the device context before buildGlyph runs. An error
    // from the language query is stored as 0, meaning no special layout features.
    OdTtfSelectedFont selected(face.dc, face.logFont);
    const DWORD info = selected.isValid() ? GetFontLanguageInfo(face.dc) : 0;
    m_languageInfo = (info & GCP_ERROR) ? 0 : info;
  }
  m_ascent = face.ascent;
  m_averageWidth = face.averageWidth;
  // GDI reports the descent as a positive distance, while the font keeps depths below the baseline
  // negative.
  m_below = -face.descent;
  m_height = face.height;
  m_internalLeading = face.internalLeading;
  m_above = 1000.0;
  OdGePoint2d advance;
  OdGeBoundBlock3d extents;
  OdCharProperties coarse;
  coarse.quality = 50;
  // The scaled height was truncated to a whole number, so the built capital A may not be exactly
  // 1000 tall. Its real top replaces the default, which stays when the glyph cannot be built or
  // has no height.
  if (buildGlyph(65, advance, extents, coarse) == eOk) {
    const double top = std::fabs(extents.maxPoint().y);
    if (top > 0.0)
      m_above = top;
  }
  return eOk;
}

double OdTrueTypeFontWin::getUnderlinePos(double height) const {
  const double above = std::fabs(m_above) <= 1e-10 ? 1.0 : m_above;
  // With a below of -250, an above of 1000 and a text height of 4, the underline lies at -1.
  return m_below * height / above;
}

double OdTrueTypeFontWin::getOverlinePos(double height) const {
  const double above = std::fabs(m_above) <= 1e-10 ? 1.0 : m_above;
  return m_ascent * height / above;
}

OdUInt32 OdTrueTypeFontWin::getAvailableChars(OdArray<OdUInt16>& chars) {
  // The face's device context is shared by every call on the font.
  OdMutexAutoLock<OdMutex> lock(m_lock);
  chars.clear();
  if (!m_face)
    return 0;
  OdTtfSelectedFont selected(m_face->dc, m_face->logFont);
  if (!selected.isValid())
    return 0;
  // The first call returns the byte size needed, the second fills the buffer.
  const DWORD size = GetFontUnicodeRanges(m_face->dc, nullptr);
  if (size < sizeof(GLYPHSET))
    return 0;
  std::vector<OdUInt8> bytes(size);
  auto* set = reinterpret_cast<GLYPHSET*>(bytes.data());
  if (GetFontUnicodeRanges(m_face->dc, set) == 0)
    return 0;
  // Limits the range count to what the buffer holds: 40 bytes less the 16-byte header leave room
  // for 6 ranges of 4 bytes.
  const DWORD room = static_cast<DWORD>((size - offsetof(GLYPHSET, ranges)) / sizeof(WCRANGE));
  const DWORD ranges = std::min(set->cRanges, room);
  for (DWORD r = 0; r < ranges; ++r) {
    const WCRANGE& range = set->ranges[r];
    // The bound stops codes from wrapping to 0 in the 16-bit cast: a range starting at 0xFFFE with
    // 5 glyphs adds just two.
    for (OdUInt32 i = 0; i < range.cGlyphs && range.wcLow + i <= 0xFFFF; ++i)
      chars.append(static_cast<OdUInt16>(range.wcLow + i));
  }
  return chars.length();
}

bool OdTrueTypeFontWin::hasCharacter(OdChar character) {
  OdMutexAutoLock<OdMutex> lock(m_lock);
  // The list is built on first use and sorted for the binary search; an empty result is queried
  // again on the next call. getAvailableChars takes the same lock on this thread, so the mutex has
  // to be re-entrant.
  if (m_available.empty()) {
    OdArray<OdUInt16> chars;
    getAvailableChars(chars);
    m_available.assign(chars.begin(), chars.end());
    std::sort(m_available.begin(), m_available.end());
  }
  return std::binary_search(m_available.begin(), m_available.end(),
                            static_cast<OdUInt16>(character));
}

int OdTrueTypeFontWin::getFontData(OdUInt32 table, OdUInt32 offset, void* buffer,
                                   OdUInt32 size) const {
  OdMutexAutoLock<OdMutex> lock(m_lock);
  if (!m_face)
    return -1;
  OdTtfSelectedFont selected(m_face->dc, m_face->logFont);
  if (!selected.isValid())
    return -1;
  // As GDI defines it, a null buffer with size 0 returns the length of the data instead of copying
  // it.
  const DWORD result = GetFontData(m_face->dc, table, offset, buffer, size);
  return result == GDI_ERROR ? -1 : static_cast<int>(result);
}

void OdTrueTypeFontWin::getFontDescriptor(OdFontDescriptor& descriptor) const {
  if (!m_face)
    return;
  const LOGFONTW& logFont = m_face->logFont;
  int length = 0;
  // The bound matters because a name may fill the array with no terminator.
  while (length < LF_FACESIZE && logFont.lfFaceName[length] != 0)
    ++length;
  descriptor.setTypeface(OdString(logFont.lfFaceName, length));
  descriptor.setBold(logFont.lfWeight >= FW_BOLD);
  descriptor.setItalic(logFont.lfItalic != 0);
  // The character set sits in the flags from bit 8 up, so 134 (0x86) is stored as 0x8600; the
  // other flags are kept.
  descriptor.setFlags((descriptor.flags() & ~OdFontDescriptor::kCharsetMask) |
                      (static_cast<OdUInt32>(logFont.lfCharSet) << 8));
}

OdFontDescriptor OdTrueTypeFontWin::fileDescriptor() const {
  return OdFontDescriptor(0, m_path, OdString());
}

void OdTrueTypeFontWin::getCharacterPlacement(const OdString& text, OdArray<OdUInt16>& glyphs,
                                              OdArray<OdUInt32>* order) {
  OdMutexAutoLock<OdMutex> lock(m_lock);
  glyphs.clear();
  if (!m_face || text.isEmpty())
    return;
  OdTtfSelectedFont selected(m_face->dc, m_face->logFont);
  const int count = text.length();
  // Shaping can yield more glyphs than characters, so the buffer has half as much again plus one:
  // 10 characters get 16 slots.
  std::vector<WCHAR> out(static_cast<std::size_t>(count + count / 2 + 1), 0);
  std::vector<UINT> orderOut(static_cast<std::size_t>(count), 0);
  GCP_RESULTSW results{};
  results.lStructSize = sizeof(results);
  results.lpGlyphs = out.data();
  results.lpOrder = order ? orderOut.data() : nullptr;
  // Holds the capacity on entry and the number of glyphs produced on return.
  results.nGlyphs = static_cast<UINT>(out.size());
  if (!selected.isValid() || GetCharacterPlacementW(m_face->dc, text.wideChars(), count, 0,
                                                    &results, m_languageInfo & FLI_MASK) == 0)
    return;
  for (UINT i = 0; i < results.nGlyphs && i < out.size(); ++i)
    glyphs.append(static_cast<OdUInt16>(out[i]));
  // Unlike the glyph list, the order list is not cleared first, and a failed call leaves it
  // untouched.
  if (order)
    for (UINT value : orderOut)
      order->append(value);
}

void odInitTrueTypeFonts() {
  // Base classes are registered before those derived from them, and the engine is published last,
  // once its classes exist. Shutdown runs in exact reverse.
  OdTrueTypeEngine::rxInit();
  OdTrueTypeEngineWin::rxInit();
  OdTrueTypeFontBase::rxInit();
  OdTrueTypeFont::rxInit();
  OdTrueTypeFontWin::rxInit();
  odrxGetSystemRegistry()->putByKey(odrxTrueTypeEngineKey(), &staticEngine());
}

void odUninitTrueTypeFonts() {
  odrxGetSystemRegistry()->removeByKey(odrxTrueTypeEngineKey());
  OdTrueTypeFontWin::rxUninit();
  OdTrueTypeFont::rxUninit();
  OdTrueTypeFontBase::rxUninit();
  OdTrueTypeEngineWin::rxUninit();
  OdTrueTypeEngine::rxUninit();
}
