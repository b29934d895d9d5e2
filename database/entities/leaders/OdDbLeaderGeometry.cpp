// Leaders: drawing (line colour, hook line and underline, arrowhead, straight or spline path,
// the frame around the text), explode, transformation, subentities and curve queries. Drawing
// works on a copy of the current per-scale vertices and never changes the stored data.

#include "database/entities/leaders/OdDbLeader.h"

#include "database/core/contexts/OdDbContextDataSubManager.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/context/OdDbObjectContextData.h"
#include "database/entities/context/OdDbObjectContextPE.h"
#include "database/entities/explode/OdGiDrawObjectForExplode.h"
#include "database/entities/leaders/OdDbFcf.h"
#include "database/entities/leaders/OdDbLeaderImpl.h"
#include "database/entities/text/OdDbMText.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeScale3d.h"
#include "geometry/values/OdGeTol.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

namespace {

// Absolute tolerance below which lengths, scales and curve parameters count as zero. Tests of
// points against planes and segments use OdGeContext::tol instead.
constexpr double kZero = 1e-10;
constexpr OdGsMarker kArrowMarker = 3;
// A straight leader numbers its segments upward from this marker, so its second segment has the
// same number as kHookMarker. A splined leader uses this one for the whole curve.
constexpr OdGsMarker kPathMarker = 4;
constexpr OdGsMarker kHookMarker = 5;

// Arrow blocks whose line runs on to the first vertex: "_None", "_Oblique", ... in any case,
// with or without the leading "_".
bool isUntrimmedArrow(const OdString& name) {
  // The name is brought to one form before comparing: one leading "_" is dropped, the rest lowered
  // and "_" put back, so "OBLIQUE" and "_Oblique" both become "_oblique".
  std::u16string key(name.wideChars());
  if (!key.empty() && key.front() == u'_')
    key.erase(0, 1);
  std::string lower = "_";
  // std::tolower is defined just for values that fit an unsigned char, so wider characters become
  // '?', which occurs in none of the names and therefore never matches.
  for (char16_t c : key)
    lower += char(c < 128 ? std::tolower(int(c)) : '?');
  static const char* const kNames[] = {"_none",     "_oblique",  "_archtick",
                                       "_dotsmall", "_integral", "_small"};
  return std::any_of(std::begin(kNames), std::end(kNames),
                     [&](const char* candidate) { return lower == candidate; });
}

// The values one drawing of a leader reads.
struct LeaderDraw {
  // The struct owns none of these pointers. drawLeader fills them and the helpers use them during
  // that one call.
  const OdDbLeader* leader = nullptr;
  const OdDbLeaderImpl* impl = nullptr;
  const OdDbLeaderObjectContextDataImpl* data = nullptr;
  OdGiCommonDraw* draw = nullptr;
  double scale = 1.0;  // DIMSCALE, 1 for 0
  double length = 0.0; // DIMASZ x scale x the data's scale ratio
  // The sign chooses the decoration: zero or more permits the underline, below zero asks for the
  // frame around the text. The value is not yet multiplied by the scale.
  double gap = 0.0;    // DIMGAP
  OdInt16 tad = 0;
  OdCmColor arrowColor;
  OdDbObjectId arrowBlock;

