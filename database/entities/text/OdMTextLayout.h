#pragma once
// The MText layout: the renderer data an MText (or an annotation context of it) lays out, the
// layout records (runs, lines, paragraphs), the placement helpers (attachment arithmetic, axes,
// mirroring, indents, line spacing and alignment), and the horizontal, column and vertical
// layouts that turn parsed fragments into placed fragments.

#include "database/entities/text/OdMTextIterator.h"
#include "database/entities/text/OdMTextPlacedFragment.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/OdTypes.h"
#include "runtime/containers/OdArray.h"
#include "runtime/containers/OdList.h"
#include "runtime/text/OdString.h"

#include <string>

class OdGiContext;
class OdGiTextStyle;
class OdGiViewport;
class OdRxObject;

// What a layout reads (the placement and the contents) and writes (the actual size and the
// metrics of the first and last lines).
class OdMTextRendererData {
public:
  double m_referenceWidth = 0.0; // 0 or less: no wrapping
  double m_definedHeight = 0.0;
  double m_textHeight = 0.0;
  double m_lineSpacingFactor = 1.0;
  OdGePoint3d m_location;
  OdGeVector3d m_direction = OdGeVector3d::kXAxis;
  OdGeVector3d m_normal = OdGeVector3d::kZAxis;
  OdString m_contents;
  std::string m_narrowCache; // not read by the layout
  double m_actualHeight = 0.0;
  double m_actualWidth = 0.0;
  OdInt16 m_lineSpacingStyle = 1; // 1 at least, 2 exactly
  OdUInt8 m_attachment = 1;       // 1..9: rows top, middle, bottom; columns left, centre, right
  OdUInt8 m_drawingDirection = 1;
  bool m_contentsFromField = false;
  OdInt32 m_lastColumnIndex = 1;
  bool m_laidOutVertically = false;
  bool m_insideTable = false; // over-long words are split by characters
  double m_firstLineAscent = 0.0;
  double m_lastLineDescent = 0.0;
  // The viewport the text faces (its eye-to-model transform gives the axes); null for none.
  const OdGiViewport* m_pViewportForFacing = nullptr;
  double m_contentsChecksum = 0.0;

  // The text frame: x along the direction, z along the normal, y = z × x.
  void frameAxes(OdGeVector3d& xAxis, OdGeVector3d& yAxis, OdGeVector3d& zAxis) const;
  // Maps text-plane coordinates about the location into the text's plane.
  OdGeMatrix3d frameMatrix() const;
};

// The column settings of an MText or of an annotation context.
class OdMTextColumnSettings {
public:
  OdInt32 m_columnType = 0; // 0 none, 1 static, 2 dynamic
  bool m_autoHeight = false;
  OdInt32 m_columnCount = 0;
  bool m_flowReversed = false;
  double m_gutter = 0.0;
  double m_columnWidth = 0.0;
  OdArray<double> m_columnHeights;
  OdArray<OdString> m_columnContents; // per column, collected by the column layout
  double m_lastColumnHeight = 0.0;
};

// A word while words are collected; a run of one format on a line afterwards.
class OdMTextRun {
public:
  double m_width = 0.0;
  double m_visibleWidth = 0.0;
  double m_leftBearing = 0.0;
  double m_height = 0.0;
  double m_bearingCorrection = 0.0;
  OdInt32 m_verticalAlignment = 0; // 0 baseline, 1 centre, 2 top
  OdArray<TextProps*> m_fragments;
  bool m_merged = false;

  bool isEmpty() const { return m_fragments.isEmpty(); }
  // Joins the fragment's text to the last fragment's when nothing separates them. The joined
  // fragment is measured once, when a fragment that does not join follows or finishMerging runs.
  void addFragment(TextProps* fragment, OdRxObject* database);
  // Gives the last fragment the characters joined to it and measures it again; the run is then
  // ready for its metrics.
  void finishMerging(OdRxObject* database);
  void computeMetrics(bool firstRun);
  void emitFragments(const OdGePoint3d& point, OdArray<OdMTextPlacedFragment>& out,
                     bool paragraphStart, bool lastRun, OdRxObject* database) const;

private:
  // Characters joined to the last fragment and not yet in its text, and whether it is to be
  // measured again.
  std::u16string m_joined;
  bool m_unmeasured = false;
};

class OdMTextParagraphLayout;

// One laid-out line, and a column of vertical text.
class OdMTextLineLayout {
public:
  double m_pitch = 0.0;
  double m_width = 0.0;
  double m_descent = 0.0;
  double m_ascent = 0.0;
  double m_leftBearing = 0.0;
  double m_inkRight = 0.0;
  double m_ascentOwnerSize = 0.0;
  double m_maxTextSize = 0.0;
  double m_maxStackHeight = 0.0;
  double m_lastTextSize = 0.0;
  double m_spacingTextSize = 0.0;
  OdArray<OdMTextRun> m_runs;
  OdInt16 m_spacingStyle = 1;
  double m_indent = 0.0;
  double m_trailing = 0.0;
  bool m_columnBreak = false;
  double m_inkWidth = 0.0;
  double m_tail = 0.0;
  OdInt32 m_paragraphSpacingMode = 0;

  void reset();
  void addWord(const OdMTextRun& word);
  void addFragmentMetrics(const TextProps& fragment);
  void computePitch(bool firstLine, const OdMTextRendererData& data,
                    const OdMTextLineLayout& previous, bool recomputeBearing);
  void computePitchForParagraph(bool firstLine, const OdMTextRendererData& data,
                                const OdMTextLineLayout& previous,
                                const OdMTextParagraphLayout& paragraph, bool recomputeBearing);
  static double tailAfterLine(const OdMTextLineLayout& line, double factor);
  double alignmentHeight(OdInt16 spacingStyle) const;
  // Places the runs from the current point (y moves down by the pitch).
  void place(OdGePoint3d& point, bool centered, bool right, bool firstLineOfParagraph,
             const OdMTextParagraphLayout& paragraph, OdArray<OdMTextPlacedFragment>& out,
             OdRxObject* database) const;
  // The contents text of the line, for a column's contents.
  OdString contentsString() const;

private:
  void recomputeBearing();
};

