/*
 * Turns a boundary-representation solid into shells of triangles (wrRenderBrep) and into isolines
 * on its faces (wrDrawBrep). The mesh side first tries to replay a cache; otherwise it builds
 * tables of faces and edges for the whole solid, then walks complexes, shells and faces. A face
 * goes from boundary loops in parameter space to triangles, and outputFace turns those into a
 * cache element and a shell call. The isoline side walks the faces directly, builds similar loops
 * and cuts hatch strokes out of them. Nodes and edges come from pools shared by the whole walk and
 * rewound after a face, so nothing taken from them may be kept beyond it.
 */
#include "modeler/brrender/wrRenderBrep.h"

#include "modeler/brrender/stGraph.h"
#include "modeler/brrender/wrEdgeCache.h"
#include "modeler/brrender/wrEdgeTable.h"
#include "modeler/brrender/wrFaceLoops.h"
#include "modeler/brrender/wrFaceTable.h"
#include "modeler/brrender/wrRenderCache.h"
#include "modeler/brrender/wrSeamSplitter.h"
#include "modeler/brrender/wrSurface.h"
#include "modeler/brrender/wrSurfaceFactory.h"
#include "modeler/brrender/wrTraitGuards.h"

#include "modeler/acis/ABException.h"
#include "modeler/br/OdBrBrep.h"
#include "modeler/br/OdBrEnums.h"
#include "modeler/br/OdBrTraverser.h"

#include "geometry/hatch/OdGeTess2.h"
#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGeInterval.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "graphics/vectorise/OdGiTypes.h"
#include "runtime/objects/OdError.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

// Runs one face; the errors a bad face raises end that face only (out of memory passes).
template <class F>
bool guardFace(F&& run) {
  try {
    run();
    return true;
  } catch (const OdError&) {
  } catch (const ACIS::ABException&) {
  }
  // The false result lets the caller undo what the face had already added; the mesh walk trims its
  // cache with it, while the isoline walk ignores it and goes on to the next face.
  return false;
}

// Rewinds both pools however the face ends.
struct PoolRewind {
  // Null in the isoline walk, which has a node pool but no edge pool.
  wrEdgePool* edges;
  wrNodePool& nodes;
  ~PoolRewind() {
    if (edges)
      edges->rewind();
    nodes.rewind();
  }
};

// The normal is an output of a first-order evaluation, and the derivatives are dropped. It is the
// normal of the bare surface; turning it for a reversed face is left to the caller. A null point
// means that the position is not wanted.
OdGeVector3d surfaceNormal(const OdGeSurface& surface, const OdGePoint2d& uv, OdGePoint3d* point) {
  OdGeVector3dArray derivatives;
  OdGeVector3d normal;
  const OdGePoint3d p = surface.evalPoint(uv, 1, derivatives, normal);
  if (point)
    *point = p;
  return normal;
}

} // namespace

// wrRenderBrep

wrRenderBrep::wrRenderBrep(const wrRenderParams& params, wrRenderCache** cacheSlot)
    : m_params(params), m_cacheSlot(cacheSlot) {
  // A slot that already holds a cache keeps it, so a later object built on the same slot can
  // replay what an earlier one stored. A null slot turns caching off.
  if (m_cacheSlot && !*m_cacheSlot)
    *m_cacheSlot = new wrRenderCache();
}

// True means that nothing is left to do: the cache was replayed, or there is no draw and a valid
// cache exists. The brep is not compared, only the parameters, so one slot must serve one
// unchanged brep. An empty cache counts as a miss, and the brep is walked again.
bool wrRenderBrep::useCache(const OdBrBrep&, OdGiCommonDraw* draw) {
  if (!m_cacheSlot || !*m_cacheSlot)
    return false;
  wrRenderCache& cache = **m_cacheSlot;
  if (cache.isValidFor(m_params) && !cache.empty()) {
    if (draw)
      drawCache(cache, draw);
    return true;
  }
  // On a miss the old elements go and the transform returns to identity, because draw() applies
  // the matrix of the brep again after the new walk.
  cache.clear();
  cache.transform = OdGeMatrix3d::kIdentity;
  return false;
}

