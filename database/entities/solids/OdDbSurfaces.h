#pragma once
// Surfaces: open sheets of solid-model data with the numbers of isolines they are drawn with.
// The procedural kinds (extruded, lofted, revolved, swept) also keep the curves and options they
// were made from and carry them through transforms and files; a plane surface is a region's body;
// a NURB surface files a few fields of its own from AC1027 on and travels to older releases as a
// plain surface with round-trip data.

#include "database/entities/solids/OdDbModelerGeometry.h"
#include "database/entities/solids/OdDbSurfaceParams.h"

class OdDbSurface : public OdDbModelerEntity {
  OD_DB_DECLARE_CLASS(OdDbSurface)

public:
  // 312 when registered already; unregisterClass: 254 when not.
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  // The isoline counts along the two parameter directions (6 when made). The setters keep the
  // low 16 bits; no open-mode check.
  OdUInt16 uIsolineCount() const;
  void setUIsolineCount(OdUInt32 count);
  OdUInt16 vIsolineCount() const;
  void setVIsolineCount(OdUInt32 count);

  // Requests handed to the body; read or write gate as the body is read or changed.
  OdResult surfaceQueryA(OdModelerWord word) const;
  OdResult surfaceRequestB(double value, OdModelerWord word1, OdModelerWord word2) const;
  OdModelerWordPair queryRequestA(OdModelerWord word) const;
  OdUInt32 queryRequestB(OdModelerWord word) const;
  OdResult queryRequestC(OdModelerWord word) const;
  // 5 for null.
  OdResult surfaceRequestA(OdRxObjectPtr object);
  // The last word passed on is 0 for a procedural surface, 1 for a plain or plane one.
  OdResult surfaceRequestC(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3);
  OdResult surfaceRequestD(OdRxObjectPtr object, OdModelerWord word1, OdModelerWord word2);
  OdResult surfaceRequestE(OdModelerWord word);

  // The intersection with the body of a surface, 3D solid, region or body; 5 for another entity
  // or one without a body.
  OdResult booleanWithEntity(OdModelerWord word, OdDbEntityPtr entity);
  // The boolean with the body of the source (0 union, 2 subtraction, 1 intersection); 5 for a
  // source without a body (or a missing surface where one is read).
  OdResult booleanRequestA(OdDbEntityPtr source, OdSmartPtr<OdDbSurface>& surface);
  OdResult booleanRequestB(OdDbEntityPtr source, OdSmartPtr<OdDbSurface>& surface);
  OdResult booleanRequestC(OdDbEntityPtr source, OdSmartPtr<OdDbSurface>& surface);
  OdResult booleanRequestD(OdDbEntityPtr source, OdModelerWord word);
  OdResult booleanRequestE(OdDbEntityPtr source, OdModelerWord word);
  // Faces only (5 otherwise).
  OdResult setFaceMaterial(const OdDbSubentityId& face, const OdDbObjectId& materialId);

  // The entity data, the modeler data, then the two counts (BS each).
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // "AcDbSurface" with 71 and 72 after the modeler groups; without the marker the counts stay.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbSurface(OdDbObjectImpl* impl) noexcept : OdDbModelerEntity(impl) {}

  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
  void subViewportDraw(OdGiViewportDraw* viewportDraw) const override;
};
using OdDbSurfacePtr = OdSmartPtr<OdDbSurface>;

// The body of a modeler entity written to the stream in the word's form (standard save); 0 and
// nothing written without a body.
OdResult oddbModelerEntityAcisOut(const OdDbEntity* entity, OdStreamBuf* stream,
                                  OdModelerWord word);
// The entity's body reads the stream (its wires dropped first); 0 without a body.
OdResult oddbModelerEntityAcisIn(OdDbEntity* entity, OdStreamBuf* stream, OdModelerWord word);

// A surface whose face is a NURBS surface. Its own fields are filed from AC1027 on.
class OdDbNurbSurface : public OdDbSurface {
  OD_DB_DECLARE_CLASS(OdDbNurbSurface)

public:
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // From AC1027: "AcDbNurbSurface" with 290, 170 and 10 to 13.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbNurbSurface(OdDbObjectImpl* impl) noexcept : OdDbSurface(impl) {}
};
using OdDbNurbSurfacePtr = OdSmartPtr<OdDbNurbSurface>;

// A flat surface: a region's body as a surface. Files the base's data only.
class OdDbPlaneSurface : public OdDbSurface {
  OD_DB_DECLARE_CLASS(OdDbPlaneSurface)

public:
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  // The region's body written and read back into this surface; errors of either are returned.
  OdResult createFromRegion(OdDbRegion* region);

protected:
  explicit OdDbPlaneSurface(OdDbObjectImpl* impl) noexcept : OdDbSurface(impl) {}

  // One region with this surface's body.
  OdResult subExplode(OdRxObjectPtrArray& entities) const override;
};
using OdDbPlaneSurfacePtr = OdSmartPtr<OdDbPlaneSurface>;

