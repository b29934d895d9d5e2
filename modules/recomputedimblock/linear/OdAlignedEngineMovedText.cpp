// The aligned engine's placement of a text the user has moved (DIMTMOVE 0, 1, 2), its leaders
// and line extensions, the gap of a suppressed half, the jog and the lower part of a split text.

#include "modules/recomputedimblock/linear/OdAlignedRecomputorEngine.h"

#include "database/entities/text/OdDbMText.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

const OdGeVector3d kXAxis(1, 0, 0);
const OdGeVector3d kYAxis(0, 1, 0);

// Quarter turn counterclockwise in the plane: (1, 0) becomes (0, 1). The z component is dropped.
OdGeVector3d perp(const OdGeVector3d& v) {
  return OdGeVector3d(-v.y, v.x, 0.0);
}

// A vector of practically zero length comes back unchanged instead of being divided by zero, so
// the result is not of length 1 in that case.
OdGeVector3d unit(const OdGeVector3d& v) {
  const double length = std::sqrt(v.x * v.x + v.y * v.y);
  return length > 1e-300 ? OdGeVector3d(v.x / length, v.y / length, 0.0) : v;
}

double distance2d(const OdGePoint3d& a, const OdGePoint3d& b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

// Intersects two infinite lines by Cramer's rule. The tolerance is scaled by both lengths, so it
// bounds the sine of the angle between them. Parallel or zero-length directions return false and
// leave crossing untouched; callers here ignore the result and preset crossing with their
// fallback. From (0, 0) along (1, 0) against (3, -1) along (0, 1), det is 1, t is 3 and the
// crossing is (3, 0).
bool lineCrossing(const OdGePoint3d& p0, const OdGeVector3d& d0, const OdGePoint3d& p1,
                  const OdGeVector3d& d1, OdGePoint3d& crossing) {
  const double det = d0.x * d1.y - d0.y * d1.x;
  const double scale = std::sqrt((d0.x * d0.x + d0.y * d0.y) * (d1.x * d1.x + d1.y * d1.y));
  if (scale <= 1e-300 || std::fabs(det) <= 1e-12 * scale)
    return false;
  const double t = ((p1.x - p0.x) * d1.y - (p1.y - p0.y) * d1.x) / det;
  crossing = OdGePoint3d(p0.x + d0.x * t, p0.y + d0.y * t, 0.0);
  return true;
}

} // namespace

// Text width plays no part here: the extension lines must be apart by both arrows plus two gaps.
// With arrows of 2.5 and a gap of 0.625 that is 6.25 or more.
void OdAlignedRecomputorEngine::arrowsFitTest() {
  computeFrameBox(0);
  arrowsFit = distance2d(xLine1End, xLine2End) >= arrow1Size + arrow2Size + 2.0 * textGap;
  arrowsInside = arrowsFit;
}

// Shifts the dimension line parallel to itself until it passes through point, with new ends where
// it meets the two extension lines. An end keeps its old place if the directions are parallel.
// Arrow points, midpoint and dimLinePoint are updated together because later placement measures
// from them.
void OdAlignedRecomputorEngine::moveDimLineThrough(const OdGePoint3d& point) {
  OdGePoint3d end1 = xLine1End;
  OdGePoint3d end2 = xLine2End;
  lineCrossing(point, dimDir, defPoint1, extDir, end1);
  lineCrossing(point, dimDir, defPoint2, extDir, end2);
  xLine1End = arrow1Point = end1;
  xLine2End = arrow2Point = end2;
  dimLineMidpoint = OdGePoint3d((end1.x + end2.x) / 2.0, (end1.y + end2.y) / 2.0, 0.0);
  dimLinePoint = end2;
}

