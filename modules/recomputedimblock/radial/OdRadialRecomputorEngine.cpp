/*
 * Turns the points of a radial or diametric dimension into a text position, arrow directions and
 * line pieces, all kept in members. defPoint2 is the curve point, defPoint1 the centre or the
 * opposite curve point, and radiusDir is used as the unit direction from defPoint1 to defPoint2.
 * Default text goes through decideFit, placeDefaultText and buildDefaultLines; user-placed text
 * through placeUserText, which either finishes the layout in placeTextNoLeader or prepares the
 * anchor for placeMovedText. The line builders reuse defPoint1 and defPoint2 as starts of the
 * drawn pieces, so whatever needs the original points has to run before them or read arrow1Point
 * and arrow2Point.
 */
#include "modules/recomputedimblock/radial/OdRadialRecomputorEngine.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

constexpr double kPi = std::numbers::pi;
const OdGeVector3d kZAxis(0, 0, 1);

bool isZero(double value) {
  return std::fabs(value) <= 1e-10;
}

// v turned a quarter turn counter-clockwise.
OdGeVector3d perp(const OdGeVector3d& v) {
  return OdGeVector3d(-v.y, v.x, 0.0);
}

// The angle between two in-plane vectors, 0 to pi.
double angleBetween(const OdGeVector3d& u, const OdGeVector3d& v) {
  return std::atan2(std::fabs(u.x * v.y - u.y * v.x), u.x * v.x + u.y * v.y);
}

// The counter-clockwise angle from u to v, 0 to 2 pi.
double ccwAngle(const OdGeVector3d& u, const OdGeVector3d& v) {
  double a = std::atan2(u.x * v.y - u.y * v.x, u.x * v.x + u.y * v.y);
  if (a < 0.0)
    a += 2.0 * kPi;
  return a;
}

// Folds an angle of 0 to pi so that opposite directions count alike: 170 degrees becomes 10.
double folded(double angle) {
  return angle > kPi / 2.0 ? kPi - angle : angle;
}

double distance2d(const OdGePoint3d& a, const OdGePoint3d& b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

// The crossing of two infinite lines in the plane; false when parallel.
bool crossLines(const OdGePoint3d& p0, const OdGeVector3d& d0, const OdGePoint3d& p1,
                const OdGeVector3d& d1, OdGePoint3d& crossing) {
  const double det = d0.x * d1.y - d0.y * d1.x;
  const double scale = std::hypot(d0.x, d0.y) * std::hypot(d1.x, d1.y);
  if (scale <= 1e-300 || std::fabs(det) <= 1e-12 * scale)
    return false;
  const double t = ((p1.x - p0.x) * d1.y - (p1.y - p0.y) * d1.x) / det;
  crossing = OdGePoint3d(p0.x + d0.x * t, p0.y + d0.y * t, 0.0);
  return true;
}

// The crossing of the segment a-b with the infinite line through p along d.
bool crossSegment(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& p,
                  const OdGeVector3d& d, OdGePoint3d& crossing) {
  const OdGeVector3d e(b.x - a.x, b.y - a.y, 0.0);
  const double det = e.x * d.y - e.y * d.x;
  const double scale = std::hypot(e.x, e.y) * std::hypot(d.x, d.y);
  if (scale <= 1e-300 || std::fabs(det) <= 1e-12 * scale)
    return false;
  const double t = ((p.x - a.x) * d.y - (p.y - a.y) * d.x) / det;
  // The tolerance lets a line through a corner hit both edges that meet there; intersectTextBox
  // sorts out such doubles.
  if (t < -1e-10 || t > 1.0 + 1e-10)
    return false;
  crossing = OdGePoint3d(a.x + e.x * t, a.y + e.y * t, 0.0);
  return true;
}

// The foot of the perpendicular from p onto the line through a and b (a when they coincide).
OdGePoint3d foot(const OdGePoint3d& p, const OdGePoint3d& a, const OdGePoint3d& b) {
  const OdGeVector3d d(b.x - a.x, b.y - a.y, 0.0);
  const double len2 = d.x * d.x + d.y * d.y;
  if (len2 <= 1e-20)
    return OdGePoint3d(a.x, a.y, 0.0);
  const double t = ((p.x - a.x) * d.x + (p.y - a.y) * d.y) / len2;
  return OdGePoint3d(a.x + d.x * t, a.y + d.y * t, 0.0);
}

} // namespace

// A box shrunk to a single point counts as no text, just like extents that were never filled.
bool OdRadialRecomputorEngine::hasTextBox() const {
  return textBox.isValidExtents() && !textBox.minPoint().isEqualTo(textBox.maxPoint());
}

void OdRadialRecomputorEngine::makeOuterLine(const OdGePoint3d& from, double length) {
  outerLineStart = from;
  outerLineEnd = from + radiusDir * length;
  outerLinePresent = 1;
}

// --- Default text, fit and line pieces -----------------------------------------------------------

void OdRadialRecomputorEngine::computeCircleCenter() {
  // For a diameter the centre is the midpoint of the two curve points, so radius is half their
  // distance.
  circleCenter = isRadius ? defPoint1 : defPoint1 + (defPoint2 - defPoint1) / 2.0;
  radius = distance2d(circleCenter, defPoint2);
}

