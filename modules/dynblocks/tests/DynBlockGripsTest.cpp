// The grips of block references while "ExDynamicBlocks" is loaded: the insertion and attribute
// grips of every reference, the dynamic grips of a dynamic one and which of them are offered,
// moving them, the glyphs and their colours, the flip click and the state menus.

#include "DynBlocksTestSupport.h"

#include "modules/dynblocks/elements/OdDbBlock1PtParameter.h"
#include "modules/dynblocks/elements/OdDbBlockFlipParameter.h"
#include "modules/dynblocks/elements/OdDbBlockLinearParameter.h"
#include "modules/dynblocks/elements/OdDbBlockMoveAction.h"
#include "modules/dynblocks/elements/OdDbBlockVisibilityParameter.h"
#include "modules/dynblocks/grips/OdDbDynBlockReferenceGripPointsPE.h"
#include "modules/dynblocks/module/ExDynamicBlocksModule.h"

#include "database/core/values/OdResBuf.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"
#include "database/entities/text/OdDbText.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "platform/user/WinMenu.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <cmath>

namespace dynblocks_test {
namespace {

using Grip = OdDbDynBlockReferenceGripPointsPE;
constexpr double kPi = 3.141592653589793;

// Polygons in eye coordinates with the colour index and fill they were drawn in.
class GlyphRecorderBase : public OdGiViewportDraw {
public:
  // Colour and fill are copied when the polygon arrives, so a later change of the traits doesn't
  // alter polygons recorded earlier.
  struct Polygon {
    std::vector<OdGePoint3d> points;
    OdUInt16 color;
    OdGiFillType fill;
  };

  // `density` pixels per drawing unit; the eye sees the world shifted by `eyeShift`.
  explicit GlyphRecorderBase(double density = 1.0, const OdGeVector3d& eyeShift = OdGeVector3d()) {
    // Glyph sizes are given in pixels, so the drawn half size is size divided by density: 3 pixels
    // at density 0.5 give 6 drawing units.
    m_viewport.m_density = density;
    m_viewport.m_worldToEye = OdGeMatrix3d::translation(eyeShift);
    // The geometry needs its owner to reach the polygon list and the current traits; polygonEye
    // dereferences this pointer without a check.
    m_geometry.m_owner = this;
  }
  // The interface hands out writable objects from const getters, which is why the geometry and the
  // traits are mutable members.
  OdGiViewportGeometry& geometry() const override { return m_geometry; }
  OdGiSubEntityTraits& subEntityTraits() const override { return m_traits; }
  OdGiRegenType regenType() const override { return kOdGiRegenStandardDisplay; }
  bool regenAbort() const override { return false; }
  // Drawing code run against this recorder gets no context, so a callback that needs one can't be
  // tested with it.
  OdGiContext* context() const override { return nullptr; }
  const OdGiViewport& viewport() const override { return m_viewport; }

  std::vector<Polygon> polygons;

private:
  class Traits : public OdTestSubEntityTraits {
  public:
    // Only the colour index is caught here; the fill type read in polygonEye is kept by the base
    // class.
    void setColor(OdUInt16 colorIndex) override { m_color = colorIndex; }
    OdUInt16 m_color = 0;
  };
  class Geometry : public OdGiViewportGeometry {
  public:
    // The one primitive that is recorded. It copies the points, since the caller's array need not
    // outlive the call, and pairs them with the traits in force at this moment.
    void polygonEye(OdUInt32 count, const OdGePoint3d* points) override {
      m_owner->polygons.push_back({std::vector<OdGePoint3d>(points, points + count),
                                   m_owner->m_traits.m_color, m_owner->m_traits.m_fillType});
    }
    // This and the other empty overrides drop their shapes silently, so a count of recorded
    // polygons says nothing about circles, lines or polygons in model space.
    void circle(const OdGePoint3d&, double, const OdGeVector3d&) override {}
    void circularArc(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d&, double,
                     OdGiArcType) override {}
    void polyline(OdInt32, const OdGePoint3d*, const OdGeVector3d*, OdGsMarker) override {}
    void polygon(OdInt32, const OdGePoint3d*) override {}
    void ray(const OdGePoint3d&, const OdGePoint3d&) override {}
    void xline(const OdGePoint3d&, const OdGePoint3d&) override {}
    void draw(const OdGiDrawable*) override {}
    void pushModelTransform(const OdGeMatrix3d&) override {}
    void popModelTransform() override {}
    GlyphRecorderBase* m_owner = nullptr;
  };
  class Viewport : public OdGiViewport {
  public:
    // Model and world coordinates are the same here, which fits the ignored model transforms
    // above: the eye shift is the only transformation.
    OdGeMatrix3d getModelToEyeTransform() const override { return m_worldToEye; }
    OdGeMatrix3d getEyeToModelTransform() const override { return m_worldToEye.inverse(); }
    OdGeMatrix3d getWorldToEyeTransform() const override { return m_worldToEye; }
    // The density is the same along both axes and at every point, as in a parallel view, so the
    // expected glyph size doesn't depend on where the grip lies.
    void getPixelDensity(const OdGePoint3d&, OdGePoint2d& density) const override {
      density.set(m_density, m_density);
    }
    double m_density = 1.0;
    OdGeMatrix3d m_worldToEye;
  };

