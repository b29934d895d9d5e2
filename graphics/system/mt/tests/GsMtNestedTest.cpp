#include "graphics/system/device/OdGsBaseVectorizeDevice.h"
#include "graphics/system/model/OdGsBaseModel.h"
#include "graphics/system/mt/tests/GsMtFixture.h"
#include "graphics/system/nodes/OdGsBlockNode.h"
#include "graphics/system/nodes/OdGsBlockReferenceNode.h"
#include "graphics/system/nodes/OdGsContainerNode.h"
#include "graphics/system/nodes/OdGsMInsertBlockNode.h"
#include "graphics/system/nodes/OdGsReferenceImpl.h"
#include "graphics/system/testsupport/OdTestGsCacheFakes.h"
#include "graphics/system/testsupport/OdTestGsScene.h"
#include "runtime/system/OdMutex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <vector>

#include <unistd.h>

namespace {

// The test scene, with block caching: model space lists plain entities and references of block
// A; A holds entities and two references of block B. Alike references of A share one definition
// (and A's references of B share B's); sheared ones cannot be split into axes and get plain
// contents of their own.
class GsMtNested : public GsMtFixture {
protected:
  // An entity of a block that may be regenerated on any thread, or only on thread 0. Entities of
  // plain contents are listed by several references at once: they keep no node.
  class BlockEntity : public OdTestDrawable {
  public:
    bool m_anyThread = true;

  protected:
    OdUInt32 subRegenFlags() const override { return m_anyThread ? 3 : 0; }
  };

  // A polyline entity of a block, counting its draws and the threads that drew it.
  OdTestDrawablePtr blockEntity(const OdGePoint3d& from, bool anyThread) {
    OdSmartPtr<BlockEntity> entity = OdRxObjectImpl<BlockEntity>::createObject();
    entity->m_anyThread = anyThread;
    entity->m_setAttributes = [](OdGiDrawableTraits*) -> OdUInt32 { return 1; };
    entity->m_worldDraw = [this, from, anyThread](OdGiWorldDraw* draw) {
      ++m_nestedDraws;
      if (m_askTransform && anyThread) {
        OdGeMatrix3d transform; // what it draws depends on where it is placed
        draw->geometry().getModelToWorldTransform(transform);
      }
      {
        std::lock_guard<std::mutex> lock(m_threadsLock);
        m_nestedThreads[anyThread ? 0 : 1].insert(static_cast<OdUInt32>(gettid()));
      }
      const OdGePoint3d points[3] = {from, from + OdGeVector3d(1.5, 0, 0),
                                     from + OdGeVector3d(1.5, 1, 0)};
      draw->geometry().polyline(3, points);
      return true;
    };
    m_keep.push_back(entity);
    return OdTestDrawablePtr(entity.get());
  }

  // Blocks keep their nodes, so that the references of one block find one block node.
  static OdTestGsDrawablePtr makeBlock(std::vector<OdTestDrawablePtr> entities) {
    OdTestGsDrawablePtr block = odTestNewGsDrawable();
    block->m_setAttributes = [](OdGiDrawableTraits*) -> OdUInt32 { return 0x2; };
    block->m_worldDraw = [entities](OdGiWorldDraw* draw) {
      for (const OdTestDrawablePtr& entity : entities)
        draw->geometry().draw(entity.get());
      return true;
    };
    return block;
  }

