/*
 * Rebuilds the block of an ordinate dimension: a distance along one axis of the horizontal frame,
 * a leader with a dogleg, and the text. getDimParams copies the entity's points and axis into
 * members, calculateMeasurement and buildDimension work from those members, and setDimParams
 * writes them back. The layout drops the points into the dimension's plane, bends the leader in a
 * second frame where it runs along X, and turns each line back before handing it over. It can
 * change textPosition and leaderEndPoint on the way, so a setDimParams call that follows it stores
 * the places the layout chose.
 */
#include "modules/recomputedimblock/ordinate/OdOrdinateDimRecomputor.h"

#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/text/OdDbMText.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "modules/recomputedimblock/base/OdRecomputorEngine.h"
#include "runtime/objects/OdError.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {

const OdGeVector3d kZAxis(0, 0, 1);

// One absolute tolerance serves lengths and angles alike, so a text rotation of 1e-11 radians
// counts as unrotated.
bool isZero(double value) {
  return std::fabs(value) <= 1e-10;
}

// The counter-clockwise angle from the X axis to `v`, in [0, 2pi).
double angleFromX(const OdGeVector3d& v) {
  double angle = std::atan2(v.y, v.x);
  // atan2 answers in (-pi, pi], so the direction (0, -1) arrives as -pi/2 and is lifted to 3pi/2.
  if (angle < 0.0)
    angle += 2.0 * std::numbers::pi;
  return angle;
}

// The rotation about Z through `origin` that turns `direction` onto the X axis.
OdGeMatrix3d alignToX(const OdGeVector3d& direction, const OdGePoint3d& origin) {
  // The angle is negated because the frame has to undo the direction: (0, 1) lies at pi/2 and a
  // turn of -pi/2 brings it to (1, 0). `origin` is the fixed point of the turn, so it keeps its
  // coordinates in the new frame.
  return OdGeMatrix3d::rotation(-angleFromX(direction), kZAxis, origin);
}

// The crossings of the segment a-b with the axis-aligned box around `centre` (half sizes hw, hh);
// a corner met by two edges counts once.
std::vector<OdGePoint3d> segmentBoxCrossings(const OdGePoint3d& a, const OdGePoint3d& b,
                                             const OdGePoint3d& centre, double hw, double hh) {
  // The corners run counter-clockwise, so corner i and corner (i + 1) % 4 bound one edge and the
  // last edge closes the box.
  const OdGePoint3d corners[4] = {OdGePoint3d(centre.x - hw, centre.y - hh, 0.0),
                                  OdGePoint3d(centre.x + hw, centre.y - hh, 0.0),
                                  OdGePoint3d(centre.x + hw, centre.y + hh, 0.0),
                                  OdGePoint3d(centre.x - hw, centre.y + hh, 0.0)};
  std::vector<OdGePoint3d> found;
  const OdGeVector3d d0 = b - a;
  for (int i = 0; i < 4; ++i) {
    const OdGePoint3d& c0 = corners[i];
    const OdGeVector3d d1 = corners[(i + 1) % 4] - c0;
    // The cross product of the two directions is zero when the segment is parallel to the edge or
    // when either has no length. Such an edge is skipped, as the divisions below would fail.
    const double det = d0.x * d1.y - d0.y * d1.x;
    if (std::fabs(det) <= 1e-20)
      continue;
    // t is the position along a-b and u the position along the edge, both from 0 to 1 inside. With
    // a = (0, 0), b = (10, 0) and half sizes 3 and 1, the right edge gives det = 20, t = 6 / 20 =
    // 0.3 and u = 10 / 20 = 0.5, so the crossing is (3, 0). The left edge gives t = -0.3 and is
    // dropped.
    const double t = ((c0.x - a.x) * d1.y - (c0.y - a.y) * d1.x) / det;
    const double u = ((c0.x - a.x) * d0.y - (c0.y - a.y) * d0.x) / det;
    if (t < -1e-10 || t > 1 + 1e-10 || u < -1e-10 || u > 1 + 1e-10)
      continue;
    const OdGePoint3d crossing(a.x + d0.x * t, a.y + d0.y * t, 0.0);
    // A segment through a corner meets two edges at the same point. Callers rely on the merged
    // count, since the default text placement accepts exactly one crossing.
    bool seen = false;
    for (const OdGePoint3d& p : found)
      seen = seen || (std::fabs(p.x - crossing.x) <= 1e-10 && std::fabs(p.y - crossing.y) <= 1e-10);
    if (!seen)
      found.push_back(crossing);
  }
  return found;
}

} // namespace

// --- Snapshot ------------------------------------------------------------------------------------

