/*
 * Covers the records shared by the spline surface and intersection curve subtypes: what each
 * format version stores, and how a missing approximation is derived. The tests build a subtype,
 * write it to text or binary, read it back and compare, or splice hand-written text into a record
 * to reach the levels "summary" and "none". Later tests ask for the missing geometry: a surface
 * from copyApproximationTo, or a curve from a parameter-space curve on its surface. Subtypes made
 * with new belong to the file object, so the tests do not delete them. Approximations and surfaces
 * are passed with a flag saying whether ownership goes with them.
 */
#include "modeler/acis/geom/Int_cur.h"
#include "modeler/acis/geom/Spl_sur.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/file/File.h"
#include "modeler/acis/geom/tests/AcisGeomRoundTrip.h"
#include "modeler/acis/surfaces/PlaneDef.h"
#include "modeler/acis/surfaces/SplineDef.h"

#include "geometry/nurbs/OdGeNurbCurve2d.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/nurbs/OdGeNurbSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ACIS;
using acistest::kRoundTripVersions;
using acistest::readBytes;
using acistest::roundTrip;
using acistest::writeBytes;

// Gives 0 when nothing was thrown, so a test that expects 6 also fails if the call succeeds. Other
// exception types are not caught.
OdInt32 codeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const ABException& error) {
    return error.code();
  }
  return 0;
}

// The knot vector is built from the library's own array, hence the copy. Knots closer than 1e-9
// count as equal.
OdGeKnotVector knotVector(std::vector<double> values) {
  OdGeDoubleArray array;
  for (double value : values)
    array.append(value);
  return OdGeKnotVector(array, 1e-9);
}

// Biquadratic, u knots 0 0 0 0.5 1 1 1, v knots 0 0 0 2 2 2, singular low in v.
BS3_Surface* biquadratic() {
  // v runs fastest: the point (u, v) stands at index 3u + v, in the order that set expects for a 4
  // by 3 net.
  OdGePoint3dArray points;
  for (int u = 0; u < 4; ++u)
    for (int v = 0; v < 3; ++v)
      points.append(OdGePoint3d(u, v, (u - 1.5) * (v - 1.0)));
  auto* surface = new BS3_Surface();
  // Knot counts are points + degree + 1: 4 + 2 + 1 = 7 in u and 3 + 2 + 1 = 6 in v. The empty
  // weight array makes the surface non-rational.
  surface->set(2, 2, 0, 0, 4, 3, points, OdGeDoubleArray(), knotVector({0, 0, 0, 0.5, 1, 1, 1}),
               knotVector({0, 0, 0, 2, 2, 2}));
  // These words are set by hand and do not follow from the points: the net is neither closed in u
  // nor collapsed at low v. The tests use them to see that the words are carried along. The caller
  // owns the returned surface.
  surface->singularityV.setName("low");
  surface->formU.setName("closed");
  return surface;
}

// A unit cylinder around z: u along the axis (0..1), v around it (0..2π), closed in v.
BS3_Surface* cylinder() {
  // The weight of a corner point of a quarter arc is cos 45°. Each row of the table is x, y,
  // weight; the height comes from u instead.
  const double w = std::sqrt(0.5);
  const double ring[9][3] = {{1, 0, 1},   {1, 1, w},  {0, 1, 1},  {-1, 1, w}, {-1, 0, 1},
                             {-1, -1, w}, {0, -1, 1}, {1, -1, w}, {1, 0, 1}};
  OdGePoint3dArray points;
  OdGeDoubleArray weights;
  for (int u = 0; u < 2; ++u)
    for (const auto& p : ring) {
      points.append(OdGePoint3d(p[0], p[1], u));
      weights.append(p[2]);
    }
  const double h = M_PI / 2;
  auto* surface = new BS3_Surface();
  // Nine points of degree 2 need twelve knots. The doubled inner knots join the four quarter arcs
  // at multiples of π/2. Within an arc v is not exactly the angle, except at the middle.
  surface->set(1, 2, 0, 0, 2, 9, points, weights, knotVector({0, 0, 1, 1}),
               knotVector({0, 0, 0, h, h, 2 * h, 2 * h, 3 * h, 3 * h, 4 * h, 4 * h, 4 * h}));
  return surface;
}

