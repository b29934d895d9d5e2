// The complex linetyper: selecting complex linetypes (records, cache, continuity, density) and
// the dashes it draws (thin, wide with end caps, clipped), and the redirector that switches to it.

#include "graphics/vectorise/linetype/OdGiDgLinetyperImpl.h"
#include "graphics/vectorise/linetype/OdGiLinetypeRedir.h"
#include "graphics/vectorise/linetype/tests/LinetypeTestSupport.h"
#include "graphics/vectorise/testsupport/OdTestPolyline.h"

#include "runtime/objects/OdError.h"

#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiGeometry.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {

OdGiDgStroke dash(double length, double width = 0.0, OdInt32 capMode = 0) {
  OdGiDgStroke stroke;
  stroke.m_flags = OdGiDgStroke::kDash;
  stroke.m_length = length;
  stroke.m_startWidth = stroke.m_endWidth = width;
  stroke.m_widthMode = width != 0.0 ? OdGiDgStroke::kBothHalves : OdGiDgStroke::kNoWidth;
  stroke.m_capMode = capMode;
  return stroke;
}

class GiDgLinetyper : public OdTestLinetypeFixture {
protected:
  void SetUp() override {
    m_linetyper = OdGiDgLinetyper::createObject();
    wire(*m_linetyper);
  }
  void TearDown() override { m_linetyper->input().removeSourceNode(m_source); }

  OdGiConveyorGeometry& in() { return m_source.destGeometry(); }
  bool passesThrough() { return &m_source.destGeometry() == &m_dest; }

  OdGiDgLinetyperPtr m_linetyper;
};

TEST_F(GiDgLinetyper, ALinetypeWithoutStrokesIsContinuous) {
  addDrawable(1, odTestComplexLinetype({}));
  const OdUInt32 flags = m_linetyper->setLinetype(odTestStub(1), 1.0, 0.0);
  EXPECT_NE(flags & OdGiLinetyper::kContinuous, 0u);
  EXPECT_NE(flags & OdGiLinetyper::kTooDense, 0u);
  EXPECT_TRUE(passesThrough());
  // An id that cannot be opened, too.
  EXPECT_EQ(m_linetyper->setLinetype(odTestStub(9), 1.0, 0.0), 0x120000u);
  EXPECT_TRUE(passesThrough());
}

TEST_F(GiDgLinetyper, ANextLinetypeStartsFromAnEmptyRecord) {
  addDrawable(1, odTestComplexLinetype({odTestPattern({dash(1.0), odTestGap(1.0)})}));
  // A linetype that sets no stroke patterns at all.
  OdTestDrawablePtr bare = odTestNewDrawable();
  bare->m_setAttributes = [](OdGiDrawableTraits*) { return OdUInt32(OdGiLinetyper::kComplex); };
  addDrawable(2, bare);
  m_linetyper->setLinetype(odTestStub(1), 1.0, 0.0);
  EXPECT_FALSE(passesThrough());
  const OdUInt32 flags = m_linetyper->setLinetype(odTestStub(2), 1.0, 0.0);
  EXPECT_NE(flags & OdGiLinetyper::kContinuous, 0u);
  EXPECT_TRUE(passesThrough());
  line(10.0);
  ASSERT_EQ(m_dest.calls().size(), 1u);
  EXPECT_EQ(m_dest.calls()[0].points.size(), 2u);
}

