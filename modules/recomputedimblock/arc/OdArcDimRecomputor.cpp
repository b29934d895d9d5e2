/*
 * Measures an arc-length dimension and lays out the entities that draw it. getDimParams takes a
 * snapshot of the dimension, with the arc's points kept in world coordinates, and the other
 * methods work from that. calculateMeasurement and buildDimension each load a fresh engine with
 * those points and turn it into the plane of the normal. buildDimension then drives the engine
 * through a fixed sequence in which later steps read the fields set by earlier ones, and appends
 * entities in plane coordinates. The layout may move the arc point and the text, and setDimParams
 * writes both back, so it has to run last.
 */
#include "modules/recomputedimblock/arc/OdArcDimRecomputor.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/text/OdDbMText.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "modules/recomputedimblock/angular/OdAngularRecomputorEngine.h"
#include "runtime/objects/OdError.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
const OdGeVector3d kZAxis(0, 0, 1);

// Takes off one full turn at most: 7.0 becomes about 0.717, while a negative angle or exactly one
// turn passes through unchanged.
double reduced(double angle) {
  return angle > 6.283185307179586 ? angle - 2.0 * kPi : angle;
}

// Drops z before normalising, so the result lies in the dimension plane. A vector with almost no
// length in the plane has no direction and throws instead of dividing by zero.
OdGeVector3d unit(const OdGeVector3d& v) {
  const double length = std::hypot(v.x, v.y);
  if (length <= 1e-10)
    throw OdError(eInvalidInput);
  return OdGeVector3d(v.x / length, v.y / length, 0.0);
}

} // namespace

// --- Snapshot ------------------------------------------------------------------------------------

void OdArcDimRecomputor::getDimParams(const OdDbDimension* dimension,
                                      OdDbDimensionObjectContextData* context) {
  // The base runs first because it fills the normal, the scale and the text placement that the
  // measurement and the layout read later.
  OdDimRecomputor::getDimParams(dimension, context);
  const OdDbArcDimensionPtr arc = OdDbArcDimension::cast(dimension);
  if (arc.isNull())
    throw OdError(eNotThatKindOfClass);
  arcPoint = arc->arcLocation();
  xLine1Point = arc->firstExtensionOrigin();
  xLine2Point = arc->secondExtensionOrigin();
  arcCentre = arc->arcCentre();
  leaderShown = arc->leaderShown() ? 1 : 0;
  arcSymbolKind = arc->arcSymbolKind();
}

void OdArcDimRecomputor::setDimParams(OdDbDimension* dimension,
                                      OdDbDimensionObjectContextData* context) {
  // The base writes the text position; the arc point that the layout stored follows below, already
  // in world coordinates.
  OdDimRecomputor::setDimParams(dimension, context);
  const OdDbArcDimensionPtr arc = OdDbArcDimension::cast(dimension);
  if (arc.isNull())
    throw OdError(eNotThatKindOfClass);
  arc->setArcLocation(arcPoint);
}

// --- Measurement ---------------------------------------------------------------------------------

void OdArcDimRecomputor::calculateMeasurement(OdDbDimStyleTableRecord*) {
  // A separate engine is used, so the world points in the members stay untouched for the layout.
  // linearScale comes from getDimParams, which must have run before.
  OdArcLenRecomputorEngine engine;
  engine.center = arcCentre;
  engine.arcPoint = arcPoint;
  engine.defPoint1 = xLine1Point;
  engine.defPoint2 = xLine2Point;
  engine.transformToPlane(OdGeMatrix3d::worldToPlane(normal));
  measurement = engine.measure() * linearScale;
}

// --- Layout --------------------------------------------------------------------------------------