// Lets the dimension line follow the moved text. Classification comes first, since
// moveDimLineToText reads textInside, textHorizontal and arrowsInside; that call may also push the
// text away from an arrow, and hands the result back through storedTextPosition.
void OdAlignedRecomputorEngine::placeTextMovingDimLine(double) {
  computeFrameBox(0);
  storedTextPosition = textPosition;
  textDirection = dimDir;
  classifyTextOnDimLine();
  if (textHorizontal)
    textDirection = horizontalX;
  else
    makeTextReadable();
  textDirection = unit(textDirection);
  moveDimLineToText(textPosition);
  textPosition = storedTextPosition;
  // Text offset from the line no longer interrupts it, so any split chosen by the classification
  // is cancelled. dimTad 4 uses the opposite side of the line.
  if (!textRotated && dimTad != 0) {
    computeTextOffsetDirection();
    const double d = textOffsetDistance();
    textPosition += dimTad == 4 ? -textOffsetDir * d : textOffsetDir * d;
    textOnLine = 0;
    lineSegmentCount = 1;
  }
  if (textInside)
    return;
  const OdGePoint3d t = textPosition;
  const double h = textRotated ? alongLineTextExtentUnrotated() / 2.0 : textWidth(1) / 2.0;
  const bool nearIsFirst = distance2d(t, arrow1Point) < distance2d(t, arrow2Point);
  const OdGePoint3d nearPoint = nearIsFirst ? arrow1Point : arrow2Point;
  const bool alongLine = !textHorizontal && !textRotated;
  const bool horizontalLike =
      (textHorizontal && !dimLineHorizontal) || (textRotated && !dimLineHorizontal);
  // Text that is not parallel to the dimension line is reached by a bent leader from the nearer
  // arrow point, because a straight extension of the line would meet it at an angle.
  if (horizontalLike && !alongLine) {
    leaderStart = nearPoint;
    leaderPresent = 1;
    // The leader ends at the text edge facing the arrow, after a landing of fitArrowLength. With
    // horizontalX along +x, text at x = 20, h = 4 and fitArrowLength = 2, the end is at 16 and the
    // bend at 14.
    if (dimTad == 0 || textRotated) {
      if (nearPoint.x <= t.x) {
        leaderEnd = t - horizontalX * h;
        leaderBend = leaderEnd - horizontalX * fitArrowLength;
      } else {
        leaderEnd = t + horizontalX * h;
        leaderBend = leaderEnd + horizontalX * fitArrowLength;
      }
    } else if (t.x <= nearPoint.x) {
      leaderBend = t + horizontalX * h;
      leaderEnd = t - horizontalX * (h - textGap);
    } else {
      leaderBend = t - horizontalX * h;
      leaderEnd = t + horizontalX * (h - textGap);
    }
  } else {
    lineExtPresent = 1;
    // Measured along dimDir, the extension stops at the text edge facing the arrow in this case;
    // in the other two branches it runs on to the far edge.
    if (dimTad == 0 || textRotated) {
      lineExtStart = nearPoint;
      lineExtEnd = nearIsFirst ? t + dimDir * h : t - dimDir * h;
    } else if (nearIsFirst) {
      lineExtStart = arrow1Point;
      lineExtEnd = t - dimDir * h;
    } else {
      lineExtStart = arrow2Point;
      lineExtEnd = t + dimDir * h;
    }
  }
}

