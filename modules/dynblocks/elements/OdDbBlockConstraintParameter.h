#pragma once
// The constraint parameters of constraint-driven blocks: two-point parameters holding a named
// expression value with its description, a value set and the id of an object they refer to; the
// angular one adds two points and a flag. They act as plain two-point parameters and keep their
// data unchanged. OdDbBlockConstraintParameter and OdDbBlockLinearConstraintParameter are
// abstract; the horizontal, vertical and aligned kinds derive from the linear one, the diametric,
// radial and angular kinds from the base.

#include "modules/dynblocks/elements/OdDbBlock2PtParameter.h"

class OdDbBlockParamValueSet;

class OdDbBlockConstraintParameter : public OdDbBlock2PtParameter {
  OD_DB_DECLARE_CLASS(OdDbBlockConstraintParameter)

public:
  // Read and write gates. The expression's name is the element's name.
  OdDbObjectId constraintObjectId() const;
  void setConstraintObjectId(const OdDbObjectId& id);
  OdString expressionDescription() const;
  void setExpressionDescription(const OdString& description);
  double expressionValue() const;
  void setExpressionValue(double value);
  const OdDbBlockParamValueSet& valueSet() const;
  void setValueSet(const OdDbBlockParamValueSet& valueSet);

  // After the two-point fields: the object (soft pointer), the name, the description, the value
  // and the value set.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // "AcDbBlockConstraintParameter", 330 the object.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbBlockConstraintParameter(OdDbObjectImpl* impl) noexcept
      : OdDbBlock2PtParameter(impl) {}
  // The data subclass under the marker: 305 name, 306 description (1011 and 1012 the angular
  // points), 140 value (280 the angular flag), then the value set (307, 96, 141-144, 175).
  OdResult readDataDxf(OdDbDxfFiler* filer, const OdChar* marker);
  void writeDataDxf(OdDbDxfFiler* filer, const OdChar* marker) const;
};
using OdDbBlockConstraintParameterPtr = OdSmartPtr<OdDbBlockConstraintParameter>;

class OdDbBlockLinearConstraintParameter : public OdDbBlockConstraintParameter {
  OD_DB_DECLARE_CLASS(OdDbBlockLinearConstraintParameter)

public:
  // The data subclass under "AcDbBlockLinearConstraintParameter".
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbBlockLinearConstraintParameter(OdDbObjectImpl* impl) noexcept
      : OdDbBlockConstraintParameter(impl) {}
};
using OdDbBlockLinearConstraintParameterPtr = OdSmartPtr<OdDbBlockLinearConstraintParameter>;

// A kind whose DXF data ends with an empty subclass of its own marker (horizontal, vertical,
// aligned), or whose data stands under its own marker (diametric, radial).
#define ODDB_DECLARE_CONSTRAINT_KIND(ClassName, BaseClass)                                         \
  class ClassName : public BaseClass {                                                             \
    OD_DB_DECLARE_CLASS(ClassName)                                                                 \
                                                                                                   \
  public:                                                                                          \
    OdResult readDxfFields(OdDbDxfFiler* filer) override;                                          \
    void writeDxfFields(OdDbDxfFiler* filer) const override;                                       \
                                                                                                   \
  protected:                                                                                       \
    explicit ClassName(OdDbObjectImpl* impl) noexcept : BaseClass(impl) {}                         \
  };                                                                                               \
  using ClassName##Ptr = OdSmartPtr<ClassName>;

ODDB_DECLARE_CONSTRAINT_KIND(OdDbBlockHorizontalConstraintParameter,
                             OdDbBlockLinearConstraintParameter)
ODDB_DECLARE_CONSTRAINT_KIND(OdDbBlockVerticalConstraintParameter,
                             OdDbBlockLinearConstraintParameter)
ODDB_DECLARE_CONSTRAINT_KIND(OdDbBlockAlignedConstraintParameter,
                             OdDbBlockLinearConstraintParameter)
ODDB_DECLARE_CONSTRAINT_KIND(OdDbBlockDiametricConstraintParameter, OdDbBlockConstraintParameter)
ODDB_DECLARE_CONSTRAINT_KIND(OdDbBlockRadialConstraintParameter, OdDbBlockConstraintParameter)

#undef ODDB_DECLARE_CONSTRAINT_KIND

class OdDbBlockAngularConstraintParameter : public OdDbBlockConstraintParameter {
  OD_DB_DECLARE_CLASS(OdDbBlockAngularConstraintParameter)

public:
  // Read and write gates.
  OdGePoint3d anglePoint1() const;
  OdGePoint3d anglePoint2() const;
  void setAnglePoints(const OdGePoint3d& first, const OdGePoint3d& second);
  bool angleFlag() const;
  void setAngleFlag(bool flag);

  // After the two-point fields: the object, the name, the description, the two points, the
  // value, the flag and the value set.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // The data subclass under "AcDbBlockAngularConstraintParameter".
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbBlockAngularConstraintParameter(OdDbObjectImpl* impl) noexcept
      : OdDbBlockConstraintParameter(impl) {}
};
using OdDbBlockAngularConstraintParameterPtr = OdSmartPtr<OdDbBlockAngularConstraintParameter>;
