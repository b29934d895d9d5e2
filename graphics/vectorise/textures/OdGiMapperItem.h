#pragma once
// Mapper items: the texture mapping state of one drawable while it is vectorised with a
// material: the mapper entry of the material's diffuse map, an optional override mapper from the
// sub-entity traits, the key of the material and the object matrix last given. A render item
// keeps one further entry for each other map channel of the material.

#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGiMapper.h"
#include "graphics/vectorise/textures/OdGiMapperItemEntry.h"
#include "runtime/objects/RxObject.h"

struct OdGiMaterialTraitsData;

class OdGiMapperItem : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiMapperItem);

public:
  // The caller's identification of a material, compared for equality only (a material id fits).
  using MaterialKey = OdUIntPtr;

  // Without the diffuse flag (0x01) of the traits the entry is released; otherwise it is made
  // when missing and given the diffuse map's mapper, the override (when not null) as primary
  // over it and the matrix as object transform, then its transforms are updated.
  virtual void setFromMaterial(const OdGiMapperSettings* override,
                               const OdGiMaterialTraitsData& traits,
                               const OdGeMatrix3d& objectMatrix) = 0;
  virtual void setFromMaterial(const OdGiMapperSettings* override,
                               const OdGiMaterialTraitsData& traits) = 0;
  virtual void setFromMaterial(const OdGiMaterialTraitsData& traits,
                               const OdGeMatrix3d& objectMatrix) = 0;
  virtual void setFromMaterial(const OdGiMaterialTraitsData& traits) = 0;
  // The diffuse channel's entry; null while the material has no diffuse map.
  virtual OdGiMapperItemEntryPtr mapperItemEntry() const = 0;
  virtual OdGiMapperItemEntryPtr mapperItemEntry() = 0;

  // setFromMaterial, then the override (kept when not null), the key and the object matrix
  // (the identity in the forms without it) are remembered for isSame.
  virtual void setMapper(const OdGiMapperSettings* override, const OdGiMaterialTraitsData& traits,
                         const OdGeMatrix3d& objectMatrix, MaterialKey key) = 0;
  virtual void setMapper(const OdGiMapperSettings* override, const OdGiMaterialTraitsData& traits,
                         MaterialKey key) = 0;
  virtual void setMapper(const OdGiMaterialTraitsData& traits, const OdGeMatrix3d& objectMatrix,
                         MaterialKey key) = 0;
  virtual void setMapper(const OdGiMaterialTraitsData& traits, MaterialKey key) = 0;

  // Only for an entry that follows a model matrix; the matrix becomes the object matrix.
  virtual void setModelTransform(const OdGeMatrix3d& m, bool update) = 0;
  // Only for an entry that follows the object; the entry's object transform becomes the object
  // matrix.
  virtual void setObjectExtents(const OdGeExtents3d& extents, bool update) = 0;
  virtual void setObjectPoints(OdUInt32 count, const OdGePoint3d* points, bool update) = 0;
  virtual void setObjectTransform(const OdGeMatrix3d& m, bool update) = 0;
  virtual void setVertexTransform(const OdGeMatrix3d& m, bool update) = 0;

  // Matrices compare within the global tolerance. The override matches when both the item and
  // the argument have one with equal codes and transform, or neither has.
  virtual bool isSameObjectMatrix(const OdGeMatrix3d& m) const = 0;
  virtual bool isSame(const OdGiMapperSettings* override, MaterialKey key,
                      const OdGeMatrix3d& m) const = 0;
  virtual bool isSame(const OdGiMapperSettings* override, MaterialKey key) const = 0;
  virtual bool isSame(MaterialKey key, const OdGeMatrix3d& m) const = 0;
  virtual bool isSame(MaterialKey key) const = 0;

  // The entry's answers; without entry true for the fallback, false for the others.
  virtual bool hasFallbackMapper() const = 0;
  virtual bool isObjectAutoTransform() const = 0;
  virtual bool isModelAutoTransform() const = 0;
  virtual bool acceptsObjectData() const = 0;
  virtual bool acceptsInputOrigin() const = 0;

  // Only for an entry that accepts an input origin.
  virtual void setInputOrigin(const OdGeExtents3d& extents) = 0;
  virtual void setInputOrigin(OdUInt32 count, const OdGePoint3d* points) = 0;
  // With onlyIfAccepted only an entry that accepts an input origin takes it.
  virtual void setInputTransform(const OdGeMatrix3d& m, bool onlyIfAccepted) = 0;
};
using OdGiMapperItemPtr = OdSmartPtr<OdGiMapperItem>;

