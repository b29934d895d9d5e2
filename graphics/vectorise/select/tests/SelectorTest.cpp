// The selector and the rectangle intersection detector: the zone table entry by entry, sure hits
// and misses without clipping, undecided segments through the prism intersector, areas, shell
// faces with holes, images and metafile frames, and a detector feeding a selector.

#include "graphics/vectorise/select/OdGiRectIntersDetector.h"
#include "graphics/vectorise/select/OdGiSelector.h"
#include "graphics/vectorise/select/tests/SelectTestSupport.h"
#include "graphics/vectorise/testsupport/OdTestConveyorChecks.h"
#include "graphics/vectorise/testsupport/OdTestConveyorRecorder.h"

#include "runtime/objects/OdError.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Flags = OdGiDrawableDesc::SelectionFlags;

// A destination that marks the current drawable selected whenever geometry arrives, as a
// selector behind the detector would.
class MarkingRecorder : public OdTestConveyorRecorder {
public:
  // The recorder keeps a reference to the context, so the context has to outlive it.
  explicit MarkingRecorder(OdTestSelectContext& context) : m_context(context) {}
  void polylineProc(OdInt32 numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* normal,
                    const OdGeVector3d* extrusion, OdGsMarker marker) override {
    // The call is recorded before the flag is set, so the call that causes the mark is itself
    // counted.
    OdTestConveyorRecorder::polylineProc(numPoints, vertexList, normal, extrusion, marker);
    if (m_mark && m_context.m_pCurrent)
      m_context.m_pCurrent->m_nSelectionFlags |= Flags::kSelected;
  }
  // Off by default, so the other tests see plain recording; the second-pass test turns it on.
  bool m_mark = false;

private:
  OdTestSelectContext& m_context;
};

// Wires a source through the detector into the recorder, with a box from 0 to 10 in x and y and no
// z limits, so a test only draws and then reads outcome().
class GiRectIntersDetector : public ::testing::Test {
protected:
  GiRectIntersDetector() {
    m_detector = OdGiRectIntersDetector::createObject();
    m_detector->input().addSourceNode(m_source);
    m_detector->output().setDestGeometry(m_destination);
    m_context.m_pContext = &m_giContext;
    m_detector->setDrawContext(&m_context);
    OdGeDoubleArray deviations;
    // One value for each of the five deviation kinds, since a kind beyond the end of the array has
    // no value to look up.
    deviations.resize(5, 0.01);
    m_detector->setDeviation(deviations);
    setBox(0, 0, 10, 10);
  }
  // Unhooks the detector from the context and the source while both members still exist; members
  // are destroyed only after this body has run.
  ~GiRectIntersDetector() override {
    m_detector->setDrawContext(nullptr);
    m_detector->input().removeSourceNode(m_source);
  }

  // Reaches zone(), segmentOutcome() and isActive(), which the tests call on the implementation
  // class. The reference cast throws std::bad_cast if createObject() ever returns another class.
  OdGiRectIntersDetectorImpl& impl() {
    return dynamic_cast<OdGiRectIntersDetectorImpl&>(*m_detector);
  }
  // Asks the source anew each time, because its destination changes when the detector turns
  // transparent or active again.
  OdGiConveyorGeometry& geometry() { return m_source.destGeometry(); }
  // Each z limit counts only when its flag is true; the default is a box unbounded in z.
  void setBox(double x0, double y0, double x1, double y1, bool lower = false, double lowerZ = 0,
              bool upper = false, double upperZ = 0) {
    const OdGePoint2d corners[] = {{x0, y0}, {x1, y1}};
    m_detector->set(corners, lower, lowerZ, upper, upperZ);
  }
  void line(std::initializer_list<OdGePoint3d> points) {
    const std::vector<OdGePoint3d> list(points);
    geometry().polylineProc(OdInt32(list.size()), list.data());
  }
  // "hit" for the empty polyline, "piece" for clipped geometry, "" for nothing; then forgets.
  std::string outcome() {
    // Each word is added once, in order of first appearance: a signal followed by two clipped
    // pieces reads "hit+piece". The marker must be -1 as well as the point list empty for a call
    // to count as the signal.
    std::string result;
    for (const OdTestConveyorCall& call : m_destination.calls()) {
      const bool signal = call.name == "polylineProc" && call.points.empty() && call.marker == -1;
      const std::string word = signal ? "hit" : "piece";
      if (result.find(word) == std::string::npos)
        result += result.empty() ? word : "+" + word;
    }
    m_destination.clear();
    return result;
  }

