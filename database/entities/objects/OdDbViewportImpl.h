#pragma once
// The data of a paper-space viewport: the shared view description (OdViInfo with its UCS), the
// rectangle on the sheet, snap and grid, the status flags, the layers frozen in it, its clip
// entity, plot shading, and the status and number it was read with.

#include "database/entities/base/OdDbEntityImpl.h"

#include "database/core/symboltables/OdViInfo.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector2d.h"
#include "runtime/text/OdString.h"

class OdGsView;
class OdResBuf;

// The view-mode bits live in the status flags; OdViInfo's view mode is not used.
class OdDbViewportImpl : public OdDbEntityImpl, public OdViInfo {
public:
  // Bits of the status flags (DXF 90).
  enum StatusFlags : OdUInt32 {
    kPerspective = 0x1,
    kFrontClip = 0x2,
    kBackClip = 0x4,
    kUcsFollow = 0x8,
    kFrontClipNotAtEye = 0x10,
    kUcsIconVisible = 0x20,
    kUcsIconAtOrigin = 0x40,
    kFastZoom = 0x80,
    kSnap = 0x100,
    kGrid = 0x200,
    kIsometricSnap = 0x400,
    kHiddenLines = 0x800,
    kZoomLocked = 0x4000,
    kDefaultBit = 0x8000,
    kNonRectClip = 0x10000,
    kOff = 0x20000,
    kGridBeyondLimits = 0x40000,
    kAdaptiveGrid = 0x80000,
    kGridSubdivision = 0x100000,
    kGridFollow = 0x200000,
  };
  static constexpr OdUInt32 kDefaultFlags = 0x88060;
  static constexpr OdUInt32 kFlag8 = kUcsFollow;

  OdDbViewportImpl() { m_viewHeight = -1.0; }

  static OdDbViewportImpl* getImpl(const OdDbObject* object) {
    return static_cast<OdDbViewportImpl*>(OdDbObjectImpl::getImpl(object));
  }

  // Sets or clears value 8 of the flag word (UCS follow); older extended data of a viewport
  // carries it as bit 3 of its view mode.
  void setFlag8(bool on) noexcept { setFlag(kFlag8, on); }
  void setFlag(OdUInt32 bit, bool on) noexcept {
    m_flags = on ? (m_flags | bit) : (m_flags & ~bit);
  }
  bool hasFlag(OdUInt32 bit) const noexcept { return (m_flags & bit) != 0; }
  bool isOn() const noexcept { return (m_flags & kOff) == 0; }

  // Width, height, snap increment, the overall viewport's layer and the UCS axes
  // (OdDbViewportFiling.cpp).
  void audit(OdDbEntity* entity, OdAuditInfo* auditInfo) override;

  // Releases up to AC1014 carry the view in the "MVIEW" block of the "ACAD" extended data, and
  // newer properties in the round-trip xrecord (OdDbViewportConversion.cpp).
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override;
  // The "MVIEW" block (1000 "MVIEW" up to its second closing brace) built from the fields; the
  // frozen layers by name, or by id.
  OdSmartPtr<OdResBuf> buildViewXData(bool layersById) const;
  // The extended data of all applications with the "MVIEW" block (layers by id) first among the
  // "ACAD" items; an "ACAD" application holding only the block leads when there is none.
  OdSmartPtr<OdResBuf> xDataWithView() const;
  // A result-buffer filer always gets the extended data with the view; other filers get the
  // extended data as stored.
  bool hasXDataForDxf(const OdDbDxfFiler* filer) const override;
  void writeXDataDxf(OdDbDxfFiler* filer) const override;
  // Parses the "MVIEW" block starting at `mview` (its 1000 item): OdError 68 for a wrong group
  // at a fixed place or a missing closing brace. Through the setters (the load: view height only
  // above 1e-10, layers added) or straight into the fields (frozen layers replaced). Answers the
  // item after the block's second closing brace.
  OdResBuf* parseViewXData(OdDbObject* object, OdResBuf* mview, bool throughSetters,
                           bool layersById);

  OdDbObjectId m_vxRecordId;
  OdGePoint3d m_centerPoint;
  double m_width = 0.0;
  double m_height = 0.0;
  OdGePoint2d m_snapBase;
  OdGeVector2d m_snapIncrement{0.5, 0.5};
  OdGeVector2d m_gridIncrement;
  double m_snapAngle = 0.0;
  OdInt16 m_circleSides = 100;
  OdArray<OdDbObjectId> m_frozenLayers;
  OdDbObjectId m_clipEntityId;
  OdUInt32 m_flags = kDefaultFlags;
  OdString m_plotStyleSheet;
  bool m_ucsPerViewport = true;
  bool m_ucsIconAtUcs = false;
  OdInt16 m_snapIsoPair = 0;
  // The status (DXF 68) and number (DXF 69) a file gave the viewport; -1 when none was read.
  OdInt16 m_readStatus = -1;
  OdInt16 m_readNumber = -1;
  OdInt16 m_shadePlotMode = 0;
  OdDbObjectId m_shadePlotId;
  // Transient: the graphics view bound to the viewport.
  OdGsView* m_gsView = nullptr;
  // Turned on while its layout did not list it: the layout adds it on close.
  bool m_pendingOn = false;
};
