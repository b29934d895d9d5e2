/*
 * Checks that B-spline curves, surfaces, knot lists and summaries survive being written to a
 * stream and read back. Small helpers build the shapes from literal knots and formula points, and
 * roundTrip writes each one, reads the bytes into a fresh object and compares a second write with
 * the first. Because equal bytes alone would miss a value dropped on both sides, the tests also
 * compare degrees, knots, points and weights. Other cases feed hand-written text records to the
 * readers, and damaged ones must end in a specific exception code.
 */
#include "modeler/acis/geom/BsplineRecords.h"

#include "modeler/acis/geom/tests/AcisGeomRoundTrip.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/testsupport/AcisTestStreams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace ACIS;
using acistest::abExceptionCode;
using acistest::kRoundTripVersions;
using acistest::readBytes;
using acistest::roundTrip;
using acistest::writeBytes;

OdGeKnotVector knotVector(std::vector<double> values) {
  OdGeDoubleArray array;
  for (double value : values)
    array.append(value);
  return OdGeKnotVector(array, 1e-9);
}

// Copies the knots out so that EXPECT_EQ compares them exactly, element by element, without the
// vector's own tolerance.
std::vector<double> knotList(const OdGeKnotVector& knots) {
  return std::vector<double>(knots.getPtr(), knots.getPtr() + knots.length());
}

// A cubic through five points; rational with uneven weights when asked.
BS3_Curve cubic(bool rational) {
  OdGePoint3dArray points;
  for (int i = 0; i < 5; ++i)
    points.append(OdGePoint3d(i, i * i * 0.5, 1.0 - i));
  // Left empty for the plain curve; the empty array is what makes the result non-rational, so that
  // it reports "nubs" and not "nurbs".
  OdGeDoubleArray weights;
  if (rational)
    for (int i = 0; i < 5; ++i)
      weights.append(1.0 + 0.25 * i);
  // Nine knots fit five points at degree 3 (5 + 3 + 1). They run from 0 to 2, which is the
  // parameter length the round-trip test expects.
  return BS3_Curve(OdGeNurbCurve3d(3, knotVector({0, 0, 0, 0, 1.5, 2, 2, 2, 2}), points, weights));
}

// Builds a 4 by 3 net with v running fastest. The knot counts must follow the net: 4 + 2 + 1 = 7
// in u and 3 + 2 + 1 = 6 in v.
BS3_Surface biquadratic(bool rational) {
  OdGePoint3dArray points;
  OdGeDoubleArray weights;
  for (int u = 0; u < 4; ++u)
    for (int v = 0; v < 3; ++v) {
      // The height differs along both directions, so swapped points show up: (0, 0) gets -1.5 * -1
      // = 1.5 and (1, 0) gets -0.5 * -1 = 0.5.
      points.append(OdGePoint3d(u, v, (u - 1.5) * (v - 1.0)));
      if (rational)
        weights.append(1.0 + 0.1 * (u + v));
    }
  BS3_Surface surface;
  surface.set(2, 2, 0, 0, 4, 3, points, weights, knotVector({0, 0, 0, 0.5, 1, 1, 1}),
              knotVector({0, 0, 0, 2, 2, 2}));
  // A setting other than "none", so the round trip can show that it is kept; "low" reads back as
  // value 1.
  surface.singularityV.setName("low");
  return surface;
}

OdGePoint3dArray surfacePoints(const BS3_Surface& surface) {
  OdGePoint3dArray points;
  surface.getControlPoints(points);
  return points;
}

