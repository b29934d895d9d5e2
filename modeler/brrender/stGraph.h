#pragma once
// The planar straight-line graph a face is meshed on in its parameter plane: nodes (u, v) that
// carry the index of their 3D vertex, and edges joining two nodes. Every node keeps its edges
// ordered by direction angle, and a separate list of seam links that join it with its twin node
// across a seam of a closed surface. Nodes and edges come from chunked pools that hand out
// objects, never free one singly, and are rewound after every face.

#include "runtime/OdTypes.h"

#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeTol.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/containers/OdArray.h"
#include "runtime/containers/OdList.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <iterator>
#include <utility>

class stEdge;
class stNode;
class wrEdgePool;
class wrMeshVertices;
class wrSurface;

using stEdgeArray = OdArray<stEdge*, OdMemoryAllocator<stEdge*>>;

// The angle of an edge without ends.
inline constexpr double stNoAngle = 500.0;

// The direction angle of p − q in [0, 2π]; 0 for a zero vector. A vector with y between −1e-10
// and 0 counts as y = 0.
double wrDirectionAngle(const OdGePoint2d& p, const OdGePoint2d& q);

class stNode {
public:
  OdGePoint2d uv;
  // Index of the node's point in the mesh's vertex list; −1 until known.
  OdInt32 vertexIndex = -1;
  // Graph edges, ascending by angle from this node; equal angles keep their insertion order.
  stEdgeArray edges;
  // Seam links, in insertion order.
  stEdgeArray seamLinks;
  bool marked = false;
  bool dead = false;

  // The first edge (list order) that ends at n; null when none.
  stEdge* findEdgeTo(const stNode* n) const;
  bool hasEdgeTo(const stNode* n) const { return findEdgeTo(n) != nullptr; }
  bool hasSeamLinkTo(const stNode* n) const;
  // OdError_InvalidIndex when out of range.
  stEdge* edgeAt(OdUInt32 i) const;
  stEdge* seamLinkAt(OdUInt32 i) const;
  // The edge before e (the last one when e is first); null when e is not in the list.
  stEdge* edgeBefore(const stEdge* e) const;

  void insertEdgeByAngle(stEdge* e);
  // The present edge whose angle is within 1e-10 of e's (nothing inserted), else inserts e by
  // angle and answers null.
  stEdge* insertEdgeUnlessParallel(stEdge* e);
  bool removeEdge(const stEdge* e);
  bool removeEdgeTouching(const stNode* n);

  void addSeamLink(stEdge* e) { seamLinks.append(e); }
  void clearSeamLinks() { seamLinks.clear(); }
  // Moves other's seam links onto this node, skipping those to nodes this one already links.
  void takeSeamLinks(stNode* other);

  void setMarked(bool value) { marked = value; }
  bool isMarked() const { return marked; }
  void setDead() { dead = true; }

  // The node's 3D point; a node without vertex is evaluated on the surface and added to the list.
  OdGePoint3d vertexPoint(const wrSurface& surface, wrMeshVertices& vertices);
  // Equal uv points within the tolerance's point value, else equal 3D points.
  bool samePoint(stNode& other, const wrSurface& surface, wrMeshVertices& vertices,
                 const OdGeTol& tol);
  // False when the uv points coincide (1e-10) or their difference is a zero-length vector.
  static bool isDistinct(const stNode& a, const stNode& b);

  // The edge to n (e0) and its twin across the seam (e1) between the nodes linked to this node and
  // to n.
  bool findMirrorEdge(const stNode* n, stEdge*& e0, stEdge*& e1) const;
  // Along e to w: an edge e2 of this node to f and an edge t of w to p whose p is seam-linked to f.
  bool hasLinkedNeighbours(const stEdge* e, stEdge*& e2, stEdge*& t, stNode*& f, stNode*& p) const;
};

class stEdge {
public:
  stNode* a = nullptr;
  stNode* b = nullptr;
  // 0 not classified, 1 boundary, 2 smooth, 3 crease.
  OdInt32 tag = 0;
  OdInt32 face0 = -1;
  OdInt32 face1 = -1;
  // Direction angle of a − b; stNoAngle without ends.
  double angle = stNoAngle;
  bool traversedAB = false;
  bool traversedBA = false;
  bool dead = false;

  enum Tag : OdInt32 { kUnclassified = 0, kBoundary = 1, kSmooth = 2, kCrease = 3 };

  void set(stNode* first, stNode* second, OdInt32 edgeTag);
  // set, then inserted by angle into both ends.
  void connect(stNode* first, stNode* second, OdInt32 edgeTag);
  std::pair<stNode*, stNode*> ends() const { return {a, b}; }
  stNode* firstNode() const { return a; }
  bool hasEnd(const stNode* n) const { return n == a || n == b; }
  stNode* otherEnd(const stNode* n) const { return n == a ? b : a; }
  // The angle seen from n; stNoAngle for a node that is not an end.
  double angleFrom(const stNode* n) const;
  void setTraversed(const stNode* from, const stNode* to, bool value);
  bool isTraversedFrom(const stNode* n) const;

