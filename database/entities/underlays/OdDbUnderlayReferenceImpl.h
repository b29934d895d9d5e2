#pragma once
// The data of underlay references.

#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/underlays/OdDbUnderlayReference.h"

class OdDbUnderlayReferenceImpl : public OdDbEntityImpl {
public:
  static OdDbUnderlayReferenceImpl* getImpl(const OdDbUnderlayReference* reference) {
    return static_cast<OdDbUnderlayReferenceImpl*>(OdDbObjectImpl::getImpl(reference));
  }

  // The keyhole polygon of inverted clipping, kept once computed: the area between the item's
  // extents (grown by the clip outline) and the outline. The clip boundary without a loaded
  // item or when no keyhole can be built.
  const OdGePoint2dArray& computeInvertedClipBoundary(const OdDbUnderlayReference* reference);
  // Erased at R12 and older; for AC1010 to AC1021 under SAVEROUNDTRIP an inverted clip's outline
  // goes into the round-trip xrecord and its keyhole becomes the clip boundary.
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override;

  OdGeVector3d m_normal = OdGeVector3d::kZAxis;
  OdGePoint3d m_position;
  double m_rotation = 0.0;
  OdGeScale3d m_scale{1.0, 1.0, 1.0};
  OdDbObjectId m_definitionId;
  OdUInt8 m_flags = 0x0B;
  OdGePoint2dArray m_clipBoundary;
  OdGePoint2dArray m_invertedClipBoundary;
  OdUInt8 m_contrast = 75;
  OdUInt8 m_fade = 25;
};

class OdDbDwfReferenceImpl : public OdDbUnderlayReferenceImpl {};
class OdDbDgnReferenceImpl : public OdDbUnderlayReferenceImpl {};
class OdDbPdfReferenceImpl : public OdDbUnderlayReferenceImpl {
public:
  OdDbPdfReferenceImpl() {
    m_contrast = 100;
    m_fade = 0;
  }
};