// With a null draw the walk still runs and just fills the cache. The early returns inside the try
// block leave the guard unfinished, so they also empty the cache.
void wrRenderBrep::draw(const OdBrBrep& brep, OdGiCommonDraw* draw) {
  if (useCache(brep, draw) || brep.isNull())
    return;
  wrRenderCache* cache = m_cacheSlot ? *m_cacheSlot : nullptr;
  // A walk that does not finish leaves no cache to be reused as if complete.
  struct CacheGuard {
    wrRenderCache* cache;
    bool finished = false;
    ~CacheGuard() {
      if (cache && !finished) {
        cache->clear();
        cache->transform = OdGeMatrix3d::kIdentity;
      }
    }
  } guard{cache};
  // The damage counters describe the last real walk. A replay from the cache returns before this
  // point and leaves them as they were.
  m_cutFaces = 0;
  m_chainCut = false;
  bool& chainCut = m_chainCut;
  try {
    const AutoModelTransform transform(brep, draw ? &draw->baseGeometry() : nullptr);
    // The face table comes first because the edge table is built against it, and drawFace later
    // takes the wrapped surface of a face from it by index.
    wrFaceTable faces;
    faces.build(brep, &m_params);
    if (faces.entries().isEmpty())
      return;
    wrMeshVertices vertices;
    wrEdgeTable edgeTable(&vertices);
    const bool built = edgeTable.build(brep, &faces, &m_params, nullptr);
    // Read before the result of build is tested, so that a cut chain is reported even when the
    // build fails and nothing is drawn.
    chainCut = edgeTable.walkCut();
    if (!built)
      return;
    wrEdgePool edgePool;
    wrNodePool nodePool;
    OdBrBrepComplexTraverser complexes;
    if (complexes.setBrep(brep) == eOk) {
      // next() has to stand to the left of the ||. With the operands swapped, a chainCut that is
      // already true would skip the call, and the loop would stay on the same complex for ever.
      // The two inner loops follow the same rule.
      for (; !complexes.done(); chainCut = complexes.next() != eOk || chainCut) {
        OdBrComplexShellTraverser shells;
        if (shells.setComplex(complexes.getComplex()) != eOk)
          continue;
        for (; !shells.done(); chainCut = shells.next() != eOk || chainCut) {
          OdBrShellFaceTraverser shellFaces;
          if (shellFaces.setShell(shells.getShell()) != eOk)
            continue;
          for (; !shellFaces.done(); chainCut = shellFaces.next() != eOk || chainCut) {
            // An abort leaves guard.finished false, so a half-filled cache is thrown away and the
            // next draw starts afresh.
            if (draw && draw->regenAbort())
              return;
            const OdBrFace face = shellFaces.getFace();
            OdUInt32 index = 0;
            if (!faces.findFace(face, index))
              continue;
            // The size before the face marks how far to roll back if the face throws after its
            // element was pushed.
            const std::size_t cached = cache ? cache->size() : 0;
            const bool done = guardFace([&] {
              drawFace(face, index, draw, faces, edgeTable, vertices, edgePool, nodePool, cache);
            });
            // A failed face adds no cache element.
            while (!done && cache && cache->size() > cached)
              cache->pop_back();
          }
        }
      }
    }
    if (cache) {
      // The key is stored only after the full walk, since useCache accepts the elements on the
      // strength of this key.
      cache->key = m_params;
      OdGeMatrix3d matrix;
      // The elements hold the same points that went to the shell calls. The matrix is put on the
      // whole cache once, here, so a face must not apply it by itself.
      if (brep.getTransformation(matrix))
        cache->transformBy(matrix);
    }
    // Set last, so that an exception while the matrix is applied clears the cache too.
    guard.finished = true;
  } catch (const OdError&) {
  } catch (const ACIS::ABException&) {
  }
}

// An empty string means that no cut was noticed. With two cut faces the text ends in "; 2 face(s)
// were not drawn"; with only a cut chain it stops after the first part. Faces ended by an
// exception are not in the count.
OdString wrRenderBrep::damageReport() const {
  if (m_cutFaces == 0 && !m_chainCut)
    return OdString();
  OdString text(u"Damaged solid: a chain or ring of its topology does not close");
  if (m_cutFaces > 0)
    text += OdString().format(u"; %u face(s) were not drawn", unsigned(m_cutFaces));
  return text;
}

void wrRenderBrep::drawFace(const OdBrFace& face, OdUInt32 index, OdGiCommonDraw* draw,
                            wrFaceTable& faces, wrEdgeTable& edgeTable, wrMeshVertices& vertices,
                            wrEdgePool& edgePool, wrNodePool& nodePool, wrRenderCache* cache) {
  // Declared first and therefore destroyed last: the loops and stroke rows below work with nodes
  // and edges of these pools and must be gone before the pools are rewound.
  const PoolRewind rewind{&edgePool, nodePool};
  const AutoMaterial material(draw);
  wrSetFaceMaterial(draw, face);
  // Index 0 gives marker 5, index 1 gives 9. The isoline walk counts from 1 and uses 4 * n + 1,
  // which runs through the same series, so change both together.
  const OdInt32 marker = OdInt32(4 * index + 5);
  if (draw)
    draw->subEntityTraits().setSelectionMarker(marker);
  wrSurface& surface = *faces.entries()[index].surface;
  wrFaceLoops loops(&surface, &vertices, &edgePool, &nodePool);
  if (!prepareFace(loops, face, edgeTable, edgePool, nodePool) || loops.loops.isEmpty()) {
    // Only a face whose loop walk was cut counts as damage; one that merely ends up without loops
    // is passed over silently.
    if (loops.walkCut)
      ++m_cutFaces;
    return;
  }
  // Throwing hands the failure to guardFace, which ends this face and lets the walk continue.
  if (!loops.refineSegments(surface, true, nullptr, m_workSegment))
    throw OdError(eOutOfRange);
  wrTriangleList triangles(0, -100);
  const double deviation = faceDeviation(loops);
  // A plane goes to the polygon tessellator only when its steps in both directions are zero. A
  // plane with a step in either direction is cut by the grid like a curved surface.
  if (surface.surface().type() == kPlane && std::fabs(surface.stepU(false, nullptr)) <= 1e-10 &&
      std::fabs(surface.stepV(false, nullptr)) <= 1e-10) {
    triangulatePlanarFace(loops, triangles, edgePool);
  } else {
    wrStrokeRows uRows(edgePool, nodePool);
    wrStrokeRows vRows(edgePool, nodePool);
    wrStrokeEnds ends(edgePool, nodePool);
    surface.gridStrokes(loops, uRows, vRows, ends);
    wrNodeMatrix matrix;
    buildGrid(matrix, uRows, vRows, ends, edgePool, nodePool, loops);
    // The order matters: the grid must exist and the traversal sides be marked before cells are
    // collected, and linkSplitEdges comes last because it reads the triangle numbers held by the
    // edges.
    loops.markTraversalSides();
    collectCells(matrix, loops, triangles, edgePool);
    linkSplitEdges(triangles);
  }
  outputFace(draw, triangles, face, surface, vertices, cache, marker, deviation);
}

