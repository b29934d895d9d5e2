#pragma once
// OdGsBaseMaterialVectorizer: the graphics vectorizer of devices that shade with materials.
// Whenever the traits' material changes in a shaded mode it prepares a mapper item (the texture
// mapping of the object) and a material item (the device's form of the material), cached per
// module in the material's cache node; mapper set-ups that need the extents of an object whose
// extents are not known yet are delayed until the object has drawn and its extents are measured.

#include "geometry/values/OdGeExtents3d.h"
#include "graphics/system/vectorizer/OdGsBaseVectorizer.h"
#include "graphics/vectorise/OdGiMapper.h"
#include "graphics/vectorise/textures/OdGiMapperItem.h"
#include "graphics/vectorise/textures/OdGiMaterialItem.h"
#include "graphics/vectorise/traits/OdGiMaterialTraits.h"

#include <memory>

class OdGsBaseMaterialVectorizer : public OdGsBaseVectorizer {
public:
  enum MaterialOptions : OdUInt32 {
    kMapping = 0x1,       // mapper items prepared
    kMaterialItems = 0x2, // material items prepared and cached
    kRenderMappers = 0x4, // mapper items are render items
    kDelayMapping = 0x10, // mapper set-ups that need extents wait for the object's extents
  };

  // An entry resolved after the current drawable has drawn.
  class DelayCacheEntry {
  public:
    virtual ~DelayCacheEntry() = default;
    // Hands the entry to the vectorizer's playDelayedEntry.
    virtual void play(OdGsBaseMaterialVectorizer& vectorizer) const;
    DelayCacheEntry* next = nullptr;
  };
  // A delayed mapper set-up: a copy of the mapper item, laid again once the extents are known
  // (without the playDelayedEntry hook).
  class OdDefDelayCacheEntryMap : public DelayCacheEntry {
  public:
    explicit OdDefDelayCacheEntryMap(const OdGiMapperItemPtr& mapper) : m_mapper(mapper) {}
    void play(OdGsBaseMaterialVectorizer& vectorizer) const override;
    const OdGiMapperItemPtr& mapperItem() const { return m_mapper; }

  private:
    OdGiMapperItemPtr m_mapper;
  };

  // With kMapping the mapper item is made through its class (OdError 254 while unregistered).
  explicit OdGsBaseMaterialVectorizer(OdUInt32 options = 0);
  ~OdGsBaseMaterialVectorizer() override;

  OdUInt32 materialOptions() const { return m_materialOptions; }
  // A change of kMapping or kRenderMappers makes the mapper item again (or drops it).
  void setMaterialOptions(OdUInt32 options);
  // With `update` the mapper is first prepared for the current object.
  OdGiMapperItemPtr getMapperItem(bool update);
  OdGiMaterialItem* currentMaterialItem() const { return m_currentMaterialItem.get(); }
  bool isMaterialInUse() const { return m_materialInUse; }
  bool isMapperModelValid() const { return m_mapperModelValid; }
  // Takes a device's entry, played after the current drawable with the others.
  void appendDelayCacheEntry(DelayCacheEntry* entry);

  void beginVectorization() override;
  void endVectorization() override;
  void beginMetafile(OdRxObject* metafile) override;
  void endMetafile(OdRxObject* metafile) override;
  // Runs the material hook with the traits' material unless the base ran it meanwhile.
  void onTraitsModified() override;
  // The delayed set-ups are resolved after the drawable with its measured extents.
  bool doDraw(OdUInt32 drawableFlags, const OdGiDrawable* drawable) override;
  // Prepares the mapper and material items of the material (material data: its cache node).
  void materialHook(OdDbStub* materialId, OdRxObject* materialData) override;

  // --- Hooks of the shading devices -----------------------------------------------------------
  virtual bool mapperModelTransform(OdGeMatrix3d& transform);
  // True below render mode 3 (not shaded).
  virtual bool skipMaterialProcess(OdDbStub* materialId);
  virtual void materialHookA() {}
  // Null here.
  virtual OdGiMaterialItemPtr createMaterialItem(OdGiMaterialItem* previous,
                                                 const OdGiMapper& mapper, OdDbStub* materialId);
  virtual void processMaterialItem(OdGiMaterialItem* item, OdDbStub* materialId);
  virtual void playDelayedEntry(const DelayCacheEntry& entry);
  virtual void materialHookB() {}
  virtual void delayedEntriesDone(const OdGiDrawable* drawable);
  // The extents of the drawable's entity node when valid (never while delaying).
  virtual bool nodeExtents(const OdGiDrawable* drawable, OdGeExtents3d& extents);
  // The drawable's extents, drawn into an extents calculator.
  virtual bool drawableExtents(const OdGiDrawable* drawable, OdGeExtents3d& extents);

private:
  // What a mapper set-up was made for: the material and the traits' override mapper.
  struct Key {
    OdDbStub* materialId = nullptr;
    bool hasOverride = false;
    OdGiMapper overrideMapper;
    const OdGiMapper* override() const { return hasOverride ? &overrideMapper : nullptr; }
  };
  static OdGiMapperItem::MaterialKey materialKey(OdDbStub* materialId) {
    return reinterpret_cast<OdGiMapperItem::MaterialKey>(materialId);
  }
  // Every mapper of the item is set: a render item's seven channels, a plain item's one.
  bool hasAllMappers() const;
  void makeMapperItem();
  void prepareMapper();
  void clearDelayed();

  bool m_materialInUse = false;
  bool m_mapperModelValid = false;
  const OdGiDrawable* m_lastObject = nullptr;
  OdGeExtents3d m_objectExtents;
  bool m_extentsKnown = false;
  bool m_extentsLooked = false;
  bool m_prepareMapperFlag = false;
  Key m_delayedKey;
  Key m_pendingKey;
  std::unique_ptr<DelayCacheEntry> m_delayedHead; // the sentinel
  DelayCacheEntry* m_delayedTail = nullptr;
  OdUInt32 m_materialOptions = 0;
  OdGiMaterialItemPtr m_currentMaterialItem;
  // The material the current item was made current for.
  OdDbStub* m_currentMaterialItemId = nullptr;
  OdGiMapperItemPtr m_mapperItem;
  OdGiMapper m_defaultMapper;
  // The material values used while the traits' material gives none (opacity 1.0).
  OdGiMaterialTraitsData m_defaultMaterialTraits;
  OdGiMaterialItemPtr m_defaultMaterialItem;
  bool m_defaultMaterialItemMade = false;
};

// The material vectorizer as embedded in a view.
class OdGsBaseMaterialViewPC : public OdGsBaseMaterialVectorizer {};
