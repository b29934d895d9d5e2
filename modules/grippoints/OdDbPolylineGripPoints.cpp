/*
 * Lets lightweight, 2D and 3D polylines and polygon meshes be dragged by grip or stretch points,
 * and gives snap points for lightweight and 3D polylines and meshes. A point's number is implicit:
 * getters append in vertex order, and movers turn an index back into a vertex by arithmetic or by
 * repeating the same iteration. Any filter on the vertices must therefore be the same in both
 * halves of a pair. Lightweight polylines are edited in the coordinates of their plane, while the
 * other kinds have each vertex object upgraded for writing and the offset added to its position.
 */
#include "modules/grippoints/OdDbGripPointsExtensions.h"

#include "database/core/objects/OdDbObjectIterator.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "geometry/curves/OdGeCircArc2d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A plain search that answers yes or no, so movers that ask it once per vertex move a vertex once
// even if its index is listed twice.
bool contains(const OdGeIntArray& indices, OdInt32 value) {
  return std::find(indices.begin(), indices.end(), value) != indices.end();
}

// The segment middle of grip 2k + 1: the point at parameter k + 0.5.
OdResult segmentMiddle(const OdDbPolyline& polyline, OdUInt32 k, OdGePoint3d& point) {
  return polyline.getPointAtParam(k + 0.5, point);
}

