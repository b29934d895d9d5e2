/*
 * Computes, in the plane of the dimension, where the dimension line, arrows, outside stubs and
 * text of an aligned or rotated dimension go. The definition points become two line feet and unit
 * directions in setupGeometry, fitTextAndArrows then decides what stays between the feet, and
 * placeTextAuto positions the text from those flags. The line is cut up last: computeLineGap finds
 * the break around the text, computeLineEnds needs the arrow senses from computeArrowDirections,
 * and computeOutsideLines shifts the starts computeLineEnds wrote. Results pass between steps
 * through member fields, so running a step early makes it read stale values.
 */
#include "modules/recomputedimblock/linear/OdAlignedRecomputorEngine.h"

#include "database/entities/text/OdDbMText.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
const OdGeVector3d kXAxis(1, 0, 0);
const OdGeVector3d kYAxis(0, 1, 0);
const OdGeVector3d kZAxis(0, 0, 1);

// Quarter turn counter-clockwise in the plane: (1,0) becomes (0,1). The z component is dropped.
OdGeVector3d perp(const OdGeVector3d& v) {
  return OdGeVector3d(-v.y, v.x, 0.0);
}

OdGeVector3d rotated(OdGeVector3d v, double angle) {
  return v.rotateBy(angle, kZAxis);
}

// A vector with practically no planar length is returned unchanged, which avoids dividing by zero,
// so callers can still get a non-unit result.
OdGeVector3d unit(const OdGeVector3d& v) {
  const double length = std::sqrt(v.x * v.x + v.y * v.y);
  return length > 1e-300 ? OdGeVector3d(v.x / length, v.y / length, 0.0) : v;
}

// The crossing of two 2D lines; false (the point kept) when they are parallel.
bool intersectLines(const OdGePoint3d& p0, const OdGeVector3d& d0, const OdGePoint3d& p1,
                    const OdGeVector3d& d1, OdGePoint3d& crossing) {
  const double det = d0.x * d1.y - d0.y * d1.x;
  // Dividing out both lengths makes the parallel test depend only on the angle between the lines,
  // not on how long the direction vectors are.
  const double scale = std::sqrt((d0.x * d0.x + d0.y * d0.y) * (d1.x * d1.x + d1.y * d1.y));
  if (scale <= 1e-300 || std::fabs(det) <= 1e-12 * scale)
    return false;
  // t counts in multiples of d0. With p0 (0,0), d0 (2,0), p1 (3,5) and d1 (0,1), det is 2 and t is
  // 1.5, giving the crossing (3,0). The result is built before it is assigned, so crossing may be
  // the same object as p0, as setupGeometry relies on.
  const double t = ((p1.x - p0.x) * d1.y - (p1.y - p0.y) * d1.x) / det;
  crossing = OdGePoint3d(p0.x + d0.x * t, p0.y + d0.y * t, 0.0);
  return true;
}

// The crossing of two 2D segments (ends included).
bool intersectSegments(const OdGePoint3d& a0, const OdGePoint3d& a1, const OdGePoint3d& b0,
                       const OdGePoint3d& b1, OdGePoint3d& crossing) {
  const OdGeVector3d d0 = a1 - a0;
  const OdGeVector3d d1 = b1 - b0;
  const double det = d0.x * d1.y - d0.y * d1.x;
  // Parallel segments report no crossing even when they overlap.
  if (std::fabs(det) <= 1e-20)
    return false;
  const double t = ((b0.x - a0.x) * d1.y - (b0.y - a0.y) * d1.x) / det;
  const double u = ((b0.x - a0.x) * d0.y - (b0.y - a0.y) * d0.x) / det;
  const double eps = 1e-10;
  // The tolerance lets a line through a box corner hit both edges that meet there, so the same
  // point can be found twice; intersectTextBox filters such duplicates.
  if (t < -eps || t > 1 + eps || u < -eps || u > 1 + eps)
    return false;
  crossing = OdGePoint3d(a0.x + d0.x * t, a0.y + d0.y * t, 0.0);
  return true;
}

// Compares the sine of the angle, so opposite directions count as parallel, and so does a zero
// vector with anything.
bool parallel2d(const OdGeVector3d& a, const OdGeVector3d& b) {
  const OdGeVector3d ua = unit(a);
  const OdGeVector3d ub = unit(b);
  return std::fabs(ua.x * ub.y - ua.y * ub.x) <= 1e-10;
}

// The positive dot product rules out opposite directions and also the zero vectors that parallel2d
// accepts.
bool codirectional2d(const OdGeVector3d& a, const OdGeVector3d& b) {
  return parallel2d(a, b) && a.x * b.x + a.y * b.y > 0.0;
}

bool samePoint(const OdGePoint3d& a, const OdGePoint3d& b) {
  return std::fabs(a.x - b.x) <= 1e-10 && std::fabs(a.y - b.y) <= 1e-10 &&
         std::fabs(a.z - b.z) <= 1e-10;
}

