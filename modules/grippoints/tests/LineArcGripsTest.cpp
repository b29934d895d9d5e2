// The module's table of extensions (attached by class name, detached again, the entity extension
// as the fallback) and the grips, stretch points, snaps and moves of lines and arcs.

#include "modules/grippoints/OdDbGripPointsExtensions.h"
#include "modules/grippoints/OdGripPointsModule.h"

#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/curves/OdDbCurvePE.h"
#include "database/entities/curves/OdDbCurves.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

#include "database/entities/testsupport/OdTestEntityDatabase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

class ModuleScope {
public:
  ModuleScope() {
    m_module = OdGripPointsModule::createModule(OdGripPointsModule::kModuleName);
    m_module->initApp();
  }
  ~ModuleScope() { stop(); }
  ModuleScope(const ModuleScope&) = delete;
  ModuleScope& operator=(const ModuleScope&) = delete;
  void stop() {
    if (!m_module)
      return;
    m_module->uninitApp();
    m_module->deleteModule();
    m_module = nullptr;
  }

private:
  OdRxModule* m_module = nullptr;
};

OdRxObjectPtr extensionOn(OdRxClass* entityClass) {
  return entityClass->extensionFor(OdDbGripPointsPE::classDescriptor());
}

std::vector<OdGePoint3d> gripsOf(const OdDbEntity* entity, OdResult expected = eOk) {
  OdGePoint3dArray points;
  EXPECT_EQ(entity->getGripPoints(points), expected);
  return std::vector<OdGePoint3d>(points.begin(), points.end());
}

std::vector<OdGePoint3d> stretchOf(const OdDbEntity* entity) {
  OdGePoint3dArray points;
  EXPECT_EQ(entity->getStretchPoints(points), eOk);
  return std::vector<OdGePoint3d>(points.begin(), points.end());
}

struct Snap {
  OdResult result;
  std::vector<OdGePoint3d> points;
};
Snap snapOf(const OdDbEntity* entity, OdDb::OsnapMode mode, const OdGePoint3d& pick,
            const OdGePoint3d& last, const OdGeMatrix3d& worldToEye = OdGeMatrix3d::kIdentity) {
  OdGePoint3dArray points;
  Snap snap;
  snap.result =
      entity->getOsnapPoints(mode, 0, pick, last, worldToEye, points, OdGeMatrix3d::kIdentity);
  snap.points.assign(points.begin(), points.end());
  return snap;
}

void expectPoints(const std::vector<OdGePoint3d>& actual, const std::vector<OdGePoint3d>& expected,
                  const char* what) {
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_TRUE(actual[i].isEqualTo(expected[i], OdGeTol(1e-9, 1e-9)))
        << what << " " << i << ": " << actual[i].x << ", " << actual[i].y << ", " << actual[i].z;
}

OdGeIntArray indicesOf(std::initializer_list<OdInt32> values) {
  OdGeIntArray indices;
  for (const OdInt32 value : values)
    indices.append(value);
  return indices;
}

OdDbLinePtr newLine(const OdGePoint3d& start, const OdGePoint3d& end) {
  const OdDbLinePtr line = OdDbLine::createObject();
  line->setStartPoint(start);
  line->setEndPoint(end);
  return line;
}

// The upper half of the circle of radius 2 about (10, 0, 0): start (12, 0), end (8, 0).
OdDbArcPtr newArc() {
  const OdDbArcPtr arc = OdDbArc::createObject();
  arc->setCenter(OdGePoint3d(10, 0, 0));
  arc->setRadius(2.0);
  arc->setStartAngle(0.0);
  arc->setEndAngle(kPi);
  return arc;
}

class OtherGripPointsPE : public OdDbGripPointsPE {
public:
  OdResult getGripPoints(const OdDbEntity*, OdGePoint3dArray& points) const override {
    points.append(OdGePoint3d(-1, -1, -1));
    return eOk;
  }
};

// A curve extension that answers a fixed closest point and keeps what it was asked.
class ClosestPointPE : public OdDbCurvePE {
public:
  OdResult getClosestPointTo(const OdDbCurve*, const OdGePoint3d& given, const OdGeVector3d& normal,
                             OdGePoint3d& point, bool extend) const override {
    m_given = given;
    m_direction = normal;
    EXPECT_FALSE(extend);
    point.set(1, 2, 3);
    return m_answer;
  }
  mutable OdGePoint3d m_given;
  mutable OdGeVector3d m_direction;
  OdResult m_answer = eOk;
};