TEST_F(GiDgLinetyper, TheCacheOpensEachLinetypeOnce) {
  addDrawable(1, odTestComplexLinetype({odTestPattern({dash(1.0), odTestGap(1.0)})}));
  m_linetyper->cacheOn();
  m_linetyper->setLinetype(odTestStub(1), 1.0, 0.0);
  m_linetyper->setLinetype(odTestStub(1), 1.0, 0.0);
  m_linetyper->setLinetype(odTestStub(1), 2.0, 0.0);
  EXPECT_EQ(m_context.m_openCount[odTestStub(1)], 1);
  // cacheOn again keeps it; off and on drops it.
  m_linetyper->cacheOn();
  m_linetyper->setLinetype(odTestStub(1), 1.0, 0.0);
  EXPECT_EQ(m_context.m_openCount[odTestStub(1)], 1);
  m_linetyper->cacheOff();
  m_linetyper->cacheOn();
  m_linetyper->setLinetype(odTestStub(1), 1.0, 0.0);
  EXPECT_EQ(m_context.m_openCount[odTestStub(1)], 2);
}

TEST_F(GiDgLinetyper, WithoutARecordPatternLengthOnlyContinuousLinetypesAreTooDense) {
  addDrawable(1, odTestComplexLinetype({odTestPattern({dash(1.0), odTestGap(1.0)})}));
  EXPECT_EQ(m_linetyper->setLinetype(odTestStub(1), 0.001, 100.0) & OdGiLinetyper::kTooDense, 0u);
  addDrawable(2, odTestComplexLinetype({odTestPattern({dash(1.0), odTestGap(1.0)})}, 2.0));
  EXPECT_NE(m_linetyper->setLinetype(odTestStub(2), 0.001, 100.0) & OdGiLinetyper::kTooDense, 0u);
}

TEST_F(GiDgLinetyper, ThinDashesFollowTheCurveWithTheNormalMadeUpward) {
  addDrawable(1, odTestComplexLinetype({odTestPattern({dash(1.0), odTestGap(1.0)})}));
  m_linetyper->setLinetype(odTestStub(1), 1.0, 0.0);
  const OdGeVector3d down(0, 0, -1);
  line(4.0, &down);
  const auto pieces = m_dest.callsNamed("polylineProc");
  ASSERT_EQ(pieces.size(), 2u) << m_dest.describe();
  EXPECT_EQ(*pieces[0].normal, OdGeVector3d::kZAxis);
  EXPECT_NEAR(pieces[1].points.front().x, 2.0, 1e-12);
  // A primitive without a normal gets (0, 0, 1).
  m_dest.clear();
  line(4.0, nullptr);
  EXPECT_EQ(*m_dest.callsNamed("polylineProc")[0].normal, OdGeVector3d::kZAxis);
}

TEST_F(GiDgLinetyper, AnArcInALightweightPolylineTurnsVertexRestartsOff) {
  OdGiDgStrokePattern restart = odTestPattern({dash(2.0), odTestGap(2.0)});
  restart.m_flags = OdGiDgStrokePattern::kRestartAtVertices;
  addDrawable(1, odTestComplexLinetype({restart}));
  m_linetyper->setLinetype(odTestStub(1), 1.0, 0.0);
  OdStaticRxObject<OdTestPolyline> straight;
  straight.addVertex(0, 0);
  straight.addVertex(3, 0);
  straight.addVertex(3, 3);
  in().plineProc(straight, nullptr, 0, 0);
  // Straight segments: the pattern starts again at the vertex (3, 0).
  auto pieces = m_dest.callsNamed("polylineProc");
  ASSERT_EQ(pieces.size(), 2u) << m_dest.describe();
  EXPECT_TRUE(pieces[1].points.front().isEqualTo(OdGePoint3d(3, 0, 0), OdGeTol(1e-9)));

  // With an arc segment the straight run is laid as one curve: its second dash starts at 4.
  m_dest.clear();
  OdStaticRxObject<OdTestPolyline> withArc;
  withArc.addVertex(0, 0);
  withArc.addVertex(3, 0);
  withArc.addVertex(3, 3, 1.0);
  withArc.addVertex(1, 3);
  in().plineProc(withArc, nullptr, 0, 0);
  pieces = m_dest.callsNamed("polylineProc");
  ASSERT_GE(pieces.size(), 2u) << m_dest.describe();
  EXPECT_TRUE(pieces[1].points.front().isEqualTo(OdGePoint3d(3, 1, 0), OdGeTol(1e-9)))
      << m_dest.describe();
}

