// The dynamic block reference: what makes a reference one of a dynamic block, its properties in
// node order, setValue's answers (refused, failed but committed with its history), resetting
// and turning it into a reference of a plain block.

#include "DynBlocksTestSupport.h"

#include "modules/dynblocks/elements/OdDbBlock1PtParameter.h"
#include "modules/dynblocks/elements/OdDbBlockLookupAction.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/blocks/OdDbBlockReferenceImpl.h"
#include "database/entities/curves/OdDbCurves.h"

#include <gtest/gtest.h>

namespace dynblocks_test {
namespace {

using DynBlockReference = DynBlocksTest;

OdDbEntityPtr circle() {
  OdDbCirclePtr made = OdDbCircle::createObject();
  made->setRadius(1);
  return made;
}

// Read mode is the default. Tests that call resetBlock or convertToStaticBlock ask for write mode,
// since those calls may change the reference.
OdDbBlockReferencePtr referenceOf(const OdDbObjectId& id, OdDb::OpenMode mode = OdDb::kForRead) {
  return OdDbBlockReference::cast(id.openObjectOrThrow(mode).get());
}

// Gives the block the representation tag naming the handle.
void tagAsRepresentation(OdDbDatabase* database, const OdDbObjectId& block,
                         const OdDbHandle& handle) {
  // The application name is registered before xdata carrying it is attached, because xdata may
  // refer only to registered applications.
  database->newRegApp(OdString(u"AcDbBlockRepBTag"));
  const OdResBufPtr tag = OdResBuf::newRbFromWideChars(1001, u"AcDbBlockRepBTag");
  // setNext returns the item it has just linked, so the chain grows at its tail as 1001, 1070,
  // 1005. The handle therefore lands in the 1005 item and not in the head.
  tag->setNext(OdResBuf::newRbInt16(1070, 1))->setNext(OdResBuf::newRb(1005))->setHandle(handle);
  block.openObjectOrThrow(OdDb::kForWrite)->setXData(tag);
}

// Each half checks one side of the rule: the tag counts when its handle leads to a block that is
// itself a dynamic definition, and neither a graph nor a tag alone is enough.
TEST_F(DynBlockReference, OnlyDefinitionsAndTheirRepresentationsAreDynamic) {
  // A plain block, even with a graph; a block tagged with a handle no object has; one tagged
  // with a block that is no definition.
  const OdDbObjectId plain = addBlock(OdString(u"PLAIN"), {circle()}, false);
  addGraph(plain);
  const OdDbObjectId lost = addBlock(OdString(u"LOST"), {circle()}, false);
  tagAsRepresentation(database, lost, OdDbHandle(0xFFFFF));
  const OdDbObjectId wrong = addBlock(OdString(u"WRONG"), {circle()}, false);
  tagAsRepresentation(database, wrong, plain.getHandle());
  for (const OdDbObjectId& block : {plain, lost, wrong}) {
    const OdDbObjectId reference = insert(block);
    // Opened for write so that the reset and the conversion below could take effect. The closing
    // comparison of the block id then proves that both left the reference alone.
    OdDbDynBlockReference dynamic(referenceOf(reference, OdDb::kForWrite));
    EXPECT_FALSE(dynamic.isDynamicBlock());
    EXPECT_TRUE(dynamic.dynamicBlockTableRecord().isNull());
    EXPECT_TRUE(dynamic.anonymousBlockTableRecord().isNull());
    OdDbDynBlockReferencePropertyArray properties;
    dynamic.getBlockProperties(properties);
    EXPECT_TRUE(properties.isEmpty());
    dynamic.resetBlock();
    EXPECT_FALSE(dynamic.convertToStaticBlock(OdString(u"STATIC")));
    EXPECT_EQ(blockOf(reference), block);
  }

  // A representation names its definition.
  const OdDbObjectId definition = addBlock(OdString(u"DYN"), {circle()});
  addGraph(definition);
  // An anonymous block is requested with the bare prefix "*U", so later code has to go by the
  // returned id and not by this name.
  const OdDbObjectId shown = addBlock(OdString(u"*U"), {circle()}, false);
  tagAsRepresentation(database, shown, definition.getHandle());
  const OdDbDynBlockReference dynamic(referenceOf(insert(shown)));
  EXPECT_TRUE(dynamic.isDynamicBlock());
  EXPECT_EQ(dynamic.dynamicBlockTableRecord(), definition);
  EXPECT_EQ(dynamic.anonymousBlockTableRecord(), shown);
}

// The point parameter yields two properties from its one position name, "pos X" and "pos Y", and
// the test parameter yields one per kept value, so one call gives four entries.
TEST_F(DynBlockReference, PropertiesComeInNodeOrderAndAppendPerCall) {
  const OdDbObjectId definition = addBlock(OdString(u"DYN"), {circle()});
  const OdDbEvalGraphPtr graph = addGraph(definition);
  const OdDbBlockPointParameterPtr point = addNode<OdDbBlockPointParameter>(graph);
  point->setPositionName(OdString(u"pos"));
  // This node sits between the two parameters and contributes no property. The expected list goes
  // straight from the point's entries to "a", which shows that such nodes are passed over without
  // disturbing the order.
  addTestNode(graph);
  const TestParameterPtr values = addNode<TestParameter>(graph);
  values->keep(OdString(u"a"), OdResBuf::newRbDouble(40, 1));
  values->keep(OdString(u"b"), OdResBuf::newRbFromWideChars(1, u"x"));
  const OdDbObjectId reference = insert(definition);
  const OdDbDynBlockReference dynamic(referenceOf(reference));
  EXPECT_TRUE(dynamic.isDynamicBlock());
  EXPECT_TRUE(dynamic.anonymousBlockTableRecord().isNull());
  OdDbDynBlockReferencePropertyArray properties;
  dynamic.getBlockProperties(properties);
  // The second call gets the same array without clearing it. Four entries become eight, so a
  // caller that wants a fresh list must empty the array itself.
  dynamic.getBlockProperties(properties);
  std::vector<std::string> names;
  // The node id is joined to the name so that the comparison also covers which element owns the
  // property. With node id 3, for example, the first entry would read "pos X@3".
  for (const OdDbDynBlockReferencePropertyPtr& property : properties)
    names.push_back(narrow(property->propertyName()) + "@" + std::to_string(property->nodeId()));
  const std::string p = "@" + std::to_string(point->nodeId());
  const std::string v = "@" + std::to_string(values->nodeId());
  EXPECT_EQ(names, (std::vector<std::string>{"pos X" + p, "pos Y" + p, "a" + v, "b" + v,
                                             "pos X" + p, "pos Y" + p, "a" + v, "b" + v}));
  // Index 3 is "b", the last entry of the first call. valueText writes the group code, a colon and
  // the value, here "1:x".
  EXPECT_EQ(valueText(properties[3]->value()), "1:x");
}

// A false from setValue has two meanings here. For a refused property the reference keeps its
// block, while for a failed evaluation the reference has already moved to another block and its
// data is stored.
TEST_F(DynBlockReference, SetValueRefusesOrCommitsAndRecordsItsHistory) {
  const OdDbObjectId definition = addBlock(OdString(u"DYN"), {circle()});
  const OdDbEvalGraphPtr graph = addGraph(definition);
  const TestParameterPtr values = addNode<TestParameter>(graph);
  // Both properties are kept with the same code and value, so their names are all that sets them
  // apart in this setup.
  values->keep(OdString(u"readOnly"), OdResBuf::newRbDouble(40, 1));
  values->keep(OdString(u"refused"), OdResBuf::newRbDouble(40, 1));
  const OdDbBlockLookUpParameterPtr lookup = addNode<OdDbBlockLookUpParameter>(graph);
  const OdDbBlockLookupActionPtr table = addNode<OdDbBlockLookupAction>(graph);
  lookup->setPropertyName(OdString(u"Choice"));
  // Parameter and table point at each other: the parameter stores the action's node id, and the
  // column below stores the parameter's. Both nodes must be in the graph first, because the ids
  // come from there.
  lookup->setLookupActionNodeId(table->nodeId());
  OdDbBlockLookupAction::LookupColumnArray columns;
  columns.append(OdDbBlockLookupAction::LookupColumn());
  columns[0].nodeId = lookup->nodeId();
  // Group code 1 marks text and matches the code of the values passed to setValue further down.
  columns[0].valueType = 1;
  columns[0].propertyName = OdString(u"lookupString");
  OdArray<OdString> cells;
  cells.append(OdString(u"one"));
  // One row times one column needs exactly one cell, "one".
  table->setLookupTable(1, cells, columns);
  // The choice drives an element whose evaluation fails.
  const OdDbEvalNodeId failing = addTestNode(graph);
  // The edge runs from the lookup parameter to the failing node, so a change of the choice reaches
  // that node during evaluation. Without it the failure would not be tied to the choice.
  graph->linkNodes(lookup->nodeId(), failing);
  failingNodes().insert(failing);
  const OdDbObjectId reference = insert(definition);

  EXPECT_TRUE(propertyOf(reference, "readOnly")->readOnly());
  EXPECT_FALSE(propertyOf(reference, "readOnly")->setValue(OdResBuf::newRbDouble(40, 2)));
  EXPECT_FALSE(propertyOf(reference, "refused")->setValue(OdResBuf::newRbDouble(40, 2)));
  // Refused: the reference still shows the definition.
  EXPECT_EQ(blockOf(reference), definition);

  // The evaluation fails: false, yet the states and the history are written.
  const OdDbDynBlockReferencePropertyPtr choice = propertyOf(reference, "Choice");
  // "two" is not in the table, whose single cell is "one", yet it is the value the history is
  // expected to hold below.
  EXPECT_FALSE(choice->setValue(OdResBuf::newRbFromWideChars(1, u"two")));
  EXPECT_NE(blockOf(reference), definition);
  const OdDbObjectPtr placed = reference.openObjectOrThrow();
  // The loop descends one dictionary per key: from the extension dictionary to
  // AcDbBlockRepresentation, then to AppDataCache. Afterwards the id names the innermost
  // dictionary, which holds both the states and the history.
  OdDbObjectId id = placed->extensionDictionary();
  for (const OdChar* key : {u"AcDbBlockRepresentation", u"AppDataCache"})
    id = OdDbDictionary::cast(id.openObjectOrThrow().get())->getEntryId(OdString(key));
  const OdDbDictionaryPtr appData = OdDbDictionary::cast(id.openObjectOrThrow().get());
  const OdDbDictionaryPtr states = OdDbDictionary::cast(
      appData->getEntryId(OdString(u"ACAD_ENHANCEDBLOCKDATA")).openObjectOrThrow().get());
  OdString key;
  // States are keyed by the node id written in decimal, so node 2 would be found under "2".
  EXPECT_FALSE(states->getEntryId(key.format(u"%d", OdInt32(lookup->nodeId()))).isNull());
  const OdDbXrecordPtr history = OdDbXrecord::cast(
      appData->getEntryId(OdString(u"ACAD_ENHANCEDBLOCKHISTORY")).openObjectOrThrow().get());
  ASSERT_FALSE(history.isNull());
  // The newest value closes the record's chain, so the last item is enough to identify the change.
  EXPECT_EQ(valueText(OdResBuf::lastInChain(history->getResBufChain())), "1:two");

  // Without a representation context nothing is read or set.
  OdDbBlockReferenceImpl::getImpl(referenceOf(reference))->setRepresentationContext(nullptr);
  EXPECT_TRUE(choice->value().isNull());
  EXPECT_FALSE(choice->setValue(OdResBuf::newRbFromWideChars(1, u"one")));
}

TEST_F(DynBlockReference, ResetShowsTheDefinitionAndDropsTheData) {
  const OdDbObjectId definition = addBlock(OdString(u"DYN"), {circle()});
  const OdDbEvalGraphPtr graph = addGraph(definition);
  const TestParameterPtr values = addNode<TestParameter>(graph);
  values->keep(OdString(u"v"), OdResBuf::newRbDouble(40, 1));
  const OdDbObjectId reference = insert(definition);
  // The reference of the definition itself: nothing to reset.
  OdDbDynBlockReference(referenceOf(reference, OdDb::kForWrite)).resetBlock();
  EXPECT_EQ(blockOf(reference), definition);

  // The first round leaves nothing else in the extension dictionary, so the reset removes the
  // dictionary as well. The second adds an unrelated entry, and then only the representation entry
  // may go.
  for (const bool otherEntry : {false, true}) {
    SCOPED_TRACE(otherEntry);
    // Setting the value moves the reference off the definition and creates the extension
    // dictionary that the second round opens below, so it has to come first in each round.
    ASSERT_TRUE(propertyOf(reference, "v")->setValue(OdResBuf::newRbDouble(40, 2)));
    const OdDbObjectId shown = blockOf(reference);
    ASSERT_NE(shown, definition);
    if (otherEntry) {
      const OdDbDictionaryPtr extension = OdDbDictionary::cast(
          referenceOf(reference)->extensionDictionary().openObjectOrThrow(OdDb::kForWrite).get());
      extension->setEntry(OdString(u"OTHER"), OdDbXrecord::createObject());
    }
    // Built after the value was set, so that it picks up the representation as its anonymous
    // block.
    OdDbDynBlockReference dynamic(referenceOf(reference, OdDb::kForWrite));
    EXPECT_EQ(dynamic.anonymousBlockTableRecord(), shown);
    dynamic.resetBlock();
    EXPECT_EQ(blockOf(reference), definition);
    // The object still reports the old representation after the reset, although the reference no
    // longer shows it, and that block is not erased.
    EXPECT_EQ(dynamic.anonymousBlockTableRecord(), shown);
    EXPECT_FALSE(shown.isErased());
    const OdDbObjectId extension = referenceOf(reference)->extensionDictionary();
    EXPECT_EQ(extension.isNull(), !otherEntry);
    if (otherEntry) {
      const OdDbDictionaryPtr dictionary =
          OdDbDictionary::cast(extension.openObjectOrThrow().get());
      EXPECT_FALSE(dictionary->hasEntryNamed(OdString(u"AcDbBlockRepresentation")));
    }
    // The values are the definition's again.
    EXPECT_EQ(valueText(propertyOf(reference, "v")->value()), "40:1");
  }
}

TEST_F(DynBlockReference, StaticBlockTakesTheRepresentationWithoutDynamicData) {
  const OdDbObjectId definition = addBlock(OdString(u"DYN"), {circle()});
  const OdDbEvalGraphPtr graph = addGraph(definition);
  addNode<TestParameter>(graph)->keep(OdString(u"v"), OdResBuf::newRbDouble(40, 1));
  const OdDbObjectId reference = insert(definition);
  OdDbDynBlockReference dynamic(referenceOf(reference, OdDb::kForWrite));
  // The reference shows the definition directly at this point, so the conversion has to supply a
  // separate block named "STATIC" and cannot simply rename the one in use.
  ASSERT_TRUE(dynamic.convertToStaticBlock(OdString(u"STATIC")));
  EXPECT_FALSE(dynamic.isDynamicBlock());
  const OdDbObjectId block = blockOf(reference);
  EXPECT_NE(block, definition);
  const OdDbBlockTableRecordPtr record =
      OdDbBlockTableRecord::cast(block.openObjectOrThrow().get());
  EXPECT_EQ(narrow(record->getName()), "STATIC");
  EXPECT_FALSE(record->isAnonymous());
  EXPECT_TRUE(record->getXData(OdString(u"AcDbBlockRepBTag")).isNull());
  EXPECT_TRUE(record->getXData(OdString(u"AcDbDynamicBlockTrueName")).isNull());
  // The new block must list this reference as its one insert, which shows that the reference was
  // properly moved and not merely given another id.
  OdArray<OdDbObjectId> inserting;
  record->getBlockReferenceIds(inserting);
  ASSERT_EQ(inserting.length(), 1u);
  EXPECT_EQ(inserting[0], reference);
  // The earlier check asked the object that did the conversion. This one builds a new object, so
  // the answer comes from the reference's stored state.
  EXPECT_FALSE(OdDbDynBlockReference(referenceOf(reference)).isDynamicBlock());
  EXPECT_TRUE(referenceOf(reference)->extensionDictionary().isNull());
  // The definition is untouched.
  EXPECT_TRUE(OdDbBlockRepresentationContext::isDynamicBlockDefinition(definition));
  EXPECT_FALSE(
      OdDbEvalGraph::graphOf(definition.openObjectOrThrow(), OdString(u"ACAD_ENHANCEDBLOCK"))
          .isNull());
}

TEST_F(DynBlockReference, AReferenceOutsideTheDatabaseChangesAPrivateCopy) {
  database->newRegApp(OdString(u"AcDbBlockArrayActionTag"));
  const OdDbEntityPtr arrayCopy = circle();
  const OdResBufPtr tag = OdResBuf::newRbFromWideChars(1001, u"AcDbBlockArrayActionTag");
  tag->setNext(OdResBuf::newRbInt16(1070, 1));
  arrayCopy->setXData(tag);
  // The second circle carries the array tag before it enters the block, so the definition starts
  // with one ordinary entity and one array copy.
  const OdDbObjectId definition = addBlock(OdString(u"DYN"), {circle(), arrayCopy});
  const OdDbEvalGraphPtr graph = addGraph(definition);
  addNode<TestParameter>(graph)->keep(OdString(u"v"), OdResBuf::newRbDouble(40, 1));

  // Without a reference in the database there is nowhere to keep the data.
  const OdDbBlockReferencePtr transient = OdDbBlockReference::createObject();
  transient->setBlockTableRecord(definition);
  OdDbDynBlockReferencePropertyArray properties;
  EXPECT_EQ(errorOf([&] { OdDbDynBlockReference(transient).getBlockProperties(properties); }),
            eInvalidIndex);

  // The resident reference has to exist before the properties are requested again: the same
  // request on the same transient reference threw just above, and now it succeeds.
  const OdDbObjectId resident = insert(definition);
  const OdDbDynBlockReference dynamic(transient);
  EXPECT_TRUE(dynamic.isDynamicBlock());
  EXPECT_TRUE(dynamic.blockReferenceId().isNull());
  EXPECT_EQ(dynamic.transientReference(), transient.get());
  dynamic.getBlockProperties(properties);
  ASSERT_EQ(properties.length(), 1u);
  // The containers are the resident reference's.
  EXPECT_FALSE(referenceOf(resident)->extensionDictionary().isNull());
  // The new value is read back through the same property object, while the checks below show that
  // the resident reference still points at the definition.
  ASSERT_TRUE(properties[0]->setValue(OdResBuf::newRbDouble(40, 2)));
  EXPECT_EQ(valueText(properties[0]->value()), "40:2");
  // The private copy lost the array copy; the definition and the resident reference are as
  // they were.
  const OdDbBlockTableRecordPtr copy =
      OdDbBlockTableRecord::cast(OdDbBlockReferenceImpl::getImpl(transient)->privateBlock().get());
  ASSERT_FALSE(copy.isNull());
  EXPECT_FALSE(copy->isInDatabase());
  int held = 0;
  // The definition holds two entities and the private copy one, the difference being the tagged
  // circle.
  for (OdDbObjectIteratorPtr it = copy->newIterator(); !it->done(); it->step())
    ++held;
  EXPECT_EQ(held, 1);
  EXPECT_EQ(entityIds(definition).length(), 2u);
  EXPECT_EQ(blockOf(resident), definition);
  // The entity passed in is the definition's own circle, which is not among those the copy holds,
  // so there is nothing to remove and the answer is false.
  EXPECT_FALSE(copy->removeTransientEntity(arrayCopy));
}

} // namespace
} // namespace dynblocks_test
