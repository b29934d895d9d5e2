#pragma once
// OdDbSection ("AcDbSection", DXF "SECTIONOBJECT"): a cut through a model. Its section line (the
// front vertices) is swept along the up direction into a plane; back-line points close it into a
// boundary, heights above and below make it a volume. It owns its settings object and keeps the
// drawing's section manager up to date when it is closed: at most one listed section is live.

#include "database/entities/base/OdDbEntity.h"
#include "database/entities/sections/OdDbSectionSettings.h"

class OdCmColor;
class OdGePoint3d;
class OdGeVector3d;

class OdDbSection : public OdDbEntity {
  OD_DB_DECLARE_CLASS(OdDbSection)

public:
  enum State : OdInt32 { kPlane = 1, kBoundary = 2, kVolume = 4 };

  OdInt32 displayState() const;
  OdCmColor planeColor() const;
  OdGeVector3d upDirection() const;
  bool isLiveOn() const;
  // A change releases the tool geometry.
  void setLiveOn(bool liveOn);
  // In the plane state the front-vertex count, else every stored point.
  OdInt32 vertexCount() const;
  // eInvalidInput for an index outside vertexCount; OdError 28 for one inside it but beyond the
  // stored points.
  OdResult vertexAt(OdInt32 index, OdGePoint3d& point) const;
  // The plane normal when viewing along it, else its negation.
  OdGeVector3d viewDirection() const;
  // Makes the settings object (owned by the section) on first use in a database.
  OdDbObjectId settingsId() const;
  // Null for a null id or one that cannot be opened; OdError 2 (not that kind of class) for
  // another kind of object.
  OdDbSectionSettingsPtr openSettings(OdDb::OpenMode mode) const;

  // The plane (filled unless a viewport of render mode 0 shows it outside an extents draw), the
  // section line, the back lines on "Defpoints" (boundary) and the outlines and vertical edges
  // of a volume, each segment under its own selection marker from 2 on. Lines that the points
  // cannot form are left out.
  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
  // The geometry of the cut through the entities, through the tool geometry: eInvalidInput
  // while there is none, else the tool's result. Without skipSettings the settings' properties
  // are applied to the five lists.
  OdResult makeSectionGeometry(const OdDbEntityPtrArray& entities, OdDbEntityPtrArray& boundary,
                               OdDbEntityPtrArray& fill, OdDbEntityPtrArray& background,
                               OdDbEntityPtrArray& foreground, OdDbEntityPtrArray& fifth,
                               bool skipSettings) const;

  // Keeps the section manager up to date; makes the settings of a new section.
  void handleClose() override;

  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

  // 312 when registered already; unregisterClass: 254 when not.
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

protected:
  // A singular matrix leaves the section unchanged (and still answers eOk).
  OdResult subTransformBy(const OdGeMatrix3d& transform) override;
  // eCannotScaleNonUniformly unless the matrix is uniformly scaled and orthogonal.
  OdResult subGetTransformedCopy(const OdGeMatrix3d& transform,
                                 OdSmartPtr<OdDbEntity>& copy) const override;

  explicit OdDbSection(OdDbObjectImpl* impl) noexcept : OdDbEntity(impl) {}
};
using OdDbSectionPtr = OdSmartPtr<OdDbSection>;
