// The conveyor embranchment: one stream of primitives to two destinations, wired straight to
// one of them when the other is empty.

#include "graphics/vectorise/conveyor/OdGiConveyorEmbranchment.h"
#include "graphics/vectorise/testsupport/OdTestConveyorChecks.h"
#include "graphics/vectorise/testsupport/OdTestConveyorRecorder.h"
#include "graphics/vectorise/testsupport/OdTestGiFakes.h"

#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/values/OdGeExtents3d.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "runtime/objects/OdError.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Fixture for one embranchment with two recorders and a source. Tests that link m_source take it
// out again before they end, and those that set the draw context reset it to null.
class GiEmbranchment : public ::testing::Test {
protected:
  void SetUp() override {
    // The node is created here and not in a member initializer, so the runtime and the module
    // scope already exist.
    m_node = OdGiConveyorEmbranchment::createObject();
    m_drawContext.m_pContext = &m_context;
    m_drawContext.m_pView = &m_view;
  }
  // The cast is unchecked and relies on createObject giving an OdGiConveyorEmbranchmentImpl. It
  // opens up the source list and the primitive calls, which the tests use directly.
  OdGiConveyorEmbranchmentImpl& impl() {
    return static_cast<OdGiConveyorEmbranchmentImpl&>(*m_node);
  }

  OdTestStartedRuntime m_runtime;
  OdTestGiModuleScope m_module;
  OdStaticRxObject<OdTestGiContext> m_context;
  OdStaticRxObject<OdTestGsView> m_view;
  OdTestConveyorContext m_drawContext;
  OdGiConveyorEmbranchmentPtr m_node;
  OdTestConveyorRecorder m_first;
  OdTestConveyorRecorder m_second;
  OdGiConveyorEntryPoint m_source;
};

TEST_F(GiEmbranchment, TheEffectiveTargetFollowsTheDestinations) {
  m_node->input().addSourceNode(m_source);
  // Nothing set: the sources draw into the empty geometry.
  EXPECT_EQ(&m_source.destGeometry(), &odgiEmptyGeometry);
  // Only the second: straight to it.
  m_node->secondOutput().setDestGeometry(m_second);
  EXPECT_EQ(&m_source.destGeometry(), &m_second);
  // Both: the node itself.
  m_node->output().setDestGeometry(m_first);
  EXPECT_TRUE(odTestSourcesPointAtInput(impl()));
  // The node has several bases, so the comparison has to go through its geometry base; the address
  // of the whole object may differ.
  EXPECT_EQ(&m_source.destGeometry(), &static_cast<OdGiGeometrySimplifier&>(impl()));
  // Either reset to the empty geometry: straight to the other.
  m_node->secondOutput().setDestGeometry(odgiEmptyGeometry);
  EXPECT_EQ(&m_source.destGeometry(), &m_first);
  m_node->secondOutput().setDestGeometry(m_second);
  m_node->output().setDestGeometry(odgiEmptyGeometry);
  EXPECT_EQ(&m_source.destGeometry(), &m_second);
  // Rerouting the sources leaves the stored destinations alone: the second output still reports
  // its own.
  EXPECT_EQ(&m_node->secondOutput().destGeometry(), &m_second);

  // A source added twice is listed twice; removing it once removes the first entry.
  m_node->input().addSourceNode(m_source);
  EXPECT_EQ(impl().sources().length(), 2u);
  // The source is reset to the empty geometry although one listing remains, so its destination
  // alone does not tell whether it is still listed.
  m_node->input().removeSourceNode(m_source);
  EXPECT_EQ(impl().sources().length(), 1u);
  EXPECT_EQ(&m_source.destGeometry(), &odgiEmptyGeometry);
  // This takes out the second listing, leaving the node without sources before the fixture is torn
  // down.
  m_node->input().removeSourceNode(m_source);
}

