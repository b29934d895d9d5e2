// The symbols of complex linetypes: recorded once, placed along the stroke (origin, direction,
// scale), clipped where a stroke is cut, and played with or without their own traits.

#include "graphics/vectorise/linetype/OdGiDgLinetyperImpl.h"
#include "graphics/vectorise/linetype/OdGiDgSymbols.h"
#include "graphics/vectorise/linetype/tests/LinetypeTestSupport.h"
#include "graphics/vectorise/testsupport/OdTestPolyline.h"

#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiGeometry.h"

#include <cmath>
#include <functional>

namespace {

// Builds a dash without setting any width, so a thin stroke, that carries the drawable with id 5.
// The fixture registers its symbol under that same id, so the two must stay in step.
OdGiDgStroke symbolDash(double length, OdInt32 position, OdUInt32 symbolFlags = 0) {
  OdGiDgStroke stroke;
  stroke.m_flags = OdGiDgStroke::kDash;
  stroke.m_length = length;
  stroke.m_symbolId = odTestStub(5);
  stroke.m_symbolPosition = position;
  stroke.m_symbolFlags = symbolFlags;
  return stroke;
}

// Feeds a line through the complex linetyper into a recording destination. Each test first chooses
// what the symbol draws, then calls select(), which records the symbol, and then line(), which
// replays the recording along the curve.
class GiDgSymbols : public OdTestLinetypeFixture {
protected:
  void SetUp() override {
    m_linetyper = OdGiDgLinetyper::createObject();
    wire(*m_linetyper);
    // The symbol: a horizontal bar from -0.5 to 0.5, drawn in colour 1.
    m_symbol = odTestNewDrawable();
    m_symbol->m_worldDraw = [this](OdGiWorldDraw* draw) {
      // Looked up on each recording, not fixed in SetUp, so a test can swap the picture by setting
      // m_symbolDraw before its next select().
      if (m_symbolDraw)
        return m_symbolDraw(draw);
      draw->subEntityTraits().setColor(1);
      const OdGePoint3d bar[2] = {OdGePoint3d(-0.5, 0, 0), OdGePoint3d(0.5, 0, 0)};
      draw->geometry().polyline(2, bar, nullptr, -1);
      return true;
    };
    addDrawable(5, m_symbol);
  }
  void TearDown() override { m_linetyper->input().removeSourceNode(m_source); }

  // Each call stores its linetype under the same id 1, so a test can switch patterns midway. The
  // symbol is recorded in here, within setLinetype, which is why m_symbolDraw and the drawable
  // with id 5 must be settled beforehand.
  void select(std::initializer_list<OdGiDgStroke> strokes) {
    addDrawable(1, odTestComplexLinetype({odTestPattern(strokes)}));
    // Without this a cached record of id 1 could be used again, and the strokes just stored would
    // go unread.
    m_linetyper->dropCache();
    m_linetyper->setLinetype(odTestStub(1), 1.0, 0.0);
    m_dest.clear();
  }
  // The polylines of two points that are not the dashes themselves (on y = 0 from x to x + 1).
  std::vector<OdTestConveyorCall> bars() const {
    // Tells symbols from dashes by length alone: the unscaled bar spans exactly 1 in x, while the
    // dashes in the tests that call this are 4 long. A bar that was cut or scaled is not found,
    // and a dash of length 1 would be taken for a symbol.
    std::vector<OdTestConveyorCall> result;
    for (const auto& call : m_dest.callsNamed("polylineProc"))
      if (call.points.size() == 2 && std::fabs(call.points[1].x - call.points[0].x - 1.0) < 1e-9)
        result.push_back(call);
    return result;
  }

