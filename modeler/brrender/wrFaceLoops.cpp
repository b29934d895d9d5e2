/*
 * Turns a face's trimming loops into closed rings of parameter-space nodes, and those rings into a
 * graph of nodes and edges. buildLoops reads the shared samples from the edge table and, loop by
 * loop, runs startLoop, appendEdgeSamples and closeLastLoop, which pass the joint state along in
 * members. prepareLoops, closeLoops and removeDegenerateLoops then work on the node lists alone.
 * buildGraph links consecutive entries with edges, which mergeCoincidentNodes, markTraversalSides
 * and a mirrored refineSegments look up, so it has to run before them. Nodes and edges come from
 * the pools given to the constructor, and the lists hold plain pointers to them.
 */
#include "modeler/brrender/wrFaceLoops.h"

#include "modeler/brrender/stGraph.h"
#include "modeler/brrender/wrEdgeTable.h"
#include "modeler/brrender/wrSurface.h"

#include "modeler/br/OdBrEnums.h"
#include "modeler/br/OdBrTraverser.h"

#include "runtime/objects/OdError.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kJointTol = 1e-8;
constexpr double kSameTol = 1e-10;

bool near(double a, double b, double tol) {
  return std::fabs(a - b) <= tol;
}

// Compares parameters only, so two separate node objects at one position do not differ.
bool differ(const stNode* a, const stNode* b) {
  return !a->uv.isEqualTo(b->uv, OdGeTol(kSameTol));
}

// The count of points a span d needs with the largest step s: d/s + 1, rounded up above a
// fraction of 1e-8; 0 when it fits.
double pointCount(double d, double s) {
  if (!(d > s))
    return 0.0;
  // Counts points, not segments: d = 1 and s = 0.3 give 4.33, so 5 points and four steps of 0.25.
  // With d = 0.9 the quotient is 4 up to rounding, and the tolerance keeps such noise from adding
  // a fifth point.
  const double k = d / s + 1.0;
  const double whole = std::floor(k);
  return k - whole > 1e-8 ? whole + 1.0 : whole;
}

OdUInt32 wrapNext(OdUInt32 i, OdUInt32 n) {
  return i + 1 < n ? i + 1 : 0;
}

} // namespace

wrFaceLoops::wrFaceLoops(wrSurface* surface, wrMeshVertices* vertices, wrEdgePool* edgePool,
                         wrNodePool* nodePool)
    : loops(0, -100), m_surface(surface), m_vertices(vertices), m_edgePool(edgePool),
      m_nodePool(nodePool) {
  // The edge pool may be null here; buildGraph and a mirrored refineSegments throw if they then
  // need it.
  if (!surface || !vertices || !nodePool)
    throw OdError(eNullObjectPointer);
}

wrLoop& wrFaceLoops::addLoop() {
  loops.append(wrLoop());
  return loops.last();
}

// Clears the joint state, so that the first edge appended is not joined to the end of the previous
// loop.
wrLoop& wrFaceLoops::startLoop() {
  m_firstEdgeNurbs = false;
  m_lastEdgeNurbs = false;
  m_nodesBeforeLastEdge = 0;
  return addLoop();
}

wrLoop& wrFaceLoops::lastLoop() {
  if (loops.isEmpty())
    throw OdError_InvalidIndex();
  return loops.last();
}

