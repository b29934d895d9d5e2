// Primitive bodies: version-700 SAT texts with "%s" where the numbers of the arguments go, filled
// and read into the file.

#include "modeler/acis/file/File.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/curves/CurveRecords.h"
#include "modeler/acis/topology/Body.h"
#include "modeler/acis/topology/Coedge.h"
#include "modeler/acis/topology/Edge.h"
#include "modeler/acis/topology/Loop.h"
#include "modeler/acis/topology/Vertex.h"

#include "runtime/objects/OdError.h"
#include "runtime/text/OdAnsiString.h"

#include "geometry/curves/OdGeCurve3d.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/surfaces/OdGePlaneFit.h"
#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGePoint3dArray.h"
#include "geometry/values/OdGeVector3d.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <new>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace ACIS {

namespace {

constexpr const char* kSphereTemplate =
    "700 6 1 0\n"
    "16 Autodesk AutoCAD 17 ASM 6.0.4.7009 NT 24 Wed May 05 14:46:44 2004\n"
    "1 9.9999999999999995e-007 1e-010\n"
    "body $-1 -1 $-1 $1 $-1 $-1 #\n"
    "lump $-1 -1 $-1 $-1 $2 $0 #\n"
    "shell $-1 -1 $-1 $-1 $-1 $3 $-1 $1 #\n"
    "face $4 -1 $-1 $-1 $-1 $2 $-1 $5 forward single #\n"
    "color-adesk-attrib $-1 -1 $-1 $-1 $3 256 #\n"
    "sphere-surface $-1 -1 $-1 0 0 0 %s 1 0 0 0 0 1 forward_v I I I I #\n";

constexpr const char* kDoughnutTemplate =
    "700 5 1 0\n"
    "@33 Rave Dezuza Vizidivi ACIS Builder @12 ACIS 7.00 NT @24 Wed Aug 24 08:53:14 2005\n"
    "1 9.9999999999999995e-007 1e-010\n"
    "-0 body $-1 -1 $-1 $1 $-1 $-1 #\n"
    "-1 lump $-1 -1 $-1 $-1 $2 $0 #\n"
    "-2 shell $-1 -1 $-1 $-1 $-1 $3 $-1 $1 #\n"
    "-3 face $-1 -1 $-1 $-1 $-1 $2 $-1 $4 forward single #\n"
    "-4 torus-surface $-1 -1 $-1 0 0 0 0 0 1 %s %s 1 0 0 forward_v I I I I #\n"
    "End-of-ACIS-data\n";

// The torus templates whose surface meets its axis: one face bounded by two loops, each of one
// coedge on a degenerate edge at an apex. Their numbers: major and minor radius, then the z of
// the two apexes (fixed in the vortex template).
#define LUMDEX_APEX_TORUS(date, firstApex, secondApex)                                             \
  "700 15 1 0\n"                                                                                   \
  "@33 Rave Dezuza Vizidivi ACIS Builder @12 ACIS 7.00 NT @24 " date "\n"                          \
  "1 9.9999999999999995e-007 1e-010\n"                                                             \
  "-0 body $-1 -1 $-1 $1 $-1 $-1 #\n"                                                              \
  "-1 lump $-1 -1 $-1 $-1 $2 $0 #\n"                                                               \
  "-2 shell $-1 -1 $-1 $-1 $-1 $3 $-1 $1 #\n"                                                      \
  "-3 face $-1 -1 $-1 $-1 $4 $2 $-1 $14 forward single #\n"                                        \
  "-4 loop $-1 -1 $-1 $5 $6 $3 #\n"                                                                \
  "-5 loop $-1 -1 $-1 $-1 $7 $3 #\n"                                                               \
  "-6 coedge $-1 -1 $-1 $6 $6 $-1 $8 forward $4 $-1 #\n"                                           \
  "-7 coedge $-1 -1 $-1 $7 $7 $-1 $9 forward $5 $-1 #\n"                                           \
  "-8 edge $-1 -1 $-1 $10 1 $10 0 $6 $-1 forward @7 unknown #\n"                                   \
  "-9 edge $-1 -1 $-1 $11 1 $11 0 $7 $-1 forward @7 unknown #\n"                                   \
  "-10 vertex $-1 -1 $-1 $8 $12 #\n"                                                               \
  "-11 vertex $-1 -1 $-1 $9 $13 #\n"                                                               \
  "-12 point $-1 -1 $-1 0 0 " firstApex " #\n"                                                     \
  "-13 point $-1 -1 $-1 0 0 " secondApex " #\n"                                                    \
  "-14 torus-surface $-1 -1 $-1 0 0 0 0 0 1 %s %s 1 0 0 forward_v I I I I #\n"                     \
  "End-of-ACIS-data\n"

constexpr const char* kVortexTemplate =
    LUMDEX_APEX_TORUS("Wed Aug 24 08:53:00 2005", "0.000001", "-0.000001");
constexpr const char* kLemonTemplate = LUMDEX_APEX_TORUS("Wed Aug 24 08:53:14 2005", "%s", "%s");
constexpr const char* kAppleTemplate = LUMDEX_APEX_TORUS("Wed Aug 24 08:54:05 2005", "%s", "%s");

#undef LUMDEX_APEX_TORUS

// The side face of cones and frustums lies on a cone surface: base ellipse at the origin with
// normal +z, major axis (mean radius, 0, 0) and the ratio, then the sine and cosine of the slope
// and the mean radius. Numbers: mean radius, ratio, sine, cosine, mean radius.
#define LUMDEX_CONE_SURFACE                                                                        \
  "cone-surface $-1 -1 $-1 0 0 0 0 0 1 %s 0 0 %s I I %s %s %s forward I I I I #\n"

// Side and bottom faces, the bottom elliptic edge closed on its vertex and the apex as a
// degenerate edge. Numbers: the cone surface's, then -h/2 (bottom plane), -h/2, x radius and
// ratio (bottom ellipse), x radius and -h/2 (its vertex), h/2 (the apex).
constexpr const char* kConeTemplate =
    "700 24 1 0\n"
    "16 Autodesk AutoCAD 17 ASM 6.0.4.7009 NT 24 Wed May 05 14:46:44 2004\n"
    "1 9.9999999999999995e-007 1e-010\n"
    "body $-1 -1 $-1 $1 $-1 $-1 #\n"
    "lump $-1 -1 $-1 $-1 $2 $0 #\n"
    "shell $-1 -1 $-1 $-1 $-1 $3 $-1 $1 #\n"
    "face $4 -1 $-1 $8 $5 $2 $-1 $7 forward single #\n"
    "color-adesk-attrib $-1 -1 $-1 $-1 $3 256 #\n"
    "loop $-1 -1 $-1 $6 $12 $3 #\n"
    "loop $-1 -1 $-1 $-1 $14 $3 #\n" LUMDEX_CONE_SURFACE
    "face $9 -1 $-1 $-1 $10 $2 $-1 $11 forward single #\n"
    "color-adesk-attrib $-1 -1 $-1 $-1 $8 256 #\n"
    "loop $-1 -1 $-1 $-1 $13 $8 #\n"
    "plane-surface $-1 -1 $-1 0 0 %s 0 0 -1 1 0 0 forward_v I I I I #\n"
    "coedge $-1 -1 $-1 $12 $12 $13 $15 reversed $5 $-1 #\n"
    "coedge $-1 -1 $-1 $13 $13 $12 $15 forward $10 $-1 #\n"
    "coedge $-1 -1 $-1 $14 $14 $-1 $17 forward $6 $-1 #\n"
    "edge $16 -1 $-1 $19 0 $19 6.2831853071795862 $13 $21 forward @7 unknown #\n"
    "color-adesk-attrib $-1 -1 $-1 $-1 $15 256 #\n"
    "edge $18 -1 $-1 $20 1 $20 0 $14 $-1 forward @7 unknown #\n"
    "color-adesk-attrib $-1 -1 $-1 $-1 $17 256 #\n"
    "vertex $-1 -1 $-1 $15 $22 #\n"
    "vertex $-1 -1 $-1 $17 $23 #\n"
    "ellipse-curve $-1 -1 $-1 0 0 %s 0 0 -1 %s 0 0 %s I I #\n"
    "point $-1 -1 $-1 %s 0 %s #\n"
    "point $-1 -1 $-1 0 0 %s #\n";

// Side, bottom and top faces and the two elliptic edges, each closed on its vertex. Numbers: the
// cone surface's, -h/2 (bottom plane), h/2 (top plane), -h/2, x radius and ratio (bottom
// ellipse), h/2, top x radius and ratio (top ellipse), x radius and -h/2, top x radius and h/2
// (the vertices).
constexpr const char* kFrustumTemplate =
    "700 30 1 0\n"
    "16 Autodesk AutoCAD 17 ASM 6.0.4.7009 NT 24 Wed May 05 14:46:44 2004\n"
    "1 9.9999999999999995e-007 1e-010\n"
    "body $-1 -1 $-1 $1 $-1 $-1 #\n"
    "lump $-1 -1 $-1 $-1 $2 $0 #\n"
    "shell $-1 -1 $-1 $-1 $-1 $3 $-1 $1 #\n"
    "face $4 -1 $-1 $8 $5 $2 $-1 $7 forward single #\n"
    "color-adesk-attrib $-1 -1 $-1 $-1 $3 256 #\n"
    "loop $-1 -1 $-1 $6 $16 $3 #\n"
    "loop $-1 -1 $-1 $-1 $17 $3 #\n" LUMDEX_CONE_SURFACE
    "face $9 -1 $-1 $12 $10 $2 $-1 $11 forward single #\n"
    "color-adesk-attrib $-1 -1 $-1 $-1 $8 256 #\n"
    "loop $-1 -1 $-1 $-1 $18 $8 #\n"
    "plane-surface $-1 -1 $-1 0 0 %s 0 0 -1 1 0 0 forward_v I I I I #\n"
    "face $13 -1 $-1 $-1 $14 $2 $-1 $15 forward single #\n"
    "color-adesk-attrib $-1 -1 $-1 $-1 $12 256 #\n"
    "loop $-1 -1 $-1 $-1 $19 $12 #\n"
    "plane-surface $-1 -1 $-1 0 0 %s 0 0 1 1 0 0 forward_v I I I I #\n"
    "coedge $-1 -1 $-1 $16 $16 $18 $20 reversed $5 $-1 #\n"
    "coedge $-1 -1 $-1 $17 $17 $19 $22 reversed $6 $-1 #\n"
    "coedge $-1 -1 $-1 $18 $18 $16 $20 forward $10 $-1 #\n"
    "coedge $-1 -1 $-1 $19 $19 $17 $22 forward $14 $-1 #\n"
    "edge $21 -1 $-1 $24 0 $24 6.2831853071795862 $18 $26 forward @7 unknown #\n"
    "color-adesk-attrib $-1 -1 $-1 $-1 $20 256 #\n"
    "edge $23 -1 $-1 $25 0 $25 6.2831853071795862 $19 $27 forward @7 unknown #\n"
    "color-adesk-attrib $-1 -1 $-1 $-1 $22 256 #\n"
    "vertex $-1 -1 $-1 $20 $28 #\n"
    "vertex $-1 -1 $-1 $22 $29 #\n"
    "ellipse-curve $-1 -1 $-1 0 0 %s 0 0 -1 %s 0 0 %s I I #\n"
    "ellipse-curve $-1 -1 $-1 0 0 %s 0 0 1 %s 0 0 %s I I #\n"
    "point $-1 -1 $-1 %s 0 %s #\n"
    "point $-1 -1 $-1 %s 0 %s #\n";

#undef LUMDEX_CONE_SURFACE

constexpr double kRegionRangeTolerance = 1e-12;
constexpr int kRegionSamples = 16;

// A number as "%.17lg" writes it, through the engine's formatter.
std::string numberText(double value) {
  OdAnsiString text;
  text.formatPrintf("%.17lg", value);
  return std::string(text.chars(), static_cast<std::size_t>(text.length()));
}

// The template with each "%s" replaced, in order, by the next number as "%.17lg" writes it.
std::string fillTemplate(const char* text, std::initializer_list<double> numbers) {
  std::string filled;
  auto next = numbers.begin();
  for (const char* at = text; *at != '\0'; ++at) {
    if (at[0] == '%' && at[1] == 's' && next != numbers.end()) {
      filled += numberText(*next++);
      ++at;
    } else {
      filled.push_back(*at);
    }
  }
  return filled;
}

// A planar face of a polyhedron: its corners counter-clockwise about its outward normal, and its
// plane (root, normal, sense; the outward normal is the plane's, turned round when reversed).
struct PolyFace {
  std::vector<int> corners;
  OdGePoint3d root;
  OdGeVector3d normal;
  bool reversed = false;
};

// The corners of the list ordered counter-clockwise about the outward normal.
std::vector<int> aroundNormal(const std::vector<OdGePoint3d>& points, std::vector<int> corners,
                              const OdGeVector3d& outward) {
  OdGeVector3d centre;
  for (const int corner : corners)
    centre += points[static_cast<std::size_t>(corner)].asVector();
  centre /= static_cast<double>(corners.size());
  const OdGeVector3d u = outward.perpVector().normal();
  const OdGeVector3d v = outward.crossProduct(u);
  const auto angle = [&](int corner) {
    const OdGeVector3d offset = points[static_cast<std::size_t>(corner)].asVector() - centre;
    return std::atan2(offset.dotProduct(v), offset.dotProduct(u));
  };
  std::sort(corners.begin(), corners.end(), [&](int a, int b) { return angle(a) < angle(b); });
  return corners;
}

// A closed polyhedron as version-700 text: body, lump, shell; per face the face, its colour
// attribute, its loop and its plane; the coedges face by face; per edge the edge (a straight
// curve from its first coedge's start, parameters 0 and its length) and its colour attribute;
// the vertices, the straight curves and the points.
std::string polyhedronText(const char* information, const std::vector<OdGePoint3d>& points,
                           const std::vector<PolyFace>& faces) {
  std::vector<std::pair<int, int>> edges;
  std::vector<int> edgeFirstCoedge;
  std::vector<int> coedgeEdge;
  std::vector<bool> coedgeReversed;
  std::vector<int> partner;
  std::vector<int> coedgeFace;
  std::vector<int> faceFirstCoedge;
  for (std::size_t f = 0; f < faces.size(); ++f) {
    const std::vector<int>& corners = faces[f].corners;
    faceFirstCoedge.push_back(static_cast<int>(coedgeEdge.size()));
    for (std::size_t k = 0; k < corners.size(); ++k) {
      const int from = corners[k];
      const int to = corners[(k + 1) % corners.size()];
      const int coedge = static_cast<int>(coedgeEdge.size());
      coedgeFace.push_back(static_cast<int>(f));
      partner.push_back(-1);
      const auto found = std::find_if(edges.begin(), edges.end(), [&](const auto& edge) {
        return (edge.first == from && edge.second == to) ||
               (edge.first == to && edge.second == from);
      });
      if (found == edges.end()) {
        edges.emplace_back(from, to);
        edgeFirstCoedge.push_back(coedge);
        coedgeEdge.push_back(static_cast<int>(edges.size()) - 1);
        coedgeReversed.push_back(false);
      } else {
        const int edge = static_cast<int>(found - edges.begin());
        coedgeEdge.push_back(edge);
        coedgeReversed.push_back(found->first != from);
        const int other = edgeFirstCoedge[static_cast<std::size_t>(edge)];
        partner[static_cast<std::size_t>(coedge)] = other;
        partner[static_cast<std::size_t>(other)] = coedge;
      }
    }
  }
  const int faceCount = static_cast<int>(faces.size());
  const int coedgeCount = static_cast<int>(coedgeEdge.size());
  const int edgeCount = static_cast<int>(edges.size());
  const int pointCount = static_cast<int>(points.size());
  const int faceBase = 3; // face, attribute, loop, plane per face
  const int coedgeBase = faceBase + faceCount * 4;
  const int edgeBase = coedgeBase + coedgeCount; // edge and attribute per edge
  const int vertexBase = edgeBase + edgeCount * 2;
  const int curveBase = vertexBase + pointCount;
  const int pointBase = curveBase + edgeCount;
  const int records = pointBase + pointCount;

  const auto number = numberText;
  const auto ref = [](int index) { return "$" + std::to_string(index); };
  const auto triple = [&](double x, double y, double z) {
    return number(x) + " " + number(y) + " " + number(z);
  };
  const auto point = [&](const OdGePoint3d& p) { return triple(p.x, p.y, p.z); };
  const auto vector = [&](const OdGeVector3d& v) { return triple(v.x, v.y, v.z); };
  std::string text = "700 " + std::to_string(records) + " 1 0\n" + information +
                     "\n1 9.9999999999999995e-007 1e-010\n"
                     "body $-1 -1 $-1 $1 $-1 $-1 #\n"
                     "lump $-1 -1 $-1 $-1 $2 $0 #\n"
                     "shell $-1 -1 $-1 $-1 $-1 $3 $-1 $1 #\n";
  for (int f = 0; f < faceCount; ++f) {
    const PolyFace& face = faces[static_cast<std::size_t>(f)];
    const int faceIndex = faceBase + f * 4;
    const std::string next = f + 1 < faceCount ? ref(faceIndex + 4) : "$-1";
    text += "face " + ref(faceIndex + 1) + " -1 $-1 " + next + " " + ref(faceIndex + 2) +
            " $2 $-1 " + ref(faceIndex + 3) + (face.reversed ? " reversed" : " forward") +
            " single #\n";
    text += "color-adesk-attrib $-1 -1 $-1 $-1 " + ref(faceIndex) + " 256 #\n";
    text += "loop $-1 -1 $-1 $-1 " +
            ref(coedgeBase + faceFirstCoedge[static_cast<std::size_t>(f)]) + " " + ref(faceIndex) +
            " #\n";
    text += "plane-surface $-1 -1 $-1 " + point(face.root) + " " + vector(face.normal) + " " +
            vector(face.normal.perpVector().normal()) + " forward_v I I I I #\n";
  }
  for (int c = 0; c < coedgeCount; ++c) {
    const std::size_t at = static_cast<std::size_t>(c);
    const int f = coedgeFace[at];
    const int first = faceFirstCoedge[static_cast<std::size_t>(f)];
    const int size = static_cast<int>(faces[static_cast<std::size_t>(f)].corners.size());
    const int k = c - first;
    text += "coedge $-1 -1 $-1 " + ref(coedgeBase + first + (k + 1) % size) + " " +
            ref(coedgeBase + first + (k + size - 1) % size) + " " +
            (partner[at] < 0 ? std::string("$-1") : ref(coedgeBase + partner[at])) + " " +
            ref(edgeBase + coedgeEdge[at] * 2) + (coedgeReversed[at] ? " reversed " : " forward ") +
            ref(faceBase + f * 4 + 2) + " $-1 #\n";
  }
  for (int e = 0; e < edgeCount; ++e) {
    const auto& edge = edges[static_cast<std::size_t>(e)];
    const int edgeIndex = edgeBase + e * 2;
    const double length = points[static_cast<std::size_t>(edge.first)].distanceTo(
        points[static_cast<std::size_t>(edge.second)]);
    text += "edge " + ref(edgeIndex + 1) + " -1 $-1 " + ref(vertexBase + edge.first) + " 0 " +
            ref(vertexBase + edge.second) + " " + number(length) + " " +
            ref(coedgeBase + edgeFirstCoedge[static_cast<std::size_t>(e)]) + " " +
            ref(curveBase + e) + " forward @7 unknown #\n";
    text += "color-adesk-attrib $-1 -1 $-1 $-1 " + ref(edgeIndex) + " 256 #\n";
  }
  for (int i = 0; i < pointCount; ++i) {
    std::size_t e = 0;
    while (e + 1 < edges.size() && edges[e].first != i && edges[e].second != i)
      ++e;
    text += "vertex $-1 -1 $-1 " + ref(edgeBase + static_cast<int>(e) * 2) + " " +
            ref(pointBase + i) + " #\n";
  }
  for (const auto& edge : edges) {
    const OdGePoint3d& start = points[static_cast<std::size_t>(edge.first)];
    const OdGeVector3d direction = (points[static_cast<std::size_t>(edge.second)] - start).normal();
    text += "straight-curve $-1 -1 $-1 " + point(start) + " " + vector(direction) + " I I #\n";
  }
  for (const OdGePoint3d& p : points)
    text += "point $-1 -1 $-1 " + point(p) + " #\n";
  return text;
}

constexpr const char* kBoxInformation =
    "16 Autodesk AutoCAD 17 ASM 6.0.4.7009 NT 24 Wed May 05 14:46:44 2004";
constexpr const char* kWedgeInformation =
    "16 Autodesk AutoCAD 17 ASM 6.0.4.7009 NT 24 Mon May 17 12:27:31 2004";

// Six planar faces in the order top (normal +z, forward), bottom (normal +z, reversed), then
// y-, x-, y+ and x+ with normals into the box, reversed. Corner i has +half on the axes whose bit
// is set (bit 0 x, bit 1 y, bit 2 z).
std::string boxText(double xLength, double yLength, double zLength) {
  const double half[3] = {xLength / 2.0, yLength / 2.0, zLength / 2.0};
  std::vector<OdGePoint3d> points;
  for (int i = 0; i < 8; ++i)
    points.emplace_back(i & 1 ? half[0] : -half[0], i & 2 ? half[1] : -half[1],
                        i & 4 ? half[2] : -half[2]);
  struct Side {
    unsigned axis;
    bool positive;
    bool reversed;
  };
  const Side sides[6] = {{2, true, false}, {2, false, true}, {1, false, true},
                         {0, false, true}, {1, true, true},  {0, true, true}};
  std::vector<PolyFace> faces;
  for (const Side& side : sides) {
    PolyFace face;
    OdGeVector3d outward;
    outward[side.axis] = side.positive ? 1.0 : -1.0;
    std::vector<int> corners;
    for (int i = 0; i < 8; ++i) {
      if (((i >> side.axis) & 1) == (side.positive ? 1 : 0))
        corners.push_back(i);
    }
    face.corners = aroundNormal(points, corners, outward);
    face.root[side.axis] = side.positive ? half[side.axis] : -half[side.axis];
    face.normal = side.reversed ? -outward : outward;
    face.reversed = side.reversed;
    faces.push_back(face);
  }
  return polyhedronText(kBoxInformation, points, faces);
}

// The bottom rectangle at z = -z/2, the back face at x = -x/2, the triangles at y = -y/2 and
// y = +y/2, and the slope from the top back edge down to the bottom front edge. Outward normals.
std::string wedgeText(double xLength, double yLength, double zLength) {
  const double a = xLength / 2.0;
  const double b = yLength / 2.0;
  const double c = zLength / 2.0;
  const std::vector<OdGePoint3d> points = {{-a, -b, -c}, {a, -b, -c}, {a, b, -c},
                                           {-a, b, -c},  {-a, -b, c}, {-a, b, c}};
  const auto face = [&](std::vector<int> corners, const OdGePoint3d& root,
                        const OdGeVector3d& outward) {
    PolyFace result;
    result.corners = aroundNormal(points, std::move(corners), outward);
    result.root = root;
    result.normal = outward;
    return result;
  };
  const std::vector<PolyFace> faces = {
      face({0, 1, 2, 3}, OdGePoint3d(0.0, 0.0, -c), -OdGeVector3d::kZAxis),
      face({0, 3, 5, 4}, OdGePoint3d(-a, 0.0, 0.0), -OdGeVector3d::kXAxis),
      face({0, 1, 4}, OdGePoint3d(0.0, -b, 0.0), -OdGeVector3d::kYAxis),
      face({3, 2, 5}, OdGePoint3d(0.0, b, 0.0), OdGeVector3d::kYAxis),
      face({1, 2, 5, 4}, OdGePoint3d(), OdGeVector3d(c, 0.0, a).normal())};
  return polyhedronText(kWedgeInformation, points, faces);
}

} // namespace