// A spline surface whose surface is the given one (borrowed), whatever its record says.
class GivenSurface : public Spl_sur {
public:
  explicit GivenSurface(File* file, const BS3_Surface* surface = nullptr)
      : Spl_sur(file), given(surface) {}
  // The base class gets its evaluated surface from this override. False means there is none, and
  // the target is then left untouched.
  bool copyApproximationTo(BS3_Surface& target) const override {
    if (given == nullptr)
      return false;
    target = *given;
    return true;
  }
  // Not deleted here. It is public so that a test can supply the surface after a first call has
  // failed.
  const BS3_Surface* given;
};

// Without a line break, find gives npos, and npos + 1 wraps to 0, so the whole text comes back.
std::string afterFirstLine(const std::string& text) {
  return text.substr(text.find('\n') + 1);
}

TEST(SplSurBase, CommonRecordRoundTripsAtEveryVersion) {
  File file;
  for (OdInt32 version : kRoundTripVersions)
    for (bool binary : {false, true}) {
      SCOPED_TRACE(::testing::Message() << version << (binary ? " binary" : " text"));
      Spl_sur& original = *new Spl_sur(&file);
      // The true hands the new surface over to the subtype.
      original.setApproximation(biquadratic(), true);
      // 0.125 has an exact binary form and a short decimal one, so it can be compared with ==
      // after a text round trip.
      original.setFitTolerance(0.125);
      original.discontinuityU.discontinuities1.append(0.5);
      original.discontinuityV.discontinuities3.append(1.0);
      original.discontinuityV.discontinuities3.append(1.5);
      Spl_sur& copy = *new Spl_sur(&file);
      ASSERT_TRUE(roundTrip(original, copy, version, binary));
      EXPECT_EQ(copy.approxLevel().value(), Spl_sur::kFull);
      EXPECT_EQ(copy.fitTolerance(), 0.125);
      ASSERT_NE(copy.approximation(), nullptr);
      EXPECT_EQ(copy.approximation()->numControlPointsInU(), 4);
      // Discontinuities are stored from version 300; a copy read from an older record has none.
      EXPECT_EQ(copy.discontinuityV.discontinuities3.length(), version >= 300 ? 2u : 0u);
    }

  // Below 500 there is no level word; at 102 no fit tolerance either.
  Spl_sur& full = *new Spl_sur(&file);
  full.setApproximation(biquadratic(), true);
  full.setFitTolerance(0.25);
  const std::string text = writeBytes(103, false, [&](AUXStreamOut& out) { full.write(out); });
  // The record opens with the surface itself instead of a level word.
  EXPECT_EQ(text.rfind("nubs", 0), 0u) << text;
  Spl_sur& at103 = *new Spl_sur(&file);
  Spl_sur& at102 = *new Spl_sur(&file);
  readBytes(text, 103, false, [&](AUXStreamIn& in) { at103.read(in); });
  // The same text read as 102: the tolerance at 103 is in the stream, but a 102 reader does not
  // take it and leaves 0.
  readBytes(text, 102, false, [&](AUXStreamIn& in) { at102.read(in); });
  EXPECT_EQ(at103.fitTolerance(), 0.25);
  EXPECT_EQ(at102.fitTolerance(), 0.0);
  EXPECT_EQ(at102.approxLevel().value(), Spl_sur::kFull);

  // The record's own subtype number: written above 21199, read from 21200, else the default.
  EXPECT_EQ(writeBytes(21100, false, [&](AUXStreamOut& out) { full.writeCommon(out); }), "");
  // No number was ever given to this record, so the default 20900 goes out.
  EXPECT_EQ(writeBytes(21200, false, [&](AUXStreamOut& out) { full.writeCommon(out); }), "20900 ");
  // The number read replaces the default and stays until initBelow21200 puts 20900 back.
  readBytes("21201 ", 21200, false, [&](AUXStreamIn& in) { full.readCommon(in); });
  EXPECT_EQ(full.recordSubtypeNumber(), 21201);
  full.initBelow21200();
  EXPECT_EQ(full.recordSubtypeNumber(), 20900);
}

