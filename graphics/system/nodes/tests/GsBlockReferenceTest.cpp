/*
 * Checks how block references and multiple inserts are cached, shared, invalidated, clipped and
 * selected. The tests build blocks from fake drawables whose draw functions are lambdas, place
 * them through references in model space, run a device update, and then look at the nodes, the
 * number of entity draws and the painted pixels. The wanted pixels are rasterised straight from
 * the transforms, so they do not depend on the cache under test. The device switch m_queryB
 * chooses shared or plain contents, and m_queryC chooses whether a selection is answered from the
 * cache. Tests that rebuild the scene erase the view's roots and delete the nodes before they let
 * the drawables go.
 */
#include "graphics/system/nodes/OdGsBlockReferenceNode.h"

#include "graphics/system/device/OdGsBaseVectorizeDevice.h"
#include "graphics/system/model/OdGsBaseModel.h"
#include "graphics/system/nodes/OdGsAwareFlags.h"
#include "graphics/system/nodes/OdGsBlockNode.h"
#include "graphics/system/nodes/OdGsContainerNode.h"
#include "graphics/system/nodes/OdGsMInsertBlockNode.h"
#include "graphics/system/nodes/OdGsReferenceImpl.h"
#include "graphics/system/testsupport/OdTestGsCacheFakes.h"
#include "graphics/system/testsupport/OdTestGsDevice.h"
#include "graphics/system/testsupport/OdTestGsFixture.h"
#include "graphics/system/testsupport/OdTestGsScene.h"
#include "graphics/vectorise/OdGiClipBoundary.h"
#include "graphics/vectorise/OdGiPathNode.h"
#include "graphics/vectorise/OdGsSelectionReactor.h"
#include "graphics/vectorise/select/OdGiSelectProc.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <vector>

namespace {

constexpr double kHalfPi = 1.5707963267948966;

// Pushes a clip to the rectangle (in the block's coordinates); the boundary outlives the draw.
void pushRectangleClip(OdGiWorldDraw* draw, const OdGePoint2d& low, const OdGePoint2d& high) {
  // Each call refills and passes this same object, so a test can have only one rectangle in force
  // at a time.
  static OdGiClipBoundary boundary;
  boundary.m_Points.clear();
  // The corners go round the rectangle from the low one: (0, 0) and (3.5, 5) give (0, 0), (3.5,
  // 0), (3.5, 5), (0, 5).
  for (const OdGePoint2d& corner :
       {low, OdGePoint2d(high.x, low.y), high, OdGePoint2d(low.x, high.y)})
    boundary.m_Points.append(corner);
  draw->geometry().pushClipBoundary(&boundary);
}

// The test scene (a 200 x 200 device showing world (0, 0)-(100, 100), two pixels to the unit);
// model space lists the references the test makes.
class GsBlockReference : public OdTestGsFixture {
protected:
  // A block of `count` entities: short diagonal polylines on a row from (1, 1), 3 units apart.
  OdTestGsDrawablePtr makeBlock(int count) {
    OdTestGsDrawablePtr block = odTestNewGsDrawable();
    m_blocks.push_back(block); // outlives the nodes
    std::vector<OdTestGsDrawablePtr> entities;
    for (int i = 0; i < count; ++i) {
      OdTestGsDrawablePtr entity = odTestNewGsDrawable();
      entity->m_setAttributes = [](OdGiDrawableTraits*) -> OdUInt32 { return 1; };
      // Entity 1 runs (4, 1), (6, 1), (6, 4), which leaves a gap of one unit after entity 0.
      // expected() repeats this formula, so the two must change together.
      const OdGePoint3d from(1.0 + 3.0 * i, 1.0, 0.0);
      entity->m_worldDraw = [from](OdGiWorldDraw* draw) {
        const OdGePoint3d points[3] = {from, from + OdGeVector3d(2, 0, 0),
                                       from + OdGeVector3d(2, 3, 0)};
        draw->geometry().polyline(3, points);
        return true;
      };
      entities.push_back(entity);
      // Collects the entities of all blocks a test makes, so that blockWorldDraws can count them
      // and a test can swap an entity's draw function. A test that counts draws per case has to
      // clear the list between cases.
      m_blockEntities.push_back(entity);
    }
    block->m_setAttributes = [](OdGiDrawableTraits*) -> OdUInt32 { return 0x2; };
    // The lambda holds the entities by smart pointer, so they live as long as the block's draw
    // function. It captures the drawables and not their functions, so a m_worldDraw replaced later
    // is the one that runs.
    block->m_worldDraw = [entities](OdGiWorldDraw* draw) {
      for (const OdTestGsDrawablePtr& entity : entities)
        draw->geometry().draw(entity.get());
      return true;
    };
    return block;
  }

  // A reference of the block under the transform; `before` runs first (a clip, own geometry).
  OdTestGsDrawablePtr addReference(const OdTestGsDrawablePtr& block, const OdGeMatrix3d& transform,
                                   std::function<void(OdGiWorldDraw*)> before = nullptr,
                                   OdDbStub* id = nullptr) {
    OdTestGsDrawablePtr reference = odTestNewGsDrawable(id);
    m_scene.makeReference(*reference, block.get(), transform, std::move(before));
    // References are listed in the order they are made, so a test finds its first one at index 0
    // and the latest at back().
    m_scene.m_topLevel.push_back(reference);
    return reference;
  }

  // A multiple insert of the block in columns 20 apart and rows 25 apart (3 and 2 unless given)
  // under `insert`; then `attributes` (when given) draws in the attribute segment.
  OdTestGsDrawablePtr addGrid(const OdTestGsDrawablePtr& block, const OdGeMatrix3d& insert,
                              std::function<void(OdGiWorldDraw*)> attributes = nullptr,
                              int columns = 3, int rows = 2) {
    OdTestGsDrawablePtr mInsert = odTestNewGsDrawable();
    m_scene.makeGrid(*mInsert, block.get(), insert, OdGeVector3d(20, 25, 0), std::move(attributes),
                     columns, rows);
    m_scene.m_topLevel.push_back(mInsert);
    return mInsert;
  }

  // The product applies from right to left: scale, then turn about the origin, then move. With
  // (20, 60) and a quarter turn, the block point (1, 1) turns to (-1, 1) and lands on (19, 61).
  static OdGeMatrix3d placed(double x, double y, double scale = 1.0, double angle = 0.0) {
    return OdGeMatrix3d::translation(OdGeVector3d(x, y, 0)) *
           OdGeMatrix3d::rotation(angle, OdGeVector3d::kZAxis) * OdGeMatrix3d::scaling(scale);
  }

  // Model space becomes persistent (id 1), opened by id as a database's is.
  void persistModelSpace() {
    // Call this before showModelSpace, so that the root already has its id when its node is made.
    // The open table is given a raw pointer and is reached through a free function, so the tests
    // that call this clear the table when they end.
    m_scene.m_model.setOpenDrawableFn(&odTestGsOpen);
    m_scene.m_modelSpace->m_id = odTestGsStub(1);
    odTestGsOpenable()[odTestGsStub(1)] = m_scene.m_modelSpace.get();
    m_scene.m_context.m_drawables[odTestGsStub(1)] = m_scene.m_modelSpace; // the view's root
  }

  // The update regenerates before it returns, so the nodes, the frame and the draw counts can be
  // read straight afterwards. A second call in one test needs eraseAll first, or model space would
  // be added to the view twice.
  void showModelSpace() {
    m_scene.m_view->add(m_scene.m_modelSpace.get(), &m_scene.m_model);
    m_device->update();
  }

  // Null both when the drawable has no node and when its node is of another class, as it is for a
  // plain entity or a container.
  OdGsBlockReferenceNode* nodeOf(const OdTestGsDrawablePtr& reference) const {
    return dynamic_cast<OdGsBlockReferenceNode*>(reference->gsNode());
  }
  // This is the measure of caching: a frame played from recordings leaves the sum as it was, and
  // each regeneration of a block of n entities adds n.
  int blockWorldDraws() const {
    int draws = 0;
    for (const OdTestGsDrawablePtr& entity : m_blockEntities)
      draws += entity->m_worldDraws;
    return draws;
  }

  // The grid has the size of the test device, 200 by 200, and expected() uses the same size so
  // that the lit pixels of the two can be compared directly.
  OdTestRasterizer paint() const {
    OdTestRasterizer grid(200, 200);
    m_device->paint(grid);
    return grid;
  }
  // The block's polylines under each transform, rasterised through the view.
  OdTestRasterizer expected(int count, const std::vector<OdGeMatrix3d>& transforms) const {
    OdTestRasterizer grid(200, 200);
    const OdGeMatrix3d toDevice = m_scene.m_view->worldToDeviceMatrix();
    // The test entities set no colour of their own, so they are drawn with the colour of default
    // traits.
    const OdUInt32 colour = grid.colourOf(OdGiSubEntityTraitsValues());
    for (const OdGeMatrix3d& transform : transforms)
      for (int i = 0; i < count; ++i) {
        // For placed(40, 30) the first point goes from (1, 1) to world (41, 31) and then to device
        // (82, 138), as x doubles and y becomes 2 * (100 - y).
        const OdGePoint3d from(1.0 + 3.0 * i, 1.0, 0.0);
        std::vector<OdGePoint3d> points = {from, from + OdGeVector3d(2, 0, 0),
                                           from + OdGeVector3d(2, 3, 0)};
        for (OdGePoint3d& point : points)
          point = toDevice * (transform * point);
        grid.drawPolyline(points, colour);
      }
    return grid;
  }
  static void expectSamePixels(const OdTestRasterizer& actual, const OdTestRasterizer& wanted) {
    // Without this check two blank pictures would count as a match. The macro leaves this helper
    // and not the calling test, which runs on with the failure recorded.
    ASSERT_FALSE(wanted.litPixels().empty());
    EXPECT_EQ(actual.litPixels(), wanted.litPixels());
  }

