// The hidden-line remover: lines behind squares, piercing lines, end-on segments, lines in a
// face's plane, hidden pieces, inverted depth, results, interval helpers, output and repeated
// passes, two workers through the test thread-pool module, and pixel facts of a hidden line.

#include "graphics/vectorise/hlr/OdGiHLRemover.h"

#include "graphics/vectorise/linetype/tests/LinetypeTestSupport.h"
#include "graphics/vectorise/testsupport/OdTestRasterizer.h"

#include "runtime/objects/OdError.h"
#include "runtime/testsupport/TestThreadPool.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using Points = std::vector<OdGePoint3d>;
// A piece as (x0, x1) along a line of constant y, ordered by x.
using Piece = std::pair<double, double>;

constexpr OdUInt32 kLineColor = 0xC2FF0000u;

class GiHLRemover : public OdTestLinetypeFixture {
protected:
  void SetUp() override {
    m_view.m_mode = 2; // hidden line
    m_drawContext.m_record.m_fillType = kOdGiFillAlways;
    m_remover = makeRemover();
  }
  void TearDown() override { m_remover->input().removeSourceNode(m_source); }

  OdGiHLRemoverPtr makeRemover() {
    if (!m_remover.isNull())
      m_remover->input().removeSourceNode(m_source);
    OdGiHLRemoverPtr remover = OdGiHLRemover::createObject();
    remover->setDrawContext(&m_drawContext);
    remover->setDeviation(m_deviations);
    remover->input().addSourceNode(m_source);
    remover->enable(true);
    return remover;
  }
  OdGiHLRemoverImpl& impl() { return static_cast<OdGiHLRemoverImpl&>(*m_remover); }
  OdGiConveyorGeometry& in() { return m_source.destGeometry(); }

  // A square face without visible edges, half side h around (cx, cy) at depth z.
  void square(double h, double z, double cx = 0.0, double cy = 0.0) {
    const OdGePoint3d corners[4] = {
        {cx - h, cy - h, z}, {cx + h, cy - h, z}, {cx + h, cy + h, z}, {cx - h, cy + h, z}};
    const OdInt32 faces[5] = {4, 0, 1, 2, 3};
    const OdUInt8 hidden[4] = {kOdGiInvisible, kOdGiInvisible, kOdGiInvisible, kOdGiInvisible};
    OdGiEdgeData edges;
    edges.setVisibility(hidden);
    in().shellProc(4, corners, 5, faces, &edges, nullptr, nullptr);
  }
  void line(const OdGePoint3d& a, const OdGePoint3d& b) {
    m_drawContext.m_record.m_color = OdCmPackedColor(kLineColor);
    const OdGePoint3d points[2] = {a, b};
    in().polylineProc(2, points, nullptr, nullptr, -1);
    m_drawContext.m_record.m_color = OdCmPackedColor(0xC3000007u);
  }
  // The visible (or hidden) pieces of the collected lines, as x ranges, in collection order.
  std::vector<std::vector<Piece>> pieces(bool hidden = false) {
    std::vector<std::vector<Piece>> result;
    OdGiHlrResultsPtr results;
    m_remover->results(results);
    while (const OdGiHLRemoverImpl::ResultItem* item = results->next()) {
      const OdGePoint3dArray& points = hidden ? item->points : item->visible;
      std::vector<Piece> line;
      for (OdUInt32 i = 0; i + 1 < points.length(); i += 2)
        line.emplace_back(std::min(points[i].x, points[i + 1].x),
                          std::max(points[i].x, points[i + 1].x));
      std::sort(line.begin(), line.end());
      result.push_back(line);
    }
    return result;
  }

  OdGiHLRemoverPtr m_remover;
};

::testing::AssertionResult samePieces(const std::vector<Piece>& actual,
                                      const std::vector<Piece>& expected) {
  std::string text;
  for (const Piece& p : actual)
    text += "(" + std::to_string(p.first) + ", " + std::to_string(p.second) + ") ";
  if (actual.size() != expected.size())
    return ::testing::AssertionFailure() << "pieces " << text;
  for (std::size_t i = 0; i < actual.size(); ++i)
    if (std::fabs(actual[i].first - expected[i].first) > 1e-7 ||
        std::fabs(actual[i].second - expected[i].second) > 1e-7)
      return ::testing::AssertionFailure() << "pieces " << text;
  return ::testing::AssertionSuccess();
}

