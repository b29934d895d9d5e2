#pragma once
// Placement and line-layout helpers of multi-line text: the attachment point's row and column,
// the text's axes, the paragraph codes, indents, line spacing, line extents and the alignment
// shift of a line. The records are those of the text layout; only the fields these helpers use
// are here.
//
// Attachment points: 1 to 3 top, 4 to 6 middle, 7 to 9 bottom; left, centre, right in each row.

#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/OdTypes.h"
#include "runtime/text/OdString.h"

// Supplies the frame of a text drawn inside another object (a table cell, a leader).
class OdMTextFrameProvider {
public:
  virtual ~OdMTextFrameProvider() = default;
  virtual OdGeMatrix3d frameMatrix() const = 0;
};

class OdMTextPlacementRecord {
public:
  double m_width = 0.0;                            // 41
  double m_textHeight = 0.0;                       // 40
  double m_definedHeight = 0.0;                    // 46
  OdGePoint3d m_location;                          // 10
  OdGeVector3d m_direction = OdGeVector3d::kXAxis; // 11
  OdGeVector3d m_normal = OdGeVector3d::kZAxis;    // 210
  OdUInt8 m_attachment = 1;                        // 71
  // Not filed; null unless the text is framed by another object.
  const OdMTextFrameProvider* m_pFrameProvider = nullptr;
};

class OdMTextLineLayoutRecord {
public:
  double m_firstLineIndent = 0.0;
  double m_leftIndent = 0.0;
  double m_contentWidth = 0.0;
  OdUInt8 m_alignment = 1; // 1 left, 2 centre, 3 right
  bool m_alignmentActive = false;
};

// One line of the layout: its spacing and the extents gathered from its fragments.
class OdMTextLineRecord {
public:
  double m_spacing = 0.0;
  double m_spacingBelow = 0.0; // the layout's "e" of the spacing
  double m_largestHeight = 0.0;
  double m_largestMeasure = 0.0;
  double m_lastHeight = 0.0;
  double m_lowestY = 0.0;
  double m_difference = 0.0;
  double m_spacingAbove = 0.0; // the layout's "c" of the spacing
  double m_tallestValue = 0.0;
  double m_tallestHeight = 0.0;
  double m_end = 0.0;
  double m_runningWidth = 0.0;
  OdUInt8 m_byte = 0;
};

// What a fragment gives its line.
class OdMTextFragmentRecord {
public:
  virtual ~OdMTextFragmentRecord() = default;
  // The measure of kind `which`; read only for fragments of the measured kind.
  virtual double measure(OdInt32 /*which*/) const { return m_measure; }
  // Whether the fragment sets the line's last height (and its lowest y, when not measured).
  virtual bool setsLastHeight() const { return m_setsLastHeight; }

  double m_height = 0.0;
  bool m_measured = false;
  double m_measure = 0.0;
  bool m_setsLastHeight = true;
  OdGePoint3d m_point;
  double m_advance = 0.0;       // w1
  double m_width = 0.0;         // w2
  double m_measuredWidth = 0.0; // w3
  double m_secondHeight = 0.0;
  OdUInt8 m_byte = 0;
};

// 1 bottom row, 2 middle, 3 top (also for values outside 1 to 9).
OdInt32 oddbMTextVerticalPart(const OdMTextPlacementRecord& placement);
// Column 0 left, 1 centre, 2 right; the row kept. OdError 4 for another column, nothing changed.
void oddbMTextSetHorizontalPart(OdMTextPlacementRecord& placement, OdInt32 column);
// Row 1 bottom, 2 middle, 3 top; the column kept. OdError 4 for another row, nothing changed.
void oddbMTextSetVerticalPart(OdMTextPlacementRecord& placement, OdInt32 row);
// The direction and normal (or the frame's images of the world x and z axes) and normal ×
// direction, normalised unless of zero length.
void oddbMTextAxes(const OdMTextPlacementRecord& placement, OdGeVector3d& direction,
                   OdGeVector3d& yAxis, OdGeVector3d& normal);

// "\p" and "\P".
OdString oddbMTextParagraphFormatCode();
OdString oddbMTextParagraphBreakCode();

// The left indent, 0 when negative.
double oddbMTextEffectiveLeftIndent(const OdMTextLineLayoutRecord& layout);
bool oddbMTextHasHangingIndent(const OdMTextLineLayoutRecord& layout);

// A new line: spacing for style 1 (at least) from the height d and the layout's c, e and f, for
// any other style (exactly) twice the height, times the factor.
OdMTextLineRecord oddbMTextLineSpacing(OdInt32 spacingStyle, double spacingFactor, double c,
                                       double textHeight, double e, double f);
// Widens the line's extents by the fragment.
void oddbMTextAddFragmentToLine(OdMTextLineRecord& line, const OdMTextFragmentRecord& fragment);
// Moves the pen along x to align a line in `width`, undoing an earlier centre or right shift
// that the flags record; nothing unless the line's alignment is active.
void oddbMTextAlignmentShift(const OdMTextLineLayoutRecord& layout, OdGePoint3d& pen,
                             bool& centreShifted, bool& rightShifted, double width);
