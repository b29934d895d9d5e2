#pragma once
// Complex linetypes: one or more stroke patterns laid side by side along a curve. A stroke
// pattern is a sequence of strokes (dashes and gaps) that may carry widths, end caps, a lateral
// offset of the whole pattern and symbols (small recorded drawings placed along the line). The
// linetype's drawable hands them over through OdGiDgLinetypeTraits when OdGiDgLinetyper selects
// it; a linetype that brings no stroke pattern is drawn continuous.

#include "graphics/vectorise/OdGiDrawable.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "graphics/vectorise/linetype/OdGiLinetyper.h"
#include "runtime/containers/OdArray.h"

#include <map>

class OdGiDgStroke {
public:
  enum Flags : OdUInt32 {
    kDash = 0x1,      // a dash, else a gap
    kNoStretch = 0x2, // forbids stretching in the whole pattern
    kStretchable = 0x4,
    kWidthGrows = 0x20,   // the width may grow along the dash
    kWidthShrinks = 0x40, // the width may shrink along the dash
  };
  enum WidthMode : OdInt32 { kNoWidth = 0, kLeftHalf = 1, kRightHalf = 2, kBothHalves = 3 };
  enum CapMode : OdInt32 {
    kCapOpen = 1,    // the two sides as polylines, no ends
    kCapSquare = 2,  // extended by half the width
    kCapRound16 = 3, // round ends of 16, 8 or 10 points
    kCapRound8 = 4,
    kCapRound10 = 5,
    kCapRoundDeviation = 30, // round ends sampled by the deviation; other values: flat ends
  };
  enum SymbolFlags : OdUInt32 {
    kSymbolAtStart = 0x1,
    kSymbolAtEnd = 0x2,
    kSymbolAtVertices = 0x4,
    kSymbolAbsolute = 0x10, // orientation independent of the line direction
    kSymbolColours = 0x200,
    kSymbolWeights = 0x400,
  };
  enum SymbolPosition : OdInt32 { kNoPosition = 0, kAtOrigin = 1, kAtEnd = 2, kAtCentre = 3 };

  OdUInt32 m_flags = 0;
  double m_length = 0.0; // linetype units
  double m_startWidth = 0.0;
  double m_endWidth = 0.0;
  OdInt32 m_widthMode = kNoWidth;
  OdInt32 m_capMode = 0;
  OdUInt32 m_symbolFlags = 0;
  OdDbStub* m_symbolId = nullptr;
  OdInt32 m_symbolPosition = kNoPosition;
  double m_symbolOffsetX = 0.0;
  double m_symbolOffsetY = 0.0;
  double m_symbolAngle = 0.0;
  double m_symbolUnit = 1.0; // the symbol is scaled by the effective scale over this
};
using OdGiDgStrokeArray = OdArray<OdGiDgStroke>;

class OdGiDgStrokePattern {
public:
  enum Flags : OdUInt32 {
    kStretchToIterations = 0x1,
    kFixedIterations = 0x2,
    kRestartAtVertices = 0x4,
    kCentred = 0x8,
    kViewScaled = 0x10,
    kByFieldWidth = 0x20, // with kViewScaled: the view's field width, not its linetype scale
  };

  OdUInt32 m_flags = 0;
  double m_length = 0.0; // 0: the first stroke is drawn over the whole curve
  double m_phase = 0.0;  // shifted back at the start (not scaled)
  OdInt32 m_iterations = 0;
  double m_offset = 0.0; // lateral offset (scaled)
  OdGiDgStrokeArray m_strokes;
};
using OdGiDgStrokePatternArray = OdArray<OdGiDgStrokePattern>;

// One complex linetype as the linetyper holds it.
class OdGiDgLinetypeRecord {
public:
  enum Flags : OdUInt32 {
    kNoStrokes = 0x1,
    kSeveralPatterns = 0x4,
    kHasSymbols = 0x8,
  };

  OdUInt32 m_flags = kNoStrokes;
  OdInt32 m_reserved = 0;
  OdGiDgStrokePatternArray m_strokePatterns;
  // 0: each pattern's period is the sum of its strokes; else the period of every pattern.
  double m_patternLength = 0.0;
  // Every symbol the strokes name with its recording (null when recording failed).
  std::map<OdDbStub*, OdGiDrawablePtr> m_symbols;
  double m_scaleRatio = 1.0;
  OdUInt32 m_drawableFlags = 0;
};

class OdGiDgLinetypeTraits : public OdGiDrawableTraits {
  OD_RX_DECLARE_CLASS(OdGiDgLinetypeTraits);

public:
  virtual void strokePatterns(OdGiDgStrokePatternArray& patterns) const = 0;
  virtual void setStrokePatterns(const OdGiDgStrokePatternArray& patterns) = 0;
  virtual double patternLength() const = 0;
  virtual void setPatternLength(double length) = 0;
  virtual double scale() const = 0;
  virtual void setScale(double scale) = 0;
};
using OdGiDgLinetypeTraitsPtr = OdSmartPtr<OdGiDgLinetypeTraits>;

class OdGiDgLinetyper : public OdGiLinetyper {
  OD_RX_DECLARE_CLASS(OdGiDgLinetyper);

public:
  virtual OdGiDgLinetypeTraits& dgLinetypeTraits() = 0;
};
using OdGiDgLinetyperPtr = OdSmartPtr<OdGiDgLinetyper>;