TEST(BsplineRecords, KnotEntriesEndsLoweredAndSplitsAtTheDegree) {
  struct Case {
    std::vector<double> knots;
    int degree;
    std::vector<double> values;
    std::vector<int> multiplicities;
  };
  // In the last case the six ones lose one for being at the end, and the remaining five split into
  // 2 and then 3. The interior four ones of the second case lose nothing and split into 3 and then
  // 1.
  const Case cases[] = {
      // Clamped cubic: the ends stored one lower.
      {{0, 0, 0, 0, 1, 2, 2, 2, 2}, 3, {0, 1, 2}, {3, 1, 3}},
      // An interior multiplicity above the degree: the first entry keeps the degree.
      {{0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2}, 3, {0, 1, 1, 2}, {3, 3, 1, 3}},
      // At the last value the final entry keeps the degree.
      {{0, 0, 0, 0, 1, 1, 1, 1, 1, 1}, 3, {0, 1, 1}, {3, 2, 3}},
  };
  for (const Case& c : cases) {
    OdGeDoubleArray values;
    OdGeIntArray multiplicities;
    acisKnotEntries(knotVector(c.knots), c.degree, values, multiplicities);
    EXPECT_EQ(std::vector<double>(values.begin(), values.end()), c.values);
    EXPECT_EQ(std::vector<int>(multiplicities.begin(), multiplicities.end()), c.multiplicities);

    // Read back, the entries give the knot vector again.
    const std::string text = writeBytes(21700, false, [&](AUXStreamOut& out) {
      acisWriteKnotList(out, knotVector(c.knots), c.degree, true);
      // The control points the knots promise.
      for (int i = 0; i < 12; ++i)
        out.writeDouble(0.0);
    });
    OdGeKnotVector knots;
    readBytes(text, 21700, false, [&](AUXStreamIn& in) {
      OdInt32 count = 0;
      // The writer puts the entry count first, and acisReadKnotEntries takes it as an argument, so
      // it has to be read off the stream before the call.
      in.readLong(count);
      acisReadKnotEntries(in, count, c.degree, knots);
    });
    EXPECT_EQ(knotList(knots), c.knots);
  }
}

TEST(BsplineRecords, KnotEntriesFiveToALine) {
  // Nine distinct values of a degree-1 curve: nine entries, written five and four to a line.
  const std::string text = writeBytes(21700, false, [](AUXStreamOut& out) {
    acisWriteKnotList(out, knotVector({0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 8}), 1, true);
  });
  // The count has a line of its own, then come pairs of value and multiplicity. The doubled 0 and
  // 8 at the ends appear with multiplicity 1, since one is taken off there.
  EXPECT_EQ(text, "9 \r\n0 1 1 1 2 1 3 1 4 1 \r\n5 1 6 1 7 1 8 1 \r\n");
}

TEST(BsplineRecords, CurvesRoundTripInBothFormsAtEveryVersion) {
  for (bool rational : {false, true}) {
    const BS3_Curve original = cubic(rational);
    EXPECT_EQ(std::string(original.formWord().chars()), rational ? "nurbs" : "nubs");
    for (OdInt32 version : kRoundTripVersions)
      for (bool binary : {false, true}) {
        SCOPED_TRACE(::testing::Message() << version << (binary ? " binary" : " text"));
        BS3_Curve copy;
        // A true answer means only that both writes gave the same bytes. The checks below compare
        // the copy with the original itself, and the assertion stops the test before they look at
        // a bad copy.
        ASSERT_TRUE(roundTrip(original, copy, version, binary));
        EXPECT_EQ(copy.degree(), 3);
        EXPECT_EQ(knotList(copy.knots()), knotList(original.knots()));
        ASSERT_EQ(copy.numControlPoints(), 5);
        for (int i = 0; i < 5; ++i) {
          EXPECT_TRUE(copy.curve().controlPointAt(i).isEqualTo(original.curve().controlPointAt(i)));
          EXPECT_DOUBLE_EQ(copy.weightAt(i), original.weightAt(i));
        }
        EXPECT_EQ(copy.closure().value(), 0);
        EXPECT_DOUBLE_EQ(copy.paramLength(), 2.0);
      }
  }

  // A 2d curve keeps the closure it was read with, even when its points do not close.
  BS2_Curve pcurve;
  // Degree 1, closed, three entries of multiplicity 1. Raising the two ends by one gives knots 0 0
  // 0.5 1 1, and 5 - 1 - 1 leaves three points: (0, 0), (1, 0) and (1, 1).
  readBytes("nubs 1 closed 3 0 1 0.5 1 1 1 0 0 1 0 1 1 ", 21700, false,
            [&](AUXStreamIn& in) { pcurve.read(in); });
  EXPECT_EQ(pcurve.closure().value(), 1);
  EXPECT_EQ(pcurve.numControlPoints(), 3);
  double min[2];
  double max[2];
  ASSERT_TRUE(pcurve.controlPointBox(min, max));
  EXPECT_EQ(min[0], 0.0);
  EXPECT_EQ(max[1], 1.0);
  for (OdInt32 version : kRoundTripVersions)
    for (bool binary : {false, true}) {
      BS2_Curve copy;
      EXPECT_TRUE(roundTrip(pcurve, copy, version, binary));
      EXPECT_EQ(copy.closure().value(), 1);
    }

  // "nullbs", in any case, carries nothing.
  BS3_Curve null;
  EXPECT_EQ(writeBytes(400, false, [&](AUXStreamOut& out) { null.write(out); }), "nullbs ");
  BS3_Curve readNull;
  // The number after the word must not be taken for a degree: the curve stays null and has no
  // control points.
  readBytes("NULLBS 7", 400, false, [&](AUXStreamIn& in) { readNull.read(in); });
  EXPECT_TRUE(readNull.isNull());
  EXPECT_EQ(readNull.numControlPoints(), 0);
}

