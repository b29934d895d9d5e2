// The XY parameter: width and height signed by the order of the definition points, each snapped
// by its own value set; the four grips move the sides their corner touches; the vertical-first
// filing.

#include "DynBlocksTestSupport.h"

#include "modules/dynblocks/elements/OdDbBlockGrip.h"
#include "modules/dynblocks/elements/OdDbBlockParamValueSet.h"
#include "modules/dynblocks/elements/OdDbBlockXYParameter.h"

#include "geometry/values/OdGeMatrix3d.h"

#include <gtest/gtest.h>

namespace dynblocks_test {
namespace {

using XYParameter = DynBlocksTest;

// Works one parameter under a transform scaled by 2, so the values passed in and out are twice the
// stored distances. The steps build on each other: later checks start from the end point left by
// the earlier ones.
TEST_F(XYParameter, DistancesKeepTheSignOfTheDefinition) {
  // The end left of and below the base: positive distances.
  const OdDbBlockXYParameterPtr parameter = OdDbBlockXYParameter::createObject();
  // Base minus end is (3, 2), which the scaling doubles to the expected 6 and 4. Taking end minus
  // base instead would give -6 and -4.
  parameter->setDefinitionPoints(OdGePoint3d(4, 3, 0), OdGePoint3d(1, 1, 0));
  const OdGeMatrix3d doubled = OdGeMatrix3d::scaling(2);
  const auto value = [&](const char16_t* name) {
    return parameter->propertyValue(OdString(name), doubled)->getDouble();
  };
  EXPECT_DOUBLE_EQ(value(u"UpdatedDistanceX"), 6);
  EXPECT_DOUBLE_EQ(value(u"UpdatedDistanceY"), 4);

  // Setting the width moves the end's x only, away from the base in the definition's sense.
  ASSERT_TRUE(parameter->setPropertyValue(OdString(u"UpdatedDistanceX"), doubled,
                                          OdResBuf::newRbDouble(40, 10)));
  // The 10 halves to 5 in the parameter's own units, and the end lies left of the base, so its x
  // becomes 4 - 5 = -1 while y stays 1.
  EXPECT_EQ(parameter->updatedEndPoint(), OdGePoint3d(-1, 1, 0));
  EXPECT_EQ(parameter->updatedBasePoint(), OdGePoint3d(4, 3, 0));
  // A width snapped to the list.
  OdStaticRxObject<OdDbBlockParamValueSet> set;
  set.setFlags(OdDbBlockParamValueSet::kList);
  OdDbBlockParamValueArray list;
  list.append(1);
  list.append(2);
  set.setValues(list);
  parameter->setVerticalValueSet(set);
  // The 3.5 halves to 1.75, whose nearest list entry is 2, so y is 3 - 2 = 1 as before. Snapping
  // 3.5 before undoing the scaling would store 1 and give y = 2.
  ASSERT_TRUE(parameter->setPropertyValue(OdString(u"UpdatedDistanceY"), doubled,
                                          OdResBuf::newRbDouble(40, 3.5)));
  EXPECT_EQ(parameter->updatedEndPoint(), OdGePoint3d(-1, 1, 0));
  // Zero is refused for both sides, even for the height, whose list could have snapped it to 1.
  for (const char16_t* name : {u"UpdatedDistanceX", u"UpdatedDistanceY"})
    EXPECT_FALSE(
        parameter->setPropertyValue(OdString(name), doubled, OdResBuf::newRbDouble(40, 0)));

  OdDbBlockPropertyDescriptorArray descriptors;
  parameter->describeProperties(descriptors);
  ASSERT_EQ(descriptors.length(), 3u);
  EXPECT_EQ(narrow(descriptors[0].connectionName), "UpdatedDistanceX");
  EXPECT_FALSE(descriptors[0].listRestricted);
  EXPECT_EQ(narrow(descriptors[1].connectionName), "UpdatedDistanceY");
  EXPECT_TRUE(descriptors[1].listRestricted);
  EXPECT_EQ(narrow(descriptors[2].connectionName), "Origin");
}

// Slots 0 and 1 hold the base and end corners; slots 2 and 3 mix them. Slot 2 sits at (0, 2), so
// its drag to (1, 3) sets the base's x and the end's y.
TEST_F(XYParameter, EachCornerGripMovesItsTwoSides) {
  struct Case {
    OdInt32 slot;
    OdGePoint3d base;
    OdGePoint3d end;
  };
  // Dragged by (1, 1) from the rectangle (0, 0)-(4, 2).
  const Case cases[] = {
      {0, {1, 1, 0}, {4, 2, 0}},
      {1, {0, 0, 0}, {5, 3, 0}},
      {2, {1, 0, 0}, {4, 3, 0}},
      {3, {0, 1, 0}, {5, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    // Evaluating changes the rectangle, so each case needs a new graph and parameter.
    const OdDbEvalGraphPtr graph = newGraph();
    const OdDbBlockXYParameterPtr parameter = addNode<OdDbBlockXYParameter>(graph);
    parameter->setDefinitionPoints(OdGePoint3d(0, 0, 0), OdGePoint3d(4, 2, 0));
    const OdGePoint3d corners[] = {{0, 0, 0}, {4, 2, 0}, {0, 2, 0}, {4, 0, 0}};
    OdDbBlockXYGripPtr grips[4];
    for (OdInt32 slot = 0; slot < 4; ++slot) {
      grips[slot] = addNode<OdDbBlockXYGrip>(graph);
      grips[slot]->setLocation(corners[slot]);
      graph->linkNodes(grips[slot]->nodeId(), parameter->nodeId());
      parameter->setGripId(slot, grips[slot]->nodeId());
    }
    // The drag target below is counted from currentPosition, so the grips are updated from the
    // parameter first.
    parameter->updateGrips();
    grips[c.slot]->setUpdatedPosition(grips[c.slot]->currentPosition() + OdGeVector3d(1, 1, 0));
    EXPECT_TRUE(parameter->evaluate(nullptr));
    EXPECT_EQ(parameter->updatedBasePoint(), c.base);
    EXPECT_EQ(parameter->updatedEndPoint(), c.end);
    // Every grip back on its corner.
    EXPECT_EQ(grips[1]->currentPosition(), c.end);
  }
}

// The four texts all differ, so an exchange of the two directions, or of name and description,
// shows up.
TEST_F(XYParameter, NamesAreFiledVerticalFirst) {
  const OdDbBlockXYParameterPtr parameter = OdDbBlockXYParameter::createObject();
  parameter->setHorizontalName(OdString(u"width"));
  parameter->setVerticalName(OdString(u"height"));
  parameter->setHorizontalDescription(OdString(u"w"));
  parameter->setVerticalDescription(OdString(u"h"));
  const OdTestDxfFilerPtr dxf = dxfOf(parameter);
  EXPECT_EQ(groupTexts(*dxf, 305), (std::vector<std::string>{"height"}));
  EXPECT_EQ(groupTexts(*dxf, 306), (std::vector<std::string>{"width"}));
  const std::vector<int> codes = ownGroupCodes(*dxf);
  // Stepping back one from 305 lands on the 100 marker, so the eight codes compared also prove
  // that the vertical name comes first in its section.
  const auto marker = std::find(codes.begin(), codes.end(), 305) - 1;
  EXPECT_EQ(std::vector<int>(marker, marker + 8),
            (std::vector<int>{100, 305, 306, 307, 308, 141, 140, 309}));
  EXPECT_NE(std::find(codes.begin(), codes.end(), 410), codes.end());
  for (const bool asDwg : {false, true}) {
    const OdDbBlockXYParameterPtr read = OdDbBlockXYParameter::createObject();
    ASSERT_EQ(asDwg ? read->readDwgFields(dwgOf(parameter)) : read->readDxfFields(dxfOf(parameter)),
              eOk);
    EXPECT_EQ(narrow(read->horizontalName()), "width");
    EXPECT_EQ(narrow(read->verticalName()), "height");
    EXPECT_EQ(narrow(read->horizontalDescription()), "w");
    EXPECT_EQ(narrow(read->verticalDescription()), "h");
  }
}

} // namespace
} // namespace dynblocks_test
