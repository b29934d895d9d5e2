/*
 * Checks the solids and regions that File builds from plain dimensions. A test calls one or more
 * create functions, then reads the result back through the file's index lists, whose entries
 * entityAt turns into entities to be cast to their topology type. From a face the path can go on
 * to its surface record and surface definition, whose radii or apex are compared with the
 * arguments. List order matters, because several tests expect a certain face or vertex at a fixed
 * position. Counts of faces, edges and, for some shapes, records pin down the topology.
 */
#include "modeler/acis/file/File.h"

#include "modeler/acis/surfaces/ConeDef.h"
#include "modeler/acis/surfaces/SphereDef.h"
#include "modeler/acis/surfaces/SurfaceRecords.h"
#include "modeler/acis/surfaces/TorusDef.h"
#include "modeler/acis/topology/Coedge.h"
#include "modeler/acis/topology/Edge.h"
#include "modeler/acis/topology/Face.h"
#include "modeler/acis/topology/Vertex.h"

#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/surfaces/OdGeSphere.h"
#include "geometry/surfaces/OdGeTorus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using namespace ACIS;

// Gives null for a file without faces, and also when the first listed entity is not a Face, since
// the cast then fails. An ASSERT on the face count ahead of the call rules out the empty list.
Face* firstFace(const File& file) {
  return file.faceList().empty() ? nullptr : dynamic_cast<Face*>(file.entityAt(file.faceList()[0]));
}

// Keeps the order of vertexList, so a caller can tell the upper apex from the lower by position.
// The checks on x and y are EXPECTs: a vertex off the z axis is reported, but the collection goes
// on. A file without vertices gives an empty vector.
std::vector<double> apexHeights(const File& file) {
  std::vector<double> heights;
  for (const OdInt32 index : file.vertexList()) {
    OdGePoint3d point;
    dynamic_cast<Vertex*>(file.entityAt(index))->getPoint(point);
    EXPECT_NEAR(point.x, 0.0, 1e-12);
    EXPECT_NEAR(point.y, 0.0, 1e-12);
    heights.push_back(point.z);
  }
  return heights;
}

TEST(AcisPrimitives, SphereIsOneColouredFaceOnTheSurface) {
  File file;
  file.createSphere(2.5);
  EXPECT_EQ(file.version(), 700);
  EXPECT_EQ(std::string(file.product().chars()), "Autodesk AutoCAD");
  EXPECT_EQ(file.bodyKind(), 2); // one closed face: a solid
  ASSERT_EQ(file.faceList().size(), 1u);
  // The sphere closes on itself, so its single face has no boundary edge.
  EXPECT_TRUE(file.edgeList().empty());
  Face* face = firstFace(file);
  ASSERT_NE(face, nullptr);
  // The cast is made on the address because a pointer cast yields null for another surface type,
  // where a reference cast would throw.
  const auto* sphere = dynamic_cast<const SphereDef*>(&face->surfaceRecord()->surfaceDef());
  ASSERT_NE(sphere, nullptr);
  EXPECT_DOUBLE_EQ(sphere->sphere().radius(), 2.5);
  EXPECT_TRUE(sphere->sphere().center().isEqualTo(OdGePoint3d::kOrigin));
  OdUInt16 colour = 0;
  ASSERT_TRUE(face->getColorIndex(colour));
  EXPECT_EQ(colour, 256);
}

TEST(AcisPrimitives, TorusClassesByRadii) {
  struct Case {
    double major;
    double minor;
    std::size_t vertices; // 0 for the doughnut, two apexes otherwise
    double apex;          // z of the first apex
  };
  // Where the tube's circle crosses the axis, z squared is minor squared less major squared: for 1
  // and 2 that is 4 - 1 = 3, and the sign of major drops out. For equal radii the formula gives 0,
  // yet the two apexes are expected slightly apart, at plus and minus 0.000001.
  const Case cases[] = {
      {10.0, 2.0, 0, 0.0},            // doughnut
      {1.0, 2.0, 2, std::sqrt(3.0)},  // apple
      {-1.0, 2.0, 2, std::sqrt(3.0)}, // lemon
      {2.0, 2.0, 2, 0.000001},        // vortex
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.major << ", " << c.minor);
    File file;
    file.createTorus(c.major, c.minor);
    EXPECT_EQ(file.version(), 700);
    ASSERT_EQ(file.faceList().size(), 1u);
    const auto* torus =
        dynamic_cast<const TorusDef*>(&firstFace(file)->surfaceRecord()->surfaceDef());
    ASSERT_NE(torus, nullptr);
    EXPECT_DOUBLE_EQ(torus->torus().majorRadius(), c.major);
    EXPECT_DOUBLE_EQ(torus->torus().minorRadius(),
                     c.vertices && c.major == c.minor ? c.major : c.minor);
    const std::vector<double> heights = apexHeights(file);
    // Has to stop the test on a mismatch, because the lines below index heights[0] and heights[1].
    ASSERT_EQ(heights.size(), c.vertices);
    if (c.vertices == 2) {
      // The tolerance is well below 0.000001, so the vortex's apexes cannot pass as a single point
      // at the origin.
      EXPECT_NEAR(heights[0], c.apex, 1e-9);
      EXPECT_NEAR(heights[1], -c.apex, 1e-9);
      EXPECT_EQ(file.edgeList().size(), 2u);
    }
  }
}

