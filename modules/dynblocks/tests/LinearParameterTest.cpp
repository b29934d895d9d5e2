// The linear parameter: its distance property scaled by the block and snapped by its value set,
// the symmetric change about the midpoint, its two descriptors, its grips pointing along the line
// and dragged along it, and the filing of parameter and grip.

#include "DynBlocksTestSupport.h"

#include "modules/dynblocks/elements/OdDbBlockLinearParameter.h"
#include "modules/dynblocks/elements/OdDbBlockParamValueSet.h"

#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

namespace dynblocks_test {
namespace {

using LinearParameter = DynBlocksTest;

OdDbBlockLinearParameterPtr linearParameter(const OdGePoint3d& base, const OdGePoint3d& end) {
  OdDbBlockLinearParameterPtr parameter = OdDbBlockLinearParameter::createObject();
  parameter->setDefinitionPoints(base, end);
  parameter->setDistanceName(OdString(u"length"));
  parameter->setDistanceDescription(OdString(u"how long"));
  return parameter;
}

void useList(OdDbBlockLinearParameter* parameter, std::initializer_list<double> values) {
  OdStaticRxObject<OdDbBlockParamValueSet> set;
  set.setFlags(OdDbBlockParamValueSet::kList);
  OdDbBlockParamValueArray list;
  for (const double value : values)
    list.append(value);
  set.setValues(list);
  parameter->setValueSet(set);
}

OdResBufPtr real(double value) {
  return OdResBuf::newRbDouble(40, value);
}

TEST_F(LinearParameter, DistanceIsScaledSnappedAndRefusedNearZero) {
  const OdGeMatrix3d doubled = OdGeMatrix3d::scaling(2.0);
  const OdString distance(u"UpdatedDistance");
  const OdDbBlockLinearParameterPtr parameter =
      linearParameter(OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0));
  EXPECT_EQ(valueText(parameter->propertyValue(distance, doubled)), "40:8");
  EXPECT_TRUE(parameter->setPropertyValue(distance, doubled, real(10)));
  EXPECT_EQ(parameter->updatedEndPoint(), OdGePoint3d(5, 0, 0));
  EXPECT_EQ(parameter->basePoint(), OdGePoint3d(0, 0, 0));
  parameter->onEvaluationEnd(true);

  // Refused values change nothing.
  const OdResBufPtr refused[] = {real(0), real(1e-11), real(-1e-10),
                                 OdResBuf::newRbFromWideChars(1, u"3"), OdResBufPtr()};
  for (const OdResBufPtr& value : refused) {
    SCOPED_TRACE(valueText(value));
    EXPECT_FALSE(parameter->setPropertyValue(distance, doubled, value));
    EXPECT_EQ(parameter->updatedEndPoint(), OdGePoint3d(5, 0, 0));
  }
  EXPECT_FALSE(parameter->setPropertyValue(OdString(u"Distance"), real(3)));

  // "Origin": the point as authored, accepted and left alone.
  EXPECT_EQ(valueText(parameter->propertyValue(OdString(u"Origin"))), "11:(0,0,0)");
  EXPECT_TRUE(parameter->setPropertyValue(OdString(u"Origin"), OdResBuf::newRbPoint(11, {})));
  EXPECT_EQ(parameter->updatedEndPoint(), OdGePoint3d(5, 0, 0));

  // Snapped by the list: 5 goes to 6, the nearer entry (the definition distance 4 is not nearer).
  useList(parameter, {2, 6});
  EXPECT_TRUE(parameter->setPropertyValue(distance, real(5)));
  EXPECT_EQ(parameter->updatedEndPoint(), OdGePoint3d(6, 0, 0));
}

TEST_F(LinearParameter, SymmetricChangeKeepsTheMidpoint) {
  const OdDbBlockLinearParameterPtr parameter =
      linearParameter(OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0));
  parameter->setBaseLocation(1);
  EXPECT_TRUE(parameter->setPropertyValue(OdString(u"UpdatedDistance"), real(8)));
  EXPECT_EQ(parameter->updatedBasePoint(), OdGePoint3d(-2, 0, 0));
  EXPECT_EQ(parameter->updatedEndPoint(), OdGePoint3d(6, 0, 0));
  EXPECT_EQ(parameter->basePoint(), OdGePoint3d(0, 0, 0));
}

TEST_F(LinearParameter, DescribesTheDistanceAndTheHiddenOrigin) {
  const OdDbBlockLinearParameterPtr parameter =
      linearParameter(OdGePoint3d(1, 0, 0), OdGePoint3d(5, 0, 0));
  OdDbBlockPropertyDescriptorArray descriptors;
  parameter->describeProperties(descriptors);
  ASSERT_EQ(descriptors.length(), 2u);
  const OdDbBlockPropertyDescriptor& distance = descriptors[0];
  EXPECT_EQ(narrow(distance.propertyName), "length");
  EXPECT_EQ(narrow(distance.connectionName), "UpdatedDistance");
  EXPECT_EQ(narrow(distance.description), "how long");
  EXPECT_EQ(distance.valueType, 40);
  EXPECT_FALSE(distance.readOnly);
  EXPECT_TRUE(distance.show);
  EXPECT_EQ(distance.unitsType, OdDbBlockPropertyDescriptor::kDistance);
  EXPECT_FALSE(distance.listRestricted);
  EXPECT_TRUE(distance.allowedValues.isEmpty());
  const OdDbBlockPropertyDescriptor& origin = descriptors[1];
  EXPECT_EQ(narrow(origin.propertyName), "Origin");
  EXPECT_EQ(origin.valueType, 11);
  EXPECT_FALSE(origin.show);
  EXPECT_FALSE(origin.readOnly);

  // A list offers its values with the definition distance among them.
  useList(parameter, {6, 2});
  parameter->setShowsProperties(false);
  descriptors.clear();
  parameter->describeProperties(descriptors);
  EXPECT_TRUE(descriptors[0].listRestricted);
  EXPECT_FALSE(descriptors[0].show);
  std::vector<std::string> allowed;
  for (const OdResBufPtr& value : descriptors[0].allowedValues)
    allowed.push_back(valueText(value));
  EXPECT_EQ(allowed, (std::vector<std::string>{"40:2", "40:4", "40:6"}));
}