  mutable OdStaticRxObject<Geometry> m_geometry;
  mutable OdStaticRxObject<Traits> m_traits;
  OdStaticRxObject<Viewport> m_viewport;
};

using GlyphRecorder = OdStaticRxObject<GlyphRecorderBase>;

// Gives null when the grip has no app data or app data of another class. The bare pointer holds no
// reference, so it is good only while the grip or a smart pointer keeps the object.
OdDbSBAppData* appDataOf(const OdDbGripInfoPtr& grip) {
  return dynamic_cast<OdDbSBAppData*>(grip->appDataObject());
}

// Collects the values that moveGripPointsWithInfo takes to tell which grips move. The array holds
// plain values without a reference, so the grips must stay alive until the move is done.
OdDbVoidPtrArray appDataArray(std::initializer_list<OdDbGripInfoPtr> grips) {
  OdDbVoidPtrArray array;
  for (const OdDbGripInfoPtr& grip : grips)
    array.append(grip->appData());
  return array;
}

// The polygon's points relative to the point, in its glyph's half size.
std::vector<OdGePoint3d> relative(const std::vector<OdGePoint3d>& points, const OdGePoint3d& at,
                                  double size) {
  // Normalises x and y so that one expected outline serves every glyph size: with the centre at
  // (0, 5) and size 6, the corner (-6, -1) becomes (-1, -1). The z difference is left unscaled,
  // because glyphs are expected to lie flat at the height of their point.
  std::vector<OdGePoint3d> result;
  for (const OdGePoint3d& point : points)
    result.push_back(OdGePoint3d((point.x - at.x) / size, (point.y - at.y) / size, point.z - at.z));
  return result;
}

void expectPoints(const std::vector<OdGePoint3d>& actual,
                  const std::vector<OdGePoint3d>& expected) {
  // A differing count ends this helper before the loop could index past the shorter list; the
  // calling test itself goes on.
  ASSERT_EQ(actual.size(), expected.size());
  // Points are compared within the geometry tolerance, since divisions and rotations don't give
  // exact coordinates. The index in the message tells which corner is off.
  for (std::size_t i = 0; i < actual.size(); ++i)
    EXPECT_TRUE(actual[i].isEqualTo(expected[i])) << i << ": " << actual[i].x << "," << actual[i].y;
}

// The module loaded over the test suite's engine, for each test.
class DynBlockGrips : public DynBlocksTest {
protected:
  // The base fixture comes up first and goes down last, so the module starts and stops while the
  // suite's engine is there.
  void SetUp() override {
    DynBlocksTest::SetUp();
    module = ExDynamicBlocksModule::createModule(ExDynamicBlocksModule::kModuleName);
    module->initApp();
  }
  void TearDown() override {
    // The module is stopped before it is deleted, and the pointer must not be used after this.
    module->uninitApp();
    module->deleteModule();
    DynBlocksTest::TearDown();
  }

  // Asks through the entity's own entry point, so the result shows what the loaded module
  // contributes. The check is an EXPECT because gtest's ASSERT macros can't be used in a function
  // that returns a value; callers therefore check the length before indexing.
  OdDbGripDataPtrArray gripsOf(const OdDbObjectId& referenceId) {
    OdDbGripDataPtrArray grips;
    const OdDbEntityPtr reference = OdDbEntity::cast(referenceId.openObjectOrThrow().get());
    EXPECT_EQ(reference->getGripPointsWithInfo(grips, 1.0, 5, OdGeVector3d::kZAxis, 0), eOk);
    return grips;
  }
  // Opens the reference for write only for the length of the call, so the tests can reopen it
  // afterwards to look at the outcome. The result is returned unchecked, because some tests expect
  // a failure.
  OdResult move(const OdDbObjectId& referenceId, const OdDbVoidPtrArray& appData,
                const OdGeVector3d& offset) {
    const OdDbEntityPtr reference =
        OdDbEntity::cast(referenceId.openObjectOrThrow(OdDb::kForWrite).get());
    return reference->moveGripPointsWithInfo(appData, offset, 0);
  }
  // The shown block's first line.
  OdDbLinePtr shownLine(const OdDbObjectId& referenceId, int index = 0) {
    // The block is looked up anew on each call, because a move or a flip can make the reference
    // show another block than the one it was inserted with. The index isn't checked, and an entity
    // that is no line gives a null pointer.
    return OdDbLine::cast(entityIds(blockOf(referenceId))[index].openObjectOrThrow().get());
  }