  OdGiSubEntityTraits& traits() const { return draw->subEntityTraits(); }
  OdDbDatabase* database() const {
    // A leader that belongs to no database falls back to the one of the drawing context. The
    // result can still be null, so callers test it before reading FILLMODE or SPLFRAME.
    if (OdDbDatabase* owner = leader->database())
      return owner;
    OdGiContext* context = draw->context();
    return context ? OdDbDatabase::cast(context->database()).get() : nullptr;
  }
  bool exploding() const { return draw->regenType() == kOdGiRegenForExplode; }
  // The annotation as an MText, null when it does not open as one.
  OdDbMTextPtr annotationText() const {
    // Type 0 is the text annotation. Other types and a null id give a null pointer without opening
    // anything.
    if (impl->m_annoType != 0 || impl->m_annotationId.isNull())
      return OdDbMTextPtr();
    return OdDbMText::cast(impl->m_annotationId.openObjectOrNull(OdDb::kForRead));
  }
};

// Turns the last vertex into a hook point and an end point by doubling it and moving the two
// copies separately. With vertices (0,0) and (10,5), x direction (1,0,0), hook not on the x
// direction, length 2, gap 0.5, scale 1 and width 6, the hook point becomes (8,5) and the
// underline ends at (16.5,5). The array must not be empty.
void addHookAndUnderline(const LeaderDraw& state, OdGePoint3dArray& points) {
  const OdDbLeaderImpl* impl = state.impl;
  const bool text = impl->m_annoType == 0;
  if (!impl->m_bHasHookLine && (state.tad == 0 || !text))
    return;
  double height = impl->m_annoHeight;
  double width = impl->m_annoWidth;
  // The measured size goes into the local variables, so the stored size stays as it is during
  // drawing.
  if (impl->m_annoSizePending)
    impl->measureAnnotation(height, width);
  // The underline has to span the text, so a width of zero is replaced by the one the text itself
  // reports.
  if (std::fabs(width) <= kZero) {
    if (const OdDbMTextPtr annotation = state.annotationText())
      width = annotation->actualWidth();
  }
  const bool onXDir = state.data->m_bHookLineOnXDir;
  const OdGeVector3d xDirection = state.data->m_xDirection;
  // When the flag is set the text lies on the negative side of the x direction. The hook point
  // then sits on the positive side of the end, and the underline runs the other way.
  const double hook = onXDir ? state.length : -state.length;
  // The copy must exist before either point moves: the earlier one becomes the hook point, the
  // later one the end of the underline. Adding a point also tells drawPath that a hook piece is
  // present.
  points.append(points.last());
  const OdUInt32 last = points.length() - 1;
  if (impl->m_bHasHookLine)
    points[last - 1] += xDirection * hook;
  if (state.tad != 0 && text && state.gap >= 0.0) {
    // The underline covers the gap between leader and text as well as the text, hence gap plus
    // width. The gap is scaled here, while the width is already in drawing units.
    const double runOn = std::fabs(state.gap) * state.scale + width;
    points[last] -= xDirection * (onXDir ? runOn : -runOn);
  }
}

// The plane's x axis of the normal: the world x axis for +z, else the arbitrary-axis one.
OdGeVector3d planeXAxis(const OdGeVector3d& normal) {
  // drawArrowHead measures its angle from this axis and then applies it inside
  // planeToWorld(normal), so both must agree on where x points or the arrow would be turned away
  // from the line.
  return normal == OdGeVector3d::kZAxis ? OdGeVector3d::kXAxis
                                        : OdGeMatrix3d::planeToWorld(normal).getXAxis();
}

// Draws the arrow with its tip at the first point, pointing away from the second. It needs at
// least two points and must run before trimFirstSegment moves the tip.
void drawArrowHead(const LeaderDraw& state, OdGiGeometry& geometry,
                   const OdGePoint3dArray& points) {
  if (!state.impl->m_bArrowHeadEnabled || std::fabs(state.length) <= kZero)
    return;
  // The arrow is left out when the first segment is shorter than two arrow lengths: length 2.5
  // needs a segment of at least 5. trimFirstSegment applies the same limit, so the line is not
  // shortened where no arrow was drawn. With two vertices and a hook line, the segment is measured
  // to the hook point.
  if (2.0 * state.length > points[0].distanceTo(points[1]))
    return;
  const OdGeVector3d normal = state.impl->m_normal;
  const OdGeVector3d direction = points[0] - points[1];
  // The angle is taken about the leader's normal, so the arrow also turns correctly in planes
  // other than world xy. A negative angle is brought into the range from 0 to 2 pi.
  double angle = planeXAxis(normal).angleTo(direction, normal);
  if (angle < 0.0)
    angle += 2.0 * std::numbers::pi;
  state.traits().setSelectionMarker(kArrowMarker);
  // An arrow block that does not open draws the default arrow.
  if (const OdDbBlockTableRecordPtr block =
          OdDbBlockTableRecord::cast(state.arrowBlock.openObjectOrNull(OdDb::kForRead));
      !block.isNull()) {
    // The block reference is a temporary object that is not added to a database here. It is drawn
    // once and let go by its smart pointer on return.
    const OdDbBlockReferencePtr arrow = OdDbBlockReference::createObject();
    arrow->setBlockTableRecord(state.arrowBlock);
    arrow->setLayerId(state.leader->layerId(), false);
    arrow->setColor(state.arrowColor, true);
    arrow->setNormal(normal);
    arrow->setPosition(points[0]);
    arrow->setScaleFactors(OdGeScale3d(state.length, state.length, state.length));
    arrow->setRotation(angle);
    geometry.draw(arrow.get());
    return;
  }
  // The factors apply from right to left: turn in the plane, map the plane to the world, scale,
  // then move to the tip. With length 3, angle 0, normal +z and the tip at the origin, the corners
  // are (-3,0.5,0), (0,0,0) and (-3,-0.5,0).
  const OdGeMatrix3d transform = OdGeMatrix3d::translation(points[0] - OdGePoint3d::kOrigin) *
                                 OdGeMatrix3d::scaling(state.length) *
                                 OdGeMatrix3d::planeToWorld(normal) *
                                 OdGeMatrix3d::rotation(angle, OdGeVector3d::kZAxis);
  OdGePoint3d corners[3] = {OdGePoint3d(-1.0, 1.0 / 6.0, 0.0), OdGePoint3d::kOrigin,
                            OdGePoint3d(-1.0, -1.0 / 6.0, 0.0)};
  for (OdGePoint3d& corner : corners)
    corner.transformBy(transform);
  OdGiSubEntityTraits& traits = state.traits();
  // The traits object is shared with the later drawing steps, so fill type and draw flags are
  // saved here and put back after the polygon. Otherwise they would carry over to the path and the
  // text frame.
  const OdGiFillType fill = traits.fillType();
  const OdUInt32 flags = traits.drawFlags();
  const OdDbDatabase* database = state.database();
  // Without a database there is no FILLMODE to read, and the arrow is filled.
  traits.setFillType(database && !database->getFILLMODE() ? kOdGiFillNever : kOdGiFillAlways);
  traits.setDrawFlags(16);
  geometry.polygon(3, corners);
  traits.setFillType(fill);
  traits.setDrawFlags(flags);
}

// Moves the start of the line from the arrow's tip to its base, so that the line does not run
// through the arrow. A segment from (0,0) to (10,0) with length 2.5 then starts at (2.5,0).
void trimFirstSegment(const LeaderDraw& state, OdGePoint3dArray& points) {
  if (!state.impl->m_bArrowHeadEnabled || std::fabs(state.length) <= kZero)
    return;
  const OdGeVector3d first = points[1] - points[0];
  if (first.length() < 2.0 * state.length)
    return;
  // A null id, or a block that does not open, means the default arrow was drawn, and the line is
  // shortened for it. Just a block found by isUntrimmedArrow keeps the line at full length.
  if (!state.arrowBlock.isNull()) {
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(state.arrowBlock.openObjectOrNull(OdDb::kForRead));
    if (!block.isNull() && isUntrimmedArrow(block->getName()))
      return;
  }
  points[0] += first.normal() * state.length;
}

// The spline through the points (merged where equal) with the leader's end tangents; false for
// fewer than two distinct points.
bool buildSpline(const OdDbLeaderImpl* impl, const OdDbLeaderObjectContextDataImpl* data,
                 OdGePoint3dArray points, OdGeNurbCurve3d& curve) {
  OdGePoint3dArray merged;
  for (const OdGePoint3d& point : points) {
    // Only neighbouring equal points are merged, so a path may still return to an earlier point.
    // Equal neighbours would give a tangent of zero length at the start or end.
    if (merged.isEmpty() || !merged.last().isEqualTo(point))
      merged.append(point);
  }
  if (merged.length() < 2)
    return false;
  OdGeVector3d endTangent;
  const OdDbObjectPtr annotation = impl->m_annotationId.isNull()
                                       ? OdDbObjectPtr()
                                       : impl->m_annotationId.openObjectOrNull(OdDb::kForRead);
  // Without an annotation that opens, the curve leaves along its last segment. With one, it ends
  // heading towards the annotation: if the hook flag is set the annotation lies on the negative
  // side, so the tangent is the reversed x direction.
  if (annotation.isNull())
    endTangent = merged.last() - merged[merged.length() - 2];
  else
    endTangent = data->m_bHookLineOnXDir ? -data->m_xDirection : data->m_xDirection;
  OdGeVector3d startTangent = merged[1] - merged[0];
  const OdGeTol tolerance(1e-10);
  OdGeStatus status = kGeStatusOk;
  startTangent.normalize(tolerance, status);
  endTangent.normalize(tolerance, status);
  curve.setFitData(merged, startTangent, endTangent, OdGeContext::tol);
  return true;
}

// Draws the line work with its selection markers. The array is changed for a splined leader,
// because the hook piece is cut off before the curve is fitted.
void drawPath(const LeaderDraw& state, OdGiGeometry& geometry, OdGePoint3dArray& points) {
  const OdGeVector3d normal = state.impl->m_normal;
  OdGiSubEntityTraits& traits = state.traits();
  if (!state.impl->m_bSplined) {
    // Each segment is a polyline of its own so that it can carry its own marker. Three vertices
    // plus a hook point make three segments with markers 4, 5 and 6.
    for (OdUInt32 i = 0; i + 1 < points.length(); ++i) {
      traits.setSelectionMarker(kPathMarker + OdGsMarker(i));
      geometry.polyline(2, points.asArrayPtr() + i, &normal);
    }
    return;
  }
  // The stored vertex count shows whether addHookAndUnderline added a point. With 3 vertices and 4
  // points, the hook piece is the 2 points from index 2 on.
  const OdUInt32 count = state.data->m_vertices.length();
  if (points.length() > count) {
    traits.setSelectionMarker(kHookMarker);
    geometry.polyline(OdInt32(points.length() - (count - 1)), points.asArrayPtr() + (count - 1),
                      &normal);
    // The array is cut back to the stored count, so the curve ends at the hook point, where the
    // straight hook piece begins, and does not bend along the underline.
    points.resize(count);
  }
  OdGeNurbCurve3d curve;
  if (!buildSpline(state.impl, state.data, points, curve))
    return;
  traits.setSelectionMarker(kPathMarker);
  geometry.nurbs(curve);
  // The control polygon is a display aid, so an exploded leader yields the curve without it.
  if (state.exploding())
    return;
  OdDbDatabase* database = state.database();
  if (!database || !database->getSPLFRAME() || curve.numControlPoints() == 0)
    return;
  OdGePoint3dArray frame;
  for (int i = 0; i < curve.numControlPoints(); ++i)
    frame.append(curve.controlPointAt(i));
  traits.setLineType(database->getLinetypeContinuousId().stub());
  geometry.polyline(OdInt32(frame.length()), frame.asArrayPtr());
}

// Draws a box around a text annotation when the gap is negative. Nothing is drawn if the
// annotation does not open as an MText or reports fewer than four corners.
void drawTextFrame(const LeaderDraw& state, OdGiGeometry& geometry) {
  if (state.gap >= 0.0)
    return;
  const OdDbMTextPtr text = state.annotationText();
  if (text.isNull())
    return;
  OdGePoint3dArray corners;
  text->getBoundingPoints(corners);
  if (corners.length() < 4)
    return;
  // After the swap the corners run round the box: top left, top right, bottom right, bottom left.
  // The offsets below rely on that order, and without it the outline would cross itself.
  std::swap(corners[2], corners[3]);
  const OdGeVector3d normal = state.impl->m_normal;
  // The factor sqrt(2) makes up for the turn by 45 degrees, so each corner moves out by the full
  // gap in both directions. With gap -2, x direction (1,0,0) and normal +z, plus is (2,2,0) and
  // minus is (2,-2,0), and the top left corner moves by (-2,2,0).
  const OdGeVector3d v = state.data->m_xDirection * (std::fabs(state.gap) * std::numbers::sqrt2);
  const OdGeVector3d plus = OdGeVector3d(v).rotateBy(std::numbers::pi / 4.0, normal);
  const OdGeVector3d minus = OdGeVector3d(v).rotateBy(-std::numbers::pi / 4.0, normal);
  OdGePoint3d frame[5] = {corners[0] - minus, corners[1] + plus, corners[2] + minus,
                          corners[3] - plus, corners[0] - minus};
  geometry.polyline(5, frame, &normal);
}

// Shared by world and viewport drawing. It gathers the dimension settings and the vertices of the
// current scale into one LeaderDraw, then runs the drawing steps in a fixed order.
void drawLeader(const OdDbLeader* leader, OdGiCommonDraw* draw, OdGiGeometry& geometry) {
  LeaderDraw state;
  state.leader = leader;
  OdDbLeaderImpl* impl = OdDbLeaderImpl::getImpl(leader);
  state.impl = impl;
  state.draw = draw;
  state.data = impl->currentContextData(leader, draw);
  // The steps below read the first two points without checking, so this test protects all of them.
  if (state.data->m_vertices.length() < 2)
    return;
  OdGePoint3dArray points = state.data->m_vertices;
  const double scale = leader->dimscale();
  // A DIMSCALE of 0 would shrink the arrow to nothing, so it counts as 1. DIMASZ 0.18 with
  // DIMSCALE 0 and a scale ratio of 2 gives an arrow length of 0.36.
  state.scale = std::fabs(scale) <= kZero ? 1.0 : scale;
  state.length = leader->dimasz() * state.scale * state.data->m_scaleRatio;
  state.gap = leader->dimgap();
  state.tad = leader->dimtad();
  state.arrowBlock = leader->dimldrblk();
  const OdCmColor lineColor = leader->dimclrd();
  OdGiSubEntityTraits& traits = state.traits();
  // For a by-block line colour, 0xFFFF in m_byBlockColor leaves the current trait colour alone,
  // and any other value replaces it. The arrow block then takes the leader entity's own colour.
  if (lineColor.isByBlock()) {
    if (impl->m_byBlockColor != 0xFFFF)
      traits.setColor(impl->m_byBlockColor);
    state.arrowColor = leader->color();
  } else {
    traits.setTrueColor(lineColor.entityColor());
    state.arrowColor = lineColor;
  }
  // The order matters. The hook point can be the far end of the first segment, so it is set before
  // the arrow is aimed and measured, and the arrow needs the true tip, so the line is shortened
  // after it.
  addHookAndUnderline(state, points);
  drawArrowHead(state, geometry, points);
  trimFirstSegment(state, points);
  drawPath(state, geometry, points);
  drawTextFrame(state, geometry);
}

} // namespace

