// The simple linetyper: selecting linetypes (flags, pass-through wiring, cache) and laying them
// along polylines, polygons, circles, arcs, shells, shapes and text.

#include "graphics/vectorise/linetype/OdGiLinetyperImpl.h"
#include "graphics/vectorise/linetype/tests/LinetypeTestSupport.h"
#include "graphics/vectorise/testsupport/OdTestRasterizer.h"

#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/values/OdGeExtents3d.h"
#include "runtime/objects/OdError.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Draws primitives through a linetyper node and checks what reaches a recording geometry behind
// it. A test registers a scripted record under a stub id, selects it with a scale and a minimum,
// then draws from the entry point the fixture has linked to the node's input. Continuous, too
// dense or disabled linetypes make the entry point hand out the recorder itself, so nothing is
// cut. Otherwise the node cuts the primitive and the recorded pieces are compared with lengths
// worked out by hand. The order matters: the record must be registered before setLinetype, and
// setLinetype must come before the drawing.
constexpr double kPi = std::numbers::pi;

// Owns one linetyper per test, wired between the base fixture's m_source and m_dest. Tests change
// m_drawContext.m_record to choose the fill and draw flags the node sees.
class GiLinetyper : public OdTestLinetypeFixture {
protected:
  void SetUp() override {
    m_linetyper = OdGiLinetyper::createObject();
    wire(*m_linetyper);
  }
  // Unlinks the source while both ends still exist. m_linetyper is a member of this class and is
  // released before m_source, which belongs to the base fixture.
  void TearDown() override { m_linetyper->input().removeSourceNode(m_source); }

  // Asks the entry point afresh on each call, because selecting a linetype, enabling and disabling
  // all change which geometry it hands out. A reference kept across such a call could bypass the
  // node or still go through it.
  OdGiConveyorGeometry& in() { return m_source.destGeometry(); }
  // Compares addresses: the source is passed through exactly when its destination is the recorder
  // itself and not a geometry of the linetyper.
  bool passesThrough() { return &m_source.destGeometry() == &m_dest; }

  OdGiLinetyperPtr m_linetyper;
};

TEST_F(GiLinetyper, FlagsOfTheRecordDecidePassingThrough) {
  // Initially continuous: the source draws into the destination.
  EXPECT_TRUE(passesThrough());
  EXPECT_EQ(m_linetyper->processingGeometry(), nullptr);

  // One record and the result of selecting it: the flags its setAttributes returns, its dashes,
  // the word setLinetype must return, and whether the source then bypasses the node.
  struct Case {
    OdUInt32 recordFlags;
    std::initializer_list<double> dashes;
    OdUInt32 expected;
    bool passes;
  };
  // Continuous results carry two bits, 0x20000 | 0x100000 = 0x120000, even when the record has
  // dashes. ByBlock and ByLayer bypass the node without the 0x100000 bit. The last two rows are
  // the ones that must leave the source linked to the node.
  const Case cases[] = {
      {0, {}, 0x120000, true},                 // no dashes: continuous, and so too dense
      {0x20000, {0.5, -0.25}, 0x120000, true}, // continuous (and so too dense)
      {0x8000, {0.5, -0.25}, 0x8000, true},    // ByBlock
      {0x10000, {0.5, -0.25}, 0x10000, true},  // ByLayer
      {0x40000, {0.5, -0.25}, 0x40000, false}, // unknown bit: back unchanged
      {0, {0.5, -0.25}, 0, false},
  };
  std::uintptr_t id = 1;
  for (const Case& c : cases) {
    addDrawable(id, odTestLinetypeDrawable(c.dashes, c.recordFlags));
    EXPECT_EQ(m_linetyper->setLinetype(odTestStub(id), 1.0, 0.0), c.expected) << id;
    EXPECT_EQ(passesThrough(), c.passes) << id;
    ++id;
  }
  // An id that cannot be opened is continuous.
  EXPECT_EQ(m_linetyper->setLinetype(odTestStub(99), 1.0, 0.0), 0x120000u);
  // The last row of the table left the source going through the node, so this also shows that a
  // failed open switches it back.
  EXPECT_TRUE(passesThrough());

  // A pass-through primitive arrives unchanged.
  line(10.0);
  ASSERT_EQ(m_dest.calls().size(), 1u);
  EXPECT_EQ(m_dest.calls()[0].points.size(), 2u);
}