// Brings the loops into the direction and shape that triangulation expects; false means that the
// face gives no mesh. A surface open in both directions goes straight to the graph, while one
// closed in u or v first has its loops split at the seam and reassembled.
bool wrRenderBrep::prepareFace(wrFaceLoops& loops, const OdBrFace& face,
                               const wrEdgeTable& edgeTable, wrEdgePool& edgePool,
                               wrNodePool& nodePool) {
  wrSurface& surface = *loops.surface();
  const bool f = wrSurfaceNeedsReversal(surface);
  if (!loops.buildLoops(face, edgeTable))
    return false;
  loops.prepareLoops(f);
  loops.closeLoops();
  const OdGeSurface& ge = surface.surface();
  const bool plane = ge.type() == kPlane;
  if (!ge.isClosedInU() && !ge.isClosedInV()) {
    // True here ends the work before a graph is built; drawFace tests for an empty loop list
    // itself.
    if (loops.removeDegenerateLoops())
      return true;
    if (plane) {
      // The turning of a plane is measured from its loops, not taken from the reversal flag. The
      // answer is kept in the surface because outputFace needs it for the winding and the normal.
      if (checkPlanarOuterLoop(loops))
        static_cast<wrPlane&>(surface).m_loopsFlipped = true;
    } else if (f) {
      // Loops are turned before buildGraph, so the graph is made from their final direction.
      loops.reverseLoops();
    }
    loops.buildGraph();
    loops.mergeCoincidentNodes();
    return !loops.removeDegenerateLoops();
  }
  wrSeamSplitter splitter(surface, *loops.vertices(), &edgePool, nodePool);
  splitter.findCrossings(loops.loops);
  if (plane) {
    if (checkPlanarOuterLoop(loops))
      static_cast<wrPlane&>(surface).m_loopsFlipped = true;
  } else if (f) {
    // The crossings were found with the loops in their old direction, so their sides are flipped
    // together with the loops; doing one without the other would make the two disagree.
    splitter.flipSides();
    loops.reverseLoops();
  }
  splitter.normaliseSides();
  if (!splitter.addCorners(loops.loops))
    return false;
  splitter.normaliseSides();
  loops.buildGraph();
  if (!splitter.assembleLoops(loops.loops, true))
    return false;
  loops.mergeCoincidentNodes();
  return !loops.removeDegenerateLoops();
}

// Gives the area at or below which outputFace treats a triangle as a sliver: a thousandth of the
// parameter-space diagonal, squared and capped at 1e-7. A diagonal of 0.1 gives 1e-8; a diagonal
// of 10 would give 1e-4 and is cut to 1e-7.
double wrRenderBrep::faceDeviation(wrFaceLoops& loops) {
  const wrExtents2d& e = loops.extents();
  const double d = std::hypot(e.maxU - e.minU, e.maxV - e.minV);
  return std::min((0.001 * d) * (0.001 * d), 1e-7);
}

// Takes the loop with the largest bounding box as the outer one, since holes lie inside it. If
// that loop is not flagged negative, the whole set is reversed and the result is true.
// triangulatePlanarFace relies on this flag to tell the outer loop from the holes.
bool wrRenderBrep::checkPlanarOuterLoop(wrFaceLoops& loops) {
  const wrLoop* largest = nullptr;
  // Starting below zero lets a loop with a flat box still be chosen; among equal boxes the first
  // one stays.
  double area = -1.0;
  for (const wrLoop& loop : loops.loops) {
    if (loop.nodes.isEmpty())
      continue;
    const wrExtents2d box = wrExtents2d::fromNodes(loop.nodes);
    const double a = (box.maxU - box.minU) * (box.maxV - box.minV);
    if (a > area) {
      area = a;
      largest = &loop;
    }
  }
  if (!largest || (largest->flags & wrLoop::kNegative))
    return false;
  loops.reverseLoops();
  return true;
}

