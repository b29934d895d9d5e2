#pragma once
// OdDbBlock1PtParameter: a parameter defined by one point and one grip; its values "X", "Y",
// "UpdatedX", "UpdatedY", "XDelta" and "YDelta". OdDbBlockPointParameter
// ("BLOCKPOINTPARAMETER") publishes the updated point as two distance properties.
//
// The point comes in three generations: as authored (its location), current (before the running
// evaluation) and updated (as the evaluation changed it). Reading a file sets current and updated
// to the location; per-reference points are filed for copies and undo only.

#include "modules/dynblocks/elements/OdDbBlockParameter.h"

#include "geometry/values/OdGePoint3d.h"

class OdDbBlock1PtParameter : public OdDbBlockParameter {
  OD_DB_DECLARE_CLASS(OdDbBlock1PtParameter)

public:
  // Accepts the evaluation: current becomes updated, whatever the flag.
  void onEvaluationEnd(bool active) override;

  // Read gate.
  OdGePoint3d location() const;
  // Write gate; current and updated take the point too.
  void setLocation(const OdGePoint3d& location);
  // The node of the parameter's grip; 0 without one. Read gate.
  OdDbEvalNodeId gripNodeId() const;
  // Write gate.
  void setGripNodeId(OdDbEvalNodeId gripNodeId);

  // After the parameter's fields: the location, two connection lists, the grip's node and, for
  // filers other than file filers, the updated and current points.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // "AcDbBlock1PtParameter", 1010 location, 93 grip node, 170 (91/301) and 171 (92/302) the
  // lists.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbBlock1PtParameter(OdDbObjectImpl* impl) noexcept : OdDbBlockParameter(impl) {}
};
using OdDbBlock1PtParameterPtr = OdSmartPtr<OdDbBlock1PtParameter>;

class OdDbBlockPointParameter : public OdDbBlock1PtParameter {
  OD_DB_DECLARE_CLASS(OdDbBlockPointParameter)

public:
  // The label of its two properties (positionName + " X", " Y") and their description.
  OdString positionName() const;
  void setPositionName(const OdString& name);
  OdString positionDescription() const;
  void setPositionDescription(const OdString& description);

  // After the one-point fields: the label, the description and an auxiliary point.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // "AcDbBlockPointParameter", 303 label, 304 description, 1011 auxiliary point.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbBlockPointParameter(OdDbObjectImpl* impl) noexcept : OdDbBlock1PtParameter(impl) {}
};
using OdDbBlockPointParameterPtr = OdSmartPtr<OdDbBlockPointParameter>;
