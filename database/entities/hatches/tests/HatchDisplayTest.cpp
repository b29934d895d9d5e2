// The drawing of hatches: fills as shells, dashes as two-point polylines with their selection
// markers, evaluation again only at a finer pixel size, the density warning, FILLMODE, the
// extents polygons, the fill modes of the drawing context, gradients and the clip boundary.

#include "database/entities/hatches/tests/HatchDrawRecorder.h"
#include "database/entities/hatches/tests/HatchTestSupport.h"

#include "database/core/values/OdCmColor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

using namespace hatch_test;

namespace {

using Loop = OdDbHatchImpl::Loop;

// Lists the corners counterclockwise from the lower left, without repeating the first one at the
// end.
Loop square(double x, double y, double size, OdInt32 type = 0) {
  return lineLoop({{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}}, type);
}

// A solid fill, or horizontal lines one unit apart through y = 0.5, 1.5, ...
OdDbHatchPtr makeHatch(std::vector<Loop> loops, bool solid) {
  const OdDbHatchPtr hatch = OdDbHatch::createObject();
  // A pattern of its own lines, which no pattern file holds.
  if (solid)
    hatch->setPattern(1, OdString(u"SOLID"));
  else
    implOf(hatch)->m_patternName = OdString(u"TEST");
  implOf(hatch)->m_patternType = 1;
  OdDbHatchImpl* impl = implOf(hatch);
  // The loops are moved out of the argument, so callers build a new vector for each hatch.
  for (Loop& loop : loops)
    impl->m_loops.push_back(std::move(loop));
  if (!solid) {
    OdHatchPatternLine line;
    // Starting at 0.5 keeps the lines off the edges of squares with whole-number corners. A square
    // of side 3 at the origin is crossed at y = 0.5, 1.5 and 2.5, so it gives three dashes, and
    // one of side 11 gives eleven.
    line.basePoint.set(0.0, 0.5);
    line.patternOffset.set(0.0, 1.0);
    // The list is emptied first so that this one line is the whole pattern.
    impl->m_patternLines.clear();
    impl->m_patternLines.append(line);
  }
  return hatch;
}

// Adds up the areas of the triangles of a shell. Each triangle counts as positive whichever way it
// turns, so overlapping triangles or a filled hole make the sum too large instead of cancelling
// out.
double shellArea(const HatchDrawRecorder::Shell& shell) {
  double area = 0.0;
  // A triangle takes four entries, the count 3 and three vertex indexes, so 8 entries are read at
  // f = 0 and f = 4.
  for (std::size_t f = 0; f + 3 < shell.faceList.size(); f += 4) {
    EXPECT_EQ(shell.faceList[f], 3);
    const OdGePoint3d& a = shell.vertices[std::size_t(shell.faceList[f + 1])];
    const OdGePoint3d& b = shell.vertices[std::size_t(shell.faceList[f + 2])];
    const OdGePoint3d& c = shell.vertices[std::size_t(shell.faceList[f + 3])];
    area += 0.5 * std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
  }
  return area;
}

class HatchDisplay : public ::testing::Test {
protected:
  HatchScope m_scope;
};

} // namespace

TEST_F(HatchDisplay, SolidFillsDrawOneShellInTheFillFlags) {
  std::vector<Loop> loops;
  loops.push_back(square(0, 0, 10));
  loops.push_back(square(4, 4, 2));
  const OdDbHatchPtr hatch = makeHatch(std::move(loops), true);
  HatchDrawRecorder recorder;
  recorder.m_deviation = 0.01;
  recorder.m_startFlags = 0x4;
  EXPECT_TRUE(recorder.draw(hatch.get()));
  ASSERT_EQ(recorder.m_shells.size(), 1u);
  const HatchDrawRecorder::Shell& shell = recorder.m_shells[0];
  // The start flag 0x4 is replaced, not added to: a combination would read 0x14.
  EXPECT_EQ(shell.drawFlags, 0x10u);
  EXPECT_EQ(shell.fillType, kOdGiFillAlways);
  // The outer square covers 100 and the inner one, a hole, takes away 4.
  EXPECT_NEAR(shellArea(shell), 96.0, 1e-9);
  EXPECT_TRUE(recorder.m_dashes.empty());
  EXPECT_TRUE(recorder.m_polygons.empty());
  // The draw flags are given back.
  EXPECT_EQ(recorder.traits().m_drawFlags, 0x4u);
}

