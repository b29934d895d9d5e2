/*
 * Measures the texts of a dimension and turns their boxes into the widths, heights and frame that
 * a layout needs, then decides what stays between the extension lines. The setters store gap,
 * arrow sizes and inspection flags first; the measuring methods fill the boxes, and the size
 * methods read both. Boxes are cached in the fields, so a changed text must be measured again
 * before its size is used. The three placement methods are empty here and act only through
 * overrides.
 */
#include "modules/recomputedimblock/base/OdRecomputorEngine.h"

#include "database/entities/text/OdDbMText.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <algorithm>
#include <cmath>
#include <numbers>

void OdRecomputorEngine::transformToPlane(const OdGeMatrix3d& worldToPlane) {
  defPoint1.transformBy(worldToPlane);
  defPoint2.transformBy(worldToPlane);
  defPoint1.z = 0.0;
  defPoint2.z = 0.0;
}

void OdRecomputorEngine::setArrowParams(double arrow1, double arrow2, double fitArrow,
                                        OdUInt8 flipped1, OdUInt8 flipped2) {
  arrow1Size = arrow1;
  arrow2Size = arrow2;
  fitArrowLength = fitArrow;
  arrow1Flipped = flipped1;
  arrow2Flipped = flipped2;
}

// The text is turned along X for the measurement, so the box gives its unrotated width and height,
// and its direction is put back at the end. Failed extents leave a box of no size at the text's
// location, which textWidth and textHeight count as zero.
void OdRecomputorEngine::measureInto(OdDbMText* text, OdGeExtents3d& box) const {
  if (!text) {
    box.set(textPosition, textPosition);
    return;
  }
  const OdGeVector3d direction = text->direction();
  text->setDirection(OdGeVector3d(1, 0, 0));
  OdGeExtents3d extents;
  if (text->getGeomExtents(extents) == eOk && extents.isValidExtents())
    box = extents;
  else
    box.set(text->location(), text->location());
  text->setDirection(direction);
}

void OdRecomputorEngine::measureText(OdDbMText* text, OdUInt8 remeasure) {
  if (!remeasure && textBox.isValidExtents())
    return;
  measureInto(text, textBox);
}

void OdRecomputorEngine::measureInspectionTexts(OdDbMText* label, OdDbMText* rate,
                                                OdUInt8 remeasure) {
  // Only labelBox is tested, so a valid label box also keeps rateBox as it is.
  if (!remeasure && labelBox.isValidExtents())
    return;
  if (label)
    measureInto(label, labelBox);
  if (rate)
    measureInto(rate, rateBox);
}

// Texts of 10, 4 and 6 with both label and rate shown and a gap of 1 give 20 + 2 + 2 = 24.
double OdRecomputorEngine::totalTextWidth() const {
  double width = 0.0;
  for (const OdGeExtents3d* box : {&textBox, &labelBox, &rateBox})
    if (box->isValidExtents())
      width += boxWidth(*box);
  if (labelShown)
    width += 2.0 * textGap;
  if (rateShown)
    width += 2.0 * textGap;
  return width;
}

double OdRecomputorEngine::maxTextHeight() const {
  return std::max({boxHeight(textBox), boxHeight(rateBox), boxHeight(labelBox)});
}

void OdRecomputorEngine::computeFrameBox(OdUInt8) {
  const OdGePoint3d& p = textPosition;
  if (labelShown || rateShown) {
    // The box is centred on textPosition. Width 24, height 2 and gap 1 give a half width of 1 + 12
    // = 13, or 14 with a shaped frame, and a half height of 2.
    double a = textGap + totalTextWidth() / 2.0;
    const double b = maxTextHeight() / 2.0;
    if (inspectionFrame)
      a += b;
    frameBox.set(OdGePoint3d(p.x - a, p.y - (b + textGap), p.z),
                 OdGePoint3d(p.x + a, p.y + (b + textGap), p.z));
    return;
  }
  if (!textBox.isValidExtents()) {
    frameBox = OdGeExtents3d();
    return;
  }
  const OdGePoint3d& low = textBox.minPoint();
  const OdGePoint3d& high = textBox.maxPoint();
  frameBox.set(OdGePoint3d(low.x - textGap, low.y - textGap, low.z),
               OdGePoint3d(high.x + textGap, high.y + textGap, high.z));
}

// Turns the frame's corners about textPosition by the line's angle plus the text rotation and
// returns their spread along X. A 10 by 2 frame turned a quarter circle yields 2.
double OdRecomputorEngine::rotatedFrameWidth() {
  const OdGeVector3d line = xLine1End - xLine2End;
  double angle = line.isZeroLength() ? 0.0 : std::atan2(line.y, line.x);
  if (angle < 0.0)
    angle += 2.0 * std::numbers::pi;
  angle += textRotation;
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  double low = 1e300;
  double high = -1e300;
  const OdGePoint3d& a = frameBox.minPoint();
  const OdGePoint3d& b = frameBox.maxPoint();
  for (const OdGePoint3d& corner : {OdGePoint3d(a.x, a.y, 0), OdGePoint3d(b.x, a.y, 0),
                                    OdGePoint3d(b.x, b.y, 0), OdGePoint3d(a.x, b.y, 0)}) {
    const double dx = corner.x - textPosition.x;
    const double dy = corner.y - textPosition.y;
    const double x = textPosition.x + dx * c - dy * s;
    low = std::min(low, x);
    high = std::max(high, x);
  }
  return high - low;
}

