// The graph of a drawing's external references: the root for the drawing, a node per xref block,
// edges from the root to live or unresolved xrefs and from each xref to its nested ones; the
// referenced bits recomputed on the way; and the base name of a drawing's path.

#include "database/services/tests/DatabaseTestSupport.h"
#include "database/services/xref/OdDbXrefGraph.h"

#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecordImpl.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/entities/blocks/OdDbBlockReference.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using dbobject_test::DatabaseEngineScope;
using BlockImpl = OdDbBlockTableRecordImpl;

// Builds host drawings in memory, flags blocks as xrefs by hand and checks the graph that
// oddbBuildXrefGraph makes of them. The fixture's helpers pass object ids around: addXref returns
// the id of a new block, open turns it into a writable record, insert places a reference to it in
// model space, and referencedBit reads back what a build left in the block's flags. No xref file
// is loaded, so a test sets the state of its xrefs itself, with setXrefDatabase,
// appendNestedXrefId and erased references. The last test stands apart and feeds paths to
// oddbFileBaseName.
struct XrefFixture {
  XrefFixture() : database(scope.host().createDatabase(true, 0)) {}

  OdDbObjectId addXref(const char16_t* name) {
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    block->setName(OdString(name));
    const OdDbObjectId id = oddbSymbolTableAdd(database->getBlockTableId(), block.get());
    // Setting the bit alone makes the block an xref with neither a path nor a drawing; a test that
    // wants it resolved adds the drawing later.
    BlockImpl::getImpl(block.get())->m_flags |= BlockImpl::kXref;
    return id;
  }
  OdDbBlockTableRecordPtr open(const OdDbObjectId& id) {
    return OdDbBlockTableRecord::cast(id.openObjectOrThrow(OdDb::kForWrite));
  }
  OdDbObjectId insert(const OdDbObjectId& blockId) {
    const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
    reference->setDatabaseDefaults(database.get());
    reference->setBlockTableRecord(blockId);
    open(database->getModelSpaceId())->appendEntity(reference.get());
    return reference->objectId();
  }
  bool referencedBit(const OdDbObjectId& id) {
    return (BlockImpl::getImpl(open(id).get())->m_flags & BlockImpl::kReferenced) != 0;
  }

  // Must stay above database: members are built in this order and the constructor calls
  // scope.host() to create the drawing. On the way out the drawing is released before the engine
  // scope ends.
  DatabaseEngineScope scope;
  OdDbDatabasePtr database;
};

// Looks at out-edges alone, so direction counts: links(a, b) does not tell whether b leads to a.
bool links(const OdDbGraphNode* from, const OdDbGraphNode* to) {
  for (std::size_t i = 0; i < from->numOut(); ++i) {
    if (from->out(i) == to)
      return true;
  }
  return false;
}

TEST(XrefGraph, ADrawingWithoutXrefsIsItsRoot) {
  XrefFixture f;
  OdDbXrefGraph graph;
  oddbBuildXrefGraph(f.database.get(), graph);
  ASSERT_EQ(graph.numNodes(), 1u);
  EXPECT_EQ(graph.xrefNode(0)->database(), f.database.get());
  // The root stands for the drawing and not for a block, hence a null block id beside a database
  // that is set.
  EXPECT_TRUE(graph.xrefNode(0)->blockId().isNull());
  EXPECT_FALSE(graph.detectCycles());
  EXPECT_EQ(odTestCodeOf([&] { oddbBuildXrefGraph(nullptr, graph); }), eNoDatabase);
  EXPECT_EQ(OdDbXrefGraphNode::createObject()->getRxClass()->name(),
            OdString(u"OdDbXrefGraphNode"));
}