double distance2d(const OdGePoint3d& a, const OdGePoint3d& b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

} // namespace

bool OdAlignedRecomputorEngine::rotationGiven() const {
  return std::fabs(textRotation) > 1e-10;
}

// Projects onto dimDir and its left normal, so the coordinates are true distances only while
// dimDir has unit length. With midpoint (5,5) and dimDir (0,1), the point (4,8) becomes (3,1).
OdGePoint3d OdAlignedRecomputorEngine::toLineFrame(const OdGePoint3d& point) const {
  const OdGeVector3d d = point - dimLineMidpoint;
  const OdGeVector3d p = perp(dimDir);
  return OdGePoint3d(d.x * dimDir.x + d.y * dimDir.y, d.x * p.x + d.y * p.y, 0.0);
}

void OdAlignedRecomputorEngine::transformToPlane(const OdGeMatrix3d& worldToPlane) {
  defPoint1.transformBy(worldToPlane);
  defPoint2.transformBy(worldToPlane);
  dimLinePoint.transformBy(worldToPlane);
  // The height has to be saved before the next line flattens all three points; the heights of the
  // other two are discarded.
  elevation = defPoint1.z;
  defPoint1.z = defPoint2.z = dimLinePoint.z = 0.0;
}

// Finds the two feet where the extension lines meet the dimension line. The rotated kind takes its
// direction from the angle, the other kind from the two definition points. In both, dimDir finally
// runs from the first foot to the second and extDir from the definition points to the line.
void OdAlignedRecomputorEngine::setupGeometry(double oblique, bool rotatedKind, double rotation) {
  const bool hasOblique = std::fabs(oblique) > 1e-10;
  if (rotatedKind) {
    // The oblique angle is measured from the dimension line, so 90 degrees means no slant. With
    // rotation 0 and oblique 60 degrees, the Y axis turns by -30 degrees and the extension lines
    // run at 60 degrees.
    extDir = rotated(kYAxis, hasOblique ? rotation - (kPi / 2.0 - oblique) : rotation);
    dimDir = rotated(kXAxis, rotation);
    // Slides dimLinePoint along the line to the second extension line, making it the second foot.
    // If the two directions are parallel it stays where it was.
    intersectLines(dimLinePoint, dimDir, defPoint2, extDir, dimLinePoint);
    OdGePoint3d end1 = xLine1End;
    if (intersectLines(dimLinePoint, dimDir, defPoint1, extDir, end1))
      xLine1End = end1;
    xLine2End = dimLinePoint;
    // Taking the direction from the feet fixes its sense from first to second, which may be
    // opposite to the given rotation. Coinciding feet keep the direction derived from the angle.
    if (!samePoint(xLine2End, xLine1End))
      dimDir = xLine2End - xLine1End;
    if (!samePoint(xLine1End, defPoint1))
      extDir = xLine1End - defPoint1;
  } else {
    // Coinciding definition points give no direction, so the plane axes stand in for it.
    if (samePoint(defPoint1, defPoint2)) {
      dimDir = kXAxis;
      extDir = kYAxis;
      if (hasOblique)
        extDir = rotated(extDir, oblique - kPi / 2.0);
    } else {
      dimDir = defPoint2 - defPoint1;
      extDir = kZAxis.crossProduct(dimDir);
      if (hasOblique)
        extDir = rotated(extDir, oblique - kPi / 2.0);
      intersectLines(dimLinePoint, dimDir, defPoint2, extDir, dimLinePoint);
    }
    xLine2End = dimLinePoint;
    // Applying the second foot's offset to the first point gives equal extension lines and a
    // dimension line parallel to the measured points.
    xLine1End = defPoint1 + (xLine2End - defPoint2);
    if (!samePoint(xLine1End, defPoint1))
      extDir = xLine1End - defPoint1;
  }
  // The arrow points are separate copies because extendForTextOverExtLine may later lengthen the
  // extension lines past the dimension line.
  arrow1Point = xLine1End;
  arrow2Point = xLine2End;
  dimLineMidpoint =
      OdGePoint3d((xLine1End.x + xLine2End.x) / 2.0, (xLine1End.y + xLine2End.y) / 2.0, 0.0);
  // Later steps multiply these directions by drawing distances, so both must be normalised after
  // the subtractions above.
  dimDir = unit(dimDir);
  extDir = unit(extDir);
  dimLineHorizontal = parallel2d(horizontalX, dimDir) ? 1 : 0;
}

