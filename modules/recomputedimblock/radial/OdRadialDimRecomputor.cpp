/*
 * Rebuilds the block of radius and diameter dimensions with one shared layout. The two
 * getDimParams methods fill the same members and differ in what dimLinePoint holds: the centre for
 * a radius, the opposite curve point for a diameter. buildDimension hands these to a local engine,
 * lets it place the text and choose the lines, and turns its fields into entities, with
 * dimensionType() telling the two kinds apart. When the layout settles a user text position it
 * raises writeBack, and setDimParams then stores the leader length, so it has to run after the
 * layout to have any effect there.
 */
#include "modules/recomputedimblock/radial/OdRadialDimRecomputor.h"

#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/text/OdDbMText.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "modules/recomputedimblock/radial/OdRadialRecomputorEngine.h"
#include "runtime/objects/OdError.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
const OdGeVector3d kZAxis(0, 0, 1);

// The same absolute tolerance decides whether a tick size, a leader length, a centre mark or a
// rotation counts as set.
bool isZero(double value) {
  return std::fabs(value) <= 1e-10;
}

} // namespace

// --- Snapshot ------------------------------------------------------------------------------------

void OdRadialDimRecomputor::getDimParams(const OdDbDimension* dimension,
                                         OdDbDimensionObjectContextData* context) {
  OdDimRecomputor::getDimParams(dimension, context);
  const OdDbRadialDimensionPtr radial = OdDbRadialDimension::cast(dimension);
  if (radial.isNull())
    throw OdError(eNotThatKindOfClass);
  curvePoint = radial->curvePoint();
  // The centre takes the place of the second measured point, so the distance between the two
  // members is the radius.
  dimLinePoint = radial->centre();
  leaderLength = radial->leaderExtent();
  extArcOn = dimension->radialExtensionOn() ? 1 : 0;
  extArcStartAngle = dimension->radialExtensionStart();
  extArcEndAngle = dimension->radialExtensionEnd();
}

void OdDiametricDimRecomputor::getDimParams(const OdDbDimension* dimension,
                                            OdDbDimensionObjectContextData* context) {
  OdDimRecomputor::getDimParams(dimension, context);
  const OdDbDiametricDimensionPtr diametric = OdDbDiametricDimension::cast(dimension);
  if (diametric.isNull())
    throw OdError(eNotThatKindOfClass);
  curvePoint = diametric->curvePoint();
  // Here the second point is the far side of the circle, so the same distance is the diameter.
  dimLinePoint = diametric->oppositeCurvePoint();
  leaderLength = diametric->leaderExtent();
  extArcOn = dimension->radialExtensionOn() ? 1 : 0;
  extArcStartAngle = dimension->radialExtensionStart();
  extArcEndAngle = dimension->radialExtensionEnd();
}

void OdRadialDimRecomputor::setDimParams(OdDbDimension* dimension,
                                         OdDbDimensionObjectContextData* context) {
  OdDimRecomputor::setDimParams(dimension, context);
  const OdDbRadialDimensionPtr radial = OdDbRadialDimension::cast(dimension);
  if (radial.isNull())
    throw OdError(eNotThatKindOfClass);
  // The leader length is written only if the layout changed or confirmed the text's place. After a
  // leader length has been turned into a text position, the value stored is 0.
  if (writeBack) {
    dimension->useSetTextPosition();
    radial->setLeaderExtent(leaderLength);
  }
}

void OdDiametricDimRecomputor::setDimParams(OdDbDimension* dimension,
                                            OdDbDimensionObjectContextData* context) {
  OdDimRecomputor::setDimParams(dimension, context);
  const OdDbDiametricDimensionPtr diametric = OdDbDiametricDimension::cast(dimension);
  if (diametric.isNull())
    throw OdError(eNotThatKindOfClass);
  if (writeBack) {
    dimension->useSetTextPosition();
    diametric->setLeaderExtent(leaderLength);
  }
}

// --- Measurement and text ------------------------------------------------------------------------