bool OdDbLeader::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  requireOpenForRead();
  OdDbLeaderImpl* impl = OdDbLeaderImpl::getImpl(this);
  if (worldDraw->regenType() == kOdGiRegenForExtents) {
    const OdDbLeaderObjectContextDataImpl* data = impl->currentContextData(this, worldDraw);
    if (!data->m_vertices.isEmpty()) {
      // The extents come from the stored vertices alone, without arrowhead, hook line or text
      // frame. With no vertices, none are set.
      OdGeExtents3d extents;
      for (const OdGePoint3d& vertex : data->m_vertices)
        extents.addPoint(vertex);
      worldDraw->geometry().setExtents(extents);
    }
    return true;
  }
  // The vertices of an annotative leader depend on the annotation scale, which can differ between
  // viewports. Returning false asks for subViewportDraw to be called for each viewport.
  if (impl->isAnnotative())
    return false;
  drawLeader(this, worldDraw, worldDraw->geometry());
  return true;
}

void OdDbLeader::subViewportDraw(OdGiViewportDraw* viewportDraw) const {
  requireOpenForRead();
  drawLeader(this, viewportDraw, viewportDraw->geometry());
}

// --- Update from the annotation ---

namespace {

// Whether a point with the normal lies in the leader's plane (global tolerance).
bool inLeaderPlane(const OdDbLeaderImpl* impl, const OdGeVector3d& normal,
                   const OdGePoint3d& point) {
  // Parallel includes opposite, so an annotation whose normal points the other way is still
  // accepted.
  if (!normal.isParallelTo(impl->m_normal))
    return false;
  OdGeVector3d unit = impl->m_normal;
  if (unit.isZeroLength())
    return false;
  // The dot product is a distance from the plane only when the normal has unit length.
  unit.normalize();
  return std::fabs((point - impl->m_planeOrigin).dotProduct(unit)) <= OdGeContext::tol.equalPoint();
}

// The x coordinate of a point in the system at the second-to-last vertex whose x axis is the
// data's x direction.
double xAlongDirection(const OdDbLeaderObjectContextDataImpl& data, const OdGePoint3d& point) {
  // Tells on which side of the previous vertex a point lies: with that vertex at (2,0), the point
  // (10,5) and the x direction (1,0,0), the result is 8. At least two vertices are required. A
  // zero x direction gives 0.
  OdGeVector3d axis = data.m_xDirection;
  if (axis.isZeroLength())
    return 0.0;
  axis.normalize();
  return (point - data.m_vertices[data.m_vertices.length() - 2]).dotProduct(axis);
}

void replaceLastVertex(OdDbLeaderObjectContextDataImpl& data, const OdGePoint3d& point) {
  data.m_vertices[data.m_vertices.length() - 1] = point;
}

} // namespace

