// The spatial filter: whole primitives go to the inside, intersecting or outside output by their
// extents against a box and z limits.

#include "graphics/vectorise/clip/OdGiSpatialFilter.h"
#include "graphics/vectorise/testsupport/OdTestConveyorRecorder.h"
#include "graphics/vectorise/testsupport/OdTestGiFakes.h"
#include "graphics/vectorise/testsupport/OdTestPolyline.h"

#include "geometry/nurbs/OdGeKnotVector.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/values/OdGeExtents2d.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

class GiSpatialFilter : public ::testing::Test {
protected:
  void SetUp() override {
    m_filter = OdGiSpatialFilter::createObject();
    m_filter->output().setDestGeometry(m_outputs[0]);
    m_filter->intersectingOutput().setDestGeometry(m_outputs[1]);
    m_filter->outsideOutput().setDestGeometry(m_outputs[2]);
    m_filter->input().addSourceNode(m_source);
    m_drawContext.m_pContext = &m_context;
    m_filter->setDrawContext(&m_drawContext);
    OdGeDoubleArray deviations;
    deviations.resize(5, 0.01);
    m_filter->setDeviation(deviations);
  }
  void TearDown() override {
    m_filter->setDrawContext(nullptr);
    m_filter->input().removeSourceNode(m_source);
  }

  void setBox(double x0, double y0, double x1, double y1, bool lower = false, double lowerZ = 0.0,
              bool upper = false, double upperZ = 0.0) {
    m_filter->set(OdGeExtents2d(OdGePoint2d(x0, y0), OdGePoint2d(x1, y1)), lower, lowerZ, upper,
                  upperZ);
  }
  // "1", "2", "3" for the outputs that received calls, in order; "" for none.
  std::string received() {
    std::string which;
    for (int i = 0; i < 3; ++i)
      if (!m_outputs[i].calls().empty())
        which += char('1' + i);
    for (OdTestConveyorRecorder& output : m_outputs)
      output.clear();
    return which;
  }
  std::string line(const OdGePoint3d& a, const OdGePoint3d& b) {
    const OdGePoint3d points[] = {a, b};
    m_source.destGeometry().polylineProc(2, points);
    return received();
  }

  OdTestStartedRuntime m_runtime;
  OdTestGiModuleScope m_module;
  OdStaticRxObject<OdTestGiContext> m_context;
  OdTestConveyorContext m_drawContext;
  OdGiConveyorEntryPoint m_source;
  OdTestConveyorRecorder m_outputs[3];
  OdGiSpatialFilterPtr m_filter;
};

