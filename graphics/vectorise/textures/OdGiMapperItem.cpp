/*
 * Turns the texture maps of a material into mapper entries and keeps these up to date as
 * transforms, extents and points change. A plain item holds the diffuse entry and remembers the
 * override, material key and object matrix it was set from. A render item wraps a plain item and
 * adds one entry for each further channel, passing every change to both. All entries are laid by
 * the one setChannel, which leaves a null entry for a channel that is off. setMapper has to come
 * first, because the later setters skip null entries and do nothing without them.
 */
#include "graphics/vectorise/textures/OdGiMapperItem.h"

#include "graphics/vectorise/traits/OdGiMaterialTraits.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

namespace {

// The object made is the implementation class wrapped for the object system, while callers see
// only the abstract item.
OdRxObjectPtr createMapperItem() {
  return OdRxObjectImpl<OdGiMapperItemImpl, OdGiMapperItem>::createObject();
}

OdRxObjectPtr createMapperRenderItem() {
  return OdRxObjectImpl<OdGiMapperRenderItemImpl, OdGiMapperRenderItem>::createObject();
}

// The channel flags of the traits data and the maps they govern, diffuse first.
struct ChannelMap {
  // A single bit, tested against m_channelFlags and compared whole in channelMap.
  OdUInt32 flag;
  // A pointer to member, so one table serves any traits object.
  OdGiMaterialMapValue OdGiMaterialTraitsData::*map;
};
// Found by flag, not by position. The flags must stay consecutive bits from 0x02 on, because the
// render item computes them by shifting.
constexpr ChannelMap kChannelMaps[] = {{0x01, &OdGiMaterialTraitsData::m_diffuseMap},
                                       {0x02, &OdGiMaterialTraitsData::m_specularMap},
                                       {0x04, &OdGiMaterialTraitsData::m_reflectionMap},
                                       {0x08, &OdGiMaterialTraitsData::m_opacityMap},
                                       {0x10, &OdGiMaterialTraitsData::m_bumpMap},
                                       {0x20, &OdGiMaterialTraitsData::m_refractionMap},
                                       {0x40, &OdGiMaterialTraitsData::m_normalMap}};

// The result points into `traits` and is valid only as long as they are. The flag must be one
// single bit from the table: a combination such as 0x03 equals no row and gives null.
const OdGiMaterialMapValue* channelMap(OdUInt32 flag, const OdGiMaterialTraitsData& traits) {
  for (const ChannelMap& channel : kChannelMaps) {
    if (channel.flag == flag)
      return &(traits.*channel.map);
  }
  return nullptr;
}

} // namespace

OD_RX_DEFINE_CLASS(OdGiMapperItem, OdRxObject, createMapperItem)
OD_RX_DEFINE_CLASS(OdGiMapperRenderItem, OdGiMapperItem, createMapperRenderItem)

// --- Mapper item --------------------------------------------------------------------------------

void OdGiMapperItemImpl::setChannel(OdGiMapperItemEntryPtr& entry, OdUInt32 flag,
                                    const OdGiMapperSettings* override,
                                    const OdGiMaterialTraitsData& traits,
                                    const OdGeMatrix3d* objectMatrix) {
  // A flag without a map and a channel switched off end alike: the entry is released, so a later
  // setter or query sees null and passes over it. An entry from an earlier material is dropped
  // this way too.
  const OdGiMaterialMapValue* map = channelMap(flag, traits);
  if (!map || !(traits.m_channelFlags & flag)) {
    entry.release();
    return;
  }
  // A copy: the traits may change under the entry while it is laid.
  const OdGiMapperSettings mapper = map->m_mapper;
  // An existing entry is laid anew, not replaced, so it stays the same object from one material to
  // the next.
  if (entry.isNull())
    entry = OdGiMapperItemEntry::createObject();
  // The entry has a form for each combination of override and matrix. With an override, the map's
  // own mapper is still passed, as the second argument.
  if (override && objectMatrix)
    entry->setMapper(*override, mapper, *objectMatrix);
  else if (override)
    entry->setMapper(*override, mapper);
  else if (objectMatrix)
    entry->setMapper(mapper, *objectMatrix);
  else
    entry->setMapper(mapper);
  // Laying a mapper always recomputes the transforms at once; only the later setters let the
  // caller put this off.
  entry->updateTransforms();
}

