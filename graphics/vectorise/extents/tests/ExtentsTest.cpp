// The extents calculators: the full one (a vectoriser ending in the accumulator) and the fast
// one (a world draw that bounds each primitive itself) measure what drawables draw.

#include "graphics/vectorise/extents/OdGiExtCalc.h"
#include "graphics/vectorise/extents/OdGiFastExtCalc.h"
#include "graphics/vectorise/testsupport/OdTestGiFakes.h"
#include "graphics/vectorise/testsupport/OdTestPolyline.h"

#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

using DrawFunction = std::function<void(OdGiWorldDraw*)>;

// Each callable is captured by value, so the drawable stays usable after the caller's arguments
// have gone. The traits callable runs only when the drawable traits can be cast to sub-entity
// traits, and either callable may be left empty.
OdTestDrawablePtr drawableOf(const DrawFunction& draw, OdUInt32 flags = 0,
                             std::function<void(OdGiSubEntityTraits&)> traits = {}) {
  const OdTestDrawablePtr drawable = odTestNewDrawable();
  drawable->m_setAttributes = [flags, traits](OdGiDrawableTraits* drawableTraits) {
    if (traits)
      if (const OdGiSubEntityTraitsPtr subTraits = OdGiSubEntityTraits::cast(drawableTraits))
        traits(*subTraits);
    return flags;
  };
  drawable->m_worldDraw = [draw](OdGiWorldDraw* worldDraw) {
    if (draw)
      draw(worldDraw);
    return true;
  };
  return drawable;
}

// Runs the same drawing through either calculator, so most tests loop over kFull and kFast and
// expect one answer from both.
class GiExtents : public ::testing::Test {
protected:
  enum Calculator { kFull, kFast };

  // Builds a fresh calculator for each call, so no box carries over from one measurement to the
  // next. All drawables of one call go through the same calculator, so the result is the union of
  // what they cover.
  OdGeExtents3d measure(Calculator which, const std::vector<OdGiDrawablePtr>& drawables) {
    OdGeExtents3d extents;
    if (which == kFull) {
      OdStaticRxObject<OdGiExtCalc> calculator;
      calculator.setContext(&m_context);
      for (const OdGiDrawablePtr& drawable : drawables)
        calculator.draw(drawable.get());
      calculator.getExtents(extents);
    } else {
      OdStaticRxObject<OdGiFastExtCalc> calculator;
      calculator.setContext(&m_context);
      for (const OdGiDrawablePtr& drawable : drawables)
        calculator.draw(drawable.get());
      calculator.getExtents(extents);
    }
    return extents;
  }
  // Wraps one callable in a visible drawable (flags 0) and passes it to the overload above.
  OdGeExtents3d measure(Calculator which, const DrawFunction& draw,
                        std::function<void(OdGiSubEntityTraits&)> traits = {}) {
    return measure(which, {drawableOf(draw, 0, traits)});
  }

  // An ASSERT leaves only the function it stands in, so an empty box skips the corner checks here
  // while the calling test carries on. That also requires this helper to return void.
  static void expectBox(const OdGeExtents3d& extents, const OdGePoint3d& minPoint,
                        const OdGePoint3d& maxPoint, double tolerance = 1e-9) {
    ASSERT_TRUE(extents.isValidExtents());
    EXPECT_TRUE(extents.minPoint().isEqualTo(minPoint, OdGeTol(tolerance)))
        << extents.minPoint().x << ", " << extents.minPoint().y << ", " << extents.minPoint().z;
    EXPECT_TRUE(extents.maxPoint().isEqualTo(maxPoint, OdGeTol(tolerance)))
        << extents.maxPoint().x << ", " << extents.maxPoint().y << ", " << extents.maxPoint().z;
  }

  // Members are built in this order and destroyed in reverse, so the runtime is up before the
  // module and the context, and outlasts both.
  OdTestStartedRuntime m_runtime;
  OdTestGiModuleScope m_module;
  OdStaticRxObject<OdTestGiContext> m_context;
};

