#pragma once
// The pattern of a linetype as drawings keep it and the vectorisation applies it: a flag word, the
// length of one repetition and the dashes, each of which may carry an embedded shape or text.

#include "geometry/values/OdGeVector2d.h"
#include "runtime/OdTypes.h"
#include "runtime/containers/OdArray.h"
#include "runtime/text/OdString.h"

class OdDbStub;

// One dash of a pattern. The entry owns its text; every other field is a plain value.
class OdGiLinetypeDashEntry {
public:
  // Element flags.
  enum : OdUInt16 {
    kAbsoluteRotation = 0x1, // the rotation is absolute, not relative to the curve
    kText = 0x2,             // the dash carries a text
    kShape = 0x4,            // the dash carries a shape
  };

  // The DXF group code under which the linetype record files each field.
  enum DxfGroupCode : OdInt16 {
    kDxfLength = 49,
    kDxfShapeScale = 46,
    kDxfShapeRotation = 50,
    kDxfFlags = 74,
    kDxfShapeNumber = 75,
    kDxfShapeOffsetX = 44,
    kDxfShapeOffsetY = 45,
    kDxfText = 9,
    kDxfStyleId = 340,
  };

  // Numbers 0, text empty, style null.
  OdGiLinetypeDashEntry() = default;
  OdGiLinetypeDashEntry(const OdGiLinetypeDashEntry& source) = default;
  // Copies the numbers and the style id and shares the text's data.
  OdGiLinetypeDashEntry& operator=(const OdGiLinetypeDashEntry& source) = default;
  ~OdGiLinetypeDashEntry() = default;

  bool isEmbeddedShape() const noexcept { return (m_flags & kShape) != 0; }
  bool isEmbeddedText() const noexcept { return (m_flags & kText) != 0; }

  double m_length = 0.0; // positive: dash; negative: gap; 0: dot
  double m_shapeScale = 0.0;
  double m_shapeRotation = 0.0; // radians
  OdUInt16 m_flags = 0;
  OdUInt16 m_shapeNumber = 0;
  OdGeVector2d m_shapeOffset;
  OdString m_text;
  // The stub of the shape file's style (shape) or of the text style (text); null when none. The
  // vectorisation layer sits below the database, so it keeps the stub an object id wraps.
  OdDbStub* m_styleId = nullptr;
};

using OdGiLinetypeDashEntryArray = OdArray<OdGiLinetypeDashEntry>;

// A whole pattern. A plain record: copies share the dash array until one of them changes it.
class OdGiLinetype {
public:
  enum : OdUInt32 {
    // The stored pattern length is a real length (|length| > 1e-10); without it the length is
    // to be taken from the dashes. The other bits belong to the users of the record.
    kPatternLengthValid = 0x4,
  };

  // Stores the length; bit kPatternLengthValid follows it, the other flag bits stay.
  void assignPatternLength(double length) noexcept;
  // The stored length while it is valid; else the sum of the absolute dash lengths, which is
  // then stored as valid.
  double patternLength();
  // Replaces the dash at the index by a default dash of the length; the stored pattern length
  // becomes invalid. OdError_InvalidIndex for an index at or beyond the count.
  void setDashAt(OdUInt32 index, double length);

  OdUInt32 m_flags = kPatternLengthValid;
  double m_patternLength = 0.0;
  OdGiLinetypeDashEntryArray m_dashes;
};
