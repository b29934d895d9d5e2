/*
 * Turns the material in the current traits into a mapper item and a device material item while
 * drawables are vectorized. A traits change reaches materialHook, which loads the mapper, marks it
 * as pending and swaps the material item; prepareMapper later adds the object and model
 * transforms. Under kDelayMapping the object's extents are not yet known while it draws, so
 * prepareMapper queues copies of the mapper, and doDraw measures the drawable afterwards and plays
 * the queue. Both paths share m_lastObject, m_extentsKnown and m_prepareMapperFlag, so the order
 * of hook, prepare and play matters.
 */
#include "graphics/system/vectorizer/OdGsBaseMaterialVectorizer.h"

#include "graphics/system/nodes/OdGsEntityNode.h"
#include "graphics/system/nodes/OdGsMaterialNode.h"
#include "graphics/system/view/OdGsViewImpl.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/extents/OdGiExtCalc.h"
#include "graphics/vectorise/traits/OdGiMaterialTraits.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

// A plain entry carries no mapper and hands itself back to the vectorizer, so a derived vectorizer
// handles its own entries by overriding playDelayedEntry.
void OdGsBaseMaterialVectorizer::DelayCacheEntry::play(
    OdGsBaseMaterialVectorizer& vectorizer) const {
  vectorizer.playDelayedEntry(*this);
}

void OdGsBaseMaterialVectorizer::OdDefDelayCacheEntryMap::play(
    OdGsBaseMaterialVectorizer& vectorizer) const {
  if (vectorizer.m_mapperItem.isNull() || m_mapper.isNull())
    return;
  // The queued copy replaces whatever mapper the item holds now, since later traits may have
  // changed it after the entry was queued.
  vectorizer.m_mapperItem->copyFromObject(m_mapper.get());
  // With the bit still set, prepareMapper would not apply the transforms and could append to the
  // very list doDraw is walking.
  vectorizer.m_materialOptions &= ~OdUInt32(kDelayMapping);
  vectorizer.m_prepareMapperFlag = true;
  // The destructor puts the bit back on every way out, including an exception from prepareMapper.
  struct DelayBack {
    OdUInt32& options;
    ~DelayBack() { options |= kDelayMapping; }
  } delayBack{vectorizer.m_materialOptions};
  vectorizer.prepareMapper();
}

// The list starts with an empty head entry that is never played, so the tail always points at
// something and appending needs no test for an empty list.
OdGsBaseMaterialVectorizer::OdGsBaseMaterialVectorizer(OdUInt32 options)
    : m_delayedHead(std::make_unique<DelayCacheEntry>()), m_materialOptions(options) {
  m_delayedTail = m_delayedHead.get();
  m_defaultMaterialTraits.m_opacityPercentage = 1.0;
  if (options & kMapping)
    makeMapperItem();
}

OdGsBaseMaterialVectorizer::~OdGsBaseMaterialVectorizer() {
  clearDelayed();
}

void OdGsBaseMaterialVectorizer::makeMapperItem() {
  if (m_materialOptions & kRenderMappers)
    m_mapperItem = OdGiMapperRenderItem::createObject();
  else
    m_mapperItem = OdGiMapperItem::createObject();
}

// A plain item needs only its main entry; a render item needs that one and the six for specular,
// reflection, opacity, bump, refraction and extra maps. The raw pointer from the cast stays valid
// because m_mapperItem holds the object.
bool OdGsBaseMaterialVectorizer::hasAllMappers() const {
  if (m_mapperItem.isNull() || m_mapperItem->mapperItemEntry().isNull())
    return false;
  const auto* render = OdGiMapperRenderItem::cast(m_mapperItem.get()).get();
  return !render || (render->specularMapperItemEntry() && render->reflectionMapperItemEntry() &&
                     render->opacityMapperItemEntry() && render->bumpMapperItemEntry() &&
                     render->refractionMapperItemEntry() && render->extraMapMapperItemEntry());
}

void OdGsBaseMaterialVectorizer::setMaterialOptions(OdUInt32 options) {
  const OdUInt32 changed = options ^ m_materialOptions;
  // Stored before the item is remade, because makeMapperItem reads kRenderMappers from the member.
  // A change of kDelayMapping alone keeps the present mapper item.
  m_materialOptions = options;
  if (changed & (kMapping | kRenderMappers)) {
    m_mapperItem.release();
    if (options & kMapping)
      makeMapperItem();
  }
}