TEST(SplSurBase, SummaryAndRangeLevels) {
  File file;
  // A full read derives the words, ranges and a summary of every knot, repeats included.
  Spl_sur& full = *new Spl_sur(&file);
  full.setApproximation(biquadratic(), true);
  Spl_sur& read = *new Spl_sur(&file);
  ASSERT_TRUE(roundTrip(full, read, 700, false));
  // The closure and singularity numbers come from the words "closed" and "low" set on the
  // approximation.
  EXPECT_EQ(read.closureU.value(), 1);
  EXPECT_EQ(read.singularityV.value(), 1);
  EXPECT_EQ(std::vector<double>(read.summary().uKnots.begin(), read.summary().uKnots.end()),
            (std::vector<double>{0, 0, 0, 0.5, 1, 1, 1}));
  EXPECT_EQ(read.summary().vKnots.length(), 6u);
  EXPECT_EQ(read.rangeV().upperBound(), 2.0);

  // Holds a full record without its first line. Its tail serves as the common ending for the two
  // shorter levels below.
  const std::string body =
      afterFirstLine(writeBytes(700, false, [&](AUXStreamOut& out) { full.write(out); }));
  // Both records give u from 2 to 3 and v from 0 to 2: the first as knot lists, each led by its
  // count, the second as bounds, each led by F.
  for (const char* level : {"summary 2 2 3 2 0 2 \r\n0.5 CLOSED OPEN SINGULAR_LOW NON_SINGULAR\r\n",
                            "none F 2 F 3 F 0 F 2 OPEN OPEN NON_SINGULAR NON_SINGULAR\r\n"}) {
    SCOPED_TRACE(level);
    // Finds the first line that holds just 0. The + 1 steps over the line break in front of it, so
    // the tail starts with the 0.
    const std::string record = std::string(level) + body.substr(body.find("\n0 \r\n") + 1);
    Spl_sur& original = *new Spl_sur(&file);
    readBytes(record, 700, false, [&](AUXStreamIn& in) { original.read(in); });
    OdGeInterval u;
    OdGeInterval v;
    original.summaryRanges(u, v);
    const bool summary = original.approxLevel().value() == Spl_sur::kSummary;
    // Summary knots exist at the summary level alone; at level "none" the intervals stay unbounded
    // and the range has to come from rangeU.
    EXPECT_EQ(u.isBounded(), summary);
    EXPECT_EQ((summary ? u : original.rangeU()).lowerBound(), 2.0);
    EXPECT_EQ(original.approximation(), nullptr);
    EXPECT_FALSE(original.approxLevel().value() == Spl_sur::kFull);
    for (bool binary : {false, true}) {
      Spl_sur& copy = *new Spl_sur(&file);
      EXPECT_TRUE(roundTrip(original, copy, 700, binary));
    }
    // A record without its approximation cannot be written without a level word.
    EXPECT_EQ(
        codeOf([&] { writeBytes(400, false, [&](AUXStreamOut& out) { original.write(out); }); }),
        6);
  }
}

