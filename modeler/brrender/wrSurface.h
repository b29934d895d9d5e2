#pragma once
// Surface wrappers of the brep renderer: one per face for one drawing pass, owning the face's
// surface and answering in its parameter space where its seams and collapsed sides are, how
// finely it is gridded, how a point maps back into parameters and how one isoline is drawn.
// Analytic kinds answer with closed formulas; NURBS and other surfaces keep the shared defaults.

#include "runtime/OdTypes.h"

#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeCurve2d.h"
#include "geometry/nurbs/OdGeKnotVector.h"
#include "geometry/nurbs/OdGeNurbSurface.h"
#include "geometry/surfaces/OdGeCone.h"
#include "geometry/surfaces/OdGeCylinder.h"
#include "geometry/surfaces/OdGeEllipCone.h"
#include "geometry/surfaces/OdGeEllipCylinder.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/surfaces/OdGeSphere.h"
#include "geometry/surfaces/OdGeTorus.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGeTol.h"
#include "runtime/containers/OdArray.h"

#include <limits>
#include <memory>

class OdGeCurve3d;
class OdGiCommonDraw;
class wrEdgeCache;
class wrFaceLoops;
class wrStrokeEnds;
class wrStrokeRows;
struct wrRenderParams;

inline constexpr double wrInfinity = std::numeric_limits<double>::infinity();
// The largest parameter change across a seam that is not a crossing: 3π/2.
inline constexpr double wrSeamJump = 4.71238898038469;

// The isoline counts a face is drawn with: the surface's own densities (surfaceIsolines) or the
// drawing context's single number in both.
struct wrIsolineOptions {
  OdInt32 uCount = 0;
  OdInt32 vCount = 0;
  bool surfaceIsolines = false;
};

// Grid lines u = uOrigin + k·uStep and v = vOrigin + k·vStep; a step of 0: no lines.
struct wrParamGrid {
  double uOrigin = 0.0;
  double vOrigin = 0.0;
  double uStep = 0.0;
  double vStep = 0.0;
};

// The parameter extents of a face's loops.
struct wrParamExtents {
  double uMin = 0.0;
  double vMin = 0.0;
  double uMax = 0.0;
  double vMax = 0.0;
};

class wrSurface {
public:
  // Side bits of isSideCollapsed.
  enum Side : OdUInt32 { kUHigh = 1, kVHigh = 2, kULow = 4, kVLow = 8 };

  wrSurface() = default;
  wrSurface(const wrSurface&) = delete;
  wrSurface& operator=(const wrSurface&) = delete;
  virtual ~wrSurface();

  // True when any requested side of the parameter rectangle collapses to one point.
  virtual bool isSideCollapsed(OdUInt32 bits) = 0;
  // The largest change of u (v) between neighbouring points that is no seam crossing.
  virtual double jumpU() const = 0;
  virtual double jumpV() const = 0;
  // The grid steps; reduced gives 0.9·s − 1e-9 for a step s ≠ 0.
  virtual double stepU(bool reduced, const wrIsolineOptions* options) = 0;
  virtual double stepV(bool reduced, const wrIsolineOptions* options) = 0;
  virtual bool hasNoIsolinesU(const wrIsolineOptions* options) const;
  virtual bool hasNoIsolinesV(const wrIsolineOptions* options) const;
  // Grid intervals across u (v) for isolines.
  virtual OdInt32 isolineCountU(const wrIsolineOptions* options) const = 0;
  virtual OdInt32 isolineCountV(const wrIsolineOptions* options) const = 0;
  // Appends to a parameter loop the run along a collapsed side at the point; nothing by default.
  virtual void appendPoleSegment(const OdGePoint3d& point, OdGePoint2dArray* loop,
                                 const wrIsolineOptions* options);
  // Draws v = const from uFrom to uTo, and u = const from vFrom to vTo.
  virtual void drawIsoV(double v, double uFrom, double uTo, OdGiCommonDraw* draw);
  virtual void drawIsoU(double u, double vFrom, double vTo, OdGiCommonDraw* draw);
  virtual const OdGeSurface& surface() const = 0;
  // paramOfTol with (1e-4, 1e-4).
  virtual void paramOf(OdGePoint2d& uv, const OdGePoint3d& point);
  virtual void paramOfTol(OdGePoint2d& uv, const OdGePoint3d& point, const OdGeTol& tol);
  // The parameters of an edge end: on the pcurve at t (moved into the envelope in closed
  // directions), else by inversion of the point. A failed inversion has u = −∞.
  virtual void vertexParam(OdGePoint2d& uv, const OdGeCurve2d* pcurve, double t,
                           const OdGePoint3d& point);
  // The grid whose steps are stepU/stepV, widened so that the extents hold a whole number of
  // steps; true (nothing written) without extents.
  virtual bool gridFromSteps(const wrParamExtents* extents, wrParamGrid& grid,
                             const wrIsolineOptions* options);
  // The grid whose line counts are the isoline counts; true when extents are needed and were
  // not given.
  virtual bool gridFromCounts(const wrParamExtents* extents, wrParamGrid& grid,
                              const wrIsolineOptions* options);
  // Cuts the face's loops by the grid lines: the strokes of the lines u = const into uRows, of
  // v = const into vRows, and the ends of both into `ends`. OdError_InvalidIndex when a direction
  // needs more than wrGridLineLimit lines.
  virtual void gridStrokes(wrFaceLoops& loops, wrStrokeRows& uRows, wrStrokeRows& vRows,
                           wrStrokeEnds& ends);

