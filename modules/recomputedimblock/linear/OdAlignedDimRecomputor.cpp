/*
 * Rebuilds the block of aligned and rotated linear dimensions: it copies the dimension's points,
 * moves the line point onto the second extension line, measures, and lays out lines, arrowheads
 * and texts. Snapshot points are in world coordinates, while layout runs in the dimension's plane
 * through an engine that lives for one build. buildDimension writes the resulting text position,
 * line point and jog position back into the snapshot, so setDimParams must come after it. The two
 * classes differ here in their casts, in the direction they measure along and in how the line
 * point is moved.
 */
#include "modules/recomputedimblock/linear/OdAlignedDimRecomputor.h"

#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/text/OdDbMText.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "modules/recomputedimblock/linear/OdAlignedRecomputorEngine.h"
#include "runtime/objects/OdError.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
const OdGeVector3d kXAxis(1, 0, 0);
const OdGeVector3d kYAxis(0, 1, 0);
const OdGeVector3d kZAxis(0, 0, 1);

// Crosses two endless lines by their X and Y only; the crossing keeps the z it came in with. The
// determinant is compared with the product of the direction lengths, so the test for parallel
// lines depends on the angle and not on the size of the drawing. From (0,0) along Y and (5,3)
// along X, det is -1, t is 3 and the crossing is (0,3). Callers may pass the same point as p1 and
// crossing, since t is computed before the crossing is written.
bool crossLines(const OdGePoint3d& p0, const OdGeVector3d& d0, const OdGePoint3d& p1,
                const OdGeVector3d& d1, OdGePoint3d& crossing) {
  const double det = d0.x * d1.y - d0.y * d1.x;
  const double scale = std::sqrt((d0.x * d0.x + d0.y * d0.y) * (d1.x * d1.x + d1.y * d1.y));
  if (scale <= 1e-300 || std::fabs(det) <= 1e-12 * scale)
    return false;
  const double t = ((p1.x - p0.x) * d1.y - (p1.y - p0.y) * d1.x) / det;
  crossing = OdGePoint3d(p0.x + d0.x * t, p0.y + d0.y * t, crossing.z);
  return true;
}

OdGePoint3d inPlane(const OdGePoint3d& world, const OdGeMatrix3d& toPlane) {
  // transformBy changes the point it is called on, so a copy is transformed and the snapshot stays
  // in world coordinates.
  OdGePoint3d p = world;
  return p.transformBy(toPlane);
}

} // namespace

// --- Snapshot ------------------------------------------------------------------------------------

void OdAlignedDimRecomputor::takeLinearParams(const OdGePoint3d& first, const OdGePoint3d& second,
                                              const OdGePoint3d& lineLocation, double oblique,
                                              double obliqueLimit, const OdDbDimension* dimension) {
  xLine1Point = first;
  xLine2Point = second;
  dimLinePoint = lineLocation;
  // An angle larger than the limit counts as no oblique angle. Aligned dimensions pass 1e17 and
  // rotated ones 1e10.
  obliqueAngle = std::fabs(oblique) > obliqueLimit ? 0.0 : oblique;
  jogEnabled = dimension->hasJog() ? 1 : 0;
  jogLocation = dimension->jogPosition();
  jogHeightFactor = dimension->jogHeightFactor();
}

void OdAlignedDimRecomputor::getDimParams(const OdDbDimension* dimension,
                                          OdDbDimensionObjectContextData* context) {
  // The cast comes first, so a dimension of another class throws before the snapshot is touched.
  const OdDbAlignedDimensionPtr aligned = OdDbAlignedDimension::cast(dimension);
  if (aligned.isNull())
    throw OdError(eNotThatKindOfClass);
  OdDimRecomputor::getDimParams(dimension, context);
  takeLinearParams(aligned->firstExtensionOrigin(), aligned->secondExtensionOrigin(),
                   aligned->dimensionLineLocation(), aligned->obliqueAngle(), 1e17, dimension);
}

