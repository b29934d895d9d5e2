#pragma once
// OdGiTextStyle: the drawing form of a text style, the value every text-drawing path hands
// around. It names the font (an SHX file, or a TrueType typeface with its descriptor bits), the
// big font, and the geometry of text. It never opens files: fonts are resolved by the registered
// font services (graphics/vectorise/OdFontServices.h) and cached here until a name changes.

#include "graphics/vectorise/OdFont.h"
#include "runtime/OdTypes.h"
#include "runtime/text/OdString.h"

class OdGiTextStyle {
public:
  // Flags word.
  enum : OdUInt16 {
    kShapeStyle = 0x0001,        // the style describes a shape file, not a text font
    kUpsideDown = 0x0002,        // mirrored in Y
    kVertical = 0x0004,          //
    kUnderlined = 0x0008,        //
    kOverlined = 0x0010,         //
    kShxFont = 0x0020,           // font named by file (SHX), not by typeface
    kFontsLoaded = 0x0040,       // font, big font and paths are resolved
    kBackward = 0x0080,          // mirrored in X
    kShapeFileResolved = 0x0100, // the shape file of a shape style was found
    kStrikethrough = 0x0200,     //
  };
  // Descriptor word: bit 25 bold, bit 24 italic, bits 8-15 character set, bits 0-7 pitch and
  // family; bits 16-23 stay zero.
  enum : OdUInt32 {
    kDescriptorBold = 0x02000000u,
    kDescriptorItalic = 0x01000000u,
    kDescriptorCharsetMask = 0x0000FF00u,
    kDescriptorPitchMask = 0x000000FFu,
  };

  // Text size 0.2, width factor 1.0, tracking 1.0, no obliquing; the font is the default font of
  // the registered font services (none while no service is registered).
  OdGiTextStyle();
  OdGiTextStyle(const OdGiTextStyle& other);
  OdGiTextStyle& operator=(const OdGiTextStyle& other);
  ~OdGiTextStyle();

  // Font descriptor.
  OdUInt32 descriptorFlags() const { return m_descriptorFlags; }
  // Stores the descriptor word (bits 16-23 cleared) and the typeface as filed, leaving the file
  // names; the loaded state is cleared.
  void setFontDescriptor(OdUInt32 flags, const OdString& typeface);
  const OdString& fontFileName() const { return m_fontFileName; }
  const OdString& typeface() const { return m_typeface; }
  // The typeface with the values kept in the descriptor word.
  const OdString& typeface(bool& bold, bool& italic, int& charset, int& pitchAndFamily) const;
  bool isBold() const { return (m_descriptorFlags & kDescriptorBold) != 0; }
  bool isItalic() const { return (m_descriptorFlags & kDescriptorItalic) != 0; }
  // Font file name := name; typeface and descriptor emptied; SHX, not loaded.
  void setFontFileName(const OdString& name);
  // Big-font file name := name; SHX, not loaded.
  void setBigFontFileName(const OdString& name);
  // A TrueType typeface: both file names emptied, not SHX, not loaded; descriptor bits 16-31
  // other than bold and italic are kept.
  void setTypeface(const OdString& typeface, bool bold, bool italic, int charset,
                   int pitchAndFamily);
  void setBold(bool on);
  void setItalic(bool on);
  const OdString& bigFontFileName() const { return m_bigFontFileName; }

  // Loaded fonts and their paths (set by the font services).
  OdFont* font() const { return m_font.get(); }
  OdFont* bigFont() const { return m_bigFont.get(); }
  void setFont(OdFont* font);
  void setBigFont(OdFont* font);
  // The font that draws the characters the font and the big font lack (set by the font services,
  // never filed); null for none.
  OdFont* fallbackFont() const { return m_fallbackFont.get(); }
  void setFallbackFont(OdFont* font);
  // The TrueType font that draws the East Asian characters an SHX style's fonts and the fallback
  // font lack (set by the font services, never filed); null for none. Its height is the size in
  // its units that takes the style's text height: an ideograph's advance, so that its characters
  // fill the square a big font's character fills.
  OdFont* typefaceFallbackFont() const { return m_typefaceFallbackFont.get(); }
  double typefaceFallbackHeight() const { return m_typefaceFallbackHeight; }
  void setTypefaceFallbackFont(OdFont* font, double height) {
    m_typefaceFallbackFont = font;
    m_typefaceFallbackHeight = height;
  }
  // The cached paths, as they stand.
  const OdString& cachedFontPath() const { return m_fontPath; }
  const OdString& bigFontPath() const { return m_bigFontPath; }
  void setFontPath(const OdString& path) { m_fontPath = path; }
  void setBigFontPath(const OdString& path) { m_bigFontPath = path; }

