/*
 * Keeps a text style's names, descriptor bits and geometry, normalising several values as they are
 * stored, and resolves its fonts on demand. Changing a name clears the loaded flag but leaves the
 * font pointers and cached paths, which may still belong to the former names until loadFonts runs
 * again. loadFonts hands the style to the registered font services, which fill it in, and then
 * sets the flag so that later calls return at once.
 */
#include "graphics/vectorise/OdGiTextStyle.h"

#include "graphics/vectorise/OdFontServices.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// 85 and 275 degrees: obliquing between them would lay the text flat.
constexpr double kObliquingLimitLow = 85.0 * std::numbers::pi / 180.0;
constexpr double kObliquingLimitHigh = 275.0 * std::numbers::pi / 180.0;
constexpr double kTrackingMin = 0.75;
constexpr double kTrackingMax = 4.0;
constexpr OdUInt32 kDescriptorReservedBits = 0x00FF0000u;

// For the operations that cannot go on without a service; the constructor asks odgiFontServices
// directly and accepts null, so styles can be created before a service is registered.
OdFontServicesPtr requireFontServices() {
  OdFontServicesPtr services = odgiFontServices();
  if (services.isNull())
    throw OdError(eNotInitializedYet);
  return services;
}

} // namespace

// The default font does not count as loaded: the flags stay 0, so the first loadFonts still
// resolves the fonts by name.
OdGiTextStyle::OdGiTextStyle() {
  const OdFontServicesPtr services = odgiFontServices();
  if (!services.isNull())
    m_font = services->defaultFont();
}

// The loaded flag is copied along with the font pointers, so a copy of a loaded style does not
// resolve its fonts again.
OdGiTextStyle::OdGiTextStyle(const OdGiTextStyle& other) = default;

OdGiTextStyle& OdGiTextStyle::operator=(const OdGiTextStyle& other) = default;

OdGiTextStyle::~OdGiTextStyle() = default;

// For example, flags 0x02FF0122 are stored as 0x02000122: bold, character set 1, pitch and family
// 0x22. The SHX flag is left as it was.
void OdGiTextStyle::setFontDescriptor(OdUInt32 flags, const OdString& typeface) {
  m_descriptorFlags = flags & ~kDescriptorReservedBits;
  m_typeface = typeface;
  setFontsLoaded(false);
}

const OdString& OdGiTextStyle::typeface(bool& bold, bool& italic, int& charset,
                                        int& pitchAndFamily) const {
  bold = isBold();
  italic = isItalic();
  charset = static_cast<int>((m_descriptorFlags & kDescriptorCharsetMask) >> 8);
  pitchAndFamily = static_cast<int>(m_descriptorFlags & kDescriptorPitchMask);
  return m_typeface;
}

void OdGiTextStyle::setFontFileName(const OdString& name) {
  m_fontFileName = name;
  // A style is named either by file or by typeface, so the typeface goes, and bold and italic go
  // with the descriptor. The big font's name stays.
  m_typeface = OdString();
  m_descriptorFlags = 0;
  setFontsLoaded(false);
  setIsShxFont(true);
}

void OdGiTextStyle::setBigFontFileName(const OdString& name) {
  m_bigFontFileName = name;
  setFontsLoaded(false);
  setIsShxFont(true);
}

void OdGiTextStyle::setTypeface(const OdString& typeface, bool bold, bool italic, int charset,
                                int pitchAndFamily) {
  m_typeface = typeface;
  setIsShxFont(false);
  m_bigFontFileName = OdString();
  m_fontFileName = OdString();
  setBold(bold);
  setItalic(italic);
  // Both values are cut to one byte so that a large or negative argument cannot spill into the
  // bold and italic bits set just before. Character set 0x86 with pitch 0x31 gives the low half
  // 0x8631.
  m_descriptorFlags = (m_descriptorFlags & ~(kDescriptorCharsetMask | kDescriptorPitchMask)) |
                      (static_cast<OdUInt32>(charset & 0xFF) << 8) |
                      static_cast<OdUInt32>(pitchAndFamily & 0xFF);
  setFontsLoaded(false);
}

void OdGiTextStyle::setBold(bool on) {
  m_descriptorFlags =
      on ? (m_descriptorFlags | kDescriptorBold) : (m_descriptorFlags & ~kDescriptorBold);
}

void OdGiTextStyle::setItalic(bool on) {
  m_descriptorFlags =
      on ? (m_descriptorFlags | kDescriptorItalic) : (m_descriptorFlags & ~kDescriptorItalic);
}

void OdGiTextStyle::setFont(OdFont* font) {
  m_font = font;
}

void OdGiTextStyle::setBigFont(OdFont* font) {
  m_bigFont = font;
}

void OdGiTextStyle::setFallbackFont(OdFont* font) {
  m_fallbackFont = font;
}

void OdGiTextStyle::setXScale(double factor) {
  // The comparison is also false for a NaN, which therefore becomes 1.0 too.
  m_xScale = factor > 0.0 ? factor : 1.0;
}

void OdGiTextStyle::setObliquingAngle(double angle) {
  // fmod keeps the sign of its argument, hence the added turn: -15 degrees becomes 345 and is
  // kept, while 100 degrees falls between the limits and becomes 0.
  double reduced = std::fmod(angle, kTwoPi);
  if (reduced < 0.0)
    reduced += kTwoPi;
  m_obliquingAngle =
      (reduced > kObliquingLimitLow && reduced < kObliquingLimitHigh) ? 0.0 : reduced;
}

void OdGiTextStyle::setTracking(double factor) {
  m_trackingPercent = std::clamp(factor, kTrackingMin, kTrackingMax);
}

void OdGiTextStyle::set(const OdString& fontName, const OdString& bigFontName, double textSize,
                        double xScale, double obliquingAngle, double trackingPercent, bool backward,
                        bool upsideDown, bool vertical, bool overlined, bool underlined) {
  // Must precede any wish to keep a typeface or descriptor, as it empties both. The shape and
  // strikethrough flags are not touched by this method.
  setFontFileName(fontName);
  setBigFontFileName(bigFontName);
  m_textSize = textSize;
  setXScale(xScale);
  setObliquingAngle(obliquingAngle);
  setTracking(trackingPercent);
  setBackward(backward);
  setUpsideDown(upsideDown);
  setVertical(vertical);
  setOverlined(overlined);
  setUnderlined(underlined);
  setFontsLoaded(false);
}

void OdGiTextStyle::loadFonts(OdRxObject* database) {
  if (isFontsLoaded())
    return;
  const OdFontServicesPtr services = requireFontServices();
  // If this throws, the loaded flag is still clear and the next call tries again.
  services->loadStyleFonts(*this, database);
  // Taken from the font actually found, not from how the style was named; without a font the style
  // is not SHX.
  setIsShxFont(!m_font.isNull() && m_font->isShxFont());
  setFontsLoaded(true);
}

const OdString& OdGiTextStyle::fontPath(OdRxObject* database) {
  // The loaded flag is not set here, so an unloaded style asks the services on each call. The
  // reference returned is to the member and changes with it.
  if (!isFontsLoaded())
    m_fontPath = requireFontServices()->findFontFile(*this, database);
  return m_fontPath;
}

void OdGiTextStyle::setFlag(OdUInt16 flag, bool on) {
  // The operands are promoted to int, so the result is cast back to the 16-bit flags word.
  m_flags = on ? static_cast<OdUInt16>(m_flags | flag) : static_cast<OdUInt16>(m_flags & ~flag);
}