TEST_F(HatchDisplay, DashesAreTwoPointPolylinesWithTheirMarkersInTheHatchPlane) {
  std::vector<Loop> loops;
  loops.push_back(square(0, 0, 3));
  const OdDbHatchPtr hatch = makeHatch(std::move(loops), false);
  hatch->setNormal(OdGeVector3d(0, 0, -1));
  implOf(hatch)->m_elevation = 2.0;
  HatchDrawRecorder recorder;
  recorder.m_deviation = 0.01;
  EXPECT_TRUE(recorder.draw(hatch.get()));
  ASSERT_EQ(recorder.m_dashes.size(), 3u);
  EXPECT_TRUE(recorder.m_shells.empty());
  for (std::size_t i = 0; i < 3; ++i) {
    const HatchDrawRecorder::Dash& dash = recorder.m_dashes[i];
    // Markers count from 1 in the order the dashes are drawn, so the first dash has marker 1, not
    // 0.
    EXPECT_EQ(dash.marker, OdGsMarker(i + 1));
    EXPECT_EQ(dash.drawFlags, 0x2u);
    // The plane of normal −z at elevation 2 lies at z = −2.
    EXPECT_NEAR(dash.start.z, -2.0, 1e-12);
    EXPECT_NEAR(dash.end.z, -2.0, 1e-12);
    EXPECT_NEAR(dash.start.distanceTo(dash.end), 3.0, 1e-9);
  }
  EXPECT_EQ(hatch->evaluatedSegmentCount(), 3u);
}

TEST_F(HatchDisplay, EvaluatesAgainOnlyAtAFinerPixelSize) {
  std::vector<Loop> loops;
  loops.push_back(square(0, 0, 3));
  const OdDbHatchPtr hatch = makeHatch(std::move(loops), true);
  OdDbHatchImpl* impl = implOf(hatch);
  HatchDrawRecorder recorder;
  // The steps run in this order on one hatch. A coarser size (1.0) and an equal one (0.5) reuse
  // the fill made at 0.5, 0.25 makes a new one, and 0.0 does not count as finer, so the cached
  // size stays 0.25.
  const struct {
    double deviation;
    double cached;
    bool evaluated;
  } steps[] = {
      {0.5, 0.5, true},   {1.0, 0.5, false},  {0.5, 0.5, false},
      {0.25, 0.25, true}, {0.0, 0.25, false},
  };
  // The caches seen stay alive here, so that a new one never takes a freed one's address.
  std::vector<SharedOwningPtr<OdDbHatchImpl::FillShell>> seen;
  for (const auto& step : steps) {
    recorder.m_deviation = step.deviation;
    recorder.draw(hatch.get());
    EXPECT_EQ(impl->m_cachedPixelSize, step.cached) << step.deviation;
    // A changed pointer is the sign of a new evaluation. The first step has nothing to compare
    // with and counts as evaluated.
    const bool evaluated = seen.empty() || impl->m_cachedGeometry.get() != seen.back().get();
    EXPECT_EQ(evaluated, step.evaluated) << step.deviation;
    EXPECT_EQ(recorder.m_shells.size(), 1u);
    seen.push_back(impl->m_cachedGeometry);
  }
  // A cache evaluated at pixel size 0 evaluates again at the next non-zero size.
  impl->m_cachedPixelSize = 0.0;
  // 2.0 is coarser than every size used before, so only the cached size of 0 can bring about this
  // evaluation.
  recorder.m_deviation = 2.0;
  recorder.draw(hatch.get());
  EXPECT_EQ(impl->m_cachedPixelSize, 2.0);
  EXPECT_NE(impl->m_cachedGeometry.get(), seen.back().get());
}

