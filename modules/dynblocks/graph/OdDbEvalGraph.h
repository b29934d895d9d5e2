#pragma once
// OdDbEvalGraph: the evaluation graph of a dynamic block definition. It owns its nodes (each
// holds one evaluation expression) and keeps the directed edges between them; it activates the
// nodes reached from the changed ones in breadth-first waves and calls the expressions' hooks in
// a fixed order while it evaluates them. A definition's graph is resident (its nodes hold the
// expressions' ids); the copy a block reference evaluates is transient (its nodes hold counted
// expressions that are in no database).

#include "modules/dynblocks/graph/OdDbEvalExpr.h"

// One edge as the edge queries hand it out.
struct OdDbEvalEdgeInfo {
  OdDbEvalNodeId from = 0;
  OdDbEvalNodeId to = 0;
  OdUInt32 flags = 0;
  OdInt32 refCount = 0;
};
using OdDbEvalEdgeInfoArray = OdArray<OdDbEvalEdgeInfo, OdMemoryAllocator<OdDbEvalEdgeInfo>>;

// What holds a transient copy of a graph that an undo may have to drop: the representation
// context of a dynamic block reference, kept in the reference's transient slot. The graph's undo
// record names the reference by its id; replaying it drops the copy of the holder the reference
// has then, if any.
class OdDbEvalGraphCopyHolder {
public:
  OdDbEvalGraphCopyHolder() = default;
  virtual ~OdDbEvalGraphCopyHolder();
  OdDbEvalGraphCopyHolder(const OdDbEvalGraphCopyHolder&) = delete;
  OdDbEvalGraphCopyHolder& operator=(const OdDbEvalGraphCopyHolder&) = delete;

  // Drops the copy; it is made again when next needed.
  virtual void releaseGraphCopy() = 0;
};

class OdDbEvalGraph : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbEvalGraph)

public:
  enum EdgeFlags : OdUInt32 {
    // The last activation went over the reverse edge of this one, which is then not followed.
    kTraversedReverse = 0x2,
    // One half of a bidirectional pair.
    kBidirectional = 0x4,
  };
  // The opcode of the partial-undo record that makes a copy holder drop its copy.
  static constexpr OdInt16 kUndoReleaseGraphCopy = 1;

  // Write gate. The expression becomes a node (or, when a node holds it already, keeps its id):
  // a graph in a database owns the expression (adding it to its database when it is not there
  // yet), a graph outside one holds it counted. Returns the node id.
  virtual OdDbEvalNodeId insertNode(OdDbEvalExpr* expression);
  // eraseNode of the expression's node; false when this graph does not own the expression.
  virtual bool eraseNodeOf(OdDbEvalExpr* expression);
  // Write gate. Removes the node with its edges (telling the neighbours); false when no node has
  // the id. The expression is not erased.
  virtual bool eraseNode(OdDbEvalNodeId nodeId);
  // Read gate. Appends the ids in node order.
  virtual void listNodeIds(OdDbEvalNodeIdArray& nodeIds) const;
  // Read gate. The node's expression opened in the mode (a transient graph's held one); null
  // when no node has the id or its expression cannot be opened.
  virtual OdDbEvalExprPtr openNode(OdDbEvalNodeId nodeId,
                                   OdDb::OpenMode mode = OdDb::kForRead) const;
  // Write gate. Adds the edge (or counts it once more) and, bidirectional, its reverse as its
  // pair; both ends hear of each edge. False when either id is no node.
  virtual bool linkNodes(OdDbEvalNodeId fromId, OdDbEvalNodeId toId, bool bidirectional);
  virtual bool linkNodes(OdDbEvalNodeId fromId, OdDbEvalNodeId toId);
  // Write gate. Counts the edge (and its pair) down; at 0 both go. Both ends hear of it. False
  // when there is no such edge.
  virtual bool unlinkNodes(OdDbEvalNodeId fromId, OdDbEvalNodeId toId);
  // Read gate. Append the node's incoming (outgoing) edges in list order.
  virtual void inEdges(OdDbEvalNodeId nodeId, OdDbEvalEdgeInfoArray& edges) const;
  virtual void outEdges(OdDbEvalNodeId nodeId, OdDbEvalEdgeInfoArray& edges) const;
  // Read gate. The edge from one node to the other; false when there is none.
  virtual bool findEdge(OdDbEvalNodeId fromId, OdDbEvalNodeId toId, OdDbEvalEdgeInfo& edge) const;
  // Reserved: OdError eNotImplementedYet.
  virtual void reservedSlotA();
  // Read gate. Activates the ids and, when they all are nodes, evaluates; a null array gives
  // true at once.
  virtual bool evaluateFrom(const OdDbEvalContext* context, const OdDbEvalNodeIdArray* nodeIds);
  // Read gate. The start hook of every node, the evaluation of the active nodes in activation
  // order, then the end hooks (or the abort hooks once an evaluation answers false).
  virtual bool evaluate(const OdDbEvalContext* context);
  virtual bool evaluate();
  // Read gate. Activates the nodes and those reached from them, wave by wave; false (nothing
  // active) when an id is no node. The active ids go to `activeIds` in activation order.
  virtual bool activate(const OdDbEvalNodeIdArray& nodeIds, OdDbEvalNodeIdArray* activeIds,
                        OdRxObject* unused);
  virtual bool activate(const OdDbEvalNodeIdArray& nodeIds, OdDbEvalNodeIdArray* activeIds);
  virtual bool activate(const OdDbEvalNodeIdArray& nodeIds);
  // Read gate. Whether the last activation made the node active; false when no node has the id.
  virtual bool nodeActiveFlag(OdDbEvalNodeId nodeId, bool& active) const;
  // Reserved: OdError eNotImplementedYet.
  virtual void reservedSlotB();
  virtual void reservedSlotC();
  // eAlreadyInDatabase for a graph with an id. Otherwise adds the graph to the database without
  // an owner; a transient graph's expressions follow it (owned by the graph) and it becomes
  // resident.
  virtual OdResult addToDatabase(OdDbDatabase* database);

  // Write gate without automatic undo: writes the record that, replayed, makes the copy holder
  // of the block reference drop its copy of this graph (when undo is recorded).
  void recordGraphCopyRelease(const OdDbObjectId& referenceId);
  // Whether the nodes hold ids (a resident graph) or counted expressions (a transient copy).
  bool nodesResident() const;

  // The graph the object's extension dictionary holds under the key, opened in the mode; null
  // when there is no dictionary, no such entry or it is no graph.
  static OdSmartPtr<OdDbEvalGraph> graphOf(const OdDbObject* object, const OdString& key,
                                           OdDb::OpenMode mode = OdDb::kForRead);

  // After the object base's copy, a copy of a graph is transient: every node holds a clone of
  // the source's expression.
  void copyFromObject(const OdRxObject* source) override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // A group 1001 "AcadBPTGraphNodeId" without its 1071 stays the extended data it is.
  OdResult readDxf(OdDbDxfFiler* filer) override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  // Opcode kUndoReleaseGraphCopy of this class (the holder of the reference it names then drops
  // its copy); other classes' records go to the object base.
  void applyPartialUndo(OdDbDwgFiler* undoFiler, OdRxClass* classObj) override;

protected:
  explicit OdDbEvalGraph(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbEvalGraphPtr = OdSmartPtr<OdDbEvalGraph>;