// Horizontal wins over rotated. Only aligned text writes textRotation: with horizontalX along x, a
// radiusDir of (-0.6, 0.8) is turned to (0.6, -0.8), about 307 degrees. decideFit tests
// textRotation for zero, so it has to run before this replaces the value.
void OdRadialRecomputorEngine::radialTextDirection() {
  if (textHorizontal) {
    textDirection = horizontalX;
  } else if (textRotated) {
    textDirection = horizontalX;
    textDirection.rotateBy(textRotation, kZAxis);
  } else {
    OdGeVector3d d = radiusDir;
    if (d.x < 0.0)
      d.negate();
    textDirection = d.normal();
    textRotation = ccwAngle(horizontalX, textDirection);
  }
}

bool OdRadialRecomputorEngine::isRadiusNearHorizontal() const {
  // The limit is 15 degrees either way from the x axis, measured on the folded angle, so a radius
  // pointing left counts as well.
  return folded(angleBetween(radiusDir, OdGeVector3d(1, 0, 0))) < 0.2617993877991494;
}

// Each direction runs from the arrow's point back along its body: toward the centre for arrow 1
// when the arrows are inside. arrow2Dir is taken before the flips, so flipping one arrow leaves
// the other alone. Later steps offset line ends along these vectors, so this has to follow the
// last change to arrowsInside.
void OdRadialRecomputorEngine::computeArrowDirections() {
  arrow1Dir = radiusDir.normal();
  if (arrowsInside)
    arrow1Dir.negate();
  arrow2Dir = -arrow1Dir;
  if (arrow1Flipped) {
    arrow1Dir.negate();
    if (isZero(arrow2Size))
      arrow1Dir = perp(arrow1Dir);
  }
  if (arrow2Flipped) {
    arrow2Dir.negate();
    if (isZero(arrow1Size))
      arrow2Dir = perp(arrow2Dir);
  }
}

// Settles which side of the curve text and arrows go, then whether the text is horizontal, since
// dimTih applies inside and dimToh outside. A fit of 3 sends both outside; a textMove of 1 follows
// the sign of leaderLength. Where no branch assigns them, as for a radius without tix, textInside
// and arrowsInside keep the caller's values.
void OdRadialRecomputorEngine::decideFit(OdUInt16 textMove, OdInt16 fit, bool tix, bool tofl) {
  if (fit == 3) {
    textInside = 0;
    arrowsInside = 0;
    if (dimToh)
      textHorizontal = 1;
  } else if (textMove == 1) {
    textInside = arrowsInside = leaderLength < 0.0 ? 1 : 0;
    if (!textRotated && (tix ? dimTih : dimToh))
      textHorizontal = 1;
  } else {
    if (tix) {
      textInside = 1;
      if (textWidth(0) > radius || radius < fitArrowLength)
        arrowsInside = 0;
    } else if (!isRadius) {
      textInside = arrowsInside = 1;
      // Text, a gap on each side and two arrows have to fit into the diameter: width 6, gap 0.5
      // and arrow 2 need 11, so a radius of 5 puts both outside and a radius of 6 keeps them in.
      if (textWidth(1) + 2.0 * textGap + 2.0 * fitArrowLength > 2.0 * radius)
        textInside = arrowsInside = 0;
    }
    if (isZero(textRotation) && (textInside ? dimTih : dimToh))
      textHorizontal = 1;
    // Changes the engine's own dimTad, so needsTextOffset and the line builders later treat this
    // text as centred on the line.
    if (textHorizontal && dimTad == 1)
      dimTad = 0;
  }
  if (!isRadius)
    arrow2Drawn = ((textInside && arrowsInside) || tofl) ? 1 : 0;
}

// The tests run in order and the first match decides. Aligned text with a nonzero dimTad is
// lifted; horizontal text inside with a dimTad of 1 is not. A dimTad of 0 with a nonzero dimTvp
// passes the second test and, unless a later exception holds, ends as true on the last line.
bool OdRadialRecomputorEngine::needsTextOffset() {
  if (dimTix && !textInside && textHorizontal && dimTad == 1 && dimTih && !userTextPosition)
    return false;
  if (dimTad == 0 && std::fabs(dimTvp) <= 1e-5)
    return false;
  if (textRotated || (userTextPosition && dimTmove == 2))
    return false;
  if (dimTad != 0 && ((!textInside && textHorizontal) || !textHorizontal))
    return true;
  if (textHorizontal && dimTmove != 2 && dimTad < 2 && dimAtfit == 3)
    return false;
  return dimTad != 1;
}

// Finds how far a level text box reaches from its centre at right angles to the line. With half
// width 4 and half height 3 the half diagonal is 5: a level line gives 5 * 0.6 = 3, a vertical one
// 5 * 0.8 = 4. Moving the text by that much makes the box just touch the line.
double OdRadialRecomputorEngine::horizontalTextClearance() {
  textOffsetDir = perp(defPoint2 - defPoint1);
  if (textOffsetDir.y <= 0.0)
    textOffsetDir.negate();
  const double t = folded(angleBetween(textOffsetDir, horizontalX));
  const double h = textHeight(1) / 2.0;
  const double w = textWidth(1) / 2.0;
  const double phi = std::atan2(h, w);
  double clearance = std::sqrt(h * h + w * w) * std::cos(t - phi);
  if (boxedText)
    clearance += textGap;
  return clearance;
}

