/*
 * Defines the state a renderer keeps for one material as two interfaces, each with an
 * implementation, the larger building on the smaller by containment rather than inheritance.
 * OdGiMaterialItemImpl stores the diffuse entry, cached object and key itself.
 * OdGiMaterialRenderItemImpl stores only its six channel entries and forwards everything else to
 * an inner item, so that state exists in one place. Comparing a key changes nothing: a caller that
 * finds it different stores the new one with setMaterialKey. The channel operations come from two
 * macros, one for the pure declarations and one for the bodies.
 */
#pragma once
// Material items: what a renderer keeps beside a material while it draws: the texture entry of
// the diffuse map, an object of its own caching its prepared form of the material, and a key by
// which it recognises the material. A render item adds six further texture channels.

#include "graphics/vectorise/textures/OdGiMaterialTextureEntry.h"
#include "runtime/objects/RxObject.h"

class OdGiMaterialItem : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiMaterialItem);

public:
  // Null while the item has no entry; haveDiffuseTexture answers that question without handing out
  // a reference.
  virtual OdGiMaterialTextureEntryPtr diffuseTexture() const = 0;
  virtual OdGiMaterialTextureEntryPtr diffuseTexture() = 0;
  // Removes the entry, then creates a new empty one through its class (OdError 254 while the
  // class is not registered; the item is then left without entry).
  virtual OdGiMaterialTextureEntryPtr createDiffuseTexture() = 0;
  virtual void removeDiffuseTexture() = 0;
  virtual bool haveDiffuseTexture() const = 0;
  virtual OdRxObjectPtr cachedData() const = 0;
  virtual void setCachedData(OdRxObject* data) = 0;
  virtual OdUInt32 materialKey() const = 0;
  virtual void setMaterialKey(OdUInt32 key) = 0;
  virtual bool isMaterialKeyDifferent(OdUInt32 key) const = 0;
};
using OdGiMaterialItemPtr = OdSmartPtr<OdGiMaterialItem>;

// The five operations of one further channel of a render item, the channel in their names.
#define OD_GI_MATERIAL_CHANNEL_OPERATIONS(N)                                                       \
  virtual OdGiMaterialTextureEntryPtr channel##N##Texture() const = 0;                             \
  virtual OdGiMaterialTextureEntryPtr channel##N##Texture() = 0;                                   \
  virtual OdGiMaterialTextureEntryPtr createChannel##N##Texture() = 0;                             \
  virtual void removeChannel##N##Texture() = 0;                                                    \
  virtual bool haveChannel##N##Texture() const = 0;

class OdGiMaterialRenderItem : public OdGiMaterialItem {
  OD_RX_DECLARE_CLASS(OdGiMaterialRenderItem);

public:
  // Each number listed here must also appear in the OD_GI_MATERIAL_CHANNEL_IMPL list of
  // OdGiMaterialRenderItemImpl; a channel only declared would leave that class abstract.
  OD_GI_MATERIAL_CHANNEL_OPERATIONS(1)
  OD_GI_MATERIAL_CHANNEL_OPERATIONS(2)
  OD_GI_MATERIAL_CHANNEL_OPERATIONS(3)
  OD_GI_MATERIAL_CHANNEL_OPERATIONS(4)
  OD_GI_MATERIAL_CHANNEL_OPERATIONS(5)
  OD_GI_MATERIAL_CHANNEL_OPERATIONS(6)
};
using OdGiMaterialRenderItemPtr = OdSmartPtr<OdGiMaterialRenderItem>;

#undef OD_GI_MATERIAL_CHANNEL_OPERATIONS

class OdGiMaterialItemImpl : public OdGiMaterialItem {
public:
  ~OdGiMaterialItemImpl() override;
  OdGiMaterialTextureEntryPtr diffuseTexture() const override { return m_diffuse; }
  OdGiMaterialTextureEntryPtr diffuseTexture() override { return m_diffuse; }
  OdGiMaterialTextureEntryPtr createDiffuseTexture() override;
  // Drops only the item's own reference; a caller still holding a pointer from diffuseTexture
  // keeps the entry alive.
  void removeDiffuseTexture() override { m_diffuse.release(); }
  bool haveDiffuseTexture() const override { return !m_diffuse.isNull(); }
  OdRxObjectPtr cachedData() const override { return m_cachedData; }
  // Null clears the cache. Passing the object already held leaves the pointer and its reference
  // untouched.
  void setCachedData(OdRxObject* data) override {
    if (m_cachedData.get() != data)
      m_cachedData = data;
  }
  OdUInt32 materialKey() const override { return m_key; }
  void setMaterialKey(OdUInt32 key) override { m_key = key; }
  bool isMaterialKeyDifferent(OdUInt32 key) const override { return key != m_key; }

private:
  OdGiMaterialTextureEntryPtr m_diffuse;
  OdRxObjectPtr m_cachedData;
  // Starts at 0, so before the first setMaterialKey a comparison with 0 answers false and one with
  // another key true.
  OdUInt32 m_key = 0;
};

