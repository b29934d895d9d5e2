// Trace and solid: corners, filing, transform, edge subentities and drawing.
#include "database/entities/planar/OdDbPlanarEntities.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDwgStream.h"
#include "database/entities/base/OdDbAuditHelpers.h"
#include "database/entities/internal/OdDbDrawingDatabase.h"
#include "database/entities/internal/OdDbDxfExtrusion.h"
#include "database/entities/internal/OdDbUnitNormal.h"
#include "database/entities/planar/OdDbPlanarEntitiesImpl.h"
#include "geometry/curves/OdGeLineSeg2d.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/surfaces/OdGePlaneFit.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "runtime/objects/OdError.h"

#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

// Subclass marker for both trace and solid data: the two classes share the DXF writer and reader
// below, so changing it changes how both are filed.
const OdChar kTraceMarker[] = u"AcDbTrace";
// A thickness or group 38 elevation of this size or less, in either direction, counts as zero.
// Corner comparisons use isEqualTo and its own tolerance instead.
constexpr double kTolerance = 1e-10;

// A shell in the making: vertices, faces and per-edge markers and visibilities.
class ShellBuilder {
public:
  // A face through the vertex places; its edges get the visibilities (none: visible) and the
  // markers (missing ones: -1) in order.
  void face(std::initializer_list<OdInt32> places, std::initializer_list<OdUInt8> visibility,
            std::initializer_list<OdGsMarker> markers) {
    // The face list holds each face as its vertex count followed by its places, so {0, 1, 4} goes
    // in as 3, 0, 1, 4. Several faces simply follow one another.
    m_faces.push_back(OdInt32(places.size()));
    m_faces.insert(m_faces.end(), places.begin(), places.end());
    const OdUInt8* visible = visibility.begin();
    const OdGsMarker* marker = markers.begin();
    // Runs over the edges rather than over the lists passed in, so both edge lists gain exactly
    // one entry per edge even when a caller gives short or empty lists. Without the padding, the
    // entries of later faces would slide onto the wrong edges.
    for (std::size_t edge = 0; edge < places.size(); ++edge) {
      // With places {0, 1, 5, 4} and visibilities {0, 1, 1, 1}, the edge from 0 to 1 is hidden and
      // the other three are shown; the last edge closes the face from 4 back to 0.
      m_visibility.push_back(edge < visibility.size() ? visible[edge] : 1);
      m_markers.push_back(edge < markers.size() ? marker[edge] : -1);
    }
  }
  // The visibility list goes with the shell only when asked.
  void draw(OdGiGeometry& geometry, const OdGePoint3d* vertices, OdInt32 count,
            bool withVisibility) const {
    // The edge data is given pointers into this builder's vectors, so faces must be complete
    // before draw is called and the builder must outlive the shell call.
    OdGiEdgeData edges;
    edges.setSelectionMarkers(m_markers.data());
    if (withVisibility)
      edges.setVisibility(m_visibility.data());
    // The second size is the length of the whole face list, counts included, and not the number of
    // faces: one quadrilateral gives 5. The count must cover the highest place used in a face.
    geometry.shell(count, vertices, OdInt32(m_faces.size()), m_faces.data(), &edges, nullptr,
                   nullptr);
  }

private:
  // Counts and places mixed, so its length differs from that of the two edge lists.
  std::vector<OdInt32> m_faces;
  // One entry per edge in face order, kept in step with m_markers.
  std::vector<OdUInt8> m_visibility;
  // Markers 1 to 4 are the ones edgeSubentity accepts; -1 marks an edge that cannot be picked as a
  // subentity.
  std::vector<OdGsMarker> m_markers;
};

// Names the side of the outline A, B, C, D on which the crossing point was computed. The drawing
// functions choose their face tables by it.
enum class Crossing { kNone, kOnAD, kOnAB };

// The parameter of `point` on the segment from `from` to `to` (0 at `from`, 1 at `to`).
double segmentParam(const OdGePoint2d& from, const OdGePoint2d& to, const OdGePoint2d& point) {
  // Projects the point onto the direction of the segment. From (0,0) to (4,0), the point (1,0)
  // gives 4 / 16 = 0.25.
  const OdGeVector2d direction = to - from;
  const double squared = direction.dotProduct(direction);
  // A segment of no length would divide by zero, so it answers 0, its start.
  return squared > 0.0 ? (point - from).dotProduct(direction) / squared : 0.0;
}