  // Multiple inserts of A (a grid of 2 × 3) and references of B with two attributes each come
  // after the references of A.
  void buildScene(int shared, int sheared, int plain, int grids = 0, int attributed = 0) {
    std::vector<OdTestDrawablePtr> innerEntities;
    for (int i = 0; i < 3; ++i)
      innerEntities.push_back(blockEntity(OdGePoint3d(0.2 + 0.8 * i, 2.6, 0), false));
    m_blockB = makeBlock(innerEntities);
    std::vector<OdTestDrawablePtr> outerEntities;
    for (int i = 0; i < 5; ++i)
      outerEntities.push_back(blockEntity(OdGePoint3d(0.2 + 0.9 * i, 0.2, 0), true));
    for (int i = 0; i < 2; ++i) {
      OdTestDrawablePtr nested = odTestNewDrawable();
      m_scene.makeReference(*nested, m_blockB.get(),
                            OdGeMatrix3d::translation(OdGeVector3d(1.5 * i, 0.5 * i, 0)));
      outerEntities.push_back(nested);
      m_keep.push_back(nested);
    }
    m_blockA = makeBlock(outerEntities);
    int cell = 0;
    auto place = [&cell]() {
      const OdGeVector3d offset(2.0 + (cell % 12) * 8.0, 2.0 + (cell / 12) * 7.0, 0);
      ++cell;
      return OdGeMatrix3d::translation(offset);
    };
    for (int i = 0; i < shared + sheared; ++i) {
      OdTestGsDrawablePtr reference = odTestNewGsDrawable();
      reference->m_regenFlags = 3;
      OdGeMatrix3d transform = place();
      if (i >= shared)
        transform = transform * shear(0.3 + 0.01 * i);
      m_scene.makeReference(*reference, m_blockA.get(), transform);
      m_scene.m_topLevel.push_back(reference);
    }
    for (int i = 0; i < grids; ++i) {
      OdTestGsDrawablePtr grid = odTestNewGsDrawable();
      grid->m_regenFlags = 3;
      m_scene.makeGrid(*grid, m_blockA.get(), place(), OdGeVector3d(2.5, 3.0, 0));
      m_scene.m_topLevel.push_back(grid);
    }
    for (int i = 0; i < attributed; ++i) {
      OdTestGsDrawablePtr reference = odTestNewGsDrawable();
      reference->m_regenFlags = 3;
      const OdGeMatrix3d transform = place();
      std::vector<OdTestGsDrawablePtr> attributes;
      for (int k = 0; k < 2; ++k) {
        OdTestGsDrawablePtr attribute = odTestNewGsDrawable();
        attribute->m_setAttributes = [](OdGiDrawableTraits*) -> OdUInt32 { return 1; };
        const OdGePoint3d from = transform * OdGePoint3d(0.5 + 2.0 * k, 5.0, 0);
        attribute->m_worldDraw = [from](OdGiWorldDraw* draw) {
          const OdGePoint3d points[2] = {from, from + OdGeVector3d(1.5, 0.5, 0)};
          draw->geometry().polyline(2, points);
          return true;
        };
        m_scene.m_accessor.setKind(attribute.get(), OdGiIndirectEntityAccessor::kAttribute);
        attributes.push_back(attribute);
        m_attributes.push_back(attribute);
      }
      m_scene.makeReference(*reference, m_blockB.get(), transform);
      reference->m_worldDraw = [inner = reference->m_worldDraw, attributes](OdGiWorldDraw* draw) {
        inner(draw);
        draw->geometry().beginAttributeSegment();
        for (const OdTestGsDrawablePtr& attribute : attributes)
          draw->geometry().draw(attribute.get());
        return true;
      };
      m_scene.m_topLevel.push_back(reference);
    }
    for (int i = 0; i < plain; ++i) {
      OdTestGsDrawablePtr entity = odTestNewGsDrawable();
      entity->m_regenFlags = 3;
      entity->m_setAttributes = [](OdGiDrawableTraits*) -> OdUInt32 { return 1; };
      const OdGeMatrix3d transform = place();
      entity->m_worldDraw = [transform](OdGiWorldDraw* draw) {
        const OdGePoint3d points[2] = {transform * OdGePoint3d(0, 0, 0),
                                       transform * OdGePoint3d(4, 4, 0)};
        draw->geometry().polyline(2, points);
        return true;
      };
      m_scene.m_topLevel.push_back(entity);
    }
    m_scene.m_view->add(m_scene.m_modelSpace.get(), &m_scene.m_model);
  }

  static OdGeMatrix3d shear(double amount) {
    OdGeMatrix3d matrix;
    matrix(0, 1) = amount;
    return matrix;
  }