TEST_F(GiHLRemover, RegistrationAndDefaults) {
  // The results class is registered but cannot be created by name.
  ASSERT_NE(OdGiHlrResults::classDescriptor(), nullptr);
  EXPECT_TRUE(OdGiHlrResults::createObject().isNull());
  EXPECT_THROW(OdGiHLRemover::rxInit(), OdError);
  const OdGiHLRemoverPtr fresh = OdGiHLRemover::createObject();
  EXPECT_FALSE(fresh->enabled());
  EXPECT_FALSE(fresh->invertZ());
  EXPECT_FALSE(fresh->collectHidden());
  EXPECT_EQ(static_cast<const OdGiHLRemoverImpl&>(*fresh).threadCount(), 0);
  // Enabled without a thread pool: one worker; the sources feed the node.
  EXPECT_EQ(impl().threadCount(), 1);
  EXPECT_EQ(&m_source.destGeometry(), static_cast<OdGiConveyorGeometry*>(&impl()));
  m_remover->enable(false);
  EXPECT_EQ(&m_source.destGeometry(), &m_remover->output().destGeometry());
  m_remover->enable(true);
}

TEST_F(GiHLRemover, ScenesGiveTheirVisibleAndHiddenPieces) {
  m_remover->setCollectHidden(true);
  square(10.0, 5.0);
  EXPECT_EQ(impl().numTriangles(), 2u);
  line({-20, 0, 0}, {20, 0, 0});    // behind the square
  line({-20, 1, -20}, {20, 1, 20}); // pierces it at x = 5 (z = x)
  line({-20, 2, 5}, {20, 2, 5});    // in its plane
  line({-20, 3, 9}, {20, 3, 9});    // in front
  line({-20, 30, 0}, {20, 30, 0});  // beside it
  m_remover->process();
  const auto visible = pieces();
  const auto hidden = pieces(true);
  ASSERT_EQ(visible.size(), 5u);
  EXPECT_TRUE(samePieces(visible[0], {{-20, -10}, {10, 20}}));
  EXPECT_TRUE(samePieces(hidden[0], {{-10, 10}}));
  EXPECT_TRUE(samePieces(visible[1], {{-20, -10}, {5, 20}}));
  EXPECT_TRUE(samePieces(hidden[1], {{-10, 5}}));
  for (int i = 2; i < 5; ++i) {
    EXPECT_TRUE(samePieces(visible[std::size_t(i)], {{-20, 20}})) << i;
    EXPECT_TRUE(hidden[std::size_t(i)].empty()) << i;
  }
  // Cut points keep their depth on the line.
  OdGiHlrResultsPtr results;
  OdUInt32 count = 0;
  m_remover->results(results, &count);
  EXPECT_EQ(count, 5u);
  results->next();
  const OdGiHLRemoverImpl::ResultItem* pierced = results->next();
  ASSERT_NE(pierced, nullptr);
  for (const OdGePoint3d& p : pierced->visible)
    EXPECT_NEAR(p.z, p.x, 1e-7);
  EXPECT_EQ(pierced->traits->color, kLineColor);
  results->start();
  EXPECT_EQ(results->next(), &impl().items()[0]);
}

TEST_F(GiHLRemover, AFaceSeenEdgeOnHidesNothing) {
  // A square in the plane x = 0: its triangles have no x extent and are not indexed.
  const OdGePoint3d corners[4] = {{0, -10, -10}, {0, 10, -10}, {0, 10, 10}, {0, -10, 10}};
  const OdInt32 faces[5] = {4, 0, 1, 2, 3};
  in().shellProc(4, corners, 5, faces, nullptr, nullptr, nullptr);
  const std::size_t edges = impl().items().size();
  EXPECT_EQ(impl().numTriangles(), 2u);
  line({-20, 0, -20}, {20, 0, -20});
  m_remover->process();
  EXPECT_TRUE(samePieces(pieces()[edges], {{-20, 20}}));
}

