/*
 * Answers the OdGiPolyline queries from plain public fields that a test fills directly or through
 * addVertex. A reader asks segType what kind of segment starts at an index, then fetches it with
 * getLineSegAt or getArcSegAt, which share check for the index and endOf for the far vertex. The
 * 2D forms stay in the polyline's own plane, while the 3D forms carry the same data into world
 * space through toWorld.
 */
#pragma once
// A lightweight polyline for tests: 2D vertices with a bulge and a pair of widths each, a
// constant width, elevation, thickness and normal, read through the OdGiPolyline view the
// geometry's pline primitive draws. Segment i runs from vertex i to vertex i + 1 (to vertex 0 for
// the last segment of a closed polyline).

#include "geometry/curves/OdGeCircArc2d.h"
#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeLineSeg2d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "graphics/vectorise/OdGiPolyline.h"
#include "runtime/objects/OdError.h"

#include <cmath>
#include <vector>

class OdTestPolyline : public OdGiPolyline {
public:
  struct Vertex {
    OdGePoint2d point;
    // Belongs to the segment that leaves this vertex: 0 is straight, and the sign gives the
    // direction in which an arc turns.
    double bulge = 0.0;
    double startWidth = 0.0;
    double endWidth = 0.0;
  };

  std::vector<Vertex> m_vertices;
  bool m_closed = false;
  OdGeVector3d m_normal = OdGeVector3d::kZAxis;
  double m_thickness = 0.0;
  double m_constantWidth = 0.0;
  double m_elevation = 0.0;
  // The linetype-generation flag: the pattern runs over the whole polyline.
  bool m_plinegen = false;

  void addVertex(double x, double y, double bulge = 0.0, double startWidth = 0.0,
                 double endWidth = 0.0) {
    m_vertices.push_back(Vertex{OdGePoint2d(x, y), bulge, startWidth, endWidth});
  }

  OdUInt32 numVerts() const override { return OdUInt32(m_vertices.size()); }
  bool isClosed() const override { return m_closed; }
  OdGeVector3d normal() const override { return m_normal; }
  double thickness() const override { return m_thickness; }
  double getConstantWidth() const override { return m_constantWidth; }
  // Looks at the widths of the vertices only, so a polyline with nothing but a constant width
  // answers false here.
  bool hasWidth() const override {
    for (const Vertex& vertex : m_vertices)
      if (vertex.startWidth != 0.0 || vertex.endWidth != 0.0)
        return true;
    return false;
  }
  bool hasPlinegen() const override { return m_plinegen; }
  double elevation() const override { return m_elevation; }
  SegType segType(OdUInt32 index) const override {
    if (index >= m_vertices.size())
      return kEmpty;
    // The last vertex of an open polyline starts no segment, nor does a lone vertex even when
    // closed. With three vertices, index 2 is kPoint when open, but is paired with vertex 0 when
    // closed.
    if (index + 1 == m_vertices.size() && (!m_closed || m_vertices.size() == 1))
      return kPoint;
    const Vertex& start = m_vertices[index];
    // Tested before the bulge, so equal ends give kCoincident whatever the bulge is.
    if (start.point.isEqualTo(m_vertices[endOf(index)].point))
      return kCoincident;
    return std::fabs(start.bulge) > 1e-10 ? kArc : kLine;
  }
  void getLineSegAt(OdUInt32 index, OdGeLineSeg2d& segment) const override {
    check(index);
    segment.set(m_vertices[index].point, m_vertices[endOf(index)].point);
  }
  void getLineSegAt(OdUInt32 index, OdGeLineSeg3d& segment) const override {
    check(index);
    segment.set(toWorld(m_vertices[index].point), toWorld(m_vertices[endOf(index)].point));
  }
  void getArcSegAt(OdUInt32 index, OdGeCircArc2d& arc) const override {
    check(index);
    arc = OdGeCircArc2d(m_vertices[index].point, m_vertices[endOf(index)].point,
                        m_vertices[index].bulge, false);
  }
  // Solves the arc in the plane first and then lifts it: the centre takes the elevation through
  // toWorld, while the reference vector is a direction and starts with z = 0.
  void getArcSegAt(OdUInt32 index, OdGeCircArc3d& arc) const override {
    OdGeCircArc2d planar;
    getArcSegAt(index, planar);
    const OdGeMatrix3d plane = OdGeMatrix3d::planeToWorld(m_normal);
    OdGeVector3d reference(planar.refVec().x, planar.refVec().y, 0.0);
    reference.transformBy(plane);
    const OdGeVector3d unitNormal = m_normal / m_normal.length();
    // A clockwise arc is expressed by turning the normal over; the reference vector and the angles
    // pass unchanged.
    arc.set(toWorld(planar.center()), planar.isClockwise() ? -unitNormal : unitNormal, reference,
            planar.radius(), planar.startAng(), planar.endAng());
  }
  void getPointAt(OdUInt32 index, OdGePoint2d& point) const override {
    check(index);
    point = m_vertices[index].point;
  }
  double getBulgeAt(OdUInt32 index) const override {
    check(index);
    return m_vertices[index].bulge;
  }
  void getWidthsAt(OdUInt32 index, double& startWidth, double& endWidth) const override {
    check(index);
    startWidth = m_vertices[index].startWidth;
    endWidth = m_vertices[index].endWidth;
  }
  OdRxObjectPtr polyline() const override { return OdRxObjectPtr(); }

  // The elevation is the z of the plane's own system, so it is measured along the normal.
  OdGePoint3d toWorld(const OdGePoint2d& point) const {
    return OdGeMatrix3d::planeToWorld(m_normal) * OdGePoint3d(point.x, point.y, m_elevation);
  }

private:
  // Wraps to 0 after the last vertex without looking at m_closed; segType is what tells whether
  // that segment exists.
  OdUInt32 endOf(OdUInt32 index) const { return index + 1 < m_vertices.size() ? index + 1 : 0; }
  void check(OdUInt32 index) const {
    if (index >= m_vertices.size())
      throw OdError(eInvalidIndex);
  }
};
