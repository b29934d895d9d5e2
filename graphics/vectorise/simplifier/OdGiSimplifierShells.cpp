// Shells and meshes: faces as triangles, edges as polylines, silhouettes in hidden-line mode.

#include "graphics/vectorise/simplifier/OdGiGeometrySimplifier.h"

#include "geometry/hatch/OdGeTess2.h"
#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGiMapper.h"
#include "graphics/vectorise/OdGiShellFaces.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "graphics/vectorise/conveyor/OdGiConveyorContext.h"
#include "graphics/vectorise/internal/OdGiTessFans.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

namespace {

// Turns shells and meshes into triangles for their faces and polylines for their edges. shellProc
// and meshProc store the vertex arrays with setVertexData, ask fillMode what to draw, and then run
// a face pass before an edge pass. Those passes count faces and edges as they walk, use the
// numbers to apply traits, and pass on vertex indices. The indexed outputs turn the indices into
// points in the shared buffer m_points, so the vertex arrays must be stored before they are
// called. The passes refresh m_pTraits from the draw context first, and regenAborted can end them
// early.
constexpr OdUInt32 kMarkerPerCellFlag = 0x80;
// Bounds the dot product of a face normal and the view direction in signOf: 5e-9 counts as
// edge-on, 2e-8 as facing one way.
constexpr double kSilhouetteTolerance = 1e-8;

// The size of a loop of a checked face part (whose counts all fit the list, so none is the most
// negative count).
OdInt32 loopSize(OdInt32 count) {
  // The count is widened to 64 bits before it is negated. The sign is dropped, so -4 and 4 both
  // give 4.
  return count < 0 ? OdInt32(-OdInt64(count)) : count;
}

// Calls onLoop(indices, count) for each loop of a face part (already checked).
template <typename OnLoop>
void forEachLoop(OdInt32 faceListSize, const OdInt32* faceList, OnLoop&& onLoop) {
  // The walker passes the position of the count, so one step further is the first index of the
  // loop. The callback keeps returning true, so onLoop cannot end the walk; a caller that wants to
  // stop must test its own flag, as generateShellWires does.
  odgiWalkFaceListLoops(faceListSize, faceList, [&](OdInt32 at, OdInt32, OdInt32 size) {
    onLoop(faceList + at + 1, size);
    return true;
  });
}

OdGeVector3d unitOrZero(const OdGeVector3d& vector) {
  // A vector too short to normalise becomes zero, so a degenerate triangle adds nothing to a sum
  // of normals.
  return vector.isZeroLength(OdGeContext::tol) ? OdGeVector3d() : vector.normal(OdGeContext::tol);
}

// The normal of a face's outer loop: the sum of (P(k+1) - P0) × (Pk - P0); when that sum is
// zero, the sum of the terms that turned against it.
OdGeVector3d outerLoopNormal(const OdGePoint3d* vertices, const OdInt32* loop, OdInt32 count) {
  // The factors stand in this order on purpose for the sign: (0,0), (1,0), (1,1),
  // counter-clockwise seen from +Z, gives -Z. Summing over the whole fan lets the terms of a
  // concave loop cancel correctly, since the sum is the area vector of the loop.
  if (count < 3)
    return OdGeVector3d();
  const OdGePoint3d& first = vertices[loop[0]];
  OdGeVector3d sum;
  OdGeVector3d against;
  for (OdInt32 k = 1; k + 1 < count; ++k) {
    const OdGeVector3d term =
        (vertices[loop[k + 1]] - first).crossProduct(vertices[loop[k]] - first);
    // The term is compared with the sum before it is added. For the crossed loop (0,0), (1,1),
    // (1,0), (0,1) the terms are +Z and -Z; the sum ends at zero, but -Z was kept here and becomes
    // the result.
    if (term.dotProduct(sum) < 0.0)
      against += term;
    sum += term;
  }
  if (!sum.isZeroLength(OdGeContext::tol))
    return sum.normal(OdGeContext::tol);
  return unitOrZero(against);
}

// The first (Pi - P0) × (P(i-1) - P0) that is not of zero length, as a unit vector.
OdGeVector3d firstTurnNormal(const OdGePoint3d* vertices, const OdInt32* loop, OdInt32 count) {
  // Corners that repeat the first point or lie in line with it are passed over. If none are left
  // the result is zero, which signOf turns into 0, and the silhouette test then draws the edge.
  if (count < 3)
    return OdGeVector3d();
  const OdGePoint3d& first = vertices[loop[0]];
  for (OdInt32 i = 2; i < count; ++i) {
    const OdGeVector3d term =
        (vertices[loop[i]] - first).crossProduct(vertices[loop[i - 1]] - first);
    if (!term.isZeroLength(OdGeContext::tol))
      return term.normal(OdGeContext::tol);
  }
  return OdGeVector3d();
}

int signOf(double value) {
  if (value > kSilhouetteTolerance)
    return 1;
  if (value < -kSilhouetteTolerance)
    return -1;
  return 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Helpers

bool OdGiGeometrySimplifier::regenAborted() const {
  // Without a draw context nothing can ask for a stop, so the answer is false.
  return m_pDrawCtx && m_pDrawCtx->regenAbort();
}

void OdGiGeometrySimplifier::refreshTraits() {
  // The traits are non-null only when a context gave them, which is why applyFaceTraits and
  // applyEdgeTraits test m_pTraits alone before they use m_pDrawCtx.
  m_pTraits = m_pDrawCtx ? &m_pDrawCtx->subEntityTraits() : nullptr;
}

// Only the pointers are kept, so the arrays must stay alive while indexed outputs are in use.
// Nested drawing replaces them, and polygonOut puts the earlier ones back.
void OdGiGeometrySimplifier::setVertexData(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                           const OdGiVertexData* vertexData) {
  m_numVertices = numVertices;
  m_pVertices = vertexList;
  m_pVertexData = vertexData;
}

// Overwrites m_points on each call, so points obtained from an earlier call are lost. An index
// outside the stored vertices throws eInvalidIndex, as does a missing vertex list.
void OdGiGeometrySimplifier::gatherPoints(OdInt32 numPoints, const OdInt32* vertexIndices) {
  m_points.resize(OdUInt32(numPoints));
  for (OdInt32 i = 0; i < numPoints; ++i) {
    const OdInt32 index = vertexIndices[i];
    if (index < 0 || index >= m_numVertices || !m_pVertices)
      throw OdError(eInvalidIndex);
    m_points[OdUInt32(i)] = m_pVertices[index];
  }
}

// Drops the contour fill answer. meshProc uses this form, so a mesh does not get the two-colour
// drawing of shellProc.
bool OdGiGeometrySimplifier::fillMode(bool& drawEdges) const {
  bool contourFill = false;
  return fillMode(drawEdges, contourFill);
}

bool OdGiGeometrySimplifier::fillMode() const {
  bool drawEdges = false;
  return fillMode(drawEdges);
}

// Sets whatever the face data holds for this face and returns whether the face is to be drawn.
// Without data or traits there is nothing to set and the face counts as visible. The index is the
// number of the face in the whole shell or mesh, so callers must count hidden faces too.
bool OdGiGeometrySimplifier::applyFaceTraits(const OdGiFaceData* faceData, OdInt32 faceIndex) {
  if (!faceData || !m_pTraits)
    return true;
  const OdUInt32 n = OdUInt32(faceIndex);
  bool applied = false;
  // The marker is set before the visibility test, so a hidden face still changes it, but without a
  // call of onTraitsModified.
  if (const OdGsMarker* markers = faceData->selectionMarkers()) {
    m_pTraits->setSelectionMarker(markers[n]);
    applied = true;
  }
  if (const OdUInt8* visibility = faceData->visibility())
    if (visibility[n] == kOdGiInvisible)
      return false;
  if (const OdUInt16* colors = faceData->colors()) {
    m_pTraits->setColor(colors[n]);
    applied = true;
  }
  if (const OdCmPackedColor* colors = faceData->trueColors()) {
    m_pTraits->setTrueColor(colors[n]);
    applied = true;
  }
  // Render mode 1 leaves the layer as it is; applyEdgeTraits has no such exception.
  if (OdDbStub* const* layers = faceData->layerIds(); layers && m_renderMode != 1) {
    m_pTraits->setLayer(layers[n]);
    applied = true;
  }
  if (OdDbStub* const* materials = faceData->materials()) {
    m_pTraits->setMaterial(materials[n]);
    applied = true;
  }
  if (const OdGiMapper* mappers = faceData->mappers()) {
    m_pTraits->setMapper(&mappers[n]);
    applied = true;
  }
  if (const OdCmPackedTransparency* transparencies = faceData->transparency()) {
    m_pTraits->setTransparency(transparencies[n]);
    applied = true;
  }
  // Visibility is asked for after the setters have run. The context is notified once for all the
  // changes together, and only if something was set and the face will be drawn.
  const bool visible = m_pDrawCtx->effectivelyVisible();
  if (applied && visible)
    m_pDrawCtx->onTraitsModified();
  return visible;
}

// Works as applyFaceTraits does, with linetypes added. The index is the running edge number that
// generateShellWires counts or generateMeshWires computes, not a vertex index.
bool OdGiGeometrySimplifier::applyEdgeTraits(const OdGiEdgeData* edgeData, OdInt32 edgeIndex) {
  if (!edgeData || !m_pTraits)
    return true;
  const OdUInt32 n = OdUInt32(edgeIndex);
  bool applied = false;
  if (const OdGsMarker* markers = edgeData->selectionMarkers()) {
    m_pTraits->setSelectionMarker(markers[n]);
    applied = true;
  }
  if (const OdUInt8* visibility = edgeData->visibility())
    if (visibility[n] == kOdGiInvisible)
      return false;
  if (const OdUInt16* colors = edgeData->colors()) {
    m_pTraits->setColor(colors[n]);
    applied = true;
  }
  if (const OdCmPackedColor* colors = edgeData->trueColors()) {
    m_pTraits->setTrueColor(colors[n]);
    applied = true;
  }
  if (OdDbStub* const* layers = edgeData->layerIds()) {
    m_pTraits->setLayer(layers[n]);
    applied = true;
  }
  if (OdDbStub* const* linetypes = edgeData->linetypeIds()) {
    m_pTraits->setLineType(linetypes[n]);
    applied = true;
  }
  const bool visible = m_pDrawCtx->effectivelyVisible();
  if (applied && visible)
    m_pDrawCtx->onTraitsModified();
  return visible;
}

// ---------------------------------------------------------------------------------------------
// Indexed outputs

void OdGiGeometrySimplifier::polylineOut(OdInt32 numPoints, const OdInt32* vertexIndices) {
  if (numPoints <= 0 || !vertexIndices)
    return;
  // The points overload receives the shared buffer itself, so its contents last only until the
  // next gatherPoints.
  gatherPoints(numPoints, vertexIndices);
  polylineOut(numPoints, m_points.asArrayPtr());
}

// Draws nothing, so a polyline that reaches this base version is dropped.
void OdGiGeometrySimplifier::polylineOut(OdInt32, const OdGePoint3d*) {}

// Draws a polygon as a shell with one face, so that it is split by the same code as any other
// face. The triangles come back here through triangleOut, and the flag m_inBasePolygonOut stops
// the recursion at that point.
void OdGiGeometrySimplifier::polygonOut(OdInt32 numPoints, const OdGePoint3d* vertexList,
                                        const OdGeVector3d* normal) {
  if (numPoints <= 0 || !vertexList)
    return;
  if (numPoints < 3) {
    polylineOut(numPoints, vertexList);
    return;
  }
  // The one-face shell below ends in this operation again; the base draws nothing there.
  if (m_inBasePolygonOut)
    return;
  OdArray<OdInt32, OdMemoryAllocator<OdInt32>> face;
  face.resize(OdUInt32(numPoints) + 1);
  // Builds a face list of one loop: four points give 4, 0, 1, 2, 3.
  face[0] = numPoints;
  for (OdInt32 i = 0; i < numPoints; ++i)
    face[OdUInt32(i) + 1] = i;
  OdGiFaceData faceData;
  // The single normal serves as an array of one entry, which is enough because the shell has one
  // face.
  if (normal)
    faceData.setNormals(normal);
  // The shell of the polygon replaces the vertices of a shell being drawn around this call.
  struct Restore {
    OdGiGeometrySimplifier& owner;
    OdInt32 numVertices;
    const OdGePoint3d* vertices;
    const OdGiVertexData* vertexData;
    OdGePoint3dArray points;
    ~Restore() {
      owner.m_inBasePolygonOut = false;
      owner.setVertexData(numVertices, vertices, vertexData);
    }
  } restore{*this, m_numVertices, m_pVertices, m_pVertexData, OdGePoint3dArray()};
  // The caller's points may be the point buffer, which the shell reuses.
  restore.points.resize(OdUInt32(numPoints));
  for (OdInt32 i = 0; i < numPoints; ++i)
    restore.points[OdUInt32(i)] = vertexList[i];
  m_inBasePolygonOut = true;
  shellProc(numPoints, restore.points.asArrayPtr(), OdInt32(face.length()), face.asArrayPtr(),
            nullptr, normal ? &faceData : nullptr, nullptr);
}

void OdGiGeometrySimplifier::triangleOut(const OdInt32* vertexIndices, const OdGeVector3d* normal) {
  if (!vertexIndices)
    return;
  gatherPoints(3, vertexIndices);
  polygonOut(3, m_points.asArrayPtr(), normal);
}

// Reads the first loop only and ignores the sign of its count. The unnamed parameter receives the
// corner numbers from splitShellIntoFaces, which this version does not need.
void OdGiGeometrySimplifier::polygonOut(const OdInt32* faceList, const OdInt32*,
                                        const OdGeVector3d* normal) {
  if (!faceList)
    return;
  const OdInt32 count = loopSize(faceList[0]);
  if (count <= 0)
    return;
  gatherPoints(count, faceList + 1);
  polygonOut(count, m_points.asArrayPtr(), normal);
}

// ---------------------------------------------------------------------------------------------
// Shells

void OdGiGeometrySimplifier::shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                       OdInt32 faceListSize, const OdInt32* faceList,
                                       const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                                       const OdGiVertexData* vertexData) {
  if (numVertices <= 0 || !vertexList || faceListSize <= 0 || !faceList)
    return;
  // Must come before the passes below, which read the vertices from the members rather than from
  // parameters.
  setVertexData(numVertices, vertexList, vertexData);
  bool drawEdges = false;
  bool contourFill = false;
  const bool drawFaces = fillMode(drawEdges, contourFill);
  // Contour fill draws the faces in the secondary colour and then the edges in the primary one.
  // The edges are drawn here whatever drawEdges says.
  if (contourFill && m_pTraits && m_pDrawCtx) {
    const OdCmPackedColor primary = m_pTraits->trueColor();
    m_pTraits->setTrueColor(m_pTraits->secondaryTrueColor());
    m_pDrawCtx->onTraitsModified();
    // The colour belongs to the caller's traits, so it is put back and the context told before an
    // exception moves on.
    try {
      generateShellFaces(faceListSize, faceList, edgeData, faceData);
    } catch (...) {
      m_pTraits->setTrueColor(primary);
      m_pDrawCtx->onTraitsModified();
      throw;
    }
    // The primary colour must be back before the edge pass, or the outlines would take the fill
    // colour and not stand out from it.
    m_pTraits->setTrueColor(primary);
    m_pDrawCtx->onTraitsModified();
    generateShellWires(faceListSize, faceList, edgeData, faceData);
    return;
  }
  if (drawFaces)
    generateShellFaces(faceListSize, faceList, edgeData, faceData);
  if (drawEdges)
    generateShellWires(faceListSize, faceList, edgeData, faceData);
}

void OdGiGeometrySimplifier::generateShellFaces(OdInt32 faceListSize, const OdInt32* faceList,
                                                const OdGiEdgeData*, const OdGiFaceData* faceData) {
  refreshTraits();
  const OdGeVector3d* normals = faceData ? faceData->normals() : nullptr;
  // Normals are left out of this test because they travel with each shellFaceOut call and change
  // no traits.
  const bool perFace =
      faceData && (faceData->colors() || faceData->trueColors() || faceData->layerIds() ||
                   faceData->selectionMarkers() || faceData->visibility() ||
                   faceData->materials() || faceData->mappers() || faceData->transparency());
  // With no per-face arrays, this one call reads no entry and only asks whether the shell as a
  // whole is visible.
  if (!perFace && !applyFaceTraits(faceData, 0))
    return;
  OdInt32 faceIndex = 0;
  odgiWalkShellFaces(m_numVertices, faceListSize, faceList, [&](const OdInt32* face, OdInt32 size) {
    if (regenAborted())
      return false;
    // Counted before the visibility test, so hidden faces do not shift the normals and traits of
    // the faces after them.
    const OdInt32 index = faceIndex++;
    if (!perFace || applyFaceTraits(faceData, index))
      shellFaceOut(size, face, normals ? &normals[index] : nullptr);
    return true;
  });
}

// Projects the loops of a face onto the plane of projectionNormal, tessellates them there and
// passes each triangle on as three shell indices. The normal must not be zero, and the indices
// must have been checked, since they are used directly.
template <typename OnTriangle>
void OdGiGeometrySimplifier::tessellateFace(OdInt32 faceListSize, const OdInt32* faceList,
                                            const OdGeVector3d& projectionNormal,
                                            OnTriangle&& onTriangle) {
  const OdGeMatrix3d toPlane = OdGeMatrix3d::worldToPlane(projectionNormal);
  // The 2D points are stored under their shell index, so the triangles need no translation back.
  // The buffer only grows, and entries left over from other faces do no harm because the contours
  // name just the corners written below.
  if (m_points2d.length() < OdUInt32(m_numVertices))
    m_points2d.resize(OdUInt32(m_numVertices));
  OdUInt32 corners = 0;
  forEachLoop(faceListSize, faceList, [&](const OdInt32* indices, OdInt32 count) {
    for (OdInt32 i = 0; i < count; ++i) {
      const OdGePoint3d onPlane = toPlane * m_pVertices[indices[i]];
      m_points2d[OdUInt32(indices[i])].set(onPlane.x, onPlane.y);
    }
    corners += OdUInt32(count);
  });
  // Also makes sure that at least one contour exists, since first is dereferenced below.
  if (corners < 3)
    return;
  // Each contour is given the address of this holder, so it must outlive them and the reading of
  // the triangles.
  OdGeTess2::OptimizedHolder holder(3 * corners, 2 * corners);
  OdGeTess2::Contour* first = nullptr;
  OdGeTess2::Contour* last = nullptr;
  forEachLoop(faceListSize, faceList, [&](const OdInt32* indices, OdInt32 count) {
    OdGeTess2::Contour* contour = OdGeTess2::newContour(m_points2d.asArrayPtr(), true, &holder);
    for (OdInt32 i = 0; i < count; ++i)
      contour->addVertex(indices[i]);
    (last ? last->next : first) = contour;
    last = contour;
  });
  odgiForEachFanTriangle(first->tessellate(0, -1.0), onTriangle);
}

// Takes the cheapest way that fits: a triangle goes out as it is, a convex quadrilateral is cut
// along a diagonal, and the rest is tessellated. It reads m_pVertices, so setVertexData must have
// run.
void OdGiGeometrySimplifier::shellFaceOut(OdInt32 faceListSize, const OdInt32* faceList,
                                          const OdGeVector3d* normal) {
  if (!faceList || faceListSize <= 0)
    return;
  const OdInt32 count = loopSize(faceList[0]);
  // A list longer than the first count and its indices holds more loops. A square alone takes 5
  // entries; with a triangular hole it takes 9.
  const bool holes = faceListSize > count + 1;
  if (count == 3 && !holes) {
    triangleOut(faceList + 1, normal);
    return;
  }
  const OdGeVector3d computed = outerLoopNormal(m_pVertices, faceList + 1, count);
  OdGeVector3d given = computed;
  OdGeVector3d projection = computed;
  // The caller's normal goes out with the triangles even if it opposes the loop, but the
  // projection then uses the computed one. Given +Z and computed -Z, the face is projected along
  // -Z and its triangles still carry +Z.
  if (normal) {
    given = *normal;
    if (given.dotProduct(computed) < 0.0)
      projection = computed;
    else
      projection = given;
  }
  // No plane can be built from a zero normal, as when all corners lie on one line and no normal
  // was given.
  if (projection.isZeroLength(OdGeContext::tol))
    return;
  if (count == 4 && !holes) {
    const OdInt32* v = faceList + 1;
    const OdGePoint3d& p0 = m_pVertices[v[0]];
    const OdGeVector3d diagonal = m_pVertices[v[2]] - p0;
    const double length = diagonal.length();
    const double tolerance = OdGeContext::tol.equalPoint();
    // Guards the division by the length; when corners 0 and 2 coincide the face goes to the
    // tessellator.
    if (length > tolerance) {
      const OdGeVector3d t = diagonal / length;
      // s lies in the plane of the face at right angles to the diagonal, so the dot products below
      // are signed distances from it.
      const OdGeVector3d s = unitOrZero(given.crossProduct(t));
      const double side1 = (m_pVertices[v[1]] - p0).dotProduct(s);
      const double side3 = (m_pVertices[v[3]] - p0).dotProduct(s);
      // Corners 1 and 3 must lie on opposite sides. This also keeps side1 - side3 away from zero
      // in the division below.
      if ((side1 > tolerance && side3 < -tolerance) || (side1 < -tolerance && side3 > tolerance)) {
        const double along1 = (m_pVertices[v[1]] - p0).dotProduct(t);
        const double along3 = (m_pVertices[v[3]] - p0).dotProduct(t);
        // Finds where the line from corner 1 to corner 3 cuts the diagonal. In a unit square both
        // lie 0.707 along a diagonal of 1.414, so the crossing is 0.707 and the cut is taken. A
        // crossing beyond either end means a reflex corner and leaves the face to the tessellator.
        const double crossing = along1 + (along3 - along1) * side1 / (side1 - side3);
        if (crossing >= -tolerance && crossing <= length + tolerance) {
          const OdInt32 first[3] = {v[0], v[1], v[2]};
          const OdInt32 second[3] = {v[0], v[2], v[3]};
          triangleOut(first, &given);
          triangleOut(second, &given);
          return;
        }
      }
    }
  }
  tessellateFace(faceListSize, faceList, projection,
                 [&](const OdInt32* triangle) { triangleOut(triangle, &given); });
}

// Draws the loops of each visible face as polylines. An edge shared by two faces is met once in
// each and has two edge numbers. Silhouette edges are put aside until the walk ends, because the
// decision needs all the faces that meet there.
void OdGiGeometrySimplifier::generateShellWires(OdInt32 faceListSize, const OdInt32* faceList,
                                                const OdGiEdgeData* edgeData,
                                                const OdGiFaceData* faceData) {
  refreshTraits();
  const OdGeVector3d* faceNormals = faceData ? faceData->normals() : nullptr;
  const OdUInt8* edgeVisibility = edgeData ? edgeData->visibility() : nullptr;
  const OdGiContext* context = m_pDrawCtx ? m_pDrawCtx->giContext() : nullptr;
  // If any of these conditions fails, edges marked as silhouettes are drawn like ordinary ones. If
  // all hold, a draw context exists, which the code after the walk relies on.
  const bool silhouettes =
      edgeVisibility && m_renderMode == 2 && context && context->computeSilhouettes();
  struct Recorded {
    OdInt32 first;
    OdInt32 second;
    OdInt32 edge;
    OdInt32 face;
    // Points into the face list just behind the count, so outerLoop[-1] is the size of the loop.
    const OdInt32* outerLoop;
  };
  std::vector<Recorded> recorded;

  OdInt32 edge = 0;
  OdInt32 faceIndex = 0;
  bool aborted = false;
  odgiWalkShellFaces(m_numVertices, faceListSize, faceList, [&](const OdInt32* face, OdInt32 size) {
    if (regenAborted()) {
      aborted = true;
      return false;
    }
    const OdInt32 index = faceIndex++;
    if (!applyFaceTraits(faceData, index)) {
      // A loop of three or more corners moves the edge number by its size although nothing is
      // drawn, so the edges of later faces still find their own entries.
      forEachLoop(size, face,
                  [&](const OdInt32*, OdInt32 count) { edge += count >= 3 ? count : 1; });
      return true;
    }
    forEachLoop(size, face, [&](const OdInt32* loop, OdInt32 count) {
      if (aborted)
        return;
      if (edgeData && m_pTraits) {
        // Each edge may have its own traits, so it goes out alone. The modulo closes the loop: in
        // a loop of four the last pair is corners 3 and 0.
        for (OdInt32 i = 0; i < count; ++i, ++edge) {
          if (regenAborted()) {
            aborted = true;
            return;
          }
          const OdInt32 pair[2] = {loop[i], loop[(i + 1) % count]};
          // The continue still advances the edge number. The outer loop is recorded even for an
          // edge of a hole, since the test needs the normal of the face.
          if (silhouettes && edgeVisibility[edge] == kOdGiSilhouette) {
            recorded.push_back(Recorded{pair[0], pair[1], edge, index, face + 1});
            continue;
          }
          if (applyEdgeTraits(edgeData, edge))
            polylineOut(2, pair);
        }
        return;
      }
      edge += count;
      if (count == 3 || count == 4) {
        // Small loops go out closed in one piece. Four corners fill all five entries; for three,
        // entry 3 is replaced by the first corner and only four entries are sent.
        OdInt32 closed[5] = {loop[0], loop[1], loop[2], loop[count - 1], loop[0]};
        if (count == 3)
          closed[3] = loop[0];
        polylineOut(count + 1, closed);
        return;
      }
      // Larger loops are sent straight from the face list without a copy, so the closing edge has
      // to follow separately.
      polylineOut(count, loop);
      if (count > 1) {
        const OdInt32 closing[2] = {loop[count - 1], loop[0]};
        polylineOut(2, closing);
      }
    });
    return !aborted;
  });
  if (aborted || recorded.empty())
    return;

  // Silhouettes: the edges of visibility 2 grouped by their two vertices (either order) or
  // their two points; a group is drawn when its faces turn between towards and away from the
  // viewer, or it has only one face.
  std::vector<std::vector<const Recorded*>> groups;
  std::map<std::pair<OdInt32, OdInt32>, std::size_t> byIndices;
  for (const Recorded& record : recorded) {
    // Ordering the pair makes edge 3 to 7 and edge 7 to 3 share one key.
    const auto key = std::minmax(record.first, record.second);
    auto found = byIndices.find(key);
    if (found == byIndices.end()) {
      const OdGePoint3d& a = m_pVertices[record.first];
      const OdGePoint3d& b = m_pVertices[record.second];
      std::size_t group = 0;
      // Faces may use separate vertices at the same place, so a new index pair is compared by
      // position with the first edge of each group, in both directions. The result is stored in
      // the map, so the search runs once per pair.
      for (; group < groups.size(); ++group) {
        const OdGePoint3d& c = m_pVertices[groups[group].front()->first];
        const OdGePoint3d& d = m_pVertices[groups[group].front()->second];
        if ((a.isEqualTo(c) && b.isEqualTo(d)) || (a.isEqualTo(d) && b.isEqualTo(c)))
          break;
      }
      if (group == groups.size())
        groups.emplace_back();
      found = byIndices.emplace(key, group).first;
    }
    groups[found->second].push_back(&record);
  }
  const OdGiViewport* viewport = m_pDrawCtx->giViewport();
  const OdGeVector3d viewDirection = viewport ? viewport->viewDir() : OdGeVector3d::kZAxis;
  std::map<OdInt32, OdGeVector3d> computedNormals;
  // Normals from the face data are preferred; computed ones are kept by face number, since a face
  // can own several silhouette edges.
  auto faceNormal = [&](const Recorded& record) {
    if (faceNormals)
      return faceNormals[record.face];
    auto found = computedNormals.find(record.face);
    if (found == computedNormals.end()) {
      const OdInt32 count = loopSize(record.outerLoop[-1]);
      found = computedNormals
                  .emplace(record.face, firstTurnNormal(m_pVertices, record.outerLoop, count))
                  .first;
    }
    return found->second;
  };
  for (const std::vector<const Recorded*>& group : groups) {
    bool drawn = group.size() == 1;
    for (std::size_t i = 0; i + 1 < group.size() && !drawn; ++i) {
      const int from = signOf(faceNormal(*group[i]).dotProduct(viewDirection));
      const int to = signOf(faceNormal(*group[i + 1]).dotProduct(viewDirection));
      // With the view along +Z, normals +Z and -Z give 1 and -1 and the edge is drawn; two +Z
      // normals give 1 and 1 and it is not. A face seen edge-on gives 0, which also draws it.
      drawn = from != to || to == 0;
    }
    if (!drawn)
      continue;
    for (const Recorded* record : group) {
      // The walk left the traits of later faces behind, so those of this face are set again before
      // the edge traits go on top. The result is not needed: only edges of faces found visible
      // were recorded.
      applyFaceTraits(faceData, record->face);
      if (applyEdgeTraits(edgeData, record->edge)) {
        m_pDrawCtx->onTraitsModified();
        const OdInt32 pair[2] = {record->first, record->second};
        polylineOut(2, pair);
      }
    }
  }
}

// Sends each face out as a polygon with running corner numbers, splitting into triangles those
// with holes or more than vertexLimit corners. Invisible faces are not skipped; they go out with
// the fill type set to kOdGiFillNever.
void OdGiGeometrySimplifier::splitShellIntoFaces(OdInt32 faceListSize, const OdInt32* faceList,
                                                 const OdGiFaceData* faceData,
                                                 OdInt32 vertexLimit) {
  refreshTraits();
  OdInt32 faceIndex = 0;
  // Numbers corners in output order, not by shell vertex: a triangle followed by a quadrilateral
  // gets 0 to 2 and then 3 to 6.
  OdInt32 running = 0;
  odgiWalkShellFaces(m_numVertices, faceListSize, faceList, [&](const OdInt32* face, OdInt32 size) {
    const OdUInt32 n = OdUInt32(faceIndex++);
    if (faceData && m_pTraits) {
      if (const OdUInt16* colors = faceData->colors())
        m_pTraits->setColor(colors[n]);
      if (const OdCmPackedColor* colors = faceData->trueColors())
        m_pTraits->setTrueColor(colors[n]);
      if (OdDbStub* const* layers = faceData->layerIds())
        m_pTraits->setLayer(layers[n]);
      if (const OdGsMarker* markers = faceData->selectionMarkers())
        m_pTraits->setSelectionMarker(markers[n]);
      if (OdDbStub* const* materials = faceData->materials())
        m_pTraits->setMaterial(materials[n]);
      if (const OdGiMapper* mappers = faceData->mappers())
        m_pTraits->setMapper(&mappers[n]);
      if (const OdCmPackedTransparency* transparencies = faceData->transparency())
        m_pTraits->setTransparency(transparencies[n]);
      const OdUInt8* visibility = faceData->visibility();
      m_pTraits->setFillType(!visibility || visibility[n] != kOdGiInvisible ? kOdGiFillAlways
                                                                            : kOdGiFillNever);
      if (m_pDrawCtx)
        m_pDrawCtx->onTraitsModified();
    }
    const OdInt32 count = loopSize(face[0]);
    if (count > vertexLimit || size > count + 1) {
      const OdGeVector3d normal = outerLoopNormal(m_pVertices, face + 1, count);
      if (normal.isZeroLength(OdGeContext::tol))
        return true;
      tessellateFace(size, face, normal, [&](const OdInt32* triangle) {
        const OdInt32 part[4] = {3, triangle[0], triangle[1], triangle[2]};
        // Triangles from a split face carry -1 instead of corner numbers, yet still use up three
        // numbers each, so later faces continue behind them.
        const OdInt32 none[3] = {-1, -1, -1};
        polygonOut(part, none, &normal);
        running += 3;
      });
      return true;
    }
    std::vector<OdInt32> numbers(static_cast<std::size_t>(count));
    for (OdInt32 i = 0; i < count; ++i)
      numbers[static_cast<std::size_t>(i)] = running++;
    polygonOut(face, numbers.data(), nullptr);
    return true;
  });
}

// ---------------------------------------------------------------------------------------------
// Meshes

void OdGiGeometrySimplifier::meshProc(OdInt32 numRows, OdInt32 numColumns,
                                      const OdGePoint3d* vertexList, const OdGiEdgeData* edgeData,
                                      const OdGiFaceData* faceData,
                                      const OdGiVertexData* vertexData) {
  // The product is formed in 64 bits: 65536 by 65536 gives 4294967296 and is refused, where 32
  // bits would overflow. Later index arithmetic relies on this limit.
  if (numRows <= 0 || numColumns <= 0 || !vertexList || OdInt64(numRows) * numColumns > 0x7FFFFFFF)
    return;
  const OdInt32 rows = numRows;
  const OdInt32 columns = numColumns;
  const OdInt32 count = rows * columns;
  // Both are declared out here because vertexData may point to them until the passes below have
  // finished.
  OdGiVertexData smoothed;
  std::vector<OdGeVector3d> normals;
  // In these render modes missing vertex normals are made by averaging the cells around each
  // vertex. This needs at least one cell, hence two rows and two columns.
  if ((m_renderMode == 4 || m_renderMode == 6) && (!vertexData || !vertexData->normals()) &&
      rows > 1 && columns > 1) {
    auto at = [&](OdInt32 row, OdInt32 column) { return vertexList[row * columns + column]; };
    // A grid is closed when its first and last columns, or rows, coincide point by point. Normals
    // are then averaged across the seam, so that both copies of a seam vertex get the same
    // shading.
    bool closedColumns = true;
    for (OdInt32 row = 0; row < rows && closedColumns; ++row)
      closedColumns = at(row, 0).isEqualTo(at(row, columns - 1));
    bool closedRows = true;
    for (OdInt32 column = 0; column < columns && closedRows; ++column)
      closedRows = at(0, column).isEqualTo(at(rows - 1, column));
    // Four slots per vertex: its normal as corner a, b, c and d of a cell.
    std::vector<OdGeVector3d> slots(static_cast<std::size_t>(count) * 4);
    auto slot = [&](OdInt32 row, OdInt32 column, int corner) -> OdGeVector3d& {
      return slots[static_cast<std::size_t>(row * columns + column) * 4 + corner];
    };
    for (OdInt32 i = 0; i + 1 < rows; ++i) {
      for (OdInt32 j = 0; j + 1 < columns; ++j) {
        const OdGePoint3d a = at(i, j);
        const OdGePoint3d b = at(i, j + 1);
        const OdGePoint3d c = at(i + 1, j);
        const OdGePoint3d d = at(i + 1, j + 1);
        // One normal from each triangle of the cell, both turning the same way. If one triangle
        // has collapsed its normal is zero and the other decides.
        const OdGeVector3d n1 = unitOrZero((b - a).crossProduct(c - a));
        const OdGeVector3d n2 = unitOrZero((c - d).crossProduct(b - d));
        const OdGeVector3d cell = unitOrZero(n1 + n2);
        slot(i, j, 0) = cell;
        slot(i, j + 1, 1) = cell;
        slot(i + 1, j, 2) = cell;
        slot(i + 1, j + 1, 3) = cell;
        // Across a closed seam the first cell also lies beyond the last column. With 5 columns,
        // cell 0 fills slots 0 and 2 of column 4, which no cell of its own would fill.
        if (closedColumns && j == 0) {
          slot(i, columns - 1, 0) = cell;
          slot(i + 1, columns - 1, 2) = cell;
        }
        // The reverse case: the last cell also lies before column 0 and fills slots 1 and 3 there.
        if (closedColumns && j == columns - 2) {
          slot(i, 0, 1) = cell;
          slot(i + 1, 0, 3) = cell;
        }
        if (closedRows && i == 0) {
          slot(rows - 1, j, 0) = cell;
          slot(rows - 1, j + 1, 1) = cell;
        }
        if (closedRows && i == rows - 2) {
          slot(0, j, 2) = cell;
          slot(0, j + 1, 3) = cell;
        }
      }
    }
    // The cell diagonally across both seams is left out, so each of the four grid corners averages
    // at most three cells.
    slot(0, 0, 3) = OdGeVector3d();
    slot(rows - 1, 0, 1) = OdGeVector3d();
    slot(0, columns - 1, 2) = OdGeVector3d();
    slot(rows - 1, columns - 1, 0) = OdGeVector3d();
    normals.resize(static_cast<std::size_t>(count));
    for (OdInt32 v = 0; v < count; ++v) {
      const std::size_t base = static_cast<std::size_t>(v) * 4;
      // Cell normals have unit length, so a large cell weighs no more than a small one, and empty
      // slots add nothing. Cells facing +Z and +X give (0.707, 0, 0.707).
      normals[static_cast<std::size_t>(v)] =
          unitOrZero(slots[base] + slots[base + 1] + slots[base + 2] + slots[base + 3]);
    }
    // Works on a copy, which keeps the caller's other vertex data and leaves the caller's object
    // unchanged.
    if (vertexData)
      smoothed = *vertexData;
    smoothed.setNormals(normals.data());
    smoothed.setOrientationFlag(-1);
    vertexData = &smoothed;
  }
  setVertexData(count, vertexList, vertexData);
  bool drawEdges = false;
  const bool drawFaces = fillMode(drawEdges);
  if (drawFaces)
    generateMeshFaces(rows, columns, faceData);
  if (drawEdges)
    generateMeshWires(rows, columns, edgeData, faceData);
}

void OdGiGeometrySimplifier::generateMeshFaces(OdInt32 numRows, OdInt32 numColumns,
                                               const OdGiFaceData* faceData) {
  refreshTraits();
  const OdGeVector3d* normals = faceData ? faceData->normals() : nullptr;
  OdInt32 cell = 0;
  for (OdInt32 i = 0; i + 1 < numRows; ++i) {
    // The cell number advances in the loop header, so it moves on for hidden cells too and stays
    // in step with the face data.
    for (OdInt32 j = 0; j + 1 < numColumns; ++j, ++cell) {
      if (regenAborted())
        return;
      if (!applyFaceTraits(faceData, cell))
        continue;
      // In a mesh of 3 rows and 4 columns, the cell at row 1, column 2 has corners 6, 7, 10 and
      // 11. They run row by row, not around the outline, as meshFaceOut expects.
      const OdInt32 first = i * numColumns + j;
      const OdInt32 corners[4] = {first, first + 1, first + numColumns, first + numColumns + 1};
      meshFaceOut(corners, normals ? &normals[cell] : nullptr);
    }
  }
}

// Cuts the cell between its second and third corners. Corners 6, 7, 10, 11 give 6, 7, 10 and 11,
// 10, 7, which turn the same way, so one normal fits both.
void OdGiGeometrySimplifier::meshFaceOut(const OdInt32* faceList, const OdGeVector3d* normal) {
  const OdInt32 first[3] = {faceList[0], faceList[1], faceList[2]};
  const OdInt32 second[3] = {faceList[3], faceList[2], faceList[1]};
  triangleOut(first, normal);
  triangleOut(second, normal);
}

// Picks one of four ways by the data given: single edges with their own traits, whole outlines of
// visible cells, outlines with a marker per cell, or plain rows and columns.
void OdGiGeometrySimplifier::generateMeshWires(OdInt32 numRows, OdInt32 numColumns,
                                               const OdGiEdgeData* edgeData,
                                               const OdGiFaceData* faceData) {
  refreshTraits();
  const OdInt32 rows = numRows;
  const OdInt32 columns = numColumns;
  auto index = [columns](OdInt32 row, OdInt32 column) { return row * columns + column; };
  // Returns false only on an abort; a hidden edge returns true so that the loops go on.
  auto edgeOut = [&](OdInt32 from, OdInt32 to, OdInt32 number) {
    if (regenAborted())
      return false;
    if (applyEdgeTraits(edgeData, number)) {
      const OdInt32 pair[2] = {from, to};
      polylineOut(2, pair);
    }
    return true;
  };
  if (edgeData) {
    // Row edges are numbered first, then column edges one column after another. With 3 rows and 4
    // columns, row edges are 0 to 8, and the edge from row 1 to row 2 in column 2 is 9 + 2 * 2 + 1
    // = 14.
    const OdInt32 rowEdges = rows * (columns - 1);
    for (OdInt32 i = 0; i + 1 < rows; ++i) {
      for (OdInt32 j = 0; j + 1 < columns; ++j) {
        // Each cell draws its top and left edges; the two loops after this one add the last column
        // and the last row.
        if (!edgeOut(index(i, j), index(i, j + 1), i * (columns - 1) + j) ||
            !edgeOut(index(i, j), index(i + 1, j), rowEdges + j * (rows - 1) + i))
          return;
      }
    }
    for (OdInt32 i = 0; i + 1 < rows; ++i)
      if (!edgeOut(index(i, columns - 1), index(i + 1, columns - 1),
                   rowEdges + (columns - 1) * (rows - 1) + i))
        return;
    for (OdInt32 j = 0; j + 1 < columns; ++j)
      if (!edgeOut(index(rows - 1, j), index(rows - 1, j + 1), (rows - 1) * (columns - 1) + j))
        return;
    return;
  }
  if (faceData && faceData->visibility()) {
    OdInt32 cell = 0;
    for (OdInt32 i = 0; i + 1 < rows; ++i) {
      for (OdInt32 j = 0; j + 1 < columns; ++j, ++cell) {
        if (regenAborted())
          return;
        if (!applyFaceTraits(faceData, cell))
          continue;
        // Each visible cell draws its full outline. Shared edges are drawn twice, but hiding a
        // cell does not take an edge from its visible neighbour.
        const OdInt32 outline[5] = {index(i, j), index(i, j + 1), index(i + 1, j + 1),
                                    index(i + 1, j), index(i, j)};
        polylineOut(5, outline);
      }
    }
    return;
  }
  if (faceData && faceData->selectionMarkers() && m_pTraits) {
    const OdGsMarker* markers = faceData->selectionMarkers();
    const bool notify = m_pDrawCtx && (m_pDrawCtx->drawContextFlags() & kMarkerPerCellFlag);
    OdInt32 cell = 0;
    for (OdInt32 i = 0; i + 1 < rows; ++i) {
      for (OdInt32 j = 0; j + 1 < columns; ++j, ++cell) {
        if (regenAborted())
          return;
        m_pTraits->setSelectionMarker(markers[cell]);
        if (notify)
          m_pDrawCtx->onTraitsModified();
        // Each edge once: the top edge only in the first row, the left edge only in the first
        // column.
        OdInt32 outline[5];
        OdInt32 count = 0;
        if (i == 0)
          outline[count++] = index(i, j);
        outline[count++] = index(i, j + 1);
        outline[count++] = index(i + 1, j + 1);
        outline[count++] = index(i + 1, j);
        if (j == 0)
          outline[count++] = index(i, j);
        polylineOut(count, outline);
      }
    }
    return;
  }
  std::vector<OdInt32> row(static_cast<std::size_t>(columns));
  auto rowOut = [&](OdInt32 i) {
    for (OdInt32 j = 0; j < columns; ++j)
      row[static_cast<std::size_t>(j)] = index(i, j);
    polylineOut(columns, row.data());
  };
  // Column edges go out as single segments and each row as one polyline. The last row has no
  // segments below it and follows the loop, so a mesh of one row draws just that row.
  for (OdInt32 i = 0; i + 1 < rows; ++i) {
    for (OdInt32 j = 0; j < columns; ++j) {
      if (regenAborted())
        return;
      const OdInt32 pair[2] = {index(i, j), index(i + 1, j)};
      polylineOut(2, pair);
    }
    if (regenAborted())
      return;
    rowOut(i);
  }
  if (!regenAborted())
    rowOut(rows - 1);
}