void OdRotatedDimRecomputor::getDimParams(const OdDbDimension* dimension,
                                          OdDbDimensionObjectContextData* context) {
  const OdDbRotatedDimensionPtr rotated = OdDbRotatedDimension::cast(dimension);
  if (rotated.isNull())
    throw OdError(eNotThatKindOfClass);
  OdDimRecomputor::getDimParams(dimension, context);
  takeLinearParams(rotated->firstExtensionOrigin(), rotated->secondExtensionOrigin(),
                   rotated->dimensionLineLocation(), rotated->obliqueAngle(), 1e10, dimension);
  rotation = rotated->rotationAngle();
}

void OdAlignedDimRecomputor::setDimParams(OdDbDimension* dimension,
                                          OdDbDimensionObjectContextData* context) {
  const OdDbAlignedDimensionPtr aligned = OdDbAlignedDimension::cast(dimension);
  if (aligned.isNull())
    throw OdError(eNotThatKindOfClass);
  OdDimRecomputor::setDimParams(dimension, context);
  aligned->setDimensionLineLocation(dimLinePoint);
  // Without a jog the dimension keeps the jog position it had.
  if (jogEnabled)
    dimension->setJogPosition(jogLocation);
}

void OdRotatedDimRecomputor::setDimParams(OdDbDimension* dimension,
                                          OdDbDimensionObjectContextData* context) {
  const OdDbRotatedDimensionPtr rotated = OdDbRotatedDimension::cast(dimension);
  if (rotated.isNull())
    throw OdError(eNotThatKindOfClass);
  OdDimRecomputor::setDimParams(dimension, context);
  rotated->setDimensionLineLocation(dimLinePoint);
  if (jogEnabled)
    dimension->setJogPosition(jogLocation);
}

// --- Measurement ---------------------------------------------------------------------------------

void OdAlignedDimRecomputor::preprocessDimPoints(OdDbDimStyleTableRecord* record) {
  // With a user-placed text and DIMTMOVE 0 the text placement determines the line, so the point is
  // left alone. Coinciding origins give no direction to work with.
  if ((userTextPosition && record->dimtmove() == 0) || xLine1Point.isEqualTo(xLine2Point))
    return;
  const OdGeMatrix3d toPlane = OdGeMatrix3d::worldToPlane(normal);
  const OdGePoint3d p1 = inPlane(xLine1Point, toPlane);
  const OdGePoint3d p2 = inPlane(xLine2Point, toPlane);
  OdGePoint3d line = inPlane(dimLinePoint, toPlane);
  OdGeVector3d d = p1 - p2;
  d.z = 0.0;
  // Slides the line point parallel to the measured direction until it meets the extension line of
  // the second origin. For origins (10,0) and (0,0) and a line point (4,5), d is (10,0), e is
  // (0,10) and the point becomes (0,5).
  OdGeVector3d e = kZAxis.crossProduct(d);
  if (e.length() <= 1e-10)
    return;
  if (std::fabs(obliqueAngle) > 1e-10)
    e.rotateBy(obliqueAngle - kPi / 2.0, kZAxis);
  if (!crossLines(p2, e, line, d, line))
    return;
  dimLinePoint = line.transformBy(OdGeMatrix3d::planeToWorld(normal));
}

void OdRotatedDimRecomputor::preprocessDimPoints(OdDbDimStyleTableRecord*) {
  const OdGeMatrix3d toPlane = OdGeMatrix3d::worldToPlane(normal);
  const OdGePoint3d p2 = inPlane(xLine2Point, toPlane);
  OdGePoint3d line = inPlane(dimLinePoint, toPlane);
  OdGeVector3d e = kYAxis;
  // Y starts at 90 degrees, so with an oblique angle e ends at rotation + obliqueAngle. The
  // direction comes from the angles and not from the origins, so coinciding origins need no test
  // here.
  e.rotateBy(std::fabs(obliqueAngle) > 1e-10 ? rotation - (kPi / 2.0 - obliqueAngle) : rotation,
             kZAxis);
  OdGeVector3d f = kXAxis;
  f.rotateBy(rotation, kZAxis);
  if (!crossLines(p2, e, line, f, line))
    return;
  dimLinePoint = line.transformBy(OdGeMatrix3d::planeToWorld(normal));
}

