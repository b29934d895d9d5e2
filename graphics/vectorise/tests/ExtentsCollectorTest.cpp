/*
 * Feeds scripted drawing calls to the extents collector and compares the resulting box with
 * corners worked out by hand. A test passes a function to extentsOf, which wraps it in a drawable,
 * has a collector draw it and returns the box; expectBox then compares the corners axis by axis.
 * The cases cover primitives, nested and non-uniform model transforms, nested drawables and
 * declared extents. The last test uses a collector directly, to look at its draw objects, its
 * reset and a null drawable.
 */
#include "graphics/vectorise/OdGiExtentsCollector.h"

#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGiDrawable.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "runtime/objects/RxObjectImpl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// A drawable whose world draw runs the test's function; it counts the attribute requests.
class ScriptedDrawable : public OdGiDrawable {
public:
  std::function<void(OdGiWorldDraw*)> m_draw;
  // Mutable because the attribute request that raises it is a const method.
  mutable int m_attributeCalls = 0;

  bool isPersistent() const override { return false; }
  OdDbStub* id() const override { return nullptr; }
  void setGsNode(OdGsCache*) override {}
  OdGsCache* gsNode() const override { return nullptr; }

protected:
  OdUInt32 subSetAttributes(OdGiDrawableTraits*) const override {
    ++m_attributeCalls;
    return 0;
  }
  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override {
    // Calling an empty std::function throws, and the nothing-drawn case passes one.
    if (m_draw)
      m_draw(worldDraw);
    return true;
  }
};

// Each call uses a new drawable and a new collector, so no box carries over. It also checks that
// one draw asks for the attributes exactly once, even when nothing is drawn.
OdGeExtents3d extentsOf(const std::function<void(OdGiWorldDraw*)>& draw) {
  OdStaticRxObject<ScriptedDrawable> drawable;
  drawable.m_draw = draw;
  OdGiExtentsCollector collector;
  collector.draw(&drawable);
  EXPECT_EQ(drawable.m_attributeCalls, 1);
  return collector.extents();
}

void expectBox(const OdGeExtents3d& extents, const OdGePoint3d& minPoint,
               const OdGePoint3d& maxPoint) {
  // An invalid box ends only this helper, before its corners are read; the calling test carries
  // on.
  ASSERT_TRUE(extents.isValidExtents());
  for (int axis = 0; axis < 3; ++axis) {
    SCOPED_TRACE(axis);
    // Copied into arrays so that the loop can pick a coordinate by index.
    const double low[3] = {extents.minPoint().x, extents.minPoint().y, extents.minPoint().z};
    const double high[3] = {extents.maxPoint().x, extents.maxPoint().y, extents.maxPoint().z};
    const double wantLow[3] = {minPoint.x, minPoint.y, minPoint.z};
    const double wantHigh[3] = {maxPoint.x, maxPoint.y, maxPoint.z};
    EXPECT_NEAR(low[axis], wantLow[axis], 1e-9);
    EXPECT_NEAR(high[axis], wantHigh[axis], 1e-9);
  }
}