// Flags are only moved away from their starting values here, never reset, so a second call adds to
// the outcome of the first.
void OdAlignedRecomputorEngine::computeFit(bool withText, bool withArrows, bool reserveGaps) {
  const double d = distance2d(xLine1End, xLine2End);
  computeFrameBox(0);
  const double width = textWidth(1);
  if (withArrows && withText) {
    const double t = textRotated ? alongLineTextExtent() : width;
    const double g = reserveGaps ? textGap : 0.0;
    // The comparison is strict. With text 5, arrows of 2 each and a gap of 0.5, a span of 10 fails
    // when gaps are reserved (5 + 4 + 1 = 10) but passes without them (9).
    if (d > t + arrow1Size + arrow2Size + 2.0 * g)
      allFit = 1;
    else
      textAndArrowsFit = 0;
  }
  if (withArrows && d >= arrow1Size + arrow2Size + 2.0 * textGap)
    arrowsFit = 1;
  if (withText) {
    const double t = textRotated ? rotatedFrameWidth() : width;
    if (t < d) {
      textFits = 1;
      textWide = t >= 2.0 * fitArrowLength + 2.0 * textGap ? 1 : 0;
    }
  }
}

// Settles whether text and arrows go between the feet, then which orientation flag applies. It
// must run before placeTextAuto, which branches on textInside and arrowsInside.
void OdAlignedRecomputorEngine::fitTextAndArrows(OdInt16 fit, bool tix) {
  // Set before any measuring, because computeFit uses this flag to choose between the plain width
  // and the extent along the line.
  if (dimTih && !dimLineHorizontal && dimJust < 3)
    textRotated = 1;
  // In these two modes the text sits beyond the end of an extension line, so only the arrows
  // compete for the space between the feet.
  if (dimJust == 3 || dimJust == 4) {
    computeFrameBox(0);
    textWidth(1);
    arrowsFit = distance2d(xLine1End, xLine2End) >= arrow1Size + arrow2Size + 2.0 * textGap;
    if (!arrowsFit)
      arrowsInside = 0;
    return;
  }
  bool inLine = true;
  if (dimTad == 0) {
    if (std::fabs(dimTvp) > 1e-5 && dimTvp > 0.7)
      inLine = false;
  } else if (dimTad == 2 || dimTad == 3) {
    inLine = false;
  } else if (dimTad == 1 || dimTad == 4) {
    inLine = textRotated != 0;
  }
  if (((rotationGiven() || (dimTad < 2 && dimTih && !dimLineHorizontal)) && dimTvp <= 0.7) ||
      inLine) {
    computeFit(true, true, true);
  } else {
    computeFit(true, true, false);
    // Text off the line can share the span with the arrows, so each only has to fit alone. For a
    // span of 10, text 8, arrows 2 and gap 0.5, the sum 12 is too long, yet allFit becomes 1.
    // textAndArrowsFit stays 0, which still makes placeTextInside centre the text.
    allFit = arrowsFit && textFits ? 1 : 0;
  }
  // Here text is forced between the feet and the arrows join it only if everything fits; otherwise
  // decideFit chooses.
  if (tix) {
    textInside = 1;
    arrowsInside = allFit;
  } else {
    decideFit(fit);
  }
  // The orientation depends on the side just chosen: dimTih governs text inside, dimToh text
  // outside. An explicit rotation leaves both flags alone.
  if (!rotationGiven()) {
    if (textInside) {
      if (dimTih)
        textHorizontal = 1;
      else
        textRotated = 0;
    } else {
      if (dimToh)
        textHorizontal = 1;
      else
        textRotated = 0;
    }
  }
}

void OdAlignedRecomputorEngine::placeTextAuto(OdUInt16 textMove, double extension) {
  // Fills the cached extent before the text moves. Box and measuring line are both centred on
  // textPosition, so later moves do not change the value.
  alongLineTextExtent();
  if (textInside) {
    placeTextInside(extension);
    bool apply;
    if (dimTad == 0)
      apply = std::fabs(dimTvp) > 1e-5 && (dimLineHorizontal || !textRotated);
    else if (!textRotated)
      apply = true;
    else
      apply = textHorizontal && dimTad != 1 && dimTad != 4;
    if (apply)
      applyVerticalPlacement();
    // Overrides what applyVerticalPlacement left in textOnLine, which computeLineGap later uses to
    // decide whether the line is broken.
    if (dimJust <= 2) {
      if (dimTad == 0)
        textOnLine = dimTvp <= 0.7 ? 1 : 0;
      else
        textOnLine = textRotated && !apply ? 1 : 0;
    } else {
      // Cleared only now, because the placement and offset steps above need the inside branch
      // although the text ends up beyond the foot.
      textInside = 0;
    }
  } else {
    textOnLine = 0;
    if (dimJust <= 2 && (textMove == 1 || textMove == 2)) {
      placeTextOutsideMoved(textMove, extension);
      if (textHorizontal)
        textDirection = horizontalX;
      // Returns before the final assignment because the moved placement stores its own position,
      // which can differ from the text centre.
      return;
    }
    placeTextOutside();
  }
  storedTextPosition = textPosition;
}

