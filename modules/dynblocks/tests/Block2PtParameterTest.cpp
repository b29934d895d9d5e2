// The two-point parameter base (through the alignment parameter): its 29 values, the grips of
// its four slots, the instance state with its normal, the DXF grip ids and lists, and the grips
// that drive an action.

#include "DynBlocksTestSupport.h"

#include "modules/dynblocks/elements/OdDbBlockAlignmentParameter.h"

#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dynblocks_test {
namespace {

using Block2PtParameter = DynBlocksTest;

constexpr double kPi = std::numbers::pi;

// Sets only the definition points. The parameter stands outside any graph and has no grips, so a
// test built on it sees point arithmetic alone.
OdDbBlockAlignmentParameterPtr parameterWith(const OdGePoint3d& base, const OdGePoint3d& end) {
  OdDbBlockAlignmentParameterPtr parameter = OdDbBlockAlignmentParameter::createObject();
  parameter->setDefinitionPoints(base, end);
  return parameter;
}

// An empty list gives an empty array, which the grip test uses for a move that selects no point.
OdGeIntArray indices(std::initializer_list<OdInt32> values) {
  OdGeIntArray array;
  for (const OdInt32 value : values)
    array.append(value);
  return array;
}

// The markers of the bases, then those given.
OdTestDxfFilerPtr dxfInput(const std::function<void(OdTestDxfFiler*)>& twoPointGroups) {
  // The reader expects the markers in order from the root class down, so the caller supplies only
  // the groups that belong under the two-point marker and the alignment marker closes them off.
  OdTestDxfFilerPtr input = OdTestDxfFiler::create();
  for (const OdChar* marker :
       {u"AcDbEvalExpr", u"AcDbBlockElement", u"AcDbBlockParameter", u"AcDbBlock2PtParameter"})
    input->writeSubclassMarker(OdString(marker));
  twoPointGroups(input);
  input->writeSubclassMarker(OdString(u"AcDbBlockAlignmentParameter"));
  // The filer has just been written to its end; rewinding lets readDxfFields start at the first
  // marker.
  input->rewind();
  return input;
}

// The names fall into three families that this setup keeps apart: authored values (BaseX is 1),
// the points accepted by the last evaluation (Base is (2, 2)) and the points of the running one
// (UpdatedEnd is (8, 6)). If the first move were left out, the authored and accepted points would
// coincide and a mix-up between them would pass.
TEST_F(Block2PtParameter, TwentyNineValues) {
  // Authored at (1, 2)-(4, 6); the evaluation before moved both by (1, 0) and was accepted;
  // this one moves the end by (3, 0).
  const OdDbBlockAlignmentParameterPtr parameter =
      parameterWith(OdGePoint3d(1, 2, 0), OdGePoint3d(4, 6, 0));
  // Naming both indices shifts the whole parameter: (1, 2) goes to (2, 2) and (4, 6) to (5, 6).
  // The distance stays 5.
  parameter->moveGripPoints(indices({0, 1}), OdGeVector3d(1, 0, 0));
  // Accepting the evaluation makes (2, 2) and (5, 6) the starting points against which the deltas
  // and scales of the next move are measured.
  parameter->onEvaluationEnd(true);
  // Only the end moves, from (5, 6) to (8, 6), so the base deltas stay 0 and EndXDelta becomes 3.
  parameter->moveGripPoints(indices({1}), OdGeVector3d(3, 0, 0));

  // The order counts as well as the spelling, because the list is compared index by index.
  const char* const names[] = {"Base",
                               "End",
                               "UpdatedBase",
                               "UpdatedEnd",
                               "BaseX",
                               "BaseY",
                               "EndX",
                               "EndY",
                               "Distance",
                               "Angle",
                               "UpdatedBaseX",
                               "UpdatedBaseY",
                               "UpdatedEndX",
                               "UpdatedEndY",
                               "UpdatedDistance",
                               "UpdatedAngle",
                               "BaseXDelta",
                               "BaseYDelta",
                               "EndXDelta",
                               "EndYDelta",
                               "AngleDelta",
                               "DistanceDelta",
                               "Scale",
                               "XScale",
                               "YScale",
                               "UpdatedDistanceX",
                               "UpdatedDistanceY",
                               "Normal",
                               "Origin"};
  OdArray<OdString> listed;
  parameter->connectionNames(listed);
  // Has to stop the test on a mismatch, since the loop below indexes all 29 entries.
  ASSERT_EQ(listed.length(), 29u);
  for (OdUInt32 i = 0; i < 29; ++i)
    EXPECT_EQ(narrow(listed[i]), names[i]);

  // The updated points (2, 2) and (8, 6) are (6, 4) apart, and 36 + 16 = 52.
  const double root52 = std::sqrt(52.0);
  struct Point {
    const OdChar* name;
    OdGePoint3d value;
  };
  // Base and End give the accepted points, while Origin still gives the authored base (1, 2).
  // Normal is a direction but comes back as a point under group code 10 like the others.
  for (const Point& p : {Point{u"Base", {2, 2, 0}}, Point{u"End", {5, 6, 0}},
                         Point{u"UpdatedBase", {2, 2, 0}}, Point{u"UpdatedEnd", {8, 6, 0}},
                         Point{u"Normal", {0, 0, 1}}, Point{u"Origin", {1, 2, 0}}}) {
    SCOPED_TRACE(narrow(OdString(p.name)));
    const OdResBufPtr value = parameter->connectionValue(OdString(p.name));
    // An unknown name yields a null value, so this must hold before the value is dereferenced.
    ASSERT_FALSE(value.isNull());
    EXPECT_EQ(value->groupCode(), 10);
    EXPECT_EQ(value->getPoint3d(), p.value);
  }
  struct Real {
    const OdChar* name;
    double value;
  };
  // BaseX to EndY are the authored coordinates, unlike the points Base and End. The scales divide
  // updated by accepted extents: XScale is 6 / 3 = 2 and YScale is 4 / 4 = 1. For AngleDelta, the
  // directions (3, 4) and (6, 4) have the dot product 34, so the angle between them is acos(34 /
  // (5 * root52)). The turn is clockwise, and it is reported as 2 pi minus that angle instead of
  // as a negative number.
  const Real reals[] = {{u"BaseX", 1},
                        {u"BaseY", 2},
                        {u"EndX", 4},
                        {u"EndY", 6},
                        {u"Distance", 5},
                        {u"Angle", std::atan2(4.0, 3.0)},
                        {u"UpdatedBaseX", 2},
                        {u"UpdatedBaseY", 2},
                        {u"UpdatedEndX", 8},
                        {u"UpdatedEndY", 6},
                        {u"UpdatedDistance", root52},
                        {u"UpdatedAngle", std::atan2(4.0, 6.0)},
                        {u"BaseXDelta", 0},
                        {u"BaseYDelta", 0},
                        {u"EndXDelta", 3},
                        {u"EndYDelta", 0},
                        {u"AngleDelta", 2 * kPi - std::acos(34.0 / (5.0 * root52))},
                        {u"DistanceDelta", root52 - 5},
                        {u"Scale", root52 / 5},
                        {u"XScale", 2},
                        {u"YScale", 1},
                        {u"UpdatedDistanceX", 6},
                        {u"UpdatedDistanceY", 4}};
  for (const Real& r : reals) {
    SCOPED_TRACE(narrow(OdString(r.name)));
    const OdResBufPtr value = parameter->connectionValue(OdString(r.name));
    ASSERT_FALSE(value.isNull());
    EXPECT_EQ(value->groupCode(), 40);
    EXPECT_NEAR(value->getDouble(), r.value, 1e-12);
  }
  // A parameter's value names are compared with case, unlike the names of an element's own
  // connection points.
  EXPECT_TRUE(parameter->connectionValue(OdString(u"base")).isNull());
  EXPECT_NEAR(parameter->distance(), 5, 1e-12);
  EXPECT_NEAR(parameter->updatedDistance(), root52, 1e-12);
}

// Covers extents of zero, where a scale would otherwise divide by zero.
TEST_F(Block2PtParameter, ScalesOfDegenerateParameters) {
  const OdDbBlockAlignmentParameterPtr fresh = OdDbBlockAlignmentParameter::createObject();
  EXPECT_EQ(fresh->normal(), OdGeVector3d::kZAxis);
  EXPECT_EQ(fresh->basePoint(), OdGePoint3d::kOrigin);
  EXPECT_EQ(fresh->updatedEndPoint(), OdGePoint3d::kOrigin);
  for (OdInt32 slot = 0; slot < 4; ++slot)
    EXPECT_EQ(fresh->gripId(slot), 0u);
  // 4 is one past the last slot and means that no slot holds this node id. Looking up a node never
  // throws, whereas gripId with an index of 4 does, as the next line shows.
  EXPECT_EQ(fresh->gripIndex(5), 4);
  EXPECT_EQ(errorOf([&] { fresh->gripId(4); }), eInvalidIndex);
  // The scales along one axis fall back to 0 when that axis has no extent, but the overall Scale
  // falls back to 1.
  EXPECT_EQ(fresh->connectionValue(OdString(u"XScale"))->getDouble(), 0.0);
  EXPECT_EQ(fresh->connectionValue(OdString(u"YScale"))->getDouble(), 0.0);
  // Without a distance nothing is scaled, rather than by an infinite or undefined factor.
  EXPECT_EQ(fresh->connectionValue(OdString(u"Scale"))->getDouble(), 1.0);
  EXPECT_EQ(fresh->angle(), 0.0);

  const OdDbBlockAlignmentParameterPtr vertical =
      parameterWith(OdGePoint3d(0, 0, 0), OdGePoint3d(0, 5, 0));
  // The end goes from (0, 5) to (1, 10). XScale stays 0 because the starting width is 0, although
  // the new width is 1; YScale is 10 / 5 = 2.
  vertical->moveGripPoints(indices({1}), OdGeVector3d(1, 5, 0));
  EXPECT_EQ(vertical->connectionValue(OdString(u"XScale"))->getDouble(), 0.0);
  EXPECT_EQ(vertical->connectionValue(OdString(u"YScale"))->getDouble(), 2.0);
}

TEST_F(Block2PtParameter, InstanceStateKeepsTheNormalAndMirroringReversesIt) {
  const OdDbBlockAlignmentParameterPtr parameter =
      parameterWith(OdGePoint3d(0, 0, 0), OdGePoint3d(3, 4, 0));
  // Taken before the mirroring, which changes what angle() returns.
  const double angle = parameter->angle();
  OdGeMatrix3d mirror;
  // The plane is spanned by the Z and X axes, so the reflection flips y and sends (3, 4) to (3,
  // -4).
  mirror.setToMirroring(
      OdGePlane(OdGePoint3d::kOrigin, OdGeVector3d::kZAxis, OdGeVector3d::kXAxis));
  ASSERT_EQ(parameter->transformBy(mirror), eOk);
  // The Z axis lies in the mirror plane, so reflecting it as a vector would leave it unchanged.
  // The normal is reversed because mirroring swaps the handedness.
  EXPECT_EQ(parameter->normal(), -OdGeVector3d::kZAxis);
  EXPECT_NEAR(parameter->angle(), 2 * kPi - angle, 1e-12);

  OdResBufPtr chain = parameter->saveInstanceState();
  OdResBufPtr normal = OdResBuf::lastInChain(chain);
  EXPECT_EQ(normal->groupCode(), 10);
  // The sign in the chain is the opposite of normal(): -Z is stored as (0, 0, 1), and loading
  // turns it back into -Z. Saving and loading have to agree on this.
  EXPECT_EQ(normal->getPoint3d(), OdGePoint3d(0, 0, 1));
  const OdDbBlockAlignmentParameterPtr other = OdDbBlockAlignmentParameter::createObject();
  ASSERT_TRUE(other->loadInstanceState(chain));
  EXPECT_EQ(other->normal(), -OdGeVector3d::kZAxis);
  // The loaded element takes the saved updated points as its current base and end.
  EXPECT_EQ(other->basePoint(), parameter->updatedBasePoint());
  EXPECT_EQ(other->endPoint(), parameter->updatedEndPoint());

  OdResBufPtr cut = parameter->saveInstanceState();
  // Only the last entry is altered, from 10 to 11, so the header and the points before it stay
  // valid and the refusal can come from the normal alone.
  OdResBuf::lastInChain(cut)->setGroupCode(11);
  const OdDbBlockAlignmentParameterPtr refused = OdDbBlockAlignmentParameter::createObject();
  EXPECT_FALSE(refused->loadInstanceState(cut));
  // A refused load leaves the default normal in place.
  EXPECT_EQ(refused->normal(), OdGeVector3d::kZAxis);
}

// Slot 0 sits at the base and slot 1 at the end. Slot 2 combines the base's x with the end's y,
// and slot 3 the end's x with the base's y. Each grip keeps its own offset from its slot's point,
// here 0.5 to the right.
TEST_F(Block2PtParameter, GripsFollowTheirSlots) {
  const OdDbEvalGraphPtr graph = newGraph();
  const OdDbBlockAlignmentParameterPtr parameter = addNode<OdDbBlockAlignmentParameter>(graph);
  parameter->setDefinitionPoints(OdGePoint3d(0, 0, 0), OdGePoint3d(4, 3, 0));
  OdDbBlockXYGripPtr grips[4];
  for (OdInt32 slot = 0; slot < 4; ++slot) {
    grips[slot] = addNode<OdDbBlockXYGrip>(graph);
    grips[slot]->setLocation(grips[slot]->location() + OdGeVector3d(0.5, 0, 0));
    parameter->setGripId(slot, grips[slot]->nodeId());
  }
  // With the base at (0, 0) and the end at (4, 3), the slots lie at (4, 3), (0, 3) and (4, 0).
  // Each location below adds the offset of 0.5 in x.
  grips[1]->setLocation(OdGePoint3d(4.5, 3, 0));
  grips[2]->setLocation(OdGePoint3d(0.5, 3, 0));
  grips[3]->setLocation(OdGePoint3d(4.5, 0, 0));
  // Transforming the parameter carries the grips along without a separate call to updateGrips, so
  // every expected x is 10 greater.
  parameter->transformBy(OdGeMatrix3d::translation(OdGeVector3d(10, 0, 0)));
  const OdGePoint3d expected[] = {{10.5, 0, 0}, {14.5, 3, 0}, {10.5, 3, 0}, {14.5, 0, 0}};
  for (OdInt32 slot = 0; slot < 4; ++slot) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(parameter->gripIndex(grips[slot]->nodeId()), slot);
    EXPECT_EQ(grips[slot]->currentPosition(), expected[slot]);
    EXPECT_EQ(grips[slot]->updatedPosition(), expected[slot]);
  }
  // The first index chooses the point a stretch moves.
  parameter->moveGripPoints(indices({0}), OdGeVector3d(0, 1, 0));
  EXPECT_EQ(parameter->updatedBasePoint(), OdGePoint3d(10, 1, 0));
  EXPECT_EQ(parameter->updatedEndPoint(), OdGePoint3d(14, 3, 0));
  // Slot 3 takes its y from the base, so moving the base up by 1 moves this grip too: (14, 1) plus
  // the offset gives (14.5, 1).
  EXPECT_EQ(grips[3]->currentPosition(), OdGePoint3d(14.5, 1, 0));
  // Index 3 comes first, so the end moves from (14, 3) to (15, 3) even though index 0 follows
  // twice.
  parameter->moveGripPoints(indices({3, 0, 0}), OdGeVector3d(1, 0, 0));
  EXPECT_EQ(parameter->updatedEndPoint(), OdGePoint3d(15, 3, 0));
  // No index means that no point moves.
  parameter->moveGripPoints(indices({}), OdGeVector3d(1, 0, 0));
  EXPECT_EQ(parameter->updatedEndPoint(), OdGePoint3d(15, 3, 0));

