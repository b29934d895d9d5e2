#pragma once
// OdFont: the font interface every text path draws through, SHX and TrueType alike. A font
// answers metrics in its own units (an SHX font's above is its unit of height) and draws one
// character at a time into a drawing object or a conveyor node; the caller places it. Also the
// per-character drawing record, the polyline set of glyph outlines, the font descriptor, and the
// special-sign codes of a font.

#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "graphics/vectorise/OdFontDescriptor.h"
#include "runtime/OdTypes.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/OdResult.h"
#include "runtime/objects/RxObject.h"
#include "runtime/text/OdString.h"

class OdGiCommonDraw;
class OdGiConveyorGeometry;
class OdStreamBuf;

// How one character is to be drawn; the text drawing of the drawing context hands it to the font
// with every character (OdGiTextDrawParams is the same record).
struct OdCharProperties {
  // Bits of flags. 0x0080 and 0x0100 are drawing-context switches only TrueType fonts read.
  enum : OdUInt16 {
    kVertical = 0x0002,
    kUnderlined = 0x0004,
    kOverlined = 0x0008,
    kEndOfText = 0x0010, // the closing call (code 0) that finishes pending lines
    kBoxOnly = 0x0040,   // the box only, pen-up moves included
    kContextSwitch1 = 0x0080,
    kContextSwitch2 = 0x0100,
    kStrikethrough = 0x0200,
  };

  OdUInt16 flags = 0;
  double tracking = 1.0; // factor on the advance's x
  OdInt16 quality = 50;

  bool isVertical() const { return (flags & kVertical) != 0; }
  bool isUnderlined() const { return (flags & kUnderlined) != 0; }
  bool isOverlined() const { return (flags & kOverlined) != 0; }
  bool isBoxOnly() const { return (flags & kBoxOnly) != 0; }
  bool isStrikethrough() const { return (flags & kStrikethrough) != 0; }
};
using OdGiTextDrawParams = OdCharProperties;

// Polylines stored back to back: each count is the number of consecutive points of one polyline.
class OdPolyPolygon3d {
public:
  virtual ~OdPolyPolygon3d() = default;

  OdArray<OdGePoint3d> m_points;
  OdArray<OdInt32> m_counts;

  // Adds the point to the points and 1 to the last count (starting one when there is none).
  void appendPoint(const OdGePoint3d& point);
  // Starts a new polyline holding no point yet.
  void startPolyline() { m_counts.append(0); }
  void clear();
};

// One segment of an underline or overline.
struct OdTextSegment {
  OdGePoint3d start;
  OdGePoint3d end;
};

class OdFont : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdFont);

