/*
 * Computes where multi-line text sits: its attachment, axes and angle, its placement after a
 * transformation, and the metrics of its lines. An attachment from 1 to 9 is treated as a grid of
 * three rows by three columns, and the setters change one part while keeping the other.
 * Transforming a placement uses those setters to keep mirrored text readable. The line functions
 * work on records the caller keeps: fragments are added to a line one by one, and the pen is
 * shifted for the paragraph's alignment.
 */
#include "database/entities/OdMTextPlacement.h"

#include "database/entities/OdDbTextImpl.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kAngleTolerance = 1e-10;

// 0 left, 1 centre, 2 right; 0 for a value outside 1 to 9.
OdInt32 columnOf(OdUInt8 attachment) {
  // Attachment 8 gives 7 % 3 = 1, the centre column.
  return attachment >= 1 && attachment <= 9 ? (attachment - 1) % 3 : 0;
}

} // namespace

// Answers 3 for the top row, 2 for the middle and 1 for the bottom. An attachment outside 1 to 9
// counts as top.
OdInt32 oddbMTextVerticalPart(const OdMTextPlacementRecord& placement) {
  const OdUInt8 attachment = placement.m_attachment;
  if (attachment >= 4 && attachment <= 6)
    return 2;
  if (attachment >= 7 && attachment <= 9)
    return 1;
  return 3;
}

// Keeps the row: attachment 5 with column 2 becomes 4 + 2 = 6.
void oddbMTextSetHorizontalPart(OdMTextPlacementRecord& placement, OdInt32 column) {
  if (column < 0 || column > 2)
    throw OdError(eNotApplicable);
  // The first attachment of the row: 4 middle, 7 bottom, 1 otherwise.
  const OdInt32 row = oddbMTextVerticalPart(placement);
  const OdInt32 first = row == 2 ? 4 : row == 1 ? 7 : 1;
  placement.m_attachment = static_cast<OdUInt8>(first + column);
}

// Keeps the column: attachment 3 with row 1 becomes 7 + 2 = 9.
void oddbMTextSetVerticalPart(OdMTextPlacementRecord& placement, OdInt32 row) {
  if (row < 1 || row > 3)
    throw OdError(eNotApplicable);
  const OdInt32 first = row == 1 ? 7 : row == 2 ? 4 : 1;
  placement.m_attachment = static_cast<OdUInt8>(first + columnOf(placement.m_attachment));
}

// A frame provider takes precedence over the stored direction and normal. Only the Y axis is
// normalised here, and it stays zero when normal and direction are parallel.
void oddbMTextAxes(const OdMTextPlacementRecord& placement, OdGeVector3d& direction,
                   OdGeVector3d& yAxis, OdGeVector3d& normal) {
  if (placement.m_pFrameProvider) {
    const OdGeMatrix3d frame = placement.m_pFrameProvider->frameMatrix();
    direction = OdGeVector3d::kXAxis;
    direction.transformBy(frame);
    normal = OdGeVector3d::kZAxis;
    normal.transformBy(frame);
  } else {
    direction = placement.m_direction;
    normal = placement.m_normal;
  }
  yAxis = normal.crossProduct(direction);
  if (!yAxis.isZeroLength())
    yAxis.normalize();
}

double OdDbMTextImpl::angleInTextPlane(const OdMTextPlacementRecord& placement,
                                       const OdGeVector3d& vector) {
  OdGeVector3d inPlane = vector;
  inPlane.transformBy(OdGeMatrix3d::worldToPlane(placement.m_normal));
  double angle = std::atan2(inPlane.y, inPlane.x);
  // atan2 answers from -π to π, so -π/2 becomes 3π/2. The tolerance keeps rounding noise around 0
  // from jumping to almost 2π.
  if (angle < -kAngleTolerance)
    angle += 2.0 * std::numbers::pi;
  return angle;
}