TEST_F(GiDgLinetyper, ViewScaledPatternsTakeTheViewsFactors) {
  struct ScaledView : OdTestGsView {
    double fieldWidth() const override { return 50.0; }
    double linetypeScaleMultiplier() const override { return 4.0; }
    double alternateLinetypeScaleMultiplier() const override { return 2.0; }
  };
  OdStaticRxObject<ScaledView> view;
  view.m_rect = OdGsDeviceRectDouble{0.0, 0.0, 100.0, 80.0};
  addDrawable(1, odTestComplexLinetype({odTestPattern({dash(1.0), odTestGap(1.0)})}));
  m_linetyper->setLinetype(odTestStub(1), 3.0, 0.0);
  auto& core = static_cast<OdGiDgLinetyperImpl&>(*m_linetyper);
  // Without a view: the effective scale.
  EXPECT_DOUBLE_EQ(core.viewScale(false), 3.0);
  m_drawContext.m_pView = &view;
  EXPECT_DOUBLE_EQ(core.viewScale(false), 3.0 / 2.0 * 4.0);
  EXPECT_DOUBLE_EQ(core.viewScale(true), 3.0 / 2.0 * (50.0 / 100.0));
  m_drawContext.m_pView = &m_view;
}

class GiDgDashes : public GiDgLinetyper {
protected:
  std::vector<OdTestConveyorCall> draw(const OdGiDgStroke& stroke, double length,
                                       double gapLength = 1.0) {
    addDrawable(1, odTestComplexLinetype({odTestPattern({stroke, odTestGap(gapLength)})}));
    m_linetyper->dropCache();
    m_linetyper->setLinetype(odTestStub(1), 1.0, 0.0);
    m_dest.clear();
    line(length);
    return m_dest.calls();
  }
};

TEST_F(GiDgDashes, WidthsAndCapsShapeTheOutline) {
  // No width, or zero widths: thin even with caps.
  auto calls = draw(dash(2.0, 0.0, OdGiDgStroke::kCapSquare), 3.0);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].name, "polylineProc");

  // Flat ends: a rectangle 0.5 wide.
  calls = draw(dash(2.0, 0.5), 3.0);
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_EQ(calls[0].name, "polygonProc");
  const std::vector<OdGePoint3d> flat = {OdGePoint3d(0, -0.25, 0), OdGePoint3d(2, -0.25, 0),
                                         OdGePoint3d(2, 0.25, 0), OdGePoint3d(0, 0.25, 0)};
  ASSERT_EQ(calls[0].points.size(), flat.size());
  for (std::size_t i = 0; i < flat.size(); ++i)
    EXPECT_TRUE(calls[0].points[i].isEqualTo(flat[i], OdGeTol(1e-12))) << i;

  // Square ends: extended by half the width at both ends.
  calls = draw(dash(2.0, 0.5, OdGiDgStroke::kCapSquare), 3.0);
  ASSERT_EQ(calls[0].points.size(), 8u);
  double minX = 1e9;
  double maxX = -1e9;
  for (const OdGePoint3d& p : calls[0].points) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
  }
  EXPECT_NEAR(minX, -0.25, 1e-12);
  EXPECT_NEAR(maxX, 2.25, 1e-12);

  // Round ends of 8 points: 6 inner points at each end.
  calls = draw(dash(2.0, 0.5, OdGiDgStroke::kCapRound8), 3.0);
  EXPECT_EQ(calls[0].points.size(), 4u + 2u * 6u);

  // Open ends: the two sides as polylines.
  calls = draw(dash(2.0, 0.5, OdGiDgStroke::kCapOpen), 3.0);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].name, "polylineProc");
  EXPECT_EQ(calls[1].name, "polylineProc");
  EXPECT_NEAR(calls[0].points[0].y, -0.25, 1e-12);
  EXPECT_NEAR(calls[1].points[0].y, 0.25, 1e-12);

  // The left half only: the right edge is the centre line.
  OdGiDgStroke left = dash(2.0, 0.5);
  left.m_widthMode = OdGiDgStroke::kLeftHalf;
  calls = draw(left, 3.0);
  EXPECT_NEAR(calls[0].points[0].y, 0.0, 1e-12);
  EXPECT_NEAR(calls[0].points[3].y, 0.25, 1e-12);
}

