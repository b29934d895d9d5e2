/*
 * Turns the geometry and text objects of a W3D stream into drawing entities. Each Execute runs its
 * base class first, then builds entities from the values the getters return and hands them to the
 * importer's appendW3dEntity with a kind of lines, faces or text. Without a current segment
 * nothing is built, and the base class's status is returned in either case. Shells take a longer
 * path: shellFaces reduces their face list to faces of at most four points, and
 * DD_TK_Shell::Execute spreads those over one or more polyface meshes.
 */
#include "modules/dwfimport/w3d/W3dHandlers.h"

#include "modules/dwfimport/import/DwfImporter.h"

#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/text/OdDbText.h"
#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/hatch/OdGeTess.h"
#include "runtime/text/OdCodePage.h"

#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace TD_DWF_IMPORT {

namespace {

// Pattern type of the predefined patterns; loop type of an outermost boundary.
constexpr OdInt32 kPredefinedPattern = 1;
constexpr OdInt32 kOutermostLoop = 16;
constexpr double kTwoPi = 6.283185307179586;
// The most vertices one polyface mesh indexes (its face records hold 16-bit indices).
constexpr std::size_t kMaxMeshVertices = 32767;

OdGePoint3d pointOf(const TK_Point& p) {
  return OdGePoint3d(p[0], p[1], p[2]);
}

// Scales 0 to 1 onto 0 to 255 and cuts off the fraction, so 0.5 gives 127. Larger values are not
// clamped but keep their low eight bits: 2.0 becomes 510 and then 254.
OdUInt8 colorChannel(float component) {
  const double value = double(component) * 255.0;
  // Converting a double outside the 32-bit range to an integer is undefined, so such values give
  // 0. The negated form catches NaN as well.
  if (!(value > -2147483649.0 && value < 2147483648.0))
    return 0;
  return static_cast<OdUInt8>(static_cast<std::int32_t>(value) & 0xFF);
}

} // namespace

// Adds up the cross products of the triangles fanned out from the first point, so the result
// doesn't hang on a single, perhaps degenerate, corner. The unit square in the XY plane gives
// (0,0,1) twice, and the sum is brought back to length 1. Fewer than three points, or points on
// one line, give the Z axis.
OdGeVector3d pointListNormal(OdUInt32 count, const OdGePoint3d* points) {
  OdGeVector3d sum;
  for (OdUInt32 i = 1; i + 1 < count; ++i) {
    OdGeVector3d cross = (points[i] - points[0]).crossProduct(points[i + 1] - points[0]);
    // Turns each product to the side of the sum so far, so that triangles of opposite winding
    // don't cancel out. The first product meets a zero sum and keeps its direction, which settles
    // the sign of the result.
    if (cross.dotProduct(sum) < 0.0)
      cross = -cross;
    sum += cross;
  }
  const double length = sum.length();
  // Covers a zero sum, NaN and overflow before the division.
  if (!(length > 1e-300) || !std::isfinite(length))
    return OdGeVector3d::kZAxis;
  return sum / length;
}

TK_Status DD_TK_Line::Execute(BStreamFileToolkit& toolkit) {
  const TK_Status status = TK_Line::Execute(toolkit);
  // The base class has already run at this point, so its handling of the object takes place
  // whether or not an entity is made.
  if (!importer().currentSegment())
    return status;
  OdDbLinePtr line = OdDbLine::createObject();
  line->setStartPoint(pointOf(GetStart()));
  line->setEndPoint(pointOf(GetEnd()));
  importer().appendW3dEntity(line.get(), kW3dLines);
  return status;
}

