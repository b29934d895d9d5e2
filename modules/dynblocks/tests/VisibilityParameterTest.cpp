// The visibility parameter: states matched exactly, the property restricted to the state names,
// the instance state, files that restart at the first state and the strict order of the DXF
// states; and its evaluation in a reference's representation: the controlled entities hidden,
// those of the state shown, the elements of the state marked, and nothing changed without a state.

#include "DynBlocksTestSupport.h"

#include "modules/dynblocks/elements/OdDbBlockVisibilityParameter.h"

#include "database/core/testsupport/OdTestStreamDwgFiler.h"
#include "database/entities/curves/OdDbCurves.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

namespace dynblocks_test {
namespace {

using VisibilityParameter = DynBlocksTest;
using State = OdDbBlockVisibilityParameter::VisibilityStateEntry;

OdDbObjectIdArray ids(std::initializer_list<OdDbObjectId> list) {
  return arrayOf(list);
}

OdDbBlockVisibilityParameter::VisibilityStateArray states(std::initializer_list<State> list) {
  return arrayOf(list);
}

// Both lists may be left out, which gives a state that has a name but shows no entity and enables
// no element.
State state(const OdChar* name, const OdDbObjectIdArray& entities = {},
            const OdDbObjectIdArray& elements = {}) {
  return State{OdString(name), entities, elements};
}

// Group code 1 marks a text value; the parameter reports its state with the same code, as "1:on"
// below.
OdResBufPtr text(const OdChar* value) {
  return OdResBuf::newRbFromWideChars(1, value);
}

TEST_F(VisibilityParameter, StatesAreMatchedExactlyAndOfferedInOrder) {
  const OdString connection(u"VisibilityState");
  const OdDbBlockVisibilityParameterPtr parameter = OdDbBlockVisibilityParameter::createObject();
  parameter->setPropertyName(OdString(u"Look"));
  // The two names differ only in case, so a comparison that ignored case would pick the first for
  // both and fail the index check below.
  parameter->setStates(states({state(u"On"), state(u"on")}));
  // Before anything is set, the first state is the current one.
  EXPECT_EQ(narrow(parameter->currentStateName()), "On");

  EXPECT_TRUE(parameter->setPropertyValue(connection, text(u"on")));
  EXPECT_EQ(parameter->currentStateIndex(), 1);
  EXPECT_EQ(valueText(parameter->propertyValue(connection)), "1:on");
  EXPECT_EQ(valueText(parameter->connectionValue(connection)), "1:on");
  // The refused values are a name in the wrong case, a number and a null. After each one the
  // earlier choice must still stand, so a refusal may not reset the state.
  for (const OdResBufPtr& refused : {text(u"ON"), OdResBuf::newRbDouble(40, 1.0), OdResBufPtr()}) {
    EXPECT_FALSE(parameter->setPropertyValue(connection, refused));
    EXPECT_EQ(narrow(parameter->currentStateName()), "on");
  }
  // "On" is a valid state name, so it is the connection "X" that is refused: it cannot be set as a
  // property here.
  EXPECT_FALSE(parameter->setPropertyValue(OdString(u"X"), text(u"On")));

  OdArray<OdString> names;
  parameter->connectionNames(names);
  // The parameter's own connection comes last, at index 6, after the six others it reports.
  ASSERT_EQ(names.length(), 7u);
  EXPECT_EQ(narrow(names[6]), "VisibilityState");

  OdDbBlockPropertyDescriptorArray descriptors;
  parameter->describeProperties(descriptors);
  ASSERT_EQ(descriptors.length(), 1u);
  EXPECT_EQ(narrow(descriptors[0].propertyName), "Look");
  EXPECT_EQ(narrow(descriptors[0].connectionName), "VisibilityState");
  EXPECT_EQ(descriptors[0].valueType, 1);
  EXPECT_TRUE(descriptors[0].listRestricted);
  EXPECT_FALSE(descriptors[0].readOnly);
  // The allowed values follow the order in which the states were set, with their case kept.
  ASSERT_EQ(descriptors[0].allowedValues.length(), 2u);
  EXPECT_EQ(valueText(descriptors[0].allowedValues[0]), "1:On");
  EXPECT_EQ(valueText(descriptors[0].allowedValues[1]), "1:on");

  // The instance state carries the name; one in another case keeps the text, not the index.
  EXPECT_TRUE(parameter->hasInstanceState());
  OdResBufPtr saved = parameter->saveInstanceState();
  EXPECT_EQ(valueText(OdResBuf::lastInChain(saved)), "1:on");
  // Changes the name inside the saved chain, as if the state had been renamed since it was saved.
  OdResBuf::lastInChain(saved)->setString(OdString(u"ON"));
  const OdDbBlockVisibilityParameterPtr loaded = OdDbBlockVisibilityParameter::createObject();
  loaded->setStates(states({state(u"On"), state(u"on")}));
  ASSERT_TRUE(loaded->loadInstanceState(saved));
  EXPECT_EQ(narrow(loaded->currentStateName()), "ON");
  // "ON" matches no state, so the index stays at the fresh object's 0 although the name reads
  // "ON". After such a load name and index need not agree, and code using one must not derive the
  // other from it.
  EXPECT_EQ(loaded->currentStateIndex(), 0);
  OdResBufPtr noName = parameter->saveInstanceState();
  // The text is still there, but with the code of a real it no longer counts as a name and the
  // load is refused.
  OdResBuf::lastInChain(noName)->setGroupCode(40);
  EXPECT_FALSE(loaded->loadInstanceState(noName));
}

TEST_F(VisibilityParameter, FilesRestartAtTheFirstStateAndKeepTheStatesInOrder) {
  // Both entries are the same id. Only the counts are checked, and a length of 2 after reading
  // shows that duplicates are kept.
  OdDbObjectIdArray entities;
  for (int i = 0; i < 2; ++i)
    entities.append(database->getLayerZeroId());
  const OdDbBlockVisibilityParameterPtr parameter = OdDbBlockVisibilityParameter::createObject();
  parameter->setAllEntities(entities);
  parameter->setStates(states({state(u"A", ids({entities[0]})), state(u"B", entities)}));
  database->addObject(parameter);
  // The second state is chosen on purpose: only then can a restart at "A" be told from a state
  // that was kept.
  ASSERT_TRUE(parameter->setPropertyValue(OdString(u"VisibilityState"), text(u"B")));

  // A file keeps the ids apart from the values, as this filer does.
  const OdSmartPtr<OdTestStreamDwgFiler> file =
      OdTestStreamDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1027, database);
  parameter->writeDwgFields(file);
  // The same filer is read back, so it has to return to its beginning after the writing.
  file->rewind();
  const OdDbBlockVisibilityParameterPtr fromFile = OdDbBlockVisibilityParameter::createObject();
  ASSERT_EQ(fromFile->readDwgFields(file), eOk);
  EXPECT_EQ(narrow(fromFile->currentStateName()), "A");
  EXPECT_EQ(fromFile->states().length(), 2u);
  EXPECT_EQ(fromFile->states()[1].entities.length(), 2u);
  EXPECT_EQ(fromFile->allEntities().length(), 2u);
  const OdDbBlockVisibilityParameterPtr fromCopy = OdDbBlockVisibilityParameter::createObject();
  // The copy filer carries the current state, so a copy stays at "B", index 1, where the file went
  // back to "A".
  ASSERT_EQ(fromCopy->readDwgFields(dwgOf(parameter, OdDb::kAC1027, OdDb::kCopyFiler)), eOk);
  EXPECT_EQ(narrow(fromCopy->currentStateName()), "B");
  EXPECT_EQ(fromCopy->currentStateIndex(), 1);

