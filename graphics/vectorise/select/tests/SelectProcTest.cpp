// The selection process: the mode table, window and crossing rectangles and polygons, fences,
// lines, shaded faces, bound blocks, the depth-sorted crossing, the reactor's two report forms and
// a scene checked against its rasterised pixels.

#include "graphics/vectorise/select/OdGiSelectProc.h"
#include "graphics/vectorise/select/tests/SelectTestSupport.h"
#include "graphics/vectorise/testsupport/OdTestConveyorRecorder.h"
#include "graphics/vectorise/testsupport/OdTestRasterizer.h"

#include "geometry/entities/OdGeBoundBlock3d.h"
#include "geometry/values/OdGeExtents3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using Flags = OdGiDrawableDesc::SelectionFlags;
using Report = OdTestSelectionReactor::Report;

// Wires an entry point, the node under test and a recording destination together, so a test can
// push primitives through geometry() and read the result from the reactor, the descriptor flags or
// the recorder. The usual order in a test is view mode, selection, drawable in scope, primitives,
// then finishDrawable().
class GiSelectProc : public ::testing::Test {
protected:
  GiSelectProc() {
    m_select = OdGiSelectProc::createObject();
    m_select->input().addSourceNode(m_source);
    m_select->output().setDestGeometry(m_destination);
    m_context.m_pContext = &m_giContext;
    m_select->setDrawContext(&m_context);
    OdGeDoubleArray deviations;
    deviations.resize(5, 0.01);
    m_select->setDeviation(deviations);
  }
  // The entry point outlives m_select, which is the last member and so is destroyed first. Both
  // links are undone here while every object still exists.
  ~GiSelectProc() override {
    m_select->setDrawContext(nullptr);
    m_select->input().removeSourceNode(m_source);
  }

  // isRectangle() and sortsByDepth() are asked of the implementation. Casting to a reference makes
  // a wrong type throw std::bad_cast instead of giving a null pointer.
  OdGiSelectProcImpl& impl() { return dynamic_cast<OdGiSelectProcImpl&>(*m_select); }
  OdGiConveyorGeometry& geometry() { return m_source.destGeometry(); }
  // Passes on the answer of set(), which tells whether the reactor takes the path form of a
  // report.
  bool select(std::initializer_list<OdGePoint2d> points, OdInt32 mode) {
    const std::vector<OdGePoint2d> list(points);
    return m_select->set(list.data(), OdInt32(list.size()), mode, &m_reactor);
  }
  void line(std::initializer_list<OdGePoint3d> points) {
    const std::vector<OdGePoint3d> list(points);
    geometry().polylineProc(OdInt32(list.size()), list.data());
  }
  // A square outline from (x0, y0) to (x1, y1), closed.
  void square(double x0, double y0, double x1, double y1, double z = 0.0) {
    line({{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}, {x0, y0, z}});
  }
  // Hands the same context over again after the change, so that the node is told of the new view
  // mode.
  void setViewMode(OdInt32 mode) {
    m_context.m_view.m_mode = mode;
    m_select->setDrawContext(&m_context);
  }

  // Declared first, so the runtime starts before the other members are built and ends after they
  // are gone.
  OdTestStartedRuntime m_runtime;
  OdTestGiModuleScope m_module;
  OdStaticRxObject<OdTestGiContext> m_giContext;
  OdTestSelectContext m_context;
  OdTestSelectionReactor m_reactor;
  OdTestConveyorRecorder m_destination;
  OdGiConveyorEntryPoint m_source;
  OdGiSelectProcPtr m_select;
};