TEST_F(GiExtents, NothingDrawnLeavesTheBoxEmpty) {
  for (const Calculator which : {kFull, kFast}) {
    SCOPED_TRACE(which);
    // Rays and xlines have no end to measure, so neither may add its base point to the box.
    const OdGeExtents3d extents = measure(which, [](OdGiWorldDraw* draw) {
      draw->geometry().ray(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
      draw->geometry().xline(OdGePoint3d(0, 0, 0), OdGePoint3d(0, 1, 0));
    });
    EXPECT_FALSE(extents.isValidExtents());
    // An empty box is inverted: its minimum is 1e20 and its maximum -1e20, so the first real point
    // replaces both.
    EXPECT_EQ(extents.minPoint(), OdGePoint3d(1e20, 1e20, 1e20));
    EXPECT_EQ(extents.maxPoint(), OdGePoint3d(-1e20, -1e20, -1e20));
  }
}

TEST_F(GiExtents, PrimitivesGrowTheBoxByWhatTheyCover) {
  // About 0.7071, the sine and cosine of 45 degrees, used by the tilted circle and the 45 degree
  // arcs.
  const double half = std::sqrt(0.5);
  OdStaticRxObject<OdTestPolyline> segments;
  // The vertices are (0,0), (1,0), (5,3) and (6,0). Segment 1 therefore rises from (1,0) to (5,3)
  // and segment 2 falls from (5,3) to (6,0), which gives the pline rows different boxes.
  for (const double x : {0.0, 1.0, 5.0, 6.0})
    segments.addVertex(x, x == 5.0 ? 3.0 : 0.0);
  // One drawing with the box expected from both calculators. Rows that leave out the thickness get
  // 0, which adds no extrusion.
  struct Row {
    const char* name;
    std::function<void(OdGiWorldGeometry&)> draw;
    OdGePoint3d minPoint;
    OdGePoint3d maxPoint;
    double thickness = 0.0;
  };
  const Row rows[] = {
      {"polyline",
       [](OdGiWorldGeometry& g) {
         const OdGePoint3d points[] = {{1, 2, 3}, {-1, 5, 0}, {4, 0, -2}};
         g.polyline(3, points);
       },
       {-1, 0, -2},
       {4, 5, 3}},
      {"polygon",
       [](OdGiWorldGeometry& g) {
         const OdGePoint3d points[] = {{0, 0, 0}, {2, 0, 0}, {2, 3, 0}};
         g.polygon(3, points);
       },
       {0, 0, 0},
       {2, 3, 0}},
      {"circle in XY",
       [](OdGiWorldGeometry& g) { g.circle(OdGePoint3d(1, 1, 0), 2, OdGeVector3d::kZAxis); },
       {-1, -1, 0},
       {3, 3, 0}},
      {"circle about X",
       [](OdGiWorldGeometry& g) { g.circle(OdGePoint3d(0, 0, 0), 1, OdGeVector3d(5, 0, 0)); },
       {0, -1, -1},
       {0, 1, 1}},
      {"tilted circle",
       [](OdGiWorldGeometry& g) { g.circle(OdGePoint3d(0, 0, 0), 1, OdGeVector3d(0, 1, 1)); },
       {-1, -half, -half},
       {1, half, half}},
      {"circle of radius 2 with thickness 3",
       [](OdGiWorldGeometry& g) { g.circle(OdGePoint3d(0, 0, 0), 2, OdGeVector3d::kZAxis); },
       {-2, -2, 0},
       {2, 2, 3},
       3.0},
      {"polyline with normal and thickness 5",
       [](OdGiWorldGeometry& g) {
         // The normal gives the thickness its direction: 5 along Z lifts the flat line's box from
         // z 0 to z 5.
         const OdGePoint3d points[] = {{0, 0, 0}, {10, 0, 0}};
         g.polyline(2, points, &OdGeVector3d::kZAxis);
       },
       {0, 0, 0},
       {10, 0, 5},
       5.0},
      {"quarter arc",
       [](OdGiWorldGeometry& g) {
         // The start vector has length 2 while the radius is 1. The expected box ends at 1, so
         // only the vector's direction counts.
         g.circularArc(OdGePoint3d(0, 0, 0), 1, OdGeVector3d::kZAxis, OdGeVector3d(2, 0, 0),
                       kPi / 2);
       },
       {0, 0, 0},
       {1, 1, 0}},
      {"clockwise quarter arc",
       [](OdGiWorldGeometry& g) {
         // A negative sweep turns from +X to -Y, so the box goes down to y -1 instead of up to 1.
         g.circularArc(OdGePoint3d(0, 0, 0), 1, OdGeVector3d::kZAxis, OdGeVector3d(1, 0, 0),
                       -kPi / 2);
       },
       {0, -1, 0},
       {1, 0, 0}},
      {"half arc through -X",
       [](OdGiWorldGeometry& g) {
         // From +Y the sweep of pi passes -X and ends at -Y. The box must reach x -1, which
         // neither end point shows.
         g.circularArc(OdGePoint3d(0, 0, 0), 1, OdGeVector3d::kZAxis, OdGeVector3d(0, 1, 0), kPi);
       },
       {-1, -1, 0},
       {0, 1, 0}},
      {"arc from 45 to 135 degrees, open",
       [](OdGiWorldGeometry& g) {
         // The ends are (half, half) and (-half, half), but the arc passes (0,1) between them, so
         // the top is 1 and not half.
         g.circularArc(OdGePoint3d(0, 0, 0), 1, OdGeVector3d::kZAxis, OdGeVector3d(1, 1, 0),
                       kPi / 2);
       },
       {-half, half, 0},
       {half, 1, 0}},
      {"the same arc as a sector adds its centre",
       [](OdGiWorldGeometry& g) {
         // A sector is closed through its centre, so the lowest y drops from half to 0 while the
         // other sides stay as they were.
         g.circularArc(OdGePoint3d(0, 0, 0), 1, OdGeVector3d::kZAxis, OdGeVector3d(1, 1, 0),
                       kPi / 2, kOdGiArcSector);
       },
       {-half, 0, 0},
       {half, 1, 0}},
      {"three points on one line",
       [](OdGiWorldGeometry& g) {
         // No circle passes through three points on one line, so the box is that of the points
         // themselves, (0,0,0) to (2,2,0).
         g.circle(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0), OdGePoint3d(2, 2, 0));
       },
       {0, 0, 0},
       {2, 2, 0}},
      {"elliptical arc",
       [](OdGiWorldGeometry& g) {
         // Radii 3 and 1 over angles 0 to pi give the upper half of the ellipse: x from -3 to 3, y
         // from 0 to 1.
         const OdGeEllipArc3d arc(OdGePoint3d(0, 0, 0), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis,
                                  3.0, 1.0, 0.0, kPi);
         g.ellipArc(arc);
       },
       {-3, 0, 0},
       {3, 1, 0}},
      {"shell measures the vertices its faces use",
       [](OdGiWorldGeometry& g) {
         // No face refers to the fourth vertex, so (50,50,50) must not stretch the box.
         const OdGePoint3d vertices[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {50, 50, 50}};
         const OdInt32 faces[] = {3, 0, 1, 2};
         g.shell(4, vertices, 4, faces);
       },
       {0, 0, 0},
       {1, 1, 0}},
      {"pline segment 2 only",
       [&segments](OdGiWorldGeometry& g) { g.pline(segments, 2, 3); },
       {5, 0, 0},
       {6, 3, 0}},
      {"pline segment 1 alone",
       [&segments](OdGiWorldGeometry& g) { g.pline(segments, 1, 1); },
       {1, 0, 0},
       {5, 3, 0}},
      {"pline whole",
       [&segments](OdGiWorldGeometry& g) { g.pline(segments, 0, 0); },
       {0, 0, 0},
       {6, 3, 0}},
  };
  for (const Row& row : rows) {
    for (const Calculator which : {kFull, kFast}) {
      SCOPED_TRACE(std::string(row.name) + (which == kFull ? " (full)" : " (fast)"));
      const double thickness = row.thickness;
      // The thickness travels by the traits callable, apart from the geometry, so each row also
      // checks that the calculators take it from the drawable's attributes.
      expectBox(measure(
                    which, [&](OdGiWorldDraw* draw) { row.draw(draw->geometry()); },
                    [thickness](OdGiSubEntityTraits& traits) { traits.setThickness(thickness); }),
                row.minPoint, row.maxPoint);
    }
  }
}