void OdRadialRecomputorEngine::applyTextOffset() {
  if (!needsTextOffset())
    return;
  OdGeVector3d direction;
  double distance = 0.0;
  // Level text over a slanted line has to clear it with a corner, so it moves at right angles to
  // the radius by the box's reach. Other text moves at right angles to its own direction.
  if (textHorizontal && textInside && dimAtfit != 3) {
    direction = perp(radiusDir);
    if (direction.y < 0.0)
      direction.negate();
    if (dimTad == 4)
      direction.negate();
    distance = horizontalTextClearance();
  } else {
    direction = perp(textDirection);
    if (dimTad == 4)
      direction.negate();
    // dimTvp counts in text heights and keeps its sign: height 2.5 and dimTvp 0.8 lift the text by
    // 2, a negative value lowers it.
    if (dimTad == 0 && std::fabs(dimTvp) > 1e-5) {
      distance = textHeight(0) * dimTvp;
    } else {
      distance = textHeight(0) / 2.0 + textGap;
      if (boxedText)
        distance += textGap;
    }
  }
  textPosition += direction * distance;
  textOffsetApplied = 1;
}

// Places the text from scratch, then moves it off the line, and only then settles the arrows,
// because checkArrowsAroundText measures the box at its final place. storedTextPosition ends up
// equal to textPosition.
void OdRadialRecomputorEngine::placeDefaultText() {
  radialTextDirection();
  arrow1Point = defPoint2;
  arrow2Point = defPoint1;
  lineSegmentCount = 0;
  if (textInside) {
    const double a = arrowsInside ? arrow1Size : 0.0;
    const double b = arrow2Drawn ? arrow2Size : 0.0;
    // Centres the text in the space the arrows leave, measured back from the curve point: a length
    // of 20 with one arrow of 3 gives 3 + 8.5 = 11.5.
    const double m = a + (distance2d(defPoint2, defPoint1) - a - b) / 2.0;
    textPosition = defPoint2 - radiusDir * m;
  } else {
    double f = leaderLength;
    // A positive length is raised to at least two arrow lengths, leaving room for the arrow and a
    // tail; a negative one becomes minus two arrow lengths, which points back into the circle.
    if (2.0 * fitArrowLength > leaderLength)
      f = leaderLength < 0.0 ? -2.0 * fitArrowLength : 2.0 * fitArrowLength;
    if (textHorizontal || textRotated) {
      double d = f;
      // Text above a line that runs downward would sit back toward the curve, so the anchor moves
      // one text height further. buildDefaultLines lengthens its outer line by the same height.
      if (dimTad != 0 && radiusDir.y < 0.0)
        d = textHeight(0) + f;
      textAnchor = textPosition = defPoint2 + radiusDir * d;
      double shift = textWidth(0) / 2.0 + textGap;
      // Text that is not lifted stands at the end of a short landing, so one more arrow length is
      // kept between anchor and text: width 8, gap 0.5 and arrow 2 give a shift of 6.5 instead of
      // 4.5.
      if (!needsTextOffset())
        shift += fitArrowLength;
      double sign = circleCenter.x < textAnchor.x ? 1.0 : -1.0;
      if (leaderLength < 0.0)
        sign = -sign;
      textPosition += horizontalX * (sign * shift);
    } else {
      const double m =
          f > 0.0 ? textWidth(0) / 2.0 + f + textGap : f - (2.0 * fitArrowLength + 4.0 * textGap);
      textAnchor = textPosition = defPoint2 + radiusDir * m;
    }
  }
  applyTextOffset();
  if (textInside) {
    const OdUInt8 previous = arrowsInside;
    // The check starts by setting arrowsInside to 1. When it returns true the text had no say, so
    // the choice made by decideFit is put back.
    if (checkArrowsAroundText())
      arrowsInside = previous;
  }
  computeArrowDirections();
  storedTextPosition = textPosition;
}