// The six operations of one further channel of a render item: the four setFromMaterial forms
// acting on the channel's map and entry, then the channel's entry.
#define OD_GI_MAPPER_CHANNEL_OPERATIONS(Name, name)                                                \
  virtual void set##Name##FromMaterial(const OdGiMapperSettings* override,                         \
                                       const OdGiMaterialTraitsData& traits,                       \
                                       const OdGeMatrix3d& objectMatrix) = 0;                      \
  virtual void set##Name##FromMaterial(const OdGiMapperSettings* override,                         \
                                       const OdGiMaterialTraitsData& traits) = 0;                  \
  virtual void set##Name##FromMaterial(const OdGiMaterialTraitsData& traits,                       \
                                       const OdGeMatrix3d& objectMatrix) = 0;                      \
  virtual void set##Name##FromMaterial(const OdGiMaterialTraitsData& traits) = 0;                  \
  virtual OdGiMapperItemEntryPtr name##MapperItemEntry() const = 0;                                \
  virtual OdGiMapperItemEntryPtr name##MapperItemEntry() = 0;

// A mapper item for every map channel: the diffuse channel is a plain item's, the others
// (specular 0x02, reflection 0x04, opacity 0x08, bump 0x10, refraction 0x20 and the extra map
// 0x40, the normal map of the traits) have an entry each. setMapper sets every channel; the
// transform setters reach every entry that wants them; the queries answer for all entries.
class OdGiMapperRenderItem : public OdGiMapperItem {
  OD_RX_DECLARE_CLASS(OdGiMapperRenderItem);

public:
  OD_GI_MAPPER_CHANNEL_OPERATIONS(Specular, specular)
  OD_GI_MAPPER_CHANNEL_OPERATIONS(Reflection, reflection)
  OD_GI_MAPPER_CHANNEL_OPERATIONS(Opacity, opacity)
  OD_GI_MAPPER_CHANNEL_OPERATIONS(Bump, bump)
  OD_GI_MAPPER_CHANNEL_OPERATIONS(Refraction, refraction)
  OD_GI_MAPPER_CHANNEL_OPERATIONS(ExtraMap, extraMap)
};
using OdGiMapperRenderItemPtr = OdSmartPtr<OdGiMapperRenderItem>;

#undef OD_GI_MAPPER_CHANNEL_OPERATIONS

// The implementations the descriptors create.

class OdGiMapperItemImpl : public OdGiMapperItem {
public:
  void setFromMaterial(const OdGiMapperSettings* override, const OdGiMaterialTraitsData& traits,
                       const OdGeMatrix3d& objectMatrix) override;
  void setFromMaterial(const OdGiMapperSettings* override,
                       const OdGiMaterialTraitsData& traits) override;
  void setFromMaterial(const OdGiMaterialTraitsData& traits,
                       const OdGeMatrix3d& objectMatrix) override;
  void setFromMaterial(const OdGiMaterialTraitsData& traits) override;
  OdGiMapperItemEntryPtr mapperItemEntry() const override { return m_entry; }
  OdGiMapperItemEntryPtr mapperItemEntry() override { return m_entry; }
  void setMapper(const OdGiMapperSettings* override, const OdGiMaterialTraitsData& traits,
                 const OdGeMatrix3d& objectMatrix, MaterialKey key) override;
  void setMapper(const OdGiMapperSettings* override, const OdGiMaterialTraitsData& traits,
                 MaterialKey key) override;
  void setMapper(const OdGiMaterialTraitsData& traits, const OdGeMatrix3d& objectMatrix,
                 MaterialKey key) override;
  void setMapper(const OdGiMaterialTraitsData& traits, MaterialKey key) override;
  void setModelTransform(const OdGeMatrix3d& m, bool update) override;
  void setObjectExtents(const OdGeExtents3d& extents, bool update) override;
  void setObjectPoints(OdUInt32 count, const OdGePoint3d* points, bool update) override;
  void setObjectTransform(const OdGeMatrix3d& m, bool update) override;
  void setVertexTransform(const OdGeMatrix3d& m, bool update) override;
  bool isSameObjectMatrix(const OdGeMatrix3d& m) const override { return m_objectMatrix == m; }
  bool isSame(const OdGiMapperSettings* override, MaterialKey key,
              const OdGeMatrix3d& m) const override {
    return isSame(override, key) && isSameObjectMatrix(m);
  }
  bool isSame(const OdGiMapperSettings* override, MaterialKey key) const override {
    return isSameOverride(override) && key == m_materialKey;
  }
  bool isSame(MaterialKey key, const OdGeMatrix3d& m) const override {
    return key == m_materialKey && isSameObjectMatrix(m);
  }
  bool isSame(MaterialKey key) const override { return key == m_materialKey; }
  bool hasFallbackMapper() const override { return !m_entry || m_entry->hasFallbackMapper(); }
  bool isObjectAutoTransform() const override {
    return m_entry && m_entry->isObjectAutoTransform();
  }
  bool isModelAutoTransform() const override { return m_entry && m_entry->isModelAutoTransform(); }
  bool acceptsObjectData() const override { return m_entry && m_entry->acceptsObjectData(); }
  bool acceptsInputOrigin() const override { return m_entry && m_entry->acceptsInputOrigin(); }
  void setInputOrigin(const OdGeExtents3d& extents) override;
  void setInputOrigin(OdUInt32 count, const OdGePoint3d* points) override;
  void setInputTransform(const OdGeMatrix3d& m, bool onlyIfAccepted) override;
  // From another mapper item (a render item gives its base item's state; anything else: OdError
  // 4); the entry is cloned.
  void copyFromObject(const OdRxObject* source) override;