// The same record is judged by its scaled size. One repetition is 0.5 + 0.5 = 1.0, so at scale
// 0.01 it is 0.01, below the minimum of 0.05, and at scale 1.0 it is well above. Only 0x100000 is
// set in the dense case, unlike a continuous record, which also carries 0x20000.
TEST_F(GiLinetyper, APatternTooDenseForTheMinimumPassesThrough) {
  addDrawable(1, odTestLinetypeDrawable({0.5, -0.5}));
  EXPECT_EQ(m_linetyper->setLinetype(odTestStub(1), 0.01, 0.05), 0x100000u);
  EXPECT_TRUE(passesThrough());
  EXPECT_EQ(m_linetyper->setLinetype(odTestStub(1), 1.0, 0.05), 0u);
  EXPECT_FALSE(passesThrough());
}

TEST_F(GiLinetyper, DisablingLinksTheSourcesToTheDestination) {
  addDrawable(1, odTestLinetypeDrawable({0.5, -0.5}));
  m_linetyper->setLinetype(odTestStub(1), 1.0, 0.0);
  EXPECT_FALSE(passesThrough());
  m_linetyper->disable();
  EXPECT_FALSE(m_linetyper->enabled());
  EXPECT_TRUE(passesThrough());
  // The flag word never carries the disabled bit.
  EXPECT_EQ(m_linetyper->setLinetype(odTestStub(1), 2.0, 0.0), 0u);
  EXPECT_TRUE(passesThrough());
  // Enabling is enough to put the node back in the path: the linetype selected while it was
  // disabled takes effect without another setLinetype.
  m_linetyper->enable();
  EXPECT_FALSE(passesThrough());
}

// With the cache on, a new scale must not reopen the record, yet a record may alter the scale it
// is given. So the ratio between the two has to be kept: 2.0 becomes 1.0, a ratio of 0.5, and a
// later 4.0 gives 2.0 from the stored ratio.
TEST_F(GiLinetyper, TheCacheKeepsTheRecordAndItsScaleRatio) {
  // The record halves the scale it is given.
  OdTestDrawablePtr record = odTestLinetypeDrawable({0.5, -0.5});
  const auto fill = record->m_setAttributes;
  record->m_setAttributes = [fill](OdGiDrawableTraits* traits) {
    const OdUInt32 flags = fill(traits);
    const OdGiLinetypeTraitsPtr linetype = OdGiLinetypeTraits::cast(traits);
    linetype->setScale(linetype->scale() / 2.0);
    return flags;
  };
  addDrawable(1, record);
  m_linetyper->cacheOn();
  EXPECT_TRUE(m_linetyper->cacheIsOn());
  m_linetyper->setLinetype(odTestStub(1), 2.0, 0.0);
  // effectiveScale is read through the implementation class, hence the cast from the interface the
  // fixture holds.
  auto& core = static_cast<OdGiLinetyperImpl&>(*m_linetyper);
  EXPECT_DOUBLE_EQ(core.effectiveScale(), 1.0);
  m_linetyper->setLinetype(odTestStub(1), 4.0, 0.0);
  // Still one open after two selections: the second was answered from the cache.
  EXPECT_EQ(m_context.m_openCount[odTestStub(1)], 1);
  EXPECT_DOUBLE_EQ(core.effectiveScale(), 2.0);
  // The pattern is laid with the stored ratio: dashes of 1.0 on a line of 10.
  line(10.0);
  ASSERT_FALSE(m_dest.calls().empty());
  // The second piece is measured because the end dashes are adjusted to centre the pattern on the
  // line, so the first one need not have the full length of 0.5 x 2.0 = 1.0.
  const auto& first = m_dest.calls()[1];
  EXPECT_NEAR(first.points.back().x - first.points.front().x, 1.0, 1e-9);

  // Without the cache every new scale opens the record again.
  m_linetyper->cacheOff();
  m_linetyper->setLinetype(odTestStub(1), 4.0, 0.0);
  m_linetyper->setLinetype(odTestStub(1), 8.0, 0.0);
  // One open from the cached part plus one for each of the two calls here. The first of them
  // repeats the scale 4.0 already in force and still opens the record.
  EXPECT_EQ(m_context.m_openCount[odTestStub(1)], 3);
}

