/*
 * Finds block references that make a block contain itself, by a depth-first walk that uses up the
 * graph as it goes. oddbAuditBlockReferenceCycles first turns the records and their references
 * into nodes and links; walkAll then takes nodes away until none is left. The graph must be
 * complete before the first walk, or a record would be removed before all its references are
 * known. m_nodes and the graph's own nodes change in step: addNode enters a node in both, and each
 * removal clears both.
 */
#include "fileio/dwg/audit/BlockReferenceAuditGraph.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/services/OdDbProxy.h"
#include "runtime/objects/OdError.h"

#include <vector>

OdDbObjectId BlockReferenceAuditGraph::idOf(const OdDbGraphNode* node) {
  return OdDbObjectId(static_cast<OdDbStub*>(node->data()));
}

OdDbGraphNode* BlockReferenceAuditGraph::findNode(const OdDbObjectId& id) const {
  const auto found = m_nodes.find(id.stub());
  return found == m_nodes.end() ? nullptr : found->second;
}

// For a known id the existing node comes back unchanged, whatever `block` says.
OdDbGraphNode* BlockReferenceAuditGraph::addNode(const OdDbObjectId& id, bool block) {
  if (OdDbGraphNode* existing = findNode(id))
    return existing;
  const OdDbGraphNodePtr node = OdDbGraphNode::createObject();
  node->setData(id.stub());
  if (block)
    node->markAs(kBlockNode);
  insertNode(node.get());
  m_nodes[id.stub()] = node.get();
  return node.get();
}

// Makes the bare node without looking up what inserts the record; nodeForBlock does that when the
// table iteration reaches it. So asking for the owner of a reference does not spread recursively
// through the database.
OdDbGraphNode* BlockReferenceAuditGraph::blockNode(const OdDbObjectId& blockId) {
  if (OdDbGraphNode* existing = findNode(blockId))
    return existing;
  if (OdDbBlockTableRecord::cast(blockId.openObjectOrNull()).isNull())
    return nullptr;
  return addNode(blockId, true);
}

OdDbGraphNode* BlockReferenceAuditGraph::nodeForBlock(const OdDbObjectId& blockId) {
  OdDbGraphNode* node = blockNode(blockId);
  if (!node)
    return nullptr;
  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(blockId.openObjectOrNull());
  OdArray<OdDbObjectId> references;
  block->getBlockReferenceIds(references);
  for (const OdDbObjectId& referenceId : references) {
    if (OdDbGraphNode* reference = nodeForReference(referenceId))
      reference->linkTo(node);
  }
  return node;
}

OdDbGraphNode* BlockReferenceAuditGraph::nodeForReference(const OdDbObjectId& referenceId) {
  if (OdDbGraphNode* existing = findNode(referenceId))
    return existing;
  const OdDbBlockReferencePtr reference = OdDbBlockReference::cast(referenceId.openObjectOrNull());
  if (reference.isNull() ||
      OdDbBlockTableRecord::cast(reference->blockTableRecord().openObjectOrNull()).isNull())
    return nullptr;
  OdDbGraphNode* node = addNode(referenceId, false);
  // Linked once, when the reference's node is new. An owner that is no block table record gives no
  // link; walkAll picks such a reference up as a leftover.
  if (OdDbGraphNode* owner = blockNode(reference->ownerId()))
    owner->linkTo(node);
  return node;
}