// Returns false as soon as the table has no record for an edge, coedge or vertex loop; the loops
// appended up to then stay in place.
bool wrFaceLoops::buildLoops(const OdBrFace& face, const wrEdgeTable& table) {
  OdBrFaceLoopTraverser faceLoops;
  const OdResult status = faceLoops.setFace(face);
  if (status == brErrNothingToTraverse)
    return true; // a face without loops
  if (status != eOk)
    return false;
  for (; !faceLoops.done(); faceLoops.next()) {
    const OdBrLoop loop = faceLoops.getLoop();
    OdBrLoopEdgeTraverser loopEdges;
    // This status marks a loop without edges, whose samples are kept in the table of single-vertex
    // loops instead.
    if (loopEdges.setLoop(loop) == brErrTopologyUnsuited) {
      startLoop();
      OdUInt32 index = 0;
      if (table.vertexLoops().isEmpty() || !table.vertexLoops().find(loop, 0, index))
        return false;
      const wrVertexLoop& entry = table.vertexLoops()[index];
      const wrVertexLoopFace* record = nullptr;
      for (const wrVertexLoopFace& candidate : entry.faces) {
        if (candidate.isSameLoop(loop)) {
          record = &candidate;
          break;
        }
      }
      if (!record)
        return false;
      // If the parameters are incomplete the loop stays empty, and prepareLoops later drops it for
      // having fewer than three nodes.
      if (record->uv.length() == entry.vertexIndices.length())
        appendEdgeSamples(record->uv, false, &entry.vertexIndices);
      closeLastLoop();
      continue;
    }
    startLoop();
    for (; !loopEdges.done(); loopEdges.next()) {
      const OdBrEdge edge = loopEdges.getEdge();
      // Samples are stored by increasing curve parameter. When both flags agree, the loop runs
      // along the curve, even if both are false, since two reversals cancel out; when they
      // disagree, the samples are needed backwards.
      const bool sameSense = loopEdges.getEdgeOrientToLoop() == edge.getOrientToCurve();
      OdUInt32 index = 0;
      if (!table.findEdge(edge, index))
        return false;
      const wrEdgeEntry& entry = table.entries()[index];
      const wrEdgeUse* use = nullptr;
      for (const wrEdgeUse& candidate : entry.uses) {
        if (candidate.isSameCoedge(loopEdges)) {
          use = &candidate;
          break;
        }
      }
      if (!use)
        return false;
      // Samples whose parameters are missing on this face leave the edge out.
      if (use->uv.length() != entry.vertexIndices.length())
        continue;
      if (sameSense) {
        appendEdgeSamples(use->uv, entry.isNurbs, &entry.vertexIndices);
      } else {
        OdGePoint2dArray points(use->uv.length(), -100);
        OdArray<OdInt32> indices(use->uv.length(), -100);
        // Points and vertex indices are reversed together, so that each parameter pair keeps its
        // own 3D vertex.
        for (OdUInt32 j = use->uv.length(); j-- > 0;) {
          points.append(use->uv[j]);
          indices.append(entry.vertexIndices[j]);
        }
        appendEdgeSamples(points, entry.isNurbs, &indices);
      }
    }
    closeLastLoop();
  }
  return true;
}

// Joins one edge's samples, already in loop order, to the last loop. The end of the previous edge
// and the start of this one normally describe the same corner, so one of them is dropped; which
// one survives depends on whether each edge is a NURBS edge.
void wrFaceLoops::appendEdgeSamples(const OdGePoint2dArray& points, bool nurbs,
                                    const OdArray<OdInt32>* vertexIndices) {
  if (points.isEmpty())
    return;
  if (vertexIndices && vertexIndices->length() != points.length())
    throw OdError_InvalidIndex();
  wrLoop& loop = lastLoop();
  const OdInt32* indices = vertexIndices ? vertexIndices->asArrayPtr() : nullptr;
  const OdGePoint2d& p = points[0];
  const OdInt32 pIndex = indices ? indices[0] : -1;
  OdUInt32 from = 0;
  if (m_nodesBeforeLastEdge > 0 && !loop.nodes.isEmpty()) {
    stNode* last = loop.nodes.last();
    // When jointTest holds, the two ends are different parameters on one collapsed side. Both are
    // then kept, and the loop gains a segment along that side.
    if (!jointTest(last->uv, p, kJointTol)) {
      if (!nurbs && m_lastEdgeNurbs) {
        // The end sample of a NURBS edge gives way to that of another edge.
        wrNodeSet(last, p, pIndex);
      } else if (nurbs == m_lastEdgeNurbs && !last->uv.isEqualTo(p, OdGeTol(kSameTol))) {
        // Two edges of the same kind disagree about the corner's parameters. The second position
        // is kept as a node of its own only if samePoint accepts the pair; otherwise the new node
        // is detached and the earlier one stands for both.
        stNode* node = m_nodePool->take(p, pIndex);
        if (last->samePoint(*node, *m_surface, *m_vertices, OdGeTol(kSameTol)))
          loop.nodes.append(node);
        else
          wrNodeDetach(node);
      }
      // The corner is already represented by the last node, so the first sample is skipped.
      from = 1;
    }
  } else if (m_nodesBeforeLastEdge == 0) {
    // Remembered for closeLastLoop, which has to settle the joint between the last edge and this
    // first one.
    m_firstEdgeNurbs = nurbs;
  }
  const OdGePoint2d* first = points.asArrayPtr();
  loop.addNodes(first + from, first + points.length(), *m_nodePool,
                indices ? indices + from : nullptr);
  m_lastEdgeNurbs = nurbs;
  // Holds the node count after this edge, which is the count before the next one; zero means that
  // no edge has been added yet.
  m_nodesBeforeLastEdge = OdInt32(loop.nodes.length());
}