// The stream describes the curve by three points, and the centre, normal and radius are derived
// from the circle through them.
TK_Status DD_TK_Circle::Execute(BStreamFileToolkit& toolkit) {
  const TK_Status status = TK_Circle::Execute(toolkit);
  DwfImporter& owner = importer();
  if (!owner.currentSegment())
    return status;
  const OdGePoint3d start = pointOf(GetStart());
  const OdGePoint3d end = pointOf(GetEnd());
  OdGeCircArc3d arc;
  OdGeStatus made = kGeStatusOk;
  arc.set(start, pointOf(GetMiddle()), end, made);
  // Points that define no circle, such as three on one line, are drawn as a line from start to
  // end.
  if (made != kGeStatusOk) {
    OdDbLinePtr line = OdDbLine::createObject();
    line->setStartPoint(start);
    line->setEndPoint(end);
    owner.appendW3dEntity(line.get(), kW3dLines);
    return status;
  }
  if (Opcode() == TKE_Circle) {
    OdDbCirclePtr circle = OdDbCircle::createObject();
    circle->setCenter(arc.center());
    circle->setNormal(arc.normal());
    circle->setRadius(arc.radius());
    owner.appendW3dEntity(circle.get(), kW3dLines);
  } else if (Opcode() == TKE_Circular_Arc) {
    OdDbArcPtr entity = OdDbArc::createObject();
    entity->setCenter(arc.center());
    entity->setNormal(arc.normal());
    entity->setRadius(arc.radius());
    // A database arc measures its angles from the X axis that belongs to its normal, while the
    // geometry arc measures from its own reference vector. Bringing that vector into the plane's
    // coordinates gives the start angle, and the sweep is added to it. A reference vector at 90
    // degrees with a sweep of 90 degrees gives an arc from 90 to 180 degrees, held in radians.
    OdGeVector3d reference = arc.refVec();
    reference.transformBy(OdGeMatrix3d::worldToPlane(arc.normal()));
    entity->setStartAngle(std::atan2(reference.y, reference.x));
    entity->setEndAngle(entity->startAngle() + arc.endAng());
    owner.appendW3dEntity(entity.get(), kW3dLines);
  }
  return status;
}

TK_Status DD_TK_Ellipse::Execute(BStreamFileToolkit& toolkit) {
  const TK_Status status = TK_Ellipse::Execute(toolkit);
  DwfImporter& owner = importer();
  if (!owner.currentSegment())
    return status;
  const OdGePoint3d centre = pointOf(GetCenter());
  // The major and minor values are used as vectors from the centre, not as positions, and their
  // cross product gives the normal.
  const OdGeVector3d major = pointOf(GetMajor()).asVector();
  const OdGeVector3d minor = pointOf(GetMinor()).asVector();
  const OdGeVector3d normal = major.crossProduct(minor).normal();
  // A database ellipse takes no ratio above 1, which rounding alone could produce for two axes of
  // equal length.
  const double ratio = std::min(minor.length() / major.length(), 1.0);
  OdDbEllipsePtr ellipse = OdDbEllipse::createObject();
  // The limits are fractions of a full turn, so 0.25 becomes a quarter of two pi.
  ellipse->set(centre, normal, major, ratio, GetLimits()[0] * kTwoPi, GetLimits()[1] * kTwoPi);
  owner.appendW3dEntity(ellipse.get(), kW3dLines);
  // Only a full ellipse goes on to get a fill; the other opcodes end with the curve.
  if (Opcode() != TKE_Ellipse)
    return status;

  // The fill is made on the ellipse as it now lies (the segment's matrix applied), in its plane.
  const OdGeVector3d placedNormal = ellipse->normal();
  OdDbHatchPtr hatch = OdDbHatch::createObject();
  hatch->setPattern(kPredefinedPattern, u"SOLID");
  hatch->setNormal(placedNormal);
  hatch->setAssociative(true);
  OdDbObjectIdArray boundary;
  // The associative loop refers to the ellipse by its object id, so the ellipse has to be appended
  // before the hatch is built.
  boundary.append(ellipse->objectId());
  hatch->appendLoop(kOutermostLoop, boundary);
  // The distance of the ellipse's plane from the origin, measured along the normal. A centre of
  // (1,2,5) with normal (0,0,1) gives 5, and the hatch is moved by that much to lie in the same
  // plane as its boundary.
  const double elevation = ellipse->center().asVector().dotProduct(placedNormal);
  if (elevation != 0.0)
    hatch->transformBy(OdGeMatrix3d::translation(placedNormal * elevation));
  // The hatch comes from the ellipse as already placed, so it must not be placed a second time;
  // this is the only append here that passes false.
  owner.appendW3dEntity(hatch.get(), kW3dFaces, false);
  return status;
}

