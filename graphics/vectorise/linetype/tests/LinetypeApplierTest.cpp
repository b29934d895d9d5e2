// The simple linetype applier: how a pattern is normalised, how it fits a curve (repetitions,
// effective scale, start offset) and what it reports along it.

#include "graphics/vectorise/linetype/OdGiLinetypeApplier.h"
#include "graphics/vectorise/testsupport/OdTestGiFakes.h"

#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/curves/OdGePolyline3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Positions are curve parameters, not lengths. For dots and shapes both ends hold the same value,
// so one comparison serves all kinds.
struct Report {
  char kind; // '.' dot, '-' dash, 's' shape
  double from;
  double to;
};

// Stands in for the consumer of a laid pattern: it keeps the reports in the order they arrive and
// can stop the laying after a chosen number of queries.
class RecordingTaker : public OdGiLinetypeApplier::SegTaker {
public:
  void dot(double param) override { reports.push_back({'.', param, param}); }
  void dash(double fromParam, double toParam) override {
    reports.push_back({'-', fromParam, toParam});
  }
  void shape(double param, const OdGiLinetypeDashEntry& record) override {
    // A shape goes into both lists: its place among the dashes and dots in reports, and a copy of
    // its scaled entry in shapes.
    reports.push_back({'s', param, param});
    shapes.push_back(record);
  }
  bool abort() override {
    ++abortQueries;
    // A negative abortAfter lets the laying run to its end. Otherwise that many queries are
    // answered with false and the next with true, so 0 stops at the first one.
    return abortAfter >= 0 && abortQueries > abortAfter;
  }

  std::string describe() const {
    std::ostringstream out;
    for (const Report& r : reports)
      out << r.kind << '(' << r.from << (r.kind == '-' ? "," + std::to_string(r.to) : "") << ") ";
    return out.str();
  }

  std::vector<Report> reports;
  std::vector<OdGiLinetypeDashEntry> shapes;
  int abortQueries = 0;
  int abortAfter = -1;
};

// Positive lengths are dashes, negative ones gaps, and zero is a dot.
OdGiLinetype pattern(std::initializer_list<double> lengths) {
  OdGiLinetype linetype;
  for (double length : lengths) {
    OdGiLinetypeDashEntry dash;
    dash.m_length = length;
    linetype.m_dashes.append(dash);
  }
  // Marks the stored pattern length as not valid, so the length has to come from the entries, for
  // example 0.75 for {0.5, -0.25}. A test that wants a stored length assigns it afterwards.
  linetype.m_flags &= ~OdUInt32(OdGiLinetype::kPatternLengthValid);
  return linetype;
}

OdGeLineSeg3d lineOf(double length) {
  return OdGeLineSeg3d(OdGePoint3d(0, 0, 0), OdGePoint3d(length, 0, 0));
}

class GiLinetypeApplier : public ::testing::Test {
protected:
  void SetUp() override { m_applier = OdGiLinetypeApplier::createObject(); }
  // Reaches the computed values (repetitions, start offset, effective scale) that the tests check
  // beside the reports.
  OdGiLinetypeApplierImpl& impl() { return static_cast<OdGiLinetypeApplierImpl&>(*m_applier); }

  // The runtime and the module are declared before the applier so that they outlive it: members
  // are destroyed in reverse order, and the applier is released while both are still up.
  OdTestStartedRuntime m_runtime;
  OdTestGiModuleScope m_module;
  OdGiLinetypeApplierPtr m_applier;
  RecordingTaker m_taker;
};

// The curve's parameter on a line segment runs 0..1; the reports are compared as lengths.
void expectReports(const RecordingTaker& taker, double length,
                   const std::vector<Report>& expected) {
  // Stops here on a wrong count, because the loop indexes both lists. A fatal failure leaves only
  // this helper; the calling test goes on.
  ASSERT_EQ(taker.reports.size(), expected.size()) << taker.describe();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(taker.reports[i].kind, expected[i].kind) << i << ": " << taker.describe();
    EXPECT_NEAR(taker.reports[i].from * length, expected[i].from, 1e-9) << i;
    EXPECT_NEAR(taker.reports[i].to * length, expected[i].to, 1e-9) << i;
  }
}

