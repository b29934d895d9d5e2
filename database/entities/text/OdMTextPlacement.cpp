// MText placement helpers: attachment arithmetic, the text frame, mirroring, indents, line
// spacing, line metrics and paragraph alignment; and the layout's text utilities.

#include "database/entities/text/OdMTextLayout.h"

#include "geometry/values/OdGeContext.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {
// Absolute tolerance, used for lengths, scales and radians alike; it does not grow with the size
// of the drawing.
constexpr double kTolerance = 1e-10;

bool isZero(double value) {
  return std::fabs(value) <= kTolerance;
}
} // namespace

// --- Text frame ---

void OdMTextRendererData::frameAxes(OdGeVector3d& xAxis, OdGeVector3d& yAxis,
                                    OdGeVector3d& zAxis) const {
  oddbMTextAxes(*this, xAxis, yAxis, zAxis);
}

// Moves m_location to the origin, applies the text axes there and moves back, so m_location is the
// fixed point of the result. With location (5, 0, 0), direction +Y and normal +Z, the point (6, 0,
// 0) goes to (5, 1, 0).
OdGeMatrix3d OdMTextRendererData::frameMatrix() const {
  OdGeVector3d xAxis, yAxis, zAxis;
  frameAxes(xAxis, yAxis, zAxis);
  OdGeMatrix3d frame;
  frame.setCoordSystem(OdGePoint3d::kOrigin, xAxis, yAxis, zAxis);
  const OdGeVector3d offset = m_location.asVector();
  return OdGeMatrix3d::translation(offset) * frame * OdGeMatrix3d::translation(-offset);
}

// --- Attachment ---

int oddbMTextVerticalPart(const OdMTextRendererData& placement) {
  // Attachments 1 to 9 run row by row from the top left, while the returned row counts upwards
  // from the bottom. Values outside 1 to 9 end in the default and count as top.
  switch (placement.m_attachment) {
  case 4:
  case 5:
  case 6:
    return 2;
  case 7:
  case 8:
  case 9:
    return 1;
  default:
    return 3;
  }
}

// Keeps the row and replaces the column (0 left, 1 centre, 2 right): attachment 5 with column 2
// gives 4 + 2 = 6. A bad column throws before the placement is written.
void oddbMTextSetHorizontalPart(OdMTextRendererData& placement, int column) {
  const int row = oddbMTextVerticalPart(placement); // 3 top, 2 middle, 1 bottom
  const int first = row == 2 ? 4 : (row == 1 ? 7 : 1);
  if (column < 0 || column > 2)
    throw OdError(eNotApplicable);
  placement.m_attachment = static_cast<OdUInt8>(first + column);
}

// Takes the row in the numbering of oddbMTextVerticalPart and keeps the column: attachment 3 with
// row 1 gives 7 + 2 = 9. An attachment outside 1 to 9 counts as left column; a bad row throws and
// leaves the placement as it was.
void oddbMTextSetVerticalPart(OdMTextRendererData& placement, int row) {
  const OdUInt8 a = placement.m_attachment;
  const int column = (a == 2 || a == 5 || a == 8) ? 1 : ((a == 3 || a == 6 || a == 9) ? 2 : 0);
  switch (row) {
  case 1:
    placement.m_attachment = static_cast<OdUInt8>(7 + column);
    break;
  case 2:
    placement.m_attachment = static_cast<OdUInt8>(4 + column);
    break;
  case 3:
    placement.m_attachment = static_cast<OdUInt8>(1 + column);
    break;
  default:
    throw OdError(eNotApplicable);
  }
}

// --- Axes and rotation ---

void oddbMTextAxes(const OdMTextRendererData& placement, OdGeVector3d& direction,
                   OdGeVector3d& yAxis, OdGeVector3d& normal) {
  // With a facing viewport the stored direction and normal are ignored: the text axes are the
  // eye's x and z axes brought into model space.
  if (placement.m_pViewportForFacing) {
    const OdGeMatrix3d eyeToModel = placement.m_pViewportForFacing->getEyeToModelTransform();
    direction = OdGeVector3d::kXAxis;
    direction.transformBy(eyeToModel);
    normal = OdGeVector3d::kZAxis;
    normal.transformBy(eyeToModel);
  } else {
    direction = placement.m_direction;
    normal = placement.m_normal;
  }
  yAxis = normal.crossProduct(direction);
  // A zero normal or direction, or two parallel ones, give a zero cross product; yAxis then stays
  // zero. The other two axes keep the length they came with.
  if (!yAxis.isZeroLength())
    yAxis.normalize();
}

