/*
 * Checks what faces answer about their geometry: the bounded surface and its parameter ranges, and
 * the NURBS data of spline faces. The corpus tests share one set of faces, loaded on first use,
 * and compare the ranges of a plane face with the vertices found by walking its loops and coedges.
 * The spline test needs predictable numbers, so it hangs a fixed surface on a spline record and
 * builds a face on it. The last test covers the answers of a face that has no surface record.
 */
#include "modeler/acis/topology/Face.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/file/File.h"
#include "modeler/acis/geom/Spl_sur.h"
#include "modeler/acis/surfaces/SplineDef.h"
#include "modeler/acis/surfaces/SurfaceRecords.h"
#include "modeler/acis/testsupport/AcisCorpus.h"
#include "modeler/acis/testsupport/AcisTestStreams.h"
#include "modeler/acis/topology/Coedge.h"
#include "modeler/acis/topology/Edge.h"
#include "modeler/acis/topology/Loop.h"
#include "modeler/acis/topology/Vertex.h"

#include "geometry/nurbs/OdGeKnotVector.h"
#include "geometry/nurbs/OdGeNurbSurface.h"
#include "geometry/surfaces/OdGeExternalBoundedSurface.h"
#include "geometry/surfaces/OdGePlane.h"
#include "runtime/objects/OdError.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace ACIS;
using acistest::readModel;

// The points of the vertices on the face's loops; lines tells whether every edge is straight.
std::vector<OdGePoint3d> vertexPoints(const Face& face, bool& lines) {
  lines = true;
  std::vector<OdGePoint3d> points;
  std::set<const Loop*> loops;
  // Loops and coedges may be chained into rings, so a walk ends at a null link or at the first
  // element already in its set. Testing for null alone would not end on a closed ring.
  for (Loop* loop = face.loop(); loop != nullptr && loops.insert(loop).second;
       loop = loop->next()) {
    std::set<const Coedge*> coedges;
    for (Coedge* coedge = loop->coedge(); coedge != nullptr && coedges.insert(coedge).second;
         coedge = coedge->next()) {
      // A coedge without an edge counts as not straight, which keeps its face out of the exact
      // width check.
      lines = lines && coedge->edge() && coedge->edge()->curveKindCode() == kLineSeg3d;
      // In a closed loop the end of one coedge is the start of the next, so start vertices are
      // enough to reach every corner.
      if (const auto* vertex = dynamic_cast<const Vertex*>(coedge->startVertex())) {
        OdGePoint3d point;
        vertex->getPoint(point);
        points.push_back(point);
      }
    }
  }
  return points;
}

// Every face of every corpus body, each in its file.
struct CorpusFaces {
  // Keeps the files alive for as long as the raw face pointers below are used; the faces are
  // entities of these files.
  std::vector<std::unique_ptr<File>> files;
  std::vector<Face*> faces;
};

const CorpusFaces& corpusFaces() {
  // Built once, on the first call, and shared by the tests that follow. The faces are not const,
  // so a change made to one of them is seen by later tests.
  static const CorpusFaces all = [] {
    CorpusFaces result;
    for (const acistest::CorpusBody& body : acistest::corpusSatBodies(LUMDEX_CORPUS_DIR)) {
      auto file = std::make_unique<File>();
      // Bodies that cannot be read are skipped silently; the minimum counts at the end of the
      // tests keep an empty set from passing.
      if (!readModel(*file, body.sat))
        continue;
      for (const OdInt32 index : file->faceList())
        result.faces.push_back(dynamic_cast<Face*>(file->entityAt(index)));
      // Moving the pointer leaves the File object where it is, so the faces just collected stay
      // valid.
      result.files.push_back(std::move(file));
    }
    return result;
  }();
  return all;
}