  OdRxModule* module = nullptr;
};

// A plain block referenced at (10, 5) with three attributes: A at (11, 5), B lock-positioned at
// (12, 5) and C invisible at (13, 5).
class DynBlockGripsOfAPlainBlock : public DynBlockGrips {
protected:
  void SetUp() override {
    DynBlockGrips::SetUp();
    block = addBlock(OdString(u"PLAIN"), {lineOf({0, 0, 0}, {1, 0, 0})}, false);
    reference = insert(block, OdGePoint3d(10, 5, 0));
    const OdDbBlockReferencePtr opened =
        OdDbBlockReference::cast(reference.openObjectOrThrow(OdDb::kForWrite).get());
    // Only the first attribute is both unlocked and visible, so it is the only one expected to get
    // a grip; each of the others fails exactly one of the two conditions.
    for (int i = 0; i < 3; ++i) {
      const OdDbAttributePtr attribute = OdDbAttribute::createObject();
      attribute->setPosition(OdGePoint3d(11 + i, 5, 0));
      attribute->setTextString(OdString(u"v"));
      attribute->setPositionLocked(i == 1);
      attribute->setInvisible(i == 2);
      // The order of appending gives the index by which a grip names its attribute: the first one
      // is 0.
      opened->appendAttribute(attribute);
    }
  }
  // Walks all attributes, including those without a grip, so a test can see that they follow the
  // insertion grip too.
  std::vector<OdGePoint3d> attributePositions() {
    std::vector<OdGePoint3d> positions;
    const OdDbBlockReferencePtr opened =
        OdDbBlockReference::cast(reference.openObjectOrThrow().get());
    for (OdDbObjectIteratorPtr it = opened->attributeIterator(); !it->done(); it->step())
      positions.push_back(OdDbAttribute::cast(it->entity().get())->position());
    return positions;
  }
  OdGePoint3d position() {
    return OdDbBlockReference::cast(reference.openObjectOrThrow().get())->position();
  }

  OdDbObjectId block;
  OdDbObjectId reference;
};

TEST_F(DynBlockGripsOfAPlainBlock, InsertionAndMovableAttributesAreOfferedAsSquares) {
  const OdDbGripDataPtrArray grips = gripsOf(reference);
  // Two grips for four candidates: the insertion point and the first attribute, while the locked
  // and the invisible attribute are left out.
  ASSERT_EQ(grips.length(), 2u);
  const OdGePoint3d points[] = {{10, 5, 0}, {11, 5, 0}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(grips[i]->gripPoint(), points[i]);
    EXPECT_EQ(grips[i]->flags(), 0x80u);
    EXPECT_EQ(grips[i]->appDataClass(), OdDbSBAppData::classDescriptor());
    ASSERT_NE(appDataOf(grips[i]), nullptr);
    // The index tells the two kinds apart: -1 stands for the insertion grip and 0 for the first
    // attribute.
    EXPECT_EQ(appDataOf(grips[i])->attributeIndex, i - 1);
    // No grip node is set, since neither grip belongs to an evaluation graph; a dynamic grip has
    // one.
    EXPECT_TRUE(appDataOf(grips[i])->gripNode.isNull());
    EXPECT_TRUE(grips[i]->hotGrip() == nullptr);
    EXPECT_TRUE(grips[i]->rightClick() == nullptr);
    ASSERT_TRUE(grips[i]->viewportDraw() != nullptr);

    // Squares of the grip size (in pixels, here 2 units per pixel) about the point in the eye.
    GlyphRecorder recorder(0.5, OdGeVector3d(-10, 0, 0));
    // Size 3 at 0.5 pixels per unit gives a half size of 6 units, and the eye shift puts the grip
    // at (10, 5) at (0, 5), so a mix-up of world and eye coordinates would show.
    grips[i]->viewportDraw()(grips[i].get(), &recorder, reference, 0, nullptr, 3);
    ASSERT_EQ(recorder.polygons.size(), 1u);
    EXPECT_EQ(recorder.polygons[0].color, 5);
    EXPECT_EQ(recorder.polygons[0].fill, kOdGiFillAlways);
    expectPoints(relative(recorder.polygons[0].points, points[i] - OdGeVector3d(10, 0, 0), 6.0),
                 {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}});
  }

  // A point given to the draw takes the place of the grip point; the colour follows the draw type.
  const struct {
    OdInt32 drawType;
    OdUInt16 color;
  } colours[] = {{0, 5}, {1, 1}, {2, 6}, {3, 5}};
  // Types 0 and 3 share colour 5, while 1 and 2 have their own. The point passed in is far from
  // the grip at (10, 5, 0) and has a height of 3, so all three coordinates must come from it.
  for (const auto& c : colours) {
    GlyphRecorder recorder;
    const OdGePoint3d at(1, 2, 3);
    grips[0]->viewportDraw()(grips[0].get(), &recorder, reference, c.drawType, &at, 1);
    ASSERT_EQ(recorder.polygons.size(), 1u);
    EXPECT_EQ(recorder.polygons[0].color, c.color) << c.drawType;
    expectPoints(relative(recorder.polygons[0].points, at, 1.0),
                 {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}});
  }
}