// Measures the angle from the x axis of the plane belonging to the normal, as a value from 0 up to
// 2π: with normal +Z the vector (0, -1, 0) gives -π/2 and is returned as 3π/2.
double oddbMTextAngleInPlane(const OdGeVector3d& normal, const OdGeVector3d& vector) {
  OdGeVector3d inPlane = vector;
  inPlane.transformBy(OdGeMatrix3d::worldToPlane(normal));
  double angle = std::atan2(inPlane.y, inPlane.x);
  // A negative angle within the tolerance is left as it is, so rounding noise around 0 does not
  // jump to almost 2π.
  if (angle < -kTolerance)
    angle += 2.0 * std::numbers::pi;
  return angle;
}

// --- Transformation ---

namespace {
void planeXY(const OdGeVector3d& normal, const OdGeVector3d& vector, double& x, double& y) {
  OdGeVector3d inPlane = vector;
  inPlane.transformBy(OdGeMatrix3d::worldToPlane(normal));
  x = inPlane.x;
  y = inPlane.y;
}

// Compares the old direction (dx, dy) with the new one (mx, my) and tells whether the mirror
// turned the reading direction round. (1, 0) to (-1, 0) passes the first condition; (1, 0) to (1,
// 0) passes none and is handled as a top-bottom mirror.
bool isLeftRightMirror(double dx, double dy, double mx, double my, double t) {
  if (dx > t && (mx < -t || (std::fabs(mx) <= t && my < -kTolerance)))
    return true;
  if (dx < -t && mx > t)
    return true;
  if (dx < -t && std::fabs(mx) <= t && my > kTolerance)
    return true;
  if (std::fabs(dx) <= t && dy > t && mx < -t)
    return true;
  if (std::fabs(dx) <= t && dy < -t && mx > t)
    return true;
  // Covers an upright direction that flips along y with x unchanged: (0, 1) to (0, -1) gives 1 + 1
  // - 2 = 0 and 1 - 1 = 0.
  return std::fabs(mx - dx) <= t && std::fabs(std::fabs(my) + std::fabs(dy) - 2.0) <= t &&
         std::fabs(dy + my) <= t;
}
} // namespace

// Scales and moves the placement, then deals with reflections. With mirrorText the letters
// themselves are mirrored; otherwise they stay readable and the attachment changes so that the
// text still covers the mirrored area.
void oddbMTextTransformPlacement(OdMTextRendererData& placement, const OdGeMatrix3d& matrix,
                                 bool mirrorText) {
  placement.m_location.transformBy(matrix);
  const double s = matrix.scale();
  const OdGeVector3d n0 = placement.m_normal;
  const OdGeVector3d d0 = placement.m_direction;
  // The old axes are saved before the members are overwritten, because the reflection check needs
  // their images under the matrix.
  const OdGeVector3d y0 = n0.crossProduct(d0);

  placement.m_direction.transformBy(matrix);
  placement.m_normal.transformBy(matrix);
  // Dividing by the scale keeps direction and normal at their former length; a zero scale would
  // divide by zero.
  if (!isZero(s)) {
    placement.m_direction /= s;
    placement.m_normal /= s;
  }
  placement.m_referenceWidth *= s;
  placement.m_textHeight *= s;

  OdGeVector3d mx = d0;
  mx.transformBy(matrix);
  OdGeVector3d my = y0;
  my.transformBy(matrix);
  // The images of the x and y axes, crossed, point against the new normal only after a reflection.
  // Mirroring x gives (-1, 0, 0) × (0, 1, 0) = (0, 0, -1), and the product with +Z is -1.
  if (mx.crossProduct(my).dotProduct(placement.m_normal) >= 0.0)
    return;
  if (mirrorText) {
    // As y is normal × direction, flipping the normal makes the frame's y axis follow the mirrored
    // one.
    placement.m_normal = -placement.m_normal;
    return;
  }
  const double t = OdGeContext::tol.equalVector();
  double newX = 0.0, newY = 0.0, oldX = 0.0, oldY = 0.0;
  planeXY(placement.m_normal, mx, newX, newY);
  planeXY(n0, d0, oldX, oldY);
  if (isLeftRightMirror(oldX, oldY, newX, newY, t)) {
    // Turning the direction back makes the text readable again, so left and right attachment must
    // swap: with attachment 1 the text ran to the right of the location, with 3 it now ends there.
    // The middle column needs no change.
    placement.m_direction = -placement.m_direction;
    switch (placement.m_attachment) {
    case 1:
    case 4:
    case 7:
      placement.m_attachment = static_cast<OdUInt8>(placement.m_attachment + 2);
      break;
    case 3:
    case 6:
    case 9:
      placement.m_attachment = static_cast<OdUInt8>(placement.m_attachment - 2);
      break;
    default:
      break;
    }
    return;
  }
  // The direction stays, but what lay below the location now lies above it, so top and bottom
  // swap, for example 1 to 7.
  switch (oddbMTextVerticalPart(placement)) {
  case 1:
    oddbMTextSetVerticalPart(placement, 3);
    break;
  case 3:
    oddbMTextSetVerticalPart(placement, 1);
    break;
  default:
    break;
  }
}