  // Isoline mode: the edge between the vertex points p0 and p1 as a parameter polyline appended
  // to `out` (may be null), through the parameter curve when given, else by the curve's kind;
  // the 3D samples are kept in the edge cache's current entry.
  void mapEdge(const OdGePoint3d& p0, const OdGePoint3d& p1, bool sameSense, bool loopSense,
               const OdGeCurve3d& curve, const OdGeCurve2d* pcurve, OdGePoint2dArray* out);
  void mapSampledCurve(double t0, double t1, const OdGePoint2d& start, const OdGePoint2d& end,
                       const OdGeCurve3d& curve, OdGePoint2dArray* out);
  void mapLineSegment(double t0, double t1, const OdGePoint2d& start, const OdGePoint2d& end,
                      const OdGeCurve3d& curve, OdGePoint2dArray* out);
  void mapEllipticalArc(double t0, double t1, const OdGePoint2d& start, const OdGePoint2d& end,
                        const OdGeCurve3d& curve, OdGePoint2dArray* out);
  // Splits by bisection the pairs of `out` that jump across a seam, inserting into the samples
  // alike, or stretches a pair along a seam or collapsed side to the whole interval. Only when
  // the three arrays run in step.
  void refineSeams(OdGePoint2dArray& out, OdArray<OdGePoint3d>& points, OdArray<double>& params,
                   const OdGeCurve3d& curve);

  bool isolineMode() const { return m_isolineMode; }
  // The choice of the generic point inversion on NURBS surfaces: the render record's flagParamB
  // in the shaded tessellation, the isoline renderer's flag in isoline mode.
  bool genericInversion() const;

  double m_approxTol = 0.0;
  // The record of the shaded tessellation (isoline mode clear) and the edge cache of the isoline
  // renderer (isoline mode set); not owned.
  const wrRenderParams* m_pRenderParams = nullptr;
  wrEdgeCache* m_pEdgeCache = nullptr;
  bool m_isolineInversion = false;
  bool m_reversed = false;
  bool m_isolineMode = false;

protected:
  // The arc through three parameter points on the surface, or their polyline when they lie on a
  // line; `arc` is the scratch arc.
  void drawArcThrough(const OdGePoint2d& a, const OdGePoint2d& b, const OdGePoint2d& c,
                      OdGeCircArc3d& arc, OdGiCommonDraw* draw) const;
  // The three-point circle through the points unless they coincide.
  void drawCircleThrough(const OdGePoint2d& a, const OdGePoint2d& b, const OdGePoint2d& c,
                         OdGiCommonDraw* draw) const;
  void drawLine(const OdGePoint2d& a, const OdGePoint2d& b, OdGiCommonDraw* draw) const;
};

