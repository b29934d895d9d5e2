// The hatch's data operations: cache, pattern names, gradient colours, the gradient check of
// files, pattern placement, area and the extents of the loops.

#include "database/entities/planar/OdDbPlanarEntitiesImpl.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/host/OdHatchPatternManager.h"
#include "database/core/symboltables/OdAbstractViewPE.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "geometry/curves/OdGeCircArc2d.h"
#include "geometry/curves/OdGeCurve2d.h"
#include "geometry/curves/OdGeEllipArc2d.h"
#include "geometry/curves/OdGeLineSeg2d.h"
#include "geometry/curves/OdGeSegmentChain2d.h"
#include "geometry/nurbs/OdGeNurbCurve2d.h"
#include "geometry/values/OdGeExtents2d.h"
#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGeMatrix2d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"

#include <cmath>
#include <numbers>

namespace {

// Keeps a hatch's stored definition in step with what is derived from it. The pattern setters
// store a value, drop the cached geometry and rebuild the pattern lines through loadPatternLines;
// as that method leaves a filled list alone, the list has to be emptied first. transformBy moves
// definition, pattern lines, loops and cached geometry together instead of rebuilding them. Area
// and extents are computed from the loops on demand, by one path for polylines and another for
// lists of edges. The free functions at the end place pattern lines and blend gradient colours.
constexpr double kBulgeTolerance = 1e-10;

// The area between an edge and its chord, negative for a clockwise arc.
double chordArea(const OdGeCurve2d& edge) {
  OdGeInterval interval;
  edge.getInterval(interval);
  double area = 0.0;
  if (!edge.area(interval.lowerBound(), interval.upperBound(), area))
    return 0.0;
  if (edge.type() == kCircArc2d && static_cast<const OdGeCircArc2d&>(edge).isClockwise())
    return -area;
  if (edge.type() == kEllipArc2d && static_cast<const OdGeEllipArc2d&>(edge).isClockwise())
    return -area;
  return area;
}

bool isEdgeKind(OdGeEntityKind kind) {
  return kind == kLineSeg2d || kind == kCircArc2d || kind == kEllipArc2d || kind == kNurbCurve2d;
}

// The unsigned area of an edge loop: the segment areas of the curved edges and the fan of
// triangles from the first edge's start point.
double edgeLoopArea(const std::vector<std::unique_ptr<OdGeCurve2d>>& edges) {
  // Every fan triangle has its tip here. The caller must not pass an empty list, because front()
  // is read at once.
  OdGePoint2d first;
  if (!edges.front() || !edges.front()->hasStartPoint(first))
    return 0.0;
  double sum = 0.0;
  for (const auto& edge : edges) {
    if (!edge || !isEdgeKind(edge->type()))
      continue;
    if (edge->type() != kLineSeg2d)
      sum += chordArea(*edge);
    OdGePoint2d start;
    OdGePoint2d end;
    if (!edge->hasStartPoint(start) || !edge->hasEndPoint(end))
      continue;
    // Signed area of the triangle first, start, end, positive when counterclockwise, so
    // overlapping parts of a concave loop cancel out. A unit square from (0,0) gives 0, 0.5, 0.5
    // and 0, which is 1.
    sum +=
        ((end.y - first.y) * (start.x - first.x) - (end.x - first.x) * (start.y - first.y)) / 2.0;
  }
  return std::fabs(sum);
}

void addPolylineExtents(OdGeSegmentChain2d& chain, bool withClosing, OdGeExtents2d& extents) {
  const OdGePoint2dArray& vertices = chain.vertices();
  const OdGeDoubleArray& bulges = chain.bulges();
  const OdUInt32 count = vertices.length();
  for (OdUInt32 i = 0; i < count; ++i)
    extents.addPoint(vertices[i]);
  // The closing segment runs from the last vertex to the first: three vertices have three segments
  // with it and two without, and a single vertex has none.
  const OdUInt32 segments = count < 2 ? 0 : (withClosing ? count : count - 1);
  for (OdUInt32 i = 0; i < segments; ++i) {
    const double bulge = i < bulges.length() ? bulges[i] : 0.0;
    const OdGePoint2d& start = vertices[i];
    const OdGePoint2d& end = vertices[(i + 1) % count];
    // A straight segment lies within the box of its two ends, already added above, and equal ends
    // define no arc.
    if (std::fabs(bulge) <= kBulgeTolerance || start == end)
      continue;
    const OdGeCircArc2d arc(start, end, bulge);
    arc.addToExtents(extents);
  }
}

void addEdgeExtents(const OdGeCurve2d& edge, OdGeExtents2d& extents) {
  switch (edge.type()) {
  case kCircArc2d:
    static_cast<const OdGeCircArc2d&>(edge).addToExtents(extents);
    break;
  case kEllipArc2d:
    static_cast<const OdGeEllipArc2d&>(edge).addExtents(extents);
    break;
  case kLineSeg2d: {
    const auto& line = static_cast<const OdGeLineSeg2d&>(edge);
    extents.addPoint(line.startPoint());
    extents.addPoint(line.endPoint());
    break;
  }
  case kNurbCurve2d: {
    const auto& spline = static_cast<const OdGeNurbCurve2d&>(edge);
    // With positive weights the control points enclose the curve, so the box may be larger than
    // the curve itself.
    for (int i = 0; i < spline.numControlPoints(); ++i)
      extents.addPoint(spline.controlPointAt(i));
    break;
  }
  default:
    break;
  }
}

// Rounds half up and keeps the value to a byte.
OdUInt8 roundedChannel(double value) {
  // 127.5 becomes 128 and 127.4 becomes 127. The mask wraps instead of clamping, so the value has
  // to lie between 0 and 255.
  const double floor = std::floor(value);
  const double rounded = value - floor >= 0.5 ? floor + 1.0 : floor;
  return OdUInt8(OdInt64(rounded) & 0xFF);
}

void rgbOf(const OdCmColor& color, OdUInt8& red, OdUInt8& green, OdUInt8& blue) {
  const OdCmColor::ColorMethod method = color.colorMethod();
  if (method != OdCmPackedColor::kByColor && method != OdCmPackedColor::kByACI)
    return;
  red = color.red();
  green = color.green();
  blue = color.blue();
}

} // namespace

