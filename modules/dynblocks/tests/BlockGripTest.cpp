// Grips: their values, the displacement a parameter takes, the parameter and slot they belong to
// and their filing.

#include "DynBlocksTestSupport.h"

#include "modules/dynblocks/elements/OdDbBlock1PtParameter.h"
#include "modules/dynblocks/elements/OdDbBlockAlignmentParameter.h"

#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

namespace dynblocks_test {
namespace {

using BlockGrip = DynBlocksTest;

// Sets the stored position and the updated position apart, so each named value can be told from
// the others. The two Updated names are answered by connectionValue although connectionNames
// leaves them out; the listing and the lookup must therefore be kept in step by hand when a name
// is added.
TEST_F(BlockGrip, ValuesAnswerTheUpdatedPositionUnlisted) {
  const OdDbBlockXYGripPtr grip = OdDbBlockXYGrip::createObject();
  grip->setPosition(OdGePoint3d(1, 2, 0));
  grip->setUpdatedPosition(OdGePoint3d(4, 6, 0));
  OdArray<OdString> names;
  grip->connectionNames(names);
  std::vector<std::string> listed;
  for (const OdString& name : names)
    listed.push_back(narrow(name));
  EXPECT_EQ(listed, (std::vector<std::string>{"X", "Y", "DisplacementX", "DisplacementY"}));
  struct Case {
    const OdChar* name;
    double value;
  };
  // A displacement is the updated position minus the position: 4 - 1 = 3 in X and 6 - 2 = 4 in Y.
  for (const Case& c : {Case{u"X", 1}, Case{u"Y", 2}, Case{u"UpdatedX", 4}, Case{u"UpdatedY", 6},
                        Case{u"DisplacementX", 3}, Case{u"DisplacementY", 4}}) {
    SCOPED_TRACE(narrow(OdString(c.name)));
    const OdResBufPtr value = grip->connectionValue(OdString(c.name));
    ASSERT_FALSE(value.isNull());
    EXPECT_EQ(value->groupCode(), 40);
    EXPECT_EQ(value->getDouble(), c.value);
  }
  // Names are matched with their case. A lower-case x gives a null result, not the value of X, and
  // callers have to test for that.
  EXPECT_TRUE(grip->connectionValue(OdString(u"x")).isNull());
}

// Taking the displacement also moves the current position to the updated one. From (1,1) to (4,5)
// the first call gives (3,4), and the second finds both positions equal and gives a zero vector,
// so a displacement cannot be applied twice.
TEST_F(BlockGrip, DisplacementIsTakenOnce) {
  const OdDbBlockXYGripPtr grip = OdDbBlockXYGrip::createObject();
  grip->setPosition(OdGePoint3d(1, 1, 0));
  grip->setUpdatedPosition(OdGePoint3d(4, 5, 0));
  EXPECT_EQ(grip->takeDisplacement(), OdGeVector3d(3, 4, 0));
  EXPECT_EQ(grip->takeDisplacement(), OdGeVector3d());
  EXPECT_EQ(grip->currentPosition(), OdGePoint3d(4, 5, 0));
}

TEST_F(BlockGrip, SlotAndPointOfTheOwnerParameter) {
  const OdDbEvalGraphPtr graph = newGraph();
  const OdDbBlockAlignmentParameterPtr parameter = addNode<OdDbBlockAlignmentParameter>(graph);
  parameter->setDefinitionPoints(OdGePoint3d(0, 0, 0), OdGePoint3d(4, 3, 0));
  // Slots 0 and 1 are the two definition points. Slots 2 and 3 are the other corners of their box:
  // base X with end Y gives (0,3), end X with base Y gives (4,0).
  const OdGePoint3d slotPoints[] = {{0, 0, 0}, {4, 3, 0}, {0, 3, 0}, {4, 0, 0}};
  for (OdInt32 slot = 0; slot < 4; ++slot) {
    SCOPED_TRACE(slot);
    const OdDbBlockXYGripPtr grip = addNode<OdDbBlockXYGrip>(graph);
    // Half a unit beside the slot's point, so that the grip's own location cannot pass for the
    // parameter's point.
    grip->setLocation(slotPoints[slot] + OdGeVector3d(0.5, 0, 0));
    // The edge runs from the grip to the parameter, and the slot number is registered separately
    // through setGripId.
    graph->linkNodes(grip->nodeId(), parameter->nodeId());
    parameter->setGripId(slot, grip->nodeId());
    EXPECT_EQ(grip->ownerParameter()->objectId(), parameter->objectId());
    EXPECT_EQ(grip->slotInParameter(), slot);
    EXPECT_EQ(grip->parameterPoint(), slotPoints[slot]);
    EXPECT_EQ(grip->offsetFromParameter(), OdGeVector3d(0.5, 0, 0));
  }

  const OdDbBlockPointParameterPtr point = addNode<OdDbBlockPointParameter>(graph);
  point->setLocation(OdGePoint3d(7, 8, 0));
  const OdDbBlockXYGripPtr pointGrip = addNode<OdDbBlockXYGrip>(graph);
  // Only the edge is made here, with no grip id set: that is enough for parameterPoint to give a
  // point parameter's location.
  graph->linkNodes(pointGrip->nodeId(), point->nodeId());
  EXPECT_EQ(pointGrip->parameterPoint(), OdGePoint3d(7, 8, 0));
}

// Three ways of having no parameter: a node without an edge, an edge to a node that is no
// parameter, and a grip outside a graph. Slot 4 is one past the valid slots 0 to 3, so it must not
// be used as an index.
TEST_F(BlockGrip, GripWithoutParameterHasSlotFourAtTheOrigin) {
  const OdDbEvalGraphPtr graph = newGraph();
  const OdDbBlockXYGripPtr inGraph = addNode<OdDbBlockXYGrip>(graph);
  const OdDbBlockXYGripPtr toExpression = addNode<OdDbBlockXYGrip>(graph);
  graph->linkNodes(toExpression->nodeId(), addTestNode(graph));
  const OdDbBlockXYGripPtr outside = OdDbBlockXYGrip::createObject();
  for (const OdDbBlockXYGripPtr& grip : {inGraph, toExpression, outside}) {
    grip->setLocation(OdGePoint3d(2, 5, 0));
    EXPECT_TRUE(grip->ownerParameter().isNull());
    EXPECT_EQ(grip->slotInParameter(), 4);
    EXPECT_EQ(grip->parameterPoint(), OdGePoint3d::kOrigin);
    EXPECT_EQ(grip->offsetFromParameter(), OdGeVector3d(2, 5, 0));
  }
}

TEST_F(BlockGrip, FilingOfTheGrip) {
  const OdDbBlockXYGripPtr grip = OdDbBlockXYGrip::createObject();
  grip->setLocation(OdGePoint3d(1, 2, 0));
  grip->setPosition(OdGePoint3d(3, 3, 0));
  grip->setUpdatedPosition(OdGePoint3d(5, 5, 0));
  // The last seven groups hold the grip subclass and then the marker of the XY grip, which closes
  // the record.
  const std::vector<int> codes = ownGroupCodes(*dxfOf(grip));
  EXPECT_EQ(std::vector<int>(codes.end() - 7, codes.end()),
            (std::vector<int>{100, 91, 92, 1010, 280, 93, 100}));
  EXPECT_EQ(groupTexts(*dxfOf(grip), 100).back(), "AcDbBlockXYGrip");

  // A file gives back the authored location as both positions; a copy keeps them.
  const OdDbBlockXYGripPtr fromFile = OdDbBlockXYGrip::createObject();
  // Location (1,2), position (3,3) and updated position (5,5) all differ, so a result shows which
  // of them the filer carried.
  ASSERT_EQ(fromFile->readDwgFields(dwgOf(grip)), eOk);
  EXPECT_EQ(fromFile->currentPosition(), OdGePoint3d(1, 2, 0));
  EXPECT_EQ(fromFile->updatedPosition(), OdGePoint3d(1, 2, 0));
  const OdDbBlockXYGripPtr fromCopy = OdDbBlockXYGrip::createObject();
  ASSERT_EQ(fromCopy->readDwgFields(dwgOf(grip, OdDb::kAC1027, OdDb::kCopyFiler)), eOk);
  EXPECT_EQ(fromCopy->currentPosition(), OdGePoint3d(3, 3, 0));
  EXPECT_EQ(fromCopy->updatedPosition(), OdGePoint3d(5, 5, 0));
  const OdDbBlockXYGripPtr fromDxf = OdDbBlockXYGrip::createObject();
  ASSERT_EQ(fromDxf->readDxfFields(dxfOf(grip)), eOk);
  EXPECT_EQ(fromDxf->updatedPosition(), OdGePoint3d(1, 2, 0));

  const OdTestDxfFilerPtr unmarked = OdTestDxfFiler::create();
  for (const OdChar* marker : {u"AcDbEvalExpr", u"AcDbBlockElement", u"AcDbBlockGrip"})
    unmarked->writeSubclassMarker(OdString(marker));
  unmarked->writeInt32(91, 3);
  // Reading has to start at the first marker. The grip data is there but the XY grip's own marker
  // is not, and the read must fail with eBadDxfSequence.
  unmarked->rewind();
  EXPECT_EQ(OdDbBlockXYGrip::createObject()->readDxfFields(unmarked), eBadDxfSequence);
}

} // namespace
} // namespace dynblocks_test