TEST_F(HatchDisplay, ATooDenseHatchDrawsNoDashesAndWarnsOnce) {
  OdTestEntityDatabase db;
  db.host.setMAXHATCHDENSITY(10);
  std::vector<Loop> loops;
  // Side 11 crosses the pattern lines at y = 0.5 to 10.5, which makes 11 dashes, one more than the
  // limit of 10.
  loops.push_back(square(0, 0, 11));
  const OdDbHatchPtr hatch = makeHatch(std::move(loops), false);
  HatchDrawRecorder recorder(db.database.get());
  recorder.m_deviation = 0.01;
  EXPECT_TRUE(recorder.draw(hatch.get()));
  EXPECT_TRUE(recorder.m_dashes.empty());
  // Counts anew at each call, as it refers to the host's list and keeps no number of its own.
  const auto warnings291 = [&] {
    return std::count(db.host.m_formattedCodes.begin(), db.host.m_formattedCodes.end(),
                      OdUInt32(eHatchIsTooDenseIgnoring));
  };
  EXPECT_EQ(warnings291(), 1);
  EXPECT_EQ(db.host.m_warnings.size(), 1u);
  // The pixel size is unchanged, so the hatch is not evaluated again and the warning is not
  // repeated.
  recorder.draw(hatch.get());
  EXPECT_EQ(warnings291(), 1);
  // Within the limit the dashes come, and no warning.
  db.host.setMAXHATCHDENSITY(11);
  // Raising the limit alone would not bring the dashes back, because the result at 0.01 is cached.
  // The finer size forces the evaluation that sees the new limit.
  recorder.m_deviation = 0.005;
  recorder.draw(hatch.get());
  EXPECT_EQ(recorder.m_dashes.size(), 11u);
  EXPECT_EQ(warnings291(), 1);
  // Without a database the limit is 100000 and nothing is told.
  HatchDrawRecorder alone;
  // Finer once more than 0.005, so that the dashes are evaluated under the limit without a
  // database and do not come from the cache.
  alone.m_deviation = 0.001;
  alone.draw(hatch.get());
  EXPECT_EQ(alone.m_dashes.size(), 11u);
}

TEST_F(HatchDisplay, FillModeZeroDrawsNothingAndExtentsAreTheLoopPolygons) {
  OdTestEntityDatabase db;
  for (const bool solid : {true, false}) {
    std::vector<Loop> copy;
    copy.push_back(square(0, 0, 10));
    // The outer loop is made of lines and the inner one is a polyline, so both kinds have to give
    // a polygon for the extents.
    copy.push_back(polylineLoop({{4, 4}, {6, 4}, {6, 6}, {4, 6}}));
    const OdDbHatchPtr hatch = makeHatch(std::move(copy), solid);
    HatchDrawRecorder recorder(db.database.get());
    recorder.m_deviation = 0.01;
    // Drawing nothing still answers true. This drawing also comes before the check of m_cacheValid
    // below, so it must not evaluate the hatch either.
    db.database->setFILLMODE(0);
    EXPECT_TRUE(recorder.draw(hatch.get()));
    EXPECT_TRUE(recorder.m_shells.empty() && recorder.m_dashes.empty() &&
                recorder.m_polygons.empty());
    db.database->setFILLMODE(1);
    recorder.m_regenType = kOdGiRegenForExtents;
    EXPECT_TRUE(recorder.draw(hatch.get()));
    EXPECT_TRUE(recorder.m_shells.empty() && recorder.m_dashes.empty());
    ASSERT_EQ(recorder.m_polygons.size(), 2u);
    for (const auto& polygon : recorder.m_polygons)
      for (const OdGePoint3d& point : polygon.points)
        EXPECT_TRUE(point.x >= 0 && point.x <= 10 && point.y >= 0 && point.y <= 10);
    // Extents drawing evaluates nothing.
    EXPECT_FALSE(implOf(hatch)->m_cacheValid);
    recorder.m_regenType = kOdGiRegenStandardDisplay;
    EXPECT_TRUE(recorder.draw(hatch.get()));
    // Either a shell or dashes must come, depending on whether the hatch is solid.
    EXPECT_FALSE(recorder.m_shells.empty() && recorder.m_dashes.empty());
  }
}