TEST(SplSurBase, EvaluatedSurfaceAlignsWithTheSummaryByWholePeriods) {
  File file;
  std::unique_ptr<BS3_Surface> surface(biquadratic());
  // Summary u range [lower, lower + 1] against the surface's [0, 1].
  const struct {
    double lower;
    double expected;
  } cases[] = {{2.0, 2.0}, {-3.0, -3.0}, {0.5, 0.0}, {0.0, 0.0}};
  // The surface's u period is its length, 1. A lower end of 2 moves it by two periods to [2, 3]
  // and -3 by three the other way. At 0.5 the offset is no whole period, so the surface stays at
  // [0, 1].
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lower);
    GivenSurface& subtype = *new GivenSurface(&file, surface.get());
    // Two u knots, lower and lower + 1, then two v knots, 0 and 2, which match the surface's own v
    // range.
    const std::string record = "summary 2 " + std::to_string(c.lower) + " " +
                               std::to_string(c.lower + 1.0) +
                               " 2 0 2 0 OPEN OPEN NON_SINGULAR NON_SINGULAR 0 0 0 0 0 0 ";
    readBytes(record, 700, false, [&](AUXStreamIn& in) { subtype.read(in); });
    const OdGeNurbSurface* evaluated = subtype.evaluatedSurface();
    ASSERT_NE(evaluated, nullptr);
    OdGeKnotVector u;
    evaluated->getUKnots(u);
    EXPECT_NEAR(u.startParam(), c.expected, 1e-12);
    // The inner knot moves from 0.5 by the same amount as the ends, so the whole knot vector is
    // shifted, not just its limits.
    EXPECT_NEAR(u[3], c.expected + 0.5, 1e-12);
    // The second call gives the same pointer: the result is kept and not built again.
    EXPECT_EQ(subtype.evaluatedSurface(), evaluated);
  }

  // No surface: null, and the next call tries again.
  GivenSurface& later = *new GivenSurface(&file);
  EXPECT_EQ(later.evaluatedSurface(), nullptr);
  EXPECT_FALSE(later.makeApproximationFull());
  // This works because the earlier failure was not remembered as a final answer.
  later.given = surface.get();
  EXPECT_NE(later.evaluatedSurface(), nullptr);
  EXPECT_TRUE(later.makeApproximationFull());
  EXPECT_EQ(later.approxLevel().value(), Spl_sur::kFull);
  ASSERT_NE(later.approximation(), nullptr);
  // The singularity word of the source comes along, so more than the bare NURBS data is copied.
  EXPECT_EQ(later.approximation()->singularityV.value(), 1);
}

TEST(SplSurBase, ApproximationManagementAndRanges) {
  File file;
  Spl_sur& subtype = *new Spl_sur(&file);
  // A null argument is refused with 6 whatever the ownership flag says, and the subtype is left
  // without data.
  EXPECT_EQ(codeOf([&] { subtype.newApproximation(nullptr); }), 6);
  EXPECT_EQ(codeOf([&] { subtype.setApproximation(nullptr, true); }), 6);
  EXPECT_FALSE(subtype.hasApproximationData());
  // No evaluated surface: the ranges cannot be written from 201.
  EXPECT_EQ(codeOf([&] {
              writeBytes(201, false,
                         [&](AUXStreamOut& out) { subtype.writeWithApproximationRanges(out); });
            }),
            6);

  // A borrowed approximation is not deleted with the subtype.
  std::unique_ptr<BS3_Surface> borrowed(biquadratic());
  // False leaves the unique_ptr as the owner; with true the surface would be deleted twice.
  subtype.setApproximation(borrowed.get(), false);
  EXPECT_TRUE(subtype.hasApproximationData());
  const std::string text =
      writeBytes(700, false, [&](AUXStreamOut& out) { subtype.writeWithApproximationRanges(out); });
  // The ranges of the borrowed surface, u 0 to 1 and v 0 to 2, each bound led by F, follow a line
  // that holds 0.
  EXPECT_NE(text.find("0 \r\nF 0 F 1 F 0 F 2 "), std::string::npos) << text;
  // Up to version 200 the ranges are not written, so both writers give the same bytes.
  EXPECT_EQ(writeBytes(200, false, [&](AUXStreamOut& out) { subtype.write(out); }),
            writeBytes(200, false,
                       [&](AUXStreamOut& out) { subtype.writeWithApproximationRanges(out); }));

  BS3_Surface* fresh = nullptr;
  // The new approximation is handed back through the argument. The test does not delete it and
  // does not use it once resetApproximation has dropped it.
  subtype.newApproximation(&fresh);
  EXPECT_EQ(subtype.approximation(), fresh);
  subtype.resetApproximation();
  EXPECT_EQ(subtype.approximation(), nullptr);
  EXPECT_EQ(subtype.approxLevel().value(), Spl_sur::kNone);
  // With the approximation gone the range goes too, instead of keeping the last bounds.
  EXPECT_TRUE(subtype.rangeU().isUnbounded());
}