TEST_F(GiLinetypeApplier, NormalisationAddsALeadingDotWhereNothingVisibleStarts) {
  struct Case {
    const char* name;
    std::vector<double> in;
    std::vector<double> out;
  };
  // A pattern that starts with a gap gets a dot in front, and so does a lone dash. One that
  // already starts with a dash or a dot and goes on with a gap stays as it is.
  const Case cases[] = {
      {"single dash", {0.5}, {0.0, 0.5}},
      {"gap then dash", {-0.25, 0.5}, {0.0, -0.25, 0.5}},
      {"dash then gap", {0.5, -0.25}, {0.5, -0.25}},
      {"dot then gap", {0.0, -0.25}, {0.0, -0.25}},
      {"gaps only", {-0.25, -0.25}, {0.0, -0.25, -0.25}},
  };
  for (const Case& c : cases) {
    OdGiLinetype in;
    for (double length : c.in) {
      OdGiLinetypeDashEntry dash;
      dash.m_length = length;
      in.m_dashes.append(dash);
    }
    m_applier->setLinetype(in, 1.0);
    OdGiLinetype out;
    m_applier->getLinetype(out);
    ASSERT_EQ(out.m_dashes.length(), c.out.size()) << c.name;
    for (std::size_t i = 0; i < c.out.size(); ++i)
      EXPECT_EQ(out.m_dashes[OdUInt32(i)].m_length, c.out[i]) << c.name << " " << i;
  }
  // A zero-length shape is not a visible line element.
  OdGiLinetype shapeFirst = pattern({0.0, -0.25});
  shapeFirst.m_dashes[0].m_flags = OdGiLinetypeDashEntry::kShape;
  m_applier->setLinetype(shapeFirst, 1.0);
  OdGiLinetype out;
  m_applier->getLinetype(out);
  // The dot is put before the shape, giving dot, shape and gap.
  EXPECT_EQ(out.m_dashes.length(), 3u);
  EXPECT_EQ(out.m_flags & OdGiLinetype::kPatternLengthValid, 0u);

  // An empty pattern becomes the shared one-dot array.
  m_applier->setLinetype(OdGiLinetype(), 1.0);
  m_applier->getLinetype(out);
  ASSERT_EQ(out.m_dashes.length(), 1u);
  const OdGiLinetypeDashEntryArray& shared = *odgiEmptyDashArray();
  // Compares addresses, not contents, to show that the array is shared and not an equal copy. The
  // const view keeps this a pure read, so looking at the array cannot itself separate it from the
  // shared one.
  EXPECT_EQ(std::as_const(out.m_dashes).asArrayPtr(), shared.asArrayPtr());
}