// Where the outline A, B, C, D (places 0 to 3) crosses itself: none when its diagonals meet or
// no two opposite edges meet; else the crossing point of A–D with B–C, or of A–B with D–C.
Crossing findCrossing(const OdGePoint3d* q, OdGePoint3d& crossing) {
  // The corners are world points and may lie in a tilted plane, so the test needs a plane of its
  // own. When no normal can be computed from them, the z axis stands in and the outline is judged
  // as seen from above.
  OdGeVector3d normal;
  if (odgeComputePlaneNormal(q, 4, &normal) != kGeStatusOk)
    normal = OdGeVector3d::kZAxis;
  // Two unit axes across the normal turn the corners into plane coordinates. The choice of axes
  // does not matter, because the result is a parameter along a side and that is the same in any
  // such frame.
  OdGeVector3d xAxis = normal.perpVector();
  xAxis.normalize();
  OdGeVector3d yAxis = normal.crossProduct(xAxis);
  yAxis.normalize();
  OdGePoint2d p[4];
  // Coordinates are measured from the world origin and not from a corner; the shift is the same
  // for the four points and cancels out in the intersection tests.
  for (int k = 0; k < 4; ++k)
    p[k].set(q[k].asVector().dotProduct(xAxis), q[k].asVector().dotProduct(yAxis));
  OdGePoint2d point;
  // The diagonals A–C and B–D of a convex outline meet inside it, and then no sides can cross.
  // This settles the ordinary case before the opposite sides are tried.
  if (OdGeLineSeg2d(p[0], p[2]).intersectWith(OdGeLineSeg2d(p[1], p[3]), point))
    return Crossing::kNone;
  // With A (0,0), B (2,0), C (0,2), D (2,2) the diagonals are parallel, while A–D and B–C meet at
  // (1,1). The parameter on A–D is 0.5, so the crossing lies halfway between the two corners.
  if (OdGeLineSeg2d(p[0], p[3]).intersectWith(OdGeLineSeg2d(p[1], p[2]), point)) {
    // The plane parameter is applied to the world corners, which puts the point on the side A–D
    // itself. For corners that are not quite in one plane it may therefore lie slightly off B–C.
    crossing = q[0] + (q[3] - q[0]) * segmentParam(p[0], p[3], point);
    return Crossing::kOnAD;
  }
  if (OdGeLineSeg2d(p[0], p[1]).intersectWith(OdGeLineSeg2d(p[3], p[2]), point)) {
    crossing = q[0] + (q[1] - q[0]) * segmentParam(p[0], p[1], point);
    return Crossing::kOnAB;
  }
  // Reached by a simple outline with an inward corner: its diagonals miss each other, yet no
  // opposite sides cross. It is drawn as a single face. The crossing argument is left untouched
  // here.
  return Crossing::kNone;
}

// Draws the outline without thickness. The array needs room for five points, since place 4
// receives the crossing point.
void drawFlat(OdGiGeometry& geometry, OdGePoint3d* v, int n) {
  ShellBuilder shell;
  if (n == 3) {
    // Triangle with the side between places 2 and 1 hidden. With the fourth corner on the first,
    // the stored order 0, 1, 3, 2 runs 0–1, 1–0, 0–2, 2–0, so it has no side joining corners 1 and
    // 2.
    shell.face({1, 0, 2}, {1, 1, 0}, {1, 2, 3});
    shell.draw(geometry, v, 3, true);
    return;
  }
  // Two neighbouring corners in one place leave at most a triangle, where sides touch at the
  // shared corner without truly crossing. The search is skipped so that such a touch is not taken
  // for a crossing.
  const bool degenerate =
      v[0].isEqualTo(v[3]) || v[1].isEqualTo(v[2]) || v[0].isEqualTo(v[1]) || v[3].isEqualTo(v[2]);
  const Crossing crossing = degenerate ? Crossing::kNone : findCrossing(v, v[4]);
  switch (crossing) {
  case Crossing::kOnAD:
    // A self-crossing outline becomes two triangles that share the crossing point at place 4. Both
    // halves of B–C carry marker 2 and both halves of A–D marker 3, so a split side still selects
    // as one edge.
    shell.face({0, 1, 4}, {}, {1, 2, 3});
    shell.face({4, 2, 3}, {}, {2, 4, 3});
    shell.draw(geometry, v, 5, false);
    break;
  case Crossing::kOnAB:
    // The same split with the crossing on A–B: its halves 0–4 and 4–1 share marker 1, the halves
    // of D–C share marker 2, and the uncut sides D–A and B–C have 3 and 4.
    shell.face({0, 4, 3}, {}, {1, 2, 3});
    shell.face({4, 1, 2}, {}, {1, 4, 2});
    shell.draw(geometry, v, 5, false);
    break;
  case Crossing::kNone:
    shell.face({0, 1, 2, 3}, {}, {1, 2, 3, 4});
    shell.draw(geometry, v, 4, false);
    break;
  }
}

