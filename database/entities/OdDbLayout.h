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
  void setBlockTableRecordId(const OdDbObjectId& blockId) override;
  // The layout's name and its place among the tabs (read gate; the setters pass the write gate).
  OdString getLayoutName() const override;
  void setLayoutName(const OdString& name) override;
  OdInt32 getTabOrder() const override;
  void setTabOrder(OdInt32 tabOrder) override;
  // Read gate. The model layout's: the viewport table's "*Active" record; a paper layout's: the
  // viewport last made active in it.
  OdDbObjectId findActiveViewportId() const override;
  // Write gate.
  void setActiveViewportId(const OdDbObjectId& viewportId);

protected:
  explicit OdDbLayout(OdDbObjectImpl* impl) noexcept : OdDbPlotSettings(impl) {}
};
using OdDbLayoutPtr = OdSmartPtr<OdDbLayout>;

// A paper-space viewport. The rest comes with the viewport code.
class OdDbViewport : public OdDbEntity {
  OD_DB_DECLARE_CLASS(OdDbViewport)

public:
  // The viewport entity header record the viewport refers to (read gate).
  OdDbObjectId vxRecordId() const;

protected:
  explicit OdDbViewport(OdDbObjectImpl* impl) noexcept : OdDbEntity(impl) {}
};
using OdDbViewportPtr = OdSmartPtr<OdDbViewport>;