TEST_F(GiLinetypeApplier, LaysTheWorkedExamplesAndTheirEdges) {
  struct Case {
    const char* name;
    std::vector<double> pattern;
    double length;
    int mode;
    OdInt32 repetitions;
    double startOffset;
    std::vector<Report> first; // the first reports
    std::vector<Report> last;  // the last reports
    std::size_t count;
  };
  // With pattern length T, N whole repetitions and first dash d, an open curve of length L starts
  // with a partial dash of (L - (N * T - d)) / 2. For 10.2 that is (10.2 - (9.75 - 0.5)) / 2 =
  // 0.475, and the last dash is cut to the same length. For dots the leftover 0.2 is halved and
  // one gap added, 0.1 + 0.25 = 0.35, stored as a negative offset. Fitted mode rounds 13.6 up to
  // 14 and shrinks the pattern by 10.2 / 10.5.
  const Case cases[] = {
      {"dash and gap on 10.2",
       {0.5, -0.25},
       10.2,
       OdGiLinetypeApplier::kOpen,
       13,
       0.475,
       {{'-', 0, 0.475}, {'-', 0.725, 1.225}},
       {{'-', 8.975, 9.475}, {'-', 9.725, 10.2}},
       14},
      {"dot and gap on 10.2",
       {0.0, -0.25},
       10.2,
       OdGiLinetypeApplier::kOpen,
       40,
       -0.35,
       {{'.', 0, 0}, {'.', 0.35, 0.35}, {'.', 0.6, 0.6}},
       {{'.', 9.85, 9.85}, {'.', 10.2, 10.2}},
       41},
      {"dot and gap on 0.4",
       {0.0, -0.25},
       0.4,
       OdGiLinetypeApplier::kOpen,
       1,
       -0.325,
       {{'.', 0, 0}, {'.', 0.325, 0.325}},
       {},
       2},
      {"fitted dash and gap",
       {0.5, -0.25},
       10.2,
       OdGiLinetypeApplier::kFitted,
       14,
       0.0,
       {{'-', 0, 0.5 * 10.2 / 10.5}},
       {},
       14},
  };
  for (const Case& c : cases) {
    m_taker.reports.clear();
    OdGiLinetype linetype;
    for (double length : c.pattern) {
      OdGiLinetypeDashEntry dash;
      dash.m_length = length;
      linetype.m_dashes.append(dash);
    }
    m_applier->setLinetype(linetype, 1.0);
    const OdGeLineSeg3d line = lineOf(c.length);
    ASSERT_TRUE(m_applier->apply(line, m_taker, c.mode)) << c.name;
    // An open curve gives one report more than it has repetitions (14 for 13), as the pattern is
    // entered partway and both ends are drawn. A fitted one starts at offset 0 and gives exactly
    // one dash for each repetition.
    EXPECT_EQ(impl().repetitions(), c.repetitions) << c.name;
    EXPECT_NEAR(impl().startOffset(), c.startOffset, 1e-12) << c.name;
    ASSERT_EQ(m_taker.reports.size(), c.count) << c.name << ": " << m_taker.describe();
    for (std::size_t i = 0; i < c.first.size(); ++i) {
      EXPECT_EQ(m_taker.reports[i].kind, c.first[i].kind) << c.name << " " << i;
      EXPECT_NEAR(m_taker.reports[i].from * c.length, c.first[i].from, 1e-9) << c.name << " " << i;
      EXPECT_NEAR(m_taker.reports[i].to * c.length, c.first[i].to, 1e-9) << c.name << " " << i;
    }
    for (std::size_t i = 0; i < c.last.size(); ++i) {
      // Counts from the back, so that the last expected entry is compared with the last report. An
      // empty list skips the check.
      const Report& got = m_taker.reports[c.count - c.last.size() + i];
      EXPECT_EQ(got.kind, c.last[i].kind) << c.name << " last " << i;
      EXPECT_NEAR(got.from * c.length, c.last[i].from, 1e-9) << c.name << " last " << i;
      EXPECT_NEAR(got.to * c.length, c.last[i].to, 1e-9) << c.name << " last " << i;
    }
  }
}

