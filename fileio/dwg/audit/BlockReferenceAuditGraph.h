#pragma once
// The block-reference graph of the audit: one node per block table record and one per block
// reference, edges from a record to each reference it contains and from a reference to the record
// it inserts. Walking it from each layout's block, then from whatever is left, finds the
// references that insert a block they lie in, directly or through other blocks.

#include "database/core/OdDbObjectId.h"
#include "database/services/OdDbGraph.h"

#include <unordered_map>

class OdAuditInfo;
class OdDbDatabase;
class OdDbStub;

class BlockReferenceAuditGraph : public OdDbGraph {
public:
  // Node flags of this graph.
  enum NodeFlags : OdUInt8 {
    kBlockNode = 0x20, // the node stands for a block table record (else for a reference)
    kOnPath = 0x40,    // the node lies on the path of the current walk
  };

  explicit BlockReferenceAuditGraph(OdAuditInfo* auditInfo) : m_pAuditInfo(auditInfo) {}

  // The node of the record, made when the id opens as a block table record (null otherwise), with
  // a node and an edge for every reference that inserts the record.
  OdDbGraphNode* nodeForBlock(const OdDbObjectId& blockId);
  // The node of the reference, made when the id opens as a block reference whose inserted block
  // is a block table record (null otherwise), with an edge from the node of its owner block.
  OdDbGraphNode* nodeForReference(const OdDbObjectId& referenceId);
  // The node made for the id; null when none was.
  OdDbGraphNode* findNode(const OdDbObjectId& id) const;
  // A node of the id, of a block when `block` is set, and the edge from one node to another: the
  // parts the two above build from the database, for a graph built without one.
  OdDbGraphNode* addNode(const OdDbObjectId& id, bool block);

  // Walks from a record node: each reference of the record that inserts a block on the path is
  // reported as cyclic; any other inserted block is walked in turn. Every node walked is removed
  // afterwards. The nesting is followed on a stack of its own, however deep the blocks go.
  void walk(OdDbGraphNode* start);
  // Walks from every layout's block, then from the nodes left, until the graph is empty.
  void walkAll(OdDbDatabase* database);
  // The reference is counted and reported as cyclic ("Reference to Block %ls is cyclic") and, in
  // fix mode, erased. OdError 63 when its object is no block reference.
  virtual void reportCycle(OdDbGraphNode* reference);

private:
  OdDbGraphNode* blockNode(const OdDbObjectId& blockId);
  static OdDbObjectId idOf(const OdDbGraphNode* node);

  OdAuditInfo* m_pAuditInfo;
  // The node of each id, so that finding one does not walk the whole graph.
  std::unordered_map<const OdDbStub*, OdDbGraphNode*> m_nodes;
};

// Builds the graph of the database's block table and walks it (the cycle check of the audit).
void oddbAuditBlockReferenceCycles(OdDbDatabase* database, OdAuditInfo* auditInfo);