// Without update the item may still lack its transforms. With update under kDelayMapping, the call
// may only queue a copy, leaving the object transform to the play after the draw.
OdGiMapperItemPtr OdGsBaseMaterialVectorizer::getMapperItem(bool update) {
  if (update)
    prepareMapper();
  return m_mapperItem;
}

void OdGsBaseMaterialVectorizer::clearDelayed() {
  DelayCacheEntry* entry = m_delayedHead->next;
  while (entry) {
    // The link is read before the entry that holds it is deleted.
    DelayCacheEntry* next = entry->next;
    delete entry;
    entry = next;
  }
  m_delayedHead->next = nullptr;
  m_delayedTail = m_delayedHead.get();
}

// Takes ownership: the entry must come from new and not be in the list already, as clearDelayed
// deletes it. Entries play in the order they were appended.
void OdGsBaseMaterialVectorizer::appendDelayCacheEntry(DelayCacheEntry* entry) {
  if (!entry)
    return;
  entry->next = nullptr;
  m_delayedTail->next = entry;
  m_delayedTail = entry;
}

// --- Vectorization and recordings ---------------------------------------------------------------

void OdGsBaseMaterialVectorizer::beginVectorization() {
  OdGsBaseVectorizer::beginVectorization();
  if (m_materialOptions & kMaterialItems)
    m_currentMaterialItem.release();
  // Forgetting the object makes the first drawable count as changed, so its extents are looked up
  // afresh even if it is the one drawn last time.
  m_lastObject = nullptr;
}

void OdGsBaseMaterialVectorizer::endVectorization() {
  if (m_materialOptions & kMaterialItems)
    m_currentMaterialItem.release();
  OdGsBaseVectorizer::endVectorization();
}

void OdGsBaseMaterialVectorizer::beginMetafile(OdRxObject* metafile) {
  OdGsBaseVectorizer::beginMetafile(metafile);
  // With no current item, the first material used in the recording goes through
  // processMaterialItem again instead of being passed over as unchanged.
  if (m_materialOptions & kMaterialItems)
    m_currentMaterialItem.release();
}

void OdGsBaseMaterialVectorizer::endMetafile(OdRxObject* metafile) {
  OdGsBaseVectorizer::endMetafile(metafile);
  if (m_materialOptions & kMaterialItems)
    m_currentMaterialItem.release();
  // An empty key matches no mapper, so the next mapper prepared is queued even if it equals the
  // last one queued.
  if (m_materialOptions & kDelayMapping)
    m_delayedKey = Key();
}

void OdGsBaseMaterialVectorizer::onTraitsModified() {
  // Cleared first so that the test below can tell whether the base call already led to
  // materialHook, which sets it; the hook then isn't run twice for one change.
  m_materialInUse = false;
  OdGsBaseVectorizer::onTraitsModified();
  if ((m_materialOptions & (kMapping | kMaterialItems)) && !m_materialInUse)
    materialHook(effectiveTraits().m_material, nullptr);
}

bool OdGsBaseMaterialVectorizer::doDraw(OdUInt32 drawableFlags, const OdGiDrawable* drawable) {
  // prepareMapper sets this when it meets a new object, so after the draw it tells whether extents
  // were asked for at all.
  m_extentsLooked = false;
  const bool result = OdGsBaseVectorizer::doDraw(drawableFlags, drawable);
  if ((m_materialOptions & kDelayMapping) && m_extentsLooked && !m_extentsKnown) {
    // The entries play even when this fails; prepareMapper then falls back to the identity object
    // transform.
    m_extentsKnown = drawableExtents(drawable, m_objectExtents);
    for (const DelayCacheEntry* entry = m_delayedHead->next; entry; entry = entry->next)
      entry->play(*this);
    delayedEntriesDone(drawable);
    clearDelayed();
  }
  return result;
}

// --- Material hook ------------------------------------------------------------------------------

