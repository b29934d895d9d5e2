/*
 * Implements the graph operations a face is meshed with: finding, inserting, splitting and
 * removing edges while each node's list stays sorted by direction angle. An edge stores one angle,
 * set from the uv points of its ends, and each end derives its own view of it; the sorting relies
 * on that value, so a node needs its uv before edges are connected to it. Seam links are edges
 * too, but live in a separate list and take no part in the angular order. Removed edges are only
 * marked dead, since their storage belongs to the pools. Triangles are recorded with addFace
 * before classify turns them into a tag.
 */
#include "modeler/brrender/stGraph.h"

#include "modeler/brrender/wrSurface.h"

#include "geometry/values/OdGeVector2d.h"
#include "runtime/objects/OdError.h"

#include <cmath>

namespace {

constexpr double kAngleTie = 1e-10;
constexpr double kPi = 3.14159265358979323846;

// The flag is needed because 0 is both a valid index and the answer when nothing is found.
OdUInt32 indexOf(const stEdgeArray& list, const stEdge* e, bool& found) {
  for (OdUInt32 i = 0; i < list.length(); ++i) {
    if (list[i] == e) {
      found = true;
      return i;
    }
  }
  found = false;
  return 0;
}

} // namespace

double wrDirectionAngle(const OdGePoint2d& p, const OdGePoint2d& q) {
  const double dx = p.x - q.x;
  const double dy = p.y - q.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  if (!(length > 0.0))
    return 0.0;
  const double c = dx / length;
  // Rounding can push the cosine just past 1 or -1, where acos would give NaN, so those cases are
  // answered directly. acos covers only the upper half turn; a negative dy mirrors it: p (0, 0)
  // and q (0, 1) give acos(0) = π/2, then 3π/2.
  double angle = c > 1.0 ? 0.0 : (c < -1.0 ? kPi : std::acos(c));
  if (dy < -1e-10)
    angle = 2.0 * kPi - angle;
  return angle;
}

// stNode

stEdge* stNode::findEdgeTo(const stNode* n) const {
  for (stEdge* e : edges) {
    if (e->hasEnd(n))
      return e;
  }
  return nullptr;
}

bool stNode::hasSeamLinkTo(const stNode* n) const {
  for (const stEdge* s : seamLinks) {
    if (s->hasEnd(n))
      return true;
  }
  return false;
}

stEdge* stNode::edgeAt(OdUInt32 i) const {
  if (i >= edges.length())
    throw OdError_InvalidIndex();
  return edges[i];
}

stEdge* stNode::seamLinkAt(OdUInt32 i) const {
  if (i >= seamLinks.length())
    throw OdError_InvalidIndex();
  return seamLinks[i];
}

stEdge* stNode::edgeBefore(const stEdge* e) const {
  bool found = false;
  const OdUInt32 i = indexOf(edges, e, found);
  if (!found)
    return nullptr;
  // The list is cyclic around the node, so the first edge is preceded by the last.
  return edges[i == 0 ? edges.length() - 1 : i - 1];
}

void stNode::insertEdgeByAngle(stEdge* e) {
  const double t = e->angleFrom(this);
  if (edges.isEmpty()) {
    edges = stEdgeArray(6, -100);
    edges.append(e);
    return;
  }
  // Comparing with the last edge first avoids a scan when e belongs at the end. The strict
  // comparison puts e after its equals: 2.0 entering 0.5, 2.0, 4.0 lands at index 2.
  if (edges.last()->angleFrom(this) > t) {
    for (OdUInt32 i = 0; i < edges.length(); ++i) {
      if (edges[i]->angleFrom(this) > t) {
        edges.insertAt(i, e);
        return;
      }
    }
  }
  edges.append(e);
}

stEdge* stNode::insertEdgeUnlessParallel(stEdge* e) {
  const double t = e->angleFrom(this);
  for (OdUInt32 i = 0; i < edges.length(); ++i) {
    const double angle = edges[i]->angleFrom(this);
    // The tie is tested before the order, so a present edge with a very slightly larger angle
    // still counts as parallel instead of having e inserted in front of it.
    if (std::fabs(angle - t) < kAngleTie)
      return edges[i];
    if (angle > t) {
      edges.insertAt(i, e);
      return nullptr;
    }
  }
  if (edges.isEmpty())
    edges = stEdgeArray(6, -100);
  edges.append(e);
  return nullptr;
}

// Only this node's list changes; the other end must be handled separately, as wrNodeDetach and
// splitAt do.
bool stNode::removeEdge(const stEdge* e) {
  bool found = false;
  const OdUInt32 i = indexOf(edges, e, found);
  if (found)
    edges.removeAt(i);
  return found;
}