// The same grips serve all the moves below although their points go out of date: the app data
// names what to move, not where it was.
TEST_F(DynBlockGripsOfAPlainBlock, InsertionGripMovesAllAttributesAndAttributeGripsOnlyTheirOwn) {
  const OdDbGripDataPtrArray grips = gripsOf(reference);
  ASSERT_EQ(grips.length(), 2u);

  // Only the first attribute rises from y = 5 to y = 7; the reference and the other two stay.
  ASSERT_EQ(move(reference, appDataArray({grips[1]}), OdGeVector3d(0, 2, 0)), eOk);
  EXPECT_EQ(attributePositions(), (std::vector<OdGePoint3d>{{11, 7, 0}, {12, 5, 0}, {13, 5, 0}}));
  EXPECT_EQ(position(), OdGePoint3d(10, 5, 0));

  // The insertion grip carries every attribute along, also the locked and the invisible one, and
  // keeps the first one's earlier offset: (11, 7) becomes (12, 7).
  ASSERT_EQ(move(reference, appDataArray({grips[0]}), OdGeVector3d(1, 0, 0)), eOk);
  EXPECT_EQ(position(), OdGePoint3d(11, 5, 0));
  EXPECT_EQ(attributePositions(), (std::vector<OdGePoint3d>{{12, 7, 0}, {13, 5, 0}, {14, 5, 0}}));

  // Two grips at once move the whole reference; none moves nothing.
  ASSERT_EQ(move(reference, appDataArray({grips[0], grips[1]}), OdGeVector3d(0, -1, 0)), eOk);
  EXPECT_EQ(position(), OdGePoint3d(11, 4, 0));
  // The first attribute goes from y = 7 to 6, not to 5: it is named by its own grip and carried by
  // the reference, but the offset is applied once.
  EXPECT_EQ(attributePositions(), (std::vector<OdGePoint3d>{{12, 6, 0}, {13, 4, 0}, {14, 4, 0}}));
  // An empty selection is a success, not an error, and its offset is ignored.
  EXPECT_EQ(move(reference, OdDbVoidPtrArray(), OdGeVector3d(5, 5, 0)), eOk);
  EXPECT_EQ(position(), OdGePoint3d(11, 4, 0));
}

TEST_F(DynBlockGripsOfAPlainBlock, StatusesOneAndTwoReleaseTheAppData) {
  // Fresh grips are fetched for each status, because a release empties the grip for good.
  for (const OdInt32 status : {0, 1, 2, 3}) {
    SCOPED_TRACE(status);
    const OdDbGripDataPtrArray grips = gripsOf(reference);
    // This second reference keeps the object alive after the grip lets go, so its count can still
    // be read.
    const OdDbSBAppDataPtr appData = appDataOf(grips[0]);
    EXPECT_EQ(appData->getReferenceCount(), 2);
    grips[0]->gripStatus()(grips[0].get(), reference, status);
    const bool released = status == 1 || status == 2;
    EXPECT_EQ(grips[0]->appDataObject() == nullptr, released);
    EXPECT_EQ(grips[0]->appData() == 0, released);
    // Exactly one reference, the grip's own, is given up: 2 becomes 1. Statuses 0 and 3 leave the
    // grip usable.
    EXPECT_EQ(appData->getReferenceCount(), released ? 1 : 2);
  }
}

TEST_F(DynBlockGripsOfAPlainBlock, RefusalsAndOperationsWithoutAForm) {
  // The extension is called directly here, past the entity, so that it can be handed arguments an
  // entity would never pass on itself.
  const OdStaticRxObject<Grip> extension;
  OdDbGripDataPtrArray grips;
  // A null entity is answered by the returned result.
  EXPECT_EQ(extension.getGripPointsWithInfo(nullptr, grips, 1, 5, OdGeVector3d::kZAxis, 0),
            eInvalidInput);
  const OdDbLinePtr line = lineOf({0, 0, 0}, {1, 0, 0});
  // The lambda discards the returned result, so an entity of the wrong class must be reported by
  // an exception, unlike the null one above.
  EXPECT_EQ(
      errorOf([&] { extension.getGripPointsWithInfo(line, grips, 1, 5, OdGeVector3d::kZAxis, 0); }),
      eNotThatKindOfClass);
  EXPECT_TRUE(grips.isEmpty());

  // A valid reference open for write rules out the entity as the reason for the refusals that
  // follow.
  const OdDbEntityPtr opened = OdDbEntity::cast(reference.openObjectOrThrow(OdDb::kForWrite).get());
  OdGePoint3dArray points;
  EXPECT_EQ(extension.getGripPoints(opened, points), eNotImplementedYet);
  EXPECT_EQ(extension.getStretchPoints(opened, points), eNotImplementedYet);
  EXPECT_EQ(extension.moveGripPointsAt(opened, OdGeIntArray(), OdGeVector3d()), eNotImplementedYet);
  EXPECT_EQ(extension.moveStretchPointsAt(opened, OdGeIntArray(), OdGeVector3d()),
            eNotImplementedYet);
  EXPECT_EQ(extension.getOsnapPointsWithTransform(opened, OdDb::kOsnapEnd, 0, OdGePoint3d(),
                                                  OdGePoint3d(), OdGeMatrix3d(), points),
            eNotImplementedYet);
  // The refused queries must also leave the caller's array as it was.
  EXPECT_TRUE(points.isEmpty());
}

