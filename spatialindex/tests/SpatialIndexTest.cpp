#include "spatialindex/OdSiModule.h"
#include "spatialindex/OdSiShapes.h"
#include "spatialindex/OdSiSpatialIndex.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/system/OdMutex.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <thread>
#include <vector>

namespace {

// A thing with fixed extents, or none.
class BoxEntity : public OdSiEntity {
public:
  BoxEntity() = default;
  BoxEntity(const OdGePoint3d& low, const OdGePoint3d& high) : m_box(OdGeExtents3d(low, high)) {}

  bool extents(OdGeExtents3d& extents) const override {
    if (!m_box)
      return false;
    extents = *m_box;
    return true;
  }

  std::optional<OdGeExtents3d> m_box;
};

// Every visit with its flag; a thing visited twice fails the test.
class Collector : public OdSiVisitor {
public:
  void visit(OdSiEntity* entity, bool completelyInside) override {
    EXPECT_TRUE(m_visits.emplace(entity, completelyInside).second) << "visited twice";
  }
  std::map<OdSiEntity*, bool> m_visits;
};

std::map<OdSiEntity*, bool> queryAll(const OdSiSpatialIndex& index, const OdSiShape& shape) {
  Collector collector;
  index.query(shape, collector);
  return collector.m_visits;
}

OdGeExtents3d box(double x0, double y0, double z0, double x1, double y1, double z1) {
  return OdGeExtents3d(OdGePoint3d(x0, y0, z0), OdGePoint3d(x1, y1, z1));
}

TEST(SiSpatialIndex, BoxShapeTestsAddTheToleranceAsGiven) {
  const OdSi::Extent3d shape(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 10, 10));
  const OdGeTol tol(1e-10, 0.5);
  struct Row {
    const char* name;
    OdGeExtents3d tested;
    bool planar;
    bool contains;
    bool intersects;
  };
  const Row rows[] = {
      {"inside", box(1, 1, 1, 9, 9, 9), false, true, true},
      {"the shape itself", box(0, 0, 0, 10, 10, 10), false, true, true},
      {"out by less than t", box(-0.4, 0, 0, 10.4, 10, 10), false, true, true},
      {"out by more than t", box(-0.6, 0, 0, 10, 10, 10), false, false, true},
      {"beside, gap below t", box(10.4, 0, 0, 20, 10, 10), false, false, true},
      {"beside, gap above t", box(10.6, 0, 0, 20, 10, 10), false, false, false},
      {"below in z", box(1, 1, -20, 9, 9, -5), false, false, false},
      {"below in z, planar", box(1, 1, -20, 9, 9, -5), true, false, true},
      {"above in y, planar", box(1, 10.6, 0, 9, 20, 10), true, false, false},
      {"beyond in z, contains stays 3D", box(1, 1, 1, 9, 9, 12), true, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(shape.contains(row.tested, row.planar, tol), row.contains);
    EXPECT_EQ(shape.intersects(row.tested, row.planar, tol), row.intersects);
  }
}

TEST(SiSpatialIndex, FixedShapesAreSingleAndAnswerAlwaysOrNever) {
  EXPECT_EQ(&OdSi::OverallSpace::instance(), &OdSi::OverallSpace::instance());
  EXPECT_EQ(&OdSi::NoSpace::instance(), &OdSi::NoSpace::instance());
  const OdGeExtents3d anything = box(-1e30, -1e30, -1e30, 1e30, 1e30, 1e30);
  EXPECT_TRUE(OdSi::OverallSpace::instance().contains(anything, false, OdGeTol()));
  EXPECT_FALSE(OdSi::NoSpace::instance().intersects(box(0, 0, 0, 1, 1, 1), true, OdGeTol()));
  EXPECT_EQ(OdSi::OverallSpace::instance().clone(), nullptr);
}

TEST(SiSpatialIndex, ThingsAtTheFiniteLimitAreKeptApart) {
  BoxEntity inside(OdGePoint3d(-9.9e9, 0, 0), OdGePoint3d(9.9e9, 1, 1));
  BoxEntity atPlus(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1e10, 1));
  BoxEntity atMinus(OdGePoint3d(0, 0, -1e10), OdGePoint3d(1, 1, 1));
  BoxEntity none;
  const OdSiSpatialIndexPtr index = OdSiSpatialIndex::createObject(false, 0, 30, 20, 1e-10);
  for (OdSiEntity* entity : std::initializer_list<OdSiEntity*>{&inside, &atPlus, &atMinus, &none})
    index->insert(entity);

