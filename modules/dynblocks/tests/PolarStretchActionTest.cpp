// The polar stretch action: the change of its driving parameter's angle turns its entities and
// nodes about the base point, the change of its length stretches the listed points along the new
// direction (times the multiplier, turned by the angle offset); and its filing.

#include "DynBlocksTestSupport.h"

#include "modules/dynblocks/elements/OdDbBlock1PtParameter.h"
#include "modules/dynblocks/elements/OdDbBlockPolarParameter.h"
#include "modules/dynblocks/elements/OdDbBlockPolarStretchAction.h"

#include "database/entities/curves/OdDbCurves.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <numbers>

namespace dynblocks_test {
namespace {

using PolarStretchAction = DynBlocksTest;

constexpr double kPi = std::numbers::pi;

OdGeIntArray indicesOf(std::initializer_list<OdInt32> values) {
  OdGeIntArray indices;
  for (const OdInt32 value : values)
    indices.append(value);
  return indices;
}

// Each case builds its own block with one line that only turns, one line whose end is stretched
// and one point parameter stretched as a node, then sets a single property and compares all three.
TEST_F(PolarStretchAction, TurnsByTheAngleChangeAndStretchesByTheLengthChange) {
  struct Case {
    const char* what;
    const char* property;
    double value;
    double multiplier;
    double angleOffset;
    OdGePoint3d turnedStart;  // of the rotate-only line
    OdGePoint3d stretchedEnd; // of the stretched line, which starts at the base
    OdGePoint3d nodePoint;    // the point parameter listed as a node
  };
  // A quarter turn carries (2, 0, 0) to (0, 2, 0) with its length kept. Raising the length from 2
  // to 3 moves the stretched points by 1 and leaves the first line alone. With multiplier 2 and an
  // offset of a quarter turn, the same change moves them by 2 along +Y, so (2, 0, 0) becomes (2,
  // 2, 0).
  const Case cases[] = {
      {"angle only", "a", kPi / 2, 1, 0, {0, 1, 0}, {0, 2, 0}, {0, 3, 0}},
      {"length only", "d", 3, 1, 0, {1, 0, 0}, {3, 0, 0}, {4, 0, 0}},
      {"multiplier and offset", "d", 3, 2, kPi / 2, {1, 0, 0}, {2, 2, 0}, {3, 2, 0}},
  };
  const LineStretchPointsAttached stretchPoints;
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OdString name;
    const OdDbObjectId block =
        addBlock(name.format(u"POLAR%d", index++),
                 {lineOf({1, 0, 0}, {2, 0, 0}), lineOf({0, 0, 0}, {2, 0, 0})});
    // The ids come in the order the lines were added: first the one that only turns, then the one
    // that is stretched.
    const OdDbObjectIdArray entities = entityIds(block);
    const OdDbEvalGraphPtr graph = addGraph(block);
    const OdDbBlockPolarParameterPtr polar = addNode<OdDbBlockPolarParameter>(graph);
    polar->setDefinitionPoints(OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0));
    polar->setDistanceName(OdString(u"d"));
    polar->setAngleName(OdString(u"a"));
    const OdDbBlockPointParameterPtr point = addNode<OdDbBlockPointParameter>(graph);
    point->setLocation(OdGePoint3d(3, 0, 0));
    const OdDbBlockPolarStretchActionPtr action = addNode<OdDbBlockPolarStretchAction>(graph);
    action->setRotateOnlyEntities(arrayOf({entities[0]}));
    // Index 1 picks the end of the line. Its start is not listed and lies on the base point, so
    // neither the stretch nor the turn may move it.
    action->setStretchEntities(arrayOf({OdDbBlockStretchEntity{entities[1], indicesOf({1})}}));
    OdDbBlockStretchElement node;
    // A graph node is named by its node id, not by an object id. Index 0 is the point parameter's
    // only point.
    node.nodeId = point->nodeId();
    node.indices = indicesOf({0});
    action->setStretchNodes(arrayOf({node}));
    action->setDistanceMultiplier(c.multiplier);
    action->setAngleOffset(c.angleOffset);
    // This link makes the polar parameter the driving one; the action takes its angle and length
    // changes from there.
    graph->linkNodes(polar->nodeId(), action->nodeId());
    const OdDbObjectId reference = insert(block);

