#pragma once
// TrueType fonts: the engine registered as "TT_FONT_ENGINE" makes an OdTrueTypeFontWin for a
// font descriptor and a file path. The font matches an installed face through the system's font
// enumeration, scales it so that the capital A is about 1000 units tall, and reads glyph outlines
// on demand into a per-code cache at one of three levels of detail (coarse, Bezier, sampled);
// characters the face lacks come from a face that the system's font linking maps.

#include "geometry/entities/OdGeBoundBlock3d.h"
#include "graphics/vectorise/OdFont.h"
#include "runtime/OdTypes.h"
#include "runtime/system/OdMutex.h"

#include <map>
#include <memory>
#include <vector>

// The key the engine is registered under in the system registry.
const OdString& odrxTrueTypeEngineKey();

class OdTrueTypeFontWin;
struct OdTtfFaceRecord;

class OdTrueTypeEngine : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdTrueTypeEngine);

public:
  // A font for the descriptor (and the file when the descriptor names no typeface); null when no
  // face can be set up.
  virtual OdFontPtr createFont(const OdString& path, const OdFontDescriptor& descriptor) = 0;
};
using OdTrueTypeEnginePtr = OdSmartPtr<OdTrueTypeEngine>;

class OdTrueTypeEngineWin : public OdTrueTypeEngine {
  OD_RX_DECLARE_CLASS(OdTrueTypeEngineWin);

public:
  OdFontPtr createFont(const OdString& path, const OdFontDescriptor& descriptor) override;
};

class OdTrueTypeFontBase : public OdFont {
  OD_RX_DECLARE_CLASS(OdTrueTypeFontBase);
};

class OdTrueTypeFont : public OdTrueTypeFontBase {
  OD_RX_DECLARE_CLASS(OdTrueTypeFont);
};

// Points, points per contour, and the indices at which quadratic pieces start.
class OdPolyCurve3d : public OdPolyPolygon3d {
public:
  OdArray<OdInt32> m_pieceStarts;
};

// One character's cached glyph, in glyph units (z = 0).
struct OdTtfGlyph {
  double deviation = 0.0;
  OdPolyCurve3d rawOutline;        // filled by the spline reader only
  OdPolyPolygon3d contours;        // closed contours
  OdArray<OdInt32> faceList;       // +count for an outer loop, -count for each of its holes
  OdInt32 vertexCount = 0;         // points the face list refers to
  std::vector<OdUInt8> pointTypes; // Bezier form only: 6 move, 2 line, 4 Bezier, 3 close
  OdGeBoundBlock3d extents;
  OdGePoint2d advance{0.0, 0.0};

  bool isBezier() const { return !pointTypes.empty(); }
};

// Bits of the face's language information.
enum : OdUInt32 {
  kOdTtfReorder = 0x0002,
  kOdTtfGlyphShape = 0x0010,
};

class OdTrueTypeFontWin : public OdTrueTypeFont {
  OD_RX_DECLARE_CLASS(OdTrueTypeFontWin);

public:
  OdTrueTypeFontWin();
  ~OdTrueTypeFontWin() override;
  OdTrueTypeFontWin(const OdTrueTypeFontWin&) = delete;
  OdTrueTypeFontWin& operator=(const OdTrueTypeFontWin&) = delete;

