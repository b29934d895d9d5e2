#pragma once
// The data of an evaluation graph: nodes and edges in insertion order (a node's or edge's
// position is its index), the lists of each node's incoming and outgoing edges threaded through
// the edges in index order, and the state of the last activation.

#include "modules/dynblocks/graph/OdDbEvalGraph.h"

#include "database/core/objects/OdDbObjectImpl.h"

class OdDbEvalGraphImpl : public OdDbObjectImpl {
public:
  struct Node {
    OdDbEvalNodeId m_nodeId = 0;
    OdDbObjectId m_expressionId;   // resident nodes
    OdDbEvalExprPtr m_pExpression; // transient nodes
    bool m_active = false;         // not filed
    OdInt32 m_firstIn = -1;
    OdInt32 m_lastIn = -1;
    OdInt32 m_firstOut = -1;
    OdInt32 m_lastOut = -1;
  };
  struct Edge {
    OdInt32 m_from = -1; // node indices
    OdInt32 m_to = -1;
    OdUInt32 m_flags = 0;
    OdInt32 m_refCount = 1;
    OdInt32 m_prevIn = -1;
    OdInt32 m_nextIn = -1;
    OdInt32 m_prevOut = -1;
    OdInt32 m_nextOut = -1;
    OdInt32 m_pair = -1;
  };

  static OdDbEvalGraphImpl* getImpl(const OdDbEvalGraph* graph) {
    return static_cast<OdDbEvalGraphImpl*>(OdDbObjectImpl::getImpl(graph));
  }

  OdDbEvalGraphImpl() = default;
  // A transient graph's expressions forget it.
  ~OdDbEvalGraphImpl() override;

  // The object base's conversion, then every expression's own.
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
  // The object base's, then every expression's, unless a file controller is attached.
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override;

  // The index of the node with the id, or -1.
  OdInt32 nodeIndex(OdDbEvalNodeId nodeId) const;
  // The index of the edge between the two node indices, or -1.
  OdInt32 edgeIndex(OdInt32 from, OdInt32 to) const;
  // The node's expression opened in the mode (the held one of a transient node); null when it
  // cannot be opened.
  OdDbEvalExprPtr expressionAt(OdInt32 index, OdDb::OpenMode mode) const;
  // The edges of a node's incoming or outgoing list, in list order. A damaged list that runs in a
  // circle or out of range ends where it would.
  OdArray<OdInt32, OdMemoryAllocator<OdInt32>> edgeList(OdInt32 nodeIndex, bool incoming) const;
  // Appends an edge with flags 0 and count 1 at the end of the source's outgoing and the target's
  // incoming list; its index.
  OdInt32 appendEdge(OdInt32 from, OdInt32 to);
  // Appends the edge (in the array) at the end of the node's incoming or outgoing list.
  void linkAtEnd(OdInt32 nodeIndex, OdInt32 edgeIndex, bool incoming);
  // Threads the lists again from the edges' ends and pairs the bidirectional edges.
  void rebuildLinks();
  // Clears the activation.
  void resetActivation();
  OdDbEvalEdgeInfo edgeInfo(const Edge& edge) const;

  OdArray<Node> m_nodes;
  OdArray<Edge, OdMemoryAllocator<Edge>> m_edges;
  OdArray<OdInt32, OdMemoryAllocator<OdInt32>> m_activeNodes; // node indices
  OdDbEvalNodeId m_lastNodeId = 0;
  OdInt32 m_graphNodeIdValue = 0; // DXF only, "AcadBPTGraphNodeId"
  bool m_nodesResident = true;
  // An "AcadBPTGraphNodeId" application read without its 1071, handed to the extended data.
  OdResBufPtr m_pPendingXData;
};
