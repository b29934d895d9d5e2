// The conveyor framework: base forwarding of the primitive interface, nodes, entry points,
// connectors, the extrusion node, and a chain wired in either order.

#include "graphics/vectorise/conveyor/AddExtrusion.h"
#include "graphics/vectorise/conveyor/OdGiConveyorNode.h"
#include "graphics/vectorise/conveyor/OdGiEmptyGeometry.h"
#include "graphics/vectorise/testsupport/OdTestConveyorChecks.h"
#include "graphics/vectorise/testsupport/OdTestConveyorRecorder.h"
#include "graphics/vectorise/testsupport/OdTestGiFakes.h"
#include "graphics/vectorise/xform/OdGiXformImpl.h"

#include "geometry/values/OdGeExtents3d.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// A node with its own geometry that records what reaches it.
class RecordingNode : public OdGiConveyorNodeImpl<RecordingNode>, public OdTestConveyorRecorder {};

// Members are built in declaration order, so the runtime is up before the module scope and the
// recorder. Nodes and entry points created in a test body are destroyed before the fixture, so
// m_recorder outlives the outputs that point at it.
class GiConveyor : public ::testing::Test {
protected:
  OdTestStartedRuntime m_runtime;
  OdTestGiModuleScope m_module;
  OdTestConveyorRecorder m_recorder;
};

// The first point is the origin, so it shows a translation alone. The second has unequal x and y,
// so scaling by 2 gives (2, 4, 0) and moving by 5 along x gives (6, 2, 0), which cannot be
// confused.
const OdGePoint3d kLine[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 2, 0)};

TEST_F(GiConveyor, BaseOperationsForwardToTheirPlainForms) {
  const OdGePoint3d p(1, 2, 3);
  const OdGeVector3d d(4, 5, 6);
  // These direct calls are recorded under their own names and take slots 0 and 1 of the recorder,
  // so the text and the shell checked below sit at 2 and 3.
  m_recorder.xlineDirProc(p, d);
  m_recorder.rayDirProc(p, d);
  const OdGeExtents3d box;
  // The base form drops the extents and passes the rest on, so this must arrive as textProc with
  // its raw flag and extrusion intact.
  m_recorder.textProcEx(p, d, d, u"ab", 2, true, nullptr, &d, &box);
  // A face list holds a vertex count followed by that many indices: 3, then 0, 1, 2, so its length
  // is 4 for one triangle. The three vertices may coincide because only the forwarding is checked.
  const OdInt32 faces[] = {3, 0, 1, 2};
  const OdGePoint3d triangle[] = {p, p, p};
  OdGiFaceData faceData;
  m_recorder.ttfPolyDrawProc(3, triangle, 4, faces, nullptr, &faceData);
  // xlineDirProc and rayDirProc are overridden by the recorder; the base forms are checked on a
  // geometry that does not.
  class PlainGeometry : public OdTestConveyorRecorder {
  public:
    // The qualified call switches off virtual dispatch, so the base body runs. The plain call it
    // makes in turn is virtual again and ends in the recorder.
    void xlineDirProc(const OdGePoint3d& point, const OdGeVector3d& direction) override {
      OdGiConveyorGeometry::xlineDirProc(point, direction);
    }
    void rayDirProc(const OdGePoint3d& point, const OdGeVector3d& direction) override {
      OdGiConveyorGeometry::rayDirProc(point, direction);
    }
  } plain;
  plain.xlineDirProc(p, d);
  plain.rayDirProc(p, d);
  ASSERT_EQ(plain.calls().size(), 2u);
  EXPECT_EQ(plain.calls()[0].name, "xlineProc");
  // The through point is the base point plus the direction: (1, 2, 3) + (4, 5, 6) = (5, 7, 9).
  EXPECT_EQ(plain.calls()[0].points, (std::vector<OdGePoint3d>{p, OdGePoint3d(5, 7, 9)}));
  EXPECT_EQ(plain.calls()[1].name, "rayProc");
  EXPECT_EQ(plain.calls()[1].points, (std::vector<OdGePoint3d>{p, OdGePoint3d(5, 7, 9)}));

  ASSERT_EQ(m_recorder.calls().size(), 4u) << m_recorder.describe();
  const OdTestConveyorCall& text = m_recorder.calls()[2];
  EXPECT_EQ(text.name, "textProc");
  EXPECT_EQ(text.text, u"ab");
  EXPECT_TRUE(text.raw);
  ASSERT_TRUE(text.extrusion);
  EXPECT_EQ(*text.extrusion, d);
  const OdTestConveyorCall& shell = m_recorder.calls()[3];
  EXPECT_EQ(shell.name, "shellProc");
  // The face list goes through unchanged. Face data is the only one of the three attribute blocks
  // that ttfPolyDrawProc can pass on, so edge and vertex data must be absent.
  EXPECT_EQ(shell.faceList, (std::vector<OdInt32>{3, 0, 1, 2}));
  EXPECT_FALSE(shell.hasEdgeData);
  EXPECT_TRUE(shell.hasFaceData);
  EXPECT_FALSE(shell.hasVertexData);

  EXPECT_EQ(odgiEmptyGeometry.boundBlockSupport(), 0u);
  EXPECT_FALSE(odgiEmptyGeometry.boundBlockProc(65, p, nullptr));
}