  // Declaration order matters: the runtime and the module come up first and go down last, and
  // m_context precedes m_destination, which holds a reference to it.
  OdTestStartedRuntime m_runtime;
  OdTestGiModuleScope m_module;
  OdStaticRxObject<OdTestGiContext> m_giContext;
  OdTestSelectContext m_context;
  MarkingRecorder m_destination{m_context};
  OdGiConveyorEntryPoint m_source;
  OdGiRectIntersDetectorPtr m_detector;
};

// Rebuilds the outcome for all 27 x 27 zone pairs from the rule and compares it with the table: 0
// is a sure miss, 1 undecided, 2 a sure hit. A zone number is x * 9 + y * 3 + z, where each digit
// is 0 below the box, 1 within it and 2 above it.
TEST_F(GiRectIntersDetector, TheSegmentTableFollowsTheZoneRule) {
  int counts[3] = {0, 0, 0};
  for (OdInt32 a = 0; a < 27; ++a)
    for (OdInt32 b = 0; b < 27; ++b) {
      const OdInt32 za[] = {a / 9, a / 3 % 3, a % 3};
      const OdInt32 zb[] = {b / 9, b / 3 % 3, b % 3};
      bool sameFace = false;
      // Two ends beyond the same side of one axis cannot be joined through the box. Zones 4
      // (0,1,1) and 1 (0,0,1) are both below in x, so the outcome is 0.
      for (int axis = 0; axis < 3; ++axis)
        sameFace = sameFace || (za[axis] == zb[axis] && za[axis] != 1);
      OdInt32 expected = sameFace ? 0 : 1;
      // Zone 13 is (1,1,1), the box itself, so an end there settles the matter. It has no outer
      // digit and so can never share an outer side.
      if (a == 13 || b == 13)
        expected = 2;
      // Opposite faces, such as 4 (0,1,1) and 22 (2,1,1): both ends lie within the box in the
      // other two axes, so the segment between them must pass through it.
      const bool straight = (a == 4 && b == 22) || (a == 22 && b == 4) || (a == 10 && b == 16) ||
                            (a == 16 && b == 10) || (a == 12 && b == 14) || (a == 14 && b == 12);
      if (straight)
        expected = 2;
      EXPECT_EQ(impl().segmentOutcome(a, b), expected) << a << ", " << b;
      ++counts[impl().segmentOutcome(a, b)];
    }
  // The totals follow from the rule. Per axis 7 of 9 digit pairs share no outer side, so 7 * 7 * 7
  // = 343 pairs remain and 729 - 343 = 386 miss. Sure hits are 27 + 27 - 1 = 53 pairs with zone 13
  // plus 6 straight ones, 59, which leaves 343 - 59 = 284 undecided.
  EXPECT_EQ(counts[0], 386);
  EXPECT_EQ(counts[1], 284);
  EXPECT_EQ(counts[2], 59);
}

TEST_F(GiRectIntersDetector, ZonesCountEqualAsInside) {
  setBox(0, 0, 10, 10, true, -1, true, 1);
  // The point lies on three faces at once, x = 0, y = 10 and z = 1, and still gets the inside
  // digit on every axis.
  EXPECT_EQ(impl().zone(OdGePoint3d(0, 10, 1)), 13);
  EXPECT_EQ(impl().zone(OdGePoint3d(5, 5, 0)), 13);
  EXPECT_EQ(impl().zone(OdGePoint3d(-1, 5, 0)), 4);
  // Above on every axis: 2 * 9 + 2 * 3 + 2 = 26.
  EXPECT_EQ(impl().zone(OdGePoint3d(11, 11, 2)), 26);
  EXPECT_EQ(impl().zone(OdGePoint3d(5, 5, -2)), 12);
  // A polyline of one point is tested as a point, and the edge y = 10 belongs to the box.
  line({{0, 10, 0}});
  EXPECT_EQ(outcome(), "hit");
  line({{0, 10.5, 0}});
  EXPECT_EQ(outcome(), "");
}