// Bottom places 0 to 3, top 4 to 7, the crossing point and its top at 8 and 9.
void drawThick(OdGiGeometry& geometry, OdGePoint3d* v, int n, const OdGeVector3d& offset) {
  ShellBuilder shell;
  Crossing crossing = Crossing::kNone;
  // Same rule as in drawFlat for corners that coincide, but the crossing goes to place 8 because
  // the top occupies 4 to 7. A triangle is not searched at all.
  if (n == 4 && !(v[0].isEqualTo(v[3]) || v[1].isEqualTo(v[2]) || v[0].isEqualTo(v[1]) ||
                  v[3].isEqualTo(v[2])))
    crossing = findCrossing(v, v[8]);
  // The top corner of place k is place k + 4, a numbering the face tables below rely on. The
  // triangle also fills places 3 and 7, though its faces do not use them.
  for (int k = 0; k < 4; ++k)
    v[k + 4] = v[k] + offset;
  // Must follow the search, which fills place 8. Places 8 and 9 mean something only when a
  // crossing was found; the other cases pass 8 vertices and so leave them out.
  v[9] = v[8] + offset;
  if (n == 3) {
    // Faces share edges, so the visibilities show an edge in one face and hide it in its
    // neighbours. Here 0–1 is shown by the bottom and hidden in the wall {0, 1, 5, 4}, while 1–2
    // and 5–6 stay hidden throughout.
    shell.face({0, 1, 2}, {1, 0, 1}, {1, 2, 3});
    shell.face({0, 1, 5, 4}, {0, 1, 1, 1}, {4});
    shell.face({0, 2, 6, 4}, {0, 1, 1, 0}, {});
    shell.face({4, 5, 6}, {0, 0, 0}, {});
    shell.draw(geometry, v, 8, true);
    return;
  }
  switch (crossing) {
  case Crossing::kNone:
    // The twelve edges of the prism are each shown once: four by the bottom, three by the first
    // wall, three by the top and two by the wall {2, 3, 7, 6}. The last two walls are fully hidden
    // because their edges are already shown. When changing one table entry, check the faces that
    // share the edge.
    shell.face({0, 1, 2, 3}, {1, 1, 1, 1}, {1, 2, 3, 4});
    shell.face({0, 1, 5, 4}, {0, 1, 1, 1}, {});
    shell.face({4, 5, 6, 7}, {0, 1, 1, 1}, {});
    shell.face({2, 3, 7, 6}, {0, 1, 0, 1}, {});
    shell.face({0, 3, 7, 4}, {0, 0, 0, 0}, {});
    shell.face({1, 2, 6, 5}, {0, 0, 0, 0}, {});
    shell.draw(geometry, v, 8, true);
    return;
  case Crossing::kOnAD:
    // Two prisms that meet along the line from 8 to 9. That line is hidden in each wall it
    // borders, since it is no edge of the outline. The markers match the flat case: 2 for both
    // halves of B–C and 3 for both halves of A–D.
    shell.face({0, 1, 8}, {1, 1, 1}, {1, 2, 3});
    shell.face({4, 5, 9}, {1, 1, 1}, {});
    shell.face({0, 8, 9, 4}, {0, 0, 0, 1}, {});
    shell.face({0, 1, 5, 4}, {0, 1, 0, 0}, {});
    shell.face({1, 8, 9, 5}, {0, 0, 0, 0}, {});
    shell.face({8, 2, 6, 9}, {1, 1, 1, 0}, {2});
    shell.face({2, 3, 7, 6}, {1, 1, 1, 0}, {4});
    shell.face({3, 8, 9, 7}, {1, 0, 1, 0}, {3});
    // Bottom and top of the second prism are hidden because their edges are shown by its walls,
    // which also carry the markers. The first prism does it the other way round.
    shell.face({8, 2, 3}, {0, 0, 0}, {});
    shell.face({6, 7, 9}, {0, 0, 0}, {});
    break;
  case Crossing::kOnAB:
    // Two prisms as above, split on A–B. Here the bottoms and tops of both show their own edges,
    // and the walls add just the uprights 4–0, 3–7, 1–5 and 6–2.
    shell.face({0, 8, 3}, {1, 1, 1}, {2, 3, 1});
    shell.face({4, 9, 7}, {1, 1, 1}, {});
    shell.face({0, 8, 9, 4}, {0, 0, 0, 1}, {});
    shell.face({8, 3, 7, 9}, {0, 1, 0, 0}, {});
    shell.face({3, 0, 4, 7}, {0, 0, 0, 0}, {});
    shell.face({8, 1, 2}, {1, 1, 1}, {2, 4, 3});
    shell.face({9, 5, 6}, {1, 1, 1}, {});
    shell.face({8, 1, 5, 9}, {0, 1, 0, 0}, {-1, -1, 3});
    shell.face({1, 2, 6, 5}, {0, 0, 0, 0}, {});
    shell.face({2, 8, 9, 6}, {0, 0, 0, 1}, {});
    break;
  }
  shell.draw(geometry, v, 10, true);
}

