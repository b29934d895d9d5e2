#pragma once
// The implementation that regions, 3D solids and bodies share: the body of solid-model data, the
// wireframe the DWG format carries beside it (isoline wires, per-viewport silhouettes, a body of
// edges), the reference list of AC1021 and later, the change GUID of AC1027 and a change counter.
// It files all of it (OdDbModelerFiling.cpp), draws the entity from its cached wires or its body
// (OdDbModelerDraw.cpp), transforms, recolours and explodes it, and hands the modeling operations
// of the entity classes on to the body.

#include "database/core/OdDbObjectId.h"
#include "database/core/values/OdCmColor.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/base/OdDbSubentityPath.h"
#include "database/entities/solids/OdModelerGeometry.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGePoint3dArray.h"
#include "geometry/values/OdGeVector3d.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/SmartPtr.h"

#include <optional>

class OdDbDatabase;
class OdGePlane;
class OdGiCommonDraw;
class OdGiViewportDraw;
class OdGiWorldDraw;
struct OdGiMapper;

// The placement of a wire: axes, translation, a scale and three flags (1.0 and false when made).
class wrWireTransform {
public:
  // The matrix of the axes about the translation.
  OdGeMatrix3d matrix() const;
  // Axes and translation from the matrix; scale 1.0, the flags false.
  void setMatrix(const OdGeMatrix3d& matrix);

  OdGeVector3d m_xAxis = OdGeVector3d::kXAxis;
  OdGeVector3d m_yAxis = OdGeVector3d::kYAxis;
  OdGeVector3d m_zAxis = OdGeVector3d::kZAxis;
  OdGePoint3d m_translation;
  double m_scale = 1.0;
  bool m_hasRotation = false;
  bool m_hasReflection = false;
  bool m_hasShear = false;
};

// One wire of a wireframe: a polyline through its points (type 1), a circle (2) or an arc (3)
// through three points, or the edge curve of its ACIS index (4). The stored marker of a wire
// captured under selection marker m is -((m - 1) / 4), truncated; it is drawn back with the
// marker 1 - 4 x stored.
class wrWire {
public:
  enum Type : OdUInt8 { kNone = 0, kPolyline = 1, kCircle = 2, kArc = 3, kEdgeCurve = 4 };

  static OdInt32 storedMarkerOf(OdGsMarker marker) noexcept { return OdInt32(-((marker - 1) / 4)); }
  OdGsMarker replayMarker() const noexcept { return 1 - 4 * OdGsMarker(m_selectionMarker); }

  OdUInt8 m_type = kNone;
  OdInt32 m_selectionMarker = -1;
  OdCmPackedColor m_color{0xC8000000u};
  OdInt32 m_acisIndex = -1;
  OdArray<OdGePoint3d> m_points;
  std::optional<wrWireTransform> m_transform;
};
using wrWireArray = OdArray<wrWire>;

// The isoline wireframe of a body with the transform it is drawn and written with.
class wrWireSet {
public:
  // Isoline count -1, no wires, identity transform, colours not verified.
  void clear();

  OdGeMatrix3d m_transform;
  // The isolines the wires were made with; -1: none computed.
  OdInt32 m_isolineCount = -1;
  // A capture gives the list a buffer that doubles as it grows.
  wrWireArray m_wires;
  bool m_colorsVerified = false;
  // The file announced a wire list, empty as it may be; written so again.
  bool m_listFiled = false;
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
  // The viewport's position in the drawing's viewport order, as filed; -1 when not numbered.
  OdInt32 m_viewportIndex = 0;
  OdDbObjectId m_viewportId;
  OdGePoint3d m_cameraLocation;
  OdGePoint3d m_cameraTarget;
  OdGeVector3d m_upVector{0.0, 0.0, 0.0};
  bool m_perspective = false;
  wrWireArray m_wires;
  // The wires' colours were found drawable (set when they are computed or recoloured).
  bool m_wiresConfirmed = false;
};

// The removal predicate: the record's viewport was not found at the last numbering.
bool wrIsUnindexedSilhouette(const wrSilhouette& silhouette);

