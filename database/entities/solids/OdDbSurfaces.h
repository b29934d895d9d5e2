#pragma once
// The procedural surfaces in their least form: each owns the option record it was made with (a
// lofted surface a loft record, extruded and swept surfaces a sweep record each, a revolved
// surface a revolve record), copies it with the surface and files it. Their solid-model data is
// not read yet: files keep such surfaces as proxies with all their data, and the database module
// registers none of these classes; copies, undo and paging file the records.

#include "database/entities/base/OdDbEntity.h"
#include "database/entities/solids/OdDbSurfaceParams.h"

class OdDbLoftedSurface : public OdDbEntity {
  OD_DB_DECLARE_CLASS(OdDbLoftedSurface)

public:
  // 312 when registered already; unregisterClass: 254 when not.
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  OdDbLoftParams loftParams() const;
  void setLoftParams(const OdDbLoftParams& params);
  // The surface's own flag, filed between the record's flags (DXF 295).
  bool isSolid() const;
  void setIsSolid(bool solid);

  // The record's doubles, its flags of 290 to 292, the solid flag, the flags of 293, 294, 296
  // and 297, then its option as 16 bits. File filers: eMakeMeProxy when reading.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // "AcDbLoftedSurface": 70, 41 to 44, 290 to 294, 295 (the solid flag), 296, 297. Reading takes
  // the groups in any order and skips others; file filers: eMakeMeProxy.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFieldsR12(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbLoftedSurface(OdDbObjectImpl* impl) noexcept : OdDbEntity(impl) {}
};
using OdDbLoftedSurfacePtr = OdSmartPtr<OdDbLoftedSurface>;

class OdDbRevolvedSurface : public OdDbEntity {
  OD_DB_DECLARE_CLASS(OdDbRevolvedSurface)

public:
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  OdDbRevolveParams revolveParams() const;
  void setRevolveParams(const OdDbRevolveParams& params);

  // The two doubles and the flag. File filers: eMakeMeProxy when reading.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // "AcDbRevolvedSurface": 43, 46, 291, read in any order.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFieldsR12(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbRevolvedSurface(OdDbObjectImpl* impl) noexcept : OdDbEntity(impl) {}
};
using OdDbRevolvedSurfacePtr = OdSmartPtr<OdDbRevolvedSurface>;

// The extruded and the swept surface file their sweep records alike (OdDbSweepParams' own
// operations), each under its own subclass marker ("AcDbExtrudedSurface", "AcDbSweptSurface").
// Reading files the record's filed fields; those it keeps in memory only stay as they were.
#define ODDB_DECLARE_SWEEP_SURFACE(ClassName)                                                      \
  class ClassName : public OdDbEntity {                                                            \
    OD_DB_DECLARE_CLASS(ClassName)                                                                 \
                                                                                                   \
  public:                                                                                          \
    static void registerClass() { rxInit(); }                                                      \
    static void unregisterClass() { rxUninit(); }                                                  \
                                                                                                   \
    OdDbSweepParams sweepParams() const;                                                           \
    void setSweepParams(const OdDbSweepParams& params);                                            \
                                                                                                   \
    OdResult readDwgFields(OdDbDwgFiler* filer) override;                                          \
    void writeDwgFields(OdDbDwgFiler* filer) const override;                                       \
    OdResult readDxfFields(OdDbDxfFiler* filer) override;                                          \
    void writeDxfFields(OdDbDxfFiler* filer) const override;                                       \
    OdResult readDxfFieldsR12(OdDbDxfFiler* filer) override;                                       \
    /* With the fields the record keeps in memory only. */                                         \
    void copyFromObject(const OdRxObject* source) override;                                        \
                                                                                                   \
  protected:                                                                                       \
    explicit ClassName(OdDbObjectImpl* impl) noexcept : OdDbEntity(impl) {}                        \
  };                                                                                               \
  using ClassName##Ptr = OdSmartPtr<ClassName>;

ODDB_DECLARE_SWEEP_SURFACE(OdDbExtrudedSurface)
ODDB_DECLARE_SWEEP_SURFACE(OdDbSweptSurface)

#undef ODDB_DECLARE_SWEEP_SURFACE