bool stNode::removeEdgeTouching(const stNode* n) {
  for (OdUInt32 i = 0; i < edges.length(); ++i) {
    // Every edge of this node has the node itself as an end, so n must be a different node.
    if (edges[i]->hasEnd(n)) {
      edges.removeAt(i);
      return true;
    }
  }
  return false;
}

void stNode::takeSeamLinks(stNode* other) {
  // Without this return, the clear at the end would wipe the node's own links.
  if (other == this)
    return;
  for (stEdge* s : other->seamLinks) {
    stNode* o = s->otherEnd(other);
    if (!hasSeamLinkTo(o)) {
      s->set(this, o, s->tag);
      seamLinks.append(s);
    }
  }
  other->seamLinks.clear();
}

OdGePoint3d stNode::vertexPoint(const wrSurface& surface, wrMeshVertices& vertices) {
  // The index is stored on first use, so later calls reuse the vertex instead of adding a
  // duplicate.
  if (vertexIndex == -1)
    vertexIndex = vertices.add(surface.surface().evalPoint(uv));
  if (vertexIndex < 0 || OdUInt32(vertexIndex) >= vertices.length())
    throw OdError_InvalidIndex();
  return vertices.at(OdUInt32(vertexIndex));
}

bool stNode::samePoint(stNode& other, const wrSurface& surface, wrMeshVertices& vertices,
                       const OdGeTol& tol) {
  if (uv.isEqualTo(other.uv, tol))
    return true;
  // Different uv points can share one place in space, as on the two sides of a seam. This step may
  // add vertices for both nodes.
  const OdGePoint3d p = vertexPoint(surface, vertices);
  const OdGePoint3d q = other.vertexPoint(surface, vertices);
  return p.isEqualTo(q, tol);
}

bool stNode::isDistinct(const stNode& a, const stNode& b) {
  if (a.uv.isEqualTo(b.uv, OdGeTol(1e-10)))
    return false;
  return !(b.uv - a.uv).isZeroLength();
}

bool stNode::findMirrorEdge(const stNode* n, stEdge*& e0, stEdge*& e1) const {
  stEdge* own = findEdgeTo(n);
  if (!own)
    return false;
  // Looks for the quadrilateral this, n, d, t, where t is linked to this node and d to n, and an
  // edge t to d closes it. A link directly between the two ends is skipped. e0 and e1 are written
  // only on success.
  for (const stEdge* s : seamLinks) {
    const stNode* t = s->otherEnd(this);
    if (t == n)
      continue;
    for (const stEdge* s2 : n->seamLinks) {
      const stNode* d = s2->otherEnd(n);
      if (d == this)
        continue;
      if (stEdge* twin = t->findEdgeTo(d)) {
        e0 = own;
        e1 = twin;
        return true;
      }
    }
  }
  return false;
}

bool stNode::hasLinkedNeighbours(const stEdge* e, stEdge*& e2, stEdge*& t, stNode*& f,
                                 stNode*& p) const {
  const stNode* w = e->otherEnd(this);
  for (stEdge* mine : edges) {
    stNode* far = mine->otherEnd(this);
    for (stEdge* theirs : w->edges) {
      stNode* near = theirs->otherEnd(w);
      // The edge joining the two nodes is in both lists, so it must not be paired with itself.
      if (theirs != mine && near->hasSeamLinkTo(far)) {
        e2 = mine;
        t = theirs;
        f = far;
        p = near;
        return true;
      }
    }
  }
  return false;
}

// stEdge

void stEdge::set(stNode* first, stNode* second, OdInt32 edgeTag) {
  a = first;
  b = second;
  tag = edgeTag;
  angle = wrDirectionAngle(first->uv, second->uv);
}

void stEdge::connect(stNode* first, stNode* second, OdInt32 edgeTag) {
  set(first, second, edgeTag);
  first->insertEdgeByAngle(this);
  second->insertEdgeByAngle(this);
}

double stEdge::angleFrom(const stNode* n) const {
  if (n == a)
    return angle;
  if (n == b)
    return angle >= kPi ? angle - kPi : angle + kPi;
  return stNoAngle;
}

void stEdge::setTraversed(const stNode* from, const stNode* to, bool value) {
  if (from == a && to == b)
    traversedAB = value;
  else if (from == b && to == a)
    traversedBA = value;
}

bool stEdge::isTraversedFrom(const stNode* n) const {
  if (n == a)
    return traversedAB;
  if (n == b)
    return traversedBA;
  return false;
}