TEST_F(GiLinetyper, ALineGetsTheDashesOfItsPattern) {
  addDrawable(1, odTestLinetypeDrawable({0.5, -0.25}));
  m_linetyper->setLinetype(odTestStub(1), 1.0, 0.0);
  // Set before drawing so that the last check can tell a restored fill type from one left at the
  // unfilled value used for the pieces.
  m_drawContext.m_record.m_fillType = kOdGiFillAlways;
  line(10.2);
  const auto calls = m_dest.callsNamed("polylineProc");
  // The line holds 10.2 / 0.75 = 13.6, so 13 whole repetitions and 13 gaps. Twelve full dashes and
  // the gaps take 6 + 3.25 = 9.25, and the remaining 0.95 is shared by the two end dashes, 0.475
  // each. That makes 14 pieces, the last starting at 10.2 - 0.475 = 9.725.
  ASSERT_EQ(calls.size(), 14u) << m_dest.describe();
  EXPECT_NEAR(calls[0].points[0].x, 0.0, 1e-9);
  EXPECT_NEAR(calls[0].points[1].x, 0.475, 1e-9);
  EXPECT_NEAR(calls[13].points[0].x, 9.725, 1e-9);
  EXPECT_NEAR(calls[13].points[1].x, 10.2, 1e-9);
  ASSERT_TRUE(calls[0].normal.has_value());
  EXPECT_EQ(*calls[0].normal, OdGeVector3d::kZAxis);
  // Thin pieces are drawn unfilled and the traits come back.
  EXPECT_EQ(m_drawContext.m_record.m_fillType, kOdGiFillAlways);
}

// The path is 2 units long and the pattern 5, so not even one repetition fits. Each vertex must
// then give a dot, which arrives as a polylineProc with a single point.
TEST_F(GiLinetyper, APolylineOfDotsShorterThanItsPatternShowsADotAtEveryVertex) {
  addDrawable(1, odTestLinetypeDrawable({0.0, -5.0}));
  m_linetyper->setLinetype(odTestStub(1), 1.0, 0.0);
  const OdGePoint3d points[3] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0)};
  in().polylineProc(3, points, nullptr, nullptr, -1);
  const auto calls = m_dest.callsNamed("polylineProc");
  ASSERT_EQ(calls.size(), 3u) << m_dest.describe();
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(calls[i].points.size(), 1u);
    EXPECT_TRUE(calls[i].points[0].isEqualTo(points[i]));
  }
}

