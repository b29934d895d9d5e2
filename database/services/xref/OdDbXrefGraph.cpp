/*
 * Turns the xref block records of a drawing into a graph and refreshes their referenced bits on
 * the same walk. The build first collects the xref records and clears their bits, then gives each
 * one a node, links it to the root where it qualifies, and follows its nested ids. Nodes are found
 * again by block id, so a block reached both as nested and from the table gets one node.
 */
#include "database/services/xref/OdDbXrefGraph.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecordImpl.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

namespace {

OdRxObjectPtr newXrefGraphNode() {
  return OdRxObjectImpl<OdDbXrefGraphNode>::createObject();
}

using BlockImpl = OdDbBlockTableRecordImpl;

bool isXrefRecord(const OdDbBlockTableRecord* block) {
  return (BlockImpl::getImpl(block)->m_flags & BlockImpl::kXref) != 0;
}

void setReferenced(const OdDbBlockTableRecord* block, bool referenced) {
  OdUInt8& flags = BlockImpl::getImpl(block)->m_flags;
  flags = referenced ? OdUInt8(flags | BlockImpl::kReferenced)
                     : OdUInt8(flags & ~BlockImpl::kReferenced);
}

bool isReferenced(const OdDbBlockTableRecord* block) {
  return (BlockImpl::getImpl(block)->m_flags & BlockImpl::kReferenced) != 0;
}

// The returned pointer does not own the node; the graph must have it before the local smart
// pointer lets go.
OdDbXrefGraphNode* addNode(OdDbXrefGraph& graph, OdDbBlockTableRecord* block) {
  const OdDbXrefGraphNodePtr node = OdDbXrefGraphNode::createObject();
  node->setXrefStatus(block->xrefStatus());
  node->setData(block->xrefDatabase());
  node->setName(block->getName());
  node->setBlockId(block->objectId());
  graph.insertNode(node.get());
  return node.get();
}

} // namespace

OD_RX_DEFINE_CLASS(OdDbXrefGraphNode, OdDbGraphNode, newXrefGraphNode)

OdDbXrefGraph::~OdDbXrefGraph() = default;

OdDbXrefGraphNode* OdDbXrefGraph::nodeForBlock(const OdDbObjectId& blockId) const {
  // Testing before the decrement keeps the unsigned index from wrapping and skips an empty graph.
  for (std::size_t i = numNodes(); i-- > 0;) {
    OdDbXrefGraphNode* candidate = xrefNode(i);
    if (candidate->blockId() == blockId)
      return candidate;
  }
  return nullptr;
}

void oddbBuildXrefGraph(OdDbDatabase* database, OdDbXrefGraph& graph) {
  if (!database)
    throw OdError(eNoDatabase);
  // Comes after the null check, so a null database leaves the graph's former nodes in place.
  graph.releaseAllNodes();
  const OdDbXrefGraphNodePtr root = OdDbXrefGraphNode::createObject();
  root->setData(database);
  root->setName(oddbFileBaseName(database->getFilename()));
  graph.insertNode(root.get());

  const OdDbSymbolTablePtr table =
      OdDbSymbolTable::castChecked(database->getBlockTableId().openObjectOrThrow().get());
  std::vector<OdDbBlockTableRecordPtr> xrefs;
  for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step()) {
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::castChecked(it->getRecord().get());
    if (!isXrefRecord(block.get()))
      continue;
    // Every bit is cleared before the second loop sets one; in a single loop, a later record's
    // clearing would wipe a bit its parent had just passed down.
    setReferenced(block.get(), false);
    xrefs.push_back(block);
  }
  for (const OdDbBlockTableRecordPtr& block : xrefs) {
    OdDbXrefGraphNode* node = graph.nodeForBlock(block->objectId());
    if (!node)
      node = addNode(graph, block.get());
    OdArray<OdDbObjectId> references;
    block->getBlockReferenceIds(references);
    const bool referenced = !references.isEmpty();
    if (referenced)
      setReferenced(block.get(), true);
    // The node may date from an earlier parent's nested list or from before the bit was set, so
    // its status is read again for the test below.
    node->setXrefStatus(block->xrefStatus());
    if (node->xrefStatus() != 1 || referenced)
      root->linkTo(node);

    OdArray<OdDbObjectId> nested;
    block->getNestedXrefIds(nested);
    for (const OdDbObjectId& nestedId : nested) {
      OdDbXrefGraphNode* nestedNode = graph.nodeForBlock(nestedId);
      if (!nestedNode) {
        const OdDbBlockTableRecordPtr nestedBlock =
            OdDbBlockTableRecord::cast(nestedId.openObjectOrNull());
        if (nestedBlock.isNull())
          continue;
        // Tests the bit, not the local flag: a block without references of its own still passes on
        // a bit received from its parent.
        if (isReferenced(block.get()))
          setReferenced(nestedBlock.get(), true);
        nestedNode = addNode(graph, nestedBlock.get());
      }
      node->linkTo(nestedNode);
    }
  }
}

OdString oddbFileBaseName(const OdString& path) {
  // With no separator the search gives -1 and the name starts at 0. "C:\v1.2\a.b.dwg" has its last
  // separator at 7, so the name is "a.b.dwg" and the result "a.b".
  const int start =
      std::max({path.findLastChar(u'\\'), path.findLastChar(u'/'), path.findLastChar(u':')}) + 1;
  const OdString name = path.midPart(start);
  // Searched after the folders are cut, so a dot in a folder name is not taken for the
  // extension's.
  const int dot = name.findLastChar(u'.');
  return dot < 0 ? name : name.leftPart(dot);
}
