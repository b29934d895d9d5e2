// The commands of the group "DynamicBlocks" run with a scripted user: what they write, what they
// ask and what they change, on dynamic references only.

#include "DynBlocksTestSupport.h"

#include "modules/dynblocks/commands/DynBlockCommands.h"
#include "modules/dynblocks/elements/OdDbBlock1PtParameter.h"
#include "modules/dynblocks/elements/OdDbBlockLinearParameter.h"
#include "modules/dynblocks/elements/OdDbBlockParamValueSet.h"
#include "modules/dynblocks/elements/OdDbBlockRotationParameter.h"
#include "modules/testsupport/OdScriptedUserIO.h"

#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/curves/OdDbCurves.h"
#include "display/bridge/selection/OdDbSelectionSet.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/EdCommandContext.h"

#include <gtest/gtest.h>

#include <numbers>

namespace dynblocks_test {
namespace {

class DynBlockCommands : public DynBlocksTest {
protected:
  // The selection classes are set up after the base fixture and taken down before it, in reverse
  // order. The tests create OdDbSelectionSet objects, so the classes have to be registered before
  // the first test runs.
  static void SetUpTestSuite() {
    DynBlocksTest::SetUpTestSuite();
    odgsInitSelectionClasses();
  }
  static void TearDownTestSuite() {
    odgsUninitSelectionClasses();
    DynBlocksTest::TearDownTestSuite();
  }

  // A dynamic block with a line, a linear parameter "len" (2 long) and a rotation parameter
  // "turn"; the list parameter has the allowed lengths given.
  OdDbObjectId dynamicBlock(const OdString& name, std::initializer_list<double> lengths = {}) {
    // The line runs from (0,0) to (2,0), the same two points as the linear parameter below.
    const OdDbObjectId block = addBlock(name, {lineOf({0, 0, 0}, {2, 0, 0})});
    const OdDbEvalGraphPtr graph = addGraph(block);
    const OdDbBlockLinearParameterPtr linear = addNode<OdDbBlockLinearParameter>(graph);
    linear->setDefinitionPoints(OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0));
    linear->setDistanceName(OdString(u"len"));
    linear->setDistanceDescription(OdString(u"how long"));
    // Without lengths the parameter keeps its own value set, and ModifyProperties then takes a
    // typed number. With lengths the set is a list, and the command offers the allowed values
    // instead.
    if (lengths.size() > 0) {
      OdStaticRxObject<OdDbBlockParamValueSet> set;
      set.setFlags(OdDbBlockParamValueSet::kList);
      OdDbBlockParamValueArray list;
      for (const double length : lengths)
        list.append(length);
      set.setValues(list);
      linear->setValueSet(set);
    }
    const OdDbBlockRotationParameterPtr rotation = addNode<OdDbBlockRotationParameter>(graph);
    // The base angle point lies on the X axis and the end point on the Y axis, so the angle starts
    // at 90 degrees; this is the 1.5708 that the listings show.
    rotation->setDefinitionPoints(OdGePoint3d(0, 0, 0), OdGePoint3d(0, 1, 0));
    rotation->setBaseAnglePoint(OdGePoint3d(1, 0, 0));
    rotation->setAngleName(OdString(u"turn"));
    return block;
  }

  // The selection of the ids.
  OdRxObjectPtr selectionOf(std::initializer_list<OdDbObjectId> ids) {
    const OdDbSelectionSetPtr set = OdDbSelectionSet::createObject(database);
    for (const OdDbObjectId& id : ids)
      set->append(id);
    return set;
  }

  // Runs the command with the answers and the selection.
  void run(OdEdCommand& command, std::initializer_list<const char16_t*> answers,
           const OdRxObjectPtr& selection = OdRxObjectPtr()) {
    // Answers and the selection are queued before the command starts, in the order in which it
    // will ask for them.
    for (const char16_t* answer : answers)
      user.addAnswer(OdString(answer));
    if (!selection.isNull())
      user.addSelection(selection);
    // The context is new for each run but the user is the fixture's, so prompts and lines pile up
    // over the runs of one test. Checks after a second run therefore look at the last entry or
    // count from a remembered size.
    OdStaticRxObject<OdTestDbCommandContext> context(database, &user);
    command.execute(&context);
  }

  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const OdString& line : user.lines())
      out.push_back(narrow(line));
    return out;
  }

  OdStaticRxObject<OdScriptedUserIO> user;
};