// Two points in modes 0 and 1 are opposite corners and are expanded to four stored points. A
// single point, three points or another mode leaves the list as it was given.
TEST_F(GiSelectProc, TheModeTableSetsPointsRectangleAndSorting) {
  OdGiSelectProcImpl::Point2dArray points;
  OdInt32 mode = -1;

  struct Row {
    OdInt32 mode;
    std::vector<OdGePoint2d> points;
    bool rectangle;
    OdUInt32 storedPoints;
    // The mode get() gives back, which can differ from the one passed in: the last row passes 16
    // and reads 1.
    OdInt32 answeredMode;
  };
  const Row rows[] = {
      {0, {{0, 0}, {4, 2}}, true, 4, 0},
      {1, {{0, 0}, {4, 2}}, true, 4, 1},
      {1, {{1, 1}}, false, 1, 1},
      {0, {{0, 0}, {4, 0}, {2, 3}}, false, 3, 0},
      {2, {{0, 0}, {4, 2}}, false, 2, 2},
      {3, {{0, 0}, {4, 2}}, false, 2, 3},
      {4, {{0, 0}, {4, 0}, {2, 3}}, false, 3, 4},
      {16, {{0, 0}, {4, 2}}, true, 4, 1}, // a 2D view: plain crossing
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mode);
    m_select->set(row.points.data(), OdInt32(row.points.size()), row.mode, &m_reactor);
    m_select->get(points, mode);
    EXPECT_EQ(impl().isRectangle(), row.rectangle);
    EXPECT_EQ(points.length(), row.storedPoints);
    EXPECT_EQ(mode, row.answeredMode);
  }
  select({{0, 0}, {4, 2}}, 1);
  m_select->get(points, mode);
  // The corners (0, 0) and (4, 2) expand in a fixed order, going up the left side first: (0, 0),
  // (0, 2), (4, 2), (4, 0).
  const OdGePoint2d corners[] = {{0, 0}, {0, 2}, {4, 2}, {4, 0}};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(points[i], corners[i]);

  setViewMode(3);
  select({{0, 0}, {4, 2}}, 16);
  m_select->get(points, mode);
  EXPECT_EQ(mode, 16);
  EXPECT_TRUE(impl().sortsByDepth());
  // Sorting follows the current view mode and not just the mode at selection time: no new set() is
  // made, yet it is off again.
  setViewMode(0);
  EXPECT_FALSE(impl().sortsByDepth());
}

// set() asks the reactor once in advance. An answer of kNotImplemented gives false, while an
// exception thrown by the reactor during the probe is swallowed and gives true. The probe must
// leave no entry in the reports.
TEST_F(GiSelectProc, TheProbeFindsTheReportForm) {
  EXPECT_TRUE(select({{0, 0}, {1, 1}}, 1));
  m_reactor.m_pathAnswer = OdGsSelectionReactor::kNotImplemented;
  EXPECT_FALSE(select({{0, 0}, {1, 1}}, 1));
  m_reactor.m_pathAnswer = 0;
  m_reactor.m_throwOnProbe = true;
  EXPECT_TRUE(select({{0, 0}, {1, 1}}, 1));
  EXPECT_TRUE(m_reactor.m_reports.empty());
  // A count of 2 with no array is an error, unlike the count of 0 used in
  // ASelectionWithoutPointsContainsNothing.
  EXPECT_THROW(m_select->set(nullptr, 2, 1, &m_reactor), OdError);
}

// Takes a null reactor through the three places where a report could be made: a touching hit, the
// finish of a window drawable and the end of the selection.
TEST_F(GiSelectProc, WithoutReactorTheProbeFailsAndHitsReportNothing) {
  const OdGePoint2d corners[] = {{0, 0}, {10, 10}};
  EXPECT_FALSE(m_select->set(corners, 2, 1, nullptr));
  {
    OdTestSelectDrawable drawable(m_context, 1);
    line({{-5, 5, 0}, {15, 5, 0}});
    m_select->finishDrawable(0);
  }
  m_select->set(corners, 2, 0, nullptr);
  {
    OdTestSelectDrawable drawable(m_context, 2);
    line({{2, 2, 0}, {3, 3, 0}});
    m_select->finishDrawable(0);
  }
  m_select->finishDrawable(OdGiSelectProc::kEndOfSelection);
  EXPECT_TRUE(m_reactor.m_reports.empty());
}

// With no area nothing can lie inside, so in window mode the line is marked kHit, which rules the
// drawable out, and finishing it stays silent.
TEST_F(GiSelectProc, ASelectionWithoutPointsContainsNothing) {
  m_select->set(nullptr, 0, 0, &m_reactor);
  OdTestSelectDrawable drawable(m_context, 1);
  line({{2, 2, 0}, {3, 3, 0}});
  EXPECT_TRUE(drawable.flags() & Flags::kHit);
  m_select->finishDrawable(0);
  EXPECT_TRUE(m_reactor.m_reports.empty());
}