// Moves the records after `first` for which the predicate is false onto the places from `first`
// on, in order; answers the new end. The records past it keep their former values until erased.
wrSilhouette* wrCompactSilhouettes(wrSilhouette* first, wrSilhouette* end,
                                   bool (*predicate)(const wrSilhouette&));

// The viewports silhouettes are numbered by: with model space active, every record of the
// viewport table in order; otherwise the viewports of the active paper layout that are on and
// numbered.
OdDbObjectIdArray wrSilhouetteViewportOrder(OdDbDatabase* database);

// Silhouettes of a body computed for views, kept until the body changes.
class wrSilhouetteCache {
public:
  // Empties the records; both flags set.
  void clear();
  bool isEmpty() const noexcept { return m_silhouettes.isEmpty(); }

  // A silhouette was stored: the next save numbers the records.
  void invalidateIndices() { m_indicesCurrent = false; }
  // Before the body's data is saved: unless the indices are current, each record gets the
  // position of its viewport among `viewportIds` (-1 when not there), and the records left at
  // -1 are removed, the others keeping their order.
  void prepareForSave(const OdArray<OdDbObjectId>& viewportIds);
  // Removes the records whose index is -1.
  void removeUnindexed();

  // The first record of the viewport (none for a null id), or of the number.
  wrSilhouette* findByViewportId(const OdDbObjectId& viewportId);
  wrSilhouette* findByViewportNumber(OdInt32 number);
  // Once after loading, while the database has an active layout block: the record numbered k
  // gets the id of the k-th viewport of the database's order.
  void resolveViewportIds(OdDbDatabase* database);
  void resetViewportNumbers();
  // Unless nothing was stored since the cache was cleared: the ids resolved, then each record
  // numbered by its viewport's position in the database's order; records of viewports that are
  // gone or off are removed.
  void numberForSave(OdDbDatabase* database);
  // Every record's transform becomes matrix x transform.
  void transformBy(const OdGeMatrix3d& matrix);
  // Every wire takes the colour; every record's colours count as verified.
  void setWireColor(const OdCmPackedColor& color);

  OdArray<wrSilhouette> m_silhouettes;
  // True while nothing was stored since the cache was cleared (the empty flag).
  bool m_indicesCurrent = true;
  // True until the records' viewport ids were looked up from their numbers (the unresolved
  // flag).
  bool m_idsPending = true;

private:
  // Numbers each record by its viewport's position among the ids and drops those not found.
  void numberBy(const OdArray<OdDbObjectId>& viewportIds);
};

// The part regions, 3D solids and bodies share.
class OdDbModelerGeometryImpl : public OdDbEntityImpl {
public:
  // One entry of the reference list of AC1021 and later files, kept as read.
  struct Reference2007 {
    OdUInt32 m_first = 0;
    OdUInt32 m_second = 0;
    OdDbObjectId m_id;
  };
  // The change GUID of AC1027 files.
  struct ChangeGuid {
    OdUInt32 m_data1 = 0;
    OdUInt16 m_data2 = 0;
    OdUInt16 m_data3 = 0;
    OdUInt8 m_data4[8] = {};
    bool operator==(const ChangeGuid&) const = default;
  };

  OdDbModelerGeometryImpl();
  ~OdDbModelerGeometryImpl() override;

  static OdDbModelerGeometryImpl* getImpl(const OdDbEntity* entity);

  // Drops everything derived from the body (isolines, silhouettes, the edges body and its
  // curves, the wire point); the body stays. Every change of the body starts here; a 3D solid
  // also drops its history link.
  virtual void invalidateDerivedData();
  void invalidateWireCache() { invalidateDerivedData(); }

  // --- The body ---