// Makes the ring's first and last entries the same node, with the same preference as at inner
// joints: the end from a non-NURBS edge wins. Loops of one or two nodes are left as they are.
void wrFaceLoops::closeLastLoop() {
  wrLoop& loop = lastLoop();
  const OdUInt32 n = loop.nodes.length();
  if (n > 2) {
    // Here the ends lie apart on one collapsed side, so neither replaces the other; repeating the
    // first node adds a closing segment along the side.
    if (onCollapsedSide(0, n - 1, kJointTol)) {
      if (differ(loop.nodes[0], loop.nodes[n - 1]))
        loop.nodes.append(loop.nodes[0]);
    } else {
      if (m_lastEdgeNurbs && !m_firstEdgeNurbs)
        loop.nodes[n - 1] = loop.nodes[0];
      else if (!m_lastEdgeNurbs && m_firstEdgeNurbs)
        loop.nodes[0] = loop.nodes[n - 1];
      if (differ(loop.nodes[0], loop.nodes[n - 1]))
        loop.nodes[n - 1] = loop.nodes[0];
    }
  }
  m_nodesBeforeLastEdge = 0;
  m_firstEdgeNurbs = true;
  m_lastEdgeNurbs = true;
}

// The limit scales with the square of the box diagonal, as an area does, but is capped: a diagonal
// of 0.1 gives 1e-8, while a diagonal of 1 would give 1e-6 and is held to 1e-7.
double wrFaceLoops::degenerateThreshold() {
  const wrExtents2d& e = extents();
  const double d = std::hypot(e.maxU - e.minU, e.maxV - e.minV);
  return std::min((0.001 * d) * (0.001 * d), 1e-7);
}

// Normalises each loop against the surface's seams and collapsed sides and removes loops that
// become too small. The index advances only when a loop is kept, because removal moves the next
// one into its place.
void wrFaceLoops::prepareLoops(bool reversed) {
  if (loops.isEmpty())
    return;
  const double t = degenerateThreshold();
  wrSeamInfo seam;
  seam.initFrom(*m_surface);
  const wrExtents2d& e = extents();
  const double s = std::min(e.maxV - e.minV, e.maxU - e.minU) / 100000.0;
  const bool closed = seam.closedU || seam.closedV;
  for (OdUInt32 i = 0; i < loops.length();) {
    wrLoop& loop = loops[i];
    if (loop.nodes.length() < 3) {
      loops.removeAt(i);
      continue;
    }
    // Compares pointers, not positions. The repeated node is taken off so the steps below meet it
    // once, and at the end whichever node is then first is repeated, since the steps may have
    // changed the list.
    const bool closedOnEntry = loop.nodes.last() == loop.nodes[0];
    if (closedOnEntry)
      loop.nodes.removeAt(loop.nodes.length() - 1);
    loop.normaliseRange(seam, 1e-6);
    if (closed) {
      if (seam.collapsedULow)
        loop.collapseSide(seam.uLow, 0, 1, *m_nodePool);
      if (seam.collapsedUHigh)
        loop.collapseSide(seam.uHigh, 0, 1, *m_nodePool);
      if (seam.collapsedVLow)
        loop.collapseSide(seam.vLow, 1, 0, *m_nodePool);
      if (seam.collapsedVHigh)
        loop.collapseSide(seam.vHigh, 1, 0, *m_nodePool);
      loop.resolvePeriodicCorners(seam, reversed, 1e-6);
    }
    loop.unwrapPeriodic(seam, 1e-6, t);
    if (closed) {
      loop.normaliseRange(seam, 1e-6);
      loop.snapSeams(seam, 1e-4);
    }
    loop.removeShortSegments(s, *m_nodePool);
    if (seam.closedU && seam.closedV)
      loop.addDomainCorners(seam, *m_nodePool, OdGeTol(1e-4));
    if (loop.nodes.isEmpty()) {
      loops.removeAt(i);
      continue;
    }
    if (closedOnEntry)
      loop.nodes.append(loop.nodes[0]);
    ++i;
  }
}

