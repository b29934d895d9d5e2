#pragma once
// Textures a Direct3D device shares among its views, counted by their users, and the device's
// texture locks.

#include "runtime/OdTypes.h"
#include "runtime/system/OdMutex.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

struct IDirect3DTexture9;

// What a cached texture was made from, and the texture.
struct D3dTextureCacheEntry {
  // Counted while in the cache.
  IDirect3DTexture9* texture = nullptr;
  // The source object; pointer-sized so that two sources never share a key.
  std::uintptr_t key = 0;
  bool hasParamA = false;
  OdUInt32 paramA = 0;
  bool hasParamB = false;
  OdUInt32 paramB = 0;
  double scaleU = 0.0;
  double scaleV = 0.0;
  double scaleW = 0.0;
  OdUInt32 useCount = 0;

  // Same source and creation parameters (a parameter counts only where it is significant).
  bool isSameSource(const D3dTextureCacheEntry& other) const;
};

class D3dTextureCache {
public:
  D3dTextureCache() = default;
  // Releases every entry's texture.
  ~D3dTextureCache();
  D3dTextureCache(const D3dTextureCache&) = delete;
  D3dTextureCache& operator=(const D3dTextureCache&) = delete;

  // The index of the entry made from the same source, or -1 (the entry's texture and count are
  // not compared).
  OdInt32 findTexture(const D3dTextureCacheEntry& key) const;
  // Appends a copy holding a reference to the texture, its count 1 when the given count is
  // nonzero, else 0; returns its index.
  OdInt32 addTexture(const D3dTextureCacheEntry& entry);
  // Counts one more user of the entry holding the texture and answers true; false when no entry
  // holds it. The caller's reference is released either way.
  bool useTexture(IDirect3DTexture9* texture);
  // One more user of the entry; its texture with a reference for the caller. Null for an index
  // out of range.
  IDirect3DTexture9* textureAt(OdInt32 index);
  // One user less of the entry holding the texture; the entry goes (true) when none is left. The
  // caller's reference is released either way.
  bool releaseTexture(IDirect3DTexture9* texture);
  bool releaseTextureAt(OdInt32 index);
  // Releases every entry.
  void clear();

  std::size_t size() const { return m_entries.size(); }
  const D3dTextureCacheEntry& entry(std::size_t index) const { return m_entries[index]; }

private:
  OdInt32 indexOf(const IDirect3DTexture9* texture) const;
  bool dropUser(OdInt32 index);

  std::vector<D3dTextureCacheEntry> m_entries;
};

// The four locks of a device's Direct3D geometry, each created on first use. The third guards
// the image textures.
class D3dTextureLocks {
public:
  static constexpr std::size_t kImageTextures = 2;

  OdMutex& lock(std::size_t index);
  bool isCreated(std::size_t index) const { return m_locks[index] != nullptr; }

private:
  std::mutex m_creation;
  std::array<std::unique_ptr<OdMutex>, 4> m_locks;
};