// Fits the end of the leader to its annotation: finds the side on which the annotation lies, sets
// the hook flag from it, moves the last vertex and stores the annotation's size. The type selects
// MText (0), feature control frame (1) or block reference (2). Other types just refresh the hook
// line flag.
OdResult OdDbLeaderImpl::updateFromAnnotation(OdDbLeaderObjectContextDataImpl& data,
                                              OdDbObject* annotation, const OdDbLeader* leader) {
  switch (m_annoType) {
  case 0: {
    OdDbMText* text = OdDbMText::cast(annotation).get();
    if (!text || !inLeaderPlane(this, text->normal(), text->location()))
      return eNotApplicable;
    double scale = leader->dimscale();
    if (std::fabs(scale) <= kZero)
      scale = 1.0;
    // The sign of the gap merely asks for a text frame, so the distance uses its absolute value.
    const double gap = std::fabs(leader->dimgap()) * scale;
    if (data.m_vertices.length() < 2)
      return eDegenerateGeometry;
    // Must be set before the next call, because xAlongDirection measures along this stored
    // direction.
    data.m_xDirection = text->direction();
    double c = xAlongDirection(data, text->location());
    const double textWidth = std::max(text->width(), text->actualWidth());
    m_annoHeight = text->actualHeight();
    m_annoWidth = text->actualWidth();
    m_annoSizePending = false;
    // A text of no size has no side to attach to. The x direction and the size are already stored
    // at this point, but the last vertex has not moved.
    if (m_annoHeight == 0.0 && m_annoWidth == 0.0)
      return eNotApplicable;
    const int attachment = int(text->attachment());
    // The text's side away from the leader gets a middle attachment; the text stays in place. A
    // text that is read-only here (it is notifying its change) keeps its attachment, and the end
    // is found from a copy given the new one.
    OdGePoint3d location = text->location();
    const auto reattach = [&](OdDbMText::AttachmentPoint point) {
      if (text->isWriteEnabled()) {
        text->setAttachmentMovingLocation(point);
        location = text->location();
        return;
      }
      const OdDbMTextPtr copy = OdDbMText::cast(text->cloneObject());
      if (copy.isNull())
        return;
      copy->setAttachmentMovingLocation(point);
      location = copy->location();
    };
    switch (attachment) {
    case 1:
    case 4:
    case 7:
      // For a left attachment, half the width is added to reach the text's centre, whose sign
      // decides the side. At -3 with width 4 the centre is at -1, so the text lies behind the
      // previous vertex and the leader must meet its right edge.
      c += textWidth / 2.0;
      if (c >= 0.0) {
        data.m_bHookLineOnXDir = false;
      } else {
        reattach(OdDbMText::kMiddleRight);
        data.m_bHookLineOnXDir = true;
      }
      break;
    case 3:
    case 6:
    case 9:
      // The mirror case: the centre lies half a width before a right attachment. At 3 with width 4
      // the centre is at 1, so the leader meets the left edge.
      c -= textWidth / 2.0;
      if (c > 0.0) {
        reattach(OdDbMText::kMiddleLeft);
        data.m_bHookLineOnXDir = false;
      } else {
        data.m_bHookLineOnXDir = true;
      }
      break;
    case 2:
    case 5:
    case 8:
      // A centred attachment already marks the middle of the text, so c needs no correction, and
      // one of the two sides has to be chosen in either case.
      if (c > 0.0) {
        reattach(OdDbMText::kMiddleLeft);
        data.m_bHookLineOnXDir = false;
      } else {
        reattach(OdDbMText::kMiddleRight);
        data.m_bHookLineOnXDir = true;
      }
      break;
    default:
      break;
    }
    OdGeVector3d textDirection = text->direction();
    if (!textDirection.isZeroLength())
      textDirection.normalize();
    OdGePoint3d end = location + data.m_annotationOffset;
    // The end stops one gap short of the text, on the leader's side. With the text at (10,5),
    // direction (1,0,0), a positive c and gap 0.5, the offset gives (9.5,5).
    end += textDirection * (c >= 0.0 ? -gap : gap);
    if (leader->dimtad() != 0) {
      double drop = m_annoHeight;
      if (attachment >= 4 && attachment <= 6)
        drop = m_annoHeight / 2.0;
      else if (attachment >= 7 && attachment <= 9)
        drop = 0.0;
      // The x direction crossed with the normal points down across the text: (1,0,0) and (0,0,1)
      // give (0,-1,0). The end moves that way so that the line can pass beneath the text.
      OdGeVector3d down = data.m_xDirection.crossProduct(m_normal);
      if (!down.isZeroLength())
        end += down.normalize() * (drop + gap);
    }
    replaceLastVertex(data, end);
    break;
  }
  case 1: {
    if (data.m_vertices.length() < 2)
      return eDegenerateGeometry;
    const OdDbFcf* frame = OdDbFcf::cast(annotation).get();
    if (!frame || !inLeaderPlane(this, frame->normal(), frame->location()))
      return eNotApplicable;
    OdGePoint3dArray corners;
    frame->getBoundingPoints(corners);
    // A frame whose text lays out to no row has no box to end at.
    if (corners.length() < 4)
      return eNotApplicable;
    data.m_xDirection = frame->direction();
    const double width = corners[0].distanceTo(corners[1]);
    // The frame's location is at one end of its box, so half the width leads to the centre, which
    // decides the side as it does for text.
    const double c = xAlongDirection(data, frame->location()) + width / 2.0;
    m_annoHeight = width;
    m_annoWidth = corners[0].distanceTo(corners[3]);
    m_annoSizePending = false;
    OdGePoint3d end = frame->location() + data.m_annotationOffset;
    if (c > 0.0) {
      data.m_bHookLineOnXDir = false;
    } else {
      data.m_bHookLineOnXDir = true;
      OdGeVector3d frameDirection = frame->direction();
      // When the frame lies behind the previous vertex, the leader ends at its other end. A
      // location at -8 with width 6 has its centre at -5, and the leader ends at -2.
      if (!frameDirection.isZeroLength())
        end += frameDirection.normalize() * width;
    }
    replaceLastVertex(data, end);
    break;
  }
  case 2: {
    const OdDbBlockReference* reference = OdDbBlockReference::cast(annotation).get();
    if (!reference)
      return eNotApplicable;
    m_annoHeight = 0.0;
    m_annoWidth = 0.0;
    m_annoSizePending = false;
    // A block reference needs no minimum number of vertices: the old end is removed if there is
    // one, and the new end is added from the block's position and both offsets.
    if (!data.m_vertices.isEmpty())
      data.m_vertices.removeAt(data.m_vertices.length() - 1);
    data.m_vertices.append(reference->position() + data.m_blockOffset + data.m_annotationOffset);
    break;
  }
  default:
    break;
  }
  // Runs last so that it works from the new end vertex and direction. The early returns above
  // leave the flag as it was.
  updateHookLineFlag(data);
  return eOk;
}