TEST_F(LinearParameter, GripsPointAlongTheLineAndDragsAreProjectedOnIt) {
  const OdDbEvalGraphPtr graph = newGraph();
  const OdDbBlockLinearParameterPtr parameter = addNode<OdDbBlockLinearParameter>(graph);
  parameter->setDefinitionPoints(OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0));
  OdDbBlockLinearGripPtr grips[2];
  for (int slot = 0; slot < 2; ++slot) {
    grips[slot] = addNode<OdDbBlockLinearGrip>(graph);
    grips[slot]->setLocation(slot == 0 ? OdGePoint3d(0, 0, 0) : OdGePoint3d(4, 0, 0));
    graph->linkNodes(grips[slot]->nodeId(), parameter->nodeId());
    parameter->setGripId(slot, grips[slot]->nodeId());
  }
  EXPECT_TRUE(grips[0]->orientation().isZeroLength());
  parameter->updateGrips();
  EXPECT_EQ(grips[0]->orientation(), OdGeVector3d(-4, 0, 0));
  EXPECT_EQ(grips[1]->orientation(), OdGeVector3d(4, 0, 0));

  // Dragging the end grip off the line: only the part along it counts.
  grips[1]->setUpdatedPosition(OdGePoint3d(6, 3, 0));
  EXPECT_TRUE(parameter->evaluate(nullptr));
  EXPECT_EQ(parameter->updatedEndPoint(), OdGePoint3d(6, 0, 0));
  EXPECT_EQ(grips[1]->currentPosition(), OdGePoint3d(6, 0, 0));
  EXPECT_EQ(grips[0]->orientation(), OdGeVector3d(-6, 0, 0));
  parameter->onEvaluationEnd(true);

  // The base grip with a list: the distance snaps to the nearest entry.
  useList(parameter, {3, 10});
  grips[0]->setUpdatedPosition(OdGePoint3d(2.5, 1, 0));
  EXPECT_TRUE(parameter->evaluate(nullptr));
  EXPECT_EQ(parameter->updatedBasePoint(), OdGePoint3d(3, 0, 0));
  EXPECT_EQ(grips[1]->orientation(), OdGeVector3d(3, 0, 0));

  // A grip of another kind in a slot is refused.
  const OdDbBlockXYGripPtr other = addNode<OdDbBlockXYGrip>(graph);
  parameter->setGripId(1, other->nodeId());
  EXPECT_EQ(errorOf([&] { parameter->updateGrips(); }), eNotThatKindOfClass);
}

TEST_F(LinearParameter, FilingOfParameterAndGrip) {
  const OdDbBlockLinearParameterPtr parameter =
      linearParameter(OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0));
  useList(parameter, {1, 2});
  const OdTestDxfFilerPtr dxf = dxfOf(parameter);
  const std::vector<int> codes = ownGroupCodes(*dxf);
  const auto marker = std::find(codes.begin(), codes.end(), 305) - 1;
  EXPECT_EQ(std::vector<int>(marker, codes.end()),
            (std::vector<int>{100, 305, 306, 140, 307, 96, 141, 142, 143, 175, 144, 144}));
  EXPECT_EQ(groupTexts(*dxf, 100).back(), "AcDbBlockLinearParameter");
  for (const bool asDwg : {false, true}) {
    SCOPED_TRACE(asDwg);
    const OdDbBlockLinearParameterPtr read = OdDbBlockLinearParameter::createObject();
    ASSERT_EQ(asDwg ? read->readDwgFields(dwgOf(parameter)) : read->readDxfFields(dxfOf(parameter)),
              eOk);
    EXPECT_EQ(narrow(read->distanceName()), "length");
    EXPECT_EQ(narrow(read->distanceDescription()), "how long");
    EXPECT_EQ(read->valueSet().values().length(), 2u);
    EXPECT_EQ(read->definitionEndPoint(), OdGePoint3d(4, 0, 0));
  }

  const OdDbBlockLinearGripPtr grip = OdDbBlockLinearGrip::createObject();
  grip->setOrientation(OdGeVector3d(1, 2, 3));
  const OdTestDxfFilerPtr gripDxf = dxfOf(grip);
  const std::vector<int> gripCodes = ownGroupCodes(*gripDxf);
  EXPECT_EQ(std::vector<int>(gripCodes.end() - 4, gripCodes.end()),
            (std::vector<int>{100, 140, 141, 142}));
  for (const bool asDwg : {false, true}) {
    const OdDbBlockLinearGripPtr read = OdDbBlockLinearGrip::createObject();
    ASSERT_EQ(asDwg ? read->readDwgFields(dwgOf(grip)) : read->readDxfFields(dxfOf(grip)), eOk);
    EXPECT_EQ(read->orientation(), OdGeVector3d(1, 2, 3));
  }

  // Without its marker the reading stops.
  const OdTestDxfFilerPtr input = dxfInput(
      {u"AcDbEvalExpr", u"AcDbBlockElement", u"AcDbBlockParameter", u"AcDbBlock2PtParameter"},
      [](OdTestDxfFiler* filer) { filer->writeString(305, OdString(u"x")); });
  EXPECT_EQ(OdDbBlockLinearParameter::createObject()->readDxfFields(input), eBadDxfSequence);
}

} // namespace
} // namespace dynblocks_test
