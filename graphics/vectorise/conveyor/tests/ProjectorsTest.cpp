// The XY and plane projectors: enabling and disabling relink the sources; circles and arcs that
// do not face the projection direction become elliptical arcs; degenerate curves become point
// lists; extrusions along the direction vanish; normals inside shells and meshes follow the
// direction's sign rule; a set plane moves points onto it.
#include "graphics/vectorise/OdGiModule.h"
#include "graphics/vectorise/conveyor/OdGiProjector.h"
#include "graphics/vectorise/testsupport/OdTestConveyorRecorder.h"
#include "graphics/vectorise/testsupport/OdTestGiFakes.h"
#include "runtime/objects/RxClass.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kTol = 1e-9;

::testing::AssertionResult isPoint(const OdGePoint3d& p, double x, double y, double z) {
  if (p.isEqualTo(OdGePoint3d(x, y, z), OdGeTol(kTol)))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << p.x << ", " << p.y << ", " << p.z << ")";
}
#define EXPECT_POINT(actual, X, Y, Z) EXPECT_TRUE(isPoint((actual), (X), (Y), (Z)))

class Projectors : public ::testing::Test {
protected:
  // A projector created by name, fed by the entry point and drawing into the recorder.
  template <class Interface>
  OdSmartPtr<Interface> wired(const OdChar* className) {
    OdSmartPtr<Interface> node = Interface::cast(odrxCreateObjectByClassName(className).get());
    node->input().addSourceNode(m_entry);
    node->output().setDestGeometry(m_out);
    node->enable();
    return node;
  }
  OdGiConveyorGeometry& in() { return m_entry.destGeometry(); }
  // The one call recorded.
  const OdTestConveyorCall& only() {
    EXPECT_EQ(m_out.calls().size(), 1u) << m_out.describe();
    return m_out.calls().back();
  }

  OdTestStartedRuntime m_runtime;
  OdTestGiModuleScope m_module;
  OdGiConveyorEntryPoint m_entry;
  OdTestConveyorRecorder m_out;
};

TEST_F(Projectors, EnablingRelinksTheSources) {
  for (const OdChar* name : {u"OdGiXYProjector", u"OdGiPlaneProjector"}) {
    m_out.clear();
    const OdGiConveyorNodePtr node =
        OdGiConveyorNode::cast(odrxCreateObjectByClassName(name).get());
    ASSERT_FALSE(node.isNull());
    const OdGiXYProjectorPtr xy = OdGiXYProjector::cast(node.get());
    const OdGiPlaneProjectorPtr plane = OdGiPlaneProjector::cast(node.get());
    const auto setEnabled = [&](bool on) {
      if (xy)
        on ? xy->enable() : xy->disable();
      else
        on ? plane->enable() : plane->disable();
    };
    const auto enabled = [&] { return xy ? xy->enabled() : plane->enabled(); };

    // Created disabled: the source draws into the destination directly.
    node->input().addSourceNode(m_entry);
    node->output().setDestGeometry(m_out);
    EXPECT_FALSE(enabled());
    EXPECT_EQ(&m_entry.destGeometry(), &m_out);
    setEnabled(true);
    setEnabled(true);
    EXPECT_TRUE(enabled());
    EXPECT_NE(&m_entry.destGeometry(), &m_out);
    // A source added while enabled, and a new destination, keep the projection.
    OdGiConveyorEntryPoint second;
    node->input().addSourceNode(second);
    OdTestConveyorRecorder other;
    node->output().setDestGeometry(other);
    EXPECT_EQ(&second.destGeometry(), &m_entry.destGeometry());
    const OdGePoint3d line[2] = {{1, 2, 3}, {4, 5, 6}};
    second.destGeometry().polylineProc(2, line, nullptr, nullptr, 7);
    ASSERT_EQ(other.calls().size(), 1u);
    EXPECT_POINT(other.calls()[0].points[1], 4, 5, 0);
    EXPECT_EQ(other.calls()[0].marker, 7);
    // A tilted circle leaves as one elliptical arc.
    second.destGeometry().circleProc(OdGePoint3d(0, 0, 2), 1.0, OdGeVector3d(1, 0, 1), nullptr);
    ASSERT_EQ(other.calls().size(), 2u);
    EXPECT_EQ(other.calls()[1].name, "ellipArcProc");
    setEnabled(false);
    EXPECT_EQ(&m_entry.destGeometry(), &other);
    EXPECT_EQ(&second.destGeometry(), &other);
    node->input().removeSourceNode(second);
    node->input().removeSourceNode(m_entry);
  }
}

