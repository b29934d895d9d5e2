#pragma once
// Plot settings, layouts and viewport entities.

#include "database/core/objects/OdDbLayoutBase.h"
#include "database/entities/base/OdDbEntity.h"
#include "runtime/containers/OdArray.h"

// Steps over the viewport ids of a layout's list, passing over erased ones.
class OdDbLayoutViewportIterator {
public:
  explicit OdDbLayoutViewportIterator(const OdDbObjectIdArray& ids);
  bool done() const { return m_position >= m_ids.length(); }
  void step();
  OdDbObjectId objectId() const { return done() ? OdDbObjectId() : m_ids[m_position]; }

private:
  void skipErased();

  OdDbObjectIdArray m_ids;
  OdUInt32 m_position = 0;
};

// "AcDbPlotSettings" (parent "AcDbObject"), no pseudo-constructor.
OD_DB_DECLARE_BASE_CLASS(OdDbPlotSettings, OdDbObject)

// A layout: its block record and the viewport last active in it. The rest comes with the layout
// code; a paper layout's viewports are found once block records hold their entities.
class OdDbLayout : public OdDbPlotSettings, public OdDbLayoutBase {
  OD_DB_DECLARE_CLASS(OdDbLayout)

public:
  // Read partly: files load these objects as proxies for now.
  OD_DB_UNREAD_DWG_FIELDS(OdDbPlotSettings)
  OD_DB_UNREAD_DXF_FIELDS(OdDbPlotSettings)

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
  // The viewports of the layout's list from the first, erased ones passed over (read gate); the
  // second list orders the VX record chain.
  OdDbLayoutViewportIterator viewportIterator() const;
  OdDbLayoutViewportIterator secondViewportIterator() const;

protected:
  explicit OdDbLayout(OdDbObjectImpl* impl) noexcept : OdDbPlotSettings(impl) {}
};
using OdDbLayoutPtr = OdSmartPtr<OdDbLayout>;

// A paper-space viewport. The rest comes with the viewport code.
class OdDbAnnotationScale;

class OdDbViewport : public OdDbEntity {
  OD_DB_DECLARE_CLASS(OdDbViewport)

public:
  // Read partly: files load these objects as proxies for now.
  OD_DB_UNREAD_DWG_FIELDS(OdDbEntity)
  OD_DB_UNREAD_DXF_FIELDS(OdDbEntity)

public:
  // The viewport entity header record the viewport refers to (read gate); the setter passes the
  // write gate.
  OdDbObjectId vxRecordId() const;
  void setVxRecordId(const OdDbObjectId& recordId);
  // The on state (read gate). setOn and setOff pass the write gate and change nothing when the
  // viewport already is in that state.
  bool isOn() const;
  void setOn();
  void setOff();
  // The layers frozen in this viewport (read gate); freezing passes the write gate and adds the
  // ids not listed yet, thawing removes them.
  bool isLayerFrozenInViewport(const OdDbObjectId& layerId) const;
  void freezeLayersInViewport(const OdArray<OdDbObjectId>& layerIds);
  void thawLayersInViewport(const OdArray<OdDbObjectId>& layerIds);
  // The annotation scale the viewport records under "ASDK_XREC_ANNOTATION_SCALE_INFO" (with the
  // fallbacks of oddbGetAnnotationScale); null for a viewport in no database.
  OdSmartPtr<OdDbAnnotationScale> annotationScale() const;

protected:
  explicit OdDbViewport(OdDbObjectImpl* impl) noexcept : OdDbEntity(impl) {}
};
using OdDbViewportPtr = OdSmartPtr<OdDbViewport>;

// Rebuilds the VX table from the paper-space layout's viewports before a DWG of AC1015 or older is
// written: one record per viewport (reused, un-erased or added; those left over erased), each
// with the viewport's id and on state, chained in the second list's order. Runs in a transaction
// that any error aborts.
void oddbUpdateVXTable(OdDbDatabase* database);

// Lets VX records read from a file switch their viewports on or off (module start and stop).
void oddbInstallVXViewportSwitch();
void oddbRemoveVXViewportSwitch();

// Lets layer filters ask whether a viewport freezes a layer (module start and stop).
void oddbInstallViewportFrozenLayerTest();
void oddbRemoveViewportFrozenLayerTest();