// Turns a picked marker into a subentity path. The marker is used directly as the edge index, so 3
// becomes edge 3; -1, given to edges without a marker, is refused. The path holds just this
// entity's id and is appended to what the array already holds.
OdResult edgeSubentity(const OdDbEntity* entity, OdDb::SubentType type, OdGsMarker marker,
                       OdDbSubentityPathArray& paths) {
  if (type != OdDb::kEdgeSubentType || marker < 1 || marker > 4)
    return eInvalidInput;
  OdDbObjectIdArray ids;
  ids.append(entity->objectId());
  paths.append(OdDbSubentityPath(ids, OdDb::kEdgeSubentType, OdInt32(marker)));
  return eOk;
}

// The reverse of edgeSubentity, with the same range of 1 to 4. Keep the two in step with the
// markers in the face tables. The path's object ids are not checked against the entity.
OdResult edgeMarker(const OdDbSubentityPath& path, OdGsMarkerArray& markers) {
  if (path.type() != OdDb::kEdgeSubentType || path.index() < 1 || path.index() > 4)
    return eInvalidInput;
  markers.append(OdGsMarker(path.index()));
  return eOk;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Implementation

OdDbTraceImpl* OdDbTraceImpl::getImpl(const OdDbEntity* traceOrSolid) {
  // The cast is unchecked: passing an entity other than a trace or solid is undefined behaviour.
  return static_cast<OdDbTraceImpl*>(OdDbObjectImpl::getImpl(traceOrSolid));
}

// The corners are held in world coordinates, so the matrix applies to them directly, after the
// base part has been transformed. The filed points are not transformed here.
OdResult OdDbTraceImpl::transformBy(const OdGeMatrix3d& transform) {
  baseTransformBy(transform);
  for (OdGePoint3d& point : m_points)
    point.transformBy(transform);
  return eOk;
}

// The index is unsigned, so one upper bound is enough. The reference leads into the stored array,
// which is how setPointAt writes a corner.
OdGePoint3d& OdDbTraceImpl::pointAt(OdUInt16 index) {
  if (index > 3)
    throw OdError(eInvalidIndex);
  return m_points[index];
}

// Same check for reading; 4 and above throw eInvalidIndex.
const OdGePoint3d& OdDbTraceImpl::pointAt(OdUInt16 index) const {
  if (index > 3)
    throw OdError(eInvalidIndex);
  return m_points[index];
}

// Gives the corner in the coordinate system of the normal. The point as it was read is handed
// along once setOcsPoints has run; before that the conversion gets null.
OdGePoint3d OdDbTraceImpl::ocsPointAt(OdUInt16 index) const {
  return oddbWorldToOcsAsFiled(pointAt(index), m_normal,
                               m_hasFiledPoints ? &m_filedPoints[index] : nullptr);
}

// Converts with the current normal, so m_normal must be set before the call.
void OdDbTraceImpl::setOcsPoints(const OdGePoint3d (&points)[4]) {
  for (int k = 0; k < 4; ++k) {
    // The filed copy must be taken before the corner is converted: readDxfFields passes m_points
    // itself, and the other order would store the world point as the filed one.
    m_filedPoints[k] = points[k];
    m_points[k] = oddbOcsToWorld(points[k], m_normal);
  }
  m_hasFiledPoints = true;
}

// The order of the values is the format: thickness, elevation, four x/y pairs, normal.
// readDwgFields must mirror it exactly, or later reads take the wrong values.
void OdDbTraceImpl::writeDwgFields(OdDbDwgFiler* filer) const {
  oddbWriteThickness(filer, m_thickness);
  OdGePoint3d ocs[4];
  for (OdUInt16 k = 0; k < 4; ++k)
    ocs[k] = ocsPointAt(k);
  // One elevation stands for the four corners, taken from corner 0. If their heights along the
  // normal were 5, 5, 5 and 7, all would come back at 5.
  filer->writeDouble(ocs[0].z);
  for (const OdGePoint3d& point : ocs)
    filer->writePoint2d(OdGePoint2d(point.x, point.y));
  oddbWriteExtrusion(filer, m_normal);
}

void OdDbTraceImpl::readDwgFields(OdDbDwgFiler* filer, const OdDbObjectId& objectId) {
  setThickness(oddbReadThickness(filer));
  const double elevation = filer->readDouble();
  // The corners wait in a local array because the normal is filed after them and the conversion to
  // world needs it.
  OdGePoint3d points[4];
  for (OdGePoint3d& point : points) {
    const OdGePoint2d xy = filer->readPoint2d();
    point.set(xy.x, xy.y, elevation);
  }
  OdGeVector3d normal;
  oddbReadExtrusion(filer, normal);
  // The normal read is validated, with the filer's audit info and the object's id at hand, before
  // it is used to convert the points.
  m_normal = oddbValidateNormal(normal, filer->getAuditInfo(), objectId);
  setOcsPoints(points);
}

// Corners go out as groups 10 to 13 with the normal's own coordinates, each with its z, unlike the
// DWG form with its single elevation.
void OdDbTraceImpl::writeDxfFields(OdDbDxfFiler* filer) const {
  filer->writeSubclassMarker(OdString(kTraceMarker));
  for (OdUInt16 k = 0; k < 4; ++k)
    filer->writePoint3d(10 + k, ocsPointAt(k));
  // A bag filer gets the thickness even when it is 0; other filers get group 39 only for a value
  // that differs from 0.
  if (filer->filerType() == OdDb::kBagFiler)
    filer->writeDouble(39, m_thickness);
  else
    filer->writeDoubleUnlessDefault(39, m_thickness, 0.0);
  oddbWriteDxfExtrusion(filer, m_normal);
}

// Returns with the entity's corners and normal unchanged when the filer is not at the expected
// subclass marker.
void OdDbTraceImpl::readDxfFields(OdDbEntity* entity, OdDbDxfFiler* filer) {
  if (!filer->atSubclassData(OdString(kTraceMarker)))
    return;
  OdBinaryData graphics;
  while (!filer->atSubclassDataEnd()) {
    const int groupCode = filer->nextItem();
    switch (groupCode) {
    // During the loop m_points holds coordinates as filed and not world points, because the normal
    // in group 210 may come later. The call after the loop converts them.
    case 10:
      filer->readPoint3d(m_points[0]);
      break;
    case 11:
    case 12:
    case 13: {
      // Corners 1 to 3 take their z from corner 0, so group 10 has to come before them. With z 5
      // in group 10 and z 7 in group 12, corner 2 ends up at 5.
      OdGePoint3d& point = m_points[groupCode - 10];
      filer->readPoint3d(point);
      point.z = m_points[0].z;
      break;
    }
    case 39:
      setThickness(filer->readDouble());
      break;
    case 210:
      m_normal = oddbReadDxfExtrusion(filer, entity->objectId());
      break;
    default:
      readDxfGroup(entity, filer, groupCode, graphics);
      break;
    }
  }
  // Runs in place on m_points once the normal is final, and keeps the values read as the filed
  // points.
  setOcsPoints(m_points);
}

void OdDbTraceImpl::writeDxfFieldsR12(OdDbDxfFiler* filer) const {
  filer->writeDoubleUnlessDefault(39, m_thickness, 0.0);
  // For these versions the x and y of the stored world corners are written with a single
  // elevation, that of corner 0, in group 38. No normal is written on this path.
  if (filer->dwgVersion() <= 11) {
    filer->writeDoubleUnlessDefault(38, m_points[0].z, 0.0);
    for (int k = 0; k < 4; ++k)
      filer->writePoint2d(10 + k, OdGePoint2d(m_points[k].x, m_points[k].y));
    return;
  }
  for (OdUInt16 k = 0; k < 4; ++k)
    filer->writePoint3d(10 + k, ocsPointAt(k));
  filer->writeVector3dUnlessDefault(210, m_normal, OdGeVector3d::kZAxis, 16);
}

// R12 data is read up to the end of the object or the start of the extended data, which is left
// for others to read.
void OdDbTraceImpl::readDxfFieldsR12(OdDbEntity* entity, OdDbDxfFiler* filer) {
  const bool bag = filer->filerType() == OdDb::kBagFiler;
  OdDbR12ExtrusionReader extrusion;
  bool hasZ = false;
  double elevation = 0.0;
  OdBinaryData dropped;
  while (!filer->atEndOfObject() && !filer->atExtendedData()) {
    const int groupCode = filer->nextItem();
    bool point = false;
    // Tries the four corners in turn and stops at the first that takes the group. A group consumed
    // here must not be read again, hence the continue below.
    for (int k = 0; k < 4 && !point; ++k)
      point = oddbReadR12PointGroup(filer, groupCode, 10 + k, bag, m_points[k], hasZ);
    if (point || extrusion.readGroup(filer, groupCode, bag))
      continue;
    // The elevation is only remembered, since points read after it would overwrite a z set
    // straight away.
    if (groupCode == 38)
      elevation = filer->readDouble();
    else
      readDxfGroup(entity, filer, groupCode, dropped);
  }
  // The normal is settled after the loop and before the conversion below, so the order of the
  // groups does not matter.
  extrusion.applyTo(m_normal, filer, entity->objectId());
  // A group 38 that is missing or 0 leaves the z of the points alone; another value replaces the z
  // of the four corners. This happens while they are still in the normal's coordinates, where z is
  // the elevation.
  if (std::fabs(elevation) > kTolerance) {
    for (OdGePoint3d& point : m_points)
      point.z = elevation;
  }
  for (OdGePoint3d& point : m_points)
    point = oddbOcsToWorld(point, m_normal);
}

// Draws in three steps: answer an extents request, put the corners into outline order with the
// right traits, then hand them to drawFlat or drawThick.
void OdDbTraceImpl::draw(const OdDbEntity* entity, OdGiWorldDraw* worldDraw) const {
  const bool thick = std::fabs(m_thickness) > kTolerance;
  const OdGeVector3d offset = m_normal * m_thickness;
  // The box needs just the corners and, with thickness, their shifted copies, so neither traits
  // nor a shell are set up for it. The crossing point lies between corners and could not enlarge
  // it.
  if (worldDraw->regenType() == kOdGiRegenForExtents) {
    OdGeExtents3d extents;
    for (const OdGePoint3d& point : m_points) {
      extents.addPoint(point);
      if (thick)
        extents.addPoint(point + offset);
    }
    worldDraw->geometry().setExtents(extents);
    return;
  }
  // Places 0 to 3 in outline order; 4 to 9 for the crossing point and the top.
  OdGePoint3d v[10];
  v[0] = m_points[0];
  v[1] = m_points[1];
  int n = 4;
  // A fourth corner on the first one means a triangle. The corners then keep their stored order,
  // and place 3 repeats corner 0.
  if (m_points[3].isEqualTo(m_points[0])) {
    n = 3;
    v[2] = m_points[2];
    v[3] = m_points[3];
  } else {
    // Corners are stored in zigzag order, so the last two swap. Stored as (0,0), (2,0), (0,2),
    // (2,2), they become the square (0,0), (2,0), (2,2), (0,2); unswapped, the outline would cross
    // itself.
    v[2] = m_points[3];
    v[3] = m_points[2];
  }
  OdGiSubEntityTraits& traits = worldDraw->subEntityTraits();
  const OdDbDatabasePtr database = oddbDrawingDatabase(entity, worldDraw);
  // The outline is drawn continuous whatever linetype the entity has. Without a database there is
  // no id to set, and the trait stays as it was.
  if (!database.isNull())
    traits.setLineType(database->getLinetypeContinuousId().stub());
  // Filling is turned off only by a database whose FILLMODE is 0; without a database the shape is
  // filled.
  if (!database.isNull() && database->getFILLMODE() == 0) {
    traits.setFillType(kOdGiFillNever);
  } else {
    traits.setFillPlane(&m_normal);
    traits.setFillType(kOdGiFillAlways);
  }
  if (thick)
    drawThick(worldDraw->geometry(), v, n, offset);
  else
    drawFlat(worldDraw->geometry(), v, n);
}

// ---------------------------------------------------------------------------------------------
// The two classes

#define OD_DB_DEFINE_TRACE_OPERATIONS(ClassName, PlaneGate)                                        \
  void ClassName::getPointAt(OdUInt16 index, OdGePoint3d& point) const {                           \
    requireOpenForRead();                                                                          \
    point = OdDbTraceImpl::getImpl(this)->pointAt(index);                                          \
  }                                                                                                \
  void ClassName::setPointAt(OdUInt16 index, const OdGePoint3d& point) {                           \
    requireOpenForWrite();                                                                         \
    OdDbTraceImpl::getImpl(this)->pointAt(index) = point;                                          \
  }                                                                                                \
  void ClassName::getOcsPointAt(OdUInt16 index, OdGePoint3d& point) const {                        \
    requireOpenForRead();                                                                          \
    point = OdDbTraceImpl::getImpl(this)->ocsPointAt(index);                                       \
  }                                                                                                \
  double ClassName::thickness() const {                                                            \
    requireOpenForRead();                                                                          \
    return OdDbTraceImpl::getImpl(this)->m_thickness;                                              \
  }                                                                                                \
  void ClassName::setThickness(double thickness) {                                                 \
    requireOpenForWrite();                                                                         \
    OdDbTraceImpl::getImpl(this)->setThickness(thickness);                                         \
  }                                                                                                \
  OdGeVector3d ClassName::normal() const {                                                         \
    requireOpenForRead();                                                                          \
    return OdDbTraceImpl::getImpl(this)->m_normal;                                                 \
  }                                                                                                \
  void ClassName::setNormal(const OdGeVector3d& normal) {                                          \
    const OdGeVector3d unit = oddbUnitNormalOrThrow(normal);                                       \
    requireOpenForWrite();                                                                         \
    OdDbTraceImpl::getImpl(this)->m_normal = unit;                                                 \
  }                                                                                                \
  OdResult ClassName::getPlane(OdGePlane& plane, OdInt32& planarity) const {                       \
    PlaneGate;                                                                                     \
    const OdDbTraceImpl* impl = OdDbTraceImpl::getImpl(this);                                      \
    plane.set(impl->m_points[0], impl->m_normal);                                                  \
    planarity = 1;                                                                                 \
    return eOk;                                                                                    \
  }                                                                                                \
  void ClassName::writeDwgFields(OdDbDwgFiler* filer) const {                                      \
    requireOpenForRead();                                                                          \
    OdDbEntity::writeDwgFields(filer);                                                             \
    OdDbTraceImpl::getImpl(this)->writeDwgFields(filer);                                           \
  }                                                                                                \
  OdResult ClassName::readDwgFields(OdDbDwgFiler* filer) {                                         \
    requireOpenForWrite();                                                                         \
    const OdResult result = OdDbEntity::readDwgFields(filer);                                      \
    if (result != eOk)                                                                             \
      return result;                                                                               \
    OdDbTraceImpl::getImpl(this)->readDwgFields(filer, objectId());                                \
    return eOk;                                                                                    \
  }                                                                                                \
  void ClassName::writeDxfFields(OdDbDxfFiler* filer) const {                                      \
    requireOpenForRead();                                                                          \
    OdDbEntity::writeDxfFields(filer);                                                             \
    OdDbTraceImpl::getImpl(this)->writeDxfFields(filer);                                           \
  }                                                                                                \
  OdResult ClassName::readDxfFields(OdDbDxfFiler* filer) {                                         \
    requireOpenForWrite();                                                                         \
    const OdResult result = OdDbEntity::readDxfFields(filer);                                      \
    if (result != eOk)                                                                             \
      return result;                                                                               \
    OdDbTraceImpl::getImpl(this)->readDxfFields(this, filer);                                      \
    return eOk;                                                                                    \
  }                                                                                                \
  void ClassName::writeDxfFieldsR12(OdDbDxfFiler* filer) const {                                   \
    OdDbEntity::writeDxfFieldsR12(filer);                                                          \
    OdDbTraceImpl::getImpl(this)->writeDxfFieldsR12(filer);                                        \
  }                                                                                                \
  OdResult ClassName::readDxfFieldsR12(OdDbDxfFiler* filer) {                                      \
    requireOpenForWrite();                                                                         \
    OdDbTraceImpl::getImpl(this)->readDxfFieldsR12(this, filer);                                   \
    return eOk;                                                                                    \
  }                                                                                                \
  bool ClassName::subWorldDraw(OdGiWorldDraw* worldDraw) const {                                   \
    requireOpenForRead();                                                                          \
    OdDbTraceImpl::getImpl(this)->draw(this, worldDraw);                                           \
    return true;                                                                                   \
  }                                                                                                \
  OdResult ClassName::subTransformBy(const OdGeMatrix3d& transform) {                              \
    requireOpenForWrite();                                                                         \
    OdDbTraceImpl::getImpl(this)->transformBy(transform);                                          \
    transformXDataBy(transform);                                                                   \
    return eOk;                                                                                    \
  }                                                                                                \
  OdResult ClassName::subExplode(OdRxObjectPtrArray&) const {                                      \
    return eNotApplicable;                                                                         \
  }                                                                                                \
  OdResult ClassName::subSubentityQuery17(                                                         \
      OdDb::SubentType type, OdGsMarker selectionMarker, const OdGePoint3d&, const OdGeMatrix3d&,  \
      OdDbSubentityPathArray& paths, const OdDbObjectIdArray*) const {                             \
    return edgeSubentity(this, type, selectionMarker, paths);                                      \
  }                                                                                                \
  OdResult ClassName::subGetGsMarkersAtSubentPath(const OdDbSubentityPath& path,                   \
                                                  OdGsMarkerArray& markers) const {                \
    return edgeMarker(path, markers);                                                              \
  }

// Both classes get the same bodies from the macro, so an edit there reaches trace and solid alike.
// They differ in the gate of getPlane: a trace must be open for read, a solid is not checked. In
// setNormal the vector is made a unit vector before the write gate, so a throw there comes before
// the object is touched.
OD_DB_DEFINE_TRACE_OPERATIONS(OdDbTrace, requireOpenForRead())
OD_DB_DEFINE_TRACE_OPERATIONS(OdDbSolid, (void)0)

bool OdDbTrace::isPlanar() const {
  // A constant, answered without a read gate and without looking at the corners.
  return true;
}

// Also a constant. The answer does not affect getPlane, which still gives a solid the plane
// through corner 0 with its normal.
bool OdDbSolid::isPlanar() const {
  return false;
}
