#pragma once
// OdDbBlockParameter: the base of the elements that hold the values a user changes. A parameter
// publishes its values as properties of the dynamic block reference through property
// descriptors and answers and sets property values by name; lengths are scaled by the block
// reference's transform (the largest length of its axes).

#include "modules/dynblocks/elements/OdDbBlockElement.h"

// How a parameter describes one of its properties.
struct OdDbBlockPropertyDescriptor {
  enum UnitsType : OdInt32 { kNoUnits = 0, kAngular = 1, kDistance = 2 };

  OdString propertyName;   // the name the property is listed under
  OdString connectionName; // the name the property-value operations take
  OdInt32 valueType = OdDbEvalExpr::kNoValueType;
  bool readOnly = true;
  bool show = false;
  OdString description;
  bool listRestricted = false; // only allowedValues may be set
  OdInt32 unitsType = kNoUnits;
  OdArray<OdResBufPtr> allowedValues;
};
using OdDbBlockPropertyDescriptorArray = OdArray<OdDbBlockPropertyDescriptor>;

// An entry of a parameter's connection list: a node and the name of a value on it.
struct OdDbBlockConnection {
  OdDbEvalNodeId nodeId = 0;
  OdString name;
};
using OdDbBlockConnectionList = OdArray<OdDbBlockConnection>;

class OdDbBlockParameter : public OdDbBlockElement {
  OD_DB_DECLARE_CLASS(OdDbBlockParameter)

public:
  // Empty for every parameter of this system.
  virtual OdString propertyNote(const OdString& name) const;
  // Read gate; appends the parameter's descriptors.
  virtual void describeProperties(OdDbBlockPropertyDescriptorArray& descriptors) const;
  // The value of the property under the block reference's transform; null for a name the
  // parameter does not have.
  virtual OdResBufPtr propertyValue(const OdString& name, const OdGeMatrix3d& blockXform) const;
  // Read gate; under the identity.
  virtual OdResBufPtr propertyValue(const OdString& name) const;
  // The slot of the grip of that node: 4 when no slot holds it.
  virtual OdInt32 gripIndex(OdDbEvalNodeId gripNodeId) const;
  // Write gate; false when the name or the value's kind does not fit.
  virtual bool setPropertyValue(const OdString& name, const OdGeMatrix3d& blockXform,
                                const OdResBuf* value);
  // Under the identity.
  virtual bool setPropertyValue(const OdString& name, const OdResBuf* value);
  // When false, an action that moves the parameter makes it accept its new values at once.
  virtual bool chainsActions() const;
  virtual void setChainsActions(bool chains);
  // Copied into the descriptors' show flag.
  virtual bool showsProperties() const;
  virtual void setShowsProperties(bool shows);

  // After the element's fields: the two flags.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // "AcDbBlockParameter", 280 shows properties, 281 chains actions.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbBlockParameter(OdDbObjectImpl* impl) noexcept : OdDbBlockElement(impl) {}
};
using OdDbBlockParameterPtr = OdSmartPtr<OdDbBlockParameter>;