TEST_F(GiExtents, ModelTransformsNestAndPop) {
  // Only the x scale is changed, so x is stretched by 3 while y and z stay as they are.
  OdGeMatrix3d stretch;
  stretch(0, 0) = 3.0;
  for (const Calculator which : {kFull, kFast}) {
    SCOPED_TRACE(which);
    const OdGeExtents3d extents = measure(which, [&](OdGiWorldDraw* draw) {
      OdGiWorldGeometry& geometry = draw->geometry();
      const OdGePoint3d unit[] = {{0, 0, 0}, {1, 1, 1}};
      // The transform pushed last applies first: (1,1,1) is scaled to (2,2,2) and then moved to
      // (102,2,2). In the opposite order the move would be doubled and x would end at 202.
      geometry.pushModelTransform(OdGeMatrix3d::translation(OdGeVector3d(100, 0, 0)));
      geometry.pushModelTransform(OdGeMatrix3d::scaling(2.0));
      geometry.polyline(2, unit); // (100,0,0)-(102,2,2)
      geometry.popModelTransform();
      geometry.circle(OdGePoint3d(0, 0, 0), 1, OdGeVector3d::kZAxis); // (99,-1,0)-(101,1,0)
      geometry.popModelTransform();
      // A non-uniform transform turns a circle into its ellipse: (0,-1,0)-(6,1,0).
      geometry.pushModelTransform(stretch);
      geometry.circle(OdGePoint3d(1, 0, 0), 1, OdGeVector3d::kZAxis);
      geometry.popModelTransform();
    });
    // The left side and the y minimum of -1 are the ellipse's, and the far corner is the scaled
    // polyline's. A transform left on the stack would shift one of them.
    expectBox(extents, OdGePoint3d(0, -1, 0), OdGePoint3d(102, 2, 2));
  }
}