// Builds pieces to match what placeDefaultText decided and has to follow it. Text inside either
// breaks the line or leaves it whole; text outside gets an outer line, a landing or a line running
// under it. Each piece carries a flag or is counted in lineSegmentCount.
void OdRadialRecomputorEngine::buildDefaultLines(bool) {
  computeFrameBox(0);
  const OdGePoint3d outerFrom = arrow1Point + radiusDir * arrow1Size;
  if (textInside) {
    if (!textOffsetApplied && !isZero(textWidth(1))) {
      textOnLine = 1;
      splitLineAtText();
    } else {
      // defPoint1 has to be saved as the far end first, since it is then reused as the other end
      // of the same piece.
      xLine1End = defPoint1;
      ++lineSegmentCount;
      defPoint1 = arrowsInside ? defPoint2 - radiusDir * arrow2Size : arrow1Point;
    }
    if (!arrowsInside)
      makeOuterLine(outerFrom, fitArrowLength);
  } else {
    double c = fitArrowLength;
    if (dimTad != 0 && radiusDir.y < 0.0)
      c += textHeight(0);
    if (textRotated || !textOffsetApplied) {
      makeOuterLine(outerFrom, c);
      if (textHorizontal || textRotated) {
        lineExtStart = outerLineEnd;
        lineExtEnd =
            lineExtStart + horizontalX * (radiusDir.x > 1e-10 ? fitArrowLength : -fitArrowLength);
        lineExtPresent = 1;
      }
    } else if (!textHorizontal) {
      double length = 0.0;
      // With no arrow on the outer side the line starts at the curve itself, and the length grows
      // by one arrow length so that its end stays the same in both cases.
      if (isZero(arrow2Size) || arrow1Flipped) {
        lineExtStart = arrow1Point;
        length = textWidth(1) + 2.0 * fitArrowLength;
      } else {
        lineExtStart = arrow1Point + radiusDir * fitArrowLength;
        length = textWidth(1) + fitArrowLength;
      }
      lineExtEnd = lineExtStart + radiusDir * length;
      lineExtPresent = 1;
      // Text raised by less than 0.7 of its height would still touch the line, so the piece under
      // it gives way to a short outer line: 0.5 does this, 0.8 does not.
      if (dimTad == 0 && std::fabs(dimTvp) > 1e-5 && 0.7 - dimTvp > 1e-10) {
        lineExtPresent = 0;
        makeOuterLine(outerFrom, c);
      }
    } else {
      double length = 0.0;
      // On a level radius the outer line and the text's underline would lie on one straight line,
      // so a single piece covers both.
      if (isZero(radiusDir.y)) {
        lineExtStart = outerFrom;
        length = textWidth(0) + 2.0 * textGap + fitArrowLength;
      } else {
        makeOuterLine(outerFrom, c);
        lineExtStart = outerLineEnd;
        length = textWidth(0) + textGap;
        if (boxedText)
          length += textGap;
      }
      lineExtEnd = lineExtStart + horizontalX * (radiusDir.x < 0.0 ? -length : length);
      lineExtPresent = 1;
    }
  }
  // Empty text needs no landing, but the arrow outside still gets its short tail.
  if (isZero(textWidth(0))) {
    if (lineExtPresent && !outerLinePresent)
      makeOuterLine(outerFrom, fitArrowLength);
    lineExtPresent = 0;
  }
  if (arrow2Drawn && !arrowsInside && !isZero(arrow1Size)) {
    farTailStart = arrow2Point - radiusDir * arrow2Size;
    farTailEnd = farTailStart - radiusDir * fitArrowLength;
    farTailPresent = 1;
  }
}

// Cuts the text box, turned by textRotation about textPosition, with an endless line: through both
// arrow points, or through the box centre parallel to the dimension line. `first` is written only
// for a result of 1 or 2 and `second` only for 2.
int OdRadialRecomputorEngine::intersectTextBox(bool useArrowPoints, OdGePoint3d& first,
                                               OdGePoint3d& second) {
  const double w = textWidth(1) / 2.0;
  const double h = textHeight(1) / 2.0;
  const double c = std::cos(textRotation);
  const double s = std::sin(textRotation);
  OdGePoint3d corners[4];
  const double signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (int i = 0; i < 4; ++i) {
    const double x = signs[i][0] * w;
    const double y = signs[i][1] * h;
    corners[i] = OdGePoint3d(textPosition.x + x * c - y * s, textPosition.y + x * s + y * c, 0.0);
  }
  OdGePoint3d through;
  OdGeVector3d along;
  if (useArrowPoints) {
    through = arrow1Point;
    along = arrow2Point - arrow1Point;
  } else {
    through = textPosition;
    along = defPoint1 - defPoint2;
  }
  OdGePoint3d hits[4];
  int count = 0;
  for (int i = 0; i < 4; ++i) {
    OdGePoint3d hit;
    if (crossSegment(corners[i], corners[(i + 1) % 4], through, along, hit))
      hits[count++] = hit;
  }
  switch (count) {
  case 1:
    first = hits[0];
    return 1;
  case 2:
    first = hits[0];
    second = hits[1];
    return 2;
  // A line through two opposite corners hits all four edges, so each corner appears twice; the
  // second result is the first hit that differs from hits[0].
  case 4:
    first = hits[0];
    second = hits[1].isEqualTo(hits[0]) ? hits[2] : hits[1];
    return 2;
  default:
    return 0;
  }
}

// Sets arrowsInside from the room the text box leaves. True means the box either misses the line
// or covers both of its ends. False means the box matters, and arrowsInside then holds the new
// choice, which may still be 1. A radius text found off the line also clears textInside.
bool OdRadialRecomputorEngine::checkArrowsAroundText() {
  arrowsInside = 1;
  OdGePoint3d h1, h2;
  if (intersectTextBox(true, h1, h2) < 2)
    return true;
  const double d1 = distance2d(h1, defPoint1);
  const double d2 = distance2d(h2, defPoint1);
  const double e1 = distance2d(h1, defPoint2);
  const double e2 = distance2d(h2, defPoint2);
  const double c = distance2d(h1, h2);
  // Two distances that add up to the distance between the hits put the point between them, that
  // is, under the text.
  if (isZero(c - d1 - d2)) {
    if (isZero(c - e1 - e2))
      return true;
    arrowsInside = 0;
    return false;
  }
  if (isZero(c - e1 - e2)) {
    arrowsInside = 0;
  } else if (textInside) {
    if (fitArrowLength > std::min(d1, d2)) {
      arrowsInside = 0;
    } else if (!isRadius) {
      if (fitArrowLength > std::min(e1, e2))
        arrowsInside = 0;
    } else {
      const OdGeVector3d a = h1 - defPoint1;
      const OdGeVector3d b = h1 - defPoint2;
      // Both vectors point the same way only when the hit lies outside the line. On a line from 0
      // to 10, a hit at 12 gives 12 * 2 > 0, and one at 6 gives 6 * -4 < 0.
      if (a.x * b.x + a.y * b.y > 0.0)
        textInside = 0;
    }
  }
  return false;
}

