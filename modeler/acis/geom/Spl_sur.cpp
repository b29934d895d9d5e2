#include "modeler/acis/geom/Spl_sur.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/geom/ABc_NURBSCurve.h"
#include "modeler/acis/geom/ABc_NURBSSurface.h"

#include "geometry/surfaces/OdGePlane.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ACIS {

namespace {

// The plane through the corner V of A, V, C that holds the corner's bisector and stands
// perpendicular to the corner's plane; through V normal to V→A when the three are collinear with
// V between. False at a zero edge or a corner folded back on itself.
bool bisectingPlane(const OdGePoint3d& a, const OdGePoint3d& v, const OdGePoint3d& c,
                    OdGePlane& plane) {
  OdGeVector3d d1 = a - v;
  OdGeVector3d d2 = c - v;
  if (d1.isZeroLength() || d2.isZeroLength())
    return false;
  d1.normalize();
  d2.normalize();
  OdGeVector3d r = d1 + d2;
  if (r.isZeroLength()) {
    plane = OdGePlane(v, d1);
    return true;
  }
  r.normalize();
  OdGeVector3d n = d2.crossProduct(d1);
  if (n.isZeroLength())
    return false;
  n.normalize();
  plane = OdGePlane(v, n, r);
  return true;
}

OdGePoint3d cartesianOf(const AUXpPoint& point) {
  OdGePoint3d result;
  point.toPoint(result);
  return result;
}

// Fills the inner rows of each Bezier piece of the decomposed path from the sections at its ends.
class SectionBlender {
public:
  SectionBlender(const ABc_NURBSCurve& path, std::vector<AUXpPoint>& net, OdInt32 sectionCount)
      : m_path(path), m_net(net), m_sectionCount(sectionCount), m_order(path.order()),
        m_startRows(static_cast<std::size_t>(m_order)),
        m_endRows(static_cast<std::size_t>(m_order)) {}

  bool run() {
    const OdInt32 k = m_order;
    if (k <= 2)
      return true;
    const OdInt32 count = m_path.numControlPoints();
    for (OdInt32 s = 0; s + k - 1 < count; s += k - 1)
      if (!blendPiece(s))
        return false;
    return true;
  }

private:
  OdGePoint3d pathPoint(OdInt32 index) const { return cartesianOf(m_path.controlPoints()[index]); }
  AUXpPoint& netAt(OdInt32 row, OdInt32 j) {
    return m_net[static_cast<std::size_t>(row) * static_cast<std::size_t>(m_sectionCount) +
                 static_cast<std::size_t>(j)];
  }
  void takeRow(OdInt32 row, std::vector<OdGePoint3d>& points, std::vector<double>& weights) {
    points.resize(static_cast<std::size_t>(m_sectionCount));
    weights.resize(static_cast<std::size_t>(m_sectionCount));
    for (OdInt32 j = 0; j < m_sectionCount; ++j) {
      points[static_cast<std::size_t>(j)] = cartesianOf(netAt(row, j));
      weights[static_cast<std::size_t>(j)] = netAt(row, j).weight;
    }
  }
  // The points moved along predecessor → vertex onto the vertex's bisecting plane.
  bool project(const OdGePoint3d& predecessor, const OdGePoint3d& vertex,
               const OdGePoint3d& successor, const std::vector<OdGePoint3d>& from,
               std::vector<OdGePoint3d>& to) const {
    OdGePlane plane;
    if (!bisectingPlane(predecessor, vertex, successor, plane))
      return false;
    OdGeVector3d edge = vertex - predecessor;
    if (edge.isZeroLength())
      return false;
    edge.normalize();
    to.resize(from.size());
    for (std::size_t j = 0; j < from.size(); ++j)
      if (!plane.intersectWith(from[j], edge, to[j]))
        return false;
    return true;
  }

