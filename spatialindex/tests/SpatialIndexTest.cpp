#include "spatialindex/OdSiModule.h"
#include "spatialindex/OdSiShapes.h"
#include "spatialindex/OdSiSpatialIndex.h"
#include "spatialindex/OdSiVolume.h"
#include "spatialindex/internal/OdSiIndexImpl.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/system/OdMutex.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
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

  // The extents are the tree's cubic root box over the bounded thing.
  OdGeExtents3d extents;
  ASSERT_TRUE(index->extents(extents));
  EXPECT_EQ(extents.minPoint(), OdGePoint3d(-9.9e9, 0, 0));
  EXPECT_EQ(extents.maxPoint(), OdGePoint3d(9.9e9, 1.98e10, 1.98e10));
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
  // A box that becomes the empty one after it went in: no extents either, so a query that
  // reaches its node reports it, not completely inside.
  BoxEntity later(OdGePoint3d(2, 2, 2), OdGePoint3d(3, 3, 3));
  index->insert(&later);
  later.m_box = OdGeExtents3d();
  const OdSi::Extent3d near(OdGePoint3d(2.4, 2.4, 2.4), OdGePoint3d(2.6, 2.6, 2.6));
  ASSERT_EQ(queryAll(*index, near).count(&later), 1u);
  EXPECT_FALSE(queryAll(*index, near).at(&later));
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
  // The tolerance asked above built the (empty) tree: a made the cubic root box
  // (-200, 0, 0)-(-100, 100, 100), which doubled toward b along z, y and x.
  OdGeExtents3d extents;
  ASSERT_TRUE(index->extents(extents));
  EXPECT_EQ(extents.minPoint(), OdGePoint3d(-200, -300, -300));
  EXPECT_EQ(extents.maxPoint(), OdGePoint3d(200, 100, 100));
  // The largest of |min| and max: 300.
  EXPECT_DOUBLE_EQ(index->tolerance().equalPoint(), 300e-9);

  EXPECT_TRUE(index->remove(&a));
  EXPECT_FALSE(index->remove(&a));
  ASSERT_TRUE(index->extents(extents));
  EXPECT_TRUE(extents.contains(*b.m_box));
  const double largest = std::max({std::fabs(extents.minPoint().x), std::fabs(extents.minPoint().y),
                                   std::fabs(extents.minPoint().z), extents.maxPoint().x,
                                   extents.maxPoint().y, extents.maxPoint().z});
  EXPECT_DOUBLE_EQ(index->tolerance().equalPoint(), largest * 1e-9);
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

// The tree

// A box shape that counts the tests made of it.
class CountingBox : public OdSi::Extent3d {
public:
  using OdSi::Extent3d::Extent3d;
  bool contains(const OdGeExtents3d& extents, bool planar, const OdGeTol& tol) const override {
    ++m_tests;
    return OdSi::Extent3d::contains(extents, planar, tol);
  }
  bool intersects(const OdGeExtents3d& extents, bool planar, const OdGeTol& tol) const override {
    ++m_tests;
    return OdSi::Extent3d::intersects(extents, planar, tol);
  }
  mutable int m_tests = 0;
};

TEST(SiSpatialIndex, PointAndSmallBoxQueriesTestFewOfManyThings) {
  // 100 489 disjoint unit boxes on a grid of pitch 2.
  std::vector<BoxEntity> things;
  things.reserve(317 * 317);
  for (int i = 0; i < 317; ++i) {
    for (int j = 0; j < 317; ++j)
      things.emplace_back(OdGePoint3d(2.0 * i, 2.0 * j, 0),
                          OdGePoint3d(2.0 * i + 1, 2.0 * j + 1, 0));
  }
  const OdSiSpatialIndexPtr index = OdSiSpatialIndex::createObject(true, 0, 30, 20, 1e-10);
  for (BoxEntity& thing : things)
    index->insert(&thing);
  struct Row {
    const char* name;
    OdGePoint3d low;
    OdGePoint3d high;
    std::size_t found;
  };
  const Row rows[] = {
      {"point", OdGePoint3d(300.5, 200.5, 0), OdGePoint3d(300.5, 200.5, 0), 1},
      {"small box", OdGePoint3d(300.5, 200.5, 0), OdGePoint3d(304.5, 202.5, 0), 6},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const CountingBox shape(row.low, row.high);
    EXPECT_EQ(queryAll(*index, shape).size(), row.found);
    EXPECT_LT(shape.m_tests, static_cast<int>(things.size() / 100));
  }
}