TEST_F(GiConveyor, FreshOutputsDrawIntoTheEmptyGeometry) {
  OdGiConveyorEntryPoint entry;
  OdGiConveyorConnector connector;
  OdStaticRxObject<RecordingNode> node;
  // Addresses are compared because every unset output has to share the one global empty geometry,
  // not just some geometry that draws nothing.
  EXPECT_EQ(&entry.destGeometry(), &odgiEmptyGeometry);
  EXPECT_EQ(&connector.destGeometry(), &odgiEmptyGeometry);
  EXPECT_EQ(&node.output().destGeometry(), &odgiEmptyGeometry);
  // Drawing through an unset output must be harmless and must not loop back into the node, whose
  // own call list stays empty.
  entry.destGeometry().polylineProc(2, kLine);
  node.output().destGeometry().circleProc(kLine[0], 1.0, OdGeVector3d::kZAxis);
  EXPECT_TRUE(node.calls().empty());
  // The sources list is made with room for one source and grows by one.
  EXPECT_EQ(node.sources().physicalLength(), 1u);
  EXPECT_EQ(node.sources().growLength(), 1);
}

TEST_F(GiConveyor, NodeSourcesAreListedAsAddedAndRemovedOnce) {
  OdStaticRxObject<RecordingNode> node;
  OdGiConveyorEntryPoint entry;
  node.input().addSourceNode(entry);
  // The list does not filter duplicates, so each addition has to be matched by a removal.
  node.input().addSourceNode(entry);
  EXPECT_EQ(node.sources().length(), 2u);
  EXPECT_EQ(&entry.destGeometry(), static_cast<OdGiConveyorGeometry*>(&node));

  // One removal takes out one listing but also resets the entry to the empty geometry, although
  // the entry is still listed once.
  node.input().removeSourceNode(entry);
  EXPECT_EQ(node.sources().length(), 1u);
  EXPECT_EQ(&entry.destGeometry(), &odgiEmptyGeometry);
  // The next relink points the remaining entry back at the node.
  node.output().setDestGeometry(m_recorder);
  EXPECT_EQ(&entry.destGeometry(), static_cast<OdGiConveyorGeometry*>(&node));
  EXPECT_TRUE(odTestSourcesPointAtInput(node));

  // Removing a source that is not there changes nothing.
  OdGiConveyorEntryPoint stranger;
  // The stranger gets a destination first; otherwise a wrongful reset to the empty geometry would
  // go unnoticed.
  stranger.setDestGeometry(m_recorder);
  node.input().removeSourceNode(stranger);
  EXPECT_EQ(&stranger.destGeometry(), &m_recorder);
  EXPECT_EQ(node.sources().length(), 1u);

  // replaceDestGeometry tells no source.
  OdTestConveyorRecorder other;
  node.replaceDestGeometry(other);
  EXPECT_EQ(&node.destGeometry(), &other);
}