  std::vector<OdTestGsDrawablePtr> m_blockEntities;
  // Tests also put attributes and nested references here, because a lambda or a node may refer to
  // them by raw pointer for as long as the scene lives.
  std::vector<OdTestGsDrawablePtr> m_blocks;
  OdTestGsScene m_scene{*m_device}; // its end deletes the nodes before the blocks go
};

// The contents are tested through the references that hold them.
using GsReferenceContents = GsBlockReference;

// The two references differ in position and rotation only. Neither is part of what sharing
// compares, so a single recording must serve both and be turned and moved when it is played.
TEST_F(GsBlockReference, AReferenceDrawsItsBlockTransformed) {
  const OdTestGsDrawablePtr block = makeBlock(3);
  addReference(block, placed(40, 30));
  addReference(block, placed(20, 60, 1.0, kHalfPi));
  showModelSpace();

  OdGsBlockReferenceNode* first = nodeOf(m_scene.m_topLevel[0]);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isReference());
  ASSERT_NE(first->blockNode(), nullptr);
  EXPECT_EQ(first->blockNode(), nodeOf(m_scene.m_topLevel[1])->blockNode());
  EXPECT_EQ(first->blockNode()->referenceCount(), 2u);
  // Equal traits and scale: one shared regeneration of the block for both.
  EXPECT_TRUE(first->impl()->isShared());
  // Three entities drawn once each; a regeneration for each reference would make it six.
  EXPECT_EQ(blockWorldDraws(), 3);
  expectSamePixels(paint(), expected(3, {placed(40, 30), placed(20, 60, 1.0, kHalfPi)}));

  // Extents are the placed ones: (41, 31)-(49, 34) and the turned copy.
  OdGeExtents3d extents;
  // The block spans (1, 1) to (9, 4), since its third entity starts at x = 7 and is 2 wide and 3
  // high. Moved by (40, 30) that gives the corners checked here.
  ASSERT_TRUE(first->extents(extents));
  EXPECT_NEAR(extents.minPoint().x, 41.0, 1e-9);
  EXPECT_NEAR(extents.maxPoint().y, 34.0, 1e-9);

  // A redraw plays the cache: nothing draws again, the frame is the same.
  m_device->invalidate();
  m_device->update();
  EXPECT_EQ(blockWorldDraws(), 3);
  expectSamePixels(paint(), expected(3, {placed(40, 30), placed(20, 60, 1.0, kHalfPi)}));
}

TEST_F(GsBlockReference, FiftyReferencesAlikeShareOneRegenerationAndAScaledOneAddsAnother) {
  const OdTestGsDrawablePtr block = makeBlock(2);
  std::vector<OdGeMatrix3d> transforms;
  for (int i = 0; i < 50; ++i) {
    // Scales within 1e-10 of each other count as equal: all draw at the first one's.
    const double x = 2.0 + (i % 10) * 9.5;
    // The integer division gives the row: i = 49 stands in column 9 of row 4, at (87.5, 78). A
    // block of two entities reaches only to x = 6, so columns 9.5 apart do not overlap.
    const double y = 2.0 + (i / 10) * 19.0;
    transforms.push_back(placed(x, y));
    addReference(block, placed(x, y, i % 2 ? 1.0 + 1e-12 : 1.0));
  }
  showModelSpace();
  // The whole block is regenerated once, two entities, however many references play it.
  EXPECT_EQ(blockWorldDraws(), 2);
  OdGsBlockNode* blockNode = nodeOf(m_scene.m_topLevel[0])->blockNode();
  EXPECT_EQ(blockNode->sharedDefinitionCount(), 1u);
  for (const OdTestGsDrawablePtr& reference : m_scene.m_topLevel)
    EXPECT_EQ(nodeOf(reference)->impl()->firstNode(),
              nodeOf(m_scene.m_topLevel[0])->impl()->firstNode());
  EXPECT_EQ(m_device->frame().size(), 100u); // every reference played the two recordings
  expectSamePixels(paint(), expected(2, transforms));

  // A scale of 2 is far outside the tolerance, so this reference needs a definition of its own.
  // Its regeneration adds two draws to the earlier two, while the fifty others go on playing what
  // they have.
  transforms.push_back(placed(60, 90, 2.0));
  addReference(block, transforms.back());
  m_scene.m_model.onAdded(m_scene.m_topLevel.back().get(), m_scene.m_modelSpace.get());
  m_device->invalidate();
  m_device->update();
  EXPECT_EQ(blockWorldDraws(), 4);
  EXPECT_EQ(blockNode->sharedDefinitionCount(), 2u);
  expectSamePixels(paint(), expected(2, transforms));
}

// Runs the same drawables twice, once with block caching and once without, and demands the same
// primitives and pixels. The first run's frame and picture are copied before the nodes go, because
// the second update replaces what the device holds.
TEST_F(GsBlockReference, WithoutBlockCachingReferencesArePlainEntitiesThatDrawAlike) {
  const OdTestGsDrawablePtr block = makeBlock(3);
  const std::vector<OdGeMatrix3d> transforms = {placed(40, 30), placed(10, 70, 1.5, 0.3),
                                                placed(70, 10, 0.5, -1.0)};
  for (const OdGeMatrix3d& transform : transforms)
    addReference(block, transform);
  showModelSpace();
  std::vector<OdTestGsDrawn> cached = m_device->frame();
  const OdTestRasterizer cachedPixels = paint();
  ASSERT_NE(nodeOf(m_scene.m_topLevel[0]), nullptr);

  m_scene.m_view->eraseAll();
  m_scene.m_model.deleteAllNodes();
  // The nodes are already deleted here, so the next update makes new ones under the changed
  // setting; existing nodes would keep the class they were made with.
  m_device->setFlags(OdGsBaseVectorizeDevice::kModelFlag6, false);
  showModelSpace();
  auto* plain = dynamic_cast<OdGsEntityNode*>(m_scene.m_topLevel[0]->gsNode());
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(plain->isReference());
  std::vector<OdTestGsDrawn> direct = m_device->frame();

  // The same primitives in device points (world points through one matrix), in any order.
  auto key = [](const OdTestGsDrawn& drawn) {
    // The key is the list of x and y values in point order. Vectors compare element by element, so
    // sorting by it brings both runs into the same order whichever reference was drawn first.
    std::vector<double> values;
    for (const OdGePoint3d& point : drawn.primitive.points)
      values.insert(values.end(), {point.x, point.y});
    return values;
  };
  auto byPoints = [&](const OdTestGsDrawn& a, const OdTestGsDrawn& b) { return key(a) < key(b); };
  std::sort(cached.begin(), cached.end(), byPoints);
  std::sort(direct.begin(), direct.end(), byPoints);
  ASSERT_EQ(cached.size(), direct.size());
  // Three references of a block with three entities each.
  ASSERT_EQ(cached.size(), 9u);
  for (std::size_t i = 0; i < cached.size(); ++i) {
    const std::vector<double> a = key(cached[i]);
    const std::vector<double> b = key(direct[i]);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t j = 0; j < a.size(); ++j)
      EXPECT_NEAR(a[j], b[j], 2e-9); // two pixels to the unit: 1e-9 in world units
  }
  EXPECT_EQ(paint().litPixels(), cachedPixels.litPixels());
  expectSamePixels(cachedPixels, expected(3, transforms));
}

TEST_F(GsBlockReference, SharingIsRefusedUnderAClipAZeroScaleOrAcuteAxes) {
  OdGeMatrix3d acute = placed(30, 30);
  // Element (0, 1) is the x component of the y axis. Its product with the x axis (1, 0, 0) is 1
  // here and -1 in the obtuse case below, and only the positive one stands in the way of sharing.
  acute(0, 1) = 1.0; // y axis (1, 1, 0): 45 degrees to x
  OdGeMatrix3d obtuse = placed(30, 30);
  obtuse(0, 1) = -1.0; // y axis (-1, 1, 0): a negative dot product passes
  OdGeMatrix3d flat = placed(30, 30);
  flat(2, 2) = 0.0;
  struct Case {
    const char* name;
    OdGeMatrix3d transform;
    bool clip;
    bool shared;
  };
  const Case cases[] = {
      {"plain placement", placed(30, 30, 2.0, 0.4), false, true},
      {"clip in force", placed(30, 30, 2.0, 0.4), true, false},
      {"zero z scale", flat, false, false},
      {"acute axes", acute, false, false},
      {"obtuse axes", obtuse, false, true},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    // The order matters: the view lets go of its roots, then the nodes are deleted, and only then
    // does m_topLevel release the drawables that the nodes belong to.
    m_scene.m_view->eraseAll();
    m_scene.m_model.deleteAllNodes();
    m_scene.m_topLevel.clear();
    const OdTestGsDrawablePtr block = makeBlock(2);
    auto clip = [](OdGiWorldDraw* draw) {
      // The rectangle is far larger than the block, so it cuts nothing away and the full picture
      // is still expected. What decides the case is that a clip is in force at all while the block
      // is drawn.
      pushRectangleClip(draw, OdGePoint2d(-500, -500), OdGePoint2d(500, 500));
    };
    addReference(block, each.transform,
                 each.clip ? std::function<void(OdGiWorldDraw*)>(clip)
                           : std::function<void(OdGiWorldDraw*)>());
    // The capture copies the old draw function before the assignment replaces it. The push happens
    // inside that function, so the wrapper can add the matching pop once the block has been drawn.
    if (each.clip) // the reference pops what it pushed after its block
      m_scene.m_topLevel.back()->m_worldDraw =
          [inner = m_scene.m_topLevel.back()->m_worldDraw](OdGiWorldDraw* draw) {
            inner(draw);
            draw->geometry().popClipBoundary();
            return true;
          };
    showModelSpace();
    OdGsBlockReferenceNode* node = nodeOf(m_scene.m_topLevel.back());
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->impl(), nullptr);
    EXPECT_EQ(node->impl()->isShared(), each.shared);
    // Only the flat case has 0 in this element; it is checked for its refusal to share and not for
    // its pixels.
    if (each.transform(2, 2) != 0.0) // plain or shared, the block lies where it is placed
      expectSamePixels(paint(), expected(2, {each.transform}));
  }
}

