// The lookup table: the row the driving parameter's values select (compared as text), the cells
// given to the other columns' parameters by their kinds, the unmatched values, row 0 without an
// input column; the lookup parameter's property offering its column; the history it keeps; and
// the DWG and DXF forms of action, parameter and grip.

#include "DynBlocksTestSupport.h"

#include "modules/dynblocks/elements/OdDbBlockLookupAction.h"

#include "modules/dynblocks/graph/OdDbEvalContext.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

namespace dynblocks_test {
namespace {

using Column = OdDbBlockLookupAction::LookupColumn;
using Log = std::vector<std::string>;

Column column(OdDbEvalNodeId nodeId, OdInt32 valueType, const OdChar* property,
              bool hasUnmatched = false, const OdChar* unmatched = u"") {
  Column made;
  made.nodeId = nodeId;
  made.valueType = valueType;
  made.propertyName = OdString(property);
  made.hasUnmatchedValue = hasUnmatched;
  made.unmatchedValue = OdString(unmatched);
  return made;
}

OdDbBlockLookupAction::LookupColumnArray columns(std::initializer_list<Column> list) {
  return arrayOf(list);
}

OdArray<OdString> cells(std::initializer_list<const OdChar*> texts) {
  OdArray<OdString> array;
  for (const OdChar* text : texts)
    array.append(OdString(text));
  return array;
}

OdResBufPtr text(const OdChar* value) {
  return OdResBuf::newRbFromWideChars(1, value);
}

// A dynamic block whose lookup parameter "Lookup" drives a table over a test parameter's
// "width" (real), "code" (16-bit), "label" (text, unmatched "custom") and "count" (32-bit).
class LookupTable : public DynBlocksTest {
protected:
  void SetUp() override {
    DynBlocksTest::SetUp();
    definition = addBlock(OdString(u"LOOK"), {});
    const OdDbEvalGraphPtr graph = addGraph(definition);
    const OdDbBlockLookUpParameterPtr lookup = addNode<OdDbBlockLookUpParameter>(graph);
    action = addNode<OdDbBlockLookupAction>(graph);
    target = addNode<TestParameter>(graph);
    lookup->setPropertyName(OdString(u"Lookup"));
    lookup->setLookupActionNodeId(action->nodeId());
    graph->linkNodes(lookup->nodeId(), action->nodeId());
    lookupNode = lookup->nodeId();
    const OdDbEvalNodeId t = target->nodeId();
    action->setLookupTable(
        2, cells({u"small", u"2.5", u"70000", u"S", u"12x", u"big", u"1e+010", u"-3", u"B", u"7"}),
        columns({column(lookupNode, 1, u"lookupString"), column(t, 40, u"width"),
                 column(t, 70, u"code"), column(t, 1, u"label", true, u"custom"),
                 column(t, 90, u"count")}));
    reference = insert(definition);
  }

  // The test parameter of the reference's graph copy.
  TestParameterPtr targetOfReference() {
    return TestParameter::cast(contextOf(reference)->getNode(target->nodeId()).get());
  }