TEST_F(GiConveyor, ConnectorPassesItsDestinationToItsSources) {
  OdGiConveyorConnector connector;
  OdGiConveyorEntryPoint first;
  OdGiConveyorEntryPoint second;
  // The first source is added before the destination is known and the second after it. Both must
  // end at the recorder: setDestGeometry pushes to the sources already listed, and addSourceNode
  // hands over the current destination.
  connector.addSourceNode(first);
  connector.setDestGeometry(m_recorder);
  connector.addSourceNode(second);
  EXPECT_EQ(&first.destGeometry(), &m_recorder);
  EXPECT_EQ(&second.destGeometry(), &m_recorder);
  // A source removed from a connector keeps drawing into the connector's destination.
  connector.removeSourceNode(first);
  EXPECT_EQ(&first.destGeometry(), &m_recorder);
  OdTestConveyorRecorder other;
  // Only listed sources hear of the change, so the removed one stays on the old recorder. This
  // differs from a node, where removal resets the source to the empty geometry.
  connector.setDestGeometry(other);
  EXPECT_EQ(&first.destGeometry(), &m_recorder);
  EXPECT_EQ(&second.destGeometry(), &other);
}

TEST_F(GiConveyor, AddExtrusionGivesCurvesItsThicknessAndBypassesWithoutOne) {
  OdStaticRxObject<AddExtrusion> node;
  OdGiConveyorEntryPoint entry;
  node.input().addSourceNode(entry);
  node.output().setDestGeometry(m_recorder);
  // Bypassed: the source draws straight into the destination, everything arrives unchanged.
  EXPECT_EQ(&entry.destGeometry(), &m_recorder);
  const OdGeVector3d own(0, 0, 7);
  const OdGeVector3d callers(1, 0, 0);
  entry.destGeometry().polygonProc(2, kLine, nullptr, &callers);
  ASSERT_EQ(m_recorder.calls().size(), 1u);
  EXPECT_EQ(*m_recorder.calls()[0].extrusion, callers);

  m_recorder.clear();
  // A non-null extrusion ends the bypass, which has to relink the sources at once, without another
  // call to the input or the output.
  node.setExtrusion(&own);
  EXPECT_EQ(&entry.destGeometry(), static_cast<OdGiConveyorGeometry*>(&node));
  EXPECT_TRUE(odTestSourcesPointAtInput(node));
  // The reference is taken after the switch. One fetched while the node was bypassed would still
  // lead straight to the recorder.
  OdGiConveyorGeometry& geometry = entry.destGeometry();
  geometry.polylineProc(2, kLine, nullptr, &callers, 5);
  geometry.circleProc(kLine[0], 2.0, OdGeVector3d::kZAxis, nullptr);
  geometry.circularArcProc(kLine[0], kLine[1], OdGePoint3d(2, 0, 0), kOdGiArcSimple, &callers);
  geometry.polygonProc(2, kLine, nullptr, &callers);
  const OdInt32 faces[] = {2, 0, 1};
  geometry.shellProc(2, kLine, 3, faces);
  geometry.textProc(kLine[0], callers, callers, u"a", 1, false, nullptr);
  // Six primitives go in and three come out: the polyline, the circle and the three-point arc. The
  // active node drops the polygon, the shell and the text. The survivors carry the node's
  // thickness whether the caller passed its own extrusion or null.
  ASSERT_EQ(m_recorder.calls().size(), 3u) << m_recorder.describe();
  for (const OdTestConveyorCall& call : m_recorder.calls()) {
    SCOPED_TRACE(call.name);
    ASSERT_TRUE(call.extrusion);
    EXPECT_EQ(*call.extrusion, own);
  }
  EXPECT_EQ(m_recorder.calls()[0].marker, 5);

  // Switched off again: back to bypassing.
  node.setExtrusion(nullptr);
  EXPECT_EQ(&entry.destGeometry(), &m_recorder);
}

TEST_F(GiConveyor, BypassedNodePassesANewDestinationToItsSources) {
  OdStaticRxObject<OdGiXformImpl> xform;
  OdGiConveyorEntryPoint entry;
  xform.input().addSourceNode(entry);
  xform.output().setDestGeometry(m_recorder);
  // No transform has been set yet, so the node is bypassed and the entry sees the recorder
  // directly.
  EXPECT_EQ(&entry.destGeometry(), &m_recorder);
  OdTestConveyorRecorder other;
  xform.output().setDestGeometry(other);
  EXPECT_EQ(&entry.destGeometry(), &other);
  // Active, the node keeps its sources on its own geometry.
  xform.setTransform(OdGeMatrix3d::scaling(2.0));
  xform.output().setDestGeometry(m_recorder);
  // The new destination changes only where the node itself draws; handing it to the entry would
  // skip the scaling.
  EXPECT_EQ(&entry.destGeometry(), static_cast<OdGiConveyorGeometry*>(&xform));
}

