#pragma once
// Splits the loops of a face on a surface closed in u or v where they jump across a seam, so that
// they can be reassembled into loops lying inside the parameter rectangle: each cut becomes a
// crossing on the side of the rectangle where it lies, with twin nodes on both seam lines.

#include "runtime/OdTypes.h"

#include "modeler/brrender/wrLoop.h"
#include "modeler/brrender/wrSurface.h"

#include "runtime/containers/OdArray.h"

class stNode;
class wrEdgePool;
class wrNodePool;

struct wrSeamCrossing {
  // v on the u sides, u on the v sides.
  double key = 0.0;
  OdInt32 direction = 1;
  // −1 for a corner.
  OdInt32 loop = -1;
  // The node's index in its loop; complemented when the piece is walked backwards; −1 for a corner.
  OdInt32 node = -1;
  OdInt32 id = -1;
  bool visited = false;
  stNode* nodePtr = nullptr;

  bool isCorner() const { return loop == -1; }
};

// By key; keys within 1e-10 are equal, and then +1 comes before −1. Not a strict weak order:
// use it with std::stable_sort only.
bool wrSeamCrossingLess(const wrSeamCrossing& a, const wrSeamCrossing& b);

class wrSeamSide {
public:
  bool active = false;
  double value = 0.0;
  OdInt32 count = 0;
  OdInt32 idBase = 0;
  OdInt32 mark = 0;
  OdArray<wrSeamCrossing> crossings;

  // Appends a crossing with id idBase + count; its id.
  OdInt32 addCrossing(double key, OdInt32 direction, OdInt32 loop, OdInt32 node, stNode* nodePtr);
  // Marks the crossing with that id visited; its neighbour of the opposite direction (the next one
  // for +1, the previous one for −1), else null.
  wrSeamCrossing* partnerOf(OdInt32 id);
  // The first crossing of a loop not yet visited.
  wrSeamCrossing* firstOpen();
  wrSeamCrossing* first() { return crossings.isEmpty() ? nullptr : &crossings[0]; }
  wrSeamCrossing* last() { return crossings.isEmpty() ? nullptr : &crossings.last(); }
  // Sorted first; false for an empty side.
  bool startsEntering();
  bool endsLeaving();
  void flipFrom(OdUInt32 i);
  // Sorts, then makes crossings at equal keys alternate in direction pairwise.
  void sortAndPair();

  bool isEmpty() const { return crossings.isEmpty(); }
  bool isActive() const { return active; }
  void activate(double at) {
    active = true;
    value = at;
  }
  void markCount() { mark = count; }
};

class wrSeamSplitter {
public:
  // Side indices: v = vHigh, u = uHigh, v = vLow, u = uLow.
  enum SideIndex { kVHighSide = 0, kUHighSide = 1, kVLowSide = 2, kULowSide = 3 };

  // The edge pool may be null: then no graph edges or seam links are made.
  wrSeamSplitter(wrSurface& surface, wrMeshVertices& vertices, wrEdgePool* edgePool,
                 wrNodePool& nodePool);

  // Cuts every loop where it jumps across a seam and records the crossings.
  void findCrossings(OdArray<wrLoop>& loops);
  // Reverses every crossing's direction.
  void flipSides();
  void normaliseSides();
  // Adds the rectangle corners the face reaches; whether the sides' crossing patterns agree.
  bool addCorners(OdArray<wrLoop>& loops);
  bool sidesAgree(bool wrapU, bool wrapV);
  // Walks loop pieces and rectangle sides into new closed loops, then removes the cut loops; false
  // when a walk breaks off or does not close.
  bool assembleLoops(OdArray<wrLoop>& loops, bool link);

  // OdError_InvalidIndex past 3.
  wrSeamSide& side(OdUInt32 i);
  const wrSeamInfo& seam() const { return m_seam; }

private:
  void initSides();
  void findLoopCrossings(OdInt32 index, wrLoop& loop);
  // Appends node to out, skipping a repeat; with link joins it to the last node or merges it into
  // that node when both lie at one point.
  void appendNode(wrLoop& out, stNode* node, bool link);
  void unlink(stNode* a, stNode* b);
  void mergeInto(stNode* from, stNode* to);
  void seamLink(stNode* a, stNode* b);
  // The id of the crossing that ends the piece; −1 when none does.
  OdInt32 traceLoopPiece(const wrSeamCrossing& c, wrLoop& out, bool link, OdArray<wrLoop>& loops);
  const wrSeamCrossing* walkSide(OdInt32 id, wrLoop& out, bool link, OdUInt32 limit);

  wrSurface& m_surface;
  wrMeshVertices& m_vertices;
  wrEdgePool* m_edgePool;
  wrNodePool& m_nodePool;
  wrSeamInfo m_seam;
  wrSeamSide m_sides[4];
  OdArray<OdArray<OdInt32>> m_markers;
  stNode* m_corners[4] = {};
};

// The triangle's area exceeds the square of the point tolerance in absolute value.
bool wrTriangleIsProper(const OdGePoint2d& a, const OdGePoint2d& b, const OdGePoint2d& c,
                        const OdGeTol& tol);
