// The objects that only keep their data: the user parameter with its typed value and instance
// state, the properties table with its fixed DXF sequences, its grip and the proxy node.

#include "DynBlocksTestSupport.h"

#include "modules/dynblocks/elements/OdDbBlockUserParameter.h"

#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

namespace dynblocks_test {
namespace {

using UserParameterPropertiesTable = DynBlocksTest;

OdTestDxfFilerPtr userInput(const std::function<void(OdTestDxfFiler*)>& groups) {
  return dxfInput({u"AcDbEvalExpr", u"AcDbBlockElement", u"AcDbBlockParameter",
                   u"AcDbBlock1PtParameter", u"AcDbBlockUserParameter"},
                  groups);
}

TEST_F(UserParameterPropertiesTable, UserValueSurvivesDwgButNotDxf) {
  const OdDbBlockUserParameterPtr parameter = OdDbBlockUserParameter::createObject();
  parameter->setUserText(OdString(u"note"));
  parameter->setFirstCode(7);
  parameter->setSecondCode(9);
  parameter->setUserValue(OdResBuf::newRbDouble(40, 2.5));

  const OdDbBlockUserParameterPtr fromDwg = OdDbBlockUserParameter::createObject();
  ASSERT_EQ(fromDwg->readDwgFields(dwgOf(parameter)), eOk);
  EXPECT_EQ(valueText(fromDwg->userValue()), "40:2.5");
  EXPECT_EQ(narrow(fromDwg->userText()), "note");
  EXPECT_EQ(fromDwg->secondCode(), 9);

  // A value is not in DXF: it comes back null, and only a null value writes its marker.
  const OdTestDxfFilerPtr dxf = dxfOf(parameter);
  EXPECT_TRUE(groupTexts(*dxf, 309).empty());
  const OdDbBlockUserParameterPtr fromDxf = OdDbBlockUserParameter::createObject();
  fromDxf->setUserValue(OdResBuf::newRbDouble(40, 1));
  ASSERT_EQ(fromDxf->readDxfFields(dxf), eOk);
  EXPECT_TRUE(fromDxf->userValue().isNull());
  EXPECT_EQ(fromDxf->firstCode(), 7);
  const std::vector<int> codes = ownGroupCodes(*dxfOf(fromDxf));
  EXPECT_EQ(std::vector<int>(codes.end() - 6, codes.end()),
            (std::vector<int>{100, 90, 330, 301, 309, 170}));
  EXPECT_EQ(groupTexts(*dxfOf(fromDxf), 309),
            (std::vector<std::string>{"AcDbEvalVariant NULL = -9999"}));

  // 90 keeps its low 16 bits; another 309 text asks to be kept as a proxy, reading no further.
  const OdDbBlockUserParameterPtr read = OdDbBlockUserParameter::createObject();
  ASSERT_EQ(read->readDxfFields(userInput([](OdTestDxfFiler* input) {
    input->writeInt32(90, 0x12345);
    input->writeString(309, OdString(u"AcDbEvalVariant NULL = -9999"));
  })),
            eOk);
  EXPECT_EQ(read->firstCode(), 0x2345);
  EXPECT_EQ(read->readDxfFields(userInput([](OdTestDxfFiler* input) {
    input->writeString(309, OdString(u"AcDbEvalVariant 40 = 2.5"));
    input->writeString(301, OdString(u"late"));
  })),
            eMakeMeProxy);
  EXPECT_EQ(narrow(read->userText()), "");
}

TEST_F(UserParameterPropertiesTable, InstanceStateKeepsRealsOnly) {
  const OdDbBlockUserParameterPtr parameter = OdDbBlockUserParameter::createObject();
  parameter->setUserValue(OdResBuf::newRbDouble(40, 4));
  OdResBufPtr real = parameter->saveInstanceState();
  EXPECT_EQ(valueText(OdResBuf::lastInChain(real)), "40:4");
  const OdDbBlockUserParameterPtr restored = OdDbBlockUserParameter::createObject();
  ASSERT_TRUE(restored->loadInstanceState(real));
  EXPECT_EQ(valueText(restored->userValue()), "40:4");

  // A text is saved but not loaded back: the value stays.
  parameter->setUserValue(OdResBuf::newRbFromOdString(1, OdString(u"x")));
  OdResBufPtr text = parameter->saveInstanceState();
  EXPECT_EQ(OdResBuf::lastInChain(text)->groupCode(), 1);
  EXPECT_FALSE(restored->loadInstanceState(text));
  EXPECT_EQ(valueText(restored->userValue()), "40:4");

  // A null value appends nothing after the point; loading that fails and keeps the value.
  parameter->setUserValue(nullptr);
  OdResBufPtr empty = parameter->saveInstanceState();
  EXPECT_EQ(OdResBuf::lastInChain(empty)->groupCode(), 10);
  EXPECT_FALSE(restored->loadInstanceState(empty));
  EXPECT_EQ(valueText(restored->userValue()), "40:4");
}

// Three columns, two rows; the last column holds a value for the first row only.
OdDbBlockPropertiesTablePtr sampleTable(const OdResBufPtr& firstRowValue) {
  OdDbBlockPropertiesTableColumnArray columns;
  for (int i = 0; i < 3; ++i) {
    OdDbBlockPropertiesTableColumn column;
    column.columnText1.format(u"col%d", i);
    column.columnCode = 10 + i;
    column.firstValue = OdResBuf::newRbInt16(70, OdInt16(i));
    column.columnFlags[i] = true;
    column.values.append(i == 2 ? firstRowValue : OdResBuf::newRbDouble(40, i));
    if (i < 2)
      column.values.append(OdResBuf::newRbFromOdString(1, OdString(u"v")));
    columns.append(column);
  }
  const OdDbBlockPropertiesTablePtr table = OdDbBlockPropertiesTable::createObject();
  table->setColumns(columns);
  OdArray<OdInt32> rows;
  rows.append(5);
  rows.append(6);
  table->setRowCodes(rows);
  table->setFirstText(OdString(u"table"));
  return table;
}

TEST_F(UserParameterPropertiesTable, PropertiesTableKeepsItsFixedSequences) {
  const OdDbBlockPropertiesTablePtr table = sampleTable(OdResBuf::newRbInt32(90, 77));
  const OdTestDxfFilerPtr dxf = dxfOf(table);
  const std::vector<int> codes = ownGroupCodes(*dxf);
  const auto marker = std::find(codes.begin(), codes.end(), 91) - 4;
  const std::vector<int> column = {340, 170, 171, 300, 301, 90,  170, 170,
                                   170, 290, 291, 292, 293, 294, 302, 340};
  std::vector<int> expected = {100, 90, 300, 301, 91};
  for (int i = 0; i < 3; ++i)
    expected.insert(expected.end(), column.begin(), column.end());
  // Row 1: 40 values and the 32-bit value; row 2: two texts and the missing value as null.
  for (const int code : {92, 90, 170, 140, 170, 140, 170, 190, 90, 170, 300, 170, 300, 170})
    expected.push_back(code);
  for (const int code : {93, 290, 291, 292})
    expected.push_back(code);
  EXPECT_EQ(std::vector<int>(marker, codes.end()), expected);
  EXPECT_EQ(groupIntegers(*dxf, 170).back(), -9999);

  // Text of code 1 comes back as 300; a 32-bit value, filed under 190 (a code that holds no value
  // here), keeps its type code; the rest is kept.
  const OdDbBlockPropertiesTablePtr fromDxf = OdDbBlockPropertiesTable::createObject();
  ASSERT_EQ(fromDxf->readDxfFields(dxf), eOk);
  const OdDbBlockPropertiesTableColumnArray read = fromDxf->columns();
  ASSERT_EQ(read.length(), 3u);
  EXPECT_EQ(valueText(read[0].values[1]), "300:v");
  EXPECT_EQ(valueText(read[2].values[0]), "90:77");
  EXPECT_TRUE(read[2].values[1].isNull());
  EXPECT_EQ(narrow(read[1].columnText1), "col1");
  EXPECT_TRUE(read[1].columnFlags[1]);
  EXPECT_EQ(fromDxf->rowCodes().length(), 2u);
  EXPECT_EQ(narrow(fromDxf->firstText()), "table");

  // DWG keeps every kind, a point among them.
  const OdDbBlockPropertiesTablePtr withPoint = sampleTable(OdResBuf::newRbPoint(10, {1, 2, 3}));
  const OdDbBlockPropertiesTablePtr fromDwg = OdDbBlockPropertiesTable::createObject();
  ASSERT_EQ(fromDwg->readDwgFields(dwgOf(withPoint)), eOk);
  EXPECT_EQ(valueText(fromDwg->columns()[2].values[0]), "10:(1,2,3)");
  EXPECT_EQ(valueText(fromDwg->columns()[0].values[1]), "1:v");
  // In DXF a point leaves only its code: the next group is taken for it and the sequence breaks.
  EXPECT_EQ(OdDbBlockPropertiesTable::createObject()->readDxfFields(dxfOf(withPoint)),
            eBadDxfSequence);
}

TEST_F(UserParameterPropertiesTable, GripAndProxyNodeFileAsTheirBases) {
  const OdDbBlockPropertiesTableGripPtr grip = OdDbBlockPropertiesTableGrip::createObject();
  EXPECT_EQ(groupTexts(*dxfOf(grip), 100).back(), "AcDbBlockGrip");
  const OdDbBlockPropertiesTableGripPtr readGrip = OdDbBlockPropertiesTableGrip::createObject();
  EXPECT_EQ(readGrip->readDxfFields(dxfOf(grip)), eOk);
  const OdDbDynamicBlockProxyNodePtr node = OdDbDynamicBlockProxyNode::createObject();
  EXPECT_EQ(groupTexts(*dxfOf(node), 100).back(), "AcDbEvalExpr");
  EXPECT_EQ(OdDbDynamicBlockProxyNode::createObject()->readDwgFields(dwgOf(node)), eOk);
}

} // namespace
} // namespace dynblocks_test