// The selection puts a plain reference and a line ahead of the dynamic reference. Lines about the
// dynamic one alone show that the others were skipped without ending the loop.
TEST_F(DynBlockCommands, ListPropertiesWritesEveryPropertyOfDynamicReferencesOnly) {
  const OdDbObjectId reference = insert(dynamicBlock(OdString(u"LIST")));
  const OdDbObjectId plain = insert(addBlock(OdString(u"PLAIN"), {}, /*dynamic=*/false));
  const OdDbObjectId line =
      OdDbBlockTableRecord::cast(
          database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite).get())
          ->appendEntity(lineOf({0, 0, 0}, {1, 1, 0}));
  OdStaticRxObject<ListPropertiesCmd> command;
  run(command, {}, selectionOf({plain, line, reference}));
  EXPECT_EQ(narrow(user.prompts().at(0)), "Select dynamic block reference:");
  // A property without a description leaves nothing between the comma and the equals sign, hence
  // the two spaces. The angle is written in radians and again in degrees, with the degree sign as
  // one narrow character.
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         "len (v,w), how long = 2", "Origin (h,w),  = {0,0,0}",
                         "turn (v,w),  = 1.5708 (90\xB0)", "Origin (h,w),  = {0,0,0}"}));
  EXPECT_EQ(narrow(command.groupName()), "DynamicBlocks");
  EXPECT_EQ(narrow(command.localName()), "ListProperties");
}

TEST_F(DynBlockCommands, ModifyPropertiesTypesOrChoosesAValue) {
  const OdDbObjectId typed = insert(dynamicBlock(OdString(u"TYPED")));
  OdStaticRxObject<ModifyPropertiesCmd> command;
  // The first answer picks property 1, the second is the new value for it.
  run(command, {u"1", u"5"}, selectionOf({typed}));
  // The menu counts from 1 and leaves out the two Origin properties that ListProperties does show.
  // Changing its filter would shift the numbers the answers refer to.
  EXPECT_EQ(lines(), (std::vector<std::string>{"1. len, how long = 2", "2. turn,  = 1.5708",
                                               "len = 2", "Value set successfully"}));
  EXPECT_DOUBLE_EQ(propertyOf(typed, "len")->value()->getDouble(), 5);

  // A list: the allowed values are offered; accepting -1 changes nothing, 1 chooses 4.
  const OdDbObjectId listed = insert(dynamicBlock(OdString(u"LISTED"), {2, 4}));
  OdStaticRxObject<ModifyPropertiesCmd> again;
  // The empty answer accepts the default of the value prompt. Allowed values count from 0, unlike
  // the properties: 0 stands for 2 and 1 stands for 4.
  run(again, {u"1", u""}, selectionOf({listed}));
  EXPECT_EQ(narrow(user.lines().back()), "1. 4");
  EXPECT_DOUBLE_EQ(propertyOf(listed, "len")->value()->getDouble(), 2);
  run(again, {u"1", u"1"}, selectionOf({listed}));
  EXPECT_EQ(narrow(user.lines().back()), "Value set successfully");
  EXPECT_DOUBLE_EQ(propertyOf(listed, "len")->value()->getDouble(), 4);

  // 0 at "Select property:" ends the command: the second reference is not visited.
  const std::size_t before = user.prompts().size();
  run(again, {u"0"}, selectionOf({typed, listed}));
  EXPECT_EQ(user.prompts().size(), before + 2);
}