// The accessor has to know the proxy before the first update, since the choice is made while the
// reference is being drawn.
TEST_F(GsBlockReference, AProxyReferenceIsCachedAsAPlainEntity) {
  const OdTestGsDrawablePtr block = makeBlock(2);
  const OdTestGsDrawablePtr reference = addReference(block, placed(40, 40));
  m_scene.m_accessor.m_proxies.insert(reference.get());
  showModelSpace();
  OdGsBlockReferenceNode* node = nodeOf(reference);
  ASSERT_NE(node, nullptr);
  // The node is still of the reference class, but it has neither contents nor a block node, so the
  // pixels checked below come from the reference's own recording.
  EXPECT_EQ(node->impl(), nullptr);
  EXPECT_EQ(node->blockNode(), nullptr);
  EXPECT_EQ(node->firstContentNode(), nullptr);
  expectSamePixels(paint(), expected(2, {placed(40, 40)}));
}

// The block and the inner reference draw each other, so drawing would go on without end if the
// block were entered again while it is already being drawn.
TEST_F(GsBlockReference, ABlockThatInsertsItselfIsNotEnteredAgain) {
  const OdTestGsDrawablePtr block = makeBlock(1);
  // The block also draws a reference of itself, moved by (10, 10).
  OdTestGsDrawablePtr inner = odTestNewGsDrawable();
  inner->m_setAttributes = [](OdGiDrawableTraits*) -> OdUInt32 { return 0x1 | 0x4; };
  // A raw pointer on purpose: the block's lambda owns the inner reference, so a smart pointer back
  // to the block would close a cycle and neither would ever be freed.
  OdGiDrawable* target = block.get();
  inner->m_worldDraw = [target](OdGiWorldDraw* draw) {
    draw->geometry().pushModelTransform(OdGeMatrix3d::translation(OdGeVector3d(10, 10, 0)));
    draw->geometry().draw(target);
    draw->geometry().popModelTransform();
    return true;
  };
  m_scene.m_accessor.setKind(inner.get(), OdGiIndirectEntityAccessor::kBlockReference);
  m_blocks.push_back(inner);
  OdTestGsDrawablePtr entity = m_blockEntities.back();
  block->m_worldDraw = [entity, inner](OdGiWorldDraw* draw) {
    draw->geometry().draw(entity.get());
    draw->geometry().draw(inner.get());
    return true;
  };
  addReference(block, placed(20, 20));
  showModelSpace();
  // One draw shows that the recursion stopped at the first level. A second entry would also have
  // left a copy moved by (10, 10), at (30, 30), which the pixel check would find.
  EXPECT_EQ(entity->m_worldDraws, 1);
  expectSamePixels(paint(), expected(1, {placed(20, 20)}));
}

using GsMInsert = GsBlockReference;

// A square attribute of side 4 at (80, 80), in world coordinates.
OdTestGsDrawablePtr squareAttribute(OdStaticRxObject<OdTestGsAccessor>& accessor) {
  OdTestGsDrawablePtr attribute = odTestNewGsDrawable();
  attribute->m_setAttributes = [](OdGiDrawableTraits*) -> OdUInt32 { return 1; };
  attribute->m_worldDraw = [](OdGiWorldDraw* draw) {
    const OdGePoint3d points[5] = {{80, 80, 0}, {84, 80, 0}, {84, 84, 0}, {80, 84, 0}, {80, 80, 0}};
    draw->geometry().polyline(5, points);
    return true;
  };
  // The kind is what tells the accessor's users that this drawable is an attribute; the drawable
  // itself looks like any other entity.
  accessor.setKind(attribute.get(), OdGiIndirectEntityAccessor::kAttribute);
  return attribute;
}

// The block is regenerated for the first cell only and its recording is played in the others. The
// attributes are likewise drawn for one cell and moved onto the rest, so the test counts the draws
// and then builds the wanted picture cell by cell.
TEST_F(GsMInsert, AGridDrawsItsBlockOnceAndPlaysItInEveryCell) {
  const OdTestGsDrawablePtr block = makeBlock(2);
  const OdTestGsDrawablePtr attribute = squareAttribute(m_scene.m_accessor);
  m_blocks.push_back(attribute);
  const OdGeMatrix3d insert = placed(10, 15, 1.0, 0.3);
  int attributeCalls = 0;
  OdGiDrawable* attr = attribute.get();
  // The counter is captured by reference, so this drawable may only be drawn while the test body
  // runs. The loop offers six cells but stops as soon as the drawing reports an abort.
  const OdTestGsDrawablePtr mInsert = addGrid(block, insert, [&, attr](OdGiWorldDraw* draw) {
    for (int cell = 0; cell < 6 && !draw->regenAbort(); ++cell) {
      ++attributeCalls;
      draw->geometry().draw(attr);
    }
  });
  showModelSpace();

  auto* node = dynamic_cast<OdGsMInsertBlockNode*>(mInsert->gsNode());
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(node->isMInsert());
  EXPECT_EQ(node->columns(), 3);
  EXPECT_EQ(node->rows(), 2);
  EXPECT_NEAR(node->columnSpacing(), 20.0, 1e-12);
  EXPECT_NEAR(node->rowSpacing(), 25.0, 1e-12);
  EXPECT_EQ(blockWorldDraws(), 2); // the block once, for the first cell
  EXPECT_EQ(attributeCalls, 2);    // the second cell's attributes stop the drawing
  EXPECT_EQ(attribute->m_worldDraws, 1);
  ASSERT_NE(node->firstAttributeNode(), nullptr);

  std::vector<OdGeMatrix3d> cells;
  // The step stands to the right of insert, so it is taken along the turned axes. With an angle of
  // 0.3, column 1 of row 0 lies about (19.1, 5.9) from the first cell and not (20, 0).
  for (int row = 0; row < 2; ++row)
    for (int column = 0; column < 3; ++column)
      cells.push_back(insert *
                      OdGeMatrix3d::translation(OdGeVector3d(column * 20.0, row * 25.0, 0)));
  OdTestRasterizer wanted = expected(2, cells);
  const OdGeMatrix3d toDevice = m_scene.m_view->worldToDeviceMatrix();
  for (const OdGeMatrix3d& cell : cells) {
    // The attribute as drawn for the first cell, moved onto the cell.
    const OdGeMatrix3d move = cell * cells[0].inverse();
    // The move undoes the first cell's placement and applies that of the current cell. For the
    // first cell it is the identity, so the square stays at (80, 80).
    std::vector<OdGePoint3d> points = {
        {80, 80, 0}, {84, 80, 0}, {84, 84, 0}, {80, 84, 0}, {80, 80, 0}};
    for (OdGePoint3d& point : points)
      point = toDevice * (move * point);
    wanted.drawPolyline(points, wanted.colourOf(OdGiSubEntityTraitsValues()));
  }
  expectSamePixels(paint(), wanted);

  // The extents span the grid: the last cell's block lies inside them.
  OdGeExtents3d extents;
  ASSERT_TRUE(node->extents(extents));
  // The point (6, 4) is the far corner of a block of two entities: the second starts at x = 4, is
  // 2 wide and ends at height 1 + 3.
  const OdGePoint3d far = cells.back() * OdGePoint3d(6, 4, 0);
  EXPECT_TRUE(extents.contains(far, OdGeTol(1e-9)));
}

// With a single column or row there is no neighbouring cell to take a spacing from, so 0 is
// expected, while the other direction keeps its 20 or 25.
TEST_F(GsMInsert, AGridOfOneRowOrOneColumnHasNoSpacingAcrossIt) {
  struct Case {
    int columns;
    int rows;
  };
  for (const Case& each : {Case{1, 2}, Case{3, 1}, Case{1, 1}}) {
    SCOPED_TRACE(::testing::Message() << each.columns << " x " << each.rows);
    m_scene.m_view->eraseAll();
    m_scene.m_model.deleteAllNodes();
    m_scene.m_topLevel.clear();
    // Clearing the list makes the draw count below cover this case's block alone. The earlier
    // blocks stay alive in m_blocks.
    m_blockEntities.clear();
    const OdTestGsDrawablePtr block = makeBlock(2);
    const OdGeMatrix3d insert = placed(10, 15, 1.0, 0.3);
    const OdTestGsDrawablePtr mInsert = addGrid(block, insert, nullptr, each.columns, each.rows);
    showModelSpace();

    auto* node = dynamic_cast<OdGsMInsertBlockNode*>(mInsert->gsNode());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->columns(), each.columns);
    EXPECT_EQ(node->rows(), each.rows);
    EXPECT_EQ(node->columnSpacing(), each.columns > 1 ? 20.0 : 0.0);
    EXPECT_EQ(node->rowSpacing(), each.rows > 1 ? 25.0 : 0.0);
    EXPECT_EQ(blockWorldDraws(), 2);
    std::vector<OdGeMatrix3d> cells;
    for (int row = 0; row < each.rows; ++row)
      for (int column = 0; column < each.columns; ++column)
        cells.push_back(insert *
                        OdGeMatrix3d::translation(OdGeVector3d(column * 20.0, row * 25.0, 0)));
    expectSamePixels(paint(), expected(2, cells));
    OdGeExtents3d extents;
    ASSERT_TRUE(node->extents(extents));
    EXPECT_TRUE(extents.contains(cells.back() * OdGePoint3d(6, 4, 0), OdGeTol(1e-9)));
  }
}

