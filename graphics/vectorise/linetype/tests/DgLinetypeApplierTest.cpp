// The complex linetype applier: how stroke patterns are laid along a curve (iterations,
// stretching, phase, centring, vertex restarts, offsets) as seen by its callbacks.

#include "graphics/vectorise/linetype/OdGiDgLinetyperImpl.h"
#include "graphics/vectorise/linetype/OdGiDgStrokeGeometry.h"
#include "graphics/vectorise/linetype/tests/LinetypeTestSupport.h"

#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/curves/OdGePolyline3d.h"
#include "runtime/objects/RxObjectImpl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace {

struct Stroke {
  char kind; // '-' dash, '.' dot, 's' symbol
  double from;
  double to;
  std::optional<double> clipEnd;
  std::optional<double> clipStart;
  const OdGeCurve3d* curve;
  OdGePoint3d fromPoint; // the point at `from` on the curve when reported
};

class RecordingDgTaker : public OdGiDgLinetypeApplierImpl::DgSegTaker {
public:
  void dot(double) override {}
  void dash(double, double) override {}
  void shape(double, const OdGiLinetypeDashEntry&) override {}
  void strokeDot(double param, const OdGiDgStroke&) override {
    strokes.push_back({'.', param, param, {}, {}, curve});
  }
  void strokeDash(double from, double to, const OdGiDgStroke&, const double* clipEnd,
                  const double* clipStart) override {
    strokes.push_back({'-', from, to, clipEnd ? std::optional<double>(*clipEnd) : std::nullopt,
                       clipStart ? std::optional<double>(*clipStart) : std::nullopt, curve,
                       curve->evalPoint(from)});
  }
  void strokeSymbol(double from, double to, const OdGiDgStroke&, const double*,
                    const double*) override {
    strokes.push_back({'s', from, to, {}, {}, curve});
  }
  void setCurve(const OdGeCurve3d* newCurve) override { curve = newCurve; }
  bool normal(OdGeVector3d& out) const override {
    out = OdGeVector3d::kZAxis;
    return false;
  }
  void prepareNormal() override {}
  double viewScale(bool) override { return 1.0; }

  std::vector<Stroke> dashes() const {
    std::vector<Stroke> result;
    for (const Stroke& s : strokes)
      if (s.kind == '-')
        result.push_back(s);
    return result;
  }

  std::vector<Stroke> strokes;
  const OdGeCurve3d* curve = nullptr;
};

OdGiDgStroke dash(double length, OdUInt32 flags = 0) {
  OdGiDgStroke stroke;
  stroke.m_flags = OdGiDgStroke::kDash | flags;
  stroke.m_length = length;
  return stroke;
}

class GiDgLinetypeApplier : public ::testing::Test {
protected:
  bool apply(const OdGiDgStrokePattern& pattern, const OdGeCurve3d& curve, double scale = 1.0) {
    m_record = OdGiDgLinetypeRecord();
    m_record.m_strokePatterns.append(pattern);
    m_record.m_flags = 0;
    m_applier.setRecord(&m_record, scale);
    m_taker.strokes.clear();
    m_taker.curve = &curve;
    return m_applier.apply(curve, m_taker, 0);
  }

  RecordingDgTaker m_taker;
  OdStaticRxObject<OdGiDgLinetypeApplierImpl> m_applier{&m_taker};
  OdGiDgLinetypeRecord m_record;
};

OdGeLineSeg3d lineOf(double length) {
  return OdGeLineSeg3d(OdGePoint3d(0, 0, 0), OdGePoint3d(length, 0, 0));
}

