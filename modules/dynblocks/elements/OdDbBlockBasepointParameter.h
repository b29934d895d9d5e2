#pragma once
// OdDbBlockBasepointParameter ("BLOCKBASEPOINTPARAMETER"): the point a dynamic block reference
// treats as its base. A transform moves its updated location with the one-point parameter's
// point; the base location as authored stays.

#include "modules/dynblocks/elements/OdDbBlock1PtParameter.h"

class OdDbBlockBasepointParameter : public OdDbBlock1PtParameter {
  OD_DB_DECLARE_CLASS(OdDbBlockBasepointParameter)

public:
  // Read gate.
  OdGePoint3d baseLocation() const;
  OdGePoint3d updatedLocation() const;

  // After the one-point fields: the base location and the updated location.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // "AcDbBlockBasepointParameter", 1011 and 1012.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbBlockBasepointParameter(OdDbObjectImpl* impl) noexcept
      : OdDbBlock1PtParameter(impl) {}
};
using OdDbBlockBasepointParameterPtr = OdSmartPtr<OdDbBlockBasepointParameter>;
