// The block element base (instance-state header and its hashes, version words by release, the
// enabled switch) and the connection points of the elements.

#include "DynBlocksTestSupport.h"

#include "modules/dynblocks/elements/OdDbBlock1PtParameter.h"
#include "modules/dynblocks/elements/OdDbBlockBasepointParameter.h"
#include "modules/dynblocks/elements/OdDbBlockGrip.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <string>

namespace dynblocks_test {
namespace {

using BlockElement = DynBlocksTest;

// The two hashes identify the class at the head of a saved instance state, so they have to come
// out exactly as listed or stored chains would no longer be recognised.
TEST_F(BlockElement, StateHashesMatchThoseOfStoredDrawings) {
  struct Case {
    const OdChar* className;
    OdInt32 forward;
    OdInt32 backward;
  };
  // Forty letters push both sums past 32 bits, and the result is then the smallest 32-bit integer.
  // The string needs a name because the table keeps a pointer to its characters.
  const OdString overflowing(std::string(40, 'z').c_str(), 0);
  const Case cases[] = {
      {u"AcDbBlockPointParameter", 11324608, 15407465},
      {u"AcDbBlockLinearParameter", 18597260, 25303744},
      {u"AcDbBlockScaleAction", 2551693, 3435815},
      {u"AcDbBlockMoveAction", 1553528, 2094574},
      {u"AcDbBlockVisibilityParameter", 135625452, 184556386},
      {u"", 0, 0},
      {overflowing.wideChars(), -2147483647 - 1, -2147483647 - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(narrow(OdString(c.className)));
    // Both start at 1 so that the empty name, whose hashes are 0, proves that the function
    // overwrites its outputs.
    OdInt32 forward = 1;
    OdInt32 backward = 1;
    oddbBlockInstanceStateHash(OdString(c.className), forward, backward);
    EXPECT_EQ(forward, c.forward);
    EXPECT_EQ(backward, c.backward);
  }
}

// The header is the two class hashes as 32-bit entries, then the version words 31 and 1 as 16-bit
// entries. The element's own values follow, here a point under code 10.
TEST_F(BlockElement, StateChainStartsWithTheHeaderOfItsClass) {
  const OdDbBlockPointParameterPtr point = OdDbBlockPointParameter::createObject();
  OdResBufPtr chain = point->saveInstanceState();
  const OdInt32 expected[] = {11324608, 15407465, 31, 1};
  const int codes[] = {1071, 1071, 70, 70};
  OdResBufPtr entry = chain;
  for (int i = 0; i < 4; ++i) {
    ASSERT_FALSE(entry.isNull());
    EXPECT_EQ(entry->groupCode(), codes[i]);
    // The group code decides which getter fits the entry, and the cast gives both branches the
    // same type.
    EXPECT_EQ(codes[i] == 70 ? OdInt32(entry->getInt16()) : entry->getInt32(), expected[i]);
    entry = entry->next();
  }
  ASSERT_FALSE(entry.isNull());
  EXPECT_EQ(entry->groupCode(), 10);

  // Another class's element refuses the chain and keeps its values; so does an empty chain.
  const OdDbBlockBasepointParameterPtr other = OdDbBlockBasepointParameter::createObject();
  // A location other than the default makes it visible if the refused load changed anything.
  other->setLocation(OdGePoint3d(1, 1, 0));
  // The hashes name the point parameter, so the basepoint parameter rejects the chain. The chain
  // stays usable and is loaded further down.
  EXPECT_FALSE(other->loadInstanceState(chain));
  EXPECT_EQ(other->connectionValue(OdString(u"UpdatedX"))->getDouble(), 1.0);
  OdResBufPtr empty;
  EXPECT_FALSE(point->loadInstanceState(empty));
  // The version entries of other writers are not checked.
  chain->next()->next()->setInt16(25);
  chain->next()->next()->next()->setInt16(104);
  EXPECT_TRUE(point->loadInstanceState(chain));
  // A successful load uses up the chain and leaves the caller's pointer null.
  EXPECT_TRUE(chain.isNull());
}

// Releases up to kAC1018b get 25 and 104, and those from kAC1021 on get 27 and 1. The words that
// were read, 33 and 329, must not reappear in either format.
TEST_F(BlockElement, VersionWordsFollowTheReleaseWritten) {
  struct Case {
    OdDb::DwgVersion version;
    OdInt64 versionWord;
    OdInt64 maintenanceWord;
  };
  const Case cases[] = {{OdDb::kAC1015, 25, 104},
                        {OdDb::kAC1018, 25, 104},
                        {OdDb::kAC1018b, 25, 104},
                        {OdDb::kAC1021, 27, 1},
                        {OdDb::kAC1027, 27, 1}};
  // An element that read other words writes those of the release.
  const OdTestDxfFilerPtr input = OdTestDxfFiler::create();
  input->writeSubclassMarker(OdString(u"AcDbEvalExpr"));
  input->writeSubclassMarker(OdString(u"AcDbBlockElement"));
  input->writeString(300, OdString(u"Distance1"));
  input->writeInt32(98, 33);
  input->writeInt32(99, 329);
  input->rewind();
  const TestActionPtr element = TestAction::createObject();
  ASSERT_EQ(element->readDxfFields(input), eOk);
  EXPECT_EQ(narrow(element->name()), "Distance1");
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.version));
    const OdTestDxfFilerPtr dxf = dxfOf(element, c.version);
    // Codes 98 and 99 occur twice. The first pair, 31 and 1, comes from the expression base and
    // does not vary with the release; the second is the element's own.
    EXPECT_EQ(groupIntegers(*dxf, 98), (std::vector<OdInt64>{31, c.versionWord}));
    EXPECT_EQ(groupIntegers(*dxf, 99), (std::vector<OdInt64>{1, c.maintenanceWord}));
    EXPECT_EQ(groupTexts(*dxf, 300), (std::vector<std::string>{"Distance1"}));
    // DWG: ... the name, the two words, the tag.
    const OdTestDwgFilerPtr dwg = dwgOf(element, c.version);
    const auto& values = dwg->values();
    // The element's fields end the record, so the name is found by counting four back from the
    // end, whatever the base class wrote before it.
    const std::size_t name = values.size() - 4;
    EXPECT_EQ(narrow(values[name].text), "Distance1");
    EXPECT_EQ(values[name + 1].integer, c.versionWord);
    EXPECT_EQ(values[name + 2].integer, c.maintenanceWord);
  }
}