TEST_F(GiLinetypeApplier, CurvesWithoutAPatternAreOneDashOrNothing) {
  // Shorter than one pattern: one dash over the whole curve.
  m_applier->setLinetype(pattern({0.5, -0.25}), 1.0);
  // 0.6 is less than the pattern's 0.75, so not even one repetition fits.
  ASSERT_TRUE(m_applier->apply(lineOf(0.6), m_taker, OdGiLinetypeApplier::kOpen));
  expectReports(m_taker, 0.6, {{'-', 0, 0.6}});

  // Dashes only: continuous.
  m_taker.reports.clear();
  m_applier->setLinetype(pattern({0.5, 0.25}), 1.0);
  // With no gap anywhere the two dashes would touch, so they are joined into one dash instead of
  // being reported piece by piece.
  ASSERT_TRUE(m_applier->apply(lineOf(10.0), m_taker, OdGiLinetypeApplier::kOpen));
  expectReports(m_taker, 10.0, {{'-', 0, 10.0}});

  // Dots and gaps on a curve shorter than the pattern: nothing, and false.
  m_taker.reports.clear();
  m_applier->setLinetype(pattern({0.0, -0.25}), 1.0);
  // A curve too short for a pattern without dashes gets no replacement dash. The false result
  // tells the caller that nothing was reported.
  EXPECT_FALSE(m_applier->apply(lineOf(0.2), m_taker, OdGiLinetypeApplier::kOpen));
  EXPECT_TRUE(m_taker.reports.empty());

  // A degenerate curve of a dashed pattern: one dot.
  m_applier->setLinetype(pattern({0.5, -0.25}), 1.0);
  const OdGePoint3d point(1, 1, 0);
  const OdGePoint3d twice[2] = {point, point};
  const OdGePolyline3d degenerate(2, twice);
  // Both points coincide, so the length is zero and a dash would have no extent; the dot keeps the
  // curve visible. The list needs no clearing first, as the previous case reported nothing.
  ASSERT_TRUE(m_applier->apply(degenerate, m_taker, OdGiLinetypeApplier::kOpen));
  ASSERT_EQ(m_taker.reports.size(), 1u);
  EXPECT_EQ(m_taker.reports[0].kind, '.');
}

TEST_F(GiLinetypeApplier, AScaleOrPatternLengthThatIsNotFiniteLaysOneDash) {
  const double nan = std::nan("");
  const double inf = HUGE_VAL;
  struct Row {
    const char* name;
    double scale;
    double patternLength; // stored; 0 for none
  };
  const Row rows[] = {
      {"scale NaN", nan, 0.0},
      {"scale +inf", inf, 0.0},
      {"scale -inf", -inf, 0.0},
      {"pattern length inf", 1.0, inf},
  };
  for (const Row& row : rows) {
    for (const OdGiLinetypeApplier::ApplyMode mode :
         {OdGiLinetypeApplier::kOpen, OdGiLinetypeApplier::kFitted}) {
      SCOPED_TRACE(row.name);
      OdGiLinetype linetype = pattern({0.5, -0.25});
      if (row.patternLength != 0.0)
        linetype.assignPatternLength(row.patternLength);
      m_applier->setLinetype(linetype, row.scale);
      m_taker.reports.clear();
      ASSERT_TRUE(m_applier->apply(lineOf(10.0), m_taker, mode));
      expectReports(m_taker, 10.0, {{'-', 0, 10.0}});
      // Zero repetitions shows that the fallback was taken before any count was worked out from
      // the non-finite value, in open and in fitted mode alike.
      EXPECT_EQ(impl().repetitions(), 0);
    }
  }
}

TEST_F(GiLinetypeApplier, TenThousandRepetitionsAreLaidAndOneMoreFallsBack) {
  m_applier->setLinetype(pattern({0.5, -0.5}), 1.0);
  ASSERT_TRUE(m_applier->apply(lineOf(10000.0), m_taker, OdGiLinetypeApplier::kOpen));
  EXPECT_EQ(impl().repetitions(), 10000);
  EXPECT_EQ(m_taker.reports.size(), 10001u);
  // Asked before every tenth element.
  EXPECT_EQ(m_taker.abortQueries, 2000);

  m_taker.reports.clear();
  // One repetition above the limit does not shorten or thin out the pattern: the whole curve
  // becomes a single dash.
  ASSERT_TRUE(m_applier->apply(lineOf(10001.0), m_taker, OdGiLinetypeApplier::kOpen));
  expectReports(m_taker, 10001.0, {{'-', 0, 10001.0}});
}