TEST_F(Projectors, CirclesAndArcsOutOfThePlaneBecomeEllipses) {
  const OdGiXYProjectorPtr xy = wired<OdGiXYProjector>(u"OdGiXYProjector");
  const OdGeVector3d tilted = OdGeVector3d(0, 1, 1).normal();

  // A tilted circle: one closed elliptical arc, both end points at its projected start.
  in().circleProc(OdGePoint3d(1, 1, 4), 2.0, tilted, nullptr);
  {
    const OdTestConveyorCall& call = only();
    EXPECT_EQ(call.name, "ellipArcProc");
    EXPECT_EQ(call.arcType, 2);
    ASSERT_TRUE(call.ellipArc.has_value());
    EXPECT_NEAR(call.ellipArc->majorRadius(), 2.0, kTol);
    EXPECT_NEAR(call.ellipArc->minorRadius(), 2.0 * std::sqrt(0.5), kTol);
    EXPECT_POINT(call.ellipArc->center(), 1, 1, 0);
    ASSERT_EQ(call.endPoints.size(), 2u);
    EXPECT_POINT(call.endPoints[0], call.endPoints[1].x, call.endPoints[1].y, 0);
    EXPECT_TRUE(call.ellipArc->startPoint().isEqualTo(call.endPoints[0], OdGeTol(kTol)));
  }
  // Facing the direction either way: still a circle, its normal by the sign rule.
  m_out.clear();
  in().circleProc(OdGePoint3d(1, 1, 4), 2.0, OdGeVector3d(0, 0, -3), nullptr);
  {
    const OdTestConveyorCall& call = only();
    EXPECT_EQ(call.name, "circleProc");
    EXPECT_EQ(call.radius, 2.0);
    EXPECT_EQ(call.normal, OdGeVector3d(0, 0, -1));
    EXPECT_POINT(call.points[0], 1, 1, 0);
  }
  // Radius 0: one point.
  m_out.clear();
  in().circleProc(OdGePoint3d(1, 1, 4), 0.0, tilted, nullptr);
  EXPECT_EQ(only().name, "polylineProc");
  EXPECT_EQ(only().points.size(), 1u);

  // Three collinear points: the circle and a simple arc as polylines, other arcs as polygons.
  const OdGePoint3d a(0, 0, 1), b(1, 1, 2), c(2, 2, 3);
  struct Collinear {
    int kind; // 0 circle, 1 simple arc, 2 chord arc
    const char* expected;
  } const collinear[] = {{0, "polylineProc"}, {1, "polylineProc"}, {2, "polygonProc"}};
  for (const Collinear& row : collinear) {
    m_out.clear();
    if (row.kind == 0)
      in().circleProc(a, b, c, nullptr);
    else
      in().circularArcProc(a, b, c, row.kind == 1 ? kOdGiArcSimple : kOdGiArcChord, nullptr);
    EXPECT_EQ(only().name, row.expected) << row.kind;
    ASSERT_EQ(only().points.size(), 3u) << row.kind;
    EXPECT_POINT(only().points[2], 2, 2, 0);
  }

  // A tilted three-point arc: an elliptical arc between the projected ends, same arc type.
  m_out.clear();
  in().circularArcProc(OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 1), OdGePoint3d(-1, 0, 0),
                       kOdGiArcSector, nullptr);
  EXPECT_EQ(only().name, "ellipArcProc");
  EXPECT_EQ(only().arcType, 1);
  ASSERT_EQ(only().endPoints.size(), 2u);
  EXPECT_POINT(only().endPoints[1], -1, 0, 0);
  // A three-point circle in a tilted plane: a full ellipse without end points.
  m_out.clear();
  in().circleProc(OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 1), OdGePoint3d(-1, 0, 0), nullptr);
  EXPECT_EQ(only().name, "ellipArcProc");
  EXPECT_TRUE(only().endPoints.empty());
  EXPECT_EQ(only().arcType, 2);
  // A centre-form arc: projected in place when facing the direction, else an elliptical arc.
  m_out.clear();
  in().circularArcProc(OdGePoint3d(0, 0, 2), 1.0, OdGeVector3d::kZAxis, OdGeVector3d(1, 0, 1),
                       std::numbers::pi / 2, kOdGiArcSimple, nullptr);
  EXPECT_EQ(only().name, "circularArcProc");
  EXPECT_EQ(only().vectors[0], OdGeVector3d(1, 0, 0));
  m_out.clear();
  in().circularArcProc(OdGePoint3d(0, 0, 2), 1.0, tilted, OdGeVector3d(1, 0, 0),
                       std::numbers::pi / 2, kOdGiArcSimple, nullptr);
  EXPECT_EQ(only().name, "ellipArcProc");
  EXPECT_TRUE(only().endPoints.empty());
}

