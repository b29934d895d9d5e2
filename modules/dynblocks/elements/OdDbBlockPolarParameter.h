#pragma once
// OdDbBlockPolarParameter ("BLOCKPOLARPARAMETER"): the two-point parameter that publishes the
// distance between its points, "UpdatedDistance", and the angle of its end point about its base
// point from a reference direction, "UpdatedAngle", each snapped by a value set of its own, with
// the hidden "Origin". Its grips, OdDbBlockPolarGrip ("BLOCKPOLARGRIP"), move distance and angle
// together.

#include "modules/dynblocks/elements/OdDbBlock2PtParameter.h"
#include "modules/dynblocks/elements/OdDbBlockGrip.h"

class OdDbBlockParamValueSet;

class OdDbBlockPolarParameter : public OdDbBlock2PtParameter {
  OD_DB_DECLARE_CLASS(OdDbBlockPolarParameter)

public:
  // Labels and descriptions of the two properties. Read and write gates.
  OdString distanceName() const;
  void setDistanceName(const OdString& name);
  OdString distanceDescription() const;
  void setDistanceDescription(const OdString& description);
  OdString angleName() const;
  void setAngleName(const OdString& name);
  OdString angleDescription() const;
  void setAngleDescription(const OdString& description);
  // The distances and the angles allowed. Read and write gates.
  const OdDbBlockParamValueSet& distanceValueSet() const;
  void setDistanceValueSet(const OdDbBlockParamValueSet& valueSet);
  const OdDbBlockParamValueSet& angleValueSet() const;
  void setAngleValueSet(const OdDbBlockParamValueSet& valueSet);
  // A point on the ray of angle zero; a file read puts it 10 along +X from the base point.
  OdGePoint3d referencePoint() const;

  // After the two-point fields: the four names and descriptions, a stored real, the two value
  // sets and, for filers other than file filers, the reference point.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // "AcDbBlockPolarParameter", 305-308 the names and descriptions, 140 the stored real, the
  // distance value set (309, 96, 141-144, 175) and the angle value set (410, 97, 145-148, 176).
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbBlockPolarParameter(OdDbObjectImpl* impl) noexcept : OdDbBlock2PtParameter(impl) {}
};
using OdDbBlockPolarParameterPtr = OdSmartPtr<OdDbBlockPolarParameter>;

class OdDbBlockPolarGrip : public OdDbBlockGrip {
  OD_DB_DECLARE_CLASS(OdDbBlockPolarGrip)

public:
  // Its marker "AcDbBlockPolarGrip" and nothing else.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbBlockPolarGrip(OdDbObjectImpl* impl) noexcept : OdDbBlockGrip(impl) {}
};
using OdDbBlockPolarGripPtr = OdSmartPtr<OdDbBlockPolarGrip>;