// The attribute ids the accessor's block-reference data walks.
class AttributeIds : public OdGiIndirectEntityDataForBlockRef {
public:
  OdGeMatrix3d blockTransform() const override { return OdGeMatrix3d(); }
  void startAttributes() override { m_at = 0; }
  bool attributesDone() const override { return m_at >= m_ids.size(); }
  void stepAttribute() override { ++m_at; }
  // May be called only while attributesDone is false, since the index is not checked against the
  // list.
  OdDbStub* attributeId() const override { return m_ids[m_at]; }
  // The test changes this list between invalidations to stand for a reference whose attributes
  // have changed.
  std::vector<OdDbStub*> m_ids;
  std::size_t m_at = 0;
};

// The reference keeps its attribute nodes through an invalidation only if the ids from the
// accessor still match them. The test invalidates twice, first with the same ids and then with one
// id fewer, and looks at the head of the node list each time.
TEST_F(GsBlockReference, AttributeNodesStayWhileTheReferenceKeepsItsAttributes) {
  m_scene.m_model.setOpenDrawableFn(&odTestGsOpen);
  const OdTestGsDrawablePtr block = makeBlock(1);
  std::vector<OdTestGsDrawablePtr> attributes;
  for (std::uintptr_t n : {101u, 102u}) {
    attributes.push_back(odTestNewGsDrawable(odTestGsStub(n)));
    attributes.back()->m_setAttributes = [](OdGiDrawableTraits*) -> OdUInt32 { return 1; };
    // Attribute 101 starts at x = 60 and attribute 102 at x = 70, so the two lines stay apart in
    // the picture.
    const double x = 60.0 + 10.0 * double(n - 101);
    attributes.back()->m_worldDraw = [x](OdGiWorldDraw* draw) {
      const OdGePoint3d points[2] = {{x, 60, 0}, {x + 5, 65, 0}};
      draw->geometry().polyline(2, points);
      return true;
    };
    m_scene.m_accessor.setKind(attributes.back().get(), OdGiIndirectEntityAccessor::kAttribute);
    odTestGsOpenable()[odTestGsStub(n)] = attributes.back().get();
    m_blocks.push_back(attributes.back());
  }
  const OdTestGsDrawablePtr reference = addReference(block, placed(20, 20), nullptr);
  reference->m_worldDraw = [inner = reference->m_worldDraw, attributes](OdGiWorldDraw* draw) {
    inner(draw);
    // What is drawn from here on counts as the reference's attributes and is linked from
    // firstAttributeNode, not from the block's contents.
    draw->geometry().beginAttributeSegment();
    for (const OdTestGsDrawablePtr& attribute : attributes)
      draw->geometry().draw(attribute.get());
    return true;
  };
  auto ids = OdRxObjectImpl<AttributeIds>::createObject();
  ids->m_ids = {odTestGsStub(101), odTestGsStub(102)};
  // Gives the accessor the id walk together with the kind. The test keeps its own pointer to the
  // same object, so a later change of m_ids shows in what the accessor reports.
  m_scene.m_accessor.setKind(reference.get(), OdGiIndirectEntityAccessor::kBlockReference, ids);
  showModelSpace();

  OdGsBlockReferenceNode* node = nodeOf(reference);
  ASSERT_NE(node, nullptr);
  OdGsEntityNode* first = node->firstAttributeNode();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->nextEntity(), nullptr);
  // The list ends after two nodes, one for each attribute.
  EXPECT_EQ(first->nextEntity()->nextEntity(), nullptr);
  OdTestRasterizer wanted = expected(1, {placed(20, 20)});
  const OdGeMatrix3d toDevice = m_scene.m_view->worldToDeviceMatrix();
  for (double x : {60.0, 70.0})
    wanted.drawPolyline({toDevice * OdGePoint3d(x, 60, 0), toDevice * OdGePoint3d(x + 5, 65, 0)},
                        wanted.colourOf(OdGiSubEntityTraitsValues()));
  expectSamePixels(paint(), wanted);

  node->invalidate(nullptr, nullptr, 0); // the same attributes: the nodes stay
  EXPECT_EQ(node->firstAttributeNode(), first);
  ids->m_ids = {odTestGsStub(102)}; // one attribute less: the nodes go
  node->invalidate(nullptr, nullptr, 0);
  EXPECT_EQ(node->firstAttributeNode(), nullptr);
  odTestGsOpenable().clear();
}

TEST_F(GsBlockReference, InvalidatingTheBlockNodeReachesEveryReference) {
  // Persistent references in model space: the block node finds their container.
  OdTestGsStubQueries stubs;
  persistModelSpace();
  const OdTestGsDrawablePtr block = makeBlock(2);
  for (std::uintptr_t n : {2u, 3u}) {
    // Reference 2 is placed at (20, 20) and reference 3 at (50, 50).
    addReference(block, placed(20.0 + 30.0 * double(n - 2), 20.0 + 30.0 * double(n - 2)), nullptr,
                 odTestGsStub(n));
    // Both tables are needed: this one opens the reference by its id, and the record below names
    // model space (1) as its owner, which leads to the container.
    odTestGsOpenable()[odTestGsStub(n)] = m_scene.m_topLevel.back().get();
    stubs.m_records[odTestGsStub(n)].owner = odTestGsStub(1);
  }
  showModelSpace();
  OdGsBlockNode* blockNode = nodeOf(m_scene.m_topLevel[0])->blockNode();
  ASSERT_NE(blockNode, nullptr);
  EXPECT_EQ(blockNode->nodeType(), OdGsNode::kBlockNodeType);
  EXPECT_EQ(blockNode->sharedDefinitionCount(), 1u);

  // Without a view the call concerns all viewports. The shared definitions go first-hand, and the
  // references must lose their contents and their viewport data too, or they would go on playing a
  // recording that no longer exists.
  blockNode->invalidate(nullptr, nullptr, kAwareEverything);
  EXPECT_EQ(blockNode->sharedDefinitionCount(), 0u);
  for (const OdTestGsDrawablePtr& reference : m_scene.m_topLevel) {
    EXPECT_EQ(nodeOf(reference)->impl(), nullptr);
    EXPECT_TRUE(nodeOf(reference)->noDataFor(0));
  }
  m_device->invalidate();
  m_device->update();
  EXPECT_EQ(blockWorldDraws(), 4); // one more regeneration, shared again
  EXPECT_EQ(blockNode->sharedDefinitionCount(), 1u);
  expectSamePixels(paint(), expected(2, {placed(20, 20), placed(50, 50)}));

  // An unloaded block goes with its last reference.
  blockNode->setFlags(OdGsBlockNode::kBlockUnloaded);
  nodeOf(m_scene.m_topLevel[0])->destroySubitems();
  EXPECT_EQ(m_scene.m_model.firstNode(OdGsNode::kBlockNodeType), blockNode);
  // This was the last reference, so the block node goes with it and blockNode must not be used
  // after this line.
  nodeOf(m_scene.m_topLevel[1])->destroySubitems();
  EXPECT_EQ(m_scene.m_model.firstNode(OdGsNode::kBlockNodeType), nullptr);
  // The nodes are deleted while the open table can still answer for their ids; the table is
  // emptied last.
  m_scene.m_view->eraseAll();
  m_scene.m_model.deleteAllNodes();
  odTestGsOpenable().clear();
}

// The threshold for the spatial index lies between the two counts: 59 entities are walked as a
// list and 60 get an index. The picture has to be right either way.
TEST_F(GsReferenceContents, PlainContentsGetAnIndexFromSixtyEntities) {
  for (int count : {59, 60}) {
    SCOPED_TRACE(count);
    m_scene.m_view->eraseAll();
    m_scene.m_model.deleteAllNodes();
    m_scene.m_topLevel.clear();
    const OdTestGsDrawablePtr block = makeBlock(count);
    // Sixty entities reach to x = 180 in the block, wider than the view of 100 units. At half
    // scale the last one ends at x = 90 and stays visible.
    const OdTestGsDrawablePtr reference = addReference(block, placed(0, 20, 0.5));
    m_scene.m_accessor.m_proxies.clear();
    m_device->m_queryB = false; // the device keeps no shared contents
    showModelSpace();
    OdGsBlockReferenceNode* node = nodeOf(reference);
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->impl(), nullptr);
    ASSERT_FALSE(node->impl()->isShared());
    // The cast is valid only for plain contents, which the assertion above makes sure of; shared
    // contents are of another class.
    auto* contents = static_cast<OdGsReferenceImpl*>(node->impl());
    EXPECT_EQ(contents->count(), count);
    EXPECT_EQ(contents->spatialIndex() != nullptr, count >= 60);
    expectSamePixels(paint(), expected(count, {placed(0, 20, 0.5)}));
  }
}

