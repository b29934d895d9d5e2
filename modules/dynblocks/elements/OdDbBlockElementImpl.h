#pragma once
// The implementation base of the block elements. Operations that reach the element's graph take
// the element; the derived implementations replace what they need.

#include "modules/dynblocks/elements/OdDbBlockElement.h"
#include "modules/dynblocks/graph/OdDbEvalExprImpl.h"

class OdDbBlockElementImpl : public OdDbEvalExprImpl {
public:
  static OdDbBlockElementImpl* getImpl(const OdDbBlockElement* element) {
    return static_cast<OdDbBlockElementImpl*>(OdDbObjectImpl::getImpl(element));
  }

  // Connections: the base has none.
  virtual bool canConnect(const OdDbEvalExpr* self, const OdString& name, OdDbEvalNodeId nodeId,
                          const OdString& otherName) const;
  virtual bool connect(const OdString& name, OdDbEvalNodeId nodeId, const OdString& otherName);
  virtual bool disconnect(const OdString& name, OdDbEvalNodeId nodeId, const OdString& otherName);
  virtual bool hasConnection(const OdString& name) const;
  virtual bool connectedNames(const OdString& name, OdDbEvalNodeId nodeId,
                              OdArray<OdString>& names) const;
  virtual bool connectedNodes(const OdString& name, OdDbEvalNodeIdArray& nodeIds) const;
  virtual void connectionNames(OdArray<OdString>& names) const;
  virtual bool connectionType(const OdString& name, OdInt32& type) const;
  virtual OdResBufPtr connectionValue(const OdString& name) const;

  virtual void appendGripPoints(OdGePoint3dArray& points) const;
  virtual void moveGripPoints(OdDbBlockElement* element, const OdGeIntArray& indices,
                              const OdGeVector3d& offset);
  virtual OdInt32 reservedQuery() const;
  virtual bool keepsPropertyHistory() const;
  virtual bool hasInstanceState() const;
  // The header: false for an empty chain or a header of another class; else the chain moves
  // past the four entries and the answer is whether anything follows.
  virtual bool loadInstanceState(OdDbBlockElement* element, OdResBufPtr& chain);
  // A new chain holding the header.
  virtual OdResBufPtr saveInstanceState(const OdDbBlockElement* element) const;
  virtual void updateGrips(OdDbBlockElement* element);
  virtual bool evaluate(OdDbBlockElement* element, const OdDbEvalContext* context);
  virtual OdResult transformBy(OdDbBlockElement* element, const OdGeMatrix3d& xform);

  // The object the caller of a dynamic block evaluation put into the context under
  // OdDbBlockElement::kEvaluationDataName; null without one.
  static OdRxObject* evaluationData(const OdDbEvalContext* context);
  // The node of the element's graph opened in the mode; null when the element has no graph or
  // the graph no such node.
  static OdDbEvalExprPtr openGraphNode(const OdDbEvalExpr* element, OdDbEvalNodeId nodeId,
                                       OdDb::OpenMode mode);
  // The real (group 40) a point element answers for "X", "Y" (current), "UpdatedX", "UpdatedY"
  // and its two delta names (updated − current); null for any other name. Names compare exactly.
  static OdResBufPtr pointValue(const OdString& name, const OdGePoint3d& current,
                                const OdGePoint3d& updated, const OdChar* deltaX,
                                const OdChar* deltaY);
  // Appends the item at the end of the chain (which it starts when empty).
  static void appendToChain(OdResBufPtr& chain, OdResBuf* item);
  // Whether the value is of a text kind, or of a real kind (reals and angles); false for null.
  static bool isTextValue(const OdResBuf* value);
  static bool isRealValue(const OdResBuf* value);

  OdString m_name;
  OdInt32 m_versionWord = 31;
  OdInt32 m_maintenanceWord = 76;
  OdInt32 m_tagValue = 0; // filed as 1071; nothing reads it
  bool m_enabled = true;  // not filed
};