TEST_F(Projectors, ExtrusionsNormalsAndFaceData) {
  const OdGiXYProjectorPtr xy = wired<OdGiXYProjector>(u"OdGiXYProjector");
  const OdGePoint3d square[4] = {{0, 0, 1}, {1, 0, 2}, {1, 1, 3}, {0, 1, 4}};
  // An extrusion along the direction vanishes; a slanted one keeps its in-plane part.
  const OdGeVector3d up(0, 0, 5), slanted(1, 0, 5), normal(0, 0, 1);
  in().polygonProc(4, square, &normal, &up);
  EXPECT_FALSE(only().extrusion.has_value());
  EXPECT_FALSE(only().normal.has_value());
  m_out.clear();
  in().polylineProc(4, square, &normal, &slanted, 3);
  ASSERT_TRUE(only().extrusion.has_value());
  EXPECT_EQ(*only().extrusion, OdGeVector3d(1, 0, 0));
  EXPECT_POINT(only().points[3], 0, 1, 0);

  // A shell of three faces, one of them a hole: two face normals, one per vertex.
  const OdGePoint3d points[9] = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {2, 0, 0}, {3, 0, 0},
                                 {3, 1, 0}, {4, 0, 2}, {5, 0, 2}, {5, 1, 2}};
  const OdInt32 faces[12] = {3, 0, 1, 2, -3, 3, 4, 5, 3, 6, 7, 8};
  const OdGeVector3d faceNormals[2] = {{0.2, 0, -1}, {0, 0.3, 1}};
  OdGeVector3d vertexNormals[9];
  for (int i = 0; i < 9; ++i)
    vertexNormals[i] = OdGeVector3d(1, 1, i % 2 ? -0.5 : 0.5);
  OdGiFaceData faceData;
  faceData.setNormals(faceNormals);
  OdGiVertexData vertexData;
  vertexData.setNormals(vertexNormals);
  m_out.clear();
  in().shellProc(9, points, 12, faces, nullptr, &faceData, &vertexData);
  ASSERT_EQ(only().name, "shellProc");
  EXPECT_EQ(only().faceNormals,
            (std::vector<OdGeVector3d>{OdGeVector3d(0, 0, -1), OdGeVector3d(0, 0, 1)}));
  ASSERT_EQ(only().vertexNormals.size(), 9u);
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(only().vertexNormals[i].z, i % 2 ? -1.0 : 1.0) << i;
  EXPECT_EQ(faceNormals[0], OdGeVector3d(0.2, 0, -1)); // the caller's arrays stay
  for (const OdGePoint3d& p : only().points)
    EXPECT_EQ(p.z, 0.0);
  // A damaged list whose last count runs past its end: that face takes no normal.
  const OdInt32 damaged[9] = {3, 0, 1, 2, -3, 3, 4, 5, 40};
  m_out.clear();
  in().shellProc(9, points, 9, damaged, nullptr, &faceData, nullptr);
  EXPECT_EQ(only().faceNormals, std::vector<OdGeVector3d>{OdGeVector3d(0, 0, -1)});

  // A 2 × 3 mesh: six vertex normals and (2 − 1) × (3 − 1) face normals.
  const OdGeVector3d cellNormals[2] = {{0, 0, -2}, {0, 0, 2}};
  faceData.setNormals(cellNormals);
  m_out.clear();
  in().meshProc(2, 3, points, nullptr, &faceData, &vertexData);
  ASSERT_EQ(only().name, "meshProc");
  EXPECT_EQ(only().faceNormals,
            (std::vector<OdGeVector3d>{OdGeVector3d(0, 0, -1), OdGeVector3d(0, 0, 1)}));
  EXPECT_EQ(only().vertexNormals.size(), 6u);

  // Text keeps its size in the plane and loses its height above it.
  m_out.clear();
  in().textProc(OdGePoint3d(1, 2, 3), OdGeVector3d(2, 0, 1), OdGeVector3d(0, 1, 1), u"ab", 2, false,
                nullptr, nullptr);
  EXPECT_POINT(only().points[0], 1, 2, 0);
  EXPECT_EQ(only().vectors, (std::vector<OdGeVector3d>{{2, 0, 0}, {0, 1, 0}}));
}