  // The body, made on first need as a wrapper that loads a real modeler on demand (null when the
  // wrapper's class is not registered); counted.
  OdModelerGeometryPtr getModelerGeometry();
  OdModelerGeometryPtr getEdgesGeometry();
  // The same, not counted for the caller.
  OdModelerGeometry* modelerGeometry();
  bool hasBody() const noexcept { return !m_pBody.isNull(); }
  // Replaces the body, drops what was derived and counts a change.
  OdResult setModelerGeometry(OdModelerGeometry* body);
  // The body reads the stream (wire caches dropped first); 0 without a body.
  OdResult loadFromStream(OdStreamBuf* stream);
  OdUInt32 changeCount() const noexcept { return m_changeCount; }

  // --- Shape changes ---

  // 147 for a degenerate matrix, 137 for one that is not uniformly scaled and orthogonal;
  // otherwise the body and the cached wires' transforms follow.
  OdResult transformBy(const OdGeMatrix3d& transform);
  // The body's pieces with this entity's properties, appended; 4 without a body, 153 when the
  // body cannot explode.
  OdResult explode(OdRxObjectPtrArray& entities);
  // The boolean with another modeler entity (0 union, 1 intersection, 2 subtraction; `self` is
  // this implementation's entity); the entities' colours, materials and mappers go into their
  // bodies first. 5 for another code or a null entity.
  OdResult booleanOper(OdInt32 operation, OdDbEntity* self, OdDbEntity* other);
  OdResult booleanOperWithBody(OdInt32 operation, OdModelerGeometry* body);

  // --- After the entity's colour, material or mapper was set ---

  // The body drops its colour attributes; every cached wire takes the entity's colour.
  void afterColorChange();
  void afterMaterialChange();
  void afterMaterialMapperChange();

  // --- Forwarded operations (body-changing ones drop the wire caches first and count a change
  // when they succeed) ---

  void createBox(double xLength, double yLength, double zLength);
  void createFrustum(double height, double xRadius, double yRadius, double topXRadius);
  void createSphere(double radius);
  void createTorus(double majorRadius, double minorRadius);
  void createWedge(double xLength, double yLength, double zLength);
  // 144 without a body.
  OdResult getPlane(OdGePlane& plane);
  OdResult createSubentityEntity(const OdDbSubentityId& subentity, OdDbEntityPtr& entity);
  OdResult getSubentPathsAtGsMarker(OdDb::SubentType type, OdGsMarker marker,
                                    const OdGePoint3d& pickPoint, const OdGeMatrix3d& viewTransform,
                                    OdDbSubentityPathArray& paths,
                                    const OdDbObjectIdArray* entityPath);
  OdResult getGsMarkersAtSubentPath(const OdDbSubentityPath& path, OdGsMarkerArray& markers);
  OdModelerWordPair modelerQueryA(OdModelerWord word);
  OdUInt32 modelerQueryB(OdModelerWord word);
  // The isoline wires of the part take the colour.
  OdResult setSubentColor(const OdDbSubentityId& subentity, const OdCmColor& color);
  OdResult getSubentColor(const OdDbSubentityId& subentity, OdCmColor& color);
  OdResult setSubentMaterial(const OdDbSubentityId& subentity, const OdDbObjectId& materialId);
  OdResult getSubentMaterial(const OdDbSubentityId& subentity, OdUInt64& materialHandle);
  OdResult setSubentMaterialMapper(const OdDbSubentityId& subentity, const OdGeMatrix3d& transform,
                                   OdUInt8 projection, OdUInt8 tiling, OdUInt8 autoTransform);
  OdResult getSubentMaterialMapper(const OdDbSubentityId& subentity, OdGeMatrix3d& transform,
                                   OdUInt8& projection, OdUInt8& tiling, OdUInt8& autoTransform);

  // A body-changing operation of the body: the wire caches go first, a change is counted when
  // it answers 0.
  template <class Operation>
  OdResult changeBody(Operation operation) {
    const OdModelerGeometryPtr body = getModelerGeometry();
    invalidateWireCache();
    if (body.isNull())
      return eGeneralModelingFailure;
    const OdResult result = operation(body.get());
    if (result == eOk)
      ++m_changeCount;
    return result;
  }
  // An operation that leaves the body as it is.
  template <class Operation>
  OdResult queryBody(Operation operation) {
    const OdModelerGeometryPtr body = getModelerGeometry();
    return body.isNull() ? eGeneralModelingFailure : operation(body.get());
  }