void OdAlignedRecomputorEngine::placeTextInside(double extension) {
  double h = textWidth(1) / 2.0;
  int just = dimJust;
  // Text pushed to one side would run into an arrow when both do not fit together, so it falls
  // back to the centred position.
  if ((just == 1 || just == 2) && !textAndArrowsFit)
    just = 0;
  if (just == 0) {
    if (std::fabs(arrow1Size - arrow2Size) > 1e-10) {
      const double shift = fitArrowLength / 2.0;
      textPosition += arrow1Size != 0.0 ? dimDir * shift : -dimDir * shift;
    } else {
      textPosition = dimLineMidpoint;
    }
    textDirection = dimDir;
  } else if (just == 1 || just == 2) {
    if (textRotated)
      h = alongLineTextExtent() / 2.0;
    // Distance from the foot to the text centre. With half width 3, arrow length 2 and gap 0.5 it
    // is 5.5, so the near edge of the text is 2.5 from the foot.
    const double s = h + fitArrowLength + (oneHalfSuppressed && dimTad != 0 ? 0.0 : textGap);
    textPosition = just == 1 ? xLine1End + dimDir * s : xLine2End - dimDir * s;
    textDirection = dimDir;
  } else if (just == 3 || just == 4) {
    const OdGePoint3d& end = just == 3 ? xLine1End : xLine2End;
    OdGeVector3d u = end - (just == 3 ? defPoint1 : defPoint2);
    // A foot lying on its definition point gives no extension line direction, so the normal of the
    // dimension line is used.
    if (u.length() <= 1e-10)
      u = perp(dimDir);
    u = unit(u);
    textPosition = end + u * (h + extension);
    textDirection = u;
    lineSegmentCount = 1;
  }
  if (textHorizontal)
    textDirection = horizontalX;
  else
    makeTextReadable();
  textDirection = unit(textDirection);
}

void OdAlignedRecomputorEngine::applyVerticalPlacement() {
  const bool given = rotationGiven();
  // Text that stands at an angle to the line stays in it, and the line is broken around it instead
  // of the text being lifted.
  if (textRotated && !given && dimTad == 1 && !parallel2d(textDirection, dimDir)) {
    textOnLine = 1;
    return;
  }
  switch (dimTad) {
  case 0:
    textOnLine = 1;
    if (std::fabs(dimTvp) <= 1e-5)
      return;
    computeTextOffsetDirection();
    textPosition += textOffsetDir * textOffsetDistance();
    extendForTextOverExtLine();
    // A small dimTvp shifts the text but still leaves it touching the line, so textOnLine stays
    // set and the gap is cut.
    if (dimTvp <= 0.7 && dimJust < 3)
      return;
    textOnLine = 0;
    break;
  case 1:
  case 2:
  case 3:
  case 4:
    if (textRotated && given && dimJust > 2)
      return;
    // The direction must come before the distance, since rotatedBoxHalfExtent measures the box
    // along textOffsetDir.
    computeTextOffsetDirection();
    if (dimTad == 4)
      textPosition -= textOffsetDir * textOffsetDistance();
    else
      textPosition += textOffsetDir * textOffsetDistance();
    textOnLine = 0;
    if (!(textRotated && given))
      extendForTextOverExtLine();
    break;
  default:
    break;
  }
}

void OdAlignedRecomputorEngine::computeTextOffsetDirection() {
  OdGeVector3d v = dimDir;
  // An upward vertical line is treated as a downward one, so the measuring order of the points
  // does not change the side. For dimTad 0 with dimJust below 3, both cases end at (-1,0), left of
  // the line.
  if (std::fabs(v.x) <= 1e-10 && std::fabs(v.y - 1.0) <= 1e-10 && std::fabs(v.z) <= 1e-10)
    v = -v;
  const bool horizontal = textHorizontal != 0;
  if (dimTad == 0) {
    if (std::fabs(dimTvp) <= 1e-5)
      return;
    if (dimJust >= 3) {
      // Vertical text is pushed to the left whichever way it runs: (0,1) gives (-1,0) directly,
      // and (0,-1) gives it after the negation.
      textOffsetDir = textDirection.y > 0 ? perp(textDirection) : -perp(textDirection);
    } else {
      textOffsetDir = perp(v);
      if (textOffsetDir.y < 0 || std::fabs(textOffsetDir.y) <= 1e-10)
        textOffsetDir = -textOffsetDir;
    }
  } else if (dimTad == 1 || dimTad == 3 || dimTad == 4) {
    if (dimJust < 3 || userTextPosition) {
      if (!horizontal) {
        textOffsetDir = perp(textDirection);
      } else if (!textInside) {
        textOffsetDir = horizontalY;
      } else {
        textOffsetDir = perp(v);
        if (std::fabs(textOffsetDir.y) <= 1e-10)
          textOffsetDir = -horizontalX;
        else if (textOffsetDir.y < 0)
          textOffsetDir = -textOffsetDir;
      }
    } else {
      textOffsetDir = textDirection.y > 0 ? perp(textDirection) : -perp(textDirection);
    }
  } else if (dimTad == 2) {
    // Chooses the normal on the side extDir points to, which is away from the definition points.
    OdGeVector3d n = perp(v);
    if (n.dotProduct(extDir) < 0)
      n = -n;
    if (!textInside && horizontal)
      n = horizontalY.dotProduct(n) > 0 ? horizontalY : -horizontalY;
    // Text here runs along the extension line, so its offset has to be turned a quarter from the
    // dimension line's normal.
    if (dimJust > 2 && !userTextPosition)
      n = perp(n);
    textOffsetDir = n;
  }
  textOffsetDir = unit(textOffsetDir);
}

