#pragma once
// The samples of shared NURBS edges kept while the faces around them are drawn, so that every
// face uses the same points along such an edge; and the checks and parameter routines that
// decide whether an edge's parameter curve on a face can be trusted.

#include "modeler/br/OdBrEdge.h"
#include "runtime/containers/OdArray.h"

#include "geometry/values/OdGePoint3d.h"

class OdBrBrep;
class OdBrFace;
class OdBrLoopEdgeTraverser;
class OdGeCurve2d;
class OdGeCurve3d;
class OdGeNurbCurve2d;
class OdGePoint2d;
class OdGeSurface;
class OdGeTol;

struct wrEdgeCacheEntry {
  OdBrEdge edge;
  OdArray<OdGePoint3d> points;
  OdArray<double> params;
  OdInt32 usesLeft = 0; // faces still to ask for the edge
};

class wrEdgeCache {
public:
  explicit wrEdgeCache(const OdBrBrep& brep);

  // Selects the entry the edge sampler fills or reads: a kept entry for a NURBS edge of more
  // than one loop (found again for the later faces), else the working entry 0, emptied.
  void addEdge(const OdBrEdge& edge, bool nurbs);

  OdInt32 current() const { return m_current; }
  wrEdgeCacheEntry& currentEntry() { return m_entries[OdUInt32(m_current)]; }
  // The current entry's samples and parameters; OdError_InvalidIndex when current is beyond the
  // entries.
  OdArray<OdGePoint3d>& currentPoints();
  OdArray<double>& currentParams();
  const OdArray<wrEdgeCacheEntry>& entries() const { return m_entries; }

private:
  OdArray<wrEdgeCacheEntry> m_entries;
  OdInt32 m_current = 0;
};

// The loops using the edge; 0 when it lies in none.
OdInt32 wrCountEdgeLoops(const OdBrEdge& edge);
// The points of the edge's two vertices; false when either cannot be read.
bool wrEdgeEndPoints(const OdBrEdge& edge, OdGePoint3d& start, OdGePoint3d& end);
const OdGePoint3d& wrEvalSurfacePoint(OdGePoint3d& point, const OdGeSurface& surface,
                                      const OdGePoint2d& uv);
// In each direction: closed, or within the envelope widened by 1e-8.
bool wrSurfaceContains(const OdGeSurface& surface, const OdGePoint2d& uv);
// Closed in both directions with the point at a corner of the envelope.
bool wrIsSeamCorner(const OdGeSurface& surface, const OdGePoint2d& uv, double tol);
// Moves the pair by whole periods into the curve's interval (1e-7 slack); nothing for a period
// that is not finite and above 1e-10, or values that are not finite.
void wrShiftIntoRange(const OdGeCurve2d& curve, double period, double& t0, double& t1);
void wrShiftIntoRange(const OdGeCurve3d& curve, double period, double& t0, double& t1);
// The shift applied to t0 (old minus new).
double wrShiftAmount(const OdGeCurve2d& curve, double period, double& t0, double& t1);
double wrShiftAmount(const OdGeCurve3d& curve, double period, double& t0, double& t1);
// Whether the pcurve follows the edge on the surface; the pcurve is reversed (and stays so)
// when only its reversal matches.
bool wrParamCurveMatches(const OdBrEdge& edge, const OdGeCurve3d* curve, OdGeCurve2d& pcurve,
                         const OdGeSurface& surface);
// The traverser's pcurve for the edge, checked: status 0 and true when it matches, 3013 and
// false when it does not; false with the status untouched without a pcurve.
bool wrCheckEdgeParamCurve(const OdBrLoopEdgeTraverser& loopEdges, const OdBrEdge& edge,
                           const OdGeCurve3d* curve, const OdGeSurface& surface,
                           OdGeNurbCurve2d& pcurve, OdResult& status);
// Every edge of every loop of the face has a matching pcurve.
bool wrFaceParamCurvesMatch(const OdBrFace& face, const OdGeSurface& surface,
                            OdGeNurbCurve2d& pcurve);
// The curve parameters of the edge's ends, brought into one period; always true.
bool wrEdgeParamRange(const OdBrEdge& edge, const OdGeCurve3d& curve, double& t0, double& t1);
bool wrSamePoint2d(const OdGePoint2d& a, const OdGePoint2d& b, const OdGeTol& tol);