OdDbHatchImpl* OdDbHatchImpl::getImpl(const OdDbHatch* hatch) {
  return static_cast<OdDbHatchImpl*>(OdDbObjectImpl::getImpl(hatch));
}

OdDbHatchImpl::OdDbHatchImpl() {
  createContextDataManager();
}

// The pattern lines aren't part of the cache: a caller that changes the pattern empties them
// itself.
void OdDbHatchImpl::clearCache() {
  m_segmentStartPoints.clear();
  m_segmentEndPoints.clear();
  m_cachedGeometry = SharedOwningPtr<FillShell>();
  m_cacheValid = false;
}

OdString OdDbHatchImpl::parsePatternName(const OdString& name, OdInt32 patternType, bool& inner,
                                         bool& outer, bool& solid) {
  inner = false;
  outer = false;
  solid = false;
  OdString parsed = name;
  // The suffix must match in case, while SOLID may be written in any case. ANSI31,_O gives ANSI31
  // with outer set.
  const OdString suffix = parsed.rightPart(3);
  inner = suffix == u",_I";
  outer = suffix == u",_O";
  if (inner || outer)
    parsed = parsed.leftPart(parsed.length() - 3);
  solid = parsed.compareIgnoringCase(u"SOLID") == 0 || parsed.compareIgnoringCase(u"_SOLID") == 0;
  if (solid && patternType != 1)
    throw OdError(eInvalidInput);
  return parsed;
}

void OdDbHatchImpl::setPattern(OdInt32 patternType, const OdString& name) {
  bool inner = false;
  bool outer = false;
  bool solid = false;
  // Parsed before the hatch is touched, so a solid name with the wrong type throws and leaves it
  // unchanged.
  const OdString stripped = parsePatternName(name, patternType, inner, outer, solid);
  clearCache();
  // A suffix sets the style even when the pattern itself turns out to be the same below.
  if (inner)
    m_hatchStyle = 2;
  else if (outer)
    m_hatchStyle = 1;
  if (solid && !m_solidFill)
    sortAllEdgeLoops();
  if (patternType == m_patternType && stripped == m_patternName && solid == m_solidFill)
    return;
  m_patternType = patternType;
  m_patternName = stripped;
  m_solidFill = solid;
  // Emptied first, or loadPatternLines would return at once with the old lines still in place.
  m_patternLines.clear();
  if (solid)
    return;
  loadPatternLines();
  if (m_patternLines.isEmpty())
    throw OdError(eBadNameForHatchPattern);
}

namespace {

// Stores a changed pattern value and loads the lines again.
void reloadWith(OdDbHatchImpl* impl, OdDbHatch* hatch, double& field, double value) {
  if (field == value)
    return;
  hatch->requireOpenForWrite();
  impl->clearCache();
  // The field is a member of impl, so loadPatternLines picks up the new value from there.
  field = value;
  impl->patternLines().clear();
  impl->loadPatternLines();
}

} // namespace