// 10 000 random boxes and points against 500 box, point and view-volume queries: a thing is
// found exactly when the shape meets its box, one reported completely inside lies in the shape;
// the same after half of the things are removed.
TEST(SiSpatialIndex, RandomQueriesMatchTheShapesOwnTests) {
  std::mt19937 random(20261216);
  std::uniform_real_distribution<double> coordinate(-1000.0, 1000.0);
  std::uniform_real_distribution<double> size(0.0, 40.0);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (const bool is2D : {true, false}) {
    SCOPED_TRACE(is2D ? "2D" : "3D");
    std::vector<BoxEntity> things(10000);
    for (std::size_t i = 0; i < things.size(); ++i) {
      const OdGePoint3d low(coordinate(random), coordinate(random), coordinate(random));
      const double grow = i % 7 == 0 ? 0.0 : 1.0;
      things[i] =
          BoxEntity(low, low + OdGeVector3d(size(random), size(random), size(random)) * grow);
    }
    const OdSiSpatialIndexPtr index = OdSiSpatialIndex::createObject(is2D, 0, 30, 20, 1e-10);
    for (std::size_t i = 0; i < things.size() / 2; ++i)
      index->insert(&things[i]);
    index->query(OdSi::NoSpace::instance(), *std::make_unique<Collector>()); // builds the tree
    for (std::size_t i = things.size() / 2; i < things.size(); ++i)
      index->insert(&things[i]); // straight into the tree, growing it
    std::vector<bool> present(things.size(), true);

    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(pass == 0 ? "all" : "after removals");
      for (int round = 0; round < 500; ++round) {
        std::unique_ptr<OdSiShape> shape;
        const OdGePoint3d at(coordinate(random), coordinate(random), coordinate(random));
        if (round % 3 == 0) {
          shape = std::make_unique<OdSi::Extent3d>(
              at, at + OdGeVector3d(size(random), size(random), size(random)) * 5.0);
        } else if (round % 3 == 1) {
          shape = std::make_unique<OdSi::Extent3d>(at, at);
        } else {
          OdGeVector3d direction(unit(random), unit(random), unit(random));
          if (direction.isZeroLength())
            direction = OdGeVector3d::kZAxis;
          const OdGeVector3d up = direction.perpVector();
          shape = std::make_unique<OdSi::Volume>(at, direction, up, direction.crossProduct(up), 0.6,
                                                 0.4, false, false, round % 2 == 0, 5.0,
                                                 round % 4 == 0, 900.0);
        }
        const OdGeTol tol = index->tolerance();
        const std::map<OdSiEntity*, bool> found = queryAll(*index, *shape);
        for (std::size_t i = 0; i < things.size(); ++i) {
          const bool expected = present[i] && shape->intersects(*things[i].m_box, is2D, tol);
          const auto visit = found.find(&things[i]);
          ASSERT_EQ(visit != found.end(), expected) << "thing " << i << " round " << round;
          if (visit != found.end() && visit->second) {
            EXPECT_TRUE(shape->contains(*things[i].m_box, is2D, tol)) << "thing " << i;
          }
        }
      }
      for (std::size_t i = 0; i < things.size(); i += 2) {
        if (pass == 0) {
          EXPECT_TRUE(index->remove(&things[i]));
          present[i] = false;
        }
      }
    }
  }
}

