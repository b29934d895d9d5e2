/*
 * Measures, formats and draws angular dimensions, given either by a vertex and two points or by
 * two lines. The points are brought into the plane of the dimension's normal and put into an
 * engine that does the arc geometry; the two-line kind first has to find which of the angles
 * between its lines holds the arc location. Both kinds then pass the engine to buildOnArc, which
 * settles the places of text and arrowheads before it draws, since gaps, trims and suppressed
 * parts depend on them. Entities are handed to appendEntity in plane coordinates. The arc location
 * goes back to world coordinates in a field, from which setDimParams stores it in the dimension.
 */
#include "modules/recomputedimblock/angular/OdAngularDimRecomputor.h"

#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/text/OdDbMText.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "modules/recomputedimblock/angular/OdAngularRecomputorEngine.h"
#include "modules/recomputedimblock/text/OdDimTextFormat.h"
#include "runtime/objects/OdError.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace {

constexpr double kPi = std::numbers::pi;
const OdGeVector3d kZAxis(0, 0, 1);

// The engines work in two dimensions, so a point off the plane is projected onto it by dropping z.
OdGePoint3d toPlane(const OdGePoint3d& world, const OdGeMatrix3d& matrix) {
  OdGePoint3d p = world;
  p.transformBy(matrix);
  p.z = 0.0;
  return p;
}

// The turn from u counterclockwise to v, in the range from 0 up to but not including a full turn.
// From (1,0) to (0,-1) atan2 gives -90 degrees, which becomes 270. The lengths of the vectors do
// not matter.
double ccwAngle(const OdGeVector3d& u, const OdGeVector3d& v) {
  double a = std::atan2(u.x * v.y - u.y * v.x, u.x * v.x + u.y * v.y);
  if (a < 0.0)
    a += 2.0 * kPi;
  return a;
}

// Same range as ccwAngle, measured from the x axis; a vector of no length gives 0.
double directionOf(const OdGeVector3d& v) {
  double a = std::atan2(v.y, v.x);
  if (a < 0.0)
    a += 2.0 * kPi;
  return a;
}

// Positive if b lies counterclockwise of a by less than half a turn, negative if clockwise, zero
// if they are parallel or one has no length.
double crossZ(const OdGeVector3d& a, const OdGeVector3d& b) {
  return a.x * b.y - a.y * b.x;
}

// A vector of no length stays zero instead of being divided by zero, so a point built from it
// falls on its base point.
OdGeVector3d unit(const OdGeVector3d& v) {
  const double length = std::hypot(v.x, v.y);
  return length <= 1e-300 ? OdGeVector3d(0, 0, 0) : OdGeVector3d(v.x / length, v.y / length, 0);
}

// Takes off one turn at most, which is enough for angles below two turns: 7.0 becomes about 0.717.
// Exactly one full turn is kept, so an end angle of a full turn does not collapse to 0.
double reduced(double angle) {
  return angle > 6.283185307179586 ? angle - 2.0 * kPi : angle;
}

// The nearest of a, b and the vertex to p: b unless strictly farther than a, the vertex unless
// strictly farther than that.
OdGePoint3d nearestExtensionOrigin(const OdGePoint3d& p, const OdGePoint3d& a, const OdGePoint3d& b,
                                   const OdGePoint3d& vertex) {
  // At equal distances from all three, b wins over a and then the vertex over b.
  OdGePoint3d best = p.distanceTo(b) > p.distanceTo(a) ? a : b;
  if (!(p.distanceTo(vertex) > p.distanceTo(best)))
    best = vertex;
  return best;
}

} // namespace

// --- Snapshot ------------------------------------------------------------------------------------

void Od3PointAngularDimRecomputor::getDimParams(const OdDbDimension* dimension,
                                                OdDbDimensionObjectContextData* context) {
  OdDimRecomputor::getDimParams(dimension, context);
  // The cast gives null for a dimension of another kind. The throw ends recomputeDimBlock quietly,
  // because it catches OdError, but passes through updateMeasurement and formatMeasurement to
  // their callers.
  const OdDb3PointAngularDimensionPtr angular = OdDb3PointAngularDimension::cast(dimension);
  if (angular.isNull())
    throw OdError(eNotThatKindOfClass);
  xLine1Point = angular->firstExtensionOrigin();
  xLine2Point = angular->secondExtensionOrigin();
  centerPoint = angular->angleVertex();
  dimLinePoint = angular->arcLocation();
  extensionArcOn = dimension->angularExtensionOn() ? 1 : 0;
}

