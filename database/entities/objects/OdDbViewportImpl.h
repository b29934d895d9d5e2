#pragma once
// The data of a paper-space viewport that the layouts and the VX table reach: its status flags,
// its rectangle and view, its VX record, the layers frozen in it, its sun, and the status and
// number it was read with.

#include "database/entities/base/OdDbEntityImpl.h"

#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"

class OdDbViewportImpl : public OdDbEntityImpl {
public:
  // Bits of the status flags.
  enum StatusFlags : OdUInt32 {
    kUcsFollow = 0x8,
    kOff = 0x20000,
  };
  static constexpr OdUInt32 kFlag8 = kUcsFollow;

  static OdDbViewportImpl* getImpl(const OdDbObject* object) {
    return static_cast<OdDbViewportImpl*>(OdDbObjectImpl::getImpl(object));
  }

  // Sets or clears value 8 of the flag word (UCS follow); older extended data of a viewport
  // carries it as bit 3 of its view mode.
  void setFlag8(bool on) noexcept {
    if (on)
      m_flags |= kFlag8;
    else
      m_flags &= ~kFlag8;
  }
  bool isOn() const noexcept { return (m_flags & kOff) == 0; }

  OdUInt32 m_flags = 0;
  // The rectangle on the sheet (paper-space units) and the part of the model it shows.
  OdGePoint3d m_centerPoint;
  double m_width = 0.0;
  double m_height = 0.0;
  OdGePoint2d m_viewCenter;
  double m_viewHeight = 0.0;
  OdDbObjectId m_vxRecordId;
  OdArray<OdDbObjectId> m_frozenLayers;
  OdDbObjectId m_sunId;
  // The status (DXF 68) and number (DXF 69) a file gave the viewport; -1 when none was read.
  OdInt16 m_readStatus = -1;
  OdInt16 m_readNumber = -1;
};
