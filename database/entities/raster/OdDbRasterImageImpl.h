#pragma once
// The data of raster images and wipeouts.

#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/raster/OdDbRasterImage.h"
#include "geometry/values/OdGeMatrix3d.h"

class OdDbRasterImageImpl : public OdDbEntityImpl {
public:
  static OdDbRasterImageImpl* getImpl(const OdDbRasterImage* image) {
    return static_cast<OdDbRasterImageImpl*>(OdDbObjectImpl::getImpl(image));
  }

  OdDbRasterImage::ClipBoundaryType clipType() const {
    const OdUInt32 count = m_clipBoundary.length();
    return count == 2   ? OdDbRasterImage::kRect
           : count >= 3 ? OdDbRasterImage::kPoly
                        : OdDbRasterImage::kInvalid;
  }
  // The two corners (-0.5, -0.5) and (w - 0.5, h - 0.5).
  void setWholeImageClip();
  // The clip outline in pixel coordinates: a rectangle as its five points, a polygon as stored.
  OdGePoint2dArray clipOutline() const;
  // The keyhole polygon of inverted clipping into `points` (emptied first).
  void computeInvertedClipBoundary(OdGePoint2dArray& points) const;
  // O + 0.5u + (h - 0.5)v with axes u, -v, u × v.
  OdGeMatrix3d pixelToModel() const;

  void audit(OdDbEntity* entity, OdAuditInfo* auditInfo) override;
  // Erased for R12 and older; for AC1010 to AC1021 under SAVEROUNDTRIP an inverted clip becomes
  // its keyhole polygon and the outline goes into the round-trip xrecord.
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
  // The inverted clip back from the round-trip xrecord when the boundary is still the keyhole.
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override;

  OdInt32 m_classVersion = 0;
  OdGeVector2d m_size{1.0, 1.0};
  OdGePoint3d m_origin;
  OdGeVector3d m_u;
  OdGeVector3d m_v;
  OdDbObjectId m_imageDefId;
  OdDbObjectId m_reactorId;
  OdGePoint2dArray m_clipBoundary;
  OdGePoint2dArray m_invertedClipBoundary;
  OdUInt8 m_brightness = 50;
  OdUInt8 m_contrast = 50;
  OdUInt8 m_fade = 0;
  bool m_clipInverted = false;
  OdUInt8 m_displayOptions = 0;
  bool m_clipping = false;
  bool m_isWipeout = false;
};

class OdDbWipeoutImpl : public OdDbRasterImageImpl {
public:
  OdDbWipeoutImpl() { m_isWipeout = true; }
};