TEST_F(GiExtents, SetExtentsStopsOnlyTheCurrentDrawable) {
  // Declares a unit box and then draws a circle far outside it. The circle must not count once the
  // box has been declared.
  const OdGiDrawablePtr declares = drawableOf([](OdGiWorldDraw* draw) {
    draw->geometry().setExtents(OdGeExtents3d(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 1)));
    draw->geometry().circle(OdGePoint3d(100, 100, 0), 1, OdGeVector3d::kZAxis);
  });
  const OdGiDrawablePtr next = drawableOf([](OdGiWorldDraw* draw) {
    const OdGePoint3d point[] = {{-5, 0, 0}};
    draw->geometry().polyline(1, point);
  });
  for (const Calculator which : {kFull, kFast}) {
    SCOPED_TRACE(which);
    expectBox(measure(which, {declares}), OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 1));
    // The second drawable is still measured: its point moves the minimum x from 0 to -5.
    expectBox(measure(which, {declares, next}), OdGePoint3d(-5, 0, 0), OdGePoint3d(1, 1, 1));
  }
  // Nested: the inner drawable's declaration ends only the inner drawable.
  const OdGiDrawablePtr outer = drawableOf([&](OdGiWorldDraw* draw) {
    draw->geometry().draw(declares.get());
    const OdGePoint3d point[] = {{0, 7, 0}};
    draw->geometry().polyline(1, point);
  });
  // The outer drawable goes on after the nested draw, so its point at y 7 raises the box from 1 to
  // 7. This case is checked on the fast calculator alone.
  expectBox(measure(kFast, {outer}), OdGePoint3d(0, 0, 0), OdGePoint3d(1, 7, 1));
}