// Piece 1 runs from defPoint1 to xLine1End and piece 2 from defPoint2 to xLine2End, so trimming an
// arrow moves the def points themselves. For a radius from 0 to 20 with hits at 8 and 12 and an
// inside arrow of 3, the pieces are 0 to 8 and 17 to 12. It needs current arrow directions, and a
// second call would start from points already moved.
void OdRadialRecomputorEngine::splitLineAtText() {
  if (textOnLine) {
    OdGePoint3d h1, h2;
    const int count = intersectTextBox(true, h1, h2);
    if (count > 0) {
      if (count == 1)
        h2 = OdGePoint3d();
      const bool firstNear = distance2d(h1, defPoint1) <= distance2d(h2, defPoint1);
      const OdGePoint3d nearHit = firstNear ? h1 : h2;
      const OdGePoint3d farHit = firstNear ? h2 : h1;
      bool firstMade = false;
      if (isRadius || distance2d(nearHit, defPoint1) > fitArrowLength) {
        xLine1End = nearHit;
        if (arrow2Drawn)
          defPoint1 += radiusDir * arrow1Size;
        ++lineSegmentCount;
        firstMade = true;
      }
      // Between the text and the curve there is only room for the arrow, so no second piece is
      // made.
      if (arrowsInside && distance2d(farHit, defPoint2) < fitArrowLength)
        return;
      xLine2End = farHit;
      if (arrowsInside)
        defPoint2 -= radiusDir * arrow2Size;
      ++lineSegmentCount;
      // The remaining piece moves to the first slot, because lineSegmentCount counts from piece 1.
      if (!firstMade) {
        xLine1End = xLine2End;
        defPoint1 = defPoint2;
      }
      return;
    }
    xLine1End = defPoint2 + arrow1Dir * arrow2Size;
    if (!arrow2Drawn) {
      ++lineSegmentCount;
      return;
    }
  } else {
    if (!singleSegment)
      return;
    xLine1End = defPoint2 + arrow1Dir * arrow2Size;
    if (!arrow2Drawn) {
      ++lineSegmentCount;
      return;
    }
  }
  defPoint1 -= arrow1Dir * arrow1Size;
  ++lineSegmentCount;
}

void OdRadialRecomputorEngine::buildFlippedArrowTails() {
  if (!arrow1Flipped && !(arrow2Flipped && arrow2Drawn))
    return;
  // arrow1Size has to be nonzero here and zero below, so at most one of the two cases fills the
  // shared tail. arrow1Dir already includes the flip, which is why computeArrowDirections has to
  // come first.
  if (arrow1Flipped && arrowsInside == textInside && !isZero(arrow1Size)) {
    flipTailStart = arrow1Point + arrow1Dir * arrow1Size;
    flipTailEnd = flipTailStart + arrow1Dir * fitArrowLength;
    flipTailPresent = 1;
  }
  if (arrow2Drawn && arrow2Flipped && arrowsInside == textInside && isZero(arrow1Size)) {
    flipTailStart = arrow2Point;
    flipTailEnd = arrow2Point - arrow2Dir * (2.0 * fitArrowLength);
    flipTailPresent = 1;
  }
}

// Converts a leader length into a text position and then clears it, so a second call changes
// nothing. With curve point (0,10), radius direction (0,1), horizontalX along x, length 5 and
// width 4, the text goes to (0,15) and then half its width sideways to (2,15). Its sign is
// ignored.
void OdRadialRecomputorEngine::applyLeaderLength() {
  if (isZero(leaderLength) || !hasTextBox())
    return;
  storedTextPosition = textAnchor = defPoint2 + radiusDir * std::fabs(leaderLength);
  if (!isRadiusNearHorizontal()) {
    const double half = textWidth(1) / 2.0;
    storedTextPosition +=
        horizontalX * (angleBetween(radiusDir, horizontalX) <= kPi / 2.0 ? half : -half);
  }
  leaderLength = 0.0;
  textPosition = textAnchor = storedTextPosition;
}