// A profile moved along a direction.
class OdDbExtrudedSurface : public OdDbSurface {
  OD_DB_DECLARE_CLASS(OdDbExtrudedSurface)

public:
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  // The body from the stream (else built by the modeler, whose answer is returned); then the
  // inputs are kept and the transform reset. Write gate.
  OdResult createFromProfile(const OdDbEntity* profile, const OdGeVector3d& direction,
                             const OdDbSweepParams& settings, OdStreamBuf* stream = nullptr);

  OdDbEntityPtr profile() const;
  OdGeVector3d direction() const;
  OdGeMatrix3d transform() const;
  OdDbSweepParams sweepParams() const;
  void setSweepParams(const OdDbSweepParams& params);

  // The sweep settings, direction, transform and profile record.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // "AcDbExtrudedSurface": the profile record (90), 10, sixteen 40, the sweep settings.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

  // With the fields the sweep settings keep in memory only.
  void copyFromObject(const OdRxObject* source) override;

protected:
  explicit OdDbExtrudedSurface(OdDbObjectImpl* impl) noexcept : OdDbSurface(impl) {}

  // The body, then the profile and direction follow; the transform takes the matrix.
  OdResult subTransformBy(const OdGeMatrix3d& transform) override;
};
using OdDbExtrudedSurfacePtr = OdSmartPtr<OdDbExtrudedSurface>;

// Cross sections, optionally guides and a path.
class OdDbLoftedSurface : public OdDbSurface {
  OD_DB_DECLARE_CLASS(OdDbLoftedSurface)

public:
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  OdResult createFromSections(const OdDbEntityPtrArray& crossSections,
                              const OdDbEntityPtrArray& guides, const OdDbEntity* path,
                              const OdDbLoftParams& settings, OdStreamBuf* stream = nullptr);

  OdDbEntityPtrArray crossSections() const;
  OdDbEntityPtrArray guides() const;
  OdDbEntityPtr path() const;
  OdGeMatrix3d transform() const;
  OdDbLoftParams loftParams() const;
  void setLoftParams(const OdDbLoftParams& params);
  // The surface's own flag, filed between the record's flags (DXF 295).
  bool isSolid() const;
  void setIsSolid(bool solid);

  // Transform, counts, path flag, the record and solid flag, then the curve records.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // "AcDbLoftedSurface": sixteen 40, records 90 / 91 / 92, 70, 41 to 44, 290 to 297.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbLoftedSurface(OdDbObjectImpl* impl) noexcept : OdDbSurface(impl) {}

  OdResult subTransformBy(const OdGeMatrix3d& transform) override;
};
using OdDbLoftedSurfacePtr = OdSmartPtr<OdDbLoftedSurface>;

// A profile turned about an axis.
class OdDbRevolvedSurface : public OdDbSurface {
  OD_DB_DECLARE_CLASS(OdDbRevolvedSurface)

public:
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  // OdError 5 for no profile or a zero axis, before anything else.
  OdResult createFromProfile(const OdDbEntity* profile, const OdGePoint3d& axisPoint,
                             const OdGeVector3d& axisDirection, double revolveAngle,
                             double startAngle, const OdDbRevolveParams& settings,
                             OdStreamBuf* stream = nullptr);

  OdDbEntityPtr profile() const;
  OdGePoint3d axisPoint() const;
  OdGeVector3d axisDirection() const;
  double revolveAngle() const;
  double startAngle() const;
  double startDraftDistance() const;
  double endDraftDistance() const;
  bool isSolid() const;
  OdGeMatrix3d transform() const;
  OdDbRevolveParams revolveParams() const;
  void setRevolveParams(const OdDbRevolveParams& params);

  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // "AcDbRevolvedSurface": record 90, 10, 11, 40, 41, sixteen 42, 43 to 46, 290, 291.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

protected:
  explicit OdDbRevolvedSurface(OdDbObjectImpl* impl) noexcept : OdDbSurface(impl) {}

  OdResult subTransformBy(const OdGeMatrix3d& transform) override;
};
using OdDbRevolvedSurfacePtr = OdSmartPtr<OdDbRevolvedSurface>;

// A profile moved along a path.
class OdDbSweptSurface : public OdDbSurface {
  OD_DB_DECLARE_CLASS(OdDbSweptSurface)

public:
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  OdResult createFromProfile(const OdDbEntity* profile, const OdDbEntity* path,
                             const OdDbSweepParams& settings, OdStreamBuf* stream = nullptr);

  OdDbEntityPtr profile() const;
  OdDbEntityPtr path() const;
  OdGeMatrix3d profileTransform() const;
  OdGeMatrix3d pathTransform() const;
  OdDbSweepParams sweepParams() const;
  void setSweepParams(const OdDbSweepParams& params);

  // The sweep settings, the two transforms, the profile and path records.
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  // "AcDbSweptSurface": records 90 and 91, sixteen 40, sixteen 41, the sweep settings.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

  // With the fields the sweep settings keep in memory only.
  void copyFromObject(const OdRxObject* source) override;

protected:
  explicit OdDbSweptSurface(OdDbObjectImpl* impl) noexcept : OdDbSurface(impl) {}

  OdResult subTransformBy(const OdGeMatrix3d& transform) override;
};
using OdDbSweptSurfacePtr = OdSmartPtr<OdDbSweptSurface>;