TEST_F(GiRectIntersDetector, SegmentsBySureHitUndecidedAndSureMiss) {
  struct Row {
    const char* name;
    OdGePoint3d from;
    OdGePoint3d to;
    const char* expected;
  };
  // The two rows in zones 4 and 10 differ only in geometry: x + y = 3 cuts the corner from (0, 3)
  // to (3, 0), while x + y = -4 passes outside it. The zones cannot tell them apart, so the
  // intersector decides. In the last row both ends have y below 0.
  const Row rows[] = {
      {"zones 4 and 22", {-5, 5, 0}, {15, 5, 0}, "hit"},
      {"zones 10 and 16", {5, -5, 0}, {5, 15, 0}, "hit"},
      {"one end inside", {5, 5, 0}, {50, 50, 0}, "hit"},
      {"zones 4 and 10 crossing the box", {-5, 8, 0}, {8, -5, 0}, "piece"},
      {"zones 4 and 10 missing the box", {-5, 1, 0}, {1, -5, 0}, ""},
      {"zones 1 and 11", {-5, -5, 0}, {15, -1, 0}, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    line({row.from, row.to});
    EXPECT_EQ(outcome(), row.expected);
  }
  // In plan this diagonal crosses the rectangle, but both ends lie above the upper limit of 1,
  // which makes it a sure miss.
  setBox(0, 0, 10, 10, false, 0, true, 1);
  line({{-50, -50, 5}, {50, 50, 6}});
  EXPECT_EQ(outcome(), "");
}

TEST_F(GiRectIntersDetector, CornersAreOrderedAndTheArrayFormChecksItsCount) {
  setBox(10, 10, 0, 0, true, 2.0);
  OdGiRectIntersDetector::Point2dArray corners;
  bool lower = false;
  bool upper = true;
  double lowerZ = 0.0;
  // A value put in beforehand: get() leaves it alone because no upper limit is set, which the last
  // check of this group confirms.
  double upperZ = 7.0;
  m_detector->get(corners, lower, lowerZ, upper, upperZ);
  ASSERT_EQ(corners.length(), 2u);
  EXPECT_EQ(corners[0], OdGePoint2d(0, 0));
  EXPECT_EQ(corners[1], OdGePoint2d(10, 10));
  EXPECT_TRUE(lower);
  EXPECT_EQ(lowerZ, 2.0);
  EXPECT_FALSE(upper);
  EXPECT_EQ(upperZ, 7.0);

  OdGiRectIntersDetector::Point2dArray one;
  one.append(OdGePoint2d(-3, -3));
  // The array form needs two corners; one point is refused here and an empty array below.
  EXPECT_THROW(m_detector->set(one, false, 0, false, 0), OdError);
  m_detector->get(corners, lower, lowerZ, upper, upperZ);
  EXPECT_EQ(corners[0], OdGePoint2d(0, 0)) << "a refused set changes nothing";
  EXPECT_THROW(m_detector->set(OdGiRectIntersDetector::Point2dArray(), false, 0, false, 0),
               OdError);
}

TEST_F(GiRectIntersDetector, ADegenerateRectangleWithoutLimitsIsTransparent) {
  EXPECT_TRUE(impl().isActive());
  // Equal corners and no z limit leave nothing to test against, so the detector steps aside and
  // the source is linked straight to the destination. The line from x = -50 to -40 then arrives
  // whole.
  setBox(3, 3, 3, 3);
  EXPECT_FALSE(impl().isActive());
  EXPECT_EQ(&m_source.destGeometry(), static_cast<OdGiConveyorGeometry*>(&m_destination));
  line({{-50, 5, 0}, {-40, 5, 0}});
  EXPECT_EQ(m_destination.calls().size(), 1u);
  EXPECT_EQ(m_destination.calls()[0].points.size(), 2u);
  m_destination.clear();
  // A single z limit is enough to make the same point rectangle active, and the source is linked
  // to the detector's input again.
  setBox(3, 3, 3, 3, true, 0.0);
  EXPECT_TRUE(impl().isActive());
  EXPECT_TRUE(odTestSourcesPointAtInput(impl()));
}

TEST_F(GiRectIntersDetector, TheSecondPassStopsOnceTheDrawableIsMarked) {
  // The recorder marks only a current drawable, so this object has to be alive while the line is
  // drawn.
  OdTestSelectDrawable drawable(m_context, 1);
  m_destination.m_mark = true;
  // Two undecided segments that both meet the box.
  line({{-5, 8, 0}, {8, -5, 0}, {15, 8, 0}});
  EXPECT_EQ(m_destination.calls().size(), 1u);
  EXPECT_TRUE(drawable.flags() & Flags::kSelected);
}

TEST_F(GiRectIntersDetector, AreasMeetTheBoxByOverlap) {
  // No corner lies in the box and no edge touches it; at y = 10 the triangle still spans x from
  // -45 to 45. The hit can come only from its interior.
  const OdGePoint3d covering[] = {{-100, -100, 0}, {100, -100, 0}, {0, 100, 0}};
  geometry().polygonProc(3, covering);
  EXPECT_EQ(outcome(), "hit");
  const OdGePoint3d beside[] = {{20, 20, 0}, {30, 20, 0}, {25, 30, 0}};
  geometry().polygonProc(3, beside);
  EXPECT_EQ(outcome(), "");
  // Seen edge-on: a wall at x = 5 crossing the box in y.
  const OdGePoint3d wall[] = {{5, -5, 0}, {5, 15, 0}, {5, 15, 10}, {5, -5, 10}};
  geometry().polygonProc(4, wall);
  EXPECT_EQ(outcome(), "hit");
  // A tilted plane cut away by the z limits: z = x runs from 0 to 10 over the box.
  setBox(0, 0, 10, 10, true, 20.0);
  const OdGePoint3d tilted[] = {{-100, -100, -100}, {100, -100, 100}, {0, 100, 0}};
  geometry().polygonProc(3, tilted);
  EXPECT_EQ(outcome(), "");
}

TEST_F(GiRectIntersDetector, AShellFaceHitsUnlessTheBoxLiesInAHole) {
  // With kOdGiFillAlways and view mode 3 the face counts as filled. Mode and fill are set before
  // setDrawContext() is called again, so a mode read during that call is the new one.
  m_context.m_record.m_fillType = kOdGiFillAlways;
  m_context.m_view.m_mode = 3;
  m_detector->setDrawContext(&m_context);
  const OdGePoint3d points[] = {{-100, -100, 0}, {100, -100, 0}, {100, 100, 0}, {-100, 100, 0},
                                {-20, -20, 0},   {-20, 20, 0},   {20, 20, 0},   {20, -20, 0}};
  const OdInt32 solid[] = {4, 0, 1, 2, 3};
  geometry().shellProc(8, points, 5, solid);
  EXPECT_EQ(outcome(), "hit");
  // The count -4 makes the second loop a hole in the face before it. The hole spans -20 to 20, so
  // the box from 0 to 10 lies wholly inside it and touches neither the face nor the hole's edges.
  const OdInt32 holed[] = {4, 0, 1, 2, 3, -4, 4, 5, 6, 7};
  geometry().shellProc(8, points, 10, holed);
  EXPECT_EQ(outcome(), "");
}

TEST_F(GiRectIntersDetector, ImagesAndMetafilesAreTestedByTheirFrames) {
  OdStaticRxObject<OdTestRasterImage> image(100, 50);
  auto imageAt = [&](double x0, double y0, double x1, double y1) {
    setBox(x0, y0, x1, y1);
    geometry().rasterImageProc(OdGePoint3d(0, 0, 0), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis,
                               &image, nullptr, 0, false, 50, 50, 0);
    return outcome();
  };
  // The frame reaches half a pixel beyond the outer pixel positions: a 100 by 50 image at the
  // origin spans -0.5 to 99.5 in x and -0.5 to 49.5 in y. Boxes just inside two opposite corners
  // hit and those just outside miss.
  EXPECT_EQ(imageAt(99.2, 49.2, 99.4, 49.4), "hit");
  EXPECT_EQ(imageAt(99.6, 49.6, 99.8, 49.8), "");
  EXPECT_EQ(imageAt(-0.45, -0.45, -0.4, -0.4), "hit");
  EXPECT_EQ(imageAt(-0.7, -0.7, -0.6, -0.6), "");

  setBox(0, 0, 10, 10);
  // The metafile pointer is null, so only the frame can decide: it spans -5 to 25 here and 20 to
  // 25 in the next call.
  geometry().metafileProc(OdGePoint3d(-5, -5, 0), OdGeVector3d(30, 0, 0), OdGeVector3d(0, 30, 0),
                          nullptr, false, false);
  EXPECT_EQ(outcome(), "hit");
  geometry().metafileProc(OdGePoint3d(20, 20, 0), OdGeVector3d(5, 0, 0), OdGeVector3d(0, 5, 0),
                          nullptr, false, false);
  EXPECT_EQ(outcome(), "");
}

TEST(GiSelector, ReportsEachDrawableOnceAndForwardsNothing) {
  OdTestStartedRuntime runtime;
  OdTestGiModuleScope module;
  OdTestSelectContext context;
  OdTestSelectionReactor reactor;
  OdTestConveyorRecorder destination;
  OdGiConveyorEntryPoint source;
  OdGiSelectorPtr selector = OdGiSelector::createObject();
  selector->input().addSourceNode(source);
  selector->output().setDestGeometry(destination);
  selector->setDrawContext(&context);
  selector->setReactor(&reactor);
  const OdGePoint3d points[] = {{0, 0, 0}, {1, 1, 0}};
  {
    OdTestSelectDrawable first(context, 1);
    // Three primitives of different kinds under one drawable must give a single report.
    source.destGeometry().polylineProc(2, points);
    source.destGeometry().circleProc(points[0], 1.0, OdGeVector3d::kZAxis);
    source.destGeometry().rayDirProc(points[0], OdGeVector3d::kXAxis);
    EXPECT_TRUE(first.flags() & Flags::kSelected);
  }
  {
    OdTestSelectDrawable second(context, 2);
    source.destGeometry().xlineDirProc(points[0], OdGeVector3d::kXAxis);
  }
  {
    OdTestSelectDrawable third(context, 3);
    // Extents and bound blocks are not drawn geometry: id 3 must be absent from the expected list.
    source.destGeometry().setExtentsProc(points, true);
    EXPECT_FALSE(source.destGeometry().boundBlockProc(0, points[0], nullptr));
  }
  const std::vector<OdDbStub*> expected = {odTestStub(1), odTestStub(2)};
  EXPECT_EQ(reactor.ids(), expected);
  EXPECT_EQ(reactor.m_reports[0].form, "drawable");
  EXPECT_TRUE(destination.calls().empty());

  // Without a reactor, drawing under a new drawable adds no report, so the count stays at 2.
  selector->setReactor(nullptr);
  OdTestSelectDrawable fourth(context, 4);
  source.destGeometry().polylineProc(2, points);
  EXPECT_EQ(reactor.m_reports.size(), 2u);
  selector->setDrawContext(nullptr);
  selector->input().removeSourceNode(source);
}

// Chains source, detector and selector on one shared context, so that the selected flag the
// selector sets is on the same descriptor the detector sees.
TEST(GiSelector, ADetectorFeedingASelectorReportsWhatMeetsTheRectangle) {
  OdTestStartedRuntime runtime;
  OdTestGiModuleScope module;
  OdTestSelectContext context;
  OdTestSelectionReactor reactor;
  OdGiConveyorEntryPoint source;
  OdGiRectIntersDetectorPtr detector = OdGiRectIntersDetector::createObject();
  OdGiSelectorPtr selector = OdGiSelector::createObject();
  detector->input().addSourceNode(source);
  selector->input().addSourceNode(detector->output());
  detector->setDrawContext(&context);
  selector->setDrawContext(&context);
  selector->setReactor(&reactor);
  const OdGePoint2d corners[] = {{0, 0}, {10, 10}};
  detector->set(corners, false, 0, false, 0);
  const std::vector<std::vector<OdGePoint3d>> scene = {
      {{-5, 5, 0}, {15, 5, 0}},  // straight across
      {{-5, 8, 0}, {8, -5, 0}},  // clipped by the intersector
      {{-5, 1, 0}, {1, -5, 0}},  // undecided, outside
      {{20, 20, 0}, {30, 30, 0}} // far away
  };
  // Ids start at 1, so scene row i is reported as i + 1 and the expected ids are the first two
  // rows.
  for (std::size_t i = 0; i < scene.size(); ++i) {
    OdTestSelectDrawable drawable(context, i + 1);
    source.destGeometry().polylineProc(OdInt32(scene[i].size()), scene[i].data());
  }
  const std::vector<OdDbStub*> expected = {odTestStub(1), odTestStub(2)};
  EXPECT_EQ(reactor.ids(), expected);
  detector->setDrawContext(nullptr);
  selector->setDrawContext(nullptr);
  selector->input().removeSourceNode(detector->output());
  detector->input().removeSourceNode(source);
}

} // namespace