void OdDbHatchImpl::setPatternAngle(OdDbHatch* hatch, double angle) {
  if (m_solidFill)
    throw OdError(eNotApplicable);
  reloadWith(this, hatch, m_angle, angle);
}

void OdDbHatchImpl::setPatternScale(OdDbHatch* hatch, double scale) {
  if (m_solidFill)
    throw OdError(eNotApplicable);
  reloadWith(this, hatch, m_patternScale, scale);
}

void OdDbHatchImpl::setPatternSpace(OdDbHatch* hatch, double space) {
  if (m_solidFill)
    throw OdError(eInvalidInput);
  // The spacing is kept in the scale: the lines of a type 0 pattern are defined one unit apart, so
  // a scale of 0.25 sets them 0.25 apart.
  reloadWith(this, hatch, m_patternScale, space);
}

void OdDbHatchImpl::setPatternDouble(OdDbHatch* hatch, bool isDouble) {
  // Only type 0 builds its own lines and can add the second set at a right angle.
  if (m_patternType != 0)
    throw OdError(eInvalidInput);
  if (m_solidFill)
    throw OdError(eNotApplicable);
  if (m_patternDouble == isDouble)
    return;
  hatch->requireOpenForWrite();
  clearCache();
  m_patternDouble = isDouble;
  m_patternLines.clear();
  loadPatternLines();
}

void OdDbHatchImpl::loadPatternLines() {
  // A scale near zero would pile all lines on one another, so none are made.
  if (!m_patternLines.isEmpty() || std::fabs(m_patternScale) <= 1e-10)
    return;
  OdDbDatabase* db = database();
  OdDbObjectPtr viewport;
  if (db) {
    // A drawing without viewport table or layout has no active viewport.
    OdDbObjectId viewportId;
    try {
      viewportId = db->activeViewportId();
    } catch (const OdError&) {
    }
    if (!viewportId.isNull())
      viewport = viewportId.openObjectOrNull();
  }
  OdGePoint2d origin = patternOriginFromXData();
  OdGeVector3d xAxis = OdGeVector3d::kXAxis;
  OdGeVector3d yAxis = OdGeVector3d::kYAxis;
  OdGeVector3d zAxis = OdGeVector3d::kZAxis;
  if (!viewport.isNull()) {
    const OdDbAbstractViewportDataPtr data = OdDbAbstractViewportData::castChecked(viewport);
    OdGePoint3d ucsOrigin;
    data->getUcs(viewport.get(), ucsOrigin, xAxis, yAxis);
    zAxis = xAxis.crossProduct(yAxis).normal();
    OdGeMatrix3d ucs;
    ucs.setCoordSystem(ucsOrigin, xAxis, yAxis, zAxis);
    // The origin is read as UCS coordinates: it is set at the viewport's elevation, taken to world
    // space and then into the hatch plane.
    const OdGePoint3d placed = OdGeMatrix3d::worldToPlane(m_normal) * ucs *
                               OdGePoint3d(origin.x, origin.y, data->elevation(viewport.get()));
    origin.set(placed.x, placed.y);
  }
  // The pattern's x axis runs along the UCS x axis, seen from the plane of its z axis.
  const OdGeVector3d planeX = OdGeMatrix3d::planeToWorld(zAxis) * OdGeVector3d::kXAxis;
  double turn = xAxis.angleTo(planeX);
  // angleTo yields 0 to pi without a direction; a negative cross product along z means the other
  // way round. With the UCS turned 30 degrees about world z, turn becomes 330 degrees, and its
  // negative turns the pattern by the same 30 degrees.
  if (xAxis.crossProduct(planeX).dotProduct(zAxis) < -1e-10)
    turn = 2.0 * std::numbers::pi - turn;
  const double correction = -turn;

  if (m_patternType != 0) {
    OdString patternName = m_patternName;
    const OdString suffix = patternName.rightPart(3);
    if (suffix == u",_I" || suffix == u",_O")
      patternName = patternName.leftPart(patternName.length() - 3);
    if (!db || !db->appServices())
      throw OdError(eNoDatabase);
    const OdHatchPatternManagerPtr manager = db->appServices()->patternManager();
    OdHatchPattern lines;
    // On failure the list stays empty, which setPattern turns into an exception.
    if (manager->loadPattern(m_patternType, patternName, db->getMEASUREMENT(), lines) == eOk)
      m_patternLines = lines;
  } else {
    m_patternLines.append(OdHatchPatternLine{0.0, OdGePoint2d(), OdGeVector2d(0.0, 1.0), {}});
    if (m_patternDouble)
      m_patternLines.append(
          OdHatchPatternLine{std::numbers::pi / 2.0, OdGePoint2d(), OdGeVector2d(0.0, 1.0), {}});
  }
  // Both kinds of pattern arrive here unscaled. Each fresh list must be placed just once, since
  // placement changes the lines themselves.
  oddbPlacePatternLines(m_patternLines, origin, m_patternScale, m_angle + correction);
}