  // The item's own state, for the render item and tests.
  bool hasOverride() const { return m_hasOverride; }
  const OdGiMapperSettings& overrideMapper() const { return m_override; }
  MaterialKey materialKey() const { return m_materialKey; }
  const OdGeMatrix3d& objectMatrix() const { return m_objectMatrix; }

  // The channel work shared with the render item: the map of `flag` (0x01 diffuse … 0x40 extra
  // map) laid on `entry` (made when missing, released without the flag); null pointers stand
  // for the forms without override or matrix.
  static void setChannel(OdGiMapperItemEntryPtr& entry, OdUInt32 flag,
                         const OdGiMapperSettings* override, const OdGiMaterialTraitsData& traits,
                         const OdGeMatrix3d* objectMatrix);
  // A clone of the source's entry, or null.
  static OdGiMapperItemEntryPtr cloneEntry(const OdGiMapperItemEntry* source);

private:
  bool isSameOverride(const OdGiMapperSettings* override) const;
  void remember(const OdGiMapperSettings* override, MaterialKey key,
                const OdGeMatrix3d& objectMatrix);

  OdGiMapperItemEntryPtr m_entry;
  bool m_hasOverride = false;
  OdGiMapperSettings m_override;
  MaterialKey m_materialKey = 0;
  OdGeMatrix3d m_objectMatrix;
};

#define OD_GI_MAPPER_CHANNEL_IMPL(Name, name, Index)                                               \
  void set##Name##FromMaterial(const OdGiMapperSettings* override,                                 \
                               const OdGiMaterialTraitsData& traits,                               \
                               const OdGeMatrix3d& objectMatrix) override {                        \
    setChannelFromMaterial(Index, override, traits, &objectMatrix);                                \
  }                                                                                                \
  void set##Name##FromMaterial(const OdGiMapperSettings* override,                                 \
                               const OdGiMaterialTraitsData& traits) override {                    \
    setChannelFromMaterial(Index, override, traits, nullptr);                                      \
  }                                                                                                \
  void set##Name##FromMaterial(const OdGiMaterialTraitsData& traits,                               \
                               const OdGeMatrix3d& objectMatrix) override {                        \
    setChannelFromMaterial(Index, nullptr, traits, &objectMatrix);                                 \
  }                                                                                                \
  void set##Name##FromMaterial(const OdGiMaterialTraitsData& traits) override {                    \
    setChannelFromMaterial(Index, nullptr, traits, nullptr);                                       \
  }                                                                                                \
  OdGiMapperItemEntryPtr name##MapperItemEntry() const override {                                  \
    return m_channels[Index];                                                                      \
  }                                                                                                \
  OdGiMapperItemEntryPtr name##MapperItemEntry() override {                                        \
    return m_channels[Index];                                                                      \
  }

// The diffuse channel and the item state go to a base item made through "OdGiMapperItem".
class OdGiMapperRenderItemImpl : public OdGiMapperRenderItem {
public:
  // Channel indexes of the further entries, in the order of their flags 0x02 … 0x40.
  enum Channel { kSpecular, kReflection, kOpacity, kBump, kRefraction, kExtraMap, kChannels };

  OdGiMapperRenderItemImpl();
  ~OdGiMapperRenderItemImpl() override;