// Compares positions in the line's own frame, x along dimDir. The inside test is strict, so text
// exactly at an arrow point counts as outside. Rotated text keeps its textHorizontal; for other
// text dimTih decides inside and dimToh outside.
void OdAlignedRecomputorEngine::classifyTextOnDimLine() {
  const OdGePoint3d tp = toLineFrame(textPosition);
  const OdGePoint3d ap = toLineFrame(arrow1Point);
  const OdGePoint3d bp = toLineFrame(arrow2Point);
  textInside = ap.x < tp.x && tp.x < bp.x;
  if (!textRotated)
    textHorizontal = (textInside && dimTih) || (!textInside && dimToh);
  // The cross product is the sine of the angle between the directions, so a line running opposite
  // to horizontalX counts as horizontal too.
  dimLineHorizontal =
      std::fabs(unit(horizontalX).x * dimDir.y - unit(horizontalX).y * dimDir.x) <= 1e-10;
  // Outside text and text set off the line leave the line whole. Horizontal text on a sloping line
  // with dimTad 1 does not qualify and goes on to the room test below.
  if (!textInside ||
      (!textRotated && dimTad != 0 && (!textHorizontal || dimTad > 1 || dimLineHorizontal))) {
    if (fitMode < 2)
      arrowsInside = textInside;
    else
      arrowsFitTest();
    textOnLine = 0;
    lineSegmentCount = 1;
    return;
  }
  const double h =
      !textHorizontal && !textRotated ? textWidth(1) / 2.0 : alongLineTextExtent() / 2.0;
  // The line is split only if each side keeps room for its arrow. With ends at -10 and 10, arrows
  // of 2 and h = 3, the text centre must lie from -5 to 5.
  if (ap.x + arrow1Size + h <= tp.x && tp.x <= bp.x - arrow2Size - h) {
    textOnLine = 1;
    lineSegmentCount = 2;
  } else {
    arrowsInside = 0;
  }
}

// Chooses the point the dimension line must pass through. Inside text, or text parallel to the
// line, lies on the line itself; other outside text sits beside it, so the line goes through a
// landing point next to the text. Outside text that is too close to an arrow is pushed outward.
void OdAlignedRecomputorEngine::moveDimLineToText(const OdGePoint3d& point) {
  OdGePoint3d t = point;
  if (textInside || (!textHorizontal && !textRotated)) {
    moveDimLineThrough(t);
    storedTextPosition = t;
    if (textInside)
      return;
  }
  const double h = textRotated ? alongLineTextExtentUnrotated() / 2.0 : textWidth(1) / 2.0;
  const double v = dimTad == 0 ? fitArrowLength : 0.0;
  // The minimum distance from the arrow point doubles when the arrows are drawn outside. For
  // parallel text half the width is added below: fitArrowLength 2, outside arrows and h = 3
  // require 7.
  double length = fitArrowLength * (arrowsInside ? 1.0 : 2.0);
  if (!textHorizontal && !textRotated) {
    const OdGePoint3d nearPoint =
        distance2d(t, arrow1Point) < distance2d(t, arrow2Point) ? arrow1Point : arrow2Point;
    length += h;
    if (distance2d(t, nearPoint) < length)
      storedTextPosition = textPosition = nearPoint + unit(t - nearPoint) * length;
    return;
  }
  OdGePoint3d f = t;
  // f is where the parallel through the text meets the first extension line. It tells which way
  // leads back to the dimension; when the x values coincide, y decides.
  lineCrossing(t, dimDir, defPoint1, extDir, f);
  OdGeVector3d s = horizontalX;
  if (t.x - f.x > 1e-10 || (std::fabs(t.x - f.x) <= 1e-10 && t.y >= f.y))
    s = -horizontalX;
  // Steps from the text centre past its edge and landing: with horizontalX along +x, text at x =
  // 20 to the right, h = 3 and v = 2, the line passes through x = 15.
  const OdGePoint3d q = t + s * (v + h);
  moveDimLineThrough(q);
  const bool nearIsFirst = distance2d(q, arrow1Point) < distance2d(q, arrow2Point);
  const OdGePoint3d nearPoint = nearIsFirst ? arrow1Point : arrow2Point;
  const double sign = nearIsFirst ? -1.0 : 1.0;
  const double d = distance2d(q, nearPoint);
  // The landing point moves out along the line, which therefore stays where it is, and the text is
  // then set off from it sideways. The landing v is dropped on a horizontal line. A point
  // practically on the arrow is left alone, as d is near zero.
  if (d < length && d > 1e-10) {
    storedTextPosition = nearPoint + dimDir * (sign * length);
    const double shift = (dimLineHorizontal ? 0.0 : v) + h;
    storedTextPosition += t.x <= nearPoint.x ? -horizontalX * shift : horizontalX * shift;
    textPosition = storedTextPosition;
  }
}