// A dynamic block referenced at (10, 0) turned a quarter: a point parameter at the block's
// origin whose grip drives a move action on the first line, a linear parameter whose grips drive
// nothing, and a rotation grip on a point parameter with no action.
class DynBlockGripsOfAPointParameter : public DynBlockGrips {
protected:
  void SetUp() override {
    DynBlockGrips::SetUp();
    // The second line is the control: no action selects it, so it must stay put when the grip
    // moves.
    block =
        addBlock(OdString(u"DYNPT"), {lineOf({0, 0, 0}, {1, 0, 0}), lineOf({5, 5, 0}, {6, 5, 0})});
    const OdDbEvalGraphPtr graph = addGraph(block);
    const OdDbBlockPointParameterPtr point = addNode<OdDbBlockPointParameter>(graph);
    const OdDbBlockXYGripPtr grip = addNode<OdDbBlockXYGrip>(graph);
    // Edges run from the grip to the parameter and from there to the action, so a change of the
    // grip reaches the action. The parameter also keeps the grip's node id, separately from the
    // edge.
    graph->linkNodes(grip->nodeId(), point->nodeId());
    point->setGripNodeId(grip->nodeId());
    const OdDbBlockMoveActionPtr action = addNode<OdDbBlockMoveAction>(graph);
    OdDbObjectIdArray moved;
    moved.append(entityIds(block)[0]);
    action->setSelection(moved);
    // The action reads the point's x and y displacement through two named connections; the edge
    // added below sets the order but carries neither name.
    action->connect(OdString(u"DeltaX"), point->nodeId(), OdString(u"XDelta"));
    action->connect(OdString(u"DeltaY"), point->nodeId(), OdString(u"YDelta"));
    graph->linkNodes(point->nodeId(), action->nodeId());
    gripNode = grip->nodeId();

    // No action follows this parameter, so its two grips must not be offered although they are
    // linked and placed properly.
    const OdDbBlockLinearParameterPtr linear = addNode<OdDbBlockLinearParameter>(graph);
    linear->setDefinitionPoints(OdGePoint3d(0, 3, 0), OdGePoint3d(4, 3, 0));
    for (int slot = 0; slot < 2; ++slot) {
      const OdDbBlockLinearGripPtr linearGrip = addNode<OdDbBlockLinearGrip>(graph);
      // The grips sit on the two definition points: slot 0 at (0, 3) and slot 1 at (4, 3).
      linearGrip->setLocation(OdGePoint3d(slot * 4, 3, 0));
      graph->linkNodes(linearGrip->nodeId(), linear->nodeId());
      linear->setGripId(slot, linearGrip->nodeId());
    }
    // Placed at (2, 2), away from the insertion point, so a grip offered by mistake would show up
    // as an extra one.
    const OdDbBlockPointParameterPtr idle = addNode<OdDbBlockPointParameter>(graph);
    idle->setLocation(OdGePoint3d(2, 2, 0));
    const OdDbBlockXYGripPtr idleGrip = addNode<OdDbBlockXYGrip>(graph);
    idleGrip->setLocation(OdGePoint3d(2, 2, 0));
    graph->linkNodes(idleGrip->nodeId(), idle->nodeId());
    idle->setGripNodeId(idleGrip->nodeId());

    // A test expression after the point, which fails the evaluation when told to.
    failNode = addTestNode(graph);
    // Being downstream of the point, the node is evaluated when the point's grip moves, which lets
    // a test make that move fail.
    graph->linkNodes(point->nodeId(), failNode);

    // The turn comes after the insertion and is about the insertion point, so the block's +x axis
    // points along the world's +y axis.
    reference = insert(block, OdGePoint3d(10, 0, 0));
    OdDbBlockReference::cast(reference.openObjectOrThrow(OdDb::kForWrite).get())
        ->setRotation(kPi / 2);
  }

  OdDbObjectId block;
  OdDbObjectId reference;
  OdDbEvalNodeId gripNode = 0;
  OdDbEvalNodeId failNode = 0;
};

TEST_F(DynBlockGripsOfAPointParameter, AFailedEvaluationAnswersInvalidInputAndEndsItsTransaction) {
  const OdDbGripDataPtrArray grips = gripsOf(reference);
  ASSERT_EQ(grips.length(), 1u);
  // The grips are fetched before the failure is armed, so the error comes from the move and not
  // from the query.
  failingNodes().insert(failNode);
  EXPECT_EQ(move(reference, appDataArray({grips[0]}), OdGeVector3d(0, 2, 0)), eInvalidInput);
  // A transaction left open on the failure path would keep this count above zero.
  EXPECT_EQ(database->numActiveTransactions(), 0);
}