  void setFromMaterial(const OdGiMapperSettings* override, const OdGiMaterialTraitsData& traits,
                       const OdGeMatrix3d& objectMatrix) override {
    m_base->setFromMaterial(override, traits, objectMatrix);
  }
  void setFromMaterial(const OdGiMapperSettings* override,
                       const OdGiMaterialTraitsData& traits) override {
    m_base->setFromMaterial(override, traits);
  }
  void setFromMaterial(const OdGiMaterialTraitsData& traits,
                       const OdGeMatrix3d& objectMatrix) override {
    m_base->setFromMaterial(traits, objectMatrix);
  }
  void setFromMaterial(const OdGiMaterialTraitsData& traits) override {
    m_base->setFromMaterial(traits);
  }
  OdGiMapperItemEntryPtr mapperItemEntry() const override {
    return static_cast<const OdGiMapperItem&>(*m_base).mapperItemEntry();
  }
  OdGiMapperItemEntryPtr mapperItemEntry() override { return m_base->mapperItemEntry(); }
  void setMapper(const OdGiMapperSettings* override, const OdGiMaterialTraitsData& traits,
                 const OdGeMatrix3d& objectMatrix, MaterialKey key) override;
  void setMapper(const OdGiMapperSettings* override, const OdGiMaterialTraitsData& traits,
                 MaterialKey key) override;
  void setMapper(const OdGiMaterialTraitsData& traits, const OdGeMatrix3d& objectMatrix,
                 MaterialKey key) override;
  void setMapper(const OdGiMaterialTraitsData& traits, MaterialKey key) override;
  void setModelTransform(const OdGeMatrix3d& m, bool update) override;
  void setObjectExtents(const OdGeExtents3d& extents, bool update) override;
  void setObjectPoints(OdUInt32 count, const OdGePoint3d* points, bool update) override;
  void setObjectTransform(const OdGeMatrix3d& m, bool update) override;
  void setVertexTransform(const OdGeMatrix3d& m, bool update) override;
  bool isSameObjectMatrix(const OdGeMatrix3d& m) const override {
    return m_base->isSameObjectMatrix(m);
  }
  bool isSame(const OdGiMapperSettings* override, MaterialKey key,
              const OdGeMatrix3d& m) const override {
    return m_base->isSame(override, key, m);
  }
  bool isSame(const OdGiMapperSettings* override, MaterialKey key) const override {
    return m_base->isSame(override, key);
  }
  bool isSame(MaterialKey key, const OdGeMatrix3d& m) const override {
    return m_base->isSame(key, m);
  }
  bool isSame(MaterialKey key) const override { return m_base->isSame(key); }
  bool hasFallbackMapper() const override;
  bool isObjectAutoTransform() const override;
  bool isModelAutoTransform() const override;
  bool acceptsObjectData() const override;
  bool acceptsInputOrigin() const override;
  void setInputOrigin(const OdGeExtents3d& extents) override;
  void setInputOrigin(OdUInt32 count, const OdGePoint3d* points) override;
  void setInputTransform(const OdGeMatrix3d& m, bool onlyIfAccepted) override;
  // From another render item only (OdError 4); the base item and every entry are cloned.
  void copyFromObject(const OdRxObject* source) override;

  OD_GI_MAPPER_CHANNEL_IMPL(Specular, specular, kSpecular)
  OD_GI_MAPPER_CHANNEL_IMPL(Reflection, reflection, kReflection)
  OD_GI_MAPPER_CHANNEL_IMPL(Opacity, opacity, kOpacity)
  OD_GI_MAPPER_CHANNEL_IMPL(Bump, bump, kBump)
  OD_GI_MAPPER_CHANNEL_IMPL(Refraction, refraction, kRefraction)
  OD_GI_MAPPER_CHANNEL_IMPL(ExtraMap, extraMap, kExtraMap)

  // The base item that handles the diffuse channel.
  OdGiMapperItem* baseItem() const { return m_base.get(); }

private:
  void setChannelFromMaterial(int channel, const OdGiMapperSettings* override,
                              const OdGiMaterialTraitsData& traits,
                              const OdGeMatrix3d* objectMatrix);
  void setChannels(const OdGiMapperSettings* override, const OdGiMaterialTraitsData& traits,
                   const OdGeMatrix3d* objectMatrix);

  OdGiMapperItemPtr m_base;
  OdGiMapperItemEntryPtr m_channels[kChannels];
};

#undef OD_GI_MAPPER_CHANNEL_IMPL