// A window can't report while primitives are still arriving, because a later one may lie outside.
// The flags remember that something reached the node, and finishDrawable() makes the decision.
TEST_F(GiSelectProc, AWindowReportsALineWhollyInsideOnceAtTheEnd) {
  select({{0, 0}, {10, 10}}, 0);
  OdTestSelectDrawable drawable(m_context, 1);
  line({{2, 2, 0}, {8, 3, 0}, {5, 9, 0}});
  EXPECT_TRUE(m_reactor.m_reports.empty());
  EXPECT_EQ(drawable.flags() & (Flags::kReached | Flags::kReachedNow),
            OdUInt32(Flags::kReached | Flags::kReachedNow));
  m_select->finishDrawable(0);
  EXPECT_EQ(m_reactor.ids(), std::vector<OdDbStub*>{odTestStub(1)});
  // The node ends the conveyor for this line: nothing is passed on to the destination.
  EXPECT_TRUE(m_destination.calls().empty());
}

// In window modes kHit means the drawable failed, not that it was selected. The first line fits,
// but the second runs from x = 5 to x = 12, past the edge at 10, and one such part is enough to
// cancel the report.
TEST_F(GiSelectProc, AWindowDisqualifiesADrawableWithOnePartOutside) {
  select({{0, 0}, {10, 10}}, 0);
  OdTestSelectDrawable drawable(m_context, 1);
  line({{2, 2, 0}, {8, 3, 0}});
  line({{5, 5, 0}, {12, 5, 0}});
  EXPECT_EQ(drawable.flags() & (Flags::kHit | Flags::kWindowHit),
            OdUInt32(Flags::kHit | Flags::kWindowHit));
  m_select->finishDrawable(0);
  EXPECT_TRUE(m_reactor.m_reports.empty());
}

TEST_F(GiSelectProc, AWindowRejectsALineWhollyOutside) {
  select({{0, 0}, {10, 10}}, 0);
  OdTestSelectDrawable drawable(m_context, 1);
  line({{20, 20, 0}, {30, 20, 0}});
  m_select->finishDrawable(0);
  EXPECT_TRUE(m_reactor.m_reports.empty());
  EXPECT_TRUE(drawable.flags() & Flags::kHit);
}

