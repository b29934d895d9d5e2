// Lightweight polylines through the linetyper: the pattern over the whole polyline or anew on
// each segment, and wide polylines as filled outlines of their dashes.

#include "graphics/vectorise/linetype/OdGiLinetypeWidth.h"
#include "graphics/vectorise/linetype/OdGiLinetyperImpl.h"
#include "graphics/vectorise/linetype/tests/LinetypeTestSupport.h"
#include "graphics/vectorise/testsupport/OdTestPolyline.h"
#include "graphics/vectorise/testsupport/OdTestRasterizer.h"

#include <cmath>

namespace {

class GiPlineLinetype : public OdTestLinetypeFixture {
protected:
  void SetUp() override {
    m_linetyper = OdGiLinetyper::createObject();
    wire(*m_linetyper);
    addDrawable(1, odTestLinetypeDrawable({1.0, -1.0}));
    m_linetyper->setLinetype(odTestStub(1), 1.0, 0.0);
  }
  void TearDown() override { m_linetyper->input().removeSourceNode(m_source); }

  OdGiConveyorGeometry& in() { return m_source.destGeometry(); }

  OdGiLinetyperPtr m_linetyper;
};

TEST_F(GiPlineLinetype, AClosedPlinegenPolylineIsFittedFromVertexOne) {
  OdStaticRxObject<OdTestPolyline> square;
  square.addVertex(0, 0);
  square.addVertex(4, 0);
  square.addVertex(4, 4);
  square.addVertex(0, 4);
  square.m_closed = true;
  square.m_plinegen = true;
  in().plineProc(square, nullptr, 0, 0);
  const auto pieces = m_dest.callsNamed("polylineProc");
  // 16 units fitted with 8 patterns: dashes of 1 at 1, 3, ... along the outline from (4, 0).
  ASSERT_EQ(pieces.size(), 8u) << m_dest.describe();
  EXPECT_TRUE(pieces[0].points.front().isEqualTo(OdGePoint3d(4, 0, 0), OdGeTol(1e-9)));
  EXPECT_TRUE(pieces[0].points.back().isEqualTo(OdGePoint3d(4, 1, 0), OdGeTol(1e-9)));
  EXPECT_TRUE(pieces[7].points.front().isEqualTo(OdGePoint3d(2, 0, 0), OdGeTol(1e-9)));
  EXPECT_TRUE(pieces[7].points.back().isEqualTo(OdGePoint3d(3, 0, 0), OdGeTol(1e-9)));
}

TEST_F(GiPlineLinetype, WithoutPlinegenEverySegmentStartsThePatternAnew) {
  OdStaticRxObject<OdTestPolyline> polyline;
  polyline.addVertex(0, 0);
  polyline.addVertex(3, 0);
  polyline.addVertex(3, 0.5);
  in().plineProc(polyline, nullptr, 0, 0);
  const auto pieces = m_dest.callsNamed("polylineProc");
  // Segment 1 (3 long): dashes 0-1 and 2-3; segment 2 (0.5 long, shorter than the pattern):
  // one dash over it.
  ASSERT_EQ(pieces.size(), 3u) << m_dest.describe();
  EXPECT_TRUE(pieces[1].points.back().isEqualTo(OdGePoint3d(3, 0, 0), OdGeTol(1e-9)));
  EXPECT_TRUE(pieces[2].points.front().isEqualTo(OdGePoint3d(3, 0, 0), OdGeTol(1e-9)));
  EXPECT_TRUE(pieces[2].points.back().isEqualTo(OdGePoint3d(3, 0.5, 0), OdGeTol(1e-9)));

  // A dot pattern that yields nothing on a short segment: dots at both of its ends.
  m_dest.clear();
  addDrawable(2, odTestLinetypeDrawable({0.0, -5.0}));
  m_linetyper->setLinetype(odTestStub(2), 1.0, 0.0);
  OdStaticRxObject<OdTestPolyline> shortOne;
  shortOne.addVertex(0, 0);
  shortOne.addVertex(1, 0);
  in().plineProc(shortOne, nullptr, 0, 0);
  const auto dots = m_dest.callsNamed("polylineProc");
  ASSERT_EQ(dots.size(), 2u) << m_dest.describe();
  EXPECT_TRUE(dots[0].points[0].isEqualTo(OdGePoint3d(0, 0, 0)));
  EXPECT_TRUE(dots[1].points[0].isEqualTo(OdGePoint3d(1, 0, 0)));
}

TEST_F(GiPlineLinetype, AConstantWidthGivesFilledQuadrilateralsAndCrossingDots) {
  OdStaticRxObject<OdTestPolyline> polyline;
  polyline.addVertex(0, 0);
  polyline.addVertex(10, 0);
  polyline.m_constantWidth = 0.5;
  m_drawContext.m_record.m_fillType = kOdGiFillAlways;
  in().plineProc(polyline, nullptr, 0, 0);
  const auto quads = m_dest.callsNamed("polygonProc");
  // 5 patterns and a closing dash: 0.5 at both ends.
  ASSERT_EQ(quads.size(), 6u) << m_dest.describe();
  for (const auto& quad : quads) {
    ASSERT_EQ(quad.points.size(), 4u);
    EXPECT_NEAR(std::fabs(quad.points[0].y - quad.points[3].y), 0.5, 1e-12);
    EXPECT_NEAR(quad.points[0].x, quad.points[3].x, 1e-12);
  }
  EXPECT_NEAR(quads[0].points[1].x - quads[0].points[0].x, 0.5, 1e-9);
  EXPECT_NEAR(quads[1].points[1].x - quads[1].points[0].x, 1.0, 1e-9);

  // Dots become 0.5-long lines across the centre line.
  m_dest.clear();
  addDrawable(2, odTestLinetypeDrawable({0.0, -1.0}));
  m_linetyper->setLinetype(odTestStub(2), 1.0, 0.0);
  in().plineProc(polyline, nullptr, 0, 0);
  const auto dots = m_dest.callsNamed("polylineProc");
  ASSERT_FALSE(dots.empty());
  for (const auto& dot : dots) {
    ASSERT_EQ(dot.points.size(), 2u);
    EXPECT_NEAR(dot.points[0].distanceTo(dot.points[1]), 0.5, 1e-12);
    EXPECT_NEAR(dot.points[0].x, dot.points[1].x, 1e-12);
  }
}

TEST_F(GiPlineLinetype, AWideDashedPolylineFillsOnlyItsDashes) {
  OdStaticRxObject<OdTestPolyline> polyline;
  polyline.addVertex(0, 0);
  polyline.addVertex(100, 0);
  polyline.m_constantWidth = 0.5;
  addDrawable(2, odTestLinetypeDrawable({12.0, -3.0}));
  m_linetyper->setLinetype(odTestStub(2), 1.0, 0.0);
  in().plineProc(polyline, nullptr, 0, 0);
  OdTestRasterizer raster(204, 9);
  OdGeMatrix3d toPixel = OdGeMatrix3d::scaling(2.0);
  toPixel.setTranslation(OdGeVector3d(1.5, 4.5, 0));
  raster.setTransform(toPixel);
  for (const auto& quad : m_dest.callsNamed("polygonProc"))
    raster.fillPolygon(quad.points, 0xFFFFFF);
  // One pixel wide at two pixels per unit, on the centre row only, and dark in the gaps.
  for (const auto& [x, y] : raster.litPixels())
    EXPECT_LE(std::abs(y - 4), 1) << x;
  EXPECT_TRUE(raster.isLit(10, 4));
  for (int x = 25; x <= 28; ++x)
    EXPECT_FALSE(raster.isLit(x, 4)) << x;
}

TEST_F(GiPlineLinetype, AWideArcMeasuresThePatternAlongItsOuterEdge) {
  OdStaticRxObject<OdTestPolyline> arc;
  arc.addVertex(1, 0, 1.0, 0.4, 0.4);
  arc.addVertex(-1, 0, 0.0, 0.4, 0.4);
  in().plineProc(arc, nullptr, 0, 0);
  const auto outlines = m_dest.callsNamed("polygonProc");
  // Open layout of T = 2 over 1.2 × π: N = 1, S = (1.2π - 1) / 2, cut from the centre line.
  ASSERT_EQ(outlines.size(), 2u) << m_dest.describe();
  const double s = (1.2 * std::numbers::pi - 1.0) / 2.0;
  const auto& first = outlines[0].points;
  const OdGePoint3d end = first[first.size() / 2 - 1];
  EXPECT_NEAR(std::atan2(end.y, end.x), s / 1.2, 0.02);
  // The outline is 0.4 wide: radius 1.2 outside, 0.8 inside.
  EXPECT_NEAR(OdGePoint3d().distanceTo(first.front()), 1.2, 1e-9);
  EXPECT_NEAR(OdGePoint3d().distanceTo(first.back()), 0.8, 1e-9);
}

TEST_F(GiPlineLinetype, VaryingWidthsFallBackToPerSegmentPatterns) {
  OdStaticRxObject<OdTestPolyline> polyline;
  polyline.addVertex(0, 0, 0.0, 0.2, 0.6);
  polyline.addVertex(3, 0, 0.0, 0.2, 0.2);
  polyline.addVertex(3, 3);
  polyline.m_plinegen = true;
  in().plineProc(polyline, nullptr, 0, 0);
  const auto quads = m_dest.callsNamed("polygonProc");
  // Each segment on its own: dashes at 0-1 and 2-3 of both.
  ASSERT_EQ(quads.size(), 4u) << m_dest.describe();
  // The first dash tapers from 0.2 to 0.2 + 0.4 / 3.
  EXPECT_NEAR(quads[0].points[0].distanceTo(quads[0].points[3]), 0.2, 1e-9);
  EXPECT_NEAR(quads[0].points[1].distanceTo(quads[0].points[2]), 0.2 + 0.4 / 3.0, 1e-9);
}

TEST_F(GiPlineLinetype, AWholeWidePolylineTakesEachSegmentsWidth) {
  OdStaticRxObject<OdTestPolyline> polyline;
  polyline.addVertex(0, 0, 0.0, 0.2, 0.2);
  polyline.addVertex(2.7, 0, 0.0, 0.4, 0.4);
  polyline.addVertex(2.7, 3);
  polyline.m_plinegen = true;
  in().plineProc(polyline, nullptr, 0, 0);
  const auto outlines = m_dest.callsNamed("polygonProc");
  // Pattern 1 over 5.7 units as one curve: dashes 0-1.35, 2.35-3.35 and 4.35-5.7; the one
  // across the corner at 2.7 is cut at the joint into two runs of their segments' widths.
  ASSERT_EQ(outlines.size(), 4u) << m_dest.describe();
  const auto widthOf = [](const OdTestConveyorCall& call) {
    return call.points.front().distanceTo(call.points.back());
  };
  EXPECT_NEAR(widthOf(outlines[0]), 0.2, 1e-9);
  EXPECT_NEAR(widthOf(outlines[1]), 0.2, 1e-9);
  EXPECT_NEAR(widthOf(outlines[2]), 0.4, 1e-9);
  EXPECT_NEAR(widthOf(outlines[3]), 0.4, 1e-9);
  EXPECT_NEAR(outlines[1].points[outlines[1].points.size() / 2 - 1].x, 2.7 + 0.1, 1e-9);
}

TEST_F(GiPlineLinetype, SegmentMarkersFollowTheSegments) {
  m_drawContext.m_drawContextFlags = 0x40;
  OdStaticRxObject<OdTestPolyline> polyline;
  polyline.addVertex(0, 0);
  polyline.addVertex(3, 0);
  polyline.addVertex(3, 3);
  polyline.m_plinegen = true;
  in().plineProc(polyline, nullptr, 0, 0);
  const auto& markers = m_drawContext.m_traits.m_markers;
  ASSERT_FALSE(markers.empty());
  EXPECT_EQ(markers.front(), 1);
  EXPECT_EQ(markers.back(), 2);
}

} // namespace