// --- Transformation ---

namespace {

// The per-scale geometry of a leader through the matrix: offsets as vectors, vertices as points,
// the x direction turned and made a unit vector again. The length the x direction had.
double transformLeaderData(OdDbLeaderObjectContextDataImpl& data, const OdGeMatrix3d& transform) {
  // Transforming a vector leaves out the translation, so moving the leader does not change these
  // offsets.
  data.m_annotationOffset.transformBy(transform);
  data.m_blockOffset.transformBy(transform);
  for (OdGePoint3d& vertex : data.m_vertices)
    vertex.transformBy(transform);
  data.m_xDirection.transformBy(transform);
  const double length = data.m_xDirection.length();
  // A matrix that flattens the x direction leaves it at zero length, and dividing by that is
  // avoided.
  if (std::fabs(length) > kZero)
    data.m_xDirection /= length;
  return length;
}

// The leader's own data through the matrix (not its per-scale context data).
void transformOwnData(OdDbLeaderImpl* impl, const OdGeMatrix3d& transform) {
  // The y axis has to be taken before the normal and the x direction change. Its length after the
  // transformation is the scale factor for the height, just as xLength is for the width: a uniform
  // scale of 2 turns a size of 3 by 1 into 6 by 2.
  OdGeVector3d yAxis = impl->m_normal.crossProduct(impl->m_defaultData.m_xDirection);
  const double xLength = transformLeaderData(impl->m_defaultData, transform);
  impl->m_planeOrigin.transformBy(transform);
  impl->m_normal.transformBy(transform);
  OdGeStatus status = kGeStatusOk;
  impl->m_normal.normalize(OdGeTol(1e-10), status);
  // A size still waiting to be measured is settled first, so that the factors multiply real
  // values.
  impl->measureAnnotationIfPending();
  impl->m_annoWidth *= xLength;
  yAxis.transformBy(transform);
  impl->m_annoHeight *= yAxis.length();
}

} // namespace