public:
  // Kind bits of flags().
  enum : OdUInt32 {
    kBigFont = 0x0001,
    kUnifont = 0x0002,
    kShapes10 = 0x0004,
    kShapes11 = 0x0008,
    kExtendedShapes = 0x0010,
    kTrueType = 0x0020,
    kBuiltInSymbols = 0x0040,
    kShapes11Header = 0x0100,
  };

  OdFont() = default;

  OdUInt32 flags() const { return m_flags; }
  void setFlags(OdUInt32 flags) { m_flags = flags; }

  // Reads the font from the stream.
  virtual OdResult initialize(OdStreamBuf* stream) = 0;
  // Draws the character; eCharacterNotFound (advance (0, 0)) when the font has neither it nor '?'.
  virtual OdResult drawCharacterToConveyor(OdChar character, OdGePoint2d& advance,
                                           OdGiConveyorGeometry* geometry,
                                           const OdCharProperties& properties) = 0;
  virtual OdResult drawCharacter(OdChar character, OdGePoint2d& advance, OdGiCommonDraw* draw,
                                 const OdCharProperties& properties) = 0;
  virtual double getAbove() const = 0;
  virtual double getBelow() const = 0;
  // The codes in ascending order; returns their number.
  virtual OdUInt32 getAvailableChars(OdArray<OdUInt16>& chars) = 0;
  virtual bool hasCharacter(OdChar character) = 0;
  virtual double getHeight() const { return getAbove() + getBelow(); }
  virtual double getInternalLeading() const { return 0.0; }
  virtual double getUnderlinePos(double height) const { return height * -0.2; }
  virtual double getOverlinePos(double height) const { return height * 1.2; }
  virtual bool isShxFont() const { return true; }
  // The number of the shape of that name in a shape font; 0 when there is none.
  virtual OdUInt16 shapeNumberByName(const OdString& name) const;
  // The name of the shape of that number in a shape font; empty when there is none.
  virtual OdString shapeNameByNumber(OdUInt16 number) const;
  virtual double getAverageWidth() const { return 0.0; }
  // The advance, and the segments whose pointer is given and whose flag is set.
  virtual void getCharMetrics(OdChar character, OdGePoint2d& advance, OdTextSegment* overline,
                              OdTextSegment* underline, const OdCharProperties& properties) {
    (void)character;
    (void)advance;
    (void)overline;
    (void)underline;
    (void)properties;
  }
  // What drawing the character for extents (regeneration type 7) gives, without drawing it: the
  // advance and the points of that drawing in font units, at most kMaxExtentsPoints. False when
  // the font gives its extents only by drawing (the base).
  static constexpr int kMaxExtentsPoints = 8;
  virtual bool getExtentsPoints(OdChar character, OdGePoint2d& advance, OdGePoint3d* points,
                                int& count, const OdCharProperties& properties) {
    (void)character;
    (void)advance;
    (void)points;
    (void)count;
    (void)properties;
    return false;
  }
  // Raw font-file data; -1 when the font has none.
  virtual int getFontData(OdUInt32 table, OdUInt32 offset, void* buffer, OdUInt32 size) const {
    (void)table;
    (void)offset;
    (void)buffer;
    (void)size;
    return -1;
  }
  virtual bool supportsVerticalMode() { return false; }
  virtual OdString getFileName() const { return OdString(); }
  virtual void getFontDescriptor(OdFontDescriptor& descriptor) const { (void)descriptor; }
  // Whether the byte opens a double-byte code of the font (big fonts).
  virtual bool isLeadByte(OdUInt16 byte) const {
    (void)byte;
    return false;
  }
  // Whether a surrogate pair draws as the glyph of its code point (typeface fonts).
  virtual bool supportsSurrogates() const { return false; }
  // Draws the pair as one character; the base draws each unit on its own and adds the advances.
  virtual OdResult drawSurrogatePair(OdChar high, OdChar low, OdGePoint2d& advance,
                                     OdGiConveyorGeometry* geometry,
                                     const OdCharProperties& properties);
  virtual OdResult drawSurrogatePair(OdChar high, OdChar low, OdGePoint2d& advance,
                                     OdGiCommonDraw* draw, const OdCharProperties& properties);
  // Whether the text must be turned into the font's glyph codes as a whole before it is drawn
  // (scripts whose characters change shape or order); false by default.
  virtual bool needsReordering() const { return false; }
  // The glyph codes of the text, in drawing order (and, when asked for, the order of the units);
  // nothing by default.
  virtual void getCharacterPlacement(const OdString& text, OdArray<OdUInt16>& glyphs,
                                     OdArray<OdUInt32>* order) {
    (void)text;
    (void)order;
    glyphs.clear();
  }

private:
  OdUInt32 m_flags = 0;
};
using OdFontPtr = OdSmartPtr<OdFont>;

// The special-sign codes of a font, chosen by its kind bits; no font counts as no bits.
OdChar odgiDegreeSignCode(const OdFont* font);
OdChar odgiPlusMinusSignCode(const OdFont* font);
OdChar odgiDiameterSignCode(const OdFont* font);
// U+00B0 to the degree code, U+00B1 to the plus-minus code, U+00D8 and U+2205 to the diameter
// code; true when the character was mapped, else `code` is the character unchanged.
bool odgiMapSpecialCharacter(const OdFont* font, OdChar character, OdChar& code);