bool OdRadialRecomputorEngine::computeExtensionArc(double start, double end, double extension,
                                                   double offset) {
  if (isZero(end - start))
    return false;
  double sweep = end - start;
  sweep = std::fmod(sweep, 2.0 * kPi);
  if (sweep < 0.0)
    sweep += 2.0 * kPi;
  // The curve point already on the arc: nothing to extend.
  const OdGeVector3d toPoint = arrow1Point - circleCenter;
  // The test for lying on the arc only makes sense for a point on the circle itself; for any other
  // point an extension is built.
  if (std::fabs(std::hypot(toPoint.x, toPoint.y) - radius) <= 1e-10) {
    double at = std::atan2(toPoint.y, toPoint.x) - start;
    at = std::fmod(at, 2.0 * kPi);
    if (at < 0.0)
      at += 2.0 * kPi;
    if (at <= sweep + 1e-10 || at >= 2.0 * kPi - 1e-10)
      return false;
  }
  const OdGePoint3d startPoint =
      circleCenter + OdGeVector3d(std::cos(start), std::sin(start), 0.0) * radius;
  const OdGePoint3d endPoint =
      circleCenter + OdGeVector3d(std::cos(end), std::sin(end), 0.0) * radius;
  const double d0 = distance2d(arrow1Point, startPoint);
  const double d1 = distance2d(arrow1Point, endPoint);
  double a0 = end;
  double d = d1;
  double k = 1.0;
  // Distances are compared as straight chords and then passed to chordAngle. The nearer arc end is
  // extended, backward from the start or forward from the end; equal distances pick the end.
  if (d1 > d0) {
    a0 = start;
    d = d0;
    k = -1.0;
  }
  extArcEnd = a0 + k * (chordAngle(d, radius) + chordAngle(extension, radius));
  extArcStart = a0;
  if (offset < d)
    extArcStart += k * chordAngle(offset, radius);
  if (extArcStart > extArcEnd)
    std::swap(extArcStart, extArcEnd);
  return true;
}

// --- User-placed text ----------------------------------------------------------------------------

double OdRadialRecomputorEngine::textLengthAlongLine() {
  if (!textHorizontal && !textRotated)
    return textWidth(1);
  OdGePoint3d h1, h2;
  return intersectTextBox(false, h1, h2) == 2 ? distance2d(h1, h2) : 0.0;
}

void OdRadialRecomputorEngine::classifyMovedText(OdUInt16 textMove) {
  textHorizontal = 0;
  const OdGeVector3d d = defPoint2 - defPoint1;
  const double len2 = d.x * d.x + d.y * d.y;
  const OdGeVector3d s = storedTextPosition - defPoint1;
  // Projects the text onto the line as a fraction. From (0,0) to (10,0), text at (4,7) gives 0.4
  // and counts as inside despite its height, while (12,0) gives 1.2 and is outside. Coinciding
  // points give -1, also outside.
  const double t = len2 > 1e-20 ? (s.x * d.x + s.y * d.y) / len2 : -1.0;
  textInside = (t >= 0.0 && t <= 1.0) ? 1 : 0;
  if (!textRotated && ((textMove != 2 && !textInside) ? dimToh : dimTih))
    textHorizontal = 1;
}

// Classifies the moved text and either lays it out at once without a leader or corrects
// storedTextPosition and textAnchor for placeMovedText. `reach` is the least distance kept between
// the curve point and the anchor of horizontal or rotated text, or the near edge of aligned text
// plus its gap.
void OdRadialRecomputorEngine::placeUserText(OdUInt16 textMove) {
  classifyMovedText(textMove);
  if (textMove == 2 || (dimAtfit < 3 && textInside && textMove != 1)) {
    placeTextNoLeader();
    return;
  }
  if (!hasTextBox())
    return;
  const double reach =
      (textMove == 0 && dimAtfit == 2 && !textInside) ? fitArrowLength : 2.0 * fitArrowLength;
  OdGePoint3d& stored = storedTextPosition;
  if (textHorizontal || textRotated) {
    int mode = textMove;
    // On a nearly level line the crossing can lie far from the text, so mode 1 skips the sideways
    // push below.
    if (textMove == 0 && isRadiusNearHorizontal())
      mode = 1;
    OdGePoint3d p;
    if (crossLines(stored, horizontalX, defPoint1, defPoint2 - defPoint1, p)) {
      textAnchor = p;
      const double span = distance2d(defPoint1, defPoint2);
      // The two distances add up to the span only when the anchor lies between the def points.
      leaderOnRadius =
          std::fabs(distance2d(p, defPoint1) + distance2d(p, defPoint2) - span) <= 1e-10 ? 1 : 0;
      double l = textWidth(0) / 2.0 + textGap;
      if (dimTad == 0 || (dimTad == 1 && leaderOnRadius))
        l += fitArrowLength;
      const OdGeVector3d o = textInside ? -radiusDir : radiusDir;
      double s = angleBetween(o, horizontalX) > kPi / 2.0 ? -1.0 : 1.0;
      if (!textInside && distance2d(stored, defPoint2) > distance2d(stored, defPoint1))
        s = -s;
      // Text closer to the line than its half width, gap and landing is pushed out sideways to
      // exactly that distance.
      if (mode == 0 && distance2d(stored, p) < l) {
        stored = p + horizontalX * (l * s);
        stored.z = 0.0;
      }
      const double toCurve = distance2d(p, defPoint2);
      if (toCurve < reach) {
        // Both points move by the shortfall, so the text keeps its offset from the anchor: reach 4
        // and distance 1.5 move them by 2.5.
        stored += o * (reach - toCurve);
        textAnchor += o * (reach - toCurve);
      }
    } else {
      stored = textAnchor = foot(stored, defPoint1, defPoint2);
      const double shift = textWidth(0) / 2.0 + textGap;
      textAnchor += radiusDir * (textInside ? shift : -shift);
    }
  } else {
    const OdGePoint3d f = foot(stored, defPoint1, defPoint2);
    const double d = textWidth(0) / 2.0 + textGap + reach;
    const double toCurve = distance2d(f, defPoint2);
    // Aligned text is pulled onto the line and kept d from the curve point: width 8, gap 0.5 and
    // reach 4 give 8.5. The second test leaves text nearer to the other end at its foot.
    if (toCurve < d && toCurve < distance2d(f, defPoint1))
      stored = defPoint2 + radiusDir * (textInside ? -d : d);
    else
      stored = f;
    textAnchor = stored;
  }
}