void OdOrdinateDimRecomputor::getDimParams(const OdDbDimension* dimension,
                                           OdDbDimensionObjectContextData* context) {
  // The base takes its share of the snapshot first. A dimension of another kind then ends in the
  // exception, with the base members already overwritten.
  OdDimRecomputor::getDimParams(dimension, context);
  const OdDbOrdinateDimensionPtr ordinate = OdDbOrdinateDimension::cast(dimension);
  if (ordinate.isNull())
    throw OdError(eNotThatKindOfClass);
  featureLocation = ordinate->featureLocation();
  leaderEndPoint = ordinate->leaderEnd();
  dimLinePoint = ordinate->ordinateOrigin();
  measuresX = ordinate->measuresXAxis() ? 1 : 0;
}

void OdOrdinateDimRecomputor::setDimParams(OdDbDimension* dimension,
                                           OdDbDimensionObjectContextData* context) {
  OdDimRecomputor::setDimParams(dimension, context);
  const OdDbOrdinateDimensionPtr ordinate = OdDbOrdinateDimension::cast(dimension);
  if (ordinate.isNull())
    throw OdError(eNotThatKindOfClass);
  ordinate->setFeatureLocation(featureLocation);
  // leaderEndPoint may differ from the value that was read, because buildDimension moves it to the
  // text box when the user has moved the text.
  ordinate->setLeaderEnd(leaderEndPoint);
  ordinate->setOrdinateOrigin(dimLinePoint);
  if (measuresX)
    ordinate->setMeasureXAxis();
  else
    ordinate->setMeasureYAxis();
}

// --- Measurement ---------------------------------------------------------------------------------

void OdOrdinateDimRecomputor::calculateMeasurement(OdDbDimStyleTableRecord*) {
  // Both points go into the plane and are then turned so that X and Y become the measured axes.
  // The centre of the turn doesn't matter, since only the difference of the two points is used.
  // With feature.x = 12, origin.x = 4 and a linear scale of 2, the result is 16, and it is never
  // negative.
  const OdGeMatrix3d toPlane = OdGeMatrix3d::worldToPlane(normal);
  const OdGeMatrix3d turn = OdGeMatrix3d::rotation(horizontalRotation, kZAxis, OdGePoint3d());
  OdGePoint3d feature = featureLocation;
  OdGePoint3d origin = dimLinePoint;
  feature.transformBy(toPlane).transformBy(turn);
  origin.transformBy(toPlane).transformBy(turn);
  const double distance =
      measuresX ? std::fabs(feature.x - origin.x) : std::fabs(feature.y - origin.y);
  measurement = distance * linearScale;
}

// --- Layout --------------------------------------------------------------------------------------