class wrSurfaceImpl : public wrSurface {
public:
  double stepU(bool reduced, const wrIsolineOptions* options) override;
  double stepV(bool reduced, const wrIsolineOptions* options) override;
  // The tessellation steps from the render record.
  virtual void computeSteps(double& uStep, double& vStep) = 0;
  // The isoline-mode steps.
  void stepsFromCounts(double& uStep, double& vStep, const wrIsolineOptions* options) const;

  // The render record's cell limits: L (diagonal) and the angle A in radians; +∞ for no limit.
  void limits(double& diagonal, double& angle) const;

protected:
  double m_uStep = -1.0;
  double m_vStep = -1.0;

private:
  void fillSteps(const wrIsolineOptions* options);
};

// The wrapper of one surface kind, owning the surface.
template <class T>
class wrGeSurfaceImpl : public wrSurfaceImpl {
public:
  explicit wrGeSurfaceImpl(T* surface) : m_geSurface(surface) {}
  const OdGeSurface& surface() const override { return *m_geSurface; }
  const T& geSurface() const { return *m_geSurface; }

protected:
  std::unique_ptr<T> m_geSurface;
};

class wrPlane : public wrGeSurfaceImpl<OdGePlane> {
public:
  using wrGeSurfaceImpl::wrGeSurfaceImpl;
  bool isSideCollapsed(OdUInt32) override { return false; }
  double jumpU() const override { return wrInfinity; }
  double jumpV() const override { return wrInfinity; }
  OdInt32 isolineCountU(const wrIsolineOptions* options) const override;
  OdInt32 isolineCountV(const wrIsolineOptions* options) const override;
  void drawIsoV(double v, double uFrom, double uTo, OdGiCommonDraw* draw) override;
  void drawIsoU(double u, double vFrom, double vTo, OdGiCommonDraw* draw) override;
  void computeSteps(double& uStep, double& vStep) override;

  bool m_loopsFlipped = false;
};

class wrSphere : public wrGeSurfaceImpl<OdGeSphere> {
public:
  using wrGeSurfaceImpl::wrGeSurfaceImpl;
  bool isSideCollapsed(OdUInt32 bits) override;
  double jumpU() const override { return wrInfinity; }
  double jumpV() const override;
  OdInt32 isolineCountU(const wrIsolineOptions* options) const override;
  OdInt32 isolineCountV(const wrIsolineOptions* options) const override;
  bool gridFromCounts(const wrParamExtents* extents, wrParamGrid& grid,
                      const wrIsolineOptions* options) override;
  void drawIsoV(double v, double uFrom, double uTo, OdGiCommonDraw* draw) override;
  void drawIsoU(double u, double vFrom, double vTo, OdGiCommonDraw* draw) override;
  void computeSteps(double& uStep, double& vStep) override;

private:
  OdInt32 m_collapsedSides = -1;
  OdGeCircArc3d m_arc;
};

// Shared by the cylinder and cone kinds: counts, grids and u isolines of a surface of revolution
// whose u is the height and v the angle.
template <class T>
class wrRevolvedSurface : public wrGeSurfaceImpl<T> {
public:
  using wrGeSurfaceImpl<T>::wrGeSurfaceImpl;
  double jumpU() const override { return wrInfinity; }
  double jumpV() const override;
  OdInt32 isolineCountU(const wrIsolineOptions* options) const override;
  OdInt32 isolineCountV(const wrIsolineOptions* options) const override;
  bool gridFromCounts(const wrParamExtents* extents, wrParamGrid& grid,
                      const wrIsolineOptions* options) override;
  void drawIsoV(double v, double uFrom, double uTo, OdGiCommonDraw* draw) override;
  // Along the axis the cells are L/√2 high: |L/ρ/c|/√2 in u for the circular kinds (c the cosine
  // of a cone's half angle, 1 for cylinders), whose u counts radii, |L|/√2 for the elliptical
  // kinds, whose u is a length; the angle step around.
  void computeSteps(double& uStep, double& vStep) override;

protected:
  // A whole circle about the axis when v runs from −π to π; else the arc through three points.
  void drawRingOrArc(double u, double vFrom, double vTo, OdGeCircArc3d& arc,
                     OdGiCommonDraw* draw) const;
};