// A null source gives a null entry, so a channel that is off stays off in the copy. Otherwise the
// entry is cloned, and changing one item later doesn't reach the other.
OdGiMapperItemEntryPtr OdGiMapperItemImpl::cloneEntry(const OdGiMapperItemEntry* source) {
  if (!source)
    return OdGiMapperItemEntryPtr();
  return odrxCastChecked<OdGiMapperItemEntry>(source->cloneObject().get());
}

// The four overloads lay the diffuse entry, flag 0x01, and differ only in passing null for what
// they lack. None of them touches the remembered override, key or matrix; setMapper does that.
void OdGiMapperItemImpl::setFromMaterial(const OdGiMapperSettings* override,
                                         const OdGiMaterialTraitsData& traits,
                                         const OdGeMatrix3d& objectMatrix) {
  setChannel(m_entry, 0x01, override, traits, &objectMatrix);
}

void OdGiMapperItemImpl::setFromMaterial(const OdGiMapperSettings* override,
                                         const OdGiMaterialTraitsData& traits) {
  setChannel(m_entry, 0x01, override, traits, nullptr);
}

void OdGiMapperItemImpl::setFromMaterial(const OdGiMaterialTraitsData& traits,
                                         const OdGeMatrix3d& objectMatrix) {
  setChannel(m_entry, 0x01, nullptr, traits, &objectMatrix);
}

void OdGiMapperItemImpl::setFromMaterial(const OdGiMaterialTraitsData& traits) {
  setChannel(m_entry, 0x01, nullptr, traits, nullptr);
}

// Records what the entry was laid from. Without an override, m_override keeps its old contents, so
// it means something only while m_hasOverride is true.
void OdGiMapperItemImpl::remember(const OdGiMapperSettings* override, MaterialKey key,
                                  const OdGeMatrix3d& objectMatrix) {
  m_hasOverride = override != nullptr;
  if (override)
    m_override = *override;
  m_materialKey = key;
  m_objectMatrix = objectMatrix;
}

// The inputs are remembered after the entry is laid, so an exception while laying leaves the
// earlier ones in place. They are remembered even when the diffuse channel is off and there is no
// entry.
void OdGiMapperItemImpl::setMapper(const OdGiMapperSettings* override,
                                   const OdGiMaterialTraitsData& traits,
                                   const OdGeMatrix3d& objectMatrix, MaterialKey key) {
  setFromMaterial(override, traits, objectMatrix);
  remember(override, key, objectMatrix);
}

void OdGiMapperItemImpl::setMapper(const OdGiMapperSettings* override,
                                   const OdGiMaterialTraitsData& traits, MaterialKey key) {
  setFromMaterial(override, traits);
  // With no object matrix given, the identity is remembered, so a matrix from an earlier call
  // doesn't linger.
  remember(override, key, OdGeMatrix3d::kIdentity);
}

void OdGiMapperItemImpl::setMapper(const OdGiMaterialTraitsData& traits,
                                   const OdGeMatrix3d& objectMatrix, MaterialKey key) {
  setFromMaterial(traits, objectMatrix);
  remember(nullptr, key, objectMatrix);
}

void OdGiMapperItemImpl::setMapper(const OdGiMaterialTraitsData& traits, MaterialKey key) {
  setFromMaterial(traits);
  remember(nullptr, key, OdGeMatrix3d::kIdentity);
}

// Applies only when the entry follows the model transform; otherwise neither the entry nor the
// remembered matrix changes. The entry has one object transform, and the model matrix goes into
// that.
void OdGiMapperItemImpl::setModelTransform(const OdGeMatrix3d& m, bool update) {
  if (!m_entry || !m_entry->isModelAutoTransform())
    return;
  m_entry->setObjectTransform(m);
  // With `update` false the entry keeps its old results, so a caller can change several inputs and
  // recompute once with the last.
  if (update)
    m_entry->updateTransforms();
  m_objectMatrix = m;
}