void OdDbMTextImpl::transformPlacement(OdMTextPlacementRecord& placement,
                                       const OdGeMatrix3d& transform, bool mirrorText) {
  placement.m_location.transformBy(transform);
  const double scale = transform.scale();
  // The old axes are saved before the placement changes, because the mirror tests below compare
  // them with their images.
  const OdGeVector3d oldNormal = placement.m_normal;
  const OdGeVector3d oldDirection = placement.m_direction;
  const OdGeVector3d oldYAxis = oldNormal.crossProduct(oldDirection);

  placement.m_direction.transformBy(transform);
  placement.m_normal.transformBy(transform);
  // Dividing by the scale takes the uniform scaling back out of the axes, so only width and height
  // grow. A zero scale skips the division.
  if (scale != 0.0) {
    placement.m_direction /= scale;
    placement.m_normal /= scale;
  }
  placement.m_width *= scale;
  placement.m_textHeight *= scale;

  OdGeVector3d xImage = oldDirection;
  xImage.transformBy(transform);
  OdGeVector3d yImage = oldYAxis;
  yImage.transformBy(transform);
  // The images of the X and Y axes still agree with the transformed normal unless the
  // transformation mirrors. Mirroring x for text with normal Z gives the images (-1, 0, 0) and (0,
  // 1, 0), whose product (0, 0, -1) opposes the normal (0, 0, 1).
  if (xImage.crossProduct(yImage).dotProduct(placement.m_normal) >= 0.0)
    return;
  if (mirrorText) {
    // With the normal reversed, normal × direction again matches the image of the old Y axis, so
    // the text itself is mirrored.
    placement.m_normal = -placement.m_normal;
    return;
  }

  const double t = OdGeContext::tol.equalVector();
  OdGeVector3d mapped = xImage;
  mapped.transformBy(OdGeMatrix3d::worldToPlane(placement.m_normal));
  OdGeVector3d original = oldDirection;
  original.transformBy(OdGeMatrix3d::worldToPlane(oldNormal));
  const double mx = mapped.x;
  const double my = mapped.y;
  const double dx = original.x;
  const double dy = original.y;
  // True when the direction is reversed within the text's plane. The sign of x decides, and y
  // takes over where x is within tolerance of zero. Direction (1, 0) mapped to (-1, 0) counts, as
  // does (0, 1) mapped to (0, -1); (1, 0) mapped to itself does not, and the rows are swapped
  // instead.
  const bool leftRight =
      (dx > t && (mx < -t || (std::fabs(mx) <= t && my < -kAngleTolerance))) ||
      (dx < -t && mx > t) || (dx < -t && std::fabs(mx) <= t && my > kAngleTolerance) ||
      (std::fabs(dx) <= t && dy > t && mx < -t) || (std::fabs(dx) <= t && dy < -t && mx > t) ||
      (std::fabs(mx - dx) <= t && std::fabs(std::fabs(my) + std::fabs(dy) - 2.0) <= t &&
       std::fabs(dy + my) <= t);
  if (leftRight) {
    placement.m_direction = -placement.m_direction;
    const OdInt32 column = columnOf(placement.m_attachment);
    // Left and right change places, so attachment 1 becomes 3. An attachment outside 1 to 9 is
    // left alone, since the setter would replace it with a top one.
    if (column != 1 && placement.m_attachment >= 1 && placement.m_attachment <= 9)
      oddbMTextSetHorizontalPart(placement, 2 - column);
    return;
  }
  // Top and bottom change places, so attachment 1 becomes 7. The middle row stays.
  const OdInt32 row = oddbMTextVerticalPart(placement);
  if (row == 1)
    oddbMTextSetVerticalPart(placement, 3);
  else if (row == 3)
    oddbMTextSetVerticalPart(placement, 1);
}

OdString oddbMTextParagraphFormatCode() {
  return OdString(u"\\p");
}

OdString oddbMTextParagraphBreakCode() {
  return OdString(u"\\P");
}

