// The stretch action: the listed stretch points of the listed entities and the listed grip points
// of the listed elements follow the connected displacement; its lists and frame are filed.

#include "DynBlocksTestSupport.h"

#include "modules/dynblocks/elements/OdDbBlock1PtParameter.h"
#include "modules/dynblocks/elements/OdDbBlockStretchAction.h"

#include "database/entities/curves/OdDbCurves.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <gtest/gtest.h>

#include <numbers>

namespace dynblocks_test {
namespace {

using StretchAction = DynBlocksTest;

// Stretch and grip points are addressed by index, and this builds such an index list in place from
// a braced list.
OdGeIntArray indicesOf(std::initializer_list<OdInt32> values) {
  OdGeIntArray indices;
  for (const OdInt32 value : values)
    indices.append(value);
  return indices;
}

// Copies the indices into a standard vector so that they can be compared with a literal list in
// one expectation.
std::vector<OdInt32> vectorOf(const OdGeIntArray& indices) {
  return std::vector<OdInt32>(indices.begin(), indices.end());
}

// A block of two lines and a point parameter; a stretch action driven by a test parameter's
// "dx" and "dy", which lists the entities and the point parameter as the case says.

TEST_F(StretchAction, MovesExactlyTheListedPoints) {
  // One row of the table: which points of the first line are listed, the two settings of the
  // action, and where that line's ends must lie afterwards.
  struct Case {
    const char* what;
    std::vector<OdInt32> firstLine; // empty: not listed
    OdUInt8 xyKind;
    double angleOffset;
    OdGePoint3d start;
    OdGePoint3d end;
  };
  // Each case displaces by (1,1). The listed end (2,0) goes to (3,1), and an unlisted start stays
  // at the origin. With the quarter-turn offset the displacement becomes (-1,1), so the end goes
  // to (1,1).
  const Case cases[] = {
      {"end point only", {1}, 0, 0, {0, 0, 0}, {3, 1, 0}},
      {"every point moves the whole line", {0, 1}, 0, 0, {1, 1, 0}, {3, 1, 0}},
      {"the XY kind is not applied", {1}, 1, 0, {0, 0, 0}, {3, 1, 0}},
      {"turned by the angle offset", {1}, 0, std::numbers::pi / 2, {0, 0, 0}, {1, 1, 0}},
  };
  // Held for the whole loop, since every case stretches a line. The failure test below does
  // without it, as no line point is moved there.
  const LineStretchPointsAttached stretchPoints;
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OdString name;
    // The running index gives each case its own block name, STRETCH0 to STRETCH3, since all four
    // blocks go into the same database.
    const OdDbObjectId block =
        addBlock(name.format(u"STRETCH%d", index++),
                 {lineOf({0, 0, 0}, {2, 0, 0}), lineOf({0, 5, 0}, {2, 5, 0})});
    const OdDbEvalGraphPtr graph = addGraph(block);
    const TestParameterPtr delta = addNode<TestParameter>(graph);
    delta->keep(OdString(u"dx"), OdResBuf::newRbDouble(40, 0));
    // "dy" keeps its 1 from the start and only "dx" is set later, so that one change already
    // yields the displacement (1,1).
    delta->keep(OdString(u"dy"), OdResBuf::newRbDouble(40, 1));
    const OdDbBlockPointParameterPtr point = addNode<OdDbBlockPointParameter>(graph);
    // With chaining off the parameter takes the stretched point itself, which is what the checks
    // on "X" and "Y" at the end of the loop rely on.
    point->setChainsActions(false);
    const OdDbBlockStretchActionPtr stretch = addNode<OdDbBlockStretchAction>(graph);
    const OdDbObjectIdArray entities = entityIds(block);
    // The selection names the point parameter by object id, while the element list below names it
    // by node id. The second line is in neither list.
    stretch->setSelection(arrayOf({entities[0], point->objectId()}));
    OdDbBlockStretchEntity entry;
    entry.entityId = entities[0];
    for (const OdInt32 i : c.firstLine)
      entry.indices.append(i);
    stretch->setStretchedEntities(arrayOf({entry}));
    OdDbBlockStretchElement element;
    element.nodeId = point->nodeId();
    // The point parameter is listed with a single grip point, at index 0.
    element.indices = indicesOf({0});
    stretch->setStretchedElements(arrayOf({element}));
    stretch->setXYKind(c.xyKind);
    stretch->setAngleOffset(c.angleOffset);
    stretch->connect(OdString(u"DeltaX"), delta->nodeId(), OdString(u"dx"));
    // Written in lower case on purpose; the connection still has to count as "DeltaY", or the
    // action would lack half of its displacement.
    stretch->connect(OdString(u"deltay"), delta->nodeId(), OdString(u"dy"));
    graph->linkNodes(delta->nodeId(), stretch->nodeId());
    const OdDbObjectId reference = insert(block);

    // Setting the property evaluates the graph along the link from the test parameter to the
    // action, so the checks below see the finished stretch.
    ASSERT_TRUE(propertyOf(reference, "dx")->setValue(OdResBuf::newRbDouble(40, 1)));
    // The shown block lists its entities in the definition's order: index 0 is the stretched line
    // and index 1 the unlisted one.
    const OdDbObjectIdArray shown = entityIds(blockOf(reference));
    const OdDbLinePtr first = OdDbLine::cast(shown[0].openObjectOrThrow().get());
    EXPECT_TRUE(first->startPoint().isEqualTo(c.start));
    EXPECT_TRUE(first->endPoint().isEqualTo(c.end));
    // The unlisted line stays.
    const OdDbLinePtr second = OdDbLine::cast(shown[1].openObjectOrThrow().get());
    EXPECT_EQ(second->startPoint(), OdGePoint3d(0, 5, 0));
    // The parameter that does not chain actions took the stretched point at once.
    const OdDbBlockPointParameterPtr moved =
        OdDbBlockPointParameter::cast(contextOf(reference)->getNode(point->nodeId()).get());
    // The expected displacement is derived from the line's end, so the parameter must move exactly
    // as the line does, the angle offset included. The parameter was given no position, so its
    // coordinates equal the displacement: 1 and 1, or -1 and 1 in the turned case.
    const OdGeVector3d offset = c.end - OdGePoint3d(2, 0, 0);
    EXPECT_EQ(valueText(moved->connectionValue(OdString(u"X"))),
              valueText(OdResBuf::newRbDouble(40, offset.x)));
    EXPECT_EQ(valueText(moved->connectionValue(OdString(u"Y"))),
              valueText(OdResBuf::newRbDouble(40, offset.y)));
  }
}

// Covers two ways to fail, a missing connection and a missing entity, and checks that the second
// leaves the listed parameter unmoved too.
TEST_F(StretchAction, FailsWithoutConnectionOrEntityAndNothingMoves) {
  const OdDbObjectId block = addBlock(OdString(u"STRETCHFAIL"), {lineOf({0, 0, 0}, {2, 0, 0})});
  const OdDbEvalGraphPtr graph = addGraph(block);
  const TestParameterPtr delta = addNode<TestParameter>(graph);
  delta->keep(OdString(u"dx"), OdResBuf::newRbDouble(40, 0));
  const OdDbBlockPointParameterPtr point = addNode<OdDbBlockPointParameter>(graph);
  point->setChainsActions(false);
  const OdDbBlockStretchActionPtr stretch = addNode<OdDbBlockStretchAction>(graph);
  const OdDbObjectIdArray entities = entityIds(block);
  stretch->setSelection(entities);
  OdDbBlockStretchEntity entry{entities[0], indicesOf({1})};
  stretch->setStretchedEntities(arrayOf({entry}));
  OdDbBlockStretchElement element;
  element.nodeId = point->nodeId();
  element.indices = indicesOf({0});
  stretch->setStretchedElements(arrayOf({element}));
  stretch->connect(OdString(u"DeltaX"), delta->nodeId(), OdString(u"dx"));
  graph->linkNodes(delta->nodeId(), stretch->nodeId());
  const OdDbObjectId reference = insert(block);
  // Fetched once and used for both attempts; the changes in between are made to the graph and the
  // shown block, not to the property.
  const OdDbDynBlockReferencePropertyPtr dx = propertyOf(reference, "dx");
  // "DeltaY" is not connected.
  EXPECT_FALSE(dx->setValue(OdResBuf::newRbDouble(40, 1)));

  // Connected, but the representation lacks the listed entity: no point of any kind moves.
  stretch->connect(OdString(u"DeltaY"), delta->nodeId(), OdString(u"dx"));
  // The copy made before "DeltaY" was connected is dropped, then the representation is brought up
  // to date so that there is a shown line to erase.
  contextOf(reference)->releaseGraphCopy();
  contextOf(reference)->updateRepresentation();
  // Only the reference's line is erased. The definition keeps its own, so the action still lists
  // an entity that now has no counterpart in the representation.
  OdDbEntity::cast(entityIds(blockOf(reference))[0].openObjectOrThrow(OdDb::kForWrite).get())
      ->erase();
  EXPECT_FALSE(dx->setValue(OdResBuf::newRbDouble(40, 1)));
  const OdDbBlockPointParameterPtr copy =
      OdDbBlockPointParameter::cast(contextOf(reference)->getNode(point->nodeId()).get());
  // The parameter itself could have been moved, yet its updated x is still 0: a missing entity
  // stops the action before any element is touched.
  EXPECT_EQ(valueText(copy->connectionValue(OdString(u"UpdatedX"))), "40:0");
}

// The lists have different lengths, three frame points, two entities and one element with three
// indices, so a count filed in the wrong place would show.
TEST_F(StretchAction, ListsAndFrameAreFiledInBothFormats) {
  const OdDbObjectId block = addBlock(OdString(u"STRETCHFILE"),
                                      {lineOf({0, 0, 0}, {2, 0, 0}), lineOf({0, 1, 0}, {1, 1, 0})});
  const OdDbObjectIdArray entities = entityIds(block);
  const OdDbBlockStretchActionPtr action = OdDbBlockStretchAction::createObject();
  action->setStretchFrame(arrayOf({OdGePoint2d(-1, -1), OdGePoint2d(3, -1), OdGePoint2d(3, 2)}));
  action->setStretchedEntities(arrayOf({OdDbBlockStretchEntity{entities[0], indicesOf({1})},
                                        OdDbBlockStretchEntity{entities[1], indicesOf({0, 1})}}));
  action->setStretchedElements(arrayOf({OdDbBlockStretchElement{7, indicesOf({0, 2, 5})}}));
  action->setDistanceMultiplier(2);
  action->setAngleOffset(0.5);
  action->setXYKind(2);
  action->connect(OdString(u"DeltaX"), 3, OdString(u"UpdatedX"));
  action->connect(OdString(u"DeltaY"), 4, OdString(u"UpdatedY"));

  const OdTestDxfFilerPtr dxf = dxfOf(action);
  const std::vector<int> codes = ownGroupCodes(*dxf);
  // 92 is the first group after the action's marker, so the step back includes the 100 of the
  // marker itself.
  const auto marker = std::find(codes.begin(), codes.end(), 92) - 1;
  // Each list is led by its count: 72 by three points, 73 by two entities, 75 by one element. Each
  // entry has a count of its own, so the first entity gives 331, 74 and one 94, the second 331, 74
  // and two, and the element 95, 76 and three. The reader depends on this order.
  EXPECT_EQ(std::vector<int>(marker, codes.end()),
            (std::vector<int>{100, 92, 301, 93, 302, 72, 1011, 1011, 1011, 73, 331, 74,  94,
                              331, 74, 94,  94, 75,  95, 76,   94,   94,   94, 140, 141, 280}));

  // Shared by both formats. A failed assertion in here leaves only the lambda, so the test goes on
  // to the other format.
  const auto check = [&](const OdDbBlockStretchAction* read) {
    EXPECT_EQ(read->stretchFrame().length(), 3u);
    // The last frame point is the one checked, as it comes out right only if the points before it
    // were read in full.
    EXPECT_EQ(read->stretchFrame()[2], OdGePoint2d(3, 2));
    const OdDbBlockStretchEntityArray readEntities = read->stretchedEntities();
    ASSERT_EQ(readEntities.length(), 2u);
    EXPECT_EQ(readEntities[1].entityId, entities[1]);
    EXPECT_EQ(vectorOf(readEntities[1].indices), (std::vector<OdInt32>{0, 1}));
    const OdDbBlockStretchElementArray readElements = read->stretchedElements();
    ASSERT_EQ(readElements.length(), 1u);
    EXPECT_EQ(readElements[0].nodeId, 7u);
    EXPECT_EQ(vectorOf(readElements[0].indices), (std::vector<OdInt32>{0, 2, 5}));
    EXPECT_DOUBLE_EQ(read->distanceMultiplier(), 2);
    // The offset is asked for as the current one, so reading must set the value in use and not
    // just the authored one.
    EXPECT_DOUBLE_EQ(read->currentAngleOffset(), 0.5);
    EXPECT_EQ(read->xyKind(), 2);
  };
  const OdDbBlockStretchActionPtr fromDxf = OdDbBlockStretchAction::createObject();
  ASSERT_EQ(fromDxf->readDxfFields(dxf), eOk);
  check(fromDxf);
  const OdDbBlockStretchActionPtr fromDwg = OdDbBlockStretchAction::createObject();
  ASSERT_EQ(fromDwg->readDwgFields(dwgOf(action)), eOk);
  check(fromDwg);

  // Transforming leaves the frame as authored; without its marker the input is refused.
  action->transformBy(OdGeMatrix3d::translation(OdGeVector3d(5, 5, 0)));
  EXPECT_EQ(action->stretchFrame()[0], OdGePoint2d(-1, -1));
  // The input is well formed up to the base action, but then carries the move action's marker
  // where the stretch action's own is due.
  const OdTestDxfFilerPtr wrong =
      dxfInput({u"AcDbEvalExpr", u"AcDbBlockElement", u"AcDbBlockAction", u"AcDbBlockMoveAction"},
               [](OdTestDxfFiler*) {});
  EXPECT_EQ(OdDbBlockStretchAction::createObject()->readDxfFields(wrong), eBadDxfSequence);
}

} // namespace
} // namespace dynblocks_test