class GripPointsModule : public ::testing::Test {
protected:
  OdTestEntityScope m_scope;
};

class LineArcGrips : public ::testing::Test {
protected:
  OdTestEntityScope m_scope;
  ModuleScope m_module;
};

} // namespace

TEST_F(GripPointsModule, AttachesByClassNameAndDetachesAgain) {
  OdRxClass* entityClass = OdDbEntity::classDescriptor();
  OdRxClass* lineClass = OdDbLine::classDescriptor();
  OdRxClass* arcClass = OdDbArc::classDescriptor();
  OdRxClass* circleClass = OdDbCircle::classDescriptor();
  OdRxClass* referenceClass = OdDbBlockReference::classDescriptor();
  {
    ModuleScope module;
    for (OdRxClass* owner : {entityClass, lineClass, arcClass, referenceClass})
      EXPECT_FALSE(extensionOn(owner).isNull());
    // Each class has its own object; a circle has none of its own.
    EXPECT_NE(extensionOn(lineClass).get(), extensionOn(arcClass).get());
    EXPECT_NE(extensionOn(referenceClass).get(), extensionOn(entityClass).get());
    EXPECT_TRUE(extensionOn(circleClass).isNull());

    // A circle answers through the entity extension: one grip at the centre of its extents,
    // moved by translating it.
    const OdDbCirclePtr circle = OdDbCircle::createObject();
    circle->setCenter(OdGePoint3d(3, 4, 0));
    circle->setRadius(1.0);
    expectPoints(gripsOf(circle.get()), {OdGePoint3d(3, 4, 0)}, "circle grips");
    EXPECT_EQ(circle->moveGripPointsAt(OdGeIntArray(), OdGeVector3d(1, 0, 0)), eOk);
    EXPECT_EQ(circle->center(), OdGePoint3d(3, 4, 0));
    EXPECT_EQ(circle->moveGripPointsAt(indicesOf({0}), OdGeVector3d(1, 0, 0)), eOk);
    EXPECT_EQ(circle->center(), OdGePoint3d(4, 4, 0));
    // Extensions not built yet answer as their bases.
    OdDbGripDataPtrArray records;
    EXPECT_EQ(circle->getGripPointsWithInfo(records, 0, 0, OdGeVector3d::kZAxis, 0),
              eNotImplementedYet);
  }
  for (OdRxClass* owner : {entityClass, lineClass, arcClass, referenceClass})
    EXPECT_TRUE(extensionOn(owner).isNull());
  // Without any extension: 3, but the moves translate (5 for no indices).
  const OdDbLinePtr line = newLine(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
  gripsOf(line.get(), eNotImplementedYet);
  OdGePoint3dArray points;
  EXPECT_EQ(line->getStretchPoints(points), eNotImplementedYet);
  EXPECT_EQ(line->moveGripPointsAt(OdGeIntArray(), OdGeVector3d(0, 1, 0)), eInvalidInput);
  EXPECT_EQ(line->moveStretchPointsAt(OdGeIntArray(), OdGeVector3d(0, 1, 0)), eInvalidInput);
  EXPECT_EQ(line->moveGripPointsAt(indicesOf({9}), OdGeVector3d(0, 1, 0)), eOk);
  EXPECT_EQ(line->startPoint(), OdGePoint3d(0, 1, 0));
  EXPECT_EQ(line->moveStretchPointsAt(indicesOf({9}), OdGeVector3d(0, 1, 0)), eOk);
  EXPECT_EQ(line->endPoint(), OdGePoint3d(1, 2, 0));
}

TEST_F(GripPointsModule, DerivedClassesAndAReplacedBlockReferenceExtension) {
  OdRxClass* referenceClass = OdDbBlockReference::classDescriptor();
  ModuleScope module;
  const OdRxObjectPtr own = extensionOn(referenceClass);
  ASSERT_FALSE(own.isNull());
  // A class derived from the block reference has none of its own and uses its parent's.
  EXPECT_TRUE(extensionOn(OdDbMInsertBlock::classDescriptor()).isNull());
  const OdDbMInsertBlockPtr derived = OdDbMInsertBlock::createObject();
  derived->setPosition(OdGePoint3d(1, 2, 3));
  // The module's own: the insertion point (no attributes).
  expectPoints(gripsOf(derived.get()), {OdGePoint3d(1, 2, 3)}, "own");

  // A later module replaces the block-reference extension, and takes it off when it stops.
  OdStaticRxObject<OtherGripPointsPE> other;
  const OdRxObjectPtr previous =
      referenceClass->attachExtension(OdDbGripPointsPE::classDescriptor(), &other);
  EXPECT_EQ(previous.get(), own.get());
  expectPoints(gripsOf(derived.get()), {OdGePoint3d(-1, -1, -1)}, "replaced");
  referenceClass->detachExtension(OdDbGripPointsPE::classDescriptor());
  // Then the entity extension answers: a reference without a block has null extents.
  OdGePoint3dArray points;
  EXPECT_EQ(derived->getGripPoints(points), eNullExtents);
  EXPECT_TRUE(points.isEmpty());
}

TEST_F(LineArcGrips, LineGripsStretchPointsAndMoves) {
  const OdGePoint3d start(1, 2, 0);
  const OdGePoint3d end(5, 8, 2);
  const OdDbLinePtr line = newLine(start, end);
  expectPoints(gripsOf(line.get()), {start, end, OdGePoint3d(3, 5, 1)}, "grips");
  expectPoints(stretchOf(line.get()), {start, end}, "stretch");

  const OdGeVector3d offset(1, -1, 3);
  const struct {
    std::vector<OdInt32> indices;
    OdGePoint3d start;
    OdGePoint3d end;
  } cases[] = {
      {{}, start, end},
      {{0}, start + offset, end},
      {{1}, start, end + offset},
      {{2}, start + offset, end + offset},
      {{7}, start, end},
      {{0, 1}, start + offset, end + offset},
      {{0, 5}, start + offset, end + offset},
      {{7, 9}, start + offset, end + offset},
  };
  for (const auto& c : cases) {
    for (const bool stretch : {false, true}) {
      const OdDbLinePtr moved = newLine(start, end);
      OdGeIntArray indices;
      for (const OdInt32 index : c.indices)
        indices.append(index);
      EXPECT_EQ(stretch ? moved->moveStretchPointsAt(indices, offset)
                        : moved->moveGripPointsAt(indices, offset),
                eOk);
      EXPECT_EQ(moved->startPoint(), c.start) << c.indices.size() << (stretch ? " stretch" : "");
      EXPECT_EQ(moved->endPoint(), c.end) << c.indices.size() << (stretch ? " stretch" : "");
    }
  }
}

TEST_F(LineArcGrips, LineSnaps) {
  const OdDbLinePtr line = newLine(OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0));
  const OdGePoint3d far(20, 3, 0);
  const struct {
    OdDb::OsnapMode mode;
    OdGePoint3d pick;
    OdGePoint3d last;
    std::vector<OdGePoint3d> points;
  } cases[] = {
      {OdDb::kOsnapEnd, far, far, {OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0)}},
      {OdDb::kOsnapMid, far, far, {OdGePoint3d(2, 0, 0)}},
      // The foot on the unbounded line, outside the segment.
      {OdDb::kOsnapPerpendicular, far, OdGePoint3d(9, 5, 1), {OdGePoint3d(9, 0, 0)}},
      // Nearest: beyond the end, beside the middle, before the start.
      {OdDb::kOsnapNear, OdGePoint3d(7, 1, 0), far, {OdGePoint3d(4, 0, 0)}},
      {OdDb::kOsnapNear, OdGePoint3d(1.5, 2, 5), far, {OdGePoint3d(1.5, 0, 0)}},
      {OdDb::kOsnapNear, OdGePoint3d(-3, 1, 0), far, {OdGePoint3d(0, 0, 0)}},
      {OdDb::kOsnapCenter, far, far, {}},
      {OdDb::kOsnapQuadrant, far, far, {}},
      {OdDb::kOsnapTangent, far, far, {}},
  };
  for (const auto& c : cases) {
    const Snap snap = snapOf(line.get(), c.mode, c.pick, c.last);
    EXPECT_EQ(snap.result, eOk) << c.mode;
    expectPoints(snap.points, c.points, "line snap");
  }
  const OdDbLinePtr dot = newLine(OdGePoint3d(2, 2, 2), OdGePoint3d(2, 2, 2));
  expectPoints(snapOf(dot.get(), OdDb::kOsnapNear, far, far).points, {OdGePoint3d(2, 2, 2)},
               "zero length");
}