// The sphere made first is the witness: after each refused torus there must still be one face, and
// it must still lie on a SphereDef.
TEST(AcisPrimitives, TorusWithoutClassLeavesTheFileAsItWas) {
  File file;
  file.createSphere(1.0);
  // A negative minor radius, then a negative major larger in size than minor, then one equal to
  // it. The pair -2 and 2 is refused although 2 and 2 makes a vortex.
  for (const auto& radii : {std::pair{1.0, -1.0}, std::pair{-2.0, 1.0}, std::pair{-2.0, 2.0}}) {
    file.createTorus(radii.first, radii.second);
    ASSERT_EQ(file.faceList().size(), 1u);
    EXPECT_NE(dynamic_cast<const SphereDef*>(&firstFace(file)->surfaceRecord()->surfaceDef()),
              nullptr)
        << radii.first << ", " << radii.second;
  }
}

} // namespace

namespace {

TEST(AcisPrimitives, BoxHasSixFacesTwelveEdgesEightCorners) {
  File file;
  file.createBox(1.0, 2.0, 3.0);
  EXPECT_EQ(file.version(), 700);
  ASSERT_EQ(file.faceList().size(), 6u);
  EXPECT_EQ(file.edgeList().size(), 12u);
  ASSERT_EQ(file.vertexList().size(), 8u);
  EXPECT_EQ(file.bodyKind(), 2);
  // The set drops duplicates, so eight entries prove eight different corners. The absolute values
  // checked in the loop would also accept one corner repeated.
  std::set<std::tuple<double, double, double>> corners;
  for (const OdInt32 index : file.vertexList()) {
    OdGePoint3d point;
    dynamic_cast<Vertex*>(file.entityAt(index))->getPoint(point);
    // The box is centred on the origin, so sizes 1, 2 and 3 give half sizes 0.5, 1 and 1.5. These
    // are exact in binary, which allows plain equality.
    EXPECT_EQ(std::fabs(point.x), 0.5);
    EXPECT_EQ(std::fabs(point.y), 1.0);
    EXPECT_EQ(std::fabs(point.z), 1.5);
    corners.emplace(point.x, point.y, point.z);
  }
  EXPECT_EQ(corners.size(), 8u);
  // The top face first; every face's normal points out of the box.
  OdGeVector3d normal;
  ASSERT_TRUE(firstFace(file)->isPlanar(&normal));
  EXPECT_TRUE(normal.isEqualTo(OdGeVector3d::kZAxis));
  for (const OdInt32 index : file.faceList()) {
    const auto* face = dynamic_cast<Face*>(file.entityAt(index));
    ASSERT_TRUE(face->isPlanar(&normal));
    // Only the first result, the one for the normal itself, is used below. For the top face the
    // expected product is 1.5; a normal turned inward would give -1.5 and fail.
    const OdGeVector3d directions[2] = {normal, -normal};
    OdGePoint3d extremes[2];
    face->computeExtremePoints(directions, 2, extremes);
    // The face lies at its outward side: its points have the largest product with the normal.
    EXPECT_NEAR(normal.dotProduct(extremes[0].asVector()),
                std::fabs(normal.x) * 0.5 + std::fabs(normal.y) * 1.0 + std::fabs(normal.z) * 1.5,
                1e-12);
    OdUInt16 colour = 0;
    EXPECT_TRUE(face->getColorIndex(colour));
    EXPECT_EQ(colour, 256);
  }
  // Closed and consistently oriented: every edge has two coedges of opposite senses.
  for (const OdInt32 index : file.edgeList()) {
    const auto* edge = dynamic_cast<Edge*>(file.entityAt(index));
    ASSERT_EQ(edge->partnerCount(), 2);
    EXPECT_NE(edge->coedge()->isReversed(), edge->coedge()->partner()->isReversed());
  }
  EXPECT_EQ(file.recordCount(), 103);
}

} // namespace

