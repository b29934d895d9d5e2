#pragma once
// The prism of the prism intersector in the form its clipping routines use: a closed boundary in
// the xy plane (a polygon of three or more points, a rectangle given by two opposite corners, or
// none) between an optional lower and upper z plane. A plane that is switched off is stored as
// the largest finite double with its sign; "enabled" means strictly inside that range.
//
// OdGiClip::Environment cuts parameter intervals of lines by the z slab and the rectangle, finds
// the crossings of lines with the polygon (a ring kept clockwise), tests points, and clips
// polylines segment by segment, handing the inside pieces to an OdGiClip::Reactor. The
// PolylineClipReactor turns pieces into polylineProc calls on a destination.

#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGePoint3dArray.h"
#include "geometry/values/OdGeVector2d.h"
#include "geometry/values/OdGeVector3d.h"
#include "graphics/vectorise/OdGiTypes.h"
#include "runtime/containers/OdArray.h"

#include <limits>
#include <utility>
#include <vector>

class OdGiConveyorGeometry;

// A Liang-Barsky step with tolerance: keeps the part of the line a + t·d with its coordinate at
// or above c (side 0) or at or below c (side 1) by narrowing [t0, t1]; e is a distance. False
// when nothing is left.
bool odgiClipParamBySlab(double a, double d, double c, double& t0, double& t1, int side, double e);

// The crossing of the line P + t·D with the edge V + s·(W − V): false when they are parallel
// (|e × D| ≤ 1e-10), else t and s.
bool odgiIntersectLineWithEdge(const OdGePoint2d& linePoint, const OdGeVector2d& direction,
                               const OdGePoint2d& edgeStart, const OdGePoint2d& edgeEnd, double& t,
                               double& s);

namespace OdGiClip {

constexpr double kDisabledLower = -std::numeric_limits<double>::max();
constexpr double kDisabledUpper = std::numeric_limits<double>::max();

using Point2dArray = OdArray<OdGePoint2d, OdMemoryAllocator<OdGePoint2d>>;

// Receives the crossings of a line with the boundary: the parameter on the line, the place on the
// boundary (edge count plus the fraction along the edge) and the edge's start.
class Intersections {
public:
  virtual void add(double t, double position, const OdGePoint2d& vertex) = 0;

protected:
  ~Intersections() = default;
};

// Receives the inside pieces of a clipped polyline.
class Reactor {
public:
  // (x, y, 0) with index −1.
  virtual void addPoint2d(double x, double y);
  // A point of the current piece; `index` is the polyline segment it lies on.
  virtual void addPoint(const OdGePoint3d& point, OdInt32 index) = 0;
  // The current piece is complete.
  virtual void endPiece() = 0;
  // Nothing here; the clippers of this file never call it.
  virtual void notify(OdInt32 value);
  // A polyline of one point lies inside.
  virtual void addLonePoint(const OdGePoint3d& point, OdInt32 index) = 0;

protected:
  ~Reactor() = default;
};

class Environment : public Intersections {
public:
  Environment() = default;
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

  // Two points are opposite corners of a rectangle, three or more a polygon; the array is shared.
  // OdError 5 for one point, before anything changes.
  void set(const Point2dArray& boundary, double lower, double upper, double relativeTolerance);
  void setPoints(OdUInt32 count, const OdGePoint2d* points, double lower, double upper,
                 double relativeTolerance);

  const Point2dArray& boundary() const { return m_boundary; }
  bool hasBoundary() const { return !m_boundary.isEmpty(); }
  bool isRectangle() const { return m_boundary.length() == 2; }
  double lower() const { return m_lower; }
  double upper() const { return m_upper; }
  bool lowerEnabled() const { return m_lower > kDisabledLower; }
  bool upperEnabled() const { return m_upper < kDisabledUpper; }
  double width() const { return m_width; }
  double height() const { return m_height; }
  double relativeTolerance() const { return m_relativeTolerance; }
  double xyTolerance() const { return m_xyTolerance; }
  double zTolerance() const { return m_zTolerance; }
  // The boundary vertices, clockwise; a rectangle as its four corners.
  const Point2dArray& ring() const { return m_ring; }
  // The parameters collected by the last routine that collects, ascending.
  const OdArray<double>& crossings() const { return m_crossings; }
  OdArray<double>& crossings() { return m_crossings; }