void wrFaceLoops::closeLoops() {
  for (wrLoop& loop : loops) {
    if (loop.nodes.isEmpty())
      continue;
    // Ends at equal parameters are made one shared node, because buildGraph and the merging work
    // with node identity; otherwise a closing entry is added.
    if (loop.nodes[0]->uv.isEqualTo(loop.nodes.last()->uv, OdGeTol(kSameTol)))
      loop.nodes.last() = loop.nodes[0];
    else
      loop.nodes.append(loop.nodes[0]);
  }
}

void wrFaceLoops::reverseLoops() {
  if (!loops.isEmpty())
    toggleLoopMarks(loops.begin(), loops.end());
}

void wrFaceLoops::removeLoopAt(OdUInt32 index) {
  if (index >= loops.length())
    throw OdError_InvalidIndex();
  loops.removeAt(index);
}

// Returns true when no loop is left, which includes an empty list on entry. The area's sign is
// ignored, so the loop's direction does not matter.
bool wrFaceLoops::removeDegenerateLoops() {
  if (loops.isEmpty())
    return true;
  const double t = degenerateThreshold();
  for (OdUInt32 i = 0; i < loops.length();) {
    const wrLoop& loop = loops[i];
    if (loop.nodes.length() > 2 && std::fabs(wrLoopDoubleArea(loop)) > t)
      ++i;
    else
      loops.removeAt(i);
  }
  return loops.isEmpty();
}

void wrFaceLoops::buildGraph() {
  if (!m_edgePool)
    throw OdError(eNullObjectPointer);
  // An upper bound, as a loop of n entries yields at most n - 1 edges.
  m_edgePool->reserveChunk(loops.length() + nodeCount());
  for (const wrLoop& loop : loops) {
    const OdInt32 tag = (loop.flags & wrLoop::kNoSolidEdges) ? 0 : 1;
    // Does not wrap around: the closing segment gets an edge only if the loop repeats its first
    // node at the end, as closeLoops arranges.
    for (OdUInt32 i = 0; i + 1 < loop.nodes.length(); ++i) {
      stNode* a = loop.nodes[i];
      stNode* b = loop.nodes[i + 1];
      // A segment shared by two loops keeps a single edge, and the loop visited later decides its
      // tag.
      if (stEdge* present = a->findEdgeTo(b))
        present->tag = tag;
      else if (stNode::isDistinct(*a, *b))
        m_edgePool->take(a, b, tag);
    }
  }
}

// Moves the edges of `from` over to `into` and marks `from` dead. The loops' node lists are not
// touched, so the caller has to take the entry out.
void wrFaceLoops::mergeNodes(stNode* into, stNode* from) {
  // Edges between the two nodes go first, as they would otherwise start and end at the same node.
  while (stEdge* joining = into->findEdgeTo(from)) {
    into->removeEdge(joining);
    from->removeEdge(joining);
    joining->dead = true;
  }
  // Works on a copy, so that changes to the edge lists during the loop cannot disturb the
  // iteration.
  const stEdgeArray edges = from->edges;
  for (stEdge* e : edges) {
    stNode* neighbour = e->otherEnd(from);
    // If both nodes had an edge to this neighbour, moving the second would double the connection,
    // so it is dropped and the edge of `into` stays.
    if (into->hasEdgeTo(neighbour)) {
      neighbour->removeEdge(e);
      e->dead = true;
    } else {
      e->replaceNode(from, into);
      into->insertEdgeByAngle(e);
    }
  }
  into->takeSeamLinks(from);
  from->edges.clear();
  from->setDead();
}

