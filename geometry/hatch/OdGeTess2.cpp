/*
 * Runs the shared tessellation algorithm over contours and vertices drawn from a memory holder.
 * HolderOps sends each allocation and release to the holder stored in the contour, so new pieces
 * come from the same holder as the input. OptimizedHolder serves records from the newest block and
 * adds a block when that one is full.
 */
#include "geometry/hatch/OdGeTess2.h"

#include "geometry/internal/OdGeTessAlgorithm.h"

namespace {

using Contour2 = OdGeTess2::Contour;
using Vertex2 = OdGeTess2::Vertex;

struct HolderOps {
  static Contour2* next(Contour2* c) { return c->next; }
  static Contour2* newContourLike(Contour2* like) {
    return OdGeTess2::newContour(like->points, (like->flags & kOdGeTessPoints2d) != 0,
                                 like->holder);
  }
  static void insertAfter(Contour2* at, Contour2* c) {
    c->next = at->next;
    at->next = c;
  }
  static void removeAfter(Contour2* at) {
    Contour2* c = at->next;
    at->next = c->next;
    c->next = nullptr;
    // The ring goes back to the holder before its contour does; cutting it behind the last vertex
    // makes the walk end at null.
    if (Vertex2* v = c->head) {
      v->prev->next = nullptr;
      while (v) {
        // next is read first, because a holder may reuse or free the vertex once it is released.
        Vertex2* n = v->next;
        c->holder->releaseVertex(v);
        v = n;
      }
      c->head = nullptr;
    }
    c->holder->releaseContour(c);
  }
  static Vertex2* newVertex(Contour2* owner) {
    // A holder need not return a cleared vertex, so the fields are reset here.
    Vertex2* v = owner->holder->newVertex();
    *v = Vertex2{};
    return v;
  }
  static void releaseVertex(Contour2* owner, Vertex2* v) { owner->holder->releaseVertex(v); }
};

} // namespace

OdGeTess2::OptimizedHolder::OptimizedHolder(OdUInt32 vertexBlockSize, OdUInt32 contourBlockSize)
    : m_vertexBlockSize(vertexBlockSize ? vertexBlockSize : 1),
      m_contourBlockSize(contourBlockSize ? contourBlockSize : 1) {
  // The trailing parentheses zero the records. A block size of 0 was raised to 1, so there is a
  // slot to hand out.
  m_vertexBlocks.push_back(new Vertex[m_vertexBlockSize]());
  try {
    m_contourBlocks.push_back(new Contour[m_contourBlockSize]());
  } catch (...) {
    // A destructor does not run for an object whose constructor throws, so the vertex block is
    // freed here.
    delete[] m_vertexBlocks.back();
    throw;
  }
}

OdGeTess2::OptimizedHolder::~OptimizedHolder() {
  for (Vertex* block : m_vertexBlocks)
    delete[] block;
  for (Contour* block : m_contourBlocks)
    delete[] block;
}

OdGeTess2::Vertex* OdGeTess2::OptimizedHolder::newVertex() {
  if (m_vertexUsed == m_vertexBlockSize) {
    // Growing the list first means push_back cannot throw and lose the new block.
    m_vertexBlocks.reserve(m_vertexBlocks.size() + 1);
    m_vertexBlocks.push_back(new Vertex[m_vertexBlockSize]());
    m_vertexUsed = 0;
  }
  // With a block size of 3, the fourth call finds 3 used, adds a block and returns its slot 0.
  return &m_vertexBlocks.back()[m_vertexUsed++];
}

OdGeTess2::Contour* OdGeTess2::OptimizedHolder::newContour() {
  if (m_contourUsed == m_contourBlockSize) {
    m_contourBlocks.reserve(m_contourBlocks.size() + 1);
    m_contourBlocks.push_back(new Contour[m_contourBlockSize]());
    m_contourUsed = 0;
  }
  Contour* contour = &m_contourBlocks.back()[m_contourUsed++];
  contour->holder = this;
  return contour;
}

OdGeTess2::Contour* OdGeTess2::newContour(const void* points, bool is2d, MemoryHolder* holder) {
  Contour* contour = holder->newContour();
  // Sets each field again, so a holder may hand out used contours.
  contour->holder = holder;
  contour->head = nullptr;
  contour->next = nullptr;
  contour->points = points;
  contour->flags = is2d ? OdUInt32(kOdGeTessPoints2d) : 0u;
  contour->tolerance = 0.0;
  return contour;
}

OdGeTess2::Vertex* OdGeTess2::Contour::addVertex(OdInt32 pointIndex, OdInt32 edgeTag) {
  Vertex* v = holder->newVertex();
  *v = Vertex{this, nullptr, nullptr, pointIndex, edgeTag};
  if (!head) {
    head = v->next = v->prev = v;
  } else {
    v->next = head;
    v->prev = head->prev;
    head->prev->next = v;
    head->prev = v;
  }
  return v;
}

OdGeTess2::Contour* OdGeTess2::Contour::tessellate(OdUInt32 flags, double tolerance) {
  // The pieces belong to the holder and must not be used after it is destroyed.
  return OdGeTessAlgorithm<Contour, HolderOps>::run(this, flags, tolerance);
}
