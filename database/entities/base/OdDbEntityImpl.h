#pragma once
// OdDbEntityImpl: the data every entity carries beyond the object base, and the implementation
// side of the property setters (each stores its value and, when asked, hands it to the entity
// container of sub-entities). Implementations of the entity and curve bases.

#include "database/core/OdDbObjectId.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/scheme/OdObjectWithImpl.h"
#include "database/core/symboltables/PlotStyleRef.h"
#include "database/core/values/OdBinaryData.h"
#include "database/core/values/OdCmColor.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/OdResult.h"

#include <memory>
#include <optional>

class OdAuditInfo;
class OdDbEntity;
class OdDbObjectContextData;
class OdDbContextDataSubManager;
class OdGeMatrix3d;
class OdResBuf;
struct OdGiMapper;
using OdResBufPtr = OdSmartPtr<OdResBuf>;

// The neighbours of an entity in its owner as DWG files up to release 2000 record them; a pair is
// held when either id is set.
struct OdDbEntityLinks {
  OdDbObjectId previous;
  OdDbObjectId next;

  bool held() const noexcept { return !previous.isNull() || !next.isNull(); }
};

// What few entities carry, made on first need: the visual styles (full, face, edge), the
// material mapper and the object-context data manager.
struct OdDbEntityExtras {
  OdDbEntityExtras();
  ~OdDbEntityExtras();
  OdDbEntityExtras(const OdDbEntityExtras&) = delete;
  OdDbEntityExtras& operator=(const OdDbEntityExtras&) = delete;

  OdDbObjectId visualStyleIds[3];
  std::shared_ptr<OdGiMapper> materialMapper;
  std::unique_ptr<OdDbContextDataManager> contextDataManager;
};

class OdDbEntityImpl : public PlotStyleRef<OdDbObjectImpl> {
public:
  // Bits of the entity flags byte.
  enum EntityFlags : OdUInt8 {
    kShadowFlag0 = 0x01, // a set shadow bit switches its shadow option off
    kShadowFlag1 = 0x02,
    kShadowMask = 0x03,
    kInvisible = 0x04,
    kMaterialKindMask = 0x18, // MaterialKind in bits 3-4
    kMapperCached = 0x20,     // the mapper record matches the extended data (not filed)
  };
  // How a null material id resolves: bits 3 and 4 of the entity flags byte.
  enum MaterialKind : OdUInt8 {
    kMaterialByLayer = 0,
    kMaterialByBlock = 1,
    kMaterialGlobal = 2,
    kMaterialNone = 3,
  };
  static constexpr OdUInt8 kMaterialKindShift = 3;

  // ByLayer colour, no transparency, scale 1, lineweight ByLayer, visible; the object flags gain
  // 0x80.
  OdDbEntityImpl();
  ~OdDbEntityImpl() override;

  static OdDbEntityImpl* getImpl(const OdDbEntity* entity);

  // The graphics change with the object: on, 0x80 joins the modified flag and the cached mapper
  // is dropped; off, 0x80 goes with it.
  void setModified(bool modified) override;

  // --- Resolved references (kept when they are ids of the entity's own database) ---

  // The stored layer, else the database's layer "0"; null without a database.
  OdDbObjectId layerId();
  // The stored linetype, else the database's ByLayer linetype.
  OdDbObjectId linetypeId();
  // The stored material, else the database's material of the material kind (kind 3: none).
  OdDbObjectId materialId();
  // The stored plot-style name id, else the default entry of the database's
  // "ACAD_PLOTSTYLENAME" dictionary (not made when missing).
  OdDbObjectId plotStyleNameIdResolved();

  MaterialKind materialKind() const noexcept {
    return MaterialKind((m_entityFlags & kMaterialKindMask) >> kMaterialKindShift);
  }
  void setMaterialKind(MaterialKind kind) noexcept {
    m_entityFlags = OdUInt8((m_entityFlags & ~kMaterialKindMask) |
                            ((kind << kMaterialKindShift) & kMaterialKindMask));
  }
  bool isInvisible() const noexcept { return (m_entityFlags & kInvisible) != 0; }

  // --- Setters of the implementation side (no gate) ---

