#pragma once
// OdDbBlockRepresentationContext: ties one dynamic block reference to its definition, to the
// anonymous block that shows the reference's state (its representation), to a transient copy of
// the definition's evaluation graph holding the reference's element states, and to the data kept
// under the reference's extension dictionary:
//   "AcDbBlockRepresentation"               hard-owning dictionary
//     "AcDbRepData"                          OdDbBlockRepresentationData: the definition
//     "AppDataCache"                         hard-owning dictionary
//       "ACAD_ENHANCEDBLOCKDATA"             hard-owning dictionary: an xrecord per element with
//                                            instance state, keyed by its node id ("%d")
//       "ACAD_ENHANCEDBLOCKHISTORY"          xrecord: 1070 2, then per property set 1071 node id,
//                                            300 name and the value
// A representation carries the extended data "AcDbBlockRepBTag" (1070 1, 1005 the definition's
// handle). The context lives in the reference's transient slot; it is never filed. An evaluation
// finds it in its evaluation context under OdDbBlockElement::kEvaluationDataName.

#include "modules/dynblocks/graph/OdDbEvalGraph.h"

#include "database/entities/base/OdDbEntity.h"

class OdDbBlockParameter;
class OdDbBlockReference;
class OdDbBlockTableRecord;
class OdDbDynBlockReference;

class OdDbBlockRepresentationContext : public OdRxObject, public OdDbEvalGraphCopyHolder {
public:
  // A new context (count 1), every field null.
  static OdSmartPtr<OdDbBlockRepresentationContext> createRepresentationContext();
  // The context the reference holds; null when it holds none.
  static OdSmartPtr<OdDbBlockRepresentationContext>
  getRepresentationContext(const OdDbBlockReference* reference);

  // Fills the context from the dynamic reference, makes sure the reference's containers exist
  // (for a reference outside a database, those of the first reference inserting its block:
  // OdError_InvalidIndex when there is none), replaces the context the reference held and, with
  // a graph, makes the graph copy and loads the saved states into it.
  void attach(const OdDbDynBlockReference& dynamicReference, OdDbBlockReference* reference,
              const OdDbEvalGraph* graph);
  // Loads the saved element states into the graph copy, then lets every element place its grips.
  void restoreInstanceStates();
  // The node of the graph copy (made first when missing); null when there is no such node.
  OdDbEvalExprPtr getNode(OdDbEvalNodeId nodeId);
  // Makes sure the reference shows a representation of its own: a reference outside a database
  // gets a private copy of its block; a resident one keeps a representation only it inserts,
  // else gets a new "*U" block cloned from the block it shows. Then the array copies go.
  void updateRepresentation();
  // Erases (takes out, in a private block) the entities tagged "AcDbBlockArrayActionTag" or
  // "AcDbBlockArrayActionBEDITTag".
  void removeArrayCopies();
  // The private block of a reference outside a database, else the representation opened for
  // read; null when there is none.
  OdSmartPtr<OdDbBlockTableRecord> representationBlock() const;
  // The representation's entities (open for write) at the positions of the definition's entities
  // named by the ids: the k-th untagged entity of one is the k-th of the other. False when an id
  // stays unmatched (the representation may hold fewer entities).
  bool mapDefinitionEntities(const OdDbObjectIdArray& definitionIds, OdDbEntityPtrArray& entities);
  // After an evaluation: attributes and base point brought in line, the undo record written and
  // every element state saved. Nothing for a reference outside a database.
  void commitEvaluation();
  // One history record for a property set through the property layer.
  void appendHistory(const OdString& propertyName, const OdResBuf* value,
                     const OdDbBlockParameter* parameter);
  // Drops the graph copy; it is made again from the definition and the saved states.
  void releaseGraphCopy() override;
  // The evaluation of a grip change started at the node: eOk, committed, or eInvalidInput when
  // the evaluation fails (nothing committed).
  OdResult evaluateFromNode(OdDbEvalNodeId nodeId);

  // Whether the block record carries "AcDbDynamicBlockTrueName".
  static bool isDynamicBlockDefinition(const OdDbObjectId& blockId);
  // Write gate on the block: "AcDbBlockRepBTag" with 1070 1 and the definition's handle.
  static void tagRepresentationBlock(OdDbBlockTableRecord* block, const OdDbObjectId& definitionId);
  // Write gate on the block: its list of inserting references emptied (each removal recorded
  // for undo), the graph and purge preventer of its extension dictionary removed and erased, and
  // the extended data "AcDbBlockRepETag", "ACAD", "AcDbDynamicBlockGUID" and
  // "AcDbDynamicBlockTrueName" removed, in that order.
  static void stripDynamicBlockData(OdDbBlockTableRecord* block);
  // Each lock-positioned attribute of the reference takes position, alignment point and
  // visibility from the definition of its tag paired with it in order.
  static void synchronizeAttributes(OdDbBlockReference* reference);
  // With the first base point parameter of the graph off the origin at p: the representation's
  // entities and the graph's elements move by −p and the reference's position by its block
  // transform's linear image of p.
  static void applyBasePointShift(OdDbBlockTableRecord* representation,
                                  OdDbBlockReference* reference, OdDbEvalGraph* graph);
  // Erases the object with what it owns: a dictionary's entries, a graph's expressions.
  static void eraseOwnedObject(const OdDbObjectId& id);
  // Evaluates the array actions the activation did not reach; true when there are none.
  static bool evaluateArrayActions(OdDbEvalGraph* graph, const OdDbEvalNodeIdArray& activeIds,
                                   const OdDbEvalContext* context);

  OdDbObjectId definitionId() const { return m_definitionId; }
  OdDbObjectId representationId() const { return m_representationId; }
  OdDbObjectId instanceDataId() const { return m_instanceDataId; }
  OdDbObjectId referenceId() const { return m_referenceId; }
  OdDbObjectId graphId() const { return m_graphId; }
  // The copy; null until needed.
  OdDbEvalGraph* graphCopy() const { return m_pGraphCopy.get(); }
  // Makes the copy when it is missing; null without a definition graph.
  OdDbEvalGraph* ensureGraphCopy();

protected:
  OdDbBlockRepresentationContext() = default;

private:
  // The reference's containers, created when missing; the id of "ACAD_ENHANCEDBLOCKDATA".
  OdDbObjectId ensureContainers(OdDbBlockReference* reference);
  // The reference this context works on, opened in the mode.
  OdSmartPtr<OdDbBlockReference> openReference(OdDb::OpenMode mode) const;

  OdDbObjectId m_definitionId;
  OdDbObjectId m_representationId;
  OdDbObjectId m_instanceDataId;
  OdDbObjectId m_referenceId;
  OdDbObjectId m_graphId;
  OdDbBlockReference* m_pTransientReference = nullptr; // not counted
  OdDbEvalGraphPtr m_pGraphCopy;
};
using OdDbBlockRepresentationContextPtr = OdSmartPtr<OdDbBlockRepresentationContext>;