  // The whole space: bounded things completely inside, the rest not.
  std::map<OdSiEntity*, bool> all = queryAll(*index, OdSi::OverallSpace::instance());
  EXPECT_EQ(all, (std::map<OdSiEntity*, bool>{
                     {&inside, true}, {&atPlus, false}, {&atMinus, false}, {&none, false}}));
  // No space: only the things without finite extents.
  all = queryAll(*index, OdSi::NoSpace::instance());
  EXPECT_EQ(all,
            (std::map<OdSiEntity*, bool>{{&atPlus, false}, {&atMinus, false}, {&none, false}}));
  // A box far from everything still meets the unbounded things.
  all = queryAll(*index, OdSi::Extent3d(OdGePoint3d(50, 50, 50), OdGePoint3d(60, 60, 60)));
  EXPECT_EQ(all.size(), 3u);
  EXPECT_FALSE(all.count(&inside));

  OdGeExtents3d extents;
  ASSERT_TRUE(index->extents(extents));
  EXPECT_EQ(extents.maxPoint(), OdGePoint3d(9.9e9, 1, 1));
}

TEST(SiSpatialIndex, AnIndexOfUnboundedThingsHasNoExtents) {
  BoxEntity none;
  const OdSiSpatialIndexPtr index = OdSiSpatialIndex::createObject(true, 10, 30, 30, 1e-10);
  index->insert(&none);
  OdGeExtents3d extents;
  EXPECT_FALSE(index->extents(extents));
  EXPECT_EQ(queryAll(*index, OdSi::Extent3d(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 1))),
            (std::map<OdSiEntity*, bool>{{&none, false}}));
}

TEST(SiSpatialIndex, AnEmptyBoxMeansNoExtents) {
  // An entity whose extents answer the empty box (1e20 .. -1e20) is not inside every query.
  BoxEntity empty;
  empty.m_box = OdGeExtents3d();
  BoxEntity bounded(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 1));
  const OdSiSpatialIndexPtr index = OdSiSpatialIndex::createObject(false, 0, 30, 30, 1e-10);
  index->insert(&empty);
  index->insert(&bounded);
  const OdSi::Extent3d far(OdGePoint3d(50, 50, 50), OdGePoint3d(60, 60, 60));
  EXPECT_EQ(queryAll(*index, far), (std::map<OdSiEntity*, bool>{{&empty, false}}));
  EXPECT_EQ(queryAll(*index, OdSi::OverallSpace::instance()),
            (std::map<OdSiEntity*, bool>{{&empty, false}, {&bounded, true}}));
  OdGeExtents3d extents;
  ASSERT_TRUE(index->extents(extents));
  EXPECT_EQ(extents.minPoint(), OdGePoint3d(0, 0, 0));
  EXPECT_EQ(extents.maxPoint(), OdGePoint3d(1, 1, 1));
  // A box that becomes the empty one after it went in: no extents either.
  BoxEntity later(OdGePoint3d(2, 2, 2), OdGePoint3d(3, 3, 3));
  index->insert(&later);
  later.m_box = OdGeExtents3d();
  EXPECT_EQ(queryAll(*index, far).count(&later), 1u);
  EXPECT_FALSE(queryAll(*index, far).at(&later));
}

