// The array action: the counting rule, copies along a linear parameter and in rows and columns
// of an XY parameter, the tag every copy (and no original) carries after its own extended data,
// and the filing.

#include "DynBlocksTestSupport.h"

#include "modules/dynblocks/elements/OdDbBlockArrayAction.h"
#include "modules/dynblocks/elements/OdDbBlockLinearParameter.h"
#include "modules/dynblocks/elements/OdDbBlockXYParameter.h"

#include "database/entities/curves/OdDbCurves.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace dynblocks_test {
namespace {

using ArrayAction = DynBlocksTest;

TEST(ArrayActionCount, WholeNumbersWithinTheToleranceCountAsThemselves) {
  struct Case {
    double length;
    double offset;
    OdInt64 items;
  };
  const Case cases[] = {
      {10, 3, 3},
      {9, 3, 3},
      {8.9999999999, 3, 3},
      {8.99, 3, 2},
      {2, 3, 0},
      {0, 3, 0},
      // An offset of no size would divide by zero: one item, no copy.
      {10, 0, 1},
      {10, 1e-11, 1},
      {10, -2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.length << "/" << c.offset);
    EXPECT_EQ(OdDbBlockArrayAction::itemCount(c.length, c.offset), c.items);
  }
}

// The start points of the lines the reference shows, sorted, and how many carry the tag.
struct Shown {
  std::vector<std::pair<double, double>> starts;
  int tagged = 0;
  int keptOwnData = 0;
};

class ArrayBlock : public ArrayAction {
protected:
  Shown shown(const OdDbObjectId& reference) {
    Shown result;
    for (const OdDbObjectId& id : entityIds(blockOf(reference))) {
      const OdDbLinePtr line = OdDbLine::cast(id.openObjectOrThrow().get());
      result.starts.emplace_back(line->startPoint().x, line->startPoint().y);
      const OdResBufPtr data = line->getXData();
      if (line->getXData(OdString(u"AcDbBlockArrayActionTag")).get()) {
        ++result.tagged;
        // The tag comes last, after the entity's own data.
        EXPECT_EQ(OdResBuf::lastInChain(data)->getInt16(), 1);
        if (narrow(data->getString()) == "KEEP")
          ++result.keptOwnData;
      }
    }
    std::sort(result.starts.begin(), result.starts.end());
    return result;
  }

  OdDbLinePtr lineWithData() {
    database->newRegApp(OdString(u"KEEP"));
    OdDbLinePtr line = OdDbLine::createObject();
    line->setEndPoint(OdGePoint3d(0, 0.5, 0));
    OdResBufPtr data = OdResBuf::newRbFromOdString(1001, OdString(u"KEEP"));
    data->setNext(OdResBuf::newRbInt16(1070, 7));
    line->setXData(data);
    return line;
  }
};

TEST_F(ArrayBlock, CopiesAlongALinearParameterCarryTheTagAfterTheirData) {
  const OdDbObjectId block = addBlock(OdString(u"ARRAY"), {OdDbEntityPtr(lineWithData())});
  const OdDbEvalGraphPtr graph = addGraph(block);
  const OdDbBlockLinearParameterPtr linear = addNode<OdDbBlockLinearParameter>(graph);
  linear->setDefinitionPoints(OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0));
  linear->setDistanceName(OdString(u"length"));
  const OdDbBlockArrayActionPtr array = addNode<OdDbBlockArrayAction>(graph);
  array->setSelection(entityIds(block));
  array->setColumnOffset(3);
  graph->linkNodes(linear->nodeId(), array->nodeId());
  const OdDbObjectId reference = insert(block);
  const OdDbDynBlockReferencePropertyPtr length = propertyOf(reference, "length");

  ASSERT_TRUE(length->setValue(OdResBuf::newRbDouble(40, 10)));
  Shown after = shown(reference);
  EXPECT_EQ(after.starts, (std::vector<std::pair<double, double>>{{0, 0}, {3, 0}, {6, 0}}));
  EXPECT_EQ(after.tagged, 2);
  EXPECT_EQ(after.keptOwnData, 2);