void wrFaceLoops::mergeCoincidentNodes() {
  for (wrLoop& loop : loops) {
    stNodeArray& nodes = loop.nodes;
    OdUInt32 i = 0;
    while (nodes.length() > 1 && i < nodes.length()) {
      const OdUInt32 j = wrapNext(i, nodes.length());
      stNode* a = nodes.at(i);
      stNode* b = nodes.at(j);
      // A repeated pointer counts as coincident too, so the closing entry of a ring is removed
      // here and the lists are no longer explicitly closed afterwards. For A B C A the last A
      // meets the first, entry 0 goes, and B C A remains.
      if (a != b && stNode::isDistinct(*a, *b)) {
        if (j == 0)
          break;
        ++i;
        continue;
      }
      // The index stays on the surviving node, which is then tested against its new successor.
      // When the pair wrapped around, entry 0 was removed and everything moved down by one, hence
      // the step back.
      nodes.removeAt(j);
      if (j < i)
        --i;
      if (a != b)
        mergeNodes(a, b);
    }
  }
}

// Decides the side once per loop, at one reference node, and applies it to every segment that has
// an edge.
void wrFaceLoops::markTraversalSides() {
  for (const wrLoop& loop : loops) {
    const stNodeArray& nodes = loop.nodes;
    const OdUInt32 n = nodes.length();
    if (n == 0)
      continue;
    OdUInt32 r = 0;
    for (OdUInt32 i = 0; i < n; ++i) {
      // A node where further edges meet is preferred: with just two edges in a circular order,
      // each precedes the other, and the test below could not tell the sides apart.
      if (nodes[i]->edges.length() > 2) {
        r = i;
        break;
      }
    }
    stNode* ref = nodes[r];
    // The neighbours are the nearest entries that are other nodes (a closed loop repeats its
    // first node at its end).
    OdUInt32 p = r;
    OdUInt32 q = r;
    for (OdUInt32 k = 0; k < n && nodes[p] == ref; ++k)
      p = p == 0 ? n - 1 : p - 1;
    for (OdUInt32 k = 0; k < n && nodes[q] == ref; ++k)
      q = wrapNext(q, n);
    const stEdge* in = ref->findEdgeTo(nodes[p]);
    const stEdge* out = ref->findEdgeTo(nodes[q]);
    const bool forward = in && out && ref->edgeBefore(in) == out;
    for (OdUInt32 i = 0; i < n; ++i) {
      stNode* a = nodes[i];
      stNode* b = nodes[wrapNext(i, n)];
      if (a == b)
        continue;
      if (stEdge* e = a->findEdgeTo(b)) {
        if (forward)
          e->setTraversed(a, b, true);
        else
          e->setTraversed(b, a, true);
      }
    }
  }
}

// Puts the nodes made on the opposite side of a seam into the loop entry list that contains the
// segment first–second. The twins are given from first to second and go in backwards if the loop
// runs the other way. Only the first match is changed.
void wrFaceLoops::insertTwinNodes(stNode* first, stNode* second, const stNodeArray& twins,
                                  const wrLoop& walked, OdUInt32& i) {
  for (wrLoop& loop : loops) {
    stNodeArray& nodes = loop.nodes;
    const OdUInt32 n = nodes.length();
    for (OdUInt32 p = 0; p < n; ++p) {
      const OdUInt32 q = wrapNext(p, n);
      const bool along = nodes[p] == first && nodes[q] == second;
      if (!along && !(nodes[p] == second && nodes[q] == first))
        continue;
      for (OdUInt32 k = 0; k < twins.length(); ++k)
        nodes.insertAt(p + 1 + k, along ? twins[k] : twins[twins.length() - 1 - k]);
      // Entries inserted ahead of the caller's position shift it, so its index has to follow to
      // keep naming the same segment.
      if (&loop == &walked && p < i)
        i += twins.length();
      return;
    }
  }
}