  const OdTestDxfFilerPtr dxf = dxfOf(parameter);
  const std::vector<int> codes = ownGroupCodes(*dxf);
  // Searching backwards finds the last marker, and base() of a reverse iterator points one past
  // it, so the expected codes start after the 100.
  const auto marker = std::find(codes.rbegin(), codes.rend(), 100).base();
  // 93 leads the two controlled entities and 92 the two states. State "A" gives 303, 94, one 332
  // and 95; state "B" the same with two 332. Neither state has elements, so nothing follows its
  // 95.
  EXPECT_EQ(std::vector<int>(marker, codes.end()),
            (std::vector<int>{281, 301, 302, 91, 93, 331, 331, 92, 303, 94, 332, 95, 303, 94, 332,
                              332, 95}));
  const OdDbBlockVisibilityParameterPtr fromDxf = OdDbBlockVisibilityParameter::createObject();
  database->addObject(fromDxf);
  ASSERT_EQ(fromDxf->readDxfFields(dxfOf(parameter)), eOk);
  EXPECT_EQ(narrow(fromDxf->currentStateName()), "A");
  EXPECT_EQ(narrow(fromDxf->states()[1].name), "B");

  // A state's groups out of their order break the sequence; a missing marker stops the reading.
  const auto input = [](const std::function<void(OdTestDxfFiler*)>& groups) {
    // The list ends before the visibility parameter's own marker, so each case decides whether to
    // write it.
    return dxfInput(
        {u"AcDbEvalExpr", u"AcDbBlockElement", u"AcDbBlockParameter", u"AcDbBlock1PtParameter"},
        groups);
  };
  // One state is announced and named, but then the element count 95 comes where the entity count
  // 94 is due. An empty state still has to file its 94.
  const OdTestDxfFilerPtr outOfOrder = input([](OdTestDxfFiler* filer) {
    filer->writeSubclassMarker(OdString(u"AcDbBlockVisibilityParameter"));
    filer->writeInt32(92, 1);
    filer->writeString(303, OdString(u"A"));
    filer->writeInt32(95, 0);
  });
  // Wrong order inside a state is thrown as an error, while the missing marker below comes back as
  // the return value. A caller has to handle both.
  EXPECT_EQ(
      errorOf([&] { OdDbBlockVisibilityParameter::createObject()->readDxfFields(outOfOrder); }),
      eBadDxfSequence);
  const OdTestDxfFilerPtr unmarked =
      input([](OdTestDxfFiler* filer) { filer->writeString(301, OdString(u"Look")); });
  EXPECT_EQ(OdDbBlockVisibilityParameter::createObject()->readDxfFields(unmarked), eBadDxfSequence);