double OdAlignedRecomputorEngine::textOffsetDistance() {
  if (dimTad == 0)
    return std::fabs(dimTvp) <= 1e-5 ? 0.0 : textHeight(0) * dimTvp;
  if (rotationGiven())
    return 0.0;
  const double boxedHalf = textHeight(1) / 2.0 + (boxedText ? textGap : 0.0);
  if (!userTextPosition) {
    if (textHorizontal && dimJust < 3)
      return rotatedBoxHalfExtent();
    return boxedHalf;
  }
  if (textHorizontal && textInside) {
    if (dimTad == 1 && !dimLineHorizontal)
      return 0.0;
    return rotatedBoxHalfExtent();
  }
  return boxedHalf;
}

// Half the size of the horizontal text box measured along textOffsetDir, so moving the centre by
// this much makes the box just touch the line. For an 8 by 2 box it is 1 straight up, 4 sideways
// and about 3.96 at 30 degrees. The angle is folded to at most 90 degrees to keep both terms
// positive.
double OdAlignedRecomputorEngine::rotatedBoxHalfExtent() {
  double a = textOffsetDir.angleTo(horizontalX);
  if (a > kPi / 2.0)
    a = kPi - a;
  const double hw = textWidth(1) / 2.0;
  const double hh = textHeight(1) / 2.0;
  return hw * std::cos(a) + hh * std::sin(a) + (boxedText ? textGap : 0.0);
}

// Runs the extension line on beside the text by one text width. The text position was computed
// from the old end, so this has to follow placeTextInside.
void OdAlignedRecomputorEngine::extendForTextOverExtLine() {
  if (textRotated)
    return;
  if (dimJust == 3 || dimJust == 4) {
    OdGePoint3d& end = dimJust == 3 ? xLine1End : xLine2End;
    OdGeVector3d u = end - (dimJust == 3 ? defPoint1 : defPoint2);
    if (u.length() < 1e-10)
      u = perp(dimDir);
    end += unit(u) * textWidth(1);
  }
}

// Reverses directions that point left or straight down: 135 degrees becomes -45 degrees. The
// tolerance keeps nearly vertical text from flipping on rounding noise.
void OdAlignedRecomputorEngine::makeTextReadable() {
  const double x = textDirection.dotProduct(horizontalX);
  const double y = textDirection.dotProduct(horizontalY);
  if (x < -1e-5 || (std::fabs(x) <= 1e-5 && y < 0))
    textDirection = -textDirection;
}

void OdAlignedRecomputorEngine::placeTextOutside() {
  if (dimJust > 2)
    return;
  if (dimToh && !dimLineHorizontal)
    placeTextOutsideHorizontal();
  else
    placeTextOutsideAligned(std::max(arrow1Size, arrow2Size));
}

void OdAlignedRecomputorEngine::placeTextOutsideHorizontal() {
  double a = dimDir.angleTo(horizontalX);
  OdGeVector3d s = horizontalX;
  // Folds the angle to at most 90 degrees and lets s follow the sideways sense of dimDir. A line
  // at 120 degrees gives 60 degrees and s pointing to negative horizontalX; a vertical line uses
  // its up or down sense.
  if ((std::fabs(a - kPi / 2.0) <= 1e-10 && dimDir.y < 0) || a > kPi / 2.0 + 1e-10) {
    a = kPi - a;
    s = -horizontalX;
  }
  // Beyond 15 degrees the text is reached by a horizontal landing; flatter lines lead to it
  // directly.
  const bool steep = a > kPi / 12.0;
  const bool given = rotationGiven();
  double off = steep && dimTad == 0 ? fitArrowLength : 0.0;
  double h;
  if (given) {
    if (steep) {
      alongLineExtentValid = 0;
      h = alongLineTextExtentUnrotated() / 2.0;
      off = fitArrowLength;
    } else {
      h = alongLineTextExtent() / 2.0;
    }
  } else {
    h = textWidth(1) / 2.0;
  }
  // Distance from the foot along the line before turning sideways: one arrow length for the stub,
  // and a second one when the arrow itself lies outside.
  const double x = (arrowsInside ? 0.0 : fitArrowLength) + fitArrowLength;
  OdGePoint3d landingStart;
  if (dimJust == 0 || dimJust == 2) {
    textPosition = arrow2Point + dimDir * x + s * (off + h);
    outside2Start = arrow2Point;
    if (!arrowsInside)
      outside2Start += dimDir * arrow2Size;
    outside2End = outside2Start + dimDir * fitArrowLength;
    outside2Present = 1;
    landingStart = outside2End;
  } else {
    textPosition = arrow1Point - dimDir * x - s * (off + h);
    outside1Start = arrow1Point;
    if (!arrowsInside)
      outside1Start -= dimDir * arrow1Size;
    outside1End = outside1Start - dimDir * fitArrowLength;
    outside1Present = 1;
    landingStart = outside1End;
    // The text position already used the opposite sign, but the landing below is built with plus
    // s, so s has to be reversed for the first side.
    s = -s;
  }
  if (steep) {
    lineExtStart = landingStart;
    // The short landing stops at the text; otherwise it runs on under the whole text.
    lineExtEnd =
        lineExtStart + s * (dimTad == 0 || given ? fitArrowLength : textWidth(0) + textGap);
    lineExtPresent = 1;
  }
  if (dimTad != 0 && !given) {
    const double d = textOffsetDistance();
    textPosition += dimTad == 4 ? -horizontalY * d : horizontalY * d;
  }
}

