/*
 * Shares texture data between entries through a list of records, each pairing a key texture with
 * its data. File names are wrapped in an image-file texture and maps reduced to a texture or file
 * name, so lookups and links all end in findByTexture and linkTexture. The find methods only
 * search, while the obtain methods also turn to the loader extension and link what it loads. The
 * cache mode decides which keys are filed and is checked on finding as well as linking.
 */
#include "graphics/vectorise/textures/OdGiMaterialTextureManager.h"

#include "graphics/vectorise/traits/OdGiMaterialTraits.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

namespace {

OdRxObjectPtr createManager() {
  return OdRxObjectImpl<OdGiMaterialTextureManagerImpl, OdGiMaterialTextureManager>::createObject();
}

// A key for an image file, made through the registered class (OdError 254 while unregistered).
OdGiMaterialTexturePtr fileKey(const OdString& fileName) {
  const OdSmartPtr<OdGiImageFileTexture> key =
      OdGiImageFileTexture::castChecked(OdGiImageFileTexture::createObject().get());
  key->setSourceFileName(fileName);
  return key;
}

bool mapHasSource(const OdGiMaterialMapValue& map) {
  return map.m_source == OdGiMaterialMapValue::kSourceFile ||
         map.m_source == OdGiMaterialMapValue::kSourceProcedural;
}

OdGiMaterialTexturePtr mapTexture(const OdGiMaterialMapValue& map) {
  return OdGiMaterialTexture::cast(map.m_texture.get());
}

bool mapHasFile(const OdGiMaterialMapValue& map) {
  return map.m_source == OdGiMaterialMapValue::kSourceFile && !map.m_fileName.isEmpty();
}

} // namespace

OD_RX_DEFINE_CLASS(OdGiMaterialTextureLoaderExt, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdGiMaterialTextureManager, OdRxObject, createManager)

void OdGiMaterialTextureManagerImpl::setLoaderExtension(OdGiMaterialTextureLoaderExt* extension) {
  // Null removes the extension. Existing records stay, and obtainByTexture prefers them to a newly
  // set extension.
  if (m_loaderExt.get() != extension)
    m_loaderExt = extension;
}

// The one test shared by findByTexture and linkTexture, so a key that would not be filed is not
// searched for either. A null texture is no key.
bool OdGiMaterialTextureManagerImpl::cachesKey(const OdGiMaterialTexture* texture) const {
  if (!texture || m_cacheMode == kNoCaching)
    return false;
  if (m_cacheMode == kAllTextures)
    return true;
  // Every mode other than 1 and 2 files image files only.
  return !OdGiImageFileTexture::cast(texture).isNull();
}

OdGiMaterialTextureDataPtr
OdGiMaterialTextureManagerImpl::findByFileName(const OdString& fileName) const {
  // Leaves before fileKey, so without caching no key object is made and its class need not be
  // registered.
  if (m_cacheMode == kNoCaching)
    return OdGiMaterialTextureDataPtr();
  return findByTexture(fileKey(fileName).get());
}

OdGiMaterialTextureDataPtr
OdGiMaterialTextureManagerImpl::findByTexture(const OdGiMaterialTexture* texture) const {
  if (!cachesKey(texture))
    return OdGiMaterialTextureDataPtr();
  // Keys match by isEqual, not by address, so a freshly made file key finds the record of an
  // earlier one. The search is linear.
  for (const Record& record : m_records)
    if (record.key->isEqual(texture))
      return record.data;
  return OdGiMaterialTextureDataPtr();
}

OdGiMaterialTextureDataPtr
OdGiMaterialTextureManagerImpl::findByMap(const OdGiMaterialMapValue& map) const {
  if (!mapHasSource(map))
    return OdGiMaterialTextureDataPtr();
  const OdGiMaterialTexturePtr texture = mapTexture(map);
  // Outside kAllTextures a map's texture is passed over and its file name used instead. linkMap
  // chooses in the same way, so what it links is found again here.
  if (!texture.isNull() && m_cacheMode == kAllTextures)
    return findByTexture(texture.get());
  if (mapHasFile(map) && m_cacheMode != kNoCaching)
    return findByFileName(map.m_fileName);
  return OdGiMaterialTextureDataPtr();
}

