// The polar parameter and its grips: distance and angle published and set, each snapped by its
// own value set, the reference direction after a file read and after a base grip move.

#include "DynBlocksTestSupport.h"

#include "modules/dynblocks/elements/OdDbBlockParamValueSet.h"
#include "modules/dynblocks/elements/OdDbBlockPolarParameter.h"

#include "geometry/values/OdGeMatrix3d.h"

#include <gtest/gtest.h>

#include <numbers>

namespace dynblocks_test {
namespace {

using PolarParameter = DynBlocksTest;

constexpr double kPi = std::numbers::pi;

// A missing value gives -1, which equals none of the results expected here, so the check fails
// without a null being dereferenced.
double realOf(const OdResBuf* value) {
  return value ? value->getDouble() : -1.0;
}

OdStaticRxObject<OdDbBlockParamValueSet> listOf(std::initializer_list<double> values) {
  OdStaticRxObject<OdDbBlockParamValueSet> set;
  set.setFlags(OdDbBlockParamValueSet::kList);
  OdDbBlockParamValueArray list;
  for (const double value : values)
    list.append(value);
  set.setValues(list);
  return set;
}

// Both file forms go through the same checks. The points lie 3 apart along +Y, so a distance or an
// angle that was lost or measured from another direction shows up at once.
TEST_F(PolarParameter, AfterAFileReadAnglesAreMeasuredFromPlusX) {
  const OdDbBlockPolarParameterPtr parameter = OdDbBlockPolarParameter::createObject();
  parameter->setDefinitionPoints(OdGePoint3d(1, 1, 0), OdGePoint3d(1, 4, 0));
  parameter->setDistanceName(OdString(u"d"));
  parameter->setAngleName(OdString(u"a"));
  const std::vector<int> codes = ownGroupCodes(*dxfOf(parameter));
  // Stepping back one from 305 lands on the 100 that marks the class's own section, so the groups
  // of the base classes stay out of the comparison.
  const auto marker = std::find(codes.begin(), codes.end(), 305) - 1;
  EXPECT_EQ(std::vector<int>(marker, marker + 7),
            (std::vector<int>{100, 305, 306, 307, 308, 140, 309}));
  EXPECT_NE(std::find(codes.begin(), codes.end(), 410), codes.end());
  // Values pass through this matrix in both directions: the stored distance 3 is published as 6,
  // and a distance that is set is halved before it is stored. A uniform scale leaves angles as
  // they are.
  const OdGeMatrix3d doubled = OdGeMatrix3d::scaling(2);
  for (const bool asDwg : {false, true}) {
    SCOPED_TRACE(asDwg ? "DWG" : "DXF");
    const OdDbBlockPolarParameterPtr read = OdDbBlockPolarParameter::createObject();
    ASSERT_EQ(asDwg ? read->readDwgFields(dwgOf(parameter)) : read->readDxfFields(dxfOf(parameter)),
              eOk);
    // The reference point lies 10 units along +X from the base (1, 1, 0). The angle is measured
    // from the direction base to reference point, which makes the end straight above the base a
    // quarter turn.
    EXPECT_EQ(read->referencePoint(), OdGePoint3d(11, 1, 0));
    EXPECT_NEAR(realOf(read->propertyValue(OdString(u"UpdatedAngle"), doubled)), kPi / 2, 1e-12);
    EXPECT_NEAR(realOf(read->propertyValue(OdString(u"UpdatedDistance"), doubled)), 6, 1e-12);
    EXPECT_EQ(narrow(read->angleName()), "a");

    // The angle keeps the distance; the distance keeps the direction; 0 is refused.
    ASSERT_TRUE(
        read->setPropertyValue(OdString(u"UpdatedAngle"), doubled, OdResBuf::newRbDouble(40, kPi)));
    // The distance 3 is kept and turned to half a turn: 1 - 3 = -2.
    EXPECT_TRUE(read->updatedEndPoint().isEqualTo(OdGePoint3d(-2, 1, 0)));
    ASSERT_TRUE(read->setPropertyValue(OdString(u"UpdatedDistance"), doubled,
                                       OdResBuf::newRbDouble(40, 10)));
    // The 10 passed in is 5 in the block's own units, laid off along the direction set just
    // before: 1 - 5 = -4. This step depends on the angle having been set first.
    EXPECT_TRUE(read->updatedEndPoint().isEqualTo(OdGePoint3d(-4, 1, 0)));
    EXPECT_FALSE(read->setPropertyValue(OdString(u"UpdatedDistance"), doubled,
                                        OdResBuf::newRbDouble(40, 0)));
    // Setting the origin reports success even with no value given.
    EXPECT_TRUE(read->setPropertyValue(OdString(u"Origin"), doubled, nullptr));
  }

  OdDbBlockPropertyDescriptorArray descriptors;
  parameter->describeProperties(descriptors);
  // The order matters as well as the count: distance, angle, then origin.
  ASSERT_EQ(descriptors.length(), 3u);
  EXPECT_EQ(narrow(descriptors[0].connectionName), "UpdatedDistance");
  EXPECT_EQ(descriptors[0].unitsType, OdDbBlockPropertyDescriptor::kDistance);
  EXPECT_EQ(narrow(descriptors[1].connectionName), "UpdatedAngle");
  EXPECT_EQ(descriptors[1].unitsType, OdDbBlockPropertyDescriptor::kAngular);
  EXPECT_EQ(narrow(descriptors[2].connectionName), "Origin");
}

// Both grips feed one parameter. Evaluating it takes the dragged positions, snaps distance and
// angle each by its own list, and puts the grips back onto the snapped points.
TEST_F(PolarParameter, GripsMoveDistanceAndAngleTogetherSnapped) {
  const OdDbEvalGraphPtr graph = newGraph();
  const OdDbBlockPolarParameterPtr parameter = addNode<OdDbBlockPolarParameter>(graph);
  parameter->setDefinitionPoints(OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0));
  parameter->setDistanceValueSet(listOf({2, 4}));
  parameter->setAngleValueSet(listOf({0, kPi / 2}));
  OdDbBlockPolarGripPtr grips[2];
  // Slot 0 is the base grip and slot 1 the end grip. The link runs from grip to parameter, so the
  // parameter depends on its grips.
  for (int slot = 0; slot < 2; ++slot) {
    grips[slot] = addNode<OdDbBlockPolarGrip>(graph);
    graph->linkNodes(grips[slot]->nodeId(), parameter->nodeId());
    parameter->setGripId(slot, grips[slot]->nodeId());
  }
  // Puts the grips on the parameter's points before any drag, so that the position set below is
  // the only difference the evaluation finds.
  parameter->updateGrips();