// Tessellates the outer loop with its holes and cuts the resulting pieces into triangles. The
// points and nodes arrays run in step, so an index returned by the tessellator names both a point
// and the node it came from.
void wrRenderBrep::triangulatePlanarFace(wrFaceLoops& loops, wrTriangleList& triangles,
                                         wrEdgePool& edgePool) {
  OdUInt32 n = 0;
  OdUInt32 faceListLength = 0;
  loops.shellSizes(n, faceListLength);
  OdGePoint2dArray points(n, -100);
  stNodeArray nodes(n, -100);
  std::vector<OdInt32> firstIndex;
  for (const wrLoop& loop : loops.loops) {
    // Start of the loop in the joined list: loops of 4 and 3 nodes start at 0 and 4, so node 2 of
    // the second loop has index 6.
    firstIndex.push_back(OdInt32(points.length()));
    for (stNode* node : loop.nodes) {
      points.append(node->uv);
      nodes.append(node);
    }
  }
  if (n < 3)
    return;
  // The contours are created with this holder, so it has to live until the last piece has been
  // read.
  OdGeTess2::OptimizedHolder holder(3 * n, loops.loops.length() + 2 * n);
  OdGeTess2::Contour* first = nullptr;
  OdGeTess2::Contour* last = nullptr;
  // Appends one loop to the contour chain. The first contour becomes the head and later ones hang
  // on the previous next pointer; loops with fewer than three nodes are left out.
  const auto addContour = [&](OdUInt32 l) {
    const wrLoop& loop = loops.loops[l];
    if (loop.nodes.length() < 3)
      return;
    OdGeTess2::Contour* contour = OdGeTess2::newContour(points.asArrayPtr(), true, &holder);
    for (OdUInt32 i = 0; i < loop.nodes.length(); ++i)
      contour->addVertex(firstIndex[l] + OdInt32(i));
    (last ? last->next : first) = contour;
    last = contour;
  };
  // The outer contour must lead the chain, so one negative loop is added first and the positive
  // ones follow as holes. If that loop has too few nodes, first stays null and the face gives no
  // triangles.
  for (OdUInt32 l = 0; l < loops.loops.length(); ++l) {
    if ((loops.loops[l].flags & 3) == wrLoop::kNegative) {
      addContour(l);
      break;
    }
  }
  if (!first)
    return;
  for (OdUInt32 l = 0; l < loops.loops.length(); ++l) {
    if ((loops.loops[l].flags & 3) == wrLoop::kPositive)
      addContour(l);
  }
  const OdGeTol& tol = OdGeContext::tol;
  for (OdGeTess2::Contour* piece = first->tessellate(0, -1.0); piece; piece = piece->next) {
    const OdGeTess2::Vertex* head = piece->head;
    if (!head)
      continue;
    // A piece is a ring of vertices, cut as a fan from its head: five vertices 0 to 4 give
    // (0,1,2), (0,2,3) and (0,3,4). A ring of one or two vertices gives nothing.
    for (const OdGeTess2::Vertex* v = head->next; v != head && v->next != head; v = v->next) {
      const OdUInt32 h = OdUInt32(head->pointIndex);
      const OdUInt32 a = OdUInt32(v->pointIndex);
      const OdUInt32 b = OdUInt32(v->next->pointIndex);
      if (!wrTriangleIsProper(points[h], points[a], points[b], tol))
        continue;
      wrLoop triangle;
      triangle.nodes = stNodeArray(3, -100);
      triangle.nodes.append(nodes[h]);
      triangle.nodes.append(nodes[a]);
      triangle.nodes.append(nodes[b]);
      // Taken just before the append, so the number equals the position in the list; rejected
      // triangles use up no number. outputFace compares these numbers with its own loop index.
      const OdInt32 t = OdInt32(triangles.length());
      triangles.append(triangle);
      for (OdUInt32 i = 0; i < 3; ++i) {
        stNode* p = triangle.nodes[i];
        stNode* q = triangle.nodes[(i + 1) % 3];
        // A side that is already a loop edge, or was made by a neighbouring triangle, is reused,
        // so it collects the numbers of both its triangles. A loop edge used by one triangle keeps
        // -1 on its other side and is later shown as boundary.
        stEdge* side = p->findEdgeTo(q);
        if (!side)
          side = edgePool.take(p, q, stEdge::kSmooth);
        side->addFace(t);
      }
    }
  }
}

// An edge on a seam exists twice, once on either side, and each copy knows only its own triangle.
// This joins the pairs: copies holding (4, -1) and (-1, 9) both become (4, 9), so outputFace finds
// a neighbour across the seam.
void wrRenderBrep::linkSplitEdges(const wrTriangleList& triangles) {
  for (const wrLoop& triangle : triangles) {
    for (stNode* node : triangle.nodes) {
      const stEdgeArray links = node->seamLinks;
      for (stEdge* s : links) {
        stEdge* e1 = nullptr;
        stEdge* e2 = nullptr;
        stNode* f = nullptr;
        stNode* p = nullptr;
        if (!node->hasLinkedNeighbours(s, e1, e2, f, p))
          continue;
        const auto [a1, b1] = e1->faces();
        OdInt32 first = 0;
        // The side that is not -1 is the triangle of the first copy. When both sides are set the
        // pair needs no joining, as happens when it is met again from another node.
        if (a1 == -1)
          first = b1;
        else if (b1 == -1)
          first = a1;
        else
          continue;
        const auto [a2, b2] = e2->faces();
        const OdInt32 second = a2 == -1 ? b2 : a2;
        e1->setFaces(first, second);
        e2->setFaces(first, second);
      }
    }
  }
}