TEST_F(GiDgDashes, WidthsGrowOrShrinkOnlyWhenAllowed) {
  OdGiDgStroke taper = dash(2.0, 2.0);
  taper.m_endWidth = 1.0;
  // Shrinking not allowed: constant 2.
  auto calls = draw(taper, 3.0);
  EXPECT_NEAR(calls[0].points[1].y, -1.0, 1e-12);
  taper.m_flags |= OdGiDgStroke::kWidthShrinks;
  calls = draw(taper, 3.0);
  EXPECT_NEAR(calls[0].points[1].y, -0.5, 1e-12);

  // From a point to full width: thin unless it may grow.
  OdGiDgStroke grow = dash(2.0, 0.0);
  grow.m_widthMode = OdGiDgStroke::kBothHalves;
  grow.m_endWidth = 1.0;
  calls = draw(grow, 3.0);
  EXPECT_EQ(calls[0].name, "polylineProc");
  grow.m_flags |= OdGiDgStroke::kWidthGrows;
  calls = draw(grow, 3.0);
  EXPECT_EQ(calls[0].name, "polygonProc");
  EXPECT_NEAR(calls[0].points[0].y, 0.0, 1e-12);
}

TEST_F(GiDgDashes, AClippedWideDashKeepsItsWidthAtTheCut) {
  OdGiDgStroke taper = dash(4.0, 2.0);
  taper.m_endWidth = 0.0;
  taper.m_flags |= OdGiDgStroke::kWidthShrinks;
  // A curve of 2: the dash of 4 is clipped in its middle, where its width is 1.
  const auto calls = draw(taper, 2.0);
  ASSERT_EQ(calls.size(), 1u) << m_dest.describe();
  double maxX = -1e9;
  double widthAtCut = 0.0;
  for (const OdGePoint3d& p : calls[0].points)
    maxX = std::max(maxX, p.x);
  for (const OdGePoint3d& p : calls[0].points)
    if (std::fabs(p.x - maxX) < 1e-9)
      widthAtCut = std::max(widthAtCut, std::fabs(p.y) * 2.0);
  EXPECT_NEAR(maxX, 2.0, 1e-9);
  EXPECT_NEAR(widthAtCut, 1.0, 1e-9);
}

TEST_F(GiDgDashes, WideSquareEndedDashesAlongAnArcEndAtTheirArcLengths) {
  // Dashes of 10 (0.5 wide, square ends) and gaps of 5 along an arc of radius 100 and length 37:
  // the dashes run 0-10, 15-25 and 30-40, the last cut at the arc's end.
  constexpr double kRadius = 100.0;
  constexpr double kLength = 37.0;
  addDrawable(1, odTestComplexLinetype(
                     {odTestPattern({dash(10.0, 0.5, OdGiDgStroke::kCapSquare), odTestGap(5.0)})}));
  m_linetyper->dropCache();
  // The arc reaches the linetyper as an arc, not as a polyline: its dashes are sampled and
  // their parameters taken along the chords.
  m_linetyper->setCirclesAnalytic(true);
  m_linetyper->setLinetype(odTestStub(1), 1.0, 0.0);
  m_dest.clear();
  in().circularArcProc(OdGePoint3d(0, 0, 0), kRadius, OdGeVector3d::kZAxis, OdGeVector3d::kXAxis,
                       kLength / kRadius, kOdGiArcSimple);
  const auto outlines = m_dest.callsNamed("polygonProc");
  ASSERT_EQ(outlines.size(), 3u) << m_dest.describe();
  // Each outline reaches half the width beyond its dash along the arc (the square ends), but
  // not beyond the arc's end; it stays within half the width of the arc.
  const double expected[3][2] = {{-0.25, 10.25}, {14.75, 25.25}, {29.75, kLength}};
  for (std::size_t i = 0; i < outlines.size(); ++i) {
    SCOPED_TRACE(i);
    double from = 1e9;
    double to = -1e9;
    for (const OdGePoint3d& point : outlines[i].points) {
      const double along = std::atan2(point.y, point.x) * kRadius;
      from = std::min(from, along);
      to = std::max(to, along);
      EXPECT_NEAR(std::hypot(point.x, point.y), kRadius, 0.36);
    }
    EXPECT_NEAR(from, expected[i][0], 0.01);
    EXPECT_NEAR(to, expected[i][1], 0.01);
  }
}