TEST_F(GiLinetyper, CirclesAreArcsWhenAnalyticAndFittedPolylinesOtherwise) {
  addDrawable(1, odTestLinetypeDrawable({1.0, -0.5}));
  m_linetyper->setLinetype(odTestStub(1), 1.0, 0.0);
  m_linetyper->setCirclesAnalytic(true);
  in().circleProc(OdGePoint3d(0, 0, 0), 1.0, OdGeVector3d::kZAxis, nullptr);
  const auto arcs = m_dest.callsNamed("circularArcProc");
  // 2π / 1.5 rounds to 4 fitted repetitions.
  ASSERT_EQ(arcs.size(), 4u) << m_dest.describe();
  // Each of the 4 repetitions is stretched to a quarter of the circle, and the dash takes 1.0 /
  // 1.5 of it: 2π / 4 x 2 / 3 = 2π / 6.
  EXPECT_NEAR(arcs[0].sweep, 1.0 * 2 * kPi / 6.0, 1e-9);
  EXPECT_TRUE(arcs[0].vectors[0].isEqualTo(OdGeVector3d(1, 0, 0)));

  // A dash covering the whole circle: one circleProc.
  m_dest.clear();
  // The dash of 10 is longer than the circumference of about 6.28, so no gap can appear.
  addDrawable(2, odTestLinetypeDrawable({10.0, -0.5}));
  m_linetyper->setLinetype(odTestStub(2), 1.0, 0.0);
  in().circleProc(OdGePoint3d(0, 0, 0), 1.0, OdGeVector3d::kZAxis, nullptr);
  ASSERT_EQ(m_dest.calls().size(), 1u) << m_dest.describe();
  EXPECT_EQ(m_dest.calls()[0].name, "circleProc");

  // Not analytic: polylines, the pattern fitted (every piece has the same length).
  m_dest.clear();
  m_linetyper->setCirclesAnalytic(false);
  // Selects the first record again, since the whole-circle case left id 2 current.
  m_linetyper->setLinetype(odTestStub(1), 1.0, 0.0);
  in().circleProc(OdGePoint3d(0, 0, 0), 1.0, OdGeVector3d::kZAxis, nullptr);
  const auto pieces = m_dest.callsNamed("polylineProc");
  ASSERT_EQ(pieces.size(), 4u) << m_dest.describe();
  EXPECT_TRUE(pieces[0].points.front().isEqualTo(OdGePoint3d(1, 0, 0), OdGeTol(1e-9)));
}

TEST_F(GiLinetyper, AnalyticEllipsesAreCutIntoEllipticalArcs) {
  addDrawable(1, odTestLinetypeDrawable({1.0, -0.5}));
  m_linetyper->setLinetype(odTestStub(1), 1.0, 0.0);
  m_linetyper->setCurvesAnalytic(true);
  const OdGeEllipArc3d ellipse(OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, 2.0, 1.0,
                               0.0, 2 * kPi);
  in().ellipArcProc(ellipse, nullptr, kOdGiArcSimple, nullptr);
  const auto arcs = m_dest.callsNamed("ellipArcProc");
  ASSERT_GE(arcs.size(), 4u) << m_dest.describe();
  for (const auto& arc : arcs) {
    ASSERT_TRUE(arc.ellipArc.has_value());
    // With radii 2 and 1, a radian of the parameter covers between 1 and 2 units of length. A dash
    // of about 1 unit therefore spans about one radian at most, even at the flattest speed, and
    // stays below a quarter turn.
    EXPECT_LT(arc.ellipArc->endAng() - arc.ellipArc->startAng(), kPi / 2.0);
    EXPECT_EQ(arc.ellipArc->majorRadius(), 2.0);
  }
  EXPECT_EQ(arcs[0].ellipArc->startAng(), 0.0);
  // Without the option: tessellated polylines.
  m_dest.clear();
  m_linetyper->setCurvesAnalytic(false);
  in().ellipArcProc(ellipse, nullptr, kOdGiArcSimple, nullptr);
  EXPECT_TRUE(m_dest.callsNamed("ellipArcProc").empty());
  EXPECT_GE(m_dest.callsNamed("polylineProc").size(), 4u);
}