void OdAlignedRecomputorEngine::placeTextOutsideAligned(double maxArrow) {
  const double x = arrowsInside ? 0.0 : fitArrowLength;
  const double h = textRotated ? alongLineTextExtent() / 2.0 : textWidth(1) / 2.0;
  const bool second = dimJust == 0 || dimJust == 2;
  const OdGePoint3d base = second ? arrow2Point : arrow1Point;
  const OdGeVector3d u = second ? dimDir : -dimDir;
  const double size = second ? arrow2Size : arrow1Size;
  const bool flipped = (second ? arrow2Flipped : arrow1Flipped) != 0;
  // pre skips an arrow lying outside the foot, while post keeps the same total length for a
  // flipped arrow. With x 2, arrow length 2 and text width 6, either case ends 10 from the foot,
  // exactly at the far edge of the text.
  const double pre = size != 0.0 && !flipped ? x : 0.0;
  const double post = flipped ? x : 0.0;
  textPosition = base + u * (h + fitArrowLength + x);
  // Must be set and made readable before the offset is computed, because the offset is the normal
  // of textDirection.
  textDirection = u;
  makeTextReadable();
  if (!textRotated && dimTad != 0) {
    computeTextOffsetDirection();
    applyVerticalPlacement();
    lineExtStart = base + u * pre;
    lineExtEnd = lineExtStart + u * (textWidth(1) + fitArrowLength + post);
  } else {
    lineExtStart = base;
    if (!arrowsInside)
      lineExtStart += u * maxArrow;
    lineExtEnd = lineExtStart + u * fitArrowLength;
  }
  lineExtPresent = 1;
}

void OdAlignedRecomputorEngine::placeTextOutsideMoved(OdUInt16 textMove, double extension) {
  if (textMove == 2) {
    const double h2 = textHeight(0) / 2.0;
    textPosition = dimLineMidpoint + extDir * (1.5 * textGap + extension + h2);
    if (extDir.y < 0)
      textPosition += extDir * (2.0 * h2);
    textDirection = dimDir;
    makeTextReadable();
    storedTextPosition = textPosition;
  } else if (textMove == 1) {
    // dimTad and textRotated are changed temporarily to steer the calculations below and are
    // restored at the end; leaving this branch early would leak the changed values.
    const OdUInt16 savedTad = dimTad;
    const OdUInt8 savedRotated = textRotated;
    if (rotationGiven())
      dimTad = 0;
    const bool plain = !textRotated && !textHorizontal;
    OdGeVector3d u;
    OdGeVector3d offset = extDir;
    OdGeVector3d e = xLine2End - defPoint2;
    if (plain) {
      textDirection = dimDir;
      u = dimDir.x > 0 ? -dimDir : dimDir;
      makeTextReadable();
    } else {
      textDirection = horizontalX;
      u = horizontalX;
      if (e.length() > 1e-10) {
        e = unit(e);
        offset = e;
      }
      // The text is moved opposite to u, so it goes right when the extension line is vertical or
      // leans right, and left when it leans left.
      if (e.x >= -1e-10)
        u = -horizontalX;
    }
    const double h2 = textHeight(0) / 2.0;
    double bigH = 2.0 * h2;
    double d;
    if (textSplit) {
      d = 2.5 * textGap + extension + lowerPartHeight / 2.0 + h2;
      bigH = 2.0 * textGap + lowerPartHeight + 2.0 * h2;
    } else if (plain) {
      d = 1.5 * textGap + extension + h2;
    } else {
      double t = textHeight(0);
      // Holds when the extension line runs along horizontalX, so outward and sideways shifts have
      // the same direction and the text needs extra height as clearance.
      if (codirectional2d(u, -e)) {
        t = 2.0 * textHeight(0);
        textMovedAway = 1;
      }
      d = 0.5 * textGap + extension + t;
    }
    // Below the line the text needs its full height again, plus the lower part and its gaps when
    // split, to end up clear of the line.
    if (plain ? offset.y <= 0 : offset.y < 0)
      d += bigH;
    // Moves plain text about 0.3 sideways for each unit outward, so the leader slopes.
    const double t = plain ? std::tan(0.291457) * d : 0.0;
    const OdGePoint3d p =
        dimLineMidpoint + offset * d - u * (t + textGap * (dimTad == 0 ? 3.0 : 1.0));
    double w2 = 0.0;
    // A leader is drawn only when the text is at least an arrow length away; the text then starts
    // at p instead of being centred on it.
    if (d - textGap >= fitArrowLength) {
      if (!rotationGiven())
        textRotated = 0;
      computeLeader(p, -u);
      leaderPresent = 1;
      w2 = textWidth(0) / 2.0;
    }
    const double v = dimTad != 0 ? textGap + h2 + (boxedText ? textGap : 0.0) : 0.0;
    const OdGeVector3d n = unit(perp(textDirection));
    textPosition = storedTextPosition = p - u * w2 + n * v;
    // Takes back the half width, so the stored position lies at the near end of the text rather
    // than at its centre.
    if (leaderPresent)
      storedTextPosition += u * (textWidth(0) / 2.0);
    dimTad = savedTad;
    textRotated = savedRotated;
  }
  textInside = 1;
  textOnLine = 0;
  lineSegmentCount = 1;
}

