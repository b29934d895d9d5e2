// The rotation parameter, its grip and the rotate action: the angle property measured from the
// base-angle direction, the end grip kept at the base-angle radius, the selection turned about
// the action's base point, and the filing with the action's own marker.

#include "DynBlocksTestSupport.h"

#include "modules/dynblocks/elements/OdDbBlockParamValueSet.h"
#include "modules/dynblocks/elements/OdDbBlockRotateAction.h"
#include "modules/dynblocks/elements/OdDbBlockRotationParameter.h"

#include "database/entities/curves/OdDbCurves.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <numbers>

namespace dynblocks_test {
namespace {

using RotationParameter = DynBlocksTest;

// Half of it is the quarter turn used as drag and as property value below; the whole is the upper
// entry of the value list.
constexpr double kPi = std::numbers::pi;

double realOf(const OdResBuf* value) {
  // A missing value reads as -1.0, which none of the angles expected here comes near, so an absent
  // property fails the comparison instead of crashing on the null.
  return value ? value->getDouble() : -1.0;
}

// Sets up a centre at (1,1), an end point two units away and a base-angle point one unit away. The
// two radii differ on purpose: a result at distance 2 would show that the end point's own radius
// was used.
TEST_F(RotationParameter, EndGripTurnsAtTheBaseAngleRadius) {
  const OdDbEvalGraphPtr graph = newGraph();
  const OdDbBlockRotationParameterPtr parameter = addNode<OdDbBlockRotationParameter>(graph);
  parameter->setDefinitionPoints(OdGePoint3d(1, 1, 0), OdGePoint3d(3, 1, 0));
  parameter->setBaseAnglePoint(OdGePoint3d(2, 1, 0));
  const OdDbBlockRotationGripPtr grip = addNode<OdDbBlockRotationGrip>(graph);
  grip->setLocation(OdGePoint3d(3, 1, 0));
  graph->linkNodes(grip->nodeId(), parameter->nodeId());
  // Index 1 ties the grip to the end point. The tie has to exist before updateGrips, and the grip
  // positions checked below depend on it.
  parameter->setGripId(1, grip->nodeId());
  parameter->updateGrips();

  // Dragged far out above the centre: a quarter turn at the base-angle radius, the grip follows.
  grip->setUpdatedPosition(OdGePoint3d(1, 9, 0));
  EXPECT_TRUE(parameter->evaluate(nullptr));
  // The drag from (1,1) to (1,9) points straight up, so only its direction counts: angle pi/2,
  // then one unit from the centre, which gives (1,2). The dragged distance of 8 is dropped.
  EXPECT_TRUE(parameter->updatedEndPoint().isEqualTo(OdGePoint3d(1, 2, 0)));
  EXPECT_TRUE(grip->currentPosition().isEqualTo(OdGePoint3d(1, 2, 0)));
  EXPECT_NEAR(realOf(parameter->propertyValue(OdString(u"UpdatedAngle"), OdGeMatrix3d())), kPi / 2,
              1e-12);
  // No drag, no change.
  EXPECT_TRUE(parameter->evaluate(nullptr));
  // The first evaluation used the drag up. If the second one applied it again, the end point would
  // turn on from (1,2).
  EXPECT_TRUE(parameter->updatedEndPoint().isEqualTo(OdGePoint3d(1, 2, 0)));

  // The angle property snaps to the value set and is not scaled by the block.
  OdStaticRxObject<OdDbBlockParamValueSet> set;
  // The set must be flagged as a list and hold its values before it is given to the parameter.
  // With 0 and pi in it, 2.5 snaps to pi, which is about 0.64 away against 2.5 for 0.
  set.setFlags(OdDbBlockParamValueSet::kList);
  OdDbBlockParamValueArray list;
  list.append(0);
  list.append(kPi);
  set.setValues(list);
  parameter->setValueSet(set);
  const OdGeMatrix3d doubled = OdGeMatrix3d::scaling(2);
  EXPECT_TRUE(parameter->setPropertyValue(OdString(u"UpdatedAngle"), doubled,
                                          OdResBuf::newRbDouble(40, 2.5)));
  // Half a turn at radius 1 from the centre (1,1) gives (0,1). The doubling matrix passed with the
  // value changes neither the angle nor the radius.
  EXPECT_TRUE(parameter->updatedEndPoint().isEqualTo(OdGePoint3d(0, 1, 0)));
  EXPECT_NEAR(realOf(parameter->propertyValue(OdString(u"UpdatedAngle"), doubled)), kPi, 1e-12);
  // "Origin" is accepted even with a null value, while a connection name the parameter does not
  // offer as a property is refused although its value is a valid real.
  EXPECT_TRUE(parameter->setPropertyValue(OdString(u"Origin"), doubled, nullptr));
  EXPECT_FALSE(parameter->setPropertyValue(OdString(u"UpdatedDistance"), doubled,
                                           OdResBuf::newRbDouble(40, 1)));

  OdDbBlockPropertyDescriptorArray descriptors;
  parameter->describeProperties(descriptors);
  // The length is asserted because both entries are indexed below. The angle comes first and
  // reports itself as list restricted because of the value set given above; "Origin" is described
  // but not meant to be shown.
  ASSERT_EQ(descriptors.length(), 2u);
  EXPECT_EQ(narrow(descriptors[0].connectionName), "UpdatedAngle");
  EXPECT_EQ(descriptors[0].unitsType, OdDbBlockPropertyDescriptor::kAngular);
  EXPECT_TRUE(descriptors[0].listRestricted);
  EXPECT_EQ(narrow(descriptors[1].connectionName), "Origin");
  EXPECT_FALSE(descriptors[1].show);

  // A mirrored reference keeps its base-angle point with it, in its instance state too.
  parameter->transformBy(OdGeMatrix3d::translation(OdGeVector3d(0, 5, 0)));
  // The parameter holds two base-angle points: the current one follows the translation by 5 in y,
  // from (2,1) to (2,6), and the authored one stays where it was set.
  EXPECT_EQ(parameter->currentBaseAnglePoint(), OdGePoint3d(2, 6, 0));
  EXPECT_EQ(parameter->baseAnglePoint(), OdGePoint3d(2, 1, 0));
  OdResBufPtr state = parameter->saveInstanceState();
  // The current base-angle point closes the chain, so a fresh parameter gets (2,6) back from the
  // state alone, without the transformation being repeated.
  EXPECT_EQ(valueText(OdResBuf::lastInChain(state)), "10:(2,6,0)");
  const OdDbBlockRotationParameterPtr restored = OdDbBlockRotationParameter::createObject();
  ASSERT_TRUE(restored->loadInstanceState(state));
  EXPECT_EQ(restored->currentBaseAnglePoint(), OdGePoint3d(2, 6, 0));
}

// Drives the action through a block reference instead of calling it: setting the angle property
// evaluates the graph and the turned line is read from the block the reference shows.
TEST_F(RotationParameter, RotateActionTurnsItsSelectionByTheConnectedAngle) {
  const OdDbObjectId block = addBlock(OdString(u"ROTATE"), {lineOf({2, 0, 0}, {3, 0, 0})});
  const OdDbEvalGraphPtr graph = addGraph(block);
  const OdDbBlockRotationParameterPtr parameter = addNode<OdDbBlockRotationParameter>(graph);
  parameter->setDefinitionPoints(OdGePoint3d(1, 0, 0), OdGePoint3d(3, 0, 0));
  // The base-angle point lies in the same direction from the centre as the end point, so the
  // parameter starts at angle 0 and the delta handed to the action equals the new angle.
  parameter->setBaseAnglePoint(OdGePoint3d(3, 0, 0));
  parameter->setAngleName(OdString(u"Angle parameter"));
  const OdDbBlockRotateActionPtr rotate = addNode<OdDbBlockRotateAction>(graph);
  rotate->setSelection(entityIds(block));
  rotate->setBasePoint(OdGePoint3d(1, 0, 0));
  // The link lets the evaluation get from the parameter to the action; the connection below says
  // which value the action takes from it. Both are needed.
  graph->linkNodes(parameter->nodeId(), rotate->nodeId());
  // The lower-case name is deliberate: the same connection is removed further down as
  // "DeltaRotation", so these names are matched without regard to case.
  ASSERT_TRUE(
      rotate->connect(OdString(u"deltarotation"), parameter->nodeId(), OdString(u"AngleDelta")));
  const OdDbObjectId reference = insert(block);
  // The property is found under the name given by setAngleName, not under the connection name
  // "UpdatedAngle".
  const OdDbDynBlockReferencePropertyPtr angle = propertyOf(reference, "Angle parameter");
  ASSERT_FALSE(angle.isNull());
  ASSERT_TRUE(angle->setValue(OdResBuf::newRbDouble(40, kPi / 2)));
  const OdDbLinePtr line =
      OdDbLine::cast(entityIds(blockOf(reference))[0].openObjectOrThrow().get());
  // A quarter turn about (1,0) takes (2,0), one unit away, to (1,1) and (3,0), two units away, to
  // (1,2).
  EXPECT_TRUE(line->startPoint().isEqualTo(OdGePoint3d(1, 1, 0)));
  EXPECT_TRUE(line->endPoint().isEqualTo(OdGePoint3d(1, 2, 0)));
  EXPECT_NEAR(realOf(angle->value()), kPi / 2, 1e-12);

  // Unset "DeltaRotation": refused while something is selected.
  rotate->disconnect(OdString(u"DeltaRotation"), parameter->nodeId(), OdString(u"AngleDelta"));
  // The action was changed in the definition's graph, so the reference's copy is released first;
  // otherwise the next setValue could still run with the old connection. The same step follows
  // each later change.
  contextOf(reference)->releaseGraphCopy();
  EXPECT_FALSE(angle->setValue(OdResBuf::newRbDouble(40, 0)));

  // A connection to a node that is no rotation parameter is refused.
  const TestParameterPtr other = addNode<TestParameter>(graph);
  other->keep(OdString(u"a"), OdResBuf::newRbDouble(40, 1));
  rotate->connect(OdString(u"DeltaRotation"), other->nodeId(), OdString(u"a"));
  contextOf(reference)->releaseGraphCopy();
  // This failure arrives as a thrown error, unlike the missing connection above, which makes
  // setValue return false.
  EXPECT_EQ(errorOf([&] { angle->setValue(OdResBuf::newRbDouble(40, kPi)); }), eNotThatKindOfClass);
  // Nothing selected: nothing to do.
  rotate->setSelection({});
  contextOf(reference)->releaseGraphCopy();
  // The action is still connected to the wrong kind of node here. That it succeeds shows an empty
  // selection is settled before the connection is looked at.
  EXPECT_TRUE(angle->setValue(OdResBuf::newRbDouble(40, kPi)));
}

// Files the parameter, the grip and the action in DXF and DWG and reads each format into a fresh
// object, so that nothing can survive from the object that was written.
TEST_F(RotationParameter, FilingOfParameterGripAndAction) {
  const OdDbBlockRotationParameterPtr parameter = OdDbBlockRotationParameter::createObject();
  parameter->setDefinitionPoints(OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0));
  parameter->setBaseAnglePoint(OdGePoint3d(1, 0, 0));
  parameter->setAngleName(OdString(u"turn"));
  parameter->setAngleDescription(OdString(u"how far"));
  parameter->transformBy(OdGeMatrix3d::translation(OdGeVector3d(0, 1, 0)));
  const std::vector<int> codes = ownGroupCodes(*dxfOf(parameter));
  // 305 is the first group after the parameter's own marker, so one step back lands on the 100 of
  // that marker. The five codes from there fix the order of the groups.
  const auto marker = std::find(codes.begin(), codes.end(), 305) - 1;
  EXPECT_EQ(std::vector<int>(marker, marker + 5), (std::vector<int>{100, 305, 306, 1011, 140}));
  for (const bool asDwg : {false, true}) {
    SCOPED_TRACE(asDwg ? "DWG" : "DXF");
    const OdDbBlockRotationParameterPtr read = OdDbBlockRotationParameter::createObject();
    // The parameter was moved by (0,1,0) before filing, so its authored and current points differ,
    // (1,0) against (1,1), and the check below can tell which one was read.
    ASSERT_EQ(asDwg ? read->readDwgFields(dwgOf(parameter)) : read->readDxfFields(dxfOf(parameter)),
              eOk);
    EXPECT_EQ(narrow(read->angleName()), "turn");
    EXPECT_EQ(narrow(read->angleDescription()), "how far");
    // A file gives the base-angle point as authored.
    EXPECT_EQ(read->currentBaseAnglePoint(), OdGePoint3d(1, 0, 0));
  }
  const OdDbBlockRotationParameterPtr copied = OdDbBlockRotationParameter::createObject();
  // A copy filer carries the current state as well, so the copy has the moved point (1,1) where a
  // file gives (1,0).
  ASSERT_EQ(copied->readDwgFields(dwgOf(parameter, OdDb::kAC1027, OdDb::kCopyFiler)), eOk);
  EXPECT_EQ(copied->currentBaseAnglePoint(), OdGePoint3d(1, 1, 0));