// Applies only to an entry that follows the object. The caller gives extents and not a matrix, so
// the matrix to remember is read back from the entry at the end.
void OdGiMapperItemImpl::setObjectExtents(const OdGeExtents3d& extents, bool update) {
  if (!m_entry || !m_entry->isObjectAutoTransform())
    return;
  m_entry->setObjectExtents(extents);
  if (update)
    m_entry->updateTransforms();
  m_objectMatrix = m_entry->objectTransform();
}

// Works as setObjectExtents does, with points in place of the box; the remembered matrix again
// comes from the entry.
void OdGiMapperItemImpl::setObjectPoints(OdUInt32 count, const OdGePoint3d* points, bool update) {
  if (!m_entry || !m_entry->isObjectAutoTransform())
    return;
  m_entry->setObjectPoints(count, points);
  if (update)
    m_entry->updateTransforms();
  m_objectMatrix = m_entry->objectTransform();
}

// Uses the same entry call as setModelTransform but is gated by the object mode, so an entry in
// neither mode ignores both.
void OdGiMapperItemImpl::setObjectTransform(const OdGeMatrix3d& m, bool update) {
  if (!m_entry || !m_entry->isObjectAutoTransform())
    return;
  m_entry->setObjectTransform(m);
  if (update)
    m_entry->updateTransforms();
  m_objectMatrix = m;
}

// Needs only an entry, whatever its auto-transform mode, and leaves the remembered object matrix
// alone, as this is a different transform.
void OdGiMapperItemImpl::setVertexTransform(const OdGeMatrix3d& m, bool update) {
  if (!m_entry)
    return;
  m_entry->setVertexTransform(m);
  if (update)
    m_entry->updateTransforms();
}

bool OdGiMapperItemImpl::isSameOverride(const OdGiMapperSettings* override) const {
  // If either side has no override, they are the same only when both have none. This also keeps a
  // stale m_override out of the comparison below.
  if (!m_hasOverride || !override)
    return !m_hasOverride && !override;
  return m_override == *override;
}

// An entry that doesn't accept an input origin is skipped silently, so callers needn't ask first.
void OdGiMapperItemImpl::setInputOrigin(const OdGeExtents3d& extents) {
  if (m_entry && m_entry->acceptsInputOrigin())
    m_entry->setInputOrigin(extents);
}

void OdGiMapperItemImpl::setInputOrigin(OdUInt32 count, const OdGePoint3d* points) {
  if (m_entry && m_entry->acceptsInputOrigin())
    m_entry->setInputOrigin(count, points);
}

// With `onlyIfAccepted` false, the transform is set on any entry, even one that takes no input
// origin. The transforms are not recomputed here.
void OdGiMapperItemImpl::setInputTransform(const OdGeMatrix3d& m, bool onlyIfAccepted) {
  if (m_entry && (!onlyIfAccepted || m_entry->acceptsInputOrigin()))
    m_entry->setInputTransform(m);
}

void OdGiMapperItemImpl::copyFromObject(const OdRxObject* source) {
  // A render item's own state is its base item's.
  if (const auto* render = dynamic_cast<const OdGiMapperRenderItemImpl*>(source))
    source = render->baseItem();
  // A null source fails the cast as well and so ends in the same exception as an object of another
  // class.
  const auto* other = dynamic_cast<const OdGiMapperItemImpl*>(source);
  if (!other)
    throw OdError(eNotApplicable);
  // Tested after a render item has been replaced by its base item, so copying from the render item
  // that wraps this very item is also a no-op.
  if (other == this)
    return;
  // The entry is cloned while the rest is copied by value, so the two items share no entry
  // afterwards.
  m_entry = cloneEntry(other->m_entry.get());
  m_hasOverride = other->m_hasOverride;
  m_override = other->m_override;
  m_materialKey = other->m_materialKey;
  m_objectMatrix = other->m_objectMatrix;
}

// --- Render item --------------------------------------------------------------------------------

OdGiMapperRenderItemImpl::OdGiMapperRenderItemImpl() : m_base(OdGiMapperItem::createObject()) {}

// The channel entries go first and the base item last.
OdGiMapperRenderItemImpl::~OdGiMapperRenderItemImpl() {
  for (OdGiMapperItemEntryPtr& channel : m_channels)
    channel.release();
  m_base.release();
}

