// The transform node: classification, bypassing, the translation companion, and how circles,
// arcs, shells and vectors are carried.

#include "graphics/vectorise/testsupport/OdTestConveyorChecks.h"
#include "graphics/vectorise/testsupport/OdTestConveyorRecorder.h"
#include "graphics/vectorise/testsupport/OdTestGiFakes.h"
#include "graphics/vectorise/xform/OdGiXformImpl.h"

#include "geometry/values/OdGeScale3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// Wires entry point, node and recorder in a chain, so a call made through entry() reaches
// whichever geometry the node has linked and ends as a recorded call.
class GiXform : public ::testing::Test {
protected:
  GiXform() {
    m_xform.input().addSourceNode(m_entry);
    m_xform.output().setDestGeometry(m_recorder);
  }
  // Asked anew at each use because setTransform can relink the entry to the recorder, the node or
  // the companion; a reference kept across a matrix change could name the wrong one.
  OdGiConveyorGeometry& entry() { return m_entry.destGeometry(); }

  // Members are built in this order and destroyed in reverse: the runtime and the module must be
  // up before the node is constructed, and the recorder outlives the node that draws into it.
  OdTestStartedRuntime m_runtime;
  OdTestGiModuleScope m_module;
  OdTestConveyorRecorder m_recorder;
  OdStaticRxObject<OdGiXformImpl> m_xform;
  OdGiConveyorEntryPoint m_entry;
};

// Overwrites single entries, given as {row, column}, of a default matrix, which is the identity.
// {{0, 3}, 1.0} therefore moves x by 1, and {{3, 2}, 0.5} makes w depend on z.
OdGeMatrix3d withEntries(std::initializer_list<std::pair<std::pair<int, int>, double>> entries) {
  OdGeMatrix3d matrix;
  for (const auto& [at, value] : entries)
    matrix(at.first, at.second) = value;
  return matrix;
}

TEST_F(GiXform, ClassifiesItsMatrix) {
  struct Row {
    const char* name;
    OdGeMatrix3d matrix;
    OdGiXformImpl::Kind kind;
    bool mirror;
  };
  // The columns of the 3×3 part decide the kind. Scale 2 by 1 leaves them orthogonal but of
  // unequal length; the skew makes column 1 (0.5, 1, 0), no longer perpendicular to column 0; in
  // the last row columns 0 and 1 are both (1, 0, 0). The x mirror keeps unit, orthogonal columns,
  // so it is still a similarity and only its negative determinant sets the mirror flag.
  const Row rows[] = {
      {"identity", OdGeMatrix3d::kIdentity, OdGiXformImpl::kIdentity, false},
      {"translation", OdGeMatrix3d::translation(OdGeVector3d(1, 2, 3)), OdGiXformImpl::kTranslation,
       false},
      {"rotation and scale",
       OdGeMatrix3d::rotation(0.3, OdGeVector3d::kZAxis) * OdGeMatrix3d::scaling(2.0),
       OdGiXformImpl::kSimilarity, false},
      {"mirror in x", withEntries({{{0, 0}, -1.0}}), OdGiXformImpl::kSimilarity, true},
      {"scale 2 by 1", OdGeMatrix3d::scaling(OdGeScale3d(2, 1, 1)), OdGiXformImpl::kOrthogonal,
       false},
      {"shrink below 1", OdGeMatrix3d::scaling(0.5), OdGiXformImpl::kSimilarity, false},
      {"skew", withEntries({{{0, 1}, 0.5}}), OdGiXformImpl::kSkewed, false},
      {"zero axis", withEntries({{{2, 2}, 0.0}}), OdGiXformImpl::kDegenerate, false},
      {"parallel axes", withEntries({{{0, 1}, 1.0}, {{1, 1}, 0.0}}), OdGiXformImpl::kDegenerate,
       false},
  };
  // One node takes the rows in turn, so each matrix must fully replace the classification and the
  // link left by the row before, for instance the companion's link when the rotation follows the
  // translation.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    m_xform.setTransform(row.matrix);
    EXPECT_EQ(m_xform.kind(), row.kind);
    EXPECT_EQ(m_xform.isMirror(), row.mirror);
    EXPECT_FALSE(m_xform.isProjective());
    EXPECT_TRUE(odTestSourcesPointAtInput(m_xform));
  }
  // The bottom row becomes 0 0 0.5 1, which is no longer affine.
  m_xform.setTransform(withEntries({{{3, 2}, 0.5}}));
  EXPECT_TRUE(m_xform.isProjective());
}