  struct Result {
    std::vector<std::vector<double>> primitives; // sorted points of every drawn primitive
    std::vector<std::pair<int, int>> pixels;
    std::vector<OdGeExtents3d> nodeExtents;
    OdGeExtents3d containerExtents;
    int nestedDraws = 0;
  };
  Result regenerate(bool multithreaded) {
    m_device->setOptions(OdGsBaseVectorizeDevice::kMtRegen, multithreaded);
    m_scene.m_model.invalidate(OdGsModel::kInvalidateAll);
    m_device->invalidate();
    m_nestedDraws = 0;
    m_nestedThreads[0].clear();
    m_nestedThreads[1].clear();
    m_device->update();
    Result result;
    for (const OdTestGsDrawn& drawn : m_device->frame()) {
      std::vector<double> points;
      for (const OdGePoint3d& point : drawn.primitive.points)
        points.insert(points.end(), {point.x, point.y, point.z});
      result.primitives.push_back(points);
    }
    std::sort(result.primitives.begin(), result.primitives.end());
    OdTestRasterizer grid(200, 200);
    m_device->paint(grid);
    result.pixels = grid.litPixels();
    for (const OdTestGsDrawablePtr& entity : m_scene.m_topLevel) {
      OdGeExtents3d extents;
      if (auto* node = dynamic_cast<OdGsEntityNode*>(entity->gsNode()))
        node->extents(extents);
      result.nodeExtents.push_back(extents);
    }
    if (auto* container = dynamic_cast<OdGsContainerNode*>(m_scene.m_modelSpace->gsNode()))
      container->extents(result.containerExtents);
    result.nestedDraws = m_nestedDraws.load();
    return result;
  }

  static void expectSame(const Result& multi, const Result& single) {
    ASSERT_FALSE(single.pixels.empty());
    EXPECT_EQ(multi.pixels, single.pixels);
    ASSERT_EQ(multi.primitives.size(), single.primitives.size());
    for (std::size_t i = 0; i < single.primitives.size(); ++i) {
      ASSERT_EQ(multi.primitives[i].size(), single.primitives[i].size()) << i;
      for (std::size_t j = 0; j < single.primitives[i].size(); ++j)
        EXPECT_NEAR(multi.primitives[i][j], single.primitives[i][j], 1e-9) << i;
    }
    ASSERT_EQ(multi.nodeExtents.size(), single.nodeExtents.size());
    for (std::size_t i = 0; i < single.nodeExtents.size(); ++i) {
      EXPECT_TRUE(multi.nodeExtents[i].minPoint().isEqualTo(single.nodeExtents[i].minPoint())) << i;
      EXPECT_TRUE(multi.nodeExtents[i].maxPoint().isEqualTo(single.nodeExtents[i].maxPoint())) << i;
    }
    ASSERT_TRUE(single.containerExtents.isValidExtents());
    EXPECT_TRUE(multi.containerExtents.minPoint().isEqualTo(single.containerExtents.minPoint()));
    EXPECT_TRUE(multi.containerExtents.maxPoint().isEqualTo(single.containerExtents.maxPoint()));
  }

  OdGsBlockReferenceNode* referenceNode(std::size_t index) const {
    return dynamic_cast<OdGsBlockReferenceNode*>(m_scene.m_topLevel[index]->gsNode());
  }