// The rectangle (1, 4) to (2, 5) lies within the 10 by 10 square and touches none of its sides, so
// an outline gives no hit. Once the face is filled, its interior covers the rectangle and the same
// selection finds it.
TEST_F(GiSelectProc, ACrossingInsideALargeOutlineIsNoHitButAShadedFaceIs) {
  select({{1, 4}, {2, 5}}, 1);
  {
    OdTestSelectDrawable drawable(m_context, 1);
    square(0, 0, 10, 10);
  }
  EXPECT_TRUE(m_reactor.m_reports.empty());

  setViewMode(3);
  m_context.m_record.m_fillType = kOdGiFillAlways;
  // Selected: the second triangle of the face is skipped.
  m_reactor.m_pathAnswer = OdGsSelectionReactor::kSelected;
  // Selects again after the view mode, the fill type and the reactor's answer have changed, so the
  // new selection starts under the new settings.
  select({{1, 4}, {2, 5}}, 1);
  {
    OdTestSelectDrawable drawable(m_context, 2);
    const OdGePoint3d points[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    // The list starts with the number of vertices in the face, 4, followed by their indices, which
    // makes 5 entries in all.
    const OdInt32 faces[] = {4, 0, 1, 2, 3};
    geometry().shellProc(4, points, 5, faces);
  }
  EXPECT_EQ(m_reactor.ids(), std::vector<OdDbStub*>{odTestStub(2)});
}

// These modes report as soon as a primitive touches the selection, so no row needs
// finishDrawable().
TEST_F(GiSelectProc, TouchModesFindCrossingsCollinearOverlapsAndPicks) {
  struct Row {
    const char* name;
    OdInt32 mode;
    std::vector<OdGePoint2d> selection;
    std::vector<OdGePoint3d> polyline;
    bool hit;
  };
  // Some misses are near ones. The pick at (2, 3) is about 0.71 from the line y = x. The segment
  // at y = 2 from x = 6 to 8 is inside the triangle spanned by the fence but meets neither of its
  // two segments. The last segment, at y = 8 from x = 0 to 1, is within the polygon's bounding
  // box, yet at that height the polygon has just its tip at x = 5.
  const Row rows[] = {
      {"crossing the edge", 1, {{0, 0}, {10, 10}}, {{-5, 5, 0}, {5, 5, 0}}, true},
      {"inside the rectangle", 1, {{0, 0}, {10, 10}}, {{2, 2, 0}, {3, 3, 0}}, true},
      {"outside", 1, {{0, 0}, {10, 10}}, {{12, 2, 0}, {13, 3, 0}}, false},
      {"collinear overlap", 1, {{0, 0}, {10, 10}}, {{-5, 0, 0}, {5, 0, 0}}, true},
      {"pick on the line", 1, {{2, 2}}, {{0, 0, 0}, {4, 4, 0}}, true},
      {"pick beside the line", 1, {{2, 3}}, {{0, 0, 0}, {4, 4, 0}}, false},
      {"fence crossing", 2, {{0, 0}, {10, 10}}, {{0, 10, 0}, {10, 0, 0}}, true},
      {"fence hull without crossing",
       2,
       {{0, 0}, {10, 0}, {10, 10}},
       {{6, 2, 0}, {8, 2, 0}},
       false},
      {"crossing polygon inside", 4, {{0, 0}, {10, 0}, {5, 8}}, {{5, 2, 0}, {5, 3, 0}}, true},
      {"crossing polygon outside", 4, {{0, 0}, {10, 0}, {5, 8}}, {{0, 8, 0}, {1, 8, 0}}, false},
  };
  std::uintptr_t id = 1;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    m_reactor.m_reports.clear();
    m_select->set(row.selection.data(), OdInt32(row.selection.size()), row.mode, &m_reactor);
    // A fresh drawable for each row starts without the marks left by the row before.
    OdTestSelectDrawable drawable(m_context, id++);
    geometry().polylineProc(OdInt32(row.polyline.size()), row.polyline.data());
    EXPECT_EQ(m_reactor.m_reports.size(), row.hit ? 1u : 0u);
  }
}

// At y = 1 the triangle spans x = 0.625 to 9.375, so the segment from 4 to 6 is inside. At y = 7
// its left side is at x = 4.375, so the segment from 0 to 1 is outside, although the bounding box
// contains it.
TEST_F(GiSelectProc, WindowPolygonsReportWhatLiesInside) {
  select({{0, 0}, {10, 0}, {5, 8}}, 3);
  {
    OdTestSelectDrawable inside(m_context, 1);
    line({{4, 1, 0}, {6, 1, 0}});
    m_select->finishDrawable(0);
  }
  {
    OdTestSelectDrawable outside(m_context, 2);
    line({{0, 7, 0}, {1, 7, 0}});
    m_select->finishDrawable(0);
  }
  EXPECT_EQ(m_reactor.ids(), std::vector<OdDbStub*>{odTestStub(1)});
}

// The reactor's answer is copied into the descriptor flags: kSelected marks the drawable and
// kBreak becomes kStopSelection. The second line also crosses the rectangle but must bring no
// further report.
TEST_F(GiSelectProc, TheReactorsAnswerSelectsAndStops) {
  select({{0, 0}, {10, 10}}, 1);
  m_reactor.m_pathAnswer = OdGsSelectionReactor::kSelected | OdGsSelectionReactor::kBreak;
  OdTestSelectDrawable drawable(m_context, 1);
  line({{-5, 5, 0}, {5, 5, 0}});
  line({{-5, 6, 0}, {5, 6, 0}});
  EXPECT_EQ(m_reactor.m_reports.size(), 1u);
  EXPECT_EQ(drawable.flags() & (Flags::kSelected | Flags::kStopSelection),
            OdUInt32(Flags::kSelected | Flags::kStopSelection));
}

