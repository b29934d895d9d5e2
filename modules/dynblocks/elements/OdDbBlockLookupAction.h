#pragma once
// The lookup table of a dynamic block. OdDbBlockLookupAction ("BLOCKLOOKUPACTION") holds a grid
// of text cells and a description per column naming a parameter node and one of its properties.
// Evaluating it finds the first row whose input cells (the columns of the parameter that drives
// it) equal that parameter's values as text, and gives every other column's parameter its cell;
// with no matching row only the columns with an unmatched value are set.
// OdDbBlockLookUpParameter ("BLOCKLOOKUPPARAMETER", registered as "AcDbBlockLookupParameter") is
// the parameter a user edits: its "lookupString" is offered with the values of its own column.
// OdDbBlockLookupGrip ("BLOCKLOOKUPGRIP") is its plain grip.

#include "modules/dynblocks/elements/OdDbBlock1PtParameter.h"
#include "modules/dynblocks/elements/OdDbBlockAction.h"
#include "modules/dynblocks/elements/OdDbBlockGrip.h"

class OdDbBlockLookupAction : public OdDbBlockAction {
  OD_DB_DECLARE_CLASS(OdDbBlockLookupAction)

public:
  struct LookupColumn {
    OdDbEvalNodeId nodeId = 0; // the parameter the column reads or writes
    OdInt32 valueType = 0;     // 1 text, 40 real, 70 16-bit, 90 32-bit integer
    OdInt32 columnCode = 0;    // filed, read by nothing here
    bool hasUnmatchedValue = true;
    OdString unmatchedValue; // given (as text) when no row matches
    bool editable = true;    // the lookup parameter's property may be set
    OdString propertyName;   // the property of the column's parameter
  };
  using LookupColumnArray = OdArray<LookupColumn>;

  // Read gate.
  OdInt32 rowCount() const;
  OdInt32 columnCount() const;
  // The column descriptions in order and every cell as text (group 1), row by row.
  void getLookupTable(LookupColumnArray& columns, OdArray<OdResBufPtr>& cells) const;
  // Write gate: the grid (rows × columns cells, row by row) and its columns.
  void setLookupTable(OdInt32 rowCount, const OdArray<OdString>& cells,
                      const LookupColumnArray& columns);

  // After the action's fields: the counts, the cells, the columns and a flag.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // "AcDbBlockLookupAction", 92 rows, 93 columns, 301 then a 302 per cell, per column 303, 94,
  // 95, 96, 282, 305, 281, 304, and 280. Cells and columns out of that sequence throw
  // eBadDxfSequence.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbBlockLookupAction(OdDbObjectImpl* impl) noexcept : OdDbBlockAction(impl) {}
};
using OdDbBlockLookupActionPtr = OdSmartPtr<OdDbBlockLookupAction>;

class OdDbBlockLookUpParameter : public OdDbBlock1PtParameter {
  OD_DB_DECLARE_CLASS(OdDbBlockLookUpParameter)

public:
  // Its property is recorded in the reference's history when set.
  bool keepsPropertyHistory() const override;

  // The label and description of the property, and the lookup action whose table it offers.
  // Read and write gates.
  OdString propertyName() const;
  void setPropertyName(const OdString& name);
  OdString propertyDescription() const;
  void setPropertyDescription(const OdString& description);
  OdDbEvalNodeId lookupActionNodeId() const;
  void setLookupActionNodeId(OdDbEvalNodeId nodeId);
  // The chosen text (per reference). Read gate.
  OdString lookupString() const;

  // After the one-point fields: the action's node, the label, the description and, for filers
  // other than file filers, the chosen text.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // "AcDbBlockLookUpParameter", 303 label, 304 description, 94 the action's node.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbBlockLookUpParameter(OdDbObjectImpl* impl) noexcept : OdDbBlock1PtParameter(impl) {}
};
using OdDbBlockLookUpParameterPtr = OdSmartPtr<OdDbBlockLookUpParameter>;

class OdDbBlockLookupGrip : public OdDbBlockGrip {
  OD_DB_DECLARE_CLASS(OdDbBlockLookupGrip)

public:
  // Its marker "AcDbBlockLookUpGrip" and nothing else.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbBlockLookupGrip(OdDbObjectImpl* impl) noexcept : OdDbBlockGrip(impl) {}
};
using OdDbBlockLookupGripPtr = OdSmartPtr<OdDbBlockLookupGrip>;