  OdTestGsDrawablePtr m_blockA;
  OdTestGsDrawablePtr m_blockB;
  std::vector<OdTestDrawablePtr> m_keep;
  std::vector<OdTestGsDrawablePtr> m_attributes;
  std::atomic<int> m_nestedDraws{0};
  bool m_askTransform = false;
  std::mutex m_threadsLock;
  std::set<OdUInt32> m_nestedThreads[2]; // of A's entities, of B's
  OdTestGsScene m_scene{*m_device};      // its end deletes the nodes before the blocks go
};

TEST_F(GsMtNested, SharedAndPlainNestedContentsOnFourThreadsGiveTheSingleThreadResult) {
  TestThreadPoolCounts counts(4, 2);
  buildScene(24, 12, 60);
  const Result single = regenerate(false);
  // One regeneration of A's shared definition (5 entities and B's definition, 3) and, for each
  // sheared reference, A's entities and B's twice in plain contents.
  EXPECT_EQ(single.nestedDraws, 5 + 3 + 12 * (5 + 2 * 3));
  ASSERT_NE(referenceNode(0), nullptr);
  ASSERT_NE(referenceNode(0)->impl(), nullptr);
  EXPECT_TRUE(referenceNode(0)->impl()->isShared());
  EXPECT_FALSE(referenceNode(30)->impl()->isShared());

  const Result multi = regenerate(true);
  EXPECT_EQ(m_device->threadCount(0), 4);
  EXPECT_EQ(odThreadsCounter().load(), 1);
  EXPECT_TRUE(m_device->m_errors.empty());
  // The shared definitions were still regenerated once each; nested lists went to the threads.
  EXPECT_EQ(multi.nestedDraws, single.nestedDraws);
  EXPECT_EQ(m_nestedThreads[0].count(static_cast<OdUInt32>(gettid())), 0u); // all on pool threads
  EXPECT_EQ(m_nestedThreads[1].size(), 1u); // single-thread-only: thread 0's
  expectSame(multi, single);
  OdGsBlockNode* blockNode = referenceNode(0)->blockNode();
  ASSERT_NE(blockNode, nullptr);
  EXPECT_EQ(blockNode->sharedDefinitionCount(), 1u);
  for (std::size_t i = 1; i < 24; ++i)
    EXPECT_EQ(referenceNode(i)->impl()->firstNode(), referenceNode(0)->impl()->firstNode()) << i;
  auto* definition = static_cast<OdGsSharedReferenceImpl*>(referenceNode(0)->impl())->definition();
  EXPECT_EQ(definition->flagWord().load() & OdGsSharedRefDefinition::kMtRegenRunning, 0);

  // A second multithreaded run over the built lists gives the same again.
  expectSame(regenerate(true), single);
}

TEST_F(GsMtNested, GridsAndAttributesOnThreadsGiveTheSingleThreadResult) {
  TestThreadPoolCounts counts(4, 2);
  buildScene(4, 4, 20, 6, 6);
  const Result single = regenerate(false);
  auto* grid = dynamic_cast<OdGsMInsertBlockNode*>(m_scene.m_topLevel[8]->gsNode());
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->columns(), 3);
  ASSERT_NE(referenceNode(14)->firstAttributeNode(), nullptr);
  const Result multi = regenerate(true);
  EXPECT_EQ(odThreadsCounter().load(), 1);
  EXPECT_TRUE(m_device->m_errors.empty());
  EXPECT_EQ(multi.nestedDraws, single.nestedDraws);
  // The grid's extents reach over every cell on threads too (the node extents compare below).
  expectSame(multi, single);
  ASSERT_NE(referenceNode(14)->firstAttributeNode(), nullptr);
  EXPECT_NE(referenceNode(14)->firstAttributeNode()->nextEntity(), nullptr);
}

TEST_F(GsMtNested, ModifiedReferencesRegeneratedOnThreadsRedrawTheirRegions) {
  // The regions are invalidated by the thread that drives the run, as a marshalled call.
  TestThreadPoolCounts counts(4, 2);
  m_device->m_partialUpdate = true;
  buildScene(24, 12, 12);
  m_device->setOptions(OdGsBaseVectorizeDevice::kMtRegen, true);
  m_device->update();
  const Result before = regenerate(true);
  for (std::size_t i = 0; i < 36; i += 3)
    m_scene.m_model.onModified(m_scene.m_topLevel[i].get(), m_scene.m_modelSpace.get());
  m_device->update();
  EXPECT_EQ(odThreadsCounter().load(), 1);
  EXPECT_TRUE(m_device->m_errors.empty());
  OdTestRasterizer grid(200, 200);
  m_device->paint(grid);
  EXPECT_EQ(grid.litPixels(), before.pixels);
}

TEST_F(GsMtNested, SharedWorkGivenUpForATransformAwareEntityEndsInPlainContents) {
  // On threads, shared contents whose entity asks for its transform are given up; the
  // references draw from plain contents of their own instead, and the frame stays the same.
  TestThreadPoolCounts counts(4, 2);
  m_askTransform = true;
  buildScene(12, 0, 12);
  const Result single = regenerate(false);
  const Result multi = regenerate(true);
  EXPECT_EQ(odThreadsCounter().load(), 1);
  EXPECT_TRUE(m_device->m_errors.empty());
  expectSame(multi, single);
  for (std::size_t i = 0; i < 12; ++i) {
    ASSERT_NE(referenceNode(i)->impl(), nullptr) << i;
    EXPECT_FALSE(referenceNode(i)->impl()->isShared()) << i;
  }
}

} // namespace