TEST_F(BlockElement, MasksEnabledSwitchAndMarker) {
  const TestActionPtr element = TestAction::createObject();
  EXPECT_EQ(element->elementMaskA(), 126);
  EXPECT_EQ(element->elementMaskB(), 32766);
  EXPECT_TRUE(element->isEnabled());
  // Switched off before writing, so that reading back an enabled element shows that the file did
  // not carry the switch.
  element->setEnabled(false);
  // The switch is not filed: what a file gives back is enabled.
  const TestActionPtr read = TestAction::createObject();
  ASSERT_EQ(read->readDwgFields(dwgOf(element)), eOk);
  EXPECT_TRUE(read->isEnabled());
  // Reads into the same object again, this time from DXF, to cover both formats.
  ASSERT_EQ(read->readDxfFields(dxfOf(element)), eOk);
  EXPECT_TRUE(read->isEnabled());

  const OdTestDxfFilerPtr input = OdTestDxfFiler::create();
  input->writeSubclassMarker(OdString(u"AcDbEvalExpr"));
  // The name comes straight after the expression marker. Without the AcDbBlockElement marker,
  // reading fails instead of taking the group.
  input->writeString(300, OdString(u"x"));
  input->rewind();
  EXPECT_EQ(TestAction::createObject()->readDxfFields(input), eBadDxfSequence);
}

// --- connection points ---

using ConnectionPoints = DynBlocksTest;

// An element's own point names ignore case, but the name on the other node is stored and compared
// as given. Connecting needs no graph here: node 7 does not exist and is still accepted.
TEST_F(ConnectionPoints, NamesMatchWithoutCaseOtherNamesExactly) {
  const TestActionPtr action = TestAction::createObject();
  OdArray<OdString> names;
  action->connectionNames(names);
  ASSERT_EQ(names.length(), 3u);
  EXPECT_EQ(narrow(names[0]) + narrow(names[1]) + narrow(names[2]), "DistanceBaseXOffset");
  OdInt32 type = 0;
  ASSERT_TRUE(action->connectionType(OdString(u"OFFSET"), type));
  EXPECT_EQ(type, 10);
  EXPECT_TRUE(action->hasConnection(OdString(u"basex")));
  // Only whole names match; a prefix of BaseX is not enough.
  EXPECT_FALSE(action->hasConnection(OdString(u"Base")));
  EXPECT_FALSE(action->connect(OdString(u"Unknown"), 7, OdString(u"X")));

  ASSERT_TRUE(action->connect(OdString(u"distance"), 7, OdString(u"UpdatedDistance")));
  OdDbEvalNodeIdArray nodes;
  EXPECT_TRUE(action->connectedNodes(OdString(u"DISTANCE"), nodes));
  EXPECT_EQ(nodes.length(), 1u);
  EXPECT_EQ(nodes[0], 7u);
  OdArray<OdString> other;
  // The result says that the point exists, not that it is connected to this node: for node 8 it is
  // true and the list stays empty.
  EXPECT_TRUE(action->connectedNames(OdString(u"Distance"), 8, other));
  EXPECT_TRUE(other.isEmpty());
  EXPECT_TRUE(action->connectedNames(OdString(u"Distance"), 7, other));
  ASSERT_EQ(other.length(), 1u);
  EXPECT_EQ(narrow(other[0]), "UpdatedDistance");

  // All three parts have to fit. This call fails on the case of the other name and the next on the
  // node id; the third succeeds although its own name is in capitals.
  EXPECT_FALSE(action->disconnect(OdString(u"Distance"), 7, OdString(u"updateddistance")));
  EXPECT_FALSE(action->disconnect(OdString(u"Distance"), 8, OdString(u"UpdatedDistance")));
  EXPECT_TRUE(action->disconnect(OdString(u"DISTANCE"), 7, OdString(u"UpdatedDistance")));
  // Emptied so that the entry checked below can only come from the new query.
  nodes.clear();
  action->connectedNodes(OdString(u"Distance"), nodes);
  // A disconnected point still reports one node, with the id 0.
  EXPECT_EQ(nodes[0], 0u);
  // The element's values cannot be assigned.
  EXPECT_FALSE(action->assignConnectionValue(OdString(u"Distance"), OdResBuf::newRb(40)));
}

