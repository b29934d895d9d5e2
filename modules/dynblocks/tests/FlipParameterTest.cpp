// The flip parameter, its grip and the flip action: a click on the grip flips the state and the
// arrow, the action mirrors its selection about the parameter's line once per change, the state
// property takes any nonzero value as true, and the filing of the three.

#include "DynBlocksTestSupport.h"

#include "modules/dynblocks/elements/OdDbBlockFlipParameter.h"

#include "database/entities/curves/OdDbCurves.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

namespace dynblocks_test {
namespace {

using FlipParameter = DynBlocksTest;

// A block with a line right of the y axis, a flip parameter along that axis with its grip, and a
// flip action on the line.
class FlipBlock : public FlipParameter {
protected:
  void SetUp() override {
    FlipParameter::SetUp();
    block = addBlock(OdString(u"FLIP"), {lineOf({1, 0, 0}, {2, 0, 0})});
    const OdDbEvalGraphPtr graph = addGraph(block);
    const OdDbBlockFlipParameterPtr parameter = addNode<OdDbBlockFlipParameter>(graph);
    parameter->setDefinitionPoints(OdGePoint3d(0, 0, 0), OdGePoint3d(0, 2, 0));
    parameter->setFlipName(OdString(u"Flip state"));
    const OdDbBlockFlipGripPtr grip = addNode<OdDbBlockFlipGrip>(graph);
    graph->linkNodes(grip->nodeId(), parameter->nodeId());
    parameter->setGripId(0, grip->nodeId());
    const OdDbBlockFlipActionPtr action = addNode<OdDbBlockFlipAction>(graph);
    action->setSelection(entityIds(block));
    action->connect(OdString(u"flip"), parameter->nodeId(), OdString(u"UpdatedFlip"));
    graph->linkNodes(parameter->nodeId(), action->nodeId());
    parameterNode = parameter->nodeId();
    gripNode = grip->nodeId();
    actionNode = action->nodeId();
    reference = insert(block);
    propertiesOf(reference); // ties the reference to its representation context
  }

  OdDbLinePtr shownLine() {
    return OdDbLine::cast(entityIds(blockOf(reference))[0].openObjectOrThrow().get());
  }
  OdDbBlockFlipGripPtr gripCopy() {
    return OdDbBlockFlipGrip::cast(contextOf(reference)->getNode(gripNode).get());
  }
  OdDbBlockFlipParameterPtr parameterCopy() {
    return OdDbBlockFlipParameter::cast(contextOf(reference)->getNode(parameterNode).get());
  }