TEST_F(DynBlockCommands, BlockMoveResetAndConvert) {
  const OdDbObjectId block = addBlock(OdString(u"MOVE"), {lineOf({0, 0, 0}, {1, 0, 0})});
  const OdDbEvalGraphPtr graph = addGraph(block);
  const OdDbBlockPointParameterPtr point = addNode<OdDbBlockPointParameter>(graph);
  // The parameter's position name is the stem of the two property names, "Position X" and
  // "Position Y".
  point->setPositionName(OdString(u"Position"));
  const OdDbObjectId reference = insert(block, OdGePoint3d(1, 1, 0));
  OdStaticRxObject<BlockMoveCmd> move;
  // The point is typed in drawing coordinates, while the properties count from the insertion at
  // (1,1): 3 - 1 = 2 and 4 - 1 = 3.
  run(move, {u"3,4"}, selectionOf({reference}));
  EXPECT_EQ(narrow(user.prompts().back()), "Enter position");
  EXPECT_DOUBLE_EQ(propertyOf(reference, "Position X")->value()->getDouble(), 2);
  EXPECT_DOUBLE_EQ(propertyOf(reference, "Position Y")->value()->getDouble(), 3);
  // A dynamic block without those two properties is passed over.
  const OdDbObjectId other = insert(dynamicBlock(OdString(u"NOPOS")));
  run(move, {}, selectionOf({other}));
  // The last prompt is still the one for the selection, so no position was asked for.
  EXPECT_EQ(narrow(user.prompts().back()), "Select dynamic block reference:");

  OdStaticRxObject<ResetBlockCmd> reset;
  // Resetting takes the X value from 2 back to the 0 it had in the definition.
  run(reset, {}, selectionOf({reference}));
  EXPECT_DOUBLE_EQ(propertyOf(reference, "Position X")->value()->getDouble(), 0);

  OdStaticRxObject<ConvertToStaticBlockCmd> convert;
  // An empty name is accepted and gives an anonymous block. The reference then shows that block
  // and has no dynamic properties left.
  run(convert, {u""}, selectionOf({reference}));
  EXPECT_EQ(narrow(user.prompts().back()), "Enter new block name:");
  const OdDbBlockTableRecordPtr shown =
      OdDbBlockTableRecord::cast(blockOf(reference).openObjectOrThrow().get());
  EXPECT_TRUE(shown->isAnonymous());
  EXPECT_TRUE(propertiesOf(reference).isEmpty());
}

TEST_F(DynBlockCommands, PrintDynamicBlockNamesListsAnonymousDefinitions) {
  // A named definition that must not turn up in the output.
  dynamicBlock(OdString(u"NAMED"));
  // The name "*U" asks for an anonymous block. The name printed for it comes from its extended
  // data, not from the record's own name.
  const OdDbObjectId anonymous = dynamicBlock(OdString(u"*U"));
  // Extended data is a chain that opens with the application name in group 1001; the string in
  // group 1000 belongs to that application.
  const OdResBufPtr xdata = OdResBuf::newRbFromWideChars(1001, u"AcDbDynamicBlockTrueName");
  xdata->setNext(OdResBuf::newRbFromWideChars(1000, u"my-dynamic-block"));
  anonymous.openObjectOrThrow(OdDb::kForWrite)->setXData(xdata);
  OdStaticRxObject<PrintDynamicBlockNamesCmd> command;
  run(command, {});
  EXPECT_EQ(lines(), (std::vector<std::string>{"my-dynamic-block"}));
}

// Both failures come out as errors thrown from execute, caught by errorOf. An object of the wrong
// class must be refused, not treated as an empty selection.
TEST_F(DynBlockCommands, ContextAndSelectionMustBeOfTheirKinds) {
  OdStaticRxObject<ListPropertiesCmd> command;
  // A context of no drawing.
  struct PlainContext : OdEdCommandContext {
    // Offers a user but no drawing. It is handed to execute directly, since run would build a
    // context with a database.
    OdEdUserIO* userIO() override { return userIOOf; }
    OdEdUserIO* userIOOf = nullptr;
  };
  OdStaticRxObject<PlainContext> plain;
  plain.userIOOf = &user;
  EXPECT_EQ(errorOf([&] { command.execute(&plain); }), eNotThatKindOfClass);
  // A selection answer that is no selection set.
  EXPECT_EQ(errorOf([&] { run(command, {}, OdResBuf::newRbInt16(70, 1)); }), eNotThatKindOfClass);
}

} // namespace
} // namespace dynblocks_test