// Transforms the leader's own data and its xdata, then, for an annotative leader, the data kept
// for each annotation scale. Leaving out the last part would make the leader jump back when
// another scale becomes current.
OdResult OdDbLeader::subTransformBy(const OdGeMatrix3d& transform) {
  requireOpenForWrite();
  OdDbLeaderImpl* impl = OdDbLeaderImpl::getImpl(this);
  transformOwnData(impl, transform);
  transformXDataBy(transform);
  if (impl->isAnnotative()) {
    if (OdDbContextDataSubManager* contexts = impl->annotationScaleContexts()) {
      for (OdUInt32 index = 0; index < contexts->contextCount(); ++index) {
        const OdDbLeaderObjectContextDataPtr data =
            OdDbLeaderObjectContextData::cast(contexts->dataAt(index).get());
        if (data.isNull())
          continue;
        // Data that is a database object may be open just for reading and must be upgraded before
        // it is changed. Data without an object id needs no upgrade.
        if (!data->objectId().isNull() && !data->isWriteEnabled())
          data->upgradeToWrite();
        transformLeaderData(
            *static_cast<OdDbLeaderObjectContextDataImpl*>(OdDbObjectImpl::getImpl(data.get())),
            transform);
      }
    }
  }
  return eOk;
}

OdResult OdDbLeader::subGetTransformedCopy(const OdGeMatrix3d& transform,
                                           OdSmartPtr<OdDbEntity>& copy) const {
  requireOpenForRead();
  // A matrix that skews or scales unevenly, such as 2 in x and 1 in y, is refused, and copy is
  // left untouched.
  if (!transform.isUniformOrthogonal())
    return eExplodeBeforeTransform;
  const OdDbLeaderPtr leader = OdDbLeader::cast(cloneObject().get());
  if (leader.isNull())
    return eExplodeBeforeTransform;
  transformOwnData(OdDbLeaderImpl::getImpl(leader.get()), transform);
  leader->transformXDataBy(transform);
  copy = leader.get();
  return eOk;
}

OdResult OdDbLeader::subExplode(OdRxObjectPtrArray& entities) const {
  requireOpenForRead();
  OdGiDrawObjectForExplodeLeader drawer;
  return drawer.explode(this, entities);
}

// --- Subentities: type 5, the selection marker as index ---