// Keeps the line in place and connects the moved text with a leader where needed. The user's point
// is saved in t0 because the text is shifted below while the leader must still be built from that
// point. textDirection is set before classifying, which copies it into leaderDir. lineExtPresent
// is not reset here, so it must be 0 on entry.
void OdAlignedRecomputorEngine::placeTextWithLeader(double, double extension) {
  const OdGePoint3d t0 = textPosition;
  textDirection = dimDir;
  const bool placed = classifyTextWithLeader(extension);
  // Replaces the split chosen by classifyInsideCrossing; the line is split again below only for
  // inside text whose offset is practically zero.
  textOnLine = 0;
  lineSegmentCount = 1;
  // These two outcomes have already fixed the text position and its leader or extension, so a
  // further offset would move the text twice.
  if (placed || lineExtPresent) {
    makeTextReadable();
    return;
  }
  if (!textHorizontal && !textRotated) {
    makeTextReadable();
    const double d0 = textOffsetDistance();
    computeTextOffsetDirection();
    // The user's point becomes the edge where the leader arrives, so the centre moves half a width
    // further along leaderDir.
    if (leaderPresent)
      textPosition += leaderDir * (textWidth(0) / 2.0);
    textPosition += textOffsetDir * textOffsetDistance();
    if (textInside && dimTad == 0 && std::fabs(d0) <= 1e-10) {
      textOnLine = 1;
      lineSegmentCount = 2;
    }
  } else if (textHorizontal) {
    textDirection = horizontalX;
    computeTextOffsetDirection();
    if (leaderPresent)
      textPosition += leaderDir * (textWidth(0) / 2.0);
    const double d = textOffsetDistance();
    textPosition += textOffsetDir * d;
    if (textInside && dimTad <= 1 && std::fabs(d) <= 1e-10) {
      textOnLine = 1;
      lineSegmentCount = 2;
    }
  }
  if (leaderPresent)
    computeLeader(t0, leaderDir);
}

// Decides whether inside text breaks the line; hw is its half extent along the line. Text whose
// box straddles the line splits it if both arrows keep their room, otherwise the arrows go
// outside. For hh = 1.25 and y = 1 the box straddles. A box that only touches the line counts as
// clear, yet horizontal or rotated text with enough room still splits it.
void OdAlignedRecomputorEngine::classifyInsideCrossing(double hw) {
  const OdGePoint3d tp = toLineFrame(textPosition);
  const OdGePoint3d ap = toLineFrame(arrow1Point);
  const OdGePoint3d bp = toLineFrame(arrow2Point);
  const double hh = textHeight(1) / 2.0;
  const bool outOfBounds = tp.x < ap.x + arrow1Size + hw || tp.x > bp.x - arrow2Size - hw;
  if (std::fabs(tp.y) - hh < -1e-10) {
    if (outOfBounds) {
      arrowsInside = 0;
      textOnLine = 0;
      lineSegmentCount = 1;
    } else {
      textOnLine = 1;
      lineSegmentCount = 2;
    }
    return;
  }
  textOnLine = 0;
  lineSegmentCount = 1;
  if (textHorizontal || textRotated) {
    if (outOfBounds) {
      arrowsInside = 0;
    } else {
      arrowsInside = 1;
      textOnLine = 1;
      lineSegmentCount = 2;
    }
  }
}