// A connection is possible when both points have the same value type. The other node resolves its
// own name, so basex is found there despite its case.
TEST_F(ConnectionPoints, CanConnectAsksTheOtherNodeForItsType) {
  const OdDbEvalGraphPtr graph = newGraph();
  const TestActionPtr action = addNode<TestAction>(graph);
  const TestActionPtr target = addNode<TestAction>(graph);
  const OdDbEvalNodeId plain = addTestNode(graph);
  const OdDbEvalNodeId targetId = target->nodeId();
  struct Case {
    const char* name;
    const OdChar* own;
    OdDbEvalNodeId node;
    const OdChar* other;
    bool result;
  };
  const Case cases[] = {{"same type", u"Distance", targetId, u"basex", true},
                        {"other type", u"Offset", targetId, u"Distance", false},
                        {"the node has no such value", u"Distance", targetId, u"Nope", false},
                        {"no such point", u"Nope", targetId, u"Distance", false},
                        {"no such node", u"Distance", 99, u"Distance", false}};
  // A missing point, value or node gives false without an error. Only a node that exists but is
  // not a block element raises one, as checked after the loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(action->canConnect(OdString(c.own), c.node, OdString(c.other)), c.result);
  }
  EXPECT_EQ(
      errorOf([&] { action->canConnect(OdString(u"Distance"), plain, OdString(u"Distance")); }),
      eNotThatKindOfClass);
  // An element outside a graph has nowhere to look up the target id, so the answer is false.
  EXPECT_FALSE(TestAction::createObject()->canConnect(OdString(u"Distance"), targetId,
                                                      OdString(u"Distance")));
}

// A connection point is a node id under 91 and a name under 300, accepted here in the reverse of
// the order in which they are written.
TEST_F(ConnectionPoints, DxfPointsEndAtTheFirstForeignGroup) {
  const OdTestDxfFilerPtr input = OdTestDxfFiler::create();
  input->writeSubclassMarker(OdString(u"AcDbEvalExpr"));
  input->writeUInt32(90, 3);
  input->writeSubclassMarker(OdString(u"AcDbBlockGripExpr"));
  input->writeString(300, OdString(u"UpdatedBaseX"));
  input->writeUInt32(91, 1);
  input->writeInt16(70, 9);
  input->rewind();
  const OdDbBlockGripExprPtr expression = OdDbBlockGripExpr::createObject();
  ASSERT_EQ(expression->readDxfFields(input), eOk);
  // The group that ends the point is left in the filer, so whoever reads next still finds it.
  EXPECT_EQ(input->nextItem(), 70);
  const OdTestDxfFilerPtr written = dxfOf(expression);
  EXPECT_EQ(ownGroupCodes(*written), (std::vector<int>{100, 90, 98, 99, 100, 91, 300}));
  EXPECT_EQ(groupTexts(*written, 300), (std::vector<std::string>{"UpdatedBaseX"}));
  EXPECT_EQ(groupIntegers(*written, 91), (std::vector<OdInt64>{1}));
  // DWG: the expression's fields, then the point's node id and name.
  const OdTestDwgFilerPtr dwg = dwgOf(expression);
  EXPECT_EQ(dwg->values()[dwg->values().size() - 2].integer, 1);
  EXPECT_EQ(narrow(dwg->values().back().text), "UpdatedBaseX");
}

} // namespace
} // namespace dynblocks_test