// Fixes the winding, numbers the vertices, classifies the edges, then fills the cache and draws.
// Triangle numbers must not change until the neighbours are stored, because the edges refer to
// triangles by position.
void wrRenderBrep::outputFace(OdGiCommonDraw* draw, wrTriangleList& triangles, const OdBrFace& face,
                              wrSurface& surface, wrMeshVertices& sharedVertices,
                              wrRenderCache* cache, OdInt32 marker, double deviation) {
  const OdGeSurface& ge = surface.surface();
  const bool planar = ge.type() == kPlane;
  const bool flip = planar ? static_cast<const wrPlane&>(surface).m_loopsFlipped
                           : wrSurfaceNeedsReversal(surface);
  wrRenderCacheElement element;
  element.marker = marker;
  const OdUInt32 count = triangles.length();

  OdArray<OdUInt32> removed(0, -100);
  for (OdUInt32 t = 0; t < count; ++t) {
    wrLoop& triangle = triangles[t];
    const double s = wrTriangleArea(triangle);
    // Slivers are only noted here and removed just before drawing, so a cached element still
    // contains them.
    if (std::fabs(s) <= deviation)
      removed.append(t);
    // Gives the triangles one winding. Without flip an area of 0.5 is swapped and -0.5 stays, so
    // the areas end up negative; with flip it is the other way round.
    if ((s <= 0.0) == flip)
      std::swap(triangle.nodes[0], triangle.nodes[2]);
  }

  // Vertices, local to the face; shared boundary samples are mapped once.
  const OdInt32 F = OdInt32(sharedVertices.length());
  // Shared sample → local index; a map, as the shared list holds the samples of the whole brep.
  std::unordered_map<OdInt32, OdInt32> local;
  OdArray<OdGePoint3d> points(0, -100);
  OdArray<OdGeVector3d> normals(0, -100);
  OdArray<OdInt32> indexList(3 * count, -100);
  std::vector<stNode*> touched;
  // Normals at a pole or an apex are zero; elsewhere they follow the face.
  wrSeamInfo seam;
  if (!planar)
    seam.initFrom(surface);
  const auto normalAt = [&](const OdGePoint2d& uv) {
    if (seam.anyCollapsed && (seam.classify(uv, 1e-10) & 2) != 0)
      return OdGeVector3d();
    const OdGeVector3d n = surfaceNormal(ge, uv, nullptr);
    return surface.m_reversed ? -n : n;
  };
  // Nodes on a seam that carry a shared sample, so that their twins across the seam without a
  // vertex of their own take the same point.
  std::vector<const stNode*> seamSamples;
  // Collected before local numbers are handed out, while a non-negative vertexIndex can still be
  // relied on to mean a shared sample.
  if (seam.closedU || seam.closedV) {
    for (const wrLoop& triangle : triangles)
      for (const stNode* node : triangle.nodes)
        if (node->vertexIndex >= 0 && node->vertexIndex < F && seam.onSeam(node->uv, 1e-9))
          seamSamples.push_back(node);
  }
  // Looks for a shared sample at the same place across the seam, first through the seam links,
  // then by position one period away. With a u period of 6, node (0, 2) matches sample (6, 2). The
  // result is -1 if there is none.
  const auto seamPartnerIndex = [&](const stNode* node) -> OdInt32 {
    for (const stEdge* link : node->seamLinks) {
      const OdInt32 partner = link->otherEnd(node)->vertexIndex;
      if (partner >= 0 && partner < F)
        return partner;
    }
    if (seamSamples.empty() || !seam.onSeam(node->uv, 1e-9))
      return -1;
    for (const stNode* sample : seamSamples) {
      const double du = std::fabs(sample->uv.x - node->uv.x);
      const double dv = std::fabs(sample->uv.y - node->uv.y);
      const bool acrossU = seam.closedU && std::fabs(du - seam.periodU) <= 1e-9 && dv <= 1e-9;
      const bool acrossV = seam.closedV && std::fabs(dv - seam.periodV) <= 1e-9 && du <= 1e-9;
      if (acrossU || acrossV)
        return sample->vertexIndex;
    }
    return -1;
  };
  for (const wrLoop& triangle : triangles) {
    for (stNode* node : triangle.nodes) {
      // The index has three meanings: -1 is a node without a vertex, a value below F is a shared
      // sample, and F or more is a point already made for this face. With F = 100, the third point
      // is stored as 102 and read back as 2.
      OdInt32 v = node->vertexIndex;
      if (v == -1 && !planar)
        v = seamPartnerIndex(node);
      OdInt32 index = 0;
      if (v == -1) {
        const OdGePoint3d p = ge.evalPoint(node->uv);
        // Normals are appended together with points, so both arrays keep the same numbering. A
        // planar face has no vertex normals and uses a single face normal.
        if (!planar)
          normals.append(normalAt(node->uv));
        index = OdInt32(points.length());
        points.append(p);
        node->vertexIndex = F + index;
        touched.push_back(node);
      } else if (v < F) {
        // The position comes from the shared list and is not evaluated again, so faces meeting at
        // an edge use identical points. The normal is still taken from this face.
        const auto [slot, fresh] = local.try_emplace(v, -1);
        OdInt32& mapped = slot->second;
        if (fresh) {
          mapped = OdInt32(points.length());
          points.append(sharedVertices[OdUInt32(v)]);
          if (!planar)
            normals.append(normalAt(node->uv));
        }
        index = mapped;
      } else {
        index = v - F;
      }
      indexList.append(index);
    }
  }
  points.setCapacity(points.length());
  element.vertices = points;
  element.vertexNormals = normals;
  element.indices.reset(points.length(), indexList.length());
  element.setIndices(indexList);
  // Numbers from F upwards are valid only against this face's point list, so they are taken back
  // once the indices are written.
  for (stNode* node : touched)
    node->vertexIndex = -1;

  if (planar) {
    const OdGeVector3d n = static_cast<const OdGePlane&>(ge).normal();
    // Matches the winding chosen above: areas made positive go with the plane normal, areas made
    // negative with its opposite.
    element.faceNormals.append(static_cast<const wrPlane&>(surface).m_loopsFlipped ? n : -n);
  } else {
    element.computeFaceNormals();
  }
  if (count == 0)
    return;

  if (cache) {
    element.neighbours.reset(3 * count, 3 * count);
    if (draw) {
      const OdGiSubEntityTraits& traits = draw->subEntityTraits();
      // The element gets its own copy of the mapper, so it does not depend on the traits after
      // this draw.
      if (const OdGiMapper* mapper = traits.mapper())
        element.mapper = std::make_shared<const OdGiMapper>(*mapper);
      // The address serves as a plain number and keeps nothing alive.
      element.materialId = OdUInt64(reinterpret_cast<std::uintptr_t>(traits.material()));
    }
  }
  OdArray<OdUInt8> visibility(3 * count, -100);
  for (OdUInt32 t = 0; t < count; ++t) {
    const stNodeArray& corners = triangles[t].nodes;
    for (OdUInt32 i = 0; i < 3; ++i) {
      stNode* a = corners[i];
      stNode* b = corners[(i + 1) % 3];
      stEdge* e = a->findEdgeTo(b);
      OdUInt8 value = 0;
      if (e) {
        // An edge is classified when first met, and its second triangle reuses the tag. On curved
        // faces this reads the face normals, which must therefore be computed before this loop.
        if (e->tag == stEdge::kUnclassified) {
          if (planar)
            e->tag = e->face0 == -1 || e->face1 == -1 ? stEdge::kBoundary : stEdge::kSmooth;
          else
            e->classify(element.faceNormals);
        }
        value = e->tag == stEdge::kBoundary ? 1 : e->tag == stEdge::kCrease ? 2 : 0;
        if (cache) {
          // Neighbours are stored one higher so that 0 can mean none: for triangle 4 on an edge
          // between 4 and 7 the slot gets 8, and triangle 0 as a neighbour is stored as 1.
          const OdInt32 other = e->face0 == OdInt32(t) ? e->face1 : e->face0;
          const bool none = e->face0 == -1 || e->face1 == -1;
          element.setNeighbourAt(3 * t + i, none ? 0u : OdUInt32(other + 1));
        }
      }
      visibility.append(value);
    }
  }
  if (cache) {
    element.packVisibility(visibility);
    // Preset to kNone because the result of getColor is not checked.
    element.color = OdCmPackedColor(OdUInt32(OdCmPackedColor::kNone) << 24);
    face.getColor(element.color);
    element.shrinkToFit();
    cache->push_back(element);
  }
  // Comes after the cache copy. The visibility list is passed along so that its flags stay in step
  // with the triangles that remain.
  element.removeTriangles(removed, visibility, false);
  if (!draw || element.triangleCount() == 0)
    return;
  const AutoTrueColor color(face, draw->subEntityTraits());
  OdArray<OdInt32> faceList;
  element.faceList(faceList);
  OdGiEdgeData edges;
  edges.setVisibility(visibility.asArrayPtr());
  if (planar) {
    OdArray<OdGeVector3d> repeated;
    // The shell call reads one normal per face, so the single plane normal is repeated for the
    // remaining triangles.
    repeated.resize(element.triangleCount(), element.faceNormals[0]);
    OdGiFaceData faceData;
    faceData.setNormals(repeated.asArrayPtr());
    draw->baseGeometry().shell(OdInt32(points.length()), points.asArrayPtr(),
                               OdInt32(faceList.length()), faceList.asArrayPtr(), &edges, &faceData,
                               nullptr);
  } else {
    OdGiVertexData vertexData;
    vertexData.setNormals(element.vertexNormals.asArrayPtr());
    vertexData.setOrientationFlag(-1);
    draw->baseGeometry().shell(OdInt32(points.length()), points.asArrayPtr(),
                               OdInt32(faceList.length()), faceList.asArrayPtr(), &edges, nullptr,
                               &vertexData);
  }
}