// Only the edge's end, its angle and the seam links change. The edge lists of both nodes are left
// alone, so the caller has to update them.
void stEdge::replaceNode(stNode* from, stNode* to) {
  if (from == a) {
    a = to;
    angle = wrDirectionAngle(a->uv, b->uv);
  } else if (from == b) {
    b = to;
    angle = wrDirectionAngle(a->uv, b->uv);
  }
  if (from == to)
    return;
  const stEdgeArray links = from->seamLinks;
  from->seamLinks.clear();
  for (stEdge* s : links) {
    stNode* o = s->otherEnd(from);
    // A link between the two nodes would now join `to` with itself, so it is dropped.
    if (o != to) {
      s->set(to, o, s->tag);
      to->seamLinks.append(s);
    }
  }
}

// n is expected on the segment, so that directions at a and b stay the same. Splitting (0, 0) to
// (4, 0) at (1, 0) shortens this edge to (0, 0) to (1, 0) and makes a new one from (4, 0) to (1,
// 0). Where n already has an edge to a or b, that edge takes over the tag, which avoids
// duplicates.
void stEdge::splitAt(stNode* n, wrEdgePool& pool) {
  stEdge* ea = n->findEdgeTo(a);
  stEdge* eb = n->findEdgeTo(b);
  if (ea && eb) {
    a->removeEdge(this);
    b->removeEdge(this);
    ea->tag = tag;
    eb->tag = tag;
    dead = true;
    return;
  }
  if (ea) {
    ea->tag = tag;
    stEdge* rest = pool.newEdge(b, n, tag);
    b->removeEdge(this);
    b->insertEdgeByAngle(rest);
    n->insertEdgeByAngle(rest);
    a->removeEdge(this);
    dead = true;
    return;
  }
  if (eb) {
    eb->tag = tag;
    b->removeEdge(this);
  } else {
    // The new edge takes this edge's place in b's list; b's direction to n is the same.
    stEdge* rest = pool.newEdge(b, n, tag);
    bool found = false;
    const OdUInt32 i = indexOf(b->edges, this, found);
    if (found)
      b->edges[i] = rest;
    else
      b->insertEdgeByAngle(rest);
    n->insertEdgeByAngle(rest);
  }
  // a's list needs no change, as this edge keeps its direction there; only n has to receive it.
  b = n;
  angle = wrDirectionAngle(a->uv, b->uv);
  n->insertEdgeByAngle(this);
}

void stEdge::addFace(OdInt32 i) {
  if (face0 == -1)
    face0 = i;
  else
    face1 = i;
}

void stEdge::classify(const OdArray<OdGeVector3d>& normals) {
  if (face0 == -1 || face1 == -1) {
    tag = kBoundary;
    return;
  }
  if (face0 < 0 || face1 < 0 || OdUInt32(face0) >= normals.length() ||
      OdUInt32(face1) >= normals.length())
    throw OdError_InvalidIndex();
  const OdGeVector3d& n0 = normals[OdUInt32(face0)];
  const OdGeVector3d& n1 = normals[OdUInt32(face1)];
  const OdGeTol tol(1e-8, 1e-8);
  // A zero-length normal has no direction to compare, so such a pair counts as a crease.
  tag = !n0.isZeroLength(tol) && !n1.isZeroLength(tol) && n0.isParallelTo(n1, tol) ? kSmooth
                                                                                   : kCrease;
}

void wrNodeDetach(stNode* node) {
  while (!node->edges.isEmpty()) {
    stEdge* e = node->edges[0];
    // Taking the edge out first guarantees that the loop ends, even for an edge whose two ends are
    // this node.
    node->edges.removeAt(0);
    if (stNode* other = e->otherEnd(node); other && other != node)
      other->removeEdge(e);
    e->dead = true;
  }
  node->setDead();
}

void wrNodeSet(stNode* node, const OdGePoint2d& uv, OdInt32 vertexIndex) {
  node->uv = uv;
  node->vertexIndex = vertexIndex;
}

// Pools

stNode* wrNodePool::take(const OdGePoint2d& uv, OdInt32 vertexIndex) {
  stNode* n = take();
  n->uv = uv;
  n->vertexIndex = vertexIndex;
  return n;
}

stEdge* wrEdgePool::take(stNode* first, stNode* second, OdInt32 tag) {
  stEdge* e = newEdge(first, second, tag);
  first->insertEdgeByAngle(e);
  second->insertEdgeByAngle(e);
  return e;
}

stEdge* wrEdgePool::newEdge(stNode* first, stNode* second, OdInt32 tag) {
  // Checked before an object is taken, so a refused call uses up nothing from the pool.
  if (!first || !second)
    throw OdError(eNullObjectPointer);
  stEdge* e = take();
  e->set(first, second, tag);
  return e;
}