// The value is cached, so a change to textRotation, dimDir or the box size is noticed only after
// alongLineExtentValid is cleared. Fewer than two distinct crossings give 0.
double OdAlignedRecomputorEngine::alongLineTextExtent() {
  if (!alongLineExtentValid) {
    computeFrameBox(0);
    OdGePoint3d first, second;
    alongLineExtent = intersectTextBox(first, second, false) == 2 ? distance2d(first, second) : 0.0;
    alongLineExtentValid = 1;
  }
  return alongLineExtent;
}

// Borrows dimDir to measure along the X axis, since intersectTextBox takes the direction from that
// field, then restores it. The cache is bypassed.
double OdAlignedRecomputorEngine::alongLineTextExtentUnrotated() {
  const OdGeVector3d saved = dimDir;
  dimDir = kXAxis;
  computeFrameBox(0);
  OdGePoint3d first, second;
  const double extent =
      intersectTextBox(first, second, false) == 2 ? distance2d(first, second) : 0.0;
  dimDir = saved;
  return extent;
}

int OdAlignedRecomputorEngine::intersectTextBox(OdGePoint3d& first, OdGePoint3d& second,
                                                bool useDimLine) {
  const double w = textWidth(1);
  const double h = textHeight(1);
  const double c = std::cos(textRotation);
  const double s = std::sin(textRotation);
  OdGePoint3d corners[4];
  const double xs[4] = {-w / 2, w / 2, w / 2, -w / 2};
  const double ys[4] = {-h / 2, -h / 2, h / 2, h / 2};
  // Turns each corner about the text centre before shifting it into place.
  for (int i = 0; i < 4; ++i)
    corners[i] = OdGePoint3d(textPosition.x + xs[i] * c - ys[i] * s,
                             textPosition.y + xs[i] * s + ys[i] * c, 0.0);
  OdGePoint3d a0, a1;
  if (useDimLine) {
    a0 = arrow1Point;
    a1 = arrow2Point;
  } else {
    a0 = textPosition - dimDir * w;
    a1 = textPosition + dimDir * w;
  }
  a0.z = a1.z = 0.0;
  OdGePoint3d found[8];
  int count = 0;
  for (int i = 0; i < 4; ++i) {
    OdGePoint3d crossing;
    if (intersectSegments(corners[i], corners[(i + 1) % 4], a0, a1, crossing))
      found[count++] = crossing;
  }
  if (count == 0)
    return 0;
  first = found[0];
  if (count == 1)
    return 1;
  if (count == 2) {
    second = found[1];
    return samePoint(first, second) ? 1 : 2;
  }
  // With three or four hits some are corner duplicates, so the first point that differs from
  // found[0] is taken as the other side.
  for (int i = 1; i < count; ++i)
    if (!samePoint(found[i], first)) {
      second = found[i];
      return 2;
    }
  return 1;
}

void OdAlignedRecomputorEngine::computeLineGap() {
  if (!textOnLine) {
    lineSegmentCount = 1;
    return;
  }
  computeFrameBox(0);
  OdGePoint3d first, second;
  if (intersectTextBox(first, second, true) == 2) {
    // Edge order says nothing about order along the line, so the crossing nearer the first arrow
    // ends the first piece. On a horizontal line from 0 to 20, an unrotated box 6 wide centred at
    // 10 gives 7 and 13.
    if (distance2d(first, arrow1Point) <= distance2d(second, arrow1Point)) {
      line1End = first;
      line2End = second;
    } else {
      line1End = second;
      line2End = first;
    }
  } else {
    lineSegmentCount = 1;
  }
}

