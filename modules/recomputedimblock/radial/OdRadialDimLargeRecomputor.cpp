#include "modules/recomputedimblock/radial/OdRadialDimLargeRecomputor.h"

#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/text/OdDbMText.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "modules/recomputedimblock/radial/OdRadialLargeRecomputorEngine.h"
#include "runtime/objects/OdError.h"

#include <cmath>

namespace {

// Takes off at most one full turn: 7.0 becomes about 0.717, while exactly 2pi and negative angles
// pass unchanged.
double reduced(double angle) {
  return angle > 6.283185307179586 ? angle - 2.0 * 3.141592653589793 : angle;
}

} // namespace

void OdRadialDimLargeRecomputor::getDimParams(const OdDbDimension* dimension,
                                              OdDbDimensionObjectContextData* context) {
  OdDimRecomputor::getDimParams(dimension, context);
  // The cast is the type check: a dimension of another kind yields null and ends in the exception.
  const OdDbRadialDimensionLargePtr jogged = OdDbRadialDimensionLarge::cast(dimension);
  if (jogged.isNull())
    throw OdError(eNotThatKindOfClass);
  centre = jogged->largeRadiusCentre();
  curvePoint = jogged->curvePoint();
  displayedCentre = jogged->displayedCentre();
  jogLocation = jogged->jogLocation();
  jogAngle = jogged->jogLineAngle();
  extArcOn = jogged->extensionArcEnabled() ? 1 : 0;
  extArcStartAngle = jogged->extensionArcStart();
  extArcEndAngle = jogged->extensionArcEnd();
}

void OdRadialDimLargeRecomputor::calculateMeasurement(OdDbDimStyleTableRecord*) {
  // The length runs to the true centre, not to the displayed one that the drawn line starts from.
  // With the centre at (0, 0, 0), the curve point at (3, 4, 0) and a linear scale of 1, it is 5.
  measurement = curvePoint.distanceTo(centre) * linearScale;
}

void OdRadialDimLargeRecomputor::formatValueWithTolerances(
    OdString& out, bool limits, bool tolerance, double value, OdInt32 units, double minus,
    double plus, OdInt16 tolZeroSuppression, double tfac, OdInt16 tolPrecision, double rounding,
    OdChar separator, OdInt16 fractionFormat, double textHeight, OdInt16 zeroSuppression,
    OdInt16 precision, const OdString& affixes) {
  OdDimRecomputor::formatValueWithTolerances(
      out, limits, tolerance, value, units, minus, plus, tolZeroSuppression, tfac, tolPrecision,
      rounding, separator, fractionFormat, textHeight, zeroSuppression, precision, affixes);
  // The test reads the member dimensionText, not the `affixes` argument. A dimension text without
  // the placeholder, an empty one included, therefore gets the prefix.
  if (dimensionText.findSubstring(u"<>") < 0)
    out = OdString(u"R") + out;
}

