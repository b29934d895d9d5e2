#pragma once
// Solid fill of a hatch region as a triangle shell: the shell mode of the hatch stroke
// computation cuts every strip between two sweep events into trapezoids, each one or two
// triangles. Edges on the boundary are visible (flag 1); cuts and diagonals are not (flag 0).

#include "geometry/hatch/OdGeHatchStrokes.h"
#include "geometry/values/OdGePoint3dArray.h"

#include <map>

using OdGeEdgeFlagArray = OdArray<OdUInt8, OdMemoryAllocator<OdUInt8>>;

class OdGeSolidFillShell : public OdGeHatchShellBuilder {
public:
  // Appends the strip's triangles. Vertices are (a, b, 0) in sweep and cross coordinates;
  // vertices on the border with the previous strip are shared.
  void addStrip(double stripStart, double stripEnd, const OdGeSweepEdge* edges,
                const OdGeHatchInterval* intervals, OdUInt32 numIntervals,
                const OdGeTol& tol) override;

  // Owned by the caller; appended to, never emptied.
  OdGePoint3dArray vertices;
  // "3, i, j, k" for every triangle.
  OdGeIntArray faceList;
  // One flag per face edge in face-list order (i->j, j->k, k->i).
  OdGeEdgeFlagArray edgeFlags;

private:
  // Cross coordinate -> vertex; keys within the point tolerance are one key.
  struct CrossOrder {
    double tol;
    bool operator()(double x, double y) const { return y - x > tol; }
  };
  using VertexMap = std::map<double, OdInt32, CrossOrder>;

  OdInt32 appendVertex(double a, double b);
  OdInt32 carriedOrNew(double a, double b);
  void appendTriangle(OdInt32 i, OdInt32 j, OdInt32 k, OdUInt8 f0, OdUInt8 f1, OdUInt8 f2);

  VertexMap m_carried{CrossOrder{0.0}};
};

// Turns visible the invisible cut edges of the shell that coincide end to end with a boundary
// segment parallel to the sweep lines (constant x), which the sweep leaves out.
void odgeFlagShellBoundaryEdges(const OdGeLineSeg2dArray& segments, OdGeSolidFillShell& shell,
                                const OdGeTol& tol);