  // Geometry.
  double textSize() const { return m_textSize; }
  void setTextSize(double size) { m_textSize = size; }
  double xScale() const { return m_xScale; }
  // A factor that is not positive becomes 1.0.
  void setXScale(double factor);
  double obliquingAngle() const { return m_obliquingAngle; }
  // Radians, reduced into [0, 2*pi); angles strictly between 85 and 275 degrees become 0.
  void setObliquingAngle(double angle);
  double trackingPercent() const { return m_trackingPercent; }
  // Clamped to [0.75, 4.0].
  void setTracking(double factor);

  // Flags.
  OdUInt16 flags() const { return m_flags; }
  bool isShapeStyle() const { return (m_flags & kShapeStyle) != 0; }
  bool isUpsideDown() const { return (m_flags & kUpsideDown) != 0; }
  bool isVertical() const { return (m_flags & kVertical) != 0; }
  bool isUnderlined() const { return (m_flags & kUnderlined) != 0; }
  bool isOverlined() const { return (m_flags & kOverlined) != 0; }
  bool isShxFont() const { return (m_flags & kShxFont) != 0; }
  bool isFontsLoaded() const { return (m_flags & kFontsLoaded) != 0; }
  bool isBackward() const { return (m_flags & kBackward) != 0; }
  bool isShapeFileResolved() const { return (m_flags & kShapeFileResolved) != 0; }
  bool isStrikethrough() const { return (m_flags & kStrikethrough) != 0; }
  void setShapeStyle(bool on) { setFlag(kShapeStyle, on); }
  void setUpsideDown(bool on) { setFlag(kUpsideDown, on); }
  void setVertical(bool on) { setFlag(kVertical, on); }
  void setUnderlined(bool on) { setFlag(kUnderlined, on); }
  void setOverlined(bool on) { setFlag(kOverlined, on); }
  void setIsShxFont(bool on) { setFlag(kShxFont, on); }
  void setFontsLoaded(bool on) { setFlag(kFontsLoaded, on); }
  void setBackward(bool on) { setFlag(kBackward, on); }
  void setShapeFileResolved(bool on) { setFlag(kShapeFileResolved, on); }
  void setStrikethrough(bool on) { setFlag(kStrikethrough, on); }

  // All names and geometry at once; the style ends up an unloaded SHX style.
  void set(const OdString& fontName, const OdString& bigFontName, double textSize, double xScale,
           double obliquingAngle, double trackingPercent, bool backward, bool upsideDown,
           bool vertical, bool overlined, bool underlined);

  // The drawing's code page when the fonts were loaded.
  OdInt32 codePage() const { return m_codePage; }
  void setCodePage(OdInt32 codePage) { m_codePage = codePage; }
  // The name of the text style record the style was filled from.
  const OdString& styleName() const { return m_styleName; }
  void setStyleName(const OdString& name) { m_styleName = name; }

  // Resolves the fonts through the registered font services unless they are loaded. The database
  // is a database object or null. OdError 254 when no font service is registered,
  // OdError_NotThatKindOfClass when the registered object is no font service.
  void loadFonts(OdRxObject* database);
  // The font file's full path: the cached one when loaded, else resolved by the services (and
  // cached).
  const OdString& fontPath(OdRxObject* database);

private:
  void setFlag(OdUInt16 flag, bool on);

  OdUInt32 m_descriptorFlags = 0;
  OdString m_fontFileName;
  OdString m_typeface;
  OdFontPtr m_font;
  OdFontPtr m_bigFont;
  OdFontPtr m_fallbackFont;
  OdFontPtr m_typefaceFallbackFont;
  double m_typefaceFallbackHeight = 1.0;
  OdString m_fontPath;
  OdString m_bigFontPath;
  OdString m_bigFontFileName;
  double m_textSize = 0.2;
  double m_xScale = 1.0;
  double m_obliquingAngle = 0.0;
  double m_trackingPercent = 1.0;
  OdUInt16 m_flags = 0;
  OdInt32 m_codePage = 0;
  OdString m_styleName;
};