TEST_F(GiEmbranchment, EveryPrimitiveReachesTheFirstDestinationThenTheSecond) {
  std::vector<std::string> order;
  // Both recorders write to one shared log, since two separate call lists could not show which
  // destination was served first. Only polylineProc logs, so the log gets two entries while each
  // recorder gets four calls.
  struct Logging : OdTestConveyorRecorder {
    std::vector<std::string>* log = nullptr;
    std::string name;
    void polylineProc(OdInt32 n, const OdGePoint3d* p, const OdGeVector3d* normal,
                      const OdGeVector3d* extrusion, OdGsMarker marker) override {
      log->push_back(name);
      OdTestConveyorRecorder::polylineProc(n, p, normal, extrusion, marker);
    }
  } first, second;
  first.log = second.log = &order;
  first.name = "first";
  second.name = "second";
  m_node->output().setDestGeometry(first);
  m_node->secondOutput().setDestGeometry(second);
  m_node->input().addSourceNode(m_source);
  // Taken once both destinations are set, this reference is the node itself; with only one set it
  // would be that destination and nothing would be duplicated.
  OdGiConveyorGeometry& in = m_source.destGeometry();
  const OdGePoint3d points[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)};
  in.polylineProc(2, points, nullptr, nullptr, 5);
  in.circleProc(OdGePoint3d(), 1.0, OdGeVector3d::kZAxis, nullptr);
  in.xlineProc(points[0], points[1]);
  // An empty face list is no reason to drop the shell: it counts as the fourth call on both sides.
  in.shellProc(2, points, 0, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
  ASSERT_EQ(first.calls().size(), 4u);
  ASSERT_EQ(second.calls().size(), 4u);
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_TRUE(odTestSameCall(first.calls()[i], second.calls()[i])) << i;
  EXPECT_EQ(first.calls()[0].marker, 5);
  // Not forwarded.
  EXPECT_EQ(impl().boundBlockSupport(), 0u);
  EXPECT_FALSE(impl().boundBlockProc(65, OdGePoint3d(), nullptr));
  m_node->input().removeSourceNode(m_source);
}

TEST_F(GiEmbranchment, NurbsCurvesAreTessellatedUnderTheirDrawContextFlag) {
  m_node->setDrawContext(&m_drawContext);
  OdGeDoubleArray deviations;
  // All five entries are equal, so the tolerance is the same whichever of them is read.
  deviations.resize(5, 0.01);
  m_node->setDeviation(deviations);
  m_node->output().setDestGeometry(m_first);
  m_node->secondOutput().setDestGeometry(m_second);
  OdGePoint3dArray controls;
  controls.append(OdGePoint3d(0, 0, 0));
  controls.append(OdGePoint3d(1, 1, 0));
  controls.append(OdGePoint3d(2, 0, 0));
  // Degree 2 with 3 control points needs 3 + 2 + 1 = 6 knots. The tripled end knots make the curve
  // start at (0, 0, 0) and end at (2, 0, 0).
  const double values[6] = {0, 0, 0, 1, 1, 1};
  const OdGeKnotVector knots(6, values);
  const OdGeNurbCurve3d curve(2, knots, controls, OdGeDoubleArray(), false);
  impl().nurbsProc(curve);
  EXPECT_EQ(m_first.callsNamed("nurbsProc").size(), 1u);
  EXPECT_EQ(m_second.callsNamed("nurbsProc").size(), 1u);
  m_first.clear();
  m_second.clear();
  // The flag is changed on the context after the node received it, so the node has to look it up
  // for each curve and must not keep an earlier answer.
  m_drawContext.m_drawContextFlags = 0x20;
  EXPECT_TRUE(m_node->testDrawContextFlags(0x20));
  EXPECT_FALSE(m_node->testDrawContextFlags(0x10));
  impl().nurbsProc(curve);
  // With the flag set the curve itself no longer arrives. Polylines take its place, equally many
  // on both sides.
  EXPECT_TRUE(m_first.callsNamed("nurbsProc").empty());
  EXPECT_FALSE(m_first.callsNamed("polylineProc").empty());
  EXPECT_EQ(m_first.calls().size(), m_second.calls().size());
  m_node->setDrawContext(nullptr);
  // Without a draw context no flag counts as set, although the context object still holds 0x20.
  EXPECT_FALSE(m_node->testDrawContextFlags(0x20));
}