  // A database-less entity takes the id's database as its own.
  void setLayerId(const OdDbObjectId& id, bool doSubents);
  void setLinetypeId(const OdDbObjectId& id, bool doSubents);
  // Kind 3 for an id, 0 for null.
  void setMaterialId(const OdDbObjectId& id, bool doSubents);
  void setColorIndex(OdUInt16 index, bool doSubents);
  void setColor(const OdCmColor& color, bool doSubents);
  // The caller has checked that the id is an OdDbColor's.
  void setColorObjectId(const OdDbObjectId& id, bool doSubents);
  // The id is kept only for type 3.
  void setPlotStyleName(OdDb::PlotStyleNameType type, const OdDbObjectId& id, bool doSubents);
  void setLinetypeScale(double scale, bool doSubents);
  void setVisibility(OdDb::Visibility visibility, bool doSubents);
  void setLineWeight(OdDb::LineWeight lineWeight, bool doSubents);
  void setVisualStyleId(const OdDbObjectId& id, OdInt32 kind, bool doSubents);
  // The visual style of a kind (0 full, 1 face, 2 edge); null while the entity has none.
  const OdDbObjectId& visualStyleIdOf(int kind) const noexcept;
  // Stores the id alone; a null id on an entity without extras stores nothing.
  void storeVisualStyleId(int kind, const OdDbObjectId& id);
  // The material mapper record, null when none.
  const std::shared_ptr<OdGiMapper>& materialMapperRecord() const noexcept;
  void setMaterialMapperRecord(std::shared_ptr<OdGiMapper> mapper);
  // The side record, made when missing.
  OdDbEntityExtras& extras();
  // A copy of the mapper, or none.
  void setMaterialMapper(const OdGiMapper* mapper);
  // Binds colorId to the entry of the colour-book key in the database's "ACAD_COLOR" (made for a
  // true colour when missing): the entry when it is an OdDbColor of the entity's colour, else
  // null. A key without "$" leaves colorId alone.
  void bindColorBookEntry(const OdString& key);
  // Entities with thickness override both; 0 and nothing here.
  virtual double thickness() const { return 0.0; }
  virtual void setThickness(double /*thickness*/) {}
  // Copies the properties setPropertiesFrom copies (see OdDbEntity).
  void copyPropertiesFrom(OdDbEntityImpl* source);

  // --- Stored graphics ---

  // Gives the graphics bytes the length `count` in an unshared buffer and returns it for
  // writing (the DWG reader reads into it); null for 0.
  OdUInt8* resizeGraphicsData(OdUInt32 count);
  // The graphics bytes (null when there are none) and their count.
  const OdUInt8* graphicsData(OdUInt32& count) const;
  // The graphics of the entity as proxy graphics of the release, for DXF; none here.
  virtual void writeProxyGraphics(const OdDbEntity* entity, OdBinaryData& buffer,
                                  OdDb::DwgVersion version) const;

  // --- Entity links ---

  bool isEntity() const override { return true; }
  // An entity that owns entities (polylines, meshes, block references, tables) marks itself
  // modified when one of them changes.
  void onSubObjectModified(OdDbObject* object, const OdDbObject* subObject) override;
  // Makes (or overwrites) the pair when either id is set, drops it when both are null.
  void setEntityLinks(const OdDbObjectId& previous, const OdDbObjectId& next) override;
  bool entityLinks(OdDbObjectId& previous, OdDbObjectId& next) const override;
  bool takeEntityLinks(OdDbObjectId& previous, OdDbObjectId& next) override;
  // Hands the pair over and keeps none.
  std::optional<OdDbEntityLinks> takeEntityLinks();
  bool hasNoEntityLinks() const noexcept { return !m_entityLinks.held(); }
  // The previous or next id of an entity's pair; null for no entity or no pair.
  static OdDbObjectId previousEntityOf(const OdDbEntity* entity);
  static OdDbObjectId nextEntityOf(const OdDbEntity* entity);

  // --- Parts ---

  // The manager with the data stored with the entity loaded (on first use).
  OdDbContextDataManager* contextDataManager() override { return loadedContextManager(); }
  OdDbContextDataManager* loadedContextManager() const;
  OdDbContextDataManager* contextManager() const noexcept {
    return m_pExtras ? m_pExtras->contextDataManager.get() : nullptr;
  }
  // Gives the entity an empty context data manager when it has none.
  void createContextDataManager();
  // The entity's annotation-scale context data; null without a manager or such data.
  OdDbContextDataSubManager* annotationScaleContexts() const;
  // Whether the entity has annotation-scale context data.
  bool isAnnotative() const;
  // The entity's data for the database's current annotation scale, else its first data marked
  // default; null without a database, a manager or annotation-scale contexts.
  OdSmartPtr<OdDbObjectContextData> getCurrentContextData(const OdDbEntity* entity) const;
  // After loading: an entity on a layer made for one annotation scale goes back to the layer it
  // came from and, through its object-context extensions, gets the scale again. Entities of an
  // anonymous block whose first reference still carries a decomposition marker stay.
  void restoreFromScaleLayer(OdDbEntity* entity);

  // --- Release conversion (see OdDbEntityConversion.cpp) ---