  // The end dragged to about (0.3, 3.8): distance 4, a quarter turn.
  grips[1]->setUpdatedPosition(OdGePoint3d(0.3, 3.8, 0));
  // The drag is about 3.81 long, nearer to 4 than to 2, and its angle of about 1.49 is nearer to
  // pi / 2 than to 0.
  EXPECT_TRUE(parameter->evaluate(nullptr));
  EXPECT_TRUE(parameter->updatedEndPoint().isEqualTo(OdGePoint3d(0, 4, 0)));
  // The grip must end on the snapped point, not where it was dragged.
  EXPECT_TRUE(grips[1]->currentPosition().isEqualTo(OdGePoint3d(0, 4, 0)));

  // The base dragged down by 0.2: distance snaps back to 4 below the end; the reference point
  // goes with the base.
  grips[0]->setUpdatedPosition(OdGePoint3d(0.1, -0.2, 0));
  // When the base moves, the end at (0, 4, 0) stays fixed and the new base is found back from it:
  // the length of about 4.2 snaps to 4 and the direction to a quarter turn, which gives (0, 0, 0)
  // again.
  EXPECT_TRUE(parameter->evaluate(nullptr));
  EXPECT_TRUE(parameter->updatedBasePoint().isEqualTo(OdGePoint3d(0, 0, 0)));
  EXPECT_TRUE(parameter->referencePoint().isEqualTo(OdGePoint3d(10, 0, 0)));
  // Now the length is 6.2, beyond the last entry; the nearest one is still 4, so the base returns
  // to the same place.
  grips[0]->setUpdatedPosition(OdGePoint3d(0, -2.2, 0));
  EXPECT_TRUE(parameter->evaluate(nullptr));
  EXPECT_TRUE(parameter->updatedBasePoint().isEqualTo(OdGePoint3d(0, 0, 0)));

  // The reference point is the instance state after the two-point entries, and moves with the
  // block.
  parameter->transformBy(OdGeMatrix3d::translation(OdGeVector3d(0, 1, 0)));
  OdResBufPtr state = parameter->saveInstanceState();
  EXPECT_EQ(valueText(OdResBuf::lastInChain(state)), "10:(10,1,0)");
  // A newly created parameter has none of these points, so the reference point it shows after
  // loading can only come from the saved state.
  const OdDbBlockPolarParameterPtr restored = OdDbBlockPolarParameter::createObject();
  ASSERT_TRUE(restored->loadInstanceState(state));
  EXPECT_EQ(restored->referencePoint(), OdGePoint3d(10, 1, 0));
}

} // namespace
} // namespace dynblocks_test