TEST(XrefGraph, EdgesFollowReferencesAndNesting) {
  XrefFixture f;
  const OdDbObjectId live = f.addXref(u"live");
  const OdDbObjectId dead = f.addXref(u"dead");
  const OdDbObjectId unresolved = f.addXref(u"unresolved");
  const OdDbObjectId shared = f.addXref(u"shared");
  f.insert(live);
  f.insert(dead).openObjectOrThrow(OdDb::kForWrite)->erase();
  // "dead" is resolved but has only an erased reference; "unresolved" has none at all.
  const OdDbDatabasePtr deadDrawing = f.scope.host().createDatabase(true, 0);
  // The block is given a raw pointer; the local smart pointer keeps the drawing alive to the end
  // of the test.
  f.open(dead)->setXrefDatabase(deadDrawing.get());
  const OdDbDatabasePtr sharedDrawing = f.scope.host().createDatabase(true, 0);
  f.open(shared)->setXrefDatabase(sharedDrawing.get());
  f.open(live)->appendNestedXrefId(shared);
  f.open(unresolved)->appendNestedXrefId(shared);

  OdDbXrefGraph graph;
  oddbBuildXrefGraph(f.database.get(), graph);
  // The root plus one node for each of the four blocks. "dead" keeps its node although the root
  // has no edge to it.
  ASSERT_EQ(graph.numNodes(), 5u);
  OdDbXrefGraphNode* root = graph.xrefNode(0);
  OdDbXrefGraphNode* liveNode = graph.nodeForBlock(live);
  OdDbXrefGraphNode* deadNode = graph.nodeForBlock(dead);
  OdDbXrefGraphNode* unresolvedNode = graph.nodeForBlock(unresolved);
  OdDbXrefGraphNode* sharedNode = graph.nodeForBlock(shared);
  ASSERT_TRUE(liveNode && deadNode && unresolvedNode && sharedNode);
  EXPECT_EQ(liveNode->name(), OdString(u"live"));
  EXPECT_EQ(deadNode->xrefStatus(), 1);
  EXPECT_EQ(deadNode->database(), deadDrawing.get());
  EXPECT_TRUE(links(root, liveNode));
  EXPECT_FALSE(links(root, deadNode));
  // The root's edge does not follow the referenced bit: "unresolved" has the edge here, yet its
  // bit is found clear below.
  EXPECT_TRUE(links(root, unresolvedNode));
  // A resolved nested xref listed by two parents has one node and two in-edges.
  EXPECT_EQ(sharedNode->numIn(), 2u);
  // These two edges account for both in-edges counted above, so the root has none of its own to
  // "shared".
  EXPECT_TRUE(links(liveNode, sharedNode));
  EXPECT_TRUE(links(unresolvedNode, sharedNode));
  EXPECT_FALSE(graph.detectCycles());
  // The referenced bits are recomputed: a live reference, or nesting in a referenced parent.
  EXPECT_TRUE(f.referencedBit(live));
  EXPECT_FALSE(f.referencedBit(dead));
  EXPECT_FALSE(f.referencedBit(unresolved));
}

TEST(XrefGraph, MutuallyNestedXrefsMakeACycle) {
  XrefFixture f;
  const OdDbObjectId a = f.addXref(u"A");
  const OdDbObjectId b = f.addXref(u"B");
  // Neither block is inserted in model space; the cycle comes from the nested lists alone.
  f.open(a)->appendNestedXrefId(b);
  f.open(b)->appendNestedXrefId(a);
  OdDbXrefGraph graph;
  oddbBuildXrefGraph(f.database.get(), graph);
  EXPECT_TRUE(graph.detectCycles());
  EXPECT_TRUE(graph.nodeForBlock(a)->isOnCycle());
  EXPECT_TRUE(graph.nodeForBlock(b)->isOnCycle());
  // No xref nests the drawing itself, so no path comes back to the root.
  EXPECT_FALSE(graph.xrefNode(0)->isOnCycle());
  // Built again, the graph starts afresh.
  oddbBuildXrefGraph(f.database.get(), graph);
  // The root, A and B. Nodes added to those of the first build would make six.
  EXPECT_EQ(graph.numNodes(), 3u);
}

TEST(XrefGraph, FileBaseNameOfAnyPath) {
  const std::string longFolder(400, 'd');
  // 416 characters in all, so a result cut from a short fixed buffer would show. The file name has
  // two dots, and only what follows the last one is dropped.
  const std::u16string longPath =
      u"/" + std::u16string(longFolder.begin(), longFolder.end()) + u"/drawing.v2.dwg";
  // The name starts after the last slash, backslash or drive colon, so "C:plan" gives "plan". A
  // path that ends in a separator gives an empty name.
  const struct {
    std::u16string path;
    const char16_t* expected;
  } cases[] = {
      {u"C:\\a\\b.dwg", u"b"},
      {u"/home/user/plan.dwg", u"plan"},
      {u"C:plan", u"plan"},
      {u"mixed/sep\\name.dxf", u"name"},
      {u"", u""},
      {u"folder/", u""},
      {longPath, u"drawing.v2"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(oddbFileBaseName(OdString(c.path.c_str())), OdString(c.expected));
}

} // namespace