// Leaves the text where the user put it, apart from the usual offset, and fits arrows and lines
// around it. The outer flags are only raised here; buildOuterTails computes their points or drops
// them.
void OdRadialRecomputorEngine::placeTextNoLeader() {
  arrow1Point = defPoint2;
  arrow2Point = defPoint1;
  radialTextDirection();
  if (hasTextBox()) {
    computeFrameBox(0);
    textPosition = storedTextPosition;
    applyTextOffset();
    // For offset text the check is skipped and arrowsInside keeps its earlier value, as lifted
    // text does not break the line.
    const bool fits = needsTextOffset() || checkArrowsAroundText();
    textOnLine = 1;
    if ((arrowsInside && radius < fitArrowLength) ||
        (!isRadius && 2.0 * radius < 2.0 * fitArrowLength))
      arrowsInside = 0;
    if (arrowsInside) {
      if (!textInside || fits) {
        singleSegment = (!textInside || fits) ? 1 : 0;
        textOnLine = 0;
      }
    } else {
      outerLinePresent = 1;
      textOnLine = 0;
    }
    if (!isRadius) {
      farTailPresent = outerLinePresent;
      arrow2Drawn = 1;
    }
  } else {
    arrowsInside = textInside;
    if (textInside && radius < fitArrowLength) {
      arrowsInside = 0;
      if (!isRadius)
        arrow2Drawn = 1;
    } else if (!isRadius) {
      if (2.0 * radius < 2.0 * fitArrowLength)
        arrowsInside = 0;
      arrow2Drawn = 1;
    }
    if (arrowsInside) {
      singleSegment = 1;
    } else {
      outerLinePresent = 1;
      if (arrow2Drawn)
        farTailPresent = 1;
      singleSegment = 0;
    }
    textOnLine = 0;
  }
  // The directions come first because both the line pieces and the tails are measured along
  // arrow1Dir.
  computeArrowDirections();
  lineSegmentCount = 0;
  splitLineAtText();
  buildOuterTails();
}

void OdRadialRecomputorEngine::buildOuterTails() {
  if (outerLinePresent) {
    if (isZero(arrow2Size)) {
      outerLinePresent = 0;
    } else {
      // The tail starts behind the arrow and is as long as the arrow: size 3 gives a line from 3
      // to 6. arrow2Size belongs to the end at defPoint2 here, and arrow1Size to the far end.
      outerLineStart = defPoint2 + arrow1Dir * arrow2Size;
      outerLineEnd = outerLineStart + arrow1Dir * arrow2Size;
    }
  }
  if (farTailPresent) {
    if (isZero(arrow1Size)) {
      farTailPresent = 0;
    } else {
      farTailStart = arrow2Point - radiusDir * arrow1Size;
      farTailEnd = farTailStart - radiusDir * arrow1Size;
    }
  }
}

void OdRadialRecomputorEngine::placeTextWithoutLeader(double) {
  placeTextNoLeader();
}

