// The one-point and point parameters: values, properties under a block transform, the grip,
// the instance state and the filing of the per-reference points and connection lists.

#include "DynBlocksTestSupport.h"

#include "modules/dynblocks/elements/OdDbBlock1PtParameter.h"
#include "modules/dynblocks/elements/OdDbBlockGrip.h"

#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

namespace dynblocks_test {
namespace {

using Block1PtParameter = DynBlocksTest;

double valueOf(const OdDbBlockElement* element, const OdChar* name) {
  const OdResBufPtr value = element->connectionValue(OdString(name));
  EXPECT_FALSE(value.isNull()) << narrow(OdString(name));
  if (value.isNull())
    return 0.0;
  EXPECT_EQ(value->groupCode(), 40);
  return value->getDouble();
}

OdDbBlockPointParameterPtr pointAt(const OdGePoint3d& location) {
  OdDbBlockPointParameterPtr point = OdDbBlockPointParameter::createObject();
  point->setLocation(location);
  return point;
}

TEST_F(Block1PtParameter, ValuesOfThePoint) {
  const OdDbBlockPointParameterPtr point = pointAt(OdGePoint3d(2, 3, 0));
  OdArray<OdString> names;
  point->connectionNames(names);
  std::vector<std::string> listed;
  for (const OdString& name : names)
    listed.push_back(narrow(name));
  EXPECT_EQ(listed,
            (std::vector<std::string>{"X", "Y", "UpdatedX", "UpdatedY", "XDelta", "YDelta"}));
  point->transformBy(OdGeMatrix3d::translation(OdGeVector3d(1, 2, 0)));
  EXPECT_EQ(valueOf(point, u"X"), 2.0);
  EXPECT_EQ(valueOf(point, u"Y"), 3.0);
  EXPECT_EQ(valueOf(point, u"UpdatedX"), 3.0);
  EXPECT_EQ(valueOf(point, u"UpdatedY"), 5.0);
  EXPECT_EQ(valueOf(point, u"XDelta"), 1.0);
  EXPECT_EQ(valueOf(point, u"YDelta"), 2.0);
  EXPECT_TRUE(point->connectionValue(OdString(u"updatedx")).isNull());
  OdGePoint3dArray grips;
  point->appendGripPoints(grips);
  ASSERT_EQ(grips.length(), 1u);
  EXPECT_EQ(grips[0], OdGePoint3d(3, 5, 0));
  // Accepting the evaluation makes the current point the updated one.
  point->onEvaluationEnd(false);
  EXPECT_EQ(valueOf(point, u"XDelta"), 0.0);
  EXPECT_EQ(valueOf(point, u"X"), 3.0);
}

TEST_F(Block1PtParameter, PropertiesAreDistancesScaledByTheBlock) {
  const OdDbBlockPointParameterPtr point = pointAt(OdGePoint3d(3, 4, 0));
  point->setPositionName(OdString(u"Position"));
  point->setPositionDescription(OdString(u"Where"));
  OdDbBlockPropertyDescriptorArray descriptors;
  point->describeProperties(descriptors);
  ASSERT_EQ(descriptors.length(), 2u);
  EXPECT_EQ(narrow(descriptors[0].propertyName), "Position X");
  EXPECT_EQ(narrow(descriptors[1].propertyName), "Position Y");
  EXPECT_EQ(narrow(descriptors[0].connectionName), "UpdatedX");
  EXPECT_EQ(narrow(descriptors[1].connectionName), "UpdatedY");
  for (const OdDbBlockPropertyDescriptor& descriptor : descriptors) {
    EXPECT_EQ(descriptor.valueType, 40);
    EXPECT_EQ(descriptor.unitsType, OdDbBlockPropertyDescriptor::kDistance);
    EXPECT_FALSE(descriptor.readOnly);
    EXPECT_TRUE(descriptor.show);
    EXPECT_EQ(narrow(descriptor.description), "Where");
  }
  point->setShowsProperties(false);
  descriptors.clear();
  point->describeProperties(descriptors);
  EXPECT_FALSE(descriptors[0].show);

  const OdGeMatrix3d doubled = OdGeMatrix3d::scaling(2.0);
  EXPECT_EQ(point->propertyValue(OdString(u"UpdatedX"), doubled)->getDouble(), 6.0);
  EXPECT_EQ(point->propertyValue(OdString(u"UpdatedY"))->getDouble(), 4.0);
  EXPECT_TRUE(point->propertyValue(OdString(u"X"), doubled).isNull());
  ASSERT_TRUE(
      point->setPropertyValue(OdString(u"UpdatedX"), doubled, OdResBuf::newRbDouble(40, 10.0)));
  EXPECT_EQ(point->propertyValue(OdString(u"UpdatedX"))->getDouble(), 5.0);

  struct Refused {
    const char* name;
    const OdChar* property;
    OdResBufPtr value;
    OdGeMatrix3d xform;
  };
  const Refused refused[] = {
      {"group 140", u"UpdatedX", OdResBuf::newRbDouble(140, 1.0), OdGeMatrix3d::kIdentity},
      {"no value", u"UpdatedX", OdResBufPtr(), OdGeMatrix3d::kIdentity},
      {"other name", u"X", OdResBuf::newRbDouble(40, 1.0), OdGeMatrix3d::kIdentity},
      {"collapsed block", u"UpdatedY", OdResBuf::newRbDouble(40, 1.0), OdGeMatrix3d::scaling(0.0)},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.name);
    EXPECT_FALSE(point->setPropertyValue(OdString(r.property), r.xform, r.value));
    EXPECT_EQ(valueOf(point, u"UpdatedX"), 5.0);
    EXPECT_EQ(valueOf(point, u"UpdatedY"), 4.0);
  }
}

TEST_F(Block1PtParameter, GripFollowsThePointAndFeedsItsDisplacement) {
  const OdDbEvalGraphPtr graph = newGraph();
  const OdDbBlockPointParameterPtr point = addNode<OdDbBlockPointParameter>(graph);
  const OdDbBlockXYGripPtr grip = addNode<OdDbBlockXYGrip>(graph);
  graph->linkNodes(grip->nodeId(), point->nodeId());
  point->setLocation(OdGePoint3d(1, 0, 0));
  point->setGripNodeId(grip->nodeId());
  grip->setLocation(OdGePoint3d(3, 0, 0));
  EXPECT_EQ(point->gripIndex(grip->nodeId()), 0);
  EXPECT_EQ(point->gripIndex(99), 4);

  ASSERT_EQ(point->transformBy(OdGeMatrix3d::translation(OdGeVector3d(1, 1, 0))), eOk);
  EXPECT_EQ(grip->currentPosition(), OdGePoint3d(4, 1, 0));
  EXPECT_EQ(grip->updatedPosition(), OdGePoint3d(4, 1, 0));

  // The grip is dragged by (1, 2); the evaluation from the grip moves the point with it.
  grip->setUpdatedPosition(OdGePoint3d(5, 3, 0));
  OdDbEvalNodeIdArray from;
  from.append(grip->nodeId());
  ASSERT_TRUE(graph->evaluateFrom(nullptr, &from));
  EXPECT_EQ(valueOf(point, u"UpdatedX"), 3.0);
  EXPECT_EQ(valueOf(point, u"UpdatedY"), 3.0);
  EXPECT_EQ(valueOf(point, u"X"), 3.0);
  EXPECT_EQ(grip->currentPosition(), OdGePoint3d(5, 3, 0));

  // Without a grip the evaluation keeps the point.
  const OdDbBlockPointParameterPtr alone = addNode<OdDbBlockPointParameter>(graph);
  alone->setLocation(OdGePoint3d(7, 7, 0));
  EXPECT_TRUE(alone->evaluate(nullptr));
  EXPECT_EQ(valueOf(alone, u"UpdatedX"), 7.0);
  // A grip node of another kind is refused.
  alone->setGripNodeId(addTestNode(graph));
  EXPECT_EQ(errorOf([&] { alone->updateGrips(); }), eNotThatKindOfClass);
}

TEST_F(Block1PtParameter, InstanceStateCarriesTheUpdatedPoint) {
  const OdDbBlockPointParameterPtr point = pointAt(OdGePoint3d(1, 1, 0));
  point->transformBy(OdGeMatrix3d::translation(OdGeVector3d(0, 4, 0)));
  OdResBufPtr chain = point->saveInstanceState();
  EXPECT_TRUE(point->hasInstanceState());

  const OdDbBlockPointParameterPtr other = pointAt(OdGePoint3d(9, 9, 0));
  ASSERT_TRUE(other->loadInstanceState(chain));
  EXPECT_TRUE(chain.isNull());
  EXPECT_EQ(valueOf(other, u"X"), 1.0);
  EXPECT_EQ(valueOf(other, u"UpdatedY"), 5.0);
  EXPECT_EQ(valueOf(other, u"Y"), 5.0);

  // An entry of another group after the header is refused.
  OdResBufPtr wrong = point->saveInstanceState();
  OdResBuf::lastInChain(wrong)->setGroupCode(11);
  const OdDbBlockPointParameterPtr kept = pointAt(OdGePoint3d(9, 9, 0));
  EXPECT_FALSE(kept->loadInstanceState(wrong));
  EXPECT_EQ(valueOf(kept, u"UpdatedX"), 9.0);
}

TEST_F(Block1PtParameter, PerReferencePointsAreFiledForCopiesOnly) {
  const OdDbBlockPointParameterPtr point = pointAt(OdGePoint3d(1, 2, 0));
  point->setPositionName(OdString(u"dynamic_pos"));
  point->transformBy(OdGeMatrix3d::translation(OdGeVector3d(4, 0, 0)));
  const OdTestDwgFilerPtr file = dwgOf(point);
  const OdTestDwgFilerPtr copy = dwgOf(point, OdDb::kAC1027, OdDb::kCopyFiler);

  const OdDbBlockPointParameterPtr fromFile = OdDbBlockPointParameter::createObject();
  ASSERT_EQ(fromFile->readDwgFields(file), eOk);
  EXPECT_EQ(valueOf(fromFile, u"UpdatedX"), 1.0);
  EXPECT_EQ(narrow(fromFile->positionName()), "dynamic_pos");
  const OdDbBlockPointParameterPtr fromCopy = OdDbBlockPointParameter::createObject();
  ASSERT_EQ(fromCopy->readDwgFields(copy), eOk);
  EXPECT_EQ(valueOf(fromCopy, u"UpdatedX"), 5.0);
  EXPECT_EQ(valueOf(fromCopy, u"X"), 1.0);
}

TEST_F(Block1PtParameter, DxfListsEndAtAGroupOutOfPlace) {
  const OdTestDxfFilerPtr input = OdTestDxfFiler::create();
  for (const OdChar* marker :
       {u"AcDbEvalExpr", u"AcDbBlockElement", u"AcDbBlockParameter", u"AcDbBlock1PtParameter"})
    input->writeSubclassMarker(OdString(marker));
  input->writePoint3d(1010, OdGePoint3d(6, 7, 0));
  input->writeInt16(170, 2);
  input->writeUInt32(91, 4);
  input->writeString(301, OdString(u"a"));
  input->writeUInt32(91, 5);
  input->writeString(301, OdString(u"b"));
  input->writeInt16(171, 2);
  input->writeUInt32(92, 6);
  input->writeInt16(70, 1); // in place of the entry's name
  input->writeUInt32(93, 8);
  input->writeSubclassMarker(OdString(u"AcDbBlockPointParameter"));
  input->writeString(303, OdString(u"dynamic_pos"));
  input->rewind();
  const OdDbBlockPointParameterPtr point = OdDbBlockPointParameter::createObject();
  ASSERT_EQ(point->readDxfFields(input), eOk);
  EXPECT_EQ(point->gripNodeId(), 8u);
  EXPECT_EQ(valueOf(point, u"X"), 6.0);
  EXPECT_EQ(valueOf(point, u"UpdatedY"), 7.0);
  EXPECT_EQ(narrow(point->positionName()), "dynamic_pos");

  const OdTestDxfFilerPtr written = dxfOf(point);
  const std::vector<int> codes = ownGroupCodes(*written);
  const std::vector<int> tail(codes.end() - 13, codes.end());
  EXPECT_EQ(tail,
            (std::vector<int>{100, 1010, 93, 170, 91, 301, 91, 301, 171, 100, 303, 304, 1011}));
  EXPECT_EQ(groupIntegers(*written, 170), (std::vector<OdInt64>{2}));
  EXPECT_EQ(groupIntegers(*written, 171), (std::vector<OdInt64>{0}));
  EXPECT_EQ(groupTexts(*written, 301), (std::vector<std::string>{"a", "b"}));
}

} // namespace
} // namespace dynblocks_test