void Od3PointAngularDimRecomputor::setDimParams(OdDbDimension* dimension,
                                                OdDbDimensionObjectContextData* context) {
  OdDimRecomputor::setDimParams(dimension, context);
  const OdDb3PointAngularDimensionPtr angular = OdDb3PointAngularDimension::cast(dimension);
  if (angular.isNull())
    throw OdError(eNotThatKindOfClass);
  // The vertex and the two extension origins are just read by the layout, so the arc location is
  // the one point of this class to store.
  angular->setArcLocation(dimLinePoint);
}

void Od2LineAngularDimRecomputor::getDimParams(const OdDbDimension* dimension,
                                               OdDbDimensionObjectContextData* context) {
  OdDimRecomputor::getDimParams(dimension, context);
  const OdDb2LineAngularDimensionPtr angular = OdDb2LineAngularDimension::cast(dimension);
  if (angular.isNull())
    throw OdError(eNotThatKindOfClass);
  // The inherited point fields have other roles here: xLine1Point and xLine2Point are the start
  // and end of the first line, centerPoint and dimLinePoint the start and end of the second. The
  // place of the arc is in arcLocation, not in dimLinePoint.
  arcLocation = angular->arcLocation();
  xLine1Point = angular->firstLineStart();
  xLine2Point = angular->firstLineEnd();
  centerPoint = angular->secondLineStart();
  dimLinePoint = angular->secondLineEnd();
  extensionArcOn = dimension->angularExtensionOn() ? 1 : 0;
}

void Od2LineAngularDimRecomputor::setDimParams(OdDbDimension* dimension,
                                               OdDbDimensionObjectContextData* context) {
  OdDimRecomputor::setDimParams(dimension, context);
  const OdDb2LineAngularDimensionPtr angular = OdDb2LineAngularDimension::cast(dimension);
  if (angular.isNull())
    throw OdError(eNotThatKindOfClass);
  // Storing dimLinePoint as the three-point kind does would put the arc at an end of the second
  // line.
  angular->setArcLocation(arcLocation);
}

// --- Measurement and text ------------------------------------------------------------------------

void Od3PointAngularDimRecomputor::calculateMeasurement(OdDbDimStyleTableRecord*) {
  // This engine serves the measurement alone; buildDimension fills another from the same four
  // points, as the arc may move there.
  Od3PointAngularRecomputorEngine engine;
  engine.center = centerPoint;
  engine.arcPoint = dimLinePoint;
  engine.defPoint1 = xLine1Point;
  engine.defPoint2 = xLine2Point;
  engine.transformToPlane(OdGeMatrix3d::worldToPlane(normal));
  measurement = engine.measure();
}

// Finds the sector between the two lines that holds the arc location. first and second come back
// as its sides in counterclockwise order, not of unit length. exchanges counts how often the sides
// changed lines: even means that first lies along the second line, odd that it lies along the
// first.
void Od2LineAngularDimRecomputor::findAngleSector(OdGePoint3d& vertex, OdGeVector3d& first,
                                                  OdGeVector3d& second, double& radius,
                                                  int& exchanges) const {
  const OdGeMatrix3d w = OdGeMatrix3d::worldToPlane(normal);
  const OdGePoint3d e2 = toPlane(dimLinePoint, w);
  const OdGePoint3d s2 = toPlane(centerPoint, w);
  const OdGePoint3d s1 = toPlane(xLine1Point, w);
  const OdGePoint3d e1 = toPlane(xLine2Point, w);
  const OdGePoint3d a = toPlane(arcLocation, w);
  // d runs along the second line from its end to its start, f along the first line from start to
  // end. Their senses are arbitrary at this point and are corrected below.
  OdGeVector3d d = s2 - e2;
  OdGeVector3d f = e1 - s1;
  d.z = f.z = 0.0;
  const double det = crossZ(d, f);
  // The determinant is compared with the product of the lengths, so lines count as parallel by
  // their angle and not by their size. A line of no length fails the first test and takes the same
  // way.
  const double scale = std::hypot(d.x, d.y) * std::hypot(f.x, f.y);
  if (scale > 1e-300 && std::fabs(det) > 1e-12 * scale) {
    // Crossing e2 + d*t = s1 + f*u with f removes u and leaves t. With e2 (0,0), d (2,0), s1
    // (1,-1) and f (0,2), t is 2/4 and the vertex (1,0). Values of t outside 0 to 1 are fine: the
    // lines may meet on their extensions.
    const double t = crossZ(s1 - e2, f) / det;
    vertex = OdGePoint3d(e2.x + d.x * t, e2.y + d.y * t, 0.0);
  } else if (e2.isEqualTo(e1) || s2.isEqualTo(e1)) {
    // Without a crossing, the first line's end serves as vertex if the second line touches it
    // there, otherwise the first line's start.
    vertex = e1;
  } else {
    vertex = s1;
  }
  radius = vertex.distanceTo(a);
  exchanges = 0;
  // Makes the turn from d to f half a turn at most. If d is at 0 and f at 270 degrees, the swap
  // leaves a turn of 90.
  if (ccwAngle(d, f) > kPi) {
    std::swap(d, f);
    ++exchanges;
  }
  // Moves on to the neighbouring sector when the angle is obtuse: with d at 0 and f at 120
  // degrees, d becomes 120 and f 180, a sector of 60 degrees.
  if (ccwAngle(d, f) > kPi / 2.0) {
    const OdGeVector3d oldD = d;
    d = f;
    f = -oldD;
    ++exchanges;
  }
  const OdGeVector3d g = a - vertex;
  // Reads d and f by reference, so each call tests their present values. An arc location exactly
  // on a side counts as inside.
  auto holds = [&] { return crossZ(d, g) >= 0.0 && crossZ(g, f) >= 0.0; };
  if (!holds()) {
    // Tries the opposite sector, then the neighbouring one, and takes the last of the four without
    // a test. In the example of 0 and 120 degrees with the arc location at 30, the sectors 120 to
    // 180 and 300 to 360 fail and 0 to 120 holds; exchanges is then 2.
    d.negate();
    f.negate();
    if (!holds()) {
      const OdGeVector3d oldD = d;
      d = f;
      f = -oldD;
      ++exchanges;
      if (!holds()) {
        d.negate();
        f.negate();
      }
    }
  }
  first = d;
  second = f;
}