TEST(SiSpatialIndex, RemoveClearExtentsAndTolerance) {
  BoxEntity a(OdGePoint3d(-200, 0, 0), OdGePoint3d(-100, 5, 5));
  BoxEntity b(OdGePoint3d(0, 0, 0), OdGePoint3d(50, 60, 70));
  BoxEntity none;
  const OdSiSpatialIndexPtr index = OdSiSpatialIndex::createObject(false, 0, 30, 30, 1e-9);
  EXPECT_EQ(index->maxDepth(), 30);
  EXPECT_EQ(index->maxNodeSize(), 30);
  index->setMaxDepth(12);
  index->setMaxNodeSize(7);
  EXPECT_EQ(index->maxDepth(), 12);
  EXPECT_EQ(index->maxNodeSize(), 7);
  // Without things the absolute tolerance is the relative one.
  EXPECT_EQ(index->tolerance().equalVector(), 1e-9);
  EXPECT_EQ(index->tolerance().equalPoint(), 1e-9);

  index->insert(&a);
  index->insert(&b);
  index->insert(&none);
  OdGeExtents3d extents;
  ASSERT_TRUE(index->extents(extents));
  EXPECT_EQ(extents.minPoint(), OdGePoint3d(-200, 0, 0));
  EXPECT_EQ(extents.maxPoint(), OdGePoint3d(50, 60, 70));
  // The largest of |min| and max: 200.
  EXPECT_DOUBLE_EQ(index->tolerance().equalPoint(), 200e-9);

  EXPECT_TRUE(index->remove(&a));
  EXPECT_FALSE(index->remove(&a));
  ASSERT_TRUE(index->extents(extents));
  EXPECT_EQ(extents.minPoint(), OdGePoint3d(0, 0, 0));
  EXPECT_DOUBLE_EQ(index->tolerance().equalPoint(), 70e-9);
  EXPECT_TRUE(index->remove(&none));
  EXPECT_EQ(queryAll(*index, OdSi::OverallSpace::instance()),
            (std::map<OdSiEntity*, bool>{{&b, true}}));

  index->insert(&none);
  index->clear();
  EXPECT_TRUE(queryAll(*index, OdSi::OverallSpace::instance()).empty());
  EXPECT_FALSE(index->extents(extents));
}

// Random boxes, points and unbounded things against random query boxes, checked by plain
// comparisons: a thing is found when its box meets the query box (x and y only in 2D), and one
// reported completely inside lies in the query box.
TEST(SiSpatialIndex, QueriesFindWhatABruteForceCheckFinds) {
  std::mt19937 random(20240611);
  std::uniform_real_distribution<double> coordinate(-100.0, 100.0);
  std::uniform_real_distribution<double> size(0.0, 30.0);
  for (const bool is2D : {false, true}) {
    SCOPED_TRACE(is2D ? "2D" : "3D");
    std::vector<BoxEntity> things(300);
    for (std::size_t i = 0; i < things.size(); ++i) {
      if (i % 25 == 0)
        continue; // no extents
      const OdGePoint3d low(coordinate(random), coordinate(random), coordinate(random));
      if (i % 25 == 1) {
        things[i] = BoxEntity(low, OdGePoint3d(low.x, 1e12, low.z));
        continue;
      }
      const double grow = i % 5 == 0 ? 0.0 : 1.0; // every fifth a point
      things[i] =
          BoxEntity(low, low + OdGeVector3d(size(random), size(random), size(random)) * grow);
    }
    const OdSiSpatialIndexPtr index = OdSiSpatialIndex::createObject(is2D, 0, 30, 20, 1e-10);
    for (BoxEntity& thing : things)
      index->insert(&thing);

    for (int round = 0; round < 60; ++round) {
      const OdGePoint3d low(coordinate(random), coordinate(random), coordinate(random));
      const OdGePoint3d high = low + OdGeVector3d(size(random), size(random), size(random)) * 2.0;
      const std::map<OdSiEntity*, bool> found = queryAll(*index, OdSi::Extent3d(low, high));
      for (BoxEntity& thing : things) {
        bool expected = true;
        bool inside = false;
        if (thing.m_box && thing.m_box->maxPoint().y < 1e10) {
          const OdGePoint3d& a = thing.m_box->minPoint();
          const OdGePoint3d& b = thing.m_box->maxPoint();
          expected = a.x <= high.x && b.x >= low.x && a.y <= high.y && b.y >= low.y &&
                     (is2D || (a.z <= high.z && b.z >= low.z));
          inside = a.x >= low.x && a.y >= low.y && a.z >= low.z && b.x <= high.x && b.y <= high.y &&
                   b.z <= high.z;
        }
        const auto visit = found.find(&thing);
        ASSERT_EQ(visit != found.end(), expected) << "thing " << (&thing - things.data());
        if (visit != found.end() && visit->second) {
          EXPECT_TRUE(inside) << "thing " << (&thing - things.data());
        }
      }
    }
    // The fixed shapes: everything, bounded things completely inside; only the unbounded ones.
    const std::map<OdSiEntity*, bool> all = queryAll(*index, OdSi::OverallSpace::instance());
    const std::map<OdSiEntity*, bool> none = queryAll(*index, OdSi::NoSpace::instance());
    EXPECT_EQ(all.size(), things.size());
    for (BoxEntity& thing : things) {
      const bool bounded = thing.m_box && thing.m_box->maxPoint().y < 1e10;
      EXPECT_EQ(all.at(&thing), bounded);
      EXPECT_EQ(none.count(&thing), bounded ? 0u : 1u);
    }
  }
}

