#pragma once
// OdGsMaterialNode caches one material: its traits, taken once from the material, and per
// graphics module the prepared form that module's vectorizer made of it. OdGsMaterialCache is a
// model's list of material nodes with the node made current last.

#include "graphics/system/nodes/OdGsNode.h"
#include "graphics/vectorise/traits/OdGiMaterialTraits.h"
#include "runtime/objects/SmartPtr.h"
#include "runtime/system/OdMutex.h"

#include <map>

class OdGsBaseVectorizer;

class OdGsMaterialNode : public OdGsNode {
  OD_RX_DECLARE_CLASS(OdGsMaterialNode);

public:
  // A module's prepared form of the material.
  struct DeviceEntry {
    bool missing = true; // made by a request, not marked present since
    OdRxObjectPtr data;
  };

  // Binds itself to the material drawable.
  OdGsMaterialNode(OdGsBaseModel* model, OdGiDrawable* material);
  ~OdGsMaterialNode() override;

  NodeType nodeType() const override { return kMaterialNodeType; }
  // Without a view the traits and every module's form are dropped; with one nothing changes.
  void invalidate(OdGsContainerNode* parent, OdGsViewImpl* view, OdUInt32 mask) override;

  const OdGiMaterialTraitsData& materialTraits() const noexcept { return m_traits; }
  bool traitsTaken() const noexcept { return m_bTraitsTaken; }
  // Takes the traits when they are not taken and the material opens; the vectorizer's module
  // then gets an entry marked missing.
  void syncMaterial(OdGsBaseVectorizer& vectorizer);

  // Device entries by the module of the vectorizer's view.
  DeviceEntry& requestDeviceData(OdGsBaseVectorizer& vectorizer);
  bool isDeviceDataMissing(OdGsBaseVectorizer& vectorizer) const;
  OdRxObjectPtr deviceDataOf(OdGsBaseVectorizer& vectorizer) const;
  // The entry, made when absent, marked present.
  DeviceEntry& deviceEntry(OdGsBaseVectorizer& vectorizer);
  void setDeviceData(OdGsBaseVectorizer& vectorizer, OdRxObject* data);
  OdUInt32 deviceEntryCount() const noexcept { return OdUInt32(m_deviceData.size()); }

  OdGsMaterialNode* prevMaterial() const noexcept { return m_pPrevMaterial; }
  OdGsMaterialNode* nextMaterial() const noexcept { return m_pNextMaterial; }

private:
  friend class OdGsMaterialCache;
  static const void* moduleKey(OdGsBaseVectorizer& vectorizer);

  OdGiMaterialTraitsData m_traits;
  bool m_bTraitsTaken = false;
  std::map<const void*, DeviceEntry> m_deviceData;
  OdGsMaterialNode* m_pPrevMaterial = nullptr;
  OdGsMaterialNode* m_pNextMaterial = nullptr;
};

class OdGsMaterialCache : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGsMaterialCache);

public:
  static OdRxObjectPtr pseudoConstructor();
  // Made through the registered class (OdError 254 before registration), told its model.
  static OdSmartPtr<OdGsMaterialCache> create(OdGsBaseModel* model);

  ~OdGsMaterialCache() override;

  // Finds or makes the material's node, syncs it and makes it current; a material that does not
  // open changes nothing.
  void setCurrent(OdGsBaseVectorizer& vectorizer, OdDbStub* materialId);
  // Held by the threads of a multithreaded regeneration while they make a material current and
  // use its node (taken only while the engine runs several threads).
  OdMutexAux& lock() noexcept { return m_lock; }
  OdGsMaterialNode* current() const noexcept { return m_pCurrent; }
  // The node bound to the material (a redirected id is followed), or null.
  OdGsMaterialNode* find(OdDbStub* materialId) const;
  // Unlink a node (the current one stops being current); false when it is not listed.
  bool remove(OdGsMaterialNode* node);
  bool removeMaterial(OdDbStub* materialId);
  void invalidateAll();
  // Forgets the list without touching the nodes.
  void clear();

  OdUInt32 count() const noexcept { return m_nCount; }
  OdGsMaterialNode* first() const noexcept { return m_pFirst; }

private:
  void unlink(OdGsMaterialNode* node);

  OdUInt32 m_nCount = 0;
  OdGsMaterialNode* m_pFirst = nullptr;
  OdGsMaterialNode* m_pCurrent = nullptr;
  OdGsBaseModel* m_pModel = nullptr;
  OdMutexAux m_lock;
};
using OdGsMaterialCachePtr = OdSmartPtr<OdGsMaterialCache>;