TEST_F(DynBlockGripsOfAPointParameter,
       AGripOnTheInsertionPointReplacesTheInsertionGripAndMovesItsAction) {
  OdDbGripDataPtrArray grips = gripsOf(reference);
  // One grip out of five candidates: the insertion grip gives way to the dynamic one at the same
  // place, and the three grips that drive no action are left out.
  ASSERT_EQ(grips.length(), 1u);
  EXPECT_TRUE(grips[0]->gripPoint().isEqualTo(OdGePoint3d(10, 0, 0)));
  EXPECT_EQ(grips[0]->flags(), 0x5u);
  const OdDbSBAppData* appData = appDataOf(grips[0]);
  ASSERT_NE(appData, nullptr);
  ASSERT_FALSE(appData->gripNode.isNull());
  // The grip is identified by its graph node, not only by its position.
  EXPECT_EQ(appData->gripNode->nodeId(), gripNode);
  // The grip shares the reference's context object itself and not an equal copy, so a move works
  // on the state the reference uses.
  EXPECT_EQ(appData->context.get(), contextOf(reference).get());
  EXPECT_TRUE(grips[0]->rightClick() == nullptr);
  EXPECT_TRUE(grips[0]->hotGrip() == nullptr);
  // A dynamic grip is drawn in colour 4 when not hot.
  GlyphRecorder recorder;
  grips[0]->viewportDraw()(grips[0].get(), &recorder, reference, 0, nullptr, 2);
  ASSERT_EQ(recorder.polygons.size(), 1u);
  EXPECT_EQ(recorder.polygons[0].color, 4);

  // Up by 2 in the world is +x by 2 in the turned block: the move action follows the grip.
  ASSERT_EQ(move(reference, appDataArray({grips[0]}), OdGeVector3d(0, 2, 0)), eOk);
  // The result goes into another block shown by this reference; the definition it was inserted
  // from is not the one that changes.
  EXPECT_NE(blockOf(reference), block);
  // The quarter turn takes the block's (2, 0) to the world's (0, 2), so the world offset (0, 2)
  // counts as (2, 0) in the block and the line's start goes from x = 0 to x = 2.
  EXPECT_TRUE(shownLine(reference)->startPoint().isEqualTo(OdGePoint3d(2, 0, 0)));
  EXPECT_TRUE(shownLine(reference, 1)->startPoint().isEqualTo(OdGePoint3d(5, 5, 0)));

  // Off the insertion point now, so the insertion grip comes back after the dynamic one.
  grips = gripsOf(reference);
  ASSERT_EQ(grips.length(), 2u);
  // The moved point is (2, 0) in the block, turned to (0, 2) and placed at the insertion point
  // (10, 0), which gives (10, 2).
  EXPECT_TRUE(grips[0]->gripPoint().isEqualTo(OdGePoint3d(10, 2, 0)));
  EXPECT_EQ(grips[1]->flags(), 0x80u);
  EXPECT_TRUE(grips[1]->gripPoint().isEqualTo(OdGePoint3d(10, 0, 0)));
}

// A block with a line right of the y axis, a flip parameter along that axis with its grip, a
// flip action on the line and, for the glyphs, a rotation parameter with its grip driving the
// same action's neighbour.
class DynBlockGripsOfAFlip : public DynBlockGrips {
protected:
  void SetUp() override {
    DynBlockGrips::SetUp();
    block = addBlock(OdString(u"FLIP"), {lineOf({1, 0, 0}, {2, 0, 0})});
    const OdDbEvalGraphPtr graph = addGraph(block);
    const OdDbBlockFlipParameterPtr parameter = addNode<OdDbBlockFlipParameter>(graph);
    // The axis lies on x = 0, so a flip just changes the sign of x and the expected lines are easy
    // to read off.
    parameter->setDefinitionPoints(OdGePoint3d(0, -1, 0), OdGePoint3d(0, 2, 0));
    parameter->setFlipName(OdString(u"Flip state"));
    const OdDbBlockFlipGripPtr grip = addNode<OdDbBlockFlipGrip>(graph);
    // The grip sits at the start of the axis, one unit below the insertion point, so both grips
    // are offered.
    grip->setLocation(OdGePoint3d(0, -1, 0));
    grip->setPosition(OdGePoint3d(0, -1, 0));
    graph->linkNodes(grip->nodeId(), parameter->nodeId());
    parameter->setGripId(0, grip->nodeId());
    const OdDbBlockFlipActionPtr action = addNode<OdDbBlockFlipAction>(graph);
    action->setSelection(entityIds(block));
    // The action takes the flip state from the parameter's UpdatedFlip value, so the grip works
    // through the parameter and never on the line directly.
    action->connect(OdString(u"flip"), parameter->nodeId(), OdString(u"UpdatedFlip"));
    graph->linkNodes(parameter->nodeId(), action->nodeId());
    // A test expression after the parameter, which fails the evaluation when told to.
    failNode = addTestNode(graph);
    graph->linkNodes(parameter->nodeId(), failNode);
    // With no offset and no rotation, block and world coordinates agree.
    reference = insert(block, OdGePoint3d(0, 0, 0));
  }

  OdDbObjectId block;
  OdDbObjectId reference;
  OdDbEvalNodeId failNode = 0;
};

