// The action base (driving node, selection, filing, the transform of the selection), the action
// with base point and the angle-offset base, and the move and scale actions evaluated in a
// reference's representation.

#include "DynBlocksTestSupport.h"

#include "modules/dynblocks/elements/OdDbBlock1PtParameter.h"
#include "modules/dynblocks/elements/OdDbBlockActionWithBasePtImpl.h"
#include "modules/dynblocks/elements/OdDbBlockLinearParameter.h"
#include "modules/dynblocks/elements/OdDbBlockMoveAction.h"
#include "modules/dynblocks/elements/OdDbBlockScaleAction.h"

#include "database/entities/curves/OdDbCurves.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGeScale3d.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <numbers>

namespace dynblocks_test {
namespace {

using BlockAction = DynBlocksTest;
using ActionWithBasePt = DynBlocksTest;
using MoveScaleActions = DynBlocksTest;

constexpr double kPi = std::numbers::pi;

OdDbObjectIdArray ids(std::initializer_list<OdDbObjectId> list) {
  return arrayOf(list);
}

std::vector<OdDbObjectId> vectorOf(const OdDbObjectIdArray& array) {
  return std::vector<OdDbObjectId>(array.begin(), array.end());
}

OdDbCirclePtr circleAt(const OdGePoint3d& centre, double radius) {
  OdDbCirclePtr circle = OdDbCircle::createObject();
  circle->setCenter(centre);
  circle->setRadius(radius);
  return circle;
}

TEST_F(BlockAction, DrivingNodeIsTheFirstEdgeNotTraversedInReverse) {
  const OdDbEvalGraphPtr graph = newGraph();
  const TestParameterPtr parameter = addNode<TestParameter>(graph);
  const OdDbBlockMoveActionPtr action = addNode<OdDbBlockMoveAction>(graph);
  const TestActionPtr other = addNode<TestAction>(graph);
  EXPECT_EQ(action->drivingNodeId(), 0u);
  EXPECT_TRUE(action->drivingParameter(OdDb::kForRead).isNull());

  graph->linkNodes(parameter->nodeId(), action->nodeId());
  EXPECT_EQ(action->drivingNodeId(), parameter->nodeId());
  EXPECT_EQ(action->drivingParameter(OdDb::kForRead)->objectId(), parameter->objectId());

  // A pair whose other half the activation went over is not followed back.
  const OdDbEvalGraphPtr paired = newGraph();
  const TestParameterPtr pairedParameter = addNode<TestParameter>(paired);
  const OdDbBlockMoveActionPtr pairedAction = addNode<OdDbBlockMoveAction>(paired);
  paired->linkNodes(pairedAction->nodeId(), pairedParameter->nodeId(), true);
  OdDbEvalNodeIdArray start;
  start.append(pairedAction->nodeId());
  paired->activate(start);
  EXPECT_EQ(pairedAction->drivingNodeId(), 0u);
  EXPECT_TRUE(pairedAction->drivingParameter(OdDb::kForRead).isNull());

  // A driving node that is no parameter is refused.
  const OdDbBlockMoveActionPtr driven = addNode<OdDbBlockMoveAction>(graph);
  graph->linkNodes(other->nodeId(), driven->nodeId());
  EXPECT_EQ(errorOf([&] { driven->drivingParameter(OdDb::kForRead); }), eNotThatKindOfClass);

  // Only the kinds that use the mode byte can be activated.
  EXPECT_FALSE(action->canActivate());
  action->setXYKind(1);
  EXPECT_TRUE(action->canActivate());
}

TEST_F(BlockAction, SelectedEntitiesLeaveOutTheElementsOfItsGraph) {
  const OdDbObjectId block = addBlock(OdString(u"SEL"), {circleAt({}, 1), circleAt({}, 2)});
  const OdDbObjectIdArray entities = entityIds(block);
  const OdDbEvalGraphPtr graph = addGraph(block);
  const TestParameterPtr parameter = addNode<TestParameter>(graph);
  const OdDbBlockMoveActionPtr action = addNode<OdDbBlockMoveAction>(graph);
  action->setSelection(ids({entities[1], parameter->objectId(), entities[0]}));
  OdDbObjectIdArray selected;
  EXPECT_EQ(&action->selectedEntities(selected), &selected);
  EXPECT_EQ(vectorOf(selected), vectorOf(ids({entities[1], entities[0]})));

  OdDbEntity::cast(entities[0].openObjectOrThrow(OdDb::kForWrite).get())->erase();
  selected.clear();
  EXPECT_NE(errorOf([&] { action->selectedEntities(selected); }), eOk);
}

TEST_F(BlockAction, ListsEndAtTheirFirstForeignGroupAndDwgCountsKeepSixteenBits) {
  const OdDbObjectId first = database->getLayerZeroId();
  const OdDbObjectId second = database->getModelSpaceId();
  const OdTestDxfFilerPtr input = dxfInput(
      {u"AcDbEvalExpr", u"AcDbBlockElement", u"AcDbBlockAction"}, [&](OdTestDxfFiler* input) {
        input->writeInt16(70, 2);
        input->writeInt32(91, 5);
        input->writeInt32(91, 6);
        input->writeInt16(71, 3);
        input->writeObjectId(330, first);
        input->writeObjectId(330, second);
        input->writePoint3d(1010, OdGePoint3d(1, 2, 3));
        input->writeSubclassMarker(OdString(u"AcDbBlockMoveAction"));
      });
  const OdDbBlockMoveActionPtr action = OdDbBlockMoveAction::createObject();
  database->addObject(action);
  ASSERT_EQ(action->readDxfFields(input), eOk);
  EXPECT_EQ(vectorOf(action->selection()), vectorOf(ids({first, second})));
  EXPECT_EQ(action->location(), OdGePoint3d(1, 2, 3));

  const std::vector<int> codes = ownGroupCodes(*dxfOf(action));
  const auto marker = std::find(codes.begin(), codes.end(), 70) - 1;
  EXPECT_EQ(std::vector<int>(marker, std::find(marker + 1, codes.end(), 100)),
            (std::vector<int>{100, 70, 91, 91, 71, 330, 330, 1010}));

  // The selection's count 0x10002 keeps 2 entries; a value list counted 0xFFFF has none.
  const OdTestDwgFilerPtr dwg = OdTestDwgFiler::create(OdDb::kCopyFiler);
  action->OdDbBlockElement::writeDwgFields(dwg);
  dwg->writePoint3d(OdGePoint3d(4, 5, 6));
  dwg->writeInt32(0x10002);
  dwg->writeSoftPointerId(second);
  dwg->writeSoftPointerId(first);
  dwg->writeInt32(0xFFFF);
  dwg->rewind();
  const OdDbBlockMoveActionPtr fromDwg = OdDbBlockMoveAction::createObject();
  ASSERT_EQ(fromDwg->OdDbBlockAction::readDwgFields(dwg), eOk);
  EXPECT_EQ(vectorOf(fromDwg->selection()), vectorOf(ids({second, first})));
  EXPECT_EQ(fromDwg->location(), OdGePoint3d(4, 5, 6));
}

// A dynamic block with a line and a circle; the test parameter "move" gives the displacement
// the move action reads from its "dx" and "dy"; a point parameter that accepts its moves at once
// and a linear one that chains them are in the selection too.
class SelectionTransform : public DynBlocksTest {
protected:
  void SetUp() override {
    DynBlocksTest::SetUp();
    definition =
        addBlock(OdString(u"MOVE"), {lineOf({0, 0, 0}, {1, 0, 0}), circleAt({3, 0, 0}, 1)});
    entities = entityIds(definition);
    const OdDbEvalGraphPtr graph = addGraph(definition);
    const TestParameterPtr move = addNode<TestParameter>(graph);
    move->keep(OdString(u"dx"), OdResBuf::newRbDouble(40, 0));
    move->keep(OdString(u"dy"), OdResBuf::newRbDouble(40, 0));
    const OdDbBlockPointParameterPtr accepting = addNode<OdDbBlockPointParameter>(graph);
    const OdDbBlockLinearParameterPtr chaining = addNode<OdDbBlockLinearParameter>(graph);
    chaining->setChainsActions(true);
    action = addNode<OdDbBlockMoveAction>(graph);
    action->setSelection(ids({entities[0], accepting->objectId(), chaining->objectId()}));
    action->connect(OdString(u"DeltaX"), move->nodeId(), OdString(u"dx"));
    action->connect(OdString(u"DeltaY"), move->nodeId(), OdString(u"dy"));
    graph->linkNodes(move->nodeId(), action->nodeId());
    acceptingNode = accepting->nodeId();
    chainingNode = chaining->nodeId();
    reference = insert(definition);
  }