  // Narrows [t0, t1] of the line point + t·direction to the z slab.
  bool clipZ(const OdGePoint3d& point, const OdGeVector3d& direction, double& t0, double& t1) const;
  // Strictly between the enabled planes.
  bool isZInside(double z) const;
  // Strictly inside the rectangle, inside the polygon, or true without a boundary.
  bool isXYInside(const OdGePoint3d& point) const;
  // An odd number of crossings on the ray from the point towards (−width, −height).
  bool isInsidePolygon(const OdGePoint3d& point);
  // Every crossing of the line point + t·direction (in xy) with the ring for lo ≤ t < hi.
  void findCrossings(const OdGePoint2d& point, const OdGeVector2d& direction, double lo, double hi,
                     Intersections& sink) const;
  // −1 rejected, −2 accepted without crossings (no boundary, or the rectangle), otherwise the
  // number of crossings collected with the polygon.
  int clipLine(const OdGePoint3d& point, const OdGeVector3d& direction, double& t0, double& t1);
  // 0 the polyline was cut, 1 it lies wholly inside, 2 wholly outside.
  int clipPolyline(OdInt32 numPoints, const OdGePoint3d* points, Reactor& reactor);

  // Inserts t at its ascending place among the crossings.
  void add(double t, double position, const OdGePoint2d& vertex) override;

private:
  // The crossings of the line through the point along the direction's xy (along (width, height)
  // when that is too short) below hi.
  void collectCrossings(const OdGePoint3d& point, const OdGeVector3d& direction, double hi);
  bool clipRectangle(const OdGePoint3d& point, const OdGeVector3d& direction, double& t0,
                     double& t1) const;
  // The parts of [t0, t1] of the segment inside the polygon: by crossing parity, and where the
  // segment runs along an edge of the ring (on the boundary counts as inside); sorted, merged.
  void insideIntervals(const OdGePoint3d& point, const OdGeVector3d& direction, double t0,
                       double t1, std::vector<std::pair<double, double>>& out);

  Point2dArray m_boundary;
  OdGePoint2d m_cornerA;
  OdGePoint2d m_cornerB;
  double m_lower = kDisabledLower;
  double m_upper = kDisabledUpper;
  double m_xmin = 0.0;
  double m_ymin = 0.0;
  double m_xmax = 0.0;
  double m_ymax = 0.0;
  double m_width = 1.0;
  double m_height = 1.0;
  double m_relativeTolerance = 1e-10;
  double m_xyTolerance = 1e-10;
  double m_zTolerance = 0.0;
  Point2dArray m_ring;
  OdArray<double> m_crossings;
};

// Sends every piece to the destination's polylineProc with the normal, the extrusion and the base
// marker plus the index of the piece's first segment (when the base marker is not negative).
class PolylineClipReactor : public Reactor {
public:
  PolylineClipReactor(OdGiConveyorGeometry& destination, OdGePoint3dArray& points,
                      const OdGeVector3d* normal, const OdGeVector3d* extrusion,
                      OdGsMarker baseMarker)
      : m_destination(destination), m_points(points), m_pNormal(normal), m_pExtrusion(extrusion),
        m_baseMarker(baseMarker) {}

  void addPoint(const OdGePoint3d& point, OdInt32 index) override;
  void endPiece() override;
  void addLonePoint(const OdGePoint3d& point, OdInt32 index) override;

protected:
  void append(const OdGePoint3d& point, OdInt32 index);

private:
  OdGiConveyorGeometry& m_destination;
  OdGePoint3dArray& m_points;
  const OdGeVector3d* m_pNormal;
  const OdGeVector3d* m_pExtrusion;
  OdInt32 m_firstIndex = -1;
  OdGsMarker m_baseMarker;
};

// The same with every point moved to one z.
class PolylineClipReactorMoveZ : public PolylineClipReactor {
public:
  PolylineClipReactorMoveZ(OdGiConveyorGeometry& destination, OdGePoint3dArray& points,
                           const OdGeVector3d* normal, const OdGeVector3d* extrusion,
                           OdGsMarker baseMarker, double z)
      : PolylineClipReactor(destination, points, normal, extrusion, baseMarker), m_z(z) {}

  void addPoint(const OdGePoint3d& point, OdInt32 index) override;

private:
  double m_z;
};

} // namespace OdGiClip