void File::createBox(double xLength, double yLength, double zLength) {
  readPrimitive(boxText(xLength, yLength, zLength));
}

void File::createWedge(double xLength, double yLength, double zLength) {
  readPrimitive(wedgeText(xLength, yLength, zLength));
}

void File::createFrustum(double height, double xRadius, double yRadius, double topXRadius) {
  const double slope = std::atan2(topXRadius - xRadius, height);
  const double mean = (xRadius + topXRadius) / 2.0;
  const double ratio = yRadius / xRadius;
  const double half = height / 2.0;
  const double sine = std::sin(slope);
  const double cosine = std::cos(slope);
  if (std::fabs(topXRadius) > 1e-6) {
    readPrimitive(fillTemplate(kFrustumTemplate,
                               {mean, ratio, sine, cosine, mean, -half, half, -half, xRadius, ratio,
                                half, topXRadius, ratio, xRadius, -half, topXRadius, half}));
  } else {
    readPrimitive(fillTemplate(kConeTemplate, {mean, ratio, sine, cosine, mean, -half, -half,
                                               xRadius, ratio, xRadius, -half, half}));
  }
}

bool File::createRegion(const OdGeCurve3d* const* curves, OdInt32 count) {
  try {
    reset();
    auto* body = new Body(this);
    OdGePlane plane;
    if (curves == nullptr || count < 1 ||
        odgeCommonPlaneOfCurves(curves, count, plane) != kGeStatusOk)
      throw ABException(ABException::kMalformedData);
    std::vector<Vertex*> vertices;
    OdGeInterval uRange(kRegionRangeTolerance);
    OdGeInterval vRange(kRegionRangeTolerance);
    bool ranged = false;
    for (OdInt32 i = 0; i < count; ++i) {
      const OdGeCurve3d* curve = curves[i];
      if (curve == nullptr)
        throw ABException(ABException::kMalformedData);
      OdGePoint3d start;
      if (!curve->hasStartPoint(start)) {
        OdGeInterval interval;
        curve->getInterval(interval);
        start = curve->evalPoint(interval.lowerBound());
      }
      vertices.push_back(acisVertexFromPoint(this, start));
      OdGePoint3dArray samples;
      curve->getSamplePoints(kRegionSamples, samples);
      for (const OdGePoint3d& sample : samples) {
        const OdGePoint2d param = plane.paramOf(sample);
        if (!ranged) {
          uRange = OdGeInterval(param.x, param.x, kRegionRangeTolerance);
          vRange = OdGeInterval(param.y, param.y, kRegionRangeTolerance);
          ranged = true;
        }
        uRange.set(std::min(uRange.lowerBound(), param.x), std::max(uRange.upperBound(), param.x));
        vRange.set(std::min(vRange.lowerBound(), param.y), std::max(vRange.upperBound(), param.y));
      }
    }
    plane.setEnvelope(uRange, vRange);
    std::vector<Coedge*> coedges;
    for (OdInt32 i = 0; i < count; ++i) {
      Curve* record = acisCurveFromGeCurve(this, *curves[i]);
      auto* edge = new Edge(record, vertices[static_cast<std::size_t>(i)],
                            vertices[static_cast<std::size_t>((i + 1) % count)], false);
      coedges.push_back(new Coedge(edge, false));
    }
    body->makePlanarBody(new Loop(coedges.data(), count), plane);
    rebuildLists();
    return true;
  } catch (const ABException&) {
    reset();
    return false;
  } catch (const std::bad_alloc&) {
    reset();
    throw OdError(eOutOfMemory);
  }
}