// The line through (50, 5) runs both ways and so passes through the rectangle, while the ray
// starts at x = 50 and heads away from it. That is why the crossing finds drawable 1 and not
// drawable 2.
TEST_F(GiSelectProc, LinesAndRaysAreNeverInsideAWindow) {
  select({{0, 0}, {10, 10}}, 1);
  {
    OdTestSelectDrawable drawable(m_context, 1);
    geometry().xlineDirProc(OdGePoint3d(50, 5, 0), OdGeVector3d(1, 0, 0));
  }
  {
    OdTestSelectDrawable drawable(m_context, 2);
    geometry().rayDirProc(OdGePoint3d(50, 5, 0), OdGeVector3d(1, 0, 0));
  }
  EXPECT_EQ(m_reactor.ids(), std::vector<OdDbStub*>{odTestStub(1)});

  m_reactor.m_reports.clear();
  select({{0, 0}, {10, 10}}, 0);
  OdTestSelectDrawable drawable(m_context, 3);
  // This line at y = 50 misses the rectangle entirely. In a window it still counts against the
  // drawable, because something endless can't be contained.
  geometry().xlineProc(OdGePoint3d(50, 50, 0), OdGePoint3d(60, 50, 0));
  EXPECT_TRUE(drawable.flags() & Flags::kHit);
  m_select->finishDrawable(0);
  EXPECT_TRUE(m_reactor.m_reports.empty());
}

// A return of true tells the caller to skip the drawable and false to go on. The far block starts
// at 20, clear of a selection that ends at 10, while the near one starts at (5, 5) and overlaps
// it.
TEST_F(GiSelectProc, ABoundBlockMissingTheSelectionSkipsTheDrawable) {
  EXPECT_EQ(geometry().boundBlockSupport(), 2u);
  const OdGeBoundBlock3d far(OdGePoint3d(20, 20, 0), OdGePoint3d(30, 30, 0));
  const OdGeBoundBlock3d near(OdGePoint3d(5, 5, 0), OdGePoint3d(30, 30, 0));
  for (OdInt32 mode : {0, 1, 2, 3, 4}) {
    SCOPED_TRACE(mode);
    const OdGePoint2d points[] = {{0, 0}, {10, 10}, {0, 10}};
    // Modes 0 and 1 take the first two points as a rectangle, the others all three as a fence or
    // polygon.
    m_select->set(points, mode == 2 || mode > 2 ? 3 : 2, mode, &m_reactor);
    OdTestSelectDrawable drawable(m_context, 1);
    EXPECT_FALSE(geometry().boundBlockProc(0, OdGePoint3d(), &near));
    EXPECT_TRUE(geometry().boundBlockProc(0, OdGePoint3d(), &far));
    // Skipping must still leave a trace in the window modes 0 and 3: a drawable known to be
    // outside is ruled out. The touching modes need no mark, since without a hit there is nothing
    // to report.
    EXPECT_EQ((drawable.flags() & Flags::kHit) != 0, mode == 0 || mode == 3);
  }
}

// The 3 by 1 box placed at (2, 2) spans (2, 2) to (5, 3), which is inside the rectangle. The text
// thus counts as reached without being ruled out.
TEST_F(GiSelectProc, TextInsideTheRectangleIsSettledByItsBox) {
  select({{0, 0}, {10, 10}}, 0);
  OdTestSelectDrawable drawable(m_context, 1);
  const OdGeExtents3d box(OdGePoint3d(0, 0, 0), OdGePoint3d(3, 1, 0));
  geometry().textProcEx(OdGePoint3d(2, 2, 0), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, u"abc", 3,
                        true, nullptr, nullptr, &box);
  EXPECT_EQ(drawable.flags() & (Flags::kReached | Flags::kHit), OdUInt32(Flags::kReached));
  m_select->finishDrawable(0);
  EXPECT_EQ(m_reactor.ids(), std::vector<OdDbStub*>{odTestStub(1)});
}