// Returns true only when placeTextBeyondPoint has placed text and leader; on false the caller
// still applies offsets and builds the leader if leaderPresent is set.
bool OdAlignedRecomputorEngine::classifyTextWithLeader(double extension) {
  const double hw = textWidth(1) / 2.0;
  const double hh = textHeight(1) / 2.0;
  OdGePoint3d tp = toLineFrame(textPosition);
  const OdGePoint3d ap = toLineFrame(arrow1Point);
  const OdGePoint3d bp = toLineFrame(arrow2Point);
  leaderDir = textDirection;
  textMovedAway = 0;
  const bool far = std::fabs(tp.y) - extension - hh > 0;
  const bool within = ap.x < tp.x && tp.x < bp.x;
  if (!within) {
    // Measures from the line end on the text's side of the frame origin, which relies on the two
    // ends having different signs.
    const double e = (tp.x >= 0) == (ap.x >= 0) ? std::fabs(tp.x - ap.x) : std::fabs(tp.x - bp.x);
    if (e > 2.0 * fitArrowLength + hw)
      textMovedAway = 1;
  }
  textInside = within && !far;
  if (!textRotated) {
    textHorizontal = (textInside && dimTih) || (!textInside && dimToh);
    if (textHorizontal) {
      textDirection = horizontalX;
      leaderDir = dimLineMidpoint.x <= textPosition.x ? horizontalX : -horizontalX;
    }
  }
  if (textInside) {
    leaderPresent = 0;
    classifyInsideCrossing(hw);
    return false;
  }
  const bool alongLine = !textHorizontal && !textRotated;
  const OdGeVector3d frameY = perp(dimDir);
  if (alongLine) {
    if (!far) {
      leaderPresent = 0;
      // Text beyond an end by more than fitArrowLength is dropped onto the line's axis and the
      // line is drawn out to it. With ap.x = -10, hw = 3 and fitArrowLength = 2 this starts below
      // x = -15; at x = -20 the distance is -7, reaching the near edge at -17.
      if (tp.x + hw + fitArrowLength < ap.x) {
        textPosition -= frameY * tp.y;
        extendLineToText(arrow1Point, tp.x + hw - ap.x);
      } else if (tp.x - hw - fitArrowLength > bp.x) {
        textPosition -= frameY * tp.y;
        extendLineToText(arrow2Point, tp.x - hw - bp.x);
      }
    } else {
      leaderPresent = 1;
      leaderDir = tp.x < 0 ? -dimDir : dimDir;
    }
    arrowsFitTest();
    return false;
  }
  if (within) {
    leaderPresent = 1;
    arrowsFitTest();
    return false;
  }
  bool placed = false;
  if (horizontalX.x * dimDir.x + horizontalX.y * dimDir.y >= 0 &&
      std::fabs(horizontalX.x * dimDir.y - horizontalX.y * dimDir.x) <= 1e-10) {
    if (!far) {
      if (tp.x + hw + fitArrowLength < ap.x)
        extendLineToText(arrow1Point, tp.x + hw - ap.x);
      else if (tp.x - hw - fitArrowLength > bp.x)
        extendLineToText(arrow2Point, tp.x - hw - bp.x);
    } else {
      leaderPresent = 1;
    }
  } else {
    // On a sloping line, x is where the text's horizontal meets the dimension line or its
    // prolongation. A crossing between the arrows, or on the other side of the midpoint from the
    // text, gets an ordinary leader.
    OdGePoint3d x = OdGePoint3d::kOrigin;
    lineCrossing(textPosition, horizontalX, dimLineMidpoint, dimDir, x);
    const OdGePoint3d xp = toLineFrame(x);
    if (ap.x < xp.x && xp.x < bp.x) {
      leaderPresent = 1;
      leaderDir = dimLineMidpoint.x <= textPosition.x ? horizontalX : -horizontalX;
    } else if ((xp.x < 0) != (tp.x < 0)) {
      leaderPresent = 1;
    } else {
      // Compares the text's height with the line from the frame origin through the text, taken at
      // two thirds of the opposite end. With ends at -9 and 9, xp.x = -12 and tp = (-12, 6), lineX
      // is 6 and crossingY -3; 6 is within 3 + 9, so the text goes beyond the arrow. At tp.y = 20
      // the limit is 19 and a leader is used.
      const double lineX = xp.x <= ap.x ? 2.0 * bp.x / 3.0 : 2.0 * ap.x / 3.0;
      bool crosses = false;
      double crossingY = 0.0;
      if (std::fabs(tp.x) > 1e-10) {
        crossingY = tp.y * lineX / tp.x;
        crosses = true;
      }
      if (!crosses || std::fabs(tp.y) <= std::fabs(crossingY) + std::fabs(ap.x)) {
        // Must be set before the call, which places both the text and the leader end along
        // leaderDir.
        leaderDir = unit(textPosition - x);
        placeTextBeyondPoint(xp.x <= ap.x ? arrow1Point : arrow2Point, x);
        placed = true;
      } else {
        leaderPresent = 1;
      }
    }
  }
  arrowsFitTest();
  return placed;
}