void File::readPrimitive(const std::string& text) {
  try {
    parseSatText(text.c_str());
  } catch (const ABException&) { // the file stays as the reader left it
  } catch (const OdError&) {
  }
}

void File::createSphere(double radius) {
  readPrimitive(fillTemplate(kSphereTemplate, {radius}));
}

void File::createTorus(double majorRadius, double minorRadius) {
  const double R = majorRadius;
  const double r = minorRadius;
  if (r < 0.0 || (R < 0.0 && !(r > std::fabs(R))))
    return;
  // z of the point of the torus at minor angle a (the major angle 0).
  const auto apexHeight = [r](double angle) { return r * std::sin(angle); };
  if (R > 0.0 && std::fabs(r) > R) {
    const double h = apexHeight(std::numbers::pi - std::acos(std::fabs(R / r)));
    readPrimitive(fillTemplate(kAppleTemplate, {h, -h, R, r}));
  } else if (R < 0.0 && std::fabs(r) + 1e-10 > std::fabs(R)) {
    const double h = apexHeight(std::acos(std::fabs(R / r)));
    readPrimitive(fillTemplate(kLemonTemplate, {h, -h, R, r}));
  } else if (std::fabs(std::fabs(R) - std::fabs(r)) <= 1e-10) {
    readPrimitive(fillTemplate(kVortexTemplate, {R, R}));
  } else if (std::fabs(r) + 1e-10 < std::fabs(R)) {
    readPrimitive(fillTemplate(kDoughnutTemplate, {R, r}));
  }
}

} // namespace ACIS