TEST(BsplineRecords, SurfacesRoundTripInBothFormsAtEveryVersion) {
  for (bool rational : {false, true}) {
    const BS3_Surface original = biquadratic(rational);
    for (OdInt32 version : kRoundTripVersions)
      for (bool binary : {false, true}) {
        SCOPED_TRACE(::testing::Message() << version << (binary ? " binary" : " text"));
        BS3_Surface copy;
        ASSERT_TRUE(roundTrip(original, copy, version, binary));
        EXPECT_EQ(copy.degreeInU(), 2);
        EXPECT_EQ(copy.numControlPointsInU(), 4);
        EXPECT_EQ(copy.numControlPointsInV(), 3);
        EXPECT_EQ(copy.isRationalInU(), rational);
        EXPECT_EQ(copy.singularityV.value(), 1);
        // The index counts repeated knots: in 0 0 0 0.5 1 1 1 the fourth one is 0.5. An index past
        // the end answers 0.0, as the next line checks.
        EXPECT_EQ(copy.uKnotAt(3), 0.5);
        EXPECT_EQ(copy.uKnotAt(99), 0.0);
        const OdGePoint3dArray a = surfacePoints(original);
        const OdGePoint3dArray b = surfacePoints(copy);
        // Must hold before the loop, which indexes both arrays by the length of the first.
        ASSERT_EQ(a.length(), b.length());
        for (OdUInt32 i = 0; i < a.length(); ++i)
          EXPECT_TRUE(a[i].isEqualTo(b[i]));
      }
  }

  // Points are stored v outer, u inner: the second point of the record is (u 1, v 0).
  const std::string text =
      writeBytes(21700, false, [](AUXStreamOut& out) { biquadratic(false).write(out); });
  // The net was filled with v fastest, so the writer has to reorder it. Without that, the second
  // point would begin with "0 1".
  EXPECT_NE(text.find("\n0 0 1.5 \r\n1 0 0.5 \r\n"), std::string::npos) << text;

  // Forms and singularities are read as words from 200 and kept.
  BS3_Surface words;
  // After the form words come two entries for each direction and then four points of x, y, z and
  // weight. "BOTH" in capitals checks that the case of a word does not matter.
  readBytes("nurbs 1 1 BOTH periodic open both none 2 2 0 1 1 1 0 1 1 1 "
            "0 0 0 1 1 0 0 1 0 1 0 1 1 1 0 1 ",
            21700, false, [&](AUXStreamIn& in) { words.read(in); });
  EXPECT_EQ(words.formU.value(), 2);
  EXPECT_EQ(words.formV.value(), 0);
  EXPECT_EQ(words.singularityU.value(), 3);
  EXPECT_TRUE(words.isRationalInU());
  EXPECT_EQ(words.uKnotRange().upperBound(), 1.0);
  words.setUKnotRange(10.0, 20.0);
  EXPECT_EQ(words.uKnotRange().lowerBound(), 10.0);
  EXPECT_EQ(words.uKnotRange().upperBound(), 20.0);
  words.setVKnotRange(5.0, 5.0); // not a range: nothing changes
  EXPECT_EQ(words.vKnotRange().upperBound(), 1.0);
}