TEST(SiSpatialIndex, TheRootDoublesAndTheLeavesAtTheDepthLimitGrow) {
  // Far outside: the root box doubles once per level, axis after axis.
  BoxEntity first(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0));
  BoxEntity far(OdGePoint3d(6, 2, 0), OdGePoint3d(7, 3, 0));
  const OdSiSpatialIndexPtr index = OdSiSpatialIndex::createObject(true, 0, 30, 20, 1e-10);
  index->insert(&first);
  OdGeExtents3d extents;
  ASSERT_TRUE(index->extents(extents)); // builds the tree: box 0..1
  index->insert(&far);
  ASSERT_TRUE(index->extents(extents));
  // y doubles up to 2, x to 2, y to 4, x to 4; y, already past the thing's top, doubles down to
  // -4, and x up to 8.
  EXPECT_EQ(extents.minPoint(), OdGePoint3d(0, -4, 0));
  EXPECT_EQ(extents.maxPoint(), OdGePoint3d(8, 4, 0));

  // A depth limit of 1 and nodes of 2: the leaves below the root keep every thing.
  std::vector<BoxEntity> things;
  for (int i = 0; i < 50; ++i)
    things.emplace_back(OdGePoint3d(i % 2 == 0 ? 1 : 90, i, 0),
                        OdGePoint3d(i % 2 == 0 ? 2 : 91, i + 0.5, 0));
  const OdSiSpatialIndexPtr shallow = OdSiSpatialIndex::createObject(true, 0, 1, 2, 1e-10);
  for (BoxEntity& thing : things)
    shallow->insert(&thing);
  EXPECT_EQ(queryAll(*shallow, OdSi::OverallSpace::instance()).size(), things.size());
  int nodes = 0;
  int depth = 0;
  static_cast<const OdSi::IndexImpl&>(*shallow).treeStatistics(nodes, depth);
  EXPECT_EQ(depth, 1);
  EXPECT_EQ(nodes, 3);
}

TEST(SiSpatialIndex, ZNeverDecidesIn2DAndMovedThingsAreStillRemoved) {
  // In 2D boxes apart only in z are found together.
  BoxEntity low(OdGePoint3d(0, 0, -500), OdGePoint3d(1, 1, -400));
  BoxEntity high(OdGePoint3d(0, 0, 400), OdGePoint3d(1, 1, 500));
  const OdSiSpatialIndexPtr index = OdSiSpatialIndex::createObject(true, 0, 30, 1, 1e-10);
  index->insert(&low);
  index->insert(&high);
  EXPECT_EQ(
      queryAll(*index, OdSi::Extent3d(OdGePoint3d(0.5, 0.5, 0), OdGePoint3d(0.5, 0.5, 0))).size(),
      2u);

  // A thing that moved after it went in: the guided descent misses it, the whole walk removes
  // it, and the answer says so.
  std::vector<BoxEntity> things;
  for (int i = 0; i < 40; ++i)
    things.emplace_back(OdGePoint3d(i, i, 0), OdGePoint3d(i + 0.5, i + 0.5, 0));
  const OdSiSpatialIndexPtr moving = OdSiSpatialIndex::createObject(true, 0, 30, 2, 1e-10);
  for (BoxEntity& thing : things)
    moving->insert(&thing);
  EXPECT_EQ(queryAll(*moving, OdSi::OverallSpace::instance()).size(), things.size());
  things[3].m_box = OdGeExtents3d(OdGePoint3d(38, 38, 0), OdGePoint3d(38.5, 38.5, 0));
  EXPECT_TRUE(moving->remove(&things[3]));
  EXPECT_EQ(queryAll(*moving, OdSi::OverallSpace::instance()).count(&things[3]), 0u);
  EXPECT_FALSE(moving->remove(&things[3]));

  // Removing the last thing leaves no extents.
  for (BoxEntity& thing : things)
    moving->remove(&thing);
  OdGeExtents3d extents;
  EXPECT_FALSE(moving->extents(extents));
}

} // namespace