void Od2LineAngularDimRecomputor::calculateMeasurement(OdDbDimStyleTableRecord*) {
  OdGePoint3d vertex;
  OdGeVector3d d, f;
  double radius = 0.0;
  int exchanges = 0;
  findAngleSector(vertex, d, f, radius, exchanges);
  // A line of no length has no direction to measure, and buildDimension draws just the points in
  // that case.
  measurement = (d.isZeroLength() || f.isZeroLength()) ? 0.0 : d.angleTo(f);
}

void Od3PointAngularDimRecomputor::formatValue(OdString& out, double value, OdInt16 units,
                                               OdInt16 precision, double, OdInt16 zeroSuppression,
                                               OdChar separator, OdInt16, bool, bool, double) {
  // The value is in radians, which is why formatMeasurementText converts the tolerances too. The
  // unnamed arguments have no effect on angles.
  oddbDimFormatAngle(out, value, units, precision, zeroSuppression, separator);
}

void Od3PointAngularDimRecomputor::formatMeasurementText(OdString& out,
                                                         OdDbDimStyleTableRecord* record) {
  const OdInt16 zin = record->dimazin();
  // A DIMADEC of -1 means that angles use the decimals set for lengths.
  const OdInt16 precision = record->dimadec() == -1 ? record->dimdec() : record->dimadec();
  const OdInt16 units = record->dimaunit();
  double minus = record->dimtm();
  double plus = record->dimtp();
  // The tolerances are stored in the units of the angle, while the measurement is in radians.
  // Units 0 and 1 are kinds of degrees and 2 is gradians: 0.5 becomes about 0.00873 for degrees
  // and 0.00785 for gradians. For other units the values stay as they are.
  if (units == 0 || units == 1) {
    minus *= kPi / 180.0;
    plus *= kPi / 180.0;
  } else if (units == 2) {
    minus *= kPi / 200.0;
    plus *= kPi / 200.0;
  }
  const bool placeholder = dimensionText.findSubstring(u"<>") >= 0;
  // A user text without the placeholder replaces the measured value entirely, so tolerances and
  // DIMPOST are not applied to it.
  if (!dimensionText.isEmpty() && !placeholder) {
    out = dimensionText;
    // The dimension text code \X is turned into the paragraph break \P, which MText understands.
    out.replaceSubstring(u"\\X", u"\\P");
    return;
  }
  // DIMAZIN and the angular precision are passed twice because DIMTZIN and DIMTDEC are not read
  // for angles.
  formatValueWithTolerances(out, record->dimlim(), record->dimtol(), measurement, units, minus,
                            plus, zin, record->dimtfac(), precision, 0.0, OdChar(record->dimdsep()),
                            0, scaledDimtxt(record), zin, precision, record->dimpost());
  // DIMTOLJ becomes the MText alignment code, 1 giving "\A1;". The prefix is added before the user
  // text is composed, so it stands directly in front of the measured value.
  if (record->dimtolj() != 0) {
    OdString prefix;
    prefix.format(u"\\A%i;", int(record->dimtolj()));
    out = prefix + out;
  }
  if (placeholder) {
    OdString composed = dimensionText;
    // Replaces the first placeholder and keeps the text around it; midPart skips its two
    // characters.
    const int at = composed.findSubstring(u"<>");
    out = composed.leftPart(at) + out + composed.midPart(at + 2);
  }
  // Done after the composition, so codes from DIMPOST and from the user text are both converted.
  out.replaceSubstring(u"\\X", u"\\P");
}

