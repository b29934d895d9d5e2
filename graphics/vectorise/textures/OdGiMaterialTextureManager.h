#pragma once
// The cache through which a device shares the texture data it loads for materials: records of
// {texture description, texture data}, looked up by the description's own equality. Cache mode
// 0 files image files only, 1 every texture kind, 2 nothing (a miss still goes to the loader
// extension). No lock: a manager shared by several devices is used from the UI thread only.

#include "graphics/vectorise/render/OdGiMaterialTexture.h"
#include "graphics/vectorise/textures/OdGiMaterialTextureData.h"

class OdGiContext;
class OdGiMaterialTextureEntry;
struct OdGiMaterialMapValue;

// Supplies texture data the manager does not hold; a host sets one on a manager.
class OdGiMaterialTextureLoaderExt : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiMaterialTextureLoaderExt);

public:
  virtual bool canLoad(const OdGiMaterialTexture* texture) = 0;
  virtual OdGiMaterialTextureDataPtr loadTextureData(const OdGiTextureDeviceInfo& info,
                                                     OdRxClass* dataClass, OdGiContext* context,
                                                     OdGiMaterialTextureEntry* entry,
                                                     const OdGiMaterialTexture* texture) = 0;
};
using OdGiMaterialTextureLoaderExtPtr = OdSmartPtr<OdGiMaterialTextureLoaderExt>;

class OdGiMaterialTextureManager : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiMaterialTextureManager);

public:
  enum CacheMode : OdUInt32 { kImageFilesOnly = 0, kAllTextures = 1, kNoCaching = 2 };

  // Records filed under a former mode stay.
  virtual void setCacheMode(OdUInt32 mode) = 0;
  virtual OdUInt32 cacheMode() const = 0;
  virtual void setLoaderExtension(OdGiMaterialTextureLoaderExt* extension) = 0;
  virtual OdGiMaterialTextureLoaderExtPtr loaderExtension() const = 0;

  virtual OdGiMaterialTextureDataPtr findByFileName(const OdString& fileName) const = 0;
  virtual OdGiMaterialTextureDataPtr findByTexture(const OdGiMaterialTexture* texture) const = 0;
  virtual OdGiMaterialTextureDataPtr findByMap(const OdGiMaterialMapValue& map) const = 0;

  // Find, else ask the loader extension and file what it gives. The device information, data
  // class, context and entry are those of the asking load, passed on to the extension.
  virtual OdGiMaterialTextureDataPtr obtainByFileName(const OdGiTextureDeviceInfo& info,
                                                      OdRxClass* dataClass, OdGiContext* context,
                                                      OdGiMaterialTextureEntry* entry,
                                                      const OdString& fileName) = 0;
  virtual OdGiMaterialTextureDataPtr obtainByTexture(const OdGiTextureDeviceInfo& info,
                                                     OdRxClass* dataClass, OdGiContext* context,
                                                     OdGiMaterialTextureEntry* entry,
                                                     OdGiMaterialTexture* texture) = 0;
  virtual OdGiMaterialTextureDataPtr obtainByMap(const OdGiTextureDeviceInfo& info,
                                                 OdRxClass* dataClass, OdGiContext* context,
                                                 OdGiMaterialTextureEntry* entry,
                                                 const OdGiMaterialMapValue& map) = 0;

  virtual void linkFileName(const OdString& fileName, OdGiMaterialTextureData* data) = 0;
  // The key is held by reference, not copied; an equal key already filed keeps its record and
  // takes the new data.
  virtual void linkTexture(OdGiMaterialTexture* texture, OdGiMaterialTextureData* data) = 0;
  virtual void linkMap(const OdGiMaterialMapValue& map, OdGiMaterialTextureData* data) = 0;
  // Whether a record holds this very data object.
  virtual bool isLinked(const OdGiMaterialTextureData* data) const = 0;
  // Removes the first record holding this very data object.
  virtual void unlink(const OdGiMaterialTextureData* data) = 0;
  virtual void clear() = 0;
};
using OdGiMaterialTextureManagerPtr = OdSmartPtr<OdGiMaterialTextureManager>;

class OdGiMaterialTextureManagerImpl : public OdGiMaterialTextureManager {
public:
  void setCacheMode(OdUInt32 mode) override { m_cacheMode = mode; }
  OdUInt32 cacheMode() const override { return m_cacheMode; }
  void setLoaderExtension(OdGiMaterialTextureLoaderExt* extension) override;
  OdGiMaterialTextureLoaderExtPtr loaderExtension() const override { return m_loaderExt; }
  OdGiMaterialTextureDataPtr findByFileName(const OdString& fileName) const override;
  OdGiMaterialTextureDataPtr findByTexture(const OdGiMaterialTexture* texture) const override;
  OdGiMaterialTextureDataPtr findByMap(const OdGiMaterialMapValue& map) const override;
  OdGiMaterialTextureDataPtr obtainByFileName(const OdGiTextureDeviceInfo& info,
                                              OdRxClass* dataClass, OdGiContext* context,
                                              OdGiMaterialTextureEntry* entry,
                                              const OdString& fileName) override;
  OdGiMaterialTextureDataPtr obtainByTexture(const OdGiTextureDeviceInfo& info,
                                             OdRxClass* dataClass, OdGiContext* context,
                                             OdGiMaterialTextureEntry* entry,
                                             OdGiMaterialTexture* texture) override;
  OdGiMaterialTextureDataPtr obtainByMap(const OdGiTextureDeviceInfo& info, OdRxClass* dataClass,
                                         OdGiContext* context, OdGiMaterialTextureEntry* entry,
                                         const OdGiMaterialMapValue& map) override;
  void linkFileName(const OdString& fileName, OdGiMaterialTextureData* data) override;
  void linkTexture(OdGiMaterialTexture* texture, OdGiMaterialTextureData* data) override;
  void linkMap(const OdGiMaterialMapValue& map, OdGiMaterialTextureData* data) override;
  bool isLinked(const OdGiMaterialTextureData* data) const override;
  void unlink(const OdGiMaterialTextureData* data) override;
  void clear() override { m_records.clear(); }

private:
  struct Record {
    OdGiMaterialTexturePtr key;
    OdGiMaterialTextureDataPtr data;
  };
  // Whether the mode files and finds this kind of key.
  bool cachesKey(const OdGiMaterialTexture* texture) const;

  OdUInt32 m_cacheMode = kImageFilesOnly;
  OdGiMaterialTextureLoaderExtPtr m_loaderExt;
  OdArray<Record> m_records;
};