TEST_F(GiSpatialFilter, ExtentsDecideTheOutput) {
  struct Row {
    const char* name;
    OdGePoint3d a;
    OdGePoint3d b;
    bool lower;
    bool upper;
    const char* expected;
  };
  const Row rows[] = {
      {"inside", {1, 1, 0}, {9, 9, 0}, false, false, "1"},
      {"crossing", {5, 5, 0}, {15, 5, 0}, false, false, "2"},
      {"outside", {11, 11, 0}, {12, 12, 0}, false, false, "3"},
      {"on the boundary from inside", {10, 0, 0}, {10, 10, 0}, false, false, "1"},
      {"touching from outside", {10, 3, 0}, {12, 3, 0}, false, false, "2"},
      {"below the lower limit", {1, 1, -1}, {2, 2, -1}, true, false, "3"},
      {"through the lower limit", {1, 1, -1}, {2, 2, 1}, true, false, "2"},
      {"on the lower limit", {1, 1, 0}, {2, 2, 0}, true, false, "1"},
      {"above the upper limit", {1, 1, 6}, {2, 2, 7}, true, true, "3"},
      {"between the limits", {1, 1, 1}, {2, 2, 5}, true, true, "1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    setBox(0, 0, 10, 10, row.lower, 0.0, row.upper, 5.0);
    EXPECT_EQ(&m_source.destGeometry(),
              static_cast<OdGiConveyorGeometry*>(&dynamic_cast<OdGiSpatialFilterImpl&>(*m_filter)));
    EXPECT_EQ(line(row.a, row.b), row.expected);
  }

  // Every kind of primitive is measured whole and passed on with its own arguments.
  setBox(0, 0, 10, 10);
  m_source.destGeometry().circleProc({5, 5, 0}, 2.0, {0, 0, 1});
  m_source.destGeometry().circularArcProc({5, 5, 0}, 8.0, {0, 0, 1}, {1, 0, 0}, 1.0,
                                          kOdGiArcSimple);
  ASSERT_EQ(m_outputs[0].calls().size(), 1u) << m_outputs[0].describe();
  EXPECT_EQ(m_outputs[0].calls()[0].name, "circleProc");
  EXPECT_EQ(m_outputs[0].calls()[0].radius, 2.0);
  ASSERT_EQ(m_outputs[1].calls().size(), 1u) << m_outputs[1].describe();
  EXPECT_EQ(m_outputs[1].calls()[0].name, "circularArcProc");
  received();

  // Without extents (a metafile) the primitive is outside; infinite lines always intersect,
  // and set extents always go inside.
  m_source.destGeometry().metafileProc({5, 5, 0}, {1, 0, 0}, {0, 1, 0}, nullptr);
  EXPECT_EQ(received(), "3");
  m_source.destGeometry().xlineProc({100, 100, 0}, {101, 100, 0});
  m_source.destGeometry().rayDirProc({100, 100, 0}, {0, 1, 0});
  EXPECT_EQ(received(), "2");
  const OdGePoint3d farAway[] = {{100, 100, 100}, {200, 200, 200}};
  m_source.destGeometry().setExtentsProc(farAway);
  EXPECT_EQ(received(), "1");
}

TEST_F(GiSpatialFilter, AnInvalidBoxRestrictsOnlyByZ) {
  // Minimum above maximum: not swapped; x and y say nothing.
  setBox(10, 10, 0, 0, false, 0.0, true, 1.0);
  EXPECT_EQ(line({-100, -100, 0}, {100, 100, 0.5}), "1");
  EXPECT_EQ(line({-100, -100, 0}, {100, 100, 2}), "2");
  EXPECT_EQ(line({-100, -100, 2}, {100, 100, 3}), "3");
  OdGeExtents2d box;
  bool lower = true;
  bool upper = false;
  double lowerZ = 0.0;
  double upperZ = 0.0;
  m_filter->get(box, lower, lowerZ, upper, upperZ);
  EXPECT_EQ(box.minPoint(), OdGePoint2d(10, 10));
  EXPECT_FALSE(lower);
  EXPECT_TRUE(upper);
  EXPECT_EQ(upperZ, 1.0);

  // With no z limits either the filter takes itself out: its sources draw into the outside
  // destination as it was at that moment.
  setBox(10, 10, 0, 0);
  EXPECT_EQ(&m_source.destGeometry(), &m_outputs[2]);
  OdTestConveyorRecorder later;
  m_filter->outsideOutput().setDestGeometry(later);
  EXPECT_EQ(&m_source.destGeometry(), &m_outputs[2]);
  OdGiConveyorEntryPoint second;
  m_filter->input().addSourceNode(second);
  EXPECT_EQ(&second.destGeometry(), &later);
  // A removed source keeps its destination.
  m_filter->input().removeSourceNode(second);
  EXPECT_EQ(&second.destGeometry(), &later);
}

TEST_F(GiSpatialFilter, AnOutputLeftEmptyReceivesNothing) {
  setBox(0, 0, 10, 10);
  m_filter->intersectingOutput().setDestGeometry(odgiEmptyGeometry);
  EXPECT_EQ(line({5, 5, 0}, {15, 5, 0}), "");
  EXPECT_EQ(line({1, 1, 0}, {2, 2, 0}), "1");
}

TEST_F(GiSpatialFilter, DrawContextFlagsBreakCurvesAndPolylinesDown) {
  // A cubic NURBS curve from (1, 1) to (9, 1) inside the box, and one from (5, 5) to (15, 5).
  auto curve = [](double x0, double y) {
    OdGePoint3dArray controls;
    for (int i = 0; i < 4; ++i)
      controls.append(
          OdGePoint3d(x0 + i * 10.0 / 3.0 * 0.8, y + (i == 1 || i == 2 ? 1.0 : 0.0), 0.0));
    const double knots[] = {0, 0, 0, 0, 1, 1, 1, 1};
    return OdGeNurbCurve3d(3, OdGeKnotVector(8, knots), controls, OdGeDoubleArray(), false);
  };
  const OdGeNurbCurve3d inside = curve(1.0, 1.0);
  const OdGeNurbCurve3d crossing = curve(5.0, 5.0);
  setBox(0, 0, 10, 10);

  // Without flag 2: measured and routed whole.
  m_source.destGeometry().nurbsProc(crossing);
  EXPECT_EQ(received(), "2");
  // With it: by the curve's box; a crossing curve arrives as polylines, routed one by one.
  m_drawContext.m_drawContextFlags = 2;
  m_source.destGeometry().nurbsProc(inside);
  ASSERT_EQ(m_outputs[0].calls().size(), 1u);
  EXPECT_EQ(m_outputs[0].calls()[0].name, "nurbsProc");
  received();
  m_source.destGeometry().nurbsProc(crossing);
  EXPECT_FALSE(m_outputs[1].callsNamed("polylineProc").empty()) << m_outputs[1].describe();
  EXPECT_TRUE(m_outputs[1].callsNamed("nurbsProc").empty());
  received();

  // A lightweight polyline with a thin segment inside and a wide one leaving: whole without
  // flag 1, piece by piece with it.
  OdStaticRxObject<OdTestPolyline> pline;
  pline.addVertex(1, 1);
  pline.addVertex(5, 1, 0.0, 1.0, 1.0);
  pline.addVertex(20, 1);
  m_drawContext.m_drawContextFlags = 0;
  m_source.destGeometry().plineProc(pline);
  EXPECT_EQ(received(), "2");
  m_drawContext.m_drawContextFlags = 1;
  m_source.destGeometry().plineProc(pline);
  EXPECT_EQ(received(), "12");
}

TEST_F(GiSpatialFilter, TextWithItsOwnBoxIsRoutedByThatBoxInPlace) {
  setBox(0, 0, 10, 10);
  OdGiTextStyle style;
  const OdChar text[] = u"A";
  const OdGeExtents3d box(OdGePoint3d(0, 0, 0), OdGePoint3d(2, 1, 0));
  m_source.destGeometry().textProcEx({1, 1, 0}, {1, 0, 0}, {0, 1, 0}, text, 1, false, &style,
                                     nullptr, &box);
  EXPECT_EQ(received(), "1");
  // The same box placed with a longer direction reaches past the filter box.
  m_source.destGeometry().textProcEx({1, 1, 0}, {5, 0, 0}, {0, 1, 0}, text, 1, false, &style,
                                     nullptr, &box);
  ASSERT_EQ(m_outputs[1].calls().size(), 1u);
  EXPECT_EQ(m_outputs[1].calls()[0].name, "textProc") << "recorded by the base textProcEx";
  received();
}

} // namespace