TEST_F(GiXform, IdentityBypassesAndANewMatrixRelinks) {
  // No matrix has been set yet: a new node starts as the identity and already bypasses itself.
  EXPECT_EQ(&m_entry.destGeometry(), &m_recorder);
  m_xform.setTransform(OdGeMatrix3d::scaling(3.0));
  // The cast picks the geometry base of the node, which inherits from several classes; that
  // subobject's address is what the entry holds.
  EXPECT_EQ(&m_entry.destGeometry(), static_cast<OdGiConveyorGeometry*>(&m_xform));
  m_xform.setTransform(OdGeMatrix3d::kIdentity);
  EXPECT_EQ(&m_entry.destGeometry(), &m_recorder);
}

TEST_F(GiXform, TranslationGoesToOneCompanionThatKeepsCircles) {
  m_xform.setTransform(OdGeMatrix3d::translation(OdGeVector3d(1, 2, 0)));
  OdGiXformOptimizer* companion = m_xform.optimizer();
  ASSERT_NE(companion, nullptr);
  // Kept to show below that a second translation leaves the entry pointing at the same address.
  OdGiConveyorGeometry* linked = &m_entry.destGeometry();
  EXPECT_EQ(linked, companion->optimizedGeometry());
  entry().circleProc(OdGePoint3d(1, 1, 0), 2.0, OdGeVector3d::kZAxis);
  ASSERT_EQ(m_recorder.calls().size(), 1u);
  EXPECT_EQ(m_recorder.calls()[0].name, "circleProc");
  // (1, 1, 0) + (1, 2, 0) = (2, 3, 0). Radius and normal are unaffected by a translation, so they
  // are compared exactly.
  EXPECT_EQ(m_recorder.calls()[0].points[0], OdGePoint3d(2, 3, 0));
  EXPECT_EQ(m_recorder.calls()[0].radius, 2.0);
  EXPECT_EQ(*m_recorder.calls()[0].normal, OdGeVector3d::kZAxis);

  // Another translation: the same companion, no relink, the new offset.
  m_xform.setTransform(OdGeMatrix3d::translation(OdGeVector3d(0, 0, 5)));
  EXPECT_EQ(m_xform.optimizer(), companion);
  EXPECT_EQ(&m_entry.destGeometry(), linked);
  m_recorder.clear();
  const OdGePoint3d point(1, 1, 1);
  entry().polylineProc(1, &point);
  // The new vector replaces the old one: (1, 1, 1) + (0, 0, 5) = (1, 1, 6). Adding both
  // translations would give (2, 3, 6).
  EXPECT_EQ(m_recorder.calls()[0].points[0], OdGePoint3d(1, 1, 6));
}