void OdRadialDimLargeRecomputor::buildDimension(OdDbEntityPtrList& entities,
                                                OdDbDimStyleTableRecord* record) {
  // 1-3. The engine in the plane and the text settings.
  OdRadialLargeRecomputorEngine engine;
  // The four points go in as world points and transformToPlane then converts the engine's copies.
  // The members keep their world values, so the layout below has to read the engine's.
  engine.trueCentre = centre;
  engine.curvePoint = curvePoint;
  engine.displayedCentre = displayedCentre;
  engine.jogLocation = jogLocation;
  engine.transformToPlane(OdGeMatrix3d::worldToPlane(normal));
  horizontalAxes(engine.horizontalX, engine.horizontalY);
  engine.jogAngle = jogAngle;
  engine.dimTad = OdUInt16(record->dimtad());
  const double gap = scaledDimgap(record);
  // The sign of the gap only says whether the text is boxed: -0.09 gives a gap of 0.09 with a box.
  engine.textGap = std::fabs(gap);
  engine.boxedText = gap < 0.0 ? 1 : 0;

  // 4-6. The texts, measured along X.
  OdSmartPtr<OdDbMText> text;
  createDimensionText(text, record);
  engine.textPosition = OdGePoint3d(textPosition.x, textPosition.y, 0.0);
  if (!text.isNull() && !engine.textBox.isValidExtents())
    engine.measureText(text.get(), 1);
  OdSmartPtr<OdDbMText> label;
  OdSmartPtr<OdDbMText> rate;
  if (inspection) {
    engine.setInspectionParams((inspectionFlags & 0x10) ? 1 : 0, (inspectionFlags & 0x20) ? 1 : 0,
                               (inspectionFlags & 3) ? 1 : 0);
    if (!text.isNull()) {
      createInspectionTexts(label, rate, record);
      engine.measureInspectionTexts(label.get(), rate.get(), 1);
    }
  }

  // 7-8. The arrowhead and the jog.
  const double arrow = scaledDimasz(record);
  // A tick-style block takes no length off the dimension line, so the engine sees a size of zero.
  // `arrow` itself keeps the full size for the flipped tail below.
  engine.arrow1Size = isTickArrowBlock(record->arrowBlockId(0)) ? 0.0 : arrow;
  // The call has no arguments, so the points, the jog angle and the arrow size must be in the
  // engine by now.
  engine.computeJogGeometry();

  // 9. The text's place and direction.
  const OdUInt16 textMove = OdUInt16(record->dimtmove());
  const bool rotated = std::fabs(textRotation) > 1e-10;
  const bool horizontal = record->dimtih();
  if (!text.isNull()) {
    // When the text is both rotated and forced horizontal, the engine is told it is horizontal,
    // yet the text entity further down takes the rotation. These flags have to be set before
    // jogTextDirection, which reads its input from the engine.
    if (rotated || horizontal) {
      engine.textRotation = textRotation;
      if (horizontal)
        engine.textHorizontal = 1;
      else
        engine.textRotated = 1;
    }
    engine.jogTextDirection();
    if (userTextPosition)
      engine.jogTextOffset(textMove);
    else
      engine.placeDefaultJogText(textMove);
    text->setLocation(engine.textPosition);
    if (rotated)
      text->setRotation(textRotation);
    else if (horizontal)
      text->setRotation(0.0);
    else
      text->setDirection(engine.textDirection);
    // The rotation is read back from the entity because the last branch sets a direction and not
    // an angle. The gap computed next then works with the rotation the text really has.
    engine.textRotation = text->rotation();
  }

  // 10. The break at the text.
  engine.computeTextGap();

  // 11. The entities.
  auto addLine = [&](const OdGePoint3d& from, const OdGePoint3d& to) {
    OdDbLinePtr line = OdDbLine::createObject();
    line->setStartPoint(from);
    line->setEndPoint(to);
    line->setColor(record->dimclrd());
    line->setLineWeight(OdDb::LineWeight(record->dimlwd()));
    if (!dimLineLinetype.isNull())
      line->setLinetypeId(dimLineLinetype);
    line->setTransparency(OdCmPackedTransparency(transparency));
    appendEntity(entities, line.get());
  };
  // A flipped arrowhead sits outside the curve, so the line direction is reversed and a tail is
  // added behind the head. With a size of 2 the tail runs from 2 to 4 units off the curve point.
  // The back point moves to the curve point, since no head now covers the end of the line. This
  // must come after the gap computation and before the head is drawn with the reversed direction.
  if (arrow1Flipped && arrow > 0.0) {
    engine.lineDir = -engine.lineDir;
    addLine(engine.curvePoint + engine.lineDir * arrow,
            engine.curvePoint + engine.lineDir * (2.0 * arrow));
    engine.arrowBackPoint = engine.curvePoint;
  }
  // The line is three pieces: centre to jog, the jog itself, and jog to arrowhead. Only the last
  // one can be broken by the text: two hits leave a piece on either side of it, and any other
  // count leaves the single piece from gapStart to gapEnd.
  addLine(engine.displayedCentre, engine.centreJogPoint);
  addLine(engine.curveJogPoint, engine.centreJogPoint);
  if (!engine.textGapPresent) {
    addLine(engine.curveJogPoint, engine.arrowBackPoint);
  } else if (engine.gapHitCount == 2) {
    addLine(engine.curveJogPoint, engine.gapStart);
    addLine(engine.gapEnd, engine.arrowBackPoint);
  } else {
    addLine(engine.gapStart, engine.gapEnd);
  }
  createArrowhead1(engine.curvePoint, engine.lineDir, entities, record);

  if (inspection) {
    createInspectionFrame(record, engine, entities);
    // label and rate stay null unless createInspectionTexts fills them, and a null text has
    // neither, so null entries are passed over. The smart pointers outside the loop own the
    // entities, and the pairs only borrow them.
    for (const auto& [entity, position] :
         {std::pair<OdDbMText*, OdGePoint3d>{text.get(), engine.textPosition},
          {label.get(), engine.labelPosition},
          {rate.get(), engine.ratePosition}})
      if (entity) {
        entity->setLocation(position);
        entity->setDirection(engine.textDirection);
        appendEntity(entities, entity);
      }
  } else if (!text.isNull()) {
    appendEntity(entities, text.get());
    createTextFrame(record, text.get(), entities);
  }

  // The engine is asked only when the arc is switched on. Its answer decides whether there is an
  // arc to draw, and the angles are then read from its fields.
  if (extArcOn && engine.computeExtensionArc(extArcStartAngle, extArcEndAngle, scaledDimexe(record),
                                             scaledDimexo(record))) {
    OdDbArcPtr arc = OdDbArc::createObject();
    // The arc continues the measured curve, so it is centred on the true centre with the full
    // radius.
    arc->setCenter(engine.trueCentre);
    arc->setRadius(engine.curvePoint.distanceTo(engine.trueCentre));
    arc->setStartAngle(reduced(engine.extArcStart));
    arc->setEndAngle(reduced(engine.extArcEnd));
    arc->setColor(record->dimclre());
    arc->setLineWeight(OdDb::LineWeight(record->dimlwe()));
    if (!dimLineLinetype.isNull())
      arc->setLinetypeId(dimLineLinetype);
    arc->setLinetypeScale(linetypeScale);
    arc->setTransparency(OdCmPackedTransparency(transparency));
    appendEntity(entities, arc.get());
  }

  // Applied last, because the placement above sets the location under the attachment the text was
  // created with. The range check keeps other values out of the enum cast.
  if (!text.isNull() && attachment >= 1 && attachment <= 9)
    text->setAttachmentMovingLocation(OdDbMText::AttachmentPoint(attachment));

  OdDbObjectId defpoints;
  defpointsLayerId(defpoints);
  for (const OdGePoint3d& point : {engine.curvePoint, engine.displayedCentre, engine.jogLocation}) {
    OdDbPointPtr mark = OdDbPoint::createObject();
    mark->setPosition(point);
    mark->setColorIndex(0);
    if (!defpoints.isNull())
      mark->setLayerId(defpoints, true, false);
    mark->setTransparency(OdCmPackedTransparency(transparency));
    appendEntity(entities, mark.get());
  }
}