TEST_F(LineArcGrips, ArcGripsAndGripDataRecords) {
  const OdDbArcPtr arc = newArc();
  const std::vector<OdGePoint3d> grips = {OdGePoint3d(12, 0, 0), OdGePoint3d(8, 0, 0),
                                          OdGePoint3d(10, 2, 0), OdGePoint3d(10, 0, 0)};
  expectPoints(gripsOf(arc.get()), grips, "grips");
  expectPoints(stretchOf(arc.get()), {grips[0], grips[1]}, "stretch");

  OdDbGripDataPtrArray records;
  ASSERT_EQ(arc->getGripPointsWithInfo(records, 0.1, 5, OdGeVector3d::kZAxis, 0), eOk);
  ASSERT_EQ(records.length(), 4u);
  // Copies share the records; each is freed once by its last holder (checked by the sanitizer).
  OdDbGripDataPtrArray copy = records;
  records.clear();
  copy.insertAt(0, copy[3]);
  copy.removeAt(4);
  for (OdUInt32 i = 0; i < 4; ++i) {
    const OdUInt32 original = i == 0 ? 3 : i - 1;
    EXPECT_EQ(copy[i]->appData(), OdIntPtr(original + 1));
    EXPECT_TRUE(copy[i]->gripPoint().isEqualTo(grips[original]));
  }
  EXPECT_EQ(OdDbGripInfo().appData(), 0);
  EXPECT_EQ(OdDbGripInfo().gripPoint(), OdGePoint3d(0, 0, 0));

  // The application data of the centre moves the whole arc.
  OdDbVoidPtrArray moved;
  moved.append(copy[0]->appData());
  EXPECT_EQ(arc->moveGripPointsWithInfo(moved, OdGeVector3d(1, 1, 0), 0), eOk);
  EXPECT_TRUE(arc->center().isEqualTo(OdGePoint3d(11, 1, 0)));
  EXPECT_NEAR(arc->radius(), 2.0, 1e-12);
  EXPECT_EQ(arc->moveGripPointsWithInfo(OdDbVoidPtrArray(), OdGeVector3d(1, 1, 0), 0), eOk);
  EXPECT_TRUE(arc->center().isEqualTo(OdGePoint3d(11, 1, 0)));
}

