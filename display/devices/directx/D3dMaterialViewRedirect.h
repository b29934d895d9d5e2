#pragma once
// What the Direct3D geometry asks of its view: the material vectorizer's state, the view's
// matrices and the device's shared objects, among them the texture cache of all its views.

#include "display/devices/directx/D3dTextureCache.h"
#include "graphics/system/vectorizer/OdGsBaseMaterialVectorizer.h"

class D3dLostStateManager;
class D3dResourceSharingProvider;
class OdGeMatrix3d;
class OdGiMaterialTextureManager;

class D3dMaterialViewRedirect {
public:
  virtual ~D3dMaterialViewRedirect() = default;

  // Its mapper item, prepared for the current object when `update` is set; may be null.
  virtual OdGiMapperItemPtr materialMapper(bool update) = 0;
  // Its current material item, or null.
  virtual OdGiMaterialItem* materialItem() const = 0;
  bool hasMaterialItem() const { return materialItem() != nullptr; }
  // Mapper set-ups that need extents wait for the object (delayed mapping is on).
  virtual bool isDelayedMapping() const = 0;
  // Takes the entry: played back once the current object's extents are known.
  virtual void addDelayCacheEntry(OdGsBaseMaterialVectorizer::DelayCacheEntry* entry) = 0;

  // The device's texture cache (its operations as D3dTextureCache's).
  virtual D3dTextureCache* textureCache() = 0;
  OdInt32 findTexture(const D3dTextureCacheEntry& key);
  OdInt32 addTexture(const D3dTextureCacheEntry& entry);
  bool useTexture(IDirect3DTexture9* texture);
  IDirect3DTexture9* textureAt(OdInt32 index);
  bool releaseTexture(IDirect3DTexture9* texture);
  bool releaseTextureAt(OdInt32 index);

  // Images are drawn over the traits' secondary colour instead of the background.
  virtual bool secondaryBackground() const = 0;
  // The traits' secondary colour as 0x00RRGGBB.
  virtual OdUInt32 secondaryColor() const = 0;

  virtual bool offsetMode() const = 0;
  // The offset mode's transforms; the identity without the offset mode.
  virtual OdGeMatrix3d cpuTransformOrIdentity() const = 0;
  virtual OdGeMatrix3d cpuTransformInverseOrIdentity() const = 0;
  virtual const OdGeMatrix3d& eyeTransform() const = 0;
  virtual const OdGeMatrix3d& eyeTransformInverse() const = 0;
  // The matrix times the inverse of the innermost pushed model transform; unchanged when none
  // is pushed.
  virtual void applyModelTransformInverse(OdGeMatrix3d& matrix) const = 0;

  // Of the device; null without one.
  virtual OdGiMaterialTextureManager* textureManager() const = 0;
  virtual D3dResourceSharingProvider* resourceSharing() const = 0;
  virtual D3dTextureLocks* textureLocks() const = 0;
  virtual D3dLostStateManager* lostStateManager() const = 0;
  // "EnableMultithread": the image-texture lock is taken.
  virtual bool multithreadCopy() const = 0;
};

inline OdInt32 D3dMaterialViewRedirect::findTexture(const D3dTextureCacheEntry& key) {
  D3dTextureCache* cache = textureCache();
  return cache ? cache->findTexture(key) : -1;
}
inline OdInt32 D3dMaterialViewRedirect::addTexture(const D3dTextureCacheEntry& entry) {
  D3dTextureCache* cache = textureCache();
  return cache ? cache->addTexture(entry) : -1;
}
inline IDirect3DTexture9* D3dMaterialViewRedirect::textureAt(OdInt32 index) {
  D3dTextureCache* cache = textureCache();
  return cache ? cache->textureAt(index) : nullptr;
}
inline bool D3dMaterialViewRedirect::releaseTextureAt(OdInt32 index) {
  D3dTextureCache* cache = textureCache();
  return cache && cache->releaseTextureAt(index);
}