// --- Paragraph codes and indents ---

OdString oddbMTextParagraphFormatCode() {
  return OdString(u"\\p");
}

// Case matters: the capital breaks the paragraph, the small letter opens a run of paragraph format
// codes.
OdString oddbMTextParagraphBreakCode() {
  return OdString(u"\\P");
}

double oddbMTextEffectiveLeftIndent(const OdMTextParagraphProps& paragraph) {
  return std::max(paragraph.m_leftIndent, 0.0);
}

bool oddbMTextHasHangingIndent(const OdMTextParagraphProps& paragraph) {
  return paragraph.m_firstIndent < 0.0;
}

// --- Line spacing and line metrics ---

OdMTextLineLayout oddbMTextVerticalColumnPitch(OdInt16 spacingStyle, double factor, double extent,
                                               double textHeight, double length,
                                               double largestSize) {
  OdMTextLineLayout record;
  const double b = factor, c = extent, d = textHeight, e = length, f = largestSize;
  // With factor 1, extent 3 and both sizes 1, a length of 2 is shorter than the extent and gives 0
  // / 3 + 4 = 4; a length of 5 or 0 gives 1.5 + 1/3 + 2/3 = 2.5.
  if (spacingStyle == 1) {
    if (std::fabs(e) > kTolerance && e < c)
      record.m_pitch = b * ((f - d) / 3.0 + (c + d));
    else
      record.m_pitch = b * (c / 2.0 + f / 3.0 + 2.0 * d / 3.0);
  } else {
    record.m_pitch = b * 2.0 * d;
  }
  // In this record m_width carries the length and m_maxTextSize the extent, not a text size.
  record.m_width = e;
  record.m_maxTextSize = c;
  return record;
}

// Fragments have to be added in reading order, since the ink edge is measured from the width
// gathered so far and several members describe the last fragment.
void oddbMTextAddFragmentToLine(OdMTextLineLayout& line, const TextProps& fragment) {
  const double size = fragment.m_style.textSize();
  line.m_maxTextSize = std::max(line.m_maxTextSize, size);
  if (fragment.m_stacked)
    line.m_maxStackHeight = std::max(line.m_maxStackHeight, fragment.m_stackHeight);
  if (fragment.hasText()) {
    line.m_lastTextSize = size;
    if (!fragment.m_stacked)
      line.m_descent = std::min(line.m_descent, fragment.m_boxMin.y);
    line.m_trailing = fragment.m_extent - fragment.m_boxMax.x;
  }
  // Must precede the update of m_ascent; afterwards no box could be higher than it.
  if (fragment.m_boxMax.y > line.m_ascent)
    line.m_ascentOwnerSize = size;
  line.m_ascent = std::max({line.m_ascent, size, fragment.m_boxMax.y});
  // Uses m_width before this fragment's advance is added: width 10, box right 4.6 and extent 5
  // give an ink edge of 14.6 and then a width of 15.
  line.m_inkRight =
      line.m_width + (fragment.m_stacked ? fragment.m_inkLength : fragment.m_boxMax.x);
  line.m_width += fragment.m_extent;
  line.m_columnBreak = fragment.m_columnBreak;
}

// The two flags say what x currently refers to: centre, right edge or, with neither set, left
// edge. x is moved to the paragraph's own reference and the flags are updated to match. For width
// 10, going from left to centre adds 5. Alignments other than 1, 2 and 3 change nothing.
void oddbMTextAlignmentShift(const OdMTextParagraphProps& paragraph, double& x, bool& centered,
                             bool& right, double width) {
  if (!paragraph.m_hasAlignment)
    return;
  if (paragraph.m_alignment == 1) {
    if (centered)
      x -= width / 2.0;
    else if (right)
      x -= width;
    centered = right = false;
  } else if (paragraph.m_alignment == 2) {
    if (right)
      x -= width / 2.0;
    else if (!centered)
      x += width / 2.0;
    centered = true;
    right = false;
    // The centre lies between the indents: a right indent of 2 and no left indent move it by 1 to
    // the left.
    x -= (paragraph.m_rightIndent - oddbMTextEffectiveLeftIndent(paragraph)) / 2.0;
  } else if (paragraph.m_alignment == 3) {
    if (centered)
      x += width / 2.0;
    else if (!right)
      x += width;
    centered = false;
    right = true;
    x -= paragraph.m_rightIndent;
  }
}

// --- Layout utilities ---