TEST_F(GiHLRemover, SegmentsSeenEndOn) {
  square(10.0, 5.0);
  line({0, 0, -10}, {0, 0, -20});   // behind: hidden
  line({0, 0, 10}, {0, 0, 20});     // in front, no candidate: the segment itself
  line({15, 0, -10}, {15, 0, -20}); // beside: visible
  line({0, 0, 0}, {0, 0, 6});       // reaching in front: a pair of equal points
  m_remover->process();
  const auto& items = impl().items();
  ASSERT_EQ(items.size(), 4u);
  EXPECT_TRUE(items[0].visible.isEmpty());
  for (std::size_t i = 1; i < 4; ++i) {
    ASSERT_EQ(items[i].visible.length(), 2u) << i;
    EXPECT_EQ(items[i].visible[0].x, items[i].visible[1].x) << i;
    EXPECT_EQ(items[i].visible[0].y, items[i].visible[1].y) << i;
  }
  EXPECT_EQ(items[3].visible[0], items[3].visible[1]);
}

TEST_F(GiHLRemover, InvertedDepthOnTheMirroredSceneGivesTheSamePieces) {
  const auto scene = [&](double sign) {
    square(10.0, 5.0 * sign);
    line({-20, 0, 0}, {20, 0, 0});
    line({-20, 1, -20 * sign}, {20, 1, 20 * sign});
    line({0, 2, -10 * sign}, {0, 2, -20 * sign});
    m_remover->process();
  };
  scene(1.0);
  const auto normal = pieces();
  m_remover->clear();
  m_remover->setInvertZ(true);
  scene(-1.0);
  const auto inverted = pieces();
  ASSERT_EQ(normal.size(), inverted.size());
  for (std::size_t i = 0; i < normal.size(); ++i)
    EXPECT_TRUE(samePieces(inverted[i], normal[i])) << i;
}

TEST_F(GiHLRemover, EdgesOfAFaceAreNotHiddenByItAndHiddenPiecesSkipThem) {
  // A square drawn with its edges: the edges run through the vertices of its own triangles.
  m_remover->setCollectHidden(true);
  const OdGePoint3d corners[4] = {{-10, -10, 5}, {10, -10, 5}, {10, 10, 5}, {-10, 10, 5}};
  in().polygonProc(4, corners, nullptr, nullptr);
  ASSERT_EQ(impl().numTriangles(), 2u);
  ASSERT_GE(impl().items().size(), 1u);
  m_remover->process();
  for (const auto& item : impl().items()) {
    EXPECT_FALSE(item.visible.isEmpty());
    EXPECT_TRUE(item.points.isEmpty());
  }
}

TEST_F(GiHLRemover, TheOutputDrawsVisiblePairsThenClears) {
  OdTestConveyorRecorder dest;
  m_remover->output().setDestGeometry(dest);
  EXPECT_EQ(&m_source.destGeometry(), static_cast<OdGiConveyorGeometry*>(&impl()));
  square(10.0, 5.0);
  m_drawContext.m_record.m_lineWeight = 30;
  line({-20, 0, 0}, {20, 0, 0});
  line({-5, 1, 0}, {5, 1, 0}); // wholly hidden: no output
  m_remover->process();
  const auto calls = dest.callsNamed("polylineProc");
  ASSERT_EQ(calls.size(), 2u) << dest.describe();
  for (const auto& call : calls) {
    EXPECT_EQ(call.points.size(), 2u);
    EXPECT_EQ(call.marker, -1);
    EXPECT_FALSE(call.normal);
  }
  EXPECT_EQ(dest.calls().size(), 2u);
  EXPECT_EQ(m_drawContext.m_record.m_fillType, kOdGiFillNever);
  EXPECT_EQ(m_drawContext.m_record.m_lineWeight, 30);
  EXPECT_EQ(m_drawContext.m_record.m_color.color(), kLineColor);
  EXPECT_TRUE(impl().items().empty());
  // A second pass without new geometry draws nothing.
  dest.clear();
  m_remover->process();
  EXPECT_TRUE(dest.calls().empty());
  // A new collection is tested against its own triangles only.
  line({-20, 0, 0}, {20, 0, 0});
  m_remover->process();
  ASSERT_EQ(dest.callsNamed("polylineProc").size(), 1u);
  m_remover->output().setDestGeometry(odgiEmptyGeometry);
}