namespace {

constexpr OdDb::SubentType kLeaderSubent = OdDb::SubentType(5);

// Whether a marker names a drawn piece: 0 yes, 5 no; -1 for a straight leader's marker past its
// segments (ignored, no path and no error).
int checkMarker(const OdDbLeaderImpl* impl, OdGsMarker marker, int vertexCount) {
  if (marker < 1)
    return 5;
  if (marker == kArrowMarker && !impl->m_bArrowHeadEnabled)
    return 5;
  if (impl->m_bSplined)
    return marker >= kArrowMarker && marker <= kHookMarker ? 0 : 5;
  return marker - 3 > vertexCount ? -1 : 0;
}

} // namespace

OdResult OdDbLeader::subSubentityQuery17(OdDb::SubentType type, OdGsMarker selectionMarker,
                                         const OdGePoint3d& /*pickPoint*/,
                                         const OdGeMatrix3d& /*viewTransform*/,
                                         OdDbSubentityPathArray& paths,
                                         const OdDbObjectIdArray* /*nestingPath*/) const {
  requireOpenForRead();
  if (type != kLeaderSubent)
    return eWrongSubentityType;
  OdDbLeaderImpl* impl = OdDbLeaderImpl::getImpl(this);
  // A positive result is an error, while a negative one returns eOk with no path added, so a
  // caller cannot take eOk to mean that a path exists.
  const int check =
      checkMarker(impl, selectionMarker, int(impl->currentContextData(this)->m_vertices.length()));
  if (check > 0)
    return eInvalidInput;
  if (check == 0) {
    OdDbObjectIdArray ids;
    ids.append(objectId());
    paths.append(OdDbSubentityPath(ids, kLeaderSubent, OdInt32(selectionMarker)));
  }
  return eOk;
}

OdResult OdDbLeader::subGetGsMarkersAtSubentPath(const OdDbSubentityPath& path,
                                                 OdGsMarkerArray& markers) const {
  requireOpenForRead();
  if (path.type() != kLeaderSubent)
    return eInvalidInput;
  OdDbLeaderImpl* impl = OdDbLeaderImpl::getImpl(this);
  // The path index is the marker itself, so the same check applies here and a path made by
  // subSubentityQuery17 leads back to its marker.
  const int check =
      checkMarker(impl, path.index(), int(impl->currentContextData(this)->m_vertices.length()));
  if (check > 0)
    return eInvalidInput;
  if (check == 0)
    markers.append(OdGsMarker(path.index()));
  return eOk;
}

// --- Curve queries over the current data: segments, or the spline through the vertices ---

namespace {

// A snapshot that each query builds anew, so nothing has to be kept up to date when the leader
// changes. It holds the stored vertices, without hook line, underline or arrow trimming.
// splineBuilt also stays false for a straight leader.
struct LeaderPath {
  OdGePoint3dArray vertices;
  bool splined = false;
  OdGeNurbCurve3d spline;
  bool splineBuilt = false;
};

LeaderPath leaderPath(const OdDbLeader* leader) {
  leader->requireOpenForRead();
  OdDbLeaderImpl* impl = OdDbLeaderImpl::getImpl(leader);
  const OdDbLeaderObjectContextDataImpl* data = impl->currentContextData(leader);
  LeaderPath path;
  path.vertices = data->m_vertices;
  path.splined = impl->m_bSplined;
  if (path.splined && path.vertices.length() >= 2)
    path.splineBuilt = buildSpline(impl, data, path.vertices, path.spline);
  return path;
}

} // namespace

OdResult OdDbLeader::getStartParam(double& startParam) const {
  const LeaderPath path = leaderPath(this);
  if (path.vertices.length() < 2 || (path.splined && !path.splineBuilt))
    return eDegenerateGeometry;
  startParam = 0.0;
  return eOk;
}

OdResult OdDbLeader::getEndParam(double& endParam) const {
  const LeaderPath path = leaderPath(this);
  const OdUInt32 n = path.vertices.length();
  if (n < 2)
    return eDegenerateGeometry;
  // A straight leader's parameter counts segments, while a splined one uses the sum of distances
  // between vertices. For (0,0), (3,4) and (3,10) the end parameter is 2 when straight and 5 + 6 =
  // 11 when splined.
  if (!path.splined) {
    endParam = double(n - 1);
    return eOk;
  }
  double length = 0.0;
  for (OdUInt32 i = 0; i + 1 < n; ++i)
    length += path.vertices[i].distanceTo(path.vertices[i + 1]);
  endParam = length;
  return eOk;
}

OdResult OdDbLeader::getStartPoint(OdGePoint3d& startPoint) const {
  const LeaderPath path = leaderPath(this);
  if (path.vertices.isEmpty())
    return eDegenerateGeometry;
  // The ends are read from the vertices for both kinds, so a single vertex is enough and no spline
  // is needed.
  startPoint = path.vertices[0];
  return eOk;
}

OdResult OdDbLeader::getEndPoint(OdGePoint3d& endPoint) const {
  const LeaderPath path = leaderPath(this);
  if (path.vertices.isEmpty())
    return eDegenerateGeometry;
  endPoint = path.vertices.last();
  return eOk;
}