  // Re-points the end `from` to `to` and moves from's seam links onto `to`.
  void replaceNode(stNode* from, stNode* to);
  // Replaces (a, b) by (a, n) and (n, b), reusing edges n already has to a or b.
  void splitAt(stNode* n, wrEdgePool& pool);

  void addFace(OdInt32 i);
  void setFaces(OdInt32 i, OdInt32 j) {
    face0 = i;
    face1 = j;
  }
  std::pair<OdInt32, OdInt32> faces() const { return {face0, face1}; }
  // Boundary without two triangles, else smooth or crease from their normals.
  void classify(const OdArray<OdGeVector3d>& normals);
};

// Removes the node's edges from the graph (from both ends; the edges die), then the node dies.
void wrNodeDetach(stNode* node);
void wrNodeSet(stNode* node, const OdGePoint2d& uv, OdInt32 vertexIndex);

// Hands out objects from chunks that double in size; rewound per face, freed with the pool. The
// chunks together hold at most objectLimit objects: a face needing more fails with OdError
// eOutOfRange.
template <class T>
class wrPool {
public:
  using wrArray = OdArray<T>;
  static constexpr OdUInt32 kInitialChunkSize = 30;
  static constexpr OdUInt32 kObjectLimit = 1u << 23;

  wrPool() = default;
  wrPool(const wrPool&) = delete;
  wrPool& operator=(const wrPool&) = delete;

  T* take();
  // Starts handing out from the first chunk again; objects handed out again are reset first.
  void rewind();
  void clear();
  // Raises the size of the chunks still to be made; never lowers it.
  void reserveChunk(OdUInt32 size) {
    if (size > m_chunkSize)
      m_chunkSize = size;
  }
  OdUInt32 chunkSize() const { return m_chunkSize; }
  OdUInt32 chunkCount() const { return OdUInt32(m_chunks.size()); }
  // The objects all chunks hold.
  OdUInt32 capacity() const { return m_capacity; }
  OdUInt32 objectLimit() const { return m_objectLimit; }
  void setObjectLimit(OdUInt32 limit) { m_objectLimit = limit; }

private:
  void startChunk(wrArray& chunk) {
    m_cursor = chunk.begin();
    m_end = chunk.end();
  }
  void appendChunk();

  OdList<wrArray> m_chunks;
  typename OdList<wrArray>::iterator m_current{};
  T* m_cursor = nullptr;
  T* m_end = nullptr;
  const wrArray* m_last = nullptr;
  OdUInt32 m_chunkSize = kInitialChunkSize;
  OdUInt32 m_capacity = 0;
  OdUInt32 m_objectLimit = kObjectLimit;
};

class wrNodePool : public wrPool<stNode> {
public:
  using wrPool<stNode>::take;
  stNode* take(const OdGePoint2d& uv, OdInt32 vertexIndex);
};

class wrEdgePool : public wrPool<stEdge> {
public:
  using wrPool<stEdge>::take;
  // An edge connected from first to second.
  stEdge* take(stNode* first, stNode* second, OdInt32 tag);
  // An edge set to (first, second), entered in no list; OdError 20 on a null end.
  stEdge* newEdge(stNode* first, stNode* second, OdInt32 tag);
};

template <class T>
void wrPool<T>::appendChunk() {
  if (m_capacity >= m_objectLimit)
    throw OdError(eOutOfRange);
  const OdUInt32 size = std::min(m_chunkSize, m_objectLimit - m_capacity);
  // Made aside, so that a failed allocation leaves the pool as it was.
  OdList<wrArray> fresh;
  fresh.emplace_back(size, -100);
  fresh.back().resize(size);
  m_chunks.splice(m_chunks.end(), fresh);
  m_capacity += size;
  m_current = std::prev(m_chunks.end());
  m_last = &*m_current;
  startChunk(*m_current);
}

template <class T>
T* wrPool<T>::take() {
  if (m_chunks.empty()) {
    appendChunk();
  } else if (m_cursor == m_end) {
    auto next = std::next(m_current);
    if (next != m_chunks.end()) {
      m_current = next;
      startChunk(*m_current);
    } else {
      appendChunk();
      if (m_chunkSize <= 0x40000000u)
        m_chunkSize *= 2;
    }
  }
  T* object = m_cursor++;
  if (&*m_current != m_last)
    *object = T();
  return object;
}

template <class T>
void wrPool<T>::rewind() {
  if (m_chunks.empty())
    return;
  m_current = m_chunks.begin();
  startChunk(*m_current);
  m_last = nullptr;
}

template <class T>
void wrPool<T>::clear() {
  m_chunks.clear();
  m_capacity = 0;
  m_current = {};
  m_cursor = m_end = nullptr;
  m_last = nullptr;
}
