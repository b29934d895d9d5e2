#pragma once
// OdDbEvalExpr: what a node of an evaluation graph holds. It knows its node id and its owning
// graph, carries a value filed with it and offers the hooks the graph calls while nodes and edges
// come and go and while the graph evaluates. OdDbEvalConnectable adds named connections: values
// the expression exposes by name and ties of those names to named values of other nodes.
//
// Values are result buffers whose group code is the value's kind: 1 and 300 text, 10 and 11
// points, 40 and 140 reals, 70 16-bit and 90 32-bit integers, 330-369 object references; a
// missing value is a null buffer.

#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdObjectWithImpl.h"
#include "database/core/values/OdResBuf.h"

class OdDbEvalContext;
class OdDbEvalGraph;

// Node ids of an evaluation graph: 1 and up, never reused; 0 is no node.
using OdDbEvalNodeId = OdUInt32;
using OdDbEvalNodeIdArray = OdArray<OdDbEvalNodeId, OdMemoryAllocator<OdDbEvalNodeId>>;

class OdDbEvalExpr : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbEvalExpr)

public:
  // The type code written for a missing value.
  static constexpr OdInt16 kNoValueType = -9999;

  // Hooks of the graph; the base does nothing unless said.
  virtual void onAddedToGraph(OdDbEvalGraph* graph);
  // Forgets the owning graph of a node of a transient graph.
  virtual void onRemovedFromGraph(OdDbEvalGraph* graph);
  virtual void onNeighbourRemoved(OdDbEvalNodeId removedId);
  virtual void onEdgeRemoved(OdDbEvalNodeId otherId);
  virtual void onEdgeAdded(OdDbEvalNodeId fromId, OdDbEvalNodeId toId, bool bidirectional);
  // No caller in this system.
  virtual void spareHookA(OdRxObject* argument);
  // The owning graph of an expression that is not in a database (not counted).
  virtual void setOwnerGraph(OdDbEvalGraph* graph);
  virtual void onCopiedIntoGraph(OdDbEvalGraph* graph);
  // True.
  virtual bool canActivate() const;
  // No caller in this system.
  virtual void spareHookB(OdRxObject* argument);
  virtual void onEvaluationStart(bool active);
  virtual void onEvaluationEnd(bool active);
  virtual void onEvaluationAbort(bool active);
  // True.
  virtual bool evaluate(const OdDbEvalContext* context);
  // Read gate; both objects of one class.
  virtual bool isSameClassAs(const OdDbObject* other) const;
  // eAlreadyInDatabase for an expression with an id; otherwise adds it to the database without
  // an owner and forgets its owning graph (the graph then owns it).
  virtual OdResult addToDatabase(OdDbDatabase* database);

  // The node id the owning graph gave the expression (read gate); 0 outside a graph.
  OdDbEvalNodeId nodeId() const;
  // Set by the graph when it adds the node.
  void setNodeId(OdDbEvalNodeId nodeId);
  // The owner of a resident expression opened for read (OdError_NotThatKindOfClass when it is no
  // graph, null without owner); the owning graph of one that is not resident.
  OdSmartPtr<OdDbEvalGraph> owningGraph() const;

  // The value filed with the expression; null when it has none.
  OdResBufPtr value() const;
  // Write gate; a copy of the buffer (not its chain), or none for null.
  void setValue(const OdResBuf* value);

  // After the object's fields: 32-bit reserved id, version and maintenance words; the value's
  // type code (16-bit) and payload; the node id.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // "AcDbEvalExpr", 90 node id, 98 and 99 the words, and with a value 1 "", 70 its type code and
  // the value's own group. eBadDxfSequence without the marker or for a 1 not followed by 70.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbEvalExpr(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbEvalExprPtr = OdSmartPtr<OdDbEvalExpr>;

// The connectable operations answer nothing in the base; the block elements forward them to
// their implementation. "Other name" is the name of a value on the node of that id.
class OdDbEvalConnectable : public OdDbEvalExpr {
  OD_DB_DECLARE_CLASS(OdDbEvalConnectable)

public:
  virtual void connectionNames(OdArray<OdString>& names) const;
  virtual bool hasConnection(const OdString& name) const;
  virtual bool connectionType(const OdString& name, OdInt32& type) const;
  virtual OdResBufPtr connectionValue(const OdString& name) const;
  virtual bool assignConnectionValue(const OdString& name, const OdResBuf* value);
  virtual bool connect(const OdString& name, OdDbEvalNodeId nodeId, const OdString& otherName);
  virtual bool disconnect(const OdString& name, OdDbEvalNodeId nodeId, const OdString& otherName);
  virtual bool canConnect(const OdString& name, OdDbEvalNodeId nodeId,
                          const OdString& otherName) const;
  virtual bool connectedNodes(const OdString& name, OdDbEvalNodeIdArray& nodeIds) const;
  virtual bool connectedNames(const OdString& name, OdDbEvalNodeId nodeId,
                              OdArray<OdString>& names) const;

protected:
  explicit OdDbEvalConnectable(OdDbObjectImpl* impl) noexcept : OdDbEvalExpr(impl) {}
};
using OdDbEvalConnectablePtr = OdSmartPtr<OdDbEvalConnectable>;