// Continues from the anchor and leaderOnRadius that placeUserText left. It sets the text and its
// landing, then the arrow sides, and placeTextMovingDimLine joins them to the curve.
void OdRadialRecomputorEngine::placeMovedText(OdUInt16 textMove, double fitArrow, double) {
  // Under these conditions placeUserText hands the text to placeTextNoLeader, so no leader is laid
  // out here.
  if (dimAtfit < 3 && textInside && textMove != 1)
    return;
  radialTextDirection();
  textPosition = storedTextPosition;
  arrow1Point = defPoint2;
  arrow2Point = defPoint1;
  if (!hasTextBox()) {
    textAnchor = storedTextPosition;
    arrowsInside = textInside;
    computeArrowDirections();
    placeTextMovingDimLine(fitArrow);
    storedTextPosition = textPosition;
    return;
  }
  if (!isRadius && !textInside)
    arrow2Drawn = 1;
  int mode = textMove;
  bool slanted = false;
  if (textHorizontal || textRotated) {
    if (textMove == 1)
      storedTextPosition = textAnchor;
    if (isRadiusNearHorizontal())
      mode = 1;
    else
      slanted = true;
  }
  const OdGeVector3d o = textInside ? -radiusDir : radiusDir;
  double s = angleBetween(o, horizontalX) > kPi / 2.0 ? -1.0 : 1.0;
  textBeyondCenter = 0;
  // Text outside but nearer to defPoint1 lies past the far end of the line, so the landing has to
  // run the other way.
  if (!textInside &&
      distance2d(storedTextPosition, defPoint2) > distance2d(storedTextPosition, defPoint1)) {
    textBeyondCenter = 1;
    s = -s;
  }
  if (mode == 1 && (textHorizontal || textRotated)) {
    double g = textWidth(0) / 2.0 + textGap;
    if (slanted && (dimTad == 0 || textRotated || (textMove == 1 && dimTad == 1 && textInside)))
      g += fitArrowLength;
    textPosition = textAnchor + horizontalX * (g * s);
  }
  bool offsetHorizontal = false;
  if (needsTextOffset()) {
    applyTextOffset();
    offsetHorizontal = textHorizontal != 0;
  }
  if (offsetHorizontal) {
    // In mode 1 the landing starts beside the text and has to pass under its whole width;
    // otherwise the stored position is the middle of the text and half the width is enough.
    double f = mode != 0 ? textWidth(0) + textGap : textWidth(0) / 2.0;
    if (boxedText)
      f += textGap;
    lineExtEnd = storedTextPosition + horizontalX * (f * s);
  } else if (slanted && mode == 1) {
    lineExtEnd = storedTextPosition + horizontalX * (fitArrowLength * s);
  } else if (slanted) {
    const double half = textWidth(0) / 2.0 + textGap;
    const OdGeVector3d away = storedTextPosition - textAnchor;
    // The landing stops at the text edge facing the anchor: anchor at x 10, text at 20 and half
    // 4.5 give an end at 15.5.
    const bool ahead = away.x * horizontalX.x + away.y * horizontalX.y > 0.0;
    lineExtEnd = storedTextPosition + horizontalX * (ahead ? -half : half);
  }
  if (offsetHorizontal || slanted) {
    lineExtStart = textAnchor;
    lineExtPresent = 1;
  }
  if (dimAtfit == 2 && textMove == 0)
    arrowsInside = radius > fitArrowLength ? 1 : 0;
  else
    arrowsInside = (textInside || textBeyondCenter || leaderOnRadius) ? 1 : 0;
  computeArrowDirections();
  placeTextMovingDimLine(fitArrow);
}

// Joins the curve to the text or its landing. Arrow directions and the landing have to be set
// already, and the def points still unmoved, as textLengthAlongLine and the distances below read
// them.
void OdRadialRecomputorEngine::placeTextMovingDimLine(double) {
  arrow1Point = defPoint2;
  arrow2Point = defPoint1;
  lineSegmentCount = 0;
  if (!hasTextBox()) {
    lineExtStart = defPoint2 + radiusDir * arrow2Size;
    lineExtEnd = storedTextPosition;
    lineExtPresent = 1;
    return;
  }
  if (arrow2Drawn && !arrowsInside) {
    farTailStart = arrow2Point + arrow2Dir * arrow1Size;
    farTailEnd = farTailStart + arrow2Dir * arrow1Size;
    farTailPresent = 1;
  }
  if (lineExtPresent) {
    outerLineStart = lineExtStart;
    outerLinePresent = 1;
    if (textInside == arrowsInside || textBeyondCenter || leaderOnRadius) {
      outerLineEnd = defPoint2 + arrow1Dir * arrow2Size;
      return;
    }
    outerLineEnd = defPoint2;
    lineSegmentCount = 1;
  } else {
    OdGeVector3d d = radiusDir;
    if (textInside || textBeyondCenter)
      d.negate();
    bool segment = false;
    if (textInside == arrowsInside) {
      outerLineStart = arrow1Flipped ? defPoint2 : defPoint2 + d * arrow2Size;
    } else {
      outerLineStart = defPoint2;
      segment =
          distance2d(storedTextPosition, defPoint2) < distance2d(storedTextPosition, defPoint1);
    }
    outerLinePresent = 1;
    const double h = textLengthAlongLine() / 2.0;
    // `d` points from the curve toward the text. For text centred 15 away with a half length of 4,
    // the line stops at 11 when the text is only slightly raised and runs on to 19 when it is
    // fully offset.
    if (textOffsetApplied && dimTad == 0 && std::fabs(dimTvp) > 1e-5 && 0.7 - dimTvp > 1e-10)
      outerLineEnd = storedTextPosition - d * h;
    else if (textOffsetApplied)
      outerLineEnd = storedTextPosition + d * h;
    else if (textHorizontal)
      outerLineEnd = textAnchor;
    else
      outerLineEnd = textAnchor - d * h;
    // Stored blocks run this piece from the text to the arrowhead.
    std::swap(outerLineStart, outerLineEnd);
    if (!segment)
      return;
    ++lineSegmentCount;
  }
  // The old defPoint1 has to be saved as the far end before it becomes the start behind the arrow.
  xLine1End = defPoint1;
  defPoint1 = defPoint2 + arrow1Dir * arrow2Size;
}

// Has to follow the placing, since it reads textBeyondCenter and withdraws a far tail that was
// built for an arrow now left out. When the arrows are inside and neither condition holds,
// arrow2Drawn keeps its value.
void OdRadialRecomputorEngine::decideArrow2ForMovedText(bool tofl) {
  if (isRadius) {
    arrow2Drawn = 0;
    return;
  }
  if (!arrowsInside) {
    if (tofl) {
      arrow2Drawn = 1;
    } else {
      farTailPresent = 0;
      arrow2Drawn = 0;
    }
  } else if ((textInside && dimAtfit == 3) || textBeyondCenter) {
    arrow2Drawn = 0;
  }
}