TEST_F(GiXform, SimilarityCarriesCirclesAndArcs) {
  // Rotation by 90 degrees about z with uniform scale 2.
  m_xform.setTransform(OdGeMatrix3d::rotation(kPi / 2, OdGeVector3d::kZAxis) *
                       OdGeMatrix3d::scaling(2.0));
  entry().circleProc(OdGePoint3d(1, 0, 0), 1.0, OdGeVector3d::kZAxis);
  ASSERT_EQ(m_recorder.calls().size(), 1u);
  // The right-hand factor acts first: the scale takes (1, 0, 0) to (2, 0, 0), then the quarter
  // turn takes that to (0, 2, 0). The comparison has a tolerance because the cosine of a rounded
  // π/2 is not exactly zero.
  EXPECT_TRUE(m_recorder.calls()[0].points[0].isEqualTo(OdGePoint3d(0, 2, 0)));
  EXPECT_NEAR(m_recorder.calls()[0].radius, 2.0, 1e-12);

  // A mirror in x: the arc's normal is the cross product of the carried vectors.
  m_recorder.clear();
  m_xform.setTransform(withEntries({{{0, 0}, -1.0}}));
  const OdGeVector3d normal = OdGeVector3d::kZAxis;
  const OdGeVector3d start(1, 0, 0);
  entry().circularArcProc(OdGePoint3d(2, 0, 0), 1.0, normal, start, kPi / 2, kOdGiArcSector);
  ASSERT_EQ(m_recorder.calls().size(), 1u);
  const OdTestConveyorCall& arc = m_recorder.calls()[0];
  EXPECT_EQ(arc.name, "circularArcProc");
  EXPECT_EQ(arc.points[0], OdGePoint3d(-2, 0, 0));
  EXPECT_EQ(arc.vectors[0], OdGeVector3d(-1, 0, 0));
  const OdGeVector3d carriedCross(0, 1, 0); // M3 · (n × s), n × s = (0, 1, 0)
  // (-1, 0, 0) × (0, 1, 0) = (0, 0, -1), so the normal flips while the sweep stays positive. A
  // quarter turn about -z from (-1, 0, 0) ends at (0, 1, 0), the mirror image of the original end;
  // with the normal left at +z the arc would end at (0, -1, 0).
  EXPECT_TRUE(arc.normal->isEqualTo(OdGeVector3d(-1, 0, 0).crossProduct(carriedCross)));
  EXPECT_EQ(arc.sweep, kPi / 2);
  EXPECT_EQ(arc.arcType, kOdGiArcSector);
}

TEST_F(GiXform, NonUniformScaleTurnsCirclesIntoEllipticalArcs) {
  m_xform.setTransform(OdGeMatrix3d::scaling(OdGeScale3d(2, 1, 1)));
  entry().circleProc(OdGePoint3d::kOrigin, 1.0, OdGeVector3d::kZAxis);
  entry().circularArcProc(OdGePoint3d::kOrigin, 1.0, OdGeVector3d::kZAxis, OdGeVector3d::kXAxis,
                          kPi / 2, kOdGiArcSector);
  // Three points on one line determine no circle, so this overload has to fall back to a polyline
  // through them.
  const OdGePoint3d collinear[3] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0),
                                    OdGePoint3d(2, 0, 0)};
  const OdGeVector3d thickness(0, 0, 1);
  entry().circleProc(collinear[0], collinear[1], collinear[2], &thickness);
  ASSERT_EQ(m_recorder.calls().size(), 3u) << m_recorder.describe();

  const OdTestConveyorCall& circle = m_recorder.calls()[0];
  EXPECT_EQ(circle.name, "ellipArcProc");
  // A full circle arrives as a chord arc whose two end point overrides are the same start point,
  // so the closed curve meets itself exactly. The partial arc below keeps its own type and gets no
  // overrides.
  EXPECT_EQ(circle.arcType, kOdGiArcChord);
  EXPECT_NEAR(circle.ellipArc->majorRadius(), 2.0, 1e-12);
  EXPECT_NEAR(circle.ellipArc->minorRadius(), 1.0, 1e-12);
  ASSERT_EQ(circle.endPoints.size(), 2u);
  const OdGePoint3d start = circle.ellipArc->evalPoint(circle.ellipArc->startAng());
  EXPECT_TRUE(circle.endPoints[0].isEqualTo(start));
  EXPECT_TRUE(circle.endPoints[1].isEqualTo(start));

  const OdTestConveyorCall& arc = m_recorder.calls()[1];
  EXPECT_EQ(arc.name, "ellipArcProc");
  EXPECT_EQ(arc.arcType, kOdGiArcSector);
  EXPECT_TRUE(arc.endPoints.empty());

  const OdTestConveyorCall& line = m_recorder.calls()[2];
  EXPECT_EQ(line.name, "polylineProc");
  EXPECT_EQ(line.points.size(), 3u);
  EXPECT_FALSE(line.normal);
  // The extrusion is carried by the matrix too; this one looks unchanged because the scale along z
  // is 1.
  EXPECT_TRUE(line.extrusion->isEqualTo(thickness));
}

