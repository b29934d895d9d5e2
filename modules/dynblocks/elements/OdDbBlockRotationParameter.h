#pragma once
// OdDbBlockRotationParameter ("BLOCKROTATIONPARAMETER"): the two-point parameter whose base point
// is the centre and whose end point lies on the turned radius. It publishes "UpdatedAngle", the
// angle of the end point from its base-angle direction, snapped by its value set, and the hidden
// "Origin". Its grip, OdDbBlockRotationGrip ("BLOCKROTATIONGRIP"), sits on the end point and
// keeps it at the radius of the base-angle point.

#include "modules/dynblocks/elements/OdDbBlock2PtParameter.h"
#include "modules/dynblocks/elements/OdDbBlockGrip.h"

class OdDbBlockParamValueSet;

class OdDbBlockRotationParameter : public OdDbBlock2PtParameter {
  OD_DB_DECLARE_CLASS(OdDbBlockRotationParameter)

public:
  // The label and description of the angle property. Read and write gates.
  OdString angleName() const;
  void setAngleName(const OdString& name);
  OdString angleDescription() const;
  void setAngleDescription(const OdString& description);
  // The point on the ray of angle zero, as authored; setting it sets the current one too.
  OdGePoint3d baseAnglePoint() const;
  void setBaseAnglePoint(const OdGePoint3d& point);
  // The base-angle point of this reference, transformed with it.
  OdGePoint3d currentBaseAnglePoint() const;
  // The angles allowed, in radians. Read and write gates.
  const OdDbBlockParamValueSet& valueSet() const;
  void setValueSet(const OdDbBlockParamValueSet& valueSet);

  // After the two-point fields: the base-angle point, the name, the description, a stored real,
  // the value set and, for filers other than file filers, the current base-angle point.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // "AcDbBlockRotationParameter", 305 name, 306 description, 1011 base-angle point, 140 the
  // stored real, then the value set (307, 96, 141-144, 175).
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbBlockRotationParameter(OdDbObjectImpl* impl) noexcept
      : OdDbBlock2PtParameter(impl) {}
};
using OdDbBlockRotationParameterPtr = OdSmartPtr<OdDbBlockRotationParameter>;

class OdDbBlockRotationGrip : public OdDbBlockGrip {
  OD_DB_DECLARE_CLASS(OdDbBlockRotationGrip)

public:
  // Its marker "AcDbBlockRotationGrip" and nothing else.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbBlockRotationGrip(OdDbObjectImpl* impl) noexcept : OdDbBlockGrip(impl) {}
};
using OdDbBlockRotationGripPtr = OdSmartPtr<OdDbBlockRotationGrip>;