  bool blendPiece(OdInt32 s) {
    const OdInt32 k = m_order;
    takeRow(s, m_startRows[0], m_startWeights);
    takeRow(s + k - 1, m_endRows[static_cast<std::size_t>(k - 1)], m_endWeights);
    for (OdInt32 i = 0; i <= k - 3; ++i) {
      if (!project(pathPoint(s + i), pathPoint(s + i + 1), pathPoint(s + i + 2),
                   m_startRows[static_cast<std::size_t>(i)],
                   m_startRows[static_cast<std::size_t>(i + 1)]))
        return false;
      if (!project(pathPoint(s + k - 1 - i), pathPoint(s + k - 2 - i), pathPoint(s + k - 3 - i),
                   m_endRows[static_cast<std::size_t>(k - 1 - i)],
                   m_endRows[static_cast<std::size_t>(k - 2 - i)]))
        return false;
    }
    double weightFactor = 1.0;
    if (k == 3) {
      OdGeVector3d atStart[2];
      OdGeVector3d atEnd[2];
      const ABc_KnotVector& knots = *m_path.knotVector();
      if (m_path.derivatives(knots.knotAt(s + k - 1), 1, atStart) &&
          m_path.derivatives(knots.knotAt(s + k), 1, atEnd) && !atStart[1].isZeroLength() &&
          !atEnd[1].isZeroLength())
        weightFactor = std::cos(atStart[1].angleTo(atEnd[1]) / 2.0);
    }
    for (OdInt32 i = 1; i <= k - 2; ++i) {
      const double t = static_cast<double>(i) / (k - 1);
      for (OdInt32 j = 0; j < m_sectionCount; ++j) {
        const std::size_t jj = static_cast<std::size_t>(j);
        const OdGePoint3d point = OdGePoint3d::kOrigin +
                                  m_endRows[static_cast<std::size_t>(i)][jj].asVector() * t +
                                  m_startRows[static_cast<std::size_t>(i)][jj].asVector() * (1 - t);
        const double weight = (t * m_endWeights[jj] + (1 - t) * m_startWeights[jj]) * weightFactor;
        netAt(s + i, j) = AUXpPoint(point, weight);
      }
    }
    return true;
  }

  const ABc_NURBSCurve& m_path;
  std::vector<AUXpPoint>& m_net;
  OdInt32 m_sectionCount;
  OdInt32 m_order;
  std::vector<std::vector<OdGePoint3d>> m_startRows;
  std::vector<std::vector<OdGePoint3d>> m_endRows;
  std::vector<double> m_startWeights;
  std::vector<double> m_endWeights;
};

bool sameKnots(const ABc_NURBSCurve& a, const ABc_NURBSCurve& b) {
  return a.numKnots() == b.numKnots() && std::equal(a.knots(), a.knots() + a.numKnots(), b.knots());
}

} // namespace

Spl_sur::Spl_sur(File* file) : SUBTYPE_OBJECT(file) {}

void Spl_sur::read(AUXStreamIn&) {
  throw ABException(ABException::kNotImplemented);
}

void Spl_sur::write(AUXStreamOut&) {
  throw ABException(ABException::kNotImplemented);
}

OdAnsiString Spl_sur::subtypeName(OdInt32) const {
  return OdAnsiString("spl_sur");
}

OdGeSurface* Spl_sur::makeGeSurface() const {
  return nullptr;
}

const OdGeNurbSurface* Spl_sur::evaluatedSurface() {
  return nullptr;
}

} // namespace ACIS

namespace ACIS {

std::unique_ptr<ABc_NURBSCurve> Spl_sur::crossSection(const ABc_NURBSCurve&, double) const {
  return nullptr;
}

std::unique_ptr<ABc_NURBSSurface>
Spl_sur::sweptSurfaceFromSections(const ABc_NURBSCurve& path) const {
  const std::unique_ptr<ABc_NURBSCurve> decomposed = path.bezierDecomposition();
  const ABc_KnotVector* pathKnots = decomposed->knotVector();
  const OdInt32 k = decomposed->order();
  const OdInt32 rows = decomposed->numControlPoints();
  if (pathKnots == nullptr || pathKnots->numKnots() == 0 || k < 2 || rows < 1)
    return nullptr;
  std::unique_ptr<ABc_NURBSCurve> first = crossSection(path, pathKnots->knotAt(0));
  if (!first || first->numControlPoints() < 1 || first->numKnots() == 0)
    return nullptr;
  const OdInt32 count = first->numControlPoints();
  std::vector<AUXpPoint> net(static_cast<std::size_t>(rows) * static_cast<std::size_t>(count));
  const auto copyRow = [&](const ABc_NURBSCurve& section, OdInt32 row) {
    std::copy(section.controlPoints(), section.controlPoints() + count,
              net.begin() + static_cast<std::ptrdiff_t>(row) * count);
  };
  copyRow(*first, 0);
  OdInt32 row = k - 1;
  OdInt32 knotIndex = 0;
  bool firstStep = true;
  while (knotIndex < pathKnots->numKnots() - k && row < rows) {
    knotIndex += firstStep ? pathKnots->multiplicity(0) : k - 1;
    firstStep = false;
    const std::unique_ptr<ABc_NURBSCurve> section =
        crossSection(path, pathKnots->knotAt(knotIndex));
    // Sections that differ from the first cannot share its net.
    if (!section || section->numControlPoints() != count || !sameKnots(*section, *first))
      return nullptr;
    copyRow(*section, row);
    row += k - 1;
  }
  SectionBlender blender(*decomposed, net, count);
  if (!blender.run())
    return nullptr;
  return std::make_unique<ABc_NURBSSurface>(net.data(), count, rows, first->knots(),
                                            first->numKnots(), pathKnots->knots(),
                                            pathKnots->numKnots());
}

} // namespace ACIS