// wrDrawBrep

wrDrawBrep::wrDrawBrep(OdInt32 uCount, OdInt32 vCount, bool surfaceIsolines, bool paramFlag)
    : m_uCount(uCount), m_vCount(vCount), m_surfaceIsolines(surfaceIsolines),
      m_paramFlag(paramFlag) {}

void wrDrawBrep::draw(const OdBrBrep& brep, OdGiCommonDraw* draw) {
  if (!draw || brep.isNull())
    return;
  try {
    const AutoModelTransform transform(brep, &draw->baseGeometry());
    wrMeshVertices vertices;
    wrEdgeCache edgeCache(brep);
    wrNodePool nodePool;
    OdBrBrepFaceTraverser faces;
    if (faces.setBrep(brep) != eOk)
      return;
    const wrIsolineOptions options{m_uCount, m_vCount, m_surfaceIsolines};
    // The number goes up for skipped and failed faces too, so a bad face does not shift the
    // markers of the faces after it.
    for (OdInt32 n = 1; !faces.done(); faces.next(), ++n) {
      const OdBrFace face = faces.getFace();
      guardFace([&] {
        const std::unique_ptr<wrSurface> wrapper(wrSurfaceFactory(face));
        if (!wrapper)
          return;
        const PoolRewind rewind{nullptr, nodePool};
        const AutoTrueColor color(face, draw->subEntityTraits());
        wrapper->m_reversed = !face.getOrientToSurface();
        wrapper->m_pEdgeCache = &edgeCache;
        wrapper->m_isolineMode = true;
        wrapper->m_isolineInversion = m_paramFlag;
        const bool noU = wrapper->hasNoIsolinesU(&options);
        const bool noV = wrapper->hasNoIsolinesV(&options);
        // Without surface isolines a u count of 0 switches off both directions, whatever the v
        // count is.
        const bool skip = (noU && noV) || !(m_surfaceIsolines || m_uCount != 0);
        wrFaceLoops loops(wrapper.get(), &vertices, nullptr, &nodePool);
        wrSeamSplitter splitter(*wrapper, vertices, nullptr, nodePool);
        // Called even for a skipped face: the edges are still added to the shared edge cache and
        // mapped, but no loops are built.
        buildIsolineLoops(loops, *wrapper, face, draw, skip);
        if (skip)
          return;
        const bool r = wrSurfaceNeedsReversal(*wrapper);
        loops.prepareLoops(r);
        splitter.findCrossings(loops.loops);
        if (r) {
          // As in prepareFace, sides and loops are turned together, after the crossings are found
          // and before corners are added.
          splitter.flipSides();
          loops.reverseLoops();
        }
        splitter.normaliseSides();
        splitter.addCorners(loops.loops);
        splitter.normaliseSides();
        splitter.assembleLoops(loops.loops, false);
        loops.removeDegenerateLoops();
        draw->subEntityTraits().setSelectionMarker(4 * n + 1);
        drawFaceIsolines(loops, *wrapper, noU, noV, draw);
      });
    }
  } catch (const OdError&) {
  } catch (const ACIS::ABException&) {
  }
}