  OdResult initialize(OdStreamBuf* stream) override;
  OdResult drawCharacterToConveyor(OdChar character, OdGePoint2d& advance,
                                   OdGiConveyorGeometry* geometry,
                                   const OdCharProperties& properties) override;
  OdResult drawCharacter(OdChar character, OdGePoint2d& advance, OdGiCommonDraw* draw,
                         const OdCharProperties& properties) override;
  bool supportsSurrogates() const override { return true; }
  OdResult drawSurrogatePair(OdChar high, OdChar low, OdGePoint2d& advance,
                             OdGiConveyorGeometry* geometry,
                             const OdCharProperties& properties) override;
  OdResult drawSurrogatePair(OdChar high, OdChar low, OdGePoint2d& advance, OdGiCommonDraw* draw,
                             const OdCharProperties& properties) override;
  double getAbove() const override { return m_above; }
  double getBelow() const override { return m_below; }
  double getHeight() const override { return m_height; }
  double getAverageWidth() const override { return m_averageWidth; }
  double getInternalLeading() const override { return m_internalLeading; }
  double getAscent() const { return m_ascent; }
  // below (resp. ascent) x height / above; an above within 1e-10 of 0 counts as 1.
  double getUnderlinePos(double height) const override;
  double getOverlinePos(double height) const override;
  bool isShxFont() const override { return false; }
  bool supportsVerticalMode() override { return false; }
  OdUInt32 getAvailableChars(OdArray<OdUInt16>& chars) override;
  bool hasCharacter(OdChar character) override;
  int getFontData(OdUInt32 table, OdUInt32 offset, void* buffer, OdUInt32 size) const override;
  OdString getFileName() const override { return m_path; }
  void getFontDescriptor(OdFontDescriptor& descriptor) const override;
  // Answers only for a code whose glyph is cached.
  void getCharMetrics(OdChar character, OdGePoint2d& advance, OdTextSegment* overline,
                      OdTextSegment* underline, const OdCharProperties& properties) override;

  // The system's character placement: glyph codes and, when asked for, the order of the units.
  void getCharacterPlacement(const OdString& text, OdArray<OdUInt16>& glyphs,
                             OdArray<OdUInt32>* order) override;
  bool needsReordering() const override { return (m_languageInfo & kOdTtfReorder) != 0; }
  // Matches a face to the descriptor (or the file); 0, or eInternalErrorInFreetypeFontLibrary.
  OdResult initFace(const OdString& path, const OdFontDescriptor& descriptor);
  OdFontDescriptor fileDescriptor() const;
  OdInt32 codePage() const { return m_codePage; }

  // Makes or refreshes the glyph of a code (a code point); 0 or eCharacterNotFound.
  OdResult buildGlyph(OdUInt32 code, OdGePoint2d& advance, OdGeBoundBlock3d& extents,
                      const OdCharProperties& properties);
  // The cached glyph's extents and advance, built at quality 50 when not cached.
  OdResult measureGlyph(OdUInt32 code, OdGeBoundBlock3d& extents, OdGePoint2d& advance);
  // The cached glyph of a code, or null.
  const OdTtfGlyph* glyph(OdUInt32 code) const;

  // The deviation a quality and Bezier mode ask for (2.0 coarse or Bezier, 4 - 0.04 q, 0.02).
  static double deviationFor(OdInt16 quality, bool bezier);

private:
  OdResult drawCode(OdUInt32 code, OdGePoint2d& advance, OdGiConveyorGeometry* geometry,
                    const OdCharProperties& properties);
  OdResult drawCode(OdUInt32 code, OdGePoint2d& advance, OdGiCommonDraw* draw,
                    const OdCharProperties& properties);
  bool readOutline(OdUInt32 code, OdTtfGlyph& glyph, int reader);
  void tessellate(OdTtfGlyph& glyph, double deviation) const;
  OdGePoint2d trackedAdvance(const OdTtfGlyph& glyph, const OdCharProperties& properties) const;

  mutable OdMutex m_lock;
  std::unique_ptr<OdTtfFaceRecord> m_face; // the system face: logical font, device context, metrics
  double m_above = 1000.0;
  double m_below = 0.0;
  double m_ascent = 0.0;
  double m_height = 0.0;
  double m_internalLeading = 0.0;
  double m_averageWidth = 0.0;
  OdUInt32 m_languageInfo = 0;
  OdInt32 m_codePage = 0; // the engine's code-page id of a double-byte character set, else 0
  OdString m_path;
  std::map<OdUInt32, OdTtfGlyph> m_glyphs;
  std::vector<OdUInt16> m_available; // sorted, filled on first use

  friend class OdTrueTypeEngineWin;
};
using OdTrueTypeFontWinPtr = OdSmartPtr<OdTrueTypeFontWin>;

// Builds the face list of a glyph from its contours (outer loops, then each loop's holes).
void odTtfBuildFaceList(OdTtfGlyph& glyph);

// Registers the TrueType classes and puts the engine under "TT_FONT_ENGINE"; the reverse.
void odInitTrueTypeFonts();
void odUninitTrueTypeFonts();
