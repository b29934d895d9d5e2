#pragma once
// OdDbBlockVisibilityParameter ("BLOCKVISIBILITYPARAMETER"): named visibility states of a dynamic
// block. Each state names the block entities shown in it and the elements taking part in it; the
// current state is the reference's property "VisibilityState". Evaluating hides every entity the
// parameter controls and shows those of the current state in the reference's representation.
// Files always restart at the first state; copies and undo carry the current one.
// OdDbBlockVisibilityGrip ("BLOCKVISIBILITYGRIP") is the plain grip a user picks a state with.

#include "modules/dynblocks/elements/OdDbBlock1PtParameter.h"
#include "modules/dynblocks/elements/OdDbBlockGrip.h"

class OdDbBlockVisibilityParameter : public OdDbBlock1PtParameter {
  OD_DB_DECLARE_CLASS(OdDbBlockVisibilityParameter)

public:
  struct VisibilityStateEntry {
    OdString name;
    OdDbObjectIdArray entities; // the block entities shown in the state
    OdDbObjectIdArray elements; // the parameters, grips and actions taking part in it
  };
  using VisibilityStateArray = OdArray<VisibilityStateEntry>;

  // The label and description of the property. Read and write gates.
  OdString propertyName() const;
  void setPropertyName(const OdString& name);
  OdString propertyDescription() const;
  void setPropertyDescription(const OdString& description);
  // Every block entity whose visibility the parameter controls. Read and write gates.
  OdDbObjectIdArray allEntities() const;
  void setAllEntities(const OdDbObjectIdArray& entities);
  // The states in the user's order; setting them makes the first one current. Read and write
  // gates.
  VisibilityStateArray states() const;
  void setStates(const VisibilityStateArray& states);
  // The current state's name and index. Read gate.
  OdString currentStateName() const;
  OdInt32 currentStateIndex() const;

  // After the one-point fields: a flag, the label, the description, a flag, the controlled
  // entities, the states (name, entities, elements) and, for filers other than file filers, the
  // current state's name and index.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // "AcDbBlockVisibilityParameter", 281, 301 label, 302 description, 91, 93 and the 331
  // entities, 92 and per state 303, 94 and the 332 entities, 95 and the 333 elements. A state
  // out of that order throws eBadDxfSequence.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbBlockVisibilityParameter(OdDbObjectImpl* impl) noexcept
      : OdDbBlock1PtParameter(impl) {}
};
using OdDbBlockVisibilityParameterPtr = OdSmartPtr<OdDbBlockVisibilityParameter>;

class OdDbBlockVisibilityGrip : public OdDbBlockGrip {
  OD_DB_DECLARE_CLASS(OdDbBlockVisibilityGrip)

public:
  // Its marker "AcDbBlockVisibilityGrip" and nothing else.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbBlockVisibilityGrip(OdDbObjectImpl* impl) noexcept : OdDbBlockGrip(impl) {}
};
using OdDbBlockVisibilityGripPtr = OdSmartPtr<OdDbBlockVisibilityGrip>;