// Follows the definitions through two ways of being dropped. A change of the live section takes
// those that carry a section mark, and a full invalidation of the model takes them whether marked
// or not.
TEST_F(GsBlockReference, TheModelDropsTheSharedDefinitionsALiveSectionMarkedOrAllWhenAskedTo) {
  OdTestGsStubQueries stubs;
  persistModelSpace();
  m_scene.m_accessor.m_liveSections[odTestGsStub(1)] = {odTestGsStub(50), odTestGsStub(51)};
  const OdTestGsDrawablePtr block = makeBlock(2);
  addReference(block, placed(20, 20));
  showModelSpace();
  EXPECT_EQ(m_scene.m_model.support().liveSection(), odTestGsStub(50));
  OdGsBlockNode* blockNode = nodeOf(m_scene.m_topLevel[0])->blockNode();
  ASSERT_EQ(blockNode->sharedDefinitionCount(), 1u);
  auto* shared = static_cast<OdGsSharedReferenceImpl*>(nodeOf(m_scene.m_topLevel[0])->impl());
  // The mark is set by hand, and it alone ties the definition to the section; the block's own
  // drawing is not cut.
  shared->definition()->setSectionSide(1); // drawn cut by the section
  auto* container = dynamic_cast<OdGsContainerNode*>(m_scene.m_modelSpace->gsNode());
  ASSERT_NE(container, nullptr);
  container->setViewportAwareness(0, kAwareSectionable);

  // The section itself changes: what it marked goes, and the cache with it.
  const OdTestGsDrawablePtr section = odTestNewGsDrawable(odTestGsStub(50));
  // The cast fixes the type of the second argument, so that the overload taking a drawable as
  // parent is the one called.
  m_scene.m_model.onModified(section.get(), static_cast<OdGiDrawable*>(nullptr));
  EXPECT_EQ(blockNode->sharedDefinitionCount(), 0u);
  EXPECT_EQ(m_scene.m_model.support().liveSection(), nullptr);

  // The reference takes a new definition at its next regeneration; a full invalidation drops it.
  m_scene.m_accessor.m_liveSections.clear();
  nodeOf(m_scene.m_topLevel[0])->invalidate(nullptr, nullptr, 0);
  // The container is made out of date along with the reference, so that the update goes down into
  // model space and regenerates the reference instead of playing what the container has.
  container->setViewportValid(false);
  m_device->invalidate();
  m_device->update();
  EXPECT_EQ(blockNode->sharedDefinitionCount(), 1u);
  expectSamePixels(paint(), expected(2, {placed(20, 20)}));
  m_scene.m_model.invalidate(OdGsModel::kInvalidateAll);
  EXPECT_EQ(blockNode->sharedDefinitionCount(), 0u);

  m_scene.m_view->eraseAll();
  m_scene.m_model.deleteAllNodes();
  odTestGsOpenable().clear();
}

// An entity that draws nothing loses its node during the regeneration. The test then has the block
// listed again and checks that the other nodes are found again and not made anew, so their
// recordings survive.
TEST_F(GsReferenceContents, EmptyEntitiesAreDroppedAndTheListingKeepsTheNodesOfTheOthers) {
  m_device->m_queryB = false; // plain contents
  // A persistent root: the view counts itself as the last that shows it.
  persistModelSpace();
  const OdTestGsDrawablePtr block = makeBlock(2);
  OdTestGsDrawablePtr empty = odTestNewGsDrawable();
  empty->m_setAttributes = [](OdGiDrawableTraits*) -> OdUInt32 { return 1; };
  empty->m_worldDraw = [](OdGiWorldDraw*) { return true; }; // draws nothing
  m_blocks.push_back(empty);
  // A copy taken before the block's draw function is replaced, since the new function has to list
  // the same entities.
  const std::vector<OdTestGsDrawablePtr> entities = m_blockEntities;
  block->m_worldDraw = [empty, entities](OdGiWorldDraw* draw) {
    // The empty entity is drawn first, so its node would head the list. Dropping it therefore also
    // tests that firstNode moves on to a remaining node.
    draw->geometry().draw(empty.get());
    for (const OdTestGsDrawablePtr& entity : entities)
      draw->geometry().draw(entity.get());
    return true;
  };
  const OdTestGsDrawablePtr reference = addReference(block, placed(30, 30));
  showModelSpace();
  auto* contents = static_cast<OdGsReferenceImpl*>(nodeOf(reference)->impl());
  ASSERT_FALSE(contents->isShared());
  // The empty entity went at once; only the listed ones are counted.
  EXPECT_EQ(contents->count(), 2);
  EXPECT_EQ(contents->singleThreadCount(), 2);
  OdGsEntityNode* firstNode = contents->firstNode();
  // Marks the reference, its container and the device out of date before the update, so that the
  // update reaches the reference's contents. The reference is marked for viewport 0, the only one
  // shown here.
  auto regenerate = [&] {
    nodeOf(reference)->setVpValid(false, 0);
    dynamic_cast<OdGsContainerNode*>(m_scene.m_modelSpace->gsNode())->setViewportValid(false);
    m_device->invalidate();
    m_device->update();
  };
  // The last view of the pass saw the drop: the next regeneration lists the block again, and
  // the nodes of the others are found again in order.
  EXPECT_TRUE(contents->flags() & OdGsReferenceImpl::kListAgain);
  regenerate();
  EXPECT_EQ(contents->firstNode(), firstNode);
  EXPECT_EQ(contents->count(), 2);
  EXPECT_EQ(contents->singleThreadCount(), 2);
  // With no node left to hold a recording, the empty entity is asked again each time the block is
  // listed: once at first and once more now.
  EXPECT_EQ(empty->m_worldDraws, 2);
  EXPECT_EQ(blockWorldDraws(), 2); // the others kept their recordings
  expectSamePixels(paint(), expected(2, {placed(30, 30)}));
  m_scene.m_view->eraseAll();
  m_scene.m_model.deleteAllNodes();
  odTestGsOpenable().clear();
}

// Sends three invalidations at one reference, the first two of which must leave it as it was: one
// for a view it has no data for, one for changes it does not depend on, and one without a view
// that clears everything.
TEST_F(GsBlockReference, InvalidationForAViewReachesOnlyWhatDependsOnIt) {
  const OdTestGsDrawablePtr block = makeBlock(2);
  const OdTestGsDrawablePtr reference = addReference(block, placed(20, 20));
  showModelSpace();
  OdGsBlockReferenceNode* node = nodeOf(reference);
  ASSERT_TRUE(node->isVpValid(0));
  const OdUInt32 aware = node->awareFlags(0);
  OdGsBlockReferenceNodeImpl* impl = node->impl();
  // No data for another viewport: nothing happens.
  const OdGsViewImplPtr other = addView(OdGsDeviceRect{0, 10, 10, 0});
  // The model gives the second view a local id of its own, and the reference was never drawn under
  // that id.
  m_scene.m_model.addView(other.get());
  m_scene.m_model.assignLocalViewId(other.get());
  node->invalidate(nullptr, other.get(), kAwareEverything);
  EXPECT_TRUE(node->isVpValid(0));
  // A mask outside the awareness: nothing happens.
  node->invalidate(nullptr, m_scene.m_view.get(),
                   ~aware & kAwareEverything & ~OdUInt32(kAwareRegenOption));
  EXPECT_TRUE(node->isVpValid(0));
  EXPECT_EQ(node->impl(), impl);
  // Without a view everything goes.
  node->invalidate(nullptr, nullptr, 0);
  EXPECT_TRUE(node->noDataFor(0));
  EXPECT_EQ(node->impl(), nullptr); // the shared contents were let go
  // The view was handed to the model by the test and not by the device, so it is taken out again
  // before the local pointer releases it.
  m_scene.m_model.removeView(other.get());
}

// Covers two rules about where definitions may be shared: not while the block node is being reset,
// and not across two root blocks, even if everything else about the references is alike.
TEST_F(GsBlockReference, AResetBlockNodeGivesPlainContentsAndRootBlocksKeepDefinitionsApart) {
  const OdTestGsDrawablePtr block = makeBlock(2);
  const OdTestGsDrawablePtr reference = addReference(block, placed(20, 20));
  showModelSpace();
  OdGsBlockNode* blockNode = nodeOf(reference)->blockNode();
  ASSERT_TRUE(nodeOf(reference)->impl()->isShared());

  // While the definitions are being reset, a regenerated reference takes plain contents.
  blockNode->setResetFlag(true);
  // Setting the flag empties the block node at once, before any update runs.
  EXPECT_EQ(blockNode->sharedDefinitionCount(), 0u);
  nodeOf(reference)->setVpValid(false, 0);
  dynamic_cast<OdGsContainerNode*>(m_scene.m_modelSpace->gsNode())->setViewportValid(false);
  m_device->invalidate();
  m_device->update();
  ASSERT_NE(nodeOf(reference)->impl(), nullptr);
  EXPECT_FALSE(nodeOf(reference)->impl()->isShared());
  expectSamePixels(paint(), expected(2, {placed(20, 20)}));
  // From here on the block node may share again. The second half starts with fresh nodes in any
  // case.
  blockNode->setResetFlag(false);

  // Two roots (by id) drawing alike references of the block: one definition each.
  OdTestGsStubQueries stubs;
  m_scene.m_model.setOpenDrawableFn(&odTestGsOpen);
  m_scene.m_view->eraseAll();
  m_scene.m_model.deleteAllNodes();
  m_scene.m_topLevel.clear();
  std::vector<OdTestGsDrawablePtr> roots;
  for (std::uintptr_t n : {1u, 2u}) {
    OdTestGsDrawablePtr root = odTestNewGsDrawable(odTestGsStub(n));
    root->m_setAttributes = [](OdGiDrawableTraits*) -> OdUInt32 { return 0x2; };
    // The reference is also put on m_topLevel, but model space is not shown in this half, so it is
    // drawn through its root alone.
    const OdTestGsDrawablePtr inner = addReference(block, placed(10.0 * double(n), 30));
    root->m_worldDraw = [inner](OdGiWorldDraw* draw) {
      draw->geometry().draw(inner.get());
      return true;
    };
    odTestGsOpenable()[odTestGsStub(n)] = root.get();
    m_scene.m_context.m_drawables[odTestGsStub(n)] = root;
    roots.push_back(root);
    m_scene.m_view->add(root.get(), &m_scene.m_model);
  }
  m_device->update();
  // The earlier pointer went stale when the model deleted its nodes, so the block node is fetched
  // again.
  blockNode = nodeOf(m_scene.m_topLevel[0])->blockNode();
  ASSERT_EQ(blockNode, nodeOf(m_scene.m_topLevel[1])->blockNode());
  // Traits and scales are equal; the keys differ in the root block id alone, and that is enough
  // for two definitions.
  EXPECT_EQ(blockNode->sharedDefinitionCount(), 2u);
  EXPECT_NE(
      static_cast<OdGsSharedReferenceImpl*>(nodeOf(m_scene.m_topLevel[0])->impl())->definition(),
      static_cast<OdGsSharedReferenceImpl*>(nodeOf(m_scene.m_topLevel[1])->impl())->definition());
  m_scene.m_view->eraseAll();
  m_scene.m_model.deleteAllNodes();
  odTestGsOpenable().clear();
}