TEST_F(GiExtents, CalculatorsAnswerTheirOwnSettings) {
  OdStaticRxObject<OdGiExtCalc> full;
  EXPECT_EQ(full.regenType(), kOdGiRegenForExtents);
  EXPECT_FALSE(full.regenAbort());
  // Until a context is set, the full calculator answers with the shared dummy context rather than
  // null.
  EXPECT_EQ(full.context(), &odgiDummyContext());
  full.setContext(&m_context);
  EXPECT_EQ(full.context(), &m_context);

  OdStaticRxObject<OdGiFastExtCalc> fast;
  EXPECT_EQ(fast.regenType(), kOdGiRegenForExtents);
  // Both invisible bits are on by default, which is why invisible drawables are measured unless
  // the flags are changed.
  EXPECT_EQ(fast.flags(),
            OdGiFastExtCalc::kInvisibleFirstLevel | OdGiFastExtCalc::kInvisibleDeeper);
  EXPECT_EQ(fast.deviation(0, OdGePoint3d::kOrigin), 0.0);
  EXPECT_FALSE(fast.isDragging());
  EXPECT_EQ(fast.numberOfIsolines(), 4u);
}

TEST_F(GiExtents, InvisibleDrawablesCountUnlessTheFastCalculatorIsToldOtherwise) {
  const OdGiDrawablePtr invisible = drawableOf(
      [](OdGiWorldDraw* draw) {
        const OdGePoint3d point[] = {{3, 3, 3}};
        draw->geometry().polyline(1, point);
      },
      OdGiDrawable::kDrawableInvisible);
  for (const Calculator which : {kFull, kFast})
    expectBox(measure(which, {invisible}), OdGePoint3d(3, 3, 3), OdGePoint3d(3, 3, 3));
  OdStaticRxObject<OdGiFastExtCalc> fast;
  // Clearing the flags turns off both invisible bits, so the same drawable no longer contributes
  // and the box stays empty.
  fast.setFlags(0);
  fast.draw(invisible.get());
  OdGeExtents3d extents;
  fast.getExtents(extents);
  EXPECT_FALSE(extents.isValidExtents());
  // The flags were 0 before the draw, so kDrawn was set by the draw itself, even though nothing
  // was measured.
  EXPECT_EQ(fast.flags(), OdGiFastExtCalc::kDrawn);
}

TEST_F(GiExtents, FaceListRunningPastItsEndIsRefused) {
  const OdGePoint3d vertices[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  // Index 7 does not exist among three vertices.
  const OdInt32 badIndex[] = {3, 0, 1, 7};
  // The loop claims five indices, but only three follow its count.
  const OdInt32 pastEnd[] = {5, 0, 1, 2};
  for (const OdInt32* faces : {badIndex, pastEnd}) {
    for (const Calculator which : {kFull, kFast}) {
      SCOPED_TRACE(which);
      try {
        measure(which, [&](OdGiWorldDraw* draw) { draw->geometry().shell(3, vertices, 4, faces); });
        // Reached only when measure() returns, that is, when the bad face list was accepted
        // without an error.
        ADD_FAILURE() << "no error";
      } catch (const OdError& error) {
        EXPECT_EQ(error.code(), eInvalidIndex);
      }
    }
  }
  // A loop count of 0 ends the face list.
  const OdInt32 ended[] = {3, 0, 1, 2, 0, 99, 99};
  // Seven entries are passed, yet the 99s after the 0 cause no index error and the box is that of
  // the one triangle.
  expectBox(
      measure(kFast, [&](OdGiWorldDraw* draw) { draw->geometry().shell(3, vertices, 7, ended); }),
      OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0));
}

} // namespace
