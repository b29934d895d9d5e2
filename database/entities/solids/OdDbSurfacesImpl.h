#pragma once
// The implementations of the surface family: the isoline counts of every surface, the round trip
// of NURB surfaces through older releases, and the creation data of the procedural kinds.

#include "database/core/values/OdBinaryData.h"
#include "database/entities/solids/OdDbModelerGeometryImpl.h"
#include "database/entities/solids/OdDbSurfaceParams.h"
#include "database/entities/solids/OdDbSurfaces.h"

class OdDbSurfaceImpl : public OdDbModelerGeometryImpl {
public:
  static constexpr OdUInt32 kDefaultIsolines = 6;
  static constexpr OdUInt32 kSurfaceIsolineFlags = 16;

  static OdDbSurfaceImpl* getImpl(const OdDbSurface* surface) {
    return static_cast<OdDbSurfaceImpl*>(OdDbModelerGeometryImpl::getImpl(surface));
  }

  OdUInt32 isolineDrawFlags() const override { return kSurfaceIsolineFlags; }
  const OdUInt32* isolineCounts() const override { return m_isolineCounts; }

  // After the base's step: a surface that a save to an older release turned plain becomes a
  // NURB surface again from its round-trip xrecord.
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override;

  // U first; each a 16-bit value.
  OdUInt32 m_isolineCounts[2] = {kDefaultIsolines, kDefaultIsolines};
};

class OdDbNurbSurfaceImpl : public OdDbSurfaceImpl {
public:
  static OdDbNurbSurfaceImpl* getImpl(const OdDbNurbSurface* surface) {
    return static_cast<OdDbNurbSurfaceImpl*>(OdDbModelerGeometryImpl::getImpl(surface));
  }

  // Saves below AC1027 write a plain surface with the body and the round-trip xrecord in place
  // of this one.
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;

  // Not filed: what a load found in the round-trip xrecord.
  bool m_decomposed = false;
  bool m_hasChecksum = false;
  OdBinaryData m_roundTripData;
  OdString m_checksum;
  // Filed from AC1027.
  bool m_flag = false;
  OdInt16 m_value = 0;
  OdGeVector3d m_vectors[4];
};

// The source's DWG data read into the target through a copy filer of the version (maintenance
// release 8); with `transfer` the source then hands its identity to the target (31 when the
// target has an id already). 0 and nothing done for a source outside a database.
OdResult oddbCopyIntoNurbSurface(OdDbObject* target, OdDbObject* source, OdDb::DwgVersion version,
                                 bool transfer);

class OdDbPlaneSurfaceImpl : public OdDbSurfaceImpl {};

// The "AcDbSavedByObjectVersion" marker of extruded and swept surfaces in AC1018-era files.
class OdDbSweepSurfaceImplBase : public OdDbSurfaceImpl {
public:
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override;
};

class OdDbExtrudedSurfaceImpl : public OdDbSweepSurfaceImplBase {
public:
  OdDbEntityPtr m_profile;
  OdGeVector3d m_direction{0.0, 0.0, 0.0};
  OdGeMatrix3d m_transform;
  OdDbSweepParams m_settings;
};

class OdDbLoftedSurfaceImpl : public OdDbSurfaceImpl {
public:
  OdGeMatrix3d m_transform;
  bool m_solid = false;
  OdDbEntityPtrArray m_crossSections;
  OdDbEntityPtrArray m_guides;
  OdDbEntityPtr m_path;
  OdDbLoftParams m_settings;
};

class OdDbRevolvedSurfaceImpl : public OdDbSurfaceImpl {
public:
  OdDbRevolveParams m_settings;
  OdGePoint3d m_axisPoint;
  OdGeVector3d m_axisDirection{0.0, 0.0, 0.0};
  OdDbEntityPtr m_profile;
  double m_revolveAngle = 0.0;
  double m_startAngle = 0.0;
  OdGeMatrix3d m_transform;
  double m_startDraftDistance = 0.0;
  double m_endDraftDistance = 0.0;
  bool m_solid = false;
};

class OdDbSweptSurfaceImpl : public OdDbSweepSurfaceImplBase {
public:
  OdDbEntityPtr m_profile;
  OdDbEntityPtr m_path;
  OdDbSweepParams m_settings;
  OdGeMatrix3d m_profileTransform;
  OdGeMatrix3d m_pathTransform;
};