TEST(AcisFaceEdgeGeometry, PlaneFacesAreBoundedToTheirBoundaryWithAMargin) {
  std::size_t planes = 0;
  std::size_t straight = 0;
  for (Face* face : corpusFaces().faces) {
    OdInt32 kind = 0;
    if (!face->getSurfaceType(kind) || kind != kPlane)
      continue;
    ++planes;
    // The caller owns the returned surface. The face's ranges are read further down, after this
    // call.
    std::unique_ptr<OdGeSurface> surface(face->getSurface());
    ASSERT_TRUE(surface);
    EXPECT_EQ(surface->type(), kExternalBoundedSurface);
    const auto* plane =
        static_cast<const OdGePlane*>(face->surfaceRecord()->surfaceDef().geSurface());
    // The ranges span the boundary's vertices plus 1% at both ends.
    double uLow = 1e300, uHigh = -1e300, vLow = 1e300, vHigh = -1e300;
    bool lines = false;
    for (const OdGePoint3d& point : vertexPoints(*face, lines)) {
      const OdGePoint2d param = plane->paramOf(point);
      uLow = std::min(uLow, param.x);
      uHigh = std::max(uHigh, param.x);
      vLow = std::min(vLow, param.y);
      vHigh = std::max(vHigh, param.y);
    }
    const OdGeInterval& u = face->uRange();
    const OdGeInterval& v = face->vRange();
    ASSERT_TRUE(u.isBounded() && v.isBounded());
    // Containment is what can be asked of any boundary: a curved edge may bulge past its vertices,
    // so the range may be wider than they suggest. The 1e-9 absorbs rounding.
    EXPECT_LE(u.lowerBound(), uLow + 1e-9);
    EXPECT_GE(u.upperBound(), uHigh - 1e-9);
    EXPECT_LE(v.lowerBound(), vLow + 1e-9);
    EXPECT_GE(v.upperBound(), vHigh - 1e-9);
    // Straight boundaries reach no farther than their vertices.
    if (lines) {
      ++straight;
      // One percent at both ends makes the range 1.02 times the extent: vertices 10 apart give a
      // range 10.2 long. The tolerance grows with the extent.
      EXPECT_NEAR(u.upperBound() - u.lowerBound(), 1.02 * (uHigh - uLow),
                  1e-9 * (1.0 + std::fabs(uHigh - uLow)));
      EXPECT_NEAR(v.upperBound() - v.lowerBound(), 1.02 * (vHigh - vLow),
                  1e-9 * (1.0 + std::fabs(vHigh - vLow)));
    }
  }
  // Without these floors the test would pass on a corpus in which no plane face was found.
  EXPECT_GT(planes, 40u);
  EXPECT_GT(straight, 30u);
}

TEST(AcisFaceEdgeGeometry, ConeLikeFacesHaveAnAxialRangeAndOtherSurfacesNone) {
  std::map<OdInt32, std::size_t> kinds;
  for (Face* face : corpusFaces().faces) {
    OdInt32 kind = 0;
    face->getSurfaceType(kind);
    ++kinds[kind];
    if (kind == kPlane)
      continue;
    std::unique_ptr<OdGeSurface> surface;
    // Surfaces that are not cone-like need only get through this call without an exception; a null
    // result is accepted for them.
    ASSERT_NO_THROW(surface.reset(face->getSurface())) << kind;
    const bool coneLike =
        kind == kCylinder || kind == kCone || kind == kEllipCone || kind == kEllipCylinder;
    if (!coneLike)
      continue;
    ASSERT_TRUE(surface);
    EXPECT_EQ(surface->type(), kExternalBoundedSurface);
    ASSERT_TRUE(face->uRange().isBounded());
    EXPECT_GT(face->uRange().upperBound(), face->uRange().lowerBound());
  }
  // Two different kinds mean that at least one face was not a plane.
  EXPECT_GT(kinds.size(), 1u);
}

// A spline subtype with a fixed B-spline surface.
class FixedSplSur : public Spl_sur {
public:
  // The surface is copied into the subtype, so the argument may be a temporary.
  FixedSplSur(File* file, const OdGeNurbSurface& surface) : Spl_sur(file), m_surface(surface) {}
  const OdGeNurbSurface* evaluatedSurface() override { return &m_surface; }

private:
  OdGeNurbSurface m_surface;
};

// Degree 1 in u (two rows at z 0 and 1) and in v (a closed square of four points).
OdGeNurbSurface tubeSurface() {
  // Rows of u are the outer loop and ring points the inner one, giving 2 × 4 = 8 points. The first
  // and last ring points coincide, which closes the surface in v.
  OdGePoint3dArray points;
  const double ring[4][2] = {{0, 0}, {1, 0}, {0, 1}, {0, 0}};
  for (int i = 0; i < 2; ++i) {
    for (const auto& corner : ring)
      points.append(OdGePoint3d(corner[0], corner[1], i));
  }
  // A knot vector holds points + degree + 1 values: 2 + 1 + 1 = 4 in u and 4 + 1 + 1 = 6 in v.
  const double uKnots[] = {0, 0, 1, 1};
  const double vKnots[] = {0, 0, 1, 2, 3, 3};
  return OdGeNurbSurface(1, 1, 0, 0, 2, 4, points, OdGeDoubleArray(), OdGeKnotVector(4, uKnots),
                         OdGeKnotVector(6, vKnots));
}