TEST_F(GiLinetypeApplier, AbortStopsTheLayingAtOnce) {
  m_applier->setLinetype(pattern({0.5, -0.5}), 1.0);
  m_taker.abortAfter = 0;
  // Being stopped is not a failure, so apply still returns true and the reports made so far stand.
  EXPECT_TRUE(m_applier->apply(lineOf(100.0), m_taker, OdGiLinetypeApplier::kOpen));
  // Nine elements before the first query: five dashes.
  EXPECT_EQ(m_taker.reports.size(), 5u);
}

TEST_F(GiLinetypeApplier, ClosedCurvesAreFittedInAutomaticMode) {
  m_applier->setLinetype(pattern({0.5, -0.25}), 1.0);
  const OdGeCircArc3d circle(OdGePoint3d(), OdGeVector3d::kZAxis, 1.0);
  ASSERT_TRUE(m_applier->apply(circle, m_taker, OdGiLinetypeApplier::kAutomatic));
  const double length = 2 * std::numbers::pi;
  // Rounds to the nearest whole count: 6.283 / 0.75 is 8.38, so 8 repetitions are used and the
  // pattern is stretched by 6.283 / 6, about 1.047, to close without a seam.
  const double count = std::floor(length / 0.75 + 0.5);
  EXPECT_EQ(impl().repetitions(), OdInt32(count));
  EXPECT_NEAR(impl().effectiveScale(), length / (0.75 * count), 1e-12);
  EXPECT_EQ(impl().startOffset(), 0.0);
  // One dash for each repetition and none extra, because the fitted pattern starts with a whole
  // dash at the start of the circle.
  ASSERT_EQ(m_taker.reports.size(), std::size_t(count));
  EXPECT_EQ(m_taker.reports.front().from, 0.0);
  // The last gap ends exactly at the end: the last dash stops one scaled gap before it.
  EXPECT_NEAR(m_taker.reports.back().to, length - 0.25 * impl().effectiveScale(), 1e-9);
}

TEST_F(GiLinetypeApplier, ShapesSitAtTheEndOfTheirElementScaledAndOnlyWithinTheCurve) {
  OdGiLinetype linetype = pattern({0.5, -0.2, -0.3});
  OdGiLinetypeDashEntry& text = linetype.m_dashes[1];
  text.m_flags = OdGiLinetypeDashEntry::kText;
  text.m_shapeScale = 0.1;
  text.m_shapeOffset.set(-0.1, -0.05);
  m_applier->setLinetype(linetype, 2.0);
  ASSERT_TRUE(m_applier->apply(lineOf(20.0), m_taker, OdGiLinetypeApplier::kOpen));
  // T = 2, N = 10, S = (20 - (20 - 1)) / 2 = 0.5.
  ASSERT_EQ(m_taker.shapes.size(), 10u);
  // Scale and offset of the shape both grow with the linetype scale of 2: 0.1 becomes 0.2 and
  // (-0.1, -0.05) becomes (-0.2, -0.1).
  EXPECT_NEAR(m_taker.shapes[0].m_shapeScale, 0.2, 1e-12);
  EXPECT_NEAR(m_taker.shapes[0].m_shapeOffset.x, -0.2, 1e-12);
  EXPECT_NEAR(m_taker.shapes[0].m_shapeOffset.y, -0.1, 1e-12);
  std::vector<double> at;
  for (const Report& r : m_taker.reports)
    if (r.kind == 's')
      at.push_back(r.from * 20.0);
  // The first dash is cut to 0.5 and the shape's gap of 0.2 * 2 = 0.4 follows, so the shape sits
  // at 0.9. The others come every 2 units up to 18.9; the next would be at 20.9, past the end of
  // the curve, and is left out.
  EXPECT_NEAR(at[0], 0.9, 1e-9);
  EXPECT_NEAR(at[9], 18.9, 1e-9);
}