// Whatever the opcode, the points become a 3D polyline; a small polygon gets a filled solid as
// well.
TK_Status DD_TK_Polypoint::Execute(BStreamFileToolkit& toolkit) {
  const TK_Status status = TK_Polypoint::Execute(toolkit);
  DwfImporter& owner = importer();
  if (!owner.currentSegment())
    return status;
  OdDb3dPolylinePtr polyline = OdDb3dPolyline::createObject();
  for (const TK_Point& point : GetPoints()) {
    OdDb3dPolylineVertexPtr vertex = OdDb3dPolylineVertex::createObject();
    vertex->setPosition(pointOf(point));
    polyline->appendVertex(vertex.get());
  }
  owner.appendW3dEntity(polyline.get(), kW3dLines);
  // A solid has four corners, so a polygon with more points gets only the polyline.
  if (Opcode() == TKE_Polygon && GetCount() < 5) {
    OdDbSolidPtr solid = OdDbSolid::createObject();
    for (int i = 0; i < GetCount(); ++i)
      solid->setPointAt(static_cast<OdUInt16>(i), pointOf(GetPoints()[std::size_t(i)]));
    owner.appendW3dEntity(solid.get(), kW3dFaces);
  }
  return status;
}

TK_Status DD_TK_NURBS_Curve::Execute(BStreamFileToolkit& toolkit) {
  const TK_Status status = TK_NURBS_Curve::Execute(toolkit);
  DwfImporter& owner = importer();
  if (!owner.currentSegment())
    return status;
  // The lowest option bit tells whether the curve has weights. Without it the weights array stays
  // empty, and the same flag tells the spline not to expect any.
  const bool rational = (GetOptions() & 1) != 0;
  OdGePoint3dArray points;
  for (const TK_Point& point : GetPoints())
    points.append(pointOf(point));
  OdGeDoubleArray knots;
  for (float knot : GetKnots())
    knots.append(knot);
  OdGeDoubleArray weights;
  if (rational)
    for (float weight : GetWeights())
      weights.append(weight);
  OdDbSplinePtr spline = OdDbSpline::createObject();
  spline->setNurbsData(GetDegree(), rational, false, false, points, knots, weights, 1e-10, 1e-9);
  owner.appendW3dEntity(spline.get(), kW3dLines);
  return status;
}

TK_Status DD_TK_Text::Execute(BStreamFileToolkit& toolkit) {
  const TK_Status status = TK_Text::Execute(toolkit);
  DwfImporter& owner = importer();
  const W3dSegmentState* state = owner.currentSegment();
  if (!state)
    return status;
  OdDbTextPtr text = OdDbText::createObject();
  // A height of 0 in the segment state means none was given, and the new text keeps the height it
  // was created with.
  if (state->textHeight != 0.0)
    text->setHeight(state->textHeight);
  text->setPosition(pointOf(GetPosition()));
  // These two encodings take their characters from the wide string. The others use the narrow one,
  // passed with its explicit length and converted through a code page.
  if (GetEncoding() == 4 || GetEncoding() == 5) {
    text->setTextString(OdString(GetWideString().c_str()));
  } else {
    const std::string& narrow = GetString();
    text->setTextString(OdString(narrow.data(), static_cast<int>(narrow.size()), CP_CNT));
  }
  owner.appendW3dEntity(text.get(), kW3dText);
  return status;
}