OdResult OdDbLeader::getPointAtParam(double param, OdGePoint3d& point) const {
  const LeaderPath path = leaderPath(this);
  const int n = int(path.vertices.length());
  if (path.splined) {
    if (!path.splineBuilt)
      return eDegenerateGeometry;
    point = path.spline.evalPoint(param);
    return eOk;
  }
  if (n < 2)
    return eDegenerateGeometry;
  if (param < 0.0 || param > double(n - 1))
    return eInvalidInput;
  // The last vertex is handled separately because rounding down would give the index n - 1, and
  // the interpolation below would read one vertex past the end.
  if (param == double(n - 1)) {
    point = path.vertices.last();
    return eOk;
  }
  // The whole part picks the segment and the fraction the place on it: on (0,0), (4,0), (4,8) the
  // parameter 1.25 gives (4,2).
  const int i = int(std::floor(param));
  point = path.vertices[i] + (path.vertices[i + 1] - path.vertices[i]) * (param - double(i));
  return eOk;
}

OdResult OdDbLeader::getParamAtPoint(const OdGePoint3d& point, double& param) const {
  const LeaderPath path = leaderPath(this);
  if (path.splined) {
    if (!path.splineBuilt)
      return eDegenerateGeometry;
    param = path.spline.paramOf(point);
    return eOk;
  }
  for (OdUInt32 i = 0; i + 1 < path.vertices.length(); ++i) {
    const OdGePoint3d& from = path.vertices[i];
    const OdGePoint3d& to = path.vertices[i + 1];
    const double length = from.distanceTo(to);
    // A point lies on a segment when its distances to both ends add up to the segment's length.
    // The first match wins. Segments of zero length are skipped, which also avoids dividing by
    // zero.
    const double along = from.distanceTo(point) + point.distanceTo(to);
    if (length > 0.0 && std::fabs(along - length) <= OdGeContext::tol.equalPoint()) {
      param = double(i) + from.distanceTo(point) / length;
      return eOk;
    }
  }
  return eInvalidInput;
}

OdResult OdDbLeader::getDistAtParam(double param, double& dist) const {
  const LeaderPath path = leaderPath(this);
  const OdUInt32 n = path.vertices.length();
  if (n < 2)
    return eDegenerateGeometry;
  if (path.splined) {
    if (!path.splineBuilt)
      return eDegenerateGeometry;
    dist = path.spline.length(0.0, param);
    return eOk;
  }
  dist = 0.0;
  // For a straight leader, parameters outside the range are clamped rather than refused: below
  // zero gives distance 0, and past the end gives the full length.
  if (param < -kZero)
    return eOk;
  double remaining = std::min(param, double(n));
  for (OdUInt32 i = 0; i + 1 < n; ++i) {
    const double length = path.vertices[i].distanceTo(path.vertices[i + 1]);
    // The margin above 1 keeps a parameter that falls on a vertex in the segment ending there.
    // With segments of 5 and 6, the parameter 1.5 gives 5 + 6 x 0.5 = 8.
    if (remaining > 1.0000000001) {
      dist += length;
      remaining -= 1.0;
      continue;
    }
    dist += length * remaining;
    return eOk;
  }
  return eOk;
}

OdResult OdDbLeader::getParamAtDist(double dist, double& param) const {
  const LeaderPath path = leaderPath(this);
  const OdUInt32 n = path.vertices.length();
  if (n < 2)
    return eDegenerateGeometry;
  if (path.splined) {
    if (!path.splineBuilt)
      return eDegenerateGeometry;
    param = path.spline.paramAtLength(0.0, dist, true);
    return eOk;
  }
  // Unlike getDistAtParam, this query refuses distances outside the leader.
  if (dist < -kZero)
    return eInvalidInput;
  param = 0.0;
  double remaining = dist;
  for (OdUInt32 i = 0; i + 1 < n; ++i) {
    const double length = path.vertices[i].distanceTo(path.vertices[i + 1]);
    // The inverse walk: with segments of 5 and 6, distance 8 passes the first, leaves 3 and gives
    // 1 + 3/6 = 1.5. The tolerance lets a distance equal to the total length still end on the last
    // segment.
    if (remaining <= length + kZero) {
      param += length > 0.0 ? remaining / length : 0.0;
      return eOk;
    }
    param += 1.0;
    remaining -= length;
  }
  return remaining > kZero ? eInvalidInput : eOk;
}

OdResult OdDbLeader::getFirstDeriv(double param, OdGeVector3d& firstDeriv) const {
  const LeaderPath path = leaderPath(this);
  const int n = int(path.vertices.length());
  if (n < 2)
    return eDegenerateGeometry;
  if (path.splined) {
    if (!path.splineBuilt)
      return eDegenerateGeometry;
    OdGeVector3dArray derivatives;
    path.spline.evalPoint(param, 1, derivatives);
    if (derivatives.isEmpty())
      return eDegenerateGeometry;
    firstDeriv = derivatives[0];
    return eOk;
  }
  // Parameters outside the range by no more than the tolerance are accepted, so values with small
  // rounding errors at either end still work.
  if (param < -kZero || param > double(n - 1) + kZero)
    return eInvalidInput;
  // No segment starts at the last vertex, so the one that ends there is used. At an inner vertex
  // the code below takes the following segment.
  if (std::fabs(param - double(n - 1)) <= kZero) {
    firstDeriv = path.vertices[n - 1] - path.vertices[n - 2];
    return eOk;
  }
  const int i = std::max(0, int(param));
  // The vector is not normalised: the parameter grows by 1 along each segment, so the derivative
  // is the whole segment.
  firstDeriv = path.vertices[i + 1] - path.vertices[i];
  return eOk;
}

// Refused for straight and splined leaders alike, and the output argument is not written.
OdResult OdDbLeader::getSecondDeriv(double /*param*/, OdGeVector3d& /*secondDeriv*/) const {
  requireOpenForRead();
  return eNotApplicable;
}