void OdRadialDimRecomputor::calculateMeasurement(OdDbDimStyleTableRecord*) {
  // The one formula serves both kinds because of what dimLinePoint holds. For a circle of radius 5
  // around (0, 0) and the curve point (3, 4), a centre at (0, 0) gives 5 and an opposite point at
  // (-3, -4) gives 10.
  measurement = dimLinePoint.distanceTo(curvePoint) * linearScale;
}

void OdRadialDimRecomputor::formatValueWithTolerances(
    OdString& out, bool limits, bool tolerance, double value, OdInt32 units, double minus,
    double plus, OdInt16 tolZeroSuppression, double tfac, OdInt16 tolPrecision, double rounding,
    OdChar separator, OdInt16 fractionFormat, double textHeight, OdInt16 zeroSuppression,
    OdInt16 precision, const OdString& affixes) {
  OdDimRecomputor::formatValueWithTolerances(
      out, limits, tolerance, value, units, minus, plus, tolZeroSuppression, tfac, tolPrecision,
      rounding, separator, fractionFormat, textHeight, zeroSuppression, precision, affixes);
  // A text that places the value itself through a placeholder gets no prefix. Otherwise the kind
  // decides: `%%c` is the control code for the diameter sign, so a diameter of 10 reads `%%c10`
  // before the text is drawn.
  if (affixes.findSubstring(u"<>") >= 0 || affixes.findSubstring(u"[]") >= 0)
    return;
  out = OdString(dimensionType() == 3 ? u"%%c" : u"R") + out;
}

// --- Layout --------------------------------------------------------------------------------------

