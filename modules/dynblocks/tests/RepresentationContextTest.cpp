// The representation context: the containers it makes, the representation it makes or keeps
// (stripped of the definition's data and tagged), the positional match of entities past tagged
// copies, the base point shift, the attributes that follow locked definitions, the answers of an
// evaluation from a node, and the undo of a change.

#include "DynBlocksTestSupport.h"

#include "modules/dynblocks/elements/OdDbBlock1PtParameter.h"
#include "modules/dynblocks/elements/OdDbBlockBasepointParameter.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/blocks/OdDbBlockReferenceImpl.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/text/OdDbText.h"
#include "database/services/objects/OdDbBlockRepresentationData.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGeScale3d.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <numbers>

namespace dynblocks_test {
namespace {

// Applications whose extended data mark a definition. The fixture puts them on the definition, and
// the tests check that a representation carries none of them.
const OdChar* const kDefinitionApps[] = {u"AcDbBlockRepETag", u"ACAD", u"AcDbDynamicBlockGUID",
                                         u"AcDbDynamicBlockTrueName"};

OdDbLinePtr lineOf(const OdGePoint3d& start, const OdGePoint3d& end) {
  OdDbLinePtr line = OdDbLine::createObject();
  line->setStartPoint(start);
  line->setEndPoint(end);
  return line;
}

// Gives null when the id does not open as a dictionary, and also when the entry is absent or is
// something else, so callers can follow a path and test only the result.
OdDbDictionaryPtr entryDictionary(const OdDbObjectId& dictionaryId, const OdChar* key) {
  const OdDbDictionaryPtr dictionary = OdDbDictionary::cast(dictionaryId.openObjectOrNull().get());
  return dictionary.isNull()
             ? OdDbDictionaryPtr()
             : OdDbDictionary::cast(dictionary->getEntryId(OdString(key)).openObjectOrNull().get());
}

// A dynamic block "DYN" holding the entities, with a graph whose test parameter "value" triggers
// evaluations; the definition carries the extended data and purge preventer of definitions.
class RepresentationContext : public DynBlocksTest {
protected:
  // Builds everything a representation has to be stripped of, then adds the node that lets a test
  // start an evaluation. Tests add further nodes to the graph afterwards, before they insert a
  // reference.
  OdDbObjectId makeDefinition(const std::vector<OdDbEntityPtr>& entities) {
    definition = addBlock(OdString(u"DYN"), entities);
    const OdDbObjectPtr block = definition.openObjectOrThrow(OdDb::kForWrite);
    // The true name is passed over because addBlock has already given it to the block; the other
    // three are attached here.
    for (const OdChar* application : kDefinitionApps) {
      if (OdString(application) == u"AcDbDynamicBlockTrueName")
        continue;
      // Extended data can be attached only under a registered application name, so the
      // registration comes first.
      database->newRegApp(OdString(application));
      const OdResBufPtr xdata = OdResBuf::newRbFromWideChars(1001, application);
      xdata->setNext(OdResBuf::newRbInt16(1070, 1));
      block->setXData(xdata);
    }
    // The graph is added before the extension dictionary is opened, because that open throws when
    // there is no dictionary yet.
    graph = addGraph(definition);
    const OdDbDictionaryPtr dictionary =
        OdDbDictionary::cast(block->extensionDictionary().openObjectOrThrow(OdDb::kForWrite).get());
    dictionary->setEntry(OdString(u"AcDbDynamicBlockRoundTripPurgePreventer"),
                         OdDbDynamicBlockPurgePreventer::createObject());
    trigger = addNode<TestParameter>(graph);
    // The kept value becomes the property "value" of each reference, starting at 0; change() sets
    // it.
    trigger->keep(OdString(u"value"), OdResBuf::newRbDouble(40, 0));
    return definition;
  }
  // Setting the property evaluates the graph for this reference and commits the result to its
  // representation, so it is the shortest way to a full update. Returns whether the value was
  // accepted.
  bool change(const OdDbObjectId& reference, double value) {
    return propertyOf(reference, "value")->setValue(OdResBuf::newRbDouble(40, value));
  }