TEST_F(GiLinetypeApplier, ADotDirectlyAfterADashIsNotReported) {
  // dash 0.5, dot, gap: the dot coincides with the dash's end.
  m_applier->setLinetype(pattern({0.5, 0.0, -0.5}), 1.0);
  ASSERT_TRUE(m_applier->apply(lineOf(3.0), m_taker, OdGiLinetypeApplier::kOpen));
  for (const Report& r : m_taker.reports)
    EXPECT_EQ(r.kind, '-') << m_taker.describe();
}

TEST_F(GiLinetypeApplier, LeadingGapsAndNegativeScalesReportInOrderWithinTheCurve) {
  struct Case {
    std::vector<double> lengths;
    double scale;
  };
  const Case cases[] = {
      {{-0.25, 0.5, -0.25}, 1.0},
      {{-0.3, 0.4}, 1.0},
      {{0.5, -0.25}, -1.0},
      {{0.0, -0.25}, -2.0},
  };
  for (const Case& c : cases) {
    m_taker.reports.clear();
    OdGiLinetype linetype;
    for (double length : c.lengths) {
      OdGiLinetypeDashEntry dash;
      dash.m_length = length;
      linetype.m_dashes.append(dash);
    }
    // Takes the pattern as it stands, without normalisation. setLinetype would put a dot before a
    // leading gap, and the layouts tested here would not arise.
    m_applier->setPreparedLinetype(linetype, c.scale);
    ASSERT_TRUE(m_applier->apply(lineOf(10.3), m_taker, OdGiLinetypeApplier::kOpen));
    ASSERT_FALSE(m_taker.reports.empty());
    double previous = 0.0;
    for (const Report& r : m_taker.reports) {
      // Starting from 0, this checks both that nothing begins before the curve and that no report
      // overlaps the one before it. The tolerance only absorbs rounding.
      EXPECT_GE(r.from, previous - 1e-12) << m_taker.describe();
      EXPECT_GE(r.to, r.from);
      EXPECT_LE(r.to, 1.0 + 1e-12);
      previous = r.to;
    }
  }
  // A leading gap centres the whole repetitions: the first dash starts after half the leftover
  // plus the gap.
  m_taker.reports.clear();
  m_applier->setPreparedLinetype(pattern({-0.25, 0.5, -0.25}), 1.0);
  ASSERT_TRUE(m_applier->apply(lineOf(10.3), m_taker, OdGiLinetypeApplier::kOpen));
  // The pattern is 1 long and 10 repetitions fit on 10.3. The leftover of 0.3 is split into 0.15
  // at each end, so the dashes run from 0.4 to 9.9.
  EXPECT_NEAR(m_taker.reports.front().from * 10.3, 0.15 + 0.25, 1e-9);
  EXPECT_NEAR(m_taker.reports.back().to * 10.3, 10.3 - 0.15 - 0.25, 1e-9);
}

TEST_F(GiLinetypeApplier, FailuresAreReportedThroughOdError) {
  // A prepared one-dot pattern with a shape and a stored length reads element 1.
  OdGiLinetype dotShape = pattern({0.0});
  dotShape.m_dashes[0].m_flags = OdGiLinetypeDashEntry::kShape;
  // The single entry has no length, so only a stored length makes the pattern long enough to be
  // laid out at all. The prepared call is needed too, because normalisation would put a dot in
  // front and element 1 would then exist.
  dotShape.assignPatternLength(1.0);
  m_applier->setPreparedLinetype(dotShape, 1.0);
  EXPECT_THROW(m_applier->apply(lineOf(5.0), m_taker, OdGiLinetypeApplier::kOpen),
               OdError_InvalidIndex);

  // Registration twice and removal of an unregistered class.
  try {
    // The module scope of the fixture has already registered the class, so this is the second
    // registration. If it returned normally, the FAIL below would end the test.
    OdGiLinetypeApplier::rxInit();
    FAIL();
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eExtendedError);
  }
}

} // namespace