TEST_F(LineArcGrips, ArcMovesRefitTranslateOrRefuse) {
  const OdGeVector3d up(0, 1, 0);
  // Start (12, 0) moved to (12, 1): the circle through (12, 1), (10, 2), (8, 0).
  const auto refitted = [](const OdDbArc& arc, const OdGeVector3d& centreShift) {
    OdGePoint3d start;
    OdGePoint3d end;
    arc.getStartPoint(start);
    arc.getEndPoint(end);
    const OdGePoint3d centre = arc.center() - centreShift;
    for (const OdGePoint3d& p :
         {OdGePoint3d(12, 1, 0), OdGePoint3d(10, 2, 0), OdGePoint3d(8, 0, 0)})
      EXPECT_NEAR(p.distanceTo(centre), arc.radius(), 1e-9);
    EXPECT_TRUE(start.isEqualTo(OdGePoint3d(12, 1, 0) + centreShift, OdGeTol(1e-9)));
    EXPECT_TRUE(end.isEqualTo(OdGePoint3d(8, 0, 0) + centreShift, OdGeTol(1e-9)));
  };
  {
    const OdDbArcPtr arc = newArc();
    EXPECT_EQ(arc->moveGripPointsAt(indicesOf({0}), up), eOk);
    refitted(*arc, OdGeVector3d());
  }
  {
    // {0, 3}: refitted, then the centre becomes the old centre plus the offset.
    const OdDbArcPtr arc = newArc();
    EXPECT_EQ(arc->moveGripPointsAt(indicesOf({0, 3}), up), eOk);
    EXPECT_TRUE(arc->center().isEqualTo(OdGePoint3d(10, 1, 0)));
    EXPECT_GT(std::fabs(arc->radius() - 2.0), 1e-3);
  }
  {
    // {3, 0} and an offset out of the plane with two indices: translated only.
    const OdDbArcPtr first = newArc();
    EXPECT_EQ(first->moveGripPointsAt(indicesOf({3, 0}), up), eOk);
    EXPECT_TRUE(first->center().isEqualTo(OdGePoint3d(10, 1, 0)));
    EXPECT_DOUBLE_EQ(first->radius(), 2.0);
    const OdDbArcPtr second = newArc();
    EXPECT_EQ(second->moveGripPointsAt(indicesOf({0, 2}), OdGeVector3d(0, 1, 1)), eOk);
    EXPECT_TRUE(second->center().isEqualTo(OdGePoint3d(10, 1, 1)));
    EXPECT_DOUBLE_EQ(second->radius(), 2.0);
    EXPECT_DOUBLE_EQ(second->startAngle(), 0.0);
    // The same offset with one index refits through a start point off the plane.
    const OdDbArcPtr third = newArc();
    EXPECT_EQ(third->moveGripPointsAt(indicesOf({0}), OdGeVector3d(0, 1, 1)), eOk);
    EXPECT_FALSE(third->normal().isParallelTo(OdGeVector3d::kZAxis));
    OdGePoint3d start;
    third->getStartPoint(start);
    EXPECT_TRUE(start.isEqualTo(OdGePoint3d(12, 1, 1), OdGeTol(1e-9)));
  }
  {
    // The middle grip moved onto the chord: no circle, 5, the arc as it was.
    const OdDbArcPtr arc = newArc();
    EXPECT_EQ(arc->moveGripPointsAt(indicesOf({2}), OdGeVector3d(0, -2, 0)), eInvalidInput);
    EXPECT_EQ(arc->center(), OdGePoint3d(10, 0, 0));
    EXPECT_EQ(arc->radius(), 2.0);
    EXPECT_EQ(arc->endAngle(), kPi);
  }
  {
    // Indices of 4 and above are ignored.
    const OdDbArcPtr arc = newArc();
    EXPECT_EQ(arc->moveGripPointsAt(indicesOf({7}), up), eOk);
    EXPECT_EQ(arc->center(), OdGePoint3d(10, 0, 0));
  }
}