TEST_F(GiDgLinetypeApplier, APeriodRepeatsAndTheLastIterationIsClippedAtTheEnd) {
  const OdGeLineSeg3d line = lineOf(10.5);
  ASSERT_TRUE(apply(odTestPattern({dash(1.0), odTestGap(1.0)}), line));
  const auto dashes = m_taker.dashes();
  // ceil(10.5 / 2) = 6 iterations; the last dash runs from 10 to 11 and is clipped at 10.5.
  ASSERT_EQ(dashes.size(), 6u);
  EXPECT_NEAR(dashes[5].from * 10.5, 10.0, 1e-9);
  ASSERT_TRUE(dashes[5].clipEnd.has_value());
  EXPECT_NEAR(*dashes[5].clipEnd, 1.0, 1e-12);
  EXPECT_FALSE(dashes[0].clipEnd.has_value());

  // A pattern of length zero: its first stroke over the whole curve.
  OdGiDgStrokePattern whole = odTestPattern({dash(1.0), odTestGap(1.0)});
  whole.m_length = 0.0;
  ASSERT_TRUE(apply(whole, line));
  ASSERT_EQ(m_taker.strokes.size(), 1u);
  EXPECT_EQ(m_taker.strokes[0].from, 0.0);
  EXPECT_EQ(m_taker.strokes[0].to, 1.0);

  // More than 50000 iterations: not laid.
  EXPECT_FALSE(apply(odTestPattern({dash(0.0001), odTestGap(0.0001)}), lineOf(20.0)));
  EXPECT_TRUE(m_taker.strokes.empty());
}

TEST_F(GiDgLinetypeApplier, ACentredPatternIsSymmetricAboutTheMiddle) {
  const OdGeLineSeg3d line = lineOf(10.0);
  ASSERT_TRUE(
      apply(odTestPattern({dash(1.0), odTestGap(2.0)}, OdGiDgStrokePattern::kCentred), line));
  const auto dashes = m_taker.dashes();
  ASSERT_FALSE(dashes.empty());
  for (std::size_t i = 0; i < dashes.size(); ++i) {
    const Stroke& a = dashes[i];
    const Stroke& b = dashes[dashes.size() - 1 - i];
    EXPECT_NEAR(a.from * 10.0, 10.0 - b.to * 10.0, 1e-9) << i;
  }
}

TEST_F(GiDgLinetypeApplier, ALongPhaseSkipsWholeStrokes) {
  const OdGeLineSeg3d line = lineOf(10.0);
  OdGiDgStrokePattern pattern =
      odTestPattern({dash(1.0), odTestGap(1.0), dash(2.0), odTestGap(1.0)});
  pattern.m_phase = 2.5; // skips the first dash and gap, ends inside the second dash
  ASSERT_TRUE(apply(pattern, line));
  const auto dashes = m_taker.dashes();
  ASSERT_FALSE(dashes.empty());
  // The dash in which the phase ends is drawn from the curve start (clip start) to its end.
  ASSERT_TRUE(dashes[0].clipStart.has_value());
  EXPECT_NEAR(*dashes[0].clipStart, 0.0, 1e-12);
  EXPECT_NEAR(dashes[0].from * 10.0, -0.5, 1e-9);
  EXPECT_NEAR(dashes[0].to * 10.0, 1.5, 1e-9);
  EXPECT_NEAR(dashes[1].from * 10.0, 2.5, 1e-9);
  // The shifted pattern still reaches the curve's end: the last dash is clipped there.
  ASSERT_TRUE(dashes.back().clipEnd.has_value());
  EXPECT_NEAR(*dashes.back().clipEnd, 1.0, 1e-12);
  EXPECT_NEAR(dashes.back().from * 10.0, 9.5, 1e-9);
}