TEST(AcisFaceEdgeGeometry, SplineFacesAnswerTheirNurbsData) {
  File file;
  auto* spline = new Spline(&file);
  spline->splineDef().setSubtype(new FixedSplSur(&file, tubeSurface()));
  auto* face = new Face(nullptr, spline);

  OdInt32 kind = 0;
  EXPECT_TRUE(face->getSurfaceType(kind));
  EXPECT_EQ(kind, kNurbSurface);
  // Counts, knots, degrees, closure (v only) and rationality by index; 9 is past the end.
  const OdInt32 expected[9] = {2, 4, 4, 6, 1, 1, 0, 1, 0};
  // No expected value is -1, so an answer left unwritten would show up as a mismatch.
  for (OdInt32 index = 0; index < 9; ++index) {
    OdInt32 value = -1;
    ASSERT_EQ(face->getNurbSurfaceProperty(index, value), eOk) << index;
    EXPECT_EQ(value, expected[index]) << index;
  }
  OdInt32 value = 0;
  EXPECT_EQ(face->getNurbSurfaceProperty(9, value), eInvalidInput);
  EXPECT_EQ(face->getNurbSurfaceProperty(-1, value), eInvalidInput);

  // Both outputs start with values the test rejects, which proves that the call writes them.
  bool periodic = true;
  double period = -1.0;
  ASSERT_EQ(face->getNurbSurfacePeriod(periodic, period, true), eOk);
  EXPECT_FALSE(periodic);
  EXPECT_EQ(period, 0.0);

  OdGeKnotVector knots;
  // Here false selects v: six knots come back, while u has four.
  ASSERT_EQ(face->getNurbSurfaceKnots(knots, false), eOk);
  EXPECT_EQ(knots.length(), 6);
  EXPECT_EQ(knots[2], 1.0);

  OdInt32 degreeU = 0, degreeV = 0, countU = 0, countV = 0;
  bool rational = true;
  OdGePoint3dArray points;
  OdGeDoubleArray weights;
  OdGeKnotVector knotsU;
  OdGeKnotVector knotsV;
  ASSERT_EQ(face->getNurbSurfaceData(degreeU, degreeV, rational, countU, countV, points, weights,
                                     knotsU, knotsV),
            eOk);
  EXPECT_EQ(std::tie(degreeU, degreeV, countU, countV), std::make_tuple(1, 1, 2, 4));
  EXPECT_FALSE(rational);
  ASSERT_EQ(points.length(), 8u);
  // v runs fastest: point (1, 1) is element 1 × 4 + 1.
  EXPECT_TRUE(points[5].isEqualTo(OdGePoint3d(1, 0, 1)));
  EXPECT_EQ(knotsU.length(), 4);

  OdGeNurbSurface nurbs;
  EXPECT_TRUE(face->getSurfaceAsNurb(nurbs));
  EXPECT_EQ(nurbs.numControlPointsInV(), 4);
}

TEST(AcisFaceEdgeGeometry, FaceWithoutSurface) {
  File file;
  Face face(&file);
  OdInt32 kind = 0;
  EXPECT_FALSE(face.getSurfaceType(kind));
  // The kind was 0 before the call, so it is written even when the answer is false.
  EXPECT_EQ(kind, 60);
  // A missing surface raises an ABException instead of giving null; the delete matters only if a
  // surface is returned after all.
  EXPECT_EQ(acistest::abExceptionCode([&] { delete face.getSurface(); }), 6);
  OdGeNurbSurface nurbs;
  EXPECT_FALSE(face.getSurfaceAsNurb(nurbs));
  OdInt32 value = 0;
  // Index 0 is valid for a spline face, so this error comes from the missing surface.
  EXPECT_EQ(face.getNurbSurfaceProperty(0, value), eInvalidInput);
  OdGeKnotVector knots;
  EXPECT_EQ(face.getNurbSurfaceKnots(knots, false), eInvalidInput);
}

} // namespace