  OdGePoint3d lineStart() {
    return OdDbLine::cast(entityIds(blockOf(reference))[0].openObjectOrThrow().get())->startPoint();
  }

  OdDbObjectId definition;
  OdDbObjectIdArray entities;
  OdDbObjectId reference;
  OdDbBlockMoveActionPtr action;
  OdDbEvalNodeId acceptingNode = 0;
  OdDbEvalNodeId chainingNode = 0;
};

TEST_F(SelectionTransform, ElementsFirstThenAllEntitiesOrNone) {
  propertiesOf(reference);
  const OdDbBlockRepresentationContextPtr context = contextOf(reference);
  context->updateRepresentation();
  const OdDbBlockMoveActionPtr copy =
      OdDbBlockMoveAction::cast(context->getNode(action->nodeId()).get());
  const OdGeMatrix3d shift = OdGeMatrix3d::translation(OdGeVector3d(0, 2, 0));
  ASSERT_TRUE(OdDbBlockActionImpl::getImpl(copy)->transformSelection(context, shift));
  EXPECT_EQ(lineStart(), OdGePoint3d(0, 2, 0));
  const OdDbBlockPointParameterPtr accepting =
      OdDbBlockPointParameter::cast(context->getNode(acceptingNode).get());
  EXPECT_EQ(valueText(accepting->connectionValue(OdString(u"Y"))), "40:2");
  const OdDbBlockLinearParameterPtr chaining =
      OdDbBlockLinearParameter::cast(context->getNode(chainingNode).get());
  EXPECT_EQ(chaining->updatedBasePoint(), OdGePoint3d(0, 2, 0));
  EXPECT_EQ(chaining->basePoint(), OdGePoint3d(0, 0, 0));

  // An entity the representation lacks: no entity moves, the elements met before have.
  OdDbEntity::cast(entityIds(blockOf(reference))[0].openObjectOrThrow(OdDb::kForWrite).get())
      ->erase();
  EXPECT_FALSE(OdDbBlockActionImpl::getImpl(copy)->transformSelection(context, shift));
  EXPECT_EQ(chaining->updatedBasePoint(), OdGePoint3d(0, 4, 0));
  EXPECT_FALSE(OdDbBlockActionImpl::getImpl(copy)->transformSelection(nullptr, shift));
}

TEST_F(ActionWithBasePt, IndependentPointIsFiledAndMovesWithTheBlock) {
  const OdDbBlockScaleActionPtr action = OdDbBlockScaleAction::createObject();
  action->setBasePoint(OdGePoint3d(2, 3, 0));
  action->setOffset(OdGeVector3d(1, 1, 0));
  EXPECT_EQ(action->computedBasePoint(), OdGePoint3d(2, 3, 0));
  for (const bool asDwg : {false, true}) {
    const OdDbBlockScaleActionPtr read = OdDbBlockScaleAction::createObject();
    ASSERT_EQ(asDwg ? read->readDwgFields(dwgOf(action)) : read->readDxfFields(dxfOf(action)), eOk);
    EXPECT_TRUE(read->isIndependent());
    EXPECT_EQ(read->computedBasePoint(), OdGePoint3d(2, 3, 0));
    EXPECT_EQ(read->offset(), OdGeVector3d(1, 1, 0));
  }
  action->transformBy(OdGeMatrix3d::translation(OdGeVector3d(1, 0, 0)));
  EXPECT_EQ(action->computedBasePoint(), OdGePoint3d(3, 3, 0));
  EXPECT_EQ(action->basePoint(), OdGePoint3d(2, 3, 0));
  action->setIndependent(false);
  action->transformBy(OdGeMatrix3d::translation(OdGeVector3d(1, 0, 0)));
  EXPECT_EQ(action->computedBasePoint(), OdGePoint3d(3, 3, 0));

  // The instance state is the computed point; a state of another kind is refused.
  OdResBufPtr saved = action->saveInstanceState();
  EXPECT_EQ(valueText(OdResBuf::lastInChain(saved)), "10:(3,3,0)");
  OdResBuf::lastInChain(saved)->setGroupCode(40);
  EXPECT_FALSE(OdDbBlockScaleAction::createObject()->loadInstanceState(saved));
}

TEST_F(ActionWithBasePt, DependentPointFollowsBothConnectionsAndTheOffset) {
  const OdDbEvalGraphPtr graph = newGraph();
  const TestParameterPtr source = addNode<TestParameter>(graph);
  source->keep(OdString(u"bx"), OdResBuf::newRbDouble(40, 4));
  source->keep(OdString(u"by"), OdResBuf::newRbDouble(40, 5));
  const OdDbBlockScaleActionPtr action = addNode<OdDbBlockScaleAction>(graph);
  action->setIndependent(false);
  action->setOffset(OdGeVector3d(1, 1, 7));
  OdDbBlockActionWithBasePtImpl* impl = OdDbBlockActionWithBasePtImpl::getImpl(action);
  // One connection alone is not enough.
  action->setBaseConnections(source->nodeId(), OdString(u"bx"), 0, OdString(u"by"));
  impl->computeBasePoint();
  EXPECT_EQ(action->computedBasePoint(), OdGePoint3d(0, 0, 0));
  action->setBaseConnections(source->nodeId(), OdString(u"bx"), source->nodeId(), OdString(u"by"));
  impl->computeBasePoint();
  impl->computeBasePoint();
  EXPECT_EQ(action->computedBasePoint(), OdGePoint3d(5, 6, 7));

  const OdDbEvalNodeId plain = addTestNode(graph);
  action->setBaseConnections(plain, OdString(u"bx"), source->nodeId(), OdString(u"by"));
  EXPECT_EQ(errorOf([&] { impl->computeBasePoint(); }), eNotThatKindOfClass);

  // DXF: the connections, the base point, the dependent flag and the offset, then the scale
  // action's connections; its kind is not in DXF.
  action->setScaleKind(2);
  const OdTestDxfFilerPtr dxf = dxfOf(action);
  const std::vector<int> codes = ownGroupCodes(*dxf);
  const auto marker = std::find(codes.begin(), codes.end(), 92) - 1;
  EXPECT_EQ(
      std::vector<int>(marker, codes.end()),
      (std::vector<int>{100, 92, 301, 93, 302, 1011, 280, 1012, 100, 94, 303, 95, 304, 96, 305}));
  EXPECT_EQ(groupIntegers(*dxf, 280), (std::vector<OdInt64>{1}));
  const OdDbBlockScaleActionPtr fromDxf = OdDbBlockScaleAction::createObject();
  database->addObject(fromDxf);
  ASSERT_EQ(fromDxf->readDxfFields(dxfOf(action)), eOk);
  EXPECT_EQ(fromDxf->scaleKind(), 0);
  EXPECT_FALSE(fromDxf->isIndependent());
  const OdDbBlockScaleActionPtr fromDwg = OdDbBlockScaleAction::createObject();
  ASSERT_EQ(fromDwg->readDwgFields(dwgOf(action)), eOk);
  EXPECT_EQ(fromDwg->scaleKind(), 2);
}

TEST_F(ActionWithBasePt, AngleOffsetIsReversedByMirrorsAndFiled) {
  const OdDbBlockMoveActionPtr action = OdDbBlockMoveAction::createObject();
  action->setAngleOffset(kPi / 2);
  action->setDistanceMultiplier(2);
  action->setXYKind(1);
  action->transformBy(OdGeMatrix3d::scaling(OdGeScale3d(-1, 1, 1)));
  EXPECT_DOUBLE_EQ(action->currentAngleOffset(), 6.283185307179586 - kPi / 2);
  EXPECT_DOUBLE_EQ(action->angleOffset(), kPi / 2);
  EXPECT_EQ(valueText(OdResBuf::lastInChain(action->saveInstanceState())).rfind("40:", 0), 0u);

  const std::vector<int> codes = ownGroupCodes(*dxfOf(action));
  const auto marker = std::find(codes.begin(), codes.end(), 92) - 1;
  EXPECT_EQ(std::vector<int>(marker, codes.end()),
            (std::vector<int>{100, 92, 301, 93, 302, 140, 141, 280}));
  // A file gives the angle offset as authored; a copy keeps the reference's.
  const OdDbBlockMoveActionPtr fromFile = OdDbBlockMoveAction::createObject();
  ASSERT_EQ(fromFile->readDwgFields(dwgOf(action)), eOk);
  EXPECT_DOUBLE_EQ(fromFile->currentAngleOffset(), kPi / 2);
  EXPECT_EQ(fromFile->xyKind(), 1);
  EXPECT_DOUBLE_EQ(fromFile->distanceMultiplier(), 2);
  const OdDbBlockMoveActionPtr fromCopy = OdDbBlockMoveAction::createObject();
  ASSERT_EQ(fromCopy->readDwgFields(dwgOf(action, OdDb::kAC1027, OdDb::kCopyFiler)), eOk);
  EXPECT_DOUBLE_EQ(fromCopy->currentAngleOffset(), 6.283185307179586 - kPi / 2);
  const OdDbBlockMoveActionPtr fromDxf = OdDbBlockMoveAction::createObject();
  ASSERT_EQ(fromDxf->readDxfFields(dxfOf(action)), eOk);
  EXPECT_DOUBLE_EQ(fromDxf->currentAngleOffset(), kPi / 2);
  EXPECT_EQ(fromDxf->xyKind(), 1);
}

TEST_F(MoveScaleActions, MoveTakesItsKindMultiplierAndAngleOffset) {
  struct Case {
    OdUInt8 kind;
    double multiplier;
    double angle;
    OdGeVector3d delta;
    OdGeVector3d moved;
  };
  const Case cases[] = {
      {0, 1, 0, {1, 2, 0}, {1, 2, 0}},
      {1, 1, 0, {1, 2, 0}, {1, 0, 0}},
      {2, 1, 0, {1, 2, 0}, {0, 2, 0}},
      {0, 2, kPi / 2, {1, 0, 0}, {0, 2, 0}},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(index);
    OdString name;
    const OdDbObjectId block =
        addBlock(name.format(u"MOVE%d", index++), {lineOf({0, 0, 0}, {1, 0, 0})});
    const OdDbEvalGraphPtr graph = addGraph(block);
    const TestParameterPtr delta = addNode<TestParameter>(graph);
    delta->keep(OdString(u"dy"), OdResBuf::newRbDouble(40, c.delta.y));
    delta->keep(OdString(u"dx"), OdResBuf::newRbDouble(40, 0));
    const OdDbBlockMoveActionPtr move = addNode<OdDbBlockMoveAction>(graph);
    move->setSelection(entityIds(block));
    move->setXYKind(c.kind);
    move->setDistanceMultiplier(c.multiplier);
    move->setAngleOffset(c.angle);
    move->connect(OdString(u"deltax"), delta->nodeId(), OdString(u"dx"));
    move->connect(OdString(u"DeltaY"), delta->nodeId(), OdString(u"dy"));
    graph->linkNodes(delta->nodeId(), move->nodeId());
    const OdDbObjectId reference = insert(block);
    ASSERT_TRUE(propertyOf(reference, "dx")->setValue(OdResBuf::newRbDouble(40, c.delta.x)));
    const OdDbLinePtr line =
        OdDbLine::cast(entityIds(blockOf(reference))[0].openObjectOrThrow().get());
    EXPECT_TRUE(line->startPoint().isEqualTo(OdGePoint3d::kOrigin + c.moved));
  }
}

TEST_F(MoveScaleActions, UnsetConnectionsFailUnlessNothingIsSelected) {
  const OdDbObjectId block = addBlock(OdString(u"UNSET"), {lineOf({0, 0, 0}, {1, 0, 0})});
  const OdDbEvalGraphPtr graph = addGraph(block);
  const TestParameterPtr delta = addNode<TestParameter>(graph);
  delta->keep(OdString(u"dx"), OdResBuf::newRbDouble(40, 0));
  const OdDbBlockMoveActionPtr move = addNode<OdDbBlockMoveAction>(graph);
  move->setSelection(entityIds(block));
  move->connect(OdString(u"DeltaY"), delta->nodeId(), OdString(u"dx"));
  const OdDbBlockScaleActionPtr scale = addNode<OdDbBlockScaleAction>(graph);
  scale->setSelection(entityIds(block));
  scale->setScaleKind(1);
  scale->connect(OdString(u"Scale"), delta->nodeId(), OdString(u"dx"));
  graph->linkNodes(delta->nodeId(), move->nodeId());
  const OdDbObjectId reference = insert(block);
  const OdDbDynBlockReferencePropertyPtr dx = propertyOf(reference, "dx");
  EXPECT_FALSE(dx->setValue(OdResBuf::newRbDouble(40, 1)));
  graph->unlinkNodes(delta->nodeId(), move->nodeId());
  graph->linkNodes(delta->nodeId(), scale->nodeId());
  contextOf(reference)->releaseGraphCopy();
  EXPECT_FALSE(dx->setValue(OdResBuf::newRbDouble(40, 1)));
  const OdDbLinePtr line =
      OdDbLine::cast(entityIds(blockOf(reference))[0].openObjectOrThrow().get());
  EXPECT_EQ(line->endPoint(), OdGePoint3d(1, 0, 0));

  scale->setSelection({});
  contextOf(reference)->releaseGraphCopy();
  EXPECT_TRUE(dx->setValue(OdResBuf::newRbDouble(40, 1)));
}

TEST_F(MoveScaleActions, ScaleIsUniformAboutTheBasePoint) {
  struct Case {
    OdUInt8 kind;
    double factor;
    OdGePoint3d centre;
    double radius;
  };
  const Case cases[] = {
      {0, 2, {4, 0, 0}, 2},
      {1, 3, {6, 0, 0}, 3},
      {2, 1, {2, 0, 0}, 1},
      {0, -1, {-2, 0, 0}, 1},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(index);
    OdString name;
    const OdDbObjectId block = addBlock(name.format(u"SCALE%d", index++), {circleAt({2, 0, 0}, 1)});
    const OdDbEvalGraphPtr graph = addGraph(block);
    const TestParameterPtr factor = addNode<TestParameter>(graph);
    factor->keep(OdString(u"f"), OdResBuf::newRbDouble(40, 1));
    const OdDbBlockScaleActionPtr scale = addNode<OdDbBlockScaleAction>(graph);
    scale->setSelection(entityIds(block));
    scale->setScaleKind(c.kind);
    const OdChar* const connections[] = {u"Scale", u"XScale", u"YScale"};
    scale->connect(OdString(connections[c.kind]), factor->nodeId(), OdString(u"f"));
    graph->linkNodes(factor->nodeId(), scale->nodeId());
    const OdDbObjectId reference = insert(block);
    ASSERT_TRUE(propertyOf(reference, "f")->setValue(OdResBuf::newRbDouble(40, c.factor)));
    const OdDbCirclePtr circle =
        OdDbCircle::cast(entityIds(blockOf(reference))[0].openObjectOrThrow().get());
    EXPECT_TRUE(circle->center().isEqualTo(c.centre));
    EXPECT_NEAR(circle->radius(), c.radius, 1e-12);
  }
}

} // namespace
} // namespace dynblocks_test