int OdDbHatchImpl::gradientShape(bool& inverted) const {
  return oddbHatchGradientKind(m_gradientName, inverted);
}

void OdDbHatchImpl::gradientColorsRgb(OdUInt8& red1, OdUInt8& green1, OdUInt8& blue1, OdUInt8& red2,
                                      OdUInt8& green2, OdUInt8& blue2) const {
  if (m_gradientColors.length() < 2)
    throw OdError_InvalidIndex();
  rgbOf(m_gradientColors[0], red1, green1, blue1);
  rgbOf(m_gradientColors[1], red2, green2, blue2);
}

void OdDbHatchImpl::fixGradientFlags(const OdDbObject* hatch, OdDbFiler* filer) {
  // A gradient hatch has to be solid with pattern type 1; other hatches and correct gradients are
  // left alone.
  if (!isGradient() || (m_solidFill && m_patternType == 1))
    return;
  m_solidFill = true;
  m_patternType = 1;
  OdDbHostAppServices* host = database() ? database()->appServices() : nullptr;
  // The flags are corrected either way; an audit counts and prints it, otherwise the host, if
  // there is one, gets a warning.
  if (OdAuditInfo* auditInfo = filer ? filer->getAuditInfo() : nullptr) {
    auditInfo->addErrorsFound(1);
    auditInfo->addErrorsFixed(1);
    auditInfo->printError(hatch,
                          oddbFormatMessage(host, eGradientHatchWithSolidFlagFalseAndOrPatternT),
                          oddbFormatMessage(host, eFixed), OdString());
  } else if (host) {
    host->warning(eHatchIsGradientButEitherSolidFillFlagNotSetO, objectId());
  }
}

OdGePoint2d OdDbHatchImpl::patternOriginFromXData() const {
  const OdResBufPtr chain = getXData(OdLiteralString(u"ACAD"), false);
  for (OdResBufPtr item = chain; !item.isNull(); item = item->next()) {
    // The first 1010 group, a point in extended data, wins and loses its z; with none the origin
    // is (0,0).
    if (item->groupCode() == 1010) {
      const OdGePoint3d& point = item->getPoint3d();
      return OdGePoint2d(point.x, point.y);
    }
  }
  return OdGePoint2d::kOrigin;
}

void OdDbHatchImpl::getArea(double& area) const {
  area = 0.0;
  for (const Loop& loop : m_loops) {
    // Open and duplicate loops are left out for a solid fill, yet counted for a pattern.
    if (m_solidFill && (loop.loopType & (kNotClosedLoop | kDuplicateLoop)) != 0)
      continue;
    if ((loop.loopType & kTextboxLoop) && (loop.loopType & kTextIslandLoop))
      continue;
    double loopArea = 0.0;
    if (loop.isPolyline()) {
      if (!loop.polyline)
        continue;
      OdGeInterval interval;
      loop.polyline->getInterval(interval);
      if (!loop.polyline->area(interval.lowerBound(), interval.upperBound(), loopArea))
        loopArea = 0.0;
    } else {
      // edgeLoopArea reads the first edge and needs a list that isn't empty.
      if (loop.edges.empty())
        continue;
      loopArea = edgeLoopArea(loop.edges);
    }
    area += (loop.loopType & kOutermostLoop) ? -loopArea : loopArea;
  }
}