TEST_F(Projectors, APlaneProjectorMovesPointsOntoItsPlane) {
  const OdGiPlaneProjectorPtr plane = wired<OdGiPlaneProjector>(u"OdGiPlaneProjector");
  EXPECT_EQ(plane->projectionDirection(), OdGeVector3d::kZAxis);
  plane->setProjectionPlane(OdGePlane(OdGePoint3d(0, 0, 5), OdGeVector3d::kZAxis));
  const OdGePoint3d point(1, 2, 3);
  in().polylineProc(1, &point, nullptr, nullptr, -1);
  EXPECT_POINT(only().points[0], 1, 2, 5);

  // A slanted plane x = y through the origin: points move along its normal.
  const OdGeVector3d n = OdGeVector3d(1, -1, 0).normal();
  plane->setProjectionPlane(OdGePlane(OdGePoint3d::kOrigin, n));
  EXPECT_TRUE(plane->projectionDirection().isEqualTo(n));
  EXPECT_TRUE(plane->projectionPlane().normal().isEqualTo(n));
  m_out.clear();
  const OdGePoint3d off(2, 0, 7);
  in().polylineProc(1, &off, nullptr, nullptr, -1);
  EXPECT_POINT(only().points[0], 1, 1, 7);
  // A circle facing against the normal keeps the negated normal.
  m_out.clear();
  in().circleProc(OdGePoint3d(2, 0, 0), 1.0, -n * 3.0, nullptr);
  EXPECT_EQ(only().name, "circleProc");
  EXPECT_TRUE(only().normal->isEqualTo(-n));
  EXPECT_POINT(only().points[0], 1, 1, 0);
  // Extents are projected corner by corner.
  m_out.clear();
  const OdGePoint3d box[2] = {{0, 0, 0}, {2, 0, 1}};
  in().setExtentsProc(box, true);
  ASSERT_EQ(only().points.size(), 2u);
  EXPECT_POINT(only().points[0], 0, 0, 0);
  EXPECT_POINT(only().points[1], 1, 1, 1);
}

} // namespace