// Shared by the cone kinds: the apex side and the pole segments.
template <class T>
class wrConicSurface : public wrRevolvedSurface<T> {
public:
  using wrRevolvedSurface<T>::wrRevolvedSurface;
  bool isSideCollapsed(OdUInt32 bits) override;
  void appendPoleSegment(const OdGePoint3d& point, OdGePoint2dArray* loop,
                         const wrIsolineOptions* options) override;

private:
  OdInt32 m_collapsedSides = -1;
};

class wrCylinder : public wrRevolvedSurface<OdGeCylinder> {
public:
  using wrRevolvedSurface::wrRevolvedSurface;
  bool isSideCollapsed(OdUInt32) override { return false; }
  void drawIsoU(double u, double vFrom, double vTo, OdGiCommonDraw* draw) override;

private:
  OdGeCircArc3d m_arc;
};

class wrEllipCylinder : public wrRevolvedSurface<OdGeEllipCylinder> {
public:
  using wrRevolvedSurface::wrRevolvedSurface;
  bool isSideCollapsed(OdUInt32) override { return false; }
};

class wrCone : public wrConicSurface<OdGeCone> {
public:
  using wrConicSurface::wrConicSurface;
  void drawIsoU(double u, double vFrom, double vTo, OdGiCommonDraw* draw) override;

private:
  OdGeCircArc3d m_arc;
};

class wrEllipCone : public wrConicSurface<OdGeEllipCone> {
public:
  using wrConicSurface::wrConicSurface;
};

class wrTorus : public wrGeSurfaceImpl<OdGeTorus> {
public:
  using wrGeSurfaceImpl::wrGeSurfaceImpl;
  bool isSideCollapsed(OdUInt32 bits) override;
  double jumpU() const override;
  double jumpV() const override;
  OdInt32 isolineCountU(const wrIsolineOptions* options) const override;
  OdInt32 isolineCountV(const wrIsolineOptions* options) const override;
  bool gridFromCounts(const wrParamExtents* extents, wrParamGrid& grid,
                      const wrIsolineOptions* options) override;
  void appendPoleSegment(const OdGePoint3d& point, OdGePoint2dArray* loop,
                         const wrIsolineOptions* options) override;
  void drawIsoV(double v, double uFrom, double uTo, OdGiCommonDraw* draw) override;
  void drawIsoU(double u, double vFrom, double vTo, OdGiCommonDraw* draw) override;
  void computeSteps(double& uStep, double& vStep) override;

private:
  OdInt32 m_collapsedSides = -1;
  OdGeCircArc3d m_arc;
};

// A NURBS surface: its grid follows its distinct knots, thinned where they crowd and cut by
// `shortParam` extra lines per span; its collapsed sides come from its pole properties, its seam
// jumps from the length of its closed directions, its isolines are sampled iso curves.
class wrNurbSurface : public wrGeSurfaceImpl<OdGeNurbSurface> {
public:
  explicit wrNurbSurface(OdGeNurbSurface* surface);
  bool isSideCollapsed(OdUInt32 bits) override;
  double jumpU() const override { return m_uJump; }
  double jumpV() const override { return m_vJump; }
  OdInt32 isolineCountU(const wrIsolineOptions* options) const override;
  OdInt32 isolineCountV(const wrIsolineOptions* options) const override;
  void appendPoleSegment(const OdGePoint3d& point, OdGePoint2dArray* loop,
                         const wrIsolineOptions* options) override;
  void drawIsoV(double v, double uFrom, double uTo, OdGiCommonDraw* draw) override;
  void drawIsoU(double u, double vFrom, double vTo, OdGiCommonDraw* draw) override;
  void paramOfTol(OdGePoint2d& uv, const OdGePoint3d& point, const OdGeTol& tol) override;
  void gridStrokes(wrFaceLoops& loops, wrStrokeRows& uRows, wrStrokeRows& vRows,
                   wrStrokeEnds& ends) override;
  // The thinned knot gaps divided by shortParam + 1.
  void computeSteps(double& uStep, double& vStep) override;

  // The average distinct-knot span in u (v): (last − first) / number of distinct knots.
  double knotSpan(bool inU);
  const OdGeNurbSurface& nurbs() const { return *m_geSurface; }