TEST_F(GiXform, ProjectiveMatrixSamplesCurves) {
  OdGeMatrix3d projective;
  projective(3, 2) = 0.5; // w = 1 + z / 2
  m_xform.setTransform(projective);
  entry().circleProc(OdGePoint3d::kOrigin, 1.0, OdGeVector3d::kZAxis);
  ASSERT_EQ(m_recorder.calls().size(), 1u);
  const OdTestConveyorCall& circle = m_recorder.calls()[0];
  EXPECT_EQ(circle.name, "polylineProc");
  // A full turn in steps of π/16 is 32 segments, hence 33 points with the closing one, which must
  // equal the first exactly and not just nearly.
  ASSERT_EQ(circle.points.size(), 33u);
  EXPECT_EQ(circle.points.front(), circle.points.back());
  EXPECT_EQ(circle.arcType, -1);

  m_recorder.clear();
  entry().textProc(OdGePoint3d(2, 4, 2), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, u"a", 1, false,
                   nullptr);
  // At z = 2, w = 1 + 2 / 2 = 2, and dividing (2, 4, 2) by it gives (1, 2, 1).
  EXPECT_TRUE(m_recorder.calls()[0].points[0].isEqualTo(OdGePoint3d(1, 2, 1)));
}

TEST_F(GiXform, MirrorTurnsShellLoopsAndTheirEdgeAttributes) {
  m_xform.setTransform(withEntries({{{0, 0}, -1.0}}));
  const OdGePoint3d vertices[4] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0),
                                   OdGePoint3d(0, 1, 0)};
  // The leading 4 is the vertex count of the loop. Its edges are 0-1, 1-2, 2-3 and 3-0, and the
  // attribute arrays hold one entry per edge in that order.
  const OdInt32 faces[] = {4, 0, 1, 2, 3};
  const OdUInt8 visibility[] = {1, 0, 1, 2};
  const OdGsMarker markers[] = {10, 11, 12, 13};
  OdGiEdgeData edges;
  edges.setVisibility(visibility);
  edges.setSelectionMarkers(markers);
  const OdGeVector3d faceNormals[] = {OdGeVector3d(2, 0, 0)};
  OdGiFaceData faceData;
  faceData.setNormals(faceNormals);
  entry().shellProc(4, vertices, 5, faces, &edges, &faceData);
  ASSERT_EQ(m_recorder.calls().size(), 1u);
  const OdTestConveyorCall& shell = m_recorder.calls()[0];
  // The loop keeps its first vertex and runs backwards, so its edges become 0-3, 3-2, 2-1 and 1-0.
  // Their markers are 13, 12, 11 and 10: reversing the whole attribute run keeps each value on its
  // own edge.
  EXPECT_EQ(shell.faceList, (std::vector<OdInt32>{4, 0, 3, 2, 1}));
  EXPECT_EQ(shell.edgeVisibility, (std::vector<OdUInt8>{2, 1, 0, 1}));
  EXPECT_EQ(shell.edgeMarkers, (std::vector<OdGsMarker>{13, 12, 11, 10}));
  // Face normals are the images under the 3×3 part, not normalised.
  ASSERT_EQ(shell.faceNormals.size(), 1u);
  EXPECT_EQ(shell.faceNormals[0], OdGeVector3d(-2, 0, 0));
  // Vertices keep their positions in the list, so the indices stay valid; only the coordinates are
  // mirrored.
  EXPECT_EQ(shell.points[1], OdGePoint3d(-1, 0, 0));
}