// Splits segments longer than the grid steps, and with `mirror` also the graph edges and their
// partners across a seam. Returns false if a segment would need more than kRefineLimit points;
// segments split before that stay split.
bool wrFaceLoops::refineSegments(wrSurface& surface, bool mirror, const wrIsolineOptions* options,
                                 OdGeLineSeg2d& segment) {
  wrParamGrid grid;
  if (surface.gridFromSteps(nullptr, grid, options)) {
    const wrExtents2d& e = extents();
    const wrParamExtents box{e.minU, e.minV, e.maxU, e.maxV};
    surface.gridFromSteps(&box, grid, options);
  }
  // A step that is not positive sets no limit.
  const auto span = [](double step) {
    const double s = step - 1e-10;
    return s > 0.0 && std::isfinite(s) ? s : wrInfinity;
  };
  const double su = span(grid.uStep);
  const double sv = span(grid.vStep);
  const bool anyCollapsed = surface.isSideCollapsed(15);
  wrSeamInfo seam;
  if (anyCollapsed)
    seam.initFrom(surface);
  if (mirror && !m_edgePool)
    throw OdError(eNullObjectPointer);

  for (OdUInt32 l = 0; l < loops.length(); ++l) {
    wrLoop& loop = loops[l];
    for (OdUInt32 i = 0; i < loop.nodes.length(); ++i) {
      const OdUInt32 j = wrapNext(i, loop.nodes.length());
      stNode* a = loop.nodes[i];
      stNode* b = loop.nodes[j];
      const double du = std::fabs(a->uv.x - b->uv.x);
      const double dv = std::fabs(a->uv.y - b->uv.y);
      if (!(du - su > 1e-10) && !(dv - sv > 1e-10))
        continue;

      bool collapsed = false;
      if (anyCollapsed) {
        const double u = a->uv.x;
        const double v = a->uv.y;
        // A segment running along a collapsed side is a single point in 3D, so its new nodes reuse
        // the vertex of `a` and need no partner.
        collapsed = (du > su && near(dv, 0.0, kSameTol) &&
                     ((seam.collapsedVLow && near(v, seam.vLow, kSameTol)) ||
                      (seam.collapsedVHigh && near(v, seam.vHigh, kSameTol)))) ||
                    (dv > sv && near(du, 0.0, kSameTol) &&
                     ((seam.collapsedULow && near(u, seam.uLow, kSameTol)) ||
                      (seam.collapsedUHigh && near(u, seam.uHigh, kSameTol))));
      }
      stEdge* twin = nullptr;
      if (mirror && !collapsed) {
        stEdge* own = nullptr;
        if (!a->findMirrorEdge(b, own, twin))
          twin = nullptr;
      }

      double k = std::max(pointCount(du, su), pointCount(dv, sv));
      // Written as a negation so that a NaN also fails, before the conversion to int.
      if (!(k <= kRefineLimit))
        return false;
      // At least one inner point is needed, or the same segment would be examined forever. A span
      // of 1 + 1e-9 with step 1 gives 2 points, as the fraction is within tolerance, and is raised
      // to 3.
      if (k <= 2.0)
        k = 3.0;
      const int count = int(k);

      OdGePoint2dArray points;
      segment.set(a->uv, b->uv);
      segment.getSamplePoints(count, points);
      if (points.length() != OdUInt32(count))
        throw OdError_InvalidIndex();
      OdArray<OdInt32> indices(OdUInt32(count), -100);
      indices.resize(OdUInt32(count), -1);
      for (int r = 1; r + 1 < count; ++r) {
        if (collapsed)
          indices[r] = a->vertexIndex;
        else if (twin)
          indices[r] = m_vertices->add(surface.surface().evalPoint(points[r]));
      }

      m_nodePool->reserveChunk(OdUInt32(count) * (twin ? 2 : 1));
      stNodeArray made(OdUInt32(count), -100);
      made.resize(OdUInt32(count), nullptr);
      // Runs backwards because each node goes in directly after entry i, which leaves them in
      // ascending order. The edge being split is therefore the piece next to `a`: with 5 points,
      // first a–b, then a–node 3, then a–node 2.
      for (int r = count - 2; r >= 1; --r) {
        stNode* node = m_nodePool->take(points[r], indices[r]);
        made[r] = node;
        stNode* successor = loop.nodes[i + 1 < loop.nodes.length() ? i + 1 : 0];
        loop.nodes.insertAt(i + 1, node);
        if (mirror) {
          if (stEdge* e = a->findEdgeTo(successor))
            e->splitAt(node, *m_edgePool);
        }
      }

      if (twin) {
        // The partner edge may be stored in either direction; the seam link of `a` tells which end
        // corresponds to it, so that sample r on one side matches sample r on the other.
        stNode* first = a->hasSeamLinkTo(twin->a) ? twin->a : twin->b;
        stNode* second = twin->otherEnd(first);
        OdGePoint2dArray twinPoints;
        segment.set(first->uv, second->uv);
        segment.getSamplePoints(count, twinPoints);
        if (twinPoints.length() != OdUInt32(count))
          throw OdError_InvalidIndex();
        stNodeArray twins(OdUInt32(count - 2), -100);
        twins.resize(OdUInt32(count - 2), nullptr);
        stEdge* current = twin;
        for (int r = count - 2; r >= 1; --r) {
          stNode* node = m_nodePool->take(twinPoints[r], indices[r]);
          twins[OdUInt32(r - 1)] = node;
          if (current)
            current->splitAt(node, *m_edgePool);
          stEdge* link = m_edgePool->newEdge(node, made[r], 0);
          node->addSeamLink(link);
          made[r]->addSeamLink(link);
          // After a split, the piece that still touches `first` is the one the next, nearer node
          // falls on.
          current = first->findEdgeTo(node);
        }
        insertTwinNodes(first, second, twins, loop, i);
      }
      // At entry 0 the unsigned index wraps around, and the loop's increment brings it back to 0.
      --i; // the segment from entry i to its first new node is looked at again
    }
  }
  return true;
}