// Inward arrows point at each other and outward ones apart; a flip inverts the common choice for
// one end only.
void OdAlignedRecomputorEngine::computeArrowDirections() {
  arrow1Inward = arrowsInside;
  if (arrow1Flipped)
    arrow1Inward = !arrow1Inward;
  arrow2Inward = arrowsInside;
  if (arrow2Flipped)
    arrow2Inward = !arrow2Inward;
  arrow1Dir = arrow1Inward ? dimDir : -dimDir;
  arrow2Dir = arrow2Inward ? -dimDir : dimDir;
  // A flipped arrow of zero size is turned a quarter, across the dimension line.
  if (arrow1Flipped && arrow1Size == 0.0)
    arrow1Dir = rotated(arrow1Dir, kPi / 2.0);
  if (arrow2Flipped && arrow2Size == 0.0)
    arrow2Dir = rotated(arrow2Dir, kPi / 2.0);
}

void OdAlignedRecomputorEngine::computeLineEnds() {
  if (lineSegmentCount == 0)
    return;
  OdGePoint3d start1 = arrow1Point;
  // The line starts behind an inward arrow instead of at its tip. With feet at 0 and 20 and arrow
  // length 2, the line covers 2 to 18.
  if (arrow1Inward && arrow1Size > 0)
    start1 += dimDir * fitArrowLength;
  OdGePoint3d start2 = arrow2Point;
  if (arrow2Inward && arrow2Size > 0)
    start2 -= dimDir * fitArrowLength;
  line1Start = start1;
  line2Start = start2;
  // An unbroken line is stored in both pieces, the second running backwards over the same span.
  // With more pieces, the inner ends from computeLineGap are kept.
  if (lineSegmentCount == 1) {
    line1End = start2;
    line2Start = line1End;
    line2End = line1Start;
  }
}

void OdAlignedRecomputorEngine::computeOutsideLines(bool soxd, double dle) {
  // Marks ends where no arrow takes up room outside the foot. The flags are cleared once a stub is
  // drawn, because only ends still marked can be lengthened by dle.
  bool noStub1 = arrow1Size == 0.0 || arrow1Flipped;
  bool noStub2 = arrow2Size == 0.0 || arrow2Flipped;
  const double f = fitArrowLength;
  if (!arrowsInside) {
    // The text's own side already got its line from placeTextOutside, so dimJust up to 2 adds a
    // stub only at the opposite end.
    if (!textInside && !userTextPosition) {
      if (dimJust == 0 || dimJust == 2) {
        outside1Start = arrow1Point;
        if (!noStub1)
          outside1Start -= dimDir * f;
        outside1End = outside1Start - dimDir * (f * (arrow1Flipped ? 2.0 : 1.0));
        outside1Present = 1;
        noStub1 = false;
      } else if (dimJust == 1) {
        outside2Start = arrow2Point;
        if (!noStub2)
          outside2Start += dimDir * f;
        outside2End = outside2Start + dimDir * f;
        outside2Present = 1;
        noStub2 = false;
      } else {
        if (arrow1Size != 0.0) {
          outside1Start = arrow1Point - dimDir * f;
          outside1End = arrow1Point - dimDir * (2.0 * f);
          outside1Present = 1;
          noStub1 = false;
        }
        if (arrow2Size != 0.0) {
          outside2Start = arrow2Point + dimDir * f;
          outside2End = arrow2Point + dimDir * (2.0 * f);
          outside2Present = 1;
          noStub2 = false;
        }
      }
    } else if (!(textInside && soxd && !userTextPosition)) {
      bool skip1 = false;
      bool skip2 = false;
      // With a leader, the stub on the side nearer the text is left out.
      if (userTextPosition && leaderPresent) {
        if (distance2d(textPosition, arrow1Point) <= distance2d(textPosition, arrow2Point))
          skip1 = true;
        else
          skip2 = true;
      }
      if (!noStub1 && !skip1) {
        outside1Start = arrow1Point - dimDir * f;
        outside1End = arrow1Point - dimDir * (2.0 * f);
        outside1Present = 1;
      }
      if (!noStub2 && !skip2) {
        outside2Start = arrow2Point + dimDir * f;
        outside2End = arrow2Point + dimDir * (2.0 * f);
        outside2Present = 1;
      }
    }
  }
  if (std::fabs(dle) > 1e-10) {
    if (!textInside && !userTextPosition && dimJust <= 2) {
      if ((dimJust == 0 || dimJust == 2) && noStub1)
        line1Start -= dimDir * dle;
    } else {
      if (noStub1)
        line1Start -= dimDir * dle;
      if (noStub2)
        line2Start += dimDir * dle;
    }
  }
  // A flipped arrow can face outward even while the arrows are inside, so it gets its stub here
  // regardless. With f 2 and the foot at 0, the arrow takes 0 to -2 and the stub -2 to -4.
  if (arrow1Flipped && !arrow1Inward && arrow1Size > 0) {
    outside1Start = arrow1Point - dimDir * f;
    outside1End = arrow1Point - dimDir * (2.0 * f);
    outside1Present = 1;
  }
  if (arrow2Flipped && !arrow2Inward && arrow2Size > 0) {
    outside2Start = arrow2Point + dimDir * f;
    outside2End = arrow2Point + dimDir * (2.0 * f);
    outside2Present = 1;
  }
}