// The entries add up to 0.5 + 0.2 + 0.25 = 0.95, so ten repetitions fit on the line of 10 and ten
// texts are expected. The style sets size, width, slant and mirroring to values that differ from
// the defaults, so that each one's effect on the text can be told apart.
TEST_F(GiLinetyper, ShapesAndTextAreDrawnWithTheirStyleAndElementAxes) {
  OdGiTextStyle style;
  style.setTextSize(2.0);
  style.setXScale(0.5);
  style.setObliquingAngle(0.3);
  style.setBackward(true);
  addDrawable(7, odTestTextStyleDrawable(style));

  OdGiLinetypeDashEntryArray dashes;
  dashes.append(odTestDash(0.5));
  OdGiLinetypeDashEntry text = odTestDash(-0.2);
  text.m_flags = OdGiLinetypeDashEntry::kText;
  text.m_text = u"GAS";
  text.m_shapeScale = 0.1;
  text.m_shapeOffset.set(-0.1, -0.05);
  text.m_styleId = odTestStub(7);
  dashes.append(text);
  dashes.append(odTestDash(-0.25));
  addDrawable(1, odTestLinetypeDrawable(dashes));
  m_linetyper->setLinetype(odTestStub(1), 1.0, 0.0);
  line(10.0);
  const auto texts = m_dest.callsNamed("textProc");
  ASSERT_EQ(texts.size(), 10u) << m_dest.describe();
  // The first dash ends at 0.5 and the gap carrying the text at 0.7. The offset (-0.1, -0.05)
  // counts from the end of that gap, which gives (0.6, -0.05).
  EXPECT_TRUE(texts[0].points[0].isEqualTo(OdGePoint3d(0.6, -0.05, 0), OdGeTol(1e-9)));
  EXPECT_EQ(texts[0].text, u"GAS");
  // Size 0.1 × 2; the backward style flips x; width and slant are not applied.
  EXPECT_TRUE(texts[0].vectors[0].isEqualTo(OdGeVector3d(-0.2, 0, 0), OdGeTol(1e-12)));
  EXPECT_TRUE(texts[0].vectors[1].isEqualTo(OdGeVector3d(0, 0.2, 0), OdGeTol(1e-12)));
  const auto* work = static_cast<const OdGiTextStyle*>(texts[0].object);
  // The style passed along is neutral: size and mirroring are already in the direction vectors, so
  // keeping them here as well would apply them twice.
  EXPECT_EQ(work->textSize(), 1.0);
  EXPECT_EQ(work->xScale(), 1.0);
  EXPECT_EQ(work->obliquingAngle(), 0.0);
  EXPECT_FALSE(work->isBackward());

  // A style that cannot be opened suppresses the texts only.
  m_dest.clear();
  m_context.m_drawables.erase(odTestStub(7));
  m_linetyper->dropCache();
  auto& core = static_cast<OdGiLinetyperImpl&>(*m_linetyper);
  (void)core;
  // Nothing is registered under stub 8, so opening the text's style fails. The changed dashes go
  // into a new record under id 2.
  dashes[1].m_styleId = odTestStub(8);
  addDrawable(2, odTestLinetypeDrawable(dashes));
  m_linetyper->setLinetype(odTestStub(2), 1.0, 0.0);
  line(10.0);
  EXPECT_TRUE(m_dest.callsNamed("textProc").empty());
  // Ten repetitions leave ten breaks in the line, hence eleven dashes, the same as when the texts
  // are drawn.
  EXPECT_EQ(m_dest.callsNamed("polylineProc").size(), 11u);
}