const wrExtents2d& wrFaceLoops::extents() {
  // The box is computed on first demand and then kept, so later changes to the nodes do not alter
  // it here.
  if (m_extents.minU == -wrNoExtent || m_extents.minV == -wrNoExtent ||
      m_extents.maxU == -wrNoExtent || m_extents.maxV == -wrNoExtent)
    m_extents = wrExtents2d::fromLoops(loops);
  return m_extents;
}

// True for two different parameter points on the same collapsed side. With the low v side
// collapsed at 0, (0, 0) and (3, 0) pass; equal points do not.
bool wrFaceLoops::jointTest(const OdGePoint2d& p, const OdGePoint2d& q, double tol) {
  if (!m_surface->isSideCollapsed(15))
    return false;
  if (p.isEqualTo(q, OdGeTol(tol)))
    return false;
  wrSeamInfo seam;
  seam.initFrom(*m_surface);
  if (near(p.x, q.x, tol) && ((seam.collapsedULow && near(p.x, seam.uLow, tol)) ||
                              (seam.collapsedUHigh && near(p.x, seam.uHigh, tol))))
    return true;
  return near(p.y, q.y, tol) && ((seam.collapsedVLow && near(p.y, seam.vLow, tol)) ||
                                 (seam.collapsedVHigh && near(p.y, seam.vHigh, tol)));
}

bool wrFaceLoops::onCollapsedSide(OdUInt32 i, OdUInt32 j, double tol) {
  const wrLoop& loop = lastLoop();
  return jointTest(loop.nodeAt(i)->uv, loop.nodeAt(j)->uv, tol);
}

// Counts segments through all loops in turn: with loops of 4 and 3 entries, k = 5 is entry 1 of
// the second. The result is null if no edge joins the two nodes.
stEdge* wrFaceLoops::boundaryEdgeAt(OdUInt32 k) const {
  for (const wrLoop& loop : loops) {
    const OdUInt32 n = loop.nodes.length();
    if (k < n)
      return loop.nodes[k]->findEdgeTo(loop.nodes[wrapNext(k, n)]);
    k -= n;
  }
  throw OdError_InvalidIndex();
}

bool wrFaceLoops::allLoopsOriginal(const OdArray<wrLoop>& loops) {
  for (const wrLoop& loop : loops) {
    if (loop.cut || (loop.flags & wrLoop::kNegative))
      return false;
  }
  return true;
}

OdUInt32 wrFaceLoops::nodeCount() const {
  OdUInt32 n = 0;
  for (const wrLoop& loop : loops)
    n += loop.nodes.length();
  return n;
}

// The list takes one slot per node and one more per non-empty loop, so loops of 4 and 3 entries
// give 7 nodes and a length of 9.
void wrFaceLoops::shellSizes(OdUInt32& nodes, OdUInt32& faceListLength) const {
  nodes = nodeCount();
  faceListLength = nodes;
  for (const wrLoop& loop : loops) {
    if (!loop.nodes.isEmpty())
      ++faceListLength;
  }
}