OdResult OdDbHatchImpl::transformBy(const OdGeMatrix3d& transform) {
  const OdGeVector3d oldNormal = m_normal;
  const double e = m_elevation;
  OdGeVector3d newNormal = transform * oldNormal;
  newNormal.normalize();
  m_normal = newNormal;
  // Old plane coordinates to new plane coordinates.
  const OdGeMatrix3d m =
      OdGeMatrix3d::worldToPlane(newNormal) * transform * OdGeMatrix3d::planeToWorld(oldNormal);
  // The new elevation is the z of the old plane's origin after the move: with a z normal and
  // elevation 2, a shift of 5 along z gives 7.
  m_elevation = (m * OdGePoint3d(0.0, 0.0, e)).z;
  OdGeMatrix2d t;
  for (unsigned row = 0; row < 2; ++row) {
    t(row, 0) = m(row, 0);
    t(row, 1) = m(row, 1);
    // All points of the plane share z = e, so the third column shrinks to a constant shift, and 2D
    // data moved by t lands where m would put it.
    t(row, 2) = m(row, 2) * e + m(row, 3);
  }

  for (OdUInt32 i = 0; i < m_segmentStartPoints.length(); ++i) {
    if (i >= m_segmentEndPoints.length())
      throw OdError_InvalidIndex();
    m_segmentStartPoints[i].transformBy(t);
    m_segmentEndPoints[i].transformBy(t);
  }
  if (!m_cachedGeometry.isNull())
    for (OdGePoint3d& vertex : m_cachedGeometry->vertices)
      vertex.transformBy(m);
  for (OdGePoint2d& seed : m_seedPoints)
    seed.transformBy(t);
  if (!m_solidFill) {
    // A unit vector along the pattern shows both effects: its new direction is the new angle and
    // its new length the scale factor. Doubling the size doubles m_patternScale.
    OdGeVector2d direction(std::cos(m_angle), std::sin(m_angle));
    direction.transformBy(t);
    m_angle = direction.angle();
    m_patternScale *= direction.length();
  }
  // Each line follows its own direction, because an uneven scaling stretches lines of different
  // angles differently.
  for (OdHatchPatternLine& line : m_patternLines) {
    OdGeVector2d direction(std::cos(line.angle), std::sin(line.angle));
    direction.transformBy(t);
    const double factor = direction.length();
    line.angle = direction.angle();
    line.basePoint.transformBy(t);
    line.patternOffset.transformBy(t);
    for (double& dash : line.dashes)
      dash *= factor;
  }
  for (Loop& loop : m_loops)
    loop.transformBy(t);
  return eOk;
}

void OdDbHatchImpl::loopsExtents(OdGeExtents2d& extents) const {
  extents = OdGeExtents2d();
  for (const Loop& loop : m_loops) {
    if (loop.isPolyline()) {
      // A polyline without the open flag is closed, so its closing arc counts too.
      if (loop.polyline)
        addPolylineExtents(*loop.polyline, (loop.loopType & kNotClosedLoop) == 0, extents);
      continue;
    }
    for (const auto& edge : loop.edges)
      if (edge)
        addEdgeExtents(*edge, extents);
  }
}

void OdDbHatchImpl::writeProxyGraphics(const OdDbEntity* entity, OdBinaryData& buffer,
                                       OdDb::DwgVersion version) const {
  // Only an exact OdDbHatch gets an empty buffer; a class derived from it takes the general path.
  if (entity->getRxClass() == OdDbHatch::classDescriptor()) {
    buffer.clear();
    return;
  }
  OdDbEntityImpl::writeProxyGraphics(entity, buffer, version);
}

// ---------------------------------------------------------------------------------------------
// Pattern lines and gradient colours

void oddbPlacePatternLines(OdHatchPattern& lines, const OdGePoint2d& origin, double scale,
                           double angle) {
  // Read from the right: scale, then turn, then shift.
  const OdGeMatrix2d placement = OdGeMatrix2d::translation(origin.asVector()) *
                                 OdGeMatrix2d::rotation(angle) * OdGeMatrix2d::scaling(scale);
  for (OdHatchPatternLine& line : lines) {
    line.angle += angle;
    // The offset is given in the line's own frame, so it turns by the full line angle, which must
    // be updated first. For a line at 45 degrees placed at 30, an offset of (0,1) turns by 75
    // degrees, while the base point turns by 30.
    line.patternOffset.rotateBy(line.angle);
    line.patternOffset *= scale;
    line.basePoint.transformBy(placement);
    for (double& dash : line.dashes)
      dash *= scale;
  }
}

void oddbInterpolateGradientColor(double t, const OdUInt8 (&first)[3], const OdUInt8 (&second)[3],
                                  OdCmPackedColor& color) {
  // At t 0 the first colour comes out, at 1 the second. Halfway from 0 to 255 is 127.5, rounded to
  // 128.
  OdUInt8 channels[3];
  for (int i = 0; i < 3; ++i)
    channels[i] = roundedChannel((1.0 - t) * first[i] + t * second[i]);
  color.setRGB(channels[0], channels[1], channels[2]);
}