void wrDrawBrep::buildIsolineLoops(wrFaceLoops& loops, wrSurface& surface, const OdBrFace& face,
                                   OdGiCommonDraw* draw, bool skipIsolines) {
  OdGeMatrix3d toWorld;
  draw->geometry().getModelToWorldTransform(toWorld);
  double scale = toWorld.scale();
  // The negated test also catches NaN. Falling back to 1 keeps the divisions below finite;
  // otherwise a deviation of 0.5 under a scale of 10 becomes a tolerance of 0.05 in model units.
  if (!(scale > 0.0) || !std::isfinite(scale))
    scale = 1.0;
  const bool usable = wrFaceParamCurvesMatch(face, surface.surface(), m_workCurve);
  const wrIsolineOptions options{m_uCount, m_vCount, m_surfaceIsolines};
  OdBrFaceLoopTraverser faceLoops;
  if (faceLoops.setFace(face) != eOk)
    return;
  for (; !faceLoops.done(); faceLoops.next()) {
    const OdBrLoop loop = faceLoops.getLoop();
    OdBrLoopEdgeTraverser loopEdges;
    // This status marks a loop without edges, which consists of a single vertex such as the apex
    // of a cone. It becomes one pole segment and forms a loop of its own.
    if (loopEdges.setLoop(loop) == brErrTopologyUnsuited) {
      OdBrLoopVertexTraverser loopVertex;
      if (loopVertex.setLoop(loop) != eOk)
        continue;
      const OdGePoint3d point = loopVertex.getVertex().getPoint();
      surface.m_approxTol = draw->deviation(3, point) / scale;
      if (skipIsolines) {
        surface.appendPoleSegment(point, nullptr, &options);
        continue;
      }
      loops.startLoop();
      OdGePoint2dArray points;
      surface.appendPoleSegment(point, &points, &options);
      loops.appendEdgeSamples(points, false);
      loops.closeLastLoop();
      continue;
    }
    if (!skipIsolines)
      loops.startLoop();
    for (; !loopEdges.done(); loopEdges.next()) {
      const OdBrEdge edge = loopEdges.getEdge();
      const bool sameSense = edge.getOrientToCurve();
      const bool loopSense = loopEdges.getEdgeOrientToLoop();
      const std::unique_ptr<OdGeCurve3d> curve(edge.getCurve());
      if (!curve)
        continue;
      const bool isNurbs = curve->type() == kNurbCurve3d;
      // Stays null unless the parameter curve passes the check. It points into m_workCurve, which
      // the next edge may overwrite, so it must not be kept.
      const OdGeCurve2d* paramCurve = nullptr;
      OdResult status = eOk;
      if (usable && wrCheckEdgeParamCurve(loopEdges, edge, curve.get(), surface.surface(),
                                          m_workCurve, status))
        paramCurve = &m_workCurve;
      OdGePoint3d start;
      OdGePoint3d end;
      if (!wrEdgeEndPoints(edge, start, end)) {
        // An edge without end points is treated as closed: both ends become the curve point at the
        // lower bound of its interval.
        OdGeInterval interval;
        curve->getInterval(interval);
        start = end = curve->evalPoint(interval.lowerBound());
      }
      // Set before the edge is mapped, so the surface works with the tolerance for this edge and
      // not that of the previous one.
      surface.m_approxTol = draw->deviation(3, start) / scale;
      surface.m_pEdgeCache->addEdge(edge, isNurbs);
      if (skipIsolines) {
        surface.mapEdge(start, end, sameSense, loopSense, *curve, paramCurve, nullptr);
        continue;
      }
      OdGePoint2dArray points;
      surface.mapEdge(start, end, sameSense, loopSense, *curve, paramCurve, &points);
      loops.appendEdgeSamples(points, isNurbs);
    }
    if (!skipIsolines)
      loops.closeLastLoop();
  }
}