double oddbMTextEffectiveLeftIndent(const OdMTextLineLayoutRecord& layout) {
  return layout.m_leftIndent < 0.0 ? 0.0 : layout.m_leftIndent;
}

bool oddbMTextHasHangingIndent(const OdMTextLineLayoutRecord& layout) {
  return layout.m_firstLineIndent < 0.0;
}

// With factor 1, textHeight 3, c 4 and f 6, style 1 gives 2 + 2 + 2 = 6 when e is 0, and 1 + 7 = 8
// when e is 1. Any other style depends on the text height alone: 2 × 3 = 6.
OdMTextLineRecord oddbMTextLineSpacing(OdInt32 spacingStyle, double spacingFactor, double c,
                                       double textHeight, double e, double f) {
  OdMTextLineRecord line;
  const double d = textHeight;
  if (spacingStyle == 1) {
    if (std::fabs(e) > kAngleTolerance && e < c)
      line.m_spacing = spacingFactor * ((f - d) / 3.0 + (c + d));
    else
      line.m_spacing = spacingFactor * (c / 2.0 + f / 3.0 + 2.0 * d / 3.0);
  } else {
    line.m_spacing = spacingFactor * 2.0 * d;
  }
  line.m_spacingBelow = e;
  line.m_spacingAbove = c;
  return line;
}

void oddbMTextAddFragmentToLine(OdMTextLineRecord& line, const OdMTextFragmentRecord& fragment) {
  const double h = fragment.m_height;
  line.m_largestHeight = std::max(line.m_largestHeight, h);
  if (fragment.m_measured)
    line.m_largestMeasure = std::max(line.m_largestMeasure, fragment.measure(0));
  if (fragment.setsLastHeight()) {
    line.m_lastHeight = h;
    if (!fragment.m_measured)
      line.m_lowestY = std::min(line.m_lowestY, fragment.m_point.y);
    line.m_difference = fragment.m_advance - fragment.m_width;
  }
  // Compared before the tallest value is raised below; afterwards the second height could no
  // longer exceed it.
  if (fragment.m_secondHeight > line.m_tallestValue)
    line.m_tallestHeight = h;
  line.m_tallestValue = std::max({line.m_tallestValue, h, fragment.m_secondHeight});
  // The end is taken before the running width grows by the advance. At running width 10, an
  // unmeasured fragment of width 4 and advance 5 ends at 14, and the next one starts at 15.
  line.m_end =
      line.m_runningWidth + (fragment.m_measured ? fragment.m_measuredWidth : fragment.m_width);
  line.m_runningWidth += fragment.m_advance;
  line.m_byte = fragment.m_byte;
}

// The two flags record which shift the pen already carries, so a change of alignment adds only the
// difference. For width 10, going from left to centre adds 5, on to right adds 5 more, and back to
// left takes off 10. The content width is subtracted on each centre or right call and is not
// tracked by the flags.
void oddbMTextAlignmentShift(const OdMTextLineLayoutRecord& layout, OdGePoint3d& pen,
                             bool& centreShifted, bool& rightShifted, double width) {
  if (!layout.m_alignmentActive)
    return;
  double& x = pen.x;
  switch (layout.m_alignment) {
  case 2:
    if (rightShifted)
      x -= width / 2.0;
    else if (!centreShifted)
      x += width / 2.0;
    centreShifted = true;
    rightShifted = false;
    // With width 10, content 4 and no indent, the pen moves 5 - 2 = 3, leaving 3 on both sides.
    x -= (layout.m_contentWidth - oddbMTextEffectiveLeftIndent(layout)) / 2.0;
    break;
  case 3:
    if (centreShifted)
      x += width / 2.0;
    else if (!rightShifted)
      x += width;
    centreShifted = false;
    rightShifted = true;
    x -= layout.m_contentWidth;
    break;
  case 1:
    if (centreShifted)
      x -= width / 2.0;
    if (rightShifted)
      x -= width;
    centreShifted = false;
    rightShifted = false;
    break;
  default:
    break;
  }
}