  const OdDbBlockRotationGripPtr grip = OdDbBlockRotationGrip::createObject();
  EXPECT_EQ(groupTexts(*dxfOf(grip), 100).back(), "AcDbBlockRotationGrip");

  // The rotate action files its connection under the marker "AcDbBlockRotationAction".
  const OdDbBlockRotateActionPtr action = OdDbBlockRotateAction::createObject();
  action->connect(OdString(u"DeltaRotation"), 5, OdString(u"UpdatedAngle"));
  const OdTestDxfFilerPtr dxf = dxfOf(action);
  EXPECT_EQ(groupTexts(*dxf, 100).back(), "AcDbBlockRotationAction");
  const std::vector<int> actionCodes = ownGroupCodes(*dxf);
  // The connection takes one number and one text. "DeltaRotation" itself is not among the groups;
  // the reader knows it from the position, as the lookup by that name below confirms.
  EXPECT_EQ(std::vector<int>(actionCodes.end() - 3, actionCodes.end()),
            (std::vector<int>{100, 94, 303}));
  for (const bool asDwg : {false, true}) {
    const OdDbBlockRotateActionPtr read = OdDbBlockRotateAction::createObject();
    ASSERT_EQ(asDwg ? read->readDwgFields(dwgOf(action)) : read->readDxfFields(dxfOf(action)), eOk);
    OdArray<OdString> names;
    read->connectedNames(OdString(u"DeltaRotation"), 5, names);
    ASSERT_EQ(names.length(), 1u);
    EXPECT_EQ(narrow(names[0]), "UpdatedAngle");
  }
  // The marker differs from the real one only in "RotateAction" for "RotationAction". The class's
  // own name must be refused here, so the two must not be unified.
  const OdTestDxfFilerPtr wrong =
      dxfInput({u"AcDbEvalExpr", u"AcDbBlockElement", u"AcDbBlockAction",
                u"AcDbBlockActionWithBasePt", u"AcDbBlockRotateAction"},
               [](OdTestDxfFiler*) {});
  EXPECT_EQ(OdDbBlockRotateAction::createObject()->readDxfFields(wrong), eBadDxfSequence);
}

} // namespace
} // namespace dynblocks_test
