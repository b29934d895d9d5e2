// The common properties of entities: the implementation's data and resolution of unset
// references, the getters and setters with their gates, the material mapper in the extended
// data, copying properties and the database's current values.

#include "database/entities/base/OdDbEntity.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbObjectMutexLock.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/dictionary/OdDbDictionaryWithDefault.h"
#include "database/core/objects/OdDbObjectParts.h"
#include "database/core/objects/OdEntityContainer.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdDbColor.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/base/OdDbAuditHelpers.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGiMapper.h"
#include "runtime/objects/OdError.h"
#include "runtime/system/OdMutex.h"

#include <atomic>
#include <cmath>
#include <utility>

// Keeps the common properties of an entity in an implementation object and gates access to them
// through the public class. Public getters check that the entity is open for read and setters that
// it is open for write, then both work on the implementation, which also passes a value to the
// entity container when subentities are asked for. Null layer, linetype, material and plot style
// ids mean "not set yet" and are resolved against the database when read. The material mapper
// lives in the extended data; a decoded copy is kept beside it, valid while kMapperCached is set,
// and marking the entity modified clears that flag.
OD_DB_DEFINE_CLASS(OdDbEntity, OdDbObject, .dwgVersion = 19, .className = u"AcDbEntity")

namespace {

// Below this a transformed normal counts as collapsed.
constexpr double kZeroNormalLength = 1e-10;

// These two names key separate chains of extended data. readMapper and setMaterialMapper must
// agree on them and on the group codes below, since one parses what the other writes.
const OdChar kMapperApp[] = u"ACAD_MATERIAL_MAPPER";
const OdChar kMapperTilingApp[] = u"ACAD_MATERIAL_MAPPER_2";
constexpr int kAppNameCode = 1001;
constexpr int kInt16Code = 1070;
constexpr int kWorldPointCode = 1011;

// The stored id as threads of a regeneration read it: a block's entity drawn under several inserts
// at once may keep its default on two threads.
OdDbObjectId storedId(OdDbObjectId& stored) {
  // Relaxed order is enough because the id itself is all that is exchanged; no other data is
  // published by storing it.
  return std::atomic_ref<OdDbObjectId>(stored).load(std::memory_order_relaxed);
}

// Answers the database's default for a null stored id; keeps it only when it is an id of that
// database (an id of another database, or none, is answered but not kept).
OdDbObjectId keepDefault(OdDbObjectId& stored, const OdDbObjectId& fallback,
                         const OdDbDatabase* database) {
  // Threads that race here bring the default of the same database, so a second store normally
  // repeats the first. The caller gets the fallback whether or not it was kept.
  if (!fallback.isNull() && fallback.ownDatabase() == database)
    std::atomic_ref<OdDbObjectId>(stored).store(fallback, std::memory_order_relaxed);
  return fallback;
}

// Whether the id opens as a symbol-table record whose name starts with "*".
bool isHiddenLayer(const OdDbObjectId& layerId) {
  // An id that does not open, or opens as something other than a symbol-table record, counts as
  // not hidden, so setLayerId lets it pass.
  const OdDbSymbolTableRecordPtr record =
      OdDbSymbolTableRecord::cast(layerId.openObjectOrNull().get());
  if (record.isNull())
    return false;
  const OdString name = record->getName();
  // The emptiness test must come first, as character 0 is read next. "*Work" is hidden, "Work*" is
  // not.
  return !name.isEmpty() && name.wideChars()[0] == u'*';
}

// Gives an empty string when the id does not open as a symbol-table record, so layer() and
// linetype() answer empty rather than throw for an unresolved id.
OdString recordName(const OdDbObjectId& id) {
  const OdDbSymbolTableRecordPtr record = OdDbSymbolTableRecord::cast(id.openObjectOrNull().get());
  return record.isNull() ? OdString() : record->getName();
}

// The mapper of the entity's extended data, or null for none or broken data: 1001, 1070
// projection, 1070 tiling, 1070 automatic transform, further 1070 groups up to the first 1011,
// then the origin and the ends of the three axes as 1011 points. "ACAD_MATERIAL_MAPPER_2"
// (1001, 1070 u tiling, 1070 v tiling) overrides the tiling when it is whole.
std::shared_ptr<OdGiMapper> readMapper(const OdDbEntity* entity) {
  // The mapper is built aside and returned only when the whole main chain parses, so a caller
  // never sees a half-filled one. Caching is left to materialMapper().
  const OdResBufPtr chain = entity->getXData(OdString(kMapperApp));
  if (chain.isNull())
    return nullptr;
  auto mapper = std::make_shared<OdGiMapper>();
  try {
    // The head of the chain is the 1001 buffer with the application's name, so reading starts at
    // the buffer after it.
    OdResBufPtr item = chain->next();
    OdInt16 values[3];
    // Exactly three 1070 values are required, in the order projection, tiling, automatic
    // transform. A missing buffer or another code abandons the whole mapper.
    for (OdInt16& value : values) {
      if (item.isNull() || item->groupCode() != kInt16Code)
        throw OdError_InvalidResBuf();
      value = item->getInt16();
      item = item->next();
    }
    // Extra 1070 values are stepped over so that the points are still found: with five of them,
    // the first three are used and the last two ignored.
    while (!item.isNull() && item->groupCode() == kInt16Code)
      item = item->next();
    OdGePoint3d points[4];
    // Four points are needed: the origin, then the ends of the x, y and z axes. Anything after the
    // fourth is not looked at.
    for (OdGePoint3d& point : points) {
      if (item.isNull() || item->groupCode() != kWorldPointCode)
        throw OdError_InvalidResBuf();
      point = item->getPoint3d();
      item = item->next();
    }
    mapper->m_projection = values[0];
    // The main chain has a single tiling value, which serves both directions until the second
    // chain, read below, replaces it.
    mapper->m_uTiling = values[1];
    mapper->m_vTiling = values[1];
    mapper->m_autoTransform = values[2];
    // The axes are stored as end points, so the origin is taken off each: origin (1, 2, 0) and x
    // end (3, 2, 0) give the x axis (2, 0, 0). setMaterialMapper does the reverse when it writes.
    mapper->m_transform.setCoordSystem(points[0], points[1] - points[0], points[2] - points[0],
                                       points[3] - points[0]);
  } catch (const OdError&) {
    // Broken data is treated like no data: the partly filled mapper is dropped and the caller sees
    // null, not an error.
    return nullptr;
  }
  const OdResBufPtr tiling = entity->getXData(OdString(kMapperTilingApp));
  if (!tiling.isNull()) {
    // Both values are checked before either is used, so a short chain or one with other codes
    // leaves the single tiling in place. With main tiling 1 and a second chain of 2 and 3, the
    // result is u 2, v 3.
    const OdResBufPtr u = tiling->next();
    const OdResBufPtr v = u.isNull() ? OdResBufPtr() : u->next();
    if (!u.isNull() && !v.isNull() && u->groupCode() == kInt16Code &&
        v->groupCode() == kInt16Code) {
      mapper->m_uTiling = u->getInt16();
      mapper->m_vTiling = v->getInt16();
    }
  }
  return mapper;
}

// Appends a buffer to a chain kept by its head and tail.
void append(OdResBufPtr& head, OdResBufPtr& tail, const OdResBufPtr& buffer) {
  // A null tail marks an empty chain, so the first buffer becomes the head and each later one is
  // linked behind the last. Head and tail must both start null.
  if (tail.isNull())
    head = buffer;
  else
    tail->setNext(buffer);
  tail = buffer;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// OdDbEntityImpl

OdDbEntityImpl::OdDbEntityImpl() {
  // A new entity starts with its graphics flagged as modified, the same flag that setModified
  // later sets or clears.
  setFlags(kModifiedGraphics);
}

OdDbEntityImpl::~OdDbEntityImpl() = default;

OdDbEntityExtras::OdDbEntityExtras() = default;
OdDbEntityExtras::~OdDbEntityExtras() = default;

// Creates the extras on first use, so an entity with neither visual styles nor a mapper does
// without them. Code that only reads should use visualStyleIdOf or materialMapperRecord, which do
// not create them.
OdDbEntityExtras& OdDbEntityImpl::extras() {
  if (!m_pExtras)
    m_pExtras = std::make_unique<OdDbEntityExtras>();
  return *m_pExtras;
}

// The kind indexes the array unchecked and must be 0 to 2; the public getter and setter test that
// range. Without extras the answer refers to a static null id, so the reference stays valid.
const OdDbObjectId& OdDbEntityImpl::visualStyleIdOf(int kind) const noexcept {
  static const OdDbObjectId kNone;
  return m_pExtras ? m_pExtras->visualStyleIds[kind] : kNone;
}

// Storing a null id when there are no extras is skipped, because visualStyleIdOf already answers
// null then and creating them would change nothing. With extras present, null must be written to
// clear an older id.
void OdDbEntityImpl::storeVisualStyleId(int kind, const OdDbObjectId& id) {
  if (!id.isNull() || m_pExtras)
    extras().visualStyleIds[kind] = id;
}

const std::shared_ptr<OdGiMapper>& OdDbEntityImpl::materialMapperRecord() const noexcept {
  static const std::shared_ptr<OdGiMapper> kNone;
  return m_pExtras ? m_pExtras->materialMapper : kNone;
}

// As with the visual styles, a null mapper is written only when extras exist; otherwise the
// absence is already what materialMapperRecord answers.
void OdDbEntityImpl::setMaterialMapperRecord(std::shared_ptr<OdGiMapper> mapper) {
  if (mapper || m_pExtras)
    extras().materialMapper = std::move(mapper);
}

OdDbEntityImpl* OdDbEntityImpl::getImpl(const OdDbEntity* entity) {
  // The cast is unchecked: it relies on an entity's implementation object being an OdDbEntityImpl.
  // previousEntityOf and nextEntityOf test for a null entity before coming here.
  return static_cast<OdDbEntityImpl*>(OdDbObjectImpl::getImpl(entity));
}

void OdDbEntityImpl::setModified(bool modified) {
  OdDbObjectImpl::setModified(modified);
  // The graphics flag follows the argument both ways, but the mapper cache is dropped only on a
  // modification, since the extended data may have changed. The next materialMapper() then parses
  // the data again.
  setFlags(kModifiedGraphics, modified);
  if (modified)
    m_entityFlags &= OdUInt8(~kMapperCached);
}

// Returns the stored id, or layer "0" of the entity's database when none is stored. An entity
// without a database answers null.
OdDbObjectId OdDbEntityImpl::layerId() {
  if (const OdDbObjectId stored = storedId(m_layerId); !stored.isNull())
    return stored;
  OdDbDatabase* database = m_pDatabase;
  if (!database)
    return OdDbObjectId();
  // A drawing whose layer table a damage took has no layer "0" until the recover makes one.
  try {
    return keepDefault(m_layerId, database->getLayerZeroId(), database);
  } catch (const OdError&) {
    // Nothing is stored on this path, so a later call tries the lookup again and can succeed once
    // the layer exists.
    return OdDbObjectId();
  }
}

// Resolved like the layer, with the database's ByLayer linetype as the default; a failed lookup
// answers null and is not kept.
OdDbObjectId OdDbEntityImpl::linetypeId() {
  if (const OdDbObjectId stored = storedId(m_linetypeId); !stored.isNull())
    return stored;
  OdDbDatabase* database = m_pDatabase;
  if (!database)
    return OdDbObjectId();
  try {
    return keepDefault(m_linetypeId, database->getLinetypeByLayerId(), database);
  } catch (const OdError&) {
    return OdDbObjectId();
  }
}

OdDbObjectId OdDbEntityImpl::materialId() {
  if (const OdDbObjectId stored = storedId(m_materialId); !stored.isNull())
    return stored;
  OdDbDatabase* database = m_pDatabase;
  if (!database)
    return OdDbObjectId();
  OdDbObjectId material;
  // With no id stored, the material kind picks the default. For kMaterialNone the id stays null,
  // and keepDefault then returns null without storing it.
  switch (materialKind()) {
  case kMaterialByLayer:
    material = database->getMaterialByLayerId();
    break;
  case kMaterialByBlock:
    material = database->getMaterialByBlockId();
    break;
  case kMaterialGlobal:
    material = database->getMaterialGlobalId();
    break;
  case kMaterialNone:
    break;
  }
  return keepDefault(m_materialId, material, database);
}

OdDbObjectId OdDbEntityImpl::plotStyleNameIdResolved() {
  if (const OdDbObjectId stored = storedId(m_plotStyleNameId); !stored.isNull())
    return stored;
  OdDbDatabase* database = m_pDatabase;
  if (!database)
    return OdDbObjectId();
  // The dictionary is looked up without being created, so that reading a property does not add
  // objects to the drawing. If it is absent the answer is null and nothing is kept.
  const OdDbDictionaryWithDefaultPtr names = OdDbDictionaryWithDefault::cast(
      database->getPlotStyleNameDictionaryId(/*createIfNotFound=*/false).openObjectOrNull().get());
  if (names.isNull())
    return OdDbObjectId();
  return keepDefault(m_plotStyleNameId, names->defaultId(), database);
}

// Storing a null id is allowed and means that the next layerId() resolves the default again. The
// container receives the raw id, not the resolved one.
void OdDbEntityImpl::setLayerId(const OdDbObjectId& id, bool doSubents) {
  m_layerId = id;
  // An entity without a database adopts that of the id it is given, which lets later lookups of
  // defaults and colour entries work. A database already set is not replaced.
  if (!m_pDatabase && !id.isNull())
    m_pDatabase = id.ownDatabase();
  if (OdEntityContainer* container = doSubents ? entityContainer() : nullptr)
    container->setLayer(id);
}

void OdDbEntityImpl::setLinetypeId(const OdDbObjectId& id, bool doSubents) {
  m_linetypeId = id;
  if (!m_pDatabase && !id.isNull())
    m_pDatabase = id.ownDatabase();
  if (OdEntityContainer* container = doSubents ? entityContainer() : nullptr)
    container->setLinetype(id);
}

void OdDbEntityImpl::setMaterialId(const OdDbObjectId& id, bool doSubents) {
  m_materialId = id;
  // The kind has to follow the id: a null id selects ByLayer, so materialId() resolves to the
  // database's ByLayer material, while a real id speaks for itself and needs no kind.
  setMaterialKind(id.isNull() ? kMaterialByLayer : kMaterialNone);
  if (!m_pDatabase && !id.isNull())
    m_pDatabase = id.ownDatabase();
  if (OdEntityContainer* container = doSubents ? entityContainer() : nullptr)
    container->setMaterial(id);
}

void OdDbEntityImpl::setColorIndex(OdUInt16 index, bool doSubents) {
  m_entityColor.setColorIndex(index);
  // The link to a colour object must go as well, because color() and entityColor() prefer that
  // object and would go on answering the old colour.
  m_colorId = OdDbObjectId();
  if (OdEntityContainer* container = doSubents ? entityContainer() : nullptr)
    container->setColorIndex(index);
}

void OdDbEntityImpl::setColor(const OdCmColor& color, bool doSubents) {
  m_entityColor = color.entityColor();
  const OdString key = color.bookAndNameKey();
  // The old link is cleared before the new key is tried, so a colour without names, or an entity
  // without a database, ends up with its plain colour alone.
  m_colorId = OdDbObjectId();
  if (!key.isEmpty() && m_pDatabase)
    bindColorBookEntry(key);
  if (OdEntityContainer* container = doSubents ? entityContainer() : nullptr)
    container->setColor(color);
}

void OdDbEntityImpl::setColorObjectId(const OdDbObjectId& id, bool doSubents) {
  m_colorId = id;
  if (!id.isNull()) {
    const OdDbColorPtr colour = OdDbColor::castChecked(id.openObjectOrThrow().get());
    // The object's colour is copied into the entity because colorIndex() and plotStyleName() read
    // only that copy. A null id just removes the link and leaves the last copied colour in force.
    m_entityColor = colour->entityColor();
  }
  if (OdEntityContainer* container = doSubents ? entityContainer() : nullptr)
    container->setColorObjectId(id);
}

// Links the entity to the colour dictionary's entry for the key, adding the entry when needed. The
// entity's colour must be set first, since it both fills a new entry and is compared with an
// existing one.
void OdDbEntityImpl::bindColorBookEntry(const OdString& key) {
  if (key.findChar(u'$') < 0 || !m_pDatabase)
    return;
  const OdDbObjectId dictionaryId = m_pDatabase->getColorDictionaryId(/*createIfNotFound=*/true);
  OdDbDictionaryPtr colours = OdDbDictionary::cast(dictionaryId.openObjectOrNull().get());
  if (colours.isNull()) {
    m_colorId = OdDbObjectId();
    return;
  }
  OdDbObjectId entryId = colours->getEntryId(key);
  // Only a colour given by components gets a new entry; for other methods a missing entry leaves
  // the id null and the entity unlinked. The dictionary is upgraded to write only here, so a plain
  // lookup does not modify it.
  if (entryId.isNull() && m_entityColor.colorMethod() == OdCmPackedColor::kByColor) {
    colours->upgradeToWrite();
    const OdDbColorPtr colour = OdDbColor::createObject();
    OdCmColor value;
    value.setColor(m_entityColor.color());
    value.setNamesFromKey(key);
    colour->setCmColor(value);
    entryId = colours->setEntry(key, colour.get());
  }
  const OdDbColorPtr colour = OdDbColor::cast(entryId.openObjectOrNull().get());
  // The link is kept only if the entry has the entity's own colour. If the key's entry holds (255,
  // 0, 0) and the entity was given (250, 0, 0), the id becomes null, as color() would otherwise
  // answer the entry's colour.
  m_colorId = !colour.isNull() && colour->entityColor() == m_entityColor ? entryId : OdDbObjectId();
}

void OdDbEntityImpl::setPlotStyleName(OdDb::PlotStyleNameType type, const OdDbObjectId& id,
                                      bool doSubents) {
  // The id matters only for the type "by id". For other types the earlier id stays stored but
  // unused by getPlotStyleNameId, which answers null for them.
  if (type == OdDb::kPlotStyleNameById)
    m_plotStyleNameId = id;
  m_plotStyleNameType = OdUInt8(type);
  if (OdEntityContainer* container = doSubents ? entityContainer() : nullptr)
    container->setPlotStyleName(type, id);
}

void OdDbEntityImpl::setLinetypeScale(double scale, bool doSubents) {
  m_linetypeScale = scale;
  if (OdEntityContainer* container = doSubents ? entityContainer() : nullptr)
    container->setLinetypeScale(scale);
}

void OdDbEntityImpl::setVisibility(OdDb::Visibility visibility, bool doSubents) {
  if (visibility == OdDb::kInvisible)
    m_entityFlags |= kInvisible;
  else
    m_entityFlags &= OdUInt8(~kInvisible);
  if (OdEntityContainer* container = doSubents ? entityContainer() : nullptr)
    container->setVisibility(visibility);
}

void OdDbEntityImpl::setLineWeight(OdDb::LineWeight lineWeight, bool doSubents) {
  m_lineWeight = OdInt16(lineWeight);
  if (OdEntityContainer* container = doSubents ? entityContainer() : nullptr)
    container->setLineWeight(lineWeight);
}

void OdDbEntityImpl::setVisualStyleId(const OdDbObjectId& id, OdInt32 kind, bool doSubents) {
  // The kind is used as an index without a test here; OdDbEntity::setVisualStyleId refuses values
  // outside 0 to 2 before calling.
  storeVisualStyleId(kind, id);
  if (OdEntityContainer* container = doSubents ? entityContainer() : nullptr)
    container->setVisualStyle(id, kind);
}

void OdDbEntityImpl::setMaterialMapper(const OdGiMapper* mapper) {
  if (!mapper) {
    setMaterialMapperRecord(nullptr);
    return;
  }
  // The mapper is copied, so the caller keeps its own object. An existing record is overwritten in
  // place, which means that whoever shares the record sees the new values too.
  std::shared_ptr<OdGiMapper>& record = extras().materialMapper;
  if (!record)
    record = std::make_shared<OdGiMapper>();
  *record = *mapper;
}

// Copies most ids as stored, so an unset layer stays unset and is resolved by this entity when
// read. The extras, that is visual styles and the mapper record, are not copied.
void OdDbEntityImpl::copyPropertiesFrom(OdDbEntityImpl* source) {
  if (source->m_pDatabase)
    m_pDatabase = source->m_pDatabase;
  m_layerId = source->m_layerId;
  m_entityColor = source->m_entityColor;
  m_colorId = source->m_colorId;
  m_transparency = source->m_transparency;
  m_linetypeScale = source->m_linetypeScale;
  m_lineWeight = source->m_lineWeight;
  // The linetype goes through the resolving getter, unlike the other ids; this may also store the
  // default in the source.
  m_linetypeId = source->linetypeId();
  m_plotStyleNameId = source->m_plotStyleNameId;
  m_plotStyleNameType = source->m_plotStyleNameType;
  // The mapper cache belongs to this entity's own extended data.
  m_entityFlags =
      OdUInt8((source->m_entityFlags & ~kMapperCached) | (m_entityFlags & kMapperCached));
  m_materialId = source->m_materialId;
  setThickness(source->thickness());
}

// Returns a buffer of the new size for the caller to fill, or null for a count of 0. The pointer
// must not be used after the next resize.
OdUInt8* OdDbEntityImpl::resizeGraphicsData(OdUInt32 count) {
  m_graphicsData.resize(count);
  return count ? m_graphicsData.asArrayPtr() : nullptr;
}

const OdUInt8* OdDbEntityImpl::graphicsData(OdUInt32& count) const {
  count = m_graphicsData.length();
  return count ? m_graphicsData.asArrayPtr() : nullptr;
}

void OdDbEntityImpl::setEntityLinks(const OdDbObjectId& previous, const OdDbObjectId& next) {
  m_entityLinks.previous = previous;
  m_entityLinks.next = next;
}

std::optional<OdDbEntityLinks> OdDbEntityImpl::takeEntityLinks() {
  if (!m_entityLinks.held())
    return std::nullopt;
  // Hands the links over and leaves empty ones behind, so a second call answers nullopt.
  return std::exchange(m_entityLinks, OdDbEntityLinks());
}

// When no links are held the two arguments are left as they were, so the result must be tested
// before they are used.
bool OdDbEntityImpl::entityLinks(OdDbObjectId& previous, OdDbObjectId& next) const {
  if (!m_entityLinks.held())
    return false;
  previous = m_entityLinks.previous;
  next = m_entityLinks.next;
  return true;
}

bool OdDbEntityImpl::takeEntityLinks(OdDbObjectId& previous, OdDbObjectId& next) {
  const bool held = entityLinks(previous, next);
  m_entityLinks = OdDbEntityLinks();
  return held;
}

// Only an entity that has a container passes the notice on; for any other the call does nothing.
void OdDbEntityImpl::onSubObjectModified(OdDbObject* object, const OdDbObject* subObject) {
  if (entityContainer())
    oddbOnSubObjectModified(object, subObject);
}

// Answers a null id for a null entity as well as for one without a stored link, so callers can
// walk a chain without testing first.
OdDbObjectId OdDbEntityImpl::previousEntityOf(const OdDbEntity* entity) {
  const OdDbEntityImpl* impl = entity ? getImpl(entity) : nullptr;
  return impl ? impl->m_entityLinks.previous : OdDbObjectId();
}

OdDbObjectId OdDbEntityImpl::nextEntityOf(const OdDbEntity* entity) {
  const OdDbEntityImpl* impl = entity ? getImpl(entity) : nullptr;
  return impl ? impl->m_entityLinks.next : OdDbObjectId();
}

OdResult OdDb2dEntityImpl::baseTransformBy(const OdGeMatrix3d& transform) {
  OdGeVector3d normal = m_normal;
  normal.transformBy(transform);
  // The length of the transformed normal is the scale along it, and the thickness takes the same
  // factor. Scaling by 2 turns (0, 0, 1) into (0, 0, 2), so a thickness of 5 becomes 10 and the
  // normal returns to (0, 0, 1).
  const double length = normal.length();
  m_thickness *= length;
  // A collapsed normal has no direction to keep and would mean dividing by nearly zero, so the old
  // normal stays while the thickness shrinks to almost nothing.
  if (length > kZeroNormalLength)
    m_normal = normal / length;
  return eOk;
}

void OdDb2dEntityImpl::setNormalChecked(const OdGeVector3d& normal, OdAuditInfo* auditInfo,
                                        const OdDbObjectId& objectId) {
  // The stored normal is the checked result, not the argument, so it may differ from what was
  // passed in.
  m_normal = oddbValidateNormal(normal, auditInfo, objectId);
}

// ---------------------------------------------------------------------------------------------
// OdDbEntity: getters

OdDbEntityImpl* OdDbEntity::entityImpl() const {
  return static_cast<OdDbEntityImpl*>(m_pImpl);
}

OdCmColor OdDbEntity::color() const {
  OdDbEntityImpl* impl = entityImpl();
  requireOpenForRead();
  // A linked colour object wins over the entity's own value, as it carries the whole colour. If
  // the link is null or does not open, a colour with the stored value alone is returned.
  if (const OdDbColorPtr colour = OdDbColor::cast(impl->m_colorId.openObjectOrNull().get()))
    return colour->cmColor();
  OdCmColor result;
  result.setColor(impl->m_entityColor.color());
  return result;
}

OdCmPackedColor OdDbEntity::entityColor() const {
  OdDbEntityImpl* impl = entityImpl();
  requireOpenForRead();
  if (const OdDbColorPtr colour = OdDbColor::cast(impl->m_colorId.openObjectOrNull().get()))
    return colour->entityColor();
  return impl->m_entityColor;
}

OdUInt16 OdDbEntity::colorIndex() const {
  requireOpenForRead();
  // Reads the entity's own copy and does not open the linked colour object, unlike color() and
  // entityColor().
  return entityImpl()->m_entityColor.colorIndex();
}

OdDbObjectId OdDbEntity::colorId() const {
  requireOpenForRead();
  return entityImpl()->m_colorId;
}

OdCmPackedTransparency OdDbEntity::transparency() const {
  requireOpenForRead();
  return entityImpl()->m_transparency;
}

// Although const, this can store the resolved default in the implementation; the same holds for
// linetypeId() and materialId().
OdDbObjectId OdDbEntity::layerId() const {
  requireOpenForRead();
  return entityImpl()->layerId();
}

OdDbObjectId OdDbEntity::linetypeId() const {
  requireOpenForRead();
  return entityImpl()->linetypeId();
}

OdDbObjectId OdDbEntity::materialId() const {
  requireOpenForRead();
  return entityImpl()->materialId();
}

OdString OdDbEntity::layer() const {
  return recordName(layerId());
}

OdString OdDbEntity::linetype() const {
  return recordName(linetypeId());
}

double OdDbEntity::linetypeScale() const {
  requireOpenForRead();
  return entityImpl()->m_linetypeScale;
}

OdDb::LineWeight OdDbEntity::lineWeight() const {
  requireOpenForRead();
  return OdDb::LineWeight(entityImpl()->m_lineWeight);
}

OdString OdDbEntity::plotStyleName() const {
  OdDbEntityImpl* impl = entityImpl();
  requireOpenForRead();
  OdDbDatabase* database = impl->database();
  if (!database)
    return OdString();
  // Mode 0 is the one with named styles, so only there do the ByLayer and ByBlock types have names
  // of their own. In the other mode the type is not looked at, and the colour index goes along for
  // the helper to use.
  if (database->getPSTYLEMODE() == 0) {
    if (impl->m_plotStyleNameType == OdDb::kPlotStyleNameByLayer)
      return OdString(u"ByLayer");
    if (impl->m_plotStyleNameType == OdDb::kPlotStyleNameByBlock)
      return OdString(u"ByBlock");
  }
  return oddbGetPlotStyleName(database, impl->m_plotStyleNameId, impl->m_entityColor.colorIndex());
}

OdDb::PlotStyleNameType OdDbEntity::getPlotStyleNameId(OdDbObjectId& plotStyleNameId) const {
  OdDbEntityImpl* impl = entityImpl();
  requireOpenForRead();
  const auto type = OdDb::PlotStyleNameType(impl->m_plotStyleNameType);
  // Only the type "by id" has an id to answer, resolved to the dictionary's default if unset. For
  // the others the argument is overwritten with null, so it never keeps a stale value.
  plotStyleNameId =
      type == OdDb::kPlotStyleNameById ? impl->plotStyleNameIdResolved() : OdDbObjectId();
  return type;
}

OdDbObjectId OdDbEntity::visualStyleId(OdInt32 kind) const {
  requireOpenForRead();
  // An unknown kind reads as null here, whereas setVisualStyleId reports it as eInvalidIndex.
  if (kind < 0 || kind > 2)
    return OdDbObjectId();
  return entityImpl()->visualStyleIdOf(kind);
}

const OdGiMapper* OdDbEntity::materialMapper() const {
  OdDbEntityImpl* impl = entityImpl();
  requireOpenForRead();
  // The flag can be set with a null record: the absence of a mapper is then known and the extended
  // data is not parsed again.
  if (impl->m_entityFlags & OdDbEntityImpl::kMapperCached)
    return impl->materialMapperRecord().get();
  // Threads of a regeneration draw a block's entity under several inserts at once, and the flag
  // shares its byte with what they read: while threads run, an entity without a mapper is
  // answered without keeping anything, and one with a mapper keeps it under the entity's lock.
  std::shared_ptr<OdGiMapper> mapper = readMapper(this);
  // A record left from before the cache was dropped rules out the short way, because it has to be
  // replaced by the null just read.
  if (!mapper && odThreadsCounter().load() > 1 && !impl->materialMapperRecord())
    return nullptr;
  const OdDbObjectMutexLock lock(impl, database());
  // The record is stored before the flag is raised, since the flag tells readers that the record
  // matches the extended data.
  impl->setMaterialMapperRecord(std::move(mapper));
  impl->m_entityFlags |= OdDbEntityImpl::kMapperCached;
  return impl->materialMapperRecord().get();
}

bool OdDbEntity::isInvisible() const {
  requireOpenForRead();
  return entityImpl()->isInvisible();
}

OdDb::Visibility OdDbEntity::visibility() const {
  return isInvisible() ? OdDb::kInvisible : OdDb::kVisible;
}

// The shadow bits are stored inverted: a set bit means the option is off, so an entity with both
// bits clear answers true for both options.
bool OdDbEntity::getOptionA() const {
  requireOpenForRead();
  return !(entityImpl()->m_entityFlags & OdDbEntityImpl::kShadowFlag1);
}

bool OdDbEntity::getOptionB() const {
  requireOpenForRead();
  return !(entityImpl()->m_entityFlags & OdDbEntityImpl::kShadowFlag0);
}

// ---------------------------------------------------------------------------------------------
// OdDbEntity: setters

OdResult OdDbEntity::setColor(const OdCmColor& color, bool doSubents) {
  requireOpenForWrite();
  entityImpl()->setColor(color, doSubents);
  return eOk;
}

OdResult OdDbEntity::setColorIndex(OdUInt16 colorIndex, bool doSubents) {
  // A refused index (above 257) throws before anything changes.
  OdCmColor::valueOfColorIndex(colorIndex);
  requireOpenForWrite();
  entityImpl()->setColorIndex(colorIndex, doSubents);
  return eOk;
}

OdResult OdDbEntity::setColorObjectId(const OdDbObjectId& colorId, bool doSubents) {
  requireOpenForWrite();
  entityImpl()->setColorObjectId(colorId, doSubents);
  return eOk;
}

OdResult OdDbEntity::setTransparency(const OdCmPackedTransparency& transparency, bool doSubents) {
  requireOpenForWrite();
  OdDbEntityImpl* impl = entityImpl();
  impl->m_transparency = transparency;
  // Transparency has no setter in the implementation, so the value is stored and passed to the
  // container here.
  if (OdEntityContainer* container = doSubents ? impl->entityContainer() : nullptr)
    container->setTransparency(transparency);
  return eOk;
}

OdResult OdDbEntity::setPlotStyleName(OdDb::PlotStyleNameType type,
                                      const OdDbObjectId& plotStyleNameId, bool doSubents) {
  requireOpenForWrite();
  OdDbEntityImpl* impl = entityImpl();
  // With a database in colour-dependent mode the call is refused before anything is stored. An
  // entity without a database has no mode to check and takes the value.
  if (OdDbDatabase* database = impl->database(); database && database->getPSTYLEMODE() != 0)
    return ePlotStyleIsInColorDependentMode;
  impl->setPlotStyleName(type, plotStyleNameId, doSubents);
  return eOk;
}

OdResult OdDbEntity::setPlotStyleByName(const OdString& name, bool doSubents) {
  requireOpenForWrite();
  OdDbEntityImpl* impl = entityImpl();
  OdDbDatabase* database = impl->database();
  if (!database)
    throw OdError(eNoDatabase);
  if (database->getPSTYLEMODE() != 0)
    return ePlotStyleIsInColorDependentMode;
  const OdDbDictionaryPtr names = OdDbDictionary::cast(
      database->getPlotStyleNameDictionaryId(/*createIfNotFound=*/true).openObjectOrNull().get());
  if (names.isNull())
    return eInvalidDrawing;
  OdDb::PlotStyleNameType type = OdDb::kPlotStyleNameById;
  // The dictionary is asked first, so an entry that happens to be named "ByLayer" wins over the
  // keyword. The keywords are compared without regard to case.
  OdDbObjectId id = names->getEntryId(name);
  if (id.isNull()) {
    if (name.compareIgnoringCase(u"ByLayer") == 0) {
      type = OdDb::kPlotStyleNameByLayer;
    } else if (name.compareIgnoringCase(u"ByBlock") == 0) {
      type = OdDb::kPlotStyleNameByBlock;
    } else {
      // The helper may fill the id. eKeyNotFound does not stop the call, which goes on with the
      // type "by id" and the id as the helper left it; any other failure is returned with the
      // entity unchanged.
      const OdResult found = oddbSetPlotStyleName(database, name, id);
      if (found != eOk && found != eKeyNotFound)
        return found;
    }
  }
  impl->setPlotStyleName(type, id, doSubents);
  return eOk;
}

OdResult OdDbEntity::setLayerId(const OdDbObjectId& layerId, bool doSubents,
                                bool allowHiddenLayer) {
  OdDbEntityImpl* impl = entityImpl();
  // Both moving onto a hidden layer and moving off one are refused unless allowed. The stored id
  // is tested unresolved, so an unset layer counts as not hidden, and a refusal comes before the
  // entity is touched.
  if (!allowHiddenLayer && (isHiddenLayer(impl->m_layerId) || isHiddenLayer(layerId)))
    return eHiddenLayerNotAllowed;
  requireOpenForWrite();
  impl->setLayerId(layerId, doSubents);
  return eOk;
}

// A missing database or an unknown name throws, but a refused hidden layer comes back as a result
// code, so callers have to handle both.
OdResult OdDbEntity::setLayerByName(const OdString& name, bool doSubents, bool allowHiddenLayer) {
  OdDbDatabase* database = entityImpl()->database();
  if (!database)
    throw OdError(eNoDatabase);
  const OdDbObjectId layer = oddbLayerIdByName(database, name);
  if (layer.isNull())
    throw OdError(eKeyNotFound);
  return setLayerId(layer, doSubents, allowHiddenLayer);
}

OdResult OdDbEntity::setLinetypeId(const OdDbObjectId& linetypeId, bool doSubents) {
  requireOpenForWrite();
  entityImpl()->setLinetypeId(linetypeId, doSubents);
  return eOk;
}

OdResult OdDbEntity::setLinetypeByName(const OdString& name, bool doSubents) {
  requireOpenForWrite();
  OdDbDatabase* database = entityImpl()->database();
  if (!database)
    throw OdError(eNoDatabase);
  const OdDbObjectId linetype = oddbSymbolTableGetAt(database->getLinetypeTableId(), name);
  // An unknown name throws before anything is stored, so the old linetype remains.
  if (linetype.isNull())
    throw OdError(eInvalidSymbolTableName);
  entityImpl()->setLinetypeId(linetype, doSubents);
  return eOk;
}

OdResult OdDbEntity::setMaterialId(const OdDbObjectId& materialId, bool doSubents) {
  requireOpenForWrite();
  entityImpl()->setMaterialId(materialId, doSubents);
  return eOk;
}

OdResult OdDbEntity::setMaterialByName(const OdString& name, bool doSubents) {
  requireOpenForWrite();
  OdDbDatabase* database = entityImpl()->database();
  if (!database)
    throw OdError(eNoDatabase);
  const OdDbDictionaryPtr materials = OdDbDictionary::cast(
      database->getMaterialDictionaryId(/*createIfNotFound=*/true).openObjectOrNull().get());
  // Creating a missing dictionary does not create the material: an unknown name still ends in the
  // exception below.
  const OdDbObjectId material = materials.isNull() ? OdDbObjectId() : materials->getEntryId(name);
  if (material.isNull())
    throw OdError(eInvalidSymbolTableName);
  entityImpl()->setMaterialId(material, doSubents);
  return eOk;
}

OdResult OdDbEntity::setVisualStyleId(const OdDbObjectId& visualStyleId, OdInt32 kind,
                                      bool doSubents) {
  requireOpenForWrite();
  if (kind < 0 || kind > 2)
    return eInvalidIndex;
  entityImpl()->setVisualStyleId(visualStyleId, kind, doSubents);
  return eOk;
}

OdResult OdDbEntity::setMaterialMapper(const OdGiMapper* mapper, bool doSubents) {
  requireOpenForWrite();
  OdDbEntityImpl* impl = entityImpl();
  OdDbDatabase* database = impl->database();
  // Both are read before any write, because they decide later whether there is old data that needs
  // a removing chain.
  const bool hadMapper = !getXData(OdString(kMapperApp)).isNull();
  const bool hadTiling = !getXData(OdString(kMapperTilingApp)).isNull();
  impl->setMaterialMapper(mapper);

  // A chain of an application's name alone removes its data.
  OdResBufPtr head;
  OdResBufPtr tail;
  if (mapper) {
    // The application's name is registered before data is written under it. Without a database
    // there is nowhere to register it, and the data is written all the same.
    if (database)
      database->newRegApp(OdString(kMapperApp));
    append(head, tail, OdResBuf::newRbFromOdString(kAppNameCode, OdString(kMapperApp)));
    append(head, tail, OdResBuf::newRbInt16(kInt16Code, OdInt16(mapper->m_projection)));
    append(head, tail, OdResBuf::newRbInt16(kInt16Code, OdInt16(mapper->m_uTiling)));
    append(head, tail, OdResBuf::newRbInt16(kInt16Code, OdInt16(mapper->m_autoTransform)));
    OdGePoint3d origin;
    OdGeVector3d xAxis, yAxis, zAxis;
    mapper->m_transform.getCoordSystem(origin, xAxis, yAxis, zAxis);
    // The axes are written as points, origin plus axis, which readMapper turns back into vectors
    // by subtracting the origin.
    for (const OdGePoint3d& point : {origin, origin + xAxis, origin + yAxis, origin + zAxis})
      append(head, tail, OdResBuf::newRbPoint(kWorldPointCode, point));
    // The main chain holds only the u tiling, so the second application is needed just when v
    // differs. For u 2 and v 3 the main chain gets 2 and the second gets 2 and 3.
    if (mapper->m_uTiling != mapper->m_vTiling) {
      if (database)
        database->newRegApp(OdString(kMapperTilingApp));
      append(head, tail, OdResBuf::newRbFromOdString(kAppNameCode, OdString(kMapperTilingApp)));
      append(head, tail, OdResBuf::newRbInt16(kInt16Code, OdInt16(mapper->m_uTiling)));
      append(head, tail, OdResBuf::newRbInt16(kInt16Code, OdInt16(mapper->m_vTiling)));
    } else if (hadTiling) {
      // Data left from an earlier mapper must go, because readMapper lets it override the main
      // chain: after 2 and 3, setting 4 and 4 would otherwise read back as 2 and 3.
      append(head, tail, OdResBuf::newRbFromOdString(kAppNameCode, OdString(kMapperTilingApp)));
    }
  } else {
    // Only data that exists is removed, so clearing a mapper that was never there builds no chain
    // and leaves the extended data alone.
    if (hadMapper)
      append(head, tail, OdResBuf::newRbFromOdString(kAppNameCode, OdString(kMapperApp)));
    if (hadTiling)
      append(head, tail, OdResBuf::newRbFromOdString(kAppNameCode, OdString(kMapperTilingApp)));
  }
  if (!head.isNull())
    setXData(head);
  // Raised last, because setModified(true) clears it. The record set above already matches the
  // data written, so the next materialMapper() need not parse it.
  impl->m_entityFlags |= OdDbEntityImpl::kMapperCached;
  if (OdEntityContainer* container = doSubents ? impl->entityContainer() : nullptr)
    container->setMaterialMapper(mapper);
  return eOk;
}

OdResult OdDbEntity::setLinetypeScale(double scale, bool doSubents) {
  // NaN and infinities are turned away before the write check, so a refused call leaves the entity
  // as it was.
  if (!std::isfinite(scale))
    return eInvalidInput;
  requireOpenForWrite();
  entityImpl()->setLinetypeScale(scale, doSubents);
  return eOk;
}

OdResult OdDbEntity::setVisibility(OdDb::Visibility visibility, bool doSubents) {
  return subSetVisibility(visibility, doSubents);
}

OdResult OdDbEntity::subSetVisibility(OdDb::Visibility visibility, bool doSubents) {
  requireOpenForWrite();
  entityImpl()->setVisibility(visibility, doSubents);
  return eOk;
}

OdResult OdDbEntity::setLineWeight(OdDb::LineWeight lineWeight, bool doSubents) {
  requireOpenForWrite();
  entityImpl()->setLineWeight(lineWeight, doSubents);
  return eOk;
}

void OdDbEntity::setOptionA(bool on) {
  requireOpenForWrite();
  OdDbEntityImpl* impl = entityImpl();
  // Switching the option on clears its bit, matching the inverted reading in getOptionA().
  if (on)
    impl->m_entityFlags &= OdUInt8(~OdDbEntityImpl::kShadowFlag1);
  else
    impl->m_entityFlags |= OdDbEntityImpl::kShadowFlag1;
}

void OdDbEntity::setOptionB(bool on) {
  requireOpenForWrite();
  OdDbEntityImpl* impl = entityImpl();
  if (on)
    impl->m_entityFlags &= OdUInt8(~OdDbEntityImpl::kShadowFlag0);
  else
    impl->m_entityFlags |= OdDbEntityImpl::kShadowFlag0;
}

void OdDbEntity::setPropertiesFrom(const OdDbEntity* source, bool doSubents) {
  if (!source)
    throw OdError(eNullObjectPointer);
  requireOpenForWrite();
  source->requireOpenForRead();
  OdDbEntityImpl* impl = entityImpl();
  // The entity's own properties are copied first, then the container receives the source itself,
  // so subentities take their values from it and not from this entity.
  impl->copyPropertiesFrom(source->entityImpl());
  if (OdEntityContainer* container = doSubents ? impl->entityContainer() : nullptr)
    container->setPropertiesFrom(source);
}

void OdDbEntity::setDatabaseDefaults(OdDbDatabase* database, bool doSubents) {
  requireOpenForWrite();
  OdDbEntityImpl* impl = entityImpl();
  // After these tests the database is known and not null: an entity without one needs the
  // argument, while an entity that has one accepts null or the same database and throws for
  // another.
  if (!impl->database()) {
    if (!database)
      throw OdError(eNoDatabase);
  } else if (database && database != impl->database()) {
    throw OdError(eWrongDatabase);
  } else {
    database = impl->database();
  }
  // Set before the properties, because binding a named colour to the colour dictionary needs the
  // entity's database.
  impl->m_pDatabase = database;
  // The ids are set without subentities, since the container is given the database's defaults as a
  // whole further down.
  impl->setLayerId(database->getCLAYER(), false);
  impl->setLinetypeId(database->getCELTYPE(), false);
  impl->setMaterialId(database->getCMATERIAL(), false);
  setColor(database->getCECOLOR(), true);
  impl->m_linetypeScale = database->getCELTSCALE();
  impl->m_lineWeight = OdInt16(database->getCELWEIGHT());
  impl->m_plotStyleNameType = OdUInt8(database->getCEPSNTYPE());
  impl->m_plotStyleNameId = database->getCEPSNID();
  // The entity becomes visible and takes its shadow bits from the database. The mask keeps the
  // other bits of that setting out and leaves the remaining flags as they were.
  impl->m_entityFlags =
      OdUInt8((impl->m_entityFlags & ~(OdDbEntityImpl::kInvisible | OdDbEntityImpl::kShadowMask)) |
              (database->getCSHADOW() & OdDbEntityImpl::kShadowMask));
  if (OdEntityContainer* container = doSubents ? impl->entityContainer() : nullptr)
    container->setDatabaseDefaults(database);
  // Runs last, so an implementation of this hook finds the common properties already set and the
  // database resolved.
  subSetDatabaseDefaults(database, doSubents);
}

void OdDbEntity::subSetDatabaseDefaults(OdDbDatabase*, bool) {}
