#pragma once
// Plot settings, layouts and viewport entities.

#include "database/core/objects/OdDbLayoutBase.h"
#include "database/entities/OdDbEntity.h"

// "AcDbPlotSettings" (parent "AcDbObject"), no pseudo-constructor.
OD_DB_DECLARE_BASE_CLASS(OdDbPlotSettings, OdDbObject)

// A layout: its block record and the viewport last active in it. The rest comes with the layout
// code; a paper layout's viewports are found once block records hold their entities.
class OdDbLayout : public OdDbPlotSettings, public OdDbLayoutBase {
  OD_DB_DECLARE_CLASS(OdDbLayout)

public:
  OdDbObjectId getBlockTableRecordId() const override;
  // Write gate.
  void setBlockTableRecordId(const OdDbObjectId& blockId);
  // Read gate. The model layout's: the viewport table's "*Active" record; a paper layout's: the
  // viewport last made active in it.
  OdDbObjectId findActiveViewportId() const override;
  // Write gate.
  void setActiveViewportId(const OdDbObjectId& viewportId);

protected:
  explicit OdDbLayout(OdDbObjectImpl* impl) noexcept : OdDbPlotSettings(impl) {}
};
using OdDbLayoutPtr = OdSmartPtr<OdDbLayout>;

OD_DB_DECLARE_LEAST_CLASS(OdDbViewport, OdDbEntity)