// --------------------------------------------------------------------------------------------

BS3_Curve* cubicCurve() {
  // Five points of degree 3 need 5 + 3 + 1 = 9 knots. Four equal knots at each end make the curve
  // start and end on its outer points, over the range [0, 2].
  OdGePoint3dArray points;
  for (int i = 0; i < 5; ++i)
    points.append(OdGePoint3d(i, i * i * 0.5, 1.0 - i));
  return new BS3_Curve(
      OdGeNurbCurve3d(3, knotVector({0, 0, 0, 0, 1.5, 2, 2, 2, 2}), points, OdGeDoubleArray()));
}

// The curve takes 3d points, so z is 0. The knots 0 0 1 1 give a line that is at "from" for 0 and
// at "to" for 1.
void setLine2d(BS2_Curve& curve, const OdGePoint2d& from, const OdGePoint2d& to) {
  OdGePoint3dArray points;
  points.append(OdGePoint3d(from.x, from.y, 0));
  points.append(OdGePoint3d(to.x, to.y, 0));
  curve.set(1, knotVector({0, 0, 1, 1}), points, OdGeDoubleArray(), false);
}

// An intersection curve at level "summary" with the given summary knots, read from text at 700.
void readAsSummary(Int_cur& curve, const Int_cur& source, const std::string& summary) {
  // Writing is not a const operation, hence the cast; the callers' objects are not const
  // themselves.
  Int_cur& writable = const_cast<Int_cur&>(source);
  // The source must have no approximation: its level, range and closure then fit on the first
  // line, and cutting that line leaves the surfaces and parameter curves intact.
  const std::string rest =
      afterFirstLine(writeBytes(700, false, [&](AUXStreamOut& out) { writable.write(out); }));
  // The replaced line gives the curve summary knots. Its surfaces and parameter curves are new
  // objects read from the text, not those of the source.
  readBytes(summary + " 0.001 OPEN \r\n" + rest, 700, false,
            [&](AUXStreamIn& in) { curve.read(in); });
}