void OdArcDimRecomputor::buildDimension(OdDbEntityPtrList& entities,
                                        OdDbDimStyleTableRecord* record) {
  // 1-2. The engine in the plane, the texts.
  const OdGeMatrix3d toPlane = OdGeMatrix3d::worldToPlane(normal);
  // The engine and the entities work in the plane, so the way back to world is needed just for the
  // arc point that storeArcPoint saves.
  const OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(normal);
  OdArcLenRecomputorEngine engine;
  engine.center = arcCentre;
  engine.arcPoint = arcPoint;
  engine.defPoint1 = xLine1Point;
  engine.defPoint2 = xLine2Point;
  engine.transformToPlane(toPlane);
  horizontalAxes(engine.horizontalX, engine.horizontalY);
  engine.setTextParams(OdUInt16(record->dimjust()), OdUInt16(record->dimtad()),
                       scaledDimgap(record));
  OdSmartPtr<OdDbMText> text;
  createDimensionText(text, record);
  OdSmartPtr<OdDbMText> label;
  OdSmartPtr<OdDbMText> rate;
  if (inspection) {
    // Bit 0x10 stands for a label, 0x20 for a rate, and either of the two lowest bits for a frame
    // shape. createInspectionTexts tests the same two text bits, so the engine and the created
    // texts agree.
    engine.setInspectionParams((inspectionFlags & 0x10) ? 1 : 0, (inspectionFlags & 0x20) ? 1 : 0,
                               (inspectionFlags & 3) ? 1 : 0);
    createInspectionTexts(label, rate, record);
  }
  const OdUInt16 textMove = OdUInt16(record->dimtmove());
  // Reads engine.arcPoint at the moment of the call, gives it the elevation of the text and turns
  // it back to world. It must be called again whenever the engine moves the point.
  auto storeArcPoint = [&]() {
    arcPoint = OdGePoint3d(engine.arcPoint.x, engine.arcPoint.y, textPosition.z);
    arcPoint.transformBy(toWorld);
  };

  // 3. A text moved with DIMTMOVE 0 takes the arc with it.
  if (userTextPosition && textMove == 0) {
    // This comes before layoutArc, so that the arc is laid out from the point already fitted to
    // the text.
    engine.textPosition = OdGePoint3d(textPosition.x, textPosition.y, 0.0);
    engine.userTextPosition = 1;
    engine.fitArcToText();
    storeArcPoint();
  }

  // 4-6. The arc, the arrowheads (DIMTSZ plays no part) and the text settings.
  engine.arcSymbolKind = arcSymbolKind;
  engine.layoutArc();
  engine.computeArcAngles();
  const double arrow = scaledDimasz(record);
  // An arrow block that isTickArrowBlock recognises passes size zero for its end, while the third
  // argument of setArrowParams still carries the full arrow size.
  const double size1 = isTickArrowBlock(record->arrowBlockId(0)) ? 0.0 : arrow;
  const double size2 = isTickArrowBlock(record->arrowBlockId(1)) ? 0.0 : arrow;
  engine.setArrowParams(size1, size2, arrow, arrow1Flipped, arrow2Flipped);
  engine.dimTih = record->dimtih() ? 1 : 0;
  engine.dimToh = record->dimtoh() ? 1 : 0;
  engine.dimTvp = record->dimtvp();

  // 7. Text placement.
  const double extension = scaledDimexe(record);
  const bool rotated = std::fabs(textRotation) > 1e-10;
  // The direction of a user-rotated text: the horizontal axis of the dimension turned by
  // textRotation, so the angle counts from horizontalRotation and not from the plane's own x axis.
  OdGeVector3d turnedX = engine.horizontalX;
  turnedX.rotateBy(textRotation, kZAxis);
  // Three cases follow: a text placed by the user, a text at its default place, and no text. The
  // first two measure the text before asking the engine to place it.
  if (userTextPosition) {
    engine.textPosition = OdGePoint3d(textPosition.x, textPosition.y, 0.0);
    engine.userTextPosition = 1;
    if (rotated && !text.isNull()) {
      // The direction is set first and the angle read back from the text, so the engine works with
      // the same angle that the text will show.
      text->setDirection(turnedX);
      engine.textRotation = text->rotation();
      engine.textRotated = 1;
    } else {
      engine.textRotated = 0;
    }
    if (!text.isNull())
      engine.measureText(text.get(), 0);
    if (inspection)
      engine.measureInspectionTexts(label.get(), rate.get(), 1);
    engine.placeMovedText(textMove, arrow, extension);
    if (!text.isNull()) {
      text->setDirection(rotated ? turnedX : engine.textDirection);
      text->setLocation(engine.textPosition);
    }
    engine.flipArrowsIfChordCrossesText();
  } else if (!text.isNull()) {
    engine.textPosition = engine.defaultTextPosition;
    const OdGeVector3d radial = engine.textRadialDirection;
    // The text is first laid along the tangent, a quarter turn from the radial direction: (1, 0)
    // gives (0, 1). It is measured in that position, and a user rotation replaces the direction
    // just afterwards.
    text->setDirection(unit(OdGeVector3d(-radial.y, radial.x, 0.0)));
    text->setLocation(engine.defaultTextPosition);
    engine.textRotation = text->rotation();
    engine.measureText(text.get(), 0);
    if (inspection)
      engine.measureInspectionTexts(label.get(), rate.get(), 1);
    if (rotated) {
      text->setDirection(turnedX);
      engine.textRotation = text->rotation();
      engine.textRotated = 1;
    }
    engine.fitTextAndArrows(record->dimatfit(), record->dimtix());
    engine.placeDefaultText(textMove, extension);
    // A user rotation wins over the direction held by the engine after placement, and the
    // inspection texts later take the same direction.
    if (rotated)
      engine.textDirection = turnedX;
    text->setDirection(engine.textDirection);
    text->setLocation(engine.textPosition);
    // The default place goes into the snapshot, from which setDimParams writes it to the
    // dimension. The z value stays, since it holds the elevation.
    textPosition.x = engine.textPosition.x;
    textPosition.y = engine.textPosition.y;
  } else {
    // Without a text just the arrows are tested for fit. Setting textInside keeps the later steps
    // from treating the dimension as one whose text was pushed outside.
    engine.testFit(0, 1, 0);
    engine.textInside = 1;
    engine.arrowsInside = engine.arrowsFit;
    engine.textOnLine = 0;
  }

  auto addLine = [&](const OdGePoint3d& from, const OdGePoint3d& to) {
    appendEntity(entities, createDimLine(from, to, record, dimLineLinetype).get());
  };
  // Centre and radius are read from the engine at each call, so these arcs follow its current
  // state. Angles go through reduced because an arc that crosses the zero direction may end beyond
  // a full turn.
  auto addArc = [&](double from, double to) {
    OdDbArcPtr arc = OdDbArc::createObject();
    arc->setCenter(engine.arcCenter);
    arc->setRadius(engine.radius);
    arc->setStartAngle(reduced(from));
    arc->setEndAngle(reduced(to));
    arc->setColor(record->dimclrd());
    arc->setLineWeight(OdDb::LineWeight(record->dimlwd()));
    if (!dimLineLinetype.isNull())
      arc->setLinetypeId(dimLineLinetype);
    arc->setLinetypeScale(linetypeScale);
    arc->setTransparency(OdCmPackedTransparency(transparency));
    appendEntity(entities, arc.get());
  };

  // 8-9. Leader, line extension, the gap in the arc.
  if (engine.leaderPresent) {
    addLine(engine.leaderEnd, engine.leaderBend);
    addLine(engine.leaderBend, engine.defaultTextPosition);
  }
  if (engine.lineExtPresent)
    addLine(engine.lineExtStart, engine.lineExtEnd);
  if (!text.isNull()) {
    // The text is measured again in its final place and direction before gapArcAroundText runs.
    engine.measureText(text.get(), 1);
    engine.textRotation = text->rotation();
  } else {
    engine.textOnLine = 0;
  }
  engine.gapArcAroundText(1);

  // 10. Extension lines: parallel below a quarter turn, radial otherwise.
  OdGeVector3d d1 = engine.auxDir1;
  OdGeVector3d d2 = engine.auxDir2;
  // createExtensionLine uses these directions just where a definition point coincides with the end
  // of its extension line; elsewhere the two points give the direction. A sweep of 1.2 takes the
  // shared direction, one of 2.0 keeps the two separate ones.
  if (engine.sweepAngle < kPi / 2.0)
    d1 = d2 = unit(engine.defaultTextPosition - engine.arcCenter);
  createExtensionLine1(engine.defPoint1, engine.xLine1End, entities, record, 0.0, d1);
  createExtensionLine2(engine.defPoint2, engine.xLine2End, entities, record, 0.0, d2);

  // 11-14. What is drawn on the arc.
  const bool sd1 = record->dimsd1();
  const bool sd2 = record->dimsd2();
  bool skipArc = sd1 && sd2 && !engine.textInside;
  engine.resolveArrowSides();
  engine.computeArrowDirections();
  engine.computeOutsideArcs(arrow, record->dimsoxd());
  if (engine.drawOutsideArc1)
    addArc(engine.outsideArc1.startAng(), engine.outsideArc1.endAng());
  if (engine.drawOutsideArc2)
    addArc(engine.outsideArc2.startAng(), engine.outsideArc2.endAng());
  // With the arrows outside, DIMTOFL keeps the arc between the extension lines as one piece;
  // without it the arc is left out.
  if (!engine.arrowsInside) {
    if (record->dimtofl())
      engine.lineSegmentCount = 1;
    else
      skipArc = true;
  }
  // A text moved with a leader or a line extension leaves the arc free, so it is drawn whole even
  // if a test above dropped it.
  if (textMove == 1 && (engine.lineExtPresent || engine.leaderPresent)) {
    skipArc = false;
    engine.lineSegmentCount = 1;
  }
  engine.trimArcForArrows();

  // 15. The dimension arc.
  if (!skipArc) {
    const OdInt16 count = engine.lineSegmentCount;
    // One suppressed side leaves the other half. A split arc stops at the near side of the text,
    // an unsplit one runs on to its far side. With both sides suppressed neither test matches and
    // nothing is drawn.
    if ((sd1 || sd2) && engine.textInside) {
      engine.computeHalfLineLimits();
      if (sd2 && !sd1)
        addArc(engine.trimmedStartAngle,
               count == 2 ? engine.beforeTextAngle : engine.afterTextAngle);
      else if (sd1 && !sd2)
        addArc(count == 2 ? engine.afterTextAngle : engine.beforeTextAngle, engine.trimmedEndAngle);
    } else if (count == 1) {
      if (engine.arrowsInside)
        addArc(engine.trimmedStartAngle, engine.trimmedEndAngle);
      else
        addArc(engine.startAngle, engine.endAngle);
    } else {
      addArc(engine.trimmedStartAngle, engine.gapStartAngle);
      addArc(engine.gapEndAngle, engine.trimmedEndAngle);
    }
    if (!engine.textInside && count == 1) {
      // The whole arc was drawn, so both arrowheads are wanted too: createArrowhead1 and
      // createArrowhead2 skip theirs while these flags are set. The caller's record stays changed.
      record->setDimsd1(false);
      record->setDimsd2(false);
    }
  }

  // 16. Arrowheads.
  if (engine.arrowsInside || !record->dimsoxd()) {
    createArrowhead1(engine.arrow1Point, engine.arrow1Dir, entities, record);
    createArrowhead2(engine.arrow2Point, engine.arrow2Dir, entities, record);
  }

  // 17. Texts and frames; a filled background reaches over the symbol.
  const bool symbol = arcSymbolKind == 0 || arcSymbolKind == 1;
  if (inspection && !text.isNull()) {
    // The frame comes first because it recomputes the positions of text, label and rate from their
    // widths; the lines below copy those results.
    createInspectionFrame(record, engine, entities);
    text->setLocation(engine.textPosition);
    text->setDirection(engine.textDirection);
    appendEntity(entities, text.get());
    if (!label.isNull()) {
      label->setLocation(engine.labelPosition);
      label->setDirection(engine.textDirection);
      appendEntity(entities, label.get());
    }
    if (!rate.isNull()) {
      rate->setLocation(engine.ratePosition);
      rate->setDirection(engine.textDirection);
      appendEntity(entities, rate.get());
    }
  } else if (!text.isNull()) {
    if (textFill != 0 && symbol) {
      const bool metric = database && database->getMEASUREMENT() == 1;
      // This replaces the factor set by initDimensionMText with its negative, doubled for kind 1:
      // 1.25 becomes -2.5 or -1.25.
      if (arcSymbolKind == 1)
        text->setBackgroundScaleFactor(metric ? -2.2 : -2.5);
      else
        text->setBackgroundScaleFactor(metric ? -1.1 : -1.25);
    }
    appendEntity(entities, text.get());
    createTextFrame(record, text.get(), entities);
  }

  // 18. The arc-length symbol.
  if (symbol && !text.isNull()) {
    engine.alignArcSymbol(text.get());
    const OdGeCircArc2d& s = engine.symbolArc;
    OdDbArcPtr arc = OdDbArc::createObject();
    arc->setCenter(OdGePoint3d(s.center().x, s.center().y, 0.0));
    arc->setRadius(s.radius());
    arc->setStartAngle(reduced(s.startAng()));
    arc->setEndAngle(reduced(s.endAng()));
    arc->setLineWeight(OdDb::LineWeight(record->dimlwd()));
    arc->setColor(text->color());
    arc->setTransparency(OdCmPackedTransparency(transparency));
    appendEntity(entities, arc.get());
  }

  // 19. The leader from the text of a large arc to the measured arc.
  if (leaderShown && engine.sweepAngle > kPi / 2.0 && engine.secondaryRadius < engine.radius &&
      !text.isNull()) {
    engine.computeFrameBox(0);
    const OdGePoint3d low = engine.frameBox.minPoint();
    const OdGePoint3d high = engine.frameBox.maxPoint();
    const OdGePoint3d centre(engine.textPosition.x, engine.textPosition.y, 0.0);
    const double turn = text->rotation();
    const OdGePoint3d corners[4] = {OdGePoint3d(low.x, low.y, 0.0), OdGePoint3d(high.x, low.y, 0.0),
                                    OdGePoint3d(high.x, high.y, 0.0),
                                    OdGePoint3d(low.x, high.y, 0.0)};
    OdGePoint3d nearest;
    double best = 0.0;
    // The frame box is upright, so each corner is turned about the text position before its
    // distance to the arc centre is compared. The first corner seeds the search.
    for (int i = 0; i < 4; ++i) {
      OdGePoint3d corner = corners[i];
      corner.rotateBy(turn, kZAxis, centre);
      const double distance = corner.distanceTo(engine.arcCenter);
      if (i == 0 || distance < best) {
        best = distance;
        nearest = corner;
      }
    }
    const OdGeVector3d u = unit(engine.arcCenter - centre);
    const double g = scaledDimgap(record);
    const double length = engine.radius - engine.secondaryRadius;
    OdGePoint3d start = nearest;
    OdGePoint3d end;
    if (engine.lineSegmentCount == 1 && engine.textInside) {
      // A negative gap means a framed text. Since g is negative, subtracting u * g moves the start
      // towards the arc centre: -0.09 moves it by 0.09, clear of the frame.
      if (g < -1e-10)
        start -= u * g;
      end = start + u * length;
    } else {
      // Here the length counts from the middle of the text. With radii 10 and 8, a text centred on
      // the outer arc gives an end on the inner one.
      end = centre + u * length;
    }
    addLine(start, end);
    // The arrow direction runs from the tip back along the leader, as createArrowhead expects.
    createArrowhead1(end, unit(start - end), entities, record);
  }

  // 20-22. The arc point, the attachment and the definition points.
  engine.placeArcPointAwayFromText();
  // Saved once more after the last move of the arc point, since this is the value setDimParams
  // writes.
  storeArcPoint();
  // The layout treats the text as centred on its position, so the user's attachment is applied
  // last. The list holds the same text object and sees the change.
  if (!text.isNull() && attachment >= 1 && attachment <= 9)
    text->setAttachmentMovingLocation(OdDbMText::AttachmentPoint(attachment));
  OdDbObjectId defpoints;
  defpointsLayerId(defpoints);
  for (const OdGePoint3d& point :
       {engine.center, engine.defPoint1, engine.defPoint2, engine.arcPoint}) {
    OdDbPointPtr mark = OdDbPoint::createObject();
    mark->setPosition(point);
    // Colour index 0 is ByBlock, so the points take the colour of the block reference.
    mark->setColorIndex(0);
    if (!defpoints.isNull())
      mark->setLayerId(defpoints, true, false);
    mark->setTransparency(OdCmPackedTransparency(transparency));
    appendEntity(entities, mark.get());
  }
}