// Face lists come from drawings: every walk of one stops at its end, before the destination.
TEST_F(GiXform, FaceListRunningPastItsEndIsRefused) {
  const OdGePoint3d vertices[3];
  // The first loop is complete. The second claims five vertices, but only two entries remain of
  // the seven.
  const OdInt32 faces[] = {3, 0, 1, 2, 5, 0, 1};
  const OdGeVector3d normals[2];
  OdGiFaceData faceData;
  faceData.setNormals(normals);
  // The mirror needs the loops reversed and the face data needs a normal per face, so the four
  // combinations take different paths over the list. Each has to refuse it, including the plain
  // scale without face data.
  for (const OdGeMatrix3d& matrix : {OdGeMatrix3d::scaling(2.0), withEntries({{{0, 0}, -1.0}})}) {
    m_xform.setTransform(matrix);
    for (const OdGiFaceData* data :
         {static_cast<const OdGiFaceData*>(nullptr), static_cast<const OdGiFaceData*>(&faceData)}) {
      try {
        entry().shellProc(3, vertices, 7, faces, nullptr, data);
        ADD_FAILURE() << "accepted";
      } catch (const OdError& error) {
        EXPECT_EQ(error.code(), eInvalidIndex);
      }
    }
  }
  // The recorder must stay empty: the error has to come before any part of the shell is handed on.
  EXPECT_TRUE(m_recorder.calls().empty()) << m_recorder.describe();
}

TEST_F(GiXform, VectorsWithZeroImagesArriveNull) {
  // Squashing z: the z axis has a zero image.
  m_xform.setTransform(withEntries({{{2, 2}, 0.0}, {{0, 3}, 1.0}}));
  const OdGePoint3d points[2] = {OdGePoint3d(0, 0, 1), OdGePoint3d(1, 0, 1)};
  const OdGeVector3d up = OdGeVector3d::kZAxis;
  entry().polylineProc(2, points, &up, &up, 3);
  ASSERT_EQ(m_recorder.calls().size(), 1u);
  // Column 2 is zero, so both vectors map to zero length and are passed as null. The matrix also
  // moves x by 1; were that applied to vectors, the image would be (1, 0, 0) and not null.
  EXPECT_FALSE(m_recorder.calls()[0].normal);
  EXPECT_FALSE(m_recorder.calls()[0].extrusion);
  EXPECT_EQ(m_recorder.calls()[0].marker, 3);
}

TEST_F(GiXform, FlattenZAndUntransformedExtents) {
  m_xform.setTransform(OdGeMatrix3d::scaling(2.0));
  m_xform.setFlattenZ(true);
  const OdGePoint3d points[2] = {OdGePoint3d(1, 1, 1), OdGePoint3d(2, 2, 2)};
  entry().polylineProc(2, points);
  entry().circleProc(OdGePoint3d(0, 0, 1), 1.0, OdGeVector3d::kZAxis);
  entry().setExtentsProc(points, false);
  ASSERT_EQ(m_recorder.calls().size(), 3u);
  // The affine image of (2, 2, 2) is (4, 4, 4), and flattening then clears z.
  EXPECT_EQ(m_recorder.calls()[0].points[1], OdGePoint3d(4, 4, 0));
  // Flattening applies to carried point lists, not to a circle's centre, which keeps its z of 1 ·
  // 2 = 2.
  EXPECT_EQ(m_recorder.calls()[1].points[0], OdGePoint3d(0, 0, 2));
  // With the transform flag false the points pass through as given, neither scaled nor flattened,
  // and the flag goes on with them.
  EXPECT_EQ(m_recorder.calls()[2].points, (std::vector<OdGePoint3d>{points[0], points[1]}));
  EXPECT_FALSE(m_recorder.calls()[2].flag);
}