// A definition marked with a side of the section can serve only references that lie on that side.
// The cases pair side 1 with the answer -1 and side 2 with the answer 1; the opposite answer, or
// 0, must lead to plain contents.
TEST_F(GsReferenceContents, AMarkedDefinitionIsSharedOnlyByReferencesWhollyOnItsSide) {
  struct Case {
    OdInt32 side;   // the side the definition was drawn on
    OdInt32 answer; // of the accessor's classification against the section
    bool shared;
  };
  for (const Case& each : {Case{1, -1, true}, Case{1, 0, false}, Case{1, 1, false},
                           Case{2, 1, true}, Case{2, -1, false}}) {
    SCOPED_TRACE(::testing::Message() << "side " << each.side << " answer " << each.answer);
    m_scene.m_view->eraseAll();
    m_scene.m_model.deleteAllNodes();
    m_scene.m_topLevel.clear();
    const OdTestGsDrawablePtr block = makeBlock(2);
    const OdTestGsDrawablePtr reference = addReference(block, placed(20, 20));
    showModelSpace();
    auto* shared = static_cast<OdGsSharedReferenceImpl*>(nodeOf(reference)->impl());
    // The mark comes after a first update has made the definition. The reference is then put out
    // of date, so it must decide afresh whether the marked definition still suits it.
    shared->definition()->setSectionSide(each.side);
    m_scene.m_accessor.m_section = each.answer;
    nodeOf(reference)->setVpValid(false, 0);
    dynamic_cast<OdGsContainerNode*>(m_scene.m_modelSpace->gsNode())->setViewportValid(false);
    m_device->invalidate();
    m_device->update();
    ASSERT_NE(nodeOf(reference)->impl(), nullptr);
    EXPECT_EQ(nodeOf(reference)->impl()->isShared(), each.shared);
    // The refusal to share changes how the contents are held but not what is seen.
    expectSamePixels(paint(), expected(2, {placed(20, 20)}));
  }
  m_scene.m_accessor.m_section = -2;
}

// A clip in force rules out sharing, so the cells cannot play one recording. Each cell then owns
// contents and an attribute list, which the test reads through cellItem.
TEST_F(GsMInsert, UnderAClipEveryCellHasContentsAndAttributesOfItsOwn) {
  const OdTestGsDrawablePtr block = makeBlock(2);
  const OdTestGsDrawablePtr attribute = squareAttribute(m_scene.m_accessor);
  m_blocks.push_back(attribute);
  OdTestGsDrawablePtr mInsert = odTestNewGsDrawable();
  mInsert->m_setAttributes = [](OdGiDrawableTraits*) -> OdUInt32 { return 0x1 | 0x4; };
  OdGiDrawable* target = block.get();
  OdGiDrawable* attr = attribute.get();
  mInsert->m_worldDraw = [=](OdGiWorldDraw* draw) {
    // Pushed before the cells' transforms and popped after the attributes, so the clip covers both
    // cells and both attributes.
    pushRectangleClip(draw, OdGePoint2d(-500, -500), OdGePoint2d(500, 500));
    draw->geometry().pushModelTransform(placed(10, 10));
    for (int column = 0; column < 2; ++column) {
      draw->geometry().pushModelTransform(
          OdGeMatrix3d::translation(OdGeVector3d(column * 30.0, 0, 0)));
      draw->geometry().draw(target);
      draw->geometry().popModelTransform();
    }
    draw->geometry().popModelTransform();
    draw->geometry().beginAttributeSegment();
    for (int column = 0; column < 2; ++column) { // each cell's attribute in its place
      // The second cell's square moves left from x = 80 to x = 50. A move by +30 would put it at
      // 110, outside the 100 units the view shows.
      draw->geometry().pushModelTransform(
          OdGeMatrix3d::translation(OdGeVector3d(-30.0 * column, 0, 0)));
      draw->geometry().draw(attr);
      draw->geometry().popModelTransform();
    }
    draw->geometry().popClipBoundary();
    return true;
  };
  // Two entries are needed: the kind makes the drawable a block reference for the accessor, and
  // the membership in m_mInserts makes it a multiple insert, which gets the node class asserted
  // below.
  m_scene.m_accessor.setKind(mInsert.get(), OdGiIndirectEntityAccessor::kBlockReference);
  m_scene.m_accessor.m_mInserts.insert(mInsert.get());
  m_scene.m_topLevel.push_back(mInsert);
  showModelSpace();

  auto* node = dynamic_cast<OdGsMInsertBlockNode*>(mInsert->gsNode());
  ASSERT_NE(node, nullptr);
  ASSERT_TRUE(node->hasCells());
  ASSERT_EQ(node->cellCount(), 2u);
  EXPECT_EQ(blockWorldDraws(), 4); // each cell regenerated in place
  OdGsEntityNode* first = node->cellItem(0).firstAttribute;
  OdGsEntityNode* second = node->cellItem(1).firstAttribute;
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  // One attribute was drawn for each cell, so each list has a single node and the two lists are
  // not joined.
  EXPECT_EQ(first->nextEntity(), nullptr);
  EXPECT_EQ(attribute->m_worldDraws, 2);

  // The cells lie at (10, 10) and, 30 further along x, at (40, 10).
  OdTestRasterizer wanted = expected(2, {placed(10, 10), placed(40, 10)});
  const OdGeMatrix3d toDevice = m_scene.m_view->worldToDeviceMatrix();
  for (double shift : {0.0, -30.0}) {
    std::vector<OdGePoint3d> points = {
        {80, 80, 0}, {84, 80, 0}, {84, 84, 0}, {80, 84, 0}, {80, 80, 0}};
    for (OdGePoint3d& point : points)
      point = toDevice * (point + OdGeVector3d(shift, 0, 0));
    wanted.drawPolyline(points, wanted.colourOf(OdGiSubEntityTraitsValues()));
  }
  expectSamePixels(paint(), wanted);

  // Without the accessor's attribute walk the attributes no longer match: every cell's go.
  node->invalidate(nullptr, nullptr, 0);
  ASSERT_EQ(node->cellCount(), 2u);
  EXPECT_EQ(node->cellItem(0).firstAttribute, nullptr);
  EXPECT_EQ(node->cellItem(1).firstAttribute, nullptr);
  // Only the next index appends a cell; one beyond it, or below 0, is refused.
  EXPECT_THROW(node->cellItem(3), OdError);
  EXPECT_THROW(node->cellItem(-1), OdError);
  // The two refused calls have added nothing.
  EXPECT_EQ(node->cellCount(), 2u);
  EXPECT_NE(node->cellItem(2).impl, nullptr);
  EXPECT_EQ(node->cellCount(), 3u);
}

// Here the block is seen in two roles at once, as a root of the view and as the target of two
// references. The node attached to the block itself is the container for the first role, so the
// references must find their common block node by another way than block->gsNode().
TEST_F(GsBlockReference, ABlockShownAsARootKeepsItsContainerAndOneBlockNode) {
  const OdTestGsDrawablePtr block = makeBlock(2);
  addReference(block, placed(20, 20));
  addReference(block, placed(50, 50));
  m_scene.m_view->add(block.get(), &m_scene.m_model); // the block itself, shown where it lies
  showModelSpace();
  EXPECT_NE(dynamic_cast<OdGsContainerNode*>(block->gsNode()), nullptr);
  OdGsBlockNode* blockNode = nodeOf(m_scene.m_topLevel[0])->blockNode();
  ASSERT_NE(blockNode, nullptr);
  EXPECT_EQ(nodeOf(m_scene.m_topLevel[1])->blockNode(), blockNode);
  EXPECT_EQ(blockNode->referenceCount(), 2u);
  EXPECT_EQ(blockNode->sharedDefinitionCount(), 1u);
  // The identity stands for the block shown as a root, in its own coordinates.
  expectSamePixels(paint(), expected(2, {OdGeMatrix3d(), placed(20, 20), placed(50, 50)}));
}