TEST_F(HatchDisplay, TheContextFillModesDrawTheLoopsAsPolygons) {
  // Each call makes a new hatch, so no fill cached under one mode is carried over to the next.
  const auto single = [] {
    std::vector<Loop> loops;
    loops.push_back(square(0, 0, 10));
    return makeHatch(std::move(loops), true);
  };
  const auto nested = [](OdInt32 innerType) {
    std::vector<Loop> loops;
    loops.push_back(square(0, 0, 10));
    loops.push_back(square(4, 4, 2, innerType));
    return makeHatch(std::move(loops), true);
  };
  HatchDrawRecorder recorder;
  recorder.m_deviation = 0.01;
  // One loop: mode 1 a polygon alone, mode 2 the polygon and the shell.
  recorder.context().setHatchDrawMode(1);
  recorder.draw(single().get());
  EXPECT_EQ(recorder.m_polygons.size(), 1u);
  EXPECT_TRUE(recorder.m_shells.empty());
  recorder.context().setHatchDrawMode(2);
  recorder.draw(single().get());
  EXPECT_EQ(recorder.m_polygons.size(), 1u);
  EXPECT_EQ(recorder.m_shells.size(), 1u);

  // Two nested loops in mode 1: one shell with a hole (a face of the hole's points, negative),
  // no triangles.
  recorder.context().setHatchDrawMode(1);
  recorder.draw(nested(0).get());
  ASSERT_EQ(recorder.m_shells.size(), 1u);
  // This reference points into the recorder's list, so it is good only until the next draw, which
  // clears that list.
  const std::vector<OdInt32>& faces = recorder.m_shells[0].faceList;
  ASSERT_FALSE(faces.empty());
  // A first count of 3 would mean a triangulated shell. Here the outer loop is one face with all
  // its points, and the negative count that follows marks a hole in it.
  EXPECT_NE(faces[0], 3);
  EXPECT_TRUE(std::any_of(faces.begin(), faces.end(), [](OdInt32 value) { return value < 0; }));
  // A text-box loop falls back to the triangulated shell.
  recorder.draw(nested(OdDbHatchImpl::kTextboxLoop).get());
  ASSERT_EQ(recorder.m_shells.size(), 1u);
  EXPECT_EQ(recorder.m_shells[0].faceList[0], 3);
  // The text-box loop still cuts its 4 square units out of the 100.
  EXPECT_NEAR(shellArea(recorder.m_shells[0]), 96.0, 1e-9);
  // Mode 0: the triangulated shell.
  recorder.context().setHatchDrawMode(0);
  recorder.draw(nested(0).get());
  ASSERT_EQ(recorder.m_shells.size(), 1u);
  EXPECT_NEAR(shellArea(recorder.m_shells[0]), 96.0, 1e-9);
  EXPECT_TRUE(recorder.m_polygons.empty());
}

TEST_F(HatchDisplay, ARequiredFillWithoutFacesDrawsNothingAtAll) {
  std::vector<Loop> loops;
  loops.push_back(square(0, 0, 3));
  const OdDbHatchPtr hatch = makeHatch(std::move(loops), false);
  OdCmColor blue;
  blue.setRGB(0, 0, 255);
  // The background colour is read from extended data: the application name under code 1001,
  // followed by the colour as a 32-bit integer under code 1071.
  const OdResBufPtr background =
      OdResBuf::newRbFromOdString(1001, OdString(u"HATCHBACKGROUNDCOLOR"));
  background->setNext(OdResBuf::newRbInt32(1071, OdInt32(blue.color())).get());
  hatch->setXData(background.get());
  HatchDrawRecorder recorder;
  recorder.m_deviation = 0.01;
  recorder.draw(hatch.get());
  // The background under the dashes, in its colour.
  ASSERT_EQ(recorder.m_shells.size(), 1u);
  EXPECT_EQ(recorder.m_shells[0].color, blue.entityColor().color());
  EXPECT_NEAR(shellArea(recorder.m_shells[0]), 9.0, 1e-9);
  EXPECT_EQ(recorder.m_dashes.size(), 3u);
  // A background whose shell has no faces: no dashes either.
  implOf(hatch)->m_cachedGeometry->faceList.clear();
  // The pixel size is the same as before, so the emptied shell is taken from the cache and not
  // evaluated again.
  recorder.draw(hatch.get());
  EXPECT_TRUE(recorder.m_shells.empty());
  EXPECT_TRUE(recorder.m_dashes.empty());
}

TEST_F(HatchDisplay, GradientsFillInTheirFirstColourOrTheEntityColour) {
  std::vector<Loop> loops;
  loops.push_back(square(0, 0, 4));
  const OdDbHatchPtr hatch = makeHatch(std::move(loops), true);
  hatch->setHatchObjectType(1);
  OdDbHatchImpl* impl = implOf(hatch);
  OdCmColor colors[2];
  colors[0].setRGB(0, 255, 0);
  colors[1].setRGB(255, 255, 0);
  impl->m_gradientColors.clear();
  impl->m_gradientColors.append(colors[0]);
  impl->m_gradientColors.append(colors[1]);
  HatchDrawRecorder recorder;
  recorder.m_deviation = 0.01;
  OdCmPackedColor red;
  red.setRGB(255, 0, 0);
  // The entity colour is set to red so that a shell in green can only have got it from the
  // gradient.
  recorder.traits().setTrueColor(red);
  recorder.draw(hatch.get());
  ASSERT_EQ(recorder.m_shells.size(), 1u);
  // A plain solid fill is drawn with 0x10; a gradient adds 0x8 to it.
  EXPECT_EQ(recorder.m_shells[0].drawFlags, 0x18u);
  EXPECT_EQ(recorder.m_shells[0].color, colors[0].entityColor().color());
  // A gradient read without colours is drawn in the colour the traits hold, not dropped.
  impl->m_gradientColors.clear();
  // Set again so that the expected colour does not depend on what the first drawing left in the
  // traits.
  recorder.traits().setTrueColor(red);
  EXPECT_TRUE(recorder.draw(hatch.get()));
  ASSERT_EQ(recorder.m_shells.size(), 1u);
  EXPECT_EQ(recorder.m_shells[0].color, red.color());
}