void OdGsBaseMaterialVectorizer::materialHook(OdDbStub* materialId, OdRxObject* materialData) {
  if (m_materialOptions == 0)
    return;
  auto* material = dynamic_cast<OdGsMaterialNode*>(materialData);
  if (!materialId && material && material->isDrawableById())
    materialId = material->drawableId();

  // When materials are skipped, the current item is dropped, with materialHookA called first if
  // there is no material at all. A mapper item with its full set of mappers is exchanged for a new
  // one, so the old mapping isn't carried on.
  if (skipMaterialProcess(materialId)) {
    if ((m_materialOptions & kMaterialItems) && !m_currentMaterialItem.isNull()) {
      if (!materialId)
        materialHookA();
      m_currentMaterialItem.release();
    }
    if ((m_materialOptions & kMapping) && hasAllMappers())
      makeMapperItem();
    return;
  }

  m_materialInUse = true;
  const OdGiSubEntityTraitsValues& traits = effectiveTraits();
  // The traits' mapper overrides the material's.
  const OdGiMapper* override = traits.m_hasMapper ? &traits.m_mapper : nullptr;
  // Without a graphics cache's material node (drawn at once), the material's traits come from the
  // material itself when the mapper takes another material, so that it maps as through the cache.
  OdStaticRxObject<OdGiMaterialTraitsTaker> taken;
  bool takenHere = false;
  if (materialId && !(material && material->traitsTaken()) && (m_materialOptions & kMapping) &&
      (m_mapperItem.isNull() || !m_mapperItem->isSame(override, materialKey(materialId)))) {
    // Reached only when the mapper item holds another mapper or material, which spares opening the
    // material on each traits change. Without a context or an opened drawable, the default traits
    // serve.
    const OdGiDrawablePtr drawable =
        context() ? context()->openDrawable(materialId) : OdGiDrawablePtr();
    if (!drawable.isNull()) {
      OdGiMaterialTraitsData defaults;
      defaults.m_opacityPercentage = 1.0;
      taken.setMaterialTraitsData(defaults);
      drawable->setAttributes(&taken);
      takenHere = true;
    }
  }
  const bool materialTraitsKnown = (material && material->traitsTaken()) || takenHere;
  const OdGiMaterialTraitsData& materialTraits = material && material->traitsTaken()
                                                     ? material->materialTraits()
                                                 : takenHere ? taken.materialTraitsData()
                                                             : m_defaultMaterialTraits;
  // For the device's items: the material's mapper, else the traits' own, else the default one.
  const OdGiMapper& mapper = materialTraitsKnown ? materialTraits.m_diffuseMap.m_mapper
                             : override          ? *override
                                                 : m_defaultMapper;

  if (m_materialOptions & kMapping) {
    const OdGiDrawable* object = currentDrawable();
    if (m_mapperItem.isNull())
      makeMapperItem();
    if (materialId && !m_mapperItem->isSame(override, materialKey(materialId))) {
      m_mapperItem->setMapper(override, materialTraits, materialKey(materialId));
      // A new mapper on the same object can reuse the extents already found, as prepareMapper
      // looks them up only when the object changes.
      if (object && object == m_lastObject && m_extentsKnown)
        m_mapperItem->setObjectExtents(m_objectExtents, true);
      // The override is copied by value because the pointer leads into the effective traits, which
      // change with the next settlement.
      m_pendingKey = Key{materialId, override != nullptr, override ? *override : OdGiMapper()};
      m_prepareMapperFlag = true;
    } else if (materialId && object != m_lastObject &&
               (m_mapperItem->isObjectAutoTransform() || m_mapperItem->isModelAutoTransform())) {
      // The same mapper follows another object.
      m_prepareMapperFlag = true;
    }
    OdGeMatrix3d transform;
    if (mapperModelTransform(transform))
      m_mapperItem->setModelTransform(transform, true);
    m_mapperModelValid = materialId && m_mapperItem->isModelAutoTransform();
  }

  if (m_materialOptions & kMaterialItems) {
    // With no current item, only a null material counts as the same. A material whose creation
    // gave no item is therefore tried again on the next call.
    const bool same =
        m_currentMaterialItem.isNull() ? !materialId : m_currentMaterialItemId == materialId;
    // Even an unchanged material goes on when its node has lost the device data, so that the item
    // is made and stored anew.
    if (same && (!material || !material->deviceDataOf(*this).isNull()))
      return;
    // This reference keeps the old item alive while createMaterialItem may still draw on it.
    const OdGiMaterialItemPtr previous = m_currentMaterialItem;
    m_currentMaterialItem.release();
    OdGiMaterialItemPtr item;
    if (materialId) {
      if (material)
        item = OdGiMaterialItem::cast(material->deviceDataOf(*this).get());
      if (item.isNull()) {
        item = createMaterialItem(previous.get(), mapper, materialId);
        if (!item.isNull() && material)
          material->setDeviceData(*this, item.get());
      }
    } else {
      if (!m_defaultMaterialItemMade) {
        // Set before the attempt, so a null result is kept too and creation is not repeated.
        m_defaultMaterialItemMade = true;
        m_defaultMaterialItem = createMaterialItem(nullptr, mapper, nullptr);
      }
      item = m_defaultMaterialItem;
    }
    m_currentMaterialItem = item;
    m_currentMaterialItemId = materialId;
    processMaterialItem(item.get(), materialId);
  }
}