// Hits are collected while drawables pass and are reported at kEndOfSelection, smallest depth
// first. The drawable at z = 1 comes before the one hit at z = 9 and z = 4, although it was drawn
// later, and the two hits of the latter give one report.
TEST_F(GiSelectProc, ADepthSortedCrossingReportsEachDrawableOnceInAscendingDepth) {
  setViewMode(3);
  select({{0, 0}, {10, 10}}, 16);
  {
    OdTestSelectDrawable deep(m_context, 1);
    // The marker belongs to the hit, not to the moment of reporting: it has changed to 3 by the
    // end, yet drawable 1 must still be reported with 7.
    m_context.m_marker = 7;
    line({{-5, 5, 9}, {5, 5, 9}});
    line({{-5, 6, 4}, {5, 6, 4}});
    m_select->finishDrawable(0);
  }
  {
    OdTestSelectDrawable shallow(m_context, 2);
    m_context.m_marker = 3;
    line({{-5, 5, 1}, {5, 5, 1}});
    m_select->finishDrawable(0);
  }
  {
    OdTestSelectDrawable missed(m_context, 3);
    line({{20, 20, 0}, {30, 20, 0}});
    m_select->finishDrawable(0);
  }
  EXPECT_TRUE(m_reactor.m_reports.empty());
  // Each drawable has left its scope by now, so the reports rest on what the node kept when the
  // hits came in.
  m_select->finishDrawable(OdGiSelectProc::kEndOfSelection);
  const std::vector<Report> expected = {{"path", odTestStub(2), 3}, {"path", odTestStub(1), 7}};
  EXPECT_EQ(m_reactor.m_reports, expected);
}

// Both hits lie under the same block, and sorting puts the second child, at z = 1, ahead of the
// first, at z = 2. Each report must still carry its own child at the end of the path.
TEST_F(GiSelectProc, NestedDepthHitsShareThePathTree) {
  setViewMode(3);
  select({{0, 0}, {10, 10}}, 16);
  {
    OdTestSelectDrawable block(m_context, 10, 0x4);
    {
      OdTestSelectDrawable first(m_context, 1);
      line({{-5, 5, 2}, {5, 5, 2}});
    }
    {
      OdTestSelectDrawable second(m_context, 2);
      line({{-5, 5, 1}, {5, 5, 1}});
    }
  }
  m_select->finishDrawable(OdGiSelectProc::kEndOfSelection);
  ASSERT_EQ(m_reactor.m_reports.size(), 2u);
  EXPECT_EQ(m_reactor.m_reports[0].id, odTestStub(2));
  // Two levels: the child and the block 10 that contains it.
  EXPECT_EQ(m_reactor.m_reports[0].levels, 2);
  EXPECT_EQ(m_reactor.m_reports[1].id, odTestStub(1));
}

// Covers the fallback for a touching hit, a window and a depth-sorted crossing. The answer is
// changed before the first select() because set() probes the reactor and settles the report form
// there.
TEST_F(GiSelectProc, AReactorWithoutThePathFormIsToldByDescriptor) {
  m_reactor.m_pathAnswer = OdGsSelectionReactor::kNotImplemented;
  select({{0, 0}, {10, 10}}, 1);
  {
    OdTestSelectDrawable touched(m_context, 1);
    line({{-5, 5, 0}, {5, 5, 0}});
  }
  select({{0, 0}, {10, 10}}, 0);
  {
    OdTestSelectDrawable inside(m_context, 2);
    line({{2, 2, 0}, {3, 3, 0}});
    m_select->finishDrawable(0);
  }
  setViewMode(3);
  select({{0, 0}, {10, 10}}, 16);
  {
    OdTestSelectDrawable deep(m_context, 3);
    line({{-5, 5, 3}, {5, 5, 3}});
  }
  m_select->finishDrawable(OdGiSelectProc::kEndOfSelection);
  // The descriptor form comes without a marker, which the recording shows as -1.
  const std::vector<Report> expected = {{"drawable", odTestStub(1), -1},
                                        {"drawable", odTestStub(2), -1},
                                        {"drawable", odTestStub(3), -1}};
  EXPECT_EQ(m_reactor.m_reports, expected);
}