class OdMTextParagraphLayout : public OdMTextParagraphProps {
public:
  OdMTextParagraphLayout() = default;
  explicit OdMTextParagraphLayout(const OdMTextParagraphProps& props)
      : OdMTextParagraphProps(props) {}

  OdArray<OdMTextLineLayout> m_lines;

  void breakLines(OdArray<OdMTextRun>& words, const OdMTextRendererData& data,
                  OdList<TextProps>& fragments, OdRxObject* database);
  void alignAnchor(double& x, bool& centered, bool& right, double anchorWidth) const;
  void place(OdGePoint3d& point, bool centered, bool right, double anchorWidth,
             OdArray<OdMTextPlacedFragment>& out, OdRxObject* database) const;
};

// --- Placement helpers ---

// 1 bottom row, 2 middle row, 3 top row.
int oddbMTextVerticalPart(const OdMTextRendererData& placement);
// Keeps the row; column 0 left, 1 centre, 2 right.
void oddbMTextSetHorizontalPart(OdMTextRendererData& placement, int column);
// Keeps the column; row 1 bottom, 2 middle, 3 top; another row throws OdError 4.
void oddbMTextSetVerticalPart(OdMTextRendererData& placement, int row);
void oddbMTextAxes(const OdMTextRendererData& placement, OdGeVector3d& direction,
                   OdGeVector3d& yAxis, OdGeVector3d& normal);
// The angle of the vector in the plane of the normal, in [0, 2π).
double oddbMTextAngleInPlane(const OdGeVector3d& normal, const OdGeVector3d& vector);
// Transforms the location, axes, width and height; a mirroring transform keeps the text readable
// unless `mirrorText`, by reversing the direction or moving the attachment's row.
void oddbMTextTransformPlacement(OdMTextRendererData& placement, const OdGeMatrix3d& matrix,
                                 bool mirrorText);
OdString oddbMTextParagraphFormatCode();
OdString oddbMTextParagraphBreakCode();
double oddbMTextEffectiveLeftIndent(const OdMTextParagraphProps& paragraph);
bool oddbMTextHasHangingIndent(const OdMTextParagraphProps& paragraph);
// Splits an over-long word of a table by characters: pieces that fill lines go to the lines, the
// fragments of the pieces to the list; returns the piece left over (empty when none is).
OdMTextRun oddbMTextSplitLongWord(const OdMTextRun& word, double available,
                                  OdArray<OdMTextLineLayout>& lines, OdList<TextProps>& fragments,
                                  OdRxObject* database);
// A column record of vertical text: pitch, length and largest character extent.
OdMTextLineLayout oddbMTextVerticalColumnPitch(OdInt16 spacingStyle, double factor, double extent,
                                               double textHeight, double length,
                                               double largestSize);
void oddbMTextAddFragmentToLine(OdMTextLineLayout& line, const TextProps& fragment);
// Moves the anchor x for the paragraph's left, centre or right alignment, undoing the earlier
// shift that the flags record; other alignments change nothing.
void oddbMTextAlignmentShift(const OdMTextParagraphProps& paragraph, double& x, bool& centered,
                             bool& right, double width);

// --- Layout utilities ---

// "\~" becomes U+00A0; an escaped backslash before a tilde is left alone.
OdString oddbMTextReplaceNoBreakSpaces(const OdString& contents);
OdGePoint3d oddbMTextFirstColumnOrigin(const OdMTextRendererData& data,
                                       const OdMTextColumnSettings& columns);
// A number printed with "%f", shortened and followed by ",".
OdString oddbMTextFormatCodeNumber(const OdString& number);
// The "\p" code text that rebuilds the paragraph's settings; empty when it sets nothing.
OdString oddbMTextParagraphCodes(const OdMTextParagraphProps& paragraph, bool simpleForm);
// Sum of each character's code times its 1-based position.
double oddbMTextChecksum(const OdString& text);

// --- Layouts ---

// Parses the contents with the prepared style (no-break spaces already replaced).
void oddbMTextParse(OdRxObject* database, const OdString& contents, const OdGiTextStyle& style,
                    OdUInt32 color, bool parseFields, bool splitWideChars,
                    OdList<TextProps>& fragments, OdArray<OdMTextParagraphProps>& paragraphs);
void oddbMTextBuildParagraphs(OdRxObject* database, const OdMTextRendererData& data,
                              OdList<TextProps>& fragments,
                              const OdArray<OdMTextParagraphProps>& records,
                              OdArray<OdMTextParagraphLayout>& paragraphs);
void oddbMTextLayoutHorizontal(OdGiContext* context, OdMTextRendererData& data,
                               const OdGiTextStyle& style, OdUInt32 color,
                               OdArray<OdMTextPlacedFragment>& out);
void oddbMTextLayoutColumns(OdGiContext* context, OdMTextRendererData& data,
                            OdMTextColumnSettings& columns, const OdGiTextStyle& style,
                            OdUInt32 color, OdArray<OdMTextPlacedFragment>& out);
void oddbMTextLayoutVertical(OdGiContext* context, OdMTextRendererData& data,
                             const OdGiTextStyle& style, OdUInt32 color,
                             OdArray<OdMTextPlacedFragment>& out);
