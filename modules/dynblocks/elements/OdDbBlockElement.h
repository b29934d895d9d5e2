#pragma once
// OdDbBlockElement: the base of every parameter, action and grip of a dynamic block. It adds to
// the connectable expression a name, two version words, a switch for the current visibility set,
// the per-reference instance state and grip points, and forwards its operations to an
// implementation derived from OdDbBlockElementImpl after checking the open mode.
//
// An instance state is a result-buffer chain that starts with a header naming the element's
// class: 1071 and 1071 (two hashes of the registered class name), 70 31 and 70 1; the element's
// values follow.

#include "modules/dynblocks/graph/OdDbEvalExpr.h"

#include "geometry/values/OdGeDoubleArray.h"
#include "geometry/values/OdGePoint3dArray.h"

class OdGeMatrix3d;
class OdGeVector3d;

// The two hashes of a class name in the header of an instance state: forward over the name's
// code units and backward, in plain double arithmetic, truncated to 32 bits (-2147483648 out of
// range).
void oddbBlockInstanceStateHash(const OdString& className, OdInt32& forward, OdInt32& backward);

class OdDbBlockElement : public OdDbEvalConnectable {
  OD_DB_DECLARE_CLASS(OdDbBlockElement)

public:
  // The evaluation context name under which a dynamic block evaluation finds its data.
  static const OdChar* const kEvaluationDataName;

  // Connections, answered by the implementation: queries behind the read gate, connect and
  // disconnect behind the write gate. Connection values cannot be assigned.
  void connectionNames(OdArray<OdString>& names) const override;
  bool hasConnection(const OdString& name) const override;
  bool connectionType(const OdString& name, OdInt32& type) const override;
  OdResBufPtr connectionValue(const OdString& name) const override;
  bool connect(const OdString& name, OdDbEvalNodeId nodeId, const OdString& otherName) override;
  bool disconnect(const OdString& name, OdDbEvalNodeId nodeId, const OdString& otherName) override;
  bool canConnect(const OdString& name, OdDbEvalNodeId nodeId,
                  const OdString& otherName) const override;
  bool connectedNodes(const OdString& name, OdDbEvalNodeIdArray& nodeIds) const override;
  bool connectedNames(const OdString& name, OdDbEvalNodeId nodeId,
                      OdArray<OdString>& names) const override;
  // Write gate, then the implementation's evaluation.
  bool evaluate(const OdDbEvalContext* context) override;

  // Read gate.
  virtual OdString name() const;
  // Write gate.
  virtual void setName(const OdString& name);
  // 126 and 32766; no caller in this system.
  virtual OdInt32 elementMaskA() const;
  virtual OdInt32 elementMaskB() const;
  virtual void appendGripPoints(OdGePoint3dArray& points) const;
  // Write gate.
  virtual void moveGripPoints(const OdGeIntArray& indices, const OdGeVector3d& offset);
  virtual OdInt32 reservedQuery() const;
  virtual bool keepsPropertyHistory() const;
  // Read gate.
  virtual bool hasInstanceState() const;
  // Write gate. False when the chain's header does not name this class, or when nothing follows
  // it; else the element reads its values and the chain moves past what it read.
  virtual bool loadInstanceState(OdResBufPtr& chain);
  // Read gate. The header followed by the element's values.
  virtual OdResBufPtr saveInstanceState() const;
  virtual void updateGrips();
  // Membership in the current visibility set; not filed, on for a new element.
  virtual bool isEnabled() const;
  virtual void setEnabled(bool enabled);
  // Write gate.
  virtual OdResult transformBy(const OdGeMatrix3d& xform);

  // After the expression's fields: the name, the version words (27 and 1 for releases after
  // AC1018, else 25 and 104), a 32-bit tag.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // "AcDbBlockElement", 300 name, 98 and 99 the words, 1071 the tag.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbBlockElement(OdDbObjectImpl* impl) noexcept : OdDbEvalConnectable(impl) {}
};
using OdDbBlockElementPtr = OdSmartPtr<OdDbBlockElement>;