OdString oddbMTextReplaceNoBreakSpaces(const OdString& contents) {
  static const OdChar kPlaceholder[] = {0xFFFE, 0xEFFE, 0};
  static const OdChar kNoBreak[] = {0x00A0, 0};
  OdString result = contents;
  // Escaped backslashes are hidden first; otherwise the second backslash of an escaped pair
  // followed by a tilde would be read as the start of a no-break space.
  const int protectedPairs = result.replaceSubstring(u"\\\\", kPlaceholder);
  result.replaceSubstring(u"\\~", kNoBreak);
  if (protectedPairs > 0)
    result.replaceSubstring(kPlaceholder, u"\\\\");
  return result;
}

// Finds the attachment point of the first column alone. Three columns of 10 with gutters of 2 take
// 34: centred, x moves by -17 + 5 = -12; right-attached, by -34 + 10 = -24.
OdGePoint3d oddbMTextFirstColumnOrigin(const OdMTextRendererData& data,
                                       const OdMTextColumnSettings& columns) {
  OdGePoint3d origin = data.m_location;
  const double n = columns.m_columnCount;
  const double wc = columns.m_columnWidth;
  const double total = (n - 1.0) * columns.m_gutter + n * wc;
  switch (data.m_attachment) {
  case 2:
  case 5:
  case 8:
    origin.x = data.m_location.x - total / 2.0 + wc / 2.0;
    break;
  case 3:
  case 6:
  case 9:
    origin.x = data.m_location.x - total + wc;
    break;
  default:
    break;
  }
  return origin;
}

OdString oddbMTextFormatCodeNumber(const OdString& number) {
  OdString text = number;
  bool hasPoint = false;
  for (int i = 0; i < text.length(); ++i)
    hasPoint = hasPoint || text.charAt(i) == u'.';
  // Without a point the trailing zeros are significant: trimming would turn 100 into 1. Such text
  // also gets no comma.
  if (!hasPoint)
    return text;
  // Zeros go before the point, so 2.000000 becomes 2. and then 2, with the separating comma added
  // last.
  text.trimTrailingChar(u'0');
  text.trimTrailingChar(u'.');
  text += u',';
  return text;
}

namespace {
OdString printed(const char* prefix, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof(buffer), "%s%f", prefix, value);
  OdString text;
  for (const char* p = buffer; *p; ++p)
    text += static_cast<OdChar>(*p);
  return oddbMTextFormatCodeNumber(text);
}
} // namespace

OdString oddbMTextParagraphCodes(const OdMTextParagraphProps& paragraph, bool simpleForm) {
  OdString text = simpleForm ? OdString(u"\\p") : OdString(u"\\px");
  // Lengths are written in quarters of the tab interval: with interval 2, a left indent of 1 is
  // written as l2. A zero interval leaves the values unscaled.
  const double q = paragraph.m_tabInterval / 4.0;
  const auto scaled = [q](double value) { return isZero(q) ? value : value / q; };
  if (!isZero(paragraph.m_firstIndent))
    text += printed("i", scaled(paragraph.m_firstIndent));
  if (!isZero(paragraph.m_leftIndent))
    text += printed("l", scaled(paragraph.m_leftIndent));
  if (!isZero(paragraph.m_rightIndent))
    text += printed("r", scaled(paragraph.m_rightIndent));
  if (paragraph.m_hasParagraphSpacing) {
    if (!isZero(paragraph.m_spaceBefore))
      text += printed("b", scaled(paragraph.m_spaceBefore));
    if (!isZero(paragraph.m_spaceAfter))
      text += printed("a", scaled(paragraph.m_spaceAfter));
  }
  if (paragraph.m_hasLineSpacing) {
    static const char* const kModes[] = {"s*", "se", "sa", "sm"};
    const OdInt32 mode = paragraph.m_lineSpacingMode;
    text += printed(mode >= 0 && mode <= 3 ? kModes[mode] : "s", paragraph.m_lineSpacingFactor);
  }
  if (paragraph.m_hasAlignment) {
    static const OdChar kLetters[] = u"*lcrjd";
    text += u'q';
    if (paragraph.m_alignment >= 0 && paragraph.m_alignment <= 5)
      text += kLetters[paragraph.m_alignment];
    text += u',';
  }
  if (!paragraph.m_tabStops.isEmpty()) {
    text += u't';
    for (const double stop : paragraph.m_tabStops)
      text += printed("", scaled(stop));
  }
  // Fewer than four characters means that only the opening code was written, so there is nothing
  // to format.
  if (text.length() < 4)
    return OdString();
  // Each item ends with a comma; the last one becomes the semicolon that closes the run.
  text.setCharAt(text.length() - 1, u';');
  return text;
}

// Weighting each character by its position makes order count: "ab" gives 97 + 2 · 98 = 293, "ba"
// gives 98 + 2 · 97 = 292. Empty text gives 0.
double oddbMTextChecksum(const OdString& text) {
  double sum = 0.0;
  for (int i = 0; i < text.length(); ++i)
    sum += static_cast<double>(text.charAt(i)) * (i + 1);
  return sum;
}