// The path runs along +y and then along -x. Neither is the world's x axis, so a shape turned with
// its segment would fail the check on either leg.
TEST_F(GiLinetyper, ShapesAlongAPolylineTakeTheDirectionOfTheirSegment) {
  OdGiLinetypeDashEntryArray dashes;
  dashes.append(odTestDash(0.5));
  OdGiLinetypeDashEntry shape = odTestDash(-0.5);
  shape.m_flags = OdGiLinetypeDashEntry::kShape | OdGiLinetypeDashEntry::kAbsoluteRotation;
  shape.m_shapeNumber = 130;
  shape.m_shapeScale = 1.0;
  shape.m_styleId = odTestStub(7);
  dashes.append(shape);
  addDrawable(7, odTestTextStyleDrawable(OdGiTextStyle()));
  addDrawable(1, odTestLinetypeDrawable(dashes));
  m_linetyper->setLinetype(odTestStub(1), 1.0, 0.0);
  const OdGePoint3d points[3] = {OdGePoint3d(0, 0, 0), OdGePoint3d(0, 4, 0), OdGePoint3d(-4, 4, 0)};
  in().polylineProc(3, points, &OdGeVector3d::kZAxis, nullptr, -1);
  const auto shapes = m_dest.callsNamed("shapeProc");
  ASSERT_FALSE(shapes.empty());
  // Absolute rotation: the x axis stays the world's, whatever the segment.
  for (const auto& call : shapes) {
    // The vector is normalised first because its length carries the size of the shape; only the
    // direction is tested here.
    EXPECT_TRUE(call.vectors[0].normal().isEqualTo(OdGeVector3d(1, 0, 0), OdGeTol(1e-12)));
    EXPECT_EQ(call.shapeNumber, 130);
  }
}

TEST_F(GiLinetyper, PolygonsAreFilledAsTheyAreAndTheirOutlinesLinetyped) {
  addDrawable(1, odTestLinetypeDrawable({0.5, -0.5}));
  m_linetyper->setLinetype(odTestStub(1), 1.0, 0.0);
  const OdGePoint3d square[4] = {OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0), OdGePoint3d(2, 2, 0),
                                 OdGePoint3d(0, 2, 0)};
  // Filled without an outline: unchanged.
  m_drawContext.m_record.m_fillType = kOdGiFillAlways;
  in().polygonProc(4, square, &OdGeVector3d::kZAxis, nullptr);
  ASSERT_EQ(m_dest.calls().size(), 1u);
  EXPECT_EQ(m_dest.calls()[0].name, "polygonProc");

  // Contour fill: the fill in the secondary colour, then the closed outline linetyped.
  m_dest.clear();
  m_drawContext.m_record.m_drawFlags = 0x8000;
  // Kept to show that the secondary colour used for the fill does not stay in the traits after the
  // call.
  const OdCmPackedColor colour = m_drawContext.m_record.m_color;
  in().polygonProc(4, square, &OdGeVector3d::kZAxis, nullptr);
  ASSERT_FALSE(m_dest.calls().empty());
  EXPECT_EQ(m_dest.calls()[0].name, "polygonProc");
  // 8 units of outline with pattern 1: 8 dashes plus the closing half dash.
  EXPECT_EQ(m_dest.callsNamed("polylineProc").size(), 9u) << m_dest.describe();
  EXPECT_EQ(m_drawContext.m_record.m_color, colour);

  // Not filled: only the outline.
  m_dest.clear();
  m_drawContext.m_record.m_drawFlags = 0;
  m_drawContext.m_record.m_fillType = kOdGiFillNever;
  in().polygonProc(4, square, &OdGeVector3d::kZAxis, nullptr);
  EXPECT_TRUE(m_dest.callsNamed("polygonProc").empty());
  EXPECT_EQ(m_dest.callsNamed("polylineProc").size(), 9u);
}

// The pattern starts anew on each edge. The same 2 x 2 square gives 12 pieces here, against 9 when
// its outline is laid as one closed polyline in the polygon test.
TEST_F(GiLinetyper, ShellEdgesAreLinetypedOneByOne) {
  addDrawable(1, odTestLinetypeDrawable({0.5, -0.5}));
  m_linetyper->setLinetype(odTestStub(1), 1.0, 0.0);
  m_drawContext.m_record.m_fillType = kOdGiFillNever;
  m_linetyper->setDrawContext(&m_drawContext);
  const OdGePoint3d points[4] = {OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0), OdGePoint3d(2, 2, 0),
                                 OdGePoint3d(0, 2, 0)};
  // A face is its vertex count followed by that many indices: one quadrilateral, five entries.
  const OdInt32 faces[5] = {4, 0, 1, 2, 3};
  in().shellProc(4, points, 5, faces, nullptr, nullptr, nullptr);
  const auto pieces = m_dest.callsNamed("polylineProc");
  // Four edges of length 2: each dash, gap, dash ... with half dashes at the ends.
  ASSERT_EQ(pieces.size(), 4u * 3u) << m_dest.describe();
  EXPECT_TRUE(m_dest.callsNamed("shellProc").empty());
}