    ASSERT_TRUE(propertyOf(reference, c.property)->setValue(OdResBuf::newRbDouble(40, c.value)));
    // Read only after the value is set: the change gives the reference a block of its own, and the
    // lines of the definition stay where they were.
    const OdDbObjectIdArray shown = entityIds(blockOf(reference));
    const OdDbLinePtr turned = OdDbLine::cast(shown[0].openObjectOrThrow().get());
    EXPECT_TRUE(turned->startPoint().isEqualTo(c.turnedStart));
    const OdDbLinePtr stretched = OdDbLine::cast(shown[1].openObjectOrThrow().get());
    EXPECT_TRUE(stretched->startPoint().isEqualTo(OdGePoint3d::kOrigin));
    EXPECT_TRUE(stretched->endPoint().isEqualTo(c.stretchedEnd));
    // The moved parameter is the one in the context's copy of the graph, found by the same node
    // id. The node created above belongs to the definition and does not show the change.
    const OdDbBlockPointParameterPtr moved =
        OdDbBlockPointParameter::cast(contextOf(reference)->getNode(point->nodeId()).get());
    OdGePoint3dArray grips;
    moved->appendGripPoints(grips);
    ASSERT_EQ(grips.length(), 1u);
    EXPECT_TRUE(grips[0].isEqualTo(c.nodePoint));
  }
}

// Three states of the driving link are told apart: none gives false, a parameter of the wrong kind
// throws, and a polar parameter that has not moved gives true.
TEST_F(PolarStretchAction, NeedsATwoPointDrivingParameter) {
  const OdDbEvalGraphPtr graph = newGraph();
  const TestParameterPtr plain = addNode<TestParameter>(graph);
  const OdDbBlockPolarStretchActionPtr action = addNode<OdDbBlockPolarStretchAction>(graph);
  EXPECT_FALSE(action->evaluate(nullptr));
  graph->linkNodes(plain->nodeId(), action->nodeId());
  // The plain test parameter has no base and end point to take an angle and a length from, so this
  // is raised as an error and not answered with false.
  EXPECT_EQ(errorOf([&] { action->evaluate(nullptr); }), eNotThatKindOfClass);
  // An unmoved end point: nothing to do.
  const OdDbBlockPolarParameterPtr polar = addNode<OdDbBlockPolarParameter>(graph);
  const OdDbBlockPolarStretchActionPtr idle = addNode<OdDbBlockPolarStretchAction>(graph);
  graph->linkNodes(polar->nodeId(), idle->nodeId());
  EXPECT_TRUE(idle->evaluate(nullptr));
}