TEST_F(DynBlockGripsOfAFlip, AClickFlipsOnceAndAsksForNewGrips) {
  OdDbGripDataPtrArray grips = gripsOf(reference);
  // The flip grip, then the insertion grip.
  ASSERT_EQ(grips.length(), 2u);
  // The hot grip callback is what makes a click act at once; the insertion grip has none and is
  // only dragged.
  ASSERT_TRUE(grips[0]->hotGrip() != nullptr);
  EXPECT_EQ(grips[0]->flags(), 0x5u);
  EXPECT_TRUE(grips[1]->hotGrip() == nullptr);

  // The glyph: a 7-point arrow along the grip's orientation (left of the axis: -x).
  GlyphRecorder recorder;
  grips[0]->viewportDraw()(grips[0].get(), &recorder, reference, 0, nullptr, 4);
  ASSERT_EQ(recorder.polygons.size(), 1u);
  // At density 1 and size 4 the tip (-1, 0) lies 4 units left of the grip. The outline starts at
  // the lower inner corner of the head, and the order of the points matters to the comparison.
  expectPoints(relative(recorder.polygons[0].points, grips[0]->gripPoint(), 4.0), {{0, -0.375, 0},
                                                                                   {0, -0.75, 0},
                                                                                   {-1, 0, 0},
                                                                                   {0, 0.75, 0},
                                                                                   {0, 0.375, 0},
                                                                                   {1, 0.375, 0},
                                                                                   {1, -0.375, 0}});

  // Bit 0 of the context flags: nothing happens. An insertion grip has nothing to flip.
  EXPECT_EQ(grips[0]->hotGrip()(grips[0].get(), reference, 1), eOk);
  // Called directly, since the insertion grip carries no such callback; without a grip node the
  // function has to return early with success.
  EXPECT_EQ(Grip::flipGripHotGrip(grips[1].get(), reference, 0), eOk);
  EXPECT_EQ(blockOf(reference), block);

  // This result tells the host to fetch the grips again, as opposed to the plain success of a
  // click that did nothing.
  EXPECT_EQ(grips[0]->hotGrip()(grips[0].get(), reference, 0), eGetNewGripPoints);
  // Mirrored about x = 0, the line from 1 to 2 becomes the line from -1 to -2, with start and end
  // keeping their roles.
  EXPECT_TRUE(shownLine(reference)->startPoint().isEqualTo(OdGePoint3d(-1, 0, 0)));
  EXPECT_TRUE(shownLine(reference)->endPoint().isEqualTo(OdGePoint3d(-2, 0, 0)));
  // A second click flips back.
  EXPECT_EQ(grips[0]->hotGrip()(grips[0].get(), reference, 0), eGetNewGripPoints);
  EXPECT_TRUE(shownLine(reference)->startPoint().isEqualTo(OdGePoint3d(1, 0, 0)));
  // A failing evaluation answers its own result, and no transaction is left open.
  failingNodes().insert(failNode);
  EXPECT_EQ(grips[0]->hotGrip()(grips[0].get(), reference, 0), eInvalidInput);
  EXPECT_EQ(database->numActiveTransactions(), 0);
}

TEST_F(DynBlockGripsOfAFlip, GripsHoldTheirContextWhenTheReferenceTakesANewOne) {
  const OdDbGripDataPtrArray grips = gripsOf(reference);
  ASSERT_TRUE(grips[0]->hotGrip() != nullptr);
  // The address can stand for the old context because the grip still holds it; otherwise the new
  // one might be created at the same address and the comparison below would mean nothing.
  const OdDbBlockRepresentationContext* made = appDataOf(grips[0])->context.get();
  {
    // The inner scope closes the reference again before the click, which has to change it.
    const OdDbBlockReferencePtr opened =
        OdDbBlockReference::cast(reference.openObjectOrThrow().get());
    const OdDbDynBlockReference dynamic(opened);
    // Attaching a second context takes the first one's place on the reference, as the host might
    // do between fetching the grips and the click.
    OdDbBlockRepresentationContext::createRepresentationContext()->attach(
        dynamic, opened, OdDbEvalGraph::graphOf(block.openObjectOrThrow(), u"ACAD_ENHANCEDBLOCK"));
  }
  EXPECT_NE(contextOf(reference).get(), made);
  // The click still reaches the context the grip was made with.
  EXPECT_EQ(grips[0]->hotGrip()(grips[0].get(), reference, 0), eGetNewGripPoints);
  EXPECT_TRUE(shownLine(reference)->startPoint().isEqualTo(OdGePoint3d(-1, 0, 0)));
}

// A visibility parameter with three states over three circles, with its grip.
class DynBlockGripsOfVisibilityStates : public DynBlockGrips {
protected:
  void SetUp() override {
    DynBlockGrips::SetUp();
    std::vector<OdDbEntityPtr> entities;
    for (int i = 0; i < 3; ++i) {
      OdDbCirclePtr circle = OdDbCircle::createObject();
      // The radii are 1, 2 and 3, so the circles can be told apart.
      circle->setRadius(1.0 + i);
      entities.push_back(circle);
    }
    block = addBlock(OdString(u"VIS"), entities);
    const OdDbObjectIdArray all = entityIds(block);
    const OdDbEvalGraphPtr graph = addGraph(block);
    const OdDbBlockVisibilityParameterPtr parameter = addNode<OdDbBlockVisibilityParameter>(graph);
    parameter->setPropertyName(OdString(u"Look"));
    parameter->setAllEntities(all);
    const OdDbBlockVisibilityGripPtr grip = addNode<OdDbBlockVisibilityGrip>(graph);
    // Three units right of the insertion point, so the insertion grip is offered as well.
    grip->setLocation(OdGePoint3d(3, 0, 0));
    grip->setPosition(OdGePoint3d(3, 0, 0));
    graph->linkNodes(grip->nodeId(), parameter->nodeId());
    parameter->setGripNodeId(grip->nodeId());
    // Both take part in every state.
    OdDbObjectIdArray elements;
    elements.append(parameter->objectId());
    elements.append(grip->objectId());
    OdDbBlockVisibilityParameter::VisibilityStateArray states;
    const OdChar* names[] = {u"all", u"small", u"none"};
    OdDbObjectIdArray small;
    small.append(all[0]);
    // The members match the names above by position: all three circles, the first circle alone,
    // and no circle.
    const OdDbObjectIdArray members[] = {all, small, OdDbObjectIdArray()};
    for (int i = 0; i < 3; ++i)
      states.append({OdString(names[i]), members[i], elements});
    parameter->setStates(states);
    reference = insert(block, OdGePoint3d(0, 0, 0));
  }

