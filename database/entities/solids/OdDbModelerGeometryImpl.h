#pragma once
// Implementations of the modeler-geometry entities.

#include "database/core/OdDbObjectId.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/base/OdDbSubentityPath.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGePoint3dArray.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/SharedPtr.h"
#include "runtime/objects/SmartPtr.h"
#include "runtime/text/OdString.h"

class OdGePlane;
class OdGiWorldDraw;

// One silhouette curve of a body, captured from its drawing in a viewport.
class wrWire {
public:
  OdArray<OdGePoint3d> m_points;
  OdUInt32 m_color = 0;
};

// The silhouette of a body computed for one viewport's view. Copies share the wire list until one
// of them changes it.
class wrSilhouette {
public:
  // Identity transform, index 0, no viewport, zero camera, no perspective, no wires (with a list
  // of its own that doubles as it grows), wires not confirmed.
  wrSilhouette();

  // Whether the record was computed for a view of this direction (target towards camera), up
  // vector and projection: each component within 1e-7 of the record's normalised direction and
  // up vector. A record whose camera location equals its target matches no view.
  bool isSameView(const OdGeVector3d& viewDirection, const OdGeVector3d& upVector,
                  bool perspective) const;

  OdGeMatrix3d m_transform;
  OdInt32 m_viewportIndex = 0;
  OdDbObjectId m_viewportId;
  OdGePoint3d m_cameraLocation;
  OdGePoint3d m_cameraTarget;
  OdGeVector3d m_upVector{0.0, 0.0, 0.0};
  bool m_perspective = false;
  OdArray<wrWire> m_wires;
  bool m_wiresConfirmed = false;
};

// The removal predicate: the record's viewport was not found at the last numbering.
bool wrIsUnindexedSilhouette(const wrSilhouette& silhouette);

// Moves the records after `first` for which the predicate is false onto the places from `first`
// on, in order; answers the new end. The records past it keep their former values until erased.
wrSilhouette* wrCompactSilhouettes(wrSilhouette* first, wrSilhouette* end,
                                   bool (*predicate)(const wrSilhouette&));

// Silhouettes of a body computed for views, kept until the body changes.
class wrSilhouetteCache {
public:
  void clear();
  bool isEmpty() const noexcept { return m_silhouettes.isEmpty(); }

  // The records' viewport indices are out of date: the next preparation for saving renumbers.
  void invalidateIndices() { m_indicesCurrent = false; }
  // Before the body's data is saved: unless the indices are current, each record gets the
  // position of its viewport among `viewportIds` (-1 when not there), and the records left at
  // -1 are removed, the others keeping their order.
  void prepareForSave(const OdArray<OdDbObjectId>& viewportIds);
  // Removes the records whose index is -1.
  void removeUnindexed();

  OdArray<wrSilhouette> m_silhouettes;
  bool m_indicesCurrent = true;
  bool m_idsPending = true;
};

// A piece of data derived from a body that entities of the kind share.
class OdDbModelerDerivedData {
public:
  virtual ~OdDbModelerDerivedData() = default;
};

// The part regions, 3D solids and bodies share: the body and what is derived from it.
class OdDbModelerGeometryImpl : public OdDbEntityImpl {
public:
  // A named entry derived from the body; the numbers are optional (empty when none).
  class NamedEntry {
  public:
    OdString m_name;
    OdArray<double> m_numbers;
  };

  // Drops everything derived from the body; the body stays. Setting a body, and every change of
  // it, starts here.
  void invalidateDerivedData();

  // One entry of the reference list of AC1021 and later files, kept as read.
  struct Reference2007 {
    OdUInt32 m_first = 0;
    OdUInt32 m_second = 0;
    OdDbObjectId m_id;
  };

  // Replaces the body (reference counted), drops what was derived and counts a change.
  void setModelerGeometry(OdRxObject* body);
  // Without a modeler the operations below have nothing to work with: 144 without a body, 3
  // with one.
  OdResult getPlane(OdGePlane& plane) const;
  OdResult intersectWith(const OdDbEntity* other, OdDb::Intersect intersectType,
                         const OdGePlane* projectionPlane, OdGePoint3dArray& points) const;
  OdResult subentPathsAtMarker(OdDb::SubentType type, OdGsMarker marker,
                               const OdDbObjectIdArray& entityPath,
                               OdDbSubentityPathArray& paths) const;
  OdResult markersAtSubentPath(const OdDbSubentityPath& path, OdGsMarkerArray& markers) const;
  OdResult booleanOper(OdInt32 operation, OdDbModelerGeometryImpl* other);
  // The wires and the surfaces of the body: nothing to draw without a modeler.
  void drawWires(OdGiWorldDraw* worldDraw) const;
  void drawSurfaces(OdGiWorldDraw* worldDraw) const;
  // The modeler data of DWG: the solid-model block, the wireframe, the reference list of AC1021
  // and later, the change GUID of AC1027. Only the form without solid-model data and without a
  // wireframe is read; any other gives eMakeMeProxy, so that files keep their data.
  OdResult readDwgFields(OdDbDwgFiler* filer);
  void writeDwgFields(OdDbDwgFiler* filer) const;
  // "AcDbModelerGeometry" and the solid-model text (none without a modeler), or the change GUID
  // from AC1027 on.
  OdResult readDxfFields(OdDbDxfFiler* filer);
  void writeDxfFields(OdDbDxfFiler* filer) const;

  OdRxObjectPtr m_pBody;
  wrSilhouetteCache m_silhouetteCache;
  OdGeMatrix3d m_pendingTransform; // not yet applied to the body
  OdInt32 m_index = -1;
  OdArray<NamedEntry> m_namedEntries;
  bool m_bDerivedValid = false;
  OdRxObjectPtr m_pDerived;
  OdArray<SharedOwningPtr<OdDbModelerDerivedData>> m_sharedDerived;
  bool m_bDerivedFlag = false;
  OdUInt32 m_changeCount = 0;
  OdArray<Reference2007> m_references2007;
  bool m_hasChangeGuid = false;
  OdUInt8 m_changeGuid[16] = {};
  OdUInt32 m_changeGuidTail = 0;
};

OD_DB_DECLARE_LEAST_IMPL(OdDbRegionImpl, OdDbModelerGeometryImpl)
OD_DB_DECLARE_LEAST_IMPL(OdDb3dSolidImpl, OdDbModelerGeometryImpl)
OD_DB_DECLARE_LEAST_IMPL(OdDbBodyImpl, OdDbModelerGeometryImpl)