// --- Layout --------------------------------------------------------------------------------------

void Od3PointAngularDimRecomputor::buildDimension(OdDbEntityPtrList& entities,
                                                  OdDbDimStyleTableRecord* record) {
  // 1-2. The engine in the plane, the text.
  const OdGeMatrix3d w = OdGeMatrix3d::worldToPlane(normal);
  const OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(normal);
  Od3PointAngularRecomputorEngine engine;
  engine.center = centerPoint;
  engine.arcPoint = dimLinePoint;
  engine.defPoint1 = xLine1Point;
  engine.defPoint2 = xLine2Point;
  engine.transformToPlane(w);
  horizontalAxes(engine.horizontalX, engine.horizontalY);
  engine.setTextParams(OdUInt16(record->dimjust()), OdUInt16(record->dimtad()),
                       scaledDimgap(record));
  OdSmartPtr<OdDbMText> text;
  createDimensionText(text, record);
  OdSmartPtr<OdDbMText> label;
  OdSmartPtr<OdDbMText> rate;
  if (inspection) {
    engine.setInspectionParams((inspectionFlags & 0x10) ? 1 : 0, (inspectionFlags & 0x20) ? 1 : 0,
                               (inspectionFlags & 3) ? 1 : 0);
    createInspectionTexts(label, rate, record);
  }

  // 3. A text moved with DIMTMOVE 0 takes the arc with it.
  if (userTextPosition && record->dimtmove() == 0) {
    // fitArcToText has to run before layoutArc, so that the arc is laid out with the moved arc
    // point. textPosition is in plane coordinates already and needs no transform.
    engine.textPosition = OdGePoint3d(textPosition.x, textPosition.y, 0.0);
    engine.fitArcToText();
    // The engine is flat, so the elevation is taken from the text position before the point goes
    // back to world coordinates.
    dimLinePoint = OdGePoint3d(engine.arcPoint.x, engine.arcPoint.y, textPosition.z);
    dimLinePoint.transformBy(toWorld);
  }

  // 4. The arc.
  engine.layoutArc();
  // Follows layoutArc, which sets up the arc whose angles are computed here.
  engine.computeArcAngles();

  // For this kind the sides keep their order and both extension lines are asked for; the two-line
  // kind works these arguments out.
  buildOnArc(engine, entities, record, text.get(), label.get(), rate.get(), false, false, true,
             true);

  // 11-12. The arc location and the definition points.
  engine.placeArcPointAwayFromText();
  // Taken again because the call above may move the arc point. This final value is what
  // setDimParams stores.
  dimLinePoint = OdGePoint3d(engine.arcPoint.x, engine.arcPoint.y, textPosition.z);
  dimLinePoint.transformBy(toWorld);
  // The user's attachment is set after the layout, which placed the text by the attachment it had
  // until then; moving the location along keeps the text where it is. Values outside 1 to 9 are no
  // MText attachment and are ignored.
  if (!text.isNull() && attachment >= 1 && attachment <= 9)
    text->setAttachmentMovingLocation(OdDbMText::AttachmentPoint(attachment));
  OdDbObjectId defpoints;
  defpointsLayerId(defpoints);
  for (const OdGePoint3d& point :
       {engine.center, engine.defPoint1, engine.defPoint2, engine.arcPoint}) {
    OdDbPointPtr mark = OdDbPoint::createObject();
    mark->setPosition(point);
    // Colour 0 is ByBlock. The layer set below survives the rebuild, since recomputeDimBlock does
    // not move points to the dimension's layer.
    mark->setColorIndex(0);
    if (!defpoints.isNull())
      mark->setLayerId(defpoints, true, false);
    mark->setTransparency(OdCmPackedTransparency(transparency));
    appendEntity(entities, mark.get());
  }
}

