// Wide lines packed into display lists: the pixel width comes from the view a list plays in, the
// offsets of the capsules follow the pixel width, the view direction and the size of a pixel,
// and runs of one lineweight share a record.

#include "display/devices/directx/tests/D3dBitmapFixture.h"
#include "display/devices/directx/tests/D3dGeometryFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

class D3dWideLines : public D3dGeometryFixture {
protected:
  ExGiDirectXMetafilePtr recordLine(OdInt32 lineweight, const std::vector<OdGePoint3d>& points) {
    ExGiDirectXMetafilePtr list = ExGiDirectXMetafile::cast(m_geometry->newMetafile().get());
    m_geometry->beginMetafile(list.get(), &vectorizer());
    m_geometry->setLineweight(lineweight, 1);
    polyline(points);
    m_geometry->endMetafile();
    return list;
  }
  std::vector<const D3dPackedLwdPolylineRecord*> wideRecords(const ExGiDirectXMetafilePtr& list) {
    std::vector<const D3dPackedLwdPolylineRecord*> found;
    for (const D3dRecord* record : records(list->chains[0]))
      if (auto* wide = dynamic_cast<const D3dPackedLwdPolylineRecord*>(record))
        found.push_back(wide);
    return found;
  }
  // Plays the list; the extent of the drawn vertices along each axis.
  OdGeVector3d play(const ExGiDirectXMetafilePtr& list) {
    m_d3d->draws.clear();
    m_geometry->playMetafile(list.get());
    OdGeVector3d low(1e30, 1e30, 1e30), high(-1e30, -1e30, -1e30);
    for (const auto& draw : m_d3d->draws)
      for (std::size_t i = 0; i < draw.bytes.size() / sizeof(D3dPlainVertex); ++i) {
        const D3dPlainVertex v = draw.vertex<D3dPlainVertex>(i);
        low = OdGeVector3d(std::min<double>(low.x, v.x), std::min<double>(low.y, v.y),
                           std::min<double>(low.z, v.z));
        high = OdGeVector3d(std::max<double>(high.x, v.x), std::max<double>(high.y, v.y),
                            std::max<double>(high.z, v.z));
      }
    return high - low;
  }
};