  // Setting the id does not check what kind of node it names; the error appears only when
  // updateGrips opens the node as a grip.
  parameter->setGripId(2, addTestNode(graph));
  EXPECT_EQ(errorOf([&] { parameter->updateGrips(); }), eNotThatKindOfClass);
}

// A count of n starts filling at slot 4 - n. Two ids therefore land in slots 2 and 3, and a count
// of 3 with a single id puts 7 in slot 1 and leaves the rest at 0. Ids beyond the fourth are
// dropped, and a negative count reads none.
TEST_F(Block2PtParameter, DxfGripCountFillsTheLastSlots) {
  struct Case {
    const char* name;
    std::vector<OdUInt32> ids;
    OdInt16 count;
    std::vector<OdDbEvalNodeId> slots;
  };
  const Case cases[] = {{"two ids", {5, 6}, 2, {0, 0, 5, 6}},
                        {"four ids", {1, 2, 3, 4}, 4, {1, 2, 3, 4}},
                        {"fewer ids than counted", {7}, 3, {0, 7, 0, 0}},
                        {"more than four", {1, 2, 3, 4, 5}, 5, {1, 2, 3, 4}},
                        {"negative count", {}, -2, {0, 0, 0, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OdTestDxfFilerPtr input = dxfInput([&](OdTestDxfFiler* filer) {
      // The count is written separately from the ids so that the two can disagree.
      filer->writeInt16(170, c.count);
      for (const OdUInt32 id : c.ids)
        filer->writeUInt32(91, id);
    });
    const OdDbBlockAlignmentParameterPtr parameter = OdDbBlockAlignmentParameter::createObject();
    ASSERT_EQ(parameter->readDxfFields(input), eOk);
    for (OdInt32 slot = 0; slot < 4; ++slot)
      EXPECT_EQ(parameter->gripId(slot), c.slots[slot]) << slot;
  }
  // A count of zero is an error, although a negative one is accepted.
  const OdTestDxfFilerPtr zero = dxfInput([](OdTestDxfFiler* filer) { filer->writeInt16(170, 0); });
  EXPECT_EQ(errorOf([&] { OdDbBlockAlignmentParameter::createObject()->readDxfFields(zero); }),
            eBadDxfSequence);
}

// Each of the four lists has its own count, id and name codes: 171, 92 and 301 for the first, 173,
// 94 and 303 for the third. A list missing from the input reads as empty and must not shift the
// ones after it.
TEST_F(Block2PtParameter, DxfListsFollowOneAnother) {
  const OdTestDxfFilerPtr input = dxfInput([](OdTestDxfFiler* filer) {
    filer->writePoint3d(1010, OdGePoint3d(1, 1, 0));
    filer->writePoint3d(1011, OdGePoint3d(2, 3, 0));
    filer->writeInt16(171, 1);
    filer->writeUInt32(92, 9);
    filer->writeString(301, OdString(u"UpdatedBase"));
    filer->writeInt16(173, 1); // list 1 left out
    filer->writeUInt32(94, 8);
    filer->writeString(303, OdString(u"UpdatedEndX"));
    filer->writeInt16(177, 1);
  });
  const OdDbBlockAlignmentParameterPtr parameter = OdDbBlockAlignmentParameter::createObject();
  ASSERT_EQ(parameter->readDxfFields(input), eOk);
  EXPECT_EQ(parameter->basePoint(), OdGePoint3d(1, 1, 0));
  EXPECT_EQ(parameter->updatedEndPoint(), OdGePoint3d(2, 3, 0));

  const OdTestDxfFilerPtr written = dxfOf(parameter);
  const std::vector<int> codes = ownGroupCodes(*written);
  // Searches only the tail, where the two-point groups stand, then steps back one to include their
  // subclass marker.
  const auto marker = std::find(codes.end() - 20, codes.end(), 1010) - 1;
  // The grip count and all four ids are written although the input had none. An empty list is
  // written as its count alone, as 172 and 174 show. The closing 100 and 280 belong to the
  // alignment parameter.
  EXPECT_EQ(std::vector<int>(marker, codes.end()),
            (std::vector<int>{100, 1010, 1011, 170, 91, 91, 91, 91, 171, 92, 301, 172, 173, 94, 303,
                              174, 177, 100, 280}));
  EXPECT_EQ(groupIntegers(*written, 172), (std::vector<OdInt64>{0}));
  EXPECT_EQ(groupIntegers(*written, 177), (std::vector<OdInt64>{1}));
  EXPECT_EQ(groupTexts(*written, 303), (std::vector<std::string>{"UpdatedEndX"}));

  // DWG: the per-reference points and the normal only for copies; a file gives back the
  // authored points.
  parameter->moveGripPoints(indices({1}), OdGeVector3d(1, 0, 0));
  // The end was moved to (3, 3) and now becomes (-3, -3). Scaling by -1 in three dimensions
  // reverses handedness, so the normal flips as well.
  parameter->transformBy(OdGeMatrix3d::scaling(-1.0));
  const OdDbBlockAlignmentParameterPtr fromFile = OdDbBlockAlignmentParameter::createObject();
  ASSERT_EQ(fromFile->readDwgFields(dwgOf(parameter)), eOk);
  EXPECT_EQ(fromFile->updatedEndPoint(), OdGePoint3d(2, 3, 0));
  EXPECT_EQ(fromFile->normal(), OdGeVector3d::kZAxis);
  EXPECT_EQ(fromFile->gripId(2), parameter->gripId(2));
  const OdDbBlockAlignmentParameterPtr fromCopy = OdDbBlockAlignmentParameter::createObject();
  // The copy filer carries the running state, yet the end point itself is still the authored (2,
  // 3).
  ASSERT_EQ(fromCopy->readDwgFields(dwgOf(parameter, OdDb::kAC1027, OdDb::kCopyFiler)), eOk);
  EXPECT_EQ(fromCopy->updatedEndPoint(), OdGePoint3d(-3, -3, 0));
  EXPECT_EQ(fromCopy->endPoint(), OdGePoint3d(2, 3, 0));
  EXPECT_EQ(fromCopy->normal(), -OdGeVector3d::kZAxis);
}

// A slot drives an action when the action is connected to a value that the slot changes. Slot 1
// moves the end and so drives both UpdatedDistance and UpdatedEndX; slot 3 shares the end's x and
// drives UpdatedEndX only.
TEST_F(Block2PtParameter, GripDrivesTheActionsThatReadItsValues) {
  const OdDbEvalGraphPtr graph = newGraph();
  const OdDbBlockAlignmentParameterPtr parameter = addNode<OdDbBlockAlignmentParameter>(graph);
  const TestActionPtr distance = addNode<TestAction>(graph);
  distance->connect(OdString(u"Distance"), parameter->nodeId(), OdString(u"UpdatedDistance"));
  const TestActionPtr endX = addNode<TestAction>(graph);
  endX->connect(OdString(u"Offset"), parameter->nodeId(), OdString(u"UpdatedEndX"));
  // The value name would fit slot 0, but the connection points at node 99, so no slot of this
  // parameter drives the action.
  const TestActionPtr elsewhere = addNode<TestAction>(graph);
  elsewhere->connect(OdString(u"BaseX"), 99, OdString(u"UpdatedBaseX"));
  const TestActionPtr wrongCase = addNode<TestAction>(graph);
  wrongCase->connect(OdString(u"BaseX"), parameter->nodeId(), OdString(u"updatedBaseX"));

  struct Case {
    const char* name;
    OdDbBlockElement* action;
    // The fifth entry asks about slot 4, which is out of range: the answer is false, not the error
    // that gripId raises.
    bool slots[5];
  };
  const Case cases[] = {{"distance", distance, {false, true, false, false, false}},
                        {"end x", endX, {false, true, false, true, false}},
                        {"another node", elsewhere, {false, false, false, false, false}},
                        {"names compare exactly", wrongCase, {false, false, false, false, false}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (OdInt32 slot = 0; slot < 5; ++slot)
      EXPECT_EQ(parameter->gripDrivesAction(slot, c.action), c.slots[slot]) << slot;
  }
  EXPECT_FALSE(parameter->gripDrivesAction(-1, distance));
  EXPECT_FALSE(parameter->gripDrivesAction(1, nullptr));
}

} // namespace
} // namespace dynblocks_test