TEST_F(GiXform, PolylinePointsAreTheMatrixImagesOfEveryKind) {
  struct Row {
    const char* name;
    OdGeMatrix3d matrix;
    bool flatten;
    bool projective;
  };
  // A view's matrix: a uniform scale mirrored in y and moved, carried by its diagonal alone.
  const OdGeMatrix3d view = OdGeMatrix3d::translation(OdGeVector3d(400, 300, -1)) *
                            OdGeMatrix3d::scaling(OdGeScale3d(2.5, -2.5, 2.5));
  // The rotation about (1, 1, 1) fills the off-diagonal entries, so these rows need the full
  // matrix product, unlike the view above.
  const OdGeMatrix3d turned = OdGeMatrix3d::translation(OdGeVector3d(1, -2, 3)) *
                              OdGeMatrix3d::rotation(0.7, OdGeVector3d(1, 1, 1).normal()) *
                              OdGeMatrix3d::scaling(OdGeScale3d(2, 3, 4));
  const Row rows[] = {
      {"diagonal", view, false, false},
      {"diagonal flattened", view, true, false},
      {"turned", turned, false, false},
      {"turned flattened", turned, true, false},
      // Flattening is for affine matrices only.
      {"projective", withEntries({{{3, 2}, 0.5}, {{0, 1}, 0.25}}), true, true},
  };
  // Longer, then shorter than the call before: only each call's own points arrive.
  const std::vector<std::vector<OdGePoint3d>> polylines = {
      {{1, 2, 3}, {-4, 5, 0.5}, {7, -8, 9}},
      {{0, 0, 0}, {1e6, -1e-3, 2}, {-3.5, 2.25, -1}, {10, 20, 30}, {0.5, 0.5, 0.5}},
      {{9, 8, 7}, {-6, -5, -4}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    m_xform.setTransform(row.matrix);
    m_xform.setFlattenZ(row.flatten);
    ASSERT_EQ(m_xform.isProjective(), row.projective);
    m_recorder.clear();
    // The lengths are 3, 5 and 2, so the node's scratch points grow once and are then only partly
    // used. The last call would show leftovers if the count came from the buffer.
    for (const auto& points : polylines)
      entry().polylineProc(OdInt32(points.size()), points.data());
    ASSERT_EQ(m_recorder.calls().size(), polylines.size());
    for (std::size_t call = 0; call < polylines.size(); ++call) {
      const auto& carried = m_recorder.calls()[call].points;
      ASSERT_EQ(carried.size(), polylines[call].size());
      for (std::size_t i = 0; i < carried.size(); ++i) {
        // The matrix's own point product is the reference; for the projective row it includes the
        // division by w = 1 + z / 2. No test point has z = -2, where w would be zero.
        OdGePoint3d expected = row.matrix * polylines[call][i];
        if (row.flatten && !row.projective)
          expected.z = 0.0;
        // The tolerance grows with the distance from the origin: about 1e-9 near it, but some
        // 2.5e-3 for the point with x = 1e6 under the view matrix, where rounding errors are
        // larger too.
        const double reach = 1e-9 * (1.0 + expected.asVector().length());
        EXPECT_NEAR(carried[i].x, expected.x, reach) << call << " " << i;
        EXPECT_NEAR(carried[i].y, expected.y, reach) << call << " " << i;
        EXPECT_NEAR(carried[i].z, expected.z, reach) << call << " " << i;
      }
    }
  }
}

TEST_F(GiXform, CreatingThroughTheClassChecksRegistrationAndKind) {
  const OdGiXformPtr made = OdGiXform::createObject();
  EXPECT_FALSE(made.isNull());
  // A class that makes an object of another kind.
  OdRxClass* descriptor = OdGiXform::classDescriptor();
  // The descriptor belongs to the class and not to this test, so the replaced constructor is saved
  // here and put back at the end; otherwise later creations would get the drawable.
  const OdPseudoConstructorType original = descriptor->pseudoConstructor();
  descriptor->setPseudoConstructor(
      []() -> OdRxObjectPtr { return OdRxObjectPtr(odTestNewDrawable().get()); });
  try {
    OdGiXform::createObject();
    ADD_FAILURE() << "created";
  } catch (const OdError& error) {
    // The constructor did return an object, so the refusal comes from checking its kind, not from
    // a null result.
    EXPECT_EQ(error.code(), eNotThatKindOfClass);
  }
  descriptor->setPseudoConstructor(original);
}

} // namespace

// A plain TEST and not the fixture, whose module scope would load the module. Here only the
// runtime is started, so creation has to fail with the not-initialized error.
TEST(GiXformModule, CreatingWithoutTheModuleIsRefused) {
  OdTestStartedRuntime runtime;
  try {
    OdGiXform::createObject();
    ADD_FAILURE() << "created";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eNotInitializedYet);
  }
}