OdGiMaterialTextureDataPtr OdGiMaterialTextureManagerImpl::obtainByFileName(
    const OdGiTextureDeviceInfo& info, OdRxClass* dataClass, OdGiContext* context,
    OdGiMaterialTextureEntry* entry, const OdString& fileName) {
  // Makes the key even without caching, because the loader extension is asked with a texture in
  // that mode too.
  return obtainByTexture(info, dataClass, context, entry, fileKey(fileName).get());
}

OdGiMaterialTextureDataPtr OdGiMaterialTextureManagerImpl::obtainByTexture(
    const OdGiTextureDeviceInfo& info, OdRxClass* dataClass, OdGiContext* context,
    OdGiMaterialTextureEntry* entry, OdGiMaterialTexture* texture) {
  OdGiMaterialTextureDataPtr data = findByTexture(texture);
  // Filed data wins; the extension is asked only after a miss, and only for a texture it says it
  // can load. With no extension the miss is returned as null.
  if (!data.isNull() || m_loaderExt.isNull() || !texture || !m_loaderExt->canLoad(texture))
    return data;
  data = m_loaderExt->loadTextureData(info, dataClass, context, entry, texture);
  // linkTexture applies the cache mode itself, so the data is returned to the caller even where it
  // is not filed.
  if (!data.isNull())
    linkTexture(texture, data.get());
  return data;
}

OdGiMaterialTextureDataPtr
OdGiMaterialTextureManagerImpl::obtainByMap(const OdGiTextureDeviceInfo& info, OdRxClass* dataClass,
                                            OdGiContext* context, OdGiMaterialTextureEntry* entry,
                                            const OdGiMaterialMapValue& map) {
  if (!mapHasSource(map))
    return OdGiMaterialTextureDataPtr();
  const OdGiMaterialTexturePtr texture = mapTexture(map);
  if (!texture.isNull())
    return obtainByTexture(info, dataClass, context, entry, texture.get());
  if (mapHasFile(map))
    return obtainByFileName(info, dataClass, context, entry, map.m_fileName);
  return OdGiMaterialTextureDataPtr();
}

void OdGiMaterialTextureManagerImpl::linkFileName(const OdString& fileName,
                                                  OdGiMaterialTextureData* data) {
  if (m_cacheMode == kNoCaching)
    return;
  linkTexture(fileKey(fileName).get(), data);
}

void OdGiMaterialTextureManagerImpl::linkTexture(OdGiMaterialTexture* texture,
                                                 OdGiMaterialTextureData* data) {
  if (!cachesKey(texture))
    return;
  // An equal key has its data replaced in place, which keeps one record per key and lets
  // findByTexture stop at the first match.
  for (Record& record : m_records) {
    if (record.key->isEqual(texture)) {
      if (record.data.get() != data)
        record.data = data;
      return;
    }
  }
  // The record refers to the given texture object itself, so changing that texture later changes
  // what the record matches.
  m_records.append(Record{texture, data});
}

void OdGiMaterialTextureManagerImpl::linkMap(const OdGiMaterialMapValue& map,
                                             OdGiMaterialTextureData* data) {
  if (!mapHasSource(map))
    return;
  const OdGiMaterialTexturePtr texture = mapTexture(map);
  if (!texture.isNull() && m_cacheMode == kAllTextures)
    linkTexture(texture.get(), data);
  else if (mapHasFile(map) && m_cacheMode != kNoCaching)
    linkFileName(map.m_fileName, data);
}

// Compares addresses: another object with the same pixels does not count as linked.
bool OdGiMaterialTextureManagerImpl::isLinked(const OdGiMaterialTextureData* data) const {
  for (const Record& record : m_records)
    if (record.data.get() == data)
      return true;
  return false;
}

void OdGiMaterialTextureManagerImpl::unlink(const OdGiMaterialTextureData* data) {
  for (OdUInt32 i = 0; i < m_records.length(); ++i) {
    // Reading through std::as_const picks the const operator[], which does not make a shared array
    // copy its buffer.
    if (std::as_const(m_records)[i].data.get() == data) {
      m_records.removeAt(i);
      // Only the first record goes, so data filed under two keys is still linked after one call.
      // Returning at once also means the index is not used after the records have shifted.
      return;
    }
  }
}