namespace {

// A box of no size: the text position of a dimension without text.
bool isPointBox(const OdGeExtents3d& box) {
  return box.minPoint().isEqualTo(box.maxPoint());
}

} // namespace

double OdRecomputorEngine::textHeight(OdUInt8 withGaps) {
  const double gaps = withGaps ? 2.0 * textGap : 0.0;
  if (textSplit)
    return upperPartHeight + gaps;
  if (labelShown || rateShown || inspectionFrame)
    return maxTextHeight() + gaps;
  if (!textBox.isValidExtents() || isPointBox(textBox))
    return 0.0;
  return boxHeight(textBox) + gaps;
}

double OdRecomputorEngine::textWidth(OdUInt8 withGaps) {
  const double gaps = withGaps ? 2.0 * textGap : 0.0;
  if (textSplit)
    return splitTextWidth + gaps;
  // A shaped frame needs half the text height more at each end.
  if (inspectionFrame)
    return maxTextHeight() + totalTextWidth() + gaps;
  if (labelShown || rateShown)
    return totalTextWidth() + gaps;
  if (!textBox.isValidExtents() || isPointBox(textBox))
    return 0.0;
  if (!withGaps)
    return boxWidth(textBox);
  // frameBox already contains the gaps, so none are added; it must be recomputed whenever textBox
  // changes.
  if (frameBox.isValidExtents())
    return boxWidth(frameBox);
  return boxWidth(textBox) + 2.0 * textGap;
}

void OdRecomputorEngine::placeMovedText(OdUInt16 textMove, double fitArrow, double extension) {
  switch (textMove) {
  case 0:
    placeTextMovingDimLine(fitArrow);
    break;
  case 1:
    placeTextWithLeader(fitArrow, extension);
    break;
  case 2:
    placeTextWithoutLeader(extension);
    break;
  default:
    break;
  }
}

void OdRecomputorEngine::placeTextMovingDimLine(double) {}
void OdRecomputorEngine::placeTextWithLeader(double, double) {}
void OdRecomputorEngine::placeTextWithoutLeader(double) {}

// The sign of the gap only asks for a box: -0.5 is stored as 0.5 with boxedText 1. Call this
// before setInspectionParams, because a positive gap clears the flag set there.
void OdRecomputorEngine::setTextParams(OdUInt16 just, OdUInt16 tad, double gap) {
  dimJust = just;
  dimTad = tad;
  textGap = std::fabs(gap);
  boxedText = gap < 0.0 ? 1 : 0;
}

void OdRecomputorEngine::setInspectionParams(OdUInt8 label, OdUInt8 rate, OdUInt8 frameShape) {
  labelShown = label;
  rateShown = rate;
  inspectionFrame = frameShape;
  if (frameShape)
    boxedText = 1;
}

void OdRecomputorEngine::decideFit(OdInt16 fit) {
  arrowsInside = 1;
  textInside = 1;
  if (allFit)
    return;
  // The two flags tell whether each would fit alone. For fit 3, when either would fit but not
  // both, textWide picks the text to stay and sends the arrows out.
  const bool b = arrowsFit != 0;
  const bool f = textFits != 0;
  switch (fit) {
  case 0:
    arrowsInside = 0;
    textInside = 0;
    break;
  case 1:
    arrowsInside = 0;
    textInside = f ? 1 : 0;
    break;
  case 2:
    arrowsInside = b ? 1 : 0;
    textInside = 0;
    break;
  case 3:
    if (b && f) {
      arrowsInside = textWide ? 0 : 1;
      textInside = textWide ? 1 : 0;
    } else {
      arrowsInside = b ? 1 : 0;
      textInside = f ? 1 : 0;
    }
    break;
  default:
    break;
  }
  // With the text outside, the line needs no gap and stays in one piece.
  if (!textInside)
    lineSegmentCount = 1;
}

double OdRecomputorEngine::chordAngle(double chord, double radius) {
  if (std::fabs(radius) <= 1e-10)
    return std::numbers::pi;
  // By the law of cosines, a chord equal to the radius gives acos(0.5), a sixth of a circle. The
  // clamp keeps a chord longer than the diameter from producing NaN.
  const double v =
      std::clamp(1.0 - chord * chord / (2.0 * radius * radius), -0.9999999999, 0.9999999999);
  return std::acos(v);
}