// A flat net moves along its normal; a folded one answers false instead of throwing.
TEST(BsplineRecords, SurfacesOffsetTheirControlNet) {
  // Takes the corners in the order (0,0), (0,1), (1,0), (1,1) of (u, v), the same v-fastest order
  // as the larger net above.
  const auto bilinear = [](std::vector<OdGePoint3d> corners) {
    OdGePoint3dArray points;
    for (const OdGePoint3d& corner : corners)
      points.append(corner);
    BS3_Surface surface;
    surface.set(1, 1, 0, 0, 2, 2, points, OdGeDoubleArray(), knotVector({0, 0, 1, 1}),
                knotVector({0, 0, 1, 1}));
    return surface;
  };
  // The u direction is +x and the v direction +y, so the normal is +z and an offset of 2 lifts the
  // plane from z = 1 to z = 3.
  BS3_Surface flat = bilinear({{0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 1}});
  ASSERT_TRUE(flat.offset(2.0));
  for (const OdGePoint3d& point : surfacePoints(flat))
    EXPECT_NEAR(point.z, 3.0, 1e-12);
  // At the first corner both edges run along y, to (0, 2, 0) and to (0, 1, 0). Their cross product
  // is zero, so no normal exists there.
  BS3_Surface folded = bilinear({{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {1, 1, 0}});
  EXPECT_FALSE(folded.offset(2.0));
  // A refused offset must leave the net as it was; the third point is checked for that.
  EXPECT_EQ(surfacePoints(folded)[2], OdGePoint3d(0, 2, 0));
}

TEST(BsplineRecords, SummariesRoundTrip) {
  Summary_BS3_Curve curve;
  curve.setCount(7);
  const double knots[] = {0, 0, 0, 1, 2, 2, 2};
  for (int i = 0; i < 7; ++i)
    curve.setKnotAt(i, knots[i]);
  EXPECT_EQ(curve.lastKnot(), 2.0);
  EXPECT_EQ(curve.knotAt(7), 0.0);
  // A negative count is ignored, so the seven knots set above stay in place for the round trips
  // below.
  curve.setCount(-1);
  EXPECT_EQ(curve.count(), 7);

  Summary_BS3_Surface surface;
  OdGeDoubleArray v;
  v.append(0.0);
  v.append(1.0);
  v.append(4.0);
  // The u list stays empty on purpose: range(true) must take its bounds from v, and the record has
  // to carry an empty list as well.
  surface.set(OdGeDoubleArray(), v);
  EXPECT_EQ(surface.range(true).lowerBound(), 0.0);
  EXPECT_EQ(surface.range(true).upperBound(), 4.0);
  EXPECT_FALSE(Summary_BS3_Surface().range(false).isBounded());

  for (OdInt32 version : kRoundTripVersions)
    for (bool binary : {false, true}) {
      Summary_BS3_Curve curveCopy;
      EXPECT_TRUE(roundTrip(curve, curveCopy, version, binary));
      EXPECT_EQ(curveCopy.count(), 7);
      EXPECT_EQ(curveCopy.knotAt(3), 1.0);
      Summary_BS3_Surface surfaceCopy;
      EXPECT_TRUE(roundTrip(surface, surfaceCopy, version, binary));
      EXPECT_EQ(surfaceCopy.vKnots.length(), 3u);
    }
}

TEST(BsplineRecords, BadRecordsThrow) {
  const auto readCurve = [](const std::string& text, OdInt32 version = 21700) {
    return abExceptionCode([&] {
      BS3_Curve curve;
      readBytes(text, version, false, [&](AUXStreamIn& in) { curve.read(in); });
    });
  };
  const auto readSurface = [](const std::string& text) {
    return abExceptionCode([&] {
      BS3_Surface surface;
      readBytes(text, 21700, false, [&](AUXStreamIn& in) { surface.read(in); });
    });
  };
  // Counts from the file: a negative entry count, a multiplicity no stream can back, a negative
  // degree, and knots that leave no control point.
  EXPECT_EQ(readCurve("nubs 3 open -1 0 3 1 3 "), 2);
  EXPECT_EQ(readCurve("nubs 3 open 2 0 2147483647 1 3 0 0 0 "), 2);
  EXPECT_EQ(readCurve("nubs -3 open 2 0 3 1 3 "), 2);
  // Each multiplicity of 1 is raised to 2 at the ends, giving four knots; degree 3 uses up all
  // four, and 4 - 3 - 1 = 0 points remain.
  EXPECT_EQ(readCurve("nubs 3 open 2 0 1 1 1 0 0 0 "), 2);
  EXPECT_EQ(readSurface("nubs 1 1 open open none none 2 2 0 2147483647 1 0 0 0 1 0 0 0 0 "), 2);
  // The "x" stands where a word such as "both" belongs. An unknown word there gives code 6, while
  // an unknown leading word, as in the next line, gives 2.
  EXPECT_EQ(readSurface("nurbs 1 1 x open open none none 1 1 0 1 1 1 "), 6);
  EXPECT_EQ(readCurve("spline 3 "), 2);

  // Versions that cannot carry the records.
  EXPECT_EQ(abExceptionCode(
                [] { writeBytes(102, false, [](AUXStreamOut& out) { cubic(false).write(out); }); }),
            6);
  // A surface is refused at 102 with its own code, 3, where the curve above gives 6.
  EXPECT_EQ(abExceptionCode([] {
              writeBytes(102, false, [](AUXStreamOut& out) { biquadratic(false).write(out); });
            }),
            3);
}

} // namespace