// Example: A holds r1 inserting B, and B holds r2 inserting A. From A, r1 becomes pending and B is
// pushed; r2 leads to A, which is on the path, so r2 is reported and removed. B is then empty and
// goes, then r1, then A.
void BlockReferenceAuditGraph::walk(OdDbGraphNode* start) {
  if (!start)
    return;
  // One frame per record node on the path; `pending` is the reference whose inserted block the
  // frame above walks, removed when the walk comes back.
  struct Frame {
    OdDbGraphNode* node;
    OdDbGraphNode* pending;
  };
  std::vector<Frame> path;
  start->markAs(kOnPath);
  path.push_back({start, nullptr});
  while (!path.empty()) {
    Frame& frame = path.back();
    if (frame.pending) {
      // The map entry goes first, since its key is read from the node that eraseNode takes away.
      m_nodes.erase(static_cast<const OdDbStub*>(frame.pending->data()));
      eraseNode(frame.pending);
      frame.pending = nullptr;
    }
    OdDbGraphNode* node = frame.node;
    // A record with no references left is finished. Its kOnPath mark needs no clearing, as the
    // node itself goes.
    if (node->numOut() == 0) {
      path.pop_back();
      m_nodes.erase(static_cast<const OdDbStub*>(node->data()));
      eraseNode(node);
      continue;
    }
    // The references of the record, from the last to the first.
    OdDbGraphNode* reference = node->out(node->numOut() - 1);
    // No outgoing link means that the inserted record was walked and removed earlier, as when a
    // block is inserted twice; the reference is then just dropped.
    if (reference->numOut() == 1) {
      OdDbGraphNode* inserted = reference->out(0);
      if (!inserted->isMarkedAs(kOnPath)) {
        // Set before push_back, which may move the frames and leave `frame` dangling.
        frame.pending = reference;
        inserted->markAs(kOnPath);
        path.push_back({inserted, nullptr});
        continue;
      }
      reportCycle(reference);
    }
    m_nodes.erase(static_cast<const OdDbStub*>(reference->data()));
    eraseNode(reference);
  }
}

void BlockReferenceAuditGraph::walkAll(OdDbDatabase* database) {
  const OdDbDictionaryPtr layouts =
      OdDbDictionary::cast(database->getLayoutDictionaryId().openObjectOrNull());
  if (!layouts.isNull()) {
    for (OdDbDictionaryIteratorPtr it = layouts->newEntryIterator(); !it->atEnd(); it->advance()) {
      const OdDbObjectPtr entry = it->entryId().openObjectOrNull();
      // A proxy (a layout read before its reader exists), or an entry that is no layout (the
      // layouts' own repair removes it), is left alone.
      const OdDbLayoutPtr layout = OdDbLayout::cast(entry.get());
      if (layout.isNull() || oddbProxyStuff(entry.get()))
        continue;
      // A layout block already walked as part of an earlier one has no node any more; walk gets
      // null and returns.
      walk(findNode(layout->getBlockTableRecordId()));
    }
  }
  // Each turn removes something, so the loop ends: a record goes with its walk, while a reference
  // first has its inserted record walked and, left without a link, is erased on a later turn.
  while (OdDbGraphNode* first = root()) {
    if (first->isMarkedAs(kBlockNode))
      walk(first);
    else if (first->numOut() > 0)
      walk(first->out(0));
    else {
      m_nodes.erase(static_cast<const OdDbStub*>(first->data()));
      eraseNode(first);
    }
  }
}

void BlockReferenceAuditGraph::reportCycle(OdDbGraphNode* referenceNode) {
  const bool fix = m_pAuditInfo->isFixMode();
  const OdDbObjectId referenceId = idOf(referenceNode);
  const OdDbBlockReferencePtr reference = OdDbBlockReference::castChecked(
      referenceId.openObjectOrNull(fix ? OdDb::kForWrite : OdDb::kForRead).get());
  const OdDbBlockTableRecordPtr block =
      OdDbBlockTableRecord::cast(reference->blockTableRecord().openObjectOrNull());
  OdDbDatabase* database = referenceId.database();
  OdDbHostAppServices* services = database ? database->appServices() : nullptr;
  m_pAuditInfo->addErrorsFound(1);
  m_pAuditInfo->printError(reference.get(),
                           oddbFormatMessage(services, eReferenceToBlockIsCyclic,
                                             block.isNull() ? OdString() : block->getName()),
                           oddbFormatMessage(services, eInvalid),
                           oddbFormatMessage(services, eRemoved));
  if (fix) {
    reference->erase();
    m_pAuditInfo->addErrorsFixed(1);
  }
}

void oddbAuditBlockReferenceCycles(OdDbDatabase* database, OdAuditInfo* auditInfo) {
  BlockReferenceAuditGraph graph(auditInfo);
  const OdDbSymbolTablePtr blocks =
      OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrNull());
  if (blocks.isNull())
    return;
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step())
    graph.nodeForBlock(it->getRecordId());
  graph.walkAll(database);
}