TEST_F(GiHLRemover, TraitsRecordsAreInternedInOrder) {
  for (OdInt32 weight : {30, 10, 30, 20}) {
    m_drawContext.m_record.m_lineWeight = weight;
    const OdGePoint3d points[2] = {{0, 0, 0}, {1, 0, 0}};
    in().polylineProc(2, points, nullptr, nullptr, -1);
  }
  ASSERT_EQ(impl().numTraitsRecords(), 3u);
  EXPECT_EQ(impl().traitsRecord(0).lineWeight, 10);
  EXPECT_EQ(impl().traitsRecord(1).lineWeight, 20);
  EXPECT_EQ(impl().traitsRecord(2).lineWeight, 30);
  EXPECT_EQ(impl().items()[0].traits, impl().items()[2].traits);
}

TEST_F(GiHLRemover, IntervalListsMergeAndComplement) {
  using List = OdGiHLRemoverImpl::IntervalList;
  const double e = 1e-9;
  List list;
  OdGiHLRemoverImpl::addInterval(list, {0.5, 0.6}, e);
  OdGiHLRemoverImpl::addInterval(list, {0.1, 0.2}, e);
  OdGiHLRemoverImpl::addInterval(list, {0.8, 0.9}, e);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].start, 0.1);
  // One interval bridging the last two merges them.
  OdGiHLRemoverImpl::addInterval(list, {0.55, 0.85}, e);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].start, 0.5);
  EXPECT_EQ(list[1].end, 0.9);
  // Touching within the tolerance joins.
  OdGiHLRemoverImpl::addInterval(list, {0.2 + e / 2, 0.3}, e);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].end, 0.3);
  List gaps = list;
  OdGiHLRemoverImpl::complementInterval(gaps, 0.0, 1.0, e);
  ASSERT_EQ(gaps.size(), 3u);
  EXPECT_EQ(gaps[0].start, 0.0);
  EXPECT_EQ(gaps[0].end, 0.1);
  EXPECT_EQ(gaps[1].start, 0.3);
  EXPECT_EQ(gaps[1].end, 0.5);
  EXPECT_EQ(gaps[2].start, 0.9);
  EXPECT_EQ(gaps[2].end, 1.0);
  // Nothing inside: the whole range.
  List none;
  OdGiHLRemoverImpl::complementInterval(none, 0.0, 1.0, e);
  ASSERT_EQ(none.size(), 1u);
  // Pieces outside the intervals.
  OdGePoint3dArray out;
  EXPECT_FALSE(OdGiHLRemoverImpl::emitComplement(OdGePoint3d(0, 0, 0), OdGeVector3d(10, 0, 0), list,
                                                 out, e));
  ASSERT_EQ(out.length(), 6u);
  EXPECT_EQ(out[1], OdGePoint3d(1, 0, 0));
  EXPECT_EQ(out[2], OdGePoint3d(3, 0, 0));
  EXPECT_EQ(out[5], OdGePoint3d(10, 0, 0));
}

TEST_F(GiHLRemover, TwoWorkersGiveTheResultsOfOne) {
  const auto scene = [&] {
    square(10.0, 5.0);
    square(6.0, 8.0, 12.0, 3.0);
    for (int i = 0; i < 40; ++i) {
      const double y = -15.0 + 0.75 * i;
      line({-30, y, -10.0 + 0.5 * i}, {30, y + 1.0, 10.0 - 0.3 * i});
    }
    m_remover->process();
  };
  m_remover->setCollectHidden(true);
  scene();
  const auto oneVisible = pieces();
  const auto oneHidden = pieces(true);

  ThreadPoolModuleScope pool;
  TestThreadPoolService::s_processorCount = 2;
  m_remover = makeRemover();
  EXPECT_EQ(impl().threadCount(), 2);
  m_remover->setCollectHidden(true);
  scene();
  const auto twoVisible = pieces();
  const auto twoHidden = pieces(true);
  ASSERT_EQ(oneVisible.size(), twoVisible.size());
  for (std::size_t i = 0; i < oneVisible.size(); ++i) {
    EXPECT_TRUE(samePieces(twoVisible[i], oneVisible[i])) << i;
    EXPECT_TRUE(samePieces(twoHidden[i], oneHidden[i])) << i;
  }
  TestThreadPoolService::s_processorCount = 4;
  m_remover->input().removeSourceNode(m_source);
  m_remover.release();
  m_remover = makeRemover();
}