  OdDbObjectId block;
  OdDbObjectId reference;
  OdDbEvalNodeId parameterNode = 0;
  OdDbEvalNodeId gripNode = 0;
  OdDbEvalNodeId actionNode = 0;
};

TEST_F(FlipBlock, OneClickMirrorsOnceAndTheArrowTurnsAround) {
  const OdDbBlockRepresentationContextPtr context = contextOf(reference);
  parameterCopy()->updateGrips();
  // Left of the line while not flipped.
  EXPECT_TRUE(gripCopy()->orientation().isEqualTo(OdGeVector3d(-2, 0, 0)));

  gripCopy()->setUpdatedState(1);
  ASSERT_EQ(context->evaluateFromNode(gripNode), eOk);
  EXPECT_TRUE(shownLine()->startPoint().isEqualTo(OdGePoint3d(-1, 0, 0)));
  EXPECT_TRUE(shownLine()->endPoint().isEqualTo(OdGePoint3d(-2, 0, 0)));
  EXPECT_TRUE(parameterCopy()->flipState());
  EXPECT_EQ(gripCopy()->state(), 1);
  EXPECT_TRUE(gripCopy()->orientation().isEqualTo(OdGeVector3d(2, 0, 0)));
  EXPECT_EQ(valueText(propertyOf(reference, "Flip state")->value()), "70:1");

  // No new click: nothing mirrors again.
  ASSERT_EQ(context->evaluateFromNode(gripNode), eOk);
  EXPECT_TRUE(shownLine()->startPoint().isEqualTo(OdGePoint3d(-1, 0, 0)));

  // Back through the property; any nonzero value is true.
  const OdDbDynBlockReferencePropertyPtr flip = propertyOf(reference, "Flip state");
  ASSERT_TRUE(flip->setValue(OdResBuf::newRbInt16(70, 0)));
  EXPECT_TRUE(shownLine()->startPoint().isEqualTo(OdGePoint3d(1, 0, 0)));
  ASSERT_TRUE(flip->setValue(OdResBuf::newRbInt16(70, 5)));
  EXPECT_EQ(valueText(flip->value()), "70:1");
  EXPECT_TRUE(shownLine()->startPoint().isEqualTo(OdGePoint3d(-1, 0, 0)));
}

TEST_F(FlipBlock, DescriptorAndRefusals) {
  OdDbDynBlockReferencePropertyArray properties = propertiesOf(reference);
  ASSERT_EQ(properties.length(), 1u);
  EXPECT_EQ(narrow(properties[0]->propertyName()), "Flip state");
  EXPECT_TRUE(properties[0]->show());
  OdArray<OdResBufPtr> allowed;
  properties[0]->getAllowedValues(allowed);
  ASSERT_EQ(allowed.length(), 2u);
  EXPECT_EQ(valueText(allowed[0]), "70:0");
  EXPECT_EQ(valueText(allowed[1]), "70:1");

  // A flip parameter without its grip cannot evaluate; a grip of another kind is refused.
  const OdDbBlockFlipParameterPtr lone = OdDbBlockFlipParameter::createObject();
  EXPECT_FALSE(lone->evaluate(nullptr));
  const OdDbEvalGraphPtr graph = newGraph();
  const OdDbBlockFlipParameterPtr parameter = addNode<OdDbBlockFlipParameter>(graph);
  const OdDbBlockXYGripPtr other = addNode<OdDbBlockXYGrip>(graph);
  parameter->setGripId(0, other->nodeId());
  EXPECT_EQ(errorOf([&] { parameter->evaluate(nullptr); }), eNotThatKindOfClass);

  // An action driven by a node that is no flip parameter is refused.
  const TestParameterPtr plain = addNode<TestParameter>(graph);
  const OdDbBlockFlipActionPtr action = addNode<OdDbBlockFlipAction>(graph);
  action->setSelection(arrayOf({plain->objectId()}));
  EXPECT_FALSE(action->evaluate(nullptr));
  action->connect(OdString(u"Flip"), plain->nodeId(), OdString(u"x"));
  EXPECT_EQ(errorOf([&] { action->evaluate(nullptr); }), eNotThatKindOfClass);
}

TEST_F(FlipParameter, FilingAndInstanceStates) {
  const OdDbBlockFlipParameterPtr parameter = OdDbBlockFlipParameter::createObject();
  parameter->setDefinitionPoints(OdGePoint3d(0, 0, 0), OdGePoint3d(0, 2, 0));
  parameter->setFlipName(OdString(u"f"));
  parameter->connect(OdString(u"Flip"), 9, OdString(u"UpdatedFlip"));
  parameter->setPropertyValue(OdString(u"UpdatedFlip"), OdGeMatrix3d(),
                              OdResBuf::newRbInt16(70, 1));
  const std::vector<int> codes = ownGroupCodes(*dxfOf(parameter));
  const auto marker = std::find(codes.begin(), codes.end(), 305) - 1;
  EXPECT_EQ(std::vector<int>(marker, codes.end()),
            (std::vector<int>{100, 305, 306, 307, 308, 1012, 309, 96}));
  // The states travel with copies only.
  for (const OdDb::FilerType type : {OdDb::kFileFiler, OdDb::kCopyFiler}) {
    const OdDbBlockFlipParameterPtr read = OdDbBlockFlipParameter::createObject();
    ASSERT_EQ(read->readDwgFields(dwgOf(parameter, OdDb::kAC1027, type)), eOk);
    EXPECT_EQ(read->updatedFlipState(), type == OdDb::kCopyFiler);
    OdArray<OdString> names;
    read->connectedNames(OdString(u"Flip"), 9, names);
    EXPECT_EQ(names.length(), 1u);
  }
  const OdDbBlockFlipParameterPtr fromDxf = OdDbBlockFlipParameter::createObject();
  ASSERT_EQ(fromDxf->readDxfFields(dxfOf(parameter)), eOk);
  EXPECT_EQ(narrow(fromDxf->flipName()), "f");
  OdArray<OdString> names;
  fromDxf->connectedNames(OdString(u"Flip"), 9, names);
  EXPECT_EQ(names.length(), 1u);

  OdResBufPtr state = parameter->saveInstanceState();
  EXPECT_EQ(valueText(OdResBuf::lastInChain(state)), "70:1");
  const OdDbBlockFlipParameterPtr restored = OdDbBlockFlipParameter::createObject();
  ASSERT_TRUE(restored->loadInstanceState(state));
  EXPECT_TRUE(restored->flipState());
  EXPECT_TRUE(restored->updatedFlipState());

  // The grip: the states are 16-bit fields of copies; its instance state is 0 and the state.
  const OdDbBlockFlipGripPtr grip = OdDbBlockFlipGrip::createObject();
  grip->setOrientation(OdGeVector3d(0, -3, 0));
  grip->setState(1);
  grip->setUpdatedState(1);
  const OdTestDwgFilerPtr copy = dwgOf(grip, OdDb::kAC1027, OdDb::kCopyFiler);
  const OdDbBlockFlipGripPtr copied = OdDbBlockFlipGrip::createObject();
  ASSERT_EQ(copied->readDwgFields(copy), eOk);
  EXPECT_EQ(copied->state(), 1);
  EXPECT_EQ(copied->orientation(), OdGeVector3d(0, -3, 0));
  const std::vector<int> gripCodes = ownGroupCodes(*dxfOf(grip));
  EXPECT_EQ(std::vector<int>(gripCodes.end() - 5, gripCodes.end()),
            (std::vector<int>{100, 140, 141, 142, 93}));
  const OdDbBlockFlipGripPtr fromGripDxf = OdDbBlockFlipGrip::createObject();
  ASSERT_EQ(fromGripDxf->readDxfFields(dxfOf(grip)), eOk);
  EXPECT_EQ(fromGripDxf->orientation(), OdGeVector3d(0, -3, 0));
  EXPECT_EQ(fromGripDxf->state(), 0);
  OdResBufPtr gripState = grip->saveInstanceState();
  const OdDbBlockFlipGripPtr restoredGrip = OdDbBlockFlipGrip::createObject();
  ASSERT_TRUE(restoredGrip->loadInstanceState(gripState));
  EXPECT_EQ(restoredGrip->state(), 1);
  EXPECT_EQ(restoredGrip->updatedState(), 1);

  // The action: ids 92-95, then names 301-304.
  const OdDbBlockFlipActionPtr action = OdDbBlockFlipAction::createObject();
  action->connect(OdString(u"End"), 4, OdString(u"UpdatedEnd"));
  const std::vector<int> actionCodes = ownGroupCodes(*dxfOf(action));
  EXPECT_EQ(std::vector<int>(actionCodes.end() - 9, actionCodes.end()),
            (std::vector<int>{100, 92, 93, 94, 95, 301, 302, 303, 304}));
  for (const bool asDwg : {false, true}) {
    const OdDbBlockFlipActionPtr read = OdDbBlockFlipAction::createObject();
    ASSERT_EQ(asDwg ? read->readDwgFields(dwgOf(action)) : read->readDxfFields(dxfOf(action)), eOk);
    OdArray<OdString> endNames;
    read->connectedNames(OdString(u"End"), 4, endNames);
    ASSERT_EQ(endNames.length(), 1u);
    EXPECT_EQ(narrow(endNames[0]), "UpdatedEnd");
  }
}

} // namespace
} // namespace dynblocks_test