void OdOrdinateDimRecomputor::buildDimension(OdDbEntityPtrList& entities,
                                             OdDbDimStyleTableRecord* record) {
  const double asz = scaledDimasz(record);
  const double exo = scaledDimexo(record);
  // The sign of the text gap is a switch: a negative gap asks for a box around the text, and its
  // magnitude is still the distance to keep.
  const bool boxed = scaledDimgap(record) < 0.0;
  const OdUInt16 textMove = OdUInt16(record->dimtmove());
  const OdUInt16 tad = OdUInt16(record->dimtad());
  OdGeVector3d hx, hy;
  horizontalAxes(hx, hy);

  // 1. The three points in the plane.
  const OdGeMatrix3d toPlane = OdGeMatrix3d::worldToPlane(normal);
  OdGePoint3d p14 = leaderEndPoint;
  OdGePoint3d p13 = featureLocation;
  OdGePoint3d p10 = dimLinePoint;
  p14.transformBy(toPlane);
  p13.transformBy(toPlane);
  p10.transformBy(toPlane);
  // The layout is flat, so every z is cleared. The leader end's own elevation is kept for the way
  // back to world coordinates in step 8.
  const double zSave = p14.z;
  p14.z = p13.z = p10.z = 0.0;

  // 2. The leader direction, from the text side toward the feature.
  OdGeVector3d dir = measuresX ? hy : hx;
  // With a text move mode of 2 the text travels alone and the leader keeps its stored end. In the
  // other modes the leader follows the text, so the text position decides which side the leader
  // comes from.
  const bool movedText = userTextPosition && textMove != 2;
  const OdGePoint3d reference = movedText ? OdGePoint3d(textPosition.x, textPosition.y, 0.0) : p14;
  // A positive side means `dir` points from the feature to the text, so it is reversed. With the
  // feature at (0, 0), the leader end at (0, 5) and dir = (0, 1), side is 5 and dir becomes (0,
  // -1).
  const double side = (reference - p13).dotProduct(dir);
  if (side > 0.0 || (userTextPosition && isZero(side)))
    dir = -dir;

  // 3-4. The leader frame and the dogleg points.
  const bool above = tad >= 1 && isZero(textRotation);
  const double a2 = 2.0 * asz;
  OdGeMatrix3d frame;
  OdGePoint3d q14, q13, k1, k2;
  // The frame has the leader end as its fixed point and the feature toward +X. k1 lies two arrow
  // sizes from the leader end, and k2 has the same x at the feature's height. The lambda works on
  // the outer variables by reference, so it has to run again whenever p14 changes.
  auto layFrame = [&]() {
    frame = alignToX(dir, p14);
    q14 = p14;
    q14.transformBy(frame);
    q13 = p13;
    q13.transformBy(frame);
    k1 = q14 + OdGeVector3d(a2, 0, 0);
    k2 = OdGePoint3d(k1.x, k1.y + (q13.y - q14.y), k1.z);
  };
  layFrame();

  // 5. The engine and the texts.
  OdRecomputorEngine engine;
  engine.setTextParams(OdUInt16(record->dimjust()), tad, scaledDimgap(record));
  const double gap = std::fabs(engine.textGap);
  OdSmartPtr<OdDbMText> text;
  createDimensionText(text, record);
  engine.textPosition = OdGePoint3d(textPosition.x, textPosition.y, 0.0);
  engine.measureText(text.get(), 0);
  OdSmartPtr<OdDbMText> label;
  OdSmartPtr<OdDbMText> rate;
  if (inspection) {
    engine.setInspectionParams((inspectionFlags & 0x10) ? 1 : 0, (inspectionFlags & 0x20) ? 1 : 0,
                               OdUInt8(inspectionFlags & 3));
    if (!text.isNull()) {
      createInspectionTexts(label, rate, record);
      engine.measureInspectionTexts(label.get(), rate.get(), 1);
    }
  }

  // 6. The text direction.
  OdGeVector3d textDir = (!measuresX || !isZero(textRotation)) ? hx : hy;
  textDir.rotateBy(textRotation, kZAxis);
  OdGeVector3d normalDir = kZAxis.crossProduct(textDir);
  normalDir.normalize();

  // 7. The text at its default place: its box's edge touches the leader end.
  double measuredWidth = 0.0;
  double h = 0.0;
  if (!text.isNull()) {
    h = engine.textHeight(1);
    if (!userTextPosition) {
      const OdGeMatrix3d frame2 = alignToX(textDir, p14);
      OdGeVector3d dir2 = dir;
      dir2.transformBy(frame2);
      measuredWidth = engine.textWidth(0);
      const double hw = measuredWidth / 2.0 + gap;
      const double hh = h / 2.0;
      // The probe starts at the box's centre and is ten percent longer than the half diagonal, so
      // it ends outside the box in any direction and leaves through one edge.
      const double reach = 1.1 * std::sqrt(hw * hw + hh * hh);
      const std::vector<OdGePoint3d> crossings =
          segmentBoxCrossings(p14, p14 + dir2 * reach, p14, hw, hh);
      if (crossings.size() == 1) {
        OdGePoint3d crossing = crossings.front();
        crossing.transformBy(frame2.inverse());
        // Mirroring the crossing through the leader end pushes the box away until that edge lies
        // on the end. With p14 = (10, 0), dir = (-1, 0) and a half width of 4, the crossing is (6,
        // 0) and the text centre becomes (14, 0), so the box starts at x = 10.
        OdGePoint3d placed = p14 + (p14 - crossing);
        if (above) {
          // Text above the line is lifted by half its height, and by the gap too when it has a box
          // to clear. Mode 4 puts it on the other side of the line.
          const OdGeVector3d n = tad == 4 ? -normalDir : normalDir;
          placed += n * (h / 2.0);
          if (boxed)
            placed += n * gap;
        }
        textPosition.x = placed.x;
        textPosition.y = placed.y;
      }
    }
    text->setLocation(OdGePoint3d(textPosition.x, textPosition.y, 0.0));
    text->setDirection(textDir);
    engine.textPosition = OdGePoint3d(textPosition.x, textPosition.y, 0.0);
    engine.textDirection = textDir;
  }

  // 8. A moved text: the leader ends at the text box's edge nearest the feature.
  if (movedText) {
    if (!text.isNull()) {
      const OdGePoint3d loc(text->location().x, text->location().y, 0.0);
      const OdGeMatrix3d frame3 = alignToX(text->direction(), loc);
      OdGeVector3d dir3 = dir;
      dir3.transformBy(frame3);
      const OdGeVector3d saved = text->direction();
      // The text lies along X just while its width is taken, to match the frame in which the box
      // is axis-aligned. Its real direction is restored straight after.
      text->setDirection(OdGeVector3d(1, 0, 0));
      measuredWidth = engine.textWidth(0);
      text->setDirection(saved);
      const double hw = measuredWidth / 2.0 + gap;
      const double hh = h / 2.0;
      const double reach = 1.1 * std::sqrt(hw * hw + hh * hh);
      // This probe passes right through the box, so it normally finds two edges, and the loop
      // keeps the one closer to the feature. A box shrunk to a point has no edge to meet and ends
      // in the exception.
      std::vector<OdGePoint3d> crossings =
          segmentBoxCrossings(loc - dir3 * reach, loc + dir3 * reach, loc, hw, hh);
      if (crossings.empty())
        throw OdError_InvalidIndex();
      const OdGeMatrix3d back = frame3.inverse();
      double best = 0.0;
      for (std::size_t i = 0; i < crossings.size(); ++i) {
        crossings[i].transformBy(back);
        const double distance = crossings[i].distanceTo(p13);
        if (i == 0 || distance <= best) {
          best = distance;
          p14 = crossings[i];
        }
      }
      if (above) {
        p14 -= normalDir * (h / 2.0);
        if (boxed)
          p14 -= normalDir * gap;
      }
    } else {
      p14 = OdGePoint3d();
    }
    p14.z = 0.0;
    OdGePoint3d world(p14.x, p14.y, zSave);
    world.transformBy(OdGeMatrix3d::planeToWorld(normal));
    // The new end goes back to world coordinates at its old elevation, for setDimParams to store.
    // The leader frame still hangs on the former end, so it is laid again before the dogleg is
    // bent.
    leaderEndPoint = world;
    layFrame();
  }

  // 9. The dogleg at least two arrow sizes before the feature.
  k2.x += a2;
  if (q13.x - k2.x < a2)
    k2.x = q13.x - a2;

  // 10. Above the line, the leader runs on under the text.
  if (above)
    q14.x -= measuredWidth + gap;

  // 11. The leader lines, with the extension-line properties.
  const OdGeMatrix3d back = frame.inverse();
  // The ends are taken by value because they are turned out of the leader frame in place, while
  // the caller's points are used again for the next line.
  auto addLine = [&](OdGePoint3d from, OdGePoint3d to) {
    from.transformBy(back);
    to.transformBy(back);
    OdDbLinePtr line = OdDbLine::createObject();
    line->setStartPoint(from);
    line->setEndPoint(to);
    line->setColor(record->dimclre());
    line->setLineWeight(OdDb::LineWeight(record->dimlwe()));
    if (!extLine2Linetype.isNull())
      line->setLinetypeId(extLine2Linetype);
    line->setLinetypeScale(linetypeScale);
    line->setTransparency(OdCmPackedTransparency(transparency));
    appendEntity(entities, line.get());
  };
  const OdGePoint3d start(q13.x - exo, q13.y, q13.z);
  // k1 shares q14's height by construction, so this asks whether the feature is level with the
  // leader end. If it is, one straight line replaces the dogleg.
  if (std::fabs(k1.y - k2.y) <= 1e-10 && std::fabs(k1.y - q14.y) <= 1e-10) {
    addLine(start, q14);
  } else {
    OdGePoint3d s = start;
    // A fixed extension length cuts the first leg at the feature's side and measures it from k2.
    // With an offset of 1, a fixed length of 3, k2 at 4 and the feature at 10, 6 exceeds 4 and the
    // leg starts at x = 7 instead of 9.
    if (fixedExtLineOn && std::fabs(k2.x - q13.x) > exo + fixedExtLineLength)
      s = OdGePoint3d(k2.x + fixedExtLineLength, k2.y, k2.z);
    addLine(s, k2);
    addLine(k2, k1);
    addLine(k1, q14);
  }

  // 12. The text, or the inspection frame with its texts.
  if (!text.isNull()) {
    if (!inspection) {
      appendEntity(entities, text.get());
      createTextFrame(record, text.get(), entities);
    } else {
      createInspectionFrame(record, engine, entities);
      // With an inspection frame the engine holds the places of the texts, so they replace the
      // location set in step 7.
      text->setLocation(engine.textPosition);
      text->setDirection(textDir);
      appendEntity(entities, text.get());
      if (!label.isNull()) {
        label->setLocation(engine.labelPosition);
        label->setDirection(textDir);
        appendEntity(entities, label.get());
      }
      if (!rate.isNull()) {
        rate->setLocation(engine.ratePosition);
        rate->setDirection(textDir);
        appendEntity(entities, rate.get());
      }
    }
  }

  // 13. The definition points: feature, leader end, origin.
  OdDbObjectId defpoints;
  defpointsLayerId(defpoints);
  // These are the plane copies, and p14 is the leader end after any move in step 8.
  for (const OdGePoint3d& point : {p13, p14, p10}) {
    OdDbPointPtr mark = OdDbPoint::createObject();
    mark->setPosition(point);
    mark->setColorIndex(0);
    if (!defpoints.isNull())
      mark->setLayerId(defpoints, true, false);
    mark->setTransparency(OdCmPackedTransparency(transparency));
    appendEntity(entities, mark.get());
  }
}