TEST_F(GiHLRemover, AHiddenLineSetsNoPixelBehindTheSquare) {
  OdTestConveyorRecorder dest;
  m_remover->output().setDestGeometry(dest);
  square(20.0, 5.0, 50.0, 50.0);
  line({5, 50, 0}, {95, 50, 0});
  m_remover->process();
  OdTestRasterizer raster(100, 100);
  for (const auto& call : dest.callsNamed("polylineProc"))
    raster.drawPolyline(call.points, 0xFFFFFF);
  // Inside the square's screen area no pixel is set; the line's pixels outside it all are.
  for (int y = 31; y < 69; ++y)
    for (int x = 31; x < 69; ++x)
      EXPECT_FALSE(raster.isLit(x, y)) << x << "," << y;
  for (int x = 6; x < 29; ++x) {
    EXPECT_TRUE(raster.isLit(x, 50)) << x;
    EXPECT_TRUE(raster.isLit(100 - x, 50)) << x;
  }
  m_remover->output().setDestGeometry(odgiEmptyGeometry);
}

TEST_F(GiHLRemover, InAPlanViewAtDepthZeroLinesInAFacesPlaneStayVisible) {
  // Everything at z = 0, as a plan view of a flat drawing gives it.
  struct Row {
    const char* name;
    std::function<void()> scene;
    std::size_t item;            // the collected line to look at
    std::vector<Piece> expected; // its visible pieces along x
  };
  const Row rows[] = {
      {"a line over a fill",
       [&] {
         square(10.0, 0.0);
         line({-20, 0, 0}, {20, 0, 0});
       },
       0,
       {{-20, 20}}},
      {"a fill's own outline",
       [&] {
         const OdGePoint3d corners[4] = {{-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, 10, 0}};
         in().polygonProc(4, corners, nullptr, nullptr);
       },
       0,
       {{-10, -10}, {-10, 10}, {-10, 10}, {10, 10}}},
      {"the shared edge of two fills side by side",
       [&] {
         square(10.0, 0.0, 0.0, 0.0);
         square(10.0, 0.0, 0.0, 20.0);
         line({-10, 10, 0}, {10, 10, 0});
       },
       0,
       {{-10, 10}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.scene();
    m_remover->process();
    const auto visible = pieces();
    ASSERT_GT(visible.size(), row.item);
    EXPECT_TRUE(samePieces(visible[row.item], row.expected));
    for (const auto& each : visible)
      EXPECT_FALSE(each.empty());
    m_remover->clear();
  }
}

TEST_F(GiHLRemover, ClearedThenFilledAgainIsTestedAgainstTheNewFacesOnly) {
  // More triangles than one block of the triangle store, so that clearing frees them.
  for (int i = 0; i < 12; ++i)
    square(2.0, 5.0, -30.0 + 5.0 * i, 0.0);
  line({-40, 0, 0}, {40, 0, 0});
  m_remover->process();
  ASSERT_GT(pieces()[0].size(), 1u);
  m_remover->clear();
  EXPECT_TRUE(impl().items().empty());
  EXPECT_EQ(impl().numTriangles(), 0u);
  square(2.0, 5.0, 0.0, 20.0);
  line({-40, 0, 0}, {40, 0, 0});   // where the old squares were: nothing hides it now
  line({-40, 20, 0}, {40, 20, 0}); // behind the new square
  m_remover->process();
  const auto visible = pieces();
  ASSERT_EQ(visible.size(), 2u);
  EXPECT_TRUE(samePieces(visible[0], {{-40, 40}}));
  EXPECT_TRUE(samePieces(visible[1], {{-40, -2}, {2, 40}}));
}

} // namespace