// The offsets are built at the first play and kept while nothing changes; a new lineweight
// scale gives a new pixel width at once, and a new view direction turns the capsule's side.
TEST_F(D3dWideLines, OffsetsFollowThePixelWidthAndTheViewDirection) {
  using Flags = D3dPackedLwdPolylineRecord;
  setMode(1);
  m_view->setLineweightToDcScale(0.055); // 200 hundredths: 11 pixels; one unit is a pixel here
  const ExGiDirectXMetafilePtr list = recordLine(200, {{0, 0, 0}, {10, 0, 0}});
  ASSERT_EQ(wideRecords(list).size(), 1u);
  const D3dPackedLwdPolylineRecord& record = *wideRecords(list)[0];
  EXPECT_EQ(record.count, 1);

  struct Step {
    const char* what;
    std::function<void()> change;
    OdInt32 flags;
    double width;
    OdGeVector3d extent;
  };
  const std::vector<Step> steps = {
      {"first play",
       [] {},
       Flags::kFirstWidth | Flags::kPixelWidthChanged | Flags::kScaleChanged |
           Flags::kDirectionChanged | Flags::kPixelSizeChanged,
       11.0,
       {21.0, 11.0, 0.0}},
      {"again", [] {}, 0, 11.0, {21.0, 11.0, 0.0}},
      {"smaller scale",
       [this] { m_view->setLineweightToDcScale(0.035); },
       Flags::kPixelWidthChanged | Flags::kScaleChanged,
       7.0,
       {17.0, 7.0, 0.0}},
      {"seen from the side",
       [this] {
         m_view->setView(OdGePoint3d(0, 10, 0), OdGePoint3d::kOrigin, OdGeVector3d::kZAxis, 100,
                         100);
       },
       Flags::kDirectionChanged,
       7.0,
       {17.0, 0.0, 7.0}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    const OdGeVector3d extent = play(list);
    EXPECT_EQ(record.updateFlags, step.flags);
    EXPECT_DOUBLE_EQ(record.width, step.width);
    EXPECT_EQ(record.lastPixelWidth, OdInt32(step.width));
    EXPECT_TRUE(extent.isEqualTo(step.extent, OdGeTol(1e-4)))
        << extent.x << " " << extent.y << " " << extent.z;
  }
}

// Recorded where a lineweight is a single pixel, a line stays a line list until the scale grows;
// it then draws its capsule, and the pixel width of one pixel later keeps the offsets.
TEST_F(D3dWideLines, ALineRecordedThinGrowsWithTheScale) {
  setMode(1);
  m_view->setLineweightToDcScale(0.005);
  const ExGiDirectXMetafilePtr list = recordLine(200, {{0, 0, 0}, {10, 0, 0}});
  const D3dPackedLwdPolylineRecord& record = *wideRecords(list).at(0);
  play(list);
  ASSERT_EQ(m_d3d->draws.size(), 1u);
  EXPECT_EQ(m_d3d->draws[0].type, D3DPT_LINELIST);
  EXPECT_EQ(record.lastPixelWidth, -1);

  m_view->setLineweightToDcScale(0.025); // 5 pixels
  EXPECT_TRUE(play(list).isEqualTo(OdGeVector3d(15, 5, 0), OdGeTol(1e-4)));
  ASSERT_EQ(m_d3d->draws.size(), 1u);
  EXPECT_EQ(m_d3d->draws[0].type, D3DPT_TRIANGLEFAN);
  EXPECT_EQ(m_d3d->draws[0].count, 2u * 5 - 2);

  m_view->setLineweightToDcScale(0.005);
  play(list);
  EXPECT_EQ(m_d3d->draws[0].type, D3DPT_LINELIST);
  EXPECT_EQ(record.lastPixelWidth, 5);
}

// Lines of one lineweight share a run; another lineweight, or a line without one, starts another.
TEST_F(D3dWideLines, RunsSplitWhereTheLineweightChanges) {
  setMode(1);
  ExGiDirectXMetafilePtr list = ExGiDirectXMetafile::cast(m_geometry->newMetafile().get());
  m_geometry->beginMetafile(list.get(), &vectorizer());
  const std::vector<OdGePoint3d> a = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}};
  const std::vector<OdGePoint3d> b = {{0, 5, 0}, {1, 5, 0}};
  m_geometry->setLineweight(OdInt32(50), 1);
  polyline(a);
  polyline(b);
  m_geometry->setLineweight(OdInt32(70), 1);
  polyline(a);
  m_geometry->setLineweight(0.7, 1);
  polyline(a);
  m_geometry->setLineweight(OdInt32(0), 1);
  polyline(b);
  m_geometry->setLineweight(OdInt32(70), 1);
  polyline(b);
  m_geometry->endMetafile();
  const auto wide = wideRecords(list);
  ASSERT_EQ(wide.size(), 4u);
  EXPECT_EQ(wide[0]->count, 3);
  EXPECT_EQ(wide[0]->lineweightIndex, 50);
  EXPECT_EQ(wide[1]->count, 2);
  EXPECT_TRUE(wide[2]->lineweightIsReal);
  EXPECT_EQ(wide[2]->lineweightValue, 0.7);
  EXPECT_EQ(wide[3]->count, 1);
  EXPECT_EQ(list->plainVertices0.length(), 2u * (3 + 2 + 2 + 1 + 1));
}