// The list lengths differ on purpose, two frame points and two indices on the entity against one
// index on the node, so that a count written for the wrong list shows in the sequence of codes.
TEST_F(PolarStretchAction, FilesMultiplierAs141AndAngleOffsetAs140) {
  const OdDbObjectId block = addBlock(OdString(u"POLARFILE"),
                                      {lineOf({0, 0, 0}, {1, 0, 0}), lineOf({0, 1, 0}, {1, 1, 0})});
  const OdDbObjectIdArray entities = entityIds(block);
  const OdDbBlockPolarStretchActionPtr action = OdDbBlockPolarStretchAction::createObject();
  action->setStretchFrame(arrayOf({OdGePoint2d(0, 0), OdGePoint2d(2, 2)}));
  action->setRotateOnlyEntities(arrayOf({entities[0]}));
  action->setStretchEntities(arrayOf({OdDbBlockStretchEntity{entities[1], indicesOf({0, 1})}}));
  // Node 6 exists in no graph here; filing keeps the number as it is without looking the node up.
  action->setStretchNodes(arrayOf({OdDbBlockStretchElement{6, indicesOf({2})}}));
  action->setDistanceMultiplier(3);
  action->setAngleOffset(0.25);
  action->setXYKind(2, 7, 8);
  action->connect(OdString(u"UpdatedEnd"), 5, OdString(u"UpdatedEnd"));

  const OdTestDxfFilerPtr dxf = dxfOf(action);
  const std::vector<int> codes = ownGroupCodes(*dxf);
  const auto marker = std::find(codes.begin(), codes.end(), 92) - 1;
  // The comparison runs to the end of the codes, so an extra group after the last 91 fails too.
  // Each list is preceded by its count: 73 before the two frame points in 1011, 75 before the two
  // indices in 76. The multiplier in 141 comes before the offset in 140.
  EXPECT_EQ(std::vector<int>(marker, codes.end()),
            (std::vector<int>{100, 92,  301, 93,   302,  94,  303, 95, 304, 96, 305,
                              97,  306, 73,  1011, 1011, 72,  331, 74, 332, 75, 76,
                              76,  78,  98,  79,   76,   141, 140, 77, 91,  91}));
  // The two 91 groups share one code, so only their order tells 7 from 8; the value given last has
  // to be written last.
  EXPECT_EQ(groupIntegers(*dxf, 91).back(), 8);

  // One set of checks serves both file forms. An ASSERT in here leaves only this function, which
  // is enough to keep the indexing after it off an empty list.
  const auto check = [&](const OdDbBlockPolarStretchAction* read) {
    EXPECT_DOUBLE_EQ(read->distanceMultiplier(), 3);
    EXPECT_DOUBLE_EQ(read->currentAngleOffset(), 0.25);
    EXPECT_EQ(read->xyKind(), 2);
    EXPECT_EQ(read->stretchFrame().length(), 2u);
    EXPECT_EQ(read->rotateOnlyEntities().length(), 1u);
    ASSERT_EQ(read->stretchEntities().length(), 1u);
    EXPECT_EQ(read->stretchEntities()[0].indices.length(), 2u);
    ASSERT_EQ(read->stretchNodes().length(), 1u);
    EXPECT_EQ(read->stretchNodes()[0].nodeId, 6u);
    OdArray<OdString> names;
    // The connection made above for node 5 must still be found under its name after reading.
    read->connectedNames(OdString(u"UpdatedEnd"), 5, names);
    EXPECT_EQ(names.length(), 1u);
  };
  const OdDbBlockPolarStretchActionPtr fromDxf = OdDbBlockPolarStretchAction::createObject();
  ASSERT_EQ(fromDxf->readDxfFields(dxf), eOk);
  check(fromDxf);
  const OdDbBlockPolarStretchActionPtr fromDwg = OdDbBlockPolarStretchAction::createObject();
  ASSERT_EQ(fromDwg->readDwgFields(dwgOf(action)), eOk);
  check(fromDwg);

  // A frame count larger than the points that follow keeps those present.
  const OdTestDxfFilerPtr short_ = dxfInput(
      {u"AcDbEvalExpr", u"AcDbBlockElement", u"AcDbBlockAction", u"AcDbBlockPolarStretchAction"},
      [](OdTestDxfFiler* input) {
        // The count says three points, but one is followed directly by the multiplier.
        input->writeInt16(73, 3);
        input->writePoint2d(1011, OdGePoint2d(1, 1));
        input->writeDouble(141, 4);
      });
  const OdDbBlockPolarStretchActionPtr fromShort = OdDbBlockPolarStretchAction::createObject();
  ASSERT_EQ(fromShort->readDxfFields(short_), eOk);
  EXPECT_EQ(fromShort->stretchFrame().length(), 1u);
  // The group that ended the frame early is still read as the multiplier and not swallowed as a
  // missing point.
  EXPECT_DOUBLE_EQ(fromShort->distanceMultiplier(), 4);
}

} // namespace
} // namespace dynblocks_test