TEST_F(GiDgLinetypeApplier, FixedIterationsStretchTheStretchableStrokes) {
  const OdGeLineSeg3d line = lineOf(10.0);
  OdGiDgStrokePattern pattern =
      odTestPattern({dash(1.0, OdGiDgStroke::kStretchable), odTestGap(1.0)},
                    OdGiDgStrokePattern::kFixedIterations);
  pattern.m_iterations = 3;
  ASSERT_TRUE(apply(pattern, line));
  auto dashes = m_taker.dashes();
  ASSERT_EQ(dashes.size(), 3u);
  // Each iteration is 10 / 3 long: the dash takes 10 / 3 - 1.
  EXPECT_NEAR((dashes[0].to - dashes[0].from) * 10.0, 10.0 / 3.0 - 1.0, 1e-9);
  EXPECT_NEAR(dashes[2].to * 10.0, 10.0 - 1.0, 1e-9);

  // A stroke that forbids stretching disables it.
  OdGiDgStrokePattern frozen = pattern;
  frozen.m_strokes[1].m_flags |= OdGiDgStroke::kNoStretch;
  ASSERT_TRUE(apply(frozen, line));
  dashes = m_taker.dashes();
  EXPECT_EQ(dashes.size(), 5u);
  EXPECT_NEAR((dashes[0].to - dashes[0].from) * 10.0, 1.0, 1e-9);
}

TEST_F(GiDgLinetypeApplier, RestartsAtVerticesAndSkipsZeroLengthSegments) {
  const OdGePoint3d points[4] = {OdGePoint3d(0, 0, 0), OdGePoint3d(3, 0, 0), OdGePoint3d(3, 0, 0),
                                 OdGePoint3d(3, 3, 0)};
  const OdGePolyline3d polyline(4, points);
  ASSERT_TRUE(
      apply(odTestPattern({dash(2.0), odTestGap(2.0)}, OdGiDgStrokePattern::kRestartAtVertices),
            polyline));
  const auto dashes = m_taker.dashes();
  // Two segments of 3 (the zero-length one skipped), each with one clipped iteration of 4: its
  // dash 0-2 on the segment.
  ASSERT_EQ(dashes.size(), 2u);
  EXPECT_NE(dashes[0].curve, &polyline);
  EXPECT_NEAR(dashes[0].to, 2.0 / 3.0, 1e-9);
  EXPECT_NEAR(dashes[1].to, 2.0 / 3.0, 1e-9);
  EXPECT_EQ(m_taker.curve, &polyline);
}

TEST_F(GiDgLinetypeApplier, AnOffsetPatternFollowsMitredCorners) {
  const OdGePoint3d points[3] = {OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0), OdGePoint3d(4, 4, 0)};
  const OdGePolyline3d polyline(3, points);
  const OdGePoint3dArray offset = odgiOffsetPolyline(polyline, OdGeVector3d::kZAxis, 0.5);
  ASSERT_EQ(offset.length(), 3u);
  EXPECT_TRUE(offset[0].isEqualTo(OdGePoint3d(0, 0.5, 0)));
  EXPECT_NEAR(offset[1].distanceTo(points[1]), 0.5 * std::sqrt(2.0), 1e-12);
  EXPECT_TRUE(offset[1].isEqualTo(OdGePoint3d(3.5, 0.5, 0)));
  EXPECT_TRUE(offset[2].isEqualTo(OdGePoint3d(3.5, 4, 0)));

  // The pattern is laid on the offset curve.
  OdGiDgStrokePattern pattern = odTestPattern({dash(1.0), odTestGap(1.0)});
  pattern.m_offset = 0.5;
  ASSERT_TRUE(apply(pattern, polyline));
  ASSERT_FALSE(m_taker.strokes.empty());
  EXPECT_NE(m_taker.strokes[0].curve, &polyline);
  EXPECT_TRUE(m_taker.strokes[0].fromPoint.isEqualTo(OdGePoint3d(0, 0.5, 0)));
  EXPECT_EQ(m_taker.curve, &polyline);

  // Coincident vertices move together; a line turning back on itself keeps its side.
  const OdGePoint3d repeated[4] = {OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0), OdGePoint3d(2, 0, 0),
                                   OdGePoint3d(0, 0, 0)};
  const OdGePoint3dArray moved =
      odgiOffsetPolyline(OdGePolyline3d(4, repeated), OdGeVector3d::kZAxis, 1.0);
  EXPECT_TRUE(moved[1].isEqualTo(moved[2]));
}

} // namespace