// The text stays free, with neither leader nor line extension. The direction is chosen after
// classifyTextFree because that call settles textHorizontal.
void OdAlignedRecomputorEngine::placeTextWithoutLeader(double extension) {
  computeFrameBox(0);
  classifyTextFree(extension);
  textDirection = textHorizontal ? horizontalX : dimDir;
  if (!textRotated)
    makeTextReadable();
}

void OdAlignedRecomputorEngine::classifyTextFree(double extension) {
  const double hh = textHeight(1) / 2.0;
  const OdGePoint3d tp = toLineFrame(textPosition);
  if (std::fabs(tp.y) - extension - hh > 0) {
    textInside = 0;
    if (dimToh)
      textHorizontal = 1;
    lineSegmentCount = 1;
    textOnLine = 0;
    arrowsFitTest();
    return;
  }
  const OdGePoint3d ap = toLineFrame(arrow1Point);
  const OdGePoint3d bp = toLineFrame(arrow2Point);
  textInside = ap.x < tp.x && tp.x < bp.x;
  textHorizontal = (textInside && dimTih) || (!textInside && dimToh);
  if (!textInside) {
    arrowsFitTest();
    textOnLine = 0;
    lineSegmentCount = 1;
    return;
  }
  // Text at an angle to the line covers a different length of it than its own width, hence the two
  // measures.
  const double h = textHorizontal || textRotated ? alongLineTextExtent() / 2.0 : textWidth(1) / 2.0;
  classifyInsideCrossing(h);
}

// Starts at the line's midpoint; point is the text edge where the leader arrives. Along +x with
// point at 10 and gap 1, the end is 9 and the bend 7. With dimTad set, the bend is 9 and the end
// passes the text: a width of 6 gives 17.
void OdAlignedRecomputorEngine::computeLeader(const OdGePoint3d& point,
                                              const OdGeVector3d& direction) {
  leaderStart = dimLineMidpoint;
  if (dimTad == 0 || textRotated) {
    leaderEnd = point - direction * textGap;
    leaderBend = leaderEnd - direction * (2.0 * textGap);
  } else {
    leaderEnd = point + direction * (textWidth(0) + textGap);
    leaderBend = point - direction * textGap;
  }
}

// Draws the leader from an arrow along the prolonged line to point, then towards the text. The
// centre is kept at least fitArrowLength + hw from point. For 2 and 3, a distance of 8 ends the
// leader at 5, or at 11 under lifted text; a distance of 4 moves the text to 5 and ends it at 2 or
// 8.
void OdAlignedRecomputorEngine::placeTextBeyondPoint(const OdGePoint3d& start,
                                                     const OdGePoint3d& point) {
  leaderStart = start;
  leaderBend = point;
  leaderEnd = point;
  leaderPresent = 1;
  const double hw = textWidth(1) / 2.0;
  const double lift = textHeight(1) / 2.0 + (boxedText ? textGap : 0.0);
  const double dist = distance2d(textPosition, point);
  const bool lifted = !textRotated && dimTad != 0;
  if (fitArrowLength + hw <= dist) {
    if (lifted) {
      leaderEnd = point + leaderDir * (hw + dist);
      textPosition += horizontalY * lift;
    } else {
      leaderEnd = point + leaderDir * (dist - hw);
    }
  } else {
    textPosition = point + leaderDir * (fitArrowLength + hw);
    if (lifted) {
      leaderEnd = point + leaderDir * (2.0 * hw + fitArrowLength);
      textPosition += horizontalY * lift;
    } else {
      leaderEnd = point + leaderDir * fitArrowLength;
    }
  }
}