TEST_F(GiDgDashes, ADashWithoutTwoDistinctPointsIsSkippedAndTheRestDrawn) {
  // A wide dash far shorter than the tolerance, between ordinary wide dashes.
  OdGiDgStrokePattern pattern =
      odTestPattern({dash(1.0, 0.5), odTestGap(1.0), dash(1e-12, 0.5), odTestGap(1.0)});
  addDrawable(1, odTestComplexLinetype({pattern}));
  m_linetyper->setLinetype(odTestStub(1), 1.0, 0.0);
  EXPECT_NO_THROW(line(6.0));
  EXPECT_EQ(m_dest.callsNamed("polygonProc").size(), 2u) << m_dest.describe();
}

class GiLinetypeRedir : public OdTestLinetypeFixture {
protected:
  void SetUp() override {
    m_redir = OdGiLinetypeRedir::createObject();
    wire(*m_redir);
    addDrawable(1, odTestLinetypeDrawable({0.5, -0.5}));
    // Two wide strokes with square ends; the first carries a symbol (a bar of 0.4) at its middle.
    OdGiDgStroke withSymbol = dash(1.0, 0.5, OdGiDgStroke::kCapSquare);
    withSymbol.m_symbolId = odTestStub(5);
    withSymbol.m_symbolPosition = OdGiDgStroke::kAtCentre;
    withSymbol.m_symbolAngle = std::numbers::pi / 2.0;
    OdGiDgStrokePattern pattern = odTestPattern(
        {withSymbol, odTestGap(1.0), dash(0.5, 0.2, OdGiDgStroke::kCapSquare), odTestGap(0.5)});
    addDrawable(2, odTestComplexLinetype({pattern}));
    OdTestDrawablePtr symbol = odTestNewDrawable();
    symbol->m_worldDraw = [](OdGiWorldDraw* draw) {
      const OdGePoint3d bar[2] = {OdGePoint3d(-0.2, 0, 0), OdGePoint3d(0.2, 0, 0)};
      draw->geometry().polyline(2, bar, nullptr, -1);
      return true;
    };
    addDrawable(5, symbol);
  }
  void TearDown() override { m_redir->input().removeSourceNode(m_source); }

  OdGiLinetypeRedirPtr m_redir;
};