namespace {

// One face record: up to four 0-based point indices and the face's colour.
struct ShellFace {
  // Only the first count entries hold indices. The rest stay 0, which is also a valid point index,
  // so readers must go by count.
  std::array<OdInt32, 4> points{};
  OdUInt16 count = 0;
  bool colored = false;
  OdCmColor color;
};

// The faces of a shell: faces of at most 4 points without holes as they are, the others as the
// triangles of the fans of their tessellated pieces, each in the face's plane.
std::vector<ShellFace> shellFaces(const TK_Shell& shell) {
  const std::vector<TK_Point>& points = shell.GetPoints();
  // The list holds runs of a point count followed by that many point indices; a negative count
  // marks a hole in the face before it. In 4,0,1,2,3,3,0,1,4 the faces start at positions 0 and 5.
  const std::vector<std::int32_t>& list = shell.GetFaceList();
  const std::size_t length = list.size();
  std::vector<ShellFace> faces;
  // Counts runs, not finished faces: holes advance it too, which keeps it in step with the
  // per-face flags and colours.
  int f = 0;
  for (std::size_t c = 0; c < length && f < shell.GetFaceCount(); ++f) {
    ShellFace face;
    if (shell.HasFaceAttributes() && (shell.GetFaceFlags()[std::size_t(f)] & 1) != 0) {
      const std::array<float, 3>& rgb = shell.GetFaceColors()[std::size_t(f)];
      face.colored = true;
      face.color.setRGB(colorChannel(rgb[0]), colorChannel(rgb[1]), colorChannel(rgb[2]));
    }
    std::size_t n = std::size_t(list[c]);
    const bool holeFollows = c + n + 1 < length && list[c + n + 1] < 0;
    // A face record holds four points at most, so a small face without holes can be copied
    // directly and needs no tessellation.
    if (n < 5 && !holeFollows) {
      face.count = static_cast<OdUInt16>(n);
      for (std::size_t k = 0; k < n; ++k)
        face.points[k] = list[c + 1 + k];
      faces.push_back(face);
      c += n + 1;
      continue;
    }

    // The face's loops (the outer one, then its holes) as positions in the face list.
    std::vector<std::pair<std::size_t, std::size_t>> loops{{c, n}};
    // Collects the holes that follow directly. For 4,0,1,2,3,-3,4,5,6 the loops become (0,4) and
    // (5,3), and the search stops at the end of the list. Afterwards c and n describe the last
    // loop, which is what the step at the end of the outer loop relies on to reach the next face.
    while (c + n + 1 < length && list[c + n + 1] < 0) {
      ++f;
      c += n + 1;
      n = std::size_t(-list[c]);
      loops.emplace_back(c, n);
    }
    // Their points in the outer loop's own plane (the points of a shell need not share one).
    OdGePoint3dArray outer;
    for (std::size_t k = 0; k < loops[0].second; ++k)
      outer.append(pointOf(points[std::size_t(list[loops[0].first + 1 + k])]));
    const OdGeMatrix3d toPlane =
        OdGeMatrix3d::worldToPlane(pointListNormal(outer.length(), outer.asArrayPtr()));
    // Filled in step with the projected points, so a position there leads back to the shell's own
    // point index. Only the tessellation sees the flattened points; the mesh later uses the
    // original ones.
    std::vector<OdInt32> shellIndex;
    OdGePoint3dArray projected;
    for (const auto& [at, count] : loops)
      for (std::size_t k = 0; k < count; ++k) {
        shellIndex.push_back(list[at + 1 + k]);
        projected.append(pointOf(points[std::size_t(list[at + 1 + k])]).transformBy(toPlane));
      }

    // The contours form a linked list with the outer loop first: first owns the chain, while last
    // only marks where the next one is attached.
    OdGeTess::ContourPtr first;
    OdGeTess::Contour* last = nullptr;
    OdInt32 local = 0;
    for (const auto& loop : loops) {
      OdGeTess::ContourPtr contour = OdGeTess::createContour(projected.asArrayPtr(), false);
      // The running number isn't reset between loops because it indexes the projected points of
      // all loops together: an outer loop of four takes 0 to 3, and its hole starts at 4.
      for (std::size_t k = 0; k < loop.second; ++k)
        contour->addVertex(local++);
      if (last)
        last->next = contour;
      else
        first = contour;
      last = contour.get();
    }
    const OdGeTess::ContourPtr pieces = first->tessellate(0, -1.0);
    for (const OdGeTess::Contour* piece = pieces.get(); piece; piece = piece->next.get()) {
      const OdGeTess::Vertex* head = piece->head;
      if (!head)
        continue;
      // The vertices of a piece form a ring, and the fan ends when the next vertex is the head
      // again. A ring h, a, b, c gives (h,a,b) and (h,b,c); rings of one or two vertices give
      // nothing.
      for (const OdGeTess::Vertex* v = head->next; v != head && v->next != head; v = v->next) {
        // Copying the face carries its colour over to each triangle; the count and points are then
        // replaced.
        ShellFace triangle = face;
        triangle.count = 3;
        triangle.points = {shellIndex[std::size_t(head->pointIndex)],
                           shellIndex[std::size_t(v->pointIndex)],
                           shellIndex[std::size_t(v->next->pointIndex)], 0};
        faces.push_back(triangle);
      }
    }
    c += n + 1;
  }
  return faces;
}

OdDbFaceRecordPtr faceRecord(const ShellFace& face, const std::vector<OdInt32>& meshIndex) {
  OdDbFaceRecordPtr record = OdDbFaceRecord::createObject();
  if (face.colored)
    record->setColor(face.color, true);
  // Face records count vertices from 1, hence the added 1. The points must already have a place in
  // the mesh, since an unassigned one holds -1 and would come out as 0. The largest index is
  // 32767, which still fits the 16-bit type.
  for (OdUInt16 k = 0; k < face.count; ++k)
    record->setVertexAt(k, static_cast<OdInt16>(meshIndex[std::size_t(face.points[k])] + 1));
  return record;
}

} // namespace