  static constexpr double kSpanUnset = -1.0;

private:
  OdInt16 extraLines() const;
  void drawIso(bool inU, double at, double from, double to, OdGiCommonDraw* draw);

  double m_uKnotSpan = kSpanUnset;
  double m_vKnotSpan = kSpanUnset;
  OdInt32 m_collapsedSides = -1;
  double m_uJump = wrInfinity;
  double m_vJump = wrInfinity;
};

// The distinct knots of the vector, ascending, without those closer than `threshold` to a
// neighbour; the smallest gap kept (+∞ for fewer than two knots).
double wrThinKnots(const OdGeKnotVector& knots, OdGeDoubleArray& out, double threshold);

// Any other surface kind: evaluated on its own surface, with its NURBS approximation kept as the
// inherited surface for knots, poles and seams.
class wrUnkSurface : public wrNurbSurface {
public:
  // Takes both.
  wrUnkSurface(OdGeSurface* ownSurface, OdGeNurbSurface* approximation);
  const OdGeSurface& surface() const override { return *m_ownSurface; }
  const OdGeNurbSurface& approximation() const { return *m_geSurface; }
  void drawIsoV(double v, double uFrom, double uTo, OdGiCommonDraw* draw) override {
    wrSurface::drawIsoV(v, uFrom, uTo, draw);
  }
  void drawIsoU(double u, double vFrom, double vTo, OdGiCommonDraw* draw) override {
    wrSurface::drawIsoU(u, vFrom, vTo, draw);
  }
  void paramOfTol(OdGePoint2d& uv, const OdGePoint3d& point, const OdGeTol& tol) override {
    wrSurface::paramOfTol(uv, point, tol);
  }
  void gridStrokes(wrFaceLoops& loops, wrStrokeRows& uRows, wrStrokeRows& vRows,
                   wrStrokeEnds& ends) override {
    wrSurface::gridStrokes(loops, uRows, vRows, ends);
  }

private:
  std::unique_ptr<OdGeSurface> m_ownSurface;
};

// The seam description of a wrapper's surface.
struct wrSeamInfo {
  bool closedU = false;
  bool closedV = false;
  double jumpV = wrInfinity;
  double jumpU = wrInfinity;
  double uLow = 0.0;
  double uHigh = 0.0;
  double vLow = 0.0;
  double vHigh = 0.0;
  double periodU = -1.0;
  double periodV = -1.0;
  bool collapsedULow = false;
  bool collapsedUHigh = false;
  bool collapsedVLow = false;
  bool collapsedVHigh = false;
  bool anyCollapsed = false;
  bool simpleSurface = false;

  void initFrom(wrSurface& wrapper);
  // On a seam line of a closed direction within tol.
  bool onUSeam(const OdGePoint2d& p, double tol) const;
  bool onVSeam(const OdGePoint2d& p, double tol) const;
  // On a u seam when closed in u (v is then not looked at), else on a v seam.
  bool onSeam(const OdGePoint2d& p, double tol) const;
  // 3 on a seam and a collapsed side (each side within 1e-10), 1 only on a seam, 2 only on a
  // collapsed side, 4 neither.
  int classify(const OdGePoint2d& p, double tol) const;
};

// The 3D vertex list of a mesh.
class wrMeshVertices : public OdArray<OdGePoint3d> {
public:
  // Appends the point; its index.
  OdInt32 add(const OdGePoint3d& point);
  // Appends the points and their new indices.
  void addPoints(const OdArray<OdGePoint3d>& points, OdArray<OdInt32>& indices);
};

// An elliptical arc, circular ones included.
bool wrIsEllipticalArc(const OdGeCurve3d& curve);

// Moves an elliptical arc's parameters by whole turns into its interval; other curves and
// values that are not finite are left.
void wrWrapArcParams(double& t0, double& t1, const OdGeCurve3d& curve);

// Whether the 3D curve is closed, and its period (may be null): 2π for elliptical arcs whatever
// their extent; a NURBS curve over its full range; others over their interval (tolerance 1e-4).
bool wrCurvePeriod(const OdGeCurve3d& curve, double* period);