// Drawn at once, a wide polyline is one triangle list of round-capped segments: per segment a
// body of 4 triangles and two caps of c + 1, c the width up to 15; a point gives one such segment.
TEST_F(D3dWideLines, AtOnceWideLinesAreRoundCappedSegments) {
  struct Case {
    OdInt32 pixels;
    std::vector<OdGePoint3d> points;
    UINT vertices;
  };
  setMode(1);
  const std::vector<Case> cases = {
      {3, {{0, 0, 0}, {10, 0, 0}}, 6 * (3 + 3)},
      {3, {{0, 0, 0}}, 6 * 3 + 18},
      {20, {{0, 0, 0}, {10, 0, 0}}, 6 * (15 + 3)},
      {20, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, 2 * 6 * (15 + 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pixels << " pixels, " << c.points.size() << " points");
    m_geometry->setLineweight(OdInt32(50), c.pixels);
    m_d3d->draws.clear();
    polyline(c.points);
    ASSERT_EQ(m_d3d->draws.size(), 1u);
    EXPECT_EQ(m_d3d->draws[0].type, D3DPT_TRIANGLELIST);
    EXPECT_EQ(m_d3d->draws[0].count * 3, c.vertices);
  }
}

class D3dWideLinePictures : public D3dBitmapFixture {};

// A cached wide line is recorded once and drawn from its display list at every update; its width
// in pixels is that of the lineweight scale of each update, with round or with butt ends and
// mitred joins.
TEST_F(D3dWideLinePictures, AReplayedLineTakesTheWidthOfTheCurrentScale) {
  const OdTestGsDrawablePtr line = entity(0xFF0000, [](OdGiWorldDraw* worldDraw) {
    worldDraw->subEntityTraits().setLineWeight(OdDb::LineWeight(200));
    const OdGePoint3d points[3] = {{-1.5, 0, 0}, {1.5, 0, 0}, {1.5, 1.5, 0}};
    worldDraw->geometry().polyline(3, points);
  });
  for (OdInt32 style : {2, 0}) {
    SCOPED_TRACE(style);
    m_context->endStyle = m_context->joinStyle = style;
    render({line.get()}, 0, true, [](OdGsView& view) { view.setLineweightToDcScale(0.005); });
    struct Case {
      double scale;
      int pixels;
    };
    for (const Case& c : {Case{0.005, 1}, Case{0.055, 11}, Case{0.02, 4}, Case{0.055, 11}}) {
      SCOPED_TRACE(c.scale);
      m_view->setLineweightToDcScale(c.scale);
      redraw();
      const int run = columnRun(OdGePoint3d(0, 0, 0), 0xFF0000);
      EXPECT_GE(run, c.pixels - 1);
      EXPECT_LE(run, c.pixels + 1);
    }
    // At 11 pixels: round ends reach beyond the end point, butt ones do not; the two segments
    // are one run, so the mitred corner fills its outer square and the round one does not.
    int x = 0, y = 0;
    devicePixel(OdGePoint3d(-1.5, 0, 0), x, y);
    EXPECT_EQ(pixel(x - 3, y) == 0xFF0000u, style == 2);
    devicePixel(OdGePoint3d(1.5, 0, 0), x, y);
    EXPECT_EQ(pixel(x + 4, y + 4) == 0xFF0000u, style == 0);
  }
  EXPECT_EQ(line->m_worldDraws, 1);
}

} // namespace

namespace {

// Played from a display list in a perspective view, a wide line keeps its width in pixels where
// it lies, nearer to the camera as well.
TEST_F(D3dWideLinePictures, AReplayedLineKeepsItsWidthInPerspective) {
  const OdTestGsDrawablePtr line = entity(0xFF0000, [](OdGiWorldDraw* worldDraw) {
    worldDraw->subEntityTraits().setLineWeight(OdDb::LineWeight(200));
    const OdGePoint3d points[2] = {{-1, 0, 0}, {1, 0, 1}};
    worldDraw->geometry().polyline(2, points);
  });
  render({line.get()}, 0, true, [](OdGsView& view) {
    view.setView(OdGePoint3d(0, 0, 10), OdGePoint3d::kOrigin, OdGeVector3d::kYAxis, 5.0, 4.0,
                 OdGsView::kPerspective);
    view.setLineweightToDcScale(0.055);
  });
  for (int frame = 0; frame < 2; ++frame) {
    for (double x : {-0.5, 0.0, 0.5}) {
      const int run = columnRun(OdGePoint3d(x, 0, (x + 1) / 2), 0xFF0000);
      EXPECT_GE(run, 10) << x;
      EXPECT_LE(run, 12) << x;
    }
    redraw();
  }
  EXPECT_EQ(line->m_worldDraws, 1);
}

} // namespace