TEST_F(LineArcGrips, ArcStretchTurnsOneEndOrTranslates) {
  const OdDbArcPtr arc = newArc();
  // The end (8, 0) pulled down to (8, -2) turns the end by 45° about the centre.
  EXPECT_EQ(arc->moveStretchPointsAt(indicesOf({1}), OdGeVector3d(0, -2, 0)), eOk);
  EXPECT_NEAR(arc->endAngle(), 1.25 * kPi, 1e-12);
  EXPECT_DOUBLE_EQ(arc->startAngle(), 0.0);
  EXPECT_DOUBLE_EQ(arc->radius(), 2.0);
  EXPECT_EQ(arc->moveStretchPointsAt(indicesOf({0}), OdGeVector3d(-2, 2, 0)), eOk);
  EXPECT_NEAR(arc->startAngle(), 0.5 * kPi, 1e-12);
  EXPECT_EQ(arc->moveStretchPointsAt(indicesOf({2}), OdGeVector3d(5, 5, 0)), eOk);
  EXPECT_NEAR(arc->startAngle(), 0.5 * kPi, 1e-12);
  EXPECT_EQ(arc->moveStretchPointsAt(indicesOf({0, 1}), OdGeVector3d(5, 5, 0)), eOk);
  EXPECT_TRUE(arc->center().isEqualTo(OdGePoint3d(15, 5, 0)));
  EXPECT_NEAR(arc->startAngle(), 0.5 * kPi, 1e-12);
}