  // The object's conversion, then, for DWG saves to releases after AC1009 under SAVEROUNDTRIP,
  // the common data the release cannot hold as tagged runs of "ACAD" extended data ("RTLwPs" up
  // to AC1014, "RTTcAl" up to AC1015, "RTMaterial" and "RTShadowFlags" up to AC1018,
  // "RTVisualStyle", "RTFaceStyle" and "RTEdgeStyle" up to AC1021). Each run goes right after
  // the chain's 1001 group. The modified flags are clear afterwards.
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
  // The object's conversion, the colour of the colour-book object, then the runs back (a run of
  // the wrong form is reported as warning 68 and stays), "ASC_BOUNDS" reactors, and the entity
  // back from its per-scale layer. The modified flags are clear afterwards.
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override;
  // The same; true when `acad` was set to the object's "ACAD" extended data as getXData gives it
  // afterwards (null: none), known without reading it again because nothing changed it after the
  // read; false (`acad` left as it was) otherwise.
  bool composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo, OdResBufPtr& acad);
  // Annotative data for releases without annotation scales: up to AC1009 the "AcadAnnotative"
  // extended data goes; up to AC1021 an annotative entity takes the values of the current scale
  // (its context becomes the default one) or, under SAVEFIDELITY, goes onto the layer of its
  // only scale, stops being annotative and joins the recompose set. An entity of several scales
  // under SAVEFIDELITY becomes a reference to a "*U" block holding one copy per scale. True when
  // the entity was replaced and must not be converted further.
  virtual bool decomposeAnnotativeForSave(OdDbObject* object, OdDb::SaveType format,
                                          OdDb::DwgVersion version);
  // The per-scale block of decomposeAnnotativeForSave, inside a transaction; false (and the
  // transaction aborted) on an engine error.
  bool decomposeIntoScaleBlock(OdDbEntity* entity, OdDbContextDataSubManager& scales,
                               OdDb::SaveType format, OdDb::DwgVersion version);
  // Takes a context's values into the entity (the default context's data given too); nothing
  // here, annotative entity classes override it.
  virtual void applyContextData(OdDbEntity* entity, const OdDbObjectContextData* context,
                                const OdDbObjectContextData* defaultContext);

  // --- Filing and audit (see OdDbEntityFiling.cpp, OdDbEntityAudit.cpp) ---

  // One group of the common data (6, 8, 39, 48, 60, 62/420/430, 67, 92/160, 284, 310, 347, 348,
  // 370, 380, 390, 440, 480/481; others are ignored). 310 chunks are appended to `graphics`.
  void readDxfGroup(OdDbEntity* entity, OdDbDxfFiler* filer, int groupCode, OdBinaryData& graphics);
  // The entity's audit; the object's audit has run before. This one is the common entity audit;
  // entities with data of their own run it first and then check theirs.
  virtual void audit(OdDbEntity* entity, OdAuditInfo* auditInfo);

  // Fields, ordered so that every entity carries no padding.
  OdDbObjectId m_linetypeId; // null: the database's ByLayer linetype
  OdDbObjectId m_materialId; // null: chosen by the material kind
  OdDbObjectId m_colorId;    // an OdDbColor of "ACAD_COLOR" with the same colour, or null
  OdDbObjectId m_layerId;    // null: layer "0" of the database
  OdCmPackedColor m_entityColor{0xC0000000u};
  OdCmPackedTransparency m_transparency;
  double m_linetypeScale = 1.0;
  OdInt16 m_lineWeight = -1;
  OdUInt8 m_plotStyleNameType = 0;
  OdUInt8 m_entityFlags = 0;
  OdUInt32 m_graphicsDataSize = 0; // announced by DXF group 92 or 160 while reading
  OdBinaryData m_graphicsData;
  // Kept in place: every entity of an R13 to 2000 file holds a pair until its owner's chain
  // becomes the list.
  OdDbEntityLinks m_entityLinks;
  std::unique_ptr<OdDbEntityExtras> m_pExtras;
};

OD_DB_DECLARE_LEAST_IMPL(OdDbCurveImpl, OdDbEntityImpl)

// The normal and thickness that planar entities (points, texts, attributes, solids, traces,
// circles, arcs, shapes, polylines) share. Not an object implementation of its own: the
// implementations of those entities have it as a second base.
class OdDb2dEntityImpl {
public:
  virtual ~OdDb2dEntityImpl() = default;

  // The planar base transform: turns the normal with the matrix's linear part and scales the
  // thickness by the length the normal gets. A normal that collapses keeps its old direction.
  // Always eOk.
  OdResult baseTransformBy(const OdGeMatrix3d& transform);
  // The planar transform the entity's subTransformBy calls; entities with more planar data
  // (circle, arc, trace, solid, shape) override it. The base transform by default.
  virtual OdResult transformBy(const OdGeMatrix3d& transform) { return baseTransformBy(transform); }
  // Stores the normal as oddbValidateNormal gives it, reporting a repair for the object.
  void setNormalChecked(const OdGeVector3d& normal, OdAuditInfo* auditInfo,
                        const OdDbObjectId& objectId);

  OdGeVector3d m_normal = OdGeVector3d::kZAxis;
  double m_thickness = 0.0;
};