// The block's own node belongs to the model that drew it first: another model's references of
// the block still find, and share, one block node of their model.
TEST_F(GsBlockReference, ReferencesOfAnotherModelShareOneBlockNodeOfTheirModel) {
  // Persistent references, as a database has them: model space (1) holds 2, the other model's
  // space (4) holds 5 and 6.
  OdTestGsStubQueries stubs;
  OdStaticRxObject<OdGsBaseModel> other;
  // The second model borrows the scene's accessor; the test takes it back at the end.
  other.setEntityAccessor(&m_scene.m_accessor);
  for (OdGsBaseModel* model :
       {static_cast<OdGsBaseModel*>(&m_scene.m_model), static_cast<OdGsBaseModel*>(&other)})
    model->setOpenDrawableFn(&odTestGsOpen);
  const OdTestGsDrawablePtr block = makeBlock(2);
  std::vector<OdTestGsDrawablePtr> references;
  const OdTestGsDrawablePtr otherSpace = odTestNewGsDrawable(odTestGsStub(4));
  otherSpace->m_setAttributes = [](OdGiDrawableTraits*) -> OdUInt32 { return 0x2; };
  // Captures the vector by reference because it is filled further down. It has to be complete
  // before the space is first drawn.
  otherSpace->m_worldDraw = [&references](OdGiWorldDraw* draw) {
    for (const OdTestGsDrawablePtr& reference : references)
      draw->geometry().draw(reference.get());
    return true;
  };
  m_scene.m_modelSpace->m_id = odTestGsStub(1);
  for (const OdTestGsDrawablePtr& space : {m_scene.m_modelSpace, otherSpace}) {
    odTestGsOpenable()[space->id()] = space.get();
    m_scene.m_context.m_drawables[space->id()] = space;
  }
  addReference(block, placed(20, 20), nullptr, odTestGsStub(2));
  odTestGsOpenable()[odTestGsStub(2)] = m_scene.m_topLevel.back().get();
  stubs.m_records[odTestGsStub(2)].owner = odTestGsStub(1);
  for (std::uintptr_t n : {5u, 6u}) {
    references.push_back(odTestNewGsDrawable(odTestGsStub(n)));
    const double at = n == 5 ? 50.0 : 70.0;
    // These two are not put on m_topLevel: they belong to the other space, and model space must
    // not draw them as well.
    m_scene.makeReference(*references.back(), block.get(), placed(at, at));
    odTestGsOpenable()[odTestGsStub(n)] = references.back().get();
    stubs.m_records[odTestGsStub(n)].owner = odTestGsStub(4);
  }
  showModelSpace();
  // Added only after the first update, so that the scene's own model draws the block first and its
  // block node becomes the one attached to the drawable.
  m_scene.m_view->add(otherSpace.get(), &other);
  m_device->update();

  OdGsBlockNode* own = nodeOf(m_scene.m_topLevel[0])->blockNode();
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(block->gsNode(), own);
  // The block's gsNode already points to a node of the first model, so this one can be reached
  // only through the second model.
  OdGsBlockNode* theirs = nodeOf(references[0])->blockNode();
  ASSERT_NE(theirs, nullptr);
  EXPECT_EQ(theirs->baseModel(), &other);
  EXPECT_EQ(nodeOf(references[1])->blockNode(), theirs);
  EXPECT_EQ(theirs->referenceCount(), 2u);
  EXPECT_EQ(other.blockNodeOf(block.get()), theirs);
  EXPECT_EQ(m_scene.m_model.blockNodeOf(block.get()), own);
  expectSamePixels(paint(), expected(2, {placed(20, 20), placed(50, 50), placed(70, 70)}));

  // An entity of the block erased: the references of both models let it go.
  m_blockEntities[1]->m_worldDraw = [](OdGiWorldDraw*) { return true; };
  // The block's function still lists the entity, which now draws nothing. Both models are told,
  // since each has a block node and recordings of its own.
  m_scene.m_model.onErased(m_blockEntities[1].get(), block.get());
  other.onErased(m_blockEntities[1].get(), block.get());
  m_device->update();
  expectSamePixels(paint(), expected(1, {placed(20, 20), placed(50, 50), placed(70, 70)}));

  m_scene.m_view->eraseAll();
  m_scene.m_model.deleteAllNodes();
  // These nodes belong to drawables that are local to the test, so they are deleted while those
  // drawables still exist.
  other.deleteAllNodes();
  other.setEntityAccessor(nullptr);
  odTestGsOpenable().clear();
}

// The transform is popped before the clip although the clip was pushed after it, so the two must
// be kept on separate stacks. A clip left behind would cut the entity drawn next, and one dropped
// too early would let the attribute through.
TEST_F(GsBlockReference, AClipPoppedAfterTheAttributesLeavesNothingPushed) {
  m_device->m_queryB = false; // plain contents, clipped as they are recorded
  const OdTestGsDrawablePtr block = makeBlock(2);
  const OdTestGsDrawablePtr attribute = squareAttribute(m_scene.m_accessor);
  m_blocks.push_back(attribute);
  OdTestGsDrawablePtr reference = odTestNewGsDrawable();
  reference->m_setAttributes = [](OdGiDrawableTraits*) -> OdUInt32 { return 0x1 | 0x4; };
  OdGiDrawable* target = block.get();
  OdGiDrawable* attr = attribute.get();
  // As a database reference draws: transform, clip, block, attributes, then the clip goes.
  reference->m_worldDraw = [=](OdGiWorldDraw* draw) {
    draw->geometry().pushModelTransform(placed(20, 20));
    // The rectangle is given in block coordinates and covers (20, 20) to (23.5, 25) in the world.
    // The first polyline ends at x = 23 and is inside; the second starts at x = 24 and is outside.
    pushRectangleClip(draw, OdGePoint2d(0, 0), OdGePoint2d(3.5, 5));
    draw->geometry().draw(target);
    draw->geometry().popModelTransform();
    draw->geometry().beginAttributeSegment();
    draw->geometry().draw(attr);
    draw->geometry().popClipBoundary();
    return true;
  };
  m_scene.m_accessor.setKind(reference.get(), OdGiIndirectEntityAccessor::kBlockReference);
  m_scene.m_topLevel.push_back(reference);
  // An entity drawn after the reference, far outside its clip.
  OdTestGsDrawablePtr after = odTestNewGsDrawable();
  after->m_setAttributes = [](OdGiDrawableTraits*) -> OdUInt32 { return 1; };
  after->m_worldDraw = [](OdGiWorldDraw* draw) {
    const OdGePoint3d points[2] = {{60, 40, 0}, {70, 40, 0}};
    draw->geometry().polyline(2, points);
    return true;
  };
  m_scene.m_topLevel.push_back(after);
  showModelSpace();

  const OdTestRasterizer grid = paint();
  const OdGeMatrix3d toDevice = m_scene.m_view->worldToDeviceMatrix();
  auto lit = [&](const OdGePoint3d& world) {
    const OdGePoint3d at = toDevice * world;
    // The conversion drops the fraction. World (65, 40) becomes the pixel (130, 120), in the
    // middle of the later entity's line.
    return grid.isLit(int(at.x), int(at.y));
  };
  EXPECT_TRUE(lit(OdGePoint3d(65, 40, 0)));    // the later entity is not clipped
  EXPECT_TRUE(lit(OdGePoint3d(22.5, 21, 0)));  // the block's first polyline, inside the clip
  EXPECT_FALSE(lit(OdGePoint3d(25.5, 21, 0))); // its second, outside
  EXPECT_FALSE(lit(OdGePoint3d(82, 80, 0)));   // the attribute, under the clip too
}

} // namespace

// Every drawable on the paths the selection reports, by pointer (the test drawables have no id).
class PathReactor : public OdGsSelectionReactor {
public:
  OdUInt32 reportPath(const OdGiPathNode& path, const OdGiViewport&) override {
    // Walks from the reported drawable up to the root, so one hit also records the reference, the
    // block and model space above it. Tests erase what they do not want to compare.
    for (const OdGiPathNode* node = &path; node; node = node->parent())
      if (node->transientDrawable())
        m_reached.insert(node->transientDrawable());
    // Lets the selection go on after a hit, so that the set is complete; drawables met again on
    // other paths change nothing in it.
    return kContinue;
  }
  std::set<const OdGiDrawable*> m_reached;
};

// Device (x, y) is world (x / 2, 100 - y / 2). Reference A's block lies in (41, 31)-(49, 34),
// B's (turned a quarter) in (16, 61)-(19, 69).
TEST_F(GsBlockReference, SelectionThroughCachedContentsPicksTheReference) {
  const OdTestGsDrawablePtr block = makeBlock(3);
  const OdTestGsDrawablePtr a = addReference(block, placed(40, 30));
  const OdTestGsDrawablePtr b = addReference(block, placed(20, 60, 1.0, kHalfPi));
  // Window modes through the cache take the reference whole: inside, or out when cut.
  struct Case {
    OdInt32 mode;
    std::vector<OdGsDevicePoint> points;
    std::set<const OdGiDrawable*> picked;
  };
  // In world units the first window case covers (39, 30) to (51, 36), which holds all of A. The
  // second ends at x = 45 and cuts it. The crossing window for B covers (15, 60) to (18.5, 70) and
  // so overlaps B only in part, which is enough for crossing.
  const std::vector<Case> cases = {
      {OdGiSelectProc::kCrossing, {{84, 137}}, {a.get()}},           // on A's first polyline
      {OdGiSelectProc::kCrossing, {{120, 80}}, {}},                  // empty space
      {OdGiSelectProc::kCrossing, {{80, 100}, {100, 60}}, {}},       // a window between the blocks
      {OdGiSelectProc::kCrossing, {{30, 80}, {37, 60}}, {b.get()}},  // across B
      {OdGiSelectProc::kWindow, {{78, 140}, {102, 128}}, {a.get()}}, // around A
      {OdGiSelectProc::kWindow, {{78, 140}, {90, 128}}, {}},         // cuts A
  };
  for (const bool shared : {true, false}) {
    m_device->m_queryB = shared; // plain contents when the device refuses sharing
    m_scene.m_view->eraseAll();
    // The kind of contents is chosen when a reference is regenerated, so the nodes are rebuilt
    // after the switch has been changed.
    m_scene.m_model.deleteAllNodes();
    showModelSpace();
    ASSERT_EQ(nodeOf(a)->impl()->isShared(), shared);
    for (const bool throughCache : {true, false}) {
      m_device->m_queryC = throughCache;
      for (const Case& c : cases) {
        if (c.mode == OdGiSelectProc::kWindow && !throughCache)
          continue; // drawn, the selection node reports the entities inside a cut reference
        const int draws = blockWorldDraws();
        PathReactor reactor;
        m_scene.m_view->select(c.points.data(), OdInt32(c.points.size()), &reactor, c.mode);
        // The paths also hold model space, the block and the entities. They are taken out so that
        // only the references are compared.
        reactor.m_reached.erase(m_scene.m_modelSpace.get());
        reactor.m_reached.erase(block.get());
        for (const OdTestGsDrawablePtr& entity : m_blockEntities)
          reactor.m_reached.erase(entity.get());
        EXPECT_EQ(reactor.m_reached, c.picked)
            << shared << throughCache << " mode " << c.mode << " at " << c.points[0].x;
        if (throughCache) {
          EXPECT_EQ(blockWorldDraws(), draws) << "the cache answers without drawing the block";
        }
      }
    }
    m_device->m_queryC = false;
  }
}