void Od2LineAngularDimRecomputor::buildDimension(OdDbEntityPtrList& entities,
                                                 OdDbDimStyleTableRecord* record) {
  // 1. The five points in the plane.
  const OdGeMatrix3d w = OdGeMatrix3d::worldToPlane(normal);
  const OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(normal);
  OdDbObjectId defpoints;
  defpointsLayerId(defpoints);
  const OdGePoint3d e2 = toPlane(dimLinePoint, w);
  const OdGePoint3d s2 = toPlane(centerPoint, w);
  const OdGePoint3d s1 = toPlane(xLine1Point, w);
  const OdGePoint3d e1 = toPlane(xLine2Point, w);
  const OdGePoint3d a = toPlane(arcLocation, w);
  Od2LineAngularRecomputorEngine engine;
  horizontalAxes(engine.horizontalX, engine.horizontalY);
  // Takes the arc point as an argument because it differs by case: the original one when there is
  // no angle to draw, the moved one at the end of a full layout.
  auto addPoints = [&](const OdGePoint3d& arcPoint) {
    for (const OdGePoint3d& point : {arcPoint, s2, s1, e1, e2}) {
      OdDbPointPtr mark = OdDbPoint::createObject();
      mark->setPosition(point);
      mark->setColorIndex(0);
      if (!defpoints.isNull())
        mark->setLayerId(defpoints, true, false);
      mark->setTransparency(OdCmPackedTransparency(transparency));
      appendEntity(entities, mark.get());
    }
  };

  // 2-3. The sector; lines of no length give the points only.
  OdGePoint3d vertex;
  OdGeVector3d d, f;
  double r = 0.0;
  int exchanges = 0;
  findAngleSector(vertex, d, f, r, exchanges);
  if (d.isZeroLength() || f.isZeroLength()) {
    addPoints(a);
    return;
  }
  const OdUInt16 textMove = OdUInt16(record->dimtmove());
  // 4-6. The arc through the user's text, the arc ends.
  if (userTextPosition && textMove == 0)
    r = vertex.distanceTo(OdGePoint3d(textPosition.x, textPosition.y, 0.0));
  // findAngleSector orders the sides counterclockwise, whereas the code below expects d on the
  // second line and f on the first. After an odd number of exchanges they are the other way round.
  if (exchanges % 2 == 1)
    std::swap(d, f);
  // Side 1 of the engine thus belongs to the dimension's second line and side 2 to its first.
  const OdGePoint3d rEnd = vertex + unit(d) * r;
  const OdGePoint3d sEnd = vertex + unit(f) * r;
  engine.xLine1End = rEnd;
  engine.xLine2End = sEnd;
  engine.center = vertex;
  engine.arcPoint = a;
  engine.radius = engine.secondaryRadius = r;
  engine.startAngle = directionOf(d);
  engine.endAngle = directionOf(f);

  // 7-8. Extension-line origins; an arc end on its line's segment needs none.
  auto onSegment = [](const OdGePoint3d& p, const OdGePoint3d& from, const OdGePoint3d& to) {
    // A point on the segment adds no detour between the ends. On a segment from 0 to 10, a point
    // at 4 gives 4 + 6 - 10 = 0, a point at 12 gives 12 + 2 - 10 = 4 and is outside.
    return std::fabs(from.distanceTo(p) + to.distanceTo(p) - to.distanceTo(from)) < 1e-6;
  };
  auto sameWay = [](const OdGeVector3d& u, const OdGeVector3d& v) { return u.dotProduct(v) > 0.0; };
  if (onSegment(rEnd, s2, e2)) {
    // The origin is still set though no extension line is drawn, because it is also marked or used
    // as a side's reference: it is the end of the line on the same side of the vertex as the arc
    // end.
    engine.defPoint1 = sameWay(rEnd - vertex, e2 - vertex) ? e2 : s2;
    engine.extensionLine1Needed = 0;
  } else {
    // The arc end lies beyond the drawn line, so the extension line starts from whichever of the
    // line's ends or the vertex is closest to it.
    engine.defPoint1 = nearestExtensionOrigin(rEnd, e2, s2, vertex);
  }
  if (onSegment(sEnd, e1, s1)) {
    engine.defPoint2 = sameWay(sEnd - vertex, s1 - vertex) ? s1 : e1;
    engine.extensionLine2Needed = 0;
  } else {
    engine.defPoint2 = nearestExtensionOrigin(sEnd, s1, e1, vertex);
  }

  // 9. Text.
  engine.setTextParams(OdUInt16(record->dimjust()), OdUInt16(record->dimtad()),
                       scaledDimgap(record));
  OdSmartPtr<OdDbMText> text;
  createDimensionText(text, record);
  OdSmartPtr<OdDbMText> label;
  OdSmartPtr<OdDbMText> rate;
  if (inspection) {
    engine.setInspectionParams((inspectionFlags & 0x10) ? 1 : 0, (inspectionFlags & 0x20) ? 1 : 0,
                               (inspectionFlags & 3) ? 1 : 0);
    createInspectionTexts(label, rate, record);
  }

  // 10. Geometry.
  if (!userTextPosition || textMove != 0) {
    // Taken as well for a user text that leaves the arc alone, that is with DIMTMOVE other than 0.
    engine.deriveDefaultGeometry();
  } else {
    engine.textPosition = OdGePoint3d(textPosition.x, textPosition.y, 0.0);
    engine.fitArcToText();
    // Kept in the field like the arc point of the three-point kind, with the elevation of the text
    // position.
    arcLocation = OdGePoint3d(engine.arcPoint.x, engine.arcPoint.y, textPosition.z);
    arcLocation.transformBy(toWorld);
    // The arc ends and angles follow the new geometry.
    engine.arcCenter = engine.center;
    // The sweep runs counterclockwise from side 1 to side 2. fitArcToText can change arc and
    // sides, so the values computed from the sector before it no longer apply and are replaced
    // here.
    engine.sweepAngle = ccwAngle(engine.auxDir1, engine.auxDir2);
    engine.xLine1End = engine.arcCenter + engine.auxDir1 * engine.radius;
    engine.xLine2End = engine.arcCenter + engine.auxDir2 * engine.radius;
    engine.arrow1Point = engine.xLine1End;
    engine.arrow2Point = engine.xLine2End;
    // The sum of the two side directions points along the bisector, so this is the middle of the
    // arc: for sides at 0 and 90 degrees and a radius of 10 it is about (7.07, 7.07) from the
    // centre.
    engine.defaultTextPosition =
        engine.arcCenter + unit(engine.auxDir1 + engine.auxDir2) * engine.radius;
    engine.computeArcAngles();
  }

  buildOnArc(engine, entities, record, text.get(), label.get(), rate.get(), true,
             engine.sidesSwapped != 0, engine.extensionLine1Needed != 0,
             engine.extensionLine2Needed != 0);

  // 27. The arc location, attachment and points.
  engine.placeArcPointAwayFromText();
  // Read after the arc point has been moved clear of the text, so the dimension and the point mark
  // added below agree.
  arcLocation = OdGePoint3d(engine.arcPoint.x, engine.arcPoint.y, textPosition.z);
  arcLocation.transformBy(toWorld);
  if (!text.isNull() && attachment >= 1 && attachment <= 9)
    text->setAttachmentMovingLocation(OdDbMText::AttachmentPoint(attachment));
  addPoints(engine.arcPoint);
}