void OdAlignedDimRecomputor::calculateMeasurement(OdDbDimStyleTableRecord*) {
  const OdGeMatrix3d toPlane = OdGeMatrix3d::worldToPlane(normal);
  const OdGePoint3d p1 = inPlane(xLine1Point, toPlane);
  const OdGePoint3d p2 = inPlane(xLine2Point, toPlane);
  // Only X and Y in the plane count, so a height difference along the normal does not change the
  // value. Points 3 and 4 apart with a linear scale of 2 measure 10.
  measurement = std::hypot(p1.x - p2.x, p1.y - p2.y) * linearScale;
}

void OdRotatedDimRecomputor::calculateMeasurement(OdDbDimStyleTableRecord*) {
  const OdGeMatrix3d toPlane = OdGeMatrix3d::worldToPlane(normal);
  const OdGeVector3d d = inPlane(xLine1Point, toPlane) - inPlane(xLine2Point, toPlane);
  // Projects the distance onto the rotated direction; fabs makes the order of the origins
  // irrelevant. Points 3 and 4 apart measure 3 at rotation 0 and 4 at a quarter turn, before
  // scaling.
  measurement = std::fabs(d.x * std::cos(rotation) + d.y * std::sin(rotation)) * linearScale;
}

// Unlike the base, this keeps "\X" in the text, because buildDimension splits the text there.
void OdAlignedDimRecomputor::formatMeasurementText(OdString& out, OdDbDimStyleTableRecord* record) {
  composeMeasurementText(out, record);
}

// --- Layout --------------------------------------------------------------------------------------