TEST_F(GiEmbranchment, TextGoesOnWithItsCellAndRawBoxes) {
  // Keeps the boxes and then records the call as textProc. Text therefore counts under that name
  // by either route, and exCalls tells how much of it came with boxes.
  struct BoxRecorder : OdTestConveyorRecorder {
    std::vector<OdGeExtents3d> boxes;
    int exCalls = 0;
    void textProcEx(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v,
                    const OdChar* text, OdInt32 length, bool raw, const OdGiTextStyle* style,
                    const OdGeVector3d* extrusion, const OdGeExtents3d* extents) override {
      ++exCalls;
      // extents points at two boxes, the cell box at 0 and the raw box at 1. They are copied so
      // that the checks do not depend on the pointer after the call.
      boxes.assign(extents, extents + 2);
      textProc(position, u, v, text, length, raw, style, extrusion);
    }
  } first, second;
  m_node->setDrawContext(&m_drawContext);
  m_node->output().setDestGeometry(first);
  m_node->secondOutput().setDestGeometry(second);
  m_context.m_textBox = OdTestGiContext::TextBox{OdGePoint3d(0, -0.1, 0), OdGePoint3d(2, 0.8, 0),
                                                 OdGePoint3d(2.5, 0, 0)};
  OdGiTextStyle style;
  style.setTextSize(1.0);
  const OdChar text[] = u"AB";
  impl().textProc(OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, text, 2, false, &style,
                  nullptr);
  ASSERT_EQ(first.exCalls, 1);
  ASSERT_EQ(second.exCalls, 1);
  // Position, direction and size are all neutral here, so the raw box equals the first two points
  // the context was given.
  EXPECT_TRUE(first.boxes[1].minPoint().isEqualTo(OdGePoint3d(0, -0.1, 0)));
  EXPECT_TRUE(first.boxes[1].maxPoint().isEqualTo(OdGePoint3d(2, 0.8, 0)));
  // The cell box only has to differ from the raw one in at least one corner; its exact size is not
  // fixed here.
  EXPECT_FALSE(first.boxes[0].minPoint().isEqualTo(first.boxes[1].minPoint()) &&
               first.boxes[0].maxPoint().isEqualTo(first.boxes[1].maxPoint()));

  // Quick text: the cell box twice.
  m_context.m_quickText = true;
  impl().textProc(OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, text, 2, false, &style,
                  nullptr);
  EXPECT_TRUE(first.boxes[0].minPoint().isEqualTo(first.boxes[1].minPoint()));
  EXPECT_TRUE(first.boxes[0].maxPoint().isEqualTo(first.boxes[1].maxPoint()));

  // An empty raw box: plain textProc.
  m_context.m_textBox = OdTestGiContext::TextBox{OdGePoint3d(), OdGePoint3d(), OdGePoint3d()};
  impl().textProc(OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, text, 0, false, &style,
                  nullptr);
  // exCalls stays at 2 while textProc reaches 3: two texts came with boxes and the last one
  // without.
  EXPECT_EQ(first.exCalls, 2);
  EXPECT_EQ(second.exCalls, 2);
  EXPECT_EQ(first.callsNamed("textProc").size(), 3u);
  m_node->setDrawContext(nullptr);
}

TEST_F(GiEmbranchment, RegistrationErrorsAreReported) {
  try {
    OdGiConveyorEmbranchment::rxInit();
    // FAIL returns from the test and is reached only if the repeated registration does not throw.
    // An exception of another type is not caught here and fails the test as well.
    FAIL();
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eExtendedError);
  }
}

} // namespace