// Slot 0 is flag 0x02, since the base item holds 0x01. Slot 2, for example, gives 0x02 << 2 =
// 0x08, the opacity map, and slot 5 gives 0x40, the normal map.
void OdGiMapperRenderItemImpl::setChannelFromMaterial(int channel,
                                                      const OdGiMapperSettings* override,
                                                      const OdGiMaterialTraitsData& traits,
                                                      const OdGeMatrix3d* objectMatrix) {
  OdGiMapperItemImpl::setChannel(m_channels[channel], OdUInt32(0x02) << channel, override, traits,
                                 objectMatrix);
}

// Runs through all slots, including those whose channel is off, since that is how entries of the
// previous material are released.
void OdGiMapperRenderItemImpl::setChannels(const OdGiMapperSettings* override,
                                           const OdGiMaterialTraitsData& traits,
                                           const OdGeMatrix3d* objectMatrix) {
  for (int channel = 0; channel < kChannels; ++channel)
    setChannelFromMaterial(channel, override, traits, objectMatrix);
}

// The base item lays the diffuse entry and remembers the override, key and matrix for the whole
// render item; the channel slots keep no such record.
void OdGiMapperRenderItemImpl::setMapper(const OdGiMapperSettings* override,
                                         const OdGiMaterialTraitsData& traits,
                                         const OdGeMatrix3d& objectMatrix, MaterialKey key) {
  m_base->setMapper(override, traits, objectMatrix, key);
  setChannels(override, traits, &objectMatrix);
}

void OdGiMapperRenderItemImpl::setMapper(const OdGiMapperSettings* override,
                                         const OdGiMaterialTraitsData& traits, MaterialKey key) {
  m_base->setMapper(override, traits, key);
  setChannels(override, traits, nullptr);
}

void OdGiMapperRenderItemImpl::setMapper(const OdGiMaterialTraitsData& traits,
                                         const OdGeMatrix3d& objectMatrix, MaterialKey key) {
  m_base->setMapper(traits, objectMatrix, key);
  setChannels(nullptr, traits, &objectMatrix);
}

void OdGiMapperRenderItemImpl::setMapper(const OdGiMaterialTraitsData& traits, MaterialKey key) {
  m_base->setMapper(traits, key);
  setChannels(nullptr, traits, nullptr);
}

// Each entry is asked separately, as the maps of one material can have mappers in different modes.
// A matrix applied only to channel entries isn't recorded anywhere but in them.
void OdGiMapperRenderItemImpl::setModelTransform(const OdGeMatrix3d& m, bool update) {
  if (m_base->isModelAutoTransform())
    m_base->setModelTransform(m, update);
  for (OdGiMapperItemEntryPtr& entry : m_channels) {
    if (entry && entry->isModelAutoTransform()) {
      entry->setObjectTransform(m);
      if (update)
        entry->updateTransforms();
    }
  }
}

// The diffuse entry goes through the base item, which also refreshes its remembered matrix; the
// channel entries are set directly.
void OdGiMapperRenderItemImpl::setObjectExtents(const OdGeExtents3d& extents, bool update) {
  if (m_base->isObjectAutoTransform())
    m_base->setObjectExtents(extents, update);
  for (OdGiMapperItemEntryPtr& entry : m_channels) {
    if (entry && entry->isObjectAutoTransform()) {
      entry->setObjectExtents(extents);
      if (update)
        entry->updateTransforms();
    }
  }
}

// Every accepting entry gets the same points and works out its own transform from them.
void OdGiMapperRenderItemImpl::setObjectPoints(OdUInt32 count, const OdGePoint3d* points,
                                               bool update) {
  if (m_base->isObjectAutoTransform())
    m_base->setObjectPoints(count, points, update);
  for (OdGiMapperItemEntryPtr& entry : m_channels) {
    if (entry && entry->isObjectAutoTransform()) {
      entry->setObjectPoints(count, points);
      if (update)
        entry->updateTransforms();
    }
  }
}

// The gate is the object mode here, so an entry that follows only the model transform keeps its
// matrix.
void OdGiMapperRenderItemImpl::setObjectTransform(const OdGeMatrix3d& m, bool update) {
  if (m_base->isObjectAutoTransform())
    m_base->setObjectTransform(m, update);
  for (OdGiMapperItemEntryPtr& entry : m_channels) {
    if (entry && entry->isObjectAutoTransform()) {
      entry->setObjectTransform(m);
      if (update)
        entry->updateTransforms();
    }
  }
}