void OdAlignedDimRecomputor::buildDimension(OdDbEntityPtrList& entities,
                                            OdDbDimStyleTableRecord* record) {
  // 1. The engine in the plane.
  OdAlignedRecomputorEngine engine;
  // The points go in as world points and must be set before transformToPlane, which converts the
  // engine's copies in place.
  engine.dimLinePoint = dimLinePoint;
  engine.defPoint1 = xLine1Point;
  engine.defPoint2 = xLine2Point;
  const OdGeMatrix3d toPlane = OdGeMatrix3d::worldToPlane(normal);
  const OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(normal);
  engine.transformToPlane(toPlane);
  horizontalAxes(engine.horizontalX, engine.horizontalY);
  const OdUInt16 just = OdUInt16(record->dimjust());
  const OdUInt16 tad = OdUInt16(record->dimtad());
  const OdUInt16 textMove = OdUInt16(record->dimtmove());
  const bool hasRotation = std::fabs(textRotation) > 1e-10;

  // 2. The text, split at "\X" when it stands at its automatic place.
  OdSmartPtr<OdDbMText> text;
  OdSmartPtr<OdDbMText> lower;
  createDimensionText(text, record);
  if (!text.isNull()) {
    OdString contents = text->contents();
    const int split = contents.findSubstring(u"\\X");
    if (split >= 0) {
      // A text that was moved or turned by the user stays one object, and the separator becomes
      // the paragraph break "\P".
      if (userTextPosition || hasRotation) {
        contents.setCharAt(split + 1, u'P');
        text->setContents(contents);
      } else {
        // For "12.5\X[320]" split is 4, so the upper text is "12.5" and the rest from index 6 is
        // "[320]". If only spaces follow, no lower text is made and textSplit stays 0.
        OdString rest = contents.midPart(split + 2);
        rest.trimLeadingSpaces();
        text->setContents(contents.leftPart(split));
        if (!rest.isEmpty()) {
          lower = OdDbMText::createObject();
          initDimensionMText(lower.get(), record);
          lower->setLocation(text->location());
          lower->setContents(rest);
          engine.textSplit = 1;
        }
      }
    }
  }

  // 3. Gap and inspection.
  double gap = scaledDimgap(record);
  // A negative gap would mark the whole text as boxed. Split texts get their frame in step 20,
  // where the signed gap is read again.
  if (engine.textSplit)
    gap = std::fabs(gap);
  engine.setTextParams(just, tad, gap);
  if (inspection)
    engine.setInspectionParams((inspectionFlags & 0x10) ? 1 : 0, (inspectionFlags & 0x20) ? 1 : 0,
                               (inspectionFlags & 3) ? 1 : 0);

  // 4. Arrowheads and ticks.
  const double arrow = scaledDimasz(record);
  const double tick = scaledDimtsz(record);
  const bool ticks = std::fabs(tick) > 1e-10;
  double arrow1 = arrow;
  double arrow2 = arrow;
  double fitArrow = arrow;
  if (ticks) {
    // Ticks take no length along the line, but the fit still reserves room for them: a tick of 0.5
    // counts as 1.
    arrow1 = arrow2 = 0.0;
    fitArrow = 2.0 * tick;
  } else {
    // Tick-like blocks also get length 0 here, while fitArrow keeps the full arrow size.
    if (isTickArrowBlock(record->arrowBlockId(0)))
      arrow1 = 0.0;
    if (isTickArrowBlock(record->arrowBlockId(1)))
      arrow2 = 0.0;
  }
  const double tickHalf = tick / std::cos(kPi / 4.0);
  engine.setArrowParams(arrow1, arrow2, fitArrow, arrow1Flipped, arrow2Flipped);

  // 5. Geometry.
  bool sd1 = record->dimsd1();
  bool sd2 = record->dimsd2();
  engine.oneHalfSuppressed = sd1 != sd2 ? 1 : 0;
  engine.setupGeometry(obliqueAngle, dimensionType() == 0, rotationAngle());
  engine.dimTih = record->dimtih() ? 1 : 0;
  engine.dimToh = record->dimtoh() ? 1 : 0;
  engine.dimTvp = record->dimtvp();

  // 6. Inspection texts.
  OdSmartPtr<OdDbMText> label;
  OdSmartPtr<OdDbMText> rate;
  createInspectionTexts(label, rate, record);

  // 7. Text placement.
  const double textZ = textPosition.z;
  const double extension = scaledDimexe(record);
  bool lineExtCleared = false;
  OdGeVector3d rotatedX = engine.horizontalX;
  rotatedX.rotateBy(textRotation, kZAxis);
  if (!text.isNull() && userTextPosition) {
    engine.userTextPosition = 1;
    engine.textPosition = OdGePoint3d(textPosition.x, textPosition.y, 0.0);
    if (hasRotation) {
      engine.textDirection = rotatedX;
      engine.textRotation = textRotation;
      engine.textRotated = 1;
    } else {
      engine.textRotated = 0;
    }
    engine.measureText(text.get(), 0);
    engine.measureInspectionTexts(label.get(), rate.get(), 0);
    engine.fitMode = record->dimatfit();
    engine.placeMovedText(textMove, fitArrow, extension);
    // Only DIMTMOVE 0 changes the stored position; with the other values the user's point stays as
    // given.
    if (textMove == 0)
      textPosition = engine.storedTextPosition;
    text->setDirection(hasRotation ? rotatedX : engine.textDirection);
    text->setLocation(engine.textPosition);
  } else if (!text.isNull()) {
    // The text is put at the middle of the line before measuring, so its box starts from the
    // automatic place. Fit and placement below depend on that box.
    text->setLocation(engine.dimLineMidpoint);
    engine.textPosition = engine.dimLineMidpoint;
    engine.textRotation = text->rotation();
    engine.measureText(text.get(), 0);
    if (engine.textSplit) {
      engine.upperPartHeight = OdRecomputorEngine::boxHeight(engine.textBox);
      OdGeExtents3d lowerBox;
      lower->setDirection(kXAxis);
      lower->setLocation(engine.dimLineMidpoint);
      if (lower->getGeomExtents(lowerBox) == eOk && lowerBox.isValidExtents()) {
        engine.lowerPartHeight = OdRecomputorEngine::boxHeight(lowerBox);
        // The wider part counts for the fit: parts 40 and 55 wide give 55. If the lower part has
        // no valid extents, its height stays 0 and the upper width is used.
        engine.splitTextWidth = std::max(OdRecomputorEngine::boxWidth(engine.textBox),
                                         OdRecomputorEngine::boxWidth(lowerBox));
      } else {
        engine.splitTextWidth = OdRecomputorEngine::boxWidth(engine.textBox);
      }
    }
    if (inspection)
      engine.measureInspectionTexts(label.get(), rate.get(), 0);
    if (hasRotation) {
      text->setDirection(rotatedX);
      engine.textRotation = text->rotation();
      engine.textRotated = 1;
    }
    engine.fitTextAndArrows(record->dimatfit(), record->dimtix());
    // The fit has run with DIMTAD 0; the placement then treats the split text as standing above
    // the line. Step 20 restores the real value.
    if (engine.textSplit && tad == 0)
      engine.setTextParams(just, 1, gap);
    // This has to be taken after the fit, which settles textInside, and applied after the
    // placement, so that the flag ends up cleared.
    lineExtCleared = sd2 && just == 0 && !engine.textInside;
    engine.placeTextAuto(textMove, extension);
    if (lineExtCleared)
      engine.lineExtPresent = 0;
    text->setDirection(hasRotation ? rotatedX : engine.textDirection);
    text->setLocation(engine.textPosition);
    textPosition = engine.storedTextPosition;
  } else {
    // Without a text only the arrows have to fit. textInside is set to 1 so that the later
    // branches for an outside text do not run, and no gap is cut.
    engine.computeFit(false, true, false);
    engine.textInside = 1;
    engine.arrowsInside = engine.arrowsFit;
    engine.textOnLine = 0;
  }
  textPosition.z = textZ;

  // 8. The dimension-line point written back.
  OdGePoint3d linePoint = engine.arrow2Point;
  linePoint.z = textZ;
  dimLinePoint = linePoint.transformBy(toWorld);

  const OdDbObjectId lineType = dimLineLinetype;
  // Leaders, jogs, ticks and the frame of a split text are also drawn through this, so they share
  // the dimension line's colour, weight and linetype.
  auto addLine = [&](const OdGePoint3d& from, const OdGePoint3d& to) {
    appendEntity(entities, createDimLine(from, to, record, lineType).get());
  };

  // 9. Leader.
  if (engine.leaderPresent) {
    addLine(engine.leaderEnd, engine.leaderBend);
    addLine(engine.leaderBend, engine.leaderStart);
  }

  // 10. Extension lines.
  if (!record->dimse1()) {
    createExtensionLine(engine.defPoint1, engine.xLine1End, entities, record, 0.0, engine.extDir,
                        obliqueAngle);
    // This relies on the extension line being the last entity in the list, so nothing may be
    // appended between the two calls.
    entities.last()->setLinetypeId(extLine1Linetype);
  }
  if (!record->dimse2()) {
    createExtensionLine(engine.defPoint2, engine.xLine2End, entities, record, 0.0, engine.extDir,
                        obliqueAngle);
    entities.last()->setLinetypeId(extLine2Linetype);
  }

  // 11. The gap in the line.
  if (!text.isNull()) {
    // This uses the record's DIMTAD, because the engine's copy was switched to 1 for the split
    // placement.
    if (engine.textSplit)
      engine.textOnLine = tad == 0 && engine.textInside ? 1 : 0;
    // The text has moved since it was first measured, so the cached box must be replaced before
    // the gap is computed. The box is taken along X, hence the separate rotation.
    engine.measureText(text.get(), 1);
    engine.textRotation = text->rotation();
  } else {
    engine.textOnLine = 0;
  }
  engine.computeLineGap();

  // 12. Whether the line between the extension lines is drawn.
  const bool tofl = record->dimtofl();
  // The inner line is dropped when both halves are suppressed with the text outside and DIMJUST
  // below 3, or when the arrows are outside and DIMTOFL is off or the first half is suppressed.
  // DIMTMOVE 1 with a leader or a moved text overrides both and asks for one whole piece.
  bool suppressed = false;
  if (sd1 && sd2 && !engine.textInside && just < 3)
    suppressed = true;
  else if (!engine.arrowsInside && (!tofl || sd1))
    suppressed = true;
  if (textMove == 1 && (engine.leaderPresent || engine.textMovedAway)) {
    suppressed = false;
    engine.lineSegmentCount = 1;
  }
  if (suppressed)
    engine.lineSegmentCount = 0;

  // 13. Line extension.
  if (engine.lineExtPresent && !sd1 && !lineExtCleared)
    addLine(engine.lineExtStart, engine.lineExtEnd);

  // 14. Ends and outside pieces.
  if (engine.leaderPresent && textMove == 1)
    suppressed = false;
  engine.computeArrowDirections();
  engine.computeLineEnds();
  engine.computeOutsideLines(record->dimsoxd(), scaledDimdle(record));

  // 15. Dimension-line pieces.
  OdGePoint3dArray jogPoints;
  // The jog is built from a copy in the plane; jogLocation stays in world coordinates and changes
  // only if the jog succeeds.
  OdGePoint3d jogPoint = jogLocation;
  jogPoint.transformBy(toPlane);
  jogPoint.z = 0.0;
  bool jogBuilt = false;
  if (!suppressed) {
    const OdInt16 ls = engine.lineSegmentCount;
    if ((sd1 || sd2) && engine.textInside) {
      // Only the half that is not suppressed is drawn: with the first suppressed, that is
      // line2Start to line2End for two segments, or on to line1End for one. With both suppressed,
      // neither half is added.
      engine.computeSuppressedHalfGap();
      if (jogEnabled)
        jogBuilt = engine.buildJog(jogPoint, jogHeightFactor, jogPoints, lower.get(), sd1, sd2);
      if (sd1 && !sd2)
        addLine(engine.line2Start, ls == 2 ? engine.line2End : engine.line1End);
      else if (sd2 && !sd1)
        addLine(engine.line1Start, ls == 2 ? engine.line1End : engine.line2End);
      if (jogBuilt && engine.jogLinePresent)
        addLine(engine.jogLineEnd, engine.jogLineStart);
    } else if (userTextPosition && !engine.textInside && (sd1 || sd2)) {
      // A short piece of two fit lengths, used where the half next to the user's outside text is
      // not to be drawn in full. A fit length of 0.18 gives 0.36.
      const OdGeVector3d stub = engine.dimDir * (2.0 * fitArrow);
      if (textMove == 1) {
        addLine(engine.arrow1Point, engine.arrow2Point);
      } else if (textMove == 2) {
        if (sd1)
          addLine(engine.arrow2Point, engine.arrow2Point - stub);
        else
          addLine(engine.arrow1Point, engine.arrow1Point + stub);
      } else if (textMove == 0) {
        // The arrow nearer to the text decides. If the half on that side is suppressed, the line
        // is drawn from arrow to arrow; if it is the other half, only the stub at the nearer arrow
        // is drawn.
        const OdGePoint3d& t = engine.textPosition;
        if (t.distanceTo(engine.arrow1Point) < t.distanceTo(engine.arrow2Point)) {
          if (sd2)
            addLine(engine.arrow1Point, engine.arrow1Point + stub);
          else
            addLine(engine.arrow1Point, engine.arrow2Point);
        } else if (sd1) {
          addLine(engine.arrow2Point, engine.arrow2Point - stub);
        } else {
          addLine(engine.arrow1Point, engine.arrow2Point);
        }
      }
      // Zero marks the pieces as done. The arrowhead of a suppressed half is then left out below,
      // unless DIMTOFL with outside arrows sets the count back to 1.
      engine.lineSegmentCount = 0;
    } else if (jogEnabled && (jogBuilt = engine.buildJog(jogPoint, jogHeightFactor, jogPoints,
                                                         lower.get(), true, true))) {
      // The count is read again after buildJog instead of reusing ls. If no jog could be built,
      // control falls to the plain pieces below.
      const OdInt16 count = engine.lineSegmentCount;
      if (count == 1 || count == 2) {
        addLine(engine.line1Start, engine.line1End);
        addLine(engine.line2Start, engine.line2End);
        if (count == 2 && engine.jogLinePresent)
          addLine(engine.jogLineEnd, engine.jogLineStart);
      }
    } else if (ls == 1) {
      addLine(engine.line1Start, engine.line2Start);
    } else if (ls == 2) {
      addLine(engine.line1Start, engine.line1End);
      addLine(engine.line2Start, engine.line2End);
    }
    if (jogBuilt && jogPoints.length() == 4) {
      // Four points make the three strokes of the jog.
      for (int i = 0; i < 3; ++i)
        addLine(jogPoints[i], jogPoints[i + 1]);
      // The point buildJog worked with goes back to world coordinates at the saved elevation,
      // ready for setDimParams.
      jogLocation = jogPoint;
      jogLocation.z = textZ;
      jogLocation.transformBy(toWorld);
    }
  }

  // 16. Outside pieces.
  if (engine.outside1Present && !sd1)
    addLine(engine.outside1Start, engine.outside1End);
  if (engine.outside2Present && !sd2)
    addLine(engine.outside2Start, engine.outside2End);

  // 17-19. Ticks or arrowheads.
  if (!engine.arrowsInside && tofl)
    engine.lineSegmentCount = 1;
  if (!suppressed && !engine.textInside && engine.lineSegmentCount == 1) {
    // One whole line is drawn although a half may be suppressed, so the suppression is lifted.
    // This changes the caller's record, and the local copies must follow because the arrowhead
    // tests below read them.
    record->setDimsd1(false);
    record->setDimsd2(false);
    sd1 = sd2 = false;
  }
  // DIMSOXD drops both ends only for an automatically placed text that stays inside while the
  // arrows are outside. A missing or user-placed text keeps its ends.
  const bool noEnds = !text.isNull() && !userTextPosition && engine.textInside &&
                      !engine.arrowsInside && record->dimsoxd();
  if (!noEnds) {
    auto tickLine = [&](const OdGePoint3d& tip, const OdGeVector3d& direction) {
      // The stroke crosses the tip at 45 degrees to the arrow direction. With a tick of 1 along X,
      // tickHalf is about 1.414 and the stroke runs from (1,1) to (-1,-1) around the tip.
      OdGeVector3d u = direction;
      u.rotateBy(kPi / 4.0, kZAxis);
      u.normalize();
      addLine(tip + u * tickHalf, tip - u * tickHalf);
    };
    // Ticks are drawn even at a suppressed half; an arrowhead there needs at least one line
    // segment.
    if (ticks)
      tickLine(engine.arrow1Point, engine.arrow1Dir);
    else if (!sd1 || engine.lineSegmentCount != 0)
      createArrowhead1(engine.arrow1Point, engine.arrow1Dir, entities, record);
    if (ticks)
      tickLine(engine.arrow2Point, engine.arrow2Dir);
    else if (!sd2 || engine.lineSegmentCount != 0)
      createArrowhead2(engine.arrow2Point, engine.arrow2Dir, entities, record);
  }

  // 20. Texts and frames.
  if (!text.isNull()) {
    if (inspection) {
      // The frame call receives the engine by reference, so the text, label and rate positions are
      // read from it only afterwards.
      createInspectionFrame(record, engine, entities);
      text->setLocation(engine.textPosition);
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
    } else {
      appendEntity(entities, text.get());
      if (!lower.isNull()) {
        // The gap is read again with its sign, and the real DIMTAD returns to the engine before
        // the lower text is placed.
        const double signedGap = scaledDimgap(record);
        engine.setTextParams(just, tad, signedGap);
        OdGePoint3dArray corners;
        engine.placeLowerText(lower.get(), corners);
        if (record->dimtolj() != 0) {
          OdString prefix;
          // "\A" is the MText code for vertical alignment; a DIMTOLJ of 1 puts "\A1;" in front.
          // Zero adds no code.
          prefix.format(u"\\A%i;", int(record->dimtolj()));
          lower->setContents(prefix + lower->contents());
        }
        appendEntity(entities, lower.get());
        if (signedGap < 0.0 && corners.length() == 4)
          for (int i = 0; i < 4; ++i)
            addLine(corners[i], corners[(i + 1) % 4]);
      } else {
        createTextFrame(record, text.get(), entities);
      }
    }
    // 21. The entity's attachment, the text kept in place.
    if (attachment >= 1 && attachment <= 9)
      text->setAttachmentMovingLocation(OdDbMText::AttachmentPoint(attachment));
  }

  // 22. Definition points.
  OdDbObjectId defpoints;
  defpointsLayerId(defpoints);
  // The marks use the engine's plane coordinates, like the other geometry of the block.
  for (const OdGePoint3d& point : {engine.defPoint1, engine.defPoint2, engine.dimLinePoint}) {
    OdDbPointPtr mark = OdDbPoint::createObject();
    mark->setPosition(point);
    // Colour index 0 is ByBlock, so the marks take the colour of the dimension that shows the
    // block.
    mark->setColorIndex(0);
    if (!defpoints.isNull())
      mark->setLayerId(defpoints, true, false);
    mark->setTransparency(OdCmPackedTransparency(transparency));
    appendEntity(entities, mark.get());
  }
}