  const OdDbBlockVisibilityGripPtr grip = OdDbBlockVisibilityGrip::createObject();
  EXPECT_EQ(groupTexts(*dxfOf(grip), 100).back(), "AcDbBlockVisibilityGrip");
  EXPECT_EQ(OdDbBlockVisibilityGrip::createObject()->readDxfFields(dxfOf(grip)), eOk);
}

// Builds one definition with three circles, a visibility parameter and an action that belongs to a
// state, and inserts it once. The tests change the state through the reference and look at the
// block it then shows.
class VisibilityEvaluation : public DynBlocksTest {
protected:
  void SetUp() override {
    // The base set-up comes first, as the steps below already add a block to the database.
    DynBlocksTest::SetUp();
    std::vector<OdDbEntityPtr> entities;
    for (int i = 0; i < 3; ++i) {
      OdDbCirclePtr circle = OdDbCircle::createObject();
      circle->setRadius(1.0 + i);
      entities.push_back(circle);
    }
    definition = addBlock(OdString(u"DYN"), entities);
    const OdDbObjectIdArray all = entityIds(definition);
    const OdDbEvalGraphPtr graph = addGraph(definition);
    const OdDbBlockVisibilityParameterPtr parameter = addNode<OdDbBlockVisibilityParameter>(graph);
    const TestActionPtr member = addNode<TestAction>(graph);
    parameter->setPropertyName(OdString(u"Look"));
    // Only the first two circles are controlled, and only controlled entities can be hidden. This
    // is why the third stays visible throughout the tests.
    parameter->setAllEntities(ids({all[0], all[1]}));
    // The third entity is in a state but not controlled.
    parameter->setStates(states({state(u"both", ids({all[0], all[1]}), ids({member->objectId()})),
                                 state(u"one", ids({all[1], all[2]})), state(u"none")}));
    // Node ids are kept instead of pointers, because the same id finds the node in the
    // definition's graph and in the reference's own copy.
    parameterNode = parameter->nodeId();
    memberNode = member->nodeId();
    // Inserted last, when the graph and its states are complete.
    reference = insert(definition);
  }