// Draws what both angular kinds have in common. The engine must come with its arc, angles and
// default text position set. text may be null, and swapped tells that side 1 of the engine
// continues the dimension's first line no longer but its second. The record is the temporary one
// of this rebuild and is changed on the way.
void Od3PointAngularDimRecomputor::buildOnArc(OdAngularRecomputorEngine& engine,
                                              OdDbEntityPtrList& entities,
                                              OdDbDimStyleTableRecord* record, OdDbMText* text,
                                              OdDbMText* label, OdDbMText* rate, bool twoLine,
                                              bool swapped, bool line1Needed, bool line2Needed) {
  // 11. Arrowheads.
  const double arrow = scaledDimasz(record);
  // A tick is drawn across the arc's end and takes no length from it, so its size counts as 0; the
  // full size is passed along separately.
  const double size1 = isTickArrowBlock(record->arrowBlockId(0)) ? 0.0 : arrow;
  const double size2 = isTickArrowBlock(record->arrowBlockId(1)) ? 0.0 : arrow;
  engine.setArrowParams(size1, size2, arrow, arrow1Flipped, arrow2Flipped);
  engine.dimTih = record->dimtih() ? 1 : 0;
  engine.dimToh = record->dimtoh() ? 1 : 0;
  engine.dimTvp = record->dimtvp();

  // 12. Text placement.
  const OdUInt16 textMove = OdUInt16(record->dimtmove());
  const double extension = scaledDimexe(record);
  // Smaller rotations count as none, so the text follows the direction chosen by the engine.
  const bool rotated = std::fabs(textRotation) > 1e-10;
  OdGeVector3d turnedX = engine.horizontalX;
  turnedX.rotateBy(textRotation, kZAxis);
  if (userTextPosition) {
    // A text placed by the user: the position is given, and the engine works out whether the
    // arrowheads fit and whether a leader is needed.
    engine.textPosition = OdGePoint3d(textPosition.x, textPosition.y, 0.0);
    engine.userTextPosition = 1;
    engine.textInside = 0;
    if (rotated && text) {
      text->setDirection(turnedX);
      // Read back from the MText after the direction is set, so the engine measures with the angle
      // the text really has.
      engine.textRotation = text->rotation();
      engine.textRotated = 1;
    } else {
      engine.textRotated = 0;
    }
    if (text)
      engine.measureText(text, 0);
    if (inspection)
      engine.measureInspectionTexts(label, rate, 1);
    engine.placeMovedText(textMove, arrow, extension);
    if (!twoLine || textMove != 0) {
      // The arc stays where it is, so just the arrowheads are tested. If they do not fit between
      // the extension lines, the text is not treated as interrupting the arc either.
      engine.testFit(0, 1, 0);
      engine.arrowsInside = engine.arrowsFit;
      if (!engine.arrowsFit)
        engine.textOnLine = 0;
    } else {
      // fitTextAndArrows can choose a position of its own; the user's one is put back because it
      // has priority.
      const OdGePoint3d kept = engine.textPosition;
      engine.fitTextAndArrows(record->dimatfit(), record->dimtix());
      engine.textPosition = kept;
    }
    if (text) {
      // A rotation set by the user wins over the direction the engine found.
      text->setDirection(rotated ? turnedX : engine.textDirection);
      text->setLocation(engine.textPosition);
    }
  } else if (text) {
    engine.textPosition = engine.defaultTextPosition;
    // The radial direction turned by 90 degrees gives the tangent of the arc, (x,y) becoming
    // (-y,x). The text is measured in this direction first.
    text->setDirection(
        unit(OdGeVector3d(-engine.textRadialDirection.y, engine.textRadialDirection.x, 0.0)));
    engine.textRotation = text->rotation();
    text->setLocation(engine.defaultTextPosition);
    engine.measureText(text, 0);
    if (inspection)
      engine.measureInspectionTexts(label, rate, 1);
    // Applied after the measurement but before the fit, which has to know the turned text.
    if (rotated) {
      text->setDirection(turnedX);
      engine.textRotation = text->rotation();
      engine.textRotated = 1;
    }
    engine.fitTextAndArrows(record->dimatfit(), record->dimtix());
    engine.placeDefaultText(textMove, extension);
    // Set after placeDefaultText so that its direction does not win. Label and rate take the same
    // direction further down.
    if (rotated)
      engine.textDirection = turnedX;
    text->setDirection(engine.textDirection);
    text->setLocation(engine.textPosition);
    // The chosen place goes back to the field in plane coordinates, z unchanged; the arc location
    // and setDimParams use the field later.
    textPosition.x = engine.textPosition.x;
    textPosition.y = engine.textPosition.y;
  } else {
    engine.testFit(0, 1, 0);
    // With no text, this keeps the arc from being treated as one whose text lies outside.
    engine.textInside = 1;
    engine.arrowsInside = engine.arrowsFit;
    engine.textOnLine = 0;
  }

  auto addLine = [&](const OdGePoint3d& from, const OdGePoint3d& to) {
    appendEntity(entities, createDimLine(from, to, record, dimLineLinetype).get());
  };
  auto addArc = [&](double from, double to) {
    // An arc runs counterclockwise from start to end, so the order of the two arguments decides
    // which part of the circle is drawn. The angles are brought back below one turn first.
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

  // 13-15. Leader, line extension, the gap in the arc.
  if (engine.leaderPresent) {
    addLine(engine.leaderEnd, engine.leaderBend);
    addLine(engine.leaderBend, engine.defaultTextPosition);
  }
  if (engine.lineExtPresent)
    addLine(engine.lineExtStart, engine.lineExtEnd);
  if (text) {
    // Measured again because location and direction have become final since the first time, and
    // the gap has to fit the text as drawn.
    engine.measureText(text, 1);
    engine.textRotation = text->rotation();
  } else {
    // Without a text there is nothing to leave a gap for.
    engine.textOnLine = 0;
  }
  engine.gapArcAroundText(1);

  // 16. Extension lines; DIMSE1, DIMSE2 and the linetypes follow the line each one continues.
  const OdGeVector3d yAxis(0, 1, 0);
  // first selects which extension line's suppression and linetype apply, not which side of the
  // engine is drawn.
  auto extensionLine = [&](bool first, const OdGePoint3d& from, const OdGePoint3d& to) {
    if (first)
      createExtensionLine1(from, to, entities, record, 0.0, yAxis);
    else
      createExtensionLine2(from, to, entities, record, 0.0, yAxis);
  };
  // When the sides are swapped, side 1 is drawn as the second extension line and side 2 as the
  // first.
  if (line1Needed)
    extensionLine(!swapped, engine.defPoint1, engine.xLine1End);
  if (line2Needed)
    extensionLine(swapped, engine.defPoint2, engine.xLine2End);

  // 17-21. What is drawn on the arc.
  bool sd1 = record->dimsd1();
  bool sd2 = record->dimsd2();
  const bool tofl = record->dimtofl();
  // With both halves suppressed and the text outside, nothing of the arc remains to be drawn.
  bool suppressArc = sd1 && sd2 && !engine.textInside;
  engine.resolveArrowSides();
  engine.computeArrowDirections();
  engine.computeOutsideArcs(arrow, record->dimsoxd());
  // With the arrowheads outside, DIMTOFL decides whether the arc between the extension lines is
  // drawn, and then in one piece, as no text interrupts it. A text moved freely with DIMTMOVE 2 is
  // exempt.
  if (!engine.arrowsInside && (!userTextPosition || textMove != 2)) {
    if (tofl)
      engine.lineSegmentCount = 1;
    else
      suppressArc = true;
  }
  // A text on a leader leaves the arc whole. This has to come after the rules above, because it
  // overrides their suppression.
  if (textMove == 1 && (engine.leaderPresent || engine.lineExtPresent)) {
    suppressArc = false;
    engine.lineSegmentCount = 1;
  }
  engine.trimArcForArrows();

  // 22. Outside arcs.
  if (engine.drawOutsideArc1 && !sd1)
    addArc(engine.outsideArc1.startAng(), engine.outsideArc1.endAng());
  // Each outside arc follows the suppression flag of its own side.
  if (engine.drawOutsideArc2 && !sd2)
    addArc(engine.outsideArc2.startAng(), engine.outsideArc2.endAng());

  // 23. The dimension arc.
  if (!suppressArc) {
    const OdInt16 count = engine.lineSegmentCount;
    // Half the arc is suppressed. With a gap the other half begins beyond the text; without one it
    // begins at the text's near edge and so runs along the full text. If both flags are set,
    // neither branch draws.
    if ((sd1 || sd2) && engine.textInside) {
      engine.computeHalfLineLimits();
      if (sd1 && !sd2)
        addArc(count == 2 ? engine.afterTextAngle : engine.beforeTextAngle, engine.trimmedEndAngle);
      else if (sd2 && !sd1)
        addArc(engine.trimmedStartAngle,
               count == 2 ? engine.beforeTextAngle : engine.afterTextAngle);
    } else if (count == 2) {
      addArc(engine.trimmedStartAngle, engine.gapStartAngle);
      addArc(engine.gapEndAngle, engine.trimmedEndAngle);
    } else if (count == 1) {
      // Arrowheads inside cover the ends of the arc, so it is cut back to leave room for them;
      // with arrowheads outside it reaches both extension lines.
      if (engine.arrowsInside)
        addArc(engine.trimmedStartAngle, engine.trimmedEndAngle);
      else
        addArc(engine.startAngle, engine.endAngle);
    }
    if (!engine.textInside && count == 1 && !userTextPosition) {
      // The whole arc was drawn, so the flags are cleared in the record that the arrowhead calls
      // below receive, and they no longer see a suppressed side.
      record->setDimsd1(false);
      record->setDimsd2(false);
      sd1 = sd2 = false;
    }
  }

  // 24. Arrowheads.
  if (engine.arrowsInside || !record->dimsoxd()) {
    // Arrowheads between the extension lines are drawn regardless; DIMSOXD suppresses just those
    // outside.
    createArrowhead1(engine.arrow1Point, engine.arrow1Dir, entities, record);
    createArrowhead2(engine.arrow2Point, engine.arrow2Dir, entities, record);
  }

  // 25. Texts and frames.
  if (text) {
    if (inspection) {
      // The inspection frame takes the place of the plain text frame, which the other branch
      // draws.
      createInspectionFrame(record, engine, entities);
      text->setLocation(engine.textPosition);
      appendEntity(entities, text);
      if (label) {
        label->setLocation(engine.labelPosition);
        // Label and rate share the direction of the main text, so the three line up within the
        // frame.
        label->setDirection(engine.textDirection);
        appendEntity(entities, label);
      }
      if (rate) {
        rate->setLocation(engine.ratePosition);
        rate->setDirection(engine.textDirection);
        appendEntity(entities, rate);
      }
    } else {
      appendEntity(entities, text);
      createTextFrame(record, text, entities);
    }
  }

  // 26. The extension arc to a text beyond the lines.
  if (userTextPosition && extensionArcOn) {
    // The user's original position is passed, since the engine's own textPosition may have been
    // shifted during placement.
    engine.storedTextPosition = OdGePoint3d(textPosition.x, textPosition.y, 0.0);
    // The call reports whether an arc is needed and sets its two angles; without one nothing is
    // added.
    if (engine.computeExtensionArc(textMove))
      addArc(engine.extensionArcStart, engine.extensionArcEnd);
  }
}