// Sixty entities at half scale from (0, 20): entity i's upright stroke is world x 1.5 + 1.5 i,
// y 20.5 to 22 (device x 3 + 3 i, y 156 to 159). Plain contents of that size are indexed.
TEST_F(GsReferenceContents, SelectionThroughIndexedContentsPicksTheReference) {
  m_device->m_queryB = false;
  const OdTestGsDrawablePtr block = makeBlock(60);
  const OdTestGsDrawablePtr reference = addReference(block, placed(0, 20, 0.5));
  showModelSpace();
  auto* contents = static_cast<OdGsReferenceImpl*>(nodeOf(reference)->impl());
  ASSERT_FALSE(contents->isShared());
  m_device->m_queryC = true;
  const int draws = blockWorldDraws();
  struct Case {
    OdGsDevicePoint point;
    bool picked;
  };
  // Device (33, 157) is world (16.5, 21.5), on the upright stroke of entity 10: 1.5 + 1.5 * 10 =
  // 16.5. Device x = 150 is world 75, entity 49. The last point is at world y = 40, well above the
  // row.
  for (const Case& c : {Case{{33, 157}, true}, Case{{150, 157}, true}, Case{{33, 120}, false}}) {
    PathReactor reactor;
    m_scene.m_view->select(&c.point, 1, &reactor, OdGiSelectProc::kCrossing);
    EXPECT_EQ(reactor.m_reached.count(reference.get()), c.picked ? 1u : 0u) << c.point.x;
  }
  EXPECT_NE(contents->spatialIndex(), nullptr);
  EXPECT_EQ(blockWorldDraws(), draws); // the index answered, nothing was drawn
  m_device->m_queryC = false;
  m_device->m_queryB = true;
}

TEST_F(GsMInsert, SelectionThroughCachedCellsPicksTheGrid) {
  // A 3 x 2 grid of the block at (10, 15) + (20 column, 25 row): the last cell's first polyline
  // runs from (51, 41) to (53, 41) to (53, 44), device (102, 118) to (106, 112).
  const OdTestGsDrawablePtr block = makeBlock(2);
  const OdTestGsDrawablePtr mInsert =
      addGrid(block, OdGeMatrix3d::translation(OdGeVector3d(10, 15, 0)));
  showModelSpace();
  m_device->m_queryC = true;
  const int draws = blockWorldDraws();
  struct Case {
    OdInt32 mode;
    OdGsDevicePoint first, second;
    bool picked;
  };
  // The insert is not turned, so the grid spans (11, 16) to (56, 44). The first window reaches
  // from (9, 14) to (70, 48) and holds it; the second stops at x = 50, before the last column at
  // 51 to 56.
  const Case cases[] = {
      {OdGiSelectProc::kCrossing, {100, 120}, {104, 116}, true}, // the last cell's polyline
      {OdGiSelectProc::kCrossing, {100, 100}, {110, 90}, false}, // between the cells
      {OdGiSelectProc::kWindow, {18, 172}, {140, 104}, true},    // around the whole grid
      {OdGiSelectProc::kWindow, {18, 172}, {100, 104}, false},   // cuts the last column
  };
  for (const Case& c : cases) {
    PathReactor reactor;
    const OdGsDevicePoint corners[2] = {c.first, c.second};
    m_scene.m_view->select(corners, 2, &reactor, c.mode);
    EXPECT_EQ(reactor.m_reached.count(mInsert.get()), c.picked ? 1u : 0u)
        << c.mode << " " << c.second.x;
  }
  // Neither the crossing nor the window cases may regenerate the block.
  EXPECT_EQ(blockWorldDraws(), draws);
  m_device->m_queryC = false;
}

// The block's contents are shared, but the line from the viewport draw belongs to this reference
// alone. It must therefore be recorded in the reference's own node, and a redraw has to play both.
TEST_F(GsBlockReference, WhatTheViewportDrawAddsIsTheReferencesOwnRecording) {
  const OdTestGsDrawablePtr block = makeBlock(2);
  const OdTestGsDrawablePtr reference = addReference(block, placed(40, 30));
  auto worldDraw = reference->m_worldDraw;
  reference->m_worldDraw = [worldDraw](OdGiWorldDraw* draw) {
    worldDraw(draw);
    return false; // the viewport draw follows
  };
  int viewportDraws = 0;
  reference->m_viewportDraw = [&viewportDraws](OdGiViewportDraw* draw) {
    ++viewportDraws;
    // Drawn after the world draw has finished with the block's transform, so these are world
    // coordinates and not moved by (40, 30).
    const OdGePoint3d line[2] = {{60, 60, 0}, {70, 60, 0}};
    draw->geometry().polyline(2, line);
  };
  showModelSpace();
  ASSERT_EQ(viewportDraws, 1);
  OdGsBlockReferenceNode* node = nodeOf(reference);
  // Shared contents alone would leave the reference without a recording; the added line gives it
  // one.
  ASSERT_NE(node->getMetafile(*m_scene.m_view, nullptr, true), nullptr);

  OdTestRasterizer wanted = expected(2, {placed(40, 30)});
  const OdGeMatrix3d toDevice = m_scene.m_view->worldToDeviceMatrix();
  wanted.drawPolyline({toDevice * OdGePoint3d(60, 60, 0), toDevice * OdGePoint3d(70, 60, 0)},
                      wanted.colourOf(OdGiSubEntityTraitsValues()));
  expectSamePixels(paint(), wanted);
  // A redraw plays the recording: the viewport draw is not asked again.
  m_device->invalidate();
  m_device->update();
  EXPECT_EQ(viewportDraws, 1);
  EXPECT_EQ(blockWorldDraws(), 2);
  expectSamePixels(paint(), wanted);
}

// Changes one entity of a block three times and expects both references to follow each time. All
// four combinations of shared or plain contents and partial or full updates must give the same
// pictures.
TEST_F(GsBlockReference, AnEntityChangedErasedOrAddedInsideABlockReachesEveryReference) {
  // Persistent references in model space, as a database has them.
  OdTestGsStubQueries stubs;
  persistModelSpace();
  for (const bool shared : {true, false})
    for (const bool partial : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "shared " << shared << " partial " << partial);
      // The scene is rebuilt for each combination, because m_queryB takes effect when contents are
      // made and not on those already there.
      m_scene.m_view->eraseAll();
      m_scene.m_model.deleteAllNodes();
      m_scene.m_topLevel.clear();
      m_blockEntities.clear();
      m_device->m_queryB = shared;
      m_device->m_partialUpdate = partial;
      const OdTestGsDrawablePtr block = makeBlock(2);
      for (std::uintptr_t n : {2u, 3u}) {
        addReference(block, n == 2 ? placed(20, 20) : placed(50, 50), nullptr, odTestGsStub(n));
        odTestGsOpenable()[odTestGsStub(n)] = m_scene.m_topLevel.back().get();
        stubs.m_records[odTestGsStub(n)].owner = odTestGsStub(1);
      }
      showModelSpace();
      m_device->update(); // settled
      ASSERT_EQ(nodeOf(m_scene.m_topLevel[0])->impl()->isShared(), shared);

      // The second entity becomes a horizontal line through the block.
      m_blockEntities[1]->m_worldDraw = [](OdGiWorldDraw* draw) {
        const OdGePoint3d points[2] = {{1, 2, 0}, {9, 2, 0}};
        draw->geometry().polyline(2, points);
        return true;
      };
      // The second argument names the owner, here the block and not model space; the model has to
      // find its way from the block to the two references.
      m_scene.m_model.onModified(m_blockEntities[1].get(), block.get());
      m_device->update();
      // Entity 0 is unchanged and comes from expected(1, ...). The new line is added by hand and
      // runs from (21, 22) to (29, 22) under the first reference.
      OdTestRasterizer wanted = expected(1, {placed(20, 20), placed(50, 50)});
      const OdGeMatrix3d toDevice = m_scene.m_view->worldToDeviceMatrix();
      for (const OdGeMatrix3d& at : {placed(20, 20), placed(50, 50)})
        wanted.drawPolyline(
            {toDevice * (at * OdGePoint3d(1, 2, 0)), toDevice * (at * OdGePoint3d(9, 2, 0))},
            wanted.colourOf(OdGiSubEntityTraitsValues()));
      expectSamePixels(paint(), wanted);

      // The first entity is erased (its node may sit in a reference's contents).
      m_blockEntities[0]->m_worldDraw = [](OdGiWorldDraw*) { return true; };
      m_scene.m_model.onErased(m_blockEntities[0].get(), block.get());
      m_device->update();
      // Only the second entity's line is left, so expected() cannot be used: with a count of 1 it
      // would draw the erased entity.
      OdTestRasterizer lines(200, 200);
      for (const OdGeMatrix3d& at : {placed(20, 20), placed(50, 50)})
        lines.drawPolyline(
            {toDevice * (at * OdGePoint3d(1, 2, 0)), toDevice * (at * OdGePoint3d(9, 2, 0))},
            lines.colourOf(OdGiSubEntityTraitsValues()));
      expectSamePixels(paint(), lines);

      // Added again: both references draw it once more.
      m_blockEntities[0]->m_worldDraw = [](OdGiWorldDraw* draw) {
        // The same points that makeBlock gives entity 0, so the picture wanted before the erasure
        // can serve again.
        const OdGePoint3d points[3] = {{1, 1, 0}, {3, 1, 0}, {3, 4, 0}};
        draw->geometry().polyline(3, points);
        return true;
      };
      m_scene.m_model.onAdded(m_blockEntities[0].get(), block.get());
      m_device->update();
      expectSamePixels(paint(), wanted);
    }
  m_device->m_partialUpdate = false;
  m_device->m_queryB = true;
  m_scene.m_view->eraseAll();
  m_scene.m_model.deleteAllNodes();
  odTestGsOpenable().clear();
}