// No mode is asked: every entry present gets the vertex transform, as in the base item.
void OdGiMapperRenderItemImpl::setVertexTransform(const OdGeMatrix3d& m, bool update) {
  m_base->setVertexTransform(m, update);
  for (OdGiMapperItemEntryPtr& entry : m_channels) {
    if (entry) {
      entry->setVertexTransform(m);
      if (update)
        entry->updateTransforms();
    }
  }
}

// True only if the base item and every channel entry present have a fallback mapper; one entry
// without it makes the answer false. Channels that are off don't count.
bool OdGiMapperRenderItemImpl::hasFallbackMapper() const {
  if (!m_base->hasFallbackMapper())
    return false;
  for (const OdGiMapperItemEntryPtr& entry : m_channels) {
    if (entry && !entry->hasFallbackMapper())
      return false;
  }
  return true;
}

// Defines a query that is true as soon as the base item or one channel entry says yes, the
// opposite of hasFallbackMapper, where all must agree. A true answer therefore doesn't hold for
// each entry, which is why the setters ask every entry again.
#define OD_GI_MAPPER_ANY(Query)                                                                    \
  bool OdGiMapperRenderItemImpl::Query() const {                                                   \
    if (m_base->Query())                                                                           \
      return true;                                                                                 \
    for (const OdGiMapperItemEntryPtr& entry : m_channels) {                                       \
      if (entry && entry->Query())                                                                 \
        return true;                                                                               \
    }                                                                                              \
    return false;                                                                                  \
  }
OD_GI_MAPPER_ANY(isObjectAutoTransform)
OD_GI_MAPPER_ANY(isModelAutoTransform)
OD_GI_MAPPER_ANY(acceptsObjectData)
OD_GI_MAPPER_ANY(acceptsInputOrigin)
#undef OD_GI_MAPPER_ANY

void OdGiMapperRenderItemImpl::setInputOrigin(const OdGeExtents3d& extents) {
  // The query on the render item may be true because of one bump entry, say, so the base item is
  // asked for itself.
  if (m_base->acceptsInputOrigin())
    m_base->setInputOrigin(extents);
  for (OdGiMapperItemEntryPtr& entry : m_channels) {
    if (entry && entry->acceptsInputOrigin())
      entry->setInputOrigin(extents);
  }
}

void OdGiMapperRenderItemImpl::setInputOrigin(OdUInt32 count, const OdGePoint3d* points) {
  if (m_base->acceptsInputOrigin())
    m_base->setInputOrigin(count, points);
  for (OdGiMapperItemEntryPtr& entry : m_channels) {
    if (entry && entry->acceptsInputOrigin())
      entry->setInputOrigin(count, points);
  }
}

void OdGiMapperRenderItemImpl::setInputTransform(const OdGeMatrix3d& m, bool onlyIfAccepted) {
  // Passed on without a test, because the base item applies the same `onlyIfAccepted` rule to its
  // own entry.
  m_base->setInputTransform(m, onlyIfAccepted);
  for (OdGiMapperItemEntryPtr& entry : m_channels) {
    if (entry && (!onlyIfAccepted || entry->acceptsInputOrigin()))
      entry->setInputTransform(m);
  }
}

// Accepts only another render item. The reverse copy is wider: a plain item can be filled from a
// render item, but not a render item from a plain one, which has no channel entries to give.
void OdGiMapperRenderItemImpl::copyFromObject(const OdRxObject* source) {
  const auto* other = dynamic_cast<const OdGiMapperRenderItemImpl*>(source);
  if (!other)
    throw OdError(eNotApplicable);
  // Copying from itself would only replace the base item and the entries with clones of
  // themselves.
  if (other == this)
    return;
  // The base item is replaced by a clone, not filled in place, so a pointer to the old base item
  // no longer leads to this render item's state.
  m_base = odrxCastChecked<OdGiMapperItem>(other->m_base->cloneObject().get());
  // Every slot is assigned, so a channel that is off in the source is cleared here too.
  for (int channel = 0; channel < kChannels; ++channel)
    m_channels[channel] = OdGiMapperItemImpl::cloneEntry(other->m_channels[channel].get());
}