  OdDbObjectId definition;
  // Held open by the fixture; a test that undoes has to release this and the trigger first.
  OdDbEvalGraphPtr graph;
  TestParameterPtr trigger;
};

// Asking for the properties is enough to attach a context and make its containers, but it
// evaluates nothing: there is no representation yet, and the graph copy exists without its nodes
// loaded.
TEST_F(RepresentationContext, AttachMakesHardOwningContainersAndTheDefinitionsData) {
  makeDefinition({lineOf({0, 0, 0}, {1, 0, 0})});
  const OdDbObjectId reference = insert(definition);
  propertiesOf(reference);
  const OdDbBlockRepresentationContextPtr context = contextOf(reference);
  ASSERT_FALSE(context.isNull());
  EXPECT_EQ(context->referenceId(), reference);
  EXPECT_EQ(context->definitionId(), definition);
  EXPECT_EQ(context->graphId(), graph->objectId());
  EXPECT_TRUE(context->representationId().isNull());
  EXPECT_NE(context->graphCopy(), nullptr);
  // The nodes of the copy are brought in only when needed; a mere query of the context must not
  // load them.
  EXPECT_FALSE(context->graphCopy()->nodesResident());

  // The containers are nested: the extension dictionary holds the representation dictionary, that
  // holds the application data, and that holds the instance data the context writes its states to.
  const OdDbObjectId extension = reference.openObjectOrThrow()->extensionDictionary();
  const OdDbDictionaryPtr representation = entryDictionary(extension, u"AcDbBlockRepresentation");
  ASSERT_FALSE(representation.isNull());
  const OdDbDictionaryPtr appData = entryDictionary(representation->objectId(), u"AppDataCache");
  ASSERT_FALSE(appData.isNull());
  const OdDbDictionaryPtr instanceData =
      entryDictionary(appData->objectId(), u"ACAD_ENHANCEDBLOCKDATA");
  ASSERT_FALSE(instanceData.isNull());
  // The context has to keep the id of this very dictionary and not of another one made beside it.
  EXPECT_EQ(instanceData->objectId(), context->instanceDataId());
  for (const OdDbDictionaryPtr& dictionary : {representation, appData, instanceData})
    EXPECT_TRUE(dictionary->isTreatElementsAsHard());
  const OdDbBlockRepresentationDataPtr data = OdDbBlockRepresentationData::cast(
      representation->getEntryId(OdString(u"AcDbRepData")).openObjectOrThrow().get());
  ASSERT_FALSE(data.isNull());
  EXPECT_EQ(data->version(), 1);
  // The representation data points back to the definition, so the definition can be found even
  // after the reference shows an anonymous block.
  EXPECT_EQ(data->blockId(), definition);

  // A block without its true name is no definition, graph or not.
  EXPECT_TRUE(OdDbBlockRepresentationContext::isDynamicBlockDefinition(definition));
  const OdDbObjectId plain = addBlock(OdString(u"PLAIN"), {}, false);
  addGraph(plain);
  EXPECT_FALSE(OdDbBlockRepresentationContext::isDynamicBlockDefinition(plain));
}

// Both references start on the definition itself. Changing one must give it a block of its own and
// leave the definition and the other reference as they were.
TEST_F(RepresentationContext, ASharedRepresentationIsReplacedAtTheFirstEvaluation) {
  makeDefinition({lineOf({0, 0, 0}, {1, 0, 0})});
  const OdDbObjectId first = insert(definition);
  const OdDbObjectId second = insert(definition);
  ASSERT_TRUE(change(first, 1));
  const OdDbObjectId own = blockOf(first);
  EXPECT_NE(own, definition);
  EXPECT_EQ(blockOf(second), definition);
  const OdDbBlockTableRecordPtr definitionBlock =
      OdDbBlockTableRecord::cast(definition.openObjectOrThrow().get());
  EXPECT_EQ(narrow(definitionBlock->getName()), "DYN");
  EXPECT_FALSE(definitionBlock->isAnonymous());

  // The representation: anonymous, inserted by the reference alone, stripped and tagged.
  const OdDbBlockTableRecordPtr representation =
      OdDbBlockTableRecord::cast(own.openObjectOrThrow().get());
  EXPECT_TRUE(representation->isAnonymous());
  // Finding the prefix at position 0 is a test for a name that starts with "*U"; the number after
  // it is left open.
  EXPECT_EQ(narrow(representation->getName()).rfind("*U", 0), 0u);
  OdArray<OdDbObjectId> inserting;
  representation->getBlockReferenceIds(inserting);
  ASSERT_EQ(inserting.length(), 1u);
  EXPECT_EQ(inserting[0], first);
  for (const OdChar* application : kDefinitionApps)
    EXPECT_TRUE(representation->getXData(OdString(application)).isNull())
        << narrow(OdString(application));
  EXPECT_TRUE(OdDbEvalGraph::graphOf(representation, OdString(u"ACAD_ENHANCEDBLOCK")).isNull());
  // Both the graph and the purge preventer were kept under this dictionary, so its absence covers
  // the two together.
  EXPECT_TRUE(representation->extensionDictionary().isNull());
  std::vector<std::string> tag;
  // Walks the whole chain, so an extra item after the handle fails as well. The handle is
  // formatted here on its own, in hexadecimal, to compare with that of the definition.
  for (OdResBufPtr item = representation->getXData(OdString(u"AcDbBlockRepBTag")); item;
       item = item->next())
    tag.push_back(item->groupCode() == 1005 ? "1005:" + narrow(item->getHandle().toHexString())
                                            : valueText(item));
  EXPECT_EQ(tag,
            (std::vector<std::string>{"1001:AcDbBlockRepBTag", "1070:1",
                                      "1005:" + narrow(definition.getHandle().toHexString())}));
  // Although the reference shows the anonymous block, the query must lead back to the definition.
  EXPECT_EQ(OdDbDynBlockReference(OdDbBlockReference::cast(first.openObjectOrThrow().get()).get())
                .dynamicBlockTableRecord(),
            definition);

  // Its own representation stays; one shared with another reference is replaced.
  ASSERT_TRUE(change(first, 2));
  // With no other reference on it, the block is updated in place; a new one for each change would
  // leave the old ones behind.
  EXPECT_EQ(blockOf(first), own);
  // Puts the second reference on the first one's block by hand, which makes that block shared. The
  // next change may no longer write to it, or the second reference would change as well.
  OdDbBlockReference::cast(second.openObjectOrThrow(OdDb::kForWrite).get())
      ->setBlockTableRecord(own);
  ASSERT_TRUE(change(first, 3));
  EXPECT_NE(blockOf(first), own);
  EXPECT_NE(blockOf(first), definition);
  EXPECT_EQ(blockOf(second), own);
}

// Entities are paired by their place in the block, not by an id, so tagged copies on either side
// have to be left out of the count or the pairs would shift.
TEST_F(RepresentationContext, EntitiesMatchByPositionPastTaggedCopies) {
  database->newRegApp(OdString(u"AcDbBlockArrayActionBEDITTag"));
  OdDbLinePtr editCopy = lineOf({9, 9, 0}, {9, 8, 0});
  const OdResBufPtr tag = OdResBuf::newRbFromWideChars(1001, u"AcDbBlockArrayActionBEDITTag");
  tag->setNext(OdResBuf::newRbInt16(1070, 1));
  editCopy->setXData(tag);
  // The tagged line comes first, so counting it would shift the place of both real lines by one.
  makeDefinition({editCopy, lineOf({0, 0, 0}, {1, 0, 0}), lineOf({0, 1, 0}, {1, 1, 0})});
  const OdDbObjectIdArray defined = entityIds(definition);
  const OdDbObjectId reference = insert(definition);
  propertiesOf(reference);
  const OdDbBlockRepresentationContextPtr context = contextOf(reference);
  // Makes the representation directly, without setting a property.
  context->updateRepresentation();
  // The copy of the edit-time array copy went with the array copies.
  OdDbObjectIdArray shown = entityIds(blockOf(reference));
  ASSERT_EQ(shown.length(), 2u);

  // An array copy made in the representation after the first line is passed over too.
  {
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(blockOf(reference).openObjectOrThrow(OdDb::kForWrite).get());
    database->newRegApp(OdString(u"AcDbBlockArrayActionTag"));
    const OdDbLinePtr arrayCopy = lineOf({5, 5, 0}, {6, 5, 0});
    const OdResBufPtr arrayTag = OdResBuf::newRbFromWideChars(1001, u"AcDbBlockArrayActionTag");
    arrayTag->setNext(OdResBuf::newRbInt16(1070, 1));
    arrayCopy->setXData(arrayTag);
    block->appendEntity(arrayCopy);
  }
  OdDbObjectIdArray wanted;
  // The ids are asked for in reverse order, and the answers must follow the request: found[0] is
  // the line at y = 1. In the definition it is third, but second once the tagged line is left out,
  // as it is in the representation.
  wanted.append(defined[2]);
  wanted.append(defined[1]);
  OdDbEntityPtrArray found;
  ASSERT_TRUE(context->mapDefinitionEntities(wanted, found));
  EXPECT_EQ(OdDbLine::cast(found[0].get())->startPoint(), OdGePoint3d(0, 1, 0));
  EXPECT_EQ(OdDbLine::cast(found[1].get())->startPoint(), OdGePoint3d(0, 0, 0));
  // Only the tagged copy goes; the two lines paired above remain.
  context->removeArrayCopies();
  EXPECT_EQ(entityIds(blockOf(reference)).length(), 2u);

  // A representation that lost an entity answers false and keeps within its entities.
  shown = entityIds(blockOf(reference));
  // Erasing the second line leaves one entity, so the second place asked for below no longer
  // exists.
  OdDbEntity::cast(shown[1].openObjectOrThrow(OdDb::kForWrite).get())->erase();
  wanted.clear();
  wanted.append(defined[2]);
  EXPECT_FALSE(context->mapDefinitionEntities(wanted, found));
}

// Moving the base point to the block's origin has to be invisible in the drawing: what the
// entities lose in the block, the reference gains in its position, through its rotation and scale.
TEST_F(RepresentationContext, BasePointShiftsTheEntitiesAndMovesTheReference) {
  makeDefinition({lineOf({5, 0, 0}, {6, 0, 0})});
  const OdDbBlockBasepointParameterPtr basePoint = addNode<OdDbBlockBasepointParameter>(graph);
  basePoint->transformBy(OdGeMatrix3d::translation(OdGeVector3d(5, 0, 0)));
  ASSERT_EQ(basePoint->updatedLocation(), OdGePoint3d(5, 0, 0));
  const OdDbObjectId reference = insert(definition, OdGePoint3d(10, 10, 0));
  {
    const OdDbBlockReferencePtr placed =
        OdDbBlockReference::cast(reference.openObjectOrThrow(OdDb::kForWrite).get());
    placed->setRotation(std::numbers::pi / 2);
    placed->setScaleFactors(OdGeScale3d(2, 2, 2));
  }
  // The entities move by (-5, 0, 0), which brings the line's start to the origin. For the
  // reference the shift (5, 0, 0) is doubled to (10, 0, 0) and turned a quarter to (0, 10, 0), so
  // (10, 10, 0) becomes (10, 20, 0).
  ASSERT_TRUE(change(reference, 1));
  const OdDbLinePtr line =
      OdDbLine::cast(entityIds(blockOf(reference))[0].openObjectOrThrow().get());
  EXPECT_TRUE(line->startPoint().isEqualTo(OdGePoint3d(0, 0, 0)));
  const auto position = [&] {
    return OdDbBlockReference::cast(reference.openObjectOrThrow().get())->position();
  };
  EXPECT_TRUE(position().isEqualTo(OdGePoint3d(10, 20, 0)));
  // At the origin now: the next commit shifts nothing.
  ASSERT_TRUE(change(reference, 2));
  EXPECT_TRUE(position().isEqualTo(OdGePoint3d(10, 20, 0)));
  EXPECT_TRUE(line->startPoint().isEqualTo(OdGePoint3d(0, 0, 0)));
}

// Attributes are paired with definitions by tag and in order, each definition serving one
// attribute. With one definition and two attributes of the same tag, only the first may move.
TEST_F(RepresentationContext, LockedAttributesFollowTheirDefinitionsInOrder) {
  OdDbAttributeDefinitionPtr definitionOfTag = OdDbAttributeDefinition::createObject();
  definitionOfTag->setTag(OdString(u"T"));
  definitionOfTag->setPosition(OdGePoint3d(1, 2, 0));
  definitionOfTag->setPositionLocked(true);
  makeDefinition({definitionOfTag});
  const OdDbObjectId reference = insert(definition, OdGePoint3d(10, 0, 0));
  OdDbObjectId attributes[2];
  {
    const OdDbBlockReferencePtr placed =
        OdDbBlockReference::cast(reference.openObjectOrThrow(OdDb::kForWrite).get());
    // The two attributes are alike in tag, position and lock, so nothing but their order can tell
    // them apart.
    for (OdDbObjectId& id : attributes) {
      const OdDbAttributePtr attribute = OdDbAttribute::createObject();
      attribute->setTag(OdString(u"T"));
      attribute->setPosition(OdGePoint3d(50, 50, 0));
      attribute->setPositionLocked(true);
      id = placed->appendAttribute(attribute);
    }
  }
  ASSERT_TRUE(change(reference, 1));
  const auto positionOf = [](const OdDbObjectId& id) {
    return OdDbAttribute::cast(id.openObjectOrThrow().get())->position();
  };
  // The definition's (1, 2, 0) is carried into the drawing by the insertion at (10, 0, 0).
  EXPECT_TRUE(positionOf(attributes[0]).isEqualTo(OdGePoint3d(11, 2, 0)));
  EXPECT_TRUE(positionOf(attributes[1]).isEqualTo(OdGePoint3d(50, 50, 0)));
}

// The same call is made twice, first with a node that fails and then without, so the only
// difference is whether the evaluation succeeds.
TEST_F(RepresentationContext, EvaluationFromANodeCommitsOnlyWhenItSucceeds) {
  makeDefinition({lineOf({0, 0, 0}, {1, 0, 0})});
  const OdDbBlockPointParameterPtr point = addNode<OdDbBlockPointParameter>(graph);
  const OdDbEvalNodeId failing = addTestNode(graph);
  // The link makes the test node depend on the point, so an evaluation that starts at the point
  // also reaches the failing node.
  graph->linkNodes(point->nodeId(), failing);
  const OdDbObjectId reference = insert(definition);
  propertiesOf(reference);
  const OdDbBlockRepresentationContextPtr context = contextOf(reference);
  // A commit leaves an entry in the instance data under the node id written as a decimal number;
  // its presence tells whether anything was saved.
  const auto committed = [&] {
    return !OdDbDictionary::cast(context->instanceDataId().openObjectOrThrow().get())
                ->getEntryId(OdString().format(u"%d", OdInt32(point->nodeId())))
                .isNull();
  };
  failingNodes().insert(failing);
  EXPECT_EQ(context->evaluateFromNode(point->nodeId()), eInvalidInput);
  // A failed evaluation may leave no state behind, not even that of the point, which was evaluated
  // before the failing node.
  EXPECT_FALSE(committed());
  // Without this the second call would fail in the same way.
  failingNodes().clear();
  EXPECT_EQ(context->evaluateFromNode(point->nodeId()), eOk);
  EXPECT_TRUE(committed());
}

// Undo restores the saved states in the database, but the graph copy in memory knows nothing of
// that. It has to be dropped, or the next query would answer with the undone value.
TEST_F(RepresentationContext, UndoDropsTheCopyOfTheContextTheReferenceHasThen) {
  makeDefinition({lineOf({0, 0, 0}, {1, 0, 0})});
  const OdDbObjectId reference = insert(definition);
  const OdDbDynBlockReferencePropertyPtr value = propertyOf(reference, "value");
  // Nothing held open across the undo steps; the representation is the reference's already.
  const OdDbObjectId graphId = graph->objectId();
  graph.release();
  trigger.release();
  ASSERT_TRUE(value->setValue(OdResBuf::newRbDouble(40, 0)));
  database->startUndoRecord();
  ASSERT_TRUE(value->setValue(OdResBuf::newRbDouble(40, 1)));
  ASSERT_NE(contextOf(reference)->graphCopy(), nullptr);
  database->undo();
  // The context itself stays attached; only its copy is gone.
  EXPECT_EQ(contextOf(reference)->graphCopy(), nullptr);
  // The next query rebuilds the copy from the saved states.
  EXPECT_EQ(valueText(value->value()), "40:0");

  // The context that wrote the record is gone: the one attached since is reached.
  database->startUndoRecord();
  // This change writes the undo record while the old context is still attached; the replacement
  // comes after it.
  ASSERT_TRUE(value->setValue(OdResBuf::newRbDouble(40, 2)));
  {
    const OdDbBlockReferencePtr placed =
        OdDbBlockReference::cast(reference.openObjectOrThrow().get());
    const OdDbBlockRepresentationContextPtr replacement =
        OdDbBlockRepresentationContext::createRepresentationContext();
    // The new context makes a graph copy of its own, which the undo must drop although another
    // context wrote the record.
    replacement->attach(OdDbDynBlockReference(placed), placed,
                        OdDbEvalGraph::cast(graphId.openObjectOrThrow().get()));
  }
  ASSERT_NE(contextOf(reference)->graphCopy(), nullptr);
  database->undo();
  EXPECT_EQ(contextOf(reference)->graphCopy(), nullptr);

  // A reference erased since the change is passed over.
  database->startUndoRecord();
  ASSERT_TRUE(value->setValue(OdResBuf::newRbDouble(40, 3)));
  {
    const OdDbBlockReferencePtr erased =
        OdDbBlockReference::cast(reference.openObjectOrThrow(OdDb::kForWrite).get());
    // The erase is kept out of the undo record. Otherwise undo would bring the reference back and
    // the case of an erased one would not be reached.
    erased->suspendUndoRecording(true);
    erased->erase();
  }
  // Undo must finish without throwing, although the record still names the erased reference.
  EXPECT_EQ(errorOf([&] { database->undo(); }), eOk);
}

} // namespace
} // namespace dynblocks_test