TK_Status DD_TK_Shell::Execute(BStreamFileToolkit& toolkit) {
  const TK_Status status = TK_Shell::Execute(toolkit);
  DwfImporter& owner = importer();
  if (!owner.currentSegment())
    return status;
  const std::vector<TK_Point>& points = GetPoints();
  const std::vector<ShellFace> faces = shellFaces(*this);

  // Each mesh holds at most kMaxMeshVertices vertices, so that no index wraps: a larger shell
  // is split into meshes of the points its faces use, in the order they are first used.
  std::vector<OdInt32> meshIndex(points.size(), -1);
  // The reverse of meshIndex: a point at position i of this list has meshIndex i, and points not
  // in the current mesh have -1. The helpers below must keep the two in agreement.
  std::vector<OdInt32> used;
  // Points into the faces vector, which is constant and so can't move its elements.
  std::vector<const ShellFace*> group;
  // Writes the collected group as one mesh: the vertices in the order of their assigned numbers,
  // then the face records that refer to them. The numbers are cleared only after the records are
  // made, and only for the points used, so the cost follows the group and not the whole shell.
  const auto flush = [&] {
    OdDbPolyFaceMeshPtr mesh = OdDbPolyFaceMesh::createObject();
    for (OdInt32 point : used) {
      OdDbPolyFaceMeshVertexPtr vertex = OdDbPolyFaceMeshVertex::createObject();
      vertex->setPosition(pointOf(points[std::size_t(point)]));
      mesh->appendVertex(vertex.get());
    }
    for (const ShellFace* face : group)
      mesh->appendFaceRecord(faceRecord(*face, meshIndex).get());
    owner.appendW3dEntity(mesh.get(), kW3dFaces);
    for (OdInt32 point : used)
      meshIndex[std::size_t(point)] = -1;
    used.clear();
    group.clear();
  };
  // Gives a point the next free number on first use and leaves it alone after that, so faces of
  // one mesh share their vertices.
  const auto use = [&](OdInt32 point) {
    if (meshIndex[std::size_t(point)] < 0) {
      meshIndex[std::size_t(point)] = static_cast<OdInt32>(used.size());
      used.push_back(point);
    }
  };

  // A shell that fits goes into a single mesh with all its points in their own order, including
  // those no face uses, so mesh and shell indices are the same.
  if (points.size() <= kMaxMeshVertices) {
    for (std::size_t i = 0; i < points.size(); ++i)
      use(static_cast<OdInt32>(i));
    for (const ShellFace& face : faces)
      group.push_back(&face);
    flush();
    return status;
  }
  for (const ShellFace& face : faces) {
    // Counts the points this face would add. A point named twice in one face counts twice, which
    // can only end a mesh early, never overfill it.
    std::size_t fresh = 0;
    for (OdUInt16 k = 0; k < face.count; ++k)
      if (meshIndex[std::size_t(face.points[k])] < 0)
        ++fresh;
    // With 32766 points used and three new ones the total would be 32769, so the mesh is written
    // first. The flush clears the numbers, so the face's points are then all added to the new
    // mesh, and points on the border between two meshes appear in both. Testing the group keeps an
    // empty mesh from being written.
    if (!group.empty() && used.size() + fresh > kMaxMeshVertices)
      flush();
    for (OdUInt16 k = 0; k < face.count; ++k)
      use(face.points[k]);
    group.push_back(&face);
  }
  // Writes the faces collected since the last flush.
  if (!group.empty())
    flush();
  return status;
}

} // namespace TD_DWF_IMPORT