// entry point → AddExtrusion → transform → connector → recorder, built from either end; after
// every change the wiring holds and a polyline drawn at the entry arrives exactly once.
TEST_F(GiConveyor, ChainWiredInEitherOrderFollowsEveryChange) {
  for (bool sourcesFirst : {true, false}) {
    SCOPED_TRACE(sourcesFirst ? "sources first" : "destination first");
    OdGiConveyorEntryPoint entry;
    OdStaticRxObject<AddExtrusion> extrusion;
    OdStaticRxObject<OdGiXformImpl> xform;
    OdGiConveyorConnector connector;
    OdTestConveyorRecorder recorder;
    if (sourcesFirst) {
      // With the sources wired first, the destination set last has to travel back through the
      // connector and both bypassed nodes to reach the entry.
      extrusion.input().addSourceNode(entry);
      xform.input().addSourceNode(extrusion.output());
      connector.addSourceNode(xform.output());
      connector.setDestGeometry(recorder);
    } else {
      // In this order each addSourceNode has to pass on a destination that is already known
      // downstream.
      connector.setDestGeometry(recorder);
      connector.addSourceNode(xform.output());
      xform.input().addSourceNode(extrusion.output());
      extrusion.input().addSourceNode(entry);
    }
    const OdGeVector3d thickness(0, 0, 3);
    // offset and scale restate what the matrix should do to a point, as point * scale + offset, so
    // the expected result is not computed with the matrix under test.
    struct Step {
      const char* name;
      OdGeMatrix3d matrix;
      bool extruded;
      OdGeVector3d offset;
      double scale;
    };
    // The sequence goes through the bypass states: both nodes bypassed, transform only, both
    // active with two different matrices, extrusion only, and both bypassed again. Each step
    // starts from the state the previous one left.
    const Step steps[] = {
        {"identity", OdGeMatrix3d::kIdentity, false, OdGeVector3d(), 1.0},
        {"translation", OdGeMatrix3d::translation(OdGeVector3d(5, 0, 0)), false,
         OdGeVector3d(5, 0, 0), 1.0},
        {"translation extruded", OdGeMatrix3d::translation(OdGeVector3d(5, 0, 0)), true,
         OdGeVector3d(5, 0, 0), 1.0},
        {"scale extruded", OdGeMatrix3d::scaling(2.0), true, OdGeVector3d(), 2.0},
        {"identity extruded", OdGeMatrix3d::kIdentity, true, OdGeVector3d(), 1.0},
        {"back to identity", OdGeMatrix3d::kIdentity, false, OdGeVector3d(), 1.0},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.name);
      xform.setTransform(step.matrix);
      extrusion.setExtrusion(step.extruded ? &thickness : nullptr);
      EXPECT_TRUE(odTestSourcesPointAtInput(extrusion));
      EXPECT_TRUE(odTestSourcesPointAtInput(xform));
      recorder.clear();
      // The entry's destination is read anew in each step, because a switched bypass moves it
      // between the extrusion node, the transform node and the recorder. Exactly one call shows
      // that no node is skipped into a dead end or visited by two routes.
      entry.destGeometry().polylineProc(2, kLine);
      ASSERT_EQ(recorder.calls().size(), 1u) << recorder.describe();
      const OdTestConveyorCall& call = recorder.calls()[0];
      EXPECT_EQ(call.name, "polylineProc");
      ASSERT_EQ(call.points.size(), 2u);
      EXPECT_TRUE(call.points[0].isEqualTo(OdGePoint3d::kOrigin + step.offset));
      EXPECT_TRUE(call.points[1].isEqualTo(kLine[1] * step.scale + step.offset));
      EXPECT_EQ(call.extrusion.has_value(), step.extruded);
      // The extrusion node comes before the transform, so the thickness is transformed too: (0, 0,
      // 3) arrives as (0, 0, 6) under the scaling by 2, while a translation leaves it unchanged.
      if (step.extruded)
        EXPECT_TRUE(call.extrusion->isEqualTo(thickness * step.scale));
    }
  }
}

} // namespace