void OdRadialDimRecomputor::buildDimension(OdDbEntityPtrList& entities,
                                           OdDbDimStyleTableRecord* record) {
  // 1. The engine in the plane.
  const OdGeMatrix3d toPlane = OdGeMatrix3d::worldToPlane(normal);
  OdRadialRecomputorEngine engine;
  // The points are loaded before transformToPlane, which converts the engine's own copies. From
  // here on defPoint1 and defPoint2 are plane points, while the members stay in world coordinates.
  engine.defPoint1 = dimLinePoint;
  engine.defPoint2 = curvePoint;
  engine.storedTextPosition = OdGePoint3d(textPosition.x, textPosition.y, 0.0);
  engine.leaderLength = leaderLength;
  engine.transformToPlane(toPlane);

  // 2. Axes, text and text settings.
  horizontalAxes(engine.horizontalX, engine.horizontalY);
  OdSmartPtr<OdDbMText> text;
  createDimensionText(text, record);
  engine.setTextParams(OdUInt16(record->dimjust()), OdUInt16(record->dimtad()),
                       scaledDimgap(record));
  OdSmartPtr<OdDbMText> label;
  OdSmartPtr<OdDbMText> rate;
  if (inspection) {
    engine.setInspectionParams((inspectionFlags & 0x10) ? 1 : 0, (inspectionFlags & 0x20) ? 1 : 0,
                               (inspectionFlags & 3) ? 1 : 0);
    createInspectionTexts(label, rate, record);
  }

  // 3-5. Kind, arrowhead blocks and sizes.
  engine.textPosition = OdGePoint3d(textPosition.x, textPosition.y, 0.0);
  const bool isRadial = dimensionType() == 4;
  engine.isRadius = isRadial ? 1 : 0;
  const OdDbObjectId firstBlock = record->arrowBlockId(0);
  const OdDbObjectId secondBlock = record->arrowBlockId(1);
  const double arrow = scaledDimasz(record);
  const double tick = scaledDimtsz(record);
  const bool ticks = !isZero(tick);
  double arrow1 = arrow;
  double arrow2 = arrow;
  double fitArrow = arrow;
  // An end drawn as a tick covers no part of the line, so its size is zero. That holds for a
  // missing block with a tick size set, and for a block that is itself a tick.
  if ((firstBlock.isNull() && ticks) || isTickArrowBlock(firstBlock))
    arrow1 = 0.0;
  if ((secondBlock.isNull() && ticks) || isTickArrowBlock(secondBlock))
    arrow2 = 0.0;
  // As soon as one end falls back to a tick stroke, fitting reckons with twice the tick size
  // instead of the arrow size.
  if (ticks && (firstBlock.isNull() || secondBlock.isNull()))
    fitArrow = 2.0 * tick;
  // Dividing by cos 45 degrees makes the tick size the reach along each axis, not along the
  // stroke. A tick of 1 gives a half length of about 1.414, which at 45 degrees ends 1 across and
  // 1 up from the tip.
  const double tickHalf = tick / std::cos(kPi / 4.0);
  // The sizes go in as 1, 2 but the flip flags as 2, 1. The local numbers follow the block
  // numbers, and the first block is drawn at the engine's arrow2Point.
  engine.setArrowParams(arrow1, arrow2, fitArrow, arrow2Flipped, arrow1Flipped);

  // 6-9. Text orientation settings.
  engine.dimTih = record->dimtih() ? 1 : 0;
  engine.dimToh = record->dimtoh() ? 1 : 0;
  engine.dimTvp = record->dimtvp();
  const OdGeVector3d span = engine.defPoint2 - engine.defPoint1;
  // Two coinciding points have no direction to normalise, so the horizontal axis stands in for the
  // radius direction.
  engine.radiusDir = span.isZeroLength() ? engine.horizontalX : span.normal();
  engine.dimAtfit = record->dimatfit();
  OdGeVector3d rotatedX = engine.horizontalX;
  rotatedX.rotateBy(textRotation, kZAxis);
  // An explicit rotation is counted from the horizontal axis and goes to both the engine and the
  // text before measuring, so the extents belong to the text as it will lie.
  if (!isZero(textRotation)) {
    engine.textDirection = rotatedX;
    if (!text.isNull())
      text->setDirection(rotatedX);
    engine.textRotated = 1;
    engine.textRotation = textRotation;
  } else {
    engine.textRotated = 0;
  }

  // 10-12. Measuring and the circle.
  if (!text.isNull())
    engine.measureText(text.get(), 0);
  if (inspection)
    engine.measureInspectionTexts(label.get(), rate.get(), 1);
  engine.computeCircleCenter();
  const OdUInt16 textMove = OdUInt16(record->dimtmove());
  engine.dimTmove = OdInt16(textMove);
  engine.dimTix = record->dimtix() ? 1 : 0;
  const bool tofl = record->dimtofl();

  // 13. A leader length becomes a user text position.
  if (!isZero(leaderLength) && !userTextPosition) {
    engine.applyLeaderLength();
    textPosition.x = engine.storedTextPosition.x;
    textPosition.y = engine.storedTextPosition.y;
    leaderLength = 0.0;
    writeBack = 1;
    userTextPosition = 1;
  }

  // 14. Text placement.
  if (!userTextPosition) {
    engine.decideFit(textMove, record->dimatfit(), record->dimtix(), tofl);
    engine.placeDefaultText();
    engine.buildDefaultLines(tofl);
  } else {
    engine.userTextPosition = 1;
    engine.placeUserText(textMove);
    if (textMove != 2) {
      engine.placeMovedText(textMove, fitArrow, scaledDimexe(record));
      engine.decideArrow2ForMovedText(tofl);
    }
    writeBack = 1;
  }
  // Both branches leave their answer in storedTextPosition. Only x and y are copied, so the
  // elevation of textPosition survives.
  textPosition.x = engine.storedTextPosition.x;
  textPosition.y = engine.storedTextPosition.y;

  // 15. Tails behind flipped arrowheads.
  engine.buildFlippedArrowTails();

  // 16. The entities.
  const bool sd1 = record->dimsd1();
  const bool sd2 = record->dimsd2();
  auto addLine = [&](const OdGePoint3d& from, const OdGePoint3d& to) {
    appendEntity(entities, createDimLine(from, to, record, dimLineLinetype).get());
  };
  // A radius has a single dimension line, so suppressing the second one is enough to remove it. A
  // diameter has two halves and loses its lines only when both are suppressed.
  const bool linesSuppressed = sd2 && (isRadial || sd1);
  if (!linesSuppressed) {
    // Stored blocks run the landing or leader from its far end back to where it starts.
    if (engine.lineExtPresent)
      addLine(engine.lineExtEnd, engine.lineExtStart);
    if (engine.outerLinePresent)
      addLine(engine.outerLineStart, engine.outerLineEnd);
    if (engine.farTailPresent)
      addLine(engine.farTailStart, engine.farTailEnd);
    if (engine.flipTailPresent)
      addLine(engine.flipTailStart, engine.flipTailEnd);
    // The count is 0, 1 or 2 pieces as far as drawing goes: any nonzero count draws the piece at
    // defPoint1, and exactly 2 adds the one at defPoint2.
    if (engine.lineSegmentCount != 0)
      addLine(engine.xLine1End, engine.defPoint1);
    if (engine.lineSegmentCount == 2)
      addLine(engine.xLine2End, engine.defPoint2);
  }

  // A set rotation wins over the direction the engine settled on during placement.
  const OdGeVector3d textDirection = !isZero(textRotation) ? rotatedX : engine.textDirection;
  if (!text.isNull()) {
    if (inspection) {
      createInspectionFrame(record, engine, entities);
      text->setDirection(textDirection);
      text->setLocation(engine.textPosition);
      appendEntity(entities, text.get());
      if (!label.isNull()) {
        label->setLocation(engine.labelPosition);
        label->setDirection(textDirection);
        appendEntity(entities, label.get());
      }
      if (!rate.isNull()) {
        rate->setLocation(engine.ratePosition);
        rate->setDirection(textDirection);
        appendEntity(entities, rate.get());
      }
    } else {
      text->setDirection(textDirection);
      text->setLocation(engine.textPosition);
      appendEntity(entities, text.get());
      createTextFrame(record, text.get(), entities);
    }
  }

  // With the text outside, dimtofl asks for a line between the two arrow points. It is drawn when
  // the text is not beyond the centre, no leader already runs along the radius and the first line
  // is not suppressed. A diameter also gets it when its lines are shown but none were made above,
  // which keeps it from being left without one.
  if (!engine.textInside && tofl &&
      ((!engine.textBeyondCenter && !engine.leaderOnRadius && !sd1) ||
       (!isRadial && !linesSuppressed && engine.lineSegmentCount == 0)))
    addLine(engine.arrow2Point, engine.arrow1Point);

  // Ticks and arrowheads: arrowhead 2 at the centre or far end with the first block, arrowhead 1
  // at the curve point with the second.
  auto tickLine = [&](const OdGePoint3d& tip, const OdGeVector3d& direction) {
    // Works on a copy because the turn is done in place. Normalising first lets tickHalf alone set
    // the length, and the stroke is centred on the tip.
    OdGeVector3d u = direction;
    u.rotateBy(kPi / 4.0, kZAxis);
    u.normalize();
    addLine(tip + u * tickHalf, tip - u * tickHalf);
  };
  // This end needs the engine's consent as well, and it disappears only when both lines are
  // suppressed, for a radius too.
  if (engine.arrow2Drawn && !(sd1 && sd2)) {
    if (firstBlock.isNull() && ticks)
      tickLine(engine.arrow2Point, engine.arrow2Dir);
    else
      createArrowhead(engine.arrow2Point, engine.arrow2Dir, entities, record, firstBlock);
  }
  // The head on the curve follows the lines: a radius loses it with the second line alone, a
  // diameter only with both.
  if (!(isRadial ? sd2 : (sd1 && sd2))) {
    if (secondBlock.isNull() && ticks)
      tickLine(engine.arrow1Point, engine.arrow1Dir);
    else
      createArrowhead(engine.arrow1Point, engine.arrow1Dir, entities, record, secondBlock);
  }

  // The centre mark and centre lines.
  const double centreMark = scaledDimcen(record);
  // The mark appears only when the arrowheads are not inside and no line is forced between the
  // points, since it would otherwise share the centre with the dimension line.
  if (!engine.arrowsInside && !tofl && !isZero(centreMark)) {
    auto addMarkLine = [&](const OdGePoint3d& from, const OdGePoint3d& to) {
      OdDbLinePtr line = OdDbLine::createObject();
      line->setStartPoint(from);
      line->setEndPoint(to);
      line->setColor(record->dimclre());
      line->setLineWeight(OdDb::LineWeight(lineWeight));
      if (!dimLineLinetype.isNull())
        line->setLinetypeId(dimLineLinetype);
      line->setLinetypeScale(linetypeScale);
      line->setTransparency(OdCmPackedTransparency(transparency));
      appendEntity(entities, line.get());
    };
    const double c = std::fabs(centreMark);
    const OdGePoint3d& centre = engine.circleCenter;
    const OdGeVector3d& hx = engine.horizontalX;
    const OdGeVector3d& hy = engine.horizontalY;
    addMarkLine(centre - hx * c, centre + hx * c);
    addMarkLine(centre - hy * c, centre + hy * c);
    // A negative size adds centre lines to the cross. With a size of -0.5 and a radius of 5, the
    // cross reaches 0.5 each way, a space follows up to 1.0, and each line runs from 1.0 to 5.5,
    // just past the circle.
    if (centreMark < 0.0) {
      const double r = engine.radius;
      addMarkLine(centre - hx * (2.0 * c), centre - hx * (r + c));
      addMarkLine(centre + hx * (2.0 * c), centre + hx * (r + c));
      addMarkLine(centre - hy * (2.0 * c), centre - hy * (r + c));
      addMarkLine(centre + hy * (2.0 * c), centre + hy * (r + c));
    }
  }

  // The extension arc.
  if (extArcOn && engine.computeExtensionArc(extArcStartAngle, extArcEndAngle, scaledDimexe(record),
                                             scaledDimexo(record))) {
    // Brings an angle past a full turn down by one turn: 7.5 becomes about 1.217, and exactly 2pi
    // stays.
    auto reduced = [](double angle) {
      return angle > 6.283185307179586 ? angle - 2.0 * kPi : angle;
    };
    OdDbArcPtr arc = OdDbArc::createObject();
    arc->setCenter(engine.circleCenter);
    arc->setRadius(engine.radius);
    arc->setStartAngle(reduced(engine.extArcStart));
    arc->setEndAngle(reduced(engine.extArcEnd));
    arc->setColor(record->dimclre());
    arc->setLineWeight(OdDb::LineWeight(record->dimlwd()));
    if (!dimLineLinetype.isNull())
      arc->setLinetypeId(dimLineLinetype);
    arc->setLinetypeScale(linetypeScale);
    arc->setTransparency(OdCmPackedTransparency(transparency));
    appendEntity(entities, arc.get());
  }

  // The entity's attachment, the text kept in place.
  if (!text.isNull() && attachment >= 1 && attachment <= 9)
    text->setAttachmentMovingLocation(OdDbMText::AttachmentPoint(attachment));

  // Definition points: the curve point, then the centre or the opposite point.
  OdDbObjectId defpoints;
  defpointsLayerId(defpoints);
  // The points come from the engine, so the marks are in plane coordinates like the rest of the
  // block.
  for (const OdGePoint3d& point : {engine.arrow1Point, engine.arrow2Point}) {
    OdDbPointPtr mark = OdDbPoint::createObject();
    mark->setPosition(point);
    mark->setColorIndex(0);
    if (!defpoints.isNull())
      mark->setLayerId(defpoints, true, false);
    mark->setTransparency(OdCmPackedTransparency(transparency));
    appendEntity(entities, mark.get());
  }
}