TEST_F(HatchDisplay, ExplodingAGradientDrawsAPlainFillAndKeepsItsCache) {
  std::vector<Loop> loops;
  loops.push_back(square(0, 0, 4));
  const OdDbHatchPtr hatch = makeHatch(std::move(loops), true);
  hatch->setHatchObjectType(1);
  OdDbHatchImpl* impl = implOf(hatch);
  HatchDrawRecorder recorder;
  recorder.m_deviation = 0.01;
  recorder.draw(hatch.get());
  const OdDbHatchImpl::FillShell* evaluated = impl->m_cachedGeometry.get();
  // Without this, the pointer comparisons below would also hold for a hatch that had never been
  // evaluated.
  ASSERT_NE(evaluated, nullptr);
  recorder.m_regenType = kOdGiRegenForExplode;
  recorder.draw(hatch.get());
  ASSERT_EQ(recorder.m_shells.size(), 1u);
  // The gradient's 0x8 is missing while exploding, although the hatch is still of type 1 before
  // and after.
  EXPECT_EQ(recorder.m_shells[0].drawFlags, 0x10u);
  EXPECT_NEAR(shellArea(recorder.m_shells[0]), 16.0, 1e-9);
  // The gradient and its cache are back; the next drawing evaluates nothing.
  EXPECT_EQ(impl->m_hatchObjectType, 1);
  EXPECT_EQ(impl->m_cachedGeometry.get(), evaluated);
  EXPECT_TRUE(impl->m_cacheValid);
  recorder.m_regenType = kOdGiRegenStandardDisplay;
  recorder.draw(hatch.get());
  EXPECT_EQ(impl->m_cachedGeometry.get(), evaluated);
  // The gradient flag is back, so the plain fill used for exploding did not replace the cached
  // one.
  EXPECT_EQ(recorder.m_shells[0].drawFlags, 0x18u);
}

TEST_F(HatchDisplay, TheClipBoundaryIsTheBoxOfTheLoops) {
  std::vector<Loop> loops;
  // The corner (2, 3) and side 5 put the opposite corner at (7, 8), the two points expected of the
  // boundary.
  loops.push_back(square(2, 3, 5));
  const OdDbHatchPtr hatch = makeHatch(std::move(loops), true);
  HatchDrawRecorder recorder;
  recorder.m_deviation = 0.01;
  recorder.m_startFlags = 0x20000;
  recorder.draw(hatch.get());
  ASSERT_EQ(recorder.m_clipBoundaries.size(), 1u);
  const OdGiClipBoundary& boundary = recorder.m_clipBoundaries[0];
  ASSERT_EQ(boundary.m_Points.length(), 2u);
  EXPECT_EQ(boundary.m_Points[0], OdGePoint2d(2, 3));
  EXPECT_EQ(boundary.m_Points[1], OdGePoint2d(7, 8));
  // 0x20000 was there from the start; 0x40000 is added before the push and, as the end of the test
  // checks, does not outlast the drawing.
  EXPECT_EQ(recorder.m_flagsAtPush[0], 0x20000u | 0x40000u);
  EXPECT_EQ(recorder.m_popsOfClipBoundaries, 1);
  EXPECT_EQ(recorder.m_shells.size(), 1u);
  // A boundary that hides everything, or a device that refuses it: nothing drawn.
  recorder.m_flagsAfterPush = 0x80000;
  recorder.draw(hatch.get());
  EXPECT_TRUE(recorder.m_shells.empty());
  recorder.m_flagsAfterPush = 0;
  recorder.m_throwOnPush = true;
  // The error thrown by the push has to be caught inside the drawing, or it would end this test.
  recorder.draw(hatch.get());
  EXPECT_TRUE(recorder.m_shells.empty());
  // draw sets the count back to 0, so this one pop belongs to the drawing whose push threw.
  EXPECT_EQ(recorder.m_popsOfClipBoundaries, 1);
  EXPECT_EQ(recorder.traits().m_drawFlags & 0x40000u, 0u);
}