  OdGiDgLinetyperPtr m_linetyper;
  OdTestDrawablePtr m_symbol;
  std::function<bool(OdGiWorldDraw*)> m_symbolDraw;
};

TEST_F(GiDgSymbols, SymbolsAreRecordedOnceAndPlacedAtTheirStrokePosition) {
  select({symbolDash(4.0, OdGiDgStroke::kAtCentre), odTestGap(1.0)});
  // The count is already 1 before any line is drawn, so the recording happens on selection. The
  // same check after line() shows that placing two symbols replays the recording and does not draw
  // the symbol again.
  EXPECT_EQ(m_symbol->m_worldDraws, 1);
  const auto& record = static_cast<OdGiDgLinetyperImpl&>(*m_linetyper).currentRecord();
  EXPECT_NE(record.m_flags & OdGiDgLinetypeRecord::kHasSymbols, 0u);
  ASSERT_EQ(record.m_symbols.size(), 1u);
  ASSERT_FALSE(record.m_symbols.begin()->second.isNull());
  OdGeExtents3d box;
  EXPECT_EQ(record.m_symbols.begin()->second->getGeomExtents(box), eOk);
  EXPECT_TRUE(box.minPoint().isEqualTo(OdGePoint3d(-0.5, 0, 0)));

  line(10.0);
  // Two whole strokes: symbols at x = 2 and 7; the third stroke is cut at 10.
  const auto placed = bars();
  ASSERT_GE(placed.size(), 2u) << m_dest.describe();
  // The strokes run 0-4 and 5-9, so their middles are 2 and 7; the bar reaches 0.5 to the left of
  // each, giving 1.5 and 6.5.
  EXPECT_TRUE(placed[0].points[0].isEqualTo(OdGePoint3d(1.5, 0, 0), OdGeTol(1e-9)));
  EXPECT_TRUE(placed[1].points[0].isEqualTo(OdGePoint3d(6.5, 0, 0), OdGeTol(1e-9)));
  EXPECT_EQ(m_symbol->m_worldDraws, 1);

  // At the stroke start and end.
  select({symbolDash(4.0, OdGiDgStroke::kAtOrigin), odTestGap(1.0)});
  line(10.0);
  // Index 1 is the symbol of the second stroke, which starts at 5, so its bar starts at 4.5.
  EXPECT_TRUE(bars()[1].points[0].isEqualTo(OdGePoint3d(4.5, 0, 0), OdGeTol(1e-9)));
  select({symbolDash(4.0, OdGiDgStroke::kAtEnd), odTestGap(1.0)});
  line(10.0);
  // The first stroke ends at 4, so its bar starts at 3.5.
  EXPECT_TRUE(bars()[0].points[0].isEqualTo(OdGePoint3d(3.5, 0, 0), OdGeTol(1e-9)));
}

TEST_F(GiDgSymbols, ASymbolAtTheCurveEndSitsOneUnitBackAlongTheTangent) {
  // With kNoPosition the strokes themselves place no symbol; the flag asks for one at the end of
  // the whole curve instead.
  OdGiDgStroke end = symbolDash(1.0, OdGiDgStroke::kNoPosition, OdGiDgStroke::kSymbolAtEnd);
  // A unit of 2 halves the symbol: the bar of 1 becomes 0.5 long, and one symbol unit back from
  // the end at 10 is 0.5, which puts the centre at 9.5 and the bar at 9.25 to 9.75.
  end.m_symbolUnit = 2.0;
  select({end, odTestGap(1.0)});
  line(10.0);
  const auto placed = m_dest.callsNamed("polylineProc");
  bool found = false;
  // bars() cannot serve here, because the dashes are 1 long and would match while the halved bar
  // would not. The exact end points are searched for instead.
  for (const auto& call : placed)
    if (call.points.size() == 2 && std::fabs(call.points[0].x - (9.5 - 0.25)) < 1e-9 &&
        std::fabs(call.points[1].x - (9.5 + 0.25)) < 1e-9)
      found = true;
  EXPECT_TRUE(found) << m_dest.describe();
}

TEST_F(GiDgSymbols, ASymbolOnAClippedStrokeIsCutAtTheCurveEnd) {
  select({symbolDash(4.0, OdGiDgStroke::kAtEnd), odTestGap(1.0)});
  // The second stroke runs from 5 to 9 on a curve of 8.7: its symbol at 9 is cut at 8.7.
  line(8.7);
  double maxX = -1e9;
  for (const auto& call : m_dest.calls())
    for (const OdGePoint3d& p : call.points)
      maxX = std::max(maxX, p.x);
  // This alone would also hold if the symbol had been dropped, since the cut dash itself ends at
  // 8.7. The search below therefore looks for the remaining piece of the bar, 0.2 long, which
  // bars() would pass over.
  EXPECT_NEAR(maxX, 8.7, 1e-9) << m_dest.describe();
  // The cut symbol is there: its bar from 8.5 to the cut.
  bool cut = false;
  for (const auto& call : m_dest.callsNamed("polylineProc"))
    cut = cut || (call.points.size() == 2 && std::fabs(call.points[0].x - 8.5) < 1e-9 &&
                  std::fabs(call.points[1].x - 8.7) < 1e-9);
  EXPECT_TRUE(cut) << m_dest.describe();
}

TEST_F(GiDgSymbols, AnUnrecordableSymbolDrawsNothingAndStaysNull) {
  // Has to come before select(), because the symbol is opened and recorded while the linetype is
  // being selected.
  m_context.m_drawables.erase(odTestStub(5));
  select({symbolDash(4.0, OdGiDgStroke::kAtCentre), odTestGap(1.0)});
  const auto& record = static_cast<OdGiDgLinetyperImpl&>(*m_linetyper).currentRecord();
  // The failed symbol keeps its entry in the map with a null value, so code that reads m_symbols
  // must check the pointer and not just that the id is present.
  ASSERT_EQ(record.m_symbols.size(), 1u);
  EXPECT_TRUE(record.m_symbols.begin()->second.isNull());
  line(10.0);
  EXPECT_TRUE(bars().empty());

  // A symbol that draws nothing has no extents and is not kept either.
  addDrawable(5, m_symbol);
  m_symbolDraw = [](OdGiWorldDraw*) { return true; };
  select({symbolDash(4.0, OdGiDgStroke::kAtCentre), odTestGap(1.0)});
  EXPECT_TRUE(static_cast<OdGiDgLinetyperImpl&>(*m_linetyper)
                  .currentRecord()
                  .m_symbols.begin()
                  ->second.isNull());
}

TEST_F(GiDgSymbols, TheSymbolsOwnTraitsApplyOnlyWhenAsked) {
  // The traits are not arguments of polylineProc, so this recorder reads them from the drawing
  // context at the moment each polyline arrives. Reading them after line() would only show the
  // restored values.
  struct TraitsLog : OdTestConveyorRecorder {
    OdTestConveyorContext* context = nullptr;
    std::vector<OdUInt32> colours;
    std::vector<OdUInt32> drawFlags;
    std::vector<OdInt32> lineWeights;
    void polylineProc(OdInt32 n, const OdGePoint3d* p, const OdGeVector3d* normal,
                      const OdGeVector3d* extrusion, OdGsMarker marker) override {
      colours.push_back(context->m_record.m_color.color());
      drawFlags.push_back(context->m_record.m_drawFlags);
      lineWeights.push_back(context->m_record.m_lineWeight);
      OdTestConveyorRecorder::polylineProc(n, p, normal, extrusion, marker);
    }
  } log;
  log.context = &m_drawContext;
  m_linetyper->output().setDestGeometry(log);
  m_symbolDraw = [](OdGiWorldDraw* draw) {
    // The symbol sets all three traits to values that differ from the line's, so each check can
    // tell whose value was in force.
    draw->subEntityTraits().setTrueColor(OdCmPackedColor(0xC2FF0000u));
    draw->subEntityTraits().setDrawFlags(0x8001);
    draw->subEntityTraits().setLineWeight(OdDb::LineWeight(50));
    const OdGePoint3d bar[2] = {OdGePoint3d(-0.5, 0, 0), OdGePoint3d(0.5, 0, 0)};
    draw->geometry().polyline(2, bar, nullptr, -1);
    return true;
  };
  const OdCmPackedColor lineColour(0xC3000005u);
  m_drawContext.m_record.m_color = lineColour;
  m_drawContext.m_record.m_drawFlags = 0;
  m_drawContext.m_record.m_lineWeight = 25;

  // The gap of 20 is longer than the rest of the curve, so there is a single stroke: entry 0 of
  // the log is its dash and entry 1 its symbol.
  select({symbolDash(4.0, OdGiDgStroke::kAtCentre), odTestGap(20.0)});
  line(10.0);
  // Dash, then the symbol in the line's colour, its draw flags without 0x8000.
  ASSERT_EQ(log.colours.size(), 2u) << log.describe();
  EXPECT_EQ(log.colours[1], lineColour.color());
  // The symbol's draw flags apply even when its colour and weight do not, but with one bit taken
  // out: 0x8001 becomes 0x1.
  EXPECT_EQ(log.drawFlags[1], 0x1u);
  EXPECT_EQ(log.lineWeights[1], 25);
  // Restored afterwards.
  EXPECT_EQ(m_drawContext.m_record.m_drawFlags, 0u);

  // select() clears m_dest only, so the lists of this recorder are emptied by hand; otherwise
  // index 1 would still be the symbol of the first run.
  log.colours.clear();
  log.drawFlags.clear();
  log.lineWeights.clear();
  select({symbolDash(4.0, OdGiDgStroke::kAtCentre,
                     OdGiDgStroke::kSymbolColours | OdGiDgStroke::kSymbolWeights),
          odTestGap(20.0)});
  line(10.0);
  ASSERT_EQ(log.colours.size(), 2u);
  EXPECT_EQ(log.colours[1], 0xC2FF0000u);
  EXPECT_EQ(log.drawFlags[1], 0x8001u);
  EXPECT_EQ(log.lineWeights[1], 50);
  // The symbol was drawn with weight 50 and its own colour, yet the context must hold the line's
  // values again, or whatever is drawn next would inherit those of the symbol.
  EXPECT_EQ(m_drawContext.m_record.m_lineWeight, 25);
  EXPECT_EQ(m_drawContext.m_record.m_color, lineColour);
  // The recorder is a local object while the linetyper lives until the fixture is torn down, so
  // the output must stop referring to it before the test returns.
  m_linetyper->output().setDestGeometry(m_dest);
}

TEST_F(GiDgSymbols, APolylineInASymbolReplaysWithItsData) {
  // Copies what it checks while plineProc runs, so nothing depends on how long the polyline passed
  // in lives.
  struct PlineLog : OdTestConveyorRecorder {
    struct Seen {
      OdUInt32 vertices;
      bool closed;
      OdGeVector3d normal;
      double elevation;
      double thickness;
      bool hasWidth;
      bool plinegen;
      double bulge0;
      double width1;
      OdGePoint2d point1;
      bool hasTransform;
      OdUInt32 first;
      OdUInt32 count;
    };
    std::vector<Seen> seen;
    void plineProc(const OdGiPolyline& p, const OdGeMatrix3d* transform, OdUInt32 first,
                   OdUInt32 count) override {
      double start = 0.0;
      double end = 0.0;
      p.getWidthsAt(1, start, end);
      OdGePoint2d point;
      p.getPointAt(1, point);
      // Only the end width of vertex 1 is kept, so width1 is 0.4 and not the start width 0.3.
      seen.push_back({p.numVerts(), p.isClosed(), p.normal(), p.elevation(), p.thickness(),
                      p.hasWidth(), p.hasPlinegen(), p.getBulgeAt(0), end, point,
                      transform != nullptr, first, count});
      OdTestConveyorRecorder::plineProc(p, transform, first, count);
    }
  } log;
  m_linetyper->output().setDestGeometry(log);
  m_symbolDraw = [](OdGiWorldDraw* draw) {
    // This polyline is destroyed as soon as the recording callback returns, so the later replay
    // can only work from data copied into the recording.
    OdStaticRxObject<OdTestPolyline> polyline;
    polyline.addVertex(0, 0, 0.5, 0.1, 0.2);
    polyline.addVertex(1, 0, 0.0, 0.3, 0.4);
    polyline.addVertex(1, 1);
    polyline.m_closed = true;
    polyline.m_elevation = 0.25;
    polyline.m_thickness = 0.5;
    polyline.m_plinegen = true;
    // Asks for part of the polyline, starting at index 1 with a count of 2. The replay has to pass
    // on both numbers along with the whole polyline of 3 vertices.
    draw->geometry().pline(polyline, 1, 2);
    return true;
  };
  select({symbolDash(4.0, OdGiDgStroke::kAtCentre), odTestGap(20.0)});
  line(10.0);
  ASSERT_EQ(log.seen.size(), 1u) << log.describe();
  const auto& seen = log.seen[0];
  EXPECT_EQ(seen.vertices, 3u);
  EXPECT_TRUE(seen.closed);
  EXPECT_EQ(seen.normal, OdGeVector3d::kZAxis);
  EXPECT_EQ(seen.elevation, 0.25);
  EXPECT_EQ(seen.thickness, 0.5);
  // Stays false although the vertices carry widths such as 0.4: the flag and the widths are
  // replayed separately, and neither is derived from the other.
  EXPECT_FALSE(seen.hasWidth);
  EXPECT_TRUE(seen.plinegen);
  EXPECT_EQ(seen.bulge0, 0.5);
  EXPECT_EQ(seen.width1, 0.4);
  EXPECT_EQ(seen.point1, OdGePoint2d(1, 0));
  // The placement travels as a matrix beside the polyline. That is why point1 is still (1, 0) in
  // the symbol's own coordinates, although the symbol sits at the middle of the stroke, x = 2.
  EXPECT_TRUE(seen.hasTransform);
  EXPECT_EQ(seen.first, 1u);
  EXPECT_EQ(seen.count, 2u);
  m_linetyper->output().setDestGeometry(m_dest);
}

} // namespace