// The sign of distance gives the side: negative runs out past the first arrow. The text is made
// readable first, as its normal decides where it is lifted.
void OdAlignedRecomputorEngine::extendLineToText(const OdGePoint3d& end, double distance) {
  lineExtPresent = 1;
  lineExtStart = end;
  lineExtEnd = end + dimDir * distance;
  makeTextReadable();
  if (dimTad != 0) {
    OdGeVector3d n = unit(perp(textDirection));
    if (dimTad == 1 && n.angleTo(kYAxis) > std::numbers::pi / 2.0)
      n = -n;
    textPosition += n * (textHeight(1) / 2.0 + (boxedText ? textGap : 0.0));
    // Carries the line on to the far edge of the lifted text: a distance of -7 with a width of 6
    // becomes -13.
    lineExtEnd += dimDir * (distance < 0 ? -textWidth(1) : textWidth(1));
  }
}

// Gives an unsplit line the ends it would have at the text edges, so one half can be left out.
// With the text at 2 and a half width of 3 they lie at -1 and 5 from the midpoint.
void OdAlignedRecomputorEngine::computeSuppressedHalfGap() {
  if (lineSegmentCount != 1)
    return;
  const OdGePoint3d tp = toLineFrame(textPosition);
  const double half = textWidth(1) / 2.0;
  const OdGePoint3d origin = dimLineMidpoint;
  line1End = origin + dimDir * (tp.x - half);
  line2End = origin + dimDir * (tp.x + half);
}