TEST(OdGiExtentsCollector, NothingDrawnLeavesTheBoxEmpty) {
  EXPECT_FALSE(extentsOf({}).isValidExtents());
  // Infinite primitives add nothing.
  EXPECT_FALSE(extentsOf([](OdGiWorldDraw* draw) {
                 draw->geometry().ray(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
                 draw->geometry().xline(OdGePoint3d(0, 0, 0), OdGePoint3d(0, 1, 0));
               }).isValidExtents());
}

TEST(OdGiExtentsCollector, PrimitivesGrowTheBoxByWhatTheyCover) {
  // For a circle of radius r and unit normal n, the reach along an axis is r * sqrt(1 - n²), with
  // n the normal's component on that axis. The tilted circle's normal (0,1,1) has components 0,
  // 0.7071 and 0.7071, so it reaches 1 in x and sqrt(0.5) in y and z.
  const double half = std::sqrt(0.5);
  struct Row {
    const char* name;
    std::function<void(OdGiGeometry&)> draw;
    OdGePoint3d minPoint;
    OdGePoint3d maxPoint;
  };
  const Row rows[] = {
      {"polyline",
       [](OdGiGeometry& g) {
         const OdGePoint3d points[] = {{1, 2, 3}, {-1, 5, 0}, {4, 0, -2}};
         g.polyline(3, points);
       },
       {-1, 0, -2},
       {4, 5, 3}},
      {"polygon",
       [](OdGiGeometry& g) {
         const OdGePoint3d points[] = {{0, 0, 0}, {2, 0, 0}, {2, 3, 0}};
         g.polygon(3, points);
       },
       {0, 0, 0},
       {2, 3, 0}},
      {"circle in XY",
       [](OdGiGeometry& g) { g.circle(OdGePoint3d(1, 1, 0), 2, OdGeVector3d::kZAxis); },
       {-1, -1, 0},
       {3, 3, 0}},
      {"circle about X",
       [](OdGiGeometry& g) { g.circle(OdGePoint3d(0, 0, 0), 1, OdGeVector3d(5, 0, 0)); },
       {0, -1, -1},
       {0, 1, 1}},
      {"tilted circle",
       [](OdGiGeometry& g) { g.circle(OdGePoint3d(0, 0, 0), 1, OdGeVector3d(0, 1, 1)); },
       {-1, -half, -half},
       {1, half, half}},
      {"quarter arc",
       [](OdGiGeometry& g) {
         // The start vector has length 2 but gives only the direction: the radius stays 1 and the
         // arc runs from (1,0) to (0,1).
         g.circularArc(OdGePoint3d(0, 0, 0), 1, OdGeVector3d::kZAxis, OdGeVector3d(2, 0, 0),
                       kPi / 2);
       },
       {0, 0, 0},
       {1, 1, 0}},
      {"clockwise quarter arc",
       [](OdGiGeometry& g) {
         // A negative sweep turns clockwise about the normal, from (1,0) to (0,-1).
         g.circularArc(OdGePoint3d(0, 0, 0), 1, OdGeVector3d::kZAxis, OdGeVector3d(1, 0, 0),
                       -kPi / 2);
       },
       {0, -1, 0},
       {1, 0, 0}},
      {"half arc through -X",
       [](OdGiGeometry& g) {
         // The arc runs from (0,1) to (0,-1), and both ends have x = 0. The -1 comes from the
         // middle of the arc, so a box made from the end points alone would miss it.
         g.circularArc(OdGePoint3d(0, 0, 0), 1, OdGeVector3d::kZAxis, OdGeVector3d(0, 1, 0), kPi);
       },
       {-1, -1, 0},
       {0, 1, 0}},
      {"small arc sector adds the centre",
       [](OdGiGeometry& g) {
         // The arc starts at 45 degrees, at (1.414, 1.414), and ends 0.1 radians later at about
         // (1.266, 1.548). The arc alone would start the box at (1.266, 1.414); the sector type
         // brings in the centre and moves that corner to the origin.
         g.circularArc(OdGePoint3d(0, 0, 0), 2, OdGeVector3d::kZAxis, OdGeVector3d(1, 1, 0), 0.1,
                       kOdGiArcSector);
       },
       {0, 0, 0},
       {std::sqrt(2.0), 2 * std::sin(kPi / 4 + 0.1), 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    expectBox(extentsOf([&](OdGiWorldDraw* draw) { row.draw(draw->geometry()); }), row.minPoint,
              row.maxPoint);
  }
}

TEST(OdGiExtentsCollector, ModelTransformsNestAndPop) {
  const OdGeExtents3d extents = extentsOf([](OdGiWorldDraw* draw) {
    OdGiWorldGeometry& geometry = draw->geometry();
    const OdGePoint3d unit[] = {{0, 0, 0}, {1, 1, 1}};
    geometry.pushModelTransform(OdGeMatrix3d::translation(OdGeVector3d(10, 0, 0)));
    // The transform pushed last applies first: (1,1,1) is scaled to (2,2,2) and then moved to
    // (12,2,2). The other order would move it first and end at (22,2,2).
    geometry.pushModelTransform(OdGeMatrix3d::scaling(2.0));
    geometry.polyline(2, unit); // (10,0,0)-(12,2,2)
    geometry.popModelTransform();
    geometry.circle(OdGePoint3d(0, 0, 0), 1, OdGeVector3d::kZAxis); // (9,-1,0)-(11,1,0)
    geometry.popModelTransform();
    // Both transforms are popped by now, so the point counts as it stands. With the translation
    // still in force it would land at (5,0,0) and the box would not reach -5.
    const OdGePoint3d far[] = {{-5, 0, 0}};
    geometry.polyline(1, far);
    // One pop too many is ignored.
    geometry.popModelTransform();
  });
  expectBox(extents, OdGePoint3d(-5, -1, 0), OdGePoint3d(12, 2, 2));
}

TEST(OdGiExtentsCollector, NonUniformTransformTurnsACircleIntoItsEllipse) {
  OdGeMatrix3d stretch;
  // Only x is stretched. The circle covers 0 to 2 in x and -1 to 1 in y, so x becomes 0 to 6 while
  // y stays. Scaling the radius by 3 instead would wrongly give -3 to 3 in y.
  stretch(0, 0) = 3.0;
  const OdGeExtents3d extents = extentsOf([&](OdGiWorldDraw* draw) {
    draw->geometry().pushModelTransform(stretch);
    draw->geometry().circle(OdGePoint3d(1, 0, 0), 1, OdGeVector3d::kZAxis);
    draw->geometry().popModelTransform();
  });
  expectBox(extents, OdGePoint3d(0, -1, 0), OdGePoint3d(6, 1, 0));
}

TEST(OdGiExtentsCollector, NestedDrawablesAndDeclaredExtentsCountInWorldCoordinates) {
  OdStaticRxObject<ScriptedDrawable> inner;
  inner.m_draw = [](OdGiWorldDraw* draw) {
    const OdGePoint3d points[] = {{0, 0, 0}, {1, 0, 0}};
    draw->geometry().polyline(2, points);
  };
  const OdGeExtents3d extents = extentsOf([&](OdGiWorldDraw* draw) {
    // The shift of 5 in y applies to both the nested drawable and the declared box. The line
    // becomes (0,5,0)-(1,5,0) and the box (-1,4,-1)-(0,5,0), which together give the corners
    // expected below.
    draw->geometry().pushModelTransform(OdGeMatrix3d::translation(OdGeVector3d(0, 5, 0)));
    draw->geometry().draw(&inner);
    draw->geometry().setExtents(OdGeExtents3d(OdGePoint3d(-1, -1, -1), OdGePoint3d(0, 0, 0)));
    // An empty box is no extents.
    draw->geometry().setExtents(OdGeExtents3d());
    draw->geometry().popModelTransform();
  });
  // A nested drawable is asked for its attributes once, just like the outer one.
  EXPECT_EQ(inner.m_attributeCalls, 1);
  expectBox(extents, OdGePoint3d(-1, 4, -1), OdGePoint3d(1, 5, 0));
}

TEST(OdGiExtentsCollector, DrawObjectsReportExtentsRegenerationAndTheDatabase) {
  // Any object will do as the database here, since only its address is compared.
  OdStaticRxObject<ScriptedDrawable> databaseStandIn;
  OdGiExtentsCollector collector(&databaseStandIn);
  EXPECT_EQ(collector.worldDraw().regenType(), kOdGiRegenForExtents);
  EXPECT_FALSE(collector.worldDraw().regenAbort());
  EXPECT_EQ(collector.worldDraw().context(), &collector.context());
  EXPECT_EQ(collector.context().database(), &databaseStandIn);
  EXPECT_FALSE(collector.context().isPlotGeneration());

  const OdGePoint3d point[] = {{1, 2, 3}};
  // Drawing straight to the world draw, without collector.draw, also grows the box. A single point
  // gives a valid box of zero size.
  collector.worldDraw().geometry().polyline(1, point);
  expectBox(collector.extents(), OdGePoint3d(1, 2, 3), OdGePoint3d(1, 2, 3));
  // Without this reset the earlier point would keep the box valid, and the check after the null
  // draw would say nothing about that call.
  collector.resetExtents();
  EXPECT_FALSE(collector.extents().isValidExtents());
  collector.draw(nullptr);
  EXPECT_FALSE(collector.extents().isValidExtents());
}

} // namespace