TEST_F(GiSelectProc, FinishingFlagsReportAlwaysAndHandHitsToParents) {
  select({{0, 0}, {10, 10}}, 1);
  OdTestSelectDrawable parent(m_context, 10);
  {
    OdTestSelectDrawable child(m_context, 1);
    // The child receives no geometry at all. This flag alone makes finishDrawable() report it.
    child.desc().m_nSelectionFlags |= Flags::kReportAlways;
    m_select->finishDrawable(0);
    EXPECT_EQ(m_reactor.ids(), std::vector<OdDbStub*>{odTestStub(1)});
  }
  // Finishing the child passes the hit up, so the parent is marked although nothing was drawn for
  // it directly.
  EXPECT_TRUE(parent.flags() & Flags::kHit);

  // From within a drawable (1): a window reports what reached the node since, then forgets it.
  m_reactor.m_reports.clear();
  select({{0, 0}, {10, 10}}, 0);
  OdTestSelectDrawable part(m_context, 2);
  line({{2, 2, 0}, {3, 3, 0}});
  m_select->finishDrawable(OdGiSelectProc::kWithinDrawable);
  EXPECT_EQ(m_reactor.ids(), std::vector<OdDbStub*>{odTestStub(2)});
  // Only the part of the state that covers the geometry since the last report is cleared; the
  // drawable is still known to have been reached.
  EXPECT_FALSE(part.flags() & Flags::kReachedNow);
  EXPECT_TRUE(part.flags() & Flags::kReached);
}

// A scene of lines rasterised one pixel per unit; selections in the same coordinates.
TEST_F(GiSelectProc, ReportsAgreeWithTheRasterisedScene) {
  const std::vector<std::vector<OdGePoint3d>> scene = {
      {{2, 2, 0}, {8, 2, 0}},
      {{5, 5, 0}, {25, 9, 0}},
      {{12, 12, 0}, {18, 18, 0}},
      {{30, 1, 0}, {30, 30, 0}},
      {{14, 3, 0}, {20, 3, 0}, {20, 8, 0}},
      {{1, 20, 0}, {9, 28, 0}},
  };
  const std::vector<std::vector<OdGePoint2d>> windows = {
      {{1, 1}, {10, 10}}, {{11, 11}, {21, 21}}, {{0, 0}, {22, 22}}, {{13, 0}, {31, 10}}};
  for (const auto& window : windows) {
    for (OdInt32 mode : {0, 1}) {
      m_reactor.m_reports.clear();
      m_select->set(window.data(), 2, mode, &m_reactor);
      for (std::size_t i = 0; i < scene.size(); ++i) {
        // Ids start at 1, so scene entry i is looked up below as i + 1.
        OdTestSelectDrawable drawable(m_context, i + 1);
        geometry().polylineProc(OdInt32(scene[i].size()), scene[i].data());
        m_select->finishDrawable(0);
      }
      const std::vector<OdDbStub*> reported = m_reactor.ids();
      for (std::size_t i = 0; i < scene.size(); ++i) {
        // A 40 by 40 raster holds the whole scene, whose largest coordinate is 30.
        OdTestRasterizer raster(40, 40);
        raster.drawPolyline(scene[i], 0xFFFFFF);
        bool anyInside = false;
        bool allInside = true;
        for (const auto& [x, y] : raster.litPixels()) {
          // Pixels on the upper and right edges count as outside, so neighbouring windows would
          // not share a pixel.
          const bool inside =
              x >= window[0].x && x < window[1].x && y >= window[0].y && y < window[1].y;
          anyInside = anyInside || inside;
          allInside = allInside && inside;
        }
        const bool wasReported =
            std::find(reported.begin(), reported.end(), odTestStub(i + 1)) != reported.end();
        SCOPED_TRACE(testing::Message() << "mode " << mode << ", drawable " << i + 1);
        // Each check runs one way because pixels are rounded positions. A window report requires
        // all lit pixels inside, and a lit pixel inside requires a crossing report; the reverse is
        // not demanded. For the window (1, 1) to (10, 10), the line from (5, 5) to (25, 9) has
        // pixels on both sides of x = 10, so mode 1 must report it and mode 0 must not.
        if (mode == 0 && wasReported)
          EXPECT_TRUE(allInside);
        if (mode == 1 && anyInside)
          EXPECT_TRUE(wasReported);
      }
    }
  }
}

} // namespace