TEST_F(LineArcGrips, ArcSnaps) {
  const OdDbArcPtr arc = newArc();
  const OdGePoint3d none(0, 0, 0);
  const struct {
    OdDb::OsnapMode mode;
    OdGePoint3d pick;
    OdGePoint3d last;
    OdResult result;
    std::vector<OdGePoint3d> points;
  } cases[] = {
      {OdDb::kOsnapEnd, none, none, eOk, {OdGePoint3d(12, 0, 0), OdGePoint3d(8, 0, 0)}},
      {OdDb::kOsnapMid, none, none, eOk, {OdGePoint3d(10, 2, 0)}},
      {OdDb::kOsnapCenter, none, none, eOk, {OdGePoint3d(10, 0, 0)}},
      // All four quadrants, in or out of the sweep; the world axes outside a database.
      {OdDb::kOsnapQuadrant,
       none,
       none,
       eOk,
       {OdGePoint3d(12, 0, 0), OdGePoint3d(8, 0, 0), OdGePoint3d(10, 2, 0),
        OdGePoint3d(10, -2, 0)}},
      // Perpendicular: both points of the circle on the line towards the last point (projected).
      {OdDb::kOsnapPerpendicular,
       none,
       OdGePoint3d(10, 5, 7),
       eOk,
       {OdGePoint3d(10, 2, 0), OdGePoint3d(10, -2, 0)}},
      {OdDb::kOsnapPerpendicular, none, OdGePoint3d(10, 0, 3), eNotApplicable, {}},
      // Tangents from (14, 0): cos θ = 1/2, the +60° point first.
      {OdDb::kOsnapTangent,
       none,
       OdGePoint3d(14, 0, 0),
       eOk,
       {OdGePoint3d(11, std::sqrt(3.0), 0), OdGePoint3d(11, -std::sqrt(3.0), 0)}},
      {OdDb::kOsnapTangent, none, OdGePoint3d(11, 0, 0), eNotApplicable, {}},
      {OdDb::kOsnapTangent, none, OdGePoint3d(12, 0, 0), eNotApplicable, {}},
      {OdDb::kOsnapNode, none, none, eOk, {}},
  };
  for (const auto& c : cases) {
    const Snap snap = snapOf(arc.get(), c.mode, c.pick, c.last);
    EXPECT_EQ(snap.result, c.result) << c.mode;
    expectPoints(snap.points, c.points, "arc snap");
  }
  // Nearest: the curve's closest point seen along the view direction, the inverse of the
  // world-to-eye matrix applied to (0, 0, 1).
  OdStaticRxObject<ClosestPointPE> closest;
  OdDbArc::classDescriptor()->attachExtension(OdDbCurvePE::classDescriptor(), &closest);
  const OdGeMatrix3d worldToEye = OdGeMatrix3d::rotation(kPi / 2, OdGeVector3d::kXAxis);
  const Snap near = snapOf(arc.get(), OdDb::kOsnapNear, OdGePoint3d(10, 3, 5), none, worldToEye);
  EXPECT_EQ(near.result, eOk);
  expectPoints(near.points, {OdGePoint3d(1, 2, 3)}, "nearest");
  EXPECT_TRUE(closest.m_direction.isEqualTo(OdGeVector3d(0, 1, 0)))
      << closest.m_direction.x << ", " << closest.m_direction.y << ", " << closest.m_direction.z;
  EXPECT_EQ(closest.m_given, OdGePoint3d(10, 3, 5));
  closest.m_answer = eInvalidInput;
  EXPECT_TRUE(snapOf(arc.get(), OdDb::kOsnapNear, OdGePoint3d(10, 3, 5), none).points.empty());
  OdDbArc::classDescriptor()->detachExtension(OdDbCurvePE::classDescriptor());

  // An arc out of the UCS plane has no quadrants.
  arc->setNormal(OdGeVector3d(1, 0, 0));
  const Snap tilted = snapOf(arc.get(), OdDb::kOsnapQuadrant, none, none);
  EXPECT_EQ(tilted.result, eInvalidAxis);
  EXPECT_TRUE(tilted.points.empty());
}

TEST_F(LineArcGrips, OtherClassesAreRefused) {
  const OdDbLinePtr line = newLine(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
  OdStaticRxObject<OdDbArcGripPointsPE> arcExtension;
  OdGePoint3dArray points;
  EXPECT_THROW(arcExtension.getGripPoints(line.get(), points), OdError);
  EXPECT_EQ(arcExtension.moveStretchPointsAt(line.get(), indicesOf({0}), OdGeVector3d(1, 0, 0)),
            eNotThatKindOfClass);
  // Two stretch indices translate whatever entity it is.
  EXPECT_EQ(arcExtension.moveStretchPointsAt(line.get(), indicesOf({0, 1}), OdGeVector3d(1, 0, 0)),
            eOk);
  EXPECT_EQ(line->startPoint(), OdGePoint3d(1, 0, 0));
}