TEST_F(GiLinetypeRedir, SwitchesToTheComplexLinetyperAndBack) {
  m_redir->setLinetype(odTestStub(1), 1.0, 0.0);
  EXPECT_EQ(m_redir->mode(), OdGiLinetypeRedir::kSimple);
  EXPECT_EQ(&m_source.destGeometry(), m_redir->activeLinetyper().processingGeometry());
  EXPECT_THROW(m_redir->dgLinetypeTraits(), OdError);

  const OdUInt32 flags = m_redir->setLinetype(odTestStub(2), 1.0, 0.0);
  EXPECT_EQ(flags, OdUInt32(OdGiLinetyper::kComplex));
  EXPECT_EQ(m_redir->mode(), OdGiLinetypeRedir::kComplex);
  EXPECT_NO_THROW(m_redir->dgLinetypeTraits());
  EXPECT_EQ(&m_source.destGeometry(), m_redir->activeLinetyper().processingGeometry());

  // The outline polygons of the two wide strokes with square ends.
  const OdGePoint3d points[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(3, 0, 0)};
  m_source.destGeometry().polylineProc(2, points, &OdGeVector3d::kZAxis, nullptr, -1);
  const auto outlines = m_dest.callsNamed("polygonProc");
  ASSERT_EQ(outlines.size(), 2u) << m_dest.describe();
  const std::vector<OdGePoint3d> first = {
      OdGePoint3d(0, -0.25, 0),    OdGePoint3d(1, -0.25, 0),    OdGePoint3d(1.25, -0.25, 0),
      OdGePoint3d(1.25, 0.25, 0),  OdGePoint3d(1, 0.25, 0),     OdGePoint3d(0, 0.25, 0),
      OdGePoint3d(-0.25, 0.25, 0), OdGePoint3d(-0.25, -0.25, 0)};
  ASSERT_EQ(outlines[0].points.size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i)
    EXPECT_TRUE(outlines[0].points[i].isEqualTo(first[i], OdGeTol(1e-12))) << i;
  EXPECT_NEAR(outlines[1].points[0].x, 2.0, 1e-12);
  EXPECT_NEAR(outlines[1].points[0].y, -0.1, 1e-12);
  // The symbol turned a quarter about the normal at the middle of the first stroke: the bar runs
  // across the line at x = 0.5.
  const auto bars = m_dest.callsNamed("polylineProc");
  ASSERT_EQ(bars.size(), 1u) << m_dest.describe();
  ASSERT_EQ(bars[0].points.size(), 2u);
  EXPECT_TRUE(bars[0].points[0].isEqualTo(OdGePoint3d(0.5, -0.2, 0), OdGeTol(1e-12)));
  EXPECT_TRUE(bars[0].points[1].isEqualTo(OdGePoint3d(0.5, 0.2, 0), OdGeTol(1e-12)));

  // Back to the simple linetyper with the next simple linetype.
  m_redir->setLinetype(odTestStub(1), 1.0, 0.0);
  EXPECT_EQ(m_redir->mode(), OdGiLinetypeRedir::kSimple);
  EXPECT_EQ(&m_source.destGeometry(), m_redir->activeLinetyper().processingGeometry());
  // A continuous one: straight to the destination.
  addDrawable(3, odTestLinetypeDrawable({}, 0x20000));
  m_redir->setLinetype(odTestStub(3), 1.0, 0.0);
  EXPECT_EQ(&m_source.destGeometry(), &m_dest);
}

TEST_F(GiLinetypeRedir, TheComplexLinetyperIsBroughtIntoTheSimpleOnesState) {
  m_redir->disable();
  m_redir->setCirclesAnalytic(true);
  m_redir->cacheOn();
  OdGiConveyorEntryPoint early;
  m_redir->input().addSourceNode(early);
  m_redir->setMode(OdGiLinetypeRedir::kComplex);
  OdGiLinetyper& complex = m_redir->activeLinetyper();
  EXPECT_FALSE(complex.enabled());
  EXPECT_TRUE(complex.circlesAnalytic());
  EXPECT_TRUE(complex.cacheIsOn());
  EXPECT_EQ(&early.destGeometry(), &m_dest);
  m_redir->enable();
  m_redir->setLinetype(odTestStub(2), 1.0, 0.0);
  EXPECT_EQ(&early.destGeometry(), complex.processingGeometry());
  EXPECT_NE(complex.processingGeometry(), nullptr);
  m_redir->input().removeSourceNode(early);
  EXPECT_EQ(&early.destGeometry(), &odgiEmptyGeometry);
}

} // namespace