// The vertex positions of a mesh in iteration order.
std::vector<OdGePoint3d> meshPositions(const OdDbPolygonMesh& mesh) {
  // The place in this vector is both the grip number of the mesh and the index computed from row
  // and column for snapping.
  std::vector<OdGePoint3d> positions;
  for (OdDbObjectIteratorPtr it = mesh.vertexIterator(); !it->done(); it->step())
    positions.push_back(OdDbPolygonMeshVertex::castChecked(it->entity().get())->position());
  return positions;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Lightweight polyline

OdResult OdDbPolylineGripPointsPE::getGripPoints(const OdDbEntity* entity,
                                                 OdGePoint3dArray& gripPoints) const {
  const OdDbPolylinePtr polyline = OdDbPolyline::castChecked(entity);
  const OdUInt32 n = polyline->numVerts();
  // Vertex k becomes grip 2k and the middle of the segment after it grip 2k + 1. Three vertices
  // give grips 0 to 4 when open; when closed, grip 5 is added for the segment back to vertex 0.
  for (OdUInt32 k = 0; k < n; ++k) {
    OdGePoint3d vertex;
    polyline->getPointAt(k, vertex);
    gripPoints.append(vertex);
    if (k + 1 < n || (polyline->isClosed() && k + 1 == n)) {
      // The closing segment of a closed polyline of one vertex has no middle: its vertex stands
      // in, keeping the numbering.
      OdGePoint3d middle = vertex;
      segmentMiddle(*polyline, k, middle);
      gripPoints.append(middle);
    }
  }
  return eOk;
}

OdResult OdDbPolylineGripPointsPE::moveGripPointsAt(OdDbEntity* entity, const OdGeIntArray& indices,
                                                    const OdGeVector3d& offset) const {
  const OdDbPolylinePtr polyline = OdDbPolyline::castChecked(entity);
  if (indices.isEmpty())
    return eOk;
  // Vertices are read and dragged in world space but stored as 2D points in the polyline's plane,
  // so results pass through this matrix before they are written.
  const OdGeMatrix3d toPlane = OdGeMatrix3d::worldToPlane(polyline->normal());
  for (const OdInt32 index : indices) {
    // Undoes the numbering of getGripPoints: 4 is vertex 2, and 5 is the middle of the segment
    // that starts at vertex 2.
    const OdUInt32 k = OdUInt32(index / 2);
    if (index % 2 == 0) {
      // The bulge is not used; the call stands first so that a missing vertex shows up before
      // anything is read or written.
      polyline->getBulgeAt(k); // 28 for a missing vertex
      OdGePoint3d vertex;
      polyline->getPointAt(k, vertex);
      // Only x and y are kept, so the part of the offset perpendicular to the plane has no effect.
      const OdGePoint3d moved = toPlane * (vertex + offset);
      polyline->setPointAt(k, OdGePoint2d(moved.x, moved.y));
      continue;
    }
    const double bulge = polyline->getBulgeAt(k);
    // Only arcs are reshaped by their middle grip; dragging the middle of a straight segment
    // changes nothing.
    if (std::fabs(bulge) <= 1e-10)
      continue;
    // The segment moves as a whole with its two end vertices: its bulge stays.
    if (contains(indices, 2 * OdInt32(k)) && contains(indices, 2 * OdInt32(k) + 2))
      continue;
    OdGePoint3d middle;
    if (const OdResult result = segmentMiddle(*polyline, k, middle); result != eOk)
      return result;
    // The dragged middle is the third point of the new arc and must be in plane coordinates, as
    // the two end points read below already are.
    middle = toPlane * (middle + offset);
    const OdUInt32 last = polyline->numVerts() - 1;
    OdGePoint2d start;
    OdGePoint2d end;
    polyline->getPointAt(k, start);
    // The closing segment starts at the last vertex and ends at vertex 0.
    polyline->getPointAt(k == last ? 0 : k + 1, end);
    OdGeCircArc2d arc;
    // Failure to fit an arc through the three points arrives as an exception and is handed back as
    // a result code. This bulge is then unchanged, but indices handled earlier keep their effect.
    try {
      arc.set(start, OdGePoint2d(middle.x, middle.y), end);
    } catch (const OdError& error) {
      return error.code();
    }
    // A bulge is the tangent of a quarter of the arc's angle: a half circle gives tan(45°) = 1, a
    // quarter circle about 0.414. The angle difference carries no direction, so a clockwise arc
    // gets its negative sign separately.
    double newBulge = std::tan((arc.endAng() - arc.startAng()) * 0.25);
    if (arc.isClockwise())
      newBulge = -newBulge;
    polyline->setBulgeAt(k, newBulge);
  }
  return eOk;
}

OdResult OdDbPolylineGripPointsPE::getStretchPoints(const OdDbEntity* entity,
                                                    OdGePoint3dArray& stretchPoints) const {
  const OdDbPolylinePtr polyline = OdDbPolyline::castChecked(entity);
  // Stretch points are the vertices alone, so here index k is vertex k, unlike the grips, where
  // middles lie in between.
  for (OdUInt32 k = 0; k < polyline->numVerts(); ++k) {
    OdGePoint3d vertex;
    polyline->getPointAt(k, vertex);
    stretchPoints.append(vertex);
  }
  return eOk;
}

OdResult OdDbPolylineGripPointsPE::moveStretchPointsAt(OdDbEntity* entity,
                                                       const OdGeIntArray& indices,
                                                       const OdGeVector3d& offset) const {
  const OdDbPolylinePtr polyline = OdDbPolyline::castChecked(entity);
  // An offset is a direction, so it can be turned into the plane once and then added to every
  // vertex in plane coordinates.
  const OdGeVector3d inPlane = OdGeMatrix3d::worldToPlane(polyline->normal()) * offset;
  for (const OdInt32 index : indices) {
    OdGePoint2d vertex;
    // The 2D overload returns plane coordinates, so the point needs no conversion before it is
    // written back.
    polyline->getPointAt(OdUInt32(index), vertex);
    polyline->setPointAt(OdUInt32(index), OdGePoint2d(vertex.x + inPlane.x, vertex.y + inPlane.y));
  }
  return eOk;
}

OdResult OdDbPolylineGripPointsPE::getOsnapPoints(const OdDbEntity* entity,
                                                  OdDb::OsnapMode snapMode, OdGsMarker,
                                                  const OdGePoint3d& pickPoint, const OdGePoint3d&,
                                                  const OdGeMatrix3d& worldToEye,
                                                  OdGePoint3dArray& snapPoints,
                                                  const OdGeMatrix3d&) const {
  const OdDbPolylinePtr polyline = OdDbPolyline::castChecked(entity);
  switch (snapMode) {
  case OdDb::kOsnapEnd:
    // End snaps are all the vertices, the inner ones included, which is exactly the set of stretch
    // points.
    return getStretchPoints(entity, snapPoints);
  case OdDb::kOsnapMid:
    // The closing segment of a closed polyline offers no midpoint.
    for (OdUInt32 i = 1; i < polyline->numVerts(); ++i) {
      // Segment i ends at vertex i, so its middle is at parameter i - 0.5; three vertices give 0.5
      // and 1.5.
      OdGePoint3d point;
      if (polyline->getPointAtParam(i - 0.5, point) == eOk)
        snapPoints.append(point);
    }
    break;
  case OdDb::kOsnapNear: {
    // The eye's z axis taken back to world space is the viewing direction, so the nearest point is
    // judged as the user sees it.
    const OdGeVector3d viewDirection = worldToEye.inverse() * OdGeVector3d::kZAxis;
    OdGePoint3d nearest;
    if (polyline->getClosestPointTo(pickPoint, viewDirection, nearest, false) == eOk)
      snapPoints.append(nearest);
    break;
  }
  default:
    break;
  }
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// 2D polyline

OdResult OdDb2dPolylineGripPointsPE::getStretchPoints(const OdDbEntity* entity,
                                                      OdGePoint3dArray& stretchPoints) const {
  const OdDb2dPolylinePtr polyline = OdDb2dPolyline::castChecked(entity);
  for (OdDbObjectIteratorPtr it = polyline->vertexIterator(); !it->done(); it->step()) {
    const OdDb2dVertexPtr vertex = OdDb2dVertex::cast(it->entity().get());
    // Vertices of other types get no stretch point and no number. moveStretchPointsAt must keep
    // the same test, or its indices would point at the wrong vertices.
    if (vertex && vertex->vertexType() == OdDb::k2dVertex)
      stretchPoints.append(vertex->position());
  }
  return eOk;
}

OdResult OdDb2dPolylineGripPointsPE::moveStretchPointsAt(OdDbEntity* entity,
                                                         const OdGeIntArray& indices,
                                                         const OdGeVector3d& offset) const {
  const OdDb2dPolylinePtr polyline = OdDb2dPolyline::castChecked(entity);
  OdInt32 count = 0;
  for (OdDbObjectIteratorPtr it = polyline->vertexIterator(); !it->done(); it->step()) {
    const OdDb2dVertexPtr vertex = OdDb2dVertex::cast(it->entity().get());
    if (!vertex || vertex->vertexType() != OdDb::k2dVertex)
      continue;
    // The count has to advance for every vertex that passes the filter, whether it is moved or
    // not, because it is the stretch point number of that vertex.
    if (contains(indices, count++)) {
      // The vertex must be open for writing before its position is set; only those that really
      // move are upgraded.
      vertex->upgradeToWrite();
      vertex->setPosition(vertex->position() + offset);
    }
  }
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// 3D polyline

OdResult OdDb3dPolylineGripPointsPE::getGripPoints(const OdDbEntity* entity,
                                                   OdGePoint3dArray& gripPoints) const {
  const OdDb3dPolylinePtr polyline = OdDb3dPolyline::castChecked(entity);
  for (OdDbObjectIteratorPtr it = polyline->vertexIterator(); !it->done(); it->step()) {
    const OdDb3dPolylineVertexPtr vertex = OdDb3dPolylineVertex::castChecked(it->entity().get());
    // The same test decides in moveGripPointsAt which vertices are counted, so the two must change
    // together.
    if (vertex->vertexType() != 2)
      gripPoints.append(vertex->position());
  }
  return eOk;
}

OdResult OdDb3dPolylineGripPointsPE::moveGripPointsAt(OdDbEntity* entity,
                                                      const OdGeIntArray& indices,
                                                      const OdGeVector3d& offset) const {
  const OdDb3dPolylinePtr polyline = OdDb3dPolyline::castChecked(entity);
  if (indices.isEmpty())
    return eOk;
  // Remembered before any vertex changes, so that the same type can be applied again afterwards.
  const OdDb::Poly3dType fit = polyline->polyType();
  OdInt32 count = 0;
  for (OdDbObjectIteratorPtr it = polyline->vertexIterator(); !it->done(); it->step()) {
    const OdDb3dPolylineVertexPtr vertex = OdDb3dPolylineVertex::castChecked(it->entity().get());
    if (vertex->vertexType() == 2)
      continue;
    // Counts only the vertices that have a grip; the skipped ones do not use up a number.
    if (contains(indices, count++)) {
      vertex->upgradeToWrite();
      vertex->setPosition(vertex->position() + offset);
    }
  }
  // The curve of a fitted polyline follows from its vertices, so it is produced again once all of
  // them are in place. A simple polyline has nothing to rebuild.
  if (fit != OdDb::k3dSimplePoly)
    polyline->convertToPolyType(fit);
  return eOk;
}

OdResult OdDb3dPolylineGripPointsPE::getOsnapPoints(const OdDbEntity* entity,
                                                    OdDb::OsnapMode snapMode, OdGsMarker,
                                                    const OdGePoint3d&, const OdGePoint3d&,
                                                    const OdGeMatrix3d&,
                                                    OdGePoint3dArray& snapPoints,
                                                    const OdGeMatrix3d&) const {
  const OdDb3dPolylinePtr polyline = OdDb3dPolyline::castChecked(entity);
  if (snapMode != OdDb::kOsnapEnd)
    return eOk;
  for (OdDbObjectIteratorPtr it = polyline->vertexIterator(); !it->done(); it->step()) {
    const OdDb3dPolylineVertexPtr vertex = OdDb3dPolylineVertex::castChecked(it->entity().get());
    // This leaves out a different vertex type than the grips do, so snap points and grips need not
    // coincide.
    if (vertex->vertexType() != 1)
      snapPoints.append(vertex->position());
  }
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// Polygon mesh

OdResult OdDbPolygonMeshGripPointsPE::getGripPoints(const OdDbEntity* entity,
                                                    OdGePoint3dArray& gripPoints) const {
  for (const OdGePoint3d& position : meshPositions(*OdDbPolygonMesh::castChecked(entity)))
    gripPoints.append(position);
  return eOk;
}

OdResult OdDbPolygonMeshGripPointsPE::moveGripPointsAt(OdDbEntity* entity,
                                                       const OdGeIntArray& indices,
                                                       const OdGeVector3d& offset) const {
  const OdDbPolygonMeshPtr mesh = OdDbPolygonMesh::castChecked(entity);
  for (const OdInt32 index : indices) {
    // Negative indices and those past the last vertex are skipped without an error, and the
    // remaining ones are still applied.
    if (index < 0)
      continue;
    // Each index walks from the first vertex again, so the indices may come in any order; one
    // listed twice moves its vertex twice.
    OdDbObjectIteratorPtr it = mesh->vertexIterator();
    for (OdInt32 k = 0; k < index && !it->done(); ++k)
      it->step();
    if (it->done())
      continue;
    const OdDbPolygonMeshVertexPtr vertex = OdDbPolygonMeshVertex::castChecked(it->entity().get());
    vertex->upgradeToWrite();
    vertex->setPosition(vertex->position() + offset);
    mesh->handleClose();
  }
  return eOk;
}

OdResult OdDbPolygonMeshGripPointsPE::getOsnapPoints(
    const OdDbEntity* entity, OdDb::OsnapMode snapMode, OdGsMarker, const OdGePoint3d& pickPoint,
    const OdGePoint3d& lastPoint, const OdGeMatrix3d& worldToEye, OdGePoint3dArray& snapPoints,
    const OdGeMatrix3d&) const {
  const OdDbPolygonMeshPtr mesh = OdDbPolygonMesh::castChecked(entity);
  const std::vector<OdGePoint3d> positions = meshPositions(*mesh);
  const OdInt32 rows = mesh->mSize();
  const OdInt32 columns = mesh->nSize();
  const bool closedN = mesh->isNClosed();
  const bool closedM = mesh->isMClosed();
  // Vertices are stored row after row: with 4 columns, row 2 and column 1 give index 9. If the
  // mesh holds fewer vertices than its sizes promise, the exception leaves getOsnapPoints instead
  // of reading past the end.
  const auto at = [&](OdInt32 m, OdInt32 n) -> const OdGePoint3d& {
    const std::size_t index = std::size_t(m) * std::size_t(columns) + std::size_t(n);
    if (index >= positions.size())
      throw OdError(eInvalidIndex);
    return positions[index];
  };
  // Lets a temporary line answer for one mesh edge, so the mesh needs no snap logic of its own.
  // The line's result is dropped, and an edge without a match merely adds nothing.
  const auto snapEdge = [&](const OdGePoint3d& from, const OdGePoint3d& to) {
    const OdDbLinePtr line = OdDbLine::createObject();
    line->setStartPoint(from);
    line->setEndPoint(to);
    line->getOsnapPoints(snapMode, 0, pickPoint, lastPoint, worldToEye, snapPoints,
                         OdGeMatrix3d::kIdentity);
  };
  for (OdInt32 m = 0; m < rows; ++m) {
    for (OdInt32 n = 0; n < columns; ++n) {
      // Each vertex handles only the edges to its next neighbour in the row and in the column, so
      // that inner edges are not handled from both sides. The last one wraps round to the first if
      // that direction is closed. A 3 by 3 mesh has 12 edges when open and 18 when closed both
      // ways.
      if (n < columns - 1)
        snapEdge(at(m, n), at(m, n + 1));
      else if (closedN)
        snapEdge(at(m, n), at(m, 0));
      if (m < rows - 1)
        snapEdge(at(m, n), at(m + 1, n));
      else if (closedM)
        snapEdge(at(m, n), at(0, n));
    }
  }
  return eOk;
}

OdResult OdDbPolygonMeshGripPointsPE::getSubentGripPoints(const OdDbEntity*,
                                                          const OdDbSubentityPath&,
                                                          OdDbGripDataPtrArray&, double, OdInt32,
                                                          const OdGeVector3d&, OdInt32) const {
  // Meshes offer grips only for the entity as a whole, so this method and the matching mover
  // report that subentity grips do not apply and leave the arguments alone.
  return eNotApplicable;
}

OdResult OdDbPolygonMeshGripPointsPE::moveSubentGripPoints(OdDbEntity*,
                                                           const OdDbSubentityPathArray&,
                                                           const OdDbVoidPtrArray&,
                                                           const OdGeVector3d&, OdInt32) const {
  return eNotApplicable;
}