  // One flag per circle in block order, read from the block shown at the moment: the state "small"
  // gives true, false, false.
  std::vector<bool> shown() {
    std::vector<bool> visible;
    for (const OdDbObjectId& id : entityIds(blockOf(reference)))
      visible.push_back(OdDbEntity::cast(id.openObjectOrThrow().get())->visibility() ==
                        OdDb::kVisible);
    return visible;
  }
  // Joins each entry's text and command id, such as "small#2", so one comparison checks order,
  // wording and ids together.
  static std::vector<std::string> items(HMENU menu) {
    std::vector<std::string> texts;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      OdChar text[64] = {};
      // Entries are addressed by position, because the ids are themselves part of what is checked.
      GetMenuStringW(menu, UINT(i), text, 64, MF_BYPOSITION);
      texts.push_back(narrow(OdString(text)) + "#" + std::to_string(GetMenuItemID(menu, i)));
    }
    return texts;
  }

  OdDbObjectId block;
  OdDbObjectId reference;
};

TEST_F(DynBlockGripsOfVisibilityStates, TheMenuListsTheStatesAndAChoiceSetsOne) {
  OdDbGripDataPtrArray grips = gripsOf(reference);
  ASSERT_EQ(grips.length(), 2u);
  EXPECT_EQ(grips[0]->flags(), 0x47u);
  ASSERT_TRUE(grips[0]->rightClick() != nullptr);
  const OdDbSBAppData* appData = appDataOf(grips[0]);
  // The name is fixed and not the parameter's own property name, which the fixture set to "Look".
  EXPECT_EQ(narrow(appData->propertyName), "VisibilityState");
  ASSERT_FALSE(appData->parameter.isNull());

  // The glyph: a bar over a triangle.
  GlyphRecorder recorder;
  grips[0]->viewportDraw()(grips[0].get(), &recorder, reference, 2, nullptr, 6);
  ASSERT_EQ(recorder.polygons.size(), 2u);
  EXPECT_EQ(recorder.polygons[0].color, 6);
  // With size 6 the bar reaches 6 units to each side but only 1 unit up and down, as 6 / 6 is 1.
  expectPoints(relative(recorder.polygons[0].points, grips[0]->gripPoint(), 6.0),
               {{-1, -1.0 / 6, 0}, {-1, 1.0 / 6, 0}, {1, 1.0 / 6, 0}, {1, -1.0 / 6, 0}});
  // The triangle points down: its base lies 3 units below the grip and its tip 12 units below.
  expectPoints(relative(recorder.polygons[1].points, grips[0]->gripPoint(), 6.0),
               {{-1, -0.5, 0}, {1, -0.5, 0}, {0, -2, 0}});

  HMENU__* menu = nullptr;
  OdDbGripMenuCallback callback = nullptr;
  // The whole grip array is passed, not just the clicked grip; the menu and the function that
  // takes the choice come back through the last two arguments.
  ASSERT_EQ(grips[0]->rightClick()(grips, reference, menu, callback), eOk);
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(callback != nullptr);
  // Ids start at 1, one above the state's index, because a choice of 0 means that nothing was
  // picked.
  EXPECT_EQ(items(menu), (std::vector<std::string>{"all#1", "small#2", "none#3"}));
  // The menu belongs to the caller. The callback works without it, as the later choices show.
  DestroyMenu(menu);

  // A choice of 0 changes nothing and forgets the grip: a later choice finds none.
  callback(0);
  // Had the grip still been remembered, this would have set "small" and given the reference
  // another block.
  callback(2);
  EXPECT_EQ(blockOf(reference), block);

  // The host lets go of the grips before the choice arrives: the remembered grip lives on.
  menu = nullptr;
  ASSERT_EQ(grips[0]->rightClick()(grips, reference, menu, callback), eOk);
  DestroyMenu(menu);
  // Status 1 makes each grip drop its app data, and clearing the array then drops the grips, so
  // only what the menu request remembered is left for the choice.
  for (const OdDbGripInfoPtr& grip : grips)
    grip->gripStatus()(grip.get(), reference, 1);
  grips.clear();
  callback(2);
  // Id 2 is the second state, "small", whose only member is the first circle.
  EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));
  // Beyond the entries: nothing.
  grips = gripsOf(reference);
  menu = nullptr;
  ASSERT_EQ(grips[0]->rightClick()(grips, reference, menu, callback), eOk);
  DestroyMenu(menu);
  // Three states give the ids 1 to 3, so 4 is the first one past the end; the state set before
  // stays.
  callback(4);
  EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));

  // The module stops while a menu waits: the choice finds no grip.
  menu = nullptr;
  ASSERT_EQ(grips[0]->rightClick()(grips, reference, menu, callback), eOk);
  DestroyMenu(menu);
  // Stopping forgets the waiting grip. The module is started again at once so that TearDown has a
  // running module to stop.
  module->uninitApp();
  module->initApp();
  // Id 1 would show all three circles, so the unchanged flags prove that the choice had no effect.
  callback(1);
  EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));
}

} // namespace
} // namespace dynblocks_test