  // --- Drawing (OdDbModelerDraw.cpp) ---

  // The world drawing of solids and bodies (and of regions but in standard display); false, so
  // that the viewport drawing follows.
  bool worldDraw(OdGiWorldDraw* draw);
  void drawRegionStandard(OdGiWorldDraw* draw);
  // Silhouettes of standard and hidden displays with DISPSILH on.
  void viewportDraw(OdGiViewportDraw* draw);
  // The drawing of a save to the release: shaded, or the flags-8 edges (with the isolines only
  // after R12) when AcisSaveAsMode is on.
  void drawForSaveAs(OdGiWorldDraw* draw, OdDb::DwgVersion version);
  // Isolines from the cache (refreshed when needed), then the body with the flags.
  bool drawWithWires(OdGiWorldDraw* draw, OdUInt32 flags, bool refresh, bool forExtents);
  // Replays the cached isolines when they were made with `isolines`; whether they were.
  bool drawCachedWires(OdGiCommonDraw* draw, OdInt32 isolines);
  void drawWires(OdGiCommonDraw* draw, const wrWireArray& wires);
  // The entity's colour is a true colour, or the body has true-colour attributes.
  bool colorsNeedBody();
  bool drawCachedSilhouette(OdGiViewportDraw* draw);
  // What the body's last draw left out, told to the host of the drawing with the entity's name,
  // once for each loss (a redraw that loses the same says nothing new).
  void reportDrawLoss(const OdGiCommonDraw* draw);
  // 1 here: the body's isolines with the draw's count; surfaces use 16 with their own counts.
  virtual OdUInt32 isolineDrawFlags() const { return 1; }
  virtual const OdUInt32* isolineCounts() const { return nullptr; }

  // --- Filing and release conversion (OdDbModelerFiling.cpp) ---

  OdResult readDwgFields(OdDbDwgFiler* filer);
  void writeDwgFields(OdDbDwgFiler* filer);
  OdResult readDxfFields(OdDbDxfFiler* filer);
  void writeDxfFields(OdDbDxfFiler* filer);
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override;

  // The change GUID as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"; parsing takes either case and
  // throws OdError 5 for any other text.
  static OdString formatGuid(const ChangeGuid& guid);
  static ChangeGuid parseGuid(const OdString& text);

  OdModelerGeometryPtr m_pBody;
  bool m_bWirePointPresent = false;
  OdGePoint3d m_wirePoint;
  wrSilhouetteCache m_silhouetteCache;
  wrWireSet m_isolines;
  OdModelerGeometryPtr m_pEdgesBody;
  OdGeCurve3dSharedPtrArray m_edgeCurves;
  OdUInt32 m_changeGuidTail = 0;
  bool m_hasChangeGuid = false;
  ChangeGuid m_changeGuid;
  OdArray<Reference2007> m_references2007;
  OdUInt8 m_standardSave = 1;
  OdUInt32 m_changeCount = 0;
  // The draw loss last told to the host.
  OdString m_reportedDrawLoss;

private:
  // The wrapper in the slot, made when the slot is empty.
  OdModelerGeometryPtr bodyOf(OdModelerGeometryPtr& slot);
  // Puts a body into the slot; a wrapper that was there forgets the slot.
  static void replaceBody(OdModelerGeometryPtr& slot, OdModelerGeometry* body);
  // The packed colour of the entity (its colour object's when it has one).
  OdCmColor effectiveColor();
};

class OdDbRegionImpl : public OdDbModelerGeometryImpl {};
class OdDbBodyImpl : public OdDbModelerGeometryImpl {};

// A 3D solid's implementation adds the link to its history object, which it owns.
class OdDb3dSolidImpl : public OdDbModelerGeometryImpl {
public:
  // The wire caches and the history link.
  void invalidateDerivedData() override;
  // The history link of releases before AC701a goes into the round-trip xrecord (under
  // SAVEROUNDTRIP), and comes back from it after loading.
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override;

  OdDbObjectId m_historyId;
};