namespace {

TEST(AcisPrimitives, FrustumAndCone) {
  struct Case {
    double top;
    std::size_t faces;
    std::size_t edges;
    OdInt32 records;
  };
  // Taking the top radius from 1 to 0 removes one face and six records, but the edge count stays
  // at two.
  for (const Case& c : {Case{1.0, 3, 2, 30}, Case{0.0, 2, 2, 24}}) {
    SCOPED_TRACE(c.top);
    File file;
    file.createFrustum(4.0, 2.0, 2.0, c.top);
    EXPECT_EQ(file.version(), 700);
    EXPECT_EQ(file.recordCount(), c.records);
    ASSERT_EQ(file.faceList().size(), c.faces);
    EXPECT_EQ(file.edgeList().size(), c.edges);
    EXPECT_EQ(file.bodyKind(), 2);
    const auto* cone =
        dynamic_cast<const ConeDef*>(&firstFace(file)->surfaceRecord()->surfaceDef());
    ASSERT_NE(cone, nullptr);
    // The side's apex: the cone's top, or above the frustum where the slope meets the axis.
    const OdGePoint3d apex = cone->apex();
    // Height 4 about the origin spans z from -2 to 2. With top radius 1 the radius falls from 2 to
    // 1 over that height, so it needs another 4 to reach 0, at z = 6. With top radius 0 it reaches
    // 0 at z = 2.
    if (c.top == 0.0) {
      EXPECT_TRUE(apex.isEqualTo(OdGePoint3d(0.0, 0.0, 2.0), OdGeTol(1e-9)));
    } else {
      EXPECT_TRUE(apex.isEqualTo(OdGePoint3d(0.0, 0.0, 6.0), OdGeTol(1e-9)));
    }
    OdUInt16 colour = 0;
    EXPECT_TRUE(firstFace(file)->getColorIndex(colour));
  }
}

} // namespace

namespace {

TEST(AcisPrimitives, WedgeHasFiveFacesNineEdgesSixCorners) {
  File file;
  file.createWedge(4.0, 2.0, 3.0);
  EXPECT_EQ(file.recordCount(), 80);
  ASSERT_EQ(file.faceList().size(), 5u);
  EXPECT_EQ(file.edgeList().size(), 9u);
  EXPECT_EQ(file.vertexList().size(), 6u);
  EXPECT_EQ(file.bodyKind(), 2);
  // The slope's normal, outward, is (z/2, 0, x/2) normalised.
  OdGeVector3d normal;
  // The slope is expected as the fifth face. For x = 4 and z = 3 its normal is (1.5, 0, 2) divided
  // by the length 2.5, that is (0.6, 0, 0.8).
  ASSERT_TRUE(dynamic_cast<Face*>(file.entityAt(file.faceList()[4]))->isPlanar(&normal));
  EXPECT_TRUE(normal.isEqualTo(OdGeVector3d(1.5, 0.0, 2.0).normal()));
  for (const OdInt32 index : file.edgeList()) {
    const auto* edge = dynamic_cast<Edge*>(file.entityAt(index));
    ASSERT_EQ(edge->partnerCount(), 2);
    EXPECT_NE(edge->coedge()->isReversed(), edge->coedge()->partner()->isReversed());
  }
}

} // namespace

namespace {

TEST(AcisPrimitives, RegionsFromCurves) {
  const OdGePoint3d corners[4] = {{0, 0, 1}, {2, 0, 1}, {2, 2, 1}, {0, 2, 1}};
  // Owns the segments, while curves below only borrows them, so it has to live as long as curves
  // is in use.
  std::vector<std::unique_ptr<OdGeCurve3d>> square;
  for (int i = 0; i < 4; ++i)
    square.push_back(std::make_unique<OdGeLineSeg3d>(corners[i], corners[(i + 1) % 4]));
  std::vector<const OdGeCurve3d*> curves;
  for (const auto& curve : square)
    curves.push_back(curve.get());

  File file;
  ASSERT_TRUE(file.createRegion(curves.data(), 4));
  EXPECT_EQ(file.bodyKind(), 3);
  EXPECT_EQ(file.faceList().size(), 1u);
  EXPECT_EQ(file.edgeList().size(), 4u);
  EXPECT_EQ(file.vertexList().size(), 4u);
  OdGeVector3d normal;
  ASSERT_TRUE(firstFace(file)->isPlanar(&normal));
  // Parallel accepts both directions, so the test leaves open which way the region faces.
  EXPECT_TRUE(normal.isParallelTo(OdGeVector3d::kZAxis));

  const OdGeCircArc3d circle(OdGePoint3d(1, 1, 0), OdGeVector3d::kZAxis, 3.0);
  const OdGeCurve3d* single[1] = {&circle};
  // The same File is used again, so the call has to replace the square: one edge is expected
  // afterwards, not five.
  ASSERT_TRUE(file.createRegion(single, 1));
  EXPECT_EQ(file.bodyKind(), 3);
  EXPECT_EQ(file.edgeList().size(), 1u);
  // A full circle ends where it starts, so its one edge needs one vertex.
  EXPECT_EQ(file.vertexList().size(), 1u);

  // Curves in no one plane, or none: false and an empty file.
  const OdGeLineSeg3d rising(corners[3], OdGePoint3d(0, 0, 5));
  // The closing segment gives way to one from (0, 2, 1) to (0, 0, 5), which leaves the plane z =
  // 1. Unlike a refused torus, a refused region also clears what the file held before.
  curves[3] = &rising;
  EXPECT_FALSE(file.createRegion(curves.data(), 4));
  EXPECT_EQ(file.entityCount(), 0);
  EXPECT_EQ(file.bodyKind(), 0);
  EXPECT_FALSE(file.createRegion(nullptr, 0));
  EXPECT_EQ(file.entityCount(), 0);
}

} // namespace