  OdDbObjectId definition;
  OdDbObjectId reference;
  OdDbEvalNodeId lookupNode = 0;
  OdDbBlockLookupActionPtr action;
  TestParameterPtr target;
};

TEST_F(LookupTable, TheRowGivesEveryOtherColumnItsCellByKind) {
  const OdDbDynBlockReferencePropertyPtr lookup = propertyOf(reference, "Lookup");
  hookLog().clear();
  ASSERT_TRUE(lookup->setValue(text(u"small")));
  // 70000 keeps its low 16 bits; "12x" reads as 12.
  EXPECT_EQ(hookLog(),
            (Log{"set width=40:2.5", "set code=70:4464", "set label=1:S", "set count=90:12"}));
  EXPECT_EQ(valueText(lookup->value()), "1:small");
  hookLog().clear();
  ASSERT_TRUE(lookup->setValue(text(u"big")));
  EXPECT_EQ(hookLog(),
            (Log{"set width=40:1e+10", "set code=70:-3", "set label=1:B", "set count=90:7"}));
  EXPECT_EQ(valueText(targetOfReference()->kept(OdString(u"label"))), "1:B");

  // No row matches: only the column with an unmatched value changes, to its text.
  hookLog().clear();
  ASSERT_TRUE(lookup->setValue(text(u"Small")));
  EXPECT_EQ(hookLog(), (Log{"set label=1:custom"}));
}

TEST_F(LookupTable, InputValuesAreComparedAsTheirTextAndNoInputMeansRowZero) {
  // The test parameter drives the table through its real "width": 2.5 reads "2.5", never "2.50";
  // 1e10 reads "1e+010".
  {
    const OdDbEvalGraphPtr graph = OdDbEvalGraph::graphOf(
        definition.openObjectOrThrow(), OdString(u"ACAD_ENHANCEDBLOCK"), OdDb::kForWrite);
    graph->unlinkNodes(lookupNode, action->nodeId());
    graph->linkNodes(target->nodeId(), action->nodeId());
    const OdDbEvalNodeId t = target->nodeId();
    action->setLookupTable(
        2, cells({u"2.50", u"one", u"1e+010", u"two"}),
        columns({column(t, 40, u"width"), column(lookupNode, 1, u"lookupString", true, u"none")}));
    target->keep(OdString(u"width"), OdResBuf::newRbDouble(40, 1.0));
  }
  const OdDbDynBlockReferencePropertyPtr width = propertyOf(reference, "width");
  const OdDbDynBlockReferencePropertyPtr lookup = propertyOf(reference, "Lookup");
  ASSERT_TRUE(width->setValue(OdResBuf::newRbDouble(40, 2.5)));
  EXPECT_EQ(valueText(lookup->value()), "1:none");
  ASSERT_TRUE(width->setValue(OdResBuf::newRbDouble(40, 1e10)));
  EXPECT_EQ(valueText(lookup->value()), "1:two");

  // Without a column of its own the driving parameter selects row 0.
  action->setLookupTable(2, cells({u"first", u"second"}),
                         columns({column(lookupNode, 1, u"lookupString")}));
  contextOf(reference)->releaseGraphCopy();
  ASSERT_TRUE(width->setValue(OdResBuf::newRbDouble(40, 3.0)));
  EXPECT_EQ(valueText(lookup->value()), "1:first");
}

TEST_F(LookupTable, LaterColumnsOfOneParameterWinAndConnectionsNameTheirNode) {
  const OdDbEvalNodeId t = target->nodeId();
  action->setLookupTable(1, cells({u"only", u"1", u"2"}),
                         columns({column(lookupNode, 1, u"lookupString"), column(t, 40, u"width"),
                                  column(t, 40, u"width")}));
  hookLog().clear();
  ASSERT_TRUE(propertyOf(reference, "Lookup")->setValue(text(u"only")));
  EXPECT_EQ(hookLog(), (Log{"set width=40:1", "set width=40:2"}));

  target->keep(OdString(u"width"), OdResBuf::newRbDouble(40, 4.0));
  OdString name;
  name.format(u"width_%d", OdInt32(t));
  EXPECT_EQ(valueText(action->connectionValue(name)), "40:4");
  name.format(u"width_%d", OdInt32(t + 100));
  EXPECT_TRUE(action->connectionValue(name).isNull());
  OdArray<OdString> names;
  action->connectionNames(names);
  EXPECT_TRUE(names.isEmpty());
}

TEST_F(LookupTable, TheParameterOffersItsColumnAndKeepsAHistory) {
  const OdDbDynBlockReferencePropertyPtr lookup = propertyOf(reference, "Lookup");
  OdArray<OdResBufPtr> allowed;
  lookup->getAllowedValues(allowed);
  ASSERT_EQ(allowed.length(), 2u);
  EXPECT_EQ(valueText(allowed[0]), "1:small");
  EXPECT_EQ(valueText(allowed[1]), "1:big");
  EXPECT_TRUE(lookup->listRestricted());
  EXPECT_FALSE(lookup->readOnly());
  EXPECT_EQ(narrow(lookup->connectionName()), "lookupString");

  ASSERT_TRUE(lookup->setValue(text(u"big")));
  ASSERT_TRUE(lookup->setValue(text(u"small")));
  const OdDbObjectPtr referenceObject = reference.openObjectOrThrow();
  OdDbObjectId id = referenceObject->extensionDictionary();
  for (const OdChar* key : {u"AcDbBlockRepresentation", u"AppDataCache"})
    id = OdDbDictionary::cast(id.openObjectOrThrow().get())->getEntryId(OdString(key));
  const OdDbXrecordPtr history =
      OdDbXrecord::cast(OdDbDictionary::cast(id.openObjectOrThrow().get())
                            ->getEntryId(OdString(u"ACAD_ENHANCEDBLOCKHISTORY"))
                            .openObjectOrThrow()
                            .get());
  ASSERT_FALSE(history.isNull());
  Log items;
  for (OdResBufPtr item = history->getResBufChain(); !item.isNull(); item = item->next())
    items.push_back(item->groupCode() == 1071 ? "1071" : valueText(item));
  EXPECT_EQ(items, (Log{"1070:2", "1071", "300:Lookup", "1:big", "1071", "300:Lookup", "1:small"}));

  // The parameter's own column only: none, nothing offered; an action node of another kind is
  // refused.
  const OdDbEvalGraphPtr graph = OdDbEvalGraph::graphOf(
      definition.openObjectOrThrow(), OdString(u"ACAD_ENHANCEDBLOCK"), OdDb::kForWrite);
  const OdDbBlockLookUpParameterPtr parameter =
      OdDbBlockLookUpParameter::cast(graph->openNode(lookupNode, OdDb::kForWrite).get());
  OdDbBlockPropertyDescriptorArray descriptors;
  action->setLookupTable(0, {}, columns({column(target->nodeId(), 40, u"width")}));
  parameter->describeProperties(descriptors);
  EXPECT_TRUE(descriptors.isEmpty());
  parameter->setLookupActionNodeId(target->nodeId());
  EXPECT_EQ(errorOf([&] { parameter->describeProperties(descriptors); }), eNotThatKindOfClass);
  parameter->setLookupActionNodeId(999);
  parameter->describeProperties(descriptors);
  EXPECT_TRUE(descriptors.isEmpty());
}

TEST_F(LookupTable, FilingOfActionParameterAndGrip) {

  const OdTestDxfFilerPtr dxf = dxfOf(action);
  const std::vector<int> codes = ownGroupCodes(*dxf);
  const auto marker = std::find(codes.begin(), codes.end(), 92) - 1;
  std::vector<int> expected = {100, 92, 93, 301};
  expected.insert(expected.end(), 10, 302);
  for (int i = 0; i < 5; ++i)
    expected.insert(expected.end(), {303, 94, 95, 96, 282, 305, 281, 304});
  expected.push_back(280);
  EXPECT_EQ(std::vector<int>(marker, codes.end()), expected);
  EXPECT_EQ(groupTexts(*dxf, 100).back(), "AcDbBlockLookupAction");
  for (const bool asDwg : {false, true}) {
    SCOPED_TRACE(asDwg);
    const OdDbBlockLookupActionPtr read = OdDbBlockLookupAction::createObject();
    database->addObject(read);
    ASSERT_EQ(asDwg ? read->readDwgFields(dwgOf(action)) : read->readDxfFields(dxfOf(action)), eOk);
    OdDbBlockLookupAction::LookupColumnArray columns;
    OdArray<OdResBufPtr> cellValues;
    read->getLookupTable(columns, cellValues);
    EXPECT_EQ(read->rowCount(), 2);
    ASSERT_EQ(columns.length(), 5u);
    EXPECT_EQ(narrow(columns[3].unmatchedValue), "custom");
    EXPECT_TRUE(columns[3].hasUnmatchedValue);
    ASSERT_EQ(cellValues.length(), 10u);
    EXPECT_EQ(valueText(cellValues[6]), "1:1e+010");
  }

  // The cells and columns follow a fixed sequence.
  const auto input = [](const std::function<void(OdTestDxfFiler*)>& groups) {
    return dxfInput(
        {u"AcDbEvalExpr", u"AcDbBlockElement", u"AcDbBlockAction", u"AcDbBlockLookupAction"},
        groups);
  };
  const OdDbBlockLookupActionPtr broken = OdDbBlockLookupAction::createObject();
  EXPECT_EQ(errorOf([&] {
              broken->readDxfFields(input([](OdTestDxfFiler* filer) {
                filer->writeInt32(92, 1);
                filer->writeInt32(93, 1);
                filer->writeString(301, OdString());
                filer->writeString(303, OdString());
              }));
            }),
            eBadDxfSequence);
  // Cells opened before the column count: counts over empty arrays, the groups after skipped.
  ASSERT_EQ(action->readDxfFields(input([](OdTestDxfFiler* filer) {
    filer->writeInt32(92, 1);
    filer->writeString(301, OdString());
    filer->writeInt32(93, 2);
    filer->writeString(302, OdString(u"a"));
    filer->writeString(304, OdString(u"b"));
  })),
            eOk);
  EXPECT_EQ(action->rowCount(), 1);
  EXPECT_EQ(action->columnCount(), 2);
  OdDbBlockLookupAction::LookupColumnArray columns;
  OdArray<OdResBufPtr> cellValues;
  action->getLookupTable(columns, cellValues);
  EXPECT_TRUE(columns.isEmpty() && cellValues.isEmpty());
  // Evaluated, the table lacks its columns; filed, it is the table its arrays hold.
  propertiesOf(reference);
  const OdDbEvalContextPtr evaluation = OdRxObjectImpl<OdDbEvalContext>::createObject();
  evaluation->putEntry(OdDbEvalContextPair(OdString(OdDbBlockElement::kEvaluationDataName),
                                           contextOf(reference).get()));
  EXPECT_EQ(errorOf([&] { action->evaluate(evaluation); }), eInvalidIndex);
  EXPECT_EQ(groupIntegers(*dxfOf(action), 93), (std::vector<OdInt64>{0}));

  // The parameter files its label, description and action; its chosen text only for copies.
  const OdDbBlockLookUpParameterPtr parameter = OdDbBlockLookUpParameter::createObject();
  parameter->setPropertyName(OdString(u"Size"));
  parameter->setPropertyDescription(OdString(u"the size"));
  parameter->setLookupActionNodeId(7);
  ASSERT_TRUE(parameter->setPropertyValue(OdString(u"lookupString"), text(u"big")));
  EXPECT_TRUE(parameter->hasInstanceState());
  const OdTestDxfFilerPtr parameterDxf = dxfOf(parameter);
  const std::vector<int> parameterCodes = ownGroupCodes(*parameterDxf);
  EXPECT_EQ(std::vector<int>(parameterCodes.end() - 4, parameterCodes.end()),
            (std::vector<int>{100, 303, 304, 94}));
  EXPECT_EQ(groupTexts(*parameterDxf, 100).back(), "AcDbBlockLookUpParameter");
  EXPECT_EQ(narrow(parameter->getRxClass()->name()), "AcDbBlockLookupParameter");
  const OdDbBlockLookUpParameterPtr fromFile = OdDbBlockLookUpParameter::createObject();
  ASSERT_EQ(fromFile->readDwgFields(dwgOf(parameter)), eOk);
  EXPECT_EQ(narrow(fromFile->lookupString()), "");
  EXPECT_FALSE(fromFile->hasInstanceState());
  EXPECT_EQ(fromFile->lookupActionNodeId(), 7u);
  const OdDbBlockLookUpParameterPtr fromCopy = OdDbBlockLookUpParameter::createObject();
  ASSERT_EQ(fromCopy->readDwgFields(dwgOf(parameter, OdDb::kAC1027, OdDb::kCopyFiler)), eOk);
  EXPECT_EQ(narrow(fromCopy->lookupString()), "big");
  const OdDbBlockLookUpParameterPtr fromDxf = OdDbBlockLookUpParameter::createObject();
  ASSERT_EQ(fromDxf->readDxfFields(dxfOf(parameter)), eOk);
  EXPECT_EQ(narrow(fromDxf->propertyDescription()), "the size");

  const OdDbBlockLookupGripPtr grip = OdDbBlockLookupGrip::createObject();
  EXPECT_EQ(groupTexts(*dxfOf(grip), 100).back(), "AcDbBlockLookUpGrip");
  EXPECT_EQ(OdDbBlockLookupGrip::createObject()->readDxfFields(dxfOf(grip)), eOk);
}

} // namespace
} // namespace dynblocks_test
