#pragma once
// OdDbBlockLinearParameter ("BLOCKLINEARPARAMETER"): the two-point parameter that publishes the
// distance between its points as the property "UpdatedDistance", snapped by its value set, with
// the hidden property "Origin". Its grips, OdDbBlockLinearGrip ("BLOCKLINEARGRIP"), sit on the
// two points and point away from each other along the parameter's line.

#include "modules/dynblocks/elements/OdDbBlock2PtParameter.h"
#include "modules/dynblocks/elements/OdDbBlockGrip.h"

class OdDbBlockParamValueSet;

class OdDbBlockLinearParameter : public OdDbBlock2PtParameter {
  OD_DB_DECLARE_CLASS(OdDbBlockLinearParameter)

public:
  // The label and description of the distance property. Read and write gates.
  OdString distanceName() const;
  void setDistanceName(const OdString& name);
  OdString distanceDescription() const;
  void setDistanceDescription(const OdString& description);
  // The distances allowed. Read and write gates.
  const OdDbBlockParamValueSet& valueSet() const;
  void setValueSet(const OdDbBlockParamValueSet& valueSet);

  // After the two-point fields: the name, the description, a stored real and the value set.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // "AcDbBlockLinearParameter", 305 name, 306 description, 140 the stored real, then the value
  // set (307, 96, 141-144, 175).
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbBlockLinearParameter(OdDbObjectImpl* impl) noexcept : OdDbBlock2PtParameter(impl) {}
};
using OdDbBlockLinearParameterPtr = OdSmartPtr<OdDbBlockLinearParameter>;

class OdDbBlockLinearGrip : public OdDbBlockGrip {
  OD_DB_DECLARE_CLASS(OdDbBlockLinearGrip)

public:
  // The direction the grip points in; zero until its parameter places it. Read and write gates.
  OdGeVector3d orientation() const;
  void setOrientation(const OdGeVector3d& orientation);

  // After the grip's fields: the orientation's x, y and z.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // "AcDbBlockLinearGrip", 140, 141, 142.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbBlockLinearGrip(OdDbObjectImpl* impl) noexcept : OdDbBlockGrip(impl) {}
};
using OdDbBlockLinearGripPtr = OdSmartPtr<OdDbBlockLinearGrip>;
