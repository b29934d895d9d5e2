#pragma once
// The graph of a drawing's external references: the root stands for the drawing, every other
// node for one xref block record of it; an edge from A to B means that A's drawing refers to the
// xref B (from the root: B has a live reference or is not resolved).

#include "database/core/OdDbObjectId.h"
#include "database/services/OdDbGraph.h"
#include "runtime/text/OdString.h"

class OdDbDatabase;

class OdDbXrefGraphNode : public OdDbGraphNode {
  OD_RX_DECLARE_CLASS(OdDbXrefGraphNode);

public:
  OdDbXrefGraphNode() = default;

  // The block record's name; for the root the base name of the drawing's file.
  const OdString& name() const { return m_name; }
  void setName(const OdString& name) { m_name = name; }
  // The xref block record in the host; null for the root.
  const OdDbObjectId& blockId() const { return m_blockId; }
  void setBlockId(const OdDbObjectId& id) { m_blockId = id; }
  // The record's xref status (0..5, OdDbBlockTableRecord::xrefStatus); 0 for the root.
  OdInt32 xrefStatus() const { return m_xrefStatus; }
  void setXrefStatus(OdInt32 status) { m_xrefStatus = status; }
  // The xref's database (the host's for the root; null when none is loaded).
  OdDbDatabase* database() const { return static_cast<OdDbDatabase*>(data()); }

private:
  OdString m_name;
  OdDbObjectId m_blockId;
  OdInt32 m_xrefStatus = 0;
};
using OdDbXrefGraphNodePtr = OdSmartPtr<OdDbXrefGraphNode>;

class OdDbXrefGraph : public OdDbGraph {
public:
  OdDbXrefGraph() = default;
  ~OdDbXrefGraph() override;

  // The node of the block record, searched from the last node back (ids compare across
  // databases through redirection); null when none.
  OdDbXrefGraphNode* nodeForBlock(const OdDbObjectId& blockId) const;
  OdDbXrefGraphNode* xrefNode(std::size_t index) const {
    return static_cast<OdDbXrefGraphNode*>(node(index));
  }
};

// Fills the graph from the host database (its nodes released first) and recomputes the
// referenced bit (0x40) of the xref block records on the way. OdError 122 for a null database.
void oddbBuildXrefGraph(OdDbDatabase* database, OdDbXrefGraph& graph);
// The file name of a path without its folders and extension; "\" and "/" both separate, a
// drive ("C:") is dropped. Paths of any length.
OdString oddbFileBaseName(const OdString& path);
