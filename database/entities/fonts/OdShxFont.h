#pragma once
// SHX fonts: compiled stroke fonts in which every character is a small program of pen moves.
// OdShxFont reads shape files ("1.0" and "1.1" kinds), Unicode fonts and the engine's in-memory
// tables; OdShxBigFont reads big fonts of double-byte code pages. A file is read whole once;
// lookups then work on its bytes through an ordered map from character code to the offset of the
// character's definition, and each character's geometry is built once per variant and cached.

#include "geometry/values/OdGePoint2d.h"
#include "graphics/vectorise/OdFont.h"
#include "runtime/OdTypes.h"
#include "runtime/system/OdMutex.h"

#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

class OdShxShapeRenderer;

// The cached geometry of one character in one variant, in the font's units.
struct OdShxGlyph {
  struct Arc {
    OdGePoint2d start;
    OdGePoint2d middle;
    OdGePoint2d end;
  };
  struct Circle {
    OdGePoint2d center;
    double radius = 0.0;
  };

  bool valid = false;  // the record may be reused
  OdGePoint2d advance; // where the next character starts
  OdGePoint2d boxMin;
  OdGePoint2d boxMax;
  OdPolyPolygon3d outline; // polylines, z = 0
  std::vector<Arc> arcs;
  std::vector<Circle> circles;
};

// Variants of a character's glyph.
enum OdShxGlyphVariant {
  kShxHorizontal = 0,
  kShxHorizontalBox = 1, // OdCharProperties::kBoxOnly
  kShxVertical = 2,
  kShxVerticalBox = 3,
  kShxScratch = 4, // built under a carried-over scale, never reused
  kShxGlyphVariants = 5,
};

struct OdShxShapeEntry {
  OdInt64 offset = 0; // of the definition in the font's bytes
  OdShxGlyph glyphs[kShxGlyphVariants];
};

class OdShxFont : public OdFont {
  OD_RX_DECLARE_CLASS(OdShxFont);

public:
  OdShxFont() = default;

  // A new font read from the stream: an OdShxBigFont for a big font, an OdShxFont for any other
  // SHX kind, null when the stream is no SHX file. A font whose index points outside its bytes is
  // returned as far as it was read; other read errors pass to the caller.
  static OdSmartPtr<OdShxFont> createFromStream(OdStreamBuf* stream);
  // The header test from the stream's start: the kind bits, 0 for no SHX file. Leaves the stream
  // after the last header byte read.
  static OdUInt32 detectKind(OdStreamBuf* stream);

  // Shape or Unicode font file: 0, or eFileInternalError for no SHX header or a second read
  // without font information. Error 28 for an index that runs outside the file.
  OdResult initialize(OdStreamBuf* stream) override;
  // The engine's table form: `count` entries {code u16, offset u32}, then `dataSize` bytes. The
  // index is entered on first use; a font is initialised once, before it is used.
  OdResult initFromTable(OdStreamBuf* stream, OdUInt32 count, OdUInt32 dataSize, double above,
                         double below, OdUInt8 modes, OdUInt32 kind);

  OdResult drawCharacterToConveyor(OdChar character, OdGePoint2d& advance,
                                   OdGiConveyorGeometry* geometry,
                                   const OdCharProperties& properties) override;
  OdResult drawCharacter(OdChar character, OdGePoint2d& advance, OdGiCommonDraw* draw,
                         const OdCharProperties& properties) override;
  double getAbove() const override { return m_above; }
  double getBelow() const override { return m_below; }
  OdUInt32 getAvailableChars(OdArray<OdUInt16>& chars) override;
  bool hasCharacter(OdChar character) override;
  void getCharMetrics(OdChar character, OdGePoint2d& advance, OdTextSegment* overline,
                      OdTextSegment* underline, const OdCharProperties& properties) override;
  // The box and line points of the extents drawing; eCharacterNotFound gives advance (0, 0) and
  // no points, as the drawing does.
  bool getExtentsPoints(OdChar character, OdGePoint2d& advance, OdGePoint3d* points, int& count,
                        const OdCharProperties& properties) override;
  bool supportsVerticalMode() override { return (m_modes & 2) != 0; }
  OdString getFileName() const override { return m_fileName; }
  void getFontDescriptor(OdFontDescriptor& descriptor) const override;