// Channel numbers count from 1 and array slots from 0: channel 3 lives in m_channels[2]. Creating
// empties the slot first, so the old entry's reference is gone before createChannel runs, and a
// creation that throws cannot leave the old entry in place.
#define OD_GI_MATERIAL_CHANNEL_IMPL(N)                                                             \
  OdGiMaterialTextureEntryPtr channel##N##Texture() const override {                               \
    return m_channels[N - 1];                                                                      \
  }                                                                                                \
  OdGiMaterialTextureEntryPtr channel##N##Texture() override {                                     \
    return m_channels[N - 1];                                                                      \
  }                                                                                                \
  OdGiMaterialTextureEntryPtr createChannel##N##Texture() override {                               \
    removeChannel##N##Texture();                                                                   \
    return createChannel(N - 1);                                                                   \
  }                                                                                                \
  void removeChannel##N##Texture() override {                                                      \
    m_channels[N - 1].release();                                                                   \
  }                                                                                                \
  bool haveChannel##N##Texture() const override {                                                  \
    return !m_channels[N - 1].isNull();                                                            \
  }

// Every material item operation goes to an inner item made through "OdGiMaterialItem".
class OdGiMaterialRenderItemImpl : public OdGiMaterialRenderItem {
public:
  OdGiMaterialRenderItemImpl();
  ~OdGiMaterialRenderItemImpl() override;

  OdGiMaterialTextureEntryPtr diffuseTexture() const override {
    // The smart pointer gives a non-const item even inside a const method, so the cast is what
    // selects the const overload. Without it the call would go to the inner item's non-const
    // diffuseTexture.
    return static_cast<const OdGiMaterialItem&>(*m_inner).diffuseTexture();
  }
  OdGiMaterialTextureEntryPtr diffuseTexture() override { return m_inner->diffuseTexture(); }
  OdGiMaterialTextureEntryPtr createDiffuseTexture() override {
    return m_inner->createDiffuseTexture();
  }
  void removeDiffuseTexture() override { m_inner->removeDiffuseTexture(); }
  bool haveDiffuseTexture() const override { return m_inner->haveDiffuseTexture(); }
  OdRxObjectPtr cachedData() const override { return m_inner->cachedData(); }
  void setCachedData(OdRxObject* data) override { m_inner->setCachedData(data); }
  OdUInt32 materialKey() const override { return m_inner->materialKey(); }
  void setMaterialKey(OdUInt32 key) override { m_inner->setMaterialKey(key); }
  bool isMaterialKeyDifferent(OdUInt32 key) const override {
    return m_inner->isMaterialKeyDifferent(key);
  }
  OD_GI_MATERIAL_CHANNEL_IMPL(1)
  OD_GI_MATERIAL_CHANNEL_IMPL(2)
  OD_GI_MATERIAL_CHANNEL_IMPL(3)
  OD_GI_MATERIAL_CHANNEL_IMPL(4)
  OD_GI_MATERIAL_CHANNEL_IMPL(5)
  OD_GI_MATERIAL_CHANNEL_IMPL(6)

  // The inner item that holds the diffuse entry, cached data and key.
  OdGiMaterialItem* innerItem() const { return m_inner.get(); }

private:
  // Takes the zero-based slot, not the channel number; the macro passes N - 1 after releasing that
  // slot.
  OdGiMaterialTextureEntryPtr createChannel(int index);

  // Must be non-null whenever a material item operation is called, because the forwarding methods
  // dereference it unchecked.
  OdGiMaterialItemPtr m_inner;
  // Slots for channel numbers 1 to 6. A further macro line needs a larger array, as N - 1 is not
  // range-checked.
  OdGiMaterialTextureEntryPtr m_channels[6];
};

#undef OD_GI_MATERIAL_CHANNEL_IMPL