// Does the work materialHook left pending. When there is no current drawable the flag stays set,
// and the next call with one finishes the job.
void OdGsBaseMaterialVectorizer::prepareMapper() {
  if (!m_prepareMapperFlag || m_mapperItem.isNull())
    return;
  const OdGiDrawable* object = currentDrawable();
  const bool objectChanged = object != m_lastObject;
  if (objectChanged) {
    m_lastObject = object;
    if (!object)
      return;
    m_extentsKnown = nodeExtents(object, m_objectExtents);
    m_extentsLooked = true;
  }
  if (m_materialOptions & kDelayMapping) {
    if (m_extentsKnown)
      return;
    // The same mapper on the same object is already queued, so a second entry would only repeat
    // it.
    if (!objectChanged && m_delayedKey.materialId &&
        m_mapperItem->isSame(m_delayedKey.override(), materialKey(m_delayedKey.materialId)))
      return;
    m_delayedKey = m_pendingKey;
    OdGiMapperItemPtr copy = (m_materialOptions & kRenderMappers)
                                 ? OdGiMapperItemPtr(OdGiMapperRenderItem::createObject())
                                 : OdGiMapperItem::createObject();
    // A separate copy is queued because the live item is overwritten by the next material before
    // the queue is played.
    copy->copyFromObject(m_mapperItem.get());
    auto* entry = new OdDefDelayCacheEntryMap(copy);
    m_delayedTail->next = entry;
    m_delayedTail = entry;
    materialHookB();
    return;
  }
  m_prepareMapperFlag = false;
  if (m_mapperItem->isObjectAutoTransform()) {
    if (m_extentsKnown)
      m_mapperItem->setObjectExtents(m_objectExtents, true);
    else
      m_mapperItem->setObjectTransform(OdGeMatrix3d::kIdentity, true);
  }
  if (m_mapperItem->isModelAutoTransform()) {
    OdGeMatrix3d model;
    if (!mapperModelTransform(model))
      model = OdGeMatrix3d::kIdentity;
    m_mapperItem->setModelTransform(model, true);
  }
}

// --- Hooks --------------------------------------------------------------------------------------

bool OdGsBaseMaterialVectorizer::mapperModelTransform(OdGeMatrix3d&) {
  return false;
}

// Render modes 0 to 2 draw without materials; from mode 3 on they are processed.
bool OdGsBaseMaterialVectorizer::skipMaterialProcess(OdDbStub*) {
  return view().mode() < 3;
}

OdGiMaterialItemPtr OdGsBaseMaterialVectorizer::createMaterialItem(OdGiMaterialItem*,
                                                                   const OdGiMapper&, OdDbStub*) {
  return OdGiMaterialItemPtr();
}

void OdGsBaseMaterialVectorizer::processMaterialItem(OdGiMaterialItem*, OdDbStub*) {}

void OdGsBaseMaterialVectorizer::playDelayedEntry(const DelayCacheEntry&) {}

void OdGsBaseMaterialVectorizer::delayedEntriesDone(const OdGiDrawable*) {}

// Under kDelayMapping this answers false without looking at the node, which is what sends
// prepareMapper to the queue. Otherwise the extents come from the drawable's cached entity node,
// and a failed lookup leaves them reset.
bool OdGsBaseMaterialVectorizer::nodeExtents(const OdGiDrawable* drawable, OdGeExtents3d& extents) {
  extents = OdGeExtents3d();
  if (m_materialOptions & kDelayMapping)
    return false;
  const auto* node = drawable ? dynamic_cast<const OdGsEntityNode*>(drawable->gsNode()) : nullptr;
  if (!node || !node->extents(extents)) {
    extents = OdGeExtents3d();
    return false;
  }
  return extents.isValidExtents();
}

// Draws the drawable a second time, into an extents calculator, so it needs no cached node but
// costs a full extra draw. A drawable that yields no geometry gives invalid extents and false.
bool OdGsBaseMaterialVectorizer::drawableExtents(const OdGiDrawable* drawable,
                                                 OdGeExtents3d& extents) {
  extents = OdGeExtents3d();
  if (!drawable)
    return false;
  OdStaticRxObject<OdGiExtCalc> calculator;
  calculator.setContext(context());
  calculator.draw(drawable);
  calculator.getExtents(extents);
  return extents.isValidExtents();
}
