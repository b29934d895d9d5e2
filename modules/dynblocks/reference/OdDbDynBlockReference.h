#pragma once
// OdDbDynBlockReference: a block reference seen as a reference of a dynamic block. It finds the
// definition behind the reference (its block itself, or the definition a representation block
// names in "AcDbBlockRepBTag"), lists the reference's properties, shows the definition again and
// turns the reference into one of a plain block. OdDbDynBlockReferenceProperty is one property of
// one reference: its description, its value, the values it allows, and setValue, which evaluates
// the reference and commits at once. Neither is stored; what lasts lives under the reference
// (see OdDbBlockRepresentationContext).

#include "modules/dynblocks/elements/OdDbBlockParameter.h"

#include "database/core/OdDbObjectId.h"

#include <memory>

class OdDbBlockReference;
class OdDbDynBlockReferenceImpl;
class OdDbDynBlockReferencePropertyImpl;

class OdDbDynBlockReferenceProperty : public OdRxObject {
public:
  // A property of the reference offered by the parameter of that node (count 1).
  static OdSmartPtr<OdDbDynBlockReferenceProperty>
  createObject(const OdDbObjectId& referenceId, OdDbBlockReference* transientReference,
               OdDbEvalNodeId nodeId, const OdDbBlockPropertyDescriptor& descriptor);
  ~OdDbDynBlockReferenceProperty() override;
  OdDbDynBlockReferenceProperty(const OdDbDynBlockReferenceProperty&) = delete;
  OdDbDynBlockReferenceProperty& operator=(const OdDbDynBlockReferenceProperty&) = delete;

  OdString propertyName() const;
  OdString description() const;
  bool readOnly() const;
  bool show() const;
  // 0 none, 1 angle, 2 distance.
  OdInt32 unitsType() const;
  // Shares the descriptor's array.
  void getAllowedValues(OdArray<OdResBufPtr>& values) const;
  // Whether only the allowed values may be set; the group code of the value's kind; the name
  // the parameter answers the value under; the parameter's node.
  bool listRestricted() const;
  OdInt32 valueType() const;
  OdString connectionName() const;
  OdDbEvalNodeId nodeId() const;

  // The parameter's value under the reference's block transform; null when the reference holds
  // no representation context.
  OdResBufPtr value() const;
  // Sets the parameter's value, evaluates the reference (and its array actions), commits the
  // states whatever the evaluation gave, writes the history when the parameter keeps it, and
  // answers the evaluation's result. False, nothing changed, for a read-only property, a
  // reference without representation context or a value the parameter refuses.
  bool setValue(const OdResBuf* value);

protected:
  OdDbDynBlockReferenceProperty();

private:
  std::unique_ptr<OdDbDynBlockReferencePropertyImpl> m_pImpl;
};
using OdDbDynBlockReferencePropertyPtr = OdSmartPtr<OdDbDynBlockReferenceProperty>;
using OdDbDynBlockReferencePropertyArray = OdArray<OdDbDynBlockReferencePropertyPtr>;

class OdDbDynBlockReference {
public:
  // The reference as it is now; one outside a database is held.
  explicit OdDbDynBlockReference(OdDbBlockReference* reference);
  virtual ~OdDbDynBlockReference();
  OdDbDynBlockReference(const OdDbDynBlockReference&) = delete;
  OdDbDynBlockReference& operator=(const OdDbDynBlockReference&) = delete;

  // Whether the reference is one of a dynamic block.
  bool isDynamicBlock() const;
  // The definition's block record; null for a reference of another block.
  OdDbObjectId dynamicBlockTableRecord() const;
  // The representation the reference shows; null when it shows the definition itself.
  OdDbObjectId anonymousBlockTableRecord() const;
  // The block reference; null for one outside a database.
  OdDbObjectId blockReferenceId() const;
  // The reference held when it is outside a database.
  OdDbBlockReference* transientReference() const;

  // Appends a property per descriptor of every parameter of the definition, in node order
  // (attaching a representation context to the reference when it holds none).
  void getBlockProperties(OdDbDynBlockReferencePropertyArray& properties) const;
  // Shows the definition again: the reference's block becomes the definition, its
  // "AcDbBlockRepresentation" data goes (an emptied extension dictionary with it) and the graph
  // copy of its representation context, so that its properties answer the definition's values.
  void resetBlock();
  // The reference becomes one of a plain block: its representation (made first when it shows
  // the definition) loses its dynamic data and takes the name. False for a reference that is not
  // of a dynamic block.
  bool convertToStaticBlock(const OdString& newBlockName);

private:
  std::unique_ptr<OdDbDynBlockReferenceImpl> m_pImpl;
};
