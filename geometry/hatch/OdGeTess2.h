#pragma once
// Cuts a planar region (an outer boundary and holes) into convex pieces whose corners are the
// boundary's own vertices. Contours and vertices come from a memory holder that frees them all
// at once.

#include "runtime/OdTypes.h"

#include <vector>

// One corner of a contour ring. The edge tag belongs to the edge from this vertex to next.
template <class TContour>
struct OdGeTessVertex {
  TContour* contour;
  OdGeTessVertex* next;
  OdGeTessVertex* prev;
  OdInt32 pointIndex;
  OdInt32 edgeTag;
};

// Contour flag bits and tessellation flags shared by both front ends.
enum OdGeTessContourFlags : OdUInt32 {
  kOdGeTessPoints2d = 1,  // the point array holds OdGePoint2d, else OdGePoint3d (z ignored)
  kOdGeTessClockwise = 2, // set by the orientation step
  kOdGeTessPending = 4,   // split candidates that found no diagonal
};
enum OdGeTessFlags : OdUInt32 {
  kOdGeTessCopyInput = 1,   // work on a copy; the input chain stays as it is
  kOdGeTessNoHoleMerge = 4, // the caller passes one clockwise contour without duplicate points
};

class OdGeTess2 {
public:
  struct Contour;
  using Vertex = OdGeTessVertex<Contour>;

  class MemoryHolder {
  public:
    virtual Vertex* newVertex() = 0;
    virtual void releaseVertex(Vertex* vertex) = 0;
    // A cleared contour whose holder is this holder.
    virtual Contour* newContour() = 0;
    virtual void releaseContour(Contour* contour) = 0;
    virtual ~MemoryHolder() = default;
  };

  // Hands out records from blocks and frees every block when destroyed; releasing a single
  // record does nothing. Callers size the blocks at 3 vertices and 2 contours per point.
  class OptimizedHolder : public MemoryHolder {
  public:
    OptimizedHolder(OdUInt32 vertexBlockSize, OdUInt32 contourBlockSize);
    ~OptimizedHolder() override;
    OptimizedHolder(const OptimizedHolder&) = delete;
    OptimizedHolder& operator=(const OptimizedHolder&) = delete;

    Vertex* newVertex() override;
    void releaseVertex(Vertex*) override {}
    Contour* newContour() override;
    void releaseContour(Contour*) override {}

  private:
    OdUInt32 m_vertexBlockSize;
    OdUInt32 m_contourBlockSize;
    OdUInt32 m_vertexUsed = 0;
    OdUInt32 m_contourUsed = 0;
    std::vector<Vertex*> m_vertexBlocks;   // newest last
    std::vector<Contour*> m_contourBlocks; // newest last
  };

  struct Contour {
    MemoryHolder* holder;
    Vertex* head;
    Contour* next;
    const void* points;
    OdUInt32 flags;
    double tolerance;

    // Appends a vertex at the end of the ring (before head) and returns it.
    Vertex* addVertex(OdInt32 pointIndex, OdInt32 edgeTag = 0);
    // Tessellates the chain starting here (this is the outer boundary, the following contours
    // the holes) and returns the first convex piece. tolerance is relative to the size of the
    // outer boundary; not above 0 means 1e-9.
    Contour* tessellate(OdUInt32 flags = 0, double tolerance = -1.0);
  };

  // A contour from the holder over the caller's points (OdGePoint2d when is2d, else OdGePoint3d).
  static Contour* newContour(const void* points, bool is2d, MemoryHolder* holder);
};