  // The name at the start of the shape's definition; empty when the code is absent.
  virtual OdString getShapeName(OdUInt16 code);
  // The first code (ascending) whose shape name equals `name` ignoring case; 0 when none.
  virtual OdUInt16 getShapeCode(const OdString& name);
  // The two lookups as the font interface offers them to the database (linetype shapes).
  OdUInt16 shapeNumberByName(const OdString& name) const override {
    return const_cast<OdShxFont*>(this)->getShapeCode(name);
  }
  OdString shapeNameByNumber(OdUInt16 number) const override {
    return const_cast<OdShxFont*>(this)->getShapeName(number);
  }

  void setFileName(const OdString& fileName) { m_fileName = fileName; }
  // For a big font: the main font of the same style, which draws the sub-shapes it lacks.
  void setCompanionFont(OdFont* font) { m_companionFont = font; }
  OdFont* companionFont() const { return m_companionFont.get(); }
  OdUInt8 modes() const { return m_modes; }
  OdUInt16 firstCode() const { return m_firstCode; }
  OdUInt16 lastCode() const { return m_lastCode; }

  // Finds or builds the glyph of the character (or of '?' when it is absent) under the font's
  // lock; null for code 0 (which resets the calling thread's carried-over scale) and for a
  // missing character. `callerRecord` takes a box-only glyph built under a carried-over scale
  // outside extents mode.
  const OdShxGlyph* getGlyph(OdChar character, const OdCharProperties& properties, bool extentsMode,
                             OdShxGlyph* callerRecord = nullptr);

protected:
  friend class OdShxShapeRenderer;

  // Inserts the code unless present (the first definition wins).
  void insertShape(OdUInt16 code, OdInt64 offset);
  const OdShxShapeEntry* findShape(OdUInt16 code) const;
  // The map from code to definition. A table-form font enters its index on first use, once,
  // whichever thread asks first.
  std::map<OdUInt16, OdShxShapeEntry>& shapes() const;

  OdMutex m_mutex;
  OdUInt16 m_firstCode = 0;
  OdUInt16 m_lastCode = 0;
  OdFontPtr m_companionFont;
  std::vector<OdUInt8> m_data;
  // Through shapes() only.
  mutable std::map<OdUInt16, OdShxShapeEntry> m_shapes;
  // A table-form font's index entries {code u16, offset u32}, entered into m_shapes on first use.
  mutable std::vector<OdUInt8> m_pendingIndex;
  mutable std::once_flag m_pendingEntered;
  double m_above = 0.0;
  double m_below = 0.0;
  OdUInt8 m_modes = 0;
  OdUInt8 m_bigFontHeight = 0;
  OdUInt8 m_bigFontWidth = 0;
  // The scale pair the last glyph of each thread left, held only while it is not (1, 1): text
  // drawn on other threads at the same time neither takes it over nor resets it.
  std::map<std::thread::id, std::pair<double, double>> m_carriedScales;
  OdString m_fileName;

private:
  template <class Target>
  OdResult drawGlyph(OdChar character, OdGePoint2d& advance, Target& target, bool extentsMode,
                     const OdCharProperties& properties);
};
using OdShxFontPtr = OdSmartPtr<OdShxFont>;

class OdShxBigFont : public OdShxFont {
  OD_RX_DECLARE_CLASS(OdShxBigFont);

public:
  struct EscapeRange {
    OdUInt16 first = 0;
    OdUInt16 last = 0;
  };

  // Big font file: 0; eFileInternalError for no SHX header or a negative count.
  OdResult initialize(OdStreamBuf* stream) override;
  virtual int fontKind() const { return 3; }
  // The byte opens a double-byte code: some escape range holds it.
  bool isLeadByte(OdUInt16 byte) const override;

  const std::vector<EscapeRange>& escapeRanges() const { return m_escapeRanges; }
  OdUInt8 bigFontHeight() const { return m_bigFontHeight; }
  OdUInt8 bigFontWidth() const { return m_bigFontWidth; }

private:
  OdUInt16 m_headerWord = 0;
  OdInt16 m_indexCount = 0;
  OdInt64 m_indexStart = 0;
  OdInt64 m_indexEnd = 0;
  std::vector<EscapeRange> m_escapeRanges;
};
using OdShxBigFontPtr = OdSmartPtr<OdShxBigFont>;