  // Visible (true) or not, per entity of the block the reference shows.
  std::vector<bool> shown() {
    // One entry per circle in the order they were added, so the expected lists can be read by
    // position.
    std::vector<bool> visible;
    for (const OdDbObjectId& id : entityIds(blockOf(reference)))
      visible.push_back(OdDbEntity::cast(id.openObjectOrThrow().get())->visibility() ==
                        OdDb::kVisible);
    return visible;
  }
  bool memberEnabled() {
    // Asks the node in the reference's graph, since marking the elements of a state is done there.
    return OdDbBlockElement::cast(contextOf(reference)->getNode(memberNode).get())->isEnabled();
  }

  OdDbObjectId definition;
  OdDbObjectId reference;
  OdDbEvalNodeId parameterNode = 0;
  OdDbEvalNodeId memberNode = 0;
};

TEST_F(VisibilityEvaluation, HidesTheControlledEntitiesAndShowsTheState) {
  ASSERT_TRUE(propertyOf(reference, "Look")->setValue(text(u"one")));
  // Setting a state gives the reference a block of its own, which is what allows the definition to
  // stay unchanged.
  EXPECT_NE(blockOf(reference), definition);
  // Circle 0 is controlled but not in "one", so it is hidden. Circle 1 is controlled and in the
  // state. Circle 2 is in the state without being controlled.
  EXPECT_EQ(shown(), (std::vector<bool>{false, true, true}));
  EXPECT_FALSE(memberEnabled());
  ASSERT_TRUE(propertyOf(reference, "Look")->setValue(text(u"none")));
  // State "none" lists nothing, so both controlled circles are hidden, and the third stays because
  // it is not controlled.
  EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));
  ASSERT_TRUE(propertyOf(reference, "Look")->setValue(text(u"both")));
  // Both circles come back from hidden, so a change of state must also show entities and not only
  // hide them; the member action is enabled again as well.
  EXPECT_EQ(shown(), (std::vector<bool>{true, true, true}));
  EXPECT_TRUE(memberEnabled());
  // The definition is never touched.
  for (const OdDbObjectId& id : entityIds(definition))
    EXPECT_EQ(OdDbEntity::cast(id.openObjectOrThrow().get())->visibility(), OdDb::kVisible);
}

TEST_F(VisibilityEvaluation, WithoutAStateNothingIsHidden) {
  {
    // The inner block ends the write access to the parameter before the reference's property is
    // looked up.
    const OdDbBlockVisibilityParameterPtr parameter = OdDbBlockVisibilityParameter::cast(
        OdDbEvalGraph::graphOf(definition.openObjectOrThrow(), OdString(u"ACAD_ENHANCEDBLOCK"))
            ->openNode(parameterNode, OdDb::kForWrite)
            .get());
    parameter->setStates({});
  }
  // The property is still offered without any state; it just has no allowed values.
  const OdDbDynBlockReferencePropertyPtr look = propertyOf(reference, "Look");
  OdArray<OdResBufPtr> allowed;
  look->getAllowedValues(allowed);
  EXPECT_TRUE(allowed.isEmpty());
  EXPECT_FALSE(look->setValue(text(u"one")));
  // Starting at the parameter's node gives the failure itself, where setValue reports only false.
  EXPECT_EQ(contextOf(reference)->evaluateFromNode(parameterNode), eInvalidInput);
  // The evaluation has to fail before it hides anything, otherwise the two controlled circles
  // would be gone with no state to bring them back.
  EXPECT_EQ(shown(), (std::vector<bool>{true, true, true}));
}

} // namespace
} // namespace dynblocks_test
