#pragma once
// Implementations of plot settings, layouts and viewports.

#include "database/entities/base/OdDbEntityImpl.h"

OD_DB_DECLARE_LEAST_IMPL(OdDbPlotSettingsImpl, OdDbObjectImpl)
class OdDbLayoutImpl : public OdDbPlotSettingsImpl {
public:
  OdDbObjectId m_blockTableRecordId;
  OdDbObjectId m_activeViewportId;
  OdString m_layoutName;
  OdInt32 m_tabOrder = 0;
  // The layout's viewport entities, and the second list that orders the VX record chain (the
  // first list serves while the second is empty).
  OdDbObjectIdArray m_viewportIds;
  OdDbObjectIdArray m_secondViewportIds;
};

class OdDbViewportImpl : public OdDbEntityImpl {
public:
  static constexpr OdUInt32 kFlag8 = 0x8;

  // Sets or clears value 8 of the flag word; older extended data of a viewport carries it as
  // bit 3 of its view mode.
  void setFlag8(bool on) noexcept {
    if (on)
      m_flags |= kFlag8;
    else
      m_flags &= ~kFlag8;
  }

  OdUInt32 m_flags = 0;
  OdDbObjectId m_vxRecordId;
  bool m_isOn = true;
  OdArray<OdDbObjectId> m_frozenLayers;
};