TEST(IntCurBase, CommonRecordRoundTripsAtEveryVersion) {
  File file;
  for (OdInt32 version : kRoundTripVersions)
    for (bool binary : {false, true}) {
      SCOPED_TRACE(::testing::Message() << version << (binary ? " binary" : " text"));
      // Level "full" comes from a read: a record below 500 has no other.
      Int_cur& seed = *new Int_cur(&file);
      seed.setApproximation(cubicCurve(), true);
      seed.setSurface1(new PlaneDef(&file), true);
      setLine2d(seed.pcurve1, OdGePoint2d(0, 0), OdGePoint2d(1, 2));
      seed.secondaryRange = OdGeInterval(0.25, 1.75, 1e-12);
      seed.discontinuity.discontinuities2.append(1.5);
      Int_cur& original = *new Int_cur(&file);
      // Version 400 has no level word, so the read sets the level to full. It is still late enough
      // to keep the secondary range, stored from 107, and the discontinuities, stored from 300.
      readBytes(writeBytes(400, binary, [&](AUXStreamOut& out) { seed.write(out); }), 400, binary,
                [&](AUXStreamIn& in) { original.read(in); });
      // Set after the read, because version 400 does not carry this number.
      original.trailingNumber = 3;
      Int_cur& copy = *new Int_cur(&file);
      ASSERT_TRUE(roundTrip(original, copy, version, binary));
      EXPECT_EQ(copy.approxLevel().value(), Spl_sur::kFull);
      EXPECT_EQ(copy.range().upperBound(), 2.0);
      ASSERT_NE(copy.approximatingCurve(), nullptr);
      EXPECT_EQ(copy.approximatingCurve()->numControlPoints(), 5);
      EXPECT_EQ(copy.surface1()->surfaceType(), 25);
      ASSERT_NE(copy.parameterCurve(1), nullptr);
      // The second parameter curve was never set, and reading the record back does not invent one.
      EXPECT_EQ(copy.parameterCurve(2), nullptr);
      EXPECT_EQ(copy.secondaryRange.isBounded(), version >= 107);
      EXPECT_EQ(copy.discontinuity.discontinuities2.length(), version >= 300 ? 1u : 0u);
      EXPECT_EQ(copy.trailingNumber, version >= 21200 ? 3 : 0);
    }

  // The numbers: none at 21100; the trailing one from 21200; both from 21500.
  Int_cur& curve = *new Int_cur(&file);
  curve.setRangeAndClosure(OdGeInterval(0, 1, 1e-12), Enum::Bs_BigForm(0));
  curve.trailingNumber = 9;
  // Captures the curve by reference, so each call writes its present state at the version asked
  // for.
  const auto text = [&](OdInt32 version) {
    return writeBytes(version, false, [&](AUXStreamOut& out) { curve.write(out); });
  };
  EXPECT_EQ(text(21100).rfind("none F 0 F 1 OPEN", 0), 0u) << text(21100);
  // Compares the last three characters: the trailing number stands on a line of its own, followed
  // by a space.
  const auto endsWithNine = [&](OdInt32 version) {
    const std::string written = text(version);
    return written.substr(written.size() - 3) == "\n9 ";
  };
  EXPECT_FALSE(endsWithNine(21100));
  EXPECT_EQ(text(21200).rfind("none", 0), 0u);
  EXPECT_TRUE(endsWithNine(21200));
  // The leading number is the version itself and comes before the level word.
  EXPECT_EQ(text(21500).rfind("21500 none", 0), 0u) << text(21500);
  EXPECT_TRUE(endsWithNine(21500));
}

TEST(IntCurBase, SummaryAndNullCurvesTakeTheirRanges) {
  File file;
  Int_cur& source = *new Int_cur(&file);
  Int_cur& summary = *new Int_cur(&file);
  // Seven knots follow their count. The range is taken from the first and last, 0 and 2. The
  // source has neither surface nor parameter curve.
  readAsSummary(summary, source, "summary 7 0 0 0 1 2 2 2");
  EXPECT_EQ(summary.range().lowerBound(), 0.0);
  EXPECT_EQ(summary.range().upperBound(), 2.0);
  // Nothing to build the curve from.
  EXPECT_EQ(summary.approximatingCurve(), nullptr);
  // Questions that need the curve throw 6, while the parameter length below answers 0 instead.
  EXPECT_EQ(codeOf([&] { summary.isClosed(); }), 6);
  EXPECT_EQ(codeOf([&] { summary.paramOf(OdGePoint3d()); }), 6);
  EXPECT_EQ(summary.approximationParamLength(), 0.0);
  // Below 500 such a curve cannot be written.
  EXPECT_EQ(codeOf([&] { writeBytes(400, false, [&](AUXStreamOut& out) { summary.write(out); }); }),
            6);

  // "NULLBS" in capitals is no curve either, and gives no range.
  const std::string rest =
      afterFirstLine(writeBytes(700, false, [&](AUXStreamOut& out) { source.write(out); }));
  Int_cur& upper = *new Int_cur(&file);
  // The level says full, yet no curve follows, so the level word alone does not prove that there
  // is a curve.
  readBytes("full NULLBS 0 \r\n" + rest, 700, false, [&](AUXStreamIn& in) { upper.read(in); });
  EXPECT_TRUE(upper.range().isUnbounded());
  EXPECT_EQ(upper.approximatingCurve(), nullptr);
  // There is no parameter curve to start from either, which is answered with false and not with an
  // exception.
  EXPECT_TRUE(upper.buildCurveFromPCurve() == false);

  // An unknown surface name throws 6.
  Int_cur& unknown = *new Int_cur(&file);
  EXPECT_EQ(codeOf([&] {
              readBytes("none F 0 F 1 OPEN \r\nno_such_surface ", 700, false,
                        [&](AUXStreamIn& in) { unknown.read(in); });
            }),
            6);

  EXPECT_EQ(codeOf([&] { upper.newApproximation(nullptr); }), 6);
  EXPECT_EQ(codeOf([&] { upper.setApproximation(nullptr, false); }), 6);
}