  // The copies of before go; a shorter length makes none.
  ASSERT_TRUE(length->setValue(OdResBuf::newRbDouble(40, 2.5)));
  after = shown(reference);
  EXPECT_EQ(after.starts, (std::vector<std::pair<double, double>>{{0, 0}}));
  EXPECT_EQ(after.tagged, 0);
}

TEST_F(ArrayBlock, RowsAndColumnsFollowTheSidesOfAnXYParameter) {
  struct Case {
    const char* what;
    OdGePoint3d end;
    std::vector<std::pair<double, double>> starts;
  };
  const Case cases[] = {
      {"right and up", {6, 4, 0}, {{0, 0}, {0, 2}, {2, 0}, {2, 2}, {4, 0}, {4, 2}}},
      {"left and down", {-4, -4, 0}, {{-2, -2}, {-2, 0}, {0, -2}, {0, 0}}},
      // Below the row offset no row fits: no copy at all, however wide.
      {"too low", {8, 1, 0}, {{0, 0}}},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OdString name;
    OdDbLinePtr line = OdDbLine::createObject();
    line->setEndPoint(OdGePoint3d(0.5, 0, 0));
    const OdDbObjectId block = addBlock(name.format(u"GRID%d", index++), {OdDbEntityPtr(line)});
    const OdDbEvalGraphPtr graph = addGraph(block);
    const OdDbBlockXYParameterPtr xy = addNode<OdDbBlockXYParameter>(graph);
    xy->setDefinitionPoints(OdGePoint3d(0, 0, 0), c.end);
    xy->setHorizontalName(OdString(u"w"));
    const OdDbBlockArrayActionPtr array = addNode<OdDbBlockArrayAction>(graph);
    array->setSelection(entityIds(block));
    array->setColumnOffset(2);
    array->setRowOffset(2);
    graph->linkNodes(xy->nodeId(), array->nodeId());
    const OdDbObjectId reference = insert(block);
    // The same width again: an evaluation without change.
    ASSERT_TRUE(
        propertyOf(reference, "w")->setValue(OdResBuf::newRbDouble(40, std::fabs(c.end.x))));
    EXPECT_EQ(shown(reference).starts, c.starts);
  }
}

TEST_F(ArrayAction, NeedsATwoPointParameter) {
  const OdDbObjectId block =
      addBlock(OdString(u"ARRAYBAD"), {OdDbEntityPtr(OdDbLine::createObject())});
  const OdDbEvalGraphPtr graph = addGraph(block);
  const TestParameterPtr plain = addNode<TestParameter>(graph);
  plain->keep(OdString(u"p"), OdResBuf::newRbDouble(40, 1));
  const OdDbBlockArrayActionPtr array = addNode<OdDbBlockArrayAction>(graph);
  array->setSelection(entityIds(block));
  graph->linkNodes(plain->nodeId(), array->nodeId());
  const OdDbObjectId reference = insert(block);
  EXPECT_EQ(errorOf([&] { propertyOf(reference, "p")->setValue(OdResBuf::newRbDouble(40, 2)); }),
            eNotThatKindOfClass);
}

TEST_F(ArrayAction, FilesItsConnectionsAndOffsets) {
  const OdDbBlockArrayActionPtr array = OdDbBlockArrayAction::createObject();
  array->setRowOffset(1.5);
  array->setColumnOffset(2.5);
  array->connect(OdString(u"UpdatedEnd"), 3, OdString(u"UpdatedEnd"));
  const std::vector<int> codes = ownGroupCodes(*dxfOf(array));
  EXPECT_EQ(std::vector<int>(codes.end() - 11, codes.end()),
            (std::vector<int>{100, 92, 301, 93, 302, 94, 303, 95, 304, 140, 141}));
  for (const bool asDwg : {false, true}) {
    const OdDbBlockArrayActionPtr read = OdDbBlockArrayAction::createObject();
    ASSERT_EQ(asDwg ? read->readDwgFields(dwgOf(array)) : read->readDxfFields(dxfOf(array)), eOk);
    EXPECT_DOUBLE_EQ(read->rowOffset(), 1.5);
    EXPECT_DOUBLE_EQ(read->columnOffset(), 2.5);
    OdArray<OdString> names;
    read->connectedNames(OdString(u"UpdatedEnd"), 3, names);
    EXPECT_EQ(names.length(), 1u);
  }
}

} // namespace
} // namespace dynblocks_test