TEST_F(GiLinetyper, ADashedLineSetsPixelsOnlyOnItsDashes) {
  // ISO dash 12, gap -3 at two pixels per unit on a 100-unit line.
  addDrawable(1, odTestLinetypeDrawable({12.0, -3.0}));
  m_linetyper->setLinetype(odTestStub(1), 1.0, 0.0);
  line(100.0);
  // At two pixels per unit the line takes 200 columns, from 1.5 to 201.5, so 204 leave a margin at
  // both ends. Its height of 2.5 falls in row 2, the middle of five.
  OdTestRasterizer raster(204, 5);
  OdGeMatrix3d toPixel;
  // Scaling goes first because setToScaling sets the whole matrix and would wipe out a translation
  // set before it.
  toPixel.setToScaling(2.0);
  toPixel.setTranslation(OdGeVector3d(1.5, 2.5, 0));
  raster.setTransform(toPixel);
  std::vector<std::pair<double, double>> dashes;
  for (const auto& call : m_dest.callsNamed("polylineProc")) {
    raster.drawPolyline(call.points, 0xFFFFFF);
    dashes.emplace_back(call.points.front().x, call.points.back().x);
  }
  // Six repetitions of 15 fit. Five full dashes and six gaps take 60 + 18 = 78, and the other 22
  // are split into end dashes of 11.
  const std::vector<std::pair<double, double>> expected = {{0, 11},  {14, 26}, {29, 41}, {44, 56},
                                                           {59, 71}, {74, 86}, {89, 100}};
  ASSERT_EQ(dashes.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(dashes[i].first, expected[i].first, 1e-9);
    EXPECT_NEAR(dashes[i].second, expected[i].second, 1e-9);
  }
  // Lit pixels lie on the line's row (within a pixel), each dash is covered end to end within
  // one pixel, and the six gaps of six pixels stay dark.
  for (const auto& [x, y] : raster.litPixels())
    EXPECT_LE(std::abs(y - 2), 1) << x;
  for (const auto& [from, to] : expected) {
    // The range is drawn in by a pixel at both ends to allow for rounding. The first dash runs
    // from 1.5 to 23.5, so columns 2 to 21 are tested.
    for (int x = int(1.5 + 2 * from) + 1; x < int(1.5 + 2 * to) - 1; ++x)
      EXPECT_TRUE(raster.isLit(x, 2)) << x;
  }
  // Pairs each dash with the next one, which gives six gaps for seven dashes.
  for (std::size_t i = 0; i + 1 < expected.size(); ++i) {
    const int gapFrom = int(1.5 + 2 * expected[i].second) + 2;
    const int gapTo = int(1.5 + 2 * expected[i + 1].first) - 1;
    // Keeps the loop below from passing without testing anything. The first gap runs from 23.5 to
    // 29.5, and its margins leave columns 25 to 28, exactly four.
    EXPECT_GE(gapTo - gapFrom + 1, 4);
    for (int x = gapFrom; x <= gapTo; ++x)
      for (int y = 0; y < 5; ++y)
        EXPECT_FALSE(raster.isLit(x, y)) << x;
  }
}

// The fixture has already started the vectorisation module, so another rxInit must throw. If it
// returns normally, FAIL ends the test as failed.
TEST_F(GiLinetyper, RegistrationErrorsAreReported) {
  try {
    OdGiLinetyper::rxInit();
    FAIL();
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eExtendedError);
  }
}

} // namespace