TEST(IntCurBase, SummaryCurveIsBuiltFromItsParameterCurve) {
  File file;
  const struct {
    const char* name;
    OdGePoint2d from, to;
    const char* summary;
    // At most one of the two flags is true in a case; with both false, building must fail.
    bool approximated; // an iso-parameter curve
    bool followed;     // else a curve that follows the parameter-space curve
    // Points expected at the first and last summary knot. They are left at the default where no
    // curve results.
    OdGePoint3d start, end;
  } cases[] = {
      // Control points 5e-7 apart in u: an iso-line of u, knots moved onto the summary's.
      {"u iso",
       {0.5, 0.0},
       {0.5 + 5e-7, 2.0},
       "summary 4 10 10 12 12",
       true,
       false,
       {0.5, 0.0, 0.0},
       {0.5, 2.0, 0.0}},
      // Running down in v: the control points are reversed.
      {"u iso reversed",
       {0.5, 2.0},
       {0.5, 0.0},
       "summary 4 0 0 2 2",
       true,
       false,
       {0.5, 2.0, 0.0},
       {0.5, 0.0, 0.0}},
      {"v iso",
       {1.0, 3.0},
       {4.0, 3.0},
       "summary 4 0 0 3 3",
       true,
       false,
       {1.0, 3.0, 0.0},
       {4.0, 3.0, 0.0}},
      // Neither: a curve on the plane, over the summary's range.
      {"diagonal", {0.0, 0.0}, {1.0, 1.0}, "summary 4 0 0 1 1", false, true, {0, 0, 0}, {1, 1, 0}},
      // ...which must be the parameter-space curve's own.
      {"diagonal, other range", {0.0, 0.0}, {1.0, 1.0}, "summary 4 0 0 5 5", false, false, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Int_cur& source = *new Int_cur(&file);
    // Surface and parameter curve go into the second slot while the first stays empty, so the
    // builder has to find the pair there.
    source.setSurface2(new PlaneDef(&file), true);
    setLine2d(source.pcurve2, c.from, c.to);
    Int_cur& curve = *new Int_cur(&file);
    // The summary knots are the target of the fit: for "10 10 12 12" the line that ran over [0, 1]
    // ends up over [10, 12].
    readAsSummary(curve, source, c.summary);
    const bool built = curve.buildCurveFromPCurve();
    EXPECT_EQ(built, c.approximated || c.followed);
    const OdGeNurbCurve3d* nurbs = curve.approximatingCurve();
    // Tells the two outcomes apart: an iso-line gives a NURBS curve, whereas a followed curve
    // leaves it null and is given by curveOnSurface, whose result the caller must delete.
    ASSERT_EQ(nurbs != nullptr, c.approximated);
    std::unique_ptr<OdGeCurve3d> followed(curve.curveOnSurface());
    ASSERT_EQ(followed != nullptr, c.followed);
    if (nurbs != nullptr) {
      // Compared exactly: the end knots must be the summary's values, not rounded ones.
      EXPECT_EQ(nurbs->knots().startParam(), curve.summary().firstKnot());
      EXPECT_EQ(nurbs->knots().endParam(), curve.summary().lastKnot());
      EXPECT_TRUE(nurbs->evalPoint(nurbs->knots().startParam()).isEqualTo(c.start, OdGeTol(1e-9)));
      // In the first case the parameter curve ends at u = 0.5 + 5e-7, but 0.5 is expected within
      // 1e-9, so the iso-line has one constant u.
      EXPECT_TRUE(nurbs->evalPoint(nurbs->knots().endParam()).isEqualTo(c.end, OdGeTol(1e-9)));
      // Now full enough to be written below 500, as "nubs".
      const std::string old = writeBytes(400, false, [&](AUXStreamOut& out) { curve.write(out); });
      EXPECT_EQ(old.rfind("nubs", 0), 0u) << old;
    }
    if (followed) {
      // The followed curve keeps the parameter curve's range [0, 1], so 1.0 is its end.
      EXPECT_TRUE(followed->evalPoint(1.0).isEqualTo(c.end, OdGeTol(1e-9)));
    }
  }
}

TEST(IntCurBase, ClosedSurfacesWrapAndExtendTheIsoCurve) {
  File file;
  std::unique_ptr<BS3_Surface> surface(cylinder());
  // v runs from 6 to 7 on a surface closed in v over [0, 2π]: the range is moved down a period
  // and reaches below the curve's start, so the curve is extended before it is trimmed.
  const struct { double from, to; } cases[] = {{6.0, 7.0}, {1.0, 2.5}, {-0.5, 0.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    Int_cur& source = *new Int_cur(&file);
    auto* spline = new SplineDef(&file);
    auto* subtype = new GivenSurface(&file, surface.get());
    spline->setSubtype(subtype);
    // The source borrows the spline, because the curve takes ownership of the same object further
    // down. Two owners would delete it twice.
    source.setSurface1(spline, false);
    setLine2d(source.pcurve1, OdGePoint2d(0.5, c.from), OdGePoint2d(0.5, c.to));
    Int_cur& curve = *new Int_cur(&file);
    // The summary range starts at 0 and has the length of the v span; 6 to 7 gives the knots 0 and
    // 1.
    readAsSummary(curve, source, "summary 2 0 " + std::to_string(c.to - c.from));
    // The surface was read afresh (its subtype kept as unknown): hand the curve the original.
    curve.setSurface1(spline, true);
    // The curve is built at this request, so the surface must have been replaced before it.
    const OdGeNurbCurve3d* nurbs = curve.approximatingCurve();
    ASSERT_NE(nurbs, nullptr);
    const double low = nurbs->knots().startParam();
    const double high = nurbs->knots().endParam();
    EXPECT_NEAR(high - low, c.to - c.from, 1e-9);
    // Start, middle and end are taken as fractions of the curve's range, so the check does not
    // depend on where that range begins.
    for (double t : {0.0, 0.5, 1.0}) {
      const double angle = c.from + t * (c.to - c.from);
      // Brings the angle into [0, 2π): 7 becomes about 0.717, and -0.5, whose floor is -1, becomes
      // about 5.783.
      const double wrapped = angle - 2 * M_PI * std::floor(angle / (2 * M_PI));
      // The expected point comes from the surface and not from cosine and sine, since v matches
      // the true angle just at some values.
      const OdGePoint3d expected = surface->evalPoint(OdGePoint2d(0.5, wrapped));
      EXPECT_TRUE(nurbs->evalPoint(low + t * (high - low)).isEqualTo(expected, OdGeTol(1e-9)))
          << angle;
    }
  }
}

} // namespace