// Puts a zigzag into the dimension line. Each false return comes before the line ends, jogPoint or
// points are changed, so the plain line is still intact for the caller.
bool OdAlignedRecomputorEngine::buildJog(OdGePoint3d& jogPoint, double factor,
                                         OdGePoint3dArray& points, OdDbMText* lower,
                                         bool firstSuppressed, bool secondSuppressed) {
  if (!textInside || (!arrow1Inward && !arrow2Inward))
    return false;
  double h = textHeight(0) * factor;
  OdGePoint3d c = textPosition;
  // With split text the jog height covers both parts and the gaps between them, and c moves down
  // to the middle of that space.
  if (textSplit && lower) {
    OdGeExtents3d lowerBox;
    measureInto(lower, lowerBox);
    h = (2.0 * textGap + boxHeight(lowerBox) + textHeight(0)) * factor;
    c += -unit(perp(textDirection)) * (textHeight(0) / 2.0 + textGap);
  }
  // The foot of the jog point on the dimension line.
  const OdGeVector3d toJog = jogPoint - dimLinePoint;
  OdGePoint3d j = dimLinePoint + dimDir * (toJog.x * dimDir.x + toJog.y * dimDir.y);
  j.z = 0.0;
  const double length = distance2d(xLine1End, xLine2End);
  // The two distances add up to the length only between the ends. With h = 6 and fitArrowLength =
  // 2 the jog centre must also be 5 or more from either end.
  auto endsAllow = [&](const OdGePoint3d& p) {
    const double d1 = distance2d(p, xLine1End);
    const double d2 = distance2d(p, xLine2End);
    return std::fabs(length - d1 - d2) <= 1e-10 && h <= length - 2.0 * fitArrowLength &&
           std::min(d1, d2) >= h / 2.0 + fitArrowLength;
  };
  if (!endsAllow(j))
    return false;
  // A jog on a half that is not drawn is refused; with both halves suppressed this test is
  // skipped.
  if (!(firstSuppressed && secondSuppressed)) {
    const bool firstNearer = distance2d(j, line1End) <= distance2d(j, line2End);
    if (firstNearer ? firstSuppressed : secondSuppressed)
      return false;
  }
  const OdGeVector3d u = dimDir;
  const OdGeVector3d p = perp(dimDir);
  // For j at the origin, u along +x and h = 6: e = (3, 0), g = (1, -3), k = (-1, 3), f = (-3, 0).
  // The lambda reads j by reference, so it is run again after j moves.
  OdGePoint3d e, f, g, k;
  auto jogPoints = [&]() {
    e = j + u * (h / 2.0);
    f = j - u * (h / 2.0);
    g = e - u * (h / 3.0) - p * (h / 2.0);
    k = f + u * (h / 3.0) + p * (h / 2.0);
  };
  jogPoints();
  if (lineSegmentCount == 1) {
    if (firstSuppressed && secondSuppressed) {
      line1End = f;
      line2End = e;
    } else if (!firstSuppressed) {
      // The old end is saved before it is overwritten: the piece beyond the jog becomes a separate
      // line.
      jogLineStart = line2End;
      jogLineEnd = e;
      line2End = f;
      jogLinePresent = 1;
    } else {
      jogLineStart = line1End;
      jogLineEnd = f;
      line1End = e;
      jogLinePresent = 1;
    }
  } else if (lineSegmentCount == 2) {
    const double gapHalf = distance2d(line1End, line2End) / 2.0;
    bool moved = false;
    // A jog overlapping the text gap is moved flush against it: to the first side if its centre is
    // within the gap, otherwise towards the nearer extension line. It is refused if that leaves
    // too little room for the arrow.
    if (distance2d(j, c) < gapHalf + h / 2.0) {
      const double d1 = distance2d(j, xLine1End);
      const double d2 = distance2d(j, xLine2End);
      const OdGePoint3d candidate = distance2d(j, c) < gapHalf || d1 <= d2
                                        ? line1End - u * (h / 2.0)
                                        : line2End + u * (h / 2.0);
      if (std::min(distance2d(candidate, xLine1End), distance2d(candidate, xLine2End)) <
          fitArrowLength + h / 2.0)
        return false;
      j = candidate;
      jogPoints();
      moved = true;
    }
    // A moved jog touches the text gap, so the piece between them has no length: line1End at -3
    // and h = 6 put j at -6 and e back at -3.
    jogLinePresent = moved ? 0 : 1;
    if (distance2d(j, line2End) <= distance2d(j, line1End)) {
      jogLineStart = line2End;
      jogLineEnd = f;
      line2End = e;
    } else {
      jogLineStart = line1End;
      jogLineEnd = e;
      line1End = f;
    }
  }
  jogPoint = j;
  points.append(e);
  points.append(g);
  points.append(k);
  points.append(f);
  return true;
}

// Sets the lower part under the upper one, two gaps between their boxes. With gap 1 and half
// heights hb = 2 and hh0 = 2.5, the centres are 6.5 apart.
void OdAlignedRecomputorEngine::placeLowerText(OdDbMText* lower, OdGePoint3dArray& corners) {
  if (!lower)
    return;
  const OdGeVector3d n = -unit(perp(textDirection));
  const double hh0 = textHeight(0) / 2.0;
  OdGeExtents3d box;
  measureInto(lower, box);
  const double hb = boxHeight(box) / 2.0;
  const double wb = boxWidth(box);
  OdGePoint3d location = textPosition + n * (2.0 * textGap + hb + hh0);
  // Beside a leader, narrower text is aligned at its start instead of centred: widths 4 and 10
  // shift it by -3.
  if (leaderPresent && wb < splitTextWidth)
    location += textDirection * ((wb - splitTextWidth) / 2.0);
  lower->setLocation(location);
  lower->setDirection(textDirection);
  if (boxedText) {
    // One frame encloses both parts, from the bottom start corner upwards. With the numbers above,
    // its foot is 9.5 below the upper centre and its height 13, so the top clears the upper text
    // by one gap.
    corners.resize(4);
    const double w = textWidth(1);
    corners[0] = location + n * (textGap + hb) - textDirection * (w / 2.0);
    corners[1] = corners[0] - n * (2.0 * (2.0 * textGap + hb + hh0));
    corners[2] = corners[1] + textDirection * w;
    corners[3] = corners[0] + textDirection * w;
  }
}