// Turns the loops into straight sides, with the loop number of each side in a parallel list.
// Consecutive sides along one u or v line are merged. Loops with two or fewer distinct points are
// dropped without using up a number, so the numbers have no gaps.
void wrDrawBrep::boundarySegments(const wrFaceLoops& loops, OdGeLineSeg2dArray& segments,
                                  OdGeIntArray& segmentLoops) {
  OdInt32 number = 0;
  for (const wrLoop& loop : loops.loops) {
    std::vector<OdGePoint2d> p;
    for (const stNode* node : loop.nodes)
      p.push_back(node->uv);
    while (p.size() > 1 && p.back().distanceTo(p.front()) <= 1e-8)
      p.pop_back();
    if (p.size() <= 2)
      continue;
    OdUInt32 given = 0;
    OdGePoint2d a = p[0];
    OdGePoint2d w = p[1];
    const auto flush = [&](const OdGePoint2d& from, const OdGePoint2d& to) {
      segments.append(OdGeLineSeg2d(from, to));
      ++given;
    };
    // The closing point takes part too, so that a side running through p0's neighbours is one.
    for (std::size_t i = 2; i <= p.size(); ++i) {
      // Side a-w grows while the next point stays on its line. For (0,0), (1,0), (2,0), (2,1),
      // (0,1), point (2,0) extends the first side, (2,1) closes it as (0,0)-(2,0), and four sides
      // result.
      const OdGePoint2d& q = p[i < p.size() ? i : 0];
      const bool alongU = std::fabs(a.x - w.x) <= 1e-8 && std::fabs(q.x - w.x) <= 1e-8;
      const bool alongV = std::fabs(a.y - w.y) <= 1e-8 && std::fabs(q.y - w.y) <= 1e-8;
      if (alongU || alongV) {
        w = q;
        continue;
      }
      flush(a, w);
      a = w;
      w = q;
    }
    flush(a, w);
    for (OdUInt32 k = 0; k < given; ++k)
      segmentLoops.append(number);
    ++number;
  }
}

// Keeps a stroke only if both ends lie in the surface envelope, with a margin of 0.01; strokes are
// dropped whole, not clipped. With u from 0 to 1, an end at 1.005 passes and one at 1.02 does not.
// Unbounded sides do not limit.
void wrDrawBrep::dropStrokesOutsideEnvelope(OdGeLineSeg2dArray& strokes, const wrSurface& surface,
                                            int k) {
  OdGeInterval u;
  OdGeInterval v;
  surface.surface().getEnvelope(u, v);
  const double uLow = u.isBoundedBelow() ? u.lowerBound() : -wrInfinity;
  const double uHigh = u.isBoundedAbove() ? u.upperBound() : wrInfinity;
  const double vLow = v.isBoundedBelow() ? v.lowerBound() : -wrInfinity;
  const double vHigh = v.isBoundedAbove() ? v.upperBound() : wrInfinity;
  const auto inside = [&](const OdGePoint2d& p) {
    const double a = k == 0 ? p.x : p.y;
    const double b = k == 0 ? p.y : p.x;
    return a >= uLow - 0.01 && a <= uHigh + 0.01 && b >= vLow - 0.01 && b <= vHigh + 0.01;
  };
  OdGeLineSeg2dArray kept(strokes.length(), -100);
  for (const OdGeLineSeg2d& s : strokes) {
    if (inside(s.startPoint()) && inside(s.endPoint()))
      kept.append(s);
  }
  strokes = kept;
}

void wrDrawBrep::drawFaceIsolines(wrFaceLoops& loops, wrSurface& surface, bool noU, bool noV,
                                  OdGiCommonDraw* draw) {
  OdGeLineSeg2dArray segments;
  OdGeIntArray segmentLoops;
  boundarySegments(loops, segments, segmentLoops);
  if (segments.isEmpty())
    return;
  OdGeIntArray loopFlags;
  // One flag per loop: the numbers rise without gaps, so a last number of 2 means three loops. The
  // list cannot be empty here, as it grows together with segments.
  loopFlags.resize(OdUInt32(segmentLoops.last() + 1), 1);
  const wrIsolineOptions options{m_uCount, m_vCount, m_surfaceIsolines};
  wrParamGrid grid;
  // The grid is first asked for without limits; if that call returns true, it is repeated with the
  // parameter extents of this face.
  if (surface.gridFromCounts(nullptr, grid, &options)) {
    const wrExtents2d& e = loops.extents();
    const wrParamExtents box{e.minU, e.minV, e.maxU, e.maxV};
    surface.gridFromCounts(&box, grid, &options);
  }
  const OdGeTol tol(1e-15, 1e-15);
  for (int k = 0; k < 2; ++k) {
    if (k == 0 ? noU : noV)
      continue;
    const double step = k == 0 ? grid.uStep : grid.vStep;
    // The negated test rejects zero, negative and NaN steps, which could not space the strokes.
    if (!(step > 0.0) || !std::isfinite(step))
      continue;
    OdGeEqualStepHatchStrokes generator(k == 0 ? grid.uOrigin : grid.vOrigin, step);
    OdGeLineSeg2dArray strokes;
    odgeComputeHatchStrokes(segments, segmentLoops, loopFlags, generator, 0, false, strokes, tol,
                            nullptr, nullptr, k);
    // Stroke points are in (u, v) order in both passes, so the envelope test takes 0 and not k.
    dropStrokesOutsideEnvelope(strokes, surface, 0);
    for (const OdGeLineSeg2d& s : strokes) {
      const OdGePoint2d a = s.startPoint();
      const OdGePoint2d b = s.endPoint();
      // A stroke of the first pass has constant u and runs between two v values; in the second
      // pass the roles are exchanged.
      if (k == 0)
        surface.drawIsoU(a.x, a.y, b.y, draw);
      else
        surface.drawIsoV(a.y, a.x, b.x, draw);
    }
  }
}
