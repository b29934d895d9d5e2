/*
 * Keeps textures for reuse under two separate counts: one COM reference per entry, which keeps the
 * texture alive, and a use count, which decides when the entry goes. Calls that take a texture
 * pointer consume the caller's reference whether or not an entry is found. The redirect's methods
 * keep that rule when there is no cache.
 */
#include "display/devices/directx/D3dTextureCache.h"

#include "display/devices/directx/D3dMaterialViewRedirect.h"

#include "platform/d3d9/WinD3d9.h"

// A parameter's value matters only when both entries have it: without paramA, values 3 and 7 still
// match. The scales must be exactly equal.
bool D3dTextureCacheEntry::isSameSource(const D3dTextureCacheEntry& other) const {
  return key == other.key && hasParamA == other.hasParamA &&
         (!hasParamA || paramA == other.paramA) && hasParamB == other.hasParamB &&
         (!hasParamB || paramB == other.paramB) && scaleU == other.scaleU &&
         scaleV == other.scaleV && scaleW == other.scaleW;
}

D3dTextureCache::~D3dTextureCache() {
  clear();
}

void D3dTextureCache::clear() {
  // The list is emptied before the first Release, so the cache never holds a pointer already given
  // up.
  std::vector<D3dTextureCacheEntry> entries;
  entries.swap(m_entries);
  for (D3dTextureCacheEntry& entry : entries)
    if (entry.texture)
      entry.texture->Release();
}

OdInt32 D3dTextureCache::findTexture(const D3dTextureCacheEntry& key) const {
  for (std::size_t i = 0; i < m_entries.size(); ++i)
    if (m_entries[i].isSameSource(key))
      return OdInt32(i);
  return -1;
}

// Duplicates are not looked for; callers wanting one entry per source ask findTexture() first.
OdInt32 D3dTextureCache::addTexture(const D3dTextureCacheEntry& entry) {
  D3dTextureCacheEntry copy = entry;
  copy.useCount = entry.useCount != 0 ? 1 : 0;
  if (copy.texture)
    copy.texture->AddRef();
  m_entries.push_back(copy);
  return OdInt32(m_entries.size() - 1);
}

// Entries may hold a null texture; those are reachable by index only.
OdInt32 D3dTextureCache::indexOf(const IDirect3DTexture9* texture) const {
  if (!texture)
    return -1;
  for (std::size_t i = 0; i < m_entries.size(); ++i)
    if (m_entries[i].texture == texture)
      return OdInt32(i);
  return -1;
}

bool D3dTextureCache::useTexture(IDirect3DTexture9* texture) {
  const OdInt32 index = indexOf(texture);
  if (index >= 0)
    ++m_entries[std::size_t(index)].useCount;
  // The entry's own reference keeps a found texture alive. When none was found this may be the
  // last reference, so the caller must not use the pointer afterwards.
  if (texture)
    texture->Release();
  return index >= 0;
}

IDirect3DTexture9* D3dTextureCache::textureAt(OdInt32 index) {
  if (index < 0 || std::size_t(index) >= m_entries.size())
    return nullptr;
  D3dTextureCacheEntry& entry = m_entries[std::size_t(index)];
  ++entry.useCount;
  if (entry.texture)
    entry.texture->AddRef();
  return entry.texture;
}

bool D3dTextureCache::dropUser(OdInt32 index) {
  if (index < 0 || std::size_t(index) >= m_entries.size())
    return false;
  D3dTextureCacheEntry& entry = m_entries[std::size_t(index)];
  if (entry.useCount > 0)
    --entry.useCount;
  // An entry added with count 0 also goes at its first drop.
  if (entry.useCount > 0)
    return false;
  IDirect3DTexture9* texture = entry.texture;
  // Later entries move down by one, so indices kept by callers go stale: after removing 2, the
  // former 3 is 2.
  m_entries.erase(m_entries.begin() + index);
  if (texture)
    texture->Release();
  return true;
}

bool D3dTextureCache::releaseTexture(IDirect3DTexture9* texture) {
  const bool removed = dropUser(indexOf(texture));
  if (texture)
    texture->Release();
  return removed;
}

// Ends the use only; a reference obtained from textureAt() is still the caller's to release.
bool D3dTextureCache::releaseTextureAt(OdInt32 index) {
  return dropUser(index);
}

// The index must be below 4, as it is not checked. The guard covers creation only; the returned
// mutex keeps its address because a filled slot is not replaced.
OdMutex& D3dTextureLocks::lock(std::size_t index) {
  const std::lock_guard<std::mutex> guard(m_creation);
  std::unique_ptr<OdMutex>& slot = m_locks[index];
  if (!slot)
    slot = std::make_unique<OdMutex>();
  return *slot;
}

bool D3dMaterialViewRedirect::useTexture(IDirect3DTexture9* texture) {
  if (D3dTextureCache* cache = textureCache())
    return cache->useTexture(texture);
  if (texture)
    texture->Release();
  return false;
}

bool D3dMaterialViewRedirect::releaseTexture(IDirect3DTexture9* texture) {
  if (D3dTextureCache* cache = textureCache())
    return cache->releaseTexture(texture);
  if (texture)
    texture->Release();
  return false;
}