// With the thread count above 1 the index locks: two threads insert and query one index.
TEST(SiSpatialIndex, TwoThreadsShareOneIndex) {
  const OdSiSpatialIndexPtr index = OdSiSpatialIndex::createObject(false, 0, 30, 20, 1e-10);
  std::vector<BoxEntity> things[2];
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < 200; ++i)
      things[side].emplace_back(OdGePoint3d(i, side * 1000, 0),
                                OdGePoint3d(i + 1, side * 1000 + 1, 1));
  odThreadsCounter() += 1;
  std::thread workers[2];
  for (int side = 0; side < 2; ++side)
    workers[side] = std::thread([&, side] {
      for (BoxEntity& thing : things[side]) {
        index->insert(&thing);
        queryAll(*index, OdSi::OverallSpace::instance());
      }
    });
  for (std::thread& worker : workers)
    worker.join();
  odThreadsCounter() -= 1;
  EXPECT_EQ(queryAll(*index, OdSi::OverallSpace::instance()).size(), 400u);
}

TEST(SiSpatialIndex, TheModuleRegistersTheIndexClassWhileItIsHeld) {
  const OdTestStartedRuntime runtime;
  EXPECT_THROW(
      {
        try {
          odsiReleaseModule();
        } catch (const OdError& error) {
          EXPECT_EQ(error.code(), eNotInitializedYet);
          throw;
        }
      },
      OdError);
  EXPECT_EQ(OdSiSpatialIndex::classDescriptor(), nullptr);

  odsiAcquireModule();
  odsiAcquireModule();
  OdRxClass* descriptor = OdSiSpatialIndex::classDescriptor();
  ASSERT_NE(descriptor, nullptr);
  EXPECT_EQ(descriptor->name(), OdString(u"OdSiSpatialIndex"));
  EXPECT_EQ(descriptor->parentClass(), OdRxObject::classDescriptor());
  EXPECT_TRUE(descriptor->createInstance().isNull());
  EXPECT_THROW(OdSiSpatialIndex::rxInit(), OdError);
  // The index needs no registration of its own and answers its class while registered.
  const OdSiSpatialIndexPtr index = OdSiSpatialIndex::createObject(false, 0, 30, 30, 1e-10);
  EXPECT_TRUE(index->supportsProtocol(OdSiSpatialIndex::classDescriptor()));

  odsiReleaseModule();
  EXPECT_NE(OdSiSpatialIndex::classDescriptor(), nullptr);
  odsiReleaseModule();
  EXPECT_EQ(OdSiSpatialIndex::classDescriptor(), nullptr);
  EXPECT_THROW(odsiReleaseModule(), OdError);
  EXPECT_THROW(OdSiSpatialIndex::rxUninit(), OdError);

  // A later acquire starts the module again.
  odsiAcquireModule();
  EXPECT_NE(OdSiSpatialIndex::classDescriptor(), nullptr);
  odsiReleaseModule();
}

} // namespace
