#pragma once
// OdDbBlockXYParameter ("BLOCKXYPARAMETER"): the two-point parameter that publishes the width and
// the height of the rectangle its points span, "UpdatedDistanceX" and "UpdatedDistanceY", each
// snapped by a value set of its own and positive while the points keep the order of the
// definition, with the hidden "Origin". Its four grips (base, end and the two other corners) are
// XY grips.

#include "modules/dynblocks/elements/OdDbBlock2PtParameter.h"

class OdDbBlockParamValueSet;

class OdDbBlockXYParameter : public OdDbBlock2PtParameter {
  OD_DB_DECLARE_CLASS(OdDbBlockXYParameter)

public:
  // Labels and descriptions of the two distances. Read and write gates.
  OdString horizontalName() const;
  void setHorizontalName(const OdString& name);
  OdString horizontalDescription() const;
  void setHorizontalDescription(const OdString& description);
  OdString verticalName() const;
  void setVerticalName(const OdString& name);
  OdString verticalDescription() const;
  void setVerticalDescription(const OdString& description);
  // The widths and the heights allowed. Read and write gates.
  const OdDbBlockParamValueSet& horizontalValueSet() const;
  void setHorizontalValueSet(const OdDbBlockParamValueSet& valueSet);
  const OdDbBlockParamValueSet& verticalValueSet() const;
  void setVerticalValueSet(const OdDbBlockParamValueSet& valueSet);
  // The width and the height in block units, signed by the order of the definition points.
  double updatedDistanceX() const;
  double updatedDistanceY() const;

  // After the two-point fields: the vertical name, the horizontal name, the vertical and the
  // horizontal descriptions, two stored reals, the horizontal then the vertical value set.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // "AcDbBlockXYParameter", 305 and 306 the vertical and horizontal names, 307 and 308 their
  // descriptions, 141 and 140 the stored reals, the vertical value set (309, 97, 146-149, 176),
  // the horizontal value set (410, 96, 142-145, 175).
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbBlockXYParameter(OdDbObjectImpl* impl) noexcept : OdDbBlock2PtParameter(impl) {}
};
using OdDbBlockXYParameterPtr = OdSmartPtr<OdDbBlockXYParameter>;
